#include "appserver/procedures/paging.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/registry.h"
#include "appserver/sessionrules.h"
#include "appserver/sqltext.h"
#include "appserver/statementrows.h"
#include "platform/data/errors.h"

#include <QRegularExpression>

namespace tarvik {

namespace {

const QRegularExpression& identifierPattern() {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re;
}

// The object's columns by lower-case name, with their spelling in the catalogue.
class ObjectColumns {
  public:
    ObjectColumns(Database& db, const QString& object) {
        for (const ColumnInfo& c : db.columns(object))
            names_.insert(c.name.toLower(), c.name);
    }
    bool empty() const { return names_.isEmpty(); }
    // The quoted column, or a refusal naming what the caller wrote.
    QString quoted(Database& db, const QString& name, const char* what) const {
        const QString n = name.trimmed();
        if (!identifierPattern().match(n).hasMatch() || !names_.contains(n.toLower()))
            throw ServerError(
                QStringLiteral("分页参数%1中的“%2”不是对象的列").arg(QString::fromUtf8(what), n));
        return db.quoteIdentifier(names_.value(n.toLower()));
    }

  private:
    QHash<QString, QString> names_;
};

QStringList columnList(Database& db, const ObjectColumns& cols, const QString& text, const char* what) {
    QStringList out;
    for (const QString& part : text.split(QLatin1Char(',')))
        out << cols.quoted(db, part, what);
    return out;
}

// "col [ASC|DESC], ..." with every column checked.
QString orderList(Database& db, const ObjectColumns& cols, const QString& text) {
    QStringList out;
    for (const QString& part : text.split(QLatin1Char(','))) {
        QStringList words = part.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty() || words.size() > 2)
            throw ServerError(QStringLiteral("分页排序“%1”无效").arg(part.trimmed()));
        QString item = cols.quoted(db, words[0], "FieldOrder");
        if (words.size() == 2) {
            const QString dir = words[1].toUpper();
            if (dir != QLatin1String("ASC") && dir != QLatin1String("DESC"))
                throw ServerError(QStringLiteral("分页排序“%1”无效").arg(part.trimmed()));
            item += QLatin1Char(' ') + dir;
        }
        out << item;
    }
    return out.join(QStringLiteral(", "));
}

// The object, its columns and the condition are the caller's: each statement is prepared under the
// caller's rules as its own statement would be, and judged in the strict form on every backend (a
// stored password reads as null and no condition, order or key uses it).
std::unique_ptr<Statement> prepareAsCaller(ProcedureContext& ctx, const QString& sql, const QVariantList& values) {
    if (ctx.rules) ctx.rules->judgeText(sql);
    std::unique_ptr<Statement> st = ctx.db.prepareChecked(sql, nullptr, ctx.rules);
    for (int i = 0; i < values.size(); ++i)
        st->bind(i + 1, values[i]);
    return st;
}

int intArg(const QVariantList& args, int i, int fallback) {
    bool ok = false;
    const int v = procArgText(args, i).trimmed().toInt(&ok);
    return ok && v >= 1 ? v : fallback;
}

std::optional<DataPacket> getRecordByPage(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString object = procArgText(args, 0).trimmed();
    if (!identifierPattern().match(object).hasMatch())
        throw ServerError(QStringLiteral("对象名\"%1\"无效").arg(object));
    const ObjectColumns cols(db, object);
    if (cols.empty()) throw ServerError(QStringLiteral("对象\"%1\"不存在").arg(object));
    const QString keyText = procArgText(args, 1).trimmed();
    if (keyText.isEmpty()) throw ServerError(QStringLiteral("分页处理需要主键（或者惟一键）"));
    const QStringList key = columnList(db, cols, keyText, "FieldKey");
    const int page = intArg(args, 2, 1), size = intArg(args, 3, 10);
    const QString showText = procArgText(args, 4).trimmed(), orderText = procArgText(args, 5).trimmed(),
                  whereText = procArgText(args, 6).trimmed();
    // Each column named as it is called: one read as null keeps its name.
    QStringList shown;
    if (!showText.isEmpty() && showText != QLatin1String("*"))
        for (const QString& c : columnList(db, cols, showText, "FieldShow"))
            shown << c + QStringLiteral(" as ") + c;
    const QString show = shown.isEmpty() ? QStringLiteral("*") : shown.join(QStringLiteral(", "));
    // The key ends every order, so that pages never share or skip a row.
    QString order = orderText.isEmpty() ? key.join(QStringLiteral(", ")) : orderList(db, cols, orderText);
    if (!orderText.isEmpty()) order += QStringLiteral(", ") + key.join(QStringLiteral(", "));
    QVariantList values;
    const QString where = whereText.isEmpty()
                              ? QString()
                              : QStringLiteral(" where (") +
                                    readCondition(
                                        whereText, [&](const QString& w) { return cols.quoted(db, w, "Where"); },
                                        values) +
                                    u')';
    const QString from = QStringLiteral(" from ") + db.quoteIdentifier(object) + where;
    std::unique_ptr<Statement> counting = prepareAsCaller(ctx, QStringLiteral("select count(*)") + from, values);
    const QVariant count = counting->step() ? counting->value(0) : QVariant(0);
    counting.reset();
    // Values in the order of their marks: the count in the column list, the condition's, the page.
    QVariantList pageValues{count};
    pageValues << values << size << qint64(page - 1) * size;
    std::unique_ptr<Statement> st = prepareAsCaller(
        ctx, QStringLiteral("select %1, ? as RecordCount%2 order by %3 limit ? offset ?").arg(show, from, order),
        pageValues);
    return readPacket(db, *st, QString());
}

} // namespace

void registerPagingProcedures(ProcedureRegistry& registry) {
    registry.addReader(QStringLiteral("UP_GetRecordByPage"), getRecordByPage);
}

} // namespace tarvik
