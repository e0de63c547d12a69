// The contract editor's follow-up actions and the small forms they open: gates in order with their
// texts, the loan confirmation, the plate registration, the corrections (one transaction with the
// archive and the receipts), the first insurance record, the accessory confirmation, the approval
// and the upload through the link with other dealer systems.
#include "contracts/htfollowsql.h"
#include "contracts/htsp.h"
#include "contracts/htyh.h"
#include "contracts/tests/contractfixture.h"
#include "contracts/xsht.h"
#include "contracts/xshtnr.h"
#include "contracts/xshtxg.h"
#include "core/datam.h"
#include "core/dealerlink.h"
#include "core/dispatch.h"
#include "core/pub.h"
#include "platform/data/errors.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "testing/statementcheck.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// The two contracts stand on either side of the finance gate. Their numbers are also written out
// in the SQL texts below, so a change here has to be made there too.
constexpr const char* kConfirmed = "2612000002"; // 已确认, pre-received (cwzt 2)
constexpr const char* kOpen = "2612000003";      // 未确认, not pre-received (cwzt 1)

// The tests open a stored contract in the editor, call one of its handlers and answer the small
// form from inside the expectModal handler. The editor and the small forms work on the same
// dataset, dm->cds_xsht, so a value can be changed there and not yet be stored. contract() and
// amount() read the server and show which of the two it is.
class FollowUps : public ContractTest {
  protected:
    // This goes straight to the server, past the client's datasets. The tests use it to prepare
    // rows and also to play the other workstation.
    void exec(const QString& sql) { client().server().exec(sql); }
    // The field name is put into the statement as it stands, so an expression would work too. The
    // value comes from the stored row and not from the open dataset.
    QString contract(const char* field, const char* htbh = kConfirmed) {
        return text(QStringLiteral("select %1 from xsht where htbh = '%2'").arg(QLatin1String(field), QLatin1String(htbh)));
    }
    double amount(const char* field, const char* htbh = kConfirmed) {
        return scalar(QStringLiteral("select %1 from xsht where htbh = '%2'").arg(QLatin1String(field), QLatin1String(htbh)))
            .toDouble();
    }
    // Types into a bound box and leaves it.
    void type(QDialog& d, const char* field, const QString& value) {
        auto* edit = d.findChild<QLineEdit*>(QString::fromLatin1(field));
        // A failed assertion here ends this helper but not the caller, which goes on with the box
        // unchanged.
        ASSERT_TRUE(edit) << field;
        edit->setFocus();
        edit->selectAll();
        // With everything selected, Backspace empties the box. An empty value therefore means that
        // the box is cleared and then left.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, value);
        // The event is sent by hand, so leaving the box does not depend on another widget taking
        // the focus or on the window being active.
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(edit, &out);
        QApplication::processEvents(); // the exit handlers run after the box took the event
    }
    void expectAsk(const char* question) { dialogs().expectAnswer(S("提示"), S(question), true); }
};

TEST(FollowUpStatements, PrepareOnEveryBackend) {
    ExpectStatementsPrepare(HtFollowStatements());
}

