// The hotline: the ticket list on the demo's hotline store (the dealer's tickets by state and search,
// what a salesperson sees, the connection that fails without an address), and the ticket form's reply
// and its taking back with the rights the client checks and the server holds; two workstations
// replying to one ticket at once over the socket server: one wins.
#include "appserver/hotline.h"
#include "care/careforms.h"
#include "care/crm_dm.h"
#include "care/gdgl.h"
#include "care/gdxx.h"
#include "care/global_crm.h"
#include "core/pubdevices.h"
#include "core/serverlists.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/controlfactory.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "platform/win/inifile.h"
#include "platform/win/system.h"
#include "testing/formstest.h"
#include "testing/loggedintransport.h"
#include "testing/testparams.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

class Hotline : public FormsTest {
  protected:
    void registerForms(FormRegistry& r) override {
        SetFormRegistry(&r);
        RegisterCareForms();
    }
    // No hotline server in configure.ini (the logged-in client's has the test server).
    static void forgetHotlineAddress() {
        IniFile(ConfigFilePath())
            .WriteString(QStringLiteral("hotline"), QStringLiteral("address"), QString());
    }
    Tgdgl_f* openList(bool allDates = true) {
        auto* list = new Tgdgl_f;
        list->show();
        QApplication::processEvents();
        if (allDates) list->kdrq_chk->setChecked(false);
        list->searchClick();
        return list;
    }
    QStringList numbers(Tgdgl_f* list) {
        QStringList out;
        ClientDataSet* ds = list->cds_gdxx;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName(QStringLiteral("gdh")).AsString().trimmed().right(2);
        return out;
    }
    // A column of a ticket as the hotline store holds it.
    QString stored(const char* column, const char* gdh) {
        auto store = hotline::connect(client().server().databasePath());
        return store
            ->scalar(QStringLiteral("select %1 from gd where gdh = ?1").arg(QLatin1String(column)), {S(gdh)})
            .toString()
            .trimmed();
    }
    void changeStored(const char* sql) {
        auto store = hotline::connect(client().server().databasePath());
        store->exec(S(sql));
    }
    // Opens a ticket of the list in its form; the script works the form.
    void withTicket(Tgdgl_f* list, const char* gdh, const std::function<void(Tgdxx_f&)>& script) {
        ASSERT_TRUE(list->cds_gdxx->Locate(QStringLiteral("gdh"), S(gdh))) << gdh;
        dialogs().expectModal(QStringLiteral("gdxx_f"),
                              [&](QDialog& d) { script(static_cast<Tgdxx_f&>(d)); });
        list->openClick();
    }
    static void put(Tgdxx_f& form, const char* field, const char* value) {
        ClientDataSet* ds = form.master();
        if (ds->State() == dsBrowse) ds->Edit();
        ds->FieldByName(QLatin1String(field)).SetAsString(S(value));
    }
};

