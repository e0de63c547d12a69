// The finance steps of payment processing: the save (advance or actual amounts), 收清, 结帐, 结审,
// 交货, 撤销, the mortgage arrival, the deposit, 合计, and the payouts. Each step that writes
// receipts and contract amounts applies the contract row and the receipt rows together: one server
// transaction, all or nothing.
#include "contracts/htsk.h"
#include "contracts/htsql.h"
#include "contracts/xsht.h"
#include "contracts/xskp.h"
#include "core/datam.h"
#include "core/functiontree.h"
#include "core/pub.h"
#include "core/pubsales.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/applyerrors.h"
#include "platform/data/applytogether.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/failurewords.h"

#include <QComboBox>
#include <QLineEdit>

namespace tarvik {

namespace {


ClientDataSet* contract() {
    return dm->cds_xsht;
}

// Walks the rows of ds from the first; body answers false to stop.
template <class F> void eachRow(ClientDataSet* ds, F body) {
    // The loop moves on only when the body left the row count unchanged. After a delete the
    // following row is already current: with A, B, C and B deleted, the count falls from 3 to 2
    // and the cursor stands on C, which a further Next() would skip.
    for (ds->First(); !ds->Eof();) {
        const int before = ds->RecordCount();
        if (!body()) return;
        if (ds->RecordCount() == before) ds->Next();
    }
}

QString stepFieldText(ClientDataSet* ds, const char* field) {
    return ds->FieldByName(QString::fromLatin1(field)).AsString().trimmed();
}

} // namespace

// ---------------------------------------------------------------- shared steps

bool Txskpf::storeStep(const QVector<ClientDataSet*>& datasets) {
    // An answer other than 0 and an exception both end as false, so a caller needs only one
    // failure branch. The callers post the contract row before they come here.
    try {
        return ApplyUpdatesTogether(datasets, 0) == 0;
    } catch (const Error& e) {
        LogCaught();
        // A refusal that RefusalTold() reports as already told is not shown twice; the step's own
        // failure message still follows from the caller.
        if (!RefusalTold(e)) ShowError(e.message()); // a refusal: told as received
        return false;
    }
}

void Txskpf::reopenContract() {
    ClientDataSet* c = contract();
    // The number is taken before the dataset closes, so the search below does not depend on the
    // rows while they are being replaced.
    const QString number = htbh();
    c->Close();
    c->Open();
    // Reopening may change the order or the content of the list, so the row is looked up again by
    // number and dealer together.
    for (c->First(); !c->Eof(); c->Next())
        if (stepFieldText(c, "htbh") == number && stepFieldText(c, "jxsh") == DealerCode) return;
    // The contract is no longer in the list. The cursor then stands on a different contract or on
    // none, so a caller that goes on working must compare the number first, as save() does.
    c->First();
}

void Txskpf::refreshAfterStore() {
    // The contract row is restored first, then its receipts are loaded by number.
    reopenContract();
    LoadContractReceipts(htbh());
}

bool Txskpf::closeAfterStep() {
    // Set before accept() so that a calling step can tell the form is already finished: save()
    // tests it after markAdvance(), and settle() after deliver().
    closing_ = true;
    accept();
    return true;
}

// Writes the approver, level and state for a finance step into the contract row. It does not post;
// the caller does that, so these fields are stored in the same transaction as the step itself.
void Txskpf::applyApprovalLevel(const QString& step, bool correctedResubmit) {
    PrivateQuery flow;
    // If the dealer's SHLC parameter cannot be read, the approval fields stay as they are and the
    // step goes on without them.
    if (!flow.open(HtskSql("dealer_parameter"),
                   {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("bh"), QStringLiteral("SHLC")}}))
        return;
    ClientDataSet* c = contract();
    int level = int(AmountOf(c, "dsjb"));
    // A contract that has no level yet starts at level 1.
    if (level == 0) level = 1;
    PrivateQuery approver;
    if (!approver.open(HtskSql("approval_level"), {{QStringLiteral("lb"), S("销售")},
                                                   {QStringLiteral("nr"), step},
                                                   {QStringLiteral("shjb"), level}}))
        return;
    editContract();
    // The old state has to be read before it is overwritten below. With correctedResubmit, a dszt
    // of "2" becomes "4"; every other case becomes "1". markAdvance() passes true, settle() passes
    // false.
    const bool resubmit = correctedResubmit && ContractText("dszt") == QLatin1String("2");
    c->FieldByName(QStringLiteral("dsr")).SetAsString(approver.text(QStringLiteral("shjs")));
    c->FieldByName(QStringLiteral("dsjb")).SetAsInteger(level);
    c->FieldByName(QStringLiteral("dszw")).SetAsString(approver.text(QStringLiteral("shzw")));
    c->FieldByName(QStringLiteral("dszt")).SetAsString(resubmit ? QStringLiteral("4") : QStringLiteral("1"));
    c->FieldByName(QStringLiteral("dshj")).SetAsString(step);
}

// What the receipt entry gives every row of a step: the contract number, 摘要, the time, 收款人,
// 付款人 (else the customer) and 备注.
ReceiptCommon Txskpf::entryCommon(const QString& stamp) const {
    // A payer field holding only blanks counts as empty and gives the customer's name yhmc.
    const QString payer = fkr_edt->text().trimmed().isEmpty() ? ContractText("yhmc") : fkr_edt->text();
    return ReceiptCommon{htbh(), Edit5->currentText(), stamp, Edit2->text(), payer, Edit3->text()};
}

