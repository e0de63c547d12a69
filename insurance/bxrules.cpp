/*
 * Works out the amounts that tie a policy to its contract and builds the statements that confirm a
 * policy. Figures are read from open datasets by field name, so these functions keep no state
 * between calls. KeepContractReceived writes its results straight into the contract row, while
 * RecalcForPayMode only returns figures and leaves storing them to the caller. ConfirmationBatch
 * likewise runs nothing: it returns an update and the confirmation call in the order they must be
 * executed.
 */
#include "insurance/bxrules.h"

#include "core/pub.h"
#include "insurance/bxsql.h"
#include "platform/data/clientdataset.h"

#include <QDate>

namespace tarvik {

namespace {

// A missing dataset or a field it does not have counts as 0, so a sum still works on a row read
// with fewer columns.
double amount(const ClientDataSet* ds, const char* name) {
    const Field* f = ds ? ds->FindField(QString::fromLatin1(name)) : nullptr;
    return f ? f->AsFloat() : 0.0;
}

// A row being inserted counts even while the dataset is otherwise empty, so a contract not yet
// posted is handled like a stored one.
bool hasRow(const ClientDataSet* ds) {
    return ds && ds->Active() && (!ds->IsEmpty() || ds->State() == dsInsert);
}

// The policy columns the editor writes, in the table's order.
const char* const kWrittenColumns[] = {
    "bdhm",   "sybdhm", "htbh",  "zt",     "shr",      "shsj",   "khlx",   "xsms",    "tbr",    "sbr",
    "cbgs",   "tbrq",   "jbrq",  "jfrq",   "qyrq",     "jcrq",   "kprq",   "fph",     "lxr",    "lxdh",
    "dz",     "xb",     "sfzh",  "jbr",    "jbrdm",    "fffs",   "dph",    "cph",     "xh",     "fdjh",
    "clys",   "clzt",   "zws",   "hdzz",   "csx",      "dqx",    "cshhx",  "zrssx",   "csryzrx", "blpsx",
    "xzsbssx", "cshwzrx", "dszzrx", "dszzrxed", "wgszrx", "bjmpx", "tssxx", "ssx",     "sjx",    "hsjx",
    "jqx",    "ccs",    "bxf",   "qtx",    "hj",       "bxyhje", "bxyhr",  "ss",      "bxcb",   "jqxfl",
    "syxfl",  "qtxfl",  "csryxfl", "ybfl", "bxfh",     "bxbzj",  "ybsr",   "xsy",     "memo",
};

} // namespace

QString PolicyText(const ClientDataSet* ds, const char* field) {
    const Field* f = ds && ds->Active() ? ds->FindField(QString::fromLatin1(field)) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

// A field the dataset lacks is skipped silently, but unlike in PolicyText the dataset itself must
// not be null.
void SetPolicyText(ClientDataSet* ds, const char* field, const QString& value) {
    if (Field* f = ds->FindField(QString::fromLatin1(field))) f->SetAsString(value);
}

double PremiumTotal(const ClientDataSet* policy) {
    return amount(policy, "jqx") + amount(policy, "ccs") + amount(policy, "bxf") + amount(policy, "qtx");
}

void KeepContractReceived(ClientDataSet* contract, double ss) {
    if (!hasRow(contract)) return;
    // A row already in edit or insert state is left as it is, so changes pending in it are kept;
    // nothing is posted here.
    if (contract->State() == dsBrowse) contract->Edit();
    contract->FieldByName(QStringLiteral("sjbxf")).SetAsFloat(ss);
    const double total = amount(contract, "sjck") + ss + amount(contract, "sjzsf") + amount(contract, "sjdksxf") +
                         amount(contract, "sjspf") + amount(contract, "sjqtf");
    contract->FieldByName(QStringLiteral("sjzje")).SetAsFloat(total);
    // With sjck 100000, ss 5000, sjzsf 8000, the other parts 0 and yszje 110000, sjzje is 113000
    // and tkje 3000.
    contract->FieldByName(QStringLiteral("tkje")).SetAsFloat(total - amount(contract, "yszje"));
}

QString ContractPayMode(const ClientDataSet* contract) {
    return hasRow(contract) ? PolicyText(contract, "bxfkfs") : QString();
}

// The newest change stands first: 20240105, operator A, status 1, from 自付 to 代收 gives
// "20240105A:1自付改为代收;" followed by the old memo.
QString PayModeMemo(const PayModeChange& c) {
    return c.date + c.operatorName + QStringLiteral(":") + c.financeStatus + c.shownMode +
           QString::fromUtf8("改为") + c.newMode + QStringLiteral(";") + c.previousMemo;
}

ContractRecalc RecalcForPayMode(const ClientDataSet* contract, double ss) {
    ContractRecalc r;
    if (!hasRow(contract)) return r;
    r.mode = PolicyText(contract, "bxfkfs");
    const bool collected = r.mode == QString::fromUtf8("代收");
    // The mode is already filled when this returns, so a caller must test the statement, not the
    // mode, to know whether there are amounts to store.
    if (!collected && r.mode != QString::fromUtf8("自付")) return r;
    const QString cwzt = PolicyText(contract, "cwzt");
    if (cwzt == QLatin1String("1")) {
        r.total = amount(contract, "ygck") + amount(contract, "zsfhj") + amount(contract, "dksxfhj") +
                  amount(contract, "spfhj") + amount(contract, "qtfhj") + (collected ? ss : 0.0);
        // The premium is part of the contract only under 代收. With ygck 100000, ss 6000, yfk 50000
        // and the rest 0, 代收 gives 106000 and 56000 owed, 自付 100000 and 50000.
        r.owed = r.total - amount(contract, "yfk");
        r.statement = QStringLiteral("contract_expected");
    } else if (cwzt == QLatin1String("2")) {
        r.total = amount(contract, "sjck") + amount(contract, "sjzsf") + amount(contract, "sjdksxf") +
                  amount(contract, "sjspf") + amount(contract, "sjqtf") + (collected ? ss : 0.0);
        r.owed = r.total - amount(contract, "yszje");
        r.statement = QStringLiteral("contract_actual");
    }
    return r;
}

const QVector<std::pair<const char*, const char*>>& PolicySaveChecks() {
    static const QVector<std::pair<const char*, const char*>> checks{
        {"tbr", "投保人不允许为空。"},   {"cbgs", "承保公司不允许为空。"}, {"jbrq", "结保日期不允许为空。"},
        {"dph", "底盘号不允许为空。"},   {"fdjh", "发动机号不允许为空。"}, {"bdhm", "保单号码不允许为空。"},
        {"xsy", "销售员不允许为空。"},
    };
    return checks;
}

SqlBatch ConfirmationBatch(const ClientDataSet* policy, const QString& storedPolicyNumber, const QString& date) {
    QStringList sets;
    Params values;
    for (const char* column : kWrittenColumns) {
        const QString name = QString::fromLatin1(column);
        const Field* f = policy->FindField(name);
        // A column the dataset does not have stays out of the set list, so its stored value is
        // left alone.
        if (!f) continue;
        sets << name + QStringLiteral(" = :") + name;
        values.push_back({name, f->Value()});
    }
    // the change time is the server's, written by the confirmation that follows
    values.push_back({QStringLiteral("key_jxsh"), DealerCode});
    // bdhm is among the updated columns, so the row must be found by the number it is stored
    // under. The key_ prefix keeps that apart from the new number bound as :bdhm: stored P1 and
    // edited P2 turn row P1 into P2.
    values.push_back({QStringLiteral("key_bdhm"), storedPolicyNumber});
    const QString update = QStringLiteral("update bxdl set %1 where jxsh = :key_jxsh and bdhm = :key_bdhm")
                               .arg(sets.join(QStringLiteral(", ")));
    // The update goes first because the confirmation is passed the edited number, which the table
    // holds only afterwards.
    return {{update, values},
            {BxSql("confirm_with_contract"),
             {{QStringLiteral("bdhm"), PolicyText(policy, "bdhm")},
              {QStringLiteral("htbh"), PolicyText(policy, "htbh")},
              {QStringLiteral("ss"), amount(policy, "ss")},
              {QStringLiteral("bxrq"), date}}}};
}

QString PolicyEndDate(const QString& startDate) {
    // Text that is no real day, such as 20230230, gives an empty string; 20230315 gives 20240315.
    const QDate start = QDate::fromString(startDate, QStringLiteral("yyyyMMdd"));
    return start.isValid() ? start.addYears(1).toString(QStringLiteral("yyyyMMdd")) : QString();
}

bool IsTextMessageNumber(const QString& number) {
    const QString n = number.trimmed();
    return n.size() == 11 && n.startsWith(QLatin1String("13"));
}

} // namespace tarvik
