/*
 * Shows a record's pictures in a grid of frames and runs the commands on them. Columns, frames,
 * pictures and menus are parallel lists indexed by slot. Values come in through showPictures, are
 * decoded into pictures_ and drawn by paint; mouse events on the frames pass through eventFilter
 * to choose, saveAs, clear or actualSize. A change updates the frame first and then goes to the
 * form's store callback, so nothing here writes to the dataset.
 */
#include "platform/ui/pictureslots.h"

#include "platform/ui/dialogs.h"

#include <QBuffer>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QVariant>

namespace tarvik {

PictureSlots::PictureSlots(const QStringList& columns, QWidget* parent, QSize frameSize)
    : QGroupBox(QStringLiteral("图片"), parent), columns_(columns) {
    setObjectName(QStringLiteral("pic_grb"));
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < columns.size(); ++i) {
        auto* frame = new QLabel(this);
        frame->setObjectName(columns[i] + QStringLiteral("_img"));
        frame->setFixedSize(frameSize);
        frame->setFrameShape(QFrame::Box);
        frame->setAlignment(Qt::AlignCenter);
        frame->setToolTip(QStringLiteral("双击选择图片"));
        frame->setCursor(Qt::PointingHandCursor);
        // The frames are plain labels, so their double-clicks and context menus are handled in
        // this group's eventFilter.
        frame->installEventFilter(this);
        // Frames on the even grid rows, their captions on the odd ones below them.
        grid->addWidget(frame, (i / 3) * 2, i % 3);
        labels_.append(frame);
        pictures_.append(QImage());
        menus_.append(QStringList());
    }
}

// Creates the caption labels on the first call and only rewrites them later. Slot 4, for example,
// has its frame at row 2, column 1 and its caption at row 3, column 1. A list shorter than the
// slots yields empty texts, which hide the remaining captions.
void PictureSlots::setCaptions(const QStringList& captions) {
    auto* grid = static_cast<QGridLayout*>(layout());
    for (int i = 0; i < count(); ++i) {
        if (i >= captions_.size()) {
            auto* caption = new QLabel(this);
            caption->setObjectName(columns_[i] + QStringLiteral("_cap"));
            caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            grid->addWidget(caption, (i / 3) * 2 + 1, i % 3);
            captions_.append(caption);
        }
        captions_[i]->setText(captions.value(i));
        captions_[i]->setVisible(!captions.value(i).isEmpty());
    }
}

void PictureSlots::setSlotMenu(int slot, const QStringList& items) {
    if (slot >= 0 && slot < count()) menus_[slot] = items;
}

void PictureSlots::showPictures(const QVector<QByteArray>& values) {
    // Slots beyond the end of values get an empty array and so are emptied, which leaves no
    // picture of the previous record standing.
    for (int i = 0; i < count(); ++i)
        showPicture(i, values.value(i));
}

void PictureSlots::showPicture(int slot, const QByteArray& value) {
    if (slot < 0 || slot >= count()) return;
    pictures_[slot] = StoredPicture(value);
    paint(slot);
}

void PictureSlots::paint(int slot) {
    QLabel* l = labels_[slot];
    if (pictures_[slot].isNull()) {
        l->clear();
        return;
    }
    // Only the drawn copy is scaled; pictures_ keeps the full-size image for saveAs and
    // actualSize.
    l->setPixmap(QPixmap::fromImage(pictures_[slot].scaled(l->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

void PictureSlots::choose(int slot) {
    // An unset callback permits the change. canChange is asked first, so canChoose runs only when
    // the record may change at all.
    if (slot < 0 || slot >= count() || (canChange && !canChange()) || (canChoose && !canChoose(slot))) return;
    FileDialogRequest request;
    request.caption = QStringLiteral("选择图片");
    request.filter = QStringLiteral("JPG (*.jpg;*.jpeg)|*.jpg;*.jpeg|BMP (*.bmp)|*.bmp");
    request.initialDir = QStringLiteral("C:\\");
    const QString path = OpenFileDialog(request);
    if (path.isEmpty()) return;
    // The size is checked before the file is read, so a rejected file leaves the slot and the
    // column as they were.
    switch (CheckPictureFileSize(path, limits_.jpegMax, limits_.bitmapMax)) {
    case PictureFileSize::JpegTooLarge:
        MessageBox(limits_.jpegTooLarge, limits_.caption, limits_.icon);
        return;
    case PictureFileSize::BitmapTooLarge:
        MessageBox(limits_.bitmapTooLarge, limits_.caption, limits_.icon);
        return;
    case PictureFileSize::Fits:
        break;
    }
    // A JPEG or a bitmap; a file of another kind leaves the slot empty.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool picture = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") || suffix == QLatin1String("bmp");
    const QByteArray jpeg = picture ? PictureFileAsJpeg(path) : QByteArray();
    // The frame is drawn from the same bytes that store receives, so it shows what the form is
    // given to keep. An unreadable file gives empty bytes, which empty the frame and are passed to
    // store as well.
    pictures_[slot] = StoredPicture(jpeg);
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
    QFile out(path);
    // The image is encoded anew as JPEG, so the file need not match the column's bytes.
    if (out.open(QIODevice::WriteOnly)) out.write(ImageAsJpeg(pictures_[slot]));
}

void PictureSlots::clear(int slot) {
    if (slot < 0 || slot >= count() || (canChange && !canChange())) return;
    pictures_[slot] = QImage();
    paint(slot);
    // Stores the cleared mark rather than empty bytes; StoredPicture reads either one back as no
    // picture.
    if (store) store(slot, QByteArray(kClearedPicture));
}

void PictureSlots::actualSize(int slot) {
    if (slot < 0 || slot >= count()) return;
    if (view) view(pictures_[slot]);
}

bool PictureSlots::eventFilter(QObject* watched, QEvent* event) {
    // The pointer is only compared with the frames; any other watched object gives -1 and takes
    // the default path.
    const int slot = int(labels_.indexOf(static_cast<QLabel*>(watched)));
    if (slot < 0) return QGroupBox::eventFilter(watched, event);
    const QString chooseItem = QStringLiteral("选择图片"), saveItem = QStringLiteral("图片另存为 … "),
                  clearItem = QStringLiteral("清除图片"), sizeItem = QStringLiteral("实际大小");
    const QStringList& offered = menus_[slot];
    // An empty list offers every command. Items are matched by their exact text, so a list given
    // to setSlotMenu must repeat these strings, including the trailing blank of saveItem.
    const auto offers = [&offered](const QString& item) { return offered.isEmpty() || offered.contains(item); };
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (doubleClickChooses_ && offers(chooseItem)) choose(slot);
        // The double-click is consumed even when it chooses nothing.
        return true;
    }
    if (event->type() == QEvent::ContextMenu) {
        QMenu menu(labels_[slot]);
        if (offers(chooseItem)) menu.addAction(chooseItem, this, [this, slot] { choose(slot); });
        if (offers(saveItem)) menu.addAction(saveItem, this, [this, slot] { saveAs(slot); });
        menu.addSeparator();
        if (offers(clearItem)) menu.addAction(clearItem, this, [this, slot] { clear(slot); });
        if (offers(sizeItem)) menu.addAction(sizeItem, this, [this, slot] { actualSize(slot); });
        // exec returns only once the menu has closed, so the menu can live on the stack.
        menu.exec(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QGroupBox::eventFilter(watched, event);
}

} // namespace tarvik
