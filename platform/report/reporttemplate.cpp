/*
 * Converts report templates between their XML form and the ReportTemplate structures, and looks up
 * bands and objects by name. Loading goes from load through fromXml to Reader, which walks the XML
 * once from start to end and fills structures that begin with their default values. Saving goes
 * from save to toXml, which leaves out many attributes that equal what Reader assumes when they
 * are missing, so a change to one side needs the matching change to the other. Both sides share
 * the name tables and the small text converters at the top. Unreadable or unwritable files end in
 * a ReportError that names the file.
 */
#include "platform/report/reporttemplate.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace tarvik::report {

namespace {

// Runs parallel to kBandTypes: a new type needs an entry at the same position in both, and the
// loops below that count to 10 need the new size. These names are stored in template files, so
// renaming one makes existing files unreadable.
const char* const kBandTypeNames[] = {"ReportTitle",   "GroupHeader", "PageHeader",  "Header",
                                      "MasterData",    "DetailData",  "GroupFooter", "Footer",
                                      "ReportSummary", "PageFooter"};
const BandType kBandTypes[] = {BandType::ReportTitle, BandType::GroupHeader, BandType::PageHeader,
                               BandType::Header,      BandType::MasterData,  BandType::DetailData,
                               BandType::GroupFooter, BandType::Footer,      BandType::ReportSummary,
                               BandType::PageFooter};

// The position is the numeric value of ObjectKind: readObject casts the index to the enum and
// objectKindName indexes with the enum, so the order must follow it.
const char* const kKindNames[] = {"memo", "line", "picture", "barcode", "checkbox", "richtext"};

QString num(double v) {
    return QString::number(v, 'g', 10);
}

// One letter for each side that is set: FrameLeft | FrameBottom gives "lb", and no side gives an
// empty text.
QString frameText(int frame) {
    QString s;
    if (frame & FrameLeft) s += u'l';
    if (frame & FrameTop) s += u't';
    if (frame & FrameRight) s += u'r';
    if (frame & FrameBottom) s += u'b';
    return s;
}

// The inverse of frameText; the order of the letters does not matter and other letters are
// ignored.
int frameFromText(const QString& s) {
    int f = 0;
    if (s.contains(u'l')) f |= FrameLeft;
    if (s.contains(u't')) f |= FrameTop;
    if (s.contains(u'r')) f |= FrameRight;
    if (s.contains(u'b')) f |= FrameBottom;
    return f;
}

// Horizontal word first, then vertical: AlignRight | AlignVCenter gives "right middle". Vertical
// centring must be called "middle", because alignFromText takes "center" anywhere in the text as
// horizontal.
QString alignText(Qt::Alignment a) {
    QString h = a & Qt::AlignHCenter   ? "center"
                : a & Qt::AlignRight   ? "right"
                : a & Qt::AlignJustify ? "justify"
                                       : "left";
    QString v = a & Qt::AlignTop ? "top" : a & Qt::AlignBottom ? "bottom" : "middle";
    return h + u' ' + v;
}

// Searches for words instead of splitting the text. "left" and "middle" are what remains when no
// other word is found, so an empty text gives left and vertically centred.
Qt::Alignment alignFromText(const QString& s) {
    Qt::Alignment a;
    if (s.contains("center"))
        a |= Qt::AlignHCenter;
    else if (s.contains("right"))
        a |= Qt::AlignRight;
    else if (s.contains("justify"))
        a |= Qt::AlignJustify;
    else
        a |= Qt::AlignLeft;
    if (s.contains("top"))
        a |= Qt::AlignTop;
    else if (s.contains("bottom"))
        a |= Qt::AlignBottom;
    else
        a |= Qt::AlignVCenter;
    return a;
}

QString diagonalText(Diagonal d) {
    return d == Diagonal::Down ? "down" : d == Diagonal::Up ? "up" : "";
}

// Every read function starts with r_ on the start element of its part and must leave it on the
// matching end element. If one stopped short, the caller's readNextStartElement loop would end
// early or take a child for a sibling. An instance reads one document, since the stream cannot be
// rewound.
class Reader {
  public:
    Reader(const QByteArray& xml, const QString& fileName) : r_(xml), file_(fileName) {}

