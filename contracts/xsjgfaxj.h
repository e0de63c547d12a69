#pragma once

// One sales price scheme "销售价格方案" on the current row of the list's dataset: month, plan kind,
// series and model (from the active price list), stock and sales, prices, gifts per car and the
// manufacturer's pending rebate; leaving a gift box recomputes the gift cost per car, leaving a
// price box the profit per car. "保存" applies the row and keeps the form open.

#include "platform/ui/documentform.h"

namespace tarvik {

class Txsjgfa_xj_f : public DocumentForm {
    Q_OBJECT
  public:
    explicit Txsjgfa_xj_f(ClientDataSet* schemes, QWidget* parent = nullptr);

    FormAction *save_btn, *Close_btn;
    void save_btnClick();
    void GiftsExit();  // dczscb := zsbxf + zszhf + zsqtf
    void ProfitExit(); // dcml := xsj - jj - dczscb + dcfl

  private:
    double box(const char* field) const;
    void setNumber(const char* field, double value);
};

} // namespace tarvik
