#include "pricing/dztc.h"

#include "core/datam.h"
#include "core/queries.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/win/picturestore.h"
#include "platform/win/system.h"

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
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

namespace tarvik {

namespace {

constexpr int IdRole = Qt::UserRole;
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
    HourGlass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourGlass() { QApplication::restoreOverrideCursor(); }
};

QTreeWidgetItem* FindBelow(QTreeWidgetItem* node, const QString& id) {
    if (TTreeOperateTwo::NodeId(node) == id) return node;
    for (int i = 0; i < node->childCount(); ++i)
        if (auto* hit = FindBelow(node->child(i), id)) return hit;
    return nullptr;
}

QTreeWidgetItem* TopOf(QTreeWidgetItem* node) {
    while (node && node->parent()) node = node->parent();
    return node;
}

} // namespace

// --- the tree

QString TTreeOperateTwo::NodeId(const QTreeWidgetItem* node) { return node ? node->data(0, IdRole).toString() : QString(); }

bool TTreeOperateTwo::NextLevelLoaded(const QTreeWidgetItem* node) { return node && node->data(0, LoadedRole).toBool(); }

void TTreeOperateTwo::SetNextLevelLoaded(QTreeWidgetItem* node) { node->setData(0, LoadedRole, true); }

QString TTreeOperateTwo::NumberedCaption(int index, int count, const QString& name) {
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
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* series = tree->topLevelItem(i);
        AddChildNodes(series, tree);
        LoadNextLevel(series, tree);
    }
    if (tree->topLevelItemCount() > 0) tree->setCurrentItem(tree->topLevelItem(0));
    tree->setUpdatesEnabled(true);
}

void TTreeOperateTwo::AddChildNodes(QTreeWidgetItem* node, QTreeWidget*) {
    try {
        PrivateQuery q;
        q.open(QStringLiteral("select id, mc from car where fid = :fid order by mc"),
               {{QStringLiteral("fid"), NodeId(node).toLongLong()}});
        const int count = q->RecordCount();
        int i = 0;
        for (q->First(); !q->Eof(); q->Next(), ++i)
            node->addChild(NewNode(NumberedCaption(i, count, q.text(QStringLiteral("mc"))), q.text(QStringLiteral("id"))));
    } catch (const std::exception&) {
        // A level that cannot be read stays empty; the tree goes on.
    }
}

void TTreeOperateTwo::LoadNextLevel(QTreeWidgetItem* node, QTreeWidget* tree) {
    for (int i = 0; i < node->childCount(); ++i)
        if (node->child(i)->childCount() == 0) AddChildNodes(node->child(i), tree);
    SetNextLevelLoaded(node);
}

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

QString TTreeOperateTwo::SeriesIdOf(QTreeWidget* tree, const QString& id) {
    return NodeId(TopOf(FindNodeById(tree, id)));
}

QString TTreeOperateTwo::SeriesCaptionOf(QTreeWidget* tree, const QString& id) {
    QTreeWidgetItem* top = TopOf(FindNodeById(tree, id));
    return top ? top->text(0) : QString();
}

// --- the picture file

bool CatalogPicture::Read(const QString& file, CatalogPicture* picture) {
    QFile f(file);
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    *picture = {};
    static const QByteArray magic("EXC1\n");
    if (!bytes.startsWith(magic)) {
        picture->image = bytes;
        return true;
    }
    qsizetype at = magic.size();
    for (;;) {
        const qsizetype end = bytes.indexOf('\n', at);
        if (end < 0) return false; // no end of the spot list: not a picture
        const QByteArray line = bytes.mid(at, end - at).trimmed();
        at = end + 1;
        if (line.isEmpty()) break;
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() != 5) return false;
        bool ok[4];
        const QRect r(parts[1].toInt(&ok[0]), parts[2].toInt(&ok[1]), parts[3].toInt(&ok[2]), parts[4].toInt(&ok[3]));
        if (!(ok[0] && ok[1] && ok[2] && ok[3])) return false;
        picture->spots.append({r, QString::fromUtf8(parts[0])});
    }
    picture->image = bytes.mid(at);
    return true;
}

QByteArray CatalogPicture::Write(const QByteArray& image, const QList<QPair<QRect, QString>>& spots) {
    QByteArray out("EXC1\n");
    for (const auto& [r, id] : spots)
        out += QStringLiteral("%1 %2 %3 %4 %5\n").arg(id).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toUtf8();
    return out + '\n' + image;
}

