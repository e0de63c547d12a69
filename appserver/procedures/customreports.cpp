/*
 * Turns one formula text into a row count over the stock-in, contract or stock tables and answers
 * it as a single text cell. The text is split into name and arguments, then the name, the number
 * of arguments and both days are checked, and only after that does a query run. A malformed
 * formula therefore ends in a ServerError before the database is asked. The dealer comes from the
 * session, not from the formula.
 */
#include "appserver/procedures/customreports.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"

#include <QDate>

namespace tarvik {

namespace {

struct FormulaCall {
    QString name;
    QStringList args;
};

// "NAME(a, 'b', c)": the name in capitals and the arguments trimmed, without their quotes.
FormulaCall parseFormulaCall(const QString& text) {
    const QString t = text.trimmed();
    const int open = t.indexOf(QLatin1Char('('));
    // A parenthesis at position 0 is refused as well, since it leaves no name.
    if (open <= 0 || !t.endsWith(QLatin1Char(')'))) throw ServerError(S("公式格式不正确：%1").arg(t));
    FormulaCall c;
    c.name = t.left(open).trimmed().toUpper();
    // For "F(a,b)" open is 1 and the size 6, so the 3 characters "a,b" are taken.
    const QString inner = t.mid(open + 1, t.size() - open - 2);
    for (QString a : inner.split(QLatin1Char(','))) {
        a = a.trimmed();
        // The size test keeps a lone quote from serving as both opening and closing quote.
        if (a.size() >= 2 && (a.startsWith(QLatin1Char('\'')) || a.startsWith(QLatin1Char('"'))) &&
            a.endsWith(a.front()))
            a = a.mid(1, a.size() - 2);
        c.args << a;
    }
    return c;
}

// Returns the day unchanged; "20240230" is refused because it is no calendar day. The fixed width
// lets days be compared as text.
QString formulaDay(const QString& text, const QString& formula) {
    if (text.size() != 8 || !QDate::fromString(text, QStringLiteral("yyyyMMdd")).isValid())
        throw ServerError(S("公式的日期不正确：%1").arg(formula));
    return text;
}

qint64 countRows(Database& db, const QString& sql, const QVariantList& values) {
    auto st = db.prepare(sql);
    for (qsizetype i = 0; i < values.size(); ++i)
        st->bind(int(i) + 1, values[i]);
    return st->step() ? st->intValue(0) : 0;
}

std::optional<DataPacket> excelInterface(ProcedureContext& ctx, const QVariantList& args) {
    const QString formula = args.value(0).toString().trimmed();
    const FormulaCall call = parseFormulaCall(formula);
    // The library lists its functions as QIRN_VT_…; the report forms' examples write QIRN_SX_….
    QString name = call.name;
    // "VT" stands at positions 5 and 6, so QIRN_VT_KC becomes QIRN_SX_KC.
    if (name.startsWith(QLatin1String("QIRN_VT_"))) name.replace(5, 2, QStringLiteral("SX"));
    static const QStringList known = {QStringLiteral("QIRN_SX_RK"), QStringLiteral("QIRN_SX_SX"),
                                      QStringLiteral("QIRN_SX_KC")};
    if (!known.contains(name)) throw ServerError(S("未知的函数：%1").arg(call.name));
    if (call.args.size() != 3) throw ServerError(S("函数 %1 需要 3 个参数").arg(call.name));
    const QString series = call.args[0];
    QString from = formulaDay(call.args[1], formula), to = formulaDay(call.args[2], formula);
    if (from > to) std::swap(from, to);
    // Bound as ?1, with the series as ?2, wherever ofDealer is used, so a query's further values
    // start at ?3.
    const QString dealer = ctx.dealer.trimmed();
    // Every dealer for a session without a login.
    const QString ofDealer = QStringLiteral("(?1 = '' or jxsh = ?1) and cx = ?2");
    qint64 n = 0;
    if (name == QLatin1String("QIRN_SX_RK")) {
        n = countRows(ctx.db, QStringLiteral("select count(*) from jxsrknr where ") + ofDealer + QStringLiteral(" and kdrq between ?3 and ?4"),
                  {dealer, series, from, to});
    } else if (name == QLatin1String("QIRN_SX_SX")) {
        n = countRows(ctx.db,
                  QStringLiteral("select count(*) from xsht where ") + ofDealer +
                      QStringLiteral(" and ywlx = ?3 and zt < '5' and kprq between ?4 and ?5"),
                  {dealer, series, S("新车销售"), from, to});
    } else {
        // Asks for any series: a day with a snapshot but without this series answers 0 and does
        // not fall through to the live stock.
        const bool snapshot =
            countRows(ctx.db, QStringLiteral("select count(*) from jxs_clkc_day where (?1 = '' or jxsh = ?1) and rq = ?2"),
                  {dealer, to}) > 0;
        // A past day without a snapshot meets neither case and keeps n at 0.
        if (snapshot)
            n = countRows(ctx.db, QStringLiteral("select count(*) from jxs_clkc_day where ") + ofDealer + QStringLiteral(" and rq = ?3"),
                      {dealer, series, to});
        else if (to >= serverToday())
            n = countRows(ctx.db, QStringLiteral("select count(*) from jxs_clkc where ") + ofDealer +
                                  QStringLiteral(" and coalesce(zt, '') <> '3'"),
                      {dealer, series});
    }
    DataPacket p;
    p.fields << resultField(QStringLiteral("s"), FieldType::String, 4000);
    p.rows << Row{QString::number(n)};
    return p;
}

} // namespace

void registerCustomReportProcedures(ProcedureRegistry& registry) {
    registry.addReader(QStringLiteral("ExcelInterface"), excelInterface);
}

} // namespace tarvik
