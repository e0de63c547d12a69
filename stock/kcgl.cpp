/*
 * Runs the stock window: filter boxes, a car tree and a tab control of thirteen grids, which
 * applyMode() narrows to one of two page sets. The search fills the vehicle list or the
 * series-and-colour statistic, while the statistic action fills the other summary pages. Detail
 * and Funds show dm->cds_kcgl, most summary pages share dm->cds_kctj, and two pages have private
 * queries. Because of that sharing, TabChange() closes old results before it loads the new page,
 * and showTab() switches without that reload. Row actions such as delete, move, edit and
 * certificate work on the current row of dm->cds_kcgl, so they check first that it has rows.
 */
#include "stock/kcgl.h"

#include "core/chat.h"
#include "core/datam.h"
#include "core/dbgrid.h"
#include "core/dispatch.h"
#include "core/pub.h"
#include "core/pubmodes.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/siteprofiles.h"
#include "platform/data/clientdataset.h"
#include "platform/data/logcategories.h"
#include "platform/data/querybuilder.h"
#include "platform/text/utf8.h"
#include "platform/ui/countline.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/gridexport.h"
#include "pricing/pricetree.h"
#include "pricing/pricingui.h"
#include "stock/kcf.h"
#include "stock/kcimport.h"
#include "stock/kcsql.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>

#include <memory>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tarvik {

namespace {


// Binds :jxsh to the current dealer; the list, tree and search statements here start from this
// parameter set and add their own conditions to it.
Params kcglDealerParam() {
    return {{QStringLiteral("jxsh"), DealerCode}};
}

const char* const kTabCaptions[Tkcglf::TabCount] = {
    "按车系+颜色", "按仓库",   "按车系",   "按车型",   "按库龄",   "按物料号", "按存销比",
    "按平均库龄",  "超龄报警", "库龄结构", "网点库存", "库存资金", "明细"};

// Opens a dialog of the subsystem by class name, modally; tells the operator when it is not there.
QDialog* createDialog(const char* className, std::unique_ptr<QWidget>& holder) {
    // The holder owns whatever widget was created, even one that is not a dialog, and the returned
    // pointer is only borrowed. A caller must therefore keep the holder alive until its modal run
    // has ended.
    holder.reset(Forms().create(QLatin1String(className)));
    auto* d = qobject_cast<QDialog*>(holder.get());
    if (!d) ShowInfo(S(kNotProvided));
    return d;
}

// Reads the current row, so callers test HasRows() first. Trimming matters because the result is
// compared with exact codes: a padded "1 " would otherwise not equal "1" in the delete check.
QString rowText(const char* field) {
    return dm->cds_kcgl->FieldByName(QLatin1String(field)).AsString().trimmed();
}

// The small box of the delete action.
class ReasonBox : public QDialog {
  public:
    // The layout and its widgets are children of the box and are destroyed with it.
    explicit ReasonBox(QWidget* parent) : QDialog(parent) {
        setObjectName(QStringLiteral("reasonbox"));
        setWindowTitle(S("删除原因"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(S("请输入删除原因:"), this));
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("reason"));
        layout->addWidget(edit);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
    }
    // Read by AskDeleteReason() after the modal run, while the box on its stack still exists.
    QLineEdit* edit;
};

} // namespace

// Cancelling and confirming a blank text both give an empty result, which delete_btnClick() takes
// as "do not delete". A reason of spaces only counts as blank because of the trim.
QString AskDeleteReason(QWidget* parent) {
    ReasonBox box(parent);
    if (ExecModal(box) != QDialog::Accepted) return QString();
    return box.edit->text().trimmed();
}

// Defined here, where PrivateQuery is a complete type, because destroying the two unique_ptr
// members needs that.
Tkcglf::~Tkcglf() = default;

// The dataset still belongs to acx_, so the pointer is valid only as long as this form lives and
// must not be deleted.
ClientDataSet* Tkcglf::cds_kctjacx() const {
    return &acx_->ds();
}
ClientDataSet* Tkcglf::cds_kctjpjkl() const {
    return &pjkl_->ds();
}

