#include "core/sharedroutines.h"
#include "coretestfixture.h"

#include <QDialog>
#include <QSet>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

class DatamTest : public CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        module();
        LoginServerTime = QDateTime(QDate(2024, 5, 17), QTime(9, 30, 15));
    }
    static void openSql(ClientDataSet* ds, const QString& sql) {
        ds->Close();
        ds->SetCommandText(sql);
        ds->Open();
    }
    static QVariant value(ClientDataSet* ds, const char* field) { return ds->FieldByName(field).Value(); }
};

struct FakeScoring : ReturnVisitScoring {
    QString column = "fz";
    double total = 0;
    QString SelectedColumnName() const override { return column; }
    double& ScoreTotal() override { return total; }
};

} // namespace

TEST_F(DatamTest, DatasetsConnectionsAndProviders) {
    Tdm& dm = *module_;
    ASSERT_EQ(dm.DataSets().size(), 149);
    QSet<QString> names;
    int onMain = 0, withoutProvider = 0;
    for (ClientDataSet* ds : dm.DataSets()) {
        names.insert(ds->objectName());
        if (ds->RemoteServer() == dm.SocketConnection1) ++onMain;
        if (ds->ProviderName().isEmpty()) {
            ++withoutProvider;
            EXPECT_EQ(ds->RemoteServer(), nullptr) << ds->objectName().toStdString();
        }
    }
    EXPECT_EQ(names.size(), 149);
    EXPECT_EQ(onMain, 132);
    EXPECT_EQ(withoutProvider, 15);
    const struct {
        ClientDataSet* ds;
        const char* provider;
        AppServerConnection* connection;
    } cases[] = {
        {dm.cds_tmp, "dsp_tmp", dm.SocketConnection1},
        {dm.cds_rotmp, "dsp_tmp", dm.SocketConnection1},
        {dm.cds_pub, "dsp_pub", dm.SocketConnection1},
        {dm.tmp_cds, "tmp_dsp", dm.SocketConnection1},
        {dm.pub_cds, "tmp3_dsp", dm.main_sktcnt},
        {dm.cds_bbh, "dsp_bbh", dm.bb_sktcnt},
        {dm.cds_htjh, "dsp_cx", dm.SocketConnection1},
        {dm.cds_jgpz, "dsp_pzjg", dm.SocketConnection1},
        {dm.cds_zjjh, "dsp_ddtj", dm.SocketConnection1},
        {dm.cds_gkjd, "dsp_gkjd", dm.SocketConnection1},
        {dm.cds_khhf, "khhf_dsp", dm.SocketConnection1},
        {dm.zy_cds, "zy_dsp", dm.SocketConnection1},
        {dm.cds_ddnr, "", nullptr},
        {dm.cds_phone, "", nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.ds->ProviderName(), c.provider) << c.ds->objectName().toStdString();
        EXPECT_EQ(c.ds->RemoteServer(), c.connection) << c.ds->objectName().toStdString();
    }
    EXPECT_EQ(dm.DataSetByName("CDS_GKJD"), dm.cds_gkjd);
    EXPECT_EQ(dm.SocketConnection1->serverName(), "qirn_server.rdm");
    EXPECT_EQ(dm.main_sktcnt->serverName(), "QirnServer.QIRNRemoteServer");
    EXPECT_EQ(dm.zb_sktcnt->serverName(), "qirn_server.rdm");

    ASSERT_TRUE(dm.cds_phone->Active());
    EXPECT_EQ(dm.cds_phone->FieldByName("phone").Size(), 50);
    EXPECT_EQ(dm.cds_phone->FieldByName("yhmc").Size(), 100);
}

