/*
 * Adapts a dataset to Qt's item views in both directions. Cell requests are mapped from a column
 * to a cached field pointer and from there to a read on the dataset, while observer callbacks
 * become the begin/end notifications that Qt expects. The column cache is rebuilt on construction
 * and reset, but rows are asked for on every call. Edits go through the dataset's cursor, so
 * writing to a cell can move the current record.
 */
#include "datasetmodel.h"

#include "platform/data/logcategories.h"

namespace tarvik {

DataSetModel::DataSetModel(ClientDataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent), ds_(dataSet) {
    if (ds_) ds_->addObserver(this);
    refreshColumns();
}

DataSetModel::~DataSetModel() {
    // The pointer is null if the dataset was destroyed first, and then there is nothing left to
    // unregister from.
    if (ds_) ds_->removeObserver(this);
}

void DataSetModel::refreshColumns() {
    columns_.clear();
    if (!ds_) return;
    for (int i = 0; i < ds_->FieldCount(); ++i) {
        Field& f = ds_->Fields(i);
        // Hidden fields take no column, so column numbers differ from field indexes: with fields
        // 0, 1 and 2 and field 1 hidden, column 1 is field 2.
        if (f.Visible()) columns_ << &f;
    }
}

Field* DataSetModel::fieldAt(int column) const {
    return column >= 0 && column < columns_.size() ? columns_[column] : nullptr;
}

int DataSetModel::columnOf(const QString& fieldName) const {
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i]->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !ds_) return 0;
    return ds_->viewRowCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    Field* f = fieldAt(index.column());
    if (!ds_ || !f || index.row() < 0 || index.row() >= ds_->viewRowCount()) return QVariant();
    try {
        if (role == Qt::DisplayRole) return ds_->displayTextAt(index.row(), *f);
        if (role == Qt::EditRole) return ds_->valueAt(index.row(), *f);
        // A decoder turns the number into a label, so only undecoded numbers are right-aligned.
        if (role == Qt::TextAlignmentRole && isNumericType(f->DataType()) && !f->HasDisplayDecoder())
            return int(Qt::AlignRight | Qt::AlignVCenter);
    } catch (const Error&) {
        LogCaught(lcData);
        // A failing calculation shows an empty cell rather than breaking the paint.
    }
    return QVariant();
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (Field* f = fieldAt(section)) return f->DisplayLabel();
        return QVariant();
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    Field* f = fieldAt(index.column());
    // Lookup fields are excluded through ReadOnly(), which is true for them; InternalCalc fields
    // can stay editable.
    if (f && !f->ReadOnly() && f->Kind() != FieldKind::Calculated && f->DataType() != FieldType::DataSet)
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    Field* f = fieldAt(index.column());
    if (role != Qt::EditRole || !ds_ || !f || !ds_->Active()) return false;
    const int row = index.row();
    if (row < 0 || row >= ds_->viewRowCount()) return false;
    lastError_.clear();
    try {
        const bool inserting = ds_->State() == dsInsert;
        if (inserting && ds_->viewRowOfCursor() != row) return false; // the new row is elsewhere
        // View rows count from 0 and record numbers from 1, so row 4 is record 5.
        if (!inserting && ds_->viewRowOfCursor() != row) ds_->SetRecNo(row + 1);
        if (inserting) {
            // A new row is posted when the cursor leaves it, as in any grid.
            f->SetValue(value);
            return true;
        }
        // Remembers whether this call opens the edit. On failure only such an edit is cancelled;
        // one already under way keeps its other unsaved values.
        const bool started = ds_->State() != dsEdit;
        ds_->Edit();
        try {
            f->SetValue(value);
            ds_->Post();
        } catch (...) {
            if (started) ds_->Cancel();
            throw;
        }
        return true;
    } catch (const Error& e) {
        LogCaught(lcData);
        lastError_ = e.message();
        return false;
    }
}

void DataSetModel::dataSetAboutToReset() {
    beginResetModel();
}

void DataSetModel::dataSetReset() {
    // Must run between begin and end, so that views ask for the new columns only once the reset is
    // complete.
    refreshColumns();
    endResetModel();
}

void DataSetModel::rowAboutToBeInserted(int row) {
    beginInsertRows(QModelIndex(), row, row);
}
void DataSetModel::rowInserted(int) {
    endInsertRows();
}
void DataSetModel::rowAboutToBeRemoved(int row) {
    beginRemoveRows(QModelIndex(), row, row);
}
void DataSetModel::rowRemoved(int) {
    endRemoveRows();
}

void DataSetModel::rowChanged(int row) {
    // Without columns the last index would be built for column -1 and be invalid.
    if (row < 0 || columns_.isEmpty()) return;
    emit dataChanged(index(row, 0), index(row, int(columns_.size()) - 1), {Qt::DisplayRole, Qt::EditRole});
}

void DataSetModel::dataSetDestroyed() {
    beginResetModel();
    ds_ = nullptr;
    // Field objects live only as long as their dataset, so the cached pointers must go with it.
    columns_.clear();
    endResetModel();
}

} // namespace tarvik
