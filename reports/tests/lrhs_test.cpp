// The profit accounts: the new-car account's figures and record form, the lists over the dealer's
// months, and the keyed import with repeated rows in both modes (verdicts read from the marked copy).
#include "core/datam.h"
#include "core/pub.h"
#include "platform/data/clientdataset.h"
#include "platform/office/spreadsheet.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "platform/win/system.h"
#include "pricing/tests/importworkbook.h"
#include "reports/lrhsesc.h"
#include "reports/lrhsxs.h"
#include "reports/lrhsxsnr.h"
#include "reports/reportforms.h"
#include "testing/brokenworkbooks.h"
#include "testing/formstest.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QUrl>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Each row names only the inputs its rule needs. A field left out counts as zero, as the last row
// with no inputs shows. The `fyhj` row chains several rules: 10 for `rl`, 100 × 0.5 = 50 for `cw`,
// and 1200 / 12 × 1 = 100 for `ndz`, together 160.
TEST(ProfitFigures, TheNineRulesOfTheNewCarAccount) {
    const struct {
        QHash<QString, double> inputs;
        const char* field;
        double value;
    } cases[] = {
        {{{"ndz", 600}, {"dz_xshsbl", 0.5}}, "dz_dyhs", 25.0},
        {{{"cw", 100}, {"xz", 50}, {"js", 30}, {"misry", 20}}, "xj", 160.0}, // MIS人员 subtracted
        {{{"cw", 100}, {"misry", 20}, {"gtfy_xshsbl", 0.3}}, "gtfy_dyhs", 24.0},
        {{{"yxsml", 1000}, {"cjfjs", 10}, {"sksxf", 5}, {"btml", 85}}, "hsml", 1100.0},
        {{{"yxsml", 1000}, {"btml", 100}}, "dyhsxsml", 1100.0},
        {{{"rl", 1}, {"sc", 2}, {"xc", 3}, {"cwlx", 4}}, "bmdlfy_dyhs", 10.0},
        {{{"rl", 10}, {"cw", 100}, {"gtfy_xshsbl", 0.5}, {"ndz", 1200}, {"dz_xshsbl", 1}}, "fyhj", 160.0},
        {{{"yxsml", 500}, {"rl", 100}}, "xshstjlr", 400.0},
        {{{"yxsml", 500}, {"rl", 100}, {"tzz", 50}}, "tzhxshstjlr", 350.0},
        {{}, "tzhxshstjlr", 0.0},
    };
    // `tzhxshstjlr` stands in two rows, so on a failure the expected value, 350 or 0, tells which
    // one broke.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(NewCarProfitFigures(c.inputs).value(QLatin1String(c.field)), c.value) << c.field;
}

class ProfitAccounts : public FormsTest {
  protected:
    // `RegisterReportForms` takes no registry, so the one handed in has to be made current first.
    void registerForms(FormRegistry& r) override {
        SetFormRegistry(&r);
        RegisterReportForms();
    }
    // Walks the whole dataset in its own order and leaves it at the end, so a caller that needs a
    // certain row must move back to it.
    static QStringList months(ClientDataSet* ds) {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName(QStringLiteral("yf")).AsString().trimmed();
        return out;
    }
    // An import sheet of the used-car account: month and the first figure (二手车业务毛利).
    QString sheet(const QList<QPair<QString, QString>>& rows) {
        QList<SheetLine> lines;
        // Cells are given as column and text, counted from 0. Column 2 is left blank, and the text
        // in column 1 is arbitrary.
        for (const auto& [month, profit] : rows)
            lines << SheetLine{{0, month}, {1, S("任意")}, {3, profit}};
        // The titles come from the same column table the account uses, so the sheet keeps matching
        // the template when a column is added or renamed.
        QStringList titles;
        for (const ProfitColumn& c : UsedCarProfitColumns())
            titles << S(c.title);
        const QString path = dir_.filePath(S("二手车核算利润.xlsx"));
        EXPECT_TRUE(SaveImportWorkbook(path, QStringLiteral("Sheet1"), titles, lines));
        return path;
    }
    QStringList verdicts(const QString& path) {
        Workbook wb;
        EXPECT_TRUE(wb.load(path));
        QStringList out;
        // Row 0 holds the titles, so a sheet of three data rows gives three verdicts, in sheet
        // order.
        for (int r = 1; r < wb.sheets[0].rowCount(); ++r)
            out << wb.sheets[0].text(r, 29);
        return out;
    }
    QTemporaryDir dir_;
};

