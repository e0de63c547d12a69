// Writing a dataset's change log: one statement per changed row, bound parameters only, the row
// found by the table's primary key (by all original values when the table has none). Each row
// runs under a savepoint, so a rejected row leaves no trace and the others go on. A text longer
// than its varchar(n) / char(n) column is refused on every backend, as PostgreSQL refuses it
// (SQLite would store it): blanks beyond the width are cut, anything else rejects the row.
#include "appserver/session.h"
#include "appserver/sessionrules.h"

#include <QHash>

namespace tarvik {

namespace {

const QString kStale = QStringLiteral("记录已被其他用户修改或删除");

struct TableInfo {
    QString name;                 // as the client gave it
    QString table;                // quoted
    QHash<QString, QString> cols; // lower-case name -> quoted column
    QHash<QString, int> widths;   // lower-case name -> characters a text column holds
    QStringList key;              // lower-case primary key columns
};

// The value as the column takes it; throws when it is longer than the column.
QVariant withinWidth(const QString& table, const QString& column, int width, const QVariant& value) {
    if (width <= 0 || value.typeId() != QMetaType::QString) return value;
    const QString text = value.toString();
    if (text.size() <= width) return value;
    const QList<uint> chars = text.toUcs4(); // the database counts characters, not UTF-16 units
    if (chars.size() <= width) return value;
    bool blanks = true;
    for (qsizetype i = width; i < chars.size() && blanks; ++i)
        blanks = chars[i] == ' ';
    if (blanks) return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), width);
    throw ServerError(QStringLiteral("字段 %1.%2 的值有 %3 个字符，超过了该列的宽度 %4，未写入。")
                          .arg(table, column)
                          .arg(chars.size())
                          .arg(width));
}

class Applier {
  public:
    Applier(Database& db, int maxErrors) : db_(db), maxErrors_(maxErrors) {}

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

