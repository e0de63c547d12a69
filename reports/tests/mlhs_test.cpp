// The used-car gross-profit statement: generating a month, the regeneration question, the item
// editor's adjustments and 计算本月毛利 (O = H + I − J − K − L − M + N).
#include "core/datam.h"
#include "core/pub.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/formaction.h"
#include "reports/funnelparts.h"
#include "reports/mlhsesc.h"
#include "reports/mlhsescnr.h"
#include "reports/reportforms.h"
#include "testing/formstest.h"

#include <QTabWidget>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

TEST(GrossProfit, TheMonthsProfitAddsAndSubtractsTheAdjustments) {
    EXPECT_DOUBLE_EQ(UsedCarGrossProfit({{"H", 1000}}), 1000);
    EXPECT_DOUBLE_EQ(UsedCarGrossProfit({{"H", 1000}, {"I", 100}, {"J", 10}, {"K", 20}, {"L", 30}, {"M", 40}, {"N", 5}}),
                     1005);
    EXPECT_DOUBLE_EQ(UsedCarGrossProfit({{"A", 9999}, {"O", 77}}), 0);
}

class GrossProfitStatement : public FormsTest {
  protected:
    void registerForms(FormRegistry& r) override {
        SetFormRegistry(&r);
        RegisterReportForms();
    }
    QString item(const char* month, const char* code) {
        return text(QStringLiteral("select cast(dyz as integer) || '|' || cast(ljz as integer) from escywmlhs where "
                                   "jxsh = '100001' and yf = '%1' and xmbh = '%2'")
                        .arg(QLatin1String(month), QLatin1String(code)));
    }
    static void standOn(ClientDataSet* ds, const char* code) {
        for (ds->First(); !ds->Eof(); ds->Next())
            if (ds->FieldByName(QStringLiteral("xmbh")).AsString().trimmed() == QLatin1String(code)) return;
        ADD_FAILURE() << code;
    }
};

TEST_F(GrossProfitStatement, AGeneratedMonthIsAdjustedAndItsProfitComputed) {
    auto* list = new Tescywmlhsf;
    list->show();
    EXPECT_EQ(list->MaskEdit1->digits(), QStringLiteral("202612"));
    // Computing before generating writes nothing and says nothing.
    list->calcClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from escywmlhs where yf = '202612'")), 0);
    list->refreshClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from escywmlhs where yf = '202612'")), 33);
    // The sale prices of December's deals (zyh beginning with the month) less their purchase prices.
    EXPECT_EQ(item("202612", "B").section(QLatin1Char('|'), 0, 0),
              text(QStringLiteral("select cast(sum(cjj) as integer) from esc_jy where jxsh = '100001' and zyh like "
                                  "'202612%'")));
    // Adjustments through the item editor.
    const std::pair<const char*, const char*> adjustments[] = {{"I", "300"}, {"J", "100"}};
    for (const auto& [code, value] : adjustments) {
        standOn(list->dataSet(), code);
        dialogs().expectModal(QStringLiteral("escywmlhsnrf"), [&](QDialog& d) {
            auto& e = static_cast<Tescywmlhsnrf&>(d);
            e.master()->Edit();
            e.master()->FieldByName(QStringLiteral("dyz")).SetAsString(QLatin1String(value));
            e.master()->FieldByName(QStringLiteral("ljz")).SetAsString(QLatin1String(value));
            dialogs().expectInfo(S("信息保存成功。"));
            e.saveClick();
            e.reject();
        });
        list->editClick();
    }
    dialogs().expectInfo(S("计算成功。"));
    list->calcClick();
    const double h = text(QStringLiteral("select dyz from escywmlhs where yf = '202612' and xmbh = 'H'")).toDouble();
    EXPECT_DOUBLE_EQ(text(QStringLiteral("select dyz from escywmlhs where yf = '202612' and xmbh = 'O'")).toDouble(),
                     h + 300 - 100);
    // No to the regeneration keeps the adjustments.
    dialogs().expectAnswer(S("提示"), S("该月份报表已经生成，确认要重新生成吗？"), false);
    list->refreshClick();
    EXPECT_EQ(item("202612", "I"), QStringLiteral("300|300"));
    // The year view: one row per item.
    list->Pages->setCurrentIndex(1);
    list->searchClick();
    EXPECT_EQ(list->cds_escywmlhsfx->RecordCount(), 33);
    delete list;
}

// The item editor stays open on the item it saved; an item another workstation deleted meanwhile is
// refused, told last as "信息保存失败。", with the editor still open.
TEST_F(GrossProfitStatement, TheItemEditorStaysOpenOnTheItemItSavedAndARefusalIsToldInItsWords) {
    auto* list = new Tescywmlhsf;
    list->show();
    list->refreshClick();
    standOn(list->dataSet(), "I");
    dialogs().expectModal(QStringLiteral("escywmlhsnrf"), [&](QDialog& d) {
        auto& e = static_cast<Tescywmlhsnrf&>(d);
        e.master()->Edit();
        e.master()->FieldByName(QStringLiteral("dyz")).SetAsString(QStringLiteral("300"));
        dialogs().expectInfo(S("信息保存成功。"));
        e.saveClick();
        EXPECT_TRUE(e.isVisible());
        EXPECT_EQ(e.master()->FieldByName(QStringLiteral("xmbh")).AsString().trimmed(), QStringLiteral("I"));
        e.master()->Edit();
        e.master()->FieldByName(QStringLiteral("dyz")).SetAsString(QStringLiteral("400"));
        exec(QStringLiteral("delete from escywmlhs where yf = '202612' and xmbh = 'I'"));
        dialogs().setLenient(true);
        e.saveClick();
        dialogs().setLenient(false);
        ASSERT_FALSE(dialogs().texts().isEmpty());
        EXPECT_EQ(dialogs().texts().last(), S("信息保存失败。"));
        EXPECT_TRUE(e.isVisible());
        e.master()->CancelUpdates();
        e.reject();
    });
    list->editClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from escywmlhs where yf = '202612' and xmbh = 'I'")), 0);
    delete list;
}

// After 注销 and a new login in the same run (the data modules made anew) the statement opens and
// generates on the new login's connection.
TEST_F(GrossProfitStatement, TheStatementOpensAgainAfterANewLogin) {
    auto* first = new Tescywmlhsf;
    first->show();
    first->searchClick();
    EXPECT_TRUE(first->dataSet()->Active());
    first->close();
    delete first;
    const QString day = ServerDate;
    LoginAs manager;
    manager.op = S("李娜");
    manager.password = QStringLiteral("123456");
    client().logInAgainAs(manager);
    ASSERT_TRUE(client().loggedIn());
    ServerDate = day; // as the main window of the new login reads it
    auto* list = new Tescywmlhsf;
    list->show();
    list->refreshClick();
    EXPECT_TRUE(list->dataSet()->Active());
    EXPECT_EQ(list->dataSet()->RecordCount(), 33);
    EXPECT_EQ(count(QStringLiteral("select count(*) from escywmlhs where yf = '202612'")), 33);
    EXPECT_EQ(dialogs().pending(), 0);
    delete list;
}

} // namespace
