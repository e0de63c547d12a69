/*
 * Builds a stock-age report: stock rows are grouped by dealer or by division, counted in total and
 * per age band, then set beside the current month's sales and a turnover percentage. Both
 * registered procedures run the same routine, and a flag picks the grouping key, the sales source
 * and the leading columns. The bands are read first, because they fix both the counters in each
 * group and the result columns.
 */
#include "appserver/procedures/stockage.h"

#include "appserver/backend/database.h"
#include "appserver/clock.h"
#include "appserver/procedures/registry.h"
#include "appserver/procedures/procsupport.h"

#include <QDate>
#include <QMap>
#include <cmath>

namespace tarvik {

namespace {

// An age range in days, with both ends included; its name becomes a column heading.
struct Band {
    QString name;
    int from = 0, to = 0;
};

// The counters behind one result row; bands runs parallel to the band list, index for index.
struct Group {
    QString name; // short name of a dealer
    qint64 total = 0;
    QVector<qint64> bands;
    qint64 sales = 0;
};

std::optional<DataPacket> stockAge(Database& db, const QVariantList& args, bool perDealer) {
    const QString division = procArgText(args, 0).trimmed(), brand = procArgText(args, 1).trimmed();
    const QString dealers = procArgText(args, 2), model = procArgText(args, 3).trimmed();
    // The last filter given wins.
    enum { None, Model, Division, Brand, Dealers } filter = None;
    // The filters don't combine: with both a model and a brand given, only the brand is applied.
    if (!model.isEmpty()) filter = Model;
    if (!division.isEmpty()) filter = Division;
    if (!brand.isEmpty()) filter = Brand;
    if (perDealer && !dealers.trimmed().isEmpty()) filter = Dealers;

    QVector<Band> bands;
    {
        auto st =
            db.prepare(QStringLiteral("select FA, coalesce(TS2, 0), coalesce(TS, 0) from KLTS order by FA"));
        while (st->step())
            bands << Band{st->textValue(0), int(st->intValue(1)), int(st->intValue(2))};
    }
    // Read once, so that the ages and the sales month rest on the same day.
    const QDate today = Clock::now().date();
    QMap<QString, Group> groups; // by dealer number or division
    {
        auto st = db.prepare(QStringLiteral(
            "select rtrim(jxsh), jxsjc, coalesce(fxc, ''), coalesce(cx, ''), cp, ysrksj from V_JXSKC"));
        while (st->step()) {
            const QString jxsh = st->textValue(0), cx = st->textValue(3), fxc = st->textValue(2);
            const bool keep = filter == None || (filter == Model && cx.contains(model)) ||
                              (filter == Division && fxc == division) ||
                              (filter == Brand && st->textValue(4).trimmed() == brand) ||
                              (filter == Dealers && dealers.contains(jxsh));
            if (!keep) continue;
            Group& g = groups[perDealer ? jxsh : fxc];
            // Runs on a group's first row, giving it one zero counter per band.
            if (g.bands.isEmpty()) g.bands.resize(bands.size());
            g.name = st->textValue(1);
            ++g.total;
            const QDate received = QDate::fromString(st->textValue(5).left(8), QStringLiteral("yyyyMMdd"));
            // A row without a readable date stays in the total but enters no band, so the bands
            // may add up to less than the total.
            if (!received.isValid()) continue;
            // Received on 20240501 and counted on 20240531 gives 30, which falls in a band 0-30
            // and also in a band 30-60 if both are defined.
            const qint64 age = received.daysTo(today);
            for (qsizetype i = 0; i < bands.size(); ++i)
                if (age >= bands[i].from && age <= bands[i].to) ++g.bands[i];
        }
    }
    {
        // Must yield the same text as the map keys above, or the lookup below finds no group.
        const QString key = perDealer ? QStringLiteral("rtrim(jxsh)") : QStringLiteral("coalesce(fxc, '')");
        auto st = db.prepare(QStringLiteral("select %1, count(*) from %2 where jdrq like ? group by %1")
                                 .arg(key, perDealer ? QStringLiteral("KHDA") : QStringLiteral("V_KHDA")));
        st->bind(1, today.toString(QStringLiteral("yyyyMM")) + QLatin1Char('%'));
        while (st->step()) {
            // Sales are added only to groups that have stock rows; a key with sales alone gets no
            // result row.
            auto it = groups.find(st->textValue(0));
            if (it != groups.end()) it->sales = st->intValue(1);
        }
    }

    DataPacket p;
    if (perDealer)
        p.fields << resultField(QStringLiteral("经销商号"), FieldType::String, 10)
                 << resultField(QStringLiteral("经销商简称"), FieldType::String, 40);
    else
        p.fields << resultField(QStringLiteral("事业部"), FieldType::String, 40);
    p.fields << resultField(QStringLiteral("库存总数"), FieldType::Integer);
    for (const Band& b : bands)
        p.fields << resultField(b.name, FieldType::Integer);
    p.fields << resultField(QStringLiteral("本月销售"), FieldType::Integer)
             << resultField(QStringLiteral("月周转率%"), FieldType::Float);
    // The map iterates in key order, so rows come out sorted by dealer number or division; values
    // must be appended in the order of the fields above.
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        Row r;
        r << it.key();
        if (perDealer) r << it->name;
        r << it->total;
        for (qint64 n : it->bands)
            r << n;
        // Scaling by 10000 before rounding keeps two decimals of the percentage: 3 sales on a
        // stock of 7 give 4286, then 42.86.
        const double rate = it->total == 0 ? 0.0 : std::round(it->sales * 10000.0 / it->total) / 100.0;
        r << it->sales << rate;
        p.rows << r;
    }
    return p;
}

std::optional<DataPacket> stockAgeByDealer(ProcedureContext& ctx, const QVariantList& args) {
    return stockAge(ctx.db, args, true);
}

std::optional<DataPacket> stockAgeByDivision(ProcedureContext& ctx, const QVariantList& args) {
    return stockAge(ctx.db, args, false);
}

} // namespace

void registerStockAgeProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("sp_KLJGTJ_ZB"), stockAgeByDealer);
    registry.add(QStringLiteral("sp_KLJGTJ_FXC"), stockAgeByDivision);
}

} // namespace tarvik
