// The writing actions of the stock forms whose rights the server holds, taken through their forms
// over the socket server (see writerightsfixture.h).
#include "administration/jcxx.h"
#include "app/tests/writerightsfixture.h"
#include "appserver/writerights.h"
#include "contracts/xsht.h"
#include "contracts/xshtxj.h"
#include "core/datam.h"
#include "core/datam2.h"
#include "core/pub.h"
#include "core/pubmodes.h"
#include "platform/office/spreadsheet.h"
#include "platform/testing/ui/widgetfinders.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "platform/win/system.h"
#include "stock/clrk.h"
#include "stock/flgl.h"
#include "stock/kcgl.h"
#include "stock/kcglnr.h"
#include "stock/kchgz.h"
#include "stock/kcimport.h"
#include "stock/kcsql.h"
#include "stock/kcyk.h"
#include "stock/klts.h"
#include "stock/pdijc.h"
#include "stock/pdixmwf.h"
#include "stock/rkdxj.h"
#include "stock/xxcl.h"
#include "stock/xxclxb.h"
#include "stock/xxclxj.h"
#include "stock/ykgl.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <memory>

using namespace tarvik;
using namespace tarvik::testing;

// Named, since the program is built in batches of sources.
namespace stockrights {

TARVIK_DRIVES_WRITE_RIGHTS(TheReceivingAndStockListsDelete, "B050104", "B050310");
// 删除 of the receiving notes and of the stock list (their procedures): refused, the note's list
// tells its failure and the stock list the server's words; nothing is deleted.
TEST_F(FormWriteRights, TheReceivingAndStockListsDelete) {
    const auto deleteNote = [this](bool refused) {
        auto list = std::make_unique<Tclrkf>();
        list->ksrq->setValue(S("20261101"));
        ASSERT_TRUE(standOn(list->SearchAction, list->cds_rkd, "zyh", S("2026120002")));
        dialogs().expectAnswer(S("提示"), S("确认要删除该入库单吗？"), true);
        expectRefused(refused);
        if (refused) dialogs().expectInfo(S("删除失败"));
        list->DeleteAction->run();
    };
    // The note counted, and its lines.
    const auto note = [this] {
        return QStringLiteral("%1/%2")
            .arg(count(S("select count(*) from jxsrkml where zyh = '2026120002'")))
            .arg(count(S("select count(*) from jxsrknr where zyh = '2026120002'")));
    };
    refusedThenAllowed({S("B050104")}, deleteNote, note, S("1/2"), S("0/0"));

    const auto deleteVehicle = [this](bool refused) {
        StockFormMode = QStringLiteral("0");
        Tkcglf form;
        form.FormShow();
        ASSERT_TRUE(standOn(dm->cds_kcgl, "dph", S("LYLE3CA26TK000203")));
        dialogs().expectModal(QStringLiteral("reasonbox"), [](QDialog& d) {
            d.findChild<QLineEdit*>(QStringLiteral("reason"))->setText(S("重复入库"));
            d.accept();
        });
        expectRefused(refused);
        dialogs().expect(S("信息"),
                         refused ? S(" 车辆信息删除失败！错误原因：") : S("   车辆信息删除成功！    "));
        form.DeleteAction->run();
        if (refused) {
            EXPECT_EQ(count(S("select count(*) from ycclb where cznr like '%LYLE3CA26TK000203%'")), 0);
        }
    };
    refusedThenAllowed({S("B050310")}, deleteVehicle,
                       S("select count(*) from jxs_clkc where dph = 'LYLE3CA26TK000203'"), 1, 0);
}

TARVIK_DRIVES_WRITE_RIGHTS(TheStockMovesAuditAndConfirm, "B050604", "B050603");
// 审核 of a submitted stock move (its reviewer) and 确认 (its procedure, which moves the vehicle).
TEST_F(FormWriteRights, TheStockMovesAuditAndConfirm) {
    StockFormMode = QStringLiteral("0");
    {
        Tkcglf form;
        form.FormShow();
        ASSERT_TRUE(standOn(dm->cds_kcgl, "dph", S("LYLE3CA26TK000201")));
        inDialogOf<Tkcykf>(QStringLiteral("kcykf"), form.MoveAction, [this](Tkcykf& move) {
            move.OutletChosen(S("城西展厅"));
            dm->cds_ykgl->FieldByName(QStringLiteral("xkw")).SetAsString(S("D-09"));
            dialogs().expectInfo(S("该移库纪录保存成功。"));
            move.tb_btnClick();
        });
    }
    const QString zyh = text(S("select zyh from ykjl where dph = 'LYLE3CA26TK000201'")).trimmed();
    ASSERT_EQ(zyh.size(), 10);
    const auto press = [&](QPushButton* Tkcykf::*button, bool refused, const QString& told) {
        Tykglf list;
        list.ksrq->clearDate();
        list.search();
        ASSERT_TRUE(standOn(dm->cds_ykgl, "zyh", zyh));
        Tkcykf move;
        move.EditMode = QStringLiteral("edit");
        move.FormShow();
        ASSERT_TRUE((move.*button)->isEnabled());
        expectRefused(refused);
        dialogs().expect(S("提示"), told);
        (move.*button)->click();
    };
    const QString state =
        QStringLiteral("select zt || coalesce(shr, '') from ykjl where zyh = '%1'").arg(zyh);
    refusedThenAllowed(
        {S("B050604")},
        [&](bool refused) {
            press(&Tkcykf::sh_btn, refused, told(refused, "该移库纪录审核失败。", "该移库纪录审核成功。"));
        },
        state, S("1"), S("2管理员"));
    // The move's state and the vehicle's place.
    const auto moved = [&] {
        return text(state) + QLatin1Char('/') +
               text(S("select kw from jxs_clkc where dph = 'LYLE3CA26TK000201'"));
    };
    refusedThenAllowed(
        {S("B050603")},
        [&](bool refused) {
            press(&Tkcykf::qr_btn, refused, told(refused, "该移库纪录确认失败。", "该移库纪录确认成功。"));
        },
        moved, S("2管理员/B-01"), S("3管理员/D-09"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheDamagedVehicleSentToRepair, "B050704");
// 修送 of a damaged vehicle (its procedure marks the vehicle as broken).
TEST_F(FormWriteRights, TheDamagedVehicleSentToRepair) {
    ServerDate = QStringLiteral("2026-12-17");
    ServerDateCompact = QStringLiteral("20261217");
    const auto send = [this](bool refused) {
        Txxclf list;
        list.show();
        list.jclb_cmb->setCurrentText(S("入库检查"));
        list.search_btnClick();
        ASSERT_TRUE(standOn(dm->cds_zsxx, "dph", S("LYLS5CA26TK000103")));
        dialogs().expect(S("提示"), S("确认要对该车进行送修吗？"), mbYes);
        expectRefused(refused);
        dialogs().expect(
            S("提示"), told(refused, "信息修改失败，请重试！", "该车[LYLS5CA26TK000103]已标为【故障车】！"));
        list.repair_btn->run();
    };
    const QString state = S("select zt from clmxzk where dph = 'LYLS5CA26TK000103'");
    refusedThenAllowed({S("B050704")}, send, state, text(state), S("3"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheReceivingNoteSaves, "B050102", "B0501", "B050103");
// 保存 of a new receiving note with a car (an insert, under 新建 and the list's 导入) and of an opened
// one (an update, under 打开 as well): refused, the editor tells the server's words and its failure,
// and neither the note nor its car is written.
TEST_F(FormWriteRights, TheReceivingNoteSaves) {
    const auto save = [this](bool isNew, const char* told) {
        auto list = std::make_unique<Tclrkf>();
        list->ksrq->setValue(S("20261101"));
        list->SearchAction->run();
        if (!isNew) {
            ASSERT_TRUE(standOn(list->cds_rkd, "zyh", S("2026120002")));
        }
        FormAction* open = isNew ? list->NewAction : list->OpenAction;
        inDialogOf<Trkdxjf>(QStringLiteral("rkdxjf"), open, [&](Trkdxjf& e) {
            e.FormShow();
            if (isNew) {
                const QList<QTreeWidgetItem*> series = e.TreeView1->findItems(S("远澜S5"), Qt::MatchExactly);
                ASSERT_EQ(series.size(), 1);
                e.listConfigurations(series[0]);
                ASSERT_TRUE(standOn(dm->cds_pub, "wlh", S("YLS5015TAT26HHXWHT")));
                e.addFromConfiguration();
                auto* dph = qobject_cast<QLineEdit*>(e.control(QStringLiteral("dph")));
                ASSERT_NE(dph, nullptr);
                dph->clear();
                QTest::keyClicks(dph, S("LNEW0000000000001"));
                ClientDataSet* l = e.cds_rknr;
                l->Edit();
                l->FieldByName(QStringLiteral("fdjh")).SetAsString(S("E000001"));
                l->FieldByName(QStringLiteral("hgzh")).SetAsString(S("H000001"));
                l->Post();
            } else {
                e.cds_rkml->Edit();
                e.cds_rkml->FieldByName(QStringLiteral("memo")).SetAsString(S("改"));
                e.cds_rkml->Post();
            }
            dialogs().expectAnswer(S("提示！"), S("您确定保存该对入库单吗？"), true);
            dialogs().setLenient(true); // the server's words are told before the editor's own
            e.SaveAction->run();
            dialogs().setLenient(false);
            EXPECT_TRUE(dialogs().texts().contains(S(told)));
            if (e.isVisible()) {
                dialogs().expectAnswer(S("警告"), S("您确定要放弃保存吗？"), true);
                e.reject();
            }
        });
    };
    const QString added = S("select count(*) from jxsrknr where dph = 'LNEW0000000000001'");
    const QString memo = S("select coalesce(memo, '') from jxsrkml where zyh = '2026120002'");
    const QString before = text(memo);
    const auto told = [](bool refused) {
        return refused ? "   入库单保存失败，请重试！  " : "   入库单保存成功！  ";
    };
    const QStringList creators = {S("B050102"), S("B0501")};
    refusedThenAllowed(
        creators,
        [&](bool refused) {
            save(true, told(refused));
            if (refused) {
                EXPECT_TRUE(dialogs().texts().contains(refusal(creators)));
            }
        },
        added, 0, 1);
    refusedThenAllowed(
        creators + QStringList{S("B050103")}, [&](bool refused) { save(false, told(refused)); }, memo, before,
        S("改"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheReceivingAcceptance, "B050108", "B050109");
// 验收 of one car and 全部验收 in the editor that 打开 of the receiving list opens, saved with the note:
// a car goes on sale (jxsrknr.zt) and one without a date is dated (kdrq). Refused to an operator
// holding none of the rights that set a stored car's state (the acceptance's and 打开's, which stands
// for 检查 and a scan) but the note's others, the editor tells the server's words and its failure and
// no car changes; each acceptance's right alone, without 打开's, lets it through.
TEST_F(FormWriteRights, TheReceivingAcceptance) {
    // A car of the note without its date, which the acceptance gives it.
    exec(S("update jxsrknr set kdrq = null where dph = 'LYLS5CA26TK000104'"));
    const QStringList stateRights = {S("B050108"), S("B050109"), S("B050103")};
    const auto acceptIn = [&](bool all) {
        return [&, all](bool refused) {
            auto list = std::make_unique<Tclrkf>();
            list->ksrq->setValue(S("20261101"));
            ASSERT_TRUE(standOn(list->SearchAction, list->cds_rkd, "zyh", S("2026120002")));
            inDialogOf<Trkdxjf>(QStringLiteral("rkdxjf"), list->OpenAction, [&](Trkdxjf& e) {
                e.FormShow();
                // 全部验收 from the car that 验收 leaves unaccepted.
                ASSERT_TRUE(
                    standOn(e.cds_rknr, "dph", all ? S("LYLE3CA26TK000204") : S("LYLS5CA26TK000104")));
                e.LineSelected();
                FormAction* action = all ? e.AcceptAllAction : e.AcceptAction;
                ASSERT_TRUE(action->isEnabled());
                dialogs().expectAnswer(
                    S("提示"), all ? S("是否要对所有车辆进行验收？") : S("是否要对该车辆进行验收？"), true);
                action->run();
                dialogs().expectAnswer(S("提示！"), S("您确定保存该对入库单吗？"), true);
                dialogs().setLenient(true); // the server's words are told before the editor's own
                e.SaveAction->run();
                dialogs().setLenient(false);
                EXPECT_TRUE(dialogs().texts().contains(
                    S(refused ? "   入库单保存失败，请重试！  " : "   入库单保存成功！  ")));
                if (refused) {
                    EXPECT_TRUE(dialogs().texts().contains(refusal(stateRights)));
                }
                if (e.isVisible()) {
                    dialogs().expectAnswer(S("警告"), S("您确定要放弃保存吗？"), true);
                    e.reject();
                }
            });
        };
    };
    // The state and date of each car, and the note's state.
    const auto cars = [this] {
        return rows(S(
                   "select dph, zt, coalesce(kdrq, '') from jxsrknr where zyh = '2026120002' order by dph")) +
               QLatin1Char('/') + text(S("select zt from jxsrkml where zyh = '2026120002'"));
    };
    ASSERT_EQ(WriteRights::declared().required(WriteRights::Update, S("jxsrknr"), S("zt")), stateRights);
    const QString before = S("LYLE3CA26TK000204|3|20261214,LYLS5CA26TK000104|3|/0");
    ASSERT_EQ(cars(), before);
    refusedWithout(stateRights, acceptIn(false), cars, before);
    allowedWithout({S("B050109"), S("B050103")}, acceptIn(false), cars,
                   S("LYLE3CA26TK000204|3|20261214,LYLS5CA26TK000104|0|20261217/0"));
    refusedWithout(stateRights, acceptIn(true), cars,
                   S("LYLE3CA26TK000204|3|20261214,LYLS5CA26TK000104|0|20261217/0"));
    allowedWithout({S("B050108"), S("B050103")}, acceptIn(true), cars,
                   S("LYLE3CA26TK000204|0|20261214,LYLS5CA26TK000104|0|20261217/1"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheStockMoveSaves, "B0506", "B050303", "B050304", "B050602");
// 保存 of a new stock move (an insert, under 移库 of the stock list and the move list's own rights) and
// of an opened one (an update, under 打开, 审核 and 确认): refused, the editor tells its failure and
// nothing is written. To an operator who may save no move at all the new move's number is refused as
// 提报 draws it (atTheDraw): the refusal alone, the editor kept open with what was typed.
TEST_F(FormWriteRights, TheStockMoveSaves) {
    StockFormMode = QStringLiteral("0");
    const auto add = [this](bool refused, bool atTheDraw = false) {
        Tkcglf form;
        form.FormShow();
        ASSERT_TRUE(standOn(dm->cds_kcgl, "dph", S("LYLE3CA26TK000201")));
        inDialogOf<Tkcykf>(QStringLiteral("kcykf"), form.MoveAction, [&](Tkcykf& move) {
            move.OutletChosen(S("城西展厅"));
            dm->cds_ykgl->FieldByName(QStringLiteral("xkw")).SetAsString(S("D-09"));
            if (atTheDraw) {
                expectNumberDrawRefused("ykjl");
            } else {
                expectRefused(refused);
                dialogs().expectInfo(told(refused, "该移库纪录保存失败。", "该移库纪录保存成功。"));
            }
            move.tb_btn->click();
            EXPECT_EQ(move.isVisible(), refused);
            if (move.isVisible()) dm->cds_ykgl->CancelUpdates();
        });
    };
    const QString stored = S("select count(*) from ykjl where dph = 'LYLE3CA26TK000201'");
    refusedWithout(savingRights("ykjl"), [&](bool) { add(true, true); }, stored, S("0"));
    refusedThenAllowed({S("B0506"), S("B050303"), S("B050304")}, add, stored, 0, 1);
    ASSERT_EQ(count(stored), 1);

    const QString zyh = text(S("select zyh from ykjl where dph = 'LYLE3CA26TK000201'")).trimmed();
    const auto save = [&](bool refused) {
        Tykglf list;
        list.ksrq->clearDate();
        list.search();
        ASSERT_TRUE(standOn(dm->cds_ykgl, "zyh", zyh));
        dm->cds_ykgl->Edit();
        Tkcykf move;
        move.EditMode = QStringLiteral("edit");
        move.FormShow();
        dm->cds_ykgl->FieldByName(QStringLiteral("xkw")).SetAsString(S("E-01"));
        expectRefused(refused);
        dialogs().expect(S("提示"), told(refused, "该移库纪录保存失败。", "该移库纪录保存成功。"));
        move.tb_btnClick();
        EXPECT_EQ(dialogs().pending(), 0);
        dm->cds_ykgl->CancelUpdates();
    };
    refusedThenAllowed({S("B050602"), S("B050604"), S("B050603")}, save,
                       QStringLiteral("select xkw from ykjl where zyh = '%1'").arg(zyh), S("D-09"),
                       S("E-01"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheDamageRecordSaves, "B050702", "B050703");
// 保存 of a new damage record (the entry of 新建) and what the handling opened by 打开 writes, whose
// buttons check no right of their own: the handling saved, a record deleted, the handling approved
// and its approval undone. Refused, each form tells its failure or the server's words and the
// records stay as they were.
TEST_F(FormWriteRights, TheDamageRecordSaves) {
    // The day of the demo's records, the entry's and the list's, whichever login read the server's.
    const auto demoDay = [] {
        ServerDate = QStringLiteral("2026-12-17");
        ServerDateCompact = QStringLiteral("20261217");
    };
    const auto states = [this] {
        return client().server().rows(
            S("select bh, zt from jxs_qxk where dph = 'LYLS5CA26TK000103' order by bh"),
            QStringLiteral(":"));
    };
    const auto enter = [&](bool refused, const char* told) {
        demoDay();
        Txxclf list;
        list.show();
        list.jclb_cmb->setCurrentText(S("入库检查"));
        dialogs().expectModal(QStringLiteral("xxclxjf"), [&](QDialog& d) {
            auto& e = static_cast<Txxclxjf&>(d);
            e.dph_edt->setText(S("000103"));
            e.chassisEntered();
            typeText(e.control(QStringLiteral("jcxmdm")), QStringLiteral("01"));
            e.itemEntered();
            typeText(e.control(QStringLiteral("gzlbdm")), QStringLiteral("0101"));
            e.categoryEntered();
            typeText(e.control(QStringLiteral("gzsm")), S("前保险杠划痕"));
            e.jcr_cmb->setText(S("王强"));
            expectRefused(refused);
            dialogs().expect(S("提示"), S(told));
            e.save_btnClick();
            e.master()->CancelUpdates();
            d.reject();
        });
        list.new_btn->run();
        EXPECT_EQ(dialogs().pending(), 0);
    };
    refusedThenAllowed(
        {S("B050702")},
        [&](bool refused) {
            enter(refused, refused ? "信息保存失败，请重试！     " : "信息保存完毕！     ");
        },
        states, S("1:1,2:2"), S("1:1,2:2,3:1"));

    // The handling of one record of the vehicle, opened from the list.
    const auto handle = [&](int bh, const std::function<void(Txxclxbf&)>& press) {
        demoDay();
        Txxclf list;
        list.show();
        list.jclb_cmb->setCurrentText(S("入库检查"));
        list.search_btnClick();
        ClientDataSet* ds = dm->cds_zsxx;
        for (ds->First(); !ds->Eof(); ds->Next())
            if (ds->FieldByName(QStringLiteral("dph")).AsString().trimmed() == S("LYLS5CA26TK000103") &&
                ds->FieldByName(QStringLiteral("bh")).AsInteger() == bh)
                break;
        ASSERT_FALSE(ds->Eof()) << bh;
        inDialogOf<Txxclxbf>(QStringLiteral("xxclxbf"), list.open_btn, press);
    };
    const struct {
        const char* what;
        int bh;
        std::function<void(Txxclxbf&, bool refused)> press;
        const char* before;
        const char* after;
    } cases[] = {
        {"the handling saved", 1,
         [&](Txxclxbf& h, bool no) {
             h.modify_btnClick();
             typeText(h.control(QStringLiteral("gsf")), QStringLiteral("80"));
             expectRefused(no); // as received, the record's own box not repeating it
             if (!no) dialogs().expect(S("提示"), S("信息保存完毕！"));
             h.save_btnClick();
             if (no) dialogs().expect(S("提示！"), S("你已对此记录做了一些修改，要放弃修改吗？"), mbYes);
         },
         "1:1,2:2,3:1", "1:2,2:2,3:1"},
        {"a record deleted", 3,
         [&](Txxclxbf& h, bool no) {
             dialogs().expect(S("提示！"), S("你确定要删除此记录吗？"), mbYes);
             expectRefused(no);
             h.delete_btnClick();
             if (no) dialogs().expect(S("提示！"), S("你已对此记录做了一些修改，要放弃修改吗？"), mbYes);
         },
         "1:2,2:2,3:1", "1:2,2:2"},
        {"the handling approved", 2,
         [&](Txxclxbf& h, bool no) {
             dialogs().expect(S("提示！"), S("你确定审核此缺陷处理结果吗？"), mbYes);
             expectRefused(no);
             dialogs().expect(S("提示"), S(no ? "审批失败,请重试！     " : "审批完毕！     "));
             h.approve_btnClick();
         },
         "1:2,2:2", "1:3,2:3"},
        {"the approval undone", 2,
         [&](Txxclxbf& h, bool no) {
             dialogs().expect(S("提示！"), S("你确定要撤消此缺陷处理吗？"), mbYes);
             expectRefused(no);
             dialogs().expect(S("提示"), S(no ? "撤销失败,请重试！     " : "撤销完毕！     "));
             h.undo_btnClick();
         },
         "1:3,2:3", "1:2,2:2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        refusedThenAllowed(
            {S("B050703")}, [&](bool refused) { handle(c.bh, [&](Txxclxbf& h) { c.press(h, refused); }); },
            states, S(c.before), S(c.after));
    }
}

TARVIK_DRIVES_WRITE_RIGHTS(TheStockImport, "B050302");
// 导入 of the stock list: a new vehicle of the workbook goes into the vehicle records and the stock, a
// known one overwrites its stock row. Refused, the row is told as not imported, marked so in the
// workbook, and nothing is written. The known vehicle's columns that 修改 writes too are either
// right's, so an operator without 修改 still imports it.
TEST_F(FormWriteRights, TheStockImport) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("import.xls"));
    const auto import = [&](const QString& dph, const char* refusedWord, const char* doneWord, bool refused) {
        Workbook wb;
        Sheet& sheet = wb.addSheet(QStringLiteral("sheet1"));
        const QStringList titles = StockImportTitles();
        for (int c = 0; c < titles.size(); ++c)
            sheet.setValue(0, c, titles[c]);
        const QStringList row = {dph,
                                 S("YLS5015TAT26HHXWHT"),
                                 S("远澜S5"),
                                 S("S5 1.5T 自动豪华型"),
                                 QString(),
                                 S("珍珠白"),
                                 {},
                                 {},
                                 {},
                                 {},
                                 S("2026-10-25"),
                                 {},
                                 S("N-01"),
                                 {},
                                 S("2026-12-01 10:15:00"),
                                 S("139800"),
                                 S("125000")};
        for (int c = 0; c < row.size(); ++c)
            sheet.setValue(1, c, row[c]);
        ASSERT_TRUE(wb.save(path));
        StockFormMode = QStringLiteral("0");
        Tkcglf form;
        form.FormShow();
        dialogs().expectOpenFile(path);
        if (refused) dialogs().setLenient(true);
        form.ImportAction->run();
        if (refused) {
            dialogs().setLenient(false);
            ASSERT_FALSE(dialogs().texts().isEmpty());
            EXPECT_TRUE(dialogs().texts().last().startsWith(S("以下1行未导入：")));
            EXPECT_TRUE(dialogs().texts().last().contains(S(refusedWord)));
        }
        Workbook told;
        ASSERT_TRUE(told.load(path));
        EXPECT_EQ(told.sheets[0].text(1, 30), S(refused ? refusedWord : doneWord));
    };
    SetShellOpener([](const QUrl&) { return true; });
    const QString newVehicle = S("LNEW00000000000001"), known = S("LYLE3CA26TK000201");
    const Attempt insert = [&](bool refused) { import(newVehicle, "插入失败", "插入成功", refused); };
    const Attempt overwrite = [&](bool refused) { import(known, "更新失败", "更新成功", refused); };
    const QString inserted =
        S("select (select count(*) from clmxzk where dph = 'LNEW00000000000001') + (select count(*) from "
          "jxs_clkc where dph = 'LNEW00000000000001')");
    refusedThenAllowed({S("B050302")}, insert, inserted, 0, 2);
    // 导入 alone sets a new vehicle's state, which 换车 writes too.
    client().server().exec(
        S("delete from clmxzk where dph = 'LNEW00000000000001'; delete from jxs_clkc where "
          "dph = 'LNEW00000000000001'"));
    allowedWithout(
        {S("B010619")}, insert, [&] { return QString::number(count(inserted)); }, S("2"));
    const QString knownRow =
        S("select trim(cx) || '/' || trim(ys) || '/' || trim(kw) from jxs_clkc where dph = "
          "'LYLE3CA26TK000201'");
    refusedThenAllowed({S("B050302")}, overwrite, knownRow, S("远澜E3/烈焰红/B-01"), S("远澜S5/珍珠白/N-01"));
    client().server().exec(S("update jxs_clkc set cx = '远澜E3', ys = '烈焰红', kw = 'B-01' where dph = "
                             "'LYLE3CA26TK000201'"));
    allowedWithout({S("B050312")}, overwrite, knownRow, S("远澜S5/珍珠白/N-01"));
    SetShellOpener(nullptr);
}

TARVIK_DRIVES_WRITE_RIGHTS(TheStockVehicleChanges, "B050312", "B050102", "B050103", "B0501");
// 修改 of the stock list saves a stock vehicle's change and carries it on to its line of the
// receiving note, with the vehicle's record and contract, in one transaction. Refused the stock row
// (an operator holding neither 修改 nor 导入, which writes the same columns of a known vehicle), or
// only the carry (one holding 导入 but neither 修改 nor the receiving rights under which the notes'
// editors and import write their cars), the form tells that the save failed and nothing changes.
TEST_F(FormWriteRights, TheStockVehicleChanges) {
    StockFormMode = QStringLiteral("0");
    int attempt = 0;
    QStringList refusedBy; // the rights the server's refusal names
    const auto change = [&](bool refused) {
        Tkcglf form;
        form.FormShow();
        ASSERT_TRUE(standOn(dm->cds_kcgl, "dph", S("LYLE3CA26TK000201")));
        inDialogOf<Tkcglnrf>(QStringLiteral("kcglnrf"), form.EditAction, [&](Tkcglnrf& edit) {
            edit.OriginalPrice = dm->cds_kcgl->FieldByName(QStringLiteral("jj")).AsString();
            put(dm->cds_kcgl, "fdjh", QStringLiteral("E15L-%1").arg(++attempt));
            if (refused) expectRefusal(refusedBy);
            dialogs().expectInfo(told(refused, "更新车辆明细总库信息失败。", "信息保存成功。"));
            edit.save_btnClick();
            if (refused) leave(edit, dm->cds_kcgl);
        });
    };
    const QString vehicle =
        S("select (select trim(fdjh) from jxs_clkc where dph = 'LYLE3CA26TK000201') || '/' || "
          "(select trim(fdjh) from jxsrknr where dph = 'LYLE3CA26TK000201')");
    refusedBy = {S("B050312"), S("B050302")};
    refusedWithout(refusedBy, change, vehicle, S("E15L26000201/E15L26000201"));
    refusedBy = {S("B050312")}; // the stock row's, the receiving line's rights aside
    refusedThenAllowed({S("B050312"), S("B050102"), S("B050103"), S("B0501")}, change, vehicle,
                       S("E15L26000201/E15L26000201"), S("E15L-3/E15L-3"));
    // 修改 alone permits the stock row (its salesperson, which 换车 writes too) and the carry.
    allowedWithout({S("B050302"), S("B010619"), S("B050102"), S("B050103"), S("B0501")}, change, vehicle,
                   S("E15L-4/E15L-4"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheStockVehiclesPdiCheck, "B0410");
// The PDI check dates the marked vehicles' check of its kind in the stock. Refused, the form tells
// that the update failed and the vehicle keeps the date it had.
TEST_F(FormWriteRights, TheStockVehiclesPdiCheck) {
    client().server().exec(
        S("insert into jxs_clkc (jxsh, dph, zt, ysrksj, kw, rq1_pdijc, rq3_pdijc, xh, wlh) values "
          "('100001', 'PDI0000000000001', '1', '20261117100000', 'A-01', '', '', 'X', 'W')"));
    const auto check = [this](bool refused) {
        Tpdijc_F form;
        form.show();
        form.jclb_cmb->setCurrentText(S("一月PDI检查"));
        form.jcrq_dtp->setDate(QDate(2026, 12, 17));
        form.search_btnClick();
        ASSERT_TRUE(standOn(dm2->cds_clxxcx, "dph", S("PDI0000000000001")));
        form.toggleMark();
        dialogs().expect(S("提示"), S("你确定要进行【一月PDI检查】操作吗？"), mbYes);
        expectRefused(refused);
        if (refused)
            dialogs().expect(S("提示"), S("更新数据失败，请重新进行检查操作！"));
        else
            dialogs().expectInfo(
                S("一月PDI检查操作完毕,待检查【%1】辆，已检查【1】辆！").arg(dm2->cds_clxxcx->RecordCount()));
        form.confirm_btnClick();
    };
    refusedThenAllowed(
        {S("B0410")}, check,
        S("select coalesce(rq1_pdijc, '') || '|' || coalesce(xzbz, '') from jxs_clkc where dph = "
          "'PDI0000000000001'"),
        S("|0"), S("20261217|0"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheExchangedContractsStockReservation, "B010619");
// 换车 of the contract editor reserves the new vehicle in the stock and releases the old one (the
// stock row's state and sale, jxs_clkc.zt, xsy, yhmc, qyrq) with the contract in one transaction.
// Refused to an operator holding none of the rights that write those columns (换车's, those of the
// paths to the editor's save, 导入's for the state, 修改's for the salesperson), the editor tells the
// server's refusal and neither the contract nor the stock changes; 换车's right alone lets it through.
TEST_F(FormWriteRights, TheExchangedContractsStockReservation) {
    client().server().exec(S("update xsht set zt = '2' where htbh = '2612000002'"));
    client().server().exec(
        S("update jxs_clkc set wlh = 'YLS5015TAT26HHXBLK' where dph = 'LYLS5CA26TK000103'"));
    const QString reading =
        S("select (select zt || dph from xsht where htbh = '2612000002') || ':' || (select "
          "coalesce(zt, '') || coalesce(yhmc, '') from jxs_clkc where dph = 'LYLS5CA26TK000103')");
    const QString before = text(reading);
    // Every right that writes one of the stock row's columns of a sale: 换车's, the editor's paths',
    // 导入's and 修改's.
    QStringList rights;
    for (const char* column : {"zt", "xsy", "yhmc", "qyrq", "ywlx"})
        for (const QString& r : WriteRights::declared().required(WriteRights::Update, S("jxs_clkc"), S(column)))
            if (!rights.contains(r)) rights << r;
    const auto exchange = [&](bool refused) {
        ASSERT_TRUE(LoadContract(S("2612000002")));
        auto form = std::make_unique<Txshtxjf>(ContractDataSets::Shared());
        form->EditorMode = QStringLiteral("edit");
        form->show();
        dialogs().expectModal(QStringLiteral("kcf"), [](QDialog& d) {
            if (dm->cds_xsht->State() == dsBrowse) dm->cds_xsht->Edit();
            dm->cds_xsht->FieldByName(QStringLiteral("dph")).SetAsString(QStringLiteral("LYLS5CA26TK000103"));
            d.accept();
        });
        // The state's refusal is told first, naming the rights that write it.
        if (refused)
            expectRefusal(WriteRights::declared().required(WriteRights::Update, S("jxs_clkc"), S("zt")));
        else
            dialogs().expectInfo(S("所换车辆信息保存成功。"));
        form->hc_btn->run();
    };
    refusedWithout(rights, exchange, reading, before);
    // 换车's own right alone lets it through (the administrator's exchange is the contracts' case).
    rights.removeAll(S("B010619"));
    allowedWithout(rights, exchange, reading, S("1LYLS5CA26TK000103:1郑先生"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheCertificateUpload, "B050307");
// 合格证 of the stock list uploads a vehicle's certificate and records where it lies (jxs_clkc.url).
// Refused, the form tells that the file went up but its path was not recorded, and the vehicle keeps
// the path it had.
TEST_F(FormWriteRights, TheCertificateUpload) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cert.jpg"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(100, 'x'));
    f.close();
    SetCertificateUploader([](const QString&, const QString&) { return true; });
    StockFormMode = QStringLiteral("0");
    const auto upload = [this, &file](bool refused) {
        Tkcglf form;
        form.FormShow();
        ASSERT_TRUE(standOn(dm->cds_kcgl, "dph", S("LYLE3CA26TK000201")));
        inDialogOf<Tkchgzf>(QStringLiteral("kchgzf"), form.CertificateAction, [&](Tkchgzf& certificate) {
            certificate.file_edit->setText(file);
            expectRefused(refused);
            dialogs().expectInfo(told(refused, "库存合格证上传成功，路径更新失败，请联系系统管理员。",
                                      "库存合格证上传成功。"));
            certificate.upload_btnClick();
        });
    };
    refusedThenAllowed(
        {S("B050307")}, upload,
        S("select count(*) from jxs_clkc where dph = 'LYLE3CA26TK000201' and url like '%HGZ%'"), 0, 1);
    SetCertificateUploader({});
}

TARVIK_DRIVES_WRITE_RIGHTS(TheRebatesPdiItemsAgeBandsAndRebateTypesDelete, "B0306", "B0411", "B0503",
                           "S0100");
// 删除 of the lists whose buttons check no right of their own, held by the rights that open them: the
// rebates (返利处理, B0306), the PDI check items (PDI检查项目维护, B0411), the stock age bands (库龄 of the
// stock list, shown under B0503) and the rebate types of the base settings (基础信息设置, S0100).
TEST_F(FormWriteRights, TheRebatesPdiItemsAgeBandsAndRebateTypesDelete) {
    client().server().exec(S("insert into klts_jxs (jxsh, fa, ts, ts2) values ('100001', '方案一', 0, 30)"));
    // The question of the lists that ask it so, the refusal and the list's words.
    const auto askedAndTold = [this](bool refused) {
        dialogs().expect(S("提示"), S("您确定要删除该记录吗？"), mbYes);
        expectRefused(refused);
        dialogs().expect(S("信息"), S(refused ? "   信息删除失败！    " : "   信息删除成功！    "));
    };
    struct Case {
        const char* right;
        const char* row; // counts the row
        std::function<void(bool refused)> remove;
    };
    const Case cases[] = {
        {"B0306", "select count(*) from jxsfl where dph = 'LYLS5CA26TK000101'",
         [this](bool refused) {
             Tflgl_f list;
             list.show();
             list.rq_chk->setChecked(false);
             ASSERT_TRUE(standOn(list.search_btn, dm->cds_jxsfl, "dph", S("LYLS5CA26TK000101")));
             dialogs().expect(S("提示"), S("确认要删除该返利信息吗？"), mbYes);
             expectRefused(refused);
             list.delete_btn->run();
         }},
        {"B0411", "select count(*) from jxs_pdijcxm where jxsh = '100001' and jcxmdm = '03'",
         [&, this](bool refused) {
             Tpdixmwf_F form;
             form.show();
             ASSERT_TRUE(standOn(dm->cds_pub, "jcxmdm", S("03")));
             askedAndTold(refused);
             form.delete_btn->run();
         }},
        {"B0503", "select count(*) from klts_jxs where jxsh = '100001' and fa = '方案一'",
         [&, this](bool refused) {
             // As 库龄 of the stock list opens it.
             OpenWith(*dm->cds_pub, StockSql("kc_bands"), {{QStringLiteral("jxsh"), DealerCode}});
             Tkltsf bands;
             bands.show();
             ASSERT_TRUE(standOn(dm->cds_pub, "fa", S("方案一")));
             askedAndTold(refused);
             bands.delete_btnClick();
         }},
        {"S0100", "select count(*) from b_fllx where jxsh = '100001' and dm = '03'",
         [&, this](bool refused) {
             Tjcxx_f form;
             ASSERT_TRUE(form.ShowList(S("返利类型")));
             ASSERT_TRUE(dm->cds_pub->Locate(QStringLiteral("dm"), QStringLiteral("03")));
             askedAndTold(refused);
             form.Cycle->DeleteAction->run();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right);
        refusedThenAllowed({S(c.right)}, c.remove, S(c.row), 1, 0);
    }
}

} // namespace stockrights
