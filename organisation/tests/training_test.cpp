// Training: the applications of the day with their tabs, only the creator voiding, restoring and
// deleting; the editor's month list, the staff member found by a typed code or name or chosen in
// the selector, the upload's checks and the dealer's next number from the server (both backends);
// the training notices addressed to the dealer, their document, and the attendance receipt: the
// empty placeholder replaced, a person named twice once, the attendance counted once however often
// the receipt is uploaded.
#include "core/datam.h"
#include "core/pub.h"
#include "organisation/orgexchange.h"
#include "organisation/orgsql.h"
#include "organisation/pxsqd.h"
#include "organisation/pxyw.h"
#include "organisation/slct.h"
#include "organisation/tests/downloadprograms.h"
#include "organisation/tests/exchangefixture.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "testing/injectfailure.h"
#include "testing/loggedintransport.h"
#include "testing/otherworkstation.h"
#include "testing/testparams.h"

#include <QAction>
#include <QLabel>
#include <QTabBar>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Seeds the applications that the Training cases share. Three rows belong to dealer 100001 and to
// the test's day, 17 December 2026; the other two exist only to be left out of the list.
// TrainingOnEveryBackend reuses the same rows over a socket connection, so a change to them
// reaches the parameterised cases as well.
class Training : public ExchangeTest {
  protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        // Each row stands for one case: 张伟 (4) is active and the operator's own, 李娜 (5) was
        // created by operator 000009, 王芳 (6) is already void, 赵磊 (3) is dated a day earlier, and
        // number 9 belongs to dealer 100002. The highest number of dealer 100001 is therefore 6,
        // and the cases that expect 7, 8 or 9 count on from there.
        exec(S("delete from pxsqd; insert into pxsqd (fwzh, bh, rq, yf, xm, xb, csrq, whcd, zw, pxxm, czydm, "
               "czymc, zt) values "
               "('100001', 4, '20261217', '202612', '张伟', '男', '19920315', '本科', '销售顾问', '销售顾问 "
               "业务接待管理', "
               "'000001', '管理员', '1'), "
               "('100001', 5, '20261217', '202612', '李娜', '女', '19880702', '本科', '销售经理', '销售经理 "
               "经销商经营管理', "
               "'000009', '别人', '1'), "
               "('100001', 6, '20261217', '202612', '王芳', '女', '19950910', '大专', '销售顾问', '销售顾问 "
               "业务接待管理', "
               "'000001', '管理员', '0'), "
               "('100001', 3, '20261216', '202612', '赵磊', '男', '19900101', '本科', '销售顾问', '销售顾问 "
               "业务接待管理', "
               "'000001', '管理员', '2'), "
               "('100002', 9, '20261217', '202612', '别家', '男', '19900101', '本科', '销售顾问', '销售顾问 "
               "业务接待管理', "
               "'000001', '管理员', '1')"));
    }
    static QStringList names() { return column(dm->pxsqdtmp_cds, "xm"); }
    // The script is registered before the action runs, because the editor is modal and must find
    // its handler waiting when it opens. The cast relies on the dialog named pxsqd being a Tpxsqd.
    void edit(FormAction* action, const std::function<void(Tpxsqd&)>& script) {
        dialogs().expectModal(S("pxsqd"), [&](QDialog& d) { script(static_cast<Tpxsqd&>(d)); });
        action->run();
    }
    // Reads the table itself and not the client's data set, so it shows what reached the server.
    // The name has to be unique for the dealer: where a case leaves two rows for 张伟, it uses
    // count(*) and max(bh) instead.
    QString application(const char* column, const char* name) {
        return text(S("select %1 from pxsqd where fwzh = '100001' and xm = '%2'")
                        .arg(QLatin1String(column), S(name)));
    }
};

using TrainingOnEveryBackend = OnBackend<OverSocket<Training>>;

