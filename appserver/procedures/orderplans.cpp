/*
 * Turns a JSON document into one header row and its line rows, for order plans (dhjhml, dhjhnr)
 * and for vehicle orders (ddml, ddnr). Both saves take the same path: parse, read the columns of
 * both tables, insert a new header under a drawn number or update the loaded one, then insert the
 * lines under that number. The state check is part of the update's where clause, and its count of
 * written rows decides whether the old lines may be deleted. A refused plan comes back as a result
 * row, while a refused order is thrown as ServerError.
 */
#include "appserver/procedures/orderplans.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/docno.h"
#include "appserver/procedures/jsondocument.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tarvik {

namespace {

// With "exists" and "special" zyh is empty, because the refusal comes before a number is drawn;
// "stale" carries the number of the loaded plan.
DataPacket answer(const QString& zyh, const QString& refused) {
    DataPacket p;
    p.fields = {resultField(QStringLiteral("zyh"), FieldType::String, 10),
                resultField(QStringLiteral("refused"), FieldType::String, 10)};
    p.rows.push_back(Row{QVariant(zyh), QVariant(refused)});
    return p;
}

// A missing key and a value that is not a JSON string both give the empty string, so a state sent
// as the number 1 reads as empty and not as "1".
QString text(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toString().trimmed();
}

std::optional<DataPacket> saveOrderPlan(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(procArgText(args, 0).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw ServerError(QStringLiteral("计划数据格式错误"));
    const QJsonObject d = doc.object();
    QJsonObject header = d.value(QLatin1String("header")).toObject();
    const QJsonArray lines = d.value(QLatin1String("lines")).toArray();
    const DocumentColumns headerCols = documentColumns(db, QStringLiteral("dhjhml"));
    const DocumentColumns lineCols = documentColumns(db, QStringLiteral("dhjhnr"));
    QString zyh;
    // A document without "new" reads as false here and is handled as a loaded plan, which then
    // needs its zyh.
    if (d.value(QLatin1String("new")).toBool()) {
        const QString jxsh = text(header, "jxsh"), month = text(header, "jhyd"),
                      company = text(header, "xsgsdm");
        const bool special = text(header, "jhlx") == QStringLiteral("特殊订货");
        // A month and sales company hold one normal plan, and at most two special plans besides.
        QString sql = QStringLiteral("select count(*) from dhjhml where rtrim(jhyd) = ?1 and rtrim(jxsh) = ?2 "
                                     "and rtrim(xsgsdm) = ?3");
        // The filter narrows the count for special plans only; for a normal plan any plan counts.
        // With one special plan held, a normal plan is refused (1 > 0) but a second special one
        // passes (1 < 2). With one normal plan held, a special plan counts 0 and passes.
        if (special) sql += QStringLiteral(" and rtrim(jhlx) = '特殊订货'");
        const int held = db.scalar(sql, {month, jxsh, company}).toInt();
        if (!special && held > 0) return answer(QString(), QStringLiteral("exists"));
        if (special && held >= 2) return answer(QString(), QStringLiteral("special"));
        // Drawn only after both refusals, so a refused plan asks for no number. The month is the
        // server's, not the plan's own jhyd.
        zyh = nextWorkNumber(ctx, QStringLiteral("dhjhml"), serverToday().left(6), jxsh);
        header.insert(QStringLiteral("zyh"), zyh);
        insertDocumentRow(db, QStringLiteral("dhjhml"), headerCols, header);
    } else {
        zyh = text(d, "zyh");
        if (zyh.isEmpty()) throw ServerError(QStringLiteral("计划单号不能为空。"));
        // Written only while the manufacturer has not moved the plan since it was loaded.
        QStringList sets;
        QVariantList values;
        // Keys that are not columns of the table are skipped, and so is zyh, which must stay the
        // key of the row. The SQL takes the column name from the table's own list, not from the
        // document. The value is appended before its placeholder is built, so values.size() is
        // already the right number: the first column gets ?1.
        for (auto it = header.begin(); it != header.end(); ++it) {
            const QString name = it.key().toLower();
            const auto col = headerCols.byName.constFind(name);
            if (col == headerCols.byName.constEnd() || name == QLatin1String("zyh")) continue;
            values << documentValue(QStringLiteral("dhjhml"), it.key(), col->second, it.value());
            sets << QStringLiteral("%1 = ?%2").arg(col->first).arg(values.size());
        }
        if (sets.isEmpty()) throw ServerError(QStringLiteral("数据包中没有表 dhjhml 的字段"));
        // The three values of the where clause follow the column values. With two columns set, n
        // is 5, so zyh is ?3, zt is ?4 and shjg is ?5; the order here must match n - 2, n - 1 and
        // n below.
        values << zyh << text(d, "zt") << text(d, "shjg");
        const int n = int(values.size());
        // Comparing the loaded state inside the update leaves no gap between check and write. A
        // null or blank column compares as empty, which is also what text() gives for a key the
        // document lacks.
        const qint64 written = db.exec(
            QStringLiteral("update dhjhml set %1 where zyh = ?%2 and coalesce(rtrim(zt), '') = ?%3 and "
                           "coalesce(rtrim(shjg), '') = ?%4")
                .arg(sets.join(QLatin1Char(',')))
                .arg(n - 2)
                .arg(n - 1)
                .arg(n),
            values);
        // Returning here keeps the stored lines. A plan that no longer exists also writes no row
        // and is reported as stale.
        if (written != 1) return answer(zyh, QStringLiteral("stale"));
        db.exec(QStringLiteral("delete from dhjhnr where zyh = ?"), {zyh});
    }
    for (const QJsonValue& line : lines) {
        // The plan's number replaces a zyh the line brought along, so the lines land under this
        // plan.
        QJsonObject row = line.toObject();
        row.insert(QStringLiteral("zyh"), zyh);
        insertDocumentRow(db, QStringLiteral("dhjhnr"), lineCols, row);
    }
    return answer(zyh, QString());
}

// A vehicle order with its lines. A new order draws its work number (the server's month) and its
// order number (the letter, then the dealer's serial of the month shared by both letters); a loaded
// order is written only while the manufacturer has not taken it: a normal order ("M") in "0", a
// special order ("T") in "0" or "1".
std::optional<DataPacket> saveVehicleOrder(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(procArgText(args, 0).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw ServerError(QStringLiteral("订单数据格式错误"));
    const QJsonObject d = doc.object();
    QJsonObject header = d.value(QLatin1String("header")).toObject();
    const QJsonArray lines = d.value(QLatin1String("lines")).toArray();
    const QString letter = text(d, "letter");
    // Checked for loaded orders as well, since the letter also picks the states in which an order
    // may be written.
    if (letter != QLatin1String("M") && letter != QLatin1String("T"))
        throw ServerError(QStringLiteral("订单类型错误"));
    const DocumentColumns headerCols = documentColumns(db, QStringLiteral("ddml"));
    const DocumentColumns lineCols = documentColumns(db, QStringLiteral("ddnr"));
    QString xszyh, ddh;
    if (d.value(QLatin1String("new")).toBool()) {
        // Read once, so that both numbers belong to the same month even when the day changes
        // during the save. With 20240315 the work number gets "202403" and the order number
        // "2403".
        const QString today = serverToday();
        xszyh = nextWorkNumber(ctx, QStringLiteral("ddml"), today.left(6), QString());
        ddh = letter + nextOrderNumber(ctx, QStringLiteral("ddml"), today.mid(2, 4), text(header, "jxsh"));
        header.insert(QStringLiteral("xszyh"), xszyh);
        header.insert(QStringLiteral("ddh"), ddh);
        insertDocumentRow(db, QStringLiteral("ddml"), headerCols, header);
    } else {
        xszyh = text(d, "xszyh");
        if (xszyh.isEmpty()) throw ServerError(QStringLiteral("销售作业号不能为空。"));
        QStringList sets;
        QVariantList values;
        for (auto it = header.begin(); it != header.end(); ++it) {
            const QString name = it.key().toLower();
            const auto col = headerCols.byName.constFind(name);
            // Both numbers of a loaded order stay as stored, whatever the header holds for them.
            if (col == headerCols.byName.constEnd() || name == QLatin1String("xszyh") || name == QLatin1String("ddh"))
                continue;
            values << documentValue(QStringLiteral("ddml"), it.key(), col->second, it.value());
            sets << QStringLiteral("%1 = ?%2").arg(col->first).arg(values.size());
        }
        if (sets.isEmpty()) throw ServerError(QStringLiteral("数据包中没有表 ddml 的字段"));
        values << xszyh;
        // The list is put into the SQL as text, which works because it is one of two fixed
        // literals and holds nothing from the document. A null zt counts as "0" in the update, so
        // such an order can still be written.
        const QString states = letter == QLatin1String("M") ? QStringLiteral("('0')") : QStringLiteral("('0', '1')");
        const qint64 written = db.exec(QStringLiteral("update ddml set %1 where xszyh = ?%2 and coalesce(zt, '0') in %3")
                                           .arg(sets.join(QLatin1Char(',')))
                                           .arg(values.size())
                                           .arg(states),
                                       values);
        // Thrown before the lines are deleted. An xszyh that matches no order ends here too, with
        // the same message.
        if (written != 1) throw ServerError(QStringLiteral("该订单已经被厂家受理，不能再修改。"));
        // Read back from the table because the loop above ignored the header's ddh, and the result
        // row must show the stored one.
        ddh = db.scalar(QStringLiteral("select ddh from ddml where xszyh = ?"), {xszyh}).toString().trimmed();
        db.exec(QStringLiteral("delete from ddnr where xszyh = ?"), {xszyh});
    }
    for (const QJsonValue& line : lines) {
        QJsonObject row = line.toObject();
        row.insert(QStringLiteral("xszyh"), xszyh);
        insertDocumentRow(db, QStringLiteral("ddnr"), lineCols, row);
    }
    DataPacket p;
    p.fields = {resultField(QStringLiteral("xszyh"), FieldType::String, 10),
                resultField(QStringLiteral("ddh"), FieldType::String, 10)};
    p.rows.push_back(Row{QVariant(xszyh), QVariant(ddh)});
    return p;
}

} // namespace

void registerOrderPlanProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("sp_savedhjh"), saveOrderPlan);
    registry.add(QStringLiteral("sp_saveddml"), saveVehicleOrder);
}

} // namespace tarvik
