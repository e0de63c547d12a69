// The prospect editor on the demo database: its save checks in their order, the notes counted in
// GBK bytes, the numbering, the duplicate-mobile rule, the pending-prospect limit, the due-date
// rule of the levels, the back-link to the visit and the test-drive record, and its failure told.
#include "core/datam.h"
#include "core/dispatch.h"
#include "core/pub.h"
#include "core/pubsales.h"
#include "core/queries.h"
#include "core/siteprofiles.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/workforms.h"
#include "prospects/gjyqyy.h"
#include "prospects/gkjdxj.h"
#include "prospects/khlx.h"
#include "prospects/khscsjnr.h"
#include "prospects/prospectforms.h"
#include "testing/injectfailure.h"
#include "testing/loggedinclient.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

using tarvik::S;

// Twenty Chinese characters: forty GBK bytes.
const char* const kNotes20 = "客户想买一辆家用轿车比较关注油耗和空间预算十五万";

// Each test drives the real editor against the client's server and reads the result back with SQL.
// Field values live in the shared dataset dm->cds_gkjdxj, so set() and fillComplete() work on
// whichever editor is open, even one the test did not create itself. Message boxes are queued with
// dialogs() before the action that raises them, and pending() returning to 0 shows that they all
// came.
class ProspectEditor : public LoggedInTest {
  protected:
    void SetUp() override {
        LoggedInTest::SetUp();
        // A fatal failure here makes googletest skip the test body, so no test runs on a client
        // that is not logged in.
        ASSERT_TRUE(client().loggedIn());
    }
    void TearDown() override {
        // The editor goes first, because the base class takes down the session its data belongs
        // to. In tests that never set form this deletes a null pointer, which does nothing.
        delete form;
        LoggedInTest::TearDown();
    }
    // Replaces the current editor with one on a fresh prospect. PrepareNewProspect fills the
    // dataset before the form is built, and the mode and kind are set before show(), so the form
    // is shown with its data and its mode in place. Calling it again in a test drops the previous
    // editor together with its unsaved input.
    Tgkjdxjf* openNew(const QString& kind = QStringLiteral("ld")) {
        delete form;
        Tgkjdxjf::PrepareNewProspect(kind);
        form = new Tgkjdxjf;
        form->OpenMode = QStringLiteral("new");
        form->SourceKind = kind;
        form->show();
        return form;
    }
    // Writes to the dataset field and not to the control, so nothing is typed or chosen in the
    // form. A test that depends on the control's text or on a handler has to use the control or
    // call the handler itself.
    void set(const char* field, const QString& value) {
        dm->cds_gkjdxj->FieldByName(QString::fromUtf8(field)).SetAsString(value);
    }
    // A showroom reception with every field the built-in checks ask for.
    void fillComplete() {
        // The mobile is the same on every call and a saved prospect is pending, so a test that
        // saves twice must set another lxdh for the second save or the duplicate rule refuses it.
        // With sj at "否" no test drive is expected, and xcgjrq is left as the editor set it.
        const std::pair<const char*, const char*> values[] = {
            {"khdw", "王先生"},   {"lxdh", "17712345678"}, {"khlb", "B级"},  {"cx", "远澜S5"},
            {"xh", "S5 1.5T"},    {"pjyq", kNotes20},      {"xslx", "零售"}, {"zy", "IT"},
            {"ytjz", "稳重"},     {"lffs", "来店"},        {"gcyt", "家用"}, {"nld", "30-40"},
            {"xxly", "网络媒体"}, {"dz", "杭州西湖区"},    {"dzcx", "大众"}, {"clspd", "杭州"},
            {"sj", "否"},         {"gzd", "油耗"},         {"ys", "白"},     {"stry", "朋友"},
            {"jtfs", "自驾"},     {"sxrs", "1"},
        };
        for (const auto& v : values)
            set(v.first, S(v.second));
    }
    // The condition is appended as it stands and covers the whole table, rows of the demo and of
    // other dealers included, unless it names the jxsh itself.
    int count(const QString& where) {
        return client().server().scalar(S("select count(*) from jxs_gkjd where ") + where).toInt();
    }
    // Reads a single value as text. Trimming removes the padding of fixed-width columns, which
    // would otherwise break the comparisons.
    QString value(const QString& sql) { return client().server().scalar(sql).toString().trimmed(); }
    Tgkjdxjf* form = nullptr;
};

