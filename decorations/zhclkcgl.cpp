/*
 * Searches the accessory stock through a filter panel and, when opened by another form, hands the
 * chosen part over to that form's lines. The constructor builds the panel and two grids, of which
 * the site's settings show one, and connects to the stock server; if that fails, searching is
 * refused. A search turns the panel into one parameterised statement and opens it in the dataset
 * of the visible grid. A double-click then copies the current stock row into a quotation's lines
 * or the contract's decoration lines, as `CallerForm` says; with no caller it does nothing. Picker
 * mode has to be set before the window is shown.
 */
#include "decorations/zhclkcgl.h"

#include "core/configure.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/pubsales.h"
#include "core/queries.h"
#include "core/siteprofiles.h"
#include "decorations/xszsbj.h"
#include "decorations/zsrules.h"
#include "decorations/zssql.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "pricing/pricelist.h"
#include "pricing/pricetree.h"
#include "pricing/pricingui.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Built on the first call and then shared by both grids, so a caller that wants other columns must
// change its own copy.
const QVector<GridColumn>& stockColumns() {
    static const QVector<GridColumn> columns = [] {
        QVector<GridColumn> c{{"fc", S("分厂")},          {"cldl", S("品牌")},          {"clh", S("配件号")},
                              {"clmc", S("配件名称")},    {"XH", S("型号")},            {"sycx", S("适用车型")},
                              {"sl", S("库存数量")},      {"ckj", S("出库价")},         {"dwxsj", S("外销价")},
                              {"AZGS", S("安装工时")},    {"zjycgrj", S("最新购入价")}, {"grpjj", S("购入平均价")},
                              {"zjghdw", S("供货单位")},  {"hwh", S("货位号")},         {"CLZBM", S("自编码")},
                              {"TH", S("图号")},          {"ABC", QStringLiteral("ABC")}, {"BYYYSL", S("月消耗")},
                              {"cbdx", S("储备低限")},    {"cbgx", S("储备高限")},      {"CYBZ", S("常用件")},
                              {"BWXBZ", S("不外销")}};
        // Kept in the grid, hidden.
        for (const auto& [field, caption] : QVector<QPair<const char*, const char*>>{
                 {"zjrkrq", "最近入库日期"}, {"zjckrq", "最近出库日期"}, {"dw", "单位"}, {"CGS", "采购数"},
                 {"kzs", "预留数"}, {"wjsl", "借出数量"}, {"fwzh", "站号"}}) {
            GridColumn hidden(QLatin1String(field), S(caption));
            hidden.visible = false;
            c << hidden;
        }
        return c;
    }();
    return columns;
}

// A range bound typed as a number; anything else sets no bound.
void addBound(QueryBuilder& q, const QString& column, const char* op, const QString& typed, const QString& param) {
    bool ok = false;
    const double v = typed.trimmed().toDouble(&ok);
    if (!ok) return;
    // Column, operator and parameter name come from the code, and the typed value travels only as
    // a parameter. Two bounds on one column need different parameter names, as in `sl >= :sl1` and
    // `sl <= :sl2`.
    q.where(QStringLiteral("%1 %2 :%3").arg(column, QLatin1String(op), param), {{param, v}});
}

QLineEdit* upperEdit(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    UpperCaseInput(e);
    return e;
}

} // namespace

