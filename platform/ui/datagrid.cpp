#include "platform/ui/datagrid.h"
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

QVariant CellContext::valueOf(const QString& fieldName) const {
    Field* f = dataSet.FindField(fieldName);
    return f ? dataSet.valueAt(row, *f) : QVariant();
}

// --- model

DataGridModel::DataGridModel(DataGrid* grid) : QIdentityProxyModel(grid), grid_(grid) {}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole) {
            auto* m = grid_->model_;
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
        auto* m = grid_->model_;
        Field* f = m ? m->fieldAt(index.column()) : nullptr;
        if (f && isTextType(f->DataType()) && !f->HasDisplayDecoder()) {
            const QVariant shown = QIdentityProxyModel::data(index, role);
            const QString date = StoredDateShown(shown.toString());
            if (!date.isNull() && CaptionNamesADate(grid_->captionOf(f->FieldName()))) return date;
            return shown;
        }
    }
    if (role == Qt::TextAlignmentRole) {
        auto* m = grid_->model_;
        if (Field* f = m ? m->fieldAt(index.column()) : nullptr) {
            int c = grid_->indexOfColumn(f->FieldName());
            if (c >= 0 && grid_->cols_[c].alignment) return int(grid_->cols_[c].alignment | Qt::AlignVCenter);
        }
    }
    return QIdentityProxyModel::data(index, role);
}

// --- grid

DataGrid::DataGrid(QWidget* parent) : QTableView(parent) {
    proxy_ = new DataGridModel(this);
    QTableView::setModel(proxy_);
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
    footer_ = new DataGridFooter(this);
    footer_->hide();

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::onSectionClicked);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (applyingHeader_ || !model_ || !showsRows()) return;
        if (Field* f = model_->fieldAt(logical)) {
            int c = indexOfColumn(f->FieldName());
            if (c >= 0) cols_[c].width = size;
        }
        if (footerVisible_) footer_->update();
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, footer_, qOverload<>(&QWidget::update));
    connect(proxy_, &QAbstractItemModel::modelReset, this, &DataGrid::onModelReset);
    connect(proxy_, &QAbstractItemModel::rowsInserted, this, &DataGrid::invalidateSummaries);
    connect(proxy_, &QAbstractItemModel::rowsRemoved, this, &DataGrid::invalidateSummaries);
    connect(proxy_, &QAbstractItemModel::dataChanged, this, &DataGrid::invalidateSummaries);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!index.isValid()) return;
        if (const int group = groupOfViewRow(index.row()); group >= 0) {
            setGroupExpanded(group, !isGroupExpanded(group));
            return;
        }
        if (const int row = dataRowOf(index.row()); row >= 0) emit rowDoubleClicked(row);
    });
}

DataGrid::~DataGrid() {
    if (ds_ && scrollHandler_) ds_->AfterScroll.disconnect(scrollHandler_);
    delete incClock_;
}

void DataGrid::setDataSet(ClientDataSet* dataSet) {
    if (ds_ == dataSet) return;
    if (ds_ && scrollHandler_) ds_->AfterScroll.disconnect(scrollHandler_);
    scrollHandler_ = 0;
    DataSetModel* old = model_;
    ds_ = dataSet;
    model_ = dataSet ? new DataSetModel(dataSet, this) : nullptr;
    if (grouped_) grouped_->setSource(model_);
    proxy_->setSourceModel(isGrouped() && model_ ? static_cast<QAbstractItemModel*>(grouped_) : model_);
    delete old;
    if (ds_) scrollHandler_ = ds_->AfterScroll.connect(this, [this](ClientDataSet&) { followCursor(true); });
    onModelReset();
}

// --- columns

void DataGrid::setColumns(const QVector<GridColumn>& columns) {
    cols_ = columns;
    autoColumns_ = columns.isEmpty();
    if (autoColumns_) rebuildAutoColumns();
    applyColumnsToHeader();
}

void DataGrid::addColumn(const QString& fieldName, const QString& caption, int width) {
    if (autoColumns_) {
        cols_.clear();
        autoColumns_ = false;
    }
    cols_.append(GridColumn{fieldName, caption, width});
    applyColumnsToHeader();
}

