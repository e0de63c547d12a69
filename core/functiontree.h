#pragma once

// The function trees of the main window: built from the function catalogue XTGN_JXS for the
// logged-in operator (the administrator sees every shown entry, other operators the entries whose
// right code they hold in czygn_jxs). An entry is nested under the entry whose code begins its own
// code; an entry whose group the operator does not see stands at the top.

#include <QString>
#include <QVector>

class QTreeWidget;
class QTreeWidgetItem;

namespace tarvik {

class ClientDataSet;

// Node data of the function and rights trees: the catalogue code and a second code (the function
// code in the main window's trees, the right code in the rights trees).
struct TMyClass {
    QString CatalogueCode;
    QString FunctionCode;
};

TMyClass NodeData(const QTreeWidgetItem* node);
void SetNodeData(QTreeWidgetItem* node, const TMyClass& data);

// Image indexes of a node: 0 for a group (an entry without a function code, or one with entries
// below it), 2 for a function (3 when selected).
int NodeImage(const QTreeWidgetItem* node);
int NodeSelectedImage(const QTreeWidgetItem* node);

// Places one catalogue row after `previous` (the node added last; null for none): under the
// nearest node from `previous` upwards whose code is a beginning of the row's code, at the top
// level when there is none. Answers the new node.
QTreeWidgetItem* AddFunctionNode(QTreeWidget* tree, const QString& caption, QTreeWidgetItem* previous,
                                 const QString& catalogueCode, const QString& functionCode);

// Rebuilds a tree from the catalogue rows whose code begins with prefix ("B", "S", "R"), read
// through `catalogue` (closed afterwards, also after an error). Expands everything when
// expandAll is set; selects the first node. Answers false when the query failed (the tree then
// holds what was read before the failure).
bool IniCzyGn(const QString& prefix, QTreeWidget* tree, ClientDataSet* catalogue, bool expandAll);
// The same for several trees from one read of the catalogue: each tree holds what IniCzyGn with its
// prefix would give it. A failed read leaves them all empty.
struct FunctionTreeOf {
    QString prefix;
    QTreeWidget* tree;
};
bool IniCzyGnTrees(const QVector<FunctionTreeOf>& trees, ClientDataSet* catalogue, bool expandAll);
// Asks for the catalogue rows IniCzyGnTrees reads for these trees ahead of it (ClientDataSet::AskAhead).
void AskCatalogueAhead(const QVector<FunctionTreeOf>& trees, ClientDataSet* catalogue);

// Selects and expands one level every node of the tree whose function code is `functionCode`.
void LocateNodeIn(QTreeWidget* tree, const QString& functionCode);

// The approval gate of a document: true when nobody has to approve it (the approver field is
// empty), or its pending step is "预收处理" in state "2"; otherwise, with showMessage, the error
// "对不起，该单据'" + step + "'环节还未完成审核流程。  ". A missing row passes. Table and field are
// names from code; the number is bound.
bool CheckQX(const QString& table, const QString& approverField, const QString& contractNo, bool showMessage);

} // namespace tarvik
