// Steps after 1.14.0809.01, the last step of the client's first full list.
#include "appserver/schema/stepdata.h"

namespace tarvik::schema {

using namespace pieces;

namespace {

// The dealer's own plan number (dealer code, family letters, month and a four-digit sequence) no
// longer fits in twelve characters.
Step widerDealerPlanNumbers() {
    QVector<Op> widths;
    for (const char* table :
         {"jxs_encxml", "jxs_ewcxml", "jxs_kycxml", "jxs_xzcxml", "jxs_yccxml", "jxs_zxcxml"})
        widths << alterColumn(table, col("jxszyh", "varchar(20)"));
    return batchStep("1.14.0810.01", {plain(widths)});
}

// The question and suggestion boards' status holds "-1" (an entry withdrawn) besides "0" and "1".
// PostgreSQL databases whose steps of the closing-rate and split functions ran before those steps made
// them as SQL functions get them now (the scripts replace what is there). An after-sales store made by
// an earlier release takes the tables and columns of the reports (materials issued, insurance taken).
Step boardStatusFunctionsAndStore() {
    return batchStep("1.14.0811.01",
                     {plain({alterColumn("zxjd_jxs", col("zt", "varchar(2)")),
                             alterColumn("xtgj_jxs", col("zt", "varchar(2)")), script("steps/f_klhz"),
                             script("steps/getsplitofindex"), script("steps/getsplitlength"),
                             forwardAfterSalesStore()})});
}

// A dealer keeps its last administrator, and its last enabled one: the operator table refuses a
// delete, a disabling, or a change of name, position or dealer that would leave it without one. A
// database that has triggers of those names from an earlier release takes them anew.
Step lastAdministratorGuard() {
    return batchStep("1.14.0812.01",
                     {plain({dropTriggerIfExists("del_czy_jxs_last", "czy_jxs"),
                             dropTriggerIfExists("upd_czy_jxs_last", "czy_jxs"),
                             script("steps/czy_jxs_admin_guard")})});
}

} // namespace

QVector<Step> laterSteps() {
    return {widerDealerPlanNumbers(), boardStatusFunctionsAndStore(), lastAdministratorGuard()};
}

} // namespace tarvik::schema