// ---------------------------------------------------------------- 保存 / 收款

// Not the platform save: a question first, and each finance step stores contract and receipts its own way.
void Txskpf::save() {
    if (!contractHasRows()) return;
    const QString number = htbh();
    // Dealers whose code begins with "ZO" may collect money only after the accessories of the
    // contract are cleared. Contracts without decoration lines skip both tests.
    if (DealerCode.startsWith(QLatin1String("ZO"))) {
        PrivateQuery lines;
        lines.open(HtskSql("decoration_count"),
                   {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("htbh"), number}});
        if (lines->FieldByName(QStringLiteral("n")).AsInteger() > 0) {
            // First test: it applies only while system parameter ZS is "1", and it needs ypqrzt to
            // be "1".
            if (SystemParameter(QStringLiteral("ZS")) == QLatin1String("1") &&
                ContractText("ypqrzt") != QLatin1String("1"))
                return ShowInfo(S("该单据用品部还未确认，不能进行收款操作。"));
            PrivateQuery zhcl;
            zhcl.open(HtskSql("dealer_parameter"),
                      {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("bh"), QStringLiteral("ZHCL")}});
            // Second test: it applies only while the dealer's own ZHCL parameter is "1", and it
            // needs a finished accessory sale for this contract.
            if (zhcl.text(QStringLiteral("mc")) == QLatin1String("1") &&
                !QueryHasRows(HtSql("accessory_sale_finished"),
                              {{QStringLiteral("fwzh"), DealerCode}, {QStringLiteral("htbh"), number}}))
                return ShowInfo(S("该单据用品还未确认出库，不能进行收款操作。请联系用品部点击出库确认。"));
        }
    }
    if (!CheckQX(QStringLiteral("xsht"), QStringLiteral("dsr"), number, true)) return;
    // A deposit is taken once. With dj 5000, a yfk of 5000 or more is refused here, while a yfk of
    // 3000 goes on.
    if (DepositMode == QLatin1String("1") && AmountOf(contract(), "yfk") - AmountOf(contract(), "dj") >= 0)
        return ShowInfo(S("该合同定金已经收取。"));
    if (!AskYesNo(S("确认对此车进行收款？"))) return;
    // The finance state picks the step: "1" stores advance receipts, "2" stores the actual
    // amounts. In any other state nothing is written.
    const QString cwzt = ContractText("cwzt");
    if (cwzt == QLatin1String("1"))
        saveAdvance();
    else if (cwzt == QLatin1String("2"))
        saveActual();
}

