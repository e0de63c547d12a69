#pragma once

// The invoicing dialog "开票处理" of payment processing: records the invoice of the current contract
// of cds_xsht through wx_htkp (which moves the contract to "已开票"), with or without the real
// invoice ("延迟开票" records the placeholder number), and its picture.
//
// The opener fills kpmc_edt (the customer), MaskEdit1 (the server date), Edit3 (the operator),
// Edit2 (the amount) and SpecialInvoice ("是" / "否"), then shows it modally.

#include "contracts/kpfj.h"

namespace tarvik {

class Thtkpdf : public InvoiceEntryDialog {
    Q_OBJECT
    Q_PROPERTY(QString SpecialInvoice MEMBER SpecialInvoice)
  public:
    explicit Thtkpdf(QWidget* parent = nullptr);

    QString SpecialInvoice = QStringLiteral("否"); // passed on as tskp
    QRadioButton* RadioButton3;                    // 延迟开票: 是
    QRadioButton* RadioButton4;                    // 延迟开票: 否 (default)
    QLineEdit* kpmc_edt;                           // 开票名称

    void sureClick() override;
    void DelayedClick(); // either 延迟开票 button
};

} // namespace tarvik
