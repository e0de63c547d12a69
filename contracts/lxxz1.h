#pragma once

// The decoration sub-chooser "类型选择" of the payment notice: 购车单 ("gcd"), 装潢送装表 ("zhszd"),
// 装潢销售单 ("zhxsd"). "确定" records the code in the open contract editor's PrintVariant (and in
// Choice, which the payment notice reads); the close box records nothing.

#include "contracts/printchooser.h"

namespace tarvik {

class Tlxxz1_f : public PrintTypeChooser {
    Q_OBJECT
  public:
    explicit Tlxxz1_f(QWidget* parent = nullptr);

  protected:
    void record(const QString& code) override;
};

} // namespace tarvik
