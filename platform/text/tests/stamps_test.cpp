/*
 * Checks the shown form of stamps with both separators, and that other texts come back unchanged.
 */
#include "platform/text/stamps.h"

#include <gtest/gtest.h>

using namespace tarvik;

// Thirteen and fifteen digits stand on either side of the one accepted length. The stamp between
// blanks shows that these are dropped once the text is recognised.
TEST(Stamps, FourteenDigitsShowAsDateAndTimeAnythingElseAsGiven) {
    const struct {
        const char* stamp;
        char separator;
        const char* shown;
    } cases[] = {
        {"20240517093015", '/', "2024/05/17 09:30:15"},
        {"20240517093015", '-', "2024-05-17 09:30:15"},
        {" 20240517093015 ", '/', "2024/05/17 09:30:15"},
        {"20240517", '/', "20240517"},
        {"2024051709301", '/', "2024051709301"},
        {"202405170930150", '/', "202405170930150"},
        {"2024-05-17 0930", '/', "2024-05-17 0930"},
        {"", '/', ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StampText(QString::fromLatin1(c.stamp), QLatin1Char(c.separator)), QString::fromLatin1(c.shown))
            << c.stamp;
}
