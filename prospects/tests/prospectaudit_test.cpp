// The audit list, the assignment and the follow-up audit on the demo database: which prospects
// wait for an audit, duplicate mobiles, the audit handed to the editor, and reassignments that
// write the marked prospects only, all of them or none.

#include "core/datam.h"
#include "core/pub.h"
#include "platform/ui/dbcontrols.h"
#include "prospects/gkjdfp.h"
#include "prospects/gkjdnrsh.h"
#include "prospects/gkjdsh.h"
#include "prospects/tests/prospectsfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Walks the whole dataset and leaves it at the end, so a test must Locate its prospect again
// afterwards. The numbers are sorted, which keeps the comparison independent of the order of the
// search.
std::string numbersOf(ClientDataSet* ds) {
    QStringList out;
    for (ds->First(); !ds->Eof(); ds->Next())
        out << ds->FieldByName(QStringLiteral("zyh")).AsString().trimmed();
    out.sort();
    return out.join(QLatin1Char(' ')).toStdString();
}

class ProspectAudit : public ProspectsTest {
  protected:
    // Every demo prospect and follow-up audited, so that a test sets up exactly what waits.
    void auditEverything() {
        exec(QStringLiteral("update jxs_gkjd set qrr = '李娜', qrsj = '20261201120000';"
                            "update jxs_gkjdnr set qrr = '李娜', qrsj = '20261201120000'"));
    }
    // The time is fixed at 15 December 2026, and an empty auditor makes the follow-up one that
    // waits. The first arg call fills %1 and %2 together, the next ones the lowest number left, so
    // their order must stay.
    void followUp(const QString& dealer, const QString& zyh, int bh, const QString& auditor) {
        exec(QStringLiteral("insert into jxs_gkjdnr (jxsh, zyh, bh, gjsj, qrr) values ('%1', '%2', %3, "
                            "'20261215100000', '%4')")
                 .arg(dealer, zyh)
                 .arg(bh)
                 .arg(auditor));
    }
};

} // namespace

TEST_F(ProspectAudit, TheAuditBoxesChooseBetweenNewProspectsAndUnauditedFollowUps) {
    auditEverything();
    // 01: audited, an unaudited follow-up, followed up; 04: the same but never counted (gjcs 0);
    // 06: not audited; 07: audited, the unaudited follow-up belongs to another dealer.
    followUp(QStringLiteral("100001"), QStringLiteral("G261200001"), 9, QString());
    followUp(QStringLiteral("100001"), QStringLiteral("G261200004"), 9, QString());
    exec(QStringLiteral("update jxs_gkjd set gjcs = 0 where zyh = 'G261200004';"
                        "update jxs_gkjd set qrr = '' where zyh = 'G261200006'"));
    // Carries the number of a prospect of dealer 100001 but another dealer code, so a join on zyh
    // alone would wrongly list G261200007.
    followUp(QStringLiteral("999999"), QStringLiteral("G261200007"), 9, QString());
    Tgkjdshf form;
    struct Case {
        bool fresh, followUps;
        const char* expected;
    };
    // Two ticks add up: both ticked gives the prospects of either condition. No tick means no
    // filter by audit, so all seven appear and not none.
    const Case cases[] = {
        {true, true, "G261200001 G261200006"},
        {false, true, "G261200001"},
        {true, false, "G261200006"},
        {false, false, "G261200001 G261200002 G261200003 G261200004 G261200005 G261200006 G261200007"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.fresh).arg(c.followUps).toStdString());
        form.NewUnauditedBox->setChecked(c.fresh);
        form.FollowUpUnauditedBox->setChecked(c.followUps);
        ASSERT_TRUE(form.SearchAction->run());
        EXPECT_EQ(numbersOf(dm->cds_gkjd), c.expected);
    }
    // Checked after the last case, both boxes off, so the label has to agree with the seven
    // prospects listed.
    EXPECT_EQ(form.countLabel()->text(), QStringLiteral("共检索到【 7 】份客户接待纪录"));
    // The boxes are still off from the last case, so the outcome is the only filter that narrows
    // the seven to two.
    form.OutcomeBox->setCurrentText(QStringLiteral("已成交"));
    form.SearchAction->run();
    EXPECT_EQ(numbersOf(dm->cds_gkjd), "G261200002 G261200003");
}

