#include "appserver/procedures/receipts.h"

#include "appserver/backend/database.h"
#include "appserver/clock.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"

namespace tarvik {

namespace {


// The change secondStamp, to the second.
// The next receipt number of the dealer and month, with its prefix letter: drawn by the same
// reserving procedure the client calls, inside this transaction.
QString nextReceiptNo(ProcedureContext& ctx, const QString& yymm, const QString& jxsh, QChar prefix) {
    static const ProcedureRegistry numbers = [] {
        ProcedureRegistry r;
        registerDocumentNumberProcedures(r);
        return r;
    }();
    const Procedure* getDdh = numbers.find(QStringLiteral("sp_getddh"));
    const std::optional<DataPacket> row = (*getDdh)(ctx, {QStringLiteral("htsk"), yymm, jxsh});
    if (!row || row->rows.isEmpty()) throw ServerError(S("生成流水号失败，请检查网络。"));
    return QString(prefix) + row->rows.first().value(0).toString().trimmed();
}

// One payout per source row; the source rows are read first, then written.
struct Payout {
    QVariant htbh, pzh, zy, zcje, czy, fgsh, fkr;
};

void insertPayouts(ProcedureContext& ctx, const QString& jxsh, const QString& yymm, const QString& fklb,
                   const QString& czymc, const QString& fksj, const QVector<Payout>& rows) {
    for (const Payout& p : rows) {
        const QString zyh = nextReceiptNo(ctx, yymm, jxsh, u'S');
        ctx.db.exec(
            QStringLiteral("insert into htsk (zyh, jxsh, htbh, pzh, zy, fksj, fklb, fkfs, zcje, skr, "
                           "czy, fgsh, fkr, zt) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '1')"),
            {zyh, jxsh, p.htbh, p.pzh, p.zy, fksj, fklb, S("现金"), p.zcje, czymc, p.czy, p.fgsh, p.fkr});
    }
}

QVector<Payout> readPayouts(Database& db, const QString& sql, const QVariantList& values) {
    QVector<Payout> rows;
    auto st = db.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        st->bind(i + 1, values[i]);
    while (st->step()) {
        // The source key goes into a text column whatever its own type (bxdl.bh is a number).
        const QVariant key = st->value(1).isNull() ? QVariant() : QVariant(st->textValue(1).trimmed());
        rows.append({st->value(0), key, st->value(2), st->value(3), st->value(4), st->value(5), st->value(6)});
    }
    return rows;
}

// A payout derived from other records: the earlier payout of the same source key goes, then one
// receipt per source row. keyColumn is the htsk column that holds the source key.
std::optional<DataPacket> derivedPayout(ProcedureContext& ctx, const QVariantList& args, const char* fklbUtf8,
                                        const char* keyColumn, const QString& sourceSql) {
    const QString jxsh = argCode(args, 0), key = argCode(args, 1), yymm = argCode(args, 2);
    const QString fklb = S(fklbUtf8);
    ctx.db.exec(QStringLiteral("delete from htsk where jxsh = ? and %1 = ? and fklb = ?")
                    .arg(QLatin1String(keyColumn)),
                {jxsh, key, fklb});
    const QVector<Payout> rows = readPayouts(ctx.db, sourceSql, {jxsh, key});
    insertPayouts(ctx, jxsh, yymm, fklb, procArgText(args, 3), argCode(args, 4), rows);
    return std::nullopt;
}

std::optional<DataPacket> insuranceRebate(ProcedureContext& ctx, const QVariantList& args) {
    return derivedPayout(ctx, args, "保险返还", "pzh",
                         QStringLiteral("select htbh, bh, dph, bxfh, xsy, fgsh, tbr from bxdl "
                                        "where jxsh = ? and cast(bh as varchar(20)) = ?"));
}

std::optional<DataPacket> referralFee(ProcedureContext& ctx, const QVariantList& args) {
    return derivedPayout(ctx, args, "转介绍费支出", "zy",
                         QStringLiteral("select htbh, null, dph, jsfy, xsy, fgsh, jsr from khda "
                                        "where jxsh = ? and rtrim(dph) = ?"));
}

std::optional<DataPacket> returnRefund(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString jxsh = argCode(args, 0), htbh = argCode(args, 1), zyh = argCode(args, 2),
                  fksj = argCode(args, 3);
    const QString czymc = procArgText(args, 6);
    auto st = db.prepare(QStringLiteral("select coalesce(sjzje, 0), coalesce(yszje, 0), dph, yhmc, fgsh, "
                                        "coalesce(rtrim(zt), '') from xsht where jxsh = ? and rtrim(htbh) = ?"));
    st->bind(1, jxsh);
    st->bind(2, htbh);
    if (!st->step()) throw ServerError(S("销售合同不存在！"));
    const double sjzje = st->value(0).toDouble(), yszje = st->value(1).toDouble();
    const QVariant dph = st->value(2), yhmc = st->value(3), fgsh = st->value(4);
    // Only a returned vehicle (已退车, "5") is refunded, and once: a contract refunded already ("6"),
    // still running or delivered is refused, however the call reached the server.
    const bool returned = st->value(5).toString() == QLatin1String("5");
    st.reset();
    if (!returned) throw ServerError(S("该合同不是已退车状态，不能退车退款！"));
    const double amount = sjzje != 0 ? sjzje : yszje;
    if (amount == 0) throw ServerError(S("退款的金额为零，请检查。"));
    db.exec(QStringLiteral("insert into htsk (zyh, jxsh, htbh, pzh, zy, fksj, fklb, fkfs, zcje, skr, czy, "
                           "fgsh, fkr, memo) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {zyh, jxsh, htbh, dph, procArgText(args, 4).trimmed(), fksj, S("退车-退款"), S("转账"), amount,
             yhmc, czymc, fgsh, czymc, procArgText(args, 5).trimmed()});
    db.exec(QStringLiteral("update xsht set zt = '6', UpdateRQ = ? where jxsh = ? and rtrim(htbh) = ?"),
            {secondStamp(), jxsh, htbh});
    return std::nullopt;
}

} // namespace

void registerReceiptProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("wx_htsk_bxfh"), insuranceRebate);
    registry.add(QStringLiteral("wx_htsk_jsf"), referralFee);
    registry.add(QStringLiteral("wx_htsk_tk"), returnRefund);
}

} // namespace tarvik
