/*
 * Checks, completes and stores a contract, and confirms or revokes it. SaveContract runs the
 * checks and totals, fills in what a new contract lacks, posts the row and hands the document to
 * ContractStore. There, prepare edits the affected stock rows locally and commit sends them
 * together with the contract and its lines, so prepare has to come first. Confirming starts with a
 * full save. The caller's context supplies optional hooks for the totals and the chassis number
 * the contract had before.
 */
#include "contracts/htsave.h"

#include "contracts/htsql.h"
#include "contracts/xsht.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/pubsales.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/siteprofiles.h"
#include "platform/data/applyerrors.h"
#include "platform/data/applytogether.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/failurewords.h"

#include <QDate>

namespace tarvik {

namespace {


// What the server answers for a row that changed since it was read.
const char* const kRowChanged = "记录已被其他用户修改或删除";


// Returns false so that a check can show its message and fail in a single return statement.
bool refuse(const char* message) {
    ShowInfo(S(message));
    return false;
}

// A field the dataset lacks is skipped silently, which lets the same code fill line tables with
// differing columns.
void setField(ClientDataSet* ds, const char* field, const QString& value) {
    if (Field* f = ds->FindField(QString::fromLatin1(field))) f->SetAsString(value);
}

QString fieldText(ClientDataSet* ds, const char* field) {
    Field* f = ds->FindField(QString::fromLatin1(field));
    return f ? f->AsString().trimmed() : QString();
}

// The text of a column of the contract's current row, trimmed ("" when it is not open).
QString text(ClientDataSet* c, const char* field) {
    return c->Active() ? fieldText(c, field) : QString();
}

// An amount field: empty counts as 0, as does a text that is not a number.
double amount(ClientDataSet* c, const char* field) {
    bool ok = false;
    const double d = text(c, field).toDouble(&ok);
    return ok ? d : 0.0;
}

// A row being inserted is left as it is, so a new contract stays an insert.
void ensureEdit(ClientDataSet* ds) {
    if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
}

// The business types that sell no vehicle of their own.
bool withoutVehicle(const QString& ywlx) {
    return ywlx == S("装潢") || ywlx == S("保险") || ywlx == S("贷款") || ywlx == S("上牌");
}

bool signingDateChecks(ClientDataSet* c) {
    const QString qyrq = text(c, "qyrq");
    if (qyrq.isEmpty()) return refuse("签约日期不能为空。");
    // Separators are thrown away before parsing: "2024-03-05" becomes 20240305 and passes, while
    // "2024-3-5" leaves six digits and is refused.
    QString digits;
    for (QChar c : qyrq)
        if (c.isDigit()) digits += c;
    const QDate date = QDate::fromString(digits.left(4) + QLatin1Char('-') + digits.mid(4, 2) +
                                             QLatin1Char('-') + digits.mid(6, 2),
                                         QStringLiteral("yyyy-MM-dd"));
    if (digits.size() != 8 || !date.isValid()) return refuse("签约日期输入有误，请重新输入！  ");
    // ServerDate is tried first and ContractToday second, each in its own format. If neither gives
    // a valid date, the test for a future date is skipped and the save goes on.
    QDate today = QDate::fromString(ServerDate, QStringLiteral("yyyy-MM-dd"));
    if (!today.isValid()) today = QDate::fromString(ContractToday(), QStringLiteral("yyyyMMdd"));
    if (today.isValid() && date > today) return refuse(" 签约日期不能大于今天，请重新输入！  ");
    return true;
}

bool insuranceChecks(ClientDataSet* c, const QString& ywlx) {
    // One positive amount is enough. With ylf 950 and the other two blank, both the insurer and
    // the payment type are required; with all three at zero, only 代收 on a new-car or insurance
    // contract is refused.
    const bool premiums = amount(c, "ylf") > 0 || amount(c, "bxf") > 0 || amount(c, "qtx") > 0;
    if (premiums) {
        if (text(c, "cbgs").isEmpty()) return refuse("承保公司不能为空，请核对。");
        if (text(c, "bxfkfs").isEmpty()) return refuse("保险付款类型不能为空，请核对。");
    } else if ((ywlx == S("新车销售") || ywlx == S("保险")) && text(c, "bxfkfs") == S("代收")) {
        return refuse("保费为零，请选择保险付款类型为【自付】。");
    }
    return true;
}

bool vehicleChecks(ClientDataSet* c) {
    if (text(c, "dz").isEmpty()) return refuse("地址不能为空。");
    const QString sfzh = text(c, "sfzh");
    if (sfzh.isEmpty()) return refuse("身份证号不能为空。");
    // A warning only: an unusual length is shown to the operator but does not stop the save.
    if (sfzh.size() != 15 && sfzh.size() != 18) ShowInfo(S("请注意：身份证号非15位或18位。"));
    if (text(c, "wlh").isEmpty()) return refuse("选择车辆信息。");
    if (text(c, "ck").isEmpty()) return refuse("车款不能为空。");
    // Blank was refused just before, so what lands here is a zero or a text that is not a number,
    // which amount() also reads as 0.
    if (amount(c, "ck") == 0) return refuse("车款金额为0，请核对。");
    // The floor applies when a budget price is entered and the price list has a positive zdxsj for
    // the material. With a floor of 100000, a price of 99000 is refused and 100000 passes.
    if (!text(c, "ygck").isEmpty()) {
        PrivateQuery q;
        if (q.open(HtSql("price_list_row"), {{QStringLiteral("wlh"), text(c, "wlh")}})) {
            const double lowest = q->FieldByName(QStringLiteral("zdxsj")).AsFloat();
            if (lowest > 0 && amount(c, "ygck") < lowest) return refuse("预算价格不能低于限价。");
        }
    }
    // The field has to be filled in, but 0 is accepted.
    if (text(c, "ylf").isEmpty()) return refuse("交强险不能为空，请核对。");
    if (text(c, "xxly").isEmpty()) return refuse("信息来源不能为空，请核对。");
    return true;
}

bool discountChecks(ClientDataSet* c, const ContractSaveContext& ctx) {
    const bool limitOn = DiscountLimitOn();
    const bool positionLimits = HasPositionDiscountLimits();
    // With neither kind of limit in force the giver is not even asked for.
    if (!limitOn && !positionLimits) return true;
    const QString giver = text(c, "yhr");
    if (giver.isEmpty()) return refuse("优惠人不能为空，请核对。");
    const QString xsy = text(c, "xsy");
    if (xsy != giver) return true; // a manager giving the discount is not limited
    const double yhje = amount(c, "yhje");
    if (limitOn) {
        // The limit itself is allowed: at a limit of 5000, a discount of 5000 passes and 5001 is
        // refused.
        if (yhje > CarDiscountLimit) {
            ShowInfo(xsy + S("单车优惠额度已超出。"));
            return false;
        }
        // monthRead separates a month without discounts from a failed query. After a failure the
        // monthly limit is skipped and the save is not held up by it.
        double month = 0;
        bool monthRead = false;
        try {
            PrivateQuery q;
            // The month is matched by the first six characters of the signing date, so 20240315
            // searches for 202403%.
            q.open(HtSql("month_discount"),
                   {{QStringLiteral("xsy"), xsy},
                    {QStringLiteral("month"), text(c, "qyrq").left(6) + QLatin1Char('%')}});
            month = q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("je")).AsFloat();
            monthRead = true;
        } catch (const Error&) {
            LogCaught();
        }
        // This discount is added to the month's total: 8000 already given plus 2500 is 10500,
        // which a limit of 10000 refuses.
        if (monthRead && yhje + month > MonthDiscountLimit) {
            ShowInfo(xsy + S("月度优惠额度已超出。"));
            return false;
        }
    }
    if (positionLimits) {
        const double limit = GetDiscountLimit(text(c, "cx"), text(c, "xh"), text(c, "clys"));
        // Handed back before the comparison, so the caller has the limit even when the discount is
        // refused.
        if (ctx.seriesDiscountLimit) *ctx.seriesDiscountLimit = limit;
        if (yhje > limit) {
            ShowInfo(xsy + S("车系优惠额度已超出。"));
            return false;
        }
    }
    return true;
}

// Every line of a new contract carries its number.
void numberLines(ClientDataSet* lines, const QString& htbh) {
    if (!lines || !lines->Active()) return;
    // Settles a line still being edited before the loop moves through the rows.
    lines->CheckBrowseMode();
    for (lines->First(); !lines->Eof(); lines->Next()) {
        // Lines that already carry the number are left untouched and so do not become changes.
        // Comparing, not testing for blank, lets the lines follow when a repeated save draws
        // another number.
        if (fieldText(lines, "htbh") == htbh) continue;
        lines->Edit();
        setField(lines, "htbh", htbh);
        if (fieldText(lines, "jxsh").isEmpty()) setField(lines, "jxsh", DealerCode);
        lines->Post();
    }
}

// A hook that was not supplied counts as having succeeded.
bool runStep(const std::function<bool()>& step) {
    return !step || step();
}

// Called after the contract is stored. An error is shown to the operator but neither undoes the
// save nor changes its result.
void regenerateRebates(ClientDataSet* c) {
    try {
        ExecuteWith(*dm->cds_tmp, HtSql("rebates"),
                    {{QStringLiteral("htbh"), text(c, "htbh")},
                     {QStringLiteral("jxsh"), DealerCode},
                     {QStringLiteral("rq1"), text(c, "qyrq")}});
    } catch (const Error& e) {
        LogCaught();
        ShowError(S("策略返利生成失败，错误原因：") + (RefusalTold(e) ? QString() : e.message()));
    }
}

} // namespace

