#pragma once

// The car picture catalogue's pictures: the picture file ("<id>.exc") and the view that shows it
// and reports the node id of a clicked spot.

#include <QByteArray>
#include <QLabel>
#include <QList>
#include <QPair>
#include <QPixmap>
#include <QRect>
#include <QString>

namespace tarvik {

// A catalogue picture: an image with hot-spot rectangles, each naming a node. The file ("<id>.exc")
// is the line "EXC1", one line "<node id> <x> <y> <width> <height>" per spot, an empty line, then
// the image's bytes; any other file is read as a plain image without spots.
struct CatalogPicture {
    QByteArray image;
    QList<QPair<QRect, QString>> spots;
    static bool Read(const QString& file, CatalogPicture* picture);
    static QByteArray Write(const QByteArray& image, const QList<QPair<QRect, QString>>& spots);
};

// Shows a catalogue picture and reports the node id of a clicked spot.
class PictureView : public QLabel {
    Q_OBJECT
  public:
    explicit PictureView(QWidget* parent = nullptr);
    // Shows the file (empty or unreadable: nothing); answers whether it was shown.
    bool Show(const QString& file);
    QString shownFile() const { return file_; }
    const CatalogPicture& picture() const { return picture_; }
    // The node id of the spot at a point of the image, empty outside every spot.
    QString NodeAt(const QPoint& imagePoint) const;
    // Fitted: the picture is drawn as large as the view allows, keeping its proportions.
    void setFitted(bool on);

  signals:
    void nodeCommand(const QString& id);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void place();
    QString file_;
    CatalogPicture picture_;
    QPixmap pixmap_;
    bool fitted_ = false;
};

// A window that opens maximised: also as large as the screen's free area where no window manager
// maximises it.
void OpenMaximised(QWidget* window);

} // namespace tarvik
