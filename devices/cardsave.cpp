/*
 * Shared steps for dialogs that write a service card and store its row. Card numbers are proposed,
 * then checked again before saving; the values go to the card first and to the database second,
 * with the old card contents kept for going back. CardRowDialog supplies the common frame: its
 * constructor makes the buttons, addBox() adds the fields, and finishLayout() must come last to
 * place and connect the buttons.
 */
#include "devices/cardsave.h"

#include "core/pub.h"
#include "core/pubdevices.h"
#include "devices/devicesql.h"
#include "platform/data/clientdataset.h"

#include "platform/ui/errorboundary.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

// Turns the dataset's current record into the text form a card holds, so the caller must have
// positioned the dataset. Texts are trimmed, points become whole numbers, and money gets two
// decimals: 12.5 becomes "12.50".
CardFields CardFromRow(ClientDataSet& row) {
    auto text = [&row](const char* name) { return row.FieldByName(QString::fromLatin1(name)).AsString().trimmed(); };
    auto money = [&row](const char* name) {
        return QString::number(row.FieldByName(QString::fromLatin1(name)).AsFloat(), 'f', 2);
    };
    CardFields c;
    c.DPH = text("DPH");
    c.CPH = text("CPH");
    c.LJJF = QString::number(row.FieldByName(QStringLiteral("LJJF")).AsInteger());
    c.KYJF = QString::number(row.FieldByName(QStringLiteral("KYJF")).AsInteger());
    c.JFRQ = text("JFRQ");
    c.ICLB = text("ICLB");
    c.KHH = text("KHH");
    c.CL_DM = text("CL_DM");
    c.KHMC = text("KHMC");
    c.KHJB = text("KHJB");
    c.GFYH = text("GFYH");
    c.CLYH = text("CLYH");
    c.LJCZYE = money("LJCZYE");
    c.KYYE = money("KYYE");
    c.ZJCZRQ = text("ZJCZRQ");
    c.ZJCZSJ = text("ZJCZSJ");
    c.ZJKKRQ = text("ZJKKRQ");
    c.ZJKKSJ = text("ZJKKSJ");
    c.FKRQ = text("FKRQ");
    c.FKR = text("FKR");
    return c;
}

// The card cannot take part in the database transaction, so it is written first and undone by hand
// if the transaction fails. True means both the card and the statements went through.
bool WriteCardAndStore(const CardFields& card, const SqlBatch& statements, const QString& failText) {
    const bool hadCard = ReadCard(ICCardParameter) == kCardRead;
    // Must be taken before WriteCard: this copy is the source for putting the old contents back.
    // It is used only if the read succeeded, since otherwise there is nothing valid to restore.
    const CardFields before = LastCard();
    const QString written = WriteCard(ICCardParameter, card);
    if (written != kCardWritten) {
        ShowError(written);
        return false;
    }
    if (!RunInOneTransaction(statements)) {
        // Nothing was stored: the card goes back to what it held.
        if (hadCard) WriteCard(ICCardParameter, before);
        ShowError(failText);
        return false;
    }
    return true;
}

// Only builds the text. amountParameter goes in unquoted, so it can name a bound parameter, while
// payment and kind become quoted literals. The other values are bound by name, so the row run with
// this statement must supply each of them.
QString CardMoneyStatement(const QString& amountParameter, const QString& payment, const QString& kind) {
    return QStringLiteral("insert into T_ZMWL (FWZH, FC, WTSH, CPH, KXDW, SRJE, JBR, FKFS, RQ, SJ, KXXZ, KHH, UpdateRQ) "
                          "values (:fwzh, :fc, :wtsh, :cph, :khmc, %1, :czy, '%2', :rq, :sj, '%3', :khh, :updaterq)")
        .arg(amountParameter, payment, kind);
}

// Stops at the first problem and puts the focus in the box to correct: the password missing, the
// repeat missing, then the two differing. A mismatch sends the user to the repeat box.
bool CheckCardPasswords(QLineEdit* password, QLineEdit* repeated) {
    auto refuse = [](QLineEdit* box, const QString& text) {
        ShowWarning(text);
        box->setFocus();
        return false;
    };
    if (password->text().isEmpty()) return refuse(password, QStringLiteral("请输入打折卡密码！  "));
    if (repeated->text().isEmpty()) return refuse(repeated, QStringLiteral("请输入验证密码！  "));
    if (repeated->text() != password->text()) return refuse(repeated, QStringLiteral("验证密码错误！  "));
    return true;
}

// Only proposes a number for this dealer and branch. Another workstation may store it first, which
// is why CardNumberFree() looks again.
QString NextCardNumber() {
    QString number;
    QueryString(DeviceSql("card_number"), QStringLiteral("bh"), number,
                {{QStringLiteral("fwzh"), DealerCode}, {QStringLiteral("fc"), BranchCode}});
    return number;
}

QString CardNumberTakeStatement() {
    return QStringLiteral("exec sp_takebh 't_icxx', :fwzh, :fc, :icbh");
}

