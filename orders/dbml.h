#pragma once

// The transfer list "调拨处理": the transfers the dealer sends or receives by application date,
// state and vehicle; a new transfer, opening one (the editor while unapproved, else the acceptance
// form), deleting one not shipped yet with its lines, shipping an approved one within the dealer
// group or to another dealer, printing and exporting.

#include "platform/ui/listform.h"

class QComboBox;
class QLineEdit;

namespace tarvik {

class DBDateEdit;

class Tdbmlf : public ListForm {
    Q_OBJECT
  public:
    Tdbmlf();
    ~Tdbmlf() override;

    // The search, as 检索 runs it (the editor and the acceptance form call it after their saves).
    void RunSearch();
    // "X1": the receiving dealer must stand in the dealer master ("1").
    QString ReceiverMustExist;

    DBDateEdit* DateFrom;
    DBDateEdit* DateTo;
    QComboBox* StatusBox;
    QLineEdit* VinEdit;
    FormAction *SearchAction, *NewAction, *OpenAction, *DeleteAction, *ShipAction, *ExportAction, *PrintAction,
        *CloseAction, *HelpAction;

  protected:
    QueryBuilder buildQuery() override;
    void firstShown() override;

  private:
    void newTransfer();
    void openTransfer();
    void deleteTransfer();
    void ship();
    void exportList() override;
    void print();
};

} // namespace tarvik