TEST_F(ProspectAudit, DuplicatesAreMobilesTwiceInsideTheRangeWithAllTheirProspects) {
    // The added prospect is dated 20 November, so the second mobile occurs twice in the table but
    // only once inside the December range.
    exec(QStringLiteral("update jxs_gkjd set lxdh = '13911112222' where zyh in ('G261200001', 'G261200004', "
                        "'G261100001');"
                        "update jxs_gkjd set lxdh = '13933334444' where zyh = 'G261200006';"
                        "insert into jxs_gkjd (jxsh, zyh, jqrq, lxdh, czy) values ('100001', 'G261100099', "
                        "'20261120', '13933334444', '张伟')"));
    Tgkjdshf form;
    ASSERT_TRUE(form.DuplicatesAction->run());
    // 13911112222 twice in December, so its November prospect comes too; 13933334444 once only.
    EXPECT_EQ(numbersOf(dm->cds_gkjd), "G261100001 G261200001 G261200004");
}

TEST_F(ProspectAudit, AuditingHandsTheProspectToTheEditorAndWritesThatProspectOnly) {
    Tgkjdshf form;
    form.SearchAction->run();
    // The audit works on the current row of the list, so the prospect has to be located first.
    ASSERT_TRUE(dm->cds_gkjd->Locate(QStringLiteral("zyh"), QStringLiteral("G261200004")));
    dialogs().expectModal(QStringLiteral("Tgkjdxjf"), [](QDialog& d) {
        auto& editor = dynamic_cast<FakeForm&>(d);
        // The list form presses the editor's audit button itself; the user only has to save.
        EXPECT_EQ(editor.pressed, QStringList({"审核"}));
        EXPECT_TRUE(editor.buttonEnabled(QStringLiteral("保存")));
        EXPECT_TRUE(editor.levelReadOnly());
        // What the editor's audit saves: the auditor on the loaded prospect.
        ClientDataSet* xj = dm->cds_gkjdxj;
        // The fake editor saves nothing by itself, so the callback writes what a real audit would.
        xj->FieldByName(QStringLiteral("qrr")).SetAsString(OperatorName);
        xj->FieldByName(QStringLiteral("qrsj")).SetAsString(QStringLiteral("20261217100000"));
        xj->Post();
        // Zero is the number of errors tolerated, and the answer is the number that occurred.
        EXPECT_EQ(xj->ApplyUpdates(0), 0);
        d.accept();
    });
    form.AuditAction->run();
    // No demo prospect has an auditor at the start, so a count of one proves that no other row was
    // touched.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxs_gkjd where coalesce(qrr, '') <> ''")), 1);
    EXPECT_EQ(text(QStringLiteral("select qrr from jxs_gkjd where zyh = 'G261200004'")),
              QStringLiteral("管理员"));

    // Located again, as the audit may have refreshed the list and moved the cursor.
    dm->cds_gkjd->Locate(QStringLiteral("zyh"), QStringLiteral("G261200004"));
    // Only a message is queued and no editor: a second audit must be refused before anything
    // opens.
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("该潜在客户信息已经审核."));
    form.AuditAction->run();

    // A prospect with a contract opens with saving disabled; opening an audited one offers the withdrawal.
    dm->cds_gkjd->Locate(QStringLiteral("zyh"), QStringLiteral("G261200002"));
    dialogs().expectModal(QStringLiteral("Tgkjdxjf"), [](QDialog& d) {
        EXPECT_FALSE(dynamic_cast<FakeForm&>(d).buttonEnabled(QStringLiteral("保存")));
        d.reject();
    });
    form.AuditAction->run();
    dm->cds_gkjd->Locate(QStringLiteral("zyh"), QStringLiteral("G261200004"));
    dialogs().expectModal(QStringLiteral("Tgkjdxjf"), [](QDialog& d) {
        auto& editor = dynamic_cast<FakeForm&>(d);
        // Opening by double-click presses no button, in contrast to the audit action above.
        EXPECT_TRUE(editor.pressed.isEmpty());
        EXPECT_FALSE(editor.buttonEnabled(QStringLiteral("审核")));
        EXPECT_TRUE(editor.buttonEnabled(QStringLiteral("撤销审核")));
        d.reject();
    });
    // Emitting the grid's signal takes the place of a real double-click.
    form.grid()->rowDoubleClicked(0);
    EXPECT_EQ(dialogs().pending(), 0);
}

