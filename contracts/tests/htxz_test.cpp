// The contract chooser: its search by the caller, and what a double-click hands to each caller.

#include "contracts/htxz.h"
#include "contracts/tests/htlistfixture.h"
#include "core/datam.h"
#include "core/queries.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/text/utf8.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

using tarvik::S;

// Reads the shared dm->cds_xsht, so it reports what the last search left there, whichever chooser
// ran it. The walk ends at Eof and moves the cursor off the row that was current. Numbers are
// trimmed and sorted, so the expected lists do not depend on column padding or on the query's
// order.
QStringList found() {
    QStringList out;
    ClientDataSet* ds = dm->cds_xsht;
    for (ds->First(); !ds->Eof(); ds->Next())
        out << ds->FieldByName(QStringLiteral("htbh")).AsString().trimmed();
    out.sort();
    return out;
}

// Empty subclasses give the two groups of tests their own suite names over the two shared
// fixtures.
class ContractChooser : public ContractListTest {};
class SalespersonChooser : public SalespersonContractTest {};

} // namespace

TEST_F(ContractChooser, SearchesTheMonthByItsConditions) {
    // Gives the "已作废" case below one contract to find. The same contract still has to appear when
    // the status box says "所有", so a void contract is not left out by default.
    exec(QStringLiteral("update xsht set zt = '5' where htbh = '2612000002'"));
    Txshtxzf chooser;
    EXPECT_EQ(chooser.windowTitle(), S("合同选择"));
    EXPECT_EQ(chooser.DateTimePicker1->value(), QStringLiteral("20261201"));
    EXPECT_EQ(chooser.DateTimePicker2->value(), QStringLiteral("20261217"));
    struct Case {
        const char* what;
        std::function<void()> set;
        QStringList expected;
    };
    // One chooser serves all the cases, and the setters change it by reference. "吴" finds nothing
    // while "吴女士" finds one, so the name is compared whole, not by its beginning. The text with
    // quotes finds nothing because it is matched as a name and its "or" has no effect. In the last
    // case the end, 20261130, lies before the start, 20261201, so the range is empty.
    const Case cases[] = {
        {"everything of the month", [] {}, {"2612000001", "2612000002", "2612000003"}},
        {"customer name is equal", [&] { chooser.Edit1->setText(S("吴")); }, {}},
        {"customer name", [&] { chooser.Edit1->setText(S("吴女士")); }, {"2612000001"}},
        {"a quote in the name", [&] { chooser.Edit1->setText(S("吴女士' or '1'='1")); }, {}},
        {"salesperson", [&] { chooser.Edit2->setText(S("张伟")); }, {"2612000002", "2612000003"}},
        {"void lists status 5", [&] { chooser.ComboBox1->setText(S("已作废")); }, {"2612000002"}},
        {"delivered", [&] { chooser.ComboBox1->setText(S("已交车")); }, {"2612000001"}},
        {"order contracts", [&] { chooser.ComboBox2->setText(S("订车")); }, {"2612000003"}},
        {"contract number", [&] { chooser.Edit4->setText(QStringLiteral("2612000003")); }, {"2612000003"}},
        {"another month", [&] { chooser.DateTimePicker2->setValue(QStringLiteral("20261130")); }, {}},
    };
    // Conditions would carry over from case to case, so they go back to neutral before each setter
    // runs. DateTimePicker1 is not reset because no case changes it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (QLineEdit* e : {chooser.Edit1, chooser.Edit2, chooser.Edit4})
            e->clear();
        chooser.ComboBox1->setText(S("所有"));
        chooser.ComboBox2->setText(S("所有"));
        chooser.DateTimePicker2->setValue(QStringLiteral("20261217"));
        c.set();
        chooser.search_spbtnClick();
        EXPECT_EQ(found(), c.expected);
        EXPECT_EQ(chooser.Label6->text(), QStringLiteral("共计[ %1 ]份订单").arg(c.expected.size()));
    }
}

