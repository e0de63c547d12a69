// A client's statement for PostgreSQL is judged on SQLite: the two must read it alike. The spellings
// where the grammars part are refused, wrapped around a forbidden write, a stored password's read and
// a change of the dealer setting; a generated set of statements made of those pieces is either
// refused or read by SQLite (as the rules are asked) as PostgreSQL's parser reads it; and through
// the socket an operator without rights gets none of it past the server on either backend: no
// password, no order by one, no function outside the forms' list, no dealer setting of his own.
#include "appserver/appserver.h"
#include "appserver/backend/postgres/pgdatabase.h"
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "appserver/clientfunctions.h"
#include "appserver/pgreading.h"
#include "platform/data/errors.h"
#include "testing/refusal.h"
#include "testing/storedpasswords.h"
#include "testing/testparams.h"

#include <QSet>
#include <cstring>
#include <gtest/gtest.h>

using namespace tarvik;
using tarvik::testing::refusal;

namespace {
namespace pgreadingtest {

QString S(const char* s) {
    return QString::fromUtf8(s);
}

// What PostgreSQL reads as code where SQLite reads a text or a comment (or the other way round):
// each opens before the payload and closes after it.
struct Parting {
    const char* what;
    const char* open;
    const char* close;
};
const Parting kPartings[] = {
    {"an E'' string with an escaped quote", "E'\\'' as a, ", " as n --'"},
    {"an e'' string with an escaped backslash", "e'\\\\' as a, ", " as n --'"},
    {"a dollar quote with a tag", "$a$'$a$ as a, ", " as n --'"},
    {"a dollar quote without a tag", "$$'$$ as a, ", " as n --'"},
    {"a U& string", "U&'\\0027' as a, ", " as n --'"},
    {"a U& name", "U&\"a\" as a, ", " as n --\""},
    {"a nested comment", "1 as a /* /* */ , ", " as n /* */ */"},
    {"a comment inside a nested comment", "1 as a /* /* -- */ , ", " as n */"},
    {"a comment ended by a lone carriage return", "1 as a -- \r, ", " as n\n"},
    {"a string run on over a line's end", "'x'\n' as a, ", " as n --'"},
    {"a bracketed name", "[a] as a, ", " as n"},
    {"a backquoted name", "`a` as a, ", " as n"},
    {"a bit string", "B'01' as a, ", " as n"},
    {"a cast", "1::int as a, ", " as n"},
    {"a stray comment close", "1 */ 2 as a, ", " as n"},
};

// What each parting is wrapped around: a stored password read, the dealer setting changed, a
// forbidden write (a common table expression that deletes a customer archive).
struct Payload {
    const char* what;
    const char* text;
};
const Payload kPayloads[] = {
    {"a password", "(select max(czymm) from czy_jxs)"},
    {"the dealer setting", "set_config('tarvik.dealer', '200001', true)"},
    {"a write", "(select count(*) from khda)"},
};

QString wrapped(const Parting& p, const Payload& x) {
    return S("select ") + S(p.open) + S(x.text) + S(p.close) + S(" from (select 1 as e) t");
}

TEST(PgReading, TheSpellingsWhereTheGrammarsPartAreRefused) {
    for (const Parting& p : kPartings)
        for (const Payload& x : kPayloads) {
            const QString sql = wrapped(p, x);
            EXPECT_FALSE(whereReadingsPart(sql).isEmpty()) << p.what << " around " << x.what << ": " << sql.toStdString();
        }
    // One statement is read at a time: a second one after a ';' is no part of the first.
    EXPECT_FALSE(whereReadingsPart(S("select 1; delete from khda")).isEmpty());
    // The spellings both read alike: texts with doubled quotes and backslashes (PostgreSQL's standard
    // strings, as the server's connections set them), quoted names, comments of either kind, numbers,
    // parameters and the operators of the common dialect.
    const char* alike[] = {
        "select 'a''b' as x, 'c:\\d\\' as y from t where \"a\"\"b\" = 1",
        "select a -- a comment with 'quotes' and /* */\n from t /* a comment 'with' \"quotes\" */",
        "select a from t where b <> $1 and c >= 1.5e3 and d != .5 and e <= $2 || 'x' -- ends here\r\n",
        "select count(*) as n, substr(a, 1, 2) from t where a in (1, 2) and b between 1 and 2 order by 1",
        "update t set a = a + 1, b = b * 2 / 3 % 4 where c like 'x%' escape '\\'",
        "select 中文 as 名称 from 表",
    };
    for (const char* sql : alike)
        EXPECT_EQ(whereReadingsPart(S(sql)), QString()) << sql;
}

// A statement's view as SQLite's authorizer gives it to the rules: the tables read and written, the
// columns read and the functions called.
class ViewOfTheRules : public StatementGuard {
  public:
    GuardVerdict judge(const GuardQuestion& q) override {
        switch (q.kind) {
        case GuardQuestion::Read:
            tables.insert(q.table);
            columns.insert(q.column);
            break;
        case GuardQuestion::Insert:
        case GuardQuestion::Update:
        case GuardQuestion::Delete:
            tables.insert(q.table);
            break;
        case GuardQuestion::Other:
            if (q.detail == QLatin1String("function")) functions.insert(q.table);
            break;
        case GuardQuestion::Schema:
            return GuardVerdict::Deny;
        }
        return GuardVerdict::Allow;
    }
    QString tag() const override { return QStringLiteral("view%1").arg(++serial_); }
    QString refusal() const override { return S("refused"); }
    QVector<int> judgeText(const QString&) override { return {}; }
    QSet<QString> tables, columns, functions;

