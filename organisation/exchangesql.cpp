#include "organisation/exchangesql.h"

namespace tarvik {

const StatementSet& ExchangeStatements() {
    static const StatementSet set(
        "organisation exchange",
        {
            // notices addressed to the dealer (a receipt row of the dealer) and not withdrawn
            {"notices", "select * from tzggml where bh in (select bh from tzggnr where fwzh = :jxsh) and "
                        "coalesce(zt, '') <> '0'"},
            {"notice_categories", "select ms from b_tzlb"},
            {"notice_receipt", "update tzggnr set hzsj = :hzsj, ckrdm = :ckrdm, ckrmc = :ckrmc, hzzt = '1' "
                               "where bh = :bh and fwzh = :fwzh"},
            {"position_code", "select zwdm from jxs_zwb where rtrim(zwmc) = :zwmc"},
            // letters and parcels
            {"letters", "select * from hjxx where fwzh = :fwzh"},
            {"letter_none", "select * from hjxx where 1=2 "},
            {"letter_number", "exec sp_getzyh 'hjxx', :yyyymm"},
            {"departments", "select distinct bmmc from bm"},
            // training applications, by their dealer's next number
            {"applications", "select * from pxsqd where fwzh = :fwzh"},
            {"application_none", "select * from pxsqd where 1=2"},
            {"application_number", "exec sp_getpxsqbh :fwzh"},
            {"staff_by_code_or_name",
             "select zymc, xb, csrq, whcd, zw from zyxx where zbbz = '2' and fwzh = :fwzh and zt = '1' "
             "and (rtrim(zydm) = :code or rtrim(zymc) = :name)"},
            // training notices addressed to the dealer, and what the server holds of its receipt
            {"training_notices", "select * from pxywml where bh in (select bh from pxywnr where fwzh = "
                                 ":jxsh) and coalesce(zt, '') <> '0'"},
            // published files and the dealer's tasks
            {"files", "select * from wjxz"},
            {"file_categories",
             "select distinct rtrim(fl) from wjxz where coalesce(rtrim(fl), '') <> '' order by 1"},
            {"tasks", "select * from xmgl where fwzh = :fwzh"},
            // fund plans and the vehicles of the price list they name
            {"fund_plans", "select * from zjjh where jxsh = :jxsh"},
            {"fund_series", "select distinct cx from pzjg where zt = '1' and instr(jxsh, :jxsh) > 0"},
            {"fund_models",
             "select distinct xh from pzjg where zt = '1' and instr(jxsh, :jxsh) > 0 and cx = :cx"},
            {"fund_colours", "select distinct ys from pzjg where zt = '1' and instr(jxsh, :jxsh) > 0 and cx "
                             "= :cx and xh = :xh"},
        });
    return set;
}
TARVIK_REGISTER_STATEMENT_SET(ExchangeStatements);

} // namespace tarvik