// Each gate of the editor's actions, in order, with its text; a gate passed opens its form by class
// name (a form not yet offered says so).
TEST_F(FollowUps, EachActionRefusesWithItsTextBeforeItsForm) {
    struct Case {
        const char* htbh;
        const char* sql; // prepares the contract
        const char* action;
        const char* message;
    };
    // Each case breaks one gate and leaves the earlier ones passable. In the bank-mortgage case,
    // for example, the contract keeps its vehicle, so the vehicle gate lets it through and the
    // missing bank confirmation is what refuses.
    const Case cases[] = {
        {kOpen, "", "zh_btn", "财务预收后才能操作。"},
        {kConfirmed, "update xsht set dph = '' where htbh = '2612000002'", "zh_btn", "请先选定一辆车再做装潢。"},
        {kOpen, "", "qt_btn", "财务预收后才能操作。"},
        {kConfirmed, "update xsht set dph = '' where htbh = '2612000002'", "qt_btn", "请先选定一辆车再做其它项目。"},
        {kConfirmed, "update xsht set dph = '' where htbh = '2612000002'", "bx_btn", "请先选定一辆车再做保险。"},
        {kConfirmed, "update xsht set fkfs = '银行按揭', yhqr = '0' where htbh = '2612000002'", "bx_btn",
         "银行按揭客户必须银行确认后才可以做保险。"},
        {kOpen, "", "yh_btn", "合同位财务预收状态才能操作。"},
        {kConfirmed, "update xsht set cwzt = '3' where htbh = '2612000002'", "yh_btn", "合同位财务预收状态才能操作。"},
        {kOpen, "", "sp_btn", "财务预收后才能操作。"},
        {kConfirmed, "", "cxButton6", "销售合同已确认，不能操作。"},
        // Passed gates: the forms of later functions are not offered yet (printing shows the print
        // centre, see the editor's tests).
        {kConfirmed, "", "zh_btn", "该功能尚未提供。"},
        {kConfirmed, "", "qt_btn", "该功能尚未提供。"},
        {kConfirmed, "", "btn_upload", "该功能尚未提供。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.message);
        if (*c.sql) exec(S(c.sql));
        // The contract is prepared before it is opened because the editor works on the row as
        // loaded.
        openStored(QString::fromLatin1(c.htbh));
        // The handler is then called by its name, the action followed by Click, so a renamed
        // handler fails the test at run time and not when compiling.
        dialogs().expectInfo(S(c.message));
        // The gate itself, whatever the state rules leave enabled.
        ASSERT_TRUE(QMetaObject::invokeMethod(form, (std::string(c.action) + "Click").c_str()));
        EXPECT_EQ(dialogs().pending(), 0);
        form->close();
        // The confirmed contract gets back the fields the cases change. A new case that touches
        // another field has to add it here, or the cases after it start from the wrong state.
        client().server().exec(S("update xsht set dph = 'LYLS5CA26TK000102', fkfs = '现款', yhqr = '', cwzt = '2' "
                                 "where htbh = '2612000002'"));
    }
}

TEST_F(FollowUps, TheLoanConfirmationStoresTheMarksAndTheActualFeesOnlyWithConfirm) {
    // yszje is what has been received already. The refund checked further down is the sum of the
    // actual amounts less these 30000.
    exec(S("update xsht set sjck = 137800, sjbxf = 4950, sjzsf = 0, sjspf = 0, sjqtf = 0, yszje = 30000, "
           "fkfs = '银行按揭' where htbh = '2612000002'"));
    // 关闭 stores nothing: the marks stay in the unsaved row.
    openStored(QString::fromLatin1(kConfirmed));
    expectAsk("要对该客户的贷款进行确认吗？");
    dialogs().expectModal(QStringLiteral("htyhf"), [](QDialog& d) { d.reject(); });
    form->yh_btnClick();
    // The marks are in the dataset although the form was closed without confirming, so they were
    // set before its answer was known. The stored row must still be without them.
    EXPECT_EQ(dm->cds_xsht->FieldByName(QStringLiteral("yhqr")).AsString().trimmed(), QStringLiteral("1"));
    EXPECT_EQ(dm->cds_xsht->FieldByName(QStringLiteral("yhqrr")).AsString().trimmed(), S("管理员"));
    // Fourteen characters are date and time to the second with no separators.
    EXPECT_EQ(dm->cds_xsht->FieldByName(QStringLiteral("yhqrsj")).AsString().trimmed().size(), 14);
    EXPECT_EQ(contract("yhqr"), QString());
    // Closing the editor asks before the unsaved marks are dropped.
    dialogs().expect(S("警告信息"), S("确实要放弃修改吗？"), mbYes);
    form->close();
    // Answering yes to the discard question drops the marks, so the next opening starts from an
    // unconfirmed contract.
    EXPECT_EQ(contract("yhqr"), QString());

    openStored(QString::fromLatin1(kConfirmed));
    expectAsk("要对该客户的贷款进行确认吗？");
    dialogs().expectModal(QStringLiteral("htyhf"), [this](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), S("贷款确认"));
        // The two typed fees add up to 1000 + 500 = 1500, which is the sum expected in sjdksxf.
        type(d, "sjdkf", QStringLiteral("1000"));
        type(d, "sjdkgps", QStringLiteral("500"));
        // What is typed into the sum is overwritten by the next recalculation.
        type(d, "sjdksxf", QStringLiteral("99"));
        dialogs().expectInfo(S("该银行按揭客户确认成功。"));
        static_cast<Thtyhf&>(d).sure_spbtn->run();
    });
    form->yh_btnClick();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(contract("yhqr"), "1");
    EXPECT_EQ(contract("yhqrr"), S("管理员"));
    EXPECT_EQ(contract("yhqrsj").size(), 14);
    // The 99 typed into the sum leaves no trace: the stored value is 1500.
    EXPECT_DOUBLE_EQ(amount("sjdksxf"), 1500);
    EXPECT_DOUBLE_EQ(amount("sjzje"), 137800 + 4950 + 1500);
    // The actual total is 137800 + 4950 + 1500 = 144250. Less the 30000 received, 114250 remains.
    EXPECT_DOUBLE_EQ(amount("tkje"), 137800 + 4950 + 1500 - 30000);
    form->close();

    // Confirmed, the bank-mortgage contract may start its insurance.
    openStored(QString::fromLatin1(kConfirmed));
    // The stored confirmation lets the contract through the bank gate. The message now comes from
    // the insurance form, which is not registered in this test.
    dialogs().expectInfo(S("该功能尚未提供。"));
    form->bx_btnClick();
    EXPECT_EQ(dm->cds_bxdl->RecordCount(), 0) << "the prepared record is dropped when its form does not open";
}

