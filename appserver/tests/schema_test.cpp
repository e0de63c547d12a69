/*
 * Builds SQLite databases from small schema scripts in a temporary directory and checks what
 * exists after success and after failure. The script directory is set through a static call, so a
 * guard object holds it for the length of a test, while AppServer creates the file and
 * SqliteDatabase opens it for inspection.
 */
#include "appserver/appserver.h"
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "appserver/schemainstaller.h"
#include "platform/data/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// Opening for writing empties an existing file, so a second call replaces a script. A failed
// ASSERT leaves only this helper, not the calling test.
void write(const QString& path, const char* text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// The destructor clears the directory even when an assertion ends the test early.
struct ScriptDir {
    explicit ScriptDir(const QString& dir) { SchemaInstaller::setScriptDir(dir); }
    ~ScriptDir() { SchemaInstaller::setScriptDir(QString()); }
};

} // namespace

TEST(Schema, InitRunsTheSchemaScriptsAndDemoRunsTheDemo) {
    QTemporaryDir scripts, data;
    write(scripts.filePath("01_base.sql"),
          "create table jxsk (jxsh varchar(10) primary key, jxsjc varchar(40));\n"
          "create trigger tr after insert on jxsk begin select 1; end;");
    write(scripts.filePath("02_views.sqlite.sql"), "create view v_jxsk as select * from jxsk;");
    // Not valid SQL, so initDatabase would fail if it ran this backend's script on SQLite.
    write(scripts.filePath("02_views.postgres.sql"), "this is not for sqlite;");
    write(scripts.filePath("demo.sql"), "insert into jxsk values ('A01', '演示经销商');");
    ScriptDir use(scripts.path());

    const QString path = data.filePath("x.db");
    AppServer::initDatabase(path);
    {
        SqliteDatabase db(path);
        EXPECT_TRUE(db.tableExists("jxsk"));
        EXPECT_TRUE(db.tableExists("v_jxsk"));
        // None of the scripts above creates this table; initDatabase adds it itself.
        EXPECT_TRUE(db.tableExists("sys_docno"));
        EXPECT_EQ(db.scalar("select count(*) from jxsk").toInt(), 0);
    }
    EXPECT_THROW(AppServer::initDatabase(path), ServerError);
    EXPECT_TRUE(AppServer::installDemo(path));
    SqliteDatabase db(path);
    EXPECT_EQ(db.scalar("select jxsjc from v_jxsk").toString(), QString::fromUtf8("演示经销商"));
}

TEST(Schema, AFailingScriptNamesItselfAndLeavesNothing) {
    QTemporaryDir scripts, data;
    write(scripts.filePath("01_a.sql"), "create table a (x int);");
    // The misspelt keyword fails after the first script has already created its table.
    write(scripts.filePath("02_b.sql"), "create tabel b (x int);");
    ScriptDir use(scripts.path());
    const QString path = data.filePath("x.db");
    try {
        AppServer::initDatabase(path);
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith("02_b.sql")) << e.message().toStdString();
    }
    // Nothing is left behind: neither the database nor the file it was built in.
    EXPECT_FALSE(QFileInfo::exists(path));
    // Listing the directory also catches leftovers under other names.
    EXPECT_EQ(QDir(data.path()).entryList(QDir::Files), QStringList());
    // so the next run starts afresh.
    write(scripts.filePath("02_b.sql"), "create table b (x int);");
    AppServer::initDatabase(path);
    SqliteDatabase db(path);
    EXPECT_TRUE(db.tableExists("b"));
}

TEST(Schema, AppServerNeedsAnExistingDatabase) {
    QTemporaryDir data;
    EXPECT_THROW(AppServer(data.filePath("missing.db")), DatabaseError);
}
