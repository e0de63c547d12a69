// The used-car deal: the acquisition editor's checks (with the site switches), numbers and VIN
// checks, the state steps allowed and refused, the acquisition list's tabs, void, delete and import,
// the two pickers; fault tests through the socket.
#include "core/datam.h"
#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/office/spreadsheet.h"
#include "platform/office/zipfile.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "platform/win/system.h"
#include "testing/brokenworkbooks.h"
#include "testing/formstest.h"
#include "testing/loggedintransport.h"
#include "testing/otherworkstation.h"
#include "testing/statementcheck.h"
#include "usedcars/esccg.h"
#include "usedcars/esccgxj.h"
#include "usedcars/escdeal.h"
#include "usedcars/escdeallist.h"
#include "usedcars/escdealsql.h"
#include "usedcars/escphoto.h"
#include "usedcars/escpickers.h"
#include "usedcars/escprint2.h"
#include "usedcars/esczp.h"
#include "usedcars/tests/acquisitionsheet.h"
#include "usedcars/usedcarforms.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "buildpaths.h"

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Fixture for the deals of dealer 100001. Rows are written straight into esc_jy by SQL, then the
// list and the editor are driven through their public methods. Both forms work on the shared
// dataset dm2->cds_esc_jy, so the helpers read and write its current row and not the controls.
// Modal dialogs run inside the call that raises them, so their expectations have to be queued
// before that call.
class Deals : public FormsTest {
  protected:
    void registerForms(FormRegistry& r) override {
        // RegisterUsedCarForms() takes no registry, so the fixture's own has to be in place before
        // it runs.
        SetFormRegistry(&r);
        RegisterUsedCarForms();
    }
    // A deal of the demo dealer in a state.
    void deal(const char* zyh, const char* zt, const char* dph, const char* sglx = "置换-新车",
              const char* zt1 = nullptr) {
        // zt1 goes in without quotes around its placeholder so that it can be null. The fixed xjsj
        // puts the deal in December 2026, inside the date range the tests search, and the price
        // 50000 is what the picker and contract tests expect back.
        exec(QStringLiteral("insert into esc_jy (jxsh, zyh, zyh1, zt, zt1, dph, sglx, kh_mc, xjsj, bj) values "
                            "('100001', '%1', '000000', '%2', %3, '%4', '%5', '测试客户', '20261210090000', 50000)")
                 .arg(QLatin1String(zyh), QLatin1String(zt), zt1 ? QStringLiteral("'%1'").arg(QLatin1String(zt1)) : QStringLiteral("null"),
                      QLatin1String(dph), S(sglx)));
    }
    QString state(const char* zyh) {
        return text(QStringLiteral("select zt from esc_jy where zyh = '%1'").arg(QLatin1String(zyh)));
    }
    // The dealer's next deal number of the server's month, as the server draws it.
    QString nextNumber(int after = 1) {
        // Comparing as text finds the highest number because the serial has a fixed width of four
        // digits. "2026120007" gives serial 7 and so "2026120008"; with no number in the month the
        // first is "2026120001". The deals inserted as "2612…" do not match the pattern and leave
        // the count alone.
        const QString highest = text(QStringLiteral("select max(zyh) from esc_jy where jxsh = '100001' and zyh like '202612%'"));
        const int serial = highest.isEmpty() ? 0 : highest.mid(6).toInt();
        return QStringLiteral("202612%1").arg(serial + after, 4, 10, QLatin1Char('0'));
    }
    Tesc_cg_f* openList() {
        // The caller owns the list and deletes it at the end of the test.
        auto* list = new Tesc_cg_f;
        list->show();
        return list;
    }
    static void selectTab(Tesc_cg_f* list, const char* caption) {
        // A caption that matches no tab leaves the current tab selected without a failure, so the
        // caption has to match the list's text exactly.
        for (int i = 0; i < list->Tabs->count(); ++i)
            if (list->Tabs->tabText(i) == S(caption)) list->Tabs->setCurrentIndex(i);
    }
    static bool locate(const char* zyh) {
        // Moves the cursor of the shared dataset, and the list's commands then act on that row. It
        // searches the loaded rows, so a deal inserted by SQL after the last search is not found
        // until RunSearch().
        return dm2->cds_esc_jy->Locate(QStringLiteral("zyh"), QLatin1String(zyh));
    }
    static void put(const char* field, const QString& value) {
        ClientDataSet* ds = dm2->cds_esc_jy;
        // An existing deal is in browse state and has to be put into edit first. A new deal is
        // already being inserted, and its state is left as it is.
        if (ds->State() == dsBrowse) ds->Edit();
        ds->FieldByName(QLatin1String(field)).SetAsString(value);
    }
    // Fills the six fields that are required at a site without checks of its own, so a test can
    // empty one and know which refusal must follow. The editor has to be open, since the values go
    // into the deal it is editing.
    static void fillRequired(const char* vin) {
        put("kh_mc", S("卫先生"));
        put("dph", QLatin1String(vin));
        put("kh_xb", S("男"));
        put("kh_lxdh", QStringLiteral("13914000001"));
        put("xsymc", S("张伟"));
        put("pl", QStringLiteral("1.5T"));
    }
    // The list's 新建, with the editor scripted.
    void newDeal(Tesc_cg_f* list, const std::function<void(Tesc_cg_xj_f&)>& script) {
        // The script is called while NewAction->run() is still waiting on the modal editor, so the
        // references captured here are still valid when it runs.
        dialogs().expectModal(QStringLiteral("esc_cg_xj_f"), [&](QDialog& d) { script(static_cast<Tesc_cg_xj_f&>(d)); });
        list->NewAction->run();
    }
    void openDeal(Tesc_cg_f* list, const char* zyh, const std::function<void(Tesc_cg_xj_f&)>& script) {
        // Searches afresh so that states changed by SQL since the last search are loaded before
        // the editor opens on the row. A failed ASSERT leaves this helper alone; the calling test
        // goes on without the editor having opened.
        list->RunSearch();
        ASSERT_TRUE(locate(zyh)) << zyh;
        dialogs().expectModal(QStringLiteral("esc_cg_xj_f"), [&](QDialog& d) { script(static_cast<Tesc_cg_xj_f&>(d)); });
        list->OpenAction->run();
    }
};

} // namespace

