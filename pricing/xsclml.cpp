/*
 * Two windows maintain the sales strategy rows of table xscl for one dealer: a list with filters,
 * a price tree and bulk actions, and an entry form that edits the list's current row. Both work on
 * the same client dataset, which the list owns and hands to the form, so edits sit there until
 * ApplyUpdates sends them to the server. Deleting a date range, copying and adjusting bypass that
 * dataset and run SQL through dm->cds_pub. For a new strategy the caller sets EntryMode before
 * FormShow; saving then turns the ticks on the extra tabs into further rows.
 */
#include "pricing/xsclml.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/sjxz.h"
#include "platform/data/clientdataset.h"
#include "platform/data/logcategories.h"
#include "platform/ui/controlfactory.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/gridexport.h"
#include "platform/win/system.h"
#include "pricing/pricelist.h"
#include "pricing/pricetree.h"
#include "pricing/pricingui.h"
#include "pricing/strategyimport.h"
#include "platform/text/utf8.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tarvik {

namespace {


// The list's own dataset on the main connection; rejected rows show the server's message.
// A strategy's state "1" / "0" as 有效 / 失效; another value as it stands.
QString strategyStateText(const QString& code) {
    // Only the comparison is trimmed: "1 " still reads as 有效, while a code that matches neither
    // case goes back with its blanks. The entry form shows such a code as it is, and its save
    // leaves the field alone.
    const QString c = code.trimmed();
    if (c == QLatin1String("1")) return S("有效");
    if (c == QLatin1String("0")) return S("失效");
    return code;
}

// Shares the remote server connection of dm->cds_pub but keeps its own rows. The result has no
// parent yet; the list's constructor gives it one. The decoder set below works on display, so code
// that writes zt must still use "1" or "0" and not the labels.
ClientDataSet* newStrategyDataSet() {
    auto* ds = new ClientDataSet(QStringLiteral("cds_xscl"));
    ds->SetRemoteServer(dm->cds_pub->RemoteServer());
    ds->SetProviderName(QStringLiteral("dsp_pub"));
    ds->OnReconcileError = [](ClientDataSet& d, const QString& message, RowChange::Kind kind) {
        return ReportRejectedRow(RejectReport::ShowMessage, d, message, kind);
    };
    // The state by its label, as the editor offers it.
    ds->DeclareField(QStringLiteral("zt")).SetDisplayDecoder([](const QVariant& v) { return strategyStateText(v.toString()); });
    return ds;
}

// "contains" with the typed text as it stands; a text of blanks adds nothing.
void addContaining(QueryBuilder& q, const QString& column, const QString& typed) {
    // The column name is placed in the SQL twice, as the column and as the name of its parameter:
    // "cx" gives "cx like :cx" plus the escape clause. It must therefore be a plain identifier
    // from the code, used once per query, while the typed text travels as a bound value.
    if (typed.trimmed().isEmpty()) return;
    q.where(QStringLiteral("%1 like :%1 escape '\\'").arg(column), {{column, LikeContaining(typed)}});
}

// Reads the distinct values of one column of the dealer's policies. The flag byCategory is
// separate from category so that a blank category still restricts the query; without the flag the
// condition is left out altogether. The column name goes into the SQL as text and must come from
// the code.
QStringList dealerPolicies(const QString& column, const QString& category = QString(),
                           bool byCategory = false) {
    QString sql = QStringLiteral("select distinct %1 from b_swzc where jxsh = :jxsh").arg(column);
    Params params{{QStringLiteral("jxsh"), DealerCode}};
    if (byCategory) {
        sql += QStringLiteral(" and cllb = :cllb");
        params.push_back({QStringLiteral("cllb"), category});
    }
    return DistinctValues(sql + QStringLiteral(" order by 1"), params);
}

// Unlike dealerPolicies, a blank series here means no restriction, so the model filter offers the
// models of all the dealer's strategies until a series is entered.
QStringList strategyValues(const QString& column, const QString& series) {
    QString sql = QStringLiteral("select distinct %1 from xscl where jxsh = :jxsh").arg(column);
    Params params{{QStringLiteral("jxsh"), DealerCode}};
    if (!series.trimmed().isEmpty()) {
        sql += QStringLiteral(" and cx = :cx");
        params.push_back({QStringLiteral("cx"), series.trimmed()});
    }
    return DistinctValues(sql + QStringLiteral(" order by 1"), params);
}

} // namespace

// --- the list

