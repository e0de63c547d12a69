// The writing actions of the market-activity applications whose rights the server holds, taken
// through their forms over the socket server (see writerightsfixture.h).
#include "app/tests/writerightsfixture.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "programmes/ggcbml.h"
#include "programmes/schdml.h"
#include "programmes/schdml_new.h"

#include <QLineEdit>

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

TARVIK_DRIVES_WRITE_RIGHTS(TheActivitySaves, "B050502", "B0505");
// 保存 of a new application (an insert, under 新建) and of an opened one (an update, under the list's
// own right, as 打开 checks none, and the approvals', which save what is being edited with them).
// Refused, the editor shows the server's words and its own failure and keeps what was typed.
TEST_F(ActivityRights, TheActivitySaves) {
    const auto type = [](QWidget& form, const char* field, const char* value) {
        if (auto* combo = form.findChild<DBComboBox*>(QLatin1String(field))) {
            combo->showPopup();
            combo->hidePopup();
            const int i = combo->findText(U8(value));
            ASSERT_GE(i, 0) << field << " " << value;
            combo->setCurrentIndex(i);
            emit combo->activated(i);
            return;
        }
        auto* edit = form.findChild<QLineEdit*>(QLatin1String(field));
        ASSERT_TRUE(edit) << field;
        edit->setText(U8(value));
        emit edit->textEdited(edit->text());
    };
    const auto save = [&](bool isNew, const QStringList& refusedFor) {
        auto list = searchedList();
        if (!isNew) ASSERT_TRUE(list->cds_schdml->Locate(QStringLiteral("zyh"), U8("0261200001")));
        bool ran = false;
        dialogs().expectModal(QStringLiteral("tarvik::Tschdml_newf"), [&](QDialog& d) {
            ran = true;
            auto& e = static_cast<Tschdml_newf&>(d);
            if (isNew) {
                const std::pair<const char*, const char*> fills[] = {
                    {"hdzt", "元旦试驾会"},    {"ksrq", "20261230"}, {"jsrq", "20261231"},
                    {"zjcch", "自主策划执行"}, {"xmfl", "活动"},     {"xmlx", "试驾会"},
                    {"jezb1", "100"}};
                for (const auto& [f, v] : fills)
                    type(e, f, v);
            } else {
                type(e, "hdzt", "元旦购车报纸广告（改）");
            }
            if (!refusedFor.isEmpty()) {
                dialogs().expectWarning(refusal(refusedFor));
                dialogs().expectInfo(U8("信息保存失败"));
            } else {
                dialogs().expectInfo(U8("信息保存成功。"));
            }
            e.SaveAction->trigger();
            if (e.isVisible()) {
                dialogs().expect(U8("警告信息"), U8("确实要放弃修改吗？"), mbYes);
                e.reject();
            }
        });
        (isNew ? list->NewAction : list->OpenAction)->run();
        EXPECT_TRUE(ran);
        EXPECT_EQ(dialogs().pending(), 0);
    };
    const QString added = U8("select count(*) from schdml where hdzt = '元旦试驾会'");
    logInWithout({U8("B050502")});
    save(true, {U8("B050502")});
    EXPECT_EQ(count(added), 0);
    logInAsAdministrator();
    save(true, {});
    EXPECT_EQ(count(added), 1);

    const QStringList updaters = {U8("B0505"),   U8("B050505"), U8("B050506"), U8("B050507"),
                                  U8("B050508"), U8("B050509"), U8("B050510")};
    logInWithout(updaters);
    save(false, updaters);
    EXPECT_EQ(row("hdzt", "0261200001"), U8("元旦购车报纸广告"));
    logInAsAdministrator();
    save(false, {});
    EXPECT_EQ(row("hdzt", "0261200001"), U8("元旦购车报纸广告（改）"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheAdvertisingCostSaves, "B060802", "B060803");
// 保存 of a new advertising cost (an insert, under 新建) and of an opened one (an update, under 打开):
// refused, the editor tells its failure and nothing is written.
TEST_F(FormWriteRights, TheAdvertisingCostSaves) {
    const auto save = [this](bool isNew, const char* told) {
        auto list = std::make_unique<Tggcbmlf>();
        list->show();
        list->SearchAction->run();
        ClientDataSet* ds = list->dataSet();
        if (!isNew) ASSERT_TRUE(ds->Locate(QStringLiteral("zyh"), U8("2026120001")));
        bool ran = false;
        dialogs().expectModal(QStringLiteral("tarvik::Tggcbnrf"), [&](QDialog& d) {
            ran = true;
            auto& dialog = static_cast<Tggcbnrf&>(d);
            if (isNew) {
                const std::pair<const char*, const char*> values[] = {
                    {"cx", "远澜S5"}, {"xh", "远澜S5 1.5T 舒适型"}, {"gglx", "网络"}, {"ggfy", "3000"}};
                for (const auto& [f, v] : values)
                    ds->FieldByName(QLatin1String(f)).SetAsString(U8(v));
            } else {
                if (ds->State() == dsBrowse) ds->Edit();
                ds->FieldByName(QStringLiteral("memo")).SetAsString(U8("改"));
            }
            dialogs().expectInfo(U8(told));
            dialog.SaveAction->trigger();
            if (d.isVisible()) {
                if (ds->State() != dsBrowse) ds->Cancel();
                ds->CancelUpdates(); // the refused edit is dropped
                d.reject();
            }
        });
        (isNew ? list->NewAction : list->OpenAction)->run();
        EXPECT_TRUE(ran);
        EXPECT_EQ(dialogs().pending(), 0);
    };
    const QString added = U8("select count(*) from ggcb where gglx = '网络'");
    const QString memo = U8("select coalesce(memo, '') from ggcb where zyh = '2026120001'");
    logInWithout({U8("B060802")});
    save(true, "信息保存失败。");
    EXPECT_EQ(count(added), 0);
    logInAsAdministrator();
    save(true, "信息保存成功。");
    EXPECT_EQ(count(added), 1);
    logInWithout({U8("B060803")});
    save(false, "信息保存失败。");
    EXPECT_EQ(text(memo), U8("快报"));
    logInAsAdministrator();
    save(false, "信息保存成功。");
    EXPECT_EQ(text(memo), U8("改"));
}

} // namespace activityrights
