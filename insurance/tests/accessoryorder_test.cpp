// Accessory and care-product orders: the pages by state and date, the rights per kind, deletion only of
// unconfirmed orders and sending only of audited ones, the editor (an item ordered twice, package
// quantities, the seat-cover note, confirmation with the number drawn once), the detail view (notes by
// state, the amount update), line pictures (sizes, "P" orders only), supplier documents and item
// pictures over the web, and the saves through the socket server: a confirmation failing at its lines
// writes nothing, two workstations draw different numbers, a deletion of an order changed meanwhile is
// refused with the server's word.
#include "core/datam.h"
#include "core/pubmodes.h"
#include "insurance/bxrules.h"
#include "insurance/ddmxbrowse.h"
#include "insurance/ddxxpic.h"
#include "insurance/insuranceforms.h"
#include "insurance/jpdd.h"
#include "insurance/jpdddgs.h"
#include "insurance/jpddgysxx.h"
#include "insurance/jpddpic.h"
#include "insurance/jpddrules.h"
#include "insurance/jpddxj.h"
#include "platform/data/clientdataset.h"
#include "platform/devices/loopbackgateway.h"
#include "platform/report/reportpreview.h"
#include "platform/report/tests/reportfixture.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "platform/win/inifile.h"
#include "platform/win/system.h"
#include "testing/formstest.h"
#include "testing/injectfailure.h"
#include "testing/loggedintransport.h"
#include "testing/testparams.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include "buildpaths.h"

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Fixture for the order forms. Its helpers open a list, move to an order, answer the quantity
// dialog and read T_DD and T_DD_MX on the server, so a test can compare what a form shows with
// what was stored.
class AccessoryOrderForms : public FormsTest {
  protected:
    // RegisterInsuranceForms takes no registry, so r has to be made the current one before the
    // call.
    void registerForms(FormRegistry& r) override {
        SetFormRegistry(&r);
        RegisterInsuranceForms();
    }
    // The opener and the right checker are global hooks, and the tests install lambdas that refer
    // to their own local variables. They are removed here so that nothing calls them after those
    // variables are gone.
    void TearDown() override {
        SetShellOpener(nullptr);
        SetRightChecker(nullptr);
        FormsTest::TearDown();
    }
    // The order list of a kind over the demo's December.
    Tjpdd_f* openList(const char* kind = "2") {
        // The kind is a global that must be set before the list is constructed. The caller owns
        // the returned list and deletes it.
        AccessoryOrderKind = QLatin1String(kind);
        auto* list = new Tjpdd_f;
        list->show();
        list->DateTimePicker1->setValue(QStringLiteral("20261201"));
        list->DateTimePicker2->setValue(QStringLiteral("20261231"));
        list->Search_btn->run();
        return list;
    }
    // Walks the dataset to its end and leaves it there, so a test has to call standOn again before
    // it clicks something that works on the current order.
    static QStringList numbers(ClientDataSet* ds, const char* field = "DDH") {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << PolicyText(ds, field);
        return out;
    }
    // A failed assertion leaves this helper but not the calling test, which then goes on with
    // whatever row is current.
    void standOn(Tjpdd_f* list, const char* ddh) {
        ASSERT_TRUE(list->dd_cds->Locate(QStringLiteral("DDH"), QLatin1String(ddh))) << ddh;
    }
    // The column is put into the statement as it stands, so an expression works as well:
    // order("count(*)", ddh) answers "0" once the order is gone.
    QString order(const char* column, const char* ddh) {
        return text(QStringLiteral("select %1 from T_DD where DDH = '%2'").arg(QLatin1String(column), QLatin1String(ddh)));
    }
    int lines(const char* ddh) {
        return count(QStringLiteral("select count(*) from T_DD_MX where DDH = '%1'").arg(QLatin1String(ddh)));
    }
    // The settings of "configure.ini" [jpdd] beside the program.
    void setting(const char* key, const QString& value) {
        IniFile(QDir(client().programDir()).filePath(QStringLiteral("configure.ini")))
            .WriteString(QStringLiteral("jpdd"), QLatin1String(key), value);
    }
    // Picks the catalogue item and answers the quantity dialog with script.
    void pick(Tjpdd_xj_f& editor, const char* clh, const std::function<void(Tjpdd_dgs_f&)>& script) {
        ASSERT_TRUE(editor.bzk_cds->Locate(QStringLiteral("clh"), QLatin1String(clh))) << clh;
        // The dialog's script is queued before orderItem, because orderItem does not return until
        // the dialog has closed. The script is captured by value as it runs later, from inside
        // that call.
        dialogs().expectModal(QStringLiteral("jpdd_dgs_f"), [script](QDialog& d) { script(static_cast<Tjpdd_dgs_f&>(d)); });
        editor.orderItem();
    }
    // Fills the line through its dataset rather than by typing, then presses OK. Without a memo
    // the note stays as it was, which the seat-cover case relies on when it passes one explicitly.
    static void quantity(Tjpdd_dgs_f& d, const char* cls, const char* memo = "") {
        d.ddmx_cds->FieldByName(QStringLiteral("CLS")).SetAsString(QLatin1String(cls));
        if (*memo) d.ddmx_cds->FieldByName(QStringLiteral("MEMO")).SetAsString(S(memo));
        d.okClick();
    }
    QTemporaryDir dir_;
};

