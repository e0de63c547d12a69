/*
 * Shows, chooses and saves the photos of a used car. EscPhotoBox keeps the picture at full size in
 * image_ and draws a scaled copy from it, so repeated resizing does not wear it down and saving
 * writes the full picture. A chosen file has its size checked before it is converted to JPEG
 * bytes, which the caller then stores or shows.
 */
#include "usedcars/escphoto.h"

#include "platform/text/utf8.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/storedpicture.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace tarvik {

namespace {

// 51200 is 50 × 1024, the 50K of the warning. The bitmap limit is 2000 × 1024, a little below 2 ×
// 1024 × 1024 = 2097152, so a bitmap of 2050000 bytes is already refused.
constexpr qint64 kPhotoJpegLimit = 51200;
constexpr qint64 kPhotoBitmapLimit = 2048000;

} // namespace

EscPhotoBox::EscPhotoBox(QWidget* parent) : QLabel(parent), menu_(new QMenu(this)) {
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
    // A QLabel otherwise takes its pixmap's size as its minimum hint, and the box could not shrink
    // again once a picture had been painted.
    setMinimumSize(160, 120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void EscPhotoBox::showStored(const QVariant& value) {
    image_ = StoredPicture(value);
    paintImage();
}

void EscPhotoBox::clearPicture() {
    image_ = QImage();
    paintImage();
}

QAction* EscPhotoBox::addMenuItem(const QString& caption, std::function<void()> action) {
    QAction* item = menu_->addAction(caption);
    connect(item, &QAction::triggered, this, [action] { RunGuarded(action); });
    return item;
}

void EscPhotoBox::contextMenuEvent(QContextMenuEvent* event) {
    if (aboutToShow) aboutToShow();
    menu_->popup(event->globalPos());
}

void EscPhotoBox::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    paintImage();
}

void EscPhotoBox::paintImage() {
    if (image_.isNull()) {
        clear();
        return;
    }
    setPixmap(QPixmap::fromImage(image_.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

PhotoChoice DealPhotoChoice() {
    return {S("选择照片"), kPhotoJpegLimit, S("选中的JPG文件大于50K，请处理后再上传。             "),
            S("选中的BMP文件大于2M，请处理后再上传。             ")};
}

std::optional<QByteArray> ChoosePhotoFile(const PhotoChoice& choice) {
    FileDialogRequest request;
    request.caption = choice.title;
    request.filter = QStringLiteral("JPG (*.jpg;*.jpeg)|*.jpg;*.jpeg|BMP (*.bmp)|*.bmp");
    request.initialDir = QDir::homePath();
    const QString path = OpenFileDialog(request);
    if (path.isEmpty()) return std::nullopt;
    switch (CheckPictureFileSize(path, choice.maxJpeg, kPhotoBitmapLimit)) {
    case PictureFileSize::JpegTooLarge:
        MessageBox(choice.jpegWarning, S("警告信息"), MsgIcon::Warning);
        return std::nullopt;
    case PictureFileSize::BitmapTooLarge:
        MessageBox(choice.bitmapWarning, S("警告信息"), MsgIcon::Warning);
        return std::nullopt;
    case PictureFileSize::Fits:
        break;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    // A name typed into the dialog can get past its filter. Such a file yields empty bytes, which
    // callers must tell apart from nullopt, the answer for a cancelled dialog or a refused size.
    if (suffix != QLatin1String("jpg") && suffix != QLatin1String("jpeg") && suffix != QLatin1String("bmp"))
        return QByteArray();
    return PictureFileAsJpeg(path);
}

void SaveUsedCarPhotoAs(const EscPhotoBox& box, const QString& title) {
    if (!box.hasPicture()) return;
    FileDialogRequest request;
    request.caption = title;
    request.filter = QStringLiteral("JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg");
    request.defaultExt = QStringLiteral("jpg");
    request.initialDir = QDir::homePath();
    const QString path = SaveFileDialog(request);
    if (path.isEmpty()) return;
    // The format is fixed, so the content is JPEG whatever extension the user typed.
    if (!box.image().save(path, "JPEG")) ShowError(S("文件【") + path + S("】无法写入！"));
}

} // namespace tarvik
