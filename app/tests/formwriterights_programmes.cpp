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
        ASSERT_TRUE(standOn(list->cds_schdml, "zyh", S(zyh)));
        inDialogOf<Tschdml_newf>(QStringLiteral("tarvik::Tschdml_newf"), list->OpenAction, script);
    }
    QString row(const char* columns, const char* zyh) {
        return text(QStringLiteral("select %1 from schdml where zyh = '%2'").arg(S(columns), S(zyh)));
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
         {S("B050508")},
         "0261200002",
         &Tschdml_newf::SalesAction,
         SignOff,
         "信息保存失败",
         "信息保存成功。",
         "coalesce(xsshr, '')",
         "",
         "管理员"},
        {"B050509",
         {S("B050509")},
         "0261200002",
         &Tschdml_newf::AfterSalesAction,
         SignOff,
         "信息保存失败",
         "信息保存成功。",
         "coalesce(shshr, '')",
         "",
         "管理员"},
        {"B050510",
         {S("B050510")},
         "0261200002",
         &Tschdml_newf::UsedCarAction,
         SignOff,
         "信息保存失败",
         "信息保存成功。",
         "coalesce(escshr, '')",
         "",
         "管理员"},
        {"B050505",
         {S("B050505")},
         "0261200001",
         &Tschdml_newf::DepartmentAction,
         Review,
         "审核失败，请检查网络后重试．",
         "审核成功．",
         "zt || coalesce(shr1, '')",
         "1",
         "2管理员"},
        {"B050506",
         {S("B050506")},
         "0261200002",
         &Tschdml_newf::GeneralAction,
         Review,
         "审核失败，请检查网络后重试．",
         "审核成功．",
         "zt || coalesce(shr2, '')",
         "2",
         "3管理员"},
        {"B050507",
         {S("B050505"), S("B050506"), S("B050507")},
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
            const QString told = S(refused ? c.failed : c.done);
            if (c.how == Review)
                dialogs().expectModal(QStringLiteral("tarvik::Tschdshf"), [&](QDialog& d) {
                    expectRefused(refused);
                    dialogs().expectInfo(told);
                    static_cast<Tschdshf&>(d).ReviewAction->trigger();
                    if (d.isVisible()) d.reject();
                });
            else {
                if (c.how == Undo) dialogs().expect(S("提示"), S("确认要撤销吗？"), mbYes);
                expectRefused(refused);
                dialogs().expectInfo(told);
            }
            a->trigger();
            if (refused && e.isVisible())
                dialogs().answer(mbYes); // the close question drops what the server refused
        });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right);
        refusedThenAllowed(
            c.without, [&](bool refused) { act(c, refused); }, [&] { return row(c.columns, c.zyh); },
            S(c.before), S(c.after));
    }

    const auto remove = [this](bool refused) {
        auto list = searchedList();
        ASSERT_TRUE(standOn(list->cds_schdml, "zyh", S("0261200003")));
        dialogs().expect(S("提示"), S("确认要删除该信息吗？"), mbYes);
        expectRefused(refused);
        dialogs().expectInfo(told(refused, "删除失败。", "删除成功。"));
        list->DeleteAction->run();
    };
    refusedThenAllowed({S("B050503")}, remove, S("select count(*) from schdml where zyh = '0261200003'"), 1,
                       0);
}

