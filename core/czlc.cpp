/*
 * Draws the sales process as circles and arrows and lays invisible click areas over eight of the
 * circles. The picture is painted once into a pixmap at the form's first paint and copied from
 * there afterwards. A click passes from HotSpotArea through HotSpotClick to the current main
 * window, which selects the tree node and opens the function. The circle boxes and the click areas
 * share one pixel coordinate system with its origin at the form's top left corner, so the picture
 * must be drawn unscaled at 0, 0.
 */
#include "core/czlc.h"

#include "core/dispatch.h"
#include "core/mainwindow.h"

#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTabWidget>
#include <cmath>

namespace tarvik {

namespace {

constexpr int kWidth = 833;
constexpr int kHeight = 622;

// A transparent area that reports a click.
class HotSpotArea : public QWidget {
  public:
    HotSpotArea(QWidget* parent, std::function<void()> onClick)
        : QWidget(parent), onClick_(std::move(onClick)) {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_TranslucentBackground);
    }

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The click counts on release and only inside the area, so the operator can cancel a press
        // by dragging away before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onClick_();
    }

  private:
    std::function<void()> onClick_;
};

// The box is in picture pixels and the label is UTF-8. An optional step gets a pale fill and a
// dashed rim.
struct Circle {
    QRect box;
    const char* label;
    bool optional;
};

// Top row left to right, the right column down, the middle row and the bottom row right to left.
const Circle kCircles[] = {
    {{29, 14, 124, 147}, "潜在客户", false},  {{205, 14, 116, 147}, "客户信息", false},
    {{381, 14, 124, 147}, "收款", false},     {{565, 14, 116, 147}, "开票", false},
    {{565, 238, 116, 147}, "PDI检查", false}, {{381, 238, 124, 147}, "保险", true},
    {{205, 238, 116, 147}, "装潢", true},     {{29, 238, 124, 147}, "上牌", true},
    {{557, 478, 124, 139}, "交车", false},    {{373, 478, 124, 139}, "客户档案", false},
    {{197, 478, 124, 139}, "回访", false},
};

// The diameter is the shorter side less 24, leaving at least 12 pixels around it: a box of 124 x
// 147 holds a disc of 100, one of 116 x 147 a disc of 92.
QRectF disc(const QRect& box) {
    const qreal d = std::min(box.width(), box.height()) - 24;
    QRectF r(0, 0, d, d);
    r.moveCenter(QRectF(box).center());
    return r;
}

void arrow(QPainter& p, const QRect& from, const QRect& to, bool dashed) {
    const QRectF a = disc(from), b = disc(to);
    QLineF line(a.center(), b.center());
    // The line stops 4 pixels short of each rim. Between the first two circles the centres are 172
    // apart with ra = 54 and rb = 50, so the visible shaft is 68 long. Discs that leave no room
    // for a shaft get no arrow, which also avoids dividing by a zero length.
    const qreal ra = a.width() / 2 + 4, rb = b.width() / 2 + 4;
    const qreal len = line.length();
    if (len <= ra + rb) return;
    const QPointF start = line.pointAt(ra / len), end = line.pointAt(1 - rb / len);
    QPen pen(QColor(0x4a, 0x5a, 0x78), 3, dashed ? Qt::DashLine : Qt::SolidLine);
    p.setPen(pen);
    p.drawLine(start, end);
    const qreal angle = std::atan2(end.y() - start.y(), end.x() - start.x());
    QPainterPath head;
    // The head is a triangle with its tip at the end of the line; its sides run 14 pixels back,
    // each turned 0.45 radians, about 26 degrees, from the shaft.
    head.moveTo(end);
    head.lineTo(end - QPointF(std::cos(angle - 0.45) * 14, std::sin(angle - 0.45) * 14));
    head.lineTo(end - QPointF(std::cos(angle + 0.45) * 14, std::sin(angle + 0.45) * 14));
    head.closeSubpath();
    p.fillPath(head, QColor(0x4a, 0x5a, 0x78));
}

} // namespace

QPixmap DrawSalesProcessPicture() {
    QPixmap pm(kWidth, kHeight);
    pm.fill(QColor(0xfb, 0xf6, 0xe6));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The pairs are positions in kCircles, so reordering that table means changing both lists
    // here. {4, 8} leads from "PDI检查" straight to "交车"; the steps 5 to 7 hang off 4 as a dashed
    // side branch.
    const int flow[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 8}, {8, 9}, {9, 10}};
    for (const auto& f : flow)
        arrow(p, kCircles[f[0]].box, kCircles[f[1]].box, false);
    const int optional[][2] = {{4, 5}, {5, 6}, {6, 7}};
    for (const auto& f : optional)
        arrow(p, kCircles[f[0]].box, kCircles[f[1]].box, true);

    QFont font = p.font();
    font.setPixelSize(18);
    font.setBold(true);
    p.setFont(font);
    for (const Circle& c : kCircles) {
        const QRectF r = disc(c.box);
        // The focal point lies up and left of the centre, so the light colour sits there and the
        // disc looks round.
        QRadialGradient fill(r.center(), r.width() / 2, r.topLeft() + QPointF(r.width() / 3, r.height() / 3));
        fill.setColorAt(0, c.optional ? QColor(0xff, 0xff, 0xff) : QColor(0xd8, 0xe8, 0xff));
        fill.setColorAt(1, c.optional ? QColor(0xf0, 0xf0, 0xf0) : QColor(0x7a, 0xa6, 0xe0));
        p.setBrush(fill);
        p.setPen(QPen(QColor(0x2a, 0x4a, 0x80), 3, c.optional ? Qt::DashLine : Qt::SolidLine));
        p.drawEllipse(r);
        p.setPen(QColor(0x10, 0x20, 0x40));
        p.drawText(r, Qt::AlignCenter, QString::fromUtf8(c.label));
    }
    font.setPixelSize(26);
    p.setFont(font);
    p.setPen(QColor(0x2a, 0x4a, 0x80));
    // The title strip from y = 400 to 460 fits between the middle row, whose boxes end at 385, and
    // the bottom row, which starts at 478.
    p.drawText(QRect(0, 400, kWidth, 60), Qt::AlignCenter, QStringLiteral("整车销售流程"));
    return pm;
}

