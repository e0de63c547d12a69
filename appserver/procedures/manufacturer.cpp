/*
 * Deletes order plans and vehicle orders, ships transfers, takes waybill vehicles into a dealer's
 * stock, and answers awards, account balances and new short numbers. The handlers that change
 * business tables check the state of the record first and throw ServerError before their first
 * write. Shipping and acceptance also compare the record's dealer with the dealer of the context
 * when one is set. The lookups build their answer with the shared packet helper. Short numbers
 * combine what a table already holds with a serial reservation kept by the docno support.
 */
#include "appserver/procedures/manufacturer.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/docno.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"

namespace tarvik {

namespace {

// A value of blanks alone is refused like an empty one, and the result is trimmed. The handlers
// below use it for their keys, so none of their deletes or updates runs with an empty key.
QString requiredArg(const QVariantList& args, int i, const QString& what) {
    const QString value = procArgText(args, i).trimmed();
    if (value.isEmpty()) throw ServerError(QStringLiteral("%1不能为空。").arg(what));
    return value;
}

std::optional<DataPacket> deleteOrderPlan(ProcedureContext& ctx, const QVariantList& args) {
    const QString zyh = requiredArg(args, 0, QStringLiteral("计划单号"));
    // A plan the office has reviewed meanwhile stays: a normal plan beyond "1", a special one beyond "7".
    const int reviewed = ctx.db.scalar(
        QStringLiteral("select count(*) from dhjhml where zyh = ? and ((rtrim(jhlx) = '正常订货' and "
                       "coalesce(zt, '') > '1') or (rtrim(jhlx) = '特殊订货' and coalesce(zt, '') > '7'))"),
        {zyh}).toInt();
    // States compare as text and null counts as '': a normal plan in state '1' can go, one in '2'
    // can't. An unknown number also counts 0, and the deletes then find nothing.
    if (reviewed > 0) throw ServerError(QStringLiteral("该计划已经被审核过,不能删除."));
    // The dhjhnr rows go first, so the dhjhml row that the check reads is the last to disappear.
    ctx.db.exec(QStringLiteral("delete from dhjhnr where zyh = ?"), {zyh});
    ctx.db.exec(QStringLiteral("delete from dhjhml where zyh = ?"), {zyh});
    return std::nullopt;
}

std::optional<DataPacket> deleteVehicleOrder(ProcedureContext& ctx, const QVariantList& args) {
    const QString xszyh = requiredArg(args, 0, QStringLiteral("销售作业号"));
    // Only an order not sent yet goes; one the manufacturer has taken is withdrawn by its office.
    if (ctx.db.scalar(QStringLiteral("select count(*) from ddml where xszyh = ? and coalesce(zt, '0') <> '0'"),
                      {xszyh}).toInt() > 0)
        throw ServerError(QStringLiteral("该订单已经上传，不能删除。"));
    ctx.db.exec(QStringLiteral("delete from ddnr where xszyh = ?"), {xszyh});
    ctx.db.exec(QStringLiteral("delete from ddml where xszyh = ?"), {xszyh});
    return std::nullopt;
}

// Each row must hold its values in the order of fields, since nothing here matches them by name.
// Text fields get size 20, which the labels and codes put into them must fit.
DataPacket packet(const QList<QPair<QString, FieldType>>& fields, const QList<Row>& rows) {
    DataPacket p;
    for (const auto& [name, type] : fields) {
        FieldDef f;
        f.name = name;
        f.type = type;
        f.size = type == FieldType::String ? 20 : 0;
        p.fields.push_back(f);
    }
    for (const Row& r : rows)
        p.rows.push_back(r);
    return p;
}

// The performance award the manufacturer granted a dealer for a month with a sales company
// (rows of jxs_yjjl); num 0 and amounts 0 when it granted none.
std::optional<DataPacket> performanceAward(ProcedureContext& ctx, const QVariantList& args) {
    const QString company = procArgText(args, 0).trimmed(), dealer = procArgText(args, 1).trimmed(),
                  month = procArgText(args, 2).trimmed();
    std::unique_ptr<Statement> st = ctx.db.prepare(
        QStringLiteral("select coalesce(yjjlf, 0), coalesce(yjjlbl, 0) from jxs_yjjl where rtrim(xsgsdm) = ?1 "
                       "and rtrim(jxsh) = ?2 and rtrim(khyd) = ?3"));
    st->bind(1, company);
    st->bind(2, dealer);
    st->bind(3, month);
    // This row stands when the query finds nothing. A row that exists with zero amounts still
    // answers num 1, so num tells "granted nothing" from "no entry".
    Row row{QVariant(0), QVariant(0.0), QVariant(0.0)};
    if (st->step()) row = Row{QVariant(1), QVariant(st->value(0).toDouble()), QVariant(st->value(1).toDouble())};
    return packet({{QStringLiteral("num"), FieldType::Integer},
                   {QStringLiteral("yjjlf"), FieldType::Float},
                   {QStringLiteral("yjjlbl"), FieldType::Float}},
                  {row});
}

std::optional<DataPacket> accountBalances(ProcedureContext& ctx, const QVariantList& args) {
    const QString dealer = procArgText(args, 0).trimmed(), company = procArgText(args, 1).trimmed();
    // Each pair is the label shown in the answer and the table holding that account. The table
    // name goes into the SQL text, so it comes from this fixed list and not from an argument.
    static const char* const kAccounts[][2] = {
        {"车款往来账", "wlz"},       {"冲减费", "wlz_cjf"},     {"额内广宣费", "wlz_ggf"},
        {"信息奖励", "wlz_khzcf"},   {"终端促销费", "wlz_cxf"}, {"业绩奖励", "wlz_yjjlf"},
        {"网络运营费", "wlz_wlyyf"},
    };
    QList<Row> rows;
    for (const auto& account : kAccounts) {
        const QString table = QString::fromLatin1(account[1]);
        // An absent table gives no row at all, whereas an existing table without an entry for the
        // dealer and company gives a row with 0. Callers should look rows up by label, not by
        // position.
        if (!ctx.db.tableExists(table)) continue;
        // The balance after the latest entry.
        const QVariant ye = ctx.db.scalar(
            QStringLiteral("select coalesce(ye, 0) from %1 where rtrim(jxsh) = ? and rtrim(xsgsdm) = ? "
                           "order by bh desc limit 1")
                .arg(ctx.db.quoteIdentifier(table)),
            {dealer, company});
        rows.push_back(
            Row{QVariant(QString::fromUtf8(account[0])), QVariant(ye.isNull() ? 0.0 : ye.toDouble())});
    }
    return packet({{QStringLiteral("wlz"), FieldType::String}, {QStringLiteral("ye"), FieldType::Float}},
                  rows);
}

// Shipping to a dealer outside the group leaves the vehicles with the transfer for that dealer's
// own acceptance; the transfer itself counts as shipped.
std::optional<DataPacket> shipTransferOutside(ProcedureContext& ctx, const QVariantList& args) {
    const QString zyh = requiredArg(args, 0, QStringLiteral("调拨单号"));
    const QVariant zt = ctx.db.scalar(QStringLiteral("select zt from dbml where zyh = ?"), {zyh});
    // A null zt can mean a missing transfer or a transfer without a state. The count tells them
    // apart, and the second case goes on to be refused as not reviewed.
    if (zt.isNull() &&
        !ctx.db.scalar(QStringLiteral("select count(*) from dbml where zyh = ?"), {zyh}).toInt())
        throw ServerError(QStringLiteral("调拨单不存在：%1").arg(zyh));
    // Only the sending dealer ships its transfer.
    const QString sender =
        ctx.db.scalar(QStringLiteral("select yjxsh from dbml where zyh = ?"), {zyh}).toString().trimmed();
    if (!ctx.dealer.isEmpty() && sender != ctx.dealer.trimmed())
        throw ServerError(QStringLiteral("调拨单%1不是本经销商调出的。").arg(zyh));
    const QString state = zt.toString().trimmed();
    if (state.isEmpty() || state == QLatin1String("0"))
        throw ServerError(QStringLiteral("该调拨单还未审核。"));
    // Only '1' leads to shipping from the usual states: blank and '0' were refused above, and '2'
    // compares greater than '1'. Since shipping sets '2', a repeated call ends here.
    if (state > QLatin1String("1")) throw ServerError(QStringLiteral("该调拨单已经发运。"));
    ctx.db.exec(QStringLiteral("update dbml set zt = '2' where zyh = ?"), {zyh});
    return std::nullopt;
}

// Acceptance runs in a fixed order: find the waybill's dealer, check the rights and the stock,
// mark the vehicle in clmxzk, copy it into jxs_clkc, then count it on the waybill. The checks come
// before any write, and the count must precede the test that closes the waybill.
std::optional<DataPacket> acceptWaybillVehicle(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString ydh = requiredArg(args, 0, QStringLiteral("运单号"));
    const QString dph = requiredArg(args, 1, QStringLiteral("底盘号"));
    const QString stamp = procArgText(args, 2).trimmed(), ysr = procArgText(args, 3).trimmed();
    const QString ck = procArgText(args, 4).trimmed();
    // A score that wasn't passed stays null instead of becoming 0, so the waybill doesn't show a
    // lowest mark nobody gave.
    const QVariant score = args.size() > 5 ? args[5] : QVariant();
    const QString scoreNote = procArgText(args, 6);
    // The join needs both waybill number and dealer to agree, and the dealer is kept exactly as
    // stored, blanks included, because the waybill updates below compare jxsh without trimming.
    const QVariant dealer = db.scalar(
        QStringLiteral("select y.jxsh from clmxzk c join ysxxml y on y.ydh = c.ydh and y.jxsh = c.jxsh "
                       "where rtrim(c.ydh) = ? and rtrim(c.dph) = ?"),
        {ydh, dph});
    if (dealer.isNull()) throw ServerError(QStringLiteral("运单%1中没有车辆%2。").arg(ydh, dph));
    // A dealer accepts only the vehicles of its own waybills.
    if (!ctx.dealer.isEmpty() && dealer.toString().trimmed() != ctx.dealer.trimmed())
        throw ServerError(QStringLiteral("运单%1不是本经销商的运单。").arg(ydh));
    // This also guards the waybill's count: without it, accepting the same vehicle twice would
    // raise yss twice and could close the waybill early.
    if (db.scalar(QStringLiteral("select count(*) from jxs_clkc where rtrim(dph) = ?"), {dph}).toInt() > 0)
        throw ServerError(QStringLiteral("车辆%1已经验收入库。").arg(dph));
    // The first eight characters of the stamp go into rkrq and the whole stamp into rksj, so the
    // stamp must begin with an eight-character date.
    db.exec(QStringLiteral(
                "update clmxzk set zt = '1', rkr = ?, rkrq = ?, rksj = ?, kw = ? where rtrim(dph) = ?"),
            {ysr, stamp.left(8), stamp, ck, dph});
    // The vehicle's data are copied from clmxzk inside the database; only the marks come from the
    // call. ck fills both kw and ck, stamp fills both ysrksj and rksj, and the new stock row
    // starts in state '0'.
    db.exec(
        QStringLiteral(
            "insert into jxs_clkc (jxsh, fgsh, dph, wlh, cx, xh, ys, pzlx, ns, xzj, fdjh, bsxh, hgzh, pch, "
            "jj, xsj, ydh, kw, ck, ysr, ysrksj, rksj, zt, pp) "
            "select c.jxsh, coalesce(c.fgsh, ''), c.dph, c.wlh, c.cx, c.xh, c.ys, c.pzlx, c.ns, c.xzj, "
            "c.fdjh, "
            "c.bsxh, c.hgzh, c.pch, c.jj, c.xsj, c.ydh, ?, ?, ?, ?, ?, '0', c.pp from clmxzk c "
            "where rtrim(c.dph) = ?"),
        {ck, ck, ysr, stamp, stamp, dph});
    // sjddsj keeps the time of the first accepted vehicle, while pf and pfmemo take those of the
    // latest. With cls 3 and yss 2, this makes yss 3, and the next statement then sets the waybill
    // to '2'.
    db.exec(QStringLiteral("update ysxxml set yss = coalesce(yss, 0) + 1, pf = ?, pfmemo = ?, sjddsj = "
                           "coalesce(sjddsj, ?) where rtrim(ydh) = ? and jxsh = ?"),
            {score, scoreNote, stamp, ydh, dealer});
    // The waybill is accepted once every vehicle of it is.
    db.exec(QStringLiteral("update ysxxml set zt = '2' where rtrim(ydh) = ? and jxsh = ? and coalesce(yss, 0) >= "
                           "coalesce(cls, 0)"),
            {ydh, dealer});
    return std::nullopt;
}

// Tables numbered by sp_get_shortzyh: month "yyyymm" and a four-digit serial in the key column.
struct ShortKind {
    // Must be lower-case, since the requested kind is lower-cased before the comparison.
    const char* key;
    const char* table;
    const char* column;
};
constexpr ShortKind kShortKinds[] = {{"tcclml", "tcclml", "zyh"}};

std::optional<DataPacket> shortNumber(ProcedureContext& ctx, const QVariantList& args) {
    // The length 10 is six characters of month plus four digits of serial.
    return singleTextRow(QStringLiteral("zyh"),
                         nextShortNumber(ctx, procArgText(args, 0), procArgText(args, 1).trimmed()), 10);
}

} // namespace

// Reads the highest serial the kind's table already holds for the month and hands it to
// reserveNextSerial together with the limit 9999. Numbers already stored in the table are thus
// taken into account besides earlier reservations.
QString nextShortNumber(ProcedureContext& ctx, const QString& kind, const QString& month) {
    const QString key = kind.trimmed().toLower();
    qint64 highest = 0;
    for (const ShortKind& k : kShortKinds) {
        // An unknown kind or an absent table isn't refused: highest stays 0 and the serial is
        // still reserved under the given key.
        if (key != QLatin1String(k.key) || !ctx.db.tableExists(QLatin1String(k.table))) continue;
        const QString column = ctx.db.quoteIdentifier(QLatin1String(k.column));
        // substr counts from 1, so after a six-character month it reads from position 7:
        // 2024050012 gives "0012", that is 12.
        auto st = ctx.db.prepare(QStringLiteral("select substr(%1, %2, 4) from %3 where %1 like ?")
                                     .arg(column)
                                     .arg(month.size() + 1)
                                     .arg(ctx.db.quoteIdentifier(QLatin1String(k.table))));
        st->bind(1, month + QLatin1Char('%'));
        while (st->step()) {
            bool ok = false;
            const qint64 serial = st->textValue(0).trimmed().toLongLong(&ok);
            // A key whose tail isn't a number is passed over, so it can't disturb the numbering of
            // the others.
            if (ok) highest = std::max(highest, serial);
        }
    }
    const qint64 next =
        reserveNextSerial(ctx.db, QStringLiteral("sp_get_shortzyh"), key, month, QString(), highest, 9999);
    // The serial is padded to four digits, so 13 becomes "0013" and the numbers of a month sort
    // correctly as text.
    return month + QStringLiteral("%1").arg(next, 4, 10, QLatin1Char('0'));
}

void registerManufacturerProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("wx_deldhjh"), deleteOrderPlan);
    registry.add(QStringLiteral("wx_delddml"), deleteVehicleOrder);
    registry.add(QStringLiteral("wx_Get_yjjl"), performanceAward);
    registry.add(QStringLiteral("wx_ysrk"), acceptWaybillVehicle);
    registry.add(QStringLiteral("wx_wlzye"), accountBalances);
    registry.add(QStringLiteral("wx_dbfy"), shipTransferOutside);
    // This entry wraps nextShortNumber, so numbers asked for by name and those drawn by server
    // code come from the same reservation.
    registry.add(QStringLiteral("sp_get_shortzyh"), shortNumber);
}

} // namespace tarvik
