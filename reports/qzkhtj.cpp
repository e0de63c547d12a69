/*
 * Counts prospects for the tab in front and opens the details, chart or export of what was
 * counted. The Tab number indexes the settings table, the grids and the datasets alike, so the
 * three stay in step. The constructor only builds controls; the first showing presets the filters
 * and runs the first count, and a change of tab counts again. sumClick sends three tabs to fill
 * methods of their own and the rest to countTab, with conditions() supplying the common filter
 * values. Details, chart and export then read the dataset that this count left open.
 */
#include "reports/qzkhtj.h"

#include "core/chat.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/gridexport.h"
#include "prospects/gkjdtjmx.h"
#include "prospects/visitforms.h"
#include "reports/forecastbook.h"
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

// A tab: caption, dataset name, statement key, category field and caption, count field, the text
// before the number of groups on the total row (nullptr: no total row), the detail statement.
struct TabInfo {
    const char* caption;
    // nullptr makes the constructor borrow a dataset of dm instead of setting one up for this
    // form.
    const char* dataSet;
    const char* statement;
    // detailClick reads the current row's value from this field and appendTotal writes its label
    // into it, so the tab's statement must return it.
    const char* category;
    const char* categoryCaption;
    // Summed by appendTotal; in the tabs with two plain columns it is also the second column and
    // the height of the chart's bars.
    const char* count;
    const char* totalLabel;
    // Runs with the values of conditions() plus "v", the category value of the current row.
    const char* detail;
};

// Rows stand in the order of enum Tab, because the table is indexed by tab number. Moving a row or
// an enum value alone would give a tab its neighbour's statement, and a row left out would still
// compile, leaving null pointers in the last entry.
constexpr TabInfo kTabs[Tqzkhtj_u::TabCount] = {
    {"按销售员", "cds_gkjdtjxsy", "qz_salespeople", "czy", "销售顾问", "cjs", nullptr, "qz_detail_czy"},
    {"按车系", "cds_gkjdtjcx", "qz_by_cx", "cx", "车系", "xhjdcs", "合计: 车系 ", "qz_detail_cx"},
    {"按车型", nullptr, "qz_by_xh", "xh", "车型", "xhjdcs", "合计: 车型 ", "qz_detail_xh"},
    {"按购车预期", "cds_gkjdtjyq", "qz_by_gcyq", "gcyq", "购车预期", "yqjdcs", "合计:", "qz_detail_gcyq"},
    {"按消息来源", "cds_gkjdtjxx", "qz_by_xxly", "xxly", "信息来源", "xxjdcs", "合计: ", "qz_detail_xxly"},
    {"按购车性质", "cds_gkjdtjgc", "qz_by_gcxz", "gcxz", "购车性质", "xzjdcs", "合计: ", "qz_detail_gcxz"},
    {"按最后结果", "cds_gkjdtjzh", "qz_by_zhjg", "zhjg", "最后结果", "jgjdcs", "合计: ", "qz_detail_zhjg"},
    {"按日期", "cds_gkjdtjkll", "qz_by_day", "rq", "接洽日期", "rqjds", "合计: ", "qz_detail_day"},
    {"按成交率", "cds_gkjdtjcjl", "qz_close_rate", "yf", "接洽月份", "cjl", "合计: ", "qz_detail_month"},
    {"按客户级别", "cds_gkjdtjkhjb", "qz_by_khlb", "lb", "客户级别", "lbjdcs", "合计: ", "qz_detail_khlb"},
    {"按关注点", "cds_gkjdtjgzd", "qz_by_gzd", "gzd", "关注点", "gzdjdcs", "合计: ", "qz_detail_gzd"},
    {"按职业", "cds_gkjdtjzy", "qz_by_zy", "zy", "职业", "zyjdcs", "合计: ", "qz_detail_zy"},
    {"按颜色", "cds_gkjdtjys", "qz_by_ys", "ys", "颜色", "ysjdcs", "合计: ", "qz_detail_ys"},
    {"按车辆用途", "cds_gkjdtjclyt", "qz_by_gcyt", "gcyt", "车辆用途", "gcytjdcs", "合计: ", "qz_detail_gcyt"},
    {"按车辆使用地", "cds_gkjdtjclsyd", "qz_by_clsyd", "clsyd", "车辆使用地", "clsydjdcs", "合计: ", "qz_detail_clsyd"},
    {"按接待时间", nullptr, "qz_stay", "czy", "销售顾问", "num", nullptr, "qz_detail_czy"},
    {"按客户来源", nullptr, "qz_by_lffs", "lffs", "客户来源", "num", nullptr, "qz_detail_lffs"},
};

