/*
 * Lets a user search contracts and their decoration lines on tabs, then open one contract to
 * change its lines. The list form builds each query from shared filter boxes and fills the dataset
 * behind the visible tab. Opening a row loads that contract's own and centre lines first, then
 * shows the modal change form, which binds to those datasets and does not query them itself. Edits
 * in the change form stay on the client until its save sends contract, decoration lines and centre
 * lines together. The general dataset cds_pub is shared by both forms: it holds the maker list in
 * one and the centre's sales in the other.
 */
#include "decorations/xshtzh.h"

#include "contracts/xsht.h"
#include "core/datam.h"
#include "core/dispatch.h"
#include "core/listtabs.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/siteprofiles.h"
#include "decorations/htzhxz.h"
#include "decorations/xszsbj.h"
#include "decorations/zsrules.h"
#include "decorations/zssql.h"
#include "platform/data/applytogether.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/gridexport.h"
#include "pricing/pricetree.h"
#include "pricing/pricingui.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// This exact text is both what the list shows in a selected row and what setMarkedState compares
// with to find the rows to process, so the two uses must stay the same.
const QString kMark = QStringLiteral("√");

bool centreSite() {
    // Decides on both forms whether the centre tab is visible. The tab and its widgets are built
    // either way and only hidden.
    return CurrentSiteProfile().decorationCentre;
}

// The parent owns the dataset, so it goes away with the form. It borrows the server connection of
// cds_pub, which must therefore be set up before a form is created.
ClientDataSet* ownDataSet(const char* name, QObject* parent) {
    auto* ds = new ClientDataSet(QLatin1String(name), parent);
    ds->SetRemoteServer(dm->cds_pub->RemoteServer());
    ds->SetProviderName(QStringLiteral("dsp_tmp2"));
    // A row the server refuses is shown to the user in a message with its reason, and the
    // reporting routine's answer decides what happens to that row.
    ds->OnReconcileError = [](ClientDataSet& d, const QString& message, RowChange::Kind kind) {
        return ReportRejectedRow(RejectReport::ShowMessage, d, message, kind);
    };
    return ds;
}

// The centre lines' computed list total and their status text.
void declareCentreLines(ClientDataSet* ds) {
    // The total is a calculated field, so it follows edits on the client and has no stored
    // counterpart to keep in step.
    ds->AddCalcField(QStringLiteral("xsjhj"), FieldType::Float, 0, S("销售价合计"));
    ds->OnCalcFields = [](ClientDataSet& d) {
        const Field& xsj = d.FieldByName(QStringLiteral("xsj"));
        const Field& sl = d.FieldByName(QStringLiteral("sl"));
        Field& total = d.FieldByName(QStringLiteral("xsjhj"));
        // A missing price or quantity leaves the total blank rather than zero, so an incomplete
        // line can be told from a free one. A price of 120 and a quantity of 3 give 360; 120 with
        // no quantity gives a blank.
        if (xsj.IsNull() || sl.IsNull())
            total.Clear();
        else
            total.SetAsFloat(xsj.AsFloat() * sl.AsFloat());
    };
    // Only the display is translated. The field keeps its code, which firstShown of the change
    // form relies on when it compares with "2". Codes other than "1" and "2" are shown as they
    // are.
    ds->DeclareField(QStringLiteral("zt")).SetDisplayDecoder([](const QVariant& v) {
        const QString code = v.toString().trimmed();
        return code == QLatin1String("1") ? S("未审核") : code == QLatin1String("2") ? S("已审核") : code;
    });
}

QVector<GridColumn> centreLineColumns() {
    // The first column carries the selection mark: the fgsh field of these rows is headed 选中 and
    // is written by ToggleMark and MarkAll.
    return {{"fgsh", S("选中")},       {"htbh", S("合同编号")},   {"yhmc", S("客户名称")}, {"cx", S("车系")},
            {"xsdh", S("销售单号")},   {"xssj", S("销售时间")},   {"jssj", S("结算日期")}, {"dph", S("车架号")},
            {"zsdm", S("商品编号")},   {"mc", S("商品名称")},     {"sl", S("数量")},       {"dj", S("成本价")},
            {"zkj", S("销售价")},      {"zslb", S("销售类别")},   {"dzdh", S("对账单号")}, {"sfck", S("是否出库")},
            {"zt", S("状态")},         {"shr", S("审核人")},      {"shsj", S("审核时间")}};
}

// A date and time as the centre writes it, as fourteen digits.
QString fourteenDigits(const QString& text) {
    // Separators are dropped, then the digits are cut or filled with zeros on the right.
    // "2024-03-05 14:07:09" becomes 20240305140709, a bare "2024-03-05" becomes 20240305000000,
    // and an empty text becomes fourteen zeros.
    QString digits;
    for (const QChar c : text)
        if (c.isDigit()) digits += c;
    return digits.left(14).leftJustified(14, QLatin1Char('0'));
}

} // namespace

// --- the list

