/*
 * Lays a dealer's contract results beside the monthly targets, one tab for each view, and lets the
 * user chart or export the tab in front. The grids of all tabs show the same data set,
 * dm->cds_pub, which holds the result of one tab at a time; changing the tab therefore runs
 * sum_spbtnClick again. That method gathers the filter into parameters, takes the statement named
 * in kAchievementPages and opens the data set, and charting and exporting then read what it left
 * there. firstShown must set the dates before it asks for the first result.
 */
#include "reports/xslrtj.h"

#include "core/chat.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/gridexport.h"
#include "prospects/visitforms.h"
#include "reports/funnelparts.h"
#include "reports/xslrtjsql.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// A tab's title, the key of its statement for AchievementSql, and the result columns its grid and
// chart use. `group` and `actual` have to be column names that the statement returns; a null
// `actual` marks the margin sheet, which has no target and no completion rate.
struct AchievementPage {
    const char* caption;
    const char* statement;
    const char* group;  // nullptr: the month only
    const char* actual; // "tc" or "lr"
    const char* actualCaption;
};
// Indexed by Txslrtj_u::Tab, so the rows must keep the order of that enum: SalespersonDecoration
// is 12 and finds "zh_xsy".
constexpr AchievementPage kAchievementPages[Txslrtj_u::TabCount] = {
    {"按月份台次", "tc_month", nullptr, "tc", "台次"},
    {"按销售员台次", "tc_xsy", "xsy", "tc", "台次"},
    {"按车型台次", "tc_cx", "cx", "tc", "台次"},
    {"按月份总利润", "lr_month", nullptr, "lr", "总利润"},
    {"按销售员总利润", "lr_xsy", "xsy", "lr", "总利润"},
    {"按车型总利润", "lr_cx", "cx", "lr", "总利润"},
    {"按保险", "bx_month", nullptr, "lr", "利润"},
    {"按上牌", "sp_month", nullptr, "lr", "利润"},
    {"按装潢", "zh_month", nullptr, "lr", "利润"},
    {"按按揭", "aj_month", nullptr, "lr", "利润"},
    {"按销售员保险", "bx_xsy", "xsy", "lr", "利润"},
    {"按销售员上牌", "sp_xsy", "xsy", "lr", "利润"},
    {"按销售员装潢", "zh_xsy", "xsy", "lr", "利润"},
    {"按销售员按揭", "aj_xsy", "xsy", "lr", "利润"},
    {"按销售员", "margins", nullptr, nullptr, nullptr},
};

// Zero when the status box says 全部.
const char* const kAchievementStatus[] = {"", "1", "2", "3", "4"};

// Builds the columns from the page table: month, then the group if there is one, target, actual
// and completion rate. Tab TcSeries gives yf, cx, zb, tc, wcl.
QVector<GridColumn> achievementColumns(int tab) {
    const AchievementPage& t = kAchievementPages[tab];
    if (!t.actual)
        return {{"xsy", S("销售员")},        {"yf", S("月份")},        {"xstc", S("销售台次")},    {"spje", S("上牌服务费")},
                {"spl", S("服务费收取率%")}, {"splr", S("上牌毛利")},   {"cjml", S("车价毛利")},    {"zhje", S("装潢金额")},
                {"zhlr", S("装潢毛利")},     {"zhl", S("装潢率%")},     {"dczhje", S("单车装潢金额")}, {"bxje", S("保险金额")},
                {"bxlr", S("保险毛利")},     {"bxl", S("保险率%")},     {"zlr", S("总毛利")},       {"dclr", S("单车毛利")}};
    QVector<GridColumn> c{{"yf", S("月份")}};
    if (t.group) c << GridColumn(QLatin1String(t.group), QLatin1String(t.group) == QLatin1String("cx") ? S("车型") : S("销售员"));
    c << GridColumn(QStringLiteral("zb"), S("指标")) << GridColumn(QLatin1String(t.actual), S(t.actualCaption));
    // Only the zh_xsy statement returns xsje, so no other tab may ask for it.
    if (tab == Txslrtj_u::SalespersonDecoration) c << GridColumn(QStringLiteral("xsje"), S("销售金额"));
    return c << GridColumn(QStringLiteral("wcl"), S("完成率%"));
}

} // namespace

