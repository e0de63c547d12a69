/*
 * Brings vehicles from a workbook into the vehicle records and the stock, and writes the empty
 * template for it. The workbook must match the template's titles; its rows are then read into
 * named parameters, checked, and inserted or updated depending on whether the chassis number is
 * known. Each row has its own transaction, so one refused row does not undo the others. The
 * outcome goes into the row's own line of the workbook, and the refusals are also gathered and
 * told at the end.
 */
#include "stock/kcimport.h"

#include "core/datam.h"
#include "core/importchecks.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/logcategories.h"
#include "platform/office/spreadsheet.h"
#include "platform/remote/appserverconnection.h"
#include "platform/ui/dialogs.h"
#include "platform/win/system.h"
#include "stock/kcrules.h"
#include "stock/kcsql.h"
#include "platform/text/utf8.h"

#include <QDate>
#include <QDateTime>
#include <QDir>

namespace tarvik {

namespace {


// Matched by position with kColumns: moving a title means moving its column name and the column
// numbers used in ImportStockVehicles. The titles also head the template, serve to check a
// workbook and name the column in a refusal.
const char* const kTitles[29] = {"底盘号(必填)",
                                 "物料号(必填)",
                                 "车系(必填)",
                                 "型号(必填)",
                                 "配置",
                                 "颜色(必填)",
                                 "内饰",
                                 "发动机号",
                                 "新车编号",
                                 "合格证号",
                                 "生产日期(必填)",
                                 "仓库",
                                 "库位",
                                 "验收人",
                                 "验收入库时间(必填)",
                                 "销售指导价(必填)",
                                 "进价(必填)",
                                 "选装件",
                                 "批次号",
                                 "二级网点号",
                                 "备注",
                                 "是否三方协议",
                                 "三方发票号码",
                                 "三方出票日期",
                                 "三方票据周期",
                                 "票据是否已平",
                                 "赎证日期",
                                 "结算日期",
                                 "品牌"};

// The update names of columns 1 to 29 (column 30 is read and not used).
const char* const kColumns[29] = {"dph",    "wlh",  "cx",     "xh",     "pzlx", "ys",    "ns",     "fdjh",
                                  "bsxh",   "hgzh", "scrq",   "ck",     "kw",   "ysr",   "ysrksj", "xsj",
                                  "jj",     "xzj",  "pch",    "fgsh",   "bz",   "sfxyc", "sffph",  "sffprq",
                                  "sfcpzq", "sfzt", "sfszrq", "sfjsrq", "pp"};

// A date typed with dashes becomes digits; kept as typed when it does not convert.
QString dateCell(const QString& text, bool stamp) {
    // Text without a dash, such as 20240305, is taken to be in digits already.
    if (!text.contains(QLatin1Char('-'))) return text;
    if (stamp) {
        // The first format that fits wins. "2024-3-5 8:30" fits the third and gives
        // 20240305083000; a day alone gets midnight, so "2024-3-5" gives 20240305000000.
        for (const char* f : {"yyyy-M-d H:m:s", "yyyy-MM-dd HH:mm:ss", "yyyy-M-d H:m", "yyyy-M-d"}) {
            const QDateTime t = QDateTime::fromString(text, QLatin1String(f));
            if (t.isValid()) return t.toString(QStringLiteral("yyyyMMddHHmmss"));
        }
        return text;
    }
    // The cut drops a time behind a full date: "2024-12-05 08:30" gives 20241205.
    const QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-M-d"));
    return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : text;
}

// Text that is no number is passed on as typed, so it is not silently turned into 0.
QVariant amount(const QString& text) {
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? QVariant(v) : QVariant(text);
}

// The named statements with the row's values they name, in one server transaction.
bool runTogether(const QStringList& names, const Params& row) {
    // The statements run in the order of the names, all or none.
    QVector<QPair<QString, Params>> statements;
    for (const QString& name : names) {
        const QString sql = StockSql(name.toLatin1().constData());
        statements.append({sql, ParamsUsedBy(sql, row)});
    }
    return RunInOneTransaction(statements);
}

// The first of the row's values that does not fit its column in the vehicle records or the stock,
// as the row's reason; empty when all fit.
QString tooLongRefusal(const ImportColumnWidths& records, const ImportColumnWidths& stock, const Params& row) {
    // Goes by position, so the row must start with the 29 columns in the order of kColumns; values
    // added later belong behind them.
    for (int c = 0; c < 29; ++c) {
        const QVariant& v = row[c].value;
        if (v.typeId() != QMetaType::QString) continue;
        const QString field = QLatin1String(kColumns[c]);
        // Picks the table with the smaller limit, where a width of 0 or less means no known limit.
        // Records 20 and stock 30 give records; records 0 and stock 30 give stock.
        const ImportColumnWidths& narrower =
            records.width(field) > 0 && (stock.width(field) <= 0 || records.width(field) < stock.width(field)) ? records
                                                                                                             : stock;
        const QString refused = narrower.refusal(field, S(kTitles[c]), v.toString());
        if (!refused.isEmpty()) return refused;
    }
    return {};
}

} // namespace

QStringList StockImportTitles() {
    QStringList titles;
    for (const char* t : kTitles)
        titles << S(t);
    return titles;
}

// Returns the path of the saved template, or an empty string when it could not be written.
QString WriteStockImportTemplate(const QString& desktopDir) {
    Workbook wb;
    Sheet& sheet = wb.addSheet(QStringLiteral("sheet1"));
    const QStringList titles = StockImportTitles();
    for (int i = 0; i < titles.size(); ++i)
        sheet.setValue(0, i, titles[i]);
    const QString path = QDir(desktopDir).filePath(S("库存车辆导入模板.xls"));
    if (!wb.save(path)) {
        ShowInfo(S("创建 Excel 对象出错，请检查你的系统是否安装了 Microsoft Excel 2000以上版本！"));
        return QString();
    }
    ShowInfo(S("库存车辆导入模板") + S("已经保存到您的桌面上！ "));
    return path;
}

// False means the workbook could not be read, did not match the template, or the run stopped at a
// row without a price. Refused rows alone still give true.
bool ImportStockVehicles(const QString& path) {
    Workbook wb;
    QString error;
    if (!wb.load(path, &error) || wb.sheets.isEmpty()) {
        MessageBox(error, S("提示"), MsgIcon::Information);
        return false;
    }
    Sheet& sheet = wb.sheets[0];
    if (!SheetMatchesTemplate(sheet, StockImportTitles())) return false;
    PrivateQuery recordTable, stockTable;
    // The condition is never true, so no rows come back, only the column definitions from which
    // the widths are taken.
    recordTable.open(QStringLiteral("select * from clmxzk where 1 = 0"));
    stockTable.open(QStringLiteral("select * from jxs_clkc where 1 = 0"));
    const ImportColumnWidths recordWidths(recordTable.ds()), stockWidths(stockTable.ds());
    QStringList refusals; // of the rows not imported, told at the end
    bool complete = true;
    // Row 0 holds the titles. The first row with an empty chassis number ends the import, even
    // when more rows follow.
    for (int r = 1; !sheet.text(r, 0).trimmed().isEmpty(); ++r) {
        Params row;
        for (int c = 0; c < 29; ++c) {
            QString v = sheet.text(r, c).trimmed();
            // Counted from 0: 10, 23, 26 and 27 are the plain dates scrq, sffprq, sfszrq and
            // sfjsrq; 14 is the receipt time ysrksj, which needs a full stamp.
            if (c == 10 || c == 23 || c == 26 || c == 27) v = dateCell(v, false);
            if (c == 14) v = dateCell(v, true);
            row.append(Param{QLatin1String(kColumns[c]), v});
        }
        // Finds a value by name, adding an empty one when there is none. Adding may move the
        // stored values, so don't hold a returned reference across a call with a new name.
        auto at = [&row](const char* name) -> QVariant& {
            for (Param& p : row)
                if (p.name == QLatin1String(name)) return p.value;
            row.append(Param{QLatin1String(name), QVariant()});
            return row.last().value;
        };
        // A missing price, here or below, stops the whole run and not just this row. Rows before
        // it stay imported, as each was committed by itself, and the workbook is still saved with
        // their outcomes.
        if (at("xsj").toString().isEmpty()) {
            MessageBox(S("销售指导价不能为空！"), S("提示"), MsgIcon::Warning);
            complete = false;
            break;
        }
        if (at("jj").toString().isEmpty()) {
            MessageBox(S("进价不能为空！"), S("提示"), MsgIcon::Warning);
            complete = false;
            break;
        }
        // Must come before the prices are converted, because only text values are checked for
        // width.
        if (const QString tooLong = tooLongRefusal(recordWidths, stockWidths, row); !tooLong.isEmpty()) {
            // Counted from 0, this is the column after the 29 data columns and the unused one, so
            // no input is overwritten.
            sheet.setValue(r, 30, S("导入失败！"));
            refusals << ImportLinePrefix(r) + tooLong;
            continue;
        }
        at("xsj") = amount(at("xsj").toString());
        at("jj") = amount(at("jj").toString());
        at("jxsh") = DealerCode;
        QString result;
        try {
            int known = 0;
            QueryInteger(StockSql("kcimp_known"), QStringLiteral("n"), known,
                         {{QStringLiteral("dph"), at("dph")}});
            // An unknown chassis number gets its record and stock row in one transaction, so
            // neither exists without the other; a known one is only updated.
            if (known == 0) {
                const bool ok = runTogether({QStringLiteral("kcimp_record"), QStringLiteral("kcimp_stock"),
                                             QStringLiteral("kcimp_stock_after")},
                                            row);
                result = ok ? S("插入成功") : S("插入失败");
            } else {
                const bool ok = runTogether({QStringLiteral("kcimp_update")}, row);
                result = ok ? S("更新成功") : S("更新失败");
            }
        } catch (const std::exception&) {
            // Caught inside the loop, so an error in one row is logged and marked there and the
            // next row is still tried.
            LogCaught();
            result = S("导入失败！");
        }
        if (result != S("插入成功") && result != S("更新成功")) refusals << ImportLinePrefix(r) + result;
        sheet.setValue(r, 30, result);
    }
    // The outcome of each row shows in the workbook.
    if (wb.save(path, &error)) ShellOpen(path);
    TellRefusedLines(refusals);
    return complete;
}

} // namespace tarvik
