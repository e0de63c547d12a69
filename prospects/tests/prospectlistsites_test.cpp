// The prospect list's site rules, its export dialog and the refresh the editor asks for, and the
// assignment at the site that reassigns lost prospects too.

#include "core/datam.h"
#include "core/pub.h"
#include "core/shuchu.h"
#include "platform/ui/datagrid.h"
#include "prospects/gkjd.h"
#include "prospects/gkjdfp.h"
#include "prospects/tests/prospectsfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTabBar>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// The site name is global and outlives a test. It is cleared after each one, so a site chosen here
// cannot change the rules that the next test runs under.
class ProspectListSites : public ProspectsTest {
  protected:
    void TearDown() override {
        SiteCompanyName.clear();
        ProspectsTest::TearDown();
    }
};

} // namespace

TEST_F(ProspectListSites, AtVarnholtAPendingProspectBehindItsDateIsLockedForAllButTheSalesManager) {
    SiteCompanyName = QStringLiteral("Varnholt");
    exec(QStringLiteral("update jxs_gkjd set xcgjrq = '' where zyh = 'G261200006'"));
    // The date filter is switched off so that the search can bring in both the prospect of an
    // earlier month and the one whose date was just blanked.
    Tgkjdf form;
    form.Dates.enabled->setChecked(false);
    form.SearchAction->run();
    const QString locked = QStringLiteral("该潜在客户由于跟进不及时，已经被锁定，请联系销售经理解锁。");
    for (const char* zyh : {"G261100001", "G261200006"}) { // a day behind; no date at all
        dm->cds_gkjd->Locate(QStringLiteral("zyh"), QString::fromLatin1(zyh));
        // Each expectation is queued before the action runs, because the message appears inside
        // run(), which returns only after it has been answered.
        dialogs().expect(QStringLiteral("提示"), locked);
        form.OpenAction->run();
    }
    dm->cds_gkjd->Locate(QStringLiteral("zyh"), QStringLiteral("G261200001")); // due today
    // A prospect due today still opens; the lock starts one day later. The script rejects the
    // editor because run() would otherwise stay inside the modal dialog.
    dialogs().expectModal(QStringLiteral("Tgkjdxjf"), [](QDialog& d) { d.reject(); });
    form.OpenAction->run();
    OperatorPosition = QStringLiteral("销售经理");
    // This is the same prospect that was refused above. Only the operator's position has changed,
    // so the position alone lifts the lock.
    dm->cds_gkjd->Locate(QStringLiteral("zyh"), QStringLiteral("G261100001"));
    dialogs().expectModal(QStringLiteral("Tgkjdxjf"), [](QDialog& d) { d.reject(); });
    form.OpenAction->run();
    EXPECT_EQ(dialogs().pending(), 0);
}

TEST_F(ProspectListSites, AtTamberlyOnlySalesManagersMaySaveAnOpenedProspect) {
    SiteCompanyName = QStringLiteral("Tamberly");
    Tgkjdf form;
    form.SearchAction->run();
    dialogs().expectModal(QStringLiteral("Tgkjdxjf"), [](QDialog& d) {
        EXPECT_FALSE(dynamic_cast<FakeForm&>(d).buttonEnabled(QStringLiteral("保存")));
        d.reject();
    });
    form.OpenAction->run();
    EXPECT_EQ(dialogs().pending(), 0);
}

TEST_F(ProspectListSites, TheExportDialogGetsTheColumnsAndTitleOfTheTab) {
    Tgkjdf form;
    for (Tgkjdf::Tab tab : {Tgkjdf::Pending, Tgkjdf::Lost, Tgkjdf::All}) {
        form.Tabs->setCurrentIndex(tab);
        // A tab without rows is passed over, as the expectations below are about an export dialog
        // opened on a filled list.
        if (!dm->cds_gkjd->RecordCount()) continue;
        dialogs().expectModal([tab](QDialog& d) {
            auto& dialog = dynamic_cast<Tshuchu_f&>(d);
            EXPECT_EQ(dialog.ModuleName, QStringLiteral("qzkh"));
            const QStringList captions = dialog.SourceGrid->columnCaptions();
            EXPECT_EQ(captions.at(2), QStringLiteral("欲购车型"));
            if (tab == Tgkjdf::Pending) {
                EXPECT_EQ(dialog.FilePrefix, QStringLiteral("待定潜在客户接待信息"));
                EXPECT_EQ(captions.at(12), QStringLiteral("联系电话"));
                EXPECT_EQ(captions.last(), QStringLiteral("gzdw"));
            } else {
                EXPECT_EQ(captions.at(12), QStringLiteral("联系人"));
                EXPECT_EQ(dialog.FilePrefix, tab == Tgkjdf::Lost ? QStringLiteral("已战败潜在客户接待信息")
                                                                 : QStringLiteral("全部潜在客户接待信息"));
            }
            if (tab == Tgkjdf::All) {
                EXPECT_EQ(captions.last(), QStringLiteral("销售网点"));
            }
            d.reject();
        });
        form.ExportAllAction->run();
        EXPECT_EQ(dialogs().pending(), 0);
    }
}

TEST_F(ProspectListSites, TheEditorRefreshesTheListsItWroteInto) {
    ShowPendingTabs = QStringLiteral("1");
    Tgkjdf form;
    form.Dates.enabled->setChecked(false);
    form.SearchAction->run();
    const int before = form.cds_klml->RecordCount();
    ASSERT_GT(before, 0);
    const QString zyh = form.cds_klml->FieldByName(QStringLiteral("zyh")).AsString().trimmed();
    // Giving the visit a prospect number takes it out of the pending visits, so exactly one row
    // must be gone after the refresh.
    exec(QStringLiteral("update klb set glzyh = 'G261299999' where zyh = '%1'").arg(zyh));
    // The slot is called by its name, as text. A renamed or uninvokable slot still compiles, but
    // invokeMethod returns false and the assertion stops the test.
    ASSERT_TRUE(QMetaObject::invokeMethod(&form, "RefreshDataSets"));
    EXPECT_EQ(form.cds_klml->RecordCount(), before - 1);
    // The fixture's teardown resets only the site name, so this global setting is put back here.
    ShowPendingTabs.clear();
}

TEST_F(ProspectListSites, AtTamberlyTheAssignmentTakesLostProspectsTooAfterASecondClick) {
    Tgkjdfpf form;
    form.OutcomeBox->setCurrentText(QStringLiteral("已战败"));
    form.SearchClick();
    EXPECT_EQ(form.cds_gkjd->RecordCount(), 0); // elsewhere only pending prospects move
    SiteCompanyName = QStringLiteral("Tamberly");
    form.SearchClick();
    ASSERT_EQ(form.cds_gkjd->RecordCount(), 1);
    // For a lost prospect the first toggle only changes the outcome back to pending and leaves the
    // row unmarked. The second then marks it like any other pending row.
    form.ToggleMark();
    EXPECT_FALSE(form.isMarked()); // "已战败" becomes "待定" first
    form.ToggleMark();
    EXPECT_TRUE(form.isMarked());
}
