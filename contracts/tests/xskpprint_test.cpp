// The receipt documents of payment processing, printed through the shipped templates to PDF and
// read back with pdftotext.
#include "contracts/tests/paymentfixture.h"

#include "core/datam.h"
#include "platform/data/clientdataset.h"
#include "platform/report/reportpreview.h"
#include "platform/report/tests/reportfixture.h"
#include "platform/testing/ui/widgetfinders.h"
#include "platform/win/system.h"
#include "buildpaths.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tarvik::testing {
namespace {

// Checks the text of the settlement sheet, the receipt vouchers and the exit slip that the payment
// form's buttons open as previews. SetUp puts fresh copies of the templates into the report folder
// beside the executable. A test then stores a contract and its receipts, opens the payment form,
// runs one button and searches the strings from previewTexts, one per open preview. Previews stay
// open until closed, so TearDown closes them before the base fixture is taken down, and a test
// that prints repeatedly must close them between passes.
class ReceiptDocuments : public PaymentTest {
  protected:
    void SetUp() override {
        PaymentTest::SetUp();
        const QString folder = GetExeDir() + QStringLiteral("/report");
        QDir().mkpath(folder);
        for (const char* name : {"skjsd.rmf", "skpz.rmf", "ckd.rmf"}) {
            // QFile::copy does not overwrite, so a template left by an earlier run has to go first
            // or the assertion below fails.
            const QString target = folder + u'/' + QString::fromLatin1(name);
            QFile::remove(target);
            ASSERT_TRUE(
                QFile::copy(QStringLiteral(TARVIK_REPORT_RESOURCES "/") + QString::fromLatin1(name), target));
        }
    }
    void TearDown() override {
        closePreviews();
        PaymentTest::TearDown();
    }
    QList<QWidget*> previews() { return OpenPreviews(); }
    void closePreviews() { ClosePreviews(); }
    QStringList previewTexts() { return PreviewTexts(dir_.path()); }
    QTemporaryDir dir_;
};

TEST_F(ReceiptDocuments, TheSettlementSheetShowsTheContractItsReceiptsAndCapitalMoney) {
    // The paid amount already includes the refund: 10000 received less 800 gives 9200, which the
    // sheet spells out as 玖仟贰佰元整. The settlement time is stored with hours and minutes, but only
    // 2026-12-16 is expected in print.
    insertContract(
        {{"cwzt", "3"}, {"yfk", "9200"}, {"tkje", "-800"}, {"jssj", "20261216153000"}, {"kprq", ""}});
    insertReceipt("S261290001", S("预收"), 10000, 0);
    insertReceipt("S261290002", S("车款-退款"), 0, 800);
    openPayment();
    form->print_btn->run();
    const QStringList texts = previewTexts();
    ASSERT_EQ(texts.size(), 1);
    const QString& t = texts[0];
    EXPECT_TRUE(t.contains(S("收款结算单"))) << t.toStdString();
    EXPECT_TRUE(t.contains(S("合同编号：2612900001")));
    EXPECT_TRUE(t.contains(S("客户名称：测试客户")));
    EXPECT_TRUE(t.contains(S("大写：玖仟贰佰元整")));
    EXPECT_TRUE(t.contains(S("签约日期：2026-12-16")));
    // With an empty invoice date the label must be followed directly by the next label. Both
    // spellings are accepted because the extracted text may or may not have a space there.
    EXPECT_TRUE(t.contains(S("开票日期： 交车日期")) || t.contains(S("开票日期：交车日期")))
        << "no invoice date";
    EXPECT_TRUE(t.contains(S("结算日期：2026-12-16")));
    EXPECT_TRUE(t.contains(QStringLiteral("S261290002")));
    EXPECT_TRUE(t.contains(S("车款-退款")));
    EXPECT_TRUE(t.contains(S("经办人：管理员")));
}

TEST_F(ReceiptDocuments, OneVoucherPerMarkedReceipt) {
    insertContract({{"yfk", "3500"}});
    insertReceipt("S261290001", S("车款-预收"), 3000, 0);
    insertReceipt("S261290002", S("预收"), 500, 0);
    insertReceipt("S261290003", S("退款"), 0, 120);
    openPayment();
    form->pz_btn->run();
    EXPECT_TRUE(previews().isEmpty()) << "no receipt marked, nothing shown";
    // toggleReceiptMark works on the current row, so each receipt is located first. S261290002
    // stays unmarked and must not appear in any voucher.
    for (const char* zyh : {"S261290001", "S261290003"}) {
        ASSERT_TRUE(dm->cds_htsk->Locate("zyh", zyh));
        form->toggleReceiptMark();
    }
    form->pz_btn->run();
    const QStringList texts = previewTexts();
    ASSERT_EQ(texts.size(), 2);
    // The vouchers are searched as one string, so their order does not matter. The separator keeps
    // a match from running from one voucher into the next.
    const QString both = texts.join(u'|');
    // Only the part before the dash is printed: 车款-预收 becomes 车款, and the space after it in the
    // expected text rules out the full category. A category without a dash, such as 退款, is printed
    // whole.
    EXPECT_TRUE(both.contains(S("款项类别：车款 "))) << both.toStdString();
    EXPECT_TRUE(both.contains(S("金额：3000 大写：叁仟元整")));
    EXPECT_TRUE(both.contains(S("款项类别：退款")));
    // The refund is stored in the second amount, yet the voucher shows it as a plain 120 without a
    // sign.
    EXPECT_TRUE(both.contains(S("金额：120 大写：壹佰贰拾元整")));
    EXPECT_TRUE(both.contains(S("远澜示范汽车销售服务有限公司")) || both.contains(S("收款凭证")));
    EXPECT_FALSE(both.contains(QStringLiteral("S261290002")));
}

// The vouchers are asked for one after the other while the routine walks the receipts: each keeps
// its own receipt when it is laid out again (a new page setup), though the receipts' cursor has
// moved on to the last one.
TEST_F(ReceiptDocuments, EachVoucherKeepsItsReceiptWhenLaidOutAgain) {
    insertContract({{"yfk", "3500"}});
    const char* const receipts[] = {"S261290001", "S261290003"};
    insertReceipt(receipts[0], S("车款-预收"), 3000, 0);
    insertReceipt(receipts[1], S("退款"), 0, 120);
    // Both %1 are replaced by the same number, so each receipt carries a summary that names
    // itself, such as 摘要S261290001. That ties a printed voucher to its receipt.
    for (const char* zyh : receipts)
        exec(QStringLiteral("update htsk set zy = '摘要%1' where zyh = '%1'").arg(QLatin1String(zyh)));
    openPayment();
    for (const char* zyh : receipts) {
        ASSERT_TRUE(dm->cds_htsk->Locate("zyh", zyh));
        form->toggleReceiptMark();
    }
    form->pz_btn->run();
    ASSERT_EQ(previews().size(), 2);
    for (QWidget* preview : previews()) {
        // The answer must be registered before PageSetup is called, because the modal dialog runs
        // inside that call. Orientation index 1 is landscape, which the check after the call
        // confirms.
        dialogs().expectModal("PageSetupDialog", [](QDialog& d) {
            tarvik::testing::findByName<QComboBox>(&d, "Orientation")->setCurrentIndex(1);
            d.accept();
        });
        static_cast<report::ReportPreview*>(preview)->PageSetup();
        EXPECT_TRUE(static_cast<report::ReportPreview*>(preview)->Prepared()->tmpl->page.landscape);
    }
    const QStringList texts = previewTexts();
    ASSERT_EQ(texts.size(), 2);
    // Collects the receipt number found in each text. If both vouchers followed the cursor to the
    // last receipt, the list would hold S261290003 twice and the comparison would fail. Sorting
    // makes the preview order irrelevant.
    QStringList shown;
    for (const QString& t : texts)
        for (const char* zyh : receipts)
            if (t.contains(S("摘要：摘要") + QLatin1String(zyh))) shown << QLatin1String(zyh);
    shown.sort();
    EXPECT_EQ(shown, (QStringList{receipts[0], receipts[1]})) << qPrintable(texts.join(u'|'));
}

TEST_F(ReceiptDocuments, TheExitSlipShowsTheHandoverDateOrToday) {
    // A stored handover date is printed as it is; an empty one expects 2026-12-17, so the second
    // case depends on that being the current day for the program.
    const std::pair<const char*, const char*> cases[] = {{"20261210", "交车日期：2026-12-10"},
                                                         {"", "交车日期：2026-12-17"}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        // Each pass gets its own contract, 2612940000 and then 2612940001, so the second insert
        // does not meet the first.
        const QString htbh = QStringLiteral("261294000%1").arg(n++);
        insertContract({{"jcrq", c.first}}, htbh);
        openPayment(htbh);
        form->ckd_btn->run();
        const QStringList texts = previewTexts();
        ASSERT_EQ(texts.size(), 1);
        EXPECT_TRUE(texts[0].contains(S(c.second))) << texts[0].toStdString();
        EXPECT_TRUE(texts[0].contains(S("车辆出库单")));
        EXPECT_TRUE(texts[0].contains(S("底盘号：LTEST0000000000001")));
        // Without this the second pass would find two previews and fail its size check.
        closePreviews();
    }
}

} // namespace
} // namespace tarvik::testing
