/*
 * Shows a dataset as a grid with sortable titles, footer sums, bands, groups and search by typing.
 * Rows pass from DataSetModel, through GroupedRowsModel when grouped, to the proxy the view reads;
 * over a closed dataset a model of bare titles may replace the proxy. Column settings live in
 * d_->cols and reach the header through applyColumnsToHeader. A model reset ends in onModelReset,
 * which brings columns, header, sort mark, sums and current row up to date. Dataset cursor and
 * current cell follow each other through followCursor and currentChanged, with d_->syncing
 * stopping the echo.
 */
#include "platform/ui/datagrid.h"
#include "platform/ui/datagrid_state.h"
#include "platform/ui/datetext.h"

#include "platform/data/logcategories.h"
#include "platform/data/sorting.h"
#include "platform/ui/datagrid_grouping.h"
#include "platform/ui/datagrid_painting.h"
#include "platform/ui/datanavigator.h"
#include "platform/ui/dialogs.h"
#include "platform/win/inifile.h"
#include "platform/win/system.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QWheelEvent>
#include <climits>
#include <cmath>

namespace tarvik {

namespace {

const QString kLayoutSection = QStringLiteral("PX");

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Gathers one column's values for a summary. Nulls are ignored, and text that is no number counts
// but does not add: 3, null, "x", 5 give a count of 3, a sum of 8, an average of 4, a minimum of 3
// and a maximum of 5.
struct Acc {
    int count = 0;   // non-null values
    int numbers = 0; // numeric ones among them
    double sum = 0;
    double min = 0;
    double max = 0;
    void add(const QVariant& v) {
        if (v.isNull()) return;
        ++count;
        bool ok = false;
        double d = v.toDouble(&ok);
        if (!ok) return;
        // The first number sets both limits; compared with their initial 0, a column of positive
        // values would keep 0 as its minimum.
        if (numbers == 0 || d < min) min = d;
        if (numbers == 0 || d > max) max = d;
        ++numbers;
        sum += d;
    }
    QVariant value(SummaryKind kind) const {
        switch (kind) {
        case SummaryKind::Count:
            return count;
        case SummaryKind::Sum:
            // With no numbers the sum is 0, while average, minimum and maximum are null and show
            // as blank.
            return sum;
        case SummaryKind::Average:
            return numbers ? QVariant(sum / numbers) : QVariant();
        case SummaryKind::Min:
            return numbers ? QVariant(min) : QVariant();
        case SummaryKind::Max:
            return numbers ? QVariant(max) : QVariant();
        }
        return QVariant();
    }
};

} // namespace

// Answers a null value for a field the dataset does not have, so a cell painter may ask without
// checking first.
QVariant CellContext::valueOf(const QString& fieldName) const {
    Field* f = dataSet.FindField(fieldName);
    return f ? dataSet.valueAt(row, *f) : QVariant();
}

// --- model

DataGridModel::DataGridModel(DataGrid* grid) : QIdentityProxyModel(grid), grid_(grid) {}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole) {
            auto* m = grid_->d_->model;
            // The title comes from the grid's column, which may override the label the field
            // itself carries.
            if (Field* f = m ? m->fieldAt(section) : nullptr) return grid_->captionOf(f->FieldName());
        } else if (role == Qt::TextAlignmentRole) {
            return int(Qt::AlignCenter);
        }
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
}

QVariant DataGridModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::DisplayRole) {
        // A day or a time stamp kept as text shows as a date where its caption names one.
        auto* m = grid_->d_->model;
        Field* f = m ? m->fieldAt(index.column()) : nullptr;
        // Only text fields without a display decoder are considered. The text must read as a
        // stored date and the caption must name one, so digits under another title keep their
        // form.
        if (f && isTextType(f->DataType()) && !f->HasDisplayDecoder()) {
            const QVariant shown = QIdentityProxyModel::data(index, role);
            const QString date = StoredDateShown(shown.toString());
            if (!date.isNull() && CaptionNamesADate(grid_->captionOf(f->FieldName()))) return date;
            return shown;
        }
    }
    if (role == Qt::TextAlignmentRole) {
        auto* m = grid_->d_->model;
        if (Field* f = m ? m->fieldAt(index.column()) : nullptr) {
            int c = grid_->indexOfColumn(f->FieldName());
            // An alignment of 0 means none was set, and the base model's answer below applies.
            if (c >= 0 && grid_->d_->cols[c].alignment) return int(grid_->d_->cols[c].alignment | Qt::AlignVCenter);
        }
    }
    return QIdentityProxyModel::data(index, role);
}

// --- grid

DataGrid::DataGrid(QWidget* parent) : QTableView(parent), d_(std::make_unique<State>()) {
    // This proxy stays for the grid's whole life. setDataSet and useGrouping change the source
    // beneath it, so the connections made below need no renewal when the dataset changes.
    d_->proxy = new DataGridModel(this);
    QTableView::setModel(d_->proxy);
    setItemDelegate(new DataGridDelegate(this));
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setWordWrap(false);
    setHorizontalScrollMode(ScrollPerPixel);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    d_->footer = new DataGridFooter(this);
    d_->footer->hide();

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::onSectionClicked);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // Widths are remembered only when the user drags a title. Sizes set by the program are
        // kept out by applyingHeader, and over bare titles the section number does not stand for a
        // model field.
        if (d_->applyingHeader || !d_->model || !showsRows()) return;
        if (Field* f = d_->model->fieldAt(logical)) {
            int c = indexOfColumn(f->FieldName());
            if (c >= 0) d_->cols[c].width = size;
        }
        if (d_->footerVisible) d_->footer->update();
    });
    // The footer is a widget of its own outside the scrolled rows and must be redrawn when they
    // move sideways.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, d_->footer, qOverload<>(&QWidget::update));
    // Connected after setModel above, so the view has handled the reset itself before onModelReset
    // works on its header and current cell.
    connect(d_->proxy, &QAbstractItemModel::modelReset, this, &DataGrid::onModelReset);
    connect(d_->proxy, &QAbstractItemModel::rowsInserted, this, &DataGrid::invalidateSummaries);
    connect(d_->proxy, &QAbstractItemModel::rowsRemoved, this, &DataGrid::invalidateSummaries);
    connect(d_->proxy, &QAbstractItemModel::dataChanged, this, &DataGrid::invalidateSummaries);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!index.isValid()) return;
        // A double click on a group row folds or opens it and is not reported as a row. A line
        // with no data row behind it reports nothing either.
        if (const int group = groupOfViewRow(index.row()); group >= 0) {
            setGroupExpanded(group, !isGroupExpanded(group));
            return;
        }
        if (const int row = dataRowOf(index.row()); row >= 0) emit rowDoubleClicked(row);
    });
}

