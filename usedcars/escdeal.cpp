/*
 * Carries a used-car deal from its number to its approval. Each server call opens its own
 * HeadOfficeQuery on a statement named in EscDealStatements, so nothing is carried from one call
 * to the next. The functions that fill a deal work on the caller's ClientDataSet and call no Post,
 * which leaves saving to the caller. MoveDeal and ApproveDeal get only the key of the deal, so a
 * dataset that shows it keeps the old state until it is read again.
 */
#include "usedcars/escdeal.h"

#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"
#include "usedcars/escdealsql.h"
#include "usedcars/escparts.h"

namespace tarvik {

QString NewDealNumber(const QString& date) {
    HeadOfficeQuery q;
    q.open(EscDealSql("deal_number"),
           {{QStringLiteral("rq"), date}, {QStringLiteral("jxsh"), DealerCode.trimmed()}});
    const QString number = q.text(QStringLiteral("zyh"));
    // An empty answer is thrown instead of returned, so no deal goes on under a blank zyh.
    if (number.isEmpty()) throw DataSetError(S("无法取得收购单编号。"));
    return number;
}

void SetNewDealDefaults(ClientDataSet& deal) {
    EscPut(&deal, "xjrmc", OperatorName.trimmed());
    for (const char* flag : {"sfdy", "fqfk", "ifjqx", "ifsyx"})
        EscPut(&deal, flag, QStringLiteral("0"));
    EscPut(&deal, "cd", S("国产"));
    // Empty text stands for none of the kDeal states; deal_delete accepts it, as it accepts null.
    EscPut(&deal, "zt", QString());
    EscPut(&deal, "cllb", S("小轿车"));
    EscPut(&deal, "bslx", S("手动"));
    EscPut(&deal, "yyt", S("家庭使用"));
    EscPut(&deal, "tcdd", S("在厂"));
}

QString DealVinRefusal(const QString& vin, bool newDeal) {
    const Params params{{QStringLiteral("dph"), vin.trimmed()}};
    HeadOfficeQuery q;
    // vin_bought does not leave out any zyh, so a saved deal could find its own row and be
    // refused; hence the test of newDeal first.
    if (newDeal && q.open(EscDealSql("vin_bought"),
                          params))
        return S("该底盘号对应车辆已在仓库，不能再次购入！");
    if (q.open(EscDealSql("vin_in_stock"), params))
        return S("该底盘号对应车辆已在仓库，不能再次入库！");
    return QString();
}

// The caller passes the state it believes the deal has; nothing is read here first. Confirming a
// saved deal passes "1" and "2".
void MoveDeal(const QString& jxsh, const QString& zyh, const char* from, const char* to) {
    HeadOfficeQuery q;
    ExecuteWith(q.ds(), EscDealSql("deal_step"),
                {{QStringLiteral("jxsh"), jxsh.trimmed()},
                 {QStringLiteral("zyh"), zyh.trimmed()},
                 {QStringLiteral("from_zt"), QLatin1String(from)},
                 {QStringLiteral("to_zt"), QLatin1String(to)}});
}

// Unlike MoveDeal this passes no expected state, so any test of it is left to escqr.
void ApproveDeal(const QString& jxsh, const QString& zyh, const QString& operatorName) {
    HeadOfficeQuery q;
    ExecuteWith(q.ds(), EscDealSql("deal_approve"),
                {{QStringLiteral("jxsh"), jxsh.trimmed()},
                 {QStringLiteral("zyh"), zyh.trimmed()},
                 {QStringLiteral("czymc"), operatorName}});
}

void CopySellerProspect(const ClientDataSet& seller, ClientDataSet& deal) {
    // The seller's zyh goes to kh_zyh, so the deal keeps its own number.
    static const char* const renamed[][2] = {{"zyh", "kh_zyh"},         {"khmc", "kh_mc"},   {"dh", "kh_dh"},
                                             {"xb", "kh_xb"},           {"sfzh", "kh_sfzh"}, {"lxr", "kh_lxr"},
                                             {"lxdh", "kh_lxdh"},       {"address", "kh_address"},
                                             {"memo", "kh_memo"},       {"bj", "dj"}};
    static const char* const same[] = {"dph",  "ys",   "ylqx", "cp",   "cd",   "byqx", "cllb", "bslx", "ck",
                                       "cx",   "cph",  "cjqk", "ks",   "qtzz", "gcrq", "fdjlx", "yyt", "zscs",
                                       "fdjh", "xslc", "sfdy", "fqfk", "xsz",  "ll",   "ifjqx", "ifsyx", "cx1",
                                       "sdrq", "zzs",  "scrq", "nsys", "syxz", "sg",   "ssdq", "cqzl", "pl",
                                       "scj",  "ygj"};
    // A deal already being inserted or edited stays in that state.
    if (deal.State() == dsBrowse) deal.Edit();
    auto copy = [&](const char* from, const char* to) {
        const Field* source = seller.FindField(QLatin1String(from));
        Field* target = deal.FindField(QLatin1String(to));
        // A column that either dataset lacks is skipped without a message.
        if (!source || !target) return;
        const QString value = source->AsString().trimmed();
        if (value.isEmpty())
            target->Clear();
        else
            target->SetAsString(value);
    };
    for (const auto& pair : renamed)
        copy(pair[0], pair[1]);
    // These columns include the four flags, cd, cllb, bslx and yyt, so a copy made after
    // SetNewDealDefaults replaces those defaults, and a blank prospect value clears them.
    for (const char* column : same)
        copy(column, column);
}

} // namespace tarvik
