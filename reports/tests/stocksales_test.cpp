// The daily and monthly stock-sales reports: the daily report's run and grid, its workbook read back
// cell by cell (one series, two series), the refusals of the export; the monthly report's search,
// month check, bands and its print (domestic and other rows).
#include "core/datam.h"
#include "core/login.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/data/datapacket.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "reports/figuresql.h"
#include "reports/funnelparts.h"
#include "reports/jxsjck.h"
#include "reports/jxsjcktj.h"
#include "reports/stocksalesbooks.h"
#include "reports/tests/figuresfixture.h"
#include "testing/statementcheck.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// A result of the daily report grouped by series: the fifteen fixed columns and eight category
// columns, each row given as series, day and the figures in order.
struct DayLine {
    const char* series;
    const char* day;
    QVector<double> figures; // 进车量 .. 不含税在途金额 (11), then the 8 categories
};

void loadDailyRows(ClientDataSet& ds, const QVector<DayLine>& lines, bool byModel = false) {
    DataPacket p;
    auto text = [&p](const char* name) {
        FieldDef f;
        f.name = S(name);
        f.size = 100;
        p.fields << f;
    };
    auto number = [&p](const QString& name) {
        FieldDef f;
        f.name = name;
        f.type = FieldType::Float;
        p.fields << f;
    };
    for (const char* t : {"日期", "经销商号", "经销商简称", "车系"})
        text(t);
    if (byModel) text("型号");
    for (const char* n : {"进车量", "不含税进车金额", "销车量", "销车金额", "不含税销售成本", "库存量", "不含税库存金额",
                          "三个月以上库存数量", "三个以上不含税库存金额", "在途量", "不含税在途金额"})
        number(S(n));
    for (int i = 1; i <= 8; ++i)
        number(S("销售途径|类%1").arg(i));
    for (const DayLine& l : lines) {
        Row r{S(l.day), S("100001"), S("远澜汽车"), S(l.series)};
        if (byModel) r << S("型号一");
        for (double v : l.figures)
            r << v;
        p.rows << r;
    }
    ds.Close();
    ds.LoadFromPacket(p);
}

QVector<double> figures(double base) {
    QVector<double> v;
    for (int i = 0; i < 19; ++i)
        v << base + i;
    return v;
}

class DailyBook : public FiguresTest {};

TEST_F(DailyBook, StatementsPrepare) {
    ExpectStatementsPrepare(FigureStatements());
}

