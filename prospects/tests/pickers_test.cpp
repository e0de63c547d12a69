// The editor's pickers, the duplicate-phone lookup, the required-field settings and the unlock
// records on the demo database.
#include "core/datam.h"
#include "core/queries.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "prospects/btx.h"
#include "prospects/gkjdxj.h"
#include "prospects/gzd.h"
#include "prospects/jsjl.h"
#include "prospects/lxdh.h"
#include "prospects/schdxz.h"
#include "prospects/xhjg.h"
#include "testing/loggedinclient.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

using tarvik::S;

// Opens the real editor on a new prospect for each test. The pickers write into the editor's row
// in dm->cds_gkjdxj, and field() reads the result from there.
class Pickers : public LoggedInTest {
  protected:
    void SetUp() override {
        LoggedInTest::SetUp();
        // If the login fails the test body is skipped, but TearDown still runs; editor is then
        // null, which delete accepts.
        ASSERT_TRUE(client().loggedIn());
        // Comes before the constructor, so that the editor finds the new row already in the
        // dataset.
        Tgkjdxjf::PrepareNewProspect(QStringLiteral("ld"));
        editor = new Tgkjdxjf;
        editor->OpenMode = QStringLiteral("new");
        editor->SourceKind = QStringLiteral("ld");
        editor->show();
    }
    void TearDown() override {
        // The editor works on the datasets of the logged-in client and therefore has to go before
        // the base class ends the session.
        delete editor;
        LoggedInTest::TearDown();
    }
    // Trims the value, so blanks that pad a column do not count in a comparison.
    QString field(const char* name) {
        return dm->cds_gkjdxj->FieldByName(QString::fromUtf8(name)).AsString().trimmed();
    }
    // Owned by the fixture. A test that deletes it must put a new editor in its place, or TearDown
    // deletes it twice.
    Tgkjdxjf* editor = nullptr;
};

TEST_F(Pickers, FocusPointsFollowTheBoxOrderAndNothingChosenEmptiesThem) {
    Tgzdf picker;
    // Ticked in reverse, 4 before 1, while the result has 价格 before 油耗: the order comes from the
    // boxes, not from the clicks. The free text follows last, without its blanks.
    picker.Points.at(4)->setChecked(true); // 油耗
    picker.Points.at(1)->setChecked(true); // 价格
    picker.Other->setText(S(" 安全 "));
    picker.OkClick();
    EXPECT_EQ(field("gzd"), S("价格,油耗,安全"));
    Tgzdf empty;
    // Confirming without a choice overwrites the stored points with nothing; it does not leave
    // them as they were.
    empty.OkClick();
    EXPECT_EQ(field("gzd"), QString());
}

TEST_F(Pickers, ModelPickerWritesTheChosenModelAndAsksForTheSeriesFirst) {
    // The new prospect has no series yet, so the first double-click may only show this message and
    // open no picker.
    dialogs().expectInfo(S("请先选择欲购车系。"));
    editor->xhDblClick();
    client().server().exec(S("insert into pzjg (jxsh, wlh, cx, xh, ys, xsj, zt) values "
                             "('100001', 'T1', '测试车系', '测试型号 ', '白', 99000, '1')"));
    dm->cds_gkjdxj->FieldByName("cx").SetAsString(S("测试车系"));
    // The queued callback runs inside the next double-click, while the picker is open.
    dialogs().expectModal(QStringLiteral("xhjg_f"), [](QDialog& d) {
        auto& p = static_cast<Txhjg_f&>(d);
        EXPECT_EQ(p.PickPurpose, QStringLiteral("gkjdcx"));
        // A failing ASSERT leaves only this callback, not the test; the picker would then close
        // without a choice and the check of xh below would fail.
        ASSERT_EQ(dm->cds_pub->RecordCount(), 1);
        p.GridDblClick();
    });
    editor->xhDblClick();
    EXPECT_EQ(field("xh"), S("测试型号"));
}

TEST_F(Pickers, MarketActivitiesOfTheDealerInTheRange) {
    // Only the first row should be found: the second lies one day before the range, the third
    // belongs to another dealer.
    client().server().exec(S("insert into jxs_ewcxml (zyh, jxsh, tjrq, hdzt) values "
                             "('2024050001', '100001', '20240510', '五一试驾会'),"
                             "('2024050002', '100001', '20240430', '四月车展'),"
                             "('2024050003', '200002', '20240510', '别家活动')"));
    Tschdxzf picker;
    // The range starts on the first of the current month, which is May 2024 on the demo database.
    EXPECT_EQ(picker.FromDate->date(), QDate(2024, 5, 1));
    picker.SearchClick();
    ASSERT_EQ(dm->cds_ewcxml->RecordCount(), 1);
    picker.OpenClick();
    // Picking writes both the number and the name of the activity into the prospect.
    EXPECT_EQ(field("schdzyh") + S("|") + field("schdmc"), S("2024050001|五一试驾会"));
}

