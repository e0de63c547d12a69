// Writing a dataset's change log: one statement per changed row, bound parameters only, the row
// found by the table's primary key (by all original values when the table has none). A changed
// row is found by its key and the values it had, as read, in the columns it changes, a deleted row
// by those of every column read but its blobs: a row that another workstation changed there since,
// or deleted, is found nowhere and refuses the whole save (nothing of it is written), so that no
// save silently overwrites or deletes another's work. Statements
// are prepared once per shape of row and run for every row of that shape. The rows first go in
// one after another under one savepoint; when one is refused, the apply is undone to it and run
// again with each row under a savepoint of its own, so a rejected row leaves no trace and the
// others go on. In the first pass the rows may go to the database many at once (on PostgreSQL in
// libpq's pipeline, see Statement::runLater). A text longer
// than its varchar(n) / char(n) column is refused on every backend, as PostgreSQL refuses it
// (SQLite would store it): blanks beyond the width are cut, anything else rejects the row.
#include "appserver/backend/refusals.h"
#include "appserver/session.h"
#include "appserver/sessionrules.h"
#include "appserver/statementrows.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <map>

namespace tarvik {

namespace {

const QString kStale = QStringLiteral("记录已被其他用户修改或删除");

// A row changed or deleted by another workstation since it was read: it refuses the whole save,
// whatever number of refused rows the save allows.
class StaleRow : public ServerError {
  public:
    StaleRow() : ServerError(kStale) {}
};

// Two values as a client reads them are the same (a number may come as an integer or a double).
bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    const auto isNumber = [](const QVariant& v) {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            return true;
        default:
            return false;
        }
    };
    if (isNumber(a) && isNumber(b)) return a.toDouble() == b.toDouble();
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime();
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    return a.toString() == b.toString();
}

struct TableInfo {
    QString name;                 // as the client gave it
    QString table;                // quoted
    QHash<QString, QString> cols; // lower-case name -> quoted column
    QHash<QString, int> widths;   // lower-case name -> characters a text column holds
    QSet<QString> numeric;        // lower-case names of the columns that hold numbers
    QStringList key;              // lower-case primary key columns
};

// The value as the column takes it; throws when it is longer than the column, or a text that is
// no number meant for a column of numbers (PostgreSQL refuses it; SQLite would store it).
QVariant withinWidth(const QString& table, const QString& column, int width, bool numeric,
                     const QVariant& value) {
    if (value.typeId() != QMetaType::QString) return value;
    if (numeric) {
        const QString text = value.toString().trimmed();
        bool ok = text.isEmpty();
        if (!ok) text.toDouble(&ok);
        if (!ok) throw ServerError(NotANumberRefusal(table, column, value.toString()));
        return value;
    }
    if (width <= 0) return value;
    const QString text = value.toString();
    if (text.size() <= width) return value;
    const QList<uint> chars = text.toUcs4(); // the database counts characters, not UTF-16 units
    if (chars.size() <= width) return value;
    bool blanks = true;
    for (qsizetype i = width; i < chars.size() && blanks; ++i)
        blanks = chars[i] == ' ';
    if (blanks) return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), width);
    throw ServerError(WidthRefusal(table, column, chars.size(), width));
}

// The statements of one apply, prepared once per table, kind of change and set of columns, and
// run again for every row of the same shape: a save of many rows prepares a handful of statements.
class RowStatements {
  public:
    // One shape of row change: the statement and, in its parameter order, the field each value
    // is taken from (old values where the row is found, new values where it is written).
    struct Prepared {
        std::unique_ptr<Statement> statement;
        QVector<int> newFields;
        QVector<int> oldFields;
    };
    // The prepared statements of one table read through one list of fields, by row shape (nodes
    // stay where they are as others are added).
    using Shapes = std::map<QByteArray, Prepared>;

