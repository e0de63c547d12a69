/*
 * Runs the dealer's plan list: the filters become one query, and the buttons act on the current
 * row of its result. The chosen plan kind steers both the range of states searched and the right
 * code checked for a button. Opening a plan asks PlanOpeningFor which view its state and review
 * result allow, reloads the plan by number into datasets of the data module and then runs a modal
 * dialog over them, so loading has to come before the dialog is built. The statistics tabs fill
 * two datasets of their own, which the chart then reads.
 */
#include "orders/dhjh.h"

#include "core/chat.h"
#include "core/datam.h"
#include "core/listtabs.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "orders/dhjhxj.h"
#include "platform/data/clientdataset.h"
#include "platform/remote/appserverconnection.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "pricing/pricingui.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Reads one column of the row a statement finds. The query object ends with the call, so the text
// is returned by value; the result is empty when open reports false, and callers can't tell that
// from an empty column.
QString companyField(const QString& sql, const Params& params, const char* field) {
    PrivateQuery q;
    return q.open(sql, params) ? q.text(QString::fromLatin1(field)) : QString();
}

} // namespace

// Builds filters, tabs, grids and buttons without querying; the values that need the server are
// filled in by firstShown.
Tdhjhf::Tdhjhf()
    : ListForm({.formName = QStringLiteral("dhjhf"),
                .caption = QStringLiteral("预测计划"),
                .dataSet = dm->cds_dhjh,
                .keyFields = QStringLiteral("zyh"),
                .filtersPerRow = 4}) {
    // These datasets belong to the data module and outlive the form, so they are closed with it;
    // otherwise the next opening would start with the old rows and statistics.
    releaseWhenClosed([] {
        dm->cds_dhjh->Close();
        dm->cds_dhjhtj->Close();
        dm->cds_dhjhtj1->Close();
    });
    NumberEdit = addFilter(QStringLiteral("流水号"), new QLineEdit);
    NumberEdit->setObjectName(QStringLiteral("zyh"));
    TypeBox = addFilter(QStringLiteral("订货类型"), new DBComboBox);
    TypeBox->setObjectName(QStringLiteral("dhlx"));
    TypeBox->setListOnly(true);
    CompanyEdit = addFilter(QStringLiteral("销售公司"), new QLineEdit);
    CompanyEdit->setObjectName(QStringLiteral("xsgs"));
    // Disabled because the company is not typed: firstShown fills it, and newPlan looks the
    // company up by exactly this name.
    CompanyEdit->setEnabled(false);
    ReviewBox = addFilter(QStringLiteral("审核状态"), new QComboBox);
    ReviewBox->setObjectName(QStringLiteral("shzt"));
    // The order of the entries matters: buildQuery turns the index into a condition by subtracting
    // 2, so the blank entry and 所有 must stay in the first two places.
    ReviewBox->addItems({QString(), QStringLiteral("所有"), QStringLiteral("办事处未审核"),
                         QStringLiteral("办事处已审核"), QStringLiteral("总部已审批")});
    // The 0 in the mask keeps the slash out of the value, so a month is handled as six digits such
    // as 202602, the form firstShown sets and the query compares with jhyd.
    MonthFrom = addFilter(QStringLiteral("考核月度"), new MaskEdit(QStringLiteral("!9999/99;0;_")));
    MonthFrom->setObjectName(QStringLiteral("jhyd1"));
    MonthTo = addFilter(QStringLiteral("至"), new MaskEdit(QStringLiteral("!9999/99;0;_")));
    MonthTo->setObjectName(QStringLiteral("jhyd2"));
    auto* kinds = new QWidget;
    auto* kindsLayout = new QHBoxLayout(kinds);
    kindsLayout->setContentsMargins(0, 0, 0, 0);
    KindGroup = new QButtonGroup(this);
    // The button ids are the PlanKind values themselves. Kind() casts the checked id back, and
    // buildQuery uses it as an index, so ids and enum values have to stay in step.
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(PlanKindName(PlanKind(i))), kinds);
        KindGroup->addButton(radio, i);
        kindsLayout->addWidget(radio);
    }
    KindGroup->button(0)->setChecked(true);
    // idClicked comes from clicks and not from setChecked, so SetKind can check the button itself
    // without being called again through this connection.
    connect(KindGroup, &QButtonGroup::idClicked, this, [this](int id) { SetKind(PlanKind(id)); });
    addFilter(QStringLiteral("计划状态"), kinds);

    // The tabs stand in the order of the Page enum, because page() casts the tab index to it.
    const ListTabPages pages = PutTabsOverGrid(this, "tabs", {"检索结果", "按物料号", "按车系"});
    Tabs = pages.tabs;
    stack_ = pages.stack;
    // The stack needs its widgets in tab order: the result list first, then the material and
    // series grids added below, since a tab's index is used directly as the stack's index.
    stack_->addWidget(grid());
    grid()->setColumns({{"zyh", "流水号"},
                        {"jhlx", "订货类型"},
                        {"jhyd", "考核月度"},
                        {"zt", "状态"},
                        {"shjg", "审核结果"},
                        {"shmemo", "审核备注"},
                        {"jhs", "预测计划数"},
                        {"xgs", "预测修改计划数"},
                        {"qrs", "月确认计划数"},
                        {"tjs", "周计划订货数"},
                        {"yss", "验收数"},
                        {"xgcwl", "修改错误率(%)"},
                        {"cwl", "确认错误率(%)"},
                        {"xzf", "选装费"},
                        {"khzcf", "信息奖励"},
                        {"ggf", "广宣费用"},
                        {"ssdzcf", "建店补贴"},
                        {"cxf", "促销优惠"},
                        {"jhr", "计划人"},
                        {"jhsj", "计划时间"},
                        {"jhje", "计划金额"},
                        {"xgr", "修改人"},
                        {"xgsj", "修改时间"},
                        {"xgje", "修改金额"},
                        {"qrr", "确认人"},
                        {"qrsj", "确认时间"},
                        {"qrje", "确认金额"},
                        {"swdbshr", "预测计划审核人"},
                        {"swdbshsj", "预测计划审核时间"},
                        {"xsgsshr", "预测计划审批人"},
                        {"xsgsshsj", "预测计划审批时间"},
                        {"swdbxgr", "修改计划审核人"},
                        {"swdbxgsj", "修改计划审核时间"},
                        {"xsgsxgr", "修改计划审批人"},
                        {"xsgsxgsj", "修改计划审批时间"},
                        {"swdbqrr", "确认计划审核人"},
                        {"swdbqrsj", "确认计划审核时间"},
                        {"xsgsqrr", "确认计划审批人"},
                        {"xsgsqrsj", "确认计划审批时间"},
                        {"xsgsdm", "销售公司代码"},
                        {"fxc", "大区"},
                        {"swdb", "办事处"},
                        {"memo", "备注"}});
    grid()->setColumnVisible(QStringLiteral("xzf"), false);
    // The review result: nothing while the office has not reviewed; a red X or tick after.
    grid()->setCellPainter([](const CellContext& c, CellStyle& s) {
        if (c.field.FieldName() != QLatin1String("shjg")) return;
        const QString zt = c.valueOf(QStringLiteral("zt")).toString().trimmed();
        const QString shjg = c.value.toString().trimmed();
        // The stored code is cleared first, so a review result other than 0 or 1 leaves the cell
        // blank instead of showing the raw value.
        s.text.clear();
        // States 1, 4 and 7 open a new round of forecast, revision or confirmation. A result still
        // stored from the round before, say shjg 1 in state 4, must not appear as a tick for the
        // new one.
        if (zt == QLatin1String("1") || zt == QLatin1String("4") || zt == QLatin1String("7")) return;
        if (shjg == QLatin1String("0")) s.text = QStringLiteral("X");
        if (shjg == QLatin1String("1")) s.text = QStringLiteral("√");
        s.foreground = Qt::red;
    });
    // OpenAction is created further down; the lambda reads the member when the click arrives, not
    // now. Going through the action keeps the right check that openPlan itself does not make.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });
    MaterialGrid = new DataGrid(stack_);
    MaterialGrid->setObjectName(QStringLiteral("material_grid"));
    // Bound once here; the grid has rows to show after statistics() has opened the dataset.
    MaterialGrid->setDataSet(dm->cds_dhjhtj);
    MaterialGrid->setColumns(
        {{"wlh", "物料号"}, {"cpms", "产品描述"}, {"jhs", "计划数"}, {"jhje", "计划金额"}, {"qrs", "确认数"}, {"qrje", "确认金额"}});
    stack_->addWidget(MaterialGrid);
    SeriesGrid = new DataGrid(stack_);
    SeriesGrid->setObjectName(QStringLiteral("series_grid"));
    SeriesGrid->setDataSet(dm->cds_dhjhtj1);
    SeriesGrid->setColumns({{"cx", "车系"}, {"jhs", "计划数"}, {"jhje", "计划金额"}, {"qrs", "确认数"}, {"qrje", "确认金额"}});
    stack_->addWidget(SeriesGrid);
    // Clicking a tab changes the visible page and does not compute its statistics; that waits for
    // 统计.
    connect(Tabs, &QTabBar::currentChanged, this, [this](int i) { stack_->setCurrentIndex(i); });

    // The number given to right() identifies the button within the current plan kind. The check
    // sits here and not in the methods, so RunSearch can also be called without it.
    SearchAction = addAction({.caption = QStringLiteral("检索")}, [this] {
        if (right(1)) RunSearch();
    });
    NewAction = addAction({.caption = QStringLiteral("新建")}, [this] {
        if (right(2)) newPlan(false);
    });
    SpecialAction = addAction({.caption = QStringLiteral("特殊")}, [this] {
        if (right(3)) newPlan(true);
    });
    OpenAction = addAction({.caption = QStringLiteral("打开")}, [this] {
        if (right(4)) openPlan();
    });
    DeleteAction = addAction({.caption = QStringLiteral("删除")}, [this] {
        if (right(5)) deletePlan();
    });
    RemarkAction = addAction({.caption = QStringLiteral("备注")}, [this] {
        if (right(6)) showRemark();
    });
    StatsAction = addAction({.caption = QStringLiteral("统计")}, [this] {
        if (right(7)) statistics();
    });
    ChartAction = addAction({.caption = QStringLiteral("图表")}, [this] {
        if (right(8)) chart();
    });
    HelpAction = addAction({.caption = QStringLiteral("帮助")}, [this] { right(9); });
    CloseAction = addAction({.caption = QStringLiteral("关闭")}, [this] {
        if (right(11))
            if (QMdiSubWindow* w = subWindow()) w->close();
    });
    countText = [](int rows) {
        return QStringLiteral("共检索到【 ") + QString::number(rows) + QStringLiteral(" 】份计划。");
    };
    // The mouse wheel moves the current row as the arrow keys do while the list is open.
    new WheelAsArrowKeys(this);
}

