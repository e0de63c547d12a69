// The company profile and outlets where the dealer keeps its own master data: the profile editable
// after 编辑 but never its dealer number, the branch operator's own outlet, every save marking the
// outlet applied for, a new outlet with the template dealer's parameter rows, a repeated number
// refused by the server, and a failing parameter copy leaving no outlet behind (through the socket).
#include "core/datam.h"
#include "core/pub.h"
#include "organisation/fgs_d.h"
#include "organisation/organisationforms.h"
#include "organisation/orgsql.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/formaction.h"
#include "testing/formstest.h"
#include "testing/injectfailure.h"
#include "testing/loggedintransport.h"
#include "testing/testparams.h"

#include <QComboBox>
#include <QLineEdit>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Drives the company profile and the outlet list with its editor, comparing boxes, datasets, login
// globals and stored rows. The newOutlet helper carries a new outlet from 新建 to closing and copes
// with both a successful and a refused save, so tests differ just in number and expected message.
// Tests that need a server failure inject it before the save and run on the backend given by
// GetParam(), one of them also over the socket. Globals such as DealerShortName and BranchCode
// outlive a test and are put back by the test that changes them.
class OwnOutlets : public FormsTest {
  protected:
    void SetUp() override {
        FormsTest::SetUp();
        exec(QStringLiteral(
            "delete from jxs_fgs; insert into jxs_fgs (jxsh, jxsjc, fgsh, fgsmc, fgsjc, fzr, zt, yjjxsh, jb, "
            "fdzl) values "
            "('100001', '本店', 'F1', '一号网点', '一号', '刘洋', '1', '100001', '二级', '分店'), "
            "('200009', '下级', 'F3', '三号网点', '三号', '孙刘', '1', '100001', '二级', '其它分店'), "
            "('100002', '别家', 'F4', '四号网点', '四号', '刘洋', '1', '100002', '二级', '分店')"));
    }
    void registerForms(FormRegistry& r) override {
        SetFormRegistry(&r);
        RegisterOrganisationForms();
    }
    // 888888 is the template dealer whose jxs_cssz rows a new outlet receives.
    int templateRows() {
        return count(QStringLiteral("select count(*) from jxs_cssz where jxsh = '888888'"));
    }
    int parameterRows(const char* fgsh) {
        return count(QStringLiteral("select count(*) from jxs_cssz where jxsh = '100001' and fgsh = '%1'")
                         .arg(QLatin1String(fgsh)));
    }
    // QLineEdit sends no textEdited for setText, so the field is written here as well instead of
    // relying on the box to pass the value on. The read-only check makes sure that a user could
    // have typed there.
    static void type(Tfgsxj_d_f& editor, const char* field, const char* value) {
        auto* edit = qobject_cast<QLineEdit*>(editor.control(QLatin1String(field)));
        ASSERT_TRUE(edit) << field;
        EXPECT_FALSE(edit->isReadOnly()) << field;
        edit->setText(S(value));
        dm->cds_fgs->FieldByName(QLatin1String(field)).SetAsString(S(value));
    }
    // 新建 with the three names typed and 保存 pressed, the box the save gives answered.
    void newOutlet(Tfgs_d_f& list, const char* number, const QString& caption, const QString& message) {
        dialogs().expectModal(QStringLiteral("fgsxj_d_f"), [&](QDialog& d) {
            auto& editor = static_cast<Tfgsxj_d_f&>(d);
            // A new outlet can be saved at once, whereas an existing one opens with 保存 disabled
            // until 编辑 is pressed.
            EXPECT_TRUE(editor.SaveAction->isEnabled());
            EXPECT_FALSE(editor.control(QStringLiteral("jxsh"))->isEnabled());
            type(editor, "fgsh", number);
            type(editor, "fgsjc", "新网点");
            type(editor, "fgsmc", "新开的网点");
            dialogs().expect(caption, message);
            editor.SaveAction->run();
            // A refused save leaves the row pending in the dataset and closing then asks; after a
            // successful one no changes are left and a queued answer would never be used. Asking
            // ChangeCount lets the helper serve both.
            if (dm->cds_fgs->ChangeCount() > 0)
                dialogs().expectAnswer(S("警告信息"), S("确认放弃保存当前信息吗？             "), true);
            editor.reject();
        });
        list.NewAction->run();
    }
};

using OwnOutletsOnBackend = OnBackend<OwnOutlets>;
using OwnOutletsOverSocket = OverSocket<OwnOutletsOnBackend>;

} // namespace

