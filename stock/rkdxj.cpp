/*
 * Edits one vehicle receiving note: a header row, its vehicle lines, and a tree and a filtered
 * grid of configurations that new lines are taken from. A line starts from a double-clicked
 * configuration or from a scan, and the tool bar then moves its status code zt towards "0",
 * accepted. Those steps change the two datasets; saveNote checks them, derives the header's status
 * and hands both to StoreReceivingNote. The configuration grid shows dm->cds_pub, which the tree,
 * the search and the scan fallback share. EditMode has to be set before the form is shown, because
 * FormShow picks the enabled actions by it.
 */
#include "stock/rkdxj.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/reporthost.h"
#include "core/sharedroutines.h"
#include "core/siteprofiles.h"
#include "platform/data/clientdataset.h"
#include "platform/data/logcategories.h"
#include "platform/data/querybuilder.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "pricing/pricelist.h"
#include "pricing/pricetree.h"
#include "pricing/pricingui.h"
#include "stock/pdisqd.h"
#include "stock/rkrules.h"
#include "stock/rkscan.h"
#include "stock/rksql.h"
#include "stock/xz_zjjh.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDate>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tarvik {

namespace {


// Header and lines both have this field, but the codes differ in meaning. On a line "0" is
// accepted, "3" saved but not accepted, "4" sent to the PDI check, and blank not yet saved with a
// status. On the header "1" means every line is accepted and "0" that the note is still open.
const QString kZt = QStringLiteral("zt");

// Enter in one control moves the focus to another.
class EnterMoves : public QObject {
  public:
    // The filter is a child of the control it watches, so it is deleted with that control and
    // callers keep no pointer. The source must not be null; the target may be.
    EnterMoves(QWidget* from, QWidget* to) : QObject(from), to_(to) { from->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        if (to_) to_->setFocus();
        // Enter is swallowed even when the target is gone, so it never reaches the dialog, where
        // it would press the default button.
        return true;
    }

  private:
    // Clears itself when the target widget is destroyed, so the filter cannot focus a dead control
    // whatever order the children are deleted in.
    QPointer<QWidget> to_;
};

// An event of a control (Enter, a double-click) runs a function in place of its usual effect.
class EventRuns : public QObject {
  public:
    // Like EnterMoves, lives as long as the control it watches. The function usually captures the
    // form, so the control must not outlive the form.
    EventRuns(QWidget* on, std::function<bool(QEvent*)> when, std::function<void()> run)
        : QObject(on), when_(std::move(when)), run_(std::move(run)) {
        on->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (!when_(event)) return false;
        // Qt does not support exceptions leaving an event handler, so the function runs through
        // RunGuarded. The event counts as handled however the run ends.
        RunGuarded(run_);
        return true;
    }

