#include "appserver/schema/stepscripts.h"

#include "appserver/backend/database.h"
#include "appserver/schemainstaller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tarvik::schema {

namespace {

QString readScript(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw DatabaseError(QStringLiteral("无法读取 %1").arg(path));
    return QString::fromUtf8(f.readAll());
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
            throw DatabaseError(QStringLiteral("%1：%2").arg(QFileInfo(f).fileName(), e.message()));
        }
    }
}

} // namespace tarvik::schema
