/*
 * Reads the list of permitted functions and cast types once, on first use, and answers look-ups
 * against it. Names are held in lower case, so each look-up lowers its argument first.
 */
#include "appserver/clientfunctions.h"

#include <QFile>
#include <QStringList>

namespace tarvik {

const ClientFunctions& ClientFunctions::declared() {
    static const ClientFunctions list = [] {
        QFile f(QStringLiteral(":/appserver/clientfunctions.txt"));
        // Without its list the server lets a client call nothing.
        return f.open(QIODevice::ReadOnly) ? parse(QString::fromUtf8(f.readAll())) : ClientFunctions();
    }();
    return list;
}

ClientFunctions ClientFunctions::parse(const QString& text) {
    ClientFunctions out;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        // "Type  VarChar  # text" becomes "type varchar" and puts "varchar" among the types; a
        // line with no "type " in front is taken as a function's name.
        const QString line = raw.section(QLatin1Char('#'), 0, 0).simplified().toLower();
        if (line.isEmpty()) continue;
        if (line.startsWith(QLatin1String("type ")))
            out.types_.insert(line.mid(5).trimmed());
        else
            out.functions_.insert(line);
    }
    return out;
}

bool ClientFunctions::mayCall(const QString& function) const {
    return functions_.contains(function.toLower());
}

bool ClientFunctions::mayCastTo(const QString& type) const {
    QString t = type.toLower();
    // The names PostgreSQL's grammar gives the standard types (int, varchar, numeric) come with
    // its catalogue's schema.
    if (t.startsWith(QLatin1String("pg_catalog."))) t = t.mid(11);
    return types_.contains(t);
}

QString ClientFunctions::callRefusal(const QString& function) {
    // The name comes from the statement, so its length in the message is capped at 64 characters.
    return QStringLiteral("不允许调用函数 %1").arg(function.left(64));
}

QString ClientFunctions::castRefusal(const QString& type) {
    return QStringLiteral("不允许转换为类型 %1").arg(type.left(64));
}

} // namespace tarvik