Tzhclkcglf::Tzhclkcglf(QWidget* parent) : WorkForm(parent) {
    setObjectName(QStringLiteral("zhclkcglf"));
    setWindowTitle(S("装潢库存管理"));
    // Both datasets use the same general provider and have no statement of their own; SearchClick
    // supplies it.
    auto make = [this](const char* name) {
        auto* ds = new ClientDataSet(QLatin1String(name), this);
        ds->SetRemoteServer(dm->main_sktcnt);
        ds->SetProviderName(QStringLiteral("tmp_dsp"));
        return ds;
    };
    kcgl_kc_cds = make("kcgl_kc_cds");
    kcgl_kc_wl_cds = make("kcgl_kc_wl_cds");

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    layout->addWidget(bar);
    auto action = [&](const QString& caption, std::function<void()> body) {
        auto* a = new FormAction({.caption = caption}, std::move(body), this);
        bar->addAction(a);
        return a;
    };
    SearchAction = action(S("检索"), [this] { SearchClick(); });
    HelpAction = action(S("帮助"), [] {});
    CloseAction = action(S("关闭"), [this] { close(); });

    auto* panel = new QGridLayout;
    layout->addLayout(panel);
    int n = 0;
    // Puts five label and control pairs in a row. The counter is passed in because the main panel
    // and the extra panel count separately: the seventh control (i = 6) goes to row 1, with its
    // label in column 2 and itself in column 3.
    auto place = [&](QGridLayout* g, int& i, const QString& label, QWidget* control, const char* name) {
        control->setObjectName(QLatin1String(name));
        g->addWidget(new QLabel(label, this), i / 5, (i % 5) * 2, Qt::AlignRight);
        g->addWidget(control, i / 5, (i % 5) * 2 + 1);
        ++i;
    };
    fc_cmb = TypedList([] {
        return DistinctValues(ZsSql("stock_factories"), {{QStringLiteral("fwzh"), ServiceStationNo}});
    });
    fc_cmb->setParent(this);
    place(panel, n, S("分厂"), fc_cmb, "fc_cmb");
    clh_edit = upperEdit(this);
    place(panel, n, S("配件编号(F1)"), clh_edit, "clh_edit");
    clmc_edit = upperEdit(this);
    place(panel, n, S("配件名称(F2)"), clmc_edit, "clmc_edit");
    cldl_cmb = TypedList([] {
        QStringList brands = DistinctValues(ZsSql("stock_brands"), {{QStringLiteral("fwzh"), ServiceStationNo}});
        // Such sites are offered only the brands whose names start with one of the two prefixes.
        // This shortens the list alone and adds no condition to the search itself.
        if (CurrentSiteProfile().promotionAndBoutiqueStockOnly) {
            QStringList kept;
            for (const QString& b : brands)
                if (b.startsWith(S("促销用品")) || b.startsWith(S("装潢精品"))) kept << b;
            brands = kept;
        }
        return brands;
    });
    cldl_cmb->setParent(this);
    place(panel, n, S("品牌"), cldl_cmb, "cldl_cmb");
    zb_cmb = new QComboBox(this);
    zb_cmb->addItem(S("当前库存"));
    place(panel, n, S("帐本"), zb_cmb, "zb_cmb");
    clzbm_edit = new QLineEdit(this);
    place(panel, n, S("自编码"), clzbm_edit, "clzbm_edit");
    ztmc_edit = new QLineEdit(this);
    place(panel, n, S("账套"), ztmc_edit, "ztmc_edit");
    hwh_edit = upperEdit(this);
    place(panel, n, S("货位号"), hwh_edit, "hwh_edit");
    hwh_mode = new QComboBox(this);
    hwh_mode->addItems({S("模糊"), S("精确")});
    place(panel, n, QString(), hwh_mode, "hwh_mode");
    rows_cmb = new QComboBox(this);
    rows_cmb->addItems({QStringLiteral("100"), QStringLiteral("500"), QStringLiteral("1000"), QStringLiteral("10000"),
                        QStringLiteral("50000"), S("全部")});
    place(panel, n, S("检索条数"), rows_cmb, "rows_cmb");
    below_chk = new QCheckBox(S("低于低限"), this);
    below_chk->setObjectName(QStringLiteral("below_chk"));
    above_chk = new QCheckBox(S("高于高限"), this);
    above_chk->setObjectName(QStringLiteral("above_chk"));
    more_chk = new QCheckBox(S("更多选项"), this);
    more_chk->setObjectName(QStringLiteral("more_chk"));
    auto* checks = new QHBoxLayout;
    for (QCheckBox* c : {below_chk, above_chk, more_chk})
        checks->addWidget(c);
    checks->addStretch();
    layout->addLayout(checks);

    morePanel = new QWidget(this);
    morePanel->setObjectName(QStringLiteral("morePanel"));
    auto* more = new QGridLayout(morePanel);
    more->setContentsMargins(0, 0, 0, 0);
    int m = 0;
    // Creates both ends of a range and stores them in the members passed by reference. The object
    // names get 1 and 2 appended, so "ckj" gives ckj1 and ckj2.
    auto range = [&](const QString& label, QLineEdit*& from, QLineEdit*& to, const char* name) {
        from = new QLineEdit(morePanel);
        to = new QLineEdit(morePanel);
        place(more, m, label, from, (QByteArray(name) + "1").constData());
        place(more, m, S("至"), to, (QByteArray(name) + "2").constData());
    };
    range(S("出库价"), ckj1, ckj2, "ckj");
    range(S("购入价"), grj1, grj2, "grj");
    range(S("库存数量"), sl1, sl2, "sl");
    range(S("月消耗"), yxh1, yxh2, "yxh");
    sycx_edit = upperEdit(morePanel);
    place(more, m, S("适用车型"), sycx_edit, "sycx_edit");
    th_edit = new QLineEdit(morePanel);
    place(more, m, S("图号"), th_edit, "th_edit");
    abc_edit = new QLineEdit(morePanel);
    place(more, m, QStringLiteral("ABC"), abc_edit, "abc_edit");
    cyj_chk = new QCheckBox(S("常用件"), morePanel);
    fxsj_chk = new QCheckBox(S("非销售件"), morePanel);
    nonzero_chk = new QCheckBox(S("仅显示库存量不为0的配件"), morePanel);
    notincatalogue_chk = new QCheckBox(S("显示配件目录中不存在的配件"), morePanel);
    auto* flags = new QHBoxLayout;
    for (QCheckBox* c : {cyj_chk, fxsj_chk, nonzero_chk, notincatalogue_chk})
        flags->addWidget(c);
    // The check boxes go below all fields placed so far. Four ranges and three single fields make
    // m = 11, which fill rows 0 to 2, and 11 / 5 + 1 gives row 3; the span of 10 covers five label
    // and control pairs.
    more->addLayout(flags, m / 5 + 1, 0, 1, 10);
    layout->addWidget(morePanel);
    morePanel->setFixedHeight(80);

    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setDataSet(kcgl_kc_cds);
    grid->setColumns(stockColumns());
    grid->setToolTip(S("双击选中"));
    layout->addWidget(grid, 1);
    grid_wl = new DataGrid(this);
    grid_wl->setObjectName(QStringLiteral("grid_wl"));
    grid_wl->setDataSet(kcgl_kc_wl_cds);
    // A copy, so that removing the column does not affect the shared list or the first grid.
    QVector<GridColumn> wl = stockColumns();
    wl.removeIf([](const GridColumn& c) { return c.fieldName == QLatin1String("AZGS"); });
    grid_wl->setColumns(wl);
    grid_wl->setToolTip(S("双击选中"));
    layout->addWidget(grid_wl, 1);
    grid_wl->hide();
    // stockRows chooses its dataset by the same setting; the two must agree, or a search would
    // fill the hidden grid.
    if (CurrentSiteProfile().accessoryStockWithMaterials) {
        grid->hide();
        grid_wl->show();
    }

    for (const auto& [key, edit] : {std::pair{Qt::Key_F1, clh_edit}, std::pair{Qt::Key_F2, clmc_edit}}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, edit, [edit] { edit->setFocus(); });
    }
    connect(more_chk, &QCheckBox::toggled, this, [this](bool on) { MoreToggled(on); });
    // Both grids lead to the same handler, which reads whichever dataset is in use.
    for (DataGrid* g : {grid, grid_wl})
        connect(g, &DataGrid::rowDoubleClicked, this, [this] { RunGuarded([this] { PickClick(); }); });

    // A failed connection does not keep the form from opening. It is logged and marked in
    // `LinkState`, and SearchClick checks that mark before it sends anything.
    try {
        ConnectAfterSalesServer();
    } catch (const std::exception&) {
        LogCaught();
        LinkState = QStringLiteral("0");
    }
}

