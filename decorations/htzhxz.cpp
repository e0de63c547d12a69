/*
 * Lets the operator pick decoration items and adds them as lines to a dataset of the calling form.
 * CallerForm, set from outside before use, decides which dataset receives the line, which fields
 * are filled and which editor follows. The chosen usage switches between two sources: the
 * catalogue held in the shared data module and the centre's products in a dataset of this form. A
 * search fills one of them, a double click takes its current row, and a package adds several lines
 * at once.
 */
#include "decorations/htzhxz.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/siteprofiles.h"
#include "decorations/xszsbj.h"
#include "decorations/zsrules.h"
#include "decorations/zssql.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "pricing/pricetree.h"
#include "pricing/pricingui.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// These texts are both the entries of the usage box and the values compared later to choose a
// query and a grid.
const QString kOwn = QStringLiteral("专用");
const QString kCommon = QStringLiteral("通用");
const QString kCentreOwn = QStringLiteral("精品中心专用");
const QString kCentreCommon = QStringLiteral("精品中心通用");

// Returns nothing, so the void methods below can show the message and leave in a single return
// statement.
void refuse(const char* text) {
    MessageBox(QString::fromUtf8(text), S("提示"), MsgIcon::Information);
}

// A field the dataset lacks is passed over. This lets one list of assignments serve targets with
// different fields, but a misspelt name goes unnoticed too.
void setText(ClientDataSet& ds, const char* field, const QVariant& value) {
    if (Field* f = ds.FindField(QLatin1String(field))) f->SetValue(value);
}

// The contract fields of a new contract decoration or other-item line; the number only when asked.
void stampContract(ClientDataSet& line, bool withNumber) {
    setText(line, "dph", CurrentContractText("dph"));
    setText(line, "jxsh", DealerCode);
    if (withNumber) setText(line, "htbh", CurrentContractText("htbh"));
}

} // namespace

