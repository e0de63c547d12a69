// The price picker: what each kind of operator sees, the row cap, the price check, the choice
// handed to the contract editor, and its companions.
#include "core/login.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "pricing/pzjg.h"
#include "pricing/tests/formtest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

class PricePicker : public PricingFormTest {
  protected:
    // The count comes from the data module's dataset, which outlives a single picker, so it shows
    // the result of the latest search.
    int listed() { return dm->cds_pzjg->RecordCount(); }
};

// Eight rows are listed without the additions, as the next test shows with 128 less 120. The
// unfiltered case gives 10, so one of the three rows added here is left out even when no branch is
// set.
TEST_F(PricePicker, ListsActiveRowsAndEachOutletKindSeesItsOwn) {
    exec(S("insert into pzjg (wlh, cx, xh, ys, zt, jxsh, fgsh, xsj) values "
           "('OUTLET-ONLY', '远澜E3', 'E3', '白', '1', '100001', '10000102', 1), "
           "('OTHER-OUTLET', '远澜E3', 'E3', '白', '1', '100001', '99', 1), "
           "('NO-SERIES', '', 'E3', '白', '1', '100001', '', 1)"));
    const struct {
        const char* branch;
        const char* kind;
        int rows;
    } cases[] = {{"", "", 10}, {"10000102", "其它分店", 1}, {"10000101", "分店", 8}};
    for (const auto& c : cases) {
        // Both globals are set before the picker exists, so its first listing already runs under
        // the case's branch. An empty code goes with an empty filter.
        BranchCode = S(c.branch);
        BranchFilterSql = BranchCode.isEmpty() ? QString() : MakeBranchFilterSql(BranchCode, S(c.kind));
        Tpzjgf picker;
        picker.FormShow();
        EXPECT_EQ(listed(), c.rows) << c.kind;
    }
}

TEST_F(PricePicker, RowCapPriceCheckAndTree) {
    QStringList rows;
    // The numbers run from CAP000 to CAP119, all at 50000, which is below the price bound used
    // further down.
    for (int i = 0; i < 120; ++i)
        rows << S("('CAP%1', '远澜X', 'X', '白', '1', '100001', 50000)").arg(i, 3, 10, QLatin1Char('0'));
    exec(S("insert into pzjg (wlh, cx, xh, ys, zt, jxsh, xsj) values ") + rows.join(QLatin1Char(',')));
    Tpzjgf picker;
    picker.FormShow();
    // 128 rows qualify, but the first listing stops at 100 until the row choice is set to all.
    EXPECT_EQ(listed(), 100);
    EXPECT_EQ(picker.tree->topLevelItemCount(), 3);
    picker.tjts_cmb->setCurrentText(S("全部"));
    picker.search_spbtnClick();
    EXPECT_EQ(listed(), 128);

    picker.jg1_edit->setText(S("90000"));
    picker.search_spbtnClick();
    EXPECT_EQ(listed(), 6); // a lower bound alone
    // The refused bound stops the search before the dataset is read again.
    picker.jg2_edit->setText(S("9.5"));
    expectBox("提示", "    请输入正确价格！  ");
    picker.search_spbtnClick();
    EXPECT_EQ(listed(), 6); // the list keeps its rows

    // The click lists all 120 rows at 50000 although 90000 still stands in the lower bound, so the
    // price boxes do not narrow a choice from the tree.
    picker.TreeClick(picker.tree->findItems(S("远澜X"), Qt::MatchExactly).value(0));
    EXPECT_EQ(listed(), 120);
}

TEST_F(PricePicker, ADoubleClickHandsTheChoiceToTheContractEditorOnly) {
    QString typed;
    SetContractMaterialSink([&](const QString& wlh) { typed = wlh; });
    {
        // For any caller but the contract editor, here gkbjnrf, the double click must neither
        // reach the sink nor close the dialog, so the result stays 0.
        Tpzjgf quote;
        quote.CallerForm = S("gkbjnrf");
        quote.FormShow();
        quote.GridDblClick();
        EXPECT_TRUE(typed.isEmpty());
        EXPECT_EQ(quote.result(), 0);
    }
    Tpzjgf picker;
    picker.CallerForm = S("xshtxjf");
    picker.FormShow();
    moveTo(dm->cds_pzjg, "wlh", S("YLE3015LMT26SSXRED"));
    picker.GridDblClick();
    EXPECT_EQ(typed, S("YLE3015LMT26SSXRED"));
    EXPECT_EQ(picker.result(), int(QDialog::Accepted));
    // The sink holds a reference to the local variable typed, so it has to be removed before the
    // test returns.
    SetContractMaterialSink({});
}

TEST_F(PricePicker, ColourAndItemViewers) {
    Tpzjgf picker;
    picker.FormShow();
    moveTo(dm->cds_pzjg, "wlh", S("YLE3015LMT26SSXRED"));
    exec(S("delete from b_ys where dm = 'RED'")); // a colour the colour list lacks
    expectBox("提示", "在颜色库里找不到相应的颜色，请联系管理员。");
    picker.open_spbtnClick();

    exec(S("insert into b_ys (dm, ys, memo, picbz) values ('RED', '烈焰红', '红色', '无')"));
    // The expectation is set before the click because the viewer is modal: the click returns after
    // the dialog has been handled and closed.
    dialogs().expectModal(S("clysf"), [](QDialog& d) {
        auto& colour = static_cast<Tclysf&>(d);
        EXPECT_EQ(colour.dm_edit->text(), S("RED"));
        EXPECT_EQ(colour.ys_edit->text(), S("烈焰红"));
        EXPECT_TRUE(colour.dm_edit->isReadOnly());
    });
    picker.open_spbtnClick();

    exec(S("insert into b_pzxm (pzdm, pzmc, memo) values ('01', '天窗', '')"));
    dialogs().expectModal(S("clpzf"), [](QDialog& d) {
        // The item code pzdm is in the table but must not appear as a column.
        EXPECT_EQ(static_cast<Tclpzf&>(d).grid->visibleFieldNames(), QStringList({S("pzmc"), S("memo")}));
    });
    picker.new_spbtnClick();
    dialogs().expectModal(S("dztcf"), [](QDialog&) {});
    picker.pz_btnClick();
}

} // namespace
