// The writing actions of the order forms whose rights the server holds, taken through their forms
// over the socket server (see writerightsfixture.h).
#include "app/tests/writerightsfixture.h"
#include "core/datam.h"
#include "core/datam2.h"
#include "orders/carcatalogue.h"
#include "orders/dbml.h"
#include "orders/dbnr.h"
#include "orders/ddys.h"
#include "orders/dhbg.h"
#include "orders/dhjh.h"
#include "orders/dhjhxj.h"
#include "orders/khzc.h"
#include "orders/wlyybg.h"
#include "orders/ydxx.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <functional>
#include <memory>

using namespace tarvik;
using namespace tarvik::testing;

// Named, since the program is built in batches of sources.
namespace orderrights {

// The three codes named here are the same three that the test withholds through
// refusedThenAllowed, so a right added to one belongs in the other.
TARVIK_DRIVES_WRITE_RIGHTS(TheOrderPlansDelete, "B020105", "B020205", "B020305");
// 删除 of the three kinds of order plans: their one procedure is refused to an operator holding none
// of the three kinds' rights.
TEST_F(FormWriteRights, TheOrderPlansDelete) {
    // A special plan may still be deleted as a revision or a confirmation plan.
    for (const char* copy : {"2026129005", "2026129007"})
        client().server().exec(
            QStringLiteral(
                "insert into dhjhml (zyh, jxsh, jhyd, jhlx, xsgsdm, jhr, jhsj, zt) select '%1', jxsh, "
                "jhyd, '%2', xsgsdm, jhr, jhsj, '%3' from dhjhml where zyh = '2026120001'")
                .arg(S(copy), S("特殊订货"), QString(QLatin1Char(copy[9])))
                .toUtf8());
    // right serves as the trace label alone: all three codes are withheld together whichever case
    // runs, because the plans share one procedure.
    struct Case {
        const char* right;
        PlanKind kind;
        const char* zyh;
    };
    // The last two plans are the copies inserted above, whose state zt is the tenth character of
    // their number: 2026129005 gets '5' and 2026129007 gets '7'. Changing a copy's number
    // therefore changes its state as well.
    const Case cases[] = {
        {"B020105", PlanKind::Forecast, "2026120001"},
        {"B020205", PlanKind::Revision, "2026129005"},
        {"B020305", PlanKind::Confirmation, "2026129007"},
    };
    // One attempt on a newly made list, so nothing carries over from the refused attempt to the
    // allowed one. The ASSERT inside returns from this lambda, not from the test.
    const auto remove = [this](const Case& c, bool refused) {
        auto list = std::make_unique<Tdhjhf>();
        list->show();
        // Both bounds are emptied so that finding the plan does not depend on the months the form
        // starts with.
        list->MonthFrom->setValue(QString());
        list->MonthTo->setValue(QString());
        // The kind is set before standOn is given the search action, so that the plan is looked
        // for among those of its own kind.
        list->SetKind(c.kind);
        ASSERT_TRUE(standOn(list->SearchAction, dm->cds_dhjh, "zyh", S(c.zyh)));
        // The question, the refusal and the closing message are queued in the order they appear,
        // and before the action runs, since they come up inside run().
        dialogs().expectAnswer(S("提示"), S(" 确认要删除该订货计划？  "), true);
        expectRefused(refused);
        dialogs().expectInfo(told(refused, " 该订货计划删除失败，请重试。 ", "  该订货计划已被成功删除。 "));
        list->DeleteAction->run();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right);
        // The count must still be 1 after the refused attempt and 0 after the allowed one; the
        // second attempt deletes the very row that the first had to leave.
        refusedThenAllowed(
            {S("B020105"), S("B020205"), S("B020305")}, [&](bool refused) { remove(c, refused); },
            QStringLiteral("select count(*) from dhjhml where zyh = '%1'").arg(S(c.zyh)), 1, 0);
    }
}

