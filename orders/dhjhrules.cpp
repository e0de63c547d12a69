/*
 * Holds the SQL and the rules of the order plans, apart from any window. State rules take the
 * plan's state and review result as text and answer with a view to open or a refusal message,
 * where an empty message means permission. Small field helpers give those rules trimmed text and
 * tolerate absent columns. Saving turns header and lines into one JSON document, adds the state
 * the plan was loaded with, and passes it to a single stored procedure that answers with a refusal
 * text and a plan number.
 */
#include "orders/dhjhrules.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace tarvik {

// The set is built on the first call and lives until the program ends, so the returned reference
// stays valid. Several conditions apply rtrim to the stored column because the program passes
// trimmed values, which would not have to equal a padded one.
const StatementSet& OrderPlanStatements() {
    static const StatementSet set(
        "orderplans",
        {
            // the plan list
            {"plan_search", "select * from dhjhml where jxsh = :jxsh"},
            {"plan_types", "select lxmc from dhlx order by lxmc"},
            {"plan_companies", "select * from view_xsgs where jxsh = :jxsh order by xsgsdm"},
            {"plan_company_by_name", "select * from view_xsgs where jxsh = :jxsh and xsgsmc = :xsgsmc"},
            {"plan_company_by_code",
             "select * from view_xsgs where jxsh = :jxsh and rtrim(xsgsdm) = :xsgsdm"},
            {"plan_dealer_address", "select dz from jxsk where jxsh = :jxsh"},
            {"plan_empty", "select * from dhjhml where 1=0"},
            {"plan_by_number", "select * from dhjhml where zyh = :zyh"},
            {"plan_lines", "select * from dhjhnr where zyh = :zyh order by wlh"},
            {"plan_lines_empty", "select * from dhjhnr where 1=0"},
            {"plan_delete", "exec wx_deldhjh :zyh"},
            // the statistics: by material number and by series, of one type or all (empty)
            {"plan_stats_material",
             "select wlh, cpms, sum(jhs) as jhs, sum(dj * jhs) as jhje, sum(qrs) as qrs, sum(dj * qrs) as qrje "
             "from view_jhtj where jxsh = :jxsh and (:dhlx = '' or dhlx = :dhlx) group by wlh, cpms "
             "order by wlh"},
            {"plan_stats_series",
             "select cx, sum(jhs) as jhs, sum(dj * jhs) as jhje, sum(qrs) as qrs, sum(dj * qrs) as qrje "
             "from view_jhtj where jxsh = :jxsh and (:dhlx = '' or dhlx = :dhlx) group by cx order by cx"},
            {"plan_unchanged", "select count(*) as n from dhjhml where zyh = :zyh and coalesce(rtrim(zt), '') = "
                               ":zt and coalesce(rtrim(shjg), '') = :shjg"},
            {"plan_of_month", "select count(*) as n from dhjhml where rtrim(jhyd) = :jhyd and jxsh = :jxsh and "
                              "rtrim(xsgsdm) = :xsgsdm"},
            {"plan_special_of_month",
             "select count(*) as n from dhjhml where rtrim(jhyd) = :jhyd and jxsh = :jxsh and rtrim(xsgsdm) = "
             ":xsgsdm and rtrim(jhlx) = '特殊订货'"},
            {"plan_save", "exec sp_savedhjh :doc"},
            // options: the fee of a line's option text; the option codes of a material number and
            // the catalogue options among them
            {"option_fee", "select sum(xzjjg) as je from xzjk where instr(:xzj, rtrim(xzjms)) > 0"},
            {"option_codes", "select xzj from pzjg where wlh = :wlh and coalesce(xzj, '') <> ''"},
            {"option_catalogue", "select * from xzjk where instr(:codes, rtrim(xzjdm)) > 0 order by xzjdm"},
            // the dealer's outlets and the secondary outlets under it
            {"outlet_addresses", "select * from jxs_fgs where (jxsh = :jxsh or yjjxsh = :jxsh) order by fgsh"},
        });
    return set;
}
TARVIK_REGISTER_STATEMENT_SET(OrderPlanStatements);

