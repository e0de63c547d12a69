/*
 * Counts the vehicles received in a period by month, by series and by outlet, and lists them one
 * by one. A tab's index selects its dataset, its grid and its counting query alike, so the Tab
 * enum and the arrays indexed by it must keep the same order. statistics builds one filtered row
 * query from the panel: the detail tab opens it as it is, while the count tabs group it on the
 * server and get a total row added on the client. Chart and export use what the active tab's
 * dataset already holds. Switching tabs runs the statistics again.
 */
#include "stock/rktj.h"

#include "core/chat.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/vehiclecolumns.h"
#include "platform/data/clientdataset.h"
#include "platform/data/querybuilder.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "platform/ui/gridexport.h"
#include "pricing/pricingui.h"
#include "stock/rkrules.h"
#include "stock/rksql.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {


// Passes false for showRejects: these datasets show query results and nothing here sends changes
// back, so there are no rejected rows to report.
ClientDataSet* ownDataSet(QObject* owner, const char* name, const char* provider) {
    return ReceivingDataSet(owner, name, provider, false);
}

// Appends the total row: "合计:" and the number of groups in the first column, the sums of the counts.
void appendTotal(ClientDataSet& ds, const QStringList& counts) {
    // One running sum per count column, at the same index as its name in counts. The loop has to
    // finish before the row is appended, or the total would be added to itself.
    QVector<double> sums(counts.size(), 0.0);
    int groups = 0;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        ++groups;
        for (int i = 0; i < counts.size(); ++i)
            sums[i] += ds.FieldByName(counts[i]).AsFloat();
    }
    ds.Append();
    // For three months with rks 5, 7 and 2 the row reads 合计:3 in the first column and 14 under
    // rks: the label carries the number of groups, not of vehicles. Field 0 is the grouping
    // column, whichever tab is counted.
    ds.Fields(0).SetAsString(S("合计:") + QString::number(groups));
    // Without groups the row is just 合计:0 and its counts stay unset instead of showing zeros.
    if (groups > 0)
        for (int i = 0; i < counts.size(); ++i)
            ds.FieldByName(counts[i]).SetValue(sums[i]);
    ds.Post();
    // Makes the posted row part of the loaded data, so that the dataset does not keep it as a
    // pending change.
    ds.MergeChangeLog();
    ds.First();
}

} // namespace

Trktj_u::Trktj_u(QWidget* parent) : WorkForm(parent) {
    setObjectName(QStringLiteral("rktj_u"));
    setWindowTitle(S("车辆入库统计"));
    cds_rktj = ownDataSet(this, "cds_rktj", "dsp_gkzbtj");
    cds_rktj_cx = ownDataSet(this, "cds_rktj_cx", "dsp_gkzbtj");
    cds_rktj_wd = ownDataSet(this, "cds_rktj_wd", "dsp_gkzbtj");
    cds_rkml = ownDataSet(this, "cds_rkml", "dsp_rkml");
    // true picks the line status texts, since the detail rows are vehicles, not notes.
    DecodeReceivingStatus(cds_rkml, true);

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    layout->addWidget(bar);
    auto* panel = new QGridLayout;
    layout->addLayout(panel);
    const QDate today = ServerToday();
    ksrq = new DBDateEdit(this);
    ksrq->setObjectName(QStringLiteral("ksrq"));
    // The period starts on the first of the server's current month: on 20261217 it runs from
    // 20261201 to 20261217.
    ksrq->setValue(QDate(today.year(), today.month(), 1).toString(QStringLiteral("yyyyMMdd")));
    jsrq = new DBDateEdit(this);
    jsrq->setObjectName(QStringLiteral("jsrq"));
    jsrq->setValue(today.toString(QStringLiteral("yyyyMMdd")));
    fgsh_edit = new QLineEdit(this);
    fgsh_edit->setObjectName(QStringLiteral("fgsh_edit"));
    // An operator tied to an outlet gets it filled in and cannot type another, so the outlet term
    // stays in the query.
    if (!BranchCode.isEmpty()) {
        fgsh_edit->setText(BranchCode);
        fgsh_edit->setReadOnly(true);
    }
    dph_edit = new QLineEdit(this);
    dph_edit->setObjectName(QStringLiteral("dph_edit"));
    int n = 0;
    for (const auto& [label, w] : std::initializer_list<std::pair<const char*, QWidget*>>{
             {"入库日期", ksrq}, {"至", jsrq}, {"销售网点", fgsh_edit}, {"底盘号", dph_edit}}) {
        panel->addWidget(new QLabel(S(label), this), 0, n * 2, Qt::AlignRight);
        panel->addWidget(w, 0, n * 2 + 1);
        ++n;
    }
    setFocusProxy(fgsh_edit);

    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1, 1);
    const char* const titles[TabCount] = {"按月份", "按车系", "按网点", " 明细"};
    for (int t = 0; t < TabCount; ++t) {
        // Made without a parent because addTab takes ownership of the page.
        grids[t] = new DataGrid;
        grids[t]->setObjectName(QStringLiteral("grid%1").arg(t));
        grids[t]->setDataSet(dataSetOf(t));
        PageControl1->addTab(grids[t], S(titles[t]));
    }
    grids[Month]->setColumns(
        {{"yf", S("月份")}, {"rks", S("入库数")}, {"rks_cj", S("厂家入库")}, {"rks_db", S("调拨入库")}});
    grids[Series]->setColumns({{"cx", S("车系")}, {"rks", S("入库数")}});
    grids[Outlet]->setColumns({{"fgsh", S("销售网点")}, {"rks", S("入库数")}});
    grids[Detail]->setColumns(ReceivedVehicleColumns());
    grids[Detail]->setTitleSort(false);

    auto tool = [this, bar](const char* caption, std::function<void()> body) {
        auto* a = new FormAction({.caption = S(caption)}, std::move(body), this);
        a->addTo(bar);
        return a;
    };
    StatAction = tool("统计", [this] { statistics(); });
    ChartAction = tool("图表", [this] { chart(); });
    ExportAction = tool("导出", [this] { exportTab(); });
    HelpAction = tool("帮助", [] {});
    CloseAction = tool("关闭", [this] { close(); });
    // Connected after the tabs and actions exist: adding the first tab already changes the current
    // index, and the handler runs StatAction, which would not be set yet.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        cds_rktj->Close();
        StatAction->run();
    });
}

