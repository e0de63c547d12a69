#include "contracts/htlistsql.h"
#include "core/testing/statementcheck.h"

#include <gtest/gtest.h>

TEST(HtListStatements, EveryStatementPreparesOnEveryBackend) {
    tarvik::testing::ExpectStatementsPrepare(tarvik::HtListStatements());
}