TEST_F(Hotline, TheListShowsTheDealersTicketsByStateAndSearchesThem) {
    IniFile(ConfigFilePath())
        .WriteString(QStringLiteral("login"), QStringLiteral("CentrexId"), QStringLiteral("C01"));
    Tgdgl_f* list = openList(false);
    EXPECT_EQ(CallCentreId, QStringLiteral("C01"));
    // The opening dates start at the server's day: two tickets were opened on 17 December.
    EXPECT_EQ(list->rq1->value(), QStringLiteral("20261217"));
    EXPECT_EQ(numbers(list), (QStringList{"07", "03"}));
    // The categories in their order, none chosen.
    EXPECT_EQ(list->gdlb_cmb->count(), 5);
    EXPECT_EQ(list->gdlb_cmb->itemText(0), S("产品咨询"));
    EXPECT_EQ(list->gdlb_cmb->currentIndex(), -1);
    // Unticked: every date; the date pickers follow the box.
    list->kdrq_chk->setChecked(false);
    EXPECT_FALSE(list->rq1->isEnabled());
    list->searchClick();
    EXPECT_EQ(numbers(list), (QStringList{"07", "06", "05", "04", "03", "02", "01"}));
    const struct {
        int tab;
        QStringList shown;
    } tabs[] = {{1, {"01"}}, {2, {"07", "03", "02"}},
                {3, {"04"}}, {4, {"05"}},
                {5, {"06"}}, {0, {"07", "06", "05", "04", "03", "02", "01"}}};
    for (const auto& t : tabs) {
        list->Tabs->setCurrentIndex(t.tab);
        EXPECT_EQ(numbers(list), t.shown) << t.tab;
    }
    const struct {
        QLineEdit* edit;
        const char* typed;
        QStringList found;
    } searches[] = {
        {list->cph_edt, "浙A5S101", {"07", "05", "02", "01"}},
        {list->cph_edt, "A5S*", {"07", "05", "02", "01"}},
        {list->cph_edt, "A5S", {}},
        {list->gdh_edt, "000004", {"04"}},
        {list->khmc_edt, "何", {"06", "04", "03"}},
        {list->khsj_edt, "0012", {"06", "04", "03"}},
        {list->dph_edt, "TK000199", {"06", "04", "03"}},
    };
    for (const auto& s : searches) {
        s.edit->setText(S(s.typed));
        list->searchClick();
        EXPECT_EQ(numbers(list), s.found) << s.typed;
        s.edit->clear();
    }
    list->gdlb_cmb->setCurrentIndex(2); // 服务投诉
    list->searchClick();
    EXPECT_EQ(numbers(list), (QStringList{"07", "03"}));
    // 配置 holds the workstation's call-centre account, read from configure.ini as the list opened.
    EXPECT_TRUE(QDir(GetExeDir()).exists(QStringLiteral("call")));
    dialogs().expectModal(QStringLiteral("bdpz_f"), [](QDialog& d) { d.reject(); });
    list->configClick();
    // The status in words, the dates as "yyyy/mm/dd".
    EXPECT_EQ(list->cds_gdxx->FieldByName(QStringLiteral("zt")).DisplayText(), S("已派单"));
    EXPECT_EQ(list->cds_gdxx->FieldByName(QStringLiteral("kdrq")).DisplayText(),
              QStringLiteral("2026/12/17"));
    delete list;
}

TEST_F(Hotline, TheVinIsTypedInCapitalsAndAFilledVinSearchesAtOnce) {
    auto* list = new Tgdgl_f;
    list->dph_edt->setText(QStringLiteral("LYLE3CA26TK000199"));
    list->kdrq_chk->setChecked(false);
    list->show();
    QApplication::processEvents();
    EXPECT_TRUE(list->cds_gdxx->Active());
    EXPECT_EQ(numbers(list), (QStringList{"06", "04", "03"}));
    list->dph_edt->clear();
    QTest::keyClicks(list->dph_edt, QStringLiteral("tk0001"));
    EXPECT_EQ(list->dph_edt->text(), QStringLiteral("TK0001"));
    delete list;
}

TEST_F(Hotline, WithoutTheServersAddressTheListSaysSoAndCloses) {
    forgetHotlineAddress();
    dialogs().expect(
        S("错误"),
        S("服务器连接不上，可能原因是：                        \n1、网络故障\n2、服务器繁忙或发生故障"));
    auto* list = new Tgdgl_f;
    QPointer<Tgdgl_f> alive(list);
    list->show();
    QApplication::processEvents();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_FALSE(CrmDm().main_sctconn->connected());
    EXPECT_TRUE(!alive || !alive->isVisible());
    delete alive.data();
}

