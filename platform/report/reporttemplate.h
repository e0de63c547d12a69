#pragma once

// The report template: page, bands and the objects on them, the data links a template expects
// and its variables with their default values. Templates are ".rmf" files in our own XML format
// (see FORMAT.md beside this file); every length is in millimetres.

#include "platform/data/errors.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarvik::report {

// A template that cannot be read or written; the message names the file.
class ReportError : public Error {
  public:
    using Error::Error;
};

enum class BandType {
    ReportTitle,   // once, at the top of the first page
    PageHeader,    // at the top of every page
    Header,        // before the rows of a data band; again on every page when repeat is set
    MasterData,    // once per row of its data link
    DetailData,    // once per row of its data link that belongs to the current master row
    GroupHeader,   // when its condition changes between rows of its data band
    GroupFooter,   // after the last row of a group
    Footer,        // after the rows of a data band
    ReportSummary, // once, after everything else
    PageFooter,    // at the bottom of every page
};

QString bandTypeName(BandType type);
bool bandTypeFromName(const QString& name, BandType* out);
QStringList bandTypeNames();

enum class ObjectKind { Memo, Line, Picture, Barcode, CheckBox, RichText };

QString objectKindName(ObjectKind kind);

// Sides of a frame.
enum FrameSide { FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

// A diagonal drawn across an object's rectangle.
enum class Diagonal { None, Down, Up }; // Down: top left to bottom right; Up: bottom left to top right

struct FontSpec {
    QString family;   // empty: the report's default font
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec&) const = default;
};

// One object of a band. Which members count depends on the kind:
// - Memo: text with [expressions], font, alignment, wrap, angle, frame, diagonal, fill, format.
// - Line: from (x, y) to (x + width, y + height); a horizontal line has height 0.
// - Picture: image (PNG/JPEG bytes) or text naming a blob field ("[link.field]"); keepAspect.
// - Barcode: text (with expressions) encoded as symbology, showText under the bars.
// - CheckBox: ticked when text evaluates to "√", "1", "true", "T", "Y" or "是".
// - RichText: text is HTML with [expressions].
struct ReportObject {
    ObjectKind kind = ObjectKind::Memo;
    QString name;
    double x = 0, y = 0, width = 20, height = 5;
    QString text;
    FontSpec font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    double angle = 0; // degrees, counter-clockwise
    int frame = 0;    // FrameSide bits
    double frameWidth = 0.2;
    Diagonal diagonal = Diagonal::None;
    QColor color = Qt::black;
    QColor fill;    // invalid: transparent
    QString format; // numbers "0", "0.00", "#,##0.00"; dates "yyyy-MM-dd", "yyyy年M月d日"
    QByteArray image;
    bool keepAspect = true;
    QString symbology = QStringLiteral("code128");
    bool showText = true;
    bool visible = true;
    bool operator==(const ReportObject&) const = default;
};

struct Band {
    QString name;
    BandType type = BandType::MasterData;
    double height = 10;
    bool visible = true;
    QString dataLink;     // MasterData / DetailData: the alias of the data link
    QString master;       // DetailData: name of its master data band
    QString masterFields; // DetailData: ";"-separated key fields of the master link
    QString detailFields; // DetailData: the matching fields of the detail link
    QString dataBand;     // Header / Footer / GroupHeader / GroupFooter: its data band (default: the first)
    QString condition;    // GroupHeader: expression whose change starts a new group
    bool repeat = false;  // Header / GroupHeader: printed again at the top of each new page
    bool newPageAfter = false; // MasterData: every row on a page of its own
    bool currentRowOnly = false; // MasterData: only the row its link's dataset stands on
    QList<ReportObject> objects;
    bool operator==(const Band&) const = default;
    ReportObject* findObject(const QString& name);
};

struct PageSetup {
    double width = 210, height = 297; // paper, portrait dimensions
    bool landscape = false;
    double left = 10, top = 10, right = 10, bottom = 10;
    bool operator==(const PageSetup&) const = default;
    double pageWidth() const { return landscape ? height : width; }
    double pageHeight() const { return landscape ? width : height; }
};

struct DataLinkField {
    QString name;
    QString label;
    bool operator==(const DataLinkField&) const = default;
};

// A data link the template expects: its alias and the fields the designer offers.
struct DataLinkDecl {
    QString alias;
    QList<DataLinkField> fields;
    bool operator==(const DataLinkDecl&) const = default;
};

struct VariableDecl {
    QString name;
    QString value; // default when the code sets nothing
    bool operator==(const VariableDecl&) const = default;
};

struct ReportTemplate {
    static constexpr int CurrentVersion = 1;
    int version = CurrentVersion;
    QString title;
    QString fontFamily = QStringLiteral("WenQuanYi Micro Hei");
    PageSetup page;
    bool pageBorder = false; // a frame around the printable area of every page
    QList<DataLinkDecl> dataLinks;
    QList<VariableDecl> variables;
    QList<Band> bands;
    bool operator==(const ReportTemplate&) const = default;

    Band* findBand(const QString& name);
    const Band* findBand(const QString& name) const;
    // The object of that name on any band, with its band.
    ReportObject* findObject(const QString& name, Band** band = nullptr);
    // A name of the form prefix + n not used by any band or object.
    QString uniqueName(const QString& prefix) const;

    // Reading and writing; ReportError (with the file name) when the file cannot be read, is not
    // a template or was written by a newer version.
    static ReportTemplate load(const QString& fileName);
    static ReportTemplate fromXml(const QByteArray& xml, const QString& fileName = QString());
    QByteArray toXml() const;
    void save(const QString& fileName) const;
};

} // namespace tarvik::report