Tdhjhf::~Tdhjhf() = default;

void Tdhjhf::firstShown() {
    // 所有 is put in front of the types read from the server. It is not a plan type, and both
    // buildQuery and statistics treat it separately.
    TypeBox->setItems(QStringList{QStringLiteral("所有")} + PlanTypes());
    CompanyEdit->setText(FirstSalesCompany());
    // The range starts at the server's month, not the workstation's, and runs three months ahead:
    // 2025-11-20 gives 202511 to 202602. newPlan uses the same three months, so a fresh plan falls
    // inside the default range.
    const QDate today = QDate::fromString(ServerDate, QStringLiteral("yyyy-MM-dd"));
    MonthFrom->setValue(today.toString(QStringLiteral("yyyyMM")));
    MonthTo->setValue(today.addMonths(3).toString(QStringLiteral("yyyyMM")));
}

PlanKind Tdhjhf::Kind() const {
    // checkedId is -1 when no button is checked; that is raised to 0 so the result can be used as
    // an array index.
    return PlanKind(std::max(0, KindGroup->checkedId()));
}

// The rows already in the list stay as they are, so after a change of kind they still belong to
// the earlier kind until the next search.
void Tdhjhf::SetKind(PlanKind kind) {
    KindGroup->button(int(kind))->setChecked(true);
    setWindowTitle(QString::fromUtf8(PlanKindName(kind)));
}

