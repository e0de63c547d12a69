// The values a statement takes from a row's values: only the names it uses, in any case, and a
// name that merely starts like another is not the other.
#include "core/sharedroutines.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

TEST(ParamsUsedBy, TakesTheNamesTheStatementUses) {
    const Params row{{QStringLiteral("dph"), 1},
                     {QStringLiteral("dph2"), 2},
                     {QStringLiteral("JXSH"), 3},
                     {QStringLiteral("wlh"), 4}};
    const struct {
        const char* sql;
        QStringList names;
    } cases[] = {
        {"update t set wlh = :wlh where dph = :dph", {"dph", "wlh"}},
        {"select * from t where dph = :dph2", {"dph2"}},
        {"select * from t where jxsh = :jxsh and dph = :dph", {"dph", "JXSH"}},
        {"select '10:30' as t, x::text from t", {}},
        {"select * from t", {}},
    };
    for (const auto& c : cases) {
        for (int pass = 0; pass < 2; ++pass) { // the second pass reads the names kept for the text
            QStringList names;
            for (const Param& p : ParamsUsedBy(QString::fromLatin1(c.sql), row))
                names << p.name;
            EXPECT_EQ(names, c.names) << c.sql << " pass " << pass;
        }
    }
}

} // namespace
