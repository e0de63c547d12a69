// The used-car register: numbering over every dealer, the search's number and plate filters, the
// editor's yes/no buttons, the reservation, the contacts, delete and the owner as a new prospect.
#include "core/datam.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "testing/formstest.h"
#include "usedcars/escparts.h"
#include "usedcars/escxx.h"
#include "usedcars/usedcarforms.h"

#include <QDate>
#include <QLineEdit>
#include <QRadioButton>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Drives the register's list form and its editors against a database holding no cars or contacts
// beyond those a test inserts. A test inserts cars by SQL, opens the list, which fills the shared
// dataset dm->cds_escxx, moves that dataset to a car with Locate and runs an action on it. A modal
// dialog blocks the action that opens it, so its handler and the messages it will raise are queued
// beforehand. Results are then read back by SQL, so that the stored row is judged and not the
// dataset's copy of it.
class Listings : public FormsTest {
  protected:
    void SetUp() override {
        FormsTest::SetUp();
        // The register without the demo's cars and contacts.
        exec(QStringLiteral("delete from escxx; delete from jqjl"));
    }
    // The registry is installed before the used-car forms are registered.
    void registerForms(FormRegistry& r) override {
        SetFormRegistry(&r);
        RegisterUsedCarForms();
        // A bare dialog takes the place of the new-car prospect editor. Its object name is what
        // expectModal matches, and the owner test reads the prepared record from the dataset, so
        // the dialog needs no controls.
        r.add(QStringLiteral("Tgkjdxjf"), [] {
            auto* d = new QDialog;
            d->setObjectName(QStringLiteral("gkjdxjf"));
            return d;
        });
    }
    // Inserts one car dated with the workstation's own day. The plate and the fixed Chinese texts
    // are UTF-8, the other arguments plain Latin-1. htfk stays null, which the yes/no button test
    // relies on, and the owner's landline and the contact's mobile differ so that a test can tell
    // which one was copied.
    void listing(const char* nbh, const char* zt, const char* cph, const char* jxsh = "100001") {
        exec(QStringLiteral("insert into escxx (jxsh, nbh, zt, jdrq, cph, xh, sfdy, htfk, cz, czdh, lxr, lxsj) values "
                            "('%1', '%2', '%3', '%4', '%5', 'X1', '是', null, '车主甲', '0571-1', '联系', '13915000001')")
                 .arg(QLatin1String(jxsh), QLatin1String(nbh), QLatin1String(zt),
                      QDate::currentDate().toString(QStringLiteral("yyyyMMdd")), QString::fromUtf8(cph)));
    }
    // The caller owns the list and deletes it at the end of the test.
    Tescxxf* openList() {
        auto* list = new Tescxxf;
        list->show();
        list->RunSearch();
        return list;
    }
    // Gives the numbers in the dataset's own order and leaves the cursor at the end, so a test has
    // to Locate a car again before acting on it.
    static QStringList numbers() {
        QStringList out;
        ClientDataSet* ds = dm->cds_escxx;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << EscText(ds, "nbh");
        return out;
    }
};

} // namespace

TEST_F(Listings, TheSearchFindsNumbersFromTheStartAndWholePlates) {
    listing("00012", "0", "浙A12345");
    listing("00123", "0", "浙A1234");
    // Belongs to another dealer, so its absence below shows that the search keeps to the
    // operator's dealer.
    listing("00200", "0", "浙B00001", "100002");
    Tescxxf* list = openList();
    EXPECT_EQ(numbers(), (QStringList{"00012", "00123"})) << "the dealer's own";
    // 00012 also contains 001, but from its second digit; a search for the text anywhere in the
    // number would return both cars.
    list->NumberEdit->setText(QStringLiteral("001"));
    list->RunSearch();
    EXPECT_EQ(numbers(), QStringList{"00123"});
    // Emptied so that the plate alone decides. 浙A1234 is also the beginning of 浙A12345, so a
    // prefix match would find 00012 as well.
    list->NumberEdit->clear();
    list->PlateEdit->setText(S("浙A1234"));
    list->RunSearch();
    EXPECT_EQ(numbers(), QStringList{"00123"});
    delete list;
}

