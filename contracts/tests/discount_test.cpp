// Discount requests from the contract editor and their approval list: the request's checks and its
// number within the contract, the approval writing the contract's discount in the same transaction,
// refusals, deletion and the list's conditions.
#include "contracts/htyhsq.h"
#include "contracts/tests/contractfixture.h"
#include "contracts/yhsh.h"
#include "contracts/yhshnr.h"
#include "core/datam2.h"
#include "core/pub.h"
#include "core/sharedroutines.h"
#include "platform/ui/dbcontrols.h"
#include "testing/formstest.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Drives the request dialog and the approval list over the demo contract 2612000003, which starts
// with one open request. Both dialogs work on the shared dm2->cds_yhsh, so the tests read and set
// its fields directly.
class Discounts : public ContractTest {
  protected:
    void exec(const QString& sql) { client().server().exec(sql); }
    // Files a request of the open contract through the editor's 申请.
    void request(const QString& amount, const QString& position, const char* expected) {
        openStored(QStringLiteral("2612000003"));
        // The handler must be registered before the click below, because cxButton6Click returns
        // only after the modal dialog has closed.
        dialogs().expectModal(QStringLiteral("htyhsqf"), [&](QDialog& d) {
            auto& f = static_cast<Thtyhsqf&>(d);
            EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("contract_yhmc"))->text(), S("钱女士"));
            ClientDataSet* r = dm2->cds_yhsh;
            EXPECT_EQ(r->FieldByName(QStringLiteral("lb")).AsString(), S("车辆优惠"));
            EXPECT_EQ(r->FieldByName(QStringLiteral("sqr")).AsString(), S("管理员"));
            r->FieldByName(QStringLiteral("je")).SetAsString(amount);
            r->FieldByName(QStringLiteral("shzw")).SetAsString(position);
            // The position was written straight into the dataset, so the step that follows a
            // choice in the control is called by hand. The level in shjb depends on it, as the
            // numbering test shows.
            f.positionChosen();
            dialogs().expectInfo(S(expected));
            f.save_btn->run();
            if (d.result() == QDialog::Accepted) return;
            // Refused: leaving drops the request.
            dialogs().expect(S("警告信息"), S("确实要放弃修改吗？"), mbYes);
            d.reject();
        });
        form->cxButton6Click();
        EXPECT_EQ(dialogs().pending(), 0);
        form->close();
    }
    // Each request reads as number, approval level and state: "2:2:0" is request 2 at level 2, not
    // yet decided. Rows are joined by commas in order of number.
    QString requests() {
        return rows(S("select bh, shjb, zt from yhsh where htbh = '2612000003' order by bh"), S(":"));
    }
    Tyhshf* openList() {
        auto* list = new Tyhshf;
        list->show();
        list->search();
        return list;
    }
};

// The first two calls each leave out one required value and must store nothing. The third is
// complete and becomes number 2, with level 2 for its position.
TEST_F(Discounts, ARequestIsCheckedAndNumberedWithinItsContract) {
    request(QString(), S("销售经理"), "请填写申请优惠金额。");
    request(QStringLiteral("2000"), QString(), "请填写审批职务。");
    EXPECT_EQ(requests(), "1:1:0") << "the demo request only";
    request(QStringLiteral("2000"), S("销售总监"), "该客户申请优惠成功。");
    EXPECT_EQ(requests(), "1:1:0,2:2:0");
    // The highest deleted, its number is given again.
    exec(S("delete from yhsh where htbh = '2612000003' and bh = 2"));
    // With number 2 deleted the highest left is 1, so the next request gets 2 again, this time
    // with level 1 for the other position.
    request(QStringLiteral("2500"), S("销售经理"), "该客户申请优惠成功。");
    EXPECT_EQ(requests(), "1:1:0,2:1:0");
}

