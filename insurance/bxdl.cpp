/*
 * Runs the policy list window: a filter panel, a results page, three statistics pages and a tool
 * bar over two shared data sets in dm. Searches go through buildQuery into cds_bxdl, while
 * statistics go into cds_bxtj, which the three statistics grids share, so it holds one page's
 * figures at a time. The policy editor works on cds_bxdl too: opening a policy replaces the list
 * with that one full row, and the list is searched again when the editor closes. Tab changes and
 * buttons end in the same click methods, which block the tab signal while they switch pages
 * themselves.
 */
#include "insurance/bxdl.h"

#include "core/chat.h"
#include "core/datam.h"
#include "core/dbgrid.h"
#include "core/listscope.h"
#include "core/listtabs.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/shuchu.h"
#include "insurance/bxnr.h"
#include "insurance/bxrules.h"
#include "insurance/bxsql.h"
#include "insurance/gridcolumns.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/gridexport.h"
#include "pricing/pricingui.h"
#include "prospects/prospectlinks.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// What one statistics page needs: the statement that fills cds_bxtj, then the fields and the title
// its chart uses. The field names must match the columns of that statement's result.
struct StatsPage {
    const char* statement;
    const char* labelField;
    const char* title;
    const char* countField;
    const char* amountField;
};
// Indexed by Tbxdlf::Page, so the order must follow that enum: tab 2 (ByMonth) gives stats_month,
// labelled by yf. Entry 0 stands for the results page and is all null; statisticsClick leaves that
// page first and chartClick returns early, so neither uses it.
const StatsPage kStats[4] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr},
    {"stats_day", "tbrq", "投保日期统计图", "rqtbs", "rqss"},
    {"stats_month", "yf", "投保月份统计图", "yftbs", "yfss"},
    {"stats_insurer", "cbgs", "承保公司统计图", "cbgstbs", "cbgsss"},
};

// The days edit takes digits, backspace and Enter; anything else is swallowed with a beep.
class DaysFilter : public QObject {
  public:
    using QObject::QObject;
    // True consumes the key press and false hands it on to the edit; events other than key presses
    // take the default route.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Keys that carry no text, such as the arrows, must pass or the cursor could not be moved.
        // "7" passes as a single digit, while "a" falls through to the beep.
        if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
            (text.size() == 1 && text.at(0).isDigit()) || text.isEmpty())
            return false;
        QApplication::beep();
        return true;
    }
};

} // namespace

