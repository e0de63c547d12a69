/*
 * Runs the prospect list: four outcome tabs that show one shared dataset through one grid, and
 * three tabs of unregistered visits with a dataset and grid each. A tab change swaps grid and
 * columns, then runs the search action, which ends in runSearch: visit tabs go to searchVisits,
 * outcome tabs to the inherited search, with buildQuery giving the conditions and afterSearch the
 * outcome filter. Opening a prospect or double-clicking a first visit loads the shared
 * single-record dataset before the editor is shown. Much of the code compares or subtracts tab
 * values, so tab order must match the tables here.
 */
#include "prospects/gkjd.h"

#include "core/datam.h"
#include "core/dbgrid.h"
#include "core/listtabs.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/shuchu.h"
#include "core/siteprofiles.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/ui/countline.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/gridexport.h"
#include "platform/win/system.h"
#include "prospects/gkjdimport.h"
#include "prospects/khlistsql.h"
#include "prospects/khlx.h"
#include "prospects/prospectlinks.h"

#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTabBar>

namespace tarvik {

namespace {

// The pending grid's columns after those the contract list's pending grid shows too.
const QStringList& pendingExtraColumns() {
    static const QStringList c{"xslx",  "schdmc", "ecjqrq", "gmxg",  "gzd",      "zy",   "jtcy", "jqsj",
                               "clsyd", "clspd",  "jsr",    "jsrdh", "cz",       "dzpl", "dzjg", "khnl",
                               "hyqk",  "zzdb",   "stry",   "jtfs",  "xxlymemo", "ylxh", "sj",   "jl",
                               "xb",    "zbyy",   "zhyx",   "fqfk",  "sxrs",     "lfcs", "zw",   "gzdw",
                               "ghyy",  "xh2",    "pgyx",   "qqwx",  "schdzyh",  "ldsj", "xstj"};
    return c;
}

// Indexed by tab: showroom, calls, web. The rows must stay in the order of the visit tabs, because
// the constructor pairs row i with grid i and dataset i. An entry with "=" carries its own heading
// after the field name.
const QStringList kVisitColumns[3] = {
    {"zyh", "lb", "jdr", "khdw", "czsj", "cx", "cx2", "xxly", "lffs", "zqrq", "pgyx", "lyb", "memo", "glzyh",
     "pch", "fgsh", "fgsjc"},
    {"zyh",  "khmc", "dh",   "xb",     "lb",    "rq",    "sj",      "thsj",   "thsc", "gdsj", "czymc", "jdr",
     "hjfs", "ldyy", "thnr", "yjldrq", "zt",    "cx",    "xh",      "zw",     "xstj", "xxly", "hcly",  "xz",
     "srfs", "dhqh", "dph",  "fgsh",   "fgsjc", "glzyh", "gltable", "pcname", "wjm",  "memo"},
    {"zyh", "jxsh", "jxsjc", "fgsh", "rq", "sj", "czymc=登记人", "xsy", "glzyh", "cx", "xh", "szsf", "szcs",
     "khmc", "khxb", "khsj", "memo", "lywz"},
};

// Indexed by tab minus Pending, so the pending tab takes entry 0 and the tab of all outcomes entry
// 3. The query itself has no outcome condition; these filters alone separate the outcome tabs.
const char* const kOutcomeFilters[4] = {"zhjg='待定'", "zhjg='已成交'", "zhjg='已战败'", "zhjg<>'-1'"};
const char* const kExportPrefixes[4] = {"待定潜在客户接待信息", "已成交潜在客户接待信息",
                                        "已战败潜在客户接待信息", "全部潜在客户接待信息"};

using prospectlist::hasRows;
using prospectlist::textOf;

// A field the dataset lacks is skipped without an error, so a misspelt or dropped field name shows
// up only as a value that never arrives. An empty value is still written and replaces what the
// field held.
void setText(ClientDataSet* ds, const char* field, const QString& value) {
    if (Field* f = ds->FindField(QLatin1String(field))) f->SetAsString(value);
}

} // namespace

// Order matters here: filters first, then datasets, grids and tabs, then the actions, and last the
// settings that depend on operator and dealer. The first tab is chosen before the tab signal is
// connected, and the later change of tab is guarded by changingTab_, so building the form starts
// no search.
Tgkjdf::Tgkjdf()
    : ListForm({.formName = QStringLiteral("gkjdf"),
                .caption = QStringLiteral("潜在客户管理"),
                .dataSet = dm->cds_gkjd,
                .keyFields = QStringLiteral("zyh"),
                .filtersPerRow = 4}) {
    // The prospect dataset belongs to the data module and outlives the form. afterSearch leaves an
    // outcome filter switched on, so it is switched off here before closing; otherwise the next
    // user of the dataset would start out with it.
    releaseWhenClosed([] {
        dm->cds_gkjd->SetFiltered(false);
        dm->cds_gkjd->Close();
        dm->cds_gkjdtj->Close();
    });
    Dates = MakeDateRange(QStringLiteral("接洽日期"));
    addFilter(QString(), Dates.row);
    CustomerEdit = addFilter(QStringLiteral("客户名称"), new QLineEdit);
    CustomerEdit->setObjectName(QStringLiteral("khdw"));
    MobileEdit = addFilter(QStringLiteral("手机"), new DigitEdit);
    MobileEdit->setObjectName(QStringLiteral("lxdh"));
    // MakeFollowUpCycleEdit returns the edit and hands back the row that holds it through this
    // pointer. The filter bar takes the row, while the form keeps the edit to read the number of
    // days.
    QWidget* cycleRow = nullptr;
    CycleEdit = MakeFollowUpCycleEdit(cycleRow);
    addFilter(QStringLiteral("跟进周期"), cycleRow);
    BranchEdit = addFilter(QStringLiteral("销售网点"), new QLineEdit);
    BranchEdit->setObjectName(QStringLiteral("fgsh"));
    LevelBox = addFilter(QStringLiteral("客户级别"), new DBComboBox);
    LevelBox->setObjectName(QStringLiteral("khlb"));
    LevelBox->setItems({QString(), QStringLiteral("H级"), QStringLiteral("A级"), QStringLiteral("B级"),
                        QStringLiteral("C级")});
    // The levels come from the dealer's own records. The list starts with an empty entry, as the
    // fixed items above do, so that the operator can go back to no level condition.
    LevelBox->setDropDownFill([] {
        QStringList levels{QString()};
        PrivateQuery q;
        q.open(KhListSql("levels"), {{QStringLiteral("jxsh"), DealerCode}});
        for (q->First(); !q->Eof(); q->Next())
            levels << q.text(QStringLiteral("lb"));
        return levels;
    });
    DueTodayBox = addFilter(QString(), new QCheckBox(QStringLiteral("今日需跟进")));
    DueTodayBox->setObjectName(QStringLiteral("jrxgj"));
    for (DigitEdit* e : {MobileEdit, CycleEdit})
        e->setEnterAction([this] { SearchAction->run(); });

    // The visit datasets belong to the form.
    const char* const visitNames[3][2] = {
        {"cds_klml", "dsp_klml"}, {"cds_dhjlml", "dsp_dhjlml"}, {"cds_wlklml", "dsp_pub"}};
    // Addresses of the members, so that the loop can create the datasets and store them in the
    // named fields. The same order is relied on by visitNames, VisitGrids, kVisitColumns and the
    // tab numbers.
    ClientDataSet** visitSets[3] = {&cds_klml, &cds_dhjlml, &cds_wlklml};
    for (int i = 0; i < 3; ++i) {
        // The form is the parent and so destroys these datasets with itself, which is why the
        // closing handler above deals only with those of the data module.
        auto* ds = new ClientDataSet(this);
        ds->setObjectName(QLatin1String(visitNames[i][0]));
        ds->SetRemoteServer(dm->SocketConnection1);
        ds->SetProviderName(QLatin1String(visitNames[i][1]));
        *visitSets[i] = ds;
    }

    // The tab bar over the grids: the outcome tabs share the prospect grid.
    const ListTabPages pages = PutTabsOverGrid(
        this, "tabs",
        {"未登记到店客流", "未登记来电客流", "未登记网络客流", "待定", "已成交", "已战败", "全部"});
    Tabs = pages.tabs;
    stack_ = pages.stack;
    for (int i = 0; i < 3; ++i) {
        VisitGrids[i] = new DataGrid(stack_);
        VisitGrids[i]->setObjectName(QStringLiteral("visit_grid%1").arg(i));
        VisitGrids[i]->setDataSet(*visitSets[i]);
        // Visit grids get their columns once, here. showTabGrid rebuilds only the columns of the
        // shared prospect grid.
        VisitGrids[i]->setColumns(ProspectColumns(kVisitColumns[i]));
        stack_->addWidget(VisitGrids[i]);
        connect(VisitGrids[i], &DataGrid::rowDoubleClicked, this, [this] { visitDoubleClick(); });
    }
    stack_->addWidget(grid());
    grid()->setColumns(ProspectColumns(ProspectPendingColumns() + pendingExtraColumns()));
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });
    for (int i = Showroom; i <= Web; ++i)
        Tabs->setTabVisible(i, false);
    // Done before currentChanged is connected below, so this selection does not reach tabChanged
    // and starts no search. The stack page therefore has to be set by hand on the next line.
    Tabs->setCurrentIndex(Pending);
    stack_->setCurrentWidget(grid());
    connect(Tabs, &QTabBar::currentChanged, this, [this] { tabChanged(); });

    SearchAction = addAction({.caption = QStringLiteral("检索"), .rightCode = QStringLiteral("B010201")},
                             [this] { runSearch(); });
    NewAction = addAction({.caption = QStringLiteral("新建"), .rightCode = QStringLiteral("B010202")},
                          [this] { new_spbtnClick(); });
    OpenAction = addAction({.caption = QStringLiteral("打开"), .rightCode = QStringLiteral("B010203")},
                           [this] { open_spbtnClick(); });
    // No right code is given here, unlike for opening or exporting: del_spbtnClick checks the
    // right itself, after it has ruled out the visit tabs.
    DeleteAction = addAction({.caption = QStringLiteral("删除")}, [this] { del_spbtnClick(); });
    ExportAction = addAction({.caption = QStringLiteral("导出"), .rightCode = QStringLiteral("B010205")},
                             [this] { export_spbtnClick(); });
    ExportAction->setToolTip(QStringLiteral("普通EXCEL导出"));
    ExportAllAction = addAction({.caption = QStringLiteral("导出"), .rightCode = QStringLiteral("B010205")},
                                [this] { exportAllClick(); });
    ExportAllAction->setToolTip(QStringLiteral("万能导出"));
    // Writes to the configured desktop folder, or to the one the system reports when none is set.
    TemplateAction =
        addAction({.caption = QStringLiteral("模板"), .rightCode = QStringLiteral("B010205")},
                  [] { WriteProspectTemplate(DesktopDir.isEmpty() ? GetDesktopDir() : DesktopDir); });
    TemplateAction->setToolTip(QStringLiteral("导入的EXCEL格式模板"));
    ImportAction = addAction({.caption = QStringLiteral("导入")}, [this] { ImportProspects(grid()); });
    SmsAction = addAction({.caption = QStringLiteral("短信"), .rightCode = QStringLiteral("B010208")},
                          [this] { sms_spbtnClick(); });
    PriceAction = addAction({.caption = QStringLiteral("价格"), .rightCode = QStringLiteral("B010209")},
                            [] { ShowFormModal({.className = QString::fromLatin1(kPriceList)}); });
    ColumnsAction = addAction({.caption = QStringLiteral("列")}, [this] { columnsClick(); });
    ColumnsAction->setToolTip(QStringLiteral("自定义标题列"));
    UnlockAction = addAction({.caption = QStringLiteral("查看解锁记录")},
                             [] { ShowFormModal({.className = QString::fromLatin1(kUnlockRecords)}); });
    ReferralAction = addAction({.caption = QStringLiteral("微信")}, [] { FetchReferrals(); });
    ReceiveAction =
        addAction({.caption = QStringLiteral("接收数据")}, [this] { ReceiveClipboardProspects(grid()); });
    ReceiveAction->setVisible(false);
    HelpAction = addAction({.caption = QStringLiteral("帮助")}, [] {});
    CloseAction = addCloseAction(QStringLiteral("关闭"));

    // An operator tied to a branch gets it as a fixed filter. Both buildQuery and searchVisits
    // read the branch from this edit, so making it read-only is what keeps their searches to that
    // branch.
    if (!BranchCode.isEmpty()) {
        BranchEdit->setText(BranchCode);
        BranchEdit->setReadOnly(true);
    }
    ReceiveAction->setVisible(DealerBrand == QStringLiteral("宝马"));
    // The visit tabs stay hidden unless the setting is exactly "1". When shown, the form starts on
    // the showroom tab instead of the pending one.
    if (ShowPendingTabs == QLatin1String("1")) {
        for (int i = Showroom; i <= Web; ++i)
            Tabs->setTabVisible(i, true);
        changingTab_ = true; // showing the form runs no search
        // The index change fires tabChanged at once, within this call, so the flag has to be set
        // before it and cleared only after it.
        setCurrentTab(Showroom);
        changingTab_ = false;
    }
    LoadGridLayout(QStringLiteral("gkjd"), grid());
    setFocusProxy(CustomerEdit); // the form opens in the customer name
}