// Appends the receipt rows, adjusts the paid and owed amounts of the contract, and stores both
// together. ReceiptMode "1" writes one receipt line per advance category; otherwise there are up
// to three payments under the single word 预收.
void Txskpf::saveAdvance() {
    ClientDataSet* c = contract();
    const std::pair<const char*, const char*> required[] = {
        {"ysck", "预收车款不能为空。"},    {"ysbxf", "预收保险费不能为空。"},
        {"yszsf", "预收装潢费不能为空。"}, {"ysspf", "预收上牌费不能为空。"},
        {"ysqtf", "预收其它费不能为空。"}, {"ysdksxf", "预收贷款手续费不能为空。"}};
    for (const auto& r : required) {
        // Only a blank amount stops the save; an entered zero is accepted.
        if (IsBlank(c, r.first)) return ShowInfo(S(r.second));
        // This is a notice only: the loop continues and the amount is stored as entered.
        if (qstrcmp(r.first, "ysbxf") == 0 && ContractText("bxfkfs") != S("代收") && AmountOf(c, "ysbxf") > 0)
            ShowInfo(S("不是代收保费，预收保险费应为零。"));
    }
    // These stay 0 unless ReceiptMode is "0" and the field is filled, so the sums below can add
    // them without a condition.
    double second = 0, third = 0;
    if (ReceiptMode == QLatin1String("0")) {
        if (!sk2_edt->text().trimmed().isEmpty()) {
            if (fkfs2_cmb->currentText().trimmed().isEmpty()) return ShowInfo(S("付款方式2不能为空。"));
            second = editAmount(sk2_edt);
        }
        if (!sk3_edt->text().trimmed().isEmpty()) {
            if (fkfs3_cmb->currentText().trimmed().isEmpty()) return ShowInfo(S("付款方式3不能为空。"));
            third = editAmount(sk3_edt);
        }
    }
    const bool byCategory = ReceiptMode == QLatin1String("1");
    if (byCategory) {
        // The total is recalculated before Edit1 is read, so the zero test sees the category
        // amounts as they stand now.
        recalcAdvanceTotal();
        const QString t = Edit1->text().trimmed();
        if (t.isEmpty() || t == QLatin1String("0.00")) {
            Edit1->setFocus();
            return ShowInfo(S("本次收款为零,不能收款！"));
        }
    }
    const double now = editAmount(Edit1);

    QString date, time;
    GetServerDate(&date, &time);
    // All lines of this save share one server stamp, payee, payer and remark.
    const ReceiptCommon common = entryCommon(date + time);
    const QString method = ComboBox2->currentText(), bank = bank_cmb->currentText();
    QVector<ReceiptLine> lines;
    if (!byCategory) {
        lines = {{S("预收"), now, method, bank},
                 {S("预收"), second, fkfs2_cmb->currentText(), bank2_cmb->currentText()},
                 {S("预收"), third, fkfs3_cmb->currentText(), bank3_cmb->currentText()}};
    } else {
        // The line is labelled with the category word plus "-预收". undo() and printVouchers()
        // recognise advance receipts by that text, so it has to stay the same in all three places.
        for (const AdvanceCategory& cat : AdvanceCategories())
            lines.append({S(cat.word) + S("-预收"), AmountOf(c, cat.advance), method, bank});
    }
    ClientDataSet* receipts = dm->cds_htsk;
    // The receipt dataset must be open before rows can be appended to it.
    if (!receipts->Active()) LoadContractReceipts(htbh());
    AppendReceiptLines(receipts, u'S', common, lines);

    editContract();
    try {
        PrivateQuery paid;
        paid.open(HtskSql("paid"), {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("htbh"), htbh()}});
        // The paid amount is read from the server and not from the row on screen, so receipts
        // stored since the row was loaded are counted too.
        const double stored = paid->FieldByName(QStringLiteral("yfk")).AsFloat();
        const double ygzje = AmountOf(c, "ygzje");
        if (!byCategory) {
            // Example: stored 10000, payments 5000, 2000 and 0, ygzje 50000. Then yfk becomes
            // 17000 and qkje 33000, and the two still add up to ygzje.
            setAmount("yfk", now + stored + second + third);
            setAmount("qkje", ygzje - stored - now - second - third);
        } else {
            // By category, the new money is the category total yszje, and it is added to the
            // stored amount in the same way.
            const double yszje = AmountOf(c, "yszje");
            setAmount("yfk", yszje + stored);
            setAmount("qkje", ygzje - yszje - stored);
        }
    } catch (const Error&) {
        ShowInfo(FailureWords(S("余款计算失败。")));
    }
    editContract();
    c->FieldByName(QStringLiteral("UpdateRQ")).SetAsString(GetServerTimeText());
    // The edit has to be posted before the contract row can go to the server with the receipts.
    c->Post();
    if (!storeStep({c, receipts})) {
        // Nothing was stored: the receipts of this attempt go, so that the next save does not double them.
        receipts->CancelUpdates();
        return ShowInfo(S("收款信息保存失败。"));
    }
    // The deposit is stored, so the next save on this form must not be tested as a deposit again.
    DepositMode = QStringLiteral("0");
    // Reloading first makes the comparison below use the stored amounts.
    refreshAfterStore();
    ShowInfo(S("收款信息保存成功。"));
    // Equal amounts count as fully paid. Declining the question closes the form; accepting it runs
    // 收清 straight away.
    if (!(AmountOf(contract(), "ygzje") > AmountOf(contract(), "yfk"))) {
        if (!AskYesNo(S("该车预收款已收完，是否将此车标记为\"已预收\"？"))) {
            closeAfterStep();
            return;
        }
        // The operator has just agreed, so markAdvance() skips its own question.
        AutoMarkAdvance = QStringLiteral("1");
        markAdvance();
        // markAdvance() can also return without closing, for instance when the permission check or
        // the store fails; the form then carries on below.
        if (closing_) return;
    }
    reopenContract();
    // After the reopen another contract may be current. The controls are set up again only if it
    // is still this one; otherwise the form closes.
    if (contractHasRows() && stepFieldText(contract(), "htbh") == htbh())
        InitSate();
    else
        closeAfterStep();
}

// Stores the actual amounts and the resulting difference, but adds no receipt and leaves cwzt at
// "2". The money itself is booked by settle().
void Txskpf::saveActual() {
    ClientDataSet* c = contract();
    // A notice only; the save continues.
    if (ContractText("bxfkfs") != S("代收") && AmountOf(c, "sjbxf") > 0)
        ShowInfo(S("不是代收保费，实际保险费应为零。"));
    recalcActualTotal();
    double tkje = 0;
    // A positive tkje is still to be collected, a negative one is to be paid back. Advances of
    // 100000 and 5000 against actuals of 98000 and 6000 give -2000 + 1000 = -1000.
    for (const AdvanceCategory& cat : AdvanceCategories())
        tkje += AmountOf(c, cat.actual) - AmountOf(c, cat.advance);
    editContract();
    c->FieldByName(QStringLiteral("UpdateRQ")).SetAsString(GetServerTimeText());
    setAmount("tkje", tkje);
    c->Post();
    if (!storeStep({c, dm->cds_htsk})) return ShowInfo(S("收款信息保存失败。"));
    refreshAfterStore();
    ShowInfo(S("收款信息保存成功。"));
    closeAfterStep();
}

// ---------------------------------------------------------------- 收清

