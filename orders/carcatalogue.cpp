/*
 * Turns a click in the series tree or a text in the search boxes into one SQL condition, which
 * load() puts on view_cxkc and opens in the shared dataset dm->cds_cx for the grid to show. Each
 * load replaces the one before, so the tree, the material box and the other four boxes do not
 * narrow each other's result. The authorised series text limits the drop-down lists and nearly all
 * loads, so it has to be set before the tree is built or a search runs. The flag silent_ holds
 * back the searches while code changes the text of a box.
 */
#include "orders/carcatalogue.h"

#include "core/datam.h"
#include "core/queries.h"
#include "orders/dhjhrules.h"
#include "platform/data/clientdataset.h"
#include "platform/data/querybuilder.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "pricing/seriestree.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tarvik {

namespace {

const QColor kSkyBlue(0xa6, 0xca, 0xf0);
const QColor kReadOnlyGrey(0xc0, 0xc0, 0xc0);

// A grid column that takes no typing; the grid's own delegate paints it.
class ReadOnlyColumn : public QStyledItemDelegate {
  public:
    // Takes the grid's general delegate as it is at this moment for the painting, so a delegate
    // set on the grid later is not picked up. The grid owns this object as its parent.
    explicit ReadOnlyColumn(DataGrid* grid) : QStyledItemDelegate(grid), painter_(grid->itemDelegate()) {}
    // Without an editor Qt cannot start typing in the cell; code can still write the field.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override {
        return nullptr;
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter_->paint(painter, option, index);
    }

  private:
    QAbstractItemDelegate* painter_;
};

// A double click on a search box clears its text without searching.
class ClearOnDoubleClick : public QObject {
  public:
    // The box owns the filter. silence points at the catalogue's silent_, which its five boxes
    // share.
    ClearOnDoubleClick(DBComboBox* box, bool* silence) : QObject(box), box_(box), silence_(silence) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonDblClick) return false;
        *silence_ = true;
        // Changing the text signals at once, inside this call, so the flag has to be up before it
        // and down right after.
        box_->setText(QString());
        *silence_ = false;
        // Swallows the event, so the line edit does not go on to select a word.
        return true;
    }

  private:
    DBComboBox* box_;
    bool* silence_;
};

// The authorisation term: the sales company's series text holds the row's code; "%" lets all pass.
QString authorised(const QString& allowed, Params* params) {
    // Adds neither a term nor a parameter, so callers have to cope with an empty result.
    if (allowed == QLatin1String("%")) return QString();
    params->push_back({QStringLiteral("sqcx"), allowed});
    // With the allowed text "A01,B02" a row with code B02 is found at position 5 and passes, while
    // C03 gives 0 and is left out. rtrim removes trailing blanks that would spoil the match.
    return QStringLiteral("instr(:sqcx, rtrim(sqcx)) > 0");
}

} // namespace

CarCatalogue::CarCatalogue(const QVector<GridColumn>& columns, const CatalogueRules& rules, QWidget* parent)
    : QWidget(parent), rules_(rules) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(split);
    Tree = new QTreeWidget(split);
    Tree->setObjectName(QStringLiteral("tree"));
    Tree->setHeaderLabel(QStringLiteral("车系选择"));
    connect(Tree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* node) { RunGuarded([this, node] { TreeClick(node); }); });
    auto* right = new QWidget(split);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    FilterRow = new QHBoxLayout;
    rightLayout->addLayout(FilterRow);
    auto box = [&](const char* name, const char* label, const char* column, bool activeOnly, bool ofModel) {
        auto* b = new DBComboBox(right);
        b->setObjectName(QString::fromLatin1(name));
        b->setEditable(true);
        // Runs when the list is filled, so it uses the series text and model of that moment. The
        // column pointer is kept in the callback and must therefore be a string literal, as in the
        // calls below.
        b->setDropDownFill([this, column, activeOnly, ofModel] { return values(column, activeOnly, ofModel); });
        // In an editable box the mouse events go to the inner line edit, so the filter sits there.
        if (b->lineEdit()) b->lineEdit()->installEventFilter(new ClearOnDoubleClick(b, &silent_));
        FilterRow->addWidget(new QLabel(QString::fromUtf8(label), right));
        FilterRow->addWidget(b, 1);
        return b;
    };
    WlhBox = box("wlh_box", "物料号", "wlh", false, false);
    XhBox = box("xh_box", "车型", "xh", true, false);
    PzlxBox = box("pzlx_box", "配置", "pzlx", false, false);
    YsBox = box("ys_box", "颜色", "ys", false, rules_.coloursOfModel);
    NsBox = box("ns_box", "内饰", "ns", false, false);
    connect(WlhBox, &QComboBox::currentTextChanged, this, [this] {
        if (!silent_) RunGuarded([this] { materialFilter(); });
    });
    // These four boxes search together, while the material box searches alone. Just the model box
    // reports a changed model, which resets two of the others.
    for (DBComboBox* b : {XhBox, PzlxBox, YsBox, NsBox})
        connect(b, &QComboBox::currentTextChanged, this, [this, b] {
            if (!silent_) RunGuarded([this, b] { partFilter(b == XhBox); });
        });
    CarGrid = new DataGrid(right);
    CarGrid->setObjectName(QStringLiteral("car_grid"));
    CarGrid->setDataSet(dm->cds_cx);
    CarGrid->setColumns(columns);
    CarGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    CarGrid->setCellPainter([](const CellContext& c, CellStyle& s) {
        if (c.selected) s.background = kSkyBlue;
    });
    connect(CarGrid, &DataGrid::rowDoubleClicked, this, [this] { emit carChosen(); });
    rightLayout->addWidget(CarGrid, 1);
    split->setStretchFactor(1, 1);
}