Txsclmlf::Txsclmlf()
    : ListForm({.formName = QStringLiteral("xsclmlf"),
                .caption = S("销售策略"),
                .dataSet = newStrategyDataSet(),
                .layoutKey = QStringLiteral("xscl"),
                .keyFields = QStringLiteral("jxsh;zcbh;cx;xh;ys;clmc")}) {
    // Hands the dataset to the form in Qt's ownership, so it is destroyed with the form. Entry
    // forms opened from here hold only a plain pointer to it.
    dataSet()->setParent(this);
    ksrq1 = addFilter(S("开始日期"), new DBDateEdit);
    ksrq2 = addFilter(S("至"), new DBDateEdit);
    zcbh_edit = addFilter(S("政策编号"), new QLineEdit);
    zcmc_edit = addFilter(S("政策名称"), new QLineEdit);
    cx_cmb = addFilter(S("车系"), TypedList([] { return strategyValues(QStringLiteral("cx"), QString()); }));
    // The lambda reads the series when it is called, not while the form is built, so the models
    // offered follow what stands in the series filter at that time. The strategy name filter below
    // depends on the category filter in the same way.
    xh_cmb = addFilter(S("车型"),
                       TypedList([this] { return strategyValues(QStringLiteral("xh"), cx_cmb->text()); }));
    cllb_cmb = addFilter(S("策略类别"), TypedList([] { return dealerPolicies(QStringLiteral("cllb")); }));
    clmc_cmb = addFilter(S("策略名称"), TypedList([this] {
                             return dealerPolicies(QStringLiteral("clmc"), cllb_cmb->text().trimmed(), true);
                         }));
    drms_cmb = addFilter(S("导入模式"), new QComboBox);
    // The first entry added becomes the current one, so an import overwrites unless the operator
    // chooses the other mode. SpeedButton6Click compares the current text with the first label, so
    // the two spellings must stay equal.
    drms_cmb->addItems({S("覆盖导入"), S("跳过导入")});

    SearchAction = addAction(
        {.caption = S("检索"), .rightCode = QStringLiteral("S011001"), .shortcut = QStringLiteral("F5")},
        [this] { search(); });
    CloseAction = addCloseAction(S("关闭"));
    NewAction = addAction({.caption = S("新建"), .rightCode = QStringLiteral("S011003")},
                          [this] { new_spbtnClick(); });
    OpenAction = addAction({.caption = S("打开"), .rightCode = QStringLiteral("S011002")},
                           [this] { open_spbtnClick(); });
    DeleteAction = addAction({.caption = S("删除"), .rightCode = QStringLiteral("S011004")},
                             [this] { del_spbtnClick(); });
    ImportAction = addAction({.caption = S("导入"), .rightCode = QStringLiteral("S011003")},
                             [this] { SpeedButton6Click(); });
    ImportAction->setToolTip(S("通过excel导入到系统"));
    ExportAction = addAction({.caption = S("导出"), .rightCode = QStringLiteral("S011005")},
                             [this] { SpeedButton7Click(); });
    ExportAction->setToolTip(S("导出为Excel"));
    TemplateAction = addAction({.caption = S("模板")}, [this] { btn_modelClick(); });
    TemplateAction->setToolTip(S("导入的EXCEL格式模板"));
    SaveAction = addAction({.caption = S("保存"), .rightCode = QStringLiteral("S011002")},
                           [this] { save_btnClick(); });
    AdjustAction = addAction({.caption = S("调整"), .rightCode = QStringLiteral("S011006")},
                             [this] { jjtz_btnClick(); });
    AdjustAction->setToolTip(S("合同车辆返利随厂家政策调整"));
    DeleteAllAction = addAction({.caption = S("全删"), .rightCode = QStringLiteral("S011004")},
                                [this] { bsSkinSpeedButton1Click(); });
    DeleteAllAction->setToolTip(S("时间段内的策略全部删除"));
    // Copying has no toolbar button. The action is added to the grid itself, and the
    // ActionsContextMenu policy makes Qt build the right-click menu from the grid's own actions.
    CopyAction = new FormAction(
        {.caption = S("复制粘贴")}, [this] { CopyClick(); }, this);
    grid()->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid()->addAction(CopyAction);

    grid()->setColumns({{"zcbh", S("政策编号")},
                        {"zcmc", S("政策名称")},
                        {"cx", S("车系")},
                        {"xh", S("型号")},
                        {"ys", S("颜色")},
                        {"xsj", S("销售价")},
                        {"ksrq", S("开始日期")},
                        {"jsrq", S("结束日期")},
                        {"zt", S("状态")},
                        {"lb", S("类别")},
                        {"cllb", S("策略类别")},
                        {"clmc", S("策略名称")},
                        {"bm", S("部门")},
                        {"lhzc", S("联合政策")},
                        {"clyt", S("车辆用途")},
                        {"rqlx", S("日期类型")},
                        {"jglx", S("价格类型")},
                        {"bxgs", S("保险公司")},
                        {"zc1", S("厂家政策")},
                        {"zc2", S("管理层政策")},
                        {"zc3", S("销售顾问政策")},
                        {"zc4", S("赠送费")},
                        {"zc5", S("二网政策")},
                        {"zc6", S("二网销售服务费")},
                        {"zdzc1", S("厂家政策最大额度")},
                        {"sfjb", S("是否所有车系享受")},
                        {"rq", S("日期")},
                        {"czymc", S("操作员")},
                        {"memo", S("备注")}});
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });
    countText = [](int rows) { return S("共检索到【 ") + QString::number(rows) + S(" 】份记录"); };

    tree = new QTreeWidget;
    tree->setObjectName(QStringLiteral("tree"));
    PutTreeBeside(this, tree);
    connect(tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { TreeClick(node); });
    // Has to come last: it writes the date filters, fills the tree and runs the first search, so
    // the controls and actions made above must already exist.
    FormShow();
}

Txsclmlf::~Txsclmlf() = default;

