#pragma once

// "培训业务通知": the manufacturer's training notices addressed to the dealer (pxywml with the
// dealer's receipt rows of pxywnr, on the data module's pxmltmp_cds), their document, and the
// notice form where the dealer names the staff it sends (回执函) and uploads the receipt. The
// attendance the upload adds to the notice counts only the people not counted before.

#include "organisation/exchangeeditor.h"
#include "organisation/exchangelist.h"

class QAction;
class QLabel;
class QMenu;

namespace tarvik {

class DBDateEdit;

class Tpxywgl : public ExchangeList {
    Q_OBJECT
  public:
    Tpxywgl();

    FormAction *SearchAction, *DownloadAction, *OpenAction, *FindAction, *CloseAction;
    void OpenNotice();

  protected:
    QueryBuilder buildQuery() override;
    void afterSearch() override;

  private:
    QueryBuilder lastQuery_{QString()};
};

class Tpxyw : public ExchangeEditor {
    Q_OBJECT
  public:
    explicit Tpxyw(QWidget* parent = nullptr);
    // The open notice form, if any.
    static Tpxyw* Instance();

    QLabel* badge_lbl;
    DBDateEdit* rq_dtp;
    DataGrid* pxnr_dbg;
    QMenu* pxnr_ppm;
    QAction *AddPerson, *ChangePerson, *RemovePerson;
    FormAction* DownloadAction;

    ClientDataSet* Receipts() const;
    void ShowRow() override;
    void Add();
    void Change();
    void Remove();
    void Upload();

  protected:
    bool checkRules() override;

  private:
    void takeStaff(ClientDataSet* receipts);
};

// The document of the current notice to the HTTP download program ("没有通知文件。" without one).
void DownloadTrainingNotice();

} // namespace tarvik
