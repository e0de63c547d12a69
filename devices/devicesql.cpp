/*
 * Keeps the SQL of the message, briefing, staff and card forms in one table keyed by short names,
 * from which DeviceSql fetches a text. Values enter as named parameters such as :fwzh, which the
 * calling form supplies. Briefing plans and receivers share b_dxtx: a row whose dm is 'AAAAAA' is
 * a plan, any other dm marks a receiver, and lb holds the plan's name in both.
 */
#include "devices/devicesql.h"

namespace tarvik {

const StatementSet& DeviceStatements() {
    // Built once, on the first call, and then handed out by reference. The names are the keys the
    // forms pass, so renaming one means changing its callers too. briefing_delete_plan filters on
    // lb alone and therefore removes the receivers of that name with the plan.
    static const StatementSet set(
        "devices",
        {
            // the text-message account and the record of a sent message
            {"sms_account", "select * from dxk where fwzh = :fwzh"},
            {"sms_record", "exec wx_fdx :zh, :czy, :lxdh, :fsxx, :yhmc, :jxsh, :fgsh"},
            // text-message records and briefings
            {"message_records", "select * from dxjl where jxsh = :jxsh"},
            {"briefing_plans", "select * from b_dxtx where dm = 'AAAAAA'"},
            {"briefing_receivers", "select * from b_dxtx where dm <> 'AAAAAA' and jxsh = :jxsh"},
            {"briefing_plan_names", "select distinct lb from b_dxtx where dm = 'AAAAAA' order by lb"},
            {"briefing_delete_plan", "delete from b_dxtx where lb = :lb"},
            // the staff finder
            {"staff_positions",
             "select distinct coalesce(zw, '') as zw from zyxx where fwzh = :fwzh and coalesce(fgsh, '') = :fgsh "
             "order by zw"},
            {"staff_departments",
             "select distinct szbm from zyxx where fwzh = :fwzh and coalesce(fgsh, '') = :fgsh and szbm is not null "
             "order by szbm"},
            {"staff_search",
             "select * from zyxx where fwzh = :fwzh and coalesce(fgsh, '') = :fgsh and coalesce(zt, '') <> '0'"},
            // the service cards
            {"cards", "select * from T_ICXX where FWZH = :fwzh"},
            {"card_number", "exec sp_getbh 't_icxx', :fwzh, :fc"},
            {"card_number_used", "select count(*) as n from T_ICXX where FWZH = :fwzh and coalesce(FC, '') = :fc "
                                 "and rtrim(ICBH) = :icbh"},
            {"card_state", "select ZT from T_ICXX where FWZH = :fwzh and coalesce(FC, '') = :fc and IDNO = :idno"},
            {"sms_failure",
             "insert into cxycjlb (jxsh, fgsh, sj, cx, ccxx, dn, czy) values (:jxsh, :fgsh, :sj, :cx, :ccxx, :dn, "
             ":czy)"},
        });
    return set;
}
TARVIK_REGISTER_STATEMENT_SET(DeviceStatements);

} // namespace tarvik