  private:
    std::function<bool(QEvent*)> when_;
    std::function<void()> run_;
};

// Qt::Key_Return is the main key and Qt::Key_Enter the one on the number pad; both have to count.
bool isEnter(QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool isDoubleClick(QEvent* event) {
    return event->type() == QEvent::MouseButtonDblClick;
}

bool bsxhIsVehicleModel() {
    return CurrentSiteProfile().bsxhIsVehicleModel;
}

// Takes the day from GetServerDate, not from the workstation's clock. Each call asks again, so
// loops fetch it once beforehand.
QString today() {
    QString date;
    GetServerDate(&date, nullptr, true);
    return date;
}

} // namespace

// Builds the whole form in code. addField puts each control where the form was last told to: the
// header panel at five per row, then the two tab grids at four per row after setFieldGrid. The
// order of the calls is therefore the order on screen, and moving a call across a setFieldGrid
// line moves the control to another panel.
Trkdxjf::Trkdxjf(ClientDataSet* header, ClientDataSet* lines, QWidget* parent)
    : DocumentForm(header, parent), cds_rkml(header), cds_rknr(lines) {
    setObjectName(QStringLiteral("rkdxjf"));
    setWindowTitle(S("入库单"));
    setCloseQuestion(S("您确定要放弃保存吗？"), S("警告"), MsgIcon::Question, false);
    addDataSet(cds_rknr);
    // The decoder changes only what is displayed; code that reads the field still compares the raw
    // codes such as "0" or "3". It is attached only if the lines are already open when the form is
    // built.
    if (cds_rknr->Active())
        if (Field* zt = cds_rknr->FindField(kZt))
            zt->SetDisplayDecoder([](const QVariant& v) { return ReceivingLineStatusText(v.toString()); });

    // The tool bar above everything.
    toolBar = new QToolBar(this);
    // The cast is unchecked: it relies on the base form's top layout being a QVBoxLayout. Index 0
    // puts the bar above what the base has laid out.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, toolBar);
    auto tool = [this](const ActionSpec& decl, std::function<void()> body) {
        auto* a = new FormAction(decl, std::move(body), this);
        a->addTo(toolBar);
        return a;
    };
    CloseAction = tool({.caption = S("关闭")}, [this] { reject(); });
    SaveAction = tool({.caption = S("保存")}, [this] { saveNote(); });
    DeleteAction = tool({.caption = S("删除")}, [this] { deleteLine(); });
    AcceptAction =
        tool({.caption = S("验收"), .rightCode = QStringLiteral("B050108")}, [this] { acceptLine(); });
    CheckAction = tool({.caption = S("检查")}, [this] { checkLine(); });
    PdiAction = tool({.caption = S("PDI申请单")}, [this] { openPdiSheet(); });
    AcceptAllAction =
        tool({.caption = S("全部验收"), .rightCode = QStringLiteral("B050109")}, [this] { acceptAll(); });
    PrintNoteAction =
        tool({.caption = S("入库单")}, [this] { printNote(QStringLiteral("\\report\\wexam_rkd.rmf")); });
    PrintValuationAction = tool({.caption = S("估价入库单")},
                                [this] { printNote(QStringLiteral("\\report\\wexam_gjrkd.rmf")); });
    // The two print actions are hidden for other dealers rather than left out, so their pointers
    // are valid everywhere.
    const bool wexam = DealerCode.trimmed() == QLatin1String("WEXAM");
    PrintNoteAction->setVisible(wexam);
    PrintValuationAction->setVisible(wexam);

    // The header panel.
    setFieldsPerRow(5);
    addField({.field = QStringLiteral("zyh"), .label = S("入库单号"), .readOnly = true});
    addField({.field = QStringLiteral("pch"), .label = S("批次号")});
    auto* ck = static_cast<DBComboBox*>(
        addField({.field = QStringLiteral("ck"), .label = S("仓库"), .editor = Editor::Combo}));
    ck->setListOnly(false);
    FillOnOpen(ck, [] {
        return DistinctValues(ReceivingSql("rk_warehouses"), {{QStringLiteral("jxsh"), DealerCode}});
    });
    addField(
        {.field = QStringLiteral("rklx"), .label = S("入库类型"), .codes = {S("厂家入库"), S("调拨入库")}});
    addField({.field = QStringLiteral("rkrq"), .label = S("运单日期"), .editor = Editor::Text});
    // The fund plan's serial is a number; the digits-only edit keeps it one.
    zjjhlsh_edt = qobject_cast<QLineEdit*>(addField(
        {.field = QStringLiteral("zjjhlsh"), .label = S("资金计划流水号"), .editor = Editor::Digits}));
    // The cast gives null if the editor is not a line edit; the field then works without the
    // picker, and pickFundPlan makes the same test.
    if (zjjhlsh_edt) {
        zjjhlsh_edt->setToolTip(S("双击选择流水号"));
        zjjhlsh_edt->setPlaceholderText(S("双击选择流水号"));
        // Runs in place of the line edit's own double-click, which would select a word.
        new EventRuns(zjjhlsh_edt, isDoubleClick, [this] { pickFundPlan(); });
    }
    addField({.field = QStringLiteral("jhy"), .label = S("入库人")});
    auto* ghdw = static_cast<DBComboBox*>(
        addField({.field = QStringLiteral("ghdw"), .label = S("供货单位"), .editor = Editor::Combo}));
    ghdw->setListOnly(false);
    FillOnOpen(ghdw, [] {
        return DistinctValues(ReceivingSql("rk_suppliers"), {{QStringLiteral("jxsh"), DealerCode}});
    });
    addField({.field = QStringLiteral("memo"), .label = S("备注")});
    addField({.field = QStringLiteral("ydh"), .label = S("运单号")});

    // Left the vehicle tree; right the configurations above, the line form and the lines below.
    auto* split = new QSplitter(Qt::Horizontal, this);
    bodyLayout()->addWidget(split, 1);
    TreeView1 = new QTreeWidget(split);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    connect(TreeView1, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* node) { RunGuarded([this, node] { listConfigurations(node); }); });
    auto* right = new QSplitter(Qt::Vertical, split);
    split->setStretchFactor(1, 1);

    auto* upper = new QWidget(right);
    auto* upperLayout = new QVBoxLayout(upper);
    auto* filters = new QGridLayout;
    upperLayout->addLayout(filters);
    int nf = 0;
    // Lays the filters out as label and control pairs, four pairs to a row, with nf counting those
    // placed. The fifth filter has nf = 4, so its label goes to row 1, column 0 and its box to
    // column 1.
    auto placeFilter = [&](const char* label, QWidget* w) {
        filters->addWidget(new QLabel(S(label), upper), nf / 4, (nf % 4) * 2, Qt::AlignRight);
        filters->addWidget(w, nf / 4, (nf % 4) * 2 + 1);
        ++nf;
    };
    wlh_filter = new QLineEdit(upper);
    wlh_filter->setObjectName(QStringLiteral("wlh_filter"));
    placeFilter("物料号", wlh_filter);
    cpms_filter = new QLineEdit(upper);
    cpms_filter->setObjectName(QStringLiteral("cpms_filter"));
    placeFilter("产品描述", cpms_filter);
    auto pick = [&](const char* label, const char* name, std::function<QStringList()> fill) {
        auto* box = new DBComboBox(upper);
        box->setObjectName(QLatin1String(name));
        box->setListOnly(false);
        FillOnOpen(box, std::move(fill));
        placeFilter(label, box);
        return box;
    };
    xh_filter = pick("车型", "xh_filter", [] { return PriceValues({.column = QStringLiteral("xh")}); });
    // The colours are narrowed to the model in xh_filter, read when the list is filled and not
    // when the box is built. A blank model offers the colours of all models.
    ys_filter = pick("颜色", "ys_filter", [this] {
        PriceValuesQuery q{.column = QStringLiteral("ys")};
        if (!xh_filter->currentText().trimmed().isEmpty())
            q.equals = {{QStringLiteral("xh"), xh_filter->currentText().trimmed()}};
        return PriceValues(q);
    });
    pzlx_filter = pick("配置", "pzlx_filter", [] { return PriceValues({.column = QStringLiteral("pzlx")}); });
    ns_filter = pick("内饰", "ns_filter", [] { return PriceValues({.column = QStringLiteral("ns")}); });
    FindAction = new FormAction(
        {.caption = S("查找相应得车辆")}, [this] { searchConfigurations(); }, this);
    // Six filters are placed by now, so nf = 6 puts the button in row 1 at column 4, spanning the
    // label and control columns of the next free pair.
    filters->addWidget(FindAction->makeButton(upper), nf / 4, (nf % 4) * 2, 1, 2);
    new EventRuns(wlh_filter, isEnter, [this] { FindAction->run(); });
    new EventRuns(cpms_filter, isEnter, [this] { FindAction->run(); });
    config_grid = new DataGrid(upper);
    config_grid->setObjectName(QStringLiteral("config_grid"));
    // A dataset of the data module, not of this form: whatever reopens it changes this grid, and
    // processScan reads its current row when a scan finds no price.
    config_grid->setDataSet(dm->cds_pub);
    config_grid->setColumns({{"pp", S("品牌")},
                             {"cx", S("车系")},
                             {"xh", S("车型")},
                             {"ys", S("车辆颜色")},
                             {"dj", S("单价")},
                             {"xsj", S("销售价")},
                             {"num", S("库存量")},
                             {"pzlx", S("配置")},
                             {"ns", S("内饰")},
                             {"ABS", QStringLiteral("ABS")},
                             {"wlh", S("物料号")},
                             {"cpms", S("产品描述")},
                             {"xzj", S("选装描述")},
                             {"fl", S("分类")}});
    connect(config_grid, &DataGrid::rowDoubleClicked, this,
            [this] { RunGuarded([this] { addFromConfiguration(); }); });
    upperLayout->addWidget(config_grid, 1);

