#include "core/testing/statementcheck.h"
#include "prospects/khdasql.h"

#include <gtest/gtest.h>

TEST(KhdaStatements, EveryStatementPreparesOnEveryBackend) {
    tarvik::testing::ExpectStatementsPrepare(tarvik::KhdaStatements());
}
