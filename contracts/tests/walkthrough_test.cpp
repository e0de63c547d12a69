// The demo through the real main window on the demo database, as the operator meets it. The
// administrator's day with one contract: from the function tree to the prospect audit and the
// prospect list, the prospect editor's 订单, the contract editor with a stock vehicle from the
// picker, the save, and from the contract list the confirmation and its revocation. The whole sale
// chain as each demo login (a new prospect, its audit, the contract, its confirmation, the
// collection, 收清, 结帐, the invoice, a vehicle received and moved), where any refusal fails. Every
// list of the trees shows as many rows as its count says, and every function whose form is built
// opens it. Each step is taken with the controls the operator uses: tree nodes clicked, tool bar
// buttons triggered, drop-downs opened and chosen, text typed.
#include "app/allforms.h"
#include "buildpaths.h"
#include "contracts/tests/walkthroughfixture.h"
#include "core/dispatch.h"
#include "core/functiontree.h"
#include "core/publogin.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

TEST_F(DemoWalkThrough, FromAProspectToAContractConfirmedAndRevoked) {
    // 1. 潜在客户审核: the prospect is audited, so that a contract may be drawn up for it.
    ASSERT_NO_FATAL_FAILURE(auditProspect(S(kProspect)));

    // 2. 潜在客户管理: the prospect opened, 订单 draws up its contract.
    orderFromProspect(S(kProspect), [&](Txshtxjf& editor) {
        EXPECT_EQ(editor.EditorMode, QStringLiteral("new"));
        ClientDataSet* c = dm->cds_xsht;
        EXPECT_EQ(c->FieldByName(QStringLiteral("yhmc")).AsString().trimmed(), S("周先生"));
        EXPECT_EQ(c->FieldByName(QStringLiteral("gkjdh")).AsString().trimmed(), S(kProspect));
        EXPECT_TRUE(editor.xcRadio->isChecked());
        pickFreeVehicle(editor, [](QDialog& picker) {
            EXPECT_EQ(picker.windowTitle(), S("库存车辆"));
            EXPECT_FALSE(dm->cds_kc->FieldByName(QStringLiteral("kl")).AsString().isEmpty());
            if (qEnvironmentVariableIsSet("TARVIK_SCREENSHOTS"))
                picker.grab().save(qEnvironmentVariable("TARVIK_SCREENSHOTS") + QStringLiteral("/kcf.png"));
        });
        EXPECT_EQ(c->FieldByName(QStringLiteral("dph")).AsString().trimmed(), S(kFreeVehicle));
        EXPECT_DOUBLE_EQ(c->FieldByName(QStringLiteral("ck")).AsFloat(), 159800);
        EXPECT_DOUBLE_EQ(c->FieldByName(QStringLiteral("ygck")).AsFloat(), 159800);
        completeAndSave(editor, [&] {
            EXPECT_DOUBLE_EQ(c->FieldByName(QStringLiteral("ygzje")).AsFloat(), 159800 + 950);
            if (qEnvironmentVariableIsSet("TARVIK_SCREENSHOTS")) {
                editor.resize(1280, 1000);
                QApplication::processEvents();
                editor.grab().save(qEnvironmentVariable("TARVIK_SCREENSHOTS") +
                                   QStringLiteral("/xshtxj.png"));
            }
        });
    });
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

// ---------------------------------------------------------------- the sale chain as each login

class SaleChain : public SaleSteps, public ::testing::WithParamInterface<const char*> {
  protected:
    LoginAs loginAs() const override {
        LoginAs who;
        who.op = QString::fromUtf8(GetParam());
        if (who.op != QStringLiteral("管理员")) who.password = QStringLiteral("123456");
        return who;
    }
};

TEST_P(SaleChain, FromANewProspectToTheInvoiceAndAVehicleReceivedAndMoved) {
    ChainRecord r;
    ASSERT_NO_FATAL_FAILURE(newProspect(r));
    if (operatorName() == S("张伟")) {
        // The consultant sells; the audit of his prospect is the manager's, from her workstation.
        EXPECT_TRUE(
            frame->yw_tv->findItems(S("潜在客户审核"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
        client().server().exec(
            S("update jxs_gkjd set qrr = '李娜', qrsj = '20261217100000' where zyh = '%1'").arg(r.zyh));
    } else {
        ASSERT_NO_FATAL_FAILURE(auditProspect(r.zyh));
    }
    ASSERT_NO_FATAL_FAILURE(contract(r));
    ASSERT_NO_FATAL_FAILURE(confirm(r));
    ASSERT_NO_FATAL_FAILURE(collectSettleInvoice(r));
    EXPECT_EQ(prospectOf("zhjg", r.zyh), S("已成交"));
    ASSERT_NO_FATAL_FAILURE(receive(QStringLiteral("LYLS5CA26TK000901")));
    ASSERT_NO_FATAL_FAILURE(move(QStringLiteral("LYLS5CA26TK000901")));
}

INSTANTIATE_TEST_SUITE_P(DemoLogins, SaleChain, ::testing::Values("管理员", "李娜", "张伟"));

// ---------------------------------------------------------------- every function of the trees

// The leaves of a tree, in tree order.
QList<QTreeWidgetItem*> leaves(QTreeWidget* tree) {
    QList<QTreeWidgetItem*> out;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->childCount() == 0) out << *it;
    return out;
}

// "共检索到【 8 】份…", "共计[ 2 ]份订单", "共检索到<9>条数据": the count a list shows, -1 when none.
int shownCount(const QWidget* form) {
    static const QRegularExpression count(
        QStringLiteral("(?:共检索到|共计)\\s*[【<\\[]\\s*(\\d+)\\s*[】>\\]]"));
    for (const QLabel* label : form->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(form)) continue;
        const QRegularExpressionMatch m = count.match(label->text());
        if (m.hasMatch()) return m.captured(1).toInt();
    }
    return -1;
}

TEST_F(DemoWalkThrough, EveryListOfTheTreesShowsTheRowsItCounts) {
    RegisterAllForms();
    dialogs().setLenient(true); // the forms' own boxes are not this test's business
    int checked = 0;
    for (QTreeWidgetItem* leaf : leaves(frame->yw_tv)) {
        const QString code = NodeData(leaf).FunctionCode;
        const FunctionCodeRow* row = FindFunctionCode(code);
        // Only the functions that open a work form of the main window.
        if (!row || !row->formClass || !Forms().contains(QString::fromUtf8(row->formClass))) continue;
        if (row->special != DispatchSpecial::None && row->special != DispatchSpecial::ContractChooser &&
            row->special != DispatchSpecial::StockModeAfter &&
            row->special != DispatchSpecial::StockModeFirst)
            continue;
        SCOPED_TRACE(leaf->text(0).toStdString());
        frame->yw_tv->setCurrentItem(leaf);
        frame->TreeClick(frame->yw_tv);
        // The forms closed on the way go as the event loop would take them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        WorkForm* form = frame->activeForm();
        if (!form) continue;
        const int counted = shownCount(form);
        if (counted < 0) continue;
        QStringList rows;
        for (const DataGrid* grid : form->findChildren<DataGrid*>())
            if (grid->isVisibleTo(form) && grid->model()) rows << QString::number(grid->model()->rowCount());
        EXPECT_TRUE(rows.contains(QString::number(counted)))
            << "counted " << counted << ", the grids hold " << rows.join(QLatin1Char(',')).toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 5);
}

// The lists that share one dataset with the list opened before them.
TEST_F(DemoWalkThrough, AListOpenedInPlaceOfAnotherOnTheSameDataKeepsItsRows) {
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"潜在客户管理", "潜在客户审核"}, {"潜在客户审核", "潜在客户管理"}, {"销售合同", "预收处理"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        clickTree(S(c.before));
        if (WorkForm* first = frame->activeForm())
            if (auto* list = qobject_cast<ListForm*>(first)) press(list, "检索");
        clickTree(S(c.after));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        WorkForm* form = frame->activeForm();
        ASSERT_NE(form, nullptr);
        if (auto* list = qobject_cast<ListForm*>(form); list && shownCount(form) < 0) press(list, "检索");
        const int counted = shownCount(form);
        ASSERT_GT(counted, 0);
        int rows = -1;
        for (const DataGrid* grid : form->findChildren<DataGrid*>())
            if (grid->isVisibleTo(form)) rows = std::max(rows, grid->model()->rowCount());
        EXPECT_EQ(rows, counted);
    }
}

// The form classes that the sources of the client define (a class "T…" deriving from another).
QSet<QString> builtFormClasses() {
    QSet<QString> out;
    static const QRegularExpression declared(QStringLiteral("^class (T\\w+)\\b[^;{]*:\\s*public"),
                                             QRegularExpression::MultilineOption);
    for (const char* folder :
         {"administration", "core", "prospects", "contracts", "stock", "pricing", "schemaupgrade"}) {
        QDirIterator it(QStringLiteral(TARVIK_SOURCE_DIR "/") + QLatin1String(folder),
                        {QStringLiteral("*.h")}, QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly)) continue;
            const QString text = QString::fromUtf8(f.readAll());
            for (auto m = declared.globalMatch(text); m.hasNext();)
                out << m.next().captured(1);
        }
    }
    return out;
}

