// The demo administrator's day with one contract, through the real main window on the demo database:
// from the function tree to the prospect audit and the prospect list, the prospect editor's 订单,
// the contract editor with a stock vehicle from the picker, the save, and from the contract list the
// confirmation and its revocation. Each step is taken with the controls the operator uses: tree
// nodes clicked, tool bar buttons triggered, drop-downs opened and chosen, text typed.
#include "contracts/tests/contractfixture.h"
#include "contracts/xshtml.h"
#include "contracts/xshtxj.h"
#include "core/datam.h"
#include "core/mainf.h"
#include "core/pub.h"
#include "core/sharedroutines.h"
#include "platform/testing/ui/widgetfinders.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/workforms.h"
#include "prospects/gkjd.h"
#include "prospects/gkjdsh.h"
#include "prospects/gkjdxj.h"
#include "stock/kcf.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

const char* const kProspect = "G261200001"; // 周先生, wishes for an S5, not yet audited

class DemoWalkThrough : public ContractTest {
  protected:
    void SetUp() override {
        ContractTest::SetUp();
        // The demo's own days: its prospects came in this month.
        client().server().clock().set(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
        QString date, time;
        GetServerDate(&date, &time, true);
        LoginServerTime = QDateTime(QDate(2026, 12, 17), QTime(10, 0));
        frame = new Tmainf;
        frame->resize(1400, 1000);
        frame->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        if (mainf) {
            mainf->UpgradeStarted = QStringLiteral("1");
            delete mainf;
        }
        ContractTest::TearDown();
    }

    // Clicks the leaf of the business tree with this caption, as the operator does.
    void clickTree(const QString& caption) {
        QTreeWidget* tree = frame->yw_tv;
        const QList<QTreeWidgetItem*> found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << qPrintable(caption);
        QTreeWidgetItem* leaf = found.first();
        for (QTreeWidgetItem* p = leaf->parent(); p; p = p->parent())
            p->setExpanded(true);
        tree->scrollToItem(leaf);
        QApplication::processEvents();
        const QRect at = tree->visualItemRect(leaf);
        ASSERT_TRUE(at.isValid());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at.center());
        QApplication::processEvents();
    }

    template <class T> T* workForm() {
        T* form = frame->FindChildForm<T>();
        EXPECT_NE(form, nullptr);
        return form;
    }

    // The tool bar button of a form, pressed.
    void press(QWidget* form, const char* caption) {
        ASSERT_TRUE(triggerAction(form, S(caption))) << caption;
    }

    // Opens the drop-down (it fills itself from the database) and chooses the item.
    void choose(QWidget* control, const QString& item) {
        auto* box = qobject_cast<DBComboBox*>(control);
        ASSERT_NE(box, nullptr);
        box->showPopup();
        const int at = box->findText(item);
        box->hidePopup();
        ASSERT_GE(at, 0) << qPrintable(item);
        box->setCurrentIndex(at);
        emit box->activated(at);
    }

    void type(QWidget* control, const QString& text) {
        QApplication::setActiveWindow(control->window());
        control->setFocus();
        ASSERT_TRUE(typeText(control, text));
    }

    QString contractOf(const char* column) {
        return text(S("select %1 from xsht where gkjdh = '%2'").arg(QLatin1String(column), S(kProspect)));
    }

    Tmainf* frame = nullptr;
};

