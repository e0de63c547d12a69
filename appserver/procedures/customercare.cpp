/*
 * Works out which customer occasions fall due within the coming days and stores a reminder for
 * each one not stored yet. careReminders reads one dealer's archives, turns the date texts into
 * due dates with careDateOf, nextYearly and withinWindow, collects them, and only then writes to
 * t_khgh. RunDailyCareReminders calls the same handler for dealer after dealer, each in a
 * transaction of its own. Repeated runs rely on the lookup before each insert.
 */
#include "appserver/procedures/customercare.h"

#include "appserver/backend/database.h"
#include "appserver/clock.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"

#include <QDate>
#include <atomic>

namespace tarvik {

namespace {

// The window counts today, so it runs from today to today plus 6.
constexpr int kReminderDays = 7;

// Gives an invalid date for text that is not eight digits forming a real day; the callers treat
// that as no occasion.
QDate careDateOf(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() != 8) return {};
    bool ok = false;
    t.toInt(&ok);
    return ok ? QDate::fromString(t, QStringLiteral("yyyyMMdd")) : QDate();
}

// The next return of a yearly date's day within the window, counted from `today`; a 29 February
// falls on the 28th in other years. `laterYearsOnly`: the date's own year does not count.
QDate nextYearly(const QDate& date, const QDate& today, bool laterYearsOnly) {
    if (!date.isValid()) return {};
    // Next year is tried too, because the window can cross New Year: on 20241228 a birthday of
    // 19900102 has passed for 2024, but 20250102 is 5 days away and is returned.
    for (int year : {today.year(), today.year() + 1}) {
        // A car sold on 20240510 gets no anniversary reminder on 20240508; its first one is due in
        // 2025.
        if (laterYearsOnly && year <= date.year()) continue;
        QDate d(year, date.month(), date.day());
        if (!d.isValid()) d = QDate(year, date.month(), 28);
        if (d >= today && today.daysTo(d) < kReminderDays) return d;
    }
    return {};
}

// For dates that happen once: the date itself if it lies in the window, otherwise an invalid date.
QDate withinWindow(const QDate& date, const QDate& today) {
    return date.isValid() && date >= today && today.daysTo(date) < kReminderDays ? date : QDate();
}

std::optional<DataPacket> careReminders(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString dealer = argCode(args, 0);
    if (dealer.isEmpty()) throw ServerError(QStringLiteral("请指定经销商。"));
    // The test applies only when the context carries a dealer; with an empty one any dealer may be
    // named.
    if (!ctx.dealer.isEmpty() && ctx.dealer.trimmed() != dealer)
        throw ServerError(QStringLiteral("只能抽取本经销商的客户关怀提醒。"));
    const QDate today = QDate::fromString(Clock::date(), QStringLiteral("yyyyMMdd"));
    const QString cqrq = today.toString(QStringLiteral("yyyyMMdd"));
    struct Due {
        QString fgsh, khdm, dph, kind, date;
    };
    // The results are gathered first so that the select on khda is finished before the inserts
    // begin.
    QVector<Due> due;
    {
        auto rows = db.query(QStringLiteral("select fgsh, khdm, dph, birthday, xsrq, lzrq, jbrq, JSTX from khda "
                                            "where rtrim(jxsh) = ?1"),
                             {dealer});
        while (rows->step()) {
            const QString fgsh = rows->value(0).toString().trimmed().left(2);
            const QString khdm = rows->value(1).toString().trimmed();
            const QString dph = rows->value(2).toString().trimmed();
            // Only the birthday may fall in the date's own year; the sale and registration dates
            // count from the following year, and the last two are taken as they stand.
            const QPair<const char*, QDate> occasions[] = {
                {"生日提醒", nextYearly(careDateOf(rows->value(3).toString()), today, false)},
                {"车辆生日提醒", nextYearly(careDateOf(rows->value(4).toString()), today, true)},
                {"年审提醒", nextYearly(careDateOf(rows->value(5).toString()), today, true)},
                {"保险到期", withinWindow(careDateOf(rows->value(6).toString()), today)},
                {"季审提醒", withinWindow(careDateOf(rows->value(7).toString()), today)},
            };
            for (const auto& [kind, date] : occasions)
                if (date.isValid())
                    due.append({fgsh, khdm, dph, QString::fromUtf8(kind), date.toString(QStringLiteral("yyyyMMdd"))});
        }
    }
    for (const Due& d : due) {
        // Dealer, chassis, kind and due date identify a reminder. Rows added earlier in this loop
        // count as well, so two archives with the same chassis and occasion get one reminder.
        if (db.scalar(QStringLiteral("select count(*) from t_khgh where rtrim(jxsh) = ?1 and rtrim(dph) = ?2 and "
                                     "TXLB = ?3 and DQRQ = ?4"),
                      {dealer, d.dph, d.kind, d.date})
                .toInt() > 0)
            continue;
        db.exec(QStringLiteral("insert into t_khgh (jxsh, fgsh, KHDM, dph, CQRQ, TXLB, DQRQ, TXZT, UpdateRQ) "
                               "values (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0, ?8)"),
                {dealer, d.fgsh, d.khdm, d.dph, cqrq, d.kind, d.date, secondStamp()});
    }
    return std::nullopt;
}

} // namespace

void registerCareProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("khgh_sp"), careReminders);
}

QString RunDailyCareReminders(Database& db) {
    QString failures;
    try {
        // The dealer list is read completely and its query closed before the first transaction
        // opens.
        QStringList dealers;
        {
            auto rows = db.query(QStringLiteral("select distinct rtrim(jxsh) from jxsk where coalesce(jxsh, '') <> ''"));
            while (rows->step())
                dealers << rows->value(0).toString();
        }
        for (const QString& dealer : dealers) {
            // The inner try keeps a failure to its own dealer: commit is skipped for that one, its
            // reason is noted and the loop goes on. The outer one catches a failure to read the
            // dealer list.
            try {
                Transaction txn(db, true);
                ProcedureContext ctx{db, QStringLiteral("qirn_server.rdm"), QString(), nullptr};
                careReminders(ctx, {dealer, QString()});
                txn.commit();
            } catch (const std::exception& e) {
                failures += dealer + QStringLiteral(": ") + QString::fromUtf8(e.what()) + QLatin1Char('\n');
            }
        }
    } catch (const std::exception& e) {
        failures += QString::fromUtf8(e.what()) + QLatin1Char('\n');
    }
    return failures;
}

} // namespace tarvik
