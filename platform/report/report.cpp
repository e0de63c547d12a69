/*
 * Paints prepared pages on an image, a PDF file or a printer, and keeps the template, datasets and
 * variables of a report. The three outputs differ only in how they set up their device: each ends
 * in paintPage, which scales the painter to millimetres and passes every item to the helper for
 * its kind. Those helpers therefore work in millimetres throughout, pen widths and font heights
 * included. The Report methods resolve names, with values set by code looked up before those of
 * links or the template.
 */
#include "platform/report/report.h"

#include "platform/data/clientdataset.h"
#include "platform/report/printerlibrary.h"
#include "platform/report/reportpreview.h"
#include "platform/win/sharedlibrary.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPagedPaintDevice>
#include <QTextDocument>
#include <zint.h>

namespace tarvik::report {

namespace {

// Shared by all reports. Being a static inside a function, it exists whenever it is first asked
// for, even during the start-up of another unit.
std::function<QString(double)>& moneyTextFunction() {
    static std::function<QString(double)> f;
    return f;
}

// Fonts are sized in millimetres of the page: the painter is scaled to millimetres, so the
// point size is what gives that height at the device's own resolution.
QFont fontFor(const ReportObject& o, const QString& defaultFamily, const QPaintDevice* device) {
    QFont f;
    QString family = o.font.family.isEmpty() ? defaultFamily : o.font.family;
    // Latin letters and digits of the Noto CJK fonts lose their text in PDF files (copying or
    // searching finds nothing), so those come from a Latin font and only the rest from the CJK one.
    if (family.contains(QStringLiteral("CJK"), Qt::CaseInsensitive))
        f.setFamilies({QStringLiteral("DejaVu Sans"), family});
    else
        f.setFamilies({family, QStringLiteral("WenQuanYi Micro Hei")});
    // A 10 point font is 3.53 mm high. At 96 dpi it is set to 2.65 points, which the device turns
    // into 3.53 units, and the painter's scale makes those millimetres. The lower limit is there
    // because Qt refuses a point size of zero or less.
    double mm = o.font.size * 25.4 / 72.0;
    f.setPointSizeF(std::max(0.1, mm * 72.0 / device->logicalDpiY()));
    f.setBold(o.font.bold);
    f.setItalic(o.font.italic);
    f.setUnderline(o.font.underline);
    f.setStyleStrategy(QFont::ForceOutline);
    // Hinting would fit the glyphs to a pixel grid and change their widths from one resolution to
    // another; unhinted text keeps its proportions.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QPen penFor(const ReportObject& o) {
    QPen pen(o.color.isValid() ? o.color : QColor(Qt::black));
    // The width is in millimetres. Qt draws a pen of width 0 one pixel wide at any scale, so thin
    // lines would nearly vanish on a printer without this minimum.
    pen.setWidthF(std::max(0.05, o.frameWidth));
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

void paintFrame(QPainter& p, const ReportObject& o, const QRectF& r) {
    if (!o.frame && o.diagonal == Diagonal::None) return;
    p.setPen(penFor(o));
    PaintFrameLines(p, o.frame, o.diagonal, r);
}

void paintText(QPainter& p, const PageItem& item, const QString& family) {
    const ReportObject& o = *item.object;
    if (item.text.isEmpty()) return;
    p.setFont(fontFor(o, family, p.device()));
    p.setPen(o.color.isValid() ? o.color : QColor(Qt::black));
    int flags = int(o.align) | (o.wrap ? Qt::TextWrapAnywhere : 0);
    // Half a millimetre on the left and right keeps horizontal text off the frame.
    const double pad = 0.5;
    if (o.angle == 0) {
        p.drawText(item.rect.adjusted(pad, 0, -pad, 0), flags, item.text);
        return;
    }
    // Angled labels turn about the centre of their rectangle; at 90 and 270 degrees the text
    // runs along the rectangle's height.
    p.save();
    p.translate(item.rect.center());
    // QPainter turns clockwise for positive angles; the minus sign makes the object's angle run
    // anticlockwise.
    p.rotate(-o.angle);
    bool upright = std::fmod(std::fabs(o.angle), 180.0) > 45 && std::fmod(std::fabs(o.angle), 180.0) < 135;
    QSizeF size = upright ? item.rect.size().transposed() : item.rect.size();
    p.drawText(QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()), flags, item.text);
    p.restore();
}

void paintPicture(QPainter& p, const PageItem& item) {
    const ReportObject& o = *item.object;
    // A picture read from a field goes before the one stored in the template. Data that cannot be
    // decoded gives a null image, and nothing is drawn.
    QImage img = QImage::fromData(item.image.isEmpty() ? o.image : item.image);
    if (img.isNull()) return;
    QRectF target = item.rect;
    if (o.keepAspect) {
        // A 40 by 20 picture in a 30 by 30 rectangle becomes 30 by 15, centred.
        QSizeF s = QSizeF(img.size()).scaled(target.size(), Qt::KeepAspectRatio);
        target = QRectF(target.center() - QPointF(s.width() / 2, s.height() / 2), s);
    }
    p.drawImage(target, img);
}

int zintSymbology(const QString& name) {
    QString n = name.toLower();
    if (n == "code39") return BARCODE_CODE39;
    if (n == "ean13") return BARCODE_EANX;
    if (n == "qrcode") return BARCODE_QRCODE;
    if (n == "pdf417") return BARCODE_PDF417;
    if (n == "interleaved2of5") return BARCODE_C25INTER;
    // Any other name, an empty one included, is drawn as Code 128.
    return BARCODE_CODE128;
}

// zint, loaded with the first barcode drawn (platform/win/sharedlibrary.h).
const SharedLibrary& zintLibrary() {
    static const SharedLibrary library({"libzint.so.2.11", "libzint.so"},
                                       {"ZBarcode_Buffer_Vector", "ZBarcode_Create", "ZBarcode_Delete", "ZBarcode_Encode"});
    return library;
}
#define ZINT(name) TARVIK_LIBRARY_FUNCTION(zintLibrary, name)

void paintBarcode(QPainter& p, const PageItem& item, const QString& family) {
    const ReportObject& o = *item.object;
    if (item.text.isEmpty()) return;
    if (!zintLibrary().loaded()) {
        // Said where the barcode would stand rather than left blank, on the preview as on paper.
        p.setPen(QColor(Qt::red));
        p.drawText(item.rect, Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("无法加载条码库 libzint"));
        return;
    }
    zint_symbol* symbol = ZINT(ZBarcode_Create)();
    symbol->symbology = zintSymbology(o.symbology);
    // zint's own caption is switched off because the text is painted below the bars with the
    // object's font.
    symbol->show_hrt = 0;
    symbol->input_mode = UNICODE_MODE;
    QByteArray data = item.text.toUtf8();
    // Results below ZINT_ERROR are success or mere warnings. The order matters: the vector exists
    // only after the buffer call, which needs an encoded symbol. When a step fails, no bars and no
    // text are drawn.
    if (ZINT(ZBarcode_Encode)(symbol, reinterpret_cast<const unsigned char*>(data.constData()), data.size()) <
            ZINT_ERROR &&
        ZINT(ZBarcode_Buffer_Vector)(symbol, 0) < ZINT_ERROR && symbol->vector && symbol->vector->width > 0) {
        QRectF area = item.rect;
        // The text gets 1.3 times the font height, but at most 30 percent of the object. With an 8
        // point font that is 3.67 mm in a 20 mm high object, and 3 mm in a 10 mm one.
        double textHeight = o.showText ? std::min(area.height() * 0.3, o.font.size * 25.4 / 72.0 * 1.3) : 0;
        QRectF bars(area.left(), area.top(), area.width(), area.height() - textHeight);
        // The axes are scaled separately, so the symbol fills the space above the text whatever
        // its own proportions.
        double sx = bars.width() / symbol->vector->width, sy = bars.height() / symbol->vector->height;
        p.setPen(Qt::NoPen);
        p.setBrush(o.color.isValid() ? o.color : QColor(Qt::black));
        for (auto* r = symbol->vector->rectangles; r; r = r->next)
            p.drawRect(
                QRectF(bars.left() + r->x * sx, bars.top() + r->y * sy, r->width * sx, r->height * sy));
        p.setBrush(Qt::NoBrush);
        if (o.showText) {
            // The label borrows the style through a pointer to the local copy, so centred has to
            // live until paintText returns. The copy leaves the template's object, which is const
            // here, unchanged.
            PageItem label = item;
            label.rect = QRectF(area.left(), bars.bottom(), area.width(), textHeight);
            ReportObject centred = o;
            centred.align = Qt::AlignHCenter | Qt::AlignVCenter;
            centred.angle = 0;
            label.object = &centred;
            paintText(p, label, family);
        }
    }
    // Outside the condition, so that the symbol is released after a failed encoding as well.
    ZINT(ZBarcode_Delete)(symbol);
}

void paintCheckBox(QPainter& p, const PageItem& item) {
    const ReportObject& o = *item.object;
    // The box is the largest square that fits, centred in the rectangle.
    double side = std::min(item.rect.width(), item.rect.height());
    QRectF box(item.rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    QPen pen = penFor(o);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(box);
    // Any text that is not empty counts as ticked; the characters themselves are not drawn.
    if (item.text.isEmpty()) return;
    // The tick's stroke grows with the box, while the box outline keeps the object's frame width.
    pen.setWidthF(side * 0.12);
    p.setPen(pen);
    QPainterPath tick;
    tick.moveTo(box.left() + side * 0.2, box.top() + side * 0.5);
    tick.lineTo(box.left() + side * 0.42, box.top() + side * 0.75);
    tick.lineTo(box.left() + side * 0.8, box.top() + side * 0.25);
    p.drawPath(tick);
}

void paintRichText(QPainter& p, const PageItem& item, const QString& family) {
    const ReportObject& o = *item.object;
    QTextDocument doc;
    doc.setDocumentMargin(0.5);
    doc.setDefaultFont(fontFor(o, family, p.device()));
    doc.setHtml(item.text);
    doc.setTextWidth(item.rect.width());
    p.save();
    p.translate(item.rect.topLeft());
    // The rectangle is in the document's coordinates, hence the translation before it. It also
    // clips HTML that is longer than the object.
    doc.drawContents(&p, QRectF(0, 0, item.rect.width(), item.rect.height()));
    p.restore();
}

} // namespace

// --- painting

void PaintFrameLines(QPainter& p, int frame, Diagonal diagonal, const QRectF& r) {
    if (frame & FrameLeft) p.drawLine(r.topLeft(), r.bottomLeft());
    if (frame & FrameTop) p.drawLine(r.topLeft(), r.topRight());
    if (frame & FrameRight) p.drawLine(r.topRight(), r.bottomRight());
    if (frame & FrameBottom) p.drawLine(r.bottomLeft(), r.bottomRight());
    if (diagonal == Diagonal::Down) p.drawLine(r.topLeft(), r.bottomRight());
    if (diagonal == Diagonal::Up) p.drawLine(r.bottomLeft(), r.topRight());
}

void PreparedReport::paintPage(QPainter& p, int index, double pxPerMm) const {
    // Checked before save, so a wrong index leaves the painter untouched.
    if (index < 0 || index >= pageCount()) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // From here to restore all coordinates are millimetres. The scale adds to the caller's
    // transformation, which is how a preview can place the page anywhere.
    p.scale(pxPerMm, pxPerMm);
    const QString& family = tmpl->fontFamily;
    for (const PageItem& item : pages[index].items) {
        const ReportObject& o = *item.object;
        switch (o.kind) {
        case ObjectKind::Memo:
            // The fill comes first and the frame last; in another order the fill would cover the
            // text or the inner half of the frame lines.
            if (o.fill.isValid()) p.fillRect(item.rect, o.fill);
            paintText(p, item, family);
            paintFrame(p, o, item.rect);
            break;
        case ObjectKind::Line:
            p.setPen(penFor(o));
            // The end point comes from the object's own width and height, so a height of 0 gives a
            // horizontal line.
            p.drawLine(item.rect.topLeft(), item.rect.topLeft() + QPointF(o.width, o.height));
            break;
        case ObjectKind::Picture:
            paintPicture(p, item);
            paintFrame(p, o, item.rect);
            break;
        case ObjectKind::Barcode:
            paintBarcode(p, item, family);
            break;
        case ObjectKind::CheckBox:
            paintCheckBox(p, item);
            break;
        case ObjectKind::RichText:
            paintRichText(p, item, family);
            paintFrame(p, o, item.rect);
            break;
        }
    }
    p.restore();
}

QImage PreparedReport::renderPage(int index, double dpi) const {
    double pxPerMm = dpi / 25.4;
    // An A4 page of 210 by 297 mm at 96 dpi becomes 794 by 1123 pixels.
    QImage img(qRound(pageWidth() * pxPerMm), qRound(pageHeight() * pxPerMm), QImage::Format_RGB32);
    // The image stores its resolution in dots per metre. It has to be set before painting, since
    // fontFor reads it back through logicalDpiY.
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, index, pxPerMm);
    return img;
}

void PreparedReport::exportToPdf(const QString& fileName) const {
    QPdfWriter writer(fileName);
    writer.setCreator(QStringLiteral("tarvik"));
    writer.setTitle(tmpl->title);
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QSizeF(pageWidth(), pageHeight()), QPageSize::Millimeter));
    // Item rectangles count from the paper's corner, so a margin here would shift the whole page.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p;
    if (!p.begin(&writer)) throw ReportError(QStringLiteral("无法写入文件 %1").arg(fileName));
    for (int i = 0; i < pageCount(); ++i) {
        // The writer starts with its first page open; calling newPage before page 0 would put a
        // blank sheet in front.
        if (i > 0) writer.newPage();
        paintPage(p, i, writer.resolution() / 25.4);
    }
    // Ending the painter finishes the document, so the check for the file comes after it.
    p.end();
    if (!QFileInfo(fileName).exists()) throw ReportError(QStringLiteral("无法写入文件 %1").arg(fileName));
}

