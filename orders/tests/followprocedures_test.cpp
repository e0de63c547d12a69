// The server procedures behind waybills, discount requests, fee applications, transfers and returns
// on every backend: acceptance into stock, the transfer acceptance per vehicle with its refusals and
// a failure half-way, deletions that take the lines along or write nothing, saves refused once
// their document moved on, and numbers drawn by concurrent clients.
#include "platform/data/errors.h"
#include "platform/text/utf8.h"
#include "testing/testparams.h"

#include <gtest/gtest.h>
#include <thread>

using namespace tarvik;

namespace {

using tarvik::S;

// Writes the starting rows straight into the database, calls the procedures through a socket
// connection and reads the tables back directly, so a check sees what was stored and not what a
// client holds. A test moves a document along by updating its status column and then expects the
// next call to pass or to throw. To make a procedure fail midway, refuse() puts a trigger on one
// table, and allow() has to remove it before the call can be repeated with success.
class FollowUpProcedures : public ::testing::TestWithParam<TestBackend> {
  protected:
    // For calls whose answer is read, such as a save returning the number it drew; run() serves
    // where only success or an Error matters.
    DataPacket rows(const QString& call, const Params& params = {}) {
        return conn->getRecords(S("dsp_tmp"), call, params);
    }
    void run(const QString& call, const Params& params = {}) { conn->execute(S("dsp_tmp"), call, params); }
    // Reads past the socket, directly from the test server's database; trimming keeps column
    // padding out of the comparisons.
    QString text(const char* sql) { return ts.scalar(S(sql)).toString().trimmed(); }
    int count(const char* sql) { return ts.scalar(S(sql)).toInt(); }
    bool lite() const { return GetParam() == TestBackend::Sqlite; }
    // The table refuses a change of the rows the condition names (over `new` or `old`).
    void refuse(const char* table, const char* when, const char* condition) {
        // SQLite takes the condition and the abort inside the trigger itself, while PostgreSQL
        // needs a trigger function. That function returns old for a delete because new is null
        // there, and a null from a before trigger would silently skip the row. The trigger name is
        // fixed, so a second refuse() needs an allow() first.
        if (lite())
            ts.exec(S("create trigger t_refuse before %1 on %2 when %3 begin select raise(abort, '拒绝'); end;")
                        .arg(S(when), S(table), S(condition)));
        else
            ts.exec(S("create function t_refuse() returns trigger language plpgsql as $$ begin if %3 then raise "
                      "exception '拒绝'; end if; if tg_op = 'DELETE' then return old; end if; return new; end $$; "
                      "create trigger t_refuse before %1 on %2 for each row execute function t_refuse();")
                        .arg(S(when), S(table), S(condition)));
    }
    // PostgreSQL names the table when dropping a trigger, and the function can go only after the
    // trigger that depends on it.
    void allow(const char* table) {
        ts.exec(lite() ? S("drop trigger t_refuse")
                       : S("drop trigger t_refuse on %1; drop function t_refuse()").arg(S(table)));
    }
    // A transfer from A01 to B02 with three vehicles in A01's stock.
    void threeCarTransfer(const char* zt) {
        // The header announces three vehicles in cls and none accepted in yss; zt is the status
        // the test wants to start from.
        ts.exec(S("insert into dbml (zyh, yjxsh, jxsh, cls, yss, zt) values ('2024050001', 'A01', 'B02', 3, 0, '%1');")
                    .arg(S(zt)));
        // Each vehicle gets three rows: its transfer line and one in both stock tables, all of
        // which an acceptance has to change together.
        for (const char* vin : {"VIN1", "VIN2", "VIN3"})
            ts.exec(S("insert into dbnr (zyh, dph, zt) values ('2024050001', '%1', '0');"
                      "insert into clmxzk (jxsh, dph, kw) values ('A01', '%1', 'K0');"
                      "insert into jxs_clkc (jxsh, fgsh, dph, kw, zt) values ('A01', 'F1', '%1', 'K0', '0');")
                        .arg(S(vin)));
    }
    // The arguments after the VIN are the time, the person and the new place; they come back below
    // as ysrksj, ysr and kw.
    void accept(const char* vin) {
        run(S("exec wx_dbys '2024050001', '%1', '20240517093015', '李四', 'N1'").arg(S(vin)));
    }
    // Declared before the connection, so it is destroyed after it and the socket never outlives
    // its server.
    TestServer ts{GetParam()};
    // Every call through the socket server, as the clients make them.
    std::unique_ptr<AppServerConnection> conn = ts.connectSocket();
};

TARVIK_ON_EVERY_BACKEND(FollowUpProcedures);

TEST_P(FollowUpProcedures, AWaybillIsAcceptedOnceEveryVehicleIsIn) {
    ts.exec(S("insert into ysxxml (jxsh, ydh, cls, yss, zt) values ('A01', 'Y1', 2, 0, '1');"
              "insert into clmxzk (jxsh, dph, ydh, wlh) values ('A01', 'VIN1', 'Y1', 'W1');"
              "insert into clmxzk (jxsh, dph, ydh, wlh) values ('A01', 'VIN2', 'Y1', 'W1');"));
    // Mixes bound names with a literal in one call; the apostrophe in the memo must arrive
    // unchanged and not end a string.
    run(S("exec wx_ysrk :ydh, :dph, '20240517093015', :ysr, :ck, :pf, :memo"),
        {{S("ydh"), S("Y1")}, {S("dph"), S("VIN1")}, {S("ysr"), S("张三")}, {S("ck"), S("K1")}, {S("pf"), 7},
         {S("memo"), S("it's ok")}});
    // One of two vehicles is in, so the waybill keeps its status while the view already tells the
    // two vehicles apart.
    EXPECT_EQ(text("select zt from ysxxml"), S("1"));
    EXPECT_EQ(text("select pfmemo from ysxxml"), S("it's ok"));
    EXPECT_EQ(text("select zt from view_ysclxx where dph = 'VIN1'"), S("1"));
    EXPECT_EQ(text("select zt from view_ysclxx where dph = 'VIN2'"), S("0"));
    // The second vehicle brings yss to cls, 2 of 2, and that moves the waybill to "2".
    run(S("exec wx_ysrk 'Y1', 'VIN2', '20240517093015', '张三', 'K1', 7, ''"));
    EXPECT_EQ(text("select zt || '|' || cast(yss as varchar(4)) from ysxxml"), S("2|2"));
}

TEST_P(FollowUpProcedures, TransferVehiclesAreAcceptedOneByOneFromAShippedTransferOnly) {
    threeCarTransfer("1");
    EXPECT_THROW(accept("VIN1"), Error) << "approved, not shipped";
    ts.exec(S("update dbml set zt = '2'"));
    // Another transfer of the same vehicle keeps its line.
    ts.exec(S("insert into dbml (zyh, yjxsh, jxsh, cls, zt) values ('2024040009', 'A01', 'C03', 1, '3');"
              "insert into dbnr (zyh, dph, zt, xkw) values ('2024040009', 'VIN1', '1', 'OLD');"));
    accept("VIN1");
    accept("VIN2");
    EXPECT_THROW(accept("VIN2"), Error) << "accepted already";
    EXPECT_THROW(accept("VIN9"), Error) << "not among the lines";
    // Four calls since shipping, two of them refused: the count is 2, so a refused call adds
    // nothing, and 2 of 3 leaves the status at "2".
    EXPECT_EQ(text("select zt || '|' || cast(yss as varchar(4)) from dbml where zyh = '2024050001'"), S("2|2"));
    // VIN1 stands on two transfers, so the line must be found by transfer number and VIN together;
    // by VIN alone this place would become N1.
    EXPECT_EQ(text("select xkw from dbnr where zyh = '2024040009'"), S("OLD"));
    // The stock row changes dealer, place, person and time, and its fgsh, F1 before, is emptied.
    EXPECT_EQ(text("select rtrim(jxsh) || '|' || fgsh || '|' || kw || '|' || ysr || '|' || ysrksj from jxs_clkc where "
                   "dph = 'VIN1'"),
              S("B02||N1|李四|20240517093015"));
    EXPECT_EQ(text("select rtrim(jxsh) || '|' || kw from clmxzk where dph = 'VIN2'"), S("B02|N1"));
    EXPECT_EQ(text("select rtrim(jxsh) from jxs_clkc where dph = 'VIN3'"), S("A01"));
    accept("VIN3");
    // The third vehicle makes yss equal to cls, which closes the transfer with "3" and writes the
    // accepting person into the header.
    EXPECT_EQ(text("select zt || '|' || cast(yss as varchar(4)) || '|' || ysr from dbml where zyh = '2024050001'"),
              S("3|3|李四"));
}

TEST_P(FollowUpProcedures, AVehicleFailingHalfWayLeavesItsLineRecordAndStock) {
    threeCarTransfer("2");
    accept("VIN1");
    // Only the stock row of VIN2 is blocked, so the procedure can start on it but not finish.
    refuse("jxs_clkc", "update", lite() ? "new.dph = 'VIN2'" : "new.dph = 'VIN2'");
    EXPECT_THROW(accept("VIN2"), Error);
    allow("jxs_clkc");
    // The line never had an xkw; without coalesce the null would turn the whole joined text into
    // null.
    EXPECT_EQ(text("select zt || '|' || coalesce(xkw, '') from dbnr where dph = 'VIN2'"), S("0|"));
    EXPECT_EQ(text("select rtrim(jxsh) || '|' || kw from clmxzk where dph = 'VIN2'"), S("A01|K0"));
    EXPECT_EQ(text("select rtrim(jxsh) || '|' || kw from jxs_clkc where dph = 'VIN2'"), S("A01|K0"));
    // The count stays at 1 from VIN1, so it belongs to the same unit of work as the line and the
    // stock rows.
    EXPECT_EQ(text("select cast(yss as varchar(4)) from dbml where zyh = '2024050001'"), S("1"));
    EXPECT_EQ(text("select rtrim(jxsh) from jxs_clkc where dph = 'VIN1'"), S("B02")) << "the first stays accepted";
    // With the trigger gone the same call succeeds, which shows that the failed attempt left
    // nothing behind that blocks a repeat.
    accept("VIN2");
    EXPECT_EQ(text("select rtrim(jxsh) from jxs_clkc where dph = 'VIN2'"), S("B02"));
}

TEST_P(FollowUpProcedures, DeletingATransferTakesItsLinesOrWritesNothing) {
    threeCarTransfer("1");
    // Two of the three lines could be deleted; the third one's refusal has to bring them and the
    // header back.
    refuse("dbnr", "delete", "old.dph = 'VIN3'");
    EXPECT_THROW(run(S("exec wx_deldbml '2024050001'")), Error);
    allow("dbnr");
    // One number holds both counts: 1 header times 10 plus 3 lines is 13.
    EXPECT_EQ(count("select count(*) from dbml") * 10 + count("select count(*) from dbnr"), 13);
    run(S("exec wx_deldbml '2024050001'"));
    EXPECT_EQ(count("select count(*) from dbml") + count("select count(*) from dbnr"), 0);
    threeCarTransfer("2");
    EXPECT_THROW(run(S("exec wx_deldbml '2024050001'")), Error) << "shipped";
    EXPECT_EQ(count("select count(*) from dbnr"), 3);
}

TEST_P(FollowUpProcedures, DiscountRequestsAndFeeApplicationsFollowTheirOrder) {
    // The two kinds of document need different order states: the discount request is saved against
    // an order at "1", the fee applications against one at "0".
    ts.exec(S("insert into ddml (xszyh, jxsh, zt) values ('2024050001', 'A01', '1');"
              "insert into ddml (xszyh, jxsh, zt) values ('2024050002', 'A01', '0');"));
    const QString request = S(R"({"header":{"jhzyh":"2024050001","bgr":"张三","bgrq":"20240517","memo":"a"},)"
                              R"("lines":[{"wlh":"W1","sqdj":100},{"wlh":"W2","sqdj":200}]})");
    run(S("exec sp_savedhbg :doc"), {{S("doc"), request}});
    run(S("exec sp_savedhbg :doc"), {{S("doc"), request}});
    // The request names no dealer, so A01 can only come from the order it refers to.
    EXPECT_EQ(text("select zt || '|' || jxsh from dhbgml"), S("1|A01"));
    EXPECT_EQ(count("select count(*) from dhbgnr"), 2) << "lines replaced";
    ts.exec(S("update dhbgml set zt = '2'"));
    EXPECT_THROW(run(S("exec sp_savedhbg :doc"), {{S("doc"), request}}), Error) << "confirmed";
    EXPECT_THROW(run(S("exec wx_deldhbg '2024050001'")), Error) << "confirmed";
    // The request goes back to "1" first, so the refusal that follows can come only from the
    // order's new status.
    ts.exec(S("update dhbgml set zt = '1'; update ddml set zt = '2' where xszyh = '2024050001'"));
    EXPECT_THROW(run(S("exec sp_savedhbg :doc"), {{S("doc"), request}}), Error) << "the order moved on";
    // Deleting looks at the request's own status: it succeeds although the order is at "2", where
    // a save was just refused.
    run(S("exec wx_deldhbg '2024050001'"));
    EXPECT_EQ(count("select count(*) from dhbgml") + count("select count(*) from dhbgnr"), 0);

    const QString application = S(R"({"header":{"xszyh":"2024050002","sqr":"张三","je":100,"sqje":150}})");
    // The kind selects the table: "wlyy" writes wlyysqml and "khzc" writes khzcsqml, from the same
    // document.
    for (const char* kind : {"wlyy", "khzc"})
        run(S("exec sp_savefysq :kind, :doc"), {{S("kind"), S(kind)}, {S("doc"), application}});
    // Casting the amount to integer first removes any decimals, so every backend yields the same
    // text.
    EXPECT_EQ(text("select zt || '|' || cast(cast(sqje as integer) as varchar(9)) from wlyysqml"), S("0|150"));
    EXPECT_EQ(count("select count(*) from khzcsqml"), 1);
    ts.exec(S("update wlyysqml set zt = '1'"));
    EXPECT_THROW(run(S("exec sp_savefysq 'wlyy', :doc"), {{S("doc"), application}}), Error) << "confirmed";
    // The khzc application itself was not touched, so its refusal comes from the order leaving
    // "0".
    ts.exec(S("update ddml set zt = '1' where xszyh = '2024050002'"));
    EXPECT_THROW(run(S("exec sp_savefysq 'khzc', :doc"), {{S("doc"), application}}), Error) << "the order moved on";
    EXPECT_THROW(run(S("exec sp_savefysq 'other', :doc"), {{S("doc"), application}}), Error);
}

TEST_P(FollowUpProcedures, TransfersAndReturnsAreNumberedInTheirSave) {
    const QString transfer = S(R"({"new":true,"header":{"yjxsh":"A01","jxsh":"B02","dbfs":"公司调车"},)"
                               R"("lines":[{"dph":"VIN1"},{"dph":"VIN2"}]})");
    // The new document carries no number; the save answers with the one it drew, in the first
    // column of the first row.
    const QString first = rows(S("exec sp_savedbml :doc"), {{S("doc"), transfer}}).rows[0][0].toString().trimmed();
    EXPECT_EQ(first.size(), 10);
    // The document has no count either: cls is 2 because two lines were sent, and it falls to 1
    // below when one line replaces them.
    EXPECT_EQ(text("select zt || '|' || cast(cls as varchar(4)) from dbml"), S("0|2"));
    EXPECT_EQ(count("select count(*) from dbnr where zyh = (select zyh from dbml)"), 2);
    // A loaded transfer is written while "0" only; its lines replaced.
    const QString again = S(R"({"new":false,"header":{"zyh":"%1","jxsh":"C03"},"lines":[{"dph":"VIN3"}]})").arg(first);
    rows(S("exec sp_savedbml :doc"), {{S("doc"), again}});
    EXPECT_EQ(text("select rtrim(jxsh) || '|' || cast(cls as varchar(4)) from dbml"), S("C03|1"));
    ts.exec(S("update dbml set zt = '1'"));
    EXPECT_THROW(rows(S("exec sp_savedbml :doc"), {{S("doc"), again}}), Error);
    const QString noLines = S(R"({"new":true,"header":{"jxsh":"B02"},"lines":[]})");
    EXPECT_THROW(rows(S("exec sp_savedbml :doc"), {{S("doc"), noLines}}), Error);

    // Two clients saving new transfers and returns at once get numbers of their own.
    const QString ret = S(R"({"header":{"xszyh":"2024050001","szck":"K1"},"lines":[{"dph":"VIN1"}]})");
    // Each thread has a connection of its own, so the two saves really meet on the server and do
    // not queue on one socket.
    auto a = ts.connectSocket(), b = ts.connectSocket();
    // Slots 0 and 1 hold the transfer numbers, 2 and 3 the return numbers; each thread writes only
    // its own two, so no lock is needed.
    QString numbers[4];
    auto saving = [&](AppServerConnection* c, int slot) {
        numbers[slot] = c->getRecords(S("dsp_tmp"), S("exec sp_savedbml :doc"), {{S("doc"), transfer}})
                            .rows[0][0].toString().trimmed();
        numbers[slot + 2] = c->getRecords(S("dsp_tmp"), S("exec sp_savetcclml :doc"), {{S("doc"), ret}})
                                .rows[0][0].toString().trimmed();
    };
    std::thread t1(saving, a.get(), 0), t2(saving, b.get(), 1);
    // Both threads must have ended before the numbers are compared, as nothing else orders their
    // writes before these reads.
    t1.join();
    t2.join();
    EXPECT_NE(numbers[0], numbers[1]);
    EXPECT_NE(numbers[2], numbers[3]);
    EXPECT_EQ(count("select count(*) from tcclml where zt = '1'"), 2);
    EXPECT_EQ(count("select count(*) from tcclnr"), 2);
    // A return goes with its lines while "1" only.
    ts.exec(S("update tcclml set zt = '2' where zyh = '%1'").arg(numbers[2]));
    EXPECT_THROW(run(S("exec wx_deltcclml :zyh"), {{S("zyh"), numbers[2]}}), Error);
    run(S("exec wx_deltcclml :zyh"), {{S("zyh"), numbers[3]}});
    // The refused return keeps its header and line, the other is gone with both: 1 times 10 plus 1
    // is 11.
    EXPECT_EQ(count("select count(*) from tcclml") * 10 + count("select count(*) from tcclnr"), 11);
}

} // namespace