DataGrid::~DataGrid() {
    // The dataset may live longer than the grid, so its AfterScroll must let go of the handler.
    if (d_->ds && d_->scrollHandler) d_->ds->AfterScroll.disconnect(d_->scrollHandler);
    delete d_->incClock;
    // The header and the models are destroyed with the view, after the grid's state: what they
    // signal meanwhile no longer reaches the grid.
    disconnect(horizontalHeader(), nullptr, this, nullptr);
    disconnect(d_->proxy, nullptr, this, nullptr);
}

ClientDataSet* DataGrid::dataSet() const {
    return d_->ds.data();
}

DataSetModel* DataGrid::dataModel() const {
    return d_->model;
}

void DataGrid::setCaptionedFieldsOnly(bool on) {
    // Read by rebuildAutoColumns when it builds columns anew. Set it before the dataset's fields
    // arrive; columns already built for the same fields stay as they are.
    d_->captionedOnly = on;
}

const QVector<GridColumn>& DataGrid::columns() const {
    return d_->cols;
}

const QVector<GridBand>& DataGrid::bands() const {
    return d_->bands;
}

bool DataGrid::isEditable() const {
    return d_->editable;
}

void DataGrid::setTitleSort(bool on) {
    d_->titleSort = on;
}

const CellPainter& DataGrid::cellPainter() const {
    return d_->painter;
}

bool DataGrid::isFooterVisible() const {
    return d_->footerVisible;
}

DataNavigator* DataGrid::navigator() const {
    return d_->navigator;
}

bool DataGrid::incrementalSearch() const {
    return d_->incSearch;
}

void DataGrid::setIncrementalSearchTimeout(int ms) {
    d_->incTimeout = ms;
}

QString DataGrid::incrementalSearchText() const {
    return d_->incText;
}

QString DataGrid::groupField() const {
    return d_->groupField;
}

bool DataGrid::isGrouped() const {
    return !d_->groupField.isEmpty();
}

bool DataGrid::groupFootersVisible() const {
    return d_->groupFooters;
}

void DataGrid::setDataSet(ClientDataSet* dataSet) {
    if (d_->ds == dataSet) return;
    if (d_->ds && d_->scrollHandler) d_->ds->AfterScroll.disconnect(d_->scrollHandler);
    d_->scrollHandler = 0;
    DataSetModel* old = d_->model;
    d_->ds = dataSet;
    d_->model = dataSet ? new DataSetModel(dataSet, this) : nullptr;
    // The new model goes under the grouped model and the proxy before the old one is deleted, so
    // neither holds a deleted source.
    if (d_->grouped) d_->grouped->setSource(d_->model);
    d_->proxy->setSourceModel(isGrouped() && d_->model ? static_cast<QAbstractItemModel*>(d_->grouped) : d_->model);
    delete old;
    // The cursor really moved here, hence true: followCursor then opens a folded group to show the
    // row.
    if (d_->ds) d_->scrollHandler = d_->ds->AfterScroll.connect(this, [this](ClientDataSet&) { followCursor(true); });
    onModelReset();
}

// --- columns

void DataGrid::setColumns(const QVector<GridColumn>& columns) {
    d_->cols = columns;
    // An empty list returns the grid to showing the dataset's own fields.
    d_->autoColumns = columns.isEmpty();
    if (d_->autoColumns) rebuildAutoColumns();
    applyColumnsToHeader();
}

void DataGrid::addColumn(const QString& fieldName, const QString& caption, int width) {
    // The first column added by hand replaces the automatic ones; further calls append to it.
    if (d_->autoColumns) {
        d_->cols.clear();
        d_->autoColumns = false;
    }
    d_->cols.append(GridColumn{fieldName, caption, width});
    applyColumnsToHeader();
}

QString DataGrid::captionOf(const GridColumn& column) const {
    if (!column.caption.isEmpty()) return column.caption;
    if (Field* f = fieldOf(column.fieldName)) return f->DisplayLabel();
    // A dataset never opened yet: the label declared for the field it will bring.
    if (d_->ds)
        for (Field* f : d_->ds->DeclaredFields())
            if (sameName(f->FieldName(), column.fieldName)) return f->DisplayLabel();
    return column.fieldName;
}

QString DataGrid::captionOf(const QString& fieldName) const {
    // The grid's own column comes first, then the field's label. A name neither knows comes back
    // unchanged, so the caller has some text in any case.
    int c = indexOfColumn(fieldName);
    if (c >= 0) return captionOf(d_->cols[c]);
    if (Field* f = fieldOf(fieldName)) return f->DisplayLabel();
    return fieldName;
}

QStringList DataGrid::columnCaptions() const {
    QStringList out;
    for (const auto& c : d_->cols)
        out << captionOf(c);
    return out;
}

// Columns whose field the model lacks are left out, and without a dataset the list is empty.
// saveLayout writes just these captions.
QStringList DataGrid::visibleCaptions() const {
    QStringList out;
    for (const auto& c : d_->cols)
        if (c.visible && modelColumnOf(c.fieldName) >= 0) out << captionOf(c);
    return out;
}

QStringList DataGrid::visibleFieldNames() const {
    QStringList out;
    for (const auto& c : d_->cols)
        if (c.visible && modelColumnOf(c.fieldName) >= 0) out << c.fieldName;
    return out;
}

