// The data module itself: its datasets, connections and providers, the refusals it reports per
// dataset, the application errors it handles, its title-click sort, the server clock it reads and
// the second module beside it.
#include "datamfixture.h"

#include <QDialog>
#include <QSet>

using namespace tarvik;
using namespace tarvik::testing;

// Pins the wiring of the module's datasets. Of 149, 132 use the main connection and 15 have no
// provider, which leaves two on other connections: pub_cds and cds_bbh in the table below. Adding
// or rewiring a dataset means changing these counts too.
TEST_F(DatamTest, DatasetsConnectionsAndProviders) {
    Tdm& dm = *module_;
    ASSERT_EQ(dm.DataSets().size(), 149);
    // A set drops duplicates, so reaching the full count proves that the object names are unique,
    // which a lookup by name relies on.
    QSet<QString> names;
    int onMain = 0, withoutProvider = 0;
    for (ClientDataSet* ds : dm.DataSets()) {
        names.insert(ds->objectName());
        if (ds->RemoteServer() == dm.SocketConnection1) ++onMain;
        // A dataset without a provider must have no connection either, as it has nothing to fetch.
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
    // The lookup ignores case.
    EXPECT_EQ(dm.DataSetByName("CDS_GKJD"), dm.cds_gkjd);
    EXPECT_EQ(dm.SocketConnection1->serverName(), "qirn_server.rdm");
    EXPECT_EQ(dm.main_sktcnt->serverName(), "QirnServer.QIRNRemoteServer");
    EXPECT_EQ(dm.zb_sktcnt->serverName(), "qirn_server.rdm");

    // This dataset has no provider and nothing here opens it, so the module itself must have
    // created it, with its field sizes.
    ASSERT_TRUE(dm.cds_phone->Active());
    EXPECT_EQ(dm.cds_phone->FieldByName("phone").Size(), 50);
    EXPECT_EQ(dm.cds_phone->FieldByName("yhmc").Size(), 100);
}

// Sends the same refused row through three datasets, because the reaction depends on the dataset:
// a plain box, silence, or the reconcile dialog.
TEST_F(DatamTest, RejectedUpdatesPerDataset) {
    SetApplicationTitle("测试标题");
    ts_.exec("create table t_rej (id varchar(10) primary key, v varchar(10))");
    ts_.exec("insert into t_rej values ('a', 'x')");
    // Post keeps the second 'a' in the client only. The primary key refuses it when ApplyUpdates
    // sends it, and the result counts the rows in error, here 1.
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
    // The title is copied out because the dialog is gone by the time it is compared. Rejecting the
    // dialog leaves the row in error, so the count below is still 1.
    dialogs_.expectModal("ReconcileErrorForm", [&](QDialog& d) {
        title = d.windowTitle();
        d.reject();
    });
    EXPECT_EQ(duplicate(module_->cds_bxdl), 1);
    EXPECT_EQ(title, "Update Error");
}

TEST_F(DatamTest, ApplicationErrorsDropTheMainConnection) {
    module_->SocketConnection1->open();
    // An empty message is no reason to drop the connection; a message with text closes it.
    module_->ApplicationEventsException(QString());
    EXPECT_TRUE(module_->SocketConnection1->connected());
    module_->ApplicationEventsException("socket error");
    EXPECT_FALSE(module_->SocketConnection1->connected());
    // The next access opens it again.
    openSql(module_->cds_tmp, "select 1 as x");
    EXPECT_TRUE(module_->SocketConnection1->connected());
}

TEST_F(DatamTest, TitleClicksAlternate) {
    // The rows arrive as 2, 3, 1, so a first row of 1 or 3 can only come from sorting. The first
    // click sorts ascending, the second descending, the third ascending again, and each leaves the
    // cursor on the first row.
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
    // Null pointers are allowed here; the result is read from the two globals instead.
    GetServerDate(nullptr, nullptr, true);
    EXPECT_EQ(ServerDateCompact, "20240517");
    EXPECT_EQ(ServerTimeCompact, "093015");
}

// The second module owns its datasets but borrows the connections of the first, which therefore
// has to exist before it and outlive it.
TEST_F(DatamTest, SecondModule) {
    Tdm2& m2 = module2();
    ASSERT_EQ(m2.DataSets().size(), 57);
    EXPECT_EQ(m2.cds_esc_jy->RemoteServer(), module_->zb_sktcnt);
    EXPECT_EQ(m2.cds_dbml->RemoteServer(), module_->SocketConnection1);
    EXPECT_EQ(m2.cds_dbnr->RemoteServer(), nullptr);
    // A provider name alone does not imply a connection: this one has the name but no server.
    EXPECT_EQ(m2.cds_wlzyehz->ProviderName(), "dsp_pub");
    EXPECT_EQ(m2.cds_wlzyehz->RemoteServer(), nullptr);

    openSql(m2.cds_esc_jy, "select 100000.0 as cjj, 90000.0 as bj, 2500.0 as fy, 'D001' as jxsh "
                           "union all select 5000.0, null, 100.0, 'D002'");
    // Price less cost and fees: 100000 - 90000 - 2500 = 7500. In the second row bj is null, and
    // the result stays null instead of becoming 4900.
    EXPECT_DOUBLE_EQ(m2.cds_esc_jy->FieldByName("dcml").AsFloat(), 7500);
    EXPECT_EQ(m2.cds_esc_jy->FieldByName("dcml").DisplayLabel(), "单车利润");
    m2.cds_esc_jy->Next();
    EXPECT_TRUE(m2.cds_esc_jy->FieldByName("dcml").IsNull()); // unreadable: left as it was
    // The name is looked up in the first module's dataset, which is opened only now; the row
    // already loaded picks it up without being reopened.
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
        // Only cds_dbml asks for an answer. Scripting one for cds_wlyy as well would leave it
        // unused, and the single box counted below shows that cds_wlyy stayed silent.
        if (ds == m2.cds_dbml) dialogs_.answer(mbOk);
        EXPECT_EQ(ds->ApplyUpdates(0), 1);
    }
    EXPECT_EQ(dialogs_.boxes().size(), 1);
}

TEST_F(DatamTest, HeadOfficeDatasetNeedsTheHeadOfficeAddresses) {
    // The in-process module would connect without any address, so it is replaced by one with real
    // socket connections.
    module_.reset();
    Tdm dm({}); // socket connections; the head-office broker is still empty
    // Declared after dm, so it is destroyed first, while the connections it borrows still exist.
    Tdm2 m2(dm);
    m2.cds_esc_gkjd->SetCommandText("select 1 as x");
    // Opening the dataset does not fill the head-office broker by itself; ConnectHeadOfficeServer
    // does that on demand. Until then the failure reaches the caller as an exception.
    EXPECT_THROW(m2.cds_esc_gkjd->Open(), ConnectionError);
}
