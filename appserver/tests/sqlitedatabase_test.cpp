// What an SQLite connection asks the rules a statement is prepared under: every column its program
// reads, those the authorizer is never asked about included (the columns a join by like-named
// columns compares, rows an insert of select * copies whole), and for a REPLACE the delete and the
// update of every column it can be.
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"

#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

using namespace tarvik;

namespace sqlitedatabase_test {

using tarvik::S;

// Hides t.secret, refuses it where it is read without being read as null, refuses what it is told to.
class HidingRules : public StatementGuard {
  public:
    GuardVerdict judge(const GuardQuestion& q) override {
        if (q.kind == GuardQuestion::Read && q.table == QLatin1String("t") && q.column == QLatin1String("secret")) {
            if (q.detail != QLatin1String("unseen")) return GuardVerdict::Hide;
            why = S("read unseen");
            return GuardVerdict::Deny;
        }
        if ((q.kind == GuardQuestion::Delete && denyDelete) ||
            (q.kind == GuardQuestion::Update && denyUpdateOf == q.column)) {
            why = S("write refused");
            return GuardVerdict::Deny;
        }
        return GuardVerdict::Allow;
    }
    QString tag() const override { return tag_; }
    QString refusal() const override { return why; }
    QVector<int> judgeText(const QString&) override { return {}; }
    QString tag_ = S("r");
    QString why;
    bool denyDelete = false;
    QString denyUpdateOf;
};

class SqliteGuardTest : public ::testing::Test {
  protected:
    SqliteGuardTest() : db(S(":memory:"), true, S(SqliteDatabase::kNoStore)) {
        db.execScript(S("create table t (id varchar(10) primary key, name varchar(10), secret varchar(10));"
                        "create table t_copy (id varchar(10), name varchar(10), secret varchar(10));"
                        "insert into t values ('1', 'a', 'p'), ('2', 'b', 'p'), ('3', 'c', 'q');"));
    }
    // The refusal, empty when the statement prepared.
    QString refusal(const QString& sql) {
        rules.tag_ += QLatin1Char('x'); // prepared afresh
        try {
            db.prepareChecked(sql, nullptr, &rules);
        } catch (const DatabaseError& e) {
            return e.message();
        }
        return {};
    }
    SqliteDatabase db;
    HidingRules rules;
};

TEST_F(SqliteGuardTest, AColumnReadWithoutTheAuthorizerIsAskedFromTheProgram) {
    struct Case {
        const char* sql;
        const char* refused; // null: prepared
    };
    const Case cases[] = {
        {"select a.id from t a natural join t b", "read unseen"},
        {"select a.id from t a join t b using (secret) where a.id <> b.id", "read unseen"},
        {"select a.id from t a join (select 'p' as secret) g using (secret)", "read unseen"},
        {"select * from t natural join (select 'p' as secret) g", "read unseen"},
        {"insert into t_copy select * from t", "read unseen"},
        {"select id, secret from t", nullptr},
        {"select a.id from t a join t b using (id, name)", nullptr},
        {"select count(*) from t where secret = 'p'", nullptr}, // read as null by the authorizer
    };
    for (const Case& c : cases) {
        rules.why.clear();
        EXPECT_EQ(refusal(S(c.sql)), c.refused ? S(c.refused) : QString()) << c.sql;
    }
    EXPECT_EQ(db.scalar(S("select count(*) from t_copy")).toInt(), 0);
}

TEST_F(SqliteGuardTest, AReplaceAsksForTheDeleteAndTheUpdateOfEveryColumn) {
    struct Case {
        const char* sql;
        bool replaces;
    };
    const Case cases[] = {
        {"replace into t (id, name) values ('1', 'x')", true},
        {"insert or replace into t (id, name) values ('1', 'x')", true},
        {"INSERT OR REPLACE INTO main.t (id) values ('1')", true},
        {"with x as (select 1) replace into t (id) values ('1')", true},
        {"update or replace t set id = '1' where id = '2'", true},
        {"insert into t (id, name) values ('9', replace('a', 'a', 'b'))", false},
        {"insert or ignore into t (id, name) values ('1', 'x')", false},
        {"update t set name = replace(name, 'a', 'b')", false},
    };
    for (const Case& c : cases) {
        rules.denyDelete = true;
        rules.denyUpdateOf.clear();
        EXPECT_EQ(refusal(S(c.sql)).isEmpty(), !c.replaces) << c.sql;
        rules.denyDelete = false;
        rules.denyUpdateOf = S("secret");
        EXPECT_EQ(refusal(S(c.sql)).isEmpty(), !c.replaces) << c.sql;
        rules.denyUpdateOf.clear();
        EXPECT_EQ(refusal(S(c.sql)), QString()) << c.sql;
    }
}

// A REPLACE fires the delete triggers of the rows it removes.
TEST_F(SqliteGuardTest, TheRowsAReplaceRemovesFireTheirDeleteTriggers) {
    db.execScript(S("create table gone (id varchar(10));"
                    "create trigger t_gone after delete on t begin insert into gone values (old.id); end;"));
    db.exec(S("replace into t (id, name) values ('1', 'x')"));
    EXPECT_EQ(db.scalar(S("select group_concat(id) from gone")).toString(), S("1"));
}

} // namespace sqlitedatabase_test
