/*
 * Builds the Chinese messages that tell a user why a row was not written. Each function fills a
 * fixed sentence with the table, column or value concerned, and the column ones name the field
 * through qualified. SqliteRefusal takes SQLite's own message apart and hands the names to
 * DuplicateRefusal or MissingValueRefusal.
 */
#include "appserver/backend/refusals.h"

#include <QRegularExpression>

namespace tarvik {

namespace {

QString qualified(const QString& table, const QString& column) {
    // Without a table the column stands alone, with no leading dot.
    return table.isEmpty() ? column : table + QLatin1Char('.') + column;
}

} // namespace

QString DuplicateRefusal(const QString& table, const QStringList& columns) {
    QStringList names;
    for (const QString& c : columns)
        names << qualified(table, c.trimmed());
    return QStringLiteral("字段 %1 的值与已有的记录重复，未写入。").arg(names.join(QStringLiteral(", ")));
}

QString MissingValueRefusal(const QString& table, const QString& column) {
    return QStringLiteral("字段 %1 不能为空，未写入。").arg(qualified(table, column));
}

QString WidthRefusal(const QString& table, const QString& column, qsizetype characters, int width) {
    return QStringLiteral("字段 %1 的值有 %2 个字符，超过了该列的宽度 %3，未写入。")
        .arg(qualified(table, column))
        .arg(characters)
        .arg(width);
}

QString NotANumberRefusal(const QString& table, const QString& column, const QString& value) {
    // Both texts go in with one arg call, so a "%1" typed into the value is not replaced in its
    // turn.
    return QStringLiteral("字段 %1 的值“%2”不是数值，未写入。").arg(qualified(table, column), value);
}

QString OtherDealerRefusalPattern() {
    return QStringLiteral("表 %1 的这一行属于经销商 %2，本经销商（%3）的操作员不能修改，未写入。");
}

QString OtherDealerRefusal(const QString& table, const QString& rowDealer, const QString& ownDealer) {
    return OtherDealerRefusalPattern().arg(table, rowDealer, ownDealer);
}

QString OrphanLineRefusal(const QString& table, const QString& master) {
    return QStringLiteral("表 %1 的这一行在表 %2 中没有所属的行，未写入。").arg(table, master);
}

QString SqliteRefusal(const QString& message) {
    // The anchors demand the whole message, so one that names an index instead of columns does not
    // match.
    static const QRegularExpression constraint(
        QStringLiteral("^(UNIQUE|NOT NULL) constraint failed: ([\\w$]+)\\.([\\w$]+(?:, [\\w$]+\\.[\\w$]+)*)$"));
    const QRegularExpressionMatch m = constraint.match(message);
    if (!m.hasMatch()) return message;
    const QString table = m.captured(2);
    QStringList columns;
    // The table is put back before the first column so that the parts look alike: "t.a, t.b" is
    // captured as "t" and "a, t.b", rejoined, split, and cut after each dot to a and b.
    for (const QString& part : (table + QLatin1Char('.') + m.captured(3)).split(QStringLiteral(", ")))
        columns << part.section(QLatin1Char('.'), 1);
    if (m.captured(1) == QLatin1String("UNIQUE")) return DuplicateRefusal(table, columns);
    return MissingValueRefusal(table, columns.value(0));
}

} // namespace tarvik