// The names are UTF-8 literals, so callers convert them with fromUtf8. Values other than revision
// and confirmation get the forecast name.
const char* PlanKindName(PlanKind kind) {
    switch (kind) {
    case PlanKind::Revision:
        return "预测修改计划";
    case PlanKind::Confirmation:
        return "月确认计划";
    default:
        return "预测计划";
    }
}

// States form three rounds: 1 to 3 forecast, 4 to 6 revision, 7 to A confirmation. The first state
// of a round is editable; the second shows details if passed and is otherwise editable again; the
// third, if passed, opens the next round's editor, and otherwise the same round's. So 6 with
// result 1 gives the confirmation, 6 with 0 the revision.
PlanOpening PlanOpeningFor(const QString& zt, const QString& shjg) {
    // Just the text 1 counts as passed; an empty result is treated like a rejection.
    const bool passed = shjg.trimmed() == QLatin1String("1");
    const QString s = zt.trimmed();
    auto details = [](const char* prefix) { return PlanOpening{PlanView::Details, QString::fromUtf8(prefix)}; };
    if (s == QLatin1String("1")) return {PlanView::Forecast, {}};
    if (s == QLatin1String("2")) return passed ? details("预测计划明细---") : PlanOpening{PlanView::Forecast, {}};
    if (s == QLatin1String("3")) return {passed ? PlanView::Revision : PlanView::Forecast, {}};
    if (s == QLatin1String("4")) return {PlanView::Revision, {}};
    if (s == QLatin1String("5"))
        return passed ? details("预测修改计划明细---") : PlanOpening{PlanView::Revision, {}};
    if (s == QLatin1String("6")) return {passed ? PlanView::Confirmation : PlanView::Revision, {}};
    if (s == QLatin1String("7")) return {PlanView::ConfirmationByType, {}};
    // There is no round after the confirmation, so a passed 9 shows details like a passed 8, where
    // a passed 3 or 6 would move on.
    if (s == QLatin1String("8") || s == QLatin1String("9"))
        return passed ? details("月确认计划明细---") : PlanOpening{PlanView::ConfirmationByType, {}};
    if (s == QLatin1String("A")) return details("月确认计划明细---");
    // An unknown or empty state yields a default PlanOpening and no message.
    return {};
}

// The comparison is by text, so A counts as later than 7. A normal plan can go in state 1 and not
// in 2; a special plan begins with the confirmation round, so it can still go in state 7 and not
// in 8.
QString PlanDeletionRefusal(const QString& jhlx, const QString& zt) {
    const QString type = jhlx.trimmed(), s = zt.trimmed();
    const bool reviewed = (type == QString::fromUtf8(kNormalPlan) && s > QLatin1String("1")) ||
                          (type == QString::fromUtf8(kSpecialPlan) && s > QLatin1String("7"));
    return reviewed ? QStringLiteral("该计划已经被审核过,不能删除.") : QString();
}

// A quantity from an earlier round marks a line that was already planned there and must stay; a
// line added in the current round has zeros. In state 7 a line with jhs 0 and xgs 5 is refused,
// one with both 0 may go. A passed state 6 refuses without looking at the quantities.
QString PlanLineDeletionRefusal(const QString& zt, const QString& reviewResult, double jhs, double xgs) {
    const QString s = zt.trimmed();
    if (s == QLatin1String("3") && reviewResult.trimmed() == QLatin1String("1") && jhs != 0)
        return QStringLiteral("预测计划已经审核不能删除.");
    if ((s == QLatin1String("4") || s == QLatin1String("5")) && jhs != 0)
        return QStringLiteral("预测计划数不为零不能删除.");
    if (s == QLatin1String("6") && reviewResult.trimmed() == QLatin1String("1"))
        return QStringLiteral("预测修改计划已经审批不能删除.");
    if ((s >= QLatin1String("7") && s <= QLatin1String("9")) || s == QLatin1String("A"))
        if (jhs != 0 || xgs != 0) return QStringLiteral("不是新增的物料号不能删除.");
    return QString();
}