// ---------------------------------------------------------------- checks

bool CheckContract(ClientDataSet* c, const ContractSaveContext& ctx) {
    if (ctx.saleKind == QLatin1String("ddxs") && text(c, "gkjdh").isEmpty())
        return refuse("客户接待编号不能为空。");
    // The checks stop at the first refusal, so their order decides which message the operator sees
    // when several fields are missing.
    if (!signingDateChecks(c)) return false;
    if (text(c, "xsy").isEmpty()) return refuse("销售员不能为空。");
    if (text(c, "yhmc").isEmpty()) return refuse("客户名称不能为空。");
    if (text(c, "lxr").isEmpty()) return refuse("联系人不能为空。");
    if (text(c, "lxrdh").isEmpty()) return refuse("联系手机不能为空。");
    if (text(c, "fkfs").isEmpty()) return refuse("请选择付款方式。");
    if (text(c, "xslx").isEmpty()) return refuse("请选择销售类型。");
    const QString ywlx = text(c, "ywlx");
    const SiteProfile& site = CurrentSiteProfile();
    if (site.newSalesAskUseAndChannel && ywlx == S("新车销售")) {
        if (text(c, "clsyd").isEmpty()) return refuse("请选择车辆使用地。");
        if (text(c, "xstj").isEmpty()) return refuse("请选择销售途径。");
        if (text(c, "gcyt").isEmpty()) return refuse("请选择车辆用途。");
    }
    // Can stand after the test for use and channel, because an empty type does not equal 新车销售
    // there.
    if (ywlx.isEmpty()) return refuse("请选择业务类型。");
    if (!insuranceChecks(c, ywlx)) return false;
    if (ywlx == S("新车销售")) {
        if (site.dealersRequiringInsurer.contains(DealerCode) && text(c, "cbgs").isEmpty())
            return refuse("承保公司不能为空，请核对。");
        if (site.dealersRequiringPhoneAndEmail.contains(DealerCode)) {
            if (text(c, "dh").isEmpty()) return refuse("客户电话不能为空，请核对。");
            if (text(c, "email").isEmpty()) return refuse("EMAIL不能为空，请核对。");
        }
    }
    if (text(c, "fkfs") == S("公司按揭") && text(c, "ajdw").isEmpty()) return refuse("按揭单位不能为空，请核对。");
    if (text(c, "fkfs") == S("银行按揭") && text(c, "bank").isEmpty()) return refuse("按揭银行不能为空，请核对。");
    // Decoration, insurance, loan and registration contracts skip the address, identity, vehicle
    // and price checks, but still go through the discount check below.
    if (!withoutVehicle(ywlx) && !vehicleChecks(c)) return false;
    return discountChecks(c, ctx);
}