Tczlcf::Tczlcf(QWidget* parent) : WorkForm(parent) {
    setObjectName(QStringLiteral("czlcf"));
    setWindowTitle(QStringLiteral("系统导航"));
    setKeepOpen(true);
    setOpensMaximised(true);
    setMinimumSize(kWidth, kHeight);
    resize(kWidth, kHeight);
    // The picture is drawn when the form is first painted, after the main window is on the screen.
    // Until then it only has the picture's size, its pixels untouched: nothing shows it before that
    // paint draws it, and filling two megabytes of pixels cost the start a few milliseconds.
    Picture = QPixmap(kWidth, kHeight);
    // The boxes repeat those in kCircles and have to be moved together with them. The three
    // optional steps have no spot, and Image6 and Image7 open the same code.
    const struct {
        const char* name;
        QRect box;
        const char* code;
    } spots[] = {
        {"Image2", {29, 14, 124, 147}, "GKJD"},   {"Image3", {205, 14, 116, 147}, "XSHT"},
        {"Image4", {381, 14, 124, 147}, "YSCL"},  {"Image5", {565, 14, 116, 147}, "KPCL"},
        {"Image6", {565, 238, 116, 147}, "CKCL"}, {"Image7", {557, 478, 124, 139}, "CKCL"},
        {"Image8", {373, 478, 124, 139}, "KHDA"}, {"Image9", {197, 478, 124, 139}, "KHHF"},
    };
    for (const auto& s : spots) {
        const QString code = QString::fromLatin1(s.code);
        // The code is captured by copy because the loop variable is gone when the click comes.
        // Capturing this is sound because the area is a child of the form and is destroyed with
        // it.
        auto* area = new HotSpotArea(this, [this, code] { HotSpotClick(code); });
        area->setObjectName(QString::fromLatin1(s.name));
        area->setGeometry(s.box);
        HotSpots.push_back({area, code});
    }
}

void Tczlcf::HotSpotClick(const QString& functionCode) {
    MainWindowBase* window = MainWindowBase::current();
    if (!window) return;
    // The first tab is brought forward before the node is located, so the operator sees the
    // selection in the tree when the function opens.
    window->function_pc->setCurrentIndex(0);
    window->LocateNode(functionCode);
    window->OpenChild(functionCode);
}

void Tczlcf::FormActivate() {
    if (QMdiSubWindow* w = subWindow())
        if (!w->isMaximized()) w->showMaximized();
}

void Tczlcf::paintEvent(QPaintEvent*) {
    if (!pictureDrawn_) {
        pictureDrawn_ = true;
        Picture = DrawSalesProcessPicture();
    }
    QPainter p(this);
    // The form can be larger than the picture; the rest is filled with the picture's own
    // background colour so that no edge shows.
    p.fillRect(rect(), QColor(0xfb, 0xf6, 0xe6));
    p.drawPixmap(0, 0, Picture);
}

bool Tczlcf::event(QEvent* event) {
    // The picture's sub-window has no frame: set as it gets its sub-window, before it is shown (set
    // on a shown sub-window, the flags hide it and it loses its maximised place, and the picture
    // opened at the start of work was cut off on its left).
    if (event->type() == QEvent::ParentChange)
        if (QMdiSubWindow* w = subWindow(); w && !w->isVisible()) w->setWindowFlags(Qt::FramelessWindowHint);
    return WorkForm::event(event);
}

void Tczlcf::showEvent(QShowEvent* event) {
    WorkForm::showEvent(event);
    if (QMdiSubWindow* w = subWindow()) {
        QMdiArea* area = w->mdiArea();
        // showEvent runs at each showing, so the flag keeps a second connection from being made.
        // The area can only be found once the form sits in a sub-window, which is why this is not
        // done in the constructor.
        if (area && !activationWatched_) {
            activationWatched_ = true;
            connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* active) {
                if (active && active == subWindow()) FormActivate();
            });
        }
    }
}

Tczlcf* OpenNavigationPicture(MainWindowBase& mainWindow) {
    // The dispatcher is asked first; the form is created and added here only if it returns none.
    // The cast at the end gives null should the dispatcher return a form of another class.
    WorkForm* form = mainWindow.dispatcher().OpenChildForm(QStringLiteral("Tczlcf"), false);
    if (!form) {
        form = new Tczlcf;
        mainWindow.addForm(form);
    }
    mainWindow.showForm(form);
    return qobject_cast<Tczlcf*>(form);
}

} // namespace tarvik
