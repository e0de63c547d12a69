/*
 * Records approval decisions on sales contracts and moves the contract row in xsht along with
 * them. Both procedures first load the row's pending state through readPending() and throw when
 * the call does not fit it. decide() accepts dszt "1" or "4" and may leave "2"; resubmit() takes
 * "2" or "4" to "4", which lets decide() run again. The checks on that state come before the first
 * write in each.
 */
#include "appserver/procedures/approvals.h"

#include "appserver/backend/database.h"
#include "appserver/clock.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"
#include "appserver/procedures/procsupport.h"

namespace tarvik {

namespace {


// Text that is not a number becomes -1, which decide() refuses as a result because it is outside 1
// to 3.
int integer(const QVariantList& args, int i) {
    bool ok = false;
    const int n = procArgText(args, i).trimmed().toInt(&ok);
    return ok ? n : -1;
}

// The change secondStamp, to the second.
struct Pending {
    // dshj, dszt and dsjb decide whether a call is accepted; dph and gkjdh are needed when a
    // rejection releases the vehicle and the prospect.
    QString dshj, dszt, dph, gkjdh;
    int dsjb = 0;
};

// Nulls come back as empty text or 0, so a contract with no pending approval has an empty dszt and
// fails the callers' state checks. A missing contract throws.
Pending readPending(Database& db, const QString& jxsh, const QString& htbh) {
    auto st = db.prepare(QStringLiteral(
        "select coalesce(dshj, ''), coalesce(dszt, ''), coalesce(dsjb, 0), coalesce(rtrim(dph), ''), "
        "coalesce(rtrim(gkjdh), '') from xsht where rtrim(jxsh) = ? and rtrim(htbh) = ?"));
    st->bind(1, jxsh);
    st->bind(2, htbh);
    if (!st->step()) throw ServerError(S("销售合同不存在！"));
    Pending p;
    p.dshj = st->textValue(0).trimmed();
    p.dszt = st->textValue(1).trimmed();
    p.dsjb = int(st->intValue(2));
    p.dph = st->textValue(3).trimmed();
    p.gkjdh = st->textValue(4).trimmed();
    return p;
}

// Written to shjlb and used to pick the levels from shszb, so the two tables must agree on this
// value.
const QString kKind = QStringLiteral("销售");

std::optional<DataPacket> decide(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString jxsh = argCode(args, 0), htbh = argCode(args, 1), step = argCode(args, 2);
    const int level = integer(args, 3), result = integer(args, 6);
    if (result < 1 || result > 3) throw ServerError(S("审核结果无效！"));
    const Pending p = readPending(db, jxsh, htbh);
    // A decision counts only for the step and level the contract waits at, once per submission.
    if (p.dshj != step || p.dsjb != level || (p.dszt != QLatin1String("1") && p.dszt != QLatin1String("4")))
        throw ServerError(S("该单据不在此审核环节，不能审核！"));
    // Tested before the insert below, so a refused rejection leaves no record.
    if (result == 3 && step != S("订单确认")) throw ServerError(S("该审核环节不能驳回！"));

    db.exec(QStringLiteral("insert into shjlb (lb, bh, shnr, shjb, shr, shsj, zt, shyj, memo) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {kKind, htbh, step, level, procArgText(args, 4).trimmed(), argCode(args, 5), QString::number(result),
             procArgText(args, 7), procArgText(args, 8)});
    const QString where = QStringLiteral(" where rtrim(jxsh) = ? and rtrim(htbh) = ?");
    // dshj and dsjb stay as they are, so after resubmit() the same level decides again.
    if (result == 2) {
        db.exec(QStringLiteral("update xsht set dszt = '2'") + where, {jxsh, htbh});
        return std::nullopt;
    }
    if (result == 3) {
        // Rejected: the contract is void, its prospect cancelled and its vehicle back in stock.
        db.exec(QStringLiteral("update xsht set dszt = '3', zt = '9', UpdateRQ = ?") + where,
                {secondStamp(), jxsh, htbh});
        // Without these checks an empty number would match the dealer's rows whose own number is
        // blank.
        if (!p.gkjdh.isEmpty())
            db.exec(QStringLiteral("update jxs_gkjd set zhjg = ?, UpdateRQ = ? where rtrim(jxsh) = ? and "
                                   "rtrim(zyh) = ?"),
                    {S("已取消"), secondStamp(), jxsh, p.gkjdh});
        if (!p.dph.isEmpty())
            db.exec(QStringLiteral("update jxs_clkc set zt = '0' where rtrim(dph) = ? and rtrim(jxsh) = ?"),
                    {p.dph, jxsh});
        return std::nullopt;
    }
    // Passed: the next level of the step decides, or nobody when this was the last.
    auto next = db.prepare(QStringLiteral("select shjs, shjb, shzw from shszb where lb = ? and nr = ? and "
                                          "shjb > ? order by shjb, bh limit 1"));
    // The smallest level above the current one is taken, so gaps do no harm: with levels 1, 2 and
    // 5, level 2 is followed by 5. bh settles a tie.
    next->bind(1, kKind);
    next->bind(2, step);
    next->bind(3, level);
    if (next->step()) {
        // The values are copied out before the statement is released, because the update needs
        // them afterwards.
        const QVariant shjs = next->value(0), shjb = next->value(1), shzw = next->value(2);
        next.reset();
        db.exec(QStringLiteral("update xsht set dsr = ?, dsjb = ?, dszw = ?, dszt = '1'") + where,
                {shjs, shjb, shzw, jxsh, htbh});
    } else {
        next.reset();
        // Clearing dszt together with the step makes a repeated decision fail the state check
        // above.
        db.exec(QStringLiteral("update xsht set dsr = '', dsjb = 0, dszw = '', dszt = '', dshj = ''") + where,
                {jxsh, htbh});
    }
    return std::nullopt;
}

// The argument order differs from decide(): the record number comes second and htbh third.
std::optional<DataPacket> resubmit(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString jxsh = argCode(args, 0), htbh = argCode(args, 2);
    const int record = integer(args, 1);
    const Pending p = readPending(db, jxsh, htbh);
    // "4" is accepted as well, so the explanation can be replaced until someone decides.
    if (p.dszt != QLatin1String("2") && p.dszt != QLatin1String("4"))
        throw ServerError(S("该单据不需要提交修改说明！"));
    // Matching bh as well as zyh keeps a record number of a differently numbered contract from
    // being changed. If nothing matched, the throw comes before the contract's state is touched.
    const qint64 changed = db.exec(
        QStringLiteral("update shjlb set xgr = ?, xgsj = ?, xgsm = ? where zyh = ? and rtrim(bh) = ?"),
        {procArgText(args, 3).trimmed(), argCode(args, 4), procArgText(args, 5), record, htbh});
    if (changed == 0) throw ServerError(S("审核记录不存在！"));
    db.exec(QStringLiteral("update xsht set dszt = '4' where rtrim(jxsh) = ? and rtrim(htbh) = ?"),
            {jxsh, htbh});
    return std::nullopt;
}

} // namespace

void registerApprovalProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("SP_SH"), decide);
    registry.add(QStringLiteral("SP_GHTJ"), resubmit);
}

} // namespace tarvik
