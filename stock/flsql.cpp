#include "stock/flsql.h"

namespace tarvik {

const StatementSet& RebateStatements() {
    static const StatementSet set(
        "fl",
        {
            // the list, the editor and the import; the list's filters are added as terms
            {"fl_list", "select * from jxsfl where jxsh = :jxsh"},
            {"fl_empty", "select * from jxsfl where 1 = 2"},
            {"fl_exists", "select 1 as found from jxsfl where jxsh = :jxsh and dph = :dph and fllx = :fllx"},
            {"fl_delete", "delete from jxsfl where jxsh = :jxsh and dph = :dph and fllx = :fllx"},
            {"fl_types", "select mc from b_fllx where jxsh = :jxsh order by dm"},
            {"fl_strategy_names",
             "select distinct clmc from xscl where jxsh = :jxsh and coalesce(clmc, '') <> '' order by clmc"},
            {"fl_vehicle_known", "select 1 as found from clmxzk where dph = :dph"},
            // the batch: strategy lines of sold contracts and the subqueries of their date switches
            {"fl_policy_lines", "select * from htxscl where jxsh = :jxsh"},
            {"fl_invoiced_vehicles",
             "select dph from xsht where jxsh = :kp_jxsh and kprq >= :kp_from and kprq <= :kp_to"},
            {"fl_ordered_vehicles",
             "select dph from jxsrknr where jxsh = :dd_jxsh and ddrq >= :dd_from and ddrq <= :dd_to"},
            // the buyer's information of a vehicle or of a customer name, of every dealer
            {"khxx_archive", "select * from khda"},
            {"khxx_contracts", "select htbh from xsht"},
            {"khxx_receipts", "select * from v_htsk"},
            {"khxx_visits", "select * from khhf"},
            {"khxx_follow_ups_of_name",
             "select * from v_gkjdgj where rtrim(jxsh) || zyh in (select rtrim(jxsh) || zyh from v_gkjd where "
             "khdw = :yhmc) order by jxsh, zyh, bh"},
            {"khxx_follow_ups_of_vehicle",
             "select * from v_gkjdgj where rtrim(jxsh) || zyh in (select rtrim(jxsh) || gkjdh from xsht where "
             "dph = :dph) order by jxsh, zyh, bh"},
            {"khxx_messages_of_name", "select * from v_DXJL where yhmc = :yhmc order by fssj"},
            {"khxx_messages_of_vehicle",
             "select * from v_DXJL where yhmc in (select yhmc from xsht where dph = :dph) order by fssj"},
        });
    return set;
}
TARVIK_REGISTER_STATEMENT_SET(RebateStatements);

} // namespace tarvik