TEST_F(ProspectAudit, FollowUpAuditListsTheProspectsUnauditedFollowUpsAndOpensThem) {
    // Moves the November prospect into December so that the list finds it; its follow-ups keep
    // their dates and reach back into November.
    exec(QStringLiteral("update jxs_gkjd set jqrq = '20261205' where zyh = 'G261100001'"));
    Tgkjdshf form;
    form.NewUnauditedBox->setChecked(false);
    form.FollowUpUnauditedBox->setChecked(false);
    form.SearchAction->run();
    ASSERT_TRUE(dm->cds_gkjd->Locate(QStringLiteral("zyh"), QStringLiteral("G261100001")));
    // Loads the follow-ups of the prospect that is current in the list, already limited to
    // unaudited ones of the month; the loop below runs without a search.
    Tgkjdnrshf followUps;
    QStringList unaudited;
    for (dm->cds_gkjdgj->First(); !dm->cds_gkjdgj->Eof(); dm->cds_gkjdgj->Next()) {
        EXPECT_TRUE(dm->cds_gkjdgj->FieldByName(QStringLiteral("qrr")).AsString().trimmed().isEmpty());
        // Comparing as text is right here, because the times are digits of fixed width with the
        // year first.
        EXPECT_GE(dm->cds_gkjdgj->FieldByName(QStringLiteral("gjsj")).AsString(), QStringLiteral("20261201"));
        unaudited << dm->cds_gkjdgj->FieldByName(QStringLiteral("bh")).AsString();
    }
    // The expected number is counted in the table itself, so the test holds if the demo data gets
    // more follow-ups.
    EXPECT_EQ(unaudited.size(),
              count(QStringLiteral("select count(*) from jxs_gkjdnr where zyh = 'G261100001' and "
                                   "gjsj >= '20261201' and coalesce(qrr, '') = ''")));
    // Box and start date both have to be widened, since the follow-up wanted below is audited and
    // lies in November.
    followUps.UnauditedBox->setChecked(false);
    followUps.Dates.from->setValue(QStringLiteral("20261101"));
    followUps.SearchClick();
    ASSERT_TRUE(dm->cds_gkjdgj->Locate(QStringLiteral("bh"), 1)); // audited in November
    dialogs().expectModal(QStringLiteral("Tgkjdgjf"), [](QDialog& d) {
        // An audited follow-up can be looked at but not saved, although its row is already in edit
        // state when the editor opens.
        EXPECT_FALSE(dynamic_cast<FakeForm&>(d).buttonEnabled(QStringLiteral("保存")));
        EXPECT_EQ(dm->cds_gkjdgj->State(), dsEdit);
        d.reject();
    });
    followUps.OpenClick();
    EXPECT_EQ(dialogs().pending(), 0);
}

