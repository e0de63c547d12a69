#pragma once

// Issuing a stored-value service card "充值服务卡信息": the next card number proposed and checked
// again at the save (CardNumberFree), the card written first, then the card row with its money and points records in one server transaction;
// when that transaction fails the card is written back as it was.

#include "core/sharedroutines.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tarvik {

// The statements of an issue, run as one server transaction: the card row (state "1"), the money
// received (recharge "现金"/"服务卡充值", gift "赠送"/"充值赠送") and the gift points with the vehicle's
// points totals. The row holds the values by name (fwzh, fc, idno, icbh, iclb, dph, cph, khh, cl_dm,
// khmc, khjb, gfyh, clyh, jf, ljczye, kyye, czje, zsje, rq, sj, czy, memo, wtsh, bz, updaterq).
SqlBatch CardIssueStatements(const Params& row, double recharge, double gift, int points);

class TIcxx_f : public QDialog {
    Q_OBJECT
  public:
    explicit TIcxx_f(QWidget* parent = nullptr);

    QLineEdit *ICBH, *CPH, *KHMC, *KHJB, *DPH, *GFYH, *CLYH, *FKRQ, *FKSJ, *CZJE, *ZSJE, *MEMO;
    QLineEdit *zsjf_edt, *dzkmm_edt, *yzmm_edt;
    QComboBox* Iclb_cmb;
    QPushButton *SaveButton, *CloseButton, *HelpButton, *PlateButton, *CustomerButton, *StaffButton;
    QString serial;     // the serial of the card in the reader when the dialog opened
    QString KHH, CL_DM; // the customer and vehicle chosen

    bool save(); // 保存

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void setCategory(int index);
    void chooseCustomer(const QString& mode); // "…": "icxxgr", "客": "icxxdw"
    bool refuseAt(QLineEdit* box, const QString& text);
    bool shown_ = false;
    QString proposal_; // the card number the dialog proposed
};

} // namespace tarvik