void DataGrid::setColumnVisible(const QString& fieldName, bool visible) {
    int c = indexOfColumn(fieldName);
    if (c < 0) return;
    d_->cols[c].visible = visible;
    applyColumnsToHeader();
}

// Answers the model's column number, which is the header's logical section. It is neither the
// place in d_->cols, which indexOfColumn gives, nor the place on screen; -1 when the field is
// missing.
int DataGrid::modelColumnOf(const QString& fieldName) const {
    if (!d_->model) return -1;
    const int n = d_->model->columnCount();
    for (int i = 0; i < n; ++i)
        if (Field* f = d_->model->fieldAt(i); f && sameName(f->FieldName(), fieldName)) return i;
    return -1;
}

int DataGrid::indexOfColumn(const QString& fieldName) const {
    for (int i = 0; i < d_->cols.size(); ++i)
        if (sameName(d_->cols[i].fieldName, fieldName)) return i;
    return -1;
}

Field* DataGrid::fieldOf(const QString& fieldName) const {
    return d_->ds ? d_->ds->FindField(fieldName) : nullptr;
}

void DataGrid::rebuildAutoColumns() {
    if (!d_->autoColumns || !d_->model) return;
    QStringList names;
    for (int i = 0; i < d_->model->columnCount(); ++i)
        if (Field* f = d_->model->fieldAt(i)) names << f->FieldName();
    QStringList current;
    for (const auto& c : d_->cols)
        current << c.fieldName;
    // Sorted copies compare the names without regard to order. Columns the user moved to C, A, B
    // still match the fields A, B, C and are kept; one field more or less rebuilds the list and
    // drops widths and order.
    QStringList a = names, b = current;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (a == b) return; // same fields: keep order, visibility and widths
    d_->cols.clear();
    for (const QString& n : names) {
        GridColumn c;
        c.fieldName = n;
        // Fields without a label of their own are hidden, not left out, so setColumnVisible or a
        // layout can still bring them up.
        if (d_->captionedOnly)
            if (Field* f = fieldOf(n)) c.visible = f->DisplayLabel() != f->FieldName();
        d_->cols.append(c);
    }
}

void DataGrid::applyColumnsToHeader() {
    // showDeclaredHeaders does more than answer: it puts the titles model or the proxy into the
    // view. This call is therefore also what brings the rows back once the dataset opens.
    if (deferredWhileHidden() || showDeclaredHeaders() || !d_->model) return;
    d_->applyingHeader = true;
    QHeaderView* h = horizontalHeader();
    const int n = d_->model->columnCount();
    QVector<bool> used(n, false);
    int pos = 0;
    for (const auto& c : d_->cols) {
        int logical = modelColumnOf(c.fieldName);
        // A second column for the same field is ignored, as a header section can stand in only one
        // place.
        if (logical < 0 || used[logical]) continue;
        used[logical] = true;
        int visual = h->visualIndex(logical);
        // Columns are placed from the left. For C, A over the model A, B, C the first step moves C
        // from 2 to 0, giving C, A, B; A then already stands at 1, and B is hidden below. Hidden
        // columns take a place too, so they return where they were.
        if (visual != pos) h->moveSection(visual, pos);
        h->setSectionHidden(logical, !c.visible);
        // A width of 0 means none was set and leaves the section's present size.
        if (c.width > 0) h->resizeSection(logical, c.width);
        ++pos;
    }
    for (int l = 0; l < n; ++l)
        if (!used[l]) h->setSectionHidden(l, true);
    d_->applyingHeader = false;
    if (d_->footerVisible) d_->footer->update();
}

// False while the bare titles are shown. Code that turns a section number into a field must ask
// this first, since the numbers then count titles and not model columns.
bool DataGrid::showsRows() const {
    return QTableView::model() == d_->proxy;
}

// While the dataset is closed, its fields are unknown (or only its calculated ones are there): the
// view shows the titles of the declared columns over no rows, in their order, with their widths; a
// grid that shows every field shows the fields declared on a dataset never opened yet, then its
// calculated ones. Columns without a caption of their own are left out. Answers whether it does.
bool DataGrid::showDeclaredHeaders() {
    QStringList titles;
    QVector<int> widths;
    if (!d_->autoColumns && (!d_->ds || !d_->ds->Active())) {
        for (const auto& c : d_->cols) {
            const QString title = captionOf(c);
            if (!c.visible || sameName(title, c.fieldName)) continue;
            titles << title;
            widths << c.width;
        }
    } else if (d_->autoColumns && d_->ds && !d_->ds->Active()) {
        QVector<Field*> fields = d_->ds->DeclaredFields();
        bool opened = false;
        for (int i = 0; i < d_->ds->FieldCount(); ++i) {
            // A field of kind Data is taken as the sign that the dataset has been opened before;
            // the proxy then stays in the view instead of the declared titles.
            opened = opened || d_->ds->Fields(i).Kind() == FieldKind::Data;
            fields << &d_->ds->Fields(i);
        }
        if (!opened && !d_->ds->DeclaredFields().isEmpty())
            for (Field* f : fields)
                if (f->Visible() && !sameName(f->DisplayLabel(), f->FieldName())) {
                    titles << f->DisplayLabel();
                    widths << 0;
                }
    }
    auto use = [this](QAbstractItemModel* m) {
        if (QTableView::model() == m) return;
        // Setting a model makes the view create a new selection model and leaves the old one to
        // the caller, so it is deleted here.
        QItemSelectionModel* old = selectionModel();
        QTableView::setModel(m);
        delete old;
        if (m == d_->proxy) { // setModel connected the view's reset again: the grid's comes after it
            disconnect(d_->proxy, &QAbstractItemModel::modelReset, this, &DataGrid::onModelReset);
            connect(d_->proxy, &QAbstractItemModel::modelReset, this, &DataGrid::onModelReset);
        }
    };
    // With no title to show the view goes back to the proxy, and false tells applyColumnsToHeader
    // to lay out the real columns.
    if (titles.isEmpty()) {
        use(d_->proxy);
        return false;
    }
    if (!d_->declared) d_->declared = new QStandardItemModel(this);
    d_->declared->clear();
    d_->declared->setColumnCount(int(titles.size()));
    d_->declared->setHorizontalHeaderLabels(titles);
    use(d_->declared);
    d_->applyingHeader = true;
    QHeaderView* h = horizontalHeader();
    // The header keeps the order and hiding it had over the rows: the titles stand as given.
    for (int i = 0; i < widths.size(); ++i) {
        if (const int visual = h->visualIndex(i); visual != i) h->moveSection(visual, i);
        h->setSectionHidden(i, false);
        if (widths[i] > 0) h->resizeSection(i, widths[i]);
    }
    h->setSortIndicatorShown(false);
    d_->applyingHeader = false;
    return true;
}

