// The outlet equipment: seeded once from the standard library with the largest outlet size's count
// (not again when the library grows), edited only after 修改, uploaded, keys on a row without an item
// number dropped, and the close question for a pending edit.
#include "core/datam.h"
#include "organisation/fwzzb.h"
#include "organisation/organisationforms.h"
#include "organisation/orgsql.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/formaction.h"
#include "testing/formstest.h"

#include <QTest>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Tests the form that fills a dealer's equipment list in fwzzb from the library zbbzk and then
// lets the counts be edited. SetUp leaves fwzzb empty, so the first Tfwzzb a test builds does the
// seeding. 修改 opens the grid for input, changes gather in dm->fwzzb_cds, and UploadAction stores
// them and ends editing. Since the set is shared through dm, tests that open the form twice close
// the first one before building the second.
class Equipment : public FormsTest {
  protected:
    void SetUp() override {
        FormsTest::SetUp();
        exec(QStringLiteral("delete from fwzzb; delete from zbbzk"));
        // Item 02 goes in before 01, so the sorted result cannot come from insertion order. bz1,
        // the largest size's count, differs from the other four in both rows, so a count taken
        // from the wrong column would show.
        exec(QStringLiteral(
            "insert into zbbzk (bh, xm, bz1, bz2, bz3, bz4, bz5, memo) values "
            "('02', '举升机', 6, 4, 2, 1, 3, null), ('01', '四轮定位仪', 2, 1, 1, 0, 1, '必备')"));
    }
    void registerForms(FormRegistry& r) override {
        SetFormRegistry(&r);
        RegisterOrganisationForms();
    }
    // Joins number, name, standard count and actual count with colons; an empty count leaves its
    // place blank, as in "02:举升机:6:".
    QStringList rows() {
        QStringList out;
        ClientDataSet* ds = dm->fwzzb_cds;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << OrgText(ds, "bh") + QLatin1Char(':') + OrgText(ds, "xm") + QLatin1Char(':') +
                       OrgText(ds, "bzs") + QLatin1Char(':') + OrgText(ds, "yss");
        return out;
    }
};

} // namespace

TEST_F(Equipment, TheDealerIsSeededOnceWithTheLargestSizesCount) {
    {
        // The inner block closes and destroys this form before a second one opens on the same data
        // set.
        Tfwzzb form;
        EXPECT_EQ(rows(), (QStringList{S("01:四轮定位仪:2:"), S("02:举升机:6:")}));
        EXPECT_TRUE(form.EditAction->isEnabled());
        EXPECT_FALSE(form.UploadAction->isEnabled());
        // xh is not set by the test, so the seeded row must have taken it over from its library
        // row.
        EXPECT_EQ(text(QStringLiteral("select xh from fwzzb where bh = '02'")),
                  text(QStringLiteral("select xh from zbbzk where bh = '02'")));
        form.close();
    }
    // The library grows to three items while the dealer already has rows, so reopening must still
    // give two.
    exec(QStringLiteral("insert into zbbzk (bh, xm, bz1) values ('03', '新设备', 1)"));
    Tfwzzb again;
    EXPECT_EQ(rows().size(), 2) << "no second seeding";
    EXPECT_EQ(count(QStringLiteral("select count(*) from fwzzb where fwzh = '100001'")), 2);
}

