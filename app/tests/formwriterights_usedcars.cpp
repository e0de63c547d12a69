// The writing actions of the used-car desk whose rights the server holds, taken through their forms
// over the socket server (see writerightsfixture.h): the prospects' deletion and approval, the
// acquisitions' and sales' state steps and deletion, the listings' deletion, and the plain saves of
// the prospects, listings, acquisitions, stock cars, costs, follow-ups, sale contracts and photos,
// the handover and the payments.
#include "app/tests/writerightsfixture.h"
#include "appserver/writerights.h"
#include "core/datam.h"
#include "core/datam2.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "usedcars/esccg.h"
#include "usedcars/tests/acquisitionsheet.h"
#include "usedcars/esccgxj.h"
#include "usedcars/escclkc.h"
#include "usedcars/escclkcxj.h"
#include "usedcars/escclxs.h"
#include "usedcars/escclxx.h"
#include "usedcars/esccw.h"
#include "usedcars/esccwmx.h"
#include "usedcars/escdeallist.h"
#include "usedcars/escfy.h"
#include "usedcars/escgkjdgj.h"
#include "usedcars/escgkjdnrsh.h"
#include "usedcars/escgkjdsh.h"
#include "usedcars/escgkjdxj.h"
#include "usedcars/escgkjdxjsg.h"
#include "usedcars/esckhlx.h"
#include "usedcars/escparts.h"
#include "usedcars/escprospectlist.h"
#include "usedcars/escqzkh.h"
#include "usedcars/escqzkhsg.h"
#include "usedcars/escxs1.h"
#include "usedcars/escxs1xj.h"
#include "usedcars/escxskh.h"
#include "usedcars/escxx.h"
#include "usedcars/esczp.h"

#include <QDate>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <memory>

using namespace tarvik;
using namespace tarvik::testing;

