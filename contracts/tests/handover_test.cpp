// The outbound check and the handover: the PDI confirmation (one and all), the handover's gates,
// the handover dialog's checks and what the server and the delivery message write, and the
// customer rating device with its failing steps and its readings.
#include "buildpaths.h"
#include "contracts/ckcl.h"
#include "contracts/gyp.h"
#include "contracts/htfollowsql.h"
#include "contracts/htjc.h"
#include "contracts/htsql.h"
#include "contracts/tests/contractfixture.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/reporthost.h"
#include "platform/devices/ratingdevice.h"
#include "platform/ui/dbcontrols.h"
#include "platform/win/system.h"
#include "testing/loggedintransport.h"
#include "testing/otherworkstation.h"
#include "testing/scopedfixedclock.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Tests write rows straight into the server's tables, open the outbound list on them and drive the
// list's own methods. The dialogs a call will raise are scripted before that call, because it does
// not return until they are answered; a pending count of 0 afterwards shows that each scripted
// dialog really appeared. Contract state is then read back from xsht rather than from the list.
class Handover : public ContractTest {
  protected:
    void exec(const QString& sql) { client().server().exec(sql); }
    // A contract of the dealer on its own stock vehicle.
    void contract(const char* htbh, const char* zt, const char* fkfs = "现款", const char* extra = "") {
        // The vehicle number is derived from the contract number, so contract H5 owns vehicle
        // HVINH5 and tests can name either one without a lookup.
        const QString vin = QStringLiteral("HVIN%1").arg(QLatin1String(htbh));
        exec(S("insert into jxs_clkc (dph, jxsh, zt, kw, jj) values ('%1', '100001', '1', 'A-01', 90000)").arg(vin));
        // yfk and ygzje are both 100000, so a contract counts as paid in full unless a test lowers
        // yfk. A non-empty extra adds the columns sp and yhqr and must hold exactly two SQL
        // literals in that order: "'0', '1'" gives sp '0' and yhqr '1'.
        exec(S("insert into xsht (htbh, jxsh, zt, cwzt, ywlx, dph, yhmc, lxrdh, sfzh, xsy, fkfs, yfk, ygzje, kprq, "
               "fph, wlh, qyrq%4) values ('%1', '100001', '%2', '3', '新车销售', '%3', '孙先生', '13911112222', "
               "'330102199001011234', '王芳', '%5', 100000, 100000, '20261216', 'F1', 'YLS5015TAT26HHXWHT', "
               "'20261210'%6)")
                 .arg(QLatin1String(htbh), QLatin1String(zt), vin, *extra ? QStringLiteral(", sp, yhqr") : QString(),
                      S(fkfs), *extra ? QStringLiteral(", ") + QLatin1String(extra) : QString()));
    }
    QString zt(const char* htbh) { return text(QStringLiteral("select zt from xsht where htbh = '%1'").arg(QLatin1String(htbh))); }
    Tckclf* openList() {
        auto* list = new Tckclf;
        list->show();
        // Lets the events queued by show() run before a test uses the list's dataset.
        QApplication::processEvents();
        return list;
    }
    // Moves the list's current row, which is the row confirmPdi and handOver act on. It returns
    // false when the contract is not listed, and one test uses that to show that a delivered
    // vehicle is gone.
    bool locate(Tckclf* list, const char* htbh) { return list->dataSet()->Locate(QStringLiteral("htbh"), QString::fromLatin1(htbh)); }
    void expectAsk(const char* question, bool yes = true) { dialogs().expectAnswer(S("提示"), S(question), yes); }
    // The desk hands the list's current vehicle over: the dialog filled from the row, rated, confirmed.
    void handOver(Tckclf* list) {
        // The callback runs while the dialog is open inside list->handOver(), so the question and
        // the success message are scripted there, just before the click that raises them.
        dialogs().expectModal(QStringLiteral("htjcf"), [this](QDialog& d) {
            auto& h = static_cast<Thtjcf&>(d);
            // With the rating left empty the dialog would first ask whether to go on without one,
            // and that question is not scripted here.
            h.Edit6->setText(S("满意"));
            expectAsk("确认对该车进行交车操作吗？");
            dialogs().expectInfo(S("所选车辆交车成功,相关的客户信息已经成功写入客户档案.      "));
            h.sure_spbtnClick();
        });
        list->handOver();
        EXPECT_EQ(dialogs().pending(), 0);
    }
};