// Seeds four notices, of which dealer 100001 should see two: P3 has a receipt row of the dealer
// but status 0, and P4 is addressed to dealer 100002 alone.
class TrainingNotices : public ExchangeTest {
  protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        // P1 begins with 10 attending and 1 on leave. Its receipt row for dealer 100001 has no
        // name and status 0: this is the placeholder, which is already counted as one of the 10,
        // so naming n people changes the figure by n - 1. The row of 100002 in the same notice
        // shows whether an upload touches another dealer's people.
        exec(S("delete from pxywml; delete from pxywnr;"
               "insert into pxywml (bh, tzbh, rq, tzbt, zt, url, sdrs, qjrs) values "
               "('P1', 'PX-1', '20261212', '销售顾问培训', '1', '/px/a.pdf', 10, 1), "
               "('P2', 'PX-2', '20261205', '经理培训', '2', '', 5, 0), "
               "('P3', 'PX-3', '20261206', '撤回的培训', '0', '', 0, 0), "
               "('P4', 'PX-4', '20261207', '别家的培训', '1', '', 0, 0);"
               "insert into pxywnr (bh, fwzh, xh, xm, hzzt) values ('P1', '100001', 1, null, '0'), "
               "('P1', '100002', 1, '别家人', '1'), ('P2', '100001', 1, '李娜', '1'), ('P3', '100001', 1, "
               "null, '0'), "
               "('P4', '100002', 1, null, '0')"));
    }
    // The selector's staff member by code, as the operator picks it.
    void pick(const char* code) {
        // Has to be called before AddPerson is triggered, since the selector is modal. The code is
        // captured by value because the lambda runs later, after pick() has returned. A failed
        // ASSERT_TRUE leaves just the lambda, so the selector is then not accepted.
        dialogs().expectModal(S("slct"), [code](QDialog& d) {
            ASSERT_TRUE(moveTo(dm->zg_cds, "zydm", S(code)));
            d.accept();
        });
    }
    // Asks the server for one column of the notice, so the counts compared are the stored ones and
    // not those held by the open form.
    QString notice(const char* column, const char* bh) {
        return text(S("select %1 from pxywml where bh = '%2'").arg(QLatin1String(column), QLatin1String(bh)));
    }
};

using TrainingNoticesOnEveryBackend = OnBackend<OverSocket<TrainingNotices>>;

} // namespace

TEST_F(Training, TheDaysApplicationsAndOnlyTheCreatorChangesOne) {
    Tpxsqdgl list;
    list.show();
    EXPECT_EQ(list.rq1_dtp->value(), S("20261217"));
    // 赵磊 is missing because of his date, 别家 because of the dealer; the void 王芳 is still here since
    // the first tab does not filter by status.
    EXPECT_EQ(names(), (QStringList{S("张伟"), S("李娜"), S("王芳")})) << "today's, the dealer's";
    list.Tabs->setCurrentIndex(1);
    EXPECT_EQ(names(), (QStringList{S("张伟"), S("李娜")}));
    EXPECT_TRUE(list.VoidAction->isEnabled());
    EXPECT_FALSE(list.RestoreAction->isEnabled());
    // 李娜's row carries the creator code 000009, so voiding it must end in the warning, and the
    // status read back below must still be 1.
    ASSERT_TRUE(moveTo(dm->pxsqdtmp_cds, "xm", S("李娜")));
    dialogs().expect(S("警告信息"), S("对不起，您不能操作其他操作员的报告单！                    "));
    list.VoidAction->run();
    EXPECT_EQ(application("zt", "李娜"), S("1"));
    ASSERT_TRUE(moveTo(dm->pxsqdtmp_cds, "xm", S("张伟")));
    list.VoidAction->run();
    EXPECT_EQ(application("zt", "张伟"), S("0"));
    // The tab of void applications: 张伟 joins 王芳 here because the step before set his status to 0.
    // The rest of the case depends on that order.
    list.Tabs->setCurrentIndex(3);
    EXPECT_EQ(names(), (QStringList{S("张伟"), S("王芳")}));
    ASSERT_TRUE(moveTo(dm->pxsqdtmp_cds, "xm", S("王芳")));
    list.RestoreAction->run();
    EXPECT_EQ(application("zt", "王芳"), S("1"));
    ASSERT_TRUE(moveTo(dm->pxsqdtmp_cds, "xm", S("张伟")));
    // The expected question is answered with yes, and has to be registered before DeleteAction
    // asks it.
    dialogs().expectAnswer(S("警告信息"), S("确认要删除选中的报告单吗？                "), true);
    list.DeleteAction->run();
    // Counted over the whole table: the row must be gone, not merely marked with another status.
    EXPECT_EQ(count(S("select count(*) from pxsqd where xm = '张伟'")), 0);
}

