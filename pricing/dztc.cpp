/*
 * Browses a car catalogue: a tree of nodes from the car table, the picture of the chosen node, and
 * a separate window with price-list rows for configurations, the nodes without children. The tree
 * is read a level ahead of what is open, and LoadedRole on a node records that this was done. A
 * click on the tree fetches the picture if the cache has none, and ShowNode then decides between
 * rows and picture; a click on a picture's spot reaches ShowNode through PictureCommand. Picture
 * paths depend on the tree, because each cache folder is named after the id of a top-level node,
 * the series.
 */
#include "pricing/dztc.h"

#include "core/datam.h"
#include "core/queries.h"
#include "core/serverlists.h"
#include "platform/data/clientdataset.h"
#include "platform/data/logcategories.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/win/inifile.h"
#include "platform/win/picturestore.h"
#include "platform/win/safepaths.h"
#include "platform/win/system.h"
#include "pricing/dztcjg.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QScopeGuard>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

namespace tarvik {

namespace {

constexpr int IdRole = Qt::UserRole;
// True once LoadNextLevel has run on the node, so that expanding it needs no further query.
constexpr int LoadedRole = Qt::UserRole + 1;
constexpr int TreeWidth = 183;

QTreeWidgetItem* NewNode(const QString& caption, const QString& id) {
    auto* node = new QTreeWidgetItem(QStringList{caption});
    node->setData(0, IdRole, id);
    node->setToolTip(0, caption);
    return node;
}

// Shows the hourglass while it lives.
struct HourGlass {
    // Qt keeps override cursors on a stack, so each one set must be restored once. The destructor
    // sees to that on early returns and exceptions too.
    HourGlass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourGlass() { QApplication::restoreOverrideCursor(); }
};

// Depth first, starting with the node itself. Only nodes already read into the tree can be found.
QTreeWidgetItem* FindBelow(QTreeWidgetItem* node, const QString& id) {
    if (TTreeOperateTwo::NodeId(node) == id) return node;
    for (int i = 0; i < node->childCount(); ++i)
        if (auto* hit = FindBelow(node->child(i), id)) return hit;
    return nullptr;
}

// A null node gives null, so the result of a failed search can be passed straight in.
QTreeWidgetItem* TopOf(QTreeWidgetItem* node) {
    while (node && node->parent()) node = node->parent();
    return node;
}

// The price-list rows of configurations whose parent is given by the condition: the shown columns
// (not the purchase price) and the node id.
QString ConfigurationRows(const QString& parentCondition, const QString& moreColumns = QString()) {
    // moreColumns must begin with a comma, as it follows car.id directly. parentCondition ends the
    // statement and may therefore bring its own order by, as SiblingRows does.
    return QStringLiteral("select pzjg.cx, pzjg.wlh, pzjg.fl, pzjg.xh, pzjg.ys, pzjg.cpms, pzjg.xsj, pzjg.pzlx, pzjg.ABS, "
                          "pzjg.ns, pzjg.memo, car.id%1 from pzjg inner join car on pzjg.wlh = car.bh and car.fid = %2")
        .arg(moreColumns, parentCondition);
}

// The rows of a node and its siblings.
QString SiblingRows(const QString& moreColumns = QString()) {
    // The parameter :id is bound by OpenRows.
    return ConfigurationRows(QStringLiteral("(select fid from car where id = :id) order by car.bh desc"), moreColumns);
}

} // namespace

// --- the tree

QString TTreeOperateTwo::NodeId(const QTreeWidgetItem* node) { return node ? node->data(0, IdRole).toString() : QString(); }

bool TTreeOperateTwo::NextLevelLoaded(const QTreeWidgetItem* node) { return node && node->data(0, LoadedRole).toBool(); }

void TTreeOperateTwo::SetNextLevelLoaded(QTreeWidgetItem* node) { node->setData(0, LoadedRole, true); }

QString TTreeOperateTwo::NumberedCaption(int index, int count, const QString& name) {
    // Two digits below 99 entries, three from there on, with leading zeros so that the captions
    // line up: the first of 12 is "01.", the first of 120 is "001.".
    const int width = count < 99 ? 2 : 3;
    return QStringLiteral("%1.").arg(index + 1, width, 10, QLatin1Char('0')) + name.trimmed();
}

void TTreeOperateTwo::FillSeriesTree(QTreeWidget* tree) {
    tree->setUpdatesEnabled(false);
    tree->clear();
    PrivateQuery q;
    // Read in descending code and put each before the first node: the series stand in ascending code.
    q.open(QStringLiteral("select id, mc from car where fid = 0 order by bh desc"));
    for (q->First(); !q->Eof(); q->Next())
        tree->insertTopLevelItem(0, NewNode(q.text(QStringLiteral("mc")), q.text(QStringLiteral("id"))));
    // Gives each series its children and grandchildren at once, so the nodes under a series
    // already show whether they can be expanded.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* series = tree->topLevelItem(i);
        AddChildNodes(series, tree);
        LoadNextLevel(series, tree);
    }
    // FormShow relies on this: TreeView1Click works on the current node.
    if (tree->topLevelItemCount() > 0) tree->setCurrentItem(tree->topLevelItem(0));
    tree->setUpdatesEnabled(true);
}

