// The insurance agency: the policy editor's refusals, its payment-mode recalculation, confirmation with
// and without a contract (and a failing one that writes nothing), the list's expiry, deletion,
// statistics and text-message rule, and the claims with their numbers and totals.
#include "core/datam.h"
#include "core/datam2.h"
#include "core/queries.h"
#include "insurance/bxdl.h"
#include "insurance/bxnr.h"
#include "insurance/bxrules.h"
#include "insurance/bxsql.h"
#include "insurance/insuranceforms.h"
#include "insurance/sglp.h"
#include "platform/data/clientdataset.h"
#include "platform/testing/ui/widgetfinders.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "testing/formstest.h"
#include "testing/injectfailure.h"
#include "testing/loggedintransport.h"
#include "testing/otherworkstation.h"
#include "testing/statementcheck.h"
#include "testing/testparams.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Exercises the policy list, the policy editor and its claim dialog against a database, along with
// the rule functions they rest on. A test searches December, locates a policy, queues a handler
// for the modal editor and clicks; the handler runs within that click and scripts the messages in
// the order they must appear. List and editor share the dataset dm->cds_bxdl, so the located row
// is the one edited, and claims sit in dm2->cds_sglp. Results are read back with SQL, which
// separates what was stored from what the editor holds.
class Insurance : public FormsTest {
  protected:
    void registerForms(FormRegistry& r) override {
        SetFormRegistry(&r);
        RegisterInsuranceForms();
    }
    // The policy list on the demo's December.
    Tbxdlf* openList() {
        // The dates are set before the search because the demo policies belong to December 2026.
        // The caller deletes the list.
        auto* list = new Tbxdlf;
        list->show();
        list->ksrq_edit->setValue(QStringLiteral("20261201"));
        list->jsrq_edit->setValue(QStringLiteral("20261231"));
        list->searchClick();
        return list;
    }
    // The unconfirmed policy becomes the one of the pre-received contract 2612000002 (premium collected).
    void givePolicyToContract() {
        // Written by SQL straight to the table, so tests call this before openList(): the search
        // then loads the policy with its contract number already in place.
        exec(QStringLiteral("update bxdl set htbh = '2612000002' where bdhm = 'BD2612000002'"));
    }
    // Writes to the shared dataset and not to a control, so no key or focus handling of the editor
    // runs. A test that needs those events sends them itself.
    static void put(const char* field, const QString& value) { SetPolicyText(dm->cds_bxdl, field, value); }
    // Reads the stored column from the table, never the dataset, so an unsaved edit cannot make a
    // check pass.
    QString policy(const char* column, const char* bdhm) {
        return text(QStringLiteral("select %1 from bxdl where bdhm = '%2'").arg(QLatin1String(column), QLatin1String(bdhm)));
    }
};

// The saves, confirmations and claims on SQLite and, when TARVIK_TEST_PG names a server, on PostgreSQL.
using InsuranceOnEveryBackend = OnBackend<Insurance>;
// The same through the socket server.
using InsuranceOverSocket = OnBackend<OverSocket<Insurance>>;

TEST(InsuranceStatements, EveryStatementPreparesOnEveryBackend) {
    // The statement list itself is the input, so a statement added to it is covered without a
    // change here.
    ExpectStatementsPrepare(InsuranceStatements());
}

TEST(PolicyRules, EndDateAndTextMessageNumbers) {
    EXPECT_EQ(PolicyEndDate(QStringLiteral("20261217")), QStringLiteral("20271217"));
    // The end date is the same day a year later. 29 February 2028 has no counterpart in 2029 and
    // moves back to the 28th, and an empty start stays empty.
    EXPECT_EQ(PolicyEndDate(QStringLiteral("20280229")), QStringLiteral("20290228"));
    EXPECT_EQ(PolicyEndDate(QString()), QString());
    // Surrounding blanks are ignored; what is left must be eleven characters starting with 13. So
    // 15900000002 fails on its prefix, and the ten and twelve digit numbers on their length.
    const std::pair<const char*, bool> numbers[] = {
        {"13900000002", true}, {" 13900000002 ", true}, {"15900000002", false},
        {"1390000000", false}, {"139000000021", false}, {"", false}};
    for (const auto& [n, ok] : numbers)
        EXPECT_EQ(IsTextMessageNumber(QLatin1String(n)), ok) << n;
    // The new note goes in front of the old memo, so the latest change is read first and earlier
    // text is kept.
    EXPECT_EQ(PayModeMemo({"20261217", "管理员", "2", "自付", "代收", "old"}),
              S("20261217管理员:2自付改为代收;old"));
}

