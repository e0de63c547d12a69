// The after-sales store beside the dealer database: where its tables stand, the view and the archive
// triggers that reach it on every connection of the server (also one opened before the step that made
// them, and one opened after), refusals of the store undoing the whole statement, and a store that is
// missing or unusable stopping the server at start with a clear message.
#include "appserver/appserver.h"
#include "appserver/backend/aftersalesstore.h"
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "appserver/schema/catalogue.h"
#include "appserver/schema/schemaops.h"
#include "appserver/schema/tests/proceduretest.h"
#include "appserver/schemainstaller.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tarvik;

namespace {

class AfterSalesStore : public ProcedureTest {
  protected:
    bool lite() const { return GetParam() == TestBackend::Sqlite; }
    // Applies the trigger ops of a step (and nothing else of it) on the test's own connection.
    void triggersOf(const char* version) {
        const schema::Step* step = schema::findStep(U(version));
        ASSERT_NE(step, nullptr) << version;
        for (const schema::Piece& p : step->pieces)
            for (const schema::Op& op : p.ops)
                if (op.kind == schema::OpKind::CreateTrigger) schema::apply(ts.db(), op);
    }
    // The archive delete trigger as the base has it (it reaches the store while D9 is "1").
    void baseArchiveDelete() {
        schema::apply(ts.db(), schema::dropTriggerIfExists("khda_delete", "khda"));
        SchemaInstaller::installConnectionObjects(ts.db());
    }
    // The store refuses a change of one of its tables with its own message.
    void storeRefuses(const char* table, const char* when) {
        const QString t = U(table), w = U(when);
        if (lite())
            ts.exec(U("create trigger aftersales.t_refuse before %2 on %1 begin select raise(abort, "
                      "'售后拒绝'); end;")
                        .arg(t, w));
        else
            ts.exec(U("create function aftersales.t_refuse() returns trigger language plpgsql as $$ begin "
                      "raise exception '售后拒绝'; end $$;"
                      "create trigger t_refuse before %2 on aftersales.%1 for each row execute function "
                      "aftersales.t_refuse();")
                        .arg(t, w));
    }
    // Rows of a query on one connection.
    static QString rowsOn(Database& db, const char* sql) {
        QStringList out;
        for (auto st = db.prepare(U(sql)); st->step();) {
            QStringList row;
            for (int i = 0; i < st->columnCount(); ++i)
                row << st->value(i).toString().trimmed();
            out << row.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char(','));
    }
    // A dealer "A01" (station FW1, factory 01) with a vehicle V1 in stock, archives going to the
    // after-sales system.
    void dealerWithVehicle() {
        given(
            "delete from khda; delete from jxs_clkc; delete from clmxzk; delete from jxsk; delete from pzjg;"
            "delete from cssz where bh = 'D9'; insert into cssz (bh, mc) values ('D9', '1');"
            "insert into jxsk (jxsh, jxsjc, fwzh, fc) values ('A01', '一店', 'FW1', '01');"
            "insert into pzjg (wlh, xhsh, cxsh) values ('W1', 'XH1', 'CX1');"
            "insert into clmxzk (dph, xszyh, jxsh, wlh, zt) values ('V1', 'R1', 'A01', 'W1', '8'),"
            " ('V2', 'R2', 'A01', 'W1', '8');"
            "insert into jxs_clkc (dph, jxsh) values ('V1', 'A01'), ('V2', 'A01');");
    }
    std::atomic<bool> noCancel{false};
};

TEST_P(AfterSalesStore, TheStoreStandsApartFromTheDealerDatabase) {
    if (lite()) {
        EXPECT_TRUE(QFile::exists(ts.databasePath() + U(".aftersales")));
        EXPECT_EQ(rows("select count(*) from main.sqlite_master where lower(name) = 't_clxx'"), U("0"));
        EXPECT_EQ(rows("select count(*) from aftersales.sqlite_master where name in ('t_clxx', 't_khxx', "
                       "'T_DXZLK')"),
                  U("3"));
    } else {
        EXPECT_EQ(rows("select count(*) from information_schema.tables where table_schema = current_schema() "
                       "and table_name = 't_clxx'"),
                  U("0"));
        EXPECT_EQ(rows("select count(*) from information_schema.tables where table_schema = 'aftersales' and "
                       "table_name in ('t_clxx', 't_khxx', 't_dxzlk')"),
                  U("3"));
    }
    // The upgrade's existence checks see the view, and no table of the store as the dealer's.
    EXPECT_EQ(
        rows("select xtype from sysobjects where lower(name) in ('v_dxjl_all', 't_clxx', 'khda_delete') "
             "order by xtype"),
        U("TR,V"));
    const QStringList catalogue = schema::catalogue(ts.db());
    EXPECT_TRUE(catalogue.contains(U("store table t_clxx")));
    EXPECT_FALSE(catalogue.contains(U("table t_clxx")));
    EXPECT_EQ(catalogue.filter(QRegularExpression(U("^view v_dxjl_all: "))).size(), 1);
    // The store's tables are written and read by their plain names, through the server too.
    call("insert into t_khxx (fwzh, fc, khh, cz) values ('FW1', '01', '1', '甲')");
    EXPECT_EQ(answer("select khh, cz from t_khxx"), U("khh|cz\n1|甲"));
}

// The view reads both stores on every connection: the pool's first (opened before the test's rows),
// a second one opened while the first is in use, and one opened afterwards.
TEST_P(AfterSalesStore, EveryConnectionReadsBothStoresThroughTheView) {
    given("insert into jxsk (jxsh, jxsjc) values ('A01', '一店');"
          "insert into jxssqk (jxsh, fxc, swdb) values ('A01', '华东', 'S');"
          "insert into dxjl (bh, jxsh, fgsh, fsxx, yhmc, lxdh, czy, fssj, lx) values"
          " (1, 'A01', '', '您好', '王', '138', '甲', '202405170900', '致谢短信');"
          "insert into T_DXZLK (LSH, FWZH, FC, FSNR, JSR, JSR_SJ, FSR, FSRQ) values"
          " (2, 'A01', '', '保养提醒', '王', '138', '丙', '202405160800');");
    const char* sql = "select bh, fsxx, jxsjc from v_dxjl_all order by bh";
    const QString want = U("1|您好|一店,2|保养提醒|一店");
    std::unique_ptr<Database> first = ts.server().acquireDatabase(noCancel);
    std::unique_ptr<Database> second = ts.server().acquireDatabase(noCancel);
    EXPECT_EQ(ts.server().openDatabaseConnections(), 2);
    EXPECT_EQ(rowsOn(*first, sql), want);
    EXPECT_EQ(rowsOn(*second, sql), want);
    ts.server().releaseDatabase(std::move(first));
    ts.server().releaseDatabase(std::move(second));
    EXPECT_EQ(rowsOn(*ts.server().openDatabase(), sql), want);
    EXPECT_EQ(answer(sql), U("bh|fsxx|jxsjc\n1|您好|一店\n2|保养提醒|一店"));
}

// A trigger that a step makes on one connection works on the others before their next statement, and
// so does its replacement; a change rolled back leaves every connection as it was.
TEST_P(AfterSalesStore, TriggersOfAStepReachEveryConnection) {
    dealerWithVehicle();
    std::unique_ptr<Database> pooled = ts.server().acquireDatabase(noCancel); // opened at the server's start
    triggersOf("1.12.1231.01");
    pooled->exec(U("insert into khda (dph, jxsh, fgsh, wlh, yhmc, jdrq) values ('V1', 'A01', '', 'W1', '甲', "
                   "'20240510')"));
    EXPECT_EQ(rowsOn(*pooled, "select dph, fwzh, fc, khh, xh from t_clxx"), U("V1|FW1|01|1|XH1"));
    EXPECT_EQ(rowsOn(*ts.server().openDatabase(), "select khh, cz, khlb from t_khxx"), U("1|甲|一般客户"));

    // Replaced in a transaction that is rolled back: the copy goes on.
    ts.db().begin(true);
    triggersOf("1.13.0409.01");
    ts.db().rollback();
    pooled->exec(U("insert into khda (dph, jxsh, fgsh, wlh, yhmc, jdrq) values ('V2', 'A01', '', 'W1', '乙', "
                   "'20240511')"));
    EXPECT_EQ(rowsOn(*pooled, "select dph from t_clxx order by dph"), U("V1,V2"));

    // Replaced for good: nothing is copied any more, on any connection.
    triggersOf("1.13.0409.01");
    given("delete from khda; delete from t_clxx; delete from t_khxx;"
          "insert into jxs_clkc (dph, jxsh) values ('V1', 'A01'), ('V2', 'A01');");
    pooled->exec(
        U("insert into khda (dph, jxsh, fgsh, wlh, jdrq) values ('V1', 'A01', '', 'W1', '20240510')"));
    call("insert into khda (dph, jxsh, fgsh, wlh, jdrq) values ('V2', 'A01', '', 'W1', '20240511')");
    EXPECT_EQ(rows("select count(*) from t_clxx"), U("0"));
    EXPECT_EQ(rows("select count(*) from jxs_clkc"), U("0"));
    EXPECT_EQ(rowsOn(*pooled, "select count(*) from sysobjects where lower(name) = 'khda_insert'"), U("1"));
    ts.server().releaseDatabase(std::move(pooled));
}

// A step that makes the archive table anew (SQLite rebuilds it to change a column) keeps the trigger
// that reaches the store on the connection that ran it.
TEST_P(AfterSalesStore, ATableMadeAnewKeepsTheTriggerThatReachesTheStore) {
    dealerWithVehicle();
    triggersOf("1.12.1231.01");
    schema::apply(ts.db(), schema::alterColumn("khda", schema::col("szqy", "varchar(20)")));
    ts.db().exec(U("insert into khda (dph, jxsh, fgsh, wlh, yhmc, jdrq) values ('V1', 'A01', '', 'W1', '甲', "
                   "'20240510')"));
    EXPECT_EQ(rows("select dph, khh from t_clxx"), U("V1|1"));
}

// The store refusing its part of an archive trigger undoes the statement that fired it, with the
// trigger's message where it gives one (SQLite triggers cannot catch an error: there the store's own
// message reaches the client).
TEST_P(AfterSalesStore, TheStoreRefusingItsPartUndoesTheStatement) {
    const struct {
        const char* name;
        const char* forms; // step whose triggers are installed; "base" for the base archive delete
        const char* table; // the store's table that refuses
        const char* when;
        const char* sql;
        const char* message; // PostgreSQL
    } cases[] = {
        {"archive delete", "base", "t_clxx", "delete", "delete from khda where dph = 'V1'",
         "售后客户信息删除失败！"},
        {"archive insert", "1.12.1231.01", "t_khxx", "insert",
         "insert into khda (dph, jxsh, fgsh, wlh, jdrq) values ('V2', 'A01', '', 'W1', '20240511')",
         "售后拒绝"},
        {"approved return", "1.13.0124.01", "t_clxx", "delete",
         "update jxs_tccl set zt = '3' where zyh = 'T1'", "售后客户信息删除失败！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dealerWithVehicle();
        given("delete from xsht; delete from jxs_tccl; delete from t_clxx; delete from t_khxx;"
              "delete from jxs_clkc where dph = 'V1';"
              "insert into t_clxx (dph, fwzh, fc, khh) values ('V1', 'A01', '', 'K1');"
              "insert into t_khxx (fwzh, fc, khh) values ('A01', '', 'K1');"
              "insert into khda (dph, jxsh, fgsh, jdrq) values ('V1', 'A01', '', '20240510');"
              "insert into xsht (htbh, jxsh, dph, zt) values ('H1', 'A01', 'V1', '4');"
              "insert into jxs_tccl (zyh, jxsh, dph, tclx, zt, shzt) values ('T1', 'A01', 'V1', '客户退车', "
              "'2', "
              "'1');");
        baseArchiveDelete();
        if (QByteArray(c.forms) != "base") triggersOf(c.forms);
        const QString before = rows("select dph from khda order by dph") + U(" / ") +
                               rows("select dph from jxs_clkc order by dph") + U(" / ") +
                               rows("select dph, zt, coalesce(zzxsrq, '') from clmxzk order by dph") +
                               U(" / ") + rows("select zt from xsht") + U(" / ") +
                               rows("select zt from jxs_tccl") + U(" / ") + rows("select dph from t_clxx") +
                               U(" / ") + rows("select khh from t_khxx");
        storeRefuses(c.table, c.when);
        const QString message = refusal(c.sql);
        EXPECT_EQ(message, lite() ? U("售后拒绝") : U(c.message));
        EXPECT_EQ(rows("select dph from khda order by dph") + U(" / ") +
                      rows("select dph from jxs_clkc order by dph") + U(" / ") +
                      rows("select dph, zt, coalesce(zzxsrq, '') from clmxzk order by dph") + U(" / ") +
                      rows("select zt from xsht") + U(" / ") + rows("select zt from jxs_tccl") + U(" / ") +
                      rows("select dph from t_clxx") + U(" / ") + rows("select khh from t_khxx"),
                  before);
        if (lite())
            given("drop trigger aftersales.t_refuse");
        else
            ts.exec(U("drop trigger t_refuse on aftersales.%1; drop function aftersales.t_refuse();")
                        .arg(U(c.table)));
        // Without the refusal the statement goes through and reaches the store.
        EXPECT_EQ(refusal(c.sql), QString());
    }
}

// A server whose store is missing or unusable does not start; it says which file is at fault.
TEST_P(AfterSalesStore, AStoreMissingOrUnusableStopsTheServerAtStart) {
    if (!lite()) {
        given("drop schema aftersales cascade");
        try {
            AppServer server(ts.databasePath());
            ADD_FAILURE() << "the server started";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.message(), U("售后数据库（模式 aftersales）不存在"));
        }
        return;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(U("dealer.db")), store = path + U(".aftersales");
    AppServer::initDatabase(path, false);
    ASSERT_TRUE(QFile::exists(store));
    const struct {
        const char* name;
        std::function<void()> spoil;
        const char* message;
    } cases[] = {
        {"missing", [&] { QFile::remove(store); }, "售后数据库文件不存在："},
        {"a folder", [&] { QDir().mkpath(store); }, "售后数据库文件无法读写："},
        {"no database",
         [&] {
             QDir(store).removeRecursively();
             QFile f(store);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(4096, 'x'));
         },
         "无法打开售后数据库 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil();
        try {
            AppServer server(path);
            ADD_FAILURE() << "the server started";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().startsWith(U(c.message) +
                                               (QByteArray(c.message).endsWith(" ") ? QString() : store)))
                << e.message().toStdString();
        }
    }
}

// The store's name and file are settings; a new installation keeps a store that exists already.
TEST_P(AfterSalesStore, TheStoreIsWhereTheSettingsSay) {
    if (!lite()) GTEST_SKIP() << "the file and the attachment are SQLite's";
    QTemporaryDir dir;
    const QString store = dir.filePath(U("wx.db"));
    qputenv(aftersales::kFileSetting, store.toUtf8());
    qputenv(aftersales::kNameSetting, "QIRN_WX");
    struct Restore {
        ~Restore() {
            qunsetenv(aftersales::kFileSetting);
            qunsetenv(aftersales::kNameSetting);
        }
    } restore;
    AppServer::initDatabase(dir.filePath(U("one.db")), true);
    ASSERT_TRUE(QFile::exists(store));
    {
        SqliteDatabase db(dir.filePath(U("one.db")));
        EXPECT_EQ(db.storeName(), U("qirn_wx"));
        db.exec(U("insert into qirn_wx.t_khxx (fwzh, fc, khh) values ('FW1', '01', '1')"));
    }
    // A second dealer database on the same store keeps its rows.
    AppServer::initDatabase(dir.filePath(U("two.db")), true);
    SqliteDatabase two(dir.filePath(U("two.db")));
    EXPECT_EQ(rowsOn(two, "select khh from t_khxx"), U("1"));
    EXPECT_EQ(rowsOn(two, "select count(*) from main.sqlite_master where name = 't_khxx'"), U("0"));
    qputenv(aftersales::kNameSetting, "main");
    EXPECT_THROW(SqliteDatabase(dir.filePath(U("two.db"))), DatabaseError);
}

TARVIK_ON_EVERY_BACKEND(AfterSalesStore);

} // namespace