TEST_F(FollowUps, ALoanBoxThatIsNoNumberStopsTheRecalculation) {
    openStored(QString::fromLatin1(kConfirmed));
    expectAsk("要对该客户的贷款进行确认吗？");
    dialogs().expectModal(QStringLiteral("htyhf"), [](QDialog& d) {
        auto& loan = static_cast<Thtyhf&>(d);
        // The text is set directly because typing could be filtered by the box. The recalculation
        // has to face a value that is no number.
        qobject_cast<QLineEdit*>(loan.control(QStringLiteral("sjdkf")))->setText(QStringLiteral("12a"));
        // The error must reach the caller: a box with 12a may not be taken as 12 or as 0.
        EXPECT_THROW(loan.Recompute(), Error);
        d.reject();
    });
    form->yh_btnClick();
    EXPECT_EQ(contract("yhqr"), QString());
}

TEST_F(FollowUps, ThePlateRegistrationStampsAndRecomputesTheActualTotals) {
    // The plate number is empty and the business type is plates alone. The first makes the form
    // propose the dealer's prefix, the second opens the invoice amount for typing.
    exec(S("update xsht set sjck = 137800, sjbxf = 4950, sjzsf = 0, sjdksxf = 0, sjqtf = 0, yszje = 30000, "
           "ywlx = '上牌', cph = '' where htbh = '2612000002'"));
    // This prefix of the dealer is what the form shows in the empty plate box, and it is stored as
    // it stands when nothing is added.
    exec(S("update jxsk set cpht = '浙A' where jxsh = '100001'"));
    openStored(QString::fromLatin1(kConfirmed));
    dialogs().expectModal(QStringLiteral("htspf"), [this](QDialog& d) {
        auto& plate = static_cast<Thtspf&>(d);
        EXPECT_EQ(d.windowTitle(), S("上牌"));
        EXPECT_EQ(qobject_cast<QLineEdit*>(plate.control(QStringLiteral("cph")))->text(), S("浙A"));
        EXPECT_FALSE(qobject_cast<QLineEdit*>(plate.control(QStringLiteral("kpje")))->isReadOnly())
            << "a plate-only contract types its invoice amount";
        type(d, "kpje", QStringLiteral("117000"));
        // Leaving the invoice box works out the fee in sjclgzs: 117000 gives 10000.
        EXPECT_DOUBLE_EQ(dm->cds_xsht->FieldByName(QStringLiteral("sjclgzs")).AsFloat(), 10000);
        qobject_cast<QLineEdit*>(plate.control(QStringLiteral("sjclgzs")))->setText(QStringLiteral("10000"));
        type(d, "sjpzf", QStringLiteral("125"));
        dialogs().expectInfo(S("该车上牌信息确认成功。"));
        plate.sure_spbtn->run();
    });
    form->sp_btnClick();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(contract("sp"), "1");
    EXPECT_EQ(contract("cph"), S("浙A"));
    EXPECT_EQ(contract("spr"), S("管理员"));
    EXPECT_EQ(contract("sprq"), ContractToday());
    // The plate total is the two fees together, 10000 + 125 = 10125.
    EXPECT_DOUBLE_EQ(amount("sjspf"), 10125);
    EXPECT_DOUBLE_EQ(amount("sjzje"), 137800 + 4950 + 10125);
    // The actual total is 137800 + 4950 + 10125 = 152875. Less the 30000 received, 122875 remains.
    EXPECT_DOUBLE_EQ(amount("tkje"), 137800 + 4950 + 10125 - 30000);

    // Emptied boxes count nothing; a second confirmation keeps the mark and recomputes.
    openStored(QString::fromLatin1(kConfirmed));
    dialogs().expectModal(QStringLiteral("htspf"), [this](QDialog& d) {
        auto& plate = static_cast<Thtspf&>(d);
        // Both fees are emptied this time, so they have to count as 0 instead of stopping the
        // recalculation.
        type(d, "sjclgzs", QString());
        type(d, "sjpzf", QString());
        dialogs().expectInfo(S("该车上牌信息确认成功。"));
        plate.sure_spbtn->run();
    });
    form->sp_btnClick();
    EXPECT_EQ(contract("sp"), "1");
    EXPECT_DOUBLE_EQ(amount("sjspf"), 0);
    // Without plate fees 137800 + 4950 - 30000 = 112750 remains, so the totals are worked out anew
    // and not added to the earlier ones.
    EXPECT_DOUBLE_EQ(amount("tkje"), 137800 + 4950 - 30000);
}