TEST_P(InsuranceOnEveryBackend, TheSaveRefusesEmptyFieldsInOrder) {
    Tbxdlf* list = openList();
    struct Case {
        const char* field;
        const char* value;
        const char* refusal;
    };
    // The rows stand in the order of the editor's checks. Moving a row without moving its check
    // breaks the test, as the message expected would no longer be the first one raised.
    const Case cases[] = {
        {"tbr", "赵先生", "投保人不允许为空。"},     {"cbgs", "东岳示范保险", "承保公司不允许为空。"},
        {"jbrq", "20271217", "结保日期不允许为空。"}, {"dph", "LVIN0000000000001", "底盘号不允许为空。"},
        {"fdjh", "E0001", "发动机号不允许为空。"},      {"bdhm", "BDNEW0001", "保单号码不允许为空。"},
        {"xsy", "张伟", "销售员不允许为空。"},          {"hj", "1000", "请输入保险费用。"},
        {"jbr", "李娜", "经办人不能为空。"},
    };
    dialogs().expectModal(QStringLiteral("bxnrf"), [&](QDialog& d) {
        auto& form = static_cast<Tbxnrf&>(d);
        put("jbrq", QString()); // the list proposes an end date
        // jbr is emptied like the proposed date, so that its refusal, the last in the table, can
        // be reached.
        put("jbr", QString());
        // The message is queued before the save, and the field is filled only after its refusal.
        // One more field is valid on each turn, so the following save stops at the next check.
        for (const Case& c : cases) {
            dialogs().expectInfo(S(c.refusal));
            form.saveClick();
            put(c.field, S(c.value));
        }
        dialogs().expectInfo(S("投保信息保存成功。"));
        form.saveClick();
        EXPECT_FALSE(form.save_btn->isEnabled());
        EXPECT_TRUE(form.sure_spbtn->isEnabled());
        // confirmed without a contract: no contract is touched
        dialogs().expectInfo(S("保险信息确认成功。"));
        // No d.reject() follows, unlike in the handlers where the confirmation fails.
        form.confirmClick();
    });
    list->newClick();
    EXPECT_EQ(policy("zt", "BDNEW0001"), QStringLiteral("1"));
    EXPECT_EQ(policy("ss", "BDNEW0001").toDouble(), 1000.0);
    EXPECT_EQ(policy("jxsh", "BDNEW0001"), QStringLiteral("100001"));
    EXPECT_EQ(policy("shr", "BDNEW0001"), S("管理员"));
    // Nothing left pending means that the queued dialogs were all shown; a skipped message would
    // otherwise go unnoticed.
    EXPECT_EQ(dialogs().pending(), 0);
    delete list;
}