TEST_F(Training, TheMonthsOfANewApplicationRunToDecember) {
    // December is the shortest list, with the current month alone; from 5 November there are two,
    // 202611 and 202612. No month of the following year is offered.
    const struct {
        const char* today;
        QStringList months;
    } cases[] = {
        {"20261217", {S("202612")}},
        {"20261105", {S("202611"), S("202612")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.today);
        EXPECT_EQ(TrainingMonths(S(c.today)), c.months);
    }
}

TEST_F(Training, ATypedCodeOrNameFindsTheStaffMemberAndTheUploadIsChecked) {
    Tpxsqdgl list;
    list.show();
    edit(list.NewAction, [&](Tpxsqd& e) {
        ClientDataSet* ds = dm->pxsqdtmp_cds;
        // The test's day lies in December, so the box offers 202612 and nothing else.
        EXPECT_EQ(e.yf_cmb->count(), 1);
        EXPECT_EQ(OrgText(ds, "rq"), S("20261217"));
        EXPECT_EQ(OrgText(ds, "czydm"), OperatorCode.trimmed());
        struct Case {
            const char* typed;
            const char *name, *sex, *birth, *position;
        };
        // The order matters: when the unknown name is typed, the record still holds 李娜's sex,
        // birth date and position, so finding them empty shows that a failed search clears the
        // earlier values.
        const Case cases[] = {
            {"800003", "王芳", "女", "19950910", "销售顾问"}, // a code becomes the name
            {"李娜", "李娜", "女", "19880702", "销售经理"},
            {"无此人", "", "", "", ""}, // nobody: all five empty
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            type(e.xm_edt, S(c.typed));
            EXPECT_EQ(OrgText(ds, "xm"), S(c.name));
            EXPECT_EQ(OrgText(ds, "xb"), S(c.sex));
            EXPECT_EQ(OrgText(ds, "csrq"), S(c.birth));
            EXPECT_EQ(OrgText(ds, "zw"), S(c.position));
        }
        // The selector fills the same boxes.
        dialogs().expectModal(S("slct"), [](QDialog& d) {
            ASSERT_TRUE(moveTo(dm->zg_cds, "zydm", S("800001")));
            d.accept();
        });
        // The last typed name left the boxes empty, so the values checked next can only come from
        // the selector.
        e.PickAction->run();
        EXPECT_EQ(OrgText(ds, "xm"), S("张伟"));
        EXPECT_EQ(OrgText(ds, "csrq"), S("19920315"));
        dialogs().expect(S("出错信息"), S("单据信息不完整，请修改。       "));
        // The failed check leaves the editor open with its record, which is why the two missing
        // fields can be filled in and the same upload run again.
        e.UploadAction->run(); // no course, no month
        PutText(ds, "pxxm", S("销售顾问 业务接待管理"));
        PutText(ds, "yf", S("202612"));
        dialogs().expect(S("提示信息"), S("数据保存成功。           "));
        e.UploadAction->run();
    });
    // The seeded row number 4 and the new one: NewAction adds an application even if the same
    // person already has one.
    EXPECT_EQ(count(S("select count(*) from pxsqd where fwzh = '100001' and xm = '张伟'")), 2);
    // 6 was the dealer's highest number, so the new one is 7. The 9 of dealer 100002 plays no
    // part, as numbers run separately for each dealer.
    EXPECT_EQ(text(S("select max(bh) from pxsqd where fwzh = '100001'")), S("7"))
        << "the dealer's next number";
}

TEST_P(TrainingOnEveryBackend, EveryUploadTakesTheDealersNextNumberReservedOnTheServer) {
    Tpxsqdgl list;
    list.show();
    ASSERT_TRUE(moveTo(dm->pxsqdtmp_cds, "xm", S("张伟")));
    // Another workstation reserves the next number first.
    OtherWorkstation other(client().server());
    // Takes number 7 on the server after this client has loaded its list. A client that worked out
    // the next number from its own rows would also arrive at 7 and collide.
    const QString taken = other.run(S("exec sp_getpxsqbh '100001'"));
    edit(list.OpenAction, [&](Tpxsqd& e) {
        // Some change is needed before each upload, because an unchanged application is turned
        // away without drawing a number.
        PutText(dm->pxsqdtmp_cds, "memo", S("再次上传"));
        dialogs().expect(S("提示信息"), S("数据保存成功。           "));
        e.UploadAction->run();
        EXPECT_EQ(OrgText(dm->pxsqdtmp_cds, "bh"), S("8")) << "7 went to the other workstation";
        PutText(dm->pxsqdtmp_cds, "memo", S("第三次"));
        dialogs().expect(S("提示信息"), S("数据保存成功。           "));
        e.UploadAction->run();
    });
    // The application was renumbered from 4 to 8 and then to 9: each upload of an opened
    // application draws a fresh number.
    EXPECT_EQ(application("bh", "张伟"), S("9"));
    (void)taken;
}

// An application without changes is told so before its values are checked, and so is one just
// uploaded: its second upload draws no number and writes nothing. The editor stays open.
TEST_F(Training, NothingToUploadIsToldBeforeTheChecksAndAfterAnUpload) {
    const QString nothing = S("没有数据需要保存。                    ");
    // The row has no course (pxxm), so it would fail the completeness check. That makes the order
    // of the two checks visible: unchanged, it must give the "nothing to save" warning and not the
    // error.
    exec(S("insert into pxsqd (fwzh, bh, rq, yf, xm, xb, csrq, whcd, zw, czydm, czymc, zt) values "
           "('100001', 8, '20261217', '202612', '钱七', '男', '19900101', '本科', '销售顾问', '000001', "
           "'管理员', '1')"));
    Tpxsqdgl list;
    list.show();
    ASSERT_TRUE(moveTo(dm->pxsqdtmp_cds, "xm", S("钱七")));
    edit(list.OpenAction, [&](Tpxsqd& e) {
        ClientDataSet* ds = dm->pxsqdtmp_cds;
        dialogs().expect(S("警告信息"), nothing);
        e.UploadAction->run(); // unchanged, though its course is missing
        PutText(ds, "memo", S("补报"));
        // The memo is now a pending change, so the upload gets past the first check and stops at
        // the missing course.
        dialogs().expect(S("出错信息"), S("单据信息不完整，请修改。       "));
        e.UploadAction->run();
        PutText(ds, "pxxm", S("销售顾问 业务接待管理"));
        dialogs().expect(S("提示信息"), S("数据保存成功。           "));
        e.UploadAction->run();
        // Remembered instead of being written as a fixed figure, since the case is about the
        // second upload leaving the number alone, whatever it is.
        const QString number = OrgText(ds, "bh");
        EXPECT_TRUE(e.isVisible()) << "the editor stays open";
        dialogs().expect(S("警告信息"), nothing);
        e.UploadAction->run();
        EXPECT_EQ(OrgText(ds, "bh"), number) << "no number drawn for nothing";
        EXPECT_EQ(application("bh", "钱七"), number);
    });
    EXPECT_EQ(application("memo", "钱七"), S("补报"));
    // Still one row, so uploading the opened application replaced it under its new number and did
    // not add a copy.
    EXPECT_EQ(count(S("select count(*) from pxsqd where fwzh = '100001' and xm = '钱七'")), 1);
}

// The dealer's next number cannot be reserved: told as a failed upload, nothing written; the next
// upload reserves one and writes the application.
TEST_P(TrainingOnEveryBackend, ANumberTheServerCannotReserveIsAFailedUpload) {
    Tpxsqdgl list;
    list.show();
    ASSERT_TRUE(moveTo(dm->pxsqdtmp_cds, "xm", S("张伟")));
    // Both events are blocked so that the reservation fails whether it has to insert its row in
    // sys_docno or update an existing one.
    for (const char* event : {"insert", "update"})
        InjectFailure(client().server(), GetParam(), event, "sys_docno");
    edit(list.OpenAction, [&](Tpxsqd& e) {
        PutText(dm->pxsqdtmp_cds, "memo", S("再次上传"));
        dialogs().expect(S("出错信息"), S("数据保存出错，请修改。            "));
        e.UploadAction->run();
        // The seeded memo is null and reads back as an empty string; the new text must not have
        // been written without a number.
        EXPECT_EQ(application("memo", "张伟"), QString());
        // Lifted while the editor is still open, so the second upload works on the same pending
        // change and nothing has to be typed again.
        for (const char* event : {"insert", "update"})
            LiftFailure(client().server(), GetParam(), event, "sys_docno");
        dialogs().expect(S("提示信息"), S("数据保存成功。           "));
        e.UploadAction->run();
    });
    EXPECT_EQ(application("memo", "张伟"), S("再次上传"));
    // 7 follows the seeded 6 directly, so the failed attempt used up no number.
    EXPECT_EQ(application("bh", "张伟"), S("7"));
}

// Supplies the backends as parameters; a TEST_P case without such an instantiation is not run.
TARVIK_ON_EVERY_BACKEND(TrainingOnEveryBackend);

TEST_F(TrainingNotices, TheDealersNoticesAndTheirDocument) {
    DownloadPrograms programs;
    Tpxywgl list;
    // The list is filled without a call to show(). P3 drops out by its status and P4 because the
    // dealer has no receipt row in it.
    EXPECT_EQ(column(dm->pxmltmp_cds, "bh"), (QStringList{S("P1"), S("P2")}));
    EXPECT_EQ(list.countLabel()->text(), S("共计单据数：2"));
    // The second tab keeps status 1, so P2 with status 2 disappears.
    list.Tabs->setCurrentIndex(1);
    EXPECT_EQ(column(dm->pxmltmp_cds, "bh"), QStringList{S("P1")});
    list.Tabs->setCurrentIndex(0);
    ASSERT_TRUE(moveTo(dm->pxmltmp_cds, "bh", S("P1")));
    list.DownloadAction->run();
    // The notice's url must arrive unchanged inside the argument that is handed to the download
    // program.
    EXPECT_EQ(programs.started(kHttpDownloadProgram, 1),
              QStringList{S("<PXR_GetFile><download></px/a.pdf>< >")});
    // P2 has an empty url, so the operator gets a message where P1 started the program.
    ASSERT_TRUE(moveTo(dm->pxmltmp_cds, "bh", S("P2")));
    dialogs().expect(S("提示信息"), S("没有通知文件。                "));
    list.DownloadAction->run();
}

TEST_F(TrainingNotices, TheReceiptReplacesThePlaceholderAndCountsEachPersonOnce) {
    Tpxywgl list;
    ASSERT_TRUE(moveTo(dm->pxmltmp_cds, "bh", S("P1")));
    list.OpenAction->run();
    // The form is reached through its shared instance, which is looked up after OpenAction and
    // checked for null before use.
    Tpxyw* form = Tpxyw::Instance();
    ASSERT_NE(form, nullptr);
    ClientDataSet* receipts = form->Receipts();
    // A list with one null string, not an empty list: there is one receipt row and it has no name.
    EXPECT_EQ(column(receipts, "xm"), QStringList{QString()}) << "the dealer's placeholder only";
    EXPECT_TRUE(form->AddPerson->isEnabled());
    pick("800001");
    form->AddPerson->trigger();
    EXPECT_EQ(column(receipts, "xm"), QStringList{S("张伟")}) << "the placeholder gave way";
    pick("800001");
    form->AddPerson->trigger();
    EXPECT_EQ(receipts->RecordCount(), 1) << "a person named twice stays once";
    pick("800002");
    form->AddPerson->trigger();
    pick("800003");
    form->AddPerson->trigger();
    ASSERT_TRUE(moveTo(receipts, "xm", S("王芳")));
    // A reason in qjyy is what makes 王芳 count as on leave; no other field is set for that.
    PutText(receipts, "qjyy", S("家中有事"));
    // Posted so that the reason is part of the data set's changes before the upload collects them.
    receipts->Post();
    dialogs().expect(S("提示信息"), S("回执信息已成功上传。           "));
    form->UploadAction->run();
    // 10 - 1 + 3 = 12: the placeholder's place is taken off and the three named people are added.
    EXPECT_EQ(notice("sdrs", "P1"), S("12")) << "three people where the placeholder was";
    // The seeded 1 plus 王芳.
    EXPECT_EQ(notice("qjrs", "P1"), S("2"));
    EXPECT_EQ(count(S("select count(*) from pxywnr where bh = 'P1' and fwzh = '100001'")), 3);
    // The case never enters a telephone number, so it must have been copied from the staff member
    // picked in the selector.
    EXPECT_EQ(text(S("select dh from pxywnr where bh = 'P1' and xm = '张伟'")), S("0571-88880011"));
    // The same receipt again adds nothing; one person removed takes one away.
    PutText(receipts, "memo", S("补充"));
    receipts->Post();
    dialogs().expect(S("提示信息"), S("回执信息已成功上传。           "));
    // The changed memo gives this upload something to write. The dealer's share was 3 and is still
    // 3, so the counts must move by 0; adding the three again would give 15.
    form->UploadAction->run();
    EXPECT_EQ(notice("sdrs", "P1"), S("12"));
    EXPECT_EQ(notice("qjrs", "P1"), S("2"));
    ASSERT_TRUE(moveTo(receipts, "xm", S("李娜")));
    dialogs().expectAnswer(S("警告信息"), S("确定要删除该名单吗？             "), true);
    form->RemovePerson->trigger();
    dialogs().expect(S("提示信息"), S("回执信息已成功上传。           "));
    form->UploadAction->run();
    // 12 - 1 = 11, as 李娜 no longer attends. She gave no reason for leave, so the number on leave
    // is not affected by her.
    EXPECT_EQ(notice("sdrs", "P1"), S("11"));
    EXPECT_EQ(count(S("select count(*) from pxywnr where bh = 'P1' and fwzh = '100002'")), 1)
        << "another dealer's";
    form->close();
}

// P2 has status 2, for which the form shows its badge and disables all three changing actions.
TEST_F(TrainingNotices, ATrainedNoticeRefusesEveryChange) {
    Tpxywgl list;
    ASSERT_TRUE(moveTo(dm->pxmltmp_cds, "bh", S("P2")));
    list.OpenAction->run();
    Tpxyw* form = Tpxyw::Instance();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->badge_lbl->text(), S("已培训"));
    EXPECT_FALSE(form->UploadAction->isEnabled());
    EXPECT_FALSE(form->AddPerson->isEnabled());
    EXPECT_FALSE(form->RemovePerson->isEnabled());
    // Triggering a disabled QAction emits nothing. No selector has been announced with pick(), so
    // one that opened would show up in the list of modals.
    form->AddPerson->trigger();
    EXPECT_EQ(dialogs().modals().size(), 0) << "no selector";
    form->close();
}

