#include "core/formrules.h"

#include "core/datam.h"
#include "core/sharedroutines.h"
#include "platform/ui/documentform.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"

namespace tarvik {

void InstallFormRules() {
    SetErrorHandler([](const QString& message) {
        if (dm)
            dm->HandleApplicationError(message);
        else
            ShowError(message);
    });
    SetRightChecker([](const QString& code) { return CheckCzyQx(code); });
    DocumentForm::SetDealerCheck([](QWidget* form) { return CheckRequiredFields(form); });
}

} // namespace tarvik
