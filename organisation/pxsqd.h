#pragma once

// "培训申请": the dealer's applications for places on the manufacturer's training courses (pxsqd
// on the data module's pxsqdtmp_cds): the list of the day's applications with its status tabs, and
// the editor that finds the staff member by a typed name or code, or through the staff selector,
// and gives every upload the dealer's next number, reserved on the server. Only the creator voids,
// restores or deletes an application.

#include "organisation/exchangeeditor.h"
#include "organisation/exchangelist.h"

class QLineEdit;

namespace tarvik {

class DBComboBox;
class DBDateEdit;

class Tpxsqdgl : public ExchangeList {
    Q_OBJECT
  public:
    Tpxsqdgl();

    FormAction *SearchAction, *NewAction, *OpenAction, *VoidAction, *RestoreAction, *DeleteAction,
        *FindAction, *FilterAction, *CloseAction;

    void OpenApplication(bool fresh);
    // 作废 ("0"), 还原 ("1") and 删除, by the application's creator only.
    void SetApplicationState(bool restore);
    void DeleteApplication();

  protected:
    QueryBuilder buildQuery() override;
    void tabShown(int index) override;
    void firstShown() override;

  private:
    bool byCreator();
};

class Tpxsqd : public ExchangeEditor {
    Q_OBJECT
  public:
    // applications: the dataset of the application the editor saves.
    explicit Tpxsqd(ClientDataSet* applications, QWidget* parent = nullptr);

    DBDateEdit* rq_dtp;
    DBComboBox* yf_cmb;
    QLineEdit *xm_edt, *csrq_edt;
    FormAction *NewAction, *PickAction;

    void ShowRow() override;
    void NewApplication();
    void Upload();
    // The staff member whose code or name was typed into 姓名 (all five boxes emptied when none).
    void FindStaffMember();
    void PickStaff();

  protected:
    void firstShown() override;
    bool checkRules() override;
    void beforeApply() override; // the dealer's next number
    void afterSave() override;

  private:
    void takeStaff(const QString& name, const QString& sex, const QString& birth, const QString& education,
                   const QString& position);
    bool nameTyped_ = false; // 姓名 changed since it was entered
};

// The months from that of `yyyymmdd` to December of its year, each "yyyymm".
QStringList TrainingMonths(const QString& yyyymmdd);

} // namespace tarvik