void TTreeOperateTwo::AddChildNodes(QTreeWidgetItem* node, QTreeWidget*) {
    try {
        PrivateQuery q;
        q.open(QStringLiteral("select id, mc from car where fid = :fid order by mc"),
               {{QStringLiteral("fid"), NodeId(node).toLongLong()}});
        // Needed before the loop, because the total sets the number of digits in every caption.
        const int count = q->RecordCount();
        int i = 0;
        for (q->First(); !q->Eof(); q->Next(), ++i)
            node->addChild(NewNode(NumberedCaption(i, count, q.text(QStringLiteral("mc"))), q.text(QStringLiteral("id"))));
    } catch (const std::exception&) {
        LogCaught();
        // A level that cannot be read stays empty; the tree goes on.
    }
}

// Reads the children of the node's children, not of the node itself, which must already have its
// own. The tree can then draw an expand mark on the next level. Children that are already filled
// are skipped, so nothing is added twice.
void TTreeOperateTwo::LoadNextLevel(QTreeWidgetItem* node, QTreeWidget* tree) {
    for (int i = 0; i < node->childCount(); ++i)
        if (node->child(i)->childCount() == 0) AddChildNodes(node->child(i), tree);
    SetNextLevelLoaded(node);
}

// Keeps one branch open per level. A node without a parent has the other top-level nodes as its
// siblings.
void TTreeOperateTwo::CollapseSiblings(QTreeWidgetItem* node) {
    if (!node) return;
    QTreeWidgetItem* parent = node->parent();
    QTreeWidget* tree = node->treeWidget();
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* sibling = parent ? parent->child(i) : tree->topLevelItem(i);
        if (sibling != node) sibling->setExpanded(false);
    }
}

// Two kinds of search: with a parent only its direct children are compared, without one the whole
// tree is walked.
QTreeWidgetItem* TTreeOperateTwo::FindNodeById(QTreeWidget* tree, const QString& id, QTreeWidgetItem* parent) {
    if (id.isEmpty()) return nullptr;
    if (parent) {
        for (int i = 0; i < parent->childCount(); ++i)
            if (NodeId(parent->child(i)) == id) return parent->child(i);
        return nullptr;
    }
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (auto* hit = FindBelow(tree->topLevelItem(i), id)) return hit;
    return nullptr;
}

// An id that is not in the tree passes through as null and comes out as an empty string.
QString TTreeOperateTwo::SeriesIdOf(QTreeWidget* tree, const QString& id) {
    return NodeId(TopOf(FindNodeById(tree, id)));
}

QString TTreeOperateTwo::SeriesCaptionOf(QTreeWidget* tree, const QString& id) {
    QTreeWidgetItem* top = TopOf(FindNodeById(tree, id));
    return top ? top->text(0) : QString();
}

