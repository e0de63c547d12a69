/*
 * Fills a tree with the series of the active price rows and, under each, the categories that the
 * allowed-series text covers. BuildSeriesTree resets the tree and makes the root, then
 * AddSeriesNodes hangs the nodes under it. Both queries run in shared scratch datasets of dm,
 * which are closed at the end, so callers must not keep rows open in them.
 */
#include "pricing/seriestree.h"

#include "core/datam.h"
#include "platform/data/clientdataset.h"

#include <QTreeWidget>

namespace tarvik {

namespace {

// Closes the scratch datasets however the reading ends.
struct CloseOnExit {
    ClientDataSet* a;
    ClientDataSet* b;
    ~CloseOnExit() {
        a->Close();
        b->Close();
    }
};

} // namespace

void TTreeOperate::BuildSeriesTree(QTreeWidget* tree, const QString& rootText, const QString& allowedSeries) {
    tree->setUpdatesEnabled(false);
    tree->clear();
    auto* root = new QTreeWidgetItem(tree, QStringList{rootText});
    // Its destructor turns painting back on even when reading throws; otherwise the tree would
    // stay frozen.
    struct Resume {
        QTreeWidget* t;
        ~Resume() { t->setUpdatesEnabled(true); }
    } resume{tree};
    AddSeriesNodes(allowedSeries, root, tree);
    tree->setCurrentItem(root);
    root->setExpanded(true);
}

void TTreeOperate::AddSeriesNodes(const QString& allowedSeries, QTreeWidgetItem* parent, QTreeWidget*) {
    ClientDataSet* series = dm->cds_tmp;
    ClientDataSet* categories = dm->tmp_cds;
    CloseOnExit closing{series, categories};
    series->Close();
    series->SetCommandText(QStringLiteral("select distinct cx from pzjg where zt = '1'"));
    series->Open();
    // A row's authorised-series code must occur in the company's text; an empty code matches any
    // text, a missing one none. Wildcards inside a code are taken literally.
    categories->Close();
    // The backslash is doubled first; done last, it would also double those added before % and _.
    // A code A_1 gives the pattern %A\_1%, which finds XA_1 but not AB1.
    categories->SetCommandText(QStringLiteral(
        "select distinct fl from pzjg where cx = :cx and zt = '1' and :sqcx like '%' || "
        "replace(replace(replace(rtrim(sqcx), '\\', '\\\\'), '%', '\\%'), '_', '\\_') || '%' escape '\\'"));
    for (series->First(); !series->Eof(); series->Next()) {
        const QString cx = series->FieldByName(QStringLiteral("cx")).AsString();
        auto* seriesNode = new QTreeWidgetItem(parent, QStringList{cx.trimmed()});
        categories->Close();
        // The untrimmed value is bound, as the query compares it with the stored cx; only the
        // caption is trimmed.
        categories->ParamByName(QStringLiteral("cx")).value = cx;
        categories->ParamByName(QStringLiteral("sqcx")).value = allowedSeries;
        categories->Open();
        for (categories->First(); !categories->Eof(); categories->Next())
            new QTreeWidgetItem(
                seriesNode, QStringList{categories->FieldByName(QStringLiteral("fl")).AsString().trimmed()});
    }
}

} // namespace tarvik