// The tests that save: on SQLite and, when TARVIK_TEST_PG names a server, on PostgreSQL.
using AccessoryOrders = OnBackend<AccessoryOrderForms>;

TEST(AccessoryOrderRules, StatesRightsAndPictureLimits) {
    EXPECT_EQ(AccessoryOrderStatusText(QStringLiteral("1")), S("未确认"));
    EXPECT_EQ(AccessoryOrderStatusText(QStringLiteral("6")), S("已入库"));
    // A state outside the known ones gives an empty text rather than an error.
    EXPECT_EQ(AccessoryOrderStatusText(QStringLiteral("9")), QString());
    // The code is a prefix chosen by the kind, B0203 for "2" and B0204 for "3", followed by the
    // button's number in two digits: button 1 gives 01, button 13 gives 13.
    EXPECT_EQ(AccessoryOrderRight(QStringLiteral("2"), 1), QStringLiteral("B020301"));
    EXPECT_EQ(AccessoryOrderRight(QStringLiteral("3"), 13), QStringLiteral("B020413"));
    EXPECT_FALSE(HasLinePicture(QVariant()));
    // This value is the six characters of the text, not two bytes, and counts as no picture. The
    // next one holds the two bytes that begin a JPEG file.
    EXPECT_FALSE(HasLinePicture(QByteArrayLiteral("0xffff")));
    EXPECT_TRUE(HasLinePicture(QByteArrayLiteral("\xff\xd8")));
    QTemporaryDir dir;
    struct Case {
        const char* name;
        qint64 size;
        const char* refusal;
    };
    // Both limits are inclusive: a file of exactly the limit passes and one byte more is refused.
    // The JPEG limit is 204800 bytes, so 204801 is too many. The name "c.JPEG" shows that the
    // longer extension in capitals falls under the same limit.
    const Case cases[] = {{"a.jpg", kMaxJpegBytes, ""},
                          {"b.jpg", kMaxJpegBytes + 1, "选中的JPG文件大于200K，请处理后再上传。             "},
                          {"c.JPEG", kMaxJpegBytes + 1, "选中的JPG文件大于200K，请处理后再上传。             "},
                          {"d.bmp", kMaxBitmapBytes, ""},
                          {"e.bmp", kMaxBitmapBytes + 1, "选中的BMP文件大于2M，请处理后再上传。             "}};
    for (const Case& c : cases) {
        QFile f(dir.filePath(QLatin1String(c.name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Gives the file its length without any picture data, so the refusal is seen to depend on
        // name and size and not on whether the content can be decoded.
        f.resize(c.size);
        f.close();
        EXPECT_EQ(LinePictureRefusal(f.fileName()), S(c.refusal)) << c.name;
    }
}

TEST_F(AccessoryOrderForms, PagesFilterByStateAndDateAndTheStatisticsPageNeverQueries) {
    Tjpdd_f* list = openList();
    EXPECT_EQ(list->windowTitle(), S("精品订单"));
    // The demo also holds M261200006, which is absent here; a later test brings it into this list
    // by setting its DGFS to "2".
    EXPECT_EQ(numbers(list->dd_cds),
              QStringList({"M261200001", "M261200002", "M261200003", "M261200004", "M261200005", "P261200001"}));
    const std::pair<int, const char*> pages[] = {{Tjpdd_f::Unconfirmed, "M261200001"}, {Tjpdd_f::Confirmed, "M261200002"},
                                                 {Tjpdd_f::Audited, "M261200003"},     {Tjpdd_f::Sent, "M261200004"},
                                                 {Tjpdd_f::Arrived, "P261200001"},     {Tjpdd_f::Stocked, "M261200005"}};
    for (const auto& [page, ddh] : pages) {
        // Changing the page is enough to filter the list again; no search is run here. The demo
        // has one order in each of these states, so each page must show exactly one number.
        list->PageControl1->setCurrentIndex(page);
        EXPECT_EQ(numbers(list->dd_cds), QStringList{QLatin1String(ddh)}) << page;
    }
    // the dates by the order date, together with the page
    list->DateTimePicker1->setValue(QStringLiteral("20261217"));
    list->PageControl1->setCurrentIndex(Tjpdd_f::Unconfirmed);
    EXPECT_TRUE(list->dd_cds->IsEmpty());
    // Starting from the 8th leaves out M261200005 and P261200001, which the whole month included.
    // The search also moves the list from the state page to the results page.
    list->DateTimePicker1->setValue(QStringLiteral("20261208"));
    list->Search_btn->run();
    EXPECT_EQ(list->currentPage(), Tjpdd_f::Results);
    EXPECT_EQ(numbers(list->dd_cds), QStringList({"M261200001", "M261200002", "M261200003", "M261200004"}));
    // the statistics page keeps the orders as they were and shows its zero totals
    exec(QStringLiteral("delete from T_DD"));
    list->PageControl1->setCurrentIndex(Tjpdd_f::Statistics);
    // The server's table is empty by now, so the four orders still present are those of the last
    // search. A query on entering this page would have brought the count to 0.
    EXPECT_EQ(list->dd_cds->RecordCount(), 4);
    EXPECT_EQ(list->OrderCountLabel->text(), QStringLiteral("0"));
    EXPECT_EQ(list->OrderAmountLabel->text(), QStringLiteral("0.00"));
    // the grid: row numbers and state words
    list->PageControl1->setCurrentIndex(Tjpdd_f::Results);
    // Going back to the results does query, and now finds the emptied table.
    EXPECT_TRUE(list->dd_cds->IsEmpty());
    delete list;

    // T_DD has no rows left, so this list opens empty; its title and buttons still have to follow
    // the kind.
    Tjpdd_f* care = openList("3");
    EXPECT_EQ(care->windowTitle(), S("养护品订单"));
    EXPECT_TRUE(care->dd_cds->IsEmpty());
    EXPECT_FALSE(care->Notice_btn->isVisible());
    EXPECT_TRUE(care->Supplier_btn->isVisible());
    delete care;
}

TEST_F(AccessoryOrderForms, EveryButtonAsksTheRightOfItsKind) {
    for (const char* kind : {"2", "3"}) {
        Tjpdd_f* list = openList(kind);
        QStringList asked;
        // Records the code asked for and denies it, so all the buttons can be run in a row without
        // any of them doing its work. It is installed after openList, whose own search would
        // otherwise appear as the first entry.
        SetRightChecker([&](const QString& code) {
            asked << code;
            return false;
        });
        // The position in this array decides the expected number: Search_btn at index 0 must ask
        // right 1, Help_btn at index 12 right 13. A button moved here without its right changing
        // makes the comparison fail.
        const FormAction* buttons[] = {list->Search_btn, list->New_btn,  list->Open_btn,  list->Delete_btn,
                                       list->Send_btn,   list->Arrive_btn, list->Check_btn, list->Return_btn,
                                       list->sl_btn,     list->Sum_btn,  list->Chart_btn, list->bsSkinSpeedButton1,
                                       list->Help_btn};
        QStringList expected;
        for (int i = 0; i < 13; ++i) {
            const_cast<FormAction*>(buttons[i])->run();
            expected << AccessoryOrderRight(QLatin1String(kind), i + 1);
        }
        // Must be removed before the next round: openList runs a search, which would call a
        // checker whose list no longer exists.
        SetRightChecker(nullptr);
        EXPECT_EQ(asked, expected) << kind;
        // The expected codes come from AccessoryOrderRight itself, so the prefix is also compared
        // with a literal.
        EXPECT_TRUE(asked.first().startsWith(kind == QLatin1String("2") ? QStringLiteral("B0203") : QStringLiteral("B0204")));
        delete list;
    }
}

TEST_P(AccessoryOrders, OnlyUnconfirmedOrdersAreDeletedAndOnlyAuditedOnesSent) {
    Tjpdd_f* list = openList();
    standOn(list, "M261200002");
    // The expected boxes are queued before the click because the click shows them before it
    // returns.
    dialogs().expectInfo(S("对不起，只有未确认的订单可以删除。  "));
    list->deleteClick();
    standOn(list, "M261200001");
    dialogs().expectAnswer(S("请问"), S("订单【M261200001】即将删除，删除后将不可恢复，您确定要继续吗？  "), false);
    list->deleteClick();
    // Answering no must leave both lines in place; the same question answered yes then removes
    // lines and header together.
    EXPECT_EQ(lines("M261200001"), 2);
    dialogs().expectAnswer(S("请问"), S("订单【M261200001】即将删除，删除后将不可恢复，您确定要继续吗？  "), true);
    dialogs().expectInfo(S("订单已删除。  "));
    list->deleteClick();
    EXPECT_EQ(lines("M261200001"), 0);
    EXPECT_EQ(order("count(*)", "M261200001"), QStringLiteral("0"));

    // These orders stand just before and just after the audited state, so both a too early and a
    // repeated sending are refused.
    for (const char* ddh : {"M261200002", "M261200004"}) {
        standOn(list, ddh);
        dialogs().expectInfo(S("请选择状态为【已审核】的订单。  "));
        list->sendClick();
    }
    standOn(list, "M261200003");
    dialogs().expectInfo(S("订单已发送！  ")).expectInfo(S("订单发送成功！   "));
    list->sendClick();
    EXPECT_EQ(order("ZT", "M261200003"), QStringLiteral("4"));
    EXPECT_TRUE(list->StatusBar1->currentMessage().isEmpty());
    delete list;
}

TEST_P(AccessoryOrders, ANewOrderTakesItemsOnceAndIsNumberedAtItsConfirmation) {
    Tjpdd_f* list = openList();
    // This script does not run here but when newClick below opens the editor. Everything it checks
    // about the order happens before that call returns.
    dialogs().expectModal(QStringLiteral("jpdd_xj_f"), [&](QDialog& d) {
        auto& editor = static_cast<Tjpdd_xj_f&>(d);
        ClientDataSet* o = editor.dd_cds;
        EXPECT_EQ(PolicyText(o, "ZT"), QStringLiteral("1"));
        EXPECT_EQ(PolicyText(o, "KXZT"), QStringLiteral("0"));
        EXPECT_EQ(PolicyText(o, "GYSH"), QStringLiteral("JP0001"));
        EXPECT_EQ(PolicyText(o, "DGFS"), QStringLiteral("2"));
        EXPECT_EQ(PolicyText(o, "CP"), QStringLiteral("Brenlow"));
        EXPECT_EQ(PolicyText(o, "DDLX"), S("正常"));
        EXPECT_EQ(PolicyText(o, "CZYMC"), S("管理员"));
        // the supplier's orderable items only
        EXPECT_EQ(numbers(editor.bzk_cds, "clh"), QStringList({"JP0001", "JP0002", "JP0003", "JP0004"}));
        // An order without lines cannot be confirmed; the message appears and the editor stays
        // open for the steps that follow.
        dialogs().expectInfo(S("当前订单为空，请先订购您要的精品。  "));
        editor.confirmClick();
        // package quantity 2; cancelling the dialog of a new item leaves no line
        pick(editor, "JP0003", [](Tjpdd_dgs_f& q) {
            EXPECT_EQ(q.CLS_edit->text().toDouble(), 2.0);
            EXPECT_FALSE(q.Note1->isVisibleTo(&q));
            q.reject();
        });
        EXPECT_TRUE(editor.ddmx_cds->IsEmpty());
        pick(editor, "JP0003", [](Tjpdd_dgs_f& q) { quantity(q, "4"); });
        // ordered again: the same line is edited, its quantity kept
        pick(editor, "JP0003", [](Tjpdd_dgs_f& q) {
            EXPECT_EQ(q.CLS_edit->text().toDouble(), 4.0);
            quantity(q, "6");
        });
        EXPECT_EQ(editor.ddmx_cds->RecordCount(), 1);
        // package quantity 0 starts at 1; the seat cover needs the seat maker in its note
        pick(editor, "JP0002", [this](Tjpdd_dgs_f& q) {
            EXPECT_EQ(q.CLS_edit->text().toDouble(), 1.0);
            EXPECT_TRUE(q.Note1->isVisibleTo(&q));
            dialogs().expectInfo(S("请在订货说明中注明桌椅的生产厂家。   "));
            q.okClick();
            // The first OK is refused for want of a note, and the dialog keeps the unposted line.
            // The next call adds the note and repeats OK on the same line.
            EXPECT_EQ(q.ddmx_cds->State(), dsInsert) << "the line stays in the dialog";
            quantity(q, "1", "原厂座椅");
        });
        // DHPZ counts the lines and not the pieces: 6 of JP0003 and 1 of JP0002 make 2. The amount
        // is 6 × 680 = 4080 plus 2600, together 6680.
        EXPECT_EQ(PolicyText(o, "DHPZ"), QStringLiteral("2"));
        EXPECT_DOUBLE_EQ(o->FieldByName(QStringLiteral("DHJE")).AsFloat(), 6 * 680 + 2600);
        // a line removed from the pop-up menu
        ASSERT_TRUE(editor.ddmx_cds->Locate(QStringLiteral("CLH"), QStringLiteral("JP0003")));
        dialogs().expectAnswer(S("请问"), S("您确定要删除已订备件吗？"), true);
        editor.Delete_item->trigger();
        // Removing JP0003 takes its 4080 off the total at once, before anything is saved.
        EXPECT_DOUBLE_EQ(o->FieldByName(QStringLiteral("DHJE")).AsFloat(), 2600);
        pick(editor, "JP0004", [](Tjpdd_dgs_f& q) { quantity(q, "5"); });
        dialogs().expectInfo(S("订单已确认！  "));
        editor.confirmClick();
    });
    list->newClick();
    // the serial follows the month's highest saved order (P261200001 and M261200001..06)
    const QString ddh = PolicyText(list->dd_cds, "DDH");
    // The highest serial saved in the month is 6, so the confirmed order gets 7.
    EXPECT_EQ(ddh, QStringLiteral("M261200007"));
    EXPECT_EQ(order("ZT", "M261200007"), QStringLiteral("2"));
    EXPECT_EQ(order("DHPZ", "M261200007"), QStringLiteral("2"));
    EXPECT_EQ(order("UpdateRQ", "M261200007").left(10), QStringLiteral("2026-12-17"));
    // The stored lines are numbered without a gap: JP0002 was entered after JP0003, but with that
    // line removed it is number 1, and JP0004 follows as 2.
    for (const auto& [bh, clh] : {std::pair{1, "JP0002"}, std::pair{2, "JP0004"}})
        EXPECT_EQ(text(QStringLiteral("select CLH from T_DD_MX where DDH = 'M261200007' and FWZH = '100001' and BH = %1")
                           .arg(bh)),
                  QLatin1String(clh));
    EXPECT_EQ(list->currentPage(), Tjpdd_f::Results);
    delete list;
}

TEST_P(AccessoryOrders, AnUnconfirmedOrderKeepsItsNumberAndLeavingAsksFirst) {
    Tjpdd_f* list = openList();
    standOn(list, "M261200001");
    dialogs().expectModal(QStringLiteral("jpdd_xj_f"), [&](QDialog& d) {
        auto& editor = static_cast<Tjpdd_xj_f&>(d);
        EXPECT_EQ(editor.ddmx_cds->RecordCount(), 2);
        editor.BZ_edit->setText(S("加急"));
        // QLineEdit emits textEdited for typing but not for setText, so the signal is sent by hand
        // to make the change look like the user's.
        emit editor.BZ_edit->textEdited(S("加急"));
        dialogs().expectAnswer(S("请问"), S("您确定不要保存就退出吗？  "), false);
        d.reject();
        // Answering no to the question keeps the dialog open and the order in edit state, so the
        // note just typed can still be confirmed below.
        EXPECT_EQ(editor.dd_cds->State(), dsEdit) << "the editor stays with the order";
        dialogs().expectInfo(S("订单已确认！  "));
        editor.confirmClick();
    });
    list->openClick();
    EXPECT_EQ(order("ZT", "M261200001"), QStringLiteral("2"));
    EXPECT_EQ(order("BZ", "M261200001"), S("加急"));
    // Still six orders with this prefix: confirming an order that already has a number saves it
    // under that number instead of drawing another.
    EXPECT_EQ(count(QStringLiteral("select count(*) from T_DD where DDH like 'M2612%'")), 6);
    // leaving with OK drops the changes
    exec(QStringLiteral("update T_DD set DGFS = '2' where DDH = 'M261200006'"));
    // The order was changed directly on the server, so the list has to search again before standOn
    // can find it.
    list->Search_btn->run();
    standOn(list, "M261200006");
    dialogs().expectModal(QStringLiteral("jpdd_xj_f"), [&](QDialog& d) {
        auto& editor = static_cast<Tjpdd_xj_f&>(d);
        pick(editor, "YP0002", [](Tjpdd_dgs_f& q) { quantity(q, "3"); });
        dialogs().expectAnswer(S("请问"), S("您确定不要保存就退出吗？  "), true);
        d.reject();
    });
    list->openClick();
    // The line picked in the editor was never sent: the order keeps its single line, and the check
    // below shows that the list holds no pending change either.
    EXPECT_EQ(lines("M261200006"), 1);
    EXPECT_EQ(list->dd_cds->ChangeCount(), 0);
    delete list;
}

TEST_P(AccessoryOrders, TheDetailViewPrintsByStateAndUpdatesAmountsOnlyBeforePayment) {
    Tjpdd_f* list = openList();
    struct Case {
        const char* ddh;
        bool purchase, stockIn;
    };
    // A confirmed order offers neither note, a sent or arrived one the purchase note, and a
    // stocked one the stock-in note.
    for (const Case& c : {Case{"M261200002", false, false}, Case{"M261200004", true, false},
                          Case{"P261200001", true, false}, Case{"M261200005", false, true}}) {
        standOn(list, c.ddh);
        dialogs().expectModal(QStringLiteral("ddmx_browse_f"), [&](QDialog& d) {
            auto& detail = static_cast<Tddmx_browse_f&>(d);
            // isVisibleTo asks whether the button would be seen once the dialog is, so the answer
            // does not depend on the dialog itself being on screen.
            EXPECT_EQ(detail.Purchase_btn->isVisibleTo(&d), c.purchase) << c.ddh;
            EXPECT_EQ(detail.Stockin_btn->isVisibleTo(&d), c.stockIn) << c.ddh;
            d.reject();
        });
        list->openClick();
    }
    // accepted amount 1000 + 2 × 260 = 1520, equal to the stock-in amount: both follow the lines
    exec(QStringLiteral("update T_DD_MX set RKDJ = 1100 where DDH = 'M261200005' and BH = 1"));
    standOn(list, "M261200005");
    dialogs().expectModal(QStringLiteral("ddmx_browse_f"), [&](QDialog& d) {
        auto& detail = static_cast<Tddmx_browse_f&>(d);
        EXPECT_EQ(detail.StatusLabel->text(), S("已入库"));
        EXPECT_EQ(detail.ddmx_cds->RecordCount(), 2);
        dialogs().expectInfo(S("金额更新成功！      "));
        detail.updateAmountsClick();
        d.reject();
    });
    list->openClick();
    // The new price gives 1100 + 2 × 260 = 1620, and both the accepted and the stock-in amount
    // take it. The ordered amount of 1840 is not derived from that price and must stay.
    EXPECT_EQ(order("YSJE", "M261200005").toDouble(), 1620.0);
    EXPECT_EQ(order("RKJE", "M261200005").toDouble(), 1620.0);
    EXPECT_EQ(order("DHJE", "M261200005").toDouble(), 1840.0);
    // after a payment the amounts stay
    exec(QStringLiteral("update T_DD set KXZT = '1' where DDH = 'M261200005'"));
    // The list still holds the row from before the payment mark was set, so it is read again
    // before the order is opened.
    list->Search_btn->run();
    standOn(list, "M261200005");
    dialogs().expectModal(QStringLiteral("ddmx_browse_f"), [&](QDialog& d) {
        dialogs().expectError(S("对不起，该订单已经进行了款项处理，不能更新金额。   "));
        static_cast<Tddmx_browse_f&>(d).updateAmountsClick();
        d.reject();
    });
    list->openClick();
    delete list;
}

// The purchase note and both stock-in notes: the order's header and, where asked for, its lines.
TEST_F(AccessoryOrderForms, TheNotesPrintTheOrderAndItsLines) {
    const QString folder = GetExeDir() + QStringLiteral("/report");
    QDir().mkpath(folder);
    for (const char* name : {"cgd.rmf", "rkd_jp.rmf", "rkd_wmx.rmf"}) {
        // QFile::copy does not overwrite, so a report left by an earlier run has to go first or
        // the assertion below fails.
        QFile::remove(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TARVIK_REPORT_RESOURCES "/") + QLatin1String(name),
                                folder + QLatin1Char('/') + QLatin1String(name)));
    }
    // Runs the print action, exports the visible preview to a PDF and returns the text found in
    // it. When no preview has opened, the result is empty and the checks for the order number
    // fail.
    auto printed = [this](const std::function<void()>& print) {
        print();
        QString text;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<report::ReportPreview*>(w); p && p->isVisible()) {
                const QString pdf = dir_.filePath(QStringLiteral("note.pdf"));
                p->ExportToPdf(pdf);
                // Line breaks and runs of spaces are reduced to single spaces, so the layout of
                // the page does not get between the words searched for.
                text = report::testing::PdfPages(pdf).join(QString()).simplified();
                p->close();
            }
        QApplication::processEvents();
        return text;
    };
    Tjpdd_f* list = openList();
    struct Case {
        const char* ddh;
        bool withLines;
        const char* shown;
        const char* notShown;
    };
    // M261200005 is printed twice. With lines, the item's name must appear; without them, the
    // total of 1520 is still printed but the name is not.
    for (const Case& c : {Case{"M261200004", true, "行车记录仪", ""}, Case{"M261200005", true, "原厂脚垫", ""},
                          Case{"M261200005", false, "1520", "原厂脚垫"}}) {
        standOn(list, c.ddh);
        dialogs().expectModal(QStringLiteral("ddmx_browse_f"), [&](QDialog& d) {
            auto& detail = static_cast<Tddmx_browse_f&>(d);
            const QString text = printed([&] {
                // The stock-in note asks whether to print the lines, so an answer is queued for
                // it; the purchase note is printed without a question.
                if (PolicyText(list->dd_cds, "ZT") == QLatin1String("6")) {
                    dialogs().expectAnswer(S("请问"), S("您是否要打印订单明细？   "), c.withLines);
                    detail.stockInNoteClick();
                } else {
                    detail.purchaseNoteClick();
                }
            });
            EXPECT_TRUE(text.contains(QLatin1String(c.ddh))) << c.ddh << " " << text.toStdString();
            EXPECT_TRUE(text.contains(S(c.shown))) << c.ddh << " " << text.toStdString();
            if (*c.notShown) {
                EXPECT_FALSE(text.contains(S(c.notShown))) << c.ddh;
            }
            d.reject();
        });
        list->openClick();
    }
    delete list;
}

