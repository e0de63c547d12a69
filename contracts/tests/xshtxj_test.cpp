// The contract editor: its state rules, pick lists and take-overs, and the demo walk-through from a
// prospect to a confirmed and revoked contract.
#include "contracts/tests/contractfixture.h"
#include "contracts/xsht.h"
#include "contracts/xshtdy.h"
#include "core/datam.h"
#include "core/dispatch.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/testing/ui/widgetfinders.h"
#include "platform/ui/dbcontrols.h"
#include "prospects/gkjdxj.h"
#include "prospects/htgk.h"
#include "stock/kcf.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Drives the contract editor through its own buttons, handlers and actions and checks the result
// in three places: the widgets, the shared dataset dm->cds_xsht behind them, and the rows read
// back from the test server. A case starts from a new contract (openNewComplete) or a stored one
// (openStored). Where values are put into fields by code, the matching change handler is called by
// hand afterwards. Boxes and modal dialogs are scripted before the action that opens them, because
// the action waits for them inside its own call; a pending count of 0 then proves that each
// scripted one was shown.
class ContractEditor : public ContractTest {};

// Checks the starting state on which the later cases build: saving and confirming are open, while
// revoking and the follow-up actions are closed until the contract has been stored and moved on.
TEST_F(ContractEditor, ANewContractCanBeSavedAndConfirmedButNotYetExtended) {
    openNewComplete();
    EXPECT_EQ(form->windowTitle(), S("销售合同"));
    EXPECT_TRUE(form->save_btn->isEnabled());
    EXPECT_TRUE(form->sure_spbtn->isEnabled());
    EXPECT_FALSE(form->cx_spbtn->isEnabled());
    // Each follow-up action is checked on its own, and the failure message carries the action's
    // caption, so one wrongly enabled button can be told from the other six.
    for (QAction* a :
         {form->zh_btn, form->qt_btn, form->bx_btn, form->yh_btn, form->sp_btn, form->xc_btn, form->hc_btn})
        EXPECT_FALSE(a->isEnabled()) << qPrintable(a->text());
    EXPECT_TRUE(form->xcRadio->isEnabled()) << "the administrator may choose a stock vehicle";
    EXPECT_EQ(form->VehicleSource(), S("现车"));
    // The cast gives null when the control is missing or is no line edit; the assertion ends the
    // case there instead of dereferencing it.
    auto* number = qobject_cast<QLineEdit*>(form->control(QStringLiteral("htbh")));
    ASSERT_TRUE(number);
    EXPECT_TRUE(number->isReadOnly());
    EXPECT_EQ(number->toolTip(), S("该编号自动生成"));
    EXPECT_EQ(form->control(QStringLiteral("dj"))->toolTip(), S("协议定金不计入总金额"));
    EXPECT_EQ(form->cxButton2->toolTip(), S("从潜在客户中提取客户相关信息"));
    // Every tab is there, in its order.
    QStringList tabs;
    // Captions are gathered by index, so the comparison below fails on a wrong order as well as on
    // a missing or additional tab.
    for (int i = 0; i < form->Pages->count(); ++i)
        tabs << form->Pages->tabText(i);
    EXPECT_EQ(tabs,
              (QStringList{S("装潢"), S("保险"), S("贷款"), S("上牌"), S("大客户"), S("置换"), S("其它")}));
}

