#pragma once

// The workbooks of the stock-sales reports, filled from their templates in "excel" beside the
// program and saved on the desktop:
// - the daily report "销售日报(yyyymm).xls" from "销售日报_模板.xls": on the sheet "日报" one block
//   of 34 rows per series (a copy of the template's block A44:AB77) with a row per day, the
//   block's total row and the month summary of all series in rows 11 to 43; on the second sheet a
//   row of formulas per series;
// - the monthly report "汽车销售报表.xls" from "汽车销售报表_模板.xls": a row of 35 cells per
//   series, model and colour, the domestic ones first.

#include <QString>
#include <functional>

namespace tarvik {

class ClientDataSet;

// The daily report's workbook of one month from the rows of a run of the daily stock-sales report
// grouped by series and counted by day (only rows whose 日期 begins with the month count).
// `endDay` is "dd". Answers the series written; 0 with *error when the template cannot be read or
// the workbook not saved, -1 when no row of the month was found. `progress` hears the steps.
int WriteDailyStockSalesBook(ClientDataSet& rows, const QString& month, const QString& endDay,
                             const QString& templatePath, const QString& target, QString* error,
                             const std::function<void(const QString&)>& progress = {});

// The monthly report's workbook of the rows of jxsjxc (the current row names the dealer and the
// month in the heading). False with *error when the template cannot be read or the file not saved.
bool WriteMonthlyStockSalesBook(ClientDataSet& rows, const QString& templatePath, const QString& target,
                                QString* error);

// The first row of the daily report's blocks and their height.
constexpr int kDailyBlockFirstRow = 44; // counted from 1
constexpr int kDailyBlockRows = 34;

} // namespace tarvik