QString DataGrid::captionOf(const GridColumn& column) const {
    if (!column.caption.isEmpty()) return column.caption;
    if (Field* f = fieldOf(column.fieldName)) return f->DisplayLabel();
    // A dataset never opened yet: the label declared for the field it will bring.
    if (ds_)
        for (Field* f : ds_->DeclaredFields())
            if (sameName(f->FieldName(), column.fieldName)) return f->DisplayLabel();
    return column.fieldName;
}

QString DataGrid::captionOf(const QString& fieldName) const {
    int c = indexOfColumn(fieldName);
    if (c >= 0) return captionOf(cols_[c]);
    if (Field* f = fieldOf(fieldName)) return f->DisplayLabel();
    return fieldName;
}

QStringList DataGrid::columnCaptions() const {
    QStringList out;
    for (const auto& c : cols_)
        out << captionOf(c);
    return out;
}

QStringList DataGrid::visibleCaptions() const {
    QStringList out;
    for (const auto& c : cols_)
        if (c.visible && modelColumnOf(c.fieldName) >= 0) out << captionOf(c);
    return out;
}

QStringList DataGrid::visibleFieldNames() const {
    QStringList out;
    for (const auto& c : cols_)
        if (c.visible && modelColumnOf(c.fieldName) >= 0) out << c.fieldName;
    return out;
}

void DataGrid::setColumnVisible(const QString& fieldName, bool visible) {
    int c = indexOfColumn(fieldName);
    if (c < 0) return;
    cols_[c].visible = visible;
    applyColumnsToHeader();
}

int DataGrid::modelColumnOf(const QString& fieldName) const {
    if (!model_) return -1;
    const int n = model_->columnCount();
    for (int i = 0; i < n; ++i)
        if (Field* f = model_->fieldAt(i); f && sameName(f->FieldName(), fieldName)) return i;
    return -1;
}

int DataGrid::indexOfColumn(const QString& fieldName) const {
    for (int i = 0; i < cols_.size(); ++i)
        if (sameName(cols_[i].fieldName, fieldName)) return i;
    return -1;
}

Field* DataGrid::fieldOf(const QString& fieldName) const {
    return ds_ ? ds_->FindField(fieldName) : nullptr;
}

void DataGrid::rebuildAutoColumns() {
    if (!autoColumns_ || !model_) return;
    QStringList names;
    for (int i = 0; i < model_->columnCount(); ++i)
        if (Field* f = model_->fieldAt(i)) names << f->FieldName();
    QStringList current;
    for (const auto& c : cols_)
        current << c.fieldName;
    QStringList a = names, b = current;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (a == b) return; // same fields: keep order, visibility and widths
    cols_.clear();
    for (const QString& n : names) {
        GridColumn c;
        c.fieldName = n;
        if (captionedOnly_)
            if (Field* f = fieldOf(n)) c.visible = f->DisplayLabel() != f->FieldName();
        cols_.append(c);
    }
}

void DataGrid::applyColumnsToHeader() {
    if (deferredWhileHidden() || showDeclaredHeaders() || !model_) return;
    applyingHeader_ = true;
    QHeaderView* h = horizontalHeader();
    const int n = model_->columnCount();
    QVector<bool> used(n, false);
    int pos = 0;
    for (const auto& c : cols_) {
        int logical = modelColumnOf(c.fieldName);
        if (logical < 0 || used[logical]) continue;
        used[logical] = true;
        int visual = h->visualIndex(logical);
        if (visual != pos) h->moveSection(visual, pos);
        h->setSectionHidden(logical, !c.visible);
        if (c.width > 0) h->resizeSection(logical, c.width);
        ++pos;
    }
    for (int l = 0; l < n; ++l)
        if (!used[l]) h->setSectionHidden(l, true);
    applyingHeader_ = false;
    if (footerVisible_) footer_->update();
}

bool DataGrid::showsRows() const {
    return QTableView::model() == proxy_;
}