Txslrtj_u::Txslrtj_u() {
    const auto [layout, bar] = MakeStatsFrame(this, "xslrtj_u", "销售目标达成");
    sum_btn = StatsTool(this, bar, {.caption = S("统计")}, [this] { sum_spbtnClick(); });
    chart_btn = StatsTool(this, bar, {.caption = S("图表")}, [this] { map_spbtnClick(); });
    export_btn = StatsTool(this, bar, {.caption = S("导出")}, [this] { bsSkinSpeedButton1Click(); });
    close_btn = StatsTool(this, bar, {.caption = S("关闭")}, [this] { CloseStatsForm(this); });
    help_btn = StatsTool(this, bar, {.caption = S("帮助")}, [] {});

    auto* panel = new QGridLayout;
    auto date = [this](const char* name) {
        auto* d = new DBDateEdit(this);
        d->setObjectName(QLatin1String(name));
        return d;
    };
    cb_qyrq = new QCheckBox(S("签约日期"), this);
    cb_qyrq->setObjectName(QStringLiteral("cb_qyrq"));
    cb_kprq = new QCheckBox(S("开票日期"), this);
    cb_kprq->setObjectName(QStringLiteral("cb_kprq"));
    qyrq1 = date("qyrq1");
    qyrq2 = date("qyrq2");
    kprq1 = date("kprq1");
    kprq2 = date("kprq2");
    panel->addWidget(cb_qyrq, 0, 0);
    panel->addWidget(qyrq1, 0, 1);
    panel->addWidget(new QLabel(S("至"), this), 0, 2);
    panel->addWidget(qyrq2, 0, 3);
    panel->addWidget(cb_kprq, 1, 0);
    panel->addWidget(kprq1, 1, 1);
    panel->addWidget(new QLabel(S("至"), this), 1, 2);
    panel->addWidget(kprq2, 1, 3);
    auto text = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaximumWidth(120);
        return e;
    };
    Edit3 = text("Edit3");
    ed_yhmc = text("ed_yhmc");
    ed_lxrdh = text("ed_lxrdh");
    cb_zt = new QComboBox(this);
    cb_zt->setObjectName(QStringLiteral("cb_zt"));
    cb_zt->addItems({S("全部"), S("已确认"), S("已开票"), S("已检查"), S("已交车")});
    cb_ywlx = new QComboBox(this);
    cb_ywlx->setObjectName(QStringLiteral("cb_ywlx"));
    cb_cx = new DBComboBox(this);
    cb_cx->setObjectName(QStringLiteral("cb_cx"));
    cb_xsy = new DBComboBox(this);
    cb_xsy->setObjectName(QStringLiteral("cb_xsy"));
    // Neither list depends on a date column, so the flag true is arbitrary: both variants of these
    // statements have the same text.
    FillOnDropDown(cb_cx, [] { return ValueList(AchievementSql("series", true), {{QStringLiteral("jxsh"), DealerCode}}); }, false);
    FillOnDropDown(cb_xsy, [] { return ValueList(AchievementSql("salespeople", true), {{QStringLiteral("jxsh"), DealerCode}}); },
                   false);
    const QPair<const char*, QWidget*> fields[] = {{"销售网点", Edit3}, {"状态", cb_zt},     {"车系", cb_cx},
                                                   {"客户名称", ed_yhmc}, {"电话", ed_lxrdh}, {"业务类型", cb_ywlx},
                                                   {"销售员", cb_xsy}};
    int column = 4;
    for (int i = 0; i < 7; ++i) {
        // Four label and field pairs to a grid row, starting at column 4, right of the dates: i =
        // 5 puts its label in row 1, column 6 and its field in column 7.
        panel->addWidget(new QLabel(S(fields[i].first), this), i / 4, column + (i % 4) * 2);
        panel->addWidget(fields[i].second, i / 4, column + (i % 4) * 2 + 1);
    }
    Label_result = new QLabel(this);
    Label_result->setObjectName(QStringLiteral("Label_result"));
    // Seven pairs leave the fourth place of row 1 free; the result text takes its two columns, 10
    // and 11.
    panel->addWidget(Label_result, 1, column + 6, 1, 2);
    layout->addLayout(panel);
    // The two boxes exclude each other: ticking one unticks the other, whose own handler then
    // disables its dates. Unticking does not tick the other, so both can be off, which
    // sum_spbtnClick has to catch.
    connect(cb_qyrq, &QCheckBox::toggled, this, [this](bool on) {
        if (on) cb_kprq->setChecked(false);
        qyrq1->setEnabled(on);
        qyrq2->setEnabled(on);
    });
    connect(cb_kprq, &QCheckBox::toggled, this, [this](bool on) {
        if (on) cb_qyrq->setChecked(false);
        kprq1->setEnabled(on);
        kprq2->setEnabled(on);
    });

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    for (int t = 0; t < TabCount; ++t) {
        Grids[t] = new DataGrid;
        Grids[t]->setObjectName(QStringLiteral("cxGrid%1").arg(t + 1));
        Grids[t]->setDataSet(dm->cds_pub);
        Grids[t]->setColumns(achievementColumns(t));
        PageControl1->addTab(Grids[t], S(kAchievementPages[t].caption));
    }
    layout->addWidget(PageControl1, 1);
    // Connected after the tabs are added, because adding the first one already changes the current
    // index and would start a query before the dates are set.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { RunGuarded([this] { sum_spbtnClick(); }); });
    releaseWhenClosed([] { dm->cds_pub->Close(); });
}