Tzhclkcglf::~Tzhclkcglf() = default;

// An empty caller means plain stock management and leaves the window as built. For a picker the
// latest purchase price is hidden in both grids, since either may be the visible one.
void Tzhclkcglf::PreparePicker(const QString& callerForm) {
    CallerForm = callerForm;
    if (callerForm.isEmpty()) return;
    // Changing the window flags of a visible widget hides it in Qt, so this has to happen before
    // the form is shown.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    grid->setColumnVisible(QStringLiteral("zjycgrj"), false);
    grid_wl->setColumnVisible(QStringLiteral("zjycgrj"), false);
}

void Tzhclkcglf::firstShown() {
    // Starts with the extra conditions closed and cleared, whatever state the constructor left
    // them in.
    MoreToggled(false);
    // A configured branch is filled in and locked, so the operator cannot search another one.
    if (!ServiceBranchCode.isEmpty()) {
        fc_cmb->setText(ServiceBranchCode);
        fc_cmb->setEnabled(false);
    }
    const SiteProfile& site = CurrentSiteProfile();
    // Comes second and so replaces the configured branch on sites with a fixed one: dealers on the
    // site's list get "05", the others "03".
    if (site.accessoryBranchFixed) {
        fc_cmb->setText(site.dealersOfBranch05.contains(DealerCode) ? QStringLiteral("05")
                                                                    : QStringLiteral("03"));
        fc_cmb->setEnabled(false);
    }
    // Without this box the extra panel cannot be opened, and its conditions stay blank.
    if (!site.accessoryStockMoreOptions) more_chk->hide();
}

