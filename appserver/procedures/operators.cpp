// xszy: the salespeople whose rows an operator may see, as one text "name1,name2,...": the
// operator himself and every member of staff below him in the staff records (zyxx.ssld names the
// superior), however deep. The list forms keep the rows whose salesperson occurs in that text.
//
// p_czrzqc: removes the login records (czrz) whose login time lies more than one month back, of the
// session's dealer (all of them for the server's own work).
//
// sp_addjs: a new role of the session's dealer and its rights in one transaction.
#include "appserver/procedures/operators.h"

#include "appserver/backend/database.h"
#include "appserver/clock.h"
#include "appserver/procedures/registry.h"
#include "appserver/sessionrules.h"

#include <QSet>

namespace tarvik {

namespace {

// The list is handed back in a text of up to 4000 characters; names that do not fit are left out
// whole, never cut.
constexpr int kListWidth = 4000;

std::optional<DataPacket> visibleSalespeople(ProcedureContext& ctx, const QVariantList& args) {
    const QString op = procArgText(args, 0).trimmed();
    QStringList names;
    if (!op.isEmpty()) {
        names << op;
        if (ctx.db.tableExists(QStringLiteral("zyxx"))) {
            QSet<QString> seen{op};
            auto stmt = ctx.db.prepare(QStringLiteral(
                "select zymc from zyxx where rtrim(ssld) = ?1 and zymc is not null order by zydm"));
            // Breadth first over the superiors; `seen` stops a circle in the records.
            for (int i = 0; i < names.size(); ++i) {
                stmt->reset();
                stmt->bind(1, names[i]);
                while (stmt->step()) {
                    const QString name = stmt->value(0).toString().trimmed();
                    if (name.isEmpty() || seen.contains(name)) continue;
                    seen.insert(name);
                    names << name;
                }
            }
        }
    }
    QString list;
    for (const QString& n : names) {
        const QString next = list.isEmpty() ? n : list + QLatin1Char(',') + n;
        if (next.size() > kListWidth) break;
        list = next;
    }
    return singleTextRow(QStringLiteral("s"), list, kListWidth);
}

std::optional<DataPacket> clearLoginRecords(ProcedureContext& ctx, const QVariantList&) {
    if (!ctx.db.tableExists(QStringLiteral("czrz"))) return std::nullopt;
    const QString bound = Clock::now().addMonths(-1).toString(QStringLiteral("yyyyMMddHHmmss"));
    // A session clears its own dealer's records: another dealer's are his to keep (and the
    // database refuses a session's write to them).
    const QString dealer = ctx.dealerOr(QString());
    if (dealer.isEmpty())
        ctx.db.exec(QStringLiteral("delete from czrz where dlsj < ?1"), {bound});
    else
        ctx.db.exec(QStringLiteral("delete from czrz where dlsj < ?1 and bmdm = ?2"), {bound, dealer});
    return std::nullopt;
}

// sp_addjs dealer, name, remark, rights (right codes joined by ","): stores the role and its rights
// and answers the number the database gave it ("bh"). The name is checked here, where no other save
// can come in between: a role of that name refuses the save ("角色名称已存在。"), so that the rights
// never go to another workstation's role of the same name.
std::optional<DataPacket> addRole(ProcedureContext& ctx, const QVariantList& args) {
    if (ctx.rules && !ctx.rules->op().holds(protectedTableRight(QStringLiteral("t_js"))))
        throw ServerError(QStringLiteral("没有修改 t_js 的权限"));
    Database& db = ctx.db;
    const QString dealer = ctx.dealerOr(procArgText(args, 0));
    const QString name = procArgText(args, 1).trimmed(), memo = procArgText(args, 2);
    if (name.isEmpty()) throw ServerError(QStringLiteral("请输入角色名称！"));
    const QString named = QStringLiteral("select count(*) from t_js where JXSH = ?1 and MC = ?2");
    if (db.scalar(named, {dealer, name}).toLongLong() > 0)
        throw ServerError(QStringLiteral("角色名称已存在。"));
    db.exec(QStringLiteral("insert into t_js (JXSH, MC, MEMO) values (?1, ?2, ?3)"), {dealer, name, memo});
    const QVariant bh =
        db.scalar(QStringLiteral("select BH from t_js where JXSH = ?1 and MC = ?2"), {dealer, name});
    QStringList rights;
    for (const QString& code : procArgText(args, 3).split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!rights.contains(code.trimmed())) rights << code.trimmed();
    for (const QString& code : rights)
        db.exec(QStringLiteral("insert into t_jsqx (jxsh, jsbh, qxdm) values (?1, ?2, ?3)"),
                {dealer, bh, code});
    return singleTextRow(QStringLiteral("bh"), bh.toString(), 20);
}

} // namespace

void registerOperatorProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("xszy"), visibleSalespeople);
    registry.add(QStringLiteral("p_czrzqc"), clearLoginRecords);
    registry.add(QStringLiteral("sp_addjs"), addRole);
}

} // namespace tarvik
