/*
 * Carries values from the price list pzjg into a dealer's rows, either the prices of single cars
 * or the descriptive columns of whole tables. The price procedure first collects the stock cars
 * that differ from the list and then writes each car into four tables by its dph. The naming
 * procedure updates table by table through followPriceRow(), which checks the catalogue and skips
 * columns a table does not have. Both need a dealer number, work directly on the database of the
 * call and answer no result set.
 */
#include "appserver/procedures/pricing.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"

#include <QSet>

namespace tarvik {

namespace {

// The dealer's own price row of a material number; the dealer column holds one or more dealer
// numbers, so it is matched by containment.
QString priceRowOf(const QString& table) {
    // The fragment correlates with the table being updated, so it only works inside a statement on
    // that table. Each use brings one mark, to be filled with containing(dealer).
    return QStringLiteral("from pzjg p where p.wlh = rtrim(%1.wlh) and p.jxsh like ?").arg(table);
}

QString dealerArg(const QVariantList& args) {
    const QString dealer = procArgText(args, 0).trimmed();
    // An empty number would turn the pattern into "%%", which matches every price row that has a
    // dealer, so it is refused before any statement runs.
    if (dealer.isEmpty()) throw ServerError(QStringLiteral("经销商号不能为空。"));
    return dealer;
}

QString containing(const QString& dealer) {
    return QLatin1Char('%') + dealer + QLatin1Char('%');
}

// The current time as the vehicle and contract stamps (a datetime column) hold it.
QString nowStampSql(Database& db) {
    // Yields an SQL expression to splice into a statement, not a value to bind, so it adds no
    // mark. In the second form 20240305143009 becomes 2024-03-05 14:30:09.
    if (db.dialect() == QLatin1String("postgres"))
        return QStringLiteral("to_timestamp(sys_stamp(), 'YYYYMMDDHH24MISS')::timestamp");
    return QStringLiteral("substr(sys_stamp(), 1, 4) || '-' || substr(sys_stamp(), 5, 2) || '-' || "
                          "substr(sys_stamp(), 7, 2) || ' ' || substr(sys_stamp(), 9, 2) || ':' || "
                          "substr(sys_stamp(), 11, 2) || ':' || substr(sys_stamp(), 13, 2)");
}

// Names are stored in lower case, so lookups must use lower case too.
QSet<QString> columnNames(Database& db, const QString& table) {
    QSet<QString> names;
    for (const ColumnInfo& c : db.columns(table))
        names.insert(c.name.toLower());
    return names;
}

std::optional<DataPacket> adjustPurchasePrices(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString dealer = dealerArg(args);
    // The cars still in stock whose purchase price differs from the price list, read before any
    // write: updating one table may carry the price into the others through their triggers.
    struct Car {
        QVariant dph, dj, xsj;
    };
    QList<Car> cars;
    {
        // A null jj has to be tested separately, since comparing null with <> never comes out
        // true. Cars whose jj already equals dj are not selected, and none of their rows are
        // touched, including the sales price.
        auto st = db.prepare(QStringLiteral(
            "select k.dph, p.dj, p.xsj from jxs_clkc k join pzjg p on p.wlh = rtrim(k.wlh) and p.jxsh like ? "
            "where rtrim(k.jxsh) = ? and p.dj is not null and (k.jj is null or k.jj <> p.dj)"));
        st->bind(1, containing(dealer));
        st->bind(2, dealer);
        // Several price rows can match one car, for instance one listing D01 and another listing
        // D01 and D02. The first one returned supplies both prices, and the car is written once.
        QSet<QString> seen;
        while (st->step())
            if (!seen.contains(st->value(0).toString())) {
                seen.insert(st->value(0).toString());
                cars.push_back({st->value(0), st->value(1), st->value(2)});
            }
    }
    // The contract table may lack a jj column, and naming it in the update would then fail. The
    // car price ck is set either way.
    const bool contractKeepsPurchasePrice =
        columnNames(db, QStringLiteral("xsht")).contains(QStringLiteral("jj"));
    const QString stamp = nowStampSql(db);
    // Example: jj is 100000 in stock and the list has dj 98000 and xsj 120000. Then jj becomes
    // 98000 in stock-in, vehicle record, stock and, where kept, contract; ck in the contract and
    // xsj in stock become 120000.
    for (const Car& car : cars) {
        db.exec(QStringLiteral("update jxsrknr set jj = ? where dph = ? and rtrim(jxsh) = ?"),
                {car.dj, car.dph, dealer});
        db.exec(QStringLiteral("update clmxzk set jj = ?, UpdateRQ = %1 where dph = ? and rtrim(jxsh) = ?")
                    .arg(stamp),
                {car.dj, car.dph, dealer});
        if (contractKeepsPurchasePrice)
            db.exec(QStringLiteral(
                        "update xsht set jj = ?, ck = ?, UpdateRQ = %1 where dph = ? and rtrim(jxsh) = ?")
                        .arg(stamp),
                    {car.dj, car.xsj, car.dph, dealer});
        else
            db.exec(QStringLiteral("update xsht set ck = ?, UpdateRQ = %1 where dph = ? and rtrim(jxsh) = ?")
                        .arg(stamp),
                    {car.xsj, car.dph, dealer});
        db.exec(QStringLiteral("update jxs_clkc set jj = ?, xsj = ? where dph = ? and rtrim(jxsh) = ?"),
                {car.dj, car.xsj, car.dph, dealer});
    }
    return std::nullopt;
}

// Copies the named price columns into the dealer's rows of one table: target column <- price column.
void followPriceRow(Database& db, const QString& table, const QList<QPair<QString, QString>>& wanted,
                    const QString& dealer) {
    const QSet<QString> present = columnNames(db, table);
    // A table that is absent or has no material number cannot be matched to a price row and is
    // passed over.
    if (present.isEmpty() || !present.contains(QStringLiteral("wlh"))) return;
    QStringList sets;
    QVariantList values;
    const QString row = priceRowOf(table);
    for (const auto& [target, source] : wanted) {
        if (!present.contains(target.toLower())) continue;
        // limit 1 keeps the subquery to a single value when several price rows match. A null in
        // the chosen price row is copied as null.
        sets << QStringLiteral("%1 = (select p.%2 %3 limit 1)").arg(target, source, row);
        values << containing(dealer);
    }
    if (sets.isEmpty()) return;
    // Values follow the marks: one pattern per assignment, then the dealer, then the pattern of
    // the exists test. Two assignments give pattern, pattern, dealer, pattern. Without that test,
    // rows with no price row would have their columns set to null.
    values << dealer << containing(dealer);
    db.exec(QStringLiteral("update %1 set %2 where rtrim(jxsh) = ? and exists (select 1 %3)")
                .arg(table, sets.join(QStringLiteral(", ")), row),
            values);
}

std::optional<DataPacket> followPriceNames(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString dealer = dealerArg(args);
    using Columns = QList<QPair<QString, QString>>;
    // Target column first, price column second. The colour is listed twice because a table may
    // call it ys or clys; both take the price list's ys.
    const Columns names{
        {QStringLiteral("cx"), QStringLiteral("cx")},     {QStringLiteral("xh"), QStringLiteral("xh")},
        {QStringLiteral("pzlx"), QStringLiteral("pzlx")}, {QStringLiteral("ys"), QStringLiteral("ys")},
        {QStringLiteral("clys"), QStringLiteral("ys")},   {QStringLiteral("ns"), QStringLiteral("ns")}};
    const Columns withPrice = names + Columns{{QStringLiteral("xsj"), QStringLiteral("xsj")}};
    for (const char* table : {"jxsrknr", "jxs_clkc", "clmxzk"})
        followPriceRow(db, QString::fromLatin1(table), withPrice, dealer);
    // These tables are given the names only, so the update assigns no sales price in them.
    for (const char* table : {"xsht", "khda", "jxs_tccl"})
        followPriceRow(db, QString::fromLatin1(table), names, dealer);
    // The daily stock takes its names from the vehicle record by dph instead of from the price
    // list, so it must run after the loop that updates clmxzk. Rows without a vehicle record keep
    // what they have.
    db.exec(QStringLiteral(
                "update jxs_clkc_day set cx = (select m.cx from clmxzk m where m.dph = jxs_clkc_day.dph "
                "limit 1), "
                "xh = (select m.xh from clmxzk m where m.dph = jxs_clkc_day.dph limit 1), "
                "ys = (select m.ys from clmxzk m where m.dph = jxs_clkc_day.dph limit 1) "
                "where rtrim(jxsh) = ? and exists (select 1 from clmxzk m where m.dph = jxs_clkc_day.dph)"),
            {dealer});
    return std::nullopt;
}

} // namespace

void registerPricingProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("sp_jjtz"), adjustPurchasePrices);
    registry.add(QStringLiteral("sp_gxpzjg"), followPriceNames);
}

} // namespace tarvik
