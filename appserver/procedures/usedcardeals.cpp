/*
 * Moves used-car purchase deals between states, hands out listing numbers and imports a sheet of
 * deals. A state change succeeds only if the deal still has the state the caller names, and some
 * changes also remove the car's stock records. Both kinds of number are made alike: the highest
 * existing serial is read from the table and handed to reserveNextSerial. Refusals are thrown as
 * ServerError with a message for the operator.
 */
#include "appserver/procedures/usedcardeals.h"

#include "appserver/backend/database.h"
#include "appserver/clock.h"
#include "appserver/procedures/docno.h"
#include "appserver/procedures/jsondocument.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

namespace tarvik {

namespace {

// The dealer's highest four-digit serial of the month among its deal numbers.
qint64 highestDealSerial(Database& db, const QString& month, const QString& dealer) {
    // A deal number is six characters of month and a four-digit serial: "2024030012" yields
    // "0012", thus 12. Tails of another length or with other characters are skipped, and without a
    // usable number the result is 0.
    auto st = db.prepare(QStringLiteral("select rtrim(zyh) from esc_jy where rtrim(jxsh) = ?1 and substr(zyh, 1, 6) = ?2"));
    st->bind(1, dealer);
    st->bind(2, month);
    qint64 highest = 0;
    while (st->step()) {
        const QString serial = st->textValue(0).mid(6);
        bool digits = serial.size() == 4;
        for (QChar c : serial)
            digits = digits && c >= u'0' && c <= u'9';
        if (digits) highest = std::max(highest, serial.toLongLong());
    }
    return highest;
}

// Returns an empty string when the deal does not exist.
QString vinOfDeal(Database& db, const QString& jxsh, const QString& zyh) {
    auto st = db.prepare(QStringLiteral("select rtrim(dph) from esc_jy where rtrim(jxsh) = ?1 and rtrim(zyh) = ?2"));
    st->bind(1, jxsh);
    st->bind(2, zyh);
    return st->step() ? st->textValue(0).trimmed() : QString();
}

// Each pair is a permitted change, from and then to. State "0" has no way out, and "5" leads only
// to "6".
bool allowedStep(const QString& from, const QString& to) {
    static const char* const steps[][2] = {{"1", "2"}, {"2", "4"}, {"2", "1"}, {"1", "0"}, {"3", "2"},
                                           {"4", "2"}, {"6", "2"}, {"5", "6"}};
    for (const auto& s : steps)
        if (from == QLatin1String(s[0]) && to == QLatin1String(s[1])) return true;
    return false;
}

std::optional<DataPacket> dealStep(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString jxsh = argCode(args, 0), zyh = argCode(args, 1), from = argCode(args, 2), to = argCode(args, 3);
    // The table would refuse this change as well; testing it first gives the operator the specific
    // reason.
    if (from == QLatin1String("5") && to == QLatin1String("2")) throw ServerError(S("车辆已入库，请先撤销入库！"));
    if (!allowedStep(from, to)) throw ServerError(S("收购单状态不能从“%1”改为“%2”！").arg(from, to));
    const QVariantList deal{jxsh, zyh};
    QString extra;
    // Leaving state "5" is limited to deals whose sglx is "寄售"; for another kind the update
    // matches no row and the call ends in the error below.
    if (from == QLatin1String("5")) extra = QStringLiteral(" and sglx = '") + S("寄售") + QLatin1Char('\'');
    const qint64 changed =
        db.exec(QStringLiteral("update esc_jy set zt = ?3 where rtrim(jxsh) = ?1 and rtrim(zyh) = ?2 and zt = ?4") +
                    extra,
                deal + QVariantList{to, from});
    // Since the old state is part of the update's condition, test and change are one statement: of
    // two calls starting from the same state, the later one changes no row and is refused. An
    // unknown deal number ends here too.
    if (changed != 1) throw ServerError(S("该收购单的状态已经改变，请重新检索！"));
    // True for a return to "2" from "3", "4" or "6" and for "5" to "6". The step from "1" to "2"
    // leaves the stock records alone.
    if ((to == QLatin1String("2") && from != QLatin1String("1")) || to == QLatin1String("6")) {
        // The car's stock row and vehicle records of the deal's dealer that stand in stock. A stock
        // row the approval left waiting for stock-in (state "0") stays, and a later approval finds it.
        const QVariantList car{jxsh, vinOfDeal(db, jxsh, zyh)};
        db.exec(QStringLiteral("delete from esc_clkc where rtrim(jxsh) = ?1 and rtrim(dph) = ?2 and zt = '1'"), car);
        db.exec(QStringLiteral("delete from esc_clmxzk where rtrim(jxsh) = ?1 and rtrim(dph) = ?2 and zt = '1'"), car);
    }
    return std::nullopt;
}

// Takes the highest purely numeric nbh of up to ten digits, over the whole of escxx, as the base
// for the next number. Ten digits is also the ceiling passed to reserveNextSerial and the width of
// the answered field.
std::optional<DataPacket> listingNumber(ProcedureContext& ctx, const QVariantList&) {
    Database& db = ctx.db;
    qint64 highest = 0;
    auto st = db.prepare(QStringLiteral("select rtrim(nbh) from escxx"));
    while (st->step()) {
        const QString n = st->textValue(0).trimmed();
        bool digits = !n.isEmpty() && n.size() <= 10;
        for (QChar c : n)
            digits = digits && c >= u'0' && c <= u'9';
        if (digits) highest = std::max(highest, n.toLongLong());
    }
    // Lets go of the reading statement before the number is reserved on the same database.
    st.reset();
    const qint64 next = reserveNextSerial(db, QStringLiteral("sp_escxx_nbh"), QStringLiteral("escxx"), QString(),
                                          QString(), highest, 9999999999LL);
    DataPacket p;
    p.fields << resultField(QStringLiteral("nbh"), FieldType::String, 10);
    // Five digits is a minimum width: 42 becomes "00042", while 123456 stays as it is.
    p.rows << Row{QStringLiteral("%1").arg(next, 5, 10, QLatin1Char('0'))};
    return p;
}

// A sheet of deals: every row numbered on the server and checked as the editor checks a new deal's
// VIN, written all together or, at the first refused row, not at all.
std::optional<DataPacket> importDeals(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QJsonObject doc = parseDocument(procArgText(args, 0), S("收购信息导入数据无效！"));
    const QString dealer = ctx.dealerOr(doc.value(QStringLiteral("jxsh")).toString());
    const QString operatorName = doc.value(QStringLiteral("czy")).toString().trimmed();
    const QJsonArray rows = doc.value(QStringLiteral("rows")).toArray();
    // The VINs already in a deal not handed over, and those in stock.
    QSet<QString> bought, inStock;
    {
        // The null test is needed because a comparison with null is not true in SQL, so deals
        // without a zt1 would otherwise be missed. Neither this query nor the next filters by
        // dealer, so a VIN held by another dealer is refused as well.
        auto st = db.prepare(QStringLiteral("select rtrim(dph) from esc_jy where zt1 <> '5' or zt1 is null"));
        while (st->step())
            bought.insert(st->textValue(0).trimmed());
    }
    {
        auto st = db.prepare(QStringLiteral("select rtrim(dph) from esc_clkc where zt = '1'"));
        while (st->step())
            inStock.insert(st->textValue(0).trimmed());
    }
    // Month and creation time come from one clock reading, so they agree even when the import runs
    // across the end of a month.
    const QString stamp = Clock::stamp(), month = stamp.left(6);
    const DocumentColumns cols = documentColumns(db, QStringLiteral("esc_jy"));
    // Read once; afterwards each reserved serial is the starting point for the next row.
    qint64 serial = highestDealSerial(db, month, dealer);
    DataPacket out;
    out.fields << resultField(QStringLiteral("zyh"), FieldType::String, 10);
    for (int i = 0; i < rows.size(); ++i) {
        const QString at = S("第%1行：").arg(i + 2); // the sheet's row: the titles stand in row 1
        QJsonObject row = rows.at(i).toObject();
        const QString vin = row.value(QStringLiteral("dph")).toString().trimmed();
        if (vin.isEmpty()) throw ServerError(at + S("底盘号不能为空！"));
        if (bought.contains(vin)) throw ServerError(at + S("该底盘号对应车辆已在仓库，不能再次购入！"));
        if (inStock.contains(vin)) throw ServerError(at + S("该底盘号对应车辆已在仓库，不能再次入库！"));
        serial = reserveNextSerial(db, QStringLiteral("sp_getzyh_esc"), QStringLiteral("esc_jy"), month, dealer, serial,
                                   9999);
        // Serial 12 in month "202403" gives "2024030012", the form highestDealSerial reads back.
        const QString zyh = month + QStringLiteral("%1").arg(serial, 4, 10, QLatin1Char('0'));
        // Inserting into a QJsonObject replaces an existing key, so the values set from here on
        // override whatever the sheet holds under these names.
        row.insert(QStringLiteral("zyh"), zyh);
        row.insert(QStringLiteral("jxsh"), dealer);
        row.insert(QStringLiteral("xjrmc"), operatorName);
        row.insert(QStringLiteral("zyh1"), QStringLiteral("000000"));
        row.insert(QStringLiteral("xjsj"), stamp);
        for (const char* flag : {"sfdy", "fqfk", "ifjqx", "ifsyx"})
            row.insert(QLatin1String(flag), QStringLiteral("0"));
        // State "1" is where a deal starts; from there dealStep can take it to "2" or "0".
        row.insert(QStringLiteral("zt"), QStringLiteral("1"));
        try {
            insertDocumentRow(db, QStringLiteral("esc_jy"), cols, row);
        } catch (const Error& e) {
            // Adds the sheet's row to the message, so the operator can find the refused line.
            throw ServerError(at + e.message());
        }
        // Makes a VIN that stands twice in the sheet fail at its second row, since the set was
        // loaded before any row was written.
        bought.insert(vin);
        out.rows << Row{zyh};
    }
    // Holds one number per imported deal in the order of the sheet; a document without rows gives
    // an answer without rows.
    return out;
}

} // namespace

void registerUsedCarDealProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("wx_esc_cg_zt"), dealStep);
    registry.add(QStringLiteral("sp_escxx_nbh"), listingNumber);
    registry.add(QStringLiteral("sp_esc_cg_import"), importDeals);
}

} // namespace tarvik