// Another workstation changes the plate fees while the plate registration is open: the confirmation
// is refused, told by the refused row and then in the dialog's own words, the dialog stays open and
// nothing of it is written.
TEST_F(FollowUps, APlateRegistrationOfAContractChangedMeanwhileIsRefusedInItsOwnWordsAndStaysOpen) {
    // sjspf is stored as 0 before the editor loads the contract, so the later 300 is a change the
    // editor has not seen.
    exec(S("update xsht set ywlx = '上牌', cph = '', sp = '', sjspf = 0 where htbh = '2612000002'"));
    exec(S("update jxsk set cpht = '浙A' where jxsh = '100001'"));
    openStored(QString::fromLatin1(kConfirmed));
    dialogs().expectModal(QStringLiteral("htspf"), [this](QDialog& d) {
        auto& plate = static_cast<Thtspf&>(d);
        // The typed fee changes the plate total in the open row. The other workstation then
        // changes the same field on the server, and the two collide at the confirmation.
        type(d, "sjpzf", QStringLiteral("125"));
        exec(S("update xsht set sjspf = 300 where htbh = '2612000002'"));
        dialogs()
            .expect(ApplicationTitle(), S("该记录已被其他用户修改或删除，请重新读取后再保存。"))
            .expectInfo(S("该车上牌信息确认失败。"));
        plate.sure_spbtn->run();
        EXPECT_TRUE(d.isVisible());
        // The two messages must have been used up, in their order, before the dialog is left.
        EXPECT_EQ(dialogs().pending(), 0);
        d.reject();
    });
    form->sp_btnClick();
    EXPECT_EQ(contract("sp"), QString());
    EXPECT_EQ(contract("spr"), QString());
    // The 300 of the other workstation stays, and neither the mark nor the name of the
    // confirmation reaches the server.
    EXPECT_DOUBLE_EQ(amount("sjspf"), 300);
}

