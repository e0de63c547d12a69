#include "contracts/xshtdysql.h"

namespace tarvik {

// A line is a gift when it is marked "赠送" or carries no price (empty or 0); a sold accessory has
// a kind other than "赠送" and a price. A line without kind and with a price is neither.
#define XSHTDY_LINES "select * from xszs where jxsh = :jxsh and htbh = :htbh"

const StatementSet& XshtdyStatements() {
    static const StatementSet set(
        "xshtdy",
        {
            {"dealer", "select * from jxsk where jxsh = :jxsh"},
            // quality damage of the vehicle, whichever dealer recorded it
            {"damage", "select * from jxs_qxk where dph = :dph order by bh"},
            {"lines", XSHTDY_LINES},
            {"gift_lines", XSHTDY_LINES " and (lb = '赠送' or coalesce(zkj, 0) = 0)"},
            {"accessory_lines", XSHTDY_LINES " and lb <> '赠送' and coalesce(zkj, 0) <> 0"},
            {"marked_gifts", XSHTDY_LINES " and lb = '赠送'"},
            {"marked_gifts_numbered", "select row_number() over () as bh, xszs.* from xszs "
                                      "where jxsh = :jxsh and htbh = :htbh and lb = '赠送'"},
            {"store_lines", XSHTDY_LINES " and clss = :clss"},
            {"contract_receipts", "select * from htsk where htbh = :htbh and jxsh = :jxsh"},
            {"no_receipts", "select * from htsk where 1 = 2"},
            // The decoration lines of a contract (by its number alone) with what the after-sales
            // work orders of the dealer's station issued of each item for that contract.
            {"work_order_lines",
             "select xszs.*, (select sum(t1.sl) from t_wts_cl t1 join t_xs t2 on t1.wtsh = t2.xsdh "
             "where t2.fwzh = :fwzh and t2.xshtbh = xszs.htbh and t1.clh = xszs.zsdm) as cks "
             "from xszs where htbh = :htbh"},
        });
    return set;
}
TARVIK_REGISTER_STATEMENT_SET(XshtdyStatements);

#undef XSHTDY_LINES

} // namespace tarvik
