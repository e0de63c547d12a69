// The order plan list and its editors on the demo database: the kinds and states listed, new normal
// and special plans with options and an address, the save refusals in their order, a revision
// with its error rate, and the deletion rules; the plan rules as tables.
#include "orders/carcatalogue.h"
#include "orders/dhjh.h"
#include "orders/dhjhxj.h"
#include "orders/tests/orderfixture.h"
#include "orders/xzj.h"
#include "platform/ui/dbcontrols.h"
#include "testing/statementcheck.h"

#include <QLabel>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

TEST(PlanStatements, EveryStatementPrepares) {
    ExpectStatementsPrepare(OrderPlanStatements());
}

// State and review result together choose the window. In "2" a passed review, "1", shows the
// details only, while "0" sends the plan back to the forecast editor; in "3" the passed review
// opens the revision instead. The title prefix is filled for the details view and empty for the
// others.
TEST(PlanRules, TheStateAndReviewChooseWhatOpens) {
    const struct {
        const char *zt, *shjg;
        PlanView view;
        const char* prefix;
    } cases[] = {
        {"1", "", PlanView::Forecast, ""},          {"2", "1", PlanView::Details, "预测计划明细---"},
        {"2", "0", PlanView::Forecast, ""},         {"3", "1", PlanView::Revision, ""},
        {"3", "0", PlanView::Forecast, ""},         {"4", "", PlanView::Revision, ""},
        {"5", "1", PlanView::Details, "预测修改计划明细---"}, {"5", "0", PlanView::Revision, ""},
        {"6", "1", PlanView::Confirmation, ""},     {"6", "0", PlanView::Revision, ""},
        {"7", "", PlanView::ConfirmationByType, ""}, {"8", "1", PlanView::Details, "月确认计划明细---"},
        {"9", "0", PlanView::ConfirmationByType, ""}, {"A", "0", PlanView::Details, "月确认计划明细---"},
        {"B", "1", PlanView::Nothing, ""},
    };
    for (const auto& c : cases) {
        const PlanOpening o = PlanOpeningFor(S(c.zt), S(c.shjg));
        EXPECT_EQ(o.view, c.view) << c.zt << "/" << c.shjg;
        EXPECT_EQ(o.detailsPrefix, S(c.prefix)) << c.zt << "/" << c.shjg;
    }
}

// A normal plan can be deleted in "1" and a special one in "7", the state in which each of them
// starts its way; one state later the review text refuses it.
TEST(PlanRules, DeletionOfPlansAndLines) {
    const char* reviewed = "该计划已经被审核过,不能删除.";
    const struct {
        const char *type, *zt, *refusal;
    } plans[] = {{"正常订货", "1", ""},          {"正常订货", "2", reviewed}, {"正常订货", "A", reviewed},
                 {"特殊订货", "7", ""},          {"特殊订货", "8", reviewed}, {"特殊订货", "A", reviewed}};
    for (const auto& c : plans)
        EXPECT_EQ(PlanDeletionRefusal(S(c.type), S(c.zt)), S(c.refusal)) << c.type << c.zt;
    // Which quantity counts depends on the state. In "3" and "4" a forecast of 5 keeps the line
    // and, in "3", 0 releases it. In "5" only jhs matters, so 0 with xgs 3 may go. In "6" with a
    // passed review even two zeros are refused. In "7" and "A" one quantity above zero is enough,
    // as 0/2 and 1/0 show.
    const struct {
        const char *zt, *review;
        double jhs, xgs;
        const char* refusal;
    } lines[] = {{"1", "", 5, 0, ""},
                 {"2", "1", 5, 0, ""},
                 {"3", "1", 5, 0, "预测计划已经审核不能删除."},
                 {"3", "1", 0, 0, ""},
                 {"3", "0", 5, 0, ""},
                 {"4", "", 5, 0, "预测计划数不为零不能删除."},
                 {"5", "1", 0, 3, ""},
                 {"6", "1", 0, 0, "预测修改计划已经审批不能删除."},
                 {"6", "0", 5, 5, ""},
                 {"7", "", 0, 2, "不是新增的物料号不能删除."},
                 {"A", "", 1, 0, "不是新增的物料号不能删除."},
                 {"9", "1", 0, 0, ""}};
    for (const auto& c : lines)
        EXPECT_EQ(PlanLineDeletionRefusal(S(c.zt), S(c.review), c.jhs, c.xgs), S(c.refusal)) << c.zt << c.review;
}

