#pragma once

// The outbound check "出库处理" (function CKCL): invoiced new-vehicle contracts whose vehicle is
// still in stock (`cds_ckpdi` over view_ckpdi). "确认" records that a vehicle passed the PDI
// (contract "2" → "3", on the server only from "2"), "批量确认" does so for every listed row whose
// approval allows it, "交车" hands a checked vehicle over (Thtjcf).

#include "platform/ui/listform.h"

class QLineEdit;

namespace tarvik {

class DBComboBox;

class Tckclf : public ListForm {
    Q_OBJECT
  public:
    Tckclf();

    QLineEdit *Edit1, *Edit4, *fgsh_edt; // 底盘号, 库位, 销售网点
    DBComboBox* ComboBox1;               // 状态
    FormAction *searchAction, *helpAction, *closeAction, *pdi_spbtn, *open_spbtn, *exportAction, *plqr_btn;

    void confirmPdi();      // 确认
    void confirmAll();      // 批量确认
    void handOver();        // 交车

  protected:
    QueryBuilder buildQuery() override;
    void firstShown() override;

  private:
    QString text(const char* field) const;
};

} // namespace tarvik
