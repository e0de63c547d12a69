// The makers' web pages on fake pages: the page host's field setter, the sales web site window of
// the menu, the repair pages' rows, the vehicle and contract pages, and reading a page back.
#include "core/datam.h"
#include "core/mainf.h"
#include "core/pub.h"
#include "dealerlink/copydispatch.h"
#include "dealerlink/dealerlinkforms.h"
#include "dealerlink/webcopy.h"
#include "dealerlink/webforms.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/web/fakewebpage.h"
#include "platform/win/fakewindows.h"
#include "platform/win/inifile.h"
#include "platform/win/system.h"
#include "testing/formstest.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

using tarvik::S;

// Rows of the fields named; every value as text.
std::unique_ptr<ClientDataSet> dataSetOf(const QStringList& fields, const QVector<QStringList>& values) {
    // A row may give fewer values than there are fields: value(i) past its end is an empty string,
    // so a row of QStringList() becomes one record with every field blank.
    auto ds = std::make_unique<ClientDataSet>();
    for (const QString& f : fields)
        ds->AddFieldDef(f, FieldType::String, 60);
    ds->CreateDataSet();
    for (const QStringList& v : values) {
        ds->Append();
        for (int i = 0; i < fields.size(); ++i)
            ds->FieldByName(fields[i]).SetAsString(v.value(i));
        ds->Post();
    }
    // After the last Post the cursor stands on the last row. The fill functions work from the
    // current row, so the set is handed over at its start.
    ds->First();
    return ds;
}

// Fixture for the page tests. The fakes are members, so they exist before SetUp makes the browser
// form and outlive its deletion in TearDown. Test values go into kWorkFrame of the form's page
// unless a test builds a host of its own.
class WebCopy : public FormsTest {
  protected:
    void SetUp() override {
        FormsTest::SetUp();
        // DealerBrand is global and a test may change it; the old value is kept here and put back
        // in TearDown.
        brand_ = DealerBrand;
        browser = new WebBrowserForm;
        // The form's page is the newest one in the list, so this must directly follow the form's
        // construction. The pointer is only borrowed.
        page = pages.created.last();
    }
    void TearDown() override {
        DealerBrand = brand_;
        // Deletes whatever form browser holds at the end, which may be null or another form that a
        // test has put there.
        delete browser;
        FormsTest::TearDown();
    }
    // Reads from the work frame only; elements added to the top document or another frame are not
    // found through this helper.
    QString value(const char* element) { return page->value(kWorkFrame, QString::fromLatin1(element)); }

    FakeWindows windows;
    FakeWebPages pages;
    WebBrowserForm* browser = nullptr;
    FakeWebPage* page = nullptr;
    QString brand_;
};

} // namespace

