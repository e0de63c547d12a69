/*
 * Maintains the price rows of table pzjg and, in a small separate window, the configuration items
 * of table b_pzxm. The list form fills dm->cds_pzjg from its filters or from a tree click, and the
 * record editor works modally on the current row of that same dataset, so moving in the editor
 * also moves the list. After a save attempt the editor calls back into the list to read it again
 * and then finds its row by wlh. Edits stay in the client dataset until ApplyUpdates(0) sends
 * them, and a result above zero is treated as a failed save. The item window borrows the shared
 * dm->cds_pub and replaces whatever that dataset held.
 */
#include "pricing/jgpz.h"

#include "core/datam.h"
#include "core/dbgrid.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/shuchu.h"
#include "platform/data/clientdataset.h"
#include "platform/data/logcategories.h"
#include "platform/ui/controlfactory.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "pricing/pricelist.h"
#include "pricing/pricelistimport.h"
#include "pricing/pricetree.h"
#include "pricing/pricingui.h"
#include "pricing/xsht_fl.h"
#include "platform/text/utf8.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tarvik {

namespace {


// Reads from the row the shared price dataset stands on, so the result changes as soon as the list
// or the editor moves the cursor.
QString field(const char* name) {
    return dm->cds_pzjg->FieldByName(QLatin1String(name)).AsString();
}

} // namespace

// --- the list