// --- the catalogue

Tdztcf::Tdztcf(QWidget* parent) : QDialog(parent), cds_jg(std::make_unique<ClientDataSet>()) {
    setObjectName(QStringLiteral("dztcf"));
    setWindowTitle(QStringLiteral("汽车图册查询"));
    OpenMaximised(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // The tree is hidden by squeezing it to one pixel with SetTreeWidth, not by collapsing it,
    // hence the minimum widths of 1 on the left side.
    Splitter1->setChildrenCollapsible(false);
    layout->addWidget(Splitter1, 1);

    carTree = new QWidget(Splitter1);
    carTree->setObjectName(QStringLiteral("carTree"));
    carTree->setMinimumWidth(1);
    auto* treeLayout = new QVBoxLayout(carTree);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    TreeView1 = new QTreeWidget(carTree);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setMinimumWidth(1);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Tooltip events of a scrolling view arrive at its viewport, so the filter has to sit there
    // and not on the tree.
    TreeView1->viewport()->installEventFilter(this);
    treeLayout->addWidget(TreeView1, 1);
    Panel2 = new QLabel(carTree);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAlignment(Qt::AlignCenter);
    Panel2->setMinimumWidth(1);
    treeLayout->addWidget(Panel2);

    auto* right = new QWidget(Splitter1);
    auto* body = new QHBoxLayout(right);
    body->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QVBoxLayout;
    leftHide = new QToolButton(right);
    leftHide->setObjectName(QStringLiteral("leftHide"));
    leftHide->setText(QStringLiteral("◀"));
    leftHide->setToolTip(QStringLiteral("隐藏车系结构树"));
    leftShow = new QToolButton(right);
    leftShow->setObjectName(QStringLiteral("leftShow"));
    leftShow->setText(QStringLiteral("▶"));
    leftShow->setToolTip(QStringLiteral("显示车系结构树"));
    leftShow->setVisible(false);
    buttons->addWidget(leftHide);
    buttons->addWidget(leftShow);
    buttons->addStretch();
    body->addLayout(buttons);
    connect(leftHide, &QToolButton::clicked, this, [this] {
        SetTreeWidth(1);
        leftHide->setVisible(false);
        leftShow->setVisible(true);
    });
    connect(leftShow, &QToolButton::clicked, this, [this] {
        SetTreeWidth(TreeWidth);
        leftShow->setVisible(false);
        leftHide->setVisible(true);
    });

    ShockwaveFlash1 = new PictureView(right);
    ShockwaveFlash1->setObjectName(QStringLiteral("ShockwaveFlash1"));
    body->addWidget(ShockwaveFlash1, 1);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({TreeWidth, 10000});
    // The picture gets the keyboard focus back after the splitter has been dragged.
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { ShockwaveFlash1->setFocus(); });
    StatusBar1 = new QStatusBar(this);
    layout->addWidget(StatusBar1);

    PopupMenu1 = new QMenu(this);
    findNode = PopupMenu1->addAction(QStringLiteral("查找节点"));
    connect(findNode, &QAction::triggered, this, Guarded([this](bool) { findNodeClick(); }));
    PopupMenu1->addSeparator();
    updatePicture = PopupMenu1->addAction(QStringLiteral("更新图片"));
    connect(updatePicture, &QAction::triggered, this, Guarded([this](bool) { updatePictureClick(); }));

    // Only real mouse clicks emit itemClicked. Code that moves the selection with setCurrentItem
    // therefore starts no download and shows nothing by itself.
    connect(TreeView1, &QTreeWidget::itemClicked, this, Guarded([this](QTreeWidgetItem*, int) { TreeView1Click(); }));
    // Emitted for setExpanded calls in the code as well; NodeExpanding returns at once when the
    // level is already loaded.
    connect(TreeView1, &QTreeWidget::itemExpanded, this, Guarded([this](QTreeWidgetItem* node) { NodeExpanding(node); }));
    connect(TreeView1, &QWidget::customContextMenuRequested, this,
            Guarded([this](const QPoint& at) { NodeRightClicked(at); }));
    connect(ShockwaveFlash1, &PictureView::nodeCommand, this,
            Guarded([this](const QString& id) { PictureCommand(id); }));

    // The configuration window lives hidden beside the catalogue until a node shows it.
    cds_jg->setObjectName(QStringLiteral("cds_jg"));
    if (dm) {
        cds_jg->SetRemoteServer(dm->cds_tmp->RemoteServer());
        cds_jg->SetProviderName(QStringLiteral("dsp_tmp2"));
    }
    dztcjgf = new Tdztcjgf(this);
    // The window gets a function for picture paths because a path depends on the series, which is
    // looked up in this window's tree.
    dztcjgf->setRows(cds_jg.get(), [this](const QString& id) { return PicturePath(id); });
    connect(dztcjgf, &Tdztcjgf::closed, this, [this](bool fromTree) { RowsClosed(fromTree); });
}

