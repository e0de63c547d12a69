// The manufacturer's notices: only those addressed to the dealer and not withdrawn, by category and
// subject; the attachment actions with their receipts (once, every time) and the command lines of
// the download programs; the position check of parameter "53".
#include "core/datam.h"
#include "core/pub.h"
#include "organisation/downloads.h"
#include "organisation/orgsql.h"
#include "organisation/tests/downloadprograms.h"
#include "organisation/tests/exchangefixture.h"
#include "organisation/tzgg.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"

#include <QAction>
#include <QLabel>
#include <QTreeWidget>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Runs the notice list against seeded server rows and reads back what the list shows, what tzggnr
// holds afterwards and what the download programs were given. SetUp seeds four notices whose
// receipts, withdrawal marks and attachment slots differ, so a test chooses its situation by
// choosing a notice. The actions work on the current row of the shared dataset dm->cds_tzml and
// some also on the grid's current column, so the tests place both, set the server clock and queue
// expected dialogs before running an action.
class Notices : public ExchangeTest {
  protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        exec(S("delete from b_tzlb; insert into b_tzlb (ms) values ('全部'), ('销售'), ('培训')"));
        // N1 has files in url and url3 with gaps between and after them, N3 has none, N2 carries
        // zt '0' and N4 has a receipt row for dealer 100002 alone. Dealer 100001 is therefore left
        // with N1 and N3. N1's second receipt row, for 100002, shows whether an action touches
        // more than the dealer's own.
        exec(S(
            "delete from tzggml; delete from tzggnr;"
            "insert into tzggml (bh, bt, rq, zt, fl, url, url1, url2, url3, url4, ydzwdm, tzbh, lxr) values "
            "('N1', 'O''Brien 新车上市通知', '20261210', '1', '销售', '/tz/a.pdf', '', '', '/tz/d.pdf', "
            "null, "
            "'0203', 'TZ-1', '周经理'), "
            "('N2', '已撤回的通知', '20261205', '0', '销售', '/tz/b.pdf', '', '', '', '', '', 'TZ-2', ''), "
            "('N3', '培训安排', '20261201', '1', '培训', '', '', '', '', '', '02', 'TZ-3', ''), "
            "('N4', '别家的通知', '20261203', '1', '销售', '/tz/c.pdf', '', '', '', '', '', 'TZ-4', '');"
            "insert into tzggnr (bh, fwzh, hzzt) values ('N1', '100001', '0'), ('N1', '100002', '0'), "
            "('N2', '100001', '0'), ('N3', '100001', '0'), ('N4', '100002', '0')"));
        // The address lives in the shared data module and would outlast the test, so the old value
        // is kept here for TearDown to put back.
        address_ = dm->ServerAddress;
        dm->ServerAddress = S("files.example");
    }
    void TearDown() override {
        if (dm) dm->ServerAddress = address_;
        ExchangeTest::TearDown();
    }
    static QStringList subjects() { return column(dm->cds_tzml, "bh"); }
    QString receipt(const char* column, const char* bh, const char* dealer = "100001") {
        return text(S("select %1 from tzggnr where bh = '%2' and fwzh = '%3'")
                        .arg(QLatin1String(column), QLatin1String(bh), QLatin1String(dealer)));
    }
    // Moves the dataset first, because the grid's row is then taken from its current record. A
    // failed ASSERT returns from this helper and not from the calling test, which would run on
    // with the old position.
    static void onColumn(Ttzgggl& list, const char* bh, const char* field) {
        ASSERT_TRUE(moveTo(dm->cds_tzml, "bh", S(bh)));
        DataGrid* g = list.grid();
        g->setCurrentIndex(g->model()->index(g->currentRecordRow(), g->modelColumnOf(S(field))));
    }
    // Changes just the time of day; the date stays 17 December 2026, so "101500" ends up in hzsj
    // as 20261217101500.
    void clockAt(const char* hhmmss) {
        client().server().clock().set(
            QDateTime(QDate(2026, 12, 17), QTime::fromString(S(hhmmss), S("hhmmss"))));
    }
    QString address_;
};

} // namespace

