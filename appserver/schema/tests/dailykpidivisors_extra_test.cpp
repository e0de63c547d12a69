// The daily indicator snapshots where a divisor is zero: a ratio to a target of 0 stays empty (-1
// below); a ratio to the month's invoiced contracts falls back as each figure has it when none was
// invoiced. Today is 2024-05-17.
#include "appserver/schema/tests/proceduretest.h"

using namespace tarvik;

namespace {

class DailyKpiDivisors : public ProcedureTest {
  protected:
    void SetUp() override {
        // Every target is 0; one contract signed today and licensed this month, none invoiced.
        given(
            "insert into jxsk (jxsh, jxsjc) values ('C03', '三店');"
            "insert into jxszb (jxsh, yd, xszb, zjcjzb, bfzb, zhzb, cjzb) values ('C03', '202405', 0, 0, 0, "
            "0, 0);"
            "insert into zyxx (fwzh, zydm, fgsh, zymc, zw, zt) values ('C03', 'Z1', '', '周', "
            "'销售客户经理', "
            "'1');"
            "insert into jxszb_xsy (jxsh, xsy, yd, xszb, zjcjzb, bfzb, zhzb, cjzb, dkzb, spzb) values "
            "('C03', '周', '202405', 0, 0, 0, 0, 0, 0, 0);"
            "insert into xsyndzb (jxsh, xsy, nd, xszb) values ('C03', '周', '2024', 0);"
            "insert into xsht (htbh, jxsh, qyrq, kprq, zt, sprq, spfwf, xsy, fkfs) values "
            "('H1', 'C03', '20240517', '', '1', '20240516', 300, '周', '贷款');");
    }
};

TEST_P(DailyKpiDivisors, ZeroTargetsAndNothingInvoiced) {
    call("exec sp_jxjdgk");
    call("exec sp_jxjdgk_xsy");
    const struct {
        const char* column;
        const char* value;
    } cases[] = {
        // Against the month's invoiced contracts (none).
        {"ljxl", "0"},
        {"dccj", "0"},
        {"dtbfys", "0"},
        {"tbl", "0"},
        {"lzdkl", "0"},
        {"dtzhys", "0"},
        {"dtfwf", "0"},
        {"fwfsql", "0"},
        {"dtzcj", "0"},
        // What the divisions above rest on.
        {"spts", "1"},
        {"spfwf", "300"},
        {"ljzcj", "256.41"},
        // Against targets of 0.
        {"zjcjdcl", "-1"},
        {"bfdcl", "-1"},
        {"zhdcl", "-1"},
        {"dcl", "-1"},
        {"cbcj", "0"},
    };
    for (const char* table : {"b_jxjdgk", "b_jxjdgk_xyy_1"})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(table) + "." + c.column);
            EXPECT_EQ(rows(U("select coalesce(%1, -1) from %2 where jxsh = 'C03'")
                               .arg(QString::fromLatin1(c.column), QString::fromLatin1(table))
                               .toUtf8()
                               .constData()),
                      U(c.value));
        }
    // The salesperson's own targets of 0.
    EXPECT_EQ(
        rows("select coalesce(nddcl, -1), coalesce(xldcl, -1), coalesce(lzdcl, -1), coalesce(spdcl, -1) "
             "from b_jxjdgk_xyy_1 where xsy = '周'"),
        U("-1|-1|-1|-1"));
}

TARVIK_ON_EVERY_BACKEND(DailyKpiDivisors);

} // namespace
