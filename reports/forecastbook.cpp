/*
 * Writes the forecast figures of the dealer's salespeople into a copy of a spreadsheet template.
 * The server's month fixes the five months passed to the statement, whose rows are read through
 * the shared dataset cds_excel. An empty result or a cancelled save dialog ends the run before the
 * template is opened. Template and save failures are thrown as DataSetError, so the closing
 * message appears only after a successful save.
 */
#include "reports/forecastbook.h"

#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/office/spreadsheet.h"
#include "platform/text/utf8.h"
#include "platform/ui/dialogs.h"
#include "platform/win/system.h"
#include "reports/funnelparts.h"
#include "reports/funnelsql.h"

#include <QDir>

namespace tarvik {

namespace {

// The result columns in sheet order from column B.
constexpr const char* kColumns[] = {"jdl1", "col11", "col12", "col13", "jdl2", "col21", "col22",
                                    "col23", "jdl3", "col31", "col32", "col33", "col4"};

} // namespace

// The values follow the field order of ForecastMonths, with m4 last. "202403" gives m3 "202312",
// m2 "202401", m1 "202402", m "202403" and m4 "202311".
ForecastMonths ForecastMonthsOf(const QString& month) {
    return {ShiftMonth(month, -3), ShiftMonth(month, -2), ShiftMonth(month, -1), month, ShiftMonth(month, -4)};
}

void WriteForecastWorkbook(QWidget* parent) {
    (void)parent;
    QString date, time;
    GetServerDate(&date, &time, true);
    const ForecastMonths m = ForecastMonthsOf(date.left(6));
    ClientDataSet* ds = dm2->cds_excel;
    OpenWith(*ds, FunnelSql("forecast"), {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("m1"), m.m1},
                                           {QStringLiteral("m2"), m.m2}, {QStringLiteral("m3"), m.m3},
                                           {QStringLiteral("m4"), m.m4}, {QStringLiteral("m"), m.m}});
    if (ds->IsEmpty()) {
        ShowPlainMessage(S("没有数据"));
        return;
    }
    QString target = SaveFileDialog(S("Excel文件（*.xlsx）|*.xlsx"), m.m, QStringLiteral("xlsx"), QString(),
                                    DesktopDir.isEmpty() ? GetDesktopDir() : DesktopDir);
    // A blank name means the dialog was cancelled.
    if (target.trimmed().isEmpty()) return;
    // The test ignores case: "plan" becomes "plan.xlsx", while "Plan.XLSX" stays as it is.
    if (!target.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) target += QStringLiteral(".xlsx");
    Workbook book;
    QString error;
    const QString templateFile = QDir(GetExeDir()).filePath(QStringLiteral("excel/mb1.xlsx"));
    if (!book.load(templateFile, &error) || book.sheets.isEmpty())
        throw DataSetError(S("模板文件 ") + templateFile + S(" 无法打开：") + error);
    Sheet& sheet = book.sheets[0];
    sheet.setValue(0, 0, S("零售目标预测和分解工具(") + m.m + QLatin1Char(')'));
    // Indexes count from 0, so the months head B2, F2, J2 and N2, oldest first. They stand four
    // columns apart because kColumns holds four values for each of the first three groups and a
    // single one for the last.
    sheet.setValue(1, 1, m.m3);
    sheet.setValue(1, 5, m.m2);
    sheet.setValue(1, 9, m.m1);
    sheet.setValue(1, 13, m.m);
    int n = 0;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        ++n;
        const int row = n + 2; // sheet row n + 3
        // The first record fills the row the template already has, sheet row 4. Each later one
        // gets an inserted row, so that whatever the template holds below moves down instead of
        // being overwritten.
        if (n > 1) sheet.insertRows(row, 1);
        const CellRange cells{row, 0, row, 25};
        sheet.setBorders(cells, CellFormat::HairLine);
        sheet.formatRange(cells, [](CellFormat& f) { f.alignment = Qt::AlignCenter; });
        sheet.rowHeights[row] = 16;
        sheet.setValue(row, 0, ds->FieldByName(QStringLiteral("czy")).AsString().trimmed());
        for (int c = 0; c < 13; ++c) {
            const QString text = ds->FieldByName(QLatin1String(kColumns[c])).AsString().trimmed();
            bool number = false;
            const double value = text.toDouble(&number);
            // Numeric text goes in as a number so that formulas can calculate with it, and an
            // empty value as 0. Other text is kept as text.
            sheet.setValue(row, c + 1, text.isEmpty() ? QVariant(0.0) : number ? QVariant(value) : QVariant(text));
        }
    }
    if (!book.save(target, &error)) throw DataSetError(error);
    ShowPlainMessage(S("打印完成！"));
}

} // namespace tarvik
