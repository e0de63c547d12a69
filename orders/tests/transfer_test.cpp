// Transfers between dealers on the demo database: the list of the sender and the receiver, a new
// transfer refused in its order and saved with its number, stock refusals, approval, shipping within
// the group and to another dealer, the receiver accepting two of three vehicles and then the third,
// marks kept on the client, deletion only before shipping.
#include "core/datam.h"
#include "core/datam2.h"
#include "core/queries.h"
#include "orders/dbml.h"
#include "orders/dbnr.h"
#include "orders/dbys.h"
#include "orders/tests/orderfixture.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Drives the transfer forms as a user would: a record is chosen in the list, an action is run, and
// the boxes and dialogs it opens are scripted beforehand. The forms share the data sets of dm and
// dm2, so a test can read the lines or the stock a dialog is showing while that dialog is open.
// Results are then checked in the database itself. Where a test changes the database behind the
// list, it searches again if the form should know, and leaves the search out if the form should
// act on old data.
class Transfers : public OrderListTest<Tdbmlf> {
  protected:
    // Runs before the list is made. The row's text says that the receiving dealer must exist, the
    // rule behind the refusal of dealer 999999 below.
    void beforeList() override { exec(S("insert into cssz (bh, mc, memo, bz) values ('X1', '1', '调往经销商必须存在', '0')")); }
    void SetUp() override {
        OrderListTest::SetUp();
        // The base class has set the two dates by now, so this search fills the list for the
        // December range.
        list->SearchAction->run();
    }
    // The list's actions work on the current record, so this comes before opening, shipping,
    // deleting or printing.
    void locate(const char* zyh) { ASSERT_TRUE(dm2->cds_dbbg->Locate(QStringLiteral("zyh"), S(zyh))); }
    // A double click on the status cell of the line.
    static void toggle(DataGrid* grid, const char* dph) {
        ASSERT_TRUE(dm2->cds_dbnr->Locate(QStringLiteral("dph"), S(dph)));
        // Records count from 1 and model rows from 0, so record 1 is clicked in row 0.
        emit grid->doubleClicked(grid->model()->index(dm2->cds_dbnr->RecNo() - 1, grid->modelColumnOf(S("zt"))));
    }
    void accepting(const QStringList& vins, const char* place) {
        locate("2026120003");
        // The script is registered first, because running OpenAction below does not return until
        // the dialog has closed.
        dialogs().expectModal(S("dbysf"), [this, vins, place](QDialog& dialog) {
            auto& d = static_cast<Tdbysf&>(dialog);
            EXPECT_TRUE(d.AcceptAction->isEnabled());
            for (const QString& vin : vins) {
                // The double click marks the line and also leaves it current, so the edit that
                // follows writes the place into the same vehicle.
                toggle(d.Grid, vin.toUtf8().constData());
                dm2->cds_dbnr->Edit();
                dm2->cds_dbnr->FieldByName(S("xkw")).SetAsString(S(place));
                dm2->cds_dbnr->Post();
            }
            // The question comes before the check for marks: even with no vehicle chosen it is
            // answered yes, and only then does the refusal appear.
            dialogs().expectAnswer(S("提示"), S("要对所选的车辆进行验收确认吗？"), true);
            dialogs().expectInfo(vins.isEmpty() ? S("没有选择要验收的车辆,请重新选择！") : S("该调拨单所选车辆验收成功"));
            d.AcceptAction->run();
            // After the refusal the dialog is still open and has to be closed here, or OpenAction
            // would not return.
            if (vins.isEmpty()) d.reject();
        });
        list->OpenAction->run();
        // A box that was scripted but never shown would remain pending, so this catches a message
        // that failed to appear.
        EXPECT_EQ(dialogs().pending(), 0);
    }
};

