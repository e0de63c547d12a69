/*
 * Writes a table, read cell by cell through a TableSource, to a spreadsheet, text, DBF or PDF
 * file. ExportTable picks one writer by format and gives it a temporary path; the writer answers
 * with a Stop, and the temporary file takes the target's place when that says Ok. A writer fetches
 * the columns and the row count, then goes through the rows in order, asking Progress before each
 * row and once more near the end whether to go on. CSV, HTML and RTF share TextOut for buffered
 * output, and ExportText turns typed values into text.
 */
#include "platform/office/tableexport.h"

#include <QRegularExpression>

#include "platform/office/spreadsheet.h"
#include "platform/office/xlsxwriter.h"
#include "platform/text/gbk.h"
#include "platform/win/sharedlibrary.h"

#include <QDateTime>
#include <QFile>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextStream>
#include <QXmlStreamWriter>
#include <cmath>
#include <shapefil.h>

namespace tarvik {

namespace {

// A callback per row would cost more than it tells, so rows between multiples of this pass without
// one. With 600 rows the callback runs at 0, 256 and 512, then once more from finish().
constexpr int kProgressStep = 256;

// Reports progress every few hundred rows; false once the operator cancelled.
class Progress {
  public:
    Progress(const ExportOptions& options, int total) : fn_(options.progress), total_(total) {}
    // Called with the row about to be written, so `done` is also the number of rows already
    // complete. Row 0 is a multiple of the step, which lets an operator cancel before the first
    // row is written.
    bool step(int done) {
        if (!fn_ || (done % kProgressStep) != 0) return true;
        return fn_(done, total_);
    }
    // Reports the full total, which step() does not reach because the row loops stop at total - 1.
    // The answer counts here too: false at this point still cancels the export. An empty table
    // gets the call with 0 of 0.
    bool finish() { return !fn_ || fn_(total_, total_); }