TEST_F(ProspectAudit, AssignmentMovesTheMarkedProspectsOnly) {
    Tgkjdfpf form;
    form.SearchClick();
    // The search leaves out the two closed deals, G261200002 and G261200003, which the audit list
    // does show.
    EXPECT_EQ(numbersOf(form.cds_gkjd), "G261200001 G261200004 G261200006 G261200007");
    EXPECT_EQ(form.CountLabel->text(), QStringLiteral("共检索到【 4 】份客户接待纪录"));
    for (const char* zyh : {"G261200001", "G261200004", "G261200006"}) {
        // ToggleMark acts on the current row, so each prospect is located before it is marked.
        form.cds_gkjd->Locate(QStringLiteral("zyh"), QString::fromLatin1(zyh));
        form.ToggleMark();
        EXPECT_TRUE(form.isMarked());
    }
    // The cursor still stands on G261200006, the last one located, so G261200001 and G261200004
    // stay marked.
    form.ToggleMark(); // a second double-click unmarks
    EXPECT_FALSE(form.isMarked());

    // Without a name the form stops at once and does not ask for confirmation.
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("请输入新销售员。"));
    form.ConfirmClick();
    form.NewSalespersonBox->setEditText(QStringLiteral("没有这个人"));
    // An unknown name is noticed only after the question is answered with yes, so two dialogs must
    // be queued in this order.
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("确认要重新分配潜在客户吗？"), mbYes);
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("新销售员输入有误，请重新输入。"));
    form.ConfirmClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxs_gkjd where czy = '李娜'")), 0);

    form.NewSalespersonBox->setEditText(QStringLiteral("李娜"));
    // Answering no must end it there, with no write and no further message.
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("确认要重新分配潜在客户吗？"), mbNo);
    form.ConfirmClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxs_gkjd where czy = '李娜'")), 0);
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("确认要重新分配潜在客户吗？"), mbYes);
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("重新分配潜在客户成功"));
    form.ConfirmClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The code 800002 has to change together with the name, and the outcome has to stay as it was.
    EXPECT_EQ(count(QStringLiteral(
                  "select count(*) from jxs_gkjd where czy = '李娜' and czydm = '800002' and zyh in "
                  "('G261200001', 'G261200004') and zhjg = '待定'")),
              2);
    // The same count without the other conditions: G261200006, unmarked above, was not moved
    // along.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxs_gkjd where czy = '李娜'")), 2);
}

TEST_F(ProspectAudit, AssignmentWritesAllMarkedProspectsOrNone) {
    Tgkjdfpf form;
    form.SearchClick();
    // Marks every prospect the search found; the loop confirms the four through isMarked() and not
    // through the box.
    form.AllBox->setChecked(true);
    QStringList marked;
    for (form.cds_gkjd->First(); !form.cds_gkjd->Eof(); form.cds_gkjd->Next())
        if (form.isMarked()) marked << form.cds_gkjd->FieldByName(QStringLiteral("zyh")).AsString().trimmed();
    EXPECT_EQ(marked.size(), 4);
    // The database refuses the last of them: the others keep their salesperson.
    exec(QStringLiteral("create trigger refuse_g7 before update on jxs_gkjd when new.zyh = 'G261200007' "
                        "begin select raise(abort, 'refused'); end"));
    form.NewSalespersonBox->setEditText(QStringLiteral("李娜"));
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("确认要重新分配潜在客户吗？"), mbYes);
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("重新分配潜在客户失败，请重新分配"));
    form.ConfirmClick();
    // Written one by one without a common transaction, the three accepted prospects would already
    // belong to 李娜 here.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxs_gkjd where czy = '李娜'")), 0);
}

TEST_F(SalespersonTest, TheAuditListKeepsToVisibleSalespeopleUnlessAdvisersShare) {
    // Gives the operator 800001 one function right and sets QKSHGX to 0, the state in which the
    // list is restricted to certain salespeople.
    exec(QStringLiteral("insert into czygn_jxs (bmdm, czydm, gndm) values ('100001', '800001', 'B010301');"
                        "update jxs_cssz set mc = '0' where bh = 'QKSHGX'"));
    Tgkjdshf form;
    form.NewUnauditedBox->setChecked(false);
    form.FollowUpUnauditedBox->setChecked(false);
    form.SearchAction->run();
    // Three of the seven prospects are missing, G261200002, G261200005 and G261200006, although
    // both audit boxes are off.
    EXPECT_EQ(numbersOf(dm->cds_gkjd), "G261200001 G261200003 G261200004 G261200007");
    // Only the setting changes; form and operator stay the same. The seven rows therefore show
    // that the setting is read at each search and not once when the form is created.
    exec(QStringLiteral("update jxs_cssz set mc = '1' where bh = 'QKSHGX'"));
    form.SearchAction->run();
    EXPECT_EQ(dm->cds_gkjd->RecordCount(), 7);
}
