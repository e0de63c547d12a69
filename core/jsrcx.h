#pragma once

// The recipient picker of online messages ("查询"): operators of the manufacturer's departments,
// of dealers or of logistics providers, narrowed by what the filter edits hold, marked in the
// selection column and added to the compose form's recipient list cds_jsr.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarvik {

class DataGrid;

class Tjsrcxf : public QDialog {
    Q_OBJECT
  public:
    explicit Tjsrcxf(QWidget* parent = nullptr);

    QLineEdit *DeptCodeEdit, *DeptNameEdit, *OperatorCodeEdit, *OperatorNameEdit;
    QRadioButton *InternalRadio, *DealerRadio, *LogisticsRadio; // "内部人员", "经销商", "物流商"
    QCheckBox* SelectAllCheck;                                  // "全选"
    QPushButton *SearchButton, *AddButton, *CloseButton;
    DataGrid* Grid; // cds_jsrcx, with the selection column "选中标志"

    void SearchClick();             // "检索" or Enter in a filter edit
    void ToggleMark();              // double-click on the selection column
    void SelectAllClicked(bool on); // "全选"
    void AddClick();                // "添加"

  protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace tarvik