TEST_F(OwnOutlets, TheProfileIsEditedButItsDealerNumberStays) {
    auto* profile = new Tdwgkf_d;
    auto* number = qobject_cast<QLineEdit*>(profile->control(QStringLiteral("jxsh")));
    auto* shortName = qobject_cast<QLineEdit*>(profile->control(QStringLiteral("jxsjc")));
    ASSERT_TRUE(number && shortName);
    EXPECT_EQ(number->text().trimmed(), QStringLiteral("100001"));
    EXPECT_TRUE(shortName->isReadOnly());
    EXPECT_FALSE(profile->SaveAction->isEnabled());
    EXPECT_FALSE(profile->control(QStringLiteral("jxsgm"))->isEnabled());

    // saving without 编辑 reports success and reads the login values from the unchanged boxes
    const QString before = DealerShortName;
    dialogs().expectInfo(S("信息保存成功"));
    profile->Save();
    // The stored name is the measure: had the save read an empty or stale box, the login's short
    // name would now differ from it.
    EXPECT_EQ(DealerShortName, text(QStringLiteral("select jxsjc from jxsk where jxsh = '100001'")));

    profile->EditAction->run();
    EXPECT_TRUE(profile->SaveAction->isEnabled());
    EXPECT_FALSE(shortName->isReadOnly());
    EXPECT_TRUE(profile->control(QStringLiteral("jxsgm"))->isEnabled());
    // 编辑 opens the other boxes but not this one, since the number decides whose data the operator
    // works with.
    EXPECT_TRUE(number->isReadOnly()) << "no operator becomes another dealer";
    dm->cds_dwgk->FieldByName(QStringLiteral("jxsjc")).SetAsString(S("新简称"));
    dialogs().expectInfo(S("信息保存成功"));
    profile->SaveAction->run();
    EXPECT_EQ(text(QStringLiteral("select jxsjc from jxsk where jxsh = '100001'")), S("新简称"));
    // A save has two effects, the stored row and the login's global; the dealer code must come
    // through it unchanged.
    EXPECT_EQ(DealerShortName, S("新简称"));
    EXPECT_EQ(DealerCode, QStringLiteral("100001"));
    EXPECT_TRUE(shortName->isReadOnly());
    EXPECT_FALSE(profile->SaveAction->isEnabled());
    // The global outlives this test and the ones after it expect the login's own name.
    DealerShortName = before;
    profile->close();
}

// A profile the server refuses is told as not saved: nothing written, the login's short name kept and
// the profile still open for editing.
TEST_P(OwnOutletsOnBackend, ARefusedProfileSaveWritesNothingAndStaysEditable) {
    auto* profile = new Tdwgkf_d;
    const QString before = DealerShortName;
    profile->EditAction->run();
    dm->cds_dwgk->FieldByName(QStringLiteral("jxsjc")).SetAsString(S("拒绝的简称"));
    // Injected after the profile has loaded, so just the update of jxsk fails and the change in
    // the dataset is the one refused.
    InjectFailure(client().server(), GetParam(), "update", "jxsk");
    dialogs().setLenient(true); // the server's own message comes first
    profile->SaveAction->run();
    dialogs().setLenient(false);
    // Looks at the last box because the server's own message, whose text is not checked here,
    // comes before it.
    EXPECT_EQ(dialogs().texts().last(), S("信息保存失败"));
    EXPECT_EQ(count(S("select count(*) from jxsk where jxsjc = '拒绝的简称'")), 0);
    EXPECT_EQ(DealerShortName, before);
    EXPECT_TRUE(profile->SaveAction->isEnabled());
    EXPECT_FALSE(qobject_cast<QLineEdit*>(profile->control(QStringLiteral("jxsjc")))->isReadOnly());
    // The refused change is still in the shared dataset; it is dropped here so that closing finds
    // nothing pending.
    dm->cds_dwgk->CancelUpdates();
    profile->close();
}

TEST_F(OwnOutlets, TheListHoldsTheDealersOutletsAndABranchSeesItsOwn) {
    {
        Tfgs_d_f list;
        QStringList numbers;
        for (dm->cds_fgs->First(); !dm->cds_fgs->Eof(); dm->cds_fgs->Next())
            numbers << OrgText(dm->cds_fgs, "fgsh");
        // Sorted because this test is about which outlets are listed, not in what order.
        numbers.sort();
        EXPECT_EQ(numbers, (QStringList{"F1", "F3"})) << "its own and those whose first-level dealer it is";
        list.close();
    }
    // Set before the list is built, since the list is expected to come up already limited to the
    // branch. F3 belongs to dealer 200009 and is listed for having 100001 as its first-level
    // dealer.
    BranchCode = QStringLiteral("F3");
    Tfgs_d_f list;
    EXPECT_TRUE(list.NumberEdit->isReadOnly());
    EXPECT_EQ(dm->cds_fgs->RecordCount(), 1);
    EXPECT_EQ(OrgText(dm->cds_fgs, "fgsh"), QStringLiteral("F3"));
    // Left set, the branch code would limit the outlet lists of later tests.
    BranchCode.clear();
}

