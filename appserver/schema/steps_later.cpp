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

} // namespace

QVector<Step> laterSteps() {
    return {widerDealerPlanNumbers()};
}

} // namespace tarvik::schema