void Txskpf::markAdvance() {
    // Moves the contract from state "1" to "2": the advances become the starting values of the
    // actual amounts, and the approval for this step is set.
    if (!CheckQX(QStringLiteral("xsht"), QStringLiteral("dsr"), htbh(), true)) return;
    if (!contractHasRows()) return;
    if (AutoMarkAdvance != QLatin1String("1") && !AskYesNo(S("您确实要将此车标记为款项\"已预收\"吗？")))
        return;
    ClientDataSet* c = contract();
    const bool byCategory = ReceiptMode == QLatin1String("1");
    // By category, the paid amount must reach the advance total yszje; otherwise it must reach
    // ygzje. An exact match is enough.
    if (!byCategory ? AmountOf(c, "ygzje") > AmountOf(c, "yfk") : AmountOf(c, "yfk") < AmountOf(c, "yszje"))
        return ShowInfo(S("未交足预收款项。"));
    editContract();
    if (byCategory) {
        // The category advances are replaced by what the receipts really add up to. The order of
        // AdvanceCategories() must match the first entries of AdvanceSums, because the loop pairs
        // them by index; entry 6 is the total.
        AdvanceSums = SumAdvanceReceipts(htbh());
        for (size_t i = 0; i < AdvanceCategories().size(); ++i)
            setAmount(AdvanceCategories()[i].advance, AdvanceSums[i]);
        setAmount("yszje", AdvanceSums[6]);
    }
    c->FieldByName(QStringLiteral("cwzt")).SetAsString(QStringLiteral("2"));
    copyEstimatesToActuals();
    // This runs after the advances were replaced above, so the actuals take the corrected values.
    // Until someone edits an actual amount, each category has a difference of zero.
    for (const AdvanceCategory& cat : AdvanceCategories())
        setAmount(cat.actual, AmountOf(c, cat.advance));
    setAmount("sjzje", AmountOf(c, "yszje"));
    // Passing true lets a contract with dszt "2" come back as a corrected resubmission.
    applyApprovalLevel(S("预收处理"), true);
    c->FieldByName(QStringLiteral("UpdateRQ")).SetAsString(GetServerTimeText());
    c->Post();
    if (!storeStep({c, dm->cds_htsk})) return ShowInfo(S("该车标记为\"已预收\"时出现故障。"));
    // Told before the refresh: a list of contracts not yet pre-received no longer holds this one,
    // and the form would show another contract under this number while the message is up.
    ShowInfo(S("该车已标记为\"已预收\"。"));
    refreshAfterStore();
    closeAfterStep();
}

// ---------------------------------------------------------------- 结帐, 结审, 交货

void Txskpf::settle() {
    // Books the difference between actual and advance amounts as receipts, moves the contract to
    // state "3" and may lead on to the delivery.
    if (!CheckQX(QStringLiteral("xsht"), QStringLiteral("dsr"), htbh(), true)) return;
    if (!contractHasRows()) return;
    if (!AskYesNo(S("您确实要将此车标记为款项\"已结帐\"吗？"))) return;
    ClientDataSet* c = contract();
    QString date, time;
    GetServerDate(&date, &time);
    editContract();
    QVector<ReceiptLine> lines;
    double settled = 0;
    const QString method = ComboBox2->currentText(), bank = bank_cmb->currentText();
    if (ReceiptMode != QLatin1String("1")) {
        // One line covers the whole difference. With sjzje 104000 and yszje 105000, settled is
        // -1000 and the line is a 退款; a difference of exactly zero is labelled 退款 as well.
        settled = AmountOf(c, "sjzje") - AmountOf(c, "yszje");
        lines.append({settled > 0 ? S("补款") : S("退款"), settled, method, bank});
    } else {
        // Here each category gets its own line, so one settlement can hold both 补款 and 退款 rows;
        // settled is their net sum.
        for (const AdvanceCategory& cat : AdvanceCategories()) {
            const double diff = AmountOf(c, cat.actual) - AmountOf(c, cat.advance);
            lines.append({S(cat.word) + (diff > 0 ? S("-补款") : S("-退款")), diff, method, bank});
            settled += diff;
        }
    }
    const ReceiptCommon common = entryCommon(date + time);
    ClientDataSet* receipts = dm->cds_htsk;
    if (!receipts->Active()) LoadContractReceipts(htbh());
    AppendReceiptLines(receipts, u'S', common, lines);
    editContract();
    // undo() takes the settlement back by this amount, so tkje must equal what is added to yfk
    // below.
    setAmount("tkje", settled);
    c->FieldByName(QStringLiteral("cwzt")).SetAsString(QStringLiteral("3"));
    c->FieldByName(QStringLiteral("jssj")).SetAsString(date + time);
    // yfk rises and qkje falls by the same amount, so their sum does not change. A negative
    // settled moves both the other way.
    setAmount("yfk", AmountOf(c, "yfk") + settled);
    setAmount("qkje", AmountOf(c, "qkje") - settled);
    // Passing false means the approval starts with dszt "1", whatever it was before.
    applyApprovalLevel(S("结帐处理"), false);
    c->FieldByName(QStringLiteral("UpdateRQ")).SetAsString(GetServerTimeText());
    c->Post();
    if (!storeStep({c, receipts})) {
        // The appended settlement rows are dropped, so another attempt does not book them twice.
        receipts->CancelUpdates();
        return ShowInfo(S("该车标记为\"已结帐\"时出现故障。"));
    }
    // The message and the delivery read this contract before the refresh, which may leave it out
    // of the list (see markAdvance).
    ShowInfo(S("该车已标记为\"已结帐\"。"));
    // Delivery is offered only for business other than new car sales that is not yet delivered.
    // deliver() asks once more before it writes.
    if (ContractText("zt") != QLatin1String("4") && ContractText("ywlx") != S("新车销售") &&
        AskYesNo(S("是否要对该客户进行交货处理？")))
        deliver();
    refreshAfterStore();
    // A successful deliver() has already closed the form; a refused or failed one leaves that to
    // this line.
    if (!closing_) closeAfterStep();
}

