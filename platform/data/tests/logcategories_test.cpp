// A catch that handles a failure logs it with LogCaught: the failure's text, or its kind when it has
// none, with the place that handled it, in the category it is given.
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/testing/capturedlog.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace tarvik;

// LogCaught is given no exception, so each kind has to be logged from inside a handler, while the
// failure is still the one being handled. The int 42 has no message at all, which is why its row
// expects the fixed text instead.
TEST(LogCaught, EveryKindOfFailureIsLoggedWithItsTextAndWhereItWasHandled) {
    const struct {
        const char* name;
        void (*raise)();
        const char* text;
    } kinds[] = {
        {"an error of the platform", [] { throw ServerError(QStringLiteral("数据库已锁定")); },
         "数据库已锁定"},
        {"a standard exception", [] { throw std::runtime_error("disk full"); }, "disk full"},
        {"something else", [] { throw 42; }, "a failure of a kind without a text"},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        // A fresh capture for each turn keeps the lines of the kind before out of the count, so
        // exactly one line is expected every time.
        CapturedLog log("tarvik.ui");
        try {
            k.raise();
        } catch (...) {
            LogCaught();
        }
        ASSERT_EQ(log.lines().size(), 1) << log.joined().toStdString();
        EXPECT_TRUE(log.contains(QString::fromUtf8(k.text))) << log.joined().toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("logcategories_test.cpp"))) << log.joined().toStdString();
    }
}

TEST(LogCaught, TheLineGoesToTheCategoryGivenAndNowhereWhenItIsOff) {
    {
        // Only tarvik.ui is captured in this block, so a line logged to lcData must not turn up
        // here. The block also ends this capture before the last check asks whether lcUi is off
        // again.
        CapturedLog ui("tarvik.ui");
        try {
            throw DataSetError(QStringLiteral("字段不存在"));
        } catch (const Error&) {
            LogCaught(lcData);
        }
        EXPECT_TRUE(ui.lines().isEmpty()) << ui.joined().toStdString();
    }
    CapturedLog data("tarvik.data");
    try {
        throw DataSetError(QStringLiteral("字段不存在"));
    } catch (const Error&) {
        LogCaught(lcData);
    }
    EXPECT_TRUE(data.contains(QStringLiteral("字段不存在"))) << data.joined().toStdString();
    EXPECT_FALSE(lcUi().isWarningEnabled()) << "off again";
}
