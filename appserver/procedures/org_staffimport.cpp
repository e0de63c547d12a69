/*
 * Stores imported staff rows in zyxx one after another, giving each the next code of its dealer.
 * Two maps keyed by dealer hold the numbers in use and the next code; they are filled from the
 * database when a dealer first appears and then kept current in memory, so rows of several dealers
 * may be mixed. Each input row gives one result row in the same order, and a refusal does not stop
 * the rows after it. An error from an insert does end the whole call.
 */
#include "appserver/procedures/org_staffimport.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/jsondocument.h"
#include "appserver/procedures/organisation.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

namespace tarvik {

namespace {

DataPacket outcomePacket() {
    DataPacket p;
    // The field order must match the Row values built in importStaff, which are placed by
    // position.
    for (const auto& [name, size] :
         {std::pair{"zygh", 50}, std::pair{"zydm", 10}, std::pair{"zt", 1}, std::pair{"message", 200}})
        p.fields.push_back(resultField(QString::fromLatin1(name), FieldType::String, size));
    return p;
}

std::optional<DataPacket> importStaff(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QJsonObject d = parseDocument(procArgText(args, 0), QStringLiteral("员工数据格式错误"));
    const QJsonArray rows = d.value(QLatin1String("rows")).toArray();
    DataPacket out = outcomePacket();
    if (rows.isEmpty()) return out;
    const DocumentColumns cols = documentColumns(db, QStringLiteral("zyxx"));
    QHash<QString, QSet<QString>> taken; // staff numbers per dealer
    QHash<QString, QString> nextCode;    // per dealer; a refusal text starts with a non-digit
    for (const QJsonValue& value : rows) {
        QJsonObject row;
        const QJsonObject given = value.toObject();
        for (auto it = given.begin(); it != given.end(); ++it)
            row.insert(it.key().toLower(), it.value());
        row.remove(QStringLiteral("pic"));
        const QString dealer = ctx.dealerOr(row.value(QLatin1String("fwzh")).toString());
        const QString number = row.value(QLatin1String("zygh")).toString().trimmed();
        const auto refuse = [&](const QString& message) {
            out.rows.push_back(Row{number, QString(), QString(), message});
        };
        if (dealer.isEmpty()) {
            refuse(QStringLiteral("员工的经销商不能为空。"));
            continue;
        }
        if (!taken.contains(dealer)) {
            // The lookup creates the dealer's entry even when no number is found, so contains() is
            // true from now on and the queries run once per dealer.
            QSet<QString>& numbers = taken[dealer];
            auto st =
                db.prepare(QStringLiteral("select rtrim(ZYGH) from zyxx where fwzh = ? and zbbz = '2'"));
            st->bind(1, dealer);
            while (st->step())
                numbers.insert(st->textValue(0).trimmed());
            // Caught so that a dealer with no code left does not stop the rows of other dealers.
            try {
                nextCode.insert(dealer, NextStaffCode(db, dealer));
            } catch (const ServerError& e) {
                nextCode.insert(dealer, e.message());
            }
        }
        // Checked before the code is used, so a duplicate leaves the next code to the following
        // row. Rows without a number skip the check, and several may be stored.
        if (!number.isEmpty() && taken[dealer].contains(number)) {
            refuse(QStringLiteral("员工代码%1已经存在，不能重复。").arg(number));
            continue;
        }
        const QString code = nextCode.value(dealer);
        const QString refusal = StaffCodeRefusal(code);
        if (!refusal.isEmpty()) {
            refuse(refusal);
            continue;
        }
        const QString leaving = row.value(QLatin1String("lzrq")).toString().trimmed();
        row.insert(QStringLiteral("fwzh"), dealer);
        row.insert(QStringLiteral("zydm"), code);
        row.insert(QStringLiteral("zbbz"), QStringLiteral("2"));
        const QString state = leaving.isEmpty() ? QStringLiteral("1") : QStringLiteral("0");
        row.insert(QStringLiteral("zt"), state);
        insertDocumentRow(db, QStringLiteral("zyxx"), cols, row);
        if (!number.isEmpty()) taken[dealer].insert(number);
        // Advanced only after the insert. "800012" becomes "800013", but "809999" becomes
        // "8010000", whose seven digits make StaffCodeRefusal turn down the dealer's next row; the
        // code then stays, so the later ones are refused as well.
        nextCode.insert(dealer, IncrementStaffCode(code));
        out.rows.push_back(Row{number, code, state, QString()});
    }
    return out;
}

} // namespace

void registerStaffImportProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("sp_importzyxx"), importStaff);
}

} // namespace tarvik