void PreparedReport::print(ChosenPrinter& printer, int from, int to) const {
    QPagedPaintDevice& device = *printer.device();
    device.setPageSize(QPageSize(QSizeF(pageWidth(), pageHeight()), QPageSize::Millimeter));
    device.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Moves the origin from the printable area to the paper's edge, where the item rectangles
    // start.
    printer.setFullPage(true);
    // With 10 pages, a range of 3 to 0 becomes 3 to 10 and the loop paints indexes 2 to 9. An
    // upper limit beyond the last page is cut back to it.
    if (from <= 0) from = 1;
    if (to <= 0 || to > pageCount()) to = pageCount();
    QPainter p;
    if (!p.begin(&device)) throw ReportError(QStringLiteral("打印机无法打印"));
    for (int i = from - 1; i < to; ++i) {
        // Compared with the first page printed, not with 0, so that a range starting later gets no
        // blank sheet in front.
        if (i > from - 1) device.newPage();
        paintPage(p, i, printer.resolution() / 25.4);
    }
    p.end();
}

// --- the component

Report::Report(QObject* parent) : QObject(parent) {}
Report::~Report() = default;

void Report::LoadFromFile(const QString& fileName) {
    // A failed load throws before either assignment, so the file name also stays that of the
    // template still held.
    tmpl_ = ReportTemplate::load(fileName);
    fileName_ = fileName;
}

