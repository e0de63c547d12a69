#pragma once

// The print-type chooser "类型选择" of the payment notice: 全部 ("all"), 新车销售收款通知单 ("part1"),
// 精品安装通知单 ("part2"). No close box: it is left through "确定", which records the code in the
// print centre's PrintChoice and in the open contract editor's PrintVariant, where those exist.

#include "contracts/printchooser.h"

namespace tarvik {

class Tlxxz_f : public PrintTypeChooser {
    Q_OBJECT
  public:
    explicit Tlxxz_f(QWidget* parent = nullptr);

  protected:
    void record(const QString& code) override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
};

} // namespace tarvik
