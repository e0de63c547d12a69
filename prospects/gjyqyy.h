#pragma once

// "跟进计划延后原因": asked of a sales manager who saves a prospect whose due date goes beyond its
// level's days; "解锁" records the unlock of the late prospect, "正常计划延后" records nothing.

#include <QDialog>

class QRadioButton;

namespace tarvik {

class Tgjyqyy_f : public QDialog {
    Q_OBJECT
  public:
    explicit Tgjyqyy_f(QWidget* parent = nullptr);

    QRadioButton *Postpone, *Unlock;

    void OkClick();
};

} // namespace tarvik