// The table holds plain char literals; decoding them as UTF-8 keeps the Chinese captions intact
// whatever the locale.
QString F(const char* s) {
    return QString::fromUtf8(s);
}

// The stay bands: field and caption.
constexpr const char* kStayBands[6][2] = {{"notime", "时间不全"},          {"<5", "＜5分钟"},
                                          {"5<=_<10", "≥5分钟,＜10分钟"},  {"10<=_<20", "≥10分钟,＜20分钟"},
                                          {"20<=_<30", "≥20分钟,＜30分钟"}, {">=30", "≥30分钟"}};

} // namespace

Tqzkhtj_u::Tqzkhtj_u() {
    const auto [layout, bar] = MakeStatsFrame(this, "qzkhtj_u", "潜在客户统计");
    sum_spbtn = StatsTool(this, bar, {.caption = S("统计")}, [this] { sumClick(); });
    sure_spbtn = StatsTool(this, bar, {.caption = S("明细")}, [this] { detailClick(); });
    map_spbtn = StatsTool(this, bar, {.caption = S("图表")}, [this] { chartClick(); });
    SpeedButton7 = StatsTool(this, bar, {.caption = S("导出")}, [this] { exportClick(); });
    SpeedButton7->setToolTip(S("导出为Excel"));
    rq_btn = StatsTool(this, bar, {.caption = S("预测")}, [this] { forecastClick(); });
    rq_btn->setToolTip(S("零售目标预测和分解工具"));
    close_btn = StatsTool(this, bar, {.caption = S("关闭")}, [this] { CloseStatsForm(this); });
    help_btn = StatsTool(this, bar, {.caption = S("帮助")}, [] {});

    auto* panel = new QHBoxLayout;
    DateTimePicker1 = AddDateBox(this, panel, "接洽日期", "DateTimePicker1");
    DateTimePicker2 = AddDateBox(this, panel, "至", "DateTimePicker2");
    Edit4 = AddTextBox(this, panel, "销售网点", "Edit4");
    panel->addWidget(new QLabel(S("车系"), this));
    ComboBox1 = new DBComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(120);
    // The lambda runs the query, so DealerCode is read when the list is filled and not while the
    // form is being built.
    FillOnDropDown(ComboBox1, [] { return ValueList(FunnelSql("qz_series"), {{QStringLiteral("jxsh"), DealerCode}}); },
                   false);
    panel->addWidget(ComboBox1);
    panel->addWidget(new QLabel(S("销售员"), this));
    ComboBox2 = new DBComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setMinimumWidth(100);
    FillOnDropDown(ComboBox2,
                   [] { return ValueList(FunnelSql("qz_salesperson_names"), {{QStringLiteral("jxsh"), DealerCode}}); },
                   false);
    panel->addWidget(ComboBox2);
    panel->addStretch(1);
    layout->addLayout(panel);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);
    for (int t = 0; t < TabCount; ++t) {
        const TabInfo& info = kTabs[t];
        // Tabs without a dataset name use one of dm: the model tab takes cds_gkjdtj, while the
        // stay and visit way tabs both take cds_pub. Counting one of these two replaces the rows
        // of the other, which works because switching tabs counts again.
        ClientDataSet* ds = info.dataSet ? NewListDataSet(this, F(info.dataSet), QStringLiteral("dsp_gkjdtj"))
                                         : (t == ByModel ? dm->cds_gkjdtj : dm->cds_pub);
        DataSets[t] = ds;
        auto* grid = new DataGrid;
        // The three tabs with hand-written columns have names of their own; the others are
        // numbered by tab, so the series tab is "DBGrid1".
        grid->setObjectName(t == BySalesperson ? QStringLiteral("cxGrid1")
                                               : t == ByStay ? QStringLiteral("cxGrid2")
                                               : t == ByVisitWay ? QStringLiteral("cxGrid3")
                                                                 : QStringLiteral("DBGrid%1").arg(t));
        grid->setDataSet(ds);
        Grids[t] = grid;
        PageControl1->addTab(grid, F(info.caption));
        if (t != BySalesperson && t != ByStay && t != ByVisitWay) {
            // The grid's own title sort is switched off because a title click goes to
            // dm->Titleindex instead; with both active one click would be handled twice.
            grid->setTitleSort(false);
            connect(grid, &DataGrid::titleClicked, this, [ds](const QString& field) { dm->Titleindex(ds, field); });
        }
    }
    Grids[BySalesperson]->setColumns({{"czy", S("销售顾问")},
                                      {"lds", S("来电数")},
                                      {"jds", S("首次接待数")},
                                      {"lddjs", S("来店登记数")},
                                      {"ldhdjs", S("来电登记数")},
                                      {"djs", S("登记数")},
                                      {"djl", S("登记率(%)")},
                                      {"ecjds", S("再次接待数")},
                                      {"ecdjl", S("再次接待率(%)")},
                                      {"sjs", S("试驾数")},
                                      {"sjl", S("试驾率(%)")},
                                      {"cjs", S("订单数")},
                                      {"cjl", S("订单率(%)")},
                                      {"gjcs", S("跟进次数")},
                                      {"pjgjsj", S("平均跟踪时间")}});
    ShowTwoDecimals(DataSets[BySalesperson], {"djl", "ecdjl", "sjl", "cjl"});
    // Covers the tabs from series to place of use. The salesperson tab before them and the two
    // tabs after them set their columns separately.
    for (int t = BySeries; t < ByStay; ++t) {
        const TabInfo& info = kTabs[t];
        if (t == ByCloseRate)
            Grids[t]->setColumns({{F(info.category), F(info.categoryCaption), 120},
                                  {"cjl", S("成交率（%）")},
                                  {"pjcjzq", S("平均成交周期（天）")},
                                  {"pjkccs", S("平均看车次数（次）")}});
        else
            Grids[t]->setColumns({{F(info.category), F(info.categoryCaption), 160}, {F(info.count), S("接待次数")}});
    }
    QVector<GridColumn> stay{{"czy", S("销售顾问")}};
    // Each band adds two columns, its count and then its share, named percent0 to percent5 by the
    // band's position in kStayBands.
    for (int b = 0; b < 6; ++b)
        stay << GridColumn(F(kStayBands[b][0]), F(kStayBands[b][1])) << GridColumn(QStringLiteral("percent%1").arg(b), S("比例(%)"));
    stay << GridColumn(QStringLiteral("num"), S("接待数量"));
    Grids[ByStay]->setColumns(stay);
    Grids[ByVisitWay]->setColumns({{"lffs", S("客户来源")}, {"num", S("数量")}});

    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { RunGuarded([this] { sumClick(); }); });
    // The first tab added is already the current one, so this call changes nothing and emits no
    // currentChanged. No count runs during construction, when the filters are still unset.
    PageControl1->setCurrentIndex(BySalesperson);
}

