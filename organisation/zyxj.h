#pragma once

// "职员薪金": the dealer's monthly salary sheet (zyxzb on the shared cds_zyxj), one row per staff
// member and month, keyed by the staff code; the month dialog "月度" that creates a month's rows and
// the editor "职员薪资登记" of one row.

#include "platform/ui/documentform.h"
#include "platform/ui/listform.h"

namespace tarvik {

class MaskEdit;

class Tzyxjf : public ListForm {
    Q_OBJECT
  public:
    Tzyxjf();

    MaskEdit* MonthEdit;
    FormAction *CloseAction, *SearchAction, *OpenAction, *DeleteAction, *NewAction, *ExportAction;

    void NewMonth();
    void OpenSalary();
    void DeleteSalary();

  protected:
    QueryBuilder buildQuery() override;
    void firstShown() override;

  private:
    void showServerMonth();
};

// The month of a new salary sheet: "确定" (also Enter in the box) creates the rows of the month.
class Tydf : public QDialog {
    Q_OBJECT
  public:
    explicit Tydf(QWidget* parent = nullptr);

    MaskEdit* MonthEdit;
    QAbstractButton* OkButton;

    // The rows of the month for every staff member of the dealer (of the operator's outlet) who has
    // none yet, in one transaction; then the list shows the month.
    void Confirm();
};

class Tzyxzdjf : public DocumentForm {
    Q_OBJECT
  public:
    explicit Tzyxzdjf(QWidget* parent = nullptr);

    FormAction *SaveAction, *CancelAction;

    void Save();
    // Closing without saving, in any way, drops every change of the sheet not saved.
    bool closeQuery() override;
    void discardEdits() override;

  protected:
    void firstShown() override;
    void beforeApply() override;
    void saveRefused() override;

  private:
    void total();
};

// The total of a salary row: basic salary, bonus, benefits and other income less the deductions.
double SalaryTotal(double jbgz, double jj, double fl, double qt, double kk);

} // namespace tarvik
