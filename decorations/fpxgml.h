#pragma once

// "发票修改" (Tfpxgmlf): the dealer's invoice change requests (`cds_fpxg` of the second data module),
// found by VIN, request date and state, opened for review and approval in the invoice change form,
// exported, and deleted while not approved.

#include "platform/ui/listform.h"

class QComboBox;
class QLineEdit;

namespace tarvik {

class DBDateEdit;
class FormAction;

class Tfpxgmlf : public ListForm {
    Q_OBJECT
  public:
    Tfpxgmlf();
    ~Tfpxgmlf() override;

    QLineEdit* dph_edit;
    DBDateEdit *rq1, *rq2;
    QComboBox* zt_cmb;
    FormAction *SearchAction, *CloseAction, *ExportAction, *OpenAction, *DeleteAction;

    void OpenClick();
    void DeleteClick();

  protected:
    QueryBuilder buildQuery() override;
    void firstShown() override;
};

} // namespace tarvik