    auto* lower = new QWidget(right);
    auto* lowerLayout = new QVBoxLayout(lower);
    line_tabs = new QTabWidget(lower);
    lowerLayout->addWidget(line_tabs);
    auto* basic = new QWidget;
    auto* basicGrid = new QGridLayout(basic);
    line_tabs->addTab(basic, S("基本"));
    auto* other = new QWidget;
    auto* otherGrid = new QGridLayout(other);
    line_tabs->addTab(other, S("其它"));

    setFieldsPerRow(4);
    // From here until setFieldGrid(nullptr) new fields go into the tab grids, bound to the lines
    // dataset that the line helper passes.
    setFieldGrid(basicGrid);
    auto line = [this](const char* field, const char* label, Editor editor = Editor::Text,
                       QStringList codes = {}) {
        return addField({.field = QLatin1String(field), .label = S(label), .editor = editor, .codes = codes},
                        cds_rknr);
    };
    QWidget* wlh = line("wlh", "物料号");
    QWidget* dph = line("dph", "底盘号/车架号");
    QWidget* fdjh = line("fdjh", "发动机号");
    QWidget* hgzh = line("hgzh", "合格证号");
    QWidget* scrq = line("scrq", "生产日期", Editor::Date);
    line("cpms", "产品描述");
    QWidget* kdrq = line("kdrq", "入库日期", Editor::Date);
    auto* fgsh = static_cast<DBComboBox*>(line("fgsh", "销售网点", Editor::Combo));
    fgsh->setListOnly(false);
    FillOnOpen(fgsh, [] {
        return DistinctValues(ReceivingSql("rk_outlets"), {{QStringLiteral("jxsh"), DealerCode}});
    });
    line("kw", "库位");
    QWidget* xzj = line("xzj", "选装件");
    QWidget* jj = line("jj", "进价(含税)", Editor::Digits);
    // One field under two captions, chosen by the site profile. The column of line_grid makes the
    // same choice, so the two have to change together.
    QWidget* bsxh = line("bsxh", bsxhIsVehicleModel() ? "车辆型号" : "新车编号");
    QWidget* yjddsj = line("yjddsj", "预计到达日期", Editor::Date);
    line("sfxyc", "三方协议", Editor::Combo, {S("是"), S("否")});
    line("sffprq", "三方出票日期", Editor::Date);
    scan_chk = new QCheckBox(S("扫描"), basic);
    scan_chk->setObjectName(QStringLiteral("scan_chk"));
    scan_chk->setToolTip(S("点击选择扫描输入"));
    sm_edt = new QLineEdit(basic);
    sm_edt->setObjectName(QStringLiteral("sm_edt"));
    sm_edt->setVisible(false);
    auto* lineSave = new QPushButton(S("保存"), basic);
    lineSave->setObjectName(QStringLiteral("line_save_btn"));
    // A push button in a dialog is auto-default unless told otherwise, and Enter in some field
    // could then press it.
    lineSave->setAutoDefault(false);
    // The number of fields on the basic tab, kept by hand. At four per row, 15 fields fill rows 0
    // to 3, and 15 / 4 + 1 = 4 is the first free row for the scan controls. Adding a field above
    // means raising this count, or the rows may overlap.
    const int used = 15;
    basicGrid->addWidget(scan_chk, used / 4 + 1, 0);
    basicGrid->addWidget(sm_edt, used / 4 + 1, 1, 1, 4);
    basicGrid->addWidget(lineSave, used / 4 + 1, 5);
    // Only finishes the edit of the current line in the dataset; the note itself is stored by
    // saveNote.
    connect(lineSave, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { cds_rknr->CheckBrowseMode(); }); });
    connect(scan_chk, &QCheckBox::toggled, this,
            [this](bool on) { RunGuarded([this, on] { setScanning(on); }); });
    new EventRuns(sm_edt, isEnter, [this] { processScan(); });

    setFieldGrid(otherGrid);
    QWidget* memo = line("memo", "备注");
    auto* xsy = static_cast<DBComboBox*>(line("xsy", "销售员", Editor::Combo));
    xsy->setListOnly(false);
    FillOnOpen(xsy, [] {
        return DistinctValues(ReceivingSql("rk_salespeople"), {{QStringLiteral("jxsh"), DealerCode}});
    });
    line("yjxsh", "车辆性质", Editor::Combo, {S("买断"), S("大客户"), S("调拨"), S("代销")});
    line("pdibz", "PDI班组");
    line("fklx", "付款类型", Editor::Combo, {S("现款车"), S("非现款车")});
    line("fph", "发票号");
    QWidget* ddrq = line("ddrq", "订单日期(STD)", Editor::Date);
    line("ysfs", "运输方式", Editor::Combo, {S("公路"), S("铁路"), S("海运")});
    line("jcr", "接车人");
    QWidget* jcrq = line("jcrq", "接车日期", Editor::Date);
    QWidget* sch = line("sch", "生产号");
    QWidget* bsh = line("bsh", "标示号");
    line("jkgd", "关单");
    QWidget* jksjd = line("jksjd", "商检单");
    setFieldGrid(nullptr);
    for (const char* f : {"sfxyc", "fklx", "ysfs"})
        if (auto* box = qobject_cast<DBComboBox*>(control(QLatin1String(f)))) box->setListOnly(true);
    (void)wlh;

    // Enter moves on as the operator completes a vehicle.
    for (QWidget* w : {dph, jj, xzj, memo, ddrq, bsh, sch})
        new EnterMoves(w, bsxh);
    // The moves form a chain: from the engine number to hgzh, and from hgzh, by the next loop, to
    // scrq. No move starts at scrq or bsxh, so Enter keeps its usual effect there.
    for (QWidget* w : {fdjh, kdrq})
        new EnterMoves(w, hgzh);
    for (QWidget* w : {hgzh, yjddsj, jcrq, jksjd})
        new EnterMoves(w, scrq);

    line_grid = new DataGrid(lower);
    line_grid->setObjectName(QStringLiteral("line_grid"));
    line_grid->setDataSet(cds_rknr);
    line_grid->setColumns({{"zt", S("状态")},
                           {"wlh", S("物料号")},
                           {"dph", S("底盘号/车架号")},
                           {"fdjh", S("发动机号")},
                           {"bsxh", bsxhIsVehicleModel() ? S("车辆型号") : S("新车编号")},
                           {"hgzh", S("合格证号")},
                           {"scrq", S("生产日期")},
                           {"xsj", S("销售指导价")},
                           {"jj", S("进价")},
                           {"memo", S("备注")},
                           {"pp", S("品牌")},
                           {"cx", S("车系")},
                           {"xh", S("车型")},
                           {"clys", S("颜色")},
                           {"pzlx", S("配置类型")},
                           {"xsy", S("销售员")},
                           {"pdibz", S("PDI班组")},
                           {"yjddsj", S("预计到达日期")},
                           {"xzj", S("选装件")},
                           {"ns", S("内饰")},
                           {"kdrq", S("开单日期")},
                           {"fgsh", S("销售网点")},
                           {"yjxsh", S("车辆性质")},
                           {"sfxyc", S("三方协议车")},
                           {"kw", S("库位")},
                           {"fph", S("发票号")},
                           {"fklx", S("付款类型")},
                           {"fl", S("分类")}});
    connect(line_grid, &QAbstractItemView::clicked, this, [this] { RunGuarded([this] { LineSelected(); }); });
    lowerLayout->addWidget(line_grid, 1);

    // The port object exists for the life of the form, but it is opened only when the scan box is
    // ticked.
    port_ = CreateScannerPort();
    connect(port_.get(), &ScannerPort::received, this,
            [this](const QByteArray& data) { scanReceived(data); });
    setWindowState(windowState() | Qt::WindowMaximized);
}

