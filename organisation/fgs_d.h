#pragma once

// Where the dealer keeps its own master data (deployment types "1" and "2"): the company profile
// "单位概况" (its jxsk row, editable after 编辑; the dealer number itself stays as it is) and the
// outlets "销售网点" with their editor. Every outlet save marks it applied for; a new outlet is
// written by the server with a copy of the template dealer's parameter rows, in one transaction.

#include "platform/ui/documentform.h"
#include "platform/ui/listform.h"

class QLineEdit;

namespace tarvik {

class Tdwgkf_d : public DocumentForm {
    Q_OBJECT
  public:
    explicit Tdwgkf_d(QWidget* parent = nullptr);

    FormAction *CloseAction, *SaveAction, *EditAction;
    void StartEditing();
    void Save();

  protected:
    void firstShown() override;
    void afterSave() override;
};

class Tfgs_d_f : public ListForm {
    Q_OBJECT
  public:
    Tfgs_d_f();

    QLineEdit *NumberEdit, *ManagerEdit;
    FormAction *SearchAction, *PhotoAction, *CloseAction, *NewAction, *OpenAction, *WithdrawAction,
        *EnableAction;

    void RunSearch();
    void NewOutlet();
    void OpenOutlet();

  protected:
    QueryBuilder buildQuery() override;
};

class Tfgsxj_d_f : public DocumentForm {
    Q_OBJECT
  public:
    explicit Tfgsxj_d_f(QWidget* parent = nullptr);

    FormAction *EditAction, *PhotoAction, *CloseAction, *SaveAction;
    void SetEditable(bool on);
    void StartEditing();
    void Save();
};

} // namespace tarvik
