#pragma once

// The discount request list "折扣申请": the dealer's requests for special unit prices by report
// date and state; opening a request (editable while unconfirmed, else a read-only view) and
// deleting one with its lines.

#include "platform/ui/listform.h"

class QComboBox;

namespace tarvik {

class DBDateEdit;

class Tdhbgf : public ListForm {
    Q_OBJECT
  public:
    Tdhbgf();
    ~Tdhbgf() override;

    DBDateEdit* DateFrom;
    DBDateEdit* DateTo;
    QComboBox* StatusBox;
    FormAction *SearchAction, *OpenAction, *DeleteAction, *CloseAction;

  protected:
    QueryBuilder buildQuery() override;

  private:
    void openRequest();
    void deleteRequest();
};

} // namespace tarvik