Tjgpzf::Tjgpzf()
    : ListForm({.formName = QStringLiteral("jgpzf"),
                .caption = S("配置价格"),
                .dataSet = dm->cds_pzjg,
                .layoutKey = QStringLiteral("pzjg"),
                .keyFields = QStringLiteral("wlh")}) {
    cx_cmb = addFilter(S("车系"), TypedList([] { return PriceValues({.column = QStringLiteral("cx")}); }));
    // The model list is narrowed by the series typed in cx_cmb. The lambda reads that box when it
    // runs, not when the form is built, so a later change of series is taken into account.
    xh_cmb = addFilter(S("车型"), TypedList([this] {
                           return PriceValues({.column = QStringLiteral("xh"),
                                               .equals = {{QStringLiteral("cx"), cx_cmb->text().trimmed()}}});
                       }));
    wlh_cmb =
        addFilter(S("物料号"),
                  TypedList([] { return PriceValues({.column = QStringLiteral("wlh"), .ordered = false}); }));
    // Colours depend on both the series and the model, again read from the boxes at the moment the
    // list is asked for.
    ys_cmb = addFilter(S("颜色"), TypedList([this] {
                           return PriceValues({.column = QStringLiteral("ys"),
                                               .equals = {{QStringLiteral("cx"), cx_cmb->text().trimmed()},
                                                          {QStringLiteral("xh"), xh_cmb->text().trimmed()}}});
                       }));
    fl_cmb = addFilter(S("分类"), TypedList([] { return PriceValues({.column = QStringLiteral("fl")}); }));
    pzlx_cmb =
        addFilter(S("配置类型"), TypedList([] { return PriceValues({.column = QStringLiteral("pzlx")}); }));
    // Choosing a value only moves the focus to the grid; the search itself waits for the search
    // action or F5.
    for (DBComboBox* box : {cx_cmb, xh_cmb, wlh_cmb, ys_cmb, fl_cmb, pzlx_cmb})
        connect(box, &DBComboBox::valueChosen, this, [this] { grid()->setFocus(); });
    fgsh_edit = addFilter(S("销售网点"), new QLineEdit);
    tjts_cmb = addFilter(S("检索条数"), new QComboBox);
    FillRowCountChoices(tjts_cmb);
    // One label serves two jobs: buildQuery shows the waiting text in it and afterSearch clears
    // it, while the Excel import writes its progress there.
    progress = addFilter(QString(), new QLabel);
    progress->setObjectName(QStringLiteral("progress"));

    SearchAction = addAction({.caption = S("检索"), .shortcut = QStringLiteral("F5")}, [this] { search(); });
    CloseAction = addCloseAction(S("关闭"));
    AddAction = addAction({.caption = S("增加")}, [this] { SpeedButton2Click(); });
    OpenAction = addAction({.caption = S("打开")}, [this] { SpeedButton5Click(); });
    StopAction = addAction({.caption = S("停产")}, [this] { SpeedButton8Click(); });
    ImportAction = addAction({.caption = S("导入")}, [this] { SpeedButton17Click(); });
    ImportAction->setToolTip(S("从Excel导入库存信息"));
    EnableAction = addAction({.caption = S("启用")}, [this] { SpeedButton9Click(); });
    EditAction = addAction({.caption = S("编辑")}, [this] { SpeedButton4Click(); });
    ItemsAction = addAction({.caption = S("配置")}, [this] { SpeedButton10Click(); });
    ItemsAction->setToolTip(S("配置项目设置"));
    ExportAction = addAction({.caption = S("导出")}, [this] { ExportClick(); });
    PurchasePriceAction = addAction({.caption = S("进价调整")}, [this] { jjtz_btnClick(); });
    PurchasePriceAction->setToolTip(S("库存车辆进价随厂家政策调整"));
    RebateAction = addAction({.caption = S("成本调整")}, [this] { fltz_btnClick(); });
    RebateAction->setToolTip(S("车辆成本返利随厂家政策调整"));
    ColumnsAction = addAction({.caption = S("列")}, [this] { btn_titleClick(); });
    ColumnsAction->setToolTip(S("自定义标题列"));
    TemplateAction = addAction({.caption = S("模板")}, [this] { btn_modelClick(); });
    TemplateAction->setToolTip(S("导入的EXCEL格式模板"));
    NamesAction = addAction({.caption = S("调整")}, [this] { tz_btnClick(); });
    NamesAction->setToolTip(S("调整业务模块车系、型号、颜色、配置、内饰"));

    grid()->setColumns({{"pp", S("品牌")}, {"cx"},   {"pl"},    {"pzlx"}, {"dw"},   {"xh"},    {"ys"},
                        {"xsj"},           {"cpms"}, {"xhsh"},  {"zt"},   {"wlh"},  {"fl"},    {"dj"},
                        {"xzj"},           {"xzje"}, {"ssrq"},  {"tcrq"}, {"flf"},  {"khzcf"}, {"ggf"},
                        {"cxf"},           {"cxzt"}, {"fdjxh"}, {"ABS"},  {"ns"},   {"cxms"},  {"cxsh"},
                        {"dpht"},          {"yswd"}, {"memo"},  {"jxsh"}, {"fgsh"}, {"wddbj"}, {"xsjlj"},
                        {"zdxsj"},         {"cbj"},  {"hbbt"},  {"tx"}});
    connect(grid(), &DataGrid::rowDoubleClicked, this,
            [this] { RunGuarded([this] { SpeedButton5Click(); }); });
    // Builds the count line from the number of rows, so 12 rows read "共检索到<12>条数据".
    countText = [](int rows) { return S("共检索到<") + QString::number(rows) + S(">条数据"); };

    tree = new QTreeWidget;
    tree->setObjectName(QStringLiteral("tree"));
    PutTreeBeside(this, tree);
    connect(tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { TreeClick(node); });

    // With a branch code set, the outlet filter is filled with it and locked. buildQuery reads the
    // outlet from this box, so the code must be in place before the first search below.
    if (!BranchCode.isEmpty()) {
        fgsh_edit->setText(BranchCode);
        fgsh_edit->setReadOnly(true);
    }
    // Wheel turns become arrow keys for every window of the client while the list lives.
    new WheelAsArrowKeys(this);
    // Must stay last. The first search reads the filter boxes, the progress label and the tree,
    // which all have to exist by then.
    FormShow();
}

Tjgpzf::~Tjgpzf() = default;

// Fills the tree first and then runs the filter search. If the tree cannot be filled, the error is
// logged, the shared cds_pub is closed and the first search is skipped, so the list opens without
// rows and the user can still start a search by hand.
void Tjgpzf::FormShow() {
    try {
        FillPriceTree(tree, false);
    } catch (...) {
        LogCaught();
        dm->cds_pub->Close();
        return;
    }
    search();
}

