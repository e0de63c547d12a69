/*
 * Issues a new card: takes the holder, discounts, opening money and points, then writes the card
 * and stores its row. The category steers the dialog, deciding which boxes can be edited and which
 * entries save() demands or ignores. A number and the card's serial are fetched at the first show,
 * and both are checked once more when saving. save() fills the card's fields and one parameter
 * list from the same values; CardIssueStatements turns the list into the batch that
 * WriteCardAndStore receives with the card.
 */
#include "devices/Icxx_u.h"

#include "core/pub.h"
#include "core/pubdevices.h"
#include "devices/IcCard_U.h"
#include "devices/cardsave.h"
#include "devices/devicesql.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/errorboundary.h"
#include "prospects/dhjlkh.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

// Works from its arguments alone, without dialog or reader. The number statement and the card's
// row are always in the batch, the others only for amounts above zero: recharge 500, gift 50 and
// no points give four statements, 10 points on top make six, and a discount card gets just two.
SqlBatch CardIssueStatements(const Params& row, double recharge, double gift, int points) {
    SqlBatch batch;
    // The row holds the parameters of all statements together; each statement is given those it
    // names. A new placeholder in any statement therefore needs its value in the list that save()
    // builds.
    auto add = [&batch, &row](const QString& sql) { batch.append({sql, ParamsUsedBy(sql, row)}); };
    add(CardNumberTakeStatement());
    // Several columns share one parameter: LJJF and KYJF both start with the points given, and the
    // dates of issue, points and recharge are the same day. The state starts as '1'.
    add(QStringLiteral(
        "insert into T_ICXX (FWZH, FC, IDNO, ICBH, ICLB, DPH, CPH, KHH, CL_DM, KHMC, KHJB, GFYH, CLYH, LJJF, KYJF, JFRQ, "
        "LJCZYE, KYYE, CZJE, ZSJE, ZJCZRQ, ZJCZSJ, ZT, FKR, FKRQ, FKSJ, CZJBR, MEMO) values (:fwzh, :fc, :idno, :icbh, "
        ":iclb, :dph, :cph, :khh, :cl_dm, :khmc, :khjb, :gfyh, :clyh, :jf, :jf, :rq, :ljczye, :kyye, :czje, :zsje, :rq, "
        ":sj, '1', :czy, :rq, :sj, :czy, :memo)"));
    if (recharge > 0) add(CardMoneyStatement(QStringLiteral(":czje"), QStringLiteral("现金"), QStringLiteral("服务卡充值")));
    if (gift > 0) add(CardMoneyStatement(QStringLiteral(":zsje"), QStringLiteral("赠送"), QStringLiteral("充值赠送")));
    if (points > 0) {
        add(QStringLiteral("insert into T_CLXX_JF (FWZH, FC, KHH, CL_DM, JF, CZY, RQ, SJ, WTSH, JFLB, BZ, UpdateRQ) "
                           "values (:fwzh, :fc, :khh, :cl_dm, :jf, :czy, :rq, :sj, :wtsh, '赠送', :bz, :updaterq)"));
        // Goes together with the record above, so the running totals keep in step with the single
        // bookings. The coalesce counts a null total as 0; without it null + 30 would stay null
        // and the points would be lost.
        add(QStringLiteral("update T_CLXX set LJJF = coalesce(LJJF, 0) + :jf, JFYE = coalesce(JFYE, 0) + :jf, "
                           "UpdateRQ = :updaterq where FWZH = :fwzh and coalesce(FC, '') = :fc and KHH = :khh and "
                           "CL_DM = :cl_dm"));
    }
    return batch;
}

namespace {

// With upper set, typing is turned to upper case. setText does not emit textEdited, so the handler
// is not entered again by its own change.
QLineEdit* box(QWidget* parent, const char* name, bool upper = false) {
    auto* b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    if (upper)
        QObject::connect(b, &QLineEdit::textEdited, b, [b](const QString& text) {
            if (text != text.toUpper()) b->setText(text.toUpper());
        });
    return b;
}

void setEditable(QLineEdit* b, bool editable) {
    SetCardBoxEditable(b, editable);
}

// An empty or unreadable text counts as 0.
double amount(const QLineEdit* b) {
    return b->text().trimmed().toDouble();
}

} // namespace

