#pragma once

// The retail target forecast workbook: for every salesperson of the dealer, the prospect funnel of
// the last three complete months and the prospects carried into the current month, written into a
// copy of the template "mb1.xlsx" (folder "excel" beside the program), which turns them into the
// forecast and its breakdown.

#include <QString>

class QWidget;

namespace tarvik {

// The months of the workbook for the server month M ("yyyymm"): M-3, M-2, M-1, M and M-4.
struct ForecastMonths {
    QString m3, m2, m1, m, m4;
};
ForecastMonths ForecastMonthsOf(const QString& month);

// "预测": reads the funnel, asks where to save, fills the template and saves it as .xlsx.
void WriteForecastWorkbook(QWidget* parent);

} // namespace tarvik