// The order of construction matters: filter boxes first, then the grids in tab order, then the
// signal connections, and applyMode() last, since it hides pages, actions and the band box that
// must already exist.
Tkcglf::Tkcglf(QWidget* parent)
    : WorkForm(parent), acx_(std::make_unique<PrivateQuery>()), pjkl_(std::make_unique<PrivateQuery>()) {
    setObjectName(QStringLiteral("kcglf"));
    setWindowTitle(S("库存管理"));
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    auto act = [&](const char* caption, const char* right, const char* hint, std::function<void()> body) {
        // The body is moved into the action, which is a child of this form, so lambdas capturing
        // this do not outlive it in normal use.
        FormAction* a = AddToolAction(this, bar, ActionSpec{.caption = S(caption), .rightCode = S(right)},
                                      std::move(body));
        if (*hint) a->setToolTip(S(hint));
        return a;
    };
    SearchAction = act("检索", "B050301", "", [this] { search_btnClick(); });
    HelpAction = act("帮助", "", "", [] {});
    CloseAction = act("关闭", "", "", [this] { close(); });
    // An empty file name means the operator cancelled the file dialog, and then nothing is
    // imported.
    ImportAction = act("导入", "B050302", "", [] {
        const QString file = OpenFileDialog(S("Excel文档（*.xls）|*.xls"));
        if (!file.isEmpty()) ImportStockVehicles(file);
    });
    MoveAction = act("移库", "B050303", "库存车辆转移到二级网点", [this] { move_btnClick(); });
    ChartAction = act("图表", "B050306", "", [this] { chart_btnClick(); });
    StatAction = act("统计", "B050305", "", [this] { stat_btnClick(); });
    ExportAction = act("导出", "B050308", "", [this] { export_btnClick(); });
    MovesAction = act("记录", "B050304", "移库查询", [this] { moves_btnClick(); });
    CertificateAction = act("合格证", "B050307", "", [this] { cert_btnClick(); });
    TemplateAction = act("模板", "", "库存导入模板导出", [] { WriteStockImportTemplate(DesktopDir); });
    BandsAction = act("库龄", "", "设置库龄方案", [this] { bands_btnClick(); });
    DeleteAction = act("删除", "B050310", "", [this] { delete_btnClick(); });
    EditAction = act("修改", "B050312", "", [this] { edit_btnClick(); });
    OtherStockAction = act("它库查询", "", "查询其它经销商的库存车辆", [this] { other_btnClick(); });
    ColumnsAction =
        act("列", "", "自定义标题列", [this] { ChooseGridColumns(QStringLiteral("kcgl"), grids[Detail]); });
    // Uses the same right code as the edit action, so the two are governed by one right.
    AccessoryAction = act("精品明细", "B050312", "", [] {
        // The accessories of the current vehicle, in the decoration subsystem's form.
        if (!HasRows(dm->cds_kcgl)) return;
        std::unique_ptr<QWidget> form(Forms().create(QStringLiteral("Tkcclzsf")));
        if (auto* dialog = qobject_cast<QDialog*>(form.get()))
            ExecModal(*dialog);
        else
            ShowInfo(S(kNotProvided));
    });

    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    StockPanel panel(this, grid);
    auto list = [&](const char* label, const char* name, std::function<QStringList()> fill, bool listOnly) {
        return panel.list(label, name, std::move(fill), listOnly);
    };
    ComboBox4 = list(
        "品牌", "ComboBox4", [] { return DistinctValues(StockSql("kc_values_pp"), kcglDealerParam(), true); },
        true);
    // The fill function reads the brand box when it runs, not when it is created, so the series
    // offered follow the brand selected at that moment.
    ComboBox1 = list(
        "车系", "ComboBox1",
        [this] {
            QueryBuilder q(StockSql("kc_series_of_brand"), kcglDealerParam());
            q.equalsIf(QStringLiteral("pp"), ValueOrNull(ComboBox4->text())).orderBy(QStringLiteral("cx"));
            return DistinctValues(q.sql(), q.params(), true);
        },
        true);
    // Narrowed by brand and series together, both read at fill time like the series list above.
    ComboBox2 = list(
        "车型", "ComboBox2",
        [this] {
            QueryBuilder q(StockSql("kc_models_of_series"), kcglDealerParam());
            q.equalsIf(QStringLiteral("pp"), ValueOrNull(ComboBox4->text()))
                .equalsIf(QStringLiteral("cx"), ValueOrNull(ComboBox1->text()))
                .orderBy(QStringLiteral("xh"));
            return DistinctValues(q.sql(), q.params(), true);
        },
        true);
    auto edit = [&](const char* label, const char* name) { return panel.edit(label, name); };
    Edit3 = edit("物料号", "Edit3");
    Edit4 = edit("底盘号", "Edit4");
    ck_edt = edit("仓库", "ck_edt");
    kw_edt = edit("库位", "kw_edt");
    fgsh_edt = edit("销售网点", "fgsh_edt");
    Edit1 = edit("销售价", "Edit1");
    // Unlike the brand, series and model lists this one is not list-only, so searchDetail() has to
    // cope with a band name that matches no stored band.
    ComboBox3 = list(
        "库龄方案", "ComboBox3",
        [] { return DistinctValues(StockSql("kc_band_names"), kcglDealerParam(), true); }, false);
    // Must directly follow the creation of ComboBox3: it takes the caption last added to the
    // panel, and applyMode() hides it together with the box.
    bandLabel = panel.lastLabel();
    Label6 = new QLabel(this);
    Label6->setObjectName(QStringLiteral("Label6"));
    layout->addWidget(Label6);
    // Enter in the chassis box starts the quick search, which does not read the other filter
    // boxes.
    connect(Edit4, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { QuickChassisSearch(); }); });

    auto* split = new QSplitter(Qt::Horizontal, this);
    TreeView1 = new QTreeWidget(split);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    PageControl1 = new QTabWidget(split);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    ClientDataSet* tj = dm->cds_kctj;
    // These calls must stay in the order of the Tab values. makeGrid() appends a page each time,
    // and activeTab() and TabChange() cast the page index straight back to Tab, so a call out of
    // order would make a page run another page's query.
    makeGrid(SeriesColour, "按车系+颜色", cds_kctjacx(),
             {{"cx", S("车系")}, {"ys", S("车辆颜色")}, {"cxkcs", S("库存数")}});
    makeGrid(Warehouse, "按仓库", tj,
             {{"kw", S("仓库")}, {"kwkcs", S("库存数")}, {"kwbfb", S("占百分比(%)")}});
    makeGrid(Series, "按车系", tj, {{"cx", S("车系")}, {"cxkcs", S("库存数")}, {"cxbfb", S("占百分比(%)")}});
    makeGrid(Model, "按车型", tj, {{"xh", S("车型")}, {"xhkcs", S("库存数")}, {"xhbfb", S("占百分比(%)")}});
    makeGrid(Age, "按库龄", tj, {{"kl", S("库龄(天)")}, {"cs", S("车数")}});
    makeGrid(Material, "按物料号", tj,
             {{"wlh", S("物料号")}, {"wlhkcs", S("库存数")}, {"wlhbfb", S("占百分比(%)")}});
    // An empty column list means that makeGrid() leaves the columns unset. The outlet page gets
    // its columns later, in stat_btnClick(), once the fields of the result are known.
    makeGrid(SalesRatio, "按存销比", tj, {});
    makeGrid(AverageAge, "按平均库龄", cds_kctjpjkl(),
             {{"cx", S("车系")}, {"xh", S("型号")}, {"pjkl", S("库龄(天)")}});
    makeGrid(AgeAlert, "超龄报警", tj,
             {{"cx", S("车系")}, {"bjts", S("警戒天数")}, {"cxkcs", S("报警库存数")}});
    makeGrid(AgeStructure, "库龄结构", tj, {});
    makeGrid(Outlets, "网点库存", tj, {});
    // Funds and Detail are two column sets over one dataset, so the row actions see the same
    // current vehicle whichever of the two pages is in front.
    makeGrid(Funds, "库存资金", dm->cds_kcgl,
             {{"zt"},  {"xsj"},    {"jj"},   {"wddbj"}, {"xsjlj"}, {"zdxsj"}, {"lxcb"},  {"jyf"},
              {"tcf"}, {"ysrksj"}, {"kl"},   {"pp"},    {"cx"},    {"xh"},    {"pzlx"},  {"dph"},
              {"wlh"}, {"ys"},     {"fdjh"}, {"scrq"},  {"bsxh"},  {"ysr"},   {"fgsh"},  {"fgsjc"},
              {"url"}, {"xsy"},    {"qyrq"}, {"hgzh"},  {"pch"},   {"kw"},    {"xszyh"}, {"ydh"},
              {"xz"},  {"bz"},     {"ns"},   {"xzj"},   {"sfxyc"}, {"yjxsh"}});
    makeGrid(Detail, "明细", dm->cds_kcgl, {{"zt"},     {"fgsh", S("销售网点")},
                                            {"fgsjc"},  {"ysrksj"},
                                            {"kl"},     {"pp", S("品牌")},
                                            {"cx"},     {"xh"},
                                            {"pzlx"},   {"ys"},
                                            {"ns"},     {"xsj"},
                                            {"wlh"},    {"dph"},
                                            {"fdjh"},   {"scrq"},
                                            {"ccts"},   {"bsxh"},
                                            {"ysr"},    {"url"},
                                            {"xsy"},    {"clyx"},
                                            {"qyrq"},   {"yhmc"},
                                            {"hgzh"},   {"pch"},
                                            {"ck"},     {"kw"},
                                            {"xszyh"},  {"ydh"},
                                            {"ydrq"},   {"fph"},
                                            {"fprq"},   {"ywlx"},
                                            {"xz"},     {"xzj"},
                                            {"xzjms"},  {"xzf"},
                                            {"yjxsh"},  {"sfxyc"},
                                            {"sffph"},  {"sffprq"},
                                            {"sfcpzq"}, {"sfzq"},
                                            {"sfzt"},   {"sfszrq"},
                                            {"sfjsrq"}, {"ghdw"},
                                            {"fklx"},   {"ddrq"},
                                            {"sch"},    {"bsh"},
                                            {"jkgd"},   {"jksjd"},
                                            {"jcr"},    {"jcrq"},
                                            {"ysfs"},   {"jyf"},
                                            {"tcf"},    {"lxcb"},
                                            {"cjckr"},  {"cjckrq"},
                                            {"clsdsj"}, {"clsq"},
                                            {"memo"},   {"bz"}});
    grids[Detail]->setFooterVisible(true);
    // The summary counts on the chassis number, so it shows a number of vehicles.
    grids[Detail]->addFooterSummary(
        SummaryItem(QStringLiteral("dph"), SummaryKind::Count, S("共计车辆数：%1")));
    grids[Detail]->setGroupPanelVisible(true);
    grids[Detail]->setIncrementalSearch(false);
    // Only these three summary pages can be opened down to their vehicles. The tab is captured by
    // value because the loop variable is gone by the time a double-click arrives.
    for (Tab t : {SeriesColour, Age, AgeAlert})
        connect(grids[t], &DataGrid::rowDoubleClicked, this,
                [this, t] { RunGuarded([this, t] { GridDblClick(t); }); });
    // currentChanged also fires when code changes the page, which is why showTab() raises a flag
    // and applyMode() blocks the signals.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int i) { RunGuarded([this, i] { TabChange(i); }); });
    connect(TreeView1, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* node) { RunGuarded([this, node] { TreeClick(node); }); });
    applyMode();
}