TEST_F(FollowUps, TheFirstInsuranceIsANewCustomerRecordEndingAYearLater) {
    // A stand-in for the insurance agency form records what the editor prepared.
    QString seen;
    Forms().add(QStringLiteral("Tbxnrf"), [] {
        auto* d = new QDialog;
        d->setObjectName(QStringLiteral("bxnrf"));
        // The mode starts empty, so the value "new" found later must come from the editor.
        d->setProperty("OpenMode", QString());
        return d;
    });
    // The server date is shared by the whole program. It is kept here and put back after the loop.
    const QString today = ServerDateCompact;
    struct Case {
        const char* today;
        const char* end;
    };
    // The second case starts on 29 February 2028. The next year has no such day, so the insurance
    // ends on 28 February 2029.
    for (const Case& c : {Case{"20261218", "20271218"}, Case{"20280229", "20290228"}}) {
        ServerDateCompact = QString::fromLatin1(c.today);
        openStored(QString::fromLatin1(kConfirmed));
        dialogs().expectModal(QStringLiteral("bxnrf"), [&](QDialog& d) {
            EXPECT_EQ(d.property("OpenMode").toString(), QStringLiteral("new"));
            ClientDataSet* b = dm->cds_bxdl;
            EXPECT_EQ(b->FieldByName(QStringLiteral("khlx")).AsString(), S("新保客户"));
            EXPECT_EQ(b->FieldByName(QStringLiteral("jbrq")).AsString(), QString::fromLatin1(c.end));
            EXPECT_EQ(b->FieldByName(QStringLiteral("tbrq")).AsString(), QString::fromLatin1(c.today));
            // Name, telephone and the amounts are taken over from the contract, so the clerk does
            // not type them again.
            EXPECT_EQ(b->FieldByName(QStringLiteral("tbr")).AsString().trimmed(), S("郑先生"));
            EXPECT_EQ(b->FieldByName(QStringLiteral("lxdh")).AsString().trimmed(), QStringLiteral("13900000003"));
            EXPECT_DOUBLE_EQ(b->FieldByName(QStringLiteral("jqx")).AsFloat(), 950);
            EXPECT_DOUBLE_EQ(b->FieldByName(QStringLiteral("hj")).AsFloat(), 4950);
            d.reject();
        });
        form->bx_btnClick();
        EXPECT_EQ(dialogs().pending(), 0);
        form->close();
    }
    ServerDateCompact = today;
    // A stored record of status "1" opens with 保存 and 确认 disabled.
    exec(S("insert into bxdl (jxsh, htbh, bh, zt, dph) values ('100001', '2612000002', 1, '1', 'LYLS5CA26TK000102')"));
    Forms().add(QStringLiteral("Tbxnrf"), [] {
        auto* d = new QDialog;
        d->setObjectName(QStringLiteral("bxnrf"));
        for (const char* caption : {"保存", "确认", "撤销"}) {
            auto* b = new QPushButton(S(caption), d);
            // The caption also serves as the object name, by which the check below finds each
            // button.
            b->setObjectName(QString::fromUtf8(caption));
            b->setEnabled(QByteArray(caption) != "撤销");
        }
        return d;
    });
    openStored(QString::fromLatin1(kConfirmed));
    dialogs().expectModal(QStringLiteral("bxnrf"), [](QDialog& d) {
        const auto enabled = [&](const char* caption) {
            return d.findChild<QPushButton*>(QString::fromUtf8(caption))->isEnabled();
        };
        EXPECT_FALSE(enabled("保存"));
        EXPECT_FALSE(enabled("确认"));
        EXPECT_TRUE(enabled("撤销"));
        d.reject();
    });
    form->bx_btnClick();
    EXPECT_EQ(dialogs().pending(), 0);
}

TEST_F(FollowUps, TheAccessoryConfirmationStampsAndIsTakenBack) {
    // The save's checks run as on the day after the demo contracts were signed.
    const QString serverDate = ServerDate;
    ServerDate = QStringLiteral("2026-12-20");
    openStored(QString::fromLatin1(kConfirmed));
    expectAsk("用品部确认后相关装潢信息将不能修改,真的要确认吗？");
    // Leniency stays on through both actions, because the save behind them may raise other
    // messages. The texts are checked afterwards in the recorded list.
    dialogs().setLenient(true);
    form->Button5Click();
    EXPECT_TRUE(dialogs().texts().contains(S("用品信息确认成功。"))) << dialogs().texts().join('|').toStdString();
    EXPECT_EQ(contract("ypqrzt"), "1");
    EXPECT_EQ(contract("ypqrr"), S("管理员"));
    // isVisibleTo looks at the button relative to the editor, so the answer does not depend on
    // whether the editor itself is on the screen.
    EXPECT_FALSE(form->cxButton3->isVisibleTo(form)) << "confirmed accessories take no new line";
    // The texts of the confirmation are cleared, so what is found next belongs to the withdrawal.
    dialogs().clear();
    expectAsk("确定要撤销用品确认吗？");
    form->Button6Click();
    EXPECT_TRUE(dialogs().texts().contains(S("用品信息撤销确认成功。")));
    // Taking the confirmation back sets the mark to 0 instead of emptying it, while the name is
    // emptied.
    EXPECT_EQ(contract("ypqrzt"), "0");
    EXPECT_EQ(contract("ypqrr"), QString());
    ServerDate = serverDate;
}

