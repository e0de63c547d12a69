/*
 * Hands a sold used car over to its buyer and draws document numbers for deals and prospects. The
 * hand-over makes its checks first and then changes prospect, deal, stock and vehicle record one
 * after the other. A number draw picks a series from flag and kind, finds the highest serial
 * already in that table and lets the shared reservation choose the next one. The function that
 * names the numbered table has to choose as the draw itself does.
 */
#include "appserver/procedures/usedcars.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/docno.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"

namespace tarvik {

namespace {

std::optional<DataPacket> handOverUsedCar(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString jxsh = argCode(args, 0), zyh = argCode(args, 1);
    auto st = db.prepare(QStringLiteral("select coalesce(zt1, ''), rtrim(coalesce(dph, '')), "
                                        "rtrim(coalesce(kh_zyh1, '')) from esc_jy where rtrim(jxsh) = ?1 and "
                                        "rtrim(zyh) = ?2"));
    st->bind(1, jxsh);
    st->bind(2, zyh);
    // A deal that doesn't exist is refused with the same message as one in another state.
    if (!st->step() || st->textValue(0).trimmed() != QLatin1String("3"))
        throw ServerError(QStringLiteral("此销售单未处理已确认状态！"));
    const QString dph = st->textValue(1), prospect = st->textValue(2);
    // The texts are copied out before this releases the statement; the later statements use only
    // the copies.
    st.reset();
    const QVariantList car{jxsh, dph};
    if (db.scalar(QStringLiteral("select count(*) from esc_clkc where rtrim(jxsh) = ?1 and rtrim(dph) = ?2"),
                  car)
            .toInt() == 0)
        throw ServerError(QStringLiteral("库存中不存在此车辆！"));

    // The number of updated rows isn't checked, so a deal whose prospect isn't found is still
    // handed over.
    db.exec(QStringLiteral("update esc_jxs_gkjd set zhjg = ?3 where rtrim(jxsh) = ?1 and rtrim(zyh) = ?2"),
            {jxsh, prospect, QStringLiteral("已成交")});
    db.exec(QStringLiteral("update esc_jy set zt1 = '5' where rtrim(jxsh) = ?1 and rtrim(zyh) = ?2"),
            {jxsh, zyh});
    // The stock row goes, while the vehicle record stays and only changes its state. A second
    // hand-over of the deal fails at the first check, since zt1 is now "5".
    db.exec(QStringLiteral("delete from esc_clkc where rtrim(jxsh) = ?1 and rtrim(dph) = ?2"), car);
    db.exec(QStringLiteral("update esc_clmxzk set zt = '3' where rtrim(jxsh) = ?1 and rtrim(dph) = ?2"), car);
    return std::nullopt;
}

// The highest serial of `width` digits after the prefix among the dealer's numbers of the table.
qint64 highestSerial(Database& db, const char* table, const QString& prefix, const QString& dealer,
                     int width) {
    // With prefix "202405" and width 4, "2024050012" counts as 12, while "202405012" and
    // "20240500A2" are skipped. The answer is 0 when nothing fits. The table name is pasted into
    // the text because a name can't be bound as a parameter.
    auto st = db.prepare(QStringLiteral("select rtrim(zyh) from %1 where rtrim(jxsh) = ?1 and substr(zyh, 1, "
                                        "%2) = ?2")
                             .arg(QLatin1String(table))
                             .arg(prefix.size()));
    st->bind(1, dealer);
    st->bind(2, prefix);
    qint64 highest = 0;
    while (st->step()) {
        const QString serial = st->textValue(0).mid(prefix.size());
        bool digits = serial.size() == width;
        for (QChar c : serial)
            digits = digits && c.isDigit();
        if (digits) highest = std::max(highest, serial.toLongLong());
    }
    return highest;
}

// The flag of sp_getzyh_esc: "0" (the default) a deal's number, "1" a prospect's.
QString usedCarNumberFlag(const QVariantList& args) {
    return args.size() > 3 ? argCode(args, 3) : QStringLiteral("0");
}

// The prospects a "1" draw of the kind numbers; null for another kind.
const char* usedCarProspectTable(const QString& kind) {
    return kind == QLatin1String("esc_gkjd_cg")   ? "esc_jxs_gkjd_sg"
           : kind == QLatin1String("esc_gkjd_xs") ? "esc_jxs_gkjd"
                                                  : nullptr;
}

// The documents a draw of sp_getzyh_esc numbers: a deal number (whatever kind is named) is one of the
// deals' series, a prospect number its kind's prospects'.
QString usedCarNumberedTable(const QVariantList& args) {
    // Keep these branches in step with usedCarNumber: a combination that draws no number there
    // gives an empty table name here.
    const QString flag = usedCarNumberFlag(args);
    if (flag == QLatin1String("0")) return QStringLiteral("esc_jy");
    const char* prospects = usedCarProspectTable(argCode(args, 0));
    return flag == QLatin1String("1") && prospects ? QString::fromLatin1(prospects) : QString();
}

std::optional<DataPacket> usedCarNumber(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    // Callers pass a date: its year and month count.
    // The numbers are always the session's dealer's.
    const QString kind = argCode(args, 0), month = argCode(args, 1).left(6), dealer = ctx.dealerOr(argCode(args, 2));
    const QString flag = usedCarNumberFlag(args);
    QString number;
    if (flag == QLatin1String("0")) {
        // A serial of 13 for "202405" becomes "2024050013". The ceiling 9999 matches the four
        // digits that highestSerial looks for; a longer serial would be overlooked by it.
        const qint64 next =
            reserveNextSerial(db, QStringLiteral("sp_getzyh_esc"), QStringLiteral("esc_jy"), month, dealer,
                              highestSerial(db, "esc_jy", month, dealer, 4), 9999);
        number = month + QStringLiteral("%1").arg(next, 4, 10, QLatin1Char('0'));
    } else if (const char* table = usedCarProspectTable(kind); flag == QLatin1String("1") && table) {
        // "202405" gives the prefix "G2405", and with five digits the number again has ten
        // characters. The series is reserved under the kind, so purchase and sales prospects count
        // separately.
        const QString prefix = QLatin1Char('G') + month.mid(2, 4);
        const qint64 next = reserveNextSerial(db, QStringLiteral("sp_getzyh_esc"), kind, prefix, dealer,
                                              highestSerial(db, table, prefix, dealer, 5), 99999);
        number = prefix + QStringLiteral("%1").arg(next, 5, 10, QLatin1Char('0'));
    }
    DataPacket p;
    p.fields << resultField(QStringLiteral("zyh"), FieldType::String, 10);
    // An unknown flag or kind isn't refused: the caller gets one row holding null and must test
    // for it.
    p.rows << Row{number.isEmpty() ? QVariant() : QVariant(number)};
    return p;
}

} // namespace

void registerUsedCarProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("sp_esc_xsht_htjc"), handOverUsedCar);
    registry.addNumberDraw(QStringLiteral("sp_getzyh_esc"), usedCarNumber, usedCarNumberedTable);
}

} // namespace tarvik
