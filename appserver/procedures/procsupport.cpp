/*
 * Shared building blocks for procedures: time stamps from the server clock, argument and result
 * helpers, a guard over protected tables, and an adapter that turns an SQL function into a
 * procedure. The guard compares snapshots, so it has to be constructed before the procedure's
 * first write and checked after its last.
 */
#include "appserver/procedures/procsupport.h"

#include "appserver/backend/database.h"
#include "appserver/clock.h"
#include "appserver/procedures/registry.h"
#include "appserver/sessionrules.h"
#include "appserver/statementrows.h"

namespace tarvik {

FieldDef resultField(const QString& name, FieldType type, int size) {
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    return f;
}

QVariant secondStamp() {
    QDateTime now = Clock::now();
    // Rebuilding the time drops the milliseconds: 14:30:09.512 becomes 14:30:09.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return now;
}

QString argCode(const QVariantList& args, int i) {
    return procArgText(args, i).trimmed();
}

QString changeStamp() {
    return Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString serverToday() {
    return Clock::now().toString(QStringLiteral("yyyyMMdd"));
}

DataPacket selectPacket(Database& db, const QString& sql, const QVariantList& values) {
    auto st = db.prepare(sql);
    for (qsizetype i = 0; i < values.size(); ++i)
        st->bind(int(i) + 1, values[i]);
    return readPacket(db, *st, QString());
}

ProtectedRowsWatch::ProtectedRowsWatch(ProcedureContext& ctx, const QString& table, const QString& condition,
                                       const QVariantList& values)
    : db_(ctx.db), values_(values) {
    const QString right = protectedTableRight(table);
    // Leaving here keeps watching_ false, which makes check() pass without reading anything.
    if (!ctx.rules || right.isEmpty() || ctx.rules->op().holds(right)) return;
    sql_ = QStringLiteral("select * from %1 where %2").arg(ctx.db.quoteIdentifier(table), condition);
    watching_ = true;
    before_ = rows();
}

QByteArray ProtectedRowsWatch::rows() const {
    // Every value with its kind, in an order that does not depend on the plan.
    QStringList out;
    std::unique_ptr<Statement> st = db_.query(sql_, values_);
    while (st && st->step()) {
        QString row;
        for (int i = 0; i < st->columnCount(); ++i) {
            const QVariant v = st->value(i);
            // The type number keeps an integer 1 apart from a text "1", and null has a mark of its
            // own, so a change of kind alone is noticed.
            row += v.isNull() ? QStringLiteral("\\N") : QString::number(v.typeId()) + u':' + v.toString();
            row += QChar(0x1f);
        }
        out << row;
    }
    // Duplicate rows stay in the list, so losing one of two equal rows still shows.
    out.sort();
    return out.join(QChar(0x1e)).toUtf8();
}

void ProtectedRowsWatch::check(const QString& refusal) const {
    if (watching_ && rows() != before_) throw ServerError(refusal);
}

Procedure functionAsProcedure(const QString& name, int arguments, const FieldDef& column) {
    // For two arguments this gives "select name(?, ?)". The name is inserted as it stands; only
    // the arguments are bound.
    const QString sql =
        QStringLiteral("select %1(%2)")
            .arg(name, QStringList(arguments, QStringLiteral("?")).join(QStringLiteral(", ")));
    return [sql, arguments, column](ProcedureContext& ctx,
                                    const QVariantList& args) -> std::optional<DataPacket> {
        // Surplus arguments are dropped.
        QVariantList values = args.mid(0, arguments);
        while (values.size() < arguments)
            values << QVariant();
        QVariant value = ctx.db.scalar(sql, values);
        // A null result stays null instead of becoming 0 or an empty text.
        if (!value.isNull())
            value = column.type == FieldType::Integer ? QVariant(value.toInt()) : QVariant(value.toString());
        DataPacket out;
        out.fields << column;
        out.rows << Row{value};
        return out;
    };
}

} // namespace tarvik
