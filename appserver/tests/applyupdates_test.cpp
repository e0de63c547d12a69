#include "appserver/backend/postgres/pgdatabase.h"
#include "platform/data/applyerrors.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"
#include "testing/deltabuilders.h"
#include "testing/testparams.h"

#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

using tarvik::S;

class ApplyTest : public ::testing::TestWithParam<TestBackend> {
  protected:
    void SetUp() override {
        ts.exec(S("create table klb (zyh varchar(10) not null, jxsh varchar(10) not null, khdw varchar(40),"
                  " sl int, primary key (zyh, jxsh));"
                  "insert into klb values ('2405000001', 'A01', '张三', 1);"
                  "insert into klb values ('2405000001', 'B02', '李四', 2);"
                  "create table nokey (a varchar(10), b varchar(10), c int);"
                  "insert into nokey values ('x', null, 1);"
                  "insert into nokey values ('x', 'y', 2);"));
        conn = ts.connect();
        klb.tableName = S("klb");
        klb.fields = {field("zyh"), field("jxsh"), field("khdw", FieldType::String, 40),
                      field("sl", FieldType::Integer, 0)};
    }
    QString khdw(const char* zyh, const char* jxsh) {
        return ts.scalar(S("select khdw from klb where zyh = ?1 and jxsh = ?2"), {S(zyh), S(jxsh)})
            .toString();
    }
    qint64 count(const char* table) { return ts.scalar(S("select count(*) from ") + S(table)).toLongLong(); }

    TestServer ts{GetParam()};
    std::unique_ptr<InProcessConnection> conn;
    DeltaPacket klb;
};

} // namespace

TARVIK_ON_EVERY_BACKEND(ApplyTest);

TEST_P(ApplyTest, InsertModifyDeleteWithCompositeKey) {
    klb.changes = {
        insertRow({S("2405000002"), S("A01"), S("王五"), 3}),
        modifyRow({S("2405000001"), S("B02"), S("李四"), 2}, {S("2405000001"), S("B02"), S("李四改"), 2}),
        deleteRow({S("2405000001"), S("A01"), S("张三"), 1}),
    };
    ApplyResult r = conn->applyUpdates(S("dsp_klb"), S("select * from klb"), klb, 0);
    EXPECT_TRUE(r.committed);
    EXPECT_EQ(r.errorCount, 0);
    EXPECT_EQ(khdw("2405000002", "A01"), S("王五"));
    EXPECT_EQ(khdw("2405000001", "B02"), S("李四改"));
    EXPECT_EQ(ts.scalar(S("select count(*) from klb where jxsh = 'A01' and zyh = '2405000001'")).toInt(), 0);
}

TEST_P(ApplyTest, ModifyWritesOnlyChangedFields) {
    // Another workstation changed sl meanwhile; our change of khdw leaves it alone.
    ts.exec(S("update klb set sl = 99 where jxsh = 'A01'"));
    klb.changes = {
        modifyRow({S("2405000001"), S("A01"), S("张三"), 1}, {S("2405000001"), S("A01"), S("张三丰"), 1})};
    ApplyResult r = conn->applyUpdates(S("dsp_tmp"), QString(), klb, 0);
    ASSERT_TRUE(r.committed);
    EXPECT_EQ(khdw("2405000001", "A01"), S("张三丰"));
    EXPECT_EQ(ts.scalar(S("select sl from klb where jxsh = 'A01'")).toInt(), 99);
}

TEST_P(ApplyTest, TableFromCommandTextWhenDeltaHasNone) {
    klb.tableName.clear();
    klb.changes = {insertRow({S("2405000003"), S("A01"), S("赵六"), 1})};
    ApplyResult r = conn->applyUpdates(S("dsp_tmp"), S("select * from klb where jxsh = :jxsh"), klb, 0);
    EXPECT_TRUE(r.committed);
    EXPECT_EQ(count("klb"), 3);
    EXPECT_THROW(conn->applyUpdates(S("dsp_tmp"), S("select 1"), klb, 0), ServerError);
}