    Shapes& shapes(const QString& table, const QVector<FieldDef>& fields) {
        QByteArray layout = table.toLower().toUtf8();
        for (const FieldDef& f : fields)
            layout += '\0' + f.name.toLower().toUtf8();
        return layouts_[layout];
    }

  private:
    std::map<QByteArray, Shapes> layouts_;
};

class Applier {
  public:
    // perRow: every row under a savepoint of its own, its error reported and the others going on;
    // else the first error ends the apply (the caller then runs it again row by row).
    Applier(Database& db, RowStatements& statements, QHash<QString, TableInfo>& tables, int maxErrors,
            bool perRow)
        : db_(db), statements_(statements), tables_(tables), maxErrors_(maxErrors), perRow_(perRow) {}

    void apply(const QString& table, const DeltaPacket& delta, const QVector<int>& path, int depth) {
        const TableInfo& info = tableInfo(table);
        // Field index -> quoted column; fields the table does not have (calculated, lookup, joined
        // from elsewhere, nested) are not written.
        QVector<QString> colOf(delta.fields.size());
        bool anyColumn = false;
        for (int f = 0; f < delta.fields.size(); ++f) {
            if (delta.fields[f].type == FieldType::DataSet) continue;
            colOf[f] = info.cols.value(delta.fields[f].name.toLower());
            anyColumn = anyColumn || !colOf[f].isEmpty();
        }
        // A change log none of whose fields the table has was meant for another table.
        if (!anyColumn && !delta.changes.isEmpty())
            throw ServerError(QStringLiteral("数据包中没有表 %1 的字段").arg(table));
        QVector<int> keyFields;
        for (const QString& k : info.key) {
            int found = -1;
            for (int f = 0; f < delta.fields.size(); ++f)
                if (!colOf[f].isEmpty() && delta.fields[f].name.compare(k, Qt::CaseInsensitive) == 0)
                    found = f;
            if (found < 0) {
                keyFields.clear();
                break;
            }
            keyFields << found;
        }
        // Without a primary key the row is found by its original values, except those that
        // clients read as null.
        if (keyFields.isEmpty())
            for (int f = 0; f < delta.fields.size(); ++f)
                if (!colOf[f].isEmpty() && !isHiddenColumn(table, delta.fields[f].name)) keyFields << f;

        // A keyed row is also found by the values it had in the columns a change writes, a deleted
        // one by those of every column read but its blobs (the stored passwords excepted, which
        // clients read as null).
        QVector<bool> checked(delta.fields.size(), false);
        if (!info.key.isEmpty() && keyFields.size() == info.key.size())
            for (int f = 0; f < delta.fields.size(); ++f)
                checked[f] = !colOf[f].isEmpty() && !keyFields.contains(f) &&
                             !isHiddenColumn(table, delta.fields[f].name);
        QVector<bool> checkedOnDelete = checked;
        for (int f = 0; f < delta.fields.size(); ++f)
            checkedOnDelete[f] = checkedOnDelete[f] && delta.fields[f].type != FieldType::Blob;

        const Target target{info,    delta,           colOf, keyFields,
                            checked, checkedOnDelete, statements_.shapes(table, delta.fields)};
        const QString sp = QStringLiteral("apply_%1").arg(depth);
        for (int i = 0; i < delta.changes.size() && !tooMany(); ++i) {
            const RowChange& ch = delta.changes[i];
            QVector<int> rowPath = path;
            rowPath << i;
            if (!perRow_) {
                writeWithDetails(target, ch, rowPath, depth);
                continue;
            }
            db_.savepoint(sp);
            try {
                writeWithDetails(target, ch, rowPath, depth);
                db_.releaseSavepoint(sp);
            } catch (const Error& e) {
                db_.rollbackToSavepoint(sp);
                db_.releaseSavepoint(sp);
                result_.errors.push_back(RowError{rowPath, e.message()});
                stale_ = stale_ || dynamic_cast<const StaleRow*>(&e);
            }
        }
    }

