#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "appserver/statementrows.h"
#include "platform/data/errors.h"
#include "platform/remote/wire.h"
#include "testing/testserver.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace tarvik;

namespace {

class GetRecordsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ts.exec(QStringLiteral(
            "create table alltypes (jxsh varchar(10) not null, zyh char(10) not null, bz text, sl int, xh "
            "smallint,"
            " dx tinyint, big bigint, je numeric(18,2), dj decimal(10,4), yf money, bl float, zl real,"
            " jd double, sfyx bit, flag boolean, UpdateRQ datetime, sj timestamp, tp blob, tp2 image,"
            " primary key (jxsh, zyh));"
            "insert into alltypes values ('A01', '2405000001', '中文备注', 3, 2, 1, 9000000000, 12.5, "
            "1.2345, 7,"
            " 0.25, 1.5, 2.75, 1, 0, '2024-05-17 09:30:15', '2024-01-02 03:04:05', x'00ff10', x'');"
            "insert into alltypes (jxsh, zyh, bz) values ('A01', '2405000002', '');"));
    }
    TestServer ts;
};

} // namespace

TEST_F(GetRecordsTest, EveryColumnTypeAndValue) {
    auto conn = ts.connect();
    DataPacket p = conn->getRecords(QStringLiteral("dsp_tmp"),
                                    QStringLiteral("select * from alltypes order by zyh"), {});
    EXPECT_EQ(p.tableName, QStringLiteral("alltypes"));
    ASSERT_EQ(p.fields.size(), 19);
    const struct {
        const char* name;
        FieldType type;
        int size;
        int scale;
        bool key;
    } expected[] = {
        {"jxsh", FieldType::String, 10, 0, true},  {"zyh", FieldType::FixedChar, 10, 0, true},
        {"bz", FieldType::Memo, 0, 0, false},      {"sl", FieldType::Integer, 0, 0, false},
        {"xh", FieldType::Integer, 0, 0, false},   {"dx", FieldType::Integer, 0, 0, false},
        {"big", FieldType::LargeInt, 0, 0, false}, {"je", FieldType::Bcd, 18, 2, false},
        {"dj", FieldType::Bcd, 10, 4, false},      {"yf", FieldType::Bcd, 18, 4, false},
        {"bl", FieldType::Float, 0, 0, false},     {"zl", FieldType::Float, 0, 0, false},
        {"jd", FieldType::Float, 0, 0, false},     {"sfyx", FieldType::Boolean, 0, 0, false},
        {"flag", FieldType::Boolean, 0, 0, false}, {"updaterq", FieldType::DateTime, 0, 0, false},
        {"sj", FieldType::DateTime, 0, 0, false},  {"tp", FieldType::Blob, 0, 0, false},
        {"tp2", FieldType::Blob, 0, 0, false},
    };
    for (int i = 0; i < 19; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(p.fields[i].name, QString::fromLatin1(expected[i].name));
        EXPECT_EQ(p.fields[i].type, expected[i].type);
        EXPECT_EQ(p.fields[i].size, expected[i].size);
        EXPECT_EQ(p.fields[i].scale, expected[i].scale);
        EXPECT_EQ(p.fields[i].inKey, expected[i].key);
    }
    ASSERT_EQ(p.rows.size(), 2);
    const Row& r = p.rows[0];
    EXPECT_EQ(r[0], QVariant(QStringLiteral("A01")));
    EXPECT_EQ(r[2], QVariant(QStringLiteral("中文备注")));
    EXPECT_EQ(r[3], QVariant(qint64(3)));
    EXPECT_EQ(r[6], QVariant(qint64(9000000000LL)));
    EXPECT_EQ(r[7], QVariant(12.5));
    EXPECT_EQ(r[9], QVariant(7.0));
    EXPECT_EQ(r[12], QVariant(2.75));
    EXPECT_EQ(r[13], QVariant(true));
    EXPECT_EQ(r[14], QVariant(false));
    EXPECT_EQ(r[15], QVariant(QDateTime(QDate(2024, 5, 17), QTime(9, 30, 15))));
    EXPECT_EQ(r[17], QVariant(QByteArray("\x00\xff\x10", 3)));
    EXPECT_EQ(r[18].toByteArray(), QByteArray());

    // NULL and '' stay apart.
    const Row& r2 = p.rows[1];
    EXPECT_FALSE(r2[2].isNull());
    EXPECT_EQ(r2[2], QVariant(QString()));
    EXPECT_EQ(r2[2].typeId(), QMetaType::QString);
    for (int i = 3; i < 19; ++i)
        EXPECT_TRUE(r2[i].isNull()) << i;

    // The packet survives the wire form.
    EXPECT_EQ(DataPacket::fromCbor(p.toCbor()), p);
}

