/*
 * Keeps records in a Store, names them by their position in its `recs`, and shows them through
 * `order`, a list of those ids in which `cur` is an index. rebuildView fills `order` by filter and
 * sort. Reads go through a Ref to a stored record, the edit buffer or, under an OverrideGuard, the
 * row an event handler must see; setValue writes to the buffer. Details rebind to a nested store
 * when their master scrolls. buildDelta walks the stores recursively and builds a parallel tree of
 * ChangeRefs, through which server errors find their records.
 */
#pragma once

// Private to the dataset: its state (connection, command, fields, cursor, edit buffer, indexes,
// filter, events) and the operations the public methods share. The public methods live in
// clientdataset.cpp (fields, opening, navigation), clientdataset_changes.cpp (editing, the change log
// and its delta), clientdataset_order.cpp (indexes, filters, aggregates) and clientdataset_nested.cpp
// (nested details and the rows as a grid reads them).

#include "platform/data/clientdataset_store.h"

namespace tarvik {

using namespace cdsimpl;

// ------------------------------------------------------------------------------------------------

struct ClientDataSet::Impl {
    explicit Impl(ClientDataSet* q) : q(q) {}

    ClientDataSet* q;
    QString provider;
    QString commandText;
    QString storedBy; // the procedure a form's save hands the rows to
    // Turns null when the connection object is destroyed, which ApplyUpdates tests before sending.
    QPointer<AppServerConnection> remote;
    tarvik::Params params;
    QVector<FieldDef> fieldDefs;

    // Owns the Field objects. buildFields reuses them by name, so a Field pointer stays valid when
    // a dataset is opened again.
    std::vector<std::unique_ptr<Field>> allFields;
    // Fields in use, not owned: data columns in packet order, then the others. A field's index_ is
    // its position here.
    QVector<Field*> fields;
    // Number of slots given to calculated fields. The rows of extra values are resized to it when
    // they are first used.
    int extraCount = 0;

    // A detail shares this pointer with its master's store, so edits in the detail land directly
    // in the tree that buildDelta walks.
    StorePtr store;
    bool active = false;
    DataSetState state = dsInactive;
    QVector<int> order; // record ids of the visible rows
    // An index into `order`, not a record id; -1 when no row is visible.
    int cur = -1;
    bool bof = true, eof = true;

    // Edit buffer (dsEdit, dsInsert).
    Row editValues, editExtra;
    bool editCalcValid = false;
    int editRec = -1;
    bool modified = false;
    int insertBefore = -1; // natural position: before this record id; -1 appends
    int prevRec = -1;      // current record before Insert/Append, for Cancel

    // Reading another record than the current one (calc, filter, reconcile).
    struct Ref {
        Row* values = nullptr;
        Row* extra = nullptr;
        bool* calcValid = nullptr;
        int rec = -1; // record id, -1: a copy of no stored record (reconcile)
        int row = -1; // where rec stood in `order` when the ref was taken (a hint for RecNo)
        // A record as read from a list: its data values are this row of cells, not *values.
        const RowCells* cells = nullptr;
        quint32 cell = kNoCell;

        QVariant data(int col) const { return cells ? cells->value(cell, col) : values->value(col); }
    };
    // While set, `ov` replaces the cursor row for reads and ovState replaces `state`.
    // OverrideGuard sets and restores the three together.
    bool ovActive = false;
    Ref ov;
    DataSetState ovState = dsBrowse;
    // An OnCalcFields handler asked RecNo: calculated values depend on the row's position and go
    // stale whenever the order of the visible rows changes.
    bool calcReadsRecNo = false;

    QString filterText;
    bool filtered = false;
    std::shared_ptr<const FilterExpr> filterExpr;
    FilterExpr::Reader filterReader;

    QString indexFieldNames, indexName;
    QVector<IndexDef> indexDefs;
    struct SortKey {
        Field* field;
        bool desc;
        Qt::CaseSensitivity cs;
    };
    // Filled by resolveSortKeys. When empty, the view keeps the natural order.
    QVector<SortKey> sortKeys;

    ClientDataSet* master = nullptr;
    QString masterField;
    QVector<ClientDataSet*> children;

    QVector<DataSetObserver*> observers;
    // Raised when visible data may have changed. A LookupCache with another number is filled again
    // at its next use.
    quint64 generation = 0;
    struct LookupCache {
        // The largest value differs from the dataset's starting 0, so a new cache is filled at its
        // first use.
        quint64 generation = ~quint64(0);
        QHash<QString, QVariant> map;
    };
    mutable QHash<QString, LookupCache> lookupCaches;

    // ---------------------------------------------------------------- helpers
    QString dsName() const {
        return q->objectName().isEmpty() ? QStringLiteral("数据集")
                                         : QStringLiteral("数据集“%1”").arg(q->objectName());
    }
    [[noreturn]] void fail(const QString& msg) const { throw DataSetError(msg); }
    void checkActive() const {
        if (!active) fail(QStringLiteral("%1没有打开，不能执行此操作").arg(dsName()));
    }
    bool editing() const { return state == dsEdit || state == dsInsert; }
    // Posts (or cancels) the edit buffer before an operation that needs browse mode; false when the
    // edit stays because an OnPostError handler abandoned the post (the operation then does nothing).
    bool leaveEdit() {
        q->CheckBrowseMode();
        return !editing();
    }
    // Lets setValue recognise a calculation handler even when it runs in the middle of an edit.
    DataSetState currentState() const { return ovActive ? ovState : state; }
    int currentRecId() const { return cur >= 0 && cur < order.size() ? order[cur] : -1; }

