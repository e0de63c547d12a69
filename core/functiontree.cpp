#include "core/functiontree.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/sharedroutines.h"
#include "platform/data/logcategories.h"

#include <QHash>
#include <QPainter>
#include <QTreeWidget>
#include <algorithm>
#include <functional>

namespace tarvik {

namespace {

constexpr int kCatalogueRole = Qt::UserRole;
constexpr int kFunctionRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;
constexpr int kSelectedImageRole = Qt::UserRole + 3;

// A small painted icon per image index: closed group, open group, function, function selected.
QIcon paintImageIcon(int image, int selectedImage) {
    auto paint = [](int index) {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        if (index <= 1) { // a folder
            p.setBrush(QColor(0xe8, 0xb8, 0x4a));
            p.setPen(QColor(0x9a, 0x70, 0x10));
            p.drawRect(1, 4, 13, 10);
            p.drawRect(1, 2, 6, 2);
        } else { // a page
            p.setBrush(index == 3 ? QColor(0x4a, 0x8a, 0xe8) : QColor(0xff, 0xff, 0xff));
            p.setPen(QColor(0x40, 0x50, 0x70));
            p.drawRect(3, 1, 10, 14);
            p.drawLine(5, 5, 11, 5);
            p.drawLine(5, 8, 11, 8);
            p.drawLine(5, 11, 9, 11);
        }
        return pm;
    };
    QIcon icon(paint(image));
    icon.addPixmap(paint(selectedImage), QIcon::Selected);
    return icon;
}

// The icons are painted once per pair of image indexes and shared by every node (a tree of a few
// hundred functions painted two pixmaps per node, and again for a group at each of its children).
const QIcon& imageIcon(int image, int selectedImage) {
    // Kept to the end of the process: pixmaps may not outlive the application object.
    static auto* icons = new QHash<int, QIcon>;
    const int key = image * 16 + selectedImage;
    auto it = icons->find(key);
    if (it == icons->end()) it = icons->insert(key, paintImageIcon(image, selectedImage));
    return it.value();
}

void setImages(QTreeWidgetItem* node, int image, int selectedImage) {
    if (node->data(0, kImageRole) == QVariant(image) && node->data(0, kSelectedImageRole) == QVariant(selectedImage))
        return;
    node->setData(0, kImageRole, image);
    node->setData(0, kSelectedImageRole, selectedImage);
    node->setIcon(0, imageIcon(image, selectedImage));
}

QTreeWidgetItem* newNode(const QString& caption, const QString& code, const QString& function) {
    auto* node = new QTreeWidgetItem(QStringList{caption});
    node->setToolTip(0, caption); // the narrow tree panel cuts long captions off
    SetNodeData(node, {code, function});
    return node;
}

void forEachNode(QTreeWidgetItem* node, const std::function<void(QTreeWidgetItem*)>& fn) {
    fn(node);
    for (int i = 0; i < node->childCount(); ++i)
        forEachNode(node->child(i), fn);
}

} // namespace

TMyClass NodeData(const QTreeWidgetItem* node) {
    if (!node) return {};
    return {node->data(0, kCatalogueRole).toString(), node->data(0, kFunctionRole).toString()};
}

void SetNodeData(QTreeWidgetItem* node, const TMyClass& data) {
    node->setData(0, kCatalogueRole, data.CatalogueCode);
    node->setData(0, kFunctionRole, data.FunctionCode);
}

int NodeImage(const QTreeWidgetItem* node) {
    return node ? node->data(0, kImageRole).toInt() : -1;
}

int NodeSelectedImage(const QTreeWidgetItem* node) {
    return node ? node->data(0, kSelectedImageRole).toInt() : -1;
}

namespace {

// A new node of a catalogue entry, placed under its parent; *parent null: a top-level node, which the
// caller places.
QTreeWidgetItem* placeFunctionNode(const QString& caption, QTreeWidgetItem* previous, const QString& catalogueCode,
                                   const QString& functionCode, QTreeWidgetItem** parent) {
    *parent = nullptr;
    QTreeWidgetItem* node = newNode(caption, catalogueCode, functionCode);
    // A group is drawn as a folder, a function as a page, wherever either stands.
    if (functionCode.isEmpty())
        setImages(node, 0, 0);
    else
        setImages(node, 2, 3);
    // The parent is the nearest node up from the previous one whose code begins this code: an
    // operator without the right of a group sees its functions at the top, never under the group
    // before it.
    while (previous) {
        const QString parentCode = NodeData(previous).CatalogueCode;
        if (parentCode.size() < catalogueCode.size() && catalogueCode.startsWith(parentCode)) {
            previous->addChild(node);
            setImages(previous, 0, 0);
            *parent = previous;
            return node;
        }
        previous = previous->parent();
    }
    return node;
}

} // namespace

QTreeWidgetItem* AddFunctionNode(QTreeWidget* tree, const QString& caption, QTreeWidgetItem* previous,
                                 const QString& catalogueCode, const QString& functionCode) {
    QTreeWidgetItem* parent = nullptr;
    QTreeWidgetItem* node = placeFunctionNode(caption, previous, catalogueCode, functionCode, &parent);
    if (!parent) tree->addTopLevelItem(node);
    return node;
}

namespace {

struct CatalogueEntry {
    QString code, caption, function;
};

// The catalogue rows of the operator whose code begins with any of `count` prefixes (:prefix0 ...),
// in code order, each with a column inN telling whether it begins with prefix N: the server compares
// as it would for each tree alone.
QString catalogueSelect(int count, bool administrator) {
    const QString code = administrator ? QStringLiteral("GNDM") : QStringLiteral("x.GNDM");
    QStringList flags, matches;
    for (int i = 0; i < count; ++i) {
        flags << QStringLiteral("case when %1 like :prefix%2 then 1 else 0 end as in%2").arg(code).arg(i);
        matches << QStringLiteral("%1 like :prefix%2").arg(code).arg(i);
    }
    const QString anyPrefix = QLatin1Char('(') + matches.join(QStringLiteral(" or ")) + QLatin1Char(')');
    if (administrator)
        return QStringLiteral("select GNDM, GNMC, Gnpy, ") + flags.join(QStringLiteral(", ")) +
               QStringLiteral(" from XTGN_JXS where ") + anyPrefix +
               QStringLiteral(" and SFCD = '1' order by GNDM");
    // One node per entry even when a right was granted twice.
    return QStringLiteral("select x.GNDM, x.GNMC, x.Gnpy, ") + flags.join(QStringLiteral(", ")) +
           QStringLiteral(" from XTGN_JXS x where ") + anyPrefix +
           QStringLiteral(" and x.SFCD = '1' and exists (select 1 from czygn_jxs g where g.gndm = x.qxdm and "
                          "g.bmdm = :bmdm and g.czydm = :czydm) order by x.GNDM");
}

void buildTree(QTreeWidget* tree, QVector<CatalogueEntry> entries, bool expandAll) {
    // Codes in character order on every database (collations differ on punctuation such as ")").
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CatalogueEntry& a, const CatalogueEntry& b) { return a.code < b.code; });
    // The nodes are put together apart from the tree and handed to it at once: a tree told of each
    // node as it comes lays itself out again for every one. Each entry follows the last node so far.
    QList<QTreeWidgetItem*> topLevel;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        topLevel << tree->topLevelItem(i);
    const qsizetype before = topLevel.size();
    for (const CatalogueEntry& e : entries) {
        QTreeWidgetItem* last = topLevel.isEmpty() ? nullptr : topLevel.last();
        while (last && last->childCount() > 0)
            last = last->child(last->childCount() - 1);
        QTreeWidgetItem* parent = nullptr;
        QTreeWidgetItem* node = placeFunctionNode(e.caption, last, e.code, e.function, &parent);
        if (!parent) topLevel << node;
    }
    tree->addTopLevelItems(topLevel.mid(before));
    if (expandAll) tree->expandAll();
    if (tree->topLevelItemCount() > 0) tree->setCurrentItem(tree->topLevelItem(0));
}

} // namespace