TEST_F(GetRecordsTest, ExpressionColumnsTakeTypeFromValues) {
    auto conn = ts.connect();
    DataPacket p = conn->getRecords(
        QStringLiteral("dsp_pub"),
        QStringLiteral(
            "select count(*) as n, sum(je) as total, max(bz) as mx, '' as kong, null as nic,"
            " 5000000000 as wide, sys_date() as rq, ZYH as Code from alltypes group by zyh order by zyh"),
        {});
    ASSERT_EQ(p.fields.size(), 8);
    EXPECT_EQ(p.fields[0].type, FieldType::Integer);
    EXPECT_EQ(p.fields[1].type, FieldType::Float);
    EXPECT_EQ(p.fields[2].type, FieldType::String);
    EXPECT_EQ(p.fields[2].size, 10); // "中文备注" counts 8, raised to the minimum
    EXPECT_EQ(p.fields[3].type, FieldType::String);
    EXPECT_EQ(p.fields[4].type, FieldType::String);
    EXPECT_EQ(p.fields[5].type, FieldType::LargeInt);
    EXPECT_EQ(p.fields[7].name, QStringLiteral("code"));
    EXPECT_EQ(p.fields[7].type, FieldType::FixedChar);
    EXPECT_TRUE(p.fields[7].inKey);
    EXPECT_EQ(p.rows[0][0], QVariant(qint64(1)));
    EXPECT_EQ(p.rows[0][1], QVariant(12.5));
    EXPECT_TRUE(p.rows[1][1].isNull());
    EXPECT_EQ(p.rows[0][6], QVariant(QStringLiteral("20240517")));
}

TEST_F(GetRecordsTest, ParamsJoinsAndEmptyResults) {
    auto conn = ts.connect();
    ts.exec(QStringLiteral("create table jxsk (jxsh varchar(10) primary key, jxsjc varchar(40));"
                           "insert into jxsk values ('A01', '一号店');"));
    DataPacket p = conn->getRecords(QStringLiteral("dsp_gkjd"),
                                    QStringLiteral("select a.zyh, b.jxsjc, b.jxsh from alltypes a, jxsk b "
                                                   "where a.jxsh = b.jxsh and a.zyh = :zyh"),
                                    {{QStringLiteral("zyh"), QStringLiteral("2405000002")}});
    EXPECT_EQ(p.tableName, QStringLiteral("alltypes"));
    ASSERT_EQ(p.rows.size(), 1);
    EXPECT_EQ(p.rows[0][1], QVariant(QStringLiteral("一号店")));
    EXPECT_TRUE(p.fields[0].inKey);
    EXPECT_FALSE(p.fields[2].inKey); // key of another table

    p = conn->getRecords(QStringLiteral("dsp_tmp"), QStringLiteral("select * from alltypes where 1=0"), {});
    EXPECT_EQ(p.fields.size(), 19);
    EXPECT_TRUE(p.rows.isEmpty());

    // Duplicate names get a suffix.
    p = conn->getRecords(QStringLiteral("dsp_tmp"),
                         QStringLiteral("select a.jxsh, b.jxsh from alltypes a, jxsk b"), {});
    EXPECT_EQ(p.fields[1].name, QStringLiteral("jxsh_1"));

    EXPECT_THROW(conn->getRecords(QStringLiteral("dsp_tmp"),
                                  QStringLiteral("select * from alltypes where zyh = :zyh"), {}),
                 ServerError);
    try {
        conn->getRecords(QStringLiteral("dsp_tmp"), QStringLiteral("select * from no_such_table"), {});
        FAIL();
    } catch (const ServerError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("no such table: no_such_table"));
    }
}

