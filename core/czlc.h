#pragma once

// The navigation picture "系统导航": a borderless work form behind the other work forms that shows
// the sales process as eleven circles joined by arrows; eight hot spots over the circles open
// their functions through the dispatcher, as a click on the business tree would.

#include "platform/ui/workforms.h"

#include <QPixmap>
#include <QVector>

namespace tarvik {

class MainWindowBase;

class Tczlcf : public WorkForm {
    Q_OBJECT
  public:
    explicit Tczlcf(QWidget* parent = nullptr);

    // The hot spots Image2 .. Image9 and the function code each opens.
    struct HotSpot {
        QWidget* image;
        QString functionCode;
    };
    QVector<HotSpot> HotSpots;
    QPixmap Picture; // Image1, 833 x 622, drawn at the form's first paint

    // A click on a hot spot: the business page of the trees, its node selected, its code dispatched.
    void HotSpotClick(const QString& functionCode);
    void FormActivate(); // the picture fills the work area whenever it becomes the active form

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    bool activationWatched_ = false;
    bool pictureDrawn_ = false;
};

// Draws the sales process picture.
QPixmap DrawSalesProcessPicture();

// Creates the navigation picture in the main window (start of the run) and shows it.
Tczlcf* OpenNavigationPicture(MainWindowBase& mainWindow);

} // namespace tarvik
