// The rows a logged-in session writes are its own dealer's, on every path a client has: a statement,
// a change log, a procedure; the server's own work and the other dealer's own sessions go on.
#include "appserver/appserver.h"
#include "appserver/backend/dealerscope.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"
#include "testing/deltabuilders.h"
#include "testing/refusal.h"
#include "testing/serverswitches.h"
#include "testing/testparams.h"

#include <QCryptographicHash>
#include <functional>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::testing;

namespace dealerscope_test {

using tarvik::S;

// A prospect's change log of the fields dealer, number and company.
DeltaPacket prospects(const QVector<RowChange>& changes) {
    DeltaPacket d;
    d.tableName = S("jxs_gkjd");
    d.fields = {field("jxsh", FieldType::String, 10), field("zyh", FieldType::String, 10),
                field("khdw", FieldType::String, 40)};
    d.fields[0].inKey = d.fields[1].inKey = true;
    d.changes = changes;
    return d;
}

class DealerScopeTest : public ::testing::TestWithParam<TestBackend> {
  protected:
    DealerScopeTest() : ts(TestData::Demo, GetParam()) {
        ts.server().setLoginRequired(true);
        // The dealer's rule alone: the database refuses another dealer's rows on every path a client
        // has, whatever the declarations of the function rights let through before it.
        ServerTestSwitches::holdWriteRights(ts.server(), false);
        // A prospect of the second dealer, and one of the demo dealer's that nobody else writes.
        ts.exec(S("insert into jxs_gkjd (jxsh, zyh, khdw) values ('200001', 'G262000001', '他店客户');"
                  "insert into jxs_gkjd (jxsh, zyh, khdw) values ('100001', 'G269000001', '本店客户');"
                  "insert into czygn_jxs (bmdm, czydm, gndm) values ('200001', '000001', 'B010204')"));
    }

    std::unique_ptr<SocketConnection> as(const char* op, const char* password,
                                         const char* dealer = "100001") {
        auto c = ts.connectSocket();
        EXPECT_EQ(TestServer::logIn(*c, S(op), S(password), S(dealer)), S("0")) << op << " of " << dealer;
        return c;
    }
    static QString applyRefusal(AppServerConnection& c, const DeltaPacket& d) {
        QString why;
        const QString thrown = refusal([&] {
            const ApplyResult r =
                c.applyUpdates(S("dsp_gkjd"), S("select jxsh, zyh, khdw from jxs_gkjd"), d, 0);
            if (r.committed) return;
            why = r.errors.isEmpty() ? S("(not committed)") : r.errors.first().message;
        });
        return thrown.isEmpty() ? why : thrown;
    }

    // What the other dealers' rows hold: per scoped table, how many there are, and for the tables
    // that have any, what they say.
    QString otherDealersRows() {
        if (tables.isEmpty()) tables = dealerScopedTables(ts.db());
        // A table of lines: those whose master row is another dealer's.
        const auto condition = [](const DealerScopedTable& t) {
            const QString owner = t.isLines() ? S("m.") : QString();
            QStringList terms;
            for (const QString& c : t.columns)
                terms << QStringLiteral("rtrim(%1%2) in ('200001', '300001')").arg(owner, c);
            const QString dealers = terms.join(QStringLiteral(" or "));
            if (!t.isLines()) return dealers;
            QStringList links;
            for (int i = 0; i < t.links.size(); ++i)
                links << QStringLiteral("m.%1 = %2.%3").arg(t.masterLinks[i], t.table, t.links[i]);
            return QStringLiteral("exists (select 1 from %1 m where %2 and (%3))")
                .arg(t.master, links.join(S(" and ")), dealers);
        };
        QStringList counts;
        for (const DealerScopedTable& t : tables)
            counts << QStringLiteral("select '%1', count(*) from %2 where %3")
                          .arg(t.table, ts.db().quoteIdentifier(t.table), condition(t));
        // The parts of a union come in no set order (PostgreSQL may read them in parallel).
        QStringList perTable;
        QStringList withRows;
        for (auto st = ts.db().prepare(counts.join(QStringLiteral(" union all "))); st->step();) {
            perTable << st->textValue(0) + QLatin1Char('=') + st->textValue(1);
            if (st->intValue(1) > 0) withRows << st->textValue(0);
        }
        perTable.sort();
        QString out = perTable.join(QLatin1Char(' ')) + QLatin1Char(' ');
        for (const DealerScopedTable& t : tables) {
            if (!withRows.contains(t.table)) continue;
            QStringList rows;
            for (auto st = ts.db().prepare(QStringLiteral("select * from %1 where %2")
                                               .arg(ts.db().quoteIdentifier(t.table), condition(t)));
                 st->step();) {
                QString row;
                for (int i = 0; i < st->columnCount(); ++i)
                    row += st->value(i).toString() + QLatin1Char('|');
                rows << row;
            }
            rows.sort();
            out += t.table + QLatin1Char(':') +
                   QString::fromLatin1(QCryptographicHash::hash(rows.join(QLatin1Char('\n')).toUtf8(),
                                                                QCryptographicHash::Sha1)
                                           .toHex()) +
                   QLatin1Char(' ');
        }
        return out;
    }

