#include "appserver/appserver.h"
#include "appserver/backend/database.h"
#include "appserver/clock.h"
#include "appserver/procedures/docno.h"

namespace tarvik {

namespace {

// Accessory orders are numbered "M" + yymm + a five-digit serial per station; the serial continues
// from the highest saved order of the month and is reserved, so two workstations never share one.
QVariant nextAccessoryOrderNumber(MethodContext& ctx, QVariantList& args) {
    const QString station = args.isEmpty() ? QString() : args[0].toString().trimmed();
    const QString yymm = Clock::now().toString(QStringLiteral("yyMM"));
    Transaction txn(ctx.db, true);
    qint64 highest = 0;
    {
        auto st = ctx.db.prepare(QStringLiteral(
            "select substr(DDH, 6, 5) from T_DD where substr(DDH, 2, 4) = ? and rtrim(FWZH) = ?"));
        st->bind(1, yymm);
        st->bind(2, station);
        while (st->step()) {
            bool ok = false;
            const qint64 serial = st->textValue(0).trimmed().toLongLong(&ok);
            if (ok) highest = std::max(highest, serial);
        }
    }
    const qint64 next = reserveNextSerial(ctx.db, QStringLiteral("GetDdh"), QStringLiteral("t_dd"), yymm,
                                          station, highest, 99999);
    txn.commit();
    return yymm + QStringLiteral("%1").arg(next, 5, 10, QLatin1Char('0'));
}

} // namespace

void registerAfterSalesMethods(AppServer& server) {
    server.addMethod(QString::fromLatin1(kAfterSalesServerObject), QStringLiteral("GetDdh"),
                     nextAccessoryOrderNumber);
}

} // namespace tarvik
