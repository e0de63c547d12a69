// The first audit of a customer archive and its cancellation, whose rights the server holds, taken
// through the archive editor over the socket server (see writerightsfixture.h).
#include "app/tests/writerightsfixture.h"
#include "appserver/writerights.h"
#include "care/khda.h"
#include "care/khdanr.h"
#include "core/datam.h"
#include "core/pub.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"

#include <QApplication>
#include <QCheckBox>
#include <functional>
#include <memory>

using namespace tarvik;
using namespace tarvik::testing;

namespace {
// Named, since the program is built in batches of sources.
namespace carerights {

QString S(const char* s) {
    return QString::fromUtf8(s);
}

TARVIK_DRIVES_WRITE_RIGHTS(TheArchivesAuditAndItsCancellation, "B010810", "B010811");
// 审核 and 撤消 of the archive editor (statements setting and clearing the audit's columns, which both
// actions write: an operator holding either may write them, so the operator refused holds neither).
TEST_F(FormWriteRights, TheArchivesAuditAndItsCancellation) {
    const QString vin = QStringLiteral("LYLS5CA26TK000101"); // not yet audited
    const QString audit =
        QStringLiteral("select zt || ':' || coalesce(jxsshr, '') from khda where dph = '%1'").arg(vin);
    const auto inEditor = [&](const std::function<void(Tkhdanrf&)>& script) {
        auto list = std::make_unique<Tkhdaf>();
        list->show();
        QApplication::processEvents();
        list->gcrq_check->setChecked(false);
        list->searchClick();
        ASSERT_TRUE(dm->cds_khda->Locate(QStringLiteral("dph"), vin));
        dialogs().expectModal(QStringLiteral("khdanrf"), [&](QDialog& d) {
            script(static_cast<Tkhdanrf&>(d));
            if (d.isVisible()) d.reject();
        });
        list->openClick();
        EXPECT_EQ(dialogs().pending(), 0);
    };
    const auto auditIt = [&](const char* told) {
        inEditor([&](Tkhdanrf& form) {
            dialogs().expectQuestion(S("初审后将不能修改相关信息，确认审核通过吗？"), true);
            dialogs().expectInfo(S(told));
            form.audit_btn->run();
        });
    };
    const auto cancelIt = [&](const char* told) {
        inEditor([&](Tkhdanrf& form) {
            dialogs().expectInfo(S(told));
            form.unaudit_btn->run();
        });
    };
    const QStringList rights{S("B010810"), S("B010811")};
    ASSERT_EQ(WriteRights::declared().required(WriteRights::Update, S("khda"), S("jxsshr")), rights);
    logInWithout(rights);
    auditIt("对该客户档案初审失败，请检查重试。");
    EXPECT_EQ(text(audit), S("0:"));
    logInAsAdministrator();
    auditIt("该客户档案初审成功。");
    EXPECT_EQ(text(audit), S("1:管理员"));
    logInWithout(rights);
    cancelIt("对该客户档案撤消失败，请检查重试。");
    EXPECT_EQ(text(audit), S("1:管理员"));
    logInAsAdministrator();
    cancelIt("该客户档案撤消成功。");
    EXPECT_EQ(text(audit), S("0:"));
}

} // namespace carerights
} // namespace
