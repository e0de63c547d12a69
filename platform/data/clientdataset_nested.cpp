// Nested detail datasets and the rows as a grid reads them.

#include "platform/data/clientdataset_impl.h"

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

QString ClientDataSet::displayTextAt(int row, const Field& field) const {
    if (!d->active || row < 0 || row >= d->order.size() || field.index_ < 0)
        return field.DisplayTextOf(QVariant());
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