TEST_F(FollowUps, TheApprovalDecisionsBelongToThePendingPosition) {
    // The contract waits at level 1 of the order confirmation for the position 销售经理.
    exec(S("update xsht set dshj = '订单确认', dszw = '销售经理', dsjb = 1, dszt = '1' where htbh = '2612000003'"));
    openStored(QString::fromLatin1(kOpen));
    // This form is recognised by its class name with the namespace, unlike the other small forms.
    dialogs().expectModal(QStringLiteral("tarvik::Tsh_f"), [](QDialog& d) {
        EXPECT_EQ(d.property("DocumentNo").toString(), QStringLiteral("2612000003"));
        EXPECT_EQ(d.property("StepName").toString(), S("订单确认"));
        // The three decisions must be shown disabled to a user who does not hold the pending
        // position. The form itself still opens, with the contract number and the step handed
        // over.
        for (QAction* a : d.findChildren<QAction*>())
            if (a->text() == S("通过") || a->text() == S("不通过") || a->text() == S("驳回")) {
                EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
            }
        d.reject();
    });
    form->bsSkinSpeedButton1Click();
    EXPECT_EQ(dialogs().pending(), 0);
}

// ---------------------------------------------------------------- corrections

TEST_F(FollowUps, TheListCorrectionKeepsThePaymentMethodAndTheEditorsChangesIt) {
    // The contract has to be loaded before the form is built, because the form shows the row
    // standing in the shared dataset.
    ASSERT_TRUE(LoadContract(QString::fromLatin1(kConfirmed)));
    {
        // The block ends the life of this form before the editor opens the same contract on the
        // same dataset.
        Txshtxgf fromList;
        fromList.show();
        EXPECT_EQ(fromList.windowTitle(), S("销售合同修改"));
        // Opened from the list, the form locks the payment method. The same form opened by the
        // editor further down has it enabled.
        EXPECT_FALSE(fromList.control(QStringLiteral("fkfs"))->isEnabled());
        set("memo", S("改过的备注"));
        set("xsybxf", QStringLiteral("300"));
        dialogs().expectInfo(S("信息保存成功。"));
        fromList.save_btn->run();
    }
    EXPECT_EQ(contract("memo"), S("改过的备注"));
    EXPECT_DOUBLE_EQ(amount("xsybxf"), 300);

    openStored(QString::fromLatin1(kConfirmed));
    dialogs().expectModal(QStringLiteral("xshtxgf"), [this](QDialog& d) {
        auto* box = qobject_cast<DBComboBox*>(static_cast<Txshtxgf&>(d).control(QStringLiteral("fkfs")));
        EXPECT_TRUE(box->isEnabled());
        set("fkfs", S("支票"));
        dialogs().expectInfo(S("信息保存成功。"));
        static_cast<Txshtxgf&>(d).save_btn->run();
    });
    // The form opens inside this call, so the handler above has changed and saved the payment
    // method when it returns.
    form->fkfsxg_btnClick();
    EXPECT_EQ(contract("fkfs"), S("支票"));
}

// Another workstation changes the remark while the list's correction is open: the save is refused,
// told by the refused row and then in the form's own words, the form stays open and the other
// workstation's remark stays.
TEST_F(FollowUps, AContractCorrectionOfARemarkChangedMeanwhileIsRefusedInItsOwnWordsAndStaysOpen) {
    ASSERT_TRUE(LoadContract(QString::fromLatin1(kConfirmed)));
    Txshtxgf fromList;
    fromList.show();
    set("memo", S("改过的备注"));
    // The remark is changed on the server after the form has loaded it and after the user has
    // edited it, so the save finds another old value than the one it read.
    exec(S("update xsht set memo = '另一台的备注' where htbh = '2612000002'"));
    // The order matters: the message about the refused row comes first, then the form's own.
    dialogs()
        .expect(ApplicationTitle(), S("该记录已被其他用户修改或删除，请重新读取后再保存。"))
        .expectInfo(S("信息保存失败。"));
    fromList.save_btn->run();
    EXPECT_TRUE(fromList.isVisible());
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(contract("memo"), S("另一台的备注"));
}

