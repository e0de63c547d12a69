/*
 * Builds the SQL text and bound values for searching pzjg without running anything. PickerSearch
 * and MaintenanceSearch each begin with a fixed select, join the visibility condition and its
 * :jxsh value, and let the add helpers append a condition and a parameter for each filled
 * criterion. The row limit goes on last, because SQL expects it after the conditions.
 */
#include "pricing/pricelist.h"

#include <QRegularExpression>

namespace tarvik {

namespace {

// Appends "and <column> begins with <value>" for a filled value.
void addPrefix(PriceQuery& q, const QString& column, const QString& value) {
    const QString v = value.trimmed();
    // A blank criterion adds neither text nor parameter, so it does not restrict the search.
    if (v.isEmpty()) return;
    // The parameter takes the column's name, so one statement can pass a column to these helpers
    // only once. "AB" for xh gives " and substr(xh, 1, 2) = :xh"; with no like involved, a typed %
    // needs no escaping.
    q.sql += QStringLiteral(" and substr(%1, 1, %2) = :%1").arg(column).arg(v.size());
    q.params.push_back({column, v});
}

void addEquals(PriceQuery& q, const QString& column, const QString& value) {
    const QString v = value.trimmed();
    if (v.isEmpty()) return;
    q.sql += QStringLiteral(" and %1 = :%1").arg(column);
    q.params.push_back({column, v});
}

// Appends "and <column> contains <value>" for a filled value; typed wildcards stay plain characters.
void addContaining(PriceQuery& q, const QString& column, const QString& value) {
    const QString v = value.trimmed();
    if (v.isEmpty()) return;
    q.sql += QStringLiteral(" and %1 like :%1 escape '\\'").arg(column);
    q.params.push_back({column, LikeContaining(v)});
}

// Signs, decimal points and the empty text all fail, which is why the caller tests for empty
// first.
bool wholeNumber(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}

} // namespace

// The result has no leading "and": it must follow one, and the statement must also bind :jxsh from
// PriceDealerParam.
QString PriceRowVisibility(const QString& branchFilterSql) {
    return QStringLiteral(" jxsh like :jxsh escape '\\'") + branchFilterSql;
}

Param PriceDealerParam(const QString& dealerCode) {
    return {QStringLiteral("jxsh"), LikeContaining(dealerCode.trimmed())};
}

QString LikeContaining(const QString& value) {
    QString v = value;
    // The backslash has to be doubled first; done later, it would double the backslashes put
    // before % and _. "5_0%" becomes "%5\_0\%%".
    v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    v.replace(QLatin1Char('%'), QLatin1String("\\%"));
    v.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + v + QLatin1Char('%');
}

QString RowLimitClause(const QString& rowCount) {
    bool ok = false;
    const int n = rowCount.trimmed().toInt(&ok);
    // "100" gives " limit 100", while "全部", "0" and a negative number give no clause.
    return ok && n > 0 ? QStringLiteral(" limit %1").arg(n) : QString();
}

QString PriceCheckMessage() {
    return QStringLiteral("    请输入正确价格！  ");
}

std::optional<PriceQuery> PickerSearch(const PickerCriteria& c, const QString& dealerCode,
                                       const QString& branchFilterSql) {
    const QString from = c.priceFrom.trimmed(), to = c.priceTo.trimmed();
    if ((!from.isEmpty() && !wholeNumber(from)) || (!to.isEmpty() && !wholeNumber(to))) return std::nullopt;
    PriceQuery q;
    q.sql = QStringLiteral("select * from pzjg where zt = '1' and coalesce(cx, '') <> '' and") +
            PriceRowVisibility(branchFilterSql);
    q.params.push_back(PriceDealerParam(dealerCode));
    addEquals(q, QStringLiteral("cx"), c.series);
    addEquals(q, QStringLiteral("pzlx"), c.configType);
    addPrefix(q, QStringLiteral("wlh"), c.materialNo);
    addPrefix(q, QStringLiteral("xh"), c.model);
    addEquals(q, QStringLiteral("ys"), c.colour);
    addContaining(q, QStringLiteral("cpms"), c.description);
    // Both bounds are inclusive and compare the same column, so they need parameter names of their
    // own, jg1 and jg2.
    if (!from.isEmpty()) {
        q.sql += QStringLiteral(" and xsj >= :jg1");
        q.params.push_back({QStringLiteral("jg1"), from.toLongLong()});
    }
    if (!to.isEmpty()) {
        q.sql += QStringLiteral(" and xsj <= :jg2");
        q.params.push_back({QStringLiteral("jg2"), to.toLongLong()});
    }
    q.sql += RowLimitClause(c.rowCount);
    return q;
}

PriceQuery MaintenanceSearch(const MaintenanceCriteria& c, const QString& dealerCode,
                             const QString& branchCode, const QString& branchFilterSql) {
    PriceQuery q;
    // An outlet operator always sees the outlet's rows; the dealer's own operator may narrow to one.
    const bool outletOperator = !branchCode.trimmed().isEmpty();
    q.sql = QStringLiteral("select * from pzjg where coalesce(cx, '') <> '' and") +
            PriceRowVisibility(outletOperator ? branchFilterSql : QString());
    q.params.push_back(PriceDealerParam(dealerCode));
    addPrefix(q, QStringLiteral("cx"), c.series);
    addPrefix(q, QStringLiteral("xh"), c.model);
    addPrefix(q, QStringLiteral("wlh"), c.materialNo);
    addPrefix(q, QStringLiteral("ys"), c.colour);
    addPrefix(q, QStringLiteral("fl"), c.category);
    addPrefix(q, QStringLiteral("pzlx"), c.configType);
    // Unlike the prefix criteria, the outlet matches anywhere in fgsh; for an outlet operator it
    // is ignored, since branchFilterSql already applies.
    if (!outletOperator) addContaining(q, QStringLiteral("fgsh"), c.outlet);
    q.sql += RowLimitClause(c.rowCount);
    return q;
}

QString ColourCodeOf(const QString& materialNo) {
    // Positions count from 0, so "ABCDEFGHIJKLMNOPQR" gives "PQR"; 17 characters give two and 15
    // or fewer give none.
    return materialNo.trimmed().mid(15, 3);
}

} // namespace tarvik
