/*
 * Registers the core's callbacks with the platform layer, so that its error handling, rights
 * check, document forms and list forms reach core code without depending on it. Each lambda looks
 * up what it needs when it is called, not at registration.
 */
#include "core/formrules.h"

#include "core/datam.h"
#include "core/reporthost.h"
#include "core/sharedroutines.h"
#include "platform/report/gridreport.h"
#include "platform/ui/documentform.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/listform.h"

#include <QFileInfo>
#include <memory>

namespace tarvik {

void InstallFormRules() {
    SetErrorHandler([](const QString& message) {
        // Read at each error, so one raised while there is no data module still gets a plain
        // message.
        if (dm)
            dm->HandleApplicationError(message);
        else
            ShowError(message);
    });
    SetRightChecker([](const QString& code) { return CheckCzyQx(code); });
    DocumentForm::SetDealerCheck([](QWidget* form) { return CheckRequiredFields(form); });
    ListForm::SetExportHook([](ListForm& form) { ExportGridToFile(form.grid()); });
    ListForm::SetPrintHook([](ListForm& form) {
        // The grid's shown columns inside the shipped page frame; the preview owns the report.
        auto gridReport = std::make_unique<report::GridReport>();
        const QString frame = Treportf::ReportFile(QStringLiteral("grid.rmf"));
        if (QFileInfo::exists(frame)) gridReport->LoadFromFile(frame);
        gridReport->SetGrid(*form.grid());
        QWidget* preview = gridReport->ShowReport();
        // The report is released only after ShowReport has returned; an exception before that
        // still frees it through the unique_ptr.
        gridReport.release()->setParent(preview);
    });
}

} // namespace tarvik