TEST_F(GetRecordsTest, ProviderWithFixedTable) {
    ts.server().addProvider(QString::fromLatin1(kMainServerObject), QStringLiteral("dsp_alltypes"),
                            QStringLiteral("alltypes"));
    auto conn = ts.connect();
    DataPacket p = conn->getRecords(QStringLiteral("DSP_ALLTYPES"), QString(), {});
    EXPECT_EQ(p.rows.size(), 2);
    EXPECT_THROW(conn->getRecords(QStringLiteral("dsp_tmp"), QString(), {}), ServerError);
}

TEST_F(GetRecordsTest, ExecuteAnswersRowsAffected) {
    auto conn = ts.connect();
    EXPECT_EQ(conn->execute(QStringLiteral("dsp_tmp"),
                            QStringLiteral("update alltypes set sl = :sl where jxsh = :jxsh"),
                            {{QStringLiteral("sl"), 9}, {QStringLiteral("jxsh"), QStringLiteral("A01")}}),
              2);
    EXPECT_EQ(
        conn->execute(QStringLiteral("dsp_tmp"), QStringLiteral("delete from alltypes where zyh = '无'"), {}),
        0);
    EXPECT_EQ(ts.scalar(QStringLiteral("select sum(sl) from alltypes")).toInt(), 18);

    // A batch runs as a whole or not at all.
    EXPECT_THROW(
        conn->execute(QStringLiteral("dsp_tmp"),
                      QStringLiteral("update alltypes set sl = 1; insert into alltypes (jxsh) values ('x');"),
                      {}),
        ServerError);
    EXPECT_EQ(ts.scalar(QStringLiteral("select sum(sl) from alltypes")).toInt(), 18);
    EXPECT_EQ(
        conn->execute(
            QStringLiteral("dsp_tmp"),
            QStringLiteral("create table t2 (a int); insert into t2 values (1); insert into t2 values (2);"),
            {}),
        2);
}

TEST(AppServer, UnknownServerObjectAndAccessKey) {
    TestServer ts;
    EXPECT_THROW(ts.server().openSession(QStringLiteral("nosuch.rdm")), ServerError);
    for (const char* name :
         {"qirn_server.rdm", "QirnServer.QIRNRemoteServer", "QirnShServer.QirnShRemoteServer",
          "jxs_jbbServer.bbData", "QJVServer.QJVRemoteServer", "QIRN_SERVER.RDM"})
        EXPECT_NO_THROW(ts.server().openSession(QString::fromLatin1(name))) << name;
    // Keys are long enough not to be guessed.
    EXPECT_THROW(ts.server().setAccessKey(QStringLiteral("k1")), ServerError);
    ts.server().setAccessKey(QStringLiteral("installation-key-1"));
    for (const char* wrong : {"", "installation-key-2", "installation-key-10", "installation-key-"})
        EXPECT_THROW(
            ts.server().openSession(QString::fromLatin1(kMainServerObject), QString::fromLatin1(wrong)),
            AccessDenied)
            << wrong;
    EXPECT_NO_THROW(ts.server().openSession(QString::fromLatin1(kMainServerObject),
                                            QStringLiteral("installation-key-1")));
}

// A connection keeps its prepared statements and what it learnt of tables; both must follow
// changes of the schema, made on this connection or another one, in the main or the temp schema.
TEST(ConnectionCaches, KeysFollowSchemaChanges) {
    TestServer ts;
    ts.exec(
        QStringLiteral("create table kc (a varchar(10), b varchar(10)); insert into kc values ('1', '2');"));
    auto conn = ts.connect();
    const QString select = QStringLiteral("select a, b from kc");
    auto keys = [&] {
        const DataPacket p = conn->getRecords(QStringLiteral("dsp_tmp"), select, {});
        QStringList out;
        for (const FieldDef& f : p.fields)
            if (f.inKey) out << f.name;
        return out;
    };
    EXPECT_EQ(keys(), QStringList());
    // Another connection gives the table a key.
    ts.exec(QStringLiteral("drop table kc; create table kc (a varchar(10), b varchar(10), primary key (b));"
                           "insert into kc values ('1', '2');"));
    EXPECT_EQ(keys(), QStringList{QStringLiteral("b")});
    // This connection moves it.
    conn->execute(QStringLiteral("dsp_tmp"),
                  QStringLiteral("drop table kc; create table kc (a varchar(10) primary key, b varchar(10))"),
                  {});
    EXPECT_EQ(keys(), QStringList{QStringLiteral("a")});

    SqliteDatabase& db = dynamic_cast<SqliteDatabase&>(ts.db());
    db.exec(QStringLiteral("create temp table tk (x integer primary key)"));
    EXPECT_EQ(db.primaryKey(QStringLiteral("tk")), QStringList{QStringLiteral("x")});
    db.exec(QStringLiteral("drop table tk"));
    db.exec(QStringLiteral("create temp table tk (x integer, y integer primary key)"));
    EXPECT_EQ(db.primaryKey(QStringLiteral("tk")), QStringList{QStringLiteral("y")});
}