// ---------------------------------------------------------------- store

ContractStore::ContractStore(const ContractDataSets& doc, const QString& originalChassisNo)
    : doc_(doc), original_(originalChassisNo.trimmed()),
      stock_(new ClientDataSet(QStringLiteral("htsave_stock"))) {
    // The stock rows use the contract's own server with a separate provider, since commit sends
    // both in one call.
    stock_->SetRemoteServer(doc.xsht->RemoteServer());
    stock_->SetProviderName(QStringLiteral("dsp_kc"));
}

// The store owns its stock dataset; the four contract datasets belong to the caller and are left
// alone.
ContractStore::~ContractStore() {
    delete stock_;
}

StoreOutcome ContractStore::prepare() {
    ClientDataSet* c = doc_.xsht;
    const QString dph = fieldText(c, "dph"), ywlx = fieldText(c, "ywlx"), jxsh = fieldText(c, "jxsh");
    // With original A and new B on a new-car contract, A is released and B reserved. Clearing the
    // chassis number only releases A. Keeping A sets reserve without release, which refreshes its
    // stock row and skips the test for another holder.
    const bool release = !original_.isEmpty() && original_ != dph;
    const bool reserve = !dph.isEmpty() && ywlx == S("新车销售");
    const bool markVirtual = !dph.isEmpty() && ywlx == S("虚拟");
    // Closed before the early return, so that rows from an earlier run cannot be sent again by
    // commit.
    stock_->Close();
    if (!release && !reserve && !markVirtual) return StoreOutcome::Stored;
    OpenWith(
        *stock_, HtSql("stock_rows"),
        {{QStringLiteral("jxsh"), jxsh}, {QStringLiteral("dph1"), dph}, {QStringLiteral("dph2"), original_}});
    if (reserve && dph != original_) {
        // Another contract holds the vehicle: reserved in stock, or named by an unconfirmed contract.
        if (stock_->Locate(QStringLiteral("dph"), dph) && fieldText(stock_, "zt") == QLatin1String("1"))
            return StoreOutcome::VehicleTaken;
        // A query of its own, because stock_ has to keep the rows that are edited below.
        PrivateQuery other(c->RemoteServer(), QStringLiteral("dsp_tmp"));
        if (other.open(HtSql("vehicle_on_other_contract"), {{QStringLiteral("jxsh"), jxsh},
                                                            {QStringLiteral("dph"), dph},
                                                            {QStringLiteral("htbh"), fieldText(c, "htbh")}}))
            return StoreOutcome::VehicleTaken;
    }
    // A chassis number without a stock row is passed over here and below without an error. The
    // edits stay local until commit.
    if (release && stock_->Locate(QStringLiteral("dph"), original_)) {
        stock_->Edit();
        setField(stock_, "zt", QStringLiteral("0"));
        for (const char* f : {"xsy", "yhmc", "qyrq"})
            setField(stock_, f, QString());
        stock_->Post();
    }
    if ((reserve || markVirtual) && stock_->Locate(QStringLiteral("dph"), dph)) {
        stock_->Edit();
        // A virtual contract changes only the row's business type; its status and the buyer's
        // details stay as they are.
        if (markVirtual) {
            setField(stock_, "ywlx", S("虚拟"));
        } else {
            setField(stock_, "zt", QStringLiteral("1"));
            for (const char* f : {"xsy", "yhmc", "qyrq"})
                setField(stock_, f, fieldText(c, f));
        }
        stock_->Post();
    }
    // Stored means here that nothing stands in the way; the server has not been written to yet.
    return StoreOutcome::Stored;
}

