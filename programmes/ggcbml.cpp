/*
 * Lists advertising costs and works out figures per sold car. The form keeps two data sets:
 * cds_ggcb holds the cost rows that the list shows and the dialog edits in place, and cds_ggcbtj
 * holds the latest statistics, shared by the model and month grids and the chart. The chart draws
 * what the last statistics run left there, so that run has to come first. A new cost is appended
 * to the list before the dialog opens, and receives its number and final date only when it is
 * saved.
 */
#include "programmes/ggcbml.h"

#include "core/chat.h"
#include "core/datam.h"
#include "core/listtabs.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/controlfactory.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "platform/ui/workforms.h"
#include "pricing/pricelist.h"
#include "pricing/pricingui.h"
#include "programmes/plansql.h"
#include "prospects/prospectcolumns.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Returns the set closed, with only its provider and connection assigned. It reads dm, so the data
// module must exist before the form is built.
ClientDataSet* costSet(const char* name, QObject* owner, const char* provider) {
    auto* ds = new ClientDataSet(QLatin1String(name), owner);
    ds->SetProviderName(QLatin1String(provider));
    ds->SetRemoteServer(dm->SocketConnection1);
    return ds;
}

// A query that cannot be opened yields an empty list, so a drop-down filled from it simply has no
// entries.
QStringList firstColumn(const QString& sql, const Params& params) {
    PrivateQuery q;
    QStringList out;
    if (!q.open(sql, params)) return out;
    for (q->First(); !q->Eof(); q->Next())
        out << q->Fields(0).AsString().trimmed();
    return out;
}

} // namespace

// The data set is made without an owner because the base class needs it before this object is
// constructed. The body takes ownership with setParent as soon as that is possible.
Tggcbmlf::Tggcbmlf()
    : ListForm({.formName = QStringLiteral("ggcbmlf"), .caption = QStringLiteral("广告成本分析"),
                .dataSet = costSet("cds_ggcb", nullptr, "dsp_scsjml"), .keyFields = QStringLiteral("zyh"),
                .filtersPerRow = 3}) {
    cds_ggcb = dataSet();
    cds_ggcb->setParent(this);
    // Both statistics grids are bound to this one set, so a run for models also replaces what the
    // month grid shows, and the other way round.
    cds_ggcbtj = costSet("cds_ggcbtj", this, "dsp_pub");
    const DateRangeControls dates = MakeDateRange();
    DateFrom = dates.from;
    DateTo = dates.to;
    addFilter(QStringLiteral("日期"), dates.row);
    OutletBox = addFilter(QStringLiteral("销售网点"), new QLineEdit);
    OutletBox->setObjectName(QStringLiteral("fgsh_edt"));
    OutletBox->setStyleSheet(QStringLiteral("background: #e0e0e0"));
    ResultLabel = addFilter(QString(), new QLabel);
    ResultLabel->setObjectName(QStringLiteral("result_lbl"));

    const ListTabPages tabs = PutTabsOverGrid(this, "PageControl1",
                                              {QStringLiteral("查询结果"), QStringLiteral("按车型"), QStringLiteral("按月份")});
    Pages = tabs.tabs;
    Pages->setExpanding(false);
    // The list goes into the stack first, then the model and month grids, in the order of the tab
    // captions. The tab index is used directly as the stack index, and statistics and chart test
    // the same numbers: 0 list, 1 model, 2 month.
    tabs.stack->addWidget(grid());
    grid()->setObjectName(QStringLiteral("DBGrid1"));
    grid()->setColumns({{QStringLiteral("zyh"), QStringLiteral("流水号")},
                        {QStringLiteral("fgsh"), QStringLiteral("销售网点")},
                        {QStringLiteral("fgsjc"), QStringLiteral("网点名称")},
                        {QStringLiteral("rq"), QStringLiteral("日期")},
                        {QStringLiteral("cx"), QStringLiteral("车系")},
                        {QStringLiteral("xh"), QStringLiteral("型号")},
                        {QStringLiteral("gglx"), QStringLiteral("广告类型")},
                        {QStringLiteral("ggfy"), QStringLiteral("广告费用")},
                        {QStringLiteral("memo"), QStringLiteral("备注")}});
    // Both grids read the columns yf and num, and only the caption of yf differs. Each statistics
    // statement must therefore return its grouping value as yf, even when it is a model.
    const auto statsGrid = [&](const char* name, const char* caption) {
        auto* g = new DataGrid(tabs.stack);
        g->setObjectName(QLatin1String(name));
        g->setDataSet(cds_ggcbtj);
        g->setColumns({GridColumn(QStringLiteral("yf"), QString::fromUtf8(caption), 240),
                       GridColumn(QStringLiteral("num"), QStringLiteral("广告成本"), 120)});
        tabs.stack->addWidget(g);
        return g;
    };
    ModelGrid = statsGrid("DBGrid2", "车型");
    MonthGrid = statsGrid("DBGrid3", "月份");
    connect(Pages, &QTabBar::currentChanged, tabs.stack, &QStackedWidget::setCurrentIndex);
    countText = [](int rows) { return QStringLiteral("共检索到【 %1 】份记录").arg(rows); };

    // The list page is brought forward first, so the rows found are visible even when the search
    // starts from a statistics tab.
    SearchAction = addAction({.caption = QStringLiteral("检索"), .rightCode = QStringLiteral("B060801")}, [this] {
        Pages->setCurrentIndex(0);
        BusyScope busy(grid());
        search();
    });
    NewAction = addAction({.caption = QStringLiteral("新建"), .rightCode = QStringLiteral("B060802")}, [this] { newCost(); });
    // The empty mode marks an existing row, whose number and date save leaves alone.
    OpenAction = addAction({.caption = QStringLiteral("打开"), .rightCode = QStringLiteral("B060803")}, [this] {
        if (HasRows(cds_ggcb)) openCost(QString());
    });
    ChartAction = addAction({.caption = QStringLiteral("图表"), .rightCode = QStringLiteral("B060805")}, [this] { chart(); });
    StatisticsAction =
        addAction({.caption = QStringLiteral("统计"), .rightCode = QStringLiteral("B060804")}, [this] { statistics(); });
    DeleteAction = addAction({.caption = QStringLiteral("删除")}, [this] { deleteCost(); });
    CloseAction = addCloseAction(QStringLiteral("关闭"));
    // Running the action keeps the double click on the same path as the button, including its test
    // for rows.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });
}