Txshtzhf::Txshtzhf()
    : ListForm({.formName = QStringLiteral("xshtzhf"),
                .caption = S("合同装潢"),
                .dataSet = dm->cds_xsht,
                .layoutKey = QStringLiteral("xshtzh"),
                .keyFields = QStringLiteral("htbh")}) {
    // The lines of the one contract being opened. They are kept apart from cds_tj, which holds the
    // searched list of centre lines across contracts, so opening a contract does not disturb that
    // list.
    cds_xshtzh = ownDataSet("cds_xshtzh", this);
    declareCentreLines(cds_xshtzh);
    cds_tj = ownDataSet("cds_tj", this);
    // A date range keeps its check box and both dates in one cell of the query panel.
    auto dateFilter = [this](const QString& label, QCheckBox*& check, DBDateEdit*& from, DBDateEdit*& to,
                             const char* name, bool on) {
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        check = new QCheckBox(label, row);
        // Object names are derived from one stem: "qyrq" gives qyrq_chk, qyrq1 and qyrq2. The
        // references passed in are the form's members, filled here so that the query code can read
        // them.
        check->setObjectName(QLatin1String(name) + QStringLiteral("_chk"));
        check->setChecked(on);
        from = new DBDateEdit(row);
        from->setObjectName(QLatin1String(name) + QStringLiteral("1"));
        to = new DBDateEdit(row);
        to->setObjectName(QLatin1String(name) + QStringLiteral("2"));
        h->addWidget(check);
        h->addWidget(from, 1);
        h->addWidget(new QLabel(S("至"), row));
        h->addWidget(to, 1);
        addFilter(QString(), row);
    };
    // The signing date starts ticked and the invoice date unticked, so with the default dates set
    // below the first search covers contracts signed this month.
    dateFilter(S("签约日期"), qyrq_chk, qyrq1, qyrq2, "qyrq", true);
    dateFilter(S("开票日期"), kprq_chk, kprq1, kprq2, "kprq", false);
    auto edit = [this](const QString& label, const char* name) {
        auto* e = addFilter(label, new QLineEdit);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    yhmc_edit = edit(S("客户名称"), "yhmc_edit");
    xsy_edit = edit(S("销售员"), "xsy_edit");
    htbh_edit = edit(S("合同编号"), "htbh_edit");
    fgsh_edit = edit(S("销售网点"), "fgsh_edit");
    dph_edit = edit(S("底盘号"), "dph_edit");
    zt_cmb = NamedFilter(this, S("状态"), new QComboBox, "zt_cmb");
    // These captions are also the lookup keys in addContractTerms. A caption changed here but not
    // there would silently stop filtering.
    zt_cmb->addItems({S("所有"), S("未确认"), S("已确认"), S("已开票"), S("已检查"), S("已交车"), S("已退车"), S("已退款"),
                      S("已作废")});
    gclx_cmb = NamedFilter(this, S("购车类型"), new QComboBox, "gclx_cmb");
    gclx_cmb->addItems({S("所有"), S("现车"), S("订车")});

    SearchAction =
        addAction({.caption = S("检索"), .rightCode = QStringLiteral("B020501")}, [this] { SearchClick(); });
    HelpAction = addAction({.caption = S("帮助")}, [] {});
    CloseAction = addCloseAction(S("关闭"));
    OpenAction = addAction({.caption = S("打开"), .rightCode = QStringLiteral("B020502")}, [this] { OpenClick(); });
    ExportAction = addAction({.caption = S("导出")}, [this] { ExportClick(); });
    // Used by SearchClick for the result of whichever tab was searched.
    countText = [](int rows) { return S("共计[ ") + QString::number(rows) + S(" ]份记录"); };

    grid()->setColumns({{"htbh", S("合同编号")}, {"yhmc", S("客户名称")}, {"xsy", S("销售员")},
                        {"qyrq", S("签约日期")}, {"kprq", S("开票日期")}, {"cx", S("车系")},
                        {"xh", S("车型")},       {"clys", S("颜色")},     {"dph", S("底盘号")},
                        {"zsf", S("购买装潢费")}, {"zszsf", S("赠送装潢费")}, {"zsfhj", S("装潢费合计")},
                        {"zsfhjcb", S("装潢费成本")}, {"jpxsdh", S("销售单号")}, {"fgsh", S("销售网点")}});
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });

    // The tab order, the order in which pages are added to stack_ and the tab constants tested in
    // SearchClick must agree, because the tab index is passed straight on as the page index.
    const ListTabPages pages = PutTabsOverGrid(this, "Tabs", {S("合同"), S("原厂精品"), S("中心精品")});
    Tabs = pages.tabs;
    stack_ = pages.stack;
    stack_->addWidget(grid());
    makerGrid = new DataGrid(stack_);
    makerGrid->setObjectName(QStringLiteral("makerGrid"));
    // This grid shows the shared cds_pub. The change form loads the centre's sales into the same
    // dataset and closes it on leaving, so the maker list has to be searched again after a
    // contract was opened.
    makerGrid->setDataSet(dm->cds_pub);
    makerGrid->setColumns({{"htbh", S("合同编号")},   {"yhmc", S("客户名称")},   {"xsy", S("销售员")},
                           {"qyrq", S("签约日期")},   {"kprq", S("开票日期")},   {"jcrq", S("交车日期")},
                           {"zsdm", S("装潢编码")},   {"mc", S("装潢名称")},     {"sl", S("数量")},
                           {"cb", S("成本价")},       {"cbhj", S("成本合计")},   {"zdxsjhj", S("最低售价合计")},
                           {"xsjhj", S("原价合计")},  {"zkjhj", S("结算价合计")}, {"ml", S("毛利")},
                           {"zdcj", S("最低售价差额")}, {"xscj", S("原价差额")}});
    stack_->addWidget(makerGrid);
    auto* centre = new QWidget(stack_);
    auto* centreLayout = new QVBoxLayout(centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    auto* centreFilters = new QHBoxLayout;
    centreLayout->addLayout(centreFilters);
    jsrq_chk = new QCheckBox(S("结算日期"), centre);
    jsrq_chk->setObjectName(QStringLiteral("jsrq_chk"));
    jsrq_chk->setChecked(true);
    jsrq1 = new DBDateEdit(centre);
    jsrq1->setObjectName(QStringLiteral("jsrq1"));
    jsrq2 = new DBDateEdit(centre);
    jsrq2->setObjectName(QStringLiteral("jsrq2"));
    dzdh_edit = new QLineEdit(centre);
    dzdh_edit->setObjectName(QStringLiteral("dzdh_edit"));
    all_chk = new QCheckBox(S("全选"), centre);
    all_chk->setObjectName(QStringLiteral("all_chk"));
    centreFilters->addWidget(jsrq_chk);
    centreFilters->addWidget(jsrq1);
    centreFilters->addWidget(new QLabel(S("至"), centre));
    centreFilters->addWidget(jsrq2);
    centreFilters->addWidget(new QLabel(S("对账单号"), centre));
    centreFilters->addWidget(dzdh_edit);
    // Builds an action and its button in one go and adds the button to the filter row, so the
    // order of these calls is the order on screen. The hint is set on both action and button. An
    // empty right code, as for the update button, names no right.
    auto button = [&](const QString& caption, const QString& hint, const QString& right, std::function<void()> body) {
        auto* a = new FormAction({.caption = caption, .rightCode = right}, std::move(body), this);
        a->setToolTip(hint);
        QAbstractButton* b = a->makeButton(centre);
        b->setToolTip(hint);
        centreFilters->addWidget(b);
        return a;
    };
    UpdateAction = button(S("更新"), S("从精品中心更新对账单号"), QString(), [this] { UpdateClick(); });
    ApproveAction = button(S("审核"), S("审核中心精品"), QStringLiteral("B020505"), [this] { ApproveClick(); });
    UndoAction = button(S("撤销"), S("撤销中心精品"), QStringLiteral("B020506"), [this] { UndoClick(); });
    centreFilters->addWidget(all_chk);
    centreFilters->addStretch();
    centreGrid = new DataGrid(centre);
    centreGrid->setObjectName(QStringLiteral("centreGrid"));
    centreGrid->setDataSet(cds_tj);
    centreGrid->setColumns(centreLineColumns());
    centreLayout->addWidget(centreGrid, 1);
    stack_->addWidget(centre);
    // The slots run inside RunGuarded because Qt does not support exceptions leaving a slot, and
    // dataset edits can throw.
    connect(centreGrid, &DataGrid::rowDoubleClicked, this, [this] { RunGuarded([this] { ToggleMark(); }); });
    connect(all_chk, &QCheckBox::toggled, this, [this](bool on) { RunGuarded([this, on] { MarkAll(on); }); });
    // The tab is hidden, not removed, so the indexes of the tabs and the pages in stack_ keep
    // matching.
    Tabs->setTabVisible(CentreAccessories, centreSite());
    connect(Tabs, &QTabBar::currentChanged, stack_, &QStackedWidget::setCurrentIndex);

    // Ranges default to the first of the month up to today by the server's clock, not the
    // workstation's. On 17 May 2024 this gives 20240501 to 20240517.
    const QDate today = ServerToday();
    const QString first = QDate(today.year(), today.month(), 1).toString(QStringLiteral("yyyyMMdd"));
    const QString last = today.toString(QStringLiteral("yyyyMMdd"));
    for (DBDateEdit* from : {qyrq1, kprq1, jsrq1})
        from->setValue(first);
    for (DBDateEdit* to : {qyrq2, kprq2, jsrq2})
        to->setValue(last);
    // With a branch code set, the branch box is filled and locked. addContractTerms reads the box,
    // so the user's searches stay within that branch.
    if (!BranchCode.isEmpty()) {
        fgsh_edit->setText(BranchCode);
        fgsh_edit->setReadOnly(true);
    }
    // cds_pub belongs to the data module and outlives this form, so it is closed explicitly. The
    // form's own two datasets are its children and go with it.
    releaseWhenClosed([] { dm->cds_pub->Close(); });
}