// Builds filters, pages and actions without running a query. The tab signal is connected only
// after the tabs and the grids exist, so setting them up cannot start a search.
Tbxdlf::Tbxdlf()
    : ListForm({.formName = QStringLiteral("bxdlf"),
                .caption = S("保险代理"),
                .dataSet = dm->cds_bxdl,
                .layoutKey = QStringLiteral("bxdl"),
                .keyFields = QStringLiteral("bdhm")}) {
    ksrq_edit = addFilter(S("投保日期"), new DBDateEdit);
    ksrq_edit->setObjectName(QStringLiteral("ksrq_edit"));
    jsrq_edit = addFilter(S("至"), new DBDateEdit);
    jsrq_edit->setObjectName(QStringLiteral("jsrq_edit"));
    auto edit = [this](const char* label, const char* name) {
        auto* e = addFilter(S(label), new QLineEdit);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    bdhm_edit = edit("保单号码", "bdhm_edit");
    UpperCaseInput(bdhm_edit);
    tbr_edit = edit("投保人", "tbr_edit");
    dph_edit = edit("底盘号", "dph_edit");
    cbgs_edit = edit("承保公司", "cbgs_edit");
    dqts_edit = edit("到期天数", "dqts_edit");
    // The filter is a child of the edit, so Qt deletes the two together.
    dqts_edit->installEventFilter(new DaysFilter(dqts_edit));
    fgsh_edit = edit("销售网点", "fgsh_edit");

    // pages: the policies and the three statistics
    const ListTabPages pages =
        PutTabsOverGrid(this, "bsSkinPageControl1", {S("查询结果"), S("按日期"), S("按月份"), S("按承保公司")});
    Tabs = pages.tabs;
    stack_ = pages.stack;
    auto* results = new QWidget(stack_);
    auto* resultsLayout = new QVBoxLayout(results);
    resultsLayout->setContentsMargins(0, 0, 0, 0);
    grid()->setObjectName(QStringLiteral("cxGridDBTableView1"));
    const QVector<GridColumn> policyColumns =
        TitledColumns({{"fgsh", "销售网点"}, {"bdhm", "保单号码"}, {"sbr", "被保险人"}, {"tbr", "投保人"},
                   {"zt", "状态"},       {"cbgs", "承保公司"}, {"tbrq", "投保日期"}, {"jbrq", "结保日期"},
                   {"ss", "实收保费"},   {"htbh", "合同编号"}, {"jdrq", "建档日期"}, {"lxr", "联系人"},
                   {"lxdh", "联系电话"}, {"dph", "底盘号"},    {"cph", "车牌号"},   {"hj", "保费总计"},
                   {"yh", "优惠"}},
                  {{"bdhm", 130}, {"cbgs", 150}, {"dph", 160}});
    grid()->setColumns(policyColumns);
    grid()->addFooterSummary(SummaryItem(QStringLiteral("ss")));
    grid()->addFooterSummary(SummaryItem(QStringLiteral("hj")));
    resultsLayout->addWidget(grid(), 1);
    // Shares the data set and the column list with the visible grid but stays hidden; exportDialog
    // hands it to the export dialog.
    DBGrid1 = new DataGrid(results);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSet(dm->cds_bxdl);
    DBGrid1->setColumns(policyColumns);
    DBGrid1->setVisible(false);
    resultsLayout->addWidget(DBGrid1);
    // Pages go into the stack in Page order, results first, because the tab index is used directly
    // as the stack index.
    stack_->addWidget(results);
    // An alias of the list's own grid, so that StatGrids can be indexed by every Page value.
    StatGrids[Results] = grid();
    StatGrids[ByDay] = new DataGrid(stack_);
    StatGrids[ByDay]->setColumns(TitledColumns({{"tbrq", "投保日期"}, {"rqtbs", "投保数"}, {"rqhj", "合计保费"},
                                            {"rqss", "实收保费"}, {"ljpfje", "累计赔付金额"}}));
    StatGrids[ByMonth] = new DataGrid(stack_);
    StatGrids[ByMonth]->setColumns(TitledColumns({{"yf", "投保日期"}, {"yftbs", "投保数"}, {"yfhj", "合计保费"},
                                              {"yfss", "实收保费"}, {"ljpfje", "赔付金额累计"}}));
    StatGrids[ByInsurer] = new DataGrid(stack_);
    StatGrids[ByInsurer]->setColumns(TitledColumns({{"cbgs", "承保公司"}, {"cbgstbs", "投保数"},
                                                {"cbgshj", "合计保费"}, {"cbgsss", "实收保费"},
                                                {"ljpfje", "赔付累计金额"}}));
    // All three grids read cds_bxtj, so changing between statistics tabs has to run the new page's
    // statement and not just show another grid.
    for (int p : {ByDay, ByMonth, ByInsurer}) {
        StatGrids[p]->setObjectName(QStringLiteral("StatGrid%1").arg(p));
        StatGrids[p]->setDataSet(dm->cds_bxtj);
        stack_->addWidget(StatGrids[p]);
    }
    // Reacts to a tab chosen by the user. The click methods block this signal when they move the
    // tab themselves; without that, one button press would query twice.
    connect(Tabs, &QTabBar::currentChanged, this, [this](int i) {
        stack_->setCurrentIndex(i);
        RunGuarded([this, i] {
            if (i == Results)
                searchClick();
            else
                statisticsClick();
        });
    });

    // tool bar
    search_spbtn = addAction({.caption = S("检索"), .rightCode = QStringLiteral("B030101")}, [this] { searchClick(); });
    new_spbtn = addAction({.caption = S("新建"), .rightCode = QStringLiteral("B030102")}, [this] { newClick(); });
    open_spbtn = addAction({.caption = S("打开"), .rightCode = QStringLiteral("B030103")}, [this] { openClick(); });
    del_spbtn = addAction({.caption = S("删除"), .rightCode = QStringLiteral("B030104")}, [this] { deleteClick(); });
    sum_spbtn = addAction({.caption = S("统计"), .rightCode = QStringLiteral("B030105")},
                          [this] { statisticsClick(); });
    map_spbtn = addAction({.caption = S("图表"), .rightCode = QStringLiteral("B030106")}, [this] { chartClick(); });
    message_spbtn =
        addAction({.caption = S("短信"), .rightCode = QStringLiteral("B030107")}, [this] { messageClick(); });
    dq_spbtn = addAction({.caption = S("到期"), .rightCode = QStringLiteral("B030109")}, [this] { expiringClick(); });
    bsSkinSpeedButton1 =
        addAction({.caption = S("导出"), .rightCode = QStringLiteral("B030111")}, [this] { exportDialog(); });
    bsSkinSpeedButton5 = addAction({.caption = S("导出"), .rightCode = QStringLiteral("B030111")},
                                   [this] { exportFile(); });
    // Carries the same caption and right as bsSkinSpeedButton1, but calls exportFile, where the
    // other opens the export dialog.
    bsSkinSpeedButton5->setObjectName(QStringLiteral("bsSkinSpeedButton5"));
    // The key "bxdl" is the one firstShown loads the grid layout with, so the two must stay equal.
    btn_title = addAction({.caption = S("列")}, [this] { ChooseGridColumns(QStringLiteral("bxdl"), grid()); });
    close_spbtn = addCloseAction(S("关闭"));
    help_spbtn = addAction({.caption = S("帮助")}, [] {});
    // Runs the action and not openClick directly, so a double click takes the same route as the
    // button.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { open_spbtn->run(); });
    connect(DBGrid1, &DataGrid::titleClicked, this, [](const QString& field) {
        SortDataSetByColumn(dm->cds_bxdl, QString(), field);
    });
    // Both data sets live in dm and outlast this window, so they are closed along with it.
    releaseWhenClosed([] {
        dm->cds_bxdl->Close();
        dm->cds_bxtj->Close();
    });
}

Tbxdlf::~Tbxdlf() = default;

// Presets the range from the first of the month to today by the server's date: on 15 March 2024 it
// becomes 20240301 to 20240315. An operator with a branch gets it fixed in the outlet filter; an
// empty BranchCode leaves the filter open for typing.
void Tbxdlf::firstShown() {
    ListForm::firstShown();
    const QDate today = ServerToday();
    ksrq_edit->setValue(QDate(today.year(), today.month(), 1).toString(QStringLiteral("yyyyMMdd")));
    jsrq_edit->setValue(today.toString(QStringLiteral("yyyyMMdd")));
    fgsh_edit->setText(BranchCode);
    fgsh_edit->setReadOnly(!BranchCode.isEmpty());
    LoadGridLayout(QStringLiteral("bxdl"), grid());
}

// The cast holds because the tabs were created in the order of Page.
Tbxdlf::Page Tbxdlf::currentPage() const {
    return static_cast<Page>(Tabs->currentIndex());
}

// Composes the list query for the dealer. Policy number, holder, insurer and outlet are offered as
// conditions in both modes; the insured-date range, the chassis number and the operator's scope
// belong to the ordinary search only, and expiring_ chooses between the two. A policy number
// matches from its start, a chassis number anywhere within it.
QueryBuilder Tbxdlf::buildQuery() {
    QueryBuilder q(BxSql("policies"), {{QStringLiteral("jxsh"), DealerCode}});
    q.optional(QStringLiteral("bdhm like :bdhm"), QStringLiteral("bdhm"), StartsWith(bdhm_edit->text().trimmed()));
    q.optional(QStringLiteral("tbr = :tbr"), QStringLiteral("tbr"), ValueOrNull(tbr_edit->text()));
    q.optional(QStringLiteral("cbgs = :cbgs"), QStringLiteral("cbgs"), ValueOrNull(cbgs_edit->text()));
    q.optional(QStringLiteral("fgsh = :fgsh"), QStringLiteral("fgsh"), ValueOrNull(fgsh_edit->text()));
    if (expiring_) {
        // every policy of the dealer; with a number of days, those ending within them
        bool ok = false;
        // An empty field does not convert, ok stays false and no end-date condition is added. With
        // 30 entered on 1 March 2024 the condition becomes jbrq <= 20240331; as yyyyMMdd text,
        // dates compare in calendar order.
        const int days = dqts_edit->text().trimmed().toInt(&ok);
        if (ok)
            q.where(QStringLiteral("jbrq <= :dq"),
                    {{QStringLiteral("dq"), QDate::currentDate().addDays(days).toString(QStringLiteral("yyyyMMdd"))}});
    } else {
        // Both ends are included, so policies insured on the first and on the last day are found.
        q.where(QStringLiteral("tbrq between :d1 and :d2"),
                {{QStringLiteral("d1"), ksrq_edit->value()}, {QStringLiteral("d2"), jsrq_edit->value()}});
        q.optional(QStringLiteral("dph like :dph"), QStringLiteral("dph"), Contains(dph_edit->text().trimmed()));
        // The dealer column stays empty because the statement already takes the dealer as jxsh;
        // the scope works on the salesperson column xsy.
        ScopeToOperator(q, {.dealerColumn = QString(), .salespersonColumns = {QStringLiteral("xsy")}});
    }
    // The policy number settles the order among policies insured on the same day.
    q.orderBy(QStringLiteral("tbrq, bdhm"));
    return q;
}

// Clears expiring_ first so that the date range applies, then brings the results page forward from
// whichever tab is showing.
void Tbxdlf::searchClick() {
    expiring_ = false;
    if (Tabs->currentIndex() != Results) {
        // With the signal blocked the tab handler does not run, so the stack has to be switched by
        // hand as well.
        const QSignalBlocker block(Tabs);
        Tabs->setCurrentIndex(Results);
        stack_->setCurrentIndex(Results);
    }
    search();
}

// The same path as searchClick, but with expiring_ set while the query is built.
void Tbxdlf::expiringClick() {
    expiring_ = true;
    if (Tabs->currentIndex() != Results) {
        const QSignalBlocker block(Tabs);
        Tabs->setCurrentIndex(Results);
        stack_->setCurrentIndex(Results);
    }
    search();
    // The flag covers this one search; a later buildQuery uses the date range again.
    expiring_ = false;
}

// Shows the editor on the current row of the shared data set. Callers must already have loaded the
// whole policy row and put it into insert or edit state, as newClick and openClick do.
void Tbxdlf::showPolicy(const QString& openMode) {
    ClientDataSet* ds = dataSet();
    FormRequest request{.className = QStringLiteral("Tbxnrf"),
                        .openMode = openMode,
                        .properties = {{QStringLiteral("CallerName"), QStringLiteral("bxdlf")}}};
    const QString zt = PolicyText(ds, "zt");
    // The status decides what the editor allows: 1 can only be revoked, 2 allows none of the three
    // steps, and other values keep the editor's own defaults. Buttons are named by the captions
    // Tbxnrf gives them, so a caption changed there must be changed here.
    if (openMode != QLatin1String("new")) {
        if (zt == QLatin1String("1")) {
            request.disabled = {S("保存"), S("确认")};
            request.enabled = {S("撤销")};
        } else if (zt == QLatin1String("2")) {
            request.disabled = {S("保存"), S("确认"), S("撤销")};
        }
    }
    ShowFormModal(request);
    // The editor may close with an open edit or unapplied changes. The list uses the same data
    // set, so both are dropped before it is searched again.
    if (ds->State() != dsBrowse) ds->Cancel();
    if (ds->ChangeCount() > 0) ds->CancelUpdates();
    searchClick();
}

// Needs an open list, so it runs the search action once and gives up if the data set is still
// closed. Only the customer type and the dates are preset here; dealer, branch, creation date and
// status are filled in by the editor when a new policy is saved.
void Tbxdlf::newClick() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active()) search_spbtn->run();
    if (!ds->Active()) return;
    // The end date is the server's date a year on (29 February becomes 28 February).
    const QString today = ServerToday().toString(QStringLiteral("yyyyMMdd"));
    // The editor works on the whole policy row; the list is searched again when it closes.
    OpenWith(*ds, BxSql("policy_none"));
    ds->Append();
    SetPolicyText(ds, "khlx", S("新保客户"));
    SetPolicyText(ds, "tbrq", today);
    SetPolicyText(ds, "jfrq", today);
    SetPolicyText(ds, "jbrq", PolicyEndDate(today));
    showPolicy(QStringLiteral("new"));
}

