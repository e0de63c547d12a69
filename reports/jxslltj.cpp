/*
 * Shows a month's showroom traffic by day on one tab and that month's totals against the month
 * before on the other. The search opens the first table from the server. The statistics run a
 * single-value statement for each figure and month, turn the pairs into text through CompareCounts
 * or CompareRates and fill a data set built in memory. The same run works out the sales forecast
 * from its level counts. Chart and export take what the last run left, so they do nothing before
 * it.
 */
#include "reports/jxslltj.h"

#include "core/chat.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/gridexport.h"
#include "prospects/visitforms.h"
#include "reports/funnelparts.h"
#include "reports/funnelsql.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarvik {

namespace {

QString markOf(double change) {
    return change > 0 ? S("↑") : change < 0 ? S("↓") : QStringLiteral("-");
}

// Up to 15 significant digits without trailing zeros: a count held as a double shows as "12", a
// forecast as "20.1".
QString numberText(double v) {
    return QString::number(v, 'g', 15);
}

// One value of a statement of the month (or of every month when it is empty).
double monthValue(const char* statement, const QString& month, Params params = {}) {
    // The list came by value, so what is added here does not pile up in the caller's list, which
    // sumClick passes on twice.
    params.append({QStringLiteral("jxsh"), DealerCode});
    params.append({QStringLiteral("m"), month});
    const QString sql = FunnelSql(statement);
    PrivateQuery q;
    q.open(sql, ParamsUsedBy(sql, params));
    return q->Fields(0).AsFloat();
}

} // namespace

// 12 against 8 gives 4 × 100 / 8 = "50.00" and ↑; 3 against 0 gives "300.00" through the divisor
// of 1. The mark compares the counts themselves, so a change that rounds to "0.00" still gets its
// arrow.
MonthComparison CompareCounts(const QString& item, double now, double before) {
    const double change = (now - before) * 100.0 / (before == 0 ? 1 : before);
    return {item, numberText(now), numberText(before), QString::number(change, 'f', 2), now < before ? S("↓") : now == before ? QStringLiteral("-") : S("↑")};
}

// From 40 to 50 the change is 10 of 40, so "25" with ↑. The mark follows the whole-number change,
// not the rates: a difference that comes out as 0 is marked "-".
MonthComparison CompareRates(const QString& item, qint64 now, qint64 before) {
    qint64 change = 0;
    if (before == 0)
        change = now != 0 ? 100 : 0;
    else
        change = WholeRate(double(now - before), double(before));
    return {item, QString::number(now), QString::number(before), QString::number(change), markOf(double(change))};
}

