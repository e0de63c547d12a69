#pragma once
// The demo driven through the real main window as its operator drives it: tree nodes clicked, tool
// bar buttons triggered, drop-downs opened and chosen, text typed; and the steps of a sale that the
// walkthrough and the scripted sales day share (a new prospect, its audit, the contract drawn up from
// it, its confirmation, the collection, 收清, 结帐, the invoice, a vehicle received and moved).
#include "appserver/clock.h"
#include "contracts/htjc.h"
#include "contracts/htkpd.h"
#include "contracts/htxzcw.h"
#include "contracts/tests/contractfixture.h"
#include "contracts/xshtml.h"
#include "contracts/xshtxj.h"
#include "contracts/xskp.h"
#include "core/datam.h"
#include "core/dispatch.h"
#include "core/functiontree.h"
#include "core/mainf.h"
#include "core/pub.h"
#include "core/sharedroutines.h"
#include "platform/testing/ui/widgetfinders.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/listform.h"
#include "platform/ui/workforms.h"
#include "prospects/gkjd.h"
#include "prospects/gkjdsh.h"
#include "prospects/gkjdxj.h"
#include "stock/clrk.h"
#include "stock/kcf.h"
#include "stock/kcgl.h"
#include "stock/kcyk.h"
#include "stock/rkdxj.h"
#include "stock/ykgl.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