// While the dataset is closed, its fields are unknown (or only its calculated ones are there): the
// view shows the titles of the declared columns over no rows, in their order, with their widths; a
// grid that shows every field shows the fields declared on a dataset never opened yet, then its
// calculated ones. Columns without a caption of their own are left out. Answers whether it does.
bool DataGrid::showDeclaredHeaders() {
    QStringList titles;
    QVector<int> widths;
    if (!autoColumns_ && (!ds_ || !ds_->Active())) {
        for (const auto& c : cols_) {
            const QString title = captionOf(c);
            if (!c.visible || sameName(title, c.fieldName)) continue;
            titles << title;
            widths << c.width;
        }
    } else if (autoColumns_ && ds_ && !ds_->Active()) {
        QVector<Field*> fields = ds_->DeclaredFields();
        bool opened = false;
        for (int i = 0; i < ds_->FieldCount(); ++i) {
            opened = opened || ds_->Fields(i).Kind() == FieldKind::Data;
            fields << &ds_->Fields(i);
        }
        if (!opened && !ds_->DeclaredFields().isEmpty())
            for (Field* f : fields)
                if (f->Visible() && !sameName(f->DisplayLabel(), f->FieldName())) {
                    titles << f->DisplayLabel();
                    widths << 0;
                }
    }
    auto use = [this](QAbstractItemModel* m) {
        if (QTableView::model() == m) return;
        QItemSelectionModel* old = selectionModel();
        QTableView::setModel(m);
        delete old;
        if (m == proxy_) { // setModel connected the view's reset again: the grid's comes after it
            disconnect(proxy_, &QAbstractItemModel::modelReset, this, &DataGrid::onModelReset);
            connect(proxy_, &QAbstractItemModel::modelReset, this, &DataGrid::onModelReset);
        }
    };
    if (titles.isEmpty()) {
        use(proxy_);
        return false;
    }
    if (!declared_) declared_ = new QStandardItemModel(this);
    declared_->clear();
    declared_->setColumnCount(int(titles.size()));
    declared_->setHorizontalHeaderLabels(titles);
    use(declared_);
    applyingHeader_ = true;
    QHeaderView* h = horizontalHeader();
    // The header keeps the order and hiding it had over the rows: the titles stand as given.
    for (int i = 0; i < widths.size(); ++i) {
        if (const int visual = h->visualIndex(i); visual != i) h->moveSection(visual, i);
        h->setSectionHidden(i, false);
        if (widths[i] > 0) h->resizeSection(i, widths[i]);
    }
    h->setSortIndicatorShown(false);
    applyingHeader_ = false;
    return true;
}

// --- layouts

QString DataGrid::layoutFile() {
    return QDir(GetExeDir()).filePath(QStringLiteral("System.ini"));
}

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
        for (auto& c : cols_)
            c.visible = true;
    } else {
        for (int i = 0; i < captions.size(); ++i) {
            int j = -1;
            for (int k = 0; k < cols_.size(); ++k)
                if (captionOf(cols_[k]) == captions[i]) {
                    j = k;
                    break;
                }
            if (j < 0) continue;
            GridColumn col = cols_.takeAt(j);
            col.visible = true;
            cols_.insert(qMin(i, int(cols_.size())), col);
        }
        for (int k = captions.size(); k < cols_.size(); ++k)
            cols_[k].visible = false;
    }
    applyColumnsToHeader();
}

// --- behaviour

void DataGrid::setEditable(bool on) {
    editable_ = on;
    if (on) {
        setSelectionBehavior(SelectItems);
        setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed | SelectedClicked);
    } else {
        setSelectionBehavior(SelectRows);
        setEditTriggers(NoEditTriggers);
    }
}

void DataGrid::setCellPainter(CellPainter painter) {
    painter_ = std::move(painter);
    viewport()->update();
}

void DataGrid::onSectionClicked(int logical) {
    Field* f = model_ && showsRows() ? model_->fieldAt(logical) : nullptr;
    if (!f) return;
    const QString name = f->FieldName();
    emit titleClicked(name);
    if (titleSort_) sortByField(name);
}

void DataGrid::sortByField(const QString& fieldName) {
    if (!ds_) return;
    try {
        Titleindex(*ds_, fieldName);
    } catch (const Error& e) {
        LogCaught();
        ShowError(e.message());
    }
    updateSortIndicator();
}