// A user with a branch gets its code fixed in the outlet box; with an empty BranchCode the box
// stays editable.
void Tggcbmlf::firstShown() {
    if (!BranchCode.isEmpty()) {
        OutletBox->setText(BranchCode);
        OutletBox->setReadOnly(true);
    }
    ResultLabel->clear();
}

QueryBuilder Tggcbmlf::buildQuery() {
    QueryBuilder q(ProgrammeSql("costs"), {{QStringLiteral("jxsh"), DealerCode},
                                           {QStringLiteral("d1"), DateFrom->value()},
                                           {QStringLiteral("d2"), DateTo->value()}});
    if (!OutletBox->text().trimmed().isEmpty()) q.where(QStringLiteral("fgsh = :fgsh"), {{QStringLiteral("fgsh"), BranchCode}});
    return q;
}

void Tggcbmlf::newCost() {
    // Append needs an open set, and a user may create a cost without having searched. A list that
    // is already open keeps its rows.
    if (!cds_ggcb->Active()) OpenWith(*cds_ggcb, ProgrammeSql("costs_empty"));
    cds_ggcb->Append();
    const std::pair<const char*, QString> values[] = {{"jxsh", DealerCode},         {"jxsjc", DealerShortName},
                                                      {"czymc", OperatorName},     {"rq", ServerDateCompact},
                                                      {"fgsh", BranchCode},        {"fgsjc", BranchShortName}};
    // Creator and date are read-only in the dialog, so they are filled in beforehand. This rq is
    // provisional: save replaces it with a freshly read server date.
    for (const auto& [field, value] : values)
        cds_ggcb->FieldByName(QLatin1String(field)).SetAsString(value);
    openCost(QStringLiteral("new"));
}

void Tggcbmlf::openCost(const QString& mode) {
    Tggcbnrf dialog(cds_ggcb, mode, this);
    ExecModal(dialog);
}

