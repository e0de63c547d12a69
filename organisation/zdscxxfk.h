#pragma once

// "重大市场信息反馈": the dealer's reports of important market information to the manufacturer
// (zdscxxfk on the shared cds_zdscxxfk), reviewed and scored there; the editor "重大市场报告单" of
// one report with its attachment.

#include "platform/ui/documentform.h"
#include "platform/ui/listform.h"

class QLabel;

namespace tarvik {

class MaskEdit;
class ReportAttachment;

class Tzdscxxfk_f : public ListForm {
    Q_OBJECT
  public:
    Tzdscxxfk_f();

    MaskEdit *FromMonth, *ToMonth;
    FormAction *SearchAction, *CloseAction, *NewAction, *OpenAction, *DeleteAction;

    void NewReport();
    void OpenReport();
    void DeleteReport();

  protected:
    QueryBuilder buildQuery() override;
};

class Tzdscbg_f : public DocumentForm {
    Q_OBJECT
  public:
    // reports: the report dataset whose current row the editor saves (the list's).
    explicit Tzdscbg_f(ClientDataSet* reports, QWidget* parent = nullptr);

    FormAction *CloseAction, *SaveAction, *ConfirmAction;
    QLabel* StatusLabel;
    ReportAttachment* Attachment;

    void Save();
    void Confirm();

  protected:
    void firstShown() override;
    void beforeApply() override;
    void saveRefused() override;
    void afterSave() override;
};

} // namespace tarvik
