/*
 * Reads xlsx and legacy xls workbooks into sheets of cells, edits them in memory and writes them
 * back as xlsx. load() picks the reader by the file's first bytes; both readers charge their cells
 * to a CellBudget, fill the sheets through the Sheet setters and leave no sheets behind on
 * failure. The xlsx reader needs the shared texts and styles before the first sheet, because cells
 * refer to both by index. Edits keep rows, merges and row heights in step and pass formulas to the
 * helpers of formularefs.h. save() writes a temporary sibling first and moves it over the target
 * at the end.
 */
#include "platform/office/spreadsheet.h"

#include "platform/office/compoundfile.h"
#include "platform/office/formularefs.h"
#include "platform/office/tableexport.h"
#include "platform/office/zipfile.h"
#include "platform/win/sharedlibrary.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QXmlStreamReader>
#include <cmath>
#include <freexl.h>

namespace tarvik {

namespace {

// FreeXL, loaded with the first legacy workbook read (platform/win/sharedlibrary.h).
const SharedLibrary& freexlLibrary() {
    // A function static, so the library is looked for once, on the first call, and the outcome is
    // kept for the whole run. loadXls asks loaded() before its first call through FREEXL.
    static const SharedLibrary library({"libfreexl.so.1", "libfreexl.so"},
                                       {"freexl_close", "freexl_get_cell_value", "freexl_get_info",
                                        "freexl_get_worksheet_name", "freexl_open",
                                        "freexl_select_active_worksheet", "freexl_worksheet_dimensions"});
    return library;
}
#define FREEXL(name) TARVIK_LIBRARY_FUNCTION(freexlLibrary, name)

} // namespace

// --- cell references

namespace {

bool isColumnLetter(QChar ch) {
    // The bound of 128 keeps letters of other scripts out: isLetter() alone accepts CJK
    // characters, and ColumnNumber counts from 'A'.
    return ch.unicode() < 128 && ch.isLetter();
}

} // namespace

// "$B$3" gives row 2 and column 1; "B", "3" and "B0" are refused. The outputs are written only on
// success, and readSheetXml relies on that: a cell with an unreadable reference keeps the position
// counted so far.
bool ParseCellReference(const QString& ref, int* row, int* col) {
    int i = 0;
    const QString s = ref.trimmed().remove(QLatin1Char('$'));
    while (i < s.size() && isColumnLetter(s[i]))
        ++i;
    if (i == 0 || i == s.size()) return false;
    bool ok = false;
    const int r = s.mid(i).toInt(&ok);
    const int c = ColumnNumber(QStringView(s).first(i));
    if (!ok || r < 1 || c < 0) return false;
    *row = r - 1;
    *col = c;
    return true;
}

// Letters are digits of a base 26 without a zero, counted from 1 and shifted to 0 at the end: "A"
// is 0, "Z" is 25, and "AA" is 1 * 26 + 1 - 1 = 26.
int ColumnNumber(QStringView letters) {
    if (letters.isEmpty()) return -1;
    int n = 0;
    for (const QChar ch : letters) {
        // Far beyond the last column of any workbook, and no overflow.
        if (!isColumnLetter(ch) || n > 1'000'000) return -1;
        n = n * 26 + (ch.toUpper().unicode() - 'A' + 1);
    }
    return n - 1;
}

// The reverse of ColumnNumber. Taking 1 off before each division makes up for the missing zero
// digit: column 26 starts with n = 27, gives 'A', goes on with n = 1, gives 'A' again and ends as
// "AA". A negative column gives an empty text.
QString ColumnLetters(int col) {
    QString s;
    for (int n = col + 1; n > 0; n = (n - 1) / 26)
        s.prepend(QChar(u'A' + (n - 1) % 26));
    return s;
}

// The file lies in the target's own folder, so that ReplaceFile can rename it within one file
// system. The random part, padded to 8 hex digits, keeps two saves of the same target from sharing
// a name.
QString TemporarySibling(const QString& target) {
    const QFileInfo fi(target);
    return fi.absolutePath() + QStringLiteral("/.~%1.%2.part")
                                   .arg(fi.fileName())
                                   .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

bool ReplaceFile(const QString& temporary, const QString& target, QString* error) {
    // QFile::rename does not overwrite an existing file, so the old one has to go first. Both
    // failures remove the temporary file, so the caller has nothing to clean up.
    if (QFile::exists(target) && !QFile::remove(target)) {
        QFile::remove(temporary);
        if (error) *error = QStringLiteral("文件 %1 无法覆盖").arg(target);
        return false;
    }
    if (!QFile::rename(temporary, target)) {
        QFile::remove(temporary);
        if (error) *error = QStringLiteral("文件 %1 无法写入").arg(target);
        return false;
    }
    return true;
}

// --- Sheet

const SheetCell* Sheet::cell(int row, int col) const {
    // Each row is only as long as its last used cell, so the column is checked against this row
    // and not against columnCount().
    if (row < 0 || row >= rows_.size() || col < 0 || col >= rows_[row].size()) return nullptr;
    const SheetCell& c = rows_[row][col];
    // A cell without value, format and formula reads as absent, whether it was never stored or is
    // just filler from a resize. The pointer goes into the rows and must not be kept across a
    // change of the sheet.
    return c.value.isNull() && c.format.isDefault() && c.formula.isEmpty() ? nullptr : &c;
}

QVariant Sheet::value(int row, int col) const {
    const SheetCell* c = cell(row, col);
    return c ? c->value : QVariant();
}

// Grows the rows and the row's cells as far as needed; negative positions are ignored. Any formula
// in the cell is dropped, so callers that want to keep one must write it back after this call.
void Sheet::setCell(int row, int col, const QVariant& value, const CellFormat& format) {
    if (row < 0 || col < 0) return;
    if (rows_.size() <= row) rows_.resize(row + 1);
    QVector<SheetCell>& r = rows_[row];
    if (r.size() <= col) r.resize(col + 1);
    r[col].value = value;
    r[col].format = format;
    r[col].formula.clear();
    columns_ = qMax(columns_, col + 1);
}

void Sheet::setFormula(int row, int col, const QString& formula, const QVariant& lastResult) {
    const SheetCell* c = cell(row, col);
    // The format is copied into the argument, so it does not depend on the pointer while the cell
    // is being written.
    setCell(row, col, lastResult, c ? c->format : CellFormat());
    // setCell returns quietly for negative positions; without this check the next line would index
    // outside the rows. The formula comes after setCell because that call clears it.
    if (row < 0 || col < 0) return;
    rows_[row][col].formula = formula.startsWith(QLatin1Char('=')) ? formula : QLatin1Char('=') + formula;
}

QString Sheet::formula(int row, int col) const {
    const SheetCell* c = cell(row, col);
    return c ? c->formula : QString();
}

void Sheet::setValue(int row, int col, const QVariant& value) {
    const SheetCell* c = cell(row, col);
    // Keeps the look of the cell but not its formula: a plain value takes the place of both
    // formula and result.
    setCell(row, col, value, c ? c->format : CellFormat());
}

QString Sheet::text(int row, int col) const {
    const QVariant v = value(row, col);
    // Booleans get the spelling spreadsheets show; everything else is left to the text form of the
    // table export.
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return ExportText(v);
}

void Sheet::insertRows(int row, int count) {
    if (count <= 0 || row < 0) return;
    // The formulas are rewritten in the cells where they stand, before the rows move. The flag
    // true says that they stand on the changed sheet, so references without a sheet name count as
    // well.
    for (QVector<SheetCell>& cells : rows_)
        for (SheetCell& c : cells)
            if (!c.formula.isEmpty()) c.formula = InsertRowsInFormula(c.formula, name, true, row, count);
    // Past the stored rows there is nothing to push down, but heights and merges below may still
    // exist and are moved all the same.
    if (row < rows_.size()) {
        // The new rows look like the one above them, without its values.
        QVector<SheetCell> look;
        if (row > 0)
            for (const SheetCell& c : rows_[row - 1])
                look.append(SheetCell{QVariant(), c.format, QString()});
        rows_.insert(row, count, look);
    }
    // Built as a new map, since changing keys in place could overwrite heights not yet moved. With
    // 2 rows inserted at 5, the height of row 5 goes to 7 and that of row 4 stays.
    QMap<int, double> heights;
    for (auto it = rowHeights.begin(); it != rowHeights.end(); ++it)
        heights.insert(it.key() >= row ? it.key() + count : it.key(), it.value());
    // The moved heights have left the keys of the new rows free, so these can take the height of
    // the row above, just as they take its formats.
    if (rowHeights.contains(row - 1))
        for (int r = row; r < row + count; ++r)
            heights.insert(r, rowHeights.value(row - 1));
    rowHeights = heights;
    // With 2 rows inserted at 5, a merge of rows 5 to 7 moves to 7 to 9, while one of rows 3 to 6
    // reaches over the place and grows to 3 to 8.
    for (CellRange& m : merges) {
        if (m.firstRow >= row) {
            m.firstRow += count;
            m.lastRow += count;
        } else if (m.lastRow >= row) {
            m.lastRow += count;
        }
    }
}

void Sheet::deleteRows(int row, int count) {
    if (count <= 0 || row < 0) return;
    const int last = row + count - 1;
    // The count is cut to the rows really stored; merges further down are still treated with the
    // full count.
    if (row < rows_.size()) rows_.remove(row, std::min<qsizetype>(count, rows_.size() - row));
    // Gives the new number of a row that stays. It must not be used for a removed row, which is
    // why the loop first finds the staying ends of each merge.
    auto moved = [&](int r) { return r < row ? r : r - count; };
    QVector<CellRange> kept;
    // With rows 3 to 5 deleted, a merge of rows 2 to 4 keeps only row 2, one of rows 4 to 8 keeps
    // 6 to 8 and ends up at 3 to 5, and one of rows 2 to 8 shrinks to 2 to 5.
    for (CellRange m : merges) {
        // The first and last rows of the merge that stay.
        const int top = m.firstRow < row ? m.firstRow : last + 1;
        const int bottom = m.lastRow > last ? m.lastRow : row - 1;
        if (m.firstRow > last || m.lastRow < row) {
            m.firstRow = moved(m.firstRow);
            m.lastRow = moved(m.lastRow);
        } else {
            if (top > m.lastRow || bottom < m.firstRow || top > bottom) continue; // wholly removed
            m.firstRow = moved(top);
            m.lastRow = moved(bottom);
        }
        // A merge shrunk to a single cell is no merge any more and is dropped.
        if (m.firstRow == m.lastRow && m.firstCol == m.lastCol) continue;
        kept << m;
    }
    merges = kept;
}

void Sheet::copyRange(const CellRange& from, int toRow, int toCol) {
    // The shift from source to target, used alike for cells, formulas, merges and heights.
    const int dr = toRow - from.firstRow, dc = toCol - from.firstCol;
    if ((dr == 0 && dc == 0) || toRow < 0 || toCol < 0) return;
    // Read the whole source first: the target may overlap it.
    QVector<SheetCell> source;
    for (int r = from.firstRow; r <= from.lastRow; ++r)
        for (int c = from.firstCol; c <= from.lastCol; ++c) {
            const SheetCell* cell = this->cell(r, c);
            source.append(cell ? *cell : SheetCell());
        }
    int i = 0;
    for (int r = from.firstRow; r <= from.lastRow; ++r)
        for (int c = from.firstCol; c <= from.lastCol; ++c) {
            const SheetCell& cell = source[i++];
            const SheetCell* old = this->cell(r + dr, c + dc);
            // An empty source cell still clears a filled target cell, but it does not create a
            // stored cell where the target has none.
            if (!old && cell.value.isNull() && cell.format.isDefault() && cell.formula.isEmpty()) continue;
            setCell(r + dr, c + dc, cell.value, cell.format);
            // Written straight into the row, because setCell has just cleared the formula.
            // Relative references move with the copy: "=A1" copied two rows down becomes "=A3".
            if (!cell.formula.isEmpty()) rows_[r + dr][c + dc].formula = MoveFormula(cell.formula, dr, dc);
        }
    const CellRange target{toRow, toCol, from.lastRow + dr, from.lastCol + dc};
    auto overlaps = [](const CellRange& a, const CellRange& b) {
        return a.firstRow <= b.lastRow && b.firstRow <= a.lastRow && a.firstCol <= b.lastCol &&
               b.firstCol <= a.lastCol;
    };
    // Collected before the old merges are removed, since a source merge may itself lie in the
    // overlap with the target. Merges only partly inside the source are not copied.
    QVector<CellRange> inside;
    for (const CellRange& m : merges)
        if (from.contains(m.firstRow, m.firstCol) && from.contains(m.lastRow, m.lastCol))
            inside.append({m.firstRow + dr, m.firstCol + dc, m.lastRow + dr, m.lastCol + dc});
    // Merges of one sheet must not overlap, so any that touches the target makes room, even when
    // it reaches beyond it.
    merges.erase(
        std::remove_if(merges.begin(), merges.end(), [&](const CellRange& m) { return overlaps(m, target); }),
        merges.end());
    merges += inside;
    // Gathered first for the same reason as the cells: copying rows 2 to 4 down by one would
    // otherwise overwrite the height of row 3 before it is read. A source row without its own
    // height leaves the target's height as it is.
    QMap<int, double> heights;
    for (int r = from.firstRow; r <= from.lastRow; ++r)
        if (rowHeights.contains(r)) heights.insert(r + dr, rowHeights.value(r));
    for (auto it = heights.begin(); it != heights.end(); ++it)
        rowHeights.insert(it.key(), it.value());
}

void Sheet::formatRange(const CellRange& range, const std::function<void(CellFormat&)>& change) {
    // The change is applied to empty cells too, which become stored cells once their format is no
    // longer the default. The range must not reach into negative rows or columns, as the formula
    // is put back by direct index.
    for (int r = range.firstRow; r <= range.lastRow; ++r)
        for (int c = range.firstCol; c <= range.lastCol; ++c) {
            const SheetCell* old = cell(r, c);
            SheetCell now = old ? *old : SheetCell();
            change(now.format);
            setCell(r, c, now.value, now.format);
            // setCell has cleared the formula, so the copy taken before is put back.
            rows_[r][c].formula = now.formula;
        }
}

void Sheet::setBorders(const CellRange& range, quint8 line) {
    // Replaces the sides and the line kind of each cell, whatever borders it had; the rest of its
    // format stays.
    formatRange(range, [line](CellFormat& f) {
        f.borders = CellFormat::AllBorders;
        f.borderLine = line;
    });
}

void Sheet::clearRow(int row) {
    // The row stays in place and merely loses its cells, so the rows below keep their numbers. A
    // merge that reaches into other rows is kept.
    if (row >= 0 && row < rows_.size()) rows_[row].clear();
    merges.erase(std::remove_if(merges.begin(), merges.end(),
                                [row](const CellRange& m) { return m.firstRow == row && m.lastRow == row; }),
                 merges.end());
}

int Sheet::columnOfTitle(int titleRow, const QString& title) const {
    const QString want = title.trimmed();
    // The first match from the left wins. An empty title matches the first blank cell of the row.
    for (int c = 0; c < columns_; ++c)
        if (text(titleRow, c).trimmed() == want) return c;
    return -1;
}

QStringList Sheet::rowTexts(int row) const {
    // Blank cells are kept as empty texts, so the list has columnCount() entries and an index in
    // it is a column number.
    QStringList out;
    for (int c = 0; c < columns_; ++c)
        out << text(row, c).trimmed();
    return out;
}

// --- Workbook

Sheet& Workbook::addSheet(const QString& name) {
    // The returned reference points into the list of sheets, so it must not be used after another
    // sheet has been added.
    sheets.append(Sheet());
    sheets.last().name = name;
    return sheets.last();
}

Sheet* Workbook::sheetByName(const QString& name) {
    // Upper and lower case count as equal, as in spreadsheet programs, which do not allow two
    // sheets to differ by case alone.
    for (Sheet& s : sheets)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

void Workbook::insertRows(int index, int row, int count) {
    if (index < 0 || index >= sheets.size() || count <= 0) return;
    sheets[index].insertRows(row, count);
    // The sheet has treated its own formulas; what is left are those on other sheets, where only
    // references that name this sheet are meant. Hence the flag false below.
    const QString name = sheets[index].name;
    for (int i = 0; i < sheets.size(); ++i) {
        if (i == index) continue;
        Sheet& s = sheets[i];
        for (int r = 0; r < s.rowCount(); ++r)
            for (int c = 0; c < s.columnCount(); ++c) {
                const QString f = s.formula(r, c);
                if (f.isEmpty()) continue;
                const QString moved = InsertRowsInFormula(f, name, false, row, count);
                // Only changed formulas are written back; a cell with an unchanged formula keeps
                // its stored result untouched.
                if (moved != f) s.setFormula(r, c, moved);
            }
    }
}

bool Workbook::load(const QString& path, QString* error, const WorkbookLimits& limits) {
    // Cleared before anything can fail, so a failed load leaves an empty workbook and not the
    // previous one.
    sheets.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("文件 %1 无法打开").arg(path);
        return false;
    }
    // The content decides and not the file extension: an xlsx file named ".xls" still goes to
    // loadXlsx.
    const QByteArray magic = f.read(8);
    f.close();
    if (magic.startsWith("PK\x03\x04")) return loadXlsx(path, error, limits);
    if (magic == QByteArray::fromHex("d0cf11e0a1b11ae1")) return loadXls(path, error, limits);
    if (error) *error = QStringLiteral("文件 %1 不是电子表格").arg(path);
    return false;
}

namespace {

// Built-in number formats that show dates or times (the CJK ones included).
bool builtinDateFormat(int id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

// A format code shows a date when it holds a date or time letter outside quotes, escapes and
// brackets ("[Red]" colours, "[$-804]" locales; "[h]" elapsed hours counts).
bool customDateFormat(const QString& code) {
    // "yyyy-mm-dd" is a date at its first letter, "#,##0.00" holds no such letter. Quoted text,
    // escaped characters and bracketed parts are stepped over, because the "d" in "[Red]0.00" or
    // in 0"days" would otherwise turn a number into a date.
    bool quoted = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar ch = code[i];
        if (ch == QLatin1Char('"'))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (ch == QLatin1Char('\\'))
            ++i;
        else if (ch == QLatin1Char('[')) {
            const int end = code.indexOf(QLatin1Char(']'), i);
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            if (inner == QLatin1String("h") || inner == QLatin1String("hh") || inner == QLatin1String("mm") ||
                inner == QLatin1String("ss"))
                return true;
            if (end < 0) return false;
            i = end;
        } else {
            const QChar l = ch.toLower();
            if (l == QLatin1Char('y') || l == QLatin1Char('d') || l == QLatin1Char('m') ||
                l == QLatin1Char('h') || l == QLatin1Char('s'))
                return true;
        }
    }
    return false;
}

QString resolvePart(const QString& base, const QString& target) {
    // Entry names in the archive have no leading slash, so "/xl/worksheets/sheet1.xml" just loses
    // it. "worksheets/sheet1.xml" is taken from the base "xl" and gives the same entry; cleanPath
    // settles any "..".
    if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
    return QDir::cleanPath(base + QLatin1Char('/') + target);
}

// Text of an <si> or <is> element: the <t> texts of its runs, phonetic runs left out.
QString readRichText(QXmlStreamReader& xml) {
    // The reader must stand on the start tag; its name is remembered so that the loop ends at the
    // matching end tag, and the reader is left there for the caller to go on.
    const QString end = xml.name().toString();
    QString text;
    int skipDepth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh"))
                ++skipDepth;
            else if (xml.name() == QLatin1String("t") && skipDepth == 0)
                text += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh"))
                --skipDepth;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

// The three lists run in parallel, one entry per <xf> of cellXfs, and a cell's "s" attribute is
// the index into them. They must grow together: readSheetXml checks the length of dateStyle alone
// before it reads hasTime.
struct XlsxStyles {
    QVector<bool> dateStyle; // by cellXfs index
    QVector<bool> hasTime;   // the date format shows a time of day
    QVector<CellFormat> formats;
};

// "FF0000FF" (alpha first) or "0000FF"; theme and indexed colours are left to the default.
QColor argbColor(QStringView rgb) {
    const QString s = rgb.toString();
    // The alpha part is cut off, so "FF0000FF" becomes "#0000FF". An empty or odd length gives an
    // invalid colour, which stands for no colour set.
    if (s.size() == 8) return QColor(QLatin1Char('#') + s.mid(2));
    if (s.size() == 6) return QColor(QLatin1Char('#') + s);
    return QColor();
}

bool flagOn(const QXmlStreamAttributes& a) {
    // A bare <b/> means on; only a written value other than "1" or "true" switches it off.
    const auto val = a.value(QLatin1String("val"));
    return val.isEmpty() || val == QLatin1String("1") || val == QLatin1String("true");
}

// The look of the cell formats (fonts, fills, borders, alignment, number formats) as far as the
// writer can give it back, so that a filled template keeps its appearance.
XlsxStyles readStyles(const QByteArray& data) {
    XlsxStyles st;
    QHash<int, QString> custom;
    QVector<CellFormat> fonts, fills;
    QVector<quint8> borders, borderLines;
    QXmlStreamReader xml(data);
    // The part of the file the reader is in. It keeps the lists in line with the indexes used by
    // the cells: fonts and fills inside dxfs, or the <xf> entries of cellStyleXfs, would shift
    // them if they were counted.
    enum { None, Fonts, Fills, Borders, CellXfs } section = None;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto n = xml.name();
            const QXmlStreamAttributes a = xml.attributes();
            if (n == QLatin1String("numFmt")) {
                // Kept by id and looked up when the <xf> entries come. This works in one pass
                // because number formats, fonts, fills and borders stand before cellXfs in a
                // styles part.
                custom.insert(a.value(QLatin1String("numFmtId")).toInt(),
                              a.value(QLatin1String("formatCode")).toString());
            } else if (n == QLatin1String("fonts")) {
                section = Fonts;
            } else if (n == QLatin1String("fills")) {
                section = Fills;
            } else if (n == QLatin1String("borders")) {
                section = Borders;
            } else if (n == QLatin1String("cellXfs")) {
                section = CellXfs;
            } else if (n == QLatin1String("cellStyleXfs") || n == QLatin1String("dxfs")) {
                section = None;
            } else if (section == Fonts) {
                if (n == QLatin1String("font"))
                    fonts.append(CellFormat());
                else if (fonts.isEmpty())
                    continue;
                else if (n == QLatin1String("b"))
                    fonts.last().bold = flagOn(a);
                else if (n == QLatin1String("u"))
                    fonts.last().underline = a.value(QLatin1String("val")) != QLatin1String("none");
                else if (n == QLatin1String("sz"))
                    fonts.last().fontSize = a.value(QLatin1String("val")).toDouble();
                else if (n == QLatin1String("name"))
                    fonts.last().fontName = a.value(QLatin1String("val")).toString();
                else if (n == QLatin1String("color"))
                    fonts.last().fontColor = argbColor(a.value(QLatin1String("rgb")));
            } else if (section == Fills) {
                // An entry is added for every <fill>, even without a colour, as the fillId of an
                // <xf> counts them all.
                if (n == QLatin1String("fill"))
                    fills.append(CellFormat());
                else if (!fills.isEmpty() && n == QLatin1String("fgColor"))
                    fills.last().background = argbColor(a.value(QLatin1String("rgb")));
            } else if (section == Borders) {
                static const QHash<QString, quint8> sides{
                    {QStringLiteral("left"), CellFormat::BorderLeft},
                    {QStringLiteral("start"), CellFormat::BorderLeft},
                    {QStringLiteral("right"), CellFormat::BorderRight},
                    {QStringLiteral("end"), CellFormat::BorderRight},
                    {QStringLiteral("top"), CellFormat::BorderTop},
                    {QStringLiteral("bottom"), CellFormat::BorderBottom}};
                if (n == QLatin1String("border")) {
                    // Sides are added as their elements come. One line kind serves the whole
                    // border, so a single hair side makes it a hair border; all other styles are
                    // kept as thin lines.
                    borders.append(0);
                    borderLines.append(CellFormat::ThinLine);
                } else if (!borders.isEmpty() && a.hasAttribute(QLatin1String("style")) &&
                           a.value(QLatin1String("style")) != QLatin1String("none")) {
                    borders.last() |= sides.value(n.toString());
                    if (a.value(QLatin1String("style")) == QLatin1String("hair"))
                        borderLines.last() = CellFormat::HairLine;
                }
            } else if (section == CellXfs && n == QLatin1String("xf")) {
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                const QString code = custom.value(id);
                // A format defined in the file goes before the built-in meaning of the same id.
                const bool isDate = custom.contains(id) ? customDateFormat(code) : builtinDateFormat(id);
                const QString lower = code.toLower();
                // Only "h" and "s" prove a time of day, since "m" may be a month as well:
                // "yyyy-mm" has no time, "yyyy-mm-dd hh:mm" has one. Built-in formats have no code
                // to look at, so their ids are listed.
                const bool time =
                    isDate && (custom.contains(id)
                                   ? (lower.contains(QLatin1Char('h')) || lower.contains(QLatin1Char('s')))
                                   : (id >= 18 && id <= 22) || (id >= 45 && id <= 47) || id == 32 ||
                                         id == 33 || id == 55 || id == 56);
                st.dateStyle.append(isDate);
                st.hasTime.append(time);
                const int font = a.value(QLatin1String("fontId")).toInt();
                const int fill = a.value(QLatin1String("fillId")).toInt();
                const int border = a.value(QLatin1String("borderId")).toInt();
                CellFormat f = font >= 0 && font < fonts.size() ? fonts[font] : CellFormat();
                // The workbook's default font is left to the writer's default.
                if (font == 0) f = CellFormat();
                // Fill and border are set after the font part, because the assignments above
                // replace the whole format. An index outside its list leaves the default.
                if (fill >= 0 && fill < fills.size()) f.background = fills[fill].background;
                if (border >= 0 && border < borders.size()) {
                    f.borders = borders[border];
                    f.borderLine = borderLines[border];
                }
                static const QHash<int, QString> builtin{
                    {1, QStringLiteral("0")},         {2, QStringLiteral("0.00")},
                    {3, QStringLiteral("#,##0")},     {4, QStringLiteral("#,##0.00")},
                    {9, QStringLiteral("0%")},        {10, QStringLiteral("0.00%")},
                    {11, QStringLiteral("0.00E+00")}, {49, QStringLiteral("@")}};
                if (custom.contains(id))
                    f.numberFormat = code;
                else
                    f.numberFormat = builtin.value(id);
                st.formats.append(f);
            } else if (section == CellXfs && n == QLatin1String("alignment") && !st.formats.isEmpty()) {
                // <alignment> is a child of its <xf>, so it belongs to the format added last.
                // Values not named here leave that direction at the default.
                const auto h = a.value(QLatin1String("horizontal"));
                const auto v = a.value(QLatin1String("vertical"));
                Qt::Alignment al = {};
                if (h == QLatin1String("center") || h == QLatin1String("centerContinuous"))
                    al |= Qt::AlignHCenter;
                else if (h == QLatin1String("right"))
                    al |= Qt::AlignRight;
                else if (h == QLatin1String("left"))
                    al |= Qt::AlignLeft;
                if (v == QLatin1String("center")) al |= Qt::AlignVCenter;
                st.formats.last().alignment = al;
            }
        } else if (xml.isEndElement()) {
            const auto n = xml.name();
            // Leaving a list ends its section, so later elements with the same names are not taken
            // for its entries.
            if (n == QLatin1String("fonts") || n == QLatin1String("fills") || n == QLatin1String("borders") ||
                n == QLatin1String("cellXfs"))
                section = None;
        }
    }
    return st;
}

bool parseRange(const QString& ref, CellRange* out) {
    // "B3:D5" gives rows 2 to 4 and columns 1 to 3; "B3" alone gives a range of one cell. The
    // corners are taken as written, without sorting, and *out may be partly filled when the answer
    // is false.
    const QStringList parts = ref.split(QLatin1Char(':'));
    if (parts.isEmpty() || parts.size() > 2) return false;
    if (!ParseCellReference(parts[0], &out->firstRow, &out->firstCol)) return false;
    if (parts.size() == 1) {
        out->lastRow = out->firstRow;
        out->lastCol = out->firstCol;
        return true;
    }
    return ParseCellReference(parts[1], &out->lastRow, &out->lastCol);
}

// The cells the sheets read so far hold, against the limits: a row holds its cells from the first
// column to its last used one, so one cell far to the right costs the whole row.
class CellBudget {
  public:
    // The limits are held by reference and must live as long as the budget. One budget serves all
    // sheets of a workbook: nextSheet() forgets the row widths but not the cells used.
    explicit CellBudget(const WorkbookLimits& limits) : limits_(limits) {}
    // Starts the next sheet.
    void nextSheet() { widths_.clear(); }
    // Takes the cell (row, col); false with why() set when it goes past a limit.
    bool take(int row, int col) {
        // Row and column are checked before widths_ grows, so a far-off position is refused
        // without taking memory for it.
        if (row >= limits_.rows) return refuse(QStringLiteral("工作表超过%1行").arg(limits_.rows));
        if (col >= limits_.columns) return refuse(QStringLiteral("工作表超过%1列").arg(limits_.columns));
        // Sheet::setCell ignores such positions, so they cost nothing.
        if (row < 0 || col < 0) return true;
        // Only growth is charged. On a new sheet take(2, 3) adds 3 for the rows and 4 for the
        // width, 7 in all; take(2, 1) then adds nothing, and take(2, 5) adds 2.
        if (widths_.size() <= row) {
            used_ += row + 1 - widths_.size();
            widths_.resize(row + 1, 0);
        }
        if (widths_[row] < col + 1) {
            used_ += col + 1 - widths_[row];
            widths_[row] = col + 1;
        }
        return used_ <= limits_.cells || refuse(QStringLiteral("单元格超过%1个").arg(limits_.cells));
    }
    // A whole area of rows by columns, as a legacy sheet is read.
    bool takeArea(qint64 rows, qint64 cols) {
        // These are counts and not indexes, so reaching the limit exactly is still allowed. The
        // product is formed in 64 bits after both factors have been checked.
        if (rows > limits_.rows) return refuse(QStringLiteral("工作表超过%1行").arg(limits_.rows));
        if (cols > limits_.columns) return refuse(QStringLiteral("工作表超过%1列").arg(limits_.columns));
        used_ += rows * cols;
        return used_ <= limits_.cells || refuse(QStringLiteral("单元格超过%1个").arg(limits_.cells));
    }
    // Something else the sheets keep (a shared text, a merge) counts as a cell.
    bool takeOther() {
        return ++used_ <= limits_.cells || refuse(QStringLiteral("单元格超过%1个").arg(limits_.cells));
    }
    // Answers without refusing: a column width beyond the limit is left out and does not end the
    // reading.
    bool withinColumns(int col) const { return col < limits_.columns; }
    const QString& why() const { return why_; }

  private:
    // Always answers false, so that a check can note its reason and return in one expression.
    bool refuse(const QString& why) {
        why_ = why;
        return false;
    }
    const WorkbookLimits& limits_;
    QVector<int> widths_; // of this sheet's rows
    qint64 used_ = 0;
    QString why_;
};

bool readSheetXml(QIODevice* data, const QStringList& shared, const XlsxStyles& styles, Sheet& sheet,
                  CellBudget& budget) {
    QXmlStreamReader xml(data);
    // A result of false means that a limit was passed, with the reason in budget.why(). Failures
    // of the archive stream are asked for by loadXlsx afterwards.
    budget.nextSheet();
    int nextRow = 0;
    // Shared formulas by their index: the first cell's formula and place; the others move it.
    struct SharedFormula {
        QString text;
        int row, col;
    };
    QHash<QString, SharedFormula> sharedFormulas;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        const auto n = xml.name();
        if (n == QLatin1String("row")) {
            const auto rowAttrs = xml.attributes();
            const int r = rowAttrs.value(QLatin1String("r")).toInt();
            // The row number counts from 1 and may be left out; then the row follows the one
            // before it. The row is charged at once, so rows without cells count too.
            nextRow = r > 0 ? r - 1 : nextRow;
            if (!budget.take(nextRow, 0)) return false;
            const auto custom = rowAttrs.value(QLatin1String("customHeight"));
            // Only heights set by hand are kept; automatic ones are left for the program that
            // opens the file to work out.
            if (rowAttrs.hasAttribute(QLatin1String("ht")) &&
                (custom == QLatin1String("1") || custom == QLatin1String("true")))
                sheet.rowHeights.insert(nextRow, rowAttrs.value(QLatin1String("ht")).toDouble());
            int nextCol = 0;
            // Reads on to the end of the row, so the outer loop does not see the cells.
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == QLatin1String("row")) break;
                if (!xml.isStartElement() || xml.name() != QLatin1String("c")) continue;
                const auto attrs = xml.attributes();
                // The position counted so far, used when the cell has no reference. A cell at "D7"
                // also sets the count, so the next one without a reference lands in column E.
                int row = nextRow, col = nextCol;
                const QString ref = attrs.value(QLatin1String("r")).toString();
                if (!ref.isEmpty()) ParseCellReference(ref, &row, &col);
                nextCol = col + 1;
                const QString type = attrs.value(QLatin1String("t")).toString();
                const int style = attrs.value(QLatin1String("s")).toInt();
                QString raw, formula;
                bool hasValue = false;
                QVariant value;
                while (!xml.atEnd()) {
                    xml.readNext();
                    if (xml.isEndElement() && xml.name() == QLatin1String("c")) break;
                    if (!xml.isStartElement()) continue;
                    if (xml.name() == QLatin1String("f")) {
                        const auto fa = xml.attributes();
                        const QString si = fa.value(QLatin1String("si")).toString();
                        const bool isShared = fa.value(QLatin1String("t")) == QLatin1String("shared");
                        formula = xml.readElementText().trimmed();
                        // If C2 holds the shared formula "A2*B2" and C5 only names its index, C5
                        // gets the text moved by 3 rows: "A5*B5". The cell with the text has to
                        // come first in the file; until then the index is unknown and the formula
                        // stays empty.
                        if (isShared && formula.isEmpty() && sharedFormulas.contains(si)) {
                            const SharedFormula& first = sharedFormulas[si];
                            formula = MoveFormula(first.text, row - first.row, col - first.col);
                        } else if (isShared && !formula.isEmpty()) {
                            sharedFormulas.insert(si, {formula, row, col});
                        }
                    } else if (xml.name() == QLatin1String("v")) {
                        raw = xml.readElementText();
                        hasValue = true;
                    } else if (xml.name() == QLatin1String("is")) {
                        value = readRichText(xml);
                    }
                }
                // The type is looked at only after the whole cell has been read, when formula,
                // value and inline text are all known. For "s" the value is an index into the
                // shared texts; one out of range leaves the cell without a value.
                if (type == QLatin1String("s")) {
                    const int i = raw.toInt();
                    if (hasValue && i >= 0 && i < shared.size()) value = shared[i];
                } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
                    // Formula texts and error values such as "#DIV/0!" are both kept as plain
                    // text.
                    if (hasValue) value = raw;
                } else if (type == QLatin1String("b")) {
                    if (hasValue) value = raw.trimmed() == QLatin1String("1");
                } else if (type != QLatin1String("inlineStr") && hasValue && !raw.isEmpty()) {
                    bool ok = false;
                    const double d = raw.toDouble(&ok);
                    if (!ok) {
                        // Content that does not parse as a number is kept as text and not lost.
                        value = raw;
                    } else if (style < styles.dateStyle.size() && styles.dateStyle[style]) {
                        const QDateTime dt = SerialToDateTime(d);
                        // The time is kept when the format shows one or the number has one: under
                        // a date-only format 45000 becomes a date, but 45000.5 becomes a date with
                        // 12:00.
                        if (styles.hasTime[style] || dt.time() != QTime(0, 0))
                            value = dt;
                        else
                            value = dt.date();
                    } else {
                        value = d;
                    }
                }
                // An empty text is not null to QVariant; without this step it would be stored as a
                // filled cell.
                if (value.typeId() == QMetaType::QString && value.toString().isEmpty()) value = QVariant();
                CellFormat f = style < styles.formats.size() ? styles.formats[style] : CellFormat();
                // Charged before the sheet grows, and only for cells that will be stored.
                if ((!formula.isEmpty() || !value.isNull() || !f.isDefault()) && !budget.take(row, col))
                    return false;
                if (!formula.isEmpty()) {
                    // The format has to be in place first, because setFormula takes over the look
                    // of the cell it finds. The value read from the file becomes the formula's
                    // last result.
                    sheet.setCell(row, col, QVariant(), f);
                    sheet.setFormula(row, col, formula, value);
                } else if (!value.isNull() || !f.isDefault()) {
                    sheet.setCell(row, col, value, f);
                }
            }
            nextRow = nextRow + 1;
        } else if (n == QLatin1String("col")) {
            const auto a = xml.attributes();
            // Both ends count from 1 and are included: min 2 and max 4 set the columns 1 to 3.
            const int min = a.value(QLatin1String("min")).toInt(),
                      max = a.value(QLatin1String("max")).toInt();
            // Stored widths carry the cell padding of the default font; keep characters.
            const double width = a.value(QLatin1String("width")).toDouble() - 0.7109375;
            // A definition spread over 256 columns or more is left out, so that one meant for the
            // whole sheet does not add an entry for each of its columns.
            if (min >= 1 && max >= min && max - min < 256 && budget.withinColumns(max - 1) && width > 0)
                for (int c = min; c <= max; ++c)
                    sheet.columnWidths.insert(c - 1, width);
        } else if (n == QLatin1String("mergeCell")) {
            CellRange range;
            if (parseRange(xml.attributes().value(QLatin1String("ref")).toString(), &range)) {
                // The far corner is charged like a cell, which keeps the merge within the row and
                // column limits; save() later walks over its whole area. The list entry itself
                // counts as one more.
                if (!budget.take(range.lastRow, range.lastCol) || !budget.takeOther()) return false;
                sheet.merges.append(range);
            }
        }
    }
    return true;
}

} // namespace