TEST(PlanRules, MonthsAndErrorRates) {
    const char* range = "请输入正确的考核月份范围。";
    // The range is checked before the month: 1900 gets the range text although it is also too
    // short. 20261 gets the month text, so the bounds are not compared as plain numbers, where
    // 20261 would lie below 190012.
    const struct {
        const char *month, *refusal;
    } months[] = {{"", range},     {"1900", range},    {"190012", range},  {"208001", range},
                  {"202613", "请输入正确的考核月份。"}, {"20261", "请输入正确的考核月份。"}, {"202703", ""}};
    for (const auto& c : months)
        EXPECT_EQ(PlanMonthRefusal(S(c.month)), S(c.refusal)) << c.month;
    // The first argument adds up the differences without their signs, so +2 and -2 count as 4 and
    // do not cancel out: 4 of 40 is 10 percent. With nothing planned there is nothing to divide
    // by, and 9999 is returned. Results are rounded to two places, 1 of 3 to 33.33.
    EXPECT_DOUBLE_EQ(PlanErrorRate(4, 40), 10) << "+2 and -2 on 40";
    EXPECT_DOUBLE_EQ(PlanErrorRate(3, 0), 9999);
    EXPECT_DOUBLE_EQ(PlanErrorRate(1, 3), 33.33);
    EXPECT_EQ(ShortNumber(12.5), S("12.5"));
    EXPECT_EQ(ShortNumber(9999), S("9999"));
}

// Keeps an open plan list for each test. The helpers act on the current rows of the shared data
// module, so a test that opens a second list or editor works on the same rows.
class OrderPlans : public OrderFormTest {
  protected:
    void SetUp() override {
        OrderFormTest::SetUp();
        list = std::make_unique<Tdhjhf>();
        list->show();
        // Empty month bounds keep a default period from hiding plans that the tests expect.
        list->MonthFrom->setValue(QString());
        list->MonthTo->setValue(QString());
    }
    void TearDown() override {
        list.reset();
        OrderFormTest::TearDown();
    }
    // Switches the kind and searches again. The rows land in dm->cds_dhjh, so a later Locate finds
    // only plans of the kind listed last.
    QStringList listed(PlanKind kind) {
        list->SetKind(kind);
        list->SearchAction->run();
        return column(dm->cds_dhjh, "zyh");
    }
    // Shows the editor (its series tree) and lists every authorised car.
    static void showCars(Tdhjhxjf& editor) {
        // The tree needs its entries before the first one is asked for; topLevelItem returns null
        // on an empty tree.
        editor.show();
        editor.Catalogue->TreeClick(editor.Catalogue->Tree->topLevelItem(0));
    }
    // The add action takes the current row of the car list, so the car has to be located first.
    // showCars must have run, or there is no row to find.
    static void addCar(Tdhjhxjf& editor, const char* wlh) {
        ASSERT_TRUE(dm->cds_cx->Locate(QStringLiteral("wlh"), S(wlh)));
        editor.AddAction->run();
    }
    // The field depends on the stage of the plan: jhs for the forecast, xgs for the revision and
    // qrs for the confirmation.
    static void setLine(Tdhjhxjf& editor, const char* wlh, const char* field, int value) {
        ASSERT_TRUE(editor.Lines()->Locate(QStringLiteral("wlh"), S(wlh)));
        editor.Lines()->Edit();
        editor.Lines()->FieldByName(QLatin1String(field)).SetAsInteger(value);
        editor.Lines()->Post();
    }
    // Writes the month into the plan's head. A new plan is already being inserted, so Edit is
    // called only in other states. There is no Post: the head stays open for the editor's own
    // save.
    static void setMonth(const char* month) {
        ClientDataSet* h = dm->cds_dhjhml;
        if (h->State() != dsEdit && h->State() != dsInsert) h->Edit();
        h->FieldByName(QStringLiteral("jhyd")).SetAsString(S(month));
    }
    std::unique_ptr<Tdhjhf> list;
};