Tgkjdf::~Tgkjdf() = default;

// A plain cast: the enum values must equal the positions of the captions given to PutTabsOverGrid.
// Inserting or moving a tab means changing both, along with the tables indexed by tab.
Tgkjdf::Tab Tgkjdf::currentTab() const {
    return Tab(Tabs->currentIndex());
}

// showTabGrid is called directly as well, because the tab bar emits no change signal when the
// index is already the current one. It may then run twice, with the same result.
void Tgkjdf::setCurrentTab(Tab tab) {
    Tabs->setCurrentIndex(tab);
    showTabGrid();
}

// The four outcome tabs all end in the default branch and share the list's own dataset. Code that
// must follow the visible tab uses this method; code meant for prospects alone uses dataSet().
ClientDataSet* Tgkjdf::tabDataSet() const {
    switch (currentTab()) {
    case Showroom:
        return cds_klml;
    case Calls:
        return cds_dhjlml;
    case Web:
        return cds_wlklml;
    default:
        return dataSet();
    }
}

// Relies on the visit tabs having the values 0 to 2, since the tab is used directly as the array
// index.
DataGrid* Tgkjdf::tabGrid() const {
    const Tab tab = currentTab();
    return tab <= Web ? VisitGrids[tab] : grid();
}

// The outcome tabs use one grid with three column sets: pending, all, and one for both closed and
// lost. Setting columns replaces the current ones, so the operator's saved layout has to be loaded
// again afterwards, which afterSearch does.
void Tgkjdf::showTabGrid() {
    const Tab tab = currentTab();
    stack_->setCurrentWidget(tabGrid());
    if (tab < Pending) return;
    QStringList columns = tab == All       ? ProspectAllColumns()
                          : tab == Pending ? ProspectPendingColumns() + pendingExtraColumns()
                                           : ProspectOutcomeColumns();
    grid()->setColumns(ProspectColumns(columns));
}