void Tzhclkcglf::MoreToggled(bool on) {
    morePanel->setVisible(on);
    if (on) return;
    // SearchStatement reads these controls whether they are visible or not. Clearing them on
    // closing keeps a hidden condition from narrowing the result unnoticed.
    for (QLineEdit* e : {sycx_edit, ckj1, ckj2, grj1, grj2, sl1, sl2, yxh1, yxh2, th_edit, abc_edit})
        e->clear();
    for (QCheckBox* c : {cyj_chk, fxsj_chk, notincatalogue_chk, nonzero_chk})
        c->setChecked(false);
}

ClientDataSet* Tzhclkcglf::stockRows() const {
    return CurrentSiteProfile().accessoryStockWithMaterials ? kcgl_kc_wl_cds : kcgl_kc_cds;
}

void Tzhclkcglf::SearchClick() {
    if (LinkState == QLatin1String("0")) {
        ShowInfo(S("连接应用服务器失败，无法操作！  "));
        return;
    }
    // Qt stacks override cursors, so this call needs the matching restore below. The catch between
    // them lets a failed query reach it too.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Params params;
    const QString sql = SearchStatement(params);
    try {
        OpenWith(*stockRows(), sql, params);
    } catch (const std::exception&) {
        LogCaught();
        // A failing query leaves the grid as it was.
    }
    QApplication::restoreOverrideCursor();
}