// The dates and the outlet must be preset before sumClick, because conditions() reads them
// straight from the controls.
void Tqzkhtj_u::firstShown() {
    RunGuarded([this] {
        PresetMonthToDate(DateTimePicker1, DateTimePicker2);
        PresetBranch(Edit4);
        Edit4->setFocus();
        sumClick();
    });
}

// The names must match the parameters in the statements. The values are read afresh on each call,
// so details opened after a filter was edited use the new filter, even though the grid still shows
// the old count.
Params Tqzkhtj_u::conditions() const {
    return {{QStringLiteral("jxsh"), DealerCode},
            {QStringLiteral("d1"), DateTimePicker1->value()},
            {QStringLiteral("d2"), DateTimePicker2->value()},
            {QStringLiteral("cx"), ComboBox1->text().trimmed()},
            {QStringLiteral("czy"), ComboBox2->text().trimmed()},
            {QStringLiteral("fgsh"), Edit4->text().trimmed()}};
}

void Tqzkhtj_u::sumClick() {
    const Tab tab = static_cast<Tab>(PageControl1->currentIndex());
    // Lives until the method returns, also when a statement throws, so the busy state ends with
    // the count.
    BusyScope busy(this, S("正在统计数据，请稍候…… "));
    switch (tab) {
    case BySalesperson:
        fillSalespeople();
        break;
    case ByCloseRate:
        fillCloseRate();
        break;
    case ByStay:
        fillStay();
        break;
    default:
        // The visit way tab comes here as well; it has no total label, so countTab adds no total
        // row to it.
        countTab(tab);
    }
}

