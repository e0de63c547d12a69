#include "programmes/plansql.h"

#include "programmes/planfamily.h"

#include <QByteArray>
#include <deque>

namespace tarvik {

namespace {

// {H} the plan header table, {I} the item table, {M} the media table.
const NamedStatement kFamilyTemplates[] = {
    {"columns", "select * from {H} where 1=0"},
    {"empty", "select * from {H} where 1=0"},
    {"search", "select {COLUMNS} from {H} where tjrq >= :d1 and tjrq <= :d2 and jxsh = :jxsh"},
    {"one", "select {COLUMNS} from {H} where zyh = :zyh and jxsh = :jxsh"},
    {"pictures", "select pic, pic1, pic2, pic3, pic4, pic5, pic6, pic7 from {H} where zyh = :zyh"},
    {"delete", "exec wx_{P}ml_del :zyh"},
    {"items", "select * from {I} where zyh = :zyh order by bh"},
    {"media", "select * from {M} where zyh = :zyh order by bh"},
    {"plan_number", "exec sp_getzyh :tbl, :yyyymm"},
    {"dealer_number", "exec sp_getjxszyh :tbl, :jxsh, :yymm"},
};

const NamedStatement kShared[] = {
    {"sales_companies", "select * from view_xsgs where jxsh = :jxsh"},
    {"sales_company", "select * from view_xsgs where jxsh = :jxsh and xsgsdm = :xsgsdm"},
    {"dealer_row", "select * from jxsk where jxsh = :jxsh"},
    {"promotion_lines", "select * from view_ewcxnr where zyh = :zyh order by lb desc, bh"},
    {"roadshow_lines", "select * from view_xzcxnr where zyh = :zyh order by lb desc, bh"},
};

struct Built {
    std::deque<QByteArray> storage;
    QVector<NamedStatement> statements;
    const char* keep(const QByteArray& b) {
        storage.push_back(b);
        return storage.back().constData();
    }
};

Built& built() {
    static Built b = [] {
        Built out;
        for (const NamedStatement& s : kShared)
            out.statements.append(s);
        for (PlanKind kind : AllPlanKinds()) {
            const PlanFamily& f = Family(kind);
            for (const NamedStatement& t : kFamilyTemplates) {
                QByteArray text(t.text);
                text.replace("{H}", f.headerTable).replace("{I}", f.itemTable).replace("{M}", f.mediaTable);
                text.replace("{P}", f.prefix);
                // The lists read every column but the eight pictures; the editor fetches them.
                text.replace("{COLUMNS}", "*");
                out.statements.append(NamedStatement{out.keep(QByteArray(f.prefix) + '.' + t.name), out.keep(text)});
            }
        }
        return out;
    }();
    return b;
}

} // namespace

const StatementSet& PlanStatements() {
    static const StatementSet set("programmes", built().statements);
    return set;
}

QString PlanSql(const PlanFamily& f, const char* name) {
    return PlanStatements().text((QByteArray(f.prefix) + '.' + name).constData());
}

QString ProgrammeSql(const char* name) {
    return PlanStatements().text(name);
}

} // namespace tarvik
