// The payments list on the demo database: the search and its filters, the balance over all the
// dealer's receipts, settling, reopening and voiding with what follows them, and the statistics
// tabs on a small set of receipts.

#include "contracts/contractforms.h"
#include "contracts/htkcx.h"
#include "contracts/tests/htlistfixture.h"
#include "core/datam.h"
#include "core/mainf.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"

#include "platform/report/reportpreview.h"
#include "platform/win/system.h"
#include "platform/text/utf8.h"
#include "buildpaths.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QToolBar>
#include <algorithm>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

using tarvik::S;

// The demo's two contract receipts (141950 settled, 30000 open) and these, all of December 2026.
const char* const kReceipts = "insert into htsk (zyh, jxsh, htbh, pzh, fksj, fklb, zy, fkfs, je, zcje, skr, "
                              "czy, memo, fgsh, fkr, zt) values "
                              "('H261200010', '100001', '', '7', '20261215090000', '保险返还', '返利', "
                              "'现金', null, 300, '李娜', '李娜', '', "
                              "'', '远澜保险', '1'),"
                              "('H261200011', '100001', '', '', '20261216100000', '转介绍费支出', "
                              "'LYLS5CA26TK000101', '现金', null, 800, "
                              "'王芳', '王芳', '介绍人', 'F01', '刘先生', '1'),"
                              "('H261200012', '100001', '', '', '20261216110000', '其它费-预收', '牌照', "
                              "'现金', 200, null, '王芳', '王芳', "
                              "'', '', '郑先生', '1'),"
                              "('H261200013', '100001', '2612000002', '', '20261217080000', '装潢费-预收', "
                              "'按揭资料', '刷卡', 1500, null, "
                              "'李娜', '李娜', '', '', '郑先生', '1'),"
                              "('H261200014', '100001', '2612000002', '', '20261217083000', '车款-补款', '', "
                              "'刷卡', 9000, null, '李娜', "
                              "'李娜', '', '', '郑先生', '0'),"
                              "('H261100001', '100001', '', '', '20261101083000', '其它费-预收', '', '现金', "
                              "50, null, '李娜', '李娜', '', "
                              "'', '老客户', '1'),"
                              "('H261200099', '200002', '', '', '20261216083000', '其它费-预收', '', '现金', "
                              "99999, null, '李娜', '李娜', "
                              "'', '', '别家', '1')";

// Drives the real payments form against the datasets in dm. SetUp adds receipts to the demo's own
// and ties two of them to other tables: H261200010 has pzh 7, the bh of the bxdl row, and
// H261200011 holds in zy the chassis number of the khda row. Tests set controls, run button
// actions and then read either the dataset the form filled or the table it wrote to.
class PaymentsList : public ContractListTest {
  protected:
    void SetUp() override {
        ContractListTest::SetUp();
        // ContractListTest does not register this form, so it must be added before Forms().create
        // asks for it by name.
        registry_.add(QStringLiteral("Thtkcxf"), [] { return new Thtkcxf; });
        exec(S(kReceipts));
        // The 300 here and the 800 below equal the zcje of the two linked receipts. Both rows
        // start at zt '1', the state that settling moves to '2' and the voucher test needs before
        // it prints.
        exec(S("insert into bxdl (jxsh, bh, zt, bxfh) values ('100001', 7, '1', 300)"));
        exec(S("update khda set jsfy = 800, zt = '1' where dph = 'LYLS5CA26TK000101'"));
        form.reset(dynamic_cast<Thtkcxf*>(Forms().create(QStringLiteral("Thtkcxf"))));
        // The form opens with today at both ends of the range. Moving the start gives 1 to 17
        // December, which takes in the December receipts and leaves out H261100001 of 1 November.
        form->PayDates.from->setValue(QStringLiteral("20261201"));
    }
    void TearDown() override {
        // The form is destroyed while the environment it was created in still stands; the base
        // class takes that down afterwards.
        form.reset();
        ContractListTest::TearDown();
    }
    // Reads the receipt numbers from the dataset, not from the grid. Sorting makes the comparison
    // independent of row order, so expected lists must be written in ascending order. The walk
    // leaves the dataset past its last row, and a test that needs a current row has to pick one.
    QStringList shown() {
        QStringList out;
        ClientDataSet* ds = dm->cds_htsk;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName(QStringLiteral("zyh")).AsString().trimmed();
        out.sort();
        return out;
    }
    QStringList search() {
        form->search_spbtn->run();
        return shown();
    }
    // Makes the receipt the current row, which is the one the settle, reopen, void and voucher
    // buttons work on. It searches only when the dataset is still closed, so a filter set after
    // the first search has no effect here.
    void pick(const char* zyh) {
        if (!dm->cds_htsk->Active()) form->search_spbtn->run();
        ASSERT_TRUE(dm->cds_htsk->Locate(QStringLiteral("zyh"), S(zyh)));
    }
    // Gives state, settler and settling time straight from the table, so it shows what was really
    // written. Without coalesce a single null would turn the whole concatenation into null; with
    // it an open receipt reads "1||".
    QString receipt(const char* zyh) {
        return text(
            S("select coalesce(zt, '') || '|' || coalesce(jzr, '') || '|' || coalesce(jzsj, '') from htsk "
              "where zyh = '") +
            S(zyh) + S("'"));
    }
    // The rows of a statistics dataset as "a|b|c" lines.
    static QStringList rowsOf(ClientDataSet* ds, const QStringList& fields) {
        // Unlike shown(), this keeps the dataset's order, so the expected lists also pin the
        // sorting. An empty value leaves its place empty, which tells "200|" apart from "200|0".
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList values;
            for (const QString& f : fields)
                values << ds->FieldByName(f).AsString().trimmed();
            out << values.join(u'|');
        }
        return out;
    }
    std::unique_ptr<Thtkcxf> form;
};

} // namespace

