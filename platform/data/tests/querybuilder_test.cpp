/*
 * Checks the SQL text and the parameter list that chained builder calls produce, both together,
 * because a placeholder without its value, or a value without its placeholder, would break the
 * query. A condition whose input is empty must add neither. The cases go from a plain select to
 * texts that already contain a where, and end with the result being handed to a dataset.
 */
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/querybuilder.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

QStringList names(const Params& params) {
    QStringList out;
    for (const Param& p : params)
        out << p.name;
    return out;
}

} // namespace

TEST(QueryBuilder, TermsJoinOnlyForControlsThatHoldAValue) {
    struct Case {
        const char* name;
        QString khmc, phone, from, to;
        const char* sql;
        QStringList params;
    };
    // Blanks alone count as nothing typed. The jxsh term is there every time because its value is
    // given to the constructor, not taken from a control.
    const Case cases[] = {
        {"nothing typed", "", "  ", "", "", "select * from t where jxsh = :jxsh order by zyh", {"jxsh"}},
        {"a name",
         " 王 ",
         "",
         "",
         "",
         "select * from t where jxsh = :jxsh and khmc like :khmc order by zyh",
         {"jxsh", "khmc"}},
        {"dates only",
         "",
         "",
         "20240101",
         "20240131",
         "select * from t where jxsh = :jxsh and jqrq >= :jqrq_from and jqrq <= :jqrq_to order by zyh",
         {"jxsh", "jqrq_from", "jqrq_to"}},
        {"open end",
         "",
         "139",
         "",
         "20240131",
         "select * from t where jxsh = :jxsh and lxdh like :lxdh and jqrq <= :jqrq_to order by zyh",
         {"jxsh", "lxdh", "jqrq_to"}},
    };
    for (const Case& c : cases) {
        QueryBuilder q("select * from t", {{"jxsh", "D001"}});
        q.where("jxsh = :jxsh")
            .optional("khmc like :khmc", "khmc", Contains(c.khmc))
            .optional("lxdh like :lxdh", "lxdh", StartsWith(c.phone))
            .dateRange("jqrq", c.from, c.to)
            .orderBy("zyh");
        EXPECT_EQ(q.sql(), QString::fromUtf8(c.sql)) << c.name;
        EXPECT_EQ(names(q.params()), c.params) << c.name;
    }
    QueryBuilder q("select * from t");
    q.optional("khmc like :khmc", "khmc", Contains(" 王 "));
    EXPECT_EQ(q.params()[0].value.toString(), QStringLiteral("%王%"));
}

TEST(QueryBuilder, ExistingWhereStampsAndRepeatedColumns) {
    QueryBuilder q("select a from t where zt <> '0' and b in (select b from u where c = 1)");
    // The null adds no term and uses up no number, so the second value becomes fgsh_2. That puts
    // the two stamps at places 2 and 3 of the parameters, where the whole last day is included up
    // to 235959.
    q.equalsIf("fgsh", "F01")
        .equalsIf("fgsh", QVariant())
        .equalsIf("fgsh", "F02")
        .stampRange("sj", "20240501", "20240502");
    q.append("group by a");
    EXPECT_EQ(q.sql(),
              "select a from t where zt <> '0' and b in (select b from u where c = 1) and fgsh = :fgsh and "
              "fgsh = :fgsh_2 and sj >= :sj_from and sj <= :sj_to group by a");
    EXPECT_EQ(q.params()[2].value.toString(), "20240501000000");
    EXPECT_EQ(q.params()[3].value.toString(), "20240502235959");

    // The where inside the parentheses belongs to the subquery, so the outer select still needs
    // its own where, not an "and".
    QueryBuilder sub("select * from (select * from t where x = 1) s");
    sub.equalsIf("y", 2);
    EXPECT_EQ(sub.sql(), "select * from (select * from t where x = 1) s where y = :y");
    // Names are compared without regard to case: Y with the value 3 clashes with y, already bound
    // to 2.
    EXPECT_THROW(sub.where("y = :y", {{"Y", 3}}), DataSetError); // one name, one value
}

TEST(QueryBuilder, AppliesTextAndValuesToADataSet) {
    ClientDataSet ds;
    QueryBuilder q("select * from t");
    q.optional("khmc like :khmc", "khmc", Contains("O'Brien"));
    q.applyTo(ds);
    EXPECT_EQ(ds.CommandText(), "select * from t where khmc like :khmc");
    EXPECT_EQ(ds.ParamByName("khmc").value.toString(), "%O'Brien%");
    // applyTo only sets text and values; opening the dataset is left to the caller.
    EXPECT_FALSE(ds.Active());
}