void Txslrtj_u::firstShown() {
    RunGuarded([this] {
        PresetMonthToDate(qyrq1, qyrq2);
        PresetMonthToDate(kprq1, kprq2);
        // A box that is already off sends no toggled signal here, so the signing dates are
        // disabled by hand. Ticking cb_kprq does send it, and its handler enables the invoicing
        // dates.
        cb_qyrq->setChecked(false);
        qyrq1->setEnabled(false);
        qyrq2->setEnabled(false);
        cb_kprq->setChecked(true);
        PresetBranch(Edit3);
        AddBusinessTypes(cb_ywlx);
        sum_spbtnClick();
    });
}

void Txslrtj_u::sum_spbtnClick() {
    if (!cb_qyrq->isChecked() && !cb_kprq->isChecked()) {
        MessageBox(S("请打钩其中一个日期。"), S("提示"), MsgIcon::Information);
        return;
    }
    // At most one box is ticked, so the signing box alone decides both the date column of the
    // statement and the pair of dates bound to :d1 and :d2.
    const bool signing = cb_qyrq->isChecked();
    const int tab = PageControl1->currentIndex();
    const Params params{{QStringLiteral("jxsh"), DealerCode},
                        {QStringLiteral("zt"), QLatin1String(kAchievementStatus[qMax(0, cb_zt->currentIndex())])},
                        {QStringLiteral("yhmc"), ed_yhmc->text().trimmed()},
                        {QStringLiteral("lxrdh"), ed_lxrdh->text().trimmed()},
                        {QStringLiteral("cx"), cb_cx->text().trimmed()},
                        {QStringLiteral("ywlx"), cb_ywlx->currentText().trimmed()},
                        {QStringLiteral("xsy"), cb_xsy->text().trimmed()},
                        {QStringLiteral("fgsh"), Edit3->text().trimmed()},
                        {QStringLiteral("d1"), signing ? qyrq1->value() : kprq1->value()},
                        {QStringLiteral("d2"), signing ? qyrq2->value() : kprq2->value()}};
    BusyScope busy(this, S("正在统计数据，请稍候…… "));
    OpenWith(*dm->cds_pub, AchievementSql(kAchievementPages[tab].statement, signing), params);
    if (kAchievementPages[tab].actual) ShowTwoDecimals(dm->cds_pub, {"wcl"});
    Label_result->setText(dm->cds_pub->IsEmpty() ? S("没有相关统计数据！") : QString());
}

void Txslrtj_u::map_spbtnClick() {
    const int tab = PageControl1->currentIndex();
    ClientDataSet* ds = dm->cds_pub;
    // Nothing is drawn for the margin sheet, which lacks target and rate, nor before there is a
    // result with rows.
    if (!kAchievementPages[tab].actual || !ds->Active() || ds->IsEmpty()) return;
    QString label = QStringLiteral("yf");
    if (kAchievementPages[tab].group) {
        // On a grouped tab the chart is labelled by the column of the current cell: with the
        // cursor on a salesperson the labels are salespeople, on a month they are months. Without
        // a current cell the index is -1 and the month stays.
        const int col = Grids[tab]->currentIndex().column();
        if (col >= 0 && col < Grids[tab]->columns().size()) label = Grids[tab]->columns().at(col).fieldName;
    }
    ShowChoiceChart(this, ds, label, S("统计图"), {QStringLiteral("zb"), S("指标")},
                    {QLatin1String(kAchievementPages[tab].actual), S(kAchievementPages[tab].actualCaption)}, {QStringLiteral("wcl"), S("完成率%")});
}

void Txslrtj_u::bsSkinSpeedButton1Click() {
    const int tab = PageControl1->currentIndex();
    // The margin sheet is not exported; the button does nothing on that tab.
    if (tab == Margins) return;
    ExportGridToFile(dm->cds_pub, Grids[tab]);
}

} // namespace tarvik