TEST_P(AccessoryOrders, LinePicturesOfPOrdersWithinTheirSizes) {
    Tjpdd_f* list = openList();
    // a JPEG of exactly 204800 bytes (filled after its end), one byte more, and a bitmap of 2048000 bytes
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // Encodes the small image and fills the file with zero bytes up to the wanted size. The
    // picture at its start can still be decoded, so a refusal can only come from the size.
    auto file = [&](const char* name, const char* format, qint64 size) {
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        image.save(&b, format);
        bytes.append(QByteArray(size - bytes.size(), '\0'));
        QFile f(dir_.filePath(QLatin1String(name)));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    const QString jpeg = file("ok.jpg", "JPEG", kMaxJpegBytes), large = file("large.jpg", "JPEG", kMaxJpegBytes + 1),
                  bitmap = file("ok.bmp", "BMP", kMaxBitmapBytes);
    standOn(list, "M261200004");
    dialogs().expectModal(QStringLiteral("ddmx_browse_f"), [&](QDialog& d) {
        auto& detail = static_cast<Tddmx_browse_f&>(d);
        detail.lineDoubleClicked();
        EXPECT_TRUE(detail.PictureWindow.isNull()) << "not a P order";
        d.reject();
    });
    list->openClick();
    standOn(list, "P261200001");
    dialogs().expectModal(QStringLiteral("ddmx_browse_f"), [&](QDialog& d) {
        auto& detail = static_cast<Tddmx_browse_f&>(d);
        detail.lineDoubleClicked();
        Tddxx_pic_f* window = detail.PictureWindow;
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->pictureShown()) << "the demo's picture";
        // While a picture is shown the menu entry for choosing one is disabled, so the test clears
        // the window each time before it chooses a file to be accepted.
        EXPECT_FALSE(window->Choose_item->isEnabled());
        dialogs().expectSaveFile(dir_.filePath(QStringLiteral("saved.jpg")));
        window->saveAsClick();
        // A width above 0 means that the saved file can be decoded again, not merely that it
        // exists.
        EXPECT_TRUE(QImage(dir_.filePath(QStringLiteral("saved.jpg"))).width() > 0);
        window->clearClick();
        EXPECT_FALSE(window->pictureShown());
        dialogs().expectOpenFile(large).expectError(S("选中的JPG文件大于200K，请处理后再上传。             "));
        window->chooseClick();
        dialogs().expectOpenFile(jpeg);
        window->chooseClick();
        EXPECT_TRUE(window->pictureShown());
        window->clearClick();
        dialogs().expectOpenFile(bitmap);
        window->chooseClick();
        EXPECT_TRUE(window->pictureShown());
        d.reject();
    });
    list->openClick();
    // Read from the server's table and not from the dialog, this is the picture chosen last: the
    // bitmap of 2048000 bytes. It must have been converted, since the stored bytes begin as a JPEG
    // and stay below the JPEG limit of 204800.
    const QByteArray stored =
        client().server().scalar(QStringLiteral("select PIC from T_DD_MX where DDH = 'P261200001' and BH = 1")).toByteArray();
    EXPECT_TRUE(stored.startsWith("\xff\xd8")) << "the bitmap is stored as JPEG";
    EXPECT_LT(stored.size(), kMaxJpegBytes);
    delete list;
}

