#pragma once

// Private to the dataset: the record store of a dataset (rows, their original values and change
// status), the sort keys of its indexes, and the references a delta keeps to its rows.

#include "platform/data/clientdataset.h"
#include "platform/data/connection.h"
#include "platform/data/filterexpr.h"
#include "platform/data/rowcells.h"
#include "platform/data/rowstream.h"
#include "platform/data/untypedcolumn.h"
#include "platform/data/variantkind.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <limits>
#include <vector>

namespace tarvik {
namespace cdsimpl {

enum RecStatus : quint8 { rsUnmodified, rsModified, rsInserted, rsDeleted, rsDead, rsPending };

constexpr quint32 kNoCell = std::numeric_limits<quint32>::max();

struct Record {
    // The data columns: the row `cell` of the store's cells while the record is as read from a
    // list, else (edited, inserted, or read from a packet) `values`, which then shares its row with
    // the packet it came from until edited. Read and write them through the store.
    Row values;
    Row extra;    // calculated / internal-calc slots
    Row original; // data columns as read, for modified and deleted rows
    quint32 cell = kNoCell;
    quint32 seq = 0;
    quint8 status = rsUnmodified;
    bool calcValid = false;
};

inline bool isLive(quint8 s) {
    return s == rsUnmodified || s == rsModified || s == rsInserted;
}

inline bool isNullValue(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

inline bool sameValue(const QVariant& a, const QVariant& b) {
    bool na = isNullValue(a), nb = isNullValue(b);
    if (na || nb) return na == nb;
    if (a.typeId() == qMetaTypeId<DataPacket>() || b.typeId() == qMetaTypeId<DataPacket>()) return true;
    return a == b;
}

// Order of two values in an index: nulls first, numbers by value, text as plain text.
inline int compareValues(const QVariant& a, const QVariant& b, Qt::CaseSensitivity cs = Qt::CaseSensitive) {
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

inline QStringList splitNames(const QString& s) {
    QStringList out;
    for (const QString& p : s.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QString t = p.trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

inline bool containsName(const QStringList& list, const QString& name) {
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
    std::shared_ptr<RowCells> cells; // rows as read from a list (see Record)
    quint32 nextSeq = 1;
    bool orphan = false; // the details of no master row: read-only and empty
    QHash<qint64, StorePtr> nested;

    static qint64 nestedKey(int rec, int col) { return (qint64(rec) << 16) | col; }

    // A record's data value, its data row, and its row replaced.
    QVariant valueOf(const Record& r, int col) const {
        return r.cell != kNoCell ? cells->value(r.cell, col) : r.values.value(col);
    }
    Row rowOf(const Record& r) const { return r.cell != kNoCell ? cells->row(r.cell) : r.values; }
    static void setRow(Record& r, Row values) {
        r.values = std::move(values);
        r.cell = kNoCell;
    }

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
        cells.reset();
        nested.clear();
        nextSeq = 1;
    }

    StorePtr nestedStore(int rec, int col) {
        qint64 key = nestedKey(rec, col);
        auto it = nested.find(key);
        if (it != nested.end()) return it.value();
        auto s = std::make_shared<Store>();
        DataPacket p;
        QVariant v = valueOf(recs[rec], col);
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
            setRow(r, Row());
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
            setRow(r, r.original);
            r.original = Row();
            r.status = rsUnmodified;
            r.seq = 0;
            r.calcValid = false;
            cancelNested(id);
            break;
        case rsInserted:
            r.status = rsDead;
            setRow(r, Row());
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
            Row row = rowOf(r);
            if (!nested.isEmpty())
                for (int c = 0; c < defs.size(); ++c)
                    if (auto s = findNested(id, c)) row[c] = QVariant::fromValue(s->toPacket());
            p.rows.append(row);
        }
        return p;
    }
};

// Fills a new store with a list as it arrives: rows are decoded straight into the store's cells
// (or, handed over as rows, go into their records). The records of cell rows are made when the list
// is in (or before a row handed over joins them), all in one vector of the list's size: made part by
// part, the vector grew by doubling, moving every record made so far and holding old and new at once.
class StoreSink : public RowSink {
  public:
    void begin(const QVector<FieldDef>& fields, const QString& tableName) override {
        store_ = std::make_shared<Store>();
        store_->defs = fields;
        store_->tableName = tableName;
        store_->cells = std::make_shared<RowCells>(int(fields.size()));
        taken_ = 0;
    }
    void append(Row&& row) override {
        takeCells();
        if (row.size() != store_->defs.size()) row.resize(store_->defs.size());
        const int id = int(store_->recs.size());
        store_->recs.emplace_back().values = std::move(row);
        store_->natural.push_back(id);
    }
    RowCells* cells() override { return store_->cells.get(); }
    void appended() override {} // the records wait for the list's end (takeCells)
    void settle(int column, const FieldDef& def) override {
        takeCells();
        store_->defs[column] = def;
        RowCells& cells = *store_->cells;
        for (Record& r : store_->recs) {
            if (r.cell == kNoCell) {
                r.values[column] = UntypedColumn::convert(r.values[column], def.type);
                continue;
            }
            const QVariant v = cells.value(r.cell, column);
            const QVariant c = UntypedColumn::convert(v, def.type);
            if (c.typeId() != v.typeId()) cells.replace(r.cell, column, c);
        }
    }
    void end() override { takeCells(); }
    StorePtr take() {
        if (store_) takeCells();
        return std::move(store_);
    }

  private:
    // Gives each cell row that has no record yet its record, after the records there are.
    void takeCells() {
        const quint32 n = store_->cells->size();
        if (n <= taken_) return;
        std::vector<Record>& recs = store_->recs;
        const size_t first = recs.size(), add = size_t(n - taken_);
        if (recs.capacity() < first + add) recs.reserve(std::max(first + add, 2 * recs.capacity()));
        QVector<int>& natural = store_->natural;
        if (natural.capacity() < qsizetype(first + add))
            natural.reserve(std::max(qsizetype(first + add), 2 * natural.capacity()));
        for (size_t i = 0; i < add; ++i) {
            recs.emplace_back().cell = taken_++;
            natural.push_back(int(first + i));
        }
    }

    StorePtr store_;
    quint32 taken_ = 0; // cell rows that have their record
};

// Where each change of a delta came from, to merge or keep it after the server answered.
struct ChangeRef {
    StorePtr store;
    int rec = -1;
    RowChange::Kind kind = RowChange::Modify;
    QVector<int> path; // field path from the root dataset: (DataSet column) per nesting level
    QVector<QVector<ChangeRef>> details; // parallel to RowChange::details
};

} // namespace cdsimpl
} // namespace tarvik
