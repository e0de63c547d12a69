// Decoration picked into a contract that is still being written: the line editor's 确定 on the
// appended contract, the totals it feeds, and a save that stops at an incomplete line.
#include "contracts/tests/contractfixture.h"
#include "core/datam.h"
#include "decorations/decorationforms.h"
#include "decorations/tests/decorationpicking.h"
#include "decorations/xszsbj.h"
#include "decorations/zhclkcgl.h"
#include "platform/ui/dbcontrols.h"

#include <QPointer>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Combines the contract editor of ContractTest with the stock picker, a separate window that stays
// open after a pick. A test opens the picker first and then picks by part code.
class DecorationOnANewContract : public ContractTest {
  protected:
    void SetUp() override {
        ContractTest::SetUp();
        RegisterDecorationForms();
    }
    // The picker is a window of its own, so the fixture deletes it before the base takes down what
    // it works on. QPointer becomes null if the window is already gone, and deleting null does
    // nothing.
    void TearDown() override {
        delete picker;
        ContractTest::TearDown();
    }
    Tzhclkcglf* openPicker() { return picker = openDecorationPicker(*form); }
    // Dereferences the picker, so openPicker must have succeeded; the tests assert that first.
    int pickAndConfirm(const QString& part) { return pickAndConfirmDecoration(*picker, dialogs(), part); }
    QPointer<Tzhclkcglf> picker;
};

TEST_F(DecorationOnANewContract, TheLineEditorConfirmsAPickedPartAndTheSaveTotalsIt) {
    openNewComplete();
    // The contract is appended but not yet posted, the state in which the line must be accepted.
    ASSERT_EQ(dm->cds_xsht->State(), dsInsert);
    ASSERT_TRUE(openPicker());
    EXPECT_EQ(pickAndConfirm(QStringLiteral("CX2001")), int(QDialog::Accepted))
        << "确定 closes the line editor";
    ASSERT_EQ(dm->cds_xszs->RecordCount(), 1);
    EXPECT_EQ(dm->cds_xszs->FieldByName(QStringLiteral("lb")).AsString(), S("购买"));
    picker->close();

    const QString htbh = saveExpectingSuccess();
    ASSERT_FALSE(htbh.isEmpty());
    EXPECT_EQ(
        rows(
            S("select zsdm, mc, lb, zkj, sl, dph from xszs where jxsh = '100001' and htbh = '%1'").arg(htbh)),
        S("CX2001|车载吸尘器|购买|180|1|%1").arg(QLatin1String(kFreeVehicle)));
    EXPECT_EQ(rows(QStringLiteral("select zsf, zsfhj, ygzje from xsht where jxsh = '100001' and htbh = '%1'")
                       .arg(htbh)),
              QStringLiteral("180|180|160930"))
        << "the decoration is part of the estimated total";
}

TEST_F(DecorationOnANewContract, ASaveStoppedAtALineWithoutItsKindIsToldAsFailedAndStoresNothing) {
    openNewComplete();
    ASSERT_TRUE(openPicker());
    pickAndConfirm(QStringLiteral("CX2001"));
    picker->close();
    ClientDataSet* lines = dm->cds_xszs;
    // The line editor sets the kind itself, so it is blanked only after the editor has closed.
    lines->Edit();
    lines->FieldByName(QStringLiteral("lb")).SetAsString(QString());
    lines->Post();

    dialogs().expectInfo(S("装潢类别(购买或赠送)不能为空，请核对。"));
    // The reason is told first, then the failure; both must appear.
    dialogs().expectInfo(S("订单信息保存失败。"));
    form->save_btn->run();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(text(S("select count(*) from xsht where jxsh = '100001' and yhmc = '孙先生'")), "0");
    EXPECT_TRUE(form->isVisible()) << "the editor stays open for the line to be completed";
}

} // namespace