TEST_F(AccessoryOrderForms, SupplierDocumentsItemPicturesAndTheSiteComeFromTheSettings) {
    LoopbackHttpServer web;
    // The same bytes answer any request; the test cares about which paths are asked for and how
    // often, not about the picture.
    web.handler = [](const LoopbackHttpServer::Request&) { return QByteArray("picture bytes"); };
    setting("picserver", QStringLiteral("http://") + web.host());
    setting("website", QStringLiteral("http://example.invalid/jp/"));
    setting("websitelogin", QStringLiteral("jp100001"));
    QStringList opened;
    // Records the addresses instead of opening them, so no browser or viewer starts. Returning
    // true reports the opening as successful.
    SetShellOpener([&](const QUrl& url) {
        opened << url.toString();
        return true;
    });
    Tjpdd_f* list = openList();
    list->documentClick(QStringLiteral("gyhs.jpg"));
    ASSERT_EQ(web.requests.size(), 1);
    EXPECT_EQ(web.requests[0].target, QByteArray("/upgrade/pic_jp/gyhs.jpg"));
    const QString local = QDir(GetExeDir()).filePath(QStringLiteral("pic_jp/gyhs.jpg"));
    EXPECT_TRUE(QFile::exists(local));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral("pic_jp/gyhs.jpg")));
    list->documentClick(QStringLiteral("gyhs.jpg")); // the local copy now
    // The second click was served from the file stored by the first, so the server still counts
    // one request, though the document was opened twice.
    EXPECT_EQ(web.requests.size(), 1);
    // an unreachable server opens nothing
    setting("picserver", QStringLiteral("http://127.0.0.1:1"));
    dialogs().setLenient(true);
    list->documentClick(QStringLiteral("../dhlc.jpg"));
    // The two openings are those of gyhs.jpg, so the failed download added none. The name asked
    // for steps out of the picture folder, and the last check makes sure that no such file was
    // written beside it.
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(dialogs().captions().value(0), S("错误"));
    EXPECT_FALSE(QFile::exists(QDir(GetExeDir()).filePath(QStringLiteral("dhlc.jpg"))));
    dialogs().setLenient(false);
    dialogs().clear();
    // the site: its login on the clipboard, never in a box
    dialogs().expectInfo(S("网站的登录名和密码已复制到剪贴板（两者相同），登录时粘贴即可。"));
    list->siteClick();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("jp100001"));
    EXPECT_EQ(opened.last(), QStringLiteral("http://example.invalid/jp/"));
    // an item picture from the accessory-order server
    dm->ServerAddress = web.host();
    dialogs().expectModal(QStringLiteral("jpdd_xj_f"), [&](QDialog& d) {
        auto& editor = static_cast<Tjpdd_xj_f&>(d);
        ASSERT_TRUE(editor.bzk_cds->Locate(QStringLiteral("clh"), QStringLiteral("JP0003")));
        dialogs().expectModal(QStringLiteral("jpdd_pic_f"), [](QDialog& p) {
            EXPECT_TRUE(static_cast<Tjpdd_pic_f&>(p).FileName.endsWith(QStringLiteral("pic_jp/JP0003.jpg")));
            p.accept();
        });
        editor.pictureClick();
        // Leaving asks its question even though nothing has been ordered in this new order.
        dialogs().expectAnswer(S("请问"), S("您确定不要保存就退出吗？  "), true);
        d.reject();
    });
    list->newClick();
    EXPECT_EQ(web.requests.last().target, QByteArray("/upgrade/pic_jp/JP0003.jpg"));
    delete list;

    setting("yp_gysmc", S("远澜养护用品有限公司"));
    setting("yp_zh", QStringLiteral("6222000000000001"));
    Tjpdd_gysxx_f info(QStringLiteral("3"));
    // For kind "3" the supplier window opens on its second page.
    EXPECT_EQ(info.PageControl1->currentIndex(), 1);
}

