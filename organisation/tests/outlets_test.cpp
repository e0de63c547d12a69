// The outlet list and editor: the dealer's outlets (its own and those reporting to it) withdrawn
// first, the filters, withdrawing and re-enabling with the VI review emptied, the editor's 编辑
// decided by the review, its save checks and the close check after typing into 备注.
#include "core/datam.h"
#include "organisation/fgs.h"
#include "organisation/organisationforms.h"
#include "organisation/orgsql.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/formaction.h"
#include "testing/formstest.h"

#include <QApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QTest>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Drives the outlet list and the editor it opens, checking both the shared dataset dm->cds_fgs and
// the stored jxs_fgs rows. List actions work on the dataset's current record, so tests locate an
// outlet first and then run the action. The editor edits that same record, which is why an
// abandoned change has to be gone from the dataset after closing. Its checks run in handlers
// queued with expectModal, executed while OpenAction->run() has the dialog open.
class Outlets : public FormsTest {
  protected:
    void SetUp() override {
        FormsTest::SetUp();
        exec(QStringLiteral(
            "delete from jxs_fgs; insert into jxs_fgs (jxsh, jxsjc, fgsh, fgsmc, fgsjc, fzr, zt, yjjxsh, jb, fdzl, shzt, "
            "shjg, VIshzt, VIshr, VIshsj, VIshmemo) values "
            "('100001', '本店', 'F1', '一号网点', '一号', '刘洋', '1', '100001', '二级', '分店', '2', '1', '1', '王审', "
            "'20261201120000', '合格'), "
            "('100001', '本店', 'F2', '二号网点', '二号', '赵磊', '0', '100001', '二级', '分店', '3', '2', null, null, "
            "null, null), "
            "('200009', '下级', 'F3', '三号网点', '三号', '孙刘', '1', '100001', '三级', '其它分店', '1', null, null, "
            "null, null, null), "
            "('100002', '别家', 'F4', '四号网点', '四号', '刘洋', '1', '100002', '二级', '分店', '1', null, null, null, "
            "null, null)"));
    }
    void registerForms(FormRegistry& r) override {
        SetFormRegistry(&r);
        RegisterOrganisationForms();
    }
    static QStringList numbers() {
        QStringList out;
        ClientDataSet* ds = dm->cds_fgs;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << OrgText(ds, "fgsh");
        return out;
    }
    // Reads the stored value from the table and not from dm->cds_fgs, so it shows what was really
    // written.
    QString outlet(const char* column, const char* fgsh) {
        return text(QStringLiteral("select %1 from jxs_fgs where fgsh = '%2'").arg(QLatin1String(column), QLatin1String(fgsh)));
    }
};

} // namespace

TEST_F(Outlets, TheDealersOutletsWithdrawnFirstAndTheFilters) {
    Tfgsf list;
    // F2 leads with zt '0'. Then jb descending puts F1 before F3, since 二 (U+4E8C) has a higher
    // code point than 三 (U+4E09), although the third level would come first by meaning. F4 belongs
    // to another dealer.
    EXPECT_EQ(numbers(), (QStringList{"F2", "F1", "F3"})) << "zt up, then jb and fdzl down (as texts)";
    // "F" finds nothing, so the number must match whole, while 刘 is found both at the start and at
    // the end of a manager's name. An empty box does not filter, two filled ones must both match,
    // and F4 stays out even when asked for by number.
    const struct {
        const char* number;
        const char* manager;
        QStringList expected;
    } cases[] = {
        {"F", "", {}},
        {"F3", "", {"F3"}},
        {"", "刘", {"F1", "F3"}},
        {"F1", "刘", {"F1"}},
        {"F4", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.number) + "/" + c.manager);
        list.NumberEdit->setText(S(c.number));
        list.ManagerEdit->setText(S(c.manager));
        list.SearchAction->run();
        EXPECT_EQ(numbers(), c.expected);
    }
}