Txshtzhf::~Txshtzhf() = default;

void Txshtzhf::firstShown() {
    if (QWidget* w = subWindow()) w->showMaximized();
}

// Adds the filter conditions common to the three tabs. The alias must include its dot: "h." turns
// zt into h.zt for the joined line queries, while an empty alias serves the plain contract query.
// Parameter names stay without alias, so they must not clash with those the caller binds.
void Txshtzhf::addContractTerms(QueryBuilder& q, const QString& alias) const {
    const QString a = alias;
    if (qyrq_chk->isChecked()) q.dateRange(a + QStringLiteral("qyrq"), qyrq1->value(), qyrq2->value());
    if (kprq_chk->isChecked()) q.dateRange(a + QStringLiteral("kprq"), kprq1->value(), kprq2->value());
    if (!BranchCode.isEmpty()) AddEqualsTerm(q, a + QStringLiteral("fgsh"), QStringLiteral("fgsh"), fgsh_edit->text());
    AddContainsTerm(q, a + QStringLiteral("yhmc"), QStringLiteral("yhmc"), yhmc_edit->text());
    AddEqualsTerm(q, a + QStringLiteral("xsy"), QStringLiteral("xsy"), xsy_edit->text());
    AddEqualsTerm(q, a + QStringLiteral("htbh"), QStringLiteral("htbh"), htbh_edit->text());
    AddContainsTerm(q, a + QStringLiteral("dph"), QStringLiteral("dph"), dph_edit->text());
    // Maps the caption shown in the combo box to the stored code: 已开票 is searched as "2", 已作废 as
    // "9".
    static const QHash<QString, QString> states{{S("未确认"), "0"}, {S("已确认"), "1"}, {S("已开票"), "2"},
                                                {S("已检查"), "3"}, {S("已交车"), "4"}, {S("已退车"), "5"},
                                                {S("已退款"), "6"}, {S("已作废"), "9"}};
    // 所有 has no entry in the map, so choosing it adds no condition.
    if (states.contains(zt_cmb->currentText()))
        q.where(a + QStringLiteral("zt = :zt"), {{QStringLiteral("zt"), states.value(zt_cmb->currentText())}});
    if (gclx_cmb->currentText() != S("所有"))
        q.where(a + QStringLiteral("gclx = :gclx"), {{QStringLiteral("gclx"), gclx_cmb->currentText()}});
}