// --- layouts

QString DataGrid::layoutFile() {
    return QDir(GetExeDir()).filePath(QStringLiteral("System.ini"));
}

// Splits the saved line at colons and drops blanks in front of each caption, so "Name: Price"
// gives "Name" and "Price". An empty value gives an empty list, which loadLayout does not apply.
QStringList DataGrid::readLayout(const QString& key) {
    IniFile ini(layoutFile());
    const QString value = ini.ReadString(kLayoutSection, key);
    QStringList out;
    if (value.isEmpty()) return out;
    for (const QString& part : value.split(QLatin1Char(':'))) {
        int i = 0;
        while (i < part.size() && part[i] == QLatin1Char(' '))
            ++i;
        out << part.mid(i);
    }
    return out;
}

bool DataGrid::writeLayout(const QString& key, const QStringList& captions) {
    IniFile ini(layoutFile());
    return ini.WriteString(kLayoutSection, key, captions.join(QLatin1Char(':')));
}

QStringList DataGrid::loadLayout(const QString& key, bool skipApply) {
    const QStringList captions = readLayout(key);
    if (!skipApply && !captions.isEmpty()) applyLayout(captions);
    return captions;
}

bool DataGrid::saveLayout(const QString& key) {
    return writeLayout(key, visibleCaptions());
}

void DataGrid::applyLayout(const QStringList& captions) {
    if (captions.isEmpty()) {
        for (auto& c : d_->cols)
            c.visible = true;
    } else {
        // Each caption pulls its column to its own place in the list. Captions C, A over A, B, C,
        // D give C, A, B, D, and the loop after this hides B and D. A caption no column has is
        // passed over.
        for (int i = 0; i < captions.size(); ++i) {
            int j = -1;
            for (int k = 0; k < d_->cols.size(); ++k)
                if (captionOf(d_->cols[k]) == captions[i]) {
                    j = k;
                    break;
                }
            if (j < 0) continue;
            GridColumn col = d_->cols.takeAt(j);
            col.visible = true;
            // takeAt has just shortened the list, so the target is limited to its new end.
            d_->cols.insert(qMin(i, int(d_->cols.size())), col);
        }
        for (int k = captions.size(); k < d_->cols.size(); ++k)
            d_->cols[k].visible = false;
    }
    applyColumnsToHeader();
}

// --- behaviour

void DataGrid::setEditable(bool on) {
    d_->editable = on;
    if (on) {
        setSelectionBehavior(SelectItems);
        setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed | SelectedClicked);
    } else {
        setSelectionBehavior(SelectRows);
        setEditTriggers(NoEditTriggers);
    }
}

void DataGrid::setCellPainter(CellPainter painter) {
    d_->painter = std::move(painter);
    viewport()->update();
}

void DataGrid::onSectionClicked(int logical) {
    // Clicks on the bare titles of a closed dataset do nothing, as their numbers do not stand for
    // model fields.
    Field* f = d_->model && showsRows() ? d_->model->fieldAt(logical) : nullptr;
    if (!f) return;
    const QString name = f->FieldName();
    emit titleClicked(name);
    if (d_->titleSort) sortByField(name);
}

void DataGrid::sortByField(const QString& fieldName) {
    if (!d_->ds) return;
    try {
        Titleindex(*d_->ds, fieldName);
    } catch (const Error& e) {
        LogCaught();
        ShowError(e.message());
    }
    // Runs after a failed sort too: the mark is read from the dataset, so it shows the order in
    // force and not the one asked for.
    updateSortIndicator();
}

void DataGrid::updateSortIndicator() {
    QHeaderView* h = horizontalHeader();
    if (!d_->ds || !d_->model || !showsRows()) {
        h->setSortIndicatorShown(false);
        return;
    }
    // A field named alone in IndexFieldNames is an ascending sort, and an index called "i" plus
    // the field name a descending one: "iPrice" marks Price downwards. A sort by several fields
    // matches no column and hides the mark.
    const QString byFields = d_->ds->IndexFieldNames();
    const QString byIndex = d_->ds->IndexName();
    for (int i = 0; i < d_->model->columnCount(); ++i) {
        Field* f = d_->model->fieldAt(i);
        if (!f) continue;
        if (sameName(byFields, f->FieldName())) {
            h->setSortIndicatorShown(true);
            h->setSortIndicator(i, Qt::AscendingOrder);
            return;
        }
        if (sameName(byIndex, QStringLiteral("i") + f->FieldName())) {
            h->setSortIndicatorShown(true);
            h->setSortIndicator(i, Qt::DescendingOrder);
            return;
        }
    }
    h->setSortIndicatorShown(false);
}

// A grid not shown yet over a closed dataset (a form being built, its dataset's fields declared one
// by one, each change a reset) lays out its titles once, when it is shown: laying them out costs the
// measuring of every title.
bool DataGrid::deferredWhileHidden() {
    if (isVisible() || (d_->ds && d_->ds->Active())) return false;
    d_->resetPending = true;
    return true;
}

void DataGrid::showEvent(QShowEvent* event) {
    // The widget already counts as visible at this point, so deferredWhileHidden now lets the
    // postponed work through.
    if (d_->resetPending) {
        d_->resetPending = false;
        onModelReset();
    }
    QTableView::showEvent(event);
}