// Starts from an almost empty reception and saves once per step. Each save must stop at exactly
// the field the step names, which is then filled so that the next save gets one check further.
// Moving a check in the editor means moving its row here.
TEST_F(ProspectEditor, SaveChecksComeInTheirOrderAndTheCompleteRecordSaves) {
    openNew();
    set("sj", S("是"));
    // Emptied one after the other, the fields are asked for in this order.
    const std::pair<const char*, const char*> steps[] = {
        {"xh", "预购车型不能为空。"},
        {"khdw", "客户名称不能为空。"},
        {"lxdh", "联系手机不能为空。"},
        {"khlb", "客户级别不能为空。"},
        {"pjyq", "洽谈内容不能少于20个汉字！"},
        {"xslx", "销售类型不能为空。"},
        {"zy", "从事行业不能为空。"},
        {"ytjz", "言谈举止不能为空。"},
        {"gcyt", "车辆用途不能为空。"},
        {"nld", "客户年龄段不能为空"},
        {"xxly", "信息来源不能为空。"},
        {"dz", "客户地址不能为空。"},
        {"dzcx", "参考竞品1不能为空。"},
        {"clspd", "车辆上牌地不能为空。"},
        {"gzd", "关注点不能为空。"},
        {"ys", "车辆颜色不能为空。"},
        {"stry", "随同人员不能为空。"},
        {"jtfs", "交通方式不能为空。"},
        {"sxrs", "随行人数不能为空。"},
    };
    // The customer source and the test drive carry their defaults ("来店", "是") through the order.
    set("clspd", QString());
    set("xslx", QString());
    for (const auto& step : steps) {
        // One box is expected per save. If the checks reported two fields at once, or the wrong
        // one first, the box would not match.
        dialogs().expectInfo(S(step.second));
        form->save_btn->run();
        // An ASSERT and not an EXPECT, because each step builds on the one before: once a message
        // is missing, the later ones would fail for no reason of their own.
        ASSERT_EQ(dialogs().pending(), 0) << step.first;
        // What the message asked for is filled in now.
        if (QString::fromUtf8(step.first) == QLatin1String("xh")) {
            set("xh", S("S5 1.5T"));
            set("sj", QString());
            // The xh step fills its field by hand, so it has no entry in the map below. It also
            // empties sj, which stays empty until clspd is filled: the steps in between show that
            // their checks come before the one for sj.
            continue;
        }
        // Holds a value for each step but xh. A step added above without an entry here makes at()
        // throw std::out_of_range.
        const std::map<std::string, const char*> fill = {
            {"khdw", "王先生"},   {"lxdh", "17712345678"}, {"khlb", "B级"},
            {"pjyq", kNotes20},   {"xslx", "零售"},        {"zy", "IT"},
            {"ytjz", "稳重"},     {"gcyt", "家用"},        {"nld", "30-40"},
            {"xxly", "网络媒体"}, {"dz", "杭州"},          {"dzcx", "大众"},
            {"clspd", "杭州"},    {"gzd", "油耗"},         {"ys", "白"},
            {"stry", "朋友"},     {"jtfs", "自驾"},        {"sxrs", "1"}};
        set(step.first, S(fill.at(step.first)));
        // From here on sj must be filled, or its own message would come in place of the one for
        // gzd.
        if (QString::fromUtf8(step.first) == QLatin1String("clspd")) set("sj", S("否"));
    }
    // None of the refused saves may have left a row behind, otherwise the count of 1 below would
    // prove nothing.
    EXPECT_EQ(count(S("khdw = '王先生'")), 0);
    dialogs().expectInfo(S("客户信息保存成功。"));
    form->save_btn->run();
    EXPECT_EQ(dialogs().pending(), 0);
    // The test never sets zhjg, czy or xb, so their values here are the ones the editor gives a
    // new reception.
    EXPECT_EQ(count(S("khdw = '王先生' and zhjg = '待定' and czy = '管理员' and xb = '男'")), 1);
    // A successful save closes the editor, while a refused one leaves it open for correction.
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ProspectEditor, TheTestDriveCheckAndTheCustomerSourceCheckStandWhereTheyBelong) {
    openNew();
    // Everything is valid at first, so emptying a single field leaves just one check that can
    // fail.
    fillComplete();
    set("lffs", QString());
    dialogs().expectInfo(S("客户来源不能为空。"));
    form->save_btn->run();
    set("lffs", S("来店"));
    set("sj", QString());
    dialogs().expectInfo(S("是否试驾不能为空。"));
    form->save_btn->run();
    EXPECT_EQ(dialogs().pending(), 0);
    // Both saves were refused, so no row may exist.
    EXPECT_EQ(count(S("khdw = '王先生'")), 0);
}

// Runs the length rule over kinds of reception and sites. The two "lp" cases with letters are both
// 39 characters long, one refused at 39 bytes and the other saved at 38 + 2 = 40, so only a count
// in GBK bytes can tell them apart. At the site Dravon a short text passes but an empty one is
// still refused, with a message of its own.
TEST_F(ProspectEditor, ConversationNotesAreCountedInGbkBytes) {
    struct Case {
        const char* kind;
        const char* site;
        QString notes;
        const char* refusal; // empty: saved
    } cases[] = {
        {"ld", "", S(kNotes20).left(19), "洽谈内容不能少于20个汉字！"}, // 38 bytes
        {"ld", "", S(kNotes20), ""},                                    // 40 bytes
        {"lp", "", QString(39, QLatin1Char('a')), "洽谈内容不能少于20个汉字！"},
        {"lp", "", QString(38, QLatin1Char('a')) + S("车"), ""}, // 38 + 2 bytes
        {"wd", "", S("短"), ""},                                 // secondary outlets are not held to it
        {"ld", "Dravon", S("短"), ""},
        {"ld", "Dravon", QString(), "洽谈内容不能为空。"},
        {"ld", "浙江Halden汽车", S("短"), ""},
    };
    // Gives each case its own mobile, 17712340000, 17712340001 and so on. The saved prospects stay
    // pending, so a repeated number would be refused as a duplicate instead of testing the notes.
    int n = 0;
    for (const Case& c : cases) {
        // Set before openNew(), so that the editor is built and saved under the same site.
        SiteCompanyName = S(c.site);
        openNew(S(c.kind));
        fillComplete();
        set("lxdh", QStringLiteral("1771234%1").arg(n++, 4, 10, QLatin1Char('0')));
        set("pjyq", c.notes);
        // An empty refusal text means that the save must go through.
        if (*c.refusal) {
            dialogs().expectInfo(S(c.refusal));
        } else {
            dialogs().expectInfo(S("客户信息保存成功。"));
        }
        form->save_btn->run();
        EXPECT_EQ(dialogs().pending(), 0) << c.kind << " " << c.site << " " << c.notes.toStdString();
    }
    // The site name lives outside the fixture, so it is put back to empty for the tests that
    // follow.
    SiteCompanyName.clear();
}