void Tggcbmlf::deleteCost() {
    if (!HasRows(cds_ggcb)) return;
    if (!AskYes(QStringLiteral("确认要删除吗？"))) return;
    QString error;
    // Failure can show in two ways: RunReporting returns false, or ApplyChanges itself returns
    // false and leaves this flag unset. Each has its own message, and only a confirmed deletion
    // goes on to refresh the list.
    bool applied = false;
    if (!RunReporting(
            [&] {
                cds_ggcb->Delete();
                applied = ApplyChanges(*cds_ggcb);
            },
            error)) {
        Say(QStringLiteral("删除失败，请重试。"));
        return;
    }
    if (!applied) {
        Say(QStringLiteral("该信息删除失败。"));
        return;
    }
    Say(QStringLiteral("该信息删除成功。"));
    refresh();
}

// The cost per sold car over the picked dates, by model or by month; the sold cars are this dealer's
// handed-over contracts.
void Tggcbmlf::statistics() {
    const int page = Pages->currentIndex();
    // The list page has no statistics, so the button does nothing there.
    if (page == 0) return;
    ResultLabel->clear();
    BusyScope busy(this);
    PrivateQuery sold;
    sold.open(ProgrammeSql("sold_cars"), {{QStringLiteral("jxsh"), DealerCode}});
    const qint64 cars = sold->FieldByName(QStringLiteral("n")).AsInteger();
    // The count goes into the statement as the cars parameter, the number of cars the cost is
    // spread over. With none sold, the run ends here: the result label stays empty and the
    // statistics set is not reopened.
    if (cars == 0) return;
    QString error;
    if (!RunReporting(
            [&] {
                OpenWith(*cds_ggcbtj, ProgrammeSql(page == 1 ? "cost_per_car_by_model" : "cost_per_car_by_month"),
                         {{QStringLiteral("cars"), double(cars)},
                          {QStringLiteral("jxsh"), DealerCode},
                          {QStringLiteral("d1"), DateFrom->value()},
                          {QStringLiteral("d2"), DateTo->value()}});
            },
            error)) {
        Say(QStringLiteral("没有找到满足该条件的记录！"));
        return;
    }
    // Adds up the num column, that is, the figures of the rows shown. Two rows of 120.5 and 80.25
    // would give 200.75, printed with two decimals beside the row count.
    double total = 0;
    for (cds_ggcbtj->First(); !cds_ggcbtj->Eof(); cds_ggcbtj->Next())
        total += cds_ggcbtj->FieldByName(QStringLiteral("num")).AsFloat();
    // The summing loop ends behind the last row; this puts the cursor back on the first one.
    cds_ggcbtj->First();
    ResultLabel->setText(QStringLiteral("共【%1】条记录，累计广告成本【%2】！").arg(cds_ggcbtj->RecordCount()).arg(total, 0, 'f', 2));
}

void Tggcbmlf::chart() {
    const int page = Pages->currentIndex();
    // Opening the chart runs no query, so changed dates appear in it only after the statistics
    // have been run again.
    if (page == 0 || !HasRows(cds_ggcbtj)) return;
    // Label and value use the same two columns as the statistics grids, and are set before the
    // chart form is created and bound.
    ChartLabelField = QStringLiteral("yf");
    ChartTitle = page == 1 ? QStringLiteral("广告成本日期统计图") : QStringLiteral("广告成本月份统计图");
    ChartCountField = QStringLiteral("num");
    Tchatf chart(this);
    chart.setWindowTitle(ChartTitle);
    chart.SetFootText(ChartTitle);
    chart.BindDataSet(cds_ggcbtj);
    chart.valuePanel->show();
    // Each row carries a single figure, so the amount and average choices are hidden and the
    // remaining one is renamed to suit it.
    chart.rb_amount->hide();
    chart.rb_average->hide();
    chart.rb_count->setText(QStringLiteral("广告成本数"));
    ExecModal(chart);
}