// The policy number is read from the list row while the arguments are evaluated, before OpenWith
// replaces that row.
void Tbxdlf::openClick() {
    ClientDataSet* ds = dataSet();
    if (!HasRows(ds)) return;
    // The editor works on the whole policy row; the list is searched again when it closes.
    OpenWith(*ds, BxSql("policy"), {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("bdhm"), PolicyText(ds, "bdhm")}});
    // The policy may have gone since the list was read; the list is then refreshed and no editor
    // opens.
    if (!HasRows(ds)) return searchClick();
    ds->Edit();
    showPolicy(QStringLiteral("edit"));
}

void Tbxdlf::deleteClick() {
    ClientDataSet* ds = dataSet();
    if (!HasRows(ds)) return;
    // A text comparison: "1" and "2" are refused, while "0" and an empty status, which sorts
    // before "0", may be deleted.
    if (PolicyText(ds, "zt") > QLatin1String("0")) {
        Say(S("该保单已确认不能删除。"));
        return;
    }
    if (!AskYes(S("确认要删除该保险信息吗？"))) return;
    // The policy and its rebate receipts go together; the server keeps a confirmed policy.
    const Params values{{QStringLiteral("jxsh"), DealerCode},
                        {QStringLiteral("bdhm"), PolicyText(ds, "bdhm")},
                        {QStringLiteral("pzh"), PolicyText(ds, "bdhm")},
                        {QStringLiteral("zy"), PolicyText(ds, "dph")}};
    // The policy number serves as bdhm and as pzh, the chassis number as zy; ParamsUsedBy picks
    // from the common set for each statement.
    const SqlBatch batch{{BxSql("delete_policy"), ParamsUsedBy(BxSql("delete_policy"), values)},
                         {BxSql("delete_rebate_receipts"), ParamsUsedBy(BxSql("delete_rebate_receipts"), values)}};
    // The batch can run without error and still leave a confirmed policy in place, so the policy
    // is looked up again; finding it counts as a failed deletion.
    if (!RunInOneTransaction(batch) ||
        QueryHasRows(BxSql("policy"), {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("bdhm"), PolicyText(ds, "bdhm")}})) {
        Say(S("删除失败"));
        return;
    }
    refresh();
}

