#pragma once

// The rights tree of the operator and role forms: the whole function catalogue under one root
// "所有功能", each node carrying its catalogue code and right code, marked granted or not.

#include <QList>
#include <QSet>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

namespace tarvik {

class ClientDataSet;

// Clears the tree and fills it from catalogue rows ordered by GNDM (every row, shown in menus or
// not): a longer code becomes a child of the node added before it, an equal one its sibling, a
// shorter one climbs. Every node starts not granted. Answers the root.
QTreeWidgetItem* BuildRightsTree(QTreeWidget* tree, ClientDataSet& catalogue);

QString RightCodeOf(const QTreeWidgetItem* node);
bool IsRoot(const QTreeWidgetItem* node);
bool IsGranted(const QTreeWidgetItem* node);
void SetGranted(QTreeWidgetItem* node, bool granted);
// Marks, for each code, the first node after the root whose right code equals it; unknown codes
// are skipped.
void MarkGranted(QTreeWidget* tree, const QSet<QString>& rightCodes);
void ClearMarks(QTreeWidget* tree);
// The node and every node below it, depth first (each expanded as it is visited).
QList<QTreeWidgetItem*> NodeAndBelow(QTreeWidgetItem* node);
// The ancestors of a node below the root, nearest first.
QList<QTreeWidgetItem*> AncestorsBelowRoot(QTreeWidgetItem* node);
// The right codes of the granted nodes, in tree order.
QStringList GrantedCodes(QTreeWidget* tree);
// Gives the node under a right-click the selection, so that the menu acts on it.
void SelectOnPress(QTreeWidget* tree);

} // namespace tarvik