// A reply stamped with the main server's time and the operator's name; taken back, the ticket is
// dispatched again with its reply text kept.
TEST_F(Hotline, AReplyIsSavedAndTakenBackWithItsTextKept) {
    Tgdgl_f* list = openList();
    list->Tabs->setCurrentIndex(2); // 已派单: the reply moves the ticket out of the tab's filter
    withTicket(list, "RX2612000002", [&](Tgdxx_f& form) {
        EXPECT_EQ(form.gdh_lbl->text(), QStringLiteral("RX2612000002"));
        EXPECT_EQ(form.kdrq_cap->text(), S("来电日期："));
        EXPECT_EQ(form.kdrq_lbl->text(), QStringLiteral("2026/12/16"));
        EXPECT_EQ(form.zt_lbl->text(), S("已派单"));
        EXPECT_TRUE(form.urgent2_rb->isChecked());
        EXPECT_EQ(form.lywj_edt->text(), S("call\\C26121601.wav"));
        EXPECT_EQ(form.step_btn->text(), S("回复"));
        EXPECT_TRUE(form.step_btn->isEnabled());
        EXPECT_FALSE(form.save_btn->isEnabled());
        EXPECT_FALSE(form.cancel_btn->isEnabled());
        auto* reply = qobject_cast<QPlainTextEdit*>(form.control(QStringLiteral("hhnr")));
        ASSERT_NE(reply, nullptr);
        EXPECT_TRUE(reply->isReadOnly());
        form.stepClick();
        EXPECT_FALSE(reply->isReadOnly());
        EXPECT_TRUE(form.save_btn->isEnabled());
        put(form, "hhnr", "已联系客户，周六到店加装。");
        put(form, "cljg", "客户同意");
        dialogs().expectInfo(S("热线单保存成功！！！"));
        EXPECT_TRUE(form.saveClick());
        EXPECT_EQ(form.gdh_lbl->text(), QStringLiteral("RX2612000002"));
        EXPECT_EQ(form.zt_lbl->text(), S("已回复"));
        if (QWidget* state = form.control(QStringLiteral("zt"))) {
            EXPECT_EQ(ControlText(state), S("已回复"));
        }
        EXPECT_EQ(form.step_btn->text(), S("回访"));
        EXPECT_FALSE(form.step_btn->isEnabled());
        EXPECT_TRUE(form.cancel_btn->isEnabled());
        EXPECT_TRUE(reply->isReadOnly());
        EXPECT_EQ(stored("zt", "RX2612000002"), QStringLiteral("3"));
        EXPECT_EQ(stored("hhrmc", "RX2612000002"), S("管理员"));
        EXPECT_EQ(stored("hhrq", "RX2612000002") + stored("hhsj", "RX2612000002"),
                  QStringLiteral("2026121710:00:00"));
        dialogs().expectInfo(S("撤销成功！！！"));
        form.takeBackClick();
        EXPECT_EQ(form.step_btn->text(), S("回复"));
        form.accept();
    });
    EXPECT_EQ(stored("zt", "RX2612000002"), QStringLiteral("2"));
    EXPECT_EQ(stored("hhrmc", "RX2612000002"), QString());
    EXPECT_EQ(stored("hhnr", "RX2612000002"), S("已联系客户，周六到店加装。"));
    EXPECT_EQ(stored("cljg", "RX2612000002"), S("客户同意"));
    EXPECT_EQ(dialogs().pending(), 0);
    delete list;
}

// Another workstation removes the ticket while it is being replied to: the save is refused, told last in
// the form's own words, the form stays open on the ticket and nothing is stored.
TEST_F(Hotline, AReplyToATicketRemovedMeanwhileIsRefusedInItsOwnWordsAndTheFormStaysOpen) {
    Tgdgl_f* list = openList();
    withTicket(list, "RX2612000002", [&](Tgdxx_f& form) {
        form.stepClick();
        put(form, "hhnr", "已联系客户。");
        changeStored("delete from gd where gdh = 'RX2612000002'");
        dialogs().setLenient(true);
        EXPECT_FALSE(form.saveClick());
        dialogs().setLenient(false);
        ASSERT_FALSE(dialogs().texts().isEmpty());
        EXPECT_EQ(dialogs().texts().last(), S("热线单保存失败！！！"));
        EXPECT_FALSE(dialogs().texts().contains(S("热线单保存成功！！！")));
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.gdh_lbl->text(), QStringLiteral("RX2612000002"));
        form.reject();
    });
    EXPECT_EQ(stored("gdh", "RX2612000002"), QString());
    delete list;
}

