/*
 * Shows the dealer's vehicle order plans for a period chosen by radio button. statistics turns the
 * choice into a first and a last day, both as yyyymmdd text, and opens the "plan_report" statement
 * on dm2->cds_ddtj; exportGrid writes the grid over that same dataset to an Excel file. The
 * dataset belongs to the shared data module, not to the form, so dm2 must exist before the form is
 * made, and closing the form closes the dataset.
 */
#include "reports/jhbb.h"

#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/gridexport.h"
#include "reports/figuresql.h"
#include "reports/funnelparts.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

Tjhbbf::Tjhbbf(QWidget* parent) : WorkForm(parent) {
    setObjectName(QStringLiteral("jhbbf"));
    setWindowTitle(S("计划报表"));
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = StatsToolBar(this, layout);
    sum_spbtn = StatsTool(this, bar, {.caption = S("统计")}, [this] { statistics(); });
    bsSkinSpeedButton1 = StatsTool(this, bar, {.caption = S("导出")}, [this] { exportGrid(); });
    map_spbtn = StatsTool(this, bar, {.caption = S("图表")}, [] {});
    help_btn = StatsTool(this, bar, {.caption = S("帮助")}, [] {});
    close_btn = StatsTool(this, bar, {.caption = S("关闭")}, [this] { CloseStatsForm(this); });

    auto* group = new QGroupBox(S("计划日期"), this);
    auto* row = new QHBoxLayout(group);
    today_rb = new QRadioButton(S("今天"), group);
    month_rb = new QRadioButton(S("本月"), group);
    year_rb = new QRadioButton(S("本年"), group);
    custom_rb = new QRadioButton(S("自定义"), group);
    // The month is the starting choice and agrees with the month-to-date range that firstShown
    // puts into the pickers.
    month_rb->setChecked(true);
    start_dtp = new DBDateEdit(group);
    start_dtp->setObjectName(QStringLiteral("start_dtp"));
    end_dtp = new DBDateEdit(group);
    end_dtp->setObjectName(QStringLiteral("end_dtp"));
    // The element type is spelled out because radio buttons and the date box are different pointer
    // types, from which the loop could not deduce a common one.
    for (QWidget* w : std::initializer_list<QWidget*>{today_rb, month_rb, year_rb, custom_rb, start_dtp})
        row->addWidget(w);
    row->addWidget(new QLabel(S("至"), group));
    row->addWidget(end_dtp);
    row->addStretch(1);
    layout->addWidget(group);

    cxGrid1 = new DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setDataSet(dm2->cds_ddtj);
    cxGrid1->setColumns({{"xh", S("车型")},
                         {"ys", S("颜色")},
                         {"pzlx", S("配置")},
                         {"ns", S("内饰")},
                         {"abs", QStringLiteral("ABS")},
                         {"cpms", S("产品描述")},
                         {"xzj", S("选装件")},
                         {"dhs", S("订货数")},
                         {"sls", S("受理数")},
                         {"ghs", S("供货数")},
                         {"fhs", S("发货数")}});
    cxGrid1->setFooterVisible(true);
    // The four quantity columns are the ones summed in the footer; a further quantity needs an
    // entry here as well as in the columns.
    for (const char* f : {"dhs", "sls", "ghs", "fhs"})
        cxGrid1->addFooterSummary(SummaryItem(QLatin1String(f), SummaryKind::Sum, QString(), 0));
    layout->addWidget(cxGrid1, 1);
    // The form does not own the dataset, so destroying the form would leave the rows open in dm2.
    // The lambda captures nothing of the form and uses only the global dm2.
    releaseWhenClosed([] { dm2->cds_ddtj->Close(); });
}

void Tjhbbf::firstShown() {
    // The pickers are filled at once, though statistics reads them only under 自定义; switching to
    // that choice therefore starts from a usable range.
    RunGuarded([this] { PresetMonthToDate(start_dtp, end_dtp); });
}

void Tjhbbf::statistics() {
    BusyScope busy(cxGrid1, S("正在统计数据，请稍候…… "));
    QString today, time;
    // The day comes from the server, so a wrong clock on the workstation does not shift the
    // period. The cuts below rely on the yyyymmdd form.
    GetServerDate(&today, &time, true);
    // The order day (the first eight characters of the order time) from the first day on; only the
    // chosen range has a last day.
    QString from = today, to = today;
    // With today 20240315 the month runs from 20240301. The upper bound 99999999 sorts after every
    // real yyyymmdd day, so orders dated later than today are not cut off.
    if (month_rb->isChecked()) {
        from = today.left(6) + QStringLiteral("01");
        to = QStringLiteral("99999999");
    } else if (year_rb->isChecked()) {
        // The same cut one step shorter: 20240315 gives 2024 and then 20240101.
        from = today.left(4) + QStringLiteral("0101");
        to = QStringLiteral("99999999");
    } else if (custom_rb->isChecked()) {
        // The picker values replace both ends as they stand; the order of the two days is not
        // checked here. With none of the three branches taken, 今天 applies and both ends stay
        // today.
        from = start_dtp->value();
        to = end_dtp->value();
    }
    OpenWith(*dm2->cds_ddtj, FigureSql("plan_report"),
             {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("d1"), from}, {QStringLiteral("d2"), to}});
}

void Tjhbbf::exportGrid() {
    FileDialogRequest request;
    request.filter = S("Excel文档（*.xls）|*.xls");
    request.defaultExt = QStringLiteral("xls");
    const QString path = SaveFileDialog(request);
    // An empty path means the dialog was cancelled, and nothing is written.
    if (path.isEmpty()) return;
    // Exports what the last 统计 loaded; a period chosen since then has no effect until statistics
    // runs again.
    ExportDBGridToXls(dm2->cds_ddtj, cxGrid1, path);
}

} // namespace tarvik