// Sets the date filters to the server's current year, for example 20240101 to 20241231 when the
// server says 2024, then fills the tree and searches. If filling the tree throws, the error is
// logged, the shared query dataset is closed and the first search is skipped, but the form itself
// still opens.
void Txsclmlf::FormShow() {
    const int year = ServerToday().year();
    ksrq1->setValue(QString::number(year) + QStringLiteral("0101"));
    ksrq2->setValue(QString::number(year) + QStringLiteral("1231"));
    countLabel()->clear();
    try {
        FillPriceTree(tree, false);
    } catch (...) {
        LogCaught();
        dm->cds_pub->Close();
        return;
    }
    SearchAction->run();
}

// Dealer and date range apply to every search. The range tests the start date ksrq, so a strategy
// that began before the range is not listed even if it ends inside it. After a click in the tree,
// the node's term takes the place of the six text filters instead of being added to them.
QueryBuilder Txsclmlf::buildQuery() {
    QueryBuilder q(QStringLiteral("select * from xscl where jxsh = :jxsh"),
                   {{QStringLiteral("jxsh"), DealerCode}});
    q.dateRange(QStringLiteral("ksrq"), ksrq1->value(), ksrq2->value());
    if (treeSearch_) return q.where(treeTerm_, treeParams_);
    addContaining(q, QStringLiteral("zcbh"), zcbh_edit->text());
    addContaining(q, QStringLiteral("zcmc"), zcmc_edit->text());
    addContaining(q, QStringLiteral("cx"), cx_cmb->text());
    addContaining(q, QStringLiteral("xh"), xh_cmb->text());
    addContaining(q, QStringLiteral("cllb"), cllb_cmb->text());
    addContaining(q, QStringLiteral("clmc"), clmc_cmb->text());
    return q;
}

// A search whose failure is logged and goes no further. In del_spbtnClick this matters: an
// exception escaping from here would land in that method's catch block and report a failed
// deletion after the server had already accepted it.
void Txsclmlf::reread() {
    try {
        search();
    } catch (...) {
        LogCaught();
    }
}

void Txsclmlf::TreeClick(QTreeWidgetItem* node) {
    tree->setCurrentItem(node);
    // A node that yields no term starts no search, and the rows on screen stay as they are.
    if (!PriceTreeNodeTerm(node, treeTerm_, treeParams_)) return;
    // The flag holds just for this one search, because buildQuery looks at it. Later searches,
    // including the reread after a deletion or a copy, go by the text filters again and not by the
    // node clicked last.
    treeSearch_ = true;
    search();
    treeSearch_ = false;
}

void Txsclmlf::new_spbtnClick() {
    ClientDataSet* ds = dataSet();
    // A condition that is never true opens the dataset with its columns but no rows, which is
    // enough for Append and the field assignments below when no search has succeeded yet.
    if (!ds->Active()) OpenWith(*ds, QStringLiteral("select * from xscl where 1 = 0"));
    QString date, time;
    GetServerDate(&date, &time, true);
    // The new row is appended to the list's dataset before the form exists, and the form's
    // controls bind to it as the current row. Dealer, operator, date, state and category are
    // filled in beforehand; the category 返点 means that the percent marks show from the start.
    ds->Append();
    ds->FieldByName(QStringLiteral("jxsh")).SetValue(DealerCode);
    ds->FieldByName(QStringLiteral("czymc")).SetValue(OperatorName);
    ds->FieldByName(QStringLiteral("rq")).SetValue(date);
    ds->FieldByName(QStringLiteral("zt")).SetValue(QStringLiteral("1"));
    ds->FieldByName(QStringLiteral("lb")).SetValue(S("返点"));
    Txsclnrf entry(ds);
    // Must be set before FormShow, which builds the tick tabs only in this mode. SaveClick tests
    // the same text again before it reads those tabs.
    entry.EntryMode = QStringLiteral("new");
    entry.FormShow();
    ExecModal(entry);
}

// EntryMode is left alone here, so the form edits the current row without tick tabs, and its save
// adds no rows.
void Txsclmlf::open_spbtnClick() {
    if (!HasRows(dataSet())) return;
    Txsclnrf entry(dataSet());
    entry.FormShow();
    ExecModal(entry);
}

void Txsclmlf::save_btnClick() {
    ClientDataSet* ds = dataSet();
    if (!HasRows(ds)) return;
    bool saved = false;
    try {
        // A row still being edited is posted first, so that its last changes are among the updates
        // sent. An exception in either step leaves saved false and ends in the same failure
        // message as a rejected row.
        if (ds->State() != dsBrowse) ds->Post();
        saved = ds->ApplyUpdates(0) == 0;
    } catch (...) {
        LogCaught();
    }
    Say(saved ? S("信息保存成功。") : S("信息保存失败。"));
}

