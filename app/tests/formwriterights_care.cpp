// The saves and the import of the customer archives, their first audit and its cancellation, and the
// saves of a stored visit after the handover, whose rights the server holds, taken through their forms
// over the socket server (see writerightsfixture.h).
#include "app/tests/writerightsfixture.h"
#include "appserver/writerights.h"
#include "care/hfxx.h"
#include "care/khda.h"
#include "care/khdatj.h"
#include "care/khdanr.h"
#include "care/khdarules.h"
#include "care/khgh.h"
#include "care/khghtx.h"
#include "care/khhf.h"
#include "care/khhff.h"
#include "care/khyjgl.h"
#include "care/tsxx.h"
#include "contracts/htkcx.h"
#include "contracts/xshtnr.h"
#include "contracts/xskp.h"
#include "core/datam.h"
#include "core/datam2.h"
#include "core/pub.h"
#include "core/sharedroutines.h"
#include "platform/office/spreadsheet.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "platform/win/system.h"
#include "pricing/tests/importworkbook.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <functional>
#include <memory>

using namespace tarvik;
using namespace tarvik::testing;

namespace {
// Named, since the program is built in batches of sources.
namespace carerights {

// The rights of the archive record's save: 打开's, the only way to the record, which stands for the
// save of its 审核, and 保存's own.
const QStringList kRecordRights = {S("B010803"), S("B010812")};

// The archives' record, opened from the list.
class ArchiveWriteRights : public FormWriteRights {
  protected:
    // Opens the archive of the chassis in its record through 打开 of the archive list and runs the
    // script there.
    void inArchiveRecord(const QString& vin, const std::function<void(Tkhdanrf&)>& script) {
        auto list = std::make_unique<Tkhdaf>();
        list->show();
        QApplication::processEvents();
        list->gcrq_check->setChecked(false);
        list->searchClick();
        ASSERT_TRUE(standOn(dm->cds_khda, "dph", vin));
        inDialogOf<Tkhdanrf>(
            QStringLiteral("khdanrf"), [&] { list->openClick(); }, script);
    }
};

TARVIK_DRIVES_WRITE_RIGHTS(TheArchiveRecordsSave, "B010803", "B010812");
// 保存 of the archive's record opened by 打开 (a change log of the archive's columns and one of its
// family members, applied together). Refused to an operator holding neither 打开's right nor 保存's,
// the record tells its failure, and neither the archive nor a family member is written; a statement
// of the operator's own writing them is refused as well. Either right alone lets the save through.
TEST_F(ArchiveWriteRights, TheArchiveRecordsSave) {
    const QString vin = QStringLiteral("LYLS5CA26TK000101"); // not yet audited, with one family member
    const auto member = [](Tkhdanrf& form, const char* name) { put(form.family(), "jtcyxm", S(name)); };
    struct Case {
        const char* what;
        std::function<void(Tkhdanrf&)> edit;
        const char* stored; // what the archive and its family hold after the save
    };
    const Case cases[] = {
        {"a column of the archive", [](Tkhdanrf&) { put(dm->cds_khda, "lxrhy", S("工程师")); },
         "工程师:周先生"},
        {"a new family member", [&](Tkhdanrf& form) { form.familyAdd(), member(form, "吴小宝"); },
         "工程师:周先生,吴小宝"},
        {"a changed family member",
         [&](Tkhdanrf& form) {
             ASSERT_TRUE(standOn(form.family(), "jtcyxm", S("吴小宝")));
             member(form, "吴大宝");
         },
         "工程师:周先生,吴大宝"},
        {"a family member deleted",
         [](Tkhdanrf& form) {
             ASSERT_TRUE(standOn(form.family(), "jtcyxm", S("周先生")));
             form.familyDelete();
         },
         "工程师:吴大宝"},
    };
    // The contact's occupation and the family members, of those the cases write.
    const auto stored = [&] {
        QStringList family;
        for (const char* name : {"周先生", "吴小宝", "吴大宝", "冒名"})
            if (count(QStringLiteral("select count(*) from khda_jtcy where dph = '%1' and jtcyxm = '%2'")
                          .arg(vin, S(name))) > 0)
                family << S(name);
        return text(QStringLiteral("select lxrhy from khda where dph = '%1'").arg(vin)) + S(":") +
               family.join(QLatin1Char(','));
    };
    QString before = stored();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto save = [&](bool refused) {
            inArchiveRecord(vin, [&](Tkhdanrf& form) {
                c.edit(form);
                expectRefused(refused);
                dialogs().expectInfo(
                    told(refused, "    保存客户档案失败！     ", "    已成功保存客户档案！     "));
                EXPECT_EQ(form.saveClick(), !refused);
            });
        };
        refusedThenAllowed(kRecordRights, save, stored, before, S(c.stored));
        before = stored();
    }
    // 保存's right alone, without 打开's, and 打开's alone (which stands for the save of 审核).
    const auto saveAs = [&](const char* occupation) {
        return [&, occupation](bool) {
            inArchiveRecord(vin, [&](Tkhdanrf& form) {
                put(dm->cds_khda, "lxrhy", S(occupation));
                dialogs().expectInfo(S("    已成功保存客户档案！     "));
                EXPECT_TRUE(form.saveClick());
            });
        };
    };
    allowedWithout({S("B010803")}, saveAs("教师"), stored, S("教师:吴大宝"));
    allowedWithout({S("B010812")}, saveAs("医生"), stored, S("医生:吴大宝"));
    before = stored();
    // The family members and the record's columns written by statements of the operator's own.
    const QString statements[] = {
        S("insert into khda_jtcy (dph, jtcyxm) values (:dph, '冒名')"),
        S("update khda_jtcy set jtcyxm = '冒名' where dph = :dph"),
        S("delete from khda_jtcy where dph = :dph"),
        S("update khda set zhxgsj = '20260101000000' where dph = :dph"),
    };
    logInWithout(kRecordRights);
    for (const QString& sql : statements) {
        SCOPED_TRACE(sql.toStdString());
        dialogs().setLenient(true);
        EXPECT_FALSE(ExecServerSql(sql, {{QStringLiteral("dph"), vin}}));
        dialogs().setLenient(false);
    }
    EXPECT_EQ(stored(), before);
}

TARVIK_DRIVES_WRITE_RIGHTS(TheArchiveImport, "B010809");
// 导入 of the archive list: a new archive (a change log inserting it) and, told to overwrite, a stored
// one (a statement setting the template's columns). Refused, the list tells the server's refusal and
// nothing is stored, in either mode; the record's right is not needed.
TEST_F(FormWriteRights, TheArchiveImport) {
    const QString stored = QStringLiteral("LYLS5CA26TK000101");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archives.xls"));
    // The chassis, the customer and the sale price of each line.
    const auto line = [](const QString& dph, const char* name) -> SheetLine {
        return {{0, dph}, {2, S(name)}, {18, 100000.0}};
    };
    ASSERT_TRUE(
        SaveImportWorkbook(path, QStringLiteral("Sheet1"), ArchiveImportTitles(),
                           {line(QStringLiteral("NEWVIN00000000001"), "新客户"), line(stored, "导入改")}));
    SetShellOpener([](const QUrl&) { return true; });
    // Refused, the import tells the server's refusal and shows no verdicts; else the verdicts.
    const auto importIn = [&](bool overwrite, bool refused) {
        auto list = std::make_unique<Tkhdaf>();
        list->show();
        QApplication::processEvents();
        list->more_check->setChecked(true);
        (overwrite ? list->overwrite_radio : list->skip_radio)->setChecked(true);
        dialogs().expectOpenFile(path);
        // The refusal once in the run, however many of its writes it refuses: overwriting, the stored
        // archive's update (sent with the others and then alone) and the new archive's insert.
        expectRefused(refused);
        list->import_btn->run();
        if (refused) return;
        Workbook result;
        ASSERT_TRUE(result.load(list->LastImportResult));
        EXPECT_EQ((QStringList{result.sheets[0].text(1, 35), result.sheets[0].text(2, 35)}),
                  (QStringList{S("插入成功"), S("更新成功")}));
    };
    const QString archives =
        QStringLiteral(
            "select count(*) || ':' || max(case when dph = '%1' then yhmc end) from khda where dph in "
            "('NEWVIN00000000001', '%1')")
            .arg(stored);
    const QString before = text(archives);
    refusedWithout(
        {S("B010809")}, [&](bool refused) { importIn(false, refused); }, archives, before);
    refusedThenAllowed(
        {S("B010809")}, [&](bool refused) { importIn(true, refused); }, archives, before, S("2:导入改"));
    // An operator holding 导入's right but not the record's imports every column of the template, the
    // archive's state and handover date among them, without the other rights that set them.
    client().server().exec(
        QStringLiteral(
            "delete from khda where dph = 'NEWVIN00000000001'; update khda set yhmc = '%1' where dph = '%2'")
            .arg(before.section(QLatin1Char(':'), 1), stored));
    logInWithout({S("B010803"), S("B010812"), S("B010810"), S("B010811"), S("B0403"), S("B040102")});
    importIn(true, false);
    EXPECT_EQ(text(archives), S("2:导入改"));
    SetShellOpener(nullptr);
}

TARVIK_DRIVES_WRITE_RIGHTS(TheArchivesAuditAndItsCancellation, "B010810", "B010811");
// 审核 and 撤消 of the archive editor (statements setting and clearing the audit's columns, which both
// actions write: an operator holding either may write them, so the operator refused holds neither).
TEST_F(ArchiveWriteRights, TheArchivesAuditAndItsCancellation) {
    const QString vin = QStringLiteral("LYLS5CA26TK000101"); // not yet audited
    const QString audit =
        QStringLiteral("select zt || ':' || coalesce(jxsshr, '') from khda where dph = '%1'").arg(vin);
    const auto inEditor = [&](const std::function<void(Tkhdanrf&)>& script) { inArchiveRecord(vin, script); };
    const auto auditIt = [&](bool refused) {
        inEditor([&](Tkhdanrf& form) {
            dialogs().expectQuestion(S("初审后将不能修改相关信息，确认审核通过吗？"), true);
            expectRefused(refused);
            dialogs().expectInfo(told(refused, "对该客户档案初审失败，请检查重试。", "该客户档案初审成功。"));
            form.audit_btn->run();
        });
    };
    const auto cancelIt = [&](bool refused) {
        inEditor([&](Tkhdanrf& form) {
            expectRefused(refused);
            dialogs().expectInfo(told(refused, "对该客户档案撤消失败，请检查重试。", "该客户档案撤消成功。"));
            form.unaudit_btn->run();
        });
    };
    const QStringList rights{S("B010810"), S("B010811")};
    ASSERT_EQ(WriteRights::declared().required(WriteRights::Update, S("khda"), S("jxsshr")), rights);
    refusedThenAllowed(rights, auditIt, audit, S("0:"), S("1:管理员"));
    refusedThenAllowed(rights, cancelIt, audit, S("1:管理员"), S("0:"));
    // Each alone sets the archive's state, which others set as well.
    const QString state = QStringLiteral("select zt from khda where dph = '%1'").arg(vin);
    allowedWithout({S("B010811"), S("B010809"), S("B0403")}, auditIt, state, S("1"));
    allowedWithout({S("B010810"), S("B010809"), S("B0403")}, cancelIt, state, S("0"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheArchivesStateWithItsReferralFee, "B0403");
// 结清 of 款项处理 settles a referral fee's receipt and marks the archive it was paid for (khda.zt) with
// it, in one transaction. Refused to an operator holding none of the rights that set the state (the
// record's 审核 and 撤消, 导入 and the list's), the list tells its failure and neither changes; the
// list's right alone lets it through.
TEST_F(FormWriteRights, TheArchivesStateWithItsReferralFee) {
    const auto receipt = [this] {
        client().server().exec(S(
            "delete from htsk where zyh = 'H261299701'; update khda set zt = '0' where dph = "
            "'LYLS5CA26TK000101'; insert into htsk (zyh, jxsh, fklb, zy, zt, fkr, fksj, zcje, skr) values "
            "('H261299701', '100001', '转介绍费支出', 'LYLS5CA26TK000101', '1', '介绍人', '20261216100000', "
            "500, '管理员')"));
    };
    const auto settle = [this](bool refused) { settleReceipt("zyh", S("H261299701"), refused); };
    const QString state =
        S("select (select zt from khda where dph = 'LYLS5CA26TK000101') || ':' || (select zt "
          "from htsk where zyh = 'H261299701')");
    receipt();
    refusedThenAllowed({S("B010810"), S("B010811"), S("B010809"), S("B0403")}, settle, state, S("0:1"),
                       S("2:2"));
    receipt();
    allowedWithout({S("B010810"), S("B010811"), S("B010809")}, settle, state, S("2:2"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheArchivesInvoiceAndHandoverDates, "B040102");
// The archive's invoice number and date and its handover date (khda.kpdj, kprq, tcrq), written by the
// archive's record and by the contract's correction that 修改 of payment processing opens, with the
// contract in one transaction. Refused to an operator holding none of their rights (the correction's,
// and the record's 打开 and 保存), the correction tells its failure and neither the contract nor the
// archive changes; each right alone lets its form through.
TEST_F(ArchiveWriteRights, TheArchivesInvoiceAndHandoverDates) {
    const QString htbh = S("2612000001"), vin = S("LYLS5CA26TK000101");
    int attempt = 0;
    const auto correct = [&](bool refused) {
        OpenWith(*dm->cds_xsht, QStringLiteral("select * from xsht where htbh = :htbh"),
                 {{QStringLiteral("htbh"), htbh}});
        auto payment = std::make_unique<Txskpf>();
        payment->setWindowTitle(S("开票处理"));
        payment->Edit2->setText(OperatorName);
        payment->Edit4->setText(htbh);
        payment->show();
        inDialogOf<Txshtnrf>(QStringLiteral("xshtnrf"), payment->rq_btn, [&](Txshtnrf& form) {
            put(dm->cds_xsht, "fph", QStringLiteral("FP%1").arg(++attempt));
            expectRefused(refused);
            dialogs().expectInfo(told(refused, "信息保存失败。", "信息保存成功。"));
            form.save_btnClick();
            if (refused) leave(form, dm->cds_xsht);
        });
    };
    const QString invoice = S("select (select trim(fph) from xsht where htbh = '2612000001') || ':' || "
                              "(select trim(kpdj) from khda "
                              "where dph = 'LYLS5CA26TK000101')");
    const QString before = text(invoice);
    refusedThenAllowed({S("B010803"), S("B010812"), S("B040102")}, correct, invoice, before, S("FP2:FP2"));
    allowedWithout({S("B010803"), S("B010812")}, correct, invoice, S("FP3:FP3"));
    // The record writes them under 打开's right alone, and under 保存's alone.
    const auto record = [&](const char* kpdj) {
        return [&, kpdj](bool) {
            inArchiveRecord(vin, [&](Tkhdanrf& form) {
                put(dm->cds_khda, "kpdj", S(kpdj));
                dialogs().expectInfo(S("    已成功保存客户档案！     "));
                EXPECT_TRUE(form.saveClick());
            });
        };
    };
    const QString kpdj = S("select trim(kpdj) from khda where dph = 'LYLS5CA26TK000101'");
    allowedWithout({S("B040102"), S("B010812")}, record("26129999"), kpdj, S("26129999"));
    allowedWithout({S("B040102"), S("B010803")}, record("26129998"), kpdj, S("26129998"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheArchivesNextQuarterlyInspection, "B0110");
// The confirmation of a quarterly inspection's reminder, which a double click of 客户关怀 opens, sets
// the archive's next inspection (khda.JSTX) with the reminder in one transaction. Refused, the form
// tells that the database refused it and neither changes.
TEST_F(FormWriteRights, TheArchivesNextQuarterlyInspection) {
    // The demo's first-audited archive LYLE3CA26TK000199 with its quarterly reminder.
    client().server().exec(S("update t_khgh set CQRQ = '20261217'; update t_khgh set TXRQ = '20261217' where "
                             "TXZT = 1; update khda set JSTX = '' where dph = 'LYLE3CA26TK000199'"));
    const auto confirm = [this](bool refused) {
        auto list = std::make_unique<Tkhgh_f>();
        list->show();
        QApplication::processEvents();
        list->cqrq1->setValue(QStringLiteral("20261217"));
        list->cqrq2->setValue(QStringLiteral("20261217"));
        list->searchClick();
        ASSERT_TRUE(list->tx_cds->Locate(QStringLiteral("TXLB"), S("季审提醒")));
        dialogs().expectModal(QStringLiteral("khgh_tx_f"), [&](QDialog& d) {
            auto& form = static_cast<Tkhgh_tx_f&>(d);
            form.JSTX_edit->setText(QStringLiteral("20270228"));
            expectRefused(refused);
            if (refused) dialogs().expectError(S("数据库操作失败！"));
            form.confirmClick();
            if (d.isVisible()) d.reject();
        });
        list->handleClick();
    };
    refusedThenAllowed(
        {S("B0110")}, confirm,
        S("select coalesce(trim(k.JSTX), '') || ':' || t.TXZT from khda k, t_khgh t where k.dph = "
          "'LYLE3CA26TK000199' and t.TXLB = '季审提醒'"),
        S(":0"), S("20270228:1"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheStoredDeliveryVisitsSave, "B010902");
// 保存 and 再次回访 of a stored visit after the handover, opened by 打开 of the register (an update of the
// visit; 再次回访 adds the next in the same transaction). Refused, the visit tells its failure and
// nothing is written.
TEST_F(FormWriteRights, TheStoredDeliveryVisitsSave) {
    const QString vin = QStringLiteral("LVIN0000000000V91");
    // The visits of the vehicle, by number.
    const auto visits = [&] {
        QStringList out;
        for (const char* bh : {"1", "2"}) {
            const QString q =
                QStringLiteral("select coalesce(max(yhyj), '-') from sjhf where dph = '%1' and bh = '%2'");
            out << text(q.arg(vin, QLatin1String(bh)));
        }
        return out.join(QLatin1Char(','));
    };
    // refused: the server refuses the save, as told before the visit's failure.
    const auto visit = [&](bool again, bool refused, const char* told) {
        auto list = std::make_unique<Thfxxf>();
        list->show();
        QApplication::processEvents();
        list->rq1->setValue(QStringLiteral("20261101"));
        list->rq2->setValue(QStringLiteral("20261231"));
        list->Tabs->setCurrentIndex(Thfxxf::Visited);
        list->searchClick();
        ASSERT_TRUE(standOn(list->cds_sjhf, "dph", vin));
        inDialogOf<Tkhhff>(
            QStringLiteral("khhff"), [&] { list->openClick(); },
            [&](Tkhhff& form) {
                list->cds_sjhf->FieldByName(QStringLiteral("yhyj")).SetAsString(S(again ? "再" : "改"));
                expectRefused(refused);
                dialogs().expectInfo(S(told));
                again ? form.againClick() : form.saveClick();
                if (form.isVisible()) {
                    list->cds_sjhf->CancelUpdates();
                    form.reject();
                }
            });
    };
    logInAsAdministrator();
    client().server().exec(
        QStringLiteral(
            "delete from sjhf where dph = '%1'; insert into sjhf (jxsh, dph, bh, jxshfrq, yhyj) values "
            "('100001', '%1', '1', '20261201', '原')")
            .arg(vin));
    logInWithout({S("B010902")});
    visit(false, true, "     客户回访保存失败，请核对信息！  ");
    visit(true, true, "     再次回访保存失败，请核对信息！  ");
    EXPECT_EQ(visits(), S("原,-"));
    logInAsAdministrator();
    visit(false, false, "     客户回访保存成功！  ");
    EXPECT_EQ(visits(), S("改,-"));
    visit(true, false, "     再次回访保存成功！  ");
    EXPECT_EQ(visits(), S("再,再"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheCustomerVisitsDelete, "B0109");
// 删除 of the customer visit register (客户回访), which checks no right of its own: the visit goes with
// its answers.
TEST_F(FormWriteRights, TheCustomerVisitsDelete) {
    client().server().exec(S("insert into khhf (jxsh, dph, hflx, hfrq, hfr) values "
                             "('100001', 'LYLS5CA26TK000101', '售后3天', '20261214', '李娜')"));
    client().server().exec(S("insert into hfwj (dph, hflx, wjlx, bh, wt, myd) values "
                             "('LYLS5CA26TK000101', '售后3天', '', '1', '满意吗', '满意')"));
    const auto remove = [this](bool refused) {
        Tkhhf_f list;
        list.show();
        QApplication::processEvents();
        list.Edit3->setText(QStringLiteral("3"));
        list.DateTimePicker1->setValue(QStringLiteral("20261101"));
        list.DateTimePicker2->setValue(QStringLiteral("20261231"));
        list.Tabs->setCurrentIndex(Tkhhf_f::Visited);
        ASSERT_TRUE(standOn(dm->cds_khhf, "dph", S("LYLS5CA26TK000101")));
        dialogs().expect(S("提示"), S("  确认要删除此回访记录吗？  "), mbYes);
        expectRefused(refused);
        dialogs().expectInfo(told(refused, "  删除失败。      ", "  删除成功。      "));
        list.deleteClick();
    };
    refusedThenAllowed({S("B0109")}, remove,
                       S("select (select count(*) from khhf where dph = 'LYLS5CA26TK000101') || '/' || "
                         "(select count(*) from hfwj where dph = 'LYLS5CA26TK000101')"),
                       S("1/1"), S("0/0"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheArchiveStatisticsCrossTables, "R0104");
// 统计 of the archive statistics (客户档案统计) per outlet: the server's cross table (its procedure).
TEST_F(FormWriteRights, TheArchiveStatisticsCrossTables) {
    QString rows;
    const auto cross = [&](bool refused) {
        Tkhdatjf form;
        form.show();
        QApplication::processEvents();
        form.jdrq1->setValue(QStringLiteral("20000101"));
        form.jdrq2->setValue(QStringLiteral("20301231"));
        form.Tabs->setCurrentIndex(Tkhdatjf::ByOutlet);
        dm->cds_pub->Close();
        expectRefused(refused);
        form.stat_btn->run();
        rows = dm->cds_pub->Active() ? QString::number(dm->cds_pub->RecordCount()) : S("none");
    };
    refusedThenAllowed({S("R0104")}, cross, Reading([&] { return rows == S("none") ? rows : S("rows"); }),
                       S("none"), S("rows"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheComplaintsTreatment, "B0112");
// 保存 of a complaint opened by 打开 of the complaint list (客户投诉处理), which checks no right of its
// own: the treatment moves the complaint on a step.
TEST_F(FormWriteRights, TheComplaintsTreatment) {
    const auto treat = [this](bool refused) {
        Ttsxxglf list;
        list.show();
        QApplication::processEvents();
        ASSERT_TRUE(standOn(list.cds_tsxx, "bh", S("TS26120001")));
        inDialogOf<Ttsxxf>(QStringLiteral("tsxxf"), [&] { list.openClick(); }, [&](Ttsxxf& f) {
            put(list.cds_tsxx, {{"cldh", "13900000021"}, {"clqk", "上门讲解"}, {"cljg", "已讲解"}});
            expectRefused(refused);
            if (refused)
                dialogs().expect(S("出错信息"), S("数据保存出错，请修改。            "));
            else
                dialogs().expect(S("提示信息"), S("数据保存成功。           "));
            f.saveClick();
            leave(f, list.cds_tsxx);
        });
    };
    refusedThenAllowed({S("B0112")}, treat, S("select zt from tsxx where bh = 'TS26120001'"), S("1"), S("2"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheOpinionSheetsSave, "B0115");
// 保存 of an opinion sheet opened by 打开 of the opinion list (客户意见), which checks no right of its own
// (转意见 of a customer visit writes opinion sheets under the visit register's right as well).
TEST_F(FormWriteRights, TheOpinionSheetsSave) {
    const auto save = [this](bool refused) {
        Tkhyjgl_f list;
        list.show();
        QApplication::processEvents();
        list.searchClick();
        ASSERT_TRUE(standOn(dm2->khyj_cds, "YJDH", S("2026120001")));
        inDialogOf<Tkhyjgl_khyj_f>(QStringLiteral("khyjgl_khyj_f"), [&] { list.openClick(); },
                                   [&](Tkhyjgl_khyj_f& f) {
                                       put(dm2->khyj_cds, "CLJG", S("权限已安排"));
                                       expectToldAsError(refused, "客户意见单数据信息保存失败！！！            ",
                                                         "恭喜你，数据信息保存成功！！！            ");
                                       f.saveClick();
                                       leave(f, dm2->khyj_cds);
                                   });
    };
    refusedThenAllowed({S("B0115"), S("B0109")}, save, S("select coalesce(CLJG, '') from T_KHYJ where YJDH = '2026120001'"),
                       text(S("select coalesce(CLJG, '') from T_KHYJ where YJDH = '2026120001'")),
                       S("权限已安排"));
}

} // namespace carerights
} // namespace