// Has two separate paths. While treeSearch_ is set, only the clicked node's condition counts and
// the filter boxes are ignored; otherwise the filter boxes decide and the tree plays no part.
QueryBuilder Tjgpzf::buildQuery() {
    if (treeSearch_) {
        // The coalesce treats a null series like an empty one, so rows without a series are left
        // out of tree results. The text ends in "and", so the visibility condition has to follow
        // it directly, and its dealer parameter is passed along with it. The node's own condition
        // and parameters are added by where().
        QueryBuilder q(S("select * from pzjg where coalesce(cx, '') <> '' and") +
                           PriceRowVisibility(BranchFilterSql),
                       {PriceDealerParam(DealerCode)});
        q.where(treeTerm_, treeParams_);
        return q;
    }
    progress->setText(S("正在检索数据，请稍候...."));
    // The row limit is passed as the text shown in the box, not as a number, so MaintenanceSearch
    // has to understand the choices that FillRowCountChoices offers.
    const PriceQuery pq = MaintenanceSearch({.series = cx_cmb->text(),
                                             .model = xh_cmb->text(),
                                             .materialNo = wlh_cmb->text(),
                                             .colour = ys_cmb->text(),
                                             .category = fl_cmb->text(),
                                             .configType = pzlx_cmb->text(),
                                             .outlet = fgsh_edit->text(),
                                             .rowCount = tjts_cmb->currentText()},
                                            DealerCode, BranchCode, BranchFilterSql);
    return QueryBuilder(pq.sql, pq.params);
}

// The "nothing found" message appears only for filter searches; a tree node without rows just
// leaves an empty grid.
void Tjgpzf::afterSearch() {
    progress->clear();
    if (!treeSearch_ && dataSet()->IsEmpty()) Say(S("检索完毕，找不到相关记录！"));
}

// PriceTreeNodeTerm writes the node's condition into treeTerm_ and treeParams_, and a false result
// means no search is made for that node. The flag is set only around this one search, so the next
// press of F5 goes by the filter boxes again.
void Tjgpzf::TreeClick(QTreeWidgetItem* node) {
    tree->setCurrentItem(node);
    if (!PriceTreeNodeTerm(node, treeTerm_, treeParams_)) return;
    treeSearch_ = true;
    search();
    treeSearch_ = false;
}

// OpenMode must be set before FormShow, which reads it to decide whether to start adding, editing
// or browsing. The editor lives on the stack, which works because ExecModal does not return until
// the window closes. Its callback captures this list, which outlives it.
void Tjgpzf::openEditor(const QString& mode) {
    Tjgpzxbf editor([this] { RunGuarded([this] { refresh(); }); });
    editor.OpenMode = mode;
    editor.FormShow();
    ExecModal(editor);
}

void Tjgpzf::SpeedButton2Click() {
    if (dataSet()->Active()) openEditor(QStringLiteral("new"));
}

// Opens the editor with an empty mode, which means browsing. A double-click on a row comes here as
// well.
void Tjgpzf::SpeedButton5Click() {
    if (HasRows(dataSet())) openEditor(QString());
}

void Tjgpzf::SpeedButton4Click() {
    if (HasRows(dataSet())) openEditor(QStringLiteral("edit"));
}

// Shared by the stop and enable actions, which differ only in the question, the zt value and the
// date. Stopping writes zt "0" and the server's date into tcrq; enabling writes zt "1" and empties
// tcrq. Nothing happens without rows or when the user declines.
void Tjgpzf::setStatus(const QString& question, const QString& zt, bool stamp) {
    ClientDataSet* ds = dataSet();
    if (!HasRows(ds) || !AskYes(question, S("提示！"))) return;
    QString date, time;
    // The date comes from the server, not from the local clock, and is fetched before the row is
    // put into edit state.
    if (stamp) GetServerDate(&date, &time, true);
    QString error;
    const bool saved = RunReporting(
        [&] {
            ds->Edit();
            ds->FieldByName(QStringLiteral("zt")).SetValue(zt);
            ds->FieldByName(QStringLiteral("tcrq")).SetValue(stamp ? date : QString());
            ds->Post();
            // A rejected update is reported by count, not by an exception. Throwing here sends it
            // down the same failure path as a lost connection. The text is empty because the
            // message below is fixed and does not use it.
            if (ds->ApplyUpdates(0) > 0) throw Error(QString());
        },
        error);
    if (!saved) {
        // The row goes back to what the server holds.
        if (ds->State() != dsBrowse) ds->Cancel();
        // Cancel above ends an edit that was never posted, while this call drops a change that was
        // posted but not accepted. Both are needed, since the failure can come before or after
        // Post.
        ds->CancelUpdates();
    }
    Say(saved ? S("   信息保存成功！  ") : S("   信息保存失败，请重试！  "));
}

