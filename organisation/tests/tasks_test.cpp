// Published files by category (typed in any case) and their download; the dealer's tasks by tab,
// the task form's upload with its check, and audited tasks shown only.
#include "core/datam.h"
#include "core/pub.h"
#include "organisation/orgexchange.h"
#include "organisation/orgsql.h"
#include "organisation/tests/downloadprograms.h"
#include "organisation/tests/exchangefixture.h"
#include "organisation/wjxz.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"

#include <QLabel>
#include <QTabBar>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Checks the list of published files and the list of tasks, both seeded afresh for each test. File
// searches fill dm->cds_wjxz, and a download acts on its current row by starting a program whose
// arguments are recorded. Tasks are opened from dm->cds_xmgl in a modal form that edits the same
// row, so the tests compare that data set with the table xmgl to tell a change kept in the form
// from one uploaded.
class FilesAndTasks : public ExchangeTest {
  protected:
    // W2 is inserted before W1 so that the expected order can only come from sorting, and W3 has
    // an empty url for the case without an attachment. Of the tasks, T3 lies in November and T4
    // belongs to another dealer; both must stay out of the list.
    void SetUp() override {
        ExchangeTest::SetUp();
        exec(S("delete from wjxz; insert into wjxz (bh, fl, xmmc, rq, url) values "
               "('W2', 'XS', '展厅标准', '20261115', '/f/b.pdf'), ('W1', 'XS', '产品手册', '20261201', "
               "'/f/a.pdf'), "
               "('W3', 'SC', '海报', '20261205', '')"));
        exec(S("delete from xmgl; insert into xmgl (fwzh, bh, rwyq, rq, zt, cljg, clrmc) values "
               "('100001', 'T1', '更换展车', '20261205', '1', null, null), "
               "('100001', 'T2', '上报盘点', '20261203', '3', '已上报', '管理员'), "
               "('100001', 'T3', '上月任务', '20261120', '1', null, null), "
               "('100002', 'T4', '别家任务', '20261205', '1', null, null)"));
    }
    // The script is captured by reference, so the form has to be shown and finished within the
    // open action's run, before this helper returns.
    void openTask(Txmgl& list, const char* bh, const std::function<void(Txmglbj&)>& script) {
        ASSERT_TRUE(moveTo(dm->cds_xmgl, "bh", S(bh)));
        dialogs().expectModal(S("xmglbj"), [&](QDialog& d) { script(static_cast<Txmglbj&>(d)); });
        list.OpenAction->run();
    }
    QString task(const char* column, const char* bh) {
        return text(S("select %1 from xmgl where bh = '%2'").arg(QLatin1String(column), QLatin1String(bh)));
    }
};

} // namespace

TEST_F(FilesAndTasks, FilesByCategoryInAnyCaseAndTheirDownload) {
    DownloadPrograms programs;
    Twjxzgl list;
    list.show();
    // An empty category sets no limit and gives all three files, while an unknown one gives an
    // empty list.
    const struct {
        const char* typed;
        QStringList found;
    } cases[] = {
        {"", {S("SC"), S("XS"), S("XS")}},
        {"xs", {S("XS"), S("XS")}}, // typed in lower case, matched upper-cased
        {"ZZ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        list.fl_cmb->setText(S(c.typed));
        list.SearchAction->run();
        EXPECT_EQ(column(dm->cds_wjxz, "fl"), c.found);
    }
    list.fl_cmb->setText(S("XS"));
    list.SearchAction->run();
    EXPECT_EQ(column(dm->cds_wjxz, "bh"), (QStringList{S("W1"), S("W2")})) << "by category, then number";
    EXPECT_EQ(list.countLabel()->text(), S("共计文件数：2"));
    ASSERT_TRUE(moveTo(dm->cds_wjxz, "bh", S("W1")));
    list.DownloadAction->run();
    EXPECT_EQ(programs.started(kHttpDownloadProgram, 1),
              QStringList{S("<PXR_GetFile><download></f/a.pdf>< >")});
    // W3 is in category SC, so the search for XS has to be lifted before its row can be found.
    list.fl_cmb->setText(QString());
    list.SearchAction->run();
    ASSERT_TRUE(moveTo(dm->cds_wjxz, "bh", S("W3")));
    dialogs().expect(S("提示信息"), S("没有附件。                "));
    list.DownloadAction->run();
    EXPECT_EQ(programs.started(kHttpDownloadProgram, 1).size(), 1) << "nothing more started";
}

TEST_F(FilesAndTasks, TheTaskFormUploadsAnOpenTaskAndShowsAnAuditedOne) {
    Txmgl list;
    EXPECT_EQ(column(dm->cds_xmgl, "bh"), (QStringList{S("T1"), S("T2")})) << "this month's, the dealer's";
    // This tab holds T2, whose state is 3. Going back to the first tab is needed before T1 can be
    // opened.
    list.Tabs->setCurrentIndex(3);
    EXPECT_EQ(column(dm->cds_xmgl, "bh"), QStringList{S("T2")});
    list.Tabs->setCurrentIndex(0);
    openTask(list, "T2", [](Txmglbj& f) {
        EXPECT_EQ(f.badge_lbl->text(), S("已审核"));
        EXPECT_FALSE(f.UploadAction->isEnabled());
        f.CloseAction->run();
    });
    openTask(list, "T1", [&](Txmglbj& f) {
        EXPECT_TRUE(f.UploadAction->isEnabled());
        EXPECT_FALSE(f.badge_lbl->isVisible());
        // With cljg filled, clrmc is still null, so the upload is refused as incomplete.
        PutText(dm->cds_xmgl, "cljg", S("展车已更换"));
        dialogs().expect(S("出错信息"), S("单据信息不完整，请修改。       "));
        f.UploadAction->run();
        // State and date are put into the row before the check, so the refused upload leaves "2"
        // and the current day in the data set while the table still has "1".
        EXPECT_EQ(OrgText(dm->cds_xmgl, "zt"), S("2")) << "kept in the form, unsent";
        EXPECT_EQ(OrgText(dm->cds_xmgl, "clrq"), S("20261217"));
        EXPECT_EQ(task("zt", "T1"), S("1"));
        QTest::mouseDClick(f.control(S("clrmc")), Qt::LeftButton);
        EXPECT_EQ(OrgText(dm->cds_xmgl, "clrmc"), OperatorName) << "a double click fills in the operator";
        dialogs().expect(S("提示信息"), S("数据上传成功。           "));
        f.UploadAction->run();
    });
    // With clrmc filled the second upload passes, and the values that stood only in the form are
    // now in the table.
    EXPECT_EQ(task("zt", "T1"), S("2"));
    EXPECT_EQ(task("cljg", "T1"), S("展车已更换"));
    EXPECT_EQ(task("clrq", "T1"), S("20261217"));
}
