/*
 * Turns the rows of a workbook's first sheet into contracts, driven by a table per import kind
 * that says which cell feeds which field. ImportContractWorkbook walks the rows until the end
 * column is empty, refuses rows with text too wide for the database, and hands the others to
 * importRow, which counts the contract's number and then inserts or updates. Each outcome goes
 * into the sheet in memory, which is saved once after the loop. A database error fails one row; a
 * cell that is no date ends the whole run.
 */
#include "contracts/htimport.h"

#include "contracts/htlistsql.h"
#include "core/datam.h"
#include "core/importchecks.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/office/spreadsheet.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/workforms.h"
#include "platform/win/system.h"
#include "platform/text/utf8.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>

namespace tarvik {

namespace {


// A date cell as "yyyyMMdd"; a cell that is no date stops the import with the error of the
// application.
QString dateOf(const Sheet& sheet, int row, int column) {
    // A real date cell is taken as it is and loses its time; other cells are tried as text. An
    // empty cell counts as no date too.
    const QVariant v = sheet.value(row, column);
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("yyyyMMdd"));
    if (v.metaType().id() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("yyyyMMdd"));
    const QString t = v.toString().trimmed();
    // The first format that fits wins: "2024/3/5" fails the first, fits the second and becomes
    // 20240305.
    for (const char* format : {"yyyy-M-d", "yyyy/M/d", "yyyyMMdd", "yyyy-M-d H:mm:ss", "yyyy/M/d H:mm:ss"}) {
        const QDateTime d = QDateTime::fromString(t, QLatin1String(format));
        if (d.isValid()) return d.toString(QStringLiteral("yyyyMMdd"));
    }
    // importRow reads the cells outside its try blocks, so this error leaves the row loop and the
    // sheet is not saved.
    throw DataSetError(ImportLinePrefix(row) + S("%1列“%2”不是日期，导入停止。")
                                                .arg(ColumnLetters(column), t.size() > 20 ? t.left(20) + S("…") : t));
}

// What a column of a row becomes: a contract field from a cell.
struct Column {
    const char* field;
    const char* cell; // sheet column letters
    // Text is trimmed, RawText keeps its blanks.
    enum Kind { Text, RawText, Number, Date } kind;
    bool onUpdate; // written into an existing contract too
};

// The two layouts hold all that differs between the sheets, so a moved column is changed there and
// not in the row code.
struct Layout {
    int firstRow;          // from 0
    const char* endColumn; // the first row with this column empty ends the import
    const char* keyColumn; // the dealer layout's contract number, which must not be empty
    int resultColumn;      // from 0
    int progressOffset;    // n of the progress text = sheet row (from 1) - this
    QVector<Column> columns;
    QVector<QPair<const char*, QVariant>> insertOnly; // fixed values of a new contract
    bool ownDealerOnInsert; // the contract's dealer on insert: DealerCode (else "ZOLT")
};

// One cell may feed two fields, as H does for rq and qyrq. The insertOnly values and the columns
// marked false stay out of an update, so importing a sheet again does not put a contract's zt back
// to its starting value.
const Layout& layoutOf(ContractImportKind kind) {
    static const Layout brand{1,
                              "G",
                              nullptr,
                              ColumnNumber("BH"),
                              0,
                              {{"rq", "H", Column::Date, true},
                               {"qyrq", "H", Column::Date, true},
                               {"sf", "C", Column::Text, false},
                               {"cs", "D", Column::Text, false},
                               {"yhmc", "J", Column::Text, true},
                               {"lxrdh", "K", Column::Text, true},
                               {"cx", "M", Column::Text, true},
                               {"xh", "N", Column::RawText, true},
                               {"pzlx", "O", Column::Text, true},
                               {"clys", "P", Column::Text, true},
                               {"ck", "Q", Column::Number, true},
                               {"ygck", "Q", Column::Number, true},
                               {"dj", "R", Column::Number, true},
                               {"xsy", "Y", Column::Text, true},
                               {"fgsjc", "Z", Column::Text, true},
                               {"fkfs", "AD", Column::Text, true},
                               {"dph", "AT", Column::Text, true}},
                              {{"zt", QStringLiteral("0")},
                               {"ylf", 0},
                               {"ywlx", QStringLiteral("新车销售")},
                               {"gclx", QStringLiteral("现车")}},
                              true};
    static const Layout dealer{2,
                               "A",
                               "K",
                               ColumnNumber("AD"),
                               1,
                               {{"qyrq", "A", Column::Date, true},
                                {"kprq", "W", Column::Date, true},
                                {"jcrq", "W", Column::Date, true},
                                {"xsy", "C", Column::Text, true},
                                {"yhmc", "D", Column::Text, true},
                                {"cx", "G", Column::Text, true},
                                {"xh", "H", Column::Text, true},
                                {"ck", "I", Column::Number, true},
                                {"dph", "L", Column::Text, true},
                                {"clys", "N", Column::Text, true},
                                {"ygck", "Y", Column::Number, true},
                                {"memo", "Z", Column::Text, true}},
                               {{"zt", QStringLiteral("4")}, {"ywlx", QStringLiteral("新车销售")}},
                               false};
    return kind == ContractImportKind::Brand ? brand : dealer;
}

// The number of a brand row: characters 7 to 10 and 13 to 18 of column G.
QString contractNumber(ContractImportKind kind, const Sheet& sheet, int row) {
    if (kind == ContractImportKind::Dealer) return sheet.text(row, ColumnNumber("K")).trimmed();
    const QString g = sheet.text(row, ColumnNumber("G")).trimmed();
    // For example "ABCDEF1234GH567890" gives "1234" and "567890", together "1234567890". A shorter
    // cell gives a shorter number and no error.
    return g.mid(6, 4) + g.mid(12, 6);
}

QVariant valueOf(const Sheet& sheet, int row, const Column& c) {
    const int column = ColumnNumber(c.cell);
    switch (c.kind) {
    case Column::Date:
        return dateOf(sheet, row, column);
    case Column::RawText:
        return sheet.text(row, column);
    case Column::Number: {
        const QString t = sheet.text(row, column).trimmed();
        bool ok = false;
        const double n = t.toDouble(&ok);
        // An empty amount is nought; anything else that is no number is left to the database.
        return t.isEmpty() ? QVariant(0.0) : ok ? QVariant(n) : QVariant(t);
    }
    case Column::Text:
        break;
    }
    return sheet.text(row, column).trimmed();
}

// The first text cell of the row wider than its contract column, as the row's reason; empty when all fit.
QString tooLongRefusal(const Layout& layout, const ImportColumnWidths& widths, const Sheet& sheet, int row) {
    // This runs before it is known whether the row inserts or updates, so columns used only on
    // insert are measured for every row. Number and date cells are not measured.
    for (const Column& c : layout.columns) {
        if (c.kind != Column::Text && c.kind != Column::RawText) continue;
        const QString refused = widths.refusal(QString::fromLatin1(c.field), S("%1列").arg(QLatin1String(c.cell)),
                                               sheet.text(row, ColumnNumber(c.cell)));
        if (!refused.isEmpty()) return ImportLinePrefix(row) + refused;
    }
    return {};
}

// Inserts or updates one row's contract; answers the outcome text.
QString importRow(ContractImportKind kind, const Layout& layout, const Sheet& sheet, int row) {
    // The count decides between insert and update. If it fails, by answer or by exception, the row
    // ends here, since a guess could create the contract twice.
    const QString htbh = contractNumber(kind, sheet, row);
    int existing = 0;
    try {
        if (!QueryInteger(HtListSql("import_count"), QStringLiteral("num"), existing,
                          {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("htbh"), htbh}}))
            return S("导入失败！");
    } catch (const Error&) {
        LogCaught();
        return S("导入失败！");
    }
    Params params;
    QStringList names, marks, sets;
    // Keeps the three lists and the parameters in step: binding cx adds "cx", ":cx" and "cx =
    // :cx". The field names come from the layout and the cells travel only as parameters.
    auto bind = [&](const QString& field, const QVariant& value) {
        params.append({field, value});
        names << field;
        marks << QLatin1Char(':') + field;
        sets << field + QStringLiteral(" = :") + field;
    };
    const bool insert = existing < 1;
    for (const Column& c : layout.columns)
        if (insert || c.onUpdate) bind(QString::fromLatin1(c.field), valueOf(sheet, row, c));
    QString sql;
    if (insert) {
        for (const auto& [field, value] : layout.insertOnly)
            bind(QString::fromLatin1(field), value);
        bind(QStringLiteral("jxsh"), layout.ownDealerOnInsert ? DealerCode : QStringLiteral("ZOLT"));
        bind(QStringLiteral("htbh"), htbh);
        sql = QStringLiteral("insert into xsht (%1) values (%2)").arg(names.join(u", "), marks.join(u", "));
    } else {
        sql = QStringLiteral("update xsht set %1 where jxsh = :key_jxsh and htbh = :key_htbh")
                  .arg(sets.join(u", "));
        // The key_ prefix keeps the parameters of the where clause apart from those of the set
        // list.
        params.append({QStringLiteral("key_jxsh"), DealerCode});
        params.append({QStringLiteral("key_htbh"), htbh});
    }
    bool written = false;
    try {
        PrivateQuery q;
        // A statement that runs but touches no row counts as failed.
        written = ExecuteWith(q.ds(), sql, params) > 0;
    } catch (const Error&) {
        LogCaught();
        written = false;
    }
    if (insert) return written ? S("插入成功") : S("插入失败");
    return written ? S("更新成功") : S("更新失败");
}

} // namespace