// Creates the grid, binds it to its dataset and appends it as a page. The page index comes from
// the number of pages added before, not from the tab argument, which only selects the slot in
// grids.
DataGrid* Tkcglf::makeGrid(Tab tab, const char* caption, ClientDataSet* ds,
                           const QVector<GridColumn>& columns) {
    auto* grid = new DataGrid(PageControl1);
    grid->setObjectName(QStringLiteral("grid%1").arg(int(tab)));
    grid->setDataSet(ds);
    if (!columns.isEmpty()) grid->setColumns(columns);
    PageControl1->addTab(grid, S(caption));
    grids[tab] = grid;
    return grid;
}

// Mode "1" keeps the five age and ratio pages, any other value the remaining eight. The two lists
// together name all thirteen tabs once, so a new tab has to be entered in one of them or it will
// show in both modes.
void Tkcglf::applyMode() {
    const bool ageMode = StockFormMode == QLatin1String("1");
    const QVector<Tab> hidden =
        ageMode ? QVector<Tab>{SeriesColour, Warehouse, Series, Model, Material, Outlets, Funds, Detail}
                : QVector<Tab>{Age, SalesRatio, AverageAge, AgeAlert, AgeStructure};
    // Hiding the current page or setting the index would otherwise fire TabChange() and run a
    // query during construction, before FormShow() has filled in the outlet. The block lasts to
    // the end of the function.
    const QSignalBlocker block(PageControl1);
    for (Tab t : hidden)
        PageControl1->setTabVisible(t, false);
    // The actions hidden here serve the vehicle list, whose page is hidden in this mode too;
    // statistic, chart and export stay because they work on the summary pages.
    if (ageMode) {
        for (FormAction* a : {SearchAction, MoveAction, MovesAction, TemplateAction, ImportAction,
                              OtherStockAction, EditAction, DeleteAction, ColumnsAction})
            a->setVisible(false);
        PageControl1->setCurrentIndex(Age);
    } else {
        bandLabel->setVisible(false);
        ComboBox3->setVisible(false);
        BandsAction->setVisible(false);
        PageControl1->setCurrentIndex(Detail);
    }
}