// Moves the contract to state "4". No amounts or receipts change, so afterwards only the contract
// list is reopened.
void Txskpf::audit() {
    if (!contractHasRows()) return;
    if (!AskYesNo(S("您确实要将此车标记为款项\"已结审\"吗？"))) return;
    ClientDataSet* c = contract();
    editContract();
    c->FieldByName(QStringLiteral("cwzt")).SetAsString(QStringLiteral("4"));
    c->FieldByName(QStringLiteral("UpdateRQ")).SetAsString(GetServerTimeText());
    c->Post();
    if (!storeStep({c, dm->cds_htsk})) return ShowInfo(S("该车标记为\"已结审\"时出现故障。"));
    ShowInfo(S("该车已标记为\"已结审\"。"));
    reopenContract();
    closeAfterStep();
}

void Txskpf::deliver() {
    if (!contract()->Active()) return;
    // This is a text comparison: "3" and "4" pass, while a blank or lower state ends here without
    // a message.
    if (ContractText("cwzt") < QLatin1String("3")) return;
    if (ContractText("zt") == QLatin1String("4")) return ShowInfo(S("该订单已交货。"));
    if (!AskYesNo(S("要对该订单进行交货吗？"))) return;
    QString date, time;
    GetServerDate(&date, &time);
    try {
        // The delivery is written straight to the server and not through the contract dataset, so
        // there is no post or apply here, and a failure arrives as an exception.
        ExecuteWith(*dm->cds_tmp, HtskSql("deliver"),
                    {{QStringLiteral("jcrq"), date},
                     {QStringLiteral("jxsh"), DealerCode},
                     {QStringLiteral("htbh"), htbh()}});
    } catch (const Error&) {
        return ShowInfo(FailureWords(S("该订单交货失败")));
    }
    ShowInfo(S("该订单交货成功。"));
    closeAfterStep();
}

// ---------------------------------------------------------------- 撤销

void Txskpf::undo() {
    // Goes back one finance step per call, chosen by cwzt: "4" to "3", "3" to "2", "2" to "1", and
    // in state "1" the marked receipts are removed. Taking a settled contract back to the start
    // therefore needs several calls.
    if (!contractHasRows()) return;
    ClientDataSet* c = contract();
    const QString cwzt = ContractText("cwzt"), zt = ContractText("zt");
    if (cwzt == QLatin1String("4")) {
        // Taking back the audit needs a right of its own, checked before the question.
        if (!CheckCzyQx(QStringLiteral("B040109"))) return;
        if (!AskYesNo(S("您确实要撤消结审吗？"))) return;
        editContract();
        c->FieldByName(QStringLiteral("cwzt")).SetAsString(QStringLiteral("3"));
        c->Post();
        if (!storeStep({c, dm->cds_htsk})) return ShowInfo(S("该车撤消结审时出现故障。"));
        ShowInfo(S("该车已撤消结审。"));
        closeAfterStep();
    } else if (cwzt == QLatin1String("3")) {
        if (!AskYesNo(S("您确实要撤消结帐吗？"))) return;
        editContract();
        // Only a zt of "6" changes, to "5"; other values are kept when the settlement is taken
        // back.
        if (zt == QLatin1String("6")) c->FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("5"));
        c->FieldByName(QStringLiteral("cwzt")).SetAsString(QStringLiteral("2"));
        c->FieldByName(QStringLiteral("jssj")).SetAsString(QString());
        // Read before it is cleared below. With yfk 104000 and tkje -1000, yfk returns to 105000
        // and qkje falls by 1000, the exact reverse of settle().
        const double tkje = AmountOf(c, "tkje");
        setAmount("yfk", AmountOf(c, "yfk") - tkje);
        setAmount("qkje", AmountOf(c, "qkje") + tkje);
        setAmount("tkje", 0);
        c->Post();
        // The settlement, rebate, referral and refund rows go in the same transaction as the contract.
        LoadContractReceipts(htbh());
        ClientDataSet* r = dm->cds_htsk;
        eachRow(r, [r] {
            const QString fklb = stepFieldText(r, "fklb");
            // Matching the ending catches both forms settle() writes: the plain "补款" and "退款", and
            // the ones with a category word in front, such as "装潢费-补款".
            if (fklb.endsWith(S("补款")) || fklb.endsWith(S("退款")) || fklb == S("保险返还") ||
                fklb == S("转介绍费支出"))
                r->Delete();
            return true;
        });
        if (!storeStep({c, r})) {
            // Brings the locally deleted rows back, because the server still has them.
            r->CancelUpdates();
            return ShowInfo(S("该车撤消结帐时出现故障。"));
        }
        ShowInfo(S("该车已撤消结帐。"));
        closeAfterStep();
    } else if (cwzt == QLatin1String("2")) {
        // A delivered contract, or one with a higher zt, cannot go back this way. The comparison
        // is between texts, so it relies on one-digit states.
        if (zt == QLatin1String("4")) return ShowInfo(S("该销售合同已交车，不能撤销预收，请做退车处理！"));
        if (zt > QLatin1String("4")) return ShowInfo(S("该销售合同已退车，不能撤销预收！"));
        if (!AskYesNo(S("您确实要撤消预收吗？"))) return;
        editContract();
        // Clears the planned and actual amounts but leaves yfk, qkje and the receipts alone: the
        // money stays booked, and it is taken back separately in state "1".
        for (const AdvanceCategory& cat : AdvanceCategories()) {
            setAmount(cat.advance, 0);
            setAmount(cat.actual, 0);
        }
        setAmount("yszje", 0);
        setAmount("sjzje", 0);
        for (const ItemTwin& t : ContractItemTwins())
            setAmount(t.actual, 0);
        c->FieldByName(QStringLiteral("cwzt")).SetAsString(QStringLiteral("1"));
        c->FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("1"));
        c->Post();
        if (!storeStep({c, dm->cds_htsk})) return ShowInfo(S("该车撤消预收时出现故障。"));
        ShowInfo(S("该车已撤消预收。"));
        closeAfterStep();
    } else if (cwzt == QLatin1String("1")) {
        if (zt > QLatin1String("4")) return ShowInfo(S("该销售合同已退车，不能撤销预收！"));
        if (!AskYesNo(S("您确实要撤消预收吗？"))) return;
        // This branch does not close the form itself; the method called here does so once the
        // store has succeeded.
        undoAdvanceReceipts();
    }
}

