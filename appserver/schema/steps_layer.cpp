// The current schema's layer over the steps written so far (see steps_later.cpp): what later steps
// change in objects that the written steps make, then the views and the catalogue, code-list and
// parameter rows of the current schema (layer/*.sql).
#include "appserver/schema/stepdata.h"

namespace tarvik::schema {

QVector<Op> laterFormsOfThe1405Tables(); // steps_1_14b.cpp

QVector<Op> currentSchemaLayer() {
    QVector<Op> layer = {
        // Return visits and questionnaires as later steps leave them.
        alterColumn("khhf", col("jxsh", "varchar(50)")),
        // Insurance agency clerks as wide as the other pieces have them.
        alterColumn("bxdl", col("xsy", "varchar(50)")),
        alterColumn("bxdl", col("bxyhr", "varchar(50)")),
        alterColumn("bxdl", col("shr", "varchar(50)")),
        // The brand as wide as the other pieces have it.
        alterColumn("jxsk", col("cp", "varchar(40)")),
        // Menu entries that later steps replace or rename.
        data(
            QStringLiteral("delete from xtgn_jxs where gndm in ('B04050104 ', 'B0409', 'B010607', 'B040605', "
                           "'B040807', 'B011006')")),
        data(QStringLiteral("update xtgn_jxs set gnmc = ? where gndm = 'B010801'"), {u("潜客跟进记录")}),
    };
    layer += laterFormsOfThe1405Tables();
    layer << script("layer/");
    return layer;
}

// Later forms of tables that the steps of early 1.14 make, each left out once a written step has
// brought it: the daily snapshot per vehicle, the sixth approval and the costs of the market
// activities, the approval of contract decorations.
QVector<Piece> currentSchemaLayerOfEarlyTables() {
    QVector<Piece> p;
    p << Piece{Guard{CheckKind::Column, u("jxs_clkc_day"), u("dph"), false},
               {dropTableIfExists("jxs_clkc_day"),
                createTable("jxs_clkc_day",
                            {col("jxsh", "varchar(10)", true), col("fgsh", "varchar(10)", true, "''"),
                             col("rq", "char(8)", true), col("dph", "varchar(20)", true),
                             col("cx", "varchar(100)", true, "''"), col("xh", "varchar(100)", true, "''"),
                             col("ys", "varchar(100)", true, "''"), col("zt", "varchar(10)", true),
                             col("sl", "integer"), col("jj", "numeric(18,2)", true, "0"),
                             col("rkrq", "char(8)", true, "''"), col("ddrq", "char(8)", true, "''"),
                             col("htzt", "varchar(10)")},
                            {"jxsh", "fgsh", "rq", "dph"})}};
    const struct {
        const char* table;
        Column column;
    } columns[] = {{"schdml", col("shr6", "varchar(20)")},     {"schdml", col("shsj6", "varchar(14)")},
                   {"schdml", col("shyj6", "varchar(400)")},   {"schdml", col("xscb", "numeric(18,2)")},
                   {"schdml", col("shcb", "numeric(18,2)")},   {"schdml", col("esccb", "numeric(18,2)")},
                   {"xshtzh", col("zt", "char(1)")},           {"xshtzh", col("shr", "varchar(20)")},
                   {"xshtzh", col("shsj", "varchar(14)")}};
    for (const auto& c : columns)
        p << Piece{Guard{CheckKind::Column, u(c.table), c.column.name, false}, {addColumn(c.table, c.column)}};
    QVector<Op> widths = {alterColumn("schdml", col("xmnr", "varchar(2000)"))};
    // The strategy lines of contracts as the sales strategies make them again later.
    for (const char* c : {"zc3", "zc4", "zc5", "zc6", "zcje3", "zcje4", "zcje5", "zcje6"})
        widths << setDefault("htxscl", c, "0");
    p << Piece{Guard{}, widths};
    return p;
}

} // namespace tarvik::schema