// Each change made by the operator searches again, even between outcome tabs that share a dataset,
// and so brings fresh rows and the right filter. Code that only wants to show a tab sets
// changingTab_ first.
void Tgkjdf::tabChanged() {
    showTabGrid();
    if (!changingTab_) SearchAction->run();
}

void Tgkjdf::search_spbtnClick() {
    SearchAction->run();
}

// The body of the search action. Visit tabs have their own queries and never reach buildQuery or
// afterSearch.
void Tgkjdf::runSearch() {
    const Tab tab = currentTab();
    if (tab <= Web) {
        searchVisits(tab);
        return;
    }
    search();
}

// Gathers the conditions for the outcome tabs. The chosen outcome is deliberately absent from the
// query and is applied by afterSearch, so the rows fetched are the same for all four tabs under
// the same filters.
QueryBuilder Tgkjdf::buildQuery() {
    QueryBuilder q(KhListSql("prospects"));
    q.where(QStringLiteral("jxsh = :jxsh"), {{QStringLiteral("jxsh"), DealerCode}});
    if (Dates.enabled->isChecked()) q.dateRange(QStringLiteral("jqrq"), Dates.fromValue(), Dates.toValue());
    if (DueTodayBox->isChecked())
        // Due today: a next date not after today, a live level and no contract yet.
        q.where(QStringLiteral(
                    "xcgjrq <= :due_date and khlb <> 'F级' and khlb <> 'N级' and coalesce(htbh, '') = ''"),
                {{QStringLiteral("due_date"), ProspectToday()}});
    q.optional(QStringLiteral("fgsh = :fgsh"), QStringLiteral("fgsh"), ValueOrNull(BranchEdit->text()));
    q.optional(QStringLiteral("khdw like :khdw"), QStringLiteral("khdw"), Contains(CustomerEdit->text()));
    q.optional(QStringLiteral("lxdh like :lxdh"), QStringLiteral("lxdh"), Contains(MobileEdit->text()));
    // An empty or non-numeric cycle fails the conversion and adds no condition. With 3 typed on
    // the 10th, the bound is the 7th: prospects received on the 7th or earlier match. A typed 0 is
    // a valid number and gives today as the bound.
    bool ok = false;
    const int days = CycleEdit->text().trimmed().toInt(&ok);
    if (ok) {
        // Received that many days ago or earlier (by the workstation's date) and never followed up.
        const QString latest = QDate::currentDate().addDays(-days).toString(QStringLiteral("yyyyMMdd"));
        // A missing follow-up count is treated as zero, so records where it was never filled in
        // are found too.
        q.where(QStringLiteral("jqrq <= :cycle_date and coalesce(gjcs, 0) = 0"),
                {{QStringLiteral("cycle_date"), latest}});
    }
    q.optional(QStringLiteral("khlb = :khlb"), QStringLiteral("khlb"), ValueOrNull(LevelBox->currentText()));
    RestrictToVisibleSalespeople(q, SalespersonRule::ProspectList, QStringLiteral("czy"));
    q.orderBy(QStringLiteral("zyh"));
    return q;
}

