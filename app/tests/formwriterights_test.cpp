// The writing actions whose rights the server holds, taken through their forms over the socket
// server: as the administrator each write goes through; as an operator holding every right but the
// action's own, whose client is made to believe it holds them all (so that its own check lets the
// action through), the server refuses the write and nothing changes.
#include "appserver/writerights.h"
#include "contracts/contractforms.h"
#include "contracts/xsht.h"
#include "contracts/xshtml.h"
#include "contracts/xshtxj.h"
#include "contracts/yhsh.h"
#include "contracts/yhshnr.h"
#include "core/datam.h"
#include "core/datam2.h"
#include "core/mainf.h"
#include "core/pub.h"
#include "core/sharedroutines.h"
#include "core/testing/formstest.h"
#include "core/testing/loggedintransport.h"
#include "platform/ui/dialogs.h"
#include "prospects/gkjd.h"
#include "prospects/khscsjml.h"
#include "prospects/klml.h"
#include "prospects/prospectforms.h"
#include "prospects/wlklml.h"

#include <QLineEdit>
#include <functional>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

QString S(const char* s) {
    return QString::fromUtf8(s);
}

class FormWriteRights : public OverSocket<FormsTest> {
  protected:
    void registerForms(FormRegistry&) override {
        RegisterProspectForms();
        RegisterContractForms();
    }
    int count(const QString& sql) { return client().server().scalar(sql).toInt(); }
    QString text(const QString& sql) { return client().server().scalar(sql).toString().trimmed(); }

    // Logs in again as an operator of the demo dealer holding every right of the catalogue and every
    // declared one but those given (a sales manager, who sees every salesperson's rows); his client
    // takes him for the administrator in its own checks.
    void logInWithout(const QStringList& without) {
        TestServer& ts = client().server();
        static int serial = 0;
        ++serial;
        const QString code = QStringLiteral("7999%1").arg(serial, 2, 10, QLatin1Char('0'));
        const QString name = S("测试员") + QString::number(serial);
        ts.addOperatorWithEveryRightBut(code, name, S("李娜"), without);
        client().logInAgainAs({.op = name, .password = S("123456")});
        ASSERT_EQ(OperatorName, name);
        OperatorPosition = S("管理员");
        readVisibleSalespeople();
    }
    void logInAsAdministrator() {
        client().logInAgainAs(LoginAs());
        readVisibleSalespeople();
    }
    // As the main window reads them after the login.
    void readVisibleSalespeople() {
        if (!mainf) return;
        QueryString(QStringLiteral("exec xszy :czymc"), QStringLiteral("s"), mainf->VisibleSalespeople,
                    {{QStringLiteral("czymc"), OperatorName}});
    }
};

// 删除 of the prospect list (a change log deleting the row).
TEST_F(FormWriteRights, TheProspectListsDelete) {
    const QString row = S("select count(*) from jxs_gkjd where zyh = 'G261200007'");
    const auto remove = [this](const char* told) {
        Tgkjdf form;
        form.Tabs->setCurrentIndex(Tgkjdf::All);
        form.SearchAction->run();
        ASSERT_TRUE(dm->cds_gkjd->Locate(QStringLiteral("zyh"), S("G261200007")));
        dialogs().expect(S("提示"), S("确认要删除该客户信息吗？"), mbYes);
        dialogs().expect(S("提示"), S(told));
        form.DeleteAction->run();
    };
    logInWithout({S("B010204")});
    remove("该客户信息删除失败。");
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(count(row), 1);

    logInAsAdministrator();
    remove("该客户信息删除成功。");
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(count(row), 0);
}

