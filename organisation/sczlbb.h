#pragma once

// "随车资料补办报告": the dealer's requests to reissue a vehicle's documents (sczlbbbg on the shared
// cds_sczlbb), processed by the manufacturer and then accepted by the dealer; the editor of one
// request with its attachment.

#include "organisation/orgreports.h"
#include "platform/ui/documentform.h"

class QLineEdit;

namespace tarvik {

class Tsczlbbf : public DatedReportList {
    Q_OBJECT
  public:
    Tsczlbbf();

    FormAction *SearchAction, *CloseAction, *NewAction, *OpenAction, *DeleteAction, *ExportAction;

    void NewReport();
    void OpenReport();
    void DeleteReport();
};

class Tsczlbbnrf : public DocumentForm {
    Q_OBJECT
  public:
    // requests: the request dataset whose current row the editor saves (the list's).
    explicit Tsczlbbnrf(ClientDataSet* requests, QWidget* parent = nullptr);

    FormAction *CloseAction, *SaveAction, *AcceptAction;
    QLineEdit* StatusEdit;
    ReportAttachment* Attachment;

    void Save();
    void Accept();

  protected:
    void beforeApply() override;
    void saveRefused() override;
    void afterSave() override;
};

} // namespace tarvik