void Report::AddDataLink(DataLink* link) {
    // Null and repeated links are ignored. The list holds QPointers, which turn null when a link
    // is destroyed, so readers have to test each entry.
    if (link && !links_.contains(link)) links_.append(link);
}

QList<DataLink*> Report::DataLinks() const {
    QList<DataLink*> out;
    for (const auto& l : links_)
        if (l) out.append(l);
    return out;
}

void Report::SetDataSet(const QString& alias, ClientDataSet* dataSet) {
    // Setting the same alias again, in any letter case, replaces the earlier dataset.
    dataSets_.insert(alias.toLower(), dataSet);
}

ClientDataSet* Report::FindDataSet(const QString& alias) const {
    auto it = dataSets_.find(alias.toLower());
    // An entry set by alias settles the search even when its dataset is null or already destroyed;
    // a link of the same name is then not consulted.
    if (it != dataSets_.end()) return it->data();
    for (const auto& l : links_)
        if (l && l->name().compare(alias, Qt::CaseInsensitive) == 0) return l->DataSet.data();
    return nullptr;
}

void Report::SetVariable(const QString& name, const QString& value) {
    variables_.insert(name, value);
}

QString Report::Variable(const QString& name) const {
    // Asking contains rather than testing the value lets a variable set to an empty text still win
    // over the template's default.
    if (variables_.contains(name)) return variables_.value(name);
    for (const auto& v : tmpl_.variables)
        if (v.name.compare(name, Qt::CaseInsensitive) == 0) return v.value;
    return {};
}

bool Report::SetBandVisible(const QString& name, bool visible) {
    Band* b = tmpl_.findBand(name);
    if (!b) return false;
    // The flag is changed in the template held now; loading or setting another one discards it.
    b->visible = visible;
    return true;
}

void Report::SetMoneyTextFunction(std::function<QString(double)> f) {
    moneyTextFunction() = std::move(f);
}

QString Report::MoneyText(double amount) {
    // Until a routine is installed the amount is written as plain digits, 1234.5 as 1234.50.
    return moneyTextFunction() ? moneyTextFunction()(amount) : QString::number(amount, 'f', 2);
}

QWidget* Report::ShowReport(QWidget* parent) {
    // Opened from a modal dialog (a contract's editor, a decoration view), the preview belongs to
    // that dialog: a window of its own would be blocked by it and could not even be closed.
    if (!parent) parent = QApplication::activeModalWidget();
    auto* preview = new ReportPreview(*this, parent);
    // The window deletes itself on closing, so a caller that keeps the returned pointer should
    // hold it in a QPointer.
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->show();
    return preview;
}

} // namespace tarvik::report
