#pragma once

// The rules of order plans that the plan list and the plan editors share: which editor a plan in a
// state opens, which plans and which lines may be deleted, the month field's check, the error rate
// of a revision or confirmation, the option fee of a line, and the save of a plan with its lines
// through the server in one transaction.

#include "platform/data/namedstatements.h"
#include "platform/data/params.h"

#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace tarvik {

class ClientDataSet;

const StatementSet& OrderPlanStatements();
inline QString PlanSql(const char* name) {
    return OrderPlanStatements().text(name);
}

inline constexpr const char* kNormalPlan = "正常订货";
inline constexpr const char* kSpecialPlan = "特殊订货";

// The plan kinds of the list (计划状态): forecast, revision, confirmation.
enum class PlanKind { Forecast = 0, Revision = 1, Confirmation = 2 };
const char* PlanKindName(PlanKind kind); // "预测计划", "预测修改计划", "月确认计划"

// What 打开 shows for a plan in a state with a review result ("1" passed).
enum class PlanView { Nothing, Details, Forecast, Revision, Confirmation, ConfirmationByType };
struct PlanOpening {
    PlanView view = PlanView::Nothing;
    QString detailsPrefix; // for Details: "预测计划明细---", ...
};
PlanOpening PlanOpeningFor(const QString& zt, const QString& shjg);

// The refusal of 删除 on the list: empty when the plan may go.
QString PlanDeletionRefusal(const QString& jhlx, const QString& zt);
// The refusal of deleting a line of a loaded plan: empty when the line may go.
QString PlanLineDeletionRefusal(const QString& zt, const QString& reviewResult, double jhs, double xgs);

// The month field (yyyymm, possibly partly typed) when it is left: empty when it names a month.
QString PlanMonthRefusal(const QString& yyyymm);

// The error rate in percent of a deviation against a total, to two places; 9999 on a total of 0.
double PlanErrorRate(double deviation, double total);
// A number in its shortest decimal form (12.5, 9999).
QString ShortNumber(double value);

// The option fee of options for a quantity: quantity times the prices of the catalogue options
// whose description occurs in the option text; 0 without options.
double OptionFee(const QString& options, double quantity);

// The save of a plan. header: the plan's row (the written columns); lines: every line. A new plan
// is numbered by the server. Answers the server's word: "" saved (zyh set), "exists", "special",
// "stale"; a server error is thrown.
struct PlanSaveResult {
    QString refused;
    QString zyh;
};
PlanSaveResult SavePlan(ClientDataSet& header, ClientDataSet& lines, bool isNew, const QString& loadedZt,
                        const QString& loadedShjg);

// The plan and order types: every lxmc of dhlx.
QStringList PlanTypes();
// The name of the dealer's first sales company; empty when it has none.
QString FirstSalesCompany();

// Loads a dataset without a provider (the lines of a document) with the rows of a statement.
void LoadDetailRows(ClientDataSet* ds, const QString& sql, const Params& params);
// A document for the save procedures as JSON text: the header's given columns, every data column
// of every line, and the extra values.
QString DocumentJson(ClientDataSet& header, const QStringList& headerColumns, ClientDataSet& lines,
                     const QVariantMap& extras);
// The same without lines (null lines: none), and every data column of every line as a JSON array.
QString DocumentJson(ClientDataSet& header, const QStringList& headerColumns, ClientDataSet* lines,
                     const QVariantMap& extras);
QJsonArray LinesJson(ClientDataSet& lines);

// The text of a field of the current row, trimmed.
QString PlanText(const ClientDataSet* ds, const char* field);
double PlanNumber(const ClientDataSet* ds, const char* field);
void SetPlanValue(ClientDataSet* ds, const char* field, const QVariant& value);
// Puts the current row into edit unless it is being edited or inserted already.
void EditRow(ClientDataSet* ds);

} // namespace tarvik
