/*
 * Fills choice lists and the series tree from the distinct values of the price table, and turns a
 * clicked tree node back into a search condition. Both tree functions read CarTreeMode: "1" builds
 * series, models and colours as three levels, anything else only series. The node's depth decides
 * its condition, so the two functions must agree on the levels. The remaining helpers attach fills
 * to combo boxes and place the tree beside a form's grid.
 */
#include "pricing/pricetree.h"

#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/logcategories.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/listform.h"
#include "pricing/pricelist.h"

#include <QComboBox>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The fragment contains :jxsh, so a statement built on it must bind PriceDealerParam, as
// PriceValues does.
QString visibleRows(bool activeOnly, bool branch) {
    return QStringLiteral(" from pzjg where coalesce(cx, '') <> '' and") +
           PriceRowVisibility(branch ? BranchFilterSql : QString()) +
           (activeOnly ? QStringLiteral(" and zt = '1'") : QString());
}

} // namespace

QStringList DistinctValues(const QString& sql, const Params& params, bool keepEmpty) {
    PrivateQuery q;
    q.open(sql, params);
    QStringList out;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString v = q->Fields(0).AsString().trimmed();
        // Values that differ only in outer spaces become equal after trimming, so duplicates are
        // dropped here even when the statement says distinct. The order of the rows is kept, and
        // with keepEmpty at most one empty entry remains.
        if ((v.isEmpty() && !keepEmpty) || out.contains(v)) continue;
        out << v;
    }
    return out;
}

QStringList PriceValues(const PriceValuesQuery& query) {
    QString sql = QStringLiteral("select distinct trim(coalesce(%1, '')) as v").arg(query.column) +
                  visibleRows(query.activeOnly, query.branch);
    Params params{PriceDealerParam(DealerCode)};
    // Numbered names keep the equality parameters apart from each other and from :jxsh. The colour
    // query of the tree, for example, gets " and cx = :eq0 and xh = :eq1".
    int n = 0;
    for (const auto& [column, value] : query.equals) {
        const QString name = QStringLiteral("eq%1").arg(n++);
        sql += QStringLiteral(" and %1 = :%2").arg(column, name);
        params.push_back({name, value});
    }
    // Sorts by the first selected column, the trimmed value v.
    if (query.ordered) sql += QStringLiteral(" order by 1");
    return DistinctValues(sql, params, query.keepEmpty);
}

void FillPriceTree(QTreeWidget* tree, bool activeOnly) {
    // Clearing deletes the old items, so node pointers kept from before a refill are no longer
    // valid.
    tree->clear();
    const QStringList series = PriceValues({.column = QStringLiteral("cx"), .activeOnly = activeOnly});
    const bool deep = CarTreeMode.trimmed() == QLatin1String("1");
    for (const QString& cx : series) {
        auto* node = new QTreeWidgetItem(tree, {cx});
        // The deep tree costs one query for the series, one per series and one per model: 20
        // series of 5 models each take 1 + 20 + 100 = 121 queries.
        if (!deep) continue;
        const QStringList models = PriceValues({.column = QStringLiteral("xh"),
                                                .activeOnly = activeOnly,
                                                .equals = {{QStringLiteral("cx"), cx}},
                                                .ordered = false});
        for (const QString& xh : models) {
            auto* model = new QTreeWidgetItem(node, {xh});
            const QStringList colours =
                PriceValues({.column = QStringLiteral("ys"),
                             .activeOnly = activeOnly,
                             .equals = {{QStringLiteral("cx"), cx}, {QStringLiteral("xh"), xh}},
                             .ordered = false});
            for (const QString& ys : colours)
                new QTreeWidgetItem(model, {ys});
        }
    }
}

// On true, term and params are replaced, not extended; on false both are left as they were. The
// term carries no leading "and", and its tree_ names do not collide with the column-named
// parameters of MaintenanceSearch.
bool PriceTreeNodeTerm(const QTreeWidgetItem* node, QString& term, Params& params) {
    if (!node) return false;
    const QString mode = CarTreeMode.trimmed();
    const QString text = node->text(0);
    if (mode == QLatin1String("0") || mode.isEmpty()) {
        term = QStringLiteral("cx = :tree_cx");
        params = {{QStringLiteral("tree_cx"), text}};
        return true;
    }
    if (mode != QLatin1String("1")) return false;
    // Children and a parent together mark the middle level, a model.
    if (node->childCount() > 0 && node->parent()) {
        term = QStringLiteral("xh = :tree_xh");
        params = {{QStringLiteral("tree_xh"), text}};
    } else if (node->childCount() > 0) {
        term = QStringLiteral("cx = :tree_cx");
        params = {{QStringLiteral("tree_cx"), text}};
    } else if (node->parent()) {
        // A childless node under a parent is paired with that parent: "红" below "X1" searches xh =
        // "X1" and ys = "红".
        term = QStringLiteral("xh = :tree_xh and ys = :tree_ys");
        params = {{QStringLiteral("tree_xh"), node->parent()->text(0)}, {QStringLiteral("tree_ys"), text}};
    } else {
        // A series without models still stands for its series.
        term = QStringLiteral("cx = :tree_cx");
        params = {{QStringLiteral("tree_cx"), text}};
    }
    return true;
}

void FillOnOpen(DBComboBox* box, std::function<QStringList()> fill) {
    // The box keeps the fill, so whatever it captures must stay valid as long as the box can call
    // it. An exception is logged and answered with an empty list instead of passing into the box's
    // code.
    box->setDropDownFill([fill = std::move(fill)] {
        try {
            return fill();
        } catch (...) {
            LogCaught();
            return QStringList();
        }
    });
}

DBComboBox* TypedList(std::function<QStringList()> fill) {
    // Created without a parent; the caller has to place it in a layout or otherwise own it.
    auto* box = new DBComboBox;
    box->setListOnly(false);
    FillOnOpen(box, std::move(fill));
    return box;
}

void PutTreeBeside(ListForm* form, QTreeWidget* tree) {
    // Requires the form's layout to be a QVBoxLayout that directly holds the grid.
    auto* layout = qobject_cast<QVBoxLayout*>(form->layout());
    // The position must be read before the splitter takes the grid, because reparenting removes
    // the grid from this layout and indexOf would then answer -1.
    const int at = layout->indexOf(form->grid());
    auto* split = new QSplitter(Qt::Horizontal, form);
    tree->setHeaderHidden(true);
    split->addWidget(tree);
    split->addWidget(form->grid());
    // Index 1 is the grid, which takes the extra width when the form grows.
    split->setStretchFactor(1, 1);
    split->setSizes({180, 800});
    layout->insertWidget(at, split, 1);
}

} // namespace tarvik
