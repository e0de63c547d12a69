// The audit list with the real prospect editor: the operator audits one prospect, and that
// prospect alone is written.

#include "core/datam.h"
#include "prospects/gkjdsh.h"
#include "prospects/gkjdxj.h"
#include "prospects/tests/prospectsfixture.h"

#include <QAction>
#include <QLineEdit>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Puts the real editor under the form name the audit list opens, where the list tests get a
// FakeForm for the same name. An audit therefore runs through to the database.
class AuditWithEditor : public ProspectsTest {
  protected:
    void SetUp() override {
        ProspectsTest::SetUp();
        registry_.add(QStringLiteral("Tgkjdxjf"), [] { return new Tgkjdxjf; });
    }
};

// Fires the first enabled action with this caption. False for a missing or disabled action lets
// the caller's check fail instead of passing with nothing saved.
bool trigger(QWidget& form, const QString& caption) {
    for (QAction* a : form.findChildren<QAction*>())
        if (a->text() == caption && a->isEnabled()) {
            a->trigger();
            return true;
        }
    return false;
}

} // namespace

TEST_F(AuditWithEditor, TheEditorAuditsTheChosenProspectOnly) {
    Tgkjdshf form;
    form.CustomerEdit->setText(QStringLiteral("钱"));
    ASSERT_TRUE(form.SearchAction->run());
    ASSERT_EQ(dm->cds_gkjd->RecordCount(), 1);
    dialogs().setLenient(true);
    dialogs().expectModal([](QDialog& d) {
        auto& editor = dynamic_cast<Tgkjdxjf&>(d);
        EXPECT_EQ(editor.OpenMode, QStringLiteral("sh"));
        EXPECT_EQ(dm->cds_gkjdxj->FieldByName(QStringLiteral("qrr")).AsString().trimmed(),
                  QStringLiteral("管理员"));
        EXPECT_TRUE(trigger(d, QStringLiteral("保存")));
        // A save that leaves the editor open would keep the modal loop running, so the dialog is
        // closed here.
        if (d.isVisible()) d.reject();
    });
    form.AuditAction->run();
    EXPECT_EQ(text(QStringLiteral("select qrr from jxs_gkjd where zyh = 'G261200004'")),
              QStringLiteral("管理员"));
    // Null and empty both count as unaudited, so a total of 1 shows that no other prospect got an
    // auditor.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxs_gkjd where coalesce(qrr, '') <> ''")), 1);
}