    TestServer ts;
    QVector<DealerScopedTable> tables;
};
TARVIK_ON_EVERY_BACKEND(DealerScopeTest);

// The refusal names the row's dealer and the session's, in the words of the other refusals of rows.
bool namesTheDealers(const QString& why) {
    return why.contains(S("经销商 200001")) && why.contains(S("本经销商（100001）")) &&
           why.contains(S("未写入"));
}

TEST_P(DealerScopeTest, AnotherDealersRowsAreWrittenOnNoPathAndTheRefusalNamesTheDealer) {
    auto zhang = as("张伟", "123456");
    auto li = as("李娜", "123456");
    auto admin = as("管理员", "admin");
    struct Case {
        const char* what;
        std::function<QString()> attempt;
    };
    const auto statement = [](AppServerConnection& c, const char* sql) {
        return [&c, sql] { return refusal([&] { c.execute(S("dsp_x"), S(sql), {}); }); };
    };
    // The methods that run statements answer "1", else the refusal.
    const auto method = [](AppServerConnection& c, const char* name, const QStringList& sqls) {
        return [&c, name, sqls] {
            QVariantList args;
            if (sqls.size() == 1) {
                args = {sqls.first(), QVariantList{}};
            } else {
                QVariantList batch;
                for (const QString& sql : sqls)
                    batch << QVariant(QVariantList{sql, QVariantList{}});
                args = {batch};
            }
            const QString answer = c.call(S(name), args).toString();
            return answer == S("1") ? QString() : answer;
        };
    };
    const Case cases[] = {
        {"a statement confirms the other dealer's contracts",
         statement(*zhang, "update xsht set zt = '1' where jxsh = '200001'")},
        {"a statement deletes the other dealer's contract",
         statement(*admin, "delete from xsht where htbh = '2612200001'")},
        {"a statement inserts a prospect for the other dealer",
         statement(*zhang, "insert into jxs_gkjd (jxsh, zyh, khdw) values ('200001', 'G262000009', 'x')")},
        {"a statement gives an own prospect to the other dealer",
         statement(*zhang, "update jxs_gkjd set jxsh = '200001' where zyh = 'G269000001'")},
        {"a batch's second statement changes the other dealer's prospect",
         [&] {
             return refusal([&] {
                 zhang->execute(S("dsp_x"),
                                S("update jxs_gkjd set khdw = '本店客户' where zyh = 'G269000001'; "
                                  "update jxs_gkjd set khdw = 'x' where jxsh = '200001'"),
                                {});
             });
         }},
        {"the administrator sets the other dealer's administrator's password",
         statement(
             *admin,
             "update czy_jxs set czymm = '0123456789ABCDEF' where jxsh = '200001' and czymc = '管理员'")},
        {"the administrator adds an operator to the other dealer",
         statement(*admin,
                   "insert into czy_jxs (jxsh, czydm, czymc, zt) values ('200001', '000009', '他人', '1')")},
        {"the administrator gives the other dealer's administrator a right",
         statement(*admin,
                   "insert into czygn_jxs (bmdm, czydm, gndm) values ('200001', '000001', 'B010205')")},
        {"the administrator takes a right of the other dealer's administrator away",
         statement(*admin, "delete from czygn_jxs where bmdm = '200001'")},
        {"a statement writes a notice for the other dealer's organisation",
         statement(*admin, "insert into tzggnr (bh, fwzh, hzzt) values ('T000000009', '200001', '0')")},
        {"a change log changes the other dealer's prospect",
         [&] {
             return applyRefusal(*zhang, prospects({modifyRow({S("200001"), S("G262000001"), S("他店客户")},
                                                              {S("200001"), S("G262000001"), S("改了")})}));
         }},
        {"a change log deletes the other dealer's prospect",
         [&] {
             // As 李娜: deleting a prospect is her right (删除), not 张伟's.
             return applyRefusal(*li, prospects({deleteRow({S("200001"), S("G262000001"), S("他店客户")})}));
         }},
        {"a change log inserts a prospect for the other dealer",
         [&] {
             return applyRefusal(*zhang, prospects({insertRow({S("200001"), S("G262000008"), S("x")})}));
         }},
        {"a change log of an own and another dealer's row writes neither",
         [&] {
             return applyRefusal(*zhang, prospects({modifyRow({S("100001"), S("G269000001"), S("本店客户")},
                                                              {S("100001"), S("G269000001"), S("改了")}),
                                                    insertRow({S("200001"), S("G262000007"), S("x")})}));
         }},
        {"ExcSql updates the other dealer's prospect",
         method(*zhang, "ExcSql", {S("update jxs_gkjd set khdw = 'x' where jxsh = '200001'")})},
        {"ExcSqlBatch changes an own and then the other dealer's prospect",
         method(*zhang, "ExcSqlBatch",
                {S("update jxs_gkjd set khdw = '改了' where zyh = 'G269000001'"),
                 S("exec wx_xshtdel '200001', '2612200001'")})},
        {"the confirmation procedure confirms the other dealer's contract",
         statement(*zhang, "exec wx_htqr '200001', '2612200001', '', '20261220', '张伟', '20261220100000'")},
        {"the contract deletion procedure deletes the other dealer's contract",
         statement(*zhang, "exec wx_xshtdel '200001', '2612200001'")},
    };
    for (const Case& c : cases) {
        const QString before = otherDealersRows();
        const QString own = ts.scalar(S("select khdw from jxs_gkjd where zyh = 'G269000001'")).toString();
        const QString why = c.attempt();
        EXPECT_TRUE(namesTheDealers(why)) << c.what << ": " << why.toStdString();
        EXPECT_EQ(otherDealersRows(), before) << c.what;
        EXPECT_EQ(ts.scalar(S("select khdw from jxs_gkjd where zyh = 'G269000001'")).toString(), own)
            << c.what;
    }
    // The other dealer's administrator still logs in with his own password.
    auto other = ts.connectSocket();
    EXPECT_EQ(TestServer::logIn(*other, S("管理员"), S("admin"), S("200001")), S("0"));
}

// Heads of line tables that have no key may stand under one number for two dealers (a dealer saved
// his head under another's number): each dealer's lines of that number are his own head's, and
// neither dealer's head freezes the other's lines; a number only the other dealer has stays his.
TEST_P(DealerScopeTest, ALineBelongsToTheOwnDealersHeadWhereOneExists) {
    struct Case {
        const char* head;
        const char* lines;
    };
    const Case cases[] = {
        {"dkhsqbg", "dkhsqnr"}, {"tcclml", "tcclnr"}, {"jxszgml", "jxszgnr"}, {"scsjml", "scsjnrlc"}, {"dbml", "dbnr"},
    };
    auto own = as("管理员", "admin");
    auto other = as("管理员", "admin", "200001");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        ts.exec(QStringLiteral("insert into %1 (zyh, jxsh) values ('H900000001', '200001');"
                               "insert into %1 (zyh, jxsh) values ('H900000001', '100001');"
                               "insert into %1 (zyh, jxsh) values ('H900000002', '200001')")
                    .arg(S(c.head)));
        const QString lines = QStringLiteral("select count(*) from %1 where zyh = '%2'").arg(S(c.lines));
        const auto write = [&](SocketConnection& conn, const char* sql, const char* zyh) {
            return refusal([&] {
                conn.execute(S("dsp_tmp"), QString::fromUtf8(sql).arg(S(c.lines), S(zyh)), {});
            });
        };
        for (SocketConnection* conn : {other.get(), own.get()}) {
            EXPECT_EQ(write(*conn, "insert into %1 (zyh) values ('%2')", "H900000001"), QString());
            EXPECT_EQ(write(*conn, "update %1 set zyh = zyh where zyh = '%2'", "H900000001"), QString());
        }
        EXPECT_EQ(ts.scalar(lines.arg(S("H900000001"))).toInt(), 2);
        EXPECT_EQ(write(*own, "delete from %1 where zyh = '%2'", "H900000001"), QString());
        EXPECT_EQ(ts.scalar(lines.arg(S("H900000001"))).toInt(), 0);
        // A number only the other dealer has: his lines stay his.
        EXPECT_EQ(write(*other, "insert into %1 (zyh) values ('%2')", "H900000002"), QString());
        EXPECT_TRUE(write(*own, "insert into %1 (zyh) values ('%2')", "H900000002").contains(S("200001")));
        EXPECT_TRUE(write(*own, "delete from %1 where zyh = '%2'", "H900000002").contains(S("200001")));
        EXPECT_EQ(ts.scalar(lines.arg(S("H900000002"))).toInt(), 1);
    }
}