bool Workbook::loadXlsx(const QString& path, QString* error, const WorkbookLimits& limits) {
    ZipReader zip(path, limits.zip);
    // Every way out with an error goes through here, so a half-read workbook is not left in the
    // sheets.
    auto fail = [&](const QString& text) {
        if (error) *error = text;
        sheets.clear();
        return false;
    };
    auto tooLarge = [&](const QString& why) {
        return fail(QStringLiteral("文件 %1 过大，无法读取：%2").arg(path, why));
    };
    if (!zip.isOpen()) return fail(QStringLiteral("文件 %1 无法读取：%2").arg(path, zip.errorString()));
    bool ok = false;
    const QByteArray workbookXml = zip.read(QStringLiteral("xl/workbook.xml"), &ok);
    // Asked before ok, so that a part over the size limit is reported as too large and not as a
    // wrong kind of file.
    if (zip.exceeded()) return tooLarge(zip.errorString());
    if (!ok) return fail(QStringLiteral("文件 %1 不是电子表格").arg(path));

    QHash<QString, QString> targets; // relationship id -> part
    {
        // The workbook part names its sheets by relationship id only; this part says which archive
        // entry each id means.
        QXmlStreamReader xml(zip.read(QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("Relationship"))
                targets.insert(xml.attributes().value(QLatin1String("Id")).toString(),
                               resolvePart(QStringLiteral("xl"),
                                           xml.attributes().value(QLatin1String("Target")).toString()));
        }
    }
    // Shared by the texts and all sheets, so many small sheets together meet the same limit as one
    // large one.
    CellBudget budget(limits);
    QStringList shared;
    // A workbook without shared texts may have no such part, so its absence is no error. Each <si>
    // adds one entry, even an empty one, since the cells count them by position.
    if (const std::unique_ptr<QIODevice> part = zip.open(QStringLiteral("xl/sharedStrings.xml"))) {
        QXmlStreamReader xml(part.get());
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement() || xml.name() != QLatin1String("si")) continue;
            if (!budget.takeOther()) return tooLarge(budget.why());
            shared << readRichText(xml);
        }
    }
    const XlsxStyles styles = readStyles(zip.read(QStringLiteral("xl/styles.xml")));
    if (zip.exceeded()) return tooLarge(zip.errorString());

    QXmlStreamReader xml(workbookXml);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("sheet")) continue;
        QString rid;
        // The attribute is compared by its local name, so the namespace prefix, usually "r:", does
        // not matter. "sheetId" has another local name and is not mixed up with it.
        for (const QXmlStreamAttribute& a : xml.attributes())
            if (a.name() == QLatin1String("id")) rid = a.value().toString();
        const QString part = targets.value(rid);
        const std::unique_ptr<QIODevice> data = zip.open(part);
        if (zip.exceeded()) return tooLarge(zip.errorString());
        if (!data) return fail(QStringLiteral("文件 %1 的工作表 %2 无法读取").arg(path, part));
        Sheet& s = addSheet(xml.attributes().value(QLatin1String("name")).toString());
        const bool within = readSheetXml(data.get(), shared, styles, s, budget);
        // The stream is read only inside readSheetXml, so its limits and errors can be asked for
        // only now. The size limit comes first, as it names the cause more exactly than a failed
        // read.
        if (zip.exceeded()) return tooLarge(zip.errorString());
        if (!within) return tooLarge(budget.why());
        if (zip.failed()) return fail(QStringLiteral("文件 %1 的工作表 %2 无法读取").arg(path, part));
    }
    if (xml.hasError()) return fail(QStringLiteral("文件 %1 无法读取：%2").arg(path, xml.errorString()));
    return true;
}

