/*
 * Hands the contract list's statements to the shared check that prepares them.
 */
#include "contracts/htlistsql.h"
#include "testing/statementcheck.h"

#include <gtest/gtest.h>

TEST(HtListStatements, EveryStatementPreparesOnEveryBackend) {
    tarvik::testing::ExpectStatementsPrepare(tarvik::HtListStatements());
}
