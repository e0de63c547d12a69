/*
 * Runs a prospect list whose table, columns and rights come from a UsedCarListSide. A derived
 * constructor must call buildTabsAndActions(), since the tabs and actions exist only after it. The
 * search fills the one dataset through buildQuery(), and afterSearch() and tabChanged() then
 * narrow the loaded rows with a filter on zhjg. The due tab instead replaces the dataset's rows
 * with those of its own query. changingTab_ marks tab moves made by the code, so that tabChanged()
 * leaves them alone.
 */
#include "usedcars/escprospectlist.h"

#include "core/datam.h"
#include "core/listscope.h"
#include "platform/data/logcategories.h"
#include "platform/ui/countline.h"
#include "core/listtabs.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/errors.h"
#include "platform/data/querybuilder.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/gridexport.h"
#include "prospects/prospectcolumns.h"
#include "prospects/prospectlinks.h"
#include "usedcars/escparts.h"
#include "usedcars/escsql.h"

#include <QBoxLayout>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>

namespace tarvik {

namespace {

// Indexed by Tab; the empty entry for All means no filter. Due has no entry, so callers must deal
// with it before the lookup: afterSearch() moves to Pending and tabChanged() returns early.
const char* const kOutcomes[] = {"", "待定", "已成交", "已战败"};

} // namespace

UsedCarProspectList::UsedCarProspectList(const UsedCarListSide& side)
    : ListForm({.formName = QLatin1String(side.formName),
                .caption = S("二手车潜在客户管理"),
                .dataSet = side.dataSet,
                .keyFields = QStringLiteral("zyh"),
                .filtersPerRow = 4}),
      side_(side), dates_(new DateRangeControls(MakeDateRange())) {
    ClientDataSet* ds = side.dataSet;
    // The dataset is handed in, not created here, so the filter is taken off as well as the rows;
    // a leftover filter could hide rows from its next user.
    releaseWhenClosed([ds] {
        ds->SetFiltered(false);
        ds->Close();
    });
    addFilter(S("接洽日期"), dates_->row);
    CustomerEdit = addFilter(S("客户名称"), new QLineEdit);
    CustomerEdit->setObjectName(QStringLiteral("khmc"));
    MobileEdit = addFilter(S("电话"), new DigitEdit);
    MobileEdit->setObjectName(QStringLiteral("lxdh"));
    MobileEdit->setClipboardKeys(false);
    // SearchAction is read when Enter is pressed, not here: buildTabsAndActions() creates it
    // later.
    MobileEdit->setEnterAction([this] { SearchAction->run(); });
    countText = [](int rows) { return S("共检索到【 %1 】份客户接待纪录").arg(rows); };
}

UsedCarProspectList::~UsedCarProspectList() {
    delete dates_;
}

QString UsedCarProspectList::fromDate() const {
    return dates_->from->value();
}

QString UsedCarProspectList::toDate() const {
    return dates_->to->value();
}

void UsedCarProspectList::setDates(const QString& from, const QString& to) {
    dates_->from->setValue(from);
    dates_->to->setValue(to);
}

void UsedCarProspectList::buildTabsAndActions(bool outerAll, const std::function<void()>& followUp) {
    // The labels follow the Tab enum, because currentTab() casts the tab index to it.
    const ListTabPages pages =
        PutTabsOverGrid(this, "tabs", {S("全部"), S("待定"), S("已成交"), S("已战败"), S("待跟进")});
    Tabs = pages.tabs;
    pages.stack->addWidget(grid());
    pages.stack->setCurrentWidget(grid());
    if (outerAll) {
        // The seller list's outcome tabs stand inside an outer tab.
        auto* outer = new QTabBar;
        outer->setObjectName(QStringLiteral("outer_tabs"));
        outer->setExpanding(false);
        outer->addTab(S("所有"));
        if (auto* box = qobject_cast<QBoxLayout*>(Tabs->parentWidget()->layout()))
            box->insertWidget(box->indexOf(Tabs), outer, 0, Qt::AlignLeft);
    }
    // Set before the connection below, so that this first choice does not run tabChanged() before
    // any search.
    Tabs->setCurrentIndex(Pending);
    connect(Tabs, &QTabBar::currentChanged, this, [this] { tabChanged(); });
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });

    auto right = [](const char* code) { return QLatin1String(code); };
    SearchAction = addAction({.caption = S("检索"),
                              .rightCode = right(side_.searchRight),
                              .busyText = QStringLiteral("正在检索数据，请稍候…… ")},
                             [this] {
                                 // The flag keeps tabChanged() from filtering and counting the old
                                 // rows; afterSearch() sets the Pending filter once the new ones
                                 // are there.
                                 changingTab_ = true;
                                 setCurrentTab(Pending);
                                 changingTab_ = false;
                                 search();
                             });
    NewAction = addAction({.caption = S("新建"), .rightCode = right(side_.newRight)}, [this] { newClick(); });
    OpenAction =
        addAction({.caption = S("打开"), .rightCode = right(side_.openRight)}, [this] { openClick(); });
    DeleteAction =
        addAction({.caption = S("删除"), .rightCode = right(side_.deleteRight)}, [this] { deleteClick(); });
    // Without a followUp function FollowUpAction stays null, so it must be tested before use.
    if (followUp)
        FollowUpAction = addAction({.caption = S("跟进"), .rightCode = QStringLiteral("B090305")}, followUp);
    SmsAction = addAction({.caption = S("短信"), .rightCode = right(side_.smsRight)}, [this] { smsClick(); });
    ExportAction = addAction({.caption = S("导出")}, [this] { exportClick(); });
    ExportAction->setToolTip(S("导出为Excel"));
    HelpAction = addAction({.caption = S("帮助")}, [] {});
    CloseAction = addCloseAction(S("关闭"));
}