// Covers a form destroyed without passing through done(). The port may have been closed already by
// done() or setScanning, so close() has to accept a closed port.
Trkdxjf::~Trkdxjf() {
    if (port_) port_->close();
}

QString Trkdxjf::getzyh() {
    // Shown only: the save reserves the number it stores, which may be a later one.
    QString date;
    GetServerDate(&date, nullptr, true);
    QString serial;
    QueryString(ReceivingSql("rk_number_shown"), QStringLiteral("serial"), serial,
                {{QStringLiteral("prefix"), date.left(6)}});
    // Six characters of the server date plus the last serial raised by one, padded to four digits:
    // 202403 and serial 0012 give 2024030013. A blank serial converts to 0, so the first number
    // ends in 0001. Four is a minimum width: after 9999 the serial takes five digits.
    return date.left(6) + QStringLiteral("%1").arg(serial.trimmed().toInt() + 1, 4, 10, QLatin1Char('0'));
}

// Reads a field of the current line, trimmed. A missing field, closed lines and an empty list all
// give an empty string, the same as a blank value, so callers that must tell these apart check for
// rows first.
QString Trkdxjf::lineText(const char* field) const {
    Field* f = cds_rknr->FindField(QLatin1String(field));
    return f && cds_rknr->Active() && !cds_rknr->IsEmpty() ? f->AsString().trimmed() : QString();
}

// Opens an edit only from browse state, so a row just appended stays in insert state and several
// calls build up one change. Posting is left to the caller.
void Trkdxjf::setLine(const char* field, const QString& value) {
    if (cds_rknr->State() == dsBrowse) cds_rknr->Edit();
    cds_rknr->FieldByName(QLatin1String(field)).SetAsString(value);
}

void Trkdxjf::firstShown() {
    FormShow();
}