void Txsclmlf::del_spbtnClick() {
    ClientDataSet* ds = dataSet();
    if (!HasRows(ds) || !AskYes(S("确认要删除吗？"))) return;
    try {
        // Removes the row locally first; the server learns of it through ApplyUpdates. If the
        // server rejects the deletion or an exception occurs, CancelUpdates takes the local
        // removal back, so that the list does not hide a row that still exists.
        ds->Delete();
        if (ds->ApplyUpdates(0) == 0) {
            Say(S("该信息删除成功。"));
            reread();
        } else {
            ds->CancelUpdates();
            Say(S("该信息删除失败。"));
        }
    } catch (...) {
        LogCaught();
        ds->CancelUpdates();
        Say(S("删除失败，请重试。"));
    }
}

// Goes by dealer and start date alone: the text filters and the tree selection do not narrow it,
// so rows that are not on screen can be deleted too. The statement runs directly on the server,
// which is why the list has to be read again afterwards.
void Txsclmlf::bsSkinSpeedButton1Click() {
    if (!AskYes(S("确认要删除日期区间内的所有策略吗？"))) return;
    QString error;
    const bool done = RunReporting(
        [&] {
            ExecuteWith(
                *dm->cds_pub,
                QStringLiteral("delete from xscl where jxsh = :jxsh and ksrq >= :ksrq1 and ksrq <= :ksrq2"),
                {{QStringLiteral("jxsh"), DealerCode},
                 {QStringLiteral("ksrq1"), ksrq1->value()},
                 {QStringLiteral("ksrq2"), ksrq2->value()}});
        },
        error);
    if (!done) {
        Say(S("策略删除失败，错误原因：") + error);
        return;
    }
    Say(S("该信息删除成功。"));
    reread();
}

void Txsclmlf::jjtz_btnClick() {
    if (!AskYes(S("请确认调整日期区间，确认要把合同车辆的返利调整为销售策略的最新政策吗？"))) return;
    QString error;
    const bool done = RunReporting(
        [&] {
            // One call for each of the two values that the entry form offers for rqlx, over the
            // date range of the filters. An exception in the first call ends the loop, so the
            // second is not made and the error text is shown.
            for (const char* kind : {"AAK", "STD"})
                ExecuteWith(*dm->cds_pub,
                            QStringLiteral("exec sp_xscltz :rqlx, :dph, :htbh, :jxsh, :rq1, :rq2"),
                            {{QStringLiteral("rqlx"), QLatin1String(kind)},
                             {QStringLiteral("dph"), QString()},
                             {QStringLiteral("htbh"), QString()},
                             {QStringLiteral("jxsh"), DealerCode},
                             {QStringLiteral("rq1"), ksrq1->value()},
                             {QStringLiteral("rq2"), ksrq2->value()}});
        },
        error);
    Say(done ? S("策略返利调整成功。") : S("策略返利调整失败，错误原因：") + error);
}

// The server copies the row with an insert from a select, so edits still waiting in the list are
// not part of the copy. The source is found by the six fields that are also the list's key; the
// copy differs from it in zcbh, which is made from the server's date and time, and so gets a key
// of its own.
void Txsclmlf::CopyClick() {
    ClientDataSet* ds = dataSet();
    if (!HasRows(ds) || !AskYes(S("确认要复制该销售策略吗？"))) return;
    QString date, time;
    GetServerDate(&date, &time, true);
    auto value = [ds](const char* f) { return ds->FieldByName(QLatin1String(f)).AsString(); };
    QString error;
    const bool done = RunReporting(
        [&] {
            ExecuteWith(
                *dm->cds_pub,
                QStringLiteral(
                    "insert into xscl (jxsh, zcbh, zcmc, cx, xh, ys, xsj, ksrq, jsrq, zt, lb, cllb, clmc, "
                    "zc1, "
                    "zc2, zc3, zc4, rq, czymc, memo, sfjb) "
                    "select jxsh, :xzcbh, zcmc, cx, xh, ys, xsj, ksrq, jsrq, zt, lb, cllb, clmc, zc1, zc2, "
                    "zc3, "
                    "zc4, rq, czymc, memo, sfjb from xscl where jxsh = :jxsh and cx = :cx and xh = :xh and "
                    "ys = :ys and zcbh = :zcbh and clmc = :clmc"),
                {{QStringLiteral("xzcbh"), date + time},
                 {QStringLiteral("jxsh"), value("jxsh")},
                 {QStringLiteral("cx"), value("cx")},
                 {QStringLiteral("xh"), value("xh")},
                 {QStringLiteral("ys"), value("ys")},
                 {QStringLiteral("zcbh"), value("zcbh")},
                 {QStringLiteral("clmc"), value("clmc")}});
        },
        error);
    Say(done ? S("复制该销售策略成功。") : S("复制销售策略失败，错误原因：") + error);
    reread();
}

void Txsclmlf::SpeedButton6Click() {
    FileDialogRequest request;
    const QString path = OpenFileDialog(request);
    // A blank path means that no file was chosen, and nothing is imported.
    if (path.trimmed().isEmpty()) return;
    StrategyImportRun run;
    run.path = path;
    run.overwrite = drms_cmb->currentText() == S("覆盖导入");
    run.dealerCode = DealerCode;
    QString time;
    GetServerDate(&run.today, &time, true);
    run.operatorName = OperatorName;
    // Works with the list's dataset and uses dm->cds_tmp as a second one. The workbook is opened
    // only when ImportStrategies returns true.
    if (ImportStrategies(run, *dataSet(), *dm->cds_tmp)) ShellOpen(path); // the workbook with its verdicts
}