// What each site changes of the editor when it shows.
TEST_F(ContractEditor, EachSiteShowsItsOwnLabelsButtonsAndPanels) {
    // The lambdas capture the fixture and not a widget: form is looked up at each call, so they
    // follow the editor that the current loop pass has opened.
    const auto labelOf = [this](const char* field) {
        return form->label(QString::fromLatin1(field))->text();
    };
    // Line edits are locked by their read-only flag, other controls by being disabled; this helper
    // hides the difference from the table below.
    const auto readOnly = [this](const char* field) {
        QWidget* c = form->control(QString::fromLatin1(field));
        if (auto* e = qobject_cast<QLineEdit*>(c)) return e->isReadOnly();
        return !c->isEnabled();
    };
    // A name that finds no widget counts as not shown, so a site that leaves a panel out passes
    // the same check as one that hides it.
    const auto shown = [this](const char* name) {
        // Not hidden by the form (a page not in front hides its widgets only for the moment).
        QWidget* w = form->findChild<QWidget*>(QString::fromLatin1(name));
        // isHidden is true only for a widget hidden explicitly, whereas isVisible would also be
        // false for widgets on a tab that is not in front.
        return w && !w->isHidden();
    };
    // One row per site: the name to put into SiteCompanyName, and the checks to run once an editor
    // has been opened under that name.
    struct SiteCase {
        const char* site;
        std::function<void()> check;
    };
    // The checks refer to the helper lambdas by reference, which works because table, helpers and
    // loop live in the same scope. The empty name is the default, against which the other sites
    // show their differences.
    const SiteCase cases[] = {
        {"",
         [&] {
             EXPECT_EQ(labelOf("ck"), S("整车指导价"));
             EXPECT_FALSE(shown("Button4"));
             EXPECT_FALSE(shown("Button1"));
             EXPECT_TRUE(shown("insurancePanel"));
             EXPECT_FALSE(shown("sfjePercent"));
             // isVisibleTo takes the parents between the control and the form into account, so a
             // control inside a hidden panel counts as invisible here, which the shown helper
             // would not notice.
             EXPECT_FALSE(form->control(QStringLiteral("zsfhjcb"))->isVisibleTo(form));
             EXPECT_EQ(form->VehicleSource(), S("现车"));
         }},
        {"Caldrow",
         [&] {
             EXPECT_EQ(labelOf("ck"), S("报价"));
             EXPECT_EQ(labelOf("ygck"), S("成交价"));
         }},
        {"Dravon", [&] { EXPECT_TRUE(shown("Button4")); }},
        {"Pellaton一分公司",
         [&] {
             // The mark's object name is the field name plus a suffix, for example xstj_btxbz. The
             // temporary string lives until the end of the full expression, so the pointer from
             // c_str stays valid during the call.
             for (const char* f : {"xstj", "gcyt", "clsyd"})
                 EXPECT_TRUE(shown((std::string(f) + "_btxbz").c_str())) << f;
             for (const char* panel : {"insurancePanel", "loanPanel", "platePanel"})
                 EXPECT_FALSE(shown(panel)) << panel;
             EXPECT_TRUE(readOnly("qtx"));
             EXPECT_EQ(labelOf("dkdyf"), S("月租金"));
             EXPECT_EQ(labelOf("dydbf"), S("保证金"));
         }},
        {"Varnholt",
         [&] {
             EXPECT_EQ(labelOf("dksxf"), S("按揭服务费"));
             EXPECT_EQ(labelOf("dygzf"), S("分期手续费"));
             EXPECT_EQ(labelOf("dklgj"), S("续保保证金"));
             EXPECT_EQ(labelOf("bsxh"), S("车辆型号"));
             EXPECT_EQ(labelOf("xslx"), S("客户类型"));
             EXPECT_EQ(form->VehicleSource(), S("订车")) << "a new contract starts as an order";
             EXPECT_TRUE(shown("Button1"));
         }},
        {"Orlesk",
         [&] {
             // The whole pick list is compared, so for this site an additional business type fails
             // the case just as a missing one does.
             auto* types = qobject_cast<DBComboBox*>(form->control(QStringLiteral("ywlx")));
             QStringList items;
             for (int i = 0; i < types->count(); ++i)
                 items << types->itemText(i);
             EXPECT_EQ(items, QStringList({S("新车销售"), S("装潢")}));
             EXPECT_TRUE(form->control(QStringLiteral("zsfhjcb"))->isVisibleTo(form));
             EXPECT_TRUE(shown("sfjePercent"));
             EXPECT_TRUE(readOnly("bxf"));
         }},
    };
    for (const SiteCase& c : cases) {
        SCOPED_TRACE(c.site);
        // The name has to be set before the editor opens, since the checks look at what opening
        // made of it.
        SiteCompanyName = S(c.site);
        openNewComplete();
        c.check();
        // Gives up the contract still being entered, so that the next site opens its editor
        // without a half-filled record in the shared dataset.
        dm->cds_xsht->Cancel();
    }
    // The site name is a global; left at the last site, it would change the labels and defaults
    // that the following cases expect.
    SiteCompanyName.clear();
}