// Starts from the station's stock statement and adds a condition for each filter that is set. The
// text is returned and the values go out through `params`; the two belong together and must be
// used as a pair.
QString Tzhclkcglf::SearchStatement(Params& params) const {
    QueryBuilder q(ZsSql("stock_parts"), {{QStringLiteral("fwzh"), ServiceStationNo}});
    const QString factory = fc_cmb->text().trimmed();
    // The field's own caption is a choice here and means every part that has some branch. "全部"
    // adds no condition. Any other text must match exactly, so an empty field finds only the parts
    // without a branch.
    if (factory == S("分厂"))
        q.where(QStringLiteral("coalesce(fc, '') <> ''"));
    else if (factory != S("全部"))
        q.where(QStringLiteral("coalesce(fc, '') = :fc"), {{QStringLiteral("fc"), factory}});
    QString number = clh_edit->text().trimmed();
    // Hyphens are removed from the typed number and from the stored one, so "AB-12" also finds a
    // part stored as "A-B12".
    number.remove(QLatin1Char('-'));
    AddContainsTerm(q, QStringLiteral("replace(clh, '-', '')"), QStringLiteral("clh"), number);
    AddContainsTerm(q, QStringLiteral("clmc"), QStringLiteral("clmc"), clmc_edit->text());
    AddEqualsTerm(q, QStringLiteral("cldl"), QStringLiteral("cldl"), cldl_cmb->text());
    AddContainsTerm(q, QStringLiteral("CLZBM"), QStringLiteral("clzbm"), clzbm_edit->text());
    if (!sycx_edit->text().trimmed().isEmpty()) {
        // Parts with no vehicle model entered are found as well, whatever model was typed. The
        // escape character is declared in the statement because LIKE would otherwise read wildcard
        // signs in the typed text as patterns.
        q.where(QStringLiteral("(sycx like :sycx escape '\\' or coalesce(sycx, '') = '')"),
                {{QStringLiteral("sycx"), LikeContaining(sycx_edit->text().trimmed())}});
    }
    if (hwh_mode->currentText() == S("精确"))
        AddEqualsTerm(q, QStringLiteral("hwh"), QStringLiteral("hwh"), hwh_edit->text());
    else
        AddContainsTerm(q, QStringLiteral("hwh"), QStringLiteral("hwh"), hwh_edit->text());
    // Each end of a range stands alone, so filling in only one of them gives an open range.
    addBound(q, QStringLiteral("sl"), ">=", sl1->text(), QStringLiteral("sl1"));
    addBound(q, QStringLiteral("sl"), "<=", sl2->text(), QStringLiteral("sl2"));
    addBound(q, QStringLiteral("BYYYSL"), ">=", yxh1->text(), QStringLiteral("yxh1"));
    addBound(q, QStringLiteral("BYYYSL"), "<=", yxh2->text(), QStringLiteral("yxh2"));
    addBound(q, QStringLiteral("grpjj"), ">=", grj1->text(), QStringLiteral("grj1"));
    addBound(q, QStringLiteral("grpjj"), "<=", grj2->text(), QStringLiteral("grj2"));
    addBound(q, QStringLiteral("ckj"), ">=", ckj1->text(), QStringLiteral("ckj1"));
    addBound(q, QStringLiteral("ckj"), "<=", ckj2->text(), QStringLiteral("ckj2"));
    if (cyj_chk->isChecked()) q.where(QStringLiteral("CYBZ = 1"));
    if (fxsj_chk->isChecked()) q.where(QStringLiteral("BWXBZ = 1"));
    // In SQL a comparison with null is not true, so parts without a stored limit drop out of both
    // limit filters.
    if (above_chk->isChecked()) q.where(QStringLiteral("sl > cbgx"));
    if (below_chk->isChecked()) q.where(QStringLiteral("sl < cbdx"));
    if (nonzero_chk->isChecked()) q.where(QStringLiteral("sl <> 0"));
    // The catalogue is matched by station as well as number, so a part listed only for another
    // station still counts as not in the catalogue.
    if (notincatalogue_chk->isChecked())
        q.where(QStringLiteral("not exists (select 1 from t_bzk b where b.fwzh = t_pj_kc.fwzh and b.clh = t_pj_kc.clh)"));
    AddContainsTerm(q, QStringLiteral("TH"), QStringLiteral("th"), th_edit->text());
    AddEqualsTerm(q, QStringLiteral("ABC"), QStringLiteral("abc"), abc_edit->text());
    // Unless the site works with every category, the search stays within the decoration
    // categories, even when a brand is chosen.
    if (!CurrentSiteProfile().accessoryStockEveryCategory) q.where(QString::fromUtf8(kDecorationCategories));
    q.orderBy(QStringLiteral("fc, cldl, clh"));
    params = q.params();
    // The row limit has to follow the ordering at the end of the statement, after all conditions
    // are in place.
    return q.sql() + RowLimitClause(rows_cmb->currentText());
}