TEST_P(ApplyTest, TableWithoutKeyUsesAllOriginalValues) {
    DeltaPacket d;
    d.tableName = S("nokey");
    d.fields = {field("a"), field("b"), field("c", FieldType::Integer, 0)};
    // The null original is compared with "is null": only the first row matches.
    d.changes = {modifyRow({S("x"), QVariant(), qint64(1)}, {S("x"), QVariant(), qint64(10)}),
                 deleteRow({S("x"), S("y"), qint64(2)})};
    ApplyResult r = conn->applyUpdates(S("dsp_tmp"), QString(), d, 0);
    ASSERT_TRUE(r.committed) << (r.errors.isEmpty() ? QString() : r.errors[0].message).toStdString();
    EXPECT_EQ(count("nokey"), 1);
    EXPECT_EQ(ts.scalar(S("select c from nokey")).toInt(), 10);
}

TEST_P(ApplyTest, RejectedRowCarriesTheSameTextOnEveryBackendAndOthersAreKept) {
    klb.changes = {
        insertRow({S("2405000001"), S("A01"), S("重复"), 1}), // duplicate key
        insertRow({S("2405000009"), S("A01"), S("新"), 1}),
        insertRow({S("2405000010"), QVariant(), S("无网点"), 1}), // not null
    };
    ApplyResult r = conn->applyUpdates(S("dsp_klb"), QString(), klb, -1);
    EXPECT_TRUE(r.committed);
    ASSERT_EQ(r.errorCount, 2);
    EXPECT_EQ(r.errors[0].path, QVector<int>{0});
    EXPECT_EQ(r.errors[0].message, S("字段 klb.zyh, klb.jxsh 的值与已有的记录重复，未写入。"));
    EXPECT_EQ(r.errors[1].path, QVector<int>{2});
    EXPECT_EQ(r.errors[1].message, S("字段 klb.jxsh 不能为空，未写入。"));
    EXPECT_EQ(khdw("2405000009", "A01"), S("新"));
    EXPECT_EQ(khdw("2405000001", "A01"), S("张三"));
}

TEST_P(ApplyTest, TooManyErrorsWriteNothing) {
    klb.changes = {
        insertRow({S("2405000009"), S("A01"), S("新"), 1}),
        insertRow({S("2405000001"), S("A01"), S("重复"), 1}),
        modifyRow({S("2405000001"), S("B02"), S("李四"), 2}, {S("2405000001"), S("B02"), S("李四改"), 2}),
    };
    ApplyResult r = conn->applyUpdates(S("dsp_klb"), QString(), klb, 0);
    EXPECT_FALSE(r.committed);
    EXPECT_EQ(r.errorCount, 1);
    EXPECT_EQ(count("klb"), 2);
    EXPECT_EQ(khdw("2405000001", "B02"), S("李四"));

    // One error allowed: the good rows are written.
    r = conn->applyUpdates(S("dsp_klb"), QString(), klb, 1);
    EXPECT_TRUE(r.committed);
    EXPECT_EQ(count("klb"), 3);
}

// Rows first go in straight on; a refused row late in a save of several datasets sends the whole
// save back to be run row by row, and what went in before it is then written once, not twice (the
// keyless table would take a second copy without a word).
TEST_P(ApplyTest, ARefusedRowLateInASaveLeavesEveryOtherRowWrittenOnce) {
    DeltaPacket nokey;
    nokey.tableName = S("nokey");
    nokey.fields = {field("a"), field("b"), field("c", FieldType::Integer, 0)};
    nokey.changes = {insertRow({S("n1"), S("m"), qint64(7)}), insertRow({S("n2"), S("m"), qint64(8)})};
    klb.changes = {
        insertRow({S("2405000009"), S("A01"), S("新"), 1}),
        modifyRow({S("2405000001"), S("B02"), S("李四"), 2}, {S("2405000001"), S("B02"), S("李四改"), 2}),
        insertRow({S("2405000001"), S("A01"), S("重复"), 1})}; // duplicate key, the last row
    const QVector<ApplyResult> results = conn->applyUpdatesBatch(
        {ApplyItem{S("dsp_nokey"), QString(), nokey, 0}, ApplyItem{S("dsp_klb"), QString(), klb, 1}});
    ASSERT_EQ(results.size(), 2);
    EXPECT_TRUE(results[0].committed);
    EXPECT_EQ(results[0].errorCount, 0);
    ASSERT_EQ(results[1].errorCount, 1);
    EXPECT_EQ(results[1].errors[0].path, QVector<int>{2});
    EXPECT_EQ(ts.scalar(S("select count(*) from nokey where b = 'm'")).toLongLong(), 2);
    EXPECT_EQ(count("klb"), 3);
    EXPECT_EQ(khdw("2405000001", "B02"), S("李四改"));
    EXPECT_EQ(khdw("2405000001", "A01"), S("张三"));

    // The same save with no refused row allowed writes nothing at all.
    ts.exec(S("delete from nokey where b = 'm'; delete from klb where zyh = '2405000009'; "
              "update klb set khdw = '李四' where jxsh = 'B02'"));
    const QVector<ApplyResult> refused = conn->applyUpdatesBatch(
        {ApplyItem{S("dsp_nokey"), QString(), nokey, 0}, ApplyItem{S("dsp_klb"), QString(), klb, 0}});
    EXPECT_FALSE(refused[0].committed);
    EXPECT_EQ(count("nokey"), 2);
    EXPECT_EQ(count("klb"), 2);
    EXPECT_EQ(khdw("2405000001", "B02"), S("李四"));
}