// Walks through three stored contracts that differ in state and reads from the buttons what each
// state still permits. The last of them is then turned into a decoration contract, to show that
// the business type limits the editor as well as the state.
TEST_F(ContractEditor, AStoredContractFollowsItsState) {
    // Confirmed and pre-received: read-only, nothing to save, no revocation.
    openStored(QStringLiteral("2612000002"));
    EXPECT_FALSE(form->save_btn->isEnabled());
    EXPECT_FALSE(form->sure_spbtn->isEnabled());
    EXPECT_FALSE(form->cx_spbtn->isEnabled());
    EXPECT_FALSE(form->xcRadio->isEnabled());
    EXPECT_FALSE(form->cxButton1->isVisibleTo(form));
    EXPECT_FALSE(form->cxButton2->isVisibleTo(form));
    EXPECT_TRUE(qobject_cast<QLineEdit*>(form->control(QStringLiteral("yhmc")))->isReadOnly());
    EXPECT_EQ(form->VehicleSource(), S("现车"));
    // Accessories not yet confirmed: the decoration's add button stays although the rest is read-only.
    EXPECT_TRUE(form->cxButton3->isVisibleTo(form));
    // Nothing was changed, so closing brings up no question and none is scripted.
    form->close();

    // Delivered: no vehicle actions; an order contract shows 订车.
    openStored(QStringLiteral("2612000001"));
    EXPECT_FALSE(form->xc_btn->isEnabled());
    EXPECT_FALSE(form->hc_btn->isEnabled());
    form->close();
    // Unlike the two before it, this contract can still be saved, so the disabled save button
    // above comes from the state and not from the contract being a stored one.
    openStored(QStringLiteral("2612000003"));
    EXPECT_EQ(form->VehicleSource(), S("订车"));
    EXPECT_TRUE(form->save_btn->isEnabled());
    form->close();

    // A decoration contract keeps only its own tab and the other items.
    client().server().exec(S("update xsht set ywlx = '装潢' where htbh = '2612000003'"));
    // The type was changed directly in the database, so the contract is opened anew to make the
    // editor read it and lay itself out accordingly.
    openStored(QStringLiteral("2612000003"));
    EXPECT_FALSE(form->feeGroup->isVisibleTo(form));
    EXPECT_FALSE(form->totalsGroup->isVisibleTo(form));
    QStringList shown;
    // Tabs that do not apply are hidden but stay in the tab widget: count still includes them, and
    // only isTabVisible tells them apart.
    for (int i = 0; i < form->Pages->count(); ++i)
        if (form->Pages->isTabVisible(i)) shown << form->Pages->tabText(i);
    EXPECT_EQ(shown, (QStringList{S("装潢"), S("其它")}));
    // This button opens the vehicle picker, as the walk-through below uses it; a decoration
    // contract has no vehicle to pick.
    EXPECT_FALSE(form->cxButton1->isEnabled());
}

// Follows the money from the field to the row. The vehicle costs 159800, the discount takes off
// 2000, the new contract already carries 950 of other amounts, and one decoration line adds 150,
// so the stored total has to be 158900.
TEST_F(ContractEditor, LeavingAnAmountRecomputesAndTheSaveStoresTheTotalsOfItsLines) {
    openNewComplete();
    auto* discount = qobject_cast<QLineEdit*>(form->control(QStringLiteral("yhje")));
    ASSERT_TRUE(discount);
    ASSERT_TRUE(typeText(discount, QStringLiteral("2000")));
    form->DBEdit21Click();
    // 159800 - 2000 = 157800 is the price after the discount; the total on the next line adds the
    // 950 that were on the contract before, giving 158750.
    EXPECT_DOUBLE_EQ(dm->cds_xsht->FieldByName(QStringLiteral("ygck")).AsFloat(), 157800);
    EXPECT_DOUBLE_EQ(dm->cds_xsht->FieldByName(QStringLiteral("ygzje")).AsFloat(), 157800 + 950);
    // A bought decoration line is totalled by the save and stored with the contract.
    dm->cds_xszs->Append();
    // The line carries three different prices (150, 180 and 60), so a total built from the wrong
    // one shows up in the amounts checked after the save.
    for (const std::pair<const char*, const char*>& v : {std::pair<const char*, const char*>{"mc", "灭火器"},
                                                         {"sl", "1"},
                                                         {"zkj", "150"},
                                                         {"xsj", "180"},
                                                         {"dj", "60"},
                                                         {"lb", "购买"}})
        dm->cds_xszs->FieldByName(QString::fromLatin1(v.first)).SetAsString(S(v.second));
    // The decoration line must be posted, or it would still be a record in edit when the save adds
    // up the lines.
    dm->cds_xszs->Post();
    // The contract number is generated, so the case takes it from the save and uses it to find the
    // stored rows.
    const QString htbh = saveExpectingSuccess();
    const QString where = S(" from xsht where htbh = '%1'").arg(htbh);
    EXPECT_DOUBLE_EQ(scalar(S("select zsf") + where).toDouble(), 150);
    // The decoration total is 1 x 150 = 150; the 30 here is what the 180 of the same line exceeds
    // the 150 by.
    EXPECT_DOUBLE_EQ(scalar(S("select zszsf") + where).toDouble(), 30);
    // Nobody set this field: the save derives it from the line named 灭火器.
    EXPECT_EQ(text(S("select mhq") + where), S("有"));
    EXPECT_DOUBLE_EQ(scalar(S("select ygzje") + where).toDouble(), 157800 + 950 + 150);
    // Nothing has been paid on the new contract, so the amount owed equals the total of 158900.
    EXPECT_DOUBLE_EQ(scalar(S("select qkje") + where).toDouble(), 157800 + 950 + 150);
    EXPECT_EQ(scalar(S("select count(*) from xszs where htbh = '%1' and mc = '灭火器'").arg(htbh)).toInt(),
              1);
}

