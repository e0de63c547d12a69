/*
 * Calls the application server's methods by name and checks what comes back on either backend.
 * Arguments travel in one list that a method may also write its answers into, while the return
 * value carries a result or, for the statement methods, "1" or an error text. Effects are then
 * read straight from the test server's database, past the connection that caused them. Tests share
 * nothing, since each builds its own server with its own tables and clock.
 */
#include "platform/data/errors.h"
#include "testing/testparams.h"
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {
using tarvik::S;
} // namespace

// The fixture carries only the backend: tests start their servers differently (a set clock, the
// demo data), so each constructs its own.
class Methods : public ::testing::TestWithParam<TestBackend> {};
TARVIK_ON_EVERY_BACKEND(Methods);

TEST_P(Methods, ServerDateAndTimeFromTheClock) {
    // Two seconds before the end of a leap day, so that the later step to 1 March changes day and
    // month.
    TestServer ts(GetParam(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
    auto conn = ts.connect();
    for (const char* method : {"get_serverdate", "getdate", "GET_SERVERDATE"}) {
        // Two slots for the method to fill, made anew for each name so that an earlier answer
        // cannot satisfy the check.
        QVariantList args{QString(), QString()};
        EXPECT_FALSE(conn->call(S(method), args).isValid());
        EXPECT_EQ(args, (QVariantList{S("20240229"), S("235958")})) << method;
    }
    // The clock moves while the connection stays open: the date is taken at the call, not when the
    // connection was made.
    ts.clock().set(QDateTime(QDate(2024, 3, 1), QTime(0, 0, 1)));
    QVariantList args{QString(), QString()};
    conn->call(S("get_serverdate"), args);
    EXPECT_EQ(args[0].toString(), S("20240301"));

    // This object's method hands the time back as its return value and takes no arguments.
    auto afterSales = ts.connect(QString::fromLatin1(kAfterSalesServerObject));
    QVariantList none;
    EXPECT_EQ(afterSales->call(S("GetServerDatetime"), none).toDateTime(),
              QDateTime(QDate(2024, 3, 1), QTime(0, 0, 1)));
    // The database's own functions follow the same clock, with leading zeros kept: one second past
    // midnight is 000001.
    EXPECT_EQ(ts.scalar(S("select sys_stamp()")).toString(), S("20240301000001"));
    EXPECT_EQ(ts.scalar(S("select sys_time()")).toString(), S("000001"));
}

TEST_P(Methods, ExcSqlAnswersOneOrTheErrorText) {
    TestServer ts(GetParam());
    ts.exec(S("create table t (a varchar(40) primary key)"));
    for (const char* object : {kMainServerObject, kAfterSalesServerObject}) {
        auto conn = ts.connect(QString::fromLatin1(object));
        // The object's name serves as the key, so the two rounds insert two different rows.
        QVariantList args{S("insert into t values ('") + S(object) + S("')")};
        EXPECT_EQ(conn->call(S("ExcSql"), args).toString(), S("1"));
    }
    auto conn = ts.connect();
    // This key repeats one the loop inserted. The failure comes back as the method's result
    // instead of being thrown, in words that name the table and column.
    QVariantList args{S("insert into t values ('qirn_server.rdm')")};
    EXPECT_EQ(conn->call(S("ExcSql"), args).toString(),
              S("字段 t.a 的值与已有的记录重复，未写入。"));
    // A missing table is reported in the backend's own words, hence a different text for each.
    args = {S("update nosuch set a = 1")};
    EXPECT_EQ(conn->call(S("excsql"), args).toString(),
              byBackend(GetParam(), "no such table: nosuch", "relation \"nosuch\" does not exist"));
    EXPECT_EQ(ts.scalar(S("select count(*) from t")).toInt(), 2);
}

TEST_P(Methods, StatementValuesAreBoundAndABatchIsAllOrNothing) {
    TestServer ts(GetParam());
    ts.exec(S("create table t (a varchar(40) primary key, b varchar(40))"));
    auto conn = ts.connect();
    // Spliced into the statement, this text would end the literal and drop the table; bound as a
    // value, it must read back unchanged.
    const QString hostile = S("x'); drop table t; --");
    // A parameter travels as a list of two, its name without the colon and then its value.
    auto pair = [](const char* name, const QVariant& value) {
        return QVariant(QVariantList{S(name), value});
    };
    QVariantList args{S("insert into t (a, b) values (:a, :b)"),
                      QVariantList{pair("a", S("1")), pair("b", hostile)}};
    EXPECT_EQ(conn->call(S("ExcSql"), args).toString(), S("1"));
    EXPECT_EQ(ts.scalar(S("select b from t where a = '1'")).toString(), hostile);

    // A statement of a batch is a list of two as well: the text, then the list of its parameters.
    auto statement = [](const char* sql, const QVariantList& params) {
        return QVariant(QVariantList{S(sql), params});
    };
    // The third statement repeats the first key: nothing of the batch stays.
    args = {QVariantList{
        statement("insert into t (a, b) values (:a, :b)", {pair("a", S("2")), pair("b", S("two"))}),
        statement("update t set b = :b where a = :a", {pair("a", S("1")), pair("b", QVariant())}),
        statement("insert into t (a, b) values (:a, :b)", {pair("a", S("2")), pair("b", S("again"))})}};
    EXPECT_NE(conn->call(S("ExcSqlBatch"), args).toString(), S("1"));
    // The first two statements succeed by themselves, so a count of 1 shows the insert undone, and
    // the old text in b shows the update undone.
    EXPECT_EQ(ts.scalar(S("select count(*) from t")).toInt(), 1);
    EXPECT_EQ(ts.scalar(S("select b from t where a = '1'")).toString(), hostile);

    // The same batch without the repeated key: the count goes from 1 to 2, and the empty QVariant
    // is stored as a null.
    args = {QVariantList{
        statement("insert into t (a, b) values (:a, :b)", {pair("a", S("2")), pair("b", S("two"))}),
        statement("update t set b = :b where a = :a", {pair("a", S("1")), pair("b", QVariant())})}};
    EXPECT_EQ(conn->call(S("ExcSqlBatch"), args).toString(), S("1"));
    EXPECT_EQ(ts.scalar(S("select count(*) from t")).toInt(), 2);
    EXPECT_TRUE(ts.scalar(S("select b from t where a = '1'")).isNull());
}

TEST_P(Methods, ABatchRunsProcedureCallsInsideItsTransaction) {
    TestServer ts(TestData::Demo, GetParam());
    // Gives a demo contract the short number H1 and adds a policy for it, in state 0 with an
    // amount of 800.
    ts.exec(S("update xsht set htbh = 'H1' where htbh = '2612000003';"
              "insert into bxdl (jxsh, bdhm, htbh, zt, ss) values ('100001', 'P1', 'H1', '0', 800)"));
    auto conn = ts.connect();
    auto statement = [](const char* sql) { return QVariant(QVariantList{S(sql), QVariantList{}}); };
    // The confirmation runs, then a later statement fails: neither the policy nor the contract moves.
    QVariantList args{QVariantList{statement("update bxdl set ss = 900 where bdhm = 'P1'"),
                                   statement("exec wx_htbx 'P1', 'H1', 900, '20240517'"),
                                   statement("insert into no_such_table values (1)")}};
    EXPECT_NE(conn->call(S("ExcSqlBatch"), args).toString(), S("1"));
    // State and amount are read together: 0/800 means that both the update to 900 and the
    // procedure's change of state were undone.
    EXPECT_EQ(ts.scalar(S("select zt || '/' || cast(ss as integer) from bxdl where bdhm = 'P1'")).toString(), S("0/800"));
    EXPECT_TRUE(ts.scalar(S("select bxrq from xsht where htbh = 'H1'")).isNull());
    // Without the failing statement the procedure's work stays: the policy goes to state 1, and
    // the contract takes the date and the 900 given in the call.
    args = {QVariantList{statement("update bxdl set ss = 900 where bdhm = 'P1'"),
                         statement("exec wx_htbx 'P1', 'H1', 900, '20240517'")}};
    EXPECT_EQ(conn->call(S("ExcSqlBatch"), args).toString(), S("1"));
    EXPECT_EQ(ts.scalar(S("select zt from bxdl where bdhm = 'P1'")).toString(), S("1"));
    EXPECT_EQ(ts.scalar(S("select bxrq from xsht where htbh = 'H1'")).toString(), S("20240517"));
    EXPECT_EQ(ts.scalar(S("select cast(bxfhj as integer) from xsht where htbh = 'H1'")).toInt(), 900);
}

TEST_P(Methods, UnknownMethodIsAnError) {
    TestServer ts(GetParam());
    auto conn = ts.connect();
    QVariantList args;
    EXPECT_THROW(conn->call(S("NoSuchMethod"), args), ServerError);
    // Methods belong to their object.
    EXPECT_THROW(conn->call(S("GetServerDatetime"), args), ServerError);
    auto accessory = ts.connect(QString::fromLatin1(kAccessoryServerObject));
    EXPECT_THROW(accessory->call(S("get_serverdate"), args), ServerError);
}

TEST_P(Methods, LoginRecord) {
    TestServer ts(GetParam());
    auto conn = ts.connect();
    // The last of the nine arguments is the method's answer, true when the login is accepted; only
    // operator and computer vary between calls.
    auto login = [&](const char* op, const char* pc) {
        QVariantList args{S("A01"),          S("一号店"),   S(op),     S("张三"), S(pc),
                          S("1.14.0810.01"), S("10.0.0.2"), QString(), QVariant()};
        conn->call(S("czrz"), args);
        return args[8];
    };
    // Without the table every login is accepted.
    EXPECT_EQ(login("001", "PC1"), QVariant(true));

    ts.exec(
        S("create table czrz (bmdm varchar(10), bmmc varchar(40), czydm varchar(10), czymc varchar(20),"
          " pcname varchar(50), dlsj char(14), tcsj char(14), zt char(1), bbh varchar(20), lanip varchar(20),"
          " wanip varchar(20))"));
    EXPECT_EQ(login("001", "PC1"), QVariant(true));
    // The row joins the login time from the test clock (20240517093015), the state 1 and the
    // outlet's name.
    EXPECT_EQ(ts.scalar(S("select dlsj || zt || bmmc from czrz")).toString(), S("202405170930151一号店"));
    EXPECT_EQ(login("001", "PC1"), QVariant(true));  // the same computer again
    EXPECT_EQ(login("001", "PC2"), QVariant(false)); // online elsewhere
    // Another operator may use PC2, where 001 was just refused: the refusal concerns the operator,
    // not the computer.
    EXPECT_EQ(login("002", "PC2"), QVariant(true));
}

TEST_P(Methods, OnlineMessageToEveryRecipient) {
    TestServer ts(GetParam());
    ts.exec(
        S("create table ywxx (bh char(10) primary key, rq char(8), sj char(6), fsbm char(10), fsbmjc "
          "varchar(16),"
          " fsrdm char(6), fsrmc char(10), fslb char(4), jsbm char(10), jsbmjc varchar(40), jsrdm char(6),"
          " jsrmc char(10), jsrq char(8), jssj char(6), zt char(1), fsnr varchar(300), jsnr varchar(300),"
          " url varchar(80))"));
    DataPacket recipients;
    for (const char* n : {"fwzh", "fwzjc", "czydm", "czymc"}) {
        FieldDef f;
        f.name = S(n);
        recipients.fields << f;
    }
    recipients.rows << Row{S("A01"), S("一号店"), S("001"), S("张三")}
                    << Row{S("B02"), S("二号店"), S("002"), S("李四")};
    // The sender's four values come first, then the kind and text of the message; the recipients
    // go last, a whole packet wrapped as one value.
    QVariantList args{S("A01"),  S("一号店"), S("003"),  S("王五"),
                      S("普通"), S("你好"),   QString(), QVariant::fromValue(recipients)};
    auto conn = ts.connect();
    conn->call(S("zxxx"), args);
    DataPacket p =
        conn->getRecords(S("dsp_ywxx"), S("select bh, rq, sj, jsrmc, fsnr, zt from ywxx order by bh"), {});
    ASSERT_EQ(p.rows.size(), 2);
    // One row is written per recipient, in the packet's order, numbered from 1 and padded with
    // zeros to the ten characters of bh.
    EXPECT_EQ(p.rows[0], (Row{S("0000000001"), S("20240517"), S("093015"), S("张三"), S("你好"), S("1")}));
    EXPECT_EQ(p.rows[1][0], S("0000000002"));
}
