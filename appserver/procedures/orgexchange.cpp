/*
 * Numbers training applications per dealer and keeps the head counts of training notices in step
 * with their receipts. The numbering is a procedure called by name. The counting is a save rule
 * for pxywnr: it sums the changes of a save per notice in memory, then adds each sum to the
 * notice's row in pxywml.
 */
#include "appserver/procedures/orgexchange.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/docno.h"
#include "appserver/procedures/registry.h"
#include "platform/data/delta.h"
#include "platform/data/errors.h"

#include <QMap>

#include <limits>

namespace tarvik {

namespace {

std::optional<DataPacket> nextTrainingApplication(ProcedureContext& ctx, const QVariantList& args) {
    const QString dealer = ctx.dealerOr(procArgText(args, 0));
    if (dealer.isEmpty()) throw ServerError(QStringLiteral("培训申请的经销商不能为空。"));
    // max(bh) is null for a dealer without applications; 0 is then handed to reserveNextSerial as
    // the largest number held.
    const QVariant largest =
        ctx.db.scalar(QStringLiteral("select max(bh) from pxsqd where fwzh = ?1"), QVariantList{dealer});
    const qint64 next =
        reserveNextSerial(ctx.db, QStringLiteral("sp_getpxsqbh"), QStringLiteral("pxsqd"), QString(), dealer,
                          largest.isNull() ? 0 : largest.toLongLong(), std::numeric_limits<int>::max());
    return singleTextRow(QStringLiteral("bh"), QString::number(next), 10);
}

// A training notice counts the people of the receipts it was answered with: each receipt row written
// or removed adds or takes one attending (sdrs), and one on leave (qjrs) when it gives a reason for
// the leave, to the notice of its bh, by the difference the save made.
void countReceiptPeople(Database& db, const QString&, const DeltaPacket& delta) {
    // -1 marks a column the delta lacks. Without bh no notice can be found and nothing is counted;
    // without qjyy, text() gives empty for the index and nobody counts as on leave.
    int bh = -1, reason = -1;
    for (int f = 0; f < delta.fields.size(); ++f) {
        const QString name = delta.fields[f].name.toLower();
        if (name == QLatin1String("bh")) bh = f;
        if (name == QLatin1String("qjyy")) reason = f;
    }
    if (bh < 0) return;
    const auto text = [](const Row& row, int f) { return f >= 0 && f < row.size() ? row[f].toString().trimmed() : QString(); };
    QMap<QString, std::pair<int, int>> added; // bh -> people, on leave
    for (const RowChange& ch : delta.changes) {
        // An insert always counts as writing the reason. Otherwise the changed flag decides, or,
        // when the row has no flag for this column, a comparison of old and new value. A reason
        // not written keeps its old value in leaveAfter.
        const bool reasonWritten = reason >= 0 && (ch.kind == RowChange::Insert ||
                                                   (reason < ch.changed.size() ? bool(ch.changed[reason])
                                                                               : text(ch.oldValues, reason) !=
                                                                                     text(ch.newValues, reason)));
        const bool leaveBefore = !text(ch.oldValues, reason).isEmpty();
        const bool leaveAfter = !(reasonWritten ? text(ch.newValues, reason) : text(ch.oldValues, reason)).isEmpty();
        switch (ch.kind) {
        case RowChange::Insert: {
            auto& n = added[text(ch.newValues, bh)];
            n.first += 1;
            n.second += leaveAfter ? 1 : 0;
            break;
        }
        case RowChange::Delete: {
            auto& n = added[text(ch.oldValues, bh)];
            n.first -= 1;
            n.second -= leaveBefore ? 1 : 0;
            break;
        }
        case RowChange::Modify:
            // The number of people stays. Leave changes by +1 when a reason is added, by -1 when
            // it is cleared, and by 0 when one reason replaces another.
            added[text(ch.oldValues, bh)].second += int(leaveAfter) - int(leaveBefore);
            break;
        }
    }
    for (auto it = added.cbegin(); it != added.cend(); ++it) {
        // Changes that cancel out need no update. Two receipts added, one with a reason, and
        // another with a reason removed give 2 - 1 = 1 person and 1 - 1 = 0 on leave, so only sdrs
        // grows.
        if (it.key().isEmpty() || (it->first == 0 && it->second == 0)) continue;
        // The difference is added to the stored count, so the receipts need not be counted again;
        // coalesce lets a null count start from 0 instead of making the sum null.
        db.exec(QStringLiteral("update pxywml set sdrs = coalesce(sdrs, 0) + ?1, qjrs = coalesce(qjrs, 0) + ?2 "
                               "where rtrim(bh) = ?3"),
                {it->first, it->second, it.key()});
    }
}

} // namespace

void registerOrganisationExchangeProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("sp_getpxsqbh"), nextTrainingApplication);
    registry.addSaveRule(QStringLiteral("pxywnr"), countReceiptPeople);
}

} // namespace tarvik
