/*
 * Offers the three decoration papers in a dialog that can be closed without choosing, and passes a
 * confirmed code to the open contract editor.
 */
#include "contracts/lxxz1.h"

namespace tarvik {

namespace {
const PrintTypeChooser::Option kSubOptions[3] = {{"购车单", "gcd"}, {"装潢送装表", "zhszd"}, {"装潢销售单", "zhxsd"}};
} // namespace

Tlxxz1_f::Tlxxz1_f(QWidget* parent) : PrintTypeChooser(QStringLiteral("lxxz1_f"), kSubOptions, true, parent) {}

void Tlxxz1_f::record(const QString& code) {
    if (QWidget* editor = OpenContractEditor()) editor->setProperty("PrintVariant", code);
}

} // namespace tarvik