bool Workbook::loadXls(const QString& path, QString* error, const WorkbookLimits& limits) {
    // Stays null until the library has opened the file; fail() closes only a handle that exists.
    const void* handle = nullptr;
    auto fail = [&](const QString& text) {
        if (handle) FREEXL(freexl_close)(handle);
        if (error) *error = text;
        sheets.clear();
        return false;
    };
    auto tooLarge = [&](const QString& why) {
        return fail(QStringLiteral("文件 %1 过大，无法读取：%2").arg(path, why));
    };
    if (!freexlLibrary().loaded()) return fail(QStringLiteral("无法加载工作簿库 libfreexl"));
    // Checked before the file is read into memory as a whole below. The shift turns bytes into MB
    // for the message: 52428800 becomes 50.
    if (QFileInfo(path).size() > limits.legacyBytes)
        return tooLarge(QStringLiteral("文件超过%1MB").arg(limits.legacyBytes >> 20));
    {
        // The library takes room for every declared cell as it opens the file: the areas are
        // looked at first.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return fail(QStringLiteral("文件 %1 无法打开").arg(path));
        const std::optional<qint64> declared = LegacyWorkbookDeclaredCells(file.readAll());
        if (!declared) return fail(QStringLiteral("文件 %1 无法读取").arg(path));
        if (*declared > limits.cells) return tooLarge(QStringLiteral("单元格超过%1个").arg(limits.cells));
    }
    if (FREEXL(freexl_open)(QFile::encodeName(path).constData(), &handle) != FREEXL_OK)
        return fail(QStringLiteral("文件 %1 无法读取").arg(path));
    CellBudget budget(limits);
    unsigned int count = 0;
    if (FREEXL(freexl_get_info)(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return fail(QStringLiteral("文件 %1 无法读取").arg(path));
    for (unsigned short i = 0; i < count; ++i) {
        const char* name = nullptr;
        // Dimensions and cell values are those of the active worksheet, so each sheet must be
        // selected before it is asked about.
        if (FREEXL(freexl_get_worksheet_name)(handle, i, &name) != FREEXL_OK ||
            FREEXL(freexl_select_active_worksheet)(handle, i) != FREEXL_OK)
            return fail(QStringLiteral("文件 %1 无法读取").arg(path));
        Sheet& s = addSheet(QString::fromUtf8(name));
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (FREEXL(freexl_worksheet_dimensions)(handle, &rows, &cols) != FREEXL_OK)
            return fail(QStringLiteral("文件 %1 无法读取").arg(path));
        // The sheet's whole area is looked at, cell by cell.
        if (!budget.takeArea(rows, cols)) return tooLarge(budget.why());
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                // A single cell that cannot be read is left empty; the rest of the sheet is still
                // loaded.
                if (FREEXL(freexl_get_cell_value)(handle, r, c, &v) != FREEXL_OK) continue;
                QVariant value;
                switch (v.type) {
                case FREEXL_CELL_INT:
                    // Whole numbers become doubles as in the xlsx reader. SheetRecords::number,
                    // for one, looks for exactly this type.
                    value = double(v.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    value = v.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    value = QString::fromUtf8(v.value.text_value);
                    break;
                // The library hands dates over as text, so they are parsed back into the types the
                // xlsx reader gives.
                case FREEXL_CELL_DATE:
                    value = QDate::fromString(QString::fromLatin1(v.value.text_value),
                                              QStringLiteral("yyyy-MM-dd"));
                    break;
                case FREEXL_CELL_DATETIME:
                    value = QDateTime::fromString(QString::fromLatin1(v.value.text_value),
                                                  QStringLiteral("yyyy-MM-dd hh:mm:ss"));
                    break;
                case FREEXL_CELL_TIME:
                    // A time without a date stays the text the library gives.
                    value = QString::fromLatin1(v.value.text_value);
                    break;
                default:
                    break;
                }
                // Empty cells and types not handled above have no value and add no stored cell.
                if (!value.isNull()) s.setValue(int(r), int(c), value);
            }
        }
    }
    // fail() closes the handle on errors only, so the good end has to do it here.
    FREEXL(freexl_close)(handle);
    return true;
}

bool Workbook::save(const QString& path, QString* error) const {
    // The target is not touched until the new file is complete, so an error while writing leaves
    // the old file as it was. The inner block ends the writer's life before the file is renamed.
    const QString tmp = TemporarySibling(path);
    {
        XlsxWriter w(tmp);
        if (!w.isOpen()) {
            if (error) *error = w.errorString();
            return false;
        }
        int index = 0;
        for (const Sheet& s : sheets) {
            // A sheet without a name gets one made from its position, since a workbook cannot hold
            // nameless sheets.
            w.addSheet(s.name.isEmpty() ? XlsxWriter::sheetName(QString(), index) : s.name);
            ++index;
            for (auto it = s.columnWidths.begin(); it != s.columnWidths.end(); ++it)
                w.setColumnWidth(it.key(), it.value());
            for (auto it = s.rowHeights.begin(); it != s.rowHeights.end(); ++it)
                w.setRowHeight(it.key(), it.value());
            QSet<quint64> covered; // cells inside a merge other than its first
            for (const CellRange& m : s.merges) {
                const SheetCell* first = s.cell(m.firstRow, m.firstCol);
                w.merge(m.firstRow, m.firstCol, m.lastRow, m.lastCol, first ? first->value : QVariant(),
                        first ? first->format : CellFormat());
                // Written after merge(), so the formula takes the place of the plain value just
                // put into the first cell.
                if (first && !first->formula.isEmpty())
                    w.writeFormula(m.firstRow, m.firstCol, first->formula, first->format, first->value);
                // The first cell goes into the set as well, since it has been written already. The
                // key puts the row above 20 bits for the column: row 3, column 2 gives 3 * 1048576
                // + 2 = 3145730, so keys stay distinct for columns below 1048576.
                for (int r = m.firstRow; r <= m.lastRow; ++r)
                    for (int c = m.firstCol; c <= m.lastCol; ++c)
                        covered.insert((quint64(r) << 20) | quint64(c));
            }
            for (int r = 0; r < s.rowCount(); ++r)
                for (int c = 0; c < s.columnCount(); ++c) {
                    const SheetCell* cell = s.cell(r, c);
                    // Writing a covered cell again would put its own content over what the merge
                    // has written.
                    if (!cell || covered.contains((quint64(r) << 20) | quint64(c))) continue;
                    if (cell->formula.isEmpty())
                        w.write(r, c, cell->value, cell->format);
                    else
                        w.writeFormula(r, c, cell->formula, cell->format, cell->value);
                }
        }
        // The file is complete only after close(), so its result decides whether the target may be
        // replaced.
        if (!w.close()) {
            if (error) *error = w.errorString();
            return false;
        }
    }
    return ReplaceFile(tmp, path, error);
}

} // namespace tarvik