// After the first save the fields stay editable: a change enables 保存 again, leaving a premium sums
// the total, and closing with the change unsaved asks first.
TEST_P(InsuranceOnEveryBackend, AChangeAfterTheSaveMayBeSavedAgainAndIsNotDroppedWithoutAsking) {
    Tbxdlf* list = openList();
    dialogs().expectModal(QStringLiteral("bxnrf"), [&](QDialog& d) {
        auto& form = static_cast<Tbxnrf&>(d);
        for (const auto& [f, v] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"tbr", "赵先生"}, {"cbgs", "东岳示范保险"}, {"jbrq", "20271217"}, {"dph", "LVIN0000000000001"},
                 {"fdjh", "E0001"}, {"bdhm", "BDNEW0002"}, {"xsy", "张伟"}, {"hj", "1000"}, {"jbr", "李娜"}})
            put(f, S(v));
        dialogs().expectInfo(S("投保信息保存成功。"));
        form.saveClick();
        ASSERT_FALSE(form.save_btn->isEnabled());
        // A premium typed after the save: 保存 comes back and the total follows the premiums.
        auto* premium = qobject_cast<QLineEdit*>(form.control(QStringLiteral("bxf")));
        // An ASSERT in a handler leaves just the handler, not the test. Here it keeps a control of
        // another type from being used as a null pointer.
        ASSERT_TRUE(premium);
        premium->setFocus();
        premium->setText(QStringLiteral("800"));
        // QLineEdit::setText() does not emit textEdited, which stands for typing by the user. It
        // is emitted by hand so that the editor sees the change as user input.
        emit premium->textEdited(premium->text());
        EXPECT_TRUE(form.save_btn->isEnabled());
        QFocusEvent out(QEvent::FocusOut);
        // The event is sent straight to the control, so leaving the field does not depend on the
        // window system moving the focus. It replaces the typed 1000 with the sum of the four
        // premiums.
        QApplication::sendEvent(premium, &out);
        EXPECT_DOUBLE_EQ(PolicyText(dm->cds_bxdl, "hj").toDouble(),
                         PolicyText(dm->cds_bxdl, "jqx").toDouble() + PolicyText(dm->cds_bxdl, "ccs").toDouble() +
                             800 + PolicyText(dm->cds_bxdl, "qtx").toDouble());
        // Closing asks; No keeps the form and its change.
        dialogs().expect(S("警告信息"), S("确实要放弃修改吗？"), mbNo);
        d.reject();
        // Answering No must turn reject() into a no-op. If the form closed here, the save below
        // would act on a dialog already dismissed.
        EXPECT_TRUE(d.isVisible());
        dialogs().expectInfo(S("投保信息保存成功。"));
        form.saveClick();
        d.reject(); // nothing left to drop: no question
    });
    list->newClick();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(policy("bxf", "BDNEW0002").toDouble(), 800.0);
    delete list;
}

TEST_P(InsuranceOnEveryBackend, ConfirmingCopiesThePolicyIntoItsContract) {
    givePolicyToContract();
    Tbxdlf* list = openList();
    ASSERT_TRUE(dm->cds_bxdl->Locate(QStringLiteral("bdhm"), QStringLiteral("BD2612000002")));
    dialogs().expectModal(QStringLiteral("bxnrf"), [&](QDialog& d) {
        auto& form = static_cast<Tbxnrf&>(d);
        EXPECT_EQ(form.ShownPayMode, S("代收"));
        EXPECT_FALSE(form.sure_spbtn->isEnabled());
        // Confirming is still disabled when the editor opens on this policy. A change gives the
        // save something to write, and the confirmation follows that save.
        put("bxyhje", QStringLiteral("150"));
        dialogs().expectInfo(S("投保信息保存成功。"));
        form.saveClick();
        dialogs().expectInfo(S("保险信息确认成功。"));
        form.confirmClick();
    });
    list->openClick();
    EXPECT_EQ(policy("zt", "BD2612000002"), QStringLiteral("1"));
    EXPECT_EQ(policy("ss", "BD2612000002").toDouble(), 4800.0);
    // pre-received contract: the actual premium and totals follow the received premium
    EXPECT_EQ(text("select sjbxf from xsht where htbh = '2612000002'").toDouble(), 4800.0);
    EXPECT_EQ(text("select bx from xsht where htbh = '2612000002'"), QStringLiteral("1"));
    EXPECT_EQ(text("select bxrq from xsht where htbh = '2612000002'"), QStringLiteral("20261217"));
    delete list;
}