// The data module must exist first: the catalogue grid and the remote server connection both come
// from it.
Thtzhxzf::Thtzhxzf(QWidget* parent) : EntryForm(parent) {
    setObjectName(QStringLiteral("htzhxzf"));
    setWindowTitle(S("装潢材料选择"));
    setCloseQuestionEnabled(false);
    // Owned by the form and reached through the same server connection as cds_pub, so a centre
    // search leaves the shared datasets alone.
    cds_zsxx = new ClientDataSet(QStringLiteral("cds_zsxx"), this);
    cds_zsxx->SetRemoteServer(dm->cds_pub->RemoteServer());
    cds_zsxx->SetProviderName(QStringLiteral("dsp_zsxx"));

    auto* layout = new QVBoxLayout(this);
    auto* filters = new QGridLayout;
    layout->addLayout(filters);
    int n = 0;
    // n numbers the cells, four to a row, each one a label column and a control column. For n = 5
    // the label goes to row 1, column 2 and the control to column 3. The label is returned so that
    // it can be hidden later.
    auto place = [&](const QString& label, QWidget* control, const char* name) {
        control->setObjectName(QLatin1String(name));
        auto* l = new QLabel(label, this);
        filters->addWidget(l, n / 4, (n % 4) * 2, Qt::AlignRight);
        filters->addWidget(control, n / 4, (n % 4) * 2 + 1);
        ++n;
        return l;
    };
    bh_edit = new QLineEdit(this);
    place(S("编号"), bh_edit, "bh_edit");
    mc_edit = new QLineEdit(this);
    place(S("材料名称"), mc_edit, "mc_edit");
    lb_cmb = TypedList([] {
        return DistinctValues(ZsSql("catalogue_categories"), {{QStringLiteral("jxsh"), DealerCode}});
    });
    lb_cmb->setParent(this);
    place(S("类别"), lb_cmb, "lb_cmb");
    fgsh_edit = new QLineEdit(this);
    place(S("销售网点"), fgsh_edit, "fgsh_edit");
    // The names depend on the chosen usage, hence a function and not a fixed list. It reads
    // yt_cmb, which is created further down, so it must not be called before the constructor gets
    // there.
    lbmc_cmb = TypedList([this] { return packageNames(); });
    lbmc_cmb->setParent(this);
    lbmc_label = place(S("礼包名称"), lbmc_cmb, "lbmc_cmb");
    package_btn = new QPushButton(S("添加该礼包"), this);
    package_btn->setObjectName(QStringLiteral("package_btn"));
    package_btn->setAutoDefault(false);
    // The button has no label and goes straight into the control column, so the cell counter is
    // advanced by hand.
    filters->addWidget(package_btn, n / 4, (n % 4) * 2 + 1);
    ++n;
    clss_cmb = new QComboBox(this);
    clss_cmb->addItems({QString(), S("本店"), S("中心")});
    place(S("所属"), clss_cmb, "clss_cmb");
    yt_cmb = new QComboBox(this);
    yt_cmb->addItems({kOwn, kCommon});
    // Without a decoration centre in the site profile these entries are missing, and the centre's
    // grid and search are never reached.
    if (CurrentSiteProfile().decorationCentre) yt_cmb->addItems({kCentreOwn, kCentreCommon});
    place(S("用途"), yt_cmb, "yt_cmb");
    search_btn = new QPushButton(S("检索"), this);
    search_btn->setObjectName(QStringLiteral("search_btn"));
    search_btn->setAutoDefault(false);
    filters->addWidget(search_btn, n / 4, (n % 4) * 2 + 1);

    catalogueGrid = new DataGrid(this);
    catalogueGrid->setObjectName(QStringLiteral("catalogueGrid"));
    catalogueGrid->setDataSet(dm->cds_zscl);
    catalogueGrid->setColumns({{"fgsh", S("销售网点")},
                               {"clss", S("所属")},
                               {"zsdm", S("编号")},
                               {"mc", S("材料名称")},
                               {"lb", S("类别")},
                               {"gg", S("型号")},
                               {"dw", S("单位")},
                               {"xsj", S("销售价")},
                               {"gss", S("工时")},
                               {"gysmc", S("供应商")},
                               {"memo", S("备注")}});
    layout->addWidget(catalogueGrid, 1);
    centreGrid = new DataGrid(this);
    centreGrid->setObjectName(QStringLiteral("centreGrid"));
    centreGrid->setDataSet(cds_zsxx);
    centreGrid->setColumns({{QStringLiteral("站别ID"), S("站别")},
                            {QStringLiteral("站名"), S("站名")},
                            {QStringLiteral("商品编号"), S("商品编号")},
                            {QStringLiteral("商品名称"), S("商品名称")},
                            {QStringLiteral("条形码"), S("条形码")},
                            {QStringLiteral("品牌"), S("品牌")},
                            {QStringLiteral("规格"), S("规格")},
                            {QStringLiteral("商品类型"), S("商品类型")},
                            {QStringLiteral("商品别名"), S("商品别名")},
                            {QStringLiteral("销售价"), S("销售价")},
                            {QStringLiteral("销售价_含税"), S("销售价_含税")}});
    layout->addWidget(centreGrid, 1);
    // Matches the first usage entry, which is not a centre one. The usage signal is connected only
    // afterwards, so the starting state has to be set here.
    centreGrid->hide();
    resize(900, 520);

    // The slots that search or add lines run through RunGuarded; the usage change only switches
    // grids and is connected directly.
    connect(search_btn, &QPushButton::clicked, this, [this] { RunGuarded([this] { SearchClick(); }); });
    for (QLineEdit* e : {bh_edit, mc_edit})
        connect(e, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { SearchClick(); }); });
    connect(package_btn, &QPushButton::clicked, this, [this] { RunGuarded([this] { AddPackageClick(); }); });
    connect(yt_cmb, &QComboBox::currentIndexChanged, this, [this] { UsageChanged(); });
    connect(catalogueGrid, &DataGrid::rowDoubleClicked, this,
            [this] { RunGuarded([this] { TakeCatalogueItem(); }); });
    connect(centreGrid, &DataGrid::rowDoubleClicked, this,
            [this] { RunGuarded([this] { TakeCentreProduct(); }); });
}

Thtzhxzf::~Thtzhxzf() = default;

// isHidden tells whether the button was hidden on purpose. isVisible would also be false while the
// form itself is not yet on the screen.
bool Thtzhxzf::packageHidden() const {
    return package_btn->isHidden();
}

// The label, list and button belong together and are switched as one, which is why asking the
// button alone is enough above.
void Thtzhxzf::setPackageHidden(bool hidden) {
    for (QWidget* w : std::initializer_list<QWidget*>{lbmc_cmb, lbmc_label, package_btn})
        w->setVisible(!hidden);
}

bool Thtzhxzf::centreUsage() const {
    const QString usage = yt_cmb->currentText();
    return usage == kCentreOwn || usage == kCentreCommon;
}

