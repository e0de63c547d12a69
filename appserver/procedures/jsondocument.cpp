/*
 * Turns JSON documents into rows of database tables. A caller parses the text, builds the column
 * map of a table and passes that map with each row to the insert or update function. Both match
 * keys to the map without regard to case, skip unknown keys and send each value through
 * documentValue, which converts or refuses it by the column's width code. A refusal is thrown
 * before the row's statement runs, so a row is never partly written. Values are bound through
 * numbered marks and don't become part of the SQL text.
 */
#include "appserver/procedures/jsondocument.h"

#include "appserver/backend/database.h"
#include "platform/data/errors.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <cmath>

namespace tarvik {

DocumentColumns documentColumns(Database& db, const QString& table) {
    DocumentColumns c;
    for (const ColumnInfo& col : db.columns(table)) {
        // A column whose name isn't a plain identifier stays out of the map, so a document can't
        // write it.
        if (!isPlainIdentifier(col.name)) continue;
        FieldType type = FieldType::String;
        int size = 0, scale = 0;
        // Width 0 means neither a length limit nor number conversion; it remains for declared
        // types that aren't recognised and for those no branch below covers.
        int width = 0;
        if (fieldTypeFromDeclared(col.declType, &type, &size, &scale)) {
            // The declaration is needed besides the type: scale 0 with a parenthesis means a
            // whole-number column, while a bare numeric has no parenthesis and may hold fractions,
            // so it becomes kNumberColumn.
            const QString decl = col.declType.trimmed().toLower();
            if (type == FieldType::String || type == FieldType::FixedChar)
                width = size;
            else if ((type == FieldType::Integer || type == FieldType::LargeInt) && decl.contains(QLatin1String("int")))
                width = kWholeNumberColumn;
            else if (type == FieldType::Float)
                width = kNumberColumn;
            else if (type == FieldType::Bcd && (decl.startsWith(QLatin1String("numeric")) ||
                                                decl.startsWith(QLatin1String("decimal")) ||
                                                decl.contains(QLatin1String("money"))))
                // numeric(p) and numeric(p, 0) hold whole numbers (PostgreSQL rounds a fraction).
                width = scale == 0 && decl.contains(QLatin1Char('(')) ? kWholeNumberColumn : kNumberColumn;
        }
        c.byName.insert(col.name.toLower(), {db.quoteIdentifier(col.name), width});
    }
    return c;
}

QJsonObject parseDocument(const QString& text, const QString& refusal) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Valid JSON with an array at the top is refused with the same message as broken text.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) throw ServerError(refusal);
    return doc.object();
}

namespace {

// A value for a column of numbers, or ServerError naming the column.
QVariant documentNumber(const QString& table, const QString& column, bool whole, const QJsonValue& v) {
    double d = 0;
    if (v.isDouble()) {
        d = v.toDouble();
    } else {
        const QString text = v.toString().trimmed();
        if (text.isEmpty()) return QVariant();
        bool ok = false;
        d = text.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            throw ServerError(QStringLiteral("字段 %1.%2 的值“%3”不是数字，未写入。").arg(table, column, text));
    }
    // Below 9.0e15 a double holds every whole number exactly, so the cast loses nothing. "12.0"
    // becomes the integer 12; "3.5" stays 3.5 in a kNumberColumn and is refused in a
    // kWholeNumberColumn.
    const bool integral = d == std::trunc(d) && std::fabs(d) < 9.0e15;
    if (integral) return qint64(d);
    if (whole)
        throw ServerError(QStringLiteral("字段 %1.%2 的值“%3”不是整数，未写入。")
                              .arg(table, column, v.isDouble() ? QString::number(d) : v.toString().trimmed()));
    return d;
}

} // namespace

// The order of the tests matters: null and booleans are settled before the column's kind is looked
// at, so true is stored as 1 in any column.
QVariant documentValue(const QString& table, const QString& column, int width, const QJsonValue& v) {
    if (v.isNull() || v.isUndefined()) return QVariant();
    if (v.isBool()) return v.toBool() ? 1 : 0;
    if (width == kWholeNumberColumn || width == kNumberColumn)
        return documentNumber(table, column, width == kWholeNumberColumn, v);
    if (v.isDouble()) {
        const double d = v.toDouble();
        // A whole number is bound as an integer, so that a column of text doesn't receive 5 as
        // 5.0.
        if (d == double(qint64(d))) return qint64(d);
        return d;
    }
    QString text = v.toString();
    // With width 5, "abc" followed by four blanks is cut to five characters, while "abcdefg" is
    // refused because its rest "fg" isn't blank.
    if (width > 0 && text.size() > width) {
        const QString rest = text.mid(width);
        if (!rest.trimmed().isEmpty())
            throw ServerError(QStringLiteral("字段 %1.%2 的值有 %3 个字符，超过了该列的宽度 %4，未写入。")
                                  .arg(table, column)
                                  .arg(text.size())
                                  .arg(width));
        text.truncate(width);
    }
    return text;
}

void insertDocumentRow(Database& db, const QString& table, const DocumentColumns& cols, const QJsonObject& row) {
    QStringList names, marks;
    QVariantList values;
    for (auto it = row.begin(); it != row.end(); ++it) {
        const auto col = cols.byName.constFind(it.key().toLower());
        if (col == cols.byName.constEnd()) continue;
        names << col->first;
        values << documentValue(table, it.key(), col->second, it.value());
        // The mark is numbered after its value is appended, so the first value gets ?1, and names,
        // marks and values stay in step when keys are skipped.
        marks << QStringLiteral("?%1").arg(values.size());
    }
    if (names.isEmpty()) throw ServerError(QStringLiteral("数据包中没有表 %1 的字段").arg(table));
    db.exec(QStringLiteral("insert into %1 (%2) values (%3)")
                .arg(db.quoteIdentifier(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            values);
}

qint64 updateDocumentRow(Database& db, const QString& table, const DocumentColumns& cols, const QJsonObject& row,
                         const QStringList& except, const QString& condition, const QVariantList& conditionValues) {
    QStringList sets;
    QVariantList values;
    for (auto it = row.begin(); it != row.end(); ++it) {
        const QString name = it.key().toLower();
        const auto col = cols.byName.constFind(name);
        // Names in except must be lower-case, because they are compared with the lower-cased key.
        if (col == cols.byName.constEnd() || except.contains(name)) continue;
        values << documentValue(table, it.key(), col->second, it.value());
        sets << QStringLiteral("%1 = ?%2").arg(col->first).arg(values.size());
    }
    // A row holding nothing but excepted or unknown keys ends here too, as "set" needs at least
    // one column.
    if (sets.isEmpty()) throw ServerError(QStringLiteral("数据包中没有表 %1 的字段").arg(table));
    // The condition's marks numbered after the values of the columns.
    QString where;
    // With two columns set, "zyh = ? and bh = ?" becomes "zyh = ?3 and bh = ?4". Each question
    // mark is taken as a mark, so the condition must not contain one inside a literal.
    qsizetype next = 0;
    for (const QChar c : condition) {
        if (c != QLatin1Char('?')) {
            where += c;
            continue;
        }
        values << conditionValues.value(next++);
        where += QStringLiteral("?%1").arg(values.size());
    }
    // All three texts go into one arg call, which replaces in a single pass, so a percent sign
    // with a digit inside the condition isn't replaced.
    return db.exec(QStringLiteral("update %1 set %2 where %3")
                       .arg(db.quoteIdentifier(table), sets.join(QLatin1Char(',')), where),
                   values);
}

} // namespace tarvik