// Sets which actions start enabled. A new note ("xj") cannot accept or check lines yet, since its
// lines get their status when it is saved. A header with status "1" has every line accepted, so it
// is locked apart from the PDI sheet. Otherwise the current line decides.
void Trkdxjf::FormShow() {
    // The vehicle tree of the dealer's active configurations.
    FillPriceTree(TreeView1, true);
    PdiAction->setEnabled(false);
    if (EditMode == QLatin1String("xj")) {
        AcceptAction->setEnabled(false);
        AcceptAllAction->setEnabled(false);
        CheckAction->setEnabled(false);
        return;
    }
    const QString zt = cds_rkml->Active() && !cds_rkml->IsEmpty()
                           ? cds_rkml->FieldByName(kZt).AsString().trimmed()
                           : QString();
    if (zt == QLatin1String("1")) {
        for (FormAction* a : {SaveAction, DeleteAction, AcceptAction, AcceptAllAction, CheckAction})
            a->setEnabled(false);
        PdiAction->setEnabled(true);
        return;
    }
    LineSelected();
}

// The flags are positional, in the order delete, check, accept, accept all, PDI. Saving is not
// among them, so an accepted line can still be saved.
void Trkdxjf::setLineButtons(bool del, bool check, bool accept, bool all, bool pdi) {
    DeleteAction->setEnabled(del);
    CheckAction->setEnabled(check);
    AcceptAction->setEnabled(accept);
    AcceptAllAction->setEnabled(all);
    PdiAction->setEnabled(pdi);
}

// Enables the actions by the current line's status: "0" turns all five off, "3" allows everything
// but the PDI sheet, and "4" swaps the check for that sheet. Other codes, such as the blank of a
// line just added, leave the buttons as they were, and so does an empty list.
void Trkdxjf::LineSelected() {
    const QString zt = lineText("zt");
    if (!cds_rknr->Active() || cds_rknr->IsEmpty()) return;
    if (zt == QLatin1String("0"))
        setLineButtons(false, false, false, false, false);
    else if (zt == QLatin1String("3"))
        setLineButtons(true, true, true, true, false);
    else if (zt == QLatin1String("4"))
        setLineButtons(true, false, true, true, true);
}

// A top node is a series and a child a model within it. The node texts are compared directly with
// p.cx and p.xh, so the tree has to show the stored values unchanged. Only a model node also
// requires p.zt = '1'.
void Trkdxjf::listConfigurations(const QTreeWidgetItem* node) {
    if (!node) return;
    QueryBuilder q(ReceivingSql("rk_configs"), {{QStringLiteral("dealer"), DealerCode}});
    q.where(PriceRowVisibility(BranchFilterSql), {PriceDealerParam(DealerCode)});
    if (node->parent()) {
        q.where(QStringLiteral("p.zt = '1'"));
        q.where(QStringLiteral("p.cx = :tcx"), {{QStringLiteral("tcx"), node->parent()->text(0)}});
        q.where(QStringLiteral("p.xh = :txh"), {{QStringLiteral("txh"), node->text(0)}});
    } else {
        q.where(QStringLiteral("p.cx = :tcx"), {{QStringLiteral("tcx"), node->text(0)}});
    }
    OpenWith(*dm->cds_pub, q.sql(), q.params());
}

// Uses the same base query and visibility rule as the tree, but ignores the selected node. Its
// result replaces the tree's rows, because both open the same dataset.
void Trkdxjf::searchConfigurations() {
    QueryBuilder q(ReceivingSql("rk_configs"), {{QStringLiteral("dealer"), DealerCode}});
    q.where(PriceRowVisibility(BranchFilterSql), {PriceDealerParam(DealerCode)});
    q.where(QStringLiteral("p.zt = '1'"));
    q.optional(QStringLiteral("p.wlh like :fwlh"), QStringLiteral("fwlh"),
               Contains(wlh_filter->text().trimmed()))
        .optional(QStringLiteral("p.cpms like :fcpms"), QStringLiteral("fcpms"),
                  Contains(cpms_filter->text().trimmed()))
        .optional(QStringLiteral("p.xh like :fxh"), QStringLiteral("fxh"),
                  ValueOrNull(xh_filter->currentText()))
        .optional(QStringLiteral("p.ys like :fys"), QStringLiteral("fys"),
                  ValueOrNull(ys_filter->currentText()))
        .optional(QStringLiteral("p.pzlx like :fpzlx"), QStringLiteral("fpzlx"),
                  ValueOrNull(pzlx_filter->currentText()))
        .optional(QStringLiteral("p.ns like :fns"), QStringLiteral("fns"),
                  ValueOrNull(ns_filter->currentText()));
    OpenWith(*dm->cds_pub, q.sql(), q.params());
}