// The saves below go through the real socket server.
using AccessoryOrdersOverSocket = OverSocket<AccessoryOrders>;

TEST_P(AccessoryOrdersOverSocket, AConfirmationFailingAtItsLinesWritesNothing) {
    // Makes the insertion of order lines fail on the server. The order's header is a separate row
    // in T_DD, so the test shows that it does not remain there alone.
    InjectFailure(client().server(), GetParam(), "insert", "T_DD_MX", true);
    Tjpdd_f* list = openList();
    dialogs().expectModal(QStringLiteral("jpdd_xj_f"), [&](QDialog& d) {
        auto& editor = static_cast<Tjpdd_xj_f&>(d);
        pick(editor, "JP0001", [](Tjpdd_dgs_f& q) { quantity(q, "1"); });
        pick(editor, "JP0004", [](Tjpdd_dgs_f& q) { quantity(q, "5"); });
        editor.confirmClick();
        EXPECT_TRUE(editor.ConfirmedNumber.isEmpty()) << "the order stays in the editor";
        // The order already carries a number although it was not saved: the number is drawn before
        // the lines are written, and a failed confirmation does not clear it from the editor.
        EXPECT_FALSE(PolicyText(editor.dd_cds, "DDH").isEmpty());
        dialogs().expectAnswer(S("请问"), S("您确定不要保存就退出吗？  "), true);
        d.reject();
    });
    list->newClick();
    // The demo's serials end at 6, so a header or line that had slipped through would be found
    // under number 7.
    EXPECT_EQ(count(QStringLiteral("select count(*) from T_DD where DDH = 'M261200007'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from T_DD_MX where DDH = 'M261200007'")), 0);
    delete list;
}

