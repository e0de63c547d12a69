// The writing actions of the insurance, membership and accessory-order forms whose rights the server
// holds, taken through their forms over the socket server (see writerightsfixture.h).
#include "app/tests/writerightsfixture.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/pubmodes.h"
#include "insurance/bxdl.h"
#include "insurance/bxnr.h"
#include "insurance/bxrules.h"
#include "insurance/jpdd.h"
#include "insurance/jpdddgs.h"
#include "insurance/jpddxj.h"
#include "insurance/kccx.h"
#include "insurance/ycwy.h"
#include "platform/office/spreadsheet.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"

#include <QDialog>
#include <QTemporaryDir>
#include <functional>
#include <memory>

using namespace tarvik;
using namespace tarvik::testing;

// Named, since the program is built in batches of sources.
namespace insurancerights {

TARVIK_DRIVES_WRITE_RIGHTS(ThePolicyConfirmRevokeAndDelete, "B030110", "B030104");
// 确认 of a policy, without a contract (its reviewer saved) and with one (one batch with the
// contract's procedure), its 撤销, and 删除 of the list.
TEST_F(FormWriteRights, ThePolicyConfirmRevokeAndDelete) {
    const auto inEditor = [&](const std::function<void(Tbxnrf&)>& script) {
        auto list = policyList();
        inDialogOf<Tbxnrf>(QStringLiteral("bxnrf"), list->open_spbtn, script);
    };
    const auto confirmTold = [&](bool refused, const QString& told) {
        inEditor([&](Tbxnrf& form) {
            form.sure_spbtn->setEnabled(true);
            expectRefused(refused);
            dialogs().expectInfo(told);
            form.sure_spbtn->run();
        });
    };
    const auto confirm = [&](bool refused) {
        confirmTold(refused, told(refused, "保险信息确认失败。", "保险信息确认成功。"));
    };
    const auto revoke = [&](bool refused) {
        inEditor([&](Tbxnrf& form) {
            ASSERT_TRUE(form.cx_spbtn->isEnabled());
            expectRefused(refused);
            dialogs().expectInfo(told(refused, "保险信息撤销失败。", "保险信息撤销成功。"));
            form.cx_spbtn->run();
        });
    };
    const QString state = S("select zt || coalesce(shr, '') from bxdl where bdhm = 'BD2612000002'");
    refusedThenAllowed({S("B030110")}, confirm, state, S("0"), S("1管理员"));
    refusedThenAllowed({S("B030110")}, revoke, state, S("1管理员"), S("0"));

    // With a contract the policy and the contract's premium go in one batch, refused as a whole.
    exec(QStringLiteral("update bxdl set htbh = '2612000002' where bdhm = 'BD2612000002'"));
    const QString premium = S("select coalesce(bxrq, '') from xsht where htbh = '2612000002'");
    const QString before = text(premium);
    refusedThenAllowed(
        {S("B030110")},
        [&](bool refused) {
            if (!refused) return confirm(false);
            confirmTold(true, S("保险信息确认失败。"));
            EXPECT_EQ(text(premium), before);
        },
        state, S("0"), S("1管理员"));
    revoke(false);

    const auto remove = [&](bool refused) {
        auto list = policyList();
        dialogs().expectAnswer(S("提示"), S("确认要删除该保险信息吗？"), true);
        expectRefused(refused);
        if (refused) dialogs().expectInfo(S("删除失败"));
        list->del_spbtn->run();
    };
    refusedThenAllowed({S("B030104")}, remove, S("select count(*) from bxdl where bdhm = 'BD2612000002'"), 1,
                       0);
}

TARVIK_DRIVES_WRITE_RIGHTS(TheMembershipCollectRevokeAndDelete, "B020605", "B020606");
// 收款 and 撤销收款 of an extended-warranty membership (its collector, with the ledger row in the
// same batch; the collector is set by both, so each is refused to an operator holding neither) and
// 删除 of the list (B020603, the right of the discount requests' 删除 as well).
TEST_F(FormWriteRights, TheMembershipCollectRevokeAndDelete) {
    // The membership list standing on the demo's membership.
    const auto searched = [] {
        auto list = std::make_unique<Tkhxx_ycwy_f>();
        list->show();
        list->search();
        EXPECT_TRUE(standOn(list->khxx_cds, "bh", QStringLiteral("2026120002")));
        return list;
    };
    const auto collect = [&](const char* question, const char* failed, const char* done) {
        return [&, question, failed, done](bool refused) {
            auto list = searched();
            inDialogOf<Tkhxx_ycwl_xg_f>(QStringLiteral("khxx_ycwl_xg_f"), list->edit_btn,
                                        [&](Tkhxx_ycwl_xg_f& d) {
                                            dialogs().expectAnswer(S("请问"), S(question), true);
                                            expectToldAsError(refused, failed, done);
                                            d.sk_btn->run();
                                        });
        };
    };
    // The collector, and the ledger's rows.
    const auto collected = [this] {
        return text(S("select coalesce(skr, '') from t_khxx_ycwy where bh = '2026120002'")) +
               QLatin1Char('/') +
               QString::number(count(S("select count(*) from T_ZMWL where WTSH = '2026120002'")));
    };
    const QStringList collectors = {S("B020605"), S("B020606")};
    refusedThenAllowed(collectors,
                       collect("确定收款吗？\n收款后“会员费”、“收款方式”、“付款日期”将不允许修改。",
                               "对不起，收款失败！ ", "收款成功！ "),
                       collected, S("/0"), S("管理员/1"));
    refusedThenAllowed(collectors, collect("确定撤销收款吗？", "对不起，撤销收款失败！ ", "撤销收款成功！ "),
                       collected, S("管理员/1"), S("/2"));

    const auto remove = [&](bool refused) {
        auto list = searched();
        dialogs().expectAnswer(S("请问"),
                               S("确定删除底盘号为") +
                                   list->khxx_cds->FieldByName(QStringLiteral("dph")).AsString().trimmed() +
                                   S("的信息吗？"),
                               true);
        expectToldAsError(refused, "删除失败！", "删除成功。");
        list->bsSkinSpeedButton8->run();
    };
    refusedThenAllowed({S("B020603")}, remove, S("select count(*) from t_khxx_ycwy where bh = '2026120002'"),
                       1, 0);
}

TARVIK_DRIVES_WRITE_RIGHTS(TheAccessoryOrdersDelete, "B020304", "B020404");
// 删除 of an unconfirmed accessory or care-product order (a change log deleting the order and its
// lines) through the list of each kind; the order is deleted under the right of either kind, so it
// is refused to an operator holding neither, in the server's words.
TEST_F(FormWriteRights, TheAccessoryOrdersDelete) {
    client().server().exec(QStringLiteral("insert into T_DD (FWZH, FC, DDH, DDLX, RQ, DHPZ, DHJE, ZT, KXZT, "
                                          "SL, CZYMC, DGFS, GYSH, KHDAH, GYSMC, CP, "
                                          "UpdateRQ) select FWZH, FC, 'Y261200001', DDLX, RQ, DHPZ, DHJE, "
                                          "ZT, KXZT, SL, CZYMC, '3', GYSH, KHDAH, GYSMC, "
                                          "CP, UpdateRQ from T_DD where DDH = 'M261200001'"));
    struct Case {
        const char* right;
        const char* kind;
        const char* ddh;
    };
    const Case cases[] = {{"B020304", "2", "M261200001"}, {"B020404", "3", "Y261200001"}};
    const QStringList rights = {S("B020304"), S("B020404")};
    const auto remove = [&](const Case& c, bool refused) {
        AccessoryOrderKind = QLatin1String(c.kind);
        auto list = std::make_unique<Tjpdd_f>();
        list->show();
        list->DateTimePicker1->setValue(QStringLiteral("20261201"));
        list->DateTimePicker2->setValue(QStringLiteral("20261231"));
        ASSERT_TRUE(standOn(list->Search_btn, list->dd_cds, "DDH", S(c.ddh)));
        dialogs().expectAnswer(
            S("请问"), S("订单【") + S(c.ddh) + S("】即将删除，删除后将不可恢复，您确定要继续吗？  "), true);
        if (refused)
            expectRefusal(rights);
        else
            dialogs().expectInfo(S("订单已删除。  "));
        list->Delete_btn->run();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right);
        refusedThenAllowed(
            rights, [&](bool refused) { remove(c, refused); },
            QStringLiteral("select count(*) from T_DD where DDH = '%1'").arg(S(c.ddh)), 1, 0);
    }
    AccessoryOrderKind = QStringLiteral("2");
}

