// The prospects' writing actions whose rights the server holds, taken through their forms over the
// socket server (see writerightsfixture.h): the audit and its undoing, the assignment to another
// salesperson, the prospects received again, and the quote's deletion.
#include "app/tests/writerightsfixture.h"
#include "appserver/writerights.h"
#include "core/datam.h"
#include "core/pub.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "prospects/gkbjml.h"
#include "prospects/gkjdfp.h"
#include "prospects/gkjdimport.h"
#include "prospects/gkjdsh.h"
#include "prospects/gkjdxj.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using namespace tarvik;
using namespace tarvik::testing;

namespace {
namespace prospectrights {

// The rights of which one sets a prospect's auditor: the audit, its undoing and the list's import.
const QStringList kAuditorRights = {S("B010303"), S("B0103"), S("B0102")};

TARVIK_DRIVES_WRITE_RIGHTS(TheProspectAuditAndItsUndoing, "B010303", "B0103", "B0102");
// 审核 of the audit list (the editor's audit page saved) and 撤销审核 of the editor opened from it.
TEST_F(FormWriteRights, TheProspectAuditAndItsUndoing) {
    const QString auditor = S("select coalesce(qrr, '') from jxs_gkjd where zyh = 'G261200004'");
    // The list of one prospect, with the editor's script for the action.
    const auto onList = [this](FormAction* Tgkjdshf::*action, const std::function<void(Tgkjdxjf&)>& script) {
        Tgkjdshf list;
        list.CustomerEdit->setText(S("钱"));
        list.NewUnauditedBox->setChecked(false);
        list.FollowUpUnauditedBox->setChecked(false);
        list.SearchAction->run();
        ASSERT_EQ(dm->cds_gkjd->RecordCount(), 1);
        inDialogOf<Tgkjdxjf>(
            QStringLiteral("gkjdxjf"),
            [&] {
                if (action)
                    (list.*action)->run();
                else
                    list.openClick();
            },
            script);
    };
    // A refused save is told in the server's words (the save's own box) instead of the form's.
    const auto audit = [&](bool refused) {
        onList(&Tgkjdshf::AuditAction, [&](Tgkjdxjf& editor) {
            EXPECT_EQ(editor.OpenMode, S("sh"));
            if (refused)
                expectRefusal(kAuditorRights);
            else
                dialogs().expectInfo(S("审核信息保存成功。"));
            editor.save_btn->run();
        });
    };
    const auto undo = [&](bool refused) {
        onList(nullptr, [&](Tgkjdxjf& editor) {
            ASSERT_TRUE(editor.cxsh_btn->isEnabled());
            dialogs().expect(S("提示"), S("确认要撤销审核吗？"), mbYes);
            if (refused)
                expectRefusal(kAuditorRights);
            else
                dialogs().expectInfo(S("撤销审核成功。"));
            editor.cxsh_btn->run();
        });
    };
    refusedThenAllowed(kAuditorRights, audit, auditor, QString(), S("管理员"));
    refusedThenAllowed(kAuditorRights, undo, auditor, S("管理员"), QString());
}

// 接收数据 of the prospect list: a copied grid whose prospect stands already replaces it, with the
// auditor and the salesperson the grid names.
TEST_F(FormWriteRights, TheProspectsReceivedAgainReplaceTheirAuditorOnlyWithTheImportsRight) {
    QStringList cells(64);
    cells[1] = S("BMW0000001");    // B: the number
    cells[5] = S("来店");          // F
    cells[6] = S("先生");          // G
    cells[7] = S("赵");            // H
    cells[25] = S("张伟(800001)"); // Z: the salesperson
    cells[63] = S("2026-12-15");   // BL: the visit
    const QString grid = QStringLiteral("header\n") + cells.join(QLatin1Char('\t')) + QStringLiteral("\n");
    const QString row = S("select count(*) from jxs_gkjd where zyh = 'BMW0000001'");
    dialogs().expect(S("信息"), S("   潜在客户信息保存成功！    "));
    ASSERT_EQ(ReceiveProspectText(grid), 1);
    ASSERT_EQ(count(row), 1);
    client().server().exec(S("update jxs_gkjd set qrr = null, czy = '李娜' where zyh = 'BMW0000001'"));
    const QString state = S("select coalesce(qrr, '') || '/' || czy from jxs_gkjd where zyh = 'BMW0000001'");

    const auto receive = [&](bool refused) {
        dialogs().expect(S("信息"),
                         told(refused, "    潜在客户信息保存失败！    ", "   潜在客户信息保存成功！    "));
        EXPECT_EQ(ReceiveProspectText(grid), refused ? 0 : 1);
    };
    refusedThenAllowed(kAuditorRights, receive, state, S("/李娜"), S("管理员/张伟"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheProspectAssignment, "B010206");
// 分配 of the audit list: the marked prospects move to another salesperson.
TEST_F(FormWriteRights, TheProspectAssignment) {
    const QString salesperson = S("select czy from jxs_gkjd where zyh = 'G261200004'");
    const QString before = text(salesperson);
    ASSERT_NE(before, S("李娜"));
    const auto assign = [this](bool refused) {
        Tgkjdshf list;
        list.CustomerEdit->setText(S("钱"));
        list.NewUnauditedBox->setChecked(false);
        list.FollowUpUnauditedBox->setChecked(false);
        list.SearchAction->run();
        ASSERT_EQ(dm->cds_gkjd->RecordCount(), 1);
        inDialogOf<Tgkjdfpf>(QStringLiteral("gkjdfpf"), list.AssignAction, [&](Tgkjdfpf& f) {
            f.PhoneEdit->setText(dm->cds_gkjd->FieldByName(QStringLiteral("lxdh")).AsString().trimmed());
            f.SearchClick();
            ASSERT_EQ(f.cds_gkjd->RecordCount(), 1);
            f.MarkAll();
            f.NewSalespersonBox->setText(S("李娜"));
            dialogs().expect(S("提示"), S("确认要重新分配潜在客户吗？"), mbYes);
            dialogs().expect(S("提示"),
                             told(refused, "重新分配潜在客户失败，请重新分配", "重新分配潜在客户成功"));
            f.ConfirmClick();
        });
    };
    refusedThenAllowed({S("B010206"), S("B0102")}, assign, salesperson, before, S("李娜"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheQuoteListsDelete, "B010404");
// 删除 of the quote list (its procedure).
TEST_F(FormWriteRights, TheQuoteListsDelete) {
    client().server().exec(S("insert into gkbjml (zyh, jxsh, zt, khdw, bjrq) values "
                             "('2612000001', '100001', '1', '周先生', '%1')")
                               .arg(ServerDateCompact));
    const auto remove = [this](bool refused) {
        Tgkbjmlf list;
        ASSERT_TRUE(standOn(list.searchAction, list.cds_gkbjml, "zyh", S("2612000001")));
        dialogs().expect(S("提示"), S("确认要删除吗？"), mbYes);
        dialogs().expect(S("提示"), told(refused, "删除失败，请重试。", "删除成功。"));
        list.deleteAction->run();
    };
    refusedThenAllowed({S("B010404")}, remove, S("select count(*) from gkbjml where zyh = '2612000001'"), 1,
                       0);
}

} // namespace prospectrights
} // namespace
