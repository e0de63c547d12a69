#pragma once

// The incoming-call pop-up of the second telephone box type: a small borderless window in the lower
// right corner of the screen that grows upwards when it opens, showing the caller, a fixed hint and
// the state of the call. Only its top corners are rounded.

#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

namespace tarvik {

class TForm2 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm2(QWidget* parent = nullptr);

    QLabel *Label1, *Label2, *Label3;
    QPushButton *Button1, *recordButton;

    // Shows the window 16 pixels high at the screen's lower right and grows it to its designed height.
    void popUp();
    bool growing() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void shape();
    void growStep();
    int designedHeight_;
    QTimer* grow_;
};

} // namespace tarvik