// Takes the receipts marked with √ off the paid amount and deletes them, storing contract and
// receipts together.
void Txskpf::undoAdvanceReceipts() {
    ClientDataSet* c = contract();
    ClientDataSet* r = dm->cds_htsk;
    editContract();
    // The sums run in local variables, so the two refusals below leave the contract's amounts as
    // they were.
    double yfk = AmountOf(c, "yfk"), qkje = AmountOf(c, "qkje");
    int counted = 0, rows = 0;
    bool wrongCategory = false;
    if (r->Active()) {
        for (r->First(); !r->Eof(); r->Next()) {
            ++rows;
            if (stepFieldText(r, "xzbz") != S("√")) continue;
            // One marked row that is not an advance receipt stops the whole undo, even when the
            // other marked rows would qualify.
            if (!stepFieldText(r, "fklb").contains(S("预收"))) {
                wrongCategory = true;
                break;
            }
            const double je = AmountOf(r, "je");
            // A payout counts negative. Marking a receipt of 5000 and a payout of 1000 with yfk at
            // 20000 gives 20000 - 5000 + 1000 = 16000, and qkje rises by 4000.
            const double amount = je > 0 ? je : -AmountOf(r, "zcje");
            yfk -= amount;
            qkje += amount;
            ++counted;
        }
    }
    if (wrongCategory) return ShowInfo(S("请选择正确的付款类别！"));
    if (counted == 0) return ShowInfo(S("请选中需要撤销的收费项目！"));
    setAmount("yfk", yfk);
    setAmount("qkje", qkje);
    if (ReceiptMode == QLatin1String("1")) setAmount("yszje", yfk);
    // With every receipt marked, the amounts are set to their starting values and not to the
    // running sums: nothing paid, all of ygzje owed, and the mortgage confirmation yhqr withdrawn.
    if (counted == rows) {
        for (const AdvanceCategory& cat : AdvanceCategories())
            setAmount(cat.advance, 0);
        setAmount("yszje", 0);
        setAmount("yfk", 0);
        setAmount("qkje", AmountOf(c, "ygzje"));
        c->FieldByName(QStringLiteral("yhqr")).SetAsString(QStringLiteral("0"));
    }
    c->Post();
    // The rows are deleted only after the sums are complete, since the first loop needs them and
    // counts them. The deletions stay local until storeStep().
    eachRow(r, [r] {
        if (stepFieldText(r, "xzbz") == S("√") && stepFieldText(r, "fklb").endsWith(S("预收"))) r->Delete();
        return true;
    });
    if (!storeStep({c, r})) {
        // On failure the deleted rows come back into the list.
        r->CancelUpdates();
        return ShowInfo(S("该车撤消预收时出现故障。"));
    }
    ShowInfo(S("该车撤消预收成功。"));
    closeAfterStep();
}

// ---------------------------------------------------------------- 按揭, 订金, 合计

