#include "appserver/procedures/organisation.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/jsondocument.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"

#include <QJsonObject>

namespace tarvik {

namespace {

// Staff codes of the dealer run from "800001" to "809999" and on from "810000", as far as the six
// characters of zydm reach.
constexpr qint64 kFirstStaffCode = 800001;
constexpr qint64 kLastOfTheSeries = 809999;
constexpr qint64 kLastStaffCode = 999999;

QString firstText(Database& db, const QString& sql, const QVariantList& values) {
    auto st = db.prepare(sql);
    for (qsizetype i = 0; i < values.size(); ++i)
        st->bind(int(i) + 1, values[i]);
    return st->step() ? st->textValue(0).trimmed() : QString();
}

} // namespace

QString StaffCodeRefusal(const QString& code) {
    bool number = false;
    const qint64 value = code.toLongLong(&number);
    if (number && value <= kLastStaffCode && code.size() <= 6) return QString();
    return QStringLiteral("员工代码%1超过六位，不能再新建员工。").arg(code);
}

QString NextStaffCode(Database& db, const QString& dealer) {
    const QString largest = firstText(
        db, QStringLiteral("select max(rtrim(zydm)) from zyxx where fwzh = ? and zydm like '80%'"), {dealer});
    bool number = false;
    qint64 value = largest.toLongLong(&number);
    if (number && value >= kLastOfTheSeries) {
        // Past "809999" the codes go on from "810000"; those given out since then count as well, so
        // that none is given twice.
        auto st = db.prepare(QStringLiteral("select rtrim(zydm) from zyxx where fwzh = ? and zydm not like '80%'"));
        st->bind(1, dealer);
        while (st->step()) {
            const QString code = st->textValue(0).trimmed();
            bool digits = false;
            const qint64 n = code.toLongLong(&digits);
            if (digits && code.size() == 6 && n > value) value = n;
        }
    }
    const QString next = QString::number(number ? value + 1 : kFirstStaffCode);
    const QString refusal = StaffCodeRefusal(next);
    if (!refusal.isEmpty()) throw ServerError(refusal);
    return next;
}

QString IncrementStaffCode(const QString& code) {
    const int sum = code.mid(2, 4).toInt() + 1;
    return code.left(2) + QStringLiteral("%1").arg(sum, 4, 10, QLatin1Char('0'));
}

namespace {

std::optional<DataPacket> saveStaff(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QJsonObject d = parseDocument(procArgText(args, 0), QStringLiteral("员工数据格式错误"));
    // Column names as the backend spells them (PostgreSQL folds them to lower case).
    QJsonObject row;
    const QJsonObject given = d.value(QLatin1String("row")).toObject();
    for (auto it = given.begin(); it != given.end(); ++it)
        row.insert(it.key().toLower(), it.value());
    const bool isNew = d.value(QLatin1String("new")).toBool();
    // The photo arrives as base-64 text; it is written as bytes after the row.
    const QJsonValue photo = row.take(QStringLiteral("pic"));
    const QString dealer = ctx.dealerOr(row.value(QLatin1String("fwzh")).toString());
    if (dealer.isEmpty()) throw ServerError(QStringLiteral("员工的经销商不能为空。"));
    const QString leaving = row.value(QLatin1String("lzrq")).toString().trimmed();
    const QString number = row.value(QLatin1String("zygh")).toString().trimmed();
    QString code = isNew ? QString() : row.value(QLatin1String("zydm")).toString().trimmed();
    if (!isNew && code.isEmpty()) throw ServerError(QStringLiteral("职员代码不能为空。"));
    if (!number.isEmpty() &&
        !firstText(db,
                   QStringLiteral("select zydm from zyxx where fwzh = ? and rtrim(ZYGH) = ? and rtrim(zydm) <> ?"),
                   {dealer, number, code})
             .isEmpty())
        throw ServerError(QStringLiteral("员工代码%1已经存在，不能重复。").arg(number));
    if (isNew) code = NextStaffCode(db, dealer);
    row.insert(QStringLiteral("fwzh"), dealer);
    row.insert(QStringLiteral("zydm"), code);
    row.insert(QStringLiteral("zbbz"), QStringLiteral("2"));
    row.insert(QStringLiteral("zt"), leaving.isEmpty() ? QStringLiteral("1") : QStringLiteral("0"));
    const DocumentColumns cols = documentColumns(db, QStringLiteral("zyxx"));
    // The dealer's operators follow their staff rows (the leaving date below, and the staff table's
    // triggers for state, name, position and outlet): only a session that may keep operators
    // changes them this way.
    const ProtectedRowsWatch operators(ctx, QStringLiteral("czy_jxs"), QStringLiteral("jxsh = ?"), {dealer});
    if (isNew) {
        insertDocumentRow(db, QStringLiteral("zyxx"), cols, row);
    } else {
        if (!leaving.isEmpty())
            db.exec(QStringLiteral("update czy_jxs set zt = '0' where jxsh = ? and rtrim(czydm) = ? "
                                   "and coalesce(zt, '') <> '0'"),
                    {dealer, code});
        if (updateDocumentRow(db, QStringLiteral("zyxx"), cols, row, {QStringLiteral("fwzh"), QStringLiteral("zydm")},
                              QStringLiteral("fwzh = ? and rtrim(zydm) = ?"), {dealer, code}) == 0)
            throw ServerError(QStringLiteral("找不到职员%1，可能已被删除。").arg(code));
    }
    if (!photo.isUndefined())
        db.exec(QStringLiteral("update zyxx set pic = ? where fwzh = ? and rtrim(zydm) = ?"),
                {photo.isNull() ? QVariant() : QVariant(QByteArray::fromBase64(photo.toString().toLatin1())), dealer, code});
    operators.check(QStringLiteral("保存职员%1会改变其操作员账号（状态、姓名、职务或网点），这需要操作员管理的权限。"
                                   "职员信息没有保存。")
                        .arg(code));
    return singleTextRow(QStringLiteral("zydm"), code, 10);
}

} // namespace

void registerOrganisationProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("sp_savezyxx"), saveStaff);
}

} // namespace tarvik