TEST_F(Transfers, ANewTransferIsRefusedInOrderThenSavedWithItsNumber) {
    EXPECT_EQ(column(dm2->cds_dbbg, "zyh"),
              (QStringList{S("2026120001"), S("2026120002"), S("2026120003"), S("2026120004")}));
    // Part of a VIN is enough: 000402 is found on a line of 2026120003, so only that transfer
    // stays in the list.
    list->VinEdit->setText(S("000402"));
    list->SearchAction->run();
    EXPECT_EQ(column(dm2->cds_dbbg, "zyh"), (QStringList{S("2026120003")}));
    list->VinEdit->clear();
    // Prepares the refusal further down, where this vehicle cannot be added because its status
    // marks it as broken.
    exec(S("update jxs_clkc set zt = '2' where dph = 'LYLE3CA26TK000201'"));
    dialogs().expectModal(S("dbnrf"), [this](QDialog& dialog) {
        auto& d = static_cast<Tdbnrf&>(dialog);
        EXPECT_EQ(d.ApplicantEdit->text(), S("管理员"));
        EXPECT_FALSE(column(dm->cds_kcgl, "dph").contains(S("LYLS5CA26TK000102"))) << "reserved: not for sale";
        // From here each save mends just the fault named before it, which fixes the order of the
        // checks: vehicles, receiver, way of transfer, own number, unknown dealer.
        dialogs().expectInfo(S("请输入调拨车辆信息."));
        d.SaveAction->run();
        d.VinEdit->setText(S("000203"));
        d.QueryAction->run();
        EXPECT_EQ(column(dm->cds_kcgl, "dph"), (QStringList{S("LYLE3CA26TK000203")}));
        EXPECT_GT(dm->cds_kcgl->FieldByName(S("kl")).AsInteger(), 0) << "days in stock";
        d.AddAction->run();
        // Adding the same stock row again is answered with a message and leaves one line, as the
        // count of 1 in the saved transfer confirms.
        dialogs().expectInfo(S("此车辆已经添加."));
        d.AddAction->run();
        d.VinEdit->setText(S("NOSUCH"));
        dialogs().expectInfo(S("找不到所需要的车辆信息。"));
        d.QueryAction->run();
        dialogs().expectInfo(S("调往经销商号不能为空."));
        d.SaveAction->run();
        type(d.ReceiverEdit, "100001");
        dialogs().expectInfo(S("请选择调拨方式."));
        d.SaveAction->run();
        d.WayBox->setCurrentText(S("公司调车"));
        dialogs().expectInfo(S("不能调拨给自己。"));
        d.SaveAction->run();
        type(d.ReceiverEdit, "999999");
        dialogs().expectInfo(S("找不到相应的调往经销商号,请核对."));
        d.SaveAction->run();
        // Approval needs a saved transfer, so it is refused here although vehicle and way are
        // already filled in.
        dialogs().expectInfo(S("该调拨单还未保存，不能审核。"));
        d.ApproveAction->run();
        type(d.ReceiverEdit, "100002");
        // Return in the receiver field looks up the dealer's name, which is saved with the
        // transfer as jxsjc.
        emit d.ReceiverEdit->returnPressed();
        EXPECT_EQ(d.ReceiverNameEdit->text(), S("远澜城西店"));
        // The blank at the end belongs to the message; the expected text has to match it.
        dialogs().expectInfo(S("调拨信息保存成功。 "));
        d.SaveAction->run();
    });
    list->NewAction->run();
    EXPECT_EQ(dialogs().pending(), 0);
    // The demo data ends at 2026120004, so the new transfer gets 2026120005, with status "0" and
    // one vehicle counted.
    EXPECT_EQ(text(S("select zt || '|' || cast(cls as varchar(4)) || '|' || yjxsh || '|' || jxsh || '|' || jxsjc || '|' || "
                     "sqsj from dbml where zyh = '2026120005'")),
              S("0|1|100001|100002|远澜城西店|20261217100000"));
    EXPECT_EQ(count(S("select count(*) from dbnr where zyh = '2026120005' and dph = 'LYLE3CA26TK000203'")), 1);
    EXPECT_TRUE(column(dm2->cds_dbbg, "zyh").contains(S("2026120005"))) << "searched again";

    // An open transfer shows every stock vehicle; reserved and broken ones are refused.
    locate("2026120001");
    dialogs().expectModal(S("dbnrf"), [this](QDialog& dialog) {
        auto& d = static_cast<Tdbnrf&>(dialog);
        ASSERT_TRUE(dm->cds_kcgl->Locate(QStringLiteral("dph"), S("LYLS5CA26TK000102")));
        dialogs().expectInfo(S("该车辆已经被预订."));
        d.AddAction->run();
        ASSERT_TRUE(dm->cds_kcgl->Locate(QStringLiteral("dph"), S("LYLE3CA26TK000201")));
        dialogs().expectInfo(S("该车辆是故障车，正在送修."));
        d.AddAction->run();
        ASSERT_TRUE(dm->cds_kcgl->Locate(QStringLiteral("dph"), S("LYLS5CA26TK000104")));
        d.AddAction->run(); // in transit: may go
        // One line was there before; of three attempts only the vehicle in transit was added,
        // making 2.
        EXPECT_EQ(dm2->cds_dbnr->RecordCount(), 2);
        // Approving also saves: the added line reaches the database without a separate save, and
        // cls becomes 2 along with status "1".
        dialogs().expectAnswer(S("提示"), S("是否要对该调拨单进行审核？"), true);
        dialogs().expectInfo(S("调拨信息保存成功。 "));
        d.ApproveAction->run();
    });
    list->OpenAction->run();
    EXPECT_EQ(text(S("select zt || '|' || shr || '|' || cast(cls as varchar(4)) from dbml where zyh = '2026120001'")),
              S("1|管理员|2"));
}

