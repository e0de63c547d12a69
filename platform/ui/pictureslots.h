#pragma once

// The picture slots of an editor: a group of frames (209 × 145 pixels unless the form says), three to
// a row, each showing the picture of one binary column (stored pictures, storedpicture.h) stretched to
// its frame (hint "双击选择图片", a hand cursor), a caption below it where the form gives one, with a
// pop-up menu "选择图片", "图片另存为 … ", "清除图片" and "实际大小"; a double-click chooses unless the
// form turns that off. The limits of the chosen files, their messages and icon are the form's. The form
// keeps the columns: the slots tell it what to store (JPEG bytes, or the cleared mark).

#include "platform/ui/dialogs.h"
#include "platform/ui/storedpicture.h"

#include <QByteArray>
#include <QGroupBox>
#include <QImage>
#include <QSize>
#include <QStringList>
#include <QVector>
#include <functional>

class QLabel;

namespace tarvik {

struct PictureLimits {
    qint64 jpegMax = 204800;
    QString jpegTooLarge; // shown when a JPEG file is larger
    qint64 bitmapMax = 2048000;
    QString bitmapTooLarge;
    QString caption = QStringLiteral("警告信息");
    MsgIcon icon = MsgIcon::Information;
};

class PictureSlots : public QGroupBox {
    Q_OBJECT
  public:
    // One slot per column, named after it ("pic" -> "pic_img").
    PictureSlots(const QStringList& columns, QWidget* parent = nullptr, QSize frame = QSize(209, 145));

    void setLimits(const PictureLimits& limits) { limits_ = limits; }
    // A caption below each frame, in slot order (an empty text: none for that slot).
    void setCaptions(const QStringList& captions);
    QLabel* captionLabel(int slot) const { return captions_.value(slot); }
    // Whether a double-click on a frame chooses a picture (default: yes).
    void setDoubleClickChooses(bool on) { doubleClickChooses_ = on; }
    int slotOf(const QString& column) const { return int(columns_.indexOf(column)); }
    QString column(int slot) const { return columns_.value(slot); }
    // The commands a slot's menu offers, of "选择图片", "图片另存为 … ", "清除图片" and "实际大小"
    // (all four unless set); a slot without "选择图片" is not chosen by a double-click either.
    void setSlotMenu(int slot, const QStringList& items);
    int count() const { return int(labels_.size()); }
    QLabel* slotLabel(int slot) const { return labels_.value(slot); }
    QImage picture(int slot) const { return pictures_.value(slot); }

    // Empties every slot, then shows each value that holds a picture.
    void showPictures(const QVector<QByteArray>& values);
    void showPicture(int slot, const QByteArray& value);

    // The form's part: may the record change now; store the JPEG bytes (or the cleared marker) into
    // the slot's column; show a picture at full size.
    std::function<bool()> canChange;
    // Further, may a picture be chosen into the slot now (a form that fills only empty slots).
    std::function<bool(int slot)> canChoose;
    std::function<void(int slot, const QByteArray& value)> store;
    std::function<void(const QImage& picture)> view;

    // The commands of a slot, as its menu runs them.
    void choose(int slot);
    void saveAs(int slot);
    void clear(int slot);
    void actualSize(int slot);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void paint(int slot);
    QStringList columns_;
    QVector<QLabel*> labels_;
    QVector<QLabel*> captions_;
    QVector<QImage> pictures_;
    QVector<QStringList> menus_; // per slot; empty: every command
    PictureLimits limits_;
    bool doubleClickChooses_ = true;
};

} // namespace tarvik
