#include "app/allforms.h"
#include "core/czlc.h"
#include "core/datam.h"
#include "core/dispatch.h"
#include "core/functiontree.h"
#include "core/login.h"
#include "core/mainf.h"
#include "core/pub.h"
#include "core/publogin.h"
#include "core/pubmodes.h"
#include "core/sharedroutines.h"
#include "core/tests/mainwindowfixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTreeWidget>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Stand-ins for the work forms and dialogs of the table; the form name follows the house rule
// ("Tjpdd_f" -> "jpdd_f").
struct Handed {
    QString code, argument;
    int shownAgain = 0;
};

class FakeWorkForm : public WorkForm, public DispatchTarget {
  public:
    explicit FakeWorkForm(const QString& cls) { setObjectName(cls.mid(1).toLower()); }
    void DispatchArgument(const QString& code, const QString& argument) override {
        handed = {code, argument, 0};
    }
    void FormShowAgain() override { ++handed.shownAgain; }
    Handed handed;
};

class FakeDialog : public QDialog, public DispatchTarget {
  public:
    explicit FakeDialog(const QString& cls) {
        setObjectName(cls.mid(1).toLower());
        setProperty("formClass", cls);
    }
    void DispatchArgument(const QString& code, const QString& argument) override {
        handed = {code, argument, 0};
    }
    Handed handed;
};

const QStringList kDialogClasses = {"Tsapf", "Txgmmf", "Tfdx", "Taboutf"};

// Every subsystem's rows, added as the client's start adds them with its forms, the forms themselves
// into a registry of their own: the tests' registry holds the stand-ins alone.
void addEveryFunctionCode() {
    FormRegistry forms;
    SetFormRegistry(&forms);
    RegisterAllForms();
    SetFormRegistry(nullptr);
}

// Every class of the table registered (the navigation picture is the real one).
void registerEverything(FormRegistry& registry) {
    registry.add("Tczlcf", [] { return new Tczlcf; });
    registry.add("Tsentinel", [] { return new FakeWorkForm("Tsentinel"); });
    for (const FunctionCodeRow& row : FunctionCodeTable())
        for (const char* c : {row.formClass, row.secondClass}) {
            if (!c) continue;
            const QString cls = QString::fromLatin1(c);
            if (kDialogClasses.contains(cls))
                registry.add(cls, [cls] { return new FakeDialog(cls); });
            else
                registry.add(cls, [cls] { return new FakeWorkForm(cls); });
        }
}

class Dispatch : public MainWindowFixture {
  protected:
    Dispatch() { addEveryFunctionCode(); }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<FakeDialog*>(w)) delete w;
        MainWindowFixture::TearDown();
    }
    // The navigation picture and one other work form that a dispatch may close.
    void withSentinel() {
        for (WorkForm* f : frame_->workForms())
            if (!f->keepOpen()) f->subWindow()->close();
        frame_->showForm(frame_->dispatcher().OpenChildForm("Tsentinel", false));
        ASSERT_EQ(openClasses(), QStringList({"Tczlcf", "Tsentinel"}));
    }
    FakeWorkForm* active() const { return dynamic_cast<FakeWorkForm*>(frame_->activeForm()); }
    FakeDialog* dialogShown(const QString& cls) const {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<FakeDialog*>(w); d && FormClassName(d) == cls && d->isVisible())
                return d;
        return nullptr;
    }
};

const QString kRefused = QStringLiteral("对不起，您没有该功能的操作权限。   ");
const QString kPositionRefused = QStringLiteral("您的权限不足，请与管理员联系！");

} // namespace

TEST(DispatchTable, VocabularyOfTheCatalogue) {
    addEveryFunctionCode();
    const QVector<FunctionCodeRow>& table = FunctionCodeTable();
    EXPECT_EQ(table.size(), 164);
    QSet<QString> codes;
    for (const FunctionCodeRow& row : table) {
        EXPECT_EQ(QString::fromLatin1(row.code), QString::fromLatin1(row.code).toUpper());
        codes.insert(QString::fromLatin1(row.code));
        EXPECT_FALSE(row.rightCode && row.position) << row.code;
    }
    EXPECT_EQ(codes.size(), 164); // the first equal row applies: no code stands twice
    EXPECT_STREQ(FindFunctionCode("gkjd")->formClass, "Tgkjdf");
    EXPECT_EQ(FindFunctionCode("NONE"), nullptr);
    EXPECT_STREQ(FindFunctionCode("WLKL")->rightCode, "B010)");
    EXPECT_STREQ(FindFunctionCode("JPDH")->rightCode, FindFunctionCode("KHZCF")->rightCode);
}

