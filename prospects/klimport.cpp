/*
 * Reads workbooks of showroom visits and phone calls into klb and dhjl records, and writes the
 * templates for them. The exports of two makers have a path of their own: importBrandExport turns
 * a row into a Contact and storeContact stores it at once. Other files go through
 * importShowroomGeneral or importCallsGeneral, which check the titles, gather the rows in the
 * list's dataset and apply them together at the end. Both paths mark the outcome on the rows they
 * handle and save the workbook as a copy. Dates and times that can be read become digit strings
 * such as yyyyMMdd and hhmmss.
 */
#include "prospects/klimport.h"

#include "core/importchecks.h"
#include "core/importtemplate.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/office/spreadsheet.h"
#include "platform/text/gbk.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/workforms.h"
#include "platform/win/system.h"
#include "prospects/dhjlml.h"
#include "prospects/klml.h"
#include "prospects/trafficsql.h"
#include "prospects/visitforms.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <tuple>

namespace tarvik {

namespace {

// The order is the file's column order and is matched by position: title i belongs to fields[i] in
// importShowroomGeneral. Adding or moving a title needs the same change there, and in its fixed
// count of 20.
const char* const kShowroomHeaders[] = {
    "日期",     "销售顾问",         "进店时间", "接待时间", "离店时间", "关注车系", "是否留信息",
    "是否试驾", "咨询员",           "信息来源", "销售途径", "是否预约", "预约备注", "类别(首次到店,再次到店)",
    "客户姓名", "预约提车接待时间", "录音笔号", "给笔人",   "实际录音", "电话"};
// importCallsGeneral finds its values by column number, counted from 1, so moving a title means
// changing its number there. Columns 7, 10 and 12 (车系分类, 本外地, 所在区域) are in the template but are
// not stored.
const char* const kCallHeaders[] = {
    "日期",     "通话时间", "客户姓名",        "电话 ",           "呼出类型",     "信息来源",
    "车系分类", "关注车系", "关注型号",        "本外地",          "销售途径",     "所在区域",
    "通话摘要", "销售顾问", "类别(呼入,呼出)", "类别(首次,再次)", "预计来店日期", "操作员"};

const QString kInserted = QStringLiteral("插入成功");
const QString kFailed = QStringLiteral("导入失败！");

// N is deduced from the array, so the templates, the title check and the public title lists follow
// a change in the arrays by themselves.
template <size_t N> QStringList titlesOf(const char* const (&headers)[N]) {
    QStringList titles;
    for (const char* h : headers)
        titles << QString::fromUtf8(h);
    return titles;
}

template <size_t N> void writeTemplate(const char* const (&headers)[N], const QString& name) {
    const QStringList titles = titlesOf(headers);
    // DesktopDir, when set, takes precedence over the system's desktop folder.
    WriteImportTemplate(DesktopDir.isEmpty() ? GetDesktopDir() : DesktopDir, name, QStringLiteral("Sheet1"),
                        titles);
}

// The workbook to import, chosen by the operator; false when none was chosen or it is unreadable.
bool openWorkbook(Workbook* book, QString* path, const QString& unreadable) {
    *path = OpenFileDialog(QString()).trimmed();
    // A cancelled dialog ends the import without a message.
    if (path->isEmpty()) return false;
    QString error;
    if (!book->load(*path, &error) || book->sheets.isEmpty()) {
        // With no text of its own to show, the caller gets the load error thrown; otherwise the
        // operator sees the text and the import just ends. A true result guarantees at least one
        // sheet, which the callers need for sheets.first().
        if (unreadable.isEmpty()) throw DataSetError(error);
        ShowInfo(unreadable);
        return false;
    }
    return true;
}

// The workbook with its results beside the imported file, shown to the operator; the file the
// operator chose stays as it was.
void showResults(const Workbook& book, const QString& path) {
    const QFileInfo info(path);
    // completeBaseName drops only the last suffix: a.b.xls gives a.b_导入结果.xlsx in the same folder.
    const QString results = info.dir().filePath(info.completeBaseName() + QStringLiteral("_导入结果.xlsx"));
    if (book.save(results)) ShellOpen(results);
}

// Mind the two ways of counting: column 6 here is the same cell as sheet.value(row, 5).
QString klCellText(const Sheet& sheet, int row, int column) { // column counted from 1
    return sheet.text(row, column - 1).trimmed();
}

void endWithWarning(const QString& text) {
    MessageBox(text, QStringLiteral("提示"), MsgIcon::Warning);
}

// A file of a general layout without its template's titles, or without lines: the operator is told
// why and nothing of it is read.
template <size_t N> bool refusedFile(const Sheet& sheet, const char* const (&headers)[N]) {
    // The titles come first, so a file of another layout is refused for that reason even when it
    // is also empty. Row 1 is the first below the titles, and its empty first cell is the same
    // sign that ends the import loops.
    QString refused = TemplateTitlesRefusal(sheet, titlesOf(headers));
    if (refused.isEmpty() && klCellText(sheet, 1, 1).isEmpty()) refused = NoImportLinesText();
    if (refused.isEmpty()) return false;
    endWithWarning(refused);
    return true;
}

// The first of the row's values (field, the template's title, value) wider than its column.
QString tooLongRefusal(const ImportColumnWidths& widths, const QVector<std::tuple<QString, QString, QString>>& cells) {
    // A line gets one refusal, however many of its values are too wide.
    for (const auto& [field, title, value] : cells) {
        const QString refused = widths.refusal(field, title, value);
        if (!refused.isEmpty()) return refused;
    }
    return {};
}

// --- the general showroom layout

void importShowroomGeneral(Tklmlf& list) {
    Workbook book;
    QString path;
    if (!openWorkbook(&book, &path, QString())) return;
    // Taken once for the whole file, so all its rows carry the same czsj.
    const ServerClock now = TakeServerClock();
    Sheet& sheet = book.sheets.first();
    if (refusedFile(sheet, kShowroomHeaders)) return;
    ClientDataSet* ds = list.cds_klml;
    // Has to come before ImportColumnWidths, which is built from the columns of the opened
    // dataset.
    OpenWith(*ds, TrafficSql("klb_empty"));
    const ImportColumnWidths widths(*ds);
    QStringList refusals; // of the rows not stored, told at the end
    QString number;
    // One number is drawn for the file; the later lines count on from it through NextSerialNo.
    NewDocumentNo(DealerCode, QStringLiteral("klb"), number);
    static const char* const fields[] = {"rq",   "jdr",      "sj",   "jdsj", "ldsj", "cx",   "sflxx",
                                         "sfsj", "czymc",    "xxly", "xstj", "sfyy", "yybz", "lb",
                                         "khdw", "yytcjdsj", "lybh", "gbr",  "lyb",  "dh"};
    // The first line with an empty date ends the file, so lines below a gap are not read.
    for (int row = 1; !klCellText(sheet, row, 1).isEmpty(); ++row) {
        QStringList values;
        for (int c = 1; c <= 20; ++c) {
            const QString text = klCellText(sheet, row, c);
            const QVariant cell = sheet.value(row, c - 1);
            // The leaving time in column 5 is kept without seconds: 14:05:30 becomes 1405 there,
            // but 140530 in columns 3 and 4.
            if (c == 1)
                values << ImportDate(cell, text);
            else if (c == 3 || c == 4)
                values << ImportTime(cell, text);
            else if (c == 5)
                values << ImportTime(cell, text, true);
            else
                values << text;
        }
        // Indexes run one behind the columns: 13 is the type in column 14, 2 the entry time in
        // column 3. A line without either stops the whole file, while a value that is too long
        // costs only its own line.
        if (values[13].isEmpty() || values[2].isEmpty()) {
            endWithWarning(values[13].isEmpty() ? QStringLiteral("类别不能为空！")
                                                : QStringLiteral("进店时间不能为空！"));
            ds->CancelUpdates(); // nothing of the file is stored
            return;
        }
        QVector<std::tuple<QString, QString, QString>> cells;
        for (int i = 0; i < 20; ++i)
            cells.append({QString::fromLatin1(fields[i]), QString::fromUtf8(kShowroomHeaders[i]), values[i]});
        // Tested before Append, so there is no half-filled row to undo. The number is not advanced
        // either and goes to the next line tried.
        if (const QString tooLong = tooLongRefusal(widths, cells); !tooLong.isEmpty()) {
            sheet.setValue(row, 24, kFailed);
            refusals << ImportLinePrefix(row) + tooLong;
            continue;
        }
        try {
            ds->Append();
            ds->FieldByName(QStringLiteral("zyh")).SetAsString(number);
            ds->FieldByName(QStringLiteral("pch")).SetAsString(number);
            ds->FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
            ds->FieldByName(QStringLiteral("czsj")).SetAsString(now.date + now.time);
            for (int i = 0; i < 20; ++i)
                ds->FieldByName(QString::fromLatin1(fields[i])).SetAsString(values[i]);
            ds->Post();
            sheet.setValue(row, 24, kInserted);
        } catch (const Error&) {
            LogCaught();
            // A failed Post leaves the row in edit state; Cancel drops it and returns the dataset
            // to browsing, so the next line can be appended.
            if (ds->State() != dsBrowse) ds->Cancel();
            sheet.setValue(row, 24, kFailed);
            refusals << ImportLinePrefix(row) + kFailed;
        }
        // Also reached after a failed row, whose number is then skipped.
        NextSerialNo(number, number);
    }
    // Up to here the rows exist only in the dataset; this sends them all together.
    ApplyOrTell(ds, QStringLiteral("信息保存失败。"));
    showResults(book, path);
    TellRefusedLines(refusals);
}

// --- the general call layout

void importCallsGeneral(Tdhjlmlf& list) {
    Workbook book;
    QString path;
    if (!openWorkbook(&book, &path, QString())) return;
    const ServerClock now = TakeServerClock();
    Sheet& sheet = book.sheets.first();
    if (refusedFile(sheet, kCallHeaders)) return;
    ClientDataSet* ds = list.cds_dhjlml;
    OpenWith(*ds, TrafficSql("dhjl_empty"));
    const ImportColumnWidths widths(*ds);
    QStringList refusals; // of the rows not stored, told at the end
    QString number;
    NewDocumentNo(DealerCode, QStringLiteral("dhjl"), number);
    // Columns 1 and 2 are absent because the date and time are converted first and set on their
    // own.
    static const QVector<QPair<int, const char*>> columns{
        {3, "khmc"},  {4, "dh"},   {5, "hcly"},  {6, "xxly"}, {8, "cx"},      {9, "xh"},    {11, "xstj"},
        {13, "thnr"}, {14, "jdr"}, {15, "hjfs"}, {16, "lb"},  {17, "yjldrq"}, {18, "czymc"}};
    for (int row = 1; !klCellText(sheet, row, 1).isEmpty(); ++row) {
        const QString rq = ImportDate(sheet.value(row, 0), klCellText(sheet, row, 1));
        const QString sj = ImportTime(sheet.value(row, 1), klCellText(sheet, row, 2));
        if (rq.isEmpty()) return endWithWarning(QStringLiteral("日期不能为空！"));
        // Stops the whole file before ApplyOrTell, so none of its lines is sent, and no results
        // workbook is made.
        if (klCellText(sheet, row, 16).isEmpty()) return endWithWarning(QStringLiteral("类别不能为空！"));
        QVector<std::tuple<QString, QString, QString>> cells{
            {QStringLiteral("rq"), QString::fromUtf8(kCallHeaders[0]), rq},
            {QStringLiteral("sj"), QString::fromUtf8(kCallHeaders[1]), sj}};
        // The title of column 4 ends in a space that the title check compares as it stands; it is
        // trimmed here just for the refusal's text.
        for (const auto& c : columns)
            cells.append({QString::fromLatin1(c.second), QString::fromUtf8(kCallHeaders[c.first - 1]).trimmed(),
                          klCellText(sheet, row, c.first)});
        if (const QString tooLong = tooLongRefusal(widths, cells); !tooLong.isEmpty()) {
            sheet.setValue(row, 24, kFailed);
            refusals << ImportLinePrefix(row) + tooLong;
            continue;
        }
        try {
            ds->Append();
            ds->FieldByName(QStringLiteral("zyh")).SetAsString(number);
            ds->FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
            ds->FieldByName(QStringLiteral("thsj")).SetAsString(now.date + now.time);
            ds->FieldByName(QStringLiteral("rq")).SetAsString(rq);
            ds->FieldByName(QStringLiteral("sj")).SetAsString(sj);
            // Stored as the cell's plain text, the same text whose width was checked above.
            for (const auto& c : columns)
                ds->FieldByName(QString::fromLatin1(c.second)).SetAsString(klCellText(sheet, row, c.first));
            ds->Post();
            sheet.setValue(row, 24, kInserted);
        } catch (const Error&) {
            LogCaught();
            if (ds->State() != dsBrowse) ds->Cancel();
            sheet.setValue(row, 24, kFailed);
            refusals << ImportLinePrefix(row) + kFailed;
        }
        NextSerialNo(number, number);
    }
    ApplyOrTell(ds, QStringLiteral("信息保存失败。"));
    showResults(book, path);
    TellRefusedLines(refusals);
}

// --- the makers' exports: visits and calls in one sheet, stored row by row

struct Contact {
    // One row of either maker's layout in a common form; call chooses between dhjl and klb. What a
    // layout does not supply stays empty: ldsj, lb, memo and sfsj for the first maker, stamp and
    // czymc for the second.
    bool call = false;
    QString rq, sj, ldsj, cx, name, dh, stamp, czymc, jdr, lb, memo, sfsj;
};

// Stores one contact; answers the result text of its row.
QString storeContact(const Contact& c, bool updateSame, const QString& dealerShortName) {
    QString number;
    NewDocumentNo(DealerCode, c.call ? QStringLiteral("dhjl") : QStringLiteral("klb"), number);
    // Dealer, phone, date and time together identify a contact. They are stored as well, which is
    // why values starts as a copy of key.
    const Params key{{QStringLiteral("jxsh"), DealerCode},
                     {QStringLiteral("dh"), c.dh},
                     {QStringLiteral("rq"), c.rq},
                     {QStringLiteral("sj"), c.sj}};
    bool exists = false;
    // Without updateSame nothing is looked up and the contact is always inserted. When the lookup
    // fails nothing is stored, since an insert could then double an existing contact.
    if (updateSame) {
        int same = 0;
        try {
            QueryInteger(TrafficSql(c.call ? "dhjl_same_contact" : "klb_same_contact"), QStringLiteral("num"),
                         same, key);
        } catch (const Error&) {
            LogCaught();
            return kFailed;
        }
        exists = same > 0;
    }
    Params values = key;
    values +=
        {{QStringLiteral("cx"), c.cx}, {QStringLiteral("czymc"), c.czymc}, {QStringLiteral("jdr"), c.jdr}};
    const QString nameField = c.call ? QStringLiteral("khmc") : QStringLiteral("khdw");
    values += {{nameField, c.name}, {c.call ? QStringLiteral("thsj") : QStringLiteral("czsj"), c.stamp}};
    // Supplied for an insert only, so an update cannot take a new number, type or memo from here.
    // An empty short name or type is passed as null, not as empty text.
    if (!exists)
        values +=
            {{QStringLiteral("zyh"), number},
             {QStringLiteral("jxsjc"), dealerShortName.isEmpty() ? QVariant() : QVariant(dealerShortName)},
             {QStringLiteral("lb"), c.lb.isEmpty() ? QVariant() : QVariant(c.lb)},
             {QStringLiteral("memo"), c.memo},
             {QStringLiteral("ldsj"), c.ldsj},
             {QStringLiteral("sfsj"), c.sfsj}};
    const char* statement = c.call ? (exists ? "dhjl_update_import" : "dhjl_insert_import")
                                   : (exists ? "klb_update_import" : "klb_insert_import");
    try {
        PrivateQuery q;
        const QString sql = TrafficSql(statement);
        Params used;
        // The four statements name different parameters, so values holds more than any one may
        // need; only those found in the SQL text are passed on.
        for (const Param& p : values)
            if (sql.contains(QLatin1Char(':') + p.name)) used << p;
        ExecuteWith(q.ds(), sql, used);
    } catch (const Error&) {
        LogCaught();
        return exists ? QStringLiteral("更新失败") : QStringLiteral("插入失败");
    }
    return exists ? QStringLiteral("更新成功") : QStringLiteral("插入成功");
}

// A typed cell is used directly, a pure date as midnight. Text is tried against the formats in
// turn; text that fits none, empty text included, throws, and importBrandExport lets that end the
// import.
QDateTime readStamp(const QVariant& cell, const QString& text) {
    if (cell.typeId() == QMetaType::QDateTime) return cell.toDateTime();
    if (cell.typeId() == QMetaType::QDate) return QDateTime(cell.toDate(), QTime(0, 0));
    for (const char* format : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd h:mm:ss", "yyyy-MM-dd hh:mm",
                               "yyyy/M/d h:mm:ss", "yyyy/M/d h:mm", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(text, QString::fromLatin1(format));
        if (dt.isValid()) return dt;
    }
    throw DataSetError(QStringLiteral("'%1' is not a valid date and time").arg(text));
}

void importBrandExport(bool firstMaker, QWidget* busyArea) {
    Workbook book;
    QString path;
    if (!openWorkbook(&book, &path, QStringLiteral("读取Excel出错！！"))) return;
    Sheet& sheet = book.sheets.first();
    BusyScope busy(busyArea, QStringLiteral("正在导入数据,请耐心等待"));
    // Beyond the last column read in either layout, 32 and 20, so an outcome does not overwrite
    // imported data.
    const int resultColumn = firstMaker ? 35 : 24;
    // The loop has no bound of its own: it ends at an empty contact time in column 6 for the first
    // maker, or an empty column 1 for the second.
    for (int row = 1;; ++row) {
        Contact c;
        QString kind;
        if (firstMaker) {
            if (klCellText(sheet, row, 6).isEmpty()) break;
            // One cell gives both values: 2024-03-05 9:07:30 becomes rq 20240305 and sj 090730.
            // These are part of storeContact's key, so changing the formats would stop repeated
            // imports from finding their earlier records.
            const QDateTime contact = readStamp(sheet.value(row, 5), klCellText(sheet, row, 6));
            c.rq = contact.toString(QStringLiteral("yyyyMMdd"));
            c.sj = contact.toString(QStringLiteral("HHmmss"));
            c.cx = klCellText(sheet, row, 8);
            c.name = GbkLeft(klCellText(sheet, row, 17), 10);
            c.dh = klCellText(sheet, row, 18);
            kind = klCellText(sheet, row, 28);
            c.stamp = readStamp(sheet.value(row, 28), klCellText(sheet, row, 29))
                          .toString(QStringLiteral("yyyyMMddHHmmss"));
            c.czymc = klCellText(sheet, row, 30);
            c.jdr = klCellText(sheet, row, 32);
        } else {
            if (klCellText(sheet, row, 1).isEmpty()) break;
            const QString day = ImportDate(sheet.value(row, 5), klCellText(sheet, row, 6));
            // ImportDate hands unreadable text back unchanged, so its result is parsed once more.
            // A bad date or time leaves the method at once: the rows above are already stored, and
            // no results workbook is written.
            if (!QDate::fromString(day, QStringLiteral("yyyyMMdd")).isValid()) {
                ShowPlainMessage(QStringLiteral("日期 格式错误"));
                return;
            }
            c.rq = day;
            kind = klCellText(sheet, row, 7);
            if (!DayFractionTime(klCellText(sheet, row, 8), false, &c.sj)) {
                ShowPlainMessage(QStringLiteral("时间来 格式错误"));
                return;
            }
            // The leaving time may be missing. DayFractionTime answers false for empty text, so
            // emptiness has to be tested first.
            if (!klCellText(sheet, row, 9).isEmpty() &&
                !DayFractionTime(klCellText(sheet, row, 9), true, &c.ldsj)) {
                ShowPlainMessage(QStringLiteral("时间去 格式错误"));
                return;
            }
            c.jdr = klCellText(sheet, row, 11);
            c.name = GbkLeft(klCellText(sheet, row, 12), 40);
            c.lb = klCellText(sheet, row, 13);
            // Both phone columns go into one field, with two spaces between them.
            c.dh = klCellText(sheet, row, 14) + QStringLiteral("  ") + klCellText(sheet, row, 15);
            c.cx = klCellText(sheet, row, 16);
            c.memo = klCellText(sheet, row, 18);
            c.sfsj = klCellText(sheet, row, 20);
        }
        // The kind must be two characters ending in 店 (visit) or 电 (call): "来电" is a call, while
        // "首次来店" is refused for its length. A refused row is marked and the import goes on.
        const QString second = kind.mid(1, 1);
        if (kind.size() != 2 || (second != QStringLiteral("店") && second != QStringLiteral("电"))) {
            sheet.setValue(row, resultColumn, firstMaker ? kFailed : QStringLiteral("插入失败"));
            continue;
        }
        c.call = second == QStringLiteral("电");
        // Only the first maker's contacts are matched with stored ones and updated; the second
        // maker's are inserted, with the dealer's short name.
        sheet.setValue(row, resultColumn,
                       storeContact(c, firstMaker, firstMaker ? QString() : DealerShortName));
    }
    showResults(book, path);
}

// True means that the brand has its own layout, not that anything was stored. A cancelled file
// dialog gives true as well, which keeps ImportShowroomTraffic from asking for a second file.
bool brandImport(QWidget* busyArea) {
    if (DealerBrand == QStringLiteral("比亚迪")) {
        importBrandExport(true, busyArea);
        return true;
    }
    if (DealerBrand == QStringLiteral("一汽丰田")) {
        importBrandExport(false, busyArea);
        return true;
    }
    return false;
}

} // namespace

// Typed cells are formatted directly. Text without a hyphen is returned as it is, which lets
// 20240305 through; 2024-3-5 fails the first format, fits the second and gives 20240305. Text that
// fits no format comes back unchanged, so a caller that needs a real date must check it.
QString ImportDate(const QVariant& cell, const QString& text) {
    if (cell.typeId() == QMetaType::QDate) return cell.toDate().toString(QStringLiteral("yyyyMMdd"));
    if (cell.typeId() == QMetaType::QDateTime) return cell.toDateTime().toString(QStringLiteral("yyyyMMdd"));
    if (!text.contains(QLatin1Char('-'))) return text;
    for (const char* format : {"yyyy-MM-dd", "yyyy-M-d", "yyyy-MM-dd hh:mm:ss", "yyyy-M-d h:mm:ss"}) {
        const QDateTime dt = QDateTime::fromString(text, QString::fromLatin1(format));
        if (dt.isValid()) return dt.toString(QStringLiteral("yyyyMMdd"));
        const QDate d = QDate::fromString(text, QString::fromLatin1(format));
        if (d.isValid()) return d.toString(QStringLiteral("yyyyMMdd"));
    }
    return text;
}

// Text without a colon is taken to be in digits already and is returned unchanged. Otherwise only
// the part after the last space is read: 2024-03-05 9:07:30 gives 090730, or 0907 with
// minutesOnly. An unreadable time also comes back as it was.
QString ImportTime(const QVariant& cell, const QString& text, bool minutesOnly) {
    const QString format = minutesOnly ? QStringLiteral("hhmm") : QStringLiteral("hhmmss");
    if (cell.typeId() == QMetaType::QDateTime) return cell.toDateTime().time().toString(format);
    if (!text.contains(QLatin1Char(':'))) return text;
    const QString clock = text.section(QLatin1Char(' '), -1);
    for (const char* f : {"h:mm:ss", "hh:mm:ss", "h:mm", "hh:mm"}) {
        const QTime t = QTime::fromString(clock, QString::fromLatin1(f));
        if (t.isValid()) return t.toString(format);
    }
    return text;
}

// Reads a time held as a fraction of a day: 0.5 is 43200 seconds and gives 120000, or 1200 with
// minutesOnly. Text that is not a number answers false and leaves *time untouched.
bool DayFractionTime(const QString& text, bool minutesOnly, QString* time) {
    bool ok = false;
    const double fraction = text.trimmed().toDouble(&ok);
    if (!ok) return false;
    // Rounding matters because a stored fraction can fall just short of its second, and cutting
    // would give 142959 for 143000. The remainder drops whole days: 1.25 gives 060000, and
    // 0.999999 rounds up to 86400 and wraps to 000000.
    const qint64 seconds = qint64(std::llround(fraction * 86400.0)) % 86400;
    *time = QTime(0, 0)
                .addSecs(int(seconds))
                .toString(minutesOnly ? QStringLiteral("hhmm") : QStringLiteral("hhmmss"));
    return true;
}

void WriteShowroomTemplate() {
    writeTemplate(kShowroomHeaders, QStringLiteral("来店客流导入模板"));
}

void WriteCallTemplate() {
    writeTemplate(kCallHeaders, QStringLiteral("电话记录导入模板"));
}

void ImportShowroomTraffic(Tklmlf& list) {
    if (!brandImport(&list)) importShowroomGeneral(list);
}

void ImportCalls(Tdhjlmlf& list) {
    // The first maker's export holds visits and calls: the showroom import reads it.
    if (DealerBrand == QStringLiteral("比亚迪")) {
        brandImport(&list);
        return;
    }
    // The second maker's dealers also arrive here: their own export is read only from the showroom
    // import.
    importCallsGeneral(list);
}

// Taken from the array that also writes the template and checks the file, so the three cannot
// drift apart.
QStringList ShowroomImportTitles() {
    return titlesOf(kShowroomHeaders);
}

QStringList CallImportTitles() {
    return titlesOf(kCallHeaders);
}

} // namespace tarvik