void DataGrid::onModelReset() {
    if (deferredWhileHidden()) return;
    d_->resetPending = false;
    // The order matters: the header needs the columns, and followCursor needs to know which
    // sections are hidden. It is called without moved, so a reset does not open folded groups.
    rebuildAutoColumns();
    applyColumnsToHeader();
    updateSortIndicator();
    invalidateSummaries();
    followCursor();
}

void DataGrid::followCursor(bool moved) {
    if (d_->navigator) d_->navigator->refresh();
    // The navigator was refreshed before this test, as its state can change even when the current
    // cell need not move.
    if (d_->syncing || !d_->ds || !d_->model || !showsRows()) return;
    const int dataRow = d_->ds->viewRowOfCursor();
    // viewRowOf turns the dataset's row into the view's, which differs once group rows stand
    // between. A negative result here means there is no cursor row or that it lies in a folded
    // group.
    int row = viewRowOf(dataRow);
    if (row < 0 && dataRow >= 0 && d_->grouped && d_->proxy->sourceModel() == d_->grouped) {
        // A cursor moved into a folded group opens it; a group just folded shows its group row.
        const int group = d_->grouped->groupOfDataRow(dataRow);
        if (moved) {
            setGroupExpanded(group, true);
            row = viewRowOf(dataRow);
        } else {
            row = d_->grouped->groupRow(group);
        }
    }
    QModelIndex cur = currentIndex();
    if (row < 0) return;
    // Already on the right row: the user's column is left alone.
    if (cur.isValid() && cur.row() == row) return;
    int column = cur.isValid() ? cur.column() : horizontalHeader()->logicalIndex(0);
    if (column < 0) column = 0;
    // The current cell must lie in a shown column. If its own is hidden, the sections are tried
    // from left to right until a visible one turns up.
    for (int v = 0; v < horizontalHeader()->count() && horizontalHeader()->isSectionHidden(column); ++v)
        column = horizontalHeader()->logicalIndex(v);
    // setCurrentIndex below calls currentChanged, which would send the row back to the dataset
    // without this flag.
    d_->syncing = true;
    QModelIndex idx = d_->proxy->index(row, column);
    selectionModel()->setCurrentIndex(
        idx, QItemSelectionModel::ClearAndSelect |
                 (d_->editable ? QItemSelectionModel::NoUpdate : QItemSelectionModel::Rows));
    if (d_->editable) selectionModel()->select(idx, QItemSelectionModel::ClearAndSelect);
    scrollTo(idx);
    d_->syncing = false;
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // A cell painter may paint the whole current row: both rows are drawn again.
    if (d_->painter && current.row() != previous.row()) viewport()->update();
    // The text typed so far was searched in the old column and means nothing in the new one.
    if (current.column() != previous.column()) d_->incText.clear();
    if (d_->navigator) d_->navigator->refresh();
    if (d_->syncing || !d_->ds || !current.isValid()) return;
    const int dataRow = dataRowOf(current.row());
    // On a group row there is no data row, so the dataset's cursor stays where it was.
    if (dataRow < 0 || dataRow == d_->ds->viewRowOfCursor()) return;
    d_->syncing = true;
    try {
        // Record numbers start at 1, view rows at 0.
        d_->ds->SetRecNo(dataRow + 1);
    } catch (const Error& e) {
        LogCaught();
        // Lowered before the message and followCursor, which would otherwise return at its own
        // test and leave the cell on a row the dataset refused.
        d_->syncing = false;
        ShowError(e.message());
        followCursor(); // back to the row the dataset stayed on
        return;
    }
    d_->syncing = false;
}

int DataGrid::currentRecordRow() const {
    QModelIndex cur = currentIndex();
    return cur.isValid() ? dataRowOf(cur.row()) : -1;
}

// Adds up titles, frame, scroll bar and whichever bars are present at the time of the call. Switch
// on footer, navigator, group panel and bands first, as those added later are not counted.
void DataGrid::setMinimumVisibleRows(int rows) {
    const int row = verticalHeader()->defaultSectionSize();
    const int extra = horizontalHeader()->sizeHint().height() + 2 * frameWidth() +
                      style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) +
                      (d_->footerVisible ? row : 0) + (d_->navigator ? d_->navigator->sizeHint().height() : 0) +
                      (isGroupPanelVisible() ? d_->groupPanel->sizeHint().height() : 0) +
                      (d_->bandRow && !d_->bands.isEmpty() ? fontMetrics().height() + 8 : 0);
    setMinimumHeight(rows * row + extra);
}