// Elements are added to a host's own page, not the fixture's. The table then shows three outcomes
// of SetPageField: a write, a refusal with false, and a PageError for a name the top document
// lacks.
TEST_F(WebCopy, ThePageHostSetsSelectsTextInputsAndMatchingRadiosOnly) {
    WebPageHost host;
    // The host has just made its page, so the last one created is the host's and no longer the
    // fixture's.
    FakeWebPage& p = *pages.created.last();
    p.add(kTopDocument, QStringLiteral("sf_ddl"), QStringLiteral("select"), QString());
    // Tag and type are spelled here as input and Text, elsewhere as INPUT and TEXT; the setter has
    // to match both without regard to case. The twin below shares the name and must stay
    // unwritten.
    p.add(kTopDocument, QStringLiteral("khdw_edt"), QStringLiteral("input"), QStringLiteral("Text"));
    p.add(kTopDocument, QStringLiteral("khdw_edt"), QStringLiteral("INPUT"), QStringLiteral("TEXT"));
    p.add(kTopDocument, QStringLiteral("gclx_rbl_0"), QStringLiteral("INPUT"), QStringLiteral("radio"))
        .properties[QStringLiteral("value")] = S("现车");
    p.add(kTopDocument, QStringLiteral("gclx_rbl_1"), QStringLiteral("INPUT"), QStringLiteral("radio"))
        .properties[QStringLiteral("value")] = S("订车");
    p.add(kTopDocument, QStringLiteral("pwd"), QStringLiteral("INPUT"), QStringLiteral("password"));
    p.add(kTopDocument, QStringLiteral("hid"), QStringLiteral("INPUT"), QStringLiteral("hidden"));
    p.add(kTopDocument, QStringLiteral("memo"), QStringLiteral("TEXTAREA"), QString());
    p.add(2, QStringLiteral("inFrame"));
    struct Case {
        const char* element;
        const char* value;
        bool result;
        const char* write; // the write it makes, empty: none
    };
    // The fourth case offers 现车 to the radio holding 订车. Nothing is written, yet the result is
    // true: a radio with another value counts as handled, while password, hidden and TEXTAREA give
    // false.
    const Case cases[] = {
        {"sf_ddl", "广东", true, "-1 sf_ddl.value=广东"},
        {"khdw_edt", "郑先生", true, "-1 khdw_edt.value=郑先生"},
        {"gclx_rbl_0", "现车", true, "-1 gclx_rbl_0.checked=true"},
        {"gclx_rbl_1", "现车", true, ""},
        {"pwd", "x", false, ""},
        {"hid", "x", false, ""},
        {"memo", "x", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        // The log is emptied for each case, so the comparison below sees this case's writes alone.
        p.writes.clear();
        EXPECT_EQ(host.SetPageField(QString::fromLatin1(c.element), S(c.value)), c.result);
        // A logged write starts with its document, -1 for the top one. An empty expected string
        // stands for an empty log, not for one empty entry.
        EXPECT_EQ(p.writes, *c.write ? QStringList{S(c.write)} : QStringList());
    }
    // Index 2 is the second khdw_edt, counted in the order of the add calls above.
    EXPECT_EQ(p.documents[kTopDocument][2].properties.value("value").toString(), QString())
        << "only the first element of a name";
    EXPECT_THROW(host.SetPageField(QStringLiteral("inFrame"), S("x")), PageError) << "the top document only";
    EXPECT_THROW(host.SetPageField(QStringLiteral("nothing"), S("x")), PageError);

    // The upload opens the page, shows the host and waits for the page to be complete.
    p.busy = true;
    // The timer can fire only while events are processed, so ShowPage has to keep the event loop
    // running as it waits for busy to clear.
    QTimer::singleShot(50, [&] { p.busy = false; });
    host.ShowPage(QStringLiteral("https://portal.example/ht"));
    EXPECT_EQ(p.navigations, QStringList{QStringLiteral("https://portal.example/ht")});
    EXPECT_TRUE(host.isVisible());
    EXPECT_EQ(host.objectName(), QStringLiteral("webf"));
    host.close();
    EXPECT_FALSE(host.isVisible());
}

// The first menu click makes and navigates the window, closing merely hides it, and the second
// click shows the same object again. The button is then what moves the page and stores the
// address.
TEST_F(WebCopy, TheMenuMakesTheSalesWebSiteOnceAndOpenStoresTheAddress) {
    delete browser;
    // Cleared at once, because a failing ASSERT below leaves the test early and TearDown would
    // otherwise delete the form twice.
    browser = nullptr;
    RegisterDealerLinkForms();
    // Removed first, so that the url read back at the end can only have been written by this test.
    QFile::remove(GetExeDir() + QStringLiteral("/System.ini"));
    // The row carries the same brand that DealerBrand is set to below, and its mb_threadName is
    // the address the window opens.
    exec(S("delete from t_copy; insert into t_copy (id, mb_threadName, cp) values (1, "
           "'http://sales.example/yq', '一汽丰田')"));
    DealerBrand = S("一汽丰田");
    mainf->nXSWZClick();
    WebBrowserForm* site = SalesWebSite();
    ASSERT_NE(site, nullptr);
    FakeWebPage* p = pages.created.last();
    EXPECT_EQ(p->navigations, QStringList{QStringLiteral("http://sales.example/yq")});
    EXPECT_EQ(site->Edit1->text(), QStringLiteral("http://sales.example/yq"));
    EXPECT_TRUE(site->isVisible());
    site->close();
    EXPECT_FALSE(site->isVisible()) << "closing hides";
    mainf->nXSWZClick();
    EXPECT_EQ(SalesWebSite(), site);
    EXPECT_TRUE(site->isVisible());
    EXPECT_EQ(p->navigations.size(), 1) << "an open window is not navigated again";

    site->Edit1->setText(QStringLiteral("http://own.example/"));
    site->Button1->click();
    EXPECT_EQ(p->navigations.last(), QStringLiteral("http://own.example/"));
    EXPECT_EQ(IniFile(GetExeDir() + QStringLiteral("/System.ini")).ReadString("default", "url"),
              QStringLiteral("http://own.example/"));
    // The site form outlives its closing, so it is handed to the fixture, whose TearDown deletes
    // it.
    browser = site;
    SetDealerSystemLink(nullptr);
}

TEST_F(WebCopy, LabourItemsFillEightRowsAndLeaveTheSourceOnTheEighth) {
    // Three rows for three outcomes: a padded maker's code that must arrive trimmed, an empty
    // code, and a type, 钣金, that the page's select does not offer.
    exec(S("delete from dm_wxgsbzk; insert into dm_wxgsbzk (fwzh, gsbz, gwbh, ZBM, CJZL) values "
           "('S01', 'G', 'GW1', ' Z-1 ', '一般维修'), ('S01', 'G', 'GW2', '', '保养'), "
           "('S01', 'G', 'GW3', 'Z-3', '钣金')"));
    // The station number is global and must match the rows' S01 for the lookup to find them, so it
    // is saved here and restored after each fill.
    const QString station = ServiceStationNo;
    ServiceStationNo = S("S01");
    QVector<QStringList> items;
    // Eleven items against eight page rows, so the fill has to stop with items left over. Only the
    // first has YKJBZ True: its 1.5 arrives in workHoursText0 as 1.50, while the fourth item's 4.5
    // stays as it is.
    for (int i = 1; i <= 11; ++i)
        items << QStringList{QStringLiteral("GW%1").arg(i), S(" 更换机油%1 ").arg(i), QStringLiteral("G"),
                             QStringLiteral("%1.5").arg(i),
                             i == 1 ? QStringLiteral("True") : QStringLiteral("False")};
    auto source = dataSetOf({"GWBH", "GWMC", "gsbz", "SSGF", "YKJBZ"}, items);
    // Added before the rows so that it is element 0 of the frame, which is where the checked test
    // below looks for it.
    page->add(kWorkFrame, QStringLiteral("srvRadioList"), QStringLiteral("INPUT"), QStringLiteral("radio"));
    for (int i = 0; i < 8; ++i) {
        const QString n = QString::number(i);
        page->addInputs(kWorkFrame,
                        {"text01_" + n, "text02_" + n, "workHoursText" + n, "hour" + n, "sellPriceText" + n});
        // Each option pairs its shown text with its value. The type 一般维修 is looked up by text and
        // the select receives 02.
        page->add(kWorkFrame, "servicetype" + n, QStringLiteral("SELECT"), QString()).options = {
            {S("保养"), QStringLiteral("01")}, {S("一般维修"), QStringLiteral("02")}};
    }
    EXPECT_TRUE(FillGqftRepairItems(*source, *browser, nullptr));
    ServiceStationNo = station;
    EXPECT_EQ(value("text01_0"), S("Z-1")) << "the maker's code";
    EXPECT_EQ(value("servicetype0"), QStringLiteral("02")) << "the option whose inner HTML is the type";
    EXPECT_EQ(value("text01_1"), QStringLiteral("GW2")) << "an empty maker's code keeps the item's";
    EXPECT_EQ(value("servicetype1"), QString()) << "and selects no type";
    EXPECT_EQ(value("servicetype2"), S("钣金")) << "a type no option shows is set as its text";
    // Page rows count from 0, so row 7 holds the eighth item, with the blanks around its name
    // trimmed.
    EXPECT_EQ(value("text02_7"), S("更换机油8"));
    EXPECT_EQ(value("workHoursText0"), QStringLiteral("1.50"));
    EXPECT_EQ(value("sellPriceText0"), QStringLiteral("1.5"));
    EXPECT_EQ(value("workHoursText3"), QStringLiteral("4.5"));
    EXPECT_EQ(value("hour0"), QString());
    EXPECT_EQ(source->FieldByName("GWBH").AsString(), QStringLiteral("GW8")) << "one back from the ninth";
    EXPECT_TRUE(page->documents[kWorkFrame][0].properties.value("checked").toBool());
    // 广汽丰田 writes the name before the type, 一汽丰田 the type first.
    const QStringList order = page->written().mid(0, 3);
    EXPECT_EQ(order, (QStringList{"text01_0", "text02_0", "servicetype0"}));
    page->writes.clear();
    // The first fill left the cursor on GW8. Without going back to the start, the second would
    // begin there and its first row would not be GW1.
    source->First();
    ServiceStationNo = S("S01");
    EXPECT_TRUE(FillYqftRepairItems(*source, *browser, nullptr));
    ServiceStationNo = station;
    EXPECT_EQ(page->written().mid(0, 3), (QStringList{"text01_0", "servicetype0", "text02_0"}));
    EXPECT_EQ(windows.log.last(), QStringLiteral("forward webbrowserform_f"));
}

// The same nine parts are sent three times, and the value of the Parts box alone decides how many
// page rows are filled: seven without a box, five for 零件报告, nine for 其他.
TEST_F(WebCopy, PartRowsFollowThePartsReportBox) {
    QVector<QStringList> parts;
    for (int i = 1; i <= 9; ++i)
        parts << QStringList{QStringLiteral(" P%1 ").arg(i), QStringLiteral("2"), S("滤清器"),
                             QStringLiteral("12.5")};
    for (int n = 0; n < 9; ++n)
        page->addInputs(kWorkFrame,
                        {"partsCodeText" + QString::number(n), "quantityText" + QString::number(n),
                         "partsNameText" + QString::number(n), "unitPriceText" + QString::number(n),
                         "sellingPrice" + QString::number(n)});
    struct Case {
        const char* box; // the "Parts" box, null: none
        int rows;
    };
    for (const Case& c : {Case{nullptr, 7}, Case{"零件报告", 5}, Case{"其他", 9}}) {
        SCOPED_TRACE(c.rows);
        auto source = dataSetOf({"CLH", "SL", "clmc", "CKJ"}, parts);
        auto& doc = page->documents[kWorkFrame];
        // Drops the box of the previous case, so that the page has at most the one added below and
        // the case without a box really has none.
        doc.erase(std::remove_if(doc.begin(), doc.end(), [](auto& e) { return e.name == "Parts"; }),
                  doc.end());
        if (c.box) page->add(kWorkFrame, QStringLiteral("Parts")).properties["value"] = S(c.box);
        page->writes.clear();
        EXPECT_TRUE(FillYqftRepairParts(*source, *browser, nullptr));
        // Each part writes five elements, so seven rows make 35 writes and five rows make 25.
        EXPECT_EQ(page->written().size(), c.rows * 5);
        EXPECT_EQ(value("partsCodeText0"), QStringLiteral("P1"));
        // The selling price is worked out, not copied: quantity 2 times unit price 12.5 gives 25.
        EXPECT_EQ(value("sellingPrice0"), QStringLiteral("25"));
    }
    // A page without the rows is the reception page's message for 广汽丰田.
    auto source = dataSetOf({"CLH", "SL", "clmc", "CKJ"}, parts);
    page->documents[kWorkFrame].clear();
    // The expected message is announced before the call, since the fill shows it while running and
    // then returns false.
    dialogs().expectInfo(S("请启动”广汽丰田汽车销售系统“，并切换到“接待”界面"));
    EXPECT_FALSE(FillGqftRepairParts(*source, *browser, nullptr));
}

TEST_F(WebCopy, TheVehiclePageTakesTheDashedPlateBirthDateAndNextServiceMonth) {
    const QStringList elements = {
        "buyerId",        "vhcerId",       "srverId",       "buyerName",      "vhcerName",
        "srverName",      "buyerZipCode",  "buyerAddr",     "vhcerAddr",      "srverAddr",
        "buyerTel1",      "vhcerTel1",     "srverTel1",     "buyerTel2",      "vhcerTel2",
        "srverTel2",      "buyerYear",     "buyerMonth",    "buyerDate",      "vhcCustomYear",
        "vhcCustomMonth", "vhcCustomDate", "newRegisterNo", "newVinNo",       "vehicleModel",
        "vehicleMission", "vehicleEngine", "vehicleColor",  "mileAge",        "vhcerZipCode",
        "srverZipCode",   "interestText",  "buyerEmail",    "vhcerEmail",     "srverEmail",
        "occupationText", "vhcSalesDate",  "modelYear",     "nextSrvMileAge", "nextSrvDate"};
    page->addInputs(kWorkFrame, elements);
    const QStringList fields = {"SJ_SFZH", "CZMC",   "SJ_DZ",  "SJ_BGDH", "SJ_JTDH", "CZSR", "CPH",
                                "dph",     "xh",     "bsxh",   "fdjh",    "CLYS",    "XSLC", "KHAH",
                                "GCRQ",    "XCBYLC", "XCBYRQ", "YB",      "EMAIL",   "SZHY"};
    struct Case {
        const char* plate;
        const char* birth;
        const char* next;
        const char* dashed;
        bool birthWritten;
        const char* nextDate; // null: not written
    };
    // The dash follows one character in 粤-B6K790 but two in AB-C123. The six-digit birth date
    // 198001 is not written. Next service needs exactly eight digits as stored: both the padded
    // 20270315 and the dashed 2027-03-01 are left out, although the plate is trimmed.
    const Case cases[] = {
        {" 粤B6K790 ", "19800102", "20270315", "粤-B6K790", true, "2027/03"},
        {"", "198001", " 20270315 ", "", false, nullptr},
        {"ABC123", "19800102", "2027-03-01", "AB-C123", true, nullptr},
    };
    QWidget caller;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plate);
        // Only the log is cleared; element values stay from the case before. Fields that must not
        // be written are therefore checked through written() and not by their value.
        page->writes.clear();
        auto vehicle =
            dataSetOf(fields, {{"440101",   S("陈先生"), S("广州"), "020",    "139",   c.birth, S(c.plate),
                                "LV1",      "X",         "AT",      "E1",     S("白"), "100",   S("钓鱼"),
                                "20240501", "5000",      S(c.next), "510000", "a@b.c", S("IT")}});
        // Each fill closes the caller, so it is shown again in every pass for the visibility check
        // to mean something.
        caller.show();
        EXPECT_TRUE(FillYqftVehiclePage(*vehicle, *browser, &caller));
        // The empty plate is written too: it replaces the 粤-B6K790 left by the first case.
        EXPECT_EQ(value("newRegisterNo"), S(c.dashed));
        EXPECT_EQ(page->written().contains("buyerYear"), c.birthWritten);
        EXPECT_EQ(page->written().contains("vhcCustomDate"), c.birthWritten);
        EXPECT_EQ(page->written().contains("nextSrvDate"), c.nextDate != nullptr);
        if (c.nextDate) {
            EXPECT_EQ(value("nextSrvDate"), QString::fromLatin1(c.nextDate));
        }
        // This month comes from today's date and not from the vehicle record, whose GCRQ fills
        // vhcSalesDate instead.
        EXPECT_EQ(value("modelYear"), QDate::currentDate().toString("yyyy/MM"));
        EXPECT_EQ(value("vhcSalesDate"), QStringLiteral("2024/05/01"));
        EXPECT_FALSE(caller.isVisible()) << "the calling form closes";
    }
    EXPECT_EQ(page->written().first(), QStringLiteral("buyerId"));
    EXPECT_EQ(page->written().last(), QStringLiteral("nextSrvMileAge"))
        << "the last case writes no next service date";
}