// Appends a line copied from the current configuration row. Some names change on the way: ys
// becomes clys, dj becomes jj and dpht fills dph. The status is not set, and saveNote later knows
// an added line by that blank.
void Trkdxjf::addFromConfiguration() {
    ClientDataSet& p = *dm->cds_pub;
    if (!HasRows(&p) || !cds_rknr->Active() || !cds_rkml->Active()) return;
    auto price = [&p](const char* f) {
        Field* field = p.FindField(QLatin1String(f));
        return field ? field->AsString().trimmed() : QString();
    };
    // Finishes the line being edited before the new one starts. It stands outside the try blocks,
    // so a line that cannot be posted stops the append instead of being lost.
    cds_rknr->CheckBrowseMode();
    cds_rknr->Append();
    // Fields that do not take a value are left as far as they were set.
    const QString day = today();
    const std::pair<const char*, QString> values[] = {
        {"jxsh", cds_rkml->FieldByName(QStringLiteral("jxsh")).AsString().trimmed()},
        {"zyh", cds_rkml->FieldByName(QStringLiteral("zyh")).AsString().trimmed()},
        {"wlh", price("wlh")},
        {"cx", price("cx")},
        {"xh", price("xh")},
        {"clys", price("ys")},
        {"pzlx", price("pzlx")},
        {"xsj", price("xsj")},
        {"xzj", price("xzj")},
        {"ns", price("ns")},
        {"fl", price("fl")},
        {"pp", price("pp")},
        {"yjddsj", day},
        {"scrq", day},
        {"kdrq", day},
        {"dph", price("dpht")},
        {"jj", price("dj")},
        {"cpms", price("cpms")}};
    for (const auto& [field, value] : values) {
        try {
            // Empty values are skipped, so those fields keep whatever the appended row began with.
            if (!value.isEmpty()) cds_rknr->FieldByName(QLatin1String(field)).SetAsString(value);
        } catch (const std::exception&) {
            LogCaught();
        }
    }
    // A refused post is only logged, and the focus still goes to the chassis number so that the
    // operator can complete the line.
    try {
        cds_rknr->Post();
    } catch (const std::exception&) {
        LogCaught();
    }
    if (QWidget* dph = control(QStringLiteral("dph"))) dph->setFocus();
}

// Tests the current line and tells only the first thing missing. The engine number is required of
// every vehicle; the certificate number is waived when the class fl is "进口" (imported).
bool Trkdxjf::lineHasEngineAndCertificate() {
    if (lineText("fdjh").isEmpty()) {
        MessageBox(S("发动机号不能为空！ "), S("提示"), MsgIcon::Information);
        return false;
    }
    if (lineText("fl") != S("进口") && lineText("hgzh").isEmpty()) {
        MessageBox(S("合格证号不能为空！ "), S("提示"), MsgIcon::Information);
        return false;
    }
    return true;
}

void Trkdxjf::acceptLine() {
    if (!HasRows(cds_rknr) || !lineHasEngineAndCertificate()) return;
    if (!AskYes(S("是否要对该车辆进行验收？"), S("提示"), false)) return;
    setLine("zt", QStringLiteral("0"));
    // A date already entered is kept; only a blank one gets the server's day.
    if (lineText("kdrq").isEmpty()) setLine("kdrq", today());
    cds_rknr->Post();
    // The PDI flag is passed back as it stands, so accepting leaves that action unchanged while
    // the other four go off.
    setLineButtons(false, false, false, false, PdiAction->isEnabled());
}

// Marks the line "4". The buttons switched off here stay off until a line is clicked again;
// LineSelected then allows accepting and the PDI sheet for that status.
void Trkdxjf::checkLine() {
    if (!HasRows(cds_rknr) || !lineHasEngineAndCertificate()) return;
    if (!AskYes(S("是否要对该车辆进行PDI检查？"), S("提示"), false)) return;
    setLine("zt", QStringLiteral("4"));
    cds_rknr->Post();
    CheckAction->setEnabled(false);
    AcceptAction->setEnabled(false);
    AcceptAllAction->setEnabled(false);
}

void Trkdxjf::acceptAll() {
    if (!HasRows(cds_rknr)) return;
    if (!AskYes(S("是否要对所有车辆进行验收？"), S("提示"), false)) return;
    // Fetched once before the loop, so the server is not asked per line and all lines dated here
    // get the same day even around midnight.
    const QString day = today();
    // A pending edit has to be finished before First() moves off its line. The loop leaves the
    // cursor past the last line.
    cds_rknr->CheckBrowseMode();
    for (cds_rknr->First(); !cds_rknr->Eof(); cds_rknr->Next()) {
        cds_rknr->Edit();
        cds_rknr->FieldByName(kZt).SetAsString(QStringLiteral("0"));
        if (lineText("kdrq").isEmpty()) cds_rknr->FieldByName(QStringLiteral("kdrq")).SetAsString(day);
        cds_rknr->Post();
    }
    setLineButtons(false, false, false, false, PdiAction->isEnabled());
}

void Trkdxjf::deleteLine() {
    if (!HasRows(cds_rknr)) return;
    // An accepted vehicle counts as received into stock, so its line is refused here even if the
    // button is enabled.
    if (lineText("zt") == QLatin1String("0")) {
        MessageBox(S("该车辆已验收入库，不能删除！ "), S("提示"), MsgIcon::Information);
        return;
    }
    if (!AskYes(S("是否要从入库单中的删除该车辆？"), S("提示"), false)) return;
    cds_rknr->Delete();
    // The buttons still describe the deleted line, so accepting waits until another line is
    // clicked.
    AcceptAction->setEnabled(false);
    AcceptAllAction->setEnabled(false);
}

// Fills dm->cds_pdi afresh each time, because printNote opens the same dataset with a different
// query.
void Trkdxjf::openPdiSheet() {
    const QString zyh = cds_rkml->FieldByName(QStringLiteral("zyh")).AsString().trimmed();
    OpenWith(*dm->cds_pdi, ReceivingSql("pdi_of_note"),
             {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("zyh"), zyh}});
    Tpdisqd_f sheet(this);
    ExecModal(sheet);
}

// Does nothing for a missing or read-only editor. When the picker answers false, the header is not
// even put into edit state.
void Trkdxjf::pickFundPlan() {
    if (!zjjhlsh_edt || zjjhlsh_edt->isReadOnly()) return;
    if (!Txz_zjjhf::PickFundPlan(this, zjjhlsh_edt)) return;
    // A picked serial goes into the note as a typed one does.
    cds_rkml->Edit();
    cds_rkml->FieldByName(QStringLiteral("zjjhlsh")).SetAsString(zjjhlsh_edt->text());
}