TIcxx_f::TIcxx_f(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Icxx_f"));
    setWindowTitle(QStringLiteral("充值服务卡信息"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    SaveButton = new QPushButton(QStringLiteral("保存"), this);
    CloseButton = new QPushButton(QStringLiteral("关闭"), this);
    HelpButton = new QPushButton(QStringLiteral("帮助"), this);
    // Enter is meant to move to the next box; an auto-default button in a dialog would be pressed
    // by it instead.
    for (QPushButton* b : {SaveButton, CloseButton, HelpButton}) {
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    bar->addStretch();
    layout->addLayout(bar);
    auto* form = new QFormLayout;
    Iclb_cmb = new QComboBox(this);
    Iclb_cmb->setObjectName(QStringLiteral("Iclb_cmb"));
    Iclb_cmb->addItems({QStringLiteral("个人卡"), QStringLiteral("单位卡"), QStringLiteral("打折卡")});
    form->addRow(QStringLiteral("类别"), Iclb_cmb);
    ICBH = box(this, "ICBH", true);
    form->addRow(QStringLiteral("卡号"), ICBH);
    CPH = box(this, "CPH");
    PlateButton = new QPushButton(QStringLiteral("…"), this);
    auto* plateRow = new QHBoxLayout;
    plateRow->addWidget(CPH);
    plateRow->addWidget(PlateButton);
    form->addRow(QStringLiteral("车牌号"), plateRow);
    KHMC = box(this, "KHMC");
    CustomerButton = new QPushButton(QStringLiteral("客"), this);
    StaffButton = new QPushButton(QStringLiteral("职"), this);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(KHMC);
    nameRow->addWidget(CustomerButton);
    nameRow->addWidget(StaffButton);
    form->addRow(QStringLiteral("客户名称"), nameRow);
    KHJB = box(this, "KHJB");
    form->addRow(QStringLiteral("客户级别"), KHJB);
    DPH = box(this, "DPH");
    form->addRow(QStringLiteral("底盘号"), DPH);
    // The discounts with their "%" beside the box.
    auto percent = [this, form](const char* caption, const char* name) {
        QLineEdit* b = box(this, name);
        auto* row = new QHBoxLayout;
        row->addWidget(b, 1);
        row->addWidget(new QLabel(QStringLiteral("%"), this));
        form->addRow(QString::fromUtf8(caption), row);
        return b;
    };
    GFYH = percent("工费优惠", "GFYH");
    CLYH = percent("材料优惠", "CLYH");
    FKRQ = box(this, "FKRQ");
    form->addRow(QStringLiteral("发卡日期"), FKRQ);
    FKSJ = box(this, "FKSJ");
    form->addRow(QStringLiteral("发卡时间"), FKSJ);
    CZJE = box(this, "CZJE");
    form->addRow(QStringLiteral("充值金额"), CZJE);
    ZSJE = box(this, "ZSJE");
    form->addRow(QStringLiteral("充值赠送"), ZSJE);
    zsjf_edt = box(this, "zsjf_edt");
    form->addRow(QStringLiteral("赠送积分"), zsjf_edt);
    dzkmm_edt = box(this, "dzkmm_edt");
    dzkmm_edt->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("打折卡密码"), dzkmm_edt);
    yzmm_edt = box(this, "yzmm_edt");
    yzmm_edt->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("验证密码"), yzmm_edt);
    MEMO = box(this, "MEMO");
    form->addRow(QStringLiteral("备注"), MEMO);
    layout->addLayout(form);
    // Locked for every category: setCategory does not touch these boxes. DPH is filled by the
    // customer chooser, date and time by showEvent.
    for (QLineEdit* b : {KHJB, DPH, FKRQ, FKSJ})
        setEditable(b, false);
    for (QLineEdit* b : {GFYH, CLYH, CZJE, ZSJE, zsjf_edt})
        b->setText(QStringLiteral("0"));

    // Enter moves to the next control.
    const QList<QLineEdit*> order{ICBH, CPH, KHMC, GFYH, CLYH, CZJE, ZSJE, zsjf_edt, dzkmm_edt, yzmm_edt, MEMO};
    // The list only says which boxes react to Enter; where the focus goes is decided by the
    // dialog's tab order.
    for (QLineEdit* b : order)
        connect(b, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    for (auto [b, text] : {std::pair{GFYH, "工费优惠必须是0～100之间！！！      "},
                           std::pair{CLYH, "材料优惠必须是0～100之间！！！      "}})
        connect(b, &QLineEdit::editingFinished, this, [this, b = b, text = text] {
            // editingFinished comes with Enter and again when the focus leaves, which the message
            // box itself causes. The modified flag is cleared before the test, so each edit is
            // judged once and the message does not appear twice.
            if (!b->isModified()) return;
            b->setModified(false);
            bool ok = false;
            const double v = b->text().trimmed().toDouble(&ok);
            // 0 and 100 are accepted; -1, 100.5 and an empty box are not. The text stays in the
            // box for correction.
            if (!ok || v < 0 || v > 100) {
                ShowError(QString::fromUtf8(text));
                b->setFocus();
            }
        });
    for (auto [b, text] : {std::pair{CZJE, "充值金额大于五千元，请检查数据是否正确！  "},
                           std::pair{ZSJE, "赠送金额大于五千元，请检查数据是否正确！  "}})
        connect(b, &QLineEdit::editingFinished, this, [b = b, text = text] {
            if (!b->isModified()) return;
            b->setModified(false);
            // Only a hint: 5000 passes in silence, 5000.01 is pointed out, and neither the focus
            // nor the saving is held back.
            if (amount(b) > 5000) ShowInfo(QString::fromUtf8(text));
        });
    connect(Iclb_cmb, &QComboBox::currentIndexChanged, this, [this](int i) { setCategory(i); });
    connect(SaveButton, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            // The dialog closes only after a complete save; after a refusal it stays open with
            // everything typed.
            if (save()) accept();
        });
    });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(PlateButton, &QPushButton::clicked, this, [this] { chooseCustomer(QStringLiteral("icxxgr")); });
    connect(CustomerButton, &QPushButton::clicked, this, [this] { chooseCustomer(QStringLiteral("icxxdw")); });
    // Called by hand because the combo box chose its first item while being filled, before the
    // signal was connected.
    setCategory(0);
    setEditable(CPH, false); // before any change of category the plate is filled through "…"
}

