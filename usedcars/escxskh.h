#pragma once

// The buyer picker "销售客户": the dealer's approved buyer prospects (dm2->cds_esc_gkjd, opened by
// the contract's 提取); a double click copies the buyer into the sale of the current deal and closes.

#include "platform/ui/workforms.h"

namespace tarvik {

class DataGrid;

class Txs_kh_f : public EntryForm {
    Q_OBJECT
  public:
    explicit Txs_kh_f(QWidget* parent = nullptr);

    DataGrid* Grid;

    void chooseBuyer();
};

} // namespace tarvik