TEST_F(ProspectEditor, TelephoneReceptionsSaveWithoutTheShowroomFields) {
    openNew(QStringLiteral("lp"));
    fillComplete();
    // These ten fields are filled by fillComplete() and emptied again, so that the kind "lp" is
    // the only reason the save does not ask for them.
    for (const char* f : {"dz", "ys", "gzd", "stry", "xxly", "sxrs", "jtfs", "dzcx", "clspd", "sj"})
        set(f, QString());
    dialogs().expectInfo(S("客户信息保存成功。"));
    form->save_btn->run();
    // The coalesce lets the check hold whether an empty field is stored as null or as an empty
    // string.
    EXPECT_EQ(count(S("khdw = '王先生' and coalesce(dz, '') = '' and coalesce(ys, '') = ''")), 1);
}

TEST_F(ProspectEditor, DealersOwnRequiredFieldsReplaceTheBuiltInChecks) {
    // Switches the dealer's own list on through BT and puts email on it for dealer 100001. This is
    // done before openNew(), since the marks beside the fields are looked at as soon as the editor
    // is open.
    client().server().exec(S("update cssz set mc = '1' where bh = 'BT';"
                             "insert into dm_btx (jxsh, fgsh, form, lb, dm, mc) values "
                             "('100001', '', 'gkjdxjf', '', 'email', '电子信箱')"));
    openNew();
    set("khdw", S("王先生"));
    set("lxdh", S("17712345678"));
    set("khlb", S("B级"));
    set("cx", S("远澜S5"));
    set("xh", S("S5 1.5T"));
    // The marks follow the dealer's list: email gets one and dz loses its own, while khdw keeps it
    // although this insert does not name it. isVisibleTo() asks whether the label itself is
    // hidden, whatever page it lies on within the form.
    EXPECT_TRUE(form->findChild<QLabel*>(QStringLiteral("email_btxbz"))->isVisibleTo(form));
    EXPECT_FALSE(form->findChild<QLabel*>(QStringLiteral("dz_btxbz"))->isVisibleTo(form));
    EXPECT_TRUE(form->findChild<QLabel*>(QStringLiteral("khdw_btxbz"))->isVisibleTo(form));
    // The message is built from the mc text of the inserted row, trailing spaces included.
    dialogs().expectInfo(S("电子信箱不能为空。   "));
    form->save_btn->run();
    set("email", S("w@example.com"));
    // The notes, dz and other fields of the built-in checks are still empty here, so this success
    // shows that those checks no longer apply.
    dialogs().expectInfo(S("客户信息保存成功。"));
    form->save_btn->run();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(count(S("email = 'w@example.com'")), 1);
}

// A number is "G", two digits each of year and month, and a five-digit count: G240500001 is the
// first of May 2024. As the width is fixed, min() and max() on the text also give the lowest and
// highest count.
TEST_F(ProspectEditor, NumbersStartAtOneEachMonthAndFollowTheServerDate) {
    const QString first = S("select min(zyh) from jxs_gkjd where khdw = '王先生'");
    // The ASSERT inside leaves only this lambda and not the test, so the checks after a failed
    // save still run.
    auto saveOne = [this](const QString& mobile) {
        openNew();
        fillComplete();
        set("lxdh", mobile);
        dialogs().expectInfo(S("客户信息保存成功。"));
        form->save_btn->run();
        ASSERT_EQ(dialogs().pending(), 0);
    };
    saveOne(S("17700000001"));
    EXPECT_EQ(value(first), S("G240500001"));
    saveOne(S("17700000002"));
    EXPECT_EQ(value(S("select max(zyh) from jxs_gkjd where khdw = '王先生'")), S("G240500002"));
    // Five seconds into June on the server's clock. The count has to restart at 00001, and the
    // stored date and time must come from this clock and not from the machine running the test.
    client().server().clock().set(QDateTime(QDate(2024, 6, 1), QTime(0, 0, 5)));
    saveOne(S("17700000003"));
    EXPECT_EQ(value(S("select max(zyh) from jxs_gkjd where khdw = '王先生'")), S("G240600001"));
    EXPECT_EQ(value(S("select zhgjsj || '|' || jqrq from jxs_gkjd where zyh = 'G240600001'")),
              S("20240601000005|20240601"));
}

TEST_F(ProspectEditor, APendingProspectWithTheSameMobileBlocksANewOneUnlessAllowed) {
    // Both rows belong to another salesperson than the one logged in, so the rule is shown to look
    // across salespeople. They differ in zhjg: "待定" blocks its mobile, "已战败" does not.
    client().server().exec(S("insert into jxs_gkjd (jxsh, zyh, czy, zhjg, lxdh, jqrq) values "
                             "('100001', 'G240400001', '张伟', '待定', '17700000009', '20240401'),"
                             "('100001', 'G240400002', '张伟', '已战败', '17700000008', '20240401')"));
    openNew();
    fillComplete();
    set("lxdh", S("17700000009"));
    dialogs().expectInfo(S("该手机客户已登记，不能再新建!"));
    form->save_btn->run();
    // Still only the inserted row. The refused editor stays usable, and the next save is made from
    // it with another mobile.
    EXPECT_EQ(count(S("lxdh = '17700000009'")), 1);

    set("lxdh", S("17700000008"));
    dialogs().expectInfo(S("客户信息保存成功。"));
    form->save_btn->run();
    EXPECT_EQ(count(S("lxdh = '17700000008'")), 2) << "a defeated earlier prospect does not block";

    // The same mobile that was refused above now has to pass, with the flag as the only
    // difference.
    AllowDuplicateProspectPhone = true;
    openNew();
    fillComplete();
    set("lxdh", S("17700000009"));
    dialogs().expectInfo(S("客户信息保存成功。"));
    form->save_btn->run();
    // Switched off again at once, because the flag outlives this test and would disable the
    // duplicate rule in later ones.
    AllowDuplicateProspectPhone = false;
    EXPECT_EQ(count(S("lxdh = '17700000009'")), 2);
}