// A REPLACE deletes the row in the way of the one it writes: the rows of the other dealer's that
// share a key with the demo dealer's new one (the key leaves the dealer out) are removed by no
// REPLACE or upsert, whoever sends it (the administrator holds every right: the dealer alone refuses).
TEST_P(DealerScopeTest, NoReplaceOrUpsertRemovesAnotherDealersRow) {
    ts.exec(
        S("insert into khda (dph, jxsh, yhmc) values ('LREPLACE000000001', '200001', '他店车主');"
          "insert into ddml (xszyh, jxsh) values ('D262000001', '200001');"
          "insert into ddml (xszyh, jxsh) values ('D269000001', '100001');"
          "insert into dhjhml (zyh, jxsh) values ('P262000001', '200001');"
          "insert into xshtzh (xsdh, htbh, zsdm, dph, jxsh, mc, dj) values ('X1', '2612200001', 'Z1', 'V1', "
          "'200001', '脚垫', 600)"));
    auto admin = as("管理员", "admin");
    const bool sqlite = GetParam() == TestBackend::Sqlite;
    struct Case {
        const char* sql;
        bool sqliteOnly; // PostgreSQL knows no REPLACE: it refuses the statement's syntax
    };
    const Case cases[] = {
        {"replace into khda (dph, jxsh, yhmc) values ('LREPLACE000000001', '100001', '本店')", true},
        {"REPLACE INTO main.khda (dph, jxsh) values ('LREPLACE000000001', '100001')", true},
        {"insert or replace into ddml (xszyh, jxsh) values ('D262000001', '100001')", true},
        {"with x as (select 1) insert or replace into dhjhml (zyh, jxsh) values ('P262000001', '100001')",
         true},
        {"/* x */ insert\nOR Replace into dhjhml (zyh, jxsh) values ('P262000001', '100001')", true},
        {"update or replace ddml set xszyh = 'D262000001' where xszyh = 'D269000001'", true},
        {"replace into xshtzh (xsdh, htbh, zsdm, dph, jxsh, mc, dj) select xsdh, htbh, zsdm, dph, '100001', "
         "mc, "
         "1 from xshtzh where htbh = '2612200001'",
         true},
        {"insert into khda (dph, jxsh) values ('LREPLACE000000001', '100001') on conflict (dph) do update "
         "set "
         "jxsh = excluded.jxsh",
         false},
        {"insert into ddml (xszyh, jxsh) values ('D262000001', '100001') on conflict (xszyh) do update set "
         "zyh = 'x'",
         false},
    };
    for (const Case& c : cases) {
        const QString before = otherDealersRows();
        const QString own = ts.rows(S("select xszyh, jxsh from ddml where xszyh = 'D269000001'"));
        const QString why = refusal([&] { admin->execute(S("dsp_x"), S(c.sql), {}); });
        if (sqlite || !c.sqliteOnly) {
            EXPECT_TRUE(namesTheDealers(why)) << c.sql << ": " << why.toStdString();
        } else {
            EXPECT_FALSE(why.isEmpty()) << c.sql;
        }
        QVariantList args{S(c.sql), QVariantList{}};
        EXPECT_NE(admin->call(S("ExcSql"), args).toString(), S("1")) << c.sql;
        EXPECT_EQ(otherDealersRows(), before) << c.sql;
        EXPECT_EQ(ts.rows(S("select xszyh, jxsh from ddml where xszyh = 'D269000001'")), own) << c.sql;
    }
    // A REPLACE of the dealer's own rows goes on (the rows it removes fire their delete triggers).
    if (sqlite) {
        admin->execute(S("dsp_x"),
                       S("replace into ddml (xszyh, jxsh, zyh) values ('D269000001', '100001', 'y')"), {});
        EXPECT_EQ(ts.rows(S("select xszyh, jxsh, zyh from ddml where xszyh = 'D269000001'")),
                  S("D269000001|100001|y"));
    }
}

