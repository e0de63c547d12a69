// The writing actions of the prospects and the contracts whose rights the server holds, taken
// through their forms over the socket server (see writerightsfixture.h); and the checks that every
// declared right is driven so, that every deciding or saving action has its writes declared (the
// actions of the registered forms as made, and the rights the forms' sources check in their handlers
// and in forms no registry makes), and that every form a user can open is registered or made by the
// forms that open it.
#include "app/allforms.h"
#include "app/tests/formsources.h"
#include "app/tests/writerightsfixture.h"
#include "appserver/writerights.h"
#include "care/caresql.h"
#include "care/khda.h"
#include "contracts/contractforms.h"
#include "contracts/xsht.h"
#include "contracts/xshtml.h"
#include "contracts/xshtxj.h"
#include "contracts/yhsh.h"
#include "contracts/yhshnr.h"
#include "core/datam.h"
#include "core/datam2.h"
#include "core/dispatch.h"
#include "core/mainf.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "prospects/gkjd.h"
#include "prospects/khscsjml.h"
#include "prospects/klml.h"
#include "prospects/prospectforms.h"
#include "prospects/wlklml.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMultiHash>
#include <QPointer>
#include <QSet>
#include <functional>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

TARVIK_DRIVES_WRITE_RIGHTS(TheProspectListsDelete, "B010204");
// 删除 of the prospect list (a change log deleting the row).
TEST_F(FormWriteRights, TheProspectListsDelete) {
    const auto remove = [this](bool refused) {
        Tgkjdf form;
        form.Tabs->setCurrentIndex(Tgkjdf::All);
        ASSERT_TRUE(standOn(form.SearchAction, dm->cds_gkjd, "zyh", S("G261200007")));
        dialogs().expect(S("提示"), S("确认要删除该客户信息吗？"), mbYes);
        expectRefused(refused);
        dialogs().expect(S("提示"), told(refused, "该客户信息删除失败。", "该客户信息删除成功。"));
        form.DeleteAction->run();
    };
    refusedThenAllowed({S("B010204")}, remove, S("select count(*) from jxs_gkjd where zyh = 'G261200007'"), 1,
                       0);
}

