// The insurance confirmation of a contract whose payment state is neither "未预收" nor "已预收": only
// the insurance record is confirmed, whoever collects the premium. An unknown policy confirms no record,
// while the contract still takes the premium.
#include "appserver/schema/tests/proceduretest.h"

using namespace tarvik;

namespace {

class InsuranceConfirmation : public ProcedureTest {};

TEST_P(InsuranceConfirmation, OnlyTheRecordWithoutAPaymentState) {
    const struct {
        const char* cwzt;
        const char* bxfkfs;
        const char* policy;
        const char* records;
    } cases[] = {
        {"", "代收", "P1", "P0|0,P1|1"},
        {"3", "代收", "P1", "P0|0,P1|1"},
        {"3", "自付", "P1", "P0|0,P1|1"},
        {"1", "代收", "P9", "P0|0,P1|0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cwzt) + c.bxfkfs + c.policy);
        given("delete from bxdl; delete from xsht;");
        ts.db().exec(
            U("insert into xsht (htbh, jxsh, cwzt, bxfkfs, ygzje, qkje, sjzje, tkje, bxfhj, sjbxf, bx) "
              "values ('H001', 'A01', ?, ?, 10000, 2000, 0, 0, 1000, 300, '0')"),
            {U(c.cwzt), U(c.bxfkfs)});
        given("insert into bxdl (bdhm, htbh, jxsh, zt, jqx, bxf, ss) values ('P1', 'H001', 'A01', '0', 900, "
              "600, "
              "1500), ('P0', 'H001', 'A01', '0', 1, 1, 1)");
        call(QStringLiteral("exec wx_htbx '%1', 'H001', 1500, '20240517'")
                 .arg(U(c.policy))
                 .toUtf8()
                 .constData());
        EXPECT_EQ(rows("select bdhm, zt from bxdl order by bdhm"), U(c.records));
        const bool copied = QByteArray(c.cwzt) == "1";
        EXPECT_EQ(rows("select ygzje, qkje, sjzje, tkje, bx, coalesce(bxrq, '') from xsht"),
                  U(copied ? "10500|2500|0|0|1|20240517" : "10000|2000|0|0|0|"));
    }
}

TARVIK_ON_EVERY_BACKEND(InsuranceConfirmation);

} // namespace
