/*
 * Lets the user filter the evaluations, list them, group them into six statistics, list the
 * dealers not evaluated, and look into one evaluation or one scored item. The tab index, the stack
 * index and the enum Page are one and the same number, so tabs, grids and enum must keep one
 * order. Rows live in the shared datasets of dm2: a page switch closes them and zeroes the totals,
 * after which an action opens the one it needs through openOrTell. The viewer works on the same
 * dataset as the list, so moving in it moves the list. The filter of the last statistics is kept
 * for the item detail opened from them.
 */
#include "organisation/lckhgl.h"

#include "core/datam2.h"
#include "core/listtabs.h"
#include "core/pub.h"
#include "core/queries.h"
#include "organisation/orgreports.h"
#include "organisation/orgsql.h"
#include "organisation/reportsql.h"
#include "platform/data/clientdataset.h"
#include "platform/data/logcategories.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "pricing/pricingui.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Goes into WaitLabel after a query that succeeded with no rows; a failed query leaves that label
// empty and shows a message box instead.
const QString kNoRows = QStringLiteral("您选择的范围内没有数据记录。");

// The statistics of a page (on lckhml m, or lckhnr n joined to its header m).
struct Statistic {
    // Matched against the current tab by RunStatistics.
    Tlckhgl::Page page;
    // A name looked up by ReportSql, not the SQL text itself.
    const char* statement;
};
// Query and NotEvaluated have no entry, and that is what makes RunStatistics do nothing on those
// two pages. A new statistics page needs an entry here as well as its tab, its grid and its enum
// value.
constexpr Statistic kStatistics[] = {
    {Tlckhgl::ByCompany, "lckh_by_company"},   {Tlckhgl::ByRepresentative, "lckh_by_representative"},
    {Tlckhgl::ByItem, "lckh_by_item"},         {Tlckhgl::ByQuarter, "lckh_by_quarter"},
    {Tlckhgl::ByProvince, "lckh_by_province"}, {Tlckhgl::ByCity, "lckh_by_city"},
};

// The columns of an evaluation's scored items.
QVector<GridColumn> evaluationItemColumns() {
    // Used by both the viewer's grid and the item detail's, which puts bh in front, so a change
    // here shows in both.
    return {{"xmbh", "编号"},
            {"xmmc", "项目"},
            {"pjbz", "评价标准"},
            {"pfbz", "标准分"},
            {"df", "评分"},
            {"gsyq", "改善要求"},
            {"zrrmc", "责任人"},
            {"yqwcrq", "要求完成时间"},
            {"wcqkfh", "完成情况复核"}};
}

QString twoDecimals(double v) {
    // Two digits are written even for whole values: 250 / 3 gives "83.33" and 82 gives "82.00".
    return QString::asprintf("%.2f", v);
}

void errorBox(const QString& text) {
    MessageBox(text, QStringLiteral("出错信息"), MsgIcon::Error);
}

} // namespace

// Only stores the function; it is not called until the list drops down, so building a form with
// several of these boxes reads no items.
RefilledComboBox::RefilledComboBox(std::function<QStringList()> items, QWidget* parent)
    : QComboBox(parent), items_(std::move(items)) {
    // Must come before the next line: a combo box that is not editable has no line edit to hand
    // over.
    setEditable(true);
    UpperCaseInput(lineEdit());
}

// Replaces the items before the base class opens the list, so the popup shows what items_ returns
// at that moment.
void RefilledComboBox::showPopup() {
    // clear() also empties the edit text of an editable box, and filling it may select an item, so
    // what the user typed is kept here and put back before the popup.
    const QString typed = currentText();
    RunGuarded([&] {
        clear();
        addItems(items_());
    });
    setEditText(typed);
    QComboBox::showPopup();
}