// Exactly one of the two grids is left showing, the one whose dataset the next search will fill.
void Thtzhxzf::UsageChanged() {
    catalogueGrid->setVisible(!centreUsage());
    centreGrid->setVisible(centreUsage());
}

// Centre kits are listed by dealer only, the dealer's own packages by dealer and branch.
QStringList Thtzhxzf::packageNames() const {
    if (centreUsage())
        return DistinctValues(ZsSql(yt_cmb->currentText() == kCentreOwn ? "centre_kits_own" : "centre_kits_shared"),
                              {{QStringLiteral("jxsh"), DealerCode}});
    return DistinctValues(ZsSql("package_names"),
                          {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("fgsh"), BranchCode}});
}

// Centre usages query the form's own dataset and return early. The others query the shared
// catalogue, where more of the filters apply: category, branch and ownership have no effect on a
// centre search.
void Thtzhxzf::SearchClick() {
    if (centreUsage()) {
        QueryBuilder q(ZsSql("centre_products"));
        // The dealer's own products carry its number as station; shared ones have no station, an
        // empty one or the text "通用".
        if (yt_cmb->currentText() == kCentreOwn)
            q.where(QStringLiteral("\"站别ID\" = :jxsh"), {{QStringLiteral("jxsh"), DealerCode}});
        else
            q.where(QStringLiteral("(coalesce(\"站别ID\", '') = '' or \"站别ID\" = '通用')"));
        AddContainsTerm(q, QStringLiteral("\"商品编号\""), QStringLiteral("spbh"), bh_edit->text());
        AddContainsTerm(q, QStringLiteral("\"商品名称\""), QStringLiteral("spmc"), mc_edit->text());
        q.applyTo(*cds_zsxx);
        cds_zsxx->Open();
        return;
    }
    QueryBuilder q(ZsSql("catalogue"), {{QStringLiteral("jxsh"), DealerCode}});
    AddContainsTerm(q, QStringLiteral("zsdm"), QStringLiteral("zsdm"), bh_edit->text());
    AddContainsTerm(q, QStringLiteral("mc"), QStringLiteral("mc"), mc_edit->text());
    AddContainsTerm(q, QStringLiteral("lb"), QStringLiteral("lb"), lb_cmb->text());
    AddEqualsTerm(q, QStringLiteral("fgsh"), QStringLiteral("fgsh"), fgsh_edit->text());
    AddEqualsTerm(q, QStringLiteral("clss"), QStringLiteral("clss"), clss_cmb->currentText());
    // Own items have the dealer's number in jxsh, common ones have it null or empty. The number is
    // bound again as :own, beside the :jxsh of the base statement.
    if (yt_cmb->currentText() == kOwn)
        q.where(QStringLiteral("jxsh = :own"), {{QStringLiteral("own"), DealerCode}});
    else
        q.where(QStringLiteral("coalesce(jxsh, '') = ''"));
    // The result stays in the data module's dataset, and TakeCatalogueItem later reads its current
    // row from there.
    q.applyTo(*dm->cds_zscl);
    dm->cds_zscl->Open();
}

// Two contract callers share the decoration lines and a third uses the other-item lines. Every
// other caller must have set TargetDataSet; if that is unset or not a ClientDataSet the result is
// null and taking an item does nothing.
ClientDataSet* Thtzhxzf::target() const {
    if (CallerForm == QLatin1String("xszsf") || CallerForm == QLatin1String("xshtzhxgf")) return dm->cds_xszs;
    if (CallerForm == QLatin1String("xsshxmf")) return dm->cds_shxm;
    return qobject_cast<ClientDataSet*>(TargetDataSet);
}

// Passes on what the editor needs to find the line just posted. For the caller "xszsf" nothing is
// set and the editor works with its defaults.
void Thtzhxzf::openLineEditor(ClientDataSet* lines) {
    Txszsbjf editor(this);
    if (CallerForm == QLatin1String("xshtzhxgf")) editor.CallerForm = QStringLiteral("xshtzhxgf");
    if (CallerForm == QLatin1String("jplb")) {
        editor.CallerForm = QStringLiteral("jplb");
        editor.TargetDataSet = lines;
        editor.HeaderDataSet = HeaderDataSet;
    }
    if (CallerForm == QLatin1String("kcclzsf")) {
        editor.CallerForm = QStringLiteral("kcclzs");
        editor.TargetDataSet = lines;
    }
    ExecModal(editor);
}

