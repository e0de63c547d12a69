#pragma once

// "财务打款": the dealer's remittances to the manufacturer (cwdk on the shared cds_cwdk), numbered
// "C" + yymm + five digits per dealer, marked received by the manufacturer; the editor of one.

#include "organisation/orgreports.h"
#include "platform/ui/documentform.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace tarvik {

class Tcwdkf : public DatedReportList {
    Q_OBJECT
  public:
    Tcwdkf();

    QLineEdit *VoucherEdit, *RemitterEdit;
    QComboBox* WayBox;
    QLabel* WaitLabel;
    FormAction *SearchAction, *HelpAction, *CloseAction, *NewAction, *OpenAction, *ChartAction,
        *StatisticsAction;

    void RunSearch();
    void NewRemittance();
    void OpenRemittance();

  protected:
    QueryBuilder buildQuery() override;
};

class Tcwdknrf : public DocumentForm {
    Q_OBJECT
  public:
    // remittances: the remittance dataset whose current row the editor saves (the list's).
    explicit Tcwdknrf(ClientDataSet* remittances, QWidget* parent = nullptr);

    FormAction *CloseAction, *NoteAction, *SaveAction;

    void Save();

  protected:
    void beforeApply() override;
    void afterSave() override;
};

} // namespace tarvik