void ImportContracts(ContractImportKind kind, QWidget* busyArea) {
    const QString path = OpenFileDialog(S("Excel文档（*.xls）|*.xls"));
    if (path.isEmpty()) return;
    ImportContractWorkbook(kind, path, busyArea);
}

int ImportContractWorkbook(ContractImportKind kind, const QString& path, QWidget* busyArea) {
    // An unreadable workbook ends a dealer import with a message and 0, but a brand import with an
    // exception, so callers must expect both.
    Workbook wb;
    QString error;
    if (!wb.load(path, &error) || wb.sheets.isEmpty()) {
        if (kind == ContractImportKind::Dealer) {
            ShowPlainMessage(S("读取Excel出错！！"));
            return 0;
        }
        throw DataSetError(error);
    }
    const Layout& layout = layoutOf(kind);
    Sheet& sheet = wb.sheets.first();
    int handled = 0;
    // The select returns no row; it is opened for the columns of xsht, from which the permitted
    // widths are taken.
    PrivateQuery contracts;
    contracts.open(QStringLiteral("select * from xsht where 1 = 0"));
    const ImportColumnWidths widths(contracts.ds());
    QStringList refusals; // of the rows not written, told at the end
    const bool noLines = sheet.text(layout.firstRow, ColumnNumber(layout.endColumn)).trimmed().isEmpty();
    {
        // The busy display lasts for this block only, so it is gone before the closing messages
        // and before the workbook opens.
        BusyScope busy(busyArea ? busyArea : QApplication::activeWindow(), QString());
        for (int row = layout.firstRow; !sheet.text(row, ColumnNumber(layout.endColumn)).trimmed().isEmpty();
             ++row) {
            // An empty number stops the import at this row, but the rows above keep their results
            // and the sheet is still saved.
            if (layout.keyColumn && sheet.text(row, ColumnNumber(layout.keyColumn)).trimmed().isEmpty()) {
                ShowPlainMessage(S("订单号不能为空"));
                break;
            }
            // A row that is too wide never reaches the database. The sheet shows the general
            // failure text, while the list at the end names the column.
            const QString tooLong = tooLongRefusal(layout, widths, sheet, row);
            const QString result = tooLong.isEmpty() ? importRow(kind, layout, sheet, row) : S("导入失败！");
            // Success is recognised by the text itself, so these two texts must match those
            // importRow answers.
            if (!tooLong.isEmpty())
                refusals << tooLong;
            else if (result != S("插入成功") && result != S("更新成功"))
                refusals << ImportLinePrefix(row) + result;
            sheet.setValue(row, layout.resultColumn, result);
            ++handled;
            // The dealer's first row has index 2 and offset 1, so it shows as 2.
            busy.setText(S("正在导入第%1条数据,请耐心等待").arg(row + 1 - layout.progressOffset));
        }
    }
    if (noLines) MessageBox(NoImportLinesText(), S("提示"), MsgIcon::Information);
    // The results overwrite the chosen file, which is opened only when saving worked. The refused
    // rows are told in either case.
    if (wb.save(path)) ShellOpen(path);
    TellRefusedLines(refusals);
    return handled;
}

} // namespace tarvik