TEST_F(DemoWalkThrough, FromAProspectToAContractConfirmedAndRevoked) {
    // 1. 潜在客户审核: the prospect is audited, so that a contract may be drawn up for it.
    clickTree(S("潜在客户审核"));
    auto* audit = workForm<Tgkjdshf>();
    ASSERT_TRUE(audit);
    press(audit, "检索");
    ASSERT_TRUE(audit->dataSet()->Locate(QStringLiteral("zyh"), S(kProspect)));
    dialogs().expectModal(QStringLiteral("gkjdxjf"), [&](QDialog& d) {
        dialogs().expectInfo(S("审核信息保存成功。"));
        press(&d, "保存");
    });
    press(audit, "审核");
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(text(S("select qrr from jxs_gkjd where zyh = '%1'").arg(S(kProspect))), S("管理员"));

    // 2. 潜在客户管理: the prospect opened, 订单 draws up its contract.
    clickTree(S("潜在客户管理"));
    auto* prospects = workForm<Tgkjdf>();
    ASSERT_TRUE(prospects);
    EXPECT_EQ(frame->mdiArea()->subWindowList().size(), 1) << "the audit list was closed";
    press(prospects, "检索");
    ASSERT_TRUE(prospects->tabDataSet()->Locate(QStringLiteral("zyh"), S(kProspect)));
    dialogs().expectModal(QStringLiteral("gkjdxjf"), [&](QDialog& prospectEditor) {
        dialogs().expectModal(QStringLiteral("xshtxjf"), [&](QDialog& d) {
            auto& editor = static_cast<Txshtxjf&>(d);
            EXPECT_EQ(editor.EditorMode, QStringLiteral("new"));
            ClientDataSet* c = dm->cds_xsht;
            EXPECT_EQ(c->FieldByName(QStringLiteral("yhmc")).AsString().trimmed(), S("周先生"));
            EXPECT_EQ(c->FieldByName(QStringLiteral("gkjdh")).AsString().trimmed(), S(kProspect));
            // 选择 with 现车: the stock picker lists the free vehicles; one is taken by a double-click.
            EXPECT_TRUE(editor.xcRadio->isChecked());
            dialogs().expectModal(QStringLiteral("kcf"), [&](QDialog& p) {
                auto& picker = static_cast<Tkcf&>(p);
                EXPECT_EQ(picker.windowTitle(), S("库存车辆"));
                ASSERT_TRUE(dm->cds_kc->Locate(QStringLiteral("dph"), S(kFreeVehicle)));
                EXPECT_FALSE(dm->cds_kc->FieldByName(QStringLiteral("kl")).AsString().isEmpty());
                if (qEnvironmentVariableIsSet("TARVIK_SCREENSHOTS"))
                    picker.grab().save(qEnvironmentVariable("TARVIK_SCREENSHOTS") +
                                       QStringLiteral("/kcf.png"));
                picker.grid->setFocus();
                picker.GridDblClick();
            });
            ASSERT_TRUE(clickButton(&editor, S("选择")));
            EXPECT_EQ(c->FieldByName(QStringLiteral("dph")).AsString().trimmed(), S(kFreeVehicle));
            EXPECT_DOUBLE_EQ(c->FieldByName(QStringLiteral("ck")).AsFloat(), 159800);
            EXPECT_DOUBLE_EQ(c->FieldByName(QStringLiteral("ygck")).AsFloat(), 159800);
            // What the prospect did not know: identity number, source, insurer and premium.
            type(editor.control(QStringLiteral("sfzh")), QStringLiteral("330102199001011234"));
            choose(editor.control(QStringLiteral("xxly")), S("朋友介绍"));
            choose(editor.control(QStringLiteral("cbgs")), S("远澜示范财产保险"));
            choose(editor.control(QStringLiteral("bxfkfs")), S("代收"));
            type(editor.control(QStringLiteral("ylf")), QStringLiteral("950"));
            editor.control(QStringLiteral("htbh"))->setFocus(); // leaving the premium recomputes
            QApplication::processEvents();
            EXPECT_DOUBLE_EQ(c->FieldByName(QStringLiteral("ygzje")).AsFloat(), 159800 + 950);
            if (qEnvironmentVariableIsSet("TARVIK_SCREENSHOTS")) {
                editor.resize(1280, 1000);
                QApplication::processEvents();
                editor.grab().save(qEnvironmentVariable("TARVIK_SCREENSHOTS") +
                                   QStringLiteral("/xshtxj.png"));
            }
            dialogs().expectInfo(S("订单信息保存成功。"));
            press(&editor, "保存");
            EXPECT_FALSE(editor.isVisible()) << "a saved contract closes its editor";
        });
        press(&prospectEditor, "订单");
        prospectEditor.close();
    });
    press(prospects, "打开");
    EXPECT_EQ(dialogs().pending(), 0);
    const QString htbh = contractOf("htbh");
    ASSERT_EQ(htbh.size(), 10);
    EXPECT_EQ(contractOf("zt"), QStringLiteral("0"));
    EXPECT_EQ(contractOf("gclx"), S("现车"));
    EXPECT_EQ(text(S("select zt from jxs_clkc where dph = '%1'").arg(S(kFreeVehicle))), QStringLiteral("1"));
    EXPECT_EQ(text(S("select yhmc from jxs_clkc where dph = '%1'").arg(S(kFreeVehicle))), S("周先生"));

    // 3. 销售合同: the contract found on 未确认, opened and confirmed.
    clickTree(S("销售合同"));
    auto* contracts = workForm<Txshtf>();
    ASSERT_TRUE(contracts);
    const auto openContract = [&](Txshtf::Tab tab, const std::function<void(Txshtxjf&)>& work) {
        contracts->setCurrentTab(Txshtf::All);
        press(contracts, "检索");
        contracts->setCurrentTab(tab);
        ASSERT_TRUE(dm->cds_xsht->Locate(QStringLiteral("htbh"), htbh));
        dialogs().expectModal(QStringLiteral("xshtxjf"),
                              [&](QDialog& d) { work(static_cast<Txshtxjf&>(d)); });
        press(contracts, "打开");
        EXPECT_EQ(dialogs().pending(), 0);
    };
    openContract(Txshtf::Unconfirmed, [&](Txshtxjf& editor) {
        EXPECT_EQ(editor.EditorMode, QStringLiteral("edit"));
        EXPECT_EQ(editor.VehicleSource(), S("现车"));
        EXPECT_TRUE(editor.sure_spbtn->isEnabled());
        dialogs().expectAnswer(S("提示"), S("订单确认后信息将不能修改,真的要确认吗？"), true);
        dialogs().expectInfo(S("订单信息确认成功。"));
        press(&editor, "确认");
        EXPECT_FALSE(editor.isVisible());
    });
    EXPECT_EQ(contractOf("zt"), QStringLiteral("1"));
    EXPECT_EQ(contractOf("qrr"), S("管理员"));
    EXPECT_EQ(text(S("select zhjg from jxs_gkjd where zyh = '%1'").arg(S(kProspect))), S("已成交"));

    // 4. The confirmed contract, nothing paid yet: 撤销 takes it back to 未确认 and frees the vehicle.
    openContract(Txshtf::Confirmed, [&](Txshtxjf& editor) {
        EXPECT_FALSE(editor.save_btn->isEnabled());
        ASSERT_TRUE(editor.cx_spbtn->isEnabled());
        dialogs().expectAnswer(S("提示"), S("要撤销这份销售订单到未确认状态吗？"), true);
        dialogs().expectInfo(S("撤销成功。"));
        press(&editor, "撤销");
        EXPECT_FALSE(editor.isVisible());
    });
    EXPECT_EQ(contractOf("zt"), QStringLiteral("0"));
    EXPECT_EQ(text(S("select zhjg from jxs_gkjd where zyh = '%1'").arg(S(kProspect))), S("待定"));
    EXPECT_EQ(text(S("select zt from jxs_clkc where dph = '%1'").arg(S(kFreeVehicle))), QStringLiteral("0"));
    // The list searched again: the contract shows among the unconfirmed.
    ASSERT_TRUE(dm->cds_xsht->Locate(QStringLiteral("htbh"), htbh));
    EXPECT_EQ(dm->cds_xsht->FieldByName(QStringLiteral("zt")).AsString().trimmed(), QStringLiteral("0"));
}

} // namespace