    // The root element and the version are checked before any content is read. Sections may come
    // in any order; a missing one leaves its defaults, an unknown one is skipped with everything
    // inside it.
    ReportTemplate read() {
        ReportTemplate t;
        if (!r_.readNextStartElement() || r_.name() != u"report") fail(QStringLiteral("不是报表模板文件"));
        // A copy, because reading on replaces the attributes the reader holds.
        auto a = r_.attributes();
        bool ok = false;
        t.version = a.value("version").toInt(&ok);
        // A missing or non-numeric version leaves ok false and is refused just like 0.
        if (!ok || t.version < 1) fail(QStringLiteral("模板没有格式版本"));
        if (t.version > ReportTemplate::CurrentVersion)
            fail(QStringLiteral("模板格式版本 %1 比本程序新").arg(t.version));
        t.title = a.value("title").toString();
        if (a.hasAttribute("font")) t.fontFamily = a.value("font").toString();
        t.pageBorder = a.value("pageborder") == u"1";
        while (r_.readNextStartElement()) {
            if (r_.name() == u"page")
                readPage(t.page);
            else if (r_.name() == u"datalinks")
                readLinks(t);
            else if (r_.name() == u"variables")
                readVariables(t);
            else if (r_.name() == u"bands")
                readBands(t);
            else
                r_.skipCurrentElement();
        }
        // Malformed or cut-off XML makes readNextStartElement return false, just as a normal end
        // does, so all the loops finish quietly. Without this check half a template would be
        // returned as if it were complete.
        if (r_.hasError()) fail(r_.errorString());
        return t;
    }

  private:
    // Never returns, so the code after a call can rely on the checked condition.
    [[noreturn]] void fail(const QString& why) {
        throw ReportError(QStringLiteral("报表模板 %1 无法读取：%2").arg(file_, why));
    }

    // A missing attribute gives def, but one that is present must be a number: height="" and
    // height="12,5" both fail, with the line number in the message.
    double dbl(const QXmlStreamAttributes& a, const char* key, double def) {
        if (!a.hasAttribute(key)) return def;
        bool ok = false;
        double v = a.value(key).toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("属性 %1 不是数字（第 %2 行）")
                     .arg(QString::fromLatin1(key))
                     .arg(r_.lineNumber()));
        return v;
    }

    // p arrives with the default page, so each missing size or margin keeps its default.
    // Orientation is different: anything but "landscape" means portrait.
    void readPage(PageSetup& p) {
        auto a = r_.attributes();
        p.width = dbl(a, "width", p.width);
        p.height = dbl(a, "height", p.height);
        p.landscape = a.value("orientation") == u"landscape";
        p.left = dbl(a, "left", p.left);
        p.top = dbl(a, "top", p.top);
        p.right = dbl(a, "right", p.right);
        p.bottom = dbl(a, "bottom", p.bottom);
        if (p.width <= 0 || p.height <= 0) fail(QStringLiteral("纸张大小无效"));
        // Nothing inside the element is used; this moves to its end tag, where the loop in read
        // continues.
        r_.skipCurrentElement();
    }

    void readLinks(ReportTemplate& t) {
        while (r_.readNextStartElement()) {
            if (r_.name() != u"datalink") {
                r_.skipCurrentElement();
                continue;
            }
            DataLinkDecl d;
            d.alias = r_.attributes().value("alias").toString();
            while (r_.readNextStartElement()) {
                if (r_.name() == u"field")
                    d.fields.append({r_.attributes().value("name").toString(),
                                     r_.attributes().value("label").toString()});
                // Runs for fields and for unknown elements alike, since reading the attributes
                // does not move past the element.
                r_.skipCurrentElement();
            }
            t.dataLinks.append(d);
        }
    }

    void readVariables(ReportTemplate& t) {
        while (r_.readNextStartElement()) {
            if (r_.name() == u"variable")
                t.variables.append(
                    {r_.attributes().value("name").toString(), r_.attributes().value("value").toString()});
            r_.skipCurrentElement();
        }
    }