// From the results page it moves to the day statistics; on a statistics page it reads that page's
// figures again.
void Tbxdlf::statisticsClick() {
    if (Tabs->currentIndex() == Results) {
        const QSignalBlocker block(Tabs);
        Tabs->setCurrentIndex(ByDay);
        stack_->setCurrentIndex(ByDay);
    }
    const StatsPage& page = kStats[Tabs->currentIndex()];
    // Only the date range and the outlet reach the statistics. The other filters of the panel have
    // no effect here.
    OpenWith(*dm->cds_bxtj, BxSql(page.statement),
             {{QStringLiteral("jxsh"), DealerCode},
              {QStringLiteral("d1"), ksrq_edit->value()},
              {QStringLiteral("d2"), jsrq_edit->value()},
              {QStringLiteral("fgsh"), fgsh_edit->text().trimmed()}});
}

// Draws the statistics already loaded in cds_bxtj; it runs no statement itself, so without rows it
// does nothing.
void Tbxdlf::chartClick() {
    const int p = Tabs->currentIndex();
    if (p == Results || !HasRows(dm->cds_bxtj)) return;
    const StatsPage& page = kStats[p];
    // These shared chart settings are filled in before the chart window is created and bound to
    // the data.
    ChartLabelField = QLatin1String(page.labelField);
    ChartTitle = S(page.title);
    ChartCountField = QLatin1String(page.countField);
    ChartAmountField = QLatin1String(page.amountField);
    Tchatf chart(this);
    chart.setWindowTitle(ChartTitle);
    chart.SetFootText(ChartTitle);
    chart.BindDataSet(dm->cds_bxtj);
    chart.valuePanel->setVisible(true);
    chart.rb_amount->setText(S("实收保费"));
    chart.rb_count->setText(S("投保数"));
    // Only a count and an amount field are supplied for a page, so the choice of an average is
    // hidden.
    chart.rb_average->setVisible(false);
    ExecModal(chart);
}

