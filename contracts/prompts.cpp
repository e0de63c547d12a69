/*
 * Wraps the common message box so that the contract forms share one caption and one default answer
 * for their notices and questions.
 */
#include "contracts/prompts.h"

#include "platform/ui/dialogs.h"

namespace tarvik::prompts {

namespace {

const QString kCaption = QStringLiteral("提示");

} // namespace

void tell(const QString& text) {
    MessageBox(text, kCaption, MsgIcon::Information);
}

bool ask(const QString& text) {
    return MessageBox(text, kCaption, MsgIcon::Question, {mbYes, mbNo}, mbYes) == mbYes;
}

} // namespace tarvik::prompts