        const QString sp = QStringLiteral("apply_%1").arg(depth);
        for (int i = 0; i < delta.changes.size() && !tooMany(); ++i) {
            const RowChange& ch = delta.changes[i];
            QVector<int> rowPath = path;
            rowPath << i;
            db_.savepoint(sp);
            try {
                if (ch.kind == RowChange::Delete) applyDetails(delta, ch, rowPath, depth);
                writeRow(info, delta, colOf, keyFields, ch);
                if (ch.kind != RowChange::Delete) applyDetails(delta, ch, rowPath, depth);
                db_.releaseSavepoint(sp);
            } catch (const Error& e) {
                db_.rollbackToSavepoint(sp);
                db_.releaseSavepoint(sp);
                result_.errors.push_back(RowError{rowPath, e.message()});
            }
        }
    }

    bool tooMany() const { return maxErrors_ >= 0 && result_.errors.size() > maxErrors_; }
    ApplyResult& result() { return result_; }

  private:
    const TableInfo& tableInfo(const QString& table) {
        const QString lower = table.toLower();
        auto it = tables_.find(lower);
        if (it != tables_.end()) return it.value();
        TableInfo info;
        info.name = table;
        info.table = db_.quoteIdentifier(table);
        const QVector<ColumnInfo> cols = db_.columns(table);
        if (cols.isEmpty()) throw ServerError(QStringLiteral("表 %1 不存在").arg(table));
        for (const ColumnInfo& c : cols) {
            if (!isPlainIdentifier(c.name)) continue;
            info.cols.insert(c.name.toLower(), db_.quoteIdentifier(c.name));
            FieldType type = FieldType::String;
            int size = 0, scale = 0;
            if (fieldTypeFromDeclared(c.declType, &type, &size, &scale) && size > 0 &&
                (type == FieldType::String || type == FieldType::FixedChar))
                info.widths.insert(c.name.toLower(), size);
        }
        for (const QString& k : db_.primaryKey(table))
            info.key << k.toLower();
        return tables_.insert(lower, info).value();
    }

    static QVariant bindable(const QVariant& v) {
        if (v.typeId() == QMetaType::Bool) return v.toBool() ? 1 : 0;
        return v;
    }

    void where(const RowChange& ch, const QVector<QString>& colOf, const QVector<int>& keyFields,
               QString* sql, QVariantList* values) {
        QStringList terms;
        for (int f : keyFields) {
            const QVariant old = f < ch.oldValues.size() ? ch.oldValues[f] : QVariant();
            if (old.isNull()) {
                terms << colOf[f] + QStringLiteral(" is null");
            } else {
                values->append(bindable(old));
                terms << QStringLiteral("%1 = ?%2").arg(colOf[f]).arg(values->size());
            }
        }
        *sql += QStringLiteral(" where ") + terms.join(QStringLiteral(" and "));
    }

    void writeRow(const TableInfo& info, const DeltaPacket& delta, const QVector<QString>& colOf,
                  const QVector<int>& keyFields, const RowChange& ch) {
        QString sql;
        QVariantList values;
        const int nf = int(delta.fields.size());
        auto newValue = [&](int f) {
            const QVariant v = bindable(f < ch.newValues.size() ? ch.newValues[f] : QVariant());
            const QString name = delta.fields[f].name.toLower();
            return withinWidth(info.name, name, info.widths.value(name), v);
        };
        auto isChanged = [&](int f) {
            if (f < ch.changed.size()) return bool(ch.changed[f]);
            if (ch.kind == RowChange::Insert) return f < ch.newValues.size() && !ch.newValues[f].isNull();
            const QVariant o = f < ch.oldValues.size() ? ch.oldValues[f] : QVariant();
            const QVariant n = f < ch.newValues.size() ? ch.newValues[f] : QVariant();
            return o.isNull() != n.isNull() || o != n;
        };
        switch (ch.kind) {
        case RowChange::Insert: {
            QStringList cols, marks;
            for (int f = 0; f < nf; ++f) {
                if (colOf[f].isEmpty() || !isChanged(f)) continue;
                cols << colOf[f];
                values.append(newValue(f));
                marks << QStringLiteral("?%1").arg(values.size());
            }
            sql = cols.isEmpty()
                      ? QStringLiteral("insert into %1 default values").arg(info.table)
                      : QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(info.table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
            db_.exec(sql, values);
            return;
        }
        case RowChange::Modify: {
            QStringList sets;
            for (int f = 0; f < nf; ++f) {
                if (colOf[f].isEmpty() || !isChanged(f)) continue;
                values.append(newValue(f));
                sets << QStringLiteral("%1 = ?%2").arg(colOf[f]).arg(values.size());
            }
            if (sets.isEmpty()) return;
            sql = QStringLiteral("update %1 set %2").arg(info.table, sets.join(QLatin1Char(',')));
            break;
        }
        case RowChange::Delete:
            sql = QStringLiteral("delete from %1").arg(info.table);
            break;
        }
        if (keyFields.isEmpty()) throw ServerError(QStringLiteral("无法确定要更新的记录"));
        where(ch, colOf, keyFields, &sql, &values);
        const qint64 n = db_.exec(sql, values);
        if (n == 0) throw ServerError(kStale);
        if (n > 1) throw ServerError(QStringLiteral("一次更新影响了 %1 条记录，已取消").arg(n));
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
    int maxErrors_;
    ApplyResult result_;
    QHash<QString, TableInfo> tables_;
};

} // namespace

QVector<ApplyResult> applyDeltas(Database& db, const QVector<DeltaTarget>& targets,
                                 const std::function<void(const QVector<ApplyResult>&)>& beforeCommit) {
    Transaction txn(db, true);
    QVector<ApplyResult> results;
    bool tooMany = false;
    for (const DeltaTarget& t : targets) {
        ApplyResult result;
        if (!tooMany) {
            // Once one delta has failed, nothing will be written: the others are not tried.
            Applier applier(db, t.maxErrors);
            applier.apply(t.table, *t.delta, {}, 0);
            tooMany = applier.tooMany();
            result = std::move(applier.result());
            result.errorCount = int(result.errors.size());
        }
        results << std::move(result);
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