// Supplies the query for the contracts tab; the two line tabs build theirs in SearchClick. The
// dealer code is bound from the start, so the filters can only narrow the result within one
// dealer.
QueryBuilder Txshtzhf::buildQuery() {
    QueryBuilder q(ZsSql("contracts"), {{QStringLiteral("jxsh"), DealerCode}});
    addContractTerms(q, QString());
    q.orderBy(QStringLiteral("htbh"));
    return q;
}

// Searches only for the visible tab; the other tabs keep what they last loaded. The filters at the
// top apply to each tab, while the settlement date and statement number apply to the centre tab
// alone.
void Txshtzhf::SearchClick() {
    BusyScope busy(this);
    int rows = 0;
    switch (Tabs->currentIndex()) {
    case Contracts:
        SetUpContractRecord();
        search();
        // The dataset may still be closed after the search, and then the count shown is 0.
        rows = dm->cds_xsht->Active() ? dm->cds_xsht->RecordCount() : 0;
        break;
    case CentreAccessories: {
        // Signals are blocked while the box is cleared. Otherwise its toggled signal would run
        // MarkAll(false) and edit each row of the old result just before it is replaced.
        all_chk->blockSignals(true);
        all_chk->setChecked(false);
        all_chk->blockSignals(false);
        QueryBuilder q(ZsSql("centre_lines"), {{QStringLiteral("jxsh"), DealerCode}});
        // In both line queries "h." is the prefix for contract columns and "z." the one for line
        // columns, so the names here must match the aliases in the stored SQL.
        addContractTerms(q, QStringLiteral("h."));
        // Settled on the first day from its start, on the last day until its end.
        if (jsrq_chk->isChecked()) q.stampRange(QStringLiteral("z.jssj"), jsrq1->value(), jsrq2->value());
        AddContainsTerm(q, QStringLiteral("z.dzdh"), QStringLiteral("dzdh"), dzdh_edit->text());
        q.orderBy(QStringLiteral("z.htbh, z.xsdh, z.zsdm"));
        OpenWith(*cds_tj, q.sql(), q.params());
        rows = cds_tj->RecordCount();
        break;
    }
    case MakerAccessories: {
        QueryBuilder q(ZsSql("maker_lines"), {{QStringLiteral("jxsh"), DealerCode}});
        addContractTerms(q, QStringLiteral("h."));
        q.orderBy(QStringLiteral("z.htbh, z.zsdm"));
        OpenWith(*dm->cds_pub, q.sql(), q.params());
        rows = dm->cds_pub->RecordCount();
        break;
    }
    }
    countLabel()->setText(countText(rows));
    countLabel()->show();
}

// Works on the current row of the contract list. Both sets of lines are loaded before the form is
// built, since the form only binds its grids to datasets already filled.
void Txshtzhf::OpenClick() {
    ClientDataSet* contracts = dm->cds_xsht;
    if (!HasRows(contracts)) return;
    const QString htbh = contracts->FieldByName(QStringLiteral("htbh")).AsString().trimmed();
    OpenWith(*cds_xshtzh, ZsSql("centre_lines_of_contract"), {{QStringLiteral("htbh"), htbh}});
    LoadContractLines(htbh);
    // Closing the form also closes cds_xshtzh, so each opening starts from a fresh load.
    Txshtzhxgf change(cds_xshtzh, this);
    ExecModal(change);
}

void Txshtzhf::ExportClick() {
    // Export follows the visible tab, with the contract grid as the fallback. An empty or closed
    // list exports nothing and shows no message.
    DataGrid* shown = Tabs->currentIndex() == MakerAccessories    ? makerGrid
                      : Tabs->currentIndex() == CentreAccessories ? centreGrid
                                                                  : grid();
    if (HasRows(shown->dataSet())) ExportGridToFile(shown->dataSet(), shown);
}

void Txshtzhf::ToggleMark() {
    if (!HasRows(cds_tj)) return;
    Field& mark = cds_tj->FieldByName(QStringLiteral("fgsh"));
    const QString now = mark.AsString().trimmed();
    // A cell holding anything other than the mark or blank is left alone, so a real value in this
    // field is not overwritten by a double click.
    if (now != kMark && !now.isEmpty()) return;
    EditRow(*cds_tj);
    mark.SetAsString(now == kMark ? QString() : kMark);
    // The mark is posted to the client dataset only. Nothing here applies cds_tj to the server, so
    // selections last until the list is reloaded.
    cds_tj->Post();
}