TEST_F(OrderPlans, EachKindListsItsStatesComparedAsText) {
    EXPECT_EQ(list->windowTitle(), S("预测计划"));
    EXPECT_EQ(list->CompanyEdit->text(), S("远澜汽车销售有限公司"));
    EXPECT_EQ(listed(PlanKind::Forecast), (QStringList{S("2026110002"), S("2026120001")}));
    EXPECT_EQ(list->countLabel()->text(), S("共检索到【 2 】份计划。"));
    EXPECT_EQ(listed(PlanKind::Revision), (QStringList{S("2026110001")}));
    EXPECT_EQ(list->windowTitle(), S("预测修改计划"));
    // "A" sorts after the digits as text but is no number at all. Moved to this state, the plan
    // has to leave the revision list and appear among the confirmations.
    exec(S("update dhjhml set zt = 'A' where zyh = '2026110001'"));
    EXPECT_EQ(listed(PlanKind::Confirmation), (QStringList{S("2026100001"), S("2026110001"), S("2026120002")}));
    list->ReviewBox->setCurrentText(S("办事处未审核"));
    EXPECT_EQ(listed(PlanKind::Confirmation), (QStringList{S("2026120002")}));
    list->ReviewBox->setCurrentText(S("总部已审批"));
    EXPECT_EQ(listed(PlanKind::Confirmation), (QStringList{S("2026110001")}));

    // Deleting: a reviewed plan stays; a forecast not yet reviewed goes after the question.
    list->ReviewBox->setCurrentIndex(0);
    listed(PlanKind::Forecast);
    ASSERT_TRUE(dm->cds_dhjh->Locate(QStringLiteral("zyh"), S("2026110002")));
    dialogs().expectInfo(S("该计划已经被审核过,不能删除."));
    list->DeleteAction->run();
    ASSERT_TRUE(dm->cds_dhjh->Locate(QStringLiteral("zyh"), S("2026120001")));
    dialogs().expectAnswer(S("提示"), S(" 确认要删除该订货计划？  "), true);
    dialogs().expectInfo(S("  该订货计划已被成功删除。 "));
    list->DeleteAction->run();
    EXPECT_EQ(count(S("select count(*) from dhjhnr where zyh = '2026120001'")), 0);
    // The deleted plan is gone from the list without a new search by the test.
    EXPECT_EQ(column(dm->cds_dhjh, "zyh"), (QStringList{S("2026110002")}));

    // Statistics by material number of every type, then the closed plan window.
    list->StatsAction->run();
    EXPECT_EQ(list->Tabs->currentIndex(), int(Tdhjhf::ByMaterial));
    EXPECT_TRUE(list->countLabel()->text().startsWith(S("共【 ")));
    // Closes the plan window directly in the settings table while the list is open. The refusal
    // that follows shows that the open form takes the change into account.
    exec(S("update cssz set mc = '0' where bh = 'DJ'"));
    dialogs().expectInfo(S("订货计划制定时间已过，无法新增。"));
    list->NewAction->run();
    // A normal plan then shows its details only; a special plan still opens its editor.
    listed(PlanKind::Forecast);
    ASSERT_TRUE(dm->cds_dhjh->Locate(QStringLiteral("zyh"), S("2026110002")));
    // The message comes first and the details window after it. The title carries the plan's month,
    // 202702, not its number 2026110002.
    dialogs().expectInfo(S("计划的修改时间已过,现在只能查看不能修改。"));
    dialogs().expectModal(S("dhjhmxf"), [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), S("计划明细---202702"));
        EXPECT_EQ(column(dm->cds_dhjhnr, "wlh").size(), 2);
        d.reject();
    });
    list->OpenAction->run();
    listed(PlanKind::Confirmation);
    ASSERT_TRUE(dm->cds_dhjh->Locate(QStringLiteral("zyh"), S("2026120002")));
    dialogs().expectModal(S("dhjhxjtsf"), [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), S("月确认计划编辑"));
        d.reject();
    });
    list->OpenAction->run();
}