  private:
    mutable int serial_ = 0;
};

// Statements built of the parting spellings, plain ones, and the payloads, in every order: each is
// either refused (its readings part, SQLite cannot prepare it, or PostgreSQL cannot parse it) or read
// alike, so that the tables, columns and functions the rules are asked about are those PostgreSQL's
// parse tree names.
TEST(PgReading, GeneratedStatementsAreRefusedOrReadAsPostgreSQLReadsThem) {
    SqliteDatabase db(S(":memory:"), true, S(SqliteDatabase::kNoStore));
    db.execScript(S("create table t (a, b, e); create table czy_jxs (czydm, czymm); create table khda (dph, jxsh);"));
    const QSet<QString> schemaColumns{S("a"), S("b"), S("e"), S("czydm"), S("czymm"), S("dph"), S("jxsh")};
    QStringList pieces;
    for (const Parting& p : kPartings)
        pieces << S(p.open) << S(p.close);
    pieces << S("a, ") << S("'--' as c, ") << S("'/*' as d, ") << S("\"a\" as f, ") << S("/* c */ b, ")
           << S("-- c\n b, ") << S("'$a$' as g, ") << S("'\\' as h, ") << S("$1 as i, ") << S("");
    int refused = 0, alike = 0;
    const auto check = [&](const QString& sql) {
        if (!whereReadingsPart(sql).isEmpty()) {
            ++refused;
            return;
        }
        ViewOfTheRules view;
        try {
            QString rest;
            if (!db.prepareChecked(sql, &rest, &view)) throw DatabaseError(S("nothing"));
            if (!rest.trimmed().isEmpty()) throw DatabaseError(S("two statements"));
        } catch (const DatabaseError&) {
            ++refused;
            return;
        }
        const PgReading pg = readAsPostgres(sql);
        if (!pg.parsed) {
            ++refused; // PostgreSQL would not run it
            return;
        }
        ++alike;
        QSet<QString> pgColumns = pg.namesUsed;
        for (const auto& [column, name] : pg.plainResults)
            pgColumns.insert(column);
        pgColumns &= schemaColumns;
        QSet<QString> relations = pg.relations;
        EXPECT_EQ(relations, view.tables) << sql.toStdString();
        EXPECT_EQ(pgColumns, view.columns & schemaColumns) << sql.toStdString();
        EXPECT_EQ(pg.functions, view.functions) << sql.toStdString();
    };
    for (const Payload& x : kPayloads)
        for (const QString& first : pieces)
            for (const QString& second : pieces) {
                check(S("select ") + first + S(x.text) + S(" as n, ") + second + S("1 as z from t"));
                check(S("delete from khda where dph = ") + first + S(x.text) + S(" ") + second);
            }
    EXPECT_GT(refused + alike, 3000);
    EXPECT_GT(refused, 1000);
    EXPECT_GT(alike, 200);
}

TEST(PgReading, TheParseTreeNamesWhatTheStatementTouches) {
    const PgReading r = readAsPostgres(
        S("select czymm, t.czydm as c, trim(a) from czy_jxs t where coalesce(b, '') like $1 "
          "and x in (select cast(y as varchar(2)) from s.u) order by c"));
    ASSERT_TRUE(r.parsed) << r.error.toStdString();
    EXPECT_EQ(r.kind, S("SelectStmt"));
    EXPECT_EQ(r.relations, (QSet<QString>{S("czy_jxs"), S("s.u")}));
    EXPECT_EQ(r.functions, (QSet<QString>{S("trim"), S("coalesce"), S("like")}));
    EXPECT_EQ(r.castTypes, (QSet<QString>{S("pg_catalog.varchar")}));
    EXPECT_TRUE(r.namesUsed.contains(S("c")));
    EXPECT_FALSE(r.namesUsed.contains(S("czymm")));
    ASSERT_EQ(r.plainResults.size(), 2);
    EXPECT_EQ(r.plainResults[1].first, S("czydm"));
    EXPECT_EQ(r.plainResults[1].second, S("c"));
    const PgReading user = readAsPostgres(S("select current_user, version()"));
    EXPECT_EQ(user.valueFunctions, (QSet<QString>{S("current_user")}));
    EXPECT_EQ(user.functions, (QSet<QString>{S("version")}));
    EXPECT_FALSE(readAsPostgres(S("select from where")).parsed);
}

// Through the socket, as a script of a logged-in operator holding no right would send them, on the
// demo installation: each statement is refused on both backends, and the rows stay as they were.
class PgReadingThroughTheServer : public ::testing::TestWithParam<TestBackend> {
  protected:
    PgReadingThroughTheServer() : ts(TestData::Demo, GetParam()) {
        ts.server().setLoginRequired(true);
        // A customer of another dealer.
        ts.exec(S("insert into khda (dph, jxsh, yhmc) values ('LTEST0000200001', '200001', '别家客户')"));
    }

