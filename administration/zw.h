#pragma once

// The list of the dealer's positions (jxs_zwb); in mode "xz" a double-click chooses one.

#include "platform/ui/listdialog.h"

namespace tarvik {

class Tzw_f : public ListDialog {
    Q_OBJECT
  public:
    explicit Tzw_f(QWidget* parent = nullptr);
    QString Mode; // "xz": choose
};

} // namespace tarvik
