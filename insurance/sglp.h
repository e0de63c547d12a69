#pragma once

// "事故理赔": the accident claims of a policy (`sglp` in `cds_sglp` of the second data module), listed
// on the claims page of the policy editor and entered in Tsglpnrf. A claim is numbered 1, 2, 3 … per
// dealer and policy, and the policy's accumulated claim amount follows every saved or deleted claim;
// number, claim and amount are written in one server transaction.

#include "platform/ui/workforms.h"

#include <QHash>
#include <QVector>

namespace tarvik {

class ClientDataSet;
class FormAction;
struct GridColumn;

// The columns of the claims grid.
QVector<GridColumn> ClaimColumns();
// Deletes the current claim and recomputes its policy's amount in one transaction; false when the
// server refused (nothing changed).
bool DeleteClaim(ClientDataSet* claims);

class Tsglpnrf : public EntryForm {
    Q_OBJECT
  public:
    explicit Tsglpnrf(QWidget* parent = nullptr);
    QWidget* control(const QString& field) const { return controls_.value(field); }
    FormAction *save_btn, *Close_btn;
    void saveClick();

  private:
    QHash<QString, QWidget*> controls_;
};

} // namespace tarvik
