#pragma once

// The traffic counter's direction check "客流探测器方向设定": while it is open it alone reads the
// counter every five seconds and shows whether the person who walked through the door counted as
// coming in or going out; "方向相反" swaps the pair of counters the main window adds up.

#include <QDialog>

class QRadioButton;
class QTimer;

namespace tarvik {

class Tklfxsdf : public QDialog {
    Q_OBJECT
  public:
    explicit Tklfxsdf(QWidget* parent = nullptr);

    QRadioButton *rbIn, *rbOut;
    QTimer* getklxx;

    void getklxxTimer(); // one reading of the counter
    void rightClick();   // "方向正确"
    void reverseClick(); // "方向相反"

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
};

} // namespace tarvik
