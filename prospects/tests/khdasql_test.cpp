/*
 * Passes the KhdaStatements list to the shared check that prepares statements.
 */
#include "prospects/khdasql.h"
#include "testing/statementcheck.h"

#include <gtest/gtest.h>

TEST(KhdaStatements, EveryStatementPreparesOnEveryBackend) {
    tarvik::testing::ExpectStatementsPrepare(tarvik::KhdaStatements());
}