TEST_P(InsuranceOnEveryBackend, AFailingConfirmationWritesNothing) {
    givePolicyToContract();
    InjectFailure(client().server(), GetParam(), "update", "xsht");
    Tbxdlf* list = openList();
    ASSERT_TRUE(dm->cds_bxdl->Locate(QStringLiteral("bdhm"), QStringLiteral("BD2612000002")));
    // The contract total is read before the attempt, so the comparison at the end needs no fixed
    // amount.
    const QString before = text("select sjzje from xsht where htbh = '2612000002'");
    dialogs().expectModal(QStringLiteral("bxnrf"), [&](QDialog& d) {
        auto& form = static_cast<Tbxnrf&>(d);
        // The button is enabled by hand to go straight to the confirmation; a save beforehand
        // would write to the policy and blur what the failure left behind.
        form.sure_spbtn->setEnabled(true);
        // The message ends in the database's own error text, which an exact expectation could not
        // name for both backends. Lenient mode lets it through, and the recorded text is then
        // checked by its start and by the injected words.
        dialogs().setLenient(true);
        form.confirmClick();
        dialogs().setLenient(false);
        EXPECT_TRUE(dialogs().texts().value(0).startsWith(S("保险信息确认失败。\n")));
        EXPECT_TRUE(dialogs().texts().value(0).contains(QStringLiteral("injected failure")));
        d.reject();
    });
    list->openClick();
    // Policy and contract must both be as before. A confirmed policy beside an unchanged contract
    // would mean that the two updates do not share a transaction.
    EXPECT_EQ(policy("zt", "BD2612000002"), QStringLiteral("0"));
    EXPECT_EQ(policy("shr", "BD2612000002"), QString());
    EXPECT_EQ(text("select sjzje from xsht where htbh = '2612000002'"), before);
    delete list;
}

TEST_F(Insurance, ThePaymentModeRecalculatesTheContractByFinanceStatus) {
    struct Case {
        const char* cwzt;
        const char* mode;
        const char* statement;
        double total;
    };
    // contract 2612000002: expected 131800 + 0 fees, paid 30000; actual car 0, received 30000
    const Case cases[] = {{"1", "代收", "contract_expected", 137800 + 500},
                          {"1", "自付", "contract_expected", 137800},
                          {"2", "代收", "contract_actual", 0 + 500},
                          {"2", "自付", "contract_actual", 0},
                          {"3", "代收", "", 0},
                          {"1", "", "", 0}};
    for (const Case& c : cases) {
        // The row is opened anew for each case and edited in this query's own dataset, so one
        // case's status and mode do not carry over into the next.
        PrivateQuery q;
        ASSERT_TRUE(q.open(QStringLiteral("select * from xsht where htbh = '2612000002'")));
        q->Edit();
        SetPolicyText(&q.ds(), "cwzt", QLatin1String(c.cwzt));
        SetPolicyText(&q.ds(), "bxfkfs", S(c.mode));
        // Fixes the expected amount, so the totals can be followed: with status 1, 代收 adds the
        // premium, 137800 + 500 = 138300, while 自付 leaves 137800.
        SetPolicyText(&q.ds(), "ygck", QStringLiteral("137800"));
        const ContractRecalc r = RecalcForPayMode(&q.ds(), 500);
        // Adds status and mode to any failure message, since the checks below are the same lines
        // for all cases.
        SCOPED_TRACE(std::string(c.cwzt) + c.mode);
        EXPECT_EQ(r.statement, QLatin1String(c.statement));
        // An empty statement means that nothing is recalculated: another status, or no payment
        // mode. The total in those rows of the table is a filler and is not compared.
        if (!r.statement.isEmpty()) {
            EXPECT_DOUBLE_EQ(r.total, c.total);
        }
        if (r.statement == QLatin1String("contract_expected")) {
            // The 30000 already received is taken off: 138300 - 30000 = 108300.
            EXPECT_DOUBLE_EQ(r.owed, c.total - 30000);
        }
        if (r.statement == QLatin1String("contract_actual")) {
            // The result may be negative, as 500 - 30000 = -29500, when more was received than the
            // actual total.
            EXPECT_DOUBLE_EQ(r.owed, c.total - 30000);
        }
    }
}