    // Guards nest: a filter handler that reads a calculated field starts OnCalcFields under a
    // second guard. Restoring the saved values brings the filter's row back, also when the inner
    // handler throws.
    struct OverrideGuard {
        Impl* d;
        bool oldActive;
        Ref oldRef;
        DataSetState oldState;
        OverrideGuard(Impl* d, Ref r, DataSetState s)
            : d(d), oldActive(d->ovActive), oldRef(d->ov), oldState(d->ovState) {
            d->ovActive = true;
            d->ov = r;
            d->ovState = s;
        }
        ~OverrideGuard() {
            d->ovActive = oldActive;
            d->ov = oldRef;
            d->ovState = oldState;
        }
    };

    // Decides where a record's values come from. The record under edit is read from the buffer, so
    // filter, sort and display see the typed values. A bad id gives an empty Ref, which read turns
    // into a null value. A Ref points into `recs` and must not be kept while records are added.
    Ref refOfRec(int id, int row = -1) {
        if (!store || id < 0 || id >= int(store->recs.size())) return {};
        if (editing() && id == editRec) {
            Ref e = editRef();
            if (row >= 0) e.row = row;
            return e;
        }
        Record& r = store->recs[id];
        if (r.cell != kNoCell) return {&r.values, &r.extra, &r.calcValid, id, row, store->cells.get(), r.cell};
        return {&r.values, &r.extra, &r.calcValid, id, row};
    }
    // The ref of the visible row at position row.
    Ref refAt(int row) { return refOfRec(order[row], row); }
    Ref editRef() { return {&editValues, &editExtra, &editCalcValid, editRec, cur}; }
    // The override comes before the edit buffer, and the buffer before the stored row. A
    // calculation handler therefore reads the row it is computing, wherever the cursor is.
    Ref currentRef() {
        if (ovActive) return ov;
        if (!active) return {};
        if (editing()) return editRef();
        return refOfRec(currentRecId(), cur);
    }

    // 1-based position of the row a ref reads among the visible rows, 0 when it is not shown.
    int recNoOf(const Ref& r) const {
        if (r.rec < 0) return 0;
        // The hint is checked before use, since `order` may have changed. In `order` {7, 3, 9},
        // record 3 with hint 1 gives 2 at once, and a search gives the same. A record not found
        // gives -1 + 1 = 0.
        if (r.row >= 0 && r.row < order.size() && order[r.row] == r.rec) return r.row + 1;
        const int pos = int(order.indexOf(r.rec));
        return pos + 1;
    }

    // The visible rows moved: values computed from RecNo must be computed again.
    void positionsChanged() {
        // Spares datasets whose handlers do not use RecNo a pass over the records at each insert
        // or removal.
        if (!calcReadsRecNo || !store) return;
        for (Record& r : store->recs)
            r.calcValid = false;
        editCalcValid = false;
    }

    // ---------------------------------------------------------------- observers
    template <class F> void notify(F f) {
        // The loop runs over a copy, so an observer that registers or unregisters during a call
        // does not disturb it.
        const auto obs = observers;
        for (DataSetObserver* o : obs)
            f(o);
    }
    void aboutToReset() {
        notify([](DataSetObserver* o) { o->dataSetAboutToReset(); });
    }
    void resetDone() {
        notify([](DataSetObserver* o) { o->dataSetReset(); });
    }
    void structureChanged() {
        aboutToReset();
        resetDone();
    }

    // Tests the edit buffer, not the stored record, and throws at the first missing value. An
    // empty text counts as missing while the number 0 does not. Fields without a column in the
    // open packet are skipped.
    void checkRequired() {
        for (Field* f : fields) {
            if (f->kind_ != FieldKind::Data || !f->required_ || f->dataIndex_ < 0) continue;
            const QVariant& v = editValues[f->dataIndex_];
            if (isNullValue(v) || (isTextType(f->type_) && v.toString().isEmpty()))
                fail(QStringLiteral("字段“%1”必须有值").arg(f->DisplayLabel()));
        }
    }

    // ---------------------------------------------------------------- field values
    // A field's value in the current row, as read(f, currentRef()) gives it. A data field of a row
    // browsed (no edit, no other row read in its place) is read straight from the store: a form or a
    // grid reads most values so, and each read then takes no Ref of its own.
    QVariant readCurrent(const Field& f) {
        // These tests mirror the choices in currentRef. If that method gains another source of
        // values, the shortcut must give way to it here too.
        if (f.kind_ != FieldKind::Data || f.dataIndex_ < 0 || ovActive || !active || editing() || !store)
            return read(f, currentRef());
        const int id = currentRecId();
        if (id < 0 || id >= int(store->recs.size())) return QVariant();
        return store->valueOf(store->recs[id], f.dataIndex_);
    }