// On PostgreSQL the rows of a save go to the database many to a round trip, and a refusal among
// them (one past the first few thousand rows, where the rows before it have been answered already)
// still names its row while the others are written.
TEST_P(ApplyTest, ASaveOfThousandsOfRowsTakesFewRoundTripsAndRefusedRowsAreStillNamed) {
    if (GetParam() != TestBackend::Postgres) GTEST_SKIP() << "round trips are PostgreSQL's";
    constexpr int kRows = 5000;
    const auto key = [](int i) { return QStringLiteral("24%1").arg(i, 8, 10, QLatin1Char('0')); };
    for (int i = 0; i < kRows; ++i)
        klb.changes << insertRow({key(i), S("A01"), S("客户%1").arg(i), qint64(i)});
    klb.changes << modifyRow({S("2405000001"), S("B02"), S("李四"), 2},
                             {S("2405000001"), S("B02"), S("李四改"), 2})
                << deleteRow({S("2405000001"), S("A01"), S("张三"), 1});
    const qint64 before = PgDatabase::roundTrips();
    ApplyResult r = conn->applyUpdates(S("dsp_klb"), QString(), klb, 0);
    const qint64 trips = PgDatabase::roundTrips() - before;
    ASSERT_TRUE(r.committed);
    EXPECT_EQ(r.errorCount, 0);
    EXPECT_LT(trips, 60) << trips << " round trips for " << kRows << " rows";
    EXPECT_EQ(count("klb"), kRows + 1);
    EXPECT_EQ(khdw("2405000001", "B02"), S("李四改"));
    EXPECT_EQ(ts.scalar(S("select sum(sl) from klb where jxsh = 'A01'")).toLongLong(),
              qint64(kRows) * (kRows - 1) / 2);

    // Changes of every row, one of them gone meanwhile and one taking another's key.
    ts.db().exec(S("delete from klb where zyh = ?1"), {key(4100)});
    klb.changes.clear();
    for (int i = 0; i < kRows; ++i) {
        const QString to = i == 3000 ? key(2) : key(i);
        klb.changes << modifyRow({key(i), S("A01"), S("客户%1").arg(i), qint64(i)},
                                 {to, S("A01"), S("改%1").arg(i), qint64(i)});
    }
    // The row gone refuses the whole save, whatever the allowance; both refused rows are named.
    r = conn->applyUpdates(S("dsp_klb"), QString(), klb, 5);
    EXPECT_FALSE(r.committed);
    ASSERT_EQ(r.errorCount, 2);
    EXPECT_EQ(r.errors[0].path, QVector<int>{3000});
    EXPECT_EQ(r.errors[1].path, QVector<int>{4100});
    EXPECT_EQ(r.errors[1].message, S("记录已被其他用户修改或删除"));
    EXPECT_EQ(ts.scalar(S("select count(*) from klb where khdw like '改%'")).toLongLong(), 0);
    // Without it, the others go in and the row taking another's key is named.
    klb.changes.removeAt(4100);
    r = conn->applyUpdates(S("dsp_klb"), QString(), klb, 5);
    ASSERT_TRUE(r.committed);
    ASSERT_EQ(r.errorCount, 1);
    EXPECT_EQ(r.errors[0].path, QVector<int>{3000});
    EXPECT_EQ(ts.scalar(S("select count(*) from klb where khdw like '改%'")).toLongLong(), kRows - 2);
    EXPECT_EQ(ts.scalar(S("select khdw from klb where zyh = ?1"), {key(3000)}).toString(), S("客户3000"));

    // With no refusal allowed nothing of it stays.
    r = conn->applyUpdates(S("dsp_klb"), QString(), klb, 0);
    EXPECT_FALSE(r.committed);
    EXPECT_EQ(ts.scalar(S("select count(*) from klb where khdw like '改%'")).toLongLong(), kRows - 2);
}