// The read-only dates read as stored when the ticket is opened, while it is being replied to and
// after the reply is saved.
TEST_F(Hotline, TheTicketsDatesReadAsStoredThroughAReply) {
    Tgdgl_f* list = openList();
    withTicket(list, "RX2612000002", [&](Tgdxx_f& form) {
        auto dates = [&form] {
            QStringList out;
            for (const char* f : {"scrq", "lzrq", "pdrq"}) {
                auto* edit = qobject_cast<QLineEdit*>(form.control(QLatin1String(f)));
                out << (edit ? edit->displayText() : QStringLiteral("?"));
            }
            return out.join(u' ');
        };
        const QString expected = QStringLiteral("2026/10/25 2026/12/10 2026/12/16");
        EXPECT_EQ(dates(), expected);
        form.stepClick();
        EXPECT_EQ(dates(), expected);
        put(form, "hhnr", "已联系客户。");
        dialogs().expectInfo(S("热线单保存成功！！！"));
        EXPECT_TRUE(form.saveClick());
        EXPECT_EQ(dates(), expected);
        form.accept();
    });
    EXPECT_EQ(stored("scrq", "RX2612000002"), QStringLiteral("20261025"));
    EXPECT_EQ(dialogs().pending(), 0);
    delete list;
}

// Closing with the reply unsaved asks; Cancel keeps the form, OK forgets the reply.
TEST_F(Hotline, ClosingWithAPendingReplyAsksAndForgetsIt) {
    Tgdgl_f* list = openList();
    withTicket(list, "RX2612000003", [&](Tgdxx_f& form) {
        form.stepClick();
        put(form, "hhnr", "未保存");
        dialogs().expect(S("请问"), S("您确实要放弃修改吗？"), mbCancel);
        form.reject();
        EXPECT_NE(form.master()->State(), dsBrowse); // still open on the reply
        dialogs().expect(S("请问"), S("您确实要放弃修改吗？"), mbOk);
        form.reject();
    });
    EXPECT_EQ(list->cds_gdxx->ChangeCount(), 0);
    EXPECT_EQ(stored("zt", "RX2612000003"), QStringLiteral("2"));
    delete list;
}

// The steps the form offers by the ticket's state and the captions by the call's direction.
TEST_F(Hotline, TheStepButtonNamesTheNextStep) {
    Tgdgl_f* list = openList();
    const struct {
        const char* gdh;
        const char* step;
        bool stepOn, takeBackOn;
        const char* dateCaption;
    } cases[] = {
        {"RX2612000001", "派单", false, false, "来电日期："},
        {"RX2612000004", "回访", false, true, "去电日期："},
        {"RX2612000005", "修改", false, false, "来电日期："},
        {"RX2612000006", "闭环", false, false, "来电日期："},
    };
    for (const auto& c : cases)
        withTicket(list, c.gdh, [&](Tgdxx_f& form) {
            EXPECT_EQ(form.step_btn->text(), S(c.step)) << c.gdh;
            EXPECT_EQ(form.step_btn->isEnabled(), c.stepOn) << c.gdh;
            EXPECT_EQ(form.cancel_btn->isEnabled(), c.takeBackOn) << c.gdh;
            EXPECT_EQ(form.kdrq_cap->text(), S(c.dateCaption)) << c.gdh;
            form.reject();
        });
    delete list;
}

class HotlineAsSalesperson : public AsSalesperson<Hotline> {};