TEST_F(ProspectEditor, ASalespersonOverThePendingLimitIsRefusedByTheServer) {
    // The demo may already hold pending prospects of this operator, so the limit is taken from the
    // present count instead of a fixed number.
    const int held = count(S("czy = '管理员' and zhjg = '待定' and jxsh = '100001'"));
    // Deleting before inserting leaves exactly one K1 row, whether or not the database had one.
    client().server().exec(
        S("delete from cssz where bh = 'K1'; insert into cssz (bh, mc) values ('K1', '%1')").arg(held));
    openNew();
    fillComplete();
    // At this save the operator holds exactly the limit, and only more than the limit is refused.
    // It brings him to held + 1, so the next save is the one over it.
    dialogs().expectInfo(S("客户信息保存成功。")); // equal to the limit passes
    form->save_btn->run();
    openNew();
    fillComplete();
    set("lxdh", S("17712340000"));
    // Two boxes are expected: the first is answered with OK and carries the reason, the second
    // reports the failed save.
    dialogs().answer(mbOk).expectInfo(S("客户信息保存失败。"));
    form->save_btn->run();
    EXPECT_EQ(dialogs().pending(), 0);
    // The reason is the last box but one, because the failure message follows it. It names the
    // limit, not the number of prospects held.
    EXPECT_EQ(dialogs().texts().at(dialogs().texts().size() - 2),
              S(" 销售顾问待定潜在客户人数已超%1，请处理一些后再输入！  ").arg(held));
    EXPECT_TRUE(form->isVisible()) << "the refused reception stays in the editor";
    // The first save alone accounts for the one above held; the refused one added nothing.
    EXPECT_EQ(count(S("czy = '管理员' and zhjg = '待定' and jxsh = '100001'")), held + 1);
}

TEST_F(ProspectEditor, DueDateOfTheLevelIsLimitedToItsDaysFromTodayOrTheLastFollowUp) {
    openNew();
    fillComplete();
    set("khlb", S("B级"));
    // Called directly, since set() only writes the field and does not go through the drop-down.
    form->levelChosen();
    EXPECT_EQ(dm->cds_gkjdxj->FieldByName("xcgjrq").AsString(), S("20240524"))
        << "today + the level's 7 days";
    // The last permitted day itself passes: 17 May plus 7 days is 24 May, and 25 May is the first
    // date refused.
    EXPECT_TRUE(form->CheckFollowUpDate());
    set("xcgjrq", S("20240525"));
    dialogs().expectInfo(S("B级客户级别下次跟进日期不能超过7天，请重新输入！  "));
    EXPECT_FALSE(form->CheckFollowUpDate());
    // Elsewhere than at the site Varnholt the message is all: the save goes on.
    dialogs()
        .expectInfo(S("B级客户级别下次跟进日期不能超过7天，请重新输入！  "))
        .expectInfo(S("客户信息保存成功。"));
    form->save_btn->run();
    EXPECT_EQ(dialogs().pending(), 0);

    // An existing prospect counts from its last follow-up.
    client().server().exec(S("insert into jxs_gkjd (jxsh, zyh, czy, zhjg, khlb, zhgjsj) values "
                             "('100001', 'G240400001', '管理员', '待定', 'B级', '20240501120000'),"
                             "('100001', 'G240400002', '管理员', '待定', 'B级', null)"));
    // The new editor must be built after LoadProspect has put the stored row into the shared
    // dataset, so the old one is removed first.
    delete form;
    ASSERT_TRUE(Tgkjdxjf::LoadProspect(S("G240400001")));
    form = new Tgkjdxjf;
    form->OpenMode = QStringLiteral("open");
    form->show();
    set("xcgjrq", S("20240508"));
    // The last follow-up was on 1 May, so 8 May is the last day allowed and 9 May is refused. Both
    // lie before today's 17 May, which shows that today plays no part for a stored prospect.
    EXPECT_TRUE(form->CheckFollowUpDate());
    set("xcgjrq", S("20240509"));
    dialogs().expectInfo(S("B级客户级别下次跟进日期不能超过7天，请重新输入！  "));
    EXPECT_FALSE(form->CheckFollowUpDate());
    delete form;
    // This prospect has no zhgjsj to count from. The same 8 May that passed above is now refused,
    // with the message for a date that cannot be checked.
    ASSERT_TRUE(Tgkjdxjf::LoadProspect(S("G240400002")));
    form = new Tgkjdxjf;
    form->OpenMode = QStringLiteral("open");
    form->show();
    set("xcgjrq", S("20240508"));
    dialogs().expectInfo(S(" 要求跟进日期输入有误，请重新输入！  "));
    EXPECT_FALSE(form->CheckFollowUpDate());
    EXPECT_EQ(dialogs().pending(), 0);
}

