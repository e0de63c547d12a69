#include "appserver/backend/postgres/pgdatabase_impl.h"

#include <QHash>
#include <QSet>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tarvik {

namespace {

// Table descriptions read on any connection of the process, for the schema generation they were
// read under; keyed by the database and search path, then the table.
struct SharedDescriptions {
    std::mutex mutex;
    quint64 generation = 0;
    QHash<QString, bool> exists;
    QHash<QString, QVector<ColumnInfo>> columns;
    // The names of relations and of their columns by number, keyed by the database and search
    // path, then the relation's number.
    QHash<QString, QString> relations;
    QHash<QString, QHash<int, QString>> attributes;
    // Under the mutex: empties what an earlier generation read.
    void settle() {
        const quint64 now = pg::g_schemaGeneration.load();
        if (generation == now) return;
        generation = now;
        exists.clear();
        columns.clear();
        relations.clear();
        attributes.clear();
        readAhead.clear();
    }
    // Keys being read now, by the map they are read for.
    QSet<QString> reading[4];
    // The scopes whose every table was read ahead in this generation, or is being read.
    QSet<QString> readAhead;
    std::condition_variable readDone;
    // The description kept under key in one of the maps above, else read (outside the mutex) and
    // kept, unless a schema changed while it was read. While another connection reads the same
    // one, this one waits for it instead of reading it as well (at a server's start every connection
    // asks for the first lists' descriptions at once).
    template <class T, class Read>
    T kept(QHash<QString, T>& map, QSet<QString>& inFlight, const QString& key, Read read) {
        quint64 seen = 0;
        {
            std::unique_lock lock(mutex);
            for (;;) {
                settle();
                if (auto it = map.constFind(key); it != map.constEnd()) return *it;
                if (!inFlight.contains(key)) break;
                readDone.wait_for(lock, std::chrono::milliseconds(50));
            }
            inFlight.insert(key);
            seen = generation;
        }
        const auto done = [&] {
            inFlight.remove(key);
            readDone.notify_all();
        };
        T value;
        try {
            value = read();
        } catch (...) {
            std::lock_guard lock(mutex);
            done();
            throw;
        }
        std::lock_guard lock(mutex);
        done();
        settle();
        if (generation == seen) map.insert(key, value);
        return value;
    }
};
SharedDescriptions& sharedDescriptions() {
    static SharedDescriptions d;
    return d;
}

} // namespace

QString PgDatabase::descriptionKey(const QString& table) const {
    return scopeKey_ + QChar(0) + table.toLower();
}

bool PgDatabase::tableExists(const QString& table) {
    if (!descriptionsShared()) return readTableExists(table);
    SharedDescriptions& shared = sharedDescriptions();
    return shared.kept(shared.exists, shared.reading[0], descriptionKey(table),
                       [&] { return readTableExists(table); });
}

QVector<ColumnInfo> PgDatabase::columns(const QString& table) {
    if (!descriptionsShared()) return readTableColumns(table);
    SharedDescriptions& shared = sharedDescriptions();
    return shared.kept(shared.columns, shared.reading[1], descriptionKey(table),
                       [&] { return readTableColumns(table); });
}

void PgDatabase::readDescriptionsAhead() {
    if (!descriptionsShared()) return;
    SharedDescriptions& shared = sharedDescriptions();
    quint64 seen = 0;
    {
        std::lock_guard lock(shared.mutex);
        shared.settle();
        if (shared.readAhead.contains(scopeKey_)) return;
        shared.readAhead.insert(scopeKey_);
        seen = shared.generation;
    }
    // Every relation on the search path with its columns (dropped ones too: a result column names
    // its origin by number), as readTableExists, readTableColumns and attributeName read them one
    // by one.
    auto st = query(QStringLiteral(
        "select c.oid::bigint, c.relname::text, a.attnum::int, a.attname::text, a.attisdropped, "
        " format_type(a.atttypid, a.atttypmod), a.attnotnull, "
        " coalesce(array_position(string_to_array(pk.indkey::text, ' ')::int2[], a.attnum), 0) "
        "from pg_class c join pg_namespace n on n.oid = c.relnamespace "
        " join pg_attribute a on a.attrelid = c.oid "
        " left join pg_index pk on pk.indrelid = c.oid and pk.indisprimary "
        "where n.nspname = any (current_schemas(false)) and c.relkind in ('r', 'v', 'p', 'm', 'f') "
        " and a.attnum > 0 order by c.oid, a.attnum"));
    QHash<qint64, QString> names;
    QHash<qint64, QHash<int, QString>> attributes;
    QHash<qint64, QVector<ColumnInfo>> columns;
    QHash<QString, int> tablesNamed; // a name that two schemas hold is read as before, on its own
    while (st->step()) {
        const qint64 oid = st->intValue(0);
        if (!names.contains(oid)) {
            names.insert(oid, st->textValue(1));
            ++tablesNamed[st->textValue(1).toLower()];
        }
        attributes[oid].insert(int(st->intValue(2)), st->textValue(3));
        if (st->intValue(4) != 0) continue;
        ColumnInfo c;
        c.name = st->textValue(3);
        c.declType = st->textValue(5);
        c.notNull = st->intValue(6) != 0;
        c.keyOrder = int(st->intValue(7));
        columns[oid].push_back(c);
    }
    std::lock_guard lock(shared.mutex);
    shared.settle();
    if (shared.generation != seen) return;
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        const QString number = scopeKey_ + QChar(0) + QString::number(it.key());
        shared.relations.insert(number, it.value());
        shared.attributes.insert(number, attributes.value(it.key()));
        if (tablesNamed.value(it.value().toLower()) != 1) continue;
        shared.exists.insert(descriptionKey(it.value()), true);
        shared.columns.insert(descriptionKey(it.value()), columns.value(it.key()));
    }
}

