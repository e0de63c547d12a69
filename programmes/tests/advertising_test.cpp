// Advertising budgets (to look at only), costs with their cost per sold car by model and month, and
// the quality evaluation of a month.
#include "core/datam.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "programmes/ggcbml.h"
#include "programmes/ggys.h"
#include "programmes/ggzlpg.h"
#include "programmes/tests/planfixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabBar>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Fixture for the advertising forms. Each test creates its list or form with open, drives it
// through its actions and the scripted dialogs, and deletes it itself at the end, because nothing
// here keeps the pointer that open returns.
class Advertising : public PlanForms {
  protected:
    template <class T> T* open() {
        auto* form = new T;
        form->show();
        return form;
    }
};

TEST_F(Advertising, BudgetsAreSearchedByYearAndTheDialogStoresNothing) {
    auto* list = open<Tggysf>();
    EXPECT_EQ(list->YearFrom->text(), QStringLiteral("2026"));
    // An empty year drops the condition, so both budget rows are found. With 2027 typed in, the
    // search leaves one.
    list->YearFrom->setText(QString());
    list->SearchAction->run();
    EXPECT_EQ(list->countLabel()->text(), U("共计[ 2 ]条记录"));
    list->YearFrom->setText(QStringLiteral("2027"));
    list->SearchAction->run();
    EXPECT_EQ(column(list->dataSet(), "nf"), QStringList{QStringLiteral("2027")});
    // The script is queued before OpenAction runs, since the dialog is shown from inside that
    // call. An ASSERT in the script leaves only the script, not the test.
    dialogs().expectModal([&](QDialog& d) {
        auto* amount = d.findChild<QLineEdit*>(QStringLiteral("je"));
        ASSERT_NE(amount, nullptr);
        // Changing the field through the data set is enough to make closing ask. The first reject
        // is answered No, so the dialog is still there for the second one, which is answered Yes.
        list->dataSet()->FieldByName(QStringLiteral("je")).SetAsFloat(1);
        dialogs().expect(U("警告信息"), U("确实要放弃修改吗？"), mbNo);
        d.reject();
        dialogs().expect(U("警告信息"), U("确实要放弃修改吗？"), mbYes);
        d.reject();
    });
    list->OpenAction->run();
    // The 1 written into the data set above has not reached the table.
    EXPECT_EQ(text(U("select je from ggys where nf = '2027'")), QStringLiteral("80000"));
    delete list;
}

TEST_F(Advertising, ACostIsNumberedByTheServerAfterItsChecks) {
    auto* list = open<Tggcbmlf>();
    list->SearchAction->run();
    EXPECT_EQ(list->dataSet()->RecordCount(), 2); // December's
    dialogs().expectModal([&](QDialog& d) {
        auto& dialog = static_cast<Tggcbnrf&>(d);
        ClientDataSet* ds = list->dataSet();
        // The refusals in the order of the checks. Entry i is the message expected while only the
        // first i fields of values are filled.
        const std::pair<const char*, const char*> steps[] = {{"cx", "车系不能为空，请重输。"},
                                                             {"xh", "车型不能为空，请重输。"},
                                                             {"gglx", "广告类型不能为空，请重输。"},
                                                             {"ggfy", "广告费用不能为空，请重输。"}};
        const std::pair<const char*, const char*> values[] = {{"cx", "远澜S5"}, {"xh", "远澜S5 1.5T 舒适型"}, {"gglx", "网络"},
                                                              {"ggfy", "3000"}};
        // One failed save per pass, then the field it asked for is filled. At i = 2 cx and xh are
        // set, so the message about gglx appears. After the last pass all four are filled and the
        // save can succeed.
        for (int i = 0; i < 4; ++i) {
            dialogs().expectInfo(U(steps[i].second));
            dialog.SaveAction->trigger();
            ds->FieldByName(QLatin1String(values[i].first)).SetAsString(U(values[i].second));
        }
        // The series list: the dealer's active price rows.
        dialog.SeriesBox->showPopup();
        EXPECT_GE(dialog.SeriesBox->findText(U("远澜S5")), 0);
        dialog.SeriesBox->hidePopup();
        dialogs().expectInfo(U("信息保存成功。"));
        dialog.SaveAction->trigger();
    });
    list->NewAction->run();
    // The number is the month 202612 followed by 0003. It is read from the table, as are the date
    // and the operator's name, none of which the script entered.
    EXPECT_EQ(text(U("select zyh || '|' || rq || '|' || czymc from ggcb where gglx = '网络'")),
              U("2026120003|20261217|管理员"));
    delete list;
}

