// The archive and vehicle-return triggers in the forms their steps give them: what an approved
// customer return and a deleted archive change, the messages a failure raises, and the statement
// undone as a whole. Several rows changed by one statement are each handled as a single row is.
#include "appserver/backend/database.h"
#include "appserver/schema/schemaops.h"
#include "appserver/schema/tests/queryrows.h"
#include "appserver/schemainstaller.h"
#include "platform/data/errors.h"
#include "testing/testparams.h"
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

using tarvik::S;

class ReturnTriggers : public ::testing::TestWithParam<TestBackend> {
  protected:
    void SetUp() override { reset(); }
    // A vehicle V1 (outlet F1) and V2 handed over under H1 and H2, both returned by the customer and
    // approved; an earlier voided contract H0 of V1.
    void reset() {
        ts.exec(S(
            "delete from jxsk; delete from pzjg; delete from clmxzk; delete from khda; delete from xsht;"
            "delete from jxs_gkjd; delete from htsk; delete from jxs_tccl; delete from jxs_clkc;"
            "insert into jxsk (jxsh, jxsjc) values ('A01', '一店');"
            "insert into pzjg (wlh, xsj) values ('W1', 120000);"
            "insert into clmxzk (dph, xszyh, jxsh, wlh, zt, jxsysrq, memo) values "
            "('V1', 'R1', 'A01', 'W1', '8', '20240501', '备注'), ('V2', 'R2', 'A01', 'W1', '8', '20240502', "
            "'');"
            "insert into khda (dph, jxsh, fgsh, jdrq) values ('V1', 'A01', 'F1', '20240510'),"
            " ('V2', 'A01', '', '20240511');"
            "insert into xsht (htbh, jxsh, dph, zt, gkjdh) values ('H1', 'A01', 'V1', '4', 'G1'),"
            " ('H2', 'A01', 'V2', '4', 'G2'), ('H0', 'A01', 'V1', '5', 'G0');"
            "insert into jxs_gkjd (jxsh, zyh, zhjg) values ('A01', 'G1', '已成交'), ('A01', 'G2', '已成交'),"
            " ('A01', 'G0', '已取消');"
            "insert into htsk (zyh, jxsh, htbh, skr, zt) values ('S1', 'A01', 'H1', 'X', '1'),"
            " ('S2', 'A01', 'H2', 'X', '1'), ('S0', 'A01', 'H0', 'X', '1');"
            "insert into jxs_tccl (zyh, jxsh, dph, tclx, zt, shzt) values"
            " ('T1', 'A01', 'V1', '客户退车 ', '2', '1'), ('T2', 'A01', 'V2', '客户退车', '3', '1');"));
    }
    // Installs the triggers a step gives (and nothing else of it).
    void form(const char* version) {
        const schema::Step* step = schema::findStep(S(version));
        ASSERT_NE(step, nullptr);
        int n = 0;
        for (const schema::Piece& p : step->pieces)
            for (const schema::Op& op : p.ops)
                if (op.kind == schema::OpKind::CreateTrigger) {
                    schema::apply(ts.db(), op);
                    ++n;
                }
        ASSERT_GT(n, 0) << version;
    }
    // The triggers as the base has them, before the steps replace them.
    void baseForms() {
        for (const char* t :
             {"ins_jxsrknr", "jxs_tccl_update", "khda_insert", "khda_update", "khda_delete"}) {
            const char* table = QByteArray(t).startsWith("khda")       ? "khda"
                                : QByteArray(t).startsWith("jxs_tccl") ? "jxs_tccl"
                                                                       : "jxsrknr";
            schema::apply(ts.db(), schema::dropTriggerIfExists(t, table));
        }
        schema::apply(ts.db(), schema::script("60_triggers"));
        SchemaInstaller::installConnectionObjects(ts.db());
    }
    // A statement through the server, as the client sends it; the server's refusal text, or empty.
    QString refusal(const char* sql) {
        auto conn = ts.connect();
        try {
            conn->execute(S("dsp_tmp"), S(sql), {});
        } catch (const Error& e) {
            return e.message();
        }
        return QString();
    }
    // Makes a statement on `table` fail: on PostgreSQL with an error that the trigger reports under
    // its own message, on SQLite (where a trigger cannot catch an error) with the message itself.
    void breakTable(const char* table, const char* when, const char* message) {
        const QString t = QString::fromLatin1(table), w = QString::fromLatin1(when);
        if (GetParam() == TestBackend::Postgres)
            ts.exec(QStringLiteral("create function t_fail() returns trigger language plpgsql as $$ begin "
                                   "perform 1 / 0; return null; end $$;"
                                   "create trigger t_fail before %2 on %1 for each row execute function "
                                   "t_fail();")
                        .arg(t, w));
        else
            ts.exec(
                QStringLiteral("create trigger t_fail before %2 on %1 begin select raise(abort, '%3'); end;")
                    .arg(t, w, S(message)));
    }
    void mendTable(const char* table) {
        if (GetParam() == TestBackend::Postgres)
            ts.exec(QStringLiteral("drop trigger t_fail on %1; drop function t_fail();")
                        .arg(QString::fromLatin1(table)));
        else
            ts.exec(S("drop trigger t_fail"));
    }
    QString rows(const char* sql) { return queryRows(ts, S(sql)); }
    QString state() {
        return rows("select dph from khda order by dph") + S(" / ") +
               rows("select htbh, zt from xsht order by htbh") + S(" / ") +
               rows("select zyh, zt from htsk order by zyh") + S(" / ") +
               rows("select zyh, zhjg, coalesce(bz, '') from jxs_gkjd order by zyh") + S(" / ") +
               rows("select dph, coalesce(cast(xsj as integer), 0) from jxs_clkc order by dph");
    }
    TestServer ts{GetParam()};
};

