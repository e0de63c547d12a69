#pragma once

#include <QColor>
#include <QHash>
#include <QString>
#include <QVariant>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace tarvik {

// How a cell looks. An empty format is the sheet's default.
struct CellFormat {
    QString numberFormat; // "@" keeps a value as text; "yyyy-mm-dd", "0.00", ...
    QString fontName;
    double fontSize = 0; // points; 0: the default
    QColor fontColor;    // invalid: automatic
    QColor background;
    bool bold = false;
    bool underline = false;
    // The sides with a continuous line (BorderLeft | BorderRight ...; AllBorders for a box), drawn
    // thin or as a hairline.
    enum BorderSide : quint8 { BorderLeft = 1, BorderRight = 2, BorderTop = 4, BorderBottom = 8, AllBorders = 15 };
    enum BorderLine : quint8 { ThinLine, HairLine };
    quint8 borders = 0;
    quint8 borderLine = ThinLine;
    Qt::Alignment alignment = {};
    bool isDefault() const;
    QString key() const;
    bool operator==(const CellFormat& o) const;
};

// Writes an .xlsx workbook cell by cell. In streaming mode rows must come in ascending order (a row
// is flushed when a later one starts), which keeps memory flat for very large sheets; otherwise
// cells may be written in any order. Values: text, numbers, booleans, QDate and QDateTime (written
// as date serials with a date format), null (left empty). Rows and columns count from 0.
class XlsxWriter {
  public:
    explicit XlsxWriter(const QString& path, bool streaming = false);
    ~XlsxWriter(); // discards an unclosed workbook
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    bool isOpen() const { return wb_ != nullptr; }
    // A new sheet, which becomes the current one; answers its index. Names the format cannot hold
    // are made valid ("Sheet1" when nothing is left).
    int addSheet(const QString& name = QString());
    void setCurrentSheet(int index);

    void write(int row, int col, const QVariant& value, const CellFormat& format = {});
    void writeText(int row, int col, const QString& text, const CellFormat& format = {});
    void writeNumber(int row, int col, double value, const CellFormat& format = {});
    // A formula ("=SUM(C46:C76)"; the "=" may be left out) with the result a reader shows until the
    // sheet is calculated again (text or a number; null shows 0).
    void writeFormula(int row, int col, const QString& formula, const CellFormat& format = {},
                      const QVariant& cachedResult = {});
    void merge(int firstRow, int firstCol, int lastRow, int lastCol, const QVariant& value,
               const CellFormat& format = {});
    void setColumnWidth(int col, double width); // in characters
    void setRowHeight(int row, double height);  // in points

    // Saves and closes the workbook; false with errorString() when it could not be written.
    bool close();
    const QString& errorString() const { return error_; }

    // A valid sheet name: at most 31 characters, none of []:*?/\.
    static QString sheetName(const QString& wanted, int index);

  private:
    lxw_format* format(const CellFormat& format, const char* defaultNumber = nullptr);
    lxw_format* makeFormat(const CellFormat& format, const char* defaultNumber);
    lxw_worksheet* sheet();

    lxw_workbook* wb_ = nullptr;
    QVector<lxw_worksheet*> sheets_;
    int current_ = -1;
    QHash<QString, lxw_format*> formats_;
    // The formats used last, found without building their keys (cells come column by column).
    struct Recent {
        CellFormat format;
        const char* defaultNumber;
        lxw_format* lxw;
    };
    QVector<Recent> recent_;
    QString error_;
    QString path_;
};

// Date serials of spreadsheets (days since 1899-12-30, the fraction is the time of day).
double DateTimeToSerial(const QDateTime& dt);
double DateToSerial(const QDate& date);
QDateTime SerialToDateTime(double serial);

} // namespace tarvik
