#pragma once

// The picture slots of an editor: a group of frames of 209 × 145 pixels, three to a row, each showing
// the picture of one binary column (stored pictures, storedpicture.h) stretched to its frame (hint
// "双击选择图片", a hand cursor), with a pop-up menu "选择图片", "图片另存为 … ", "清除图片" and "实际大小";
// a double-click chooses. The limits of the chosen files and their messages are the form's. The form
// keeps the columns: the slots tell it what to store (JPEG bytes, or the cleared mark).

#include "platform/ui/storedpicture.h"

#include <QByteArray>
#include <QGroupBox>
#include <QImage>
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
};

class PictureSlots : public QGroupBox {
    Q_OBJECT
  public:
    // One slot per column, named after it ("pic" -> "pic_img").
    PictureSlots(const QStringList& columns, QWidget* parent = nullptr);

    void setLimits(const PictureLimits& limits) { limits_ = limits; }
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
    QVector<QLabel*> labels_;
    QVector<QImage> pictures_;
    PictureLimits limits_;
};

} // namespace tarvik
