/*
 * Draws a report template as a stack of bands and edits its geometry with the mouse. The template
 * is held by reference, so a drag writes straight into the owner's object. Painting and hit
 * testing share bandRect and objectRect, which turn millimetres into widget pixels at the current
 * zoom. A press picks the target and the kind of drag, moves recompute the geometry from the
 * values at the press, and the release announces the edit through changed and selectionChanged.
 */
#include "layoutdesk/designcanvas.h"

#include "platform/report/report.h"

#include <QMouseEvent>
#include <QPainter>

namespace tarvik::layoutdesk {

using namespace report;

namespace {
constexpr int kMargin = 20; // pixels around the page
constexpr int kHandle = 6;
} // namespace

DesignCanvas::DesignCanvas(ReportTemplate& tmpl, QWidget* parent) : QWidget(parent), tmpl_(tmpl) {
    setObjectName(QStringLiteral("DesignCanvas"));
    setMouseTracking(true);
    // Taking the focus on a click makes a line edit elsewhere in the window finish its editing
    // before the press changes the selection.
    setFocusPolicy(Qt::ClickFocus);
    resize(sizeHint());
}

void DesignCanvas::setZoom(double zoom) {
    zoom_ = zoom;
    // The widget's own size depends on zoom, page width and band heights, so a change to one of
    // them has to be followed by this resize.
    resize(sizeHint());
    update();
}

// The indexes are stored unchecked, and -1, -1 selects nothing. The signal goes out even when the
// selection stays the same, which lets listeners reload.
void DesignCanvas::select(int band, int object) {
    band_ = band;
    object_ = object;
    update();
    emit selectionChanged();
}

// Heights add up as doubles and are cut to pixels once, so rounding does not pile up down the
// page. At zoom 1 a first band of 10 mm puts the second title at 20 + 16 + 37.8, cut to 73.
// Passing the band count gives the lower end of the stack.
int DesignCanvas::bandTop(int band) const {
    double y = kMargin;
    for (int i = 0; i < band; ++i)
        y += TitleHeight + tmpl_.bands[i].height * pxPerMm();
    return int(y);
}

QRect DesignCanvas::bandRect(int band) const {
    int top = bandTop(band) + TitleHeight;
    int width = int(tmpl_.page.pageWidth() * pxPerMm());
    return QRect(kMargin, top, width, int(tmpl_.bands[band].height * pxPerMm()));
}

// x counts from the page's left margin and y from the band's top. A line may have a negative width
// or height, hence the normalizing; the added pixel keeps a line of height 0 from having an empty
// rectangle.
QRect DesignCanvas::objectRect(int band, int object) const {
    const ReportObject& o = tmpl_.bands[band].objects[object];
    QRect b = bandRect(band);
    double s = pxPerMm();
    double left = b.left() + (tmpl_.page.left + o.x) * s, top = b.top() + o.y * s;
    QRectF r(left, top, o.width * s, o.height * s);
    return r.normalized().toRect().adjusted(0, 0, 1, 1);
}

QSize DesignCanvas::sizeHint() const {
    int h = tmpl_.bands.isEmpty() ? 100 : bandTop(tmpl_.bands.size()) + kMargin;
    return QSize(int(tmpl_.page.pageWidth() * pxPerMm()) + 2 * kMargin, h);
}

void DesignCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().dark());
    const double s = pxPerMm();
    const int leftMargin = int(tmpl_.page.left * s), rightMargin = int(tmpl_.page.right * s);
    for (int i = 0; i < tmpl_.bands.size(); ++i) {
        const Band& b = tmpl_.bands[i];
        QRect area = bandRect(i);
        QRect title(area.left(), area.top() - TitleHeight, area.width(), TitleHeight);
        p.fillRect(title, i == band_ && object_ < 0 ? QColor("#9ec5ff") : QColor("#dfe6ee"));
        p.setPen(Qt::black);
        QFont f = font();
        f.setPixelSize(11);
        p.setFont(f);
        QString caption = QStringLiteral("%1: %2").arg(bandTypeName(b.type), b.name);
        if (!b.dataLink.isEmpty()) caption += QStringLiteral("  [%1]").arg(b.dataLink);
        if (!b.visible) caption += QStringLiteral("  (隐藏)");
        p.drawText(title.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, caption);
        p.fillRect(area, Qt::white);
        p.setPen(QPen(QColor("#c0c0c0"), 1, Qt::DashLine));
        p.drawLine(area.left() + leftMargin, area.top(), area.left() + leftMargin, area.bottom());
        p.drawLine(area.right() - rightMargin, area.top(), area.right() - rightMargin, area.bottom());
        for (int j = 0; j < b.objects.size(); ++j) {
            const ReportObject& o = b.objects[j];
            QRect r = objectRect(i, j);
            p.save();
            // Cuts off what sticks out of the band. The restore below lifts the clip again, so the
            // selection frame can show beyond it.
            p.setClipRect(area.adjusted(0, 0, 1, 1));
            if (o.kind == ObjectKind::Line) {
                p.setPen(QPen(o.color, std::max(1.0, o.frameWidth * s)));
                // The line starts from the raw geometry, because the normalized rectangle no
                // longer tells which way it slopes.
                QPointF a(area.left() + (tmpl_.page.left + o.x) * s, area.top() + o.y * s);
                p.drawLine(a, a + QPointF(o.width * s, o.height * s));
            } else {
                if (o.fill.isValid()) p.fillRect(r, o.fill);
                p.setPen(QPen(QColor("#a0a0a0"), 1, Qt::DotLine));
                p.drawRect(r.adjusted(0, 0, -1, -1));
                p.setPen(QPen(o.color, std::max(1.0, o.frameWidth * s)));
                PaintFrameLines(p, o.frame, o.diagonal, QRectF(r));
                QFont of(o.font.family.isEmpty() ? tmpl_.fontFamily : o.font.family);
                // Points become millimetres, then pixels: 10 pt at zoom 1 is 3.53 mm, drawn 13
                // pixels high. Six pixels is the floor for small zooms.
                of.setPixelSize(std::max(6, int(o.font.size * 25.4 / 72.0 * s)));
                of.setBold(o.font.bold);
                of.setItalic(o.font.italic);
                p.setFont(of);
                QString shown = o.text;
                if (o.kind == ObjectKind::Picture)
                    shown = o.text.isEmpty() ? QStringLiteral("[图片]") : o.text;
                if (o.kind == ObjectKind::Barcode) shown = QStringLiteral("|||| ") + o.text;
                if (o.kind == ObjectKind::CheckBox) shown = QStringLiteral("☐ ") + o.text;
                p.drawText(r.adjusted(2, 0, -2, 0), int(o.align) | (o.wrap ? Qt::TextWrapAnywhere : 0),
                           shown);
            }
            p.restore();
            if (i == band_ && j == object_) {
                p.setPen(QPen(QColor("#0060ff"), 1));
                p.drawRect(r.adjusted(-1, -1, 0, 0));
                p.fillRect(QRect(r.bottomRight() - QPoint(kHandle - 1, kHandle - 1), QSize(kHandle, kHandle)),
                           QColor("#0060ff"));
            }
        }
    }
}