// A text longer than its column is refused on every backend with the same message, its row
// written nowhere; blanks beyond the width are cut, as PostgreSQL cuts them; the width counts
// characters, not bytes.
// A text where the column holds numbers: PostgreSQL refuses it and SQLite would store it; both refuse.
TEST_P(ApplyTest, TextThatIsNoNumberIsRefusedOnEveryBackend) {
    klb.changes = {insertRow({S("2405000009"), S("A01"), S("甲"), S("三辆")}),
                   insertRow({S("2405000010"), S("A01"), S("乙"), S("12")})};
    ApplyResult r = conn->applyUpdates(S("dsp_klb"), QString(), klb, -1);
    EXPECT_TRUE(r.committed);
    ASSERT_EQ(r.errors.size(), 1);
    EXPECT_EQ(r.errors[0].path, QVector<int>{0});
    EXPECT_EQ(r.errors[0].message, S("字段 klb.sl 的值“三辆”不是数值，未写入。"));
    EXPECT_EQ(ts.scalar(S("select sl from klb where zyh = '2405000010'")).toInt(), 12);
    EXPECT_EQ(count("klb"), 3);
}

TEST_P(ApplyTest, TextLongerThanItsColumnIsRefused) {
    const QString name41 = QString(41, QChar(0x5F20)); // 41 Chinese characters into varchar(40)
    const QString name40 = QString(40, QChar(0x674E));
    klb.changes = {
        insertRow({S("2405000009"), S("A01"), name41, 1}),
        insertRow({S("2405000010"), S("A01"), name40, 1}),
        insertRow({S("2405000011"), S("A01"), name40 + S("   "), 1}),
        modifyRow({S("2405000001"), S("B02"), S("李四"), 2}, {S("2405000001"), S("B02"), name41, 2}),
        insertRow({S("24050000120"), S("A01"), S("长编号"), 1}),
    };
    ApplyResult r = conn->applyUpdates(S("dsp_klb"), QString(), klb, -1);
    EXPECT_TRUE(r.committed);
    ASSERT_EQ(r.errorCount, 3);
    const QString tooLong = S("字段 klb.khdw 的值有 41 个字符，超过了该列的宽度 40，未写入。");
    EXPECT_EQ(r.errors[0].path, QVector<int>{0});
    EXPECT_EQ(r.errors[0].message, tooLong);
    EXPECT_EQ(r.errors[1].path, QVector<int>{3});
    EXPECT_EQ(r.errors[1].message, tooLong);
    EXPECT_EQ(r.errors[2].path, QVector<int>{4});
    EXPECT_EQ(r.errors[2].message, S("字段 klb.zyh 的值有 11 个字符，超过了该列的宽度 10，未写入。"));
    EXPECT_EQ(count("klb"), 4);
    EXPECT_EQ(khdw("2405000010", "A01"), name40);
    EXPECT_EQ(khdw("2405000011", "A01"), name40);
    EXPECT_EQ(khdw("2405000001", "B02"), S("李四"));

    // With no error allowed, nothing of the delta is written.
    klb.changes = {insertRow({S("2405000012"), S("A01"), S("新"), 1}),
                   insertRow({S("2405000013"), S("A01"), name41, 1})};
    r = conn->applyUpdates(S("dsp_klb"), QString(), klb, 0);
    EXPECT_FALSE(r.committed);
    EXPECT_EQ(count("klb"), 4);
}

TEST_P(ApplyTest, ChangeOfARowThatIsGoneIsAnError) {
    ts.exec(S("delete from klb where jxsh = 'B02'"));
    klb.changes = {
        modifyRow({S("2405000001"), S("B02"), S("李四"), 2}, {S("2405000001"), S("B02"), S("李四改"), 2}),
        deleteRow({S("2405000001"), S("B02"), S("李四"), 2})};
    ApplyResult r = conn->applyUpdates(S("dsp_klb"), QString(), klb, -1);
    ASSERT_EQ(r.errorCount, 2);
    EXPECT_EQ(r.errors[0].message, S("记录已被其他用户修改或删除"));
    EXPECT_EQ(r.errors[1].message, S("记录已被其他用户修改或删除"));
}