TEST_F(Handover, ThePdiIsConfirmedOnceFromInvoicedAndTheBatchTakesOnlyInvoicedRows) {
    contract("H4", "2"); // written first, listed last: the list is by contract number on every backend
    contract("H2", "3");
    contract("H3", "4");
    contract("H1", "2");
    Tckclf* list = openList();
    list->ComboBox1->setText(S("未检查"));
    list->search();
    QStringList shown;
    for (list->dataSet()->First(); !list->dataSet()->Eof(); list->dataSet()->Next())
        shown << list->dataSet()->FieldByName(QStringLiteral("htbh")).AsString().trimmed();
    // Only contracts in state 2 pass the filter, so H2 (3) and H3 (4) drop out. Digits sort before
    // letters, which puts the demo's contract first.
    EXPECT_EQ(shown, (QStringList{"2611000001", "H1", "H4"})); // the demo's invoiced contract too
    list->ComboBox1->setText(S("所有"));
    list->search();

    ASSERT_TRUE(locate(list, "H2"));
    // H2 is already in state 3, so the operator gets only the notice and no confirmation question.
    dialogs().expectInfo(S("该车已经做过检查了."));
    list->confirmPdi();
    ASSERT_TRUE(locate(list, "H1"));
    expectAsk("订单编号：H1  客户名称：孙先生\n该车确实通过PDI检查了吗？");
    dialogs().expectInfo(S("PDI检查通过信息已成功写入销售订单。"));
    list->confirmPdi();
    EXPECT_EQ(zt("H1"), "3");

    // A contract whose approval waits is left out of the batch, and the run's message says so.
    exec(S("update xsht set dshj = '开票处理', dszt = '1', dsr = '李娜' where htbh = 'H4'"));
    // H1 goes back to state 2 so that the batch has a row it can confirm next to H4, which it must
    // skip.
    exec(S("update xsht set zt = '2' where htbh = 'H1'"));
    // Both updates went directly to the server, so the list is read again before the batch runs on
    // it.
    list->search();
    expectAsk("以下车辆确实通过PDI检查了吗？");
    dialogs().expectInfo(S("PDI检查通过信息已成功写入销售订单。\n以下合同还未完成审核流程，未做确认：\n"
                           "合同:H4（'开票处理'环节）"));
    list->confirmAll();
    EXPECT_EQ(dialogs().pending(), 0);
    // Read in the order H1 to H4: H1 rose from 2 to 3, H2 stayed at 3, H3 stayed at 4, and H4
    // stayed at 2 because its approval is open.
    EXPECT_EQ(zt("H1") + zt("H2") + zt("H3") + zt("H4"), "3342");
    list->close();
}

