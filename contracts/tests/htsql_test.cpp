/*
 * Runs the contract statements through the shared prepare check, without a fixture.
 */
#include "contracts/htsql.h"
#include "testing/statementcheck.h"

#include <gtest/gtest.h>

TEST(HtStatements, EveryStatementPreparesOnEveryBackend) {
    tarvik::testing::ExpectStatementsPrepare(tarvik::HtStatements());
}