void Txskpf::mortgageArrived() {
    // Confirms that the bank loan has arrived. In ReceiptMode "0" the loan amount is first entered
    // as a receipt and handed to save().
    if (!contract()->Active()) return;
    if (ContractText("yhqr") == QLatin1String("1")) return ShowInfo(S("该客户的按揭贷款已经被确认。"));
    if (!ContractText("fkfs").contains(S("按揭"))) return ShowInfo(S("不是按揭客户不用确认。"));
    if (!AskYesNo(S("您确认按揭到款了吗？"))) return;
    // Kept before save(), which can reload the list or close the form; the confirmation below must
    // still name this contract.
    const QString number = htbh();
    if (ReceiptMode == QLatin1String("0")) {
        Edit1->setText(QString::number(AmountOf(contract(), "dkje"), 'f', 2));
        const QString bank = ContractText("bank");
        // A bank that the list does not know is added first, so that it can be selected.
        if (bank_cmb->findText(bank) < 0) bank_cmb->addItem(bank);
        bank_cmb->setText(bank);
        Edit5->setCurrentText(S("银行贷款转账"));
        save();
    }
    QString date, time;
    GetServerDate(&date, &time);
    try {
        ExecuteWith(*dm->cds_tmp, HtskSql("mortgage_confirm"),
                    {{QStringLiteral("yhqrr"), OperatorName},
                     {QStringLiteral("yhqrsj"), date + time},
                     {QStringLiteral("jxsh"), DealerCode},
                     {QStringLiteral("htbh"), number}});
    } catch (const Error& e) {
        LogCaught();
        // When the refusal has already been told, only the headline is shown, without repeating
        // the reason.
        return ShowInfo(S("该客户的按揭贷款确认失败，错误原因：") +
                        (RefusalTold(e) ? QString() : e.message()));
    }
    ShowInfo(S("该客户的按揭贷款确认成功。"));
}

// Only prepares the collection: it fills in the agreed deposit and switches DepositMode on.
// Nothing is stored until the operator saves, and save() then refuses a deposit that is already
// paid.
void Txskpf::deposit() {
    if (!contractHasRows()) return;
    ClientDataSet* c = contract();
    if (IsBlank(c, "dj")) return ShowInfo(S("该车无协议订金。"));
    DepositMode = QStringLiteral("1");
    const double dj = AmountOf(c, "dj");
    if (ReceiptMode == QLatin1String("1")) {
        // By category, the whole deposit goes to the car price and the other categories become 0,
        // so a dj of 5000 gives ysck 5000 and yszje 5000.
        for (const AdvanceCategory& cat : AdvanceCategories())
            setAmount(cat.advance, qstrcmp(cat.advance, "ysck") == 0 ? dj : 0);
        setAmount("yszje", dj);
    }
    Edit1->setText(QString::number(dj, 'f', 2));
}

// Adds the single actual items up into the category amounts sjbxf, sjdksxf, sjspf and sjqtf, then
// has the overall total recalculated.
void Txskpf::sumActualItems() {
    if (!contractHasRows()) return;
    ClientDataSet* c = contract();
    const auto sum = [c](std::initializer_list<const char*> fields) {
        double s = 0;
        // Blank items are left out and so count as zero.
        for (const char* f : fields)
            if (!IsBlank(c, f)) s += AmountOf(c, f);
        return s;
    };
    double insurance = sum({"sjjqx", "sjsyx", "sjcsryzrx", "sjccs", "sjqtx", "sjbxbzj"});
    if (!IsBlank(c, "sjbxyhje")) {
        // The insurance discount raises the sum for 是 and lowers it for 否; any other text leaves
        // it out. Items of 4000 and a discount of 300 give 4300 or 3700.
        if (ContractText("bxyhdf") == S("是")) insurance += AmountOf(c, "sjbxyhje");
        if (ContractText("bxyhdf") == S("否")) insurance -= AmountOf(c, "sjbxyhje");
    }
    setAmount("sjbxf", insurance);
    setAmount("sjdksxf", sum({"sjdkf", "sjdygzf", "sjdydbf", "sjdkdcf", "sjdklgj", "sjdkgps", "sjdkzlf",
                              "sjdkdyf", "sjdktx"}));
    double plate = sum({"sjspfwf", "sjzzzf", "sjycf", "sjspjjf", "sjspgbf", "sjspjyf", "sjsptyf", "sjspzcf",
                        "sjspfyf", "sjsplqf", "sjfgmf", "sjsppzf"});
    // These two items belong to the plate fee only when it is collected on behalf of others.
    if (ContractText("spfkfs") == S("代收")) plate += sum({"sjclgzs", "sjpzf"});
    setAmount("sjspf", plate);
    // The cost item qtfcb is subtracted. The three subsidies below are deducted too, each only
    // when its own field says 是.
    double other = sum({"ckf", "qtf", "jiajia", "dszsf", "clybje", "clybyh"}) - sum({"qtfcb"}) +
                   sum({"sjkqbzj", "sjhmbt", "sjyajin", "sjjiuche"});
    if (ContractText("qybtdf") == S("是")) other -= sum({"sjqybt"});
    if (ContractText("zhbtdf") == S("是")) other -= sum({"sjzhbt"});
    if (ContractText("dkhbtdf") == S("是")) other -= sum({"sjdkhbt"});
    setAmount("sjqtf", other);
    // Comes last because the category amounts must be in place before the total is formed.
    recalcActualTotal();
}

// ---------------------------------------------------------------- 收, 保险返利, 介绍费, 退车退款