    QVariant read(const Field& f, Ref r) {
        if (!r.values) return QVariant();
        switch (f.kind_) {
        case FieldKind::Data:
            return f.dataIndex_ >= 0 ? r.data(f.dataIndex_) : QVariant();
        case FieldKind::Calculated:
        case FieldKind::InternalCalc:
            ensureCalc(r);
            return r.extra ? r.extra->value(f.extraIndex_) : QVariant();
        case FieldKind::Lookup:
            return lookupValue(f, r);
        }
        return QVariant();
    }

    // Computes the calculated values at the first read and not again until calcValid is cleared.
    // The flag is set before the handler runs, so a handler that reads a calculated field comes
    // back here and returns at once instead of recursing.
    void ensureCalc(Ref r) {
        if (!r.calcValid || *r.calcValid || !r.extra) return;
        *r.calcValid = true;
        if (r.extra->size() != extraCount) r.extra->resize(extraCount);
        // InternalCalc slots are left out, because their values may have been assigned during an
        // edit and would be lost.
        for (Field* f : fields)
            if (f->kind_ == FieldKind::Calculated && f->extraIndex_ >= 0)
                (*r.extra)[f->extraIndex_] = QVariant();
        if (!q->OnCalcFields) return;
        // Makes the handler read row r and makes setValue write into r.extra, whatever row the
        // cursor is on.
        OverrideGuard g(this, r, dsCalcFields);
        q->OnCalcFields(*q);
    }

    QVariant lookupValue(const Field& f, Ref r) {
        ClientDataSet* lds = f.lookupDataSet_.data();
        if (!lds || !lds->d->active) return QVariant();
        QStringList keys = splitNames(f.keyFields_);
        QStringList parts;
        for (const QString& k : keys) {
            Field* kf = q->FindField(k);
            // A lookup field that names itself as a key would call itself without end.
            if (!kf || kf == &f) return QVariant();
            QVariant v = read(*kf, r);
            if (isNullValue(v)) return QVariant();
            parts << v.toString();
        }
        // The separator keeps composite keys apart: "1" with "23" and "12" with "3" would both
        // read "123" without it. The map in `lookup` must join its keys the same way.
        return lds->d->lookup(f.lookupKeyFields_, f.lookupResultField_, parts.join(QChar(0x1f)));
    }

    // The value of resultField in the first visible row whose key fields read `key`.
    QVariant lookup(const QString& keyFields, const QString& resultField, const QString& key) {
        QString cacheKey = keyFields.toLower() + QLatin1Char('|') + resultField.toLower();
        LookupCache& c = lookupCaches[cacheKey];
        // The first lookup after a change reads the visible rows once into a map, and later ones
        // cost a single hash access.
        if (c.generation != generation) {
            c.map.clear();
            // Stored before the fields are checked. If one is missing, the map stays empty and
            // further lookups return null without trying again until the generation moves.
            c.generation = generation;
            QVector<Field*> kfs;
            for (const QString& k : splitNames(keyFields)) {
                Field* kf = q->FindField(k);
                if (!kf) return QVariant();
                kfs << kf;
            }
            Field* rf = q->FindField(resultField);
            if (!rf || kfs.isEmpty()) return QVariant();
            for (int row = 0; row < order.size(); ++row) {
                // A row still being inserted is not posted, so lookups must not find it.
                if (editing() && order[row] == editRec && state == dsInsert) continue;
                Ref rr = refAt(row);
                QStringList parts;
                for (Field* kf : kfs)
                    parts << read(*kf, rr).toString();
                QString k = parts.join(QChar(0x1f));
                if (!c.map.contains(k)) c.map.insert(k, read(*rf, rr));
            }
        }
        return c.map.value(key);
    }

    // Assignments take one of two ways: inside OnCalcFields they go to the extra values of the row
    // being computed, otherwise to the edit buffer. A field of the wrong kind for the state makes
    // the call throw.
    void setValue(Field& f, const QVariant& v) {
        DataSetState st = currentState();
        if (st == dsCalcFields) {
            if (!f.IsCalculated())
                fail(QStringLiteral("计算字段事件中只能给计算字段赋值，不能给字段“%1”赋值")
                         .arg(f.DisplayLabel()));
            // Neither `modified` nor the observers are touched, because computing a value while a
            // row is being read is not an edit of that row.
            Ref r = ov;
            if (r.extra->size() != extraCount) r.extra->resize(extraCount);
            (*r.extra)[f.extraIndex_] = coerceValue(v, f.type_);
            return;
        }
        // An active override also blocks writes: filter and reconcile handlers may be looking at a
        // row other than the one in the edit buffer.
        if (ovActive || !editing())
            fail(QStringLiteral("%1不在编辑或插入状态，不能修改字段“%2”").arg(dsName(), f.DisplayLabel()));
        if (f.kind_ == FieldKind::Lookup || f.kind_ == FieldKind::Calculated || f.readOnly_)
            fail(QStringLiteral("字段“%1”是只读的，不能修改").arg(f.DisplayLabel()));
        if (f.index_ < 0) fail(QStringLiteral("字段“%1”不在%2中").arg(f.FieldName(), dsName()));
        QVariant c = coerceValue(v, f.type_);
        if (f.kind_ == FieldKind::InternalCalc) {
            if (editExtra.size() != extraCount) editExtra.resize(extraCount);
            editExtra[f.extraIndex_] = c;
        } else {
            if (f.type_ == FieldType::DataSet)
                fail(QStringLiteral("嵌套字段“%1”请通过其数据集修改").arg(f.DisplayLabel()));
            editValues[f.dataIndex_] = c;
            // Calculated values of the buffer depend on the data just changed, so ensureCalc runs
            // the handler again at the next read.
            editCalcValid = false;
        }
        // Set even when the new value equals the old one. Post compares with the stored row and
        // then logs nothing.
        modified = true;
        int row = cur;
        notify([row](DataSetObserver* o) { o->rowChanged(row); });
    }