// Collects the numbers of the whole list into cds_phone, then opens the message dialog with the
// current row's number as recipient.
void Tbxdlf::messageClick() {
    ClientDataSet* ds = dataSet();
    if (!HasRows(ds)) return;
    // Read before the loop, which moves the cursor off the row the operator had chosen.
    const QString mobile = PolicyText(ds, "lxdh"), bdhm = PolicyText(ds, "bdhm");
    ClientDataSet* phones = dm->cds_phone;
    if (!phones->Active()) phones->CreateDataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const QString number = PolicyText(ds, "lxdh");
        // Numbers that cannot take a text message are passed over, so cds_phone may end up shorter
        // than the list.
        if (!IsTextMessageNumber(number)) continue;
        phones->Append();
        SetPolicyText(phones, "phone", number);
        phones->Post();
    }
    // Puts the cursor back on the operator's row by its policy number.
    ds->Locate(QStringLiteral("bdhm"), bdhm);
    ShowFormModal({.className = QString::fromLatin1(kTextMessageDialog),
                   .properties = {{QStringLiteral("SmsAccountKey"), DealerCode},
                                  {QStringLiteral("RecipientMobile"), mobile}}});
}

// Works on the results page only, and only with rows in the list.
void Tbxdlf::exportDialog() {
    if (currentPage() != Results || !HasRows(dataSet())) return;
    Tshuchu_f dialog;
    dialog.ExecuteExport(DBGrid1, QStringLiteral("bxdl"), S("保险代理"));
}

void Tbxdlf::exportFile() {
    if (currentPage() != Results || !HasRows(dataSet())) return;
    // Takes the visible grid, whose columns the operator can arrange, where exportDialog takes the
    // fixed DBGrid1.
    ExportGridToFile(dataSet(), grid());
}

} // namespace tarvik
