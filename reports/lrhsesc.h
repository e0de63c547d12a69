#pragma once

// The used-car profit account "二手车核算利润" (ESLR): the dealer's monthly records of eschslr, which
// come only from imports; listed, looked at, exported and deleted.

#include "reports/lrhsparts.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/documentform.h"

namespace tarvik {

class Teschslrmlf : public ProfitAccountList {
    Q_OBJECT
  public:
    explicit Teschslrmlf(QWidget* parent = nullptr);

    void openClick() override;
};

// The view form "二手车核算利润" (Teschslrnrf): every figure of the current record, read-only; only
// 关闭 acts and closing asks nothing.
class Teschslrnrf : public DocumentForm {
    Q_OBJECT
  public:
    explicit Teschslrnrf(ClientDataSet* records = nullptr, QWidget* parent = nullptr);
    ~Teschslrnrf() override;

    FormAction *preview_btn, *save_btn, *close_btn;

  private:
    ClientDataSet* own_ = nullptr;
};

} // namespace tarvik
