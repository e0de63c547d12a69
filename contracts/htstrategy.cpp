/*
 * Adds the sales strategies that apply to a contract as lines of its strategy dataset, and filters
 * or deletes those lines. LoadStrategyLines checks the contract row, opens the candidates through
 * openCandidates and hands each one whose name is not yet present to appendLine, which works out
 * the amounts from the contract price. Loading walks and extends the dataset, so the line that was
 * current before is not kept.
 */
#include "contracts/htstrategy.h"

#include "contracts/htcalcsql.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/dialogs.h"
#include "platform/text/utf8.h"

#include <QSet>

namespace tarvik {

namespace {


// A column the dataset lacks reads as empty text, the same as a blank one, so callers need a
// single test for both.
QString textOf(ClientDataSet& ds, const char* field) {
    Field* f = ds.FindField(QLatin1String(field));
    return f ? f->AsString().trimmed() : QString();
}

double numberOf(ClientDataSet& ds, const char* field) {
    Field* f = ds.FindField(QLatin1String(field));
    return f ? f->AsFloat() : 0.0;
}

// The names of every line, whatever the tab filter shows; the filter is restored by the caller.
QSet<QString> lineNames(ClientDataSet& lines) {
    // The walk ends at Eof and does not return to the line it started from.
    QSet<QString> names;
    for (lines.First(); !lines.Eof(); lines.Next())
        names.insert(textOf(lines, "clmc"));
    return names;
}

// Opens one level's statement with the values it names.
bool openLevel(PrivateQuery& q, const char* level, const Params& values) {
    // Keeps the values whose `:name` occurs in the statement text, so one common list can serve
    // statements that name different values.
    const QString sql = HtcalcSql(level);
    Params used;
    for (const Param& p : values)
        if (sql.contains(QLatin1Char(':') + p.name)) used.append(p);
    return q.open(sql, used);
}

// The candidates of the first level that has any: colour, then model, then series; or all.
bool openCandidates(PrivateQuery& q, bool allStrategies, const Params& values) {
    // The first level with rows ends the search, so strategies of a broader level are not mixed
    // with those of a narrower one.
    if (allStrategies) return openLevel(q, "strategies_all", values);
    for (const char* level : {"strategies_colour", "strategies_model", "strategies_series"})
        if (openLevel(q, level, values)) return true;
    return false;
}

// With `lb` 返点 the figures are percentages of the contract price: at a price of 200000, a `zc1` of
// 2 gives a `zcje1` of 4000. With another `lb` the 2 is itself the amount. The raw figures are
// kept beside the amounts in `zc1` to `zc3`.
void appendLine(ClientDataSet& lines, ClientDataSet& candidate, ClientDataSet& contract, bool outletLevel) {
    const double price = numberOf(contract, "ck");
    const bool percent = textOf(candidate, "lb") == S("返点");
    auto amount = [&](double value) { return percent ? value / 100.0 * price : value; };
    const double zc1 = numberOf(candidate, "zc1"), zc2 = numberOf(candidate, "zc2");
    const double salesperson = numberOf(candidate, outletLevel ? "zc5" : "zc3");

    lines.Append();
    lines.FieldByName(QStringLiteral("htbh")).SetAsString(textOf(contract, "htbh"));
    lines.FieldByName(QStringLiteral("xsj")).SetAsFloat(price);
    lines.FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
    for (const char* f : {"zcbh", "clmc", "cllb", "lb"})
        lines.FieldByName(QLatin1String(f)).SetAsString(textOf(candidate, f));
    lines.FieldByName(QStringLiteral("zc1")).SetAsFloat(zc1);
    lines.FieldByName(QStringLiteral("zc2")).SetAsFloat(zc2);
    lines.FieldByName(QStringLiteral("zc3")).SetAsFloat(salesperson);
    lines.FieldByName(QStringLiteral("zcje1")).SetAsFloat(amount(zc1));
    lines.FieldByName(QStringLiteral("zcje2")).SetAsFloat(amount(zc2));
    // `zc6` is added after the conversion and is never a percentage: at a price of 200000, a 返点
    // `zc5` of 1 and a `zc6` of 500 give 2500.
    double third = amount(salesperson);
    // A second-tier outlet's policy adds its fixed part on top.
    if (outletLevel) third += numberOf(candidate, "zc6");
    lines.FieldByName(QStringLiteral("zcje3")).SetAsFloat(third);
    // Key columns the table fills with an empty text when left out.
    for (const char* f : {"dph", "rqlx"})
        if (Field* k = lines.FindField(QLatin1String(f)); k && k->IsNull()) k->SetAsString(QString());
    lines.Post();
}

} // namespace

int LoadStrategyLines(const ContractDataSets& ds, bool allStrategies, const StrategyFilter& extra) {
    if (!ds.xsht || !ds.xsht->Active() || !ds.htxscl) return -1;
    ClientDataSet& contract = *ds.xsht;
    const QString signingDate = textOf(contract, "qyrq");
    if (signingDate.isEmpty()) {
        ShowInfo(S("签约日期不能为空。"));
        return -1;
    }
    const QString series = textOf(contract, "cx");
    if (series.isEmpty()) {
        ShowInfo(S("车系不能为空。"));
        return -1;
    }
    // A filled `fgsjc` makes appendLine take `zc5` plus `zc6` for the third amount instead of
    // `zc3`.
    const bool outletLevel = !textOf(contract, "fgsjc").isEmpty();

    PrivateQuery candidates;
    const Params params{{QStringLiteral("jxsh"), DealerCode},
                        {QStringLiteral("cx"), series},
                        {QStringLiteral("xh"), textOf(contract, "xh")},
                        {QStringLiteral("ys"), textOf(contract, "clys")},
                        {QStringLiteral("qyrq"), signingDate},
                        {QStringLiteral("clmc"), extra.strategyName.trimmed()}};
    if (!openCandidates(candidates, allStrategies, params)) return 0;

    ClientDataSet& lines = *ds.htxscl;
    const bool filtered = lines.Filtered();
    // The tab filter must be off before the names are read. A line hidden by it would otherwise
    // count as absent and be added a second time.
    lines.SetFiltered(false);
    QSet<QString> present = lineNames(lines);
    int added = 0;
    for (candidates->First(); !candidates->Eof(); candidates->Next()) {
        const QString name = textOf(candidates.ds(), "clmc");
        if (present.contains(name)) continue;
        appendLine(lines, candidates.ds(), contract, outletLevel);
        // Recording the name at once also skips a later candidate of the same name within this
        // run.
        present.insert(name);
        ++added;
    }
    lines.SetFiltered(filtered);
    return added;
}

void FilterStrategyLinesForTab(ClientDataSet* htxscl, const QString& tabCaption) {
    if (!htxscl) return;
    QString category;
    if (tabCaption == S("大客户"))
        category = S("大客户");
    else if (tabCaption == S("贷款"))
        category = S("金融");
    else if (tabCaption == S("置换"))
        category = S("置换");
    else
        return;
    // The category is one of three fixed texts, so it needs no escaping inside the quotes.
    htxscl->SetFilter(QStringLiteral("cllb='%1'").arg(category));
    htxscl->SetFiltered(true);
}

bool DeleteStrategyLine(ClientDataSet* htxscl) {
    if (!htxscl || !htxscl->Active() || htxscl->IsEmpty()) return false;
    htxscl->Delete();
    return true;
}

} // namespace tarvik