void Txshtzhf::MarkAll(bool on) {
    if (!HasRows(cds_tj)) return;
    for (cds_tj->First(); !cds_tj->Eof(); cds_tj->Next()) {
        EditRow(*cds_tj);
        cds_tj->FieldByName(QStringLiteral("fgsh")).SetAsString(on ? kMark : QString());
        cds_tj->Post();
        // Lets the window repaint while a long list is being marked.
        QApplication::processEvents();
    }
    cds_tj->First();
}

// Approval and undo share this loop and differ in the SQL and its parameters. Each marked row is
// sent as a statement of its own, not as one transaction: if the second of three fails, its error
// is shown, the first stays done and the third is still tried.
void Txshtzhf::setMarkedState(const char* question, bool approve) {
    if (!HasRows(cds_tj)) return;
    if (MessageBox(S(question), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) return;
    QString date, time;
    // The server time is read once before the loop, so rows approved in one go carry the same
    // stamp.
    GetServerDate(&date, &time);
    int marked = 0;
    for (cds_tj->First(); !cds_tj->Eof(); cds_tj->Next()) {
        if (cds_tj->FieldByName(QStringLiteral("fgsh")).AsString().trimmed() != kMark) continue;
        ++marked;
        auto text = [this](const char* f) { return cds_tj->FieldByName(QLatin1String(f)).AsString().trimmed(); };
        // A centre line is identified by contract, product code and sales order together. One
        // contract can hold the same product from two orders, so the order number is needed to hit
        // the right line.
        Params key{{QStringLiteral("htbh"), text("htbh")},
                   {QStringLiteral("zsdm"), text("zsdm")},
                   {QStringLiteral("xsdh"), text("xsdh")}};
        // The approver and the time are bound only for approval; the undo statement gets just the
        // three key values.
        if (approve) {
            key.push_back({QStringLiteral("shr"), OperatorName});
            key.push_back({QStringLiteral("shsj"), date + time});
        }
        QString error;
        if (!RunReporting([&] { ExecuteWith(*dm->cds_tmp, ZsSql(approve ? "centre_line_approve" : "centre_line_undo"),
                                            key); },
                          error))
            MessageBox((approve ? S("信息审核失败，错误原因：") : S("信息撤销失败，错误原因：")) + error, S("提示"),
                       MsgIcon::Information);
    }
    // With nothing marked there was nothing to change, so the method leaves before the requery.
    if (marked == 0) {
        MessageBox(S("   信息没有选中!   "), S("提示"), MsgIcon::Information);
        return;
    }
    // Rereads the list to show the new states. The updates are already done by now, so a failure
    // here is logged and not reported as a failed approval.
    try {
        ReopenQuietly(*cds_tj);
    } catch (...) {
        LogCaught();
    }
}

void Txshtzhf::ApproveClick() {
    setMarkedState("中心精品信息审核后将不能修改,确认要审核选中的信息吗？", true);
}

void Txshtzhf::UndoClick() {
    setMarkedState("确认要撤销选中的中心精品信息吗？", false);
}

// Runs one statement for the whole dealer, whatever is marked or filtered. The open list is not
// reread here, so new numbers appear with the next search.
void Txshtzhf::UpdateClick() {
    QString error;
    if (!RunReporting([&] { ExecuteWith(*dm->cds_tmp, ZsSql("centre_statement_numbers"),
                                        {{QStringLiteral("jxsh"), DealerCode}}); },
                      error))
        MessageBox(S("合同装潢更新对账单号失败，错误原因：") + error, S("提示"), MsgIcon::Information);
}

// --- the change form

namespace {

// A box that shows a contract column and, dropped down, lists the values of the active price list,
// without changing the contract.
class ListingBox : public QComboBox {
  public:
    ListingBox(ClientDataSet* contract, const QString& field, const QString& priceColumn, QWidget* parent)
        : QComboBox(parent), contract_(contract), field_(field), column_(priceColumn) {
        setObjectName(field);
        // Picking a value puts the stored one back at once, which is what makes the list for
        // viewing only.
        connect(this, &QComboBox::activated, this, [this] { showStored(); });
    }
    void showStored() {
        // Reduces the box to a single item, the contract's value, or a blank when there is no
        // contract row.
        const QString stored = HasLines(contract_) ? contract_->FieldByName(field_).AsString().trimmed() : QString();
        clear();
        addItem(stored);
        setCurrentIndex(0);
    }
    void showPopup() override {
        // Starting again from the single stored item keeps values from an earlier opening from
        // piling up. The prices are read each time, so a changed list shows without reopening the
        // form. The stored value can appear twice, once on top and once in the list.
        showStored();
        RunGuarded([this] { addItems(PriceValues({.column = column_})); });
        QComboBox::showPopup();
    }

  private:
    // Borrowed from the data module, not owned. It must outlive the box.
    ClientDataSet* contract_;
    QString field_, column_;
};

QVector<GridColumn> saleColumns() {
    QVector<GridColumn> c;
    // These names serve as field name and heading alike. TakeCentreSale reads the fields by the
    // same texts, so a name changed here or in the SQL must be changed there too.
    for (const char* f : {"销售类型", "销售类别", "销售单号", "销售时间", "商品编号", "商品名称", "销售数量", "成本价",
                          "销售价", "销售金额合计", "车架号", "客户名称", "结算日期", "对账单号", "是否出库"})
        c << GridColumn(QString::fromUtf8(f), QString::fromUtf8(f));
    return c;
}

} // namespace

// The centre lines are borrowed from the list form, which must have opened them. The header edits
// bind to the current row of cds_xsht, so that row must not move while this form is up.
Txshtzhxgf::Txshtzhxgf(ClientDataSet* centre, QWidget* parent) : EntryForm(parent), centreLines(centre) {
    setObjectName(QStringLiteral("xshtzhxgf"));
    setWindowTitle(S("销售合同装潢修改"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowTitleHint);
    setCloseQuestionEnabled(false);
    ClientDataSet* xsht = dm->cds_xsht;
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    SaveAction = AddToolAction(this, bar, S("保存"), [this] { SaveClick(); });
    CloseAction = AddToolAction(this, bar, S("关闭"), [this] { reject(); });
    auto* header = new QGridLayout;
    layout->addLayout(header);
    int n = 0;
    auto field = [&](const char* name, const char* label, bool readOnly) {
        auto* e = new DBEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setDataField(xsht, QLatin1String(name));
        e->setReadOnly(readOnly);
        // Four fields fit in a row, each taking a label column and an edit column. The sixth field
        // has n = 5 and lands in row 1, columns 2 and 3. The listing boxes advance the same
        // counter, so the order of calls sets the layout.
        header->addWidget(new QLabel(S(label), this), n / 4, (n % 4) * 2, Qt::AlignRight);
        header->addWidget(e, n / 4, (n % 4) * 2 + 1);
        ++n;
        return e;
    };
    auto listing = [&](const char* name, const char* label, const char* priceColumn) {
        auto* box = new ListingBox(xsht, QLatin1String(name), QLatin1String(priceColumn), this);
        header->addWidget(new QLabel(S(label), this), n / 4, (n % 4) * 2, Qt::AlignRight);
        header->addWidget(box, n / 4, (n % 4) * 2 + 1);
        ++n;
        listingBoxes_ << box;
    };
    field("htbh", "合同编号", true);
    field("dph", "底盘号", true);
    listing("xh", "车型", "xh");
    listing("cx", "车系", "cx");
    listing("clys", "颜色", "ys");
    for (const auto& [name, label] : QVector<QPair<const char*, const char*>>{
             {"yhmc", "客户名称"}, {"lxr", "联系人"}, {"xsy", "销售员"}, {"zsfhj", "装潢费合计"},
             {"zsf", "购买装潢费"}, {"zszsf", "赠送装潢费"}, {"zsfhjcb", "装潢费成本"}, {"gss", "装潢工时"},
             {"zsfhjcj", "装潢费差价"}})
        field(name, label, true);
    // The one header field the user can type in. It is bound to the contract, so the order number
    // is saved with it, and QueryCentreClick uses its text to look for sales.
    jpxsdh = field("jpxsdh", "销售单号", false);
    UpperCaseInput(jpxsdh);

    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    layout->addWidget(pages, 1);
    auto* own = new QWidget(pages);
    auto* ownLayout = new QVBoxLayout(own);
    lineGrid = new DataGrid(own);
    lineGrid->setObjectName(QStringLiteral("lineGrid"));
    lineGrid->setDataSet(dm->cds_xszs);
    lineGrid->setColumns({{"clss", S("所属")}, {"zsdm", S("装潢编码")}, {"mc", S("装潢名称")}, {"xsj", S("原价")},
                          {"sl", S("数量")}, {"zkj", S("结算价")}, {"dj", S("成本价")}, {"gss", S("工时")},
                          {"lb", S("赠送")}});
    ownLayout->addWidget(lineGrid, 1);
    auto* menu = new QMenu(lineGrid);
    menu->addAction(S("修改"), this, [this] { RunGuarded([this] { EditClick(); }); });
    menu->addAction(S("删除"), this, [this] { RunGuarded([this] { DeleteClick(); }); });
    lineGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lineGrid, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& at) { menu->popup(lineGrid->viewport()->mapToGlobal(at)); });
    // Lets eventFilter notice when the focus leaves the line grid.
    lineGrid->installEventFilter(this);
    auto* ownButtons = new QHBoxLayout;
    ownLayout->addLayout(ownButtons);
    auto push = [this](QBoxLayout* row, const char* name, const QString& caption, std::function<void()> body) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // Buttons in a dialog are auto-default unless told otherwise, and Enter in an edit field
        // would then press one, which could be a delete button.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [body] { RunGuarded(body); });
        row->addWidget(b);
        return b;
    };
    push(ownButtons, "addButton", S("增加"), [this] { AddClick(); });
    push(ownButtons, "deleteAllButton", S("全删"), [this] { DeleteAllClick(); });
    push(ownButtons, "deleteButton", S("删除"), [this] { DeleteClick(); });
    ownButtons->addStretch();
    pages->addTab(own, S("原厂精品"));

    centrePage = new QWidget(pages);
    auto* centreLayout = new QVBoxLayout(centrePage);
    auto* query = new QHBoxLayout;
    centreLayout->addLayout(query);
    push(query, "queryButton", S("查询"), [this] { QueryCentreClick(); });
    push(query, "allButton", S("全选"), [this] { TakeAllCentreSales(); });
    query->addStretch();
    salesGrid = new DataGrid(centrePage);
    salesGrid->setObjectName(QStringLiteral("salesGrid"));
    salesGrid->setDataSet(dm->cds_pub);
    salesGrid->setColumns(saleColumns());
    salesGrid->setToolTip(S("双击增加装潢材料"));
    centreLayout->addWidget(salesGrid, 1);
    centreGrid = new DataGrid(centrePage);
    centreGrid->setObjectName(QStringLiteral("centreGrid"));
    centreGrid->setDataSet(centreLines);
    centreGrid->setColumns({{"xsdh", S("销售单号")}, {"xssj", S("销售时间")}, {"jssj", S("结算日期")},
                            {"dph", S("车架号")},    {"zsdm", S("商品编号")}, {"mc", S("商品名称")},
                            {"sl", S("数量")},       {"dj", S("成本价")},     {"zkj", S("销售价")},
                            {"zslb", S("销售类别")}, {"dzdh", S("对账单号")}, {"sfck", S("是否出库")}});
    centreLayout->addWidget(centreGrid, 1);
    auto* centreButtons = new QHBoxLayout;
    centreLayout->addLayout(centreButtons);
    push(centreButtons, "deleteCentreButton", S("删除"), [this] { DeleteCentreLineClick(); });
    centreButtons->addStretch();
    pages->addTab(centrePage, S("中心精品"));
    // Index 1 is the centre page, the second tab added. Inserting a tab before it would hide the
    // wrong page.
    pages->setTabVisible(1, centreSite());
    connect(salesGrid, &DataGrid::rowDoubleClicked, this, [this] { RunGuarded([this] { TakeCentreSale(); }); });
    resize(960, 640);
}

