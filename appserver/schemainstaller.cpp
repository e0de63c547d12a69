/*
 * Builds the server's tables from folders of SQL scripts, on SQLite or PostgreSQL, and brings
 * older after-sales stores forward. Scripts are picked by folder, demo prefix and dialect, then
 * read and, for PostgreSQL, translated before they run. installBase ties the parts together in one
 * transaction: the after-sales store first, then the base scripts, the views and triggers that
 * reach the store, and last the constraints and upgrade steps. A store that already has tables
 * goes through forwardStore instead, which parses the scripts and adds what is absent. The script
 * folder is process-wide state, which an override can change.
 */
#include "appserver/schemainstaller.h"

#include "appserver/backend/database.h"
#include "appserver/backend/postgres/pgdatabase.h"
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "appserver/schema/catalogue.h"
#include "appserver/schema/schemaops.h"
#include "platform/text/sqlquote.h"
#include "buildpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

namespace tarvik {

namespace {
// Guards g_override alone; the default folder in scriptDir is a static, which C++ initialises once
// even when threads race.
QMutex g_installMutex;
QString g_override;

// Only the start of the file name counts, so a base script must not begin with "demo" or it drops
// out of the schema.
bool isDemo(const QString& file) {
    return file.startsWith(QLatin1String("demo"), Qt::CaseInsensitive);
}

bool forDialect(const QString& file, const QString& dialect) {
    // "name.sql" runs everywhere; "name.<dialect>.sql" only on that dialect.
    const QStringList parts = file.split(QLatin1Char('.'));
    // "010_base.sql" splits into two parts and names no dialect; "010_base.Postgres.sql" splits
    // into three, and the last but one is lowered and compared. A middle part that is no dialect,
    // as in "stock.v2.sql", restricts nothing.
    if (parts.size() < 3) return true;
    const QString d = parts[parts.size() - 2].toLower();
    if (d == QLatin1String("sqlite") || d == QLatin1String("postgres")) return d == dialect;
    return true;
}

QStringList scripts(const QString& dialect, bool demo, const QString& folder = QString()) {
    QString dir = SchemaInstaller::scriptDir();
    // QDir takes an empty path as the working directory, so without this check scripts lying there
    // would be picked up.
    if (dir.isEmpty()) return {};
    if (!folder.isEmpty()) dir = QDir(dir).filePath(folder);
    QStringList out;
    // Name order is the run order, so a script must sort after those whose tables it needs.
    // Subfolders are not entered, which keeps the store and connection scripts out of the base
    // set.
    const QStringList files = QDir(dir).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString& f : files)
        if (isDemo(f) == demo && forDialect(f, dialect)) out << QDir(dir).filePath(f);
    return out;
}

QString readText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw DatabaseError(QStringLiteral("无法读取 %1").arg(path));
    return QString::fromUtf8(f.readAll());
}

// The tables of the after-sales store (folder "aftersales"), made in the store unless it has tables
// already (an installation whose after-sales system is running keeps its store); a store made by an
// earlier release is brought forward.
void installStore(Database& db) {
    const QStringList files = scripts(db.dialect(), false, QStringLiteral("aftersales"));
    if (files.isEmpty()) return;
    if (auto* lite = dynamic_cast<SqliteDatabase*>(&db)) {
        const QString store = db.quoteIdentifier(lite->storeName());
        // One table of any name is enough to count the store as existing.
        if (db.scalar(QStringLiteral("select count(*) from %1.sqlite_master where type = 'table'").arg(store))
                .toInt() > 0) {
            SchemaInstaller::forwardStore(db, QStringLiteral("aftersales"), lite->storeName());
            return;
        }
        // SQLite makes an unqualified table in the dealer database.
        static const QRegularExpression create(QStringLiteral(R"(\bcreate\s+(table|index)\s+)"),
                                               QRegularExpression::CaseInsensitiveOption);
        for (const QString& f : files) {
            QString sql = readText(f);
            // With a store quoted as "s", "create table orders (" becomes "create table "s".orders
            // (", so the scripts must put the name straight after the keyword. For an index,
            // SQLite looks for its table in the store that qualifies the index name.
            sql.replace(create, QStringLiteral("create \\1 %1.").arg(store));
            try {
                db.execScript(sql);
            } catch (const DatabaseError& e) {
                throw DatabaseError(QStringLiteral("%1：%2").arg(QFileInfo(f).fileName(), e.message()));
            }
        }
        return;
    }
    auto* pg = dynamic_cast<PgDatabase*>(&db);
    if (!pg) return;
    const QString store = db.quoteIdentifier(pg->storeName());
    db.exec(QStringLiteral("create schema if not exists ") + store);
    if (db.scalar(QStringLiteral("select count(*) from information_schema.tables where table_schema = ?1"),
                  {pg->storeName()})
            .toInt() > 0) {
        SchemaInstaller::forwardStore(db, QStringLiteral("aftersales"), pg->storeName());
        return;
    }
    // The scripts make their tables in the first schema of the path, for the rest of the transaction.
    const QString path = db.scalar(QStringLiteral("select current_setting('search_path')")).toString();
    // The setting holds a list of identifiers, hence the quoted name. The last argument makes it
    // local to the transaction, so a script that throws cannot leave the connection on this path
    // for good.
    db.scalar(QStringLiteral("select set_config('search_path', ?1, true)"), {store});
    for (const QString& f : files) {
        try {
            db.execScript(SchemaInstaller::translate(readText(f), db.dialect()));
        } catch (const DatabaseError& e) {
            throw DatabaseError(QStringLiteral("%1：%2").arg(QFileInfo(f).fileName(), e.message()));
        }
    }
    // Put back because installBase runs the base scripts next in the same transaction, and their
    // unqualified tables would otherwise land in the store.
    db.scalar(QStringLiteral("select set_config('search_path', ?1, true)"), {path});
}