// Turns the fetched rows into those of the current tab. The filter is set before the count is read
// and the label attached. The index is clamped to 0..3 so that a visit tab could not read outside
// the table.
void Tgkjdf::afterSearch() {
    const Tab tab = currentTab();
    ClientDataSet* ds = dataSet();
    ds->SetFilter(QString::fromUtf8(kOutcomeFilters[qBound(0, tab - Pending, 3)]));
    ds->SetFiltered(true);
    countLabel()->setText(QStringLiteral("共计[ %1 ]份记录").arg(ds->RecordCount()));
    countLabel()->show();
    CountLine::follow(countLabel(), ds);
    // A tab change has just rebuilt the grid's columns in showTabGrid, so the saved layout is put
    // back on top of them.
    LoadGridLayout(QStringLiteral("gkjd"), grid());
}

// Takes visit tabs only, as the value indexes three-entry tables; runSearch ensures this. Of the
// filter bar, only the date range and the branch apply here. Customer, mobile, cycle, level and
// the due-today box have no effect on visits.
void Tgkjdf::searchVisits(Tab tab) {
    static const char* const starts[3] = {"visits_showroom", "visits_call", "visits_web"};
    // Web visits name their salesperson in a different field from the other two, so the visibility
    // rule has to be applied to that one.
    static const char* const salespersonColumn[3] = {"jdr", "jdr", "xsy"};
    static const char* const counts[3] = {" 】份未登记来店客流", " 】份未登记电话记录",
                                          " 】份未登记网络客流"};
    QueryBuilder q(KhListSql(starts[tab]));
    q.where(QStringLiteral("jxsh = :jxsh"), {{QStringLiteral("jxsh"), DealerCode}});
    if (Dates.enabled->isChecked()) q.dateRange(QStringLiteral("rq"), Dates.fromValue(), Dates.toValue());
    q.optional(QStringLiteral("fgsh = :fgsh"), QStringLiteral("fgsh"), ValueOrNull(BranchEdit->text()));
    RestrictToVisibleSalespeople(q, SalespersonRule::ProspectList, QLatin1String(salespersonColumn[tab]));
    q.orderBy(QStringLiteral("zyh"));
    ClientDataSet* ds = tabDataSet();
    {
        // The block ends the busy state as soon as the data is open, also when opening throws, and
        // before the count line is updated.
        BusyScope busy(tabGrid());
        q.applyTo(*ds);
        ds->Open();
    }
    countLabel()->setText(QStringLiteral("共检索到【 %1").arg(ds->RecordCount()) +
                          QString::fromUtf8(counts[tab]));
    countLabel()->show();
    CountLine::follow(countLabel(), ds);
}