Tkcglf::Tab Tkcglf::activeTab() const {
    return Tab(PageControl1->currentIndex());
}

// setCurrentIndex() emits currentChanged before it returns, so the flag is up just while
// TabChange() is called. The open datasets survive the switch, and the caller must load the new
// page itself.
void Tkcglf::showTab(Tab tab) {
    switching_ = true;
    PageControl1->setCurrentIndex(tab);
    switching_ = false;
}

void Tkcglf::firstShown() {
    FormShow();
}

// dm->cds_kcgl is reached through the shared data module rather than owned by this form, so its
// rows would stay loaded after the window is closed.
void Tkcglf::closeEvent(QCloseEvent* event) {
    dm->cds_kcgl->Close();
    cds_kctjacx()->Close();
    WorkForm::closeEvent(event);
}

// The outlet box has to be filled before the tree and the first search, because both take their
// outlet condition from it. A user with a branch code gets that outlet fixed and read-only;
// without one the box stays free.
void Tkcglf::FormShow() {
    if (!BranchCode.isEmpty()) {
        fgsh_edt->setText(BranchCode);
        fgsh_edt->setReadOnly(true);
    }
    if (CurrentSiteProfile().bsxhIsVehicleModel)
        if (Field* f = dm->cds_kcgl->FindField(QStringLiteral("bsxh"))) f->SetDisplayLabel(S("车辆型号"));
    try {
        fillTree();
    } catch (...) {
        // LogCaught() runs inside the handler, while the exception is still current.
        // QApplication::exit() only asks the event loop to stop, so the return below is needed to
        // keep the search from starting.
        LogCaught();
        // The list cannot work without its tree: the program ends in order.
        QApplication::exit(1);
        return;
    }
    // In age mode the current page is Age, for which search_btnClick() has no branch, so this
    // loads nothing there and the operator starts the statistic.
    SearchAction->run();
    // Uses the key "kcgl", the same one the column chooser works with, so that a saved choice
    // finds its way back to this grid.
    LoadGridLayout(QStringLiteral("kcgl"), grids[Detail]);
}

