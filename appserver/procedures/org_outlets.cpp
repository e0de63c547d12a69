/*
 * Inserts one outlet into jxs_fgs and then copies the template dealer's jxs_cssz rows to it.
 * Column names are lower-cased on the way in, so the checks and the insert use one spelling. Both
 * writes share the caller's transaction, and an error from either is passed on as an exception.
 */
#include "appserver/procedures/org_outlets.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/jsondocument.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"

#include <QJsonObject>

namespace tarvik {

namespace {

// The dealer whose parameter rows every new outlet starts from.
const QString kTemplateDealer = QStringLiteral("888888");

std::optional<DataPacket> newOutlet(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QJsonObject d = parseDocument(procArgText(args, 0), QStringLiteral("网点数据格式错误"));
    QJsonObject row;
    const QJsonObject given = d.value(QLatin1String("row")).toObject();
    for (auto it = given.begin(); it != given.end(); ++it) {
        const QString key = it.key().toLower();
        // Matches "pic" and "pic" with one more character, such as "pic1"; a longer name such as
        // "pic10" is kept.
        if (key == QLatin1String("pic") || (key.startsWith(QLatin1String("pic")) && key.size() == 4))
            continue;
        row.insert(key, it.value());
    }
    const QString dealer = ctx.dealerOr(row.value(QLatin1String("jxsh")).toString());
    const QString number = row.value(QLatin1String("fgsh")).toString().trimmed();
    if (dealer.isEmpty()) throw ServerError(QStringLiteral("网点的经销商不能为空。"));
    if (number.isEmpty()) throw ServerError(QStringLiteral("网点编号不能为空。"));
    {
        // The number is already trimmed, and rtrim does the same for padded stored values, so "01"
        // meets "01  ".
        auto st = db.prepare(QStringLiteral("select 1 from jxs_fgs where jxsh = ? and rtrim(fgsh) = ?"));
        st->bind(1, dealer);
        st->bind(2, number);
        if (st->step()) throw ServerError(QStringLiteral("网点编号%1已经存在，不能重复。").arg(number));
    }
    // The checked values go back into the row, since it may name another dealer or hold an
    // untrimmed number.
    row.insert(QStringLiteral("jxsh"), dealer);
    row.insert(QStringLiteral("fgsh"), number);
    insertDocumentRow(db, QStringLiteral("jxs_fgs"), documentColumns(db, QStringLiteral("jxs_fgs")), row);
    try {
        // The first two placeholders become the new owner and outlet of each copied row; the third
        // selects the template's rows.
        db.exec(QStringLiteral("insert into jxs_cssz (jxsh, fgsh, bh, mc, memo, bz, cp) "
                               "select ?, ?, bh, mc, memo, bz, cp from jxs_cssz where jxsh = ?"),
                {dealer, number, kTemplateDealer});
    } catch (const Error& e) {
        throw ServerError(QStringLiteral("经销商参数保存失败！") + e.message());
    }
    return singleTextRow(QStringLiteral("fgsh"), number, 10);
}

} // namespace

void registerOutletProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("sp_newfgs_d"), newOutlet);
}

} // namespace tarvik