// Reads the lists again by closing and reopening them. Datasets that were never searched are
// inactive and stay closed. Filter text and state are saved first and restored after, so the
// shared dataset still shows just the current outcome tab's rows.
void Tgkjdf::RefreshDataSets() {
    for (ClientDataSet* ds : {dataSet(), cds_klml, cds_dhjlml, cds_wlklml})
        if (ds->Active()) {
            const QString filter = ds->Filter();
            const bool filtered = ds->Filtered();
            ds->Close();
            ds->Open();
            ds->SetFilter(filter);
            ds->SetFiltered(filtered);
        }
}

// Checks the operator's number of pending prospects before the customer type chooser opens. The
// limit must be exceeded to block: with a limit of 30, an operator with 30 pending may still add
// one, and one with 31 is turned away.
void Tgkjdf::new_spbtnClick() {
    QString text;
    {
        PrivateQuery q;
        if (q.open(KhListSql("pending_limit"))) text = q.text(QStringLiteral("mc"));
    }
    bool ok = false;
    const int limit = text.toInt(&ok);
    // Without a usable limit the entry of a new prospect is stopped. This covers a query that
    // returns nothing as well, since the text then stays empty and does not convert.
    if (!ok) throw DataSetError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    int count = 0;
    QueryInteger(KhListSql("pending_count"), QStringLiteral("num"), count,
                 {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("czy"), OperatorName}});
    if (count > limit) {
        MessageBox(QStringLiteral(" 销售顾问待定潜在客户人数已超%1，请处理一些后再输入！  ").arg(limit),
                   QStringLiteral("提示"), MsgIcon::Information);
        return;
    }
    Tkhlx_f chooser(this);
    ExecModal(chooser);
}

