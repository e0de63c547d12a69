// The first audit of a customer archive and its cancellation, and the saves of a stored visit after
// the handover, whose rights the server holds, taken through their forms over the socket server (see
// writerightsfixture.h).
#include "app/tests/writerightsfixture.h"
#include "appserver/writerights.h"
#include "care/hfxx.h"
#include "care/khda.h"
#include "care/khdanr.h"
#include "care/khhff.h"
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
        ASSERT_TRUE(standOn(dm->cds_khda, "dph", vin));
        inDialogOf<Tkhdanrf>(
            QStringLiteral("khdanrf"), [&] { list->openClick(); }, script);
    };
    const auto auditIt = [&](bool refused) {
        inEditor([&](Tkhdanrf& form) {
            dialogs().expectQuestion(S("初审后将不能修改相关信息，确认审核通过吗？"), true);
            dialogs().expectInfo(told(refused, "对该客户档案初审失败，请检查重试。", "该客户档案初审成功。"));
            form.audit_btn->run();
        });
    };
    const auto cancelIt = [&](bool refused) {
        inEditor([&](Tkhdanrf& form) {
            dialogs().expectInfo(told(refused, "对该客户档案撤消失败，请检查重试。", "该客户档案撤消成功。"));
            form.unaudit_btn->run();
        });
    };
    const QStringList rights{S("B010810"), S("B010811")};
    ASSERT_EQ(WriteRights::declared().required(WriteRights::Update, S("khda"), S("jxsshr")), rights);
    refusedThenAllowed(rights, auditIt, audit, S("0:"), S("1:管理员"));
    refusedThenAllowed(rights, cancelIt, audit, S("1:管理员"), S("0:"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheStoredDeliveryVisitsSave, "B010902");
// 保存 and 再次回访 of a stored visit after the handover, opened by 打开 of the register (an update of the
// visit; 再次回访 adds the next in the same transaction). Refused, the visit tells its failure and
// nothing is written.
TEST_F(FormWriteRights, TheStoredDeliveryVisitsSave) {
    const QString vin = QStringLiteral("LVIN0000000000V91");
    // The visits of the vehicle, by number.
    const auto visits = [&] {
        QStringList out;
        for (const char* bh : {"1", "2"}) {
            const QString q =
                QStringLiteral("select coalesce(max(yhyj), '-') from sjhf where dph = '%1' and bh = '%2'");
            out << text(q.arg(vin, QLatin1String(bh)));
        }
        return out.join(QLatin1Char(','));
    };
    const auto visit = [&](bool again, const char* told) {
        auto list = std::make_unique<Thfxxf>();
        list->show();
        QApplication::processEvents();
        list->rq1->setValue(QStringLiteral("20261101"));
        list->rq2->setValue(QStringLiteral("20261231"));
        list->Tabs->setCurrentIndex(Thfxxf::Visited);
        list->searchClick();
        ASSERT_TRUE(standOn(list->cds_sjhf, "dph", vin));
        inDialogOf<Tkhhff>(
            QStringLiteral("khhff"), [&] { list->openClick(); },
            [&](Tkhhff& form) {
                list->cds_sjhf->FieldByName(QStringLiteral("yhyj")).SetAsString(S(again ? "再" : "改"));
                dialogs().expectInfo(S(told));
                again ? form.againClick() : form.saveClick();
                if (form.isVisible()) {
                    list->cds_sjhf->CancelUpdates();
                    form.reject();
                }
            });
    };
    logInAsAdministrator();
    client().server().exec(
        QStringLiteral(
            "delete from sjhf where dph = '%1'; insert into sjhf (jxsh, dph, bh, jxshfrq, yhyj) values "
            "('100001', '%1', '1', '20261201', '原')")
            .arg(vin));
    logInWithout({S("B010902")});
    visit(false, "     客户回访保存失败，请核对信息！  ");
    visit(true, "     再次回访保存失败，请核对信息！  ");
    EXPECT_EQ(visits(), S("原,-"));
    logInAsAdministrator();
    visit(false, "     客户回访保存成功！  ");
    EXPECT_EQ(visits(), S("改,-"));
    visit(true, "     再次回访保存成功！  ");
    EXPECT_EQ(visits(), S("再,再"));
}

} // namespace carerights
} // namespace
