#include "core/statements.h"
#include "core/testing/statementcheck.h"
#include "platform/data/errors.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace tarvik;

TEST(NamedStatements, EveryCoreStatementPreparesOnEveryBackend) {
    tarvik::testing::ExpectStatementsPrepare(CoreStatements());
}

TEST(NamedStatements, AMisspeltStatementFailsTheCheck) {
    static const StatementSet broken("broken",
                                     {{"bad_column", "select no_such_column from cssz where bh = :bh"}});
    EXPECT_NONFATAL_FAILURE(tarvik::testing::ExpectStatementsPrepare(broken), "no_such_column");
    EXPECT_THROW(broken.text("missing"), DataSetError);
    EXPECT_EQ(CoreSql("system_parameter"), QStringLiteral("select mc from cssz where bh = :bh"));
}