void CarCatalogue::BuildTree() {
    // Uses the series text as it stands now; a later SetAllowedSeries does not change a tree
    // already built.
    TTreeOperate::BuildSeriesTree(Tree, QStringLiteral("车系"), allowed_);
}

QStringList CarCatalogue::values(const char* column, bool activeOnly, bool ofModel) const {
    Params params;
    // A column name cannot be a bound parameter, so it is put into the text; the names come from
    // the literals in the constructor.
    QueryBuilder q(QStringLiteral("select distinct rtrim(%1) as v from pzjg").arg(QString::fromLatin1(column)));
    const QString term = authorised(allowed_, &params);
    if (!term.isEmpty()) q.where(term, params);
    q.where(QStringLiteral("coalesce(%1, '') <> ''").arg(QString::fromLatin1(column)));
    if (activeOnly) q.where(QStringLiteral("zt = '1'"));
    if (ofModel && !XhBox->text().trimmed().isEmpty())
        q.where(QStringLiteral("xh = :xh"), {{QStringLiteral("xh"), XhBox->text().trimmed()}});
    q.orderBy(QStringLiteral("1"));
    // The blank first entry lets the user drop a condition again.
    QStringList list{QString()};
    // A query of its own, so filling a list leaves the rows in the grid alone.
    PrivateQuery rows;
    rows.open(q.sql(), q.params());
    for (rows->First(); !rows->Eof(); rows->Next())
        list << rows.text(QStringLiteral("v"));
    return list;
}

void CarCatalogue::load(const QString& term, const Params& params, bool authorisedOnly) {
    Params all;
    // The authorisation parameter is kept apart from the caller's, as each term is added with its
    // own set.
    const QString auth = authorisedOnly ? authorised(allowed_, &all) : QString();
    QueryBuilder q(QStringLiteral("select * from view_cxkc"));
    if (!auth.isEmpty()) q.where(auth, all);
    if (!term.isEmpty()) q.where(term, params);
    q.orderBy(rules_.orderBy).applyTo(*dm->cds_cx);
    dm->cds_cx->Open();
}

void CarCatalogue::TreeClick(QTreeWidgetItem* node) {
    if (!node) return;
    Tree->setCurrentItem(node);
    // The order of the cases matters. A series with categories below it lists the whole series,
    // and the root lists everything authorised, even when it has no children. What remains is a
    // leaf, read either as a series itself or as a category whose parent holds the series.
    if (node->childCount() > 0 && node->parent()) {
        load(QStringLiteral("cx = :cx"), {{QStringLiteral("cx"), node->text(0)}});
    } else if (!node->parent()) {
        load(QString(), {});
    } else if (rules_.leafIsSeries) {
        load(QStringLiteral("cx = :cx"), {{QStringLiteral("cx"), node->text(0)}}, false);
    } else {
        load(QStringLiteral("cx = :cx and fl = :fl"),
             {{QStringLiteral("cx"), node->parent()->text(0)}, {QStringLiteral("fl"), node->text(0)}});
    }
}

void CarCatalogue::materialFilter() {
    const QString wlh = WlhBox->text().trimmed();
    // An emptied material box keeps the rows on show, whereas partFilter with four empty boxes
    // lists everything authorised.
    if (wlh.isEmpty()) return;
    load(QStringLiteral("instr(wlh, :wlh) > 0"), {{QStringLiteral("wlh"), wlh}});
}

void CarCatalogue::partFilter(bool modelChanged) {
    // Configuration and colour belong to the former model, so they are cleared; the interior
    // stays. Doing it silently gives one search instead of up to three.
    if (modelChanged) {
        silent_ = true;
        PzlxBox->setText(QString());
        YsBox->setText(QString());
        silent_ = false;
    }
    QStringList terms;
    Params params;
    // The parameter is named after its column. Model T1 and colour red give "xh = :xh and
    // instr(ys, :ys) > 0", so the model must match exactly and the others may match in part.
    auto term = [&](DBComboBox* b, const char* column, bool equal) {
        const QString v = b->text().trimmed();
        if (v.isEmpty()) return;
        const QString c = QString::fromLatin1(column);
        terms << (equal ? QStringLiteral("%1 = :%1").arg(c) : QStringLiteral("instr(%1, :%1) > 0").arg(c));
        params.push_back({c, v});
    };
    term(XhBox, "xh", true);
    term(PzlxBox, "pzlx", false);
    term(YsBox, "ys", false);
    term(NsBox, "ns", false);
    load(terms.join(QStringLiteral(" and ")), params);
}

// Goes through the columns the grid has now, so it must be called after setColumns.
void MakeColumnsReadOnly(DataGrid* grid, const QStringList& editable) {
    for (const GridColumn& c : grid->columns()) {
        const int at = grid->modelColumnOf(c.fieldName);
        if (at >= 0 && !editable.contains(c.fieldName.toLower()))
            grid->setItemDelegateForColumn(at, new ReadOnlyColumn(grid));
    }
    // The list is captured by value, because the painter runs long after this function has
    // returned.
    grid->setCellPainter([editable](const CellContext& c, CellStyle& s) {
        s.background = editable.contains(c.field.FieldName().toLower()) ? QColor(Qt::white) : kReadOnlyGrey;
    });
}

} // namespace tarvik