// The test never sets `yf`. The final query finds the record under 202612 only if the form itself
// filled in the month.
TEST_F(ProfitAccounts, ANewRecordIsFiledUnderTheServerMonthWithItsFigures) {
    auto* list = new Txshslrmlf;
    list->show();
    EXPECT_EQ(list->MonthFrom->value(), QStringLiteral("202611"));
    EXPECT_EQ(list->MonthTo->value(), QStringLiteral("202612"));
    list->SearchAction->run();
    EXPECT_EQ(months(list->dataSet()), QStringList{"202611"});
    // Another dealer's record never reaches the record form.
    exec(QStringLiteral("insert into xshslr (yf, jxsh, cp, yxsml) values ('202612', '100002', 'x', 1)"));
    // The handler is queued before `newClick` because it runs while the modal dialog is open,
    // inside that call.
    dialogs().expectModal(QStringLiteral("xshslrnrf"), [&](QDialog& d) {
        auto& f = static_cast<Txshslrnrf&>(d);
        ClientDataSet* ds = f.master();
        EXPECT_EQ(ds->FieldByName(QStringLiteral("cp")).AsString(), DealerShortName);
        const std::pair<const char*, double> inputs[] = {{"yxsml", 1000}, {"ndz", 600}, {"dz_xshsbl", 0.5}};
        for (const auto& [field, value] : inputs)
            ds->FieldByName(QLatin1String(field)).SetAsFloat(value);
        // Posted before the walk below, so that the new row is counted among the dealer's records.
        ds->Post();
        QStringList dealers;
        for (ds->First(); !ds->Eof(); ds->Next())
            dealers << ds->FieldByName(QStringLiteral("jxsh")).AsString().trimmed();
        EXPECT_EQ(dealers, (QStringList{"100001", "100001"})) << "the dealer's record and the new one, no other dealer's";
        // The walk moved the cursor. The preview and the check after it are about the new record,
        // which is the last one.
        ds->Last();
        f.previewClick();
        EXPECT_EQ(f.master()->FieldByName(QStringLiteral("dz_dyhs")).AsFloat(), 25.0);
        // The message appears during `saveClick`, so it must be expected beforehand.
        dialogs().expectInfo(S("信息保存成功。"));
        f.saveClick();
    });
    list->newClick();
    // 600 / 12 × 0.5 gives 25 for `dz_dyhs`, and 1000 − 25 leaves 975 for `xshstjlr`.
    EXPECT_EQ(rows(QStringLiteral(
                       "select yf, dz_dyhs, xshstjlr from xshslr where jxsh = '100001' and yf = '202612'"),
                   QStringLiteral(":")),
              QStringLiteral("202612:25:975"));
    delete list;
}

// Another workstation deletes the record while it is open: the save is refused, told by the refused
// row and then as "信息保存失败。", the form stays open and nothing is written.
TEST_F(ProfitAccounts, ARecordDeletedMeanwhileIsRefusedInItsOwnWordsAndTheFormStaysOpen) {
    auto* list = new Txshslrmlf;
    list->show();
    list->SearchAction->run();
    ASSERT_EQ(months(list->dataSet()), QStringList{"202611"});
    dialogs().expectModal(QStringLiteral("xshslrnrf"), [&](QDialog& d) {
        auto& f = static_cast<Txshslrnrf&>(d);
        f.master()->Edit();
        f.master()->FieldByName(QStringLiteral("yxsml")).SetAsFloat(2000);
        // The delete goes straight to the database, so the open form still holds its edited copy
        // and learns of the loss only when it saves.
        exec(QStringLiteral("delete from xshslr where jxsh = '100001' and yf = '202611'"));
        dialogs()
            .expect(ApplicationTitle(), S("该记录已被其他用户修改或删除，请重新读取后再保存。"))
            .expectInfo(S("信息保存失败。"));
        f.saveClick();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(dialogs().pending(), 0);
        // Drops the refused change, so that the dialog is rejected with no edit pending.
        f.master()->CancelUpdates();
        d.reject();
    });
    list->openClick();
    // Zero also shows that the refused save did not put the deleted record back as a new one.
    EXPECT_EQ(count(QStringLiteral("select count(*) from xshslr where jxsh = '100001'")), 0);
    delete list;
}

TEST_F(ProfitAccounts, TheListsShowEachTitleWholeUnderItsGroup) {
    // Entry n of `lists` is checked against entry n of `columns`, so the two arrays must keep the
    // same order.
    std::unique_ptr<ProfitAccountList> lists[] = {std::make_unique<Txshslrmlf>(), std::make_unique<Teschslrmlf>()};
    const QVector<ProfitColumn>* columns[] = {&NewCarProfitColumns(), &UsedCarProfitColumns()};
    for (int l = 0; l < 2; ++l) {
        ProfitAccountList& list = *lists[l];
        list.show();
        DataGrid* grid = list.grid();
        const QFontMetrics metrics = grid->horizontalHeader()->fontMetrics();
        // Caption and field are joined into one string per column, so a single comparison covers
        // the grouping and the order.
        QStringList banded;
        for (const GridBand& b : grid->bands())
            for (const QString& f : b.fields)
                banded << b.caption + f;
        QStringList expected;
        for (int i = 0; i < columns[l]->size(); ++i) {
            const ProfitColumn& c = (*columns[l])[i];
            const QString title = grid->model()->headerData(i, Qt::Horizontal).toString();
            EXPECT_EQ(title, S(c.label)) << c.field;
            // The section must be wider than its title in the header's own font, or the title
            // would be cut off.
            EXPECT_GT(grid->horizontalHeader()->sectionSize(i), metrics.horizontalAdvance(title)) << c.field;
            // A column with an empty band belongs to no group and must be missing from the grid's
            // bands too.
            if (*c.band) expected << S(c.band) + QLatin1String(c.field);
        }
        EXPECT_EQ(banded, expected);
    }
}

