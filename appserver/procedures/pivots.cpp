/*
 * Counts vehicles into a cross table, with grouping columns on the left, one count column per
 * branch (or branch and salesperson) in the middle, and subtotals on the right. Both readers
 * follow one path: they turn query rows into facts, collect the column keys and titles in sorted
 * order, and hand the filled Pivot to build(). That function creates the work table, does all the
 * counting in memory, inserts the detail rows and one grand total row, and reads the table back as
 * the answer. The readers decide what is counted, while build() knows nothing of stock or
 * deliveries.
 */
#include "appserver/procedures/pivots.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/registry.h"
#include "appserver/statementrows.h"

#include <QHash>
#include <map>

namespace tarvik {

namespace {

const QString kTotal = QStringLiteral("总计");
// Title of the column whose branch is empty: a vehicle with no branch belongs to the main store.
const QString kMainStore = QStringLiteral("总店");

// A column title as a quoted name; titles come from the dealer's own data.
QString quoteName(const QString& name) {
    // An embedded quote is doubled, so a title A"B becomes "A""B" and stays one identifier.
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// Input of build(). totals and totalsPrefix run in parallel and need the same length, and the dims
// of each fact must match the outer dims in number and order. Every column key used by a fact must
// also be in columns, because the 小计 of a row adds up only the listed columns while the other
// totals count facts directly.
struct Pivot {
    QString table;
    QStringList dims;   // text columns that group the rows
    QStringList totals; // after "小计": each counts the rows sharing the first totalsPrefix[i] dims
    QVector<int> totalsPrefix;
    QStringList columns; // column keys in order
    // Column key to title; the key identifies the column while counting, the title only names it
    // in the table.
    QHash<QString, QString> titles;
    // One fact per vehicle: its dims and its column key.
    struct Fact {
        QStringList dims;
        QString column;
    };
    QVector<Fact> facts;
};

// Joins the first n dims with a unit separator, so that ("ab", "c") and ("a", "bc") give different
// keys. With n equal to the number of dims it identifies a whole detail row.
QString key(const QStringList& dims, int n) {
    return QStringList(dims.mid(0, n)).join(QChar(0x1f));
}

DataPacket build(Database& db, Pivot& p) {
    db.exec(QStringLiteral("drop table if exists ") + quoteName(p.table));
    // names fixes the order of the values in both inserts below: dims, branch columns, 小计, then
    // the totals. A column added here needs its value at the same place in the detail rows and in
    // the total row.
    QStringList defs, names;
    for (const QString& d : p.dims) {
        defs << quoteName(d) + QStringLiteral(" varchar(100)");
        names << quoteName(d);
    }
    QStringList used;
    for (const QString& c : p.columns) {
        // Example: branches 01 and 02 are both called East. The first keeps East and the second
        // becomes East_02. The comparison ignores case because a database may treat names that
        // differ only in case as the same column.
        QString title = p.titles.value(c);
        // Two branches of one short name still get a column each.
        while (used.contains(title, Qt::CaseInsensitive))
            title += QLatin1Char('_') + c;
        used << title;
        p.titles[c] = title;
        defs << quoteName(title) + QStringLiteral(" int");
        names << quoteName(title);
    }
    QStringList sums = QStringList{QStringLiteral("小计")} + p.totals;
    for (const QString& t : sums) {
        defs << quoteName(t) + QStringLiteral(" int");
        names << quoteName(t);
    }
    db.exec(QStringLiteral("create table %1 (%2)").arg(quoteName(p.table), defs.join(u", ")));

    // Counts per detail row and per column, and per prefix of the dims for the totals.
    std::map<QString, QPair<QStringList, QHash<QString, int>>> rows;
    QHash<QString, int> prefixCounts, columnTotals;
    // Example with deliveries (prefixes 3, 2, 1) of one supplier and series: one red M1, one blue
    // M1 and one red M2. The row of the red M1 gets 小计 1, 型号合计 2, 车系合计 3 and 供货单位合计 3. The prefix
    // length is part of the counter key, which keeps the levels apart in one hash.
    for (const Pivot::Fact& f : p.facts) {
        auto& r = rows[key(f.dims, int(f.dims.size()))];
        r.first = f.dims;
        ++r.second[f.column];
        ++columnTotals[f.column];
        for (int n : p.totalsPrefix)
            ++prefixCounts[QString::number(n) + QLatin1Char(':') + key(f.dims, n)];
    }
    QStringList marks;
    for (int i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    const QString insert = QStringLiteral("insert into %1 (%2) values (%3)")
                               .arg(quoteName(p.table), names.join(u", "), marks.join(u", "));
    const int n = int(p.facts.size());
    for (const auto& [k, r] : rows) {
        QVariantList v;
        for (const QString& d : r.first)
            v << d;
        int all = 0;
        for (const QString& c : p.columns) {
            // A column in which this row has no vehicle gets 0, not null.
            v << r.second.value(c);
            all += r.second.value(c);
        }
        v << all;
        for (int t : p.totalsPrefix)
            v << prefixCounts.value(QString::number(t) + QLatin1Char(':') + key(r.first, t));
        db.exec(insert, v);
    }
    // The grand total row carries 总计 in the first dim and leaves the other dims blank. Without
    // facts it is the only row, and its sums are 0.
    QVariantList total{kTotal};
    for (int i = 1; i < p.dims.size(); ++i)
        total << QString();
    for (const QString& c : p.columns)
        total << columnTotals.value(c);
    // Over the whole table each kind of total is the same number, the count of facts.
    for (int i = 0; i < sums.size(); ++i)
        total << n;
    db.exec(insert, total);

    // The total row is sorted like the others, so its place depends on how the database orders 总计
    // among the values of the first dim.
    QStringList order;
    for (const QString& d : p.dims)
        order << quoteName(d);
    // The columns by name: a cached "select *" could still describe the table of an earlier call.
    auto st = db.prepare(QStringLiteral("select %1 from %2 order by %3")
                             .arg(names.join(u", "), quoteName(p.table), order.join(u", ")));
    return readPacket(db, *st, QString());
}

// Optional filters: a condition with its value for each argument that is not empty.
void filter(QString& where, QVariantList& values, const QString& column, const QString& value) {
    // An empty argument means no restriction; for the branch it therefore selects all branches,
    // not the main store. The column goes into the SQL as it stands and must come from the code,
    // while the value is bound. Values are appended in the order of their marks, which the callers
    // rely on when binding.
    if (value.trimmed().isEmpty()) return;
    where += QStringLiteral(" and ") + column + QStringLiteral(" = ?");
    values << value.trimmed();
}

std::optional<DataPacket> stockByBranch(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString dealer = procArgText(args, 0).trimmed();
    QString where = QStringLiteral("k.jxsh = ?");
    QVariantList values{dealer};
    filter(where, values, QStringLiteral("trim(k.fgsh)"), procArgText(args, 1));
    filter(where, values, QStringLiteral("k.cx"), procArgText(args, 2));
    filter(where, values, QStringLiteral("k.xh"), procArgText(args, 3));
    Pivot p;
    p.table = QStringLiteral("jxs_clkc_fgs");
    p.dims = QStringList{QStringLiteral("供货单位"), QStringLiteral("车系"), QStringLiteral("型号"),
                         QStringLiteral("配置类型"), QStringLiteral("颜色")};
    p.totals = QStringList{QStringLiteral("合计"), QStringLiteral("型号合计"), QStringLiteral("车系合计"),
                           QStringLiteral("供货单位合计")};
    // Prefix 4 leaves out only the colour, 3 also the configuration type, 2 also the model, and 1
    // keeps the supplier alone.
    p.totalsPrefix = {4, 3, 2, 1};
    auto st = db.prepare(
        QStringLiteral(
            "select coalesce(k.ghdw, ''), coalesce(k.cx, ''), coalesce(k.xh, ''), coalesce(k.pzlx, ''), "
            "coalesce(k.ys, ''), coalesce(trim(k.fgsh), ''), "
            "(select max(f.fgsjc) from jxs_fgs f where f.jxsh = k.jxsh and f.fgsh = trim(k.fgsh)) "
            "from jxs_clkc k where ") +
        where);
    for (int i = 0; i < values.size(); ++i)
        st->bind(i + 1, values[i]);
    // The empty code of the main store sorts first, which makes it the first count column. A
    // branch without a short name is titled with its code.
    std::map<QString, QString> branches; // code -> title, in order of the code
    while (st->step()) {
        const QString code = st->textValue(5);
        p.facts << Pivot::Fact{
            {st->textValue(0), st->textValue(1), st->textValue(2), st->textValue(3), st->textValue(4)}, code};
        const QString name = st->textValue(6).trimmed();
        branches[code] = code.isEmpty() ? kMainStore : (name.isEmpty() ? code : name);
    }
    // The reader is released before build() drops and creates a table on the same database.
    st.reset();
    for (const auto& [code, title] : branches) {
        p.columns << code;
        p.titles[code] = title;
    }
    return build(db, p);
}

std::optional<DataPacket> deliveriesByBranch(ProcedureContext& ctx, const QVariantList& args,
                                             bool bySalesperson) {
    Database& db = ctx.db;
    QString where = QStringLiteral("jxsh = ? and jdrq >= ? and jdrq <= ?");
    // The dealer is the third argument here but the first mark in the condition, ahead of the two
    // dates. Both dates are included in the range.
    QVariantList values{procArgText(args, 2).trimmed(), procArgText(args, 0).trimmed(),
                        procArgText(args, 1).trimmed()};
    filter(where, values, QStringLiteral("fgsh"), procArgText(args, 3));
    filter(where, values, QStringLiteral("cx"), procArgText(args, 4));
    filter(where, values, QStringLiteral("xh"), procArgText(args, 5));
    Pivot p;
    p.table = bySalesperson ? QStringLiteral("khda_fgs_xsy") : QStringLiteral("khda_fgs");
    p.dims = QStringList{QStringLiteral("供货单位"), QStringLiteral("车系"), QStringLiteral("型号"),
                         QStringLiteral("颜色")};
    p.totals =
        QStringList{QStringLiteral("型号合计"), QStringLiteral("车系合计"), QStringLiteral("供货单位合计")};
    p.totalsPrefix = {3, 2, 1};
    auto st =
        db.prepare(QStringLiteral("select coalesce(ghdw, ''), coalesce(cx, ''), coalesce(xh, ''), "
                                  "coalesce(clys, ''), coalesce(trim(fgsjc), ''), coalesce(trim(xsy), '') "
                                  "from khda where ") +
                   where);
    for (int i = 0; i < values.size(); ++i)
        st->bind(i + 1, values[i]);
    // Columns in order of the short name (the main store's empty one first), then the salesperson.
    std::map<QString, QString> columns;
    while (st->step()) {
        const QString branch = st->textValue(4);
        QString column = branch, title = branch.isEmpty() ? kMainStore : branch;
        if (bySalesperson) {
            const QString xsy = st->textValue(5).isEmpty() ? QStringLiteral("空") : st->textValue(5);
            // The separator sorts below printable characters, so the salespersons of branch A stay
            // together ahead of those of branch AB. The title shows a bar instead, as in 总店|空 for
            // a main store delivery without a salesperson.
            column += QChar(0x1f) + xsy;
            title += QLatin1Char('|') + xsy;
        }
        p.facts << Pivot::Fact{{st->textValue(0), st->textValue(1), st->textValue(2), st->textValue(3)},
                               column};
        columns[column] = title;
    }
    st.reset();
    for (const auto& [c, title] : columns) {
        p.columns << c;
        p.titles[c] = title;
    }
    return build(db, p);
}

} // namespace

void registerPivotProcedures(ProcedureRegistry& registry) {
    // Although they answer rows, none of these is a plain read: each call drops, creates and fills
    // its table.
    registry.add(QStringLiteral("sp_jxs_clkc_fgs"), stockByBranch);
    registry.add(QStringLiteral("sp_khda_fgs"), [](ProcedureContext& ctx, const QVariantList& args) {
        return deliveriesByBranch(ctx, args, false);
    });
    registry.add(QStringLiteral("sp_khda_fgs_xsy"), [](ProcedureContext& ctx, const QVariantList& args) {
        return deliveriesByBranch(ctx, args, true);
    });
}

} // namespace tarvik
