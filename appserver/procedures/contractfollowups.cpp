/*
 * Carries out the steps that follow a signed sales contract: the accessory sale record, discount
 * requests, the copy of a handed-over vehicle into the after-sales tables, the check of a return
 * attachment and the removal of a fleet application. Each handler takes its values by position,
 * makes its own tests first and throws ServerError with the operator's message before it writes.
 * The two discount handlers meet in yhsh: fileDiscountRequest leaves a row with zt '0',
 * approveDiscount turns it to '1' and carries the amount into xsht. Only fileDiscountRequest
 * answers a row.
 */
#include "appserver/procedures/contractfollowups.h"

#include "appserver/procedures/archiveupload.h"
#include "appserver/backend/database.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"

namespace tarvik {

namespace {

std::optional<DataPacket> createAccessorySale(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString jxsh = argCode(args, 0), fgsh = argCode(args, 1), htbh = argCode(args, 2);
    if (db.scalar(QStringLiteral("select count(*) from xsht where rtrim(jxsh) = ? and rtrim(htbh) = ?"),
                  {jxsh, htbh})
            .toInt() == 0)
        throw ServerError(S("销售合同不存在！"));
    // A repeated call ends here without an error and without a second row. The coalesce lets a row
    // whose fc is null match an empty branch code.
    if (db.scalar(QStringLiteral("select count(*) from t_xs where rtrim(fwzh) = ? and coalesce(rtrim(fc), '') = ? "
                                 "and rtrim(xshtbh) = ?"),
                  {jxsh, fgsh, htbh})
            .toInt() > 0)
        return std::nullopt;
    // The sale number is derived from the contract number, so contract 2405000012 gives
    // XS2405000012 and no serial has to be drawn.
    db.exec(QStringLiteral("insert into t_xs (fwzh, pjshbz, fc, xshtbh, xsdh) values (?, '0', ?, ?, ?)"),
            {jxsh, fgsh, htbh, QStringLiteral("XS") + htbh});
    return std::nullopt;
}

// An argument that is absent from the list or null counts as 0.0, so callers may leave out
// trailing amounts.
double followUpAmount(const QVariantList& args, int i) {
    return i < args.size() && !args[i].isNull() ? args[i].toDouble() : 0.0;
}

// Gives the argument's text untrimmed; an absent or null one becomes a null QString, so that every
// placeholder of the statement still gets a value.
QVariant followUpText(const QVariantList& args, int i) {
    return i < args.size() && !args[i].isNull() ? QVariant(args[i].toString()) : QVariant(QString());
}

// Files the request only for a contract the dealer has, and answers the number that
// approveDiscount later needs to find the row again.
std::optional<DataPacket> fileDiscountRequest(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString jxsh = argCode(args, 0), htbh = argCode(args, 1);
    if (db.scalar(QStringLiteral("select count(*) from xsht where rtrim(jxsh) = ? and rtrim(htbh) = ?"),
                  {jxsh, htbh})
            .toInt() == 0)
        throw ServerError(S("销售合同不存在！"));
    // The contract's next number, drawn inside the write transaction so that two requests at once
    // get two numbers.
    const int bh =
        db.scalar(QStringLiteral("select coalesce(max(bh), 0) from yhsh where rtrim(jxsh) = ? and rtrim(htbh) = ?"),
                  {jxsh, htbh})
            .toInt() +
        1;
    // The row starts with zt '0', which approveDiscount still accepts. A missing level (argument
    // 8) stays null instead of becoming 0, unlike a missing amount.
    db.exec(QStringLiteral("insert into yhsh (htbh, bh, jxsh, lb, je, sqr, sqrq, sqnr, zt, shzw, shjb) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, '0', ?, ?)"),
            {htbh, bh, jxsh, followUpText(args, 2), followUpAmount(args, 3), followUpText(args, 4), argCode(args, 5), followUpText(args, 6),
             followUpText(args, 7), args.size() > 8 && !args[8].isNull() ? QVariant(args[8].toInt()) : QVariant()});
    DataPacket p;
    p.fields = {resultField(QStringLiteral("bh"), FieldType::Integer)};
    p.rows.append(Row{QVariant(bh)});
    return p;
}

// Decides one request, found by dealer, contract and number, and writes the decision to the
// request and then to the contract. Both updates belong together: with only the first, the request
// would count as decided while the contract kept its old discount.
std::optional<DataPacket> approveDiscount(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString jxsh = argCode(args, 0), htbh = argCode(args, 1);
    // A missing number becomes 0, which matches no request numbered by fileDiscountRequest, since
    // that starts at 1; the call then ends in the "not found" message.
    const int bh = args.size() > 2 ? args[2].toInt() : 0;
    auto st = db.prepare(
        QStringLiteral("select coalesce(zt, '') from yhsh where rtrim(jxsh) = ? and rtrim(htbh) = ? and bh = ?"));
    st->bind(1, jxsh);
    st->bind(2, htbh);
    st->bind(3, bh);
    if (!st->step()) throw ServerError(S("找不到该优惠申请信息，请核对信息。"));
    // Only a zt of exactly "1" after trimming blocks the decision; null, blank and "0" are all
    // still open.
    if (st->textValue(0).trimmed() == QLatin1String("1")) throw ServerError(S("该优惠申请信息已经审批。"));
    // Releases the select before the same table is updated; its value has been read by now.
    st.reset();
    // A missing amount is stored as 0 here and in the contract.
    const double spje = followUpAmount(args, 3);
    const QString shr = procArgText(args, 6);
    db.exec(QStringLiteral("update yhsh set spje = ?, shyj = ?, shjg = ?, shr = ?, shsj = ?, zt = '1' "
                           "where rtrim(jxsh) = ? and rtrim(htbh) = ? and bh = ?"),
            {spje, followUpText(args, 4), argCode(args, 5), shr, argCode(args, 7), jxsh, htbh, bh});
    // The approved amount is the contract's discount, whatever the decision.
    db.exec(QStringLiteral("update xsht set yhr = ?, yhje = ? where rtrim(jxsh) = ? and rtrim(htbh) = ?"),
            {shr, spje, jxsh, htbh});
    return std::nullopt;
}

// The vehicle of a handover into the after-sales store: earlier vehicle rows of the chassis at the
// station are marked deleted, a new customer and vehicle pair is numbered and inserted from the
// customer archive.
std::optional<DataPacket> copyHandoverToAfterSales(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString fwzh = argCode(args, 0), fc = argCode(args, 1), dph = argCode(args, 2), jxsh = argCode(args, 3);
    const QString garage = procArgText(args, 4), next = argCode(args, 5);
    // Both inserts below select from this archive row, so without it they would add nothing and
    // report no error. The test stands before the delete so that a refused call leaves the old
    // vehicle row alone.
    if (db.scalar(QStringLiteral("select count(*) from khda where rtrim(dph) = ? and rtrim(jxsh) = ?"), {dph, jxsh})
            .toInt() == 0)
        throw ServerError(S("该车辆没有客户档案！"));
    // The store keeps one vehicle row per chassis: the station's earlier row gives way to the new
    // owner's (its customer row stays); a row of another station is not this one's to replace.
    if (db.scalar(QStringLiteral("select count(*) from t_clxx where rtrim(dph) = ? and rtrim(fwzh) <> ?"), {dph, fwzh})
            .toInt() > 0)
        throw ServerError(S("该车辆已在其他服务站登记！"));
    // The rows are removed outright, not flagged, and only this station's; the check above has
    // already refused a chassis held by another station.
    db.exec(QStringLiteral("delete from t_clxx where rtrim(fwzh) = ? and rtrim(dph) = ?"), {fwzh, dph});
    // The customer number goes into both new rows, as khh and as khdah, and is what ties the
    // vehicle to its customer. The second number is the vehicle's own and goes into CL_DM.
    const QString khh = AfterSalesNumber(db, fwzh, fc, QStringLiteral("T_KHXX"));
    const QString code = AfterSalesNumber(db, fwzh, fc, QStringLiteral("T_CLXX"));
    // Series and model in the after-sales codes where the price list has them; no plate: the
    // chassis number's characters 12 to 17.
    db.exec(QStringLiteral(
                "insert into t_clxx (fwzh, fc, khh, khdah, xsgw, cph, xh, cx, clys, dph, fdjh, bsxh, scrq, gcrq, lzrq, "
                "clyt, szdq, szxs, cq_sf, tbrq2, czsr, CL_DM, vsn, sjxm, sjxb, sj_sfzh, sj_sjhm, sj_bgdh, sj_dz, gcdw, "
                "jxsh, jxsfgsh, clzt, sfbdxs, xcbyrq, xcbylc, cp_dm) "
                "select ?1, ?2, ?3, ?3, k.xsy, "
                "case when coalesce(rtrim(k.cph), '') = '' then substr(k.dph, 12, 6) else k.cph end, "
                "coalesce(nullif((select max(p.xhsh) from pzjg p where p.wlh = k.wlh), ''), k.xh), "
                "coalesce(nullif((select max(p.cxsh) from pzjg p where p.wlh = k.wlh), ''), k.cx), "
                "k.clys, k.dph, k.fdjh, k.bsxh, k.scrq, k.jdrq, k.lzrq, k.clyt, k.szqy, k.city, k.sheng, k.tbrq, "
                "k.birthday, ?4, '', k.lxr, k.xb, k.sfzh, k.lxdh, k.dwdh, k.dz, ?5, k.jxsh, k.fgsh, ?6, 1, ?7, 5000, "
                "k.pp from khda k where rtrim(k.dph) = ?8 and rtrim(k.jxsh) = ?9"),
            {fwzh, fc, khh, code, garage, S("在用"), next, dph, jxsh});
    // Draws on the same archive row as the vehicle insert and reuses khh; here the placeholders
    // have their own numbering, with ?6 and ?7 as the chassis and the dealer.
    db.exec(QStringLiteral(
                "insert into t_khxx (FWZH, fc, KHH, KHDAH, KHSBH, CSRQ, CZ, DWJC, DZ, YB, SJ, BGDH, JTDH, SZHY, EMAIL, "
                "SZXQ, SZDQ, SZSF, lxr, lxrdh, lxrdz, bz, khlb, ldyy) "
                "select ?1, ?2, ?3, ?3, k.sfzh, k.birthday, k.yhmc, k.yhmc, k.dz, k.yb, k.lxdh, k.dwdh, k.dwdh, k.zy, "
                "k.email, k.szqy, k.city, k.sheng, k.lxr, k.lxdh, k.dz, ?4, ?5, k.xxly from khda k "
                "where rtrim(k.dph) = ?6 and rtrim(k.jxsh) = ?7"),
            {fwzh, fc, khh, S("销售系统转入"), S("一般客户"), dph, jxsh});
    return std::nullopt;
}

// A return attachment as the server sees it: the application report a RAR archive, the picture a
// JPG, JPEG or BMP file, each by its name and by its first bytes, at most kReturnAttachmentLimit.
std::optional<DataPacket> checkReturnAttachment(ProcedureContext&, const QVariantList& args) {
    const QString name = procArgText(args, 0);
    const QByteArray content = args.size() > 1 ? args[1].toByteArray() : QByteArray();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The extension keeps its dot and is upper-cased, so "a.b.jpg" gives ".JPG"; a name without a
    // dot gives an empty extension, which fails both kinds.
    const QString ext = dot < 0 ? QString() : name.mid(dot).toUpper();
    // The kind is compared exactly; whatever is not "rar" is judged as a picture.
    if (procArgText(args, 2) == QLatin1String("rar")) {
        // These six bytes open both the older and the newer RAR format, which differ only after
        // them. Format is tested before size, so a large file of the wrong type gets the format
        // message.
        if (ext != QLatin1String(".RAR") || !content.startsWith("Rar!\x1a\x07"))
            throw ServerError(S("上传的附件格式必须为压缩rar格式，请核对。"));
        if (content.size() > kReturnAttachmentLimit) throw ServerError(S("rar文件大于500K，请处理后再上传！"));
        return std::nullopt;
    }
    // Name and content have to agree: a BMP file renamed to .jpg fails here, and the BMP test
    // below does not rescue it.
    const bool jpg = (ext == QLatin1String(".JPG") || ext == QLatin1String(".JPEG")) && content.startsWith("\xFF\xD8\xFF");
    const bool bmp = ext == QLatin1String(".BMP") && content.startsWith("BM");
    if (!jpg && !bmp) throw ServerError(S("图片必须为压缩格式JPG|JPEG|BMP，请核对。"));
    // A file of exactly kReturnAttachmentLimit bytes still passes.
    if (content.size() > kReturnAttachmentLimit) throw ServerError(S("文件大于500K，请处理后再上传！"));
    return std::nullopt;
}

// A fleet application with its lines, only the dealer's own and only before it is reviewed.
std::optional<DataPacket> deleteFleetApplication(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString jxsh = argCode(args, 0), zyh = argCode(args, 1);
    auto st = db.prepare(QStringLiteral("select coalesce(rtrim(zt), '') from dkhsqbg where rtrim(jxsh) = ? and rtrim(zyh) = ?"));
    st->bind(1, jxsh);
    st->bind(2, zyh);
    if (!st->step()) throw ServerError(S("申请报告不存在！"));
    // This is a text comparison: empty, "0" and "1" may be deleted, "2" and whatever sorts after
    // it may not.
    if (st->textValue(0) > QLatin1String("1")) throw ServerError(S("申请报告已经审核，不能删除。"));
    st.reset();
    // The lines are deleted by application number alone, so the ownership test above has to come
    // first.
    db.exec(QStringLiteral("delete from dkhsqnr where rtrim(zyh) = ?"), {zyh});
    db.exec(QStringLiteral("delete from dkhsqbg where rtrim(jxsh) = ? and rtrim(zyh) = ?"), {jxsh, zyh});
    return std::nullopt;
}

} // namespace

void registerContractFollowUpProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("psCreateXSD_SH2WX"), createAccessorySale);
    registry.add(QStringLiteral("wx_yhsh_sq"), fileDiscountRequest);
    registry.add(QStringLiteral("wx_yhsh_sp"), approveDiscount);
    registry.add(QStringLiteral("wx_jc_towx"), copyHandoverToAfterSales);
    registry.add(QStringLiteral("wx_tcfjjc"), checkReturnAttachment);
    registry.add(QStringLiteral("wx_deldkhsq"), deleteFleetApplication);
}

} // namespace tarvik
