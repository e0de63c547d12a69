// The used-car follow-ups and approvals: the follow-up form's checks, serials per side, its effect on
// the prospect of either side, approval and the close question; the prospect approval list's boxes
// and the follow-up approval list of a number both sides share.
#include "core/datam.h"
#include "core/datam2.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/formaction.h"
#include "testing/formstest.h"
#include "testing/loggedintransport.h"
#include "testing/otherworkstation.h"
#include "usedcars/escgkjdgj.h"
#include "usedcars/escgkjdnrsh.h"
#include "usedcars/escgkjdsh.h"
#include "usedcars/escgkjdxj.h"
#include "usedcars/escparts.h"
#include "usedcars/escqzkh.h"
#include "usedcars/usedcarforms.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QSet>
#include <QPlainTextEdit>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Drives the used-car follow-up form and the approval lists against a test database and compares
// the stored rows with what was entered. A test loads the follow-ups of one prospect and side,
// queues a handler for the modal form, then starts or opens a follow-up, which runs that handler.
// The handlers write through `put` into the dataset `dm2->cds_esc_gkjdgj`, which the load, the
// form and the follow-up approval list share, so the current row and its edit state matter between
// calls. Messages and questions have to be queued before the click that raises them. In the stored
// rows `kBuyerSide` is XS and `kSellerSide` is SG.
class UsedCarFollowUps : public FormsTest {
  protected:
    void registerForms(FormRegistry& r) override {
        // `RegisterUsedCarForms` takes no argument, so the registry it is to fill has to be set
        // first.
        SetFormRegistry(&r);
        RegisterUsedCarForms();
    }
    static void put(const char* field, const QString& value) {
        ClientDataSet* ds = dm2->cds_esc_gkjdgj;
        // Only a browsing dataset is switched to editing. A record already being inserted or
        // edited stays as it is, so several calls in a row fill the same record.
        if (ds->State() == dsBrowse) ds->Edit();
        ds->FieldByName(QLatin1String(field)).SetAsString(value);
    }
    // A new follow-up of the prospect and side, saved with the level and purpose given.
    void saveNew(const char* zyh, const char* side, const char* level, const char* when = "") {
        LoadUsedCarFollowUps(QLatin1String(zyh), side);
        // The handler is queued before `StartUsedCarFollowUp`, because that call shows the dialog
        // and returns only when it is over. Capturing by reference is sound for the same reason:
        // the arguments are still alive when the handler runs.
        dialogs().expectModal(QStringLiteral("esc_gkjdgj_f"), [&](QDialog& d) {
            put("khlb", S(level));
            put("gjmd", S("促进成交"));
            put("zbyy", S("价格"));
            if (*when) put("gjsj", QLatin1String(when));
            dialogs().expectInfo(S("信息保存成功。"));
            static_cast<Tesc_gkjdgj_f&>(d).save_btnClick();
        });
        StartUsedCarFollowUp(QLatin1String(zyh), side);
    }
    QString row(const QString& sql) { return text(sql); }
};

} // namespace

