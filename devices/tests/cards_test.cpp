// The service card list on the demo cards: the filters, the totals of valid cards, the card in the
// simulated reader shown, a card cancelled and a cancellation undone.

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/testing/loggedinclient.h"
#include "devices/IcCard_U.h"
#include "devices/Icgl_u.h"
#include "platform/data/clientdataset.h"
#include "platform/devices/fakedevices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

class CardsTest : public LoggedInTest {
  protected:
    void SetUp() override {
        LoggedInTest::SetUp();
        ICCardParameter = SystemParameter(QStringLiteral("IC")); // as the main window reads it
    }
    QStringList column(ClientDataSet* ds, const char* field) {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName(QString::fromLatin1(field)).AsString().trimmed();
        return out;
    }
};

} // namespace

TEST_F(CardsTest, TheFiltersFindTheDealersCards) {
    TIcgl_f form;
    struct Case {
        const char* name;
        std::function<void()> set;
        QStringList numbers;
    };
    const Case cases[] = {
        {"all", [] {}, {"VIP0001", "VIP0002", "VIP0003", "VIP0004", "VIP0005", "VIP0006", "VIP0007"}},
        {"company cards", [&] { form.Icklb_cmb->setCurrentIndex(2); }, {"VIP0002"}},
        {"cancelled", [&] { form.Ickzt_cmb->setCurrentIndex(2); }, {"VIP0004", "VIP0006"}},
        {"card number", [&] { form.Ickh_edt->setText(QStringLiteral("VIP0003")); }, {"VIP0003"}},
        {"a name is exact", [&] { form.khmc_edt->setText(QStringLiteral("何")); }, {}},
        {"plate", [&] { form.cph_edt->setText(QStringLiteral("浙A33333")); }, {"VIP0006", "VIP0007"}},
        {"outlet", [&] { form.Edit4->setText(QStringLiteral("01")); }, {"VIP0003"}},
        {"issue dates", [&] {
             form.fkrq_chk->setChecked(true);
             form.fkrq1->setDate(QDate(2026, 11, 1));
             form.fkrq2->setDate(QDate(2026, 11, 30));
         }, {"VIP0001", "VIP0002"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.Icklb_cmb->setCurrentIndex(0);
        form.Ickzt_cmb->setCurrentIndex(0);
        for (QLineEdit* e : {form.Ickh_edt, form.khmc_edt, form.cph_edt, form.Edit4})
            e->clear();
        form.fkrq_chk->setChecked(false);
        c.set();
        form.SearchAction->run();
        EXPECT_EQ(column(form.Icxx_cds, "ICBH"), c.numbers);
    }
    form.fkrq_chk->setChecked(false);
    form.Ickh_edt->setText(QStringLiteral("VIP0004"));
    form.SearchAction->run();
    EXPECT_EQ(form.Icxx_cds->FieldByName(QStringLiteral("ZT")).DisplayText(), QStringLiteral("注销"));
    EXPECT_EQ(form.Icxx_cds->FieldByName(QStringLiteral("KYYE")).DisplayText(), QStringLiteral("300.00"));
    EXPECT_EQ(form.Icxx_cds->FieldByName(QStringLiteral("FKRQ")).DisplayText(), QStringLiteral("2026/10/01"));
}

TEST_F(CardsTest, TotalsCountValidCardsOnly) {
    TIcgl_f form;
    form.Tabs->setCurrentIndex(1);
    form.TotalsAction->run();
    EXPECT_EQ(column(form.byCategory_cds, "ICLB"), QStringList({"1", "2", "3"}));
    EXPECT_EQ(column(form.byCategory_cds, "SL"), QStringList({"2", "1", "1"}));
    form.Tabs->setCurrentIndex(2);
    form.TotalsAction->run();
    EXPECT_EQ(column(form.byDate_cds, "FKRQ"), QStringList({"20261101", "20261115", "20261205", "20261212"}));
}

TEST_F(CardsTest, CancellingAndUndoing) {
    TIcgl_f form;
    form.Ickh_edt->setText(QStringLiteral("VIP0001"));
    form.SearchAction->run();
    dialogs().expectAnswer(QStringLiteral("请问"),
                           QStringLiteral("何先生的充值服务卡还有可用余额1500元。\n此卡注销之后将不能使用，你确定要注销吗？"),
                           false);
    form.CancelAction->run();
    EXPECT_EQ(client().server().scalar("select ZT from T_ICXX where ICBH = 'VIP0001'").toString(), QStringLiteral("1"));
    dialogs().expectAnswer(QStringLiteral("请问"),
                           QStringLiteral("何先生的充值服务卡还有可用余额1500元。\n此卡注销之后将不能使用，你确定要注销吗？"),
                           true);
    dialogs().expectInfo(QStringLiteral("充值服务卡注销成功！  "));
    form.CancelAction->run();
    EXPECT_EQ(client().server().scalar("select ZT from T_ICXX where ICBH = 'VIP0001'").toString(), QStringLiteral("2"));
    dialogs().expectInfo(QStringLiteral("此卡已经注销或报废，不能再次注销！  "));
    form.CancelAction->run();
    dialogs().expectAnswer(QStringLiteral("请问"), QStringLiteral("何先生的充值服务卡是“注销”状态，你确定要撤销吗？"), true);
    dialogs().expectInfo(QStringLiteral("充值服务卡撤销成功！  "));
    form.UndoAction->run();
    EXPECT_EQ(client().server().scalar("select ZT from T_ICXX where ICBH = 'VIP0001'").toString(), QStringLiteral("1"));
    // A card replaced by a reissue stays cancelled.
    form.Ickh_edt->setText(QStringLiteral("VIP0006"));
    form.SearchAction->run();
    dialogs().expectInfo(QStringLiteral("此卡已补卡，不能撤销！  "));
    form.UndoAction->run();
    EXPECT_EQ(client().server().scalar("select ZT from T_ICXX where ICBH = 'VIP0006'").toString(), QStringLiteral("2"));
}

TEST_F(CardsTest, TheCardInTheReaderIsShown) {
    FakeCardReader reader;
    TIcgl_f form;
    form.SearchAction->run();
    dialogs().expectError(QStringLiteral("充值服务卡上无数据！  "));
    form.CheckAction->run(); // a blank card
    CardFields card;
    card.DPH = QStringLiteral("LYLE3CA26TK000199");
    card.ICLB = QStringLiteral("1");
    card.KHMC = QStringLiteral("何先生");
    card.KYYE = QStringLiteral("1500");
    card.FKRQ = QStringLiteral("20261101");
    reader.serial = 305419896;
    ASSERT_EQ(WriteCard(ICCardParameter, card), kCardWritten);
    dialogs().expectModal(QStringLiteral("ICCard_Xx_f"), [](QDialog& d) {
        auto& view = static_cast<TICCard_Xx_f&>(d);
        EXPECT_EQ(view.text(QStringLiteral("类别")), QStringLiteral("个人卡"));
        EXPECT_EQ(view.text(QStringLiteral("发卡日期")), QStringLiteral("2026-11-01"));
        EXPECT_EQ(view.text(QStringLiteral("最近扣款")), QString());
        EXPECT_EQ(view.stateLabel->text(), QStringLiteral("正常"));
    });
    form.CheckAction->run();
    EXPECT_EQ(form.Icxx_cds->FieldByName(QStringLiteral("ICBH")).AsString().trimmed(), QStringLiteral("VIP0001"));
    reader.cardPresent = false;
    dialogs().expectError(QStringLiteral("读写器寻卡失败！"));
    form.CheckAction->run();
}
