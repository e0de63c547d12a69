// Nested detail datasets and the rows as a grid reads them.

#include "platform/data/clientdataset_impl.h"
#include "platform/data/valuetext.h"

namespace tarvik {

// ---------------------------------------------------------------- nested

ClientDataSet* ClientDataSet::NestedDataSet(const QString& fieldName) {
    for (ClientDataSet* c : d->children)
        if (c->d->masterField.compare(fieldName, Qt::CaseInsensitive) == 0) return c;
    if (d->active) {
        Field* f = FindField(fieldName);
        if (!f || f->kind_ != FieldKind::Data || f->type_ != FieldType::DataSet)
            d->fail(QStringLiteral("%1中没有嵌套数据集字段“%2”").arg(d->dsName(), fieldName));
    }
    auto* c = new ClientDataSet(fieldName, this);
    c->d->master = this;
    c->d->masterField = fieldName;
    d->children.append(c);
    if (d->active) {
        int col = c->d->masterColumn();
        QVector<FieldDef> defs;
        if (col >= 0 && d->store->defs[col].nestedFields) defs = *d->store->defs[col].nestedFields;
        c->d->fieldDefs = defs;
        c->d->buildFields(defs);
        c->d->bindToMaster();
    }
    return c;
}

ClientDataSet* ClientDataSet::Master() const {
    return d->master;
}

// ---------------------------------------------------------------- grid access

int ClientDataSet::viewRowCount() const {
    return d->active ? int(d->order.size()) : 0;
}
int ClientDataSet::viewRowOfCursor() const {
    return d->active ? d->cur : -1;
}

QVariant ClientDataSet::valueAt(int row, const Field& field) const {
    if (!d->active || row < 0 || row >= d->order.size() || field.index_ < 0) return QVariant();
    return d->read(field, d->refAt(row));
}

namespace {

// Integers below this in size are written by 'g' with 15 digits as they are written as integers.
constexpr qint64 kIntegersWrittenWhole = 1000000000000000LL;

// The display text of a field without a decoder for one stored cell of a list, as
// Field::valueToString writes the cell's value, made straight from the cell; false for a cell that
// takes the general way (a boolean, a date-time, bytes, a nested list, or a kind the field's type
// converts).
bool storedCellText(const RowCells& cells, RowCells::StoredCell c, FieldType type, QString* out) {
    const bool writtenAsIs = isTextType(type) || type == FieldType::Integer || type == FieldType::LargeInt;
    switch (c.kind) {
    case RowCells::Null:
        *out = QString();
        return true;
    case RowCells::Text:
    case RowCells::Utf8:
        if (!writtenAsIs) return false;
        *out = cells.storedText(c);
        return true;
    case RowCells::Int: {
        qint64 v;
        std::memcpy(&v, &c.bits, sizeof v);
        const bool number = (type == FieldType::Float || type == FieldType::Bcd) && v > -kIntegersWrittenWhole &&
                            v < kIntegersWrittenWhole;
        if (!writtenAsIs && !number) return false;
        *out = QString::number(v);
        return true;
    }
    case RowCells::Double: {
        if (!writtenAsIs && type != FieldType::Float && type != FieldType::Bcd) return false;
        double v;
        std::memcpy(&v, &c.bits, sizeof v);
        *out = significantDigitsText(v);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

QString ClientDataSet::displayTextAt(int row, const Field& field) const {
    if (!d->active || row < 0 || row >= d->order.size() || field.index_ < 0)
        return field.DisplayTextOf(QVariant());
    // A grid paints most cells so: a data field without a decoder, of a row as read from a list and
    // not being edited, written straight from its stored cell.
    if (field.kind_ == FieldKind::Data && field.dataIndex_ >= 0 && !field.HasDisplayDecoder() && d->store) {
        const int id = d->order[row];
        const Record& rec = d->store->recs[size_t(id)];
        if (rec.cell != kNoCell && !(d->editing() && id == d->editRec)) {
            const RowCells& cells = *d->store->cells;
            QString text;
            if (storedCellText(cells, cells.storedCell(rec.cell, field.dataIndex_), field.type_, &text))
                return text;
        }
    }
    const Impl::Ref r = d->refAt(row);
    const QVariant v = d->read(field, r);
    if (!field.HasDisplayDecoder()) return field.DisplayTextOf(v);
    // A decoder that reads other columns (or RecNo) reads them from this row.
    Impl::OverrideGuard g(d.get(), r, d->currentState());
    return field.DisplayTextOf(v);
}

void ClientDataSet::addObserver(DataSetObserver* observer) {
    if (!d->observers.contains(observer)) d->observers.append(observer);
}

void ClientDataSet::removeObserver(DataSetObserver* observer) {
    d->observers.removeAll(observer);
}

} // namespace tarvik
