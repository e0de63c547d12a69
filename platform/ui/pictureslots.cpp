#include "platform/ui/pictureslots.h"

#include "platform/ui/dialogs.h"

#include <QBuffer>
#include <QFile>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QVariant>

namespace tarvik {

namespace {

constexpr int kFrameWidth = 209;
constexpr int kFrameHeight = 145;

QImage readAs(const QByteArray& bytes, const char* format) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    return reader.read();
}

} // namespace

bool IsEmptyPicture(const QVariant& value) {
    if (value.isNull()) return true;
    const QByteArray bytes = value.toByteArray();
    return bytes.isEmpty() || bytes == kClearedPicture;
}

QImage DecodePicture(const QByteArray& bytes) {
    if (bytes.isEmpty() || bytes == kClearedPicture) return QImage();
    QImage image = readAs(bytes, "JPEG");
    if (image.isNull()) image = readAs(bytes, "BMP");
    return image;
}

QByteArray JpegBytes(const QImage& image, int quality) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return out;
}

QByteArray LoadPictureFile(const QString& path, const PictureLimits& limits, QString* refusal) {
    const QFileInfo info(path);
    const QString ext = info.suffix().toUpper();
    const qint64 size = info.size();
    if ((ext == QLatin1String("JPG") || ext == QLatin1String("JPEG")) && size > limits.jpegMax) {
        if (refusal) *refusal = limits.jpegTooLarge;
        return {};
    }
    if (ext == QLatin1String("BMP") && size > limits.bitmapMax) {
        if (refusal) *refusal = limits.bitmapTooLarge;
        return {};
    }
    QFile file(path);
    if (ext == QLatin1String("JPG") || ext == QLatin1String("JPEG")) {
        if (!file.open(QIODevice::ReadOnly)) return {};
        return file.readAll();
    }
    if (ext == QLatin1String("BMP")) {
        const QImage bitmap(path, "BMP");
        return bitmap.isNull() ? QByteArray() : JpegBytes(bitmap);
    }
    return {};
}

PictureSlots::PictureSlots(const QStringList& columns, QWidget* parent) : QGroupBox(QStringLiteral("图片"), parent) {
    setObjectName(QStringLiteral("pic_grb"));
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < columns.size(); ++i) {
        auto* frame = new QLabel(this);
        frame->setObjectName(columns[i] + QStringLiteral("_img"));
        frame->setFixedSize(kFrameWidth, kFrameHeight);
        frame->setFrameShape(QFrame::Box);
        frame->setAlignment(Qt::AlignCenter);
        frame->setToolTip(QStringLiteral("双击选择图片"));
        frame->setCursor(Qt::PointingHandCursor);
        frame->installEventFilter(this);
        grid->addWidget(frame, i / 3, i % 3);
        labels_.append(frame);
        pictures_.append(QImage());
    }
}

void PictureSlots::showPictures(const QVector<QByteArray>& values) {
    for (int i = 0; i < count(); ++i)
        showPicture(i, values.value(i));
}

void PictureSlots::showPicture(int slot, const QByteArray& value) {
    if (slot < 0 || slot >= count()) return;
    pictures_[slot] = DecodePicture(value);
    paint(slot);
}

void PictureSlots::paint(int slot) {
    QLabel* l = labels_[slot];
    if (pictures_[slot].isNull()) {
        l->clear();
        return;
    }
    l->setPixmap(QPixmap::fromImage(pictures_[slot].scaled(l->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

void PictureSlots::choose(int slot) {
    if (slot < 0 || slot >= count() || (canChange && !canChange())) return;
    FileDialogRequest request;
    request.caption = QStringLiteral("选择图片");
    request.filter = QStringLiteral("JPG (*.jpg;*.jpeg)|*.jpg;*.jpeg|BMP (*.bmp)|*.bmp");
    request.initialDir = QStringLiteral("C:\\");
    const QString path = OpenFileDialog(request);
    if (path.isEmpty()) return;
    QString refusal;
    const QByteArray jpeg = LoadPictureFile(path, limits_, &refusal);
    if (!refusal.isEmpty()) {
        MessageBox(refusal, limits_.caption, MsgIcon::Information);
        return;
    }
    pictures_[slot] = DecodePicture(jpeg);
    paint(slot);
    if (store) store(slot, jpeg);
}

void PictureSlots::saveAs(int slot) {
    if (slot < 0 || slot >= count() || pictures_[slot].isNull()) return;
    FileDialogRequest request;
    request.caption = QStringLiteral("图片另存为");
    request.filter = QStringLiteral("JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg");
    request.initialDir = QStringLiteral("C:\\");
    request.defaultExt = QStringLiteral("jpg");
    const QString path = SaveFileDialog(request);
    if (path.isEmpty()) return;
    pictures_[slot].save(path, "JPEG", 90);
}

void PictureSlots::clear(int slot) {
    if (slot < 0 || slot >= count() || (canChange && !canChange())) return;
    pictures_[slot] = QImage();
    paint(slot);
    if (store) store(slot, QByteArray(kClearedPicture));
}

void PictureSlots::actualSize(int slot) {
    if (slot < 0 || slot >= count()) return;
    if (view) view(pictures_[slot]);
}

bool PictureSlots::eventFilter(QObject* watched, QEvent* event) {
    const int slot = int(labels_.indexOf(static_cast<QLabel*>(watched)));
    if (slot < 0) return QGroupBox::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonDblClick) {
        choose(slot);
        return true;
    }
    if (event->type() == QEvent::ContextMenu) {
        QMenu menu(labels_[slot]);
        menu.addAction(QStringLiteral("选择图片"), this, [this, slot] { choose(slot); });
        menu.addAction(QStringLiteral("图片另存为 … "), this, [this, slot] { saveAs(slot); });
        menu.addSeparator();
        menu.addAction(QStringLiteral("清除图片"), this, [this, slot] { clear(slot); });
        menu.addAction(QStringLiteral("实际大小"), this, [this, slot] { actualSize(slot); });
        menu.exec(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QGroupBox::eventFilter(watched, event);
}

} // namespace tarvik
