#pragma once

// The discount request "合同优惠申请" of the contract editor's "申请": the current contract of
// `cds_xsht` shown read-only, the request the editor appended to `cds_yhsh` (Tdm2) completed with
// the amount, the reason and the approving position. "保存" files it; its number within the
// contract is drawn on the server in the saving transaction.

#include "platform/ui/documentform.h"

class QLineEdit;

namespace tarvik {

class Thtyhsqf : public DocumentForm {
    Q_OBJECT
  public:
    explicit Thtyhsqf(QWidget* parent = nullptr);

    FormAction *save_btn, *explainAction, *Close_btn;
    void save_btnClick();
    void positionChosen(); // 审批职务: its level into the request

  protected:
    void firstShown() override;

  private:
    QList<QPair<QString, QLineEdit*>> contractBoxes_;
};

// The read-only boxes of the contract that the discount forms show: series, model, material,
// colour, engine, chassis, customer, salesperson, filled from the current row of `cds_xsht`.
QList<QPair<QString, QLineEdit*>> AddContractBoxes(DocumentForm* form);
void FillContractBoxes(const QList<QPair<QString, QLineEdit*>>& boxes);

} // namespace tarvik
