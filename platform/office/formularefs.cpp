/*
 * Finds the cell references in a spreadsheet formula and writes the formula back with them
 * changed. RewriteFormulaReferences() scans the text once from left to right, copying literals,
 * names and operators as they are and handing each parsed reference to a callback. MoveFormula()
 * and InsertRowsInFormula() are such callbacks: one shifts relative parts, the other follows
 * inserted rows. Rows and columns count from 0 inside, and a reference pushed off the sheet comes
 * out as #REF!.
 */
#include "platform/office/formularefs.h"

#include "platform/office/spreadsheet.h"

namespace tarvik {

namespace {

// Zero-based limits of an .xlsx sheet, whose last cell is XFD1048576.
constexpr int kLastRow = 1048575;
constexpr int kLastCol = 16383;

// isLetter() is also true for Chinese and accented letters, which cannot name a column, hence the
// ASCII limit.
bool isAsciiLetter(QChar ch) {
    return ch.unicode() < 128 && ch.isLetter();
}

bool isDigit(QChar ch) {
    return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
}

// Characters that end a word of a formula: operators, separators, brackets and quotes.
bool isWordChar(QChar ch) {
    static const QString stops = QStringLiteral(" \t\r\n+-*/^&=<>(),;:{}%\"'!");
    return !stops.contains(ch);
}

// One corner of a reference; `end` is the index just past it.
struct Part {
    bool absCol = false, absRow = false;
    int col = -1, row = -1; // row -1: letters only
    int end = 0;
};

// "$AB$12" or "$AB" from `pos`; false when no column letters stand there.
bool parsePart(const QString& f, int pos, Part* out) {
    int i = pos;
    Part p;
    if (i < f.size() && f[i] == QLatin1Char('$')) {
        p.absCol = true;
        ++i;
    }
    const int letters = i;
    // Reading up to four letters lets the next check tell a longer word from a column: "ABCD1"
    // stops at four and is refused. "$AB$12" passes with row 11 and end 6.
    while (i < f.size() && isAsciiLetter(f[i]) && i - letters < 4)
        ++i;
    if (i == letters || i - letters > 3) return false;
    p.col = ColumnNumber(QStringView(f).mid(letters, i - letters));
    if (p.col < 0 || p.col > kLastCol) return false;
    int digits = i;
    if (i < f.size() && f[i] == QLatin1Char('$')) {
        p.absRow = true;
        digits = ++i;
    }
    while (i < f.size() && isDigit(f[i]))
        ++i;
    if (i > digits) {
        bool ok = false;
        const int row = QStringView(f).mid(digits, i - digits).toInt(&ok);
        if (!ok || row < 1 || row > kLastRow + 1) return false;
        p.row = row - 1;
    } else if (p.absRow) {
        return false;
    }
    p.end = i;
    *out = p;
    return true;
}

// A reference from `pos`: a cell, a cell range or a column range, followed by no word character
// and no "(" (a function name such as LOG10 is no cell).
bool parseReference(const QString& f, int pos, FormulaReference* ref, int* end) {
    Part a;
    if (!parsePart(f, pos, &a)) return false;
    Part b = a;
    bool range = false;
    if (a.end < f.size() && f[a.end] == QLatin1Char(':')) {
        Part second;
        // Both corners must be of one kind, as in "A1:B2" or "A:C". In "A1:B" only A1 is taken, as
        // a single cell.
        if (parsePart(f, a.end + 1, &second) && (second.row < 0) == (a.row < 0)) {
            b = second;
            range = true;
        }
    }
    // Letters alone are a name or a function, such as SUM; they mean a column only within a range.
    if (a.row < 0 && !range) return false;
    const int stop = b.end;
    if (stop < f.size() && (isWordChar(f[stop]) || f[stop] == QLatin1Char('(') || f[stop] == QLatin1Char('!')))
        return false;
    ref->range = range;
    ref->wholeColumns = a.row < 0;
    ref->firstCol = a.col;
    ref->lastCol = b.col;
    // Whole columns carry row 0 as a filler, which keeps them within the limits that
    // referenceText() checks.
    ref->firstRow = qMax(a.row, 0);
    ref->lastRow = qMax(b.row, 0);
    ref->absFirstCol = a.absCol;
    ref->absFirstRow = a.absRow;
    ref->absLastCol = b.absCol;
    ref->absLastRow = b.absRow;
    *end = stop;
    return true;
}

QString partText(bool absCol, int col, bool absRow, int row, bool columnOnly) {
    QString s;
    if (absCol) s += QLatin1Char('$');
    s += ColumnLetters(col);
    if (columnOnly) return s;
    if (absRow) s += QLatin1Char('$');
    return s + QString::number(row + 1);
}

// One corner off the sheet spoils the whole reference. The last corner is checked for single cells
// too, so a callback has to keep it in step with the first.
QString referenceText(const FormulaReference& r) {
    if (r.invalid || r.firstRow < 0 || r.firstCol < 0 || r.lastRow > kLastRow || r.lastCol > kLastCol ||
        r.lastRow < 0 || r.lastCol < 0 || r.firstRow > kLastRow || r.firstCol > kLastCol)
        return r.prefix + QStringLiteral("#REF!");
    QString s = r.prefix + partText(r.absFirstCol, r.firstCol, r.absFirstRow, r.firstRow, r.wholeColumns);
    if (r.range) s += QLatin1Char(':') + partText(r.absLastCol, r.lastCol, r.absLastRow, r.lastRow, r.wholeColumns);
    return s;
}

} // namespace

QString RewriteFormulaReferences(const QString& f, const std::function<void(FormulaReference&)>& change) {
    QString out;
    out.reserve(f.size() + 8);
    int i = 0;
    // Tries a reference at `pos` behind a sheet part; answers whether one was written.
    auto tryReference = [&](int pos, const QString& sheet, const QString& prefix) {
        FormulaReference ref;
        int end = 0;
        if (!parseReference(f, pos, &ref, &end)) return false;
        ref.sheet = sheet;
        ref.prefix = prefix;
        change(ref);
        out += referenceText(ref);
        i = end;
        return true;
    };
    while (i < f.size()) {
        const QChar ch = f[i];
        if (ch == QLatin1Char('"')) {
            // A text literal, "" standing for one quote.
            int j = i + 1;
            while (j < f.size()) {
                if (f[j] == QLatin1Char('"')) {
                    if (j + 1 < f.size() && f[j + 1] == QLatin1Char('"')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // If the closing quote is missing, mid() stops at the end of the text and the loop
            // ends.
            out += f.mid(i, j + 1 - i);
            i = j + 1;
        } else if (ch == QLatin1Char('\'')) {
            int j = i + 1;
            QString name;
            while (j < f.size()) {
                if (f[j] == QLatin1Char('\'')) {
                    if (j + 1 < f.size() && f[j + 1] == QLatin1Char('\'')) {
                        name += QLatin1Char('\'');
                        j += 2;
                        continue;
                    }
                    break;
                }
                name += f[j++];
            }
            // For 'It''s'!A1 the callback sees the sheet as It's, while the prefix keeps the
            // doubled quote for writing back.
            if (j + 1 < f.size() && f[j + 1] == QLatin1Char('!')) {
                const QString prefix = f.mid(i, j + 2 - i);
                if (!tryReference(j + 2, name, prefix)) {
                    out += prefix;
                    i = j + 2;
                }
            } else {
                out += f.mid(i, j + 1 - i);
                i = j + 1;
            }
        } else if (isWordChar(ch)) {
            int end = i;
            while (end < f.size() && isWordChar(f[end]))
                ++end;
            if (end < f.size() && f[end] == QLatin1Char('!')) {
                const QString prefix = f.mid(i, end + 1 - i);
                if (!tryReference(end + 1, f.mid(i, end - i), prefix)) {
                    out += prefix;
                    i = end + 1;
                }
            } else if (!tryReference(i, QString(), QString())) {
                // The word is copied whole, so its tail is not tried again: the E5 in the number
                // 1E5 is not taken for a cell.
                out += f.mid(i, end - i);
                i = end;
            }
        } else {
            out += ch;
            ++i;
        }
    }
    return out;
}

// Parts marked with "$" stay: moving "$A1+B$2" by one row and one column gives "$A2+C$2".
QString MoveFormula(const QString& formula, int rows, int cols) {
    if (rows == 0 && cols == 0) return formula;
    return RewriteFormulaReferences(formula, [&](FormulaReference& r) {
        if (!r.absFirstCol) r.firstCol += cols;
        if (!r.absLastCol) r.lastCol += cols;
        if (r.wholeColumns) return;
        if (!r.absFirstRow) r.firstRow += rows;
        if (!r.absLastRow) r.lastRow += rows;
    });
}

// Absolute rows shift too, because the cells themselves move. `row` is the zero-based index where
// the new rows begin.
QString InsertRowsInFormula(const QString& formula, const QString& sheetName, bool onThatSheet, int row, int count) {
    if (count <= 0) return formula;
    return RewriteFormulaReferences(formula, [&](FormulaReference& r) {
        // A reference without a sheet part means the formula's own sheet, so the caller has to say
        // whether that is the changed one.
        const bool there = r.sheet.isEmpty() ? onThatSheet : r.sheet.compare(sheetName, Qt::CaseInsensitive) == 0;
        if (!there || r.wholeColumns) return;
        if (r.range) {
            // Each end is judged by itself, so a range grows when rows go inside it. With row 4
            // and count 2, A3:A8 becomes A3:A10, A5:A8 becomes A7:A10 and A1:A4 stays.
            if (r.firstRow >= row) r.firstRow += count;
            if (r.lastRow >= row) r.lastRow += count;
        } else if (r.firstRow >= row) {
            r.firstRow += count;
            r.lastRow = r.firstRow;
        }
    });
}

} // namespace tarvik
