#pragma once

// The used-car payment form "二手车财务" (TForm_esc_cwmx): the lines of one side of the current deal
// of dm2->cds_esc_jy (PaymentSide "SK": payments to the seller; "FK": receipts from the buyer),
// entered (付款 / 收款: numbered and totalled on the server in one transaction), deleted, and the
// side settled (结帐), invoiced (开票) or reopened (撤销), each conditional on the stored state. A deal
// of another dealer is shown read-only.

#include "platform/ui/workforms.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace tarvik {

class DataGrid;
class DBComboBox;
class FormAction;

class TForm_esc_cwmx : public EntryForm {
    Q_OBJECT
    Q_PROPERTY(QString PaymentSide MEMBER PaymentSide)
  public:
    explicit TForm_esc_cwmx(QWidget* parent = nullptr);

    QString PaymentSide; // "SK" purchase, "FK" sale

    QTabWidget* Pages; // 收购信息, 销售信息
    QLabel *StateLabel, *AmountLabel;
    QComboBox* MethodBox;
    DBComboBox *BankBox, *SummaryBox, *KindBox;
    QLineEdit *AmountEdit, *ReceiverEdit, *PayerEdit, *MemoEdit;
    DataGrid* Lines;
    FormAction *PayAction, *SettleAction, *InvoiceAction, *RevokeAction, *DeleteAction, *CloseAction;

    // The lines of the deal's side into dm2->cds_escsfk.
    void RefreshPaymentLines();

    void payClick();
    void deleteClick();
    void settleClick();
    void invoiceClick();
    void revokeClick();

  protected:
    void firstShown() override;

  private:
    QString side() const; // "0" or "1"
    bool purchase() const { return PaymentSide == QLatin1String("SK"); }
    void afterStateChange();
};

} // namespace tarvik