TEST_F(ProspectEditor, AtTheSiteVarnholtOnlyASalesManagerSavesALateDueDate) {
    // The due date set below, 1 June, is 15 days after 17 May and so beyond the 7 days of the
    // level. The changed caption of xslx confirms that the editor took up the site's profile.
    SiteCompanyName = S("Varnholt");
    openNew();
    fillComplete();
    set("xslx", S("展厅"));
    set("xcgjrq", S("20240601"));
    EXPECT_EQ(form->label(QStringLiteral("xslx"))->text(), S("客户类型"));
    // At this site the late date stops the save: the second box refuses for lack of permission and
    // no row is written.
    dialogs()
        .expectInfo(S("B级客户级别下次跟进日期不能超过7天，请重新输入！  "))
        .expectInfo(S("您没有权限推后跟进计划，请联系销售经理。"));
    form->save_btn->run();
    EXPECT_EQ(count(S("khdw = '王先生'")), 0);
    // A sales manager gives the reason; "解锁" records the unlock and the save goes on.
    OperatorPosition = S("销售经理");
    dialogs().expectInfo(S("B级客户级别下次跟进日期不能超过7天，请重新输入！  "));
    // The reason dialog runs inside the save, so this function has to finish it with OkClick() or
    // the save would not return. Postponing is the preset choice, and the test picks the other.
    dialogs().expectModal(QStringLiteral("gjyqyy_f"), [](QDialog& d) {
        auto& reason = static_cast<Tgjyqyy_f&>(d);
        EXPECT_TRUE(reason.Postpone->isChecked());
        reason.Unlock->setChecked(true);
        reason.OkClick();
    });
    dialogs().expectInfo(S("解锁记录写入成功。")).expectInfo(S("客户信息保存成功。"));
    form->save_btn->run();
    // The site and the position are both put back, since they are shared with the tests that
    // follow.
    SiteCompanyName.clear();
    OperatorPosition = S("管理员");
    EXPECT_EQ(count(S("khdw = '王先生' and xcgjrq = '20240601'")), 1);
    // The unlock record names the customer, the salesperson, the one who unlocked, the mobile and
    // the server time of the unlock. Salesperson and unlocker are the same here because a single
    // operator is logged in.
    EXPECT_EQ(
        value(S("select khmc || '|' || xsy || '|' || jsr || '|' || khsj || '|' || jssj from t_qzkhjsjl")),
        S("王先生|管理员|管理员|17712345678|20240517093015"));
}

TEST_F(ProspectEditor, AShowroomProspectLinksItsVisitAndRecordsItsTestDrive) {
    client().server().exec(
        S("insert into klb (zyh, jxsh, rq, lb, jdr) values ('0240500009', '100001', '20240517', "
          "'首次到店', '管理员')"));
    // The prospect list with its unregistered visits is open behind the editor.
    MainFrame frame;
    // A bare form under the object names gkjdf and cds_klml is enough for the list. Its dataset
    // borrows the server and provider of cds_tmp, so it can run its own query.
    auto* list = new WorkForm;
    list->setObjectName(QStringLiteral("gkjdf"));
    frame.addForm(list);
    auto* visits = new ClientDataSet(QStringLiteral("cds_klml"), list);
    visits->SetRemoteServer(dm->cds_tmp->RemoteServer());
    visits->SetProviderName(dm->cds_tmp->ProviderName());
    // The query keeps only visits with an empty glzyh. Once the back-link is written the visit no
    // longer matches, so a fresh read must return no rows.
    OpenWith(*visits, S("select * from klb where zyh = '0240500009' and coalesce(glzyh, '') = ''"));
    ASSERT_EQ(visits->RecordCount(), 1);
    openNew();
    form->SourceRecordNo = QStringLiteral("0240500009");
    fillComplete();
    set("sj", S("是"));
    dialogs().expectInfo(S("客户信息保存成功。"));
    form->save_btn->run();
    EXPECT_EQ(value(S("select glzyh from klb where zyh = '0240500009'")), S("G240500001"));
    // The test drive refers to the prospect by its new number and table name, so it can only be
    // written after the number has been given. Date and time are those of the server's clock.
    EXPECT_EQ(
        value(S(
            "select rtrim(glzyh) || '|' || gltable || '|' || rtrim(khmc) || '|' || rtrim(xh) || '|' || rq || "
            "'|' || sj || '|' || rtrim(czymc) from khscsj where glzyh = 'G240500001'")),
        S("G240500001|jxs_gkjd|王先生|S5 1.5T|20240517|093015|管理员"));
    EXPECT_EQ(value(S("select count(*) from khscsj where zyh like '202405%'")), S("1"));
    EXPECT_EQ(visits->RecordCount(), 0) << "the list's unregistered visits are read again";

    // A source changed to another word writes no back-link.
    client().server().exec(
        S("insert into klb (zyh, jxsh, rq, lb, jdr) values ('0240500010', '100001', '20240517', "
          "'首次到店', '管理员')"));
    // SourceRecordNo is set as before and only lffs differs, so lffs alone decides that the visit
    // stays unlinked. The mobile changes because the first prospect is still pending.
    openNew();
    form->SourceRecordNo = QStringLiteral("0240500010");
    fillComplete();
    set("lxdh", S("17712340001"));
    set("lffs", S("其他"));
    dialogs().expectInfo(S("客户信息保存成功。"));
    form->save_btn->run();
    EXPECT_EQ(value(S("select coalesce(glzyh, '') from klb where zyh = '0240500010'")), QString());
}