// The notice's attendance and the receipt rows are written together: a receipt row the server
// refuses half-way leaves the notice's counts and its rows as they were.
TEST_P(TrainingNoticesOnEveryBackend, ARefusedReceiptRowLeavesTheNoticeAsItWas) {
    Tpxywgl list;
    ASSERT_TRUE(moveTo(dm->pxmltmp_cds, "bh", S("P1")));
    list.OpenAction->run();
    Tpxyw* form = Tpxyw::Instance();
    ASSERT_NE(form, nullptr);
    pick("800001");
    form->AddPerson->trigger();
    pick("800002");
    form->AddPerson->trigger();
    // Set after both people have been added, so that the failure strikes during the upload, when
    // their rows are inserted.
    InjectFailure(client().server(), GetParam(), "insert", "pxywnr");
    dialogs().setLenient(true); // the server's own refusal is shown first
    form->UploadAction->run();
    // In lenient mode the dialogs are not announced beforehand, so the message is looked for
    // afterwards among the texts shown.
    EXPECT_TRUE(dialogs().texts().contains(S("数据保存出错，请修改。            ")));
    // Had the notice been written on its own, it would now say 10 - 1 + 2 = 11.
    EXPECT_EQ(notice("sdrs", "P1"), S("10"));
    EXPECT_EQ(notice("qjrs", "P1"), S("1"));
    EXPECT_EQ(count(S("select count(*) from pxywnr where bh = 'P1' and fwzh = '100001'")), 1)
        << "the placeholder stays";
    EXPECT_EQ(count(S("select count(*) from pxywnr where bh = 'P1' and xm = '张伟'")), 0);
    // The two people are still pending in the form after the refused upload, so they are dropped
    // before it closes.
    form->discardEdits();
    form->close();
}