TEST_F(Advertising, TheCostPerSoldCarCountsThisDealersHandedOverContracts) {
    exec(U("delete from ggcb"));
    // Takes the existing contracts out of state 4, so that only those inserted below count as sold
    // cars.
    exec(U("update xsht set zt = '1' where zt = '4'"));
    for (int i = 0; i < 10; ++i)
        exec(QStringLiteral("insert into xsht (htbh, jxsh, zt) values ('T%1', '100001', '4')").arg(i));
    // Contracts of another dealer. If they were counted, the divisor would be 15 instead of 10.
    for (int i = 0; i < 5; ++i)
        exec(QStringLiteral("insert into xsht (htbh, jxsh, zt) values ('O%1', '100002', '4')").arg(i));
    // Dealer 100001 spent 3000 + 2000 = 5000 on S5 and 1000 on E3. Over its 10 contracts that
    // gives 500 and 100 per car, 600 together. The 9000 of dealer 100002 must not appear in any
    // sum.
    exec(U("insert into ggcb (jxsh, zyh, rq, xh, ggfy) values ('100001', 'A1', '20261203', 'S5', 3000), "
           "('100001', 'A2', '20261110', 'S5', 2000), ('100001', 'A3', '20261205', 'E3', 1000), "
           "('100002', 'B1', '20261205', 'S5', 9000)"));
    auto* list = open<Tggcbmlf>();
    // The start date has to reach back to November, or the cost A2 of 20261110 would fall out of
    // both statistics.
    list->DateFrom->setValue(QStringLiteral("20261101"));
    list->StatisticsAction->run(); // on 查询结果: nothing
    EXPECT_FALSE(list->cds_ggcbtj->Active());
    list->Pages->setCurrentIndex(1);
    list->StatisticsAction->run();
    EXPECT_EQ(column(list->cds_ggcbtj, "yf"), (QStringList{QStringLiteral("E3"), QStringLiteral("S5")}));
    EXPECT_EQ(column(list->cds_ggcbtj, "num"), (QStringList{QStringLiteral("100"), QStringLiteral("500")}));
    EXPECT_EQ(list->ResultLabel->text(), U("共【2】条记录，累计广告成本【600.00】！"));
    list->Pages->setCurrentIndex(2);
    list->StatisticsAction->run();
    // The column yf held the model on the page before and holds the month here. November is 2000 /
    // 10 = 200, December (3000 + 1000) / 10 = 400.
    EXPECT_EQ(column(list->cds_ggcbtj, "yf"), (QStringList{QStringLiteral("2026-11"), QStringLiteral("2026-12")}));
    EXPECT_EQ(column(list->cds_ggcbtj, "num"), (QStringList{QStringLiteral("200"), QStringLiteral("400")}));
    // No handed-over contract: nothing changes.
    exec(U("update xsht set zt = '1' where jxsh = '100001'"));
    list->Pages->setCurrentIndex(1);
    list->StatisticsAction->run();
    // With no contract there is nothing to divide by. The set still holds the rows by month,
    // although the page by model is now selected.
    EXPECT_EQ(column(list->cds_ggcbtj, "yf"), (QStringList{QStringLiteral("2026-11"), QStringLiteral("2026-12")}));
    delete list;
}

TEST_F(Advertising, TheQualityOfAMonthComesFromTheServerWithItsColumns) {
    // Gives two customer records the source 报纸 and a December date; these are the 2 in the column
    // jks below. The order by makes the choice of the two rows repeatable.
    exec(U("update jxs_gkjd set xxly = '报纸', jqrq = '20261205' where zyh in (select zyh from jxs_gkjd where jxsh = '100001' "
           "order by zyh limit 2)"));
    auto* form = open<Tggzlpgf>();
    EXPECT_EQ(form->MonthBox->text(), QStringLiteral("2026/12"));
    // Month 13 and a blank inside the month are both refused with the same message.
    for (const char* month : {"202613", "2026 1"}) {
        form->MonthBox->setText(QLatin1String(month));
        dialogs().expect(U("警告"), U("月份信息输入有误，请重新输入！"));
        form->StatisticsAction->run();
    }
    form->MonthBox->setText(QStringLiteral("202612"));
    form->StatisticsAction->run();
    EXPECT_EQ(form->ResultLabel->text(), U("共检索到<2>条数据"));
    QStringList captions;
    for (const GridColumn& c : form->Grid->columns())
        captions << form->Grid->captionOf(c);
    EXPECT_EQ(captions, (QStringList{U("广告类型"), U("投放次数"), U("广告费用"), U("集客数"), U("成交数"), U("单位集客成本")}));
    EXPECT_EQ(column(form->cds_ggzlpg, "gglx"), (QStringList{U("报纸"), U("电视")}));
    EXPECT_EQ(column(form->cds_ggzlpg, "jks"), (QStringList{QStringLiteral("2"), QStringLiteral("0")}));
    // 电视 brought no customers, so its cost per customer is empty, neither zero nor a division
    // error.
    EXPECT_EQ(column(form->cds_ggzlpg, "dwjkcb"), (QStringList{QStringLiteral("4000"), QString()}));
    delete form;
}

} // namespace
