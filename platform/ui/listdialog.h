#pragma once

// The modal list of one dataset that the administration dialogs share: a title, a row of buttons,
// the controls above the grid (filters), a read-only grid, and a chosen row. A double-click on a
// row chooses it: the form's onChoose runs on the current row and, when it answers true, the
// dialog closes with accept().
//
//   class Tzw_f : public ListDialog {
//     public:
//       Tzw_f() : ListDialog(dm->cds_tmp, {{"zwdm", "职位代码"}, {"zwmc", "职位名称"}}, "双击选中") {
//           onChoose = [this] { chosen = dataSet()->FieldByName("zwmc").AsString(); return true; };
//       }
//   };

#include "platform/ui/datagrid.h"
#include "platform/ui/formaction.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class QAbstractButton;
class QHBoxLayout;
class QVBoxLayout;

namespace tarvik {

class ClientDataSet;

class ListDialog : public QDialog {
    Q_OBJECT
  public:
    ListDialog(ClientDataSet* dataSet, const QVector<GridColumn>& columns, const QString& title,
               QWidget* parent = nullptr);

    ClientDataSet* dataSet() const { return ds_; }
    // For a dialog that makes its own dataset after the base is built.
    void setDataSet(ClientDataSet* dataSet);
    DataGrid* grid() const { return grid_; }
    // Controls above the grid (filters, labels), in reading order.
    QHBoxLayout* topLayout() const { return top_; }
    // A button of the button row, in the order added, that runs the action (checks and error
    // boundary included).
    QAbstractButton* addButton(const ActionSpec& decl, std::function<void()> body);

    // Runs on the current row when it is chosen; true closes the dialog with accept().
    std::function<bool()> onChoose;
    // What a double-click does; nothing without a current row. Answers whether the dialog closed.
    bool choose();

  private:
    QPointer<ClientDataSet> ds_;
    DataGrid* grid_;
    QHBoxLayout* top_;
    QHBoxLayout* buttons_;
};

} // namespace tarvik