void Tdhjhf::DispatchArgument(const QString&, const QString& argument) {
    // toInt gives 0 for empty or non-numeric text, so such an argument selects the first kind,
    // while a number outside 0 to 2 leaves the kind unchanged.
    const int kind = argument.toInt();
    if (kind >= 0 && kind <= 2) SetKind(PlanKind(kind));
}

// The code is B020, the kind plus one, and the button in two digits: kind 1 with button 4 gives
// B020204. The same button therefore needs a separate right under each kind.
bool Tdhjhf::right(int button) const {
    return CheckCzyQx(QStringLiteral("B020%1%2").arg(int(Kind()) + 1).arg(button, 2, 10, QLatin1Char('0')));
}

Tdhjhf::Page Tdhjhf::page() const {
    return Page(Tabs->currentIndex());
}

void Tdhjhf::showPage(Page p) {
    Tabs->setCurrentIndex(p);
    // The tab's signal moves the stack only when the index changes; setting it here as well keeps
    // both together when the tab was already current.
    stack_->setCurrentIndex(p);
}

// ---------------------------------------------------------------- search

QueryBuilder Tdhjhf::buildQuery() {
    QueryBuilder q(PlanSql("plan_search"), {{QStringLiteral("jxsh"), DealerCode}});
    q.optional(QStringLiteral("zyh = :zyh"), QStringLiteral("zyh"), NumberEdit->text().trimmed());
    const QString type = TypeBox->text().trimmed();
    // 所有 must not reach the condition, where it would be compared with jhlx as if it were a type.
    if (type != QStringLiteral("所有"))
        q.optional(QStringLiteral("jhlx = :jhlx"), QStringLiteral("jhlx"), type);
    // Both ends are included. Six-digit months sort as text in calendar order, so 202512 comes
    // before 202601.
    q.optional(QStringLiteral("jhyd >= :jhyd1"), QStringLiteral("jhyd1"), MonthFrom->value());
    q.optional(QStringLiteral("jhyd <= :jhyd2"), QStringLiteral("jhyd2"), MonthTo->value());
    // States compare as text: "A" comes after "9".
    static const char* const kKindTerms[] = {"zt < '4'", "zt >= '4' and zt < '7'", "zt >= '7'"};
    // The kind term combines with the review term below. Kind 0 with 总部已审批 leaves state 3 alone,
    // the one state that is both below 4 and in the approved set.
    q.where(QString::fromLatin1(kKindTerms[int(Kind())]));
    static const char* const kReviewTerms[] = {"zt in ('1', '4', '7')", "zt in ('2', '5', '8')",
                                               "zt in ('3', '6', '9', 'A')"};
    // Index 0 and 1 give -2 and -1 and add no condition; 2 to 4 select entries 0 to 2 of
    // kReviewTerms.
    const int review = ReviewBox->currentIndex() - 2;
    if (review >= 0) q.where(QString::fromLatin1(kReviewTerms[review]));
    return q.orderBy(QStringLiteral("zyh"));
}