TEST_P(InsuranceOnEveryBackend, ChangingThePaymentModeWritesTheMemoAndTheContractOnSave) {
    givePolicyToContract();
    Tbxdlf* list = openList();
    ASSERT_TRUE(dm->cds_bxdl->Locate(QStringLiteral("bdhm"), QStringLiteral("BD2612000002")));
    dialogs().expectModal(QStringLiteral("bxnrf"), [&](QDialog& d) {
        auto& form = static_cast<Tbxnrf&>(d);
        // Choosing a mode changes the memo in the dataset at once. The contract is looked at only
        // after the save, which writes both.
        form.payModeChosen(S("自付"));
        EXPECT_TRUE(PolicyText(dm->cds_bxdl, "memo").startsWith(S("20261217管理员:2代收改为自付;")));
        dialogs().expectInfo(S("投保信息保存成功。"));
        form.saveClick();
        d.reject();
    });
    list->openClick();
    EXPECT_EQ(text("select bxfkfs from xsht where htbh = '2612000002'"), S("自付"));
    // actual fees without the premium: sjck 0 + nothing collected; refund = total - received
    EXPECT_EQ(text("select sjzje from xsht where htbh = '2612000002'").toDouble(), 0.0);
    // The total without the premium is 0 and 30000 was received, so 0 - 30000 = -30000 is stored
    // with its sign.
    EXPECT_EQ(text("select tkje from xsht where htbh = '2612000002'").toDouble(), -30000.0);
    delete list;
}

TEST_P(InsuranceOnEveryBackend, APaymentModeSaveFailingAtTheContractWritesNoPolicy) {
    givePolicyToContract();
    InjectFailure(client().server(), GetParam(), "update", "xsht");
    // The stored memo is kept for comparison, because choosing the mode puts a note in front of it
    // in the dataset before anything is saved.
    const QString memo = policy("memo", "BD2612000002");
    Tbxdlf* list = openList();
    ASSERT_TRUE(dm->cds_bxdl->Locate(QStringLiteral("bdhm"), QStringLiteral("BD2612000002")));
    dialogs().expectModal(QStringLiteral("bxnrf"), [&](QDialog& d) {
        auto& form = static_cast<Tbxnrf&>(d);
        form.payModeChosen(S("自付"));
        dialogs().expectInfo(S("投保信息保存失败。"));
        form.saveClick();
        // The failed save leaves the change pending, so closing asks whether to drop it. Lenient
        // mode answers that question, which is not the subject here.
        dialogs().setLenient(true); // the close question
        d.reject();
        dialogs().setLenient(false);
    });
    list->openClick();
    // The contract update is the one that fails, yet the policy's memo must be unchanged too: the
    // save has to take back its policy part as well.
    EXPECT_EQ(policy("memo", "BD2612000002"), memo);
    EXPECT_EQ(text("select bxfkfs from xsht where htbh = '2612000002'"), S("代收"));
    delete list;
}

