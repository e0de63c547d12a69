// The deleting actions of the sales strategies, the profit accounts and the regions whose rights the
// server holds, taken through their forms over the socket server (see writerightsfixture.h).
#include "administration/grideditcycle.h"
#include "administration/qyxx.h"
#include "app/tests/writerightsfixture.h"
#include "core/datam.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "pricing/xsclml.h"
#include "reports/lrhsesc.h"
#include "reports/lrhsxs.h"
#include "reports/mlhsxs.h"
#include "reports/mlhsxsnr.h"
#include "reports/mlhsxsnrnew.h"

#include <functional>
#include <memory>

using namespace tarvik;
using namespace tarvik::testing;

// Named, since the program is built in batches of sources.
namespace pricingrights {

TARVIK_DRIVES_WRITE_RIGHTS(TheStrategiesAndProfitAccountsDelete, "S011004");
// 删除 and 全删 of the sales strategies and 删除 of the three profit accounts, all under the right of
// the strategies' 删除.
TEST_F(FormWriteRights, TheStrategiesAndProfitAccountsDelete) {
    const auto strategies = [this](const char* zcbh) {
        client().server().exec(
            QStringLiteral(
                "insert into xscl (jxsh, zcbh, zcmc, cx, xh, ys, ksrq, jsrq, zt, lb, cllb, clmc, sfjb, zc1, "
                "rq, czymc) values ('100001', '%1', '%2', '%3', '', '', '20261201', '20261231', '1', "
                "'%4', '%5', '%6', '%7', 500, '20261201', '%8')")
                .arg(S(zcbh), S("年末"), S("远澜E3"), S("金额"), S("销售"), S("现金"), S("否"), S("管理员")));
    };
    // The dealer's strategies are these two, not the demo's.
    client().server().exec(QStringLiteral("delete from xscl where jxsh = '100001'"));
    strategies("T1");
    strategies("T2");
    const QString stored = S("select count(*) from xscl where jxsh = '100001'");
    const auto removeOne = [this](bool refused) {
        Txsclmlf list;
        list.show();
        ASSERT_TRUE(standOn(list.SearchAction, list.dataSet(), "zcbh", S("T1")));
        dialogs().expect(S("提示"), S("确认要删除吗？"), mbYes);
        expectRefused(refused);
        dialogs().expect(S("提示"), told(refused, "删除失败，请重试。", "该信息删除成功。"));
        list.DeleteAction->run();
        EXPECT_EQ(dialogs().pending(), 0);
    };
    const auto removeAll = [this](bool refused) {
        Txsclmlf list;
        list.show();
        dialogs().expect(S("提示"), S("确认要删除日期区间内的所有策略吗？"), mbYes);
        expectRefused(refused);
        dialogs().expect(S("提示"), refused ? S("策略删除失败，错误原因：") : S("该信息删除成功。"));
        list.DeleteAllAction->run();
    };
    refusedThenAllowed(
        {S("S011004")},
        [&](bool refused) {
            removeOne(refused);
            if (!refused) {
                EXPECT_EQ(count(stored), 1);
            }
            removeAll(refused);
        },
        stored, 2, 0);

    // The profit accounts: the demo's November of each, and a gross-profit record of December.
    client().server().exec(
        QStringLiteral("insert into xsywmlhsml (zyh, yf, jxsh, cp) values ('T1', '202612', "
                       "'100001', '%1')")
            .arg(S("远澜示范店")));
    struct Case {
        const char* table;
        const char* month;
        const char* failed; // the list's words for a refused deletion
        std::function<std::unique_ptr<ProfitAccountList>()> make;
    };
    const Case cases[] = {
        {"xshslr", "202611", "删除失败，请重试。", [] { return std::make_unique<Txshslrmlf>(); }},
        {"eschslr", "202611", "删除失败，请重试。", [] { return std::make_unique<Teschslrmlf>(); }},
        {"xsywmlhsml", "202612", "该信息删除失败。", [] { return std::make_unique<Txsywmlhsmlf>(); }},
    };
    const auto removeRecord = [this](const Case& c, bool refused) {
        std::unique_ptr<ProfitAccountList> list = c.make();
        list->show();
        ASSERT_TRUE(standOn(list->SearchAction, list->dataSet(), "yf", S(c.month)));
        dialogs().expectAnswer(S("提示"), S("确认要删除吗？"), true);
        expectRefused(refused);
        dialogs().expectInfo(told(refused, c.failed, "该信息删除成功。"));
        list->DeleteAction->run();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        refusedThenAllowed(
            {S("S011004")}, [&](bool refused) { removeRecord(c, refused); },
            QStringLiteral("select count(*) from %1 where jxsh = '100001' and yf = '%2'")
                .arg(S(c.table), S(c.month)),
            1, 0);
    }
}

TARVIK_DRIVES_WRITE_RIGHTS(TheRegionsDeleteRefusedKeepsTheRowListed, "S010304");
// 删除 of the regions (a change log deleting the row): refused, the row stays in the list as it is
// kept, with no deletion left pending for the next 保存.
TEST_F(FormWriteRights, TheRegionsDeleteRefusedKeepsTheRowListed) {
    const auto remove = [this](bool refused) {
        Tqyxxf form;
        ASSERT_TRUE(standOn(dm->cds_pub, "qy", S("余杭区")));
        dialogs().expectAnswer(S("提示"), S("您确定要删除该记录吗？"), true);
        if (refused) expectRefusal({S("S010304")});
        dialogs().expect(S("信息"), told(refused, "   信息删除失败！    ", "   信息删除成功！    "));
        form.Cycle->DeleteAction->run();
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(dm->cds_pub->Locate(QStringLiteral("qy"), S("余杭区")), refused);
        EXPECT_EQ(dm->cds_pub->ChangeCount(), 0);
    };
    refusedThenAllowed({S("S010304")}, remove,
                       S("select count(*) from b_szqy where jxsh = '100001' and qy = '余杭区'"), 1, 0);
}

TARVIK_DRIVES_WRITE_RIGHTS(TheStrategySaves, "S011003", "S0110", "S011002");
// 保存 of a new strategy in its editor (an insert, under 新建, 导入 and the list's copy), and of a
// stored one in 打开's editor and in the list (an update, under 打开, and 导入, which overwrites):
// refused, each tells its failure and nothing is written.
TEST_F(FormWriteRights, TheStrategySaves) {
    client().server().exec(
        QStringLiteral(
            "insert into xscl (jxsh, zcbh, zcmc, cx, xh, ys, ksrq, jsrq, zt, lb, cllb, clmc, sfjb, zc1, "
            "rq, czymc, memo) values ('100001', 'T1', '%1', '%2', '', '', '20261201', '20261231', '1', "
            "'%3', '%4', '%5', '%6', 500, '20261201', '%7', '')")
            .arg(S("年末"), S("远澜E3"), S("金额"), S("销售"), S("现金"), S("否"), S("管理员"))
            .toUtf8());
    enum How { New, Open, List };
    const auto save = [this](How how, bool refused) {
        Txsclmlf list;
        list.show();
        list.SearchAction->run();
        ClientDataSet* ds = list.dataSet();
        if (how != New) {
            ASSERT_TRUE(standOn(ds, "zcbh", S("T1")));
        }
        const QString told = this->told(refused, "信息保存失败。", "信息保存成功。");
        if (how == List) {
            ds->Edit();
            ds->FieldByName(QStringLiteral("memo")).SetValue(S("改"));
            expectRefused(refused);
            dialogs().expect(S("提示"), told);
            list.SaveAction->run();
            return;
        }
        inDialogOf<Txsclnrf>(QStringLiteral("xsclnrf"), how == New ? list.NewAction : list.OpenAction,
                             [&](Txsclnrf& entry) {
                                 if (how == New) {
                                     for (auto [f, v] : {std::pair{"zcbh", "N1"},
                                                         {"sfjb", "否"},
                                                         {"ksrq", "20261201"},
                                                         {"jsrq", "20261231"},
                                                         {"clmc", "现金"},
                                                         {"cx", "远澜E3"},
                                                         {"cllb", "销售"},
                                                         {"zcmc", "年末"},
                                                         {"zc1", "2"}})
                                         ds->FieldByName(S(f)).SetValue(S(v));
                                 } else {
                                     if (ds->State() == dsBrowse) ds->Edit();
                                     ds->FieldByName(QStringLiteral("memo")).SetValue(S("改"));
                                 }
                                 expectRefused(refused);
                                 dialogs().expect(S("提示"), told);
                                 entry.SaveClick();
                                 if (entry.isVisible()) {
                                     dialogs().expect(S("警告信息"), S("确实要放弃修改吗？"), mbYes);
                                     entry.reject();
                                 }
                             });
    };
    refusedThenAllowed(
        {S("S011003"), S("S0110")}, [&](bool refused) { save(New, refused); },
        S("select count(*) from xscl where zcbh = 'N1'"), 0, 1);
    for (How how : {Open, List}) {
        SCOPED_TRACE(how);
        refusedThenAllowed(
            {S("S011003"), S("S011002")}, [&](bool refused) { save(how, refused); },
            S("select coalesce(memo, '') from xscl where zcbh = 'T1'"), QString(), S("改"));
        exec(QStringLiteral("update xscl set memo = '' where zcbh = 'T1'"));
    }
}

// The rights of which one permits the contracts' recomputation: the strategies' 调整 and those of the
// paths that save a contract.
const QStringList kContractRebateRights = {S("S011006"), S("B0106"), S("B010602"), S("B010603"), S("B0102"),
                                           S("B010203"), S("B0103"), S("B0302"),   S("B0401"),   S("B0402"),
                                           S("B0303"),   S("B0305"), S("R0103")};

TARVIK_DRIVES_WRITE_RIGHTS(TheStrategiesAdjustment, "S011006", "B0106", "B010602", "B010603", "B0102",
                           "B010203", "B0103", "B0302", "B0401", "B0402", "B0303", "B0305", "R0103");
// 调整 of the sales strategies: the rebate lines of the contracts invoiced in the window, then those of
// the vehicles received in it, rebuilt. Refused to an operator holding none of the rights that
// recompute contracts, it tells the server's words and both stand; one holding a contract's but not
// 调整's recomputes the contracts and is refused the vehicles; 调整's right alone lets both through.
TEST_F(FormWriteRights, TheStrategiesAdjustment) {
    exec(QStringLiteral("update xsht set kprq = '20261216' where htbh = '2612000001'"));
    exec(QStringLiteral("update jxsrknr set ddrq = '20261216' where dph = 'LYLS5CA26TK000101'"));
    // A line of each kind that the recomputation drops, as no strategy of the demo pays it again.
    const auto lines = [this] {
        exec(S("delete from htxscl where zcbh = 'T-TZ'"));
        exec(S("insert into htxscl (htbh, jxsh, zcbh, clmc, dph, cllb, rqlx) values ('2612000001', '100001', "
               "'T-TZ', '哨兵', '', '销售', 'AAK'), ('', '100001', 'T-TZ', '哨兵', 'LYLS5CA26TK000101', "
               "'销售', 'STD')")
                 .toUtf8());
    };
    lines();
    const QString left =
        S("select (select count(*) from htxscl where zcbh = 'T-TZ' and rqlx = 'AAK') || '/' || "
          "(select count(*) from htxscl where zcbh = 'T-TZ' and rqlx = 'STD')");
    const auto adjust = [this](const QStringList& refusedBy) {
        Txsclmlf list;
        list.show();
        list.ksrq1->setValue(QStringLiteral("20261201"));
        list.ksrq2->setValue(QStringLiteral("20261231"));
        dialogs().expect(S("提示"),
                         S("请确认调整日期区间，确认要把合同车辆的返利调整为销售策略的最新政策吗？"), mbYes);
        if (!refusedBy.isEmpty()) expectRefusal(refusedBy);
        dialogs().expect(S("提示"),
                         refusedBy.isEmpty() ? S("策略返利调整成功。") : S("策略返利调整失败，错误原因："));
        list.AdjustAction->run();
        EXPECT_EQ(dialogs().pending(), 0);
    };
    refusedThenAllowed(
        kContractRebateRights, [&](bool refused) { adjust(refused ? kContractRebateRights : QStringList()); },
        left, S("1/1"), S("0/0"));
    lines();
    refusedWithout(
        {S("S011006")}, [&](bool) { adjust({S("S011006")}); }, left, S("0/1"));
    lines();
    allowedWithout(
        kContractRebateRights.mid(1), [&](bool) { adjust({}); }, left, S("0/0"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheGrossProfitRecordSaves, "S011003", "S011001");
// 保存 of a new new-car gross-profit record with its lines (an insert, under 新建) and of an opened one
// (an update, under 打开, and 新建, whose form saves it again): refused, the form tells its failure and
// nothing is written.
TEST_F(FormWriteRights, TheGrossProfitRecordSaves) {
    const auto saveNew = [this](bool refused) {
        Txsywmlhsmlf list;
        list.show();
        inDialogOf<Txsywmlhsnrf>(
            QStringLiteral("xsywmlhsnrf"), [&] { list.newClick(); },
            [&](Txsywmlhsnrf& f) {
                dialogs().expectModal(QStringLiteral("xsywmlhsnr_newf"), [&](QDialog& l) {
                    ClientDataSet* ds = static_cast<Txsywmlhsnr_newf&>(l).master();
                    ds->FieldByName(QStringLiteral("srbf")).SetAsString(S("整车销售收入"));
                    ds->FieldByName(QStringLiteral("zcxssr")).SetAsFloat(100000);
                    static_cast<Txsywmlhsnr_newf&>(l).save_btn->run();
                });
                f.addLine();
                dialogs().setLenient(true); // the server's words may be told before the form's own
                f.saveClick();
                dialogs().setLenient(false);
                EXPECT_TRUE(dialogs().texts().contains(told(refused, "信息保存失败", "信息保存成功。")));
                if (f.isVisible()) {
                    f.master()->CancelUpdates();
                    f.Lines->CancelUpdates();
                    f.reject();
                }
            });
    };
    const auto saveOpened = [this](bool refused) {
        Txsywmlhsmlf list;
        list.show();
        ASSERT_TRUE(standOn(list.SearchAction, list.dataSet(), "yf", S("202612")));
        inDialogOf<Txsywmlhsnrf>(
            QStringLiteral("xsywmlhsnrf"), [&] { list.openClick(); },
            [&](Txsywmlhsnrf& f) {
                auto* input = qobject_cast<QLineEdit*>(f.control(QStringLiteral("zjclcb_yj")));
                ASSERT_NE(input, nullptr);
                input->setText(QStringLiteral("100"));
                emit input->textEdited(input->text());
                dialogs().setLenient(true);
                f.saveClick();
                dialogs().setLenient(false);
                EXPECT_TRUE(dialogs().texts().contains(told(refused, "信息保存失败", "信息保存成功。")));
                if (f.isVisible()) {
                    f.master()->CancelUpdates();
                    f.reject();
                }
            });
    };
    refusedThenAllowed({S("S011003")}, saveNew,
                       S("select count(*) from xsywmlhsml where jxsh = '100001' and yf = '202612'"), 0, 1);
    // Whether the opened record's figure is stored.
    const auto figure = [this] {
        return S(
            text(S("select coalesce(cast(zjclcb_yj as varchar(20)), '') from xsywmlhsml where yf = '202612'"))
                    .isEmpty()
                ? "empty"
                : "stored");
    };
    refusedThenAllowed({S("S011001"), S("S011003")}, saveOpened, figure, S("empty"), S("stored"));
}

} // namespace pricingrights