TEST_P(DealerScopeTest, TheSameWritesOfTheOwnDealerGoThrough) {
    // One connection serves every session in turn: each call is held to its own session's dealer.
    ts.server().setMaxDatabaseConnections(1);
    auto zhang = as("张伟", "123456");
    auto admin = as("管理员", "admin");
    zhang->execute(S("dsp_x"),
                   S("update jxs_gkjd set khdw = '改一' where jxsh = '100001' and zyh = 'G269000001'"), {});
    EXPECT_EQ(ts.scalar(S("select khdw from jxs_gkjd where zyh = 'G269000001'")).toString(), S("改一"));
    const ApplyResult r =
        zhang->applyUpdates(S("dsp_gkjd"), S("select jxsh, zyh, khdw from jxs_gkjd"),
                            prospects({modifyRow({S("100001"), S("G269000001"), S("改一")},
                                                 {S("100001"), S("G269000001"), S("改二")}),
                                       insertRow({S("100001"), S("G269000002"), S("新客户")})}),
                            0);
    EXPECT_TRUE(r.committed) << (r.errors.isEmpty() ? std::string() : r.errors.first().message.toStdString());
    EXPECT_EQ(ts.scalar(S("select khdw from jxs_gkjd where zyh = 'G269000001'")).toString(), S("改二"));
    // Deleting a prospect is 李娜's right (删除), not 张伟's.
    auto li = as("李娜", "123456");
    li->applyUpdates(S("dsp_gkjd"), S("select jxsh, zyh, khdw from jxs_gkjd"),
                     prospects({deleteRow({S("100001"), S("G269000002"), S("新客户")})}), 0);
    EXPECT_EQ(ts.scalar(S("select count(*) from jxs_gkjd where zyh = 'G269000002'")).toInt(), 0);
    // The administrator keeps his own dealer's operators and rights.
    admin->execute(S("dsp_x"), S("update czy_jxs set czyqx = 'x' where jxsh = '100001' and czymc = '张伟'"),
                   {});
    admin->execute(S("dsp_x"),
                   S("insert into czygn_jxs (bmdm, czydm, gndm) values ('100001', '800001', 'T9999')"), {});
    admin->execute(S("dsp_x"), S("delete from czygn_jxs where bmdm = '100001' and gndm = 'T9999'"), {});
    EXPECT_EQ(ts.scalar(S("select czyqx from czy_jxs where jxsh = '100001' and czymc = '张伟'")).toString(),
              S("x"));
    // A contract of the demo dealer's is confirmed by its procedure.
    admin->execute(S("dsp_x"),
                   S("exec wx_htqr '100001', '2612000003', '', '20261220', '管理员', '20261220100000'"), {});
    EXPECT_EQ(ts.scalar(S("select zt from xsht where htbh = '2612000003'")).toString().trimmed(), S("1"));
    // The second dealer's own administrator writes his dealer's rows.
    auto other = as("管理员", "admin", "200001");
    other->execute(S("dsp_x"),
                   S("update jxs_gkjd set khdw = '他店改' where jxsh = '200001' and zyh = 'G262000001'"), {});
    EXPECT_EQ(ts.scalar(S("select khdw from jxs_gkjd where zyh = 'G262000001'")).toString(), S("他店改"));
    EXPECT_TRUE(namesTheDealers(refusal(
        [&] { zhang->execute(S("dsp_x"), S("update jxs_gkjd set khdw = 'x' where jxsh = '200001'"), {}); })));
}

// The lines of an order plan and of a transfer: tables without a dealer column, held through their
// master row. The second dealer's plan (one line kept with blanks after the plan's number) and
// transfer (to a third dealer), the demo dealer's own plan,
// and a transfer from the demo dealer to the second one, which belongs to both.
class DealerLinesTest : public DealerScopeTest {
  protected:
    DealerLinesTest() {
        ts.exec(S("insert into dhjhml (zyh, jxsh, jhyd) values ('J262000001', '200001', '202612');"
                  "insert into dhjhnr (zyh, cx, jhs) values ('J262000001', '他店车系', 2);"
                  "insert into dhjhnr (zyh, cx, jhs) values ('J262000001  ', '补空格', 1);"
                  "insert into dhjhml (zyh, jxsh, jhyd) values ('J269000001', '100001', '202612');"
                  "insert into dhjhnr (zyh, cx, jhs) values ('J269000001', '本店车系', 1);"
                  "insert into dbml (zyh, jxsh, yjxsh, zt) values ('D262000001', '200001', '300001', '0');"
                  "insert into dbnr (zyh, dph, cx) values ('D262000001', 'LDB2000000000001', '他店车');"
                  "insert into dbml (zyh, jxsh, yjxsh, zt) values ('D269000001', '200001', '100001', '0');"
                  "insert into dbnr (zyh, dph, cx) values ('D269000001', 'LDB1000000000001', '本店调出')"));
    }
    // The demo dealer's own lines, as they stand.
    QString ownLines() {
        QStringList rows;
        for (auto st = ts.db().prepare(S("select zyh, cx, cast(jhs as varchar(10)) from dhjhnr where zyh = "
                                         "'J269000001' union all "
                                         "select zyh, dph, cx from dbnr where zyh = 'D269000001'"));
             st->step();)
            rows << st->textValue(0).trimmed() + S("|") + st->textValue(1).trimmed() + S("|") +
                        st->textValue(2).trimmed();
        rows.sort();
        return rows.join(S(" "));
    }
    // A change log of a table of lines, its fields text but the plan's count.
    static DeltaPacket lines(const char* table, const QStringList& names, const QVector<RowChange>& changes) {
        DeltaPacket d;
        d.tableName = S(table);
        for (const QString& n : names)
            d.fields << field(n.toLatin1().constData(),
                              n == S("jhs") ? FieldType::Integer : FieldType::String,
                              n == S("jhs") ? 0 : 100);
        d.changes = changes;
        return d;
    }
    static DeltaPacket planLines(const QVector<RowChange>& changes) {
        return lines("dhjhnr", {S("zyh"), S("cx"), S("jhs")}, changes);
    }
    static DeltaPacket transferLines(const QVector<RowChange>& changes) {
        return lines("dbnr", {S("zyh"), S("dph"), S("cx")}, changes);
    }
    static QString apply(AppServerConnection& c, const char* provider, const char* sql,
                         const DeltaPacket& d) {
        QString why;
        const QString thrown = refusal([&] {
            const ApplyResult r = c.applyUpdates(S(provider), S(sql), d, 0);
            if (r.committed) return;
            why = r.errors.isEmpty() ? S("(not committed)") : r.errors.first().message;
        });
        return thrown.isEmpty() ? why : thrown;
    }
};
TARVIK_ON_EVERY_BACKEND(DealerLinesTest);