// The values go in by position: brand, series, model, material number, chassis number, warehouse,
// bin, outlet. They are all strings, so swapping two would compile and quietly filter on the wrong
// column. Price and age band are not part of it; searchDetail() adds them.
StockFilter Tkcglf::filter() const {
    return {ComboBox4->text(), ComboBox1->text(), ComboBox2->text(), Edit3->text(),
            Edit4->text(),     ck_edt->text(),    kw_edt->text(),    fgsh_edt->text()};
}

// Used for both the tree rows and the search behind a tree click, so a node and the vehicles it
// opens follow the same two rules.
void Tkcglf::addOutletAndHidden(QueryBuilder& q) const {
    q.optional(QStringLiteral("fgsh = :o_fgsh"), QStringLiteral("o_fgsh"), ValueOrNull(fgsh_edt->text()));
    AddHiddenVehicleRule(q);
}

void Tkcglf::fillTree() {
    QueryBuilder q(StockSql("kc_tree_rows"), kcglDealerParam());
    addOutletAndHidden(q);
    // The sort runs along the levels of the tree as TreeClick() reads them: series, then model,
    // then colour.
    q.orderBy(QStringLiteral("cx, xh, ys"));
    FillStockTree(TreeView1, q, CarTreeMode == QLatin1String("1"));
}

// With a dataset the label is tied to it by a CountLine. Without one an earlier CountLine is
// removed, so that it cannot replace the fixed text later; deleting a null pointer is harmless
// when there was none.
void Tkcglf::setCount(const QString& text, ClientDataSet* rows) {
    Label6->setText(text);
    if (rows)
        CountLine::follow(Label6, rows);
    else
        delete CountLine::of(Label6);
}

// Serves three pages only. Series and colour runs its statistic, Detail loads the vehicles, and
// Funds does so only with its own right; on other pages the call does nothing.
void Tkcglf::search_btnClick() {
    const Tab tab = activeTab();
    if (tab == SeriesColour) {
        RunStockStatistic(StockStat::SeriesColour, filter(), *cds_kctjacx());
        ClientDataSet& acx = *cds_kctjacx();
        // Rows and vehicles are different numbers here: three rows with cxkcs 4, 2 and 1 are
        // reported as 3 records and 7 vehicles.
        const int total = int(acx.Aggregate(AggregateKind::Sum, QStringLiteral("cxkcs")).toDouble());
        setCount(S("共检索到【 ") + QString::number(acx.RecordCount()) + S(" 】条记录,【") +
                     QString::number(total) + S("】辆库存车"),
                 &acx);
        return;
    }
    // The right is checked only when the page is Funds, since && is not reached for Detail. If it
    // is refused, the page stays empty, as TabChange() has already closed the dataset.
    if (tab == Detail || (tab == Funds && CheckCzyQx(QStringLiteral("B050311")))) searchDetail();
}

// Builds on one base statement: the common filter, then the price and age band if given, then the
// hidden-vehicle rule, and only then is the query applied and opened.
void Tkcglf::searchDetail() {
    QueryBuilder q(StockSql("kc_search"), kcglDealerParam());
    AddStockFilter(q, filter());
    // The price is compared as text, through the material numbers of pzjg: entering 998 finds
    // prices such as 99800 and 199800. The entered text is bound as a parameter and not put into
    // the SQL.
    if (!Edit1->text().trimmed().isEmpty())
        q.where(QStringLiteral("wlh in (select wlh from pzjg where cast(xsj as varchar(40)) like :price)"),
                {{QStringLiteral("price"), Contains(Edit1->text().trimmed())}});
    const QString band = ComboBox3->text().trimmed();
    if (!band.isEmpty()) {
        // The band name is looked up for this dealer to get its two day limits. If the lookup
        // fails, no age condition is added and the search runs without it. A limit that is empty
        // or not a number becomes 0 through toInt().
        PrivateQuery b;
        if (b.open(StockSql("kc_band"), {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("fa"), band}}))
            AddStockAgeRange(q, StockToday(), b.text(QStringLiteral("ts2")).toInt(),
                             b.text(QStringLiteral("ts")).toInt());
    }
    AddHiddenVehicleRule(q);
    q.applyTo(*dm->cds_kcgl);
    dm->cds_kcgl->Open();
    setCount(S("共检索到【 ") + QString::number(dm->cds_kcgl->RecordCount()) + S(" 】辆库存车"), dm->cds_kcgl);
}

// Searches on a part of the chassis number alone, so a vehicle is found whatever brand, series or
// warehouse is still set in the other boxes.
void Tkcglf::QuickChassisSearch() {
    QueryBuilder q(StockSql("kc_search"), kcglDealerParam());
    q.optional(QStringLiteral("dph like :q_dph"), QStringLiteral("q_dph"), Contains(Edit4->text().trimmed()));
    q.applyTo(*dm->cds_kcgl);
    dm->cds_kcgl->Open();
    setCount(S("共检索到【 ") + QString::number(dm->cds_kcgl->RecordCount()) + S(" 】辆库存车"), dm->cds_kcgl);
}