// Every row of the table for the administrator (rights text "1111": positions 4 pass, 14, 138 and
// 140 refuse), each dispatched in lower case after a work form that the usual rows close.
TEST_F(Dispatch, EveryRowForTheAdministrator) {
    registerEverything(registry_);
    Tmainf& w = shown("管理员");
    ts_.exec("insert into wx_session (fwzh, czymc, fwzjc, czydm, zt, bbsqx) values ('X', 'Y', 'Z', '9', '0', "
             "'000')");
    ASSERT_EQ(loginf->OrderEntryMode, "1");
    for (const FunctionCodeRow& row : FunctionCodeTable()) {
        const QString code = QString::fromLatin1(row.code);
        const QString cls = QString::fromLatin1(row.formClass);
        SCOPED_TRACE(code.toStdString());
        withSentinel();
        dialogs_.clear();
        w.CurrentFunctionCode.clear();
        StockFormMode.clear();
        AccessoryOrderKind.clear();

        const bool positionRefused = row.position > 0 && OperatorRights.mid(row.position - 1, 1) != "1";
        switch (row.special) {
        case DispatchSpecial::OrderEntry:
            dialogs_.expectModal("sapf", [](QDialog& d) { d.accept(); });
            break;
        case DispatchSpecial::AfterSales:
            dialogs_.expect(ApplicationTitle(), "找不到售后系统有关程序！      ");
            break;
        case DispatchSpecial::Upgrade:
            dialogs_.expectAnswer(
                "警告", "您当前使用的版本为<1.14.0811.01>，已经是最新版本，需要重新升级吗？", false);
            break;
        case DispatchSpecial::SendSms:
            dialogs_.expectModal("fdx", [](QDialog& d) {
                EXPECT_EQ(static_cast<FakeDialog&>(d).handed.argument, "D001");
                d.reject();
            });
            break;
        case DispatchSpecial::CloseMain:
            dialogs_.expectAnswer("提示！", "您确定要退出本系统吗？", false);
            break;
        default:
            if (positionRefused) dialogs_.expect("提示", kPositionRefused);
        }

        w.OpenChild(code.toLower());

        EXPECT_EQ(w.CurrentFunctionCode, code);
        EXPECT_TRUE(w.mdiArea()->updatesEnabled());
        EXPECT_EQ(dialogs_.pending(), 0);
        const QStringList stays = {"Tczlcf", "Tsentinel"};
        if (positionRefused) {
            EXPECT_EQ(openClasses(), stays);
            continue;
        }
        switch (row.special) {
        case DispatchSpecial::None:
        case DispatchSpecial::StockModeFirst:
        case DispatchSpecial::StockModeAfter:
        case DispatchSpecial::AccessoryKind:
        case DispatchSpecial::OrderPlanItem:
        case DispatchSpecial::ContractChooser:
        case DispatchSpecial::DealerPhotos:
        case DispatchSpecial::FreezePainting:
        case DispatchSpecial::Forum:
        case DispatchSpecial::CompanyProfile: // deployment "3": the work form
            EXPECT_EQ(openClasses(), QStringList({"Tczlcf", cls}));
            ASSERT_NE(active(), nullptr);
            EXPECT_EQ(FormClassName(active()), cls);
            break;
        case DispatchSpecial::KeepOthers:
            if (kDialogClasses.contains(cls)) {
                EXPECT_NE(dialogShown(cls), nullptr);
                EXPECT_EQ(openClasses(), stays);
            } else {
                EXPECT_EQ(openClasses(), QStringList({"Tczlcf", "Tsentinel", cls}));
            }
            break;
        case DispatchSpecial::ChangePassword:
            EXPECT_EQ(openClasses(), QStringList({"Tczlcf"}));
            EXPECT_NE(dialogShown(cls), nullptr); // not modal: it stays shown
            break;
        case DispatchSpecial::SendSms:
            EXPECT_EQ(openClasses(), QStringList({"Tczlcf"}));
            break;
        case DispatchSpecial::OrderEntry:
        case DispatchSpecial::AfterSales:
        case DispatchSpecial::Nothing:
        case DispatchSpecial::Upgrade:
        case DispatchSpecial::CloseMain:
            EXPECT_EQ(openClasses(), stays);
            break;
        }
        switch (row.special) {
        case DispatchSpecial::StockModeFirst:
        case DispatchSpecial::StockModeAfter:
            EXPECT_EQ(StockFormMode, QString::fromLatin1(row.argument));
            break;
        case DispatchSpecial::AccessoryKind:
            EXPECT_EQ(AccessoryOrderKind, QString::fromLatin1(row.argument));
            break;
        case DispatchSpecial::OrderPlanItem:
            EXPECT_EQ(active()->handed.argument, QString::fromLatin1(row.argument));
            break;
        case DispatchSpecial::ContractChooser:
            EXPECT_EQ(active()->windowTitle(), QString::fromUtf8(row.argument));
            EXPECT_EQ(active()->handed.shownAgain, 1);
            EXPECT_FALSE(dm->cds_xsht->Active());
            break;
        case DispatchSpecial::DealerPhotos:
            EXPECT_TRUE(dm->fwzzp_cds->Active());
            break;
        case DispatchSpecial::Forum:
            EXPECT_EQ(active()->handed.argument, ServerWebUrl("/xsbbs/index.asp?dm=0001"));
            // The operator's own row is made; another dealer's row stays as it was.
            EXPECT_EQ(ts_.scalar("select czymc || fwzh || fwzjc || czydm || zt || bbsqx from wx_session "
                                 "where fwzh = 'D001'")
                          .toString(),
                      "管理员D001演示经销商00011111");
            EXPECT_EQ(ts_.scalar("select czymc || fwzh || fwzjc || czydm || zt || bbsqx from wx_session "
                                 "where fwzh = 'X'")
                          .toString(),
                      "YXZ90000");
            break;
        default:
            break;
        }
    }
}

