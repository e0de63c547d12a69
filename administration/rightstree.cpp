/*
 * Turns the flat function catalogue into a tree and keeps the granted state in the tree items
 * themselves, with no list beside them. A form first builds the tree, then marks the stored codes,
 * and later reads the granted codes back from the same items. The root is flagged when built; it
 * stands for no right, and the marking functions pass over it.
 */
#include "administration/rightstree.h"

#include "core/functiontree.h"
#include "platform/data/clientdataset.h"

#include <QMouseEvent>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>
#include <functional>

namespace tarvik {

namespace {

// Two separate item data slots in Qt's range for applications: one holds the granted flag, the
// other is set on the root alone.
constexpr int kGrantedRole = Qt::UserRole + 20;
constexpr int kRootRole = Qt::UserRole + 21;

// The root folder shows open or closed as it is expanded.
void followRootFolder(QTreeWidget* tree, QTreeWidgetItem* root) {
    // The tree signals every item that opens or closes, so the others are filtered out here. The
    // direct call at the end gives the root its icon before any signal has come.
    auto update = [root](QTreeWidgetItem* item) {
        if (item == root)
            root->setIcon(0, root->treeWidget()->style()->standardIcon(
                                 root->isExpanded() ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon));
    };
    QObject::connect(tree, &QTreeWidget::itemExpanded, tree, update);
    QObject::connect(tree, &QTreeWidget::itemCollapsed, tree, update);
    update(root);
}

// Lists a node before its children, appending to the caller's list, and opens each node so that
// the operator sees what a change to all lower nodes covers.
void walk(QTreeWidgetItem* node, QList<QTreeWidgetItem*>& out) {
    out << node;
    node->setExpanded(true);
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), out);
}

} // namespace

QTreeWidgetItem* BuildRightsTree(QTreeWidget* tree, ClientDataSet& catalogue) {
    tree->clear();
    auto* root = new QTreeWidgetItem(tree, {QStringLiteral("所有功能")});
    root->setData(0, kRootRole, true);
    followRootFolder(tree, root);
    struct Row {
        QString code, right, caption;
    };
    // The rows are copied out so that they can be sorted here. The sort is stable, so equal codes
    // keep the order in which they were read.
    QVector<Row> rows;
    for (catalogue.First(); !catalogue.Eof(); catalogue.Next())
        rows.push_back({catalogue.FieldByName(QStringLiteral("GNDM")).AsString().trimmed(),
                        catalogue.FieldByName(QStringLiteral("QXDM")).AsString().trimmed(),
                        catalogue.FieldByName(QStringLiteral("GNMC")).AsString().trimmed()});
    // Codes in character order on every database (collations differ on punctuation such as ")").
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.code < b.code; });
    QTreeWidgetItem* last = root;
    for (const Row& row : rows) {
        QTreeWidgetItem* parent = root;
        // Climbs from the node added last to the first one with a shorter code; only lengths are
        // compared. Codes A, A01, A02, A0201, B give: A under the root, A01 under A, A02 also
        // under A (A01 is not shorter), A0201 under A02, and B back under the root.
        for (QTreeWidgetItem* probe = last; probe != root; probe = probe->parent()) {
            if (NodeData(probe).CatalogueCode.size() < row.code.size()) {
                parent = probe;
                break;
            }
        }
        auto* node = new QTreeWidgetItem(parent, {row.caption});
        SetNodeData(node, {row.code, row.right});
        // Gives every node an empty check box from the start; Qt draws none for an item without a
        // check state.
        SetGranted(node, false);
        last = node;
    }
    return root;
}

QString RightCodeOf(const QTreeWidgetItem* node) {
    return node ? NodeData(node).FunctionCode : QString();
}

bool IsRoot(const QTreeWidgetItem* node) {
    return node && node->data(0, kRootRole).toBool();
}

bool IsGranted(const QTreeWidgetItem* node) {
    return node && node->data(0, kGrantedRole).toBool();
}

// Flag and check mark are set together here, so what the operator sees and what IsGranted answers
// cannot drift apart. Null and the root are ignored, so callers may pass any node of the tree.
void SetGranted(QTreeWidgetItem* node, bool granted) {
    if (!node || IsRoot(node)) return;
    node->setData(0, kGrantedRole, granted);
    // A check mark the operator cannot toggle: the menu grants and revokes.
    node->setData(0, Qt::CheckStateRole, granted ? Qt::Checked : Qt::Unchecked);
    node->setFlags(node->flags() & ~Qt::ItemIsUserCheckable);
}

// The same order as walk, but without expanding anything: marking or reading rights leaves the
// tree folded as it was.
static QList<QTreeWidgetItem*> allNodes(QTreeWidget* tree) {
    QList<QTreeWidgetItem*> out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QList<QTreeWidgetItem*> part;
        QTreeWidgetItem* top = tree->topLevelItem(i);
        std::function<void(QTreeWidgetItem*)> rec = [&](QTreeWidgetItem* n) {
            part << n;
            for (int c = 0; c < n->childCount(); ++c)
                rec(n->child(c));
        };
        rec(top);
        out << part;
    }
    return out;
}

// Works on a copy of the set and takes each code out when it is first met, so a second node with
// the same code stays unmarked. It only adds marks; to show another set of rights, call ClearMarks
// first.
void MarkGranted(QTreeWidget* tree, const QSet<QString>& rightCodes) {
    QSet<QString> left = rightCodes;
    for (QTreeWidgetItem* n : allNodes(tree)) {
        if (IsRoot(n)) continue;
        const QString code = RightCodeOf(n);
        if (left.remove(code)) SetGranted(n, true);
    }
}

void ClearMarks(QTreeWidget* tree) {
    for (QTreeWidgetItem* n : allNodes(tree))
        SetGranted(n, false);
}

QList<QTreeWidgetItem*> NodeAndBelow(QTreeWidgetItem* node) {
    QList<QTreeWidgetItem*> out;
    if (node) walk(node, out);
    return out;
}

// For the node A0201 in the example of BuildRightsTree this gives A02, then A. A null node, the
// root and the nodes directly under it give an empty list.
QList<QTreeWidgetItem*> AncestorsBelowRoot(QTreeWidgetItem* node) {
    QList<QTreeWidgetItem*> out;
    for (QTreeWidgetItem* p = node ? node->parent() : nullptr; p && !IsRoot(p); p = p->parent())
        out << p;
    return out;
}

// The root can never be granted and so adds no code. Two granted nodes with the same right code
// add it twice.
QStringList GrantedCodes(QTreeWidget* tree) {
    QStringList out;
    for (QTreeWidgetItem* n : allNodes(tree))
        if (IsGranted(n)) out << RightCodeOf(n);
    return out;
}

namespace {
// Must be created with the tree as its parent: the filter casts parent() back to a QTreeWidget,
// and the tree then also deletes it.
class PressSelects : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* tree = static_cast<QTreeWidget*>(parent());
            auto* me = static_cast<QMouseEvent*>(event);
            if (QTreeWidgetItem* item = tree->itemAt(me->position().toPoint())) tree->setCurrentItem(item);
        }
        // The press is passed on after the selection, so the tree's usual mouse handling still
        // takes place.
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

void SelectOnPress(QTreeWidget* tree) {
    // Mouse events of an item view arrive at its viewport, and itemAt expects viewport
    // coordinates, so the filter sits there and not on the tree.
    tree->viewport()->installEventFilter(new PressSelects(tree));
}

} // namespace tarvik