TEST_F(PaymentsList, OpensFromTheTreeWithItsToolBarTabsAndTodaysDates) {
    // Without this call the tree key opened below would have no row to lead to the form.
    RegisterContractForms(); // the tree entry's row, which the folder adds beside its forms
    mainf->OpenChild(QStringLiteral("KXCL"));
    auto* f = mainf->FindChildForm<Thtkcxf>();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), S("款项处理"));
    // Both ends come from the fixture's clock, which stands at 2026-12-17.
    EXPECT_EQ(f->PayDates.fromValue(), QStringLiteral("20261217"));
    EXPECT_EQ(f->PayDates.toValue(), QStringLiteral("20261217"));
    EXPECT_EQ(f->ComboBox1->text(), S("全部"));
    // isVisibleTo asks whether the panel would show if the form did, so the answer does not depend
    // on the form being on screen.
    EXPECT_FALSE(f->Panel2->isVisibleTo(f));
    QStringList captions;
    // The texts are compared in order, and a separator would add an empty text to the list. The
    // export caption rightly occurs twice.
    for (QAction* a : f->toolBar()->actions())
        captions << a->text();
    EXPECT_EQ(captions, QStringList({"检索", "帮助", "关闭", "新建", "图表", "统计", "导出", "保险返利",
                                     "转介绍费", "结清", "撤销", "作废", "凭证", "导出"}));
    QStringList tabs;
    for (int i = 0; i < f->Tabs->count(); ++i)
        tabs << f->Tabs->tabText(i);
    EXPECT_EQ(tabs, QStringList({"查询结果", "按经办人", "按类别", "按资金分布", "按付款人", "收款日报",
                                 "销售日报"}));
    f->ComboBox9->showPopup();
    QStringList kinds;
    for (int i = 0; i < f->ComboBox9->count(); ++i)
        kinds << f->ComboBox9->itemText(i);
    // Only the first entry and the last sixteen are pinned. Whatever stands between them may vary
    // with the data.
    EXPECT_EQ(kinds.first(), S("所有"));
    EXPECT_EQ(kinds.mid(kinds.size() - 16), Thtkcxf::FixedKinds());
}

