/*
 * Lets the operator find active price rows by criteria or by a click in the series tree, and opens
 * the item, colour and album dialogs from there. The search and the tree click both replace the
 * query of dm->cds_pzjg, which the grid shows, so the later one wins and the two do not combine.
 * The detail dialogs read shared datasets that the picker must open first: Tclpzf uses
 * dm->cds_pub, Tclysf uses dm2->cds_clys. For the contract editor, a double-click in the grid
 * passes the material number to the registered sink and closes the picker.
 */
#include "pricing/pzjg.h"
#include "platform/data/logcategories.h"
#include "pricing/dztc.h"

#include "core/datam.h"
#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/data/querybuilder.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "pricing/pricelist.h"
#include "pricing/pricetree.h"
#include "pricing/pricingui.h"
#include "platform/text/utf8.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tarvik {

namespace {


// The static inside the function is built on first use, so a sink can be registered at any time,
// before a picker exists. Until then it is empty, which GridDblClick tests for.
MaterialNumberSink& contractSink() {
    static MaterialNumberSink sink;
    return sink;
}

} // namespace

void SetContractMaterialSink(MaterialNumberSink sink) {
    contractSink() = std::move(sink);
}

// --- the picker

Tpzjgf::Tpzjgf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("pzjgf"));
    setWindowTitle(S("配置价格"));
    resize(1000, 600);
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    SearchAction = AddToolAction(this, bar, S("检索"), [this] { search_spbtnClick(); });
    HelpAction = AddToolAction(this, bar, S("帮助"), [] {});
    CloseAction = AddToolAction(this, bar, S("关闭"), [this] { reject(); });
    ItemsAction = AddToolAction(this, bar, S("配置"), [this] { new_spbtnClick(); });
    ColourAction = AddToolAction(this, bar, S("颜色"), [this] { open_spbtnClick(); });
    AlbumAction = AddToolAction(this, bar, S("图册"), [this] { pz_btnClick(); });

    auto* panel = new QGridLayout;
    layout->addLayout(panel);
    int n = 0;
    // Lays the fields out five to a row, each taking a label column and a widget column. n counts
    // the calls, so the order of the calls is the order on screen. The eighth field, pzlx_cmb, has
    // n = 7: row 7 / 5 = 1, label in column (7 % 5) * 2 = 4, box in column 5.
    auto place = [&](const char* label, QWidget* w) {
        panel->addWidget(new QLabel(S(label), this), n / 5, (n % 5) * 2, Qt::AlignRight);
        panel->addWidget(w, n / 5, (n % 5) * 2 + 1);
        ++n;
    };
    wlh_edit = new QLineEdit(this);
    UpperCaseInput(wlh_edit);
    place("物料号", wlh_edit);
    jg1_edit = new DigitEdit(this);
    jg2_edit = new DigitEdit(this);
    place("价格", jg1_edit);
    place("至", jg2_edit);
    cpms_edit = new QLineEdit(this);
    UpperCaseInput(cpms_edit);
    place("产品描述", cpms_edit);
    // Makes a choose-only list that reads its values when it opens and starts a search as soon as
    // a value is chosen. The other criteria wait for the search button.
    auto list = [&](const char* label, std::function<QStringList()> fill) {
        auto* box = new DBComboBox(this);
        box->setListOnly(true);
        FillOnOpen(box, std::move(fill));
        connect(box, &DBComboBox::valueChosen, this, [this] { RunGuarded([this] { search_spbtnClick(); }); });
        place(label, box);
        return box;
    };
    cx_cmb = list("车系", [] { return PriceValues({.column = QStringLiteral("cx"), .keepEmpty = true}); });
    // cx_cmb is read each time this list opens, not when it is built, so the models follow the
    // series chosen by then without any signal between the boxes.
    xh_cmb = list("车型", [this] {
        return PriceValues({.column = QStringLiteral("xh"),
                            .branch = false,
                            .equals = {{QStringLiteral("cx"), cx_cmb->text().trimmed()}},
                            .keepEmpty = true});
    });
    // Narrowed by both the series and the model, again as they stand when the list opens.
    ys_cmb = list("颜色", [this] {
        return PriceValues({.column = QStringLiteral("ys"),
                            .equals = {{QStringLiteral("cx"), cx_cmb->text().trimmed()},
                                       {QStringLiteral("xh"), xh_cmb->text().trimmed()}},
                            .keepEmpty = true});
    });
    pzlx_cmb =
        list("配置", [] { return PriceValues({.column = QStringLiteral("pzlx"), .keepEmpty = true}); });
    tjts_cmb = new QComboBox(this);
    FillRowCountChoices(tjts_cmb);
    place("检索条数", tjts_cmb);

    auto* split = new QSplitter(Qt::Horizontal, this);
    tree = new QTreeWidget(split);
    tree->setObjectName(QStringLiteral("tree"));
    tree->setHeaderHidden(true);
    grid = new DataGrid(split);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setDataSet(dm->cds_pzjg);
    grid->setColumns({{"cx"},
                      {"pl"},
                      {"pzlx"},
                      {"dw"},
                      {"xh", S("车型")},
                      {"ys"},
                      {"xsj", S("销售指导价")},
                      {"zdxsj"},
                      {"wlh"},
                      {"xhsh"},
                      {"cpms"},
                      {"memo"}});
    // Index 1 is the grid: it takes the extra width when the dialog grows, while the tree keeps
    // its own.
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
    connect(tree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* node) { RunGuarded([this, node] { TreeClick(node); }); });
    connect(grid, &DataGrid::rowDoubleClicked, this, [this] { RunGuarded([this] { GridDblClick(); }); });
}