void Tqzkhtj_u::fillSalespeople() {
    // A failing statement leaves the grid closed without a word.
    ClientDataSet* ds = DataSets[BySalesperson];
    // Unlike the other tabs, an error stops here and does not reach the caller. The dataset is
    // closed before and after, so figures of an earlier filter are not left on screen and
    // detailClick, chartClick and exportClick return at once.
    try {
        ds->Close();
        OpenWith(*ds, FunnelSql("qz_salespeople"), conditions());
    } catch (const std::exception&) {
        LogCaught();
        ds->Close();
    }
}

void Tqzkhtj_u::countTab(Tab tab) {
    ClientDataSet* ds = DataSets[tab];
    OpenWith(*ds, FunnelSql(kTabs[tab].statement), conditions());
    // A null label marks the tabs without a total row.
    if (kTabs[tab].totalLabel) appendTotal(tab);
}

// The total row: the number of groups after the tab's label, the sum of the counts; in the client
// dataset only.
void Tqzkhtj_u::appendTotal(Tab tab) {
    ClientDataSet* ds = DataSets[tab];
    const TabInfo& info = kTabs[tab];
    // Taken before Append, otherwise the total row would count itself. With three series counted
    // 4, 5 and 6, the row reads "合计: 车系 3" and 15.
    const int groups = ds->RecordCount();
    qint64 sum = 0;
    Field* count = ds->FindField(F(info.count));
    // Close rates are percentages and have no meaningful sum, so that tab's total row carries only
    // the number of groups.
    if (tab != ByCloseRate && count)
        for (int row = 0; row < ds->viewRowCount(); ++row)
            sum += ds->valueAt(row, *count).toLongLong();
    // The new row is written through the fields, which may be read-only after a query; they are
    // all unlocked before Append.
    for (int i = 0; i < ds->FieldCount(); ++i)
        ds->Fields(i).SetReadOnly(false);
    ds->Append();
    ds->FieldByName(F(info.category)).SetAsString(F(info.totalLabel) + QString::number(groups));
    if (tab != ByCloseRate && count) count->SetValue(sum);
    ds->Post();
}

void Tqzkhtj_u::fillCloseRate() {
    PrivateQuery n;
    // The rate statement takes the overall count as parameter n, so the count runs first, under
    // the same conditions.
    n.open(FunnelSql("qz_count"), conditions());
    const qint64 total = n->FieldByName(QStringLiteral("n")).AsInteger();
    if (total == 0) return; // the tab keeps what it showed
    Params params = conditions();
    params.append({QStringLiteral("n"), total});
    OpenWith(*DataSets[ByCloseRate], FunnelSql("qz_close_rate"), params);
    // Called directly because this tab does not pass through countTab, which adds the total row
    // for the others.
    appendTotal(ByCloseRate);
}