TEST_F(DatamTest, StockAgesCountWholeDaysEitherSideOfTheLogin) {
    InterestRate = 6;
    openSql(module_->cds_kcgl,
            "select '20240510' as ysrksj, '20240520' as sffprq, '' as scrq, 100000.0 as jj, 'F1' as fgsh "
            "union all select '20240517', null, '20230517', 0, '' "
            "union all select 'abc', '20240516', '20240518', 50000, ''");
    ClientDataSet* ds = module_->cds_kcgl;
    EXPECT_EQ(ds->FieldByName("kl").DisplayLabel(), "库龄(天)");
    EXPECT_EQ(ds->FieldByName("sfzq").DisplayLabel(), "三方票据周期(天)");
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
    DealerCode = "D002"; // no row: 0
    openSql(module_->cds_cx, "select 'A' as cx union all select 'B'");
    EXPECT_DOUBLE_EQ(module_->cds_cx->FieldByName("ssdzcf").AsFloat(), 0);
    DealerCode = "D001";
    module_->cds_tmp->SetCommandText("select 1 as x");
    module_->cds_tmp->Open();
    openSql(module_->cds_htjh, "select 'A' as cx union all select 'B'");
    EXPECT_FALSE(module_->cds_tmp->Active()); // the scratch query was reused and closed
    module_->cds_htjh->Last();
    EXPECT_DOUBLE_EQ(module_->cds_htjh->FieldByName("ssdzcf").AsFloat(), 12.5);
}

TEST_F(DatamTest, RejectedUpdatesPerDataset) {
    SetApplicationTitle("测试标题");
    ts_.exec("create table t_rej (id varchar(10) primary key, v varchar(10))");
    ts_.exec("insert into t_rej values ('a', 'x')");
    auto duplicate = [&](ClientDataSet* ds) {
        openSql(ds, "select * from t_rej");
        ds->Append();
        ds->FieldByName("id").SetAsString("a");
        ds->Post();
        return ds->ApplyUpdates(0);
    };
    // Listed: the server's refusal, in the operator's words, in a plain box.
    dialogs_.answer(mbOk);
    EXPECT_EQ(duplicate(module_->cds_czygl), 1);
    ASSERT_EQ(dialogs_.boxes().size(), 1);
    EXPECT_EQ(dialogs_.boxes()[0].caption, "测试标题");
    EXPECT_EQ(dialogs_.boxes()[0].icon, MsgIcon::None);
    EXPECT_EQ(dialogs_.boxes()[0].text, QStringLiteral("已有相同的记录，不能重复保存，请修改后再保存。"));
    // Not listed: the data module reports nothing.
    EXPECT_EQ(duplicate(module_->cds_gkjd), 1);
    EXPECT_EQ(dialogs_.boxes().size(), 1);
    // Insurance agency: the reconcile dialog.
    QString title;
    dialogs_.expectModal("ReconcileErrorForm", [&](QDialog& d) {
        title = d.windowTitle();
        d.reject();
    });
    EXPECT_EQ(duplicate(module_->cds_bxdl), 1);
    EXPECT_EQ(title, "Update Error");
}

TEST_F(DatamTest, ScoringCheckAtVarnholt) {
    ClientDataSet* khhf = module_->cds_khhf;
    khhf->AddFieldDef("zf", FieldType::String, 20);
    khhf->CreateDataSet();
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
    EXPECT_FALSE(score(8, 10, 5).isValid());
    SiteCompanyName = "Varnholt";
    EXPECT_DOUBLE_EQ(score(8, 10, 5).toDouble(), 4);
    EXPECT_DOUBLE_EQ(score(6, 10, 0).toDouble(), 6); // no weight: the score itself, not added
    EXPECT_DOUBLE_EQ(form.total, 4);
    EXPECT_EQ(khhf->FieldByName("zf").AsString(), "4");
    dialogs_.expectInfo("你给的评分高于标准分的分数，请重新评分。");
    EXPECT_FALSE(score(12, 10, 5).isValid());
    form.column = "bzf"; // another column selected: no check
    EXPECT_FALSE(score(12, 10, 5).isValid());
    module_->ScoringForm = nullptr;
}