TEST_F(DailyBook, OneSeriesFillsItsBlockTheMonthSummaryAndTheSeriesSheet) {
    ClientDataSet rows;
    loadDailyRows(rows, {{"远澜E3", "20261203", figures(1)}, {"远澜E3", "20261201", figures(100)},
                         {"远澜E3", "20261102", figures(7)}}); // another month: left out
    const QString target = desktopFile("日报.xls");
    QString error;
    ASSERT_EQ(WriteDailyStockSalesBook(rows, S("202612"), S("17"), ExcelTemplatePath(S("销售日报_模板.xls")), target,
                                       &error),
              1)
        << error.toStdString();
    const Workbook book = readBack(target);
    ASSERT_EQ(book.sheets.size(), 2);
    const Sheet& day = book.sheets[0];
    EXPECT_EQ(day.name, S("日报"));
    EXPECT_EQ(cellAt(day, "B2"), S("202612"));
    EXPECT_EQ(cellAt(day, "D2"), S("17"));
    // The block: the series name from row 45 to 77, a row per day (day 3 is row 48).
    EXPECT_EQ(cellAt(day, "A45"), S("远澜E3"));
    EXPECT_EQ(cellAt(day, "A77"), S("远澜E3"));
    EXPECT_EQ(cellAt(day, "A44"), S("车系")); // the template's heading stays
    const struct {
        const char* cell;
        const char* value;
    } day3[] = {{"C48", "1"},   {"D48", "2"},   {"E48", "3"},   {"F48", "4"},  {"G48", "=F48/1.17/10000"},
                {"H48", "6"},   {"I48", "7"},   {"J48", "5"},   {"K48", ""},   {"L48", "=G48*10000-J48-K48"},
                {"M48", "8"},   {"N48", "9"},   {"O48", "18"},  {"P48", "18"}, {"Q48", "13"},
                {"R48", "14"},  {"S48", "17"},  {"T48", "12"},  {"U48", "19"}, {"V48", "15"},
                {"W48", "16"},  {"X48", "10"},  {"Y48", "11"},  {"B48", "3"},
                {"AA48", "=(I48*1.17+Y48*1.17+Z48)/10000"},   {"C46", "100"}, {"C47", ""}};
    for (const auto& c : day3)
        EXPECT_EQ(cellAt(day, c.cell), S(c.value)) << c.cell;
    // The total row: sums from day 1 to 31; H and I black without a formula.
    EXPECT_EQ(cellAt(day, "C77"), S("=SUM(C46:C76)"));
    EXPECT_EQ(cellAt(day, "G77"), S("=SUM(G46:G76)"));
    EXPECT_EQ(cellAt(day, "Z77"), S("=SUM(Z46:Z76)"));
    EXPECT_EQ(cellAt(day, "H77"), QString());
    EXPECT_EQ(day.cell(76, ColumnNumber("H"))->format.background, QColor(Qt::black));
    EXPECT_EQ(day.cell(76, ColumnNumber("I"))->format.background, QColor(Qt::black));
    EXPECT_NE(day.cell(76, ColumnNumber("J"))->format.background, QColor(Qt::black));
    // The month summary: one term per block.
    EXPECT_EQ(cellAt(day, "H11"), S("=H45"));
    EXPECT_EQ(cellAt(day, "N11"), S("=N45"));
    EXPECT_EQ(cellAt(day, "C12"), S("=C46"));
    EXPECT_EQ(cellAt(day, "Z42"), S("=Z76"));
    EXPECT_EQ(cellAt(day, "G14"), S("=F14/1.17/10000"));
    EXPECT_EQ(cellAt(day, "AA14"), S("=(I14*1.17+Y14*1.17+Z14)/10000"));
    EXPECT_EQ(cellAt(day, "C43"), S("=SUM(C12:C42)"));
    EXPECT_EQ(cellAt(day, "W43"), S("=SUM(W12:W42)"));
    EXPECT_EQ(cellAt(day, "H43"), QString());
    EXPECT_EQ(cellAt(day, "AA43"), S("=(I43*1.17+Y43*1.17+Z43)/10000"));
    // Nothing below the one block.
    EXPECT_EQ(cellAt(day, "A79"), QString());

    const Sheet& summary = book.sheets[1];
    EXPECT_EQ(cellAt(summary, "A6"), S("合计"));
    EXPECT_EQ(cellAt(summary, "B6"), S("=SUM(B7:B7)"));
    EXPECT_EQ(cellAt(summary, "T6"), S("=SUM(T7:T7)"));
    EXPECT_EQ(cellAt(summary, "A7"), S("远澜E3"));
    const QString w = S(",日报!$B:$B,CONCATENATE(\">=\",$D$2),日报!$B:$B,CONCATENATE(\"<=\",$E$2))");
    EXPECT_EQ(cellAt(summary, "B7"), S("=SUMIFS(日报!$H:$H,日报!$A:$A,$A7,日报!$B:$B,$K$2)"));
    EXPECT_EQ(cellAt(summary, "C7"), S("=SUMIFS(日报!$I:$I,日报!$A:$A,$A7,日报!$B:$B,$K$2)"));
    EXPECT_EQ(cellAt(summary, "D7"), S("=SUMIFS(日报!$C:$C,日报!$A:$A,$A7") + w);
    EXPECT_EQ(cellAt(summary, "G7"), S("=ROUND(SUMIFS(日报!$F:$F,日报!$A:$A,$A7") + w + S("/1.17,2)"));
    EXPECT_EQ(cellAt(summary, "K7"), S("=SUMIFS(日报!$N:$N,日报!$A:$A,$A7,日报!$B:$B,$H$2)"));
    EXPECT_EQ(cellAt(summary, "M7"), S("=SUMIFS(日报!$P:$P,日报!$A:$A,$A7") + w + S("/1.17"));
    EXPECT_EQ(cellAt(summary, "T7"), S("=SUMIFS(日报!$W:$W,日报!$A:$A,$A7") + w);
    // The template's own cells and formulas stay.
    EXPECT_EQ(cellAt(summary, "E2"), S("=VALUE(日报!$D$2)"));
    EXPECT_EQ(cellAt(summary, "K2"), S("1"));
    EXPECT_EQ(summary.cell(5, 0)->format.borders, CellFormat::AllBorders);
    EXPECT_EQ(summary.cell(6, ColumnNumber("T"))->format.borders, CellFormat::AllBorders);
    EXPECT_TRUE(summary.cell(6, 0)->format.alignment & Qt::AlignLeft);
}

