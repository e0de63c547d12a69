#include "contracts/kxsql.h"
#include "core/testing/statementcheck.h"

#include <gtest/gtest.h>

TEST(KxStatements, EveryStatementPreparesOnEveryBackend) {
    tarvik::testing::ExpectStatementsPrepare(tarvik::KxStatements());
}