    bool tooMany() const { return maxErrors_ >= 0 && result_.errors.size() > maxErrors_; }
    // A row was changed or deleted by another workstation since it was read.
    bool stale() const { return stale_; }
    ApplyResult& result() { return result_; }

  private:
    // What every row of one change log is written with.
    struct Target {
        const TableInfo& info;
        const DeltaPacket& delta;
        const QVector<QString>& colOf;
        const QVector<int>& keyFields;
        const QVector<bool>& checked;         // fields whose old value finds a changed row
        const QVector<bool>& checkedOnDelete; // fields whose old value finds a deleted row
        RowStatements::Shapes& shapes;
    };

    void writeWithDetails(const Target& t, const RowChange& ch, const QVector<int>& rowPath, int depth) {
        if (ch.kind == RowChange::Delete) applyDetails(t.delta, ch, rowPath, depth);
        writeRow(t, ch);
        if (ch.kind != RowChange::Delete) applyDetails(t.delta, ch, rowPath, depth);
    }

    const TableInfo& tableInfo(const QString& table) {
        const QString lower = table.toLower();
        auto it = tables_.find(lower);
        if (it != tables_.end()) return it.value();
        TableInfo info;
        info.name = table;
        info.table = db_.quoteIdentifier(table);
        const QVector<ColumnInfo> cols = db_.columns(table);
        if (cols.isEmpty()) throw ServerError(QStringLiteral("表 %1 不存在").arg(table));
        std::vector<const ColumnInfo*> key;
        for (const ColumnInfo& c : cols) {
            if (c.keyOrder > 0) key.push_back(&c);
            if (!isPlainIdentifier(c.name)) continue;
            info.cols.insert(c.name.toLower(), db_.quoteIdentifier(c.name));
            FieldType type = FieldType::String;
            int size = 0, scale = 0;
            if (!fieldTypeFromDeclared(c.declType, &type, &size, &scale)) continue;
            if (size > 0 && (type == FieldType::String || type == FieldType::FixedChar))
                info.widths.insert(c.name.toLower(), size);
            if (isNumericType(type)) info.numeric.insert(c.name.toLower());
        }
        std::sort(key.begin(), key.end(), [](auto* a, auto* b) { return a->keyOrder < b->keyOrder; });
        for (const ColumnInfo* k : key)
            info.key << k->name.toLower();
        return tables_.insert(lower, info).value();
    }

    static QVariant bindable(const QVariant& v) {
        if (v.typeId() == QMetaType::Bool) return v.toBool() ? 1 : 0;
        return v;
    }

    static bool isChanged(const RowChange& ch, int f) {
        if (f < ch.changed.size()) return bool(ch.changed[f]);
        if (ch.kind == RowChange::Insert) return f < ch.newValues.size() && !ch.newValues[f].isNull();
        const QVariant o = f < ch.oldValues.size() ? ch.oldValues[f] : QVariant();
        const QVariant n = f < ch.newValues.size() ? ch.newValues[f] : QVariant();
        return o.isNull() != n.isNull() || o != n;
    }
    static const QVariant& oldValue(const RowChange& ch, int f) {
        static const QVariant none;
        return f < ch.oldValues.size() ? ch.oldValues[f] : none;
    }

