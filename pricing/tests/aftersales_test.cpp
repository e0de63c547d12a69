// The after-sales server object's accessory order numbers.
#include "appserver/appserver.h"
#include "testing/testparams.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// Runs each case on every configured test backend and checks that GetDdh returns the next number
// after a station's highest one, counted separately per station.
class AfterSalesServer : public ::testing::TestWithParam<TestBackend> {
  protected:
    QString next(const char* station) {
        QVariantList args{QString::fromLatin1(station), QString()};
        return conn->call(QStringLiteral("GetDdh"), args).toString();
    }
    TestServer ts{GetParam()};
    std::unique_ptr<AppServerConnection> conn = ts.connect(QString::fromLatin1(kAfterSalesServerObject));
};

TARVIK_ON_EVERY_BACKEND(AfterSalesServer);

TEST_P(AfterSalesServer, OrderNumbersContinuePerStationAndMonth) {
    ts.exec(QStringLiteral("insert into T_DD (FWZH, DDH) values ('A01', 'M240500041');"
                           "insert into T_DD (FWZH, DDH) values ('B02', 'M240500007');"
                           "insert into T_DD (FWZH, DDH) values ('A01', 'M240400099');"));
    // The stored M240500041 is A01's latest for 2405, so the answer is 42 without the letter; the
    // 2404 row does not count.
    EXPECT_EQ(next("A01"), QStringLiteral("240500042"));
    EXPECT_EQ(next("A01"), QStringLiteral("240500043")) << "drawn numbers are reserved";
    EXPECT_EQ(next("B02"), QStringLiteral("240500008"));
    // C03 has no rows, so its count starts at 1.
    EXPECT_EQ(next("C03"), QStringLiteral("240500001"));
}

} // namespace