TEST_F(DailyBook, TwoSeriesGetABlockEachAndTheSummaryAddsThem) {
    ClientDataSet rows;
    // Out of order: the blocks follow the series' order, the rows their day.
    loadDailyRows(rows, {{"远澜S5", "20261202", figures(50)}, {"远澜E3", "20261231", figures(1)},
                         {"远澜S5", "20261201", figures(60)}});
    const QString target = desktopFile("two.xls");
    QString error;
    ASSERT_EQ(WriteDailyStockSalesBook(rows, S("202612"), S("31"), ExcelTemplatePath(S("销售日报_模板.xls")), target,
                                       &error),
              2);
    const Workbook book = readBack(target);
    const Sheet& day = book.sheets[0];
    EXPECT_EQ(cellAt(day, "A45"), S("远澜E3"));
    EXPECT_EQ(cellAt(day, "C76"), S("1")); // day 31 of the first block
    EXPECT_EQ(cellAt(day, "A78"), S("车系")); // the copied heading of the second block
    EXPECT_EQ(cellAt(day, "A79"), S("远澜S5"));
    EXPECT_EQ(cellAt(day, "A111"), S("远澜S5"));
    EXPECT_EQ(cellAt(day, "B80"), S("1"));
    EXPECT_EQ(cellAt(day, "C80"), S("60"));
    EXPECT_EQ(cellAt(day, "C81"), S("50"));
    EXPECT_EQ(cellAt(day, "G81"), S("=F81/1.17/10000"));
    EXPECT_EQ(cellAt(day, "AA81"), S("=(I81*1.17+Y81*1.17+Z81)/10000")); // the template's, moved
    EXPECT_EQ(cellAt(day, "C111"), S("=SUM(C80:C110)"));
    EXPECT_EQ(day.cell(110, ColumnNumber("I"))->format.background, QColor(Qt::black));
    EXPECT_EQ(cellAt(day, "H11"), S("=H45+H79"));
    EXPECT_EQ(cellAt(day, "C12"), S("=C46+C80"));
    EXPECT_EQ(cellAt(day, "Y42"), S("=Y76+Y110"));
    const Sheet& summary = book.sheets[1];
    EXPECT_EQ(cellAt(summary, "A7"), S("远澜E3"));
    EXPECT_EQ(cellAt(summary, "A8"), S("远澜S5"));
    EXPECT_EQ(cellAt(summary, "F8"), S("=SUMIFS(日报!$E:$E,日报!$A:$A,$A8") +
                                         S(",日报!$B:$B,CONCATENATE(\">=\",$D$2),日报!$B:$B,CONCATENATE(\"<=\",$E$2))"));
    EXPECT_EQ(cellAt(summary, "C6"), S("=SUM(C7:C8)"));
    EXPECT_EQ(summary.cell(7, ColumnNumber("T"))->format.borders, CellFormat::AllBorders);
    EXPECT_EQ(summary.cell(8, ColumnNumber("T")), nullptr);
}

class DailyReport : public FiguresTest {};