TEST_F(Notices, OnlyTheDealersNoticesNotWithdrawnByCategoryAndSubject) {
    Ttzgggl list;
    list.show();
    // N3 is dated 20261201, exactly the first day of this default range, and is still listed
    // below, so the lower bound counts in.
    EXPECT_EQ(list.rq1_dtp->value(), S("20261201"));
    EXPECT_EQ(list.rq2_dtp->value(), S("20261217"));
    EXPECT_EQ(list.fl_trv->topLevelItemCount(), 3);
    EXPECT_EQ(subjects(), (QStringList{S("N1"), S("N3")}))
        << "newest first; N2 withdrawn, N4 another dealer's";
    EXPECT_EQ(list.countLabel()->text(), S("共计纪录数：2"));
    struct Case {
        int category; // tree node, -1 none
        const char* subject;
        QStringList found;
    };
    const Case cases[] = {
        {0, "", {S("N1"), S("N3")}}, // the first category lists all
        {1, "", {S("N1")}},          {2, "", {S("N3")}},
        {-1, "O'B", {S("N1")}}, // a quote is searched for as it stands
        {-1, "培训", {S("N3")}},     {-1, "没有", {}},
    };
    // Category and subject are both set in each round, so nothing is carried over from the case
    // before. Node 1, for example, leaves N1 alone: N2 and N4 have the same category but fail on
    // withdrawal and dealer.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.category) + " " + c.subject);
        list.fl_trv->setCurrentItem(c.category < 0 ? nullptr : list.fl_trv->topLevelItem(c.category));
        list.bt_edt->setText(S(c.subject));
        list.SearchAction->run();
        EXPECT_EQ(subjects(), c.found);
        EXPECT_EQ(list.wait_pbx->text(), c.found.isEmpty() ? S("您选择的范围内没有数据记录。") : QString());
    }
    list.fl_trv->setCurrentItem(nullptr);
    list.bt_edt->clear();
    // N2's date, 20261205, was inside the default range already; the wider range shows that its
    // absence comes from the withdrawal mark and not from the dates.
    list.rq1_dtp->setValue(S("20261101"));
    list.SearchAction->run();
    EXPECT_EQ(subjects(), (QStringList{S("N1"), S("N3")})) << "a withdrawn notice never shows";
    ASSERT_TRUE(moveTo(dm->cds_tzml, "bh", S("N1")));
    EXPECT_EQ(column(list.Receipts(), "fwzh"), QStringList{S("100001")}) << "only the dealer's own receipt";
}

TEST_F(Notices, DownloadRecordsTheReceiptAndStartsOneProgramPerFilledSlotInOrder) {
    // Declared before the list so that it is destroyed after it and outlives the actions the list
    // runs.
    DownloadPrograms programs;
    Ttzgggl list;
    list.show();
    clockAt("101500");
    ASSERT_TRUE(moveTo(dm->cds_tzml, "bh", S("N1")));
    list.DownloadAction->run();
    // url1 and url2 are empty and url4 is null, so N1's five slots give two command lines, for url
    // and url3.
    EXPECT_EQ(programs.started(kHttpDownloadProgram, 2),
              (QStringList{S("<PXR_GetFile><download></tz/a.pdf>< >"),
                           S("<PXR_GetFile><download></tz/d.pdf>< >")}));
    EXPECT_EQ(programs.order, (QStringList{S("getpack /tz/a.pdf"), S("getpack /tz/d.pdf")}))
        << "slot 1 first";
    EXPECT_EQ(programs.serverUrl(), S("files.example"));
    EXPECT_EQ(receipt("hzsj", "N1"), S("20261217101500")) << "the server's clock";
    EXPECT_EQ(receipt("ckrmc", "N1"), OperatorName);
    EXPECT_EQ(receipt("hzzt", "N1"), S("1"));
    EXPECT_EQ(receipt("hzzt", "N1", "100002"), S("0")) << "another dealer's receipt stays";

    // Without documents: the receipt first, then the message; nothing starts.
    ASSERT_TRUE(moveTo(dm->cds_tzml, "bh", S("N3")));
    // Dialogs are announced before the action runs, since the box comes up while run() is still
    // executing. The blanks at the end belong to the expected text.
    dialogs().expect(S("提示信息"), S("没有通知文件。                "));
    list.DownloadAction->run();
    EXPECT_EQ(receipt("hzzt", "N3"), S("1"));
    // Still the two programs started for N1, so the action on N3 added none.
    EXPECT_EQ(programs.started(kHttpDownloadProgram, 2).size(), 2);
}