TEST(ConnectionCaches, ReusedStatementsStartAfresh) {
    TestServer ts;
    SqliteDatabase& db = dynamic_cast<SqliteDatabase&>(ts.db());
    ts.exec(QStringLiteral("create table rs (n integer); insert into rs values (1), (2), (3);"));
    const QString sql = QStringLiteral("select n from rs where n >= ?1 order by n");
    auto rows = [](Statement& st) {
        QList<qint64> out;
        while (st.step())
            out << st.intValue(0);
        return out;
    };
    {
        // Left after its first row, as a caller that needed only one does.
        auto st = db.prepare(sql);
        st->bind(1, 1);
        ASSERT_TRUE(st->step());
    }
    auto a = db.prepare(sql);
    auto b = db.prepare(sql); // the same text twice at once: two statements
    a->bind(1, 2);
    b->bind(1, 1);
    ASSERT_TRUE(a->step());
    EXPECT_EQ(rows(*b), (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(a->intValue(0), 2);
    EXPECT_EQ(rows(*a), (QList<qint64>{3}));
    a.reset();
    b.reset();
    // A statement taken again has no bindings left: n >= null matches nothing.
    EXPECT_EQ(rows(*db.prepare(sql)), QList<qint64>());
    // Many different texts: the oldest are let go, every one still answers.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(db.scalar(QStringLiteral("select %1 + count(*) from rs").arg(i)).toLongLong(), i + 3);
    // A failed step leaves the statement usable for the next caller.
    db.exec(QStringLiteral("create table uq (k integer primary key)"));
    const QString insert = QStringLiteral("insert into uq values (?1)");
    db.exec(insert, {1});
    EXPECT_THROW(db.exec(insert, {1}), DatabaseError);
    EXPECT_EQ(db.exec(insert, {2}), 1);
}

// A list's rows read a row at a time (as the server steps a list) give each row's own values,
// as the statement's column look-ups give them: also where the rows of one statement come from
// different parts of it (each select of a compound one, a subquery's rows and the outer ones), in
// other kinds from one row to the next, from two statements of one text stepped in turns, and from
// a statement run again with other values or prepared anew after its table changed.
TEST(ConnectionCaches, RowsReadARowAtATimeAreEachRowsOwn) {
    TestServer ts;
    SqliteDatabase& db = dynamic_cast<SqliteDatabase&>(ts.db());
    ts.exec(QStringLiteral("create table rr (n integer, t varchar(10), r float);"
                           "insert into rr values (1, 'one', 1.5), (2, null, 2.5), (3, 'three', null);"));
    // Every row's values as readRow gives them, each beside what the column look-ups give.
    const auto read = [](Statement& st) {
        QStringList out;
        while (st.step()) {
            // Counted after the step, which prepares the statement anew when its table changed.
            const int n = st.columnCount();
            std::vector<StoredValue> values(static_cast<size_t>(n));
            st.readRow(values.data(), n);
            QStringList row;
            for (int i = 0; i < n; ++i) {
                const StoredValue& v = values[size_t(i)];
                EXPECT_EQ(v.kind, st.kind(i)) << i;
                switch (v.kind) {
                case ValueKind::Integer:
                    EXPECT_EQ(v.integer, st.intValue(i));
                    row << QString::number(v.integer);
                    break;
                case ValueKind::Real:
                    EXPECT_EQ(v.real, st.realValue(i));
                    row << QString::number(v.real);
                    break;
                case ValueKind::Text:
                    EXPECT_EQ(v.text, st.textBytes(i));
                    row << QString::fromUtf8(v.text);
                    break;
                default:
                    row << QStringLiteral("-");
                }
            }
            out << row.join(QLatin1Char(' '));
        }
        return out.join(QLatin1Char('|'));
    };
    const struct {
        const char* sql;
        const char* rows;
    } cases[] = {
        {"select n, t, r from rr order by n", "1 one 1.5|2 - 2.5|3 three -"},
        {"select n, t from rr where n = 1 union all select 'x', n * 10 from rr where n > 1 union all "
         "select 9.5, 'last'",
         "1 one|x 20|x 30|9.5 last"},
        {"select t, n from (select n, t from rr where n < 3) union all select r, n + 100 from rr where n = 3",
         "one 1|- 2|- 103"},
        {"select n, case n when 2 then 'two' when 3 then 3.25 else null end from rr order by n",
         "1 -|2 two|3 3.25"},
        {"select * from (select n, t from rr order by n limit 2) a, (select r from rr where r is not null) b "
         "order by a.n, b.r",
         "1 one 1.5|1 one 2.5|2 - 1.5|2 - 2.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(read(*db.prepare(QString::fromUtf8(c.sql))), QString::fromUtf8(c.rows));
        EXPECT_EQ(read(*db.prepare(QString::fromUtf8(c.sql))), QString::fromUtf8(c.rows)); // kept prepared
    }
    // Two statements of one text stepped in turns, each a row at a time.
    const QString from = QStringLiteral("select n, t from rr where n >= ?1 order by n");
    auto a = db.prepare(from), b = db.prepare(from);
    a->bind(1, 1);
    b->bind(1, 2);
    std::vector<StoredValue> va(2), vb(2);
    ASSERT_TRUE(a->step());
    ASSERT_TRUE(b->step());
    a->readRow(va.data(), 2);
    b->readRow(vb.data(), 2);
    EXPECT_EQ(va[0].integer, 1);
    EXPECT_EQ(vb[0].integer, 2);
    ASSERT_TRUE(a->step());
    a->readRow(va.data(), 2);
    EXPECT_EQ(va[0].integer, 2);
    EXPECT_EQ(va[1].kind, ValueKind::Null);
    // Run again with another value, then prepared anew by SQLite after the table changed.
    a->reset();
    a->bind(1, 3);
    EXPECT_EQ(read(*a), QStringLiteral("3 three"));
    a.reset();
    b.reset();
    const QString all = QStringLiteral("select * from rr order by n");
    auto kept = db.prepare(all);
    EXPECT_EQ(read(*kept), QStringLiteral("1 one 1.5|2 - 2.5|3 three -"));
    kept->reset();
    ts.exec(QStringLiteral("create table rr2 as select * from rr; drop table rr;"
                           "create table rr (n integer, t varchar(10), r float);"
                           "insert into rr select * from rr2 order by n desc; drop table rr2;"));
    EXPECT_EQ(read(*kept), QStringLiteral("1 one 1.5|2 - 2.5|3 three -"));
    kept->reset();
    ts.exec(QStringLiteral("alter table rr add column u varchar(5) default 'u';"
                           "insert into rr values (4, 'four', 4.5, 'v');"));
    EXPECT_EQ(read(*kept), QStringLiteral("1 one 1.5 u|2 - 2.5 u|3 three - u|4 four 4.5 v"));
    // Stepped again once its rows ended, without a reset (SQLite starts it again itself).
    ts.exec(QStringLiteral("alter table rr add column w int default 7"));
    EXPECT_EQ(read(*kept), QStringLiteral("1 one 1.5 u 7|2 - 2.5 u 7|3 three - u 7|4 four 4.5 v 7"));
    kept.reset();
    EXPECT_EQ(read(*db.prepare(all)),
              QStringLiteral("1 one 1.5 u 7|2 - 2.5 u 7|3 three - u 7|4 four 4.5 v 7"));
}

// A list's column description is kept with its statement for the next open of the same text: it
// follows the schema (a column added by another connection, a table made anew) and an expression
// column still takes its type from the values of each open; in process and through the socket.
TEST(ConnectionCaches, ColumnDescriptionsFollowSchemaChangesAndValues) {
    for (const bool socket : {false, true}) {
        SCOPED_TRACE(socket);
        TestServer ts;
        ts.exec(QStringLiteral("create table cd (a varchar(10)); insert into cd values ('1');"));
        std::unique_ptr<AppServerConnection> conn;
        if (socket)
            conn = ts.connectSocket();
        else
            conn = ts.connect();
        auto fields = [&](const QString& sql, const Params& params = {}) {
            QStringList out;
            for (const FieldDef& f : conn->getRecords(QStringLiteral("dsp_tmp"), sql, params).fields)
                out << f.name + QLatin1Char(':') + fieldTypeName(f.type) + QLatin1Char(':') + QString::number(f.size);
            return out.join(QLatin1Char(' '));
        };
        const QString all = QStringLiteral("select * from cd");
        EXPECT_EQ(fields(all), QStringLiteral("a:string:10"));
        EXPECT_EQ(fields(all), QStringLiteral("a:string:10"));
        ts.exec(QStringLiteral("alter table cd add column b int"));
        EXPECT_EQ(fields(all), QStringLiteral("a:string:10 b:integer:0"));
        ts.exec(QStringLiteral("drop table cd; create table cd (a varchar(30), b float); insert into cd values ('1', 2);"));
        EXPECT_EQ(fields(all), QStringLiteral("a:string:30 b:float:0"));
        const QString expression = QStringLiteral("select case when :x = 1 then 'text' else 5 end as v from cd");
        const auto typed = [&](int x) {
            return fields(expression, {{QStringLiteral("x"), qint64(x)}}).section(QLatin1Char(':'), 1, 1);
        };
        const QString text = typed(1), number = typed(2);
        EXPECT_NE(text, number);
        EXPECT_EQ(typed(1), text);
    }
}

// SQLite's memory statistics take one lock of the whole process on every allocation, which the
// sessions of a busy server then wait for in turn. They stay off whatever reaches SQLite first in
// the process: here a new database's files, made before any connection of the server opens.
TEST(ConnectionCaches, ListsTakeNoProcessWideAllocationLockAfterANewDatabaseWasMade) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("made.db"));
    AppServer::initDatabase(path, false);
    AppServer server(path);
    server.setLoginRequired(false);
    auto session = server.openSession(QString::fromLatin1(kMainServerObject), QString());
    session->execute(QStringLiteral("dsp_tmp"),
                     QStringLiteral("create table ms (a varchar(40)); insert into ms values ('一二三四五六七八九十')"),
                     {});
    EXPECT_EQ(session->getRecords(QStringLiteral("dsp_tmp"), QStringLiteral("select a from ms"), {}).rows.size(),
              1);
    sqlite3_int64 now = -1, highest = -1;
    ASSERT_EQ(sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &now, &highest, 0), SQLITE_OK);
    EXPECT_EQ(highest, 0) << "SQLite counts its allocations under its lock";
}

