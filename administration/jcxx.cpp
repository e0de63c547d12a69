/*
 * Maintains many small code lists on two groups of tabs, one for lists kept per dealer and one for
 * shared lists. Two static tables describe the lists, and their order fixes the tab and grid
 * indexes. All the grids show the same dataset, so only one list is loaded at a time and changing
 * a tab loads another. Each load also tells the edit cycle whether to stamp rows with the dealer
 * number on save. The cycle supplies the buttons and the editing itself.
 */
#include "administration/jcxx.h"

#include "administration/adminsql.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/querybuilder.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/picklistdelegate.h"

#include <QMdiSubWindow>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Serves both as a tab caption and as the test in offerPriceList, so the two cannot drift apart.
const QString kDiscounts = QStringLiteral("优惠金额");

// Collects one field of a query's result as pick list values, in the order the query returns them.
// If the query cannot be opened the result is empty, so the pick list has no entries.
QStringList column(const char* statement, const QString& field) {
    PrivateQuery q;
    QStringList values;
    if (!q.open(AdminSql(statement), {{QStringLiteral("jxsh"), Contains(DealerCode)}})) return values;
    for (q->First(); !q->Eof(); q->Next())
        values << q->FieldByName(field).AsString();
    return values;
}

} // namespace

// The lists kept per dealer. A list's position here is also its index in OwnPages and OwnGrids,
// and the constructor opens the last one, so an entry added at the end would become the start
// page. The final true makes load() pass and stamp the dealer number. The table is static, so
// pointers to its entries stay valid.
const QVector<BaseList>& Tjcxx_f::OwnLists() {
    static const QVector<BaseList> lists{
        {QStringLiteral("潜在客户类别"),
         "list_b_khlb",
         {{"lb", "类别"}, {"ts", "天数"}, {"ms", "说明"}},
         true},
        {QStringLiteral("竞争品牌"), "list_b_jzpp", {{"jxsh", "经销商号"}, {"pp", "品牌"}}, true},
        {QStringLiteral("车系报警天数"), "list_cx", {{"cx", "车系"}, {"bjts", "报警天数"}}, true},
        {QStringLiteral("担保公司"),
         "list_b_dbgs",
         {{"dm", "担保公司代码"},
          {"mc", "担保公司名称"},
          {"flbl", "返利比率(%)"},
          {"flf", "返利金额"},
          {"cp", "品牌"}},
         true},
        {QStringLiteral("经销商参数设置"),
         "list_jxs_cssz",
         {{"fgsh", "二级网点号"}, {"bh", "编号"}, {"mc", "数值"}, {"memo", "描述"}, {"cp", "品牌"}},
         true},
        {kDiscounts,
         "list_yhje",
         {{"zw", "职务"}, {"cx", "车系"}, {"xh", "型号"}, {"ys", "颜色"}, {"je", "优惠金额"}},
         true},
        {QStringLiteral("优惠审核级别"), "list_yhshjb", {{"shjb", "审核级别"}, {"zw", "职务"}}, true},
        {QStringLiteral("返利类型"), "list_b_fllx", {{"dm", "编码"}, {"mc", "名称"}}, true},
        {QStringLiteral("商务政策"),
         "list_b_swzc",
         {{"dm", "编码"}, {"cllb", "政策类别"}, {"clmc", "政策名称"}},
         true},
        {QStringLiteral("广告类别"),
         "list_b_gglb",
         {{"fylx", "费用类型"}, {"ms", "广告类型"}, {"ggmc", "广告名称"}},
         true},
        {QStringLiteral("广告供应商"), "list_b_gggys", {{"xmfl", "项目分类"}, {"gys", "供应商"}}, true},
        {QStringLiteral("车辆延保"), "list_b_clyb", {{"dm", "编码"}, {"mc", "名称"}}, true},
        {QStringLiteral("二手车费用"), "list_b_escfy", {{"dm", "编码"}, {"mc", "名称"}}, true},
        {QStringLiteral("车辆利息"), "list_b_lxcb", {{"lxcb", "利息(%)"}}, true},
        {QStringLiteral("二手车渠道"),
         "list_b_escqd",
         {{"dm", "编码"},
          {"mc", "名称"},
          {"lxr", "联系人"},
          {"lxdh", "联系电话"},
          {"sfzh", "身份证号"},
          {"dz", "地址"}},
         true},
        {QStringLiteral("品牌车系"), "list_ppcx", {{"pp", "品牌"}, {"cx", "车系"}}, true},
    };
    return lists;
}

