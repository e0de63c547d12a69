// The custom spreadsheet reports: the range in A1 (marker, letter case, columns past Z, no comma),
// cell texts in place of references, the run writing the server's results (prefix in any case),
// the save name, the function library; ExcelInterface on both backends.
#include "core/datam2.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/formaction.h"
#include "reports/figuresql.h"
#include "reports/reportfun.h"
#include "reports/tests/figuresfixture.h"
#include "reports/zdybb.h"
#include "testing/loggedintransport.h"
#include "testing/testparams.h"

#include <QAbstractButton>
#include <QTableWidget>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

TEST(TemplateRanges, TheMarkerAtTheEndAndTwoReferences) {
    const struct {
        const char* a1;
        TemplateMark mark;
        int firstRow, firstCol, lastRow, lastCol;
    } cases[] = {
        {"b3,d5@", TemplateMark::Range, 3, 2, 5, 4},
        {"AZ1,BB2@", TemplateMark::Range, 1, 52, 2, 54},
        {"  B3,H40@  ", TemplateMark::Range, 3, 2, 40, 8},
        {"@B3,D5@@", TemplateMark::Range, 3, 2, 5, 4}, // every marker goes
        {"B3,,D5@", TemplateMark::Range, 3, 2, 5, 4},  // empty pieces between commas drop out
        {"@B3,D5", TemplateMark::NoTemplate},         // the marker in front only
        {"B3,D5", TemplateMark::NoTemplate},
        {"B3@", TemplateMark::NoTemplate},            // no comma: one reference
        {"@", TemplateMark::NoTemplate},
        {"", TemplateMark::NoTemplate},
        {"B,D5@", TemplateMark::Incomplete},          // a reference without its row
        {"3,D5@", TemplateMark::Incomplete},          // ... or without its letters
    };
    for (const auto& c : cases) {
        TemplateRange r;
        EXPECT_EQ(ReadTemplateRange(QString::fromUtf8(c.a1), &r), c.mark) << c.a1;
        if (c.mark != TemplateMark::Range) continue;
        EXPECT_EQ(r.firstRow, c.firstRow) << c.a1;
        EXPECT_EQ(r.firstCol, c.firstCol) << c.a1;
        EXPECT_EQ(r.lastRow, c.lastRow) << c.a1;
        EXPECT_EQ(r.lastCol, c.lastCol) << c.a1;
    }
}

class CustomReport : public FiguresTest {
  protected:
    void SetUp() override {
        FiguresTest::SetUp();
        // Two stock-in lines, two invoiced sales (one returned, status 5) of a series of its own.
        exec(S("insert into jxsrknr (zyh, jxsh, dph, cx, kdrq, jj) values ('R48', '100001', 'W1', '测试系', '20261202', 1),"
               " ('R48', '100001', 'W2', '测试系', '20261216', 1), ('R48', '100002', 'W3', '测试系', '20261202', 1)"));
        exec(S("insert into xsht (jxsh, htbh, dph, cx, ywlx, zt, kprq) values ('100001', 'T48A', 'W1', '测试系', "
               "'新车销售', '4', '20261210'), ('100001', 'T48B', 'W2', '测试系', '新车销售', '5', '20261211')"));
    }
    // A template on the desktop: A1 names the range, the formulas their series; A4 holds the
    // series too, which a formula naming the cell does not read (the server gets the text).
    QString makeTemplate(const QString& a1) {
        Workbook book;
        Sheet& s = book.addSheet(S("报表"));
        s.setValue(0, 0, a1);
        s.setValue(3, 0, S("测试系"));
        s.setValue(3, 1, S("QIRN_SX_RK(测试系,20261231,20261201)"));
        s.setValue(3, 2, S("qirn_sx_sx(测试系,20261201,20261231)"));
        s.setValue(3, 3, S("入库数"));
        s.setValue(4, 1, S("QIRN_SX_KC(测试系,20261201,20261218)"));
        s.setValue(4, 2, S("QIRN_SX_RK(A4,20261231,20261201)"));
        s.setValue(6, 1, S("QIRN_SX_RK(测试系,20261201,20261231)")); // outside the range
        const QString path = desktopFile("template.xls");
        EXPECT_TRUE(book.save(path));
        return path;
    }
    QString shown(Tzdybbf& form, int row, int col) {
        QTableWidgetItem* item = form.OleContainer_Excel->item(row, col);
        return item ? item->text() : QString();
    }
};