// Unlike the order plans, these lists are independent of each other: each case withholds its own
// single code.
TARVIK_DRIVES_WRITE_RIGHTS(TheFollowUpListsDelete, "B020603", "B020703", "B020903");
// 删除 of the discount requests (their procedure) and of the two fee applications (their rows).
TEST_F(FormWriteRights, TheFollowUpListsDelete) {
    // The three lists are different form classes, so a case carries its form's work as a function
    // and its wording as plain text.
    struct Case {
        const char* right;
        const char* stored;
        const char* question;
        const char* failed;
        const char* done;
        std::function<void()> remove;
    };
    // Generic over the form class: it needs DateFrom, DateTo, SearchAction and DeleteAction of a
    // list. The number sought is 2026110013 in all three tables, but the column holding it
    // differs, hence key.
    const auto run = [](auto& list, ClientDataSet* ds, const char* key) {
        list.show();
        list.DateFrom->setValue(S("20261201"));
        list.DateTo->setValue(S("20261217"));
        ASSERT_TRUE(standOn(list.SearchAction, ds, key, S("2026110013")));
        list.DeleteAction->run();
    };
    // The functions hold run by reference, so the cases must not outlive this test body.
    const Case cases[] = {
        {"B020603", "select count(*) from dhbgml where jhzyh = '2026110013'", " 确认要删除该订货报告吗？  ",
         "该订货报告删除失败。", "该订货报告删除成功。",
         [&] {
             Tdhbgf list;
             run(list, dm->cds_dhbg, "jhzyh");
         }},
        {"B020703", "select count(*) from wlyysqml where xszyh = '2026110013'", " 确认要删除该申请报告吗？  ",
         "该申请报告删除失败。", "该申请报告删除成功。",
         [&] {
             Twlyybgf list;
             run(list, dm2->cds_wlyy, "xszyh");
         }},
        {"B020903", "select count(*) from khzcsqml where xszyh = '2026110013'", " 确认要删除该申请报告吗？  ",
         "该申请报告删除失败。", "该申请报告删除成功。",
         [&] {
             Tkhzcf list;
             run(list, dm2->cds_khzc, "xszyh");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right);
        // The expectations are queued first and the form is created afterwards, inside c.remove(),
        // where the dialogs then meet their answers.
        const auto remove = [&](bool refused) {
            dialogs().expectAnswer(S("提示"), S(c.question), true);
            expectRefused(refused);
            dialogs().expectInfo(told(refused, c.failed, c.done));
            c.remove();
        };
        refusedThenAllowed({S(c.right)}, remove, S(c.stored), 1, 0);
    }
}

TARVIK_DRIVES_WRITE_RIGHTS(TheTransferListsShipAndDelete, "B050804", "B050805");
// 发运 of the transfers, within the group (their state) and to another dealer (its procedure), and
// 删除 (its procedure).
TEST_F(FormWriteRights, TheTransferListsShipAndDelete) {
    // Opens the list, finds the transfer and runs the action given as a member pointer, so
    // shipping and deleting share one path. answers is called after the transfer is found: if the
    // search fails, the lambda returns with no expectation left in the queue.
    const auto act = [this](const char* zyh, FormAction* Tdbmlf::*action,
                            const std::function<void()>& answers) {
        auto list = std::make_unique<Tdbmlf>();
        list->show();
        list->DateFrom->setValue(S("20261201"));
        list->DateTo->setValue(S("20261217"));
        ASSERT_TRUE(standOn(list->SearchAction, dm2->cds_dbbg, "zyh", S(zyh)));
        answers();
        ((*list).*action)->run();
        // A dialog expected but never shown would otherwise stay queued and be met by the next
        // attempt, which matters where one refused attempt ships twice.
        EXPECT_EQ(dialogs().pending(), 0);
    };
    // The button answers the form's question about the destination: mbYes ships within the group,
    // mbNo to another dealer.
    const auto shipTo = [&](MsgButton where, bool refused) {
        act("2026120002", &Tdbmlf::ShipAction, [&] {
            dialogs().expect(S("调拨单发运"), S("发运给本集团选是，发运给其它经销商选否,请选择！"), where);
            expectRefused(refused);
            dialogs().expectInfo(told(refused, "发运操作失败。", "发运操作成功。"));
        });
    };
    // Refused, within the group and to another dealer alike.
    const auto ship = [&](bool refused) {
        // A refusal leaves the transfer unshipped, so both destinations can be tried on the same
        // row. The allowed attempt moves its state from 1 to 2 and is therefore made once, within
        // the group.
        shipTo(mbYes, refused);
        if (refused) shipTo(mbNo, refused);
    };
    refusedThenAllowed({S("B050805")}, ship, S("select zt from dbml where zyh = '2026120002'"), S("1"),
                       S("2"));

    // A successful deletion shows no closing message, so one is expected for the refusal alone;
    // the check of pending dialogs in act covers both outcomes.
    const auto remove = [&](bool refused) {
        act("2026120001", &Tdbmlf::DeleteAction, [&] {
            dialogs().expectAnswer(S("提示"), S("确认要删除该调拨单吗？"), true);
            expectRefused(refused);
            if (refused) dialogs().expectInfo(S("删除失败"));
        });
    };
    // This is a different transfer from the one shipped above, so the deletion does not depend on
    // the state that shipping left behind.
    refusedThenAllowed({S("B050804")}, remove, S("select count(*) from dbml where zyh = '2026120001'"), 1, 0);
}

TARVIK_DRIVES_WRITE_RIGHTS(TheWaybillAcceptance, "B020202");
// 验收 of a waybill's vehicles into stock (its procedure, vehicle by vehicle).
TEST_F(FormWriteRights, TheWaybillAcceptance) {
    const auto accept = [this](bool refused) {
        auto list = std::make_unique<Tydxxf>();
        list->show();
        list->DateFrom->setValue(S("20261201"));
        list->DateTo->setValue(S("20261216"));
        // The status is chosen before the search, as the waybill is sought among those not yet
        // accepted.
        list->StatusBox->setCurrentText(S("未验收"));
        ASSERT_TRUE(standOn(list->SearchAction, dm->cds_ydxx, "ydh", S("YD26121601")));
        inDialogOf<Tddysf>(S("ddysf"), list->OpenAction, [&](Tddysf& d) {
            // Ticking all takes in every vehicle of the waybill, which is what the final count of
            // 3 relies on.
            d.AllBox->setChecked(true);
            d.WarehouseEdit->setText(S("总库"));
            d.ScoreEdit->setText(S("8"));
            dialogs().expectAnswer(S("提示"), S("要对所选的车辆进行验收确认吗？"), true);
            expectRefused(refused);
            dialogs().expectInfo(told(refused, "验收失败，请重新验收", "该运单所选车辆验收成功"));
            d.AcceptAction->run();
        });
        // The count of stocked vehicles would not show a waybill whose state had moved without
        // them, so after a refusal its own state is checked to be still 1.
        if (refused) {
            EXPECT_EQ(text(S("select zt from ysxxml where ydh = 'YD26121601'")), S("1"));
        }
    };
    // The pattern matches the vehicles by the common start of their numbers: none in stock after
    // the refusal, three after the acceptance.
    refusedThenAllowed({S("B020202")}, accept,
                       S("select count(*) from jxs_clkc where dph like 'LYLS5CA26TK00030%'"), 0, 3);
}

TARVIK_DRIVES_WRITE_RIGHTS(TheTransferSaves, "B050802", "B050803");
// 保存 of a new transfer (under 新建) and of an opened one (under 打开, whose editor approves through the
// same save): refused, the editor tells its failure and the transfer stays as it was.
TEST_F(FormWriteRights, TheTransferSaves) {
    // In Qt, setText does not emit textEdited, which is sent for a user's typing. It is emitted by
    // hand so that whatever the editor connects to that signal runs as well.
    const auto type = [](QLineEdit* edit, const char* value) {
        edit->setText(S(value));
        emit edit->textEdited(edit->text());
    };
    const auto save = [&](bool isNew, bool refused) {
        auto list = std::make_unique<Tdbmlf>();
        list->show();
        list->DateFrom->setValue(S("20261201"));
        list->DateTo->setValue(S("20261217"));
        if (isNew)
            list->SearchAction->run();
        else
            ASSERT_TRUE(standOn(list->SearchAction, dm2->cds_dbbg, "zyh", S("2026120001")));
        // Both ways of opening lead to the same editor class and the same SaveAction; what differs
        // is how a vehicle gets into the transfer.
        inDialogOf<Tdbnrf>(S("dbnrf"), isNew ? list->NewAction : list->OpenAction, [&](Tdbnrf& d) {
            if (isNew) {
                // The last six characters are enough for the query: 000203 finds
                // LYLE3CA26TK000203, the vehicle counted in dbnr below.
                d.VinEdit->setText(S("000203"));
                d.QueryAction->run();
                d.AddAction->run();
                type(d.ReceiverEdit, "100002");
                d.WayBox->setCurrentText(S("公司调车"));
            } else {
                // The opened transfer gains a second vehicle, which is what takes its cls from 1
                // to 2.
                ASSERT_TRUE(standOn(dm->cds_kcgl, "dph", S("LYLS5CA26TK000104")));
                d.AddAction->run();
            }
            expectRefused(refused);
            dialogs().expectInfo(told(refused, "调拨信息保存失败。  ", "调拨信息保存成功。 "));
            d.SaveAction->run();
        });
    };
    const QString added = S("select count(*) from dbnr where dph = 'LYLE3CA26TK000203'");
    // The starting count is read rather than assumed, so rows already stored for this vehicle do
    // not disturb the expected increase by one.
    const int before = count(added);
    refusedThenAllowed(
        {S("B050802"), S("B050803")}, [&](bool refused) { save(true, refused); }, added, before, before + 1);
    refusedThenAllowed(
        {S("B050802"), S("B050803")}, [&](bool refused) { save(false, refused); },
        S("select cast(cls as varchar(4)) from dbml where zyh = '2026120001'"), S("1"), S("2"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheOrderPlanSaves, "B020102", "B020103", "B020104", "B020202", "B020203",
                           "B020204", "B020302", "B020303", "B020304");
// The plan editor's save through its procedure, opened by 新建 (a forecast plan), by 特殊 (a special
// confirmation plan) and by 打开 (an audited forecast revised): refused to an operator holding none of
// the three kinds' rights, the editor tells the server's words and its failure, and no plan is stored
// or moved.
TEST_F(FormWriteRights, TheOrderPlanSaves) {
    // One list is both withheld from the operator and named in the expected refusal, so the two
    // cannot drift apart.
    const QStringList rights = {S("B020102"), S("B020103"), S("B020104"), S("B020202"), S("B020203"),
                                S("B020204"), S("B020302"), S("B020303"), S("B020304")};
    // Post ends the edit of the line before the caller runs its save. If the line is not found,
    // the ASSERT leaves this lambda alone and its caller goes on.
    const auto setLine = [](Tdhjhxjf& editor, const char* wlh, const char* field, int value) {
        ASSERT_TRUE(standOn(editor.Lines(), "wlh", S(wlh)));
        put(editor.Lines(), field, QString::number(value));
        editor.Lines()->Post();
    };
    // A car of the catalogue added with its quantity, for the month.
    const auto addCar = [&](Tdhjhxjf& editor, const char* wlh, const char* field, const char* month) {
        editor.show();
        // The order matters: the catalogue is opened at its first node, the car is found in
        // cds_cx, AddAction makes a plan line of it, and only then can setLine find that line by
        // the same wlh.
        editor.Catalogue->TreeClick(editor.Catalogue->Tree->topLevelItem(0));
        ASSERT_TRUE(standOn(dm->cds_cx, "wlh", S(wlh)));
        editor.AddAction->run();
        setLine(editor, wlh, field, 3);
        // The month belongs to the plan's header, not to the line, and is what the stored queries
        // look for afterwards.
        put(dm->cds_dhjhml, "jhyd", S(month));
    };
    struct Case {
        const char* what;
        const char* dialog;
        PlanKind kind;
        FormAction* Tdhjhf::*open;
        std::function<void(Tdhjhxjf&, bool refused)> save;
        const char* stored;
        // Null means that the value read before the attempts must stay. The revised forecast uses
        // this: its query joins state and quantity, so "4 6" stands for state 4 with xgs 6, and a
        // null xgs reads as 0.
        const char* whileRefused;
        const char* afterAllowed;
    };
    const Case cases[] = {
        {"a new forecast plan", "dhjhxjf", PlanKind::Forecast, &Tdhjhf::NewAction,
         [&](Tdhjhxjf& editor, bool refused) {
             addCar(editor, "YLS5015TAT26HHXWHT", "jhs", "202703");
             if (refused) expectRefusal(rights);
             dialogs().expectInfo(told(refused, "订货预测计划保存失败。  ", "订货预测计划保存成功。 "));
             editor.SaveAction->run();
         },
         "select count(*) from dhjhml where jhyd = '202703'", "0", "1"},
        {"a new special plan", "dhjhxjtsf", PlanKind::Forecast, &Tdhjhf::SpecialAction,
         [&](Tdhjhxjf& editor, bool refused) {
             addCar(editor, "YLE3015LAT26JYXWHT", "qrs", "202705");
             if (refused) expectRefusal(rights);
             dialogs().expectInfo(told(refused, "特殊订货计划保存失败。  ", "特殊订货计划保存成功。 "));
             editor.ConfirmAction->run();
         },
         "select count(*) from dhjhml where jhlx = '特殊订货' and jhyd = '202705'", "0", "1"},
        {"an audited forecast revised", "dhjhxjf", PlanKind::Forecast, &Tdhjhf::OpenAction,
         [&](Tdhjhxjf& editor, bool refused) {
             setLine(editor, "YLS5015TAT26QJXGRY", "xgs", 6);
             // The change to 6 exceeds the permitted error rate, 33.33 against 10 per cent, so the
             // editor asks before it saves. Answering yes, in the refused attempt too, is what
             // lets the save reach the server.
             dialogs().expectAnswer(
                 S("提示"), S("本次错误率［33.33％］， 已经超过最高允许错误率 ［10％］,是否继续保存？"),
                 true);
             if (refused) expectRefusal(rights);
             dialogs().expectInfo(told(refused, "预测修改计划保存失败。  ", "预测修改计划保存成功。 "));
             editor.ReviseAction->run();
         },
         "select zt || ' ' || coalesce(xgs, 0) from dhjhml where zyh = '2026110002'", nullptr, "4 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString stored = S(c.stored);
        // Read before refusedThenAllowed starts, while the plan is still untouched.
        const QString before = text(stored);
        refusedThenAllowed(
            rights,
            [&](bool refused) {
                auto list = std::make_unique<Tdhjhf>();
                list->show();
                list->MonthFrom->setValue(QString());
                list->MonthTo->setValue(QString());
                list->SetKind(c.kind);
                // The member pointer also tells whether a stored plan must be found first; the two
                // actions that start a new plan need no search.
                if (c.open == &Tdhjhf::OpenAction) {
                    ASSERT_TRUE(standOn(list->SearchAction, dm->cds_dhjh, "zyh", S("2026110002")));
                }
                inDialogOf<Tdhjhxjf>(S(c.dialog), (*list).*c.open, [&](Tdhjhxjf& editor) {
                    c.save(editor, refused);
                    // After a refusal the unsaved plan is still held in cds_dhjhml, so the editor
                    // is left together with that data set before the allowed attempt begins.
                    if (refused) leave(editor, dm->cds_dhjhml);
                });
            },
            stored, c.whileRefused ? S(c.whileRefused) : before, S(c.afterAllowed));
    }
}

} // namespace orderrights