TEST_F(Discounts, TheApprovalWritesTheContractsDiscountOnceAndIsThenNeitherDecidedNorDeletedAgain) {
    // One round of the decision: the choice, the amount typed, the question expected, and the
    // values that must end up in shjg and in the contract's yhje.
    struct Case {
        bool pass;
        const char* amount;
        const char* question;
        const char* shjg;
        double yhje;
    };
    // The refusal comes second on purpose: the contract still holds 2800 from the first round, so
    // finding 0 proves that a refusal writes the discount too.
    for (const Case& c : {Case{true, "2800", "确认审核通过吗？", "1", 2800}, Case{false, "0", "确认审核不通过吗？", "0", 0}}) {
        // Makes the request undecided again and clears its result, so that the second round starts
        // like the first.
        exec(S("update yhsh set zt = '0', shjg = null, spje = null where htbh = '2612000003'"));
        Tyhshf* list = openList();
        ASSERT_EQ(dm2->cds_yhsh->RecordCount(), 1);
        dialogs().expectModal(QStringLiteral("yhshnrf"), [&](QDialog& d) {
            auto& f = static_cast<Tyhshnrf&>(d);
            EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("contract_dph"))->text(), QString());
            EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("contract_yhmc"))->text(), S("钱女士"));
            (c.pass ? f.passRadio : f.refuseRadio)->setChecked(true);
            // The first click has no amount and must stop at this message, before any question is
            // asked. A refusal needs an amount as well, which is why its case types "0".
            dialogs().expectInfo(S("请填写审批金额。"));
            f.shClick();
            qobject_cast<QLineEdit*>(f.control(QStringLiteral("spje")))->setText(QString::fromLatin1(c.amount));
            // The amount goes into the row as well as into the control, so the test does not
            // depend on the control passing on text set by code.
            dm2->cds_yhsh->FieldByName(QStringLiteral("spje")).SetAsString(QString::fromLatin1(c.amount));
            dialogs().expect(S("确认"), S(c.question), mbYes);
            dialogs().expectInfo(S("优惠申请信息审核成功."));
            f.shClick();
        });
        list->openRequest();
        EXPECT_EQ(dialogs().pending(), 0);
        // State, result and approver as one text: "11" and the operator's name after a pass, "10"
        // and the name after a refusal.
        EXPECT_EQ(text(S("select zt || shjg || shr from yhsh where htbh = '2612000003'")),
                  QStringLiteral("1") + QString::fromLatin1(c.shjg) + S("管理员"));
        EXPECT_EQ(text(S("select yhr from xsht where htbh = '2612000003'")), S("管理员"));
        EXPECT_DOUBLE_EQ(scalar(S("select yhje from xsht where htbh = '2612000003'")).toDouble(), c.yhje);

        // Decided: shown without the decision, and kept from deletion.
        dialogs().expectModal(QStringLiteral("yhshnrf"), [](QDialog& d) {
            EXPECT_FALSE(static_cast<Tyhshnrf&>(d).sh->isEnabled());
            d.reject();
        });
        list->openRequest();
        dialogs().expectInfo(S("该优惠申请信息已经审批不能删除."));
        list->deleteRequest();
        EXPECT_EQ(dialogs().pending(), 0);
        list->close();
    }
}

// Makes two approvals fail for different reasons inside one open dialog, then checks that neither
// left a trace in the request or the contract.
TEST_F(Discounts, AnApprovalFailingAtTheContractWritesNothingAndTwoApproversDecideOnce) {
    // Fires only when the contract's discount becomes 2800, the amount typed below, so the failure
    // comes at the contract's update and the request's own update must be undone with it.
    exec(S("create trigger refuse_discount before update on xsht when new.yhje = 2800 "
           "begin select raise(abort, 'injected failure'); end"));
    Tyhshf* list = openList();
    dialogs().expectModal(QStringLiteral("yhshnrf"), [&](QDialog& d) {
        auto& f = static_cast<Tyhshnrf&>(d);
        qobject_cast<QLineEdit*>(f.control(QStringLiteral("spje")))->setText(QStringLiteral("2800"));
        dm2->cds_yhsh->FieldByName(QStringLiteral("spje")).SetAsString(QStringLiteral("2800"));
        dialogs().expect(S("确认"), S("确认审核通过吗？"), mbYes);
        dialogs().expectInfo(S("优惠申请信息审核失败."));
        f.shClick();
        // A second approver decided meanwhile: this one is refused.
        exec(S("drop trigger refuse_discount"));
        // With the trigger gone, the changed state is the only reason left for the second refusal.
        // shr is deliberately not set here, so that the check for an empty approver below still
        // tells whether this dialog wrote anything.
        exec(S("update yhsh set zt = '1' where htbh = '2612000003'"));
        dialogs().expect(S("确认"), S("确认审核通过吗？"), mbYes);
        dialogs().expectInfo(S("优惠申请信息审核失败."));
        f.shClick();
        // The refused decision is still an unsaved change in the dialog, so leaving it asks first.
        dialogs().expect(S("警告信息"), S("您确认放弃修改吗？             "), mbYes);
        d.reject();
    });
    list->openRequest();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(text(S("select coalesce(shr, '') from yhsh where htbh = '2612000003'")), QString());
    EXPECT_EQ(text(S("select coalesce(yhr, '') from xsht where htbh = '2612000003'")), QString());
    list->close();
}

