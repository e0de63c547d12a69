// Steps run together in one transaction (a new database: base plus every step) hold a table's column
// changes back and build the table once; every statement between them finds what it would have found
// after each change, whether it names the table, reads it through a view or writes it through another
// table's trigger. Compared with the same steps applied op by op.
#include "appserver/backend/database.h"
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "appserver/schema/catalogue.h"
#include "appserver/schema/schemaops.h"
#include "appserver/schema/schemareach.h"
#include "appserver/schema/tablecolumns.h"
#include "appserver/schema/tests/queryrows.h"
#include "testing/testparams.h"
#include "testing/testserver.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace tarvik;
namespace sc = tarvik::schema;

namespace {

QString u8(const char* s) {
    return QString::fromUtf8(s);
}

sc::Step step(const char* version, QVector<sc::Piece> pieces) {
    sc::Step s;
    s.version = s.stores = u8(version);
    s.pieces = std::move(pieces);
    return s;
}

sc::Piece plain(QVector<sc::Op> ops) {
    return sc::Piece{sc::Guard{}, std::move(ops)};
}

// A trigger of rn_u that writes a row of rn_t with the column the step before it adds.
sc::Op copyingTrigger() {
    return sc::createTrigger(
        "rn_u_insert", "rn_u",
        u8("create trigger rn_u_insert after insert on rn_u begin insert into rn_t (k, e) values (new.k || '+', 5); "
           "end"),
        u8("create or replace function rn_u_insert_f() returns trigger language plpgsql as $$ begin insert into "
           "rn_t (k, e) values (new.k || '+', 5); return new; end $$; create trigger rn_u_insert after insert on "
           "rn_u for each row execute function rn_u_insert_f();"));
}

// Steps whose statements each read what the column changes before them made.
QVector<sc::Step> interleavedSteps() {
    return {
        step("9.01.0101.01",
             {plain({sc::createTable("rn_t", {sc::col("k", "varchar(10)", true), sc::col("a", "varchar(10)")}, {"k"}),
                     sc::createTable("rn_u", {sc::col("k", "varchar(10)"), sc::col("a", "varchar(10)")}),
                     sc::data(u8("insert into rn_u (k, a) values ('u1', 'x')"))})}),
        // An update of the still empty table, then a row that takes the new column's default.
        step("9.01.0102.01", {plain({sc::addColumn("rn_t", sc::col("b", "varchar(10)", false, "'d'")),
                                     sc::data(u8("update rn_t set b = 'z'")),
                                     sc::data(u8("insert into rn_t (k, a) values ('t1', 'a')"))})}),
        // Another table's new column read through a view made before the table is built.
        step("9.01.0103.01",
             {plain({sc::addColumn("rn_u", sc::col("c", "varchar(10)")),
                     sc::createView("rn_v", u8("select k, c from rn_u")),
                     sc::data(u8("insert into rn_t (k, a) select k || '*', coalesce(c, 'none') from rn_v"))})}),
        // A column written by another table's trigger.
        step("9.01.0104.01", {plain({sc::addColumn("rn_t", sc::col("e", "int", false, "0")), copyingTrigger()}),
                              plain({sc::data(u8("insert into rn_u (k, a) values ('u2', 'y')"))})}),
        // A default changed on a filled table, a guard that finds the column held back, an update
        // of the filled table between two changes of its column.
        step("9.01.0105.01",
             {plain({sc::setDefault("rn_t", "a", "'q'"), sc::addColumn("rn_t", sc::col("f", "varchar(10)", false, "'1'"))}),
              sc::Piece{sc::Guard{sc::CheckKind::Column, u8("rn_t"), u8("f"), false},
                        {sc::addColumn("rn_t", sc::col("f", "varchar(10)"))}},
              plain({sc::data(u8("update rn_t set f = '2' where k = 't1'")), sc::alterColumn("rn_t", sc::col("f", "varchar(20)")),
                     sc::data(u8("insert into rn_t (k) values ('t9')"))})}),
        // A key change, a statement marked independent of it, and one that reads the catalogue.
        step("9.01.0106.01",
             {plain({sc::replacePrimaryKey("rn_u", {"k"}),
                     sc::independentOfKeys(sc::data(u8("update rn_u set a = 'w' where a is null"))),
                     sc::addColumn("rn_u", sc::col("n", "int")),
                     sc::data(u8("insert into rn_u (k, a) select 'cols', cast(count(*) as varchar(10)) from syscolumns "
                                 "where lower(tbl) = 'rn_u'"))})}),
    };
}

// The steps as the runner would run them without holding anything back: each op on its own.
void applyOneByOne(Database& db, const QVector<sc::Step>& steps) {
    for (const sc::Step& s : steps) {
        for (const sc::Piece& p : s.pieces)
            if (sc::guardHolds(db, p.guard))
                for (const sc::Op& op : p.ops)
                    sc::apply(db, op);
        db.exec(u8("update cssz set mc = ? where bh = 'DB'"), {s.stores});
    }
}

void runTogether(Database& db) {
    Transaction txn(db, true);
    sc::runStepsThrough(db);
    txn.commit();
}

// The steps run by the runner on one database and op by op on another, each in one transaction.
void buildBothWays(Database& together, Database& oneByOne, const QVector<sc::Step>& steps) {
    {
        sc::ScopedSteps scoped(steps);
        runTogether(together);
    }
    Transaction txn(oneByOne, true);
    applyOneByOne(oneByOne, steps);
    txn.commit();
}

class HeldColumnChanges : public ::testing::TestWithParam<TestBackend> {
  protected:
    static QString rows(TestServer& ts) {
        return queryRows(ts, u8("select k, a, b, e, f from rn_t order by k")) + u8(" / ") +
               queryRows(ts, u8("select k, a, c, n from rn_u order by k"));
    }
};

TEST_P(HeldColumnChanges, StatementsBetweenThemFindEveryChangeMadeBefore) {
    const QVector<sc::Step> steps = interleavedSteps();
    TestServer together(GetParam()), oneByOne(GetParam());
    buildBothWays(together.db(), oneByOne.db(), steps);
    EXPECT_EQ(rows(together), rows(oneByOne));
    EXPECT_EQ(rows(together), u8("cols+|q|d|5|1,t1|a|d|0|2,t9|q|d|0|1,u1*|none|d|0|1,u2+||d|5|1 / "
                                 "cols|4||,u1|x||,u2|y||"));
    EXPECT_EQ(sc::catalogue(together.db()), sc::catalogue(oneByOne.db()));
    EXPECT_EQ(together.scalar(u8("select mc from cssz where bh = 'DB'")).toString(), u8("9.01.0106.01"));
}

// Five steps that each add a column to a table, with statements on other tables between them, build it
// once: the schema changes as often as one step adding the five columns.
// (SQLite: PostgreSQL changes columns in place.)
TEST(HeldColumnChangesOnSqlite, ColumnsAddedOverSeveralStepsBuildTheTableOnce) {
    const auto table = [] {
        return step("9.02.0101.01", {plain({sc::createTable("rn_w", {sc::col("k", "varchar(10)")}),
                                            sc::data(u8("insert into rn_w (k) values ('w1')"))})});
    };
    QVector<sc::Step> apart{table()}, atOnce{table()};
    QVector<sc::Op> adds;
    for (int i = 1; i <= 5; ++i) {
        const QByteArray name = "c" + QByteArray::number(i), version = "9.02.0102.0" + QByteArray::number(i);
        const sc::Op add = sc::addColumn("rn_w", sc::col(name.constData(), "varchar(10)", false, "'v'"));
        apart << step(version.constData(), {plain({add, sc::data(u8("update cssz set memo = memo where bh = 'DB'"))})});
        adds << add;
    }
    atOnce << step("9.02.0102.05", {plain(adds)});
    const auto schemaChanges = [](const QVector<sc::Step>& steps) {
        TestServer ts(TestBackend::Sqlite);
        sc::ScopedSteps scoped(steps);
        const int before = ts.scalar(u8("pragma schema_version")).toInt();
        runTogether(ts.db());
        EXPECT_EQ(queryRows(ts, u8("select * from rn_w")), u8("w1|v|v|v|v|v"));
        return ts.scalar(u8("pragma schema_version")).toInt() - before;
    };
    EXPECT_EQ(schemaChanges(apart), schemaChanges(atOnce));
}

// Runs the steps in one transaction and expects them to fail with a message that names the step
// `version`; `fault` says what went wrong when they do not fail.
void expectFailureInStep(TestServer& ts, const QVector<sc::Step>& steps, const char* version, const char* fault) {
    sc::ScopedSteps scoped(steps);
    Transaction txn(ts.db(), true);
    try {
        sc::runStepsThrough(ts.db());
        ADD_FAILURE() << fault;
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith(u8(version) + u8("："))) << e.message().toStdString();
    }
}

