// The data module's calculated fields and field events: stock ages and interest costs, contract
// differences and profits, ages in the customer archive, the dealer's charge on every row, and the
// return-visit score check.
#include "core/pubsales.h"
#include "datamfixture.h"

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Stands in for the scoring form. ScoreTotal hands out a reference, so the module adds to total
// directly, and column decides whether the score check runs.
struct FakeScoring : ReturnVisitScoring {
    QString column = "fz";
    double total = 0;
    QString SelectedColumnName() const override { return column; }
    double& ScoreTotal() override { return total; }
};

} // namespace

TEST_F(DatamTest, StockAgesCountWholeDaysEitherSideOfTheLogin) {
    // The rate is a percentage: 100000 at 6 gives 6000, and 50000 gives 3000. The stock age plays
    // no part, as the third row has a cost but no readable age.
    InterestRate = 6;
    openSql(module_->cds_kcgl,
            "select '20240510' as ysrksj, '20240520' as sffprq, '' as scrq, 100000.0 as jj, 'F1' as fgsh "
            "union all select '20240517', null, '20230517', 0, '' "
            "union all select 'abc', '20240516', '20240518', 50000, ''");
    ClientDataSet* ds = module_->cds_kcgl;
    EXPECT_EQ(ds->FieldByName("kl").DisplayLabel(), "库龄(天)");
    EXPECT_EQ(ds->FieldByName("sfzq").DisplayLabel(), "三方票据周期(天)");
    // Ages are whole days between the login on 17 May 2024 and the date at midnight, without a
    // sign. 10 May gives 7. The login is after midnight, so 20 May is under three days away and
    // gives 2, and 18 May gives 0.
    const struct {
        QVariant kl, sfzq, ccts;
        double lxcb;
    } rows[] = {
        {7, 2, QVariant(), 6000}, // a date after the login still counts positive
        {0, QVariant(), 366, 0},  // same day; a missing date stays empty
        {QVariant(), 1, 0, 3000}, // not a date; the next morning is not a whole day yet
    };
    ds->First();
    for (const auto& r : rows) {
        EXPECT_EQ(value(ds, "kl"), r.kl) << ds->RecNo();
        EXPECT_EQ(value(ds, "sfzq"), r.sfzq) << ds->RecNo();
        EXPECT_EQ(value(ds, "ccts"), r.ccts) << ds->RecNo();
        EXPECT_DOUBLE_EQ(ds->FieldByName("lxcb").AsFloat(), r.lxcb);
        ds->Next();
    }
    openSql(module_->cds_kc, "select '20240101' as ysrksj, 'F1' as fgsh");
    // From 1 January to 17 May 2024: 31 + 29 + 31 + 30 + 16 = 137, with the leap day.
    EXPECT_EQ(value(module_->cds_kc, "kl"), 137);
    // Outlet names come from cds_fgsjc once it is open.
    EXPECT_TRUE(module_->cds_kc->FieldByName("fgsjc").IsNull());
    openSql(module_->cds_fgsjc, "select 'F1' as fgsh, '一号店' as fgsjc");
    EXPECT_EQ(module_->cds_kc->FieldByName("fgsjc").AsString(), "一号店");
}

TEST_F(DatamTest, ContractDifferencesAndProfits) {
    openSql(
        module_->cds_xsht,
        "select 950.0 as ylf, 10.0 as jqxfl, 3000.0 as bxf, 20.0 as syxfl, 2000.0 as ybsr, 50.0 as ybfl, "
        "100.0 as csryzrx, 30.0 as csryxfl, 15000.0 as sjclgzs, 14500.0 as clgzs, 3200.0 as sjbxf, "
        "3000.0 as hmbt, 2500.0 as sjhmbt, 0.0 as qybt, 1000.0 as sjqybt, 500.0 as yajin, 500.0 as sjyajin, "
        "20000.0 as jiuche, 18000.0 as sjjiuche, 800.0 as spfwf, null as sjspfwf");
    ClientDataSet* ds = module_->cds_xsht;
    // The first four are an amount times a percentage, such as 950 x 10% = 95 and 3000 x 20% =
    // 600. The others are the actual value less the agreed one, so 18000 - 20000 gives -2000. A
    // null actual value counts as 0, which makes cespfwf 0 - 800 = -800.
    const QList<QPair<const char*, double>> expected{
        {"jqxlr", 95},    {"syxlr", 600},      {"yblr", 1000},    {"csryxlr", 30},
        {"ceclgzs", 500}, {"cebxf", 200},      {"cehmbt", -500},  {"ceqybt", 1000},
        {"ceyajin", 0},   {"cejiuche", -2000}, {"cespfwf", -800},
    };
    for (const auto& [field, v] : expected)
        EXPECT_DOUBLE_EQ(ds->FieldByName(field).AsFloat(), v) << field;
    EXPECT_EQ(ds->FieldByName("cespfwf").DisplayLabel(), "上牌服务费差额");
}

