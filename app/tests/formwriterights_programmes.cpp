// The writing actions of the market-activity applications whose rights the server holds, taken
// through their forms over the socket server (see writerightsfixture.h).
#include "app/tests/writerightsfixture.h"
#include "platform/ui/formaction.h"
#include "programmes/schdml.h"
#include "programmes/schdml_new.h"

#include <functional>
#include <memory>

using namespace tarvik;
using namespace tarvik::testing;

// Named, since the program is built in batches of sources.
namespace activityrights {

QString U8(const char* s) {
    return QString::fromUtf8(s);
}

class ActivityRights : public FormWriteRights {
  protected:
    std::unique_ptr<Tschdmlf> searchedList() {
        auto list = std::make_unique<Tschdmlf>();
        list->show();
        list->SearchAction->run();
        return list;
    }
    // Opens the application in its editor and runs the script there.
    void inEditor(const char* zyh, const std::function<void(Tschdml_newf&)>& script) {
        auto list = searchedList();
        ASSERT_TRUE(list->cds_schdml->Locate(QStringLiteral("zyh"), U8(zyh))) << zyh;
        bool ran = false;
        dialogs().expectModal(QStringLiteral("tarvik::Tschdml_newf"), [&](QDialog& d) {
            ran = true;
            script(static_cast<Tschdml_newf&>(d));
            if (d.isVisible()) d.reject();
        });
        list->OpenAction->run();
        EXPECT_TRUE(ran);
        EXPECT_EQ(dialogs().pending(), 0);
    }
    QString row(const char* columns, const char* zyh) {
        return text(QStringLiteral("select %1 from schdml where zyh = '%2'").arg(U8(columns), U8(zyh)));
    }
};

TARVIK_DRIVES_WRITE_RIGHTS(TheActivityApprovalsAndDelete, "B050503", "B050505", "B050506", "B050507",
                           "B050508", "B050509", "B050510");
// Each manager's approval of a market-activity application signs its own columns; the two reviews
// and the revocation move its state, so the revocation is refused to an operator holding none of
// the three; 删除 of the list deletes it. Refused, the editor tells its own failure (the list the
// server's words before it) and the row stays as it was.
TEST_F(ActivityRights, TheActivityApprovalsAndDelete) {
    enum How { SignOff, Review, Undo };
    struct Case {
        const char* right;
        QStringList without; // the rights of which one permits what the action writes
        const char* zyh;
        FormAction* Tschdml_newf::*action;
        How how;
        const char* failed; // the editor's words for a refused write
        const char* done;
        const char* columns; // what the action writes, as read back
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"B050508",
         {U8("B050508")},
         "0261200002",
         &Tschdml_newf::SalesAction,
         SignOff,
         "信息保存失败",
         "信息保存成功。",
         "coalesce(xsshr, '')",
         "",
         "管理员"},
        {"B050509",
         {U8("B050509")},
         "0261200002",
         &Tschdml_newf::AfterSalesAction,
         SignOff,
         "信息保存失败",
         "信息保存成功。",
         "coalesce(shshr, '')",
         "",
         "管理员"},
        {"B050510",
         {U8("B050510")},
         "0261200002",
         &Tschdml_newf::UsedCarAction,
         SignOff,
         "信息保存失败",
         "信息保存成功。",
         "coalesce(escshr, '')",
         "",
         "管理员"},
        {"B050505",
         {U8("B050505")},
         "0261200001",
         &Tschdml_newf::DepartmentAction,
         Review,
         "审核失败，请检查网络后重试．",
         "审核成功．",
         "zt || coalesce(shr1, '')",
         "1",
         "2管理员"},
        {"B050506",
         {U8("B050506")},
         "0261200002",
         &Tschdml_newf::GeneralAction,
         Review,
         "审核失败，请检查网络后重试．",
         "审核成功．",
         "zt || coalesce(shr2, '')",
         "2",
         "3管理员"},
        {"B050507",
         {U8("B050505"), U8("B050506"), U8("B050507")},
         "0261200006",
         &Tschdml_newf::UndoAction,
         Undo,
         "撤销失败，请重试．",
         "撤销成功．",
         "zt || coalesce(shjg, '')",
         "51",
         "41"},
    };
    const auto act = [&](const Case& c, bool refused) {
        inEditor(c.zyh, [&](Tschdml_newf& e) {
            FormAction* a = e.*c.action;
            ASSERT_TRUE(a->isEnabled()) << c.right;
            const QString told = U8(refused ? c.failed : c.done);
            if (c.how == Review)
                dialogs().expectModal(QStringLiteral("tarvik::Tschdshf"), [&](QDialog& d) {
                    dialogs().expectInfo(told);
                    static_cast<Tschdshf&>(d).ReviewAction->trigger();
                    if (d.isVisible()) d.reject();
                });
            else {
                if (c.how == Undo) dialogs().expect(U8("提示"), U8("确认要撤销吗？"), mbYes);
                dialogs().expectInfo(told);
            }
            a->trigger();
            if (refused && e.isVisible())
                dialogs().answer(mbYes); // the close question drops what the server refused
        });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right);
        logInWithout(c.without);
        act(c, true);
        EXPECT_EQ(row(c.columns, c.zyh), U8(c.before));
        logInAsAdministrator();
        act(c, false);
        EXPECT_EQ(row(c.columns, c.zyh), U8(c.after));
    }

    const auto remove = [this](bool refused) {
        auto list = searchedList();
        ASSERT_TRUE(list->cds_schdml->Locate(QStringLiteral("zyh"), U8("0261200003")));
        dialogs().expect(U8("提示"), U8("确认要删除该信息吗？"), mbYes);
        if (refused) dialogs().expectWarning(refusal({U8("B050503")}));
        dialogs().expectInfo(U8(refused ? "删除失败。" : "删除成功。"));
        list->DeleteAction->run();
        EXPECT_EQ(dialogs().pending(), 0);
    };
    const QString stored = U8("select count(*) from schdml where zyh = '0261200003'");
    logInWithout({U8("B050503")});
    remove(true);
    EXPECT_EQ(count(stored), 1);
    logInAsAdministrator();
    remove(false);
    EXPECT_EQ(count(stored), 0);
}

} // namespace activityrights