// Each branch follows the same order: refuse a code already present, append, fill, post, and in
// most cases open an editor. Posting comes first, so the editor meets a finished line. An unknown
// caller adds nothing.
void Thtzhxzf::TakeCatalogueItem() {
    ClientDataSet& catalogue = *dm->cds_zscl;
    if (!HasLines(&catalogue)) return;
    ClientDataSet* lines = target();
    if (!lines) return;
    if (!lines->Active()) return;
    const QString code = catalogue.FieldByName(QStringLiteral("zsdm")).AsString().trimmed();
    // Settles an edit still open in the lines before they are searched and a new one is appended.
    lines->CheckBrowseMode();
    if (CallerForm == QLatin1String("xszsf") || CallerForm == QLatin1String("xshtzhxgf")) {
        if (HasLineWithCode(*lines, QStringLiteral("zsdm"), code)) return refuse(kDecorationExists);
        lines->Append();
        CopyCatalogueItem(catalogue, *lines);
        // The caller "xshtzhxgf" always gets the contract number. For "xszsf" it is stamped only
        // while a stored contract is being edited.
        stampContract(*lines, CallerForm == QLatin1String("xshtzhxgf") || EditorEditsStoredContract());
        lines->Post();
        openLineEditor(lines);
    } else if (CallerForm == QLatin1String("xsshxmf")) {
        // Other-item lines keep the code in xmdm, not zsdm, so the duplicate check must look
        // there.
        if (HasLineWithCode(*lines, QStringLiteral("xmdm"), code)) return refuse(kOtherItemExists);
        lines->Append();
        auto text = [&](const char* f) { return catalogue.FieldByName(QLatin1String(f)).AsString().trimmed(); };
        setText(*lines, "xmdm", code);
        setText(*lines, "zslb", text("lb"));
        for (const char* f : {"gg", "mc", "gysmc"})
            setText(*lines, f, text(f));
        for (const char* f : {"xsj", "gss", "dj"})
            setText(*lines, f, Amount(catalogue, f));
        // Starts equal to xsj: a catalogue value of 1200 gives 1200 in both fields until the line
        // is edited.
        setText(*lines, "zkj", Amount(catalogue, "xsj"));
        stampContract(*lines, EditorEditsStoredContract());
        setText(*lines, "sl", 1);
        setText(*lines, "fgsh", BranchCode);
        lines->Post();
        Tshxmbjf editor(this);
        ExecModal(editor);
    } else if (CallerForm == QLatin1String("gkbjzsf")) {
        // This target has field names of its own, so the values are assigned one by one. No editor
        // opens; the line is complete with a quantity of 1.
        if (HasLineWithCode(*lines, QStringLiteral("clh"), code)) return refuse(kDecorationExists);
        lines->Append();
        setText(*lines, "clh", code);
        setText(*lines, "xsjg", Amount(catalogue, "xsj"));
        setText(*lines, "xszk", Amount(catalogue, "xsj"));
        setText(*lines, "clmc", catalogue.FieldByName(QStringLiteral("mc")).AsString().trimmed());
        setText(*lines, "xssl", 1);
        lines->Post();
    } else if (CallerForm == QLatin1String("jplb")) {
        if (HasLineWithCode(*lines, QStringLiteral("zsdm"), code)) return refuse(kPackageItemExists);
        lines->Append();
        CopyCatalogueItem(catalogue, *lines);
        // The header's lbbh ties the line to its package. Without a header dataset the line is
        // posted with no such tie.
        if (auto* header = qobject_cast<ClientDataSet*>(HeaderDataSet))
            setText(*lines, "lbbh", header->FieldByName(QStringLiteral("lbbh")).AsString().trimmed());
        lines->Post();
        openLineEditor(lines);
    } else if (CallerForm == QLatin1String("kcclzsf")) {
        if (HasLineWithCode(*lines, QStringLiteral("zsdm"), code)) return refuse(kDecorationExists);
        lines->Append();
        CopyCatalogueItem(catalogue, *lines);
        // The dph comes from the row the stock dataset currently stands on, so that row must not
        // move while this window is open. With no stock rows the field is left unset.
        const ClientDataSet* stock = dm->cds_kcgl;
        if (HasLines(stock)) setText(*lines, "dph", stock->FieldByName(QStringLiteral("dph")).AsString().trimmed());
        lines->Post();
        openLineEditor(lines);
    }
}