void Tdztcf::SetTreeWidth(int width) {
    const int total = Splitter1->width();
    // The maximum width of 1 holds the hidden tree at one pixel; QWIDGETSIZE_MAX lifts the limit
    // when it is shown again.
    carTree->setMaximumWidth(width == 1 ? 1 : QWIDGETSIZE_MAX);
    // With a total of 1000 and a width of 183 the right side gets 817. It never goes below 1, even
    // if the splitter is narrower than the tree is to be.
    Splitter1->setSizes({width, qMax(total - width, 1)});
    ShockwaveFlash1->setFocus();
}

void Tdztcf::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ShockwaveFlash1->setFocus();
}

bool Tdztcf::eventFilter(QObject* watched, QEvent* event) {
    // The tree's hint: the whole caption of the node under the mouse, over that node.
    if (watched == TreeView1->viewport() && event->type() == QEvent::ToolTip) {
        const QPoint at = static_cast<QHelpEvent*>(event)->pos();
        if (QTreeWidgetItem* node = TreeView1->itemAt(at)) {
            // Handing over the node's rectangle makes the hint disappear when the mouse leaves
            // that row.
            const QRect rect = TreeView1->visualItemRect(node);
            QToolTip::showText(TreeView1->viewport()->mapToGlobal(rect.topLeft()), node->text(0), TreeView1->viewport(),
                               rect);
        } else {
            QToolTip::hideText();
        }
        // Taken as handled, so the tree's own tooltip does not appear as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

Tdztcf::~Tdztcf() = default;

void Tdztcf::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    // Set before the tree is filled, so showing the window again keeps the existing tree and
    // selection.
    shown_ = true;
    RunGuarded([this] { FormShow(); });
}

void Tdztcf::FormShow() {
    TTreeOperateTwo::FillSeriesTree(TreeView1);
    TreeView1Click();
}

QString Tdztcf::CacheFolder() const { return QDir(GetExeDir()).filePath(QStringLiteral("CarPicture")); }

// Gives the cached file, or an empty string when the id is not in the tree, the path cannot be
// formed or the file is not there. Id 57 under series 3 is CarPicture/3/57.exc in the program's
// folder.
QString Tdztcf::PicturePath(const QString& id) const {
    const QString series = TTreeOperateTwo::SeriesIdOf(TreeView1, id);
    if (series.isEmpty()) return QString();
    const QString folder = JoinUnderFolder(CacheFolder(), series);
    const QString file = folder.isEmpty() ? QString() : JoinUnderFolder(folder, id + QStringLiteral(".exc"));
    return !file.isEmpty() && QFileInfo(file).isFile() ? file : QString();
}

QString Tdztcf::NotFoundPicture() const { return CacheFolder() + QStringLiteral("/NotFound.jpg"); }

void Tdztcf::ShowPicture(const QString& file) { ShockwaveFlash1->Show(file); }

void Tdztcf::TreeView1Click() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node) return;
    const QString id = TTreeOperateTwo::NodeId(node);
    // Only a missing picture is fetched here; a cached one is renewed through the popup menu. If
    // the fetch fails, ShowNode falls back to the not-found picture.
    if (PicturePath(id).isEmpty()) DownloadPicture(id);
    Panel2->setText(TTreeOperateTwo::SeriesCaptionOf(TreeView1, id));
    // Reset for clicks in the tree, so that ShowNode shows a model's picture instead of listing
    // its configurations.
    navigating_ = false;
    ShowNode(id);
    // Loaded before the node is expanded below, so NodeExpanding finds nothing left to do.
    if (node->childCount() > 0 && !TTreeOperateTwo::NextLevelLoaded(node)) TTreeOperateTwo::LoadNextLevel(node, TreeView1);
    if (!node->isExpanded()) {
        TTreeOperateTwo::CollapseSiblings(node);
        node->setExpanded(true);
    }
}