// Files that are no profit account of the template: refused with the reason, nothing stored.
TEST_F(ProfitAccounts, BrokenFilesAreRefusedWithTheirReasons) {
    QStringList opened;
    // Stands in for the shell: the paths are recorded and no program is started.
    SetShellOpener([&](const QUrl& u) {
        opened << u.toLocalFile();
        return true;
    });
    const QString oldDesk = DesktopDir;
    // `path()` ends without a slash, so one is added.
    DesktopDir = dir_.path() + QLatin1Char('/');
    QStringList titles;
    for (const ProfitColumn& c : UsedCarProfitColumns())
        titles << S(c.title);
    // Keyed by kind, so the order in which the broken files are written does not matter. With
    // reversed titles, the first column holds what should be the last title.
    const QHash<BrokenKind, QString> messages{
        {BrokenKind::OtherTitles,
         S("导入文件的标题与模板不符：第1列应为“%1”，文件中为“a”。请按模板填写后再导入，未导入任何数据。").arg(titles[0])},
        {BrokenKind::ReversedTitles,
         S("导入文件的标题与模板不符：第1列应为“%1”，文件中为“%2”。请按模板填写后再导入，未导入任何数据。")
             .arg(titles[0], titles.last())},
        {BrokenKind::TitlesOnly, S("导入文件的标题下没有数据，未导入任何数据。")},
        {BrokenKind::HugeCells, S("以下1行未导入：\n第2行：“%1”有100000个字符，最多6个。").arg(titles[0])},
    };
    // The table already has rows, so "nothing stored" means an unchanged count, not zero.
    const int before = count(QStringLiteral("select count(*) from eschslr"));
    const auto broken = WriteBrokenWorkbooks(dir_.path(), QStringLiteral("Sheet1"), titles);
    ASSERT_EQ(broken.size(), 4);
    for (const BrokenWorkbook& b : broken) {
        SCOPED_TRACE(b.what);
        opened.clear();
        auto* list = new Teschslrmlf;
        list->show();
        dialogs().expect(S("提示"), messages.value(b.kind));
        list->importFile(b.path);
        EXPECT_EQ(dialogs().pending(), 0);
        // Wrong titles end the import before any file is opened for the user. The other two kinds
        // do open one.
        EXPECT_EQ(opened.isEmpty(), b.kind == BrokenKind::OtherTitles || b.kind == BrokenKind::ReversedTitles);
        EXPECT_EQ(count(QStringLiteral("select count(*) from eschslr")), before);
        delete list;
    }
    DesktopDir = oldDesk;
    SetShellOpener(nullptr);
}

// The order of the runs matters. The first updates the stored 202611, inserts 202610 with 3000 and
// marks the 3100 row as repeated. By the second run both months are stored, so all three rows are
// skipped as existing, the repeated one included.
TEST_F(ProfitAccounts, AnImportMarksRepeatedRowsAndOverwritesOrSkipsStoredMonths) {
    QStringList opened;
    SetShellOpener([&](const QUrl& u) {
        opened << u.toLocalFile();
        return true;
    });
    const QString oldDesk = DesktopDir;
    DesktopDir = dir_.path() + QLatin1Char('/');
    const QString path = sheet({{"202611", "5000"}, {"202610", "3000"}, {"202610", "3100"}});
    const struct {
        bool overwrite;
        QStringList verdicts;
        const char* stored; // 202611's escywml after the import
    } runs[] = {
        {true, {S("更新成功"), S("插入成功"), S("该条数据有重复")}, "5000"},
        {false, {S("系统中已存在,跳过更新"), S("系统中已存在,跳过更新"), S("系统中已存在,跳过更新")}, "5000"},
    };
    for (const auto& r : runs) {
        auto* list = new Teschslrmlf;
        list->show();
        (r.overwrite ? list->OverwriteRadio : list->SkipRadio)->setChecked(true);
        list->importFile(path);
        EXPECT_EQ(verdicts(list->LastImportResult), r.verdicts);
        // The file opened for the user is the marked copy the verdicts were read from.
        EXPECT_EQ(opened.last(), list->LastImportResult);
        EXPECT_EQ(text(QStringLiteral("select cast(escywml as integer) from eschslr where jxsh = '100001' and yf = "
                                      "'202611'")),
                  QLatin1String(r.stored));
        delete list;
    }
    // 3000 shows that the first of two repeated rows counts, even when overwriting. `cp` is the
    // dealer's short name, which the sheet does not contain.
    EXPECT_EQ(text(QStringLiteral("select cast(escywml as integer) || ':' || cp from eschslr where jxsh = '100001' "
                                  "and yf = '202610'")),
              QStringLiteral("3000:") + DealerShortName);
    // The opener refers to the local `opened`, so it is taken out before that list goes away.
    SetShellOpener(nullptr);
    DesktopDir = oldDesk;
}

} // namespace
