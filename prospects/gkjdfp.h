#pragma once

// The prospect assignment "分配潜在客户": open prospects found by the query panel, marked by a
// double-click, move to another salesperson in one transaction.

#include "prospects/prospectcolumns.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace tarvik {

class ClientDataSet;
class DBComboBox;

class Tgkjdfpf : public QDialog {
    Q_OBJECT
  public:
    explicit Tgkjdfpf(QWidget* parent = nullptr);
    ~Tgkjdfpf() override;

    ClientDataSet* cds_gkjd; // the form's own: read, marked locally, never applied
    DataGrid* Grid;
    DateRangeControls Dates;
    DBComboBox* OldSalespersonBox; // 原销售员
    DBComboBox* NewSalespersonBox; // 新销售员
    QLineEdit* BranchEdit;         // 销售网点
    DBComboBox* LevelBox;          // 客户级别
    QLineEdit* PhoneEdit;          // 客户电话
    QComboBox* OutcomeBox;         // 最后结果
    QCheckBox* AllBox;             // 全选
    QLabel* CountLabel;

    void SearchClick();    // 检索
    void ToggleMark();     // double-click on a cell of the mark
    void MarkAll();        // 全选 ticked
    void ConfirmClick();   // 确认
    bool isMarked() const; // the current row

  private:
    QStringList markedNumbers() const;
};

} // namespace tarvik