TEST_P(ApplyTest, NamesFromTheDeltaCannotInjectSql) {
    DeltaPacket d = klb;
    d.tableName = S("klb; drop table nokey");
    d.changes = {insertRow({S("1"), S("A01"), S("x"), 1})};
    EXPECT_THROW(conn->applyUpdates(S("dsp_klb"), QString(), d, -1), ServerError);

    // A field the table does not have (or with a strange name) is not written.
    d = klb;
    d.fields[2].name = S("khdw) values ('a','b','c',1); drop table nokey; --");
    d.changes = {insertRow({S("2405000011"), S("A01"), S("x"), 1})};
    ApplyResult r = conn->applyUpdates(S("dsp_klb"), QString(), d, -1);
    EXPECT_TRUE(r.committed);
    EXPECT_EQ(count("nokey"), 2);
    EXPECT_TRUE(ts.scalar(S("select khdw from klb where zyh = '2405000011'")).isNull());
}

TEST_P(ApplyTest, NestedDetailsInTheSameTransaction) {
    ts.exec(S("create table dhjhml (zyh varchar(10) primary key, bz varchar(20));"
              "create table dhjhnr (zyh varchar(10) not null, xh int not null, cx varchar(20), primary key "
              "(zyh, xh));"
              "insert into dhjhml values ('M1', 'old');"
              "insert into dhjhnr values ('M1', 1, 'a');"));
    auto detail = std::make_shared<DeltaPacket>();
    detail->tableName = S("dhjhnr");
    detail->fields = {field("zyh"), field("xh", FieldType::Integer, 0), field("cx")};

    DeltaPacket master;
    master.tableName = S("dhjhml");
    FieldDef nested = field("dhjhnr", FieldType::DataSet, 0);
    master.fields = {field("zyh"), field("bz"), nested};

    // New master with two details; the second detail breaks the key and is reported alone.
    RowChange m = insertRow({S("M2"), S("new"), QVariant()});
    m.changed[2] = false;
    detail->changes = {insertRow({S("M2"), qint64(1), S("x")}), insertRow({S("M2"), qint64(1), S("dup")})};
    m.details = {NestedDelta{2, detail}};

    // Deleting a master deletes its details first.
    auto detail2 = std::make_shared<DeltaPacket>(*detail);
    detail2->changes = {deleteRow({S("M1"), qint64(1), S("a")})};
    RowChange del = deleteRow({S("M1"), S("old"), QVariant()});
    del.details = {NestedDelta{2, detail2}};

    master.changes = {m, del};
    ApplyResult r = conn->applyUpdates(S("dsp_dhjhml"), QString(), master, -1);
    EXPECT_TRUE(r.committed);
    ASSERT_EQ(r.errorCount, 1);
    EXPECT_EQ(r.errors[0].path, (QVector<int>{0, 0, 1}));
    EXPECT_EQ(ts.scalar(S("select count(*) from dhjhnr where zyh = 'M2'")).toInt(), 1);
    EXPECT_EQ(ts.scalar(S("select count(*) from dhjhml")).toInt(), 1);
    EXPECT_EQ(ts.scalar(S("select count(*) from dhjhnr where zyh = 'M1'")).toInt(), 0);

    // With no errors allowed the master is not written either.
    m.newValues[0] = S("M3");
    detail->changes = {insertRow({S("M3"), qint64(1), S("x")}), insertRow({S("M3"), qint64(1), S("dup")})};
    master.changes = {m};
    r = conn->applyUpdates(S("dsp_dhjhml"), QString(), master, 0);
    EXPECT_FALSE(r.committed);
    EXPECT_EQ(ts.scalar(S("select count(*) from dhjhml where zyh = 'M3'")).toInt(), 0);
    EXPECT_EQ(ts.scalar(S("select count(*) from dhjhnr where zyh = 'M3'")).toInt(), 0);
}

