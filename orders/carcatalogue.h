#pragma once

// The configuration catalogue beside the lines of the order-plan and special-order editors: the
// series tree, five search boxes (物料号, 车型, 配置, 颜色, 内饰) and the grid of the orderable
// configurations (`cds_cx`) that the sales company's authorised series text lets through.

#include "platform/data/params.h"
#include "platform/ui/datagrid.h"

#include <QWidget>

class QHBoxLayout;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarvik {

class DBComboBox;

struct CatalogueRules {
    // A node without children lists the rows of the node's series and category within the
    // authorised series (plans), or the rows of the node's text whatever the series (orders).
    bool leafIsSeries = false;
    // The colour list follows the model box when it is filled (orders).
    bool coloursOfModel = false;
    QString orderBy = QStringLiteral("wlh");
};

class CarCatalogue : public QWidget {
    Q_OBJECT
  public:
    CarCatalogue(const QVector<GridColumn>& columns, const CatalogueRules& rules, QWidget* parent = nullptr);

    // The authorised series text; "%" lets every configuration through.
    void SetAllowedSeries(const QString& series) { allowed_ = series; }
    const QString& AllowedSeries() const { return allowed_; }
    // Builds the tree "车系" of the series (when the editor is shown).
    void BuildTree();
    void TreeClick(QTreeWidgetItem* node);

    QTreeWidget* Tree;
    DBComboBox *WlhBox, *XhBox, *PzlxBox, *YsBox, *NsBox;
    DataGrid* CarGrid;
    QHBoxLayout* FilterRow; // the search boxes, for the editor to place

  signals:
    void carChosen(); // a double click on a configuration

  private:
    void load(const QString& term, const Params& params, bool authorisedOnly = true);
    void materialFilter();
    void partFilter(bool modelChanged);
    QStringList values(const char* column, bool activeOnly, bool ofModel) const;
    CatalogueRules rules_;
    QString allowed_;
    bool silent_ = false;
};

// The columns of an editor's line grid outside `editable` (field names, lower case) take no typing
// and are painted grey; the editable ones white. The editor itself still writes every column.
void MakeColumnsReadOnly(DataGrid* grid, const QStringList& editable);

} // namespace tarvik