TEST_F(Transfers, ShippingDeletionAndTheSendersView) {
    // The transfer's delivery note with the dealer's data.
    ASSERT_TRUE(installReport("dbckd.rmf"));
    locate("2026120003");
    list->PrintAction->run();
    // Printing loads the transfer's lines and the dealer's record for the template, so both data
    // sets are filled afterwards.
    EXPECT_EQ(column(dm2->cds_dbnr, "dph").size(), 3);
    EXPECT_EQ(dm->cds_dwgk->FieldByName(S("jxsmc")).AsString().trimmed(), S("远澜示范汽车销售服务有限公司"));
    locate("2026120001");
    dialogs().expectInfo(S("该调拨单还未审核。"));
    list->ShipAction->run();
    locate("2026120002");
    // The box has three ways out: yes ships within the group, no ships to another dealer, and
    // cancel leaves the status at "1".
    dialogs().expect(S("调拨单发运"), S("发运给本集团选是，发运给其它经销商选否,请选择！"), mbCancel);
    list->ShipAction->run();
    EXPECT_EQ(text(S("select zt from dbml where zyh = '2026120002'")), S("1"));
    // The office moved it on meanwhile: within the group it ships only while approved.
    exec(S("update dbml set zt = '0' where zyh = '2026120002'"));
    // The list was not searched again and still shows the transfer as approved, so the question
    // appears and only the write finds the status "0".
    dialogs().expect(S("调拨单发运"), S("发运给本集团选是，发运给其它经销商选否,请选择！"), mbYes);
    dialogs().expectInfo(S("发运操作失败。"));
    list->ShipAction->run();
    exec(S("update dbml set zt = '1' where zyh = '2026120002'"));
    dialogs().expect(S("调拨单发运"), S("发运给本集团选是，发运给其它经销商选否,请选择！"), mbYes);
    dialogs().expectInfo(S("发运操作成功。"));
    list->ShipAction->run();
    EXPECT_EQ(text(S("select zt from dbml where zyh = '2026120002'")), S("2"));
    locate("2026120002");
    dialogs().expectInfo(S("该调拨单已经发运。"));
    list->ShipAction->run();
    // To another dealer through the server.
    exec(S("update dbml set zt = '1' where zyh = '2026120001'"));
    // The status was changed directly in the database; without a new search the list would still
    // hold the one read before.
    list->SearchAction->run();
    locate("2026120001");
    dialogs().expect(S("调拨单发运"), S("发运给本集团选是，发运给其它经销商选否,请选择！"), mbNo);
    dialogs().expectInfo(S("发运操作成功。"));
    list->ShipAction->run();
    EXPECT_EQ(text(S("select zt from dbml where zyh = '2026120001'")), S("2"));
    // The receiver's transfer: 发运 does nothing, and the server ships no other dealer's transfer;
    // the sender's shipped one opens without 验收.
    locate("2026120003");
    list->ShipAction->run();
    exec(S("update dbml set zt = '1' where zyh = '2026120003'"));
    // Called past the form, with the status set to "1" beforehand, so the refusal is about whose
    // transfer it is and not about its state.
    EXPECT_ANY_THROW(ExecuteWith(*dm->cds_tmp, S("exec wx_dbfy '2026120003'")));
    EXPECT_EQ(text(S("select zt from dbml where zyh = '2026120003'")), S("1"));
    exec(S("update dbml set zt = '2' where zyh = '2026120003'"));
    locate("2026120002");
    dialogs().expectModal(S("dbysf"), [this](QDialog& dialog) {
        EXPECT_FALSE(static_cast<Tdbysf&>(dialog).AcceptAction->isEnabled());
        dialog.reject();
    });
    list->OpenAction->run();
    // Deletion: shipped ones stay; an approved one goes with its lines.
    dialogs().expectInfo(S("该调拨单已经发运,不能删除."));
    // The current record is still 2026120002, which was shipped above.
    list->DeleteAction->run();
    exec(S("update dbml set zt = '1' where zyh = '2026120002'"));
    list->SearchAction->run();
    locate("2026120002");
    dialogs().expectAnswer(S("提示"), S("确认要删除该调拨单吗？"), true);
    list->DeleteAction->run();
    // Header and lines are added up, so 0 means that neither is left.
    EXPECT_EQ(count(S("select count(*) from dbml where zyh = '2026120002'")) +
                  count(S("select count(*) from dbnr where zyh = '2026120002'")),
              0);
    EXPECT_FALSE(column(dm2->cds_dbbg, "zyh").contains(S("2026120002")));
}