// As the demo dealer's administrator, who holds every right: only the dealer rule stands between
// him and the other dealer's lines.
TEST_P(DealerLinesTest, AnotherDealersLinesAreWrittenOnNoPathAndTheRefusalNamesTheDealer) {
    auto admin = as("管理员", "admin");
    const auto statement = [&](const char* sql) {
        return [&admin, sql] { return refusal([&] { admin->execute(S("dsp_x"), S(sql), {}); }); };
    };
    struct Case {
        const char* what;
        std::function<QString()> attempt;
    };
    const Case cases[] = {
        {"a statement deletes the other dealer's order-plan line",
         statement("delete from dhjhnr where zyh = 'J262000001'")},
        {"a statement deletes the other dealer's transfer line",
         statement("delete from dbnr where zyh = 'D262000001'")},
        {"a statement changes the other dealer's plan line",
         statement("update dhjhnr set jhs = 99 where zyh = 'J262000001'")},
        {"a statement adds a line to the other dealer's plan",
         statement("insert into dhjhnr (zyh, cx, jhs) values ('J262000001', '塞入', 9)")},
        {"a statement adds a vehicle to the other dealer's transfer",
         statement("insert into dbnr (zyh, dph, cx) values ('D262000001', 'LDB9000000000009', '塞入')")},
        {"a statement moves an own line into the other dealer's plan",
         statement("update dhjhnr set zyh = 'J262000001' where zyh = 'J269000001'")},
        {"a statement takes the other dealer's line into an own plan",
         statement("update dhjhnr set zyh = 'J269000001' where zyh = 'J262000001'")},
        {"a statement deletes the lines of every plan", statement("delete from dhjhnr")},
        {"a statement deletes a line kept with blanks after its plan's number",
         statement("delete from dhjhnr where cx = '补空格'")},
        {"a change log deletes the other dealer's transfer line",
         [&] {
             return apply(*admin, "dsp_dbnr", "select zyh, dph, cx from dbnr",
                          transferLines({deleteRow({S("D262000001"), S("LDB2000000000001"), S("他店车")})}));
         }},
        {"a change log changes the other dealer's plan line",
         [&] {
             return apply(*admin, "dsp_dhjhnr", "select zyh, cx, jhs from dhjhnr",
                          planLines({modifyRow({S("J262000001"), S("他店车系"), 2},
                                               {S("J262000001"), S("他店车系"), 7})}));
         }},
        {"a change log adds a line to the other dealer's plan beside an own one",
         [&] {
             return apply(*admin, "dsp_dhjhnr", "select zyh, cx, jhs from dhjhnr",
                          planLines({insertRow({S("J269000001"), S("本店新行"), 1}),
                                     insertRow({S("J262000001"), S("塞入"), 1})}));
         }},
        {"ExcSqlBatch deletes an own and then the other dealer's transfer line",
         [&] {
             QVariantList batch;
             for (const char* sql :
                  {"delete from dbnr where zyh = 'D269000001'", "delete from dbnr where zyh = 'D262000001'"})
                 batch << QVariant(QVariantList{S(sql), QVariantList{}});
             QVariantList args;
             args << QVariant(batch);
             const QString answer = admin->call(S("ExcSqlBatch"), args).toString();
             return answer == S("1") ? QString() : answer;
         }},
        {"the plan deletion procedure deletes the other dealer's plan",
         statement("exec wx_deldhjh 'J262000001'")},
    };
    for (const Case& c : cases) {
        const QString before = otherDealersRows();
        const QString own = ownLines();
        const QString why = c.attempt();
        EXPECT_TRUE(namesTheDealers(why)) << c.what << ": " << why.toStdString();
        EXPECT_EQ(otherDealersRows(), before) << c.what;
        EXPECT_EQ(ownLines(), own) << c.what;
    }
    EXPECT_EQ(ts.scalar(S("select count(*) from dhjhnr where rtrim(zyh) = 'J262000001'")).toInt(), 2);
    EXPECT_EQ(ts.scalar(S("select count(*) from dhjhnr where cx = '补空格'")).toInt(), 1);
    EXPECT_EQ(ts.scalar(S("select count(*) from dbnr where zyh = 'D262000001'")).toInt(), 1);
}