TEST_F(SalespersonChooser, APaymentEntrySeesEverySalespersonsContractsOthersOnlyTheirOwn) {
    // Set before the chooser exists, so both searches below run under the same value of this
    // parameter and differ by caller and status.
    exec(QStringLiteral("update jxs_cssz set mc = '0' where jxsh = '100001' and bh = 'QKSHGX'"));
    Txshtxzf chooser;
    chooser.CallerKey = QStringLiteral("bxnrf");
    chooser.search_spbtnClick();
    EXPECT_EQ(found(), QStringList({"2612000002", "2612000003"}));
    // The same window changes caller between searches, so the key has to take effect at search
    // time. Contract 2612000001 was not in the first caller's list.
    chooser.CallerKey = QStringLiteral("kxclnrf");
    chooser.ComboBox1->setText(S("已交车"));
    chooser.search_spbtnClick();
    EXPECT_EQ(found(), QStringList({"2612000001"})); // 王芳's
}

TEST_F(ContractChooser, TheInsuranceCallerGetsANewRecordOnceAndAnExistingOneUntouched) {
    // Without its insurance record the contract takes the path that creates one.
    exec(QStringLiteral("delete from bxdl where htbh = '2612000002'"));
    Txshtxzf chooser;
    chooser.CallerKey = QStringLiteral("bxnrf");
    // Searching by number leaves one row, so the choice does not depend on the order of the list.
    chooser.Edit4->setText(QStringLiteral("2612000002"));
    chooser.search_spbtnClick();
    chooser.chooseContract();
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    ClientDataSet* bx = dm->cds_bxdl;
    // The chooser fills the new record but leaves it unposted; posting and sending it stay with
    // the caller, as done below.
    ASSERT_EQ(bx->State(), dsInsert);
    EXPECT_EQ(bx->FieldByName(QStringLiteral("khlx")).AsString(), S("新保客户"));
    EXPECT_EQ(bx->FieldByName(QStringLiteral("tbr")).AsString(), S("郑先生"));
    EXPECT_EQ(bx->FieldByName(QStringLiteral("lxdh")).AsString(), QStringLiteral("13900000003"));
    EXPECT_EQ(bx->FieldByName(QStringLiteral("jbr")).AsString(), S("管理员"));
    // The expected year is taken from the clock at run time: a run in 2026 expects 20271217.
    EXPECT_EQ(bx->FieldByName(QStringLiteral("jbrq")).AsString(),
              QString::number(QDate::currentDate().year() + 1) + QStringLiteral("1217"));
    EXPECT_DOUBLE_EQ(bx->FieldByName(QStringLiteral("hj")).AsFloat(), 4950.0);
    // The record has to reach the database, since the second choice must find it there.
    bx->Post();
    EXPECT_EQ(bx->ApplyUpdates(0), 0);
    // The contract has a record now: the next choice leaves it as it is.
    Txshtxzf again;
    again.CallerKey = QStringLiteral("bxnrf");
    again.Edit4->setText(QStringLiteral("2612000002"));
    again.search_spbtnClick();
    again.chooseContract();
    // Browse state and a count of one show that the second choice opened the stored record and
    // neither appended nor edited.
    EXPECT_EQ(bx->State(), dsBrowse);
    EXPECT_EQ(bx->RecordCount(), 1);
}

TEST_F(ContractChooser, ThePaymentEntryGetsTheContractAndPayerAndAnEmptyResultChoosesNothing) {
    ClientDataSet* receipt = dm->cds_htsk;
    // The condition 1=0 opens the table's columns without rows. The record appended next stands
    // for the caller's half-filled receipt, which the chooser completes in place.
    OpenWith(*receipt, QStringLiteral("select * from htsk where 1=0"));
    receipt->Append();
    Txshtxzf chooser;
    chooser.CallerKey = QStringLiteral("kxclnrf");
    // No contract has this number, so the choice is made on an empty list and must not accept the
    // dialog. The same chooser is then searched again and works normally.
    chooser.Edit4->setText(QStringLiteral("nothing"));
    chooser.search_spbtnClick();
    chooser.chooseContract();
    EXPECT_NE(chooser.result(), QDialog::Accepted);
    chooser.Edit4->setText(QStringLiteral("2612000001"));
    chooser.search_spbtnClick();
    chooser.chooseContract();
    EXPECT_EQ(receipt->FieldByName(QStringLiteral("htbh")).AsString().trimmed(),
              QStringLiteral("2612000001"));
    EXPECT_EQ(receipt->FieldByName(QStringLiteral("fkr")).AsString(), S("吴女士"));
    // Drops the pending receipt, so the shared dataset is not left in insert state.
    receipt->Cancel();
}