// The lists common to all dealers. Their final false makes load() leave out the dealer parameter
// and clear the cycle's dealer field, so saving does not write a dealer number into them.
const QVector<BaseList>& Tjcxx_f::SharedLists() {
    static const QVector<BaseList> lists{
        {QStringLiteral("客户来源"), "list_b_lffs", {{"dm", "代码"}, {"mc", "客户来源"}}, false},
        {QStringLiteral("从事行业"), "list_b_zy", {{"dm", "代码"}, {"zy", "职位"}}, false},
        {QStringLiteral("原车型"), "list_b_ycx", {{"ycx", "原车型"}}, false},
        {QStringLiteral("大客户类型"), "list_b_dkhlx", {{"dm", "代码"}, {"mc", "名称"}}, false},
        {QStringLiteral("二手车费用项目"),
         "list_esc_fy_xm",
         {{"fyname", "项目"}, {"fyje", "金额"}, {"memo", "备注"}},
         false},
        {QStringLiteral("销售途径"), "list_b_xstj", {{"dm", "代码"}, {"mc", "名称"}}, false},
        {QStringLiteral("销售类型"), "list_b_xslx", {{"dm", "代码"}, {"mc", "名称"}}, false},
        {QStringLiteral("参数设置"), "list_cssz", {{"bh", "编号"}, {"mc", "数值"}, {"memo", "描述"}}, false},
        {QStringLiteral("付款方式"), "list_b_fkfs", {{"dm", "代码"}, {"mc", "名称"}}, false},
        {QStringLiteral("款项类别"),
         "list_b_fklb",
         {{"dm", "代码"}, {"lx", "类型(0:收入;1:支出)"}, {"lbmc", "名称"}},
         false},
        {QStringLiteral("保险公司"),
         "list_b_bxgs",
         {{"dm", "保险公司代码"},
          {"mc", "保险公司名称"},
          {"jqxfl", "交强险返利(%)"},
          {"syxfl", "商业险返利(%)"},
          {"ybfl", "延保返利(%)"},
          {"csryxfl", "车上人员责任险返利(%)"},
          {"qtxfl", "其它险返利(%)"}},
         false},
        {QStringLiteral("车辆用途"), "list_b_clyt", {{"clyt", "车辆用途"}}, false},
        {QStringLiteral("信息来源"), "list_b_xxly", {{"dm", "代码"}, {"mc", "信息来源"}}, false},
        {QStringLiteral("性格"), "list_b_xg", {{"xg", "性格"}}, false},
        {QStringLiteral("家庭类型"), "list_b_jtlx", {{"jtlx", "家庭类型"}}, false},
        {QStringLiteral("言谈举止"), "list_b_ytjz", {{"ytjz", "言谈举止"}}, false},
        {QStringLiteral("交通方式"), "list_b_jtfs", {{"jtfs", "交通方式"}}, false},
        {QStringLiteral("衣着打扮"), "list_b_cz", {{"cz", "穿着"}}, false},
        {QStringLiteral("银行"), "list_b_yh", {{"yh", "银行"}}, false},
    };
    return lists;
}