// A limited operator: every row with a right code refuses with the rights message and keeps the
// workspace; position rows give their own warning.
TEST_F(Dispatch, RefusalsOfEveryCheckedRow) {
    registerEverything(registry_);
    Tmainf& w = shown("李四", "一号店"); // rights text "1100", no right codes
    for (const FunctionCodeRow& row : FunctionCodeTable()) {
        if (!row.rightCode && !row.position) continue;
        const QString code = QString::fromLatin1(row.code);
        SCOPED_TRACE(code.toStdString());
        withSentinel();
        dialogs_.clear();
        AccessoryOrderKind.clear();
        if (row.rightCode)
            dialogs_.expectError(kRefused);
        else
            dialogs_.expect("提示", kPositionRefused);
        w.OpenChild(code);
        EXPECT_EQ(dialogs_.pending(), 0);
        EXPECT_EQ(w.CurrentFunctionCode, code); // a refused code still becomes current
        EXPECT_EQ(openClasses(), QStringList({"Tczlcf", "Tsentinel"}));
        EXPECT_TRUE(w.mdiArea()->updatesEnabled());
        // the kind of accessory order is set before the check
        EXPECT_EQ(AccessoryOrderKind, row.special == DispatchSpecial::AccessoryKind
                                          ? QString::fromLatin1(row.argument)
                                          : QString());
    }
}

// Nothing registered: every row that would open a form says so once and opens nothing.
TEST_F(Dispatch, UnbuiltFormsSaySo) {
    Tmainf& w = shown("管理员");
    registry_.add("Tsentinel", [] { return new FakeWorkForm("Tsentinel"); });
    for (const FunctionCodeRow& row : FunctionCodeTable()) {
        if (!row.formClass || row.position > 4 || row.special == DispatchSpecial::OrderEntry) continue;
        const QString code = QString::fromLatin1(row.code);
        SCOPED_TRACE(code.toStdString());
        withSentinel();
        dialogs_.clear();
        dialogs_.expectInfo("该功能尚未提供。");
        if (row.special == DispatchSpecial::SendSms || row.special == DispatchSpecial::ChangePassword) {
            w.OpenChild(code);
            EXPECT_EQ(openClasses(), QStringList({"Tczlcf"})); // the picture came back first
        } else {
            w.OpenChild(code);
            EXPECT_EQ(openClasses(), QStringList({"Tczlcf", "Tsentinel"}));
        }
        EXPECT_EQ(dialogs_.pending(), 0);
        EXPECT_EQ(dialogs_.boxes().size(), 1);
    }
    // a code without a row opens nothing and shows nothing
    dialogs_.clear();
    w.OpenChild("nosuch");
    EXPECT_EQ(w.CurrentFunctionCode, "NOSUCH");
    EXPECT_TRUE(dialogs_.boxes().isEmpty());
}