void Tkcglf::TabChange(int index) {
    if (switching_) return;
    // The pages share datasets whose results have different fields. Closing them first keeps the
    // new page from showing rows left by the previous one when its own query is not run or returns
    // early.
    cds_kctjacx()->Close();
    dm->cds_kcgl->Close();
    dm->cds_kctj->Close();
    const Tab tab = Tab(index);
    // These three pages are loaded by the search, the rest by the statistic, matching the branches
    // in search_btnClick() and stat_btnClick().
    if (tab == Detail || tab == SeriesColour || tab == Funds)
        SearchAction->run();
    else
        StatAction->run();
    // The jj column is shown only while no outlet is entered. For a branch user FormShow() has
    // filled and locked that box, so the column stays hidden. It is decided on entering the page,
    // not when the box changes.
    if (tab == Funds)
        grids[Funds]->setColumnVisible(QStringLiteral("jj"), fgsh_edt->text().trimmed().isEmpty());
}

void Tkcglf::TreeClick(QTreeWidgetItem* node) {
    if (!node) return;
    TreeView1->setCurrentItem(node);
    QueryBuilder q(StockSql("kc_search"), kcglDealerParam());
    addOutletAndHidden(q);
    const QString text = node->text(0);
    // In mode "1" the depth of the node selects the condition. With series A, model B and colour
    // red, clicking red binds t_xh = B and t_ys = red, clicking B binds only t_xh, and clicking A,
    // which has no parent, falls through to the series condition. In other modes a node is always
    // taken as a series.
    if (CarTreeMode == QLatin1String("1") && node->childCount() > 0 && node->parent())
        q.where(QStringLiteral("xh = :t_xh"), {{QStringLiteral("t_xh"), text}});
    else if (CarTreeMode == QLatin1String("1") && node->childCount() == 0)
        q.where(QStringLiteral("xh = :t_xh and ys = :t_ys"),
                {{QStringLiteral("t_xh"), node->parent() ? node->parent()->text(0) : QString()},
                 {QStringLiteral("t_ys"), text}});
    else
        q.where(QStringLiteral("cx = :t_cx"), {{QStringLiteral("t_cx"), text}});
    q.orderBy(QStringLiteral("ysrksj"));
    q.applyTo(*dm->cds_kcgl);
    dm->cds_kcgl->Open();
}

void Tkcglf::stat_btnClick() {
    // Neither page has an entry in the map below, so the operator is taken to the warehouse
    // statistic. showTab() is used so that TabChange() does not start a second run of this method.
    if (activeTab() == Detail || activeTab() == SeriesColour) showTab(Warehouse);
    // With no stock at all the method ends before any statistic is run, though the page may
    // already have been switched.
    if (DealerStockCount() == 0) return;
    static const QMap<Tab, StockStat> stats{{Warehouse, StockStat::ByLocation},
                                            {Series, StockStat::BySeries},
                                            {Model, StockStat::ByModel},
                                            {Material, StockStat::ByMaterial},
                                            {Age, StockStat::ByAge},
                                            {SalesRatio, StockStat::SalesRatio},
                                            {AverageAge, StockStat::AverageAge},
                                            {AgeAlert, StockStat::AgeAlert},
                                            {Outlets, StockStat::Outlets},
                                            {AgeStructure, StockStat::AgeStructure}};
    const Tab tab = activeTab();
    // Needed because value() on a missing key would return a default StockStat instead of failing.
    // Funds ends here, as it has no statistic.
    if (!stats.contains(tab)) return;
    // Must name the same dataset that the constructor bound to the page's grid, or the result
    // would load without being seen.
    ClientDataSet& out = tab == AverageAge ? *cds_kctjpjkl() : *dm->cds_kctj;
    RunStockStatistic(stats.value(tab), filter(), out);
    // The fields are known only after the run, so the columns are rebuilt each time, with the
    // field names as captions.
    if (tab == Outlets) {
        // One column per field of the result.
        QVector<GridColumn> cols;
        for (int i = 0; i < out.FieldCount(); ++i) {
            GridColumn c(out.Fields(i).FieldName(), out.Fields(i).FieldName(), 100);
            cols << c;
        }
        grids[Outlets]->setColumns(cols);
    }
    if (tab == AverageAge) {
        // The mean is taken over the result rows: two rows with 30 and 45 days show 37.50.
        // setCount() gets no dataset here, so the text stays as written.
        const double avg = out.Aggregate(AggregateKind::Avg, QStringLiteral("pjkl")).toDouble();
        setCount(S("总平均库龄【") + QString::number(avg, 'f', 2) + S("】天"));
    }
}