void Tjgpzf::SpeedButton8Click() {
    setStatus(S("确定物料【") + field("wlh") + S("】已经停产吗？"), QStringLiteral("0"), true);
}

void Tjgpzf::SpeedButton9Click() {
    setStatus(S("确定启用物料【") + field("wlh") + S("】吗？"), QStringLiteral("1"), false);
}

void Tjgpzf::SpeedButton17Click() {
    const QString path = OpenFileDialog(S("Excel文档（*.xls）|*.xls"));
    if (path.isEmpty()) return;
    // The import runs inside this call, so the label would not be redrawn by the event loop in the
    // meantime. The callback therefore uses repaint(), which paints at once, where update() would
    // only queue a request.
    ImportPriceList(path, DealerCode, *dataSet(), *dm->cds_tmp, [this](const QString& text) {
        progress->setText(text);
        progress->repaint();
    });
}

void Tjgpzf::SpeedButton10Click() {
    Tpzxmf items;
    ExecModal(items);
}

void Tjgpzf::ExportClick() {
    if (!HasRows(dataSet())) return;
    // The export carries the plain list's columns, whatever the visible view shows.
    DataGrid plain;
    // The temporary grid shares the list's dataset, so the export covers the rows of the current
    // search with this fixed column set. It must outlive ExecuteExport, which receives a pointer
    // to it.
    plain.setDataSet(dataSet());
    plain.setColumns({{"cx"},
                      {"fl"},
                      {"wlh"},
                      {"zt"},
                      {"xh", S("车型")},
                      {"ys"},
                      {"xsj"},
                      {"cpms"},
                      {"cxzt", S("选装描述")},
                      {"pzlx"},
                      {"ns"},
                      {"ABS"},
                      {"fdjxh", S("发动机车型")},
                      {"yswd"},
                      {"dj"},
                      {"flf", S("返利")},
                      {"khzcf", S("信息反馈奖")},
                      {"ggf", S("广宣费用")},
                      {"cxf", S("终端促销奖")},
                      {"xzje"},
                      {"sqcx"},
                      {"ssrq"},
                      {"xzj"},
                      {"tcrq"},
                      {"xhsh", S("售后车型")},
                      {"memo"},
                      {"cxms"},
                      {"cbj"},
                      {"hbbt"},
                      {"tx"}});
    Tshuchu_f dialog;
    dialog.ExecuteExport(&plain, QStringLiteral("pzjg"), S("配置价格"));
}

// The work is done by a stored procedure on the server; this method only asks first and supplies
// the texts for success and failure. tz_btnClick follows the same pattern with another procedure.
void Tjgpzf::jjtz_btnClick() {
    if (!AskYes(S("确认要把库存车辆的进价调整为配置价格的最新进价吗？"))) return;
    RunDealerProcedure(QStringLiteral("sp_jjtz"), S("进价调整成功。"), S("进价调整失败，错误原因："));
}

void Tjgpzf::fltz_btnClick() {
    Txsht_flf marking;
    marking.FormShow();
    ExecModal(marking);
}

void Tjgpzf::btn_titleClick() {
    // The saved layout is loaded into the grid before the chooser opens, so that the user starts
    // from the stored columns.
    LoadGridLayout(QStringLiteral("pzjg"), grid(), true);
    ChooseGridColumns(QStringLiteral("pzjg"), grid());
}

void Tjgpzf::btn_modelClick() {
    WritePriceImportTemplate(DesktopDir);
}

void Tjgpzf::tz_btnClick() {
    if (!AskYes(S("确认要把业务模块信息调整为配置价格的信息吗？"))) return;
    RunDealerProcedure(QStringLiteral("sp_gxpzjg"), S("车型信息调整成功。"), S("调整失败，错误原因："));
}