namespace tarvik::testing {

inline constexpr const char* kProspect = "G261200001"; // 周先生, wishes for an S5, not yet audited

class DemoWalkThrough : public ContractTest {
  protected:
    void SetUp() override {
        ContractTest::SetUp();
        // The demo's own days: its prospects came in this month.
        client().server().clock().set(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
        openMainWindow();
    }
    void TearDown() override {
        closeMainWindow();
        ContractTest::TearDown();
    }

    // The main window as it opens after a login, on the server's day.
    void openMainWindow() {
        QString date, time;
        GetServerDate(&date, &time, true);
        LoginServerTime = Clock::now();
        frame = new Tmainf;
        frame->resize(1400, 1000);
        frame->show();
        QApplication::processEvents();
    }
    void closeMainWindow() {
        if (mainf) {
            mainf->UpgradeStarted = QStringLiteral("1");
            delete mainf;
        }
        frame = nullptr;
    }
    // 注销 and a login as another operator on the same server, into a new main window.
    void logInAgainAs(const LoginAs& who) {
        closeMainWindow();
        client().logInAgainAs(who);
        ASSERT_TRUE(client().loggedIn()) << qPrintable(who.op);
        openMainWindow();
    }

    // Clicks the leaf of the business tree (or of another tree of the main window) with this caption,
    // as the operator does.
    void clickTree(const QString& caption, QTreeWidget* in = nullptr) {
        QTreeWidget* tree = in ? in : frame->yw_tv;
        frame->function_pc->setCurrentWidget(tree); // its tab (业务, 报表, 系统) chosen first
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
    // The operator of the session (the login may have changed since the test began).
    QString operatorName() const { return OperatorName; }

    // 潜在客户审核: the prospect audited, so that a contract may be drawn up for it.
    void auditProspect(const QString& zyh) {
        clickTree(S("潜在客户审核"));
        auto* auditList = workForm<Tgkjdshf>();
        ASSERT_TRUE(auditList);
        press(auditList, "检索");
        ASSERT_TRUE(auditList->dataSet()->Locate(QStringLiteral("zyh"), zyh));
        dialogs().expectModal(QStringLiteral("gkjdxjf"), [&](QDialog& d) {
            dialogs().expectInfo(S("审核信息保存成功。"));
            press(&d, "保存");
        });
        press(auditList, "审核");
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(text(S("select qrr from jxs_gkjd where zyh = '%1'").arg(zyh)), operatorName());
    }

    // 潜在客户管理: the prospect opened, 订单 draws up its contract in the editor, where `work` takes
    // the vehicle and checks what it likes before completeAndSave.
    void orderFromProspect(const QString& zyh, const std::function<void(Txshtxjf&)>& work) {
        clickTree(S("潜在客户管理"));
        auto* prospects = workForm<Tgkjdf>();
        ASSERT_TRUE(prospects);
        EXPECT_EQ(frame->mdiArea()->subWindowList().size(), 1) << "the list before was closed";
        press(prospects, "检索");
        ASSERT_TRUE(prospects->tabDataSet()->Locate(QStringLiteral("zyh"), zyh));
        dialogs().expectModal(QStringLiteral("gkjdxjf"), [&](QDialog& prospectEditor) {
            dialogs().expectModal(QStringLiteral("xshtxjf"),
                                  [&](QDialog& d) { work(static_cast<Txshtxjf&>(d)); });
            press(&prospectEditor, "订单");
            prospectEditor.close();
        });
        press(prospects, "打开");
        EXPECT_EQ(dialogs().pending(), 0);
    }

    // 选择 with 现车: the stock picker lists the free vehicles; the free S5 (or the vehicle named) is
    // taken by a double-click.
    void pickFreeVehicle(Txshtxjf& editor, const std::function<void(QDialog&)>& inspect = {},
                         const QString& vin = S(kFreeVehicle)) {
        dialogs().expectModal(QStringLiteral("kcf"), [&](QDialog& p) {
            auto& picker = static_cast<Tkcf&>(p);
            ASSERT_TRUE(dm->cds_kc->Locate(QStringLiteral("dph"), vin)) << qPrintable(vin);
            if (inspect) inspect(picker);
            picker.grid->setFocus();
            picker.GridDblClick();
        });
        ASSERT_TRUE(clickButton(&editor, S("选择")));
    }

    // What the prospect did not know: identity number, source, insurer and premium; then 保存, which
    // closes the editor. `beforeSave` looks at the completed contract.
    void completeAndSave(Txshtxjf& editor, const std::function<void()>& beforeSave = {}) {
        type(editor.control(QStringLiteral("sfzh")), QStringLiteral("330102199001011234"));
        choose(editor.control(QStringLiteral("xxly")), S("朋友介绍"));
        choose(editor.control(QStringLiteral("cbgs")), S("远澜示范财产保险"));
        choose(editor.control(QStringLiteral("bxfkfs")), S("代收"));
        type(editor.control(QStringLiteral("ylf")), QStringLiteral("950"));
        editor.control(QStringLiteral("htbh"))->setFocus(); // leaving the premium recomputes
        QApplication::processEvents();
        if (beforeSave) beforeSave();
        dialogs().expectInfo(S("订单信息保存成功。"));
        press(&editor, "保存");
        EXPECT_FALSE(editor.isVisible()) << "a saved contract closes its editor";
    }

    Tmainf* frame = nullptr;
};

// What the chain leaves for the checks: the new prospect's and contract's numbers.
struct ChainRecord {
    QString zyh, htbh;
};

class SaleSteps : public DemoWalkThrough {
  protected:
    // The visible window of class T (payment processing opens as a window of its own).
    template <class T> T* shownWindow() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
        return nullptr;
    }

    QString prospectOf(const char* column, const QString& zyh) {
        return text(S("select %1 from jxs_gkjd where zyh = '%2'").arg(QLatin1String(column), zyh));
    }
    QString contractNo(const char* column, const QString& htbh) {
        return text(S("select %1 from xsht where htbh = '%2'").arg(QLatin1String(column), htbh));
    }

    // 交车 of the delivery list (出库处理) on its current contract: the handover dialog shows what is
    // given (the customer, the car), is filled in as a satisfied customer's and confirmed.
    void handOver(QWidget* list, const QStringList& shownInTheDialog) {
        dialogs().expectModal(QStringLiteral("htjcf"), [&](QDialog& d) {
            auto& h = static_cast<Thtjcf&>(d);
            QStringList shown;
            for (const QLineEdit* e : d.findChildren<QLineEdit*>())
                shown << e->text().trimmed();
            for (const QString& s : shownInTheDialog)
                EXPECT_TRUE(shown.contains(s)) << qPrintable(shown.join(QLatin1Char(',')));
            h.Edit6->setText(S("满意"));
            dialogs().expectAnswer(S("提示"), S("确认对该车进行交车操作吗？"), true);
            dialogs().expectInfo(S("所选车辆交车成功,相关的客户信息已经成功写入客户档案.      "));
            h.sure_spbtnClick();
        });
        press(list, "交车");
        EXPECT_EQ(dialogs().pending(), 0);
    }

    // 潜在客户管理 → 新建 → 来店客户: the editor filled as the operator does, the code lists chosen
    // from their drop-downs.
    void newProspect(ChainRecord& r) {
        clickTree(S("潜在客户管理"));
        auto* prospects = workForm<Tgkjdf>();
        ASSERT_TRUE(prospects);
        dialogs().expectModal(QStringLiteral("khlx_f"), [&](QDialog& chooser) {
            dialogs().expectModal(QStringLiteral("gkjdxjf"), [&](QDialog& d) {
                auto& editor = static_cast<Tgkjdxjf&>(d);
                editor.show();
                QApplication::processEvents();
                type(editor.control(QStringLiteral("khdw")), S("吴先生"));
                type(editor.control(QStringLiteral("lxr")), S("吴先生"));
                type(editor.control(QStringLiteral("lxdh")), QStringLiteral("17712340001"));
                type(editor.control(QStringLiteral("dz")), S("浙江省杭州市西湖区"));
                type(editor.control(QStringLiteral("clspd")), S("杭州"));
                type(editor.control(QStringLiteral("sxrs")), QStringLiteral("1"));
                type(editor.control(QStringLiteral("lfcs")), QStringLiteral("1"));
                type(editor.control(QStringLiteral("pjyq")),
                     S("客户想买一辆家用的紧凑型SUV比较关注油耗和空间预算十五万左右"));
                const std::pair<const char*, const char*> lists[] = {
                    {"zy", "IT/互联网"},  {"ytjz", "稳重"},
                    {"jtfs", "自驾"},     {"khlb", "B级"},
                    {"xxly", "网络媒体"}, {"gcyt", "家用"},
                    {"cx", "远澜S5"},     {"xh", "S5 1.5T 自动旗舰型"},
                    {"ys", "星河灰"},     {"gzd", "油耗"},
                    {"dzcx", "大众"},     {"nld", "30-40"},
                    {"stry", "朋友"},     {"jtcy", "三口之家"},
                    {"xg", "外向"},       {"zzdb", "商务休闲"},
                };
                for (const auto& [field, item] : lists)
                    choose(editor.control(QString::fromLatin1(field)), S(item));
                set(dm->cds_gkjdxj, "sj", S("否"));
                dialogs().expectInfo(S("客户信息保存成功。"));
                press(&editor, "保存");
                EXPECT_FALSE(editor.isVisible()) << "a saved prospect closes its editor";
            });
            ASSERT_TRUE(clickButton(&chooser, S("来店客户")));
        });
        press(prospects, "新建");
        EXPECT_EQ(dialogs().pending(), 0);
        r.zyh = text(S("select zyh from jxs_gkjd where khdw = '吴先生'"));
        ASSERT_EQ(r.zyh.size(), 10);
        EXPECT_EQ(prospectOf("czy", r.zyh), operatorName());
        EXPECT_EQ(prospectOf("zy", r.zyh), S("IT/互联网"));
    }

    static void set(ClientDataSet* ds, const char* field, const QString& value) {
        if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
        ds->FieldByName(QString::fromLatin1(field)).SetAsString(value);
    }

    // 潜在客户管理 → 打开 → 订单: the contract on the free S5 from the stock picker.
    void contract(ChainRecord& r) {
        orderFromProspect(r.zyh, [&](Txshtxjf& editor) {
            pickFreeVehicle(editor);
            completeAndSave(editor);
        });
        r.htbh = text(S("select htbh from xsht where gkjdh = '%1'").arg(r.zyh));
        ASSERT_EQ(r.htbh.size(), 10);
        EXPECT_EQ(contractNo("xsy", r.htbh), operatorName());
    }

    // 销售合同 → 未确认 → 打开 → 确认.
    void confirm(const ChainRecord& r) {
        clickTree(S("销售合同"));
        auto* contracts = workForm<Txshtf>();
        ASSERT_TRUE(contracts);
        contracts->setCurrentTab(Txshtf::All);
        press(contracts, "检索");
        contracts->setCurrentTab(Txshtf::Unconfirmed);
        ASSERT_TRUE(dm->cds_xsht->Locate(QStringLiteral("htbh"), r.htbh));
        dialogs().expectModal(QStringLiteral("xshtxjf"), [&](QDialog& editor) {
            dialogs().expectAnswer(S("提示"), S("订单确认后信息将不能修改,真的要确认吗？"), true);
            dialogs().expectInfo(S("订单信息确认成功。"));
            press(&editor, "确认");
        });
        press(contracts, "打开");
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(contractNo("zt", r.htbh), QStringLiteral("1"));
    }

    // A finance step of the tree: the chooser lists the contract, 打开 shows payment processing.
    Txskpf* payment(const char* step, const ChainRecord& r) {
        clickTree(S(step));
        auto* chooser = workForm<Thtxzf>();
        if (!chooser) return nullptr;
        EXPECT_EQ(chooser->windowTitle(), S(step));
        chooser->ComboBox3->setText(S("所有"));
        press(chooser, "检索");
        if (!dm->cds_xsht->Locate(QStringLiteral("htbh"), r.htbh)) {
            ADD_FAILURE() << step << ": the contract is not listed";
            return nullptr;
        }
        press(chooser, "打开");
        Txskpf* form = shownWindow<Txskpf>();
        EXPECT_NE(form, nullptr) << step;
        return form;
    }

    // 预收处理: the advance collected, then 收清 marks it; 结帐处理: 结帐; 开票处理: the invoice.
    void collectSettleInvoice(const ChainRecord& r) {
        Txskpf* form = payment("预收处理", r);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->ST->text(), S("未预收"));
        dialogs().expectQuestion(S("确认对此车进行收款？"), true);
        dialogs().expectInfo(S("收款信息保存成功。"));
        dialogs().expectQuestion(S("该车预收款已收完，是否将此车标记为\"已预收\"？"), false);
        press(form, "收款");
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_GT(text(S("select count(*) from htsk where htbh = '%1'").arg(r.htbh)).toInt(), 0);
        EXPECT_EQ(contractNo("qkje", r.htbh).toDouble(), 0);
        dialogs().expectQuestion(S("您确实要将此车标记为款项\"已预收\"吗？"), true);
        dialogs().expectInfo(S("该车已标记为\"已预收\"。"));
        press(form, "收清");
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(contractNo("cwzt", r.htbh), QStringLiteral("2"));

        form = payment("结帐处理", r);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->ST->text(), S("已预收"));
        dialogs().expectQuestion(S("您确实要将此车标记为款项\"已结帐\"吗？"), true);
        dialogs().expectInfo(S("该车已标记为\"已结帐\"。"));
        press(form, "结帐");
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(contractNo("cwzt", r.htbh), QStringLiteral("3"));