    // ---------------------------------------------------------------- fields
    Field* findAny(const QString& name) const {
        for (const auto& f : allFields)
            if (f->name_.compare(name, Qt::CaseInsensitive) == 0) return f.get();
        return nullptr;
    }

    // Matches the packet's columns to existing Field objects by name, ignoring case, and creates
    // those that are missing. A data field without a column keeps index_ -1: it leaves `fields`
    // but stays in allFields for a later packet.
    void buildFields(const QVector<FieldDef>& defs) {
        QVector<Field*> nf;
        for (const auto& f : allFields)
            if (f->kind_ == FieldKind::Data) {
                // A dataIndex_ of -1 marks a field as free for the loop below. Once taken it is
                // not matched again, so two columns of the same name get two fields.
                f->index_ = -1;
                f->dataIndex_ = -1;
            }
        for (int i = 0; i < defs.size(); ++i) {
            const FieldDef& def = defs[i];
            Field* f = nullptr;
            for (const auto& e : allFields)
                if (e->kind_ == FieldKind::Data && e->dataIndex_ < 0 &&
                    e->name_.compare(def.name, Qt::CaseInsensitive) == 0) {
                    f = e.get();
                    break;
                }
            if (!f) {
                allFields.push_back(
                    std::unique_ptr<Field>(new Field(q, def.name, def.type, FieldKind::Data)));
                f = allFields.back().get();
            }
            f->name_ = def.name;
            f->type_ = def.type;
            f->size_ = def.size;
            f->scale_ = def.scale;
            f->dataIndex_ = i;
            f->inKey_ = def.inKey;
            f->required_ = def.required;
            f->readOnly_ = def.readOnly;
            // A label or visibility marked as set on the field survives opening, while type, size
            // and the other properties follow the packet.
            if (!f->labelSet_) f->label_ = def.displayLabel;
            if (!f->visibleSet_) f->visible_ = def.visible;
            nf << f;
        }
        // Slots are numbered afresh from 0. With three columns and two calculated fields, index_
        // runs 0 to 2 and 3 to 4, the calculated fields get extraIndex_ 0 and 1, and extraCount
        // ends at 2.
        extraCount = 0;
        for (const auto& e : allFields)
            if (e->kind_ != FieldKind::Data) {
                if (e->IsCalculated()) e->extraIndex_ = extraCount++;
                nf << e.get();
            }
        for (int i = 0; i < nf.size(); ++i)
            nf[i]->index_ = i;
        fields = nf;
    }

    Field& addExtraField(const QString& name, FieldType type, int size, const QString& label,
                         FieldKind kind) {
        if (active) fail(QStringLiteral("%1已打开，不能添加字段“%2”").arg(dsName(), name));
        // A data field left without a column by the last packet does not block its name. A data
        // field in use does, and so does a field of another kind.
        if (Field* e = findAny(name); e && (e->kind_ != FieldKind::Data || e->index_ >= 0))
            fail(QStringLiteral("字段“%1”已存在").arg(name));
        allFields.push_back(std::unique_ptr<Field>(new Field(q, name, type, kind)));
        Field* f = allFields.back().get();
        f->size_ = size;
        f->label_ = label;
        f->labelSet_ = !label.isEmpty();
        // These numbers hold until buildFields assigns them again at opening.
        if (f->IsCalculated()) f->extraIndex_ = extraCount++;
        f->index_ = fields.size();
        fields << f;
        return *f;
    }

    // ---------------------------------------------------------------- view
    bool passesFilter(int id) {
        if (!filtered || (!filterExpr && !q->OnFilterRecord)) return true;
        Ref r = refOfRec(id);
        OverrideGuard g(this, r, dsFilter);
        if (filterExpr) {
            // One reader for every row (a std::function per row would allocate); it reads the row the
            // override points at, which is r until the guard ends.
            if (!filterReader) filterReader = [this](int idx) { return read(*fields[idx], ov); };
            if (!filterExpr->matches(filterReader)) return false;
        }
        if (q->OnFilterRecord && !q->OnFilterRecord(*q)) return false;
        return true;
    }

