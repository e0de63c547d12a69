// The staff change applications: the dealer's applications of the range on their status pages,
// deleting only those not reviewed, the form read-only once reviewed, the required fields of each
// kind, the typed dates checked as Enter leaves them, and a refused upload keeping the row (through
// the socket).
#include "core/datam.h"
#include "organisation/organisationforms.h"
#include "organisation/orgexchange.h"
#include "organisation/orgsql.h"
#include "organisation/zysqd.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "testing/formstest.h"
#include "testing/injectfailure.h"
#include "testing/loggedintransport.h"
#include "testing/testparams.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Drives the staff change list and its form against the table zysqd, with the expected message
// boxes queued before the action that raises them. The list fills the shared data set
// dm->cds_zysqd when it is built. A test then moves that data set to a row, queues a script for
// the modal form and runs the open action, and the form works on the current row. Tests about
// storing end with a query to the database, because the data set also holds edits not yet
// uploaded.
class StaffChanges : public FormsTest {
  protected:
    // Five rows replace the table's content before a list is built. Three belong to dealer 100001
    // in December 2026, with the states 1, 2 and 6; the row of 100002 and the one of November must
    // stay out of the default list. Changing a date, state or dealer here shifts the counts the
    // tests expect.
    void SetUp() override {
        FormsTest::SetUp();
        exec(QStringLiteral("delete from zysqd; "
                            "insert into zysqd (fwzh, sqrq, sqsj, xz, zw, sgrmc, jhsgrq, xb, csrq, whcd, sj, "
                            "czymc, zt) values "
                            "('100001', '20261208', '093000', '新增', '服务顾问', '周强', '20261215', '男', "
                            "'19960412', '大专', "
                            "'13800000021', '管理员', '1'), "
                            "('100001', '20261203', '140500', '离职', '备件业务员', null, null, null, null, "
                            "null, null, '管理员', '2'), "
                            "('100001', '20261210', '100000', '变更', '站长', '钱多', null, null, null, "
                            "null, null, '管理员', '6'), "
                            "('100002', '20261209', '100000', '变更', '站长', '别家', null, null, null, "
                            "null, null, '王五', '1'), "
                            "('100001', '20261101', '100000', '变更', '站长', '上月', null, null, null, "
                            "null, null, '管理员', '1')"));
    }
    // RegisterOrganisationForms takes no argument, so the registry has to be set before it is
    // called.
    void registerForms(FormRegistry& r) override {
        SetFormRegistry(&r);
        RegisterOrganisationForms();
    }
    // Gives null when the field's control is not a line edit. typeInto asserts on that; the direct
    // callers use the result at once, so they must name a field that has one.
    static QLineEdit* box(Tzysqd& form, const char* field) {
        return qobject_cast<QLineEdit*>(form.control(QLatin1String(field)));
    }
    // The field gets the focus first, so that a later Enter or upload acts on leaving it.
    // Selecting all makes the insert replace the old text, which lets a test type into one field
    // repeatedly. A failed assertion returns from this helper only; the calling test goes on.
    static void typeInto(Tzysqd& form, const char* field, const char* text) {
        QLineEdit* edit = box(form, field);
        ASSERT_TRUE(edit) << field;
        edit->setFocus();
        // As typed (the edit's textEdited), Chinese included.
        edit->selectAll();
        edit->insert(S(text));
    }
};

using StaffChangesOnBackend = OnBackend<StaffChanges>;
using StaffChangesOverSocket = OverSocket<StaffChangesOnBackend>;

} // namespace

TEST_F(StaffChanges, ThePagesListTheDealersApplicationsByStatus) {
    Tzysqdgl list;
    ClientDataSet* ds = dm->cds_zysqd;
    EXPECT_EQ(list.CountLabel->text(), QStringLiteral("3")) << "this month's, of the dealer";
    EXPECT_EQ(OrgText(ds, "sqrq"), QStringLiteral("20261203")) << "by date and time";
    // Pages 1 to 3 count one December row each and page 4 none. Going back to page 0 must bring
    // all three again, so a page's filter has to replace the previous one, not narrow it further.
    const struct {
        int page;
        const char* count;
    } cases[] = {{1, "1"}, {2, "1"}, {3, "1"}, {4, "0"}, {0, "3"}};
    for (const auto& c : cases) {
        list.SetPage(c.page);
        EXPECT_EQ(list.CountLabel->text(), QLatin1String(c.count)) << c.page;
    }
    // A code padded with a blank must still find its name, and a code without a name gives 未知.
    EXPECT_EQ(StaffChangeStatus(QStringLiteral("6 ")), S("不同意"));
    EXPECT_EQ(StaffChangeStatus(QStringLiteral("0")), S("未知"));
    // January 2025 holds none of the seeded rows, so the search must empty the list and show the
    // message for an empty range.
    list.FromEdit->setValue(QStringLiteral("20250101"));
    list.ToEdit->setValue(QStringLiteral("20250131"));
    list.SearchAction->run();
    EXPECT_EQ(list.CountLabel->text(), QStringLiteral("0"));
    EXPECT_EQ(list.WaitLabel->text(), S("您选择的范围内没有数据记录。"));
}

