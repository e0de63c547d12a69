// The writes of forms whose buttons check no right of their own, held by the server to the right of
// the tree entry that opens the form (库间维护, 车辆查询, 系统设置, 短信简报, the boards, the
// rectification notices, the staff change applications, 配置价格), taken through their forms over the
// socket server (see writerightsfixture.h): an operator without the entry's right is refused in the
// server's words and nothing changes; one holding it saves.
#include "administration/xtsz.h"
#include "app/tests/writerightsfixture.h"
#include "core/datam.h"
#include "devices/dxtx_u.h"
#include "organisation/fed.h"
#include "organisation/zxdy.h"
#include "organisation/zysqd.h"
#include "platform/data/clientdataset.h"
#include "platform/testing/ui/widgetfinders.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "pricing/jgpz.h"
#include "stock/clcx.h"
#include "stock/kjwh.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>
#include <memory>

using namespace tarvik;
using namespace tarvik::testing;

namespace {
// Named, since the program is built in batches of sources.
namespace treeentryrights {

TARVIK_DRIVES_WRITE_RIGHTS(TheMaintenanceInStorage, "B0412");
// 库间维护 (KJWH, whose entry needs B0412): opening it plans the due maintenance, 维护 confirms the
// ticked rows and 设置's editor adds an item. Refused, the planning is told in the server's words as
// the form opens, the new item's save fails and nothing is confirmed or stored.
TEST_F(FormWriteRights, TheMaintenanceInStorage) {
    const auto work = [this](bool refused) {
        Tkjwh_f form;
        form.Today = QDate(2026, 12, 17);
        expectRefused(refused);
        form.show();
        if (!refused) {
            form.dph_edt->setText(S("LYLE3CA26TK000201"));
            form.search_btnClick();
            form.mark(1);
            dialogs().expectModal(QStringLiteral("kjwhbc_f"),
                                  [](QDialog& d) { static_cast<Tkjwhbc_f&>(d).ok_btn->click(); });
            dialogs().expectInfo(S("维护已完成，数据保存成功！"));
            form.confirm_btnClick();
        }
        inDialogOf<Twhxm_f>(QStringLiteral("whxm_f"), form.items_btn, [&](Twhxm_f& items) {
            inDialogOf<Twhxmedit_f>(
                QStringLiteral("whxmedit_f"), [&] { items.new_btnClick(); },
                [&](Twhxmedit_f& editor) {
                    ASSERT_TRUE(typeText(editor.control(QStringLiteral("whxm")), S("底盘检查")));
                    ASSERT_TRUE(typeText(editor.control(QStringLiteral("jgsj")), S("90")));
                    dialogs().expect(S("提示"), S("您确定要保存您所做的操作吗？"), mbYes);
                    expectRefused(refused);
                    dialogs().expect(S("信息"), told(refused, "   信息保存失败！    ", "   信息保存成功！    "));
                    editor.save_btnClick();
                });
        });
    };
    const Reading state([this] {
        return QStringLiteral("%1/%2").arg(
            count(S("select count(*) from kjwh where dph = 'LYLE3CA26TK000201' and coalesce(sjwhrq, '') <> ''")))
            .arg(count(S("select count(*) from whxm where whxm = '底盘检查'")));
    });
    refusedThenAllowed({S("B0412")}, work, state, S("0/0"), S("2/1"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheVehicleQuerysDelete, "R0304");
// 删除 of the vehicle query (CLCX, whose entry needs R0304) deletes a vehicle still in the warehouse
// by its procedure: refused, the server's words and the query's failure are told and the vehicle
// stays.
TEST_F(FormWriteRights, TheVehicleQuerysDelete) {
    const auto remove = [this](bool refused) {
        Tclcxf form;
        form.FormShow();
        form.search_spbClick();
        ASSERT_TRUE(standOn(dm->cds_clcx, "dph", S("LYLE3CA26TK000203")));
        dialogs().expect(S("提示"), S("底盘号：LYLE3CA26TK000203, 确认要删除该车辆吗？"), mbYes);
        expectRefused(refused);
        if (refused) dialogs().expect(S("提示"), S("车辆信息删除失败，错误原因："));
        form.del_spd->run();
    };
    refusedThenAllowed({S("R0304")}, remove, S("select count(*) from clmxzk where dph = 'LYLE3CA26TK000203'"), 1,
                       0);
}

TARVIK_DRIVES_WRITE_RIGHTS(TheSystemSettings, "S0212");
// 确定 of the system settings (XTSZ, whose entry needs S0212) writes the dealer's message switches
// through the server's procedure: refused, the server's words are told and the switch stays unset.
TEST_F(FormWriteRights, TheSystemSettings) {
    exec(S("delete from jxs_cssz where jxsh = '100001' and bh = 'DXFS'"));
    const auto save = [this](bool refused) {
        Txtszf form;
        form.ParameterBoxes.value(S("DXFS"))->setChecked(true);
        dialogs().expectAnswer(S("提示"), S("是否将欢迎短信方案同步到下属网点？"), false);
        expectRefused(refused);
        if (!refused) dialogs().expect(S("提示"), S("信息保存成功! "));
        form.OkButton->click();
    };
    refusedThenAllowed({S("S0212")}, save,
                       S("select count(*) from jxs_cssz where jxsh = '100001' and coalesce(fgsh, '') = '' and "
                         "bh = 'DXFS'"),
                       0, 1);
}

TARVIK_DRIVES_WRITE_RIGHTS(TheBriefingsDelete, "S0213");
// 删除 of a briefing plan (短信简报, DXTX, whose entry needs S0213) deletes it with its receivers:
// refused, the server's words are told and the plan stays.
TEST_F(FormWriteRights, TheBriefingsDelete) {
    const auto remove = [this](bool refused) {
        Tdxtx_f form;
        form.searchBoth();
        ASSERT_TRUE(standOn(form.cds_dxtx, "lb", S("当日销售")));
        dialogs().expectAnswer(S("警告"),
                               S("删除类别将删除改方案下的所有接收人，你确定要删除选中的类别吗？"), true);
        expectRefused(refused);
        form.deletePlanAction->trigger();
    };
    refusedThenAllowed({S("S0213")}, remove, S("select count(*) from b_dxtx where lb = '当日销售'"), 3, 0);
}

TARVIK_DRIVES_WRITE_RIGHTS(TheBoardsPost, "S0311", "S0312");
// A question posted on 在线答疑 (ZXDY, whose entry needs S0311) and a suggestion on 系统改进建议 (GJJY,
// whose entry needs S0312), each saved by its editor: refused, the server's words and the editor's
// failure are told and nothing is posted.
TEST_F(FormWriteRights, TheBoardsPost) {
    struct Case {
        const char* right;
        const char* editor;
        const char* field;
        std::function<std::unique_ptr<BoardList>()> open;
        const char* posted;
    };
    const Case cases[] = {
        {"S0311", "zxdy_newf", "wt", [] { return std::make_unique<Tzxdy_u>(); },
         "select count(*) from zxjd_jxs where wt = '试驾车怎么预约'"},
        {"S0312", "xtgj_newf", "gjnr", [] { return std::make_unique<Txtgj_u>(); },
         "select count(*) from xtgj_jxs where gjnr = '试驾车怎么预约'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right);
        const auto post = [&](bool refused) {
            const std::unique_ptr<BoardList> list = c.open();
            inDialogOf<BoardEditor>(QString::fromLatin1(c.editor), list->NewAction, [&](BoardEditor& editor) {
                auto* text = qobject_cast<QPlainTextEdit*>(editor.control(QString::fromLatin1(c.field)));
                ASSERT_TRUE(text);
                text->setPlainText(S("试驾车怎么预约"));
                expectRefused(refused);
                dialogs().expect(S("提示"), told(refused, "信息保存失败", "信息保存成功."));
                editor.SaveAction->run();
            });
        };
        refusedThenAllowed({S(c.right)}, post, S(c.posted), 0, 1);
    }
}

TARVIK_DRIVES_WRITE_RIGHTS(TheRectificationNoticesSave, "B1131");
// 保存 of a rectification notice (FED, whose entry needs B1131) marks it rectified: refused, the
// server's words and the notice's failure are told, the notice stays at 已通知 and the form is left.
TEST_F(FormWriteRights, TheRectificationNoticesSave) {
    const auto save = [this](bool refused) {
        Tjxszgml_f list;
        list.SearchAction->run();
        ASSERT_TRUE(standOn(dm->cds_jxszgml, "zyh", S("FED2612001")));
        inDialogOf<Tfed_f>(QStringLiteral("fed_f"), list.OpenAction, [&](Tfed_f& notice) {
            expectRefused(refused);
            dialogs().expectInfo(told(refused, "信息保存失败，请重试。", "信息保存成功。"));
            notice.SaveAction->run();
            if (refused) leave(notice, dm->cds_jxszgml);
        });
    };
    refusedThenAllowed({S("B1131")}, save, S("select zt from jxszgml where zyh = 'FED2612001'"), S("1"), S("2"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheStaffChangesDelete, "B1132");
// 删除 of a staff change application not reviewed yet (ZYTZ, whose entry needs B1132): refused, the
// server's words and the list's failure are told and the application stays.
TEST_F(FormWriteRights, TheStaffChangesDelete) {
    const auto remove = [this](bool refused) {
        Tzysqdgl list;
        ASSERT_TRUE(standOn(dm->cds_zysqd, "sqrq", S("20261208")));
        dialogs().expectAnswer(S("警告信息"), S("确认要删除选中的报告单吗？                "), true);
        expectRefused(refused);
        if (refused) dialogs().expect(S("出错信息"), S("报告单作废出错，请重试。            "));
        list.DeleteAction->run();
    };
    refusedThenAllowed({S("B1132")}, remove, S("select count(*) from zysqd where fwzh = '100001' and sqrq = '20261208'"),
                       1, 0);
}

TARVIK_DRIVES_WRITE_RIGHTS(TheConfigurationPricesStop, "B0207");
// 停产 of a configuration price (配置价格, PZJG, whose entry needs B0207): refused, the server's words
// and the list's failure are told and the price stays in production.
TEST_F(FormWriteRights, TheConfigurationPricesStop) {
    const auto stop = [this](bool refused) {
        Tjgpzf form;
        ASSERT_TRUE(standOn(form.dataSet(), "wlh", S("YLE3015LMT26SSXRED")));
        dialogs().expect(S("提示！"), S("确定物料【YLE3015LMT26SSXRED】已经停产吗？"), mbYes);
        expectRefused(refused);
        dialogs().expect(S("提示"), told(refused, "   信息保存失败，请重试！  ", "   信息保存成功！  "));
        form.StopAction->run();
    };
    refusedThenAllowed({S("B0207")}, stop, S("select zt from pzjg where wlh = 'YLE3015LMT26SSXRED'"), S("1"), S("0"));
}

} // namespace treeentryrights
} // namespace