// Two dealers upload their receipts to one notice at once: the other dealer's people are counted
// on the server between this one's read and its upload, and both counts stay.
TEST_P(TrainingNoticesOnEveryBackend, ReceiptsOfTwoDealersUploadedAtOnceBothCount) {
    Tpxywgl list;
    ASSERT_TRUE(moveTo(dm->pxmltmp_cds, "bh", S("P1")));
    list.OpenAction->run();
    Tpxyw* form = Tpxyw::Instance();
    ASSERT_NE(form, nullptr);
    ClientDataSet* receipts = form->Receipts();
    pick("800001");
    form->AddPerson->trigger();
    pick("800002");
    form->AddPerson->trigger();
    ASSERT_TRUE(moveTo(receipts, "xm", S("李娜")));
    PutText(receipts, "qjyy", S("出差"));
    receipts->Post();
    // The other dealer's upload: three more attending, one of them on leave.
    exec(S("update pxywml set sdrs = sdrs + 3, qjrs = qjrs + 1 where bh = 'P1'"));
    dialogs().expect(S("提示信息"), S("回执信息已成功上传。           "));
    form->UploadAction->run();
    // 13 - 1 + 2 = 14. An upload that wrote a total based on the figure it had read would store 11
    // and lose the other dealer's three, so the change has to be applied to the server's current
    // value.
    EXPECT_EQ(notice("sdrs", "P1"), S("14")) << "10, the other dealer's 3, this one's 2 where the placeholder was";
    // 1 seeded, 1 from the other dealer and 李娜, whose reason was posted above.
    EXPECT_EQ(notice("qjrs", "P1"), S("3"));
    form->close();
}

