/*
 * Prepares the contract tests and drives the real contract editor for them. SetUp logs in and
 * registers the forms; openNewComplete or openStored then puts a contract into the shared dataset
 * and shows an editor on it, and saveExpectingSuccess presses that editor's save button. The
 * fixture owns one editor at a time through form, and both open methods delete the previous one
 * first.
 */
#include "contracts/tests/contractfixture.h"

#include "appserver/procedures/registry.h"
#include "contracts/contractforms.h"
#include "contracts/xsht.h"
#include "core/datam.h"
#include "prospects/prospectforms.h"
#include "stock/stockforms.h"
#include "platform/text/utf8.h"

namespace tarvik::testing {


void ContractTest::SetUp() {
    LoggedInTest::SetUp();
    ASSERT_TRUE(client().loggedIn());
    RegisterProspectForms();
    RegisterContractForms();
    RegisterStockForms();
    // The strategy rebates are rebuilt by their own procedure; counted here when the server lacks it.
    ProcedureRegistry& procs = client().server().server().procedures();
    // A procedure the server already has is left in place, and rebateRuns then stays 0.
    if (!procs.find(QStringLiteral("sp_xscltz")))
        procs.add(QStringLiteral("sp_xscltz"), [this](ProcedureContext&, const QVariantList&) {
            ++rebateRuns;
            return std::optional<DataPacket>();
        });
}

void ContractTest::TearDown() {
    // The editor goes before the base class ends the session its dataset depends on.
    delete form;
    form = nullptr;
    LoggedInTest::TearDown();
}

void ContractTest::set(const char* field, const QString& value) {
    ClientDataSet* c = dm->cds_xsht;
    if (c->State() != dsEdit && c->State() != dsInsert) c->Edit();
    c->FieldByName(QString::fromLatin1(field)).SetAsString(value);
}

QVariant ContractTest::scalar(const QString& sql) {
    return client().server().scalar(sql);
}

Txshtxjf* ContractTest::openNewComplete(const QString& saleKind) {
    delete form;
    AppendNewContract(S("新车销售"));
    const std::pair<const char*, const char*> values[] = {
        {"yhmc", "孙先生"},
        {"lxr", "孙先生"},
        {"lxrdh", "13911112222"},
        {"dz", "浙江省杭州市上城区"},
        {"sfzh", "330102199001011234"},
        {"xxly", "朋友介绍"},
        {"cbgs", "远澜示范财产保险"},
        {"bxfkfs", "代收"},
        {"ylf", "950"},
        {"wlh", "YLS5015TAT26QJXGRY"},
        {"cx", "远澜S5"},
        {"xh", "S5 1.5T 自动旗舰型"},
        {"clys", "星河灰"},
        {"dph", kFreeVehicle},
        {"ck", "159800"},
        {"ygck", "159800"},
        {"ygzje", "160750"},
    };
    // The row is filled before the editor is built, so the editor opens on a complete contract.
    for (const auto& v : values)
        set(v.first, S(v.second));
    if (saleKind == QLatin1String("ddxs")) set("gkjdh", QStringLiteral("G261200001"));
    form = new Txshtxjf(ContractDataSets::Shared());
    form->EditorMode = QStringLiteral("new");
    form->SaleKind = saleKind;
    form->show();
    return form;
}

Txshtxjf* ContractTest::openStored(const QString& htbh) {
    delete form;
    EXPECT_TRUE(LoadContract(htbh));
    form = new Txshtxjf(ContractDataSets::Shared());
    form->EditorMode = QStringLiteral("edit");
    form->show();
    return form;
}

QString ContractTest::saveExpectingSuccess() {
    dialogs().expectInfo(S("订单信息保存成功。"));
    form->save_btn->run();
    EXPECT_EQ(dialogs().pending(), 0);
    // Finds the contract by the customer openNewComplete writes, so it suits only contracts made
    // there; the highest number is taken as the newest.
    return text(S("select max(htbh) from xsht where jxsh = '100001' and yhmc = '孙先生'"));
}

} // namespace tarvik::testing