TEST_F(DailyReport, RunsTheProcedureAndBuildsTheGridFromItsResult) {
    Tjxsjckf form;
    form.show();
    EXPECT_EQ(form.DateTimePicker1->value(), S("20261217"));
    EXPECT_EQ(form.DateTimePicker2->value(), S("20261217"));
    EXPECT_TRUE(form.RadioButton1->isChecked());
    EXPECT_TRUE(form.CheckBox1->isChecked());
    form.DateTimePicker1->setValue(S("20261201"));
    form.SpeedButton4->run();
    ClientDataSet* ds = form.cds_jxsjck;
    ASSERT_TRUE(ds->Active());
    ASSERT_GT(ds->RecordCount(), 0);
    EXPECT_EQ(ds->Fields(3).FieldName(), S("车系"));
    // One column per result field, its name as caption, 120 wide.
    EXPECT_EQ(form.cxGrid1->columns().size(), ds->FieldCount());
    EXPECT_EQ(form.cxGrid1->columns().value(4).caption, S("进车量"));
    EXPECT_EQ(form.cxGrid1->columns().value(4).width, 120);
    ds->First();
    EXPECT_EQ(ds->FieldByName(S("日期")).DisplayText(), S("2026/12/01"));

    // Per model, not by day: one row per model over the range, no day.
    form.RadioButton2->setChecked(true);
    form.CheckBox1->setChecked(false);
    form.SpeedButton4->run();
    EXPECT_EQ(ds->Fields(4).FieldName(), S("型号"));
    ds->First();
    EXPECT_EQ(ds->FieldByName(S("日期")).AsString(), QString());
}

TEST_F(DailyReport, TheWorkbookExportRefusesWhatItCannotBuildAndOpensWhatItWrote) {
    Tjxsjckf form;
    form.show();
    // Nothing run yet: nothing happens.
    form.excelPrintButton->run();
    EXPECT_EQ(dialogs().pending(), 0);
    form.DateTimePicker1->setValue(S("20261201"));
    form.CheckBox1->setChecked(false);
    form.SpeedButton4->run();
    dialogs().expectError(S("请选择[按日期]统计!"));
    form.excelPrintButton->run();
    form.CheckBox1->setChecked(true);
    form.RadioButton3->setChecked(true);
    form.SpeedButton4->run();
    dialogs().expectError(S("请选择[按车系]统计!"));
    form.excelPrintButton->run();
    EXPECT_TRUE(opened_.isEmpty());

    form.RadioButton1->setChecked(true);
    form.SpeedButton4->run();
    QFile::rename(GetExeDir() + S("/excel/销售日报_模板.xls"), GetExeDir() + S("/excel/moved.xls"));
    dialogs().expectError(S("未找到模板文件,请联系管理员!"));
    form.excelPrintButton->run();
    QFile::rename(GetExeDir() + S("/excel/moved.xls"), GetExeDir() + S("/excel/销售日报_模板.xls"));

    form.excelPrintButton->run();
    EXPECT_EQ(dialogs().pending(), 0);
    const QString file = desktopFile("销售日报(202612).xls");
    EXPECT_EQ(opened_, QStringList{file});
    EXPECT_FALSE(form.Label4->isVisible());
    EXPECT_TRUE(form.Label3->text().isEmpty());
    const Workbook book = readBack(file);
    EXPECT_EQ(cellAt(book.sheets[0], "D2"), S("17"));
    EXPECT_FALSE(cellAt(book.sheets[0], "A45").isEmpty());

}

} // namespace