// Builds the filter panel, then the tabs with their grids, then the actions. The key fields fwzh
// and bh together identify an evaluation; the viewer reads its items by the same pair.
Tlckhgl::Tlckhgl()
    : ListForm({.formName = QStringLiteral("lckhgl"),
                .caption = QStringLiteral("运营评估"),
                .dataSet = dm2->lckhml_cds,
                .keyFields = QStringLiteral("fwzh;bh"),
                .filtersPerRow = 4}) {
    FromDate = addFilter(QStringLiteral("上报日期"), NewDatePicker("rq1_edit"));
    ToDate = addFilter(QStringLiteral("至"), NewDatePicker("rq2_edit"));
    // The lambda keeps only the pointer to the statement name and uses it at each drop-down, long
    // after this constructor has ended. That works because the names passed are string literals,
    // which live as long as the program; a temporary string would not do.
    auto refilled = [](const char* name, const char* statement) {
        auto* box = new RefilledComboBox([statement] { return ReportColumn(statement); });
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    CompanyBox = addFilter(QStringLiteral("销售公司"), refilled("xsgs_box", "lckh_companies"));
    RepresentativeBox = addFilter(QStringLiteral("商务代表"), refilled("swdb_box", "lckh_representatives"));
    ProvinceBox = addFilter(QStringLiteral("所在省份"), refilled("sf_box", "lckh_provinces"));
    CityBox = addFilter(QStringLiteral("所在城市"), refilled("cs_box", "lckh_cities"));
    CountLabel = addFilter(QStringLiteral("共计："), new QLabel(QStringLiteral("0")));
    CountLabel->setObjectName(QStringLiteral("gj_label"));
    AverageLabel = addFilter(QStringLiteral("总体平均分："), new QLabel(QStringLiteral("0")));
    AverageLabel->setObjectName(QStringLiteral("pjf_label"));
    WaitLabel = new QLabel(queryPanel());
    WaitLabel->setObjectName(QStringLiteral("wait_label"));
    WaitLabel->setStyleSheet(QStringLiteral("color: blue"));
    addFilter(QString(), WaitLabel);

    // Eight captions for the eight values of Page, in the same order: page() casts the tab index
    // straight to the enum, so tab 3 has to be ByItem.
    const ListTabPages pages = PutTabsOverGrid(this, "tabs",
                                               {" 查询", "按销售公司统计", "按商务代表统计", "按项目统计",
                                                "按月度统计", "按省份统计", "按城市统计", "未考评"});
    Tabs = pages.tabs;
    stack_ = pages.stack;
    // The list's own grid takes stack index 0, which is Query. The grids added below follow in the
    // order of Page.
    stack_->addWidget(grid());
    grid()->setObjectName(QStringLiteral("cxGrid"));
    grid()->setColumns({{"xsgsdm", "销售公司"},
                        {"swdb", "商务代表"},
                        {"cls", "车辆数"},
                        {"zf", "考评总分"},
                        {"je", "金额"},
                        {"nf", "年份"},
                        {"jd", "月度"},
                        {"rq", "上报日期"},
                        {"kprq", "考评日期"},
                        {"kpysx", "考评员属性"},
                        {"zt", "状态"},
                        {"shrq", "审核日期"},
                        {"shrmc", "审核人"},
                        {"memo", "备注"}});
    // OpenAction is created further down; the lambda reads the member at the double click, when it
    // is set.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });
    // Appends the grid to the stack as a side effect, so the order of the calls below decides
    // which page each grid belongs to.
    auto statGrid = [this](const char* name, ClientDataSet* ds, const QVector<GridColumn>& columns) {
        auto* g = new DataGrid(stack_);
        g->setObjectName(QString::fromLatin1(name));
        g->setDataSet(ds);
        g->setColumns(columns);
        stack_->addWidget(g);
        return g;
    };
    // One dataset feeds all six statistics grids. It holds the groups of one statistic at a time,
    // which is why pageChanged closes it before another page uses it.
    ClientDataSet* stats = dm2->lckhtj_cds;
    const GridColumn num{"num", QStringLiteral("数量")}, zf{"zf", QStringLiteral("考评总分")},
        pjf{"pjf", QStringLiteral("平均分")};
    CompanyGrid = statGrid("xsgsGrid", stats, {{"xsgsdm", "销售公司代码"}, num, zf, pjf});
    RepresentativeGrid = statGrid("swdbGrid", stats, {{"swdb", "商务代表"}, num, zf, pjf});
    ItemGrid = statGrid("xmGrid", stats,
                        {{"xmbh", "项目编号"}, {"xmmc", "项目名称"}, num, {"bzf", "标准总分"}, zf, pjf});
    ItemGrid->setToolTip(QStringLiteral("双击查看明细"));
    // The item detail opens its dataset without openOrTell, so the guard stands around the whole
    // call.
    connect(ItemGrid, &DataGrid::rowDoubleClicked, this,
            [this] { RunGuarded([this] { OpenItemDetail(); }); });
    QuarterGrid = statGrid("jdGrid", stats, {{"nf", "年份"}, {"jd", "季度"}, num, zf, pjf});
    ProvinceGrid = statGrid("sfGrid", stats, {{"szsf", "所在省份"}, num, zf, pjf});
    CityGrid = statGrid("csGrid", stats, {{"szcs", "所在城市"}, num, zf, pjf});
    // Reads cds_vkp rather than the statistics dataset, and comes last because NotEvaluated is the
    // last value of Page.
    NotEvaluatedGrid = statGrid(
        "wkGrid", dm2->cds_vkp,
        {{"xsgsdm", "销售公司代码"}, {"swdb", "商务代表"}, {"jxsh", "经销商号"}, {"jxsjc", "经销商名称"}});
    connect(Tabs, &QTabBar::currentChanged, this, [this](int i) { pageChanged(i); });

    SearchAction = addAction({.caption = QStringLiteral("检索")}, [this] { RunSearch(); });
    SearchAction->setToolTip(QStringLiteral("根据您选择的范围从服务器检索数据"));
    OpenAction = addAction({.caption = QStringLiteral("打开")}, [this] { OpenEvaluation(); });
    StatisticsAction = addAction({.caption = QStringLiteral("统计")}, [this] { RunStatistics(); });
    NotEvaluatedAction = addAction({.caption = QStringLiteral("未考")}, [this] { ListNotEvaluated(); });
    NotEvaluatedAction->setToolTip(QStringLiteral("查询未考评经销商"));
    // What the export writes is not settled: it does nothing yet.
    ExportAction = addAction({.caption = QStringLiteral("导出")}, [] {});
    CloseAction = addCloseAction(QStringLiteral("关闭"));
    // The wheel steps through the rows as the arrow keys do, while this list is open.
    new WheelAsArrowKeys(this);
    setWindowState(windowState() | Qt::WindowMaximized);
    SetMonthSoFar(FromDate, ToDate);
}

Tlckhgl::~Tlckhgl() = default;

// Puts the panel into its starting state: the dates are set again, and the four boxes lose both
// their items and their text. The items come back when a list drops down.
void Tlckhgl::firstShown() {
    SetMonthSoFar(FromDate, ToDate);
    for (QComboBox* box : {CompanyBox, RepresentativeBox, ProvinceBox, CityBox}) {
        box->clear();
        box->setEditText(QString());
    }
}

// Success leaves WaitLabel as it is, so each caller replaces the text itself once it has its rows;
// after a false answer the callers return at once.
bool Tlckhgl::openOrTell(ClientDataSet* ds, const QueryBuilder& q, const QString& failed) {
    // The busy words are taken from WaitLabel, so a caller has to set the label before calling.
    BusyScope busy(stack_, WaitLabel->text());
    try {
        q.applyTo(*ds);
        ds->Open();
        return true;
    } catch (const std::exception&) {
        // Logged first, inside the handler, because the box below shows only the caller's general
        // words and not the cause.
        LogCaught();
        WaitLabel->clear();
        errorBox(failed);
        return false;
    }
}

Tlckhgl::Page Tlckhgl::page() const {
    return Page(Tabs->currentIndex());
}

// The tab bar signals only a real change of index, so pageChanged clears datasets and totals when
// the page differs and is not run when it is already current.
void Tlckhgl::showPage(Page p) {
    Tabs->setCurrentIndex(p);
    stack_->setCurrentIndex(p);
}

// Closes the datasets of every page, not just the one being left, so no rows of an earlier query
// stand beside totals reset to 0. Whatever opens a dataset for a page must therefore run after the
// switch.
void Tlckhgl::pageChanged(int index) {
    stack_->setCurrentIndex(index);
    CountLabel->setText(QStringLiteral("0"));
    AverageLabel->setText(QStringLiteral("0"));
    for (ClientDataSet* ds : {dm2->lckhml_cds, dm2->lckhnr_cds, dm2->lckhtj_cds, dm2->cds_vkp})
        ds->Close();
    // The statistics have different columns, xmbh on one page and szsf on another, so a sort order
    // left from one page could name a field the next result does not have.
    dm2->lckhtj_cds->SetIndexFieldNames(QString());
}

// The one place where the panel is read, so search, statistics and the not-evaluated list all work
// on the same trimmed texts.
Tlckhgl::Scope Tlckhgl::panelScope() const {
    return {PickedDate(FromDate),
            PickedDate(ToDate),
            CompanyBox->currentText().trimmed(),
            RepresentativeBox->currentText().trimmed(),
            ProvinceBox->currentText().trimmed(),
            CityBox->currentText().trimmed()};
}

// The search's condition: the company and the representative anywhere in their codes, the outlets of
// a province or city by their after-sales number. The dealer is the logged-in one, matched whole.
QueryBuilder Tlckhgl::buildQuery() {
    // Read afresh on each call, so the condition follows the panel as it stands when the search
    // starts.
    const Scope s = panelScope();
    QueryBuilder q(ReportSql("lckh_search"), {{QStringLiteral("from"), s.from},
                                              {QStringLiteral("to"), s.to},
                                              {QStringLiteral("jxsh"), DealerCode}});
    q.optional(QStringLiteral("xsgsdm like :xsgsdm"), QStringLiteral("xsgsdm"), Contains(s.company));
    q.optional(QStringLiteral("swdb like :swdb"), QStringLiteral("swdb"), Contains(s.representative));
    // An evaluation is tied to its province through fwzh in jxsk. The rtrim drops trailing blanks
    // in the column, to match the box's text, which was trimmed as well.
    q.optional(QStringLiteral("fwzh in (select fwzh from jxsk where rtrim(szsf) = :szsf)"),
               QStringLiteral("szsf"), ValueOrNull(s.province));
    q.optional(QStringLiteral("fwzh in (select fwzh from jxsk where rtrim(szcs) = :szcs)"),
               QStringLiteral("szcs"), ValueOrNull(s.city));
    return q.orderBy(QStringLiteral("xsgsdm, fwzh, swdb, nf, jd"));
}

void Tlckhgl::RunSearch() {
    // Has to come before the query: when it changes the page, pageChanged closes the list's
    // dataset, which would throw away rows already opened.
    showPage(Query);
    WaitLabel->setText(QStringLiteral("正在检索数据，请稍候…… "));
    ClientDataSet* ds = dataSet();
    if (!openOrTell(ds, buildQuery(), QStringLiteral("检索数据出错，请重试。"))) return;
    // The count and the average cover the rows this search returned. Scores of 80, 90 and 85.5
    // give 3 and 255.5 / 3 = "85.17"; with no rows the division is skipped and the average reads
    // "0".
    const int rows = ds->RecordCount();
    double sum = 0;
    for (ds->First(); !ds->Eof(); ds->Next())
        sum += ds->FieldByName(QStringLiteral("zf")).AsFloat();
    // The summing loop leaves the cursor at the end, so it goes back to the first row, where the
    // grid and the viewer start.
    ds->First();
    CountLabel->setText(QString::number(rows));
    AverageLabel->setText(rows ? twoDecimals(sum / rows) : QStringLiteral("0"));
    WaitLabel->setText(rows ? QString() : kNoRows);
}

// Binds all seven values on every call: an empty box goes to the statement as an empty text, where
// buildQuery adds province and company as optional conditions. A statement used with these values
// has to accept that.
Params Tlckhgl::statisticsParams(const Scope& s) {
    return {{QStringLiteral("from"), s.from},
            {QStringLiteral("to"), s.to},
            {QStringLiteral("jxsh"), DealerCode},
            {QStringLiteral("xsgsdm"), s.company},
            {QStringLiteral("swdb"), s.representative},
            {QStringLiteral("szsf"), s.province},
            {QStringLiteral("szcs"), s.city}};
}

// Runs the statistic that belongs to the current tab; unlike the search, it does not choose a page
// itself.
void Tlckhgl::RunStatistics() {
    const Page p = page();
    const Statistic* statistic = nullptr;
    for (const Statistic& s : kStatistics)
        if (s.page == p) statistic = &s;
    // Leaves before the wait text and the kept scope are touched, so pressing the action on Query
    // or NotEvaluated changes nothing.
    if (!statistic) return;
    WaitLabel->setText(QStringLiteral("正在统计数据，请稍候…… "));
    // Kept in a member because the panel may be edited before the user double-clicks an item; the
    // detail then still matches the figures on screen.
    statisticsScope_ = panelScope();
    const QueryBuilder q(ReportSql(statistic->statement), statisticsParams(statisticsScope_));
    ClientDataSet* ds = dm2->lckhtj_cds;
    if (!openOrTell(ds, q, QStringLiteral("统计数据出错，请重试。"))) return;
    // The total is the sum of the groups' counts, the average over all their scores.
    double count = 0, sum = 0;
    // Weighting by count matters: a group of 2 scoring 170 and a group of 3 scoring 240 give 410 /
    // 5 = "82.00", while the mean of the two group averages, 85 and 80, would be 82.5.
    for (ds->First(); !ds->Eof(); ds->Next()) {
        count += ds->FieldByName(QStringLiteral("num")).AsFloat();
        sum += ds->FieldByName(QStringLiteral("zf")).AsFloat();
    }
    // Back to the first group, since OpenItemDetail reads the item number from the dataset's
    // current row.
    ds->First();
    // Counts are added up as doubles; the cast makes the label show a whole number.
    CountLabel->setText(QString::number(qint64(count)));
    AverageLabel->setText(count > 0 ? twoDecimals(sum / count) : QStringLiteral("0"));
    WaitLabel->setText(ds->IsEmpty() ? kNoRows : QString());
}

// Builds its own query, since the rows are dealers and not evaluations. There are no scores to
// average, so AverageLabel keeps the 0 that pageChanged set.
void Tlckhgl::ListNotEvaluated() {
    showPage(NotEvaluated);
    WaitLabel->setText(QStringLiteral("正在检索数据，请稍候…… "));
    const Scope s = panelScope();
    QueryBuilder q(ReportSql("lckh_not_evaluated"), {{QStringLiteral("from"), s.from},
                                                     {QStringLiteral("to"), s.to},
                                                     {QStringLiteral("jxsh"), DealerCode}});
    // Representative and company go through StartsWith here and through Contains in buildQuery, so
    // the same panel text can match differently in the two lists.
    q.optional(QStringLiteral("q.swdb like :swdb"), QStringLiteral("swdb"), StartsWith(s.representative));
    q.optional(QStringLiteral("q.xsgsdm like :xsgsdm"), QStringLiteral("xsgsdm"), StartsWith(s.company));
    // The dealer is looked up in jxsk by jxsh, where the search goes by fwzh.
    q.optional(QStringLiteral("k.jxsh in (select jxsh from jxsk where rtrim(szsf) = :szsf)"),
               QStringLiteral("szsf"), ValueOrNull(s.province));
    q.optional(QStringLiteral("k.jxsh in (select jxsh from jxsk where rtrim(szcs) = :szcs)"),
               QStringLiteral("szcs"), ValueOrNull(s.city));
    q.orderBy(QStringLiteral("q.xsgsdm, q.swdb, k.jxsh"));
    ClientDataSet* ds = dm2->cds_vkp;
    if (!openOrTell(ds, q, QStringLiteral("检索数据出错，请重试。"))) return;
    CountLabel->setText(QString::number(ds->RecordCount()));
    WaitLabel->setText(ds->IsEmpty() ? kNoRows : QString());
}

// The viewer is modal and shares the list's dataset. It opens on the selected row, and the row
// reached with its moves is still the current one after it closes.
void Tlckhgl::OpenEvaluation() {
    if (!HasRows(dataSet())) return;
    Tlckh viewer(this);
    ExecModal(viewer);
}

// Shows the evaluations behind one row of the item statistic. It needs that page to be current,
// because on the others the shared dataset has no item number.
void Tlckhgl::OpenItemDetail() {
    ClientDataSet* stats = dm2->lckhtj_cds;
    if (page() != ByItem || !HasRows(stats)) return;
    // The condition of the last 统计, whatever the panel holds now.
    Params params = statisticsParams(statisticsScope_);
    // Narrows the statistics' condition to the item of the current row.
    params.append({QStringLiteral("xmbh"), OrgText(stats, "xmbh")});
    ClientDataSet* detail = dm2->lckhmx_cds;
    OpenWith(*detail, ReportSql("lckh_item_detail"), params);
    // Without rows no dialog is opened at all.
    if (detail->IsEmpty()) return;
    Tlckhmx dialog(this);
    ExecModal(dialog);
}

// Every field is added read-only and the items appear in a grid below no editing action; the
// toolbar offers just the two moves and closing.
Tlckh::Tlckh(QWidget* parent) : DocumentForm(dm2->lckhml_cds, parent) {
    setObjectName(QStringLiteral("lckh"));
    setWindowTitle(QStringLiteral("运营评估"));
    // Nothing is edited here, so there are no changes to ask about on closing.
    setCloseQuestionEnabled(false);
    QToolBar* bar = EditorToolBar(this);
    PriorAction =
        AddToolAction(this, bar, QStringLiteral("上张"), QStringLiteral("前一张"), [this] { Move(false); });
    NextAction =
        AddToolAction(this, bar, QStringLiteral("下张"), QStringLiteral("后一张"), [this] { Move(true); });
    CloseAction = AddToolAction(this, bar, QStringLiteral("关闭"), [this] { reject(); });

    auto* assessment = new QGroupBox(QStringLiteral("考评信息"), this);
    auto* assessmentLayout = new QVBoxLayout(assessment);
    ItemsGrid = new DataGrid(assessment);
    ItemsGrid->setObjectName(QStringLiteral("itemsGrid"));
    ItemsGrid->setDataSet(dm2->lckhnr_cds);
    ItemsGrid->setColumns(evaluationItemColumns());
    assessmentLayout->addWidget(ItemsGrid, 1);
    auto* header = new QGridLayout;
    assessmentLayout->addLayout(header);
    // The addField calls that follow are placed in this layout until another is set; the review
    // box sets its own further down.
    setFieldGrid(header);
    setFieldsPerRow(5);
    // The order is the order on screen: ten fields at five to a row, so the second row starts with
    // nf.
    const std::pair<const char*, const char*> headerFields[] = {
        {"xsgsdm", "销售公司"}, {"jd", "考评月度"}, {"rq", "上报日期"},      {"swdb", "商务代表"},
        {"zf", "考评总分"},     {"nf", "考评年份"}, {"kpysx", "考评员属性"}, {"kprq", "考评日期"},
        {"cls", "车辆数"},      {"je", "金额"}};
    // The labels hold Chinese text and need UTF-8; the field names are plain ASCII.
    for (const auto& [field, label] : headerFields)
        addField({.field = QString::fromLatin1(field),
                  .label = QString::fromUtf8(label),
                  .editor = Editor::Text,
                  .readOnly = true});
    bodyLayout()->addWidget(assessment, 1);
    auto* review = new QGroupBox(QStringLiteral("审核信息"), this);
    auto* reviewLayout = new QGridLayout(review);
    setFieldGrid(reviewLayout);
    setFieldsPerRow(3);
    for (const auto& [field, label] :
         {std::pair{"shrq", "审核日期"}, std::pair{"shrmc", "审核人"}, std::pair{"memo", "备注"}})
        addField({.field = QString::fromLatin1(field),
                  .label = QString::fromUtf8(label),
                  .editor = Editor::Text,
                  .readOnly = true});
    // Ends the redirection to the review box's layout.
    setFieldGrid(nullptr);
    bodyLayout()->addWidget(review);
    auto* footer = new QHBoxLayout;
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("zt_label"));
    StatusLabel->setFrameShape(QFrame::Box);
    StatusLabel->setStyleSheet(QStringLiteral("color: red"));
    // Hidden until ShowEvaluation has a status to put in it.
    StatusLabel->setVisible(false);
    CountLabel = new QLabel(QStringLiteral("本季度被考评共[0]次"), this);
    CountLabel->setObjectName(QStringLiteral("cs_label"));
    footer->addWidget(StatusLabel);
    footer->addStretch(1);
    footer->addWidget(CountLabel);
    bodyLayout()->addLayout(footer);
    resize(980, 640);
    // Last, because it uses the actions, the grid and both labels created above.
    ShowEvaluation();
}

