// The hotline store beside the dealer database, on the demo installation: where it stands, what the
// hotline server object's sessions may read in it (its three tables, once logged in, nothing of the
// dealer database), and which changes of a ticket the server takes: a reply by the receiving person
// or the administrator, the taking back of a reply by its writer or the administrator, nothing else;
// two workstations replying to one ticket at once: one wins.
#include "appserver/hotline.h"
#include "platform/data/errors.h"
#include "testing/refusal.h"
#include "testing/testparams.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

QString hl(const char* s) {
    return QString::fromUtf8(s);
}

const QString kTickets = QStringLiteral("tmp3_dsp");

class HotlineStore : public ::testing::TestWithParam<TestBackend> {
  protected:
    HotlineStore() : ts(TestData::Demo, GetParam()) { ts.server().setLoginRequired(true); }

    std::unique_ptr<AppServerConnection> hotlineAs(const char* op, const char* password = "123456",
                                                   Transport transport = Transport::InProcess) {
        auto c = ts.connectOver(transport, QString::fromLatin1(kHotlineServerObject));
        if (op) {
            EXPECT_EQ(TestServer::logIn(*c, hl(op), hl(password)), hl("0")) << op;
        }
        return c;
    }
    // The message a call was refused with; empty when it went through.
    static QString refusal(const std::function<void()>& f) { return tarvik::testing::refusal<Error>(f); }
    // The ticket as the session reads it.
    static DataPacket ticket(AppServerConnection& c, const char* gdh) {
        return c.getRecords(kTickets, hl("select * from gd where gdh = :gdh"),
                            {Param{QStringLiteral("gdh"), hl(gdh)}});
    }
    // Saves the ticket with the given fields changed; the refusal or the rejected row's message, empty
    // when it was written.
    static QString save(AppServerConnection& c, const DataPacket& read,
                        const std::vector<std::pair<const char*, const char*>>& values) {
        if (read.rows.size() != 1) return hl("(no ticket)");
        RowChange ch;
        ch.kind = RowChange::Modify;
        ch.oldValues = read.rows[0];
        ch.newValues = read.rows[0];
        for (const auto& [field, value] : values) {
            const int f = read.fieldIndex(QLatin1String(field));
            if (f < 0) return hl("(no field)");
            ch.newValues[f] = value ? QVariant(hl(value)) : QVariant();
        }
        DeltaPacket delta;
        delta.fields = read.fields;
        delta.tableName = read.tableName;
        delta.changes << ch;
        QString message;
        const QString refused = refusal([&] {
            const ApplyResult r = c.applyUpdates(kTickets, hl("select * from gd"), delta, 0);
            if (!r.errors.isEmpty()) message = r.errors.first().message;
        });
        return refused.isEmpty() ? message : refused;
    }
    static QString save(AppServerConnection& c, const char* gdh,
                        const std::vector<std::pair<const char*, const char*>>& values) {
        return save(c, ticket(c, gdh), values);
    }
    QString stored(const char* gdh, const char* columns) {
        auto store = hotline::connect(ts.databasePath());
        auto st = store->prepare(hl("select %1 from gd where gdh = ?1").arg(hl(columns)));
        st->bind(1, hl(gdh));
        QStringList out;
        while (st->step())
            for (int i = 0; i < st->columnCount(); ++i)
                out << st->value(i).toString().trimmed();
        return out.join(QLatin1Char('|'));
    }
    static std::vector<std::pair<const char*, const char*>> replyBy(const char* op) {
        return {{"zt", "3"}, {"hhrq", "20240517"}, {"hhsj", "09:30:15"}, {"hhrmc", op}, {"hhnr", "已联系客户"},
                {"cljg", "客户满意"}};
    }
    static std::vector<std::pair<const char*, const char*>> takeBack() {
        return {{"zt", "2"}, {"hhrq", nullptr}, {"hhsj", nullptr}, {"hhrmc", nullptr}};
    }

    TestServer ts;
};