// Opens the current prospect for editing. The list row serves for the lock check and the key,
// while the record to edit is read anew into the shared single-record dataset, so the editor
// starts from the server's current values.
void Tgkjdf::open_spbtnClick() {
    ClientDataSet* ds = dataSet();
    if (currentTab() <= Web || !hasRows(ds)) return;
    // The lock needs all four: the site's rule, a pending outcome, an operator who is not a sales
    // manager, and a next follow-up date before today. A follow-up due today is therefore still
    // open.
    if (CurrentSiteProfile().lateProspectsLocked && textOf(ds, "zhjg") == QStringLiteral("待定") &&
        OperatorPosition != QStringLiteral("销售经理") && textOf(ds, "xcgjrq") < ProspectToday()) {
        MessageBox(QStringLiteral("该潜在客户由于跟进不及时，已经被锁定，请联系销售经理解锁。"),
                   QStringLiteral("提示"), MsgIcon::Information);
        return;
    }
    ClientDataSet* xj = dm->cds_gkjdxj;
    OpenWith(*xj, KhListSql("prospect_one"),
             {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("zyh"), textOf(ds, "zyh")}});
    FormRequest editor{.className = QString::fromLatin1(kProspectEditor), .openMode = QStringLiteral("open")};
    editor.readOnly << QStringLiteral("khlb");
    const bool managersOnly =
        CurrentSiteProfile().onlySalesManagersSaveProspects && OperatorPosition != QStringLiteral("销售经理");
    // Tests the freshly read record, not the list row, so a confirmation made since the last
    // search already disables saving. The site's managers-only rule has the same effect on any
    // record.
    if (!textOf(xj, "qrr").isEmpty() || managersOnly) editor.disabled << QStringLiteral("保存");
    // The row may have gone since the list was read; edit mode is entered only if the query found
    // it.
    if (!xj->IsEmpty()) xj->Edit();
    ShowFormModal(editor);
}