TARVIK_DRIVES_WRITE_RIGHTS(TheActivitySaves, "B050502", "B0505");
// 保存 of a new application (an insert, under 新建) and of an opened one (an update, under the list's
// own right, as 打开 checks none, and the approvals', which save what is being edited with them).
// Refused, the editor shows the server's words and its own failure and keeps what was typed; refused
// as a new one's number is drawn, the server's words alone.
TEST_F(ActivityRights, TheActivitySaves) {
    const auto type = [](QWidget& form, const char* field, const char* value) {
        if (auto* combo = form.findChild<DBComboBox*>(QLatin1String(field))) {
            combo->showPopup();
            combo->hidePopup();
            const int i = combo->findText(S(value));
            ASSERT_GE(i, 0) << field << " " << value;
            combo->setCurrentIndex(i);
            emit combo->activated(i);
            return;
        }
        auto* edit = form.findChild<QLineEdit*>(QLatin1String(field));
        ASSERT_TRUE(edit) << field;
        edit->setText(S(value));
        emit edit->textEdited(edit->text());
    };
    const auto save = [&](bool isNew, const QStringList& refusedFor) {
        auto list = searchedList();
        if (!isNew) {
            ASSERT_TRUE(standOn(list->cds_schdml, "zyh", S("0261200001")));
        }
        const auto open = isNew ? list->NewAction : list->OpenAction;
        inDialogOf<Tschdml_newf>(QStringLiteral("tarvik::Tschdml_newf"), open, [&](Tschdml_newf& e) {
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
            if (refusedFor == savingRights("schdml")) {
                expectNumberDrawRefused("schdml"); // the refusal alone, the attachments taken back
            } else if (!refusedFor.isEmpty()) {
                expectRefusal(refusedFor);
                dialogs().expectInfo(S("信息保存失败"));
            } else {
                dialogs().expectInfo(S("信息保存成功。"));
            }
            e.SaveAction->trigger();
            if (e.isVisible()) {
                dialogs().expect(S("警告信息"), S("确实要放弃修改吗？"), mbYes);
                e.reject();
            }
        });
    };
    const QStringList creators = {S("B050502")};
    const QString created = S("select count(*) from schdml where hdzt = '元旦试驾会'");
    // To an operator who may save no application at all, a new one's number is refused as its save
    // draws it.
    refusedWithout(savingRights("schdml"), [&](bool) { save(true, savingRights("schdml")); }, created, S("0"));
    refusedThenAllowed(creators, [&](bool refused) { save(true, refused ? creators : QStringList()); }, created,
                       0, 1);

    const QStringList updaters = {S("B0505"),   S("B050505"), S("B050506"), S("B050507"),
                                  S("B050508"), S("B050509"), S("B050510")};
    refusedThenAllowed(
        updaters, [&](bool refused) { save(false, refused ? updaters : QStringList()); },
        [&] { return row("hdzt", "0261200001"); }, S("元旦购车报纸广告"), S("元旦购车报纸广告（改）"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheAdvertisingCostSaves, "B060802", "B060803");
// 保存 of a new advertising cost (an insert, under 新建) and of an opened one (an update, under 打开):
// refused, the editor tells its failure and nothing is written. To an operator who may save no cost at
// all the new cost's number is refused as its save draws it (atTheDraw): the refusal alone, the editor
// kept open.
TEST_F(FormWriteRights, TheAdvertisingCostSaves) {
    const auto save = [this](bool isNew, bool refused, bool atTheDraw = false) {
        auto list = std::make_unique<Tggcbmlf>();
        list->show();
        list->SearchAction->run();
        ClientDataSet* ds = list->dataSet();
        if (!isNew) {
            ASSERT_TRUE(standOn(ds, "zyh", S("2026120001")));
        }
        const auto open = isNew ? list->NewAction : list->OpenAction;
        inDialogOf<Tggcbnrf>(QStringLiteral("tarvik::Tggcbnrf"), open, [&](Tggcbnrf& dialog) {
            if (isNew) {
                const std::pair<const char*, const char*> values[] = {
                    {"cx", "远澜S5"}, {"xh", "远澜S5 1.5T 舒适型"}, {"gglx", "网络"}, {"ggfy", "3000"}};
                for (const auto& [f, v] : values)
                    ds->FieldByName(QLatin1String(f)).SetAsString(S(v));
            } else {
                put(ds, "memo", S("改"));
            }
            if (atTheDraw) {
                expectNumberDrawRefused("ggcb");
            } else {
                expectRefused(refused);
                dialogs().expectInfo(told(refused, "信息保存失败。", "信息保存成功。"));
            }
            dialog.SaveAction->trigger();
            EXPECT_EQ(dialog.isVisible(), refused);
            if (dialog.isVisible()) {
                ds->CancelUpdates(); // the refused edit is dropped
                dialog.reject();
            }
        });
    };
    const QString stored = S("select count(*) from ggcb where gglx = '网络'");
    refusedWithout(savingRights("ggcb"), [&](bool) { save(true, true, true); }, stored, S("0"));
    refusedThenAllowed({S("B060802")}, [&](bool refused) { save(true, refused); }, stored, 0, 1);
    refusedThenAllowed(
        {S("B060803")}, [&](bool refused) { save(false, refused); },
        S("select coalesce(memo, '') from ggcb where zyh = '2026120001'"), S("快报"), S("改"));
}

} // namespace activityrights
