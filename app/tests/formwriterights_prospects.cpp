// The prospects' writing actions whose rights the server holds, taken through their forms over the
// socket server (see writerightsfixture.h): the audit and its undoing, the assignment to another
// salesperson, the prospects received again or new, the stored prospect's save on each of the
// editor's ways, the prospect fetched from the maker's system, the follow-ups and their approval,
// the quote's save and deletion, the saves of the web visits, test drives and calls, and the
// prospect list's handover of a visit.
#include "app/tests/writerightsfixture.h"
#include "appserver/writerights.h"
#include "care/xsl.h"
#include "core/datam.h"
#include "core/pub.h"
#include "dealerlink/outsidestandin.h"
#include "dealerlink/outsidesystem.h"
#include "platform/office/spreadsheet.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "platform/win/fakewindows.h"
#include "platform/win/protectedsetting.h"
#include "platform/win/system.h"
#include "prospects/dhjlml.h"
#include "prospects/dhjlnr.h"
#include "platform/ui/errorboundary.h"
#include "prospects/btx.h"
#include "prospects/gkbjml.h"
#include "prospects/gkbjnr.h"
#include "prospects/gkjd.h"
#include "prospects/gkjdfp.h"
#include "prospects/gkjdgj.h"
#include "prospects/gkjdimport.h"
#include "prospects/gkjdnrsh.h"
#include "prospects/gkjdsh.h"
#include "prospects/gkjdxj.h"
#include "prospects/khscsjml.h"
#include "prospects/khscsjnr.h"
#include "prospects/klgk.h"
#include "prospects/klml.h"
#include "prospects/wlklml.h"
#include "prospects/wlklnr.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace tarvik;
using namespace tarvik::testing;