    // Unknown elements between bands are skipped, but a band of unknown type stops the load.
    void readBands(ReportTemplate& t) {
        while (r_.readNextStartElement()) {
            if (r_.name() != u"band") {
                r_.skipCurrentElement();
                continue;
            }
            Band b;
            auto a = r_.attributes();
            b.name = a.value("name").toString();
            if (!bandTypeFromName(a.value("type").toString(), &b.type))
                fail(QStringLiteral("未知的区域类型 \"%1\"（第 %2 行）")
                         .arg(a.value("type").toString())
                         .arg(r_.lineNumber()));
            b.height = dbl(a, "height", b.height);
            // The comparisons differ on purpose of the default: visible is on unless "0", while
            // repeat and newpage are off unless "1". toXml writes just the value that departs from
            // this.
            b.visible = a.value("visible") != u"0";
            b.dataLink = a.value("datalink").toString();
            b.master = a.value("master").toString();
            b.masterFields = a.value("masterfields").toString();
            b.detailFields = a.value("detailfields").toString();
            b.dataBand = a.value("databand").toString();
            b.condition = a.value("condition").toString();
            b.repeat = a.value("repeat") == u"1";
            b.newPageAfter = a.value("newpage") == u"1";
            b.currentRowOnly = a.value("rows") == u"current";
            // Every child is taken as an object, so readObject has to consume it whole and fails
            // on a name it does not know.
            while (r_.readNextStartElement())
                b.objects.append(readObject());
            t.bands.append(b);
        }
    }

    ReportObject readObject() {
        ReportObject o;
        int kind = -1;
        // The index found here becomes the enum value below.
        for (int i = 0; i < 6; ++i)
            if (r_.name() == QLatin1String(kKindNames[i])) kind = i;
        if (kind < 0)
            fail(QStringLiteral("未知的对象 \"%1\"（第 %2 行）")
                     .arg(r_.name().toString())
                     .arg(r_.lineNumber()));
        o.kind = ObjectKind(kind);
        auto a = r_.attributes();
        o.name = a.value("name").toString();
        o.x = dbl(a, "x", 0);
        o.y = dbl(a, "y", 0);
        o.width = dbl(a, "width", o.width);
        o.height = dbl(a, "height", o.height);
        o.font.family = a.value("font").toString();
        o.font.size = dbl(a, "size", o.font.size);
        // The letters may be in any order: "bu" is bold and underlined.
        QString style = a.value("style").toString();
        o.font.bold = style.contains(u'b');
        o.font.italic = style.contains(u'i');
        o.font.underline = style.contains(u'u');
        // Asked for first, because alignFromText turns an empty text into left and middle, which
        // would replace the default of the object.
        if (a.hasAttribute("align")) o.align = alignFromText(a.value("align").toString());
        o.wrap = a.value("wrap") == u"1";
        o.angle = dbl(a, "angle", 0);
        o.frame = frameFromText(a.value("frame").toString());
        o.frameWidth = dbl(a, "framewidth", o.frameWidth);
        QString diag = a.value("diagonal").toString();
        o.diagonal = diag == u"down" ? Diagonal::Down : diag == u"up" ? Diagonal::Up : Diagonal::None;
        if (a.hasAttribute("color")) o.color = QColor(a.value("color").toString());
        if (a.hasAttribute("fill")) o.fill = QColor(a.value("fill").toString());
        o.format = a.value("format").toString();
        o.keepAspect = a.value("keepaspect") != u"0";
        if (a.hasAttribute("symbology")) o.symbology = a.value("symbology").toString();
        o.showText = a.value("showtext") != u"0";
        o.visible = a.value("visible") != u"0";
        // Text may be an attribute or a child element; the child is read later and wins if both
        // are there.
        if (a.hasAttribute("text")) o.text = a.value("text").toString();
        while (r_.readNextStartElement()) {
            // readElementText stops on the end tag, so no skip is needed here. Nested elements in
            // it raise a reader error, which read reports after its loop.
            if (r_.name() == u"text")
                o.text = r_.readElementText();
            else if (r_.name() == u"image")
                o.image = QByteArray::fromBase64(r_.readElementText().toLatin1());
            else
                r_.skipCurrentElement();
        }
        return o;
    }

    QXmlStreamReader r_;
    QString file_;
};

} // namespace

// Gives an empty text for a type that is not in the table.
QString bandTypeName(BandType type) {
    for (int i = 0; i < 10; ++i)
        if (kBandTypes[i] == type) return QString::fromLatin1(kBandTypeNames[i]);
    return {};
}

// The match is exact, upper and lower case included. *out is written only when the name is known.
bool bandTypeFromName(const QString& name, BandType* out) {
    for (int i = 0; i < 10; ++i)
        if (name == QLatin1String(kBandTypeNames[i])) {
            *out = kBandTypes[i];
            return true;
        }
    return false;
}

QStringList bandTypeNames() {
    QStringList l;
    for (auto n : kBandTypeNames)
        l << QString::fromLatin1(n);
    return l;
}

// No range check: kind has to be one of the values the table covers.
QString objectKindName(ObjectKind kind) {
    return QString::fromLatin1(kKindNames[int(kind)]);
}