TEST(FunctionForms, EveryBuiltFormOfAFunctionIsRegistered) {
    FormRegistry registry;
    SetFormRegistry(&registry);
    RegisterAllForms();
    const QSet<QString> built = builtFormClasses();
    EXPECT_TRUE(built.contains(QStringLiteral("Txtszf")) && built.contains(QStringLiteral("Tgkjdf")))
        << "the sources were read";
    QStringList missing;
    for (const FunctionCodeRow& row : FunctionCodeTable())
        for (const char* cls : {row.formClass, row.secondClass})
            if (cls && built.contains(QString::fromUtf8(cls)) && !Forms().contains(QString::fromUtf8(cls)))
                missing << QString::fromUtf8(row.code) + QLatin1Char(' ') + QString::fromUtf8(cls);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(", ")).toStdString();
    SetFormRegistry(nullptr);
}

TEST_F(DemoWalkThrough, EveryRegisteredFormOfAFunctionIsInTheAdministratorsTrees) {
    RegisterAllForms();
    QSet<QString> inTrees;
    for (QTreeWidget* tree : {frame->yw_tv, frame->bb_tv, frame->xt_tv})
        for (QTreeWidgetItem* leaf : leaves(tree))
            inTrees << NodeData(leaf).FunctionCode.toUpper();
    QSet<QString> reachable, registered;
    for (const FunctionCodeRow& row : FunctionCodeTable()) {
        if (!row.formClass || !Forms().contains(QString::fromUtf8(row.formClass))) continue;
        registered << QString::fromUtf8(row.formClass);
        if (inTrees.contains(QString::fromUtf8(row.code))) reachable << QString::fromUtf8(row.formClass);
    }
    QStringList unreachable = (registered - reachable).values();
    unreachable.sort();
    EXPECT_TRUE(unreachable.isEmpty()) << unreachable.join(QStringLiteral(", ")).toStdString();
}