// The tables a store's scripts make: each table's name and its statement, with the names and
// definitions of its columns in order.
struct ScriptTable {
    QString name;
    QString statement;
    QVector<QPair<QString, QString>> columns;
};

// Finds each "create table name (" and walks to the matching parenthesis. From "create table a (id
// integer, price numeric(10,2), primary key (id))" come the columns id and price; other
// statements, indexes among them, are passed over.
QVector<ScriptTable> scriptTables(const QString& sql) {
    static const QRegularExpression head(QStringLiteral(R"(\bcreate\s+table\s+("?)(\w+)\1\s*\()"),
                                         QRegularExpression::CaseInsensitiveOption);
    // The word boundary keeps a column such as check_date from being taken for a check constraint.
    static const QRegularExpression constraint(QStringLiteral(R"(^(primary|constraint|unique|foreign|check)\b)"),
                                               QRegularExpression::CaseInsensitiveOption);
    QVector<ScriptTable> out;
    for (auto it = head.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        ScriptTable t;
        t.name = m.captured(2);
        // The column list up to the parenthesis that closes it, split at its own commas.
        int depth = 1;
        qsizetype i = m.capturedEnd(), from = i;
        QStringList items;
        for (; i < sql.size() && depth > 0; ++i) {
            const QChar c = sql[i];
            if (c == u'(') ++depth;
            if (c == u')') --depth;
            // The comma in numeric(10,2) is met at depth 2 and splits nothing; the closing
            // parenthesis brings depth to 0 and ends the last item.
            if ((c == u',' && depth == 1) || depth == 0) {
                items << sql.mid(from, i - from);
                from = i + 1;
            }
        }
        t.statement = sql.mid(m.capturedStart(), i - m.capturedStart());
        static const QRegularExpression comments(QStringLiteral("--[^\n]*"));
        for (QString item : items) {
            // Comments go first: simplified() joins the lines, after which a "--" would swallow
            // the definition behind it.
            item = item.remove(comments).simplified();
            if (item.isEmpty() || constraint.match(item).hasMatch()) continue;
            const qsizetype space = item.indexOf(u' ');
            QString name = space < 0 ? item : item.left(space);
            name.remove(u'"');
            t.columns << qMakePair(name, item);
        }
        out << t;
    }
    return out;
}

} // namespace