void Tdztcf::NodeExpanding(QTreeWidgetItem* node) {
    if (TTreeOperateTwo::NextLevelLoaded(node)) return;
    HourGlass wait;
    TTreeOperateTwo::LoadNextLevel(node, TreeView1);
}

void Tdztcf::NodeRightClicked(const QPoint& at) {
    QTreeWidgetItem* node = TreeView1->itemAt(at);
    if (!node) return;
    // The menu's update action works on the current node, so the node under the mouse has to
    // become current first.
    TreeView1->setCurrentItem(node);
    const QString id = TTreeOperateTwo::NodeId(node);
    Panel2->setText(TTreeOperateTwo::SeriesCaptionOf(TreeView1, id));
    const QString cached = PicturePath(id);
    // A right click shows only what is cached; it neither downloads nor opens the configuration
    // window.
    ShowPicture(cached.isEmpty() ? NotFoundPicture() : cached);
    PopupMenu1->popup(TreeView1->viewport()->mapToGlobal(at));
}

void Tdztcf::updatePictureClick() {
    // Fetches even when a cached copy exists, and so renews it.
    if (QTreeWidgetItem* node = TreeView1->currentItem()) DownloadPicture(TTreeOperateTwo::NodeId(node));
}

void Tdztcf::findNodeClick() {
    TsearchNodef search(TreeView1, Panel2, this);
    if (ExecModal(search) != QDialog::Accepted || search.FoundId.isEmpty()) return;
    // The found node's configurations: its own and its siblings' price-list rows. The tree
    // selection stays where it is.
    const QString id = search.FoundId;
    if (!OpenRows(SiblingRows(QStringLiteral(", car.updatetime")), id)) return;
    cds_jg->Locate(QStringLiteral("id"), id);
    const QString cached = PicturePath(id);
    // Passing false keeps RowsClosed from moving the tree selection when the window closes.
    ShowRows(false, cached.isEmpty() ? NotFoundPicture() : cached);
}

// The tree and the label belong to the caller and must outlive the dialog; the label receives the
// series of the node found.
TsearchNodef::TsearchNodef(QTreeWidget* tree, QLabel* seriesCaption, QWidget* parent)
    : QDialog(parent), tree_(tree), seriesCaption_(seriesCaption) {
    setObjectName(QStringLiteral("searchNodef"));
    setWindowTitle(QStringLiteral("查找"));
    auto* layout = new QFormLayout(this);
    bh_edit = new QLineEdit(this);
    mc_edit = new QLineEdit(this);
    layout->addRow(QStringLiteral("编号"), bh_edit);
    layout->addRow(QStringLiteral("名称"), mc_edit);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, Guarded([this] { okClick(); }));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TsearchNodef::okClick() {
    // One filled field is enough: an empty one becomes the pattern %%, which matches any text.
    if (bh_edit->text().isEmpty() && mc_edit->text().isEmpty()) {
        MessageBox(QStringLiteral("请输入查找信息"), QStringLiteral("提示"), MsgIcon::Information);
        return;
    }
    HourGlass wait;
    try {
        PrivateQuery q;
        q.open(QStringLiteral("select * from car where bh like :bh and mc like :mc"),
               {{QStringLiteral("bh"), QLatin1Char('%') + bh_edit->text() + QLatin1Char('%')},
                {QStringLiteral("mc"), QLatin1Char('%') + mc_edit->text() + QLatin1Char('%')}});
        // Of several matching rows only the first is used.
        const QString id = q->Eof() ? QString() : q.text(QStringLiteral("id"));
        // The node must also be in the tree, since the series caption and the picture path are
        // looked up there. An empty id from a query without rows ends here too.
        if (!TTreeOperateTwo::FindNodeById(tree_, id)) {
            MessageBox(QStringLiteral("没有找到相关信息！"), QStringLiteral("提示"), MsgIcon::Information);
            reject();
            return;
        }
        seriesCaption_->setText(TTreeOperateTwo::SeriesCaptionOf(tree_, id));
        // Set before accept, because findNodeClick reads it once the dialog has closed.
        FoundId = id;
        accept();
    } catch (const std::exception&) {
        LogCaught();
        reject();
    }
}