void PgDatabase::warmUp(const QString& table) {
    readDescriptionsAhead();
    readTableExists(table);
    readTableColumns(table);
    const QVariant oid = scalar(QStringLiteral("select c.oid::bigint from pg_class c join pg_namespace n on "
                                               "n.oid = c.relnamespace where c.relname = lower(?1) and "
                                               "n.nspname = any (current_schemas(false)) limit 1"),
                                {table});
    if (oid.isNull()) return;
    relationName(unsigned(oid.toLongLong()));
    attributeName(unsigned(oid.toLongLong()), 1);
}

bool PgDatabase::readTableExists(const QString& table) {
    return !scalar(QStringLiteral("select 1 from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                                  "where c.relkind in ('r', 'v', 'p', 'm', 'f') and c.relname = lower(?1) "
                                  "and n.nspname = any (current_schemas(false)) limit 1"),
                   {table})
                .isNull();
}

QVector<ColumnInfo> PgDatabase::readTableColumns(const QString& table) {
    // The table's primary key read once, not once for every column.
    return readColumns(
        QStringLiteral(
            "select a.attname::text, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
            // int2vector counts from 0; its text "1 3" read into an array counts from 1
            " coalesce(array_position(string_to_array(pk.indkey::text, ' ')::int2[], a.attnum), 0) "
            "from pg_class c join pg_namespace n on n.oid = c.relnamespace "
            " join pg_attribute a on a.attrelid = c.oid "
            " left join pg_index pk on pk.indrelid = c.oid and pk.indisprimary "
            "where c.relname = lower(?1) and n.nspname = any (current_schemas(false)) "
            " and c.relkind in ('r', 'v', 'p', 'm', 'f') and a.attnum > 0 and not a.attisdropped "
            "order by a.attnum"),
        table);
}

QString PgDatabase::quoteIdentifier(const QString& name) const {
    if (!isPlainIdentifier(name)) throw ServerError(QStringLiteral("无效的名称：%1").arg(name));
    return QLatin1Char('"') + name.toLower() + QLatin1Char('"');
}

QString PgDatabase::relationName(unsigned oid) {
    const auto read = [&] {
        return scalar(QStringLiteral("select relname::text from pg_class where oid = ?1"),
                      {QVariant(qint64(oid))})
            .toString();
    };
    if (!descriptionsShared()) return read();
    SharedDescriptions& shared = sharedDescriptions();
    return shared.kept(shared.relations, shared.reading[2], scopeKey_ + QChar(0) + QString::number(oid),
                       read);
}

QString PgDatabase::attributeName(unsigned oid, int attnum) {
    // Every column of the relation at once: a list asks for each of its columns in turn.
    const auto read = [&] {
        QHash<int, QString> names;
        auto st =
            query(QStringLiteral("select attnum::int, attname::text from pg_attribute where attrelid = ?1 "
                                 "and attnum > 0"),
                  {QVariant(qint64(oid))});
        while (st->step())
            names.insert(int(st->intValue(0)), st->textValue(1));
        return names;
    };
    if (!descriptionsShared()) return read().value(attnum);
    SharedDescriptions& shared = sharedDescriptions();
    return shared
        .kept(shared.attributes, shared.reading[3], scopeKey_ + QChar(0) + QString::number(oid), read)
        .value(attnum);
}

} // namespace tarvik