// Both readers take the page into the current record of an open edit. They differ in dates and
// insurance, and a missing element makes either return false.
TEST_F(WebCopy, ReadingAPageReadsEveryElementBeforeWritingAnyField) {
    const QStringList elements = {"buyerId",      "srverId",         "buyerName",      "vhcerName",
                                  "srverName",    "buyerZipCode",    "buyerAddr",      "vhcerAddr",
                                  "srverAddr",    "buyerTel1",       "srverTel1",      "buyerTel2",
                                  "srverTel2",    "buyerEmail",      "newRegisterNo",  "newVinNo",
                                  "vehicleModel", "vehicleMission",  "vehicleEngine",  "vehicleColor",
                                  "mileAge",      "vhcSalesDate",    "nextSrvMileAge", "nextSrvDate",
                                  "insureNo",     "usefulStartDate", "usefulEndDate"};
    page->addInputs(kWorkFrame, elements);
    // Every element holds its own name plus an exclamation mark, so a field's content shows which
    // element it was read from.
    for (FakeWebPage::Element& e : page->documents[kWorkFrame])
        e.properties["value"] = e.name + "!";
    // The two date elements need real dates because the reader reshapes them: 2027/03 becomes
    // 20270301, with the first of the month added, and 2024/05/01 becomes 20240501.
    page->documents[kWorkFrame][elements.indexOf("nextSrvDate")].properties["value"] =
        QStringLiteral("2027/03");
    page->documents[kWorkFrame][elements.indexOf("vhcSalesDate")].properties["value"] =
        QStringLiteral("2024/05/01");
    const QStringList vehicleFields = {"CZMC",   "SJXM",   "SJ_SFZH", "SJ_BGDH", "SJ_JTDH", "SJ_DZ", "CPH",
                                       "dph",    "xh",     "bsxh",    "fdjh",    "CLYS",    "XSLC",  "GCRQ",
                                       "XCBYLC", "XCBYRQ", "BDH",     "TBRQ",    "BXDQ"};
    auto target = dataSetOf(vehicleFields, {QStringList()});
    // The readers set fields on the current row, so the record must be in edit before the call.
    // The values are checked without a Post.
    target->Edit();
    EXPECT_TRUE(ReadGqftPage(QStringLiteral("2"), *target, *browser, nullptr));
    EXPECT_EQ(target->FieldByName("XCBYRQ").AsString(), QStringLiteral("20270301"));
    EXPECT_EQ(target->FieldByName("GCRQ").AsString(), QStringLiteral("20240501"));
    // The owner's id comes from srverId, although the page also has a buyerId.
    EXPECT_EQ(target->FieldByName("SJ_SFZH").AsString(), QStringLiteral("srverId!"));
    EXPECT_EQ(target->FieldByName("BXDQ").AsString(), QStringLiteral("usefulEndDate!"));

    // 一汽丰田 appends nothing to the month and leaves the insurance alone; it needs the birth date.
    auto other = dataSetOf(vehicleFields, {QStringList()});
    other->Edit();
    EXPECT_FALSE(ReadYqftPage(QStringLiteral("2"), *other, *browser, nullptr)) << "no buyerYear on the page";
    // The new inputs are given no value; it is enough for the reader that the birth date elements
    // exist.
    page->addInputs(kWorkFrame, {"buyerYear", "buyerMonth", "buyerDate"});
    EXPECT_TRUE(ReadYqftPage(QStringLiteral("2"), *other, *browser, nullptr));
    EXPECT_EQ(other->FieldByName("XCBYRQ").AsString(), QStringLiteral("202703"));
    // The page does hold insureNo!, so a blank field shows that this reader skipped it.
    EXPECT_EQ(other->FieldByName("BDH").AsString(), QString());

    // A page without one element changes no field.
    auto& doc = page->documents[kWorkFrame];
    doc.erase(std::remove_if(doc.begin(), doc.end(), [](auto& e) { return e.name == "usefulEndDate"; }),
              doc.end());
    // The single value lands in the first field, CZMC. A reader that stored values as it went
    // could have replaced it before noticing the missing usefulEndDate.
    auto untouched = dataSetOf(vehicleFields, {QStringList{"keep"}});
    untouched->Edit();
    EXPECT_FALSE(ReadGqftPage(QStringLiteral("2"), *untouched, *browser, nullptr));
    EXPECT_EQ(untouched->FieldByName("CZMC").AsString(), QStringLiteral("keep"));
    EXPECT_TRUE(ReadGqftPage(QStringLiteral("3"), *untouched, *browser, nullptr) == false);
}