Tjcxx_f::Tjcxx_f() {
    releaseWhenClosed([] {
        if (dm) dm->cds_pub->Close();
    });
    setObjectName(QStringLiteral("jcxx_f"));
    setWindowTitle(QStringLiteral("基础信息设置"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar;
    layout->addWidget(bar);
    // The form may sit in an MDI subwindow; then that window is closed, so that no empty frame
    // stays behind. The empty rights mean that the buttons carry no right codes.
    Cycle = std::make_unique<GridEditCycle>(this, bar, GridEditRights{}, [this] {
        if (QMdiSubWindow* w = subWindow())
            w->close();
        else
            close();
    });
    Cycle->setDataSet(dm->cds_pub);
    Cycle->beforeAdd = [this] { offerPriceList(); };

    // Builds one tab page per list and fills grids in the same order, which lets a tab index also
    // find the grid. The grids are given the shared dataset but differ in their columns, and each
    // one is registered with the cycle, which switches it between read-only and editable.
    const auto pages = [this](const QVector<BaseList>& lists, QVector<DataGrid*>& grids) {
        auto* tabs = new QTabWidget;
        for (const BaseList& list : lists) {
            auto* grid = new DataGrid;
            grid->setObjectName(QString::fromLatin1(list.statement));
            grid->setDataSet(dm->cds_pub);
            grid->setColumns(list.columns);
            Cycle->addGrid(grid);
            grids << grid;
            tabs->addTab(grid, list.caption);
        }
        return tabs;
    };
    Groups = new QTabWidget;
    OwnPages = pages(OwnLists(), OwnGrids);
    SharedPages = pages(SharedLists(), SharedGrids);
    Groups->addTab(OwnPages, QStringLiteral(" 专用"));
    Groups->addTab(SharedPages, QStringLiteral(" 公用"));
    layout->addWidget(Groups, 1);

    // It opens on " 专用" with 品牌车系 shown.
    OwnPages->setCurrentIndex(int(OwnLists().size()) - 1);
    // Connected only after the pages are built and the start page is chosen. Adding the first tab
    // and changing the index both emit currentChanged, and each would otherwise run a query during
    // set-up. The direct call at the end does the one load needed.
    connect(OwnPages, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    connect(SharedPages, &QTabWidget::currentChanged, this, [this] { PageControl2Change(); });
    connect(Groups, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0)
            PageControl1Change();
        else
            PageControl2Change();
    });
    PageControl1Change();
}

Tjcxx_f::~Tjcxx_f() = default;

// Finds the description of the list on screen from the group tab and that group's inner tab.
// Returns null when no page is current, since the index is then -1.
const BaseList* Tjcxx_f::CurrentList() const {
    const bool own = Groups->currentIndex() == 0;
    const QVector<BaseList>& lists = own ? OwnLists() : SharedLists();
    const int i = (own ? OwnPages : SharedPages)->currentIndex();
    return i >= 0 && i < lists.size() ? &lists[i] : nullptr;
}

// Works like CurrentList on the parallel grid vectors, so the two answers belong to the same page.
DataGrid* Tjcxx_f::CurrentGrid() const {
    const bool own = Groups->currentIndex() == 0;
    const QVector<DataGrid*>& grids = own ? OwnGrids : SharedGrids;
    const int i = (own ? OwnPages : SharedPages)->currentIndex();
    return i >= 0 && i < grids.size() ? grids[i] : nullptr;
}

// Brings the list with this caption to the front and loads it, or returns false if neither table
// has it. For "银行" the search ends at group 1, index 18. The branches differ in what triggers the
// load, so that it runs once in each case.
bool Tjcxx_f::ShowList(const QString& caption) {
    for (int group = 0; group < 2; ++group) {
        const QVector<BaseList>& lists = group == 0 ? OwnLists() : SharedLists();
        for (int i = 0; i < lists.size(); ++i) {
            if (lists[i].caption != caption) continue;
            QTabWidget* pages = group == 0 ? OwnPages : SharedPages;
            if (Groups->currentIndex() != group) {
                // Choose the inner page first so that switching the group loads the list once.
                const QSignalBlocker block(pages);
                pages->setCurrentIndex(i);
                // The blocker silences only the inner widget's own signal; its page still changes.
                // The group's signal is not blocked, and its handler loads the page just chosen.
                Groups->setCurrentIndex(group);
            } else if (pages->currentIndex() != i) {
                pages->setCurrentIndex(i);
            } else {
                // The page is already showing, so no tab signal will come and the reload has to be
                // called directly.
                group == 0 ? PageControl1Change() : PageControl2Change();
            }
            return true;
        }
    }
    return false;
}

void Tjcxx_f::PageControl1Change() {
    const int i = OwnPages->currentIndex();
    if (i >= 0 && i < OwnLists().size()) load(OwnLists()[i]);
}

void Tjcxx_f::PageControl2Change() {
    const int i = SharedPages->currentIndex();
    if (i >= 0 && i < SharedLists().size()) load(SharedLists()[i]);
}

// Loading another list drops the changes not saved yet.
void Tjcxx_f::load(const BaseList& list) {
    // Set on each load, because the cycle serves both kinds of list. A value left over from a
    // dealer's list would make the next save stamp rows of a shared one.
    Cycle->setDealerField(list.own ? QStringLiteral("jxsh") : QString());
    RunGuarded([&] {
        ClientDataSet* ds = dm->cds_pub;
        // A row still being edited is not in the change log yet, so it is cancelled first and the
        // posted changes are dropped after it.
        if (ds->Active() && ds->State() != dsBrowse) ds->Cancel();
        if (ds->Active() && ds->ChangeCount() > 0) ds->CancelUpdates();
        const QString sql = AdminSql(list.statement);
        Params params;
        // The parameter is added only when the statement names it, so a per-dealer list may also
        // use a statement without :jxsh.
        if (list.own && sql.contains(QLatin1String(":jxsh")))
            params.append({QStringLiteral("jxsh"), DealerCode});
        OpenWith(*ds, sql, params);
    });
}

// Runs through beforeAdd each time a row is added, so the choices are read afresh. It acts only on
// the discount list, where three columns are filled from the price list, and returns at once for
// the others.
void Tjcxx_f::offerPriceList() {
    const BaseList* list = CurrentList();
    DataGrid* grid = CurrentGrid();
    if (!list || !grid || list->caption != kDiscounts) return;
    // Series, models and colours of the dealer's active price list.
    PickListDelegate::install(grid, QStringLiteral("cx"), column("price_list_cx", QStringLiteral("cx")));
    PickListDelegate::install(grid, QStringLiteral("xh"), column("price_list_xh", QStringLiteral("xh")));
    PickListDelegate::install(grid, QStringLiteral("ys"), column("price_list_ys", QStringLiteral("ys")));
}

} // namespace tarvik
