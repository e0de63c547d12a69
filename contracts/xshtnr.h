#pragma once

// The contract correction "销售合同修改" of payment processing's "修改": dates, invoice data,
// commissions, manufacturer subsidies, insurer and vehicle nature of the current contract of
// `cds_xsht`. "保存" stores the contract, the invoice number and dates of the vehicle's customer
// archive rows and, with a settlement date, the time of the contract's top-up and refund receipts,
// all in one server transaction and only among the dealer's own rows.

#include "contracts/xshtxg.h"

namespace tarvik {

class Txshtnrf : public ContractCorrectionForm {
    Q_OBJECT
  public:
    explicit Txshtnrf(QWidget* parent = nullptr);

    void save_btnClick() override;
    // The "..." beside 签约日期, 开票日期, 交车日期 and 结账日期 (the last with the server's time).
    void pickDate(const QString& field);

  private:
    QString text(const char* field) const;
};

} // namespace tarvik