StoreOutcome ContractStore::commit(QString* message) {
    QString stockError;
    // Catches the server's text for a rejected stock row, which is how the code below tells a
    // stock failure from one in the contract tables. The handler refers to a local variable, so it
    // has to be removed before this method returns.
    stock_->OnReconcileError = [&stockError](ClientDataSet&, const QString& text, RowChange::Kind) {
        stockError = text;
        return ReconcileAction::Skip;
    };
    const int rejected =
        ApplyUpdatesTogether({doc_.xsht, doc_.xszs, doc_.shxm, doc_.htxscl, stock_}, 0);
    stock_->OnReconcileError = nullptr;
    if (rejected == 0) {
        stock_->Close();
        return StoreOutcome::Stored;
    }
    // Something was rejected, but not in stock, so the fault lies with the contract or its lines.
    // The caller's message is left untouched in this case.
    if (stockError.isEmpty()) return StoreOutcome::Rejected;
    if (message) *message = stockError;
    // The stock row changed since it was read: another workstation took the vehicle first.
    if (stockError.contains(QString::fromUtf8(kRowChanged))) return StoreOutcome::VehicleTaken;
    return StoreOutcome::StockFailed;
}

// A vehicle found taken in prepare returns before anything is sent, and message then stays as the
// caller passed it.
StoreOutcome StoreContractDocument(const ContractDataSets& doc, const QString& originalChassisNo,
                                   QString* message) {
    ContractStore store(doc, originalChassisNo);
    const StoreOutcome prepared = store.prepare();
    if (prepared != StoreOutcome::Stored) return prepared;
    return store.commit(message);
}