bool IniCzyGn(const QString& prefix, QTreeWidget* tree, ClientDataSet* catalogue, bool expandAll) {
    return IniCzyGnTrees({{prefix, tree}}, catalogue, expandAll);
}

namespace {

// The catalogue dataset set to the statement of the trees' rows and its values.
void prepareCatalogue(const QVector<FunctionTreeOf>& trees, ClientDataSet* catalogue) {
    catalogue->Close();
    const bool administrator = IsAdministrator();
    catalogue->SetCommandText(catalogueSelect(int(trees.size()), administrator));
    if (!administrator) {
        catalogue->ParamByName(QStringLiteral("bmdm")).value = DealerCode;
        catalogue->ParamByName(QStringLiteral("czydm")).value = OperatorCode;
    }
    for (int i = 0; i < trees.size(); ++i)
        catalogue->ParamByName(QStringLiteral("prefix%1").arg(i)).value = trees[i].prefix + QLatin1Char('%');
}

} // namespace

void AskCatalogueAhead(const QVector<FunctionTreeOf>& trees, ClientDataSet* catalogue) {
    prepareCatalogue(trees, catalogue);
    catalogue->AskAhead();
}

bool IniCzyGnTrees(const QVector<FunctionTreeOf>& trees, ClientDataSet* catalogue, bool expandAll) {
    for (const FunctionTreeOf& t : trees)
        t.tree->clear();
    QVector<QVector<CatalogueEntry>> entries(trees.size());
    bool ok = true;
    try {
        prepareCatalogue(trees, catalogue);
        catalogue->Open();
        Field& code = catalogue->FieldByName(QStringLiteral("GNDM"));
        Field& caption = catalogue->FieldByName(QStringLiteral("GNMC"));
        Field& function = catalogue->FieldByName(QStringLiteral("Gnpy"));
        QVector<Field*> in;
        for (int i = 0; i < trees.size(); ++i)
            in << &catalogue->FieldByName(QStringLiteral("in%1").arg(i));
        for (catalogue->First(); !catalogue->Eof(); catalogue->Next()) {
            const CatalogueEntry e{code.AsString().trimmed(), caption.AsString().trimmed(),
                                   function.AsString().trimmed()};
            for (int i = 0; i < trees.size(); ++i)
                if (in[i]->AsInteger() == 1) entries[i].push_back(e);
        }
    } catch (...) {
        LogCaught();
        ok = false;
    }
    try {
        catalogue->Close();
    } catch (...) {
        LogCaught();
    }
    for (int i = 0; i < trees.size(); ++i)
        buildTree(trees[i].tree, std::move(entries[i]), expandAll);
    return ok;
}

