#pragma once

// The pending-prospect chooser "客户信息": prospects still open ("待定") and without a contract;
// the double-clicked one becomes the prospect of the caller's quote ("gkjdnrf") or contract
// ("xshtxjf", approved prospects only).

#include "platform/data/clientdataset.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace tarvik {

class DataGrid;

class Thtgkf : public QDialog {
    Q_OBJECT
  public:
    // target: the quote (or contract) whose current row receives the prospect number.
    Thtgkf(const QString& pickPurpose, ClientDataSet* target, QWidget* parent = nullptr);

    QString PickPurpose;
    QLineEdit *customer, *phone;
    QCheckBox* approvedOnly;
    QComboBox* limit;
    QLabel* countLabel;
    DataGrid* grid;

    void search(); // "检索"
    void choose(); // the double-click

  private:
    QPointer<ClientDataSet> target_;
};

} // namespace tarvik