Txshtzhxgf::~Txshtzhxgf() = default;

bool Txshtzhxgf::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the decoration grid totals its lines.
    if (watched == lineGrid && event->type() == QEvent::FocusOut) RunGuarded([] { ChangeDecorationTotals(); });
    // The event is passed on, not swallowed, so the grid still handles the loss of focus itself.
    return EntryForm::eventFilter(watched, event);
}

void Txshtzhxgf::firstShown() {
    // The cast holds because the listing helper in the constructor is what fills this list, and it
    // adds nothing but ListingBox objects.
    for (QComboBox* box : listingBoxes_)
        static_cast<ListingBox*>(box)->showStored();
    // State "2" is the approved one. If the current centre line has it, saving is disabled for the
    // whole form, contract and own lines included.
    if (HasLines(centreLines) && centreLines->FieldByName(QStringLiteral("zt")).AsString().trimmed() == "2")
        SaveAction->setEnabled(false);
}

// Accepting and rejecting a dialog both end here, so the datasets are closed on either way out.
// The lines are closed while the form still exists, before the base class finishes the dialog.
void Txshtzhxgf::done(int result) {
    dm->cds_pub->Close();
    if (centreLines) centreLines->Close();
    EntryForm::done(result);
}

void Txshtzhxgf::AddClick() {
    // The setting chooses between picking from stock and the ordinary chooser. In the stock case
    // the method returns even if the picker could not be created, and does not fall back to the
    // chooser.
    if (DecorationFromStock()) {
        // The stock picker adds its picks to this form's decoration lines.
        if (std::unique_ptr<QWidget> picker{Forms().create(QStringLiteral("Tzhclkcglf"))}) {
            // Setting a parent without flags would turn the picker into a child widget inside this
            // form. Passing Qt::Window keeps it a window of its own, owned by the form.
            picker->setParent(this, picker->windowFlags() | Qt::Window);
            picker->setProperty("CallerForm", QStringLiteral("xshtzhxgf"));
            picker->setAttribute(Qt::WA_DeleteOnClose);
            // The smart pointer guards the picker until it is shown. From then on WA_DeleteOnClose
            // deletes it, so ownership must be released here to avoid a double delete.
            picker.release()->show();
        }
        return;
    }
    Thtzhxzf chooser(this);
    chooser.CallerForm = QStringLiteral("xshtzhxgf");
    ExecModal(chooser);
}