TEST_F(DatamTest, ArchiveAgesAtPurchase) {
    openSql(module_->cds_khda, "select '20200315' as xsrq, '19800101' as birthday, '' as khsr "
                               "union all select '', '19900101', '19850101' "
                               "union all select '2021', '19x0', '1991' ");
    ClientDataSet* ds = module_->cds_khda;
    // Only the leading four digits of each date count: 2020 - 1980 = 40, and a bare '2021' less
    // '1991' gives 30. An empty date or an unreadable year such as '19x0' on either side leaves
    // the text empty.
    const QStringList lxr{"40", "", ""}, cz{"", "", "30"};
    int i = 0;
    for (ds->First(); !ds->Eof(); ds->Next(), ++i) {
        EXPECT_EQ(ds->FieldByName("gcnl_lxr").AsString(), lxr[i]) << i;
        EXPECT_EQ(ds->FieldByName("gcnl_cz").AsString(), cz[i]) << i;
    }
}

TEST_F(DatamTest, SsdzcfOfTheDealerOnEveryRow) {
    // The dealer values only: the test stands in for the view.
    ts_.exec("drop view if exists view_ssdzc");
    ts_.exec("create table view_ssdzc (jxsh varchar(10), ssdzcf float)");
    ts_.exec("insert into view_ssdzc values ('D001', 12.5)");
    // The dealer must be set before the dataset is opened, since the value is fetched at that
    // point.
    DealerCode = "D002"; // no row: 0
    openSql(module_->cds_cx, "select 'A' as cx union all select 'B'");
    EXPECT_DOUBLE_EQ(module_->cds_cx->FieldByName("ssdzcf").AsFloat(), 0);
    DealerCode = "D001";
    // Opened on purpose, to show that opening cds_htjh takes this dataset over. Code that still
    // needs rows from cds_tmp must read them first.
    module_->cds_tmp->SetCommandText("select 1 as x");
    module_->cds_tmp->Open();
    openSql(module_->cds_htjh, "select 'A' as cx union all select 'B'");
    EXPECT_FALSE(module_->cds_tmp->Active()); // the scratch query was reused and closed
    // The last row is checked because the value has to be on each row, not just the first.
    module_->cds_htjh->Last();
    EXPECT_DOUBLE_EQ(module_->cds_htjh->FieldByName("ssdzcf").AsFloat(), 12.5);
}

TEST_F(DatamTest, ScoringCheckAtVarnholt) {
    ClientDataSet* khhf = module_->cds_khhf;
    khhf->AddFieldDef("zf", FieldType::String, 20);
    khhf->CreateDataSet();
    // Gives the parent dataset a current row for the total to be written into.
    khhf->Append();
    khhf->Post();
    ClientDataSet* nr = module_->cds_khhfnr;
    nr->AddFieldDef("fz", FieldType::Float);
    nr->AddFieldDef("bzf", FieldType::Float);
    nr->AddFieldDef("qz", FieldType::Float);
    nr->AddFieldDef("zzdf", FieldType::Float);
    nr->CreateDataSet();
    FakeScoring form;
    module_->ScoringForm = &form;
    // Each call adds a row to the same dataset, and an invalid value comes back when no score was
    // worked out.
    auto score = [&](double fz, double bzf, double qz) {
        nr->Append();
        nr->FieldByName("fz").SetAsFloat(fz);
        nr->FieldByName("bzf").SetAsFloat(bzf);
        nr->FieldByName("qz").SetAsFloat(qz);
        nr->Post();
        return nr->FieldByName("zzdf").Value();
    };
    // Another site: nothing.
    SiteCompanyName = "Tamberly";
    // The calculation depends on the site name. Nothing may be added here either, or the total of
    // 4 below would be wrong.
    EXPECT_FALSE(score(8, 10, 5).isValid());
    SiteCompanyName = "Varnholt";
    // Score over standard score, times weight: 8 / 10 x 5 = 4.
    EXPECT_DOUBLE_EQ(score(8, 10, 5).toDouble(), 4);
    EXPECT_DOUBLE_EQ(score(6, 10, 0).toDouble(), 6); // no weight: the score itself, not added
    EXPECT_DOUBLE_EQ(form.total, 4);
    // The total is also written to the parent's text field, without decimals.
    EXPECT_EQ(khhf->FieldByName("zf").AsString(), "4");
    // 12 is above the standard score of 10, so the operator is told to score again and no result
    // is stored.
    dialogs_.expectInfo("你给的评分高于标准分的分数，请重新评分。");
    EXPECT_FALSE(score(12, 10, 5).isValid());
    form.column = "bzf"; // another column selected: no check
    EXPECT_FALSE(score(12, 10, 5).isValid());
    // The module keeps a plain pointer, and form ends with this test body, so the pointer is
    // cleared first.
    module_->ScoringForm = nullptr;
}