void Tkcglf::chart_btnClick() {
    struct ChartOf {
        Tab tab;
        ClientDataSet* ds;
        const char* labels;
        const char* values;
        const char* title;
        const char* option;
    };
    // One entry per page that can be charted, with the label field, value field, title and legend.
    // A page without an entry, such as Detail or Outlets, opens no chart.
    const ChartOf charts[] = {
        {SeriesColour, cds_kctjacx(), "zd", "cxkcs", "车系+颜色统计图", "库存数"},
        {AverageAge, cds_kctjpjkl(), "xh", "pjkl", "平均库龄统计图", "平均库龄"},
        {AgeAlert, dm->cds_kctj, "cx", "cxkcs", "超龄报警统计图", "报警库存数"},
        {Warehouse, dm->cds_kctj, "kw", "kwkcs", "库位统计图", "库存数"},
        {Series, dm->cds_kctj, "cx", "cxkcs", "车系统计图", "库存数"},
        {Model, dm->cds_kctj, "xh", "xhkcs", "车型统计图", "库存数"},
        {Material, dm->cds_kctj, "wlh", "wlhkcs", "物料号统计图", "库存数"},
        {Age, dm->cds_kctj, "kl", "cs", "库龄统计图", "库存数"},
    };
    for (const ChartOf& c : charts) {
        if (c.tab != activeTab()) continue;
        // Three charts open even without data; the others need an open, non-empty dataset, so the
        // statistic has to be run first.
        const bool always = c.tab == SeriesColour || c.tab == AverageAge || c.tab == AgeAlert;
        if (!always && (!c.ds->Active() || c.ds->IsEmpty())) return;
        ChartLabelField = QLatin1String(c.labels);
        ChartTitle = S(c.title);
        ChartCountField = QLatin1String(c.values);
        // The chart settings are shared globals, so this one is cleared for the other pages;
        // otherwise bjts from an earlier alert chart would carry over into the next one.
        ChartAmountField = c.tab == AgeAlert ? QStringLiteral("bjts") : QString();
        // The legend names the counted column by its caption, not by its field name.
        if (Field* f = c.ds->FindField(QLatin1String(c.values)); f && f->DisplayLabel() == f->FieldName())
            f->SetDisplayLabel(S(c.option));
        Tchatf chart(this);
        chart.setWindowTitle(ChartTitle);
        chart.SetFootText(ChartTitle);
        chart.BindDataSet(c.ds);
        chart.valuePanel->setVisible(true);
        chart.rb_count->setText(S(c.option));
        chart.rb_amount->setText(c.tab == AgeAlert ? S("警戒天数") : S("销售总价"));
        chart.rb_average->setText(S("销售数"));
        chart.rb_amount->setVisible(false);
        chart.rb_average->setVisible(false);
        ExecModal(chart);
        return;
    }
}

// Opens the vehicles behind a summary row: takes the keys from the row, switches to Detail and
// loads the matching list into dm->cds_kcgl.
void Tkcglf::GridDblClick(int tab) {
    ClientDataSet* source = tab == SeriesColour ? cds_kctjacx() : dm->cds_kctj;
    if (!HasRows(source)) return;
    auto text = [source](const char* f) {
        // The summaries do not share one set of fields; the age page, for example, is laid out
        // with kl and cs. A field that is absent gives empty text here.
        const Field* field = source->FindField(QLatin1String(f));
        return field ? field->AsString().trimmed() : QString();
    };
    const QString cx = text("cx");
    const QString ys = tab == SeriesColour ? text("ys") : QString();
    // Only the age page supplies a number of days. For the other two it stays 0, just as the
    // colour stays empty outside the series-and-colour page.
    const int age = tab == Age ? text("kl").toInt() : 0;
    // Goes through showTab() because a normal page change would close the summary and run the
    // ordinary search in place of this drill-down.
    showTab(Detail);
    LoadStockDrill(tab == SeriesColour ? StockDrill::SeriesColour
                   : tab == Age        ? StockDrill::Age
                                       : StockDrill::AgeAlert,
                   cx, ys, age, *dm->cds_kcgl);
    setCount(S("共检索到【 ") + QString::number(dm->cds_kcgl->RecordCount()) + S(" 】辆库存车"), dm->cds_kcgl);
}

// Works in the order check, ask, execute, reload. A vehicle with status "1" is refused before the
// operator is asked for a reason, and an empty reason ends the action with nothing changed.
void Tkcglf::delete_btnClick() {
    if (!dm->cds_kcgl->Active()) return;
    if (!HasRows(dm->cds_kcgl)) return;
    if (rowText("zt") == QLatin1String("1")) {
        MessageBox(S("   该车辆已有确认订单，车辆信息删除失败！请与总部联系    "), S("信息"),
                   MsgIcon::Warning);
        return;
    }
    const QString reason = AskDeleteReason(this);
    if (reason.isEmpty()) return;
    QString date, time;
    GetServerDate(&date, &time, true);
    QString error;
    // A failure comes back as false with its text in error, so the operator gets a message and the
    // reload below still runs.
    const bool ok = RunReporting(
        [&] {
            ExecuteWith(*dm->cds_tmp, StockSql("kc_delete"),
                        {{QStringLiteral("dph"), rowText("dph")},
                         {QStringLiteral("czy"), OperatorName},
                         {QStringLiteral("sj"), date + time},
                         {QStringLiteral("memo"), reason}});
        },
        error);
    if (ok)
        MessageBox(S("   车辆信息删除成功！    "), S("信息"), MsgIcon::Information);
    else
        MessageBox(S(" 车辆信息删除失败！错误原因：") + error, S("信息"), MsgIcon::Information);
    // Done after success and failure alike, so the list shows what the database now holds.
    ReopenQuietly(*dm->cds_kcgl);
}