// --- the record editor

namespace {

// One row of the editor's table: dataset column, label and kind of control. The order of the table
// decides the position on the form, so a new field in the middle shifts those after it.
struct EditorField {
    const char* field;
    const char* label;
    Editor editor;
};

// The editor's fields in reading order.
const EditorField kEditorFields[] = {
    {"cx", "车系", Editor::Combo},         {"wlh", "物料号", Editor::Text},
    {"xh", "型号", Editor::Combo},         {"ssrq", "上市日期", Editor::Text},
    {"ys", "颜色", Editor::Combo},         {"cpms", "产品描述", Editor::Text},
    {"xsj", "销售价", Editor::Auto},       {"fl", "分类", Editor::Combo},
    {"xzj", "选装件", Editor::Text},       {"flf", "返利", Editor::Auto},
    {"ggf", "广宣费用", Editor::Auto},     {"khzcf", "信息反馈奖", Editor::Auto},
    {"cxf", "终端促销奖", Editor::Auto},   {"cxzt", "选装描述", Editor::Text},
    {"pzlx", "配置类型", Editor::Combo},   {"fdjxh", "发动机车型", Editor::Text},
    {"ns", "内饰", Editor::Text},          {"ABS", "ABS", Editor::Text},
    {"sqcx", "授权车系", Editor::Text},    {"xhsh", "售后型号", Editor::Text},
    {"cxms", "车系描述", Editor::Text},    {"xzje", "选装金额", Editor::Auto},
    {"wddbj", "网点调拨价", Editor::Auto}, {"xsjlj", "销售经理价", Editor::Auto},
    {"zdxsj", "最低售价", Editor::Auto},   {"dj", "进价", Editor::Auto},
    {"cbj", "成本价", Editor::Auto},       {"hbbt", "补贴", Editor::Auto},
    {"tx", "贴息", Editor::Auto},          {"dpht", "底盘号头", Editor::Text},
    {"cxsh", "售后车系", Editor::Text},    {"fgsh", "销售网点号", Editor::Text},
    {"pl", "排量", Editor::Text},          {"dw", "变速", Editor::Text},
    {"pp", "品牌", Editor::Text},          {"memo", "备注", Editor::Memo},
};

// Text controls become read-only instead of disabled, so their content can still be selected and
// copied; other controls have no such state here and are disabled. The background is set by hand,
// white for writable and grey for locked.
void setWritable(QWidget* w, bool on) {
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setReadOnly(!on);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        m->setReadOnly(!on);
    else
        w->setEnabled(on);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, on ? Qt::white : QColor(0xd4, 0xd0, 0xc8));
    w->setPalette(p);
}

} // namespace

