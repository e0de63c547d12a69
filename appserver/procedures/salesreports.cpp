/*
 * Builds the sales reports: contracts per salesperson, return-visit scores, daily receipts and
 * lost prospects by reason. Each report first reads the values that become its variable columns,
 * then gathers figures in sorted maps, and last writes fields and rows in the same order. Rows
 * carry no column names, so a change to the field list needs the same change where the rows are
 * filled. The two reports on lost prospects share one function and also store a statement text in
 * table A1.
 */
#include "appserver/procedures/salesreports.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"

#include <QMap>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <optional>

namespace tarvik {

namespace {

// Rounds to two decimals, halves away from zero: 12.3456 becomes 1234.56, then 1235, then 12.35.
double round2(double v) {
    return std::round(v * 100.0) / 100.0;
}

// Contracts by supplier, model line, model and colour, counted per outlet and salesperson.
std::optional<DataPacket> contractsBySalesperson(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString dateKind = argCode(args, 0), from = argCode(args, 1), to = argCode(args, 2);
    const QString dealer = argCode(args, 3), outlet = argCode(args, 4);

    // Placeholders are numbered, so a condition can be extended step by step while earlier values
    // keep their positions.
    QString where = QStringLiteral("rtrim(jxsh) = ?1 and zt < '5'");
    QVariantList values{dealer};
    // The value is appended before the term is built, so the list's size is already its
    // placeholder number: the first value added after the dealer becomes ?2.
    auto bind = [&](const QString& term, const QVariant& v) {
        values << v;
        where += QStringLiteral(" and ") + QString(term).arg(values.size());
    };
    // The pairs of outlet and salesperson come from every open contract (of the outlet when given).
    if (!outlet.isEmpty()) bind(QStringLiteral("rtrim(fgsh) = ?%1"), outlet);
    // Copied before the date and other filters are added. Columns therefore stay the same for
    // every period, and a salesperson without contracts in it shows zeros instead of vanishing.
    const QString pairWhere = where;
    const QVariantList pairValues = values;

    // Only column expressions from this map enter the SQL text. An unknown date kind matches
    // nothing here, and the report then runs without a date limit, ignoring from and to.
    static const QMap<QString, QString> dates = {
        {QStringLiteral("qyrq"), QStringLiteral("qyrq")},
        {QStringLiteral("kprq"), QStringLiteral("kprq")},
        {QStringLiteral("jcrq"), QStringLiteral("jcrq")},
        {QStringLiteral("jzrq"), QStringLiteral("substr(jssj, 1, 8)")}};
    if (dates.contains(dateKind)) {
        bind(dates.value(dateKind) + QStringLiteral(" >= ?%1"), from);
        bind(dates.value(dateKind) + QStringLiteral(" <= ?%1"), to);
        if (dateKind == QLatin1String("kprq"))
            where += QStringLiteral(" and coalesce(fph, '') <> '延迟开票'");
    }
    // Position matters: argument 5 filters cx, argument 6 xh, and so on to argument 10 for xslx.
    // An empty argument sets no filter.
    const char* const equal[] = {"cx", "xh", "zt", "cwzt", "ywlx", "xslx"};
    for (int i = 0; i < 6; ++i) {
        const QString v = argCode(args, 5 + i);
        if (!v.isEmpty())
            bind(QStringLiteral("rtrim(") + QLatin1String(equal[i]) + QStringLiteral(") = ?%1"), v);
    }

    // Both queries use this same expression, so a pair read with a contract equals one of the
    // column pairs character by character. A null salesperson becomes '空'.
    const QString pairOf = QStringLiteral("rtrim(coalesce(fgsjc, '')), coalesce(rtrim(xsy), '空')");
    QVector<QPair<QString, QString>> pairs;
    {
        auto st = db.prepare(QStringLiteral("select distinct %1 from xsht where %2").arg(pairOf, pairWhere));
        for (qsizetype i = 0; i < pairValues.size(); ++i)
            st->bind(int(i) + 1, pairValues[i]);
        while (st->step())
            pairs << qMakePair(st->textValue(0), st->textValue(1));
        // Sorted here, so that both servers give the columns in one order.
        std::sort(pairs.begin(), pairs.end());
    }
    struct Line {
        QVector<qint64> counts;
        qint64 total = 0;
    };
    using Key = std::tuple<QString, QString, QString, QString>; // supplier, model line, model, colour
    QMap<Key, Line> lines;
    Line all;
    // One counter per column pair, for the total row; it is filled in the same pass as the lines.
    all.counts.resize(pairs.size());
    {
        auto st =
            db.prepare(QStringLiteral("select rtrim(coalesce(ghdw, '')), rtrim(coalesce(cx, '')), "
                                      "rtrim(coalesce(xh, '')), rtrim(coalesce(clys, '')), %1 from xsht "
                                      "where %2")
                           .arg(pairOf, where));
        for (qsizetype i = 0; i < values.size(); ++i)
            st->bind(int(i) + 1, values[i]);
        while (st->step()) {
            Line& l = lines[{st->textValue(0), st->textValue(1), st->textValue(2), st->textValue(3)}];
            // The map creates a line on first sight with no counters, so they are sized here
            // before one is incremented.
            if (l.counts.isEmpty()) l.counts.resize(pairs.size());
            // The second query only narrows the first, so its pairs are expected among the
            // columns. A pair not found would still count in the totals.
            const qsizetype column = pairs.indexOf(qMakePair(st->textValue(4), st->textValue(5)));
            if (column >= 0) ++l.counts[column], ++all.counts[column];
            ++l.total;
            ++all.total;
        }
    }

    DataPacket p;
    for (const char* f : {"供货单位", "车系", "型号", "颜色"})
        p.fields << resultField(QString::fromUtf8(f), FieldType::String, 100);
    // The heading joins outlet and salesperson with a bar; an empty outlet name is shown as 总店.
    for (const auto& [shortName, salesperson] : pairs)
        p.fields << resultField((shortName.isEmpty() ? QStringLiteral("总店") : shortName) +
                                    QLatin1Char('|') + salesperson,
                                FieldType::Integer);
    for (const char* f : {"小计", "型号合计", "车系合计", "供货单位合计"})
        p.fields << resultField(QString::fromUtf8(f), FieldType::Integer);

    // The totals of a supplier, of its model lines and of their models.
    QMap<QString, qint64> bySupplier;
    // Keyed by supplier and model line together, since the same line name can occur under two
    // suppliers.
    QMap<QPair<QString, QString>, qint64> byLine;
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        bySupplier[std::get<0>(it.key())] += it->total;
        byLine[qMakePair(std::get<0>(it.key()), std::get<1>(it.key()))] += it->total;
    }
    QMap<Key, Row> out;
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        const auto& [supplier, line, model, colour] = it.key();
        Row r{supplier, line, model, colour};
        for (qint64 n : it->counts)
            r << n;
        // Adds up all colours of the same supplier, line and model. With 2 contracts in one colour
        // and 3 in another, 小计 is 2 and 3, while 型号合计 is 5 on both rows.
        qint64 ofModel = 0;
        for (auto m = lines.cbegin(); m != lines.cend(); ++m)
            if (std::get<0>(m.key()) == supplier && std::get<1>(m.key()) == line &&
                std::get<2>(m.key()) == model)
                ofModel += m->total;
        r << it->total << ofModel << byLine.value(qMakePair(supplier, line)) << bySupplier.value(supplier);
        out.insert(it.key(), r);
    }
    Row total{QStringLiteral("总计"), QString(), QString(), QString()};
    for (qint64 n : all.counts)
        total << n;
    // Over the whole report the four total columns cover the same contracts, so the one figure is
    // repeated.
    total << all.total << all.total << all.total << all.total;
    for (const Row& r : out)
        p.rows << r;
    p.rows << total; // below every supplier, whatever its name
    return p;
}

