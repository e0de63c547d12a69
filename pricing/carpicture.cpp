/*
 * Reads and writes catalogue pictures, an image preceded by a list of clickable rectangles, and
 * shows them in a label. Show reads the file into picture_ and decodes it into pixmap_, and place
 * hands that to the label, scaled when fitted_ is set. pixmap_ stays at full size, so each rescale
 * starts from the original.
 */
#include "pricing/carpicture.h"

#include <QFile>
#include <QScreen>
#include <QMouseEvent>
#include <QResizeEvent>

namespace tarvik {

bool CatalogPicture::Read(const QString& file, CatalogPicture* picture) {
    QFile f(file);
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    *picture = {};
    static const QByteArray magic("EXC1\n");
    if (!bytes.startsWith(magic)) {
        picture->image = bytes;
        return true;
    }
    qsizetype at = magic.size();
    for (;;) {
        const qsizetype end = bytes.indexOf('\n', at);
        if (end < 0) return false; // no end of the spot list: not a picture
        const QByteArray line = bytes.mid(at, end - at).trimmed();
        at = end + 1;
        if (line.isEmpty()) break;
        // "12 5 6 70 80" is node 12 with a rectangle at (5, 6), 70 wide and 80 high. A line
        // without exactly five parts makes the whole read fail.
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() != 5) return false;
        bool ok[4];
        const QRect r(parts[1].toInt(&ok[0]), parts[2].toInt(&ok[1]), parts[3].toInt(&ok[2]), parts[4].toInt(&ok[3]));
        if (!(ok[0] && ok[1] && ok[2] && ok[3])) return false;
        picture->spots.append({r, QString::fromUtf8(parts[0])});
    }
    // at stands just behind the empty line, so the image bytes are taken as they are, newlines
    // included.
    picture->image = bytes.mid(at);
    return true;
}

QByteArray CatalogPicture::Write(const QByteArray& image, const QList<QPair<QRect, QString>>& spots) {
    QByteArray out("EXC1\n");
    for (const auto& [r, id] : spots)
        out += QStringLiteral("%1 %2 %3 %4 %5\n").arg(id).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toUtf8();
    return out + '\n' + image;
}

PictureView::PictureView(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setMinimumSize(1, 1); // the picture never decides the size of the view
}

bool PictureView::Show(const QString& file) {
    file_ = file;
    picture_ = {};
    pixmap_ = QPixmap();
    if (!CatalogPicture::Read(file, &picture_) || !pixmap_.loadFromData(picture_.image)) {
        picture_ = {};
        pixmap_ = QPixmap();
        clear();
        return false;
    }
    place();
    return true;
}

void PictureView::setFitted(bool on) {
    fitted_ = on;
    setAlignment(on ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
    place();
}

void PictureView::place() {
    if (pixmap_.isNull()) return;
    setPixmap(fitted_ ? pixmap_.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation) : pixmap_);
}

void PictureView::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    if (fitted_) place();
}

QString PictureView::NodeAt(const QPoint& imagePoint) const {
    // Where spots overlap, the first one in the file wins.
    for (const auto& [r, id] : picture_.spots)
        if (r.contains(imagePoint)) return id;
    return QString();
}

void PictureView::mousePressEvent(QMouseEvent* event) {
    QLabel::mousePressEvent(event);
    // Spots are in image coordinates. They match the widget's only while the picture is unscaled
    // and aligned to the top left, so a fitted view reports no clicks.
    if (event->button() != Qt::LeftButton || fitted_) return;
    const QString id = NodeAt(event->position().toPoint());
    if (!id.isEmpty()) emit nodeCommand(id);
}

void OpenMaximised(QWidget* window) {
    // The size is set before the maximised state, so the window is large even if that state has no
    // effect.
    if (const QScreen* screen = window->screen()) window->resize(screen->availableGeometry().size());
    window->setWindowState(Qt::WindowMaximized);
}

} // namespace tarvik