// Switches from a loan to cash and checks both effects: the loan fields are locked, and what had
// been typed into them is gone.
TEST_F(ContractEditor, CashPaymentEmptiesAndLocksTheLoanFields) {
    openNewComplete();
    set("fkfs", S("银行按揭"));
    form->DBComboBox2Change();
    auto* loan = qobject_cast<QLineEdit*>(form->control(QStringLiteral("dkje")));
    EXPECT_FALSE(loan->isReadOnly());
    EXPECT_TRUE(form->control(QStringLiteral("bank"))->isEnabled());
    set("dkje", QStringLiteral("50000"));
    set("fkfs", S("现款"));
    // The 50000 was entered before the switch, so the null check below proves that this handler
    // emptied the field and that it was not empty to begin with.
    form->DBComboBox2Change();
    EXPECT_TRUE(loan->isReadOnly());
    EXPECT_FALSE(form->control(QStringLiteral("bank"))->isEnabled());
    // The field has to be null and not zero: a cash contract has no loan amount at all.
    EXPECT_TRUE(dm->cds_xsht->FieldByName(QStringLiteral("dkje")).IsNull());
}

// Covers two dependencies between fields, each run by the handler of the field that was changed:
// the sales type rules over the fleet type, and province, city and district make up the address.
TEST_F(ContractEditor, TheFleetTypeFollowsTheSalesTypeAndTheAddressFollowsItsParts) {
    openNewComplete();
    set("dkhlx", S("集团采购"));
    set("xslx", S("直销"));
    // A fleet type was set beforehand, so this shows that a direct sale removes an existing choice
    // and locks the list, not merely that the list starts empty.
    form->DBComboBox5Change();
    EXPECT_TRUE(dm->cds_xsht->FieldByName(QStringLiteral("dkhlx")).AsString().isEmpty());
    EXPECT_FALSE(form->control(QStringLiteral("dkhlx"))->isEnabled());
    set("xslx", S("大客户"));
    form->DBComboBox5Change();
    EXPECT_TRUE(form->control(QStringLiteral("dkhlx"))->isEnabled());

    set("sf", S("浙江省"));
    // The address is rebuilt after each part, from the province downwards, so it is already usable
    // when only the province is known.
    form->provinceChanged();
    EXPECT_EQ(dm->cds_xsht->FieldByName(QStringLiteral("dz")).AsString(), S("浙江省"));
    set("cs", S("杭州市"));
    form->cityChanged();
    set("xq", S("西湖区"));
    form->districtChanged();
    // The three parts are joined in this order without separators.
    EXPECT_EQ(dm->cds_xsht->FieldByName(QStringLiteral("dz")).AsString(), S("浙江省杭州市西湖区"));
}

