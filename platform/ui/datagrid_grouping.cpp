/*
 * Turns the flat rows of a dataset model into one list of group rows, data rows and group footers,
 * and supplies the panel that names the grouped column and ungroups it. Signals from the source
 * model run rebuild, which takes groups from the grid's summaries and sorts them; lay then
 * flattens them into entries_, leaving out what is collapsed. Row lookups, cell data and index
 * mapping read entries_ and its inverse viewOfData_, so both may change only inside a model reset.
 * Expanding or collapsing runs lay alone, because the groups themselves stay the same.
 */
#include "platform/ui/datagrid_grouping.h"
#include "platform/ui/datagrid_state.h"

#include <QColor>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <algorithm>

namespace tarvik {

namespace {

// The prefix keeps a null key apart from an empty text: null gives an empty id, while an empty
// text gives "v".
QString keyId(const QVariant& key) {
    return key.isNull() ? QString() : QStringLiteral("v") + key.toString();
}

} // namespace

GroupedRowsModel::GroupedRowsModel(DataGrid* grid) : QAbstractProxyModel(grid), grid_(grid) {}

void GroupedRowsModel::setSource(QAbstractItemModel* source) {
    // Without this, a replaced source would go on rebuilding the index through its old
    // connections.
    if (sourceModel()) disconnect(sourceModel(), nullptr, this, nullptr);
    beginResetModel();
    QAbstractProxyModel::setSourceModel(source);
    rebuild();
    endResetModel();
    if (!source) return;
    // Any change of the rows builds the index again: a grouped grid is a read-only list.
    auto about = [this] {
        // A second announcement before the first change has finished must not open another reset;
        // begin and end have to pair up.
        if (resetting_) return;
        resetting_ = true;
        beginResetModel();
    };
    auto done = [this] {
        // Signals such as dataChanged and columnsInserted arrive with no announcement before them,
        // so the reset is opened here for them.
        const bool open = resetting_;
        if (!open) beginResetModel();
        resetting_ = false;
        rebuild();
        endResetModel();
    };
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, about);
    connect(source, &QAbstractItemModel::modelReset, this, done);
    connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, about);
    connect(source, &QAbstractItemModel::rowsInserted, this, done);
    connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, about);
    connect(source, &QAbstractItemModel::rowsRemoved, this, done);
    connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, about);
    connect(source, &QAbstractItemModel::layoutChanged, this, done);
    connect(source, &QAbstractItemModel::columnsInserted, this, done);
    connect(source, &QAbstractItemModel::columnsRemoved, this, done);
    connect(source, &QAbstractItemModel::dataChanged, this, done);
}

void GroupedRowsModel::resetAround(const std::function<void()>& change) {
    beginResetModel();
    change();
    endResetModel();
}

// Opens no reset of its own, so a caller has to wrap it in one. Without an active dataset or a
// known group field no groups remain, and the list is empty.
void GroupedRowsModel::rebuild() {
    groups_.clear();
    // This copy is what ties footers to values: footerText finds an item's value by the item's
    // position in items_, so both must come from the same rebuild.
    items_ = grid_->d_->footerItems;
    ClientDataSet* ds = grid_->dataSet();
    Field* g = ds && ds->Active() ? ds->FindField(grid_->groupField()) : nullptr;
    const int n = ds && ds->Active() ? ds->viewRowCount() : 0;
    groupOfData_.fill(-1, n);
    if (g && sourceModel()) {
        const QVector<GroupSummary> sums = grid_->groupSummaries(grid_->groupField(), items_);
        groups_.reserve(sums.size());
        for (const GroupSummary& s : sums)
            groups_.append(Group{s, keyId(s.key)});
        const bool numeric = isNumericType(g->DataType());
        // Null keys come first, then numbers by value or other keys by their text: numeric 9
        // stands before 10, while as text "10" stands before "9". The stable sort leaves groups
        // that compare equal in the order groupSummaries gave them.
        std::stable_sort(groups_.begin(), groups_.end(), [numeric](const Group& a, const Group& b) {
            if (a.summary.key.isNull() || b.summary.key.isNull())
                return a.summary.key.isNull() && !b.summary.key.isNull();
            if (numeric) return a.summary.key.toDouble() < b.summary.key.toDouble();
            return a.summary.key.toString() < b.summary.key.toString();
        });
        for (int gi = 0; gi < groups_.size(); ++gi)
            for (int r : groups_[gi].summary.viewRows)
                if (r < n) groupOfData_[r] = gi;
    }
    lay();
}

