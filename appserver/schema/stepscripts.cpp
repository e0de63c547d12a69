/*
 * Finds the SQL scripts that schema steps name, reads them and runs them on a database. Both entry
 * points look under the installer's script folder and read through one mutex-guarded cache. One
 * hands back the raw text; the other translates it and executes file after file, stopping at the
 * first error.
 */
#include "appserver/schema/stepscripts.h"

#include "appserver/backend/database.h"
#include "appserver/schemainstaller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

namespace tarvik::schema {

namespace {

QString readScript(const QString& path) {
    // The scripts compiled into the program never change: each is read once. Those of a folder
    // (a test's own) are read as they stand.
    static QMutex mutex;
    static QHash<QString, QString> compiledIn;
    const bool cached = path.startsWith(QLatin1String(":/"));
    if (cached) {
        QMutexLocker lock(&mutex);
        if (const auto it = compiledIn.constFind(path); it != compiledIn.constEnd()) return *it;
    }
    QFile f(path);
    // Callers don't check that the general x.sql exists, so a wrong script name surfaces here.
    if (!f.open(QIODevice::ReadOnly)) throw DatabaseError(QStringLiteral("无法读取 %1").arg(path));
    const QString text = QString::fromUtf8(f.readAll());
    // The lock is not held while reading, so two threads may both load a script; the second insert
    // just stores the same text again.
    if (cached) {
        QMutexLocker lock(&mutex);
        compiledIn.insert(path, text);
    }
    return text;
}

} // namespace

QString scriptText(Database& db, const QString& name) {
    const QDir dir(SchemaInstaller::scriptDir());
    const QString own = dir.filePath(name + QLatin1Char('.') + db.dialect() + QStringLiteral(".sql"));
    return readScript(QFile::exists(own) ? own : dir.filePath(name + QStringLiteral(".sql")));
}

void runScript(Database& db, const QString& name) {
    const QDir dir(SchemaInstaller::scriptDir());
    QStringList files;
    if (name.endsWith(QLatin1Char('/'))) {
        const QDir sub(dir.filePath(name));
        for (const QString& f : sub.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
            const QStringList parts = f.split(QLatin1Char('.'));
            // On SQLite, a.postgres.sql splits into three parts and is skipped, while a.sql and
            // a.b.sql run on both dialects.
            if (parts.size() >= 3 &&
                (parts[parts.size() - 2] == QLatin1String("sqlite") ||
                 parts[parts.size() - 2] == QLatin1String("postgres")) &&
                parts[parts.size() - 2] != db.dialect())
                continue;
            files << sub.filePath(f);
        }
    } else {
        const QString own = dir.filePath(name + QLatin1Char('.') + db.dialect() + QStringLiteral(".sql"));
        files << (QFile::exists(own) ? own : dir.filePath(name + QStringLiteral(".sql")));
    }
    for (const QString& f : files) {
        try {
            db.execScript(SchemaInstaller::translate(readScript(f), db.dialect()));
        } catch (const DatabaseError& e) {
            // Scripts before the failing one have already been executed.
            throw DatabaseError(QStringLiteral("%1：%2").arg(QFileInfo(f).fileName(), e.message()));
        }
    }
}

} // namespace tarvik::schema