// Unlike reading a page, filling one is not all or nothing: elements written before a missing one
// keep their new values.
TEST_F(WebCopy, TheContractPagesFillTheirElementsInOrderUntilOneIsMissing) {
    const QStringList fields = {"yhmc", "sfzh",  "sf", "cs",    "yb", "dz",
                                "dh",   "lxrdh", "cz", "email", "ck", "yjjcrq"};
    auto contract = dataSetOf(fields, {{S("郑先生"), "4401", S("广东"), S("广州"), "510000", S("天河路1号"),
                                        "139", "138", "020", "z@x.cn", "150000", " 20261230 "}});
    // The names stand in the order in which the fill writes them, so the same list both builds the
    // page and serves as the expected log.
    const QStringList yq = {"_fp_3",  "_fp_5",  "txtBuyerPrio",   "txtBuyerCity",   "_fp_6",
                            "_fp_7",  "_fp_8",  "_fp_9",          "_fp_10",         "_fp_11",
                            "_fp_12", "_fp_14", "txtNomineePrio", "txtNomineeCity", "_fp_15",
                            "_fp_16", "_fp_17", "_fp_18",         "_fp_19",         "_fp_20",
                            "_fp_26", "_fp_32"};
    page->addInputs(kWorkFrame, yq);
    EXPECT_TRUE(FillYqftContractPage(*contract, *browser, nullptr));
    EXPECT_EQ(page->written(), yq);
    // The stored date has blanks around it and still arrives, as 2026/12/30; here the value is
    // trimmed before it is reshaped.
    EXPECT_EQ(value("_fp_32"), QStringLiteral("2026/12/30"));
    EXPECT_EQ(value("_fp_12"), S("郑先生"));
    // Uploaded again: the same values over the same elements; without a delivery date _fp_32 stays.
    contract->Edit();
    contract->FieldByName("yjjcrq").SetAsString(QString());
    contract->Post();
    page->writes.clear();
    EXPECT_TRUE(FillYqftContractPage(*contract, *browser, nullptr));
    // _fp_32 is the last of the 22 names, so the first 21 are all but the delivery date. It is
    // skipped rather than blanked, which is why the old date is still there.
    EXPECT_EQ(page->written(), yq.mid(0, 21));
    EXPECT_EQ(value("_fp_32"), QStringLiteral("2026/12/30"));

    auto& doc = page->documents[kWorkFrame];
    doc.erase(std::remove_if(doc.begin(), doc.end(), [](auto& e) { return e.name == "txtBuyerCity"; }),
              doc.end());
    page->writes.clear();
    dialogs().expectInfo(S("请启动”一汽丰田销售支援系统“，并切换到“协议书登录”界面"));
    EXPECT_FALSE(FillYqftContractPage(*contract, *browser, nullptr));
    // txtBuyerCity is fourth in the order, so exactly the three elements before it were written
    // when the fill gave up.
    EXPECT_EQ(page->written(), yq.mid(0, 3));

    page->addInputs(kWorkFrame, {"firstname", "town", "postcodeprefix", "address1", "mobtel"});
    page->writes.clear();
    EXPECT_TRUE(FillVolvoContractPage(*contract, *browser, nullptr));
    EXPECT_EQ(page->written(), (QStringList{"firstname", "town", "postcodeprefix", "address1", "mobtel"}));
    // The contract holds two different mobile-like numbers, 139 and 138, so this check tells which
    // of them is sent.
    EXPECT_EQ(value("mobtel"), QStringLiteral("139"));
}

