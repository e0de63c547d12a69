/*
 * Writes Qt values as cells of an .xlsx file through libxlsxwriter, whose functions come from a
 * library loaded at run time. The constructor opens the workbook, write() picks the library call
 * by the value's type, and close() saves. Cell calls go to the current sheet, and the first one
 * creates a sheet if there is none. A CellFormat is turned into a library format once and then
 * shared through two caches. Cells must be written before close(), which frees the workbook with
 * its sheets and formats.
 */
#include "platform/office/xlsxwriter.h"

#include "platform/win/sharedlibrary.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cmath>
#include <xlsxwriter.h>

namespace tarvik {

namespace {

// libxlsxwriter, loaded with the first workbook written (platform/win/sharedlibrary.h).
const SharedLibrary& xlsxLibrary() {
    // Each function called below through XLSX is named in this list.
    static const SharedLibrary library({"libxlsxwriter.so.4", "libxlsxwriter.so"},
                                       {"format_set_align", "format_set_bg_color", "format_set_bold", "format_set_border", "format_set_bottom", "format_set_font_color", "format_set_font_name", "format_set_font_size", "format_set_left", "format_set_num_format", "format_set_pattern", "format_set_right", "format_set_top", "format_set_underline", "lxw_strerror", "workbook_add_format", "workbook_add_worksheet", "workbook_close", "workbook_new_opt", "worksheet_merge_range", "worksheet_set_column", "worksheet_set_row", "worksheet_write_blank", "worksheet_write_boolean", "worksheet_write_formula_num", "worksheet_write_formula_str", "worksheet_write_number", "worksheet_write_string"});
    return library;
}
#define XLSX(name) TARVIK_LIBRARY_FUNCTION(xlsxLibrary, name)

// Counting from this day gives 1900-03-01 the serial 61, as spreadsheets do.
const QDate kSerialBase(1899, 12, 30);

// Packs the colour as 0xRRGGBB: red 255, green 128, blue 0 gives 0xFF8000. Alpha is dropped.
lxw_color_t rgb(const QColor& c) {
    const lxw_color_t value = lxw_color_t((c.red() << 16) | (c.green() << 8) | c.blue());
    return value == 0 ? lxw_color_t(LXW_COLOR_BLACK) : value; // 0 is "no colour" to the writer
}

} // namespace

// borderLine does not count: with no side set there is no line to draw.
bool CellFormat::isDefault() const {
    return numberFormat.isEmpty() && fontName.isEmpty() && fontSize <= 0 && !fontColor.isValid() &&
           !background.isValid() && !bold && !underline && borders == 0 && alignment == Qt::Alignment();
}

// Key of formats_, so it must cover each field that operator== compares; otherwise two looks would
// share one library format. The separator keeps neighbouring texts apart: "ab", "c" differs from
// "a", "bc".
QString CellFormat::key() const {
    return QStringList{numberFormat,
                       fontName,
                       QString::number(fontSize),
                       fontColor.isValid() ? fontColor.name() : QString(),
                       background.isValid() ? background.name() : QString(),
                       QString::number(int(bold)),
                       QString::number(int(underline)),
                       QString::number(int(borders)),
                       QString::number(int(alignment)),
                       QString::number(int(borderLine))}
        .join(QChar(0x1F));
}

bool CellFormat::operator==(const CellFormat& o) const {
    return numberFormat == o.numberFormat && fontName == o.fontName && fontSize == o.fontSize &&
           fontColor == o.fontColor && background == o.background && bold == o.bold &&
           underline == o.underline && borders == o.borders && alignment == o.alignment &&
           borderLine == o.borderLine;
}

double DateToSerial(const QDate& date) {
    return double(kSerialBase.daysTo(date));
}

// Noon on 1900-03-01 gives 61.5: 61 days plus 43200000 / 86400000.
double DateTimeToSerial(const QDateTime& dt) {
    const QTime t = dt.time();
    return DateToSerial(dt.date()) + (t.msecsSinceStartOfDay() / 86400000.0);
}

// floor() also splits serials before the base day: -0.25 is day -1 plus 0.75 of a day, 18:00 on
// 1899-12-29.
QDateTime SerialToDateTime(double serial) {
    double days = std::floor(serial);
    qint64 ms = qint64(std::llround((serial - days) * 86400000.0));
    if (ms >= 86400000) {
        days += 1;
        ms -= 86400000;
    }
    // Round to whole seconds: spreadsheets keep times as fractions of a day.
    ms = (ms + 500) / 1000 * 1000;
    // Rounding to seconds can fill the day: 86399600 ms (23:59:59.6) becomes 86400000, which is
    // 00:00 of the next day.
    if (ms >= 86400000) {
        days += 1;
        ms = 0;
    }
    return QDateTime(kSerialBase.addDays(qint64(days)), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

XlsxWriter::XlsxWriter(const QString& path, bool streaming) : path_(path) {
    lxw_workbook_options options{};
    options.constant_memory = streaming ? LXW_TRUE : LXW_FALSE;
    // Streamed rows go through a temporary file; a memory-backed folder spares the disk.
    static const QByteArray tmp =
        QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QByteArray("/dev/shm") : QByteArray();
    // The options hold only a pointer, so the path sits in a static array that outlives them.
    if (streaming && !tmp.isEmpty()) options.tmpdir = const_cast<char*>(tmp.constData());
    if (!xlsxLibrary().loaded()) {
        error_ = QStringLiteral("无法加载工作簿库 libxlsxwriter");
        return;
    }
    wb_ = XLSX(workbook_new_opt)(QFile::encodeName(path).constData(), &options);
    if (!wb_) error_ = QStringLiteral("无法创建工作簿：%1").arg(path);
}

// wb_ is null after close(), so a saved file is left alone here.
XlsxWriter::~XlsxWriter() {
    if (wb_) {
        // libxlsxwriter has no discard: close into the file and remove it.
        XLSX(workbook_close)(wb_);
        QFile::remove(path_);
    }
}

// Trimming comes before the cut, so outer blanks do not use up the 31 characters. "a/b" becomes
// "a_b"; blank text or a lone apostrophe at index 0 becomes "Sheet1".
QString XlsxWriter::sheetName(const QString& wanted, int index) {
    QString name = wanted;
    static const QString bad = QStringLiteral("[]:*?/\\");
    for (QChar& c : name)
        if (bad.contains(c)) c = QLatin1Char('_');
    name = name.trimmed();
    if (name.startsWith(QLatin1Char('\''))) name.remove(0, 1);
    name = name.left(31);
    if (name.isEmpty()) name = QStringLiteral("Sheet%1").arg(index + 1);
    return name;
}

int XlsxWriter::addSheet(const QString& name) {
    if (!wb_) return -1;
    QString valid = sheetName(name, sheets_.size());
    // Sheet names must be unique (compared without case).
    QSet<QString> taken;
    for (lxw_worksheet* ws : sheets_)
        taken.insert(QString::fromUtf8(ws->name).toLower());
    // Each try starts from the wanted name, so suffixes do not pile up: with "Data" and "data(2)"
    // taken, "data" becomes "data(3)". Keeping 26 characters leaves room for suffixes up to
    // "(999)".
    for (int n = 2; taken.contains(valid.toLower()); ++n)
        valid = sheetName(name, sheets_.size()).left(26) + QStringLiteral("(%1)").arg(n);
    lxw_worksheet* ws = XLSX(workbook_add_worksheet)(wb_, valid.toUtf8().constData());
    if (!ws) return -1;
    sheets_.append(ws);
    current_ = sheets_.size() - 1;
    return current_;
}

void XlsxWriter::setCurrentSheet(int index) {
    if (index >= 0 && index < sheets_.size()) current_ = index;
}

// Creates the first sheet on demand; when that fails the callers get nullptr and write nothing.
lxw_worksheet* XlsxWriter::sheet() {
    if (current_ < 0) addSheet();
    return current_ < 0 ? nullptr : sheets_[current_];
}

lxw_format* XlsxWriter::format(const CellFormat& f, const char* defaultNumber) {
    if (f.isDefault() && !defaultNumber) return nullptr;
    // defaultNumber is compared by address. A miss only costs the lookup by text in makeFormat(),
    // which finds the same format.
    for (const Recent& r : recent_)
        if (r.defaultNumber == defaultNumber && r.format == f) return r.lxw;
    lxw_format* fmt = makeFormat(f, defaultNumber);
    // Drops the entry added first, even if it was used since; its library format stays in
    // formats_.
    if (recent_.size() >= 16) recent_.removeFirst();
    recent_.append({f, defaultNumber, fmt});
    return fmt;
}

// The default number format is merged in before the key is built, so a plain date and a cell
// asking for "yyyy-mm-dd" share one format. The workbook owns the formats.
lxw_format* XlsxWriter::makeFormat(const CellFormat& f, const char* defaultNumber) {
    CellFormat want = f;
    if (want.numberFormat.isEmpty() && defaultNumber) want.numberFormat = QString::fromLatin1(defaultNumber);
    const QString key = want.key();
    if (lxw_format* found = formats_.value(key)) return found;
    lxw_format* fmt = XLSX(workbook_add_format)(wb_);
    if (!want.numberFormat.isEmpty()) XLSX(format_set_num_format)(fmt, want.numberFormat.toUtf8().constData());
    if (!want.fontName.isEmpty()) XLSX(format_set_font_name)(fmt, want.fontName.toUtf8().constData());
    if (want.fontSize > 0) XLSX(format_set_font_size)(fmt, want.fontSize);
    if (want.fontColor.isValid()) XLSX(format_set_font_color)(fmt, rgb(want.fontColor));
    if (want.background.isValid()) {
        XLSX(format_set_pattern)(fmt, LXW_PATTERN_SOLID);
        XLSX(format_set_bg_color)(fmt, rgb(want.background));
    }
    if (want.bold) XLSX(format_set_bold)(fmt);
    if (want.underline) XLSX(format_set_underline)(fmt, LXW_UNDERLINE_SINGLE);
    const uint8_t line = want.borderLine == CellFormat::HairLine ? LXW_BORDER_HAIR : LXW_BORDER_THIN;
    // Each side is a bit: 5 (1 + 4) draws left and top, 0 draws nothing.
    if (want.borders == CellFormat::AllBorders) {
        XLSX(format_set_border)(fmt, line);
    } else {
        if (want.borders & CellFormat::BorderLeft) XLSX(format_set_left)(fmt, line);
        if (want.borders & CellFormat::BorderRight) XLSX(format_set_right)(fmt, line);
        if (want.borders & CellFormat::BorderTop) XLSX(format_set_top)(fmt, line);
        if (want.borders & CellFormat::BorderBottom) XLSX(format_set_bottom)(fmt, line);
    }
    if (want.alignment & Qt::AlignHCenter)
        XLSX(format_set_align)(fmt, LXW_ALIGN_CENTER);
    else if (want.alignment & Qt::AlignRight)
        XLSX(format_set_align)(fmt, LXW_ALIGN_RIGHT);
    else if (want.alignment & Qt::AlignLeft)
        XLSX(format_set_align)(fmt, LXW_ALIGN_LEFT);
    // The library keeps vertical alignment apart from horizontal, so this call adds to the one
    // above.
    if (want.alignment & Qt::AlignVCenter) XLSX(format_set_align)(fmt, LXW_ALIGN_VERTICAL_CENTER);
    formats_.insert(key, fmt);
    return fmt;
}

// Text stays text whatever it looks like: "007" keeps its zeros and "=A1" does not become a
// formula. Empty text writes a blank cell only to carry a format.
void XlsxWriter::writeText(int row, int col, const QString& text, const CellFormat& f) {
    lxw_worksheet* ws = sheet();
    if (!ws) return;
    if (text.isEmpty()) {
        if (!f.isDefault()) XLSX(worksheet_write_blank)(ws, row, col, format(f));
        return;
    }
    XLSX(worksheet_write_string)(ws, lxw_row_t(row), lxw_col_t(col), text.toUtf8().constData(), format(f));
}

void XlsxWriter::writeNumber(int row, int col, double value, const CellFormat& f) {
    lxw_worksheet* ws = sheet();
    if (!ws) return;
    // A cell cannot hold NaN or infinity as a number, so nothing is written, not even the format.
    if (!std::isfinite(value)) return;
    XLSX(worksheet_write_number)(ws, lxw_row_t(row), lxw_col_t(col), value, format(f));
}

void XlsxWriter::write(int row, int col, const QVariant& value, const CellFormat& f) {
    lxw_worksheet* ws = sheet();
    if (!ws) return;
    if (value.isNull()) {
        if (!f.isDefault()) XLSX(worksheet_write_blank)(ws, row, col, format(f));
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        // Cell numbers are doubles, exact for whole numbers only up to 2^53: 9007199254740993
        // would become 9007199254740992. As text the digits stay.
        if (f.numberFormat == QLatin1String("@"))
            writeText(row, col, value.toString(), f);
        else
            writeNumber(row, col, value.toDouble(), f);
        return;
    case QMetaType::Bool:
        XLSX(worksheet_write_boolean)(ws, row, col, value.toBool(), format(f));
        return;
    // A variant that is not null can still hold an invalid date, which has no serial.
    case QMetaType::QDate:
        if (value.toDate().isValid())
            XLSX(worksheet_write_number)(ws, row, col, DateToSerial(value.toDate()), format(f, "yyyy-mm-dd"));
        return;
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.isValid())
            XLSX(worksheet_write_number)(ws, row, col, DateTimeToSerial(dt), format(f, "yyyy-mm-dd hh:mm:ss"));
        return;
    }
    default:
        writeText(row, col, value.toString(), f);
    }
}

void XlsxWriter::writeFormula(int row, int col, const QString& formula, const CellFormat& f,
                              const QVariant& cachedResult) {
    lxw_worksheet* ws = sheet();
    if (!ws) return;
    const QByteArray text = formula.toUtf8();
    const auto type = cachedResult.typeId();
    const bool number = type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong ||
                        type == QMetaType::Float || type == QMetaType::UInt || type == QMetaType::ULongLong;
    // A null result converts to 0 and is stored as a number; one that is not finite is stored as 0
    // too.
    if (cachedResult.isNull() || number) {
        const double v = cachedResult.toDouble();
        XLSX(worksheet_write_formula_num)(ws, row, col, text.constData(), format(f), std::isfinite(v) ? v : 0);
    } else {
        XLSX(worksheet_write_formula_str)(ws, row, col, text.constData(), format(f),
                                    cachedResult.toString().toUtf8().constData());
    }
}

void XlsxWriter::merge(int firstRow, int firstCol, int lastRow, int lastCol, const QVariant& value,
                       const CellFormat& f) {
    lxw_worksheet* ws = sheet();
    if (!ws) return;
    // The merge fills the range with empty text and the format; write() then overwrites the first
    // cell, keeping the value's type. In the other order the merge would blank the value.
    XLSX(worksheet_merge_range)(ws, firstRow, firstCol, lastRow, lastCol, "", format(f));
    if (!value.isNull()) write(firstRow, firstCol, value, f);
}

void XlsxWriter::setColumnWidth(int col, double width) {
    if (lxw_worksheet* ws = sheet()) XLSX(worksheet_set_column)(ws, col, col, width, nullptr);
}

void XlsxWriter::setRowHeight(int row, double height) {
    if (lxw_worksheet* ws = sheet()) XLSX(worksheet_set_row)(ws, row, height, nullptr);
}

bool XlsxWriter::close() {
    if (!wb_) return false;
    // A workbook file must hold at least one sheet.
    if (sheets_.isEmpty()) addSheet();
    const lxw_error err = XLSX(workbook_close)(wb_);
    // The library frees the workbook even when saving fails, so the pointer is cleared before the
    // error is looked at; the destructor then cannot close it again.
    wb_ = nullptr;
    if (err != LXW_NO_ERROR) {
        error_ = QString::fromUtf8(XLSX(lxw_strerror)(err));
        QFile::remove(path_);
        return false;
    }
    return true;
}

} // namespace tarvik

#undef XLSX // not into the files compiled after this one in its batch
