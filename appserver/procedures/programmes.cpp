/*
 * Deletes marketing plans, saves and removes their item and media lines, draws dealer plan numbers
 * and rates a dealer's advertising. One row of kPlanTables per plan family supplies the table
 * names, so the same handlers serve each family, and registerProgrammeProcedures binds the row to
 * the procedure names. A line change runs in a fixed order: check the plan, settle the line
 * number, write the line, then recompute the plan's amounts from the stored lines. Refusals are
 * thrown as ServerError.
 */
#include "appserver/procedures/programmes.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/docno.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"

#include <cmath>

namespace tarvik {

namespace {

// One family's fixed names. They are pasted into SQL text because a table name cannot be a bound
// parameter, so they must stay constants and not come from a caller.
struct PlanTables {
    const char* family;
    const char* header;
    const char* items;
    const char* media;
    const char* letters; // of the dealer plan number; empty: the family keeps no running number
};

// ewcx and xzcx share the letters EW, yet dealerPlanNumber counts each in its own header table. A
// family added here gets its procedures without further code, but saveItem and saveMedium still
// choose argument counts and columns by family name.
const PlanTables kPlanTables[] = {
    {"ewcx", "jxs_ewcxml", "jxs_ewcxxmnr", "jxs_ewcxmtnr", "EW"},
    {"xzcx", "jxs_xzcxml", "jxs_xzcxxmnr", "jxs_xzcxmtnr", "EW"},
    {"encx", "jxs_encxml", "jxs_encxxmnr", "jxs_encxmtnr", "CG"},
    {"zxcx", "jxs_zxcxml", "jxs_zxcxxmnr", "jxs_zxcxmtnr", "ZX"},
    {"kycx", "jxs_kycxml", "jxs_kycxxmnr", "jxs_kycxmtnr", "KY"},
    {"yccx", "jxs_yccxml", "jxs_yccxxmnr", "jxs_yccxmtnr", ""},
};

// Ignores case and answers a pointer into the constant table, or null for an unknown name. Callers
// build SQL from the matched row's own spelling and not from the text they were sent.
const PlanTables* tablesOf(const QString& headerTable) {
    for (const PlanTables& t : kPlanTables)
        if (headerTable.compare(QLatin1String(t.header), Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

// Deletes a plan with its items and media; the plan must be the session's dealer's and unreviewed.
std::optional<DataPacket> deletePlan(const PlanTables& t, ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString zyh = argCode(args, 0);
    const QString header = QLatin1String(t.header);
    // rtrim lets codes stored with trailing blanks match the argument, and coalesce turns a null
    // state or dealer into empty text for the comparisons below.
    auto st = db.prepare(QStringLiteral("select rtrim(coalesce(zt, '')), rtrim(coalesce(jxsh, '')) from %1 "
                                        "where rtrim(zyh) = ?1")
                             .arg(header));
    st->bind(1, zyh);
    if (!st->step()) return std::nullopt;
    const QString zt = st->textValue(0);
    const QString jxsh = st->textValue(1);
    // The select is released before the deletes touch the same table.
    st.reset();
    // A session without a dealer skips this check and may delete the plan of any dealer.
    if (!ctx.dealer.isEmpty() && jxsh != ctx.dealer.trimmed())
        throw ServerError(QStringLiteral("该计划不属于本经销商，不能删除。"));
    // Compared as text, byte by byte: empty, "0" and "1" pass, while "2" and also "10" are
    // refused, since a longer text with the same start sorts higher.
    if (zt.toUtf8() > QByteArray("1")) throw ServerError(QStringLiteral("该计划已经审核，不能删除。"));
    // The lines go before their header, both matched by the same plan key.
    for (const char* table : {t.items, t.media})
        db.exec(QStringLiteral("delete from %1 where rtrim(zyh) = ?1").arg(QLatin1String(table)), {zyh});
    db.exec(QStringLiteral("delete from %1 where rtrim(zyh) = ?1").arg(header), {zyh});
    return std::nullopt;
}

// The plan of a line, checked: it exists, it is the session's dealer's, and its review has not passed
// (a passed plan's lines are locked). Answers its table row's key.
void checkPlanForLines(const PlanTables& t, ProcedureContext& ctx, const QString& zyh) {
    // This guard reads shzt, whereas deletePlan reads zt, so a plan can be closed to one operation
    // and open to the other.
    auto st = ctx.db.prepare(QStringLiteral("select rtrim(coalesce(jxsh, '')), rtrim(coalesce(shzt, '')) from %1 "
                                            "where rtrim(zyh) = ?1")
                                 .arg(QLatin1String(t.header)));
    st->bind(1, zyh);
    // Unlike deletePlan, a missing plan is an error here; otherwise a line could be inserted with
    // no header to belong to.
    if (!st->step()) throw ServerError(QStringLiteral("找不到计划 %1。").arg(zyh));
    const QString jxsh = st->textValue(0), shzt = st->textValue(1);
    st.reset();
    if (!ctx.dealer.isEmpty() && jxsh != ctx.dealer.trimmed())
        throw ServerError(QStringLiteral("该计划不属于本经销商。"));
    if (shzt == QLatin1String("1")) throw ServerError(QStringLiteral("该计划已经审核通过，不能修改。"));
}

// The plan's amounts from its lines: items (fy), media (sj) and their total.
void updatePlanAmounts(const PlanTables& t, Database& db, const QString& zyh) {
    // Summing afresh instead of adding the difference keeps the amounts right after inserts,
    // updates and deletes alike. Items of 100 and 250 with one medium of 80 give xmfy 350, mtfy 80
    // and hjfy 430. Null prices are skipped by sum, and a plan with no lines gets 0.
    const QVariant items = db.scalar(
        QStringLiteral("select coalesce(sum(fy), 0) from %1 where rtrim(zyh) = ?1").arg(QLatin1String(t.items)), {zyh});
    const QVariant media = db.scalar(
        QStringLiteral("select coalesce(sum(sj), 0) from %1 where rtrim(zyh) = ?1").arg(QLatin1String(t.media)), {zyh});
    const double xm = items.toDouble(), mt = media.toDouble();
    db.exec(QStringLiteral("update %1 set xmfy = ?2, mtfy = ?3, hjfy = ?4 where rtrim(zyh) = ?1").arg(QLatin1String(t.header)),
            {zyh, xm, mt, xm + mt});
}

// A number argument as the box showed it: empty is null, anything else must read as a number.
QVariant numberArg(const QVariantList& args, int i, const char* what) {
    const QString text = procArgText(args, i).trimmed();
    // A null result is stored as null, so an empty price stays distinct from an entered 0 although
    // both add nothing to the sums.
    if (text.isEmpty()) return QVariant();
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok) throw ServerError(QStringLiteral("%1不是数字：%2").arg(QString::fromUtf8(what), text));
    return v;
}

// The next line number of a plan's lines, drawn inside the saving transaction.
int nextLineNumber(Database& db, const char* table, const QString& zyh) {
    return db.scalar(QStringLiteral("select coalesce(max(bh), 0) + 1 from %1 where rtrim(zyh) = ?1").arg(QLatin1String(table)),
                     {zyh})
        .toInt();
}

// The flag "1" inserts a new line under the next number, "2" updates the line bh.
int lineNumberFor(const QVariantList& args, int flagAt, Database& db, const char* table, const QString& zyh,
                  bool* isNew) {
    // The flag's position is passed in because items carry it at index 6 and media at 16; bh is at
    // index 1 for both. For a new line the bh argument is not read at all.
    const QString flag = procArgText(args, flagAt).trimmed();
    if (flag != QLatin1String("1") && flag != QLatin1String("2"))
        throw ServerError(QStringLiteral("保存标志应为 1 或 2：%1").arg(flag));
    *isNew = flag == QLatin1String("1");
    if (*isNew) return nextLineNumber(db, table, zyh);
    bool ok = false;
    const int bh = procArgText(args, 1).trimmed().toInt(&ok);
    if (!ok) throw ServerError(QStringLiteral("行号无效：%1").arg(procArgText(args, 1)));
    return bh;
}

// Builds the insert or the update from one list of column and value pairs. The column names go
// into the SQL text and must be literals; the values are bound.
void writeLine(Database& db, const char* table, const QString& zyh, int bh, bool isNew,
               const QList<std::pair<const char*, QVariant>>& values) {
    QStringList columns, marks, sets;
    QVariantList bound{zyh, bh};
    // ?1 and ?2 are taken by zyh and bh, so the values start at ?3: the 15 values of an ewcx item
    // run from ?3 to ?17. Insert and update use the same numbering, which lets one bound list
    // serve both.
    int n = 2;
    for (const auto& [column, value] : values) {
        ++n;
        columns << QLatin1String(column);
        marks << QStringLiteral("?%1").arg(n);
        sets << QStringLiteral("%1 = ?%2").arg(QLatin1String(column)).arg(n);
        bound << value;
    }
    if (isNew) {
        db.exec(QStringLiteral("insert into %1 (zyh, bh, %2) values (?1, ?2, %3)")
                    .arg(QLatin1String(table), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                bound);
        return;
    }
    const qint64 changed = db.exec(QStringLiteral("update %1 set %2 where rtrim(zyh) = ?1 and bh = ?2")
                                       .arg(QLatin1String(table), sets.join(QStringLiteral(", "))),
                                   bound);
    // Throwing here also stops the caller before it recomputes amounts or answers a line number
    // that does not exist.
    if (changed == 0) throw ServerError(QStringLiteral("找不到第 %1 行。").arg(bh));
}

// wx_<family>xm: zyh, bh, xmmc, ms, fy, memo, flag, ksrq, jsrq, gg, ggs, klj, zk, fylx, gglx[, zxsj[, bm, yslb]].
std::optional<DataPacket> saveItem(const PlanTables& t, ProcedureContext& ctx, const QVariantList& args) {
    // The argument count depends on the family: 18 for ewcx, 16 for xzcx and 15 for the others.
    // The exact match matters because the values are read by position, and a shifted list would
    // land in the wrong columns.
    const bool withTime = QLatin1String(t.family) == QLatin1String("ewcx") || QLatin1String(t.family) == QLatin1String("xzcx");
    const int expected = QLatin1String(t.family) == QLatin1String("ewcx") ? 18 : withTime ? 16 : 15;
    if (args.size() != expected)
        throw ServerError(QStringLiteral("参数个数应为 %1，收到 %2。").arg(expected).arg(args.size()));
    const QString zyh = argCode(args, 0);
    checkPlanForLines(t, ctx, zyh);
    bool isNew = false;
    // Must follow the plan check and precede the write, since it decides both the number and
    // whether writeLine inserts or updates.
    const int bh = lineNumberFor(args, 6, ctx.db, t.items, zyh, &isNew);
    QList<std::pair<const char*, QVariant>> values{
        {"xmmc", procArgText(args, 2)}, {"ms", procArgText(args, 3)},    {"fy", numberArg(args, 4, "实价")},
        {"memo", procArgText(args, 5)}, {"ksrq", procArgText(args, 7)},  {"jsrq", procArgText(args, 8)},
        {"gg", procArgText(args, 9)},   {"ggs", procArgText(args, 10)},  {"klj", numberArg(args, 11, "报价")},
        {"zk", numberArg(args, 12, "折扣")}, {"fylx", procArgText(args, 13)}, {"gglx", procArgText(args, 14)}};
    // The optional columns are appended only for families that send them, so the generated SQL
    // does not name them for the rest.
    if (withTime) values.append({"zxsj", procArgText(args, 15)});
    if (expected == 18) {
        values.append({"bm", procArgText(args, 16)});
        values.append({"yslb", procArgText(args, 17)});
    }
    writeLine(ctx.db, t.items, zyh, bh, isNew, values);
    // Has to come after writeLine, as the sums are read back from the table.
    updatePlanAmounts(t, ctx.db, zyh);
    return singleTextRow(QStringLiteral("bh"), QString::number(bh), 10);
}

// wx_<family>mt: zyh, bh, mtmc, ksrq, jsrq, zxsj|xh, bmsd, gg, sc, xczt, klj, zk, sj, memo, fylx, gglx, flag.
std::optional<DataPacket> saveMedium(const PlanTables& t, ProcedureContext& ctx, const QVariantList& args) {
    if (args.size() != 17) throw ServerError(QStringLiteral("参数个数应为 17，收到 %1。").arg(args.size()));
    const QString zyh = argCode(args, 0);
    checkPlanForLines(t, ctx, zyh);
    bool isNew = false;
    const int bh = lineNumberFor(args, 16, ctx.db, t.media, zyh, &isNew);
    // Position 5 holds a different column by family: xh for zxcx and kycx, zxsj otherwise. The
    // remaining positions are the same for all.
    const bool model = QLatin1String(t.family) == QLatin1String("zxcx") || QLatin1String(t.family) == QLatin1String("kycx");
    writeLine(ctx.db, t.media, zyh, bh, isNew,
              {{"mtmc", procArgText(args, 2)},
               {"ksrq", procArgText(args, 3)},
               {"jsrq", procArgText(args, 4)},
               {model ? "xh" : "zxsj", procArgText(args, 5)},
               {"bmsd", procArgText(args, 6)},
               {"gg", procArgText(args, 7)},
               {"sc", procArgText(args, 8)},
               {"xczt", procArgText(args, 9)},
               {"klj", numberArg(args, 10, "报价")},
               {"zk", numberArg(args, 11, "折扣")},
               {"sj", numberArg(args, 12, "实价")},
               {"memo", procArgText(args, 13)},
               {"fylx", procArgText(args, 14)},
               {"gglx", procArgText(args, 15)}});
    updatePlanAmounts(t, ctx.db, zyh);
    return singleTextRow(QStringLiteral("bh"), QString::number(bh), 10);
}

// wx_<family>xmdel / mtdel: zyh, bh.
std::optional<DataPacket> deleteLine(const PlanTables& t, bool items, ProcedureContext& ctx, const QVariantList& args) {
    // Works for both line tables, with items choosing between them. Deleting a number the plan
    // does not have is no error, and the amounts are recomputed either way.
    const QString zyh = argCode(args, 0);
    checkPlanForLines(t, ctx, zyh);
    bool ok = false;
    const int bh = procArgText(args, 1).trimmed().toInt(&ok);
    if (!ok) throw ServerError(QStringLiteral("行号无效：%1").arg(procArgText(args, 1)));
    ctx.db.exec(QStringLiteral("delete from %1 where rtrim(zyh) = ?1 and bh = ?2").arg(QLatin1String(items ? t.items : t.media)),
                {zyh, bh});
    updatePlanAmounts(t, ctx.db, zyh);
    return std::nullopt;
}

// SP_ggzlpg (kind, xsgsdm, fxc, swdb, jxsh, yyyymm): the dealer's advertising of the month judged by
// what it brought: per advertisement type its entries and cost, the prospects first received that
// month who named that type as their source, those of them who bought, and the cost per prospect.
std::optional<DataPacket> advertisingQuality(ProcedureContext& ctx, const QVariantList& args) {
    const QString dealer = argCode(args, 4);
    const QString month = argCode(args, 5);
    // The month is compared with the first six characters of the stored dates, so any other length
    // would match nothing and look like a month without advertising.
    if (month.size() != 6) throw ServerError(QStringLiteral("月份应为六位数字：%1").arg(month));
    if (!ctx.dealer.isEmpty() && dealer != ctx.dealer.trimmed())
        throw ServerError(QStringLiteral("不能评估其他经销商的广告。"));
    // The rows come from the advertisements, so a type that prospects named but that had no entry
    // this month is absent. Rows without a type form one group whose prospect counts are 0,
    // because an equality with null does not match.
    DataPacket p = selectPacket(
        ctx.db,
        QStringLiteral(
            "select c.gglx as gglx, count(*) as tfcs, round(cast(sum(coalesce(c.ggfy, 0)) as numeric), 2) as ggfy, "
            "(select count(*) from jxs_gkjd k where k.jxsh = ?1 and substr(k.jqrq, 1, 6) = ?2 and k.xxly = c.gglx) "
            "as jks, (select count(*) from jxs_gkjd k where k.jxsh = ?1 and substr(k.jqrq, 1, 6) = ?2 and "
            "k.xxly = c.gglx and k.zhjg = '已成交') as cjs "
            "from ggcb c where c.jxsh = ?1 and substr(c.rq, 1, 6) = ?2 group by c.gglx order by c.gglx"),
        {dealer, month});
    // The cost per prospect, empty where the type brought none.
    p.fields.append(resultField(QStringLiteral("dwjkcb"), FieldType::Float));
    const int cost = p.fieldIndex(QStringLiteral("ggfy")), prospects = p.fieldIndex(QStringLiteral("jks"));
    for (Row& row : p.rows) {
        const double n = row.value(prospects).toDouble();
        // Rounds to two decimals by way of hundredths: 1000 over 3 prospects becomes 33333
        // hundredths, so 333.33. The test for n avoids dividing by zero.
        row.append(n > 0 ? QVariant(std::round(row.value(cost).toDouble() / n * 100) / 100) : QVariant());
    }
    const std::pair<const char*, const char*> labels[] = {{"gglx", "广告类型"}, {"tfcs", "投放次数"},   {"ggfy", "广告费用"},
                                                          {"jks", "集客数"},    {"cjs", "成交数"},     {"dwjkcb", "单位集客成本"}};
    for (const auto& [name, label] : labels)
        if (const int i = p.fieldIndex(QLatin1String(name)); i >= 0) p.fields[i].displayLabel = QString::fromUtf8(label);
    return p;
}

// Answers only the four digits; the prefix of dealer, letters and month serves to find the numbers
// in use.
std::optional<DataPacket> dealerPlanNumber(ProcedureContext& ctx, const QVariantList& args) {
    const QString table = argCode(args, 0);
    const QString dealer = argCode(args, 1);
    const QString yymm = argCode(args, 2);
    const PlanTables* t = tablesOf(table);
    // An unknown table and a family with empty letters, yccx, are refused alike.
    if (!t || !*t->letters) throw ServerError(QStringLiteral("没有这种计划表：%1").arg(table));
    if (yymm.size() != 4) throw ServerError(QStringLiteral("年月应为四位数字：%1").arg(yymm));
    if (!ctx.dealer.isEmpty() && dealer != ctx.dealer.trimmed())
        throw ServerError(QStringLiteral("不能为其他经销商编号。"));
    // The highest running number the table already holds for this dealer's month.
    const QString prefix = dealer.left(5) + QLatin1String(t->letters) + yymm;
    qint64 highest = 0;
    auto st = ctx.db.prepare(QStringLiteral("select substr(jxszyh, %1) from %2 where jxsh = ?1 and "
                                            "substr(jxszyh, 1, %3) = ?2")
                                 .arg(prefix.size() + 1)
                                 .arg(QLatin1String(t->header))
                                 .arg(prefix.size()));
    st->bind(1, dealer);
    st->bind(2, prefix);
    while (st->step()) {
        bool ok = false;
        const qint64 n = st->textValue(0).trimmed().toLongLong(&ok);
        // Endings that are not numbers are passed over, and comparing as integers keeps the order
        // numeric.
        if (ok && n > highest) highest = n;
    }
    st.reset();
    // The table name is lowercased because tablesOf ignores case; differently spelled calls thus
    // use the same key. The limit 9999 is the largest number that fits four digits.
    const qint64 next = reserveNextSerial(ctx.db, QStringLiteral("sp_getjxszyh"), table.toLower(), yymm,
                                          dealer, highest, 9999);
    return singleTextRow(QStringLiteral("jxszyh"), QStringLiteral("%1").arg(next, 4, 10, QLatin1Char('0')), 4);
}

} // namespace

void registerProgrammeProcedures(ProcedureRegistry& registry) {
    for (const PlanTables& t : kPlanTables) {
        // The handlers outlive this function, so they capture a pointer to the element of the
        // constant array, which exists for the whole run.
        const PlanTables* tables = &t;
        registry.add(QStringLiteral("wx_%1ml_del").arg(QLatin1String(t.family)),
                     [tables](ProcedureContext& ctx, const QVariantList& args) {
                         return deletePlan(*tables, ctx, args);
                     });
    }
    for (const PlanTables& t : kPlanTables) {
        if (QLatin1String(t.family) == QLatin1String("yccx")) continue; // its rows are saved with the plan
        const PlanTables* tables = &t;
        const QString f = QLatin1String(t.family);
        registry.add(QStringLiteral("wx_%1xm").arg(f), [tables](ProcedureContext& ctx, const QVariantList& args) {
            return saveItem(*tables, ctx, args);
        });
        registry.add(QStringLiteral("wx_%1mt").arg(f), [tables](ProcedureContext& ctx, const QVariantList& args) {
            return saveMedium(*tables, ctx, args);
        });
        registry.add(QStringLiteral("wx_%1xmdel").arg(f), [tables](ProcedureContext& ctx, const QVariantList& args) {
            return deleteLine(*tables, true, ctx, args);
        });
        registry.add(QStringLiteral("wx_%1mtdel").arg(f), [tables](ProcedureContext& ctx, const QVariantList& args) {
            return deleteLine(*tables, false, ctx, args);
        });
    }
    // The second function names the header table a call draws from, and gives an empty string for
    // the same tables that dealerPlanNumber refuses.
    registry.addNumberDraw(QStringLiteral("sp_getjxszyh"), dealerPlanNumber, [](const QVariantList& args) {
        const PlanTables* t = tablesOf(argCode(args, 0));
        return t && *t->letters ? QString::fromLatin1(t->header) : QString();
    });
    registry.addReader(QStringLiteral("SP_ggzlpg"), advertisingQuality);
}

} // namespace tarvik