    // Places single records for reposition, while sortOrder sorts the whole view. Both must order
    // rows alike, or a posted row lands in the wrong place. Equal keys give false, as the standard
    // algorithms require.
    bool lessRec(int a, int b) {
        Ref ra = refOfRec(a), rb = refOfRec(b);
        for (const SortKey& k : sortKeys) {
            int c = compareValues(read(*k.field, ra), read(*k.field, rb), k.cs);
            if (c != 0) return k.desc ? c > 0 : c < 0;
        }
        return false;
    }

    // Puts `order` in index order. Each key field is read once per row (calculated and lookup
    // fields included) and compared in typed form; the sort is stable, so rows with equal keys keep
    // their natural order.
    void sortOrder() {
        const int n = int(order.size());
        std::vector<SortColumn> columns;
        columns.reserve(sortKeys.size());
        for (const SortKey& k : sortKeys) {
            std::vector<QVariant> values(n);
            for (int i = 0; i < n; ++i)
                values[i] = read(*k.field, refAt(i));
            columns.emplace_back(std::move(values), k.desc, k.cs);
        }
        // Positions are sorted, not ids, because the key columns are indexed by position. `order`
        // {7, 3, 9} with keys 20, 10, 30 gives perm {1, 0, 2} and the new order {3, 7, 9}.
        std::vector<int> perm(n);
        for (int i = 0; i < n; ++i)
            perm[i] = i;
        auto less = [&columns](int a, int b) {
            for (const SortColumn& c : columns)
                if (const int r = c.compare(a, b)) return c.desc() ? r > 0 : r < 0;
            return false;
        };
        if (columns.size() == 1) {
            const SortColumn& c = columns.front();
            // Descending order turns the comparison round rather than reversing a finished sort,
            // which would also reverse rows with equal keys.
            if (c.desc())
                std::stable_sort(perm.begin(), perm.end(),
                                 [&c](int a, int b) { return c.compare(a, b) > 0; });
            else
                std::stable_sort(perm.begin(), perm.end(),
                                 [&c](int a, int b) { return c.compare(a, b) < 0; });
        } else {
            std::stable_sort(perm.begin(), perm.end(), less);
        }
        QVector<int> sorted(n);
        for (int i = 0; i < n; ++i)
            sorted[i] = order[perm[i]];
        order.swap(sorted);
    }

    // A named index takes precedence over indexFieldNames, and a name that matches no IndexDef
    // leaves the natural order. For an index on A and B with B among descFields, rows go by A
    // ascending, then B descending. Plain field names sort ascending and case-sensitively. Throws
    // when a field is missing.
    void resolveSortKeys() {
        sortKeys.clear();
        QString fieldsText, descText, ciText;
        if (!indexName.isEmpty()) {
            for (const IndexDef& def : indexDefs)
                if (def.name.compare(indexName, Qt::CaseInsensitive) == 0) {
                    fieldsText = def.fields;
                    descText = def.descFields;
                    ciText = def.caseInsFields;
                }
        } else {
            fieldsText = indexFieldNames;
        }
        QStringList desc = splitNames(descText), ci = splitNames(ciText);
        for (const QString& n : splitNames(fieldsText)) {
            Field* f = q->FindField(n);
            if (!f) fail(QStringLiteral("索引字段“%1”不存在").arg(n));
            sortKeys.append(
                {f, containsName(desc, n), containsName(ci, n) ? Qt::CaseInsensitive : Qt::CaseSensitive});
        }
    }

    // Names are resolved to positions in `fields`, which filterReader uses as direct indexes. A
    // new field list therefore needs a new parse, which openWith and bindToMaster do.
    void parseFilter() {
        filterExpr = FilterExpr::parse(filterText, [this](const QString& name, FilterExpr::FieldRef* out) {
            Field* f = q->FindField(name);
            if (!f) return false;
            out->index = f->index_;
            out->type = f->type_;
            return true;
        });
    }

    // Recomputes the visible rows, keeping the cursor on keepRec when it is still shown.
    void rebuildView(int keepRec) {
        aboutToReset();
        order.clear();
        try {
            if (active && store) {
                order.reserve(store->natural.size());
                // `natural` still lists rows deleted since the last merge, so the status has to be
                // tested here.
                for (int id : store->natural)
                    if (isLive(store->recs[id].status) && passesFilter(id)) order.append(id);
                if (!sortKeys.isEmpty()) sortOrder();
            }
        } catch (...) {
            // A failing filter or calculation handler: show nothing rather than a half-built view.
            order.clear();
            cur = -1;
            bof = eof = true;
            ++generation;
            // Observers have been told that a reset is coming, so the closing call must reach them
            // before the exception leaves.
            resetDone();
            throw;
        }
        // With keepRec -1, or a record no longer shown, the cursor goes to the first row with bof
        // set. An empty view has both bof and eof set and cur -1.
        int pos = keepRec >= 0 ? int(order.indexOf(keepRec)) : -1;
        if (pos >= 0) {
            cur = pos;
            bof = eof = false;
        } else {
            cur = order.isEmpty() ? -1 : 0;
            bof = true;
            eof = order.isEmpty();
        }
        ++generation;
        // Comes after the sort: a value computed from RecNo while rows were still being placed
        // belongs to an unfinished order.
        positionsChanged();
        resetDone();
    }