void Tdhjhf::RunSearch() {
    // The result page is brought forward first, because the count label is shared with the
    // statistics and would otherwise describe a page that is not visible.
    showPage(Results);
    if (!search()) {
        countLabel()->setText(QStringLiteral("共检索到【0】份计划"));
        countLabel()->setVisible(true);
    }
}

void Tdhjhf::afterSearch() {}

// ---------------------------------------------------------------- new plans

void Tdhjhf::newPlan(bool special) {
    // The refusals come before the shared header is touched, so a refused request leaves the
    // loaded plan as it was.
    if (!BranchCode.isEmpty()) {
        ShowInfo(QStringLiteral("二级网点操作员不能进行订货处理。"));
        return;
    }
    const QString company = CompanyEdit->text().trimmed();
    if (company.isEmpty()) {
        ShowInfo(QStringLiteral("请选择一个销售公司。"));
        CompanyEdit->setFocus();
        return;
    }
    // DJ set to 0 closes the period for normal plans. Special plans are exempt here, just as
    // openPlan still lets them be edited.
    if (!special && SystemParameter(QStringLiteral("DJ")) == QLatin1String("0")) {
        ShowInfo(QStringLiteral("订货计划制定时间已过，无法新增。"));
        return;
    }
    // The query stays open to the end of the method: its row supplies the company, region and
    // office codes for the header and the permitted series for the editor.
    PrivateQuery q;
    if (!q.open(PlanSql("plan_company_by_name"),
                {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("xsgsmc"), company}})) {
        ShowInfo(QStringLiteral("未找到该销售公司的授权车系."));
        return;
    }
    const QString address =
        companyField(PlanSql("plan_dealer_address"), {{QStringLiteral("jxsh"), DealerCode}}, "dz");
    ClientDataSet* header = dm->cds_dhjhml;
    // A statement that matches no row brings the columns without data; Append then starts the new
    // header, which the values below fill before the editor sees it.
    OpenWith(*header, PlanSql("plan_empty"));
    header->Append();
    SetPlanValue(header, "jxsh", DealerCode);
    SetPlanValue(header, "dhdz", address);
    const QDate today = QDate::fromString(ServerDate, QStringLiteral("yyyy-MM-dd"));
    // The suggested month is three months after the server date, rolling over the year: from
    // 2025-11 it is 202602.
    SetPlanValue(header, "jhyd", today.addMonths(3).toString(QStringLiteral("yyyyMM")));
    SetPlanValue(header, "jhr", OperatorName);
    SetPlanValue(header, "jhlx", QString::fromUtf8(special ? kSpecialPlan : kNormalPlan));
    for (const char* f : {"xsgsdm", "fxc", "swdb"})
        SetPlanValue(header, f, q.text(QString::fromLatin1(f)));
    LoadDetailRows(dm->dhjhnr, PlanSql("plan_lines_empty"), {});
    // The form is the Qt parent, but the pointer destroys the editor at the end of the call. A
    // destroyed child leaves its parent's list, so it is not deleted twice.
    std::unique_ptr<Tdhjhxjf> editor(special ? new Tdhjhxjtsf(this) : new Tdhjhxjf(this));
    editor->PlanMode = QStringLiteral("new");
    editor->AllowedSeries = q.text(QStringLiteral("sqcx"));
    // A special plan skips the forecast and revision rounds and starts at the confirmation stage.
    editor->Prepare(special ? QStringLiteral("新建特殊月确认计划") : QStringLiteral("新建预测计划"),
                    special ? PlanStage::Confirmation : PlanStage::Forecast, true);
    // A new special plan may also be stored by the forecast save.
    if (special) editor->SaveAction->setEnabled(true);
    ExecModal(*editor);
}