// ---------------------------------------------------------------- save

bool SaveContract(const ContractDataSets& doc, const ContractSaveContext& ctx) {
    // Comes before any field is read, so a box that hands over its text on losing the focus has
    // done so by then.
    if (ctx.focusNumber) ctx.focusNumber();
    ClientDataSet* c = doc.xsht;
    // A new row not yet posted may leave the dataset counted as empty, so the insert state is
    // accepted too.
    if (!c->Active() || (c->IsEmpty() && c->State() != dsInsert)) return false;
    if (!CheckContract(c, ctx)) return false;

    // A stop inside the line totals has shown its message and ends the save: stored on, the
    // contract would miss the line from its totals while the operator is told it was saved.
    if (!runStep(ctx.totalDecorationLines) || !runStep(ctx.totalOtherItemLines)) return false;
    // Unlike the line totals, the results of these calls are ignored. The second pass starts from
    // the amounts the first one left.
    runStep(ctx.recalculate);
    runStep(ctx.recalculate);

    ensureEdit(c);
    if (ctx.editorMode == QLatin1String("new")) {
        // Drawn after the checks and line totals have passed, so a save refused by them uses up no
        // number.
        const QString htbh = DrawContractNumber();
        ensureEdit(c);
        setField(c, "htbh", htbh);
        setField(c, "jxsh", DealerCode);
        // A contract drawn up without its outlet (the prospect editor's 订单 fills none) belongs to
        // the operator's: with none it was nobody's, and the day's counters and the outlet's lists
        // never found it.
        if (Field* f = c->FindField(QStringLiteral("fgsh")); f && f->IsNull())
            f->SetValue(QVariant(BranchCode.isNull() ? QStringLiteral("") : BranchCode));
        for (const char* f : {"zt", "tjzt", "ypqrzt"})
            setField(c, f, QStringLiteral("0"));
        // A new contract starts its finance steps at 未预收: payment processing lists it under
        // 预收处理 and the confirmation can be revoked until money comes in.
        if (fieldText(c, "cwzt").isEmpty()) setField(c, "cwzt", QStringLiteral("1"));
        // The lines get the number before the document is sent, as they are stored in the same
        // call as the contract.
        numberLines(doc.htxscl, htbh);
        numberLines(doc.xszs, htbh);
        numberLines(doc.shxm, htbh);
    }
    // What is still owed is derived afresh at each save: 150000 in total less 30000 paid gives
    // 120000. Blank amounts count as 0, and paying more than the total gives a negative figure.
    c->FieldByName(QStringLiteral("qkje")).SetAsFloat(amount(c, "ygzje") - amount(c, "yfk"));
    setField(c, "gclx", ctx.vehicleSource.isEmpty() ? S("订车") : ctx.vehicleSource);
    setField(c, "UpdateRQ", GetServerTimeText());
    // The row is posted before the store is called, so prepare and commit work on finished values.
    c->Post();

    QString message;
    const StoreOutcome outcome = StoreContractDocument(doc, ctx.originalChassisNo, &message);
    switch (outcome) {
    case StoreOutcome::Stored:
        // Needs the final contract number and date, and runs only once the contract is stored.
        regenerateRebates(c);
        return true;
    case StoreOutcome::VehicleTaken:
        ShowInfo(S(kVehicleTakenMessage));
        return false;
    case StoreOutcome::StockFailed:
        ShowError(S(kStockUpdateFailed));
        return false;
    case StoreOutcome::Rejected:
        return false;
    }
    return false;
}