// An index other than the three count tabs gives the detail dataset.
ClientDataSet* Trktj_u::dataSetOf(int tab) const {
    switch (tab) {
    case Month:
        return cds_rktj;
    case Series:
        return cds_rktj_cx;
    case Outlet:
        return cds_rktj_wd;
    default:
        return cds_rkml;
    }
}

void Trktj_u::statistics() {
    const int tab = PageControl1->currentIndex();
    // The rows of the period; the count tabs group them.
    QueryBuilder q(ReceivingSql("rktj_detail"), {{QStringLiteral("jxsh"), DealerCode}});
    q.dateRange(QStringLiteral("rkrq"), ksrq->value(), jsrq->value())
        .optional(QStringLiteral("fgsh = :fgsh"), QStringLiteral("fgsh"), ValueOrNull(fgsh_edit->text()))
        .optional(QStringLiteral("dph like :dph"), QStringLiteral("dph"),
                  Contains(dph_edit->text().trimmed()));
    ClientDataSet& ds = *dataSetOf(tab);
    // One row per vehicle, so there is neither grouping nor a total; the rows go by note and then
    // by chassis number.
    if (tab == Detail) {
        q.orderBy(QStringLiteral("zyh, dph"));
        OpenWith(ds, q.sql(), q.params());
        return;
    }
    // Indexed by tab: Month 0, Series 1, Outlet 2. %1 takes the filtered row query as the inner
    // table v. The month is the first six characters of rkrq, so 20261025 counts under 202610. A
    // receipt whose rklx is neither of the two texts counts in rks but in neither of the other
    // sums, so rks can exceed rks_cj plus rks_db.
    static const char* const counts[3] = {
        "select substr(rkrq, 1, 6) as yf, count(*) as rks, sum(case when rklx = :cj then 1 else 0 end) as "
        "rks_cj, sum(case when rklx = :db then 1 else 0 end) as rks_db from (%1) v group by substr(rkrq, 1, "
        "6) order by 1",
        "select cx, count(*) as rks from (%1) v group by cx order by 1",
        "select fgsh, count(*) as rks from (%1) v group by fgsh order by 1"};
    Params params = q.params();
    // Of the three queries just the month one names :cj and :db, so the other two must not get
    // them. As parameters the Chinese texts also stay out of the Latin-1 template.
    if (tab == Month)
        params += Params{{QStringLiteral("cj"), S("厂家入库")}, {QStringLiteral("db"), S("调拨入库")}};
    OpenWith(ds, QString::fromLatin1(counts[tab]).arg(q.sql()), params);
    if (tab == Month)
        appendTotal(ds, {QStringLiteral("rks"), QStringLiteral("rks_cj"), QStringLiteral("rks_db")});
    else
        appendTotal(ds, {QStringLiteral("rks")});
}

void Trktj_u::chart() {
    const int tab = PageControl1->currentIndex();
    // Has to come before the arrays below are indexed, as they have entries for the three count
    // tabs and none for the detail tab.
    if (tab == Detail) return;
    ClientDataSet* ds = dataSetOf(tab);
    if (!ds->Active()) return;
    static const char* const labels[3] = {"yf", "cx", "fgsh"};
    static const char* const choices[3] = {"月份", "车系", "销售网点"};
    ShowCountChart(this, ds, QLatin1String(labels[tab]), QStringLiteral("rks"), S("车辆入库统计图"),
                   S(choices[tab]));
}

void Trktj_u::exportTab() {
    const int tab = PageControl1->currentIndex();
    ClientDataSet* ds = dataSetOf(tab);
    // Dataset and grid share the index, so the grid's columns fit the rows. Without an opened
    // query the button does nothing.
    if (ds->Active()) ExportGridToFile(ds, grids[tab]);
}

} // namespace tarvik