// ---------------------------------------------------------------- open

bool Tdhjhf::loadPlan(const QString& zyh) {
    // The lines are loaded only after the header was found. On false they may still be those of an
    // earlier plan, so the callers return without opening a dialog.
    if (!OpenWith(*dm->cds_dhjhml, PlanSql("plan_by_number"), {{QStringLiteral("zyh"), zyh}})) return false;
    LoadDetailRows(dm->cds_dhjhnr, PlanSql("plan_lines"), {{QStringLiteral("zyh"), zyh}});
    return true;
}

void Tdhjhf::showDetails(const QString& prefix) {
    // The number comes from the list row, but the title takes its month from the reloaded header,
    // as in 预测计划明细---202602.
    const QString zyh = PlanText(dataSet(), "zyh");
    if (!loadPlan(zyh)) return;
    Tdhjhmxf details(this);
    details.setWindowTitle(prefix + PlanText(dm->cds_dhjhml, "jhyd"));
    ExecModal(details);
}

void Tdhjhf::openPlan() {
    if (!dataSet()->Active() || dataSet()->IsEmpty()) return;
    const QString type = PlanText(dataSet(), "jhlx");
    // After the period is closed every type but the special one goes straight to the details,
    // whatever its state.
    if (SystemParameter(QStringLiteral("DJ")) == QLatin1String("0") && type != QString::fromUtf8(kSpecialPlan)) {
        ShowInfo(QStringLiteral("计划的修改时间已过,现在只能查看不能修改。"));
        showDetails(QStringLiteral("计划明细---"));
        return;
    }
    // Must be set before the editor runs, because its line deletion reads this member: the same
    // state 3 allows or refuses a deletion depending on the result.
    OpenedReviewResult = PlanText(dataSet(), "shjg");
    // For example, state 3 with result 1 leads to the revision editor, with another result back to
    // the forecast editor. Both values come from the list row as it was last searched.
    const PlanOpening opening = PlanOpeningFor(PlanText(dataSet(), "zt"), OpenedReviewResult);
    if (opening.view == PlanView::Nothing) return;
    if (opening.view == PlanView::Details) {
        showDetails(opening.detailsPrefix);
        return;
    }
    // The permitted series are looked up by the plan's own company code, not by the company shown
    // in the filter.
    const QString sqcx = companyField(
        PlanSql("plan_company_by_code"),
        {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("xsgsdm"), PlanText(dataSet(), "xsgsdm")}}, "sqcx");
    if (!loadPlan(PlanText(dataSet(), "zyh"))) return;
    // The header is put into edit state before the editor is built, matching newPlan, which hands
    // over a row being inserted.
    dm->cds_dhjhml->Edit();
    openEditor(opening.view, sqcx);
}