TEST_F(Handover, TheHandoverGatesALoanCustomerAndOpensTheDialogFilledFromTheRow) {
    contract("H1", "2");
    contract("H2", "3", "银行按揭", "'0', '1'"); // plates not registered
    contract("H3", "3", "银行按揭", "'1', '0'"); // loan not confirmed
    contract("H4", "3", "银行按揭", "'1', '1'");
    // One unit below the 100000 due, which tests the edge of the payment check. H4 has both loan
    // flags set, so nothing earlier stops it.
    exec(S("update xsht set yfk = 99999 where htbh = 'H4'"));
    contract("H5", "3");
    Tckclf* list = openList();
    // Each case scripts its own kind of dialog, a notice, a question or the handover form, so the
    // expectation is a function run just before the handover.
    struct Case {
        const char* htbh;
        std::function<void()> expect;
    };
    const Case cases[] = {
        {"H1", [&] { dialogs().expectInfo(S("该车还未进行PDI检查，不能出库。")); }},
        {"H2", [&] { dialogs().expect(S("提示"), S("该按揭用户还未上牌，要继续交车吗。"), mbNo); }},
        {"H3", [&] { dialogs().expectInfo(S("按揭客户未确认到款,不能交车。")); }},
        {"H4", [&] { dialogs().expectInfo(S("按揭客户未交足款,不能交车。")); }},
        {"H5",
         [&] {
             // A cash contract in state 3 passes the gates and reaches the form. Edit2 and Edit4
             // both start with the customer's name, so the buyer is the proposed collector until
             // the desk changes it.
             dialogs().expectModal(QStringLiteral("htjcf"), [](QDialog& d) {
                 auto& h = static_cast<Thtjcf&>(d);
                 EXPECT_EQ(h.Edit1->text(), QStringLiteral("HVINH5"));
                 EXPECT_EQ(h.Edit2->text(), S("孙先生"));
                 EXPECT_EQ(h.Edit4->text(), S("孙先生"));
                 EXPECT_EQ(h.Edit3->text(), S("王芳"));
                 EXPECT_EQ(h.CustomerPhone, QStringLiteral("13911112222"));
                 d.reject();
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.htbh);
        ASSERT_TRUE(locate(list, c.htbh));
        c.expect();
        list->handOver();
        // A gate that let the contract through, or stopped it for another reason, would leave its
        // scripted dialog unanswered.
        EXPECT_EQ(dialogs().pending(), 0);
    }
    // With plates still missing the loan customer may go on when asked.
    exec(S("update xsht set yhqr = '1' where htbh = 'H2'"));
    list->search();
    ASSERT_TRUE(locate(list, "H2"));
    // Answering yes skips only the plate question. H2 then passes the other gates because its loan
    // is confirmed and 100000 of 100000 is paid, so the form opens.
    dialogs().expect(S("提示"), S("该按揭用户还未上牌，要继续交车吗。"), mbYes);
    dialogs().expectModal(QStringLiteral("htjcf"), [](QDialog& d) { d.reject(); });
    list->handOver();
    EXPECT_EQ(dialogs().pending(), 0);
    list->close();
}

TEST_F(Handover, TheDialogChecksInOrderThenClosesTheSaleAndQueuesTheMessageWhereTheDealerSendsOne) {
    contract("H1", "3");
    // Without these parameters and with an empty dxjl, the message counts below depend only on
    // what this test sets.
    exec(S("delete from jxs_cssz where bh in ('JCDXFS', 'DXSJ', 'JCDXNR'); delete from dxjl"));
    exec(S("insert into jxs_cssz (jxsh, fgsh, bh, mc) values ('100001', '', 'JCDXNR', '欢迎提车')"));
    Tckclf* list = openList();
    ASSERT_TRUE(locate(list, "H1"));
    // The form is built directly instead of through list->handOver(), so nothing is filled from
    // the row and Edit3, Edit4 and the rating start empty for the checks.
    Thtjcf h(list);
    h.Edit1->setText(QStringLiteral("HVINH1"));
    h.Edit2->setText(S("孙先生"));
    h.MaskEdit1->setText(QStringLiteral("20261218"));
    h.CustomerPhone = QStringLiteral("13911112222");
    struct Step {
        std::function<void()> prepare;
        const char* message;
    };
    // The update covers an existing DA row and the insert below covers a missing one, so DA is '0'
    // either way.
    exec(S("update cssz set mc = '0' where bh = 'DA'"));
    exec(S("insert into cssz (bh, mc) select 'DA', '0' where not exists (select 1 from cssz where bh = 'DA')"));
    // The steps build on each other: each one removes the obstacle reported before it, and the
    // next message shows which check comes next. In the last step the collector 孙太太 differs from
    // the customer 孙先生, which is why an identity number is demanded.
    const Step steps[] = {
        {[] {}, "当日档案上传时间已截止。"},
        {[&] { exec(S("update cssz set mc = '1' where bh = 'DA'")); }, "交车人不能为空。"},
        {[&] { h.Edit3->setText(S("王芳")); }, "提车人不能为空。"},
        {[&] { h.Edit4->setText(S("孙太太")); }, "提车人证件号不能为空。"},
    };
    for (const Step& s : steps) {
        s.prepare();
        dialogs().expectInfo(S(s.message));
        h.sure_spbtnClick();
        EXPECT_EQ(dialogs().pending(), 0) << s.message;
    }
    EXPECT_EQ(zt("H1"), "3");
    // The customer himself needs no identity number; without a rating the operator is asked.
    h.Edit4->setText(S("孙先生"));
    // Answering no ends the save before the handover question, so the contract stays in state 3.
    expectAsk("客户还未评分，要继续保存吗？", false);
    h.sure_spbtnClick();
    EXPECT_EQ(zt("H1"), "3");

    // Without "JCDXFS" no message is queued; a handover after 23:59:00 dates the archive the next day.
    ScopedFixedClock clock(QDateTime(QDate(2026, 12, 18), QTime(23, 59, 30)));
    h.Edit6->setText(S("满意"));
    expectAsk("确认对该车进行交车操作吗？");
    dialogs().expectInfo(S("所选车辆交车成功,相关的客户信息已经成功写入客户档案.      "));
    h.sure_spbtnClick();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(zt("H1"), "4");
    // At 23:59:30 on the 18th, jdrq moves on to 20261219 while tcrq keeps the real moment,
    // 20261218235930.
    EXPECT_EQ(text(S("select jdrq || '|' || pf || '|' || tcrq from khda where dph = 'HVINH1'")),
              S("20261219|满意|20261218235930"));
    EXPECT_EQ(text(S("select count(*) from dxjl where lx = '交车短信'")), "0");

    // The delivered vehicle leaves the list (its archive took it out of stock).
    contract("H2", "3");
    exec(S("insert into jxs_cssz (jxsh, fgsh, bh, mc) values ('100001', '', 'JCDXFS', '1'), "
           "('100001', '', 'DXSJ', '30')"));
    // Reads the list again, which drops H1 and brings in H2, written after the list was opened.
    list->search();
    EXPECT_FALSE(locate(list, "H1"));

    // With "JCDXFS" the customer's delivery message is queued.
    ASSERT_TRUE(locate(list, "H2"));
    // The same form is used again, so the collector, the rating, the date and the phone number
    // carry over from H1. Only the vehicle has to change, and it must match the row located in the
    // list.
    h.Edit1->setText(QStringLiteral("HVINH2"));
    clock.set(QDateTime(QDate(2026, 12, 18), QTime(10, 0, 0)));
    expectAsk("确认对该车进行交车操作吗？");
    dialogs().expectInfo(S("所选车辆交车成功,相关的客户信息已经成功写入客户档案.      "));
    h.sure_spbtnClick();
    EXPECT_EQ(zt("H2"), "4");
    EXPECT_EQ(text(S("select lxdh || '|' || lx from dxjl where lx = '交车短信'")), S("13911112222|交车短信"));
    list->close();
}

TEST_F(Handover, EachFailingDeviceStepIsToldAndTheDeviceIsAskedWithItsFixedSettings) {
    ScriptedRatingDevice device;
    // The device is installed through a global pointer to a local object, so it has to be taken
    // out again before the test returns.
    SetRatingDevice(&device);
    StartRating();
    // The record holds each call with its arguments in order, so a changed setting fails here as
    // well as a changed sequence.
    EXPECT_EQ(device.calls, (QStringList{"ClosePort", "OpenPort 6", "SearchHdIdOnCurrentCommPort 000000_",
                                         "SetCurrentHdID 161", "SetScoreTimeLimit 30", "SetVolumeNums 6",
                                         "SetStarNums 0", "TouchDevice 1"}));
    const std::pair<const char*, const char*> failures[] = {
        {"ClosePort", "初始化串口出错！  "},
        {"OpenPort", "打开指定串口时出错！ "},
        {"SearchHdIdOnCurrentCommPort", "获得当前串口的硬件ID号出错！ "},
        {"SetScoreTimeLimit", "设置柜员牌评比时间间隔出错！ "},
        {"SetVolumeNums", "设置柜员牌音量出错！ "},
        {"SetStarNums", "设置柜员牌星级数出错！ "},
        {"TouchDevice", "触发柜员牌失败！ "},
    };
    for (const auto& [call, message] : failures) {
        // Clearing the record makes last() refer to this run alone, and replacing the failing list
        // leaves one failing step at a time.
        device.calls.clear();
        device.failing = {QString::fromLatin1(call)};
        dialogs().expectError(S(message));
        StartRating();
        EXPECT_EQ(dialogs().pending(), 0) << call;
        // The failing call must be the last one recorded, which shows that the start sequence
        // stopped there. Only the beginning is compared because an entry can carry arguments, as
        // in "OpenPort 6".
        EXPECT_TRUE(device.calls.last().startsWith(QString::fromLatin1(call))) << "nothing after the failing step";
    }
    // A1 in hexadecimal is 10 * 16 + 1 = 161, the number SetCurrentHdID received above. Lower-case
    // digits are accepted too, and "000000_" with its trailing underscore gives 0.
    EXPECT_EQ(HexTextToInt(QStringLiteral("00000A1")), 161);
    EXPECT_EQ(HexTextToInt(QStringLiteral("ff")), 255);
    EXPECT_EQ(HexTextToInt(QStringLiteral("000000_")), 0);
    SetRatingDevice(nullptr);
}

TEST_F(Handover, TheRatingIsReadOnceAfterTheStartAndNoRatingLeavesItEmpty) {
    contract("H1", "3");
    // Removes the other sales managers so that the phone number checked at the end can only be
    // that of Z99.
    exec(S("delete from zyxx where zw = '销售经理'"));
    exec(S("insert into zyxx (zydm, fwzh, zymc, zw, zbbz, lxdh) values ('Z99', '100001', '李经理', '销售经理', '2', '13800000000')"));
    ScriptedRatingDevice device;
    SetRatingDevice(&device);
    Tckclf* list = openList();
    ASSERT_TRUE(locate(list, "H1"));
    Thtjcf h(list);
    // Only the first two numbers of a record are given; the other six are zero. A null message
    // means the reading ends without a dialog.
    struct Case {
        std::array<int, 8> record;
        bool readable;
        const char* shown;
        const char* message;
    };
    // The second number counts only when the record is readable and the first is 1: then 1, 2 and
    // 3 give the three ratings, while 0 and -1 report that none was given. {0, 3} and the
    // unreadable {1, 3} leave the field empty without a notice. The dissatisfied case must stay
    // last, because the recipient list it opens is checked after the loop and each round closes
    // that list first.
    const Case cases[] = {
        {{1, 1}, true, "满意", nullptr},
        {{1, 2}, true, "基本满意", nullptr},
        {{1, 0}, true, "", "顾客未对本次服务做出评价！ "},
        {{1, -1}, true, "", "顾客未对本次服务做出评价！ "},
        {{0, 3}, true, "", nullptr},
        {{1, 3}, false, "", nullptr},
        {{1, 3}, true, "不满意", "该功能尚未提供。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // Emptied so that a rating left by the previous case cannot satisfy this one.
        h.Edit6->clear();
        device.record = c.record;
        device.readable = c.readable;
        dm->cds_phone->Close();
        h.khdf_btnClick();
        EXPECT_TRUE(h.Timer1->isActive());
        EXPECT_EQ(h.Timer1->interval(), 10000);
        if (c.message) dialogs().expectInfo(S(c.message));
        // The handler is called directly, so the test does not wait out the 10000 ms. The timer
        // must be off afterwards, since otherwise the device would be read again.
        h.Timer1Timer();
        EXPECT_FALSE(h.Timer1->isActive());
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(h.Edit6->text(), S(c.shown));
        // The port is closed after every outcome, including an unreadable record and a missing
        // rating.
        EXPECT_EQ(device.calls.last(), QStringLiteral("ClosePort"));
    }
    // The dissatisfied customer's sales manager is on the recipient list.
    ASSERT_TRUE(dm->cds_phone->Active());
    EXPECT_EQ(dm->cds_phone->FieldByName(QStringLiteral("phone")).AsString().trimmed(), QStringLiteral("13800000000"));
    SetRatingDevice(nullptr);
    list->close();
}

// The dealer parameter "HTTOBX" makes the handover write the insurance-agency row of a contract that
// names an insurer and has none yet; the archive takes its dates.
TEST_F(Handover, TheInsuranceAgencyRowFollowsTheHandoverWhereTheDealerWantsIt) {
    struct Case {
        const char* htbh;
        const char* httobx;
        const char* cbgs;
        bool written; // the agency row, dated the handover day, whose date the archive takes
    };
    // Both conditions are needed: H2 fails on the insurer alone and H3 on the parameter alone.
    const Case cases[] = {
        {"H1", "1", "远澜示范财产保险", true},
        {"H2", "1", "", false},
        {"H3", "0", "远澜示范财产保险", false},
    };
    for (const Case& c : cases) {
        contract(c.htbh, "3");
        exec(S("update xsht set cbgs = '%1', bxfhj = 4000, bxyhje = 200 where htbh = '%2'")
                 .arg(S(c.cbgs), QLatin1String(c.htbh)));
    }
    Tckclf* list = openList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.htbh);
        // The parameter belongs to the dealer and not to a contract, so it is set right before
        // each handover. An update adds no row, so the dealer's HTTOBX row must already exist.
        exec(S("update jxs_cssz set mc = '%1' where jxsh = '100001' and bh = 'HTTOBX'").arg(QLatin1String(c.httobx)));
        list->search();
        ASSERT_TRUE(locate(list, c.htbh));
        handOver(list);
        EXPECT_EQ(zt(c.htbh), "4");
        // For H1, hj is bxfhj plus bxyhje, 4000 + 200 = 4200, while ss is bxfhj alone. Where no
        // agency row was written the query finds nothing and the text is empty.
        EXPECT_EQ(text(S("select cast(hj as integer) || '|' || cast(ss as integer) || '|' || khlx || '|' || tbrq "
                         "from bxdl where htbh = '%1'")
                           .arg(QLatin1String(c.htbh))),
                  c.written ? S("4200|4000|新保客户|") + ServerDateCompact : QString());
        // The archive row exists in all three cases; tbrq is filled only where the agency row was
        // written.
        EXPECT_EQ(text(S("select coalesce(tbrq, '') from khda where htbh = '%1'").arg(QLatin1String(c.htbh))),
                  c.written ? ServerDateCompact : QString());
    }
    list->close();
}

TEST_F(Handover, AfterThePdiConfirmationTheListStaysOnTheContractAndTheHandoverActsOnIt) {
    contract("2612200002", "2"); // listed after the demo's 2611000001 of 冯先生
    Tckclf* list = openList();
    // With a single row the list could not move to another contract, and the checks below would
    // prove nothing.
    ASSERT_GE(list->dataSet()->RecordCount(), 2);
    ASSERT_TRUE(locate(list, "2612200002"));
    expectAsk("订单编号：2612200002  客户名称：孙先生\n该车确实通过PDI检查了吗？");
    dialogs().expectInfo(S("PDI检查通过信息已成功写入销售订单。"));
    list->confirmPdi();
    EXPECT_EQ(zt("2612200002"), "3");
    EXPECT_EQ(list->dataSet()->FieldByName(QStringLiteral("htbh")).AsString().trimmed(), "2612200002")
        << "the reloaded list stays on the confirmed contract";
    // RecNo counts from 1 and grid rows from 0. Both must point at the same contract, because the
    // operator picks by the grid while the handover reads the dataset.
    EXPECT_EQ(list->grid()->currentIndex().row(), list->dataSet()->RecNo() - 1);
    QString customer;
    // The form takes the customer from the current row, so a list that had jumped to its first row
    // would show 冯先生 here.
    dialogs().expectModal(QStringLiteral("htjcf"), [&customer](QDialog& d) {
        customer = static_cast<Thtjcf&>(d).Edit2->text();
        d.reject();
    });
    list->handOver();
    EXPECT_EQ(customer, S("孙先生")) << "交车 acts on the contract the operator confirmed";
    // The neighbouring contract was neither confirmed nor handed over.
    EXPECT_EQ(zt("2611000001"), "2");
    list->close();
}

// The demo's checked contract is handed over from the outbound list; its vehicle and owner reach the
// after-sales store under the station number of the login (the demo dealer's station "100001", where
// its parts stock and memberships stand too).
TEST_F(Handover, TheDemoContractIsHandedOverIntoTheStationOfTheLogin) {
    EXPECT_EQ(ServiceStationNo, S("100001"));
    EXPECT_EQ(ServiceStationNo, text(S("select coalesce(fwzh, '') from jxsk where jxsh = '100001'")));
    // AfterSalesSync is global, so its value is kept and put back after the handover; it is '1'
    // only while the after-sales rows are being written.
    const QString syncBefore = AfterSalesSync;
    AfterSalesSync = QStringLiteral("1");
    Tckclf* list = openList();
    ASSERT_TRUE(locate(list, "2611000002"));
    handOver(list);
    AfterSalesSync = syncBefore;
    list->close();
    EXPECT_EQ(zt("2611000002"), "4");
    // Its vehicle record is marked sold with the contract's invoice.
    EXPECT_EQ(text(S("select zt || '|' || zzxsrq || '|' || fph from clmxzk where dph = 'LYLE3CA26TK000205'")),
              S("8|20261127|26112701"));
    EXPECT_EQ(text(S("select count(*) from khda where dph = 'LYLE3CA26TK000205'")), "1");
    EXPECT_EQ(text(S("select coalesce(fwzh, '') || '|' || clzt || '|' || jxsh from t_clxx where dph = 'LYLE3CA26TK000205'")),
              ServiceStationNo + S("|在用|100001"));
    EXPECT_EQ(text(S("select count(*) from t_khxx where cz = '褚女士'")), "1");
}

// At the Saltmere site the desk may print the exit pass of the vehicle just handed over: the pass
// reads that contract, whatever the shared contract dataset stands on.
TEST_F(Handover, TheSaltmereExitPassReadsTheHandedOverContract) {
    const QString folder = GetExeDir() + QStringLiteral("/report");
    QDir().mkpath(folder);
    // QFile::copy does not overwrite an existing file, so a form left by an earlier run would make
    // the copy fail.
    QFile::remove(folder + QStringLiteral("/clcmz_dovra.rmf"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARVIK_RESOURCES "/report/clcmz_dovra.rmf"),
                            folder + QStringLiteral("/clcmz_dovra.rmf")));
    contract("H1", "3");
    // Parks the shared contract dataset on a different contract, so a pass that read from it would
    // print 2612000001 instead of H1.
    OpenWith(*dm->cds_xsht, HtSql("contract"),
             {{QStringLiteral("jxsh"), QStringLiteral("100001")}, {QStringLiteral("htbh"), QStringLiteral("2612000001")}});
    // This global switches on the exit pass question. It is cleared right after the handover so
    // that other tests are not asked.
    SiteCompanyName = QStringLiteral("Saltmere");
    Tckclf* list = openList();
    ASSERT_TRUE(locate(list, "H1"));
    dialogs().expectModal(QStringLiteral("htjcf"), [this](QDialog& d) {
        auto& h = static_cast<Thtjcf&>(d);
        h.Edit6->setText(S("满意"));
        expectAsk("确认对该车进行交车操作吗？");
        dialogs().expectInfo(S("所选车辆交车成功,相关的客户信息已经成功写入客户档案.      "));
        // The pass is offered only after the success message, so this is the third dialog of the
        // same click.
        expectAsk("是否需要打印出门证？");
        h.sure_spbtnClick();
    });
    list->handOver();
    SiteCompanyName.clear();
    EXPECT_EQ(dialogs().pending(), 0);
    // Finds the report form among the open windows by the name of its dataset and collects the
    // contract each one stands on. The comparison below therefore also fails if no pass or more
    // than one was made.
    QStringList printed;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* host = qobject_cast<Treportf*>(w); host && host->cds_skpz->DataSet &&
                                                      host->cds_skpz->DataSet->objectName() == QLatin1String("cds_exitpass"))
            printed << host->cds_skpz->DataSet->FieldByName(QStringLiteral("htbh")).AsString().trimmed();
    EXPECT_EQ(printed, QStringList{QStringLiteral("H1")});
    // The preview is a window of its own and would otherwise stay open after the test.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("tarvik::report::ReportPreview")) w->close();
    list->close();
}


