// The views as the steps from 1.12.1022.01 to 1.13.1229.01 leave them: each form is made again on a
// complete database and read.
#include "appserver/schema/schemaops.h"
#include "appserver/schema/tests/proceduretest.h"

using namespace tarvik;

namespace {

// The database starts with the views in their final form, so a test can go through the older forms
// in any order it likes by calling viewsOf before each read.
class StepViews : public ProcedureTest {
  protected:
    // Makes the views of a step again, as the step makes them.
    void viewsOf(const char* version) {
        // Only the view operations are replayed, in the order of the step and without asking the
        // guards; on a complete database the rest of the step is not wanted. A failed assertion
        // here leaves just this helper, and the calling test goes on.
        const schema::Step* step = schema::findStep(U(version));
        ASSERT_NE(step, nullptr) << version;
        for (const schema::Piece& p : step->pieces)
            for (const schema::Op& op : p.ops)
                if (op.kind == schema::OpKind::CreateView || op.kind == schema::OpKind::DropViewIfExists)
                    schema::apply(ts.db(), op);
    }
    QStringList columnsOf(const char* view) {
        // The condition 1 = 0 gives the columns without any rows, so this also works on an empty
        // view. Names come back in lower case and have to be looked up that way.
        auto st = ts.db().prepare(U("select * from %1 where 1 = 0").arg(U(view)));
        st->step();
        QStringList names;
        for (int i = 0; i < st->columnCount(); ++i)
            names << st->columnName(i).toLower();
        return names;
    }
};

TEST_P(StepViews, HandoverInspectionNarrowsStepByStep) {
    // C1 is the plain case that every form shows. C2 differs by zt 6, C3 by its business type, and
    // C4 has zt 1, which no form lets through.
    given("insert into jxs_clkc (dph, jxsh, kw) values ('V1', 'A01', 'K1'), ('V2', 'A01', 'K2'), ('V3', "
          "'A01', 'K3'),"
          " ('V4', 'A01', 'K4');"
          "insert into xsht (htbh, jxsh, dph, zt, ywlx, yfk, ygzje) values ('C1', 'A01', 'V1', '2', "
          "'新车销售', 1, 2),"
          " ('C2', 'A01', 'V2', '6', '新车销售', 1, 2), ('C3', 'A01', 'V3', '2', '二手车', 1, 2),"
          " ('C4', 'A01', 'V4', '1', '新车销售', 1, 2);");
    // The second form drops the used-car contract C3, the third also C2 with zt 6. The last form
    // takes C2 in again and is the first with the payment columns.
    const struct {
        const char* version;
        const char* contracts;
        bool payments;
    } forms[] = {{"1.13.0524.01", "C1|K1,C2|K2,C3|K3", false},
                 {"1.13.0616.01", "C1|K1,C2|K2", false},
                 {"1.13.0816.01", "C1|K1", false},
                 {"1.13.1228.01", "C1|K1,C2|K2", true}};
    for (const auto& f : forms) {
        SCOPED_TRACE(f.version);
        viewsOf(f.version);
        EXPECT_EQ(rows("select htbh, kw from view_ckpdi order by htbh"), U(f.contracts));
        EXPECT_EQ(columnsOf("view_ckpdi").contains(U("ygzje")), f.payments);
    }
}

TEST_P(StepViews, StockViewPricesFromThePriceListThenFromTheStockRow) {
    // The two prices differ, 100 in the price list and 90 in the stock row, so the value of xsj
    // tells which table it came from.
    given("insert into pzjg (wlh, xsj, cpms) values ('W1', 100, '轿车');"
          "insert into jxs_clkc (dph, jxsh, wlh, xsj, clsdsj) values ('V1', 'A01', 'W1', 90, "
          "'20240517093000');");
    viewsOf("1.12.1022.01");
    EXPECT_EQ(rows("select dph, xsj, fgsxsj, cpms from view_clkc"), U("V1|100|90|轿车"));
    // From this form on xsj is the stock row's 90, and the separate column fgsxsj is gone; cpms
    // still comes from the price list.
    viewsOf("1.12.1218.01");
    EXPECT_EQ(rows("select dph, xsj, cpms from view_clkc"), U("V1|90|轿车"));
    EXPECT_FALSE(columnsOf("view_clkc").contains(U("fgsxsj")));
    for (const char* version : {"1.13.1122.01", "1.13.1220.01", "1.13.1229.01"}) {
        SCOPED_TRACE(version);
        viewsOf(version);
        EXPECT_EQ(rows("select dph, xsj, clsdsj, cpms from view_clkc"), U("V1|90|20240517093000|轿车"));
    }
}

TEST_P(StepViews, ContractsOperatorsAndReceivingLines) {
    // Dealer B02 has no row in jxsk or jxssqk, so its contract C2 must be missing from v_xsht.
    // Operator O2 names an outlet F9 that does not exist.
    given("insert into jxsk (jxsh, jxsjc, cp) values ('A01', '一店', '甲');"
          "insert into jxssqk (jxsh, xsgsdm, fxc, swdb) values ('A01', 'X', '华东', 'S');"
          "insert into xsht (htbh, jxsh, zt, khjcrzjh) values ('C1', 'A01', '4', 'ID1'), ('C2', 'B02', '4', "
          "'ID2');"
          "insert into jxs_fgs (jxsh, fgsh, fgsjc, fgsmc) values ('A01', 'F1', '东店', '东城店');"
          "insert into czy_jxs (jxsh, czydm, czymc, fgsh, yyhje) values ('A01', 'O1', '甲', 'F1', 5),"
          " ('A01', 'O2', '乙', 'F9', 0);"
          "insert into jxsrkml (zyh, jxsh, fgsjc, rks) values ('R1', 'A01', '东店', 1);"
          "insert into jxsrknr (zyh, jxsh, dph, pdibz) values ('R1', 'A01', 'V1', '已检');");
    viewsOf("1.13.0401.01");
    EXPECT_EQ(rows("select htbh, jxsjc, khjcrzjh, xsgsdm, swdb, fxc from v_xsht"), U("C1|一店|ID1|X|S|华东"));
    EXPECT_FALSE(columnsOf("v_xsht").contains(U("cp")));
    viewsOf("1.13.0620.01");
    EXPECT_EQ(rows("select htbh, cp from v_xsht"), U("C1|甲"));
    viewsOf("1.13.0904.01");
    // O2 stays in the view with an empty outlet name: an unknown outlet must not hide the
    // operator.
    EXPECT_EQ(rows("select czydm, coalesce(fgsjc, ''), yyhje from V_Getfgsjc order by czydm"),
              U("O1|东店|5,O2||0"));
    EXPECT_FALSE(columnsOf("V_Getfgsjc").contains(U("fgsmc")));
    // The outlet name is on the receipt head and the vehicle on its line; the view brings them
    // together in one row.
    viewsOf("1.13.1018.01");
    EXPECT_EQ(rows("select zyh, fgsjc, dph, pdibz from view_rkcltj"), U("R1|东店|V1|已检"));
}

TEST_P(StepViews, TextMessagesOfBothSystemsOnce) {
    // The two T_DXZLK rows are identical and must come out as one. The message of B02 has no
    // dealer row and stays out.
    given("insert into jxsk (jxsh, jxsjc) values ('A01', '一店');"
          "insert into jxssqk (jxsh, xsgsdm, fxc, swdb) values ('A01', 'X', '华东', 'S');"
          "insert into dxjl (bh, jxsh, fgsh, fsxx, yhmc, lxdh, czy, fssj, lx) values"
          " (1, 'A01', '', '您好', '王', '138', '甲', '202405170900', '致谢短信'),"
          " (2, 'B02', '', '别家', '赵', '139', '乙', '202405170900', '');"
          "insert into T_DXZLK (LSH, FWZH, FC, FSNR, JSR, JSR_SJ, FSR, FSRQ) values"
          " ('9', 'A01', '', '保养提醒', '王', '138', '丙', '202405160800'),"
          " ('9', 'A01', '', '保养提醒', '王', '138', '丙', '202405160800');");
    viewsOf("1.13.0402.01");
    // The T_DXZLK message is a day older and comes first; its lx is empty, as that table's row
    // gives no message type.
    EXPECT_EQ(rows("select bh, fsxx, czy, lx, jxsjc, fxc, swdb from v_dxjl_all order by fssj"),
              U("9|保养提醒|丙||一店|华东|S,1|您好|甲|致谢短信|一店|华东|S"));
}

// Runs every view test on each backend, since the view texts have to work on all of them.
TARVIK_ON_EVERY_BACKEND(StepViews);

} // namespace