void DataGrid::updateSortIndicator() {
    QHeaderView* h = horizontalHeader();
    if (!ds_ || !model_ || !showsRows()) {
        h->setSortIndicatorShown(false);
        return;
    }
    const QString byFields = ds_->IndexFieldNames();
    const QString byIndex = ds_->IndexName();
    for (int i = 0; i < model_->columnCount(); ++i) {
        Field* f = model_->fieldAt(i);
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
    if (isVisible() || (ds_ && ds_->Active())) return false;
    resetPending_ = true;
    return true;
}

void DataGrid::showEvent(QShowEvent* event) {
    if (resetPending_) {
        resetPending_ = false;
        onModelReset();
    }
    QTableView::showEvent(event);
}

void DataGrid::onModelReset() {
    if (deferredWhileHidden()) return;
    resetPending_ = false;
    rebuildAutoColumns();
    applyColumnsToHeader();
    updateSortIndicator();
    invalidateSummaries();
    followCursor();
}

void DataGrid::followCursor(bool moved) {
    if (navigator_) navigator_->refresh();
    if (syncing_ || !ds_ || !model_ || !showsRows()) return;
    const int dataRow = ds_->viewRowOfCursor();
    int row = viewRowOf(dataRow);
    if (row < 0 && dataRow >= 0 && grouped_ && proxy_->sourceModel() == grouped_) {
        // A cursor moved into a folded group opens it; a group just folded shows its group row.
        const int group = grouped_->groupOfDataRow(dataRow);
        if (moved) {
            setGroupExpanded(group, true);
            row = viewRowOf(dataRow);
        } else {
            row = grouped_->groupRow(group);
        }
    }
    QModelIndex cur = currentIndex();
    if (row < 0) return;
    if (cur.isValid() && cur.row() == row) return;
    int column = cur.isValid() ? cur.column() : horizontalHeader()->logicalIndex(0);
    if (column < 0) column = 0;
    for (int v = 0; v < horizontalHeader()->count() && horizontalHeader()->isSectionHidden(column); ++v)
        column = horizontalHeader()->logicalIndex(v);
    syncing_ = true;
    QModelIndex idx = proxy_->index(row, column);
    selectionModel()->setCurrentIndex(
        idx, QItemSelectionModel::ClearAndSelect |
                 (editable_ ? QItemSelectionModel::NoUpdate : QItemSelectionModel::Rows));
    if (editable_) selectionModel()->select(idx, QItemSelectionModel::ClearAndSelect);
    scrollTo(idx);
    syncing_ = false;
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // A cell painter may paint the whole current row: both rows are drawn again.
    if (painter_ && current.row() != previous.row()) viewport()->update();
    if (current.column() != previous.column()) incText_.clear();
    if (navigator_) navigator_->refresh();
    if (syncing_ || !ds_ || !current.isValid()) return;
    const int dataRow = dataRowOf(current.row());
    if (dataRow < 0 || dataRow == ds_->viewRowOfCursor()) return;
    syncing_ = true;
    try {
        ds_->SetRecNo(dataRow + 1);
    } catch (const Error& e) {
        LogCaught();
        syncing_ = false;
        ShowError(e.message());
        followCursor(); // back to the row the dataset stayed on
        return;
    }
    syncing_ = false;
}

int DataGrid::currentRecordRow() const {
    QModelIndex cur = currentIndex();
    return cur.isValid() ? dataRowOf(cur.row()) : -1;
}

void DataGrid::setMinimumVisibleRows(int rows) {
    const int row = verticalHeader()->defaultSectionSize();
    const int extra = horizontalHeader()->sizeHint().height() + 2 * frameWidth() +
                      style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) +
                      (footerVisible_ ? row : 0) + (navigator_ ? navigator_->sizeHint().height() : 0) +
                      (isGroupPanelVisible() ? groupPanel_->sizeHint().height() : 0) +
                      (bandRow_ && !bands_.isEmpty() ? fontMetrics().height() + 8 : 0);
    setMinimumHeight(rows * row + extra);
}