// Walks one entry through both refused saves to the stored one, then checks that the buyer and
// seller prospects of one number are counted apart.
TEST_F(UsedCarFollowUps, ANewFollowUpIsCheckedNumberedPerSideAndMovesItsProspect) {
    LoadUsedCarFollowUps(QStringLiteral("G261200002"), kBuyerSide);
    dialogs().expectModal(QStringLiteral("esc_gkjdgj_f"), [&](QDialog& d) {
        auto& f = static_cast<Tesc_gkjdgj_f&>(d);
        EXPECT_EQ(f.ContactEdit->text(), S("孙女士"));
        EXPECT_EQ(f.MobileEdit->text(), QStringLiteral("13912000002"));
        // The form shows the time with separators, while the row stores the same moment as
        // fourteen digits, 20261217100000.
        EXPECT_EQ(f.TimeEdit->text(), QStringLiteral("2026-12-17 10:00:00"));
        EXPECT_EQ(EscText(dm2->cds_esc_gkjdgj, "fs"), S("去电"));
        // The level is emptied to provoke the first refusal. With the level given, the purpose is
        // asked for next, so the order of the two checks is tested too. A refused save leaves the
        // entry open, and the later `put` calls go on with the same record.
        put("khlb", QString());
        dialogs().expectInfo(S("客户级别不能为空"));
        f.save_btnClick();
        put("khlb", S("H级"));
        dialogs().expectInfo(S("跟进目的不能为空"));
        f.save_btnClick();
        put("gjmd", S("提升等级"));
        put("zbyy", S("价格"));
        dialogs().expectInfo(S("信息保存成功。"));
        f.save_btnClick(); // closes without a question
    });
    StartUsedCarFollowUp(QStringLiteral("G261200002"), kBuyerSide);
    EXPECT_EQ(row("select bh || '|' || gjr || '|' || gjsj from esc_jxs_gkjdnr where zyh = 'G261200002' and ss = 'XS'"),
              S("1|管理员|20261217100000"));
    EXPECT_EQ(row("select khlb || '|' || zhgjsj || '|' || zbyy || '|' || gjcs from esc_jxs_gkjd where zyh = 'G261200002'"),
              S("H级|20261217100000|价格|1"));
    // The seller prospect of the same number counts its own serials and only its count moves.
    saveNew("G261200002", kSellerSide, "A级");
    // The buyer side of this number already holds serial 1, yet the seller side starts at 1 as
    // well. A serial counted over both sides would give 2 here.
    EXPECT_EQ(row("select max(bh) from esc_jxs_gkjdnr where zyh = 'G261200002' and ss = 'SG'"), QStringLiteral("1"));
    // The follow-up was saved with A级, but the seller prospect keeps H级: on this side a normal
    // level is not carried over to the prospect.
    EXPECT_EQ(row("select gjcs || '|' || khlb from esc_jxs_gkjd_sg where zyh = 'G261200002'"), S("1|H级"));
    saveNew("G261200001", kSellerSide, "A级");
    // One seller follow-up of this prospect is stored beforehand, so the new one becomes 2.
    EXPECT_EQ(row("select max(bh) from esc_jxs_gkjdnr where zyh = 'G261200001' and ss = 'SG'"), QStringLiteral("2"));
    EXPECT_EQ(dialogs().pending(), 0);
}

// Two workstations follow one used-car prospect up at once over the socket server: the other one
// read the same highest serial while the operator's entry was open and stores its follow-up after the
// operator's. Both are kept, numbered apart.
class UsedCarFollowUpsOverSocket : public OverSocket<UsedCarFollowUps> {};

TEST_F(UsedCarFollowUpsOverSocket, TwoFollowUpsOfOneProspectAtOnceAreBothStored) {
    OtherWorkstation other(client().server());
    saveNew("G261200002", kBuyerSide, "A级");
    // The other workstation sends serial 1, which the operator's save has just taken. This stands
    // for a highest serial read before that save.
    Params p{{S("jxsh"), S("100001")},
             {S("zyh"), S("G261200002")},
             {S("bh"), 1},
             {S("ss"), S("XS")},
             {S("fs"), S("来电")},
             {S("gjnr"), S("另一台")},
             {S("gjr"), S("李娜")},
             {S("gjsj"), S("20261217103000")},
             {S("khlb"), S("A级")},
             {S("memo"), S("")},
             {S("flag"), S("1")},
             {S("gjmd"), S("促进成交")},
             {S("mddc"), S("")},
             {S("jhap"), S("")},
             {S("zbdx"), S("")},
             {S("zbyy"), S("")}};
    // The result 1 reports success and is not the serial: the row checked below is stored under 2,
    // although 1 was both sent and returned.
    EXPECT_EQ(
        other.run(S("exec wx_esc_gkjdgj :jxsh, :zyh, :bh, :ss, :fs, :gjnr, :gjr, :gjsj, :khlb, :memo, :flag, "
                    ":gjmd, :mddc, :jhap, :zbdx, :zbyy"),
                  p),
        S("1"));
    EXPECT_EQ(
        client().server().rows(S("select bh, gjr from esc_jxs_gkjdnr where zyh = 'G261200002' and ss = 'XS' "
                                 "order by bh"),
                               S(":")),
        S("1:管理员,2:李娜"));
    // Both follow-ups are counted, the renumbered one included.
    EXPECT_EQ(row("select gjcs from esc_jxs_gkjd where zyh = 'G261200002'"), QStringLiteral("2"));
}

