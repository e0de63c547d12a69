// Filters, indexes and aggregates.

#include "platform/data/clientdataset_impl.h"

namespace tarvik {

// ---------------------------------------------------------------- filter and order

const QString& ClientDataSet::Filter() const {
    return d->filterText;
}

// The expression is parsed here only when the dataset is open and filtering is on. Otherwise just
// the text is stored, and SetFiltered(true) on an open dataset parses it later.
void ClientDataSet::SetFilter(const QString& expression) {
    if (expression == d->filterText) return;
    if (d->active && d->filtered) {
        // When the pending edit cannot be left, the old filter stays in force and the caller gets
        // no exception.
        if (!d->leaveEdit()) return;
        QString old = d->filterText;
        d->filterText = expression;
        try {
            d->parseFilter();
        } catch (...) {
            // A text that fails to parse must not remain as the filter, so the previous one
            // returns before the exception goes on.
            d->filterText = old;
            throw;
        }
        d->rebuildView(d->currentRecId());
        d->fireScroll();
    } else {
        d->filterText = expression;
    }
}

bool ClientDataSet::Filtered() const {
    return d->filtered;
}

void ClientDataSet::SetFiltered(bool on) {
    if (!d->active) {
        d->filtered = on;
        return;
    }
    if (!d->leaveEdit()) return;
    if (on) d->parseFilter(); // throws before anything changes
    d->filtered = on;
    // The parsed expression goes but filterText stays, so turning the filter on again parses the
    // same text.
    if (!on) d->filterExpr.reset();
    d->rebuildView(d->currentRecId());
    d->fireScroll();
}

const QString& ClientDataSet::IndexFieldNames() const {
    return d->indexFieldNames;
}

namespace {
// Shared by SetIndexFieldNames and SetIndexName. Each passes an empty string for the other's
// setting, so choosing one kind of order clears the other.
void applyOrder(ClientDataSet::Impl* d, const QString& fieldNames, const QString& name) {
    if (d->active && !d->leaveEdit()) return;
    QString oldFields = d->indexFieldNames, oldName = d->indexName;
    d->indexFieldNames = fieldNames;
    d->indexName = name;
    if (!d->active) return;
    try {
        d->resolveSortKeys();
    } catch (...) {
        d->indexFieldNames = oldFields;
        d->indexName = oldName;
        // The keys are resolved again from the restored names, so that names and sort keys agree
        // once the exception reaches the caller.
        d->resolveSortKeys();
        throw;
    }
    d->rebuildView(d->currentRecId());
    d->fireScroll();
}
} // namespace

void ClientDataSet::SetIndexFieldNames(const QString& fields) {
    // Equal field names are not enough to skip the work: with an index name set, both may be empty
    // and the call still has to drop that index.
    if (fields == d->indexFieldNames && d->indexName.isEmpty()) return;
    applyOrder(d.get(), fields, QString());
}

const QString& ClientDataSet::IndexName() const {
    return d->indexName;
}

void ClientDataSet::SetIndexName(const QString& name) {
    // An empty name skips the lookup because it means no named index; DeleteIndex and
    // ClearIndexDefs rely on this.
    if (!name.isEmpty() && !HasIndex(name)) d->fail(QStringLiteral("索引“%1”不存在").arg(name));
    if (name == d->indexName && d->indexFieldNames.isEmpty()) return;
    applyOrder(d.get(), QString(), name);
}

const QVector<IndexDef>& ClientDataSet::IndexDefs() const {
    return d->indexDefs;
}

void ClientDataSet::AddIndex(const QString& name, const QString& fields, const QString& descFields,
                             const QString& caseInsFields) {
    if (name.trimmed().isEmpty()) d->fail(QStringLiteral("索引名不能为空"));
    if (HasIndex(name)) d->fail(QStringLiteral("索引“%1”已存在").arg(name));
    if (d->active)
        for (const QString& n : splitNames(fields))
            FieldByName(n);
    d->indexDefs.append({name, fields, descFields, caseInsFields});
}

void ClientDataSet::DeleteIndex(const QString& name) {
    for (int i = 0; i < d->indexDefs.size(); ++i)
        if (d->indexDefs[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            if (d->indexName.compare(name, Qt::CaseInsensitive) == 0) SetIndexName(QString());
            d->indexDefs.remove(i);
            return;
        }
}

void ClientDataSet::ClearIndexDefs() {
    if (!d->indexName.isEmpty()) SetIndexName(QString());
    d->indexDefs.clear();
}

bool ClientDataSet::HasIndex(const QString& name) const {
    for (const IndexDef& def : d->indexDefs)
        if (def.name.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// ---------------------------------------------------------------- aggregates

QVariant ClientDataSet::Aggregate(AggregateKind kind, const QString& fieldName) const {
    // Looked up before the open check, so the name is resolved even for a closed dataset.
    Field& f = FieldByName(fieldName);
    if (!d->active) return kind == AggregateKind::Count ? QVariant(0) : QVariant();
    double sum = 0;
    int count = 0;
    QVariant best;
    for (int row = 0; row < d->order.size(); ++row) {
        // A row still being inserted is left out, while an existing row under edit takes part.
        if (d->state == dsInsert && d->order[row] == d->editRec) continue;
        QVariant v = d->read(f, d->refAt(row));
        // Nulls count for nothing, even in Count: the values 4, null, 8 give Count 2, Sum 12 and
        // Avg 6.
        if (isNullValue(v)) continue;
        ++count;
        switch (kind) {
        case AggregateKind::Sum:
        case AggregateKind::Avg:
            sum += coerceValue(v, FieldType::Float).toDouble();
            break;
        case AggregateKind::Min:
            // compareValues puts nulls first, so without the isNull test no value would ever
            // replace the initial null.
            if (best.isNull() || compareValues(v, best) < 0) best = v;
            break;
        case AggregateKind::Max:
            if (best.isNull() || compareValues(v, best) > 0) best = v;
            break;
        case AggregateKind::Count:
            break;
        }
    }
    switch (kind) {
    case AggregateKind::Count:
        return count;
    case AggregateKind::Sum:
        // With no non-null value the sum is null rather than 0; the same test keeps Avg from
        // dividing by zero.
        return count ? QVariant(sum) : QVariant();
    case AggregateKind::Avg:
        return count ? QVariant(sum / count) : QVariant();
    default:
        return best;
    }
}

} // namespace tarvik
