/*
 * Runs the contract calculation's statements through the shared check on every backend.
 */
#include "contracts/htcalcsql.h"
#include "testing/statementcheck.h"

#include <gtest/gtest.h>

TEST(HtcalcStatements, EveryStatementPreparesOnEveryBackend) {
    tarvik::testing::ExpectStatementsPrepare(tarvik::HtcalcStatements());
}
