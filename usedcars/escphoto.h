#pragma once

// The photos of a used car: a box that shows a stored photo stretched over it and carries a
// context menu, and choosing a photo file under the used-car limits (a JPG up to 51200 bytes, a
// BMP up to 2048000 bytes, turned into JPEG; any other file an empty picture).

#include <QByteArray>
#include <QImage>
#include <QLabel>
#include <functional>
#include <optional>

class QAction;
class QMenu;

namespace tarvik {

class EscPhotoBox : public QLabel {
    Q_OBJECT
  public:
    explicit EscPhotoBox(QWidget* parent = nullptr);

    // The stored value (JPEG first, else any picture); an empty box for none or "0xffff".
    void showStored(const QVariant& value);
    void clearPicture();
    bool hasPicture() const { return !image_.isNull(); }
    const QImage& image() const { return image_; }

    // The context menu (the form adds its items); `aboutToShow` runs before it opens.
    QMenu* menu() const { return menu_; }
    QAction* addMenuItem(const QString& caption, std::function<void()> action);
    std::function<void()> aboutToShow;

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void paintImage();
    QImage image_;
    QMenu* menu_;
};

// The picture dialog of a photo and the size limits it checks, with their warnings ("警告信息").
struct PhotoChoice {
    QString title;
    qint64 maxJpeg;
    QString jpegWarning;
    QString bitmapWarning;
};
// A deal's photo: a JPG up to 51200 bytes, a BMP up to 2048000 bytes.
PhotoChoice DealPhotoChoice();
// The dialog; a file above its limit gives its warning and nothing. Answers the JPEG bytes (a
// bitmap converted; empty for a file of another type), or nothing when cancelled or refused.
std::optional<QByteArray> ChoosePhotoFile(const PhotoChoice& choice);
inline std::optional<QByteArray> ChooseUsedCarPhoto() {
    return ChoosePhotoFile(DealPhotoChoice());
}
// 图片另存为: a shown picture written to the file of a save dialog; an empty box does nothing.
void SaveUsedCarPhotoAs(const EscPhotoBox& box, const QString& title);

} // namespace tarvik
