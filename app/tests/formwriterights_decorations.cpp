// The decorations' writing actions whose rights the server holds, taken through their forms over the
// socket server (see writerightsfixture.h): the deletions of the invoice changes, the catalogue and a
// stock vehicle's accessories, the approval of the centre's decoration lines and its undoing, the
// catalogue's saves and import, and a paid contract's other items.
#include "app/tests/writerightsfixture.h"
#include "appserver/writerights.h"
#include "contracts/xsht.h"
#include "core/datam.h"
#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "decorations/fpxgml.h"
#include "decorations/jplb.h"
#include "decorations/kcclzs.h"
#include "decorations/xshtzh.h"
#include "decorations/xszs.h"
#include "decorations/zscl.h"
#include "decorations/zsrules.h"
#include "platform/office/spreadsheet.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "platform/win/system.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>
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
            expectRefused(refused);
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
        expectRefused(refused);
        if (refused)
            dialogs().expect(S("提示"), S(approve ? "信息审核失败，错误原因：" : "信息撤销失败，错误原因："));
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
            expectRefused(refused);
            dialogs().expectInfo(told(refused, "信息保存失败。", "信息保存成功。"));
            form.SaveClick();
        });
    };
    const auto remove = [&](bool refused) {
        change([&](Txshtzhxgf& form) {
            ASSERT_TRUE(standOn(form.centreLines, "xsdh", S("XS2612002")));
            form.DeleteCentreLineClick();
            expectRefused(refused);
            dialogs().expectInfo(told(refused, "信息保存失败。", "信息保存成功。"));
            form.SaveClick();
        });
    };
    refusedThenAllowed({S("B020503")}, take, lines, 0, 1);
    refusedThenAllowed({S("B020504")}, remove, lines, 1, 0);
}

TARVIK_DRIVES_WRITE_RIGHTS(TheCatalogueSaves, "S010202", "S010203", "S0102");
// 保存 of the catalogue entry opened by 增加 (an insert) and by 打开 (an update), and the catalogue's
// 导入, which checks no right of its own and writes under the catalogue's, inserting a new code and
// overwriting the dealer's own. Refused, the entry tells its failure, the import the server's
// refusal, and nothing is written.
TEST_F(FormWriteRights, TheCatalogueSaves) {
    // 增加 of a new code (newCode) or 打开 on the dealer's own tinting film, the price typed and saved.
    const auto save = [&](const char* newCode, const char* price) {
        return [&, newCode, price](bool refused) {
            const bool isNew = newCode;
            Tzsclf list;
            list.bh_edit->setText(QStringLiteral("ZH-FILM-01"));
            if (!isNew) {
                ASSERT_TRUE(standOn(list.SearchAction, dm->cds_zscl, "zsdm", S("ZH-FILM-01")));
            }
            inDialogOf<Tzsclnrf>(QStringLiteral("zsclnrf"), isNew ? list.NewAction : list.OpenAction,
                                 [&](Tzsclnrf& entry) {
                                     if (isNew) {
                                         put(dm->cds_zscl, "zsdm", S(newCode));
                                         put(dm->cds_zscl, "mc", S("座椅套"));
                                         put(dm->cds_zscl, "clss", S("本店"));
                                     }
                                     put(dm->cds_zscl, "xsj", S(price));
                                     expectRefused(refused);
                                     dialogs().expectInfo(told(refused, "信息保存失败,请检查编号是否重复。",
                                                               "信息保存成功。"));
                                     entry.SaveClick();
                                     if (!entry.isVisible()) return;
                                     dm->cds_zscl->CancelUpdates();
                                     leave(entry);
                                 });
        };
    };
    const QString priced = S("select count(*) from b_zscl where jxsh = '100001' and xsj = %1");
    // The import's right permits both writes as well.
    refusedThenAllowed({S("S010202"), S("S0102")}, save("NEW-02", "1888"), priced.arg(1888), 0, 1);
    refusedThenAllowed({S("S010203"), S("S0102")}, save(nullptr, "1888"), priced.arg(1888), 1, 2);
    // Each save's own right permits it without the import's.
    allowedWithout(
        {S("S0102")},
        [&](bool refused) {
            save("NEW-03", "1777")(refused);
            save(nullptr, "1777")(refused);
        },
        priced.arg(1777), S("2"));

    // 导入 of a new code and of the film again, overwritten.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("import.xlsx"));
    const auto import = [&](bool refused) {
        Workbook wb;
        Sheet& sheet = wb.addSheet(QStringLiteral("sheet1"));
        const QStringList titles = CatalogueImportTitles();
        for (int c = 0; c < titles.size(); ++c)
            sheet.setValue(0, c, titles[c]);
        const char* const codes[] = {"IMP-01", "ZH-FILM-01"};
        for (int r = 0; r < 2; ++r) {
            const QStringList row = {S(codes[r]),
                                     QString(),
                                     S("远澜S5"),
                                     S("导入件"),
                                     QStringLiteral("10"),
                                     QStringLiteral("1999"),
                                     S("个"),
                                     QString(),
                                     QStringLiteral("1"),
                                     S("供应商甲"),
                                     QString(),
                                     S("本店")};
            for (int c = 0; c < row.size(); ++c)
                if (!row[c].isEmpty()) sheet.setValue(r + 1, c, row[c]);
        }
        ASSERT_TRUE(wb.save(path));
        Tzsclf list;
        SetShellOpener([](const QUrl&) { return true; });
        dialogs().expectOpenFile(path);
        // Refused, the import stops at the first row in the server's words, the file left unopened: each
        // refusal once in the run, the stored code's overwrite (sent with the others and then alone) and
        // the new code's insert.
        if (refused)
            for (const WriteRights::Write w : {WriteRights::Update, WriteRights::Insert})
                expectRefusal(WriteRights::declared().required(w, S("b_zscl")));
        list.ImportAction->run();
        SetShellOpener(nullptr);
        if (refused) return;
        Workbook verdicts;
        ASSERT_TRUE(verdicts.load(path));
        EXPECT_EQ(verdicts.sheets[0].text(1, 14), S("插入成功"));
        EXPECT_EQ(verdicts.sheets[0].text(2, 14), S("更新成功"));
    };
    const QString imported = S("select count(*) from b_zscl where jxsh = '100001' and xsj = 1999 and zsdm in "
                               "('IMP-01', 'ZH-FILM-01')");
    refusedThenAllowed({S("S010202"), S("S010203"), S("S0102")}, import, imported, 0, 2);
    // Under the catalogue's right alone, without those of 增加 and 打开.
    client().server().exec(S("delete from b_zscl where zsdm = 'IMP-01'"));
    client().server().exec(S("update b_zscl set xsj = 1 where zsdm = 'ZH-FILM-01'"));
    allowedWithout({S("S010202"), S("S010203")}, import, imported, S("2"));
}