// The customer's name is emptied first, so the name found at the end can only come from the
// take-over that the mobile number set off.
TEST_F(ContractEditor, AMobileOfAnEarlierContractOffersItsCustomer) {
    openNewComplete();
    set("yhmc", QString());
    set("lxrdh", QStringLiteral("13900000004")); // the demo's order contract of 钱女士
    // A direct sale first hears whose open prospect the mobile belongs to.
    dialogs().expectInfo(S("友情提示：该手机号已被\"张伟\"销售顾问于'20261213'登记!"));
    // The answer true accepts the offer; the notice scripted before it only informs and does not
    // stop the take-over.
    dialogs().expectAnswer(S("提示！"), S("发现该手机号码已经做过登记，是否调出相应信息？"), true);
    // Leaving the field starts the search, so the handler is called by hand once the number stands
    // in the dataset.
    form->DBEdit9Exit();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(dm->cds_xsht->FieldByName(QStringLiteral("yhmc")).AsString().trimmed(), S("钱女士"));
    // A vehicle sale keeps its own vehicle.
    EXPECT_EQ(dm->cds_xsht->FieldByName(QStringLiteral("dph")).AsString().trimmed(), S(kFreeVehicle));
}

// Tries the same prospect twice, first without an auditor and then with one. The first round must
// leave the contract without a prospect number, which also gives the second round a clean start.
TEST_F(ContractEditor, TakingOverAProspectFillsTheCustomerOnlyOnceItIsAudited) {
    openNewComplete();
    set("yhmc", QString());
    // Not audited: the chooser refuses and stays open.
    dialogs().expectModal([&](QDialog& d) {
        // The script receives the chooser as a plain QDialog, and the cast is unchecked: it relies
        // on cxButton2Click opening exactly this class.
        auto& chooser = static_cast<Thtgkf&>(d);
        // With the filter on, the unaudited prospect would not be listed and could not be chosen;
        // the search has to run again for the change to take effect.
        chooser.approvedOnly->setChecked(false);
        chooser.search();
        ASSERT_TRUE(dm->cds_gkjd->Locate(QStringLiteral("zyh"), QStringLiteral("G261200001")));
        // Scripted from inside the modal script, because the refusal appears while the chooser is
        // still running.
        dialogs().expectInfo(S("该潜在客户信息还未审核。"));
        chooser.choose();
        EXPECT_TRUE(d.isVisible());
        // After a refusal the chooser stays open, so the script must close it, or cxButton2Click
        // would not return.
        d.reject();
    });
    form->cxButton2Click();
    EXPECT_TRUE(dm->cds_xsht->FieldByName(QStringLiteral("gkjdh")).AsString().trimmed().isEmpty());

    // A name in qrr is what makes the prospect count as audited; this is the only difference
    // between the two rounds.
    client().server().exec(S("update jxs_gkjd set qrr = '李娜' where zyh = 'G261200001'"));
    dialogs().expectModal([&](QDialog& d) {
        auto& chooser = static_cast<Thtgkf&>(d);
        ASSERT_TRUE(dm->cds_gkjd->Locate(QStringLiteral("zyh"), QStringLiteral("G261200001")));
        // This time the choice itself ends the chooser, so no reject follows, and the filter can
        // stay as it was.
        chooser.choose();
    });
    form->cxButton2Click();
    EXPECT_EQ(dialogs().pending(), 0);
    ClientDataSet* c = dm->cds_xsht;
    EXPECT_EQ(c->FieldByName(QStringLiteral("gkjdh")).AsString().trimmed(), QStringLiteral("G261200001"));
    EXPECT_EQ(c->FieldByName(QStringLiteral("yhmc")).AsString().trimmed(), S("周先生"));
    EXPECT_EQ(c->FieldByName(QStringLiteral("xsy")).AsString().trimmed(), S("张伟"));
    // The prospect's salesperson is entered twice, as xsy and as bxy.
    EXPECT_EQ(c->FieldByName(QStringLiteral("bxy")).AsString().trimmed(), S("张伟"));
    EXPECT_EQ(c->FieldByName(QStringLiteral("lxrdh")).AsString().trimmed(), QStringLiteral("13900000001"));
}