        form = payment("开票处理", r);
        ASSERT_TRUE(form);
        dialogs().expectModal(QStringLiteral("htkpdf"), [&](QDialog& d) {
            auto& invoice = static_cast<Thtkpdf&>(d);
            QTest::keyClicks(invoice.Edit1, QStringLiteral("fp2612w"));
            invoice.RadioButton1->click();
            dialogs().expectInfo(S("开票操作成功。"));
            invoice.sure_spbtn->run();
        });
        press(form, "开票");
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(contractNo("fph", r.htbh), QStringLiteral("FP2612W"));
        EXPECT_EQ(contractNo("zt", r.htbh), QStringLiteral("2"));
    }

    // 车辆入库 → 新建: a vehicle of the price list received, then accepted.
    void receive(const QString& vin) {
        clickTree(S("车辆入库"));
        auto* notes = workForm<Tclrkf>();
        ASSERT_TRUE(notes);
        const auto answerSave = [&] {
            dialogs().expectAnswer(S("提示！"), S("您确定保存该对入库单吗？"), true);
        };
        dialogs().expectModal(QStringLiteral("rkdxjf"), [&](QDialog& d) {
            auto& e = static_cast<Trkdxjf&>(d);
            e.FormShow();
            const QList<QTreeWidgetItem*> series = e.TreeView1->findItems(S("远澜S5"), Qt::MatchExactly);
            ASSERT_EQ(series.size(), 1);
            e.listConfigurations(series[0]);
            ASSERT_TRUE(dm->cds_pub->Locate(QStringLiteral("wlh"), S("YLS5015TAT26HHXWHT")));
            e.addFromConfiguration();
            auto* dph = qobject_cast<QLineEdit*>(e.control(QStringLiteral("dph")));
            ASSERT_NE(dph, nullptr);
            dph->clear();
            QTest::keyClicks(dph, vin);
            set(e.cds_rknr, "fdjh", QStringLiteral("E900001"));
            set(e.cds_rknr, "hgzh", QStringLiteral("H900001"));
            e.cds_rknr->Post();
            answerSave();
            dialogs().expectInfo(S("   入库单保存成功！  "));
            e.SaveAction->run();
        });
        press(notes, "新建");
        EXPECT_EQ(dialogs().pending(), 0);
        const QString note = text(S("select zyh from jxsrknr where dph = '%1'").arg(vin));
        ASSERT_FALSE(note.isEmpty());
        ASSERT_TRUE(notes->cds_rkd->Locate(QStringLiteral("zyh"), note));
        dialogs().expectModal(QStringLiteral("rkdxjf"), [&](QDialog& d) {
            auto& e = static_cast<Trkdxjf&>(d);
            e.FormShow();
            dialogs().expectAnswer(S("提示"), S("是否要对所有车辆进行验收？"), true);
            e.AcceptAllAction->run();
            answerSave();
            dialogs().expectInfo(S("   入库单保存成功！  "));
            e.SaveAction->run();
        });
        press(notes, "打开");
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(text(S("select zt from jxs_clkc where dph = '%1'").arg(vin)), QStringLiteral("0"));
    }

