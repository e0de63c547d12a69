/*
 * Runs the customer list's statements through the same shared prepare check.
 */
#include "prospects/khlistsql.h"
#include "testing/statementcheck.h"

#include <gtest/gtest.h>

TEST(KhListStatements, EveryStatementPreparesOnEveryBackend) {
    tarvik::testing::ExpectStatementsPrepare(tarvik::KhListStatements());
}