// The callback may be empty; SaveClick tests it before calling. The controls are bound to
// dm->cds_pzjg, so the constructor expects the data module to exist.
Tjgpzxbf::Tjgpzxbf(std::function<void()> reread, QWidget* parent)
    : EntryForm(parent), reread_(std::move(reread)) {
    setObjectName(QStringLiteral("jgpzxbf"));
    setWindowTitle(S("价格配置"));
    ClientDataSet* ds = dm->cds_pzjg;
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    auto act = [&](const char* caption, std::function<void()> body) {
        return AddToolAction(this, bar, S(caption), std::move(body));
    };
    PriorAction = act("前一条", [this] { PriorClick(); });
    CloseAction = act("关闭", [this] { reject(); });
    AddAction = act("增加", [this] { AddClick(); });
    NextAction = act("后一条", [this] { NextClick(); });
    SaveAction = act("保存", [this] { SaveClick(); });
    EditAction = act("编辑", [this] { EditClick(); });

    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    int n = 0;
    for (const EditorField& f : kEditorFields) {
        FieldSpec decl{.field = QLatin1String(f.field), .label = S(f.label), .editor = f.editor};
        if (QLatin1String(f.field) == QLatin1String("fl")) decl.codes = {S("国产"), S("进口")};
        QWidget* c = CreateBoundControl(ds, decl, this);
        controls_.insert(QLatin1String(f.field), c);
        // Three fields per line, each taking a label column and a control column. The eighth field
        // has n = 7, so its label goes to row 2, column 2 and its control to column 3.
        grid->addWidget(new QLabel(S(f.label), this), n / 3, (n % 3) * 2, Qt::AlignRight);
        grid->addWidget(c, n / 3, (n % 3) * 2 + 1);
        ++n;
    }
    // This box is not bound to the dataset. showYswd has to fill it after each move and SaveClick
    // has to write it back. After the loop n is the number of table fields, so the box takes the
    // next free place.
    yswd_cmb = new QComboBox(this);
    yswd_cmb->setObjectName(QStringLiteral("yswd_cmb"));
    yswd_cmb->addItems({S("是"), S("否")});
    grid->addWidget(new QLabel(S("颜色未定"), this), n / 3, (n % 3) * 2, Qt::AlignRight);
    grid->addWidget(yswd_cmb, n / 3, (n % 3) * 2 + 1);

    // The cast is unchecked, so the lambda may be used only for fields declared as Editor::Combo
    // in the table, which holds for the five names used below.
    auto list = [&](const char* f) { return static_cast<DBComboBox*>(controls_.value(QLatin1String(f))); };
    list("fl")->setListOnly(true);
    FillOnOpen(list("cx"), [] { return PriceValues({.column = QStringLiteral("cx")}); });
    // The series is taken from the record being edited, not from the list form's filter, so the
    // models offered match the row on screen.
    FillOnOpen(list("xh"), [ds] {
        return PriceValues({.column = QStringLiteral("xh"),
                            .equals = {{QStringLiteral("cx"), ds->FieldByName("cx").AsString().trimmed()}}});
    });
    FillOnOpen(list("ys"), [] {
        return PriceValues({.column = QStringLiteral("ys"), .activeOnly = false, .branch = false});
    });
    FillOnOpen(list("pzlx"), [] { return PriceValues({.column = QStringLiteral("pzlx")}); });
    // After a choice the focus moves on to the next control, so a record can be filled in from top
    // to bottom.
    for (const char* f : {"cx", "xh", "ys", "pzlx", "fl"})
        connect(list(f), &DBComboBox::valueChosen, this, [this] { focusNextChild(); });

    watchDataSet(ds);
    setCloseQuestion(S("你已对此记录做了一些修改，要放弃修改吗？"), S("警告"));
}

// Call it after OpenMode is set and before the window is shown. "new" and "edit" switch on to the
// matching mode at the end, and any other value stays in browsing.
void Tjgpzxbf::FormShow() {
    // Laid out for browsing: the material number read-only, the rest accepting input.
    for (auto it = controls_.begin(); it != controls_.end(); ++it)
        setWritable(it.value(), it.key() != QLatin1String("wlh") && it.key() != QLatin1String("sqcx"));
    SaveAction->setEnabled(false);
    showYswd();
    setNavigation();
    if (OpenMode == QLatin1String("new"))
        AddClick();
    else if (OpenMode == QLatin1String("edit"))
        EditClick();
}

// Turns the stored "1" into the first entry, "是". Any other value, an empty one or a dataset
// without rows gives "否".
void Tjgpzxbf::showYswd() {
    ClientDataSet* ds = dm->cds_pzjg;
    const bool yes =
        HasRows(ds) && ds->FieldByName(QStringLiteral("yswd")).AsString().trimmed() == QLatin1String("1");
    yswd_cmb->setCurrentIndex(yes ? 0 : 1);
}

// Record numbers count from 1. With five rows, record 1 allows only the next button, record 5 only
// the previous one, and an empty dataset neither.
void Tjgpzxbf::setNavigation() {
    ClientDataSet* ds = dm->cds_pzjg;
    const bool rows = HasRows(ds);
    PriorAction->setEnabled(rows && ds->RecNo() > 1);
    NextAction->setEnabled(rows && ds->RecNo() < ds->RecordCount());
}