void UsedCarProspectList::firstShownList() {
    EnsureHeadOfficeLink();
    QString date, time;
    GetServerDate(&date, &time);
    // Month to date by the server's date: 20240315 gives 20240301 to 20240315.
    setDates(date.left(6) + QStringLiteral("01"), date);
}

UsedCarProspectList::Tab UsedCarProspectList::currentTab() const {
    return Tab(Tabs->currentIndex());
}

void UsedCarProspectList::setCurrentTab(Tab tab) {
    Tabs->setCurrentIndex(tab);
}

bool UsedCarProspectList::hasRows() const {
    return prospectlist::hasRows(dataSet());
}

QString UsedCarProspectList::current(const char* field) const {
    return EscText(dataSet(), field);
}

void UsedCarProspectList::RunSearch() {
    SearchAction->run();
}

QueryBuilder UsedCarProspectList::buildQuery() {
    // The side's table name picks the statement: esc_jxs_gkjd reads buyers, anything else sellers.
    // loadDue() makes the same choice, so a change belongs in both.
    QueryBuilder q(EscSql(side_.table == QLatin1String("esc_jxs_gkjd") ? "buyers" : "sellers"));
    q.dateRange(QLatin1String(side_.dateColumn), fromDate(), toDate());
    q.where(QStringLiteral("rtrim(jxsh) = :jxsh"), {{QStringLiteral("jxsh"), DealerCode.trimmed()}});
    addTerms(q);
    q.optional(QLatin1String(side_.nameColumn) + QStringLiteral(" like :name"), QStringLiteral("name"),
               Contains(CustomerEdit->text().trimmed()));
    q.optional(QStringLiteral("lxdh like :lxdh"), QStringLiteral("lxdh"),
               Contains(MobileEdit->text().trimmed()));
    ListScope scope;
    // The jxsh condition above already fixes the dealer, so the scope carries only the salesperson
    // columns.
    scope.dealerColumn.clear();
    scope.salespersonColumns = side_.salespersonColumns;
    ScopeToOperator(q, scope);
    q.orderBy(QStringLiteral("zyh"));
    return q;
}

void UsedCarProspectList::afterSearch() {
    // Leaving the due tab for 待定 shows the search's own count.
    if (currentTab() == Due) {
        changingTab_ = true;
        setCurrentTab(Pending);
        changingTab_ = false;
    }
    const Tab tab = currentTab();
    ClientDataSet* ds = dataSet();
    // The count line gives every row the search found, also when a tab's filter stood on the
    // dataset from the last search; then the current tab's filter is set.
    ds->SetFiltered(false);
    showCount(countText(ds->RecordCount()));
    const QString outcome = S(kOutcomes[tab]);
    // On 待定 the filter is zhjg='待定'; on 全部 it is cleared and switched off.
    ds->SetFilter(outcome.isEmpty() ? QString() : QStringLiteral("zhjg='%1'").arg(outcome));
    ds->SetFiltered(!outcome.isEmpty());
}

void UsedCarProspectList::showCount(const QString& text) {
    // The line tells every row the search found, not the rows the tab's filter leaves: it is
    // written by the search and the tab, not kept in step with the shown rows.
    delete CountLine::of(countLabel());
    countLabel()->setText(text);
    countLabel()->setVisible(!text.isEmpty());
}