// 详细 of a prospect who drove shows his own test drives (not another prospect's) in the test-drive
// entry, where before the button told the operator the entry was not provided; a change saved there
// is stored.
TEST_F(ProspectEditor, TestDriveDetailsOpenTheEntryOnTheProspectsOwnTestDrives) {
    openNew();
    fillComplete();
    set("sj", S("是"));
    dialogs().expectInfo(S("客户信息保存成功。"));
    form->save_btn->run();
    ASSERT_EQ(value(S("select count(*) from khscsj where glzyh = 'G240500001'")), S("1"));
    // A test drive of a different prospect, there to show that the entry filters by glzyh and that
    // saving it leaves other rows alone.
    client().server().exec(S("insert into khscsj (zyh, jxsh, glzyh, khmc) values ('2024050099', '100001', "
                             "'G240500077', '别人')"));
    // The stored prospect opened again, as from the list.
    delete form;
    ASSERT_TRUE(Tgkjdxjf::LoadProspect(S("G240500001")));
    form = new Tgkjdxjf;
    form->show();
    ASSERT_TRUE(form->sjxx_btn->isEnabled());
    // Set as the first thing in the function below. An ASSERT failing in there leaves only that
    // function, and without this flag an entry that never opened could go unnoticed.
    bool shown = false;
    dialogs().expectModal(QStringLiteral("khscsjnrf"), [&](QDialog& d) {
        shown = true;
        auto& entry = static_cast<Tkhscsjnrf&>(d);
        ClientDataSet* drives = entry.master();
        ASSERT_EQ(drives->RecordCount(), 1);
        EXPECT_EQ(drives->FieldByName(QStringLiteral("khmc")).AsString().trimmed(), S("王先生"));
        drives->Edit();
        drives->FieldByName(QStringLiteral("zw")).SetAsString(S("经理"));
        dialogs().expectInfo(S("信息保存成功。"));
        entry.saveTestDrive();
    });
    form->sjxx_btn->click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(value(S("select zw from khscsj where glzyh = 'G240500001'")), S("经理"));
    EXPECT_EQ(value(S("select khmc from khscsj where zyh = '2024050099'")), S("别人"));
}

// A test drive the server does not store is told after the prospect's own success, where a failure
// kept quiet would leave the customer's drive unrecorded under a save reported as whole.
TEST_F(ProspectEditor, AFailedTestDriveIsToldAfterTheProspectIsSaved) {
    // From here until LiftFailure the server refuses inserts into khscsj, while those into
    // jxs_gkjd still work.
    InjectFailure(client().server(), backend(), "insert", "khscsj");
    openNew();
    fillComplete();
    set("sj", S("是"));
    dialogs().expectInfo(S("客户信息保存成功。")).expectInfo(S("试乘试驾信息保存失败。"));
    form->save_btn->run();
    EXPECT_EQ(dialogs().pending(), 0);
    // The prospect stays stored although its test drive failed: the two are not saved as one unit.
    EXPECT_EQ(count(S("khdw = '王先生'")), 1);
    EXPECT_EQ(value(S("select count(*) from khscsj where khmc = '王先生'")), S("0"));
    LiftFailure(client().server(), backend(), "insert", "khscsj");
}

TEST_F(ProspectEditor, DuplicateMobileOfAnotherSalespersonIsToldWhenLeavingTheField) {
    client().server().exec(S("insert into jxs_gkjd (jxsh, zyh, czy, zhjg, lxdh, lxr, jqrq) values "
                             "('100001', 'G240400001', '张伟', '待定', '17700000009', '老王', '20240401')"));
    openNew();
    // The text goes into the control itself, as if typed, and the exit handler is called directly
    // because no focus changes in the test.
    auto* mobile = qobject_cast<QLineEdit*>(form->control(QStringLiteral("lxdh")));
    mobile->setText(S("17700000009"));
    dialogs().expect(S("提示"), S("该手机号已被\"张伟\"销售顾问于'20240401'登记!"));
    form->lxdhExit();
    // The mobile that was looked up is remembered in the editor.
    EXPECT_EQ(form->LastMobile, S("17700000009"));
    qobject_cast<QLineEdit*>(form->control(QStringLiteral("lxr")))->setText(S("老王"));
    dialogs().expect(S("提示"), S("该联系人已被\"张伟\"销售顾问登记!"));
    form->lxrExit();
    EXPECT_EQ(dialogs().pending(), 0);
}

TEST_F(ProspectEditor, AuditSavesOnlyTheAudit) {
    // khdw is empty on purpose. An ordinary save would stop at the missing customer name, so the
    // success below shows that saving an audit skips those checks.
    client().server().exec(S("insert into jxs_gkjd (jxsh, zyh, czy, zhjg, khdw) values "
                             "('100001', 'G240400001', '张伟', '待定', '')"));
    OpenWith(*dm->cds_gkjd, S("select * from jxs_gkjd where jxsh = '100001' and zyh = 'G240400001'"));
    ASSERT_TRUE(Tgkjdxjf::LoadProspect(S("G240400001")));
    form = new Tgkjdxjf;
    form->show();
    // The audit list enables the hidden button and presses it.
    EXPECT_FALSE(form->sh_btn->isEnabled());
    form->sh_btn->setEnabled(true);
    form->sh_btn->trigger();
    // Pressing the button switches the editor to the mode "sh", and it is this mode that makes the
    // next save an audit.
    EXPECT_EQ(form->OpenMode, S("sh"));
    EXPECT_EQ(form->Pages->currentIndex(), 2);
    set("shpz", S("信息齐全"));
    dialogs().expectInfo(S("审核信息保存成功。"));
    form->save_btn->run();
    EXPECT_EQ(
        value(S("select rtrim(qrr) || '|' || qrsj || '|' || shpz from jxs_gkjd where zyh = 'G240400001'")),
        S("管理员|20240517093015|信息齐全"));
}