    // After a post: moves the record to its place under the index, or out of view.
    void reposition(int id) {
        int pos = order.indexOf(id);
        if (pos < 0) return;
        bool keep = passesFilter(id);
        if (keep) {
            // Comparing with both neighbours is enough, as the other rows are already in order.
            // With keys 10, 20, 30, changing 20 to 25 keeps the row in place, while 35 moves it to
            // the end. Equal keys count as in place.
            bool inPlace = sortKeys.isEmpty() || ((pos == 0 || !lessRec(id, order[pos - 1])) &&
                                                  (pos == order.size() - 1 || !lessRec(order[pos + 1], id)));
            if (inPlace) {
                cur = pos;
                notify([pos](DataSetObserver* o) { o->rowChanged(pos); });
                return;
            }
        }
        notify([pos](DataSetObserver* o) { o->rowAboutToBeRemoved(pos); });
        order.remove(pos);
        positionsChanged();
        notify([pos](DataSetObserver* o) { o->rowRemoved(pos); });
        if (!keep) {
            // The record no longer passes the filter. The cursor takes the row that moved up into
            // its position, or the last row.
            cur = order.isEmpty() ? -1 : std::min(pos, int(order.size()) - 1);
            return;
        }
        // The record was taken out first, so the remaining rows are sorted, as a binary search
        // needs. upper_bound puts it behind equal keys: 20 among 10, 20, 20, 30 goes to position
        // 3.
        int np = int(
            std::upper_bound(order.begin(), order.end(), id, [this](int a, int b) { return lessRec(a, b); }) -
            order.begin());
        notify([np](DataSetObserver* o) { o->rowAboutToBeInserted(np); });
        order.insert(np, id);
        positionsChanged();
        cur = np;
        notify([np](DataSetObserver* o) { o->rowInserted(np); });
    }

    // Details are bound first, so an AfterScroll handler already finds the detail rows of the new
    // master row.
    void fireScroll() {
        for (ClientDataSet* c : children)
            c->d->bindToMaster();
        q->AfterScroll(*q);
    }

    // ---------------------------------------------------------------- nested
    int masterColumn() const {
        Field* f = master ? master->FindField(masterField) : nullptr;
        return f && f->kind_ == FieldKind::Data && f->type_ == FieldType::DataSet ? f->dataIndex_ : -1;
    }

    // Switches a detail to the nested store of its master's current row, then passes the move on
    // to its own details. It needs `master` to be set and may post an open detail edit.
    void bindToMaster() {
        Impl* m = master->d.get();
        int col = masterColumn();
        StorePtr target;
        if (m->active && col >= 0) {
            // During an insert the master's record is still pending, and editRec names it, so its
            // details have a store before the master is posted.
            int rec = m->editing() ? m->editRec : m->currentRecId();
            if (rec >= 0) target = m->store->nestedStore(rec, col);
        }
        // Without a master row the detail stays open on an empty store with the right columns. The
        // orphan mark makes beginInsert refuse new rows, which would belong to no master.
        if (!target && m->active && col >= 0) {
            target = std::make_shared<Store>();
            if (auto nf = m->store->defs[col].nestedFields) target->defs = *nf;
            target->orphan = true;
        }
        // The master row is still the same, so the detail keeps its cursor and its open edit.
        if (target && target == store && active) return;
        // The master row moved: the detail edit of the row left behind is posted, or dropped when
        // its post was abandoned (it belongs to a row no longer shown).
        if (active && !leaveEdit()) q->Cancel();
        store = target;
        active = bool(target);
        state = active ? dsBrowse : dsInactive;
        // A filter that does not fit the nested columns is switched off, whereas openWith fails.
        // An exception here would break off the master's scroll. The sort keys below are treated
        // the same way.
        if (filtered && active) {
            try {
                parseFilter();
            } catch (const DataSetError&) {
                filtered = false;
                filterExpr.reset();
            }
        }
        try {
            resolveSortKeys();
        } catch (const DataSetError&) {
            sortKeys.clear();
        }
        rebuildView(-1);
        fireScroll();
    }

    void openChildren() {
        for (ClientDataSet* c : children) {
            Impl* cd = c->d.get();
            int col = cd->masterColumn();
            QVector<FieldDef> defs;
            if (col >= 0 && store->defs[col].nestedFields) defs = *store->defs[col].nestedFields;
            cd->fieldDefs = defs;
            cd->buildFields(defs);
            // With `active` false, bindToMaster does not try to post an edit that belongs to rows
            // of the previous packet, and it does not stop at its same-store test.
            cd->active = false;
            cd->store.reset();
            cd->bindToMaster();
        }
    }

    void closeChildren() {
        for (ClientDataSet* c : children) {
            Impl* cd = c->d.get();
            if (!cd->active) continue;
            // An open detail edit is dropped, not posted. With `active` false and no store,
            // rebuildView then empties the view and tells the observers.
            cd->editRec = -1;
            cd->state = dsInactive;
            cd->active = false;
            cd->store.reset();
            cd->rebuildView(-1);
            cd->closeChildren();
        }
    }