void TIcxx_f::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can get more than one show event; the flag keeps a later one from replacing the
    // number and date already in the boxes.
    if (shown_) return;
    shown_ = true;
    RunGuarded([this] {
        // The proposal is kept beside the box, so that save() can give CardNumberFree both the
        // number proposed and the one now entered.
        proposal_ = NextCardNumber();
        ICBH->setText(proposal_);
        serial = ReadCardSerial(ICCardParameter);
        const QString now = GetServerTimeText(); // yyyy-MM-dd hh:mm:ss
        // "2024-03-05 14:07:09" gives "20240305" and "14:07:09". These are for display: save()
        // takes its own moment from CardNow().
        FKRQ->setText(QString(now.left(10)).remove(QLatin1Char('-')));
        FKSJ->setText(now.mid(11, 8));
        CPH->setFocus();
    });
}

void TIcxx_f::chooseCustomer(const QString& mode) {
    // The chooser writes into a new row of the card list, whose values the dialog takes over.
    auto* cards = qobject_cast<ClientDataSet*>(property("Cards").value<QObject*>());
    if (!cards || !cards->Active()) return;
    // The appended row is only a place for the chooser to write to. Cancel at the end removes it
    // whether or not a customer was chosen, so the values have to be copied out before that.
    cards->Append();
    Tdhjlkhf picker(mode, cards, this);
    if (ExecModal(picker) == QDialog::Accepted) {
        auto text = [cards](const char* name) {
            return cards->FieldByName(QString::fromLatin1(name)).AsString().trimmed();
        };
        // The customer's KHH has no box of its own and is kept in a member until save() needs it.
        KHH = text("KHH");
        KHMC->setText(text("KHMC"));
        if (mode == QLatin1String("icxxgr")) {
            CPH->setText(text("CPH"));
            DPH->setText(text("DPH"));
        }
    }
    cards->Cancel();
}

// For a personal card the customer comes through the plate and the name is locked; for the other
// two it is the reverse. Passwords belong to the discount card alone.
void TIcxx_f::setCategory(int index) {
    const bool personal = index == 0, company = index == 1, discount = index == 2;
    setEditable(CPH, personal);
    PlateButton->setEnabled(personal);
    setEditable(KHMC, !personal);
    CustomerButton->setEnabled(!personal);
    StaffButton->setEnabled(discount);
    // Locking does not clear a box. save() ignores money for a discount card and points for
    // anything but a personal one, so 500 typed before the change to a discount card is not
    // booked.
    for (QLineEdit* b : {CZJE, ZSJE})
        setEditable(b, !discount);
    setEditable(zsjf_edt, personal);
    for (QLineEdit* b : {dzkmm_edt, yzmm_edt})
        setEditable(b, discount);
    if (company) CPH->clear();
    (personal ? CPH : KHMC)->setFocus();
}

// Always returns false, so a check in save() can warn, place the cursor and leave in a single
// return.
bool TIcxx_f::refuseAt(QLineEdit* b, const QString& text) {
    ShowWarning(text);
    b->setFocus();
    return false;
}

