/*
 * Turns a membership row, or the text of its edits, into figures, save checks and SQL, without
 * running anything itself. Amortise parses the typed text, and one unreadable date or amount voids
 * the whole result. Insert and update both draw on rowValues, so column names and bound values
 * stay in step. Collecting and revoking each give a batch of two statements, the ledger before the
 * collector, for the caller to execute.
 */
#include "insurance/ycwyrules.h"

#include "insurance/bxrules.h"
#include "insurance/bxsql.h"
#include "platform/data/clientdataset.h"

#include <QDate>
#include <cmath>

namespace tarvik {

namespace {

// The membership's columns the edit form writes (bh, fwzh and fc are the key).
const char* const kMembershipColumns[] = {
    "pp",     "xsbm",  "xsy",  "jsr",    "czmc",      "Sjh1",  "Sjh2",   "cph",      "dph",  "xh",
    "lb",     "cl",    "nx",   "qsrq",   "jsrq",      "hyf",   "sxf",    "bhsxfje",  "fkfs", "jfrq",
    "jfdh",   "fph",   "zkje", "zkrq",   "jyje",      "qyys",  "yftje",  "ftqsyf",   "ftqsje_sl", "qsyje",
    "ftjsyf", "cjspdqrq", "czy", "czrq", "Bz1",       "Bz2",   "Bz3",
};

// The length test turns away a date still being typed; the parse then rejects impossible days, so
// 20240230 gives nothing.
std::optional<QDate> typedDay(const QString& text) {
    if (text.size() != 8) return std::nullopt;
    const QDate d = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

std::optional<double> typedAmount(const QString& text) {
    if (text.trimmed().isEmpty()) return 0.0;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// A column the dataset lacks is skipped; one it has is taken even when blank. The order of
// kMembershipColumns carries over to the statements.
Params rowValues(const ClientDataSet* row) {
    Params p;
    for (const char* c : kMembershipColumns) {
        const QString name = QString::fromLatin1(c);
        if (const Field* f = row->FindField(name)) p.push_back({name, f->Value()});
    }
    return p;
}

} // namespace

// Dividing by the mean month length makes 365 days count 11 and 366 count 12. Truncation goes
// toward zero, so 20 days in either direction give 0.
int WholeMonths(const QDate& from, const QDate& to) {
    return int(std::trunc(double(from.daysTo(to)) / 30.4375));
}

// A fee of 1200 from 20240101 to 20250101 spans 366 days: 12 months at 100 each. With 202402 as
// ftqsyf, 31 days make 1 and the added one makes 2, so qsyje is 200 and ftjsyf, ten months on, is
// 202412.
std::optional<Amortisation> Amortise(const MembershipTerms& t) {
    const auto start = typedDay(t.qsrq), end = typedDay(t.jsrq);
    const auto hyf = typedAmount(t.hyf), sxf = typedAmount(t.sxf), zkje = typedAmount(t.zkje);
    if (!start || !end || !hyf || !sxf || !zkje) return std::nullopt;
    Amortisation a;
    a.bhsxfje = *hyf - *sxf;
    a.jyje = *hyf - *sxf - *zkje;
    a.qyys = WholeMonths(*start, *end);
    // A span under one month, or an end before the start, leaves ahead of the division with the
    // optional values unset.
    if (a.qyys <= 0) return a;
    a.yftje = std::floor(*hyf / a.qyys + 0.5);
    const std::optional<QDate> first =
        t.ftqsyf.size() == 6 ? typedDay(t.ftqsyf + QStringLiteral("01")) : std::optional<QDate>();
    if (first) {
        a.ftqsje_sl = WholeMonths(QDate(start->year(), start->month(), 1), *first) + 1;
        a.qsyje = *a.ftqsje_sl * *a.yftje;
        a.ftjsyf = first->addMonths(a.qyys - *a.ftqsje_sl).toString(QStringLiteral("yyyyMM"));
    }
    return a;
}

QVector<std::pair<const char*, const char*>> MembershipSaveChecks(bool paid, bool transferred) {
    QVector<std::pair<const char*, const char*>> checks{
        {"xsbm", "销售部门不能为空！"}, {"xsy", "销售员不能为空！"},   {"czmc", "会员名称不能为空！"},
        {"dph", "底盘号不能为空！"},    {"pp", "品牌不能为空！"},      {"xh", "型号不能为空！"},
        {"cl", "车龄不能为空！"},       {"Sjh1", "手机号1不能为空！"}, {"lb", "类型不能为空！"},
        {"nx", "年限不能为空！"},       {"qsrq", "起始日期不能为空！"}, {"jsrq", "结束日期不能为空！"},
        {"hyf", "会员费不能为空！"},
    };
    if (paid) checks += {{"fkfs", "收款方式不能为空！"}, {"jfdh", "收款单号不能为空！"}};
    if (transferred)
        checks += {{"zkje", "转款金额不能为空！"}, {"ftqsyf", "分摊起始月不能为空！"}, {"qsyje", "起始月金额不能为空！"}};
    return checks;
}

// An aggregate over no matching rows still yields one row with a null max, and coalesce then
// starts the month at 0001. After 2024050007 comes 2024050008, found and written by the same
// statement.
std::pair<QString, Params> MembershipInsert(const ClientDataSet* row, const QString& station, const QString& yyyymm) {
    Params values = rowValues(row);
    QStringList names, marks;
    for (const Param& p : values) {
        names << p.name;
        marks << QStringLiteral(":") + p.name;
    }
    // The k_ prefix keeps these apart from the column parameters.
    values.push_back({QStringLiteral("k_fwzh"), station});
    values.push_back({QStringLiteral("k_fc"), PolicyText(row, "fc")});
    values.push_back({QStringLiteral("k_month"), yyyymm});
    values.push_back({QStringLiteral("k_like"), yyyymm + QStringLiteral("%")});
    const QString sql =
        QStringLiteral("insert into t_khxx_ycwy (fwzh, fc, bh, %1) select cast(:k_fwzh as varchar(50)), cast(:k_fc as varchar(50)), "
                       "coalesce(cast(cast(max(bh) as bigint) + 1 as varchar(50)), :k_month || '0001'), %2 "
                       "from t_khxx_ycwy where fwzh = :k_fwzh and bh like :k_like")
            .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    return {sql, values};
}

// The row is found by fwzh and bh, the same station scope in which MembershipInsert numbers, so
// both must be filled in the row.
std::pair<QString, Params> MembershipUpdate(const ClientDataSet* row) {
    Params values = rowValues(row);
    QStringList sets;
    for (const Param& p : values)
        sets << p.name + QStringLiteral(" = :") + p.name;
    values.push_back({QStringLiteral("k_fwzh"), PolicyText(row, "fwzh")});
    values.push_back({QStringLiteral("k_bh"), PolicyText(row, "bh")});
    return {QStringLiteral("update t_khxx_ycwy set %1 where fwzh = :k_fwzh and bh = :k_bh")
                .arg(sets.join(QStringLiteral(", "))),
            values};
}

// One value list serves both statements. The operator goes in twice, as jbr and skr, and the fee
// comes from the row, so edits must have reached the row before the call.
SqlBatch CollectBatch(const ClientDataSet* row, const QString& operatorName, const QString& now) {
    const Params values{{QStringLiteral("fwzh"), PolicyText(row, "fwzh")},
                        {QStringLiteral("fc"), PolicyText(row, "fc")},
                        {QStringLiteral("bh"), PolicyText(row, "bh")},
                        {QStringLiteral("czmc"), PolicyText(row, "czmc")},
                        {QStringLiteral("hyf"), row->FieldByName(QStringLiteral("hyf")).AsFloat()},
                        {QStringLiteral("cph"), PolicyText(row, "cph")},
                        {QStringLiteral("jbr"), operatorName},
                        {QStringLiteral("fkfs"), PolicyText(row, "fkfs")},
                        {QStringLiteral("jfrq"), PolicyText(row, "jfrq")},
                        {QStringLiteral("now"), now},
                        {QStringLiteral("fph"), PolicyText(row, "fph")},
                        {QStringLiteral("skr"), operatorName}};
    return {{BxSql("membership_ledger"), ParamsUsedBy(BxSql("membership_ledger"), values)},
            {BxSql("membership_collector"), ParamsUsedBy(BxSql("membership_collector"), values)}};
}

// Shares membership_collector with CollectBatch; skr without a name is what clears the collector.
SqlBatch RevokeCollectBatch(const ClientDataSet* row, const QString& now) {
    const Params values{{QStringLiteral("fwzh"), PolicyText(row, "fwzh")},
                        {QStringLiteral("fc"), PolicyText(row, "fc")},
                        {QStringLiteral("bh"), PolicyText(row, "bh")},
                        {QStringLiteral("now"), now},
                        {QStringLiteral("skr"), QString()}};
    return {{BxSql("membership_ledger_reversal"), ParamsUsedBy(BxSql("membership_ledger_reversal"), values)},
            {BxSql("membership_collector"), ParamsUsedBy(BxSql("membership_collector"), values)}};
}

} // namespace tarvik