// A line is only put under a document that exists: one under a number no document has yet (which
// another dealer's next plan may be given) is refused, inserted or moved there; a line of no
// document (its number blank) and the deletion of a line whose document is gone are left alone.
TEST_P(DealerLinesTest, ALineIsPutOnlyUnderADocumentThatExists) {
    auto admin = as("管理员", "admin");
    const auto run = [&](const char* sql) {
        return refusal([&] { admin->execute(S("dsp_x"), S(sql), {}); });
    };
    const QString noPlan = S("表 dhjhnr 的这一行在表 dhjhml 中没有所属的行，未写入。");
    const QString noTransfer = S("表 dbnr 的这一行在表 dbml 中没有所属的行，未写入。");
    const struct {
        const char* sql;
        QString refusal; // empty: written
    } cases[] = {
        {"insert into dhjhnr (zyh, cx, jhs) values ('J262000002', '预先塞入', 1)", noPlan},
        {"update dhjhnr set zyh = 'J262000002' where zyh = 'J269000001'", noPlan},
        {"insert into dbnr (zyh, dph) values ('D262000002', 'LDB9000000000008')", noTransfer},
        {"insert into dhjhnr (zyh, cx, jhs) values ('', '无计划', 1)", QString()},
        {"insert into dhjhnr (zyh, cx, jhs) values ('J269000001', '本店新行', 1)", QString()},
        // The approval records of a contract are those of the kind 销售; others are no contract's.
        {"insert into shjlb (lb, bh) values ('销售', 'H262000009')",
         S("表 shjlb 的这一行在表 xsht 中没有所属的行，未写入。")},
        {"insert into shjlb (lb, bh) values ('其他', 'H262000009')", QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(c.sql), c.refusal) << c.sql;
    EXPECT_EQ(ts.scalar(S("select count(*) from dhjhnr where zyh = 'J262000002'")).toInt(), 0);
    EXPECT_EQ(ts.scalar(S("select count(*) from dbnr where zyh = 'D262000002'")).toInt(), 0);
    EXPECT_EQ(ts.scalar(S("select count(*) from dhjhnr where zyh = 'J269000001'")).toInt(), 2);
    // The document goes first, its lines after (as the transfer's deletion does): the lines go too.
    EXPECT_EQ(run("delete from dhjhml where zyh = 'J269000001'"), QString());
    EXPECT_EQ(run("delete from dhjhnr where zyh = 'J269000001'"), QString());
    EXPECT_EQ(ts.scalar(S("select count(*) from dhjhnr where zyh = 'J269000001'")).toInt(), 0);
}

TEST_P(DealerLinesTest, TheOwnDealersLinesAndATransfersLinesForBothItsDealersAreWritten) {
    ts.server().setMaxDatabaseConnections(1);
    auto admin = as("管理员", "admin");
    const auto run = [&](AppServerConnection& c, const char* sql) {
        return refusal([&] { c.execute(S("dsp_x"), S(sql), {}); });
    };
    for (const char* sql :
         {"insert into dhjhnr (zyh, cx, jhs) values ('J269000001', '新行', 3)",
          "update dhjhnr set jhs = 4 where zyh = 'J269000001' and cx = '新行'",
          "delete from dhjhnr where zyh = 'J269000001' and cx = '新行'",
          "update dbnr set kw = 'A1' where zyh = 'D269000001'",
          "insert into dbnr (zyh, dph, cx) values ('D269000001', 'LDB1000000000002', '再调一台')"})
        EXPECT_EQ(run(*admin, sql), QString()) << sql;
    EXPECT_EQ(ts.scalar(S("select count(*) from dbnr where zyh = 'D269000001'")).toInt(), 2);
    const ApplyResult r = admin->applyUpdates(
        S("dsp_dhjhnr"), S("select zyh, cx, jhs from dhjhnr"),
        planLines({modifyRow({S("J269000001"), S("本店车系"), 1}, {S("J269000001"), S("本店车系"), 5})}), 0);
    EXPECT_TRUE(r.committed) << (r.errors.isEmpty() ? std::string() : r.errors.first().message.toStdString());
    EXPECT_EQ(ts.scalar(S("select jhs from dhjhnr where zyh = 'J269000001'")).toInt(), 5);
    // The receiving dealer writes the transfer's lines as well, and his own plan's.
    auto other = as("管理员", "admin", "200001");
    EXPECT_EQ(run(*other, "update dbnr set xkw = 'B2' where zyh = 'D269000001'"), QString());
    EXPECT_EQ(run(*other, "update dhjhnr set jhs = 3 where zyh = 'J262000001'"), QString());
    EXPECT_EQ(ts.scalar(S("select jhs from dhjhnr where zyh = 'J262000001'")).toInt(), 3);
    // Neither reaches the other's plan.
    EXPECT_TRUE(namesTheDealers(run(*admin, "update dhjhnr set jhs = 1 where zyh = 'J262000001'")));
}

// Every declared table of lines is held, on the schema as installed: a line of the second dealer's
// document is deleted by no statement of the demo dealer's administrator.
TEST_P(DealerLinesTest, EveryTableOfLinesIsHeldThroughItsMaster) {
    QStringList held;
    for (const DealerScopedTable& t : dealerScopedTables(ts.db()))
        if (t.isLines()) held << t.table.toLower();
    for (const DealerLineTable& line : dealerLineTables())
        EXPECT_TRUE(held.contains(line.table)) << line.table.toStdString() << " is not held";
    auto admin = as("管理员", "admin");
    int document = 0;
    for (const DealerScopedTable& t : dealerScopedTables(ts.db())) {
        if (!t.isLines()) continue;
        SCOPED_TRACE(t.table.toStdString());
        ++document; // a document of its own for each table of lines (several share a master table)
        QStringList masterColumns = t.masterLinks, masterValues, lineValues, match;
        for (int i = 0; i < t.links.size(); ++i) {
            const QString value = S("'L2620%1%2'").arg(document, 3, 10, QLatin1Char('0')).arg(i);
            masterValues << value;
            lineValues << value;
            match << S("%1 = %2").arg(t.links[i], value);
        }
        masterColumns << t.columns.first();
        masterValues << S("'200001'");
        QStringList lineColumns = t.links;
        if (!t.kindColumn.isEmpty()) {
            lineColumns << t.kindColumn;
            lineValues << S("'%1'").arg(t.kind);
        }
        // The columns a row needs besides (a return visit's answer: its kind of questionnaire and number).
        const auto required = [&](const QString& table, QStringList& columns, QStringList& values) {
            const QString sql =
                GetParam() == TestBackend::Postgres
                    ? S("select column_name::text from information_schema.columns where table_schema = "
                        "current_schema() and table_name = ?1 and is_nullable = 'NO' and column_default is "
                        "null")
                    : S("select name from pragma_table_info(?1) where \"notnull\" and dflt_value is null");
            auto st = ts.db().prepare(sql);
            st->bind(1, table);
            while (st->step())
                if (!columns.contains(st->textValue(0), Qt::CaseInsensitive)) {
                    columns << st->textValue(0);
                    values << S("'%1'").arg(900000 + document); // no row has it yet
                }
        };
        required(t.master, masterColumns, masterValues);
        required(t.table, lineColumns, lineValues);
        ts.exec(S("insert into %1 (%2) values (%3)")
                    .arg(t.master, masterColumns.join(S(", ")), masterValues.join(S(", "))));
        ts.exec(S("insert into %1 (%2) values (%3)")
                    .arg(t.table, lineColumns.join(S(", ")), lineValues.join(S(", "))));
        const QString where = match.join(S(" and "));
        const QString why = refusal(
            [&] { admin->execute(S("dsp_x"), S("delete from %1 where %2").arg(t.table, where), {}); });
        EXPECT_TRUE(namesTheDealers(why)) << why.toStdString();
        EXPECT_EQ(ts.scalar(S("select count(*) from %1 where %2").arg(t.table, where)).toInt(), 1);
    }
    EXPECT_EQ(document, int(dealerLineTables().size()));
    EXPECT_GE(document, 30);
}

// The tables without a dealer column of their own whose names say they are a document's lines
// ("…nr…") are held through their document, or stand here with the reason they are no dealer's.
TEST(DealerLineDeclarations, EveryTableOfLinesOfTheSchemaIsDeclared) {
    TestServer ts(TestData::Demo);
    const QSet<QString> noDealers{
        S("kcclnr"),      // the stock of the warehouses (kcclml), which are no dealer's
        S("esc_cg_ddnr"), // the used-car purchase and sale order tables, which keep no number of
        S("esc_xs_ddnr"), // their order to be the lines of
        S("shnrwh"),      // the list of approval steps, no document's lines
    };
    QSet<QString> declared;
    for (const DealerLineTable& line : dealerLineTables())
        declared.insert(line.table);
    QSet<QString> scoped;
    for (const DealerScopedTable& t : dealerScopedTables(ts.db()))
        scoped.insert(t.table.toLower());
    int lines = 0;
    for (auto st = ts.db().prepare(S("select lower(name) from main.sqlite_master where type = 'table' and "
                                     "name like '%nr%' and name not like 'sys\\_%' escape '\\'"));
         st->step();) {
        const QString table = st->textValue(0);
        if (scoped.contains(table) && !declared.contains(table)) continue; // a dealer column of its own
        ++lines;
        EXPECT_TRUE(declared.contains(table) || noDealers.contains(table)) << table.toStdString();
    }
    EXPECT_GT(lines, 20);
}

// Every registered procedure, called by the demo dealer's administrator with the second dealer's
// number where procedures take their dealer, changes none of the other dealers' rows.
TEST_P(DealerScopeTest, NoProcedureCalledWithAnotherDealersNumberChangesThatDealersRows) {
    auto admin = as("管理员", "admin");
    const QStringList argumentLists[] = {
        {S("'200001'"), S("'2612200001'")},
        {S("'200001'"), S("'200001'"), S("'200001'"), S("'200001'"), S("'200001'"), S("'200001'")},
    };
    QStringList names = ts.server().procedures().names();
    names.sort();
    QString before = otherDealersRows();
    int called = 0;
    for (const QString& name : names) {
        if (ts.server().procedures().forAllDealers(name)) continue; // the server's own work
        for (const QStringList& args : argumentLists) {
            refusal([&] {
                admin->execute(S("dsp_x"), S("exec ") + name + QLatin1Char(' ') + args.join(S(", ")), {});
            });
            ++called;
            const QString after = otherDealersRows();
            EXPECT_EQ(after, before) << name.toStdString() << " " << args.join(S(", ")).toStdString();
            before = after;
        }
    }
    EXPECT_GT(called, 300);
}

// A database installed before the scope (on PostgreSQL: without the triggers) is held to it once a
// server of this release opens it; on SQLite every connection makes its own.
TEST_P(DealerScopeTest, ADatabaseInstalledWithoutTheScopeIsHeldToItOnceTheServerOpensIt) {
    if (GetParam() == TestBackend::Postgres) {
        QStringList tablesWithTrigger;
        for (auto st =
                 ts.db().prepare(S("select c.relname from pg_trigger t join pg_class c on c.oid = t.tgrelid "
                                   "where t.tgname = 'sys_dealer_scope'"));
             st->step();)
            tablesWithTrigger << st->textValue(0);
        ASSERT_GT(tablesWithTrigger.size(), 100);
        for (const QString& t : tablesWithTrigger)
            ts.exec(S("drop trigger sys_dealer_scope on ") + ts.db().quoteIdentifier(t));
        ts.exec(S("drop function sys_dealer_scope(); drop function sys_dealer_scope_line()"));
    }
    ts.exec(S("insert into dhjhml (zyh, jxsh) values ('J262000001', '200001');"
              "insert into dhjhnr (zyh, cx) values ('J262000001', '他店车系')"));
    AppServer server(ts.databasePath());
    ServerTestSwitches::holdWriteRights(server, false);
    std::unique_ptr<ServerSession> session = server.openSession(QString::fromLatin1(kMainServerObject));
    QVariantList login{S("100001"), QString(), S("张伟"), S("123456"), QVariant(), QVariant(), QVariant()};
    ASSERT_EQ(session->call(S("Login"), login).toString(), S("0"));
    const QString why = refusal(
        [&] { session->execute(S("dsp_x"), S("update jxs_gkjd set khdw = 'x' where jxsh = '200001'"), {}); });
    EXPECT_TRUE(namesTheDealers(why)) << why.toStdString();
    EXPECT_EQ(ts.scalar(S("select khdw from jxs_gkjd where zyh = 'G262000001'")).toString(), S("他店客户"));
    // The lines of the other dealer's order plan, which have no dealer column, too.
    const QString line =
        refusal([&] { session->execute(S("dsp_x"), S("delete from dhjhnr where zyh = 'J262000001'"), {}); });
    EXPECT_TRUE(namesTheDealers(line)) << line.toStdString();
    EXPECT_EQ(ts.scalar(S("select count(*) from dhjhnr where zyh = 'J262000001'")).toInt(), 1);
}

// The month-end stock snapshot, which the first client of the last day takes for every dealer, is
// taken whole by a session of any dealer.
TEST_P(DealerScopeTest, TheMonthEndStockSnapshotIsTakenForEveryDealer) {
    ts.exec(S("insert into jxs_clkc (jxsh, dph, cx) values ('200001', 'LSNAPSHOT00000001', '他店车')"));
    ts.clock().set(QDateTime(QDate(2026, 12, 31), QTime(18, 0)));
    auto admin = as("管理员", "admin");
    EXPECT_EQ(refusal([&] { admin->execute(S("dsp_x"), S("exec SP_jxs_clkc_jc"), {}); }), QString());
    EXPECT_EQ(
        ts.scalar(S("select count(*) from jxs_clkc_jc where yd = '202612' and jxsh = '200001'")).toInt(), 1);
    EXPECT_GT(
        ts.scalar(S("select count(*) from jxs_clkc_jc where yd = '202612' and jxsh = '100001'")).toInt(), 0);
}

// Work without a login (the server's own, a server that asks for none) is held to no dealer.
TEST_P(DealerScopeTest, WorkWithoutALoginIsHeldToNoDealer) {
    ts.server().setLoginRequired(false);
    auto c = ts.connectSocket();
    c->execute(S("dsp_x"), S("update jxs_gkjd set khdw = '服务器改' where jxsh = '200001'"), {});
    EXPECT_EQ(ts.scalar(S("select khdw from jxs_gkjd where zyh = 'G262000001'")).toString(), S("服务器改"));
}

} // namespace dealerscope_test