void Trkdxjf::printNote(const QString& templateName) {
    const QString zyh = cds_rkml->FieldByName(QStringLiteral("zyh")).AsString().trimmed();
    // Every column of the lines: the templates print prices and papers besides the PDI fields.
    OpenWith(*dm->cds_pdi, ReceivingSql("rk_note_lines"),
             {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("zyh"), zyh}});
    // If the template does not load, the host is destroyed on return and nothing is shown.
    // Otherwise ownership passes to the preview, so the variables have to be set before the move.
    auto host = std::make_unique<Treportf>();
    if (!host->LoadReport(templateName)) return;
    // Counts the lines held in the form, while the printed rows come from the query just opened.
    host->SetVariable(QStringLiteral("sl"), QString::number(cds_rknr->RecordCount()));
    const QWidget* jhy = control(QStringLiteral("jhy"));
    host->SetVariable(QStringLiteral("jcr"), jhy ? ControlText(jhy).trimmed() : QString());
    ShowReportPreview(std::move(host));
}

// Not the platform save: a question between its checks, and the list searched again after a failed write too.
void Trkdxjf::saveNote() {
    ClientDataSet& h = *cds_rkml;
    ClientDataSet& l = *cds_rknr;
    h.CheckBrowseMode();
    l.CheckBrowseMode();
    auto head = [&h](const char* f) { return h.FieldByName(QLatin1String(f)).AsString().trimmed(); };
    // Reopens the header for editing whenever it is back in browse state, so the stamps below can
    // be set in any order; the post follows just before storing.
    auto setHead = [&h](const char* f, const QString& v) {
        if (h.State() == dsBrowse) h.Edit();
        h.FieldByName(QLatin1String(f)).SetAsString(v);
    };
    if (CurrentSiteProfile().receivingNeedsSupplierAndWaybill) {
        if (head("ghdw").isEmpty()) return Say(S("供货单位不能为空。"));
        if (head("ydh").isEmpty()) return Say(S("运单号不能为空。"));
    }
    const QString rkrq = head("rkrq");
    // A blank date is allowed. A filled one must be a real calendar day in yyyyMMdd form: 20240230
    // has eight digits but is refused. Both tests come before the question, so the operator does
    // not confirm a note that cannot be saved.
    if (!rkrq.isEmpty()) {
        const QDate d = QDate::fromString(rkrq, QStringLiteral("yyyyMMdd"));
        if (!d.isValid()) return Say(S("运单日期输入有误，请重新输入！  "));
        if (d > QDate::currentDate()) return Say(S(" 运单日期不能大于今天，请重新输入！  "));
    }
    if (!AskYes(S("您确定保存该对入库单吗？"), S("提示！"), false)) return;

    const bool newNote = EditMode == QLatin1String("xj");
    if (!newNote) {
        QString date, time;
        GetServerDate(&date, &time, true);
        setHead("zt", QStringLiteral("1"));
        setHead("rkr", OperatorName);
        setHead("ysr", OperatorName);
        setHead("rks", QString::number(l.RecordCount()));
        setHead("ysrksj", date + time);
        // Only some headers have this field, and setHead uses FieldByName, so its presence is
        // tested first.
        if (h.FindField(QStringLiteral("UpdateRQ"))) setHead("UpdateRQ", GetServerTimeText());
        for (l.First(); !l.Eof(); l.Next()) {
            // Only lines with a blank status are checked here, which is how addFromConfiguration
            // leaves them. Lines with "3" from an earlier save went through the same check then.
            if (lineText("zt").isEmpty() && !CheckVehicleLine(l)) return;
            if (lineText("zt") != QLatin1String("0")) {
                setHead("zt", QStringLiteral("0"));
                setHead("ysr", QString());
                setHead("ysrksj", QString());
            }
        }
    } else {
        // Every line is checked before anything is stamped, so a refusal leaves the header and the
        // statuses as they were.
        for (l.First(); !l.Eof(); l.Next())
            if (!CheckVehicleLine(l)) return;
        setHead("jxsh", DealerCode);
        setHead("fgsh", BranchCode);
        setHead("fgsjc", BranchShortName);
        setHead("zt", QStringLiteral("0"));
        setHead("rkr", OperatorName);
        for (l.First(); !l.Eof(); l.Next()) {
            l.Edit();
            l.FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
            // Whatever status a line had, a new note stores it as "3", the code from which
            // LineSelected offers the check and acceptance.
            l.FieldByName(kZt).SetAsString(QStringLiteral("3"));
            l.Post();
        }
        setHead("rks", QString::number(l.RecordCount()));
    }
    // With no lines the loops above never run, so an empty note has passed every check up to here.
    // The stamped header is posted first so that it is not left in edit state behind the message.
    if (l.RecordCount() == 0) {
        h.CheckBrowseMode();
        return Say(S("没有车辆入库，请重新填写！ "));
    }
    h.CheckBrowseMode();
    QString month;
    GetServerDate(&month, nullptr, true);
    QString error;
    bool stored = false;
    // stored begins as false, so a call that ends in an error counts as a failure just like one
    // that answers false. The month is the same six-character prefix that getzyh puts before the
    // serial.
    RunReporting([&] { stored = StoreReceivingNote(h, l, newNote, month.left(6)); }, error);
    if (!stored) {
        // The reported error comes first, then the general message. The form stays open so that
        // the operator can try again.
        if (!error.isEmpty()) ShowPlainMessage(error);
        MessageBox(S("   入库单保存失败，请重试！  "), S("提示"), MsgIcon::Warning);
        if (searchList) searchList();
        return;
    }
    Say(S("   入库单保存成功！  "));
    // searchList is optional and is tested before each call. It runs before accept() closes the
    // form.
    if (searchList) searchList();
    accept();
}

