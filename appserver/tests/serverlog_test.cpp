// The server's log category: off unless switched on; switched on, a statement, an apply and a row
// refused and a login refused are logged with the operator, the call and the reason, and never with
// the password given or stored.
#include "appserver/serverlog.h"
#include "platform/data/errors.h"
#include "platform/text/passwordcipher.h"
#include "platform/text/utf8.h"
#include "testing/deltabuilders.h"
#include "testing/refusal.h"
#include "testing/testparams.h"

#include <QLoggingCategory>
#include <QStringList>
#include <gtest/gtest.h>

using namespace tarvik;
using tarvik::testing::field;
using tarvik::testing::insertRow;
using tarvik::testing::refusal;

namespace {

// The lines of tarvik.server while it lives, the category switched on (or left as it is).
class ServerLogLines {
  public:
    explicit ServerLogLines(bool on) {
        lines().clear();
        previous_ =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
                if (QByteArray(context.category) == "tarvik.server") lines() << text;
            });
        if (on) QLoggingCategory::setFilterRules(QStringLiteral("tarvik.server=true"));
    }
    ~ServerLogLines() {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous_);
    }
    static QStringList& lines() {
        static QStringList all;
        return all;
    }
    QString joined() const { return lines().join(QLatin1Char('\n')); }

  private:
    QtMessageHandler previous_;
};

const QString kGiven = QStringLiteral("Geheim-4711");       // a password a client sends
const QString kStored = QStringLiteral("C9FFD51C66C248E3"); // 张伟's stored password

class ServerLog : public ::testing::TestWithParam<TestBackend> {
  protected:
    ServerLog() : ts(TestData::Demo, GetParam()) { ts.server().setLoginRequired(true); }
    std::unique_ptr<InProcessConnection> loggedIn(const char* op, const char* password) {
        auto c = ts.connect();
        EXPECT_EQ(TestServer::logIn(*c, S(op), S(password)), S("0")) << op;
        return c;
    }
    // A change log that adds an operator of the demo dealer with that password text.
    static DeltaPacket newOperator(const char* code, const char* name, const QString& password) {
        DeltaPacket d;
        d.tableName = S("czy_jxs");
        d.fields = {field("jxsh"), field("czydm"), field("czymc"), field("czymm", FieldType::String, 64)};
        d.changes << insertRow({S("100001"), S(code), S(name), password});
        return d;
    }
    // No line holds the password given, its stored text or the stored password of the operator.
    void expectNoSecret(const ServerLogLines& log) {
        for (const QString& secret : {kGiven, EncryptToHex(kGiven), kStored})
            EXPECT_FALSE(log.joined().contains(secret, Qt::CaseInsensitive)) << log.joined().toStdString();
    }
    TestServer ts;
};

TARVIK_ON_EVERY_BACKEND(ServerLog);

// A statement and a change log of the operators' passwords, from an operator without the right:
// refused, logged with him, the call and the reason, without the password.
TEST_P(ServerLog, ARefusedWriteIsLoggedWithItsReasonAndNoSecret) {
    auto c = loggedIn("张伟", "123456");
    ServerLogLines log(true);
    const QString statement = refusal([&] {
        c->execute(S("dsp_tmp"), S("update czy_jxs set czymm = :pw where czymc = '张伟'"),
                   {{S("pw"), EncryptToHex(kGiven)}});
    });
    ASSERT_FALSE(statement.isEmpty());
    const QString apply = refusal([&] {
        c->applyUpdates(S("dsp_tmp"), QString(), newOperator("9998", "新人", EncryptToHex(kGiven)), 0);
    });
    ASSERT_FALSE(apply.isEmpty());
    ASSERT_EQ(log.lines().size(), 2) << log.joined().toStdString();
    const struct {
        const char* call;
        QString reason;
    } expected[] = {{"execute czy_jxs", statement}, {"applyUpdates czy_jxs", apply}};
    for (int i = 0; i < 2; ++i) {
        const QString& line = log.lines()[i];
        SCOPED_TRACE(line.toStdString());
        EXPECT_TRUE(line.contains(S("100001/800001(张伟)")));
        EXPECT_TRUE(line.contains(QLatin1String(expected[i].call)));
        EXPECT_TRUE(line.contains(expected[i].reason.simplified()));
    }
    expectNoSecret(log);
    EXPECT_EQ(ts.scalar(S("select count(*) from czy_jxs where czydm = '9998'")).toInt(), 0);
}

