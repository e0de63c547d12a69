// The contracts' writing actions whose rights the server holds, taken through their forms over the
// socket server (see writerightsfixture.h): the contract's audit, the approval's decision, the
// finance steps of payment processing, the return's save and deletion and the invoice change's review.
#include "administration/jcxx.h"
#include "app/tests/writerightsfixture.h"
#include "appserver/writerights.h"
#include "contracts/ckcl.h"
#include "contracts/dkhsq.h"
#include "contracts/fpxgnr.h"
#include "contracts/htjc.h"
#include "contracts/htkcx.h"
#include "contracts/htkpd.h"
#include "contracts/htsp.h"
#include "contracts/htyckp.h"
#include "contracts/htyh.h"
#include "contracts/kxclnr.h"
#include "contracts/sh.h"
#include "contracts/sh1.h"
#include "contracts/shjl.h"
#include "contracts/tccl.h"
#include "contracts/tcclnr.h"
#include "contracts/xsht.h"
#include "contracts/xshtml.h"
#include "contracts/xshtxj.h"
#include "contracts/xsjgfa.h"
#include "contracts/xskp.h"
#include "core/datam.h"
#include "core/datam2.h"
#include "core/pub.h"
#include "core/pubmodes.h"
#include "core/queries.h"
#include "decorations/fpxgml.h"
#include "decorations/htzhxz.h"
#include "decorations/xshtzh.h"
#include "decorations/xszsbj.h"
#include "insurance/bxdl.h"
#include "insurance/bxnr.h"
#include "platform/testing/ui/widgetfinders.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "pricing/jgpz.h"
#include "pricing/xsht_fl.h"
#include "prospects/gkjd.h"
#include "prospects/gkjdxj.h"
#include "stock/kcgl.h"
#include "stock/kcglnr.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace tarvik;
using namespace tarvik::testing;

namespace {
namespace contractrights {

// The contract's editor, as 打开 shows it.
std::unique_ptr<Txshtxjf> openEditor(const QString& htbh) {
    EXPECT_TRUE(LoadContract(htbh));
    auto form = std::make_unique<Txshtxjf>(ContractDataSets::Shared());
    form->EditorMode = QStringLiteral("edit");
    form->show();
    return form;
}

// The contract list showing every contract, standing on the one of htbh.
std::unique_ptr<Txshtf> contractList(const char* htbh) {
    auto form = std::make_unique<Txshtf>();
    form->setCurrentTab(Txshtf::All);
    EXPECT_TRUE(standOn(form->SearchAction, dm->cds_xsht, "htbh", S(htbh)));
    return form;
}

// The return list shown and searched over every application date.
void searchEveryReturn(Ttcclf& list) {
    list.Dates.from->setValue(QStringLiteral("20000101"));
    list.Dates.to->setValue(QStringLiteral("20301231"));
    list.show();
    list.search();
}

TARVIK_DRIVES_WRITE_RIGHTS(TheContractListsReview, "B010620");
// 审核 of the contract list: the delivered contract's audit by the general manager.
TEST_F(FormWriteRights, TheContractListsReview) {
    client().server().exec(S("update xsht set zt = '4', zjlshr = null where htbh = '2612000003'"));
    const QString audited = S("select coalesce(zjlshr, '') from xsht where htbh = '2612000003'");
    const auto review = [this](bool refused) {
        auto form = contractList("2612000003");
        dialogs().expectAnswer(S("提示"), S("确认要审核该销售合同吗？"), true);
        expectRefused(refused);
        dialogs().expectInfo(told(refused, "销售合同审核失败。", "销售合同审核成功。"));
        form->ReviewAction->run();
    };
    refusedThenAllowed({S("B010620")}, review, audited, QString(), S("管理员"));
}

// The rights whose forms open the approval's decision.
const QStringList kApprovalRights = {S("B010620"), S("B0106"), S("B0303"),
                                     S("B0305"),   S("B0401"), S("B0402")};

TARVIK_DRIVES_WRITE_RIGHTS(TheApprovalsDecision, "B0106", "B0303", "B0305", "B0401", "B0402");
// 通过 of the approval form the contract editor's 审核 opens (its procedure).
TEST_F(FormWriteRights, TheApprovalsDecision) {
    client().server().exec(S("update xsht set dshj = '订单确认', dszt = '1', dsjb = 1, dszw = '管理员', "
                             "dsr = '' where htbh = '2612000003'"));
    const QString decided = S("select count(*) from shjlb where bh = '2612000003' and shnr = '订单确认'");
    const int before = count(decided);
    const auto pass = [this](bool refused) {
        auto form = openEditor(S("2612000003"));
        ASSERT_TRUE(form->bsSkinSpeedButton1->isEnabled());
        inDialogOf<Tsh_f>(QStringLiteral("sh_f"), form->bsSkinSpeedButton1, [&](Tsh_f& f) {
            ASSERT_TRUE(f.xg_btn->isEnabled());
            dialogs().expect(S("提示"), S("确认执行“通过”操作么？"), mbYes);
            expectRefused(refused);
            dialogs().expect(told(refused, "提示", "信息"), told(refused, "操作失败。", "  操作成功！    "));
            f.xg_btn->trigger();
        });
    };
    refusedThenAllowed(kApprovalRights, pass, decided, before, before + 1);
}

TARVIK_DRIVES_WRITE_RIGHTS(TheApprovalRecordsResubmission, "B0106");
// 修改说明 and 提交 of a record of 审核记录 of the contract list: the refused contract goes back to its
// approver (its procedure).
TEST_F(FormWriteRights, TheApprovalRecordsResubmission) {
    client().server().exec(S("update xsht set dshj = '订单确认', dszt = '2', dsjb = 1, dszw = '管理员', "
                             "dsr = '' where htbh = '2612000003'"));
    client().server().exec(S("insert into shjlb (lb, bh, shnr, shjb, shr, shsj, zt, shyj) values ('销售', "
                             "'2612000003', '订单确认', 1, '李娜', '20261216100000', '2', '价格不对')"));
    const QString state = S("select dszt from xsht where htbh = '2612000003'");
    const auto resubmit = [this](bool refused) {
        auto form = contractList("2612000003");
        inDialogOf<Tshjl_f>(QStringLiteral("shjl_f"), form->RecordsAction, [&](Tshjl_f& records) {
            ASSERT_FALSE(dm->cds_shjl->IsEmpty());
            inDialogOf<Tsh1_f>(
                QStringLiteral("sh1_f"), [&] { records.openRecord(); },
                [&](Tsh1_f& f) {
                    ASSERT_TRUE(f.bj_btn->isEnabled());
                    f.bj_btn->trigger();
                    f.xgsm_memo->setPlainText(S("价格已改"));
                    expectRefused(refused);
                    dialogs().expect(told(refused, "提示", "信息"),
                                     told(refused, "提交失败。", "  提交成功！    "));
                    f.bc_btn->trigger();
                });
        });
    };
    refusedThenAllowed({S("B0106"), S("B0303"), S("B0305"), S("B0401"), S("B0402")}, resubmit, state, S("2"),
                       S("4"));
}

// The rights of the paths that open the contract editor on a new contract: the contract list (its
// 新建, its pending prospects, its import) and the prospect editor's 订单, opened by the prospect
// list, the audit list, the calendar's audit remark and the used-car entry.
const QStringList kNewContractRights = {S("B0106"),   S("B010602"), S("B0102"),
                                        S("B010203"), S("B0103"),   S("B0302")};
// The rights of the paths that write a stored contract: the contract list (打开, 待审, 修改, 导入,
// 策略), payment processing (its choosers and 款项 of 销售订单统计), 修改 of the stock list, the
// decoration change form, the policy editor and the rebate marking of the price configuration.
const QStringList kStoredContractRights = {S("B0106"),   S("B010603"), S("B0401"),   S("B0402"),
                                           S("B0303"),   S("B0305"),   S("R0103"),   S("B050312"),
                                           S("B020502"), S("B030102"), S("B030103"), S("B0207")};

// What is left of a list after the rights given are taken out.
QStringList without(QStringList rights, const QStringList& taken) {
    for (const QString& r : taken)
        rights.removeAll(r);
    return rights;
}

TARVIK_DRIVES_WRITE_RIGHTS(TheContractEditorsSave, "B0106", "B010602", "B0102", "B010203", "B0103", "B0302",
                           "B010603", "B0401", "B0402", "B0303", "B0305", "R0103", "B050312", "B030102",
                           "B030103");
// 保存 of the contract editor: a new contract drawn up by 新建 of the contract list (装潢销售) and by
// 订单 of the prospect editor, and a stored one opened by 打开. Refused to an operator holding none of
// the rights of the paths that reach the save, the editor shows the server's refusal and its failure
// and nothing is written; the contract list's right with its 新建's or its 打开's, or the prospect
// list's with its 打开's, lets it through.
TEST_F(FormWriteRights, TheContractEditorsSave) {
    // 保存 of the editor; refused, the server's refusal of a write that needs one of the rights.
    const auto save = [this](Txshtxjf& editor, const QStringList& rights, bool refused) {
        if (refused) expectRefusal(rights);
        dialogs().expectInfo(told(refused, "订单信息保存失败。", "订单信息保存成功。"));
        editor.save_btn->run();
        leave(editor, dm->cds_xsht);
    };
    const auto drawUp = [&](bool refused) {
        auto list = contractList("2612000003");
        inDialog(QStringLiteral("htlx_f"), list->NewAction, [&](QDialog& chooser) {
            inDialogOf<Txshtxjf>(
                QStringLiteral("xshtxjf"), [&] { ASSERT_TRUE(clickButton(&chooser, S("装潢销售"))); },
                [&](Txshtxjf& editor) {
                    put(dm->cds_xsht, {{"yhmc", "权限客户"}, {"lxr", "权限客户"}, {"lxrdh", "13900009999"}});
                    save(editor, kNewContractRights, refused);
                });
        });
    };
    const QString drawnUp = S("select count(*) from xsht where yhmc = '权限客户'");
    refusedThenAllowed(kNewContractRights, drawUp, drawnUp, 0, 1);
    allowedWithout(without(kNewContractRights, {S("B0106"), S("B010602")}), drawUp, drawnUp, S("2"));

    // 订单 of the prospect editor that 打开 of the prospect list opens, on the audited prospect.
    exec(S("update jxs_gkjd set qrr = '李娜', qrsj = '20261216100000' where zyh = 'G261200001'"));
    const auto order = [&](bool refused) {
        inProspectEditor("G261200001", [&](Tgkjdxjf& prospect) {
            inDialogOf<Txshtxjf>(QStringLiteral("xshtxjf"), prospect.dd_btn, [&](Txshtxjf& editor) {
                put(dm->cds_xsht, {{"ywlx", "装潢"}, {"yhmc", "权限客户"}});
                save(editor, kNewContractRights, refused);
            });
        });
    };
    const Reading contracts([&] { return QString::number(count(drawnUp)); });
    refusedWithout(kNewContractRights, order, contracts, S("2"));
    allowedWithout(without(kNewContractRights, {S("B0102"), S("B010203")}), order, contracts, S("3"));

    const auto change = [&](const char* memo) {
        return [&, memo](bool refused) {
            auto list = contractList("2612000003");
            inDialogOf<Txshtxjf>(QStringLiteral("xshtxjf"), list->OpenAction, [&](Txshtxjf& editor) {
                put(dm->cds_xsht, "memo", S(memo));
                save(editor, kStoredContractRights, refused);
            });
        };
    };
    const QString memo = S("select coalesce(memo, '') from xsht where htbh = '2612000003'");
    const QString before = text(memo);
    refusedThenAllowed(kStoredContractRights, change("改过"), memo, before, S("改过"));
    allowedWithout(without(kStoredContractRights, {S("B0106"), S("B010603")}), change("再改"), memo,
                   S("再改"));
}

// Chooses the caption of a lines grid's menu, as the operator does by a right click on the line.
void chooseFromLinesMenu(DataGrid* grid, const QString& caption) {
    bool chosen = false;
    QTimer shown; // picks in the menu once it is up, gone with the call
    shown.setSingleShot(true);
    QObject::connect(&shown, &QTimer::timeout, grid, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions())
            if (a->text() == caption) {
                menu->close();
                chosen = true;
                a->trigger();
                return;
            }
        menu->close();
    });
    shown.start(0);
    emit grid->customContextMenuRequested(QPoint(1, 1));
    EXPECT_TRUE(chosen) << "the lines menu offers no " << caption.toStdString();
}

