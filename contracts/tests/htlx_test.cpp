// The contract type chooser: which kinds it offers by the dealer's settings, the defaults of the new
// contract, and how each kind opens the contract editor.

#include "contracts/htlx.h"
#include "contracts/tests/htlistfixture.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/pubsales.h"
#include "core/siteprofiles.h"
#include "platform/text/utf8.h"

#include <QPushButton>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

using tarvik::S;

// Adds to the list fixture a reading of the chooser's buttons. The settings the chooser depends on
// are globals, so the tests here that change them also put them back at the end.
class TypeChooser : public ContractListTest {
  protected:
    // The chooser is never shown in the button tests, so isVisible() would be false for each
    // button; isVisibleTo() asks whether the button would appear with its parent. The order of
    // findChildren is kept, so the comparisons check the sequence of the kinds as well as their
    // presence.
    QStringList visibleButtons(Thtlx_f& chooser) {
        QStringList out;
        for (QPushButton* b : chooser.findChildren<QPushButton*>())
            if (b->isVisibleTo(&chooser)) out << b->text();
        return out;
    }
};

} // namespace

TEST_F(TypeChooser, OffersTheKindsTheSettingsAllow) {
    struct Case {
        const char* what;
        bool directSale;
        const char* site;
        const char* dealer;
        QStringList expected;
    };
    // These five stay in the same order in each case; direct sale goes in front of them, virtual
    // sale and resale behind.
    const QStringList five{"订单销售", "装潢销售", "保险销售", "贷款", "上牌"};
    // Direct sale appears by either of two ways: the global switch, or the pairing of site and
    // dealer. The last two rows keep the site and change only the dealer, so the site alone is not
    // enough.
    const Case cases[] = {
        {"plain", false, "", "100001", five},
        {"direct sale allowed", true, "", "100001", QStringList{"直接销售"} + five},
        {"Hollinmere", false, "Hollinmere", "100001", five + QStringList{"虚拟销售", "转卖"}},
        {"Pellaton branch TOVAKS", false, "Pellaton一分公司", "TOVAKS", QStringList{"直接销售"} + five},
        {"Pellaton branch other dealer", false, "Pellaton一分公司", "100001", five},
    };
    const QString dealer = DealerCode;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The globals are set before the chooser is built, because its buttons are compared
        // without any further call that could refresh them.
        DirectSaleAllowed = c.directSale;
        SiteCompanyName = S(c.site);
        DealerCode = S(c.dealer);
        Thtlx_f chooser;
        EXPECT_EQ(chooser.windowTitle(), S("合同类型"));
        EXPECT_EQ(visibleButtons(chooser), c.expected);
    }
    DealerCode = dealer;
    DirectSaleAllowed = false;
    SiteCompanyName.clear();
}