void Txshtzhxgf::EditClick() {
    if (!HasLines(dm->cds_xszs)) return;
    Txszsbjf editor(this);
    editor.CallerForm = QStringLiteral("xshtzhxgf");
    ExecModal(editor);
}

void Txshtzhxgf::DeleteClick() {
    // Removes the line on the client; the server learns of it when SaveClick applies the changes.
    if (HasLines(dm->cds_xszs)) dm->cds_xszs->Delete();
}

void Txshtzhxgf::DeleteAllClick() {
    ClientDataSet* lines = dm->cds_xszs;
    if (!lines->Active()) return;
    // A row still being edited is settled first, so the loop starts from a dataset in browse
    // state.
    lines->CheckBrowseMode();
    while (!lines->IsEmpty()) {
        lines->First();
        lines->Delete();
    }
}

// Looks for the centre's sales by order number if one is entered, otherwise by the contract's
// chassis number. Either result goes into cds_pub and so into the upper grid, from which lines are
// taken over.
void Txshtzhxgf::QueryCentreClick() {
    const QString orders = jpxsdh->text().trimmed();
    // The centre knows this dealer as a customer, so its sales are matched on the dealer's short
    // name.
    const Param customer{QStringLiteral("khmc"), DealerShortName};
    if (orders.isEmpty()) {
        if (!OpenWith(*dm->cds_pub, ZsSql("centre_sales_by_vin"),
                      {customer, {QStringLiteral("dph"), CurrentContractText("dph")}}))
            MessageBox(S("根据底盘号无法匹配精品中心装潢单，请输入销售单号。"), S("提示"), MsgIcon::Information);
        return;
    }
    if (!OpenWith(*dm->cds_pub, ZsSql("centre_sales_by_orders"), {customer, {QStringLiteral("xsdh"), orders}}))
        MessageBox(S("根据销售单号无法匹配精品中心装潢单，请检查销售单号。"), S("提示"), MsgIcon::Information);
}