// The audit list presses 审核 for the operator: the audit is filled in but not saved yet, so a second
// press finds it filled and 订单 still reads the unaudited row of the list; an empty mobile asks
// nothing when leaving the field.
TEST_F(ProspectEditor, AnUnsavedAuditIsFilledForTheOperatorButTheListedProspectStaysUnaudited) {
    client().server().exec(S("insert into jxs_gkjd (jxsh, zyh, czy, zhjg, khdw) values "
                             "('100001', 'G240400001', '张伟', '待定', '王先生')"));
    // The list's row in cds_gkjd and the editor's row in cds_gkjdxj are separate copies. The first
    // press changes only the second one, which is why the two buttons below give opposite answers
    // about the same prospect.
    OpenWith(*dm->cds_gkjd, S("select * from jxs_gkjd where jxsh = '100001' and zyh = 'G240400001'"));
    ASSERT_TRUE(Tgkjdxjf::LoadProspect(S("G240400001")));
    form = new Tgkjdxjf;
    form->show();
    form->sh_btn->setEnabled(true);
    form->sh_btn->trigger();
    EXPECT_EQ(dm->cds_gkjdxj->FieldByName(QStringLiteral("qrr")).AsString().trimmed(), S("管理员"));
    dialogs().expectInfo(S("该潜在客户信息已经审核."));
    form->sh_btn->trigger();
    dialogs().expectInfo(S("该潜在客户信息还未审核。"));
    form->dd_btn->trigger();
    EXPECT_EQ(dialogs().pending(), 0);
    qobject_cast<QLineEdit*>(form->control(QStringLiteral("lxdh")))->setText(QString());
    form->lxdhExit(); // an unexpected box fails the test
    // Nothing was saved, so the database still has no auditor.
    EXPECT_EQ(value(S("select coalesce(qrr, '') from jxs_gkjd where zyh = 'G240400001'")), QString());
}

TEST_F(ProspectEditor, OtherFormsOpenItByClassNameAndSetItsFieldsAsProperties) {
    RegisterProspectForms();
    Tgkjdxjf::PrepareNewProspect(QStringLiteral("wd"));
    // The form is created here and not in the fixture's member, so the pointer owns it and deletes
    // it before TearDown.
    std::unique_ptr<QWidget> w(Forms().create(QStringLiteral("Tgkjdxjf")));
    ASSERT_TRUE(w);
    w->setProperty("OpenMode", QStringLiteral("new"));
    w->setProperty("SourceKind", QStringLiteral("wd"));
    w->setProperty("SourceRecordNo", QStringLiteral("W1"));
    auto* editor = qobject_cast<Tgkjdxjf*>(w.get());
    ASSERT_TRUE(editor);
    // Read through the members on purpose: setProperty() with an undeclared name just adds a
    // dynamic property and leaves the member empty, which callers using only the class name would
    // not notice.
    EXPECT_EQ(editor->OpenMode + editor->SourceKind + editor->SourceRecordNo, QStringLiteral("newwdW1"));
    EXPECT_TRUE(w->findChild<FormAction*>(QStringLiteral("gj_btn")));
    EXPECT_EQ(dm->cds_gkjdxj->FieldByName("lffs").AsString(), S("二级网点"));
    for (const char* name :
         {"Tgkjdgjf", "Tgjjl_f", "Tjsjl_f", "Tgjyqyy_f", "Tgzdf", "Txhjg_f", "Tschdxzf", "Tlxdhf"})
        EXPECT_TRUE(Forms().contains(QString::fromUtf8(name))) << name;
}

// Every drop-down shows what its field holds, whether or not its list has the value: the defaults
// of a new reception, the values of an opened prospect, several focus points chosen at once.
TEST_F(ProspectEditor, DropDownsShowTheStoredValuesFromTheStart) {
    const auto shown = [this](const char* field) {
        auto* box = qobject_cast<DBComboBox*>(form->control(QString::fromLatin1(field)));
        return box ? box->currentText() : QStringLiteral("<no drop-down>");
    };
    const auto everyBoxShowsItsField = [this] {
        // Covers every data-bound drop-down, including ones added later; boxes without a field are
        // passed over.
        for (DBComboBox* box : form->findChildren<DBComboBox*>())
            if (Field* f = box->link().field()) {
                EXPECT_EQ(box->currentText(), f->AsString()) << box->objectName().toStdString();
            }
    };
    openNew();
    // Lets events queued by show() run before the texts are read.
    QApplication::processEvents();
    EXPECT_EQ(shown("czy"), S("管理员"));
    EXPECT_EQ(shown("lffs"), S("来店"));
    EXPECT_FALSE(shown("xslx").isEmpty());
    EXPECT_EQ(shown("sf"), dm->cds_gkjdxj->FieldByName("sf").AsString());
    EXPECT_EQ(shown("cs"), dm->cds_gkjdxj->FieldByName("cs").AsString());
    everyBoxShowsItsField();

    delete form;
    // A prospect of the demo database, with the values expected below.
    ASSERT_TRUE(Tgkjdxjf::LoadProspect(QStringLiteral("G261200001")));
    form = new Tgkjdxjf;
    form->OpenMode = QStringLiteral("edit");
    form->show();
    QApplication::processEvents();
    EXPECT_EQ(shown("czy"), S("张伟"));
    EXPECT_EQ(shown("sf"), S("浙江省"));
    EXPECT_EQ(shown("cs"), S("杭州市"));
    EXPECT_EQ(shown("zy"), S("IT"));
    everyBoxShowsItsField();
    set("gzd", S("油耗,服务,配件价格"));
    // Several choices are kept in one field, separated by commas. No single list entry equals that
    // text, so the box has to show the field's text as it is.
    EXPECT_EQ(shown("gzd"), S("油耗,服务,配件价格"));
    set("gzd", S("外观"));
    EXPECT_EQ(shown("gzd"), S("外观"));
}