void DataGrid::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (!incText_.isEmpty() && (key == Qt::Key_Backspace || key == Qt::Key_Escape)) {
        incText_.clear();
        event->accept();
        return;
    }
    if (const int group = groupOfViewRow(currentIndex().row()); group >= 0 && state() != EditingState) {
        const bool open = isGroupExpanded(group);
        const bool toggle = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
        if (toggle || (key == Qt::Key_Plus && !open) || (key == Qt::Key_Minus && open)) {
            setGroupExpanded(group, !open);
            event->accept();
            return;
        }
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && state() != EditingState) {
        emit enterPressed(currentRecordRow());
        if (!editable_) {
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

// --- footer and summaries

void DataGrid::setFooterVisible(bool on) {
    footerVisible_ = on;
    footer_->setVisible(on);
    updateGeometries();
}

void DataGrid::addFooterSummary(const SummaryItem& item) {
    footerItems_.append(item);
    invalidateSummaries();
    if (isGrouped()) useGrouping(); // the group footers too
}

void DataGrid::clearFooterSummaries() {
    footerItems_.clear();
    invalidateSummaries();
    if (isGrouped()) useGrouping();
}

void DataGrid::invalidateSummaries() {
    summariesDirty_ = true;
    if (footerVisible_) footer_->update();
    if (navigator_) navigator_->refresh();
}

// --- bands

class DataGridBands : public QWidget {
  public:
    explicit DataGridBands(DataGrid* grid) : QWidget(grid), grid_(grid) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        for (int i = 0; i < grid_->bands_.size(); ++i) {
            const QRect r = grid_->bandRect(i);
            if (r.isEmpty()) continue;
            QStyleOptionHeader option;
            option.initFrom(this);
            option.rect = r;
            option.text = grid_->bands_[i].caption;
            option.textAlignment = Qt::AlignCenter;
            option.position = QStyleOptionHeader::Middle;
            style()->drawControl(QStyle::CE_Header, &option, &p, this);
        }
    }

  private:
    DataGrid* grid_;
};

void DataGrid::setBands(const QVector<GridBand>& bands) {
    bands_ = bands;
    if (!bandRow_ && !bands.isEmpty()) {
        bandRow_ = new DataGridBands(this);
        // Through the band row as a plain widget, never through the grid: the header still signals
        // while the grid's destructor runs (the grid is no longer a DataGrid then).
        QWidget* bandRow = bandRow_;
        auto repaint = [bandRow] { bandRow->update(); };
        connect(horizontalHeader(), &QHeaderView::sectionResized, bandRow_, repaint);
        connect(horizontalHeader(), &QHeaderView::sectionMoved, bandRow_, repaint);
        connect(horizontalHeader(), &QHeaderView::geometriesChanged, bandRow_, repaint);
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, bandRow_, repaint);
    }
    if (bandRow_) {
        bandRow_->setVisible(!bands.isEmpty());
        bandRow_->update();
    }
    updateGeometries();
}