TARVIK_DRIVES_WRITE_RIGHTS(TheContractEditorsOtherItems, "B010615");
// The contract's other items under 其它 of the contract editor: a line added by 增加 from the
// catalogue, one changed by 修改 of the lines menu and one taken off by its 删除, each stored by the
// editor's 保存 with the contract's totals. Refused to an operator who may save the contract but not
// its other items, the editor tells the server's refusal and its failure and the items stay as they
// were; a save that changes no item goes through without their right.
TEST_F(FormWriteRights, TheContractEditorsOtherItems) {
    exec(S("insert into shxm (jxsh, fgsh, htbh, xmdm, mc, dj, sl, zkj, xsj, lb, memo) values "
           "('100001', '', '2612000003', 'QT01', '延保两年', 1800, 1, 1800, 1800, '购买', ''), "
           "('100001', '', '2612000003', 'QT02', '送油卡', 200, 1, 200, 200, '赠送', '')"));
    // 打开 of the contract list, the lines changed, then 保存.
    const auto saved = [&](const std::function<void(Txshtxjf&)>& change) {
        return [&, change](bool refused) {
            auto list = contractList("2612000003");
            inDialogOf<Txshtxjf>(QStringLiteral("xshtxjf"), list->OpenAction, [&](Txshtxjf& editor) {
                change(editor);
                if (refused) expectRefusal({S("B010615")});
                dialogs().expectInfo(told(refused, "订单信息保存失败。", "订单信息保存成功。"));
                editor.save_btn->run();
                leave(editor, dm->cds_xsht);
            });
        };
    };
    const auto add = [&](Txshtxjf& editor) {
        inDialogOf<Thtzhxzf>(
            QStringLiteral("htzhxzf"), [&] { editor.cxButton4->click(); },
            [&](Thtzhxzf& chooser) {
                ASSERT_TRUE(standOn(dm->cds_zscl, "zsdm", S("ZH-FILM-01")));
                inDialogOf<Tshxmbjf>(QStringLiteral("shxmbjf"), [&] { chooser.TakeCatalogueItem(); },
                                     [](Tshxmbjf& line) { line.okClick(); });
            });
    };
    const auto change = [&](Txshtxjf& editor) {
        ASSERT_TRUE(standOn(dm->cds_shxm, "xmdm", S("QT01")));
        inDialogOf<Tshxmbjf>(
            QStringLiteral("shxmbjf"), [&] { chooseFromLinesMenu(editor.otherItemGrid, S("修改")); },
            [](Tshxmbjf& line) {
                put(dm->cds_shxm, "sl", S("2"));
                line.okClick();
            });
    };
    const auto remove = [&](Txshtxjf& editor) {
        ASSERT_TRUE(standOn(dm->cds_shxm, "xmdm", S("QT02")));
        chooseFromLinesMenu(editor.otherItemGrid, S("删除"));
    };
    const QString items = S("select (select count(*) from shxm where htbh = '2612000003' and xmdm = "
                            "'ZH-FILM-01') || '/' || (select cast(sl as integer) from shxm where htbh = "
                            "'2612000003' and xmdm = 'QT01') || '/' || (select count(*) from shxm where "
                            "htbh = '2612000003' and xmdm = 'QT02')");
    refusedThenAllowed({S("B010615")}, saved(add), items, S("0/1/1"), S("1/1/1"));
    refusedThenAllowed({S("B010615")}, saved(change), items, S("1/1/1"), S("1/2/1"));
    refusedThenAllowed({S("B010615")}, saved(remove), items, S("1/2/1"), S("1/2/0"));
    const QString memo = S("select coalesce(memo, '') from xsht where htbh = '2612000003'");
    allowedWithout({S("B010615")}, saved([](Txshtxjf&) { put(dm->cds_xsht, "memo", S("不动其它")); }), memo,
                   S("不动其它"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheDecorationChangeFormsSave, "B020502");
// 保存 of the change form that 打开 of the contract decoration list opens: a decoration line taken off
// the contract, its totals written with it. Refused to an operator holding none of the rights that
// write a stored contract, the form tells its failure and the line stays; the form's own right alone
// lets it through.
TEST_F(FormWriteRights, TheDecorationChangeFormsSave) {
    const auto takeOff = [this](const char* zsdm) {
        return [this, zsdm](bool refused) {
            Txshtzhf list;
            list.show();
            list.qyrq1->setValue(QStringLiteral("20261201"));
            list.qyrq2->setValue(QStringLiteral("20261231"));
            list.SearchClick();
            ASSERT_TRUE(standOn(dm->cds_xsht, "htbh", S("2612000001")));
            inDialogOf<Txshtzhxgf>(QStringLiteral("xshtzhxgf"), list.OpenAction, [&](Txshtzhxgf& form) {
                ASSERT_TRUE(standOn(dm->cds_xszs, "zsdm", S(zsdm)));
                form.DeleteClick();
                expectRefused(refused);
                dialogs().expectInfo(told(refused, "信息保存失败。", "信息保存成功。"));
                form.SaveClick();
            });
        };
    };
    const QString lines = S("select count(*) from xszs where htbh = '2612000001'");
    const int before = count(lines);
    refusedThenAllowed(kStoredContractRights, takeOff("TY-MAT-01"), lines, before, before - 1);
    allowedWithout(
        without(kStoredContractRights, {S("B020502")}), takeOff("YC-RACK-01"),
        [&] { return QString::number(count(lines)); }, QString::number(before - 2));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheRebateMarkingsAdjustment, "B0207");
// 调整 of the rebate marking that 成本调整 of the price configuration opens: the marked contract takes
// its costs from the price list and is marked rebated. Refused to an operator holding none of the
// rights that write a stored contract, the marking tells its failure; the price configuration's right
// alone lets it through.
TEST_F(FormWriteRights, TheRebateMarkingsAdjustment) {
    const QString rebated = S("select coalesce(flzt, '') from xsht where htbh = '2612000001'");
    const auto adjust = [this](bool refused) {
        client().server().exec(S("update xsht set flzt = '0', kprq = '20261216' where htbh = '2612000001'"));
        Tjgpzf prices;
        inDialogOf<Txsht_flf>(QStringLiteral("xsht_flf"), prices.RebateAction, [&](Txsht_flf& marking) {
            marking.kprq1->setValue(QStringLiteral("20261201"));
            marking.kprq2->setValue(QStringLiteral("20261231"));
            marking.SearchClick();
            ASSERT_TRUE(standOn(dm->cds_xsht, "htbh", S("2612000001")));
            marking.GridDblClick();
            expectRefused(refused);
            dialogs().expect(S("提示"), told(refused, "返利调整失败，请重试！", "返利调整成功。"));
            marking.AdjustClick();
        });
    };
    refusedThenAllowed(kStoredContractRights, adjust, rebated, S("0"), S("1"));
    allowedWithout(without(kStoredContractRights, {S("B0207")}), adjust, rebated, S("1"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheContractEditorsAccessoryConfirmation, "B010623", "B010624");
// 用品部确认 and 用品部撤销确认 of the contract editor: the accessory department's confirmation
// (xsht.ypqrzt), saved with the contract. Refused, the editor tells the failure in the server's words
// and the confirmation stands as it was.
TEST_F(FormWriteRights, TheContractEditorsAccessoryConfirmation) {
    const QStringList rights = {S("B010623"), S("B010624")};
    const QString confirmed = S("select coalesce(ypqrzt, '') || coalesce(ypqrr, '') from xsht where htbh = "
                                "'2612000003'");
    client().server().exec(S("delete from xszs where htbh = '2612000003'"));
    const auto act = [&](bool confirm, bool refused) {
        auto form = openEditor(S("2612000003"));
        dialogs().expectAnswer(
            S("提示"),
            S(confirm ? "用品部确认后相关装潢信息将不能修改,真的要确认吗？" : "确定要撤销用品确认吗？"),
            true);
        expectRefused(refused);
        if (refused)
            dialogs().expectInfo(
                S(confirm ? "用品部确认失败，错误原因：" : "用品部撤销确认失败，错误原因："));
        else
            dialogs().expectInfo(S(confirm ? "用品信息确认成功。" : "用品信息撤销确认成功。"));
        confirm ? form->Button5Click() : form->Button6Click();
        dm->cds_xsht->CancelUpdates();
    };
    client().server().exec(S("update xsht set ypqrzt = '0', ypqrr = '' where htbh = '2612000003'"));
    refusedThenAllowed(
        rights, [&](bool refused) { act(true, refused); }, confirmed, S("0"), S("1管理员"));
    refusedThenAllowed(
        rights, [&](bool refused) { act(false, refused); }, confirmed, S("1管理员"), S("0"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheStockChangesCarriedToTheContract, "B050312");
// 修改 of the stock list saves the vehicle's engine number with its carry to the contract that sold it
// in one transaction. Refused to an operator holding none of the rights that write a stored contract
// (the stock row's and the receiving line's rights held), the form tells that the carry failed and
// the contract keeps its number; 修改's right alone of those lets it through.
TEST_F(FormWriteRights, TheStockChangesCarriedToTheContract) {
    client().server().exec(S("update xsht set dph = 'LYLE3CA26TK000201', fdjh = 'E15L26000201' where htbh = "
                             "'2612000003'"));
    StockFormMode = QStringLiteral("0");
    const auto change = [this](const char* fdjh) {
        return [this, fdjh](bool refused) {
            Tkcglf form;
            form.FormShow();
            ASSERT_TRUE(standOn(dm->cds_kcgl, "dph", S("LYLE3CA26TK000201")));
            inDialogOf<Tkcglnrf>(QStringLiteral("kcglnrf"), form.EditAction, [&](Tkcglnrf& edit) {
                edit.OriginalPrice = dm->cds_kcgl->FieldByName(QStringLiteral("jj")).AsString();
                put(dm->cds_kcgl, "fdjh", S(fdjh));
                if (refused) expectRefusal({S("B050312")}); // the carry's write, of those refused
                dialogs().expectInfo(told(refused, "更新车辆明细总库信息失败。", "信息保存成功。"));
                edit.save_btnClick();
                if (refused) leave(edit, dm->cds_kcgl);
            });
        };
    };
    const QString engine = S("select trim(fdjh) from xsht where htbh = '2612000003'");
    refusedWithout(kStoredContractRights, change("E15L-REFUSED"), engine, S("E15L26000201"));
    allowedWithout(without(kStoredContractRights, {S("B050312")}), change("E15L-NEW"), engine, S("E15L-NEW"));
}

TARVIK_DRIVES_WRITE_RIGHTS(ThePolicyEditorsPayModeChange, "B030103");
// 保存 of the policy editor that 打开 of the policy list opens, the contract's insurance payment mode
// changed: the contract's amounts are written with the policy. Refused to an operator holding none of
// the rights that write a stored contract (the policy's own held), the editor tells its failure and
// the contract keeps its mode; 打开's right alone of those lets it through.
TEST_F(FormWriteRights, ThePolicyEditorsPayModeChange) {
    client().server().exec(S("update bxdl set htbh = '2612000003' where bdhm = 'BD2612000002'"));
    const auto change = [this](const char* mode) {
        return [this, mode](bool refused) {
            auto list = policyList();
            inDialogOf<Tbxnrf>(QStringLiteral("bxnrf"), list->open_spbtn, [&](Tbxnrf& form) {
                form.payModeChosen(S(mode));
                expectRefused(refused);
                dialogs().expectInfo(told(refused, "投保信息保存失败。", "投保信息保存成功。"));
                form.saveClick();
                dm->cds_bxdl->CancelUpdates();
            });
        };
    };
    const QString mode = S("select bxfkfs from xsht where htbh = '2612000003'");
    client().server().exec(S("update xsht set bxfkfs = '代收' where htbh = '2612000003'"));
    refusedThenAllowed(kStoredContractRights, change("自付"), mode, S("代收"), S("自付"));
    allowedWithout(without(kStoredContractRights, {S("B030103")}), change("代收"), mode, S("代收"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheContractListsVehicleRelease, "B0106");
// 退订 of the contract list, which checks no right of its own: the contract's vehicle released (its
// procedure), under the list's right.
TEST_F(FormWriteRights, TheContractListsVehicleRelease) {
    const QString vehicle = S("select coalesce(dph, '') from xsht where htbh = '2612000002'");
    const QString before = text(vehicle);
    ASSERT_FALSE(before.isEmpty());
    const auto release = [this](bool refused) {
        auto form = contractList("2612000002");
        dialogs().expectAnswer(S("提示"), S("确认要退订这份销售订单吗？"), true);
        expectRefused(refused);
        dialogs().expectInfo(
            told(refused, "该份销售订单纪录退订失败，请重试。", "该份销售订单纪录退订成功。"));
        form->CancelVehicleAction->run();
    };
    refusedThenAllowed({S("B0106")}, release, vehicle, before, QString());
}

// A contract of the test's own in payment processing, as the finance-step chooser opens it.
void insertPaymentContract(TestServer& ts, const QString& htbh, const QString& cwzt, const QString& zt) {
    ts.db().exec(
        S("insert into xsht (htbh, jxsh, zt, cwzt, ywlx, gclx, fkfs, bxfkfs, spfkfs, yhmc, xsy, qyrq, "
          "ygck, ygzje, yfk, qkje, yszje, sjzje, tkje, yhqr, dszt, dsr, dsjb) values (?, '100001', ?, ?, "
          "'新车销售', '现车', '现款', '代收', '代收', '测试客户', '张伟', '20261216', 10000, 10000, "
          "10000, 0, 10000, 10000, 0, '0', '', '', 0)"),
        {htbh, zt, cwzt});
}

std::unique_ptr<Txskpf> openPayment(const QString& htbh) {
    OpenWith(*dm->cds_xsht, QStringLiteral("select * from xsht where htbh = :htbh"),
             {{QStringLiteral("htbh"), htbh}});
    auto form = std::make_unique<Txskpf>();
    form->setWindowTitle(S("预收处理"));
    form->Edit2->setText(OperatorName);
    form->Edit4->setText(htbh);
    form->show();
    return form;
}

// The rights of the steps that set the finance state.
const QStringList kFinanceStateRights = {S("B040101"), S("B040106"), S("B040107"), S("B040109")};

TARVIK_DRIVES_WRITE_RIGHTS(ThePaymentsFinanceSteps, "B040101", "B040106", "B040107", "B040109");
// 收清, 结帐, 结审 and their 撤销 in payment processing (the contract's finance state).
TEST_F(FormWriteRights, ThePaymentsFinanceSteps) {
    const struct Case {
        const char* step;
        const char* cwzt;
        FormAction* Txskpf::*button;
        const char* question;
        const char* done;
        const char* failed;
        const char* after;
    } cases[] = {
        {"收清", "1", &Txskpf::ys_btn, "您确实要将此车标记为款项\"已预收\"吗？", "该车已标记为\"已预收\"。",
         "该车标记为\"已预收\"时出现故障。", "2"},
        {"结帐", "2", &Txskpf::js_btn, "您确实要将此车标记为款项\"已结帐\"吗？", "该车已标记为\"已结帐\"。",
         "该车标记为\"已结帐\"时出现故障。", "3"},
        {"结审", "3", &Txskpf::jsh_btn, "您确实要将此车标记为款项\"已结审\"吗？", "该车已标记为\"已结审\"。",
         "该车标记为\"已结审\"时出现故障。", "4"},
        {"撤销结审", "4", &Txskpf::cx_spbtn, "您确实要撤消结审吗？", "该车已撤消结审。",
         "该车撤消结审时出现故障。", "3"},
        {"撤销结帐", "3", &Txskpf::cx_spbtn, "您确实要撤消结帐吗？", "该车已撤消结帐。",
         "该车撤消结帐时出现故障。", "2"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const QString htbh = QStringLiteral("26129100%1").arg(++n, 2, 10, QLatin1Char('0'));
        insertPaymentContract(client().server(), htbh, S(c.cwzt), S("1"));
        const auto step = [&](bool refused) {
            auto form = openPayment(htbh);
            dialogs().expectQuestion(S(c.question), true);
            if (refused) {
                // Told as received, and not again by the step's own box.
                expectRefusal(kFinanceStateRights);
                dialogs().expectInfo(S(c.failed));
            } else {
                dialogs().expectInfo(S(c.done));
            }
            ((*form).*(c.button))->run();
        };
        refusedThenAllowed(kFinanceStateRights, step, S("select cwzt from xsht where htbh = '%1'").arg(htbh),
                           S(c.cwzt), S(c.after));
    }
}

TARVIK_DRIVES_WRITE_RIGHTS(TheReceiptsDeleted, "B030104", "B040107");
// The receipts a step's undoing deletes: 撤销 of a settled contract in payment processing drops its
// settlement receipt, and 删除 of a policy its rebate receipt. Refused to an operator holding neither
// right, the step tells its failure and the receipt stays; either right alone lets its own path
// through.
TEST_F(FormWriteRights, TheReceiptsDeleted) {
    const QStringList rights = {S("B030104"), S("B040107")};
    const QString htbh = S("2612919401");
    insertPaymentContract(client().server(), htbh, S("3"), S("1"));
    const auto settlement = [&] {
        client().server().exec(
            S("insert into htsk (zyh, jxsh, htbh, fksj, fklb, je, skr, zt) values "
              "('H261299401', '100001', '%1', '20261216100000', '车款-补款', 100, '管理员', '1')")
                .arg(htbh));
    };
    settlement();
    const QString settled = S("select count(*) from htsk where zyh = 'H261299401'");
    // 撤销 of the settled contract, refused by the server for want of one of the rights given (none:
    // allowed).
    const auto undoing = [&](const QStringList& refusedBy) {
        client().server().exec(S("update xsht set cwzt = '3', tkje = 100 where htbh = '%1'").arg(htbh));
        auto form = openPayment(htbh);
        dialogs().expectQuestion(S("您确实要撤消结帐吗？"), true);
        if (!refusedBy.isEmpty()) {
            expectRefusal(refusedBy);
            dialogs().expectInfo(S("该车撤消结帐时出现故障。"));
        } else {
            dialogs().expectInfo(S("该车已撤消结帐。"));
        }
        form->cx_spbtn->run();
    };
    const auto undo = [&](bool refused) { undoing(refused ? rights : QStringList()); };
    const Reading receipts([&] { return QString::number(count(settled)); });
    refusedThenAllowed(rights, undo, settled, 1, 0);
    settlement();
    allowedWithout({S("B030104")}, undo, receipts, S("0"));
    // The contract's amounts the undoing writes are held to the stored contract's paths: refused to an
    // operator holding none, allowed under 预收处理's right alone of them (the chooser that opened it).
    settlement();
    refusedWithout(
        kStoredContractRights, [&](bool) { undoing(kStoredContractRights); }, receipts, S("1"));
    allowedWithout(without(kStoredContractRights, {S("B0401")}), undo, receipts, S("0"));

    // The demo's open policy with a rebate receipt of its own.
    const auto rebate = [this] {
        client().server().exec(S("insert into htsk (zyh, jxsh, pzh, zy, fksj, fklb, zcje, skr, zt) select "
                                 "'H261299402', '100001', bdhm, dph, '20261216100000', '保险返还', 50, "
                                 "'管理员', '1' from bxdl where bdhm = 'BD2612000002'"));
    };
    rebate();
    const QString rebated = S("select count(*) from htsk where zyh = 'H261299402'");
    ASSERT_EQ(count(rebated), 1);
    const auto remove = [this](bool refused) {
        auto list = policyList();
        dialogs().expectAnswer(S("提示"), S("确认要删除该保险信息吗？"), true);
        if (refused) expectRefusal({S("B030104")});
        if (refused) dialogs().expectInfo(S("删除失败"));
        list->del_spbtn->run();
    };
    refusedWithout(
        rights, remove, [&] { return QString::number(count(rebated)); }, S("1"));
    allowedWithout(
        {S("B040107")}, remove, [&] { return QString::number(count(rebated)); }, S("0"));
}

TARVIK_DRIVES_WRITE_RIGHTS(ThePaymentsInvoicing, "B040102");
// 开票 of payment processing: a late invoice entered in the invoicing dialog (its procedure).
TEST_F(FormWriteRights, ThePaymentsInvoicing) {
    const QString htbh = S("2612919201");
    insertPaymentContract(client().server(), htbh, S("2"), S("1"));
    client().server().exec(S("update xsht set dph = 'LTEST0000000000077' where htbh = '%1'").arg(htbh));
    const QString invoiced = S("select zt || coalesce(fph, '') from xsht where htbh = '%1'").arg(htbh);
    const auto invoice = [&](bool refused) {
        auto form = openPayment(htbh);
        inDialogOf<Thtkpdf>(QStringLiteral("htkpdf"), form->kp_btn, [&](Thtkpdf& f) {
            f.RadioButton3->click();
            // as payment processing fills it: the eight digits into the masked box
            static_cast<QLineEdit*>(f.MaskEdit1)->setText(QStringLiteral("20261217"));
            expectRefused(refused);
            dialogs().expectInfo(refused ? S("开票操作失败,失败原因:") : S("开票操作成功。"));
            f.sure_spbtn->run();
        });
    };
    refusedThenAllowed({S("B040102")}, invoice, invoiced, S("1"), S("2延迟开票"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheContractListsLateInvoice, "B010606");
// 延迟开票 of the contract list: the invoice that replaces the placeholder (its procedure).
TEST_F(FormWriteRights, TheContractListsLateInvoice) {
    client().server().exec(S("update xsht set fph = '延迟开票', kprq = '' where htbh = '2612000001'"));
    const QString invoice = S("select fph from xsht where htbh = '2612000001'");
    const auto enter = [this](bool refused) {
        auto form = contractList("2612000001");
        inDialogOf<Thtyckpf>(QStringLiteral("htyckpf"), form->LateInvoiceAction, [&](Thtyckpf& f) {
            f.Edit1->setText(QStringLiteral("FP88"));
            f.Edit3->setText(S("李娜"));
            f.MaskEdit1->setValue(QStringLiteral("20261216"));
            expectRefused(refused);
            dialogs().expectInfo(told(refused, "附件上传成功，开票操作失败请重试", "开票操作成功。"));
            f.sure_spbtn->run();
        });
    };
    refusedThenAllowed({S("B010606")}, enter, invoice, S("延迟开票"), S("FP88"));
}

// Rights of which one sets the contract's state.
const QStringList kContractStateRights = {S("B010611"), S("B010612"), S("B010619"), S("B050202"),
                                          S("B0303"),   S("B0305"),   S("B0401"),   S("B0402")};

TARVIK_DRIVES_WRITE_RIGHTS(TheAdvancesUndoing, "B0401", "B0402");
// 撤销 of a completed advance in payment processing: the contract goes back to confirmed (xsht.zt)
// and to 未预收 (xsht.cwzt).
TEST_F(FormWriteRights, TheAdvancesUndoing) {
    const QString htbh = S("2612919001");
    insertPaymentContract(client().server(), htbh, S("2"), S("2"));
    const QString state = S("select zt || cwzt from xsht where htbh = '%1'").arg(htbh);
    const auto undo = [&](const QString& refused) {
        auto form = openPayment(htbh);
        dialogs().expectQuestion(S("您确实要撤消预收吗？"), true);
        if (!refused.isEmpty()) {
            dialogs().expect(ApplicationTitle(), refused);
            dialogs().expectInfo(S("该车撤消预收时出现故障。"));
        } else {
            dialogs().expectInfo(S("该车已撤消预收。"));
        }
        form->cx_spbtn->run();
        EXPECT_EQ(dialogs().pending(), 0);
    };
    // Refused to an operator without the contract's state rights, and to one without the finance
    // state's.
    refusedWithout(
        kContractStateRights, [&](bool) { undo(refusal(kContractStateRights)); }, state, S("22"));
    refusedThenAllowed(
        kFinanceStateRights, [&](bool refused) { undo(refused ? refusal(kFinanceStateRights) : QString()); },
        state, S("22"), S("11"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheContractEditorsVehicleChoiceAndExchange, "B010618", "B010619");
// 选车 of the contract editor (its procedure) and 换车 of an invoiced contract (the contract back to
// confirmed, xsht.zt).
TEST_F(FormWriteRights, TheContractEditorsVehicleChoiceAndExchange) {
    const char* const freeCar = "LYLS5CA26TK000103";
    const char* const transitCar = "LYLS5CA26TK000104";
    client().server().exec(S("update xsht set zt = '1' where htbh = '2612000003'"));
    client().server().exec(S("update jxs_clkc set zt = '0' where dph = 'LYLS5CA26TK000104'"));
    const QString chosen = S("select coalesce(dph, '') from xsht where htbh = '2612000003'");
    const QString before = text(chosen);
    // The next stock picker of the contract editor: the vehicle of this chassis number is chosen.
    const auto pickStock = [this](const char* chassis) {
        dialogs().expectModal(QStringLiteral("kcf"), [chassis](QDialog& d) {
            if (dm->cds_xsht->State() == dsBrowse) dm->cds_xsht->Edit();
            dm->cds_xsht->FieldByName(QStringLiteral("dph")).SetAsString(QString::fromLatin1(chassis));
            d.accept();
        });
    };
    const auto choose = [&](bool refused) {
        auto form = openEditor(S("2612000003"));
        pickStock(transitCar);
        expectRefused(refused);
        if (refused) dialogs().expectInfo(S("所选车辆信息保存失败。"));
        form->xc_btn->run();
    };
    refusedThenAllowed({S("B010618")}, choose, chosen, before, S(transitCar));

    client().server().exec(S("update xsht set zt = '2' where htbh = '2612000002'"));
    client().server().exec(
        S("update jxs_clkc set wlh = 'YLS5015TAT26HHXBLK' where dph = 'LYLS5CA26TK000103'"));
    const QString exchanged = S("select zt || dph from xsht where htbh = '2612000002'");
    const QString invoiced = text(exchanged);
    const auto exchange = [&](bool refused) {
        auto form = openEditor(S("2612000002"));
        pickStock(freeCar);
        if (refused)
            expectRefusal(kContractStateRights);
        else
            dialogs().expectInfo(S("所换车辆信息保存成功。"));
        form->hc_btn->run();
    };
    refusedThenAllowed(kContractStateRights, exchange, exchanged, invoiced, S("1") + S(freeCar));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheExitListsPdiConfirmation, "B050202");
// 确认 of the exit list: the invoiced car passed its PDI check (xsht.zt).
TEST_F(FormWriteRights, TheExitListsPdiConfirmation) {
    client().server().exec(S("update xsht set zt = '2' where htbh = '2612000002'"));
    const QString state = S("select zt from xsht where htbh = '2612000002'");
    const auto confirm = [this](bool refused) {
        auto* list = new Tckclf;
        list->show();
        ASSERT_TRUE(standOn(list->searchAction, dm->cds_ckpdi, "htbh", S("2612000002")));
        dialogs().expectAnswer(
            S("提示"),
            S("订单编号：2612000002  客户名称：%1\n该车确实通过PDI检查了吗？")
                .arg(dm->cds_ckpdi->FieldByName(QStringLiteral("yhmc")).AsString().trimmed()),
            true);
        expectRefused(refused);
        dialogs().expectInfo(
            told(refused, "PDI检查通过信息确认失败。", "PDI检查通过信息已成功写入销售订单。"));
        list->pdi_spbtn->run();
        delete list;
    };
    refusedThenAllowed(kContractStateRights, confirm, state, S("2"), S("3"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheContractEditorsLoanConfirmation, "B010613", "B040105");
// 贷款 of the contract editor: the bank's confirmation of the mortgage (xsht.yhqr), saved by the
// loan dialog's 确认.
TEST_F(FormWriteRights, TheContractEditorsLoanConfirmation) {
    client().server().exec(
        S("update xsht set cwzt = '2', yhqr = '0', fkfs = '银行按揭', sjck = 137800, "
          "sjbxf = 4950, sjzsf = 0, sjspf = 0, sjqtf = 0, yszje = 30000 where htbh = '2612000002'"));
    const QString confirmed = S("select coalesce(yhqr, '') from xsht where htbh = '2612000002'");
    const auto confirm = [this](bool refused) {
        auto form = openEditor(S("2612000002"));
        dialogs().expectAnswer(S("提示"), S("要对该客户的贷款进行确认吗？"), true);
        inDialogOf<Thtyhf>(QStringLiteral("htyhf"), form->yh_btn, [&](Thtyhf& d) {
            expectRefused(refused);
            dialogs().expectInfo(told(refused, "该银行按揭客户确认失败。", "该银行按揭客户确认成功。"));
            d.sure_spbtn->run();
        });
        dm->cds_xsht->CancelUpdates();
    };
    refusedThenAllowed({S("B010613"), S("B040105"), S("B040107")}, confirm, confirmed, S("0"), S("1"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheExitListsHandover, "B050203");
// 交车 of the exit list: the checked car handed over to its customer (its procedure).
TEST_F(FormWriteRights, TheExitListsHandover) {
    client().server().exec(
        S("insert into jxs_clkc (dph, jxsh, zt, kw, jj) values ('HVINH1', '100001', '1', 'A-01', "
          "90000)"));
    client().server().exec(
        S("insert into xsht (htbh, jxsh, zt, cwzt, ywlx, dph, yhmc, lxrdh, sfzh, xsy, fkfs, yfk, "
          "ygzje, kprq, fph, wlh, qyrq) values ('2612919301', '100001', '3', '3', '新车销售', "
          "'HVINH1', '孙先生', '13911112222', '330102199001011234', '王芳', '现款', 100000, "
          "100000, '20261216', 'F1', 'YLS5015TAT26HHXWHT', '20261210')"));
    const QString state = S("select zt from xsht where htbh = '2612919301'");
    const auto handOver = [this](bool refused) {
        auto* list = new Tckclf;
        list->show();
        ASSERT_TRUE(standOn(list->searchAction, list->dataSet(), "htbh", S("2612919301")));
        inDialogOf<Thtjcf>(QStringLiteral("htjcf"), list->open_spbtn, [&](Thtjcf& h) {
            h.Edit6->setText(S("满意"));
            dialogs().expectAnswer(S("提示"), S("确认对该车进行交车操作吗？"), true);
            expectRefused(refused);
            dialogs().expectInfo(refused ? S("交车操作失败，错误原因：")
                                         : S("所选车辆交车成功,相关的客户信息已经成功写入客户档案.      "));
            h.sure_spbtnClick();
        });
        delete list;
    };
    refusedThenAllowed({S("B050203")}, handOver, state, S("3"), S("4"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheReturnListsDelete, "B050904");
// 删除 of the return list (a change log deleting the request).
TEST_F(FormWriteRights, TheReturnListsDelete) {
    client().server().exec(
        S("insert into jxs_tccl (zyh, jxsh, zt, dph, sqrq) values ('TC26120001', '100001', "
          "'1', 'LTEST0000000000009', '%1')")
            .arg(ServerDateCompact));
    const auto remove = [this](bool refused) {
        Ttcclf list;
        ASSERT_TRUE(standOn(list.searchAction, dm->cds_tccl, "zyh", S("TC26120001")));
        dialogs().expectAnswer(S("提示"), S("确认要删除这份退车申请吗？"), true);
        expectRefused(refused);
        dialogs().expectInfo(told(refused, "该份退车申请删除失败，请重试。", "该份退车申请删除成功。"));
        list.deleteAction->run();
    };
    refusedThenAllowed({S("B050904")}, remove, S("select count(*) from jxs_tccl where zyh = 'TC26120001'"), 1,
                       0);
}

TARVIK_DRIVES_WRITE_RIGHTS(TheReturnEditorsSave, "B050902", "B050903");
// 保存 of the return request editor: a new request under 新建 (an insert), a stored one under 打开
// (an update). Refused, the editor tells its failure and nothing is written. Every save draws a new
// number for the request, a stored one's too: to an operator who may save no request at all the draw
// is refused (the refusal alone), and one holding 打开's right without 新建's saves a stored one.
TEST_F(FormWriteRights, TheReturnEditorsSave) {
    const QString delivered = QStringLiteral("LYLS5CA26TK000101"); // the demo's delivered car
    // 新建 (isNew) or 打开 on the stored request, the reason changed and saved.
    const auto save = [&](bool isNew) {
        return [&, isNew](bool refused) {
            Ttcclf list;
            searchEveryReturn(list);
            if (!isNew) {
                ASSERT_TRUE(standOn(dm->cds_tccl, "sqly", S("原")));
            }
            inDialogOf<Ttcclnrf>(
                QStringLiteral("tcclnrf"), [&] { isNew ? list.newReturn() : list.openReturn(); },
                [&](Ttcclnrf& f) {
                    if (isNew) put(dm->cds_tccl, "dph", delivered);
                    put(dm->cds_tccl, "sqly", S(isNew ? "新" : "改"));
                    if (refused && !isNew) {
                        expectNumberDrawRefused("jxs_tccl");
                    } else {
                        if (refused) expectRefusal({S("B050902")}); // the insert's
                        dialogs().expectInfo(told(refused, "退车申请信息保存失败.", "退车申请信息保存成功."));
                    }
                    f.save_spbtnClick();
                    if (f.result() == QDialog::Accepted) return;
                    dialogs().expect(S("警告信息"), S("您确认放弃修改吗？             "), mbYes);
                    f.reject();
                });
        };
    };
    const QString requests = S("select count(*) from jxs_tccl where jxsh = '100001'");
    const int before = count(requests);
    refusedThenAllowed({S("B050902")}, save(true), requests, before, before + 1);

    client().server().exec(S("insert into jxs_tccl (zyh, jxsh, zt, dph, sqrq, sqly, tclx, tcly) values "
                             "('T261299901', '100001', '1', '%1', '%2', '原', '客户退车', '客户档案')")
                               .arg(delivered, ServerDateCompact));
    const QString reasons = S("select (select count(*) from jxs_tccl where sqly = '原') || '/' || "
                              "(select count(*) from jxs_tccl where sqly = '改')");
    ASSERT_EQ(savingRights("jxs_tccl"), (QStringList{S("B050902"), S("B050903")}));
    refusedThenAllowed(savingRights("jxs_tccl"), save(false), reasons, S("1/0"), S("0/1"));
    client().server().exec(S("update jxs_tccl set sqly = '原' where sqly = '改'"));
    allowedWithout({S("B050902")}, save(false), reasons, S("0/1"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheReturnEditorsDecisions, "B050907", "B050908");
// 审核 and 审批 of the return editor that 打开 of the return list opens: the request's state and who
// decided it when, saved with the request. Refused to an operator who may open and save the request
// but not make the decision, the editor tells the server's refusal and the decision's failure and the
// request stays as it was.
TEST_F(FormWriteRights, TheReturnEditorsDecisions) {
    client().server().exec(S("insert into jxs_tccl (zyh, jxsh, zt, dph, sqrq, sqly, tclx, tcly) values "
                             "('T261299902', '100001', '1', 'LTEST0000000000009', '%1', '原', '公司退车', "
                             "'库存')")
                               .arg(ServerDateCompact));
    const auto decide = [&](bool review) {
        return [&, review](bool refused) {
            Ttcclf list;
            searchEveryReturn(list);
            ASSERT_TRUE(standOn(dm->cds_tccl, "zyh", S("T261299902")));
            inDialogOf<Ttcclnrf>(
                QStringLiteral("tcclnrf"), [&] { list.openReturn(); },
                [&](Ttcclnrf& f) {
                    ASSERT_TRUE((review ? f.sh : f.sp)->isEnabled());
                    const char* what = review ? "审核" : "审批";
                    dialogs().expect(S("确认"), S("确认%1退货单【T261299902】吗？").arg(S(what)), mbYes);
                    if (refused) expectRefusal({S(review ? "B050907" : "B050908")});
                    dialogs().expect(S("提示"), S("退货单【T261299902】%1%2")
                                                    .arg(S(what), told(refused, "失败！", "成功！")));
                    review ? f.shClick() : f.spClick();
                    if (f.result() == QDialog::Accepted) return;
                    dialogs().expect(S("警告信息"), S("您确认放弃修改吗？             "), mbYes);
                    f.reject();
                });
        };
    };
    const QString decided = S("select zt || coalesce(shzt, '') || coalesce(shr, '') || '/' || "
                              "coalesce(zbshr, '') from jxs_tccl where zyh = 'T261299902'");
    refusedThenAllowed({S("B050907")}, decide(true), decided, S("1/"), S("21管理员/"));
    refusedThenAllowed({S("B050908")}, decide(false), decided, S("21管理员/"), S("31管理员/管理员"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheInvoiceChangesReview, "B031501");
// 审核 of an invoice change opened from the list of invoice changes (its procedure).
TEST_F(FormWriteRights, TheInvoiceChangesReview) {
    // The demo's open request of the delivered contract 2612000001.
    const QString state = S("select zt from fpxg where htbh = '2612000001' and bh = 2");
    const auto review = [this](bool refused) {
        Tfpxgmlf list;
        ASSERT_TRUE(standOn(list.SearchAction, list.dataSet(), "zt", S("1")));
        inDialogOf<Tfpxgnrf>(QStringLiteral("fpxgnrf"), list.OpenAction, [&](Tfpxgnrf& f) {
            expectRefused(refused);
            dialogs().expectInfo(told(refused, "信息审核失败。", "信息审核成功。"));
            f.btn_makeSure->run();
        });
    };
    refusedThenAllowed({S("B031501")}, review, state, S("1"), S("2"));
    EXPECT_EQ(text(S("select fph from xsht where htbh = '2612000001'")), S("26121601"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheReceiptsWritten, "B040302", "B0403", "B0401", "B0402", "B0303", "B0305",
                           "R0103");
// A receipt saved in the entry that 新建 of 款项处理 opens (an insert), and 结清 of the list (an
// update), which checks no right of its own. Payment processing writes receipts as well, opened by the
// finance steps' choosers and 款项 of 销售订单统计, so that an operator
// holding none of 新建's and their rights is refused a new receipt, and one holding none of the list's
// and their rights its settling; refused, the entry and the list tell their failure and nothing is
// written, and 新建's right alone, or the list's alone, lets them through.
TEST_F(FormWriteRights, TheReceiptsWritten) {
    const QStringList steps = {S("B0401"), S("B0402"), S("B0303"), S("B0305"), S("R0103")};
    const auto newReceipt = [this](bool refused) {
        Thtkcxf list;
        inDialogOf<Tkxclnrf>(QStringLiteral("kxclnrf"), list.new_spbtn, [&](Tkxclnrf& entry) {
            put(dm->cds_htsk, "fklb", S("其它费-预收"));
            put(dm->cds_htsk, "fkfs", S("现金"));
            put(dm->cds_htsk, "fkr", S("收款客"));
            entry.Edit1->setText(QStringLiteral("321"));
            expectRefused(refused);
            dialogs().expectInfo(told(refused, "保存款项信息失败，请检查网络。", "保存款项信息成功。"));
            entry.save_btn->run();
            if (!entry.isVisible()) return;
            leave(entry, dm->cds_htsk);
        });
    };
    const QString stored = S("select count(*) from htsk where fkr = '收款客'");
    refusedThenAllowed(QStringList{S("B040302")} + steps, newReceipt, stored, 0, 1);
    allowedWithout(steps, newReceipt, stored, S("2"));

    // 结清 of the newest of them.
    const auto settle = [this](bool refused) { settleReceipt("fkr", S("收款客"), refused); };
    const QString settled = S("select count(*) from htsk where fkr = '收款客' and zt = '2'");
    refusedThenAllowed(QStringList{S("B0403")} + steps, settle, settled, 0, 1);
    client().server().exec(S("update htsk set fkr = '结清客' where fkr = '收款客' and zt = '2'"));
    allowedWithout(steps, settle, settled, S("1"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheContractEditorsPlateRegistration, "B010617");
// 上牌 of the contract editor: the plate dialog's 确认 saves the plate number, its date and clerk and the
// actual plate fees with the contract, which the editor's save rights alone do not write.
TEST_F(FormWriteRights, TheContractEditorsPlateRegistration) {
    client().server().exec(S("update xsht set cwzt = '2', cph = '', spr = '', sprq = '', sp = '' "
                             "where htbh = '2612000003'"));
    client().server().exec(S("update jxsk set cpht = '浙A' where jxsh = '100001'"));
    const auto plate = [&](bool refused) {
        auto editor = openEditor(S("2612000003"));
        inDialogOf<Thtspf>(QStringLiteral("htspf"), [&] { editor->sp_btnClick(); }, [&](Thtspf& f) {
            expectRefused(refused);
            dialogs().expectInfo(told(refused, "该车上牌信息确认失败。", "该车上牌信息确认成功。"));
            f.sure_spbtn->run();
            if (f.isVisible()) leave(f, dm->cds_xsht);
        });
        dm->cds_xsht->CancelUpdates();
    };
    refusedThenAllowed({S("B010617")}, plate,
                       S("select coalesce(cph, '') || '/' || coalesce(spr, '') from xsht where htbh = '2612000003'"),
                       S("/"), S("浙A/管理员"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheFleetApplicationsDelete, "B0606");
// 删除 of the fleet application list (大客户申请报告), which checks no right of its own: the application
// not reviewed yet goes with its vehicles through its procedure.
TEST_F(FormWriteRights, TheFleetApplicationsDelete) {
    const auto remove = [this](bool refused) {
        Tdkhsqf list;
        list.Dates.from->setValue(QStringLiteral("20000101"));
        list.Dates.to->setValue(QStringLiteral("20301231"));
        list.show();
        list.search();
        ASSERT_TRUE(standOn(list.dataSet(), "zyh", S("D261200001")));
        dialogs().expectAnswer(S("提示"), S("确认要删除这份申请报告吗？"), true);
        expectRefused(refused);
        dialogs().expectInfo(told(refused, " 该份申请报告删除失败，请重试。 ", "  该份申请报告删除成功。 "));
        list.deleteAction->run();
    };
    refusedThenAllowed({S("B0606")}, remove,
                       S("select (select count(*) from dkhsqbg where zyh = 'D261200001') || '/' || "
                         "(select count(*) from dkhsqnr where zyh = 'D261200001')"),
                       S("1/2"), S("0/0"));
}

TARVIK_DRIVES_WRITE_RIGHTS(ThePriceSchemesDelete, "B0604");
// 删除 of the sales price schemes (销售价格方案), which checks no right of its own.
TEST_F(FormWriteRights, ThePriceSchemesDelete) {
    const auto remove = [this](bool refused) {
        Txsjgfa_f list;
        list.Dates.from->setValue(QStringLiteral("20000101"));
        list.Dates.to->setValue(QStringLiteral("20301231"));
        list.show();
        ASSERT_TRUE(standOn(list.searchAction, list.dataSet(), "lb", S("下半月计划")));
        dialogs().expect(S("警告信息"), S("确认要删除选中的单据吗？                "), mbYes);
        expectRefused(refused);
        if (refused)
            dialogs().expect(S("出错信息"), S("单据删除出错，请重试。            "));
        else
            dialogs().expect(S("提示信息"), S("单据删除成功！            "));
        list.deleteAction->run();
    };
    refusedThenAllowed({S("B0604")}, remove, S("select count(*) from xsjgfa where lb = '下半月计划'"), 1, 0);
}

TARVIK_DRIVES_WRITE_RIGHTS(TheBaseListsRows, "S0100");
// A row added on a page of the base information (基础信息设置: the banks of the contracts' payments),
// saved by the form's 保存, which checks no right of its own, so that the form's stands for it.
TEST_F(FormWriteRights, TheBaseListsRows) {
    const auto add = [this](bool refused) {
        Tjcxx_f form;
        ASSERT_TRUE(form.ShowList(S("银行")));
        ASSERT_TRUE(form.Cycle->AddAction->run());
        dm->cds_pub->FieldByName(QStringLiteral("yh")).SetAsString(S("权限银行"));
        dm->cds_pub->Post();
        dialogs().expectAnswer(S("提示"), S("您确定要保存您所做的修改吗？"), true);
        // Refused, the save stops at the refusal, told as the client receives it.
        expectRefused(refused);
        if (!refused) dialogs().expect(S("信息"), S("   信息保存成功！    "));
        form.Cycle->SaveAction->run();
        dm->cds_pub->CancelUpdates();
    };
    refusedThenAllowed({S("S0100")}, add, S("select count(*) from b_yh where yh = '权限银行'"), 0, 1);
}

} // namespace contractrights
} // namespace