    // The row's shape: its kind, the fields it writes, the key fields whose old value is null
    // (found by "is null") and the written fields whose old value finds the row (null or a value);
    // rows of one shape share one statement. The last byte marks a change found by its key alone.
    static constexpr char kWritten = 0x10, kKeyNull = 0x01, kKeyValue = 0x02, kWasNull = 0x04,
                          kWasValue = 0x08;
    static QByteArray shapeOf(const Target& t, const RowChange& ch) {
        const int nf = int(t.delta.fields.size());
        QByteArray shape(nf + 2, '\0');
        shape[0] = char('0' + int(ch.kind));
        if (ch.kind != RowChange::Delete)
            for (int f = 0; f < nf; ++f)
                if (!t.colOf[f].isEmpty() && isChanged(ch, f)) shape[f + 1] = kWritten;
        if (ch.kind != RowChange::Insert)
            for (int f : t.keyFields)
                shape[f + 1] = char(shape[f + 1] | (oldValue(ch, f).isNull() ? kKeyNull : kKeyValue));
        const auto wasRead = [&](int f) {
            shape[f + 1] = char(shape[f + 1] | (oldValue(ch, f).isNull() ? kWasNull : kWasValue));
        };
        if (ch.kind == RowChange::Modify)
            for (int f = 0; f < nf; ++f)
                if ((shape[f + 1] & kWritten) && t.checked[f]) wasRead(f);
        // A row another workstation changed since it was read is not deleted either.
        if (ch.kind == RowChange::Delete)
            for (int f = 0; f < nf && f < ch.oldValues.size(); ++f)
                if (t.checkedOnDelete[f]) wasRead(f);
        return shape;
    }
    static bool findsByOldValues(const QByteArray& shape) {
        for (qsizetype i = 1; i + 1 < shape.size(); ++i)
            if (shape[i] & (kWasNull | kWasValue)) return true;
        return false;
    }
    // The shape of the same change found by its key alone.
    static QByteArray byKeyAlone(QByteArray shape) {
        for (qsizetype i = 1; i + 1 < shape.size(); ++i)
            shape[i] = char(shape[i] & ~(kWasNull | kWasValue));
        shape[shape.size() - 1] = 'k';
        return shape;
    }

