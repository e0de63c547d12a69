#include "appserver/schemainstaller.h"

#include "appserver/backend/database.h"

#include <QDir>
#include <QFile>
#include <QMutex>

namespace tarvik {

namespace {
QMutex g_mutex;
QString g_override;

bool isDemo(const QString& file) {
    return file.startsWith(QLatin1String("demo"), Qt::CaseInsensitive);
}

bool forDialect(const QString& file, const QString& dialect) {
    // "name.sql" runs everywhere; "name.<dialect>.sql" only on that dialect.
    const QStringList parts = file.split(QLatin1Char('.'));
    if (parts.size() < 3) return true;
    const QString d = parts[parts.size() - 2].toLower();
    if (d == QLatin1String("sqlite") || d == QLatin1String("postgres")) return d == dialect;
    return true;
}

QStringList scripts(const QString& dialect, bool demo) {
    const QString dir = SchemaInstaller::scriptDir();
    if (dir.isEmpty()) return {};
    QStringList out;
    const QStringList files = QDir(dir).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString& f : files)
        if (isDemo(f) == demo && forDialect(f, dialect)) out << QDir(dir).filePath(f);
    return out;
}

} // namespace

QString SchemaInstaller::scriptDir() {
    {
        QMutexLocker lock(&g_mutex);
        if (!g_override.isEmpty()) return g_override;
    }
    const QString res = QStringLiteral(":/appserver/schema");
    if (!QDir(res).entryList({QStringLiteral("*.sql")}, QDir::Files).isEmpty()) return res;
#ifdef TARVIK_APPSERVER_SCHEMA_DIR
    return QStringLiteral(TARVIK_APPSERVER_SCHEMA_DIR);
#else
    return QString();
#endif
}

void SchemaInstaller::setScriptDir(const QString& dir) {
    QMutexLocker lock(&g_mutex);
    g_override = dir;
}

QStringList SchemaInstaller::schemaScripts(const QString& dialect) {
    return scripts(dialect, false);
}

QStringList SchemaInstaller::demoScripts(const QString& dialect) {
    return scripts(dialect, true);
}

int SchemaInstaller::installSchema(Database& db) {
    return run(db, schemaScripts(db.dialect()));
}

int SchemaInstaller::installDemo(Database& db) {
    return run(db, demoScripts(db.dialect()));
}

int SchemaInstaller::run(Database& db, const QStringList& files) {
    if (files.isEmpty()) return 0;
    Transaction txn(db, true);
    for (const QString& path : files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) throw DatabaseError(QStringLiteral("无法读取 %1").arg(path));
        try {
            db.execScript(QString::fromUtf8(f.readAll()));
        } catch (const DatabaseError& e) {
            throw DatabaseError(QStringLiteral("%1：%2").arg(QFileInfo(path).fileName(), e.message()));
        }
    }
    txn.commit();
    return int(files.size());
}

} // namespace tarvik