TEST_F(DatamTest, ApplicationErrorsDropTheMainConnection) {
    module_->SocketConnection1->open();
    module_->ApplicationEventsException(QString());
    EXPECT_TRUE(module_->SocketConnection1->connected());
    module_->ApplicationEventsException("socket error");
    EXPECT_FALSE(module_->SocketConnection1->connected());
    // The next access opens it again.
    openSql(module_->cds_tmp, "select 1 as x");
    EXPECT_TRUE(module_->SocketConnection1->connected());
}

TEST_F(DatamTest, TitleClicksAlternate) {
    openSql(module_->cds_tmp, "select 2 as n union all select 3 union all select 1");
    const QList<int> firstRows{1, 3, 1};
    for (int expected : firstRows) {
        module_->Titleindex(module_->cds_tmp, "n");
        EXPECT_EQ(module_->cds_tmp->FieldByName("n").AsInteger(), expected);
    }
}

TEST_F(DatamTest, ServerDateCalls) {
    QString date, time;
    module_->GetServerDate(&date, &time);
    EXPECT_EQ(date, "20240517");
    EXPECT_EQ(time, "093015");
    GetServerDate(nullptr, nullptr, true);
    EXPECT_EQ(ServerDateCompact, "20240517");
    EXPECT_EQ(ServerTimeCompact, "093015");
}

TEST_F(DatamTest, SecondModule) {
    Tdm2& m2 = module2();
    ASSERT_EQ(m2.DataSets().size(), 57);
    EXPECT_EQ(m2.cds_esc_jy->RemoteServer(), module_->zb_sktcnt);
    EXPECT_EQ(m2.cds_dbml->RemoteServer(), module_->SocketConnection1);
    EXPECT_EQ(m2.cds_dbnr->RemoteServer(), nullptr);
    EXPECT_EQ(m2.cds_wlzyehz->ProviderName(), "dsp_pub");
    EXPECT_EQ(m2.cds_wlzyehz->RemoteServer(), nullptr);

    openSql(m2.cds_esc_jy, "select 100000.0 as cjj, 90000.0 as bj, 2500.0 as fy, 'D001' as jxsh "
                           "union all select 5000.0, null, 100.0, 'D002'");
    EXPECT_DOUBLE_EQ(m2.cds_esc_jy->FieldByName("dcml").AsFloat(), 7500);
    EXPECT_EQ(m2.cds_esc_jy->FieldByName("dcml").DisplayLabel(), "单车利润");
    m2.cds_esc_jy->Next();
    EXPECT_TRUE(m2.cds_esc_jy->FieldByName("dcml").IsNull()); // unreadable: left as it was
    openSql(module_->GlobalJxsk_cds, "select 'D002' as jxsh, '二号' as jxsjc");
    EXPECT_EQ(m2.cds_esc_jy->FieldByName("jxsjc").AsString(), "二号");

    // Rejected rows: cds_dbml shows the text, cds_wlyy nothing.
    ts_.exec("create table t_rej2 (id varchar(10) primary key)");
    ts_.exec("insert into t_rej2 values ('a')");
    for (ClientDataSet* ds : {m2.cds_dbml, m2.cds_wlyy}) {
        openSql(ds, "select * from t_rej2");
        ds->Append();
        ds->FieldByName("id").SetAsString("a");
        ds->Post();
        if (ds == m2.cds_dbml) dialogs_.answer(mbOk);
        EXPECT_EQ(ds->ApplyUpdates(0), 1);
    }
    EXPECT_EQ(dialogs_.boxes().size(), 1);
}

TEST_F(DatamTest, HeadOfficeDatasetNeedsTheHeadOfficeAddresses) {
    module_.reset();
    Tdm dm({}); // socket connections; the head-office broker is still empty
    Tdm2 m2(dm);
    m2.cds_esc_gkjd->SetCommandText("select 1 as x");
    EXPECT_THROW(m2.cds_esc_gkjd->Open(), ConnectionError);
}
