#pragma once

// "进价调整": the purchase-price change log of one vehicle (the current record of the vehicle query
// unless a chassis number is given), and the edit of one entry's adjustment date and remark.

#include "platform/ui/documentform.h"

#include <QDialog>

class QComboBox;
class QDateEdit;

namespace tarvik {

class DataGrid;

class Tcljjtzf : public QDialog {
    Q_OBJECT
  public:
    explicit Tcljjtzf(const QString& chassis = QString(), QWidget* parent = nullptr);

    QComboBox* zt_cmb; // 状态: takes no part in the search
    QDateEdit *DateTimePicker1, *DateTimePicker2;
    DataGrid* grid;
    FormAction *search_btn, *modify_btn, *delete_btn, *export_btn, *close_btn;

    void search_btnClick();
    void modify_btnClick();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QString chassis_;
    bool shown_ = false;
};

class Tcljjtz_xgf : public DocumentForm {
    Q_OBJECT
  public:
    explicit Tcljjtz_xgf(QWidget* parent = nullptr);
    FormAction *save_btn, *close_btn;
    void save_btnClick();

  protected:
    void afterSave() override;
};

} // namespace tarvik