// The first part of a list carries its head (every column's description) in front of its rows: the
// server leaves room for it there, so that even a wide list's first part goes out as a stored frame
// written in front of its rows, without the rows being copied behind the head.
TEST(ConnectionCaches, AWideListsFirstPartGoesOutWithoutItsRowsCopied) {
    TestServer ts;
    QStringList columns, values;
    for (int i = 0; i < 40; ++i) {
        columns << QStringLiteral("longer_column_name_%1 varchar(200)").arg(i);
        values << QStringLiteral("'值%1'").arg(i);
    }
    ts.exec(QStringLiteral("create table wide (%1); insert into wide values (%2), (%2);")
                .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
    struct Parts : RecordStream {
        std::vector<RecordPart> parts;
        void part(RecordPart&& p) override { parts.push_back(std::move(p)); }
    } out;
    auto st = ts.db().prepare(QStringLiteral("select * from wide"));
    streamRows(ts.db(), *st, QStringLiteral("wide"), out);
    ASSERT_EQ(out.parts.size(), 1u);
    RecordPart& first = out.parts.front();
    ASSERT_TRUE(first.head);
    ASSERT_EQ(first.head->fields.size(), 40);
    EXPECT_EQ(first.count, 2);
    const QByteArray copied = wire::encodeRecordPartFrame(9, std::as_const(first), wire::kStored);
    const char* rowsAt = first.rows.constData();
    const qsizetype rowBytes = first.rows.size();
    const QByteArray frame = wire::encodeRecordPartFrame(9, std::move(first), wire::kStored);
    EXPECT_EQ(frame, copied);
    EXPECT_EQ(frame.constData() + frame.size() - rowBytes, rowsAt);
}