// The other workstation stores its follow-up, asking the server for the serial (0), while the operator's
// entry is open: the operator's save takes the next serial from the server, not one read before.
TEST_F(UsedCarFollowUpsOverSocket, AFollowUpStoredWhileTheEntryIsOpenLeavesTheEntryTheNextSerial) {
    OtherWorkstation other(client().server());
    LoadUsedCarFollowUps(QStringLiteral("G261200002"), kSellerSide);
    dialogs().expectModal(QStringLiteral("esc_gkjdgj_f"), [&](QDialog& d) {
        put("khlb", S("A级"));
        put("gjmd", S("促进成交"));
        // Runs inside the handler, after the entry was opened and before it is saved. Moved in
        // front of `StartUsedCarFollowUp`, it would no longer test a serial that changes under an
        // open entry.
        EXPECT_EQ(other.run(S("exec wx_esc_gkjdgj '100001', 'G261200002', 0, 'SG', '来电', '另一台', '李娜', "
                              "'20261217103000', 'A级', '', '1', '促进成交', '', '', '', ''")),
                  S("1"));
        dialogs().expectInfo(S("信息保存成功。"));
        static_cast<Tesc_gkjdgj_f&>(d).save_btnClick();
    });
    StartUsedCarFollowUp(QStringLiteral("G261200002"), kSellerSide);
    // This side had no follow-ups, so the other workstation gets 1 and the operator, saving later,
    // gets 2.
    EXPECT_EQ(client().server().rows(S("select bh, gjr from esc_jxs_gkjdnr where zyh = 'G261200002' and ss = 'SG' "
                                       "order by bh"),
                                     S(":")),
              S("1:李娜,2:管理员"));
    EXPECT_EQ(row("select gjcs from esc_jxs_gkjd_sg where zyh = 'G261200002'"), QStringLiteral("2"));
    EXPECT_EQ(dialogs().pending(), 0);
}

TEST_F(UsedCarFollowUps, EditingAgainMovesLevelAndReasonButNotTheCountAndKeepsTheTime) {
    LoadUsedCarFollowUps(QStringLiteral("G261200001"), kBuyerSide);
    // `OpenUsedCarFollowUp` is given no serial and works on the current row, so the cursor has to
    // stand on follow-up 2 first. The assertion stops the test rather than letting it edit another
    // row.
    ASSERT_TRUE(dm2->cds_esc_gkjdgj->Locate(QStringLiteral("bh"), 2));
    dialogs().expectModal(QStringLiteral("esc_gkjdgj_f"), [&](QDialog& d) {
        put("khlb", S("B级"));
        put("zbyy", S("品牌"));
        put("gjsj", QStringLiteral("20261217120000"));
        dialogs().expectInfo(S("信息保存成功。"));
        static_cast<Tesc_gkjdgj_f&>(d).save_btnClick();
    });
    OpenUsedCarFollowUp(QStringLiteral("G261200001"), kBuyerSide);
    // The time put in was 20261217120000, but the row keeps 20261213150000. Only the new level is
    // taken over.
    EXPECT_EQ(row("select gjsj || '|' || khlb from esc_jxs_gkjdnr where zyh = 'G261200001' and ss = 'XS' and bh = 2"),
              S("20261213150000|B级"));
    // The count stays at 2, since changing a stored follow-up adds none.
    EXPECT_EQ(row("select khlb || '|' || zbyy || '|' || gjcs from esc_jxs_gkjd where zyh = 'G261200001'"), S("B级|品牌|2"));
}

TEST_F(UsedCarFollowUps, TheDefeatLevelLosesTheProspectOnEitherSide) {
    // The demo dealer's defeat level.
    saveNew("G261200002", kBuyerSide, "F级");
    saveNew("G261200001", kSellerSide, "F级");
    EXPECT_EQ(row("select zhjg from esc_jxs_gkjd where zyh = 'G261200002'"), S("已战败"));
    EXPECT_EQ(row("select zhjg from esc_jxs_gkjd_sg where zyh = 'G261200001'"), S("已战败"));
    EXPECT_EQ(row("select zhjg from esc_jxs_gkjd where zyh = 'G261200001'"), S("待定")); // the other side's
}

