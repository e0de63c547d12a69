/*
 * Moves a sales contract between confirmation, insurance, invoicing and the choice of its vehicle,
 * keeping the prospect, the stock row, the insurance row and the customer archive in step. The
 * handlers load the xsht row through readContract, which refuses an unknown number, and several
 * decide from that copy after they have begun to write, so it holds the values from before the
 * call. Two helpers write the prospect's result and the stock row's holder; booking a different
 * vehicle uses a conditional update of its own. Nothing is kept between calls except in the
 * database.
 */
#include "appserver/procedures/contractflow.h"

#include "appserver/backend/database.h"
#include "appserver/clock.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"
#include "appserver/procedures/procsupport.h"

namespace tarvik {

namespace {


// What a released stock vehicle and a reopened prospect hold instead of a customer.
const QString kEmpty = QStringLiteral("");

// The change secondStamp, to the second.
// Codes arrive padded to their declared width and are stored as the client wrote them.
double number(const QVariantList& args, int i) {
    return i < args.size() && !args[i].isNull() ? args[i].toDouble() : 0.0;
}

// A copy of the contract's fields taken at one moment; later updates of the row do not show in it.
// Nulls arrive as empty strings and a missing level as 0.
struct Contract {
    QString dph, jxsh, gkjdh, cwzt, bxfkfs, dszt;
    int dsjb = 0;
};

// Throws when no contract has the number, so handlers may use the result unchecked. The status
// codes are trimmed again after reading because they are compared with exact texts such as "1" or
// "代收".
Contract readContract(Database& db, const QString& htbh) {
    auto st =
        db.prepare(QStringLiteral("select coalesce(rtrim(dph), ''), coalesce(rtrim(jxsh), ''), "
                                  "coalesce(rtrim(gkjdh), ''), coalesce(cwzt, ''), coalesce(bxfkfs, ''), "
                                  "coalesce(dszt, ''), coalesce(dsjb, 0) from xsht where rtrim(htbh) = ?"));
    st->bind(1, htbh);
    if (!st->step()) throw ServerError(S("销售合同不存在！"));
    Contract c;
    c.dph = st->textValue(0);
    c.jxsh = st->textValue(1);
    c.gkjdh = st->textValue(2);
    c.cwzt = st->textValue(3).trimmed();
    c.bxfkfs = st->textValue(4).trimmed();
    c.dszt = st->textValue(5).trimmed();
    c.dsjb = int(st->intValue(6));
    return c;
}

// The contract's prospect takes a result.
void setProspect(Database& db, const QString& jxsh, const QString& zyh, const QString& zhjg,
                 const QString& htbh, const QString& qyrq) {
    // The prospect is found by dealer and number together, and its contract number and signing
    // date are always overwritten: confirming fills them, withdrawing passes empty texts to clear
    // them.
    db.exec(QStringLiteral("update jxs_gkjd set zhjg = ?, htbh = ?, qyrq = ?, UpdateRQ = ? "
                           "where rtrim(jxsh) = ? and rtrim(zyh) = ?"),
            {zhjg, htbh, qyrq, secondStamp(), jxsh, zyh});
}

// The stock row of a vehicle changes state and holder (an empty holder releases it).
void setStockVehicle(Database& db, const QString& dph, const char* zt, const QVariant& xsy,
                     const QVariant& yhmc, const QVariant& qyrq) {
    // Sets the state whatever it was before, so it suits releasing a vehicle or renewing a booking
    // the contract already has. Taking a free vehicle needs the test on the old state that
    // changeVehicle makes itself.
    db.exec(QStringLiteral("update jxs_clkc set zt = ?, xsy = ?, yhmc = ?, qyrq = ? where rtrim(dph) = ?"),
            {QString::fromLatin1(zt), xsy, yhmc, qyrq, dph});
}

// Marks the contract confirmed and its prospect won, then starts or resumes the approval. When the
// dealer has no approval flow or the stage is not set up, the confirmation stands alone and dszt
// is not touched.
std::optional<DataPacket> confirm(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString jxsh = argCode(args, 0), htbh = argCode(args, 1), gkjdh = argCode(args, 2);
    const QString qyrq = argCode(args, 3), qrr = procArgText(args, 4), qrsj = argCode(args, 5);
    // Read before the first write: the approval part below sets dszt to "1", and after that a
    // contract sent back could no longer be recognised by its "2".
    const Contract before = readContract(db, htbh);
    db.exec(QStringLiteral("update xsht set zt = '1', qrr = ?, qrsj = ?, UpdateRQ = ? where rtrim(htbh) = ?"),
            {qrr, qrsj, secondStamp(), htbh});
    setProspect(db, jxsh, gkjdh, S("已成交"), htbh, qyrq);

    // Approval: only for dealers that run the approval flow and when the flow has the stage.
    const bool flow = db.scalar(QStringLiteral("select count(*) from jxs_cssz where rtrim(jxsh) = ? and bh = "
                                               "'SHLC'"),
                                {jxsh})
                          .toInt() > 0;
    const QString lb = S("销售"), nr = S("订单确认");
    if (!flow ||
        db.scalar(QStringLiteral("select count(*) from shszb where lb = ? and nr = ?"), {lb, nr}).toInt() ==
            0)
        return std::nullopt;
    // A contract that has no level yet starts at 1; one that was sent back at level 2 looks for
    // the approver of level 2 again.
    const int level = before.dsjb == 0 ? 1 : before.dsjb;
    auto st =
        db.prepare(QStringLiteral("select shjs, shjb, shzw from shszb where lb = ? and nr = ? and shjb = ? "
                                  "order by bh"));
    st->bind(1, lb);
    st->bind(2, nr);
    st->bind(3, level);
    // The approver with the lowest bh at this level takes the contract. If the level has no row,
    // the waiting fields keep their old values and the confirmation still counts.
    if (st->step()) {
        const QVariant shjs = st->value(0), shjb = st->value(1), shzw = st->value(2);
        st.reset();
        db.exec(QStringLiteral("update xsht set dsr = ?, dsjb = ?, dszw = ?, dszt = '1', dshj = ? "
                               "where rtrim(htbh) = ?"),
                {shjs, shjb, shzw, nr, htbh});
    } else {
        st.reset();
    }
    // A contract sent back ("2") comes again ("4"): the open record of its level shows who resent it.
    if (before.dszt == QLatin1String("2")) {
        // Has to follow the update above, which may just have written "1". For a contract sent
        // back at level 2, dszt goes from "2" to "1" to "4", and the open record of level 2 gets
        // the name and time of the confirmation.
        db.exec(QStringLiteral("update xsht set dszt = '4' where rtrim(htbh) = ?"), {htbh});
        db.exec(QStringLiteral("update shjlb set xgr = ?, xgsj = ? where bh = ? and lb = ? and shnr = ? and "
                               "zt = '2' and shjb = ?"),
                {qrr, qrsj, htbh, lb, nr, level});
    }
    return std::nullopt;
}

// The insurance profit from the actual premiums and the agency's rates.
const char* const kInsuranceProfit =
    "update xsht set bxlr = round(cast((coalesce(sjbxf, 0) * coalesce(syxfl, 0) + coalesce(sjqtx, 0) * "
    "coalesce(qtxfl, 0) + coalesce(sjjqx, 0) * coalesce(jqxfl, 0)) / 100.0 - coalesce(bxcb, 0) as numeric), "
    "2) "
    "where rtrim(htbh) = ?";

// Confirms the policy, adjusts the customer's balance by the change in premium, and then copies
// the policy's figures into the contract. Which columns are moved depends on cwzt: "1" fills the
// planned figures, "2" the actual ones.
std::optional<DataPacket> confirmInsurance(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString bdhm = argCode(args, 0), htbh = argCode(args, 1), bxrq = argCode(args, 3);
    const double sjbxf = number(args, 2);
    const Contract c = readContract(db, htbh);
    db.exec(
        QStringLiteral("update bxdl set zt = '1', UpdateRQ = ? where rtrim(bdhm) = ? and rtrim(htbh) = ?"),
        {secondStamp(), bdhm, htbh});

    // A premium the dealer collects moves what the customer owes or gets back.
    if (c.bxfkfs == S("代收")) {
        // Only the difference to the premium already in the contract is booked: with bxfhj 3000
        // and a new premium of 3200, ygzje and qkje both rise by 200. This must happen before the
        // copying below replaces bxfhj.
        if (c.cwzt == QLatin1String("1"))
            db.exec(QStringLiteral("update xsht set ygzje = coalesce(ygzje, 0) + ? - coalesce(bxfhj, 0), "
                                   "qkje = coalesce(qkje, 0) + ? - coalesce(bxfhj, 0), UpdateRQ = ? "
                                   "where rtrim(htbh) = ?"),
                    {sjbxf, sjbxf, secondStamp(), htbh});
        else if (c.cwzt == QLatin1String("2")) {
            // Here the old premium is the contract's sjbxf column, not the argument of the same
            // name. While it is still null it counts as 0, so the first confirmation adds the full
            // premium to sjzje and tkje.
            db.exec(QStringLiteral("update xsht set sjzje = coalesce(sjzje, 0) + ? - coalesce(sjbxf, 0), "
                                   "tkje = coalesce(tkje, 0) + ? - coalesce(sjbxf, 0), UpdateRQ = ? "
                                   "where rtrim(htbh) = ?"),
                    {sjbxf, sjbxf, secondStamp(), htbh});
            db.exec(QString::fromLatin1(kInsuranceProfit), {htbh});
        }
    }

    // The contract's insurance row: the confirmed policy, or another of the contract.
    const QString row =
        QStringLiteral("(select %1 from bxdl b where rtrim(b.htbh) = rtrim(xsht.htbh) "
                       "order by case when rtrim(b.bdhm) = ? then 0 else 1 end, b.bdhm limit 1)");
    // The column name becomes part of the SQL text and cannot be bound, so pass only literals from
    // this function. If a contract has policies A1 and B2 and B2 is confirmed, B2 sorts first; if
    // the given number matches none, A1 is taken.
    auto from = [&](const char* column) { return row.arg(QString::fromLatin1(column)); };
    QStringList sets;
    QVariantList values;
    // Each copied column has its own subselect with one placeholder, so bdhm is appended once per
    // call. Adding to sets without adding to values would shift the parameters after it.
    auto copy = [&](const char* target, const char* source) {
        sets << QString::fromLatin1(target) + QStringLiteral(" = ") + from(source);
        values << bdhm;
    };
    if (c.cwzt == QLatin1String("1")) {
        for (const char* f : {"cbgs"})
            copy(f, f);
        // The names differ between the two tables here: the contract keeps the policy's jqx in
        // ylf, and further down its ss in bxfhj.
        copy("ylf", "jqx");
        for (const char* f : {"ccs", "csx", "csryzrx", "dszzrx", "dqx", "blpsx", "cshhx", "bjmpx", "bxbzj",
                              "ybsr", "zrssx", "hsjx", "ssx", "sjx", "bxcb", "bxyhr", "bxyhje"})
            copy(f, f);
        copy("bxfhj", "ss");
        copy("bxf", "bxf");
        copy("qtx", "qtx");
    } else if (c.cwzt == QLatin1String("2")) {
        copy("sjjqx", "jqx");
        copy("sjccs", "ccs");
        copy("sjcsryzrx", "csryzrx");
        copy("sjbxbzj", "bxbzj");
        copy("sjybsr", "ybsr");
        copy("sjbxf", "ss");
        copy("sjsyx", "bxf");
        copy("sjqtx", "qtx");
    } else {
        // With any other cwzt the contract row stays unchanged, including its bx mark; only the
        // policy's state was set above.
        return std::nullopt;
    }
    sets << QStringLiteral("bx = '1'") << QStringLiteral("bxrq = ?") << QStringLiteral("UpdateRQ = ?");
    // The order must match the finished statement: one bdhm per copied column, then bxrq, the
    // stamp, and htbh for the condition. With cwzt "2" there are eight copies and so eleven
    // values.
    values << bxrq << secondStamp() << htbh;
    db.exec(QStringLiteral("update xsht set %1 where rtrim(htbh) = ?").arg(sets.join(u", ")), values);
    // Runs after the copy so that it uses the new premiums. For example, sjbxf 3000 at 10 percent,
    // sjjqx 950 at 4 percent, no sjqtx and a bxcb of 100 give 300 + 38 - 100 = 238.
    if (c.cwzt == QLatin1String("2")) db.exec(QString::fromLatin1(kInsuranceProfit), {htbh});
    return std::nullopt;
}

std::optional<DataPacket> withdrawConfirmation(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString htbh = argCode(args, 0);
    const Contract c = readContract(db, htbh);
    db.exec(QStringLiteral("update xsht set zt = '0', UpdateRQ = ? where rtrim(htbh) = ?"), {secondStamp(), htbh});
    // Dealer and prospect number come from the contract row, since the client sends only the
    // contract number. The prospect is open again and no longer points to a contract.
    setProspect(db, c.jxsh, c.gkjdh, S("待定"), kEmpty, kEmpty);
    db.exec(QStringLiteral("update jxs_clkc set zt = '0' where rtrim(dph) = ?"), {c.dph});
    return std::nullopt;
}

std::optional<DataPacket> recordReturnInvoice(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString htbh = argCode(args, 0);
    const QString fph = procArgText(args, 1), kprq = argCode(args, 4), url = procArgText(args, 6);
    const Contract c = readContract(db, htbh);
    // Unlike wx_htkp this leaves the contract's state alone and starts no approval, so it can be
    // called at a later stage. An amount that is missing is stored as 0 here, not as null.
    db.exec(QStringLiteral(
                "update xsht set fph = ?, fplx = ?, kpr = ?, kprq = ?, kpje = ?, url = ?, UpdateRQ = ? "
                "where rtrim(htbh) = ?"),
            {fph, procArgText(args, 2), procArgText(args, 3), kprq, number(args, 5), url, secondStamp(), htbh});
    // The archive follows only when the vehicle has exactly one.
    if (!c.dph.isEmpty() &&
        db.scalar(QStringLiteral("select count(*) from khda where rtrim(dph) = ?"), {c.dph}).toInt() == 1)
        db.exec(
            QStringLiteral("update khda set kpdj = ?, kprq = ?, url2 = ?, UpdateRQ = ? where rtrim(dph) = ?"),
            {fph, kprq, url, secondStamp(), c.dph});
    return std::nullopt;
}

std::optional<DataPacket> changeVehicle(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString htbh = argCode(args, 0), oldDph = argCode(args, 1), newDph = argCode(args, 9);
    // Called only for its refusal of an unknown contract; the fields are not needed. It also lets
    // the select further down step once without a check.
    readContract(db, htbh);
    db.exec(QStringLiteral("update xsht set gclx = ?, ck = ?, cx = ?, xh = ?, wlh = ?, cpms = ?, clys = ?, "
                           "fdjh = ?, dph = ?, hgzh = ?, UpdateRQ = ? where rtrim(htbh) = ?"),
            {S("现车"), number(args, 2), procArgText(args, 3), procArgText(args, 4), procArgText(args, 5),
             procArgText(args, 6), procArgText(args, 7), procArgText(args, 8), newDph, procArgText(args, 10),
             secondStamp(), htbh});
    // The old vehicle goes back to stock first, so that keeping the same vehicle keeps it booked.
    if (!oldDph.isEmpty() && oldDph != newDph) setStockVehicle(db, oldDph, "0", kEmpty, kEmpty, kEmpty);
    // Salesperson, customer and signing date are read back from the contract, which the update
    // above did not change in these columns, to be written to the stock row as its holder.
    auto st = db.prepare(QStringLiteral("select xsy, yhmc, qyrq from xsht where rtrim(htbh) = ?"));
    st->bind(1, htbh);
    st->step();
    const QVariant xsy = st->value(0), yhmc = st->value(1), qyrq = st->value(2);
    st.reset();
    // The same vehicle is normally already in state "1", so the free-only update below would
    // refuse it; here the booking is simply written again.
    if (newDph == oldDph) {
        setStockVehicle(db, newDph, "1", xsy, yhmc, qyrq);
        return std::nullopt;
    }
    // Another vehicle is booked only while it is free: of two workstations choosing it at once,
    // the second is refused and keeps its contract as it was.
    const qint64 booked = db.exec(QStringLiteral("update jxs_clkc set zt = '1', xsy = ?, yhmc = ?, qyrq = ? "
                                                 "where rtrim(dph) = ? and zt = '0'"),
                                  {xsy, yhmc, qyrq, newDph});
    // No updated row has two meanings. If the vehicle has a stock row, it is not free and the
    // change is refused, which must also roll back the contract update and the old vehicle's
    // release. If it has none, the contract keeps the vehicle without a booking.
    if (booked == 0 &&
        db.scalar(QStringLiteral("select count(*) from jxs_clkc where rtrim(dph) = ?"), {newDph}).toInt() > 0)
        throw ServerError(S("该车辆已建立销售合同，请选择其它车辆。"));
    return std::nullopt;
}

std::optional<DataPacket> releaseVehicle(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString htbh = argCode(args, 0);
    // The vehicle number has to be read before the update, which clears it in the contract;
    // afterwards there would be no way to tell which stock row to release.
    const Contract c = readContract(db, htbh);
    db.exec(
        QStringLiteral("update xsht set gclx = ?, dph = '', fdjh = '', UpdateRQ = ? where rtrim(htbh) = ?"),
        {S("订车"), secondStamp(), htbh});
    if (!c.dph.isEmpty()) setStockVehicle(db, c.dph, "0", kEmpty, kEmpty, kEmpty);
    return std::nullopt;
}

} // namespace

// The names on the left are what clients call and the only link to the handlers, which are local
// to this unit. Renaming a handler is free, while renaming an entry changes what callers must
// send.
void registerContractFlowProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("wx_htqr"), confirm);
    registry.add(QStringLiteral("wx_htbx"), confirmInsurance);
    registry.add(QStringLiteral("wx_xshtcx"), withdrawConfirmation);
    registry.add(QStringLiteral("wx_htyckp"), recordReturnInvoice);
    registry.add(QStringLiteral("wx_htxc"), changeVehicle);
    registry.add(QStringLiteral("wx_xsht_td"), releaseVehicle);
}

} // namespace tarvik