TEST_F(ProspectEditor, TheTypeChooserOpensTheEditorWhoseNewProspectSaves) {
    RegisterProspectForms();
    Tkhlx_f chooser;
    // The chooser opens the editor modally, so filling and saving happen inside this function
    // while click() is still running. The fixture's form stays null, and fillComplete() still
    // reaches this editor through the shared dataset.
    dialogs().expectModal(QStringLiteral("gkjdxjf"), [this](QDialog& d) {
        auto& editor = static_cast<Tgkjdxjf&>(d);
        EXPECT_EQ(editor.OpenMode + QLatin1Char('|') + editor.SourceKind, QStringLiteral("new|ld"));
        EXPECT_FALSE(editor.gj_btn->isEnabled());
        editor.show();
        fillComplete();
        dialogs().expectInfo(S("客户信息保存成功。"));
        editor.save_btnClick();
    });
    chooser.ShowroomButton->click();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(count(S("khdw = '王先生' and lffs = '来店' and zyh = 'G240500001' and jqrq = '20240517'")), 1);
}

} // namespace

// Each row of the site profiles against what the editor does at that site: the new reception's sales
// type, its caption and message, the order button, and the sites' own sales types and visit ways.
TEST_F(ProspectEditor, EverySiteProfileShowsInTheEditorAsItsRowSays) {
    QStringList sites;
    for (const SiteProfile& p : SiteProfiles())
        sites << p.name;
    // A name without a profile of its own, so that the fallback is tested as well.
    sites << S("某个别的公司");
    auto items = [this](const char* field) {
        QStringList l;
        auto* box = qobject_cast<QComboBox*>(form->control(QString::fromUtf8(field)));
        for (int i = 0; i < box->count(); ++i)
            if (!box->itemText(i).isEmpty()) l << box->itemText(i);
        return l;
    };
    for (const QString& site : sites) {
        SiteCompanyName = site;
        // Looked up only after the site name is set, because the result depends on it.
        const SiteProfile& p = CurrentSiteProfile();
        const std::string at = site.toStdString();
        openNew();
        // Comparing two truth values tests both directions: the site that has the feature must
        // show it, and a site without it must not.
        EXPECT_EQ(dm->cds_gkjdxj->FieldByName(QStringLiteral("xslx")).AsString() == S("展厅"),
                  p.showroomSalesType)
            << at;
        EXPECT_EQ(form->label(QStringLiteral("xslx"))->text() == S("客户类型"), p.salesTypeIsCustomerType)
            << at;
        EXPECT_EQ(form->dd_btn->isVisible(), p.prospectOrderButton) << at;
        // An empty list in the profile means that the site has no sales types of its own, so there
        // is nothing to compare.
        if (!p.prospectSalesTypes.isEmpty()) {
            EXPECT_EQ(items("xslx"), p.prospectSalesTypes) << at;
        }
        if (!p.prospectVisitWays.isEmpty()) {
            EXPECT_EQ(items("lffs"), p.prospectVisitWays) << at;
        }
        fillComplete();
        set("xslx", QString());
        set("lffs", S("来店"));
        // The save is refused at every site, so nothing is stored and the same mobile can serve
        // for the whole loop.
        dialogs().expectInfo(p.salesTypeIsCustomerType ? S("客户类型不能为空。") : S("销售类型不能为空。"));
        form->save_btn->run();
        EXPECT_EQ(dialogs().pending(), 0) << at;
    }
    SiteCompanyName.clear();
}

// Every prospect of the demo opens in the editor as the list opens a stored prospect and saves as it
// stands: the demo holds what the editor asks of a prospect, in both its modes (the showroom's full
// set too, so that a stored showroom reception saves the same way).
TEST_F(ProspectEditor, EveryDemoProspectSavesAsItStands) {
    const QStringList numbers =
        client()
            .server()
            .rows(S("select rtrim(zyh) from jxs_gkjd where jxsh = '100001' order by zyh"), S("|"))
            .split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Guards against an empty query result, with which the loops would pass without testing
    // anything.
    ASSERT_GE(numbers.size(), 8);
    for (const char* kind : {"", "ld"}) {
        for (const QString& zyh : numbers) {
            SCOPED_TRACE((zyh + QLatin1Char(' ') + QLatin1String(kind)).toStdString());
            delete form;
            // The ASSERT below can leave the test, and TearDown would then delete the same editor
            // a second time.
            form = nullptr;
            ASSERT_TRUE(Tgkjdxjf::LoadProspect(zyh));
            form = new Tgkjdxjf;
            form->OpenMode = QStringLiteral("open");
            form->SourceKind = QLatin1String(kind);
            form->show();
            QApplication::processEvents();
            // Drops what opening the editor may have shown, so that the texts read below belong to
            // this save alone.
            dialogs().clear();
            // Warnings that do not stop a save, such as a late due date, are allowed here. Only
            // the last box counts.
            dialogs().setLenient(true);
            form->save_btnClick();
            dialogs().setLenient(false);
            // value() returns an empty string when no box came at all, index -1 included, so that
            // case fails the comparison instead of reading out of range.
            EXPECT_EQ(dialogs().texts().value(dialogs().texts().size() - 1), S("客户信息保存成功。"))
                << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
            dialogs().clear();
        }
    }
}
