#include "contracts/lxxz.h"

#include "contracts/xshtdy.h"

#include <QCloseEvent>

namespace tarvik {

namespace {
const PrintTypeChooser::Option kTypeOptions[3] = {
    {"全部", "all"}, {"新车销售收款通知单", "part1"}, {"精品安装通知单", "part2"}};
} // namespace

Tlxxz_f::Tlxxz_f(QWidget* parent) : PrintTypeChooser(QStringLiteral("lxxz_f"), kTypeOptions, false, parent) {}

void Tlxxz_f::record(const QString& code) {
    if (QWidget* editor = OpenContractEditor()) editor->setProperty("PrintVariant", code);
    if (Txshtdyf* centre = Txshtdyf::Existing()) centre->PrintChoice = code;
}

// Without a close box only "确定" leaves the chooser: neither Escape nor closing the window does.
void Tlxxz_f::reject() {}

void Tlxxz_f::closeEvent(QCloseEvent* event) {
    event->ignore();
}

} // namespace tarvik