TEST_F(DemoWalkThrough, CompanyProfileAndSystemSettingsOpenFromTheSystemTree) {
    RegisterAllForms();
    const auto clickSystem = [&](const char* caption) {
        const QList<QTreeWidgetItem*> found =
            frame->xt_tv->findItems(S(caption), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << caption;
        frame->xt_tv->setCurrentItem(found.first());
        frame->TreeClick(frame->xt_tv);
    };
    // Deployment types 1 and 2 keep their own profile: the editable window; type 3 the read-only one.
    for (const char* kind : {"1", "2"}) {
        SCOPED_TRACE(kind);
        DeployKind = QString::fromLatin1(kind);
        clickSystem("单位概况");
        EXPECT_EQ(dialogs().pending(), 0);
        QWidget* profile = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (FormClassName(w) == QLatin1String("Tdwgkf_d") && w->isVisible()) profile = w;
        ASSERT_NE(profile, nullptr);
        profile->close();
    }
    DeployKind = QStringLiteral("3");
    clickSystem("单位概况");
    EXPECT_EQ(dialogs().pending(), 0);
    ASSERT_NE(frame->activeForm(), nullptr);
    EXPECT_EQ(FormClassName(frame->activeForm()), QStringLiteral("Tdwgkf"));
    clickSystem("系统设置");
    QWidget* settings = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (FormClassName(w) == QLatin1String("Txtszf") && w->isVisible()) settings = w;
    ASSERT_NE(settings, nullptr);
    settings->close();
}

} // namespace
