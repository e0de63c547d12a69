/*
 * Shows a window with one button for each printable document and passes a click on to the printdoc
 * routine that produces it. The constructor builds the buttons from a table and ties each to its
 * handler through RunGuarded. A handler first checks that a contract is loaded, and some then use
 * the template check box to decide what to print. A single window is shared and hidden rather than
 * closed, so its state carries over between uses.
 */
#include "contracts/xshtdy.h"

#include "contracts/xshtdydoc.h"
#include "contracts/xshtdydocs.h"
#include "contracts/xshtdysql.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/siteprofiles.h"
#include "platform/text/utf8.h"
#include "platform/ui/errorboundary.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QPointer>
#include <QPushButton>

namespace tarvik {

namespace {
// The QPointer turns null by itself when the window is destroyed, so Instance() then creates a new
// one and Existing() returns null instead of a dangling pointer.
QPointer<Txshtdyf>& centre() {
    static QPointer<Txshtdyf> instance;
    return instance;
}
} // namespace

Txshtdyf* Txshtdyf::Instance() {
    if (!centre()) centre() = new Txshtdyf;
    return centre();
}

Txshtdyf* Txshtdyf::Existing() {
    return centre();
}

Txshtdyf::Txshtdyf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("xshtdyf"));
    setWindowTitle(S("打印选择"));
    setModal(false);
    auto* grid = new QGridLayout(this);
    // Ties a caption to its handler and to the member that receives the button. The position in
    // the table also sets the number in the object name, so the rows must stay in numeric order.
    struct Entry {
        const char* caption;
        void (Txshtdyf::*handler)();
        QPushButton** button;
    };
    const Entry entries[] = {
        {"买卖合同", &Txshtdyf::SpeedButton1Click, &SpeedButton1},
        {"订购合同", &Txshtdyf::SpeedButton2Click, &SpeedButton2},
        {"验车交接书", &Txshtdyf::SpeedButton3Click, &SpeedButton3},
        {"赠品协议", &Txshtdyf::SpeedButton4Click, &SpeedButton4},
        {"精品买卖", &Txshtdyf::SpeedButton5Click, &SpeedButton5},
        {"瑕疵车告知", &Txshtdyf::SpeedButton6Click, &SpeedButton6},
        {"收款通知单", &Txshtdyf::SpeedButton7Click, &SpeedButton7},
        {"工时券", &Txshtdyf::SpeedButton8Click, &SpeedButton8},
        {"出门证 ", &Txshtdyf::SpeedButton9Click, &SpeedButton9},
        {"定金通知单", &Txshtdyf::SpeedButton10Click, &SpeedButton10},
        {"退补款通知单", &Txshtdyf::SpeedButton11Click, &SpeedButton11},
    };
    int n = 0;
    for (const Entry& e : entries) {
        QPushButton* b = addButton(n + 1, e.caption, e.handler);
        *e.button = b;
        // Three buttons to a row: the eighth has n = 7 and lands in row 2, column 1, counted from
        // zero.
        grid->addWidget(b, n / 3, n % 3);
        ++n;
    }
    dy_word = new QCheckBox(S("打印模板"), this);
    dy_word->setObjectName(QStringLiteral("dy_word"));
    dy_word->setChecked(false);
    // Rounds up to the first free row. With 11 buttons (11 + 2) / 3 is 4, just below rows 0 to 3.
    grid->addWidget(dy_word, (n + 2) / 3, 0, 1, 3);
    setFixedSize(sizeHint());
    // The dealer row, read once for every document of the run.
    RunGuarded([] { OpenWith(*dm->cds_dwgk, XshtdySql("dealer"), {{QStringLiteral("jxsh"), DealerCode}}); });
}

Txshtdyf::~Txshtdyf() = default;

QPushButton* Txshtdyf::addButton(int number, const char* caption, void (Txshtdyf::*handler)()) {
    auto* b = new QPushButton(S(caption), this);
    b->setObjectName(QStringLiteral("SpeedButton%1").arg(number));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then start a
    // print.
    b->setAutoDefault(false);
    b->setMinimumWidth(110);
    // The handler runs inside RunGuarded because an exception must not escape into Qt's event
    // handling.
    connect(b, &QPushButton::clicked, this, [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
    return b;
}

bool Txshtdyf::wordChosen() const {
    return dy_word->isChecked();
}

void Txshtdyf::showEvent(QShowEvent* event) {
    if (!CurrentSiteProfile().settlementButtonCaption.isEmpty())
        SpeedButton7->setText(CurrentSiteProfile().settlementButtonCaption);
    // Centred on the window it is opened from (the main window's list or editor).
    QWidget* over = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    // The centre of the window's own rectangle is half its size, so subtracting it makes both
    // centres meet.
    if (over && over != this) move(over->geometry().center() - rect().center());
    QDialog::showEvent(event);
}

void Txshtdyf::closeEvent(QCloseEvent* event) {
    // Closing only hides the print centre; the next "打印" shows it again.
    event->ignore();
    hide();
}

void Txshtdyf::SpeedButton1Click() {
    // The order matters: without a loaded row the status reads as empty, and ContractConfirmed
    // would report an unconfirmed contract. As it stands, the click simply does nothing.
    if (!printdoc::ContractReady() || !printdoc::ContractConfirmed()) return;
    if (wordChosen())
        printdoc::SalesContractDocument();
    else
        printdoc::SalesContractReport();
}

void Txshtdyf::SpeedButton2Click() {
    // This document is produced only from a template, so the click has no effect while the box is
    // unticked. The next four handlers follow the same rule.
    if (printdoc::ContractReady() && wordChosen()) printdoc::OrderContract();
}

void Txshtdyf::SpeedButton3Click() {
    if (printdoc::ContractReady() && wordChosen()) printdoc::HandoverNote();
}

void Txshtdyf::SpeedButton4Click() {
    if (printdoc::ContractReady() && wordChosen()) printdoc::GiftAgreement();
}

void Txshtdyf::SpeedButton5Click() {
    if (printdoc::ContractReady() && wordChosen()) printdoc::AccessoryContract();
}

void Txshtdyf::SpeedButton6Click() {
    if (printdoc::ContractReady() && wordChosen()) printdoc::DefectNotice();
}

void Txshtdyf::SpeedButton7Click() {
    if (!printdoc::ContractReady()) return;
    if (wordChosen())
        printdoc::FeeDetailSheet();
    else
        printdoc::PaymentNotice(PrintChoice);
}

// From here to the last button the template box plays no part.
void Txshtdyf::SpeedButton8Click() {
    if (printdoc::ContractReady()) printdoc::LabourCoupon();
}

void Txshtdyf::SpeedButton9Click() {
    if (printdoc::ContractReady()) printdoc::ExitPass();
}

void Txshtdyf::SpeedButton10Click() {
    if (printdoc::ContractReady()) printdoc::DepositNotice();
}

void Txshtdyf::SpeedButton11Click() {
    if (printdoc::ContractReady()) printdoc::RefundNotice();
}

} // namespace tarvik