TEST_F(CustomReport, RunWritesTheServersResultsIntoTheFormulaCellsOfTheRange) {
    Tzdybbf form;
    form.show();
    // Without a workbook nothing runs.
    form.run_btn->run();
    dialogs().expectOpenFile(makeTemplate(S("b3,d5@")));
    form.open_btn->run();
    EXPECT_EQ(shown(form, 3, 1), S("QIRN_SX_RK(测试系,20261231,20261201)"));
    form.run_btn->run();
    EXPECT_EQ(shown(form, 3, 1), S("2"));
    EXPECT_EQ(shown(form, 3, 2), S("1")); // lower case; the returned contract does not count
    EXPECT_EQ(shown(form, 3, 3), S("入库数"));
    EXPECT_EQ(shown(form, 4, 1), S("0")); // the live stock holds none of the series
    EXPECT_EQ(shown(form, 4, 2), S("0")); // handed over as written: no series is named "A4"
    EXPECT_EQ(shown(form, 6, 1), S("QIRN_SX_RK(测试系,20261201,20261231)"));

    // Saved under the chosen name, ".xls" added only when missing; the view closes.
    const QString target = desktopFile("filled.xls");
    dialogs().expectSaveFile(target);
    form.save_btn->run();
    ASSERT_EQ(dialogs().fileDialogs().size(), 2);
    EXPECT_EQ(dialogs().fileDialogs().last().request.fileName,
              S("mb_") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    EXPECT_EQ(form.workbook(), nullptr);
    const Workbook back = readBack(target);
    EXPECT_EQ(back.sheets[0].value(3, 1).toDouble(), 2.0);
    EXPECT_EQ(back.sheets[0].text(3, 3), S("入库数"));
    dialogs().expectOpenFile(target);
    form.open_btn->run();
    dialogs().expectSaveFile(desktopFile("without"));
    form.save_btn->run();
    EXPECT_TRUE(QFile::exists(desktopFile("without.xls")));
}

TEST_F(CustomReport, AWorkbookWithoutTheMarkedRangeIsNoTemplate) {
    Tzdybbf form;
    form.show();
    for (const char* a1 : {"@B3,D5", "B3@", "B3,D5"}) {
        dialogs().expectOpenFile(makeTemplate(S(a1)));
        form.open_btn->run();
        dialogs().expect(S("提示"), S("该Excel不是模版!"));
        form.run_btn->run();
        EXPECT_EQ(shown(form, 3, 1), S("QIRN_SX_RK(测试系,20261231,20261201)")) << a1;
    }
    // A reference without its row: nothing happens.
    dialogs().expectOpenFile(makeTemplate(S("B,D5@")));
    form.open_btn->run();
    form.run_btn->run();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(shown(form, 3, 1), S("QIRN_SX_RK(测试系,20261231,20261201)"));
}

TEST_F(CustomReport, TheFunctionLibraryListsTheServersFunctions) {
    Tzdybbf form;
    form.show();
    dialogs().expectModal(QStringLiteral("reportFunf"), [](QDialog& d) {
        auto& library = static_cast<TreportFunf&>(d);
        library.search_btn->click();
        EXPECT_EQ(dm2->cds_b_hs->RecordCount(), 5);
        QStringList names;
        for (dm2->cds_b_hs->First(); !dm2->cds_b_hs->Eof(); dm2->cds_b_hs->Next())
            names << dm2->cds_b_hs->FieldByName(QStringLiteral("hsywm")).AsString().trimmed();
        EXPECT_TRUE(names.contains(S("QIRN_VT_SX"))) << names.join(u',').toStdString();
        EXPECT_EQ(library.grid()->captionOf(QStringLiteral("jl")), S("举例"));
        library.close_btn->click();
    });
    form.functions_btn->run();
    EXPECT_EQ(dialogs().pending(), 0);
}

// The server's formulas for the logged-in dealer, on each backend.
class ExcelInterfaceCalls : public OnBackend<CustomReport> {
  protected:
    QString evaluate(const char* formula) {
        OpenWith(*dm2->cds_excel, FigureSql("excel_formula"), {{QStringLiteral("gs"), S(formula)}});
        return dm2->cds_excel->FieldByName(QStringLiteral("s")).AsString();
    }
    QString refusal(const char* formula) {
        try {
            evaluate(formula);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
};

TEST_P(ExcelInterfaceCalls, CountReceivingsSalesAndStockOfTheDealer) {
    exec(S("insert into jxs_clkc_day (dph, jxsh, cx, zt, rq, sl) values ('W1', '100001', '测试系', '0', '20261210', 1),"
           " ('W2', '100001', '测试系', '0', '20261210', 1), ('W9', '100001', '别的', '0', '20261210', 1)"));
    exec(S("insert into jxs_clkc (dph, jxsh, cx, zt) values ('W1', '100001', '测试系', '0'),"
           " ('W2', '100001', '测试系', '3'), ('W3', '100002', '测试系', '0')"));
    const struct {
        const char* formula;
        const char* result;
    } cases[] = {
        {"QIRN_SX_RK(测试系,20261201,20261231)", "2"}, {"QIRN_SX_RK('测试系', 20261231, 20261202)", "2"},
        {"QIRN_SX_RK(测试系,20261203,20261215)", "0"}, {"qirn_sx_sx(测试系,20261201,20261231)", "1"},
        {"QIRN_VT_SX(测试系,20261201,20261231)", "1"}, // the library's name
        {"QIRN_SX_KC(测试系,20261201,20261210)", "2"}, // the snapshot of the later day
        {"QIRN_SX_KC(测试系,20261201,20261209)", "0"}, // a past day without a snapshot
        {"QIRN_SX_KC(测试系,20261201,20261231)", "1"}, // today or later: the live stock, not in transit
    };
    for (const auto& c : cases)
        EXPECT_EQ(evaluate(c.formula), S(c.result)) << c.formula;
    for (const char* bad : {"QIRN_XX(测试系,20261201,20261231)", "QIRN_SX_RK(测试系,20261201)",
                            "QIRN_SX_RK(测试系,2026120,20261231)", "QIRN_SX_RK"})
        EXPECT_FALSE(refusal(bad).isEmpty()) << bad;
}

TARVIK_ON_EVERY_BACKEND(ExcelInterfaceCalls);

} // namespace