// Return-visit scores per salesperson.
std::optional<DataPacket> returnVisitScores(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    // Both visit queries bind these three values to ?1, ?2 and ?3, so they look at the same dealer
    // and period.
    const QVariantList window{argCode(args, 0), argCode(args, 1), argCode(args, 2)};
    const QString visits = QStringLiteral("rtrim(v.jxsh) = ?1 and v.hfrq >= ?2 and v.hfrq <= ?3");

    // The list fixes the order of the question columns; weights are looked up by question when the
    // rows are written.
    QStringList questions;
    QMap<QString, double> weights;
    {
        auto st =
            db.prepare(QStringLiteral("select bh, coalesce(sum(qz), 0) from wjwh group by bh order by bh"));
        while (st->step()) {
            questions << st->textValue(0);
            weights.insert(st->textValue(0), st->realValue(1));
        }
    }
    // Answers and visits are counted apart because one visit can have many answers. zf is added
    // only for visits with answers, and scoredVisits is its divisor.
    struct Scores {
        QMap<QString, double> sum;
        QMap<QString, qint64> answers;
        double zf = 0;
        qint64 scoredVisits = 0;
        qint64 visits = 0, successes = 0;
    };
    QMap<QString, Scores> people; // by salesperson
    Scores all;
    {
        // One row per answer, so a visit without answers does not appear here and is picked up by
        // the next query.
        auto st = db.prepare(
            QStringLiteral("select coalesce(rtrim(v.xsy), ''), a.bh, coalesce(a.zzdf, 0) from khhf "
                           "v inner join hfwj a on a.dph = v.dph and a.hflx = v.hflx where %1")
                .arg(visits));
        for (int i = 0; i < 3; ++i)
            st->bind(i + 1, window[i]);
        while (st->step()) {
            const QString who = st->textValue(0), bh = st->textValue(1);
            // Each answer goes to the salesperson and to the overall figures in one step, which
            // keeps the two in agreement.
            for (Scores* s : {&people[who], &all}) {
                s->sum[bh] += st->realValue(2);
                ++s->answers[bh];
            }
        }
    }
    {
        // The exists test, in place of a join, returns each visit once however many answers it
        // has; a join would multiply the visit count.
        auto st = db.prepare(
            QStringLiteral("select coalesce(rtrim(v.xsy), ''), coalesce(v.zf, 0), "
                           "coalesce(v.wjlx, ''), case when exists (select 1 from hfwj a where "
                           "a.dph = v.dph and a.hflx = v.hflx) then 1 else 0 end from khhf v where %1")
                .arg(visits));
        for (int i = 0; i < 3; ++i)
            st->bind(i + 1, window[i]);
        while (st->step()) {
            const QString who = st->textValue(0);
            const bool answered = st->intValue(3) != 0;
            for (Scores* s : {&people[who], &all}) {
                ++s->visits;
                // A visit is a success when its wjlx is not blank, whether or not it has answers.
                s->successes += st->textValue(2).trimmed().isEmpty() ? 0 : 1;
                if (answered) s->zf += st->realValue(1), ++s->scoredVisits;
            }
        }
    }

    // Salespeople with answers first, then those with visits only.
    QStringList order, visitsOnly;
    for (auto it = people.cbegin(); it != people.cend(); ++it)
        (it->answers.isEmpty() ? visitsOnly : order) << it.key();
    // Marks the boundary in order: people before this index have answers, those from it on get
    // nulls in place of scores.
    const qsizetype scored = order.size();
    order += visitsOnly;

    DataPacket p;
    p.fields << resultField(QStringLiteral("销售员"), FieldType::String, 50)
             << resultField(QStringLiteral("实际电访总数"), FieldType::Integer)
             << resultField(QStringLiteral("成功数"), FieldType::Integer)
             << resultField(QStringLiteral("回访成功率"), FieldType::Float);
    for (const QString& q : questions)
        p.fields << resultField(q, FieldType::Float);
    p.fields << resultField(QStringLiteral("总得分"), FieldType::Float);

    // The division is between integers and cuts the fraction off: 5 successes in 8 visits give 500
    // / 8 = 62. No visits give 0.
    auto counts = [](Row& r, const Scores& s) {
        // A whole-number rate, as the counts are whole numbers.
        r << s.visits << s.successes << double(s.visits == 0 ? 0 : s.successes * 100 / s.visits);
    };
    // A question nobody answered has no average.
    auto average = [](const Scores& s, const QString& q, double scale) -> QVariant {
        // Answers summing to 14 over 3 give 4.67. The scale is applied before rounding, so the
        // result is rounded once.
        const qint64 n = s.answers.value(q);
        return n == 0 ? QVariant() : QVariant(round2(s.sum.value(q) * scale / double(n)));
    };
    auto zf = [](const Scores& s) -> QVariant {
        // Divides by visits with answers, not by all visits, so unanswered ones do not pull the
        // score down.
        return s.scoredVisits == 0 ? QVariant() : QVariant(s.zf / double(s.scoredVisits));
    };
    // The zeros fill the count columns, which have no meaning for weights, and keep the questions
    // under their headings.
    Row weightRow{QStringLiteral("权重"), 0, 0, 0.0};
    for (const QString& q : questions)
        weightRow << weights.value(q);
    p.rows << (weightRow << 0.0);
    for (qsizetype i = 0; i < order.size(); ++i) {
        // value() returns a copy, which the const reference keeps alive for this pass of the loop.
        const Scores& s = people.value(order[i]);
        Row r{order[i]};
        counts(r, s);
        for (const QString& q : questions)
            r << (i < scored ? average(s, q, 1.0) : QVariant());
        p.rows << (r << (i < scored ? zf(s) : QVariant()));
    }
    Row total{QStringLiteral("合计")};
    counts(total, all);
    // Averages run over all answers, not over people: 4 answers summing to 20 and one of 10 give
    // 30 / 5 = 6, not the 7.5 between 5 and 10.
    for (const QString& q : questions)
        total << average(all, q, 1.0);
    p.rows << (total << zf(all));
    // Repeats the overall averages scaled by 100/120, so a 6 in the row above reads 5 here. The
    // count columns and the total score are filled with 0.
    Row mean{QStringLiteral("平均"), 0, 0, 0.0};
    for (const QString& q : questions)
        mean << average(all, q, 100.0 / 120.0);
    p.rows << (mean << 0.0);
    return p;
}

