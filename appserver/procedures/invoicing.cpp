/*
 * Handles invoice work for sales contracts and totals a dealer's receipts. Each handler takes its
 * arguments by position, works through the database of the call's context and reports a refusal by
 * throwing ServerError with the operator's message. Recording an invoice reads the contract before
 * writing it, because the state read decides the later approval step. Approving a change closes
 * the request first and only then copies its values into the contract. The picture check uses no
 * database at all and answers simply by not throwing.
 */
#include "appserver/procedures/invoicing.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"

namespace tarvik {

namespace {


double number(const QVariantList& args, int i) {
    return i < args.size() && !args[i].isNull() ? args[i].toDouble() : 0.0;
}

std::optional<DataPacket> recordInvoice(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString htbh = argCode(args, 0);
    auto st =
        db.prepare(QStringLiteral("select coalesce(rtrim(jxsh), ''), coalesce(cwzt, ''), coalesce(dsjb, 0) "
                                  "from xsht where rtrim(htbh) = ?"));
    st->bind(1, htbh);
    if (!st->step()) throw ServerError(S("销售合同不存在！"));
    const QString jxsh = st->textValue(0);
    const QString cwzt = st->textValue(1).trimmed();
    const int dsjb = int(st->intValue(2));
    // The values are copied out and the statement released before xsht is written, so no open read
    // remains on the row being updated.
    st.reset();

    // The values follow the order of the marks, not of the arguments: tskp is argument 8 but comes
    // before url (6) and kpmc (7). Adding a column means placing its value at the matching mark.
    db.exec(
        QStringLiteral("update xsht set fph = ?, fplx = ?, kpr = ?, kprq = ?, kpje = ?, tskp = ?, url = ?, "
                       "kpmc = ?, zt = '2', UpdateRQ = ? where rtrim(htbh) = ?"),
        {procArgText(args, 1), procArgText(args, 2), procArgText(args, 3), argCode(args, 4), number(args, 5),
         procArgText(args, 8), procArgText(args, 6), procArgText(args, 7), changeStamp(), htbh});
    // A contract whose payments are settled keeps the order in which invoicing came.
    if (cwzt == QLatin1String("2"))
        db.exec(QStringLiteral("update xsht set kpsx = '1' where rtrim(htbh) = ?"), {htbh});

    const QString lb = S("销售"), nr = S("开票处理");
    const bool flow =
        db.scalar(QStringLiteral("select count(*) from jxs_cssz where rtrim(jxsh) = ? and bh = 'SHLC'"),
                  {jxsh})
            .toInt() > 0;
    // Returning here still leaves the invoice recorded; only the hand-over to a reviewer is left
    // out.
    if (!flow ||
        db.scalar(QStringLiteral("select count(*) from shszb where lb = ? and nr = ?"), {lb, nr}).toInt() ==
            0)
        return std::nullopt;
    // A null or 0 dsjb starts at level 1, while a contract already at level 3 looks for the step
    // with shjb 3. When several rows have that level, the lowest bh wins, since only the first row
    // is read.
    const int level = dsjb == 0 ? 1 : dsjb;
    auto row = db.prepare(QStringLiteral(
        "select shjs, shjb, shzw from shszb where lb = ? and nr = ? and shjb = ? order by bh"));
    row->bind(1, lb);
    row->bind(2, nr);
    row->bind(3, level);
    if (!row->step()) return std::nullopt;
    const QVariant shjs = row->value(0), shjb = row->value(1), shzw = row->value(2);
    row.reset();
    db.exec(QStringLiteral(
                "update xsht set dsr = ?, dsjb = ?, dszw = ?, dszt = '1', dshj = ? where rtrim(htbh) = ?"),
            {shjs, shjb, shzw, nr, htbh});
    return std::nullopt;
}

std::optional<DataPacket> fundDistribution(ProcedureContext& ctx, const QVariantList& args) {
    // Null and blank payment methods fall into one group, 未注明. Null amounts count as 0, so rows of
    // 1000 less 200 and 500 less null give 1300. A null zt counts as '1' and stays in the sum, and
    // equal sums are ordered by label.
    DataPacket p = selectPacket(
        ctx.db,
        QStringLiteral(
            "select fbq, sum(coalesce(je, 0) - coalesce(zcje, 0)) as zj from "
            "(select case when trim(coalesce(fkfs, '')) = '' then ? else trim(fkfs) end as fbq, je, zcje "
            "from htsk where rtrim(jxsh) = ? and coalesce(zt, '1') <> '0') t "
            "group by fbq order by 2 desc, 1"),
        {S("未注明"), argCode(args, 0)});
    return p;
}

std::optional<DataPacket> reviewInvoiceChange(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString jxsh = argCode(args, 0), htbh = argCode(args, 1);
    const int bh = args.size() > 2 ? args[2].toInt() : 0;
    auto st = db.prepare(QStringLiteral("select kprq_new, fplx_new, kpmc_new, fph_new from fpxg "
                                        "where rtrim(jxsh) = ? and rtrim(htbh) = ? and bh = ?"));
    st->bind(1, jxsh);
    st->bind(2, htbh);
    st->bind(3, bh);
    if (!st->step()) throw ServerError(S("发票修改申请不存在！"));
    // The order is that of the marks in the contract update below: the four new values, then the
    // two keys of its condition.
    const QVariantList values{st->value(0), st->value(1), st->value(2), st->value(3), jxsh, htbh};
    st.reset();
    // Of two reviewers at once only the first finds the request open.
    if (db.exec(QStringLiteral("update fpxg set zt = '2', shr = ?, shrq = ? where rtrim(jxsh) = ? and "
                               "rtrim(htbh) = ? and bh = ? and coalesce(zt, '1') <> '2'"),
                {procArgText(args, 3), argCode(args, 4), jxsh, htbh, bh}) == 0)
        throw ServerError(S("信息已审核，无需再次审核。"));
    // Reached only when the update above changed a row, so a repeated approval can't write the
    // contract again.
    db.exec(QStringLiteral("update xsht set kprq = ?, fplx = ?, kpmc = ?, fph = ? where rtrim(jxsh) = ? and "
                           "rtrim(htbh) = ?"),
            values);
    return std::nullopt;
}

// The kind of picture the content starts like, upper-case, or empty for anything else.
QString pictureKind(const QByteArray& content) {
    // Content shorter than a signature can't match it, so an empty upload has no kind and is
    // refused by the caller.
    if (content.startsWith("\xFF\xD8\xFF")) return QStringLiteral("JPG");
    if (content.startsWith("BM")) return QStringLiteral("BMP");
    return QString();
}

std::optional<DataPacket> checkInvoicePicture(ProcedureContext&, const QVariantList& args) {
    const QString name = procArgText(args, 0);
    const QByteArray content = args.size() > 1 ? args[1].toByteArray() : QByteArray();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The extension keeps its dot and is upper-cased, so "a.Jpg" gives ".JPG"; a name without a
    // dot gives an empty extension and is refused.
    const QString ext = dot < 0 ? QString() : name.mid(dot).toUpper();
    const bool jpg = ext == QLatin1String(".JPG") || ext == QLatin1String(".JPEG");
    const bool bmp = ext == QLatin1String(".BMP");
    const QString kind = pictureKind(content);
    // Name and content must agree: a file named .jpeg that starts with BM is refused although both
    // kinds are accepted on their own.
    if ((!jpg && !bmp) || (jpg && kind != QLatin1String("JPG")) || (bmp && kind != QLatin1String("BMP")))
        throw ServerError(S("上传的文件格式不正确，请核对。"));
    // Exactly 204800 bytes still pass. The format check came first, so a file that isn't jpg here
    // must be a BMP, which decides the message.
    if (content.size() > kInvoicePictureLimit)
        throw ServerError(jpg ? S("JPG文件大于200K，请处理后再上传！")
                              : S("BMP文件大于200K，请处理后再上传！"));
    return std::nullopt;
}

} // namespace

void registerInvoicingProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("wx_htkp"), recordInvoice);
    registry.add(QStringLiteral("wx_zjfb"), fundDistribution);
    registry.add(QStringLiteral("wx_fjjc"), checkInvoicePicture);
    registry.add(QStringLiteral("wx_fpxgsh"), reviewInvoiceChange);
}

} // namespace tarvik