bool TIcxx_f::save() {
    if (Iclb_cmb->currentIndex() < 0) {
        ShowWarning(QStringLiteral("充值服务卡类别没有输入，不能保存！   "));
        Iclb_cmb->setFocus();
        return false;
    }
    // The code is the position plus one, "1" to "3", the same numbering CardCategoryText reads.
    const QString category = QString::number(Iclb_cmb->currentIndex() + 1);
    const bool discount = category == QLatin1String("3");
    // DPH is locked and filled by the chooser, so the cursor is sent to the plate, where the
    // choice starts.
    if (category == QLatin1String("1") && DPH->text().trimmed().isEmpty())
        return refuseAt(CPH, QStringLiteral("底盘号没有输入，不能保存！   "));
    if (discount && !CheckCardPasswords(dzkmm_edt, yzmm_edt)) return false;
    // A card never starts below nothing.
    const double recharge = discount ? 0 : amount(CZJE), gift = discount ? 0 : amount(ZSJE);
    const int points = category == QLatin1String("1") ? zsjf_edt->text().trimmed().toInt() : 0;
    if (recharge < 0 || gift < 0 || points < 0) {
        ShowWarning(QStringLiteral("充值金额不能为负数！  "));
        CZJE->setFocus();
        return false;
    }

    const CardMoment now = CardNow();
    const QString &date = now.date, &time = now.time, &stamp = now.stamp;
    // The gift counts towards the balance but not towards the recharged total: 500 with a gift of
    // 50 gives LJCZYE 500.00 and KYYE 550.00, the same figures the row gets below.
    const QString money = QString::number(recharge + gift, 'f', 2);
    CardFields card;
    card.DPH = DPH->text().trimmed();
    card.CPH = CPH->text().trimmed();
    card.LJJF = card.KYJF = QString::number(points);
    card.JFRQ = date;
    card.ICLB = category;
    card.KHH = KHH;
    card.CL_DM = CL_DM;
    card.KHMC = KHMC->text().trimmed();
    card.KHJB = KHJB->text().trimmed();
    card.GFYH = GFYH->text().trimmed();
    card.CLYH = CLYH->text().trimmed();
    card.LJCZYE = QString::number(recharge, 'f', 2);
    card.KYYE = money;
    card.ZJCZRQ = date;
    card.ZJCZSJ = time;
    // The password goes onto the card only; the parameters of the row do not contain it.
    card.Password = discount ? dzkmm_edt->text() : QString();
    card.FKRQ = date;
    card.FKR = OperatorName.trimmed();

    // The card in the reader now: its serial names the row, also when it was laid after the dialog opened.
    if (ReadCard(ICCardParameter) == kCardRead) serial = LastCard().CardSerial;
    // Both checks stand before the first write, so a refusal here leaves the card and the database
    // as they were. The serial is tested after the fresh reading above, since the card may have
    // been exchanged.
    if (CardSerialRegistered(serial)) return false;
    if (!CardNumberFree(ICBH, proposal_)) return false;
    // Read only now, because CardNumberFree is given the box itself: what is stored is the number
    // the box shows after the check.
    const QString number = ICBH->text().trimmed();
    // Texts are taken from the card's fields where possible, so the row and the card hold the same
    // trimmed values. The discounts go in as numbers, an empty box as 0.
    const Params row{{QStringLiteral("fwzh"), DealerCode},
                     {QStringLiteral("fc"), BranchCode},
                     {QStringLiteral("idno"), serial},
                     {QStringLiteral("icbh"), number},
                     {QStringLiteral("iclb"), category},
                     {QStringLiteral("dph"), card.DPH},
                     {QStringLiteral("cph"), card.CPH},
                     {QStringLiteral("khh"), KHH},
                     {QStringLiteral("cl_dm"), CL_DM},
                     {QStringLiteral("khmc"), card.KHMC},
                     {QStringLiteral("khjb"), card.KHJB},
                     {QStringLiteral("gfyh"), card.GFYH.toDouble()},
                     {QStringLiteral("clyh"), card.CLYH.toDouble()},
                     {QStringLiteral("jf"), points},
                     {QStringLiteral("ljczye"), recharge},
                     {QStringLiteral("kyye"), recharge + gift},
                     {QStringLiteral("czje"), recharge},
                     {QStringLiteral("zsje"), gift},
                     {QStringLiteral("rq"), date},
                     {QStringLiteral("sj"), time},
                     {QStringLiteral("czy"), OperatorName},
                     {QStringLiteral("memo"), MEMO->text()},
                     {QStringLiteral("wtsh"), QStringLiteral("IC") + serial.right(8)},
                     {QStringLiteral("bz"), QStringLiteral("购买充值服务卡，赠送积分") + QString::number(points) +
                                                QStringLiteral("分")},
                     {QStringLiteral("updaterq"), stamp}};
    const SqlBatch batch = CardIssueStatements(row, recharge, gift, points);
    // Card and batch are handed over together; on failure the dialog stays open and the number is
    // checked again for the next attempt.
    if (!WriteCardAndStore(card, batch, QStringLiteral("充值服务卡信息保存出错！  "))) {
        // Another workstation may have stored the number between the check and the save.
        CardNumberFree(ICBH, proposal_);
        return false;
    }
    ShowInfo(QStringLiteral("充值服务卡信息保存成功！  "));
    return true;
}

} // namespace tarvik