// A second workstation confirms the policy the editor holds unconfirmed: the editor's save is refused
// and the confirmed policy stays.
TEST_P(InsuranceOverSocket, ASaveOfAPolicyConfirmedMeanwhileIsRefused) {
    Tbxdlf* list = openList();
    ASSERT_TRUE(dm->cds_bxdl->Locate(QStringLiteral("bdhm"), QStringLiteral("BD2612000002")));
    OtherWorkstation other(client().server());
    dialogs().expectModal(QStringLiteral("bxnrf"), [&](QDialog& d) {
        auto& form = static_cast<Tbxnrf&>(d);
        // The update runs after the editor has loaded the row, so the editor still holds the
        // unconfirmed state. Run before the editor opened, it would cause no conflict.
        ASSERT_EQ(other.run(QStringLiteral("update bxdl set zt = '1', shr = '李娜' where bdhm = 'BD2612000002'")),
                  QStringLiteral("1"));
        put("memo", S("本机修改"));
        // Both the refusal with its row dialog and the question on closing come up here. They are
        // let through and looked up in the recorded lists afterwards.
        dialogs().setLenient(true);
        dialogs().setLenientModals(true); // the rejected row's dialog with the server's word
        form.saveClick();
        d.reject();
        dialogs().setLenient(false);
        dialogs().setLenientModals(false);
        EXPECT_FALSE(dialogs().modals().isEmpty());
        EXPECT_TRUE(dialogs().texts().contains(S("投保信息保存失败。")));
    });
    list->openClick();
    EXPECT_EQ(policy("zt", "BD2612000002"), QStringLiteral("1"));
    EXPECT_EQ(policy("shr", "BD2612000002"), S("李娜"));
    // The other workstation's values alone would not prove the refusal, as the editor never
    // changed them; the memo is what its save would have written.
    EXPECT_NE(policy("memo", "BD2612000002"), S("本机修改"));
    delete list;
}

// A confirmation through the socket whose contract step fails writes neither policy nor contract.
TEST_P(InsuranceOverSocket, AConfirmationFailingAtItsContractWritesNothing) {
    givePolicyToContract();
    InjectFailure(client().server(), GetParam(), "update", "xsht");
    Tbxdlf* list = openList();
    ASSERT_TRUE(dm->cds_bxdl->Locate(QStringLiteral("bdhm"), QStringLiteral("BD2612000002")));
    dialogs().expectModal(QStringLiteral("bxnrf"), [&](QDialog& d) {
        auto& form = static_cast<Tbxnrf&>(d);
        // Enabled by hand, as no save precedes the confirmation in this handler.
        form.sure_spbtn->setEnabled(true);
        dialogs().setLenient(true);
        form.confirmClick();
        d.reject();
        dialogs().setLenient(false);
    });
    list->openClick();
    EXPECT_EQ(policy("zt", "BD2612000002"), QStringLiteral("0"));
    // coalesce makes null and an empty string compare alike, so the check holds whichever of them
    // an untouched contract carries.
    EXPECT_EQ(text("select coalesce(bx, '') from xsht where htbh = '2612000002'"), QString());
    delete list;
}

// Two workstations add a claim to one policy: the numbers follow each other and the total holds both.
TEST_P(InsuranceOverSocket, ClaimsOfTwoWorkstationsGetTheirOwnNumbersAndOneTotal) {
    Tbxdlf* list = openList();
    ASSERT_TRUE(dm->cds_bxdl->Locate(QStringLiteral("bdhm"), QStringLiteral("BD2612000002")));
    OtherWorkstation other(client().server());
    dialogs().expectModal(QStringLiteral("bxnrf"), [&](QDialog& d) {
        auto& form = static_cast<Tbxnrf&>(d);
        form.Pages->setCurrentIndex(1);
        // The claim dialog opens from within the editor, so its handler is queued inside the
        // editor's handler and before addClaim() is called.
        dialogs().expectModal(QStringLiteral("sglpnrf"), [&](QDialog& c) {
            auto& claim = static_cast<Tsglpnrf&>(c);
            SetPolicyText(dm2->cds_sglp, "cxrq", QStringLiteral("20261216"));
            SetPolicyText(dm2->cds_sglp, "pfje", QStringLiteral("500"));
            // the other workstation's claim is saved first, with the same statements
            const Params theirs{{QStringLiteral("jxsh"), QStringLiteral("100001")}, {QStringLiteral("bdhm"), QStringLiteral("BD2612000002")},
                                {QStringLiteral("cxrq"), QStringLiteral("20261215")}, {QStringLiteral("cxdd"), S("杭州")},
                                {QStringLiteral("cxms"), S("刮擦")}, {QStringLiteral("pfje"), 300},
                                {QStringLiteral("pfrq"), QString()}, {QStringLiteral("dsy"), QString()},
                                {QStringLiteral("czy"), S("李娜")}, {QStringLiteral("rq"), QStringLiteral("20261217")},
                                {QStringLiteral("memo"), QString()}};
            // Insert and total run as one batch while this workstation's claim is filled in but
            // not saved. The total statement gets just the parameters it uses, picked from the
            // full set by ParamsUsedBy().
            ASSERT_EQ(RunSqlBatch(other.connection.get(), {{BxSql("claim_insert"), theirs},
                                                {BxSql("claim_total"), ParamsUsedBy(BxSql("claim_total"), theirs)}}),
                      QStringLiteral("1"));
            dialogs().expectInfo(S("事故理赔信息保存成功。"));
            claim.saveClick();
        });
        form.addClaim();
        d.reject();
    });
    list->openClick();
    // Two distinct numbers with a highest of 2 can only be 1 and 2. A number fixed when the dialog
    // opened would have clashed with the claim saved in between.
    EXPECT_EQ(count(QStringLiteral("select count(distinct bh) from sglp where bdhm = 'BD2612000002'")), 2);
    EXPECT_EQ(count(QStringLiteral("select max(bh) from sglp where bdhm = 'BD2612000002'")), 2);
    // 300 + 500 = 800. A total worked out from the claims this editor had loaded would miss the
    // other workstation's 300.
    EXPECT_EQ(policy("ljpfje", "BD2612000002").toDouble(), 800.0);
    delete list;
}