TEST_F(Outlets, ReEnablingEmptiesTheViReviewAndWithdrawingRepeats) {
    Tfgsf list;
    // The actions take the dataset's current record, so F1 has to be found before they run.
    ASSERT_TRUE(dm->cds_fgs->Locate(QStringLiteral("fgsh"), QStringLiteral("F1"), {}));
    // Answered with No, and no success box is queued: the action must end at the question.
    dialogs().expectAnswer(S("提示！"), S("您确定要启用该二级网点吗？"), false);
    list.EnableAction->run();
    EXPECT_EQ(outlet("VIshr", "F1"), S("王审")) << "No changes nothing";
    dialogs().expectAnswer(S("提示！"), S("您确定要启用该二级网点吗？"), true);
    dialogs().expect(S("信息"), S("     二级网点启用成功！       "));
    list.EnableAction->run();
    EXPECT_EQ(outlet("zt", "F1"), QStringLiteral("1"));
    // F1 is seeded with values in these three columns, so finding them empty shows the effect of
    // enabling, even though zt was '1' all along. The review's remark is not part of the emptying
    // and stays.
    for (const char* emptied : {"VIshzt", "VIshr", "VIshsj"})
        EXPECT_EQ(outlet(emptied, "F1"), QString()) << emptied;
    EXPECT_EQ(outlet("VIshmemo", "F1"), S("合格"));
    // The second round withdraws an outlet whose zt is already '0': question, message and result
    // are the same as in the first.
    for (int i = 0; i < 2; ++i) {
        dialogs().expectAnswer(S("提示！"), S("您确定要注销该二级网点吗？"), true);
        dialogs().expect(S("信息"), S("     二级网点注销成功！       "));
        list.WithdrawAction->run();
        EXPECT_EQ(outlet("zt", "F1"), QStringLiteral("0"));
    }
}

TEST_F(Outlets, TheEditorIsEditableOnlyWhileTheReviewAllowsIt) {
    Tfgsf list;
    // The pairs of shzt and shjg decide: F1 has '2' and '1' and is closed to editing, F2 has '3'
    // and '2', and F3 has '1' and no result; the last two may be edited.
    const struct {
        const char* fgsh;
        bool editable;
    } cases[] = {{"F1", false}, {"F2", true}, {"F3", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fgsh);
        ASSERT_TRUE(dm->cds_fgs->Locate(QStringLiteral("fgsh"), QLatin1String(c.fgsh), {}));
        dialogs().expectModal(QStringLiteral("fgsxjf"), [&](QDialog& d) {
            auto& editor = static_cast<Tfgsxjf&>(d);
            EXPECT_EQ(editor.EditAction->isEnabled(), c.editable);
            EXPECT_FALSE(editor.SaveAction->isEnabled());
            EXPECT_FALSE(editor.control(QStringLiteral("fgsh"))->isEnabled());
            auto* phone = qobject_cast<QLineEdit*>(editor.control(QStringLiteral("fgsdh")));
            ASSERT_TRUE(phone);
            EXPECT_TRUE(phone->isReadOnly());
            // The remark is the exception: it takes input before 编辑 is pressed, even for F1, where
            // 编辑 is disabled.
            EXPECT_FALSE(qobject_cast<QLineEdit*>(editor.control(QStringLiteral("memo")))->isReadOnly());
            editor.reject();
        });
        list.OpenAction->run();
    }
}

TEST_F(Outlets, TheSaveChecksTheNamesAndLeavesTheBoxesReadOnly) {
    Tfgsf list;
    ASSERT_TRUE(dm->cds_fgs->Locate(QStringLiteral("fgsh"), QStringLiteral("F3"), {}));
    dialogs().expectModal(QStringLiteral("fgsxjf"), [&](QDialog& d) {
        auto& editor = static_cast<Tfgsxjf&>(d);
        editor.EditAction->run();
        auto* phone = qobject_cast<QLineEdit*>(editor.control(QStringLiteral("fgsdh")));
        EXPECT_FALSE(phone->isReadOnly());
        ClientDataSet* row = dm->cds_fgs;
        // The field is emptied in the dataset itself, so the check is tested on the record that
        // would be saved and not on the text of a box.
        row->FieldByName(QStringLiteral("fgsjc")).SetAsString(QString());
        dialogs().expect(S("提示"), S("网点简称不能为空。"));
        editor.SaveAction->run();
        // The short name has to be filled again, or the same check would stop the second save as
        // well.
        row->FieldByName(QStringLiteral("fgsjc")).SetAsString(S("三号"));
        row->FieldByName(QStringLiteral("fgsdh")).SetAsString(QStringLiteral("0571-1234"));
        dialogs().expect(S("信息"), S("网点信息保存成功！"));
        editor.SaveAction->run();
        EXPECT_TRUE(phone->isReadOnly());
        // The remark box, open when the editor appears, is closed as well after a save until 编辑 is
        // pressed again.
        EXPECT_TRUE(qobject_cast<QLineEdit*>(editor.control(QStringLiteral("memo")))->isReadOnly());
        EXPECT_TRUE(editor.EditAction->isEnabled());
        EXPECT_FALSE(editor.SaveAction->isEnabled());
        // No question is queued for this close: after the save there is nothing left to abandon.
        editor.reject();
    });
    list.OpenAction->run();
    EXPECT_EQ(outlet("fgsdh", "F3"), QStringLiteral("0571-1234"));
}

