#include "clientdataset.h"

#include "filterexpr.h"
#include "platform/data/connection.h"
#include "variantkind.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <limits>
#include <vector>

namespace tarvik {

namespace {

enum RecStatus : quint8 { rsUnmodified, rsModified, rsInserted, rsDeleted, rsDead, rsPending };

struct Record {
    Row values;   // data columns, shared with the packet it came from until edited
    Row extra;    // calculated / internal-calc slots
    Row original; // data columns as read, for modified and deleted rows
    quint32 seq = 0;
    quint8 status = rsUnmodified;
    bool calcValid = false;
};

bool isLive(quint8 s) {
    return s == rsUnmodified || s == rsModified || s == rsInserted;
}

bool isNullValue(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

bool sameValue(const QVariant& a, const QVariant& b) {
    bool na = isNullValue(a), nb = isNullValue(b);
    if (na || nb) return na == nb;
    if (a.typeId() == qMetaTypeId<DataPacket>() || b.typeId() == qMetaTypeId<DataPacket>()) return true;
    return a == b;
}

// Order of two values in an index: nulls first, numbers by value, text as plain text.
int compareValues(const QVariant& a, const QVariant& b, Qt::CaseSensitivity cs = Qt::CaseSensitive) {
    bool na = isNullValue(a), nb = isNullValue(b);
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    if (isIntegralVariant(a) && isIntegralVariant(b)) {
        qint64 x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (isNumericVariant(a) && isNumericVariant(b)) {
        double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime) {
        QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (a.typeId() == QMetaType::Bool && b.typeId() == QMetaType::Bool)
        return int(a.toBool()) - int(b.toBool());
    int c = QString::compare(a.toString(), b.toString(), cs);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// One index field's values for the rows being sorted, read once per row and held in the cheapest
// form that orders them exactly as compareValues would. Sorting compares each row ~log2(n) times:
// reading the field (and converting a QVariant) inside the comparator is what made ordering
// 100k rows take most of a second.
class SortColumn {
  public:
    SortColumn(std::vector<QVariant> values, bool desc, Qt::CaseSensitivity cs) : desc_(desc), cs_(cs) {
        const size_t n = values.size();
        bool allIntegral = true, allNumeric = true, allBool = true, allDateTime = true, noneSpecial = true;
        for (const QVariant& v : values) {
            if (isNullValue(v)) continue;
            const int t = v.typeId();
            const bool integral = isIntegralVariant(v), numeric = isNumericVariant(v);
            const bool dateTime = t == QMetaType::QDateTime && v.toDateTime().isValid();
            allIntegral = allIntegral && integral;
            allNumeric = allNumeric && numeric;
            allBool = allBool && t == QMetaType::Bool;
            allDateTime = allDateTime && dateTime;
            noneSpecial = noneSpecial && !numeric && t != QMetaType::Bool && t != QMetaType::QDateTime;
        }
        tags_.resize(n);
        if (allDateTime && !allIntegral) {
            kind_ = DateTime;
            dates_.resize(n);
            for (size_t i = 0; i < n; ++i)
                if (!isNullValue(values[i])) {
                    dates_[i] = values[i].toDateTime();
                    tags_[i] = tagInt;
                }
        } else if (allIntegral || allNumeric || allBool) {
            // Integers compare as integers only when both are integral (as compareValues does), so a
            // column mixing integers and doubles keeps both forms.
            kind_ = Number;
            ints_.resize(n);
            if (!allIntegral && allNumeric) nums_.resize(n);
            for (size_t i = 0; i < n; ++i) {
                const QVariant& v = values[i];
                if (isNullValue(v)) continue;
                if (allBool && !allIntegral) {
                    ints_[i] = v.toBool() ? 1 : 0;
                    tags_[i] = tagInt;
                } else if (isIntegralVariant(v)) {
                    ints_[i] = v.toLongLong();
                    if (!nums_.empty()) nums_[i] = double(ints_[i]);
                    tags_[i] = tagInt;
                } else {
                    nums_[i] = v.toDouble();
                    tags_[i] = tagDouble;
                }
            }
        } else if (noneSpecial) {
            // Every pair compares as text.
            kind_ = Text;
            texts_.resize(n);
            for (size_t i = 0; i < n; ++i)
                if (!isNullValue(values[i])) {
                    texts_[i] = values[i].toString();
                    tags_[i] = tagInt;
                }
        } else {
            // Mixed kinds (a hand-built packet): the values themselves, in the general comparison.
            kind_ = Mixed;
            for (size_t i = 0; i < n; ++i)
                tags_[i] = isNullValue(values[i]) ? tagNull : tagInt;
            values_ = std::move(values);
        }
    }

    bool desc() const { return desc_; }

    // -1, 0 or 1 for the rows at positions a and b; nulls first.
    int compare(int a, int b) const {
        const quint8 ta = tags_[a], tb = tags_[b];
        if (ta == tagNull || tb == tagNull) return ta == tb ? 0 : (ta == tagNull ? -1 : 1);
        switch (kind_) {
        case Number:
            if (ta == tagInt && tb == tagInt) return ints_[a] < ints_[b] ? -1 : (ints_[a] > ints_[b] ? 1 : 0);
            return nums_[a] < nums_[b] ? -1 : (nums_[a] > nums_[b] ? 1 : 0);
        case Text: {
            const int c = QString::compare(texts_[a], texts_[b], cs_);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        case DateTime:
            return dates_[a] < dates_[b] ? -1 : (dates_[b] < dates_[a] ? 1 : 0);
        case Mixed:
            break;
        }
        return compareValues(values_[a], values_[b], cs_);
    }

  private:
    enum Kind { Number, Text, DateTime, Mixed };
    enum : quint8 { tagNull = 0, tagInt = 1, tagDouble = 2 };
    Kind kind_ = Mixed;
    bool desc_;
    Qt::CaseSensitivity cs_;
    std::vector<quint8> tags_;
    std::vector<qint64> ints_;
    std::vector<double> nums_;
    std::vector<QString> texts_;
    std::vector<QDateTime> dates_;
    std::vector<QVariant> values_;
};

QStringList splitNames(const QString& s) {
    QStringList out;
    for (const QString& p : s.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QString t = p.trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

bool containsName(const QStringList& list, const QString& name) {
    for (const QString& s : list)
        if (s.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

struct Store;
using StorePtr = std::shared_ptr<Store>;

// The rows of one dataset (or of one master row's nested details) with their change log.
struct Store {
    QVector<FieldDef> defs;
    QString tableName;
    std::vector<Record> recs; // indexed by record id; ids stay valid until the store is refilled
    QVector<int> natural;     // live and deleted records in their natural order
    quint32 nextSeq = 1;
    bool orphan = false; // the details of no master row: read-only and empty
    QHash<qint64, StorePtr> nested;

    static qint64 nestedKey(int rec, int col) { return (qint64(rec) << 16) | col; }

    void load(const DataPacket& p) {
        defs = p.fields;
        tableName = p.tableName;
        recs.clear();
        recs.resize(p.rows.size());
        natural.resize(p.rows.size());
        for (int i = 0; i < p.rows.size(); ++i) {
            Row r = p.rows[i];
            if (r.size() != defs.size()) r.resize(defs.size());
            recs[i].values = r;
            natural[i] = i;
        }
        nested.clear();
        nextSeq = 1;
    }

    StorePtr nestedStore(int rec, int col) {
        qint64 key = nestedKey(rec, col);
        auto it = nested.find(key);
        if (it != nested.end()) return it.value();
        auto s = std::make_shared<Store>();
        DataPacket p;
        QVariant v = recs[rec].values.value(col);
        if (v.typeId() == qMetaTypeId<DataPacket>()) p = v.value<DataPacket>();
        if (p.fields.isEmpty() && defs[col].nestedFields) p.fields = *defs[col].nestedFields;
        s->load(p);
        nested.insert(key, s);
        return s;
    }

    StorePtr findNested(int rec, int col) const { return nested.value(nestedKey(rec, col)); }

    void dropNested(int rec) {
        for (int c = 0; c < defs.size(); ++c)
            nested.remove(nestedKey(rec, c));
    }

    bool nestedHasChanges(int rec) const {
        if (nested.isEmpty()) return false;
        for (int c = 0; c < defs.size(); ++c)
            if (defs[c].type == FieldType::DataSet)
                if (auto s = findNested(rec, c); s && s->hasChanges()) return true;
        return false;
    }

    bool recordHasChanges(int rec) const {
        quint8 st = recs[rec].status;
        if (st == rsModified || st == rsInserted || st == rsDeleted) return true;
        return st == rsUnmodified && nestedHasChanges(rec);
    }

    bool hasChanges() const { return changeCount() > 0; }

    int changeCount() const {
        int n = 0;
        for (int i = 0; i < int(recs.size()); ++i)
            if (recordHasChanges(i)) ++n;
        return n;
    }

    void mergeRecord(int id) {
        Record& r = recs[id];
        if (r.status == rsModified || r.status == rsInserted) {
            r.status = rsUnmodified;
            r.original = Row();
            r.seq = 0;
        } else if (r.status == rsDeleted) {
            r.status = rsDead;
            r.values = Row();
            r.original = Row();
            r.extra = Row();
            dropNested(id);
        }
    }

    void merge() {
        for (int i = 0; i < int(recs.size()); ++i)
            mergeRecord(i);
        for (auto& s : nested)
            s->merge();
        compact();
    }

    void cancelNested(int rec) {
        for (int c = 0; c < defs.size(); ++c)
            if (auto s = findNested(rec, c)) s->cancel();
    }

    void revertRecord(int id) {
        Record& r = recs[id];
        switch (r.status) {
        case rsModified:
        case rsDeleted:
            r.values = r.original;
            r.original = Row();
            r.status = rsUnmodified;
            r.seq = 0;
            r.calcValid = false;
            cancelNested(id);
            break;
        case rsInserted:
            r.status = rsDead;
            r.values = Row();
            r.extra = Row();
            dropNested(id);
            break;
        case rsUnmodified:
            cancelNested(id);
            break;
        default:
            break;
        }
    }

    void cancel() {
        for (int i = 0; i < int(recs.size()); ++i)
            revertRecord(i);
        compact();
    }

    void compact() {
        natural.erase(std::remove_if(natural.begin(), natural.end(),
                                     [this](int id) { return recs[id].status == rsDead; }),
                      natural.end());
    }

    DataPacket toPacket() const {
        DataPacket p;
        p.fields = defs;
        p.tableName = tableName;
        for (int id : natural) {
            const Record& r = recs[id];
            if (!isLive(r.status)) continue;
            Row row = r.values;
            if (!nested.isEmpty())
                for (int c = 0; c < defs.size(); ++c)
                    if (auto s = findNested(id, c)) row[c] = QVariant::fromValue(s->toPacket());
            p.rows.append(row);
        }
        return p;
    }
};

// Where each change of a delta came from, to merge or keep it after the server answered.
struct ChangeRef {
    StorePtr store;
    int rec = -1;
    RowChange::Kind kind = RowChange::Modify;
    QVector<int> path; // field path from the root dataset: (DataSet column) per nesting level
    QVector<QVector<ChangeRef>> details; // parallel to RowChange::details
};

} // namespace

// ------------------------------------------------------------------------------------------------

struct ClientDataSet::Impl {
    explicit Impl(ClientDataSet* q) : q(q) {}

    ClientDataSet* q;
    QString provider;
    QString commandText;
    QPointer<AppServerConnection> remote;
    tarvik::Params params;
    QVector<FieldDef> fieldDefs;

    std::vector<std::unique_ptr<Field>> allFields;
    QVector<Field*> fields;
    int extraCount = 0;

    StorePtr store;
    bool active = false;
    DataSetState state = dsInactive;
    QVector<int> order; // record ids of the visible rows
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
    };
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
    QVector<SortKey> sortKeys;

    ClientDataSet* master = nullptr;
    QString masterField;
    QVector<ClientDataSet*> children;

    QVector<DataSetObserver*> observers;
    quint64 generation = 0;
    struct LookupCache {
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
    DataSetState currentState() const { return ovActive ? ovState : state; }
    int currentRecId() const { return cur >= 0 && cur < order.size() ? order[cur] : -1; }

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

    Ref refOfRec(int id, int row = -1) {
        if (!store || id < 0 || id >= int(store->recs.size())) return {};
        if (editing() && id == editRec) {
            Ref e = editRef();
            if (row >= 0) e.row = row;
            return e;
        }
        Record& r = store->recs[id];
        return {&r.values, &r.extra, &r.calcValid, id, row};
    }
    // The ref of the visible row at position row.
    Ref refAt(int row) { return refOfRec(order[row], row); }
    Ref editRef() { return {&editValues, &editExtra, &editCalcValid, editRec, cur}; }
    Ref currentRef() {
        if (ovActive) return ov;
        if (!active) return {};
        if (editing()) return editRef();
        return refOfRec(currentRecId(), cur);
    }

    // 1-based position of the row a ref reads among the visible rows, 0 when it is not shown.
    int recNoOf(const Ref& r) const {
        if (r.rec < 0) return 0;
        if (r.row >= 0 && r.row < order.size() && order[r.row] == r.rec) return r.row + 1;
        const int pos = int(order.indexOf(r.rec));
        return pos + 1;
    }

    // The visible rows moved: values computed from RecNo must be computed again.
    void positionsChanged() {
        if (!calcReadsRecNo || !store) return;
        for (Record& r : store->recs)
            r.calcValid = false;
        editCalcValid = false;
    }

    // ---------------------------------------------------------------- observers
    template <class F> void notify(F f) {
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

    void checkRequired() {
        for (Field* f : fields) {
            if (f->kind_ != FieldKind::Data || !f->required_ || f->dataIndex_ < 0) continue;
            const QVariant& v = editValues[f->dataIndex_];
            if (isNullValue(v) || (isTextType(f->type_) && v.toString().isEmpty()))
                fail(QStringLiteral("字段“%1”必须有值").arg(f->DisplayLabel()));
        }
    }

    // ---------------------------------------------------------------- field values
    QVariant read(const Field& f, Ref r) {
        if (!r.values) return QVariant();
        switch (f.kind_) {
        case FieldKind::Data:
            return f.dataIndex_ >= 0 ? r.values->value(f.dataIndex_) : QVariant();
        case FieldKind::Calculated:
        case FieldKind::InternalCalc:
            ensureCalc(r);
            return r.extra ? r.extra->value(f.extraIndex_) : QVariant();
        case FieldKind::Lookup:
            return lookupValue(f, r);
        }
        return QVariant();
    }

    void ensureCalc(Ref r) {
        if (!r.calcValid || *r.calcValid || !r.extra) return;
        *r.calcValid = true;
        if (r.extra->size() != extraCount) r.extra->resize(extraCount);
        for (Field* f : fields)
            if (f->kind_ == FieldKind::Calculated && f->extraIndex_ >= 0)
                (*r.extra)[f->extraIndex_] = QVariant();
        if (!q->OnCalcFields) return;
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
            if (!kf || kf == &f) return QVariant();
            QVariant v = read(*kf, r);
            if (isNullValue(v)) return QVariant();
            parts << v.toString();
        }
        return lds->d->lookup(f.lookupKeyFields_, f.lookupResultField_, parts.join(QChar(0x1f)));
    }

    // The value of resultField in the first visible row whose key fields read `key`.
    QVariant lookup(const QString& keyFields, const QString& resultField, const QString& key) {
        QString cacheKey = keyFields.toLower() + QLatin1Char('|') + resultField.toLower();
        LookupCache& c = lookupCaches[cacheKey];
        if (c.generation != generation) {
            c.map.clear();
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

    void setValue(Field& f, const QVariant& v) {
        DataSetState st = currentState();
        if (st == dsCalcFields) {
            if (!f.IsCalculated())
                fail(QStringLiteral("计算字段事件中只能给计算字段赋值，不能给字段“%1”赋值")
                         .arg(f.DisplayLabel()));
            Ref r = ov;
            if (r.extra->size() != extraCount) r.extra->resize(extraCount);
            (*r.extra)[f.extraIndex_] = coerceValue(v, f.type_);
            return;
        }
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
            editCalcValid = false;
        }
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

    void buildFields(const QVector<FieldDef>& defs) {
        QVector<Field*> nf;
        for (const auto& f : allFields)
            if (f->kind_ == FieldKind::Data) {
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
            if (!f->labelSet_) f->label_ = def.displayLabel;
            if (!f->visibleSet_) f->visible_ = def.visible;
            nf << f;
        }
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
        if (Field* e = findAny(name); e && (e->kind_ != FieldKind::Data || e->index_ >= 0))
            fail(QStringLiteral("字段“%1”已存在").arg(name));
        allFields.push_back(std::unique_ptr<Field>(new Field(q, name, type, kind)));
        Field* f = allFields.back().get();
        f->size_ = size;
        f->label_ = label;
        f->labelSet_ = !label.isEmpty();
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
            resetDone();
            throw;
        }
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
        positionsChanged();
        resetDone();
    }

    // After a post: moves the record to its place under the index, or out of view.
    void reposition(int id) {
        int pos = order.indexOf(id);
        if (pos < 0) return;
        bool keep = passesFilter(id);
        if (keep) {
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
            cur = order.isEmpty() ? -1 : std::min(pos, int(order.size()) - 1);
            return;
        }
        int np = int(
            std::upper_bound(order.begin(), order.end(), id, [this](int a, int b) { return lessRec(a, b); }) -
            order.begin());
        notify([np](DataSetObserver* o) { o->rowAboutToBeInserted(np); });
        order.insert(np, id);
        positionsChanged();
        cur = np;
        notify([np](DataSetObserver* o) { o->rowInserted(np); });
    }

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

    void bindToMaster() {
        Impl* m = master->d.get();
        int col = masterColumn();
        StorePtr target;
        if (m->active && col >= 0) {
            int rec = m->editing() ? m->editRec : m->currentRecId();
            if (rec >= 0) target = m->store->nestedStore(rec, col);
        }
        if (!target && m->active && col >= 0) {
            target = std::make_shared<Store>();
            if (auto nf = m->store->defs[col].nestedFields) target->defs = *nf;
            target->orphan = true;
        }
        if (target && target == store && active) return;
        // The master row moved: the detail edit of the row left behind is posted, or dropped when
        // its post was abandoned (it belongs to a row no longer shown).
        if (active && !leaveEdit()) q->Cancel();
        store = target;
        active = bool(target);
        state = active ? dsBrowse : dsInactive;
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
            cd->active = false;
            cd->store.reset();
            cd->bindToMaster();
        }
    }

    void closeChildren() {
        for (ClientDataSet* c : children) {
            Impl* cd = c->d.get();
            if (!cd->active) continue;
            cd->editRec = -1;
            cd->state = dsInactive;
            cd->active = false;
            cd->store.reset();
            cd->rebuildView(-1);
            cd->closeChildren();
        }
    }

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
        aboutToReset();
        store = std::make_shared<Store>();
        store->load(packet);
        fieldDefs = packet.fields;
        buildFields(packet.fields);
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
            store.reset();
            active = false;
            state = dsInactive;
            order.clear();
            cur = -1;
            bof = eof = true;
            resetDone();
            throw;
        }
        resetDone();
        rebuildView(-1);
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
            if (r.status == rsInserted || r.status == rsDead || r.status == rsPending) continue;
            RowChange c;
            c.kind = RowChange::Delete;
            c.oldValues = deltaRow(*s, r.status == rsUnmodified ? r.values : r.original);
            c.changed.fill(false, s->defs.size());
            ChangeRef ref;
            ref.store = s;
            ref.rec = id;
            ref.kind = c.kind;
            for (int col = 0; col < s->defs.size(); ++col) {
                if (s->defs[col].type != FieldType::DataSet) continue;
                StorePtr ns = s->findNested(id, col);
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

    DeltaPacket buildDelta(const StorePtr& s, QVector<ChangeRef>* refs) const {
        DeltaPacket d;
        d.fields = s->defs;
        d.tableName = s->tableName;
        QVector<int> ids;
        for (int i = 0; i < int(s->recs.size()); ++i)
            if (s->recordHasChanges(i)) ids << i;
        std::stable_sort(ids.begin(), ids.end(), [&s](int a, int b) {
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
                c.newValues = deltaRow(*s, r.values);
                for (int i = 0; i < s->defs.size(); ++i)
                    c.changed[i] = !isNullValue(c.newValues[i]);
                break;
            case rsModified:
                c.kind = RowChange::Modify;
                c.oldValues = deltaRow(*s, r.original);
                c.newValues = deltaRow(*s, r.values);
                for (int i = 0; i < s->defs.size(); ++i)
                    c.changed[i] = !sameValue(c.oldValues[i], c.newValues[i]);
                break;
            case rsDeleted:
                c.kind = RowChange::Delete;
                c.oldValues = deltaRow(*s, r.original);
                break;
            default: // unchanged master row with changed details
                c.kind = RowChange::Modify;
                c.oldValues = deltaRow(*s, r.values);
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
                    StorePtr ns = const_cast<Store*>(s.get())->nestedStore(id, col);
                    nd = deletedDetails(ns, &sub);
                } else if (StorePtr ns = s->findNested(id, col)) {
                    nd = buildDelta(ns, &sub);
                }
                if (nd.changes.isEmpty()) continue;
                c.details.append({col, std::make_shared<DeltaPacket>(nd)});
                ref.details.append(sub);
            }
            d.changes.append(c);
            refs->append(ref);
        }
        return d;
    }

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
        return resolvePath(ref->details[0], path, pos + 1);
    }

    static void mergeAccepted(QVector<ChangeRef>& refs, const QSet<const ChangeRef*>& rejected,
                              QSet<Store*>* touched) {
        for (ChangeRef& r : refs) {
            if (rejected.contains(&r)) continue;
            for (auto& d : r.details)
                mergeAccepted(d, rejected, touched);
            r.store->mergeRecord(r.rec);
            touched->insert(r.store.get());
        }
    }

    void postAll() {
        if (!leaveEdit()) fail(QStringLiteral("%1的当前记录没有保存，不能提交").arg(dsName()));
        for (ClientDataSet* c : children)
            if (c->d->active) c->d->postAll();
    }

    // The dataset object that shows the rows of ref's store (created on demand for nested rows).
    ClientDataSet* ownerFor(const ChangeRef& ref) {
        ClientDataSet* ds = q;
        for (int col : ref.path) {
            Impl* dd = ds->d.get();
            if (col < 0 || col >= dd->store->defs.size()) return ds;
            ds = ds->NestedDataSet(dd->store->defs[col].name);
        }
        return ds;
    }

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

// ------------------------------------------------------------------------------------------------
// Field

Field::Field(ClientDataSet* ds, const QString& name, FieldType type, FieldKind kind)
    : ds_(ds), name_(name), type_(type), kind_(kind) {}

void Field::SetDisplayLabel(const QString& label) {
    label_ = label;
    labelSet_ = true;
    ds_->d->structureChanged();
}

void Field::SetVisible(bool on) {
    visibleSet_ = true;
    if (visible_ == on) return;
    visible_ = on;
    ds_->d->structureChanged();
}

QVariant Field::Value() const {
    if (index_ < 0) return QVariant();
    return ds_->d->read(*this, ds_->d->currentRef());
}

bool Field::IsNull() const {
    return isNullValue(Value());
}

QString Field::valueToString(const QVariant& v, FieldType t) {
    if (isNullValue(v)) return QString();
    switch (t) {
    case FieldType::Float:
    case FieldType::Bcd:
        return QString::number(v.toDouble(), 'g', 15);
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::DateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case FieldType::Blob:
        return QString::fromUtf8(v.toByteArray());
    case FieldType::DataSet:
        return QStringLiteral("(DATASET)");
    default:
        if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
        if (v.typeId() == QMetaType::Bool)
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return v.toString();
    }
}

QString Field::AsString() const {
    return valueToString(Value(), type_);
}

qint64 Field::AsInteger() const {
    QVariant v = coerceValue(Value(), FieldType::LargeInt);
    return v.isNull() ? 0 : v.toLongLong();
}

double Field::AsFloat() const {
    QVariant v = coerceValue(Value(), FieldType::Float);
    return v.isNull() ? 0.0 : v.toDouble();
}

bool Field::AsBoolean() const {
    QVariant v = Value();
    return isNullValue(v) ? false : coerceValue(v, FieldType::Boolean).toBool();
}

QDateTime Field::AsDateTime() const {
    QVariant v = Value();
    if (isNullValue(v)) return QDateTime();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    QString s = v.toString().trimmed();
    QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid()) dt = QDateTime::fromString(s, QStringLiteral("yyyyMMddhhmmss"));
    if (!dt.isValid()) dt = QDateTime(QDate::fromString(s, QStringLiteral("yyyyMMdd")), QTime(0, 0));
    if (!dt.isValid()) dt = QDateTime(QDate::fromString(s, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    if (!dt.isValid()) throw DataSetError(QStringLiteral("“%1”不是有效的日期时间").arg(s));
    return dt;
}

QVariant Field::OldValue() const {
    auto* d = ds_->d.get();
    if (kind_ != FieldKind::Data || dataIndex_ < 0 || !d->active || !d->store) return Value();
    int id = d->editing() ? d->editRec : d->currentRecId();
    if (id < 0) return QVariant();
    const Record& r = d->store->recs[id];
    if (r.status == rsInserted || r.status == rsPending) return QVariant();
    if (r.status == rsModified || r.status == rsDeleted) return r.original.value(dataIndex_);
    return r.values.value(dataIndex_);
}

void Field::SetValue(const QVariant& v) {
    ds_->d->setValue(*this, v);
}
void Field::SetAsString(const QString& s) {
    SetValue(s);
}
void Field::SetAsInteger(qint64 n) {
    SetValue(n);
}
void Field::SetAsFloat(double d) {
    SetValue(d);
}
void Field::SetAsBoolean(bool b) {
    SetValue(b);
}
void Field::SetAsDateTime(const QDateTime& dt) {
    if (isTextType(type_))
        SetValue(dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString());
    else
        SetValue(dt.isValid() ? QVariant(dt) : QVariant());
}

QString Field::DisplayText() const {
    return DisplayTextOf(Value());
}

QString Field::DisplayTextOf(const QVariant& v) const {
    if (decoder_) return decoder_(v);
    return valueToString(v, type_);
}

void Field::SetDisplayDecoder(DisplayDecoder decoder) {
    decoder_ = std::move(decoder);
    ds_->d->structureChanged();
}

// ------------------------------------------------------------------------------------------------
// ClientDataSet

ClientDataSet::ClientDataSet(QObject* parent) : QObject(parent), d(std::make_unique<Impl>(this)) {}

ClientDataSet::ClientDataSet(const QString& name, QObject* parent) : ClientDataSet(parent) {
    setObjectName(name);
}

ClientDataSet::~ClientDataSet() {
    const auto obs = d->observers;
    for (DataSetObserver* o : obs)
        o->dataSetDestroyed();
    if (d->master) d->master->d->children.removeAll(this);
    for (ClientDataSet* c : d->children)
        c->d->master = nullptr;
}

const QString& ClientDataSet::ProviderName() const {
    return d->provider;
}
void ClientDataSet::SetProviderName(const QString& name) {
    d->provider = name;
}
AppServerConnection* ClientDataSet::RemoteServer() const {
    return d->remote.data();
}
void ClientDataSet::SetRemoteServer(AppServerConnection* connection) {
    d->remote = connection;
}
const QString& ClientDataSet::CommandText() const {
    return d->commandText;
}

void ClientDataSet::SetCommandText(const QString& sql) {
    d->commandText = sql;
    // Parameters are the ":name" tokens outside quotes; "::" is a cast, not a parameter.
    QStringList names;
    const int n = sql.size();
    for (int i = 0; i < n; ++i) {
        QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n && sql[j] != c)
                ++j;
            i = j;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c != QLatin1Char(':')) continue;
        if (i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
            ++i;
            continue;
        }
        int j = i + 1;
        while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
            ++j;
        if (j > i + 1) {
            QString name = sql.mid(i + 1, j - i - 1);
            if (!containsName(names, name)) names << name;
            i = j - 1;
        }
    }
    tarvik::Params np;
    for (const QString& name : names) {
        Param p;
        p.name = name;
        if (Param* old = FindParam(name)) p.value = old->value;
        np.append(p);
    }
    d->params = np;
}

tarvik::Params& ClientDataSet::Params() {
    return d->params;
}
const tarvik::Params& ClientDataSet::Params() const {
    return d->params;
}

Param* ClientDataSet::FindParam(const QString& name) {
    for (Param& p : d->params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

Param& ClientDataSet::ParamByName(const QString& name) {
    if (Param* p = FindParam(name)) return *p;
    throw DataSetError(QStringLiteral("参数“%1”不存在").arg(name));
}

void ClientDataSet::Open() {
    if (d->active) return;
    if (d->master) {
        if (!d->master->Active()) d->fail(QStringLiteral("主数据集没有打开，%1不能打开").arg(d->dsName()));
        return;
    }
    BeforeOpen(*this);
    if (!d->remote || d->provider.isEmpty())
        d->fail(QStringLiteral("%1缺少数据提供者或数据包，不能打开").arg(d->dsName()));
    DataPacket p = d->remote->getRecords(d->provider, d->commandText, d->params);
    d->openWith(p);
    AfterOpen(*this);
    d->fireScroll();
}

void ClientDataSet::Close() {
    if (!d->active || d->master) return;
    BeforeClose(*this);
    d->aboutToReset();
    d->editRec = -1;
    d->modified = false;
    d->store.reset();
    d->order.clear();
    d->cur = -1;
    d->bof = d->eof = true;
    d->active = false;
    d->state = dsInactive;
    ++d->generation;
    d->lookupCaches.clear();
    d->resetDone();
    d->closeChildren();
    AfterClose(*this);
}

bool ClientDataSet::Active() const {
    return d->active;
}

void ClientDataSet::SetActive(bool on) {
    if (on)
        Open();
    else
        Close();
}

qint64 ClientDataSet::Execute() {
    if (!d->remote || d->provider.isEmpty())
        d->fail(QStringLiteral("%1缺少数据提供者，不能执行语句").arg(d->dsName()));
    return d->remote->execute(d->provider, d->commandText, d->params);
}

DataSetState ClientDataSet::State() const {
    return d->currentState();
}

QVector<FieldDef>& ClientDataSet::FieldDefs() {
    return d->fieldDefs;
}

void ClientDataSet::AddFieldDef(const QString& name, FieldType type, int size, bool required) {
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    f.required = required;
    d->fieldDefs.append(f);
}

void ClientDataSet::CreateDataSet() {
    if (d->master) d->fail(QStringLiteral("嵌套数据集随主数据集打开"));
    if (d->fieldDefs.isEmpty()) d->fail(QStringLiteral("%1没有字段定义，不能创建").arg(d->dsName()));
    DataPacket p;
    p.fields = d->fieldDefs;
    LoadFromPacket(p);
}

void ClientDataSet::EmptyDataSet() {
    d->checkActive();
    if (d->editing()) Cancel();
    if (d->master) {
        if (d->store->orphan) return;
    }
    d->store->recs.clear();
    d->store->natural.clear();
    d->store->nested.clear();
    d->rebuildView(-1);
    d->fireScroll();
}

void ClientDataSet::LoadFromPacket(const DataPacket& packet) {
    if (d->master) d->fail(QStringLiteral("嵌套数据集随主数据集打开"));
    Close();
    BeforeOpen(*this);
    d->openWith(packet);
    AfterOpen(*this);
    d->fireScroll();
}

DataPacket ClientDataSet::Data() const {
    if (!d->active || !d->store) {
        DataPacket p;
        p.fields = d->fieldDefs;
        return p;
    }
    return d->store->toPacket();
}

int ClientDataSet::FieldCount() const {
    return d->fields.size();
}

Field& ClientDataSet::Fields(int index) const {
    if (index < 0 || index >= d->fields.size()) d->fail(QStringLiteral("字段序号%1超出范围").arg(index));
    return *d->fields[index];
}

Field* ClientDataSet::FindField(const QString& name) const {
    for (Field* f : d->fields)
        if (f->name_.compare(name, Qt::CaseInsensitive) == 0) return f;
    return nullptr;
}

Field& ClientDataSet::FieldByName(const QString& name) const {
    if (Field* f = FindField(name)) return *f;
    throw DataSetError(QStringLiteral("%1中字段“%2”不存在").arg(d->dsName(), name));
}

QStringList ClientDataSet::FieldNames() const {
    QStringList out;
    for (Field* f : d->fields)
        out << f->name_;
    return out;
}

Field& ClientDataSet::DeclareField(const QString& name) {
    if (Field* f = d->findAny(name)) return *f;
    d->allFields.push_back(std::unique_ptr<Field>(new Field(this, name, FieldType::String, FieldKind::Data)));
    return *d->allFields.back();
}

Field& ClientDataSet::AddCalcField(const QString& name, FieldType type, int size, const QString& label) {
    return d->addExtraField(name, type, size, label, FieldKind::Calculated);
}

Field& ClientDataSet::AddInternalCalcField(const QString& name, FieldType type, int size,
                                           const QString& label) {
    return d->addExtraField(name, type, size, label, FieldKind::InternalCalc);
}

Field& ClientDataSet::AddLookupField(const QString& name, FieldType type, int size, const QString& keyFields,
                                     ClientDataSet* lookupDataSet, const QString& lookupKeyFields,
                                     const QString& resultField, const QString& label) {
    Field& f = d->addExtraField(name, type, size, label, FieldKind::Lookup);
    f.keyFields_ = keyFields;
    f.lookupDataSet_ = lookupDataSet;
    f.lookupKeyFields_ = lookupKeyFields;
    f.lookupResultField_ = resultField;
    return f;
}

// ---------------------------------------------------------------- navigation

void ClientDataSet::First() {
    d->checkActive();
    if (!d->leaveEdit()) return;
    d->cur = d->order.isEmpty() ? -1 : 0;
    d->bof = true;
    d->eof = d->order.isEmpty();
    d->fireScroll();
}

void ClientDataSet::Last() {
    d->checkActive();
    if (!d->leaveEdit()) return;
    d->cur = int(d->order.size()) - 1;
    d->eof = true;
    d->bof = d->order.isEmpty();
    d->fireScroll();
}

void ClientDataSet::Next() {
    MoveBy(1);
}
void ClientDataSet::Prior() {
    MoveBy(-1);
}

int ClientDataSet::MoveBy(int distance) {
    d->checkActive();
    if (!d->leaveEdit()) return 0;
    const int n = d->order.size();
    if (n == 0) {
        d->bof = d->eof = true;
        d->cur = -1;
        d->fireScroll();
        return 0;
    }
    int from = d->cur < 0 ? 0 : d->cur;
    qint64 target = qint64(from) + distance;
    int to = int(std::clamp<qint64>(target, 0, n - 1));
    if (distance > 0) {
        d->bof = false;
        d->eof = target > n - 1;
    } else if (distance < 0) {
        d->eof = false;
        d->bof = target < 0;
    }
    d->cur = to;
    d->fireScroll();
    return to - from;
}

bool ClientDataSet::Eof() const {
    return !d->active || d->eof;
}
bool ClientDataSet::Bof() const {
    return !d->active || d->bof;
}
int ClientDataSet::RecordCount() const {
    if (!d->active) return 0;
    return int(d->order.size()) - (d->state == dsInsert ? 1 : 0);
}
bool ClientDataSet::IsEmpty() const {
    return RecordCount() == 0;
}
int ClientDataSet::RecNo() const {
    if (!d->active) return 0;
    // While a row other than the current one is being read (calculated, filtered, shown in a grid
    // cell), its own position.
    if (d->ovActive && d->ov.rec >= 0) {
        if (d->ovState == dsCalcFields) d->calcReadsRecNo = true;
        return d->recNoOf(d->ov);
    }
    return d->cur >= 0 ? d->cur + 1 : 0;
}

void ClientDataSet::SetRecNo(int recNo) {
    d->checkActive();
    if (!d->leaveEdit()) return;
    if (recNo < 1 || recNo > d->order.size()) return;
    d->cur = recNo - 1;
    d->bof = d->eof = false;
    d->fireScroll();
}

Bookmark ClientDataSet::GetBookmark() const {
    if (!d->active) return -1;
    return d->editing() ? d->editRec : d->currentRecId();
}

bool ClientDataSet::BookmarkValid(Bookmark bookmark) const {
    return d->active && bookmark >= 0 && d->order.contains(int(bookmark));
}

void ClientDataSet::GotoBookmark(Bookmark bookmark) {
    d->checkActive();
    if (!d->leaveEdit()) return;
    int pos = bookmark >= 0 ? int(d->order.indexOf(int(bookmark))) : -1;
    if (pos < 0) d->fail(QStringLiteral("%1中找不到该记录").arg(d->dsName()));
    d->cur = pos;
    d->bof = d->eof = false;
    d->fireScroll();
}

bool ClientDataSet::Locate(const QString& keyFields, const QVariant& values, LocateOptions options) {
    d->checkActive();
    if (!d->leaveEdit()) return false;
    QStringList names = splitNames(keyFields);
    if (names.isEmpty()) return false;
    QVector<Field*> fs;
    for (const QString& n : names)
        fs << &FieldByName(n);
    QVariantList wants;
    if (values.typeId() == QMetaType::QVariantList || values.typeId() == QMetaType::QStringList)
        wants = values.toList();
    else
        wants << values;
    if (wants.size() != fs.size())
        d->fail(QStringLiteral("定位的字段数（%1）与值的个数（%2）不一致").arg(fs.size()).arg(wants.size()));
    const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool partial = options & loPartialKey;
    auto matches = [&](const QVariant& have, const QVariant& want, const Field* f) {
        if (isNullValue(want)) return isNullValue(have);
        if (isNullValue(have)) return false;
        if (isNumericType(f->type_) && !partial) {
            bool ok = false;
            double w = want.toDouble(&ok);
            if (ok) return have.toDouble() == w;
        }
        if (f->type_ == FieldType::Boolean)
            return have.toBool() == coerceValue(want, FieldType::Boolean).toBool();
        if (f->type_ == FieldType::DateTime && want.typeId() == QMetaType::QDateTime)
            return have.toDateTime() == want.toDateTime();
        QString h = Field::valueToString(have, f->type_), w = want.toString();
        return partial ? h.startsWith(w, cs) : h.compare(w, cs) == 0;
    };
    for (int pos = 0; pos < d->order.size(); ++pos) {
        Impl::Ref r = d->refAt(pos);
        bool ok = true;
        for (int i = 0; i < fs.size() && ok; ++i)
            ok = matches(d->read(*fs[i], r), wants[i], fs[i]);
        if (ok) {
            d->cur = pos;
            d->bof = d->eof = false;
            d->fireScroll();
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- editing

namespace {
void beginInsert(ClientDataSet::Impl* d, bool append) {
    d->checkActive();
    if (!d->leaveEdit()) return;
    if (d->store->orphan) d->fail(QStringLiteral("主数据集没有当前记录，%1不能新增").arg(d->dsName()));
    d->prevRec = d->currentRecId();
    Record rec;
    rec.status = rsPending;
    rec.values = Row(d->store->defs.size());
    d->store->recs.push_back(rec);
    int id = int(d->store->recs.size()) - 1;
    d->editRec = id;
    d->editValues = Row(d->store->defs.size());
    d->editExtra = Row(d->extraCount);
    d->editCalcValid = false;
    d->modified = false;
    int pos;
    if (append || d->cur < 0) {
        pos = d->order.size();
        d->insertBefore = -1;
    } else {
        pos = d->cur;
        d->insertBefore = d->order[d->cur];
    }
    d->notify([pos](DataSetObserver* o) { o->rowAboutToBeInserted(pos); });
    d->order.insert(pos, id);
    d->positionsChanged();
    d->cur = pos;
    d->state = dsInsert;
    d->bof = d->eof = false;
    d->notify([pos](DataSetObserver* o) { o->rowInserted(pos); });
    try {
        d->q->OnNewRecord(*d->q);
    } catch (...) {
        d->q->Cancel();
        throw;
    }
    d->fireScroll();
}
} // namespace

void ClientDataSet::Append() {
    beginInsert(d.get(), true);
}
void ClientDataSet::Insert() {
    beginInsert(d.get(), false);
}

void ClientDataSet::Edit() {
    d->checkActive();
    if (d->editing()) return;
    if (d->order.isEmpty() || d->cur < 0) {
        Insert();
        return;
    }
    int id = d->order[d->cur];
    Record& r = d->store->recs[id];
    d->editRec = id;
    d->editValues = r.values;
    d->editExtra = r.extra;
    d->editCalcValid = r.calcValid;
    d->modified = false;
    d->state = dsEdit;
}

bool ClientDataSet::Modified() const {
    return d->editing() && d->modified;
}

void ClientDataSet::CheckBrowseMode() {
    if (!d->editing()) return;
    if (d->modified)
        Post();
    else
        Cancel();
}

void ClientDataSet::Post() {
    if (!d->editing()) return;
    // BeforePost and the required-field check; a failure goes to OnPostError, which may retry once
    // (after fixing the buffer) or abandon the post quietly with the edit kept.
    for (bool retried = false;; retried = true) {
        try {
            BeforePost(*this);
            d->checkRequired();
            break;
        } catch (const DataSetError& e) {
            if (!OnPostError) throw;
            const DataAction action = OnPostError(*this, e);
            if (action == DataAction::Fail || (action == DataAction::Retry && retried)) throw;
            if (action == DataAction::Abort || !d->editing()) return;
        }
    }
    Store& s = *d->store;
    int id = d->editRec;
    Record& r = s.recs[id];
    if (d->state == dsEdit) {
        bool changed = false;
        for (int i = 0; i < s.defs.size() && !changed; ++i)
            changed = !sameValue(r.values.value(i), d->editValues.value(i));
        if (changed) {
            if (r.status == rsUnmodified) {
                r.original = r.values;
                r.status = rsModified;
                r.seq = s.nextSeq++;
            }
            r.values = d->editValues;
            if (r.status == rsModified) {
                bool back = true;
                for (int i = 0; i < s.defs.size() && back; ++i)
                    back = sameValue(r.original.value(i), r.values.value(i));
                if (back) {
                    r.status = rsUnmodified;
                    r.original = Row();
                    r.seq = 0;
                }
            }
        }
        r.extra = d->editExtra;
        r.calcValid = false;
    } else {
        r.values = d->editValues;
        r.extra = d->editExtra;
        r.calcValid = false;
        r.status = rsInserted;
        r.seq = s.nextSeq++;
        int npos = d->insertBefore >= 0 ? int(s.natural.indexOf(d->insertBefore)) : -1;
        if (npos < 0)
            s.natural.append(id);
        else
            s.natural.insert(npos, id);
    }
    d->state = dsBrowse;
    d->editRec = -1;
    d->modified = false;
    d->editValues = Row();
    d->editExtra = Row();
    ++d->generation;
    d->reposition(id);
    AfterPost(*this);
}

void ClientDataSet::Cancel() {
    if (!d->editing()) return;
    if (d->state == dsEdit) {
        d->state = dsBrowse;
        d->editRec = -1;
        d->modified = false;
        d->editValues = Row();
        d->editExtra = Row();
        int row = d->cur;
        d->notify([row](DataSetObserver* o) { o->rowChanged(row); });
        return;
    }
    int id = d->editRec;
    d->state = dsBrowse;
    d->editRec = -1;
    d->modified = false;
    d->editValues = Row();
    d->editExtra = Row();
    d->store->recs[id].status = rsDead;
    d->store->recs[id].values = Row();
    d->store->dropNested(id);
    int pos = d->order.indexOf(id);
    if (pos >= 0) {
        d->notify([pos](DataSetObserver* o) { o->rowAboutToBeRemoved(pos); });
        d->order.remove(pos);
        d->positionsChanged();
        d->notify([pos](DataSetObserver* o) { o->rowRemoved(pos); });
    }
    int back = d->prevRec >= 0 ? int(d->order.indexOf(d->prevRec)) : -1;
    d->cur = back >= 0 ? back : (d->order.isEmpty() ? -1 : std::min(pos, int(d->order.size()) - 1));
    d->bof = d->order.isEmpty();
    d->eof = d->order.isEmpty();
    d->fireScroll();
}

void ClientDataSet::Delete() {
    d->checkActive();
    if (d->state == dsInsert) {
        Cancel();
        return;
    }
    if (d->order.isEmpty() || d->cur < 0) d->fail(QStringLiteral("%1为空，不能删除").arg(d->dsName()));
    BeforeDelete(*this);
    if (d->state == dsEdit) {
        d->state = dsBrowse;
        d->editRec = -1;
        d->modified = false;
        d->editValues = Row();
        d->editExtra = Row();
    }
    Store& s = *d->store;
    int id = d->order[d->cur];
    Record& r = s.recs[id];
    if (r.status == rsInserted) {
        r.status = rsDead;
        r.values = Row();
        r.extra = Row();
        s.dropNested(id);
        s.natural.removeOne(id);
    } else {
        if (r.status == rsUnmodified) r.original = r.values;
        r.status = rsDeleted;
        r.seq = s.nextSeq++;
    }
    int pos = d->cur;
    d->notify([pos](DataSetObserver* o) { o->rowAboutToBeRemoved(pos); });
    d->order.remove(pos);
    d->positionsChanged();
    d->notify([pos](DataSetObserver* o) { o->rowRemoved(pos); });
    d->cur = d->order.isEmpty() ? -1 : std::min(pos, int(d->order.size()) - 1);
    d->bof = d->eof = d->order.isEmpty();
    ++d->generation;
    AfterDelete(*this);
    d->fireScroll();
}

// ---------------------------------------------------------------- change log

int ClientDataSet::ChangeCount() const {
    return d->active && d->store ? d->store->changeCount() : 0;
}

UpdateStatus ClientDataSet::GetUpdateStatus() const {
    if (!d->active) return UpdateStatus::usUnmodified;
    int id = d->editing() ? d->editRec : d->currentRecId();
    if (id < 0) return UpdateStatus::usUnmodified;
    return updateStatusAt(d->order.indexOf(id));
}

UpdateStatus ClientDataSet::updateStatusAt(int row) const {
    if (!d->active || row < 0 || row >= d->order.size()) return UpdateStatus::usUnmodified;
    int id = d->order[row];
    switch (d->store->recs[id].status) {
    case rsModified:
        return UpdateStatus::usModified;
    case rsInserted:
    case rsPending:
        return UpdateStatus::usInserted;
    case rsDeleted:
        return UpdateStatus::usDeleted;
    default:
        return d->store->nestedHasChanges(id) ? UpdateStatus::usModified : UpdateStatus::usUnmodified;
    }
}

void ClientDataSet::CancelUpdates() {
    if (!d->active) return;
    if (d->editing()) Cancel();
    int keep = d->currentRecId();
    d->store->cancel();
    d->rebuildView(keep);
    d->rebuildChildren();
}

void ClientDataSet::MergeChangeLog() {
    if (!d->active) return;
    d->store->merge();
    ++d->generation;
}

void ClientDataSet::RevertRecord() {
    d->checkActive();
    if (d->editing()) Cancel();
    int id = d->currentRecId();
    if (id < 0) return;
    d->store->revertRecord(id);
    d->store->compact();
    d->rebuildView(id);
    d->rebuildChildren();
    d->fireScroll();
}

DeltaPacket ClientDataSet::Delta() const {
    if (!d->active || !d->store) return DeltaPacket();
    QVector<ChangeRef> refs;
    return d->buildDelta(d->store, &refs);
}

int ClientDataSet::ApplyUpdates(int maxErrors) {
    if (d->master) return d->root()->ApplyUpdates(maxErrors);
    d->checkActive();
    d->postAll();
    QVector<ChangeRef> refs;
    DeltaPacket delta = d->buildDelta(d->store, &refs);
    if (delta.changes.isEmpty()) return 0;
    if (!d->remote) d->fail(QStringLiteral("%1没有连接应用服务器，不能提交").arg(d->dsName()));
    Impl::assignPathsDeep(refs, delta, {});
    ApplyResult res = d->remote->applyUpdates(d->provider, d->commandText, delta, maxErrors);

    QVector<ChangeRef*> errorRefs;
    QSet<const ChangeRef*> rejected;
    for (const RowError& e : res.errors) {
        ChangeRef* r = Impl::resolvePath(refs, e.path, 0);
        errorRefs << r;
        if (r) rejected.insert(r);
    }
    int keep = d->currentRecId();
    QSet<Store*> touched;
    if (res.committed) Impl::mergeAccepted(refs, rejected, &touched);

    bool abort = false, reverted = false;
    for (int i = 0; i < res.errors.size(); ++i) {
        ChangeRef* ref = errorRefs[i];
        if (!ref || abort) continue;
        ClientDataSet* owner = d->ownerFor(*ref);
        auto handler = owner->OnReconcileError ? owner->OnReconcileError : OnReconcileError;
        ReconcileAction action = ReconcileAction::Skip;
        if (handler) {
            Record& rec = ref->store->recs[ref->rec];
            Row values = rec.status == rsDeleted ? rec.original : rec.values;
            Row extra;
            bool calcValid = false;
            Impl::OverrideGuard g(owner->d.get(), {&values, &extra, &calcValid}, owner->d->state);
            action = handler(*owner, res.errors[i].message, ref->kind);
        }
        switch (action) {
        case ReconcileAction::Abort:
            abort = true;
            break;
        case ReconcileAction::Merge:
            if (res.committed) ref->store->mergeRecord(ref->rec);
            break;
        case ReconcileAction::Cancel:
        case ReconcileAction::Refresh:
            if (res.committed) {
                ref->store->revertRecord(ref->rec);
                reverted = true;
            }
            break;
        default:
            break;
        }
    }
    for (Store* s : touched)
        s->compact();
    d->store->compact();
    ++d->generation;
    if (reverted) {
        d->rebuildView(keep);
        d->rebuildChildren();
    }
    return res.errorCount > 0 ? res.errorCount : int(res.errors.size());
}

// ---------------------------------------------------------------- filter and order

const QString& ClientDataSet::Filter() const {
    return d->filterText;
}

void ClientDataSet::SetFilter(const QString& expression) {
    if (expression == d->filterText) return;
    if (d->active && d->filtered) {
        if (!d->leaveEdit()) return;
        QString old = d->filterText;
        d->filterText = expression;
        try {
            d->parseFilter();
        } catch (...) {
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
    if (!on) d->filterExpr.reset();
    d->rebuildView(d->currentRecId());
    d->fireScroll();
}

const QString& ClientDataSet::IndexFieldNames() const {
    return d->indexFieldNames;
}

namespace {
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
        d->resolveSortKeys();
        throw;
    }
    d->rebuildView(d->currentRecId());
    d->fireScroll();
}
} // namespace

void ClientDataSet::SetIndexFieldNames(const QString& fields) {
    if (fields == d->indexFieldNames && d->indexName.isEmpty()) return;
    applyOrder(d.get(), fields, QString());
}

const QString& ClientDataSet::IndexName() const {
    return d->indexName;
}

void ClientDataSet::SetIndexName(const QString& name) {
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
    Field& f = FieldByName(fieldName);
    if (!d->active) return kind == AggregateKind::Count ? QVariant(0) : QVariant();
    double sum = 0;
    int count = 0;
    QVariant best;
    for (int row = 0; row < d->order.size(); ++row) {
        if (d->state == dsInsert && d->order[row] == d->editRec) continue;
        QVariant v = d->read(f, d->refAt(row));
        if (isNullValue(v)) continue;
        ++count;
        switch (kind) {
        case AggregateKind::Sum:
        case AggregateKind::Avg:
            sum += coerceValue(v, FieldType::Float).toDouble();
            break;
        case AggregateKind::Min:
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
        return count ? QVariant(sum) : QVariant();
    case AggregateKind::Avg:
        return count ? QVariant(sum / count) : QVariant();
    default:
        return best;
    }
}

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
