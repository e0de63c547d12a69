/*
 * Builds the one-row indicator sheet of the prospect funnel. The constructor lays out the filters
 * and takes the grid's columns from kIndicators; sumClick runs the "indicators" statement for the
 * dealer, the dates and the branch, then copies its counts into an in-memory dataset the grid
 * shows. The same table drives the columns, the field definitions and the filling of the row, so
 * these three stay in step. Rates are worked out here from the counts, with jks as the common
 * base.
 */
#include "reports/gkzbtj.h"

#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "reports/funnelparts.h"
#include "reports/funnelsql.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The indicators in grid order: field, caption, and for a rate the count it is the share of.
struct Indicator {
    const char* field;
    const char* caption;
    // Null marks a plain count, which is copied as the query returns it. Otherwise this names the
    // result field whose value is divided by jks, so it must be a field of the statement and not a
    // caption.
    const char* rateOf;
};
// A new entry gets its column and its field from the loops below, but the "indicators" statement
// must return the field named by a count entry. The field of a rate entry is not read from the
// query, only the count in rateOf.
constexpr Indicator kIndicators[] = {
    {"jks", "接客数", nullptr},      {"cjs", "成交数", nullptr},   {"cjl", "成交率", "cjs"},
    {"scsjs", "试乘试驾数", nullptr}, {"scsjl", "试乘试驾率", "scsjs"}, {"hfrs", "回访人数", nullptr},
    {"hfl", "回访率", "hfrs"},       {"zjrs", "转介人数", nullptr}, {"zjl", "转介率", "zjrs"},
    {"zbrs", "战败人数", nullptr},    {"zbl", "战败率", "zbrs"},
};

} // namespace

Tgkzbtjf::Tgkzbtjf() {
    const auto [layout, bar] = MakeStatsFrame(this, "gkzbtjf", "销售分析指标");
    sum_btn = StatsTool(this, bar, {.caption = S("统计"), .rightCode = QStringLiteral("R010301")}, [this] { sumClick(); });
    detail_btn = StatsTool(this, bar, {.caption = S("明细"), .rightCode = QStringLiteral("R010302")}, [] {});
    close_btn = StatsTool(this, bar, {.caption = S("关闭")}, [this] { CloseStatsForm(this); });
    help_btn = StatsTool(this, bar, {.caption = S("帮助")}, [] {});
    auto* panel = new QHBoxLayout;
    DateTimePicker1 = AddDateBox(this, panel, "接洽日期", "DateTimePicker1");
    DateTimePicker2 = AddDateBox(this, panel, "至", "DateTimePicker2");
    Edit4 = AddTextBox(this, panel, "销售网点", "Edit4");
    panel->addStretch(1);
    layout->addLayout(panel);
    // Has no fields until the first successful sumClick defines them; the form is its parent and
    // so its owner.
    cds_gkzbtj = new ClientDataSet(QStringLiteral("cds_gkzbtj"), this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    DBGrid1 = new DataGrid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSet(cds_gkzbtj);
    QVector<GridColumn> columns;
    for (const Indicator& i : kIndicators)
        columns << GridColumn(QLatin1String(i.field), S(i.caption), 80);
    DBGrid1->setColumns(columns);
    // The grid was made without a parent; adding it as a page hands it to the tab widget, which
    // then deletes it.
    PageControl1->addTab(DBGrid1, S("统计结果"));
    layout->addWidget(PageControl1, 1);
}

void Tgkzbtjf::firstShown() {
    RunGuarded([this] {
        PresetMonthToDate(DateTimePicker1, DateTimePicker2);
        PresetBranch(Edit4);
        Edit4->setFocus();
    });
}

void Tgkzbtjf::sumClick() {
    PrivateQuery q;
    q.open(FunnelSql("indicators"), {{QStringLiteral("jxsh"), DealerCode},
                                     {QStringLiteral("d1"), DateTimePicker1->value()},
                                     {QStringLiteral("d2"), DateTimePicker2->value()},
                                     {QStringLiteral("fgsh"), Edit4->text().trimmed()}});
    // jks is read before the old result is touched, because it is the base of each rate and must
    // not be zero. When it is, the message appears and the grid keeps the row of the previous run.
    const double jks = q->FieldByName(QStringLiteral("jks")).AsFloat();
    if (jks == 0) {
        MessageBox(S("      选择的统计范围内没有数据，请重试！        "), S("提示"), MsgIcon::Information);
        return;
    }
    // The dataset is rebuilt on each run. The old definitions have to go first, or a second run
    // would add the same field names again.
    cds_gkzbtj->Close();
    cds_gkzbtj->FieldDefs().clear();
    // All fields are text, the counts too, because the rates are stored with their percent sign.
    for (const Indicator& i : kIndicators)
        cds_gkzbtj->AddFieldDef(QLatin1String(i.field), FieldType::String, 20);
    cds_gkzbtj->CreateDataSet();
    cds_gkzbtj->Append();
    for (const Indicator& i : kIndicators) {
        // For cjl, rateOf is "cjs": with cjs 3 and jks 12 the cell gets WholeRate(3, 12) followed
        // by "%". For cjs itself rateOf is null and the cell gets "3".
        const QString text = i.rateOf ? QString::number(WholeRate(q->FieldByName(QLatin1String(i.rateOf)).AsFloat(), jks)) + QLatin1Char('%')
                                      : q->FieldByName(QLatin1String(i.field)).AsString();
        cds_gkzbtj->FieldByName(QLatin1String(i.field)).SetAsString(text);
    }
    cds_gkzbtj->Post();
    // Folds the posted row into the base data, so this computed row does not linger as a pending
    // change.
    cds_gkzbtj->MergeChangeLog();
}

} // namespace tarvik
