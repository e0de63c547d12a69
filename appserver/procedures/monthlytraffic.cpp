/*
 * Recounts the current month's rows of jxslltj from the stored visits, calls, registrations,
 * contracts and deliveries. monthlyTraffic first deletes the month's rows, then inserts a row per
 * dealer, sales company and label, and last adds the events to them through MonthCounter. That
 * order matters: add() only updates, so an event whose row has not been inserted is lost without
 * an error. Because the counts start from fresh rows, running it again does not double them.
 */
#include "appserver/procedures/monthlytraffic.h"

#include "appserver/backend/database.h"
#include "appserver/clock.h"
#include "appserver/procedures/registry.h"
#include "platform/text/utf8.h"

namespace tarvik {

namespace {


// slotOf picks from this list by position: the ten office hours stand at 0 to 9, the rest of the
// day at 10. The texts are also stored as zx labels, so rows and counts must use the same ones.
const char* const kSlots[] = {"08:00-09:00", "09:00-10:00", "10:00-11:00", "11:00-12:00",
                              "12:00-13:00", "13:00-14:00", "14:00-15:00", "15:00-16:00",
                              "16:00-17:00", "17:00-18:00", "18:00-08:00"};
// Used both as row labels and as the khlb values the registration query looks for, so they must
// match the stored khlb exactly.
const char* const kClasses[] = {"H级", "A级", "B级", "C级"};

// The hour slot of a time text "yyyymmddhh...": office hours one by one, the rest of the day together.
QString slotOf(const QString& stamp) {
    // "2024030517..." gives hour 17 and "17:00-18:00"; hours 18 and 7 both give "18:00-08:00". A
    // text that is too short or has no readable hour gives an empty string, which the caller takes
    // as no slot.
    bool ok = false;
    const int hour = stamp.mid(8, 2).toInt(&ok);
    if (!ok || stamp.size() < 10 || hour < 0 || hour > 23) return QString();
    if (hour >= 8 && hour < 18) return QString::fromLatin1(kSlots[hour - 8]);
    return QString::fromLatin1(kSlots[10]);
}

// One pair of dealer and sales company; a dealer working with two companies appears twice.
struct Dealer {
    QString jxsh, jxsjc, xsgsdm, fxc, swdb;
};

// Adds counts to rows that already exist, keeping the day's column and the row total hj in step
// within one update.
class MonthCounter {
  public:
    MonthCounter(Database& db, const QString& month) : db_(db), month_(month) {}

    // One event of a day ("01" to "31") on the row (lb, zx) of every sales company of the dealer.
    void add(const QString& jxsh, const QString& day, const QString& lb, const QString& zx, qint64 n = 1) {
        bool ok = false;
        const int d = day.toInt(&ok);
        if (!ok || d < 1 || d > 31 || n == 0) return;
        // The column name is built from the checked number, never from the data's text: day "5" or
        // "05" gives rq05.
        const QString column = QStringLiteral("rq%1").arg(d, 2, 10, QLatin1Char('0'));
        // The condition leaves out xsgsdm, which is how one call reaches the dealer's rows for all
        // sales companies. The coalesce lets the first event of a day count from null.
        db_.exec(QStringLiteral("update jxslltj set %1 = coalesce(%1, 0) + ?, hj = coalesce(hj, 0) + ? "
                                "where yd = ? and rtrim(jxsh) = ? and lb = ? and zx = ?")
                     .arg(column),
                 {n, n, month_, jxsh, lb, zx});
    }

