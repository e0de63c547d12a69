// xszy: the salespeople whose rows an operator may see, as one text "name1,name2,...": the
// operator himself and every member of staff below him in the staff records (zyxx.ssld names the
// superior), however deep. The list forms keep the rows whose salesperson occurs in that text.
//
// p_czrzqc: removes the login records (czrz) whose login time lies more than one month back.
#include "appserver/procedures/operators.h"

#include "appserver/backend/database.h"
#include "appserver/clock.h"
#include "appserver/procedures/registry.h"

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
    ctx.db.exec(QStringLiteral("delete from czrz where dlsj < ?1"), {bound});
    return std::nullopt;
}

} // namespace

void registerOperatorProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("xszy"), visibleSalespeople);
    registry.add(QStringLiteral("p_czrzqc"), clearLoginRecords);
}

} // namespace tarvik