TEST_F(Dispatch, OneInstancePerClassAndClosingTheOthers) {
    registerEverything(registry_);
    Tmainf& w = shown("管理员");
    w.OpenChild("GKJD");
    WorkForm* prospects = w.activeForm();
    w.OpenChild("XTSZ"); // opened beside
    EXPECT_EQ(openClasses(), QStringList({"Tczlcf", "Tgkjdf", "Txtszf"}));
    w.OpenChild("GKJD");
    EXPECT_EQ(w.activeForm(), prospects); // reused, keeps its state
    EXPECT_EQ(openClasses(), QStringList({"Tczlcf", "Tgkjdf"}));
    // two codes of one form share the instance
    w.OpenChild("YCJH");
    WorkForm* plans = w.activeForm();
    w.OpenChild("YQRJH");
    EXPECT_EQ(w.activeForm(), plans);
    EXPECT_EQ(static_cast<FakeWorkForm*>(plans)->handed.argument, "2");
    // a new accessory order starts with its new kind: the open order form is closed first
    w.OpenChild("JPDH");
    QPointer<WorkForm> order = w.activeForm();
    w.OpenChild("YHPDH");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(order.isNull());
    EXPECT_EQ(AccessoryOrderKind, "3");
    // the second order-entry mode opens a new order list beside the others
    loginf->OrderEntryMode = "0";
    w.OpenChild("ZFCJH");
    w.OpenChild("ZFCJH");
    EXPECT_EQ(openClasses(), QStringList({"Tczlcf", "Tjpdd_f", "Tddmlf", "Tddmlf"}));
    loginf->OrderEntryMode = "";
    w.OpenChild("ZFCJH");
    EXPECT_EQ(openClasses().size(), 4);
    // the company profile of deployments "1" and "2" opens beside the others
    DeployKind = "2";
    w.OpenChild("DWGK");
    EXPECT_EQ(openClasses(), QStringList({"Tczlcf", "Tjpdd_f", "Tddmlf", "Tddmlf", "Tdwgkf_d"}));
}

TEST_F(Dispatch, NavigationPictureHotSpots) {
    registerEverything(registry_);
    Tmainf& w = shown("管理员");
    auto* picture = w.dispatcher().OpenChildForm("Tczlcf", false);
    auto* nav = qobject_cast<Tczlcf*>(picture);
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(nav->windowTitle(), "系统导航");
    const struct {
        const char* spot;
        const char* code;
        const char* form;
    } cases[] = {{"Image2", "GKJD", "Tgkjdf"}, {"Image3", "XSHT", "Txshtf"}, {"Image4", "YSCL", "Thtxzf"},
                 {"Image5", "KPCL", "Thtxzf"}, {"Image6", "CKCL", "Tckclf"}, {"Image7", "CKCL", "Tckclf"},
                 {"Image8", "KHDA", "Tkhdaf"}, {"Image9", "KHHF", "Tkhhf_f"}};
    ASSERT_EQ(nav->HotSpots.size(), 8);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spot);
        auto* spot = nav->findChild<QWidget*>(c.spot);
        ASSERT_NE(spot, nullptr);
        w.function_pc->setCurrentIndex(2);
        QTest::mouseClick(spot, Qt::LeftButton);
        EXPECT_EQ(w.function_pc->currentIndex(), 0);
        EXPECT_EQ(w.CurrentFunctionCode, c.code);
        EXPECT_EQ(openClasses(), QStringList({"Tczlcf", c.form}));
        if (QTreeWidgetItem* node = w.yw_tv->currentItem()) {
            EXPECT_EQ(NodeData(node).FunctionCode, c.code);
        }
    }
    // outside the hot spots nothing happens
    w.CurrentFunctionCode.clear();
    QTest::mouseClick(nav, Qt::LeftButton, {}, QPoint(800, 300));
    EXPECT_EQ(w.CurrentFunctionCode, "");
    EXPECT_EQ(nav->Picture.size(), QSize(833, 622));
}