// The checks run from cheap to final: tab, right, a current row, not confirmed, no contract. The
// question comes last and defaults to No, so that pressing Enter by habit deletes nothing.
void Tgkjdf::del_spbtnClick() {
    if (currentTab() <= Web) return; // nothing on the visit tabs, not even the right check
    if (!CheckCzyQx(QStringLiteral("B010204"))) return;
    ClientDataSet* ds = dataSet();
    if (!hasRows(ds)) return;
    const QString caption = QStringLiteral("提示");
    if (!textOf(ds, "qrr").isEmpty()) {
        MessageBox(QStringLiteral("该客户信息已经确认不能删除。"), caption, MsgIcon::Information);
        return;
    }
    if (!textOf(ds, "htbh").isEmpty()) {
        MessageBox(QStringLiteral("此客户信息已经形成销售订单不能删除。"), caption, MsgIcon::Information);
        return;
    }
    if (MessageBox(QStringLiteral("确认要删除该客户信息吗？"), caption, MsgIcon::Question, {mbYes, mbNo},
                   mbNo) != mbYes)
        return;
    // Failure can arrive in two ways: as an exception, or as an error count from ApplyUpdates,
    // where 0 means no errors are tolerated. Both lead to the same message, and the exception is
    // logged as well.
    bool failed = false;
    try {
        ds->Delete();
        failed = ds->ApplyUpdates(0) > 0;
    } catch (const Error&) {
        LogCaught();
        failed = true;
    }
    if (failed) {
        MessageBox(QStringLiteral("该客户信息删除失败。"), caption, MsgIcon::Warning);
        return;
    }
    MessageBox(QStringLiteral("该客户信息删除成功。"), caption, MsgIcon::Information);
    refresh();
}

// Follows the visible tab, visit tabs included, by taking both dataset and grid from it. The other
// export below serves the outcome tabs only.
void Tgkjdf::export_spbtnClick() {
    ClientDataSet* ds = tabDataSet();
    if (!hasRows(ds)) return;
    ExportGridToFile(ds, tabGrid());
}

// Columns of the full export, independent of what the grid shows. The positions matter: 12 and 13
// below are the contact number and the contact, so a column inserted before them shifts the swap.
QStringList Tgkjdf::exportColumns(Tab tab) const {
    QStringList c{"zyh=流水号",
                  "khdw=客户名称",
                  "xh=欲购车型",
                  "ys",
                  "khlb",
                  "gcyq",
                  "jqrq=接洽日期",
                  "czy",
                  "gjcs",
                  "zhjg=状态",
                  "qrr",
                  "qrsj",
                  "lxdh=联系电话",
                  "lxr=联系人",
                  "qh=电话区号",
                  "dh=客户电话",
                  "dz=地址",
                  "yb=邮编",
                  "sfzh",
                  "email=电子邮箱",
                  "gcyt",
                  "lffs=来访方式",
                  "xxly",
                  "gcxz",
                  "ysyx=原始印象",
                  "pjyq",
                  "bz",
                  "fgsh=销售网点",
                  "fgsjc",
                  "zhyx=有无置换意向",
                  "fqfk=是否分期付款",
                  "sxrs",
                  "lfcs=来访次数",
                  "gzdw"};
    if (tab == Lost || tab == All) c.swapItemsAt(12, 13); // the contact before the number
    // Keeps everything up to and including the branch: 28 of the 34 columns. The text searched for
    // must match the list entry exactly; if it were not found, the index of -1 would leave an
    // empty list.
    if (tab == All) c = c.mid(0, c.indexOf(QStringLiteral("fgsh=销售网点")) + 1);
    return c;
}

