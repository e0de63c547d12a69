// The end of the sale chain as each role of the demo works it, through the function tree and the
// real forms on the socket server, on SQLite and PostgreSQL: the sales consultant (张伟, whose role
// works the whole sale chain), the sales manager (李娜) and the administrator find 出库处理 in their
// tree, record the PDI of the invoiced car waiting for it and hand the checked car over; the manager
// searches the receiving notes.
#include "app/allforms.h"
#include "contracts/ckcl.h"
#include "contracts/tests/walkthroughfixture.h"
#include "stock/clrk.h"

#include <QLineEdit>

using namespace tarvik;
using namespace tarvik::testing;

namespace {
namespace rolechain {

// The demo's November contracts between confirmation and delivery (demo_67_handover.sql).
const QString kAwaitingPdi = QStringLiteral("2611000001");
const QString kCheckedCar = QStringLiteral("2611000002");

LoginAs role(const char* op) {
    LoginAs who;
    who.op = QString::fromUtf8(op);
    who.password = QStringLiteral("123456");
    return who;
}

class RoleChain : public OnBackend<OverSocket<SaleSteps>> {
  protected:
    void SetUp() override {
        OnBackend<OverSocket<SaleSteps>>::SetUp();
        RegisterAllForms();
    }

    // 出库处理: 确认 of the car waiting for its PDI, then 交车 of the checked one, as the operator
    // logged in; no refusal on the way.
    void pdiAndHandover() {
        clickTree(S("出库处理"));
        auto* list = workForm<Tckclf>();
        ASSERT_TRUE(list);
        list->ComboBox1->setText(S("所有"));
        press(list, "检索");
        ASSERT_TRUE(list->dataSet()->Locate(QStringLiteral("htbh"), kAwaitingPdi));
        dialogs().expectAnswer(
            S("提示"), S("订单编号：%1  客户名称：冯先生\n该车确实通过PDI检查了吗？").arg(kAwaitingPdi), true);
        dialogs().expectInfo(S("PDI检查通过信息已成功写入销售订单。"));
        press(list, "确认");
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(contractNo("zt", kAwaitingPdi), QStringLiteral("3"));

        ASSERT_TRUE(list->dataSet()->Locate(QStringLiteral("htbh"), kCheckedCar));
        handOver(list, {S("褚女士"), S("LYLE3CA26TK000205")});
        EXPECT_EQ(contractNo("zt", kCheckedCar), QStringLiteral("4"));
        EXPECT_EQ(text(S("select yhmc from khda where dph = 'LYLE3CA26TK000205'")), S("褚女士"));
    }
};

TEST_P(RoleChain, TheConsultantRecordsThePdiAndHandsTheCarOver) {
    ASSERT_NO_FATAL_FAILURE(logInAgainAs(role("张伟")));
    ASSERT_NO_FATAL_FAILURE(pdiAndHandover());
}

TEST_P(RoleChain, TheManagerRecordsThePdiHandsTheCarOverAndSearchesTheReceivingNotes) {
    ASSERT_NO_FATAL_FAILURE(logInAgainAs(role("李娜")));
    ASSERT_NO_FATAL_FAILURE(pdiAndHandover());
    clickTree(S("车辆入库"));
    auto* receiving = workForm<Tclrkf>();
    ASSERT_TRUE(receiving);
    press(receiving, "检索");
    EXPECT_EQ(dialogs().pending(), 0);
}

TEST_P(RoleChain, TheAdministratorRecordsThePdiAndHandsTheCarOver) {
    ASSERT_NO_FATAL_FAILURE(logInAgainAs(LoginAs()));
    ASSERT_NO_FATAL_FAILURE(pdiAndHandover());
}

TARVIK_ON_EVERY_BACKEND(RoleChain);

} // namespace rolechain
} // namespace
