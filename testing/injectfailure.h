#pragma once
// A failure injected into the next write of a table, on the backend the test runs on: the fault tests
// of the documents whose saves write several rows or tables.
#include "testing/testserver.h"

#include <QString>

namespace tarvik::testing {

// The trigger (and on PostgreSQL its function) that refuses the table's writes of the event.
inline QString InjectedFailureName(const char* event, const char* table) {
    return QStringLiteral("refuse_%1_%2").arg(QLatin1String(event), QLatin1String(table)).toLower();
}

// The next insert or update ("insert", "update") of the table fails with "injected failure"; a table of
// the after-sales store is named as such (inStore) on SQLite, where its trigger must live in the store.
inline void InjectFailure(TestServer& server, TestBackend backend, const char* event, const char* table,
                          bool inStore = false) {
    const QString name = InjectedFailureName(event, table);
    if (backend == TestBackend::Postgres) {
        server.exec(QStringLiteral("create function %1() returns trigger language plpgsql as $$ begin "
                                   "raise exception 'injected failure'; end $$")
                        .arg(name));
        server.exec(QStringLiteral("create trigger %1 before %2 on %3 for each row execute function %1()")
                        .arg(name, QLatin1String(event), QLatin1String(table)));
        return;
    }
    server.exec(QStringLiteral("create trigger %1%2 before %3 on %4 begin select raise(abort, 'injected failure'); end")
                    .arg(inStore ? QStringLiteral("aftersales.") : QString(), name, QLatin1String(event),
                         QLatin1String(table)));
}

// Takes the failure InjectFailure put on the table's writes away again: the next one goes through, and
// the same failure can be injected anew.
inline void LiftFailure(TestServer& server, TestBackend backend, const char* event, const char* table,
                        bool inStore = false) {
    const QString name = InjectedFailureName(event, table);
    if (backend == TestBackend::Postgres) {
        server.exec(QStringLiteral("drop trigger %1 on %2").arg(name, QLatin1String(table)));
        server.exec(QStringLiteral("drop function %1()").arg(name));
        return;
    }
    server.exec(
        QStringLiteral("drop trigger %1%2").arg(inStore ? QStringLiteral("aftersales.") : QString(), name));
}

} // namespace tarvik::testing