// Counts after the tab's filter: with 30 rows found and 12 of them pending, the search's line says
// 30 and this one 12. A closed dataset leaves the line as it is.
void UsedCarProspectList::shownCount() {
    ClientDataSet* ds = dataSet();
    if (ds->Active()) showCount(S("共计[ %1 ]份订单").arg(ds->RecordCount()));
}

void UsedCarProspectList::tabChanged() {
    if (changingTab_) return;
    // Cleared first, so the old tab's count does not stand while the due rows load.
    showCount(QString());
    const Tab tab = currentTab();
    if (tab == Due) {
        RunGuarded([this] { loadDue(); });
        return;
    }
    ClientDataSet* ds = dataSet();
    const QString outcome = S(kOutcomes[tab]);
    ds->SetFilter(outcome.isEmpty() ? QString() : QStringLiteral("zhjg='%1'").arg(outcome));
    ds->SetFiltered(!outcome.isEmpty());
    shownCount();
}

// Takes nothing from the search panel: the dealer, the pending state, xcgjrq and, if dueLimited(),
// the salesperson decide. With today 20240315, a row with xcgjrq 20240315 or earlier is due; a
// null xcgjrq does not match.
void UsedCarProspectList::loadDue() {
    QString date, time;
    GetServerDate(&date, &time);
    QueryBuilder q(EscSql(side_.table == QLatin1String("esc_jxs_gkjd") ? "buyers" : "sellers"));
    q.where(QStringLiteral("rtrim(jxsh) = :jxsh"), {{QStringLiteral("jxsh"), DealerCode.trimmed()}});
    q.where(QStringLiteral("zhjg = :zhjg and xcgjrq <= :today"),
            {{QStringLiteral("zhjg"), S("待定")}, {QStringLiteral("today"), date}});
    if (dueLimited()) {
        ListScope scope;
        scope.dealerColumn.clear();
        scope.sharingLiftsLimit = false;
        scope.salespersonColumns = side_.salespersonColumns;
        ScopeToOperator(q, scope);
    }
    q.orderBy(QStringLiteral("zyh"));
    ClientDataSet* ds = dataSet();
    {
        BusyScope busy(grid());
        q.applyTo(*ds);
        // A filter left from another tab, say zhjg='已成交', would hide the rows of this query, which
        // reads only 待定.
        ds->SetFiltered(false);
        ds->Open();
    }
    shownCount();
}

// mayDelete() checks the loaded row and can tell the user the reason for a refusal;
// deleteCondition() puts the state to the database again, because the loaded row may be out of
// date.
void UsedCarProspectList::deleteClick() {
    if (!hasRows() || !mayDelete()) return;
    if (MessageBox(S("确认要删除该客户信息吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes)
        return;
    // The state rule is a condition of the statement: a row another workstation has approved or
    // moved on in the meantime stays.
    qint64 deleted = 0;
    try {
        HeadOfficeQuery q;
        // A table name cannot be a bound parameter, so it is put into the text; it comes from the
        // side's constant, while the row's values are bound.
        QString sql = QStringLiteral("delete from %1 where rtrim(jxsh) = :jxsh and rtrim(zyh) = :zyh")
                          .arg(QLatin1String(side_.table));
        const QString condition = deleteCondition();
        if (!condition.isEmpty()) sql += QStringLiteral(" and ") + condition;
        Params params{{QStringLiteral("jxsh"), DealerCode.trimmed()},
                      {QStringLiteral("zyh"), current("zyh")}};
        // Not every condition names :pending, so it is bound only when the text asks for it.
        if (condition.contains(QLatin1String(":pending")))
            params.append({QStringLiteral("pending"), S("待定")});
        deleted = ExecuteWith(q.ds(), sql, params);
    } catch (const Error&) {
        LogCaught();
        // An error counts as no row deleted, so the user gets the same failure message as for a
        // row that stayed.
        deleted = 0;
    }
    // Zero also means that the row has gone or no longer meets the condition.
    if (deleted != 1) {
        MessageBox(S("该客户信息删除失败。"), S("提示"), MsgIcon::Warning);
        return;
    }
    MessageBox(S("该客户信息删除成功。"), S("提示"), MsgIcon::Information);
    afterDelete();
}

void UsedCarProspectList::smsClick() {
    if (!hasRows()) return;
    // The name column differs by side, khdw or khmc, so it is passed along with the fixed zyh and
    // lxdh.
    ShowListTextMessage(dataSet(), "zyh", "lxdh", side_.nameColumn);
}

void UsedCarProspectList::exportClick() {
    if (!hasRows()) return;
    ExportGridToFile(dataSet(), grid());
}

} // namespace tarvik