namespace {

class MonthlyReport : public FiguresTest {
  protected:
    void SetUp() override {
        FiguresTest::SetUp();
        exec(S("delete from jxsjxc"));
    }
    // A row of jxsjxc for the month 202612 of the demo dealer; the figures count up from base.
    void addRow(const char* fl, const char* cx, const char* xh, int base) {
        exec(S("insert into jxsjxc (jxsh, yd, jxsjc, fl, cx, xh, ys, qckc, qckcje, byjh, bnjh, byjhje, bnjhje, byxs, "
               "bnxs, byxsje, bnxsje, kcje, kc90, xstj1, xstjje1, xstj2, xstj3, xstj4, xstj5, xstj6, xstj7, xstj8, "
               "clyt1, clyt2, clyt3, xslx1, xslx2, xslx3, xslx4, xslx5) values ('100001', '202612', '远澜汽车', "
               "'%1', '%2', '%3', '白', %4)")
                 .arg(S(fl), S(cx), S(xh), [base] {
                     QStringList v;
                     for (int i = 0; i < 29; ++i)
                         v << QString::number(base + i);
                     return v.join(QStringLiteral(", "));
                 }()));
    }
    // Column A to the total of a printed row: "cx|xh|...".
    static QString printedRow(const Sheet& s, int row, const char* first = "A", const char* last = "F") {
        QStringList out;
        for (int c = ColumnNumber(first); c <= ColumnNumber(last); ++c) {
            const QString f = s.formula(row - 1, c);
            out << (f.isEmpty() ? s.text(row - 1, c) : f);
        }
        return out.join(u'|');
    }
};

class DemoMonth : public FiguresTest {};

TEST_F(DemoMonth, TheDemoDealersDecemberPrintsItsDomesticRowsThenTheImportedModel) {
    Tjxsjcktjf form;
    form.show();
    form.SpeedButton1->run();
    EXPECT_EQ(form.Label2->text(), S("共检索到<4>条数据"));
    dialogs().expectInfo(S("打印完成！"));
    form.dy_btn->run();
    const Workbook book = readBack(desktopFile("汽车销售报表.xls"));
    const Sheet& s = book.sheets[0];
    EXPECT_EQ(cellAt(s, "B3"), S("远澜示范店"));
    EXPECT_EQ(cellAt(s, "A9"), S("远澜E3"));
    EXPECT_EQ(cellAt(s, "A10"), S("进口及其他"));
    EXPECT_EQ(cellAt(s, "A11"), S("远澜X9"));
    EXPECT_EQ(cellAt(s, "C13"), S("=SUM(C7:C12)"));
}

TEST_F(MonthlyReport, SearchChecksTheMonthAndNarrowsBySeriesAndModel) {
    addRow("国产", "远澜E3", "E3-1", 1);
    addRow("进口", "远澜S5", "S5-1", 100);
    Tjxsjcktjf form;
    form.show();
    EXPECT_EQ(form.MaskEdit1->digits(), S("202612"));
    // The grid's bands over its columns, as the month report shows them.
    QStringList bands;
    for (const GridBand& b : form.cxGrid1->bands())
        bands << b.caption;
    EXPECT_EQ(bands, (QStringList{QString(), S("提车"), S("销售"), S("库存"), S("按销售途径分(辆)"),
                                  S("按客户性质分类(辆)"), S("按客户性质分类(辆)")}));
    form.SpeedButton1->run();
    EXPECT_EQ(form.Label2->text(), S("共检索到<2>条数据"));
    EXPECT_EQ(form.cds_jxsjxc->FieldByName(QStringLiteral("yd")).DisplayText(), S("2026/12"));
    form.cx_cmb->setEditText(S("远澜S5"));
    form.SpeedButton1->run();
    EXPECT_EQ(form.Label2->text(), S("共检索到<1>条数据"));
    form.cx_cmb->setEditText(QString());
    form.xh_cmb->setEditText(S("E3-1"));
    form.SpeedButton1->run();
    EXPECT_EQ(form.Label2->text(), S("共检索到<1>条数据"));
    // A month that is no month is refused; an empty one finds nothing.
    form.MaskEdit1->setMonth(S("202613"));
    dialogs().expectWarning(S("月份信息输入有误，请重新输入！"));
    form.SpeedButton1->run();
    EXPECT_EQ(form.Label2->text(), S("共检索到<1>条数据"));
    form.MaskEdit1->clear();
    form.SpeedButton1->run();
    EXPECT_EQ(form.Label2->text(), S("共检索到<0>条数据"));
    // Printing an empty result does nothing.
    form.dy_btn->run();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_FALSE(QFile::exists(desktopFile("汽车销售报表.xls")));
}

TEST_F(MonthlyReport, PrintWritesDomesticRowsFirstThenTheOthersBelowTheTemplatesRow) {
    // The server's order: other, domestic, other, domestic.
    addRow("进口", "远澜S5", "S5-1", 100);
    addRow("国产", "远澜E3", "E3-1", 1);
    addRow("进口", "远澜S5", "S5-2", 200);
    addRow("国产", "远澜E3", "E3-2", 50);
    Tjxsjcktjf form;
    form.show();
    form.SpeedButton1->run();
    dialogs().expectInfo(S("打印完成！"));
    form.dy_btn->run();
    const Workbook book = readBack(desktopFile("汽车销售报表.xls"));
    const Sheet& s = book.sheets[0];
    EXPECT_EQ(cellAt(s, "B3"), S("远澜汽车"));
    EXPECT_EQ(cellAt(s, "M3"), S("2026年"));
    EXPECT_EQ(cellAt(s, "O3"), S("12月份"));
    // Columns A to F: series, model, opening stock and its value, this month's and the year's intake.
    EXPECT_EQ(printedRow(s, 7), S("远澜E3|E3-1|1|2|3|4"));
    EXPECT_EQ(printedRow(s, 8), S("远澜E3|E3-2|50|51|52|53"));
    EXPECT_EQ(cellAt(s, "A9"), S("进口及其他")); // the template's row after the domestic ones
    EXPECT_EQ(printedRow(s, 10), S("远澜S5|S5-1|100|101|102|103"));
    EXPECT_EQ(printedRow(s, 11), S("远澜S5|S5-2|200|201|202|203"));
    // The 35 cells of a row: the year's figures in F, H, J and L, the closing stock as a formula,
    // "代填" where the template fills in by hand.
    EXPECT_EQ(printedRow(s, 8, "G", "AI"),
              S("54|55|56|57|58|59|=C8+E8-I8|60|61|代填|62|63|65|66|69|64|70|67|68|71|72|73|74|代填|76|代填|代填|代填|"
                "代填"));
    // The template's total row moved down and grew over the inserted rows.
    EXPECT_EQ(cellAt(s, "A13"), S("合计"));
    EXPECT_EQ(cellAt(s, "C13"), S("=SUM(C7:C12)"));
    // An inserted row looks like the one above it.
    EXPECT_EQ(s.cell(10, ColumnNumber("C"))->format.borders, CellFormat::AllBorders);
}

TEST_F(MonthlyReport, WithoutDomesticRowsTheOthersStartAtRowEight) {
    addRow("进口", "远澜S5", "S5-1", 100);
    addRow("进口", "远澜S5", "S5-2", 200);
    Tjxsjcktjf form;
    form.show();
    form.SpeedButton1->run();
    dialogs().expectInfo(S("打印完成！"));
    form.dy_btn->run();
    Workbook book = readBack(desktopFile("汽车销售报表.xls"));
    EXPECT_EQ(cellAt(book.sheets[0], "A7"), QString());
    EXPECT_EQ(printedRow(book.sheets[0], 8), S("远澜S5|S5-1|100|101|102|103"));
    EXPECT_EQ(printedRow(book.sheets[0], 9), S("远澜S5|S5-2|200|201|202|203"));
    EXPECT_EQ(cellAt(book.sheets[0], "A12"), S("合计"));
    EXPECT_EQ(cellAt(book.sheets[0], "C12"), S("=SUM(C7:C11)"));

    // All domestic: rows 7 onwards, the template's row after them.
    exec(S("update jxsjxc set fl = '国产'"));
    form.SpeedButton1->run();
    dialogs().expectInfo(S("打印完成！"));
    form.dy_btn->run();
    book = readBack(desktopFile("汽车销售报表.xls"));
    EXPECT_EQ(printedRow(book.sheets[0], 7, "A", "B"), S("远澜S5|S5-1"));
    EXPECT_EQ(printedRow(book.sheets[0], 8, "A", "B"), S("远澜S5|S5-2"));
    EXPECT_EQ(cellAt(book.sheets[0], "A9"), S("进口及其他"));

    // Without the template: the failure message, no file.
    QFile::remove(desktopFile("汽车销售报表.xls"));
    QFile::remove(GetExeDir() + S("/excel/汽车销售报表_模板.xls"));
    dialogs().expectError(S("单个打印失败！"));
    form.dy_btn->run();
    EXPECT_FALSE(QFile::exists(desktopFile("汽车销售报表.xls")));
}

} // namespace