// Qt sends a show event each time the dialog appears, also after it was hidden or minimised.
// shown_ limits the loading to the first one, so a later show keeps the list and the criteria.
void Tpzjgf::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void Tpzjgf::FormShow() {
    // Set here as well, so that a direct call before the dialog is visible is not followed by a
    // second load from showEvent.
    shown_ = true;
    try {
        FillPriceTree(tree, true);
    } catch (...) {
        LogCaught();
        // The list cannot work without its tree: the program ends in order.
        dm->cds_pub->Close();
        // exit only tells the event loops to end and then returns, so the dialog still has to be
        // closed here and the first search skipped.
        QApplication::exit(1);
        reject();
        return;
    }
    RunGuarded([this] { search_spbtnClick(); });
}

void Tpzjgf::search_spbtnClick() {
    const std::optional<PriceQuery> q = PickerSearch({.series = cx_cmb->text(),
                                                      .configType = pzlx_cmb->text(),
                                                      .materialNo = wlh_edit->text(),
                                                      .model = xh_cmb->text(),
                                                      .colour = ys_cmb->text(),
                                                      .description = cpms_edit->text(),
                                                      .priceFrom = jg1_edit->text(),
                                                      .priceTo = jg2_edit->text(),
                                                      .rowCount = tjts_cmb->currentText()},
                                                     DealerCode, BranchFilterSql);
    // No query means the criteria did not pass the check; the grid then keeps its previous rows.
    if (!q) {
        Say(PriceCheckMessage());
        return;
    }
    QueryBuilder(q->sql, q->params).applyTo(*dm->cds_pzjg);
    dm->cds_pzjg->Open();
}

// Lists the rows of the clicked node. The criteria fields and the row count play no part here.
// When the tree mode gives no condition for the node, the grid stays as it was.
void Tpzjgf::TreeClick(QTreeWidgetItem* node) {
    tree->setCurrentItem(node);
    QString term;
    Params params;
    if (!PriceTreeNodeTerm(node, term, params)) return;
    // coalesce drops rows whose series is null as well as those where it is empty. The text ends
    // in "and", so PriceRowVisibility has to supply a complete condition after it.
    QueryBuilder q(S("select * from pzjg where zt = '1' and coalesce(cx, '') <> '' and") +
                       PriceRowVisibility(BranchFilterSql),
                   {PriceDealerParam(DealerCode)});
    q.where(term, params).applyTo(*dm->cds_pzjg);
    dm->cds_pzjg->Open();
}

// Does nothing unless the contract editor is the caller and a row exists. The sink gets the number
// before accept, while the picker is still open; with no sink registered the picker just closes.
void Tpzjgf::GridDblClick() {
    if (CallerForm != QLatin1String("xshtxjf") || !HasRows(dm->cds_pzjg)) return;
    const QString wlh = dm->cds_pzjg->FieldByName(QStringLiteral("wlh")).AsString().trimmed();
    if (contractSink()) contractSink()(wlh);
    accept();
}

// The current row does not narrow the items: the test only asks for a list that is not empty, and
// the whole of b_pzxm is shown.
void Tpzjgf::new_spbtnClick() {
    if (!HasRows(dm->cds_pzjg)) return;
    // Must come before the dialog is built, since its grid is bound to this same dataset.
    OpenWith(*dm->cds_pub, QStringLiteral("select * from b_pzxm"));
    Tclpzf items(this);
    ExecModal(items);
}

// Derives the colour code from the material number of the current row and looks it up in b_ys. The
// lookup has to succeed before Tclysf is built, because its constructor reads the fields of the
// row found.
void Tpzjgf::open_spbtnClick() {
    if (!HasRows(dm->cds_pzjg)) return;
    const QString code = ColourCodeOf(dm->cds_pzjg->FieldByName(QStringLiteral("wlh")).AsString());
    if (!OpenWith(*dm2->cds_clys, QStringLiteral("select * from b_ys where coalesce(dm, '') = :dm"),
                  {{QStringLiteral("dm"), code}})) {
        Say(S("在颜色库里找不到相应的颜色，请联系管理员。"));
        return;
    }
    Tclysf colour(this);
    // The constructor fills only the text fields; the picture is loaded by this separate call,
    // before the dialog opens.
    colour.ShowP();
    ExecModal(colour);
}