TARVIK_DRIVES_WRITE_RIGHTS(TheMembershipSaves, "B020601", "B020602");
// 保存 of a new extended-warranty membership (an insert, under 新建) and of a stored one (an update,
// under 新建 or 修改, as a new one is saved again in the same editor).
TEST_F(FormWriteRights, TheMembershipSaves) {
    const auto save = [this](bool isNew, bool refused) {
        auto list = std::make_unique<Tkhxx_ycwy_f>();
        list->show();
        list->search();
        ClientDataSet* ds = list->khxx_cds;
        ASSERT_TRUE(standOn(ds, "bh", QStringLiteral("2026120002")));
        const auto open = isNew ? list->new_btn : list->edit_btn;
        inDialogOf<Tkhxx_ycwl_xg_f>(QStringLiteral("khxx_ycwl_xg_f"), open, [&](Tkhxx_ycwl_xg_f& form) {
            const std::pair<const char*, const char*> fills[] = {
                {"xsy", "张伟"},      {"czmc", "赵先生"},     {"dph", "LVIN00000000000A1"},
                {"pp", "远澜"},       {"xh", "远澜S5"},       {"Sjh1", "13800000009"},
                {"lb", "安心无忧"},   {"nx", "6年/15万公里"}, {"qsrq", "20261217"},
                {"jsrq", "20291217"}, {"hyf", "3600"}};
            if (isNew)
                for (const auto& [f, v] : fills)
                    SetPolicyText(ds, f, S(v));
            else {
                ds->Edit();
                SetPolicyText(ds, "Bz3", S("改"));
            }
            expectToldAsError(refused, "保存失败！", "保存成功！");
            form.saveClick();
            if (ds->State() != dsBrowse) ds->Cancel(); // the refused edit is dropped
        });
    };
    const QString stored = S("select count(*) from t_khxx_ycwy");
    const int before = count(stored);
    refusedThenAllowed(
        {S("B020601")}, [&](bool refused) { save(true, refused); }, stored, before, before + 1);
    refusedThenAllowed(
        {S("B020601"), S("B020602")}, [&](bool refused) { save(false, refused); },
        S("select coalesce(Bz3, '') from t_khxx_ycwy where bh = '2026120002'"), S("演示数据"), S("改"));
}

