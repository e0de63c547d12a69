/*
 * Replaces a customer's stored-value card: it shows the old card's row, takes a fee and a new
 * number, and puts the same customer data on a new card and in a new row. showEvent fills the
 * boxes from the current row and proposes a number, which reissue checks later. reissue finishes
 * its checks before it builds the card contents and the SQL batch, then hands both to
 * WriteCardAndStore in one call. The old row stays in T_ICXX and points to the new card's serial.
 */
#include "devices/Icgl_bk_u.h"

#include "core/pub.h"
#include "core/pubdevices.h"
#include "devices/Icgl_u.h"
#include "devices/cardsave.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/errorboundary.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

TIcgl_bk_f::TIcgl_bk_f(QWidget* parent) : CardRowDialog(QStringLiteral("Icgl_bk_f"), QStringLiteral("补办充值服务卡"), parent) {
    ICBH = addBox("卡号", "ICBH", false);
    KYYE = addBox("余额", "KYYE", false);
    ICLB = addBox("类别", "ICLB", false);
    KHMC = addBox("客户名称", "KHMC", false);
    CPH = addBox("车牌号", "CPH", false);
    KYJF = addBox("可用积分", "KYJF", false);
    BKFY = addBox("补卡费用", "BKFY", true);
    XKBH = addBox("新卡编号", "XKBH", true);
    // textEdited reports only typing by the user, so the setText inside does not trigger the
    // handler again.
    connect(XKBH, &QLineEdit::textEdited, XKBH, [this](const QString& text) {
        if (text != text.toUpper()) XKBH->setText(text.toUpper());
    });
    dzkmm_edt = addBox("打折卡密码", "dzkmm_edt", true);
    yzmm_edt = addBox("验证密码", "yzmm_edt", true);
    for (QLineEdit* b : {dzkmm_edt, yzmm_edt})
        b->setEchoMode(QLineEdit::Password);
    // The labels are kept so that showEvent can hide them together with their password boxes.
    passwordLabel_ = qobject_cast<QLabel*>(form_->labelForField(dzkmm_edt));
    repeatLabel_ = qobject_cast<QLabel*>(form_->labelForField(yzmm_edt));
    form_->addRow(new QLabel(QStringLiteral("请将新卡放在读卡器上。"), this));
    finishLayout(QStringLiteral("取消"));
}

void TIcgl_bk_f::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ClientDataSet* ds = cards();
    if (!ds || ds->IsEmpty()) return;
    ICBH->setText(text("ICBH"));
    KYYE->setText(QString::number(ds->FieldByName(QStringLiteral("KYYE")).AsFloat(), 'f', 2));
    ICLB->setText(CardCategoryText(text("ICLB")));
    KHMC->setText(text("KHMC"));
    CPH->setText(text("CPH"));
    KYJF->setText(text("KYJF"));
    // Only category "3" carries a password; reissue makes the same test before it checks the two
    // boxes.
    const bool discount = text("ICLB") == QLatin1String("3");
    for (QWidget* w : {static_cast<QWidget*>(dzkmm_edt), static_cast<QWidget*>(yzmm_edt),
                       static_cast<QWidget*>(passwordLabel_), static_cast<QWidget*>(repeatLabel_)})
        if (w) w->setVisible(discount);
    RunGuarded([this] {
        // The proposed number is remembered beside the editable box, because CardNumberFree takes
        // both.
        proposal_ = NextCardNumber();
        XKBH->setText(proposal_);
    });
    BKFY->setFocus();
}

