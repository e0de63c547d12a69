#include "platform/text/sqlquote.h"

#include <QString>
#include <gtest/gtest.h>

using namespace tarvik;

TEST(SqlQuote, EndOfQuotedRun) {
    struct Case {
        const char* sql;
        int start;
        int end;
    } cases[] = {
        {"'abc' x", 0, 5},
        {"x = 'it''s' and", 4, 11},
        {"\"q:a\" = 1", 0, 5},
        {"\"a\"\"b\"", 0, 6},
        {"'say \"hi\"'", 0, 10}, // the other quote is plain text inside
        {"''", 0, 2},
        {"''''", 0, 4},
        {"'open", 0, 5},    // never closed: runs to the end
        {"'ends ''", 0, 8}, // a doubled quote at the end does not close it
        {"'", 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(endOfQuoted(QString::fromUtf8(c.sql), c.start), c.end) << c.sql;
}
