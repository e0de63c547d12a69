#pragma once

// The return list "经销商退车处理": the dealer's returns of vehicles to the manufacturer by application
// date, narrowed by state on the client; a new return, opening one in the return form, deleting an
// unapproved one with its lines, and the export of the list. The list owns the datasets of its
// forms: the list rows, the return being drawn up or shown with its lines.

#include "platform/ui/listform.h"

class QComboBox;

namespace tarvik {

class DBDateEdit;

class Tjxstcclmlf : public ListForm {
    Q_OBJECT
  public:
    Tjxstcclmlf();
    ~Tjxstcclmlf() override;

    ClientDataSet* cds_tcd;    // the list rows
    ClientDataSet* cds_tcclml; // one return
    ClientDataSet* cds_tcclnr; // its lines

    // The search of the list, kept quiet when it fails (after a save).
    void Refresh();

    QComboBox* StatusBox;
    DBDateEdit* DateFrom;
    DBDateEdit* DateTo;
    FormAction *SearchAction, *NewAction, *DeleteAction, *OpenAction, *CloseAction, *ExportAction;

  protected:
    QueryBuilder buildQuery() override;
    void firstShown() override;

  private:
    void filterByStatus();
    void newReturn();
    void openReturn();
    void deleteReturn();
};

} // namespace tarvik