// The navigation picture is drawn when its form is first painted, after the main window is shown: then
// it is the sales process drawing, at its size, and it stays the same one afterwards.
TEST_F(Dispatch, NavigationPictureIsDrawnAtItsFirstPaint) {
    registerEverything(registry_);
    Tmainf& w = shown("管理员");
    auto* nav = qobject_cast<Tczlcf*>(w.dispatcher().OpenChildForm("Tczlcf", false));
    ASSERT_NE(nav, nullptr);
    const QImage drawing = DrawSalesProcessPicture().toImage();
    nav->grab();
    EXPECT_EQ(nav->Picture.size(), QSize(833, 622));
    EXPECT_EQ(nav->Picture.toImage(), drawing);
    const qint64 first = nav->Picture.cacheKey();
    nav->grab();
    EXPECT_EQ(nav->Picture.cacheKey(), first);
}

// The menus of promotion, the network and the notices: each item opens its form by name beside the
// other work forms, shows an open one again, and answers the plain message for a form not built.
TEST_F(Dispatch, NetworkMenusOpenTheirFormsByNameBesideTheOthers) {
    registerEverything(registry_);
    for (const char* cls : {"Txzcxmlf", "Tfgsf"})
        registry_.add(cls, [cls] { return new FakeWorkForm(QString::fromLatin1(cls)); });
    Tmainf& w = shown("李四", "一号店"); // no right codes: the menu checks none
    QStringList opened, notBuilt;
    for (QAction* bar : w.menuBar()->actions()) {
        if (!QStringList({"市场推广", "网点管理", "通知培训"}).contains(bar->text())) continue;
        for (QAction* item : bar->menu()->actions()) {
            if (item->isSeparator() || item->text() == QStringLiteral("发送短信")) continue;
            SCOPED_TRACE(item->text().toStdString());
            withSentinel();
            dialogs_.clear();
            dm->fwzzp_cds->Close();
            const int before = int(w.workForms().size());
            const bool built = registry_.contains("T" + QString::fromLatin1(item->objectName().toLatin1()));
            if (!built) dialogs_.expectInfo("该功能尚未提供。");
            if (item->text() == QStringLiteral("商家照片")) {
                item->trigger();
                EXPECT_TRUE(dm->fwzzp_cds->Active()) << "the dealer's photo row is read first";
            } else {
                item->trigger();
            }
            EXPECT_EQ(dialogs_.pending(), 0);
            if (!built) {
                notBuilt << item->text();
                EXPECT_EQ(int(w.workForms().size()), before);
                continue;
            }
            opened << item->text();
            EXPECT_EQ(openClasses().mid(0, 2), QStringList({"Tczlcf", "Tsentinel"})) << "the others stay open";
            WorkForm* form = w.activeForm();
            item->trigger();
            EXPECT_EQ(w.activeForm(), form) << "an open form is shown again";
            EXPECT_EQ(int(w.workForms().size()), before + 1);
        }
    }
    EXPECT_EQ(opened, QStringList({"促销活动计划", "Corvel车·Velisto专区", "额度内广告计划", "终端专项推广", "开业支持推广",
                                   "广告成本分析", "广告质量评估", "场地设备", "商家照片", "销售网点", "销售员",
                                   "二级网点申请", "市场分析报告", "员工", "通知公告", "函件信息", "培训申请", "培训通知",
                                   "文件下载", "项目管理"}));
    EXPECT_EQ(notBuilt, QStringList({"远程服务快车专区"}));
}

// "发送短信" of the menu: the text-message dialog, modal, on the dealer's account, with no right
// check and no other form closed.
TEST_F(Dispatch, SendTextFromTheMenu) {
    registerEverything(registry_);
    Tmainf& w = shown("李四", "一号店");
    withSentinel();
    QAction* send = nullptr;
    for (QAction* bar : w.menuBar()->actions())
        if (bar->menu())
            for (QAction* item : bar->menu()->actions())
                if (item->text() == QStringLiteral("发送短信")) send = item;
    ASSERT_NE(send, nullptr);
    dialogs_.expectModal("fdx", [](QDialog& d) {
        EXPECT_EQ(static_cast<FakeDialog&>(d).handed.argument, "D001");
        EXPECT_EQ(d.property("SmsSenderCode").toString(), OperatorCode) << "the records name the sender";
        d.reject();
    });
    send->trigger();
    EXPECT_EQ(dialogs_.pending(), 0);
    EXPECT_EQ(openClasses(), QStringList({"Tczlcf", "Tsentinel"}));
}