// The daily sales report of contract receipts.
std::optional<DataPacket> dailySalesReport(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    // The two tests on b.zt are not true for null, so a receipt that finds no contract in the left
    // join is left out.
    QString where = QStringLiteral("a.zt <> '0' and b.zt <> '5' and b.zt <> '6'");
    QVariantList values;
    // The order of the terms is the order of the call's arguments. Skipped ones use up no
    // placeholder: if only the third is given, it becomes ?1.
    const char* const terms[] = {
        "substr(a.fksj, 1, 8) >= ?%1", "substr(a.fksj, 1, 8) <= ?%1", "a.fkr = ?%1",
        "rtrim(a.jxsh) = ?%1",         "rtrim(a.fgsh) = ?%1",         "rtrim(a.htbh) = ?%1",
        "rtrim(b.dph) = ?%1"};
    for (int i = 0; i < 7; ++i) {
        // a.fkr is compared without rtrim, so its value is bound just as the caller gave it.
        const QString v = i == 2 ? procArgText(args, i) : argCode(args, i);
        if (v.trimmed().isEmpty()) continue;
        values << v;
        where += QStringLiteral(" and ") + QString::fromLatin1(terms[i]).arg(values.size());
    }
    // Read from all receipts, not only those selected, so the payment columns do not change with
    // the filters. Blank ways get no column.
    QStringList ways;
    {
        auto st =
            db.prepare(QStringLiteral("select distinct rtrim(fkfs) from htsk where coalesce(rtrim(fkfs), '') "
                                      "<> ''"));
        while (st->step())
            ways << st->textValue(0);
        ways.sort();
    }
    // Gathers the receipts that share the same contract values into one report row.
    struct Group {
        Row head; // kpmc, fph, cx, xh, dph, ck, ygck, yhje
        QString xsy;
        double zh = 0, sp = 0, dk = 0;
        QMap<QString, double> byWay;
    };
    // Keyed by nine contract columns, so several receipts of one contract fold into one row and
    // the rows come out sorted by these texts, kpmc first.
    QMap<QStringList, Group> groups;
    auto st = db.prepare(
        QStringLiteral(
            "select b.kpmc, b.fph, b.cx, b.xh, b.dph, b.ck, b.ygck, b.yhje, b.xsy, coalesce(a.fklb, ''), "
            "rtrim(coalesce(a.fkfs, '')), coalesce(a.je, 0) - coalesce(a.zcje, 0) from htsk a left join "
            "xsht b on b.htbh = a.htbh and b.jxsh = a.jxsh where %1")
            .arg(where));
    for (qsizetype i = 0; i < values.size(); ++i)
        st->bind(int(i) + 1, values[i]);
    while (st->step()) {
        QStringList key;
        for (int i = 0; i < 9; ++i)
            key << st->value(i).toString().trimmed();
        Group& g = groups[key];
        // An empty head means the group is new. Later receipts of the group have the same key and
        // add only amounts.
        if (g.head.isEmpty()) {
            for (int i = 0; i < 5; ++i)
                g.head << st->value(i).toString().trimmed();
            for (int i = 5; i < 8; ++i)
                g.head << st->realValue(i);
            g.xsy = key[8];
        }
        const QString kind = st->textValue(9);
        const double net = st->realValue(11);
        // The tests are independent: a receipt whose fklb names both 装潢 and 上牌 adds its full net
        // amount to each. Other kinds count only under their payment way.
        if (kind.contains(QStringLiteral("装潢"))) g.zh += net;
        if (kind.contains(QStringLiteral("上牌"))) g.sp += net;
        if (kind.contains(QStringLiteral("贷款手续费"))) g.dk += net;
        g.byWay[st->textValue(10)] += net;
    }

    DataPacket p;
    for (const char* f : {"发票抬头", "发票号", "车型", "型号", "底盘号"})
        p.fields << resultField(QString::fromUtf8(f), FieldType::String, 100);
    for (const char* f : {"统一指导价", "开票金额", "限价折扣", "装潢", "上牌", "按揭费", "实收金额"})
        p.fields << resultField(QString::fromUtf8(f), FieldType::Float);
    for (const QString& w : ways)
        p.fields << resultField(w, FieldType::Float);
    p.fields << resultField(QStringLiteral("合计"), FieldType::Float)
             << resultField(QStringLiteral("销售员"), FieldType::String, 20);
    for (const Group& g : groups) {
        Row r = g.head;
        // 实收金额 is the invoice amount ygck (head[6]) plus the three fees, so 100000 with 3000 and
        // 500 gives 103500. It is not taken from the payment columns, whose sum follows as 合计.
        r << round2(g.zh) << round2(g.sp) << round2(g.dk)
          << round2(g.head[6].toDouble() + g.zh + g.sp + g.dk);
        // Sums the unrounded amounts and rounds once at the end, so rounding differences of single
        // columns do not pile up.
        double sum = 0;
        for (const QString& w : ways) {
            r << round2(g.byWay.value(w));
            sum += g.byWay.value(w);
        }
        p.rows << (r << round2(sum) << g.xsy);
    }
    return p;
}