TEST_F(Listings, ANewCarIsNumberedOverEveryDealerAndOpensWithItsYesNoButtons) {
    // The highest number lies with another dealer. The new car must become 100000, which also
    // carries the number from five digits to six.
    listing("99999", "0", "浙C00001", "100002");
    Tescxxf* list = openList();
    dialogs().expectModal(QStringLiteral("escnrf"), [&](QDialog& d) {
        auto& editor = static_cast<Tescnrf&>(d);
        // A car not yet saved has no owner to hand over as a prospect.
        EXPECT_FALSE(editor.customer_btn->isEnabled());
        EXPECT_EQ(EscText(dm->cds_escxx, "cllb"), S("小轿车"));
        dm->cds_escxx->FieldByName(QStringLiteral("cph")).SetAsString(S("浙A00009"));
        // Answers one of the two questions and leaves the instalments question open, so the row
        // keeps a null htfk for the second half of the test.
        editor.MortgagedYes->setChecked(true);
        dialogs().expectInfo(S("信息录入成功。"));
        editor.SaveClick();
    });
    list->NewAction->run();
    // Joining a null with || makes the whole text null in SQL, hence the coalesce around htfk.
    EXPECT_EQ(text(QStringLiteral("select nbh || '|' || zt || '|' || sfdy || '|' || coalesce(htfk, '-') || '|' || tcdd from escxx "
                                  "where cph = '浙A00009'")),
              S("100000|0|是|-|在厂"));
    // Opened: 是 for 是否抵押, 否 for an empty 分期付款, which a save writes.
    ASSERT_TRUE(dm->cds_escxx->Locate(QStringLiteral("nbh"), QStringLiteral("100000")));
    dialogs().expectModal(QStringLiteral("escnrf"), [&](QDialog& d) {
        auto& editor = static_cast<Tescnrf&>(d);
        EXPECT_TRUE(editor.MortgagedYes->isChecked());
        EXPECT_TRUE(editor.InstalmentsNo->isChecked());
        dialogs().expectInfo(S("信息录入成功。"));
        editor.SaveClick();
    });
    list->OpenAction->run();
    // The handler clicked neither button, yet the null became 否: the save writes what the buttons
    // show.
    EXPECT_EQ(text(QStringLiteral("select htfk from escxx where nbh = '100000'")), S("否"));
    delete list;
}

TEST_F(Listings, AReservedCarTakesNoContactNoReservationAndNoDelete) {
    listing("00301", "0", "浙A30001");
    Tescxxf* list = openList();
    ASSERT_TRUE(dm->cds_escxx->Locate(QStringLiteral("nbh"), QStringLiteral("00301")));
    dialogs().expectModal(QStringLiteral("escdcf"), [&](QDialog& d) {
        // A date typed into the editor does not survive: the row ends up with the server's day
        // 20261217, not 20200101.
        dm->cds_escxx->FieldByName(QStringLiteral("dcrq")).SetAsString(QStringLiteral("20200101"));
        dialogs().expectInfo(S("该车预定成功。"));
        static_cast<Tescdcf&>(d).OkClick();
    });
    list->ReserveAction->run();
    EXPECT_EQ(text(QStringLiteral("select zt || '|' || dcrq from escxx where nbh = '00301'")), QStringLiteral("1|20261217"));
    // The reservation may have moved the cursor, and the three refusals must meet this very car.
    ASSERT_TRUE(dm->cds_escxx->Locate(QStringLiteral("nbh"), QStringLiteral("00301")));
    // No dialog is queued for any of the three actions, and the row is still there after the
    // delete.
    list->ReserveAction->run();
    list->ContactAction->run();
    list->DeleteAction->run();
    EXPECT_EQ(count(QStringLiteral("select count(*) from escxx where nbh = '00301'")), 1);
    delete list;
}

TEST_F(Listings, ContactsAreNumberedPerMonthAndListedPerCar) {
    listing("00401", "0", "浙A40001");
    Tescxxf* list = openList();
    ASSERT_TRUE(dm->cds_escxx->Locate(QStringLiteral("nbh"), QStringLiteral("00401")));
    // Without a contact the action gives this message in place of the contact list.
    dialogs().expectInfo(S("该车没有接洽的纪录"));
    list->ContactsAction->run();
    // The queued handler refers to the loop's name, which holds because ContactAction runs it
    // within the same pass.
    for (const char* name : {"买家甲", "买家乙"}) {
        dialogs().expectModal(QStringLiteral("jqnrf"), [&](QDialog& d) {
            dm->cds_jqjl->FieldByName(QStringLiteral("khxm")).SetAsString(S(name));
            dialogs().expectInfo(S("信息保存成功。"));
            static_cast<Tjqnrf&>(d).SaveClick();
        });
        list->ContactAction->run();
    }
    // A contact number is the year and month followed by four digits: 202612 and 0001, then 0002.
    EXPECT_EQ(rows(QStringLiteral("select zyh, nbh, jqrq from jqjl where nbh = '00401' order by zyh"), ":"),
              QStringLiteral("2026120001:00401:20261217,2026120002:00401:20261217"));
    dialogs().expectModal(QStringLiteral("jqjlf"), [&](QDialog&) { EXPECT_EQ(dm->cds_jqjl->RecordCount(), 2); });
    list->ContactsAction->run();
    delete list;
}