TEST_P(AccessoryOrdersOverSocket, TwoWorkstationsDrawDifferentNumbersAndAChangedOrderIsNotDeleted) {
    // A second logged-in connection to the same server plays the other workstation.
    auto other = client().server().connectSocket(QString::fromLatin1(kAfterSalesServerObject));
    TestServer::logIn(*other);
    QVariantList args{QStringLiteral("100001"), QString()};
    const QString drawn = other->call(QStringLiteral("GetDdh"), args).toString();
    // The server answers the digits alone; the leading "M" of the order number is added on the
    // client's side.
    EXPECT_EQ(drawn, QStringLiteral("261200007"));
    Tjpdd_f* list = openList();
    dialogs().expectModal(QStringLiteral("jpdd_xj_f"), [&](QDialog& d) {
        auto& editor = static_cast<Tjpdd_xj_f&>(d);
        pick(editor, "JP0001", [](Tjpdd_dgs_f& q) { quantity(q, "1"); });
        dialogs().expectInfo(S("订单已确认！  "));
        editor.confirmClick();
    });
    list->newClick();
    // Number 7 was drawn by the other workstation but never saved, and it is skipped all the same.
    // A drawn number is therefore taken at once, not when an order with it is stored.
    EXPECT_EQ(PolicyText(list->dd_cds, "DDH"), QStringLiteral("M261200008"));
    // another workstation confirms the unconfirmed order while this list still shows it unconfirmed
    standOn(list, "M261200001");
    ASSERT_EQ(RunServerSql(other.get(), QStringLiteral("update T_DD set ZT = '2' where DDH = 'M261200001'")),
              QStringLiteral("1"));
    dialogs().expectAnswer(S("请问"), S("订单【M261200001】即将删除，删除后将不可恢复，您确定要继续吗？  "), true);
    // The server's text is not laid down here, so the dialogs are handled leniently. The checks
    // below ask that the success message is absent and that the last text is not empty.
    dialogs().setLenient(true);
    list->deleteClick();
    dialogs().setLenient(false);
    EXPECT_FALSE(dialogs().texts().contains(S("订单已删除。  ")));
    EXPECT_FALSE(dialogs().texts().last().isEmpty()) << "the server's word";
    EXPECT_EQ(lines("M261200001"), 2);
    // The other workstation's confirmation must survive, along with both lines of the order.
    EXPECT_EQ(order("ZT", "M261200001"), QStringLiteral("2"));
    EXPECT_EQ(PolicyText(list->dd_cds, "DDH"), QStringLiteral("M261200001")) << "the row is back";
    delete list;
}

// Parameterised tests run only when their suite is instantiated, so a new suite built on OnBackend
// or OverSocket needs its own line here. The tests written with TEST_F run without it.
TARVIK_ON_EVERY_BACKEND(AccessoryOrders);
TARVIK_ON_EVERY_BACKEND(AccessoryOrdersOverSocket);

} // namespace