// Every case starts from a fully filled deal and breaks one rule, so the message expected can come
// from that rule alone. The last two cases empty nothing: there the site's own check refuses a
// deal that the general checks let through.
TEST_F(Deals, ANewDealIsCheckedInOrderWithTheSitesOwnChecks) {
    Tesc_cg_f* list = openList();
    const struct {
        const char* site;
        const char* emptied; // "" none
        const char* refusal;
    } cases[] = {
        {"", "kh_mc", "客户名称不能为空！"},     {"", "dph", "底盘号不能为空！"},
        {"", "kh_xb", "客户性别不能为空！"},     {"", "kh_lxdh", "联系电话不能为空！"},
        {"", "xsymc", "收购员名称不能为空！"},   {"", "pl", "排量不能为空！"},
        {"Pellaton一分公司", "", "收购类型不能为空！"}, {"Varnholt", "", "车名不能为空！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        // The site is a global that switches the editor's checks, so it is set before the editor
        // is created.
        SiteCompanyName = S(c.site);
        newDeal(list, [&](Tesc_cg_xj_f& editor) {
            fillRequired("LTEST000000000001");
            if (*c.emptied) put(c.emptied, QString());
            if (QString::fromUtf8(c.site) == S("Pellaton一分公司")) {
                EXPECT_FALSE(editor.control(QStringLiteral("pgj"))->isVisibleTo(&editor));
                // This site gets one more field filled than the others, which leaves the purchase
                // type as the refusal to expect.
                put("xjrmc", S("管理员"));
            }
            dialogs().expectInfo(S(c.refusal));
            editor.save_btnClick();
            // A refused save keeps the editor open, so the script has to close it itself.
            editor.reject();
        });
    }
    // Reset, because the global would carry the last site's checks into the tests that follow.
    SiteCompanyName.clear();
    EXPECT_EQ(count(QStringLiteral("select count(*) from esc_jy where dph = 'LTEST000000000001'")), 0);
    delete list;
}

TEST_F(Deals, ANewDealIsNumberedOnTheServerAndItsVinChecked) {
    deal("2612000091", "0", "LVOIDED0000000001");                  // voided, not handed over: refused
    deal("2612000092", "5", "LSOLD000000000001", "置换-新车", "5"); // sold and handed over: bought again
    // The stock row belongs to dealer 100002 while the new deal is entered by 100001, which shows
    // that the stock check looks across dealers.
    exec(QStringLiteral("insert into esc_clkc (jxsh, dph, zt) values ('100002', 'LSTOCK00000000001', '1')"));
    Tesc_cg_f* list = openList();
    // The two messages differ in their last words: 购入 when an earlier deal blocks the VIN, 入库 when
    // a stock row does. They tell the two checks apart.
    const std::pair<const char*, const char*> refused[] = {
        {"LVOIDED0000000001", "该底盘号对应车辆已在仓库，不能再次购入！"},
        {"LSTOCK00000000001", "该底盘号对应车辆已在仓库，不能再次入库！"}};
    for (const auto& [vin, refusal] : refused)
        newDeal(list, [&](Tesc_cg_xj_f& editor) {
            fillRequired(vin);
            dialogs().expectInfo(S(refusal));
            editor.save_btnClick();
            editor.reject();
        });
    // Read before the save; afterwards the highest number would already be that of the new deal.
    const QString number = nextNumber();
    newDeal(list, [&](Tesc_cg_xj_f& editor) {
        EXPECT_FALSE(editor.edit_btn->isEnabled());
        EXPECT_TRUE(editor.save_btn->isEnabled());
        fillRequired("LSOLD000000000001");
        dialogs().expect(S("提示"), S("你确定要保存吗？"), mbYes).expectInfo(S("保存成功！"));
        editor.save_btnClick();
    });
    // The filter on zt = '1' leaves out the older deal with the same VIN, which stands in state 5.
    // A length of 14 means that xjsj holds date and time, as in 20261210090000.
    EXPECT_EQ(text(QStringLiteral("select zyh || '|' || zyh1 || '|' || zt || '|' || jxsh || '|' || length(xjsj) from esc_jy "
                                  "where dph = 'LSOLD000000000001' and zt = '1'")),
              number + QStringLiteral("|000000|1|100001|14"));
    delete list;
}

// A save the server refuses on its way tells the editor's failure words and then the server's reason,
// once: the month's deal numbers used up refuse the number of a new deal; a row the server refuses
// is told by the deal list's handler first, then the failure words (as before). Nothing is written,
// the deal stays in the editor.
TEST_F(Deals, ARefusedSaveTellsTheFailureWordsThenTheServersReason) {
    // Serial 9999 is the last that fits four digits, so the next new deal of the month can get no
    // number.
    deal("2026129999", "1", "LFULL000000000001"); // the month's last number
    Tesc_cg_f* list = openList();
    newDeal(list, [&](Tesc_cg_xj_f& editor) {
        fillRequired("LREFUSED000000001");
        dialogs()
            .expect(S("提示"), S("你确定要保存吗？"), mbYes)
            .expectInfo(S("保存失败！\n编号已用完：esc_jy 202612 已达到 9999"));
        editor.save_btnClick();
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(editor.master()->FieldByName(QStringLiteral("dph")).AsString(), QStringLiteral("LREFUSED000000001"));
        editor.reject();
    });
    // With this row left in place the number would be refused again, and the insert would not
    // reach the trigger set up below.
    exec(QStringLiteral("delete from esc_jy where zyh = '2026129999'"));
    const QString reason = S("该车已被总部锁定，不能收购。");
    // Both triggers refuse each insert into esc_jy with the same reason. PostgreSQL needs a
    // function to raise the error, while SQLite raises it in the trigger body.
    if (formsOnPostgres()) {
        exec(S("create function refuse_deal() returns trigger language plpgsql as $$ begin raise exception "
               "'%1'; end $$").arg(reason));
        exec(QStringLiteral("create trigger refuse_deal before insert on esc_jy for each row execute function "
                            "refuse_deal()"));
    } else {
        exec(S("create trigger refuse_deal before insert on esc_jy begin select raise(abort, '%1'); end").arg(reason));
    }
    newDeal(list, [&](Tesc_cg_xj_f& editor) {
        fillRequired("LREFUSED000000001");
        dialogs()
            .expect(S("提示"), S("你确定要保存吗？"), mbYes)
            .expect(ApplicationTitle(), reason)
            .expectInfo(S("保存失败！"));
        editor.save_btnClick();
        // No pending dialog means that the question, the reason and the failure words all came up,
        // so a message left out would be noticed.
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_TRUE(editor.isVisible());
        editor.reject();
    });
    EXPECT_EQ(count(QStringLiteral("select count(*) from esc_jy where dph = 'LREFUSED000000001'")), 0);
    delete list;
}

TEST_F(Deals, EachStateOffersItsOwnStepsAndTheStepsMoveTheDeal) {
    deal("2612000081", "1", "LSTEP000000000001");
    deal("2612000082", "2", "LSTEP000000000002");
    deal("2612000083", "5", "LSTEP000000000003", "寄售");
    deal("2612000084", "3", "LSTEP000000000004");
    // xs = '1' makes this approved deal one that a sales contract holds, for the read-only check
    // at the end of the test.
    exec(QStringLiteral("update esc_jy set xs = '1' where zyh = '2612000084'"));
    Tesc_cg_f* list = openList();
    // The range covers the xjsj of 10 December that deal() writes, so every search made by
    // openDeal() finds the four deals.
    list->Search->setDates(QStringLiteral("20261201"), QStringLiteral("20261231"));
    // Confirm 1 → 2.
    openDeal(list, "2612000081", [&](Tesc_cg_xj_f& e) {
        EXPECT_TRUE(e.qr_btn->isEnabled());
        EXPECT_FALSE(e.sh_btn->isVisible());
        dialogs().expect(S("提示"), S("确认此次操作信息吗？"), mbYes).expectInfo(S("信息保存成功！"));
        e.qr_btnClick();
    });
    EXPECT_EQ(state("2612000081"), QStringLiteral("2"));
    // Approve 2 → 3: the stock row is made; with head-office approval only 撤销 is offered.
    list->HeadOfficeApproval = QStringLiteral("1");
    openDeal(list, "2612000082", [&](Tesc_cg_xj_f& e) {
        EXPECT_FALSE(e.sh_btn->isVisible());
        EXPECT_TRUE(e.cx_btn->isVisible());
        e.reject();
    });
    // The same deal, still in state 2, can now be approved at the dealer because head-office
    // approval is switched off again.
    list->HeadOfficeApproval = QStringLiteral("0");
    openDeal(list, "2612000082", [&](Tesc_cg_xj_f& e) {
        dialogs().expectAnswer(S("提示"), S("您确定要审核此二手车收购信息吗？") + QLatin1Char('\n') + S("同意点“是”，不同意点“否”。"),
                               true);
        e.sh_btnClick();
    });
    // The approval also records who approved, here the logged-in user.
    EXPECT_EQ(text(QStringLiteral("select zt || '|' || qrr from esc_jy where zyh = '2612000082'")), S("3|管理员"));
    // The new stock row carries the deal's number and state 0, which means that the car is still
    // waiting for stock-in.
    EXPECT_EQ(text(QStringLiteral("select dd_zyh || '|' || zt from esc_clkc where dph = 'LSTEP000000000002'")),
              QStringLiteral("2612000082|0"));
    // Revoke 3 → 2 keeps the stock row waiting for stock-in and takes back the vehicle record in stock.
    exec(QStringLiteral("insert into esc_clmxzk (jxsh, dph, zt) values ('100001', 'LSTEP000000000002', '1')"));
    openDeal(list, "2612000082", [&](Tesc_cg_xj_f& e) {
        dialogs().expect(S("提示"), S("您确定要撤销此二手车收购审核信息吗？"), mbYes);
        e.cx_btnClick();
    });
    EXPECT_EQ(state("2612000082"), QStringLiteral("2"));
    EXPECT_EQ(text(QStringLiteral("select dd_zyh || '|' || zt from esc_clkc where dph = 'LSTEP000000000002'")),
              QStringLiteral("2612000082|0"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from esc_clmxzk where dph = 'LSTEP000000000002'")), 0);
    // A consignment in stock: 撤销 refused, 撤销寄售 5 → 6.
    exec(QStringLiteral("insert into esc_clkc (jxsh, dph, dd_zyh, zt) values ('100001', 'LSTEP000000000003', '2612000083', '1')"));
    openDeal(list, "2612000083", [&](Tesc_cg_xj_f& e) {
        EXPECT_TRUE(e.cxjs_btn->isVisible());
        dialogs().expectInfo(S("车辆已入库，请先撤销入库！"));
        e.cx_btnClick();
    });
    openDeal(list, "2612000083", [&](Tesc_cg_xj_f& e) {
        dialogs().expect(S("提示"), S("您确定要撤销此二手车寄售信息吗？"), mbYes);
        e.cxjs_btnClick();
    });
    EXPECT_EQ(state("2612000083"), QStringLiteral("6"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from esc_clkc where dph = 'LSTEP000000000003'")), 0);
    // A deal a sales contract holds is read-only.
    openDeal(list, "2612000084", [&](Tesc_cg_xj_f& e) {
        // The steps that would change the deal are disabled, but the photos can still be opened
        // for viewing.
        for (FormAction* a : {e.edit_btn, e.save_btn, e.qr_btn, e.tq_btn})
            EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
        EXPECT_FALSE(e.cx_btn->isVisible());
        EXPECT_TRUE(e.photos_btn->isEnabled());
        e.reject();
    });
    delete list;
}

TEST_F(Deals, TheListFiltersByStateVoidsAndDeletesOnlyWhatItsStateAllows) {
    deal("2612000071", "1", "LLIST000000000001");
    deal("2612000072", "2", "LLIST000000000002");
    deal("2612000073", "3", "LLIST000000000003");
    exec(QStringLiteral("update esc_jy set cwzt = '1' where zyh = '2612000073'"));
    Tesc_cg_f* list = openList();
    // The VIN prefix keeps other deals in the database out of the search, so the row counts below
    // can be exact.
    list->Search->VinEdit->setText(QStringLiteral("LLIST"));
    list->RunSearch();
    // Three deals give four filled tabs because 2612000073 is both approved (zt 3) and settled
    // (cwzt 1), and so appears under 审核通过 and under 已结账.
    const std::pair<const char*, int> tabs[] = {{"未确认", 1}, {"已确认", 1}, {"审核通过", 1}, {"已结账", 1}, {"已作废", 0}};
    for (const auto& [tab, rows] : tabs) {
        selectTab(list, tab);
        EXPECT_EQ(dm2->cds_esc_jy->RecordCount(), rows) << tab;
    }
    selectTab(list, "全部");
    ASSERT_TRUE(locate("2612000073"));
    // Just the refusal is queued, without a question before it: an approved deal is turned down
    // before the user is asked to confirm.
    dialogs().expectInfo(S("不能删除已审核的收购单。"));
    list->DeleteClick();
    dialogs().expectInfo(S("只能作废未确认的收购单。"));
    list->VoidClick();
    ASSERT_TRUE(locate("2612000071"));
    dialogs().expect(S("提示"), S("确认要作废该收购单吗？"), mbYes).expectInfo(S("该收购单作废成功。"));
    list->VoidClick();
    EXPECT_EQ(state("2612000071"), QStringLiteral("0"));
    // A confirmed deal is deleted; one another workstation approved meanwhile stays.
    ASSERT_TRUE(locate("2612000072"));
    // The database moves to state 3 while the list still shows 2. The list's own check therefore
    // passes and the question is asked, and the delete has to be refused by the state stored on
    // the server.
    exec(QStringLiteral("update esc_jy set zt = '3' where zyh = '2612000072'"));
    dialogs().expect(S("提示"), S("确认要删除该收购单吗？"), mbYes).expectInfo(S("该收购单删除失败。"));
    list->DeleteClick();
    exec(QStringLiteral("update esc_jy set zt = '2' where zyh = '2612000072'"));
    // Loads the list again after the state was put back by SQL, so that the second delete starts
    // from a row that matches the database.
    list->RunSearch();
    ASSERT_TRUE(locate("2612000072"));
    dialogs().expect(S("提示"), S("确认要删除该收购单吗？"), mbYes).expectInfo(S("该收购单删除成功。"));
    list->DeleteClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from esc_jy where zyh = '2612000072'")), 0);
    delete list;
}

TEST_F(Deals, AStationOfKindFiveListsEveryDealersDeals) {
    deal("2612000061", "1", "LKIND000000000001");
    // This deal belongs to dealer 100002, so a station that lists its own dealer's deals must not
    // show it.
    exec(QStringLiteral("insert into esc_jy (jxsh, zyh, zyh1, zt, dph, xjsj) values ('100002', '2612000062', '000000', '1', "
                        "'LKIND000000000002', '20261211090000')"));
    // Kind 1 must find one of the two LKIND deals and kind 5 both. The list is created anew for
    // each kind, after StationKind is set.
    for (const auto& [kind, rows] : {std::pair{"1", 1}, std::pair{"5", 2}}) {
        StationKind = QLatin1String(kind);
        Tesc_cg_f* list = openList();
        list->RunSearch();
        // A check on the data, not on the list: the database holds at least as many deals of the
        // month as the list is expected to show.
        EXPECT_EQ(count(QStringLiteral("select count(*) from esc_jy where xjsj like '202612%'")) >= rows, true);
        // Counts by VIN prefix instead of RecordCount(), because other deals of the demo data may
        // be listed too.
        int found = 0;
        for (dm2->cds_esc_jy->First(); !dm2->cds_esc_jy->Eof(); dm2->cds_esc_jy->Next())
            found += EscText(dm2->cds_esc_jy, "dph").startsWith(QLatin1String("LKIND"));
        EXPECT_EQ(found, rows) << kind;
        delete list;
    }
    // A global again; leaving it at 5 would show every dealer's deals in later tests.
    StationKind.clear();
}

TEST_F(Deals, TheSellerTabListsApprovedSellersNotBoughtAndNewCopiesThem) {
    Tesc_cg_f* list = openList();
    selectTab(list, "未建档");
    list->Search->setDates(QStringLiteral("20261201"), QStringLiteral("20261231"));
    list->RunSearch();
    QStringList sellers;
    // This tab lists sellers from a dataset of its own, cds_esc_kh_sg, and not deals. After the
    // loop the cursor rests on the one seller found, which is the row that 新建 then copies.
    for (dm2->cds_esc_kh_sg->First(); !dm2->cds_esc_kh_sg->Eof(); dm2->cds_esc_kh_sg->Next())
        sellers << EscText(dm2->cds_esc_kh_sg, "zyh");
    EXPECT_EQ(sellers, QStringList{QStringLiteral("G261200002")});
    newDeal(list, [&](Tesc_cg_xj_f& editor) {
        EXPECT_EQ(EscText(dm2->cds_esc_jy, "kh_mc"), S("吕女士"));
        EXPECT_EQ(EscText(dm2->cds_esc_jy, "kh_zyh"), QStringLiteral("G261200002"));
        // The seller's price arrives in the deal's dj as well as the name and number, so the copy
        // covers more than the contact data.
        EXPECT_EQ(EscText(dm2->cds_esc_jy, "dj"), QStringLiteral("125000"));
        EXPECT_EQ(EscText(dm2->cds_esc_jy, "tcdd"), S("在厂")) << "a default the copy leaves";
        editor.reject();
    });
    delete list;
}

TEST_F(Deals, TheSellerPickerCopiesTheChosenSellerAndTheDealPickerHandsBackThePrice) {
    deal("2612000051", "3", "LPICK000000000001");
    Tesc_cg_f* list = openList();
    newDeal(list, [&](Tesc_cg_xj_f& editor) {
        // Queued inside the editor's script because the picker opens as a second modal form on top
        // of the editor, when tq_btnClick() runs.
        dialogs().expectModal(QStringLiteral("sg_kh_f"), [](QDialog& d) {
            auto& picker = static_cast<Tsg_kh_f&>(d);
            ASSERT_TRUE(dm2->cds_esc_kh_sg->Locate(QStringLiteral("zyh"), QStringLiteral("G261200002")));
            picker.choose();
        });
        editor.tq_btnClick();
        EXPECT_EQ(EscText(dm2->cds_esc_jy, "dph"), QStringLiteral("LYLS7CA26PK000202"));
        editor.reject();
    });
    delete list;
    // The deal picker writes into the open sales contract, so cds_xsht has to stand on a contract
    // before the picker is used.
    OpenWith(*dm->cds_xsht, QStringLiteral("select * from xsht where htbh = '2612000001'"));
    Tesc_xzf picker;
    picker.show();
    ASSERT_TRUE(locate("2612000051"));
    // The price 50000 reaches the contract's jiuche although choose() returns false and the picker
    // stays open. The return value therefore does not tell whether the price was copied.
    EXPECT_FALSE(picker.choose());
    EXPECT_EQ(dm->cds_xsht->FieldByName(QStringLiteral("jiuche")).AsString(), QStringLiteral("50000"));
    EXPECT_TRUE(picker.isVisible());
    // Drops the change the picker made in the shared contract dataset, so that it is not saved
    // later.
    dm->cds_xsht->Cancel();
}


TEST_F(Deals, AnImportNumbersEveryRowOrWritesNothingNamingTheFailingRow) {
    QTemporaryDir dir;
    Tesc_cg_f* list = openList();
    const int before = count(QStringLiteral("select count(*) from esc_jy"));
    // The third VIN repeats the first. With the titles in row 1 it stands in sheet row 4, the row
    // that the message names. A duplicate within the file is thus caught like one in the database,
    // and the two good rows before it are not kept.
    dialogs().expectOpenFile(WriteAcquisitionSheet(QDir(dir.path()), {"LIMP0000000000001", "LIMP0000000000002", "LIMP0000000000001",
                                                            "LIMP0000000000004", "LIMP0000000000005"}));
    dialogs().expectInfo(S("收购信息导入失败！") + QLatin1Char('\n') + S("第4行：该底盘号对应车辆已在仓库，不能再次购入！"));
    list->ImportClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from esc_jy")), before);
    // Taken after the failed import: the numbers must follow on from the highest stored one, as if
    // that import had not been tried.
    const QString first = nextNumber(1), second = nextNumber(2);
    dialogs().expectOpenFile(WriteAcquisitionSheet(QDir(dir.path()), {"LIMP0000000000001", "LIMP0000000000002"}));
    dialogs().expectInfo(S("收购信息导入完毕！\n共导入2行。"));
    list->ImportClick();
    // The sheet's price is 30000 plus the row index, so the order of the prices shows that the
    // numbers were given out in sheet order. Each new deal starts in state 1.
    EXPECT_EQ(rows(QStringLiteral("select zyh, zt, bj from esc_jy where dph like 'LIMP%' order by zyh"), ":"),
              first + QStringLiteral(":1:30000,") + second + QStringLiteral(":1:30001"));
    // After the import the list shows the two imported deals and no others.
    EXPECT_EQ(dm2->cds_esc_jy->RecordCount(), 2);
    // The sheet holds "2020/6/2"; month and day are padded to two digits and the slashes dropped.
    EXPECT_EQ(text(QStringLiteral("select gcrq from esc_jy where dph = 'LIMP0000000000002'")), QStringLiteral("20200602"));
    delete list;
}

// Files that are no acquisition sheet: a sheet without lines is told so and never told imported; a
// line whose cells do not fit their columns refuses the file with its reason. The sheet has no
// template, so titles in another order are read as they stand (and refused for their cells).
TEST_F(Deals, BrokenFilesAreRefusedWithTheirReasons) {
    QTemporaryDir dir;
    // The same 55 titles that WriteAcquisitionSheet() writes, c1 to c55, so that a broken file
    // differs from a good one in its defect and not in its titles.
    QStringList titles;
    for (int c = 0; c < 55; ++c)
        titles << QStringLiteral("c%1").arg(c + 1);
    // Row 2 is the first line of data. The price is read from the twelfth column whatever title
    // stands above it, so text found there is refused as not being a number.
    const QHash<BrokenKind, QString> messages{
        {BrokenKind::OtherTitles, S("收购信息导入失败！\n第2行：底盘号不能为空！")},
        {BrokenKind::ReversedTitles, S("收购信息导入失败！\n第2行：字段 esc_jy.bj 的值“R12”不是数字，未写入。")},
        {BrokenKind::TitlesOnly, S("导入文件的标题下没有数据，未导入任何数据。")},
        {BrokenKind::HugeCells, S("收购信息导入失败！\n第2行：“第1列”有100000个字符，最多20个。")},
    };
    Tesc_cg_f* list = openList();
    const int before = count(QStringLiteral("select count(*) from esc_jy"));
    const auto broken = WriteBrokenWorkbooks(dir.path(), QStringLiteral("Sheet1"), titles);
    // Each kind must have its entry in messages: value() would return an empty text for a kind
    // that is not listed.
    ASSERT_EQ(broken.size(), 4);
    for (const BrokenWorkbook& b : broken) {
        SCOPED_TRACE(b.what);
        dialogs().expectOpenFile(b.path);
        dialogs().expectInfo(messages.value(b.kind));
        list->ImportClick();
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from esc_jy")), before);
    }
    delete list;
}

using DealsOverSocket = OverSocket<Deals>;

// A revoke changes the deal, its stock row and the vehicle record. The delete of the vehicle
// record fails here, and the checks at the end require that the other two are as they were before.
TEST_F(DealsOverSocket, ARevokeWhoseStockDeleteFailsLeavesDealAndStock) {
    deal("2612000041", "3", "LFAULT00000000001");
    exec(QStringLiteral("insert into esc_clkc (jxsh, dph, dd_zyh, zt) values ('100001', 'LFAULT00000000001', 'OLD', '1')"));
    exec(QStringLiteral("insert into esc_clmxzk (jxsh, dph, zt) values ('100001', 'LFAULT00000000001', '1')"));
    // The trigger makes the server fail in the middle of the revoke, a case that no input in the
    // form could bring about.
    exec(QStringLiteral("create trigger keep_stock before delete on esc_clmxzk begin select raise(abort, 'injected failure'); end"));
    Tesc_cg_f* list = openList();
    list->Search->setDates(QStringLiteral("20261201"), QStringLiteral("20261231"));
    // The error text is not the point of this test, so dialogs beyond the queued answer are let
    // through.
    dialogs().setLenient(true);
    openDeal(list, "2612000041", [&](Tesc_cg_xj_f& e) {
        dialogs().answer(mbYes);
        e.cx_btn->run();
        EXPECT_TRUE(e.isVisible()) << "the error keeps the form open";
        e.reject();
    });
    EXPECT_EQ(state("2612000041"), QStringLiteral("3"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from esc_clkc where dph = 'LFAULT00000000001'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from esc_clmxzk where dph = 'LFAULT00000000001'")), 1);
    delete list;
}

TEST_F(DealsOverSocket, AnImportFailingAtItsThirdRowOfFiveWritesNothing) {
    // Fails on one VIN only, the third of five, so the rows before it are good and would stay in
    // the table if each row were saved by itself.
    exec(QStringLiteral("create trigger refuse_third before insert on esc_jy when new.dph = 'LSOCK000000000003' begin "
                        "select raise(abort, 'injected failure'); end"));
    QTemporaryDir dir;
    Tesc_cg_f* list = openList();
    const int before = count(QStringLiteral("select count(*) from esc_jy"));
    dialogs().expectOpenFile(WriteAcquisitionSheet(QDir(dir.path()), {"LSOCK000000000001", "LSOCK000000000002", "LSOCK000000000003",
                                                            "LSOCK000000000004", "LSOCK000000000005"}));
    dialogs().setLenient(true);
    list->ImportClick();
    // The failure words must come last, and they must name sheet row 4, which is the third data
    // row below the titles.
    EXPECT_TRUE(dialogs().texts().last().startsWith(S("收购信息导入失败！")));
    EXPECT_TRUE(dialogs().texts().last().contains(S("第4行")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from esc_jy")), before);
    delete list;
}

TEST_F(DealsOverSocket, OfTwoWorkstationsApprovingOneDealOneWins) {
    deal("2612000031", "2", "LTWO0000000000001");
    Tesc_cg_f* list = openList();
    list->Search->setDates(QStringLiteral("20261201"), QStringLiteral("20261231"));
    OtherWorkstation other(client().server());
    openDeal(list, "2612000031", [&](Tesc_cg_xj_f& e) {
        // Runs inside the script because the editor has to be open on state 2 first, with 审核 still
        // on offer. The other workstation then approves the deal, so this editor works from an
        // outdated state.
        EXPECT_EQ(other.run(QStringLiteral("exec escqr '100001', '2612000031', '李娜'")), QStringLiteral("1"));
        dialogs().setLenient(true);
        dialogs().answer(mbYes);
        e.sh_btn->run();
        EXPECT_TRUE(dialogs().texts().last().contains(S("该收购单不是已确认状态，不能审核！")));
        e.reject();
    });
    // The approver is still the other workstation's user and there is one stock row, so the later
    // approval neither overwrote the name nor made a second row.
    EXPECT_EQ(text(QStringLiteral("select zt || '|' || qrr from esc_jy where zyh = '2612000031'")), S("3|李娜"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from esc_clkc where dph = 'LTWO0000000000001'")), 1);
    delete list;
}

// Two workstations: the deal this list shows saved is confirmed at the other meanwhile; voiding it
// tells the list's failure words and then why (its state changed), and the deal stays confirmed.
TEST_F(DealsOverSocket, AVoidOfADealAnotherWorkstationMovedTellsWhyAfterTheFailure) {
    deal("2612000032", "1", "LTWO0000000000002");
    Tesc_cg_f* list = openList();
    list->Search->setDates(QStringLiteral("20261201"), QStringLiteral("20261231"));
    list->RunSearch();
    ASSERT_TRUE(locate("2612000032"));
    OtherWorkstation other(client().server());
    // The row was already loaded and located, so the list still holds state 1 and asks its
    // question; the change comes to light when the void reaches the server.
    EXPECT_EQ(other.run(QStringLiteral("update esc_jy set zt = '2' where zyh = '2612000032'")), QStringLiteral("1"));
    dialogs()
        .expect(S("提示"), S("确认要作废该收购单吗？"), mbYes)
        .expectInfo(S("该收购单作废失败。\n该收购单的状态已经改变，请重新检索！"));
    list->VoidAction->run();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(state("2612000032"), QStringLiteral("2"));
    delete list;
}

TEST_F(Deals, TheTradeInContractIsFilledOnTheDesktopAndATemplateMissingIsTold) {
    deal("2612000021", "3", "LPRINT00000000001");
    QTemporaryDir program, desktop;
    // Program folder and desktop are both temporary folders: the templates are looked up under the
    // first, and the filled documents are written to the second.
    SetExeDir(program.path());
    DesktopDir = desktop.path();
    QStringList opened;
    // Takes the place of the system's file opener, so that no word processor starts and the paths
    // can be compared. It holds a reference to opened and so has to be removed before that list
    // goes out of scope.
    SetShellOpener([&opened](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });
    Tesc_cg_f* list = openList();
    ASSERT_TRUE(locate("2612000021"));
    // The program folder has no excel folder yet, so the first call finds no template, tells so
    // and returns false.
    dialogs().expect(S("错误"), S("未找到模板文件,请联系管理员!"));
    EXPECT_FALSE(PrintDealDocument(false));
    QDir(program.path()).mkpath(QStringLiteral("excel"));
    for (const char* name : {"二手车置换合同_模板.docx", "二手车采购验车交接书_模板.docx"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(TARVIK_RESOURCES "/excel/") + S(name),
                                QDir(program.path()).filePath(QStringLiteral("excel/") + S(name))));
    // false prints the trade-in contract and true the hand-over sheet, each from its own template.
    for (bool handOver : {false, true}) {
        QString written;
        ASSERT_TRUE(PrintDealDocument(handOver, &written));
        EXPECT_EQ(opened.last(), written);
        ZipReader zip(written);
        const QString body = QString::fromUtf8(zip.read(QStringLiteral("word/document.xml")));
        // Placeholders begin with "<#", which the document's XML holds in escaped form.
        EXPECT_FALSE(body.contains(QStringLiteral("&lt;#"))) << "every placeholder filled";
        // The price 50000 of the deal, written out in Chinese capital numerals.
        EXPECT_TRUE(body.contains(S("伍万元整")));
        EXPECT_TRUE(body.contains(QStringLiteral("LPRINT00000000001")));
        EXPECT_TRUE(body.contains(S("测试客户")));
    }
    EXPECT_EQ(QFileInfo(opened.first()).fileName(), S("二手车置换合同(测试客户).docx"));
    // Restores the global opener and program folder, which later tests would otherwise inherit.
    SetShellOpener(nullptr);
    SetExeDir(QString());
    delete list;
}

TEST_F(Deals, PhotosAreKeptPerDealUnderTheDealerAndAskedForOnClose) {
    QTemporaryDir dir;
    // The second file has an upper-case extension and 51201 bytes, one more than 50 × 1024, so it
    // must be refused as a JPG that is too large.
    const QString jpeg = dir.filePath(QStringLiteral("a.jpg")), big = dir.filePath(QStringLiteral("b.JPEG"));
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(jpeg, "JPEG"));
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(51201, 'x'));
    }
    // PhotoDealer stays unset, so the photos go under the logged-in dealer, 100001. The caller
    // deletes the form.
    auto open = [](const char* flag) {
        auto* photos = new Tesc_zp_F;
        photos->PhotoEditFlag = QLatin1String(flag);
        photos->PhotoDealNo = QStringLiteral("2612000011");
        photos->PhotoVin = QStringLiteral("LPHOTO00000000001");
        photos->show();
        return photos;
    };
    Tesc_zp_F* photos = open("Y");
    photos->CurrentPicture = QStringLiteral("pic2");
    // The refused file leaves the photo as it was, and the same box then takes the small picture.
    dialogs().expectOpenFile(big).expect(S("警告信息"), S("选中的JPG文件大于50K，请处理后再上传。             "));
    photos->chooseClick();
    dialogs().expectOpenFile(jpeg);
    photos->chooseClick();
    EXPECT_TRUE(photos->Boxes[1]->hasPicture());
    photos->CurrentPicture = QStringLiteral("pic3");
    photos->clearClick();
    // reject() ends in done(), which asks because one photo was set and another cleared.
    dialogs().expect(S("警告信息"), S("信息已经修改，您是要保存这些照片吗？  "), mbYes);
    photos->reject();
    delete photos;
    EXPECT_EQ(text(QStringLiteral("select jxsh || '|' || length(pic2) || '|' || cast(pic3 as text) from esc_jy_tp where zyh = "
                                  "'2612000011'"))
                  .section(QLatin1Char('|'), 0, 0),
              QStringLiteral("100001"));
    // Reads the column straight from the server: a cleared photo is stored as this marker text and
    // not as null.
    EXPECT_EQ(client()
                  .server()
                  .scalar(QStringLiteral("select pic3 from esc_jy_tp where zyh = '2612000011'"))
                  .toByteArray(),
              QByteArray("0xffff"));
    // Another dealer's deal keeps its photos under its own dealer.
    {
        // Same deal number and VIN but another dealer, so the photos saved above must not appear
        // here and a row of its own is appended.
        Tesc_zp_F other;
        other.PhotoEditFlag = QStringLiteral("Y");
        other.PhotoDealNo = QStringLiteral("2612000011");
        other.PhotoVin = QStringLiteral("LPHOTO00000000001");
        other.PhotoDealer = QStringLiteral("100002");
        other.show();
        EXPECT_FALSE(other.Boxes[1]->hasPicture());
        // The question comes although no photo was chosen, because the appended row is itself a
        // change. Answering yes saves the row without photos.
        dialogs().expect(S("警告信息"), S("信息已经修改，您是要保存这些照片吗？  "), mbYes);
        other.reject();
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from esc_jy_tp where zyh = '2612000011' and jxsh = '100002'")), 1);
    // View only: the photos show, nothing can change and closing asks nothing.
    photos = open("N");
    // pic2 was saved as a picture and shows again. pic3 holds the marker for a cleared photo and
    // has to come up as an empty box.
    EXPECT_TRUE(photos->Boxes[1]->hasPicture());
    EXPECT_FALSE(photos->Boxes[2]->hasPicture());
    EXPECT_FALSE(photos->Choose_item[0]->isEnabled());
    // No dialog is queued: a form opened with "N" neither appends nor edits a row, so done() finds
    // nothing to ask about.
    photos->reject();
    delete photos;
}

// Prepares the statements without running them and needs no forms, hence no fixture. A statement
// added to EscDealStatements() is covered without a change here.
TEST(UsedCarDealStatements, EveryStatementPrepares) {
    ExpectStatementsPrepare(EscDealStatements());
}

// The photo limits: a JPG up to 51200 bytes and a BMP up to 2048000 bytes are taken, one byte more is
// refused with its warning; a file of another kind gives an empty picture.
TEST_F(Deals, PhotoFilesAreTakenUpToTheirLimits) {
    QTemporaryDir dir;
    // 51200 is 50 × 1024, and 2048000 is 2000 × 1024, a little less than 2 × 1024 × 1024 although
    // the warning says 2M. The mixed extensions show that case does not matter and that jpeg
    // counts as jpg; the png, larger than both limits, passes without a warning.
    const struct {
        const char* name;
        qint64 size;
        const char* warning; // "" taken
    } cases[] = {
        {"a.jpg", 51200, ""},
        {"b.JPG", 51201, "选中的JPG文件大于50K，请处理后再上传。             "},
        {"c.jpeg", 51201, "选中的JPG文件大于50K，请处理后再上传。             "},
        {"d.bmp", 2048000, ""},
        {"e.BMP", 2048001, "选中的BMP文件大于2M，请处理后再上传。             "},
        {"f.png", 3000000, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The bytes form no image of any kind; the size and the extension alone decide whether a
        // file is taken.
        f.write(QByteArray(int(c.size), 'x'));
        f.close();
        dialogs().expectOpenFile(path);
        if (*c.warning) dialogs().expect(S("警告信息"), S(c.warning));
        const std::optional<QByteArray> chosen = ChooseUsedCarPhoto();
        // Two results have to be kept apart: no value means that the file was refused and the
        // photo stays as it is, while an empty value means that the file was taken but holds no
        // picture.
        EXPECT_EQ(chosen.has_value(), !*c.warning);
        if (chosen) {
            EXPECT_TRUE(chosen->isEmpty()) << "no picture in the file";
        }
    }
}

// The car's dates are typed with slashes and stored without; a picker writes its date while 保存 is
// enabled.
TEST_F(Deals, DatesAreTypedWithSlashesAndStoredWithout) {
    Tesc_cg_f* list = openList();
    newDeal(list, [&](Tesc_cg_xj_f& editor) {
        auto* purchase = qobject_cast<QLineEdit*>(editor.control(QStringLiteral("gcrq")));
        ASSERT_NE(purchase, nullptr);
        purchase->setFocus();
        // Typing goes in at the cursor, so it has to stand at the start for the eight digits to
        // fall into year, month and day.
        purchase->setCursorPosition(0);
        QTest::keyClicks(purchase, QStringLiteral("20200315"));
        EXPECT_EQ(purchase->text(), QStringLiteral("2020/03/15"));
        // Leaving the field is what hands the typed date to the dataset, so the stored value is
        // checked after the Tab.
        QTest::keyClick(purchase, Qt::Key_Tab);
        EXPECT_EQ(EscText(dm2->cds_esc_jy, "gcrq"), QStringLiteral("20200315"));
        // A date set in the picker arrives in the dataset without the field being left, and in the
        // same form without slashes.
        editor.DatePickers[0]->setDate(QDate(2026, 12, 1)); // 首次评估日期
        EXPECT_EQ(EscText(dm2->cds_esc_jy, "scpgrq"), QStringLiteral("20261201"));
        editor.reject();
    });
    delete list;
}
