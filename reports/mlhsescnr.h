#pragma once

// The item editor "二手车业务毛利核算" (Tescywmlhsnrf) over the current item of the gross-profit
// statement: 当月值, 累计值 and 备注 saved, 上张 and 下张 move after asking about unsaved changes.

#include "platform/data/clientdataset.h"
#include "platform/ui/documentform.h"

namespace tarvik {

class Tescywmlhsnrf : public DocumentForm {
    Q_OBJECT
  public:
    explicit Tescywmlhsnrf(ClientDataSet* items = nullptr, QWidget* parent = nullptr);
    ~Tescywmlhsnrf() override;

    FormAction *close_btn, *save_btn, *prior_btn, *next_btn;

    void saveClick();
    void moveClick(bool next);

  private:
    ClientDataSet* own_ = nullptr;
};

} // namespace tarvik