namespace {
namespace prospectrights {

// The rights of which one sets a prospect's auditor: the audit, its undoing and the list's import.
const QStringList kAuditorRights = {S("B010303"), S("B0103"), S("B0102")};

TARVIK_DRIVES_WRITE_RIGHTS(TheProspectAuditAndItsUndoing, "B010303", "B0103", "B0102");
// 审核 of the audit list (the editor's audit page saved) and 撤销审核 of the editor opened from it.
TEST_F(FormWriteRights, TheProspectAuditAndItsUndoing) {
    const QString auditor = S("select coalesce(qrr, '') from jxs_gkjd where zyh = 'G261200004'");
    // A refused save is told in the server's words, then in the form's.
    const auto audit = [&](bool refused) {
        inAuditListEditor(
            [&](Tgkjdxjf& editor) {
                EXPECT_EQ(editor.OpenMode, S("sh"));
                if (refused) expectRefusal(kAuditorRights);
                dialogs().expectInfo(told(refused, "审核信息保存失败。", "审核信息保存成功。"));
                editor.save_btn->run();
            },
            &Tgkjdshf::AuditAction);
    };
    const auto undo = [&](bool refused) {
        inAuditListEditor([&](Tgkjdxjf& editor) {
            ASSERT_TRUE(editor.cxsh_btn->isEnabled());
            dialogs().expect(S("提示"), S("确认要撤销审核吗？"), mbYes);
            if (refused) expectRefusal(kAuditorRights);
            dialogs().expectInfo(told(refused, "撤销审核失败。", "撤销审核成功。"));
            editor.cxsh_btn->run();
        });
    };
    refusedThenAllowed(kAuditorRights, audit, auditor, QString(), S("管理员"));
    refusedThenAllowed(kAuditorRights, undo, auditor, S("管理员"), QString());
}

// 接收数据 of the prospect list: a copied grid whose prospect stands already replaces it, with the
// auditor and the salesperson the grid names.
TEST_F(FormWriteRights, TheProspectsReceivedAgainReplaceTheirAuditorOnlyWithTheImportsRight) {
    QStringList cells(64);
    cells[1] = S("BMW0000001");    // B: the number
    cells[5] = S("来店");          // F
    cells[6] = S("先生");          // G
    cells[7] = S("赵");            // H
    cells[25] = S("张伟(800001)"); // Z: the salesperson
    cells[63] = S("2026-12-15");   // BL: the visit
    const QString grid = QStringLiteral("header\n") + cells.join(QLatin1Char('\t')) + QStringLiteral("\n");
    const QString row = S("select count(*) from jxs_gkjd where zyh = 'BMW0000001'");
    dialogs().expect(S("信息"), S("   潜在客户信息保存成功！    "));
    ASSERT_EQ(ReceiveProspectText(grid), 1);
    ASSERT_EQ(count(row), 1);
    client().server().exec(S("update jxs_gkjd set qrr = null, czy = '李娜' where zyh = 'BMW0000001'"));
    const QString state = S("select coalesce(qrr, '') || '/' || czy from jxs_gkjd where zyh = 'BMW0000001'");

    const auto receive = [&](bool refused) {
        expectRefused(refused);
        dialogs().expect(S("信息"),
                         told(refused, "    潜在客户信息保存失败！    ", "   潜在客户信息保存成功！    "));
        EXPECT_EQ(ReceiveProspectText(grid), refused ? 0 : 1);
    };
    refusedThenAllowed(kAuditorRights, receive, state, S("/李娜"), S("管理员/张伟"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheProspectAssignment, "B010206");
// 分配 of the audit list: the marked prospects move to another salesperson.
TEST_F(FormWriteRights, TheProspectAssignment) {
    const QString salesperson = S("select czy from jxs_gkjd where zyh = 'G261200004'");
    const QString before = text(salesperson);
    ASSERT_NE(before, S("李娜"));
    const auto assign = [this](bool refused) {
        Tgkjdshf list;
        searchForQian(list);
        ASSERT_EQ(dm->cds_gkjd->RecordCount(), 1);
        inDialogOf<Tgkjdfpf>(QStringLiteral("gkjdfpf"), list.AssignAction, [&](Tgkjdfpf& f) {
            f.PhoneEdit->setText(dm->cds_gkjd->FieldByName(QStringLiteral("lxdh")).AsString().trimmed());
            f.SearchClick();
            ASSERT_EQ(f.cds_gkjd->RecordCount(), 1);
            f.MarkAll();
            f.NewSalespersonBox->setText(S("李娜"));
            dialogs().expect(S("提示"), S("确认要重新分配潜在客户吗？"), mbYes);
            expectRefused(refused);
            dialogs().expect(S("提示"),
                             told(refused, "重新分配潜在客户失败，请重新分配", "重新分配潜在客户成功"));
            f.ConfirmClick();
        });
    };
    refusedThenAllowed({S("B0102"), S("B010206")}, assign, salesperson, before, S("李娜"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheQuoteListsDelete, "B010404");
// 删除 of the quote list (its procedure).
TEST_F(FormWriteRights, TheQuoteListsDelete) {
    client().server().exec(S("insert into gkbjml (zyh, jxsh, zt, khdw, bjrq) values "
                             "('2612000001', '100001', '1', '周先生', '%1')")
                               .arg(ServerDateCompact));
    const auto remove = [this](bool refused) {
        Tgkbjmlf list;
        ASSERT_TRUE(standOn(list.searchAction, list.cds_gkbjml, "zyh", S("2612000001")));
        dialogs().expect(S("提示"), S("确认要删除吗？"), mbYes);
        expectRefused(refused);
        dialogs().expect(S("提示"), told(refused, "删除失败，请重试。", "删除成功。"));
        list.deleteAction->run();
    };
    refusedThenAllowed({S("B010404")}, remove, S("select count(*) from gkbjml where zyh = '2612000001'"), 1,
                       0);
}

TARVIK_DRIVES_WRITE_RIGHTS(TheQuoteEditorsSave, "B010402", "B010403");
// 保存 of the quote editor: a new quote with a line in each of its five line tables (新建, or 打开 on a
// prospect of the pending page, both inserting), a stored one changed and approved (打开). Refused,
// the editor tells its own failure (an approval the server's refusal) and nothing is written.
TEST_F(FormWriteRights, TheQuoteEditorsSave) {
    // The quotes and their lines stored, as "quotes/lines".
    const auto stored = [this] {
        int lines = 0;
        for (const QString& t : QuoteLineTables())
            lines += count(S("select count(*) from %1").arg(t));
        return QStringLiteral("%1/%2").arg(count(S("select count(*) from gkbjml"))).arg(lines);
    };
    const auto fill = [](Tgkbjnrf& editor) {
        put(editor.cds_gkbjml, "khdw", S("周先生"));
        put(editor.cds_gkbjml, "yjjcrq", S("20261231"));
        put(editor.cds_gkbjcl, "cx", S("朗逸"));
        put(editor.cds_gkbjcl, "sjjg", S("120000"));
        editor.cds_gkbjcl->Post();
        const std::pair<ClientDataSet*, const char*> more[] = {{editor.cds_gkbjbx, "xz"},
                                                               {editor.cds_gkbjjp, "clmc"},
                                                               {editor.cds_gkbjsp, "jfxm"},
                                                               {editor.cds_gkbjsf, "fylb"}};
        for (const auto& [ds, field] : more) {
            ds->Append();
            ds->FieldByName(QStringLiteral("bh")).SetAsInteger(1);
            put(ds, field, S("一项"));
            ds->Post();
        }
    };
    // Leaves an editor that a refused save kept open, dropping the quote's edits.
    const auto leaveEditor = [this](Tgkbjnrf& editor) {
        if (!editor.isVisible()) return;
        editor.discardEdits();
        leave(editor);
    };
    // 新建, or 打开 on the pending page's first prospect.
    const auto create = [&](bool pending) {
        return [&, pending](bool refused) {
            ShowPendingTabs = pending ? QStringLiteral("1") : QString();
            Tgkbjmlf list;
            ShowPendingTabs.clear();
            list.tabs()->setCurrentIndex(pending ? 0 : 1);
            if (pending) {
                list.searchAction->run();
                ASSERT_GT(dm->cds_gkjd->RecordCount(), 0);
            }
            inDialogOf<Tgkbjnrf>(QStringLiteral("gkbjnrf"), pending ? list.openAction : list.newAction,
                                 [&](Tgkbjnrf& editor) {
                                     fill(editor);
                                     // Refused as its save draws the new quote's number: the
                                     // refusal alone, the editor kept open.
                                     expectRefused(refused);
                                     if (!refused) dialogs().expectInfo(S("信息保存成功."));
                                     editor.saveQuote();
                                     if (refused) {
                                         EXPECT_TRUE(editor.isVisible());
                                     }
                                     leaveEditor(editor);
                                 });
        };
    };
    const QString empty = stored();
    refusedThenAllowed({S("B010402"), S("B010403")}, create(false), stored, empty, S("1/5"));
    refusedThenAllowed({S("B010402"), S("B010403")}, create(true), stored, S("1/5"), S("2/10"));
    // Either right inserts alone: 打开 on the pending page without 新建's, 新建 without 打开's.
    allowedWithout({S("B010402")}, create(true), stored, S("3/15"));
    allowedWithout({S("B010403")}, create(false), stored, S("4/20"));

    // The newest quote changed, then approved, in the editor of 打开.
    const QString number = text(S("select max(zyh) from gkbjml"));
    const QString state =
        S("select coalesce(memo, '') || '/' || zt from gkbjml where zyh = '%1'").arg(number);
    const auto open = [&](const std::function<void(Tgkbjnrf&)>& script) {
        Tgkbjmlf list;
        list.tabs()->setCurrentIndex(1);
        ASSERT_TRUE(standOn(list.searchAction, list.cds_gkbjml, "zyh", number));
        inDialogOf<Tgkbjnrf>(QStringLiteral("gkbjnrf"), list.openAction, [&](Tgkbjnrf& editor) {
            script(editor);
            leaveEditor(editor);
        });
    };
    const auto change = [&](bool refused) {
        open([&](Tgkbjnrf& editor) {
            put(editor.cds_gkbjml, "memo", S("改"));
            expectRefused(refused);
            dialogs().expectInfo(told(refused, "信息保存失败", "信息保存成功."));
            editor.saveQuote();
        });
    };
    const auto approve = [&](bool refused) {
        open([&](Tgkbjnrf& editor) {
            dialogs().expect(S("提示"), S("要审核该顾客商谈报价信息吗？"), mbYes);
            if (refused)
                expectRefusal({S("B010403")});
            else
                dialogs().expectInfo(S("顾客商谈报价审核成功。"));
            editor.approveQuote();
        });
    };
    refusedThenAllowed({S("B010403")}, change, state, S("/1"), S("改/1"));
    refusedThenAllowed({S("B010403")}, approve, state, S("改/1"), S("改/2"));
}

// The rights of which one changes a stored test drive: 打开 of the test drive list, and the prospect
// editor's ways to a stored prospect, whose 详细 opens the entry on the prospect's own test drives.
const QStringList kStoredTestDriveRights = {S("B010503"), S("B010203"), S("B0103"), S("B010303")};

TARVIK_DRIVES_WRITE_RIGHTS(TheWebVisitsAndTestDrivesSave, "B010)02", "B010)03", "B010503");
// 保存 of the web visit entry opened by 新建 (an insert) and by 打开 (an update), and of the test drive
// entry opened by 打开 (refused to an operator holding none of the rights that change a stored test
// drive). Refused, each entry tells its failure and nothing is written.
TEST_F(FormWriteRights, TheWebVisitsAndTestDrivesSave) {
    // Sets a field in the entry's row and saves, expecting the server's refusal naming refusedBy (none:
    // allowed) and told (none: nothing), and leaves an entry that a refused save kept open.
    // A number draw refused names the rights of saving the kind's documents instead (refusedBy those).
    const auto saveIn = [this](auto& entry, ClientDataSet* ds, const char* field, const char* value,
                               const QStringList& refusedBy, const char* told,
                               void (std::remove_reference_t<decltype(entry)>::*save)()) {
        put(ds, field, S(value));
        if (refusedBy == savingRights("wlklb"))
            expectNumberDrawRefused("wlklb");
        else if (!refusedBy.isEmpty())
            expectRefusal(refusedBy);
        if (told) dialogs().expectInfo(S(told));
        (entry.*save)();
        if (!entry.isVisible()) return;
        entry.discardEdits();
        leave(entry);
    };
    // 新建, or 打开 on the stored visit; a saved visit is not told. A new one refused as its number is
    // drawn (atTheDraw, to an operator who may save no visit at all) is not told either.
    const auto saveVisit = [&](bool isNew, bool atTheDraw = false) {
        return [&, isNew, atTheDraw](bool refused) {
            Twlklmlf list;
            if (!isNew) {
                ASSERT_TRUE(standOn(list.searchAction, list.cds_wlklml, "khmc", S("网客")));
            }
            inDialogOf<Twlklnrf>(
                QStringLiteral("wlklnrf"), isNew ? list.newAction : list.openAction, [&](Twlklnrf& entry) {
                    // The insert's right, or the update's.
                    saveIn(entry, list.cds_wlklml, isNew ? "khmc" : "memo", isNew ? "网客" : "改",
                           atTheDraw ? savingRights("wlklb")
                           : refused ? QStringList{S(isNew ? "B010)02" : "B010)03")}
                                     : QStringList(),
                           refused && !atTheDraw ? "信息保存失败。" : nullptr, &Twlklnrf::saveVisit);
                });
        };
    };
    const QString visits = S("select count(*) from wlklb where jxsh = '100001'");
    refusedWithout(savingRights("wlklb"), saveVisit(true, true), visits, S("0"));
    refusedThenAllowed({S("B010)02")}, saveVisit(true), visits, 0, 1);
    refusedThenAllowed({S("B010)02"), S("B010)03")}, saveVisit(false),
                       S("select coalesce(memo, '') from wlklb where khmc = '网客'"), QString(), S("改"));

    // A test drive opened from its list and changed.
    client().server().exec(S("insert into khscsj (zyh, jxsh, khmc, xh, rq, sj, memo) values ('2612990001', "
                             "'100001', '驾客', '朗逸', '%1', '100000', '原')")
                               .arg(ServerDateCompact));
    const auto openDrive = [&](bool refused) {
        Tkhscsjmlf list;
        list.tabs()->setCurrentIndex(1);
        ASSERT_TRUE(standOn(list.searchAction, list.cds_khscsj, "zyh", S("2612990001")));
        inDialogOf<Tkhscsjnrf>(QStringLiteral("khscsjnrf"), list.openAction, [&](Tkhscsjnrf& entry) {
            saveIn(entry, list.cds_khscsj, "memo", "改", refused ? kStoredTestDriveRights : QStringList(),
                   refused ? "信息保存失败。" : "信息保存成功。", &Tkhscsjnrf::saveTestDrive);
        });
    };
    refusedThenAllowed(kStoredTestDriveRights, openDrive,
                       S("select memo from khscsj where zyh = '2612990001'"), S("原"), S("改"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheProspectListsHandoverLinksItsVisit, "B0102", "B010)02", "B010)03", "B010703");
// The prospect list's handover of an unregistered web visit or call: the prospect editor, opened new on
// it, saves the prospect and writes its number into the visit under the prospect list's right, not
// the visits' own. Refused, the editor tells the link's failure and the visit stays unlinked.
TEST_F(FormWriteRights, TheProspectListsHandoverLinksItsVisit) {
    struct Case {
        const char* seed;    // the visit, numbered V261299001
        const char* table;   // where it stands
        const char* source;  // the prospect's source (lffs)
        const char* failed;  // the editor's words for a link refused
        QStringList own;     // the visits' own rights
        QStringList linking; // the rights that write the link, the prospect list's among them
    };
    const Case cases[] = {
        {"insert into wlklb (zyh, jxsh, rq, khmc) values ('V261299001', '100001', '%1', '网客')",
         "wlklb",
         "网络",
         "网络客流信息更新失败。",
         {S("B010)02"), S("B010)03")},
         {S("B0102")}},
        {"insert into dhjl (zyh, jxsh, rq, khmc, lb) values ('V261299001', '100001', '%1', '话客', '首次')",
         "dhjl",
         "来电",
         "电话记录信息更新失败。",
         {S("B010703")},
         {S("B010703"), S("B0102")}},
    };
    int prospects = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        client().server().exec(S(c.seed).arg(ServerDateCompact));
        const QString link =
            S("select substr(coalesce(glzyh, ''), 1, 1) from %1 where zyh = 'V261299001'").arg(S(c.table));
        const auto handOver = [&](bool refused) {
            Tgkjdxjf::PrepareNewProspect(QStringLiteral("ld"));
            Tgkjdxjf editor;
            editor.OpenMode = QStringLiteral("new");
            editor.SourceKind = QStringLiteral("ld");
            editor.SourceRecordNo = QStringLiteral("V261299001");
            editor.show();
            const std::pair<const char*, const char*> values[] = {
                {"khdw", "接先生"},
                {"khlb", "B级"},
                {"cx", "远澜S5"},
                {"xh", "S5 1.5T"},
                {"pjyq", "客户想买一辆家用轿车比较关注油耗和空间预算十五万"},
                {"xslx", "零售"},
                {"zy", "IT"},
                {"ytjz", "稳重"},
                {"gcyt", "家用"},
                {"nld", "30-40"},
                {"xxly", "网络媒体"},
                {"dz", "杭州"},
                {"dzcx", "大众"},
                {"clspd", "杭州"},
                {"sj", "否"},
                {"gzd", "油耗"},
                {"ys", "白"},
                {"stry", "朋友"},
                {"jtfs", "自驾"},
                {"sxrs", "1"}};
            for (const auto& [field, value] : values)
                put(dm->cds_gkjdxj, field, S(value));
            put(dm->cds_gkjdxj, "lffs", S(c.source));
            // A mobile of its own for each new prospect.
            put(dm->cds_gkjdxj, "lxdh",
                QStringLiteral("177123401%1").arg(++prospects, 2, 10, QLatin1Char('0')));
            dialogs().expectInfo(S("客户信息保存成功。"));
            expectRefused(refused);
            if (refused) dialogs().expectInfo(S(c.failed));
            editor.save_btn->run();
        };
        refusedWithout(c.linking, handOver, link, QString());
        allowedWithout(c.own, handOver, link, S("G"));
    }
}

TARVIK_DRIVES_WRITE_RIGHTS(TheCallsChanged, "B010703", "B0107", "B0101", "B0102");
// 保存 of a stored call in the entry that 打开 of the call list opens, and the first maker's export
// imported again by 导入 of the call list or of the showroom visit list, which check no right of their
// own and update the calls they match under their list's right. Refused, the entry tells its failure,
// the import its row's verdict, and the call stays as it was.
TEST_F(FormWriteRights, TheCallsChanged) {
    client().server().exec(
        S("insert into dhjl (zyh, jxsh, rq, sj, khmc, dh, hjfs, memo) values ('H261299001', "
          "'100001', '%1', '100000', '话客', '13900009999', '呼入', '原')")
            .arg(ServerDateCompact));
    // The call's notes changed to memo, and the call linked to a prospect chosen in the entry's picker.
    const auto open = [this](const char* memo, bool link) {
        return [this, memo, link](bool refused) {
            Tdhjlmlf list;
            ASSERT_TRUE(standOn(list.searchAction, list.cds_dhjlml, "zyh", S("H261299001")));
            inDialogOf<Tdhjlnrf>(QStringLiteral("dhjlnrf"), list.openAction, [&](Tdhjlnrf& entry) {
                put(list.cds_dhjlml, "memo", S(memo));
                if (link)
                    inDialogOf<Tklgkf>(
                        QStringLiteral("klgkf"), [&] { entry.linkProspect(); },
                        [](Tklgkf& picker) {
                            picker.dateFrom->setValue(QStringLiteral("20000101"));
                            picker.search();
                            picker.choose();
                        });
                // The refusal names the rights of the call's update, the handover's aside.
                if (refused) expectRefusal({S("B010703"), S("B0107"), S("B0101")});
                if (refused) dialogs().expectInfo(S("信息保存失败。")); // a saved call is not told
                entry.saveCall();
                if (!entry.isVisible()) return;
                entry.discardEdits();
                leave(entry);
            });
        };
    };
    const QString memo =
        S("select memo || '/' || substr(coalesce(glzyh, ''), 1, 1) from dhjl where zyh = 'H261299001'");
    refusedThenAllowed({S("B010703"), S("B0107"), S("B0101"), S("B0102")}, open("改", false), memo, S("原/"),
                       S("改/"));
    // 打开's own right alone, without the imports' and the handover's, links the call as well.
    allowedWithout({S("B0107"), S("B0101"), S("B0102")}, open("再改", true), memo, S("再改/G"));

    // The export holds the call of 13933334444 at 2026-12-05 10:20:30, stored already.
    QTemporaryDir folder;
    QStringList cells(36);
    cells[5] = QStringLiteral("2026-12-05 10:20:30");
    cells[7] = S("秦");
    cells[16] = S("钱女士");
    cells[17] = QStringLiteral("13933334444");
    cells[27] = S("来电");
    cells[28] = QStringLiteral("2026-12-05 10:25:00");
    cells[29] = S("管理员");
    cells[31] = S("李四");
    Workbook book;
    Sheet& sheet = book.addSheet(QStringLiteral("Sheet1"));
    for (int c = 0; c < cells.size(); ++c) {
        sheet.setValue(0, c, QStringLiteral("h"));
        if (!cells[c].isEmpty()) sheet.setValue(1, c, cells[c]);
    }
    const QString path = folder.filePath(QStringLiteral("maker.xlsx"));
    ASSERT_TRUE(book.save(path));
    const QString name = S("select khmc from dhjl where dh = '13933334444'");
    const QString brand = DealerBrand;
    SetShellOpener([](const QUrl&) { return true; });
    const QStringList lists = {S("B010703"), S("B0107"), S("B0101")};
    // Imported by the call list (calls) or the showroom visit list; refused, the call's update is
    // told in the server's words.
    const auto importBy = [&](bool calls) {
        return [&, calls](bool refused) {
            client().server().exec(S("delete from dhjl where dh = '13933334444'"));
            client().server().exec(S("insert into dhjl (zyh, jxsh, rq, sj, khmc, dh) values ('H261299002', "
                                     "'100001', '20261205', '102030', '原', '13933334444')"));
            DealerBrand = S("比亚迪"); // whose export the import reads
            dialogs().expectOpenFile(path);
            if (refused) expectRefusal(lists);
            if (calls) {
                Tdhjlmlf list;
                list.importAction->run();
            } else {
                Tklmlf list;
                list.importAction->run();
            }
        };
    };
    refusedThenAllowed(lists, importBy(true), name, S("原"), S("钱女士"));
    refusedThenAllowed(lists, importBy(false), name, S("原"), S("钱女士"));
    // Either list's right alone.
    allowedWithout({S("B010703"), S("B0101")}, importBy(true), name, S("钱女士"));
    allowedWithout({S("B010703"), S("B0107")}, importBy(false), name, S("钱女士"));
    SetShellOpener(nullptr);
    DealerBrand = brand;
}

TARVIK_DRIVES_WRITE_RIGHTS(TheNewTestDrives, "B010502", "B0105", "B010202", "B0102", "B010201", "B0302");
// A new test drive saved in the entry that 新建 of the test drive list opens. Refused, the entry tells
// its failure and nothing is stored; 新建's right alone lets it through, without the other paths' (the
// new prospect's, whose save records a test drive as well, is taken by TheNewProspectsSaved).
TEST_F(FormWriteRights, TheNewTestDrives) {
    const QStringList rights = {S("B010502"), S("B0105"), S("B010202"), S("B0102"), S("B010201"), S("B0302")};
    const auto but = [&](const char* right) {
        QStringList others = rights;
        others.removeAll(S(right));
        return others;
    };
    // Refused at the draw of its number (atTheDraw, to an operator who may save no test drive at all):
    // the refusal alone.
    const auto newDrive = [this](bool refused, bool atTheDraw = false) {
        Tkhscsjmlf list;
        inDialogOf<Tkhscsjnrf>(QStringLiteral("khscsjnrf"), list.newAction, [&](Tkhscsjnrf& entry) {
            put(list.cds_khscsj, "khmc", S("新驾客"));
            put(list.cds_khscsj, "xh", S("朗逸"));
            if (atTheDraw) {
                expectNumberDrawRefused("khscsj");
            } else {
                expectRefused(refused);
                dialogs().expectInfo(told(refused, "信息保存失败。", "信息保存成功。"));
            }
            entry.saveTestDrive();
            EXPECT_EQ(entry.isVisible(), refused);
            if (!entry.isVisible()) return;
            entry.discardEdits();
            leave(entry);
        });
    };
    const QString drives = S("select count(*) from khscsj where khmc = '新驾客'");
    refusedWithout(savingRights("khscsj"), [&](bool) { newDrive(true, true); }, drives, S("0"));
    refusedThenAllowed(rights, newDrive, drives, 0, 1);
    allowedWithout(but("B010502"), newDrive, drives, S("2"));
}

// Fills what the prospect editor requires of a prospect whose customer drove, named khdw.
void fillProspect(const char* khdw) {
    const std::pair<const char*, const char*> values[] = {
        {"khdw", khdw},       {"khlb", "B级"},  {"cx", "远澜S5"},
        {"xh", "S5 1.5T"},    {"xslx", "零售"}, {"zy", "IT"},
        {"ytjz", "稳重"},     {"gcyt", "家用"}, {"nld", "30-40"},
        {"xxly", "网络媒体"}, {"dz", "杭州"},   {"dzcx", "大众"},
        {"clspd", "杭州"},    {"sj", "是"},     {"gzd", "油耗"},
        {"ys", "白"},         {"stry", "朋友"}, {"jtfs", "自驾"},
        {"sxrs", "1"},        {"lffs", "来店"}, {"pjyq", "客户想买一辆家用轿车比较关注油耗和空间预算十五万"}};
    for (const auto& [field, value] : values)
        put(dm->cds_gkjdxj, field, S(value));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheNewProspectsSaved, "B010202", "B0102", "B010201", "B0302");
// 保存 of the prospect editor opened new, as 新建 of the prospect list opens it, on a customer who
// drove: the prospect and its test drive. Refused, the editor tells the server's refusal and its
// failure, and neither is stored; 新建's right alone lets them through.
TEST_F(FormWriteRights, TheNewProspectsSaved) {
    const QStringList rights = {S("B010202"), S("B0102"), S("B010201"), S("B0302")};
    int prospects = 0;
    const auto newProspect = [&](bool refused) {
        Tgkjdxjf::PrepareNewProspect(QStringLiteral("ld"));
        Tgkjdxjf editor;
        editor.OpenMode = QStringLiteral("new");
        editor.show();
        fillProspect("驾先生");
        put(dm->cds_gkjdxj, "lxdh", QStringLiteral("177123402%1").arg(++prospects, 2, 10, QLatin1Char('0')));
        if (refused) expectRefusal(rights);
        dialogs().expectInfo(told(refused, "客户信息保存失败。", "客户信息保存成功。"));
        editor.save_btn->run();
        if (!editor.isVisible()) return;
        editor.discardEdits();
        leave(editor);
    };
    const QString stored = S("select (select count(*) from jxs_gkjd where khdw = '驾先生') || '/' || "
                             "(select count(*) from khscsj where khmc = '驾先生')");
    refusedThenAllowed(rights, newProspect, stored, S("0/0"), S("1/1"));
    allowedWithout({S("B0102"), S("B010201"), S("B0302")}, newProspect, stored, S("2/2"));
}

// The rights of the prospect editor's ways, each of which may save a stored prospect or insert one
// (its 取), the prospect list's among them (its 导入, 接收数据 and 微信).
const QStringList kProspectRights = {S("B010203"), S("B0103"),   S("B010303"), S("B010202"),
                                     S("B0102"),   S("B010201"), S("B0302")};
// The rights of the follow-up entry's ways: 跟进 of the editor and of the audit list, and the editor's
// follow-ups on a stored prospect.
const QStringList kFollowUpRights = {S("B010211"), S("B010302"), S("B010203"), S("B0103"), S("B010303")};

QStringList allBut(const QStringList& rights, const char* right) {
    QStringList others = rights;
    others.removeAll(S(right));
    return others;
}

// Gives a stored prospect what the editor requires of it, as the salesperson czy's.
void makeSavable(TestServer& server, const char* zyh, const QString& czy) {
    server.exec(S("update jxs_gkjd set czy = '%1', xslx = '零售', zy = 'IT', ytjz = '稳重', lffs = '来店', "
                  "gcyt = '家用', nld = '30-40', pjyq = '客户想买一辆家用轿车比较关注油耗和空间预算十五万' "
                  "where zyh = '%2' and jxsh = '100001'")
                    .arg(czy, QLatin1String(zyh)));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheStoredProspectsSave, "B010203", "B0103", "B010303", "B010202", "B0102",
                           "B010201", "B0302");
// 保存 of the prospect editor on a stored prospect, opened by 打开 of the prospect list, by the
// calendar's audit remark (whose read mark needs 打开's right alone) and by the audit list's double
// click. Refused, the editor tells the server's refusal and its failure, and the prospect stays as it
// was; each way's right alone lets it through.
TEST_F(FormWriteRights, TheStoredProspectsSave) {
    makeSavable(client().server(), "G261200001", S("张伟"));
    makeSavable(client().server(), "G261200004", S("张伟"));
    const QString state =
        S("select coalesce(ydbz, '-') || '/' || coalesce(bz, '') from jxs_gkjd where jxsh = "
          "'100001' and zyh = '%1'");
    int saves = 0;
    // Changes the remark to the next one and saves, in the editor the way opened.
    const auto save = [&](Tgkjdxjf& editor, bool refused) {
        put(dm->cds_gkjdxj, "bz", S("改%1").arg(++saves));
        if (refused) expectRefusal(kProspectRights);
        dialogs().expectInfo(told(refused, "客户信息保存失败。", "客户信息保存成功。"));
        editor.save_btn->run();
        if (!editor.isVisible()) return;
        editor.discardEdits();
        leave(editor);
    };
    const auto byList = [&](bool refused) {
        inProspectEditor("G261200001", [&](Tgkjdxjf& editor) { save(editor, refused); });
    };
    // The calendar lists the remarks of the operator's own prospects.
    const auto byCalendar = [&](bool refused) {
        exec(S("update jxs_gkjd set czy = '%1', shpz = '请跟进', ydbz = null where zyh = 'G261200001'")
                 .arg(OperatorName));
        Txslf calendar;
        calendar.show();
        QApplication::processEvents();
        ASSERT_TRUE(standOn(dm->cds_pub, "zyh", S("G261200001")));
        // The remark's read mark, written as the editor opens, refused under 打开's right.
        if (refused) expectRefusal({S("B010203")});
        inDialogOf<Tgkjdxjf>(
            QStringLiteral("gkjdxjf"), [&] { calendar.remarkDoubleClick(); },
            [&](Tgkjdxjf& editor) { save(editor, refused); });
    };
    const auto byAuditList = [&](bool refused) {
        inAuditListEditor([&](Tgkjdxjf& editor) { save(editor, refused); });
    };
    const QString listed = state.arg(S("G261200001")), audited = state.arg(S("G261200004"));
    refusedThenAllowed(kProspectRights, byList, listed, S("-/演示数据"), S("-/改2"));
    allowedWithout(allBut(kProspectRights, "B010203"), byList, listed, S("-/改3"));
    refusedThenAllowed(kProspectRights, byCalendar, listed, S("-/改3"), S("1/改5"));
    allowedWithout(allBut(kProspectRights, "B010203"), byCalendar, listed, S("1/改6"));
    refusedThenAllowed(kProspectRights, byAuditList, audited, S("-/演示数据"), S("-/改8"));
    allowedWithout(allBut(kProspectRights, "B0103"), byAuditList, audited, S("-/改9"));

    // The read mark alone, for an operator holding every other right of the editor's ways: refused
    // without 打开's; the editor it opens closed unsaved.
    const auto markRead = [&](bool refused) {
        exec(S("update jxs_gkjd set czy = '%1', ydbz = null where zyh = 'G261200001'").arg(OperatorName));
        Txslf calendar;
        calendar.show();
        QApplication::processEvents();
        ASSERT_TRUE(standOn(dm->cds_pub, "zyh", S("G261200001")));
        expectRefused(refused);
        inDialog(
            QStringLiteral("gkjdxjf"), [&] { calendar.remarkDoubleClick(); },
            [&](QDialog& d) { d.reject(); });
    };
    refusedThenAllowed({S("B010203")}, markRead, listed, S("-/改6"), S("1/改6"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheProspectsOwnTestDriveSavedFromItsDetails, "B010503", "B010203", "B0103",
                           "B010303");
// 保存 of the test drive entry that 详细 of the prospect editor opens on a stored prospect who drove,
// on his own test drive, checking no right of its own. Refused to an operator holding none of the
// rights that change a stored test drive, the entry tells its failure and the test drive stays as it
// was; the right of the editor's way alone (打开 of the prospect list, the audit list's), without the
// test drive list's, lets it through.
TEST_F(FormWriteRights, TheProspectsOwnTestDriveSavedFromItsDetails) {
    // The prospects 张 (G261200001, on the prospect list) and 钱 (G261200004, on the audit list)
    // drove, each with a test drive of his own.
    for (const char* zyh : {"G261200001", "G261200004"}) {
        exec(S("update jxs_gkjd set sj = '是' where zyh = '%1' and jxsh = '100001'").arg(QLatin1String(zyh)));
        exec(S("insert into khscsj (zyh, jxsh, glzyh, gltable, khmc, xh, rq, sj, memo) values ('%1', "
               "'100001', '%2', 'jxs_gkjd', '驾客', '朗逸', '%3', '100000', '原')")
                 .arg(S("99") + QLatin1String(zyh).right(8), QLatin1String(zyh), ServerDateCompact));
    }
    int saves = 0;
    // In the editor the way opened: 详细, the memo changed to the next one and saved.
    const auto details = [&](Tgkjdxjf& editor, bool refused) {
        ASSERT_TRUE(editor.sjxx_btn->isEnabled());
        inDialogOf<Tkhscsjnrf>(
            QStringLiteral("khscsjnrf"), [&] { editor.sjxx_btn->click(); },
            [&](Tkhscsjnrf& entry) {
                ClientDataSet* drives = entry.master();
                ASSERT_EQ(drives->RecordCount(), 1);
                put(drives, "memo", S("改%1").arg(++saves));
                expectRefused(refused);
                dialogs().expectInfo(told(refused, "信息保存失败。", "信息保存成功。"));
                entry.saveTestDrive();
                if (!entry.isVisible()) return;
                entry.discardEdits();
                leave(entry);
            });
    };
    const auto byList = [&](bool refused) {
        inProspectEditor("G261200001", [&](Tgkjdxjf& editor) { details(editor, refused); });
    };
    const auto byAuditList = [&](bool refused) {
        inAuditListEditor([&](Tgkjdxjf& editor) { details(editor, refused); });
    };
    const QString memo = S("select memo from khscsj where glzyh = '%1' and jxsh = '100001'");
    const QString listed = memo.arg(S("G261200001")), audited = memo.arg(S("G261200004"));
    ASSERT_EQ(WriteRights::declared().required(WriteRights::Update, S("khscsj"), S("memo")),
              kStoredTestDriveRights);
    refusedThenAllowed(kStoredTestDriveRights, byList, listed, S("原"), S("改2"));
    allowedWithout(allBut(kStoredTestDriveRights, "B010203"), byList, listed, S("改3"));
    refusedThenAllowed(kStoredTestDriveRights, byAuditList, audited, S("原"), S("改5"));
    allowedWithout(allBut(kStoredTestDriveRights, "B0103"), byAuditList, audited, S("改6"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheProspectsReceivedNew, "B010203", "B0103", "B010303", "B010202", "B0102",
                           "B010201", "B0302");
// 接收数据 of the prospect list on a copied grid of a prospect not stored yet: inserted under the list's
// right, or any other of the editor's ways (whose 取 inserts one too). Refused, the list tells its
// failure and nothing is stored.
TEST_F(FormWriteRights, TheProspectsReceivedNew) {
    int received = 0;
    const auto receive = [&](bool refused) {
        QStringList cells(64);
        cells[1] = S("BMW00001%1").arg(++received, 2, 10, QLatin1Char('0')); // B: the number
        cells[5] = S("来店");
        cells[6] = S("先生");
        cells[7] = S("新");
        cells[25] = S("张伟(800001)");
        cells[63] = S("2026-12-15");
        expectRefused(refused);
        dialogs().expect(S("信息"),
                         told(refused, "    潜在客户信息保存失败！    ", "   潜在客户信息保存成功！    "));
        ReceiveProspectText(QStringLiteral("header\n") + cells.join(QLatin1Char('\t')) +
                            QStringLiteral("\n"));
    };
    const QString stored = S("select count(*) from jxs_gkjd where zyh like 'BMW00001%'");
    refusedThenAllowed(kProspectRights, receive, stored, 0, 1);
    allowedWithout(allBut(kProspectRights, "B0102"), receive, stored, S("2"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheProspectFetchedFromTheMakersSystem, "B010203", "B0103", "B010303", "B010202",
                           "B0102", "B010201", "B0302");
// 取 of the prospect editor at a brand linked to its maker's system (the fetch after its login): the
// customer of the mobile comes in as a new prospect with his follow-ups, and fetched again that day
// replaces the pending prospect's values and follow-ups. Refused, nothing is stored; the right of
// the editor's new way (新建) alone lets it through.
TEST_F(FormWriteRights, TheProspectFetchedFromTheMakersSystem) {
    const QString brand = DealerBrand;
    DealerBrand = S("斯柯达");
    QTemporaryDir dir;
    SetProtectedStoreKeyFile(dir.filePath(QStringLiteral("store.key")));
    QFile::remove(GetExeDir() + QStringLiteral("/System.ini"));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    OutsideStandIn standIn;
    standIn.password = QStringLiteral("pw-test");
    standIn.listen();
    standIn.loadDemo(today);
    standIn.writeClientFiles(dir.path());
    FakeWindows windows;
    windows.processes << ProcessEntry{4242, QStringLiteral("info_qirn.EXE"),
                                      dir.filePath(QStringLiteral("INFO_QIRN.exe"))};
    const auto fetch = [&](bool refused) {
        Tcopy_iCrEAM_f engine;
        ASSERT_TRUE(engine.LocateOutsideClient());
        ASSERT_TRUE(engine.LoginOutsideSystem(QStringLiteral("demo"), QStringLiteral("pw-test"),
                                              QStringLiteral("10.0.0.5")));
        Tgkjdxjf::PrepareNewProspect(QStringLiteral("ld"));
        Tgkjdxjf editor;
        editor.OpenMode = QStringLiteral("new");
        editor.show();
        expectRefused(refused);
        // Refused as it draws the new prospect's number, before anything is copied: the refusal,
        // told as received, goes on to the editor's 取, which tells its failure.
        if (refused) {
            EXPECT_THROW(engine.ImportProspect(QString(), QStringLiteral("13900001111"), &editor), ServerError);
            EXPECT_EQ(dm->cds_gkjdxj->FieldByName(QStringLiteral("lxdh")).AsString().trimmed(), QString());
        } else {
            EXPECT_TRUE(engine.ImportProspect(QString(), QStringLiteral("13900001111"), &editor));
        }
        editor.discardEdits();
        editor.reject();
    };
    // The prospect of the mobile, its customer and its follow-ups.
    const QString stored =
        S("select count(*) || '/' || coalesce(max(khdw), '') || '/' || (select count(*) from "
          "jxs_gkjdnr n where n.zyh = max(g.zyh)) from jxs_gkjd g where lxdh = '13900001111'");
    exec(S("delete from jxs_gkjd where lxdh = '13900001111'"));
    refusedThenAllowed(kProspectRights, fetch, stored, S("0//0"), S("1/孙先生/1"));
    // Changed since, with a follow-up of its own, which the fetch replaces.
    exec(S("update jxs_gkjd set khdw = '改过' where lxdh = '13900001111'; "
           "insert into jxs_gkjdnr (jxsh, zyh, bh, fs, gjr, gjsj) select jxsh, zyh, 9, '去电', '张伟', "
           "'20261216100000' from jxs_gkjd where lxdh = '13900001111'"));
    ASSERT_EQ(text(stored), S("1/改过/2"));
    allowedWithout(allBut(kProspectRights, "B010202"), fetch, stored, S("1/孙先生/1"));
    DealerBrand = brand;
    SetProtectedStoreKeyFile(QString());
    QFile::remove(GetExeDir() + QStringLiteral("/System.ini"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheFollowUpsSavedAndApproved, "B010211", "B010302", "B010203", "B0103", "B010303");
// 保存 of the follow-up entry, opened new by 跟进 of the prospect editor and on a stored follow-up by
// 打开 of the audit list's follow-ups (its 跟进), and the entry's 审核 (a sales manager's). Refused, the
// entry tells its failure and nothing changes; 跟进's right of each way alone lets it through.
TEST_F(FormWriteRights, TheFollowUpsSavedAndApproved) {
    makeSavable(client().server(), "G261200001", S("张伟"));
    exec(S("delete from jxs_gkjdnr where zyh = 'G261200004'; "
           "insert into jxs_gkjdnr (jxsh, zyh, bh, fs, khlb, gjmd, mddc, gjr, gjsj) values "
           "('100001', 'G261200004', 1, '来电', 'B级', '提升等级', '基本达成', '张伟', '20261210100000'), "
           "('100001', 'G261200004', 2, '来电', 'B级', '提升等级', '基本达成', '张伟', '20261211100000')"));
    const auto choose = [](Tgkjdgjf& entry, const char* field, const char* value) {
        auto* c = qobject_cast<DBComboBox*>(entry.control(QString::fromUtf8(field)));
        ASSERT_NE(c, nullptr);
        if (c->findText(S(value)) < 0) c->addItem(S(value));
        c->setCurrentIndex(c->findText(S(value)));
        emit c->activated(c->currentIndex());
    };
    // Saves the entry as filled, or tells its refusal; leaves an entry a refused save kept open.
    const auto saveEntry = [&](Tgkjdgjf& entry, bool refused) {
        expectRefused(refused);
        dialogs().expectInfo(told(refused, "顾客接待跟进信息保存失败。", "信息保存成功。"));
        entry.save_btnClick();
        if (entry.isVisible()) leave(entry, dm->cds_gkjdgj);
    };
    const auto newFollowUp = [&](bool refused) {
        ASSERT_TRUE(Tgkjdxjf::LoadProspect(S("G261200001")));
        Tgkjdxjf editor;
        editor.OpenMode = QStringLiteral("open");
        editor.show();
        inDialogOf<Tgkjdgjf>(QStringLiteral("gkjdgjf"), editor.gj_btn, [&](Tgkjdgjf& entry) {
            choose(entry, "gjmd", "促进成交");
            choose(entry, "mddc", "基本达成");
            choose(entry, "khlb", "A级");
            saveEntry(entry, refused);
        });
        if (editor.isVisible()) {
            editor.discardEdits();
            editor.reject();
        }
    };
    // The audit list's follow-ups of 钱 (G261200004), on the follow-up numbered bh.
    const auto onAuditedFollowUp = [&](int bh, const std::function<void(Tgkjdgjf&)>& script) {
        Tgkjdshf list;
        searchForQian(list);
        ASSERT_EQ(dm->cds_gkjd->RecordCount(), 1);
        inDialogOf<Tgkjdnrshf>(QStringLiteral("gkjdnrshf"), list.FollowUpAction, [&](Tgkjdnrshf& followUps) {
            followUps.UnauditedBox->setChecked(false);
            followUps.Dates.from->setValue(QStringLiteral("20000101"));
            followUps.SearchClick();
            ASSERT_TRUE(standOn(dm->cds_gkjdgj, "bh", QString::number(bh)));
            inDialogOf<Tgkjdgjf>(
                QStringLiteral("gkjdgjf"), [&] { followUps.OpenClick(); }, script);
        });
    };
    int changes = 0;
    const auto changeFollowUp = [&](bool refused) {
        onAuditedFollowUp(1, [&](Tgkjdgjf& entry) {
            dm->cds_gkjdgj->FieldByName(QStringLiteral("gjnr")).SetAsString(S("改%1").arg(++changes));
            saveEntry(entry, refused);
        });
    };
    const auto approve = [&](int bh) {
        return [&, bh](bool refused) {
            onAuditedFollowUp(bh, [&](Tgkjdgjf& entry) {
                dialogs().expectAnswer(S("提示"), S("要审核这份跟进纪录吗？审核后将无法编辑该纪录。"), true);
                expectRefused(refused);
                dialogs().expectInfo(told(refused, "该跟进纪录审核失败。", "该跟进纪录已被成功审核。"));
                entry.sh_btnClick();
                if (entry.isVisible()) leave(entry, dm->cds_gkjdgj);
            });
        };
    };
    const QString followUps = S("select count(*) from jxs_gkjdnr where zyh = 'G261200001'");
    const int before = count(followUps);
    refusedThenAllowed(kFollowUpRights, newFollowUp, followUps, before, before + 1);
    allowedWithout(allBut(kFollowUpRights, "B010211"), newFollowUp, followUps, QString::number(before + 2));
    const QString content =
        S("select coalesce(gjnr, '') from jxs_gkjdnr where zyh = 'G261200004' and bh = 1");
    refusedThenAllowed(kFollowUpRights, changeFollowUp, content, QString(), S("改2"));
    allowedWithout(allBut(kFollowUpRights, "B010302"), changeFollowUp, content, S("改3"));
    const QString approver =
        S("select coalesce(qrr, '') from jxs_gkjdnr where zyh = 'G261200004' and bh = %1");
    refusedThenAllowed(kFollowUpRights, approve(1), approver.arg(1), QString(), S("管理员"));
    // Approved in the operator's name.
    const auto approvedByTheOperator = [&] {
        const QString by = text(approver.arg(2));
        return by == OperatorName ? S("操作员") : by;
    };
    allowedWithout(allBut(kFollowUpRights, "B010302"), approve(2), approvedByTheOperator, S("操作员"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheRequiredFieldSettingsSaved, "B010212");
// 必填项设置 of the prospect editor replaces the dealer's set of the editor's required fields
// (delete and insert dm_btx in one transaction). Refused to an operator without its right, the
// server's refusal is told, the settings stay open and the set stays as it was.
TEST_F(FormWriteRights, TheRequiredFieldSettingsSaved) {
    exec(S("insert into dm_btx (jxsh, fgsh, form, lb, dm, mc) values ('100001', '', 'gkjdxjf', '', "
           "'email', '电子信箱')"));
    const auto settle = [&](bool refused) {
        inProspectEditor("G261200001", [&](Tgkjdxjf& editor) {
            inDialogOf<Tbtx_f>(QStringLiteral("btx_f"), editor.btx_btn, [&](Tbtx_f& settings) {
                settings.SelectNoneClick();
                settings.Items->item(0)->setCheckState(Qt::Checked);
                if (refused)
                    expectRefusal({S("B010212")});
                else
                    dialogs().expectInfo(S("必填项设置成功。   "));
                // As its OK button runs it: an error is reported as any action's is.
                RunGuarded([&] { settings.OkClick(); });
            });
        });
    };
    const Reading set([this] {
        return client().server().rows(
            S("select dm from dm_btx where jxsh = '100001' and form = 'gkjdxjf' order by dm"));
    });
    refusedThenAllowed({S("B010212")}, settle, set, S("email"), S("sf"));
}

} // namespace prospectrights
} // namespace