void Txsclmlf::SpeedButton7Click() {
    if (HasRows(dataSet())) ExportGridToFile(dataSet(), grid());
}

void Txsclmlf::btn_modelClick() {
    WriteStrategyImportTemplate(DesktopDir);
}

// --- the entry form

namespace {

// Decides which control the constructor makes for a field. ReadOnly and Date both give an edit
// that refuses typing, but Date adds a button to pick the value; Upper turns input into capitals;
// List accepts only offered entries, while TypedList also takes free text.
enum class Kind { ReadOnly, Edit, Upper, List, TypedList, Date, Memo };
struct EntryField {
    const char* field;
    const char* label;
    Kind kind;
};
// The order here is the order on screen, three fields to a row, so an entry inserted in the middle
// moves all that follow. The field name serves as dataset field, object name and key in controls_.
// A List or TypedList entry also needs its choices set further down in the constructor, or it has
// nothing to offer.
const EntryField kEntryFields[] = {
    {"czymc", "创建人", Kind::ReadOnly},
    {"rq", "创建日期", Kind::ReadOnly},
    {"jxsh", "经销商号", Kind::ReadOnly},
    {"zcbh", "政策编号", Kind::Upper},
    {"zcmc", "政策名称", Kind::Edit},
    {"cx", "车系", Kind::List},
    {"xh", "车型", Kind::List},
    {"ys", "颜色", Kind::List},
    {"xsj", "销售价", Kind::List},
    {"cllb", "策略类别", Kind::List},
    {"clmc", "策略名称", Kind::List},
    {"lb", "类别", Kind::List},
    {"ksrq", "开始日期", Kind::Date},
    {"jsrq", "结束日期", Kind::Date},
    {"zc1", "厂家政策", Kind::Edit},
    {"zc2", "管理层政策", Kind::Edit},
    {"zc3", "销售顾问政策", Kind::Edit},
    {"zc4", "赠送费", Kind::Edit},
    {"zc5", "二网政策", Kind::Edit},
    {"zc6", "二网销售服务费", Kind::Edit},
    {"sfjb", "是否所有车系享受", Kind::List},
    {"bm", "部门", Kind::List},
    {"clyt", "车辆用途", Kind::List},
    {"lhzc", "联合政策", Kind::Upper},
    {"rqlx", "日期类型", Kind::List},
    {"bxgs", "保险公司", Kind::TypedList},
    {"jglx", "价格类型", Kind::List},
    {"zdzc1", "厂家政策最大额度", Kind::Edit},
    {"memo", "备注", Kind::Memo},
};

// The list is made without a parent; FormShow adds it to the tab widget, which takes ownership.
// Setting a check state on every item is what makes Qt draw the box, the flag alone does not.
QListWidget* checkList(const QStringList& entries) {
    auto* list = new QListWidget;
    for (const QString& e : entries) {
        auto* item = new QListWidgetItem(e, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    return list;
}

QStringList ticked(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) out << list->item(i)->text();
    return out;
}

// The pieces of "a-b-c" split at the first and the second "-".
QString piece(const QString& text, int index) {
    // With "A-B-C-D" the dashes found are at 1 and 3, so the pieces are "A", "B" and "C-D":
    // whatever follows the second dash stays together. With "A-B" there is no second dash, piece 1
    // is "B" and piece 2 is empty. Without a dash the whole text is piece 0.
    const int first = text.indexOf(QLatin1Char('-'));
    const int second = first < 0 ? -1 : text.indexOf(QLatin1Char('-'), first + 1);
    if (index == 0) return first < 0 ? text : text.left(first);
    if (index == 1) return first < 0 ? QString() : text.mid(first + 1, second < 0 ? -1 : second - first - 1);
    return second < 0 ? QString() : text.mid(second + 1);
}

// Lists one SQL expression over the active price rows that have a series and are visible to the
// dealer. The expression becomes part of the statement, so it must come from the code. It is
// inserted before the visibility condition is joined on, so a percent sign in that condition is
// not taken for a placeholder.
QStringList visibleCombinations(const QString& expression) {
    return DistinctValues(
        QStringLiteral("select distinct %1 as v from pzjg where coalesce(cx, '') <> '' and zt = '1' and")
                .arg(expression) +
            PriceRowVisibility(BranchFilterSql) + QStringLiteral(" order by 1"),
        {PriceDealerParam(DealerCode)});
}

} // namespace

// Builds the controls from kEntryFields and binds them to the current row of the list's dataset,
// which this form does not own. Values that depend on the row's state or mode are left to
// FormShow, so that must be called before the form is shown.
Txsclnrf::Txsclnrf(ClientDataSet* list, QWidget* parent) : EntryForm(parent), ds_(list) {
    setObjectName(QStringLiteral("xsclnrf"));
    setWindowTitle(S("销售策略"));
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    CloseAction = AddToolAction(this, bar, S("关闭"), [this] { reject(); });
    SaveAction = AddToolAction(this, bar, S("保存"), [this] { SaveClick(); });
    tabs = new QTabWidget(this);
    layout->addWidget(tabs, 1);
    auto* basic = new QWidget;
    tabs->addTab(basic, S("基本信息"));
    auto* grid = new QGridLayout(basic);
    int n = 0;
    for (const EntryField& f : kEntryFields) {
        const QString name = QLatin1String(f.field);
        QWidget* c = nullptr;
        switch (f.kind) {
        case Kind::ReadOnly:
        case Kind::Edit:
        case Kind::Upper:
        case Kind::Date: {
            auto* e = new DBEdit(basic);
            e->setDataField(ds_, name);
            // Dates cannot be typed; they reach the field through PickDate, which the button
            // beside the edit calls.
            e->setReadOnly(f.kind == Kind::ReadOnly || f.kind == Kind::Date);
            if (f.kind == Kind::Upper) UpperCaseInput(e);
            c = e;
            break;
        }
        case Kind::List:
        case Kind::TypedList: {
            auto* box = new DBComboBox(basic);
            box->setDataField(ds_, name);
            box->setListOnly(f.kind == Kind::List);
            c = box;
            break;
        }
        case Kind::Memo: {
            auto* m = new DBMemo(basic);
            m->setDataField(ds_, name);
            c = m;
            break;
        }
        }
        c->setObjectName(name);
        controls_.insert(name, c);
        // Each field takes three grid columns: label, control, and a place for a button or percent
        // mark. Field 12, ksrq, lands in row 4 with its label in column 0, edit in column 1 and
        // button in column 2.
        grid->addWidget(new QLabel(S(f.label), basic), n / 3, (n % 3) * 3, Qt::AlignRight);
        grid->addWidget(c, n / 3, (n % 3) * 3 + 1);
        if (f.kind == Kind::Date) {
            auto* pick = new QPushButton(QStringLiteral("..."), basic);
            pick->setObjectName(name + QStringLiteral("_btn"));
            // The name is captured by value because the loop variable is gone by the time the
            // button is clicked.
            connect(pick, &QPushButton::clicked, this, [this, name] { PickDate(name); });
            grid->addWidget(pick, n / 3, (n % 3) * 3 + 2);
        }
        // The mark uses the same third column as the date button; none of these four fields is a
        // date, so the two never meet.
        if (QStringList{"zc1", "zc2", "zc3", "zc5"}.contains(name)) {
            auto* mark = new QLabel(QStringLiteral("%"), basic);
            percentMarks.insert(name, mark);
            grid->addWidget(mark, n / 3, (n % 3) * 3 + 2);
        }
        ++n;
    }
    // Not bound to the dataset: FormShow puts the label in and SaveClick writes the code back. An
    // editable box with a read-only line can show a text that is not among its items, which is
    // needed for a state other than "1" or "0". It takes the next free cell, number 29, in row 9
    // from column 6.
    zt_cmb = new QComboBox(basic);
    zt_cmb->setObjectName(QStringLiteral("zt_cmb"));
    zt_cmb->setEditable(true);
    zt_cmb->lineEdit()->setReadOnly(true);
    zt_cmb->addItems({S("有效"), S("失效")});
    grid->addWidget(new QLabel(S("状态"), basic), n / 3, (n % 3) * 3, Qt::AlignRight);
    grid->addWidget(zt_cmb, n / 3, (n % 3) * 3 + 1);

    // The cast is unchecked, so it holds only for fields listed in kEntryFields as List or
    // TypedList. Changing the kind of a field used below means changing its call here as well.
    auto box = [this](const char* f) { return static_cast<DBComboBox*>(controls_.value(QLatin1String(f))); };
    // Reads the dataset each time it is called, so the lists below follow what the current row
    // holds then: models depend on the series, colours on series and model.
    auto rowText = [this](const char* f) { return ds_->FieldByName(QLatin1String(f)).AsString().trimmed(); };
    FillOnOpen(box("cx"), [] { return PriceValues({.column = QStringLiteral("cx")}); });
    FillOnOpen(box("xh"), [rowText] {
        return PriceValues(
            {.column = QStringLiteral("xh"), .equals = {{QStringLiteral("cx"), rowText("cx")}}});
    });
    FillOnOpen(box("ys"), [rowText] {
        return PriceValues(
            {.column = QStringLiteral("ys"),
             .equals = {{QStringLiteral("cx"), rowText("cx")}, {QStringLiteral("xh"), rowText("xh")}}});
    });
    // Prices are narrowed by series and not by model, because choosing a price is itself a way to
    // set the model, as the handler below does.
    FillOnOpen(box("xsj"), [rowText] {
        return DistinctValues(
            QStringLiteral("select distinct xsj from pzjg where zt = '1' and cx = :cx and") +
                PriceRowVisibility(BranchFilterSql) + QStringLiteral(" order by 1"),
            {{QStringLiteral("cx"), rowText("cx")}, PriceDealerParam(DealerCode)});
    });
    // Looks up a model with the chosen price in the row's series and writes it to xh, replacing
    // what stood there. The price is compared as a number, and a text that is no number becomes 0.
    connect(box("xsj"), &DBComboBox::valueChosen, this, [this, rowText](const QString& price) {
        RunGuarded([&] {
            QString model;
            QueryString(QStringLiteral("select xh from pzjg where zt = '1' and cx = :cx and xsj = :xsj and") +
                            PriceRowVisibility(BranchFilterSql),
                        QStringLiteral("xh"), model,
                        {{QStringLiteral("cx"), rowText("cx")},
                         {QStringLiteral("xsj"), price.toDouble()},
                         PriceDealerParam(DealerCode)});
            // The dataset may still be only browsing when a price is chosen, and a field can be
            // set only while the row is being edited or inserted.
            if (ds_->State() == dsBrowse) ds_->Edit();
            ds_->FieldByName(QStringLiteral("xh")).SetValue(model);
        });
    });
    FillOnOpen(box("cllb"), [] { return dealerPolicies(QStringLiteral("cllb")); });
    FillOnOpen(box("clmc"),
               [rowText] { return dealerPolicies(QStringLiteral("clmc"), rowText("cllb"), true); });
    box("lb")->setItems({S("返点"), S("金额")});
    // Switching between 返点 and 金额 shows or hides the percent marks at once; the amounts already
    // entered are not converted.
    connect(box("lb"), &DBComboBox::valueChosen, this, [this] { showPercent(); });
    box("sfjb")->setItems({S("是"), S("否")});
    box("bm")->setItems({S("销售"), S("售后")});
    FillOnOpen(box("clyt"), [] { return DistinctValues(QStringLiteral("select clyt from b_clyt"), {}); });
    box("rqlx")->setItems({QStringLiteral("AAK"), QStringLiteral("STD")});
    FillOnOpen(box("bxgs"), [] { return DistinctValues(QStringLiteral("select mc from b_bxgs"), {}); });
    box("jglx")->setItems({S("指导价"), S("进价")});

    watchDataSet(ds_);
    setCloseQuestion(S("确实要放弃修改吗？"), S("警告信息"));
}

// Completes the form for the current row and needs EntryMode to be final. The four tick lists
// exist only for a new strategy; otherwise their pointers are null, so they may be read only
// behind the same test on EntryMode.
void Txsclnrf::FormShow() {
    zt_cmb->setEditText(strategyStateText(ds_->FieldByName(QStringLiteral("zt")).AsString()));
    if (EntryMode == QLatin1String("new")) {
        cx_list = checkList(PriceValues({.column = QStringLiteral("cx")}));
        // The texts are joined with "-" in the order series, model, colour, and SaveClick takes
        // them apart with piece, so separator and order must change in both places together. The
        // coalesce calls keep a null part from making the whole text null.
        xh_list = checkList(visibleCombinations(QStringLiteral("rtrim(cx) || '-' || coalesce(xh, '')")));
        ys_list = checkList(visibleCombinations(
            QStringLiteral("rtrim(cx) || '-' || rtrim(coalesce(xh, '')) || '-' || coalesce(ys, '')")));
        cl_list = checkList(DistinctValues(
            QStringLiteral(
                "select distinct rtrim(coalesce(cllb, '')) || '-' || coalesce(clmc, '') from b_swzc "
                "where jxsh = :jxsh order by 1"),
            {{QStringLiteral("jxsh"), DealerCode}}));
        tabs->addTab(cx_list, S("车系"));
        tabs->addTab(xh_list, S("型号"));
        tabs->addTab(ys_list, S("颜色"));
        tabs->addTab(cl_list, S("策略"));
    } else {
        cx_list = xh_list = ys_list = cl_list = nullptr;
    }
    showPercent();
}

void Txsclnrf::showPercent() {
    const bool points = ds_->FieldByName(QStringLiteral("lb")).AsString().trimmed() == S("返点");
    for (QLabel* mark : percentMarks)
        mark->setVisible(points);
}

void Txsclnrf::PickDate(const QString& field) {
    PickDateInto(*ds_, field, this);
}

// Reads the snapshot that SaveClick took of the first row, not the dataset. A field missing from
// the snapshot gives an empty text.
QString Txsclnrf::typed(const char* field) const {
    return typed_.value(QLatin1String(field)).toString().trimmed();
}

// Adds one generated row to the dataset and posts it locally; nothing reaches the server until
// SaveClick applies the updates. It relies on typed_ being filled beforehand. For a typed value to
// reach generated rows, its field has to be named both in a loop here and in the snapshot list in
// SaveClick.
void Txsclnrf::AppendStrategyRow(const QString& cx, const QString& xh, const QString& ys, const QString& cllb,
                                 const QString& clmc) {
    ds_->Append();
    auto set = [this](const char* f, const QVariant& v) { ds_->FieldByName(QLatin1String(f)).SetValue(v); };
    set("jxsh", DealerCode);
    set("czymc", OperatorName);
    set("rq", ServerDateCompact);
    set("zt", QStringLiteral("1"));
    set("cx", cx);
    set("xh", xh);
    set("ys", ys);
    set("cllb", cllb);
    set("clmc", clmc);
    for (const char* f : {"lb", "zcbh", "zcmc", "sfjb", "ksrq", "jsrq"})
        set(f, typed(f));
    for (const char* f : {"zc1", "zc2", "zc3", "zc4", "zc5", "zc6"}) {
        // A blank amount is stored as null and not as an empty text. A typed "0" is not blank and
        // stays 0.
        const QVariant v = typed_.value(QLatin1String(f));
        set(f, v.isNull() || v.toString().trimmed().isEmpty() ? QVariant() : v);
    }
    ds_->Post();
}

// Checks come first and the fan-out second, so a refused save leaves the dataset without generated
// rows. For a new strategy the typed row is stamped, copied to typed_ and posted before rows are
// added for the ticks. Typed and generated rows then go to the server in a single ApplyUpdates
// call.
void Txsclnrf::SaveClick() {
    // The required fields are on the first tab, so it is brought forward before a check puts the
    // focus into one of them.
    tabs->setCurrentIndex(0);
    const struct {
        const char* field;
        const char* message;
    } required[] = {{"zcbh", "政策编号不能为空，请重输。"},
                    {"sfjb", "是否所有车系享受不能为空，请重输。"},
                    {"lb", "类别不能为空，请重输。"},
                    {"ksrq", "开始日期不能为空，请重输。"},
                    {"jsrq", "结束日期不能为空，请重输。"}};
    for (const auto& r : required)
        if (ds_->FieldByName(QLatin1String(r.field)).AsString().trimmed().isEmpty()) {
            Say(S(r.message));
            controls_.value(QLatin1String(r.field))->setFocus();
            return;
        }
    if (ds_->State() == dsBrowse) ds_->Edit();
    // Only the two known labels are translated. If the box shows another code, neither branch runs
    // and zt keeps its value.
    if (zt_cmb->currentText() == S("有效"))
        ds_->FieldByName(QStringLiteral("zt")).SetValue(QStringLiteral("1"));
    else if (zt_cmb->currentText() == S("失效"))
        ds_->FieldByName(QStringLiteral("zt")).SetValue(QStringLiteral("0"));

    // The strategies ticked on the 策略 tab, as category and name.
    QVector<QPair<QString, QString>> strategies;
    if (EntryMode == QLatin1String("new"))
        for (const QString& entry : ticked(cl_list)) {
            // Splits at the first dash, so "A-B-C" gives category "A" and name "B-C". An entry
            // without a name, such as "A-", is skipped, since a row without a strategy name would
            // be removed again below.
            const int dash = entry.indexOf(QLatin1Char('-'));
            const QString name = dash < 0 ? QString() : entry.mid(dash + 1);
            if (!name.trimmed().isEmpty()) strategies.push_back({dash < 0 ? entry : entry.left(dash), name});
        }
    // Asked before anything is removed from the list, so that the operator can still type the name.
    if (strategies.isEmpty() && ds_->FieldByName(QStringLiteral("clmc")).AsString().trimmed().isEmpty()) {
        Say(S("策略名称不能为空，请重输。"));
        controls_.value(QStringLiteral("clmc"))->setFocus();
        return;
    }
    if (EntryMode == QLatin1String("new")) {
        QString date, time;
        GetServerDate(&date, &time, true);
        // The creation date is set again at saving time, as the form may have been open since an
        // earlier day.
        ds_->FieldByName(QStringLiteral("rq")).SetValue(date);
        typed_.clear();
        // Taken before the row is posted and others are appended, because each Append makes the
        // new row current and the typed values could then no longer be read through the fields.
        for (const char* f :
             {"lb", "zcbh", "zcmc", "sfjb", "ksrq", "jsrq", "zc1", "zc2", "zc3", "zc4", "zc5", "zc6"})
            typed_.insert(QLatin1String(f), ds_->FieldByName(QLatin1String(f)).Value());
        ds_->Post();
        const QStringList colours = ticked(ys_list), models = ticked(xh_list), series = ticked(cx_list);
        // Only the most detailed level that has ticks counts: colours before models, models before
        // series. Two strategies with three colours ticked give 2 x 3 = 6 rows, whatever is ticked
        // on the other two tabs. With no strategy ticked the loop does nothing, and the typed row
        // alone is saved.
        for (const auto& [cllb, clmc] : strategies) {
            if (!colours.isEmpty())
                for (const QString& c : colours)
                    AppendStrategyRow(piece(c, 0), piece(c, 1), piece(c, 2), cllb, clmc);
            else if (!models.isEmpty())
                for (const QString& m : models)
                    AppendStrategyRow(piece(m, 0), piece(m, 1), QString(), cllb, clmc);
            else
                for (const QString& s : series)
                    AppendStrategyRow(s, QString(), QString(), cllb, clmc);
        }
        // The row 新建 appended goes when the names came from the 策略 tab.
        for (ds_->First(); !ds_->Eof();) {
            if (ds_->FieldByName(QStringLiteral("clmc")).AsString().trimmed().isEmpty())
                ds_->Delete();
            else
                ds_->Next();
        }
    }
    bool saved = false;
    try {
        if (ds_->State() != dsBrowse) ds_->Post();
        saved = ds_->ApplyUpdates(0) == 0;
    } catch (...) {
        LogCaught();
    }
    // On failure the form stays open with the message. Only a complete save reaches accept, which
    // closes the form.
    if (!saved) {
        Say(S("信息保存失败。"));
        return;
    }
    Say(S("信息保存成功。"));
    accept();
}

} // namespace tarvik