// Copies the current stock row as a new line into the lines of the form that opened the picker. A
// quotation gets its line directly. The contract forms also get the line editor, where the
// operator confirms or withdraws it.
void Tzhclkcglf::PickClick() {
    ClientDataSet* stock = stockRows();
    if (!HasLines(stock) || CallerForm.isEmpty()) return;
    auto text = [stock](const char* f) { return stock->FieldByName(QLatin1String(f)).AsString().trimmed(); };
    auto amount = [stock](const char* f) { return Amount(*stock, f); };
    const QString part = text("clh");
    if (CallerForm == QLatin1String("gkbjzsf")) {
        // The quotation hands over its own dataset; if it is missing, of another type or closed,
        // the double-click has no effect.
        auto* lines = qobject_cast<ClientDataSet*>(TargetDataSet);
        if (!lines || !lines->Active()) return;
        lines->CheckBrowseMode();
        // A part number may occur once per quotation. To have more of it, the operator raises the
        // quantity of the existing line.
        if (HasLineWithCode(*lines, QStringLiteral("clh"), part)) {
            MessageBox(S(kDecorationExists), S("提示"), MsgIcon::Information);
            return;
        }
        lines->Append();
        lines->FieldByName(QStringLiteral("clh")).SetAsString(part);
        lines->FieldByName(QStringLiteral("xsjg")).SetAsFloat(amount("ckj"));
        // List price and selling price both start at the stock's `ckj`, so the line begins without
        // a discount. The quantity starts at 1, and no editor follows in this mode.
        lines->FieldByName(QStringLiteral("xszk")).SetAsFloat(amount("ckj"));
        lines->FieldByName(QStringLiteral("clmc")).SetAsString(text("clmc"));
        lines->FieldByName(QStringLiteral("xssl")).SetAsFloat(1);
        lines->Post();
        return;
    }
    // The decoration change form takes the line into its stored contract, as the contract's own
    // decoration lines do: a picker that is offered picks.
    const bool change = CallerForm == QLatin1String("xshtzhxgf");
    if (CallerForm != QLatin1String("xszsf") && !change) return;
    // Parts with a stock of zero are refused unless the configuration allows them. Quotation lines
    // have already returned above and are not subject to this.
    if (!AllowZeroStockDecoration && amount("sl") == 0) {
        MessageBox(S("该装饰材料库存数位零,不能新建.    "), S("提示"), MsgIcon::Information);
        return;
    }
    ClientDataSet* lines = dm->cds_xszs;
    if (!lines->Active()) return;
    // An earlier line still being edited has to be settled before the code search moves the cursor
    // and a new row is appended.
    lines->CheckBrowseMode();
    if (HasLineWithCode(*lines, QStringLiteral("zsdm"), part)) {
        MessageBox(S(kDecorationExists), S("提示"), MsgIcon::Information);
        return;
    }
    // The setting that opens every category to the search also decides the prices of the new line,
    // here and for `dj` below.
    const bool garrowby = CurrentSiteProfile().accessoryStockEveryCategory;
    lines->Append();
    auto set = [lines](const char* f, const QVariant& v) { lines->FieldByName(QLatin1String(f)).SetValue(v); };
    set("zsdm", part);
    set("zslb", text("sycx"));
    set("gg", text("XH"));
    set("gss", amount("AZGS"));
    set("zdxsj", amount("ckj"));
    set("mc", text("clmc"));
    set("gysmc", text("zjghdw"));
    // Used for both `xsj` and `zkj`, so the settlement price equals the list price until the
    // editor changes it. `dj` takes the latest purchase price on those sites and elsewhere the
    // average times 1.17, so an average of 100 gives 117. `zdxsj` is `ckj` in both cases.
    const double price = garrowby ? amount("dwxsj") : amount("ckj");
    set("xsj", price);
    set("zkj", price);
    set("dj", garrowby ? amount("zjycgrj") : amount("grpjj") * 1.17);
    set("dph", CurrentContractText("dph"));
    // The line carries the contract number only if the contract is already a stored one, which the
    // change form implies; otherwise the field is left unset.
    if (change || EditorEditsStoredContract()) set("htbh", CurrentContractText("htbh"));
    set("jxsh", DealerCode);
    set("sl", 1);
    set("fgsh", BranchCode);
    // Posted before the editor opens, so the editor finds a finished row. Its cancel button then
    // deletes that row instead of cancelling an insert.
    lines->Post();
    Txszsbjf editor(this);
    // Left empty, the mode makes the editor treat the line as one of the contract's own. The
    // change form's name makes it update the contract's decoration totals on confirmation as well.
    if (change) editor.CallerForm = QStringLiteral("xshtzhxgf");
    ExecModal(editor);
}

} // namespace tarvik