// Builds one plan through all its side windows and then meets the refusals one after another. It
// all happens within the handler of the editor's dialog, so a refused save leaves the same editor
// and its entries for the next step.
TEST_F(OrderPlans, ANewPlanWithOptionsAndAnAddressIsSavedAfterTheRefusalsInOrder) {
    dialogs().expectModal(S("dhjhxjf"), [this](QDialog& d) {
        auto& editor = static_cast<Tdhjhxjf&>(d);
        EXPECT_EQ(editor.windowTitle(), S("新建预测计划"));
        EXPECT_TRUE(editor.SaveAction->isEnabled());
        EXPECT_FALSE(editor.ReviseAction->isEnabled());
        showCars(editor);
        addCar(editor, "YLS5015TAT26HHXWHT");
        // Puts the same car under the add action once more; the plan must keep one line for each
        // material number.
        dm->cds_cx->Locate(QStringLiteral("wlh"), S("YLS5015TAT26HHXWHT"));
        dialogs().expectInfo(S("该物料号已存在.           "));
        editor.AddAction->run();
        setLine(editor, "YLS5015TAT26HHXWHT", "jhs", 3);
        // Two options; the same one a second time is refused.
        for (const char* option : {"全景天窗", "全景天窗", "真皮座椅"}) {
            dialogs().expectModal(S("xzjf"), [option, &editor, this](QDialog& p) {
                auto& picker = static_cast<Txzjf&>(p);
                ASSERT_TRUE(dm->cds_xzj->Locate(QStringLiteral("xzjms"), S(option)));
                if (editor.Lines()->FieldByName(QStringLiteral("xzj")).AsString().contains(S(option))) {
                    dialogs().expectInfo(S("该选装件已经存在. "));
                    EXPECT_FALSE(picker.choose());
                    // A refused choice leaves the picker open, and only the reject ends its modal
                    // loop; without it the add action would not return.
                    picker.reject();
                } else {
                    EXPECT_TRUE(picker.choose());
                }
            });
            editor.AddOptionAction->run();
        }
        EXPECT_EQ(editor.Lines()->FieldByName(QStringLiteral("xzj")).AsString(), S("全景天窗,真皮座椅"));
        dialogs().expectModal(S("fgsdzf"), [](QDialog& p) {
            ASSERT_TRUE(dm->cds_fgs->Locate(QStringLiteral("fgsh"), S("10000102")));
            static_cast<Tfgsdzf&>(p).chooseOutlet();
        });
        // The address is picked by a double click on its field, not by an action. The chosen
        // outlet is the current row of dm->cds_fgs, and its address is what the saved plan shows
        // below.
        QTest::mouseDClick(editor.AddressEdit, Qt::LeftButton);

        // Each row gets past the checks before it and fails at the next: no month, a month 13, a
        // month already assessed, a month that already has a plan.
        const struct {
            const char *month, *text;
        } refusals[] = {{"", "请输入考核月度。"},
                        {"202613", "考核月度格式错误，请重输入。"},
                        {"202612", "该考核月度已经进行过考核，不能再做订货计划。"},
                        {"202704", "该考核月度的计划已经制定，请核对。"}};
        for (const auto& r : refusals) {
            setMonth(r.month);
            dialogs().expectInfo(S(r.text));
            editor.SaveAction->run();
        }
        setMonth("202703");
        dialogs().expectInfo(S("订货预测计划保存成功。 "));
        editor.SaveAction->run();
    });
    list->NewAction->run();
    EXPECT_EQ(dialogs().pending(), 0);
    // The plan takes the next number, 2026120003, and starts in "1". The option amount is 31500
    // for 3 cars, which is 10500 for each.
    EXPECT_EQ(rows(S("select zyh, jhyd, zt, jhs, xzf, dhdz from dhjhml where jhyd = '202703'")),
              S("2026120003|202703|1|3|31500|浙江省杭州市滨江区江南大道66号"));
    EXPECT_EQ(text(S("select xzj from dhjhnr where zyh = '2026120003'")), S("全景天窗,真皮座椅"));
}

