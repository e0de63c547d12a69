#include "core/testing/statementcheck.h"
#include "prospects/khlistsql.h"

#include <gtest/gtest.h>

TEST(KhListStatements, EveryStatementPreparesOnEveryBackend) {
    tarvik::testing::ExpectStatementsPrepare(tarvik::KhListStatements());
}