// An empty result means the month is accepted. The first check covers the year, taken from the
// first four characters: 1901 to 2079 pass, 1900 and 2080 do not.
QString PlanMonthRefusal(const QString& yyyymm) {
    const QString m = yyyymm.trimmed();
    bool ok = false;
    const int year = m.left(4).toInt(&ok);
    if (m.isEmpty() || !ok || year <= 1900 || year > 2079) return QStringLiteral("请输入正确的考核月份范围。");
    // Adding day 01 lets the date parser check the month: 202513 becomes 20251301, which is no
    // date and is refused.
    const QDate first = QDate::fromString(m + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
    if (m.size() != 6 || !first.isValid()) return QStringLiteral("请输入正确的考核月份。");
    return QString();
}

// Gives a percentage with two decimals, rounded by way of text: a deviation of 3 in a total of 7
// becomes 42.86. A total of 0 returns 9999 instead of dividing, even if the deviation is 0 too.
double PlanErrorRate(double deviation, double total) {
    if (total == 0) return 9999;
    return QString::number(deviation * 100 / total, 'f', 2).toDouble();
}

// Fifteen significant digits without trailing zeros: 12.0 prints as 12 and 12.5 as 12.5, and small
// binary remainders from adding do not show.
QString ShortNumber(double value) {
    return QString::number(value, 'g', 15);
}

// Adds the prices of the catalogue options whose description occurs in the option text, then
// multiplies by the quantity: prices 1000 and 500 for 3 cars give 4500. Blank text returns 0
// without asking the server.
double OptionFee(const QString& options, double quantity) {
    if (options.trimmed().isEmpty()) return 0;
    PrivateQuery q;
    q.open(PlanSql("option_fee"), {{QStringLiteral("xzj"), options.trimmed()}});
    return quantity * q->FieldByName(QStringLiteral("je")).AsFloat();
}

// A missing column reads as empty text, so the result can be compared directly but does not tell
// an absent column from an empty one. Trimming matters because the state rules compare exact text.
QString PlanText(const ClientDataSet* ds, const char* field) {
    const Field* f = ds->FindField(QLatin1String(field));
    return f ? f->AsString().trimmed() : QString();
}

// A missing column counts as 0, which lets totals run over datasets that lack it.
double PlanNumber(const ClientDataSet* ds, const char* field) {
    const Field* f = ds->FindField(QLatin1String(field));
    return f ? f->AsFloat() : 0.0;
}

// A column the dataset does not have is skipped silently, so a misspelt name shows no error.
void SetPlanValue(ClientDataSet* ds, const char* field, const QVariant& value) {
    if (Field* f = ds->FindField(QLatin1String(field))) f->SetValue(value);
}

QStringList PlanTypes() {
    QStringList types;
    PrivateQuery q;
    q.open(PlanSql("plan_types"));
    for (q->First(); !q->Eof(); q->Next())
        types << q.text(QStringLiteral("lxmc"));
    return types;
}

// The statement sorts by company code, so a dealer with several companies gets the one with the
// lowest code.
QString FirstSalesCompany() {
    PrivateQuery q;
    return q.open(PlanSql("plan_companies"), {{QStringLiteral("jxsh"), DealerCode}}) ? q.text(QStringLiteral("xsgsmc"))
                                                                                     : QString();
}

// A row already being edited or inserted is left alone, so this can be called before each of
// several changes to the same row.
void EditRow(ClientDataSet* ds) {
    if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
}

// Fetches the rows with a direct call on the shared connection and hands them to the dataset as a
// packet, so the statement is not stored as the dataset's own.
void LoadDetailRows(ClientDataSet* ds, const QString& sql, const Params& params) {
    ds->LoadFromPacket(dm->SocketConnection1->getRecords(QStringLiteral("dsp_tmp"), sql, params));
}

namespace {

// The header columns the plan forms write.
const QStringList kWrittenHeader{
    "jxsh", "jhyd",  "jhlx", "xsgsdm", "fxc",  "swdb", "dhdz", "memo", "jhr", "jhsj",  "zt",
    "jhs",  "jhje",  "xgs",  "xgje",   "xgcwl", "xgcbcwl", "xgr", "xgsj", "qrs", "qrje", "cwl",
    "cbcwl", "qrr", "qrsj", "xzf", "khzcf", "ggf", "ssdzcf", "cxf"};

// Null stays JSON null, so the server can tell it from 0 or empty text. Numbers travel as doubles,
// exact for whole numbers up to 2 to the power 53; the remaining types go as text.
QJsonValue jsonOf(const Field& f) {
    if (f.IsNull()) return QJsonValue();
    const QVariant v = f.Value();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toDouble();
    case QMetaType::Bool:
        return v.toBool();
    default:
        return v.toString();
    }
}

} // namespace

