/*
 * Makes a test server for each backend and only prepares the statements there, so their SQL is
 * checked without being run.
 */
#include "testing/statementcheck.h"

#include "appserver/backend/database.h"
#include "testing/testserver.h"

#include <gtest/gtest.h>

namespace tarvik::testing {

void ExpectStatementsPrepare(const StatementSet& set) {
    for (TestBackend backend : testBackends()) {
        TestServer ts(backend);
        Database& db = ts.db();
        for (const NamedStatement& s : set.statements()) {
            const QString text = QString::fromUtf8(s.text).trimmed();
            SCOPED_TRACE(std::string(set.subsystem()) + "." + s.name + " on " + backendName(backend));
            // Dropping the first five characters turns "exec foo 1" into "foo 1", whose first word
            // is the name.
            if (text.startsWith(QLatin1String("exec "), Qt::CaseInsensitive)) {
                EXPECT_FALSE(text.mid(5).section(QLatin1Char(' '), 0, 0).isEmpty());
                continue;
            }
            // Caught per statement, so that one failure does not hide the later ones.
            try {
                db.prepare(text);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
    }
}

} // namespace tarvik::testing