// Allowed only from the Detail page and only for status "0". The vehicle's data is copied into a
// new row of dm->cds_ykgl, which the transfer dialog then works on in its "new" mode.
void Tkcglf::move_btnClick() {
    if (!HasRows(dm->cds_kcgl) || activeTab() != Detail) return;
    if (rowText("zt") != QLatin1String("0")) {
        Say(S("待售状态的车辆才能移库。"));
        return;
    }
    ClientDataSet& moves = *dm->cds_ykgl;
    // Opened first because a row can only be appended to an open dataset.
    OpenWith(moves, StockSql("yk_empty"));
    moves.Append();
    // Left is the field of the transfer record, right the value from the vehicle. The names differ
    // where the present place becomes the origin: fgsh goes to yfdbh and kw to ykw.
    const QVector<QPair<const char*, QString>> values{
        {"dph", rowText("dph")},   {"xh", rowText("xh")}, {"yfdbh", rowText("fgsh")}, {"ykw", rowText("kw")},
        {"pzlx", rowText("pzlx")}, {"ys", rowText("ys")}, {"ckr", OperatorName}};
    for (const auto& [field, value] : values)
        moves.FieldByName(QLatin1String(field)).SetAsString(value);
    std::unique_ptr<QWidget> holder;
    if (QDialog* d = createDialog("Tkcykf", holder)) {
        d->setProperty("EditMode", QStringLiteral("new"));
        ExecModal(*d);
    }
}

void Tkcglf::moves_btnClick() {
    if (!HasRows(dm->cds_kcgl)) return;
    // The moves of the vehicle are loaded before the list form is looked up, so a form that is
    // already open and a newly created one are handled alike.
    OpenWith(*dm->cds_ykgl, StockSql("yk_of_vehicle"),
             {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("dph"), rowText("dph")}});
    MainFrame* frame = MainFrame::instance();
    WorkForm* list = frame ? frame->FindForm(QStringLiteral("ykglf")) : nullptr;
    if (!list) {
        list = qobject_cast<WorkForm*>(Forms().create(QStringLiteral("Tykglf")));
        if (!list) {
            ShowInfo(S(kNotProvided));
            return;
        }
        // Set only when the form is created here; a list found in the main frame keeps its own
        // setting.
        list->setProperty("SearchEnabled", false);
        if (frame) frame->addForm(list);
    }
    // Without a main frame the list is shown as a window of its own.
    if (frame)
        frame->showForm(list);
    else
        list->show();
}

// The dialog gets no parameters, so the current row of dm->cds_kcgl is its only link to the chosen
// vehicle. The holder destroys it when the method returns.
void Tkcglf::edit_btnClick() {
    if (!HasRows(dm->cds_kcgl)) return;
    std::unique_ptr<QWidget> holder;
    if (QDialog* d = createDialog("Tkcglnrf", holder)) ExecModal(*d);
}

void Tkcglf::cert_btnClick() {
    if (!HasRows(dm->cds_kcgl)) return;
    std::unique_ptr<QWidget> holder;
    if (QDialog* d = createDialog("Tkchgzf", holder)) ExecModal(*d);
}

void Tkcglf::bands_btnClick() {
    // The bands are loaded into dm->cds_pub before the dialog is created. There is no row check,
    // so the dialog also opens for a dealer without any bands.
    OpenWith(*dm->cds_pub, StockSql("kc_bands"), kcglDealerParam());
    std::unique_ptr<QWidget> holder;
    if (QDialog* d = createDialog("Tkltsf", holder)) ExecModal(*d);
}

// No caller mode is set, so the picker is for looking only: a double-click hands nothing back and
// no chosen chassis number is read afterwards.
void Tkcglf::other_btnClick() {
    Tkcf picker(this);
    ExecModal(picker);
}

// Detail and Funds export the vehicle dataset under a file name the operator picks, and cancelling
// that dialog exports nothing. Outlets and age structure export the shared statistic if it is
// open; the remaining pages have no export.
void Tkcglf::export_btnClick() {
    const Tab tab = activeTab();
    if (tab == Detail || tab == Funds) {
        if (!dm->cds_kcgl->Active()) return;
        const QString file = SaveFileDialog(S("Excel文档（*.xls）|*.xls"), S("经销商库存"));
        if (!file.isEmpty()) ExportDBGridToXls(dm->cds_kcgl, grids[tab], file);
    } else if ((tab == Outlets || tab == AgeStructure) && dm->cds_kctj->Active()) {
        ExportGridToFile(dm->cds_kctj, grids[tab]);
    }
}

} // namespace tarvik