namespace {
// Named, since the program is built in batches of sources.
namespace usedcarrights {

// One action taken as the operator logged in: refused says whether the server is to refuse it,
// refusal is its refusal as the server words it.
using Act = std::function<void(bool refused, const QString& refusal)>;

struct Case {
    const char* right;
    const char* given; // the rows as the action finds them, set before each attempt
    const char* after; // what the action changes, read back
    const char *before, *done;
    Act act;
};

TARVIK_DRIVES_WRITE_RIGHTS(TheUsedCarProspectsDeleteAndApproval, "B090104", "B090107", "B090304", "B090307",
                           "B090308");
// 删除 of the buyer and seller lists (their statements), 审核 of the buyer and seller editors (their
// change logs) and of a follow-up (its statement).
TEST_F(FormWriteRights, TheUsedCarProspectsDeleteAndApproval) {
    const auto buyers = [] {
        auto list = std::make_unique<Tesc_qzkh_f>();
        list->show();
        list->setCurrentTab(UsedCarProspectList::All);
        return list;
    };
    const auto sellers = [] {
        auto list = std::make_unique<Tesc_qzkh_sg_f>();
        list->show();
        list->SearchAction->run();
        list->setCurrentTab(UsedCarProspectList::All);
        return list;
    };
    // 审核 of a prospect's editor opened by the list on prospect G261200002; refused, the editor is left.
    using Button = std::function<FormAction*(QDialog&)>;
    const auto approve = [this](FormAction* open, ClientDataSet* ds, const QString& editor, const Button& sh,
                                bool refused) {
        ASSERT_TRUE(standOn(ds, "zyh", QStringLiteral("G261200002")));
        inDialog(editor, open, [&](QDialog& e) {
            dialogs().expectAnswer(S("提示"), S("要审核该潜在客户信息吗？"), true);
            expectRefused(refused);
            dialogs().expectInfo(told(refused, "潜在客户信息审核失败。", "潜在客户信息审核成功。"));
            sh(e)->run();
            if (refused) leave(e);
        });
    };
    const Case cases[] = {
        {"B090307",
         "update esc_jxs_gkjdnr set qrr = null, qrsj = null where zyh = 'G261200001' and ss = 'XS'",
         "select count(*) from esc_jxs_gkjdnr where zyh = 'G261200001' and ss = 'XS' and bh = 1 and qrr is "
         "not null",
         "0", "1",
         [this](bool refused, const QString&) {
             LoadUsedCarFollowUps(QStringLiteral("G261200001"), kBuyerSide);
             dialogs().expectModal(QStringLiteral("esc_gkjdgj_f"), [&](QDialog& d) {
                 auto& f = static_cast<Tesc_gkjdgj_f&>(d);
                 dialogs().expectAnswer(S("提示"), S("要审核这份跟进纪录吗？审核后将无法编辑该纪录。"), true);
                 expectRefused(refused);
                 dialogs().expectInfo(S(refused ? "该跟进纪录审核失败。" : "该跟进纪录已被成功审核。"));
                 f.sh_btn->run();
                 if (refused) d.reject();
             });
             OpenUsedCarFollowUp(QStringLiteral("G261200001"), kBuyerSide);
         }},
        {"B090308", "update esc_jxs_gkjd set qrr = null, qrsj = null where zyh = 'G261200002'",
         "select count(*) from esc_jxs_gkjd where zyh = 'G261200002' and qrr is not null", "0", "1",
         [this, &buyers, &approve](bool refused, const QString&) {
             auto list = buyers();
             approve(
                 list->OpenAction, dm2->cds_esc_gkjd, QStringLiteral("esc_gkjdxj_f"),
                 [](QDialog& d) { return static_cast<Tesc_gkjdxj_f&>(d).sh_btn; }, refused);
         }},
        {"B090107", "update esc_jxs_gkjd_sg set qrr = null, qrsj = null where zyh = 'G261200002'",
         "select count(*) from esc_jxs_gkjd_sg where zyh = 'G261200002' and qrr is not null", "0", "1",
         [this, &sellers, &approve](bool refused, const QString&) {
             auto list = sellers();
             approve(
                 list->OpenAction, dm2->cds_esc_kh_sg, QStringLiteral("esc_gkjdxj_sg_f"),
                 [](QDialog& d) { return static_cast<Tesc_gkjdxj_sg_f&>(d).sh_btn; }, refused);
         }},
        {"B090304", "", "select count(*) from esc_jxs_gkjd where zyh = 'G261200001'", "1", "0",
         [this, &buyers](bool refused, const QString&) {
             auto list = buyers();
             ASSERT_TRUE(dm2->cds_esc_gkjd->Locate(QStringLiteral("zyh"), QStringLiteral("G261200001")));
             dialogs().expectAnswer(S("提示"), S("确认要删除该客户信息吗？"), true);
             expectRefused(refused);
             dialogs().expect(S("提示"), S(refused ? "该客户信息删除失败。" : "该客户信息删除成功。"));
             list->DeleteAction->run();
         }},
        {"B090104", "", "select count(*) from esc_jxs_gkjd_sg where zyh = 'G261200001'", "1", "0",
         [this, &sellers](bool refused, const QString&) {
             auto list = sellers();
             ASSERT_TRUE(dm2->cds_esc_kh_sg->Locate(QStringLiteral("zyh"), QStringLiteral("G261200001")));
             dialogs().expectAnswer(S("提示"), S("确认要删除该客户信息吗？"), true);
             expectRefused(refused);
             dialogs().expect(S("提示"), S(refused ? "该客户信息删除失败。" : "该客户信息删除成功。"));
             list->DeleteAction->run();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right);
        const auto act = [&](bool refused) {
            if (*c.given) exec(S(c.given));
            c.act(refused, refused ? refusal({S(c.right)}) : QString());
        };
        refusedThenAllowed({S(c.right)}, act, S(c.after), S(c.before), S(c.done));
    }
}

TARVIK_DRIVES_WRITE_RIGHTS(TheUsedCarAcquisitionsStepsAndDeletion, "B090204", "B090205", "B090206", "B090209",
                           "B090210");
// 确认, 审核 and 撤销 of the acquisition editor (the deal's state procedures), 作废 and 删除 of the
// acquisition list (its state procedure and its statement).
TEST_F(FormWriteRights, TheUsedCarAcquisitionsStepsAndDeletion) {
    const auto list = [] {
        auto l = std::make_unique<Tesc_cg_f>();
        l->show();
        l->Search->setDates(QStringLiteral("20261201"), QStringLiteral("20261231"));
        l->HeadOfficeApproval = QStringLiteral("0");
        l->RunSearch();
        EXPECT_TRUE(dm2->cds_esc_jy->Locate(QStringLiteral("zyh"), QStringLiteral("2612000091")));
        return l;
    };
    // The editor of the deal, scripted; refused, its error is reported and the editor left.
    const auto inEditor = [this, &list](const std::function<void(Tesc_cg_xj_f&)>& script) {
        auto l = list();
        inDialogOf<Tesc_cg_xj_f>(QStringLiteral("esc_cg_xj_f"), l->OpenAction, script);
    };
    const auto given = [](const char* zt) {
        return QStringLiteral(
                   "delete from esc_jy where zyh = '2612000091'; delete from esc_clkc where dph = "
                   "'LRGHT000000000091'; insert into esc_jy (jxsh, zyh, zyh1, zt, dph, sglx, kh_mc, "
                   "xjsj, bj) values ('100001', '2612000091', '000000', '%1', 'LRGHT000000000091', '%2', "
                   "'测试客户', '20261210090000', 50000)")
            .arg(QLatin1String(zt), S("置换-新车"));
    };
    struct Step {
        const char* right;
        const char* zt;
        const char* done; // the state after, "" when the deal is gone
        Act act;
    };
    const Step steps[] = {
        {"B090204", "1", "2",
         [&](bool refused, const QString& refusal) {
             inEditor([&](Tesc_cg_xj_f& e) {
                 dialogs().expect(S("提示"), S("确认此次操作信息吗？"), mbYes);
                 expectRefused(refused);
                 dialogs().expectInfo(told(refused, "信息保存失败！错误原因:", "信息保存成功！"));
                 e.qr_btn->run();
             });
         }},
        {"B090209", "2", "3",
         [&](bool refused, const QString& refusal) {
             inEditor([&](Tesc_cg_xj_f& e) {
                 dialogs().expectAnswer(S("提示"),
                                        S("您确定要审核此二手车收购信息吗？") + QLatin1Char('\n') +
                                            S("同意点“是”，不同意点“否”。"),
                                        true);
                 if (refused) dialogs().expect(ApplicationTitle(), refusal);
                 e.sh_btn->run();
             });
         }},
        {"B090210", "2", "1",
         [&](bool refused, const QString& refusal) {
             inEditor([&](Tesc_cg_xj_f& e) {
                 dialogs().expect(S("提示"), S("您确定要撤销此二手车收购确认信息吗？"), mbYes);
                 if (refused) dialogs().expect(ApplicationTitle(), refusal);
                 e.cx_btn->run();
             });
         }},
        {"B090206", "1", "0",
         [&](bool refused, const QString&) {
             auto l = list();
             dialogs().expect(S("提示"), S("确认要作废该收购单吗？"), mbYes);
             expectRefused(refused);
             dialogs().expectInfo(told(refused, "该收购单作废失败。", "该收购单作废成功。"));
             l->VoidAction->run();
         }},
        {"B090205", "1", "",
         [&](bool refused, const QString&) {
             auto l = list();
             dialogs().expect(S("提示"), S("确认要删除该收购单吗？"), mbYes);
             expectRefused(refused);
             dialogs().expectInfo(told(refused, "该收购单删除失败。", "该收购单删除成功。"));
             l->DeleteAction->run();
         }},
    };
    // The deal's state steps are one procedure whatever action takes them: an operator holding any of
    // their rights may step a deal, so the operator refused holds none of them.
    const QStringList stepRights = WriteRights::declared().required(WriteRights::Exec, S("wx_esc_cg_zt"));
    ASSERT_EQ(stepRights.size(), 4);
    const QString state = QStringLiteral("select zt from esc_jy where zyh = '2612000091'");
    for (const Step& s : steps) {
        SCOPED_TRACE(s.right);
        const QString right = S(s.right);
        // The approval itself is its own procedure's.
        const QStringList refusedFor =
            right == S("B090209") || !stepRights.contains(right) ? QStringList{right} : stepRights;
        const auto act = [&](bool refused) {
            exec(given(s.zt));
            s.act(refused, refused ? refusal(refusedFor) : QString());
        };
        refusedThenAllowed(stepRights.contains(right) ? stepRights : QStringList{right}, act, state, S(s.zt),
                           S(s.done));
    }
}

TARVIK_DRIVES_WRITE_RIGHTS(TheUsedCarSalesSteps, "B090407", "B090408", "B090410", "B090411");
// 删除 and 作废 of the sales list, 审核 and 撤销 of the sales contract (statements setting the sale's
// state).
TEST_F(FormWriteRights, TheUsedCarSalesSteps) {
    const auto list = [](const char* zyh) {
        auto l = std::make_unique<Tesc_xs1_f>();
        l->show();
        l->SearchAction->run();
        EXPECT_TRUE(dm2->cds_esc_jy->Locate(QStringLiteral("zyh"), QLatin1String(zyh)));
        return l;
    };
    const auto inContract = [this, &list](const char* zyh,
                                          const std::function<void(Tesc_xs1_xj_f&)>& script) {
        auto l = list(zyh);
        inDialogOf<Tesc_xs1_xj_f>(QStringLiteral("esc_xs1_xj_f"), l->OpenAction, script);
    };
    // A decision of the contract 2026120902, its question answered yes; refused, the server's words.
    const auto decide = [&](const char* question, FormAction* Tesc_xs1_xj_f::*button) -> Act {
        return [&, question, button](bool refused, const QString& refusal) {
            inContract("2026120902", [&](Tesc_xs1_xj_f& e) {
                dialogs().expectAnswer(S("提示"), S(question), true);
                if (refused) dialogs().expect(ApplicationTitle(), refusal);
                (e.*button)->run();
            });
        };
    };
    struct Step {
        const char* right;
        const char* zyh;
        const char* zt1; // as the step finds it
        const char* done;
        Act act;
    };
    const Step steps[] = {
        {"B090410", "2026120902", "2", "3",
         decide("您确定要审核此二手车销售信息吗？\n同意点“是”，不同意点“否”。", &Tesc_xs1_xj_f::approve_btn)},
        {"B090411", "2026120902", "2", "1",
         decide("您确定要撤销此二手车销售确认信息吗？\n同意点“是”，不同意点“否”。",
                &Tesc_xs1_xj_f::revoke_btn)},
        {"B090408", "2026120901", "1", "0",
         [&](bool refused, const QString&) {
             auto l = list("2026120901");
             dialogs().expectAnswer(S("提示"), S("确认要作废该销售单吗？"), true);
             expectRefused(refused);
             dialogs().expect(S("提示"), told(refused, "该销售单作废失败。", "该销售单作废成功。"));
             l->VoidAction->run();
         }},
        {"B090407", "2026120906", "1", "",
         [&](bool refused, const QString&) {
             auto l = list("2026120906");
             dialogs().expectAnswer(S("提示"), S("确认要删除该销售单吗？"), true);
             expectRefused(refused);
             dialogs().expect(S("提示"), told(refused, "该销售单删除失败。", "该销售单删除成功。"));
             l->UndoAction->run();
         }},
    };
    // The sale's state is one column whatever action sets it: an operator holding any of their rights
    // may set it, so the operator refused holds none of them.
    const QStringList saleRights =
        WriteRights::declared().required(WriteRights::Update, S("esc_jy"), S("zt1"));
    ASSERT_EQ(saleRights.size(), 4);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.right);
        const QString given = QStringLiteral("update esc_jy set zt1 = '%1', xs = '1' where zyh = '%2'")
                                  .arg(QLatin1String(s.zt1), QLatin1String(s.zyh));
        const QString state = QStringLiteral("select coalesce(rtrim(zt1), '') from esc_jy where zyh = '%1'")
                                  .arg(QLatin1String(s.zyh));
        const auto act = [&](bool refused) {
            exec(given);
            s.act(refused, refused ? refusal(saleRights) : QString());
        };
        refusedThenAllowed(saleRights, act, state, S(s.zt1), S(s.done));
    }
}

TARVIK_DRIVES_WRITE_RIGHTS(TheUsedCarListingsDelete, "B030203");
// 删除 of the used-car listings (a change log deleting the row).
TEST_F(FormWriteRights, TheUsedCarListingsDelete) {
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const QString row = QStringLiteral("select count(*) from escxx where nbh = '09901'");
    const auto remove = [&](bool refused) {
        client().server().exec(
            QStringLiteral("delete from escxx where nbh = '09901'; insert into escxx (jxsh, nbh, "
                           "zt, jdrq, cph) values ('100001', '09901', '0', '%1', '%2')")
                .arg(today, S("浙A99001")));
        auto list = std::make_unique<Tescxxf>();
        list->show();
        list->setDates(today, today);
        list->RunSearch();
        ASSERT_TRUE(standOn(dm->cds_escxx, "nbh", QStringLiteral("09901")));
        dialogs().expect(S("提示"), S("确认要删除该车辆信息吗？"), mbYes);
        expectRefused(refused);
        if (refused) dialogs().expect(S("提示"), S("删除"));
        list->DeleteAction->run();
    };
    refusedThenAllowed({S("B030203")}, remove, row, 1, 0);
}

TARVIK_DRIVES_WRITE_RIGHTS(TheUsedCarProspectsSaves, "B090102", "B090103", "B090302", "B090303");
// 保存 of a new buyer and seller prospect (an insert, under the list's 新建), of an opened one (an
// update, under 打开) and of a buyer opened by 审核 of the prospect audit (an update, under its right,
// which is the buyer list's 新建).
TEST_F(FormWriteRights, TheUsedCarProspectsSaves) {
    // The buyer editor, scripted: changed, saved and told; refused, left.
    const auto buyerEditor = [this](bool refused, FieldValues values) {
        dialogs().expectModal(QStringLiteral("esc_gkjdxj_f"), [this, refused, values](QDialog& d) {
            put(dm2->cds_esc_gkjdxj, values);
            expectRefused(refused);
            dialogs().expectInfo(told(refused, "客户信息保存失败。", "客户信息保存成功。"));
            static_cast<Tesc_gkjdxj_f&>(d).save_btn->run();
            if (refused) d.reject();
        });
    };
    const auto sellerEditor = [this](bool refused, bool isNew, FieldValues values) {
        dialogs().expectModal(QStringLiteral("esc_gkjdxj_sg_f"), [this, refused, isNew, values](QDialog& d) {
            auto& e = static_cast<Tesc_gkjdxj_sg_f&>(d);
            if (!isNew) e.edit_btnClick();
            put(dm2->cds_esc_kh_sg, values);
            dialogs().expectAnswer(S("提示"), S("你确定要保存吗？"), true);
            expectRefused(refused);
            dialogs().expectInfo(told(refused, "保存失败！", "保存成功！"));
            e.save_btn->run();
            if (refused) d.reject();
        });
    };
    const auto buyers = [](const char* zyh) {
        auto list = std::make_unique<Tesc_qzkh_f>();
        list->show();
        list->setCurrentTab(UsedCarProspectList::All);
        if (zyh) {
            EXPECT_TRUE(dm2->cds_esc_gkjd->Locate(QStringLiteral("zyh"), QLatin1String(zyh)));
        }
        return list;
    };
    const auto sellers = [](const char* zyh) {
        auto list = std::make_unique<Tesc_qzkh_sg_f>();
        list->show();
        list->SearchAction->run();
        list->setCurrentTab(UsedCarProspectList::All);
        if (zyh) {
            EXPECT_TRUE(dm2->cds_esc_kh_sg->Locate(QStringLiteral("zyh"), QLatin1String(zyh)));
        }
        return list;
    };
    struct Save {
        const char* name;
        QStringList without; // the rights the refused operator lacks: every right of the write
        const char *after, *before, *done;
        std::function<void(bool refused)> act;
    };
    const Save saves[] = {
        {"a new buyer",
         {S("B090302")},
         "select count(*) from esc_jxs_gkjd where khdw = '卫先生'",
         "0",
         "1",
         [&](bool refused) {
             auto list = buyers(nullptr);
             dialogs().expectModal(QStringLiteral("esc_khlx_f"), [&](QDialog& chooser) {
                 buyerEditor(refused, {{"khdw", "卫先生"},
                                       {"xh", "远澜S5 1.5T 舒适型"},
                                       {"lxr", "卫先生"},
                                       {"lxdh", "13912000099"},
                                       {"pjyq", "预算十万"}});
                 static_cast<Tesc_khlx_f&>(chooser).ShowroomButton->click();
             });
             list->NewAction->run();
         }},
        {"an opened buyer",
         {S("B090302"), S("B090303")},
         "select pjyq from esc_jxs_gkjd where zyh = 'G261200002'",
         "看中低里程的自动挡",
         "改过的要求",
         [&](bool refused) {
             auto list = buyers("G261200002");
             buyerEditor(refused, {{"pjyq", "改过的要求"}});
             list->OpenAction->run();
         }},
        {"a buyer in the audit",
         {S("B090302"), S("B090303")},
         "select pjyq from esc_jxs_gkjd where zyh = 'G261200001'",
         "想要三年内的二手车，预算八万左右",
         "审核时改过",
         [&](bool refused) {
             auto list = std::make_unique<Tform_esc_gkjdsh_f>();
             list->show();
             list->setDates(QStringLiteral("20261201"), QStringLiteral("20261231"));
             list->SearchAction->run();
             ASSERT_TRUE(standOn(dm2->cds_esc_gkjd, "zyh", QStringLiteral("G261200001")));
             buyerEditor(refused, {{"pjyq", "审核时改过"}});
             list->ApproveAction->run();
         }},
        {"a new seller",
         {S("B090102")},
         "select count(*) from esc_jxs_gkjd_sg where khmc = '冯先生'",
         "0",
         "1",
         [&](bool refused) {
             auto list = sellers(nullptr);
             sellerEditor(refused, true,
                          {{"khmc", "冯先生"},
                           {"sf", "浙江省"},
                           {"cs", "杭州市"},
                           {"xq", "西湖区"},
                           {"address", "浙江省杭州市西湖区"},
                           {"lxr", "冯先生"},
                           {"lxdh", "13913000099"},
                           {"jtfs", "自驾"},
                           {"tzjz", "稳重"},
                           {"lffs", "来店"}});
             list->NewAction->run();
         }},
        {"an opened seller",
         {S("B090103")},
         "select memo from esc_jxs_gkjd_sg where zyh = 'G261200001'",
         "想置换新车",
         "改过的说明",
         [&](bool refused) {
             auto list = sellers("G261200001");
             sellerEditor(refused, false, {{"memo", "改过的说明"}});
             list->OpenAction->run();
         }},
    };
    for (const Save& s : saves) {
        SCOPED_TRACE(s.name);
        refusedThenAllowed(s.without, s.act, S(s.after), S(s.before), S(s.done));
    }
}

TARVIK_DRIVES_WRITE_RIGHTS(TheUsedCarListingsSaves, "B030202", "B030204", "B030207", "B0302", "B030205",
                           "B030206");
// 保存 of a car entered by 录入 (an insert), of one opened by 打开 or by a double click in the list
// (which any operator who may open the list may do, so the list's own right permits it) and of its
// reservation by 订车 (updates); 保存 of a contact made by 接洽 (an insert) and of one opened from the
// contacts of 记录 (an update).
TEST_F(FormWriteRights, TheUsedCarListingsSaves) {
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    client().server().exec(
        QStringLiteral("delete from escxx where nbh = '09902'; delete from jqjl where nbh = "
                       "'09902'; insert into escxx (jxsh, nbh, zt, jdrq, cph, memo) values "
                       "('100001', '09902', '0', '%1', '%2', '原来的')")
            .arg(today, S("浙A99002")));
    const auto list = [&today]() {
        auto l = std::make_unique<Tescxxf>();
        l->show();
        l->setDates(today, today);
        l->RunSearch();
        EXPECT_TRUE(dm->cds_escxx->Locate(QStringLiteral("nbh"), QStringLiteral("09902")));
        return l;
    };
    // An editor saved and told in its own words; refused, it is left.
    const auto saved = [this](const char* form, bool refused, const char* failed, const char* done,
                              const std::function<void(QDialog&)>& script) {
        dialogs().expectModal(QLatin1String(form), [=, this](QDialog& d) {
            expectRefused(refused);
            dialogs().expectInfo(told(refused, failed, done));
            script(d);
            if (d.isVisible()) d.reject();
        });
    };
    const auto set = [](ClientDataSet* ds, const char* field, const char* value) {
        put(ds, field, S(value));
    };
    struct Save {
        const char* name;
        WriteRights::Write write;
        const char* table;
        const char *after, *before, *done;
        std::function<void(bool refused)> act;
    };
    const Save saves[] = {
        {"录入", WriteRights::Insert, "escxx", "select count(*) from escxx where cph = '浙A99012'", "0", "1",
         [&](bool refused) {
             auto l = list();
             saved("escnrf", refused, "信息录入失败。", "信息录入成功。", [&](QDialog& d) {
                 set(dm->cds_escxx, "cph", "浙A99012");
                 static_cast<Tescnrf&>(d).save_btn->run();
             });
             l->NewAction->run();
         }},
        {"打开", WriteRights::Update, "escxx", "select memo from escxx where nbh = '09902'", "原来的",
         "打开后改的",
         [&](bool refused) {
             auto l = list();
             saved("escnrf", refused, "信息录入失败。", "信息录入成功。", [&](QDialog& d) {
                 set(dm->cds_escxx, "memo", "打开后改的");
                 static_cast<Tescnrf&>(d).save_btn->run();
             });
             l->OpenAction->run();
         }},
        {"a double click", WriteRights::Update, "escxx", "select memo from escxx where nbh = '09902'",
         "打开后改的", "双击后改的",
         [&](bool refused) {
             auto l = list();
             saved("escnrf", refused, "信息录入失败。", "信息录入成功。", [&](QDialog& d) {
                 set(dm->cds_escxx, "memo", "双击后改的");
                 static_cast<Tescnrf&>(d).save_btn->run();
             });
             emit l->grid()->rowDoubleClicked(l->grid()->currentIndex().row());
         }},
        {"订车", WriteRights::Update, "escxx", "select zt from escxx where nbh = '09902'", "0", "1",
         [&](bool refused) {
             auto l = list();
             saved("escdcf", refused, "该车预定失败。", "该车预定成功。", [&](QDialog& d) {
                 set(dm->cds_escxx, "dcje", "1000");
                 static_cast<Tescdcf&>(d).ok_btn->run();
             });
             l->ReserveAction->run();
         }},
        {"接洽", WriteRights::Insert, "jqjl", "select count(*) from jqjl where nbh = '09902'", "0", "1",
         [&](bool refused) {
             client().server().exec(QStringLiteral("update escxx set zt = '0' where nbh = '09902'"));
             auto l = list();
             saved("jqnrf", refused, "信息保存失败。", "信息保存成功。", [&](QDialog& d) {
                 set(dm->cds_jqjl, "khxm", "买家丙");
                 static_cast<Tjqnrf&>(d).save_btn->run();
             });
             l->ContactAction->run();
         }},
        {"记录", WriteRights::Update, "jqjl", "select khxm from jqjl where nbh = '09902'", "买家丙", "买家丁",
         [&](bool refused) {
             auto l = list();
             dialogs().expectModal(QStringLiteral("jqjlf"), [&](QDialog& contacts) {
                 saved("jqnrf", refused, "信息保存失败。", "信息保存成功。", [&](QDialog& d) {
                     set(dm->cds_jqjl, "khxm", "买家丁");
                     static_cast<Tjqnrf&>(d).save_btn->run();
                 });
                 static_cast<Tjqjlf&>(contacts).choose();
                 contacts.reject();
             });
             l->ContactsAction->run();
         }},
    };
    for (const Save& s : saves) {
        SCOPED_TRACE(s.name);
        // Every right that permits the write: the refused operator holds none of them.
        const QStringList rights = WriteRights::declared().required(s.write, S(s.table));
        ASSERT_FALSE(rights.isEmpty());
        refusedThenAllowed(rights, s.act, S(s.after), S(s.before), S(s.done));
    }
}

TARVIK_DRIVES_WRITE_RIGHTS(TheUsedCarCostsSaves, "B090503", "B090505", "B090506");
// 保存 of a cost line added in the cost form that 费用 of the stock list opens, and 删除 of a line:
// one procedure saves both, so the refused operator holds none of its rights.
TEST_F(FormWriteRights, TheUsedCarCostsSaves) {
    const QString car = QStringLiteral("LSYUC85A0TK000901");
    const auto inCosts = [this, &car](const std::function<void(Tesc_fyf&)>& script) {
        auto list = std::make_unique<Tesc_clkc_f>();
        list->show();
        ASSERT_TRUE(standOn(dm2->cds_esc_clkc, "dph", car));
        inDialogOf<Tesc_fyf>(QStringLiteral("esc_fyf"), list->CostAction, script);
    };
    struct Save {
        const char* name;
        const char* after;
        const char *before, *done;
        std::function<void(Tesc_fyf&, bool refused, const QString& refusal)> act;
    };
    const Save saves[] = {
        {"添加", "select count(*) from esc_fy where fyxm = '检测费'", "0", "1",
         [&](Tesc_fyf& f, bool refused, const QString& refusal) {
             f.NewAction->run();
             put(f.Costs, "fylb", S("销售费用"));
             put(f.Costs, "fyxm", S("检测费"));
             put(f.Costs, "je", QStringLiteral("200"));
             put(f.Costs, "rq", QStringLiteral("20261217"));
             f.AddAction->run();
             expectRefused(refused);
             dialogs().expectInfo(told(refused, "修改费用失败！", "修改费用成功！"));
             f.SaveAction->run();
         }},
        {"删除", "select count(*) from esc_fy where fyxm = '过户费用'", "1", "0",
         [&](Tesc_fyf& f, bool refused, const QString& refusal) {
             ASSERT_TRUE(standOn(f.Costs, "fyxm", S("过户费用")));
             dialogs().expectAnswer(S("提示"), S("确认要删除该费用吗？"), true);
             expectRefused(refused);
             dialogs().expectInfo(told(refused, "该费用删除失败。", "该费用删除成功。"));
             f.DeleteAction->run();
         }},
    };
    const QStringList rights = WriteRights::declared().required(WriteRights::Exec, S("sp_esc_fy_bc"));
    const QString sum = QStringLiteral("select fy from esc_jy where zyh = '2026120901'");
    for (const Save& s : saves) {
        SCOPED_TRACE(s.name);
        const QString fy = text(sum);
        // The lines, and whether the deal's sum of costs moved.
        const auto costs = [&] {
            return text(S(s.after) + QStringLiteral(" and dph = '%1'").arg(car)) +
                   S(text(sum) == fy ? "/unchanged" : "/changed");
        };
        refusedThenAllowed(
            rights,
            [&](bool refused) {
                inCosts([&](Tesc_fyf& f) { s.act(f, refused, refused ? refusal(rights) : QString()); });
            },
            costs, S(s.before) + S("/unchanged"), S(s.done) + S("/changed"));
    }
}

TARVIK_DRIVES_WRITE_RIGHTS(TheUsedCarFollowUpSaves, "B090105", "B090205", "B090305");
// 保存 of a follow-up (one procedure, whichever way the editor was opened): a new one by 跟进 of the
// buyer list and of an opened seller, and a stored one opened from the follow-ups of an opened buyer
// (which any operator who may open the buyer may do) and from the follow-up approval that 跟进 of the
// prospect audit opens.
TEST_F(FormWriteRights, TheUsedCarFollowUpSaves) {
    // The follow-up editor, scripted: saved and told; refused, left.
    const auto followUp = [this](bool refused, FieldValues values) {
        dialogs().expectModal(QStringLiteral("esc_gkjdgj_f"), [this, refused, values](QDialog& d) {
            put(dm2->cds_esc_gkjdgj, values);
            expectRefused(refused);
            dialogs().expectInfo(told(refused, "顾客接待跟进信息保存失败。", "信息保存成功。"));
            static_cast<Tesc_gkjdgj_f&>(d).save_btn->run();
            if (refused) leave(d); // the question about dropping the refused entry
        });
    };
    struct Save {
        const char* name;
        const char *after, *before, *done;
        std::function<void(bool refused)> act;
    };
    const Save saves[] = {
        {"跟进 of the buyer list",
         "select count(*) from esc_jxs_gkjdnr where zyh = 'G261200002' and ss = 'XS'", "0", "1",
         [&](bool refused) {
             auto list = std::make_unique<Tesc_qzkh_f>();
             list->show();
             list->setCurrentTab(UsedCarProspectList::All);
             ASSERT_TRUE(dm2->cds_esc_gkjd->Locate(QStringLiteral("zyh"), QStringLiteral("G261200002")));
             followUp(refused, {{"khlb", "H级"}, {"gjmd", "促进成交"}});
             list->FollowUpAction->run();
         }},
        {"跟进 of a seller", "select count(*) from esc_jxs_gkjdnr where zyh = 'G261200001' and ss = 'SG'",
         "1", "2",
         [&](bool refused) {
             auto list = std::make_unique<Tesc_qzkh_sg_f>();
             list->show();
             list->SearchAction->run();
             list->setCurrentTab(UsedCarProspectList::All);
             ASSERT_TRUE(dm2->cds_esc_kh_sg->Locate(QStringLiteral("zyh"), QStringLiteral("G261200001")));
             dialogs().expectModal(QStringLiteral("esc_gkjdxj_sg_f"), [&](QDialog& d) {
                 followUp(refused, {{"khlb", "A级"}, {"gjmd", "促进成交"}});
                 static_cast<Tesc_gkjdxj_sg_f&>(d).gj_btn->run();
                 d.reject();
             });
             list->OpenAction->run();
         }},
        {"the follow-ups of an opened buyer",
         "select count(*) from esc_jxs_gkjdnr where zyh = 'G261200001' and ss = 'XS' and memo = '打开后改的'",
         "0", "1",
         [&](bool refused) {
             auto list = std::make_unique<Tesc_qzkh_f>();
             list->show();
             list->setCurrentTab(UsedCarProspectList::All);
             ASSERT_TRUE(dm2->cds_esc_gkjd->Locate(QStringLiteral("zyh"), QStringLiteral("G261200001")));
             dialogs().expectModal(QStringLiteral("esc_gkjdxj_f"), [&](QDialog& d) {
                 followUp(refused, {{"memo", "打开后改的"}});
                 static_cast<Tesc_gkjdxj_f&>(d).gjGridDblClick();
                 d.reject();
             });
             list->OpenAction->run();
         }},
        {"打开 of the follow-up approval",
         "select count(*) from esc_jxs_gkjdnr where zyh = 'G261200001' and ss = 'XS' and memo = '审核时改的'",
         "0", "1",
         [&](bool refused) {
             auto list = std::make_unique<Tform_esc_gkjdsh_f>();
             list->show();
             list->setDates(QStringLiteral("20261201"), QStringLiteral("20261231"));
             list->SearchAction->run();
             ASSERT_TRUE(dm2->cds_esc_gkjd->Locate(QStringLiteral("zyh"), QStringLiteral("G261200001")));
             dialogs().expectModal(QStringLiteral("esc_gkjdnrsh_f"), [&](QDialog& d) {
                 auto& approval = static_cast<Tesc_gkjdnrsh_f&>(d);
                 ASSERT_TRUE(approval.dataSet()->Locate(QStringLiteral("ss"), QStringLiteral("XS")));
                 followUp(refused, {{"memo", "审核时改的"}});
                 approval.OpenButton->click();
                 d.reject();
             });
             list->FollowUpAction->run();
         }},
    };
    const QStringList rights = WriteRights::declared().required(WriteRights::Exec, S("wx_esc_gkjdgj"));
    ASSERT_EQ(rights.size(), 7);
    for (const Save& s : saves) {
        SCOPED_TRACE(s.name);
        refusedThenAllowed(rights, s.act, S(s.after), S(s.before), S(s.done));
    }
}

TARVIK_DRIVES_WRITE_RIGHTS(TheUsedCarSaleContractSaves, "B090402", "B090403", "B090404");
// 保存 of a sales contract made by 新建 of the sales list and of one opened by 打开, and 确认 of a
// contract: one procedure saves them, so the refused operator holds none of its rights.
TEST_F(FormWriteRights, TheUsedCarSaleContractSaves) {
    const auto list = [] {
        auto l = std::make_unique<Tesc_xs1_f>();
        l->show();
        l->SearchAction->run();
        return l;
    };
    // The contract, scripted; refused, the server's refusal and the failure are told and it is left.
    const auto inContract =
        [this](bool refused, const QString& refusal,
               const std::function<void(Tesc_xs1_xj_f&, const std::function<void()>&)>& script) {
            dialogs().expectModal(QStringLiteral("esc_xs1_xj_f"), [=, this](QDialog& d) {
                // Told when the write is made, after the script's own questions.
                const auto told = [=, this] {
                    expectRefused(refused);
                    dialogs().expectInfo(S(refused ? "保存失败！" : "保存成功！"));
                };
                script(static_cast<Tesc_xs1_xj_f&>(d), told);
                leave(d); // the question about dropping the refused changes
            });
        };
    // The contract 2026120901 opened by 打开 of the list, scripted.
    const auto opened = [&](bool refused, const QString& refusal,
                            const std::function<void(Tesc_xs1_xj_f&, const std::function<void()>&)>& script) {
        auto l = list();
        ASSERT_TRUE(standOn(dm2->cds_esc_jy, "zyh", QStringLiteral("2026120901")));
        inContract(refused, refusal, script);
        l->OpenAction->run();
    };
    struct Save {
        const char* name;
        const char *after, *before, *done;
        std::function<void(bool refused, const QString& refusal)> act;
    };
    const Save saves[] = {
        {"新建", "select count(*) from esc_jy where dph = 'LSYUC85A5TK000909' and kh_mc1 = '周先生'", "0",
         "1",
         [&](bool refused, const QString& refusal) {
             auto l = list();
             dialogs().expectModal(QStringLiteral("esc_clxs_f"), [&](QDialog& d) {
                 ASSERT_TRUE(
                     dm2->cds_esc_clkc->Locate(QStringLiteral("dph"), QStringLiteral("LSYUC85A5TK000909")));
                 static_cast<Tesc_clxs_f&>(d).chooseCar();
             });
             inContract(refused, refusal, [&](Tesc_xs1_xj_f& e, const std::function<void()>& told) {
                 dialogs().expectModal(QStringLiteral("xs_kh_f"), [&](QDialog& picker) {
                     ASSERT_TRUE(
                         dm2->cds_esc_gkjd->Locate(QStringLiteral("zyh"), QStringLiteral("G261200003")));
                     static_cast<Txs_kh_f&>(picker).chooseBuyer();
                 });
                 e.take_btn->run();
                 dialogs().expectAnswer(S("提示"), S("你确定要保存吗？"), true);
                 told();
                 e.save_btn->run();
             });
             l->NewAction->run();
         }},
        {"打开", "select xsy1 from esc_jy where zyh = '2026120901'", "张伟", "李娜",
         [&](bool refused, const QString& refusal) {
             opened(refused, refusal, [&](Tesc_xs1_xj_f& e, const std::function<void()>& told) {
                 e.edit_btn->run();
                 dm2->cds_esc_jy->Edit();
                 dm2->cds_esc_jy->FieldByName(QStringLiteral("xsy1")).SetAsString(S("李娜"));
                 dialogs().expectAnswer(S("提示"), S("你确定要保存吗？"), true);
                 told();
                 e.save_btn->run();
             });
         }},
        {"确认", "select coalesce(rtrim(zt1), '') from esc_jy where zyh = '2026120901'", "1", "2",
         [&](bool refused, const QString& refusal) {
             opened(refused, refusal, [&](Tesc_xs1_xj_f& e, const std::function<void()>& told) {
                 dialogs().expectAnswer(S("提示"), S("你确定在确认此销售合同吗？"), true);
                 told();
                 e.confirm_btn->run();
             });
         }},
    };
    const QStringList rights = WriteRights::declared().required(WriteRights::Exec, S("sp_esc_xs_bc"));
    for (const Save& s : saves) {
        SCOPED_TRACE(s.name);
        refusedThenAllowed(
            rights, [&](bool refused) { s.act(refused, refused ? refusal(rights) : QString()); }, S(s.after),
            S(s.before), S(s.done));
    }
}

TARVIK_DRIVES_WRITE_RIGHTS(TheUsedCarStockCarSaves, "B090502");
// 保存 and 入库 of the vehicle form that 打开 of the stock list opens (its change log and the stock-in
// procedure).
TEST_F(FormWriteRights, TheUsedCarStockCarSaves) {
    const QString car = QStringLiteral("LSYUC85A2TK000910");
    // A car that takes the vehicle form's checks, with a stock-in day.
    client().server().exec(
        QStringLiteral("update esc_clkc set rksj = '20261215150000', pl = '1.5T', cm = '%2', "
                       "cllb = '%3', bslx = '%4' where dph = '%1'")
            .arg(car, S("远澜S5"), S("小轿车"), S("自动")));
    const auto inCar = [this, &car](const std::function<void(TForm_esc_clxx&)>& script) {
        auto list = std::make_unique<Tesc_clkc_f>();
        list->show();
        list->DateCheck->setChecked(false);
        list->SearchAction->run();
        ASSERT_TRUE(standOn(dm2->cds_esc_clkc, "dph", car));
        inDialogOf<TForm_esc_clxx>(QStringLiteral("esc_clxx"), list->OpenAction, [&](TForm_esc_clxx& f) {
            script(f);
            leave(f); // the question about dropping the refused changes
        });
    };
    struct Save {
        const char* name;
        const char *after, *before, *done;
        std::function<void(TForm_esc_clxx&, bool refused, const QString& refusal)> act;
    };
    const Save saves[] = {
        {"保存", "select ys from esc_clkc where dph = 'LSYUC85A2TK000910'", nullptr, "改过的颜色",
         [&](TForm_esc_clxx& f, bool refused, const QString&) {
             f.edit_btn->run();
             put(dm2->cds_esc_clkc, "ys", S("改过的颜色"));
             dialogs().expectAnswer(S("提示"), S("你确定要保存吗？"), true);
             expectRefused(refused);
             dialogs().expectInfo(told(refused, "保存失败！", "保存成功！"));
             f.save_btn->run();
         }},
        {"入库", "select zt from esc_clkc where dph = 'LSYUC85A2TK000910'", "0", "1",
         [&](TForm_esc_clxx& f, bool refused, const QString& refusal) {
             dialogs().expectAnswer(S("提示"), S("你确定要入库吗？"), true);
             expectRefused(refused);
             dialogs().expectInfo(told(refused, "入库失败！", "入库成功！"));
             f.in_btn->run();
         }},
    };
    for (const Save& s : saves) {
        SCOPED_TRACE(s.name);
        const QString before = s.before ? S(s.before) : text(S(s.after));
        const auto act = [&](bool refused) {
            inCar(
                [&](TForm_esc_clxx& f) { s.act(f, refused, refused ? refusal({S("B090502")}) : QString()); });
        };
        refusedThenAllowed({S("B090502")}, act, S(s.after), before, S(s.done));
    }
}

TARVIK_DRIVES_WRITE_RIGHTS(TheUsedCarDirectStockEntry, "B0905");
// 保存 of a car entered straight into stock by 新建 of the stock list, which checks no right of its own:
// the list's right permits it.
TEST_F(FormWriteRights, TheUsedCarDirectStockEntry) {
    const auto enter = [this](bool refused) {
        auto list = std::make_unique<Tesc_clkc_f>();
        list->show();
        inDialogOf<Tesc_clkc_xj_f>(QStringLiteral("esc_clkc_xj_f"), list->NewAction, [&](Tesc_clkc_xj_f& d) {
            for (const auto& [field, value] :
                 {std::pair{"dph", "LSYUC85A8TK000905"}, std::pair{"kcrq", "20261216"}})
                put(dm2->cds_esc_jy, field, QLatin1String(value));
            dialogs().expectAnswer(S("提示"), S("你确定要保存吗？"), true);
            expectRefused(refused);
            dialogs().expectInfo(told(refused, "保存失败！", "保存成功！"));
            d.confirmClick();
            leave(d); // the question about dropping the refused entry
        });
    };
    const QString entered = QStringLiteral("select count(*) from esc_clkc where dph = 'LSYUC85A8TK000905'");
    const int before = count(entered);
    refusedThenAllowed({S("B0905")}, enter, entered, before, before + 1);
}

TARVIK_DRIVES_WRITE_RIGHTS(TheUsedCarHandOverAndPayments, "B090406", "B090702");
// 交车 of the sales list (the handover procedure), and 付款, 结帐 and the deletion of a payment in the
// finance details that 款项 opens (the payment procedures, the statement setting the finance state).
// Refused, each form tells its own failure (or the server's refusal, where the form leaves the
// failure to its action) and nothing changes.
TEST_F(FormWriteRights, TheUsedCarHandOverAndPayments) {
    // The purchase side of deal 2026120903 in the finance details, scripted.
    const auto inPayments = [this](const std::function<void(TForm_esc_cwmx&)>& script) {
        auto list = std::make_unique<Tform_esc_cw>();
        list->show();
        list->FromDate->setValue(QStringLiteral("20261201"));
        list->setCurrentTab(Tform_esc_cw::Purchase);
        ASSERT_TRUE(standOn(list->SearchAction, dm2->cds_esc_jy, "zyh", S("2026120903")));
        inDialogOf<TForm_esc_cwmx>(QStringLiteral("esc_cwmx"), list->PaymentAction, script);
    };
    struct Attempt {
        const char* right;
        const char* given; // the rows as the action finds them, set before each attempt
        const char* after; // what the action changes, read back
        const char *before, *done;
        std::function<void(bool refused)> act;
    };
    const char* lines = "select count(*) from escsfk where htbh = '2026120903'";
    const Attempt attempts[] = {
        {"B090406", "update esc_jy set zt1 = '3' where zyh = '2026120903'",
         "select zt1 from esc_jy where zyh = '2026120903'", "3", "5",
         [this](bool refused) {
             auto list = std::make_unique<Tesc_xs1_f>();
             list->show();
             ASSERT_TRUE(standOn(list->SearchAction, dm2->cds_esc_jy, "zyh", S("2026120903")));
             dialogs().expectAnswer(S("提示"), S("确认要进行交车处理吗？"), true);
             expectRefused(refused);
             dialogs().expect(S("提示"), told(refused, "该销售单交车失败。", "该销售单交车成功。"));
             list->HandOverAction->run();
         }},
        {"B090702", "delete from escsfk where htbh = '2026120903'", lines, "0", "1",
         [&](bool refused) {
             inPayments([&](TForm_esc_cwmx& f) {
                 f.AmountEdit->setText(QStringLiteral("5000"));
                 if (refused) expectRefusal({S("B090702")});
                 f.PayAction->run();
             });
         }},
        {"B090702",
         "delete from escsfk where htbh = '2026120903'; insert into escsfk (jxsh, zyh, htbh, fksj, fklb, "
         "skr, xzbz, je, zcje) values ('100001', '9999999901', '2026120903', '20261215100000', '车款', "
         "'吴敏', '0', 0, 100)",
         lines, "1", "0",
         [&](bool refused) {
             inPayments([&](TForm_esc_cwmx& f) {
                 ASSERT_TRUE(standOn(dm2->cds_escsfk, "zyh", S("9999999901")));
                 dialogs().expectAnswer(S("提示"), S("确认要删除该收付记录吗？"), true);
                 if (refused)
                     expectRefusal({S("B090702")});
                 else
                     dialogs().expect(S("提示"), S("收付记录删除成功！"));
                 f.DeleteAction->run();
             });
         }},
        {"B090702", "update esc_jy set cwzt = null, yfk = 41000 where zyh = '2026120903'",
         "select coalesce(cwzt, '') from esc_jy where zyh = '2026120903'", "", "1",
         [&](bool refused) {
             inPayments([&](TForm_esc_cwmx& f) {
                 dialogs().expectAnswer(S("提示"), S("是否确认结账？"), true);
                 if (refused) expectRefusal({S("B090702")});
                 f.SettleAction->run();
             });
         }},
    };
    for (const Attempt& a : attempts) {
        SCOPED_TRACE(std::string(a.right) + " " + a.after);
        refusedThenAllowed(
            {S(a.right)},
            [&](bool refused) {
                client().server().exec(S(a.given));
                a.act(refused);
            },
            S(a.after), S(a.before), S(a.done));
    }
}

TARVIK_DRIVES_WRITE_RIGHTS(TheUsedCarAcquisitionsSave, "B090202", "B090203");
// 保存 of a new deal in the acquisition editor that 新建 opens (an insert), and of a stored one after
// 编辑 in the editor that 打开 opens (an update, which keeps the deal's state and so needs none of the
// state steps' rights). Refused, the editor tells its failure and nothing is written.
TEST_F(FormWriteRights, TheUsedCarAcquisitionsSave) {
    client().server().exec(
        S("delete from esc_jy where zyh = '2612000093' or dph = 'LRGHT000000000094'; insert into esc_jy "
          "(jxsh, zyh, zyh1, zt, dph, sglx, kh_mc, kh_xb, kh_lxdh, xsymc, pl, cm, xjsj, bj) values "
          "('100001', '2612000093', '000000', '1', 'LRGHT000000000093', '置换', '测试客户', '男', "
          "'13900000000', '张伟', '1.5T', '远澜S5', '20261210090000', 50000)"));
    // The editor of a new deal (isNew) or of the stored one, scripted up to its save.
    const auto save = [this](bool isNew, bool refused) {
        auto list = std::make_unique<Tesc_cg_f>();
        list->show();
        list->Search->setDates(QStringLiteral("20261201"), QStringLiteral("20261231"));
        list->HeadOfficeApproval = QStringLiteral("0");
        list->RunSearch();
        if (!isNew) {
            ASSERT_TRUE(standOn(dm2->cds_esc_jy, "zyh", S("2612000093")));
        }
        inDialogOf<Tesc_cg_xj_f>(QStringLiteral("esc_cg_xj_f"), isNew ? list->NewAction : list->OpenAction,
                                 [&](Tesc_cg_xj_f& e) {
                                     ClientDataSet* ds = dm2->cds_esc_jy;
                                     if (isNew) {
                                         const std::pair<const char*, const char*> fills[] = {
                                             {"kh_mc", "卫先生"}, {"dph", "LRGHT000000000094"},
                                             {"kh_xb", "男"},     {"kh_lxdh", "13914000001"},
                                             {"xsymc", "张伟"},   {"pl", "1.5T"},
                                             {"cm", "远澜S5"}};
                                         for (const auto& [f, v] : fills)
                                             put(ds, f, S(v));
                                     } else {
                                         e.edit_btn->run();
                                         put(ds, "kh_lxdh", S("13900000093"));
                                     }
                                     dialogs().expectAnswer(S("提示"), S("你确定要保存吗？"), true);
                                     expectRefused(refused);
                                     dialogs().expectInfo(told(refused, "保存失败！", "保存成功！"));
                                     e.save_btn->run();
                                     if (refused) leave(e, ds);
                                 });
    };
    refusedThenAllowed(
        {S("B090202")}, [&](bool refused) { save(true, refused); },
        S("select count(*) from esc_jy where dph = 'LRGHT000000000094'"), 0, 1);
    const QString phone = S("select kh_lxdh from esc_jy where zyh = '2612000093'");
    refusedThenAllowed(
        {S("B090203")}, [&](bool refused) { save(false, refused); }, phone, S("13900000000"),
        S("13900000093"));
    // A plain save keeps the state: an operator without any of the state steps' rights saves it.
    allowedWithout(
        WriteRights::declared().required(WriteRights::Update, S("esc_jy"), S("zt")),
        [&](bool refused) {
            exec(S("update esc_jy set kh_lxdh = '13900000000' where zyh = '2612000093'"));
            save(false, refused);
        },
        phone, S("13900000093"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheUsedCarAcquisitionsImport, "B010809");
// 导入 of the acquisition list (its procedure, which numbers and stores every row of the sheet or
// none), whose right code the customer archives' 导入 shares. Refused, the list tells the import's
// failure with the server's words and stores nothing.
TEST_F(FormWriteRights, TheUsedCarAcquisitionsImport) {
    QTemporaryDir dir;
    const QString sheet = WriteAcquisitionSheet(QDir(dir.path()), {QStringLiteral("LRGHT000000000095")});
    const auto import = [&](bool refused) {
        auto list = std::make_unique<Tesc_cg_f>();
        list->show();
        dialogs().expectOpenFile(sheet);
        expectRefused(refused);
        dialogs().expectInfo(refused ? S("收购信息导入失败！") : S("收购信息导入完毕！\n共导入1行。"));
        list->ImportAction->run();
    };
    refusedThenAllowed({S("B010809")}, import, S("select count(*) from esc_jy where dph = 'LRGHT000000000095'"), 0,
                       1);
}

// The sale's 删除 and 撤销 write columns of the deal (xs, qrr1, qrsj1) besides its state, which have
// lines of their own: an operator without the acquisitions' rights takes them.
TEST_F(FormWriteRights, TheUsedCarSalesStepsNeedNoneOfTheAcquisitionsRights) {
    logInWithout({S("B090202"), S("B090203")});
    client().server().exec(
        S("update esc_jy set zt1 = '1', xs = '1' where zyh = '2026120906'; update esc_jy set zt1 = '2' "
          "where zyh = '2026120902'"));
    {
        auto list = std::make_unique<Tesc_xs1_f>();
        list->show();
        ASSERT_TRUE(standOn(list->SearchAction, dm2->cds_esc_jy, "zyh", S("2026120906")));
        dialogs().expectAnswer(S("提示"), S("确认要删除该销售单吗？"), true);
        dialogs().expect(S("提示"), S("该销售单删除成功。"));
        list->UndoAction->run();
    }
    {
        auto list = std::make_unique<Tesc_xs1_f>();
        list->show();
        ASSERT_TRUE(standOn(list->SearchAction, dm2->cds_esc_jy, "zyh", S("2026120902")));
        inDialogOf<Tesc_xs1_xj_f>(QStringLiteral("esc_xs1_xj_f"), list->OpenAction, [&](Tesc_xs1_xj_f& e) {
            dialogs().expectAnswer(
                S("提示"), S("您确定要撤销此二手车销售确认信息吗？\n同意点“是”，不同意点“否”。"), true);
            e.revoke_btn->run();
        });
    }
    EXPECT_EQ(text(S("select coalesce(rtrim(zt1), '') || coalesce(rtrim(xs), '') from esc_jy where zyh = "
                     "'2026120906'")),
              QString());
    EXPECT_EQ(text(S("select zt1 || coalesce(qrr1, '') from esc_jy where zyh = '2026120902'")), S("1"));
}

// The photos of a deal saved in the photo form that the acquisition editor opens after 编辑 (an
// operator without any of the rights that open a photo form for saving is refused), and in the one of
// the stock list's vehicle form, whose right alone permits it.
TEST_F(FormWriteRights, TheUsedCarPhotosSave) {
    client().server().exec(
        S("delete from esc_jy where zyh = '2612000093'; delete from esc_jy_tp where zyh in ('2612000093', "
          "'2026120910'); insert into esc_jy (jxsh, zyh, zyh1, zt, dph, kh_mc, xjsj) values ('100001', "
          "'2612000093', '000000', '1', 'LRGHT000000000093', '测试客户', '20261210090000')"));
    // In the photo form: a photo chosen, kept when the form is left.
    const auto choosePhoto = [this](bool refused) {
        dialogs().expectModal(QStringLiteral("esc_zp_F"), [this, refused](QDialog& d) {
            put(dm2->cds_esc_jy_tp, "zyh", EscText(dm2->cds_esc_jy_tp, "zyh")); // edited as chosen
            dm2->cds_esc_jy_tp->FieldByName(QStringLiteral("pic1")).SetValue(QByteArray("photo"));
            dm2->cds_esc_jy_tp->Post();
            dialogs().expectAnswer(S("警告信息"), S("信息已经修改，您是要保存这些照片吗？  "), true);
            if (refused) expectRefusal(WriteRights::declared().required(WriteRights::Update, S("esc_jy_tp")));
            d.reject();
        });
    };
    const auto inAcquisition = [&](bool refused) {
        auto list = std::make_unique<Tesc_cg_f>();
        list->show();
        list->Search->setDates(QStringLiteral("20261201"), QStringLiteral("20261231"));
        ASSERT_TRUE(standOn(list->SearchAction, dm2->cds_esc_jy, "zyh", S("2612000093")));
        inDialogOf<Tesc_cg_xj_f>(QStringLiteral("esc_cg_xj_f"), list->OpenAction, [&](Tesc_cg_xj_f& e) {
            e.edit_btn->run();
            choosePhoto(refused);
            e.photos_btn->run();
            leave(e);
        });
    };
    const QStringList rights = WriteRights::declared().required(WriteRights::Insert, S("esc_jy_tp"));
    refusedThenAllowed(rights, inAcquisition, S("select count(*) from esc_jy_tp where zyh = '2612000093'"), 0,
                       1);

    logInWithout({S("B090203"), S("B090403")});
    auto list = std::make_unique<Tesc_clkc_f>();
    list->show();
    list->DateCheck->setChecked(false);
    ASSERT_TRUE(standOn(list->SearchAction, dm2->cds_esc_clkc, "dph", S("LSYUC85A2TK000910")));
    inDialogOf<TForm_esc_clxx>(QStringLiteral("esc_clxx"), list->OpenAction, [&](TForm_esc_clxx& f) {
        f.edit_btn->run();
        choosePhoto(false);
        f.photos_btn->run();
        leave(f);
    });
    EXPECT_EQ(count(S("select count(*) from esc_jy_tp where zyh = '2026120910'")), 1);
}

TARVIK_DRIVES_WRITE_RIGHTS(TheUsedCarSalesChangeOfCar, "B090405");
// 换车 of the sales contract, then 保存: the sale leaves its deal for the car chosen, through the sale's
// procedure, which holds a change of car to 换车's right.
TEST_F(FormWriteRights, TheUsedCarSalesChangeOfCar) {
    const auto change = [this](bool refused) {
        Tesc_xs1_f list;
        list.show();
        list.SearchAction->run();
        ASSERT_TRUE(standOn(dm2->cds_esc_jy, "zyh", S("2026120901")));
        inDialogOf<Tesc_xs1_xj_f>(QStringLiteral("esc_xs1_xj_f"), list.OpenAction, [&](Tesc_xs1_xj_f& e) {
            dialogs().expectModal(QStringLiteral("esc_clxs_f"), [](QDialog& d) {
                ASSERT_TRUE(standOn(dm2->cds_esc_clkc, "dph", S("LSYUC85A1TK000907")));
                static_cast<Tesc_clxs_f&>(d).chooseCar();
            });
            e.changeCarClick();
            dialogs().expectAnswer(S("提示"), S("你确定要保存吗？"), true);
            expectRefused(refused);
            dialogs().expectInfo(told(refused, "保存失败！", "保存成功！"));
            e.saveClick();
            if (e.isVisible()) leave(e, dm2->cds_esc_jy);
        });
    };
    refusedThenAllowed({S("B090405")}, change,
                       S("select coalesce(kh_mc1, '') || '/' || (select coalesce(kh_mc1, '') from esc_jy "
                         "where zyh = '2026120907') from esc_jy where zyh = '2026120901'"),
                       S("周先生/"), S("/周先生"));
}

} // namespace usedcarrights
} // namespace