// Ignores case and returns the first match or null. The pointer refers to an element of objects,
// so do not keep it across a change of that list.
ReportObject* Band::findObject(const QString& n) {
    for (auto& o : objects)
        if (o.name.compare(n, Qt::CaseInsensitive) == 0) return &o;
    return nullptr;
}

Band* ReportTemplate::findBand(const QString& name) {
    for (auto& b : bands)
        if (b.name.compare(name, Qt::CaseInsensitive) == 0) return &b;
    return nullptr;
}

// Shares the search above; the result is const again, so the caller cannot change the band through
// it.
const Band* ReportTemplate::findBand(const QString& name) const {
    return const_cast<ReportTemplate*>(this)->findBand(name);
}

// Bands are searched in order and the first match wins. *band is set only on success, and band may
// be null when the caller does not need it.
ReportObject* ReportTemplate::findObject(const QString& name, Band** band) {
    for (auto& b : bands)
        if (auto* o = b.findObject(name)) {
            if (band) *band = &b;
            return o;
        }
    return nullptr;
}

// Takes the lowest free number, so gaps are filled: with Memo1 and Memo3 present, "Memo" gives
// Memo2. Bands and objects share one set of names, and case is ignored. The name is not reserved;
// a second call before it is used gives the same one.
QString ReportTemplate::uniqueName(const QString& prefix) const {
    for (int n = 1;; ++n) {
        QString candidate = prefix + QString::number(n);
        auto* self = const_cast<ReportTemplate*>(this);
        if (!self->findBand(candidate) && !self->findObject(candidate)) return candidate;
    }
}

// fileName serves only the error messages; no file is opened here.
ReportTemplate ReportTemplate::fromXml(const QByteArray& xml, const QString& fileName) {
    return Reader(xml, fileName).read();
}

ReportTemplate ReportTemplate::load(const QString& fileName) {
    QFile f(fileName);
    // A directory is refused up front, with the same message as a file that cannot be opened.
    if (QFileInfo(fileName).isDir() || !f.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("报表模板 %1 无法读取：文件不存在或不能打开").arg(fileName));
    return fromXml(f.readAll(), fileName);
}