// A long address shows whole: its box takes the row, the boxes around it keep their order.
TEST_F(Outlets, TheAddressBoxTakesTheWholeRow) {
    const QString address = S("江苏省苏州市工业园区星湖街328号创意产业园二期B栋1201室");
    // Written before the list is built, so that the list reads the long address when it loads.
    exec(QStringLiteral("update jxs_fgs set fgsdz = '%1' where fgsh = 'F3'").arg(address));
    Tfgsf list;
    ASSERT_TRUE(dm->cds_fgs->Locate(QStringLiteral("fgsh"), QStringLiteral("F3"), {}));
    dialogs().expectModal(QStringLiteral("fgsxjf"), [&](QDialog& d) {
        auto& editor = static_cast<Tfgsxjf&>(d);
        // Lets pending layout events run first; widths and positions read before that could still
        // be unsettled.
        QApplication::processEvents();
        auto* box = qobject_cast<QLineEdit*>(editor.control(QStringLiteral("fgsdz")));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text(), address);
        EXPECT_GE(box->width(), 2 * editor.control(QStringLiteral("yb"))->width());
        EXPECT_LT(box->fontMetrics().horizontalAdvance(address), box->contentsRect().width());
        // Compares rows by the top edge in pixels, so equal values mean the same row. A control
        // that is not in the grid layout gives -1, which no visible row would.
        const auto rowOf = [&](const char* field) {
            QWidget* c = editor.control(QLatin1String(field));
            return editor.fieldsLayout()->indexOf(c) < 0 ? -1 : c->geometry().top();
        };
        // 邮编 ends the row above; 所在省份 and 负责人 open the row below, 负责人手机 follows them.
        EXPECT_LT(rowOf("yb"), rowOf("fgsdz"));
        EXPECT_LT(rowOf("fgsdz"), rowOf("szsf"));
        EXPECT_EQ(rowOf("szsf"), rowOf("fzr"));
        EXPECT_EQ(rowOf("fzr"), rowOf("fzrsj"));
        // Both boxes share a row, so their order is read from the horizontal position.
        EXPECT_LT(editor.control(QStringLiteral("szsf"))->x(), editor.control(QStringLiteral("fzr"))->x());
        editor.reject();
    });
    list.OpenAction->run();
}

TEST_F(Outlets, TypingARemarkBeforeEditingIsOfferedToTheCloseCheck) {
    Tfgsf list;
    ASSERT_TRUE(dm->cds_fgs->Locate(QStringLiteral("fgsh"), QStringLiteral("F1"), {}));
    dialogs().expectModal(QStringLiteral("fgsxjf"), [&](QDialog& d) {
        auto& editor = static_cast<Tfgsxjf&>(d);
        auto* memo = qobject_cast<QLineEdit*>(editor.control(QStringLiteral("memo")));
        memo->setFocus();
        // Real key events are sent, so the change takes the path of a user's typing; setText would
        // not emit textEdited.
        QTest::keyClicks(memo, QStringLiteral("x"));
        // The first close is answered with No and the editor must stay open. That the same
        // question comes again on the second reject() shows that the remark was still pending.
        dialogs().expectAnswer(S("警告信息"), S("确认放弃保存当前信息吗？             "), false);
        editor.reject();
        EXPECT_TRUE(editor.result() == 0);
        dialogs().expectAnswer(S("警告信息"), S("确认放弃保存当前信息吗？             "), true);
        editor.reject();
    });
    list.OpenAction->run();
    EXPECT_EQ(outlet("memo", "F1"), QString());
    // The dataset is shared and outlives the editor, so a change left in it could be sent with a
    // later save.
    EXPECT_FALSE(dm->cds_fgs->ChangeCount() > 0);
}