// Example with footers on: group 0 holds dataset rows 0 and 2, and group 1 holds row 1 and is
// collapsed. The entries are group 0, row 0, row 2, footer 0, group 1, and viewOfData_ becomes 1,
// -1, 2.
void GroupedRowsModel::lay() {
    entries_.clear();
    viewOfData_.fill(-1, groupOfData_.size());
    const bool footers = grid_->groupFootersVisible() && !items_.isEmpty();
    for (int gi = 0; gi < groups_.size(); ++gi) {
        entries_.append(Entry{GroupRow, gi, -1});
        // A collapsed group keeps its own row but loses its footer too. Its data rows stay at -1
        // in viewOfData_.
        if (collapsed_.contains(groups_[gi].id)) continue;
        for (int r : groups_[gi].summary.viewRows) {
            // The size before the append is the view row the entry is about to get.
            if (r < viewOfData_.size()) viewOfData_[r] = int(entries_.size());
            entries_.append(Entry{DataRow, gi, r});
        }
        if (footers) entries_.append(Entry{FooterRow, gi, -1});
    }
}

bool GroupedRowsModel::isExpanded(int group) const {
    return group >= 0 && group < groups_.size() && !collapsed_.contains(groups_[group].id);
}

void GroupedRowsModel::setExpanded(int group, bool expanded) {
    // Leaving early when nothing changes spares the view a reset, which would drop its current
    // index.
    if (group < 0 || group >= groups_.size() || isExpanded(group) == expanded) return;
    resetAround([&] {
        if (expanded)
            collapsed_.remove(groups_[group].id);
        else
            collapsed_.insert(groups_[group].id);
        lay();
    });
}

void GroupedRowsModel::setAllExpanded(bool expanded) {
    resetAround([&] {
        // Clearing first also forgets ids of groups that no longer exist. setExpanded leaves those
        // in place, so a group that vanishes and comes back is still collapsed.
        collapsed_.clear();
        if (!expanded)
            for (const Group& g : groups_)
                collapsed_.insert(g.id);
        lay();
    });
}

int GroupedRowsModel::groupOfDataRow(int dataRow) const {
    return dataRow >= 0 && dataRow < groupOfData_.size() ? groupOfData_[dataRow] : -1;
}

GroupedRowsModel::Kind GroupedRowsModel::kindOf(int row) const {
    // A row out of range counts as a footer, the kind that can be neither selected nor expanded.
    return row >= 0 && row < entries_.size() ? entries_[row].kind : FooterRow;
}

int GroupedRowsModel::dataRowOf(int row) const {
    return row >= 0 && row < entries_.size() && entries_[row].kind == DataRow ? entries_[row].row : -1;
}

int GroupedRowsModel::viewRowOf(int dataRow) const {
    return dataRow >= 0 && dataRow < viewOfData_.size() ? viewOfData_[dataRow] : -1;
}

int GroupedRowsModel::groupOf(int row) const {
    // Data and footer rows answer their group as well, not just group rows.
    return row >= 0 && row < entries_.size() ? entries_[row].group : -1;
}

int GroupedRowsModel::groupRow(int group) const {
    // Searches from the top, since a group's position depends on which groups before it are
    // expanded. Collapsed groups are found too, as they keep their row.
    for (int i = 0; i < entries_.size(); ++i)
        if (entries_[i].kind == GroupRow && entries_[i].group == group) return i;
    return -1;
}

