#pragma once

// The return form "经销商退车处理": a saved return with its lines, its state in words, the approval
// result, and in state "4" the credit the manufacturer is to post (computed from the order's lines,
// shown only); shipping an approved return.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

namespace tarvik {

class DataGrid;
class FormAction;
class Tjxstcclmlf;

class Tjxstcclnrf : public QDialog {
    Q_OBJECT
  public:
    explicit Tjxstcclnrf(Tjxstcclmlf* list);
    ~Tjxstcclnrf() override;

    QLineEdit *DealerEdit, *DealerNameEdit, *NumberEdit, *JobEdit, *CompanyEdit, *PostingEdit, *AdvertisingEdit,
        *AdjustmentEdit, *RemarkEdit;
    QComboBox* WarehouseBox;
    QLabel* StatusLabel;
    QLabel* ResultLabel;
    DataGrid* Grid;
    FormAction *ShipAction, *ExitAction;

  private:
    void ship();
    Tjxstcclmlf* list_;
};

} // namespace tarvik