void DataGrid::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // While a search text exists, these keys clear it as a whole and go no further, so Escape ends
    // the search before it can reach a surrounding dialog.
    if (!d_->incText.isEmpty() && (key == Qt::Key_Backspace || key == Qt::Key_Escape)) {
        d_->incText.clear();
        event->accept();
        return;
    }
    if (const int group = groupOfViewRow(currentIndex().row()); group >= 0 && state() != EditingState) {
        const bool open = isGroupExpanded(group);
        const bool toggle = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
        // Enter and space toggle a group; plus acts only on a folded one and minus only on an open
        // one. Otherwise the key takes its normal way.
        if (toggle || (key == Qt::Key_Plus && !open) || (key == Qt::Key_Minus && open)) {
            setGroupExpanded(group, !open);
            event->accept();
            return;
        }
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && state() != EditingState) {
        // Sent with -1 when no data row is current. An editable grid still passes the key on to
        // the view, while a read-only one stops it here, out of reach of the parent widgets.
        emit enterPressed(currentRecordRow());
        if (!d_->editable) {
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

// --- footer and summaries

void DataGrid::setFooterVisible(bool on) {
    d_->footerVisible = on;
    d_->footer->setVisible(on);
    // Leads to layoutBars, which makes room for the footer or takes it back.
    updateGeometries();
}

void DataGrid::addFooterSummary(const SummaryItem& item) {
    d_->footerItems.append(item);
    invalidateSummaries();
    if (isGrouped()) useGrouping(); // the group footers too
}

void DataGrid::clearFooterSummaries() {
    d_->footerItems.clear();
    invalidateSummaries();
    if (isGrouped()) useGrouping();
}

void DataGrid::invalidateSummaries() {
    // Only marks the sums as out of date. footerText works them out when next asked, so many row
    // changes in a run cost one pass over the rows.
    d_->summariesDirty = true;
    if (d_->footerVisible) d_->footer->update();
    if (d_->navigator) d_->navigator->refresh();
}

// --- bands

class DataGridBands : public QWidget {
  public:
    explicit DataGridBands(DataGrid* grid) : QWidget(grid), grid_(grid) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        for (int i = 0; i < grid_->d_->bands.size(); ++i) {
            // Empty when none of the band's columns is shown; such a band is not drawn.
            const QRect r = grid_->bandRect(i);
            if (r.isEmpty()) continue;
            QStyleOptionHeader option;
            option.initFrom(this);
            option.rect = r;
            option.text = grid_->d_->bands[i].caption;
            option.textAlignment = Qt::AlignCenter;
            option.position = QStyleOptionHeader::Middle;
            style()->drawControl(QStyle::CE_Header, &option, &p, this);
        }
    }

  private:
    DataGrid* grid_;
};

void DataGrid::setBands(const QVector<GridBand>& bands) {
    d_->bands = bands;
    // Made with the first bands and kept from then on; an empty list just hides it.
    if (!d_->bandRow && !bands.isEmpty()) {
        d_->bandRow = new DataGridBands(this);
        // Through the band row as a plain widget, never through the grid: the header still signals
        // while the grid's destructor runs (the grid is no longer a DataGrid then).
        QWidget* bandRow = d_->bandRow;
        auto repaint = [bandRow] { bandRow->update(); };
        connect(horizontalHeader(), &QHeaderView::sectionResized, d_->bandRow, repaint);
        connect(horizontalHeader(), &QHeaderView::sectionMoved, d_->bandRow, repaint);
        connect(horizontalHeader(), &QHeaderView::geometriesChanged, d_->bandRow, repaint);
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, d_->bandRow, repaint);
    }
    if (d_->bandRow) {
        d_->bandRow->setVisible(!bands.isEmpty());
        d_->bandRow->update();
    }
    updateGeometries();
}

QRect DataGrid::bandRect(int band) const {
    if (band < 0 || band >= d_->bands.size() || !d_->bandRow) return {};
    const QHeaderView* h = horizontalHeader();
    // Start values that leave left above right when no column is found, which the test at the end
    // turns into an empty rectangle.
    int left = INT_MAX, right = INT_MIN;
    for (const QString& field : d_->bands[band].fields) {
        int logical = -1;
        if (showsRows()) {
            logical = modelColumnOf(field);
        } else {
            // The declared titles of a closed dataset: the shown columns in their order.
            int shown = 0;
            for (const GridColumn& c : d_->cols) {
                // The same test as in showDeclaredHeaders. Both must skip the same columns, or the
                // count here would point to a neighbour's title.
                if (!c.visible || sameName(captionOf(c), c.fieldName)) continue;
                if (sameName(c.fieldName, field)) {
                    logical = shown;
                    break;
                }
                ++shown;
            }
        }
        if (logical < 0 || h->isSectionHidden(logical)) continue;
        const int x = h->sectionViewportPosition(logical);
        // The band reaches from its leftmost to its rightmost shown column: sections at 100 and
        // 180 with widths 80 and 60 give left 100 and width 140. Foreign columns moved in between
        // are covered as well.
        left = qMin(left, x);
        right = qMax(right, x + h->sectionSize(logical));
    }
    if (left >= right) return {};
    return QRect(left, 0, right - left, d_->bandRow->height());
}

void DataGrid::updateGeometries() {
    // The base class sets margins for its own headers alone, so the bars must be placed after it.
    QTableView::updateGeometries();
    layoutBars();
}

// The group-by panel stands above the titles; the footer and then the navigator under the rows.
void DataGrid::layoutBars() {
    const int fh = d_->footerVisible ? fontMetrics().height() + 8 : 0;
    const int nh = d_->navigator && !d_->navigator->isHidden() ? d_->navigator->sizeHint().height() : 0;
    const int ph = isGroupPanelVisible() ? d_->groupPanel->sizeHint().height() : 0;
    const int bh = d_->bandRow && !d_->bands.isEmpty() ? fontMetrics().height() + 8 : 0;
    QHeaderView* h = horizontalHeader();
    const int hh = h->isHidden() ? 0 : qMax(h->minimumHeight(), h->sizeHint().height());
    QMargins m = viewportMargins();
    // The top margin is changed only for a group panel or bands. Titles of 24, a panel of 30,
    // bands of 22, a footer of 22 and a navigator of 26 give 76 above and 48 below.
    const QMargins want(m.left(), ph || bh ? hh + ph + bh : m.top(), m.right(), fh + nh);
    // New margins resize the viewport, which asks for another layout, so they are set only when
    // they differ.
    if (m != want) setViewportMargins(want);
    const QRect vg = viewport()->geometry();
    if (ph || bh) {
        // Counted upwards from the rows. With the sizes above, the panel starts 76 over the
        // viewport, the bands 46 and the titles 24.
        if (ph) d_->groupPanel->setGeometry(vg.left(), vg.top() - hh - bh - ph, vg.width(), ph);
        if (bh) d_->bandRow->setGeometry(vg.left(), vg.top() - hh - bh, vg.width(), bh);
        if (hh) h->setGeometry(vg.left(), vg.top() - hh, vg.width(), hh);
    }
    // QRect::bottom() is the last row of pixels inside, so the bar begins one further down.
    if (fh) d_->footer->setGeometry(vg.left(), vg.bottom() + 1, vg.width(), fh);
    if (nh) d_->navigator->setGeometry(vg.left(), vg.bottom() + 1 + fh, vg.width(), nh);
}

// --- record navigator

void DataGrid::setNavigatorButtons(unsigned buttons) {
    // The buttons are fixed when the navigator is made, so a change builds a new one; 0 leaves the
    // grid without.
    delete d_->navigator;
    d_->navigator = buttons ? new DataNavigator(this, buttons) : nullptr;
    // A child made after its parent was shown stays hidden until told, and layoutBars gives a
    // hidden navigator no room.
    if (d_->navigator) d_->navigator->show();
    updateGeometries();
}