QString DocumentJson(ClientDataSet& header, const QStringList& headerColumns, ClientDataSet* lines,
                     const QVariantMap& extras) {
    // Leaves edit or insert state first, so that the values are read from a settled row.
    header.CheckBrowseMode();
    QJsonObject head;
    // Columns absent from the dataset are left out of the document rather than sent as null.
    for (const QString& name : headerColumns)
        if (const Field* f = header.FindField(name)) head.insert(name, jsonOf(*f));
    // The extras go in first; header and lines are inserted afterwards and would replace extras of
    // those names.
    QJsonObject doc = QJsonObject::fromVariantMap(extras);
    doc.insert(QStringLiteral("header"), head);
    if (lines) doc.insert(QStringLiteral("lines"), LinesJson(*lines));
    return QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Compact));
}

// For callers that always have lines; the pointer form accepts null and then writes no lines
// entry.
QString DocumentJson(ClientDataSet& header, const QStringList& headerColumns, ClientDataSet& lines,
                     const QVariantMap& extras) {
    return DocumentJson(header, headerColumns, &lines, extras);
}

// Walks the dataset itself, so its current row is at the end afterwards and is not restored.
QJsonArray LinesJson(ClientDataSet& lines) {
    lines.CheckBrowseMode();
    QJsonArray rows;
    for (lines.First(); !lines.Eof(); lines.Next()) {
        QJsonObject row;
        for (int i = 0; i < lines.FieldCount(); ++i) {
            const Field& f = lines.Fields(i);
            // Only stored columns are sent, not calculated ones. Their names are lowered, so the
            // document does not depend on the case the dataset uses.
            if (f.Kind() == FieldKind::Data) row.insert(f.FieldName().toLower(), jsonOf(f));
        }
        rows.append(row);
    }
    return rows;
}

// The state and result from loading time go at the top level, while the header object carries the
// zt to be stored. The two may differ, for example loaded 3 and new 4, so callers must keep the
// loaded values before changing the header.
PlanSaveResult SavePlan(ClientDataSet& header, ClientDataSet& lines, bool isNew, const QString& loadedZt,
                        const QString& loadedShjg) {
    const QString doc = DocumentJson(header, kWrittenHeader, lines,
                                     {{QStringLiteral("new"), isNew},
                                      {QStringLiteral("zyh"), PlanText(&header, "zyh")},
                                      {QStringLiteral("zt"), loadedZt.trimmed()},
                                      {QStringLiteral("shjg"), loadedShjg.trimmed()}});
    PrivateQuery q;
    q.open(PlanSql("plan_save"), {{QStringLiteral("doc"), doc}});
    // Both texts come from the procedure's answer; callers have to look at the refusal before
    // relying on the number.
    return {q.text(QStringLiteral("refused")), q.text(QStringLiteral("zyh"))};
}

} // namespace tarvik
