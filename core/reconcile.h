#pragma once

// The standard dialog for a row the server rejected while a dataset applied its updates: the
// server's message, the row's values, and the operator's choice of what to do with the row.

#include "platform/data/clientdataset.h"

#include <QDialog>

class QButtonGroup;

namespace tarvik {

class ReconcileErrorForm : public QDialog {
    Q_OBJECT
  public:
    // The dataset's fields read the rejected row while the form is built.
    ReconcileErrorForm(ClientDataSet& dataSet, const QString& message, RowChange::Kind kind,
                       QWidget* parent = nullptr);
    // The chosen action: Skip unless another was chosen; Abort when the form was cancelled.
    ReconcileAction Action() const;
    void SetAction(ReconcileAction action);

  private:
    QButtonGroup* actions_ = nullptr;
};

// Shows the form (caption "Update Error") through the dialog service; answers the action.
ReconcileAction ShowReconcileErrorDialog(ClientDataSet& dataSet, const QString& message,
                                         RowChange::Kind kind);

} // namespace tarvik
