#pragma once

// The machinery of the spreadsheet imports that insert new rows, overwrite or skip rows already
// stored under the same key, and write a verdict beside every sheet line: "插入成功", "该条数据有重复"
// (a key the same import already added), "更新成功", "系统中已存在,跳过更新" or "导入失败！".
// The import reads the first sheet from its second row until the first line whose column 1 is
// empty; the keys the dealer has stored are read once; new rows go into the list dataset and are
// sent together at the end, overwrites in blocks of one server call each (a refused block line by
// line, so that only its failing lines are marked); a verdict stands only once its write is done (a
// new row the server refuses is "导入失败！"); the workbook is saved with the verdicts, in place or
// as a copy.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

namespace tarvik {

class ClientDataSet;

enum class ImportCellKind {
    Text,   // the trimmed text
    Date,   // a shown date with dashes becomes "yyyymmdd"; any other text stays as shown
    Number, // the cell's number; text that is no number counts 0
    // The cell's number; an empty cell is no value and text that is no number stays text, so that a
    // `prepare` hook can refuse the line.
    Amount,
    Untrimmed, // the text as shown, blanks kept
};

struct ImportColumn {
    const char* field; // null: the column is read but not stored
    ImportCellKind kind = ImportCellKind::Text;
};

using ImportLine = QHash<QString, QVariant>;

struct KeyedImportLayout {
    QString table;
    QVector<ImportColumn> columns; // sheet columns 1, 2, ... in order
    // The template's titles of the first row, column by column. Given, a workbook without them is
    // refused before any line is read (the operator told why, nothing written, the workbook not
    // saved), one without lines is told so, a line whose cell does not fit its column fails, and the
    // lines that failed are told with their reasons (core/importchecks).
    QStringList titles;
    QString dealerField = QStringLiteral("jxsh");
    QStringList keyFields;   // with the dealer, what identifies a stored row
    QStringList overwritten; // the fields an overwrite sets
    int verdictColumn = 0;   // 0-based sheet column of the verdicts
    // Completes or checks a line before it is judged (defaults of empty cells). An empty answer
    // lets it go on; a text fails the line with "导入失败！" and is its reason.
    std::function<QString(ImportLine&)> prepare;
    // Before anything is sent: a message that stops the whole import (a required cell missing);
    // null lets the line go on.
    std::function<const char*(const ImportLine&)> refusal;
    // The values a new row gets besides the line's (dealer, date, operator).
    ImportLine appended;
    // Cells of the line not written into a new row when empty.
    QStringList skippedWhenEmpty;
    // A key another dealer has stored is skipped ("系统中已存在,跳过更新") in either mode.
    bool othersKeysSkipped = false;
    // A further condition on the stored rows the import looks up and overwrites (their kind), SQL
    // text without values; empty: none.
    QString scope;
    // Sends the new rows of `list` instead of applying it (a server procedure that numbers them);
    // answers the keys (as the key fields' trimmed texts, in layout order) the server refused. It
    // leaves `list` without pending changes.
    std::function<QSet<QStringList>(ClientDataSet& list)> sendNew;
};

struct KeyedImportRun {
    QString path;
    bool overwrite = true; // "覆盖导入"; false: "跳过导入"
    QString dealerCode;
    QString resultPath; // where the workbook with its verdicts is saved; empty: in place
};

// Where the verdicts of an import of the workbook go when the operator's own file is to stay as it
// was: a copy in the temporary folder with a name of its own, so that two imports of one workbook
// keep their results apart.
QString ImportResultPath(const QString& workbook);

// Imports the first sheet of the workbook; `list` is reopened empty on the table and receives the
// new rows, `scratch` runs the look-up and the overwrites. False when its titles or `refusal` stopped
// it (the operator was told; nothing new was sent, the overwrites of the lines before were written
// and the workbook was left as it was). Throws when the workbook cannot be read or saved.
bool ImportKeyedRows(const KeyedImportLayout& layout, const KeyedImportRun& run, ClientDataSet& list,
                     ClientDataSet& scratch);

} // namespace tarvik
