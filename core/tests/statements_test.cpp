/*
 * Checks that the core's named SQL statements prepare on the test backends, and that the checker
 * doing this does report a bad statement. The second test feeds it a wrong column name and catches
 * the failures, so that they do not fail the run.
 */
#include "core/statements.h"
#include "platform/data/errors.h"
#include "testing/statementcheck.h"
#include "testing/testserver.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace tarvik;

TEST(NamedStatements, EveryCoreStatementPreparesOnEveryBackend) {
    tarvik::testing::ExpectStatementsPrepare(CoreStatements());
}

TEST(NamedStatements, AMisspeltStatementFailsTheCheck) {
    static const StatementSet broken("broken",
                                     {{"bad_column", "select no_such_column from cssz where bh = :bh"}});
    // One failure per backend, each naming the column.
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        // The reporter intercepts failures only while it lives. The closing brace restores normal
        // reporting, so the assertions below count for real.
        tarvik::testing::ExpectStatementsPrepare(broken);
    }
    ASSERT_EQ(failures.size(), int(testBackends().size()));
    for (int i = 0; i < failures.size(); ++i)
        EXPECT_NE(std::string(failures.GetTestPartResult(i).message()).find("no_such_column"),
                  std::string::npos);
    EXPECT_THROW(broken.text("missing"), DataSetError);
    EXPECT_EQ(CoreSql("system_parameter"), QStringLiteral("select mc from cssz where bh = :bh"));
}