TEST_F(FollowUps, TheFinanceCorrectionStoresArchiveAndReceiptsWithTheContractOrNothing) {
    const char* delivered = "2612000001";
    // S9 and S8 are a supplement and a refund of the dealer itself, and S7 is a supplement booked
    // by dealer 200002 on the same contract number. The first two must take the new settlement
    // time.
    exec(S("insert into htsk (zyh, jxsh, htbh, fksj, fklb, je, skr, czy) values "
           "('S9', '100001', '2612000001', '20261201000000', '预收-补款', 10, '', ''), "
           "('S8', '100001', '2612000001', '20261201000000', '保险费-退款', 10, '', ''), "
           "('S7', '200002', '2612000001', '20261201000000', '预收-补款', 10, '', '')"));
    // Each call loads the contract again and uses a new form, so the second attempt does not rest
    // on the edits left by the first.
    const auto correct = [this](const QString& fph, bool expectSaved) {
        EXPECT_TRUE(LoadContract(QStringLiteral("2612000001")));
        Txshtnrf f;
        f.show();
        set("fph", fph);
        set("jcrq", QStringLiteral("20261211"));
        set("jssj", QStringLiteral("20261212083000"));
        dialogs().expectInfo(expectSaved ? S("信息保存成功。") : S("信息保存失败。"));
        f.save_btn->run();
        EXPECT_EQ(dialogs().pending(), 0);
    };
    // A failure half-way (the receipts refuse) writes nothing.
    exec(S("create trigger refuse_receipt before update on htsk begin select raise(abort, 'injected failure'); end"));
    // The trigger refuses the update of the receipts. The contract and the archive must then still
    // hold the old invoice number, which shows that all three are written in one transaction.
    correct(QStringLiteral("F-1"), false);
    EXPECT_EQ(contract("fph", delivered), QStringLiteral("26120801"));
    EXPECT_EQ(text(S("select kpdj from khda where dph = 'LYLS5CA26TK000101'")), QStringLiteral("26120801"));
    EXPECT_GT(dm->cds_xsht->ChangeCount(), 0) << "the edits stay for another try";
    // With the trigger gone the same correction goes through. The new invoice number F-2 tells the
    // second attempt from the first.
    exec(QStringLiteral("drop trigger refuse_receipt"));

    correct(QStringLiteral("F-2"), true);
    EXPECT_EQ(contract("fph", delivered), QStringLiteral("F-2"));
    EXPECT_EQ(text(S("select kpdj from khda where dph = 'LYLS5CA26TK000101'")), QStringLiteral("F-2"));
    // The delivery date of the contract is stored as tcrq in the archive, and the invoice number
    // as kpdj.
    EXPECT_EQ(text(S("select tcrq from khda where dph = 'LYLS5CA26TK000101'")), QStringLiteral("20261211"));
    // The settlement time typed into the contract becomes the payment time of the dealer's
    // supplements and refunds.
    EXPECT_EQ(text(S("select fksj from htsk where zyh = 'S9'")), QStringLiteral("20261212083000"));
    EXPECT_EQ(text(S("select fksj from htsk where zyh = 'S8'")), QStringLiteral("20261212083000"));
    EXPECT_EQ(text(S("select fksj from htsk where zyh = 'S7'")), QStringLiteral("20261201000000"))
        << "another dealer's receipt is not touched";
    EXPECT_EQ(text(S("select fksj from htsk where zyh = 'S261200001'")), QStringLiteral("20261203163000"))
        << "an advance keeps its time";
}

// ---------------------------------------------------------------- the link with other dealer systems