// Revises a forecast that has passed its review. The refusal to delete a line with a forecast
// quantity is the one the line rules give in state "3", from which this save moves the plan to
// "4".
TEST_F(OrderPlans, ARevisionAsksWithItsErrorRateAndMovesThree) {
    listed(PlanKind::Forecast);
    ASSERT_TRUE(dm->cds_dhjh->Locate(QStringLiteral("zyh"), S("2026110002")));
    dialogs().expectModal(S("dhjhxjf"), [this](QDialog& d) {
        auto& editor = static_cast<Tdhjhxjf&>(d);
        EXPECT_EQ(editor.windowTitle(), S("预测修改计划编辑"));
        EXPECT_TRUE(editor.ReviseAction->isEnabled());
        EXPECT_TRUE(editor.MonthEdit->isReadOnly());
        ASSERT_TRUE(editor.Lines()->Locate(QStringLiteral("wlh"), S("YLS5015TAT26QJXGRY")));
        dialogs().expectInfo(S("预测计划已经审核不能删除."));
        editor.DeleteAction->run();
        setLine(editor, "YLS5015TAT26QJXGRY", "xgs", 6);
        setLine(editor, "YLS5015TAT26QJXWHT", "xgs", 0);
        // Answering no must leave the plan as it was and the editor open; the same action is then
        // run again, asks with the same rate and saves on yes.
        dialogs().expectAnswer(S("提示"), S("本次错误率［33.33％］， 已经超过最高允许错误率 ［10％］,是否继续保存？"), false);
        editor.ReviseAction->run();
        dialogs().expectAnswer(S("提示"), S("本次错误率［33.33％］， 已经超过最高允许错误率 ［10％］,是否继续保存？"), true);
        dialogs().expectInfo(S("预测修改计划保存成功。 "));
        editor.ReviseAction->run();
    });
    list->OpenAction->run();
    EXPECT_EQ(list->OpenedReviewResult, S("1"));
    // The excess is stored beside the rate: 33.33 less the allowed 10 is 23.33.
    EXPECT_EQ(rows(S("select zt, xgs, xgcwl, xgcbcwl, xgr from dhjhml where zyh = '2026110002'")),
              S("4|6|33.33|23.33|管理员"));
}