// Lines and payments of one order: a rejected payment is reported under the second details slot, so
// the client finds it among the payments and not among the lines.
TEST_P(ApplyTest, RejectedRowOfTheSecondNestedFieldNamesItsSlot) {
    ts.exec(S("create table ddml (ddh varchar(10) primary key, bz varchar(20));"
              "create table ddnr (ddh varchar(10) not null, hh int not null, primary key (ddh, hh));"
              "create table ddfk (ddh varchar(10) not null, xh int not null, je numeric(18,2),"
              " primary key (ddh, xh));"
              "insert into ddfk values ('D1', 1, 5);"));
    auto lines = std::make_shared<DeltaPacket>();
    lines->tableName = S("ddnr");
    lines->fields = {field("ddh"), field("hh", FieldType::Integer, 0)};
    lines->changes = {insertRow({S("D1"), qint64(1)}), insertRow({S("D1"), qint64(2)})};
    auto payments = std::make_shared<DeltaPacket>();
    payments->tableName = S("ddfk");
    payments->fields = {field("ddh"), field("xh", FieldType::Integer, 0), field("je", FieldType::Bcd, 18)};
    payments->changes = {insertRow({S("D1"), qint64(2), 10.0}), insertRow({S("D1"), qint64(1), 20.0})};

    DeltaPacket master;
    master.tableName = S("ddml");
    master.fields = {field("ddh"), field("bz"), field("ddnr", FieldType::DataSet, 0),
                     field("ddfk", FieldType::DataSet, 0)};
    RowChange m = insertRow({S("D1"), S("new"), QVariant(), QVariant()});
    m.changed[2] = m.changed[3] = false;
    m.details = {NestedDelta{2, lines}, NestedDelta{3, payments}};
    master.changes = {m};

    ApplyResult r = conn->applyUpdates(S("dsp_ddml"), QString(), master, -1);
    EXPECT_TRUE(r.committed);
    ASSERT_EQ(r.errorCount, 1);
    EXPECT_EQ(r.errors[0].path, (QVector<int>{0, 1, 1})); // master change 0, payments, second payment
    EXPECT_FALSE(r.errors[0].message.isEmpty());
    EXPECT_EQ(ts.scalar(S("select count(*) from ddnr")).toInt(), 2);
    EXPECT_EQ(ts.scalar(S("select sum(je) from ddfk")).toDouble(), 15.0);
}

TEST_P(ApplyTest, ValuesKeepTheirTypes) {
    ts.exec(
        S("create table typed (id int primary key, je numeric(18,2), ok bit, t datetime, b blob, m text)"));
    DeltaPacket d;
    d.tableName = S("typed");
    d.fields = {field("id", FieldType::Integer, 0), field("je", FieldType::Bcd, 18),
                field("ok", FieldType::Boolean, 0), field("t", FieldType::DateTime, 0),
                field("b", FieldType::Blob, 0),     field("m", FieldType::Memo, 0)};
    const QDateTime t(QDate(2024, 5, 17), QTime(8, 0, 1));
    d.changes = {insertRow({qint64(1), 12.34, true, t, QByteArray("\x01\x02", 2), S("长文本")})};
    ASSERT_TRUE(conn->applyUpdates(S("dsp_tmp"), QString(), d, 0).committed);
    DataPacket p = conn->getRecords(S("dsp_tmp"), S("select * from typed"), {});
    ASSERT_EQ(p.rows.size(), 1);
    EXPECT_EQ(p.rows[0], (Row{qint64(1), 12.34, true, t, QByteArray("\x01\x02", 2), S("长文本")}));

    // The row read back can be found again by all its values (no key on that path is needed here,
    // but the datetime text must round-trip).
    d.changes = {modifyRow(p.rows[0], {qint64(1), 1.5, false, t, QByteArray("\x01\x02", 2), S("改")})};
    ApplyResult r = conn->applyUpdates(S("dsp_tmp"), QString(), d, 0);
    EXPECT_TRUE(r.committed);
    EXPECT_EQ(ts.scalar(S("select m from typed")).toString(), S("改"));
    EXPECT_EQ(ts.scalar(S("select t from typed")).toString(), S("2024-05-17 08:00:01"));
}

