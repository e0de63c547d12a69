/*
 * Recognises PostgreSQL connection URLs by their two scheme prefixes, in any letter case.
 */
#include "appserver/serverobject.h"

namespace tarvik {

bool isPostgresUrl(const QString& database) {
    return database.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           database.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

} // namespace tarvik