TEST_F(Insurance, TheListExpiresDeletesCountsAndTexts) {
    Tbxdlf* list = openList();
    EXPECT_EQ(dm->cds_bxdl->RecordCount(), 3);
    // expiry at 0 days: ends today or earlier
    exec(QStringLiteral("update bxdl set jbrq = '20000101' where bdhm = 'BD2612000003'"));
    list->dph_edit->setText(QStringLiteral("NOSUCHVIN")); // the VIN does not narrow the expiring list
    // With 0 days just the policy moved to the year 2000 qualifies. The chassis number matches no
    // policy, so a list that applied it would come back empty.
    list->dqts_edit->setText(QStringLiteral("0"));
    list->expiringClick();
    EXPECT_EQ(dm->cds_bxdl->RecordCount(), 1);
    // Both filters are cleared before searching again; the chassis number that matches nothing
    // could otherwise empty the normal list.
    list->dph_edit->clear();
    list->dqts_edit->clear();
    list->searchClick();
    // deletion: confirmed and settled are refused, an unconfirmed one goes with its rebate receipts
    for (const char* bdhm : {"BD2612000001", "BD2612000003"}) {
        ASSERT_TRUE(dm->cds_bxdl->Locate(QStringLiteral("bdhm"), QLatin1String(bdhm)));
        dialogs().expectInfo(S("该保单已确认不能删除。"));
        list->deleteClick();
    }
    // The receipt carries the policy number in pzh and no contract number, so the deletion has to
    // find it through the policy.
    exec(S("insert into htsk (zyh, jxsh, htbh, pzh, zy, fklb, je, zcje, skr) values ('S9', '100001', '', "
           "'BD2612000002', 'LSGPC52U0DF000606', '保险返还', 0, 100, '李娜')"));
    ASSERT_TRUE(dm->cds_bxdl->Locate(QStringLiteral("bdhm"), QStringLiteral("BD2612000002")));
    dialogs().expectAnswer(S("提示"), S("确认要删除该保险信息吗？"), true);
    list->deleteClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from bxdl where bdhm = 'BD2612000002'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from htsk where zyh = 'S9'")), 0);
    // statistics from the results page switch to the daily page
    list->statisticsClick();
    EXPECT_EQ(list->currentPage(), Tbxdlf::ByDay);
    EXPECT_EQ(dm->cds_bxtj->RecordCount(), 2);
    // Switching the tab refills the same dataset cds_bxtj, now with a row per insurer, so its
    // contents depend on the page shown last.
    list->Tabs->setCurrentIndex(Tbxdlf::ByInsurer);
    EXPECT_EQ(dm->cds_bxtj->RecordCount(), 2);
    EXPECT_EQ(PolicyText(dm->cds_bxtj, "cbgs"), S("东岳示范保险"));
    // text messages: only eleven characters from "13"
    list->Tabs->setCurrentIndex(Tbxdlf::Results);
    exec(QStringLiteral("update bxdl set lxdh = '15900000002' where bdhm = 'BD2612000001'"));
    list->searchClick();
    // Closed first, so that the numbers read below can only come from this click.
    dm->cds_phone->Close();
    dialogs().expectInfo(S("该功能尚未提供。")); // the dialog is not registered here
    list->messageClick();
    QStringList phones;
    for (dm->cds_phone->First(); !dm->cds_phone->Eof(); dm->cds_phone->Next())
        phones << PolicyText(dm->cds_phone, "phone");
    // Two policies remain after the deletion. One was just given a number starting with 159 and
    // drops out, which leaves the other.
    EXPECT_EQ(phones, QStringList{QStringLiteral("13700000005")});
    delete list;
}