// --- incremental search

void DataGrid::setIncrementalSearch(bool on) {
    d_->incSearch = on;
    d_->incText.clear();
}

void DataGrid::keyboardSearch(const QString& search) {
    if (d_->editable || !d_->incSearch || !d_->ds || !d_->model || !showsRows()) return;
    QString typed;
    // Control characters, as from key combinations, are no search text.
    for (QChar c : search)
        if (c.isPrint()) typed += c;
    if (typed.isEmpty()) return;
    if (!d_->incClock) d_->incClock = new QElapsedTimer;
    // A pause longer than the timeout starts a new text instead of adding to the old one.
    if (!d_->incClock->isValid() || d_->incClock->elapsed() > d_->incTimeout) d_->incText.clear();
    d_->incClock->start();
    const QModelIndex cur = currentIndex();
    Field* f = d_->model->fieldAt(cur.isValid() ? cur.column() : horizontalHeader()->logicalIndex(0));
    if (!f) return;
    const QString wanted = d_->incText + typed;
    const int n = d_->ds->viewRowCount();
    // The search starts on the current row itself, so typing "b" after "a" stays there if the row
    // begins with "ab".
    const int start = qMax(0, d_->ds->viewRowOfCursor());
    for (int i = 0; i < n; ++i) {
        // Wraps round at the end: with five rows and a start at 3 the order is 3, 4, 0, 1, 2.
        const int r = (start + i) % n;
        if (!d_->ds->displayTextAt(r, *f).startsWith(wanted, Qt::CaseInsensitive)) continue;
        // Taken over only with a match. Moving the cursor then reaches currentChanged, which keeps
        // the text because the column stays the same.
        d_->incText = wanted;
        try {
            if (r != d_->ds->viewRowOfCursor()) d_->ds->SetRecNo(r + 1);
        } catch (const Error& e) {
            LogCaught();
            ShowError(e.message());
        }
        return;
    }
    // No row starts with it: the key is dropped and the text stays as it was.
}

// --- grouping

void DataGrid::setGroupPanelVisible(bool on) {
    if (on && !d_->groupPanel) {
        d_->groupPanel = new GroupPanel(this);
        // Mouse events of the titles arrive at the header's viewport, so the filter sits there. It
        // is installed together with the panel, once.
        horizontalHeader()->viewport()->installEventFilter(this);
    }
    if (d_->groupPanel) d_->groupPanel->setVisible(on);
    updateGeometries();
}

QWidget* DataGrid::groupPanel() const {
    return d_->groupPanel;
}

bool DataGrid::isGroupPanelVisible() const {
    // isHidden() tells whether the panel was switched off, even while the grid itself is not on
    // screen yet.
    return d_->groupPanel && !d_->groupPanel->isHidden();
}

void DataGrid::setGroupField(const QString& fieldName) {
    d_->groupField = fieldName;
    // The grouped model is made on first use and kept. An empty field name just takes it out from
    // under the proxy in useGrouping.
    if (isGrouped() && !d_->grouped) {
        d_->grouped = new GroupedRowsModel(this);
        d_->grouped->setSource(d_->model);
    }
    useGrouping();
}

void DataGrid::useGrouping() {
    QAbstractItemModel* want = isGrouped() && d_->model ? static_cast<QAbstractItemModel*>(d_->grouped) : d_->model;
    if (d_->proxy->sourceModel() != want) {
        // Rebuilt before it goes under the proxy, so the view meets finished group rows. If it is
        // already there, the branch below only rebuilds it.
        if (want == d_->grouped) d_->grouped->resetAround([this] { d_->grouped->rebuild(); });
        d_->proxy->setSourceModel(want);
    } else if (want && want == d_->grouped) {
        d_->grouped->resetAround([this] { d_->grouped->rebuild(); });
    }
    if (d_->groupPanel) d_->groupPanel->refresh();
    updateGeometries();
}

void DataGrid::setGroupFootersVisible(bool on) {
    d_->groupFooters = on;
    if (isGrouped()) useGrouping();
}

int DataGrid::groupCount() const {
    return isGrouped() && d_->grouped ? d_->grouped->groupCount() : 0;
}

void DataGrid::setGroupExpanded(int group, bool expanded) {
    if (d_->grouped && isGrouped()) d_->grouped->setExpanded(group, expanded);
}

bool DataGrid::isGroupExpanded(int group) const {
    return d_->grouped && isGrouped() && d_->grouped->isExpanded(group);
}

void DataGrid::setAllGroupsExpanded(bool expanded) {
    if (d_->grouped && isGrouped()) d_->grouped->setAllExpanded(expanded);
}

int DataGrid::dataRowOf(int viewRow) const {
    // Asks the proxy's source and not isGrouped(): setGroupField changes the field name first, and
    // until useGrouping switches the source the view still shows the former rows.
    if (!d_->grouped || d_->proxy->sourceModel() != d_->grouped) return viewRow;
    return d_->grouped->dataRowOf(viewRow);
}

int DataGrid::viewRowOf(int dataRow) const {
    if (!d_->grouped || d_->proxy->sourceModel() != d_->grouped) return dataRow;
    return d_->grouped->viewRowOf(dataRow);
}

int DataGrid::groupOfViewRow(int viewRow) const {
    if (!d_->grouped || d_->proxy->sourceModel() != d_->grouped || d_->grouped->kindOf(viewRow) != GroupedRowsModel::GroupRow)
        return -1;
    return d_->grouped->groupOf(viewRow);
}

QString DataGrid::viewRowText(int viewRow, const QString& fieldName) const {
    const int column = modelColumnOf(fieldName);
    if (column < 0) return QString();
    // Read through the proxy, so the answer is the text the cell shows, dates and group lines
    // included.
    return d_->proxy->index(viewRow, column).data(Qt::DisplayRole).toString();
}

