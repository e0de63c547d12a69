// The decorations' writing actions whose rights the server holds, taken through their forms over the
// socket server (see writerightsfixture.h): the deletions of the invoice changes, the catalogue and a
// stock vehicle's accessories, and the approval of the centre's decoration lines and its undoing.
#include "app/tests/writerightsfixture.h"
#include "appserver/writerights.h"
#include "core/datam.h"
#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "decorations/fpxgml.h"
#include "decorations/kcclzs.h"
#include "decorations/xshtzh.h"
#include "decorations/zscl.h"
#include "decorations/zsrules.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabBar>
#include <functional>

using namespace tarvik;
using namespace tarvik::testing;

namespace {
namespace decorationrights {

struct Box {
    const char* caption;
    const char* text;
};

TARVIK_DRIVES_WRITE_RIGHTS(TheDecorationListsDelete, "B031502", "S010204", "B010614");
// 删除 of the invoice changes, of the decoration catalogue and of a stock vehicle's accessories
// (change logs deleting the row).
TEST_F(FormWriteRights, TheDecorationListsDelete) {
    struct Case {
        const char* right;
        const char* row; // counts the row
        Box question, refused, done;
        // Shows the list at the row and runs its 删除.
        std::function<void()> remove;
    };
    const Case cases[] = {
        {"B031502",
         "select count(*) from fpxg where htbh = '2612000001' and bh = 2",
         {"警告信息", "确认要删除选中的单据吗？                "},
         {"出错信息", "单据删除出错，请重试。            "},
         {"提示信息", "单据删除成功！            "},
         [] {
             Tfpxgmlf list;
             ASSERT_TRUE(standOn(list.SearchAction, list.dataSet(), "zt", S("1")));
             list.DeleteAction->run();
         }},
        {"S010204",
         "select count(*) from b_zscl where zsdm = 'ZH-FILM-01'",
         {"提示", "确认要删除该装潢材料吗？"},
         {"提示", "该该装潢材料信息删除失败。"},
         {"提示", "该该装潢材料信息删除成功。"},
         [] {
             Tzsclf list;
             ASSERT_TRUE(standOn(list.SearchAction, list.dataSet(), "zsdm", S("ZH-FILM-01")));
             list.DeleteAction->run();
         }},
        {"B010614",
         "select count(*) from kcclzs where dph = 'LYLE3CA26TK000201' and zsdm = 'ZH-FILM-02'",
         {"提示", "确认要删除该精品信息吗？"},
         {"提示", "该精品信息删除失败。"},
         {"提示", "该精品信息删除成功。"},
         [] {
             Tkcclzsf form;
             form.dph->setText(S("LYLE3CA26TK000201"));
             OpenWith(*form.cds_kcclzs, QStringLiteral("select * from kcclzs where dph = :dph"),
                      {{QStringLiteral("dph"), form.dph->text()}});
             ASSERT_TRUE(standOn(form.cds_kcclzs, "zsdm", S("ZH-FILM-02")));
             form.DeleteAction->run();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right);
        ASSERT_EQ(count(S(c.row)), 1);
        const auto remove = [&](bool refused) {
            dialogs().expect(S(c.question.caption), S(c.question.text), mbYes);
            const Box& told = refused ? c.refused : c.done;
            dialogs().expect(S(told.caption), S(told.text));
            c.remove();
        };
        refusedThenAllowed({S(c.right)}, remove, S(c.row), 1, 0);
    }
}

// The rights of which one sets a centre line's state.
const QStringList kCentreStateRights = {S("B020505"), S("B020506")};

TARVIK_DRIVES_WRITE_RIGHTS(TheCentreDecorationsApprovalAndItsUndoing, "B020505", "B020506");
// 审核 and 撤销 of the centre's decoration lines of the contract decoration list.
TEST_F(FormWriteRights, TheCentreDecorationsApprovalAndItsUndoing) {
    const QString state = S("select zt || coalesce(shr, '') from xshtzh where zsdm = 'JP-G001'");
    SiteCompanyName = S(kCentreSite);
    const auto act = [this](bool approve, bool refused) {
        Txshtzhf list;
        list.show();
        list.Tabs->setCurrentIndex(Txshtzhf::CentreAccessories);
        list.qyrq1->setValue(QStringLiteral("20261201"));
        list.qyrq2->setValue(QStringLiteral("20261231"));
        list.jsrq1->setValue(QStringLiteral("20261201"));
        list.jsrq2->setValue(QStringLiteral("20261231"));
        list.SearchClick();
        ASSERT_TRUE(standOn(list.cds_tj, "zsdm", S("JP-G001")));
        list.ToggleMark();
        dialogs().expect(S("提示"),
                         S(approve ? "中心精品信息审核后将不能修改,确认要审核选中的信息吗？"
                                   : "确认要撤销选中的中心精品信息吗？"),
                         mbYes);
        if (refused)
            dialogs().expect(S("提示"), S(approve ? "信息审核失败，错误原因：" : "信息撤销失败，错误原因：") +
                                            refusal(kCentreStateRights));
        (approve ? list.ApproveAction : list.UndoAction)->run();
    };
    refusedThenAllowed(
        kCentreStateRights, [&](bool refused) { act(true, refused); }, state, S("1"), S("2管理员"));
    refusedThenAllowed(
        kCentreStateRights, [&](bool refused) { act(false, refused); }, state, S("2管理员"), S("1"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheCentreDecorationsTakenAndDeleted, "B020503", "B020504");
// The change form of the contract decoration list: a centre sale taken onto the contract and a
// centre line deleted, each written by the form's save.
TEST_F(FormWriteRights, TheCentreDecorationsTakenAndDeleted) {
    SiteCompanyName = S(kCentreSite);
    const QString lines = S("select count(*) from xshtzh where htbh = '2612000002' and xsdh = 'XS2612002'");
    // The change form over contract 2612000002, as 打开 opens it.
    const auto change = [this](const std::function<void(Txshtzhxgf&)>& script) {
        Txshtzhf list;
        list.show();
        list.qyrq1->setValue(QStringLiteral("20261201"));
        list.qyrq2->setValue(QStringLiteral("20261231"));
        list.SearchClick();
        ASSERT_TRUE(standOn(dm->cds_xsht, "htbh", S("2612000002")));
        inDialogOf<Txshtzhxgf>(QStringLiteral("xshtzhxgf"), list.OpenAction, script);
    };
    const auto take = [&](bool refused) {
        change([&](Txshtzhxgf& form) {
            form.QueryCentreClick();
            ASSERT_TRUE(standOn(dm->cds_pub, "销售单号", S("XS2612002")));
            form.TakeCentreSale();
            dialogs().expectInfo(told(refused, "信息保存失败。", "信息保存成功。"));
            form.SaveClick();
        });
    };
    const auto remove = [&](bool refused) {
        change([&](Txshtzhxgf& form) {
            ASSERT_TRUE(standOn(form.centreLines, "xsdh", S("XS2612002")));
            form.DeleteCentreLineClick();
            dialogs().expectInfo(told(refused, "信息保存失败。", "信息保存成功。"));
            form.SaveClick();
        });
    };
    refusedThenAllowed({S("B020503")}, take, lines, 0, 1);
    refusedThenAllowed({S("B020504")}, remove, lines, 1, 0);
}

} // namespace decorationrights
} // namespace