    // Clearing the store forces a full rebind, where bindToMaster would otherwise return early on
    // an unchanged store pointer. As in openChildren, no open detail edit is posted.
    void rebuildChildren() {
        for (ClientDataSet* c : children) {
            Impl* cd = c->d.get();
            cd->store.reset();
            cd->active = false;
            cd->bindToMaster();
        }
    }

    ClientDataSet* root() {
        ClientDataSet* r = q;
        while (r->d->master)
            r = r->d->master;
        return r;
    }

    // ---------------------------------------------------------------- open
    void openWith(const DataPacket& packet) {
        auto s = std::make_shared<Store>();
        s->load(packet);
        openWith(std::move(s));
    }

    void openWith(StorePtr filled) {
        aboutToReset();
        store = std::move(filled);
        fieldDefs = store->defs;
        buildFields(store->defs);
        active = true;
        state = dsBrowse;
        editRec = -1;
        modified = false;
        lookupCaches.clear();
        try {
            // A filter or index naming a column this packet lacks fails the open.
            if (filtered) parseFilter();
            resolveSortKeys();
        } catch (...) {
            // A failed open ends as a closed dataset with an empty view, and the reset announced
            // above is completed before the exception goes on.
            store.reset();
            active = false;
            state = dsInactive;
            order.clear();
            cur = -1;
            bof = eof = true;
            resetDone();
            throw;
        }
        // Ends the reset that covers the new columns. rebuildView sends a pair of its own for the
        // rows.
        resetDone();
        rebuildView(-1);
        // Must follow rebuildView, because the details bind to the current row, which is known
        // only once the cursor is set.
        openChildren();
    }

    // ---------------------------------------------------------------- delta
    Row deltaRow(const Store& s, const Row& values) const {
        Row r = values;
        r.resize(s.defs.size());
        for (int c = 0; c < s.defs.size(); ++c)
            if (s.defs[c].type == FieldType::DataSet) r[c] = QVariant();
        return r;
    }

    // Deletes of every stored detail row of a deleted master row.
    DeltaPacket deletedDetails(const StorePtr& s, QVector<ChangeRef>* refs) const {
        DeltaPacket d;
        d.fields = s->defs;
        d.tableName = s->tableName;
        for (int id : s->natural) {
            const Record& r = s->recs[id];
            // Inserted and pending rows did not reach the server, and dead ones have left the log,
            // so there is nothing to delete there.
            if (r.status == rsInserted || r.status == rsDead || r.status == rsPending) continue;
            RowChange c;
            c.kind = RowChange::Delete;
            // A detail edited or deleted before its master still has its original values on the
            // server, so those are sent.
            c.oldValues = deltaRow(*s, r.status == rsUnmodified ? s->rowOf(r) : r.original);
            c.changed.fill(false, s->defs.size());
            ChangeRef ref;
            ref.store = s;
            ref.rec = id;
            ref.kind = c.kind;
            for (int col = 0; col < s->defs.size(); ++col) {
                if (s->defs[col].type != FieldType::DataSet) continue;
                StorePtr ns = s->findNested(id, col);
                // A detail that has not been shown yet may have no store. One is made here, so
                // that its rows are deleted along with the master.
                if (!ns) ns = const_cast<Store*>(s.get())->nestedStore(id, col);
                QVector<ChangeRef> sub;
                DeltaPacket nd = deletedDetails(ns, &sub);
                if (nd.changes.isEmpty()) continue;
                c.details.append({col, std::make_shared<DeltaPacket>(nd)});
                ref.details.append(sub);
            }
            d.changes.append(c);
            refs->append(ref);
        }
        return d;
    }