// One statement approves both returns: every vehicle's archive, contract, receipts and prospect
// follow, in the form each step gives.
TEST_P(ReturnTriggers, ApprovedReturnsByForm) {
    const char* const sold = "G0|已取消|,G1|已成交|,G2|已成交|";
    const char* const lost = "G0|已取消|,G1|已战败|客户退车,G2|已战败|客户退车";
    const struct {
        const char* version;
        const char* receipts;
        const char* prospects;
        const char* stock;
    } cases[] = {
        {"1.13.0124.01", "S0|1,S1|0,S2|0", sold, "V1|120000,V2|120000"},
        {"1.13.0613.01", "S0|1,S1|0,S2|0", lost, "V1|120000,V2|120000"},
        {"1.13.0816.01", "S0|1,S1|1,S2|1", lost, "V1|120000,V2|120000"},
        // Before the range the receipts are deleted (and the archive trigger takes no price).
        {nullptr, "S0|1", sold, "V1|0,V2|0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version ? c.version : "base");
        reset();
        if (c.version)
            form(c.version);
        else
            baseForms();
        ts.exec(S("update jxs_tccl set zt = '3'"));
        EXPECT_EQ(state(), S(" / H0|5,H1|5,H2|5 / ") + S(c.receipts) + S(" / ") + S(c.prospects) + S(" / ") +
                               S(c.stock));
    }
}

// Only an approved customer return moving to state "3" acts.
TEST_P(ReturnTriggers, OnlyAnApprovedCustomerReturnActs) {
    const char* const updates[] = {
        "update jxs_tccl set zt = '3', shzt = '0'",
        "update jxs_tccl set zt = '3', tclx = '换车'",
        "update jxs_tccl set zt = '4'",
        "update jxs_tccl set zt = '1'; update jxs_tccl set zt = '3'",
    };
    const QString before = state();
    for (const char* u : updates) {
        SCOPED_TRACE(u);
        ts.exec(S(u));
        EXPECT_EQ(state(), before);
        ts.exec(S("update jxs_tccl set zt = '2', shzt = '1', tclx = '客户退车'"));
    }
}

// A failing statement of the return undoes the whole update and names what failed (PostgreSQL
// reports the trigger's own message; SQLite the failing statement's error).
TEST_P(ReturnTriggers, AFailedReturnUndoesEverything) {
    form("1.13.0613.01");
    const struct {
        const char* table;
        const char* when;
        const char* message;
    } cases[] = {{"khda", "delete", "客户档案信息删除失败！"},
                 {"htsk", "update", "合同收款删除失败！"},
                 {"jxs_gkjd", "update", "潜在客户更新失败！"},
                 {"xsht", "update", "销售合同状态更改失败！"}};
    const QString before = state();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        breakTable(c.table, c.when, c.message);
        EXPECT_EQ(refusal("update jxs_tccl set zt = '3' where zyh = 'T1'"), S(c.message));
        EXPECT_EQ(state(), before);
        mendTable(c.table);
    }
}