// True only when the query opened and returned at least one row. On false, ShowNode goes on to the
// plain picture.
bool Tdztcf::OpenRows(const QString& sql, const QString& id) {
    try {
        return OpenWith(*cds_jg, sql, {{QStringLiteral("id"), id.toLongLong()}}) && !cds_jg->IsEmpty();
    } catch (const std::exception&) {
        LogCaught();
        // A configuration list that cannot be read is not shown; the picture still is.
        return false;
    }
}

// cds_jg must already be open and standing on the wanted row. The window is placed over the top
// left corner of the picture.
void Tdztcf::ShowRows(bool fromTree, const QString& picture) {
    dztcjgf->OpenedFromTree = fromTree;
    dztcjgf->RowsOpened();
    dztcjgf->move(ShockwaveFlash1->mapToGlobal(QPoint(0, 0)));
    dztcjgf->ShowPicture(picture);
    dztcjgf->show();
    dztcjgf->raise();
    dztcjgf->activateWindow();
}

void Tdztcf::RowsClosed(bool fromTree) {
    if (!fromTree) return;
    QTreeWidgetItem* node = TreeView1->currentItem();
    // Closing the rows of a configuration chosen in the tree moves the selection up to its parent,
    // so the spots on the parent's picture can be followed again.
    if (node && node->parent()) TreeView1->setCurrentItem(node->parent());
}

// Three outcomes: a node without children opens its rows, the selected node reached from its own
// picture opens the rows of its children, and everything else shows a picture. Both row cases fall
// through to the picture when there are no rows.
void Tdztcf::ShowNode(const QString& id) {
    QTreeWidgetItem* node = TTreeOperateTwo::FindNodeById(TreeView1, id);
    // A configuration: its own and its siblings' price-list rows, in the configuration window.
    if (node && node->childCount() == 0 && OpenRows(SiblingRows(), id)) {
        cds_jg->Locate(QStringLiteral("id"), id);
        const QString cached = PicturePath(id);
        ShowRows(true, cached.isEmpty() ? NotFoundPicture() : cached);
        return;
    }
    // A picture's spot naming the selected node itself: a model lists its configurations.
    if (navigating_ && node && node == TreeView1->currentItem() && node->childCount() > 0 &&
        OpenRows(ConfigurationRows(QStringLiteral(":id")), id)) {
        const QString first = TTreeOperateTwo::NodeId(node->child(0));
        // The first child exists, as childCount was checked above. Selecting it lets RowsClosed
        // return to the model when the window closes.
        TreeView1->setCurrentItem(node->child(0));
        cds_jg->Locate(QStringLiteral("id"), first);
        const QString cached = PicturePath(first);
        ShowRows(true, cached.isEmpty() ? NotFoundPicture() : cached);
        return;
    }
    const QString cached = PicturePath(id);
    ShowPicture(cached.isEmpty() ? NotFoundPicture() : cached);
}