// Works by addition alone: a column that exists is not compared further, so a type or default
// changed in a script does not reach an older store.
void SchemaInstaller::forwardStore(Database& db, const QString& folder, const QString& storeName) {
    const QString store = db.quoteIdentifier(storeName);
    static const QRegularExpression head(QStringLiteral(R"(^create\s+table\s+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (const QString& f : scripts(db.dialect(), false, folder)) {
        const QString sql = readText(f);
        for (const ScriptTable& t : scriptTables(sql)) {
            try {
                // The columns the store's table has (none: the store lacks it).
                QSet<QString> names;
                {
                    auto st = db.prepare(
                        db.dialect() == QLatin1String("postgres")
                            ? QStringLiteral("select column_name::text from information_schema.columns where "
                                             "table_schema = ?1 and table_name = lower(?2)")
                            : QStringLiteral("select name from pragma_table_info(?2, ?1)"));
                    st->bind(1, storeName);
                    st->bind(2, t.name);
                    while (st->step())
                        names.insert(st->textValue(0).toLower());
                }
                if (names.isEmpty()) {
                    QString create = t.statement;
                    create.replace(head, QStringLiteral("create table %1.").arg(store));
                    db.execScript(translate(create, db.dialect()));
                    continue;
                }
                // A script's "note varchar(40)" that the table lacks is added with that whole
                // definition. A column put into a script later must be one that "add column"
                // accepts: SQLite refuses primary key, unique, and not null without a default.
                for (const auto& [name, definition] : t.columns)
                    if (!names.contains(name.toLower()))
                        db.exec(translate(QStringLiteral("alter table %1.%2 add column %3")
                                              .arg(store, db.quoteIdentifier(t.name), definition),
                                          db.dialect()));
            } catch (const DatabaseError& e) {
                throw DatabaseError(QStringLiteral("%1：%2").arg(QFileInfo(f).fileName(), e.message()));
            }
        }
    }
}

// One object a file.
void SchemaInstaller::installConnectionObjects(Database& db) {
    const QStringList files = scripts(db.dialect(), false, QStringLiteral("connection"));
    auto* lite = dynamic_cast<SqliteDatabase*>(&db);
    // "create trigger t1 after insert on orders" gives trigger, t1 and orders. The dot matches
    // line breaks, so the "on" may stand on a later line.
    static const QRegularExpression head(
        QStringLiteral(R"(^\s*create\s+(view|trigger)\s+(\w+)(?:.*?\bon\s+(\w+))?)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    for (const QString& f : files) {
        QString sql = readText(f);
        // Leading comments are no part of the object.
        static const QRegularExpression comments(QStringLiteral(R"(^(\s*--[^\n]*\n)*)"));
        // The pattern above is anchored at the start of the text, so a script that kept its
        // opening comment would be turned down below.
        sql.remove(comments);
        if (!lite) {
            db.execScript(SchemaInstaller::translate(sql, db.dialect()));
            continue;
        }
        const QRegularExpressionMatch m = head.match(sql);
        if (!m.hasMatch())
            throw DatabaseError(QStringLiteral("%1：不是视图或触发器").arg(QFileInfo(f).fileName()));
        const QString type = m.captured(1).toLower();
        // A view's join may contain "on" as well and fill the third capture, so that capture is
        // passed for triggers alone.
        lite->putConnectionObject(
            type, m.captured(2), type == QLatin1String("trigger") ? m.captured(3) : QString(), sql.trimmed());
    }
}

QString SchemaInstaller::scriptDir() {
    {
        // The override is read on each call and kept out of the static below, so setting or
        // clearing it takes effect at the next call.
        QMutexLocker lock(&g_installMutex);
        if (!g_override.isEmpty()) return g_override;
    }
    // The scripts compiled into the program, else the source folder: the same for the whole run.
    static const QString dir = [] {
        const QString res = QStringLiteral(":/appserver/schema");
        if (!QDir(res).entryList({QStringLiteral("*.sql")}, QDir::Files).isEmpty()) return res;
#ifdef TARVIK_APPSERVER_SCHEMA_DIR
        return QStringLiteral(TARVIK_APPSERVER_SCHEMA_DIR);
#else
        return QString();
#endif
    }();
    return dir;
}

void SchemaInstaller::setScriptDir(const QString& dir) {
    QMutexLocker lock(&g_installMutex);
    g_override = dir;
}

QStringList SchemaInstaller::schemaScripts(const QString& dialect) {
    return scripts(dialect, false);
}

QStringList SchemaInstaller::demoScripts(const QString& dialect) {
    return scripts(dialect, true);
}

QStringList SchemaInstaller::folderScripts(const QString& folder, const QString& dialect, bool demo) {
    return scripts(dialect, demo, folder);
}

int SchemaInstaller::installSchema(Database& db) {
    return installBase(db, QStringLiteral("*"));
}

int SchemaInstaller::installBase(Database& db, const QString& through) {
    const QStringList files = schemaScripts(db.dialect());
    if (files.isEmpty()) return 0;
    Transaction txn(db, true);
    installStore(db);
    runFiles(db, files);
    // Comes after the store and base tables, because PostgreSQL creates these views and triggers
    // at once and needs the tables they name.
    SchemaInstaller::installConnectionObjects(db);
    // The steps extend the dealer schema of this folder; a set of scripts without its catalogue
    // (a test's own) has none.
    if (db.tableExists(QStringLiteral("sys_objects"))) {
        schema::RegisterIndexWhileBuilding lookup(db);
        schema::registerConstraints(db);
        if (through == QLatin1String("*"))
            schema::runStepsThrough(db);
        else if (!through.isEmpty())
            schema::runStepsThrough(db, through);
    }
    txn.commit();
    // Counts the base scripts; the store's, the connection folder's and the steps are not in the
    // number.
    return int(files.size());
}

void SchemaInstaller::installServerTables(Database& db) {
    if (auto* pg = dynamic_cast<PgDatabase*>(&db)) pg->installShims();
    ensureDocumentNumberTable(db);
}

void SchemaInstaller::ensureDocumentNumberTable(Database& db) {
    // Asked first: the description is kept, where a statement that may make a table counts as a
    // change of the schema for every connection.
    if (db.tableExists(QStringLiteral("sys_docno"))) return;
    // "if not exists" still matters after the check, since another connection may make the table
    // in between. The key allows one last_serial for each combination of series, kind, prefix and
    // dealer.
    db.exec(QStringLiteral(
        "create table if not exists sys_docno (series varchar(20) not null, kind varchar(20) not null, "
        "prefix varchar(20) not null, dealer varchar(20) not null, last_serial integer not null, "
        "primary key (series, kind, prefix, dealer))"));
}

int SchemaInstaller::installDemo(Database& db) {
    return run(db, demoScripts(db.dialect()));
}

QString SchemaInstaller::translate(const QString& sql, const QString& dialect) {
    if (dialect != QLatin1String("postgres")) return sql;
    static const QRegularExpression autoinc(QStringLiteral(R"(\binteger\s+primary\s+key\s+autoincrement\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blob(QStringLiteral(R"(\bblob\b)"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression datetime(QStringLiteral(R"(\bdatetime\b)"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Whole words are matched, so a column last_datetime keeps its name, while an unquoted column
    // called just datetime would be renamed to timestamp.
    auto rewrite = [&](QString part) {
        part.replace(autoinc, QStringLiteral("integer generated by default as identity primary key"));
        part.replace(blob, QStringLiteral("bytea"));
        part.replace(datetime, QStringLiteral("timestamp"));
        return part;
    };
    // Only the text outside quotes ('text', "name") and comments is rewritten.
    QString out;
    qsizetype from = 0, i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        qsizetype end = -1;
        if (c == u'\'' || c == u'"') {
            end = endOfQuoted(sql, i);
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // The line break stays outside the comment and opens the next plain stretch; a comment
            // on the last line runs to the end.
            end = sql.indexOf(QLatin1Char('\n'), i);
            if (end < 0) end = n;
        }
        if (end < 0) {
            ++i;
            continue;
        }
        // For "a blob default 'blob'", the stretch before the quote is written as "a bytea default
        // " and the quoted word is then copied as it stands.
        out += rewrite(sql.mid(from, i - from));
        out += QStringView(sql).mid(i, end - i);
        from = i = end;
    }
    out += rewrite(sql.mid(from));
    return out;
}

int SchemaInstaller::run(Database& db, const QStringList& files) {
    if (files.isEmpty()) return 0;
    Transaction txn(db, true);
    runFiles(db, files);
    txn.commit();
    return int(files.size());
}

// The first script that fails ends the loop, and the transaction is left to its owner: run() or
// installBase() here, neither of which then reaches its commit.
void SchemaInstaller::runFiles(Database& db, const QStringList& files) {
    for (const QString& path : files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) throw DatabaseError(QStringLiteral("无法读取 %1").arg(path));
        try {
            db.execScript(translate(QString::fromUtf8(f.readAll()), db.dialect()));
        } catch (const DatabaseError& e) {
            throw DatabaseError(QStringLiteral("%1：%2").arg(QFileInfo(path).fileName(), e.message()));
        }
    }
}

} // namespace tarvik