TEST_F(OwnOutlets, ANewOutletGetsTheTemplateParametersAndARepeatedNumberIsRefused) {
    // With an empty template the comparison of counts below would hold as 0 = 0 and prove nothing.
    ASSERT_GT(templateRows(), 0);
    Tfgs_d_f list;
    newOutlet(list, "F9", S("信息"), S("网点信息保存成功！"));
    // None of these four values is typed in the editor, so they show what the save fills in by
    // itself.
    EXPECT_EQ(
        text(QStringLiteral(
            "select sqzt || '|' || sqrq || '|' || xsgsdm || '|' || yjjxsh from jxs_fgs where fgsh = 'F9'")),
        QStringLiteral("1|20991231|X01|100001"));
    EXPECT_EQ(parameterRows("F9"), templateRows());
    // Counts copied rows without a template row of the same bh and mc. coalesce is needed because
    // null = null is not true in SQL, and a copied null would otherwise be reported as a stray
    // row.
    EXPECT_EQ(count(QStringLiteral(
                  "select count(*) from jxs_cssz c where c.jxsh = '100001' and c.fgsh = 'F9' and not "
                  "exists (select 1 from jxs_cssz t where t.jxsh = '888888' and t.bh = c.bh and "
                  "coalesce(t.mc, '') = coalesce(c.mc, ''))")),
              0);

    // F1 exists already, so the server refuses the insert. The stored outlet must stay single, and
    // it must not pick up template parameters from the failed attempt.
    newOutlet(list, "F1", S("信息"), S("    网点信息保存失败，检查网点编号号是否重复！    "));
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxs_fgs where fgsh = 'F1'")), 1);
    EXPECT_EQ(parameterRows("F1"), 0);

    // an edited outlet is applied for again and gets no parameters
    ASSERT_TRUE(dm->cds_fgs->Locate(QStringLiteral("fgsh"), QStringLiteral("F1"), {}));
    dialogs().expectModal(QStringLiteral("fgsxj_d_f"), [&](QDialog& d) {
        auto& editor = static_cast<Tfgsxj_d_f&>(d);
        EXPECT_TRUE(editor.EditAction->isEnabled());
        EXPECT_FALSE(editor.SaveAction->isEnabled());
        editor.EditAction->run();
        type(editor, "fzrsj", "13900000000");
        dialogs().expect(S("信息"), S("网点信息保存成功！"));
        editor.SaveAction->run();
        EXPECT_TRUE(editor.EditAction->isEnabled());
        editor.reject();
    });
    list.OpenAction->run();
    // SetUp gives F1 no sqzt or sqrq, so the values come from this save, as they did for the new
    // outlet.
    EXPECT_EQ(
        text(QStringLiteral("select sqzt || '|' || sqrq || '|' || fzrsj from jxs_fgs where fgsh = 'F1'")),
        QStringLiteral("1|20991231|13900000000"));
    EXPECT_EQ(parameterRows("F1"), 0);
}

TEST_F(OwnOutlets, TheNamesAreCheckedInOrder) {
    Tfgs_d_f list;
    dialogs().expectModal(QStringLiteral("fgsxj_d_f"), [&](QDialog& d) {
        auto& editor = static_cast<Tfgsxj_d_f&>(d);
        // Each step cures the complaint of the one before and meets the next: no number, then F8
        // without a short name, then 八号 without a full name. The full name is never filled, so no
        // step gets as far as saving.
        const struct {
            const char* field;
            const char* value;
            const char* message;
        } steps[] = {{"fgsh", "", "网点编号不能为空。"},
                     {"fgsh", "F8", "网点简称不能为空。"},
                     {"fgsjc", "八号", "网点名称不能为空。"}};
        for (const auto& s : steps) {
            type(editor, s.field, s.value);
            dialogs().expect(S("提示"), S(s.message));
            editor.SaveAction->run();
        }
        // The values typed so far are a pending new row, so closing asks before it gives them up.
        dialogs().expectAnswer(S("警告信息"), S("确认放弃保存当前信息吗？             "), true);
        editor.reject();
    });
    list.NewAction->run();
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxs_fgs where fgsh = 'F8'")), 0);
}

TEST_P(OwnOutletsOverSocket, AFailingParameterCopyLeavesNoOutlet) {
    // The outlet's own insert is allowed and the parameter rows fail after it, so finding no F7
    // shows that both belong to one unit of work.
    InjectFailure(client().server(), GetParam(), "insert", "jxs_cssz");
    Tfgs_d_f list;
    newOutlet(list, "F7", S("信息"), S("    经销商参数保存失败！    "));
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxs_fgs where fgsh = 'F7'")), 0);
    EXPECT_EQ(parameterRows("F7"), 0);
}

// googletest runs TEST_P cases only for suites that are instantiated; the socket fixture is a
// suite of its own, so it needs its own line beside the plain backend one.
TARVIK_ON_EVERY_BACKEND(OwnOutletsOverSocket);
TARVIK_ON_EVERY_BACKEND(OwnOutletsOnBackend);