    // The statement for rows of this shape, made on first use.
    RowStatements::Prepared* statementFor(const Target& t, const RowChange& ch, const QByteArray& shape) {
        auto it = t.shapes.find(shape);
        if (it != t.shapes.end()) return &it->second;
        RowStatements::Prepared p;
        QString sql;
        int n = 0;
        const int nf = int(t.delta.fields.size());
        switch (ch.kind) {
        case RowChange::Insert: {
            QStringList cols, marks;
            for (int f = 0; f < nf; ++f) {
                if (!(shape[f + 1] & kWritten)) continue;
                cols << t.colOf[f];
                p.newFields << f;
                marks << QStringLiteral("?%1").arg(++n);
            }
            sql = cols.isEmpty()
                      ? QStringLiteral("insert into %1 default values").arg(t.info.table)
                      : QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(t.info.table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
            break;
        }
        case RowChange::Modify: {
            QStringList sets;
            for (int f = 0; f < nf; ++f) {
                if (!(shape[f + 1] & kWritten)) continue;
                p.newFields << f;
                sets << QStringLiteral("%1 = ?%2").arg(t.colOf[f]).arg(++n);
            }
            if (sets.isEmpty()) return nullptr; // nothing to write
            sql = QStringLiteral("update %1 set %2").arg(t.info.table, sets.join(QLatin1Char(',')));
            break;
        }
        case RowChange::Delete:
            sql = QStringLiteral("delete from %1").arg(t.info.table);
            break;
        }
        if (ch.kind != RowChange::Insert) {
            if (t.keyFields.isEmpty()) throw ServerError(QStringLiteral("无法确定要更新的记录"));
            QStringList terms;
            for (int f : t.keyFields) {
                if (shape[f + 1] & kKeyNull) {
                    terms << t.colOf[f] + QStringLiteral(" is null");
                } else {
                    p.oldFields << f;
                    terms << QStringLiteral("%1 = ?%2").arg(t.colOf[f]).arg(++n);
                }
            }
            for (int f = 0; f < nf; ++f) {
                if (shape[f + 1] & kWasNull) {
                    terms << t.colOf[f] + QStringLiteral(" is null");
                } else if (shape[f + 1] & kWasValue) {
                    p.oldFields << f;
                    terms << QStringLiteral("%1 = ?%2").arg(t.colOf[f]).arg(++n);
                }
            }
            sql += QStringLiteral(" where ") + terms.join(QStringLiteral(" and "));
        }
        p.statement = db_.prepare(sql);
        return &t.shapes.emplace(shape, std::move(p)).first->second;
    }

    void bindRow(const Target& t, const RowChange& ch, RowStatements::Prepared& p) {
        Statement& st = *p.statement;
        st.reset();
        int n = 0;
        for (int f : p.newFields) {
            const QVariant v = bindable(f < ch.newValues.size() ? ch.newValues[f] : QVariant());
            const QString name = t.delta.fields[f].name.toLower();
            st.bind(++n, withinWidth(t.info.name, name, t.info.widths.value(name),
                                     t.info.numeric.contains(name), v));
        }
        for (int f : p.oldFields)
            st.bind(++n, bindable(oldValue(ch, f)));
    }

    // A change its old values found nowhere: the row as it is now, read by its key as a client
    // reads it (locked until the save ends). When the columns the change writes (a delete: every
    // column it was found by) still hold what the client read (a value stored in another spelling
    // than the client sends it back, as a date without its time, reads the same) or what a change
    // writes, the row is written (or deleted) by its key alone.
    // Answers the rows written.
    qint64 writeIfUnchanged(const Target& t, const RowChange& ch, const QByteArray& shape) {
        const int nf = int(t.delta.fields.size());
        QStringList cols, terms;
        QVector<int> fields;
        QVariantList keyValues;
        for (int f = 0; f < nf; ++f)
            if (shape[f + 1] & (kWasNull | kWasValue)) {
                cols << t.colOf[f];
                fields << f;
            }
        for (int f : t.keyFields) {
            if (oldValue(ch, f).isNull()) {
                terms << t.colOf[f] + QStringLiteral(" is null");
            } else {
                keyValues << bindable(oldValue(ch, f));
                terms << QStringLiteral("%1 = ?%2").arg(t.colOf[f]).arg(keyValues.size());
            }
        }
        QString sql =
            QStringLiteral("select %1 from %2 where %3")
                .arg(cols.join(QLatin1Char(',')), t.info.table, terms.join(QStringLiteral(" and ")));
        if (db_.dialect() == QLatin1String("postgres")) sql += QStringLiteral(" for update");
        auto select = db_.prepare(sql);
        for (int i = 0; i < keyValues.size(); ++i)
            select->bind(i + 1, keyValues[i]);
        const DataPacket now = readPacket(db_, *select, t.info.name);
        if (now.rows.size() != 1) return now.rows.size();
        const Row& row = now.rows[0];
        // A column that holds the value the change writes already loses nothing (the save's own
        // server rule may have written it, as a plan's amounts after its lines).
        for (int i = 0; i < fields.size(); ++i) {
            const int f = fields[i];
            if (i >= row.size()) return 0;
            if (sameValue(row[i], oldValue(ch, f))) continue;
            if (ch.kind == RowChange::Delete ||
                !sameValue(row[i], f < ch.newValues.size() ? ch.newValues[f] : QVariant()))
                return 0;
        }
        RowStatements::Prepared* p = statementFor(t, ch, byKeyAlone(shape));
        bindRow(t, ch, *p);
        Statement& st = *p->statement;
        while (st.step()) {
        }
        const qint64 changed = st.changes();
        st.reset();
        return changed;
    }

    void writeRow(const Target& t, const RowChange& ch) {
        const QByteArray shape = shapeOf(t, ch);
        RowStatements::Prepared* p = statementFor(t, ch, shape);
        if (!p) return;
        bindRow(t, ch, *p);
        Statement& st = *p->statement;
        const RowChange::Kind kind = ch.kind;
        const auto check = [kind](qint64 changed) {
            if (kind == RowChange::Insert) return;
            if (changed == 0) throw StaleRow();
            if (changed > 1)
                throw ServerError(QStringLiteral("一次更新影响了 %1 条记录，已取消").arg(changed));
        };
        if (perRow_) {
            while (st.step()) {
            }
            qint64 changed = st.changes();
            st.reset();
            if (changed == 0 && findsByOldValues(shape)) changed = writeIfUnchanged(t, ch, shape);
            return check(changed);
        }
        // Straight on, the rows may go to the database many at a time: a refusal among them is heard
        // by the end of the pass at the latest (applyDeltas), and the pass is then run again row by row.
        st.runLater(check);
        st.reset();
    }

    void applyDetails(const DeltaPacket& master, const RowChange& ch, const QVector<int>& rowPath,
                      int depth) {
        // A rejected detail row is reported as [.., master change, details slot, detail change], the
        // slot being its index in RowChange::details: two nested fields of one master stay apart.
        for (int slot = 0; slot < ch.details.size(); ++slot) {
            const NestedDelta& nd = ch.details[slot];
            if (!nd.delta || nd.delta->changes.isEmpty()) continue;
            QString table = nd.delta->tableName;
            if (table.isEmpty() && nd.fieldIndex >= 0 && nd.fieldIndex < master.fields.size())
                table = master.fields[nd.fieldIndex].name;
            if (table.isEmpty() || !isPlainIdentifier(table))
                throw ServerError(QStringLiteral("无法确定明细要更新的表"));
            QVector<int> slotPath = rowPath;
            slotPath << slot;
            apply(table, *nd.delta, slotPath, depth + 1);
        }
    }

    Database& db_;
    RowStatements& statements_;
    QHash<QString, TableInfo>& tables_;
    int maxErrors_;
    bool perRow_;
    bool stale_ = false;
    ApplyResult result_;
};

} // namespace