using HandoverOverSocket = OverSocket<Handover>;

// Two workstations hand one vehicle over at once: the other one confirms first over its own socket;
// this confirmation is refused with the server's reason and writes nothing more.
TEST_F(HandoverOverSocket, OfTwoWorkstationsHandingOneVehicleOverOnlyTheFirstSucceeds) {
    contract("H1", "3");
    Tckclf* list = openList();
    ASSERT_TRUE(locate(list, "H1"));
    OtherWorkstation other(client().server());
    // The other workstation confirms while this form is already open. The list's gates have passed
    // by then, so only the server can still refuse the second confirmation.
    dialogs().expectModal(QStringLiteral("htjcf"), [&](QDialog& d) {
        auto& h = static_cast<Thtjcf&>(d);
        ASSERT_EQ(other.run(HtFollowSql("hand_over"),
                            {{QStringLiteral("dph"), QStringLiteral("HVINH1")}, {QStringLiteral("htbh"), QStringLiteral("H1")},
                             {QStringLiteral("khjcr"), S("孙先生")}, {QStringLiteral("jcr"), S("李娜")},
                             {QStringLiteral("jcrq"), QStringLiteral("20261218")}, {QStringLiteral("jcsj"), QStringLiteral("100000")},
                             {QStringLiteral("zjhm"), QString()}, {QStringLiteral("pf"), S("满意")}}),
                  "1");
        // This rating differs from the other workstation's 满意, so the archive shows at the end
        // whose confirmation was stored.
        h.Edit6->setText(S("基本满意"));
        expectAsk("确认对该车进行交车操作吗？");
        // The refusal carries the server's own reason, so the dialogs are let through and the
        // collected text is searched for its two fixed parts instead of being matched whole.
        dialogs().setLenient(true);
        h.sure_spbtnClick();
        dialogs().setLenient(false);
        const QString told = dialogs().texts().join(u'|');
        EXPECT_TRUE(told.contains(S("交车操作失败，错误原因：")) && told.contains(S("已经交车")))
            << told.toStdString();
        EXPECT_NE(d.result(), QDialog::Accepted) << "the dialog stays open";
        // A refused form does not close by itself, and list->handOver() returns only once it is
        // closed.
        d.reject();
    });
    list->handOver();
    // Discards the dialogs gathered in lenient mode before the list is closed.
    dialogs().clear();
    list->close();
    EXPECT_EQ(zt("H1"), "4");
    // The join gives one line per archive row, so a second customer record for H1 would show up as
    // an extra line. 李娜 as jcr shows that the first confirmation was not overwritten.
    EXPECT_EQ(
        rows(S(
            "select xsht.jcr, khda.dph from xsht join khda on khda.htbh = xsht.htbh where xsht.htbh = 'H1'")),
        S("李娜|HVINH1"))
        << "one customer record";
    EXPECT_EQ(text(S("select pf from khda where dph = 'HVINH1'")), S("满意"));
}

} // namespace