TEST_F(Pickers, LookupTakesAnOpenProspectOverOrStartsANewReceptionFromABuyer) {
    client().server().exec(
        S("insert into jxs_gkjd (jxsh, zyh, czy, zhjg, lxdh, khdw, khlb, gjcs, htbh) values "
          "('100001', 'G240400001', '管理员', '待定', '17700000009', '老王', 'A级', 3, null),"
          "('100001', 'G240400002', '管理员', '已成交', '17700000008', '老李', 'H级', 5, "
          "'2024040001')"));
    // The mobile the lookup searches for; it has to be set before the lookup is shown, because the
    // search is already done right after show().
    editor->LastMobile = S("17700000009");
    {
        // The block ends the lookup's life before the editor is deleted further down, as it holds
        // a pointer to it.
        Tlxdhf lookup;
        lookup.Editor = editor;
        lookup.show();
        ASSERT_EQ(dm->cds_ydtj->RecordCount(), 1);
        lookup.GridDblClick();
    }
    // An open prospect (待定) is taken over: the editor switches from new to xg and now holds the
    // stored row, so saving changes that prospect. The salesperson box is locked with it.
    EXPECT_EQ(editor->OpenMode, QStringLiteral("xg"));
    EXPECT_EQ(field("zyh") + S("|") + field("khdw"), S("G240400001|老王"));
    EXPECT_FALSE(editor->control(QStringLiteral("czy"))->isEnabled());

    // A customer who bought before: the editor keeps a new reception, with the old customer's data.
    delete editor;
    // Starts a fresh row; without it the dataset would still hold the prospect taken over above.
    Tgkjdxjf::PrepareNewProspect(QStringLiteral("ld"));
    editor = new Tgkjdxjf;
    editor->OpenMode = QStringLiteral("new");
    editor->show();
    editor->LastMobile = S("17700000008");
    {
        Tlxdhf lookup;
        lookup.Editor = editor;
        lookup.show();
        lookup.GridDblClick();
    }
    EXPECT_EQ(editor->OpenMode, QStringLiteral("new"));
    // Name and level come from the old customer, while everything belonging to the finished sale
    // starts again: a new number, outcome 待定 instead of 已成交, no contract, and 0 follow-ups instead
    // of 5.
    EXPECT_EQ(field("zyh") + S("|") + field("khdw") + S("|") + field("zhjg") + S("|") + field("htbh") +
                  S("|") + field("gjcs") + S("|") + field("khlb"),
              S("G240500001|老李|待定||0|H级"));
}

TEST_F(Pickers, RequiredFieldSettingsReplaceTheSetOfTheOutlet) {
    // Two sets under the same form key: one row of the dealer itself, with an empty fgsh, and one
    // of the outlet X1.
    client().server().exec(S("insert into dm_btx (jxsh, fgsh, form, lb, dm, mc) values "
                             "('100001', '', 'gkjdxjf', '', 'email', '电子信箱'),"
                             "('100001', 'X1', 'gkjdxjf', '', 'dh', '电话')"));
    Tbtx_f dialog(Tgkjdxjf::RequiredFieldCandidates());
    // The key selects the rows of dm_btx and must be set before load() reads them.
    dialog.SettingsFormKey = QStringLiteral("gkjdxjf");
    dialog.load();
    ASSERT_EQ(dialog.Items->count(), 63);
    EXPECT_EQ(dialog.Items->item(12)->text(), S("到店此处"));
    int ticked = 0;
    for (int i = 0; i < dialog.Items->count(); ++i)
        ticked += dialog.Items->item(i)->checkState() == Qt::Checked;
    EXPECT_EQ(ticked, 1) << "only the dealer's own row; the outlet X1 has its own";
    // Clears the email tick that load() set, so the email row has to disappear on saving.
    dialog.SelectNoneClick();
    dialog.Items->item(0)->setCheckState(Qt::Checked);
    dialog.Items->item(12)->setCheckState(Qt::Checked);
    dialogs().expectInfo(S("必填项设置成功。   "));
    dialog.OkClick();
    // Items 0 and 12 are sf and lfcs, listed here by code. That email is gone shows that the old
    // set is replaced and not added to.
    EXPECT_EQ(client().server().rows(
                  S("select dm, mc from dm_btx where jxsh = '100001' and fgsh = '' order by dm"), S(":")),
              S("lfcs:到店此处,sf:省份"));
    // Replacing the dealer's set must leave the outlet's row alone, although dealer and form are
    // the same.
    EXPECT_EQ(client().server().scalar(S("select count(*) from dm_btx where fgsh = 'X1'")).toInt(), 1);
}

TEST_F(Pickers, UnlockRecordsOfTheMonth) {
    client().server().exec(S("insert into t_qzkhjsjl (jxsh, fgsh, khmc, xsy, jsr, jssj, khsj, gkjdh) values "
                             "('100001', '', '王先生', '张伟', '李娜', '20240502100000', '139', 'G1'),"
                             "('100001', '', '赵女士', '张伟', '李娜', '20240430100000', '138', 'G2'),"
                             "('200002', '', '别家', '某人', '某人', '20240502100000', '137', 'G3')"));
    Tjsjl_f list;
    // The list searches as soon as it is created, with the current month as its range, so only the
    // record of 2 May is found.
    EXPECT_EQ(list.Records->RecordCount(), 1);
    EXPECT_EQ(list.CountLabel->text(), S("共检索到【1】条信息！"));
    // From 1 April the record of 30 April joins; the one of dealer 200002 stays out whatever the
    // dates.
    list.FromDate->setDate(QDate(2024, 4, 1));
    list.SearchClick();
    EXPECT_EQ(list.Records->RecordCount(), 2);
}

} // namespace