// The archive delete puts the vehicle back; from 1.13.0815.01 on with the price list's price.
// Before the range, archives that went to the after-sales system leave it with their customer.
TEST_P(ReturnTriggers, DeletedArchivesPutTheirVehiclesBack) {
    const struct {
        const char* version;
        bool afterSales;
        const char* stock;
    } cases[] = {{nullptr, false, "V1|F1|R1|0,V2||R2|0"},
                 {nullptr, true, "V1|F1|R1|0,V2||R2|0"},
                 {"1.13.0409.01", true, "V1|F1|R1|0,V2||R2|0"},
                 {"1.13.0815.01", true, "V1|F1|R1|120000,V2||R2|120000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version ? c.version : "base");
        ts.exec(S("delete from jxs_clkc; delete from khda;"
                  "insert into khda (dph, jxsh, fgsh, jdrq) values ('V1', 'A01', 'F1', '20240510'),"
                  " ('V2', 'A01', '', '20240511');"
                  "update clmxzk set zt = '8', zzxsrq = '20240510';"
                  "delete from cssz where bh = 'D9'; delete from t_clxx; delete from t_khxx;"
                  "insert into t_clxx (dph, fwzh, fc, khh) values ('V1', 'A01', 'F1', 'K1'),"
                  " ('V9', 'A01', 'F1', 'K9');"
                  "insert into t_khxx (fwzh, fc, khh) values ('A01', 'F1', 'K1'), ('A01', 'F1', 'K9');"));
        if (c.afterSales) ts.exec(S("insert into cssz (bh, mc) values ('D9', '1')"));
        if (c.version)
            form(c.version);
        else
            baseForms();
        ts.exec(S("delete from khda"));
        EXPECT_EQ(
            rows("select dph, fgsh, xszyh, coalesce(cast(xsj as integer), 0) from jxs_clkc order by dph"),
            S(c.stock));
        EXPECT_EQ(rows("select dph, zt, zzxsrq from clmxzk order by dph"), S("V1|7|,V2|7|"));
        EXPECT_EQ(rows("select dph from t_clxx order by dph"),
                  S(c.afterSales && !c.version ? "V9" : "V1,V9"));
        EXPECT_EQ(rows("select khh from t_khxx order by khh"),
                  S(c.afterSales && !c.version ? "K9" : "K1,K9"));
        ts.exec(S("delete from jxs_clkc"));
    }
}

// While archives go to the after-sales system (D9 "1"), a new archive's vehicle is added there with
// a new customer, numbered past the highest of the station and factory; a vehicle it knows is changed
// with its customer. From 1.13.0409.01 on nothing is copied.
TEST_P(ReturnTriggers, ArchivesGoToTheAfterSalesSystem) {
    const struct {
        const char* version;
        const char* d9;
        const char* customers; // fwzh, fc, khh, cz, bz, khlb
        const char* vehicles;  // dph, fwzh, fc, khh, cl_dm, xh, cx, xsgw, clzt
    } cases[] = {
        {"1.12.0917.01", "1",
         "FW1|01|7|改名||,FW1|01|8|甲|销售系统转入|,FW1|01|ABC|||,FW1|02|1|乙|销售系统转入|",
         "V1|FW1|01|8|6|XH1|CX1|张|在用,V3|FW1|01|7|5|||李|"},
        {"1.12.1231.01", "1",
         "FW1|01|7|改名||,FW1|01|8|甲|销售系统转入|一般客户,FW1|01|ABC|||,FW1|02|1|乙|销售系统转入|一般客户",
         "V1|FW1|01|8|6|XH1|CX1|张|在用,V3|FW1|01|7|5|||李|"},
        {"1.12.1231.01", "0", "FW1|01|7|丙||,FW1|01|ABC|||", "V3|FW1|01|7|5|||旧|"},
        {"1.13.0409.01", "1", "FW1|01|7|丙||,FW1|01|ABC|||", "V3|FW1|01|7|5|||旧|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " D9=" + c.d9);
        ts.exec(S("delete from khda; delete from jxs_clkc; delete from t_clxx; delete from t_khxx;"
                  "delete from cssz where bh = 'D9'; delete from jxs_fgs;"
                  "update jxsk set fwzh = 'FW1', fc = '01';"
                  "insert into jxs_fgs (jxsh, fgsh, fwzh, fc) values ('A01', 'F1', 'FW1', '02');"
                  "update pzjg set xhsh = 'XH1', cxsh = 'CX1';"
                  "insert into jxs_clkc (dph, jxsh) values ('V1', 'A01'), ('V2', 'A01'), ('V3', 'A01');"
                  "insert into t_khxx (fwzh, fc, khh, cz) values ('FW1', '01', '7', '丙'), ('FW1', '01', "
                  "'ABC', null);"
                  "insert into t_clxx (dph, fwzh, fc, khh, CL_DM, xsgw) values ('V3', 'FW1', '01', '7', '5', "
                  "'旧');"));
        ts.db().exec(S("insert into cssz (bh, mc) values ('D9', ?)"), {S(c.d9)});
        form(c.version);
        ts.exec(S("insert into khda (dph, jxsh, fgsh, wlh, yhmc, xsy, jdrq) values"
                  " ('V1 ', 'A01', '', 'W1', '甲', '张', '20240510'),"
                  " ('V2', 'A01', 'F1', 'W9', '乙', '王', '20240511'),"
                  " ('V3', 'A01', null, 'W1', '改名', '李', '20240512');"));
        EXPECT_EQ(rows("select count(*) from jxs_clkc"), S("0"));
        EXPECT_EQ(
            rows("select fwzh, fc, khh, coalesce(cz, ''), coalesce(bz, ''), coalesce(khlb, '') from t_khxx "
                 "order by fwzh, fc, khh"),
            S(c.customers));
        EXPECT_EQ(rows("select dph, fwzh, fc, khh, CL_DM, coalesce(xh, ''), coalesce(cx, ''), xsgw, "
                       "coalesce(clzt, '') from t_clxx order by dph"),
                  S(c.vehicles));
    }
}

// The vehicle record that cannot be updated refuses the archive delete with its message.
TEST_P(ReturnTriggers, AVehicleRecordThatCannotBeUpdatedRefusesTheDelete) {
    form("1.13.0815.01");
    breakTable("clmxzk", "update", "车辆总库更新失败！");
    EXPECT_EQ(refusal("delete from khda where dph = 'V1'"), S("车辆总库更新失败！"));
    EXPECT_EQ(rows("select dph from khda order by dph"), S("V1,V2"));
    EXPECT_EQ(rows("select count(*) from jxs_clkc"), S("0"));
}

TARVIK_ON_EVERY_BACKEND(ReturnTriggers);

} // namespace