TEST_F(Listings, TheOwnerBecomesANewCarProspectAndAForSaleCarIsDeleted) {
    listing("00501", "0", "浙A50001");
    Tescxxf* list = openList();
    ASSERT_TRUE(dm->cds_escxx->Locate(QStringLiteral("nbh"), QStringLiteral("00501")));
    dialogs().expectModal(QStringLiteral("escnrf"), [&](QDialog& d) {
        // Queued inside the outer handler, because the prospect dialog opens on top of the car
        // editor and closes before it.
        dialogs().expectModal(QStringLiteral("gkjdxjf"), [&](QDialog&) {
            EXPECT_EQ(EscText(dm->cds_gkjdxj, "khdw"), S("车主甲"));
            // The phone comes from the car's contact mobile lxsj, not from the owner's czdh, which
            // is 0571-1.
            EXPECT_EQ(EscText(dm->cds_gkjdxj, "lxdh"), QStringLiteral("13915000001"));
            EXPECT_EQ(EscText(dm->cds_gkjdxj, "bz"), S("二手车车主更换新车"));
            EXPECT_EQ(EscText(dm->cds_gkjdxj, "zhjg"), S("待定"));
        });
        static_cast<Tescnrf&>(d).CustomerClick();
        d.reject();
    });
    list->OpenAction->run();
    // Drops an edit the rejected editor may have left on the row before the dataset is moved
    // again.
    dm->cds_escxx->Cancel();
    ASSERT_TRUE(dm->cds_escxx->Locate(QStringLiteral("nbh"), QStringLiteral("00501")));
    dialogs().expect(S("提示"), S("确认要删除该车辆信息吗？"), mbYes);
    list->DeleteAction->run();
    EXPECT_EQ(count(QStringLiteral("select count(*) from escxx where nbh = '00501'")), 0);
    delete list;
}

// A car another workstation changed meanwhile is not reserved over that change.
TEST_F(Listings, AReservationOfACarChangedMeanwhileIsRefused) {
    listing("00601", "0", "浙A60001");
    Tescxxf* list = openList();
    ASSERT_TRUE(dm->cds_escxx->Locate(QStringLiteral("nbh"), QStringLiteral("00601")));
    // Written straight to the table after the search, so the dataset still holds the row as it was
    // before the change.
    exec(QStringLiteral("update escxx set memo = '已被他人修改' where nbh = '00601'"));
    dialogs().setLenientModals(false);
    dialogs().expectModal(QStringLiteral("escdcf"), [&](QDialog& d) {
        // Other messages may come with the failure, so they are let through and the one that
        // matters is looked up among the recorded texts.
        dialogs().setLenient(true);
        static_cast<Tescdcf&>(d).OkClick();
        EXPECT_TRUE(dialogs().texts().contains(S("该车预定失败。")));
        // The refused reservation leaves the dialog open; closing it lets ReserveAction return.
        d.reject();
    });
    list->ReserveAction->run();
    // zt is still 0 and the other workstation's memo stands, so neither change was lost or mixed.
    EXPECT_EQ(text(QStringLiteral("select zt || '|' || memo from escxx where nbh = '00601'")), S("0|已被他人修改"));
    delete list;
}

// Another workstation deletes the car while its editor is open: the save is refused, told by the
// refused row and then in the editor's own words, the editor stays open and nothing is written.
TEST_F(Listings, ACarDeletedMeanwhileIsRefusedInTheEditorsOwnWordsAndTheEditorStaysOpen) {
    listing("00701", "0", "浙A70001");
    Tescxxf* list = openList();
    ASSERT_TRUE(dm->cds_escxx->Locate(QStringLiteral("nbh"), QStringLiteral("00701")));
    dialogs().setLenientModals(false);
    dialogs().expectModal(QStringLiteral("escnrf"), [&](QDialog& d) {
        // Gives the save a change to write; the row disappears from the table after the editor has
        // opened on it.
        dm->cds_escxx->FieldByName(QStringLiteral("memo")).SetAsString(S("再次录入"));
        exec(QStringLiteral("delete from escxx where nbh = '00701'"));
        // The two messages are expected in this order, the first under the application's title.
        dialogs()
            .expect(ApplicationTitle(), S("该记录已被其他用户修改或删除，请重新读取后再保存。"))
            .expectInfo(S("信息录入失败。"));
        static_cast<Tescnrf&>(d).SaveClick();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(dialogs().pending(), 0);
        d.reject();
    });
    list->OpenAction->run();
    EXPECT_EQ(count(QStringLiteral("select count(*) from escxx where nbh = '00701'")), 0);
    delete list;
}