QString GroupedRowsModel::groupText(int group) const {
    if (group < 0 || group >= groups_.size()) return QString();
    const GroupSummary& s = groups_[group].summary;
    // Caption "City", key "Paris" and 3 rows give "City：Paris（3）".
    return QStringLiteral("%1：%2（%3）").arg(grid_->captionOf(grid_->groupField()), s.keyText).arg(s.rows);
}

QString GroupedRowsModel::footerText(int group, const QString& fieldName) const {
    if (group < 0 || group >= groups_.size()) return QString();
    // The first summary of the column wins; a second one on the same field is not shown here.
    for (int i = 0; i < items_.size(); ++i)
        if (items_[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return DataGrid::formatSummary(items_[i], groups_[group].summary.values.value(i));
    return QString();
}

QModelIndex GroupedRowsModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || row >= entries_.size() || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column);
}

int GroupedRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(entries_.size());
}

int GroupedRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}

QModelIndex GroupedRowsModel::mapToSource(const QModelIndex& proxyIndex) const {
    // Group and footer rows have no source row, so they map to an invalid index.
    const int r = proxyIndex.isValid() ? dataRowOf(proxyIndex.row()) : -1;
    return r < 0 || !sourceModel() ? QModelIndex() : sourceModel()->index(r, proxyIndex.column());
}

QModelIndex GroupedRowsModel::mapFromSource(const QModelIndex& sourceIndex) const {
    // A row inside a collapsed group has no place in the view and also maps to an invalid index.
    const int v = sourceIndex.isValid() ? viewRowOf(sourceIndex.row()) : -1;
    return v < 0 ? QModelIndex() : createIndex(v, sourceIndex.column());
}

QVariant GroupedRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const Entry& e = entries_[index.row()];
    if (e.kind == DataRow) return QAbstractProxyModel::data(index, role);
    if (e.kind == GroupRow) {
        // Each column answers the same text, because the delegate draws one caption across the row
        // piece by piece, cell by cell.
        if (role == Qt::DisplayRole) return groupText(e.group);
        if (role == Qt::BackgroundRole) return QColor(0xE4, 0xE4, 0xE4);
        return {};
    }
    // Columns are passed through unchanged, so the proxy's column number finds the field in the
    // dataset model.
    Field* f = grid_->dataModel() ? grid_->dataModel()->fieldAt(index.column()) : nullptr;
    if (role == Qt::DisplayRole) return f ? footerText(e.group, f->FieldName()) : QString();
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::BackgroundRole) return QColor(0xF2, 0xF2, 0xF2);
    return {};
}

Qt::ItemFlags GroupedRowsModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    switch (entries_[index.row()].kind) {
    case DataRow:
        return QAbstractProxyModel::flags(index);
    case GroupRow:
        // Enabled but not selectable: a group row can become current, yet takes no part in the
        // selection.
        return Qt::ItemIsEnabled;
    case FooterRow:
        break;
    }
    return Qt::NoItemFlags;
}

// --- the group-by panel

GroupPanel::GroupPanel(DataGrid* grid) : QWidget(grid), grid_(grid) {
    setObjectName(QStringLiteral("groupPanel"));
    // Without this the panel would not paint the Window colour set below.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 3, 6, 3);
    hint_ = new QLabel(QStringLiteral("拖动列标题到此处以分组"), this);
    button_ = new QToolButton(this);
    button_->setObjectName(QStringLiteral("groupButton"));
    button_->setToolTip(QStringLiteral("单击取消分组"));
    button_->setAutoRaise(false);
    row->addWidget(hint_);
    row->addWidget(button_);
    row->addStretch();
    connect(button_, &QToolButton::clicked, grid_, [this] { grid_->setGroupField(QString()); });
    // Needs hint_ and button_ to exist, so it comes last.
    refresh();
}

void GroupPanel::refresh() {
    const bool grouped = grid_->isGrouped();
    hint_->setVisible(!grouped);
    button_->setVisible(grouped);
    if (grouped) button_->setText(grid_->captionOf(grid_->groupField()) + QStringLiteral("  ×"));
}

} // namespace tarvik