// Needs no row in the list, unlike the item and colour buttons. The FTP settings have to be in
// place before the dialog runs.
void Tpzjgf::pz_btnClick() {
    Tdztcf album(this);
    album.FtpUser = dm->FtpUser;
    album.FtpPassword = dm->FtpPassword;
    album.FtpBaseFolder = dm->FtpBaseFolder;
    ExecModal(album);
}

// --- configuration items

Tclpzf::Tclpzf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("clpzf"));
    setWindowTitle(S("车辆配置"));
    auto* layout = new QVBoxLayout(this);
    grid = new DataGrid(this);
    // Shows whatever dm->cds_pub holds, so the caller opens the items first and leaves that
    // dataset alone while the dialog is up.
    grid->setDataSet(dm->cds_pub);
    grid->setColumns({{"pzdm"}, {"pzmc", S("配置名称")}, {"memo", S("备注")}});
    grid->setColumnVisible(QStringLiteral("pzdm"), false);
    layout->addWidget(grid);
}

// --- the picture viewer

Tviewform::Tviewform() {
    setObjectName(QStringLiteral("viewform"));
    setWindowTitle(S("图片浏览"));
    auto* layout = new QVBoxLayout(this);
    scroll = new QScrollArea(this);
    // Created without a parent because setWidget hands the label over to the scroll area, which
    // deletes it.
    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    scroll->setWidget(Image1);
    layout->addWidget(scroll);
}

// The form has no parent, so it outlives the colour dialog that opens it. QPointer turns null if
// the form is ever deleted, and the next call then makes a new one instead of returning a dangling
// pointer.
Tviewform* Tviewform::instance() {
    static QPointer<Tviewform> form;
    if (!form) form = new Tviewform;
    return form;
}

void Tviewform::showPicture(const QPixmap& picture) {
    Image1->setPixmap(picture);
    // The scroll area does not resize its widget by default, so the label must take the picture's
    // size itself or part of the picture would be cut off.
    Image1->resize(picture.size());
    scroll->horizontalScrollBar()->setRange(0, picture.width());
    scroll->verticalScrollBar()->setRange(0, picture.height());
}

// --- the colour viewer

Tclysf::Tclysf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("clysf"));
    setWindowTitle(S("车辆颜色"));
    auto* layout = new QGridLayout(this);
    ClientDataSet& ds = *dm2->cds_clys;
    // Copies the text of the current row once, while the dialog is built; moving the dataset later
    // does not change the fields.
    auto shown = [&](const char* label, const char* fieldName, int row) {
        auto* e = new QLineEdit(ds.FieldByName(QLatin1String(fieldName)).AsString(), this);
        e->setReadOnly(true);
        layout->addWidget(new QLabel(S(label), this), row, 0);
        layout->addWidget(e, row, 1);
        return e;
    };
    dm_edit = shown("代码", "dm", 0);
    ys_edit = shown("名称", "ys", 1);
    memo_edit = shown("说明", "memo", 2);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // Stretches the picture to the label, whatever its proportions. The unscaled one stays in
    // picture_ for the viewer.
    Image1->setScaledContents(true);
    Image1->setMinimumSize(320, 240);
    Image1->setToolTip(S("双击查看照片原图"));
    // QLabel has no double-click signal, so eventFilter watches for the event.
    Image1->installEventFilter(this);
    layout->addWidget(Image1, 3, 0, 1, 2);
}

// Clears the label and picture_ first, so that each early return leaves no picture of an earlier
// colour behind. A row not marked as having a picture ends there, as does data that cannot be
// decoded.
void Tclysf::ShowP() {
    Image1->clear();
    picture_ = QPixmap();
    ClientDataSet& ds = *dm2->cds_clys;
    if (ds.FieldByName(QStringLiteral("picbz")).AsString().trimmed() != S("有")) return;
    const QByteArray data = ds.FieldByName(QStringLiteral("pic")).Value().toByteArray();
    QImage image;
    // BMP is tried only after JPG has failed; the method gives up when both fail.
    if (!image.loadFromData(data, "JPG") && !image.loadFromData(data, "BMP")) return;
    picture_ = QPixmap::fromImage(image);
    Image1->setPixmap(picture_);
}

void Tclysf::ImageDblClick() {
    // Without a loaded picture a double-click opens nothing.
    if (picture_.isNull()) return;
    Tviewform* viewer = Tviewform::instance();
    viewer->showPicture(picture_);
    ExecModal(*viewer);
}

bool Tclysf::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image1 && event->type() == QEvent::MouseButtonDblClick) {
        ImageDblClick();
        // True ends the handling of the double-click here; other events go on to QDialog.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tarvik
