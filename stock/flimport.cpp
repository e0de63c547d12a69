/*
 * Turns the first sheet of a workbook into rebate rows of the logged-in dealer, and writes the
 * empty template under the same headings. An import refuses an unreadable file, foreign titles or
 * a missing first line before it touches the shared dataset cds_jxsfl. It then loads the dealer's
 * rebates there, checks and appends line by line, and sends the new rows with one ApplyChanges at
 * the end. Since nothing is sent earlier, cancelling the pending updates is enough to undo a
 * half-read file.
 */
#include "stock/flimport.h"

#include "core/datam.h"
#include "core/importchecks.h"
#include "core/importtemplate.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/office/spreadsheet.h"
#include "platform/text/utf8.h"
#include "platform/ui/dialogs.h"
#include "stock/flsql.h"

#include <QDate>
#include <QSet>

namespace tarvik {

namespace {

// The refusal of a row, or empty when the row can be booked; the date is rewritten as "yyyymmdd"
// when it was given with "-".
QString rebateRowRefusal(int row, const QString& amount, QString& date) {
    const QString at = S("第") + QString::number(row);
    if (amount.isEmpty()) return at + S("行返利金额为空，请核查！");
    bool ok = false;
    const double je = amount.toDouble(&ok);
    if (!ok) return at + S("行返利金额格式有误，请核查！");
    // Just zero is refused: a negative amount such as -200 passes.
    if (je == 0.0) return at + S("行返利金额为0，请核查！");
    // Months and days may have one digit: "2013-1-5" becomes "20130105". Text without "-" goes on
    // as it stands.
    if (date.contains(u'-')) {
        const QDate d = QDate::fromString(date, QStringLiteral("yyyy-M-d"));
        if (!d.isValid()) return at + S("行日期格式有误，请核查！") + S("\n\n") + S("日期格式：2013-12-31");
        date = d.toString(QStringLiteral("yyyyMMdd"));
    }
    return QString();
}

// The separator keeps apart pairs that would otherwise join to the same text, such as "A1" with
// "2B" and "A12" with "B".
QString rebateKey(const QString& dph, const QString& fllx) {
    return dph + QChar(0x1f) + fllx;
}

} // namespace

// The order is binding: ImportRebates reads the cells by these positions, 0 to 4, and takes the
// heading for a width refusal by the same index.
const QStringList& RebateImportHeadings() {
    static const QStringList headings{S("底盘号"), S("返利类型"), S("返利日期"), S("金额"), S("备注")};
    return headings;
}

QString WriteRebateImportTemplate(const QString& folder) {
    return WriteImportTemplate(folder, S("返利处理导入模板"), QStringLiteral("Sheet1"), RebateImportHeadings());
}

bool ImportRebates(const QString& path) {
    QString today;
    GetServerDate(&today, nullptr);
    Workbook book;
    QString error;
    if (!book.load(path, &error) || book.sheets.isEmpty()) {
        MessageBox(error, S("警告"), MsgIcon::Warning);
        return false;
    }
    const Sheet& sheet = book.sheets[0];
    const QString notTemplate = TemplateTitlesRefusal(sheet, RebateImportHeadings());
    if (!notTemplate.isEmpty()) {
        MessageBox(notTemplate, S("警告"), MsgIcon::Warning);
        return false;
    }
    // Row 0 holds the titles. This is the same test that ends the loop below, so a file without a
    // first line is told as empty instead of imported with no rows.
    if (sheet.text(1, 0).trimmed().isEmpty() || sheet.text(1, 1).trimmed().isEmpty()) {
        MessageBox(NoImportLinesText(), S("提示"), MsgIcon::Information);
        return false;
    }
    ClientDataSet& ds = *dm->cds_jxsfl;
    // A filter left on by another user of the dataset would hide booked rows from the loop below,
    // and their pairs would be booked twice.
    ds.SetFiltered(false);
    OpenWith(ds, RebateSql("fl_list"), {{QStringLiteral("jxsh"), DealerCode}});
    // What is booked already, and what this file books: a pair seen again is left out.
    QSet<QString> booked;
    for (ds.First(); !ds.Eof(); ds.Next())
        booked.insert(rebateKey(ds.FieldByName(QStringLiteral("dph")).AsString(),
                                ds.FieldByName(QStringLiteral("fllx")).AsString()));
    const ImportColumnWidths widths(ds);
    Field& dph = ds.FieldByName(QStringLiteral("dph"));
    Field& fllx = ds.FieldByName(QStringLiteral("fllx"));
    Field& jxsh = ds.FieldByName(QStringLiteral("jxsh"));
    Field& flrq = ds.FieldByName(QStringLiteral("flrq"));
    Field& je = ds.FieldByName(QStringLiteral("je"));
    Field& memo = ds.FieldByName(QStringLiteral("memo"));
    Field& czy = ds.FieldByName(QStringLiteral("czy"));
    Field& rq = ds.FieldByName(QStringLiteral("rq"));
    Field& zt = ds.FieldByName(QStringLiteral("zt"));
    // The first line without chassis number or type ends the import; lines below such a gap are
    // not read.
    for (int r = 1;; ++r) {
        const QString chassis = sheet.text(r, 0).trimmed(), type = sheet.text(r, 1).trimmed();
        if (chassis.isEmpty() || type.isEmpty()) break;
        QString date = sheet.text(r, 2).trimmed();
        const QString amount = sheet.text(r, 3).trimmed();
        const QString remark = sheet.text(r, 4).trimmed();
        // Sheet rows count from 0, so r + 1 is the row number the operator sees: the first data
        // line is reported as row 2.
        QString refusal = rebateRowRefusal(r + 1, amount, date);
        const QString fields[] = {QStringLiteral("dph"), QStringLiteral("fllx"), QStringLiteral("flrq"),
                                  QString(), QStringLiteral("memo")};
        // Built after the refusal call, so the width check measures the rewritten date, 8
        // characters instead of 10. The amount has no field name and is passed over.
        const QString values[] = {chassis, type, date, amount, remark};
        for (int c = 0; c < 5 && refusal.isEmpty(); ++c)
            if (!fields[c].isEmpty()) {
                const QString tooLong = widths.refusal(fields[c], RebateImportHeadings()[c], values[c]);
                if (!tooLong.isEmpty()) refusal = ImportLinePrefix(r) + tooLong + S("未导入任何数据。");
            }
        if (!refusal.isEmpty()) {
            // Nothing of the file is written.
            ds.CancelUpdates();
            MessageBox(refusal, S("警告"), MsgIcon::Warning);
            return false;
        }
        const QString key = rebateKey(chassis, type);
        // The checks come first, so a bad amount stops the import even in a line that would be
        // left out here.
        if (booked.contains(key)) continue;
        booked.insert(key);
        ds.Append();
        dph.SetAsString(chassis);
        fllx.SetAsString(type);
        jxsh.SetAsString(DealerCode);
        flrq.SetAsString(date);
        je.SetAsFloat(amount.toDouble());
        memo.SetAsString(remark);
        czy.SetAsString(OperatorName);
        rq.SetAsString(today);
        // The same state a save in the rebate editor writes, so imported rows can be approved
        // there.
        zt.SetAsString(QStringLiteral("1"));
        ds.Post();
    }
    if (!ApplyChanges(ds)) {
        // The server wrote none of them; the rows go with the failed attempt.
        ds.CancelUpdates();
        return false;
    }
    ShowInfo(S("返利信息导入完毕！"));
    return true;
}

} // namespace tarvik