// Brings the buttons, status, items and count in line with the list's current row. It has to be
// called after each change of row, as the constructor and Move do.
void Tlckh::ShowEvaluation() {
    ClientDataSet* list = master();
    ClientDataSet* items = dm2->lckhnr_cds;
    const bool empty = !HasRows(list);
    // Record numbers start at 1. With three rows, row 1 allows only the next, row 2 both, and row
    // 3 only the previous; an empty list disables both.
    PriorAction->setEnabled(!empty && list->RecNo() > 1);
    NextAction->setEnabled(!empty && list->RecNo() < list->RecordCount());
    if (empty) return;
    const QString status = OrgText(list, "zt"), fwzh = OrgText(list, "fwzh"), bh = OrgText(list, "bh");
    // Without a number the items cannot be looked up; closing the dataset keeps the items of the
    // evaluation shown before from standing under this one.
    if (bh.isEmpty()) {
        items->Close();
        return;
    }
    // Any status other than "2" and "0", an empty one included, is shown as not reviewed.
    StatusLabel->setText(status == QLatin1String("2")   ? QStringLiteral("已审核")
                         : status == QLatin1String("0") ? QStringLiteral("已隐藏")
                                                        : QStringLiteral("未审核"));
    StatusLabel->setVisible(true);
    OpenWith(*items, ReportSql("lckh_items"), {{QStringLiteral("fwzh"), fwzh}, {QStringLiteral("bh"), bh}});
    PrivateQuery count;
    // Counts by fwzh, nf and jd of the current row. The local query keeps this apart from the list
    // and from the items just opened.
    count.open(ReportSql("lckh_quarter_count"), {{QStringLiteral("fwzh"), fwzh},
                                                 {QStringLiteral("nf"), OrgText(list, "nf")},
                                                 {QStringLiteral("jd"), OrgText(list, "jd")}});
    CountLabel->setText(
        QStringLiteral("本季度被考评共[%1]次").arg(count->FieldByName(QStringLiteral("n")).AsInteger()));
}