void LocateNodeIn(QTreeWidget* tree, const QString& functionCode) {
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        forEachNode(tree->topLevelItem(i), [&](QTreeWidgetItem* node) {
            if (NodeData(node).FunctionCode != functionCode) return;
            tree->setCurrentItem(node);
            node->setExpanded(true);
        });
}

bool CheckQX(const QString& table, const QString& approverField, const QString& contractNo,
             bool showMessage) {
    QString approver, step, state;
    ClientDataSet* ds = dm->cds_pub;
    ds->Close();
    ds->SetCommandText(QStringLiteral("select coalesce(%1, '') as aaa, dshj, dszt from %2 where htbh = :htbh")
                           .arg(approverField, table));
    ds->ParamByName(QStringLiteral("htbh")).value = contractNo;
    ds->Open();
    if (!ds->IsEmpty()) {
        approver = ds->FieldByName(QStringLiteral("aaa")).AsString().trimmed();
        step = ds->FieldByName(QStringLiteral("dshj")).AsString().trimmed();
        state = ds->FieldByName(QStringLiteral("dszt")).AsString().trimmed();
    }
    if (approver.isEmpty()) return true;
    if (step == QStringLiteral("预收处理") && state == QLatin1String("2")) return true;
    if (showMessage)
        ShowError(QStringLiteral("对不起，该单据'") + ds->FieldByName(QStringLiteral("dshj")).AsString() +
                  QStringLiteral("'环节还未完成审核流程。  "));
    return false;
}

} // namespace tarvik