TEST_F(Notices, TheMenuWorksOnTheAttachmentColumnsWithItsReceipts) {
    DownloadPrograms programs;
    // The blanks around the first value and inside the second are deliberate: the command line
    // further down shows the outer ones trimmed and the inner one kept.
    exec(S("delete from cssz where bh in ('06', '07'); insert into cssz (bh, mc) values ('06', ' ftpuser '), "
           "('07', 'ftp pw')"));
    Ttzgggl list;
    list.show();
    onColumn(list, "N1", "bt");
    EXPECT_FALSE(list.MenuAvailable());
    // Triggered although the menu is not available, which shows that the action checks the column
    // itself; neither a page nor a receipt may result.
    list.BrowserAction->trigger();
    EXPECT_TRUE(programs.opened.isEmpty()) << "not an attachment column";
    EXPECT_EQ(receipt("hzzt", "N1"), S("0"));

    // The browser twice: the second opening's time stays.
    onColumn(list, "N1", "url3");
    EXPECT_TRUE(list.MenuAvailable());
    clockAt("090000");
    list.BrowserAction->trigger();
    clockAt("093000");
    list.BrowserAction->trigger();
    EXPECT_EQ(programs.opened,
              (QStringList{S("http://files.example/tz/d.pdf"), S("http://files.example/tz/d.pdf")}));
    EXPECT_EQ(receipt("hzsj", "N1"), S("20261217093000"));

    // The HTTP program twice on an unreceived notice: only the first receipt counts.
    exec(S("update tzggnr set hzzt = '0', hzsj = null where bh = 'N1'"));
    list.SearchAction->run();
    onColumn(list, "N1", "url");
    clockAt("100000");
    list.HttpAction->trigger();
    // Here the repeat behaves differently from the browser: a second program starts at 10:30, but
    // hzsj keeps 10:00.
    clockAt("103000");
    list.HttpAction->trigger();
    EXPECT_EQ(programs.started(kHttpDownloadProgram, 2).size(), 2);
    EXPECT_EQ(receipt("hzsj", "N1"), S("20261217100000"));

    // The FTP program with the account of parameters "06" and "07".
    list.FtpAction->trigger();
    EXPECT_EQ(programs.started(kFtpDownloadProgram, 1),
              QStringList{S("<PXR_GetFile><Download></tz/a.pdf><ftpuser><ftp pw>")});

    // An empty slot of an unreceived notice: the first receipt, then the message.
    ASSERT_TRUE(moveTo(dm->cds_tzml, "bh", S("N3")));
    onColumn(list, "N3", "url2");
    dialogs().expect(S("提示信息"), S("没有通知文件。                "));
    list.HttpAction->trigger();
    EXPECT_EQ(receipt("hzzt", "N3"), S("1"));
}

TEST_F(Notices, WithoutAServerAddressTheBrowserTakesTheKeptHost) {
    DownloadPrograms programs;
    // The kept host is written before the list is shown, and the data module's address is emptied,
    // so the setting is the one source left for the page's host.
    IniFile(programs.path(kDownloadSettingsFile)).WriteString(S("HTTP"), S("Url"), S("kept.example"));
    dm->ServerAddress.clear();
    Ttzgggl list;
    list.show();
    onColumn(list, "N1", "url");
    list.BrowserAction->trigger();
    EXPECT_EQ(programs.opened, QStringList{S("http://kept.example/tz/a.pdf")});
    EXPECT_EQ(programs.serverUrl(), S("kept.example"));
}

TEST_F(Notices, UnderParameter53OnlyTheAddressedPositionsTakeTheAttachments) {
    DownloadPrograms programs;
    exec(S("delete from cssz where bh = '53'; insert into cssz (bh, mc) values ('53', '1')"));
    // The position is a global that outlives the test, so it is saved here and restored after the
    // loop.
    const QString position = OperatorPosition;
    struct Case {
        const char* position; // the operator's position name
        const char* bh;
        bool allowed;
    };
    // The comparison runs from the start of ydzwdm: "0203" begins with "02", so N1 is open to the
    // first position, while "03" stands just at its end and is refused.
    const Case cases[] = {
        {"销售经理", "N1", true},  // "02" begins "0203"
        {"销售顾问", "N1", false}, // "03"
        {"销售经理", "N3", true},  // "02" is "02"
        {"", "N3", true},          // no position code: every notice
    };
    Ttzgggl list;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.position) + " " + c.bh);
        // Without this reset the second case would find the '1' that the first left on N1 and the
        // refusal could not be told from a written receipt. The search then reloads the list.
        exec(S("update tzggnr set hzzt = '0' where fwzh = '100001'"));
        list.SearchAction->run();
        OperatorPosition = S(c.position);
        onColumn(list, c.bh, "url");
        // Three outcomes: a refusal is told and writes no receipt, an allowed N3 is told that it
        // has no file yet is still receipted, and an allowed N1 opens without a box.
        if (!c.allowed)
            dialogs().expect(S("提示信息"), S("你的职务无权查看该通知。                "));
        else if (std::string(c.bh) == "N3")
            dialogs().expect(S("提示信息"), S("没有通知文件。                "));
        list.BrowserAction->trigger();
        EXPECT_EQ(receipt("hzzt", c.bh), c.allowed ? S("1") : S("0"));
    }
    OperatorPosition = position;
}