TEST_F(Equipment, CountsAreUploadedAfterEditingAndEmptyRowsAreNeverKept) {
    Tfwzzb form;
    EXPECT_FALSE(form.Grid->editTriggers() & QAbstractItemView::AnyKeyPressed) << "read-only until 修改";
    dialogs().expectInfo(S("数据已成功上传。"));
    // An upload with nothing changed still reports success and ends editing, which is why
    // EditAction has to run again before the counts are altered.
    form.StartEditing();
    form.UploadAction->run();
    EXPECT_FALSE(form.UploadAction->isEnabled());
    form.EditAction->run();
    ClientDataSet* ds = dm->fwzzb_cds;
    ASSERT_TRUE(ds->Locate(QStringLiteral("bh"), QStringLiteral("02"), {}));
    ds->Edit();
    ds->FieldByName(QStringLiteral("yss")).SetAsInteger(5);
    ds->FieldByName(QStringLiteral("memo")).SetAsString(S("一台待修"));
    // A row without an item number takes no keys and is dropped.
    ds->Append();
    QTest::keyClick(form.Grid, Qt::Key_A);
    // The key press must have taken the set out of insert state, so the blank row is gone before
    // the upload; the count of 2 below confirms that nothing of it was stored.
    EXPECT_NE(ds->State(), dsInsert);
    dialogs().expectInfo(S("数据已成功上传。"));
    form.UploadAction->run();
    EXPECT_EQ(text(QStringLiteral("select yss from fwzzb where bh = '02'")), QStringLiteral("5"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fwzzb")), 2);
    EXPECT_TRUE(form.EditAction->isEnabled());
}

// A row added in the grid is stored as the dealer's own and read back when the form opens again,
// where before it was stored without a dealer and never seen again.
TEST_F(Equipment, ARowAddedInTheGridIsKeptForTheDealer) {
    {
        Tfwzzb form;
        form.EditAction->run();
        ClientDataSet* ds = dm->fwzzb_cds;
        // The test sets neither fwzh nor bzs: the first must be filled in on the way to the table,
        // the second stays empty and gives the double colon in "03:轮胎平衡机::1".
        ds->Append();
        ds->FieldByName(QStringLiteral("bh")).SetAsString(QStringLiteral("03"));
        ds->FieldByName(QStringLiteral("xm")).SetAsString(S("轮胎平衡机"));
        ds->FieldByName(QStringLiteral("yss")).SetAsInteger(1);
        dialogs().expectInfo(S("数据已成功上传。"));
        form.UploadAction->run();
        form.close();
    }
    EXPECT_EQ(text(QStringLiteral("select fwzh from fwzzb where bh = '03'")), QStringLiteral("100001"));
    Tfwzzb again;
    EXPECT_EQ(rows(), (QStringList{S("01:四轮定位仪:2:"), S("02:举升机:6:"), S("03:轮胎平衡机::1")}));
}

TEST_F(Equipment, ClosingWithAPendingEditAsksFirst) {
    // Built with new and deleted at the end, so close() must not destroy the form itself; the
    // second delete would hit freed memory.
    auto* form = new Tfwzzb;
    form->EditAction->run();
    ClientDataSet* ds = dm->fwzzb_cds;
    ds->First();
    ds->Edit();
    ds->FieldByName(QStringLiteral("yss")).SetAsInteger(9);
    dialogs().expectAnswer(S("提示"), S("你已对此记录做了一些修改，要放弃修改吗？"), false);
    // Answering no refuses the close and keeps the row in edit state, so the operator can carry on
    // where he was.
    EXPECT_FALSE(form->close());
    EXPECT_EQ(ds->State(), dsEdit);
    dialogs().expectAnswer(S("提示"), S("你已对此记录做了一些修改，要放弃修改吗？"), true);
    // Answering yes closes the form and its data set, and the 9 never reaches the table.
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(ds->Active());
    EXPECT_EQ(count(QStringLiteral("select count(*) from fwzzb where yss = 9")), 0);
    delete form;
}

TEST_F(Equipment, TheLibraryShowsEverySize) {
    Tfwzzb form;
    // LibraryAction does not return until the dialog ends, so the callback has to reject it after
    // its checks.
    dialogs().expectModal(QStringLiteral("zbbzk"), [&](QDialog& d) {
        auto& library = static_cast<Tzbbzk&>(d);
        // Compares visible columns in order, so a moved or hidden size column fails here as well
        // as a missing one.
        EXPECT_EQ(library.Grid->visibleCaptions(),
                  (QStringList{S("序号"), S("名称"), S("大型站"), S("中型站"), S("小型站"), S("社区站"),
                               S("连锁站"), S("备注")}));
        EXPECT_EQ(dm->zbbzk_cds->RecordCount(), 2);
        library.reject();
    });
    form.LibraryAction->run();
}