// A title pressed and let go over the group-by panel groups the rows by its column.
bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
    const bool pressOrRelease =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease;
    if (pressOrRelease && d_->groupPanel && watched == horizontalHeader()->viewport()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            // Outside the titles this is -1, and the release is then ignored.
            d_->dragSection = horizontalHeader()->logicalIndexAt(mouse->position().toPoint());
        } else if (event->type() == QEvent::MouseButtonRelease && d_->dragSection >= 0) {
            const int section = d_->dragSection;
            d_->dragSection = -1;
            // The header receives the release even over the panel, because it got the press. Its
            // position is therefore taken through screen coordinates into the panel's own.
            const QPoint at = d_->groupPanel->mapFromGlobal(
                horizontalHeader()->viewport()->mapToGlobal(mouse->position().toPoint()));
            Field* f = d_->model && showsRows() ? d_->model->fieldAt(section) : nullptr;
            if (f && isGroupPanelVisible() && d_->groupPanel->rect().contains(at)) {
                setGroupField(f->FieldName());
                // Swallowing the release keeps the header from taking it as a title click, which
                // could sort as well.
                return true;
            }
        }
    }
    return QTableView::eventFilter(watched, event);
}

QString DataGrid::formatSummary(const SummaryItem& item, const QVariant& value) {
    QString text;
    if (!value.isNull()) {
        // Negative decimals mean the default: none for a count, two otherwise. A sum of 12.5
        // becomes "12.50"; the format "Total %1" gives "Total 12.50", and one without %1 is put in
        // front. A null value leaves just the format's own words.
        int decimals = item.decimals >= 0 ? item.decimals : (item.kind == SummaryKind::Count ? 0 : 2);
        text = QString::number(value.toDouble(), 'f', decimals);
    }
    if (item.format.isEmpty()) return text;
    return item.format.contains(QLatin1String("%1")) ? QString(item.format).replace(QLatin1String("%1"), text)
                                                     : item.format + text;
}

QString DataGrid::footerText(const QString& fieldName) const {
    if (d_->summariesDirty) {
        d_->footerTexts.clear();
        // Keys are lower case, as field names match in any case. Of several items for one field,
        // the last one's text is kept.
        for (const SummaryItem& item : d_->footerItems)
            d_->footerTexts.insert(item.fieldName.toLower(),
                                formatSummary(item, summaryValue(item.fieldName, item.kind)));
        d_->summariesDirty = false;
    }
    return d_->footerTexts.value(fieldName.toLower());
}

QVariant DataGrid::summaryValue(const QString& fieldName, SummaryKind kind) const {
    Field* f = fieldOf(fieldName);
    // A found field implies a dataset, so d_->ds is not null in the second test. Without rows to
    // read, a count is 0 and other summaries are blank.
    if (!f || !d_->ds->Active()) return kind == SummaryKind::Count ? QVariant(0) : QVariant();
    Acc acc;
    const int n = d_->ds->viewRowCount();
    for (int r = 0; r < n; ++r)
        acc.add(d_->ds->valueAt(r, *f));
    return acc.value(kind);
}

// Collects the rows by the group field's value in one pass. Groups come in the order of their
// first row, and equal values need not be neighbours: A, B, A gives A with rows 0 and 2, then B
// with row 1.
QVector<GroupSummary> DataGrid::groupSummaries(const QString& groupField,
                                               const QVector<SummaryItem>& items) const {
    QVector<GroupSummary> out;
    Field* g = fieldOf(groupField);
    if (!g || !d_->ds->Active()) return out;
    QVector<Field*> fields;
    // An unknown field stays in the list as null, so that fields, accumulators and items keep the
    // same index.
    for (const auto& it : items)
        fields << fieldOf(it.fieldName);
    struct Group {
        QVariant key;
        int rows = 0;
        QVector<Acc> acc;
        QVector<int> viewRows;
    };
    QVector<Group> groups;
    QHash<QString, int> byKey;
    const int n = d_->ds->viewRowCount();
    for (int r = 0; r < n; ++r) {
        QVariant key = d_->ds->valueAt(r, *g);
        // The prefix keeps a null value apart from an empty text: the first has the key "", the
        // second "v".
        const QString k = key.isNull() ? QString() : QStringLiteral("v") + key.toString();
        int gi = byKey.value(k, -1);
        if (gi < 0) {
            gi = groups.size();
            byKey.insert(k, gi);
            groups.append(Group{key, 0, QVector<Acc>(items.size()), {}});
        }
        // Taken after the append above, which may move the groups in memory.
        Group& grp = groups[gi];
        ++grp.rows;
        grp.viewRows.append(r);
        for (int i = 0; i < items.size(); ++i)
            if (fields[i]) grp.acc[i].add(d_->ds->valueAt(r, *fields[i]));
    }
    for (const Group& grp : groups) {
        GroupSummary s;
        s.key = grp.key;
        s.keyText = g->DisplayTextOf(grp.key);
        s.rows = grp.rows;
        s.viewRows = grp.viewRows;
        for (int i = 0; i < items.size(); ++i)
            s.values << grp.acc[i].value(items[i].kind);
        out << s;
    }
    return out;
}

WheelAsArrowKeys::WheelAsArrowKeys(QObject* owner) : QObject(owner) {
    // Installed on the application, so while this object lives, wheel events of the whole program
    // pass through eventFilter, whoever the owner is.
    qApp->installEventFilter(this);
}

WheelAsArrowKeys::~WheelAsArrowKeys() {
    qApp->removeEventFilter(this);
}

bool WheelAsArrowKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel || !watched->isWidgetType()) return false;
    const int turn = static_cast<QWheelEvent*>(event)->angleDelta().y();
    if (turn == 0) return false; // a sideways turn stays a wheel
    // One wheel event makes one key press, however far the wheel turned.
    const int key = turn > 0 ? Qt::Key_Up : Qt::Key_Down;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // The key event passes this same filter again but is no wheel event, so it goes straight
    // through to the widget.
    QApplication::sendEvent(watched, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(watched, &release);
    // The wheel event ends here, so the widget does not scroll in addition to the arrow key.
    return true;
}

} // namespace tarvik