TEST_F(OrderPlans, AConfirmationRefusedWhileTheOfficeMovedThePlanThenSaved) {
    listed(PlanKind::Revision);
    ASSERT_TRUE(dm->cds_dhjh->Locate(QStringLiteral("zyh"), S("2026110001")));
    dialogs().expectModal(S("dhjhxjf"), [this](QDialog& d) {
        auto& editor = static_cast<Tdhjhxjf&>(d);
        EXPECT_EQ(editor.windowTitle(), S("月确认计划编辑"));
        EXPECT_TRUE(editor.ConfirmAction->isEnabled());
        // 4 and 4 make the 8 confirmed cars read at the end. They agree with the plan, so the rate
        // is 0, and the question is still asked.
        setLine(editor, "YLS5015TAT26HHXWHT", "qrs", 4);
        setLine(editor, "YLE3015LAT26JYXWHT", "qrs", 4);
        // The office reviews the plan meanwhile: nothing is saved and the editor stays open.
        exec(S("update dhjhml set shjg = '0' where zyh = '2026110001'"));
        dialogs().expectInfo(S("该计划已经被修改,请重新打开."));
        editor.ConfirmAction->run();
        // The head is still open after the refusal, so the quantities entered are kept and the
        // second attempt can go through without typing them again.
        EXPECT_TRUE(dm->cds_dhjhml->Active());
        exec(S("update dhjhml set shjg = '1' where zyh = '2026110001'"));
        dialogs().expectAnswer(S("提示"), S("本次错误率［0％］,是否继续确认？"), true);
        dialogs().expectInfo(S("月确认计划保存成功。 "));
        editor.ConfirmAction->run();
    });
    list->OpenAction->run();
    EXPECT_EQ(rows(S("select zt, qrs, cwl, cbcwl, xzf from dhjhml where zyh = '2026110001'")),
              S("7|8|0|0|12000"));
}

// The first pass succeeds and the second is refused at a limit of 2, so one special plan for
// 202701 is already counted before the loop starts.
TEST_F(OrderPlans, SpecialPlansAreConfirmedAtMostTwicePerMonth) {
    for (int i = 0; i < 2; ++i) {
        dialogs().expectModal(S("dhjhxjtsf"), [i, this](QDialog& d) {
            auto& editor = static_cast<Tdhjhxjf&>(d);
            EXPECT_EQ(editor.windowTitle(), S("新建特殊月确认计划"));
            EXPECT_TRUE(editor.SaveAction->isEnabled());
            EXPECT_TRUE(editor.ConfirmAction->isEnabled());
            showCars(editor);
            addCar(editor, "YLE3015LAT26JYXWHT");
            setLine(editor, "YLE3015LAT26JYXWHT", "qrs", 8);
            setMonth("202701");
            dialogs().expectInfo(i == 0 ? S("特殊订货计划保存成功。 ") : S("该考核月度的特殊计划最多只能制定2次。"));
            editor.ConfirmAction->run();
            // The saved plan closes its editor; the refused one stays open and has to be rejected,
            // or the action would never return.
            if (i == 1) editor.reject();
        });
        list->SpecialAction->run();
    }
    // Only the first pass left a row. A special plan goes straight to "7", and its amount is
    // 660000 for 8 cars, 82500 each.
    EXPECT_EQ(rows(S("select zt, qrs, qrje from dhjhml where jhlx = '特殊订货' and zyh = '2026120003'")),
              S("7|8|660000"));
}

// 保存 on a new special plan runs the forecast save: the plan is stored in state "1" with its lines'
// forecast quantities, empty ones as 0, and without their confirmed quantities.
TEST_F(OrderPlans, ANewSpecialPlanSavedByTheForecastSaveIsAForecastPlan) {
    dialogs().expectModal(S("dhjhxjtsf"), [this](QDialog& d) {
        auto& editor = static_cast<Tdhjhxjf&>(d);
        ASSERT_TRUE(editor.SaveAction->isEnabled());
        showCars(editor);
        addCar(editor, "YLE3015LAT26JYXWHT");
        // The confirmed quantity is entered on purpose: the empty last column in both queries
        // below shows that this save does not store it, neither in the head nor in the line.
        setLine(editor, "YLE3015LAT26JYXWHT", "qrs", 8);
        setMonth("202705");
        dialogs().expectInfo(S("订货预测计划保存成功。 "));
        editor.SaveAction->run();
    });
    list->SpecialAction->run();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(rows(S("select jhlx, zt, jhs, qrs from dhjhml where jhyd = '202705'")), S("特殊订货|1|0|"));
    EXPECT_EQ(rows(S("select n.jhs, n.qrs from dhjhnr n inner join dhjhml m on m.zyh = n.zyh where m.jhyd = "
                     "'202705'")),
              S("0|"));
}

} // namespace