namespace dealerscope_test {

// On SQLite a connection makes the scope's triggers of a table when a statement that writes it is
// first prepared once a dealer was set on it: a statement kept from before, a rollback that undid
// triggers made in its transaction, a table made anew, a table reached through another's trigger
// or a script leave no write of another dealer's row unchecked.
class SqliteDealerScopeTest : public ::testing::Test {
  protected:
    SqliteDealerScopeTest() : ts(TestData::Demo) {
        ts.exec(S("insert into jxs_gkjd (jxsh, zyh, khdw) values ('200001', 'G262000001', '他店客户');"
                  "insert into jxs_gkjd (jxsh, zyh, khdw) values ('100001', 'G269000001', '本店客户')"));
        db = AppServer::connectDatabase(ts.databasePath());
    }
    // The refusal of a write on the connection, empty when it went through.
    static QString refusal(const std::function<void()>& f) { return tarvik::testing::refusal<Error>(f); }
    QString otherDealersCompany() {
        return ts.scalar(S("select khdw from jxs_gkjd where zyh = 'G262000001'")).toString();
    }
    int scopeTriggers() {
        return db
            ->scalar(S("select count(*) from sqlite_temp_master where name like 'sys\\_scope\\_%' "
                       "escape '\\'"))
            .toInt();
    }

