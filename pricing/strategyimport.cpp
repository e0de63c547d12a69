/*
 * Describes the sales strategy sheet to the keyed import and writes the empty template for it. The
 * template and the import both take their titles from kStrategyImportColumns in the same order, so
 * a sheet made from the template fits the import. For an import, strategySpec turns that table
 * into a layout with keys, overwrite rules and the required-cell check, and ImportStrategies hands
 * it to ImportKeyedRows.
 */
#include "pricing/strategyimport.h"

#include "core/importtemplate.h"
#include "core/keyedimport.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"

namespace tarvik {

namespace {
constexpr auto T = StrategyImportKind::Text;
constexpr auto D = StrategyImportKind::Date;
constexpr auto N = StrategyImportKind::Number;
} // namespace

// The position in the array is the column in the sheet. A message alone does not make a cell
// required: its field must also stand in kRequiredOrder, and each field there needs a message,
// since a null one would pass as no objection.
const StrategyImportColumn kStrategyImportColumns[26] = {
    {"政策编号(必填)", "zcbh", T, "政策编号不能为空！"},
    {"政策名称", "zcmc", T, nullptr},
    {"车系", "cx", T, nullptr},
    {"型号", "xh", T, nullptr},
    {"颜色", "ys", T, nullptr},
    {"销售价", "xsj", T, nullptr},
    {"开始日期(必填)", "ksrq", D, "开始日期不能为空！"},
    {"结束日期(必填)", "jsrq", D, "结束日期不能为空！"},
    {"是否所有车系享受(是,否)", "sfjb", T, "是否所有车系享受不能为空！"},
    {"类别(返点,金额)", "lb", T, "类别(返点,金额)不能为空！"},
    {"策略类别(必填)", "cllb", T, "策略类别不能为空！"},
    {"策略名称(必填)", "clmc", T, "策略名称不能为空！"},
    {"厂家政策", "zc1", N, nullptr},
    {"管理层政策", "zc2", N, nullptr},
    {"销售顾问政策", "zc3", N, nullptr},
    {"赠送费", "zc4", N, nullptr},
    {"二网政策", "zc5", N, nullptr},
    {"二网销售服务费", "zc6", N, nullptr},
    {"部门", "bm", T, nullptr},
    {"联合政策", "lhzc", T, nullptr},
    {"日期类型(AAK,STD)", "rqlx", T, nullptr},
    {"价格类型(指导价,进价,贷款,保险)", "jglx", T, "价格类型(指导价,进价)不能为空！"},
    {"车辆用途", "clyt", T, nullptr},
    {"保险公司", "bxgs", T, nullptr},
    {"备注", "memo", T, nullptr},
    {"厂家政策最大额度", "zdzc1", N, nullptr},
};

namespace {

// The required cells in the order they are checked.
constexpr const char* kRequiredOrder[] = {"zcbh", "ksrq", "jsrq", "cllb", "clmc", "sfjb", "lb", "jglx"};

// Returns the message of the first empty required cell, or null when all are filled. With both
// ksrq and lb empty, the answer is the one for ksrq, which comes earlier in kRequiredOrder.
const char* missingRequired(const ImportLine& line) {
    for (const char* field : kRequiredOrder)
        if (line.value(QLatin1String(field)).toString().isEmpty())
            for (const StrategyImportColumn& c : kStrategyImportColumns)
                if (QLatin1String(c.field) == QLatin1String(field)) return c.requiredMessage;
    return nullptr;
}

KeyedImportLayout strategySpec(const StrategyImportRun& run) {
    KeyedImportLayout layout;
    layout.table = QStringLiteral("xscl");
    for (const StrategyImportColumn& c : kStrategyImportColumns)
        layout.titles << S(c.title);
    for (const StrategyImportColumn& c : kStrategyImportColumns)
        layout.columns.append({c.field, c.kind == StrategyImportKind::Date     ? ImportCellKind::Date
                                      : c.kind == StrategyImportKind::Number ? ImportCellKind::Number
                                                                             : ImportCellKind::Text});
    // Five fields together identify a row, so one policy number may cover several models or
    // colours. Of the 26 columns these five and xsj are not overwritten; the other 20 are listed
    // below, and a new column needs an entry there to be updated.
    layout.keyFields = {QStringLiteral("zcbh"), QStringLiteral("cx"), QStringLiteral("xh"), QStringLiteral("ys"),
                      QStringLiteral("clmc")};
    // An overwrite keeps the sales price, the date and the operator of the stored row.
    for (const char* f : {"zcmc", "ksrq", "jsrq", "lb", "cllb", "zc1", "zc2", "zc3", "zc4", "zc5", "zc6", "sfjb",
                          "bm", "lhzc", "rqlx", "jglx", "clyt", "bxgs", "memo", "zdzc1"})
        layout.overwritten << QLatin1String(f);
    // Counted from 0: the titles take 0 to 25 and 26 stays free. Further columns in the table must
    // stay below this index.
    layout.verdictColumn = 27; // column 28 of the sheet
    layout.refusal = missingRequired;
    // These two fields have no column in the sheet; their values come from the run.
    layout.appended = {{QStringLiteral("rq"), run.today}, {QStringLiteral("czymc"), run.operatorName}};
    // An empty sales price is no price.
    layout.skippedWhenEmpty = {QStringLiteral("xsj")};
    return layout;
}

} // namespace

QString WriteStrategyImportTemplate(const QString& desktopDir) {
    QStringList titles;
    for (const StrategyImportColumn& c : kStrategyImportColumns)
        titles << S(c.title);
    return WriteImportTemplate(desktopDir, S("销售策略导入模板"), QStringLiteral("sheet1"), titles);
}

bool ImportStrategies(const StrategyImportRun& run, ClientDataSet& list, ClientDataSet& scratch) {
    return ImportKeyedRows(strategySpec(run), {.path = run.path, .overwrite = run.overwrite, .dealerCode = run.dealerCode},
                           list, scratch);
}

} // namespace tarvik