  private:
    Database& db_;
    QString month_;
};

std::optional<DataPacket> monthlyTraffic(ProcedureContext& ctx, const QVariantList&) {
    Database& db = ctx.db;
    // The dates are texts in year, month, day order, so comparing them as text compares them in
    // time: today "20240315" gives month "202403" and first "20240301".
    const QString today = Clock::date(), month = today.left(6), first = month + QStringLiteral("01");
    db.exec(QStringLiteral("delete from jxslltj where yd = ?"), {month});

    QVector<Dealer> dealers;
    {
        // jxsh is trimmed here because the later queries and add() compare this value with
        // rtrim(jxsh).
        auto st =
            db.prepare(QStringLiteral("select rtrim(q.jxsh), k.jxsjc, q.xsgsdm, q.fxc, q.swdb from jxssqk q "
                                      "inner join jxsk k on k.jxsh = q.jxsh order by q.jxsh, q.xsgsdm"));
        while (st->step())
            dealers << Dealer{st->textValue(0), st->textValue(1), st->textValue(2), st->textValue(3),
                              st->textValue(4)};
    }
    // The labels joined here must be spelled exactly as in the count.add calls below, since an
    // update that finds no such row changes nothing.
    QStringList rows; // lb|zx
    for (const char* lb : {"来店", "来电"}) {
        for (const char* slot : kSlots)
            rows << S(lb) + QLatin1Char('|') + QString::fromLatin1(slot);
        rows << S(lb) + QLatin1Char('|') + S(lb) + S("客户批次合计")
             << S(lb) + QLatin1Char('|') + S(lb) + S("客户登记合计");
        for (const char* c : kClasses)
            rows << S(lb) + QLatin1Char('|') + S(c);
    }
    rows << S("总体|来访客户批次合计") << S("总体|客户登记合计");
    for (const char* c : kClasses)
        rows << S("总体|") + S(c);
    rows << S("总体|销售订单数") << S("总体|销售量");
    for (const Dealer& d : dealers)
        for (const QString& r : rows) {
            const QStringList lz = r.split(QLatin1Char('|'));
            // The day columns and hj are not set here; add() fills them as events come.
            db.exec(QStringLiteral("insert into jxslltj (yd, xsgsdm, fxc, swdb, jxsh, jxsjc, lb, zx) "
                                   "values (?, ?, ?, ?, ?, ?, ?, ?)"),
                    {month, d.xsgsdm, d.fxc, d.swdb, d.jxsh, d.jxsjc, lz[0], lz[1]});
        }

    MonthCounter count(db, month);
    QStringList seen;
    for (const Dealer& d : dealers) {
        // Without this skip, a dealer with two sales companies would have each event added twice
        // to both rows.
        if (seen.contains(d.jxsh)) continue; // one dealer's events reach all its sales companies at once
        seen << d.jxsh;
        // Visits and calls: by hour slot, and as batches.
        const struct {
            const char* sql;
            const char* lb;
        } batches[] = {
            {"select czsj from klb where rtrim(jxsh) = ? and lb like '%到店' and substr(czsj, 1, 8) >= ? and "
             "substr(czsj, 1, 8) <= ?",
             "来店"},
            {"select thsj from dhjl where rtrim(jxsh) = ? and substr(thsj, 1, 8) >= ? and substr(thsj, 1, 8) "
             "<= ?",
             "来电"}};
        for (const auto& b : batches) {
            // The stamps are read to the end and the statement let go before the updates start, so
            // no read is open while add() writes. The two queries further down do the same.
            QStringList stamps;
            auto st = db.prepare(S(b.sql));
            st->bind(1, d.jxsh);
            st->bind(2, first);
            st->bind(3, today);
            while (st->step())
                stamps << st->textValue(0);
            st.reset();
            for (const QString& stamp : stamps) {
                // A stamp counts in up to three rows: its slot, the batch total of its kind and
                // the overall batch total, which therefore holds visits and calls together.
                // Without a readable hour it still counts in both totals, so the slots may add up
                // to less.
                const QString day = stamp.mid(6, 2), slot = slotOf(stamp);
                if (!slot.isEmpty()) count.add(d.jxsh, day, S(b.lb), slot);
                count.add(d.jxsh, day, S(b.lb), S(b.lb) + S("客户批次合计"));
                count.add(d.jxsh, day, S("总体"), S("来访客户批次合计"));
            }
        }
        // Registered prospects of the classes H to C, per way of coming and per class.
        {
            struct Registered {
                QString day, lffs, khlb;
                qint64 n;
            };
            QVector<Registered> regs;
            auto st = db.prepare(QStringLiteral("select substr(jqrq, 7, 2), lffs, khlb, count(*) from "
                                                "jxs_gkjd where rtrim(jxsh) = ? and lffs in (?, ?) "
                                                "and khlb in (?, ?, ?, ?) and jqrq >= ? and jqrq <= ? group "
                                                "by substr(jqrq, 7, 2), lffs, khlb"));
            // The values stand in the order of the nine placeholders: dealer, two ways of coming,
            // four classes, first and last day.
            const QVariantList args = {d.jxsh,         S("来店"),      S("来电"),
                                       S(kClasses[0]), S(kClasses[1]), S(kClasses[2]),
                                       S(kClasses[3]), first,          today};
            for (int i = 0; i < args.size(); ++i)
                st->bind(i + 1, args[i]);
            while (st->step())
                regs << Registered{st->textValue(0), st->textValue(1), st->textValue(2), st->intValue(3)};
            st.reset();
            // Each group carries its own count, so three prospects of one day, way and class
            // arrive as a single add with n = 3.
            for (const Registered& r : regs) {
                count.add(d.jxsh, r.day, r.lffs, r.lffs + S("客户登记合计"), r.n);
                count.add(d.jxsh, r.day, S("总体"), r.khlb, r.n);
                count.add(d.jxsh, r.day, S("总体"), S("客户登记合计"), r.n);
            }
        }
        // Orders and deliveries.
        const struct {
            const char* sql;
            const char* zx;
        } totals[] = {{"select substr(qyrq, 7, 2), count(*) from xsht where rtrim(jxsh) = ? and zt in ('1', "
                       "'2', '3') and "
                       "qyrq >= ? and qyrq <= ? group by substr(qyrq, 7, 2)",
                       "销售订单数"},
                      {"select substr(jdrq, 7, 2), count(*) from khda where rtrim(jxsh) = ? and jdrq >= ? "
                       "and jdrq <= ? "
                       "group by substr(jdrq, 7, 2)",
                       "销售量"}};
        for (const auto& t : totals) {
            QVector<QPair<QString, qint64>> days;
            auto st = db.prepare(S(t.sql));
            st->bind(1, d.jxsh);
            st->bind(2, first);
            st->bind(3, today);
            while (st->step())
                days << qMakePair(st->textValue(0), st->intValue(1));
            st.reset();
            for (const auto& day : days)
                count.add(d.jxsh, day.first, S("总体"), S(t.zx), day.second);
        }
    }
    return std::nullopt;
}

} // namespace

void registerMonthlyTrafficProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("SP_jxslltj"), monthlyTraffic);
    // The month's traffic table is the server's to fill, and no client runs its procedure: rebuilt as
    // it is read, the traffic report and the head office's reads show today's visits and calls.
    registry.addDerivedTable(QStringLiteral("jxslltj"), QStringLiteral("SP_jxslltj"));
    // It rebuilds every dealer's rows, whichever dealer's session reads the table first.
    registry.addForAllDealers(QStringLiteral("SP_jxslltj"));
}

} // namespace tarvik