// A keyed row is found by its key and the values it had in the columns the change writes: a row that
// changed there since it was read refuses the save, one that changed elsewhere does not; an unchanged
// row is always found, whatever the column's type and however its value is stored.
class StaleRows : public ApplyTest {
  protected:
    void SetUp() override {
        ApplyTest::SetUp();
        ts.exec(
            S("create table kinds (id varchar(10) primary key, c char(8), f float, n numeric(12,2), i int,"
              " s smallint, d datetime, m text, b blob, v varchar(20));"
              "insert into kinds values ('1', 'ab', 1.1, 12.5, 7, 3, '2026-12-10 10:00:00', '长文本', null, "
              "'x');"
              "insert into kinds values ('2', null, 0.1, 0, null, null, null, null, null, null);"));
    }
    DataPacket read() { return conn->getRecords(S("dsp_tmp"), S("select * from kinds order by id"), {}); }
    // Every column but the key of every row read changes to a value of its own.
    DeltaPacket changeAll(const DataPacket& p) {
        DeltaPacket d;
        d.tableName = S("kinds");
        d.fields = p.fields;
        for (qsizetype r = 0; r < p.rows.size(); ++r)
            d.changes << modifyRow(p.rows[r], {p.rows[r][0], S("cd"), 2.25, 99.99, qint64(8), qint64(4),
                                               QDateTime(QDate(2026, 12, 24), QTime(9, 0)), S("改"),
                                               QByteArray("\x03", 1), S("y")});
        return d;
    }
};

TEST_P(StaleRows, AnUnchangedRowOfEveryColumnTypeIsFound) {
    // A stamp stored without its time (SQLite keeps the text) reads as the client read it.
    ts.exec(S("update kinds set d = '2026-12-10' where id = '2'"));
    const DataPacket p = read();
    ASSERT_EQ(p.rows.size(), 2);
    ApplyResult r = conn->applyUpdates(S("dsp_tmp"), QString(), changeAll(p), 0);
    ASSERT_TRUE(r.committed) << (r.errors.isEmpty() ? QString() : r.errors[0].message).toStdString();
    EXPECT_EQ(ts.rows(S("select id, c, f, n, i, s, m, v from kinds order by id")),
              S("1|cd|2.25|99.99|8|4|改|y,2|cd|2.25|99.99|8|4|改|y"));
}

TEST_P(StaleRows, AColumnChangedByAnotherWorkstationRefusesTheWholeSave) {
    const DataPacket p = read();
    ts.exec(S("update kinds set f = 3.5 where id = '2'"));
    DeltaPacket d = changeAll(p);
    ApplyResult r = conn->applyUpdates(S("dsp_tmp"), QString(), d, -1);
    EXPECT_FALSE(r.committed);
    ASSERT_EQ(r.errors.size(), 1);
    EXPECT_EQ(r.errors[0].path, QVector<int>{1});
    EXPECT_EQ(r.errors[0].message, S("记录已被其他用户修改或删除"));
    EXPECT_EQ(ts.rows(S("select id, v, f from kinds order by id")), S("1|x|1.1,2||3.5"));

    // A change of the other columns only goes through and leaves the other workstation's value.
    RowChange& second = d.changes[1];
    second.newValues[2] = second.oldValues[2];
    second.changed[2] = false;
    r = conn->applyUpdates(S("dsp_tmp"), QString(), d, 0);
    ASSERT_TRUE(r.committed) << (r.errors.isEmpty() ? QString() : r.errors[0].message).toStdString();
    EXPECT_EQ(ts.rows(S("select id, v, f from kinds order by id")), S("1|y|2.25,2|y|3.5"));
}

TEST_P(StaleRows, AValueSetToNullOrFromNullMeanwhileIsSeen) {
    const DataPacket p = read();
    ts.exec(S("update kinds set v = null where id = '1'; update kinds set v = 'z' where id = '2'"));
    for (int row : {0, 1}) {
        DeltaPacket d = changeAll(p);
        d.changes = {d.changes[row]};
        const ApplyResult r = conn->applyUpdates(S("dsp_tmp"), QString(), d, 0);
        EXPECT_FALSE(r.committed) << row;
        ASSERT_EQ(r.errors.size(), 1) << row;
        EXPECT_EQ(r.errors[0].message, S("记录已被其他用户修改或删除"));
    }
    EXPECT_EQ(ts.rows(S("select id, v from kinds order by id")), S("1|,2|z"));
}

TEST_P(StaleRows, AColumnAlreadyHoldingWhatTheSaveWritesLosesNothing) {
    // The save's own server rule, or another workstation, wrote the same value meanwhile.
    const DataPacket p = read();
    ts.exec(S("update kinds set f = 2.25, v = 'y' where id = '1'"));
    DeltaPacket d = changeAll(p);
    d.changes = {d.changes[0]};
    const ApplyResult r = conn->applyUpdates(S("dsp_tmp"), QString(), d, 0);
    ASSERT_TRUE(r.committed) << (r.errors.isEmpty() ? QString() : r.errors[0].message).toStdString();
    EXPECT_EQ(ts.rows(S("select id, c, f, v from kinds where id = '1'")), S("1|cd|2.25|y"));
}

