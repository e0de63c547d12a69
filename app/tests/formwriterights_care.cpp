// The saves and the import of the customer archives, their first audit and its cancellation, and the
// saves of a stored visit after the handover, whose rights the server holds, taken through their forms
// over the socket server (see writerightsfixture.h).
#include "app/tests/writerightsfixture.h"
#include "appserver/writerights.h"
#include "care/hfxx.h"
#include "care/khda.h"
#include "care/khdanr.h"
#include "care/khdarules.h"
#include "care/khhff.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/sharedroutines.h"
#include "platform/office/spreadsheet.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "platform/win/system.h"
#include "pricing/tests/importworkbook.h"

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <functional>
#include <memory>

using namespace tarvik;
using namespace tarvik::testing;

namespace {
// Named, since the program is built in batches of sources.
namespace carerights {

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

TARVIK_DRIVES_WRITE_RIGHTS(TheArchiveRecordsSave, "B010803");
// 保存 of the archive's record opened by 打开 (a change log of the archive's columns and one of its
// family members, applied together). Refused, the record tells its failure, and neither the archive
// nor a family member is written; a statement of the operator's own writing them is refused as well.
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
                dialogs().expectInfo(
                    told(refused, "    保存客户档案失败！     ", "    已成功保存客户档案！     "));
                EXPECT_EQ(form.saveClick(), !refused);
            });
        };
        refusedThenAllowed({S("B010803")}, save, stored, before, S(c.stored));
        before = stored();
    }
    // The family members and the record's columns written by statements of the operator's own.
    const QString statements[] = {
        S("insert into khda_jtcy (dph, jtcyxm) values (:dph, '冒名')"),
        S("update khda_jtcy set jtcyxm = '冒名' where dph = :dph"),
        S("delete from khda_jtcy where dph = :dph"),
        S("update khda set zhxgsj = '20260101000000' where dph = :dph"),
    };
    logInWithout({S("B010803")});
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
        if (refused) expectRefusal({S("B010809")});
        list->import_btn->run();
        if (refused) return;
        Workbook result;
        ASSERT_TRUE(result.load(list->LastImportResult));
        EXPECT_EQ((QStringList{result.sheets[0].text(1, 35), result.sheets[0].text(2, 35)}),
                  (QStringList{S("插入成功"), S("更新成功")}));
    };
    const auto import = [&](bool refused) {
        if (refused) importIn(false, true);
        importIn(true, refused);
    };
    const QString archives =
        QStringLiteral(
            "select count(*) || ':' || max(case when dph = '%1' then yhmc end) from khda where dph in "
            "('NEWVIN00000000001', '%1')")
            .arg(stored);
    const QString before = text(archives);
    refusedThenAllowed({S("B010809")}, import, archives, before, S("2:导入改"));
    // An operator holding 导入's right but not the record's imports every column of the template.
    client().server().exec(
        QStringLiteral(
            "delete from khda where dph = 'NEWVIN00000000001'; update khda set yhmc = '%1' where dph = '%2'")
            .arg(before.section(QLatin1Char(':'), 1), stored));
    logInWithout({S("B010803")});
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
            dialogs().expectInfo(told(refused, "对该客户档案初审失败，请检查重试。", "该客户档案初审成功。"));
            form.audit_btn->run();
        });
    };
    const auto cancelIt = [&](bool refused) {
        inEditor([&](Tkhdanrf& form) {
            dialogs().expectInfo(told(refused, "对该客户档案撤消失败，请检查重试。", "该客户档案撤消成功。"));
            form.unaudit_btn->run();
        });
    };
    const QStringList rights{S("B010810"), S("B010811")};
    ASSERT_EQ(WriteRights::declared().required(WriteRights::Update, S("khda"), S("jxsshr")), rights);
    refusedThenAllowed(rights, auditIt, audit, S("0:"), S("1:管理员"));
    refusedThenAllowed(rights, cancelIt, audit, S("1:管理员"), S("0:"));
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
    const auto visit = [&](bool again, const char* told) {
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
    visit(false, "     客户回访保存失败，请核对信息！  ");
    visit(true, "     再次回访保存失败，请核对信息！  ");
    EXPECT_EQ(visits(), S("原,-"));
    logInAsAdministrator();
    visit(false, "     客户回访保存成功！  ");
    EXPECT_EQ(visits(), S("改,-"));
    visit(true, "     再次回访保存成功！  ");
    EXPECT_EQ(visits(), S("再,再"));
}

} // namespace carerights
} // namespace