// Elements and attributes use the names Reader looks for.
QByteArray ReportTemplate::toXml() const {
    QByteArray out;
    QXmlStreamWriter w(&out);
    // The indentation adds only white space between elements, which Reader passes over.
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement("report");
    w.writeAttribute("format", "tarvik-report");
    w.writeAttribute("version", QString::number(version));
    w.writeAttribute("title", title);
    w.writeAttribute("font", fontFamily);
    if (pageBorder) w.writeAttribute("pageborder", "1");

    w.writeStartElement("page");
    w.writeAttribute("width", num(page.width));
    w.writeAttribute("height", num(page.height));
    w.writeAttribute("orientation", page.landscape ? "landscape" : "portrait");
    w.writeAttribute("left", num(page.left));
    w.writeAttribute("top", num(page.top));
    w.writeAttribute("right", num(page.right));
    w.writeAttribute("bottom", num(page.bottom));
    w.writeEndElement();

    if (!dataLinks.isEmpty()) {
        w.writeStartElement("datalinks");
        for (const auto& d : dataLinks) {
            w.writeStartElement("datalink");
            w.writeAttribute("alias", d.alias);
            for (const auto& f : d.fields) {
                // Attributes written next still belong to this element, which closes itself on the
                // following write; it must not get a writeEndElement.
                w.writeEmptyElement("field");
                w.writeAttribute("name", f.name);
                if (!f.label.isEmpty()) w.writeAttribute("label", f.label);
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    if (!variables.isEmpty()) {
        w.writeStartElement("variables");
        for (const auto& v : variables) {
            w.writeEmptyElement("variable");
            w.writeAttribute("name", v.name);
            w.writeAttribute("value", v.value);
        }
        w.writeEndElement();
    }

    w.writeStartElement("bands");
    // Attributes equal to those of a fresh object are left out below. Changing a default in
    // ReportObject therefore also changes how existing files without that attribute are read.
    const ReportObject defaults;
    for (const auto& b : bands) {
        w.writeStartElement("band");
        w.writeAttribute("name", b.name);
        w.writeAttribute("type", bandTypeName(b.type));
        w.writeAttribute("height", num(b.height));
        if (!b.visible) w.writeAttribute("visible", "0");
        if (!b.dataLink.isEmpty()) w.writeAttribute("datalink", b.dataLink);
        if (!b.master.isEmpty()) w.writeAttribute("master", b.master);
        if (!b.masterFields.isEmpty()) w.writeAttribute("masterfields", b.masterFields);
        if (!b.detailFields.isEmpty()) w.writeAttribute("detailfields", b.detailFields);
        if (!b.dataBand.isEmpty()) w.writeAttribute("databand", b.dataBand);
        if (!b.condition.isEmpty()) w.writeAttribute("condition", b.condition);
        if (b.repeat) w.writeAttribute("repeat", "1");
        if (b.newPageAfter) w.writeAttribute("newpage", "1");
        if (b.currentRowOnly) w.writeAttribute("rows", "current");
        for (const auto& o : b.objects) {
            // Images, rich text and multi-line text go into child elements; any other text fits in
            // an attribute.
            bool body = !o.image.isEmpty() || (o.kind == ObjectKind::RichText && !o.text.isEmpty()) ||
                        o.text.contains(u'\n');
            // Only the first form needs the writeEndElement at the end of the loop.
            if (body)
                w.writeStartElement(objectKindName(o.kind));
            else
                w.writeEmptyElement(objectKindName(o.kind));
            w.writeAttribute("name", o.name);
            w.writeAttribute("x", num(o.x));
            w.writeAttribute("y", num(o.y));
            w.writeAttribute("width", num(o.width));
            w.writeAttribute("height", num(o.height));
            // Together with the child element below this stores the text in exactly one of the two
            // places.
            if (!body && !o.text.isEmpty()) w.writeAttribute("text", o.text);
            // Font settings are stored for these three kinds only; on other kinds they come back
            // as defaults after loading.
            if (o.kind == ObjectKind::Memo || o.kind == ObjectKind::Barcode ||
                o.kind == ObjectKind::CheckBox) {
                if (!o.font.family.isEmpty()) w.writeAttribute("font", o.font.family);
                if (o.font.size != defaults.font.size) w.writeAttribute("size", num(o.font.size));
                QString style = QString(o.font.bold ? "b" : "") + (o.font.italic ? "i" : "") +
                                (o.font.underline ? "u" : "");
                if (!style.isEmpty()) w.writeAttribute("style", style);
            }
            // Alignment, wrapping, angle and format are likewise kept for memos alone.
            if (o.kind == ObjectKind::Memo) {
                if (o.align != defaults.align) w.writeAttribute("align", alignText(o.align));
                if (o.wrap) w.writeAttribute("wrap", "1");
                if (o.angle != 0) w.writeAttribute("angle", num(o.angle));
                if (!o.format.isEmpty()) w.writeAttribute("format", o.format);
            }
            if (o.frame) w.writeAttribute("frame", frameText(o.frame));
            if (o.frameWidth != defaults.frameWidth) w.writeAttribute("framewidth", num(o.frameWidth));
            if (o.diagonal != Diagonal::None) w.writeAttribute("diagonal", diagonalText(o.diagonal));
            // name() gives "#rrggbb", so transparency is not stored.
            if (o.color != defaults.color) w.writeAttribute("color", o.color.name());
            // An invalid colour stands for no fill and is left out.
            if (o.fill.isValid()) w.writeAttribute("fill", o.fill.name());
            if (o.kind == ObjectKind::Picture && !o.keepAspect) w.writeAttribute("keepaspect", "0");
            if (o.kind == ObjectKind::Barcode) {
                w.writeAttribute("symbology", o.symbology);
                if (!o.showText) w.writeAttribute("showtext", "0");
            }
            if (!o.visible) w.writeAttribute("visible", "0");
            // Children come after all attributes, because the writer can add attributes only while
            // the start tag is still open.
            if (body) {
                if (!o.text.isEmpty()) w.writeTextElement("text", o.text);
                if (!o.image.isEmpty()) w.writeTextElement("image", QString::fromLatin1(o.image.toBase64()));
                w.writeEndElement();
            }
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// QSaveFile writes to a temporary file and replaces the target in commit, so a failed write leaves
// the old template as it was. The conditions must stay in this order: each step runs only if the
// one before succeeded, and errorString then describes the step that failed.
void ReportTemplate::save(const QString& fileName) const {
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(toXml()) < 0 || !f.commit())
        throw ReportError(QStringLiteral("报表模板 %1 无法保存：%2").arg(fileName, f.errorString()));
}

} // namespace tarvik::report