TARVIK_ON_EVERY_BACKEND(StaleRows);

// Two workstations read the same rows; the second deletes a row after the first saved a change of
// it: the delete is refused as a stale change is, the whole save with it, and the row keeps the
// first workstation's change. A row nobody changed meanwhile is deleted, whatever its columns hold.
class StaleDeletes : public StaleRows {
  protected:
    DeltaPacket deleteOf(const DataPacket& p, std::initializer_list<int> rows) {
        DeltaPacket d;
        d.tableName = S("kinds");
        d.fields = p.fields;
        for (int r : rows)
            d.changes << deleteRow(p.rows[r]);
        return d;
    }
    std::unique_ptr<InProcessConnection> other = ts.connect();
};

TEST_P(StaleDeletes, ADeleteOfARowAnotherWorkstationChangedIsRefused) {
    struct Case {
        const char* what;
        int row;    // the row the other workstation changes and this one deletes
        int column; // the column it changes
        QVariant value;
    };
    const Case cases[] = {
        {"char", 0, 1, S("zz")},
        {"float", 1, 2, 0.30000000000000004},
        {"numeric", 0, 3, 12.51},
        {"int", 0, 4, qint64(8)},
        {"smallint", 0, 5, qint64(4)},
        {"stamp", 0, 6, QDateTime(QDate(2026, 12, 10), QTime(10, 0, 1))},
        {"text", 0, 7, S("改过")},
        {"varchar", 0, 9, S("y")},
        {"from null", 1, 9, S("z")},
        {"to null", 0, 9, QVariant()},
        {"int from null", 1, 4, qint64(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = ts.rows(S("select * from kinds order by id"));
        const DataPacket mine = read();
        // The other workstation changes one column of the row and saves.
        const DataPacket theirs = other->getRecords(S("dsp_tmp"), S("select * from kinds order by id"), {});
        Row changed = theirs.rows[c.row];
        changed[c.column] = c.value;
        DeltaPacket change;
        change.tableName = S("kinds");
        change.fields = theirs.fields;
        change.changes = {modifyRow(theirs.rows[c.row], changed)};
        ASSERT_TRUE(other->applyUpdates(S("dsp_tmp"), QString(), change, 0).committed);
        const QString afterTheirs = ts.rows(S("select * from kinds order by id"));
        ASSERT_NE(afterTheirs, before);

        // This workstation deletes both rows as it read them: nothing is deleted.
        const ApplyResult r = conn->applyUpdates(S("dsp_tmp"), QString(), deleteOf(mine, {0, 1}), -1);
        EXPECT_FALSE(r.committed);
        ASSERT_EQ(r.errors.size(), 1);
        EXPECT_EQ(r.errors[0].path, QVector<int>{c.row});
        EXPECT_EQ(r.errors[0].message, S("记录已被其他用户修改或删除"));
        EXPECT_TRUE(IsStaleRefusal(r.errors[0].message));
        EXPECT_EQ(ts.rows(S("select * from kinds order by id")), afterTheirs);
    }
}

TEST_P(StaleDeletes, ADeleteOfARowNobodyChangedGoesThrough) {
    // A stamp stored without its time, a blob, a float and a fixed-width text, read back as they are.
    ts.exec(S("update kinds set d = '2026-12-10' where id = '2';"
              "insert into kinds values ('3', 'a', 3.3, 0.01, 0, 0, '2026-12-11 00:00:00', '', null, '');"));
    ts.db().exec(S("update kinds set b = ?1 where id = '2'"), {QByteArray("\x01\x02", 2)});
    const DataPacket p = read();
    ASSERT_EQ(p.rows.size(), 3);
    // The other workstation changes another row only.
    ts.exec(S("update kinds set v = 'other' where id = '3'"));
    const ApplyResult r = conn->applyUpdates(S("dsp_tmp"), QString(), deleteOf(p, {0, 1}), 0);
    ASSERT_TRUE(r.committed) << (r.errors.isEmpty() ? QString() : r.errors[0].message).toStdString();
    EXPECT_EQ(ts.rows(S("select id, v from kinds order by id")), S("3|other"));
}

TARVIK_ON_EVERY_BACKEND(StaleDeletes);