  private:
    // May be empty; then nothing is reported and the export cannot be cancelled.
    std::function<bool(int, int)> fn_;
    int total_;
};

// Why a writer stopped.
struct Stop {
    ExportStatus status;
    // Filled for Failed; Ok and Cancelled leave it empty. ExportTable passes it on to its caller.
    QString error;
};

// Turns line breaks into spaces for outputs where a row has to stay on one line. The scan first
// lets a text without breaks, the usual case, go back as the shared string without a copy.
QString oneLine(QString s) {
    bool plain = true;
    for (QChar c : s)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            plain = false;
            break;
        }
    if (plain) return s;
    // The pair has to go before the single characters: "a\r\nb" becomes "a b" here, while
    // replacing \n and \r one by one would leave two spaces.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s;
}

// Decides the right alignment of cells in HTML and PDF; it has no say in how a value is stored.
bool isNumeric(ColumnKind k) {
    return k == ColumnKind::Integer || k == ColumnKind::Number;
}

// --- xlsx

// A percentage as a grid shows it ("12.5%", "-3%"): its value as a fraction and its places.
bool percentage(const QString& text, double* value, int* places) {
    // Group 1 is the number, group 2 the digits after its point. "12.5%" gives 0.125 with 1 place;
    // "-3%" gives -0.03 with 0 places, since an unmatched group has length 0. Texts with anything
    // else around the number, such as "1,200%" or "about 5%", do not match and stay text.
    static const QRegularExpression percent(QStringLiteral("^\\s*(-?\\d+(?:\\.(\\d+))?)\\s*%\\s*$"));
    const QRegularExpressionMatch m = percent.match(text);
    if (!m.hasMatch()) return false;
    bool ok = false;
    *value = m.captured(1).toDouble(&ok) / 100;
    *places = int(m.capturedLength(2));
    return ok;
}

// Keeps the column's format and changes its number format alone, so that the cell shows as many
// places as the source text did: 2 places give "0.00%", 0 places "0%".
CellFormat percentFormat(const CellFormat& base, int places) {
    CellFormat f = base;
    f.numberFormat = places > 0 ? QStringLiteral("0.") + QString(places, QLatin1Char('0')) + QLatin1Char('%')
                                : QStringLiteral("0%");
    return f;
}

// Captions go to sheet row 0, so table row r lands in sheet row r + 1. A cancelled export returns
// without close(); the partial file is left for ExportTable to remove.
Stop writeXlsx(const TableSource& src, const QString& file, const ExportOptions& options) {
    const QVector<ExportColumn> cols = src.columns();
    XlsxWriter w(file, true);
    if (!w.isOpen()) return {ExportStatus::Failed, w.errorString()};
    w.addSheet(options.title);
    CellFormat head;
    head.bold = true;
    // A given header format replaces the default as a whole, bold included.
    if (options.headerFormat) head = *options.headerFormat;
    CellFormat text;
    // "@" is the spreadsheet's text format: a code such as 007 keeps its zeros even when the cell
    // is edited later.
    text.numberFormat = QStringLiteral("@");
    // One format per column, worked out once before the rows. A Number column with 2 decimals gets
    // "0.00"; columns that match neither case keep the default format.
    QVector<CellFormat> formats(cols.size());
    for (int c = 0; c < cols.size(); ++c) {
        if (cols[c].keepAsText)
            formats[c] = text;
        else if (cols[c].kind == ColumnKind::Number && cols[c].decimals > 0)
            formats[c].numberFormat = QStringLiteral("0.") + QString(cols[c].decimals, QLatin1Char('0'));
        // Two characters of air round the caption, within 8 to 40: a caption of length 10 gives
        // 12, one of length 3 gives 8, one of length 60 gives 40. The values play no part in the
        // width.
        w.setColumnWidth(c, qBound(8, GbkLength(cols[c].caption) + 2, 40));
    }
    for (int c = 0; c < cols.size(); ++c)
        w.writeText(0, c, cols[c].caption, head);
    const int n = src.rowCount();
    Progress progress(options, n);
    for (int r = 0; r < n; ++r) {
        if (!progress.step(r)) return {ExportStatus::Cancelled, {}};
        for (int c = 0; c < cols.size(); ++c) {
            // This comes before the percentage test, so "50%" in a text column is written as the
            // text it is and not as 0.5.
            if (cols[c].keepAsText) {
                w.writeText(r + 1, c, src.text(r, c), formats[c]);
                continue;
            }
            const QVariant v = src.value(r, c);
            // A percentage shown as text is a number to the spreadsheet, with a percent format.
            double fraction = 0;
            int places = 0;
            if (v.typeId() == QMetaType::QString && percentage(v.toString(), &fraction, &places))
                w.writeNumber(r + 1, c, fraction, percentFormat(formats[c], places));
            else
                w.write(r + 1, c, v, formats[c]);
        }
    }
    if (!progress.finish()) return {ExportStatus::Cancelled, {}};
    if (!w.close()) return {ExportStatus::Failed, w.errorString()};
    return {ExportStatus::Ok, {}};
}

// --- text files

class TextOut {
  public:
    // An open failure is not thrown but kept in ok_; the writers test ok() right after
    // construction, before they put anything.
    explicit TextOut(const QString& file) : f_(file) {
        ok_ = f_.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    bool ok() const { return ok_ && f_.error() == QFileDevice::NoError; }
    QString error() const { return f_.errorString(); }
    // Collects the encoded text and writes it in pieces of a little over 1 MiB. A write error
    // therefore does not show here; it is kept in ok_ and comes out in closeText.
    void put(const QString& s) {
        buf_ += s.toUtf8();
        if (buf_.size() > (1 << 20)) flush();
    }
    // For bytes that are already encoded. It does not flush by itself; the bytes wait for the next
    // put() that passes the limit or for close().
    void putBytes(const QByteArray& b) { buf_ += b; }
    // The rest of the buffer is written here, so a file dropped without close() lacks its last
    // part. That is acceptable for a cancelled export, whose file is removed.
    bool close() {
        flush();
        f_.close();
        return f_.error() == QFileDevice::NoError;
    }

  private:
    void flush() {
        // A short write counts as a failure as well. The buffer is emptied even then, so a full
        // disk does not make it grow with every further row.
        if (!buf_.isEmpty() && f_.write(buf_) != buf_.size()) ok_ = false;
        buf_.clear();
    }
    QFile f_;
    QByteArray buf_;
    // Set to true by a successful open alone; once a write has failed it stays false.
    bool ok_ = false;
};

// close() has to run first because it writes the last buffer; ok() then also covers a write that
// failed earlier in the run.
Stop closeText(TextOut& out) {
    if (!out.close() || !out.ok()) return {ExportStatus::Failed, out.error()};
    return {ExportStatus::Ok, {}};
}

// Comma-separated, values as shown and without quote characters, the captions first; UTF-8 with a
// byte-order mark so that spreadsheet programs take the Chinese texts right.
Stop writeCsv(const TableSource& src, const QString& file, const ExportOptions& options) {
    const QVector<ExportColumn> cols = src.columns();
    TextOut out(file);
    if (!out.ok()) return {ExportStatus::Failed, out.error()};
    // The mark has to be the first bytes of the file, ahead of the caption line.
    out.putBytes("\xEF\xBB\xBF");
    QStringList line;
    for (const ExportColumn& c : cols)
        line << oneLine(c.caption);
    out.put(line.join(QLatin1Char(',')) + QLatin1String("\r\n"));
    const int n = src.rowCount();
    Progress progress(options, n);
    QString row;
    for (int r = 0; r < n; ++r) {
        if (!progress.step(r)) return {ExportStatus::Cancelled, {}};
        row.truncate(0); // keeps the buffer
        for (int c = 0; c < cols.size(); ++c) {
            // The separator goes before every field but the first, so empty texts keep their
            // place: "a", "" and "b" give a,,b.
            if (c) row += QLatin1Char(',');
            row += oneLine(src.text(r, c));
        }
        row += QLatin1String("\r\n");
        out.put(row);
    }
    if (!progress.finish()) return {ExportStatus::Cancelled, {}};
    return closeText(out);
}

// The type names of the XML field list. Text falls to the default along with any kind not named
// here.
QString kindName(ColumnKind k) {
    switch (k) {
    case ColumnKind::Integer:
        return QStringLiteral("integer");
    case ColumnKind::Number:
        return QStringLiteral("number");
    case ColumnKind::Date:
        return QStringLiteral("date");
    case ColumnKind::DateTime:
        return QStringLiteral("datetime");
    case ColumnKind::Boolean:
        return QStringLiteral("boolean");
    default:
        return QStringLiteral("string");
    }
}

// <table title=".."><fields><field name caption type/>..</fields><rows><row><value>..</value>..</row></rows>
Stop writeXml(const TableSource& src, const QString& file, const ExportOptions& options) {
    const QVector<ExportColumn> cols = src.columns();
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {ExportStatus::Failed, f.errorString()};
    // Writes straight to the file, without TextOut, so errors are looked up in both the writer and
    // the file at the end.
    QXmlStreamWriter xml(&f);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("table"));
    if (!options.title.isEmpty()) xml.writeAttribute(QStringLiteral("title"), options.title);
    xml.writeStartElement(QStringLiteral("fields"));
    for (const ExportColumn& c : cols) {
        // An empty element needs no end call, and its attributes must follow at once, before the
        // next element is started.
        xml.writeEmptyElement(QStringLiteral("field"));
        xml.writeAttribute(QStringLiteral("name"), c.name);
        xml.writeAttribute(QStringLiteral("caption"), c.caption);
        xml.writeAttribute(QStringLiteral("type"), kindName(c.kind));
    }
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("rows"));
    const int n = src.rowCount();
    Progress progress(options, n);
    for (int r = 0; r < n; ++r) {
        if (!progress.step(r)) return {ExportStatus::Cancelled, {}};
        xml.writeStartElement(QStringLiteral("row"));
        for (int c = 0; c < cols.size(); ++c) {
            const QVariant v = src.value(r, c);
            // An empty cell still gets its element: a row's values belong to the fields by
            // position, and leaving one out would shift those after it.
            if (v.isNull() && src.text(r, c).isEmpty()) {
                xml.writeEmptyElement(QStringLiteral("value"));
                continue;
            }
            // Typed columns keep a machine-readable value; text columns the shown text.
            const QString s = cols[c].kind == ColumnKind::Text ? src.text(r, c) : ExportText(v);
            xml.writeTextElement(QStringLiteral("value"), s);
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    if (!progress.finish()) return {ExportStatus::Cancelled, {}};
    // Closing flushes what the file still buffers, so the check below also sees an error from the
    // last bytes.
    f.close();
    if (xml.hasError() || f.error() != QFileDevice::NoError) return {ExportStatus::Failed, f.errorString()};
    return {ExportStatus::Ok, {}};
}

// A table with a teal caption row, silver odd rows on a silver table, black text.
Stop writeHtml(const TableSource& src, const QString& file, const ExportOptions& options) {
    // The caller's texts (title, captions, cells) go through toHtmlEscaped, so that a "<" or "&"
    // in them shows as a character and does not become markup. Colours are given both as
    // attributes and as styles.
    const QVector<ExportColumn> cols = src.columns();
    TextOut out(file);
    if (!out.ok()) return {ExportStatus::Failed, out.error()};
    out.put(QStringLiteral(
                "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n</head>\n"
                "<body>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" bgcolor=\"#C0C0C0\" "
                "style=\"color:#000000;background-color:#C0C0C0;border-collapse:collapse\">\n")
                .arg(options.title.toHtmlEscaped()));
    out.put(QStringLiteral("<tr bgcolor=\"#008080\" style=\"background-color:#008080\">"));
    for (const ExportColumn& c : cols)
        out.put(QStringLiteral("<th>%1</th>").arg(c.caption.toHtmlEscaped()));
    out.put(QStringLiteral("</tr>\n"));
    const int n = src.rowCount();
    Progress progress(options, n);
    QString row;
    for (int r = 0; r < n; ++r) {
        if (!progress.step(r)) return {ExportStatus::Cancelled, {}};
        // Rows count from 1 as the operator sees them: the first, third, ... are the odd ones.
        row = (r % 2 == 0) ? QStringLiteral("<tr bgcolor=\"#C0C0C0\" style=\"background-color:#C0C0C0\">")
                           : QStringLiteral("<tr bgcolor=\"#FFFFFF\" style=\"background-color:#FFFFFF\">");
        for (int c = 0; c < cols.size(); ++c) {
            const QString align = isNumeric(cols[c].kind) ? QStringLiteral(" align=\"right\"") : QString();
            // Both places are filled by one arg() call, which does not look at inserted text
            // again: a cell holding "%1" comes out as it is.
            row += QStringLiteral("<td%1>%2</td>").arg(align, src.text(r, c).toHtmlEscaped());
        }
        row += QStringLiteral("</tr>\n");
        out.put(row);
    }
    out.put(QStringLiteral("</table>\n</body>\n</html>\n"));
    if (!progress.finish()) return {ExportStatus::Cancelled, {}};
    return closeText(out);
}

// RTF text: ASCII as is (with the three specials escaped), everything else as \uN escapes.
QString rtfEscape(const QString& s) {
    // The result is pure ASCII, so the UTF-8 encoding in TextOut leaves it unchanged. A "\r\n"
    // gives a single \line because the \r is dropped; the space after \line ends the control word
    // and is not shown.
    QString out;
    out.reserve(s.size() + 8);
    for (QChar ch : s) {
        const ushort u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}')
            out += QLatin1Char('\\') + QString(ch);
        else if (u == '\n')
            out += QLatin1String("\\line ");
        else if (u == '\r')
            continue;
        else if (u < 128)
            out += ch;
        else
            out += QStringLiteral("\\u%1?").arg(int(short(u)));
    }
    return out;
}

Stop writeRtf(const TableSource& src, const QString& file, const ExportOptions& options) {
    const QVector<ExportColumn> cols = src.columns();
    TextOut out(file);
    if (!out.ok()) return {ExportStatus::Failed, out.error()};
    out.put(QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\\f0\\fs20\n"));
    if (!options.title.isEmpty())
        out.put(QStringLiteral("{\\pard\\b %1\\par}\n").arg(rtfEscape(options.title)));
    // Column widths in twips from the widest caption or value of the first rows.
    const int n = src.rowCount();
    QVector<int> widths(cols.size());
    for (int c = 0; c < cols.size(); ++c) {
        int w = GbkLength(cols[c].caption);
        for (int r = 0; r < qMin(n, 200); ++r)
            w = qMax(w, GbkLength(src.text(r, c)));
        // 120 twips a character and 120 more as margin, for 4 to 40 characters: a width of 10
        // gives 1320, 2 gives 600, 60 gives 4920.
        widths[c] = qBound(4, w, 40) * 120 + 120;
    }
    // \trhdr marks the caption row as a heading, which a word processor repeats on each page; body
    // rows use the same definition without it.
    QString rowDef = QStringLiteral("\\trowd\\trgaph60\\trhdr");
    QString bodyDef = QStringLiteral("\\trowd\\trgaph60");
    int x = 0;
    for (int c = 0; c < cols.size(); ++c) {
        // \cellx takes the right edge measured from the table's left, not a width, hence the
        // running sum: two columns of 1320 get 1320 and 2640.
        x += widths[c];
        const QString cell =
            QStringLiteral("\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx%1")
                .arg(x);
        rowDef += cell;
        bodyDef += cell;
    }
    QString line = rowDef + QLatin1Char('\n');
    for (const ExportColumn& c : cols)
        line += QStringLiteral("\\pard\\intbl\\b %1\\b0\\cell ").arg(rtfEscape(c.caption));
    out.put(line + QStringLiteral("\\row\n"));
    Progress progress(options, n);
    for (int r = 0; r < n; ++r) {
        if (!progress.step(r)) return {ExportStatus::Cancelled, {}};
        line = bodyDef + QLatin1Char('\n');
        for (int c = 0; c < cols.size(); ++c)
            line += QStringLiteral("\\pard\\intbl %1\\cell ").arg(rtfEscape(src.text(r, c)));
        out.put(line + QStringLiteral("\\row\n"));
    }
    out.put(QStringLiteral("}\n"));
    if (!progress.finish()) return {ExportStatus::Cancelled, {}};
    return closeText(out);
}

// --- DBF (dBASE III with the GBK language driver)

// shapelib, loaded with the first DBF file written (platform/win/sharedlibrary.h).
const SharedLibrary& shapelibLibrary() {
    // Loaded once, on the first call, and kept for the life of the program. The second list names
    // the functions used through SHAPELIB below; one newly used there belongs in it too.
    static const SharedLibrary library({"libshp.so.2", "libshp.so"},
                                       {"DBFAddNativeFieldType", "DBFClose", "DBFCreateEx", "DBFWriteAttributeDirectly", "DBFWriteDoubleAttribute", "DBFWriteLogicalAttribute", "DBFWriteNULLAttribute", "DBFWriteStringAttribute"});
    return library;
}
#define SHAPELIB(name) TARVIK_LIBRARY_FUNCTION(shapelibLibrary, name)

// Works in three passes: measure the text columns, define one field per column, write the rows.
// ExportTable knows the path `file` but not the ".dbf" name used meanwhile, so once the file is
// created each early return here has to remove it.
Stop writeDbf(const TableSource& src, const QString& file, const ExportOptions& options) {
    const QVector<ExportColumn> cols = src.columns();
    const int n = src.rowCount();
    // Text widths are the widest GBK value; a pass over the rows finds them.
    QVector<int> widths(cols.size(), 1);
    for (int c = 0; c < cols.size(); ++c) {
        // Columns written as character fields are measured; the other kinds have fixed field sizes
        // below and keep the unused width of 1.
        if (cols[c].kind != ColumnKind::Text && !cols[c].keepAsText && cols[c].kind != ColumnKind::DateTime)
            continue;
        // 19 is the length of "yyyy-MM-dd hh:mm:ss". Starting from 1 gives a column of empty texts
        // a field of at least one character.
        int w = cols[c].kind == ColumnKind::DateTime ? 19 : 1;
        // All rows count here, unlike the 200 sampled for RTF and PDF, because a value longer than
        // its field would lose its end and not just look cramped.
        for (int r = 0; r < n; ++r)
            w = qMax(w, GbkLength(src.text(r, c)));
        // 254 bytes is the longest character field; longer texts are cut when written.
        widths[c] = qMin(w, 254);
    }
    // shapelib names the file itself: the path without its extension, plus ".dbf".
    const QString dbfPath = file + QStringLiteral(".dbf");
    if (!shapelibLibrary().loaded()) return {ExportStatus::Failed, QStringLiteral("无法加载 DBF 文件库 libshp")};
    DBFHandle dbf = SHAPELIB(DBFCreateEx)(QFile::encodeName(dbfPath).constData(), "LDID/122");
    if (!dbf) return {ExportStatus::Failed, QStringLiteral("无法创建文件 %1").arg(file)};
    QSet<QString> names;
    // Each column adds exactly one field, in order, so the row loop can use the column number as
    // the field number. Skipping a column here would put values in the wrong fields.
    for (int c = 0; c < cols.size(); ++c) {
        // Field names: up to ten ASCII characters, unique.
        QString name;
        for (QChar ch : cols[c].name)
            if (ch.unicode() < 128 && (ch.isLetterOrNumber() || ch == QLatin1Char('_'))) name += ch.toUpper();
        name = name.left(10);
        // Nothing left, as for a name all in Chinese, or a name already taken gives F and the
        // column number from 1: if "order_date_from" is column 2 and "order_date_to" column 3,
        // both shorten to ORDER_DATE and the second becomes F3.
        if (name.isEmpty() || names.contains(name)) name = QStringLiteral("F%1").arg(c + 1);
        names.insert(name);
        const QByteArray nm = name.toLatin1();
        int added = -1;
        // keepAsText wins over the kind. The row loop makes the same choice; the two must agree,
        // or a value would be written in a form its field does not have.
        const ColumnKind k = cols[c].keepAsText ? ColumnKind::Text : cols[c].kind;
        switch (k) {
        case ColumnKind::Integer:
            added = SHAPELIB(DBFAddNativeFieldType)(dbf, nm.constData(), 'N', 19, 0);
            break;
        case ColumnKind::Number:
            // Negative decimals mean none were set; the field then gets 6 places.
            added = SHAPELIB(DBFAddNativeFieldType)(dbf, nm.constData(), 'N', 20,
                                          cols[c].decimals >= 0 ? cols[c].decimals : 6);
            break;
        case ColumnKind::Date:
            added = SHAPELIB(DBFAddNativeFieldType)(dbf, nm.constData(), 'D', 8, 0);
            break;
        case ColumnKind::Boolean:
            added = SHAPELIB(DBFAddNativeFieldType)(dbf, nm.constData(), 'L', 1, 0);
            break;
        default:
            // Text and DateTime columns: a 'D' field has no time of day, so date-times are stored
            // as characters.
            added = SHAPELIB(DBFAddNativeFieldType)(dbf, nm.constData(), 'C', widths[c], 0);
        }
        if (added < 0) {
            SHAPELIB(DBFClose)(dbf);
            QFile::remove(dbfPath);
            return {ExportStatus::Failed, QStringLiteral("无法添加字段 %1").arg(name)};
        }
    }
    Progress progress(options, n);
    bool ok = true;
    for (int r = 0; r < n && ok; ++r) {
        if (!progress.step(r)) {
            SHAPELIB(DBFClose)(dbf);
            QFile::remove(dbfPath);
            return {ExportStatus::Cancelled, {}};
        }
        for (int c = 0; c < cols.size(); ++c) {
            const QVariant v = src.value(r, c);
            const ColumnKind k = cols[c].keepAsText ? ColumnKind::Text : cols[c].kind;
            // Text and DateTime go on even when null, and their shown text, normally empty, is
            // written instead.
            if (k != ColumnKind::Text && k != ColumnKind::DateTime && v.isNull()) {
                // The write stands before "&& ok" so that it runs in any case, while an earlier
                // failure in the row is kept. The loop ends after the row in which a write failed.
                ok = SHAPELIB(DBFWriteNULLAttribute)(dbf, r, c) && ok;
                continue;
            }
            switch (k) {
            case ColumnKind::Integer:
            case ColumnKind::Number:
                ok = SHAPELIB(DBFWriteDoubleAttribute)(dbf, r, c, v.toDouble()) && ok;
                break;
            case ColumnKind::Date: {
                // A date-time in a Date column loses its time of day: 2024-03-05 14:30 is stored
                // as 20240305.
                const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
                // shapelib formats 'D' values as numbers; the eight digits go in as they are.
                QByteArray digits = d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
                ok = SHAPELIB(DBFWriteAttributeDirectly)(dbf, r, c, digits.data()) && ok;
                break;
            }
            case ColumnKind::Boolean:
                ok = SHAPELIB(DBFWriteLogicalAttribute)(dbf, r, c, v.toBool() ? 'T' : 'F') && ok;
                break;
            default: {
                // Cut first by GBK length, then encoded, so the bytes fit the field width, which
                // is counted in the same measure.
                const QByteArray bytes = GbkBytes(GbkLeft(src.text(r, c), widths[c]));
                ok = SHAPELIB(DBFWriteStringAttribute)(dbf, r, c, bytes.constData()) && ok;
            }
            }
        }
    }
    // Closing writes the last record and the final header, so it has to come before the rename.
    SHAPELIB(DBFClose)(dbf);
    // After a failed write finish() is not asked, and the failure is reported rather than a
    // cancel.
    if (!ok || !progress.finish()) {
        QFile::remove(dbfPath);
        if (!ok) return {ExportStatus::Failed, QStringLiteral("文件 %1 写入失败").arg(file)};
        return {ExportStatus::Cancelled, {}};
    }
    // QFile::rename does not overwrite, so this relies on nothing standing at `file`, the
    // temporary path from ExportTable.
    if (!QFile::rename(dbfPath, file)) {
        QFile::remove(dbfPath);
        return {ExportStatus::Failed, QStringLiteral("文件 %1 写入失败").arg(file)};
    }
    return {ExportStatus::Ok, {}};
}

// --- PDF: a ruled table that breaks across pages, the caption row repeated on each page.

Stop writePdf(const TableSource& src, const QString& file, const ExportOptions& options) {
    // Page size, orientation, margins and resolution are set before the painter begins and before
    // anything is measured, since font metrics and page size are taken from the writer in its
    // dots.
    const QVector<ExportColumn> cols = src.columns();
    const int n = src.rowCount();
    QPdfWriter writer(file);
    writer.setResolution(144);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(cols.size() > 6 ? QPageLayout::Landscape : QPageLayout::Portrait);
    writer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    writer.setTitle(options.title);
    QPainter p;
    if (!p.begin(&writer)) return {ExportStatus::Failed, QStringLiteral("无法创建文件 %1").arg(file)};
    // WenQuanYi first: its glyphs belong to one character each, so the text taken out of the PDF is
    // the text written (fonts that share a glyph between an ideograph and a radical give the radical).
    QFont font;
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPointSizeF(9);
    p.setFont(font);
    QFont bold = font;
    bold.setBold(true);
    const QFontMetricsF fm(font, &writer);
    // The area inside the margins, with its origin at their corner. In portrait that is 210 - 24 =
    // 186 mm, about 1054 dots at 144 dpi.
    const QRectF page(QPointF(0, 0), QSizeF(writer.width(), writer.height()));
    const double pad = fm.averageCharWidth() * 0.6;
    const double rowH = fm.height() * 1.5;

    // Widths from the captions and the first rows, scaled to the page when too wide.
    QVector<double> widths(cols.size());
    double total = 0;
    for (int c = 0; c < cols.size(); ++c) {
        double w = QFontMetricsF(bold, &writer).horizontalAdvance(cols[c].caption);
        for (int r = 0; r < qMin(n, 200); ++r)
            w = qMax(w, fm.horizontalAdvance(src.text(r, c)));
        // No column asks for more than a third of the page plus padding, so one long text cannot
        // crowd out the others.
        widths[c] = qMin(w, page.width() / 3) + 2 * pad;
        total += widths[c];
    }
    // All columns shrink by the same factor: a total of 1500 on a page 1000 wide takes each to two
    // thirds. A narrower table is not stretched.
    if (total > page.width())
        for (double& w : widths)
            w *= page.width() / total;

    // Top of the next row on the current page. drawRow draws at it and moves it down by one row;
    // the title and the page break set it directly.
    double y = 0;
    auto drawRow = [&](const QStringList& texts, bool header) {
        double x = 0;
        // Set for every row because the title and the caption rows leave another font in the
        // painter.
        p.setFont(header ? bold : font);
        for (int c = 0; c < cols.size(); ++c) {
            const QRectF cell(x, y, widths[c], rowH);
            if (header) p.fillRect(cell, QColor(0xE0, 0xE0, 0xE0));
            p.drawRect(cell);
            const Qt::Alignment align =
                (isNumeric(cols[c].kind) && !header ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            // Text that does not fit between the paddings ends in an ellipsis; rows have one
            // height, so nothing wraps.
            const QString t = fm.elidedText(texts[c], Qt::ElideRight, widths[c] - 2 * pad);
            p.drawText(cell.adjusted(pad, 0, -pad, 0), int(align), t);
            x += widths[c];
        }
        y += rowH;
    };
    QStringList captions;
    for (const ExportColumn& c : cols)
        captions << c.caption;
    if (!options.title.isEmpty()) {
        QFont tf = bold;
        tf.setPointSizeF(12);
        p.setFont(tf);
        p.drawText(QRectF(0, 0, page.width(), rowH * 1.5), Qt::AlignCenter, options.title);
        // The title box is 1.5 rows high and the table starts at 1.8, which leaves a gap of 0.3
        // rows. Later pages carry the captions but no title.
        y = rowH * 1.8;
    }
    drawRow(captions, true);
    Progress progress(options, n);
    QStringList texts;
    for (int r = 0; r < n; ++r) {
        if (!progress.step(r)) {
            p.end();
            return {ExportStatus::Cancelled, {}};
        }
        // Tested before drawing, so a row is never split: one whose lower edge would pass the page
        // goes to the next page, below a fresh caption row.
        if (y + rowH > page.height()) {
            writer.newPage();
            y = 0;
            drawRow(captions, true);
        }
        texts.clear();
        for (int c = 0; c < cols.size(); ++c)
            texts << oneLine(src.text(r, c));
        drawRow(texts, false);
    }
    // Ending the painter completes the document, so a failure there is reported before the last
    // progress call can turn it into a cancel.
    if (!p.end()) return {ExportStatus::Failed, QStringLiteral("文件 %1 写入失败").arg(file)};
    if (!progress.finish()) return {ExportStatus::Cancelled, {}};
    return {ExportStatus::Ok, {}};
}

} // namespace

// Decimals apply to floating-point values alone; integers held as such take the default branch.
QString ExportText(const QVariant& v, int decimals) {
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return QString();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // Fixed places win over the short form for whole numbers: 3.0 with 2 decimals is "3.00".
        if (decimals >= 0) return QString::number(d, 'f', decimals);
        // Below 1e15 a whole double converts to qint64 exactly and shows without point or
        // exponent: 1234.0 gives "1234". Infinity and NaN fail the first test, so they never reach
        // the cast.
        if (std::abs(d) < 1e15 && d == std::floor(d)) return QString::number(qint64(d));
        // 15 significant digits hide binary rounding: 0.1 + 0.2 gives "0.3".
        return QString::number(d, 'g', 15);
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default:
        return v.toString();
    }
}

// Rows may be shorter than the column list; a cell missing at the end of one reads as null.
QVariant MemoryTable::value(int row, int col) const {
    if (row < 0 || row >= rows.size() || col < 0 || col >= rows[row].size()) return {};
    return rows[row][col];
}

QString MemoryTable::text(int row, int col) const {
    // A column past the described ones has no decimals to take and uses -1, the short form.
    return ExportText(value(row, col), col < cols.size() ? cols[col].decimals : -1);
}

// The target stays untouched until a complete new file exists, so a failed or cancelled export
// leaves the previous one in place. *error is written when the result is not Ok, and is empty
// after a cancel.
ExportStatus ExportTable(const TableSource& source, ExportFormat format, const QString& file,
                         const ExportOptions& options, QString* error) {
    const QString tmp = TemporarySibling(file);
    // Stays as it is when `format` matches no case, which then ends as a failure without a
    // message.
    Stop stop{ExportStatus::Failed, {}};
    switch (format) {
    case ExportFormat::Xlsx:
        stop = writeXlsx(source, tmp, options);
        break;
    case ExportFormat::Csv:
        stop = writeCsv(source, tmp, options);
        break;
    case ExportFormat::Xml:
        stop = writeXml(source, tmp, options);
        break;
    case ExportFormat::Html:
        stop = writeHtml(source, tmp, options);
        break;
    case ExportFormat::Dbf:
        stop = writeDbf(source, tmp, options);
        break;
    case ExportFormat::Pdf:
        stop = writePdf(source, tmp, options);
        break;
    case ExportFormat::Rtf:
        stop = writeRtf(source, tmp, options);
        break;
    }
    // The writer's own objects are gone by now and have released the file, so it can be removed
    // here or moved below.
    if (stop.status != ExportStatus::Ok) {
        QFile::remove(tmp);
        if (error) *error = stop.error;
        return stop.status;
    }
    QString why;
    if (!ReplaceFile(tmp, file, &why)) {
        if (error) *error = why;
        return ExportStatus::Failed;
    }
    return ExportStatus::Ok;
}

} // namespace tarvik