    // Turns the logged changes of a store and its nested stores into a packet. `refs` gets one
    // entry for each change, in the same order, so an index in an error path leads back to the
    // record.
    DeltaPacket buildDelta(const StorePtr& s, QVector<ChangeRef>* refs) const {
        DeltaPacket d;
        d.fields = s->defs;
        d.tableName = s->tableName;
        QVector<int> ids;
        for (int i = 0; i < int(s->recs.size()); ++i)
            if (s->recordHasChanges(i)) ids << i;
        std::stable_sort(ids.begin(), ids.end(), [&s](int a, int b) {
            // A record without a change of its own has seq 0 and is listed for its details. It
            // sorts last: seqs 4, 0, 2 come out as 2, 4, 0. Among several zeros the stable sort
            // keeps record order.
            quint32 sa = s->recs[a].seq ? s->recs[a].seq : std::numeric_limits<quint32>::max();
            quint32 sb = s->recs[b].seq ? s->recs[b].seq : std::numeric_limits<quint32>::max();
            return sa < sb;
        });
        for (int id : ids) {
            const Record& r = s->recs[id];
            RowChange c;
            c.changed.fill(false, s->defs.size());
            switch (r.status) {
            case rsInserted:
                c.kind = RowChange::Insert;
                c.newValues = deltaRow(*s, s->rowOf(r));
                for (int i = 0; i < s->defs.size(); ++i)
                    c.changed[i] = !isNullValue(c.newValues[i]);
                break;
            case rsModified:
                c.kind = RowChange::Modify;
                c.oldValues = deltaRow(*s, r.original);
                c.newValues = deltaRow(*s, s->rowOf(r));
                for (int i = 0; i < s->defs.size(); ++i)
                    c.changed[i] = !sameValue(c.oldValues[i], c.newValues[i]);
                break;
            case rsDeleted:
                c.kind = RowChange::Delete;
                c.oldValues = deltaRow(*s, r.original);
                break;
            default: // unchanged master row with changed details
                c.kind = RowChange::Modify;
                c.oldValues = deltaRow(*s, s->rowOf(r));
                // Old and new values are equal and no column is flagged, so the entry just carries
                // the nested changes.
                c.newValues = c.oldValues;
                break;
            }
            ChangeRef ref;
            ref.store = s;
            ref.rec = id;
            ref.kind = c.kind;
            for (int col = 0; col < s->defs.size(); ++col) {
                if (s->defs[col].type != FieldType::DataSet) continue;
                QVector<ChangeRef> sub;
                DeltaPacket nd;
                if (c.kind == RowChange::Delete) {
                    // A delete must name the stored details even if they were not opened, so the
                    // nested store is made when needed. For other changes findNested is enough, as
                    // details without a store cannot have been edited.
                    StorePtr ns = const_cast<Store*>(s.get())->nestedStore(id, col);
                    nd = deletedDetails(ns, &sub);
                } else if (StorePtr ns = s->findNested(id, col)) {
                    nd = buildDelta(ns, &sub);
                }
                if (nd.changes.isEmpty()) continue;
                c.details.append({col, std::make_shared<DeltaPacket>(nd)});
                // Grows in step with c.details, since resolvePath and assignPathsDeep rely on
                // equal positions. An empty nested delta must therefore be left out of both lists.
                ref.details.append(sub);
            }
            d.changes.append(c);
            refs->append(ref);
        }
        return d;
    }

    // Follows an error path from the server to the change it means. Path {2, 0, 1} is the third
    // change, its first nested delta, and the second change in that. An index out of range gives
    // null, and ApplyUpdates skips such an error.
    static ChangeRef* resolvePath(QVector<ChangeRef>& refs, const QVector<int>& path, int pos) {
        if (pos >= path.size() || path[pos] < 0 || path[pos] >= refs.size()) return nullptr;
        ChangeRef* ref = &refs[path[pos]];
        int remaining = path.size() - pos - 1;
        if (remaining == 0) return ref;
        if (remaining % 2 == 0) { // (details index, change index) pairs
            int di = path[pos + 1];
            if (di < 0 || di >= ref->details.size()) return nullptr;
            return resolvePath(ref->details[di], path, pos + 2);
        }
        // Short form: the change index within the only nested delta.
        if (ref->details.isEmpty()) return nullptr;
        // With path {2, 1} one number is left after the 2, so it is read as change 1 in
        // details[0].
        return resolvePath(ref->details[0], path, pos + 1);
    }

    static void mergeAccepted(QVector<ChangeRef>& refs, const QSet<const ChangeRef*>& rejected,
                              QSet<Store*>* touched) {
        for (ChangeRef& r : refs) {
            // A refused row keeps its whole subtree in the log, while a refused detail does not
            // hold back its master. The set is matched by address, so `refs` must be the tree from
            // which `rejected` was filled, not a copy.
            if (rejected.contains(&r)) continue;
            for (auto& d : r.details)
                mergeAccepted(d, rejected, touched);
            r.store->mergeRecord(r.rec);
            touched->insert(r.store.get());
        }
    }

    void postAll() {
        // An edit kept open by OnPostError stops the save, which would otherwise leave out values
        // still in the buffer.
        if (!leaveEdit()) fail(QStringLiteral("%1的当前记录没有保存，不能提交").arg(dsName()));
        for (ClientDataSet* c : children)
            if (c->d->active) c->d->postAll();
    }

    // The dataset object that shows the rows of ref's store (created on demand for nested rows).
    ClientDataSet* ownerFor(const ChangeRef& ref) {
        ClientDataSet* ds = q;
        // The path lists nested columns from the root down, so a change of the root has an empty
        // path and yields this dataset. A column out of range ends the walk at the dataset reached
        // so far.
        for (int col : ref.path) {
            Impl* dd = ds->d.get();
            if (col < 0 || col >= dd->store->defs.size()) return ds;
            ds = ds->NestedDataSet(dd->store->defs[col].name);
        }
        return ds;
    }

    // Gives each ref the columns that lead to its store, without row numbers, unlike the paths
    // resolvePath reads. Root changes get {}, details in column 5 get {5}, and their own details
    // in column 2 get {5, 2}. `refs` and `delta` must come from the same buildDelta call.
    static void assignPathsDeep(QVector<ChangeRef>& refs, const DeltaPacket& delta,
                                const QVector<int>& path) {
        for (int i = 0; i < refs.size(); ++i) {
            refs[i].path = path;
            const RowChange& c = delta.changes[i];
            for (int k = 0; k < c.details.size() && k < refs[i].details.size(); ++k) {
                QVector<int> p = path;
                p << c.details[k].fieldIndex;
                assignPathsDeep(refs[i].details[k], *c.details[k].delta, p);
            }
        }
    }
};

} // namespace tarvik