TEST_F(Discounts, TheListFiltersByStateDateAndNumberAndDeletesAPendingRequest) {
    // Adds a decided request of this dealer from November and an open December request of dealer
    // 200002. The second must never be listed: it would raise the counts for all, for undecided
    // and for the December range.
    exec(S("insert into yhsh (htbh, bh, jxsh, lb, je, sqrq, zt) values "
           "('2612000002', 1, '100001', '车辆优惠', 100, '20261101', '1'), "
           "('2612000001', 1, '200002', '车辆优惠', 100, '20261215', '0')"));
    Tyhshf* list = openList();
    list->Dates.from->setValue(QStringLiteral("20261201"));
    list->Dates.to->setValue(QStringLiteral("20261231"));
    struct Case {
        const char* state;
        bool dates;
        const char* number;
        int rows;
    };
    // Without filters the demo request and the decided one give 2, and each state gives 1. The
    // December range drops the request of 20261101. "0003" matches as part of a contract number,
    // and a lone quote is searched for as text and finds nothing.
    for (const Case& c : {Case{"所有", false, "", 2}, Case{"未审批", false, "", 1}, Case{"已审批", false, "", 1},
                          Case{"所有", true, "", 1}, Case{"所有", false, "0003", 1}, Case{"所有", false, "'", 0}}) {
        list->ComboBox1->setText(S(c.state));
        list->Dates.enabled->setChecked(c.dates);
        list->Edit4->setText(QString::fromLatin1(c.number));
        list->search();
        EXPECT_EQ(dm2->cds_yhsh->RecordCount(), c.rows) << c.state << c.dates << c.number;
    }
    // Narrows the list to the one pending request, so that deleteRequest acts on that row and not
    // on the decided one, whose deletion is refused.
    list->ComboBox1->setText(S("未审批"));
    list->Dates.enabled->setChecked(false);
    list->Edit4->clear();
    list->search();
    dialogs().expectAnswer(S("提示"), S("确认要删除这份优惠申请信息吗？"), true);
    dialogs().expectInfo(S("该份优惠申请信息删除成功。"));
    list->deleteRequest();
    EXPECT_EQ(text(S("select count(*) from yhsh where htbh = '2612000003'")), "0");
    list->close();
}

// The demo's consultant asks, its manager decides: 张伟's request from his contract reaches 李娜, who
// logs in on the same server after him and approves it.
class DiscountWalk : public AsSalesperson<Discounts> {};

TEST_F(DiscountWalk, TheConsultantsRequestReachesTheManagerWhoApprovesIt) {
    openStored(QStringLiteral("2612000003"));
    dialogs().expectModal(QStringLiteral("htyhsqf"), [&](QDialog& d) {
        auto& f = static_cast<Thtyhsqf&>(d);
        ClientDataSet* r = dm2->cds_yhsh;
        EXPECT_EQ(r->FieldByName(QStringLiteral("sqr")).AsString(), S("张伟"));
        r->FieldByName(QStringLiteral("je")).SetAsString(QStringLiteral("2600"));
        r->FieldByName(QStringLiteral("shzw")).SetAsString(S("销售经理"));
        f.positionChosen();
        dialogs().expectInfo(S("该客户申请优惠成功。"));
        f.save_btn->run();
    });
    form->cxButton6Click();
    EXPECT_EQ(dialogs().pending(), 0);
    form->close();
    form = nullptr;
    // The request carries the consultant as applicant and is still undecided, so the approval
    // further down can only come from the second login.
    EXPECT_EQ(text(S("select sqr || ':' || zt from yhsh where htbh = '2612000003' and bh = 2")), S("张伟:0"));
    // The same right is tested again after the manager logs in; the differing answers show that
    // the rights follow the operator.
    EXPECT_FALSE(CheckCzyQx(QStringLiteral("B0204"), false)) << "the approval is not the consultant's";

    LoginAs manager;
    manager.op = S("李娜");
    manager.password = QStringLiteral("123456");
    // The second login uses the same server, so the request just filed is still there for the
    // manager to find.
    client().logInAgainAs(manager);
    ASSERT_TRUE(client().loggedIn());
    EXPECT_EQ(OperatorName, S("李娜"));
    EXPECT_TRUE(CheckCzyQx(QStringLiteral("B0204"), false));
    Tyhshf* list = openList();
    list->ComboBox1->setText(S("未审批"));
    list->search();
    // The contract now has two pending requests, so both key fields are needed to reach number 2;
    // openRequest works on the dataset's current row.
    ASSERT_TRUE(dm2->cds_yhsh->Locate(QStringLiteral("htbh;bh"), QVariantList{QStringLiteral("2612000003"), 2}));
    dialogs().expectModal(QStringLiteral("yhshnrf"), [&](QDialog& d) {
        auto& f = static_cast<Tyhshnrf&>(d);
        f.passRadio->setChecked(true);
        qobject_cast<QLineEdit*>(f.control(QStringLiteral("spje")))->setText(QStringLiteral("2600"));
        dm2->cds_yhsh->FieldByName(QStringLiteral("spje")).SetAsString(QStringLiteral("2600"));
        dialogs().expect(S("确认"), S("确认审核通过吗？"), mbYes);
        dialogs().expectInfo(S("优惠申请信息审核成功."));
        f.shClick();
    });
    list->openRequest();
    EXPECT_EQ(dialogs().pending(), 0);
    list->close();
    // The first 1 is the decided state and the second the pass, followed by the manager's name.
    // The checks below make sure the contract received the same approver and the 2600.
    EXPECT_EQ(text(S("select zt || shjg || shr from yhsh where htbh = '2612000003' and bh = 2")), S("11李娜"));
    EXPECT_EQ(text(S("select yhr from xsht where htbh = '2612000003'")), S("李娜"));
    EXPECT_DOUBLE_EQ(scalar(S("select yhje from xsht where htbh = '2612000003'")).toDouble(), 2600);
}

} // namespace
