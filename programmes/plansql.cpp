/*
 * Builds the named SQL texts of the marketing programmes. The family templates are expanded once
 * per plan family, with table names and prefix filled in, and stored under "prefix.name"; the
 * shared statements keep their plain names. built() does this on its first call and keeps the
 * result, PlanStatements() wraps it in a statement set, and PlanSql and ProgrammeSql look texts up
 * in it. A new family template is thereby available to each family that AllPlanKinds() lists.
 */
#include "programmes/plansql.h"

#include "programmes/planfamily.h"

#include <QByteArray>
#include <deque>

namespace tarvik {

namespace {

// {H} the plan header table, {I} the item table, {M} the media table.
const NamedStatement kFamilyTemplates[] = {
    {"columns", "select * from {H} where 1=0"},
    // The plans as the lists hold them: the pictures' columns come empty (p never joins); the
    // editor fetches them for its plan.
    {"empty", "select m.* from {H} m left join {H} p on p.zyh = m.zyh and 1 = 0 where 1 = 0"},
    {"search", "select m.* from {H} m left join {H} p on p.zyh = m.zyh and 1 = 0 "
               "where m.tjrq >= :d1 and m.tjrq <= :d2 and m.jxsh = :jxsh"},
    {"one", "select m.* from {H} m left join {H} p on p.zyh = m.zyh and 1 = 0 where m.zyh = :zyh and m.jxsh = :jxsh"},
    {"amounts", "select xmfy, mtfy, hjfy from {H} where zyh = :zyh"},
    {"pictures", "select pic, pic1, pic2, pic3, pic4, pic5, pic6, pic7 from {H} where zyh = :zyh"},
    {"delete", "exec wx_{P}ml_del :zyh"},
    {"items", "select * from {I} where zyh = :zyh order by bh"},
    {"media", "select * from {M} where zyh = :zyh order by bh"},
    {"plan_number", "exec sp_getzyh :tbl, :yyyymm"},
    {"dealer_number", "exec sp_getjxszyh :tbl, :jxsh, :yymm"},
};

// Statements that do not depend on a family's tables. The two cost-per-car statements divide by
// :cars, so the number passed there must not be zero. The monthly one groups on a compact date,
// turning 20240315 into 2024-03. Where a statement accepts an empty jxsh beside the dealer's own,
// rows without a dealer count for each dealer. The "_empty" statements return the columns without
// rows, for a set that is to be opened just to append to it.
const NamedStatement kShared[] = {
    {"sales_companies", "select * from view_xsgs where jxsh = :jxsh"},
    {"sales_company", "select * from view_xsgs where jxsh = :jxsh and xsgsdm = :xsgsdm"},
    {"plan_prospects", "select zyh, khdw, lxdh, khlb, jqrq, czy, zhjg from jxs_gkjd where jxsh = :jxsh and "
                       "schdzyh = :zyh"},
    {"cost_types", "select distinct fylx from b_gglb where coalesce(jxsh, '') = '' or jxsh = :jxsh order by fylx"},
    {"ad_types", "select distinct ms from b_gglb where (coalesce(jxsh, '') = '' or jxsh = :jxsh) and fylx = :fylx "
                 "order by ms"},
    {"ad_names", "select distinct ggmc from b_gglb where (coalesce(jxsh, '') = '' or jxsh = :jxsh) and fylx = :fylx "
                 "and ms = :ms order by ggmc"},
    {"all_ad_types", "select ms from b_gglb"},
    // Advertising budgets, costs and quality.
    {"budgets", "select * from ggys where jxsh = :jxsh"},
    {"costs", "select * from ggcb where jxsh = :jxsh and rq >= :d1 and rq <= :d2"},
    {"costs_empty", "select * from ggcb where 1 = 0"},
    {"cost_number", "exec sp_getzyh 'ggcb', :yyyymm"},
    {"sold_cars", "select count(*) as n from xsht where zt = '4' and jxsh = :jxsh"},
    {"cost_per_car_by_model",
     "select xh as yf, round(cast(sum(ggfy) / :cars as numeric), 2) as num from ggcb where jxsh = :jxsh and rq >= :d1 and "
     "rq <= :d2 group by xh order by xh"},
    {"cost_per_car_by_month",
     "select substr(rq, 1, 4) || '-' || substr(rq, 5, 2) as yf, round(cast(sum(ggfy) / :cars as numeric), 2) as num from ggcb "
     "where jxsh = :jxsh and rq >= :d1 and rq <= :d2 group by substr(rq, 1, 4) || '-' || substr(rq, 5, 2) "
     "order by 1"},
    // The login's outlet condition follows these two.
    {"series", "select distinct cx from pzjg where zt = '1' and cx is not null and jxsh like :jxsh escape '\\'"},
    {"models", "select distinct xh from pzjg where zt = '1' and cx = :cx and jxsh like :jxsh escape '\\'"},
    {"ad_kinds", "select distinct rtrim(gglx) as gglx from b_gglx order by 1"},
    {"authorisation", "select xsgsdm, fxc, swdb from jxssqk where jxsh = :jxsh"},
    {"quality", "exec SP_ggzlpg 'jxs', :xsgsdm, :fxc, :swdb, :jxsh, :yyyymm"},
    {"dealer_row", "select * from jxsk where jxsh = :jxsh"},
    {"promotion_lines", "select * from view_ewcxnr where zyh = :zyh order by lb desc, bh"},
    {"roadshow_lines", "select * from view_xzcxnr where zyh = :zyh order by lb desc, bh"},
    // Market-activity applications and their items (head office).
    {"activities", "select * from schdml where jxsh = :jxsh and sqrq >= :d1 and sqrq <= :d2"},
    {"activities_empty", "select * from schdml where 1 = 0"},
    {"activity_items", "select * from schdnr where jxsh = :jxsh and zyh = :zyh order by bh"},
    {"activity_items_empty", "select * from schdnr where 1 = 0"},
    {"activity_suppliers", "select distinct gys from b_gggys where (jxsh = :jxsh or coalesce(jxsh, '') = '') and "
                           "xmfl = :xmfl"},
    {"activity_types", "select distinct rtrim(gglx) as gglx from b_ggfl where (jxsh = :jxsh or coalesce(jxsh, '') = '') "
                       "and ggfl = :ggfl"},
};

// Holds the statements together with the bytes their pointers refer to. NamedStatement carries
// plain char pointers, so texts composed at run time need an owner that lives as long as the
// statements do.
struct Built {
    std::deque<QByteArray> storage;
    QVector<NamedStatement> statements;
    // Stores a text and returns a pointer that stays valid. A deque does not move its existing
    // elements on push_back, and the stored array is not changed afterwards; a later edit of it
    // could reallocate the bytes under the pointer.
    const char* keep(const QByteArray& b) {
        storage.push_back(b);
        return storage.back().constData();
    }
};

// Composes the table on the first call and returns the same object afterwards. Being static, it
// keeps the text pointers valid until the program ends.
Built& built() {
    static Built b = [] {
        Built out;
        for (const NamedStatement& s : kShared)
            out.statements.append(s);
        for (PlanKind kind : AllPlanKinds()) {
            const PlanFamily& f = Family(kind);
            for (const NamedStatement& t : kFamilyTemplates) {
                // The placeholders are replaced in a fresh copy for each family, so the template
                // itself stays reusable. With the prefix ewcx, "exec wx_{P}ml_del :zyh" becomes
                // "exec wx_ewcxml_del :zyh".
                QByteArray text(t.text);
                text.replace("{H}", f.headerTable).replace("{I}", f.itemTable).replace("{M}", f.mediaTable);
                text.replace("{P}", f.prefix);
                out.statements.append(NamedStatement{out.keep(QByteArray(f.prefix) + '.' + t.name), out.keep(text)});
            }
            // The item and media procedures of the five families that have them.
            if (kind == PlanKind::Remote) continue;
            // The number of arguments of the item procedure differs by family: 18 for Promotion,
            // 16 for Roadshow and 15 for the others. It has to agree with the procedure on the
            // server and with the number of values the caller binds.
            const int itemArguments = kind == PlanKind::Promotion ? 18 : kind == PlanKind::Roadshow ? 16 : 15;
            // Composes a procedure call with numbered parameters. Three arguments give "exec name
            // :a1, :a2, :a3", so callers bind their values by position through these names.
            const auto call = [](const QByteArray& procedure, int arguments) {
                QByteArray text = "exec " + procedure;
                for (int i = 1; i <= arguments; ++i)
                    text += (i == 1 ? " :a" : ", :a") + QByteArray::number(i);
                return text;
            };
            const QByteArray p(f.prefix);
            // Remote has left the loop by now, so asking for one of these four names with that
            // family finds no statement made here.
            const QList<std::pair<const char*, QByteArray>> calls{
                {"item_save", call("wx_" + p + "xm", itemArguments)},
                {"media_save", call("wx_" + p + "mt", 17)},
                {"item_delete", "exec wx_" + p + "xmdel :zyh, :bh"},
                {"media_delete", "exec wx_" + p + "mtdel :zyh, :bh"}};
            for (const auto& [name, text] : calls)
                out.statements.append(NamedStatement{out.keep(p + '.' + name), out.keep(text)});
        }
        return out;
    }();
    return b;
}

} // namespace

const StatementSet& PlanStatements() {
    // The set is made once from the finished table; later calls return the same set.
    static const StatementSet set("programmes", built().statements);
    return set;
}
TARVIK_REGISTER_STATEMENT_SET(PlanStatements);

// Puts the family prefix before the name, exactly as built() composed it, so "search" for the
// prefix ewcx looks up "ewcx.search".
QString PlanSql(const PlanFamily& f, const char* name) {
    return PlanStatements().text((QByteArray(f.prefix) + '.' + name).constData());
}

QString ProgrammeSql(const char* name) {
    return PlanStatements().text(name);
}

} // namespace tarvik
