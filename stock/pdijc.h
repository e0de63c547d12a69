#pragma once

// "PDI检查": the vehicles in stock due for a 1-, 3-, 6- or 12-month PDI on the check date, or all
// vehicles due for any of them; inspected vehicles are marked and their stock rows take the date.
// Opened by "PDIJC". And the window "车辆信息" of one listed vehicle.

#include "platform/ui/workforms.h"

#include <QDate>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace tarvik {

class DataGrid;
class FormAction;

// The last day of a PDI kind's span before the check date: the check date moved back by the months,
// the day kept or, when the month is shorter, its last day. Vehicles received or last inspected on
// or before it are due; five days before it they are overdue.
QDate PdiDueDate(const QDate& checkDate, int months);
// The months of a PDI kind ("一月PDI检查" 1, … "十二月PDI检查" 12); 0 for any other kind.
int PdiMonths(const QString& kind);

class Tpdijc_F : public WorkForm {
    Q_OBJECT
  public:
    explicit Tpdijc_F(QWidget* parent = nullptr);

    enum Tab { PerKind, AllDue };

    QComboBox* jclb_cmb; // 检查类别
    QLineEdit *dph_edt, *kw_edt, *cs_edt;
    QDateEdit* jcrq_dtp;
    QCheckBox* qx_chk; // 全选
    QLabel* jg_label;
    QTabWidget* PageControl1;
    DataGrid *kindGrid, *dueGrid;
    FormAction *search_btn, *export_btn, *close_btn, *open_btn, *print_btn, *due_btn, *confirm_btn;

    void FormShow();
    void search_btnClick();
    void due_btnClick();
    void confirm_btnClick();
    void open_btnClick();
    void print_btnClick();
    void export_btnClick();
    void markByCount(); // 全选 or Enter in 检查车数
    void toggleMark();  // a double click on 选中标志

  protected:
    void firstShown() override;

  private:
    QString kind() const;
    // The panel's conditions over the view, with the due date when a PDI kind is chosen.
    void addConditions(class QueryBuilder& q, const QDate& due) const;
};

class Tpdijcclxx_F : public QDialog {
    Q_OBJECT
  public:
    explicit Tpdijcclxx_F(QWidget* parent = nullptr);
    FormAction *exit_btn, *next_btn, *prior_btn;
    void move(bool forward);
    void updateButtons();
};

} // namespace tarvik