    TestServer ts;
    std::unique_ptr<Database> db;
    const QString writeOther = S("update jxs_gkjd set khdw = '改' where zyh = 'G262000001'");
    const QString writeOwn = S("update jxs_gkjd set khdw = '本店改' where zyh = 'G269000001'");
};

TEST_F(SqliteDealerScopeTest, AStatementKeptPreparedBeforeTheDealerWasSetIsHeldToIt) {
    db->exec(writeOther); // kept prepared without the scope
    db->exec(S("update jxs_gkjd set khdw = '他店客户' where zyh = 'G262000001'"));
    auto held = db->prepare(S("update jxs_gkjd set khdw = ?1 where zyh = 'G262000001'"));
    held->bind(1, S("持有改"));
    db->setSessionDealer(S("100001"));
    EXPECT_TRUE(namesTheDealers(refusal([&] { held->step(); })));
    held.reset();
    EXPECT_TRUE(namesTheDealers(refusal([&] { db->exec(writeOther); })));
    EXPECT_EQ(otherDealersCompany(), S("他店客户"));
}

TEST_F(SqliteDealerScopeTest, ARollbackThatUndidTheTriggersLeavesTheNextWriteHeld) {
    db->setSessionDealer(S("100001"));
    for (const char* undo : {"rollback", "rollback to sp"}) {
        SCOPED_TRACE(undo);
        db->begin(true);
        db->exec(S("savepoint sp"));
        db->exec(writeOwn); // its triggers made inside the transaction
        db->exec(QString::fromLatin1(undo));
        if (db->inTransaction()) db->commit();
        EXPECT_TRUE(namesTheDealers(refusal([&] {
            db->begin(true);
            db->exec(writeOther);
        })));
        db->rollback();
        EXPECT_EQ(otherDealersCompany(), S("他店客户"));
    }
}

// A save's statement prepared once and run for every row is run again after a rollback to the save's
// savepoint: SQLite prepares it anew without the triggers the rollback undid.
TEST_F(SqliteDealerScopeTest, AStatementRunAgainAfterARollbackToASavepointIsHeld) {
    db->setSessionDealer(S("100001"));
    db->begin(true);
    db->exec(S("savepoint sp"));
    auto st = db->prepare(S("update jxs_gkjd set khdw = ?1 where zyh = ?2"));
    st->bind(1, S("本店改"));
    st->bind(2, S("G269000001"));
    EXPECT_FALSE(st->step());
    st->reset();
    db->exec(S("rollback to sp"));
    st->bind(1, S("改"));
    st->bind(2, S("G262000001"));
    EXPECT_TRUE(namesTheDealers(refusal([&] { st->step(); })));
    st.reset();
    db->commit();
    EXPECT_EQ(otherDealersCompany(), S("他店客户"));
}

TEST_F(SqliteDealerScopeTest, ATableMadeAnewByAnotherConnectionIsHeldAgain) {
    ts.exec(S("create table t_scope_probe (jxsh varchar(10), v varchar(10));"
              "insert into t_scope_probe values ('200001', 'a')"));
    db->setSessionDealer(S("100001"));
    db->exec(S("insert into t_scope_probe values ('100001', 'b')"));
    ts.exec(S("drop table t_scope_probe; create table t_scope_probe (v varchar(10), jxsh varchar(10));"
              "insert into t_scope_probe values ('a', '200001')"));
    EXPECT_TRUE(namesTheDealers(refusal([&] { db->exec(S("update t_scope_probe set v = 'x'")); })));
    EXPECT_EQ(ts.scalar(S("select v from t_scope_probe")).toString(), S("a"));
}

TEST_F(SqliteDealerScopeTest, ATableWrittenThroughAnotherTablesTriggerOrAScriptIsHeld) {
    ts.exec(S("create table t_scope_source (x integer);"
              "create trigger t_scope_source_ai after insert on t_scope_source begin "
              "update jxs_gkjd set khdw = '触发改' where zyh = 'G262000001'; end"));
    db->setSessionDealer(S("100001"));
    EXPECT_TRUE(namesTheDealers(refusal([&] { db->exec(S("insert into t_scope_source values (1)")); })));
    EXPECT_TRUE(namesTheDealers(refusal([&] { db->execScript(S("select 1;\n") + writeOther + S(";")); })));
    EXPECT_EQ(otherDealersCompany(), S("他店客户"));
    EXPECT_EQ(ts.scalar(S("select count(*) from t_scope_source")).toInt(), 0);
}

TEST_F(SqliteDealerScopeTest, ANewConnectionMakesTheTriggersOfTheTablesItWritesOnly) {
    db->setSessionDealer(S("100001"));
    EXPECT_EQ(scopeTriggers(), 0);
    db->exec(writeOwn);
    EXPECT_EQ(scopeTriggers(), 3);
    EXPECT_TRUE(namesTheDealers(refusal([&] { db->exec(writeOther); })));
    db->setSessionDealer(QString());
    EXPECT_EQ(refusal([&] { db->exec(writeOther); }), QString()); // no dealer: the server's own work
    EXPECT_EQ(otherDealersCompany(), S("改"));
}

} // namespace dealerscope_test
