#pragma once

// The link pickers "客户关联选择": a date range, the outlet and a customer name over a read-only
// grid; the search runs once when the picker is shown, and a double-click writes the chosen record
// into the caller's current row as LinkTarget says, then closes the picker.

#include "platform/data/clientdataset.h"
#include "platform/data/querybuilder.h"

#include <QDialog>
#include <QPointer>

class QLineEdit;

namespace tarvik {

class DataGrid;
class DBDateEdit;

class LinkPicker : public QDialog {
    Q_OBJECT
  public:
    LinkPicker(const QString& linkTarget, ClientDataSet* target, ClientDataSet* rows, QWidget* parent);

    QString LinkTarget;
    DBDateEdit *dateFrom, *dateTo;
    QLineEdit *branch, *customer;
    DataGrid* grid;

    void search();
    void choose(); // the double-click

  protected:
    virtual QueryBuilder buildQuery() = 0;
    // Writes the current row of rows() into target(); false for a LinkTarget it does not serve.
    virtual bool write() = 0;
    void showEvent(QShowEvent* event) override;

    ClientDataSet* rows() const { return rows_; }
    ClientDataSet* target() const { return target_; }
    QString chosen(const char* field) const; // trimmed text of the chosen row
    void put(const char* field, const QString& value);

  private:
    QPointer<ClientDataSet> target_;
    QPointer<ClientDataSet> rows_;
    bool shownOnce_ = false;
};

} // namespace tarvik