Tjxslltjf::Tjxslltjf() {
    const auto [layout, bar] = MakeStatsFrame(this, "jxslltjf", "来访流量统计");
    search_btn = StatsTool(this, bar, {.caption = S("检索"), .rightCode = QStringLiteral("R010101")}, [this] { searchClick(); });
    sum_btn = StatsTool(this, bar, {.caption = S("统计"), .rightCode = QStringLiteral("R010102")}, [this] { sumClick(); });
    chart_btn = StatsTool(this, bar, {.caption = S("图表"), .rightCode = QStringLiteral("R010103")}, [this] { chartClick(); });
    export_btn = StatsTool(this, bar, {.caption = S("导出"), .rightCode = QStringLiteral("R010104")}, [this] { exportClick(); });
    close_btn = StatsTool(this, bar, {.caption = S("关闭")}, [this] { CloseStatsForm(this); });
    help_btn = StatsTool(this, bar, {.caption = S("帮助")}, [] {});

    auto* panel = new QHBoxLayout;
    MaskEdit1 = AddMonthBox(this, panel, "年月", "MaskEdit1");
    Edit4 = AddTextBox(this, panel, "销售网点", "Edit4");
    Label_forecast = new QLabel(S("下月预测销量:"), this);
    Label_forecastValue = new QLabel(this);
    Label_forecastValue->setObjectName(QStringLiteral("Label_forecastValue"));
    panel->addWidget(Label_forecast);
    panel->addWidget(Label_forecastValue);
    Label_forecast->hide();
    Label_forecastValue->hide();
    panel->addStretch(1);
    layout->addLayout(panel);

    cds_jxslltj = NewListDataSet(this, QStringLiteral("cds_jxslltj"), QStringLiteral("dsp_pub"));
    CDS_ydzltj = new ClientDataSet(QStringLiteral("CDS_ydzltj"), this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);
    DBGrid1 = new DataGrid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSet(cds_jxslltj);
    QVector<GridColumn> columns{{"lb", S("类别"), 60}, {"zx", S("子项"), 130}};
    // The day fields have two digits, rq01 to rq31, and all 31 columns stand whatever the month.
    for (int d = 1; d <= 31; ++d) {
        const QString f = QStringLiteral("rq%1").arg(d, 2, 10, QLatin1Char('0'));
        columns << GridColumn(f, QStringLiteral("%1号").arg(d), 40);
        // a day without traffic shows empty
        cds_jxslltj->DeclareField(f).SetDisplayDecoder(
            [](const QVariant& v) { return v.isNull() || v.toDouble() == 0 ? QString() : v.toString(); });
    }
    columns << GridColumn(QStringLiteral("hj"), S("合计"), 60);
    DBGrid1->setColumns(columns);
    PageControl1->addTab(DBGrid1, S("查询结果"));
    DBGrid2 = new DataGrid;
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setDataSet(CDS_ydzltj);
    DBGrid2->setColumns({{"xm", S("项目"), 160}, {"beny", S("本月")}, {"sy", S("上月")}, {"hb", S("环比(%)")}, {"bz", S("标志")}});
    PageControl1->addTab(DBGrid2, S("月度到店总量统计"));
    for (auto [grid, ds] : {std::pair{DBGrid1, cds_jxslltj}, std::pair{DBGrid2, CDS_ydzltj}}) {
        grid->setTitleSort(false);
        connect(grid, &DataGrid::titleClicked, this,
                [ds](const QString& field) { SortDataSetByColumn(ds, QString(), field); });
    }
    // The forecast belongs to the comparison, so the first tab hides it. Turning back to the
    // second tab by hand does not bring it back; sumClick does.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0) {
            Label_forecast->hide();
            Label_forecastValue->hide();
        }
    });
}

void Tjxslltjf::firstShown() {
    RunGuarded([this] {
        QString date, time;
        GetServerDate(&date, &time, true);
        MaskEdit1->setMonth(date.left(6));
        PresetBranch(Edit4);
        Edit4->setFocus();
    });
}

void Tjxslltjf::searchClick() {
    // Comes before the month is read: leaving the second tab fires currentChanged, which hides the
    // forecast even if ReadMonth then refuses.
    PageControl1->setCurrentIndex(0);
    QString month;
    if (!ReadMonth(MaskEdit1, &month)) return;
    Params params{{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("yd"), month}};
    PrivateQuery auth;
    auth.open(FunnelSql("authorisation"), {{QStringLiteral("jxsh"), DealerCode}});
    // The field names double as parameter names. Without an authorisation row the three are still
    // passed, as empty strings.
    for (const char* f : {"xsgsdm", "fxc", "swdb"})
        params.append({QLatin1String(f), auth->IsEmpty() ? QString() : auth->FieldByName(QLatin1String(f)).AsString().trimmed()});
    BusyScope busy(this, S("正在统计数据，请稍候…… "));
    OpenWith(*cds_jxslltj, FunnelSql("traffic_month"), params);
}

