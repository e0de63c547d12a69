#include "stock/recordform.h"

#include "platform/data/applyerrors.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/ui/dialogs.h"

namespace tarvik {

bool RecordEntryForm::hasPendingEdits() {
    const DataSetState state = master()->State();
    return state == dsEdit || state == dsInsert;
}

void RecordEntryForm::discardEdits() {
    master()->Cancel();
}

// Not the platform save: the record forms post into their list's row, a refusal told in the server's words.
bool ApplyTellingRefusal(ClientDataSet& ds) {
    ds.CheckBrowseMode();
    QString refusal;
    auto previous = std::move(ds.OnReconcileError);
    ds.OnReconcileError = [&refusal](ClientDataSet&, const QString& message, RowChange::Kind) {
        if (refusal.isEmpty()) refusal = message;
        return ReconcileAction::Skip;
    };
    int rejected = 0;
    try {
        rejected = ds.ApplyUpdates(0);
    } catch (const Error& e) {
        LogCaught();
        if (!RefusalTold(e)) refusal = e.message(); // a refusal: told as received
        rejected = 1;
    }
    ds.OnReconcileError = std::move(previous);
    if (rejected == 0 && refusal.isEmpty()) return true;
    if (!refusal.isEmpty()) MessageBox(refusal, QStringLiteral("提示"), MsgIcon::Warning);
    return false;
}

} // namespace tarvik