// Moves the list's own cursor, then refreshes the viewer, which does not follow the cursor by
// itself.
void Tlckh::Move(bool forward) {
    ClientDataSet* list = master();
    if (!HasRows(list)) return;
    forward ? list->Next() : list->Prior();
    ShowEvaluation();
}

// Opens no data: the caller must have filled lckhmx_cds before the dialog is created.
Tlckhmx::Tlckhmx(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("lckhmx"));
    setWindowTitle(QStringLiteral("流程考核明细"));
    auto* layout = new QVBoxLayout(this);
    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("mxGrid"));
    Grid->setToolTip(QStringLiteral("右击导出数据"));
    Grid->setDataSet(dm2->lckhmx_cds);
    // The rows come from different evaluations, so bh stands first to tell them apart.
    Grid->setColumns(QVector<GridColumn>{{"bh", QStringLiteral("流水号")}} + evaluationItemColumns());
    // What the export writes is not settled: the item is offered and does nothing yet.
    auto* exportItem = new QAction(QStringLiteral("导出数据……"), Grid);
    exportItem->setObjectName(QStringLiteral("dcsj"));
    Grid->addAction(exportItem);
    // With this policy Qt builds the right-click menu from the grid's own actions, so the item
    // added above needs no menu of its own.
    Grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addWidget(Grid, 1);
    resize(900, 480);
}

} // namespace tarvik