class RecordingLink : public OtherDealerSystemLink {
  public:
    QStringList calls;
    QVector<QPair<QString, QString>> fields;
    // Set to false, this makes the copy to the other system report failure, while the copy from it
    // still succeeds.
    bool copies = true;
    bool CopyToOtherSystem(const QString& brand, const QString& category, ClientDataSet&, QWidget*,
                           ClientDataSet*) override {
        calls << QStringLiteral("to ") + brand + u' ' + category;
        return copies;
    }
    bool CopyFromOtherSystem(const QString& brand, const QString& category, ClientDataSet&, QWidget*,
                             ClientDataSet*) override {
        calls << QStringLiteral("from ") + brand + u' ' + category;
        return true;
    }
    void ShowPage(const QString& url) override { calls << QStringLiteral("page ") + url; }
    void SetPageField(const QString& id, const QString& value) override { fields.append({id, value}); }
};

TEST_F(FollowUps, UploadCopiesOpensTheHttpsPageOnceReadAndFillsItForItsBrand) {
    RecordingLink link;
    // The editor reaches the link through a pointer to this local object, so the pointer is
    // cleared before the test ends.
    SetDealerSystemLink(&link);
    const QString brand = DealerBrand;
    DealerBrand = QStringLiteral("Brenlow");
    // The stored address has a blank at each end. The page must be opened without them.
    exec(S("insert into jxs_cssz (jxsh, fgsh, bh, mc) values ('100001', '', 'BS', ' https://portal.example/ht ')"));
    openStored(QString::fromLatin1(kConfirmed));
    form->btn_uploadClick();
    // The copy comes before the page, and both happen in a single press of the button.
    EXPECT_EQ(link.calls, (QStringList{S("to Brenlow 销售合同"), QStringLiteral("page https://portal.example/ht")}));
    // The count is exact, and two of the checks below go by position, so a field added or moved on
    // the page has to be followed here.
    ASSERT_EQ(link.fields.size(), 26);
    EXPECT_EQ(link.fields.first(), qMakePair(QStringLiteral("khdw_edt"), S("郑先生")));
    // The page gets the signing date with hyphens, 2026-12-12.
    EXPECT_EQ(link.fields[10], qMakePair(QStringLiteral("qyrq_edt"), QStringLiteral("2026-12-12")));
    EXPECT_EQ(link.fields[17], qMakePair(QStringLiteral("gclx_rbl_0"), S("现车")));
    EXPECT_FALSE(form->isVisible()) << "the editor closes after the upload";

    // Another brand: the page opens unfilled; a refused copy is told and the page still opens; the
    // address is not read again in the same editor.
    DealerBrand = QStringLiteral("Other");
    link.calls.clear();
    link.fields.clear();
    link.copies = false;
    openStored(QString::fromLatin1(kConfirmed));
    // An address already held by the editor is used as it is. The stored one is different, so the
    // page opened shows which of the two was taken.
    form->UploadPageUrl = QStringLiteral("https://cached.example/");
    dialogs().expectInfo(S("复制失败！"));
    form->btn_uploadClick();
    EXPECT_EQ(link.calls.last(), QStringLiteral("page https://cached.example/"));
    // The fields are filled for the brand Brenlow. For another brand the page opens and stays as
    // it is.
    EXPECT_TRUE(link.fields.isEmpty());

    // A page address that is not https is not opened.
    link.calls.clear();
    link.copies = true;
    // The next editor is a new one and holds no address, so it reads the changed one.
    exec(S("update jxs_cssz set mc = 'http://portal.example/ht' where bh = 'BS'"));
    openStored(QString::fromLatin1(kConfirmed));
    dialogs().expectInfo(S("上传页面的地址必须以 https:// 开头。"));
    form->btn_uploadClick();
    // The copy has already been made when the address is refused, so the refusal stops the page
    // and not the copy.
    EXPECT_EQ(link.calls, QStringList{S("to Other 销售合同")});

    // 复制 takes the insurance fees from the other system.
    openStored(QString::fromLatin1(kConfirmed));
    form->Button4Click();
    EXPECT_EQ(link.calls.last(), S("from Other 保险费用"));
    // The link and the brand are both shared by the whole program and are put back for the tests
    // that follow.
    SetDealerSystemLink(nullptr);
    DealerBrand = brand;
}

} // namespace