// A salesperson sees the dealer's tickets for the dealer's department addressed to nobody or to him,
// replies to them and takes back only his own replies.
TEST_F(HotlineAsSalesperson, SeesAndAnswersOnlyHisTickets) {
    changeStored(
        "update gd set zt = '3', hhrq = '20261217', hhsj = '09:00:00', hhrmc = '管理员', hhnr = '已处理' "
        "where gdh = 'RX2612000003'");
    Tgdgl_f* list = openList();
    EXPECT_EQ(numbers(list), (QStringList{"05", "03", "02"}));
    withTicket(list, "RX2612000003", [&](Tgdxx_f& form) {
        dialogs().expect(S("提示"), S("请联系回复负责人撤销该热线单！"));
        form.takeBackClick();
        form.reject();
    });
    EXPECT_EQ(stored("zt", "RX2612000003"), QStringLiteral("3"));
    withTicket(list, "RX2612000002", [&](Tgdxx_f& form) {
        // Addressed to another meanwhile on this workstation's copy: the client refuses at once.
        put(form, "jdrmc", "李娜");
        form.master()->Post();
        dialogs().expect(S("提示"), S("您没有该单的回复权限！"));
        form.stepClick();
        EXPECT_EQ(form.master()->FieldByName(QStringLiteral("zt")).AsString().trimmed(), QStringLiteral("2"));
        // Nothing to save: no reply was begun, so no save can say it stored one while the ticket stays 已派单.
        EXPECT_FALSE(form.save_btn->isEnabled());
        EXPECT_EQ(form.zt_lbl->text(), S("已派单"));
        form.master()->Cancel();
        form.master()->CancelUpdates();
        form.stepClick();
        put(form, "hhnr", "已回电");
        dialogs().expectInfo(S("热线单保存成功！！！"));
        form.saveClick();
        dialogs().expectInfo(S("撤销成功！！！"));
        form.takeBackClick();
        form.reject();
    });
    EXPECT_EQ(stored("zt", "RX2612000002"), QStringLiteral("2"));
    EXPECT_EQ(stored("hhnr", "RX2612000002"), S("已回电"));
    delete list;
}

// Two workstations over the socket server reply to one ticket: the other one saves first, this one's
// save is refused and writes nothing; the reply stays the other's.
class HotlineOverSocket : public OverSocket<Hotline> {};

TEST_F(HotlineOverSocket, TwoWorkstationsReplyingToOneTicketOneWins) {
    Tgdgl_f* list = openList();
    withTicket(list, "RX2612000002", [&](Tgdxx_f& form) {
        form.stepClick();
        put(form, "hhnr", "本工作站的回复");
        // The other workstation replies first.
        auto other = client().server().connectSocket(QStringLiteral("QJVServer.QJVRemoteServer"));
        ASSERT_EQ(TestServer::logIn(*other, S("张伟"), QStringLiteral("123456")), QStringLiteral("0"));
        ClientDataSet theirs(QStringLiteral("theirs"));
        theirs.SetRemoteServer(other.get());
        theirs.SetProviderName(QStringLiteral("tmp3_dsp"));
        theirs.SetCommandText(QStringLiteral("select * from gd where gdh = 'RX2612000002'"));
        theirs.Open();
        theirs.Edit();
        theirs.FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("3"));
        theirs.FieldByName(QStringLiteral("hhrmc")).SetAsString(S("张伟"));
        theirs.FieldByName(QStringLiteral("hhnr")).SetAsString(S("另一工作站的回复"));
        theirs.Post();
        ASSERT_EQ(theirs.ApplyUpdates(0), 0);
        dialogs().expect(ApplicationTitle(), S("该记录已被其他用户修改或删除，请重新读取后再保存。"));
        dialogs().expectInfo(S("热线单保存失败！！！"));
        EXPECT_FALSE(form.saveClick());
        form.reject();
    });
    EXPECT_EQ(stored("hhrmc", "RX2612000002"), S("张伟"));
    EXPECT_EQ(stored("hhnr", "RX2612000002"), S("另一工作站的回复"));
    EXPECT_EQ(list->cds_gdxx->ChangeCount(), 0);
    delete list;
}