TEST_P(HotlineStore, StandsApartFromTheDealerDatabase) {
    if (GetParam() == TestBackend::Sqlite) {
        EXPECT_TRUE(QFile::exists(ts.databasePath() + hl(".hotline")));
    }
    auto store = hotline::connect(ts.databasePath());
    for (const char* table : {"gd", "dhjl", "gdlbk"})
        EXPECT_TRUE(store->tableExists(hl(table))) << table;
    // The dealer's own call log is another table of the same name.
    EXPECT_FALSE(ts.db().tableExists(hl("gd")));
    EXPECT_FALSE(ts.db().tableExists(hl("gdlbk")));
    const auto hasTicketNumber = [](Database& db) {
        for (const ColumnInfo& c : db.columns(hl("dhjl")))
            if (c.name.compare(hl("gdh"), Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    EXPECT_TRUE(hasTicketNumber(*store));
    EXPECT_FALSE(hasTicketNumber(ts.db()));
    EXPECT_FALSE(store->tableExists(hl("czy_jxs")));
    EXPECT_FALSE(store->tableExists(hl("t_clxx")));
    // The demo's tickets: every state for the dealer, one for another dealer.
    EXPECT_EQ(store->scalar(hl("select count(distinct zt) from gd where jxsh = '100001'")).toInt(), 5);
    EXPECT_EQ(store->scalar(hl("select count(*) from gd where jxsh <> '100001'")).toInt(), 1);
}

// Once logged in, the hotline object's statements read the three tables of the store and nothing
// else; they write nothing, run no procedure and change no schema.
TEST_P(HotlineStore, SessionsReadOnlyTheStoresThreeTables) {
    auto anonymous = hotlineAs(nullptr);
    EXPECT_EQ(refusal([&] { anonymous->getRecords(kTickets, hl("select gdh from gd"), {}); }), hl("请先登录"));
    auto c = hotlineAs("管理员", "admin");
    EXPECT_EQ(c->getRecords(kTickets, hl("select gdh from gd where jxsh = '100001'"), {}).rows.size(), 7);
    EXPECT_EQ(c->getRecords(hl("tmp5_dsp"), hl("select dhlsh from dhjl where gdh = 'RX2612000002'"), {}).rows.size(), 1);
    EXPECT_EQ(c->getRecords(hl("tmp1_dsp"), hl("SELECT lbmc FROM gdlbk order by bh "), {}).rows.size(), 5);
    const char* refused[] = {
        "select czymc from czy_jxs",
        "select yhmc from khda",
        "select count(*) from gd, czy_jxs",
        "select name from sqlite_master",
        "update gd set zt = '3' where gdh = 'RX2612000002'",
        "delete from gd",
        "insert into gdlbk (lbmc, bh) values ('x', '99')",
        "create table x (a integer)",
        "drop table dhjl",
        "exec khgh_sp '100001'",
    };
    for (const char* sql : refused)
        EXPECT_FALSE(refusal([&] { c->execute(kTickets, hl(sql), {}); }).isEmpty()) << sql;
    EXPECT_EQ(stored("RX2612000002", "zt"), hl("2"));
    // The dealer's own server object does not reach the store.
    auto dealer = ts.connect();
    EXPECT_EQ(TestServer::logIn(*dealer), hl("0"));
    EXPECT_FALSE(refusal([&] { dealer->getRecords(hl("dsp_tmp"), hl("select * from gd"), {}); }).isEmpty());
}

// The server shows a session the tickets of its own dealer and their call records only, whatever
// the statement asks for; a statement that names the stored tables through their schema, or holds a
// second statement, is refused.
TEST_P(HotlineStore, ReadsShowOnlyTheSessionsDealersTickets) {
    hotline::connect(ts.databasePath())
        ->exec(hl("insert into dhjl (dhlsh, gdh, dhnr) values ('261217000009', 'RX2612000008', '另一经销商的来电')"));
    auto c = hotlineAs("管理员", "admin");
    const auto rows = [&](const char* sql) { return c->getRecords(kTickets, hl(sql), {}).rows.size(); };
    const struct {
        const char* sql;
        qsizetype rows;
    } reads[] = {
        {"select gdh from gd", 7},
        {"select gdh from gd where gdh = 'RX2612000008'", 0},
        {"select gdh from gd where jxsh = '100002'", 0},
        {"select dhlsh from dhjl", 4},
        {"select dhlsh from dhjl where gdh = 'RX2612000008'", 0},
        {"select g.gdh from gd g join dhjl d on d.gdh = g.gdh", 4},
        {"with mine as (select gdh from gd) select gdh from mine", 7},
        {"WITH mine AS (select gdh from gd where zt = '2') select gdh from mine", 3},
        {"select gdh from (select * from gd) x", 7},
        {"select lbmc from gdlbk", 5},
        {"select gdh from gd;  ", 7},
    };
    for (const auto& r : reads)
        EXPECT_EQ(rows(r.sql), r.rows) << r.sql;
    EXPECT_EQ(c->getRecords(kTickets, hl("select count(*) as n from gd"), {}).rows.at(0).at(0).toInt(), 7);
    // A dealer value the statement brings along under the server's name is not the one bound.
    EXPECT_EQ(c->getRecords(kTickets, hl("select gdh from gd where rtrim(jxsh) = :hotline_dealer"),
                            {Param{hl("hotline_dealer"), hl("100002")}})
                  .rows.size(),
              7);
    const char* refused[] = {
        "select gdh from main.gd",
        "select gdh from main . \"gd\"",
        "select gdh from hotline.gd",
        "select dhlsh from hotline.dhjl",
        "select gdh from gd; select gdh from main.gd",
        "select 1; select gdh from gd",
    };
    for (const char* sql : refused)
        EXPECT_FALSE(refusal([&] { c->getRecords(kTickets, hl(sql), {}); }).isEmpty()) << sql;
    // A ticket of the dealer is written as before.
    EXPECT_EQ(save(*c, "RX2612000003", replyBy("管理员")), QString());
    EXPECT_EQ(stored("RX2612000003", "zt"), hl("3"));
}

// Who may reply and take back, on which ticket, writing what.
TEST_P(HotlineStore, TheServerTakesOnlyTheRepliesAndTakeBacksItsRulesAllow) {
    using Values = std::vector<std::pair<const char*, const char*>>;
    struct Case {
        const char* name;
        const char* op;
        const char* gdh;
        Values values;
        const char* refusal; // "" when written
        const char* after;   // zt|hhrmc|hhnr as stored afterwards
    };
    const Case cases[] = {
        {"anyone of the dealer replies to a ticket for nobody", "张伟", "RX2612000002", replyBy("张伟"), "",
         "3|张伟|已联系客户"},
        {"the named receiver replies", "张伟", "RX2612000003", replyBy("张伟"), "", "3|张伟|已联系客户"},
        {"another salesperson may not", "李娜", "RX2612000003", replyBy("李娜"), "您没有该单的回复权限！", "2||"},
        {"the administrator may", "管理员", "RX2612000003", replyBy("管理员"), "", "3|管理员|已联系客户"},
        {"the service station's ticket: not a salesperson", "张伟", "RX2612000007", replyBy("张伟"),
         "您没有该单的回复权限！", "2||"},
        {"the service station's ticket: the administrator", "管理员", "RX2612000007", replyBy("管理员"), "",
         "3|管理员|已联系客户"},
        {"another dealer's ticket", "管理员", "RX2612000008", replyBy("管理员"), "该热线单不是本经销商的热线单！",
         "2||"},
        {"a reply in another's name", "张伟", "RX2612000002", replyBy("李娜"), "回复人必须是本人！", "2||"},
        {"a reply that changes the call's description",
         "张伟",
         "RX2612000002",
         {{"zt", "3"}, {"hhrmc", "张伟"}, {"hhnr", "好"}, {"wtms", "改写"}},
         "回复只能填写回复内容和处理结果！",
         "2||"},
        {"a ticket not dispatched yet", "管理员", "RX2612000001", replyBy("管理员"),
         "热线单只能由已派单回复，或由已回复撤销！", "1||"},
        {"a closed ticket reopened", "管理员", "RX2612000006", {{"zt", "2"}},
         "热线单只能由已派单回复，或由已回复撤销！", "5|李娜|救援车已出发，23:40到达现场。"},
        {"another's reply taken back", "张伟", "RX2612000004", takeBack(), "请联系回复负责人撤销该热线单！",
         "3|李娜|已电话告知客户到店免费升级，并约定周六上午到店。"},
        {"the replier takes hers back: the text stays", "李娜", "RX2612000004", takeBack(), "",
         "2||已电话告知客户到店免费升级，并约定周六上午到店。"},
        {"the administrator takes it back", "管理员", "RX2612000004", takeBack(), "",
         "2||已电话告知客户到店免费升级，并约定周六上午到店。"},
        {"a take-back that keeps the replier", "李娜", "RX2612000004", {{"zt", "2"}},
         "撤销只能清除回复人和回复时间！", "3|李娜|已电话告知客户到店免费升级，并约定周六上午到店。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestServer fresh(TestData::Demo, GetParam());
        fresh.server().setLoginRequired(true);
        auto conn = fresh.connect(QString::fromLatin1(kHotlineServerObject));
        ASSERT_EQ(TestServer::logIn(*conn, hl(c.op), hl(std::string(c.op) == "管理员" ? "admin" : "123456")), hl("0"));
        DataPacket read = ticket(*conn, c.gdh);
        if (read.rows.empty()) {
            // Another dealer's ticket is not read by the session: its change log is made elsewhere.
            fresh.server().setLoginRequired(false);
            read = ticket(*fresh.connect(QString::fromLatin1(kHotlineServerObject)), c.gdh);
            fresh.server().setLoginRequired(true);
        }
        EXPECT_EQ(save(*conn, read, c.values), hl(c.refusal));
        auto store = hotline::connect(fresh.databasePath());
        EXPECT_EQ(store->scalar(hl("select zt || '|' || coalesce(hhrmc, '') || '|' || coalesce(hhnr, '') from gd "
                                  "where gdh = ?1"),
                                {hl(c.gdh)})
                      .toString(),
                  hl(c.after));
    }
}

// A ticket is only replied to or taken back: no new ticket, no deletion, no other table, not
// before the login, nor with a change log that leaves out what the rules read.
TEST_P(HotlineStore, OtherChangesAreRefused) {
    auto c = hotlineAs("管理员", "admin");
    const DataPacket read = ticket(*c, "RX2612000002");
    ASSERT_EQ(read.rows.size(), 1);
    DeltaPacket insert;
    insert.fields = read.fields;
    RowChange added;
    added.kind = RowChange::Insert;
    added.newValues = read.rows[0];
    insert.changes << added;
    EXPECT_EQ(refusal([&] { c->applyUpdates(kTickets, hl("select * from gd"), insert, 0); }),
              hl("热线单不能新增或删除"));
    DeltaPacket remove = insert;
    remove.changes[0].kind = RowChange::Delete;
    remove.changes[0].oldValues = read.rows[0];
    EXPECT_EQ(refusal([&] { c->applyUpdates(kTickets, hl("select * from gd"), remove, 0); }),
              hl("热线单不能新增或删除"));
    const DataPacket call = c->getRecords(hl("tmp5_dsp"), hl("select * from dhjl where gdh = 'RX2612000002'"), {});
    DeltaPacket calls;
    calls.fields = call.fields;
    RowChange edited;
    edited.oldValues = call.rows[0];
    edited.newValues = call.rows[0];
    edited.newValues[call.fieldIndex(hl("dhnr"))] = hl("改写");
    calls.changes << edited;
    EXPECT_EQ(refusal([&] { c->applyUpdates(hl("tmp5_dsp"), hl("select * from dhjl"), calls, 0); }),
              hl("热线服务器上只能回复热线单"));
    // A change log without the receiving person cannot be judged.
    DataPacket narrow = c->getRecords(kTickets, hl("select gdh, zt, jxsh, hhrmc, hhrq, hhsj from gd where gdh = "
                                                  "'RX2612000003'"),
                                      {});
    EXPECT_EQ(save(*c, narrow, {{"zt", "3"}, {"hhrmc", "管理员"}}), hl("数据包中缺少字段 jdbm"));
    auto anonymous = hotlineAs(nullptr);
    EXPECT_EQ(save(*anonymous, read, replyBy("管理员")), hl("请先登录"));
    EXPECT_EQ(stored("RX2612000002", "zt"), hl("2"));
    EXPECT_EQ(stored("RX2612000003", "zt"), hl("2"));
}

// Two workstations reply to one ticket at once, over the socket: the first reply is kept, the second
// finds the ticket moved on and writes nothing.
TEST_P(HotlineStore, TwoWorkstationsReplyingToOneTicketOneWins) {
    auto first = hotlineAs("张伟", "123456", Transport::Socket);
    auto second = hotlineAs("管理员", "admin", Transport::Socket);
    const DataPacket seenByFirst = ticket(*first, "RX2612000002");
    const DataPacket seenBySecond = ticket(*second, "RX2612000002");
    EXPECT_EQ(save(*first, seenByFirst, replyBy("张伟")), QString());
    EXPECT_EQ(save(*second, seenBySecond, replyBy("管理员")), hl("记录已被其他用户修改或删除"));
    EXPECT_EQ(stored("RX2612000002", "zt, hhrmc, hhnr"), hl("3|张伟|已联系客户"));
}

TARVIK_ON_EVERY_BACKEND(HotlineStore);

} // namespace