    // 库存管理 → 移库 to the outlet 城西展厅; 移库管理 → 打开 → 审核, again → 确认.
    void move(const QString& vin) {
        clickTree(S("库存管理"));
        auto* stock = workForm<Tkcglf>();
        ASSERT_TRUE(stock);
        stock->search_btnClick();
        ASSERT_TRUE(dm->cds_kcgl->Locate(QStringLiteral("dph"), vin));
        dialogs().expectModal(QStringLiteral("kcykf"), [&](QDialog& d) {
            auto& m = static_cast<Tkcykf&>(d);
            m.FormShow();
            m.OutletChosen(S("城西展厅"));
            set(dm->cds_ykgl, "xkw", QStringLiteral("D-09"));
            dialogs().expectInfo(S("该移库纪录保存成功。"));
            m.tb_btnClick();
        });
        press(stock, "移库");
        EXPECT_EQ(dialogs().pending(), 0);
        const QString zyh = text(S("select zyh from ykjl where dph = '%1'").arg(vin));
        ASSERT_EQ(zyh.size(), 10);

        clickTree(S("移库管理"));
        auto* moves = workForm<Tykglf>();
        ASSERT_TRUE(moves);
        moves->ksrq->clearDate();
        press(moves, "检索");
        const struct {
            const char* button;
            const char* done;
        } steps[] = {{"审核", "该移库纪录审核成功。"}, {"确认", "该移库纪录确认成功。"}};
        for (const auto& step : steps) {
            ASSERT_TRUE(dm->cds_ykgl->Locate(QStringLiteral("zyh"), zyh)) << step.button;
            dialogs().expectModal(QStringLiteral("kcykf"), [&](QDialog& d) {
                auto& m = static_cast<Tkcykf&>(d);
                m.FormShow();
                dialogs().expectInfo(S(step.done));
                ASSERT_TRUE(clickButton(&m, S(step.button))) << step.button;
            });
            press(moves, "打开");
            EXPECT_EQ(dialogs().pending(), 0) << step.button;
        }
        EXPECT_EQ(text(S("select zt from ykjl where zyh = '%1'").arg(zyh)), QStringLiteral("3"));
        EXPECT_EQ(text(S("select kw from jxs_clkc where dph = '%1'").arg(vin)), QStringLiteral("D-09"));
        EXPECT_EQ(text(S("select fgsh from jxs_clkc where dph = '%1'").arg(vin)), QStringLiteral("10000101"));
    }
};

} // namespace tarvik::testing