void DesignCanvas::mousePressEvent(QMouseEvent* event) {
    QPoint pos = event->position().toPoint();
    pressPos_ = pos;
    moved_ = false;
    drag_ = Drag::None;
    // Runs against the paint order, so of overlapping objects the one drawn on top is hit. Within
    // a band the lower edge is tried before the objects and the title strip last; a press outside
    // the bands keeps the selection.
    for (int i = tmpl_.bands.size() - 1; i >= 0; --i) {
        QRect area = bandRect(i);
        // The lower edge of a band sets its height.
        if (std::abs(pos.y() - area.bottom()) <= 2 && pos.x() >= area.left() && pos.x() <= area.right()) {
            select(i, -1);
            drag_ = Drag::BandHeight;
            startGeometry_ = QRectF(0, 0, 0, tmpl_.bands[i].height);
            return;
        }
        for (int j = tmpl_.bands[i].objects.size() - 1; j >= 0; --j) {
            QRect r = objectRect(i, j).adjusted(-2, -2, 2, 2);
            if (!r.contains(pos)) continue;
            select(i, j);
            const ReportObject& o = tmpl_.bands[i].objects[j];
            startGeometry_ = QRectF(o.x, o.y, o.width, o.height);
            // The grip reaches slightly past the painted square, to make it easier to catch.
            QRect handle(objectRect(i, j).bottomRight() - QPoint(kHandle, kHandle),
                         QSize(kHandle + 3, kHandle + 3));
            drag_ = handle.contains(pos) ? Drag::Resize : Drag::Move;
            return;
        }
        QRect withTitle = area.adjusted(0, -TitleHeight, 0, 0);
        if (withTitle.contains(pos)) {
            select(i, -1);
            return;
        }
    }
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* event) {
    // Mouse tracking also sends moves with no button held; these end here.
    if (drag_ == Drag::None || band_ < 0) return;
    QPoint delta = event->position().toPoint() - pressPos_;
    if (delta.manhattanLength() == 0) return;
    const double s = pxPerMm();
    // Distances count from the press, not from the previous move, so snapping cannot swallow slow
    // drags. From x = 10, a pull of 7 pixels at zoom 1 gives 11.85, snapped to 12.
    double dx = delta.x() / s, dy = delta.y() / s;
    if (drag_ == Drag::BandHeight) {
        tmpl_.bands[band_].height = std::max(1.0, snap(startGeometry_.height() + dy));
        resize(sizeHint());
    } else if (object_ >= 0) {
        ReportObject& o = tmpl_.bands[band_].objects[object_];
        if (drag_ == Drag::Move) {
            o.x = snap(startGeometry_.x() + dx);
            o.y = snap(startGeometry_.y() + dy);
        } else if (o.kind == ObjectKind::Line) {
            // Only lines may shrink to zero or turn negative; other objects keep at least 1 mm.
            o.width = snap(startGeometry_.width() + dx);
            o.height = snap(startGeometry_.height() + dy);
        } else {
            o.width = std::max(1.0, snap(startGeometry_.width() + dx));
            o.height = std::max(1.0, snap(startGeometry_.height() + dy));
        }
    }
    moved_ = true;
    update();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent* event) {
    // Takes in the final position while drag_ is still set. A plain click leaves moved_ false and
    // reports no edit.
    mouseMoveEvent(event);
    drag_ = Drag::None;
    if (moved_) {
        moved_ = false;
        emit changed();
        emit selectionChanged(); // the property panel shows the new geometry
    }
}

} // namespace tarvik::layoutdesk