void Txskpf::cardFee() {
    // Books the card fee as a receipt of its own. Only the receipt dataset is applied; yfk and
    // qkje of the contract do not change.
    if (!contractHasRows()) return;
    ClientDataSet* c = contract();
    // A blank fee asks for input, while a fee of zero simply ends the step.
    if (IsBlank(c, "sksxf")) return ShowInfo(S("    请输入刷卡手续费！     "));
    const double fee = AmountOf(c, "sksxf");
    if (fee == 0) return;
    if (!AskYesNo(S("您确实要收取刷卡手续费吗？"))) return;
    ClientDataSet* r = dm->cds_htsk;
    bool stored = false;
    try {
        // Loading, drawing the number and applying share one try block, so a failure in any of
        // them leads to the same message.
        if (!r->Active()) LoadContractReceipts(htbh());
        QString date, time;
        GetServerDate(&date, &time);
        const ReceiptCommon common = entryCommon(date + time);
        AppendReceipt(r, DrawReceiptNo(u'S'), common,
                      {S("刷卡手续费"), fee, ComboBox2->currentText(), QString()});
        stored = r->ApplyUpdates(0) == 0;
    } catch (const Error&) {
        LogCaught();
        stored = false;
    }
    if (!stored) {
        // Removes the row that was not stored, so the next attempt or a later save does not send
        // it along.
        r->CancelUpdates();
        return ShowInfo(S("    刷卡手续费收取失败！     "));
    }
    ShowInfo(S("    刷卡手续费收取成功！     "));
}

// A payout the server derives from its source record (the statement's second value names it):
// the earlier payout of that record is replaced. True when the server wrote it.
bool Txskpf::writePayout(const char* statement, const char* keyParam, const QString& key) {
    try {
        ExecuteWith(*dm->cds_tmp, HtskSql(statement),
                    {{QStringLiteral("jxsh"), DealerCode},
                     {QString::fromLatin1(keyParam), key},
                     {QStringLiteral("yymm"), ServerDateCompact.mid(2, 4)},
                     {QStringLiteral("czymc"), OperatorName},
                     {QStringLiteral("fksj"), ServerDateCompact + ServerTimeCompact}});
    } catch (const Error&) {
        // The reason goes to the log only; the callers show their own failure message.
        LogCaught();
        return false;
    }
    return true;
}

void Txskpf::insuranceRebate() {
    if (!AskYesNo(S("您确实要支出保险返利吗？"))) return;
    ClientDataSet* bx = dm->cds_bxdl;
    // Without an open insurance record, or with a rebate of zero, the step ends silently and
    // nothing is written.
    if (!bx->Active() || bx->IsEmpty() || AmountOf(bx, "bxfh") == 0) return;
    if (!writePayout("rebate", "bh", stepFieldText(bx, "bh"))) return ShowInfo(S("    保险返还生成失败！     "));
    ShowInfo(S("    保险返还生成成功！     "));
    closeAfterStep();
}

void Txskpf::referralFee() {
    if (!AskYesNo(S("您确实要支出介绍费吗？"))) return;
    ClientDataSet* kh = dm->cds_khda;
    // Only a positive fee is paid out; a missing customer record ends the step without a message.
    if (!kh->Active() || kh->IsEmpty() || !(AmountOf(kh, "jsfy") > 0)) return;
    if (!writePayout("referral", "dph", stepFieldText(kh, "dph")))
        return ShowInfo(S("    介绍费生成失败！     "));
    ShowInfo(S("    介绍费生成成功！     "));
    closeAfterStep();
}

void Txskpf::returnRefund() {
    if (!AskYesNo(S("您确实要退车退款吗？"))) return;
    // The amounts come from the stored contract and not from the row on screen, so edits that were
    // not saved do not count.
    PrivateQuery stored;
    if (!stored.open(HtskSql("contract"),
                     {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("htbh"), htbh()}}))
        return ShowInfo(S("退款失败，请检查。"));
    const double sjzje = AmountOf(&stored.ds(), "sjzje");
    // The actual total is used when there is one, else the advance total. The amount serves only
    // to refuse an empty refund; it is not passed to the server statement.
    const double amount = sjzje != 0 ? sjzje : AmountOf(&stored.ds(), "yszje");
    if (amount == 0) return ShowInfo(S("退款的金额为零，请检查。"));
    QString date, time, number;
    try {
        GetServerDate(&date, &time);
        // Refunds draw numbers under the letter T, unlike the S of receipts, with year and month
        // as the second part: 20240315 gives 2403.
        number = DrawReceiptNo(u'T', date.mid(2, 4));
    } catch (const Error&) {
        return ShowInfo(FailureWords(S("生成流水号失败，请检查网络。")));
    }
    try {
        ExecuteWith(*dm->cds_tmp, HtskSql("refund"),
                    {{QStringLiteral("jxsh"), DealerCode},
                     {QStringLiteral("htbh"), htbh()},
                     {QStringLiteral("zyh"), number},
                     {QStringLiteral("fksj"), date + time},
                     {QStringLiteral("zy"), Edit5->currentText()},
                     {QStringLiteral("memo"), Edit3->text()},
                     {QStringLiteral("czymc"), OperatorName}});
    } catch (const Error&) {
        return ShowInfo(FailureWords(S("退款失败，请检查。")));
    }
    ShowInfo(S("退款成功。"));
    // Drops the open edit first, then the posted changes not yet sent, so that nothing from this
    // form is applied over the refund later.
    contract()->Cancel();
    contract()->CancelUpdates();
    closeAfterStep();
}

} // namespace tarvik