// Switches the controls and buttons between editing and browsing. sqcx is never writable here. wlh
// can be typed only for a new record, because it is the key by which rows are found again. fgsh is
// locked for a new record when a branch code is set. Previous and next are off during editing,
// since moving would leave the open record.
void Tjgpzxbf::setEditing(bool on, bool adding) {
    adding_ = adding && on;
    for (auto it = controls_.begin(); it != controls_.end(); ++it) {
        bool writable = on;
        if (it.key() == QLatin1String("sqcx")) writable = false;
        if (it.key() == QLatin1String("wlh") && on && !adding) writable = false;
        if (it.key() == QLatin1String("fgsh") && adding && !BranchCode.isEmpty()) writable = false;
        setWritable(it.value(), writable);
    }
    yswd_cmb->setEnabled(on);
    SaveAction->setEnabled(on);
    AddAction->setEnabled(!on);
    EditAction->setEnabled(!on);
    if (on) {
        PriorAction->setEnabled(false);
        NextAction->setEnabled(false);
    } else {
        setNavigation();
    }
}

void Tjgpzxbf::AddClick() {
    setEditing(true, true);
    dm->cds_pzjg->Insert();
    // The unbound box still shows the previous row's value, so a new record is set to "否" by hand.
    yswd_cmb->setCurrentIndex(1);
}

void Tjgpzxbf::EditClick() {
    if (!HasRows(dm->cds_pzjg)) return;
    setEditing(true, false);
    dm->cds_pzjg->Edit();
}

void Tjgpzxbf::PriorClick() {
    dm->cds_pzjg->Prior();
    showYswd();
    setNavigation();
}

void Tjgpzxbf::NextClick() {
    dm->cds_pzjg->Next();
    showYswd();
    setNavigation();
}

// The checks return early and leave the record open, so the user can correct it and save again.
// The wlh value is copied at the start because the re-read at the end replaces the rows it came
// from.
void Tjgpzxbf::SaveClick() {
    ClientDataSet* ds = dm->cds_pzjg;
    const QString wlh = ds->FieldByName(QStringLiteral("wlh")).AsString().trimmed();
    if (wlh.isEmpty()) {
        Say(S("物料号不能为空。"));
        return;
    }
    // Tested only for new records, since an edited row would find itself. The query has no dealer
    // condition, so a number used anywhere in pzjg is refused.
    if (adding_ &&
        QueryHasRows(QStringLiteral("select 1 from pzjg where wlh = :wlh"), {{QStringLiteral("wlh"), wlh}})) {
        Say(S("此物料号已存在，请重输！"));
        return;
    }
    if (ds->FieldByName(QStringLiteral("cx")).AsString().trimmed().isEmpty()) {
        Say(S("车系不能为空。"));
        return;
    }
    // Fields can be written only in an edit or insert state, so a row that is still being browsed
    // is opened before yswd is set.
    if (ds->State() == dsBrowse) ds->Edit();
    ds->FieldByName(QStringLiteral("yswd")).SetValue(yswd_cmb->currentText() == S("是") ? S("1") : S("0"));
    // The dealer code is stamped on new rows only; editing leaves the stored one as it is.
    if (adding_) ds->FieldByName(QStringLiteral("jxsh")).SetValue(DealerCode);
    try {
        ds->Post();
        if (ds->ApplyUpdates(0) > 0) {
            Say(S("    价格配置信息保存失败！    "), S("信息"));
        } else {
            Say(S("   价格配置信息保存成功！    "), S("信息"));
            setEditing(false, false);
            for (auto* c : controls_)
                setWritable(c, false);
        }
    } catch (...) {
        LogCaught();
        Say(S("    价格配置信息保存失败，请检查网络是否畅通！    "), S("信息"));
    }
    const QString current = wlh;
    // Runs after a failed save as well. It has its own try block so that a failed re-read is only
    // logged and does not look like a failed save. Locate brings the cursor back to the saved
    // record, as the new result may be ordered or filtered differently.
    try {
        if (reread_) reread_();
        ds->Locate(QStringLiteral("wlh"), current);
    } catch (...) {
        LogCaught();
    }
    setNavigation();
}

// --- the configuration items