void Txshtzhxgf::TakeCentreSale() {
    if (!CheckCzyQx(QStringLiteral("B020503"))) return;
    ClientDataSet* sales = dm->cds_pub;
    if (!HasLines(sales) || !centreLines || !centreLines->Active()) return;
    auto text = [sales](const char* f) { return sales->FieldByName(QString::fromUtf8(f)).AsString().trimmed(); };
    auto number = [sales](const char* f) { return sales->FieldByName(QString::fromUtf8(f)).AsFloat(); };
    const QString order = text("销售单号"), code = text("商品编号");
    // A line still being entered is settled before the comparison, so that the scan below sees it.
    centreLines->CheckBrowseMode();
    const Field& orderField = centreLines->FieldByName(QStringLiteral("xsdh"));
    const Field& codeField = centreLines->FieldByName(QStringLiteral("zsdm"));
    // Reads values by row number instead of moving the cursor, so the grid's current line stays
    // put. A line counts as a duplicate when order and product both match; the same product from
    // another order is accepted.
    for (int row = 0; row < centreLines->viewRowCount(); ++row)
        if (centreLines->valueAt(row, orderField).toString().trimmed() == order &&
            centreLines->valueAt(row, codeField).toString().trimmed() == code) {
            MessageBox(S(kDecorationExists), S("提示"), MsgIcon::Information);
            return;
        }
    centreLines->Append();
    // The sale price fills both xsj and zkj. A sale of category 新车直接购买 is entered as 购买, any other
    // category as 赠送. Contract number, dealer and chassis number come from the current contract,
    // not from the sale, which ties the new line to this contract.
    auto set = [this](const char* f, const QVariant& v) { centreLines->FieldByName(QLatin1String(f)).SetValue(v); };
    set("clss", S("中心"));
    set("zsdm", code);
    set("xsj", number("销售价"));
    set("zkj", number("销售价"));
    set("dj", number("成本价"));
    set("mc", text("商品名称"));
    set("sl", number("销售数量"));
    set("lb", text("销售类别") == S("新车直接购买") ? S("购买") : S("赠送"));
    set("xsdh", order);
    set("dzdh", text("对账单号"));
    set("zslb", text("销售类别"));
    set("xssj", fourteenDigits(text("销售时间")));
    set("jssj", fourteenDigits(text("结算日期")));
    set("sfck", text("是否出库"));
    set("dph", CurrentContractText("dph"));
    set("htbh", CurrentContractText("htbh"));
    set("jxsh", CurrentContractText("jxsh"));
    centreLines->Post();
}

void Txshtzhxgf::TakeAllCentreSales() {
    ClientDataSet* sales = dm->cds_pub;
    if (!HasLines(sales)) return;
    // Each sale passes through the same checks as a double click, so sales already taken are
    // skipped with a message for each, and running it twice adds no second copy.
    for (sales->First(); !sales->Eof(); sales->Next())
        TakeCentreSale();
}

void Txshtzhxgf::DeleteCentreLineClick() {
    if (!CheckCzyQx(QStringLiteral("B020504"))) return;
    if (HasLines(centreLines)) centreLines->Delete();
}

void Txshtzhxgf::SaveClick() {
    // Totals are worked out again here because a click on a tool button does not take the focus,
    // so a user still in the line grid would not have triggered eventFilter.
    ChangeDecorationTotals();
    ClientDataSet* xsht = dm->cds_xsht;
    // Stamping the contract with the server time also gives it a change to send when only its
    // lines were edited.
    EditRow(*xsht);
    xsht->FieldByName(QStringLiteral("UpdateRQ")).SetAsString(GetServerTimeText());
    xsht->Post();
    // Posts a centre line still being edited; otherwise its last input would not be among the
    // changes applied.
    if (centreLines && centreLines->Active()) centreLines->CheckBrowseMode();
    // The contract, its decoration lines and its centre lines are written in one server transaction.
    QVector<ClientDataSet*> parts{xsht, dm->cds_xszs};
    // Closed centre lines have no changes to offer and are left out; the contract and its own
    // lines are still saved.
    if (centreLines && centreLines->Active()) parts << centreLines;
    int rejected = 0;
    try {
        // An exception is logged and counted as one rejection, so a lost connection and a refused
        // row take the same path below.
        rejected = ApplyUpdatesTogether(parts, 0);
    } catch (const Error&) {
        LogCaught();
        rejected = 1;
    }
    if (rejected > 0) {
        MessageBox(S("信息保存失败。"), S("提示"), MsgIcon::Information);
        // The form stays open after a failure with the edits still in the datasets, so the user
        // can correct them and save again.
        return;
    }
    MessageBox(S("信息保存成功。"), S("提示"), MsgIcon::Information);
    accept();
}

} // namespace tarvik
