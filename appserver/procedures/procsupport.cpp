#include "appserver/procedures/procsupport.h"

#include "appserver/backend/database.h"
#include "appserver/clock.h"
#include "appserver/procedures/registry.h"
#include "appserver/session.h"

namespace tarvik {

FieldDef resultField(const QString& name, FieldType type, int size) {
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    return f;
}

QString argCode(const QVariantList& args, int i) {
    return procArgText(args, i).trimmed();
}

QString changeStamp() {
    return Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString serverToday() {
    return Clock::now().toString(QStringLiteral("yyyyMMdd"));
}

DataPacket selectPacket(Database& db, const QString& sql, const QVariantList& values) {
    auto st = db.prepare(sql);
    for (qsizetype i = 0; i < values.size(); ++i)
        st->bind(int(i) + 1, values[i]);
    return readPacket(db, *st, QString());
}

} // namespace tarvik