TEST_F(UsedCarFollowUps, ApprovalTakesOnlyAStoredUnapprovedFollowUp) {
    // A new follow-up not saved yet: nothing stored changes; closing asks before the entry is dropped.
    LoadUsedCarFollowUps(QStringLiteral("G261200002"), kBuyerSide);
    dialogs().expectModal(QStringLiteral("esc_gkjdgj_f"), [&](QDialog& d) {
        auto& f = static_cast<Tesc_gkjdgj_f&>(d);
        // The question is asked even for an unsaved entry; the refusal comes only after it is
        // answered with yes.
        dialogs().expectAnswer(S("提示"), S("要审核这份跟进纪录吗？审核后将无法编辑该纪录。"), true);
        dialogs().expectInfo(S("该跟进纪录审核失败。"));
        f.sh_btnClick();
        // Answering no keeps the dialog and its entry open, which is why closing can be tried
        // again with yes.
        dialogs().expectAnswer(S("警告信息"), S("确认放弃保存当前信息吗？             "), false);
        f.close_btn->run();
        EXPECT_TRUE(d.isVisible());
        dialogs().expectAnswer(S("警告信息"), S("确认放弃保存当前信息吗？             "), true);
        f.close_btn->run();
    });
    StartUsedCarFollowUp(QStringLiteral("G261200002"), kBuyerSide);
    // The query names no side, so it proves that neither the failed approval nor the dropped entry
    // left a row anywhere under this number.
    EXPECT_EQ(count(QStringLiteral("select count(*) from esc_jxs_gkjdnr where zyh = 'G261200002'")), 0);
    // A stored one is approved with the manager's remark, and then opens read-only.
    LoadUsedCarFollowUps(QStringLiteral("G261200001"), kBuyerSide);
    dialogs().expectModal(QStringLiteral("esc_gkjdgj_f"), [&](QDialog& d) {
        auto& f = static_cast<Tesc_gkjdgj_f&>(d);
        // The remark is typed into the form's own control instead of going through `put`, so its
        // way from the control to the stored row is tested too.
        qobject_cast<QPlainTextEdit*>(f.control(QStringLiteral("qrmemo")))->setPlainText(S("跟进及时"));
        dialogs().expectAnswer(S("提示"), S("要审核这份跟进纪录吗？审核后将无法编辑该纪录。"), true);
        dialogs().expectInfo(S("该跟进纪录已被成功审核。"));
        f.sh_btnClick();
    });
    OpenUsedCarFollowUp(QStringLiteral("G261200001"), kBuyerSide);
    EXPECT_EQ(row("select qrr || '|' || qrsj || '|' || qrmemo from esc_jxs_gkjdnr where zyh = 'G261200001' and ss = 'XS' and bh = 1"),
              S("管理员|20261217100000|跟进及时"));
    // The follow-ups are not loaded again before this second opening, so the approval has to show
    // without the caller refreshing anything.
    dialogs().expectModal(QStringLiteral("esc_gkjdgj_f"), [&](QDialog& d) {
        auto& f = static_cast<Tesc_gkjdgj_f&>(d);
        EXPECT_FALSE(f.save_btn->isEnabled());
        EXPECT_FALSE(f.sh_btn->isEnabled());
        d.reject();
    });
    OpenUsedCarFollowUp(QStringLiteral("G261200001"), kBuyerSide);
    EXPECT_EQ(dialogs().pending(), 0);
}

