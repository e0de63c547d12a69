/*
 * Hands the statements of KxStatements to the shared check that prepares them.
 */
#include "contracts/kxsql.h"
#include "testing/statementcheck.h"

#include <gtest/gtest.h>

TEST(KxStatements, EveryStatementPreparesOnEveryBackend) {
    tarvik::testing::ExpectStatementsPrepare(tarvik::KxStatements());
}
