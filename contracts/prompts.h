#pragma once

// The "提示" boxes of the contract forms; a form's file takes them with `using prompts::tell;`.

#include <QString>

namespace tarvik::prompts {

// An information message under the caption "提示".
void tell(const QString& text);
// A yes/no question under the caption "提示", yes the default: true when Yes was pressed.
bool ask(const QString& text);

} // namespace tarvik::prompts
