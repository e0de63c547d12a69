// A guesser at one address of the dealership network against the right users at another, through
// the socket server on the demo installation: wrong passwords from one address make attempts from
// that address wait, never those from another. The throttle's clock is stepped by the test, so
// that the waits are read from the server's answers instead of being slept through.
#include "appserver/appserver.h"
#include "appserver/loginthrottle.h"
#include "appserver/netserver.h"
#include "platform/remote/tests/rawclient.h"
#include "testing/testparams.h"

#include <QRegularExpression>
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

using namespace tarvik;

namespace {

class LoginFlood : public ::testing::TestWithParam<TestBackend> {
  protected:
    LoginFlood() : ts(TestData::Demo, GetParam()) {
        ts.server().setLoginRequired(true);
        ts.server().loginThrottle().setClock([this] { return now.load(); });
    }

    // A login from 127.0.0.2, the guesser's address: the server's answer ("0", "2", ...) or the
    // message it refused the attempt with.
    QString fromGuesser(const char* op, const char* password) {
        if (!guesser) {
            guesser = std::make_unique<RawClient>(ts.net().port(), QHostAddress(S("127.0.0.2")));
            guesser->sendMessage(hello());
            if (guesser->answer().error != wire::ErrorKind::None) return S("(no hello)");
        }
        RawClient& c = *guesser;
        wire::Request r;
        r.id = ++lastId;
        r.op = wire::Op::Call;
        r.method = S("Login");
        r.args = QVariantList{S("100001"), S(""), S(op), S(password), S(""), S(""), S("")};
        c.sendMessage(wire::encodeRequest(r));
        const wire::Response a = c.answer();
        return a.error == wire::ErrorKind::None ? a.result.toString() : a.message;
    }
    // A login from 127.0.0.1, where the right users sit.
    QString fromDesk(const char* op, const char* password) {
        auto c = ts.connectSocket();
        try {
            return TestServer::logIn(*c, S(op), S(password));
        } catch (const ServerError& e) {
            return e.message();
        }
    }
    // The seconds a refused attempt was told to wait, 0 when it was not refused for waiting.
    static int waitOf(const QString& answer) {
        static const QRegularExpression told(S("^密码错误次数过多，请 (\\d+) 秒后再试$"));
        const QRegularExpressionMatch m = told.match(answer);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }

    std::atomic<qint64> now{1000000};
    TestServer ts;
    // The guesser keeps one connection, as a flood would.
    std::unique_ptr<RawClient> guesser;
    int lastId = 1;
};
TARVIK_ON_EVERY_BACKEND(LoginFlood);

// The attack that kept the administrator out: a wrong password sent each time the wait ends.
TEST_P(LoginFlood, AWrongPasswordEachTimeTheWaitEndsKeepsNoOneOutAtAnotherAddress) {
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(fromGuesser("管理员", "guess"), S("2")) << i;
    EXPECT_EQ(waitOf(fromGuesser("管理员", "guess")), 1);
    EXPECT_EQ(fromDesk("管理员", "admin"), S("0"));
    // The guesser's own waits double up to 30 s, and the administrator at the desk gets in every time.
    const int waits[] = {2, 4, 8, 16, 30, 30, 30, 30};
    for (int wait : waits) {
        now += 30 * 1000;
        EXPECT_EQ(fromGuesser("管理员", "guess"), S("2"));
        EXPECT_EQ(waitOf(fromGuesser("管理员", "admin")), wait) << "the right password waits there too";
        EXPECT_EQ(fromDesk("管理员", "admin"), S("0")) << wait;
    }
    // Wrong passwords at the desk count there alone, and the right one forgets them.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(fromDesk("管理员", "typo"), S("2")) << i;
    EXPECT_EQ(fromDesk("管理员", "admin"), S("0"));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(fromDesk("管理员", "typo"), S("2")) << i;
    EXPECT_EQ(fromDesk("管理员", "admin"), S("0"));
    // After a quarter of an hour without a wrong password the guesser starts again from nothing.
    now += LoginThrottle::kForgetMs + 1;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(fromGuesser("管理员", "guess"), S("2")) << i;
    EXPECT_EQ(waitOf(fromGuesser("管理员", "guess")), 1);
}

// One address may try only so many wrong passwords, whatever the operators it names: then every
// attempt from it waits, up to a minute; the desk's users go on meanwhile.
TEST_P(LoginFlood, ManyOperatorsTriedFromOneAddressSlowThatAddressAlone) {
    const char* names[] = {"管理员",  "张伟",    "李娜",    "无此人1", "无此人2",
                           "无此人3", "无此人4", "无此人5", "无此人6"};
    for (const char* name : names)
        EXPECT_EQ(fromGuesser(name, "guess"), S("2")) << name;
    EXPECT_EQ(fromGuesser("无此人7", "guess"), S("2"));
    // The tenth wrong password: the address waits, for the right password of another operator too.
    EXPECT_EQ(waitOf(fromGuesser("张伟", "123456")), 1);
    EXPECT_EQ(waitOf(fromGuesser("无此人8", "guess")), 1);
    for (const char* name : {"管理员", "张伟", "李娜"})
        EXPECT_EQ(fromDesk(name, std::strcmp(name, "管理员") == 0 ? "admin" : "123456"), S("0")) << name;
    const int waits[] = {2, 4, 8, 16, 32, 60, 60};
    for (int wait : waits) {
        now += 60 * 1000;
        EXPECT_EQ(fromGuesser("无此人9", "guess"), S("2"));
        EXPECT_EQ(waitOf(fromGuesser("无此人9", "guess")), wait);
        EXPECT_EQ(fromDesk("张伟", "123456"), S("0")) << wait;
    }
    // The guesser's own right login does not clear the address's count.
    now += 60 * 1000;
    EXPECT_EQ(fromGuesser("张伟", "123456"), S("0"));
    EXPECT_EQ(fromGuesser("无此人9", "guess"), S("2"));
    EXPECT_EQ(waitOf(fromGuesser("张伟", "123456")), 60);
}

} // namespace