TARVIK_DRIVES_WRITE_RIGHTS(TheVisitListsDelete, "B010107", "B010)05", "B010508");
// 删除 of the showroom and web visit lists and of the test drives (change logs deleting the row).
TEST_F(FormWriteRights, TheVisitListsDelete) {
    struct Case {
        const char* table;
        const char* right;
        const char* question;
        const char* done;
        std::function<void(const Case&, bool refused)> remove;
    };
    // A refused change log is told in the server's words (the save's own box) instead of the list's
    // words for a deletion that failed.
    const auto run = [this](auto& list, ClientDataSet* ds, const Case& c, bool refused) {
        ASSERT_TRUE(standOn(list.searchAction, ds, "zyh", S("T000000001")));
        dialogs().expect(S("提示"), S(c.question), mbYes);
        if (refused)
            expectRefusal({S(c.right)});
        else
            dialogs().expect(S("提示"), S(c.done));
        list.deleteAction->run();
    };
    const Case cases[] = {
        {"klb", "B010107", "确认要删除该客户信息吗？", "该客户信息删除成功。",
         [&](const Case& c, bool refused) {
             Tklmlf list;
             run(list, list.cds_klml, c, refused);
         }},
        {"wlklb", "B010)05", "确认要删除该客户信息吗？", "该客户信息删除成功。",
         [&](const Case& c, bool refused) {
             Twlklmlf list;
             run(list, list.cds_wlklml, c, refused);
         }},
        {"khscsj", "B010508", "确认要删除吗？", "信息删除成功。",
         [&](const Case& c, bool refused) {
             Tkhscsjmlf list;
             run(list, list.cds_khscsj, c, refused);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        exec(QStringLiteral("insert into %1 (zyh, jxsh, rq) values ('T000000001', '100001', '20261217')")
                 .arg(S(c.table)));
        refusedThenAllowed(
            {S(c.right)}, [&](bool refused) { c.remove(c, refused); },
            QStringLiteral("select count(*) from %1 where zyh = 'T000000001'").arg(S(c.table)), 1, 0);
    }
}

TARVIK_DRIVES_WRITE_RIGHTS(TheContractListsDeleteAndVoid, "B010604", "B010605");
// 删除 and 作废 of the contract list (their procedures).
TEST_F(FormWriteRights, TheContractListsDeleteAndVoid) {
    // refusedBy: the rights the server's refusal names, none when it is allowed.
    const auto act = [this](const char* htbh, FormAction* Txshtf::*action, const char* question,
                            const QString& told, const QStringList& refusedBy) {
        Txshtf form;
        form.setCurrentTab(Txshtf::All);
        ASSERT_TRUE(standOn(form.SearchAction, dm->cds_xsht, "htbh", S(htbh)));
        dialogs().expectAnswer(S("提示"), S(question), true);
        if (!refusedBy.isEmpty()) expectRefusal(refusedBy);
        dialogs().expectInfo(told);
        (form.*action)->run();
    };
    // The deleted contract counted and the voided one's state.
    const auto state = [this] {
        return QString::number(count(S("select count(*) from xsht where htbh = '2612000003'"))) +
               QLatin1Char('/') + text(S("select zt from xsht where htbh = '2612000002'"));
    };
    refusedThenAllowed(
        {S("B010604"), S("B010605")},
        [&](bool refused) {
            act("2612000003", &Txshtf::DeleteAction, "确认要删除这份销售订单吗？",
                told(refused, "该份销售订单纪录删除失败，请重试。", "该份销售订单纪录删除成功。"),
                refused ? QStringList{S("B010604")} : QStringList());
            act("2612000002", &Txshtf::VoidAction, "确认要作废这份销售订单吗？",
                told(refused, "该订单作废操作失败，请检查网络重试。", "该订单作废成功。"),
                refused ? QStringList{S("B010605")} : QStringList());
        },
        state, S("1/1"), S("0/9"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheContractEditorsConfirmAndRevoke, "B010611", "B010612");
// 确认 and 撤销 of the contract editor (the contract saved, then its procedure).
TEST_F(FormWriteRights, TheContractEditorsConfirmAndRevoke) {
    const QString state = S("select zt from xsht where htbh = '2612000003'");
    // Presses the button of the contract's editor, answering its question.
    const auto press = [this](FormAction* Txshtxjf::*button, const char* question, bool refused,
                              const QString& told) {
        ASSERT_TRUE(LoadContract(S("2612000003")));
        auto form = std::make_unique<Txshtxjf>(ContractDataSets::Shared());
        form->EditorMode = QStringLiteral("edit");
        form->show();
        ASSERT_TRUE(((*form).*button)->isEnabled());
        dialogs().expectAnswer(S("提示"), S(question), true);
        expectRefused(refused);
        dialogs().expectInfo(told);
        ((*form).*button)->run();
    };
    const auto confirm = [&](bool refused) {
        press(&Txshtxjf::sure_spbtn, "订单确认后信息将不能修改,真的要确认吗？", refused,
              told(refused, "合同确认失败，错误原因：", "订单信息确认成功。"));
    };
    const auto revoke = [&](bool refused) {
        press(&Txshtxjf::cx_spbtn, "要撤销这份销售订单到未确认状态吗？", refused,
              told(refused, "撤销操作失败，请检查网络重试。", "撤销成功。"));
    };
    refusedThenAllowed({S("B010611")}, confirm, state, S("0"), S("1"));
    refusedThenAllowed({S("B010612")}, revoke, state, S("1"), S("0"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheDiscountApproval, "B0204");
// 审批 of the discount approval (its procedure).
TEST_F(FormWriteRights, TheDiscountApproval) {
    const auto approve = [this](bool refused) {
        auto list = std::make_unique<Tyhshf>();
        list->show();
        list->search();
        ASSERT_EQ(dm2->cds_yhsh->RecordCount(), 1);
        inDialogOf<Tyhshnrf>(
            QStringLiteral("yhshnrf"), [&] { list->openRequest(); },
            [&](Tyhshnrf& f) {
                qobject_cast<QLineEdit*>(f.control(QStringLiteral("spje")))->setText(QStringLiteral("2800"));
                dm2->cds_yhsh->FieldByName(QStringLiteral("spje")).SetAsString(QStringLiteral("2800"));
                dialogs().expect(S("确认"), S("确认审核通过吗？"), mbYes);
                expectRefused(refused);
                dialogs().expectInfo(told(refused, "优惠申请信息审核失败.", "优惠申请信息审核成功."));
                f.shClick();
                if (!refused) return;
                dialogs().expect(S("警告信息"), S("您确认放弃修改吗？             "), mbYes);
                f.reject();
            });
    };
    refusedThenAllowed({S("B0204")}, approve,
                       S("select zt || coalesce(shr, '') from yhsh where htbh = '2612000003'"), S("0"),
                       S("1管理员"));
}

} // namespace

// Declared rights whose actions no test of this program drives through their form yet, each with a
// test of the server's that refuses its writes through the socket (appserver/tests/writerights_test.cpp);
// none now: the rights of the tree entries whose forms' buttons check none are driven through those
// forms (formwriterights_treeentries.cpp).
const QSet<QString> kNotYetDriven = {};

// The actions that decide about a record rather than open or show it: their writes are told apart
// from a plain save of the record, so the server must know which right they need. An action whose
// caption holds one of them (全部验收, 用品部确认) decides too.
const QStringList kDecidingCaptions = {
    S("删除"), S("作废"), S("撤销"), S("审核"), S("审批"), S("确认"), S("验收"),
    S("提报"), S("发运"), S("分配"), S("恢复"), S("退回"), S("结帐"), S("上传"), S("撤消"), S("注销"),
    S("清除"),
};

// Rights of deciding actions whose writes are not declared yet, by the folder of their forms.
const QSet<QString> kNotYetDeclared = {
    // insurance
    S("B020307"), // 验收 of the accessory orders writes nothing yet
};

// Editors made only by their list, with its current row: their list's actions are checked instead.
const QStringList kMadeOnlyByTheirList = {S("Tkhzcnrf"), S("Twlyybgnrf")};

TEST_F(FormWriteRights, EveryDeclaredRightIsDrivenThroughItsForm) {
    for (const QString& right : WriteRights::declared().rights()) {
        if (kNotYetDriven.contains(right)) {
            EXPECT_FALSE(DrivenWriteRights().contains(right)) << right.toStdString() << " is driven now";
            continue;
        }
        EXPECT_TRUE(DrivenWriteRights().contains(right))
            << right.toStdString() << " (" << WriteRights::declared().caption(right).toStdString()
            << ") is declared but no test takes it through its form";
    }
    for (const QString& right : DrivenWriteRights())
        EXPECT_TRUE(WriteRights::declared().rights().contains(right))
            << right.toStdString() << " is driven but declared by no writerights.txt";
}

// Forms that work on a row their caller has found, whose factory makes none without it: what finds
// one for the check, and what is given back after.
struct Preparation {
    std::function<std::shared_ptr<void>()> find;
};
const QHash<QString, Preparation>& Preparations() {
    // The archive's record and its attachments work on the archive the archive list stands on.
    static const Preparation archive{[]() -> std::shared_ptr<void> {
        auto list = std::make_shared<Tkhdaf>();
        list->show();
        QApplication::processEvents();
        list->gcrq_check->setChecked(false);
        list->searchClick();
        return list;
    }};
    // The opinion sheet works on the opinion its list has appended (never applied here).
    static const Preparation opinion{[]() -> std::shared_ptr<void> {
        OpenWith(*dm2->khyj_cds, CareSql("opinion_empty"));
        dm2->khyj_cds->Append();
        dm2->khyj_cds->Post();
        return std::shared_ptr<void>(nullptr, [](void*) {
            dm2->khyj_cds->CancelUpdates();
            dm2->khyj_cds->Close();
        });
    }};
    // The message read elsewhere than in its list is the current one of the messages read.
    static const Preparation message{[]() -> std::shared_ptr<void> {
        OpenWith(*dm->cds_ywxx, CareSql("latest_messages"),
                 {{QStringLiteral("czydm"), OperatorCode}, {QStringLiteral("jxsh"), DealerCode}});
        // Read whole, whichever page of the message list filtered it last.
        dm->cds_ywxx->SetFiltered(false);
        if (dm->cds_ywxx->IsEmpty()) {
            dm->cds_ywxx->Append();
            dm->cds_ywxx->Post();
        }
        return std::shared_ptr<void>(nullptr, [](void*) {
            dm->cds_ywxx->CancelUpdates();
            dm->cds_ywxx->Close();
        });
    }};
    static const QHash<QString, Preparation> preparations = {
        {S("Tzxhff"), message},
        {S("Tkhdanrf"), archive},
        {S("Tkhdascfjf"), archive},
        {S("Tkhyjgl_khyj_f"), opinion},
    };
    return preparations;
}

const QVector<ComputedChecks>& tarvik::testing::ComputedChecksOfTheSources() {
    static const QVector<ComputedChecks> table = [] {
        // The order plan list checks the right of the button pressed for the list's plan kind: B020,
        // the kind (1 forecast, 2 revision, 3 confirmation), then the button's place on the list.
        QVector<QPair<QString, QString>> plans;
        for (int kind = 1; kind <= 3; ++kind)
            for (const auto& [place, caption] : {std::pair{2, "新建"}, {3, "特殊"}, {4, "打开"}, {5, "删除"}})
                plans.append(
                    {QStringLiteral("B020%1%2").arg(kind).arg(place, 2, 10, QLatin1Char('0')), S(caption)});
        return QVector<ComputedChecks>{
            {"orders/dhjh.cpp", 1, "the plan list's buttons, by the list's plan kind", plans},
            {"organisation/exchangelist.cpp",
             1,
             "the search right of each exchange list, which writes nothing",
             {}},
            // The add-on lines' menus check the right of their grid, the decorations' or the other items'.
            {"contracts/xshtxjlayout.cpp",
             4,
             "the line buttons check the right their callers hand them, read at the calls; the add-on lines' "
             "menus check their grid's",
             {{S("B010614"), S("修改")},
              {S("B010614"), S("删除")},
              {S("B010615"), S("修改")},
              {S("B010615"), S("删除")}}},
            {"care/xsl.cpp",
             2,
             "the calendar's lists behind its figures, by the function tree's rights of those lists (B0102, "
             "B0106, B0108), which open them and write nothing",
             {}},
            {"stock/kcyk.cpp",
             1,
             "the buttons check the right their callers hand them, read at the calls",
             {}},
        };
    }();
    return table;
}

void tarvik::testing::ForEachRegisteredForm(
    const std::function<void(const QString& formClass, QWidget& form)>& each, const QHash<QString, FindRow>& more) {
    QStringList classes = Forms().classNames();
    classes.sort();
    for (const QString& cls : classes) {
        if (kMadeOnlyByTheirList.contains(cls)) continue;
        std::shared_ptr<void> found;
        if (Preparations().contains(cls))
            found = Preparations().value(cls).find();
        else if (more.contains(cls))
            found = more.value(cls)();
        QPointer<QWidget> form;
        try {
            form = Forms().create(cls);
        } catch (const std::exception& e) {
            ADD_FAILURE() << cls.toStdString() << ": " << e.what();
        }
        // A factory that makes nothing would hide every action of its form from the check.
        EXPECT_TRUE(form) << cls.toStdString() << " is made by no factory, so none of its actions is seen";
        if (!form) continue;
        each(cls, *form);
        delete form.data();
    }
}

void tarvik::testing::ForEachActionOfTheRegisteredForms(
    const std::function<void(const QString& formClass, const ActionSpec& action)>& each) {
    ForEachRegisteredForm([&](const QString& cls, QWidget& form) {
        for (FormAction* a : form.findChildren<FormAction*>())
            each(cls, a->decl());
    });
}

// The catalogue's captions of each right (the function tree's names of the actions).
QMultiHash<QString, QString> CatalogueCaptions() {
    QMultiHash<QString, QString> captions;
    PrivateQuery q;
    EXPECT_TRUE(q.open(
        S("select upper(trim(qxdm)) as qxdm, trim(gnmc) as gnmc from xtgn_jxs where qxdm is not null")));
    for (q->First(); !q->Eof(); q->Next())
        captions.insert(q.text(S("qxdm")), q.text(S("gnmc")));
    return captions;
}

// The right-checked actions of every registered form whose caption is (or holds) one of the given, and
// the right checks of the forms' sources (made in handlers, or in the actions of forms no registry
// makes) whose caption is or holds one, or whose right the catalogue names with one where the sources
// do not tell the caption: as "right class·caption" (or "right unit:line·caption") of those whose right
// no writerights.txt declares and that are not listed as not yet declared; a listed right that is
// declared now is a failure too. Counts the actions seen.
QStringList UndeclaredActions(const QStringList& captions, const QSet<QString>& notYetDeclared, int& seen) {
    QStringList missing;
    // An action's caption names one of the captions when it is one or holds one (全部验收, 用品部确认).
    const auto names = [&](const QString& caption) {
        for (const QString& c : captions)
            if (caption.contains(c)) return true;
        return false;
    };
    // Answers whether the right is declared, listing it when it is not and is not listed either.
    const auto judge = [&](const QString& right, const QString& where, const QString& caption) {
        ++seen;
        if (WriteRights::declared().rights().contains(right)) {
            EXPECT_FALSE(notYetDeclared.contains(right)) << right.toStdString() << " is declared now";
            return;
        }
        if (!notYetDeclared.contains(right)) missing << QStringLiteral("%1 %2·%3").arg(right, where, caption);
    };
    ForEachActionOfTheRegisteredForms([&](const QString& cls, const ActionSpec& d) {
        if (d.rightCode.isEmpty() || !names(d.caption)) return;
        judge(d.rightCode.toUpper(), cls, d.caption);
    });
    const QMultiHash<QString, QString> catalogue = CatalogueCaptions();
    QVector<SourceRightCheck> checks = SourceRightChecks();
    for (const ComputedChecks& c : ComputedChecksOfTheSources())
        for (const auto& [right, caption] : c.rights)
            checks.append({right, caption, S(c.unit), 0});
    for (const SourceRightCheck& c : checks) {
        // The catalogue's names, of lists as well as of actions, count only when they are a caption.
        if (!c.caption.isEmpty() ? names(c.caption) : false) {
            judge(c.right, c.line ? c.where() : c.unit, c.caption);
            continue;
        }
        if (!c.caption.isEmpty()) continue;
        for (const QString& caption : catalogue.values(c.right))
            if (captions.contains(caption)) {
                judge(c.right, c.line ? c.where() : c.unit, caption);
                break;
            }
    }
    missing.removeDuplicates();
    return missing;
}

// Every call of the forms' sources that checks a right computed rather than written out is listed
// above with what it checks, so that no right checked in a handler is hidden from the checks below.
TEST(FormSources, EveryComputedRightCheckIsListed) {
    QHash<QString, const ComputedChecks*> listed;
    for (const ComputedChecks& c : ComputedChecksOfTheSources())
        listed.insert(S(c.unit), &c);
    const QHash<QString, int> computed = ComputedRightChecks();
    for (auto it = computed.cbegin(); it != computed.cend(); ++it) {
        const ComputedChecks* c = listed.value(it.key());
        EXPECT_EQ(c ? c->calls : 0, it.value()) << it.key().toStdString() << " checks " << it.value()
                                                << " computed rights, listed as " << (c ? c->why : "none");
    }
    for (auto it = listed.cbegin(); it != listed.cend(); ++it)
        EXPECT_TRUE(computed.contains(it.key())) << it.key().toStdString() << " checks no computed right now";
}

// Every registered form is made, and each of its actions that checks a right and decides about a
// record (删除, 审核, 确认 …) must have its right declared with the writes it makes.
TEST_F(FormWriteRights, EveryDecidingActionOfARegisteredFormHasItsWritesDeclared) {
    int deciding = 0;
    const QStringList missing = UndeclaredActions(kDecidingCaptions, kNotYetDeclared, deciding);
    EXPECT_TRUE(missing.isEmpty()) << "deciding actions whose writes are not declared:\n"
                                   << missing.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(deciding, 20);
}

// The actions that save a record (a list's 新建 and 打开 opening its editor, a list's own 保存, an
// import, the buttons adding or changing a record), which the server holds to their rights as well.
const QStringList kSavingCaptions = {
    S("新建"), S("打开"), S("修改"), S("保存"), S("增加"), S("添加"), S("添加职员"), S("导入"), S("跟进"),
    S("记录"), S("移库"), S("调整"), S("退货"), S("转介绍费"), S("薪资"), S("款项"), S("结算单"),
    S("精品明细"), S("档案"), S("交车"), S("补卡"), S("发卡"), S("充值"), S("设置"),
};

// Rights of saving actions whose writes are not declared yet, by the folder of their forms.
const QSet<QString> kSavesNotYetDeclared = {
    // contracts: 结算单 and 凭证, 保险返利, 转介绍费 and 导出 of the payments print and export only
    S("B040103"),
    S("B040306"),

    // devices: 充值单 of the service cards prints a slip and writes nothing
    S("B011110"),

    // insurance
    S("B020308"), // 退货 of the accessory orders writes nothing yet

    // orders: the fee applications' and discount requests' saves stay open, as the order list saves
    // them by buttons checking no right and the main window's menu opens it with none
    S("B020702"),
    S("B020902"),

    // organisation; these write nothing of their own: 薪资 only shows the salary months, 修改 of the
    // equipment only opens its grid for 上传 (whose right holds the save), 修改 of the sheets unlocks
    // nothing
    S("B070103"),
    S("B070201"),
    S("S010902"),

    // programmes: 打开 of the advertising budgets only shows a budget, whose form has no save
    S("B060901"),

    // prospects: the showroom visits and the new calls stay open, as the main window's traffic counter
    // and telephone boxes write them under no right (prospects/writerights.txt)
    S("B010102"),
    S("B010103"),
    S("B010702"),

    // reports: 打开 and 保存 of the custom reports read and write a workbook file, nothing of the
    // database
    S("R04020401"),
    S("R04020403"),

    // usedcars; 交车 and 档案 of the used-car listings do nothing
    S("B030208"),
    S("B030212"),
};

// The same for every saving action: its writes are declared, or its right is listed above.
TEST_F(FormWriteRights, EverySavingActionOfARegisteredFormHasItsWritesDeclared) {
    int saving = 0;
    const QStringList missing = UndeclaredActions(kSavingCaptions, kSavesNotYetDeclared, saving);
    EXPECT_TRUE(missing.isEmpty()) << "saving actions whose writes are not declared:\n"
                                   << missing.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(saving, 100);
}

// Form classes some form opens by their name that are not registered yet, so that the opening finds
// nothing, with what opens them.
const QHash<QString, const char*> kNamedButNotYetRegistered = {
    // the call record's handover of a return visit after an outgoing call with a questionnaire: none
    // is handed over. The visit's form is made on the visits and the service stations its register
    // gives it, and takes its open mode as a member, where the handover sets properties
    {S("Tkhhff"), "prospects/dhjlnr.cpp"},
};

// Every form class of the sources a user can open (derived from the form layer's bases) is registered,
// so that the checks above make it and see its actions, or is reached only through the forms that make
// it (an editor its list makes on its row, a picker), whose right checks are read from the sources, or
// is a base of such forms; and every form class some form opens by its name is registered, as the
// opening finds nothing otherwise.
TEST(FormSources, EveryFormIsRegisteredOrMadeByTheFormsThatOpenIt) {
    FormRegistry registry;
    SetFormRegistry(&registry);
    RegisterAllForms();
    SetFormRegistry(nullptr);
    const QHash<QString, QString> forms = FormClassesInSources();
    const QStringList bases = BaseClassesInSources();
    int made = 0;
    for (auto it = forms.cbegin(); it != forms.cend(); ++it) {
        if (registry.contains(it.key()) || bases.contains(it.key())) continue;
        const QStringList makers = UnitsMaking(it.key());
        made += makers.isEmpty() ? 0 : 1;
        EXPECT_FALSE(makers.isEmpty()) << it.key().toStdString() << " (" << it.value().toStdString()
                                       << ") is neither registered nor made by any form";
    }
    EXPECT_GT(made, 50);
    for (const NamedForm& n : FormsNamedInSources()) {
        if (kNamedButNotYetRegistered.contains(n.className)) {
            EXPECT_FALSE(registry.contains(n.className)) << n.className.toStdString() << " is registered now";
            EXPECT_TRUE(n.where.startsWith(QLatin1String(kNamedButNotYetRegistered.value(n.className))))
                << n.className.toStdString() << " is opened by its name at " << n.where.toStdString()
                << " too";
            continue;
        }
        EXPECT_TRUE(registry.contains(n.className))
            << n.className.toStdString() << " is opened by its name at " << n.where.toStdString()
            << " but not registered";
    }
}