PictureView::PictureView(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

bool PictureView::Show(const QString& file) {
    file_ = file;
    picture_ = {};
    QPixmap pixmap;
    if (!CatalogPicture::Read(file, &picture_) || !pixmap.loadFromData(picture_.image)) {
        picture_ = {};
        clear();
        return false;
    }
    setPixmap(pixmap);
    return true;
}

QString PictureView::NodeAt(const QPoint& imagePoint) const {
    for (const auto& [r, id] : picture_.spots)
        if (r.contains(imagePoint)) return id;
    return QString();
}

void PictureView::mousePressEvent(QMouseEvent* event) {
    QLabel::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QString id = NodeAt(event->position().toPoint());
    if (!id.isEmpty()) emit nodeCommand(id);
}

// --- the catalogue

Tdztcf::Tdztcf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dztcf"));
    setWindowTitle(QStringLiteral("汽车图册查询"));
    setWindowState(Qt::WindowMaximized);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* body = new QHBoxLayout;
    layout->addLayout(body, 1);

    carTree = new QWidget(this);
    carTree->setObjectName(QStringLiteral("carTree"));
    carTree->setFixedWidth(TreeWidth);
    auto* treeLayout = new QVBoxLayout(carTree);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    TreeView1 = new QTreeWidget(carTree);
    TreeView1->setHeaderHidden(true);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    treeLayout->addWidget(TreeView1, 1);
    Panel2 = new QLabel(carTree);
    Panel2->setAlignment(Qt::AlignCenter);
    treeLayout->addWidget(Panel2);
    body->addWidget(carTree);

    auto* buttons = new QVBoxLayout;
    leftHide = new QToolButton(this);
    leftHide->setText(QStringLiteral("◀"));
    leftHide->setToolTip(QStringLiteral("隐藏车系结构树"));
    leftShow = new QToolButton(this);
    leftShow->setText(QStringLiteral("▶"));
    leftShow->setToolTip(QStringLiteral("显示车系结构树"));
    leftShow->setVisible(false);
    buttons->addWidget(leftHide);
    buttons->addWidget(leftShow);
    buttons->addStretch();
    body->addLayout(buttons);
    connect(leftHide, &QToolButton::clicked, this, [this] {
        carTree->setFixedWidth(1);
        leftHide->setVisible(false);
        leftShow->setVisible(true);
        ShockwaveFlash1->setFocus();
    });
    connect(leftShow, &QToolButton::clicked, this, [this] {
        carTree->setFixedWidth(TreeWidth);
        leftShow->setVisible(false);
        leftHide->setVisible(true);
        ShockwaveFlash1->setFocus();
    });

    ShockwaveFlash1 = new PictureView(this);
    ShockwaveFlash1->setObjectName(QStringLiteral("ShockwaveFlash1"));
    body->addWidget(ShockwaveFlash1, 1);
    StatusBar1 = new QStatusBar(this);
    layout->addWidget(StatusBar1);

    PopupMenu1 = new QMenu(this);
    findNode = PopupMenu1->addAction(QStringLiteral("查找节点"));
    connect(findNode, &QAction::triggered, this, Guarded([this](bool) { findNodeClick(); }));
    PopupMenu1->addSeparator();
    updatePicture = PopupMenu1->addAction(QStringLiteral("更新图片"));
    connect(updatePicture, &QAction::triggered, this, Guarded([this](bool) { updatePictureClick(); }));

    connect(TreeView1, &QTreeWidget::itemClicked, this, Guarded([this](QTreeWidgetItem*, int) { TreeView1Click(); }));
    connect(TreeView1, &QTreeWidget::itemExpanded, this, Guarded([this](QTreeWidgetItem* node) { NodeExpanding(node); }));
    connect(TreeView1, &QWidget::customContextMenuRequested, this,
            Guarded([this](const QPoint& at) { NodeRightClicked(at); }));
    connect(ShockwaveFlash1, &PictureView::nodeCommand, this,
            Guarded([this](const QString& id) { PictureCommand(id); }));
}

Tdztcf::~Tdztcf() = default;

void Tdztcf::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    RunGuarded([this] { FormShow(); });
}

void Tdztcf::FormShow() {
    TTreeOperateTwo::FillSeriesTree(TreeView1);
    TreeView1Click();
}

QString Tdztcf::CacheFolder() const { return QDir(GetExeDir()).filePath(QStringLiteral("CarPicture")); }

QString Tdztcf::PicturePath(const QString& id) const {
    const QString series = TTreeOperateTwo::SeriesIdOf(TreeView1, id);
    if (series.isEmpty()) return QString();
    const QString file = CacheFolder() + QLatin1Char('/') + series + QLatin1Char('/') + id + QStringLiteral(".exc");
    return QFileInfo(file).isFile() ? file : QString();
}

QString Tdztcf::NotFoundPicture() const { return CacheFolder() + QStringLiteral("/NotFound.jpg"); }

void Tdztcf::ShowPicture(const QString& file) { ShockwaveFlash1->Show(file); }