// A receipt without changes is told so before the notice and the receipt are checked, and so is
// one just uploaded: its second upload counts nobody again.
TEST_F(TrainingNotices, NothingToUploadIsToldBeforeTheChecksAndAfterAnUpload) {
    const QString nothing = S("没有数据需要保存。                    ");
    // The notice has no tzbh, so its receipt cannot pass the completeness check. As with the
    // applications, this shows which of the two checks comes first.
    exec(S(
        "insert into pxywml (bh, tzbh, rq, tzbt, zt, sdrs, qjrs) values ('P5', null, '20261213', "
        "'无编号的培训', '1', 0, 0); insert into pxywnr (bh, fwzh, xh, xm, hzzt) values ('P5', '100001', 1, "
        "null, '0')"));
    Tpxywgl list;
    ASSERT_TRUE(moveTo(dm->pxmltmp_cds, "bh", S("P5")));
    list.OpenAction->run();
    Tpxyw* form = Tpxyw::Instance();
    ASSERT_NE(form, nullptr);
    dialogs().expect(S("警告信息"), nothing);
    form->UploadAction->run(); // unchanged, though the notice has no number
    pick("800001");
    form->AddPerson->trigger();
    dialogs().expect(S("出错信息"), S("单据信息不完整，请修改。       "));
    // Adding a person makes a change, so this time the missing notice number is reached and
    // reported.
    form->UploadAction->run();
    EXPECT_EQ(count(S("select count(*) from pxywnr where bh = 'P5' and xm = '张伟'")), 0);
    // The refused person must not stay pending when the form is closed and P1 is opened next.
    form->discardEdits();
    form->close();

    ASSERT_TRUE(moveTo(dm->pxmltmp_cds, "bh", S("P1")));
    list.OpenAction->run();
    // Fetched again, because the earlier pointer belongs to the form that was closed with P5.
    form = Tpxyw::Instance();
    ASSERT_NE(form, nullptr);
    pick("800001");
    form->AddPerson->trigger();
    dialogs().expect(S("提示信息"), S("回执信息已成功上传。           "));
    form->UploadAction->run();
    EXPECT_TRUE(form->isVisible()) << "the notice stays open";
    // One person in the placeholder's place leaves the count at 10 - 1 + 1 = 10; the second upload
    // must not move it.
    const QString attending = notice("sdrs", "P1");
    dialogs().expect(S("警告信息"), nothing);
    form->UploadAction->run();
    EXPECT_EQ(notice("sdrs", "P1"), attending);
    EXPECT_EQ(count(S("select count(*) from pxywnr where bh = 'P1' and xm = '张伟'")), 1);
    form->close();
}

TARVIK_ON_EVERY_BACKEND(TrainingNoticesOnEveryBackend);