TEST_F(TypeChooser, EachKindOpensTheEditorOnANewContractOfItsType) {
    // Direct sale by the switch and a site with virtual sale and resale together bring out all
    // eight buttons the table clicks.
    DirectSaleAllowed = true;
    SiteCompanyName = QStringLiteral("Hollinmere");
    struct Case {
        const char* button;
        const char* ywlx;
        const char* saleKind;
        const char* firstPage;
        bool noFetch;
    };
    // The first two rows share a business type and differ in the sale kind and in whether fetching
    // is disabled, so the type alone does not tell them apart.
    const Case cases[] = {
        {"直接销售", "新车销售", "zjxs", "", true}, {"订单销售", "新车销售", "ddxs", "", false},
        {"装潢销售", "装潢", "", "", false},        {"保险销售", "保险", "", "保险", false},
        {"贷款", "贷款", "", "贷款", false},        {"上牌", "上牌", "", "上牌", false},
        {"虚拟销售", "虚拟", "", "", true},         {"转卖", "转卖", "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Thtlx_f chooser;
        SeenForm seen;
        QString xslx, qyrq, xsy, qydz, jxsh;
        // The callback runs while the editor is open. It copies the fields into locals because the
        // Cancel at its end discards the new record before the expectations are reached.
        dialogs().expectModal(QStringLiteral("Txshtxjf"), [&](QDialog& d) {
            seen = inspect(d);
            ClientDataSet* ds = dm->cds_xsht;
            xslx = ds->FieldByName(QStringLiteral("xslx")).AsString();
            qyrq = ds->FieldByName(QStringLiteral("qyrq")).AsString().trimmed();
            xsy = ds->FieldByName(QStringLiteral("xsy")).AsString();
            qydz = ds->FieldByName(QStringLiteral("qydz")).AsString();
            jxsh = ds->FieldByName(QStringLiteral("jxsh")).AsString().trimmed();
            ds->Cancel();
        });
        // The click returns only after the modal editor has closed, so the captured values are
        // complete below. A missing button would leave the expected dialog unopened and the
        // captures empty.
        for (QPushButton* b : chooser.findChildren<QPushButton*>())
            if (b->text() == S(c.button)) b->click();
        EXPECT_EQ(chooser.result(), QDialog::Accepted);
        EXPECT_EQ(seen.contractState, int(dsInsert));
        EXPECT_EQ(seen.ywlx, S(c.ywlx));
        EXPECT_EQ(seen.properties.value(QStringLiteral("EditorMode")).toString(), QStringLiteral("new"));
        EXPECT_EQ(seen.properties.value(QStringLiteral("SaleKind")).toString(), S(c.saleKind));
        EXPECT_EQ(seen.properties.value(QStringLiteral("FirstPage")).toString(), S(c.firstPage));
        EXPECT_EQ(seen.disabled.contains(S("提取")), c.noFetch);
        EXPECT_EQ(qyrq, QStringLiteral("20261217"));
        EXPECT_EQ(xsy, S("管理员"));
        EXPECT_EQ(qydz, S("本公司"));
        EXPECT_EQ(jxsh, QStringLiteral("100001"));
        EXPECT_EQ(xslx, chooser.DefaultSalesType);
    }
    DirectSaleAllowed = false;
    SiteCompanyName.clear();
}

TEST_F(TypeChooser, TheSalesTypeComesFromTheCodeListOrTheSite) {
    {
        Thtlx_f chooser;
        EXPECT_FALSE(chooser.DefaultSalesType.isEmpty()); // the demo code list
        // Called directly, this fills a new record without opening the editor, so the test itself
        // must cancel it before the next one.
        chooser.PrepareNewContract(S("装潢"));
        EXPECT_EQ(dm->cds_xsht->FieldByName(QStringLiteral("xslx")).AsString(), chooser.DefaultSalesType);
        dm->cds_xsht->Cancel();
    }
    // The chooser built after this has an empty default, whereas the one before had a value: the
    // code list is read anew for each chooser.
    exec(QStringLiteral("delete from b_xslx"));
    {
        Thtlx_f chooser;
        EXPECT_TRUE(chooser.DefaultSalesType.isEmpty());
        // The site changes after the chooser is built and still takes effect, so
        // PrepareNewContract reads it at the time of the call.
        SiteCompanyName = QStringLiteral("Varnholt");
        chooser.PrepareNewContract(S("装潢"));
        EXPECT_EQ(dm->cds_xsht->FieldByName(QStringLiteral("xslx")).AsString(), S("展厅"));
        dm->cds_xsht->Cancel();
        SiteCompanyName = QStringLiteral("Orlesk");
        chooser.PrepareNewContract(S("装潢"));
        EXPECT_EQ(dm->cds_xsht->FieldByName(QStringLiteral("bxfkfs")).AsString(), S("代收"));
        // This site sets the insurance payment but no sales type, so with the code list empty the
        // field stays empty.
        EXPECT_TRUE(dm->cds_xsht->FieldByName(QStringLiteral("xslx")).AsString().isEmpty());
        dm->cds_xsht->Cancel();
        SiteCompanyName.clear();
    }
}

// Each row of the site profiles against the chooser at that site: the kinds it offers its dealers and
// the new contract's sales type and insurance payment.
TEST_F(TypeChooser, EverySiteProfileShowsInTheChooserAsItsRowSays) {
    const QString dealer = DealerCode;
    const bool directSale = DirectSaleAllowed;
    // With the switch off, a direct sale button can only come from the profile's dealer list.
    DirectSaleAllowed = false;
    const QStringList five{"订单销售", "装潢销售", "保险销售", "贷款", "上牌"};
    for (const SiteProfile& p : SiteProfiles()) {
        // The ordinary dealer comes first, then each one the profile lets sell direct. A profile
        // with an empty list is still checked once.
        for (const QString& code : QStringList{dealer} + p.dealersSellingDirect) {
            SCOPED_TRACE((p.name + QLatin1Char(' ') + code).toStdString());
            SiteCompanyName = p.name;
            DealerCode = code;
            Thtlx_f chooser;
            QStringList expected =
                p.dealersSellingDirect.contains(code) ? QStringList{"直接销售"} + five : five;
            if (p.virtualAndResaleContracts) expected << S("虚拟销售") << S("转卖");
            EXPECT_EQ(visibleButtons(chooser), expected);
            chooser.PrepareNewContract(S("装潢"));
            ClientDataSet* ds = dm->cds_xsht;
            // A showroom site overrides the code list's default; the other sites must keep it.
            if (p.showroomSalesType)
                EXPECT_EQ(ds->FieldByName(QStringLiteral("xslx")).AsString(), S("展厅"));
            else
                EXPECT_EQ(ds->FieldByName(QStringLiteral("xslx")).AsString(), chooser.DefaultSalesType);
            if (p.newContractsCollectInsurance)
                EXPECT_EQ(ds->FieldByName(QStringLiteral("bxfkfs")).AsString(), S("代收"));
            else
                EXPECT_EQ(ds->FieldByName(QStringLiteral("bxfkfs")).AsString(), InsurancePayMode);
            ds->Cancel();
        }
    }
    DealerCode = dealer;
    DirectSaleAllowed = directSale;
    SiteCompanyName.clear();
}