// A stored address naming a page beside the client opens that page; one that climbs out of the
// program's folder is no page beside it and never opens a file outside.
TEST_F(WebCopy, APageBesideTheClientStaysInsideTheProgramsFolder) {
    QTemporaryDir dir;
    const QString bin = dir.filePath(QStringLiteral("bin"));
    QDir().mkpath(bin + QStringLiteral("/help"));
    // secret.html really exists one level above bin. The climbing address would therefore reach a
    // file if it were resolved against the program's folder.
    for (const QString& file :
         {bin + QStringLiteral("/help/index.html"), dir.filePath(QStringLiteral("secret.html"))}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html></html>");
    }
    const QString exeDir = GetExeDir();
    SetExeDir(bin);
    page->navigations.clear();
    browser->OpenAt(QStringLiteral("help/index.html"));
    browser->OpenAt(QStringLiteral("../secret.html"));
    // Restored before the ASSERT, which may leave the test early; the folder is global and later
    // tests depend on it.
    SetExeDir(exeDir);
    // Both addresses navigate. The second is not dropped but opened as something other than a
    // local file.
    ASSERT_EQ(page->navigations.size(), 2);
    EXPECT_EQ(page->navigations[0], QUrl::fromLocalFile(bin + QStringLiteral("/help/index.html")).toString());
    EXPECT_FALSE(QUrl(page->navigations[1]).isLocalFile()) << page->navigations[1].toStdString();
}