// A held change that fails as its table is built names the step it belongs to, not the later step
// whose statement made the table.
TEST_P(HeldColumnChanges, AFailingHeldChangeNamesItsOwnStep) {
    TestServer ts(GetParam());
    const QVector<sc::Step> steps{
        step("9.03.0101.01", {plain({sc::createTable("rn_x", {sc::col("k", "varchar(10)")})})}),
        step("9.03.0102.01", {plain({sc::addColumn("rn_x", sc::col("k", "varchar(10)"))})}),
        step("9.03.0103.01", {plain({sc::data(u8("insert into rn_x (k) values ('x')"))})}),
    };
    expectFailureInStep(ts, steps, "9.03.0102.01", "a second column k was added");
}

// Columns added together to a large table are written into its definition; where the library keeps
// the schema table from being written (its defensive mode) they are added one by one as before, and
// the step does not fail.
TEST(HeldColumnChangesOnSqlite, ColumnsAddedToALargeTableUnderADefensiveLibraryAreAddedAllTheSame) {
    TestServer ts(TestBackend::Sqlite);
    sc::apply(ts.db(), sc::createTable("rn_l", {sc::col("k", "varchar(10)", true)}, {"k"}));
    ts.db().exec(u8("with recursive n(i) as (select 1 union all select i + 1 from n where i < 2600) "
                    "insert into rn_l (k) select 'l' || i from n"));
    auto* lite = dynamic_cast<SqliteDatabase*>(&ts.db());
    ASSERT_NE(lite, nullptr);
    ASSERT_EQ(sqlite3_db_config(lite->handle(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr), SQLITE_OK);
    const sc::Step adds = step("9.04.0101.01", {plain({sc::addColumn("rn_l", sc::col("a", "varchar(10)", false, "'x'")),
                                                      sc::addColumn("rn_l", sc::col("b", "int", true, "0"))})});
    Transaction txn(ts.db(), true);
    ASSERT_NO_THROW(sc::runStep(ts.db(), adds, {}, true));
    txn.commit();
    EXPECT_EQ(ts.scalar(u8("select count(*) from rn_l where a = 'x' and b = 0")).toInt(), 2600);
    EXPECT_EQ(ts.scalar(u8("pragma integrity_check")).toString(), u8("ok"));
}

// A large table's new key over its columns builds its index with a larger page cache: the connection
// keeps the cache size it had, whether the key is built or refused because two rows share it, and
// the refused step leaves the table and its key as they were.
TEST(HeldColumnChangesOnSqlite, ALargeTablesKeyBuildLeavesTheConnectionsCacheSizeAsItWas) {
    TestServer ts(TestBackend::Sqlite);
    sc::apply(ts.db(), sc::createTable("rn_c", {sc::col("k", "varchar(10)", true), sc::col("b", "int", true)}, {"k"}));
    ts.db().exec(u8("with recursive n(i) as (select 1 union all select i + 1 from n where i < 2600) "
                    "insert into rn_c (k, b) select 'c' || i, i % 2 from n"));
    ts.db().exec(u8("pragma cache_size = -3000"));
    const auto keyOver = [&](QStringList key) {
        Transaction txn(ts.db(), true);
        sc::runStep(ts.db(), step("9.04.0102.01", {plain({sc::replacePrimaryKey("rn_c", key)})}), {}, true);
        txn.commit();
    };
    EXPECT_THROW(keyOver({u8("b")}), DatabaseError);
    EXPECT_EQ(ts.scalar(u8("pragma cache_size")).toInt(), -3000);
    EXPECT_EQ(queryRows(ts, u8("select name from pragma_table_info('rn_c') where pk > 0")), u8("k"));
    EXPECT_THROW(ts.exec(u8("insert into rn_c (k, b) values ('c1', 5)")), DatabaseError);
    ASSERT_NO_THROW(keyOver({u8("b"), u8("k")}));
    EXPECT_EQ(ts.scalar(u8("pragma cache_size")).toInt(), -3000);
    EXPECT_EQ(queryRows(ts, u8("select name from pragma_table_info('rn_c') where pk > 0 order by pk")), u8("b,k"));
    EXPECT_EQ(ts.scalar(u8("select count(*) from rn_c where b = 1")).toInt(), 1300);
    EXPECT_EQ(ts.scalar(u8("pragma integrity_check")).toString(), u8("ok"));
}

// A table made by a step is made once, when first reached, with the changes of its columns that
// followed folded in: what the statements and guards between find, its register entries (one renamed
// by a statement meanwhile), its columns and on SQLite its definition are those of the steps op by op.
TEST_P(HeldColumnChanges, ATableMadeByAStepTakesTheLaterChangesOfItsColumnsIntoItsDefinition) {
    const auto columnGuard = [](const char* column, bool exists) {
        return sc::Guard{sc::CheckKind::Column, u8("rn_m"), u8(column), exists};
    };
    const QVector<sc::Step> steps{
        step("9.04.0101.01",
             {plain({sc::createTable("rn_m", {sc::col("k", "varchar(10)", true), sc::col("n", "int", false, "0"),
                                              sc::col("t", "text")},
                                     {"k"}),
                     sc::data(u8("update sys_objects set name = 'DF_rn_m_renamed' where xtype = 'D' and "
                                 "lower(parent) = lower(?) and lower(col) = lower(?)"),
                              {u8("rn_m"), u8("n")})})}),
        step("9.04.0102.01",
             {plain({sc::addColumn("rn_m", sc::col("a", "varchar(10)", false, "'x'")),
                     sc::alterColumn("rn_m", sc::col("t", "varchar(20)")), sc::data(u8("update rn_m set a = 'y'"))}),
              sc::Piece{columnGuard("a", false), {sc::addColumn("rn_m", sc::col("a", "int"))}},
              sc::Piece{columnGuard("t", true), {sc::data(u8("insert into rn_m (k, t) values ('m1', 'guarded')"))}},
              sc::Piece{sc::Guard{sc::CheckKind::Table, u8("rn_m"), QString(), true},
                        {sc::data(u8("insert into rn_m (k) values ('m2')"))}}}),
        step("9.04.0103.01", {plain({sc::createTable("rn_o", {sc::col("k", "INTEGER"), sc::col("v", "Text")}),
                                     sc::setDefault("rn_o", "v", "'o'"), sc::data(u8("insert into rn_o (k) values (1)"))})}),
    };
    TestServer together(GetParam()), oneByOne(GetParam());
    buildBothWays(together.db(), oneByOne.db(), steps);
    const auto rows = [](TestServer& ts) {
        return queryRows(ts, u8("select k, n, t, a from rn_m order by k")) + u8(" / ") +
               queryRows(ts, u8("select k, v from rn_o")) + u8(" / ") +
               queryRows(ts, u8("select name from sys_objects where lower(parent) in ('rn_m', 'rn_o') order by 1"));
    };
    EXPECT_EQ(rows(together), u8("m1|0|guarded|x,m2|0||x / 1|o / DF_rn_m_a,DF_rn_m_renamed,DF_rn_o_v,PK_rn_m"));
    EXPECT_EQ(rows(together), rows(oneByOne));
    EXPECT_EQ(sc::catalogue(together.db()), sc::catalogue(oneByOne.db()));
    if (GetParam() == TestBackend::Sqlite) {
        const QString made = u8("select sql from sqlite_master where name in ('rn_m', 'rn_o') order by name");
        EXPECT_EQ(queryRows(together, made), queryRows(oneByOne, made));
    }
}

// A step that makes a table under a name another object has fails in that step.
TEST_P(HeldColumnChanges, MakingATableUnderATakenNameFailsInItsStep) {
    TestServer ts(GetParam());
    const QVector<sc::Step> steps{
        step("9.05.0101.01", {plain({sc::createTable("rn_y", {sc::col("k", "varchar(10)")})})}),
        step("9.05.0102.01", {plain({sc::addColumn("rn_y", sc::col("a", "int"))})}),
        step("9.05.0103.01", {plain({sc::createTable("rn_y", {sc::col("k", "varchar(10)")})})}),
        step("9.05.0104.01", {plain({sc::data(u8("insert into rn_y (k) values ('y')"))})}),
    };
    expectFailureInStep(ts, steps, "9.05.0103.01", "the table was made twice");
}

// A column's guard answers from the table as it stands in the transaction, names in any case; on
// SQLite a view's column, the row number and a missing table are no table's column.
TEST_P(HeldColumnChanges, AColumnsGuardFindsTheColumnTheTableHasNow) {
    TestServer ts(GetParam());
    Transaction txn(ts.db(), true);
    sc::apply(ts.db(), sc::createTable("rn_g", {sc::col("k", "varchar(10)"), sc::col("Mixed", "int")}));
    sc::apply(ts.db(), sc::createView("rn_gv", u8("select k, Mixed as viewed from rn_g")));
    const auto holds = [&](const char* table, const char* column) {
        return sc::guardHolds(ts.db(), sc::Guard{sc::CheckKind::Column, u8(table), u8(column), true});
    };
    EXPECT_TRUE(holds("rn_g", "k"));
    EXPECT_TRUE(holds("RN_G", "mixed"));
    EXPECT_TRUE(holds("rn_g", "MIXED"));
    EXPECT_FALSE(holds("rn_g", "missing"));
    EXPECT_FALSE(holds("rn_missing", "k"));
    EXPECT_FALSE(sc::guardHolds(ts.db(), sc::Guard{sc::CheckKind::Column, u8("rn_g"), u8("k"), false}));
    sc::apply(ts.db(), sc::addColumn("rn_g", sc::col("later", "int")));
    EXPECT_TRUE(holds("rn_g", "Later"));
    if (GetParam() == TestBackend::Sqlite) {
        EXPECT_FALSE(holds("rn_gv", "viewed"));
        EXPECT_FALSE(holds("rn_g", "rowid"));
        EXPECT_FALSE(holds("sqlite_master", "name"));
    }
}

// An update of a filled table right after the steps before it added columns to it: where its
// condition reads only those columns and holds for none of their defaults, it changes no row without
// reading them; every other update changes the rows it would op by op. Small and large tables, a
// condition true for the defaults, one that compares a text column with a number (the column's
// type decides), one that reads another column, a row written between the columns and the update,
// and an update independent of the table's key while its key changes are held around it.
TEST_P(HeldColumnChanges, AnUpdateOfColumnsJustAddedChangesTheRowsItWouldOpByOp) {
    const bool lite = GetParam() == TestBackend::Sqlite;
    const sc::Step adds = step(
        "9.06.0101.01", {plain({sc::addColumn("rn_s", sc::col("c", "varchar(10)", true, "'d'")),
                                sc::addColumn("rn_s", sc::col("n", "int", false, "0")),
                                sc::addColumn("rn_s", sc::col("o", "varchar(10)", false, "'1'")),
                                sc::addColumn("rn_s", sc::col("z", "varchar(10)"))})});
    const sc::Step written = step("9.06.0101.02", {plain({sc::data(u8("insert into rn_s (k, c) values ('new', 'other')"))})});
    const struct {
        const char* where;
        int changed; // of the rows filled, with the row written between when there is one
        bool rowBetween = false;
        bool liteOnly = false;
        bool keyHeld = false; // the table's key changes around an update independent of it
    } cases[] = {
        {"c is null or c <> 'd'", 0},
        {"c <> 'd' and n = 0", 0},
        {"c = 'd'", -1},
        {"z is null", -1},
        {"n <> '0'", 0},
        {"o = 1", -1, false, true},
        {"c = 'd' and k = 'k2'", 1},
        {"c <> 'd'", 1, true},
        {"c is null or c <> 'd'", 0, false, false, true},
        {"c = 'd'", -1, false, false, true},
    };
    for (const int rows : {3, 2600}) {
        TestServer together(GetParam()), oneByOne(GetParam());
        for (const auto& k : cases) {
            if (k.liteOnly && !lite) continue;
            SCOPED_TRACE(std::string(k.where) + ", rows " + std::to_string(rows));
            for (TestServer* ts : {&together, &oneByOne}) {
                sc::apply(ts->db(), sc::dropTableIfExists("rn_s"));
                sc::apply(ts->db(), sc::createTable("rn_s", {sc::col("k", "varchar(10)", true), sc::col("a", "int")}, {"k"}));
                ts->db().exec(u8("with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                                 "insert into rn_s (k, a) select 'k' || i, i from n"),
                              {rows});
            }
            QVector<sc::Step> steps{adds};
            if (k.rowBetween) steps << written;
            const sc::Op update = sc::data(u8("update rn_s set c = 'x', a = -a where ") + u8(k.where));
            if (k.keyHeld) {
                steps << step("9.06.0101.03", {plain({sc::replacePrimaryKey("rn_s", {})})})
                      << step("9.06.0102.01", {plain({sc::independentOfKeys(update)})})
                      << step("9.06.0102.02", {plain({sc::replacePrimaryKey("rn_s", {"k", "c"})})});
            } else {
                steps << step("9.06.0102.01", {plain({update})});
            }
            buildBothWays(together.db(), oneByOne.db(), steps);
            const QString sql = u8("select k, a, c, n, o, z from rn_s order by k");
            EXPECT_EQ(queryRows(together, sql), queryRows(oneByOne, sql));
            EXPECT_EQ(together.scalar(u8("select count(*) from rn_s where c = 'x'")).toInt(),
                      k.changed < 0 ? rows : k.changed);
            EXPECT_EQ(together.scalar(u8("select count(*) from rn_s where a < 0")).toInt(),
                      k.changed < 0 ? rows : (k.rowBetween ? 0 : k.changed));
        }
    }
}

TARVIK_ON_EVERY_BACKEND(HeldColumnChanges);

// The names a statement holds: each word once, its letters A to Z small, numbers and other text left out.
TEST(StatementNames, EachWordOnceInSmallLettersWithoutNumbers) {
    const struct {
        const char* text;
        const char* names;
    } cases[] = {
        {"", ""},
        {"select 1", "select"},
        {"UPDATE Rn_T set \"B\" = 'z' where rn_t.k = 12 and [rn_t].x2 = 'x2'", "b,k,rn_t,set,update,where,x2,z,and"},
        {"insert into 客户 (名称, k$1) values ('张伟', 2e3)", "insert,into,k$1,values"},
        {"a_b A_B a_b_ _x 9lives", "_x,a_b,a_b_"},
    };
    for (const auto& c : cases) {
        QStringList want = u8(c.names).split(QLatin1Char(','), Qt::SkipEmptyParts);
        std::sort(want.begin(), want.end());
        EXPECT_EQ(sc::namesIn(u8(c.text)), want) << c.text;
    }
}

// Names of tables and columns compare as Qt compares them without regard to case, also where a letter
// outside ASCII folds to one inside it (the Kelvin sign to k) or two names differ only past one.
TEST(TableAndColumnNames, CompareWithoutRegardToCaseAsQtDoes) {
    const char16_t* const names[] = {u"", u"k", u"K", u"\u212a", u"xsht", u"XSHT", u"XSHt_1", u"xsht_1", u"xsh",
                                     u"ÄBc", u"äbc", u"äbC", u"abc", u"Ab\u212a", u"abk", u"客户", u"客戶", u"a客户"};
    for (const char16_t* a : names)
        for (const char16_t* b : names) {
            const QString x = QString::fromUtf16(a), y = QString::fromUtf16(b);
            EXPECT_EQ(sc::sameName(x, y), x.compare(y, Qt::CaseInsensitive) == 0)
                << x.toStdString() << " / " << y.toStdString();
        }
}

// The register's own index of a build finds its entries in any case while it stands, and leaves
// the schema as an upgraded database has it when it ends, also when the build fails.
TEST(RegisterWhileBuilding, FindsEntriesInAnyCaseAndLeavesNoIndex) {
    TestServer ts(TestBackend::Sqlite);
    const auto indexes = [&] {
        return ts.scalar(u8("select count(*) from sqlite_master where type = 'index' and tbl_name = 'sys_objects'"))
            .toInt();
    };
    const int before = indexes();
    {
        Transaction txn(ts.db(), true);
        {
            sc::RegisterIndexWhileBuilding lookup(ts.db());
            EXPECT_EQ(indexes(), before + 1);
            sc::registerObject(ts.db(), u8("PK_Rn_Case"), u8("PK"), u8("Rn_Case"), QString(), QString());
            sc::registerObject(ts.db(), u8("pk_rn_case"), u8("PK"), u8("rn_case"), QString(), QString());
            EXPECT_EQ(queryRows(ts, u8("select name, parent from sys_objects where lower(name) = 'pk_rn_case'")),
                      u8("pk_rn_case|rn_case"));
            sc::unregisterObject(ts.db(), u8("PK_RN_CASE"), u8("PK"));
            EXPECT_EQ(ts.scalar(u8("select count(*) from sys_objects where lower(name) = 'pk_rn_case'")).toInt(), 0);
        }
        EXPECT_EQ(indexes(), before);
        txn.commit();
    }
    try {
        Transaction txn(ts.db(), true);
        sc::RegisterIndexWhileBuilding lookup(ts.db());
        ts.db().exec(u8("insert into no_such_table values (1)"));
        ADD_FAILURE() << "the insert ran";
    } catch (const DatabaseError&) {
    }
    EXPECT_EQ(indexes(), before);
}

} // namespace
