/*
 * Turns workbook rows, a copied tab-separated grid and a referral query into ImportRow records and
 * writes them as prospects. The code for each source fills in a row's number, its values and the
 * fields it may change in an existing prospect. writeRows then looks the numbers up among the
 * dealer's prospects, edits or appends each row, and sends them together in one ApplyUpdates. A
 * row that cannot be read or stored throws RowRefused before that call, so nothing of its batch is
 * sent. Workbooks pass through runImport, which also fills the status column; the clipboard and
 * referral paths call writeRows themselves and report by message box.
 */
#include "prospects/gkjdimport.h"

#include "core/configure.h"
#include "core/datam.h"
#include "core/importchecks.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/applyerrors.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/data/querybuilder.h"
#include "platform/office/spreadsheet.h"
#include "platform/text/gbk.h"
#include "platform/text/utf8.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/workforms.h"
#include "platform/win/system.h"
#include "prospects/khlistsql.h"
#include "prospects/prospectcolumns.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <optional>

namespace tarvik {

namespace {


// A workbook row turned into prospect values.
struct ImportRow {
    // Messages add 1 to match the row numbers a spreadsheet shows. For copied text it is the index
    // of the line, and for a referral it stays 0.
    int line = 0; // row of the sheet (from 0)
    QString zyh;
    QVector<QPair<QString, QString>> values; // written into a new prospect
    // Names here must also occur in values: when the number exists, writeRows walks values and
    // skips each pair that is not listed.
    QStringList updateFields;                // written into an existing one (none: insert only)
    // Set by writeRows and read by finishWorkbook to word the status as an update or an insert. A
    // row that writeRows never reached keeps false.
    bool updated = false;
};

// The import stops at a row: the operator is told why and nothing is written.
struct RowRefused {
    int line;
    // runImport appends a sentence saying that nothing was imported, so the text has to end in a
    // comma or a full stop.
    QString message;
};

// What a cell of the sheet holds, as text.
QString cellText(const Sheet& sheet, int row, int column) {
    return sheet.text(row, column).trimmed();
}

// A date-time cell: a date value of the sheet or a date text as the workstation writes it.
std::optional<QDateTime> cellDateTime(const Sheet& sheet, int row, int column) {
    const QVariant v = sheet.value(row, column);
    // Typed date cells are taken before any text parsing; a pure date becomes midnight of that
    // day.
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime();
    if (v.metaType().id() == QMetaType::QDate) return v.toDate().startOfDay();
    const QString t = v.toString().trimmed();
    // The first format that fits the whole text wins. "2024-03-15 9:05" fails the three formats
    // before it and is read by "yyyy-MM-dd H:mm"; "2024/3/15" is read by "yyyy/M/d" and gets
    // midnight as its time.
    for (const char* format :
         {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd H:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd H:mm",
          "yyyy/M/d H:mm:ss", "yyyy/M/d H:mm", "yyyy-M-d", "yyyy/M/d", "yyyyMMdd"}) {
        const QDateTime d = QDateTime::fromString(t, QLatin1String(format));
        if (d.isValid()) return d;
    }
    return std::nullopt;
}

// An empty cell matches no format and is refused like a wrong one. Callers with an optional column
// must therefore test the cell for emptiness before they call this.
QDateTime requiredDateTime(const Sheet& sheet, int row, int column) {
    const std::optional<QDateTime> d = cellDateTime(sheet, row, column);
    if (!d)
        throw RowRefused{row, S("第%1行%2列的日期时间“%3”无法识别。")
                                  .arg(row + 1)
                                  .arg(ColumnLetters(column), sheet.text(row, column).trimmed())};
    return *d;
}

// A date cell of the generic layout: a date becomes "yyyymmdd", other text stays as it is.
QString dateText(const Sheet& sheet, int row, int column) {
    const QVariant v = sheet.value(row, column);
    if (v.metaType().id() == QMetaType::QDate || v.metaType().id() == QMetaType::QDateTime)
        return v.toDate().toString(QStringLiteral("yyyyMMdd"));
    const QString t = cellText(sheet, row, column);
    // The pattern admits one-digit months and days: "2024/3/5" gives "20240305". "2024-2-30" fits
    // the pattern but is no valid date, so it is returned as typed.
    static const QRegularExpression dashed(QStringLiteral("^(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})$"));
    const QRegularExpressionMatch m = dashed.match(t);
    if (!m.hasMatch()) return t;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : t;
}

// A date text as the workstation writes it, as "yyyymmdd" (unchanged when it is no date).
QString compactDate(const QString& text) {
    // Any time of day is dropped: "2024/3/5 9:30" fits the last format and gives "20240305".
    for (const char* format :
         {"yyyy-M-d", "yyyy/M/d", "yyyyMMdd", "yyyy-M-d H:mm:ss", "yyyy/M/d H:mm:ss", "yyyy/M/d H:mm"}) {
        const QDateTime d = QDateTime::fromString(text, QLatin1String(format));
        if (d.isValid()) return d.toString(QStringLiteral("yyyyMMdd"));
    }
    return text;
}

QString newProspectNumber() {
    PrivateQuery q;
    // mid(2, 4) takes the third to sixth characters of today's text; from a yyyymmdd text such as
    // 20240315 that would be "2403". The query answers the rest of the number, and the letter G
    // goes in front.
    q.open(KhListSql("prospect_number"),
           {{QStringLiteral("rq"), ProspectToday().mid(2, 4)}, {QStringLiteral("jxsh"), DealerCode}});
    return QStringLiteral("G") + q.text(QStringLiteral("ddh"));
}

// The dataset the rows are written through: the prospects of the file's numbers that the dealer
// holds already (none when the layout only inserts).
void openTarget(ClientDataSet& ds, const QVector<ImportRow>& rows, bool updates) {
    ds.SetRemoteServer(dm->SocketConnection1);
    ds.SetProviderName(QStringLiteral("dsp_gkjd"));
    QStringList keys;
    // A number repeated in the file is looked up once.
    for (const ImportRow& r : rows)
        if (!keys.contains(r.zyh)) keys << r.zyh;
    // With updates off no existing prospect is loaded, so writeRows can only append to this
    // dataset.
    if (!updates || keys.isEmpty()) {
        OpenWith(ds, KhListSql("prospect_empty"));
        return;
    }
    QueryBuilder q(KhListSql("prospects"));
    // Filtering by dealer as well as by number keeps a prospect of another dealer that has the
    // same number out of the dataset, and so out of reach of the edits.
    q.where(QStringLiteral("jxsh = :jxsh"), {{QStringLiteral("jxsh"), DealerCode}});
    WhereIn(q, QStringLiteral("zyh"), keys);
    q.applyTo(ds);
    ds.Open();
}

// Puts one text value into the current record of ds, which must be in edit or insert state.
// Refusals are thrown while the rows are still held locally, so a single bad value stops the whole
// batch before ApplyUpdates.
void assign(ClientDataSet& ds, const ImportRow& row, const QString& field, const QString& value) {
    Field* f = ds.FindField(field);
    // A field the dataset does not have is passed over without a message, so a misspelt name in a
    // layout loses its column silently.
    if (!f) return;
    const bool text = f->DataType() == FieldType::String || f->DataType() == FieldType::FixedChar;
    // Length is measured in GBK, where a Chinese character takes two bytes: a field of size 10
    // holds five of them, and a sixth refuses the row. A size of 0 switches the check off.
    if (text && f->Size() > 0 && GbkLength(value) > f->Size())
        throw RowRefused{
            row.line,
            S("第%1行的“%2”超过%3个字符。").arg(row.line + 1).arg(ProspectLabel(field)).arg(f->Size())};
    const FieldType type = f->DataType();
    const bool number = type == FieldType::Integer || type == FieldType::LargeInt ||
                        type == FieldType::Float || type == FieldType::Bcd;
    // An empty value passes this check and is cleared to null further down.
    if (number && !value.isEmpty()) {
        bool ok = false;
        value.toDouble(&ok);
        if (!ok)
            throw RowRefused{row.line,
                             S("第%1行的“%2”不是数值。").arg(row.line + 1).arg(ProspectLabel(field))};
    }
    // Empty text is stored as an empty string in text fields, but a number or date field has no
    // such value and is set to null.
    if (value.isEmpty() && !text)
        f->Clear();
    else
        f->SetAsString(value);
}

// Writes the rows in one apply: all of them or none. Answers the line of the row the server
// refused, or -1.
int writeRows(QVector<ImportRow>& rows, bool updates) {
    ClientDataSet ds;
    openTarget(ds, rows, updates);
    for (ImportRow& row : rows) {
        // Locate also finds rows posted earlier in this loop. With updates on, the second of two
        // file rows with the same number therefore edits the first instead of adding a duplicate,
        // and only its updateFields take effect.
        const bool exists = updates && ds.Locate(QStringLiteral("zyh"), row.zyh);
        row.updated = exists;
        if (exists) {
            ds.Edit();
            for (const auto& [field, value] : row.values)
                if (row.updateFields.contains(field)) assign(ds, row, field, value);
        } else {
            ds.Append();
            for (const auto& [field, value] : row.values)
                assign(ds, row, field, value);
        }
        ds.Post();
    }
    QString refusedNumber;
    // Only the first refused record is remembered, since one line is all that is reported. Skip
    // leaves the record unresolved and lets the apply finish with its error count.
    ds.OnReconcileError = [&](ClientDataSet& d, const QString&, RowChange::Kind) {
        if (refusedNumber.isEmpty())
            refusedNumber = d.FieldByName(QStringLiteral("zyh")).AsString().trimmed();
        return ReconcileAction::Skip;
    };
    // An allowance of 0 errors makes the apply all or nothing; a result of 0 means that the server
    // took every row.
    if (ds.ApplyUpdates(0) == 0) return -1;
    // The number is trimmed in the handler, so it is compared with row.zyh without padding. If
    // several rows share it, the first one is named.
    for (const ImportRow& row : rows)
        if (row.zyh == refusedNumber) return row.line;
    // Reached when no row carries the refused number. The first row then stands for the failure,
    // because -1 would tell the callers that the write succeeded.
    return rows.isEmpty() ? -1 : rows.first().line;
}

// The outcome into the status column, the workbook saved and shown to the operator.
void finishWorkbook(Workbook& wb, const QString& path, const QVector<ImportRow>& rows, int statusColumn,
                    int failedLine) {
    Sheet& sheet = wb.sheets.first();
    for (const ImportRow& r : rows) {
        // After a failure only the failing row gets a status; the others are left blank although
        // they were not written either. On success failedLine is -1 and every row is marked.
        if (failedLine >= 0 && r.line != failedLine) continue;
        const bool ok = failedLine < 0;
        sheet.setValue(r.line, statusColumn,
                       r.updated ? (ok ? S("更新成功") : S("更新失败"))
                                 : (ok ? S("插入成功") : S("插入失败")));
    }
    // The workbook is opened for the operator only if it could be saved; a failed save shows no
    // message here.
    if (wb.save(path)) ShellOpen(path);
}

// Runs the rows of a layout: the failure is told, the status written, the workbook shown.
int runImport(Workbook& wb, const QString& path, QWidget* busyArea, int statusColumn, bool updates,
              const std::function<QVector<ImportRow>(const Sheet&)>& readRows) {
    BusyScope busy(busyArea ? busyArea : QApplication::activeWindow(), S("正在导入数据,请耐心等待"));
    QVector<ImportRow> rows;
    int failedLine = -1;
    try {
        // Reading is finished before anything is written, so a refusal in the last row still
        // leaves the database untouched. Only RowRefused is caught below; other errors pass on to
        // the caller.
        rows = readRows(wb.sheets.first());
        if (rows.isEmpty()) {
            MessageBox(NoImportLinesText(), S("提示"), MsgIcon::Information);
            finishWorkbook(wb, path, rows, statusColumn, -1);
            return 0;
        }
        failedLine = writeRows(rows, updates);
        if (failedLine >= 0)
            MessageBox(S("第%1行数据保存失败，全部数据都没有导入。").arg(failedLine + 1), S("提示"),
                       MsgIcon::Warning);
    } catch (const RowRefused& refused) {
        LogCaught();
        MessageBox(refused.message + S("全部数据都没有导入。"), S("提示"), MsgIcon::Warning);
        // The rows read so far may be incomplete, or missing altogether if the reader threw, so a
        // stand-alone row carries the line to finishWorkbook. Its updated flag is false, hence the
        // status is worded as a failed insert.
        ImportRow marker;
        marker.line = refused.line;
        finishWorkbook(wb, path, {marker}, statusColumn, refused.line);
        return 0;
    }
    finishWorkbook(wb, path, rows, statusColumn, failedLine);
    return failedLine >= 0 ? 0 : int(rows.size());
}

// --- the layouts

QVector<ImportRow> genericRows(const Sheet& sheet) {
    struct Map {
        int column;
        const char* field;
    };
    static const Map maps[] = {
        {ColumnNumber("B"), "lffs"},   {ColumnNumber("C"), "jqrq"}, {ColumnNumber("D"), "czy"},
        {ColumnNumber("E"), "khdw"},   {ColumnNumber("F"), "lxdh"}, {ColumnNumber("G"), "sxrs"},
        {ColumnNumber("J"), "xcgjrq"}, {ColumnNumber("K"), "cx"},   {ColumnNumber("L"), "xh"},
        {ColumnNumber("M"), "ys"},     {ColumnNumber("N"), "khlb"}, {ColumnNumber("O"), "gcxz"},
        {ColumnNumber("P"), "xxly"},   {ColumnNumber("Q"), "sj"},   {ColumnNumber("R"), "bz"}};
    QVector<ImportRow> rows;
    QString date, time;
    // Read once before the loop, so all rows of one import carry the same last follow-up time.
    GetServerDate(&date, &time, true);
    // Row 0 holds the titles. The first row with an empty column B ends the import, so rows below
    // a gap are not read.
    for (int r = 1; r < sheet.rowCount() && !cellText(sheet, r, ColumnNumber("B")).isEmpty(); ++r) {
        bool ok = false;
        // Must be a whole number: "2" passes, while "2.5" or an empty cell refuses the import.
        cellText(sheet, r, ColumnNumber("G")).toInt(&ok);
        if (!ok) {
            ShowPlainMessage(S("请输入数值！！"));
            throw RowRefused{r, S("第%1行的人数不是整数，").arg(r + 1)};
        }
        ImportRow row;
        row.line = r;
        row.zyh = newProspectNumber();
        for (const Map& m : maps) {
            const QString field = QLatin1String(m.field);
            const bool isDate = field == QLatin1String("jqrq") || field == QLatin1String("xcgjrq");
            row.values.append({field, isDate ? dateText(sheet, r, m.column) : cellText(sheet, r, m.column)});
        }
        // Values the sheet does not supply. updateFields stays empty because this layout runs with
        // updates off and gives every row a new number.
        row.values += QVector<QPair<QString, QString>>{
            {QStringLiteral("zyh"), row.zyh},       {QStringLiteral("jxsh"), DealerCode},
            {QStringLiteral("zhjg"), S("待定")},    {QStringLiteral("qh"), DealerAreaCode},
            {QStringLiteral("sf"), DealerProvince}, {QStringLiteral("cs"), DealerCity},
            {QStringLiteral("yb"), DealerPostcode}, {QStringLiteral("gcyq"), S("近期")},
            {QStringLiteral("zhgjsj"), date + time}};
        rows.append(row);
    }
    return rows;
}

QString ymd(const QDateTime& d) {
    return d.toString(QStringLiteral("yyyyMMdd"));
}

// Without an AM/PM mark hh counts to 23, so 14:05:09 gives "140509"; a cell with only a date gives
// "000000".
QString hms(const QDateTime& d) {
    return d.toString(QStringLiteral("hhmmss"));
}

// Columns T and AB are mandatory: a row that has a key in E but lacks one of these dates stops the
// import. Reading ends at the first row with an empty E.
QVector<ImportRow> bentengRows(const Sheet& sheet) {
    QVector<ImportRow> rows;
    for (int r = 1; r < sheet.rowCount() && !cellText(sheet, r, ColumnNumber("E")).isEmpty(); ++r) {
        const QString key = cellText(sheet, r, ColumnNumber("E"));
        const QDateTime next = requiredDateTime(sheet, r, ColumnNumber("T"));
        const QDateTime received = requiredDateTime(sheet, r, ColumnNumber("AB"));
        ImportRow row;
        row.line = r;
        // Builds the number from characters 7 to 12 and 15 to 18 of the key: "ABCDEF240315XX0042"
        // gives "240315" + "0042" = "2403150042". The same key has to give the same number each
        // time, or a repeated import would add the prospect again instead of updating it.
        row.zyh = key.mid(6, 6) + key.mid(14, 4);
        row.values = {{"zyh", row.zyh},
                      {"khdw", cellText(sheet, r, ColumnNumber("F"))},
                      {"xb", cellText(sheet, r, ColumnNumber("G"))},
                      {"dz", cellText(sheet, r, ColumnNumber("H"))},
                      {"lxdh", cellText(sheet, r, ColumnNumber("I"))},
                      {"dh", cellText(sheet, r, ColumnNumber("J"))},
                      {"yb", cellText(sheet, r, ColumnNumber("K"))},
                      {"cx", cellText(sheet, r, ColumnNumber("M"))},
                      {"xh", sheet.text(r, ColumnNumber("O"))},
                      {"khlb", cellText(sheet, r, ColumnNumber("S"))},
                      {"xcgjrq", ymd(next)},
                      {"czy", cellText(sheet, r, ColumnNumber("W"))},
                      {"jqrq", ymd(received)},
                      {"jqsj", hms(received)},
                      {"jxsh", DealerCode},
                      {"zhjg", S("待定")},
                      {"zhgjsj", ymd(received) + hms(received)}};
        // zhjg and zhgjsj are left out on purpose of the match: a prospect already held keeps its
        // result and last follow-up time when the file is imported again.
        row.updateFields = QStringList{"khdw", "xb",   "dz",  "lxdh", "dh",   "yb",    "cx",
                                       "xh",   "khlb", "czy", "jqrq", "jqsj", "xcgjrq"};
        rows.append(row);
    }
    return rows;
}

// Both date columns are optional, unlike in bentengRows, but a cell that is filled must hold a
// readable date. Reading ends at the first row with an empty F.
QVector<ImportRow> buickRows(const Sheet& sheet) {
    QVector<ImportRow> rows;
    for (int r = 1; r < sheet.rowCount() && !cellText(sheet, r, ColumnNumber("F")).isEmpty(); ++r) {
        const QString key = cellText(sheet, r, ColumnNumber("F"));
        QString jqrq, jqsj, zhgjsj;
        if (!cellText(sheet, r, ColumnNumber("G")).isEmpty()) {
            const QDateTime received = requiredDateTime(sheet, r, ColumnNumber("G"));
            jqrq = ymd(received);
            jqsj = hms(received);
        }
        zhgjsj = cellText(sheet, r, ColumnNumber("I")).isEmpty()
                     ? jqrq + jqsj
                     : ymd(requiredDateTime(sheet, r, ColumnNumber("I")));
        ImportRow row;
        row.line = r;
        // Takes characters 7 to 10 and 12 to 17 and drops the one between: "ABCDEF2403-000042"
        // gives "2403000042".
        row.zyh = key.mid(6, 4) + key.mid(11, 6);
        row.values = {{"zyh", row.zyh},
                      {"khdw", cellText(sheet, r, ColumnNumber("D"))},
                      {"lxdh", cellText(sheet, r, ColumnNumber("E"))},
                      {"jqrq", jqrq},
                      {"jqsj", jqsj},
                      {"khlb", cellText(sheet, r, ColumnNumber("H"))},
                      {"zhgjsj", zhgjsj},
                      {"cx", cellText(sheet, r, ColumnNumber("J"))},
                      {"xh", cellText(sheet, r, ColumnNumber("K"))},
                      {"czy", cellText(sheet, r, ColumnNumber("P"))},
                      {"jxsh", DealerCode},
                      {"zhjg", S("待定")}};
        // zhgjsj is in this list, so a repeated import does replace the last follow-up time; zhjg
        // is not, so the result of an existing prospect stays.
        row.updateFields = QStringList{"khdw", "cx", "xh", "lxdh", "khlb", "zhgjsj", "czy", "jqrq", "jqsj"};
        rows.append(row);
    }
    return rows;
}

QVector<ImportRow> bydRows(const Sheet& sheet) {
    QVector<ImportRow> rows;
    for (int r = 1; r < sheet.rowCount() && !cellText(sheet, r, ColumnNumber("AL")).isEmpty(); ++r) {
        // The contact time in W is mandatory. If Z is empty too, the call below throws on it first
        // and the refusal names column Z; otherwise the refusal says that the contact time is
        // absent.
        if (cellText(sheet, r, ColumnNumber("W")).isEmpty()) {
            if (cellText(sheet, r, ColumnNumber("Z")).isEmpty())
                requiredDateTime(sheet, r, ColumnNumber("Z"));
            throw RowRefused{r, S("第%1行没有接洽时间，").arg(r + 1)};
        }
        const QDateTime received = requiredDateTime(sheet, r, ColumnNumber("W"));
        // An empty Z falls back to the contact time in W, so this layout always supplies a last
        // follow-up time.
        const QDateTime last = cellText(sheet, r, ColumnNumber("Z")).isEmpty()
                                   ? received
                                   : requiredDateTime(sheet, r, ColumnNumber("Z"));
        QString next;
        if (!cellText(sheet, r, ColumnNumber("AA")).isEmpty())
            next = ymd(requiredDateTime(sheet, r, ColumnNumber("AA")));
        const QString contact = cellText(sheet, r, ColumnNumber("AV"));
        ImportRow row;
        row.line = r;
        row.zyh = cellText(sheet, r, ColumnNumber("AL"));
        // xxly and lxr are cut to a GBK length of 10 here, so a longer source or contact is
        // shortened. khdw gets the contact uncut and can still be refused by the length check in
        // assign.
        row.values = {{"xxly", GbkLeft(cellText(sheet, r, ColumnNumber("G")), 10)},
                      {"xb", cellText(sheet, r, ColumnNumber("J"))},
                      {"lxdh", cellText(sheet, r, ColumnNumber("L"))},
                      {"lxdh2", cellText(sheet, r, ColumnNumber("M"))},
                      {"xh", cellText(sheet, r, ColumnNumber("O"))},
                      {"cx", cellText(sheet, r, ColumnNumber("P"))},
                      {"ys", cellText(sheet, r, ColumnNumber("Q"))},
                      {"gzd", cellText(sheet, r, ColumnNumber("S"))},
                      {"czy", cellText(sheet, r, ColumnNumber("T"))},
                      {"jqrq", ymd(received)},
                      {"jqsj", hms(received)},
                      {"zhgjsj", last.toString(QStringLiteral("yyyyMMddHHmmss"))},
                      {"xcgjrq", next},
                      {"khlb", cellText(sheet, r, ColumnNumber("AC"))},
                      {"zyh", row.zyh},
                      {"gcxz", cellText(sheet, r, ColumnNumber("AQ"))},
                      {"lxr", GbkLeft(contact, 10)},
                      {"lffs", cellText(sheet, r, ColumnNumber("CF"))},
                      {"jxsh", DealerCode},
                      {"khdw", contact}};
        // Everything but the dealer and the customer name is refreshed in an existing prospect.
        // The list is derived from values, so a field added above is updated as well unless it is
        // excluded here.
        for (const auto& v : row.values)
            if (v.first != QLatin1String("jxsh") && v.first != QLatin1String("khdw"))
                row.updateFields << v.first;
        rows.append(row);
    }
    return rows;
}

} // namespace

// Used both to write the template and to check a workbook before a generic import. The order is
// tied to the column letters in genericRows, so a moved title needs its letter changed there as
// well.
QStringList ProspectTemplateTitles() {
    return {S("序号"), S("方式"),     S("接触时间"), S("接待销售顾问"), S("顾客姓名"), S("联系电话"),
            S("人数"), S("来电性质"), S("到店性质"), S("下次跟进日期"), S("意向车系"), S("意向型号"),
            S("颜色"), S("级别"),     S("购车形态"), S("渠道"),         S("试乘试驾"), S("备注")};
}

QString WriteProspectTemplate(const QString& desktopDir) {
    Workbook wb;
    Sheet& sheet = wb.addSheet(QStringLiteral("Sheet1"));
    CellFormat bold;
    bold.bold = true;
    const QStringList titles = ProspectTemplateTitles();
    for (int c = 0; c < titles.size(); ++c)
        sheet.setCell(0, c, titles[c], bold);
    const QString name = S("潜在客户模板");
    const QString path = QDir(desktopDir).filePath(name + QStringLiteral(".xls"));
    // The empty answer is the only sign of a failed save; the operator is told only of success.
    if (!wb.save(path)) return QString();
    ShowInfo(name + S("已经保存到您的桌面上！ "));
    return path;
}

void ImportProspects(QWidget* busyArea) {
    const QString path = OpenFileDialog(S("Excel文档（*.xls）|*.xls"));
    if (path.isEmpty()) return;
    ImportProspectWorkbook(path, busyArea);
}

int ImportProspectWorkbook(const QString& path, QWidget* busyArea) {
    Workbook wb;
    QString error;
    if (!wb.load(path, &error) || wb.sheets.isEmpty()) {
        ShowPlainMessage(S("读取Excel出错！！"));
        return 0;
    }
    // The number is the status column counted from 0, so 30 is AE and 91 is CN, both to the right
    // of the columns these layouts read. A brand matched here skips the title check below.
    if (DealerBrand == S("一汽奔腾")) return runImport(wb, path, busyArea, 30, true, bentengRows);
    if (DealerBrand == S("通用别克")) return runImport(wb, path, busyArea, 30, true, buickRows);
    if (DealerBrand == S("比亚迪")) return runImport(wb, path, busyArea, 91, true, bydRows);
    // The generic layout is the template's; the brands' own systems write their own titles.
    const QString notTemplate = TemplateTitlesRefusal(wb.sheets.first(), ProspectTemplateTitles());
    if (!notTemplate.isEmpty()) {
        MessageBox(notTemplate, S("提示"), MsgIcon::Warning);
        return 0;
    }
    // Column S is the first one after the 18 titles. Updates are off, so importing the same
    // workbook again adds its prospects again.
    return runImport(wb, path, busyArea, ColumnNumber("S"), false, genericRows);
}

void ReceiveClipboardProspects(QWidget* busyArea) {
    ReceiveProspectText(QApplication::clipboard()->text(), busyArea);
}

int ReceiveProspectText(const QString& text, QWidget* busyArea) {
    // The copied grid: rows by line, cells by tab.
    QVector<QStringList> lines;
    // Line ends may be CR LF, so the CR is removed before the cells are split; otherwise it would
    // stay on the last cell.
    for (const QString& line : text.split(QLatin1Char('\n')))
        lines.append(QString(line).remove(QLatin1Char('\r')).split(QLatin1Char('\t')));
    auto cell = [&](int r, const char* letters) {
        const QStringList& l = lines[r];
        const int c = ColumnNumber(letters);
        // Copied lines can be shorter than the grid, so a column past the end reads as empty.
        return c < l.size() ? l[c].trimmed() : QString();
    };
    BusyScope busy(busyArea ? busyArea : QApplication::activeWindow(), S("正在复制数据，请稍候…… "));
    QVector<ImportRow> rows;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString updated = GetServerTimeText();
    for (int r = 1; r < lines.size() && !cell(r, "B").isEmpty(); ++r) {
        const QString name = cell(r, "H") + cell(r, "I") + cell(r, "G");
        const QString visit = compactDate(cell(r, "BL"));
        // Only a cell with a bracket is taken as a salesperson: "Name(1001)" gives "Name", while
        // "Name" alone gives an empty value.
        const QString salesperson = cell(r, "Z").contains(QLatin1Char('('))
                                        ? cell(r, "Z").section(QLatin1Char('('), 0, 0)
                                        : QString();
        ImportRow row;
        row.line = r;
        row.zyh = cell(r, "B");
        row.values = {{"jxsh", DealerCode},
                      {"fgsh", BranchCode},
                      {"zyh", row.zyh},
                      {"khdw", name},
                      {"lxr", name},
                      {"xb", cell(r, "G") == S("先生") ? S("男") : S("女")},
                      {"lffs", cell(r, "F")},
                      {"xxly", cell(r, "AD")},
                      {"jqrq", visit},
                      {"zhgjsj", visit + QStringLiteral("000000")},
                      {"czy", salesperson},
                      {"yb", cell(r, "N")},
                      {"dz", cell(r, "K")},
                      {"sf", cell(r, "P")},
                      {"cs", cell(r, "O")},
                      {"grah", cell(r, "AF")},
                      {"zy", cell(r, "AJ")},
                      {"zw", cell(r, "AK")},
                      {"email", cell(r, "W")},
                      {"khnl", cell(r, "Y")},
                      {"lxdh", cell(r, "T")},
                      {"xslx", cell(r, "AT")},
                      {"cx", cell(r, "AN")},
                      {"xh", cell(r, "AP")},
                      {"ys", cell(r, "AR")},
                      {"ytjz", cell(r, "A")},
                      {"gcxz", cell(r, "BK")},
                      {"ylxh", cell(r, "AW")},
                      {"pjyq", S("待补充完整")},
                      {"stry", S("无")},
                      {"dzcx", S("无")},
                      {"sxrs", QStringLiteral("1")},
                      {"lfcs", QStringLiteral("1")},
                      {"zhjg", S("待定")},
                      {"jtfs", S("自备车")},
                      {"gzd", S("价格")},
                      {"clspd", S("福州")},
                      {"sj", S("是")},
                      {"khlb", S("A级")},
                      {"UpdateRQ", updated},
                      {"xcgjrq", QStringLiteral("20190909")},
                      {"qrr", S("管理员")},
                      {"qrsj", stamp}};
        for (const auto& v : row.values)
            row.updateFields << v.first; // a row of the same number and outlet is replaced
        rows.append(row);
    }
    busy.setText(S("正在上传数据，请稍候…… "));
    int failed = -1;
    try {
        // Updates are on, so numbers the dealer already holds are edited rather than added twice.
        failed = rows.isEmpty() ? -1 : writeRows(rows, true);
    } catch (const RowRefused&) {
        LogCaught();
        // Any value from 0 up means failure here. The line is not reported, so all causes end in
        // the same message.
        failed = 0;
    } catch (const Error&) {
        LogCaught();
        failed = 0;
    }
    if (failed >= 0) {
        MessageBox(S("    潜在客户信息保存失败！    "), S("信息"), MsgIcon::Warning);
        return 0;
    }
    MessageBox(S("   潜在客户信息保存成功！    "), S("信息"), MsgIcon::Information);
    return int(rows.size());
}

void FetchReferrals() {
    AppServerConnection* aftersales = dm->main_sktcnt;
    if (!aftersales) return;
    // Connects on demand and ends quietly if that fails.
    if (!aftersales->connected() && !ConnectAfterSalesServer()) return;
    // This dataset is shared through dm, and the loop depends on its rows and position until the
    // end. Nothing called inside the loop may reopen it.
    ClientDataSet* source = dm->pub_cds;
    OpenWith(*source, KhListSql("referrals"), {{QStringLiteral("fwzh"), ServiceStationNo}});
    if (source->IsEmpty()) {
        MessageBox(S("微网站没有新介绍客户!"), S("提示"), MsgIcon::Information);
        return;
    }
    for (source->First(); !source->Eof(); source->Next()) {
        auto text = [&](const char* f) { return source->FieldByName(QLatin1String(f)).AsString().trimmed(); };
        // "09:30:15" becomes "093015", the form jqsj uses; joined to jsrq it makes the last
        // follow-up time.
        const QString time = text("jssj").remove(QLatin1Char(':'));
        // Each referral is a batch of its own. Prospects saved before a failure stay, and since
        // those were marked as taken, the next run goes on with the remaining ones.
        QVector<ImportRow> one(1);
        ImportRow& row = one.first();
        row.zyh = newProspectNumber();
        row.values = {{"zyh", row.zyh},
                      {"jxsh", DealerCode},
                      {"khdw", text("khmc")},
                      {"xb", text("khxb")},
                      {"jsr", text("jsrmc")},
                      {"xxly", text("khly")},
                      {"khlb", QStringLiteral("A")},
                      {"lxdh", text("khlxfs")},
                      {"cx", QString()},
                      {"xh", QString()},
                      {"zhgjsj", text("jsrq") + time},
                      {"czy", OperatorName},
                      {"jqrq", text("jsrq")},
                      {"jqsj", time},
                      {"zhjg", S("待定")}};
        QString reason;
        bool failed = false;
        try {
            // The line of this single row is 0, so a refusal answers 0 and the test has to include
            // it.
            if (writeRows(one, false) >= 0) reason = S("保存被服务器拒绝");
        } catch (const RowRefused& refused) {
            LogCaught();
            reason = refused.message;
        } catch (const Error& e) {
            LogCaught();
            // Set apart from reason because RefusalTold may leave reason empty, and the loop must
            // still stop.
            failed = true;
            if (!RefusalTold(e)) reason = e.message(); // a refusal: told as received
        }
        if (failed || !reason.isEmpty()) {
            MessageBox(S("微网站介绍客户获取失败，错误原因：") + reason, S("提示"), MsgIcon::Information);
            return;
        }
        // Marked only once its prospect exists; a failed mark brings the referral again next time.
        try {
            RunServerSql(aftersales, KhListSql("referral_taken"),
                         {{QStringLiteral("lsh"), source->FieldByName(QStringLiteral("lsh")).Value()}});
        } catch (const Error&) {
            LogCaught();
        }
    }
    MessageBox(S("微网站介绍客户获取成功。"), S("提示"), MsgIcon::Information);
}

} // namespace tarvik
