/*
 * Shows the forms' standard message boxes and saves or drops a dataset's pending changes, telling
 * the user how a save went.
 */
#include "devices/formwords.h"

#include "core/sharedroutines.h"

namespace tarvik {

void Tell(const QString& text) {
    MessageBox(text, QStringLiteral("提示"), MsgIcon::Information);
}

void DropUnsaved(ClientDataSet* ds) {
    // Cancel() ends the open edit first; CancelUpdates() then drops changes that were posted but
    // not yet applied.
    if (ds->State() != dsBrowse) ds->Cancel();
    ds->CancelUpdates();
}

bool SaveRowAndTell(ClientDataSet* ds) {
    ds->Post();
    // ApplyUpdates() returns the number of errors, so anything above zero is a failure.
    if (ds->ApplyUpdates(0) > 0) {
        Tell(QStringLiteral("信息保存失败。"));
        return false;
    }
    Tell(QStringLiteral("信息保存成功。"));
    return true;
}

void Warn(const QString& text) {
    MessageBox(text, QStringLiteral("警告"), MsgIcon::Warning);
}

} // namespace tarvik