// An empty box passes, so a caller that needs a number must check for that itself. A taken number
// gives false even when a new one was filled in, so the user sees the change and has to save
// again.
bool CardNumberFree(QLineEdit* box, QString& proposal) {
    const QString number = box->text().trimmed();
    if (number.isEmpty()) return true;
    QString used;
    QueryString(DeviceSql("card_number_used"), QStringLiteral("n"), used,
                {{QStringLiteral("fwzh"), DealerCode}, {QStringLiteral("fc"), BranchCode},
                 {QStringLiteral("icbh"), number}});
    // The query yields a count as text; toInt() turns an empty answer into 0, which counts as
    // free.
    if (used.trimmed().toInt() == 0) return true;
    // Example: box and proposal both hold "0005" and it is taken. The next number, say "0006",
    // goes into both, so a second clash is again recognised as a proposal. Had the user typed
    // "0007" instead, the box would be left alone for them to change.
    if (number == proposal.trimmed()) {
        // Another workstation stored the proposed number meanwhile: the box gets the next one, told.
        proposal = NextCardNumber();
        box->setText(proposal);
        if (!proposal.isEmpty())
            ShowWarning(QStringLiteral("卡号%1已被使用，已改为%2，请核对后再保存！  ").arg(number, proposal));
        else
            ShowWarning(QStringLiteral("卡号%1已被使用，请重新输入卡号！  ").arg(number));
    } else {
        ShowWarning(QStringLiteral("卡号%1已被使用，请重新输入卡号！  ").arg(number));
    }
    box->setFocus();
    return false;
}

// True means the card must be refused, the reverse of CardNumberFree(). Finding a state for the
// serial is enough; its value is not looked at. An empty serial cannot be looked up and counts as
// not registered.
bool CardSerialRegistered(const QString& serial) {
    if (serial.isEmpty()) return false;
    QString state;
    if (!QueryString(DeviceSql("card_state"), QStringLiteral("ZT"), state,
                     {{QStringLiteral("fwzh"), DealerCode},
                      {QStringLiteral("fc"), BranchCode},
                      {QStringLiteral("idno"), serial}}))
        return false;
    ShowWarning(QStringLiteral("此卡已经发行，不能重复发卡！  "));
    return true;
}

// Date and time are cut from one server stamp, so they belong to the same moment and do not depend
// on the workstation's clock. "2024-05-06 12:34:56" gives "20240506", "12:34:56" and the full
// stamp.
CardMoment CardNow() {
    const QString stamp = GetServerTimeText();
    return {QString(stamp.left(10)).remove(QLatin1Char('-')), stamp.mid(11, 8), stamp};
}

void SetCardBoxEditable(QLineEdit* box, bool editable) {
    box->setReadOnly(!editable);
    box->setStyleSheet(editable ? QStringLiteral("background: white") : QStringLiteral("background: palette(button)"));
}

CardRowDialog::CardRowDialog(const QString& name, const QString& caption, QWidget* parent) : QDialog(parent) {
    setObjectName(name);
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    ToolOkButton = new QPushButton(QStringLiteral("确定"), this);
    CloseButton = new QPushButton(QStringLiteral("关闭"), this);
    HelpButton = new QPushButton(QStringLiteral("帮助"), this);
    for (QPushButton* b : {ToolOkButton, CloseButton, HelpButton})
        bar->addWidget(b);
    bar->addStretch();
    layout->addLayout(bar);
    form_ = new QFormLayout;
    layout->addLayout(form_);
    OkButton = new QPushButton(QStringLiteral("确定"), this);
    // Has no caption and no place in the layout yet; finishLayout() gives it both, so the lower
    // buttons end up below the fields.
    CancelButton = new QPushButton(this);
}

void CardRowDialog::finishLayout(const QString& cancelCaption) {
    CancelButton->setText(cancelCaption);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    // The cast relies on the constructor having installed a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->addLayout(buttons);
    for (QPushButton* b : {ToolOkButton, OkButton})
        connect(b, &QPushButton::clicked, this, [this] {
            RunGuarded([this] {
                // The dialog closes as accepted only when confirm() returns true; otherwise it
                // stays open with the entries kept. Both OK buttons take this same path.
                if (confirm()) accept();
            });
        });
    for (QPushButton* b : {CloseButton, CancelButton})
        connect(b, &QPushButton::clicked, this, &QDialog::reject);
}

QLineEdit* CardRowDialog::addBox(const char* caption, const char* name, bool editable) {
    auto* box = new QLineEdit(this);
    box->setObjectName(QString::fromLatin1(name));
    SetCardBoxEditable(box, editable);
    form_->addRow(QString::fromUtf8(caption), box);
    return box;
}

// The opener hands over the dataset as a QObject pointer in the property "Cards". Without it, or
// with an object of another class, the result is null, and text() uses it unchecked, so the
// property must be set before fields are read.
ClientDataSet* CardRowDialog::cards() const {
    return qobject_cast<ClientDataSet*>(property("Cards").value<QObject*>());
}

QString CardRowDialog::text(const char* field) const {
    return cards()->FieldByName(QString::fromLatin1(field)).AsString().trimmed();
}

} // namespace tarvik