TEST_F(PaymentsList, FiltersNarrowTheRowsButTheBalanceCoversEveryReceiptOfTheDealer) {
    // 141950 + 30000 + 200 + 1500 + 9000 + 50 - 300 - 800 and November's 62750 + 80000 + 95350:
    // voided and hidden rows count too, and so do the receipts of the generated contracts ("D…") of
    // the months before.
    const qint64 generated = text(S("select cast(coalesce(sum(je - coalesce(zcje, 0)), 0) as integer) from htsk "
                                    "where jxsh = '100001' and htbh like 'D%'"))
                                 .toLongLong();
    // Guards the sum below: were there no generated receipts, the balance could match without
    // showing that they are counted.
    EXPECT_GT(generated, 0);
    // The 99999 of H261200099 is missing from the sum because that receipt belongs to dealer
    // 200002.
    const QString balance = S(" 当前余额【%1】元。").arg(419700 + generated);
    // One search: set changes a freshly opened form, and rows lists the receipts expected, in the
    // sorted order shown() gives.
    struct Case {
        const char* name;
        std::function<void(Thtkcxf&)> set;
        QStringList rows;
    };
    // The chassis case finds H261200013 and H261200014 although neither names a chassis; they
    // match through contract 2612000002, which they share with S261200002. In the last case the
    // typed quote has to stay plain text and find nothing. Spliced into the statement, its '1'='1'
    // would hold for any row.
    const Case cases[] = {
        {"month",
         [](Thtkcxf&) {},
         {"H261200010", "H261200011", "H261200012", "H261200013", "H261200014", "S261200001", "S261200002"}},
        {"dates",
         [](Thtkcxf& f) { f.PayDates.from->setValue(QStringLiteral("20261216")); },
         {"H261200011", "H261200012", "H261200013", "H261200014"}},
        {"voucher", [](Thtkcxf& f) { f.Edit1->setText(QStringLiteral("7")); }, {"H261200010"}},
        {"branch", [](Thtkcxf& f) { f.fgsh_edt->setText(QStringLiteral("F01")); }, {"H261200011"}},
        {"chassis",
         [](Thtkcxf& f) { f.Edit6->setText(QStringLiteral("TK000102")); },
         {"H261200013", "H261200014", "S261200002"}},
        {"open",
         [](Thtkcxf& f) { f.ComboBox1->setText(S("未结账")); },
         {"H261200010", "H261200011", "H261200012", "H261200013", "S261200002"}},
        {"settled", [](Thtkcxf& f) { f.ComboBox1->setText(S("已结账")); }, {"S261200001"}},
        {"voided", [](Thtkcxf& f) { f.ComboBox1->setText(S("已作废")); }, {"H261200014"}},
        {"more",
         [](Thtkcxf& f) {
             // Parts of a text are enough, and the conditions add up. The payer narrows the list
             // to Mr 郑's receipts, the receiver leaves H261200012 alone among them, and its zy 牌照
             // contains the last text.
             f.CheckBox1->setChecked(true);
             f.Edit4->setText(S("郑"));
             f.Edit3->setText(S("王"));
             f.Edit5->setText(S("牌"));
         },
         {"H261200012"}},
        {"kind and contract",
         [](Thtkcxf& f) {
             // H261200014 has the same contract but another kind, so the two conditions together
             // leave one receipt.
             f.CheckBox1->setChecked(true);
             f.ComboBox9->setText(S("装潢费-预收"));
             f.Edit2->setText(QStringLiteral("2612000002"));
         },
         {"H261200013"}},
        {"quote typed", [](Thtkcxf& f) { f.Edit1->setText(QStringLiteral("7' or '1'='1")); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new form for each case keeps the previous case's filters from leaking in. It opens on
        // today's date again, so the start has to be set back to the first of the month.
        form.reset(dynamic_cast<Thtkcxf*>(Forms().create(QStringLiteral("Thtkcxf"))));
        form->PayDates.from->setValue(QStringLiteral("20261201"));
        c.set(*form);
        EXPECT_EQ(search(), c.rows);
        // The count follows the filter while the balance stays the same string in each case, even
        // when nothing is found: 7 rows for "month", 0 for "quote typed".
        EXPECT_EQ(form->countLabel()->text(),
                  S("共检索到【 ") + QString::number(c.rows.size()) + S(" 】份纪录,") + balance);
        EXPECT_EQ(form->currentTab(), Thtkcxf::Results);
    }
}

TEST_F(PaymentsList, MoreConditionsUntickedEmptiesThem) {
    // The box has to be ticked first: this test is about the step from ticked to unticked, which
    // hides the panel and clears what was entered in it.
    form->CheckBox1->setChecked(true);
    EXPECT_TRUE(form->Panel2->isVisibleTo(form.get()));
    for (QLineEdit* e : {form->Edit2, form->Edit3, form->Edit4, form->Edit5, form->Edit7})
        e->setText(QStringLiteral("x"));
    form->ComboBox9->setText(S("车款-预收"));
    form->CheckBox1->setChecked(false);
    EXPECT_FALSE(form->Panel2->isVisibleTo(form.get()));
    for (QLineEdit* e : {form->Edit2, form->Edit3, form->Edit4, form->Edit5, form->Edit7})
        EXPECT_TRUE(e->text().isEmpty());
    // The kind goes back to its "all" entry rather than to an empty text.
    EXPECT_EQ(form->ComboBox9->text(), S("所有"));
}

// Settling moves zt from 1 to 2 and stamps who and when; reopening goes back to 1 and blanks both.
// The linked row follows in step: bxdl through the receipt's pzh, khda through the chassis number
// in its zy.
TEST_F(PaymentsList, SettlingAndReopeningCarryTheRebateAndTheReferralFeeAlong) {
    pick("H261200010");
    // Answers are queued before the button runs, because the boxes open and must be answered
    // inside run().
    dialogs().expectAnswer(S("提示"), S("要对该客户款项进行结清吗？"), true);
    dialogs().expectInfo(S("该客户款项结账成功。"));
    form->jz_btn->run();
    // The time is the fixture's fixed clock, so it can be compared exactly.
    EXPECT_EQ(receipt("H261200010"), S("2|管理员|20261217100000"));
    EXPECT_EQ(text(QStringLiteral("select zt from bxdl where bh = 7")), QStringLiteral("2"));
    // A settled receipt is not settled again.
    pick("H261200010");
    // No question or message is queued for this press, since a settled receipt is to be passed
    // over without a box.
    form->jz_btn->run();
    pick("H261200010");
    dialogs().expectAnswer(S("提示"), S("要对该客户款项进行撤销结账吗？"), true);
    dialogs().expectInfo(S("该客户款项结账撤销成功。"));
    form->cx_spbtn->run();
    EXPECT_EQ(receipt("H261200010"), S("1||"));
    EXPECT_EQ(text(QStringLiteral("select zt from bxdl where bh = 7")), QStringLiteral("1"));

    pick("H261200011");
    dialogs().expectAnswer(S("提示"), S("要对该客户款项进行结清吗？"), true);
    dialogs().expectInfo(S("该客户款项结账成功。"));
    form->jz_btn->run();
    // This receipt has no pzh; the khda row is found by the chassis number alone.
    EXPECT_EQ(text(QStringLiteral("select zt from khda where dph = 'LYLS5CA26TK000101'")),
              QStringLiteral("2"));

    // A contract receipt cannot be reopened; No to the question changes nothing.
    pick("S261200001");
    // The refusal comes straight away, without the question that precedes a permitted reopening.
    dialogs().expectInfo(S("不是保险返还或转介绍费支出不能撤销结账。"));
    form->cx_spbtn->run();
    pick("S261200002");
    dialogs().expectAnswer(S("提示"), S("要对该客户款项进行结清吗？"), false);
    form->jz_btn->run();
    EXPECT_EQ(receipt("S261200002"), S("1||"));
}

TEST_F(PaymentsList, OnlyReceiptsWithoutAContractAreVoidedAndAVoidedOneCanBeSettled) {
    pick("S261200002");
    // H261200012 below has an empty htbh and may be voided; this one belongs to a contract and is
    // refused before any question.
    dialogs().expectInfo(S("合同款项不能作废。"));
    form->zf_btn->run();
    pick("H261200012");
    dialogs().expectAnswer(S("提示"), S("要对该客户款项进行作废吗？"), true);
    dialogs().expectInfo(S("该客户款项结账作废成功。"));
    form->zf_btn->run();
    // Voiding fills the same two stamp columns as settling; only the state, 0 instead of 2, tells
    // them apart.
    EXPECT_EQ(receipt("H261200012"), S("0|管理员|20261217100000"));
    pick("H261200012");
    dialogs().expectAnswer(S("提示"), S("要对该客户款项进行结清吗？"), true);
    dialogs().expectInfo(S("该客户款项结账成功。"));
    form->jz_btn->run();
    // Settling accepts state 0 as well as 1, so voiding is not final.
    EXPECT_EQ(receipt("H261200012"), S("2|管理员|20261217100000"));
}

TEST_F(PaymentsList, VoucherRefusals) {
    // Emptying pzh cuts the receipt's link to the bxdl row, which leaves nothing to print.
    exec(QStringLiteral("update htsk set pzh = '' where zyh = 'H261200010'"));
    pick("H261200010");
    dialogs().expectInfo(S("此款项没有保险返利。"));
    form->bsSkinSpeedButton2->run();
    // With the khda row at '0' the fee counts as not confirmed; SetUp had put it at '1'.
    exec(QStringLiteral("update khda set zt = '0' where dph = 'LYLS5CA26TK000101'"));
    pick("H261200011");
    dialogs().expectInfo(S("该转介绍费还未确认,不能打印."));
    form->bsSkinSpeedButton3->run();
    // This receipt is of another kind, so it gets a different refusal from the unconfirmed fee
    // above.
    pick("H261200012");
    dialogs().expectInfo(S("此款项没有转介绍费。"));
    form->bsSkinSpeedButton3->run();
}

TEST_F(PaymentsList, ConfirmedRebatesAndReferralFeesPrintTheirVouchers) {
    // The report templates are looked up below the program directory, so a temporary one is laid
    // out with just the four these vouchers use.
    QTemporaryDir program;
    QDir(program.path()).mkpath(QStringLiteral("report"));
    for (const char* name : {"bxzcd.rmf", "jsf.rmf", "skpz_mevo.rmf", "skpz_mevo_zc.rmf"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(TARVIK_RESOURCES "/report/") + QLatin1String(name),
                                program.filePath(QStringLiteral("report/") + QLatin1String(name))));
    SetExeDir(program.path());
    // Collects the preview windows now on screen. Closed or hidden ones are skipped, so the count
    // reflects what is really open.
    auto previews = [] {
        QList<QWidget*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && qobject_cast<report::ReportPreview*>(w)) out << w;
        return out;
    };
    // Previews may already be open, so the test counts the increase and not the total.
    const qsizetype before = previews().size();
    pick("H261200010");
    form->bsSkinSpeedButton2->run();
    pick("H261200011");
    form->bsSkinSpeedButton3->run();
    // At the two sites with their own vouchers a receipt with an expense prints the payment voucher.
    const QString site = SiteCompanyName;
    // The company name is a global that decides which vouchers are printed. It is saved and put
    // back below so that later tests see the old value.
    SiteCompanyName = QStringLiteral("Garrowby");
    // The receipt now has income of 100 beside its expense of 300, which shows that an expense
    // decides for the payment voucher even when there is income. H261200012 has income only and
    // gets the receipt voucher.
    exec(QStringLiteral("update htsk set je = 100 where zyh = 'H261200010'"));
    pick("H261200010");
    form->pz_btn->run();
    pick("H261200012");
    form->pz_btn->run();
    SiteCompanyName = site;
    // Undone before the checks, while the temporary directory still exists.
    SetExeDir(QString());
    QStringList titles;
    for (QWidget* w : previews())
        titles << w->windowTitle();
    EXPECT_EQ(titles.size(), before + 4);
    for (const char* title : {"保险返利支出单", "转介绍费支出单", "付款凭证", "收款凭证"})
        EXPECT_TRUE(titles.contains(S(title))) << title;
    // A refusal would have opened a message box, so an empty list means that all four presses went
    // through.
    EXPECT_TRUE(dialogs().boxes().isEmpty());
    for (QWidget* w : previews())
        w->close();
}

TEST_F(PaymentsList, StatisticsByReceiverAndKindFollowTheReceiverBox) {
    form->statistics();
    EXPECT_EQ(form->currentTab(), Thtkcxf::ByReceiver);
    // Voided receipts count here: the card line is 141950 + 1500 + 9000 = 152450, and the 9000 is
    // the voided H261200014. The totals in the label are the column sums, 152450 + 30000 + 200 =
    // 182650 and 300 + 800 = 1100.
    EXPECT_EQ(rowsOf(dm->cds_htktj, {"skr", "fkfs", "je", "zcje"}),
              QStringList({"李娜|刷卡|152450|0", "李娜|现金|30000|300", "王芳|现金|200|800"}));
    EXPECT_EQ(form->countLabel()->text(),
              S("共统计到【 3 】份纪录, 合计收入金额为【182650】元。 合计支出金额为【1100】元。"));
    form->CheckBox1->setChecked(true);
    // Leaves the two receipts taken by 王芳. Each has one amount null, and a sum over nothing but
    // nulls is null, hence the empty places in the lines below.
    form->Edit3->setText(S("王芳"));
    form->setCurrentTab(Thtkcxf::ByKind);
    form->sum_spbtn->run();
    EXPECT_EQ(rowsOf(dm->cds_htktj_fklb, {"fklb", "je", "zcje"}),
              QStringList({"其它费-预收|200|", "转介绍费支出||800"}));
    // With no rows the label has a shorter wording, without the two totals.
    form->Edit3->setText(S("无人"));
    form->sum_spbtn->run();
    EXPECT_EQ(form->countLabel()->text(), S("共统计到【0】份纪录"));
}

TEST_F(PaymentsList, PayerFundAndDailyReportsOnTheSmallFixture) {
    form->CheckBox1->setChecked(true);
    form->Edit4->setText(S("郑先生"));
    form->setCurrentTab(Thtkcxf::ByPayer);
    form->sum_spbtn->run();
    // Voided money is in here too: 1500 + 9000 = 10500 by card, and 30000 + 200 = 30200 in cash.
    EXPECT_EQ(rowsOf(dm->cds_pub, {"fkr", "fkfs", "je", "zcje"}),
              QStringList({"郑先生|刷卡|10500|", "郑先生|现金|30200|0"}));
    EXPECT_TRUE(form->countLabel()->text().isEmpty());

    form->setCurrentTab(Thtkcxf::ReceiptDaily);
    form->sum_spbtn->run();
    // Voided receipts stay out; receipts without a contract have no row.
    EXPECT_EQ(rowsOf(form->cds_kxmx,
                     {"htbh", "fkr", "sj", "fkfs", "cj", "bx", "zh", "db", "sxf", "tk", "hj", "xsy"}),
              QStringList({"2612000002|郑先生|20261212|现金|0|0|0|0|0|0|30000|张伟",
                           "2612000002|郑先生|20261217|刷卡|0|0|1500|0|1500|0|1500|张伟"}));

    // The payer filter would otherwise carry over and narrow the next tab.
    form->Edit4->clear();
    form->setCurrentTab(Thtkcxf::FundDistribution);
    form->sum_spbtn->run();
    // The demo's and these receipts by way, with those of the generated contracts ("D…") added, the
    // largest sum first.
    QList<std::pair<QString, qint64>> ways{{S("刷卡"), 206200}, {S("现金"), 124500}, {S("转账"), 80000}, {S("银行"), 0}};
    // The base sums are net of expenses. Card is 141950 + 1500 + 62750 = 206200 and cash is 30000
    // + 200 + 50 - 300 - 800 + 95350 = 124500. So November counts despite the start date of 1
    // December, while the voided 9000, which the balance label includes, is left out.
    for (auto& [way, sum] : ways)
        sum += text(S("select cast(coalesce(sum(je - coalesce(zcje, 0)), 0) as integer) from htsk where jxsh = "
                      "'100001' and htbh like 'D%' and fkfs = '%1'")
                        .arg(way))
                   .toLongLong();
    // rowsOf keeps the dataset's order, so the expected list has to be sorted the same way.
    std::sort(ways.begin(), ways.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QStringList expected;
    // A way whose sum is zero gets no row; 银行 appears only if the generated receipts bring it an
    // amount.
    for (const auto& [way, sum] : ways)
        if (sum != 0) expected << way + S("|") + QString::number(sum);
    EXPECT_EQ(rowsOf(dm->cds_zjfb, {"fbq", "zj"}), expected);
}

TEST_F(PaymentsList, TheSalesDailyReportBuildsItsColumnsAndLeavesReturnedContractsOut) {
    form->setCurrentTab(Thtkcxf::SalesDaily);
    form->sum_spbtn->run();
    DataGrid* g = form->StatGrids[Thtkcxf::SalesDaily];
    // Stops the test before first() and last() are called on an empty column list.
    ASSERT_GE(g->columns().size(), 6);
    EXPECT_EQ(g->columns().first().caption, S("发票抬头"));
    EXPECT_EQ(g->columns().last().caption, S("销售员"));
    EXPECT_EQ(g->columns().first().width, 100);
    EXPECT_EQ(g->columns().first().alignment, Qt::AlignCenter);
    const int withBoth = form->cds_xsrb->RecordCount();
    EXPECT_GE(withBoth, 1);
    // State 5 takes both demo contracts out of the report. The test first made sure there was at
    // least one row, so the zero below is a real change.
    exec(QStringLiteral("update xsht set zt = '5' where htbh in ('2612000001', '2612000002')"));
    form->sum_spbtn->run();
    EXPECT_EQ(form->cds_xsrb->RecordCount(), 0);
}
