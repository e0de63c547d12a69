// The saves of the administration's code lists whose rights the server holds, taken through their
// forms over the socket server (see writerightsfixture.h).
#include "administration/grideditcycle.h"
#include "administration/jcxx.h"
#include "administration/jsgl.h"
#include "administration/qyxx.h"
#include "administration/shsz.h"
#include "administration/swcx.h"
#include "app/tests/writerightsfixture.h"
#include "appserver/writerights.h"
#include "core/datam.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"

#include <functional>

using namespace tarvik;
using namespace tarvik::testing;

namespace {
// Named, since the program is built in batches of sources.
namespace corerights {

TARVIK_DRIVES_WRITE_RIGHTS(TheRegionsSave, "S010301", "S010302", "S010303");
// 保存 of the regions after 增加 (a change log inserting the row) and after 修改 (one updating it):
// refused, the list tells the server's refusal and nothing is stored; the edits stay in the grid.
TEST_F(FormWriteRights, TheRegionsSave) {
    struct Case {
        const char* action;
        WriteRights::Write write;
        QStringList rights; // every right that permits the write
        std::function<void(Tqyxxf&)> edit;
        const char* stored; // counts the rows the save stores
    };
    const Case cases[] = {
        {"增加",
         WriteRights::Insert,
         {S("S010301"), S("S010303")},
         [](Tqyxxf& form) {
             form.Cycle->AddAction->run();
             dm->cds_pub->FieldByName(QStringLiteral("bh")).SetAsString(QStringLiteral("05"));
             dm->cds_pub->FieldByName(QStringLiteral("qy")).SetAsString(S("临平区"));
         },
         "select count(*) from b_szqy where jxsh = '100001' and qy = '临平区'"},
        {"修改",
         WriteRights::Update,
         {S("S010301"), S("S010302"), S("S010303")},
         [](Tqyxxf& form) {
             ASSERT_TRUE(dm->cds_pub->Locate(QStringLiteral("qy"), S("西湖区")));
             form.Cycle->EditAction->run();
             dm->cds_pub->FieldByName(QStringLiteral("memo")).SetAsString(S("改"));
         },
         "select count(*) from b_szqy where jxsh = '100001' and qy = '西湖区' and memo = '改'"},
    };
    const auto save = [this](const Case& c, bool refused) {
        Tqyxxf form;
        c.edit(form);
        dialogs().expectAnswer(S("提示"), S("您确定要保存您所做的修改吗？"), true);
        if (refused) dialogs().expect(ApplicationTitle(), refusal(c.rights));
        if (!refused) dialogs().expect(S("信息"), S("   信息保存成功！    "));
        form.Cycle->SaveAction->run();
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(form.Cycle->editing(), refused);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        ASSERT_EQ(WriteRights::declared().required(c.write, S("b_szqy"), S("memo")), c.rights);
        refusedThenAllowed(
            c.rights, [&](bool refused) { save(c, refused); }, S(c.stored), 0, 1);
    }
}

TARVIK_DRIVES_WRITE_RIGHTS(TheOldLoginRecordsClearedAreTheDealersOwnOnly, "S020603");
// 清除 of the login log removes the login records older than a month (p_czrzqc): the dealer's own,
// never another dealer's, whose records are his to keep. Refused to an operator without its right,
// the server's refusal and the log's failure are told and every record stays.
TEST_F(FormWriteRights, TheOldLoginRecordsClearedAreTheDealersOwnOnly) {
    client().server().exec(
        S("insert into czrz (bmdm, czydm, czymc, pcname, dlsj, zt) values "
          "('100001', '000001', '管理员', 'OLD', '20250101090000', '0'), "
          "('200001', '000001', '管理员', 'OLD', '20250101090000', '0')"));
    const auto clear = [this](bool refused) {
        Tswcxf log;
        log.show();
        dialogs().expectAnswer(S("提示！"), S("您确定要清除一个月以前的上网记录吗？"), true);
        if (refused) {
            expectRefusal({S("S020603")});
            dialogs().expectWarning(S("上网记录清除失败，请检查网络！   "));
        } else {
            dialogs().expectInfo(S("上网记录成功清除！   "));
        }
        log.ClearAction->run();
    };
    const Reading old([this] {
        return client().server().rows(S("select bmdm from czrz where dlsj < '20260101000000' order by bmdm"));
    });
    // The demo keeps an old record of its own beside the one inserted here.
    refusedThenAllowed({S("S020603")}, clear, old, S("100001,100001,200001"), S("200001"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheAdministrationsSaves, "S0100", "S0211", "S0201");
// 保存 of a row added to a code list of 基础信息设置, 删除 of an approval step of 审核流程设置, and a
// new role saved by the role editor of 角色管理: refused to an operator without the form's right (the
// operator list's for the role), the server's refusal is told and nothing is stored.
TEST_F(FormWriteRights, TheAdministrationsSaves) {
    client().server().exec(S("insert into shszb (lb, nr, px, shjb, shzw, shjs, memo) values ('销售', '结帐处理', 3, 1, "
                             "'财务', '05', '待删')"));
    const struct {
        const char* name;
        QStringList rights;
        std::function<void(bool refused)> attempt;
        const char* count;
        int whileRefused, afterAllowed;
    } cases[] = {
        {"基础信息设置·保存",
         {S("S0100")},
         [this](bool refused) {
             Tjcxx_f form;
             ASSERT_TRUE(form.ShowList(S("优惠审核级别")));
             ASSERT_TRUE(form.Cycle->AddAction->run());
             dm->cds_pub->FieldByName(QStringLiteral("shjb")).SetValue(9);
             dm->cds_pub->FieldByName(QStringLiteral("zw")).SetAsString(S("总经理"));
             dm->cds_pub->Post();
             dialogs().expectAnswer(S("提示"), S("您确定要保存您所做的修改吗？"), true);
             expectRefused(refused);
             if (!refused) dialogs().expect(S("信息"), S("   信息保存成功！    "));
             form.Cycle->SaveAction->run();
             EXPECT_EQ(form.Cycle->editing(), refused);
             if (refused) dm->cds_pub->CancelUpdates();
         },
         "select count(*) from yhshjb where jxsh = '100001' and shjb = 9",
         0,
         1},
        {"审核流程设置·删除",
         {S("S0211")},
         [this](bool refused) {
             Tshszf form;
             ASSERT_TRUE(standOn(form.dataSet(), "memo", S("待删")));
             dialogs().expect(S("提示"), S("确认要删除该步审核吗？？"), mbYes);
             expectRefused(refused);
             if (!refused) dialogs().expectInfo(S("该步审核删除成功。"));
             form.DeleteAction->run();
         },
         "select count(*) from shszb where memo = '待删'",
         1,
         0},
        {"角色管理·增加",
         {S("S0201")},
         [this](bool refused) {
             Tjsgl_f roles;
             roles.Search();
             roles.Roles->Append();
             roles.Roles->FieldByName(QStringLiteral("JXSH")).SetAsString(DealerCode);
             Tjsgl_mx_f detail(roles);
             detail.NameEdit->setText(S("试驾专员"));
             expectRefused(refused);
             if (refused) dialogs().expectError(S("对不起，角色信息没有保存成功。   "));
             detail.btn_saveClick();
             if (refused) roles.Roles->Cancel();
         },
         "select count(*) from t_js where jxsh = '100001' and mc = '试驾专员'",
         0,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        refusedThenAllowed(c.rights, c.attempt, S(c.count), c.whileRefused, c.afterAllowed);
    }
}

} // namespace corerights
} // namespace