// Defeated prospects of a month by reason, per dealer or per division.
DataPacket defeatReasons(Database& db, const QVariantList& args, bool perDivision) {
    const bool headOffice = argCode(args, 0) == QLatin1String("zb");
    // Each filter is a prefix: "01" becomes "01%", and an empty argument becomes "%", which sets
    // no limit.
    QVariantList patterns;
    for (int i = 1; i <= 4; ++i)
        patterns << argCode(args, i) + QLatin1Char('%');
    const QString month = argCode(args, 5);

    // Duplicates are removed and the names sorted here, which gives each reason exactly one column
    // in a fixed order.
    QStringList reasons;
    {
        auto st = db.prepare(QStringLiteral("select zbyy from v_zbyy"));
        while (st->step())
            if (!reasons.contains(st->textValue(0))) reasons << st->textValue(0);
        reasons.sort();
    }
    const QString key = perDivision ? QStringLiteral("coalesce(fxc, '')") : QStringLiteral("rtrim(jxsh)");
    const QString head = perDivision ? QStringLiteral("事业部") : QStringLiteral("经销商号, 经销商简称");
    const QString from =
        QStringLiteral("from v_zbfx where coalesce(xsgsdm, '') like ?1 and coalesce(fxc, '') like "
                       "?2 and coalesce(swdb, '') like ?3 and jxsh like ?4 and substr(jqrq, 1, 6) = "
                       "?5");
    const QString defeat = QStringLiteral("zhjg = '已战败'");
    // This text goes only into A1 and is not run here; the report's own total row comes from the
    // total counter.
    const QString groupBy = QStringLiteral("group by %1 with rollup")
                                .arg(perDivision ? QStringLiteral("fxc") : QStringLiteral("jxsh, jxsjc"));
    struct Counts {
        QString name;
        qint64 defeated = 0;
        QMap<QString, qint64> byReason;
    };
    QMap<QString, Counts> rows;
    Counts total;
    total.name = QStringLiteral("合计");
    {
        // The query does not ask for lost prospects only, so a dealer or division with prospects
        // but none lost still gets a row of zeros. A reason that v_zbyy does not list counts in 合计
        // without having a column.
        auto st = db.prepare(QStringLiteral("select %1, coalesce(jxsjc, ''), coalesce(zhjg, ''), case when "
                                            "coalesce(zbyy, '') = '' then '未知' else zbyy end %2")
                                 .arg(key, from));
        for (int i = 0; i < 4; ++i)
            st->bind(i + 1, patterns[i]);
        st->bind(5, month);
        while (st->step()) {
            // The row is created before the outcome is tested; moving this below the test would
            // drop the rows of zeros.
            Counts& c = rows[st->textValue(0)];
            c.name = perDivision ? st->textValue(0) : st->textValue(1);
            if (st->textValue(2) != QStringLiteral("已战败")) continue;
            for (Counts* x : {&c, &total}) {
                ++x->defeated;
                ++x->byReason[st->textValue(3)];
            }
        }
    }
    // The statement in five parts, as the head office's tools read it back from A1.
    db.exec(QStringLiteral("delete from A1"));
    const QStringList parts = {
        QStringLiteral("select ") + (headOffice || perDivision ? head : QString()), QString(),
        QStringLiteral("合计, ") + reasons.join(QStringLiteral(", ")) + QStringLiteral(" (%1)").arg(defeat),
        from, groupBy};
    for (int f = 1; f <= 5; ++f)
        db.exec(QStringLiteral("insert into A1 (F, S1) values (?1, ?2)"), {f, parts[f - 1]});

    DataPacket p;
    // A caller that is neither the head office nor asking per division gets no identifying
    // columns, only figures. addRow makes the same choice and must stay in step.
    if (perDivision)
        p.fields << resultField(QStringLiteral("事业部"), FieldType::String, 40);
    else if (headOffice)
        p.fields << resultField(QStringLiteral("经销商号"), FieldType::String, 10)
                 << resultField(QStringLiteral("经销商简称"), FieldType::String, 40);
    p.fields << resultField(QStringLiteral("合计"), FieldType::Integer);
    for (const QString& r : reasons)
        p.fields << resultField(r, FieldType::Integer);
    auto addRow = [&](const QString& code, const Counts& c) {
        Row r;
        if (perDivision)
            r << c.name;
        else if (headOffice)
            r << code << c.name;
        r << c.defeated;
        for (const QString& reason : reasons)
            r << c.byReason.value(reason);
        p.rows << r;
    };
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        addRow(it.key(), *it);
    // The total has no dealer number; its name 合计 shows only where a name column exists.
    addRow(QString(), total);
    return p;
}

std::optional<DataPacket> defeatReasonsPerDealer(ProcedureContext& ctx, const QVariantList& args) {
    return defeatReasons(ctx.db, args, false);
}

std::optional<DataPacket> defeatReasonsPerDivision(ProcedureContext& ctx, const QVariantList& args) {
    return defeatReasons(ctx.db, args, true);
}

} // namespace

// The two defeat reports write A1, so they must not be added as readers, which run in a read
// transaction.
void registerSalesReportProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("sp_xsht_fgs_xsy"), contractsBySalesperson);
    registry.add(QStringLiteral("sp_khhf_xsy"), returnVisitScores);
    registry.add(QStringLiteral("sp_xsrb"), dailySalesReport);
    registry.add(QStringLiteral("SP_jxszbfx_jxs"), defeatReasonsPerDealer);
    registry.add(QStringLiteral("SP_jxszbfx_fxc"), defeatReasonsPerDivision);
}

} // namespace tarvik
