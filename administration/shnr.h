#pragma once

// The chooser of an approval content (shnrwh), shown from the approval step editor.

#include "platform/ui/listdialog.h"

namespace tarvik {

class Tshnr_f : public ListDialog {
    Q_OBJECT
  public:
    explicit Tshnr_f(QWidget* parent = nullptr);
};

} // namespace tarvik