TARVIK_DRIVES_WRITE_RIGHTS(ThePolicySaves, "B030102", "B010616", "B030103", "B0403");
// 保存 of a new policy (an insert, under 新建 and the contract editor's 保险) and of an opened one (an
// update, under every right whose action writes the policy): refused, the editor tells its failure and
// nothing is written.
TEST_F(FormWriteRights, ThePolicySaves) {
    const auto save = [this](bool isNew, bool refused) {
        auto list = std::make_unique<Tbxdlf>();
        list->show();
        list->ksrq_edit->setValue(QStringLiteral("20261201"));
        list->jsrq_edit->setValue(QStringLiteral("20261231"));
        list->searchClick();
        ClientDataSet* ds = dm->cds_bxdl;
        if (!isNew) {
            ASSERT_TRUE(standOn(ds, "bdhm", S("BD2612000002")));
        }
        FormAction* open = isNew ? list->new_spbtn : list->open_spbtn;
        inDialogOf<Tbxnrf>(QStringLiteral("bxnrf"), open, [&](Tbxnrf& form) {
            if (isNew) {
                const std::pair<const char*, const char*> fills[] = {
                    {"tbr", "赵先生"},    {"cbgs", "东岳示范保险"},
                    {"jbrq", "20271217"}, {"dph", "LVIN0000000000001"},
                    {"fdjh", "E0001"},    {"bdhm", "BDNEW0001"},
                    {"xsy", "张伟"},      {"hj", "1000"},
                    {"jbr", "李娜"}};
                for (const auto& [f, v] : fills)
                    SetPolicyText(ds, f, S(v));
            } else {
                if (ds->State() == dsBrowse) ds->Edit();
                SetPolicyText(ds, "memo", S("改"));
            }
            expectRefused(refused);
            dialogs().expectInfo(told(refused, "投保信息保存失败。", "投保信息保存成功。"));
            form.saveClick();
            ds->CancelUpdates(); // the refused edit is dropped
        });
    };
    refusedThenAllowed(
        {S("B030102"), S("B010616")}, [&](bool refused) { save(true, refused); },
        S("select count(*) from bxdl where bdhm = 'BDNEW0001'"), 0, 1);
    refusedThenAllowed(
        {S("B030102"), S("B010616"), S("B030103"), S("B030110"), S("B0403")},
        [&](bool refused) { save(false, refused); },
        S("select coalesce(memo, '') from bxdl where bdhm = 'BD2612000002'"), S("演示数据"), S("改"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheAccessoryOrderSaves, "B020302", "B020402", "B020303", "B020403", "B020305",
                           "B020405");
// 确认订单 of the editor opened by 新建 (an order and its lines inserted) and by 打开 (an unconfirmed
// order changed, a line added), and 发送 of an audited order (its state), through the list of each
// kind. The tables are shared by both kinds, so each write is refused to an operator holding neither
// kind's right: the editor stays open with the order after the server's words, the list tells that
// the order was not sent, and nothing is stored.
TEST_F(FormWriteRights, TheAccessoryOrderSaves) {
    client().server().exec(QStringLiteral(
        "insert into T_DD (FWZH, FC, DDH, DDLX, RQ, DHPZ, DHJE, ZT, KXZT, SL, CZYMC, DGFS, GYSH, KHDAH, "
        "GYSMC, "
        "CP, UpdateRQ) select FWZH, FC, 'Y261200003', DDLX, RQ, DHPZ, DHJE, ZT, KXZT, SL, CZYMC, '3', GYSH, "
        "KHDAH, GYSMC, CP, UpdateRQ from T_DD where DDH = 'M261200003'"));
    struct Case {
        const char* kind;
        const char* item;        // of the kind's supplier, in neither order
        const char* unconfirmed; // an order in state "1"
        const char* audited;     // an order in state "3"
    };
    const Case cases[] = {{"2", "JP0004", "M261200001", "M261200003"},
                          {"3", "YP0002", "M261200006", "Y261200003"}};
    const auto list = [](const Case& c) {
        // The confirmation's change time, as the main window reads it at the login.
        ServerDate = QStringLiteral("2026-12-17");
        ServerTimeCompact = QStringLiteral("101500");
        AccessoryOrderKind = QLatin1String(c.kind);
        auto l = std::make_unique<Tjpdd_f>();
        l->show();
        l->DateTimePicker1->setValue(QStringLiteral("20261201"));
        l->DateTimePicker2->setValue(QStringLiteral("20261231"));
        l->Search_btn->run();
        return l;
    };
    // Opens the editor by open, adds the kind's item to the order and confirms it; refused, the
    // editor stays open with the order after the server's words (of a write needing one of rights).
    const auto edit = [this](const Case& c, FormAction* open, bool refused, const QStringList& rights) {
        inDialogOf<Tjpdd_xj_f>(QStringLiteral("jpdd_xj_f"), open, [&](Tjpdd_xj_f& editor) {
            ASSERT_TRUE(standOn(editor.bzk_cds, "clh", S(c.item)));
            inDialogOf<Tjpdd_dgs_f>(
                QStringLiteral("jpdd_dgs_f"), [&] { editor.orderItem(); },
                [](Tjpdd_dgs_f& quantity) {
                    put(quantity.ddmx_cds, "CLS", QStringLiteral("4"));
                    quantity.okClick();
                });
            if (refused)
                expectRefusal(rights);
            else
                dialogs().expectInfo(S("订单已确认！  "));
            editor.confirmClick();
            if (!refused) return;
            EXPECT_TRUE(editor.isVisible());
            dialogs().expectAnswer(S("请问"), S("您确定不要保存就退出吗？  "), true);
            editor.reject();
        });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString orders = QStringLiteral("select count(*) from T_DD where DGFS = '%1'").arg(S(c.kind));
        const QString lines = QStringLiteral("select count(*) from T_DD_MX where CLH = '%1'").arg(S(c.item));
        const auto stored = [&](int moreOrders, int moreLines) {
            return QStringLiteral("%1 orders, %2 lines")
                .arg(count(orders) + moreOrders)
                .arg(count(lines) + moreLines);
        };
        const QStringList newRights = {S("B020302"), S("B020402")};
        refusedThenAllowed(
            newRights,
            [&](bool refused) {
                const auto l = list(c);
                edit(c, l->New_btn, refused, newRights);
            },
            [&] { return stored(0, 0); }, stored(0, 0), stored(1, 1));

        const QStringList openRights = {S("B020303"), S("B020403")};
        const QString state = QStringLiteral("select ZT || ' ' || DHPZ from T_DD where DDH = '%1'");
        const QString unconfirmed = text(state.arg(S(c.unconfirmed)));
        refusedThenAllowed(
            openRights,
            [&](bool refused) {
                const auto l = list(c);
                ASSERT_TRUE(standOn(l->dd_cds, "DDH", S(c.unconfirmed)));
                edit(c, l->Open_btn, refused, openRights);
            },
            state.arg(S(c.unconfirmed)), unconfirmed,
            QStringLiteral("2 %1").arg(unconfirmed.section(QLatin1Char(' '), 1).toInt() + 1));

        // The editor of 打开 confirms an order by its state as well; 发送 needs no more than its own
        // right, as an operator holding it without 打开 sends the order.
        const auto send = [&](bool refused) {
            const auto l = list(c);
            ASSERT_TRUE(standOn(l->dd_cds, "DDH", S(c.audited)));
            expectRefused(refused);
            if (refused)
                dialogs().expectInfo(S("对不起，订单没有发送成功。  "));
            else
                dialogs().expectInfo(S("订单已发送！  ")).expectInfo(S("订单发送成功！   "));
            l->Send_btn->run();
            EXPECT_EQ(dialogs().pending(), 0);
        };
        const QString sent = QStringLiteral("select ZT from T_DD where DDH = '%1'").arg(S(c.audited));
        refusedWithout({S("B020303"), S("B020403"), S("B020305"), S("B020405")}, send, sent, S("3"));
        allowedWithout(openRights, send, sent, S("4"));
    }
    AccessoryOrderKind = QStringLiteral("2");
}

TARVIK_DRIVES_WRITE_RIGHTS(TheAccessoryStockImport, "B050503");
// 导入 of the accessory stock query: the branches the sheet names have their stock replaced (deleted,
// then inserted) in one transaction. Refused, the form tells the import's failure and the old stock
// stays.
TEST_F(FormWriteRights, TheAccessoryStockImport) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stock.xlsx"));
    Workbook wb;
    Sheet& sheet = wb.addSheet(QStringLiteral("sheet1"));
    sheet.setValue(0, 1, S("分厂"));
    const QStringList row = {QString(), S("02"), S("精品"),   S("N1"), S("名称"),  S("5"),
                             S("个"),   S("10"), S("远澜S5"), S("A"),  S("供应商")};
    for (int c = 1; c < row.size(); ++c)
        sheet.setValue(1, c, row[c]);
    ASSERT_TRUE(wb.save(path));
    const auto import = [&](bool refused) {
        Tkccx_f form;
        dialogs().expectOpenFile(path);
        expectToldAsError(refused, "精品库存导入失败！  ", "精品库存导入成功！  ");
        form.import_spbtn->run();
    };
    refusedThenAllowed(
        {S("B050503")}, import,
        [this] {
            return client().server().rows(
                S("select trim(clh), sl from t_pj_kc where fwzh = '100001' and fc = '02' order by clh"),
                QStringLiteral(":"));
        },
        QStringLiteral("JP0001:3"), QStringLiteral("N1:5"));
}

} // namespace insurancerights
