/*
 * Books money onto a stored-value card, or takes it back, for the row that is current in the
 * list's dataset. The boxes are filled from that row when the dialog is shown; on confirmation the
 * card in the reader is compared with the row before any amount is worked out. The new totals
 * start from the row's figures, not from those on the card. The card's fields and the SQL batch
 * are both complete before WriteCardAndStore gets them, so card and row carry the same amounts.
 */
#include "devices/Icgl_cz_u.h"

#include "core/pub.h"
#include "core/pubdevices.h"
#include "devices/Icgl_u.h"
#include "devices/cardsave.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/errorboundary.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

TIcgl_cz_f::TIcgl_cz_f(QWidget* parent) : CardRowDialog(QStringLiteral("Icgl_cz_f"), QStringLiteral("服务卡充值"), parent) {
    ICBH = addBox("卡号", "ICBH", false);
    KYYE = addBox("余额", "KYYE", false);
    ICLB = addBox("类别", "ICLB", false);
    KHMC = addBox("客户名称", "KHMC", false);
    KHJB = addBox("客户级别", "KHJB", false);
    CPH = addBox("车牌号", "CPH", false);
    CZJE = addBox("充值金额", "CZJE", true);
    ZSJE = addBox("充值赠送", "ZSJE", true);
    Reverse_chk = new QCheckBox(QStringLiteral("反充值"), this);
    Reverse_chk->setObjectName(QStringLiteral("Reverse_chk"));
    form_->addRow(QString(), Reverse_chk);
    finishLayout(QStringLiteral("取消(Esc)"));
}

// Each show refills the boxes and puts both amounts back to 0, so figures typed earlier are not
// booked a second time by accident.
void TIcgl_cz_f::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ClientDataSet* ds = cards();
    if (!ds || ds->IsEmpty()) return;
    ICBH->setText(text("ICBH"));
    KYYE->setText(QString::number(ds->FieldByName(QStringLiteral("KYYE")).AsFloat(), 'f', 2));
    ICLB->setText(CardCategoryText(text("ICLB")));
    KHMC->setText(text("KHMC"));
    KHJB->setText(text("KHJB"));
    CPH->setText(text("CPH"));
    CZJE->setText(QStringLiteral("0"));
    ZSJE->setText(QStringLiteral("0"));
    CZJE->setFocus();
}

// Every refusal returns before the first write; true means that both the card and the batch went
// through.
bool TIcgl_cz_f::recharge() {
    ClientDataSet* ds = cards();
    if (!ds || ds->IsEmpty()) return false;
    // A replaced card carries no money any more: its replacement does.
    if (!text("BBKID").isEmpty()) {
        ShowWarning(QStringLiteral("此卡已补卡，不能充值！  "));
        return false;
    }
    // ReadCard answers with a text: kCardRead stands for success, anything else is the message to
    // show.
    const QString read = ReadCard(ICCardParameter);
    if (read != kCardRead) {
        ShowError(read);
        return false;
    }
    const CardFields inReader = LastCard();
    if (inReader.ICLB == QLatin1String("3")) {
        ShowWarning(QStringLiteral("打折卡不能充值！  "));
        return false;
    }
    if (inReader.DPH.isEmpty()) {
        ShowWarning(QStringLiteral("此卡是空白卡，不能充值！  "));
        return false;
    }
    // The blank test above has to come first: an empty DPH on the card and in the row would count
    // as equal here.
    if (inReader.DPH != text("DPH")) {
        ShowWarning(QStringLiteral("此卡信息不正确，不能充值！  "));
        return false;
    }
    const double amount = CZJE->text().trimmed().toDouble(), gift = ZSJE->text().trimmed().toDouble();
    if (amount == 0) {
        ShowWarning(QStringLiteral("充值金额不能为零，请重新输入！  "));
        CZJE->setFocus();
        return false;
    }
    // A reversal takes back what a recharge gave; the money records of a reversal are negative.
    const double sign = Reverse_chk->isChecked() ? -1 : 1;
    // LJCZYE moves by the amount alone, KYYE by amount and gift. With LJCZYE 500, KYYE 300, amount
    // 200 and gift 20 a recharge gives 700 and 520, a reversal 300 and 80.
    const double total = ds->FieldByName(QStringLiteral("LJCZYE")).AsFloat() + sign * amount;
    const double balance = ds->FieldByName(QStringLiteral("KYYE")).AsFloat() + sign * (amount + gift);
    if (balance < 0) {
        ShowWarning(QStringLiteral("充值后余额不能小于零！  "));
        CZJE->setFocus();
        return false;
    }
    const CardMoment now = CardNow();
    // The whole field set comes from the row and only four fields are replaced, so the rest is
    // written as the row has it.
    CardFields card = CardFromRow(*ds);
    card.LJCZYE = QString::number(total, 'f', 2);
    card.KYYE = QString::number(balance, 'f', 2);
    card.ZJCZRQ = now.date;
    card.ZJCZSJ = now.time;
    const QString serial = text("IDNO");
    // One list serves all statements. wtsh takes the last eight characters of the serial:
    // "0012345678" gives "IC12345678".
    const Params values{{QStringLiteral("fwzh"), DealerCode},
                        {QStringLiteral("fc"), text("FC")},
                        {QStringLiteral("idno"), serial},
                        {QStringLiteral("ljczye"), total},
                        {QStringLiteral("kyye"), balance},
                        {QStringLiteral("czje"), sign * amount},
                        {QStringLiteral("zsje"), sign * gift},
                        {QStringLiteral("rq"), now.date},
                        {QStringLiteral("sj"), now.time},
                        {QStringLiteral("czy"), OperatorName},
                        {QStringLiteral("wtsh"), QStringLiteral("IC") + serial.right(8)},
                        {QStringLiteral("cph"), text("CPH")},
                        {QStringLiteral("khmc"), text("KHMC")},
                        {QStringLiteral("khh"), text("KHH")},
                        {QStringLiteral("updaterq"), now.stamp}};
    SqlBatch batch;
    auto add = [&batch, &values](const QString& sql) { batch.append({sql, ParamsUsedBy(sql, values)}); };
    // LJCZYE and KYYE are set to the finished totals, CZJE and ZSJE to the signed amounts of this
    // booking alone. The coalesce lets an empty :fc match a row whose FC is null.
    add(QStringLiteral("update T_ICXX set LJCZYE = :ljczye, KYYE = :kyye, CZJE = :czje, ZSJE = :zsje, ZJCZRQ = :rq, "
                       "ZJCZSJ = :sj, CZJBR = :czy where FWZH = :fwzh and coalesce(FC, '') = :fc and IDNO = :idno"));
    add(CardMoneyStatement(QStringLiteral(":czje"), QStringLiteral("现金"), QStringLiteral("服务卡充值")));
    // The test looks at the gift as typed, without the sign, so a reversal with gift 20 books a
    // record of -20.
    if (gift > 0) add(CardMoneyStatement(QStringLiteral(":zsje"), QStringLiteral("赠送"), QStringLiteral("充值赠送")));
    if (!WriteCardAndStore(card, batch, QStringLiteral("充值服务卡充值失败，请重试！  "))) return false;
    ShowInfo(QStringLiteral("充值服务卡充值成功！  "));
    return true;
}

} // namespace tarvik