// A row the database refuses (a password text wider than its column) is logged with the refusal,
// not the row's values.
TEST_P(ServerLog, ARefusedRowIsLoggedWithoutItsValues) {
    auto c = loggedIn("管理员", "admin");
    ServerLogLines log(true);
    const ApplyResult r =
        c->applyUpdates(S("dsp_tmp"), QString(), newOperator("9997", "宽码", kGiven.repeated(7)), 0);
    ASSERT_FALSE(r.committed);
    ASSERT_EQ(r.errors.size(), 1);
    ASSERT_EQ(log.lines().size(), 1) << log.joined().toStdString();
    EXPECT_TRUE(log.lines().first().contains(S("applyUpdates czy_jxs")));
    EXPECT_TRUE(log.lines().first().contains(r.errors.first().message));
    expectNoSecret(log);
}

// A login refused is logged with what it named, never with the password typed; the category off,
// nothing is printed.
TEST_P(ServerLog, ARefusedLoginIsLoggedWithoutThePasswordAndOnlyWhenSwitchedOn) {
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "switched on" : "off");
        ServerLogLines log(on);
        auto c = ts.connect();
        EXPECT_EQ(TestServer::logIn(*c, S("张伟"), kGiven), S("2"));
        EXPECT_TRUE(refusal([&] { c->execute(S("dsp_tmp"), S("delete from czygn_jxs"), {}); }).size() > 0);
        if (!on) {
            EXPECT_TRUE(log.lines().isEmpty()) << log.joined().toStdString();
            continue;
        }
        ASSERT_EQ(log.lines().size(), 2) << log.joined().toStdString();
        EXPECT_TRUE(log.lines()[0].contains(S("login refused: 100001//张伟")));
        EXPECT_TRUE(log.lines()[0].contains(S("密码不正确")));
        EXPECT_TRUE(log.lines()[1].contains(S("未登录 execute czygn_jxs")));
        expectNoSecret(log);
    }
}

// A reason that names the stored passwords' column loses what it quotes; any other stays whole.
TEST(ServerLogText, AReasonNamingThePasswordColumnLosesItsQuotedValues) {
    const struct {
        const char* reason;
        const char* logged;
    } cases[] = {
        {"duplicate key value violates unique constraint \"czy_jxs_czymm\" DETAIL: Key (czymm)=(ABC123) "
         "already exists.",
         "duplicate key value violates unique constraint (…) DETAIL: Key (czymm)(…) already exists."},
        {"字段 czy_jxs.czymm 的值“ABC123”不是数值，未写入。", "字段 czy_jxs.czymm 的值(…)不是数值，未写入。"},
        {"字段 klb.zyh 的值“K001”不是数值，未写入。", "字段 klb.zyh 的值“K001”不是数值，未写入。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(WithoutSecrets(S(c.reason)), S(c.logged));
    }
    EXPECT_EQ(CallForLog(S("execute"), S("dsp_tmp"), S("exec sp_getzyh 'hjxx', :m")),
              S("execute exec sp_getzyh"));
    EXPECT_EQ(CallForLog(S("getRecords"), S("dsp_tmp"), S("select * from klb where zyh = 'x'")),
              S("getRecords klb"));
    EXPECT_EQ(CallForLog(S("getRecords"), S("dsp_czy"), S("  ")), S("getRecords provider dsp_czy"));
}

} // namespace