// 删除 of the showroom and web visit lists and of the test drives (change logs deleting the row).
TEST_F(FormWriteRights, TheVisitListsDelete) {
    struct Case {
        const char* table;
        const char* right;
        const char* question;
        const char* done;
        std::function<void(const char* question, const char* told, const QString& refused)> remove;
    };
    // A refused change log is told in the server's words (the save's own box) instead of the list's
    // words for a deletion that failed.
    const auto run = [this](auto& list, ClientDataSet* ds, const char* question, const char* told,
                            const QString& refused) {
        list.searchAction->run();
        ASSERT_TRUE(ds->Locate(QStringLiteral("zyh"), S("T000000001")));
        dialogs().expect(S("提示"), S(question), mbYes);
        if (!refused.isEmpty())
            dialogs().expect(ApplicationTitle(), refused);
        else
            dialogs().expect(S("提示"), S(told));
        list.deleteAction->run();
        EXPECT_EQ(dialogs().pending(), 0);
    };
    const Case cases[] = {
        {"klb", "B010107", "确认要删除该客户信息吗？", "该客户信息删除成功。",
         [&](const char* q, const char* t, const QString& r) {
             Tklmlf list;
             run(list, list.cds_klml, q, t, r);
         }},
        {"wlklb", "B010)05", "确认要删除该客户信息吗？", "该客户信息删除成功。",
         [&](const char* q, const char* t, const QString& r) {
             Twlklmlf list;
             run(list, list.cds_wlklml, q, t, r);
         }},
        {"khscsj", "B010508", "确认要删除吗？", "信息删除成功。",
         [&](const char* q, const char* t, const QString& r) {
             Tkhscsjmlf list;
             run(list, list.cds_khscsj, q, t, r);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        client().server().exec(
            QStringLiteral("insert into %1 (zyh, jxsh, rq) values ('T000000001', '100001', '20261217')")
                .arg(S(c.table)));
        const QString row =
            QStringLiteral("select count(*) from %1 where zyh = 'T000000001'").arg(S(c.table));
        logInWithout({S(c.right)});
        c.remove(c.question, nullptr, WriteRights::declared().refusal({S(c.right)}));
        EXPECT_EQ(count(row), 1);
        logInAsAdministrator();
        c.remove(c.question, c.done, QString());
        EXPECT_EQ(count(row), 0);
    }
}

// 删除 and 作废 of the contract list (their procedures).
TEST_F(FormWriteRights, TheContractListsDeleteAndVoid) {
    const auto act = [this](const char* htbh, FormAction* Txshtf::*action, const char* question,
                            const char* told) {
        Txshtf form;
        form.setCurrentTab(Txshtf::All);
        form.SearchAction->run();
        ASSERT_TRUE(dm->cds_xsht->Locate(QStringLiteral("htbh"), S(htbh)));
        dialogs().expectAnswer(S("提示"), S(question), true);
        dialogs().expectInfo(S(told));
        (form.*action)->run();
        EXPECT_EQ(dialogs().pending(), 0);
    };
    const QString state = S("select zt from xsht where htbh = '%1'");
    logInWithout({S("B010604"), S("B010605")});
    act("2612000003", &Txshtf::DeleteAction, "确认要删除这份销售订单吗？",
        "该份销售订单纪录删除失败，请重试。");
    act("2612000002", &Txshtf::VoidAction, "确认要作废这份销售订单吗？",
        "该订单作废操作失败，请检查网络重试。");
    EXPECT_EQ(count(S("select count(*) from xsht where htbh = '2612000003'")), 1);
    EXPECT_EQ(text(state.arg(S("2612000002"))), S("1"));

    logInAsAdministrator();
    act("2612000003", &Txshtf::DeleteAction, "确认要删除这份销售订单吗？", "该份销售订单纪录删除成功。");
    act("2612000002", &Txshtf::VoidAction, "确认要作废这份销售订单吗？", "该订单作废成功。");
    EXPECT_EQ(count(S("select count(*) from xsht where htbh = '2612000003'")), 0);
    EXPECT_EQ(text(state.arg(S("2612000002"))), S("9"));
}

// 确认 and 撤销 of the contract editor (the contract saved, then its procedure).
TEST_F(FormWriteRights, TheContractEditorsConfirmAndRevoke) {
    const QString state = S("select zt from xsht where htbh = '2612000003'");
    const auto confirm = [this](const char* told) {
        ASSERT_TRUE(LoadContract(S("2612000003")));
        auto form = std::make_unique<Txshtxjf>();
        form->EditorMode = QStringLiteral("edit");
        form->show();
        ASSERT_TRUE(form->sure_spbtn->isEnabled());
        dialogs().expectAnswer(S("提示"), S("订单确认后信息将不能修改,真的要确认吗？"), true);
        dialogs().expectInfo(S(told));
        form->sure_spbtn->run();
        EXPECT_EQ(dialogs().pending(), 0);
    };
    const auto revoke = [this](const char* told) {
        ASSERT_TRUE(LoadContract(S("2612000003")));
        auto form = std::make_unique<Txshtxjf>();
        form->EditorMode = QStringLiteral("edit");
        form->show();
        ASSERT_TRUE(form->cx_spbtn->isEnabled());
        dialogs().expectAnswer(S("提示"), S("要撤销这份销售订单到未确认状态吗？"), true);
        dialogs().expectInfo(S(told));
        form->cx_spbtn->run();
        EXPECT_EQ(dialogs().pending(), 0);
    };
    logInWithout({S("B010611")});
    confirm("合同确认失败，错误原因：对不起，您没有该功能的操作权限：销售合同·确认（B010611）");
    EXPECT_EQ(text(state), S("0"));
    logInAsAdministrator();
    confirm("订单信息确认成功。");
    EXPECT_EQ(text(state), S("1"));
    logInWithout({S("B010612")});
    revoke("撤销操作失败，请检查网络重试。");
    EXPECT_EQ(text(state), S("1"));
    logInAsAdministrator();
    revoke("撤销成功。");
    EXPECT_EQ(text(state), S("0"));
}

// 审批 of the discount approval (its procedure).
TEST_F(FormWriteRights, TheDiscountApproval) {
    const auto approve = [this](bool refused) {
        auto list = std::make_unique<Tyhshf>();
        list->show();
        list->search();
        ASSERT_EQ(dm2->cds_yhsh->RecordCount(), 1);
        dialogs().expectModal(QStringLiteral("yhshnrf"), [&](QDialog& d) {
            auto& f = static_cast<Tyhshnrf&>(d);
            qobject_cast<QLineEdit*>(f.control(QStringLiteral("spje")))->setText(QStringLiteral("2800"));
            dm2->cds_yhsh->FieldByName(QStringLiteral("spje")).SetAsString(QStringLiteral("2800"));
            dialogs().expect(S("确认"), S("确认审核通过吗？"), mbYes);
            dialogs().expectInfo(S(refused ? "优惠申请信息审核失败." : "优惠申请信息审核成功."));
            f.shClick();
            if (!refused) return;
            dialogs().expect(S("警告信息"), S("您确认放弃修改吗？             "), mbYes);
            d.reject();
        });
        list->openRequest();
        EXPECT_EQ(dialogs().pending(), 0);
    };
    const QString decided = S("select zt || coalesce(shr, '') from yhsh where htbh = '2612000003'");
    logInWithout({S("B0204")});
    approve(true);
    EXPECT_EQ(text(decided), S("0"));
    logInAsAdministrator();
    approve(false);
    EXPECT_EQ(text(decided), S("1管理员"));
}

} // namespace