// The input box is shown and focused before the port is tried, so when no port is found the box
// stays usable and a code can be typed in and confirmed with Enter.
void Trkdxjf::setScanning(bool on) {
    sm_edt->setVisible(on);
    if (on) {
        sm_edt->setFocus();
        if (!port_->open(ScannerPortName()))
            MessageBox(S("找不到COM口，请检查。"), S("温馨提示"), MsgIcon::Information);
        return;
    }
    if (QWidget* dph = control(QStringLiteral("dph"))) dph->setFocus();
    port_->close();
}

// Replaces the text in the box instead of adding to it. Nothing is parsed until Enter there runs
// processScan.
void Trkdxjf::scanReceived(const QByteArray& data) {
    if (data.isEmpty()) return;
    sm_edt->setText(ScanChunkText(data));
}

// Turns one scan into one vehicle line. An incomplete record, a vehicle with neither a price row
// nor a typed material number, and a missing chassis number are each refused before any line is
// touched; the box is cleared for the next scan.
void Trkdxjf::processScan() {
    const QString raw = sm_edt->text().trimmed();
    if (raw.isEmpty()) return;
    const std::optional<ScanRecord> scan = ParseScan(raw);
    if (!scan) {
        MessageBox(S("扫描内容不完整，请重新扫描。"), S("提示"), MsgIcon::Information);
        sm_edt->clear();
        return;
    }
    PrivateQuery price;
    // A query of its own, so the rows in dm->cds_pub stay in the grid and can serve as the
    // fallback source below.
    price.open(ReceivingSql("rk_scan_price"),
               {{QStringLiteral("xhsh"), scan->modelCode}, {QStringLiteral("ys"), scan->colour}});
    // A price row without a material number counts as no price, because wlh is then missing for
    // the line.
    const bool priced = HasRows(&price.ds()) && !price.text(QStringLiteral("wlh")).isEmpty();
    // Has to be read before the search below moves the cursor, since lineText answers for
    // whichever line is current.
    const QString typedMaterial = lineText("wlh");
    if (!priced && typedMaterial.isEmpty()) {
        MessageBox(S("请先填写物料号"), S("提示"), MsgIcon::Information);
        sm_edt->clear();
        return;
    }
    if (scan->vin.isEmpty()) {
        MessageBox(S("核实扫描内容的底盘号/车架号"), S("提示"), MsgIcon::Information);
        sm_edt->clear();
        return;
    }
    ClientDataSet& l = *cds_rknr;
    l.CheckBrowseMode();
    bool found = false;
    // The first line with no chassis number, or with this one already, takes the scan. With lines
    // A and blank, scanning A updates the first, C fills the second, and a following D finds
    // neither and is appended.
    for (l.First(); !l.Eof(); l.Next()) {
        const QString dph = lineText("dph");
        if (dph.isEmpty() || dph == scan->vin) {
            found = true;
            break;
        }
    }
    if (found)
        l.Edit();
    else
        l.Append();
    auto from = [](ClientDataSet* ds, const char* f) {
        Field* field = ds->FindField(QLatin1String(f));
        return field && ds->Active() && !ds->IsEmpty() ? field->AsString().trimmed() : QString();
    };
    // Without a price the configuration selected in the grid supplies the values. If that dataset
    // is closed or empty, from() gives blanks, and these are written to the line as well.
    ClientDataSet* source = priced ? &price.ds() : dm->cds_pub;
    for (const char* f : {"cx", "xh", "pzlx", "cpms", "xzj", "ns", "fl"})
        if (l.FindField(QLatin1String(f))) setLine(f, from(source, f));
    setLine("jj", from(source, "dj"));
    setLine("wlh", priced ? from(source, "wlh") : typedMaterial);
    // A vehicle found in the price list is accepted by the scan itself; otherwise the line keeps
    // the status it had.
    if (priced) setLine("zt", QStringLiteral("0"));
    const QString day = today();
    setLine("jxsh", cds_rkml->FieldByName(QStringLiteral("jxsh")).AsString().trimmed());
    setLine("zyh", cds_rkml->FieldByName(QStringLiteral("zyh")).AsString().trimmed());
    setLine("clys", scan->colour);
    // Overwrites the pzlx copied from the source in the loop above, so the scanned configuration
    // wins. This line has to stay after that loop.
    setLine("pzlx", scan->configuration);
    setLine("fdjh", scan->engine);
    setLine("hgzh", scan->certificate);
    setLine("scrq", scan->productionDate);
    setLine("yjddsj", day);
    setLine("kdrq", day);
    // The chassis number alone is guarded: if the field refuses it, the refusal is logged and the
    // rest of the line is still posted.
    try {
        setLine("dph", scan->vin);
    } catch (const std::exception&) {
        LogCaught();
    }
    l.Post();
    // Reached only when the post succeeded, so after a failed post the scanned text is still in
    // the box.
    sm_edt->clear();
    sm_edt->setFocus();
}

// accept() and reject() both end here, so the port is closed either way. The configuration rows
// are closed only when the form was not accepted and the header has no changes waiting; after a
// successful save they stay open.
void Trkdxjf::done(int result) {
    if (port_) port_->close();
    DocumentForm::done(result);
    if (result != QDialog::Accepted && dm->cds_pub->Active() && cds_rkml->ChangeCount() == 0)
        dm->cds_pub->Close();
}

} // namespace tarvik