// Has two parts: an untouched contract closes without a box, and the Enter key still moves the
// focus in another window once the editor has been destroyed.
TEST_F(ContractEditor, ClosingWithoutChangesAsksNothingAndEnterStillMovesOnAfterwards) {
    openStored(QStringLiteral("2612000003"));
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(dialogs().boxes().isEmpty());
    // The editor is really destroyed and not just closed, because the second part is about what
    // remains of the key handling afterwards; the pointer is cleared so that nothing reaches the
    // dead form.
    delete form;
    form = nullptr;
    // Enter moves to the next control in any form, after the editor has gone.
    QWidget other;
    auto* first = new QLineEdit(&other);
    auto* second = new QLineEdit(&other);
    auto* layout = new QVBoxLayout(&other);
    layout->addWidget(first);
    layout->addWidget(second);
    other.show();
    // Focus is only granted inside the active window, so the window is activated first, and the
    // events are processed before the key is sent.
    QApplication::setActiveWindow(&other);
    first->setFocus();
    QApplication::processEvents();
    QTest::keyClick(first, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(second->hasFocus());
}

// The freshly filled contract counts as changed. The same question is answered first with no and
// then with yes, so that both ways out are seen on one editor.
TEST_F(ContractEditor, ClosingWithChangesAsksAndNoKeepsTheEditorOpen) {
    openNewComplete();
    dialogs().expect(S("警告信息"), S("确实要放弃修改吗？"), mbNo);
    form->close();
    EXPECT_TRUE(form->isVisible());
    dialogs().expect(S("警告信息"), S("确实要放弃修改吗？"), mbYes);
    form->close();
    EXPECT_FALSE(form->isVisible());
    // Closing also closes the dataset cds_htxscl, which would otherwise stay open without its
    // editor.
    EXPECT_FALSE(dm->cds_htxscl->Active());
}

TEST_F(ContractEditor, PrintShowsThePrintCentreAndUploadIsNotProvided) {
    openStored(QStringLiteral("2612000002"));
    // The actions are found by object name; the assertion keeps a renamed one from being run
    // through a null pointer.
    ASSERT_TRUE(form->findChild<FormAction*>(QStringLiteral("dy_btn")));
    form->findChild<FormAction*>(QStringLiteral("dy_btn"))->run();
    ASSERT_TRUE(Txshtdyf::Existing());
    EXPECT_TRUE(Txshtdyf::Existing()->isVisible());
    // The editor runs modal: a print centre of its own window would be blocked by it.
    EXPECT_EQ(Txshtdyf::Existing()->parentWidget(), form->window());
    // The print centre is removed by the case itself, so that it does not stay open over the
    // editor during the upload step.
    delete Txshtdyf::Existing();
    dialogs().expectInfo(QString::fromUtf8(kNotProvided));
    ASSERT_TRUE(form->findChild<FormAction*>(QStringLiteral("btn_upload")));
    form->findChild<FormAction*>(QStringLiteral("btn_upload"))->run();
    EXPECT_EQ(dialogs().pending(), 0);
}

// One contract passes through prospect, editor, vehicle picker, save, confirmation and revocation.
// After each step the case reads the linked rows too, since the contract, the prospect and the
// stock vehicle have to change together.
TEST_F(ContractEditor, DemoWalkThroughFromAProspectToARevokedContract) {
    // The demo administrator opens an audited prospect and presses 订单 (the main window has read
    // today's server date).
    ContractToday();
    client().server().exec(S("update jxs_gkjd set qrr = '李娜' where zyh = 'G261200001'"));
    Tgkjdxjf prospect;
    OpenWith(*dm->cds_gkjd, S("select * from jxs_gkjd where jxsh = '100001' and zyh = 'G261200001'"));
    ASSERT_TRUE(Tgkjdxjf::LoadProspect(QStringLiteral("G261200001")));
    // Registered now but run only inside dd_btnClick below: the editor is modal, so whatever is
    // done to it has to happen in this script.
    dialogs().expectModal(QStringLiteral("xshtxjf"), [&](QDialog& d) {
        auto& editor = static_cast<Txshtxjf&>(d);
        EXPECT_EQ(editor.EditorMode, QStringLiteral("new"));
        EXPECT_EQ(dm->cds_xsht->FieldByName(QStringLiteral("yhmc")).AsString().trimmed(), S("周先生"));
        // The prospect's information source comes along; what the save needs is marked.
        EXPECT_EQ(dm->cds_xsht->FieldByName(QStringLiteral("xxly")).AsString().trimmed(),
                  text(S("select xxly from jxs_gkjd where zyh = 'G261200001'")));
        EXPECT_FALSE(dm->cds_xsht->FieldByName(QStringLiteral("xxly")).AsString().trimmed().isEmpty());
        for (const char* f : {"yhmc", "dz", "sfzh", "xxly"}) {
            // The pointer stays null when the editor declares no such field, so a missing
            // declaration is reported apart from one that is not marked as required.
            const FieldSpec* declared = nullptr;
            for (const FieldSpec& s : editor.fields())
                if (s.field == QLatin1String(f)) declared = &s;
            ASSERT_TRUE(declared) << f;
            EXPECT_TRUE(declared->required) << f;
        }
        // A stock vehicle from the picker, with its price; then the missing customer details.
        EXPECT_EQ(editor.VehicleSource(), S("现车"));
        // The picker opens on top of the editor, so its script is nested in the editor's and
        // registered just before the button is pressed.
        dialogs().expectModal([&](QDialog& picker) {
            ASSERT_TRUE(dm->cds_kc->Locate(QStringLiteral("dph"), S(kFreeVehicle)));
            static_cast<Tkcf&>(picker).GridDblClick();
        });
        editor.cxButton1Click();
        EXPECT_EQ(dm->cds_xsht->FieldByName(QStringLiteral("dph")).AsString().trimmed(), S(kFreeVehicle));
        EXPECT_DOUBLE_EQ(dm->cds_xsht->FieldByName(QStringLiteral("ck")).AsFloat(), 159800);
        // Without a discount the price after discount equals the vehicle's own 159800.
        EXPECT_DOUBLE_EQ(dm->cds_xsht->FieldByName(QStringLiteral("ygck")).AsFloat(), 159800);
        // These two values do not come with the prospect and are entered before the save.
        const std::pair<const char*, const char*> values[] = {
            {"sfzh", "330102199001011234"}, {"cbgs", "远澜示范财产保险"}};
        for (const auto& v : values)
            set(v.first, S(v.second));
        dialogs().expectInfo(S("订单信息保存成功。"));
        editor.save_btn->run();
    });
    prospect.dd_btnClick();
    EXPECT_EQ(dialogs().pending(), 0);
    // The editor is gone and its number was generated, so the contract is found by the prospect it
    // was made from.
    const QString htbh = text(S("select htbh from xsht where gkjdh = 'G261200001'"));
    ASSERT_FALSE(htbh.isEmpty());
    // Saving alone already sets the vehicle's state to 1, before any confirmation; the revocation
    // at the end sets it back to 0.
    EXPECT_EQ(text(S("select zt from jxs_clkc where dph = '%1'").arg(S(kFreeVehicle))), QStringLiteral("1"));

    // Confirmed from the stored contract.
    openStored(htbh);
    ASSERT_TRUE(form->sure_spbtn->isEnabled());
    dialogs().expectAnswer(S("提示"), S("订单确认后信息将不能修改,真的要确认吗？"), true);
    dialogs().expectInfo(S("订单信息确认成功。"));
    form->sure_spbtn->run();
    EXPECT_EQ(text(S("select zt from xsht where htbh = '%1'").arg(htbh)), QStringLiteral("1"));
    // Confirming also closes the prospect as 已成交, in addition to moving the contract from 0 to 1.
    EXPECT_EQ(text(S("select zhjg from jxs_gkjd where zyh = 'G261200001'")), S("已成交"));

    // Not yet paid (a new contract starts at 未预收): revoked again.
    openStored(htbh);
    ASSERT_TRUE(form->cx_spbtn->isEnabled());
    dialogs().expectAnswer(S("提示"), S("要撤销这份销售订单到未确认状态吗？"), true);
    dialogs().expectInfo(S("撤销成功。"));
    form->cx_spbtn->run();
    EXPECT_EQ(text(S("select zt from xsht where htbh = '%1'").arg(htbh)), QStringLiteral("0"));
    // The revocation has to undo every link: the contract returns to 0, the prospect to 待定, and
    // the vehicle is released.
    EXPECT_EQ(text(S("select zhjg from jxs_gkjd where zyh = 'G261200001'")), S("待定"));
    EXPECT_EQ(text(S("select zt from jxs_clkc where dph = '%1'").arg(S(kFreeVehicle))), QStringLiteral("0"));
}

} // namespace