void Tgkjdf::exportAllClick() {
    const Tab tab = currentTab();
    if (tab <= Web || !hasRows(dataSet())) return;
    // A temporary grid over the same dataset carries the export columns, so the visible grid keeps
    // its own. The dataset's outcome filter still applies to it.
    DataGrid exportGrid;
    exportGrid.setDataSet(dataSet());
    exportGrid.setColumns(ProspectColumns(exportColumns(tab)));
    Tshuchu_f dialog(this);
    dialog.ExecuteExport(&exportGrid, QStringLiteral("qzkh"),
                         QString::fromUtf8(kExportPrefixes[tab - Pending]));
}

void Tgkjdf::sms_spbtnClick() {
    ClientDataSet* ds = dataSet();
    if (!hasRows(ds)) return;
    ShowListTextMessage(ds, "zyh", "lxdh", "khdw");
}

void Tgkjdf::columnsClick() {
    LoadGridLayout(QStringLiteral("gkjd"), grid(), true);
    ChooseGridColumns(QStringLiteral("gkjd"), grid());
}

// Starts a new prospect from a visit. Showroom and call rows qualify only when marked as a first
// contact; web rows have no such test. The values are copied into the shared single-record
// dataset, and nothing is saved until the editor does so.
void Tgkjdf::visitDoubleClick() {
    const Tab tab = currentTab();
    if (tab > Web) return;
    ClientDataSet* visit = tabDataSet();
    if (!hasRows(visit)) return;
    if (tab == Showroom && textOf(visit, "lb") != QStringLiteral("首次到店")) return;
    if (tab == Calls && textOf(visit, "lb") != QStringLiteral("首次")) return;
    ClientDataSet* xj = dm->cds_gkjdxj;
    // Opens the dataset through a query of its own so that its fields exist, then adds the row.
    // Defaults are filled in before the visit's values, which therefore win where both set a
    // field.
    OpenWith(*xj, KhListSql("prospect_empty"));
    xj->Append();
    FillNewProspectDefaults(xj);
    static const char* const ways[3] = {"来店", "来电", "网络"};
    setText(xj, "czy", textOf(visit, tab == Web ? "xsy" : "jdr"));
    setText(xj, "lffs", QString::fromUtf8(ways[tab]));
    setText(xj, "cx", textOf(visit, "cx"));
    setText(xj, "khdw", textOf(visit, tab == Showroom ? "khdw" : "khmc"));
    setText(xj, "lxdh", textOf(visit, tab == Web ? "khsj" : "dh"));
    // The three visit tables name and hold things differently, so each remaining field is copied
    // only for the tabs that have a source for it. The memo, for example, goes to pjyq for a
    // showroom visit but to bz for calls and web.
    if (tab != Web) {
        setText(xj, "xxly", textOf(visit, "xxly"));
        setText(xj, "xstj", textOf(visit, "xstj"));
    }
    if (tab != Showroom) {
        setText(xj, "xh", textOf(visit, "xh"));
        setText(xj, "xb", textOf(visit, tab == Web ? "khxb" : "xb"));
        setText(xj, "bz", textOf(visit, "memo"));
    }
    if (tab == Showroom) {
        setText(xj, "pgyx", textOf(visit, "pgyx"));
        setText(xj, "pjyq", textOf(visit, "memo"));
    }
    if (tab == Calls) setText(xj, "pjyq", textOf(visit, "thnr"));
    if (tab == Web) setText(xj, "xxlymemo", textOf(visit, "lywz"));
    FormRequest editor{.className = QString::fromLatin1(kProspectEditor), .openMode = QStringLiteral("new")};
    // Tells the editor which visit the prospect comes from, by its number.
    editor.properties = {{QStringLiteral("SourceKind"), QStringLiteral("ld")},
                         {QStringLiteral("SourceRecordNo"), textOf(visit, "zyh")}};
    editor.disabled << QStringLiteral("跟进");
    // A saved prospect took the visit: the visit lists are read again so that it leaves its tab.
    if (ShowFormModal(editor) == QDialog::Accepted) RefreshDataSets();
}

} // namespace tarvik