bool TIcgl_bk_f::reissue() {
    ClientDataSet* ds = cards();
    if (!ds || ds->IsEmpty()) return false;
    // A filled BBKID means this row already has a successor. The batch below fills it, so a card
    // can be replaced once, and its replacement is the one to replace next.
    if (!text("BBKID").isEmpty()) {
        ShowWarning(QStringLiteral("此卡已补卡，不能再补卡！  "));
        return false;
    }
    const QString oldSerial = text("IDNO");
    const QString serial = ReadCardSerial(ICCardParameter);
    // The old card itself on the reader would leave two rows of one serial.
    if (serial.isEmpty() || serial == oldSerial) {
        ShowInfo(serial.isEmpty() ? QStringLiteral("读卡器寻卡失败！  ") : QStringLiteral("请将新卡放在读卡器上。"));
        return false;
    }
    if (CardSerialRegistered(serial)) return false;
    const bool discount = text("ICLB") == QLatin1String("3");
    if (discount && !CheckCardPasswords(dzkmm_edt, yzmm_edt)) return false;
    // A blank box converts to 0, which means no charge and no money row.
    const double fee = BKFY->text().trimmed().toDouble();
    if (fee < 0) {
        ShowWarning(QStringLiteral("补卡费用不能为负数！  "));
        BKFY->setFocus();
        return false;
    }
    if (!CardNumberFree(XKBH, proposal_)) return false;
    // Taken once, so the card and the rows carry the same date and time.
    const CardMoment now = CardNow();
    CardFields card = CardFromRow(*ds);
    // These changes mirror the insert below: points and top-up dates become today and the last
    // deduction is cleared. Change both places together, or the card and its row will disagree.
    card.JFRQ = now.date;
    card.ZJCZRQ = now.date;
    card.ZJCZSJ = now.time;
    card.ZJKKRQ.clear();
    card.ZJKKSJ.clear();
    card.Password = discount ? dzkmm_edt->text() : QString();
    card.FKRQ = now.date;
    card.FKR = OperatorName.trimmed();
    // One pool of values serves all statements. oldfc is compared with coalesce(FC, ''), so a row
    // with a null branch is still found. wtsh is "IC" and the last eight digits of the old serial:
    // 1234567890 gives "IC34567890".
    const Params values{{QStringLiteral("fwzh"), DealerCode},
                        {QStringLiteral("fc"), BranchCode},
                        {QStringLiteral("oldfc"), text("FC")},
                        {QStringLiteral("idno"), serial},
                        {QStringLiteral("oldidno"), oldSerial},
                        {QStringLiteral("icbh"), XKBH->text().trimmed()},
                        {QStringLiteral("fee"), fee},
                        {QStringLiteral("rq"), now.date},
                        {QStringLiteral("sj"), now.time},
                        {QStringLiteral("czy"), OperatorName},
                        {QStringLiteral("wtsh"), QStringLiteral("IC") + oldSerial.right(8)},
                        {QStringLiteral("cph"), text("CPH")},
                        {QStringLiteral("khmc"), text("KHMC")},
                        {QStringLiteral("khh"), text("KHH")},
                        {QStringLiteral("updaterq"), now.stamp}};
    SqlBatch batch;
    // Each statement receives only the parameters that its own text uses.
    auto add = [&batch, &values](const QString& sql) { batch.append({sql, ParamsUsedBy(sql, values)}); };
    add(CardNumberTakeStatement());
    // The new row copies the old one's customer, discounts, points and money.
    add(QStringLiteral(
        "insert into T_ICXX (FWZH, FC, IDNO, ICBH, ICLB, DPH, CPH, KHH, CL_DM, KHMC, KHJB, GFYH, CLYH, LJJF, KYJF, JFRQ, "
        "LJCZYE, KYYE, ZJCZRQ, ZJCZSJ, ZJKKRQ, ZJKKSJ, ZT, FKR, FKRQ, FKSJ, BBKID, MEMO) select :fwzh, :fc, :idno, :icbh, "
        "ICLB, DPH, CPH, KHH, CL_DM, KHMC, KHJB, GFYH, CLYH, LJJF, KYJF, :rq, LJCZYE, KYYE, :rq, :sj, '', '', '1', :czy, "
        ":rq, :sj, BBKID, MEMO from T_ICXX where FWZH = :fwzh and coalesce(FC, '') = :oldfc and IDNO = :oldidno"));
    // Must follow the insert, which copies BBKID from the old row while it is still empty. The
    // other way round, the new row would inherit its own serial there and count as already
    // replaced.
    add(QStringLiteral("update T_ICXX set ZT = '2', BBKID = :idno where FWZH = :fwzh and coalesce(FC, '') = :oldfc and "
                       "IDNO = :oldidno"));
    if (fee > 0) add(CardMoneyStatement(QStringLiteral(":fee"), QStringLiteral("现金"), QStringLiteral("补卡费用")));
    if (!WriteCardAndStore(card, batch, QStringLiteral("充值服务卡补办失败！  "))) {
        // Another workstation may have stored the number between the check and the save.
        CardNumberFree(XKBH, proposal_);
        return false;
    }
    ShowInfo(QStringLiteral("充值服务卡补办成功！  "));
    return true;
}

} // namespace tarvik