// The reply and its taking back through the client on every backend.
using HotlineOnEveryBackend = OnBackend<Hotline>;

TEST_P(HotlineOnEveryBackend, AReplyAndItsTakingBackReachTheStore) {
    Tgdgl_f* list = openList();
    withTicket(list, "RX2612000003", [&](Tgdxx_f& form) {
        form.stepClick();
        put(form, "hhnr", "已回电客户");
        put(form, "cljg", "补寄首保券");
        dialogs().expectInfo(S("热线单保存成功！！！"));
        EXPECT_TRUE(form.saveClick());
        EXPECT_EQ(stored("zt", "RX2612000003") + stored("hhrmc", "RX2612000003"), S("3管理员"));
        dialogs().expectInfo(S("撤销成功！！！"));
        form.takeBackClick();
        form.accept();
    });
    EXPECT_EQ(stored("zt", "RX2612000003") + stored("hhrmc", "RX2612000003") + stored("cljg", "RX2612000003"),
              S("2补寄首保券"));
    delete list;
}

TARVIK_ON_EVERY_BACKEND(HotlineOnEveryBackend);

// A day's work on one running server, over the socket as workstations reach it: a dealer record is
// saved, then a reply to a ticket, then a dealer record again; each save finds what it needs in its
// own store, whichever came first since the server started.
using HotlineAfterDealerSaves = OnBackend<OverSocket<Hotline>>;

TEST_P(HotlineAfterDealerSaves, AReplyIsSavedAfterADealerRecordOnTheSameServer) {
    const auto saveDealerRecord = [&](const char* phone) {
        ClientDataSet archive(QStringLiteral("archive"));
        archive.SetRemoteServer(client().dm().SocketConnection1);
        archive.SetProviderName(QStringLiteral("dsp_tmp"));
        archive.SetCommandText(QStringLiteral("select * from khda where dph = 'LYLS5CA26TK000101'"));
        archive.Open();
        ASSERT_EQ(archive.RecordCount(), 1);
        archive.Edit();
        archive.FieldByName(QStringLiteral("lxdh")).SetAsString(QLatin1String(phone));
        archive.Post();
        ASSERT_EQ(archive.ApplyUpdates(0), 0);
    };
    saveDealerRecord("057188000001");
    Tgdgl_f* list = openList();
    withTicket(list, "RX2612000003", [&](Tgdxx_f& form) {
        form.stepClick();
        put(form, "hhnr", "已回电客户");
        dialogs().expectInfo(S("热线单保存成功！！！"));
        EXPECT_TRUE(form.saveClick());
        form.accept();
    });
    EXPECT_EQ(stored("zt", "RX2612000003") + stored("hhrmc", "RX2612000003"), S("3管理员"));
    saveDealerRecord("057188000002");
    EXPECT_EQ(client()
                  .server()
                  .scalar(QStringLiteral("select lxdh from khda where dph = 'LYLS5CA26TK000101'"))
                  .toString()
                  .trimmed(),
              QStringLiteral("057188000002"));
    EXPECT_EQ(dialogs().pending(), 0);
    delete list;
}

TARVIK_ON_EVERY_BACKEND(HotlineAfterDealerSaves);

TEST(HotlineRoutines, StatusWordsAndTheComboFromAQuery) {
    const char* words[] = {"", "已接单", "已派单", "已回复", "已回访", "已闭环"};
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(HotlineTicketStatusLabel(QString::number(i)), S(words[i]));
    EXPECT_EQ(HotlineTicketStatusLabel(QStringLiteral("9")), QStringLiteral("9"));
}

} // namespace