// ---------------------------------------------------------------- confirmation and revocation

bool ConfirmContract(const ContractDataSets& doc, const ContractSaveContext& ctx) {
    ClientDataSet* c = doc.xsht;
    // The confirmation runs on the server by contract number, so the current state has to be
    // stored first. If the save showed its own message, this one follows it.
    if (!SaveContract(doc, ctx)) {
        ShowInfo(S("订单信息保存失败。"));
        return false;
    }
    // The confirmation carries the server's clock, so a wrong time on the workstation does not
    // matter.
    QString date, time;
    GetServerDate(&date, &time);
    try {
        ExecuteWith(*dm->cds_tmp, HtSql("confirm"),
                    {{QStringLiteral("jxsh"), DealerCode},
                     {QStringLiteral("htbh"), text(c, "htbh")},
                     {QStringLiteral("gkjdh"), text(c, "gkjdh")},
                     {QStringLiteral("qyrq"), text(c, "qyrq")},
                     {QStringLiteral("qrr"), OperatorName},
                     {QStringLiteral("qrsj"), date + time}});
    } catch (const Error& e) {
        LogCaught();
        ShowInfo(S("合同确认失败，错误原因：") + (RefusalTold(e) ? QString() : e.message()));
        // The result tells whether the contract was saved, so it is true even when the
        // confirmation failed; the operator learns of that from the message alone.
        return true;
    }
    ShowInfo(S("订单信息确认成功。"));
    return true;
}

// Sends the contract number and leaves the local row unchanged, so a caller that shows the new
// state has to read it again.
bool RevokeContract(ClientDataSet* c) {
    try {
        ExecuteWith(*dm->cds_tmp, HtSql("revoke"), {{QStringLiteral("htbh"), text(c, "htbh")}});
    } catch (const Error&) {
        ShowInfo(FailureWords(S("撤销操作失败，请检查网络重试。")));
        return false;
    }
    ShowInfo(S("撤销成功。"));
    return true;
}

void PresetDiscountForGiver(ClientDataSet* c, const QString& giver) {
    // A limit without a row stays 0 and the larger one wins: 3000 for the person and 5000 for the
    // position preset 5000. With neither found, the discount is set to 0.
    double own = 0, position = 0;
    {
        PrivateQuery q;
        if (q.open(HtSql("giver_limit"),
                   {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("czymc"), giver}}))
            own = q->FieldByName(QStringLiteral("yhje")).AsFloat();
    }
    {
        PrivateQuery q;
        if (q.open(HtSql("position_series_limit"), {{QStringLiteral("jxsh"), DealerCode},
                                                    {QStringLiteral("zw"), OperatorPosition},
                                                    {QStringLiteral("cx"), text(c, "cx")}}))
            position = q->FieldByName(QStringLiteral("je")).AsFloat();
    }
    // The row is left in edit state with the preset in it; posting is up to the caller.
    ensureEdit(c);
    c->FieldByName(QStringLiteral("yhje")).SetAsFloat(std::max(own, position));
}

} // namespace tarvik