void Tqzkhtj_u::fillStay() {
    ClientDataSet* ds = DataSets[ByStay];
    OpenWith(*ds, FunnelSql("qz_stay"), conditions());
    // The average row: each band's total, its share of all bands at full precision, and that total.
    qint64 bands[6] = {};
    for (int row = 0; row < ds->viewRowCount(); ++row)
        for (int b = 0; b < 6; ++b)
            bands[b] += ds->valueAt(row, ds->FieldByName(F(kStayBands[b][0]))).toLongLong();
    qint64 all = 0;
    for (qint64 b : bands)
        all += b;
    // The list must follow the field order of qz_stay: the caption, six pairs of count and share,
    // then the overall count, 14 values in all. If the first band holds 2 of 8 visits, its pair is
    // 2 and 25.0. With no visits the shares stay null, which avoids a division by zero.
    QVariantList values{S("平均水平")};
    for (int b = 0; b < 6; ++b)
        values << bands[b] << (all == 0 ? QVariant() : QVariant(bands[b] * 100.0 / all));
    values << all;
    ds->Append();
    // Stops at the shorter of the two lists, so a statement with more or fewer columns causes no
    // access out of range.
    for (int i = 0; i < ds->FieldCount() && i < values.size(); ++i) {
        Field& f = ds->Fields(i);
        f.SetReadOnly(false);
        // Guarded field by field, so one refused value does not cost the rest of the row.
        try {
            f.SetValue(values[i]);
        } catch (const std::exception&) {
            LogCaught();
            // a column that refuses its value is left as it is
        }
    }
    ds->Post();
}

void Tqzkhtj_u::detailClick() {
    const Tab tab = static_cast<Tab>(PageControl1->currentIndex());
    ClientDataSet* ds = DataSets[tab];
    // Nothing has been counted yet, or the salesperson count failed; there is no row to take a
    // value from.
    if (!ds->Active()) return;
    QString value = ds->IsEmpty() ? QString() : ds->FieldByName(F(kTabs[tab].category)).AsString().trimmed();
    // These two categories are dates, and the detail statements get them without dashes: "2024-05"
    // becomes "202405".
    if (tab == ByDay || tab == ByCloseRate) value.remove(QLatin1Char('-'));
    Params params = conditions();
    params.append({QStringLiteral("v"), value});
    // A local object, so the detail form and its rows are gone once the modal call returns.
    Tgkjdtjmxf detail(this);
    OpenWith(*detail.cds_gkjd, FunnelSql(kTabs[tab].detail), params);
    detail.setWindowTitle(S("记录数【") + QString::number(detail.cds_gkjd->RecordCount()) + S("】"));
    ExecModal(detail);
}

void Tqzkhtj_u::chartClick() {
    const Tab tab = static_cast<Tab>(PageControl1->currentIndex());
    // These tabs offer no chart; the click is ignored without a message.
    if (tab == ByPlace || tab == ByStay || tab == ByVisitWay) return;
    ClientDataSet* ds = DataSets[tab];
    if (!ds->Active()) return;
    const TabInfo& info = kTabs[tab];
    const QString title = S("顾客接待统计图");
    // The salesperson tab offers three measures to choose from and the last argument selects the
    // orders; the other tabs pass just one.
    if (tab == BySalesperson) // the bars start on the orders
        ShowChoiceChart(this, ds, F(info.category), title, {QStringLiteral("djs"), S("登记数")},
                        {QStringLiteral("cjs"), S("订单数")}, {QStringLiteral("cjl"), S("成交率")}, QStringLiteral("cjs"));
    else
        ShowChoiceChart(this, ds, F(info.category), title,
                        {F(info.count), tab == ByCloseRate ? S("成交率") : S("接待数")});
}

void Tqzkhtj_u::exportClick() {
    const Tab tab = static_cast<Tab>(PageControl1->currentIndex());
    ClientDataSet* ds = DataSets[tab];
    if (!ds->Active()) return;
    // The grid goes along with the dataset, and both come from the same tab index, so the pair
    // always belongs together.
    ExportGridToFile(ds, Grids[tab]);
}

void Tqzkhtj_u::forecastClick() {
    WriteForecastWorkbook(this);
}

} // namespace tarvik
