#pragma once

// The approval records "审核记录" of one document, read by the opener into cds_shjl (ordered by
// time). A double-click opens the record in "审核信息" (Tsh1_f), where the pending position decides
// a resubmitted contract again and a contract that did not pass gets its change explanation.
//
// The opener sets StepName (the step whose records these are) and PendingStep (the contract's
// dshj, carried along); the contract is the current row of cds_xsht.

#include "platform/ui/listdialog.h"

namespace tarvik {

class Tshjl_f : public ListDialog {
    Q_OBJECT
    Q_PROPERTY(QString StepName MEMBER StepName)
    Q_PROPERTY(QString PendingStep MEMBER PendingStep)
  public:
    explicit Tshjl_f(QWidget* parent = nullptr);

    QString StepName, PendingStep;

    // The double-click: the current record in Tsh1_f.
    void openRecord();
};

} // namespace tarvik