Tpzxmf::Tpzxmf(QWidget* parent) : EntryForm(parent) {
    setObjectName(QStringLiteral("pzxmf"));
    setWindowTitle(S("配置项目"));
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    auto act = [&](const char* caption, std::function<void()> body) {
        return AddToolAction(this, bar, S(caption), std::move(body));
    };
    EditAction = act("编辑", [this] { EditClick(); });
    AddAction = act("增加", [this] { AddClick(); });
    SaveAction = act("保存", [this] { SaveClick(); });
    DeleteAction = act("删除", [this] { DeleteClick(); });
    CloseAction = act("关闭", [this] { reject(); });
    grid = new DataGrid(this);
    // The grid is tied to the shared dataset before the query runs, so the rows appear once
    // OpenWith has filled it. While this window is open, other use of cds_pub would replace its
    // rows.
    grid->setDataSet(dm->cds_pub);
    grid->setColumns({{"pzdm", S("配置代码")}, {"pzmc", S("项目名称")}, {"memo", S("备注")}});
    layout->addWidget(grid, 1);
    setEditing(false);
    OpenWith(*dm->cds_pub, QStringLiteral("select * from b_pzxm order by pzdm"));
}

// Delete and edit are available only outside editing and save only within it. Adding stays
// possible in both states, so another row can be appended during editing.
void Tpzxmf::setEditing(bool on) {
    grid->setEditable(on);
    SaveAction->setEnabled(on);
    DeleteAction->setEnabled(!on);
    EditAction->setEnabled(!on);
    AddAction->setEnabled(true);
}

void Tpzxmf::AddClick() {
    dm->cds_pub->Append();
    setEditing(true);
}

void Tpzxmf::EditClick() {
    if (!HasRows(dm->cds_pub)) return;
    dm->cds_pub->Edit();
    setEditing(true);
}

// Also called at the end of saving and deleting, whose result has already been shown by then, so
// an error here is logged and goes no further.
void Tpzxmf::reread() {
    try {
        OpenWith(*dm->cds_pub, QStringLiteral("select * from b_pzxm order by pzdm"));
    } catch (...) {
        LogCaught();
    }
}

void Tpzxmf::SaveClick() {
    ClientDataSet* ds = dm->cds_pub;
    if (!AskYes(S("您确定要保存您所做的修改吗？"))) return;
    bool saved = false;
    try {
        // A row still being typed is posted first, because ApplyUpdates sends only posted changes.
        if (ds->State() != dsBrowse) ds->Post();
        saved = ds->ApplyUpdates(0) == 0;
    } catch (...) {
        LogCaught();
    }
    if (saved) {
        Say(S("   信息保存成功！    "), S("信息"));
        setEditing(false);
        EditAction->setEnabled(true);
        DeleteAction->setEnabled(true);
        // Overrides setEditing(false), which has just switched save off: after a successful save
        // all the buttons stay available while the grid itself is locked.
        SaveAction->setEnabled(true);
        grid->setEditable(false);
    } else {
        Say(S("   信息保存失败！    "), S("信息"));
        // Drops the refused changes, so the re-read below shows the table as the server holds it
        // and the input has to be entered again.
        ds->CancelUpdates();
    }
    reread();
}

void Tpzxmf::DeleteClick() {
    ClientDataSet* ds = dm->cds_pub;
    if (!HasRows(ds)) return;
    if (!AskYes(S("您确定要删除记录【") + ds->FieldByName(QStringLiteral("pzmc")).AsString() + S("】吗？")))
        return;
    bool deleted = false;
    try {
        // Delete removes the row only on the client; ApplyUpdates carries it to the server at
        // once. If that fails, CancelUpdates below brings the row back.
        ds->Delete();
        deleted = ds->ApplyUpdates(0) == 0;
    } catch (...) {
        LogCaught();
    }
    if (!deleted) ds->CancelUpdates();
    Say(deleted ? S("   信息删除成功！    ") : S("   信息删除失败！    "), S("信息"));
    reread();
}

// Returning false keeps the window open. When the user agrees to give up the changes, the open
// edit is cancelled, so the shared dataset is not left in an edit state for its next user.
bool Tpzxmf::closeQuery() {
    ClientDataSet* ds = dm->cds_pub;
    if (ds->State() == dsEdit || ds->State() == dsInsert) {
        if (!AskYes(S("你已对此记录做了一些修改，要放弃修改吗？"), S("警告"), false)) return false;
        ds->Cancel();
    }
    return true;
}

} // namespace tarvik
