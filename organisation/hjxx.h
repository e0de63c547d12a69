#pragma once

// "函件信息": the letters, parcels and invoices the dealer sends to the manufacturer's departments
// (hjxx on the data module's hjxxtmp_cds): the list with its status tabs, voiding, restoring and
// deleting, the attachment in the browser and the receipt confirmation; the editor that numbers
// every upload anew from the server and sends the attachment to the attachment server first.

#include "organisation/exchangeeditor.h"
#include "organisation/exchangelist.h"

class QLabel;
class QLineEdit;

namespace tarvik {

class DBDateEdit;

class Thjxxgl : public ExchangeList {
    Q_OBJECT
  public:
    Thjxxgl();

    FormAction *SearchAction, *NewAction, *OpenAction, *VoidAction, *RestoreAction, *DeleteAction,
        *DownloadAction, *ReceiveAction, *FindAction, *CloseAction;

    void NewLetter();
    void OpenLetter();
    // 作废 ("0") and 还原 ("1").
    void SetLetterState(bool restore);
    void DeleteLetter();
    void OpenAttachment();
    void ConfirmReceipt();

  protected:
    QueryBuilder buildQuery() override;
    void tabShown(int index) override;
};

class Thjxx : public ExchangeEditor {
    Q_OBJECT
  public:
    explicit Thjxx(QWidget* parent = nullptr);

    QLabel* sqdh_lbl;
    DBDateEdit* fyrq_dtp;
    QLineEdit *ddrq_edt, *url_edt;
    FormAction* NewAction;

    // The letter's boxes and buttons as its status allows.
    void ShowRow() override;
    void NewLetter();
    void Upload();
    void ChooseAttachment();

  protected:
    void firstShown() override;
    bool checkRules() override;
    void beforeApply() override; // the attachment sent
    void afterSave() override;

  private:
    bool sendAttachment(const QString& path, const QString& stamp);
};

class Thjsdqrf : public DocumentForm {
    Q_OBJECT
  public:
    explicit Thjsdqrf(QWidget* parent = nullptr);
    FormAction *ConfirmAction, *ExitAction;
    void Confirm();

  protected:
    void beforeApply() override;
    void saveRefused() override;
    void afterSave() override;
};

} // namespace tarvik