void Tdztcf::PictureCommand(const QString& command) {
    const QString id = command.trimmed();
    // Spots may name ids that are not in the tree; these are ignored.
    if (id.isEmpty() || !TTreeOperateTwo::FindNodeById(TreeView1, id)) return;
    // Stays set until the next click in the tree.
    navigating_ = true;
    ShowNode(id);
    // Read after ShowNode, which may have moved the selection to a first child.
    QTreeWidgetItem* selected = TreeView1->currentItem();
    // Only a direct child of the selected node is followed. The check for a selection matters,
    // because a null parent would make FindNodeById search the whole tree.
    QTreeWidgetItem* node = selected ? TTreeOperateTwo::FindNodeById(TreeView1, id, selected) : nullptr;
    if (!node) return;
    TreeView1->setCurrentItem(node);
    if (!node->isExpanded() && node->parent()) node->parent()->setExpanded(true);
    // Must precede the toggle below, so that the node opens with its next level in place.
    if (node->childCount() > 0 && !TTreeOperateTwo::NextLevelLoaded(node)) TTreeOperateTwo::LoadNextLevel(node, TreeView1);
    node->setExpanded(!node->isExpanded());
    TTreeOperateTwo::CollapseSiblings(node);
}

// A folder named in the configuration file goes before the FTP account on the database module's
// server address. Null means that neither is known.
std::unique_ptr<PictureStore> Tdztcf::ConfiguredStore() const {
    const QString folder =
        IniFile(ConfigFilePath()).ReadString(QStringLiteral("CarPicture"), QStringLiteral("Folder")).trimmed();
    if (!folder.isEmpty()) return std::make_unique<FolderPictureStore>(folder);
    if (!dm || dm->ServerAddress.isEmpty()) return nullptr;
    return std::make_unique<FtpPictureStore>(
        FtpAccount{.host = dm->ServerAddress, .port = 21, .user = FtpUser, .password = FtpPassword});
}

void Tdztcf::DownloadPicture(const QString& id) {
    StatusBar1->showMessage(QStringLiteral("正在连接服务器..."));
    HourGlass wait;
    // Clears the status line on every way out, including the early returns below.
    const auto finish = qScopeGuard([this] { StatusBar1->clearMessage(); });
    std::unique_ptr<PictureStore> own;
    // A store set from outside is used as it is and not owned here; otherwise own keeps the
    // configured one alive until the end of the call.
    PictureStore* store = Store;
    if (!store) {
        own = ConfiguredStore();
        if (!own) return;
        store = own.get();
    }
    const QString series = TTreeOperateTwo::SeriesIdOf(TreeView1, id);
    if (series.isEmpty()) return;
    // The series and picture numbers are the tables': the cached copy stays in the cache folder.
    const QString folder = JoinUnderFolder(CacheFolder(), series);
    // Built the same way as in PicturePath, which cannot be used here because it answers empty for
    // a file that does not exist yet.
    const QString cached =
        folder.isEmpty() ? QString() : JoinUnderFolder(folder, id + QStringLiteral(".exc"));
    if (cached.isEmpty() || !QDir().mkpath(folder)) return;
    // Series 3 and id 57 give CarPicture/3/57.exc; with the base folder pics it is
    // pics/CarPicture/3/57.exc.
    QString remote = QStringLiteral("CarPicture/%1/%2.exc").arg(series, id);
    if (!FtpBaseFolder.trimmed().isEmpty()) remote.prepend(FtpBaseFolder.trimmed() + QLatin1Char('/'));
    const std::optional<qint64> size = store->size(remote);
    if (!size) return; // the server cannot be reached: the cache stays as it is
    // A negative size means the server answered but has no such picture, so the cached copy goes
    // as well. A size of 0 or more goes on to the fetch.
    if (*size < 0) {
        QFile::remove(cached);
        ShowPicture(NotFoundPicture());
        return;
    }
    StatusBar1->showMessage(QStringLiteral("正在下载文件..."));
    // After a failed fetch the view keeps showing what it showed before.
    if (!store->fetch(remote, cached)) return;
    ShowPicture(CacheFolder() + QStringLiteral("/blank.jpg"));
    ShowPicture(cached);
}

} // namespace tarvik