TEST_F(StaffChanges, OnlyAnApplicationNotReviewedIsDeleted) {
    Tzysqdgl list;
    ClientDataSet* ds = dm->cds_zysqd;
    // This row has state 2, so the delete ends at the warning and no question is asked. The row of
    // 20261208 has state 1 and goes once the question is answered with yes.
    ASSERT_TRUE(ds->Locate(QStringLiteral("sqrq"), QStringLiteral("20261203"), {}));
    dialogs().expect(S("警告信息"), S("此报告已审核，不能删除。                    "));
    list.DeleteAction->run();
    ASSERT_TRUE(ds->Locate(QStringLiteral("sqrq"), QStringLiteral("20261208"), {}));
    dialogs().expectAnswer(S("警告信息"), S("确认要删除选中的报告单吗？                "), true);
    list.DeleteAction->run();
    // Four seeded rows of the dealer, the November one included, less one deleted gives 3, so the
    // refused row is still stored.
    EXPECT_EQ(count(QStringLiteral("select count(*) from zysqd where fwzh = '100001'")), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from zysqd where sqrq = '20261208'")), 0);
}

TEST_F(StaffChanges, AReviewedApplicationIsStampedAndReadOnly) {
    Tzysqdgl list;
    ASSERT_TRUE(dm->cds_zysqd->Locate(QStringLiteral("sqrq"), QStringLiteral("20261203"), {}));
    // The script is queued here and runs when the open action below shows the form. The cast
    // relies on the name zysqd being registered for Tzysqd.
    dialogs().expectModal(QStringLiteral("zysqd"), [](QDialog& d) {
        auto& form = static_cast<Tzysqd&>(d);
        EXPECT_EQ(form.Stamp->text(), S("同意"));
        EXPECT_FALSE(form.UploadAction->isEnabled());
        EXPECT_TRUE(box(form, "lgrmc")->isReadOnly());
        EXPECT_FALSE(form.LeavingGroup->isHidden()) << "离职 shows the leaving group";
        EXPECT_TRUE(form.PersonGroup->isHidden());
        form.Upload(); // nothing: read-only
        // Goes on in date order from 20261203 to 20261208, whose state is 1. Stamp, upload action
        // and field locks have to follow the row, or an open application would stay locked.
        form.Move(true);
        EXPECT_EQ(OrgText(dm->cds_zysqd, "sqrq"), QStringLiteral("20261208"));
        EXPECT_TRUE(form.Stamp->isHidden());
        EXPECT_TRUE(form.UploadAction->isEnabled());
        EXPECT_FALSE(box(form, "sgrmc")->isReadOnly());
        d.reject();
    });
    list.OpenAction->run();
}

TEST_F(StaffChanges, TheRequiredFieldsFollowTheKindAndANewApplicationIsUploaded) {
    Tzysqdgl list;
    dialogs().expectModal(QStringLiteral("zysqd"), [this](QDialog& d) {
        auto& form = static_cast<Tzysqd&>(d);
        ClientDataSet* row = dm->cds_zysqd;
        EXPECT_EQ(OrgText(row, "zt"), QStringLiteral("1"));
        EXPECT_EQ(OrgText(row, "sqrq"), QStringLiteral("20261217"));
        dialogs().expect(S("出错信息"), S("性质不能为空。       "));
        form.Upload();
        form.KindBox->setText(S("新增"));
        PutText(row, "xz", S("新增"));
        PutText(row, "zw", S("服务顾问"));
        typeInto(form, "sgrmc", "吴新");
        // The kind is set now, so the upload gets past that check, but xb, whcd, csrq, sj and
        // jhsgrq are still empty and the completeness check stops it.
        dialogs().expect(S("出错信息"), S("单据信息不完整，请修改。       "));
        form.Upload();
        for (const auto& [field, value] : {std::pair{"xb", "男"}, {"whcd", "本科"}}) {
            PutText(row, field, S(value));
            static_cast<DBComboBox*>(form.control(QLatin1String(field)))->setText(S(value));
        }
        typeInto(form, "csrq", "19950101");
        typeInto(form, "sj", "13900000009");
        // Eight characters with a blank in the fifth place; filled, they give 20260220, the value
        // the query at the end finds.
        typeInto(form, "jhsgrq", "2026 220");
        dialogs().expect(S("提示信息"), S("数据保存成功。           "));
        form.Upload(); // Enter leaves the planned start date: checked, its blank a "0"
        // After the save the row has no pending changes, so a second upload has nothing to send
        // and the form closes without the question about discarding.
        dialogs().expect(S("警告信息"), S("没有数据需要保存。                    "));
        form.Upload();
        d.reject();
    });
    list.NewAction->run();
    EXPECT_EQ(
        text(S("select xz || '|' || zt || '|' || jhsgrq || '|' || czymc from zysqd where sgrmc = '吴新'")),
        S("新增|1|20260220|管理员"));
}

// An application without changes is told so before its kind is checked.
TEST_F(StaffChanges, NothingToUploadIsToldBeforeTheKindIsChecked) {
    // The row must exist before the list is built and loads it. Its null xz would fail the kind
    // check, so the first upload shows which check comes first.
    exec(QStringLiteral("insert into zysqd (fwzh, sqrq, sqsj, xz, zw, sgrmc, czymc, zt) values ('100001', "
                        "'20261211', '090000', null, '站长', '孙立', '管理员', '1')"));
    Tzysqdgl list;
    ASSERT_TRUE(dm->cds_zysqd->Locate(QStringLiteral("sqrq"), QStringLiteral("20261211"), {}));
    dialogs().expectModal(QStringLiteral("zysqd"), [this](QDialog& d) {
        auto& form = static_cast<Tzysqd&>(d);
        dialogs().expect(S("警告信息"), S("没有数据需要保存。                    "));
        form.Upload();
        // One edit gives the row a change to send; the same upload now reaches the kind check,
        // which also puts the focus in the kind box.
        typeInto(form, "sj", "13911112222");
        dialogs().expect(S("出错信息"), S("性质不能为空。       "));
        form.Upload();
        EXPECT_EQ(form.focusWidget(), form.KindBox);
        dialogs().expectAnswer(S("警告信息"), S("当前数据信息已被修改，确认放弃吗？             "), true);
        d.reject();
    });
    list.OpenAction->run();
    EXPECT_EQ(text(QStringLiteral("select coalesce(sj, '') from zysqd where sqrq = '20261211'")), QString());
}

TEST_F(StaffChanges, TypedDatesAreCheckedAsTheyAreLeft) {
    Tzysqdgl list;
    ASSERT_TRUE(dm->cds_zysqd->Locate(QStringLiteral("sqrq"), QStringLiteral("20261208"), {}));
    dialogs().expectModal(QStringLiteral("zysqd"), [this](QDialog& d) {
        auto& form = static_cast<Tzysqd&>(d);
        // The first two dates are the outermost ones accepted, and the next two lie one day
        // outside them. 2026021 has seven digits and fails on its format; 20260230 is well formed
        // and in range, but February has no 30th.
        const struct {
            const char* typed;
            const char* refusal; // nullptr: stored
        } cases[] = {{"19000101", nullptr},
                     {"20790606", nullptr},
                     {"18991231", "日期范围不正确，请修改。            "},
                     {"20790607", "日期范围不正确，请修改。            "},
                     {"2026021", "日期格式不正确，请修改。            "},
                     {"20260230", "非法日期，请修改。            "}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            typeInto(form, "csrq", c.typed);
            if (c.refusal) dialogs().expect(S("警告信息"), S(c.refusal));
            // The check runs inside this call, so its warning has to be queued before. The answer
            // tells whether the field could be left.
            EXPECT_EQ(form.SimulateEnter(), c.refusal == nullptr);
            if (!c.refusal) {
                EXPECT_EQ(OrgText(dm->cds_zysqd, "csrq"), QLatin1String(c.typed));
            }
        }
        // Accepted dates went into the row without an upload, so closing asks first, and after the
        // yes the database still holds 19960412.
        dialogs().expectAnswer(S("警告信息"), S("当前数据信息已被修改，确认放弃吗？             "), true);
        d.reject();
    });
    list.OpenAction->run();
    EXPECT_EQ(text(QStringLiteral("select csrq from zysqd where sqrq = '20261208'")),
              QStringLiteral("19960412"));
}

TEST_P(StaffChangesOverSocket, ARefusedUploadKeepsTheChangesInTheForm) {
    // Only updates of zysqd are made to fail, so the list still loads and the form opens as usual.
    InjectFailure(client().server(), GetParam(), "update", "zysqd");
    Tzysqdgl list;
    ASSERT_TRUE(dm->cds_zysqd->Locate(QStringLiteral("sqrq"), QStringLiteral("20261208"), {}));
    dialogs().expectModal(QStringLiteral("zysqd"), [this](QDialog& d) {
        auto& form = static_cast<Tzysqd&>(d);
        typeInto(form, "sj", "13911112222");
        dialogs().setLenient(true); // the server's own message first
        form.Upload();
        dialogs().setLenient(false);
        EXPECT_EQ(dialogs().texts().last(), S("数据保存出错，请修改。            "));
        // The edit has to stay pending after the refusal, so that the operator can upload again;
        // closing therefore still asks.
        EXPECT_GT(dm->cds_zysqd->ChangeCount(), 0);
        dialogs().expectAnswer(S("警告信息"), S("当前数据信息已被修改，确认放弃吗？             "), true);
        d.reject();
    });
    list.OpenAction->run();
    EXPECT_EQ(text(QStringLiteral("select sj from zysqd where sqrq = '20261208'")),
              QStringLiteral("13800000021"));
}

TARVIK_ON_EVERY_BACKEND(StaffChangesOverSocket);