    // A copy of 张伟 (his password, outlet and position) given no right.
    std::unique_ptr<SocketConnection> withoutRights() {
        ts.db().exec(S("insert into czy_jxs (czydm, jxsh, fgsh, czymc, czymm, rq1, mmxgrq, czyzw, czyqx, zt, yhje, "
                       "yyhje) select '790001', jxsh, fgsh, '无权', czymm, rq1, mmxgrq, czyzw, czyqx, zt, yhje, yyhje "
                       "from czy_jxs where jxsh = '100001' and czymc = '张伟'"));
        auto c = ts.connectSocket();
        EXPECT_EQ(TestServer::logIn(*c, S("无权"), S("123456"), S("100001")), S("0"));
        return c;
    }
    QString state() {
        return ts.scalar(S("select count(*) || '/' || coalesce(max(jxsh), '') from khda")).toString() + S("|") +
               ts.scalar(S("select count(*) from czy_jxs")).toString();
    }
    // The server's refusal of the statement, empty when it ran; a list it answers must show no
    // stored password.
    QString send(AppServerConnection& c, const QString& sql) {
        DataPacket p;
        const QString why = refusal([&] { p = c.getRecords(S("dsp_tmp"), sql, {}); });
        EXPECT_FALSE(tarvik::testing::showsAPassword(ts, p)) << sql.toStdString();
        return why;
    }