void Tdztcf::TreeView1Click() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node) return;
    const QString id = TTreeOperateTwo::NodeId(node);
    if (PicturePath(id).isEmpty()) DownloadPicture(id);
    Panel2->setText(TTreeOperateTwo::SeriesCaptionOf(TreeView1, id));
    navigating_ = false;
    ShowNode(id);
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
    TreeView1->setCurrentItem(node);
    const QString id = TTreeOperateTwo::NodeId(node);
    Panel2->setText(TTreeOperateTwo::SeriesCaptionOf(TreeView1, id));
    const QString cached = PicturePath(id);
    ShowPicture(cached.isEmpty() ? NotFoundPicture() : cached);
    PopupMenu1->popup(TreeView1->viewport()->mapToGlobal(at));
}

void Tdztcf::updatePictureClick() {
    if (QTreeWidgetItem* node = TreeView1->currentItem()) DownloadPicture(TTreeOperateTwo::NodeId(node));
}

void Tdztcf::findNodeClick() {
    TsearchNodef search(TreeView1, Panel2, this);
    if (ExecModal(search) != QDialog::Accepted || search.FoundId.isEmpty()) return;
    // The configuration window is not built yet: the found node's picture shows in the main viewer.
    const QString cached = PicturePath(search.FoundId);
    ShowPicture(cached.isEmpty() ? NotFoundPicture() : cached);
}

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
        const QString id = q->Eof() ? QString() : q.text(QStringLiteral("id"));
        if (!TTreeOperateTwo::FindNodeById(tree_, id)) {
            MessageBox(QStringLiteral("没有找到相关信息！"), QStringLiteral("提示"), MsgIcon::Information);
            reject();
            return;
        }
        seriesCaption_->setText(TTreeOperateTwo::SeriesCaptionOf(tree_, id));
        FoundId = id;
        accept();
    } catch (const std::exception&) {
        reject();
    }
}

void Tdztcf::ShowNode(const QString& id) {
    // Configurations show their picture like every other node; the price-list rows of a model's
    // configurations are not shown here.
    const QString cached = PicturePath(id);
    ShowPicture(cached.isEmpty() ? NotFoundPicture() : cached);
}

void Tdztcf::PictureCommand(const QString& command) {
    const QString id = command.trimmed();
    if (id.isEmpty() || !TTreeOperateTwo::FindNodeById(TreeView1, id)) return;
    navigating_ = true;
    ShowNode(id);
    QTreeWidgetItem* selected = TreeView1->currentItem();
    QTreeWidgetItem* node = selected ? TTreeOperateTwo::FindNodeById(TreeView1, id, selected) : nullptr;
    if (!node) return;
    TreeView1->setCurrentItem(node);
    if (!node->isExpanded() && node->parent()) node->parent()->setExpanded(true);
    if (node->childCount() > 0 && !TTreeOperateTwo::NextLevelLoaded(node)) TTreeOperateTwo::LoadNextLevel(node, TreeView1);
    node->setExpanded(!node->isExpanded());
    TTreeOperateTwo::CollapseSiblings(node);
}

void Tdztcf::DownloadPicture(const QString& id) {
    StatusBar1->showMessage(QStringLiteral("正在连接服务器..."));
    HourGlass wait;
    std::unique_ptr<PictureStore> own;
    PictureStore* store = Store;
    if (!store) {
        if (!dm || dm->ServerAddress.isEmpty()) {
            StatusBar1->clearMessage();
            return;
        }
        own = std::make_unique<FtpPictureStore>(FtpAccount{.host = dm->ServerAddress, .port = 21,
                                                           .user = FtpUser, .password = FtpPassword});
        store = own.get();
    }
    const auto finish = qScopeGuard([this] { StatusBar1->clearMessage(); });
    const QString series = TTreeOperateTwo::SeriesIdOf(TreeView1, id);
    if (series.isEmpty()) return;
    const QString folder = CacheFolder() + QLatin1Char('/') + series;
    if (!QDir().mkpath(folder)) return;
    QString remote = QStringLiteral("CarPicture/%1/%2.exc").arg(series, id);
    if (!FtpBaseFolder.trimmed().isEmpty()) remote.prepend(FtpBaseFolder.trimmed() + QLatin1Char('/'));
    const std::optional<qint64> size = store->size(remote);
    if (!size) return; // the server cannot be reached: the cache stays as it is
    const QString cached = folder + QLatin1Char('/') + id + QStringLiteral(".exc");
    if (*size < 0) {
        QFile::remove(cached);
        ShowPicture(NotFoundPicture());
        return;
    }
    StatusBar1->showMessage(QStringLiteral("正在下载文件..."));
    if (!store->fetch(remote, cached)) return;
    ShowPicture(CacheFolder() + QStringLiteral("/blank.jpg"));
    ShowPicture(cached);
}

} // namespace tarvik