QRect DataGrid::bandRect(int band) const {
    if (band < 0 || band >= bands_.size() || !bandRow_) return {};
    const QHeaderView* h = horizontalHeader();
    int left = INT_MAX, right = INT_MIN;
    for (const QString& field : bands_[band].fields) {
        int logical = -1;
        if (showsRows()) {
            logical = modelColumnOf(field);
        } else {
            // The declared titles of a closed dataset: the shown columns in their order.
            int shown = 0;
            for (const GridColumn& c : cols_) {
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
        left = qMin(left, x);
        right = qMax(right, x + h->sectionSize(logical));
    }
    if (left >= right) return {};
    return QRect(left, 0, right - left, bandRow_->height());
}

void DataGrid::updateGeometries() {
    QTableView::updateGeometries();
    layoutBars();
}

// The group-by panel stands above the titles; the footer and then the navigator under the rows.
void DataGrid::layoutBars() {
    const int fh = footerVisible_ ? fontMetrics().height() + 8 : 0;
    const int nh = navigator_ && !navigator_->isHidden() ? navigator_->sizeHint().height() : 0;
    const int ph = isGroupPanelVisible() ? groupPanel_->sizeHint().height() : 0;
    const int bh = bandRow_ && !bands_.isEmpty() ? fontMetrics().height() + 8 : 0;
    QHeaderView* h = horizontalHeader();
    const int hh = h->isHidden() ? 0 : qMax(h->minimumHeight(), h->sizeHint().height());
    QMargins m = viewportMargins();
    const QMargins want(m.left(), ph || bh ? hh + ph + bh : m.top(), m.right(), fh + nh);
    if (m != want) setViewportMargins(want);
    const QRect vg = viewport()->geometry();
    if (ph || bh) {
        if (ph) groupPanel_->setGeometry(vg.left(), vg.top() - hh - bh - ph, vg.width(), ph);
        if (bh) bandRow_->setGeometry(vg.left(), vg.top() - hh - bh, vg.width(), bh);
        if (hh) h->setGeometry(vg.left(), vg.top() - hh, vg.width(), hh);
    }
    if (fh) footer_->setGeometry(vg.left(), vg.bottom() + 1, vg.width(), fh);
    if (nh) navigator_->setGeometry(vg.left(), vg.bottom() + 1 + fh, vg.width(), nh);
}

// --- record navigator

void DataGrid::setNavigatorButtons(unsigned buttons) {
    delete navigator_;
    navigator_ = buttons ? new DataNavigator(this, buttons) : nullptr;
    if (navigator_) navigator_->show();
    updateGeometries();
}

// --- incremental search

void DataGrid::setIncrementalSearch(bool on) {
    incSearch_ = on;
    incText_.clear();
}

void DataGrid::keyboardSearch(const QString& search) {
    if (editable_ || !incSearch_ || !ds_ || !model_ || !showsRows()) return;
    QString typed;
    for (QChar c : search)
        if (c.isPrint()) typed += c;
    if (typed.isEmpty()) return;
    if (!incClock_) incClock_ = new QElapsedTimer;
    if (!incClock_->isValid() || incClock_->elapsed() > incTimeout_) incText_.clear();
    incClock_->start();
    const QModelIndex cur = currentIndex();
    Field* f = model_->fieldAt(cur.isValid() ? cur.column() : horizontalHeader()->logicalIndex(0));
    if (!f) return;
    const QString wanted = incText_ + typed;
    const int n = ds_->viewRowCount();
    const int start = qMax(0, ds_->viewRowOfCursor());
    for (int i = 0; i < n; ++i) {
        const int r = (start + i) % n;
        if (!ds_->displayTextAt(r, *f).startsWith(wanted, Qt::CaseInsensitive)) continue;
        incText_ = wanted;
        try {
            if (r != ds_->viewRowOfCursor()) ds_->SetRecNo(r + 1);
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
    if (on && !groupPanel_) {
        groupPanel_ = new GroupPanel(this);
        horizontalHeader()->viewport()->installEventFilter(this);
    }
    if (groupPanel_) groupPanel_->setVisible(on);
    updateGeometries();
}

QWidget* DataGrid::groupPanel() const {
    return groupPanel_;
}

bool DataGrid::isGroupPanelVisible() const {
    return groupPanel_ && !groupPanel_->isHidden();
}

void DataGrid::setGroupField(const QString& fieldName) {
    groupField_ = fieldName;
    if (isGrouped() && !grouped_) {
        grouped_ = new GroupedRowsModel(this);
        grouped_->setSource(model_);
    }
    useGrouping();
}

void DataGrid::useGrouping() {
    QAbstractItemModel* want = isGrouped() && model_ ? static_cast<QAbstractItemModel*>(grouped_) : model_;
    if (proxy_->sourceModel() != want) {
        if (want == grouped_) grouped_->resetAround([this] { grouped_->rebuild(); });
        proxy_->setSourceModel(want);
    } else if (want && want == grouped_) {
        grouped_->resetAround([this] { grouped_->rebuild(); });
    }
    if (groupPanel_) groupPanel_->refresh();
    updateGeometries();
}

void DataGrid::setGroupFootersVisible(bool on) {
    groupFooters_ = on;
    if (isGrouped()) useGrouping();
}

int DataGrid::groupCount() const {
    return isGrouped() && grouped_ ? grouped_->groupCount() : 0;
}

void DataGrid::setGroupExpanded(int group, bool expanded) {
    if (grouped_ && isGrouped()) grouped_->setExpanded(group, expanded);
}

bool DataGrid::isGroupExpanded(int group) const {
    return grouped_ && isGrouped() && grouped_->isExpanded(group);
}

void DataGrid::setAllGroupsExpanded(bool expanded) {
    if (grouped_ && isGrouped()) grouped_->setAllExpanded(expanded);
}

int DataGrid::dataRowOf(int viewRow) const {
    if (!grouped_ || proxy_->sourceModel() != grouped_) return viewRow;
    return grouped_->dataRowOf(viewRow);
}

int DataGrid::viewRowOf(int dataRow) const {
    if (!grouped_ || proxy_->sourceModel() != grouped_) return dataRow;
    return grouped_->viewRowOf(dataRow);
}

int DataGrid::groupOfViewRow(int viewRow) const {
    if (!grouped_ || proxy_->sourceModel() != grouped_ || grouped_->kindOf(viewRow) != GroupedRowsModel::GroupRow)
        return -1;
    return grouped_->groupOf(viewRow);
}

QString DataGrid::viewRowText(int viewRow, const QString& fieldName) const {
    const int column = modelColumnOf(fieldName);
    if (column < 0) return QString();
    return proxy_->index(viewRow, column).data(Qt::DisplayRole).toString();
}

// A title pressed and let go over the group-by panel groups the rows by its column.
bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
    const bool pressOrRelease =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease;
    if (pressOrRelease && groupPanel_ && watched == horizontalHeader()->viewport()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            dragSection_ = horizontalHeader()->logicalIndexAt(mouse->position().toPoint());
        } else if (event->type() == QEvent::MouseButtonRelease && dragSection_ >= 0) {
            const int section = dragSection_;
            dragSection_ = -1;
            const QPoint at = groupPanel_->mapFromGlobal(
                horizontalHeader()->viewport()->mapToGlobal(mouse->position().toPoint()));
            Field* f = model_ && showsRows() ? model_->fieldAt(section) : nullptr;
            if (f && isGroupPanelVisible() && groupPanel_->rect().contains(at)) {
                setGroupField(f->FieldName());
                return true;
            }
        }
    }
    return QTableView::eventFilter(watched, event);
}

QString DataGrid::formatSummary(const SummaryItem& item, const QVariant& value) {
    QString text;
    if (!value.isNull()) {
        int decimals = item.decimals >= 0 ? item.decimals : (item.kind == SummaryKind::Count ? 0 : 2);
        text = QString::number(value.toDouble(), 'f', decimals);
    }
    if (item.format.isEmpty()) return text;
    return item.format.contains(QLatin1String("%1")) ? QString(item.format).replace(QLatin1String("%1"), text)
                                                     : item.format + text;
}

QString DataGrid::footerText(const QString& fieldName) const {
    if (summariesDirty_) {
        footerTexts_.clear();
        for (const SummaryItem& item : footerItems_)
            footerTexts_.insert(item.fieldName.toLower(),
                                formatSummary(item, summaryValue(item.fieldName, item.kind)));
        summariesDirty_ = false;
    }
    return footerTexts_.value(fieldName.toLower());
}

QVariant DataGrid::summaryValue(const QString& fieldName, SummaryKind kind) const {
    Field* f = fieldOf(fieldName);
    if (!f || !ds_->Active()) return kind == SummaryKind::Count ? QVariant(0) : QVariant();
    Acc acc;
    const int n = ds_->viewRowCount();
    for (int r = 0; r < n; ++r)
        acc.add(ds_->valueAt(r, *f));
    return acc.value(kind);
}

QVector<GroupSummary> DataGrid::groupSummaries(const QString& groupField,
                                               const QVector<SummaryItem>& items) const {
    QVector<GroupSummary> out;
    Field* g = fieldOf(groupField);
    if (!g || !ds_->Active()) return out;
    QVector<Field*> fields;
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
    const int n = ds_->viewRowCount();
    for (int r = 0; r < n; ++r) {
        QVariant key = ds_->valueAt(r, *g);
        const QString k = key.isNull() ? QString() : QStringLiteral("v") + key.toString();
        int gi = byKey.value(k, -1);
        if (gi < 0) {
            gi = groups.size();
            byKey.insert(k, gi);
            groups.append(Group{key, 0, QVector<Acc>(items.size()), {}});
        }
        Group& grp = groups[gi];
        ++grp.rows;
        grp.viewRows.append(r);
        for (int i = 0; i < items.size(); ++i)
            if (fields[i]) grp.acc[i].add(ds_->valueAt(r, *fields[i]));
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
    qApp->installEventFilter(this);
}

WheelAsArrowKeys::~WheelAsArrowKeys() {
    qApp->removeEventFilter(this);
}

bool WheelAsArrowKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel || !watched->isWidgetType()) return false;
    const int turn = static_cast<QWheelEvent*>(event)->angleDelta().y();
    if (turn == 0) return false; // a sideways turn stays a wheel
    const int key = turn > 0 ? Qt::Key_Up : Qt::Key_Down;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(watched, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(watched, &release);
    return true;
}

} // namespace tarvik
