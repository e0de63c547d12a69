// The current schema's layer over the steps written so far (see steps_later.cpp): what later steps
// change in objects that the written steps make, then the views and the catalogue, code-list and
// parameter rows of the current schema (layer/*.sql).
#include "appserver/schema/stepdata.h"

namespace tarvik::schema {

QVector<Op> currentSchemaLayer() {
    return {
        // Return visits and questionnaires as later steps leave them.
        addColumn("khhf", col("fgsh", "varchar(10)")),
        addColumn("khhf", col("bmyyy", "varchar(100)")),
        alterColumn("khhf", col("jxsh", "varchar(50)")),
        replacePrimaryKey("hfwj", {"dph", "hflx", "wjlx", "bh"}),
        addColumn("wjwh", col("jxsh", "varchar(10)", true, "''")),
        dropDefault("wjwh", "jxsh"),
        replacePrimaryKey("wjwh", {"wjlx", "bh", "jxsh"}),
        // The leaving time of a visit as hours and minutes.
        alterColumn("klb", col("ldsj", "varchar(4)")),
        // Guarantee companies per dealer.
        addColumn("b_dbgs", col("jxsh", "varchar(10)", true, "''")),
        replacePrimaryKey("b_dbgs", {"jxsh", "dm"}),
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
        // Document numbering, which later steps bring.
        procedure("sp_getddh", kCurrentVersion),
        procedure("sp_getzyh", kCurrentVersion),
        // The receiving-line update trigger in its current form (it names columns that steps up to
        // here add, so the base cannot hold it).
        triggerScript("up_jxsrknr", "jxsrknr", "steps/up_jxsrknr"),
        script("layer/"),
    };
}

} // namespace tarvik::schema
