#include "devices/devicesql.h"

namespace tarvik {

const StatementSet& DeviceStatements() {
    static const StatementSet set(
        "devices",
        {
            // the text-message account and the record of a sent message
            {"sms_account", "select * from dxk where fwzh = :fwzh"},
            {"sms_record", "exec wx_fdx :zh, :czy, :lxdh, :fsxx, :yhmc, :jxsh, :fgsh"},
            {"sms_failure",
             "insert into cxycjlb (jxsh, fgsh, sj, cx, ccxx, dn, czy) values (:jxsh, :fgsh, :sj, :cx, :ccxx, :dn, "
             ":czy)"},
        });
    return set;
}

} // namespace tarvik
