#pragma once

// The tree of orderable series beside the order lines of the order-plan and special-order editors:
// one node per series of the active price rows and, under it, the categories the sales company is
// authorised for.

#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

namespace tarvik {

class TTreeOperate {
  public:
    TTreeOperate() = delete;
    // Clears the tree, adds the root captioned rootText, fills it and selects and expands the root.
    static void BuildSeriesTree(QTreeWidget* tree, const QString& rootText, const QString& allowedSeries);
    // Adds the series and their authorised categories under parent.
    static void AddSeriesNodes(const QString& allowedSeries, QTreeWidgetItem* parent, QTreeWidget* tree);
};

} // namespace tarvik