// The boxes add up: each brings in its own group, both together give the union, and with neither
// set the list is not narrowed by approval.
TEST_F(UsedCarFollowUps, TheApprovalListFindsByItsTwoBoxes) {
    exec(QStringLiteral("update esc_jxs_gkjd set qrr = '李娜' where zyh in ('G261200001', 'G261200002')"));
    exec(QStringLiteral("update esc_jxs_gkjd set gjcs = 0 where zyh = 'G261200005'"));
    auto* list = new Tform_esc_gkjdsh_f;
    list->show();
    list->setDates(QStringLiteral("20261201"), QStringLiteral("20261231"));
    // Walks the list's dataset and sorts the numbers, so the comparison doesn't depend on the
    // order in which the rows arrive. It leaves the cursor at the end.
    auto numbers = [] {
        QStringList out;
        ClientDataSet* ds = dm2->cds_esc_gkjd;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << EscText(ds, "zyh");
        out.sort();
        return out;
    };
    struct Case {
        bool fresh, followUps;
        QStringList expected;
    };
    // G261200001: approved, unapproved follow-ups; G261200005: unapproved follow-up but no count.
    const Case cases[] = {
        {true, true, {"G261200001", "G261200005"}},
        {false, true, {"G261200001"}},
        {true, false, {"G261200005"}},
        {false, false, {"G261200001", "G261200002", "G261200003", "G261200004", "G261200005"}},
    };
    exec(QStringLiteral("update esc_jxs_gkjd set qrr = '李娜' where zyh = 'G261200003'"));
    for (const Case& c : cases) {
        // Both boxes are set on every pass, so nothing carries over from the case before.
        list->NewUnapproved->setChecked(c.fresh);
        list->FollowUpUnapproved->setChecked(c.followUps);
        list->SearchAction->run();
        EXPECT_EQ(numbers(), c.expected) << c.fresh << c.followUps;
    }
    // Another dealer's unapproved follow-up of the same number does not count.
    exec(QStringLiteral("update esc_jxs_gkjdnr set qrr = '李娜' where zyh = 'G261200001'"));
    // Has to come after the update above, which names no dealer and would approve this row too. As
    // it stands, the new row is the only unapproved follow-up of the number, and it belongs to
    // dealer 100002.
    exec(QStringLiteral("insert into esc_jxs_gkjdnr (jxsh, zyh, ss, bh, gjsj) values ('100002', 'G261200001', 'XS', 1, '20261210100000')"));
    list->NewUnapproved->setChecked(false);
    list->FollowUpUnapproved->setChecked(true);
    list->SearchAction->run();
    EXPECT_TRUE(numbers().isEmpty());
    // The list was made with new and given no parent, so the test deletes it itself.
    delete list;
}

TEST_F(UsedCarFollowUps, TheFollowUpApprovalListShowsBothSidesOfANumber) {
    Tesc_gkjdnrsh_f dialog;
    // The number narrows the search, so it is set before the dialog is shown and searched.
    dialog.ProspectNo = QStringLiteral("G261200001");
    dialog.show();
    dialog.setDates(QStringLiteral("20261201"), QStringLiteral("20261231"));
    dialog.searchClick();
    ClientDataSet* ds = dm2->cds_esc_gkjdgj;
    EXPECT_EQ(ds->RecordCount(), 3); // two of the buyer, one of the seller
    // Moves to the seller's row, because `openClick` opens the current one. The side and contact
    // checked in the handler show that the form follows the row's own side, not just the shared
    // number.
    ASSERT_TRUE(ds->Locate(QStringLiteral("ss"), QStringLiteral("SG")));
    dialogs().expectModal(QStringLiteral("esc_gkjdgj_f"), [&](QDialog& d) {
        EXPECT_EQ(d.property("ProspectSide").toString(), QStringLiteral("SG"));
        EXPECT_EQ(static_cast<Tesc_gkjdgj_f&>(d).ContactEdit->text(), S("何先生"));
        d.reject();
    });
    dialog.openClick();
    EXPECT_EQ(dialogs().pending(), 0);
}

// The prospect's contact, mobile and time stand in places of their own: no field is drawn over them.
TEST_F(UsedCarFollowUps, NoFieldStandsOverTheShownContact) {
    LoadUsedCarFollowUps(QStringLiteral("G261200001"), kBuyerSide);
    Tesc_gkjdgj_f form;
    QGridLayout* grid = form.fieldsLayout();
    // Holds the row and column of each layout item seen so far; a second item starting in the same
    // cell fails the test. An item spanning several cells is entered under its top left one.
    QSet<QPair<int, int>> cells;
    for (int i = 0; i < grid->count(); ++i) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(i, &row, &column, &rows, &columns);
        EXPECT_FALSE(cells.contains({row, column})) << "cell " << row << "," << column << " holds two widgets";
        cells.insert({row, column});
    }
}
