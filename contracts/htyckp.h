#pragma once

// The late-invoice dialog "延迟开票补开发票" of the contract list: the real invoice of a contract
// that was invoiced with the placeholder "延迟开票", recorded through wx_htyckp (the contract keeps
// its status; the customer archive of its vehicle follows).

#include "contracts/kpfj.h"

namespace tarvik {

class Thtyckpf : public InvoiceEntryDialog {
    Q_OBJECT
    Q_PROPERTY(QString Amount READ amount WRITE setAmount)
  public:
    explicit Thtyckpf(QWidget* parent = nullptr);

    QLineEdit* yhmc_edt; // 客户名称 (editable; nothing of it is saved)
    QLineEdit* htbh_edt; // 合同编号
    QLineEdit* dph_edt;  // 底盘号

    QString amount() const;
    void setAmount(const QString& text);
    void sureClick() override;
};

} // namespace tarvik