// Centre products can go only into the lines of "xszsf"; for any other caller the double click has
// no effect.
void Thtzhxzf::TakeCentreProduct() {
    if (CallerForm != QLatin1String("xszsf") || !HasLines(cds_zsxx)) return;
    ClientDataSet* lines = dm->cds_xszs;
    if (!lines->Active()) return;
    // These field names are Chinese and must be decoded as UTF-8. The Latin-1 conversion that
    // setText uses would turn them into names that do not exist.
    auto text = [this](const char* f) { return cds_zsxx->FieldByName(QString::fromUtf8(f)).AsString().trimmed(); };
    auto number = [this](const char* f) { return cds_zsxx->FieldByName(QString::fromUtf8(f)).AsFloat(); };
    const QString code = text("商品编号");
    lines->CheckBrowseMode();
    if (HasLineWithCode(*lines, QStringLiteral("zsdm"), code)) return refuse(kDecorationExists);
    lines->Append();
    setText(*lines, "clss", S("中心"));
    setText(*lines, "zsdm", code);
    setText(*lines, "zslb", text("商品类型"));
    setText(*lines, "gg", text("规格"));
    // The price with tax fills both xsj and zkj, while the price without the tax suffix goes to
    // zdxsj below.
    setText(*lines, "xsj", number("销售价_含税"));
    setText(*lines, "zkj", number("销售价_含税"));
    // This column is not among those of the grid, but the query has to deliver it.
    setText(*lines, "dj", number("成本价"));
    setText(*lines, "zdxsj", number("销售价"));
    setText(*lines, "mc", text("商品名称"));
    setText(*lines, "gysmc", text("品牌"));
    stampContract(*lines, EditorEditsStoredContract());
    setText(*lines, "sl", 1);
    setText(*lines, "fgsh", BranchCode);
    lines->Post();
    openLineEditor(lines);
}

// Turns the package name into its number, loads the package's lines and appends those still
// missing. No editor opens for them, unlike with single items.
void Thtzhxzf::AddPackageClick() {
    if (CallerForm != QLatin1String("xszsf") && CallerForm != QLatin1String("xshtzhxgf")) return;
    const QString name = lbmc_cmb->text();
    if (name.trimmed().isEmpty()) return;
    QString number;
    QueryString(ZsSql("package_number"), QStringLiteral("lbbh"), number,
                {{QStringLiteral("jxsh"), DealerCode},
                 {QStringLiteral("fgsh"), BranchCode},
                 {QStringLiteral("lbmc"), name}});
    PrivateQuery package;
    package.open(ZsSql("package_lines"), {{QStringLiteral("jxsh"), DealerCode},
                                          {QStringLiteral("fgsh"), BranchCode},
                                          {QStringLiteral("lbbh"), number.trimmed()}});
    ClientDataSet* lines = dm->cds_xszs;
    if (!lines->Active()) return;
    lines->CheckBrowseMode();
    // Decided once, because neither the caller nor the contract changes during the loop.
    const bool withNumber = CallerForm == QLatin1String("xshtzhxgf") || EditorEditsStoredContract();
    ClientDataSet& from = package.ds();
    for (from.First(); !from.Eof(); from.Next()) {
        const QString code = from.FieldByName(QStringLiteral("zsdm")).AsString().trimmed();
        // A code already present is passed over without a message, so a package of three items
        // with one already entered adds two. Since each line is posted before the next check, a
        // code repeated within the package is also added once.
        if (HasLineWithCode(*lines, QStringLiteral("zsdm"), code)) continue;
        lines->Append();
        for (const char* f : {"clss", "zsdm", "gg", "mc", "gysmc"})
            setText(*lines, f, from.FieldByName(QLatin1String(f)).AsString().trimmed());
        // Copied as values and not as text. The quantity comes from the package too, where a
        // single centre product starts at 1.
        for (const char* f : {"xsj", "gss", "dj", "zdxsj", "zkj", "sl"})
            setText(*lines, f, from.FieldByName(QLatin1String(f)).Value());
        const QString kind = from.FieldByName(QStringLiteral("lb")).AsString().trimmed();
        // The category goes into both fields; setText leaves out whichever the lines do not have.
        setText(*lines, "zslb", kind);
        setText(*lines, "lb", kind);
        stampContract(*lines, withNumber);
        setText(*lines, "fgsh", BranchCode);
        lines->Post();
    }
    // The totals are worked out once after the last line, and only for this caller.
    if (CallerForm == QLatin1String("xszsf")) RunDecorationTotals();
}

} // namespace tarvik