TEST_F(Transfers, TheReceiverAcceptsTwoOfThreeAndThenTheThird) {
    accepting({}, "");
    // Marks chosen and left: nothing of them reaches the server.
    locate("2026120003");
    dialogs().expectModal(S("dbysf"), [this](QDialog& dialog) {
        toggle(static_cast<Tdbysf&>(dialog).Grid, "LYLS5CA26TK000401");
        // In the order of the VINs: 403 of the E3 first.
        EXPECT_EQ(column(dm2->cds_dbnr, "zt"), (QStringList{S("0"), S("2"), S("0")}));
        dialog.reject();
    });
    list->OpenAction->run();
    // The mark lived in the client's data set only; leaving the dialog dropped it and every line
    // is still at "0" on the server.
    EXPECT_EQ(count(S("select count(*) from dbnr where zyh = '2026120003' and zt <> '0'")), 0);

    accepting({S("LYLS5CA26TK000401"), S("LYLE3CA26TK000403")}, "D-01");
    // Two of three accepted: the count is 2 and the transfer stays at "2", so it can be opened for
    // acceptance again.
    EXPECT_EQ(text(S("select zt || '|' || cast(yss as varchar(4)) from dbml where zyh = '2026120003'")), S("2|2"));
    EXPECT_EQ(text(S("select rtrim(jxsh) || '|' || kw || '|' || ysr from jxs_clkc where dph = 'LYLS5CA26TK000401'")),
              S("100001|D-01|管理员"));
    // The vehicle left unmarked still belongs to the sender, 100002, while the marked one above is
    // now in stock at 100001.
    EXPECT_EQ(text(S("select rtrim(jxsh) from jxs_clkc where dph = 'LYLS5CA26TK000402'")), S("100002"));
    accepting({S("LYLS5CA26TK000402")}, "D-02");
    // The last vehicle brings the count to 3 of 3, and only now does the transfer reach "3" and
    // carry the accepting person.
    EXPECT_EQ(text(S("select zt || '|' || cast(yss as varchar(4)) || '|' || ysr from dbml where zyh = '2026120003'")),
              S("3|3|管理员"));
    EXPECT_EQ(text(S("select rtrim(jxsh) || '|' || kw from clmxzk where dph = 'LYLS5CA26TK000402'")), S("100001|D-02"));
}

} // namespace