// The boxes are bound to the list's own set, so input goes into its current row and not into a
// copy. The dialog does not own the set, which must outlive it.
Tggcbnrf::Tggcbnrf(ClientDataSet* costs, const QString& mode, QWidget* parent) : EntryForm(parent), costs_(costs) {
    OpenMode = mode;
    setObjectName(QStringLiteral("ggcbnrf"));
    setWindowTitle(QStringLiteral("广告成本分析"));
    watchDataSet(costs);
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    SaveAction = AddToolAction(this, bar, QStringLiteral("保存"), [this] { save(); });
    CloseAction = AddToolAction(this, bar, QStringLiteral("关闭"), [this] { reject(); });
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    const auto combo = [&](const char* field) {
        auto* c = new DBComboBox(this);
        // Each input that save checks is named after its field, because save looks the widget up
        // by that name to put the focus on it.
        c->setObjectName(QLatin1String(field));
        c->setDataField(costs, QLatin1String(field));
        c->setListOnly(true);
        return c;
    };
    SeriesBox = combo("cx");
    SeriesBox->setDropDownFill([] {
        // The pieces are joined as plain text, so the branch filter has to stand before the order
        // by clause.
        return firstColumn(ProgrammeSql("series") + BranchFilterSql + QStringLiteral(" order by cx"),
                           {PriceDealerParam(DealerCode)});
    });
    ModelBox = combo("xh");
    ModelBox->setDropDownFill([this] {
        // The series is read each time the list is filled, not when the dialog is built, so the
        // models offered follow the series held by the row at that moment.
        return firstColumn(ProgrammeSql("models") + BranchFilterSql + QStringLiteral(" order by xh"),
                           {PriceDealerParam(DealerCode),
                            {QStringLiteral("cx"), costs_->FieldByName(QStringLiteral("cx")).AsString().trimmed()}});
    });
    KindBox = combo("gglx");
    KindBox->setItems({QStringLiteral("电视"), QStringLiteral("报纸"), QStringLiteral("杂志"), QStringLiteral("展会"),
                       QStringLiteral("其它")});
    KindBox->setDropDownFill([] { return firstColumn(ProgrammeSql("ad_kinds"), {}); });
    auto* cost = new DigitEdit(this);
    cost->setObjectName(QStringLiteral("ggfy"));
    cost->setDataField(costs, QStringLiteral("ggfy"));
    cost->setClipboardKeys(false);
    QWidget* remark = CreateBoundControl(costs, {.field = QStringLiteral("memo"), .editor = Editor::Text}, this);
    QWidget* creator = CreateBoundControl(costs, {.field = QStringLiteral("czymc"), .readOnly = true}, this);
    QWidget* created = CreateBoundControl(costs, {.field = QStringLiteral("rq"), .editor = Editor::Text, .readOnly = true}, this);
    const std::pair<const char*, QWidget*> rows[] = {{"车系", SeriesBox}, {"车型", ModelBox}, {"广告类型", KindBox},
                                                     {"广告费用", cost},  {"备注", remark},   {"创建人", creator},
                                                     {"创建日期", created}};
    int row = 0;
    for (const auto& [caption, control] : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0, Qt::AlignRight);
        grid->addWidget(control, row++, 1);
    }
}

// Returns true only when the row has been applied and the dialog accepted. After any failure the
// dialog stays open with the input in place.
bool Tggcbnrf::save() {
    const std::pair<const char*, const char*> required[] = {{"cx", "车系不能为空，请重输。"},
                                                            {"xh", "车型不能为空，请重输。"},
                                                            {"gglx", "广告类型不能为空，请重输。"},
                                                            {"ggfy", "广告费用不能为空，请重输。"}};
    // The fields are tested in their order on the form, and the first blank one stops the save, so
    // the user sees one message at a time.
    for (const auto& [field, message] : required) {
        if (costs_->FieldByName(QLatin1String(field)).AsString().trimmed().isEmpty()) {
            Say(QString::fromUtf8(message));
            if (QWidget* w = findChild<QWidget*>(QLatin1String(field))) w->setFocus();
            return false;
        }
    }
    // The number is fetched at saving time, so a dialog that is cancelled requests none. The query
    // gets the year and month of the server date: 20240315 is passed as 202403. A repeated attempt
    // is still in new mode and asks for a number again.
    if (OpenMode == QLatin1String("new")) {
        QString date, time;
        GetServerDate(&date, &time);
        QString zyh;
        QueryString(ProgrammeSql("cost_number"), QStringLiteral("zyh"), zyh, {{QStringLiteral("yyyymm"), date.left(6)}});
        // Fields can be written only in edit or insert state; a row already in one of them is left
        // in it.
        if (costs_->State() != dsEdit && costs_->State() != dsInsert) costs_->Edit();
        costs_->FieldByName(QStringLiteral("rq")).SetAsString(date);
        costs_->FieldByName(QStringLiteral("zyh")).SetAsString(zyh.trimmed());
    }
    if (!ApplyChanges(*costs_)) {
        Say(QStringLiteral("信息保存失败。"));
        return false;
    }
    Say(QStringLiteral("信息保存成功。"));
    accept();
    return true;
}

} // namespace tarvik