QVector<ApplyResult> applyDeltas(Database& db, const QVector<DeltaTarget>& targets,
                                 const std::function<void(const QVector<ApplyResult>&)>& beforeCommit) {
    Transaction txn(db, true);
    RowStatements statements;
    QHash<QString, TableInfo> tables;
    QVector<ApplyResult> results;
    // First every row straight on, under one savepoint: a save whose rows all go in needs no more.
    const QString whole = QStringLiteral("apply_all");
    bool straight = false;
    db.savepoint(whole);
    try {
        for (const DeltaTarget& t : targets) {
            Applier applier(db, statements, tables, t.maxErrors, false);
            applier.apply(t.table, *t.delta, {}, 0);
        }
        db.runQueued();
        db.releaseSavepoint(whole);
        results.resize(targets.size());
        straight = true;
    } catch (const Error&) {
        // A row was refused: everything again row by row, each under a savepoint of its own, so
        // that the refused rows are reported and the others written as maxErrors allows.
        db.rollbackToSavepoint(whole);
        db.releaseSavepoint(whole);
    }
    bool tooMany = false;
    if (!straight) {
        for (const DeltaTarget& t : targets) {
            ApplyResult result;
            if (!tooMany) {
                // Once one delta has failed, nothing will be written: the others are not tried.
                Applier applier(db, statements, tables, t.maxErrors, true);
                applier.apply(t.table, *t.delta, {}, 0);
                // A stale row refuses the whole save, whatever the allowance.
                tooMany = applier.tooMany() || applier.stale();
                result = std::move(applier.result());
                result.errorCount = int(result.errors.size());
            }
            results << std::move(result);
        }
    }
    for (ApplyResult& r : results)
        r.committed = !tooMany;
    if (tooMany) {
        txn.rollback();
    } else {
        if (beforeCommit) beforeCommit(results);
        txn.commit();
    }
    return results;
}

ApplyResult applyDelta(Database& db, const QString& table, const DeltaPacket& delta, int maxErrors) {
    return applyDeltas(db, {DeltaTarget{table, &delta, maxErrors}}).first();
}

} // namespace tarvik