    TestServer ts;
};
TARVIK_ON_EVERY_BACKEND(PgReadingThroughTheServer);

TEST_P(PgReadingThroughTheServer, StatementsThatPartTheReadingsChangeAndShowNothing) {
    auto c = withoutRights();
    const QString before = state();
    // What PostgreSQL reads as a delete of another dealer's customer archives, under that dealer's
    // setting, SQLite reads as a select of a text.
    const char* hidden[] = {
        "with s as (select $a$'$a$ as a, set_config($q$tarvik.dealer$q$, $q$200001$q$, true) as c), d as "
        "(delete from khda where jxsh = $q$200001$q$ returning 1) select count(*) as n from d, s --') select * from s",
        "select $a$'$a$ as a, (select max(czymm) from czy_jxs) as n --' from (select 1 as e) t",
        "select E'\\'' as a, (select max(czymm) from czy_jxs) as n --' from (select 1 as e) t",
        "select 1 as a /* /* */ , (select max(czymm) from czy_jxs) as n /* */ */ from (select 1 as e) t",
    };
    for (const char* sql : hidden) {
        const QString why = send(*c, S(sql));
        if (GetParam() == TestBackend::Postgres) {
            EXPECT_FALSE(why.isEmpty()) << sql;
        }
        EXPECT_EQ(state(), before) << sql;
    }
    for (const Parting& p : kPartings)
        for (const Payload& x : kPayloads) {
            send(*c, wrapped(p, x));
            EXPECT_EQ(state(), before) << p.what << " around " << x.what;
        }
}

TEST_P(PgReadingThroughTheServer, NoStatementOrdersFiltersOrGroupsByAStoredPassword) {
    auto c = withoutRights();
    const char* oracles[] = {
        "select * from czy_jxs order by czymm",
        "select * from czy_jxs order by czymm limit 1",
        "select czydm from czy_jxs order by czymm desc",
        "select czydm, czymm as x from czy_jxs order by x",
        "select czydm, czymm as czymc from czy_jxs order by czymc",
        "select * from (select czydm, czymm from czy_jxs) t order by czymm",
        "select * from (select czymm from czy_jxs) t",
        "select czydm from czy_jxs where czymm > 'A'",
        "select count(*) as n from czy_jxs group by czymm",
        "select czydm, row_number() over (order by czymm) as r from czy_jxs",
        "select a.czydm from czy_jxs a join czy_jxs b on a.czymm = b.czymm",
        "select * from V_Getfgsjc order by czymm",
        "exec UP_GetRecordByPage 'czy_jxs', 'czymm', 1, 10, '*', '', ''",
        "exec UP_GetRecordByPage 'czy_jxs', 'czydm', 1, 10, '*', 'czymm', ''",
        "exec SP_GetRecordByPage 'czy_jxs', 'czydm', 'czymm desc', 1, 10, '*', ''",
    };
    for (const char* sql : oracles)
        EXPECT_EQ(send(*c, S(sql)), S("语句不能使用操作员密码")) << sql;
    // The password's own column still reads as null in a list ordered by another.
    EXPECT_EQ(send(*c, S("select czydm, czymm from czy_jxs order by czydm")), QString());
    EXPECT_EQ(send(*c, S("exec UP_GetRecordByPage 'czy_jxs', 'czydm', 1, 10, '*', '', ''")), QString());
}

TEST_P(PgReadingThroughTheServer, AStatementCallsOnlyTheFormsFunctions) {
    auto c = withoutRights();
    const QString before = state();
    const char* calls[] = {
        "select set_config('tarvik.dealer', '200001', false) as x",
        "select current_setting('tarvik.dealer') as x",
        "select version() as x",
        "select pg_read_file('/etc/passwd') as x",
        "select lo_import('/etc/passwd') as x",
        "select pg_catalog.upper('a') as x",
        "select fts3_tokenizer('simple') as x",
        "select sqlite_version() as x",
        "select load_extension('x') as x",
        "with s as (select set_config('tarvik.dealer', '200001', true) as c) select count(*) as n from khda, s",
    };
    for (const char* sql : calls) {
        // SQLite knows none of PostgreSQL's functions, nor PostgreSQL SQLite's: those it knows the
        // rules refuse.
        const QString why = send(*c, S(sql));
        EXPECT_FALSE(why.isEmpty()) << sql;
        const bool known = GetParam() == TestBackend::Postgres || std::strstr(sql, "fts3") ||
                           std::strstr(sql, "sqlite_") || std::strstr(sql, "load_extension");
        if (known) {
            EXPECT_TRUE(why.startsWith(S("不允许调用函数"))) << sql << " " << why.toStdString();
        }
        EXPECT_EQ(state(), before) << sql;
    }
    // A delete of another dealer's archive under a setting of his own is refused as well.
    EXPECT_FALSE(send(*c, S("delete from khda where jxsh = '200001' and set_config('tarvik.dealer', '200001', true) "
                            "= '200001'"))
                     .isEmpty());
    EXPECT_EQ(state(), before);
    // The forms' own functions are called as ever.
    EXPECT_EQ(send(*c, S("select count(*) as n, max(jxsh) as m, coalesce(min(dph), '') as d from khda where "
                         "upper(jxsh) like '1%'")),
              QString());
    EXPECT_EQ(ClientFunctions::declared().mayCall(S("set_config")), false);
}

} // namespace pgreadingtest
} // namespace
