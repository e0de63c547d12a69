#pragma once

// "违规举报报告": the dealer's reports of violations by other parties (wgjbbg on the shared
// cds_wgjbbg), confirmed by the dealer and then approved on five levels by the manufacturer; the
// editor of one report with its attachment.

#include "organisation/orgreports.h"
#include "platform/ui/documentform.h"

class QLineEdit;

namespace tarvik {

class Twgjbbgf : public DatedReportList {
    Q_OBJECT
  public:
    Twgjbbgf();

    FormAction *SearchAction, *CloseAction, *NewAction, *OpenAction, *DeleteAction;

    void NewReport();
    void OpenReport();
    void DeleteReport();
};

class Twgjbbgnrf : public DocumentForm {
    Q_OBJECT
  public:
    // reports: the report dataset whose current row the editor saves (the list's).
    explicit Twgjbbgnrf(ClientDataSet* reports, QWidget* parent = nullptr);

    FormAction *CloseAction, *SaveAction, *ConfirmAction;
    QLineEdit* StatusEdit;
    ReportAttachment* Attachment;

    void Save();
    void Confirm();

  protected:
    void beforeApply() override;
    void saveRefused() override;
    void afterSave() override;
};

} // namespace tarvik