void Tdhjhf::openEditor(PlanView view, const QString& sqcx) {
    // Chooses editor class, caption and stage together. The caller must have loaded the plan,
    // since the type and state are read from its header.
    const QString type = PlanText(dm->cds_dhjhml, "jhlx");
    std::unique_ptr<Tdhjhxjf> editor;
    QString caption;
    PlanStage stage = PlanStage::Forecast;
    switch (view) {
    case PlanView::Forecast:
        editor.reset(new Tdhjhxjf(this));
        caption = QStringLiteral("预测计划编辑");
        break;
    case PlanView::Revision:
        editor.reset(new Tdhjhxjf(this));
        caption = QStringLiteral("预测修改计划编辑");
        stage = PlanStage::Revision;
        break;
    case PlanView::Confirmation:
        editor.reset(new Tdhjhxjf(this));
        caption = QStringLiteral("月确认计划编辑");
        stage = PlanStage::Confirmation;
        break;
    // Here the plan type picks the editor class, because normal and special plans share the
    // confirmation states. A plan of another type opens nothing.
    case PlanView::ConfirmationByType:
        if (type == QString::fromUtf8(kNormalPlan))
            editor.reset(new Tdhjhxjf(this));
        else if (type == QString::fromUtf8(kSpecialPlan))
            editor.reset(new Tdhjhxjtsf(this));
        else
            return;
        caption = QStringLiteral("月确认计划编辑");
        stage = PlanStage::Confirmation;
        break;
    // openPlan has already dealt with Nothing and Details, so they do not arrive here.
    default:
        return;
    }
    editor->AllowedSeries = sqcx;
    // The last argument is true for a forecast still in state 1, as it is for a new plan; a
    // forecast reopened in state 2 or 3 passes false.
    editor->Prepare(caption, stage, view == PlanView::Forecast && PlanText(dm->cds_dhjhml, "zt") == QLatin1String("1"));
    ExecModal(*editor);
}

// ---------------------------------------------------------------- delete, remark

void Tdhjhf::deletePlan() {
    // On a statistics tab the list and its current row are out of sight, so deletion is refused
    // there to keep the user from removing a plan they can't see.
    if (!dataSet()->Active() || dataSet()->IsEmpty() || page() != Results) return;
    const QString refusal = PlanDeletionRefusal(PlanText(dataSet(), "jhlx"), PlanText(dataSet(), "zt"));
    if (!refusal.isEmpty()) {
        ShowInfo(refusal);
        return;
    }
    if (!AskYes(QStringLiteral(" 确认要删除该订货计划？  "), QStringLiteral("提示"), false)) return;
    QString error;
    // The number is taken before the statement runs and names the plan to delete; the list's own
    // dataset is not changed here.
    const QString zyh = PlanText(dataSet(), "zyh");
    if (!RunReporting([&] { ExecuteWith(*dm->cds_tmp, PlanSql("plan_delete"), {{QStringLiteral("zyh"), zyh}}); },
                      error)) {
        ShowInfo(QStringLiteral(" 该订货计划删除失败，请重试。 "));
        return;
    }
    ShowInfo(QStringLiteral("  该订货计划已被成功删除。 "));
    // Searching again is what removes the deleted plan from the list, with the filters as they now
    // stand.
    RunSearch();
}

void Tdhjhf::showRemark() {
    if (!dataSet()->Active() || dataSet()->IsEmpty()) return;
    Tshbzf remark(this);
    ExecModal(remark);
}

// ---------------------------------------------------------------- statistics and chart