TEST_P(InsuranceOnEveryBackend, ClaimsAreNumberedPerPolicyAndKeepTheTotal) {
    Tbxdlf* list = openList();
    ASSERT_TRUE(dm->cds_bxdl->Locate(QStringLiteral("bdhm"), QStringLiteral("BD2612000002")));
    dialogs().expectModal(QStringLiteral("bxnrf"), [&](QDialog& d) {
        auto& form = static_cast<Tbxnrf&>(d);
        form.Pages->setCurrentIndex(1);
        EXPECT_TRUE(dm2->cds_sglp->IsEmpty());
        dialogs().expectModal(QStringLiteral("sglpnrf"), [&](QDialog& c) {
            auto& claim = static_cast<Tsglpnrf&>(c);
            // Each pair holds a message and the field to fill once it has appeared. The null entry
            // ends the chain: after the refusal of zero the amount is set separately.
            const std::pair<const char*, const char*> refusals[] = {
                {"出险日期不能为空", "cxrq"}, {"赔付金额不能为空", "pfje"}, {"赔付金额不能为零", nullptr}};
            SetPolicyText(dm2->cds_sglp, "pfje", QString());
            for (const auto& [message, next] : refusals) {
                dialogs().expectInfo(S(message));
                claim.saveClick();
                // The date gets a valid day, while the amount gets "0" on purpose: it passes the
                // check for empty and runs into the one for zero.
                if (next) SetPolicyText(dm2->cds_sglp, next, QString::fromLatin1(next) == QLatin1String("cxrq") ? QStringLiteral("20261216") : QStringLiteral("0"));
            }
            // A negative amount is accepted; the refusals cover just empty and zero.
            SetPolicyText(dm2->cds_sglp, "pfje", QStringLiteral("-300"));
            dialogs().expectInfo(S("事故理赔信息保存成功。"));
            claim.saveClick();
        });
        form.addClaim();
        EXPECT_EQ(dm2->cds_sglp->RecordCount(), 1);
        EXPECT_EQ(PolicyText(dm2->cds_sglp, "bh"), QStringLiteral("1"));
        dialogs().expectInfo(S("事故理赔信息删除成功。"));
        // The claim is deleted after it was counted, so the policy's total must be worked out
        // again on deletion too and not only on saving.
        form.deleteClaim();
        d.reject();
    });
    list->openClick();
    EXPECT_EQ(policy("ljpfje", "BD2612000002"), QString()); // the sum over no claims
    // another policy's claims go on from its own highest number
    EXPECT_EQ(count(QStringLiteral("select max(bh) from sglp where bdhm = 'BD2612000001'")), 2);
    delete list;
}

// TEST_P bodies run only when their suite is instantiated, so a new parameterised suite needs its
// own line here.
TARVIK_ON_EVERY_BACKEND(InsuranceOnEveryBackend);
TARVIK_ON_EVERY_BACKEND(InsuranceOverSocket);

} // namespace
