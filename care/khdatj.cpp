/*
 * Counts customer archives by a chosen grouping and shows the result on one of five tabs, with a
 * chart and an export. The free statistic asks for its conditions in a modal form, which calls
 * back into runFree; the other tabs query at once with the dates and outlet of the panel. Results
 * live in two datasets of the shared data module: cds_xstj for plain label-and-count lists,
 * cds_pub for the cross tables. Because tabs share them, changing the tab closes both, and so does
 * closing the form.
 */
#include "care/khdatj.h"

#include "care/caresql.h"
#include "care/khdacxtj2.h"
#include "care/khdarules.h"
#include "core/chat.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/datapacket.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/gridexport.h"

#include <QDate>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace tarvik {

namespace {

// Adds up xscs over the view by row number, calling neither First nor Next. A null count adds 0.
int statSum(ClientDataSet* ds) {
    int sum = 0;
    const Field& f = ds->FieldByName(QStringLiteral("xscs"));
    for (int row = 0; row < ds->viewRowCount(); ++row)
        sum += ds->valueAt(row, f).toInt();
    return sum;
}

} // namespace

Tkhdatjf::Tkhdatjf() {
    setOpensMaximised(true);
    setObjectName(QStringLiteral("khdatjf"));
    setWindowTitle(S("客户档案统计"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    QToolBar* bar = CareToolBar(this, layout);
    auto add = [this, bar](const char* caption, std::function<void()> body) {
        return CareTool(this, bar, {.caption = S(caption)}, std::move(body));
    };
    stat_btn = add("统计", [this] { statClick(); });
    chart_btn = add("图表", [this] { chartClick(); });
    export_btn = add("导出", [this] { exportClick(); });
    export_btn->setToolTip(S("导出为Excel"));
    help_btn = add("帮助", [] {});
    close_btn = add("关闭", [this] { CloseWorkForm(this); });

    auto* panel = new QHBoxLayout;
    panel->addWidget(new QLabel(S("建档日期"), this));
    jdrq1 = new DBDateEdit(this);
    jdrq1->setObjectName(QStringLiteral("jdrq1"));
    jdrq2 = new DBDateEdit(this);
    jdrq2->setObjectName(QStringLiteral("jdrq2"));
    panel->addWidget(jdrq1);
    panel->addWidget(new QLabel(S("至"), this));
    panel->addWidget(jdrq2);
    panel->addWidget(new QLabel(S("销售网点"), this));
    fgsh_edit = new QLineEdit(this);
    fgsh_edit->setObjectName(QStringLiteral("fgsh_edit"));
    panel->addWidget(fgsh_edit);
    result_label = new QLabel(this);
    result_label->setObjectName(QStringLiteral("result_label"));
    panel->addWidget(result_label, 1);
    wait_label = new QLabel(this);
    wait_label->setObjectName(QStringLiteral("wait_label"));
    panel->addWidget(wait_label);
    layout->addLayout(panel);

    Tabs = new QTabWidget(this);
    Tabs->setObjectName(QStringLiteral("bsSkinPageControl1"));
    layout->addWidget(Tabs, 1);
    // The caption order must follow the Tab enum, because statClick and exportClick cast the tab
    // index straight to a Tab.
    const char* captions[] = {"综合统计", "按网点", "按销售员", "按介绍人", "按客户特殊记号"};
    for (int t = 0; t < 5; ++t) {
        Grids[t] = new DataGrid;
        Grids[t]->setObjectName(QStringLiteral("Grid%1").arg(t));
        Tabs->addTab(Grids[t], S(captions[t]));
    }
    Grids[Free]->setDataSet(dm->cds_xstj);
    Grids[Free]->setColumns({{QStringLiteral("tjfs"), S("统计方式")}, {QStringLiteral("xscs"), S("共计次数")}});
    Grids[ByReferrer]->setDataSet(dm->cds_xstj);
    Grids[ByReferrer]->setColumns({{QStringLiteral("tjfs"), S("介绍人")}, {QStringLiteral("xscs"), S("次数")}});
    Grids[ByMark]->setDataSet(dm->cds_xstj);
    Grids[ByMark]->setColumns({{QStringLiteral("tjfs"), S("客户特殊记号")}, {QStringLiteral("xscs"), S("次数")}});
    for (Tab t : {Free, ByReferrer, ByMark}) {
        // The grid's own title sorting is off because Titleindex handles the click on the dataset,
        // which these three grids share.
        Grids[t]->setTitleSort(false);
        connect(Grids[t], &DataGrid::titleClicked, this,
                [](const QString& field) { dm->Titleindex(dm->cds_xstj, field); });
    }
    // The cross tables show the columns of their own result only (cds_pub may hold another form's).
    for (Tab t : {ByOutlet, BySalesperson}) {
        Grids[t]->setCaptionedFieldsOnly(true);
        Grids[t]->setDataSet(dm->cds_pub);
        // Left empty here: the columns depend on the query's result, and runCross builds them
        // after opening it.
        Grids[t]->setColumns({});
    }
    connect(Tabs, &QTabWidget::currentChanged, this, [this] { RunGuarded([this] { tabChanged(); }); });

    // Kept for the life of this form and reused for each free statistic. It is destroyed as a
    // member, before the QWidget base deletes its children, and leaves the parent's child list as
    // it goes, so it is not deleted twice.
    conditions_ = std::make_unique<Tkhdacxtjf2>(this);
    conditions_->onConfirm = [this] { return runFree(); };
    // The datasets belong to the data module and outlive this form, so the results are released
    // explicitly.
    releaseWhenClosed([] {
        dm->cds_xstj->Close();
        dm->cds_pub->Close();
    });
}

// Defined here, where Tkhdacxtjf2 is a complete type, which deleting conditions_ requires.
Tkhdatjf::~Tkhdatjf() = default;

// Proposes the current month up to today by the server's date: on 20240517 the range is 20240501
// to 20240517. A user with a branch code is held to that outlet; with an empty code the box can be
// edited.
void Tkhdatjf::firstShown() {
    RunGuarded([this] {
        QString d, t;
        GetServerDate(&d, &t, true);
        const QDate today = QDate::fromString(d, QStringLiteral("yyyyMMdd"));
        jdrq1->setValue(QDate(today.year(), today.month(), 1).toString(QStringLiteral("yyyyMMdd")));
        jdrq2->setValue(d);
        fgsh_edit->setText(BranchCode);
        fgsh_edit->setReadOnly(!BranchCode.isEmpty());
        fgsh_edit->setFocus();
    });
}

// Without this, a result of one tab would appear under the column titles of another that shares
// its dataset.
void Tkhdatjf::tabChanged() {
    result_label->clear();
    dm->cds_pub->Close();
    dm->cds_xstj->Close();
}

void Tkhdatjf::statClick() {
    const Tab tab = static_cast<Tab>(Tabs->currentIndex());
    switch (tab) {
    case Free:
        // The form is kept between uses, so it is reset before it is shown. The query itself runs
        // from its onConfirm, while the form is still open.
        conditions_->reset();
        ExecModal(*conditions_);
        break;
    case ByOutlet:
    case BySalesperson:
        runCross(tab);
        break;
    case ByReferrer:
    case ByMark:
        runCounts(tab);
        break;
    }
}

// Runs as the condition form's confirmation, and its result goes back to that form. Both branches
// leave cds_xstj with the fields tjfs and xscs, so the grid, the sums and the chart need not know
// which one ran.
bool Tkhdatjf::runFree() {
    const int index = conditions_->mode();
    const ArchiveStatMode& mode = ArchiveStatModes().at(index);
    ClientDataSet* ds = dm->cds_xstj;
    Grids[Free]->setColumns({{QStringLiteral("tjfs"), S(mode.title)}, {QStringLiteral("xscs"), S("共计次数")}});
    wait_label->setText(S("正在统计数据，请稍候 …… "));
    // Set as the last step of the guarded block, so an error anywhere in it leaves this false.
    bool opened = false;
    RunGuarded([&] {
        if (mode.expression) {
            // The same text is selected and grouped by, so each distinct value becomes one row,
            // the largest count first.
            const QString expr = QLatin1String(mode.expression);
            QueryBuilder q = conditions_->conditions(
                QStringLiteral("select %1 as tjfs, count(*) as xscs from khda where jxsh = :jxsh").arg(expr));
            q.append(QStringLiteral(" group by %1 order by count(*) desc").arg(expr));
            q.applyTo(*ds);
            ds->Open();
        } else {
            // The months of ownership, counted over the purchase dates as of today.
            QString today, time;
            GetServerDate(&today, &time, true);
            // Months cannot be grouped in this statement, as they are worked out by
            // OwnershipMonths. The server therefore counts per purchase date, and the loop below
            // merges dates that fall in the same month count.
            QueryBuilder q = conditions_->conditions(
                QStringLiteral("select xsrq, count(*) as xscs from khda where jxsh = :jxsh"));
            q.append(QStringLiteral(" group by xsrq"));
            PrivateQuery dates;
            dates.open(q.sql(), q.params());
            QHash<QString, int> months;
            QStringList order;
            for (dates->First(); !dates->Eof(); dates->Next()) {
                // With today 20240201, the dates 20240110 (2 cars) and 20240115 (3 cars) are 22
                // and 17 days back; both give "1", which ends with a count of 5. Values that are
                // no date gather under the empty key.
                const QString m = OwnershipMonths(dates->FieldByName(QStringLiteral("xsrq")).AsString(), today);
                // A QHash has no fixed order, so the keys are also listed as they first appear.
                if (!months.contains(m)) order << m;
                months[m] += dates->FieldByName(QStringLiteral("xscs")).AsInteger();
            }
            // Largest count first, like the SQL branch; being stable, it keeps equal counts in
            // order of appearance.
            std::stable_sort(order.begin(), order.end(),
                             [&months](const QString& a, const QString& b) { return months[a] > months[b]; });
            DataPacket packet;
            FieldDef tjfs, xscs;
            tjfs.name = QStringLiteral("tjfs");
            tjfs.size = 20;
            xscs.name = QStringLiteral("xscs");
            xscs.type = FieldType::Integer;
            packet.fields = {tjfs, xscs};
            // The empty key becomes a null label, so archives without a usable purchase date still
            // form a row and are counted.
            for (const QString& m : order)
                packet.rows.append(Row{m.isEmpty() ? QVariant() : QVariant(m), months.value(m)});
            ds->Close();
            ds->LoadFromPacket(packet);
        }
        if (Field* f = ds->FindField(QStringLiteral("tjfs"))) {
            if (mode.dateMask)
                f->SetDisplayDecoder([](const QVariant& v) {
                    // Shows "20240305" as "2024.03.05"; a value of any other length appears as it
                    // is, trimmed.
                    const QString t = v.toString().trimmed();
                    return t.size() == 8 ? t.left(4) + QLatin1Char('.') + t.mid(4, 2) + QLatin1Char('.') + t.mid(6, 2) : t;
                });
        }
        opened = true;
    });
    // Placed after the guarded block so that the waiting text also goes away when the query
    // failed.
    wait_label->clear();
    if (!opened) return true; // a failing statement closes the condition form without a word
    if (ds->IsEmpty()) {
        ShowInfo(S("检索完毕，找不到相关记录！"));
        conditions_->setMode(8); // 按用户性别
        return false;
    }
    // The first number counts the groups, the second the cars: groups of 5, 3 and 2 give 3 and 10.
    result_label->setText(S("共计记录【") + QString::number(ds->RecordCount()) + S("】条，【") +
                          QString::number(statSum(ds)) + S("】辆车"));
    return true;
}

// The two cross tables differ in the statement and the column width; the panel supplies the same
// parameters to both.
void Tkhdatjf::runCross(Tab tab) {
    ClientDataSet* ds = dm->cds_pub;
    OpenWith(*ds, CareSql(tab == ByOutlet ? "outlet_cross" : "salesperson_cross"),
             {{QStringLiteral("d1"), jdrq1->value()},
              {QStringLiteral("d2"), jdrq2->value()},
              {QStringLiteral("jxsh"), DealerCode},
              {QStringLiteral("fgsh"), fgsh_edit->text().trimmed()}});
    DataGrid* grid = Grids[tab];
    // Must follow the opening, since the columns come from the fields of this result.
    BuildGridColumns(ds, grid, tab == ByOutlet ? 100 : 120);
    MergeEdgeColumns(grid, 3);
}

void Tkhdatjf::runCounts(Tab tab) {
    ClientDataSet* ds = dm->cds_xstj;
    OpenWith(*ds, CareSql(tab == ByReferrer ? "referrer_counts" : "mark_counts"),
             {{QStringLiteral("jxsh"), DealerCode},
              {QStringLiteral("fgsh"), fgsh_edit->text().trimmed()},
              {QStringLiteral("d1"), jdrq1->value()},
              {QStringLiteral("d2"), jdrq2->value()}});
    // The sum, not the number of rows, decides on the empty message, so rows that all count 0 are
    // reported as no data too.
    const int sum = statSum(ds);
    result_label->setText(sum == 0 ? S("没有相关统计数据！")
                                   : S("共计记录【") + QString::number(ds->RecordCount()) + S("】条，【") +
                                         QString::number(sum) + S("】辆车"));
}

// Draws from cds_xstj alone. On the two cross tabs that dataset is closed by the tab change and
// runCross does not open it, so the button does nothing there.
void Tkhdatjf::chartClick() {
    ClientDataSet* ds = dm->cds_xstj;
    if (!ds->Active() || ds->IsEmpty()) return;
    ChartLabelField = QStringLiteral("tjfs");
    ChartTitle = S("统计图");
    ChartCountField = QStringLiteral("xscs");
    ChartAmountField = QStringLiteral("xsje");
    Tchatf chart(this);
    chart.setWindowTitle(ChartTitle);
    chart.SetFootText(ChartTitle);
    chart.BindDataSet(ds);
    // The archives carry no amount: the count is the only value to choose.
    chart.valuePanel->setVisible(false);
    ExecModal(chart);
}

void Tkhdatjf::exportClick() {
    const Tab tab = static_cast<Tab>(Tabs->currentIndex());
    // Takes the dataset that the visible grid is bound to; this choice must match the bindings
    // made in the constructor.
    ClientDataSet* ds = (tab == ByOutlet || tab == BySalesperson) ? dm->cds_pub : dm->cds_xstj;
    ExportGridToFile(ds, Grids[tab]);
}

} // namespace tarvik
