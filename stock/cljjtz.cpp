#include "stock/cljjtz.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "stock/kcsql.h"

namespace tarvik {

namespace {

// A price as the form showed it; an empty or unreadable text is no price.
QVariant priceValue(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? QVariant(v) : QVariant();
}

} // namespace

bool AppendPriceChangeLog(const QString& chassis, const QString& oldPrice, const QString& newPrice,
                          const QString& receivingDate) {
    const QString dph = chassis.trimmed();
    if (dph.isEmpty()) return false;
    // The number is drawn and written by one statement, so that two saves at once never share it.
    ExecuteWith(*dm->cds_tmp, StockSql("jjtz_append"),
                {{QStringLiteral("jxsh"), DealerCode},
                 {QStringLiteral("dph"), dph},
                 {QStringLiteral("jj"), priceValue(oldPrice)},
                 {QStringLiteral("tzjj"), priceValue(newPrice)},
                 {QStringLiteral("rq"), ServerDateCompact},
                 {QStringLiteral("czymc"), OperatorName},
                 {QStringLiteral("rkrq"), receivingDate.trimmed().left(8)}});
    return true;
}

} // namespace tarvik