void Tdhjhf::statistics() {
    // From the result list the statistics go to the material tab; on either statistics tab they
    // refresh that tab. This has to happen before page() is read below.
    if (page() == Results) showPage(ByMaterial);
    const QString type = TypeBox->text().trimmed();
    // Of the filters only the plan type reaches the statistics. Number, months, kind and review
    // status do not narrow them, so the totals can cover more plans than the list shows.
    const Params params{{QStringLiteral("jxsh"), DealerCode},
                        {QStringLiteral("dhlx"), type == QStringLiteral("所有") ? QString() : type}};
    const bool material = page() == ByMaterial;
    ClientDataSet* ds = material ? dm->cds_dhjhtj : dm->cds_dhjhtj1;
    QString error;
    const bool ok = RunReporting([&] { OpenWith(*ds, PlanSql(material ? "plan_stats_material" : "plan_stats_series"), params); },
                                 error);
    if (!ok) {
        countLabel()->setText(material ? QStringLiteral("共【  0  】种物料号") : QStringLiteral("共【  0  】款车系"));
        countLabel()->setVisible(true);
        return;
    }
    // The totals are added up from the grouped rows: two rows with jhs 3 and 5 count as 8 planned
    // cars.
    double planned = 0, confirmed = 0;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        planned += PlanNumber(ds, "jhs");
        confirmed += PlanNumber(ds, "qrs");
    }
    // The loop leaves the dataset at its end; going back to the first row makes the grid start at
    // the top.
    ds->First();
    countLabel()->setText(QStringLiteral("共【 ") + QString::number(ds->RecordCount()) +
                          (material ? QStringLiteral(" 】种物料号,") : QStringLiteral(" 】款车系,")) +
                          QStringLiteral(" 计划车数【") + ShortNumber(planned) + QStringLiteral("】") +
                          QStringLiteral(" 确认车数【") + ShortNumber(confirmed) + QStringLiteral("】"));
    countLabel()->setVisible(true);
}

void Tdhjhf::chart() {
    if (page() == Results) return;
    const bool material = page() == ByMaterial;
    ClientDataSet* ds = material ? dm->cds_dhjhtj : dm->cds_dhjhtj1;
    // The chart does not query: statistics must have filled this tab's dataset before, otherwise
    // nothing opens.
    if (!HasRows(ds)) return;
    // Only the label column differs between the tabs. Both statements return jhs and jhje under
    // the same names, so the count and amount fields serve either one.
    ChartLabelField = material ? QStringLiteral("wlh") : QStringLiteral("cx");
    ChartTitle = material ? QStringLiteral("物料号统计图") : QStringLiteral("车系统计图");
    ChartCountField = QStringLiteral("jhs");
    ChartAmountField = QStringLiteral("jhje");
    Tchatf chat(this);
    chat.setWindowTitle(ChartTitle);
    chat.SetFootText(ChartTitle);
    chat.BindDataSet(ds);
    chat.valuePanel->setVisible(true);
    chat.rb_average->setVisible(false);
    chat.rb_count->setText(QStringLiteral("按计划数"));
    ExecModal(chat);
}

// ---------------------------------------------------------------- details and remark dialogs

Tdhjhmxf::Tdhjhmxf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dhjhmxf"));
    setWindowTitle(QStringLiteral("订货计划明细"));
    auto* layout = new QVBoxLayout(this);
    Grid = new DataGrid(this);
    // Shows whatever the shared line dataset holds, so loadPlan has to succeed first; showDetails
    // then replaces the default title.
    Grid->setDataSet(dm->cds_dhjhnr);
    Grid->setColumns({{"cx", "车系"},
                      {"wlh", "物料号"},
                      {"cpms", "产品描述"},
                      {"jhs", "预测计划数"},
                      {"xgs", "预测修改计划数"},
                      {"qrs", "月确认计划数"},
                      {"tjs", "周计划订货数"},
                      {"yss", "验收数"},
                      {"dj", "销售价"},
                      {"khzcf", "客户支持费"},
                      {"ggf", "广告费"},
                      {"cxf", "促销费"},
                      {"ssdzcf", "4S店支持费"},
                      {"memo", "备注"}});
    Grid->setColumnVisible(QStringLiteral("khzcf"), false);
    layout->addWidget(Grid);
    resize(900, 500);
}

Tshbzf::Tshbzf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("shbzf"));
    setWindowTitle(QStringLiteral("审核备注"));
    auto* layout = new QVBoxLayout(this);
    auto* memo = new DBMemo(this);
    memo->setObjectName(QStringLiteral("shmemo"));
    // Bound directly to the list's dataset, so the remark of its current row appears without a
    // separate load. showRemark makes sure there is such a row.
    memo->setDataField(dm->cds_dhjh, QStringLiteral("shmemo"));
    layout->addWidget(memo);
    resize(420, 260);
}

} // namespace tarvik
