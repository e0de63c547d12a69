#include "contracts/htsql.h"
#include "core/testing/statementcheck.h"

#include <gtest/gtest.h>

TEST(HtStatements, EveryStatementPreparesOnEveryBackend) {
    tarvik::testing::ExpectStatementsPrepare(tarvik::HtStatements());
}
