/*
 * Collects the parts of a select statement and its bound values, then joins them into one text.
 * Conditions pass through where(), which stores the term and registers its values through
 * addParam(), so both the term list and the parameter list grow together. optional(), equalsIf()
 * and the range methods first decide whether a value was given and leave the builder unchanged if
 * not. Nothing is assembled until sql() runs, so terms, tail and order may be added in any
 * sequence.
 */
#include "platform/data/querybuilder.h"

#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"

#include <QRegularExpression>

namespace tarvik {

namespace {

// Zero and false count as given; only invalid or null variants and blank strings do not.
bool isGiven(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return false;
    if (v.metaType().id() == QMetaType::QString) return !v.toString().trimmed().isEmpty();
    return true;
}

bool containsWhere(const QString& sql) {
    // Only the outer statement counts: text inside parentheses and quotes is left out.
    QString outer;
    // Quotes are tracked inside parentheses too, so a ")" within a literal does not change the
    // depth. For "select (select max(x) from b where b.id = a.id) from a" the outer text keeps no
    // "where", and sql() starts the terms with " where ".
    int depth = 0;
    QChar quote;
    for (QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0)
            outer += c;
    }
    static const QRegularExpression where(QStringLiteral("\\bwhere\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return where.match(outer).hasMatch();
}

} // namespace

QVariant Contains(const QString& text) {
    const QString t = text.trimmed();
    // A blank text must give null here: "%%" would pass isGiven() and add a term.
    return t.isEmpty() ? QVariant() : QVariant(QLatin1Char('%') + t + QLatin1Char('%'));
}

QVariant StartsWith(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t + QLatin1Char('%'));
}

QVariant ValueOrNull(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

QueryBuilder::QueryBuilder(const QString& select, const Params& params) : select_(select.trimmed()) {
    for (const Param& p : params)
        addParam(p.name, p.value);
}

void QueryBuilder::addParam(const QString& name, const QVariant& value) {
    // Names are compared without case, so "Khmc" after "khmc" throws instead of replacing the
    // first value.
    for (const Param& p : params_)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            throw DataSetError(QStringLiteral("参数重复：%1").arg(name));
    params_.append({name, value});
}

QString QueryBuilder::uniqueName(const QString& base) const {
    QString name = base;
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")), QStringLiteral("_"));
    // Each try starts from the stem: with "a_djrq" and "a_djrq_2" taken, "a.djrq" gives
    // "a_djrq_3", not "a_djrq_2_3".
    const QString stem = name;
    for (int n = 2;; ++n) {
        bool taken = false;
        for (const Param& p : params_)
            if (p.name.compare(name, Qt::CaseInsensitive) == 0) taken = true;
        if (!taken) return name;
        name = stem + QLatin1Char('_') + QString::number(n);
    }
}

QueryBuilder& QueryBuilder::where(const QString& term, const Params& params) {
    // Terms are later joined bare with "and", so one with an "or" at its top level needs its own
    // parentheses.
    terms_ << term.trimmed();
    for (const Param& p : params)
        addParam(p.name, p.value);
    return *this;
}

QueryBuilder& QueryBuilder::optional(const QString& term, const QString& param, const QVariant& value) {
    if (!isGiven(value)) return *this;
    return where(term, {{param, value}});
}

QueryBuilder& QueryBuilder::equalsIf(const QString& column, const QVariant& value) {
    if (!isGiven(value)) return *this;
    const QString name = uniqueName(column);
    return where(column + QStringLiteral(" = :") + name, {{name, value}});
}

QueryBuilder& QueryBuilder::dateRange(const QString& column, const QString& from, const QString& to) {
    const QString f = from.trimmed(), t = to.trimmed();
    if (!f.isEmpty()) {
        const QString name = uniqueName(column + QStringLiteral("_from"));
        where(column + QStringLiteral(" >= :") + name, {{name, f}});
    }
    if (!t.isEmpty()) {
        const QString name = uniqueName(column + QStringLiteral("_to"));
        where(column + QStringLiteral(" <= :") + name, {{name, t}});
    }
    return *this;
}

QueryBuilder& QueryBuilder::stampRange(const QString& column, const QString& from, const QString& to) {
    const QString f = from.trimmed(), t = to.trimmed();
    // Cutting to eight digits lets a full stamp serve as a day: an end of "20240131101500" becomes
    // "20240131235959". An empty end stays empty so that dateRange() still leaves it open.
    return dateRange(column, f.isEmpty() ? f : f.left(8) + QStringLiteral("000000"),
                     t.isEmpty() ? t : t.left(8) + QStringLiteral("235959"));
}

QueryBuilder& QueryBuilder::append(const QString& fragment) {
    tail_ += QLatin1Char(' ') + fragment.trimmed();
    return *this;
}

QueryBuilder& QueryBuilder::orderBy(const QString& order) {
    // A later call replaces the order, whereas append() accumulates.
    order_ = order.trimmed();
    return *this;
}

QString QueryBuilder::sql() const {
    QString out = select_;
    if (!terms_.isEmpty()) {
        // Only the starting select is examined; a "where" added through append() does not affect
        // this choice.
        out += containsWhere(select_) ? QStringLiteral(" and ") : QStringLiteral(" where ");
        out += terms_.join(QStringLiteral(" and "));
    }
    if (!tail_.isEmpty()) out += tail_;
    if (!order_.isEmpty()) out += QStringLiteral(" order by ") + order_;
    return out;
}

void QueryBuilder::applyTo(ClientDataSet& ds) const {
    ds.Close();
    ds.SetCommandText(sql());
    for (const Param& p : params_)
        ds.ParamByName(p.name).value = p.value;
}

} // namespace tarvik