TARVIK_DRIVES_WRITE_RIGHTS(ThePaidContractsOtherItems, "B010615");
// 保存 of a paid contract's other items (the settlement's 其它), whose handler drops the server's
// error and tells only its own failure: refused an item's insert, the operator still learns which
// right he lacks, in the server's words as the client receives them, and then the form's failure.
TEST_F(FormWriteRights, ThePaidContractsOtherItemsTellTheRefusalBeforeTheFailure) {
    const auto save = [&](bool refused) {
        ASSERT_TRUE(LoadContract(S("2612000003")));
        LoadContractLines(S("2612000003"));
        ClientDataSet* items = dm->cds_shxm;
        items->Append();
        for (const auto& [f, v] : QVector<QPair<const char*, QVariant>>{{"jxsh", "100001"},
                                                                        {"fgsh", ""},
                                                                        {"htbh", "2612000003"},
                                                                        {"xmdm", "QT09"},
                                                                        {"mc", S("延保一年")},
                                                                        {"dj", 900},
                                                                        {"sl", 1},
                                                                        {"zkj", 900},
                                                                        {"xsj", 900},
                                                                        {"lb", S("购买")}})
            items->FieldByName(QLatin1String(f)).SetValue(v);
        items->Post();
        Txsshxmf form;
        form.SettleMode = QStringLiteral("js");
        form.show();
        expectRefused(refused);
        dialogs().expectInfo(told(refused, "订单其它项目保存失败，请重试。", "订单其它项目保存成功。"));
        form.SaveClick();
    };
    refusedThenAllowed({S("B010615")}, save,
                       S("select count(*) from shxm where htbh = '2612000003' and xmdm = 'QT09'"), 0, 1);
}

TARVIK_DRIVES_WRITE_RIGHTS(TheAccessoryPackagesDelete, "S0111");
// 删除 of the accessory packages (精品礼包, opened under S0111, whose buttons check no right of their
// own): the package and its lines go in one transaction, or neither.
TEST_F(FormWriteRights, TheAccessoryPackagesDelete) {
    const auto remove = [&](bool refused) {
        Tjplbf list;
        list.show();
        ASSERT_TRUE(standOn(list.SearchAction, list.cds_jplb, "lbbh", S("LB002")));
        dialogs().expect(S("提示"), S("您确定要删除该记录吗？"), mbYes);
        expectRefused(refused);
        dialogs().expect(S("信息"), S(refused ? "   信息删除失败！    " : "   信息删除成功！    "));
        list.DeleteAction->run();
    };
    refusedThenAllowed({S("S0111")}, remove,
                       S("select (select count(*) from t_jplb where lbbh = 'LB002') + (select count(*) from "
                         "t_jplbmx where lbbh = 'LB002')"),
                       3, 0);
}

TARVIK_DRIVES_WRITE_RIGHTS(TheCentreStatementNumbersUpdate, "B0205");
// 更新 of the contract decoration list (合同装潢, opened under B0205; the button checks no right of its
// own) fills the centre lines' empty statement numbers from the centre's sales.
TEST_F(FormWriteRights, TheCentreStatementNumbersUpdate) {
    const auto update = [&](bool refused) {
        Txshtzhf list;
        expectRefused(refused);
        if (refused) dialogs().expect(S("提示"), S("合同装潢更新对账单号失败，错误原因："));
        list.UpdateClick();
    };
    refusedThenAllowed(
        {S("B0205")}, update,
        S("select coalesce(dzdh, '') from xshtzh where zsdm = 'JP-C001' and htbh = '2612000001'"), QString(),
        S("DZ2612-01"));
}

} // namespace decorationrights
} // namespace