void Tjxslltjf::sumClick() {
    PageControl1->setCurrentIndex(1);
    const QString now = MaskEdit1->digits();
    // Each month on its own; with no month every month counts on both sides.
    const QString before = now.isEmpty() ? QString() : ShiftMonth(now, -1);
    // Asks one statement for both months; the chosen month is the first of the pair.
    auto both = [&](const char* statement, Params params = {}) {
        return std::pair{monthValue(statement, now, params), monthValue(statement, before, params)};
    };
    const auto [visitsNow, visitsBefore] = both("traffic_visits");
    const auto [prospectsNow, prospectsBefore] = both("traffic_prospects");
    const auto [ordersNow, ordersBefore] = both("traffic_orders");
    QVector<MonthComparison> rows;
    rows << CompareCounts(S("来店/电总量"), visitsNow, visitsBefore)
         << CompareCounts(S("留下资料数量"), prospectsNow, prospectsBefore);
    // Each rate is based on the figure before it: 50 prospects of 200 visits give 25, and 10
    // orders of those 50 prospects give 20.
    rows << CompareRates(S("留资料率(%)"), WholeRate(prospectsNow, visitsNow), WholeRate(prospectsBefore, visitsBefore));
    rows << CompareCounts(S("订单数"), ordersNow, ordersBefore);
    rows << CompareRates(S("订单下率(%)"), WholeRate(ordersNow, prospectsNow), WholeRate(ordersBefore, prospectsBefore));
    double levelsNow[4] = {};
    const char* levels[] = {"H级", "A级", "B级", "C级"};
    for (int i = 0; i < 4; ++i) {
        const auto [n, b] = both("traffic_level", {{QStringLiteral("lb"), S(levels[i])}});
        levelsNow[i] = n;
        rows << CompareCounts(S("意向客户数量") + S(levels[i]), n, b);
    }
    // A second run starts afresh: the old definitions must go before the fields are added, or they
    // would be there twice. All fields are text because the values arrive already formatted.
    CDS_ydzltj->Close();
    CDS_ydzltj->FieldDefs().clear();
    for (const char* f : {"xm", "beny", "sy", "hb", "bz"})
        CDS_ydzltj->AddFieldDef(QLatin1String(f), FieldType::String, 50);
    CDS_ydzltj->CreateDataSet();
    for (const MonthComparison& r : rows) {
        CDS_ydzltj->Append();
        CDS_ydzltj->FieldByName(QStringLiteral("xm")).SetAsString(r.item);
        CDS_ydzltj->FieldByName(QStringLiteral("beny")).SetAsString(r.now);
        CDS_ydzltj->FieldByName(QStringLiteral("sy")).SetAsString(r.before);
        CDS_ydzltj->FieldByName(QStringLiteral("hb")).SetAsString(r.change);
        CDS_ydzltj->FieldByName(QStringLiteral("bz")).SetAsString(r.mark);
        CDS_ydzltj->Post();
    }
    // The appended rows become the loaded state instead of pending changes, and the cursor returns
    // from the last row to the top.
    CDS_ydzltj->MergeChangeLog();
    CDS_ydzltj->First();
    const double open = monthValue("traffic_open_contracts", QString());
    // 10 H, 20 A, 30 B and 40 C weigh 7.5 + 10 + 9 + 2 = 28.5; times 0.6 is 17.1, and 3 open
    // contracts make 20.1. The contracts are added after the 0.6 and so count in full. The weights
    // rely on the order of levels above.
    const double forecast =
        (levelsNow[0] * 0.75 + levelsNow[1] * 0.5 + levelsNow[2] * 0.3 + levelsNow[3] * 0.05) * 0.6 + open;
    Label_forecastValue->setText(numberText(forecast));
    Label_forecast->show();
    Label_forecastValue->show();
}

void Tjxslltjf::chartClick() {
    // The chart draws the comparison rows, so it needs the second tab in front and a finished
    // statistics run.
    if (PageControl1->currentIndex() != 1 || !CDS_ydzltj->Active()) return;
    ShowChoiceChart(this, CDS_ydzltj, QStringLiteral("xm"), S("来店客流统计图"), {QStringLiteral("beny"), S("本月")},
                    {QStringLiteral("sy"), S("上月"), false}, {QStringLiteral("hb"), S("环比"), false});
}

void Tjxslltjf::exportClick() {
    if (PageControl1->currentIndex() == 0) {
        if (cds_jxslltj->Active()) ExportGridToFile(cds_jxslltj, DBGrid1);
    } else if (CDS_ydzltj->Active()) {
        ExportGridToFile(CDS_ydzltj, DBGrid2);
    }
}

} // namespace tarvik
