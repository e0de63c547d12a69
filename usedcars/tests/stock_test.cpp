// The used-car stock: the stock list's tabs and cost lines, the vehicle form's checks, stock-in and
// its revocation (one transaction with the deal and the records), the cost form and the deal's cost
// sum, direct entry, the finance list and the payment form's sign table, states and line numbers.
#include "buildpaths.h"
#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "testing/formstest.h"
#include "testing/loggedintransport.h"
#include "testing/testparams.h"
#include "testing/testserver.h"
#include "usedcars/escclkc.h"
#include "usedcars/escclkcxj.h"
#include "usedcars/escclmxzk.h"
#include "usedcars/escclxx.h"
#include "usedcars/esccw.h"
#include "usedcars/esccwmx.h"
#include "usedcars/escfy.h"
#include "usedcars/escparts.h"
#include "usedcars/escsc.h"
#include "usedcars/escxsparts.h"
#include "usedcars/usedcarforms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Drives the stock, cost and finance forms through the shared datasets of dm2, then reads the
// database to see what was really stored. Forms and helpers move the same cursor, so a test has to
// place its row with standOn before it opens a dialog on it.
class UsedStock : public FormsTest {
  protected:
    // RegisterUsedCarForms adds its factories to whatever registry Forms() returns, so the test's
    // own registry has to be put in place first.
    void registerForms(FormRegistry& r) override {
        SetFormRegistry(&r);
        RegisterUsedCarForms();
    }
    // Hands out a plain pointer: the form belongs to the test, which deletes it once its checks
    // are done.
    template <class F> F* open() {
        auto* f = new F;
        f->show();
        return f;
    }
    // Sorts the trimmed values so that a comparison does not depend on the order of the rows.
    // Duplicates stay in, so the size of the list is also the row count. The walk leaves the
    // dataset past its last row.
    static QStringList column(ClientDataSet* ds, const char* field) {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName(QLatin1String(field)).AsString().trimmed();
        out.sort();
        return out;
    }
    // Stops with the cursor on the first row whose trimmed value matches. ADD_FAILURE marks the
    // test as failed without ending it, so after a miss the following steps run with the cursor
    // past the last row.
    static void standOn(ClientDataSet* ds, const char* field, const QString& value) {
        for (ds->First(); !ds->Eof(); ds->Next())
            if (ds->FieldByName(QLatin1String(field)).AsString().trimmed() == value) return;
        ADD_FAILURE() << "no row " << value.toStdString();
    }
    // Calls Edit only from the browse state, so that a row already being inserted or edited keeps
    // its pending values. Nothing is posted here; that is left to the form's own buttons.
    static void put(ClientDataSet* ds, const char* field, const QString& value) {
        if (ds->State() == dsBrowse) ds->Edit();
        ds->FieldByName(QLatin1String(field)).SetAsString(value);
    }
    QString row(const QString& sql) { return text(sql); }
    // Opens the vehicle form of the stock car from the list and runs the script on it.
    void openCar(Tesc_clkc_f* list, const char* vin, const std::function<void(TForm_esc_clxx&)>& script) {
        // The cursor picks the car, since openClick takes no argument. The script has to be queued
        // before openClick, because the modal dialog runs inside that call and is finished when it
        // returns.
        standOn(dm2->cds_esc_clkc, "dph", QLatin1String(vin));
        dialogs().expectModal(QStringLiteral("esc_clxx"), [&](QDialog& d) { script(static_cast<TForm_esc_clxx&>(d)); });
        list->openClick();
    }
    // The car that starts outside the stock: its stock row has state 0 and it has no row in
    // esc_clmxzk yet.
    static constexpr const char* kNotIn = "LSYUC85A2TK000910";
    // Packs the result of a stock-in into one text: state of the stock row, state of its deal, the
    // deal's stock-in day, number of records. "1:5:20261215:1" is a car in stock with one record,
    // "0:3::0" one still waiting with none. The coalesce is needed because a null joined with ||
    // would make the whole text null.
    QString stockState() {
        return row(QStringLiteral("select k.zt || ':' || j.zt || ':' || coalesce(j.kcrq, '') || ':' || (select count(*) "
                                  "from esc_clmxzk m where m.dph = k.dph) from esc_clkc k join esc_jy j on j.zyh = "
                                  "k.dd_zyh where k.dph = '%1'")
                       .arg(QLatin1String(kNotIn)));
    }
};

} // namespace

TEST_F(UsedStock, TheStockListFiltersItsTabsAndListsTheCostLinesOfTheCarsFound) {
    auto* list = open<Tesc_clkc_f>();
    EXPECT_FALSE(list->UploadAction->isVisible());
    // The dealer's cars taken in this month, by state.
    const QString month = QStringLiteral("select count(*) from esc_clkc where jxsh = '100001' and substr(rksj, 1, 8) "
                                         "between '20261201' and '20261217'");
    // The expected number comes from the same database by a separate query, so the test does not
    // depend on how many cars the demo data holds.
    EXPECT_EQ(list->countLabel()->text(), S("共检索到【 %1 】辆车辆信息").arg(count(month)));
    const struct {
        Tesc_clkc_f::Tab tab;
        const char* state;
        const char* demoCar;
    } tabs[] = {{Tesc_clkc_f::NotIn, "0", "LSYUC85A2TK000910"},
                {Tesc_clkc_f::InStock, "1", "LSYUC85A0TK000901"},
                {Tesc_clkc_f::Reserved, "2", "LSYUC85A9TK000912"}};
    // Two checks for each tab: the known car has to be there, and the number of rows has to equal
    // the number of cars in that state, which rules out cars of other states slipping in beside
    // it.
    for (const auto& t : tabs) {
        list->setCurrentTab(t.tab);
        const QStringList cars = column(dm2->cds_esc_clkc, "dph");
        EXPECT_TRUE(cars.contains(QLatin1String(t.demoCar))) << t.tab;
        EXPECT_EQ(cars.size(), count(month + QStringLiteral(" and zt = '%1'").arg(QLatin1String(t.state)))) << t.tab;
    }
    // The seller filter looks at the dealer's deals; the cost tab lists the lines of the cars found.
    list->SellerEdit->setText(S("陈立"));
    // SearchAction is not run here: changing the tab alone has to pick up the seller just typed.
    // The cost lines are in a dataset of the list itself, not in dm2.
    list->setCurrentTab(Tesc_clkc_f::Costs);
    EXPECT_EQ(column(list->cds_esc_fy, "fyxm"), (QStringList{S("维修费"), S("过户费用")}));
    EXPECT_EQ(list->countLabel()->text(), S("共检索到【 2 】条记录"));
    // Without the date range every car of the dealer, whatever its stock-in time.
    list->SellerEdit->clear();
    exec(QStringLiteral("update esc_clkc set rksj = '20200101090000' where dph = 'LSYUC85A1TK000907'"));
    // The car moved to 2020 now lies outside the December range, so it has to be absent while the
    // date box is checked and be counted again once the box is cleared.
    list->setCurrentTab(Tesc_clkc_f::All);
    list->SearchAction->run();
    EXPECT_FALSE(column(dm2->cds_esc_clkc, "dph").contains(QStringLiteral("LSYUC85A1TK000907")));
    list->DateCheck->setChecked(false);
    EXPECT_FALSE(list->FromDate->isEnabled());
    list->SearchAction->run();
    EXPECT_EQ(column(dm2->cds_esc_clkc, "dph").size(),
              count(QStringLiteral("select count(*) from esc_clkc where jxsh = '100001'")));
    delete list;
}

TEST_F(UsedStock, TheVehicleFormOffersStockInByStateAndChecksItsValues) {
    auto* list = open<Tesc_clkc_f>();
    // A car in stock can be taken out but not put in again, and saving is offered only after
    // editClick.
    openCar(list, "LSYUC85A0TK000901", [&](TForm_esc_clxx& f) {
        EXPECT_FALSE(f.in_btn->isEnabled());
        EXPECT_TRUE(f.out_btn->isEnabled());
        EXPECT_FALSE(f.save_btn->isEnabled());
        f.editClick();
        EXPECT_TRUE(f.save_btn->isEnabled());
        const std::pair<const char*, const char*> checks[] = {{"cm", "车名不能为空！"},
                                                              {"pl", "排量不能为空！"},
                                                              {"ys", "车辆颜色不能为空！"}};
        // The engine size is filled before the loop, so the loop has a value to put back after
        // blanking it, and the same 1.5T is looked for in the database after the save.
        put(dm2->cds_esc_clkc, "pl", QStringLiteral("1.5T"));
        // Blanks one field at a time and restores it afterwards, so that each refusal comes from
        // the field under test. A field that was empty from the start gets "x", as it would
        // otherwise keep refusing the rounds after it and the final save.
        for (const auto& [field, message] : checks) {
            const QString kept = EscText(dm2->cds_esc_clkc, field);
            put(dm2->cds_esc_clkc, field, QString());
            dialogs().expectInfo(S(message));
            f.saveClick();
            put(dm2->cds_esc_clkc, field, kept.isEmpty() ? QStringLiteral("x") : kept);
        }
        dialogs().expectAnswer(S("提示"), S("你确定要保存吗？"), true);
        dialogs().expectInfo(S("保存成功！"));
        f.saveClick();
    });
    EXPECT_EQ(row(QStringLiteral("select pl from esc_clkc where dph = 'LSYUC85A0TK000901'")), QStringLiteral("1.5T"));
    list->SearchAction->run();
    // The opposite case: with state 0 stock-in is offered and its revocation is not. The form is
    // left by reject, without a change.
    openCar(list, kNotIn, [&](TForm_esc_clxx& f) {
        EXPECT_TRUE(f.in_btn->isEnabled());
        EXPECT_FALSE(f.out_btn->isEnabled());
        f.reject();
    });
    delete list;
}

TEST_F(UsedStock, StockInTwiceLeavesOneRecordAndABadDateChangesNothing) {
    auto* list = open<Tesc_clkc_f>();
    EXPECT_EQ(stockState(), QStringLiteral("0:3::0"));
    // The date range would hide the car during the next step: the first eight characters of
    // '2026-12-1' are '2026-12-', which sort before '20261201' because '-' comes before '1'.
    list->DateCheck->setChecked(false);
    // A stock-in time that is no date.
    exec(QStringLiteral("update esc_clkc set rksj = '2026-12-1' where dph = '%1'").arg(QLatin1String(kNotIn)));
    list->SearchAction->run();
    openCar(list, kNotIn, [&](TForm_esc_clxx& f) {
        // The refusal leaves the form open, so the script has to close it itself. The state read
        // afterwards shows that neither the car, nor the deal, nor the records were touched.
        dialogs().expectInfo(S("入库日期格式错误！"));
        f.stockInClick();
        f.reject();
    });
    EXPECT_EQ(stockState(), QStringLiteral("0:3::0"));
    // A full time of fourteen digits; its first eight, 20261215, are what the deal has to show as
    // its stock-in day.
    exec(QStringLiteral("update esc_clkc set rksj = '20261215150000' where dph = '%1'").arg(QLatin1String(kNotIn)));
    // In, out and in again. Revoking puts the car back to 0 and the deal from 5 to 3 and clears
    // the day, but the record stays, hence "0:3::1". The second stock-in has to find that record
    // and end at 1, not 2.
    const struct {
        bool in;
        const char* after;
    } steps[] = {{true, "1:5:20261215:1"}, {false, "0:3::1"}, {true, "1:5:20261215:1"}};
    for (const auto& s : steps) {
        // Searches again before each step, because the form's buttons follow the state in the
        // loaded row and the step before has just changed it in the database.
        list->SearchAction->run();
        openCar(list, kNotIn, [&](TForm_esc_clxx& f) {
            dialogs().expectAnswer(S("提示"), s.in ? S("你确定要入库吗？") : S("你确定要撤销入库吗？"), true);
            dialogs().expectInfo(s.in ? S("入库成功！") : S("撤销入库成功！"));
            s.in ? f.stockInClick() : f.stockOutClick();
        });
        EXPECT_EQ(stockState(), QLatin1String(s.after));
    }
    // The record keeps the state of the first stock-in.
    EXPECT_EQ(row(QStringLiteral("select zt from esc_clmxzk where dph = '%1'").arg(QLatin1String(kNotIn))),
              QStringLiteral("1"));
    delete list;
}

TEST_F(UsedStock, TheCostFormCountsOnlyTheCurrentDealsLinesInItsCostSum) {
    // A line of an earlier deal of the same car.
    exec(QStringLiteral("insert into esc_fy (jxsh, dph, fyxm, je, rq, czy, zyh, fylb) values ('100001', "
                        "'LSYUC85A0TK000901', '%1', 5000, '20251201', '管理员', '2025120001', '代缴费')")
             .arg(S("旧车检测")));
    auto* list = open<Tesc_clkc_f>();
    standOn(dm2->cds_esc_clkc, "dph", QStringLiteral("LSYUC85A0TK000901"));
    dialogs().expectModal(QStringLiteral("esc_fyf"), [&](QDialog& d) {
        auto& f = static_cast<Tesc_fyf&>(d);
        // The form lists the cost lines of the car across its deals, so the old inspection line is
        // visible here although it must stay out of the sum checked below.
        EXPECT_EQ(column(f.Costs, "fyxm"), (QStringList{S("旧车检测"), S("维修费"), S("过户费用")}));
        EXPECT_EQ(EscText(dm2->cds_esc_jy, "cph"), S("浙A·3E901"));
        f.newClick();
        EXPECT_TRUE(f.SaveAction->isEnabled());
        // The checks in their order.
        const std::pair<const char*, const char*> checks[] = {{"fylb", "费用类别不能为空！"},
                                                              {"fyxm", "费用名称不能为空！"},
                                                              {"je", "费用金额不能为空！"},
                                                              {"rq", "日期不能为空！"}};
        // Each round expects the message for the first field still missing and then fills that
        // field, so the next addClick gets one check further. After four rounds the line is
        // complete and the addClick below the loop goes through without a message. The category is
        // entered with a trailing space on purpose; the query near the end of the test looks for
        // it.
        for (const auto& [field, message] : checks) {
            dialogs().expect(S("提示"), S(message));
            f.addClick();
            put(f.Costs, field, QLatin1String(field) == QLatin1String("fylb") ? S("销售费用 ")
                                : QLatin1String(field) == QLatin1String("je") ? QStringLiteral("200")
                                : QLatin1String(field) == QLatin1String("rq") ? QStringLiteral("20261217")
                                                                               : S("检测费"));
        }
        f.addClick();
        dialogs().expectInfo(S("修改费用成功！"));
        f.saveClick();
        // The sum is 800 for the repair, 400 for the transfer and the 200 just added. Were the
        // earlier deal's 5000 counted as well, it would be 6400.
        EXPECT_EQ(row(QStringLiteral("select fy from esc_jy where zyh = '2026120901'")), QStringLiteral("1400"));
        // Deleting a line of this deal lowers the sum; the earlier deal's line never counts.
        standOn(f.Costs, "fyxm", S("过户费用"));
        dialogs().expectAnswer(S("提示"), S("确认要删除该费用吗？"), true);
        dialogs().expectInfo(S("该费用删除成功。"));
        f.deleteClick();
        // 1400 less the 400 of the transfer line. No saveClick comes in between, so deleteClick
        // itself has to write both the deletion and the new sum.
        EXPECT_EQ(row(QStringLiteral("select fy from esc_jy where zyh = '2026120901'")), QStringLiteral("1000"));
        f.reject();
    });
    list->costClick();
    // The brackets make the trailing space of the category visible: row returns plain text, in
    // which a lost space would be hard to notice.
    EXPECT_EQ(row(QStringLiteral("select '[' || fylb || ']' from esc_fy where fyxm = '%1' and dph = 'LSYUC85A0TK000901'").arg(S("检测费"))),
              S("[销售费用 ]"));
    // Left are the earlier deal's line, the repair and the new inspection; the transfer line is
    // gone.
    EXPECT_EQ(count(QStringLiteral("select count(*) from esc_fy where dph = 'LSYUC85A0TK000901'")), 3);
    delete list;
}

TEST_F(UsedStock, ADirectEntryIsNumberedApprovedAndWaitsForStockIn) {
    auto* list = open<Tesc_clkc_f>();
    // What decides is the deal the car already has. A car whose deal is still running is refused,
    // while one that was sold and handed over may be bought again.
    const struct {
        const char* vin;
        const char* refusal; // nullptr: saved
    } cases[] = {
        {"LSYUC85A0TK000901", "该底盘号对应车辆已在仓库，不能再次购入！"}, // a deal not handed over
        {"LSYUC85A8TK000905", nullptr},                                 // sold and handed over
    };
    for (const auto& c : cases) {
        dialogs().expectModal(QStringLiteral("esc_clkc_xj_f"), [&](QDialog& d) {
            auto& f = static_cast<Tesc_clkc_xj_f&>(d);
            // The form opens on a fresh deal whose vehicle type is already filled in.
            EXPECT_EQ(EscText(dm2->cds_esc_jy, "cllb"), S("小轿车"));
            put(dm2->cds_esc_jy, "dph", QLatin1String(c.vin));
            // The missing date is reported before the car is looked up, so the first confirmClick
            // gives the same message in both cases, even for the car that will be refused.
            dialogs().expectInfo(S("库存日期不能为空！"));
            f.confirmClick();
            put(dm2->cds_esc_jy, "kcrq", QStringLiteral("20261216"));
            // After the refusal the form is still open with unsaved values, so closing it asks
            // whether to drop them. The return keeps this case from queueing the dialogs of a
            // successful save, which would not appear.
            if (c.refusal) {
                dialogs().expectInfo(S(c.refusal));
                f.confirmClick();
                dialogs().expect(S("警告信息"), S("确实要放弃修改吗？"), mbYes);
                f.close();
                return;
            }
            dialogs().expectAnswer(S("提示"), S("你确定要保存吗？"), true);
            dialogs().expectInfo(S("保存成功！"));
            f.confirmClick();
        });
        list->newClick();
    }
    // The car has its sold deal as well, so the query picks the new one by state 3. The join
    // through dd_zyh also proves that the stock row now points to the new deal. The car waits in
    // state 0, and its stock-in time is the bare day that was typed, eight digits long.
    EXPECT_EQ(row(QStringLiteral("select j.zyh || ':' || j.zt || ':' || k.zt || ':' || k.rksj from esc_jy j join "
                                 "esc_clkc k on k.dd_zyh = j.zyh where j.dph = 'LSYUC85A8TK000905' and j.zt = '3'")),
              QStringLiteral("2026120911:3:0:20261216"));
    list->SearchAction->run();
    list->setCurrentTab(Tesc_clkc_f::NotIn);
    EXPECT_TRUE(column(dm2->cds_esc_clkc, "dph").contains(QStringLiteral("LSYUC85A8TK000905")));
    // Its stock-in day reads as a day beside the stock-in times of the others.
    ClientDataSet* stock = dm2->cds_esc_clkc;
    // Returns the text the grid would show, not the stored digits. The column has to cope with two
    // lengths: 20261216 reads as a day, 20261215150000 as a day with a time.
    const auto shown = [stock](const char* vin) {
        standOn(stock, "dph", QLatin1String(vin));
        return stock->displayTextAt(stock->viewRowOfCursor(), stock->FieldByName(QStringLiteral("rksj")));
    };
    EXPECT_EQ(shown("LSYUC85A8TK000905"), QStringLiteral("2026-12-16"));
    EXPECT_EQ(shown(kNotIn), QStringLiteral("2026-12-15 15:00:00"));
    delete list;
}

TEST(UsedCarPhotos, TheSizeLimitsAcceptTheirExactSizes) {
    QTemporaryDir dir;
    // Each limit is tried at its exact size and one byte above: 51200 for the JPEG files, 2048000
    // for the bitmaps. The PNG is far larger than both and is still accepted, so neither limit
    // applies to it.
    const struct {
        const char* name;
        qint64 size;
        bool accepted;
    } cases[] = {{"a.jpg", 51200, true}, {"b.JPEG", 51201, false}, {"c.bmp", 2048000, true}, {"d.bmp", 2048001, false},
                 {"e.png", 9000000, true}};
    // This test has no form fixture, so it brings its own dialog catcher. The message boxes are
    // not scripted one by one but counted at the end.
    ScriptedDialogs dialogs;
    dialogs.setLenient(true);
    for (const auto& c : cases) {
        QFile f(dir.filePath(QLatin1String(c.name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The content is filler, not a picture, so the answer can depend only on the name and the
        // size.
        f.write(QByteArray(c.size, 'x'));
        f.close();
        // The buffer starts with old bytes so that the PNG case can show that they are cleared,
        // not just left alone.
        QByteArray jpeg("old");
        EXPECT_EQ(UsedCarPhotoOfFile(f.fileName(), &jpeg, true), c.accepted) << c.name;
        if (c.accepted && QLatin1String(c.name).endsWith(QLatin1String(".png"))) {
            EXPECT_TRUE(jpeg.isEmpty());
        }
    }
    // One box for each of the two files that are too large, and none for the accepted ones.
    EXPECT_EQ(dialogs.boxes().size(), 2);
}

TEST_F(UsedStock, ThePaymentFormRecordsEachSideBySignAndSettlesFromTheStoredState) {
    auto* list = open<Tform_esc_cw>();
    list->FromDate->setValue(QStringLiteral("20261201"));
    list->SearchAction->run();
    // The sign table: side, amount -> je, zcje, skr, fkr, the side's total.
    const struct {
        const char* side;
        const char* amount;
        const char* line; // je:zcje:skr:fkr
        const char* total;
    } cases[] = {
        {"SK", "5000", "0:5000:吴敏:管理员", "25000"},
        {"SK", "-1000", "1000:0:管理员:吴敏", "24000"},
        {"FK", "3000", "3000:0:管理员:郑女士", "13000"},
        {"FK", "-500", "0:500:郑女士:管理员", "12500"},
    };
    // The payments made here are numbered on from 5, so the first case is stored as 0000000006 and
    // the last as 0000000009.
    int number = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.side) + c.amount);
        const bool purchase = QLatin1String(c.side) == QLatin1String("SK");
        list->setCurrentTab(purchase ? Tform_esc_cw::Purchase : Tform_esc_cw::Sale);
        standOn(dm2->cds_esc_jy, "zyh", QStringLiteral("2026120903"));
        dialogs().expectModal(QStringLiteral("esc_cwmx"), [&](QDialog& d) {
            auto& f = static_cast<TForm_esc_cwmx&>(d);
            // The label is the same in both rounds of a side: recording a payment does not settle
            // anything.
            EXPECT_EQ(f.StateLabel->text(), purchase ? S("待付款") : S("未预收"));
            f.AmountEdit->setText(QLatin1String(c.amount));
            f.PayerEdit->clear();
            // The dealer's operator pays on a purchase and receives on a sale. The names are typed
            // the same way for a negative amount; swapping payer and receiver is the form's work.
            if (purchase) f.PayerEdit->setText(OperatorName);
            if (!purchase) f.ReceiverEdit->setText(OperatorName);
            f.payClick();
            f.reject();
        });
        list->paymentClick();
        const QString zyh = QStringLiteral("%1").arg(++number, 10, 10, QLatin1Char('0'));
        EXPECT_EQ(
            rows(QStringLiteral("select je, zcje, skr, fkr from escsfk where zyh = '%1'").arg(zyh), ":"),
            S(c.line));
        // The totals run on from case to case. The purchase goes from 20000 to 25000 and back to
        // 24000, the sale from 10000 to 13000 and then 12500. A negative amount lowers the total
        // although its line stores a positive figure in the other column.
        EXPECT_EQ(row(QStringLiteral("select %1 from esc_jy where zyh = '2026120903'")
                          .arg(purchase ? QStringLiteral("yfk") : QStringLiteral("yjk"))),
                  QLatin1String(c.total));
    }
    delete list;
}

// The finance states written on the backend of the parameter.
class UsedStockOnBackend : public OnBackend<UsedStock> {};

TEST_P(UsedStockOnBackend, SettlementsInvoicesAndReopeningFollowTheStoredState) {
    // The rows walk the deal forward and back: empty to 1 when the purchase is settled, 1 to 4 for
    // the sale, 4 to 5 with the invoice. Revoking the sale goes back to 1, and revoking the
    // purchase goes back to empty, even from 4 or 5. The last two rows have nothing left to revoke
    // on their side, so they are refused and the state stays.
    const struct {
        const char* zyh;
        const char* side;
        const char* stored; // cwzt before
        void (TForm_esc_cwmx::*action)();
        const char* after;
        bool refused;
    } cases[] = {
        {"2026120903", "SK", "", &TForm_esc_cwmx::settleClick, "1", false},
        {"2026120903", "FK", "1", &TForm_esc_cwmx::settleClick, "4", false},
        {"2026120903", "FK", "4", &TForm_esc_cwmx::invoiceClick, "5", false},
        {"2026120903", "FK", "5", &TForm_esc_cwmx::revokeClick, "1", false},
        {"2026120903", "SK", "1", &TForm_esc_cwmx::revokeClick, "", false},
        {"2026120903", "SK", "5", &TForm_esc_cwmx::revokeClick, "", false}, // the sale is invoiced
        {"2026120903", "SK", "4", &TForm_esc_cwmx::revokeClick, "", false}, // the sale is settled
        {"2026120903", "SK", "", &TForm_esc_cwmx::revokeClick, "", true},   // reopened meanwhile
        {"2026120903", "FK", "1", &TForm_esc_cwmx::revokeClick, "1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.side) + " " + c.stored);
        // The state is written before the list is opened, and each case opens a new list, so that
        // the form starts from this state and not from a row loaded for the case before.
        exec(QStringLiteral("update esc_jy set cwzt = '%1' where zyh = '%2'")
                 .arg(QLatin1String(c.stored), QLatin1String(c.zyh)));
        auto* list = open<Tform_esc_cw>();
        const bool purchase = QLatin1String(c.side) == QLatin1String("SK");
        list->setCurrentTab(purchase ? Tform_esc_cw::Purchase : Tform_esc_cw::Sale);
        standOn(dm2->cds_esc_jy, "zyh", QLatin1String(c.zyh));
        dialogs().expectModal(QStringLiteral("esc_cwmx"), [&](QDialog& d) {
            auto& f = static_cast<TForm_esc_cwmx&>(d);
            dialogs().answer(mbYes);
            if (c.refused) dialogs().expect(S("提示"), S("该车辆款项状态已经改变，请重新检索。"));
            (f.*c.action)();
        });
        list->paymentClick();
        // The coalesce lets a state cleared to null and one cleared to an empty text count as the
        // same.
        EXPECT_EQ(row(QStringLiteral("select coalesce(cwzt, '') from esc_jy where zyh = '%1'").arg(QLatin1String(c.zyh))),
                  QLatin1String(c.after));
        delete list;
    }
    // Another dealer's deal is only looked at.
    exec(QStringLiteral("update esc_jy set jxsh = '100002' where zyh = '2026120908'"));
    // StationKind is a global, so it is emptied again at the end; otherwise the tests that run
    // after this one would inherit the 5.
    StationKind = QStringLiteral("5");
    auto* list = open<Tform_esc_cw>();
    standOn(dm2->cds_esc_jy, "zyh", QStringLiteral("2026120908"));
    dialogs().expectModal(QStringLiteral("esc_cwmx"), [&](QDialog& d) {
        auto& f = static_cast<TForm_esc_cwmx&>(d);
        // Covers the five actions that would change the deal or its payments; opening the form has
        // to stay possible.
        for (FormAction* a : {f.PayAction, f.SettleAction, f.InvoiceAction, f.RevokeAction, f.DeleteAction})
            EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
        f.reject();
    });
    list->paymentClick();
    StationKind.clear();
    delete list;
}

// A TEST_P only defines a pattern. Without this line its tests would not run on any backend.
TARVIK_ON_EVERY_BACKEND(UsedStockOnBackend);

TEST_F(UsedStock, TheRecordListFiltersItsTabsAndTheAcquisitionFormOnlyCloses) {
    auto* list = open<Tesc_clmxzk_f>();
    EXPECT_EQ(list->countLabel()->text(),
              S("共检索到【 %1 】辆车辆信息")
                  .arg(count(QStringLiteral("select count(*) from esc_clmxzk where jxsh = '100001' and substr(rksj, 1, "
                                            "8) between '20261201' and '20261217'"))));
    list->setCurrentTab(Tesc_clmxzk_f::Sold);
    EXPECT_TRUE(column(dm2->cds_esc_clmxzk, "dph").contains(QStringLiteral("LSYUC85A8TK000905")));
    list->setCurrentTab(Tesc_clmxzk_f::Reserved);
    EXPECT_TRUE(column(dm2->cds_esc_clmxzk, "dph").isEmpty());
    delete list;
    auto* form = open<Tqzsgcl_f>();
    // These five have to do nothing noticeable: the form is still visible after them, and only
    // CloseAction hides it. Closing does not destroy the form, so the test deletes it.
    for (FormAction* a : {form->SearchAction, form->HelpAction, form->NewAction, form->OpenAction, form->DeleteAction})
        a->run();
    EXPECT_TRUE(form->isVisible());
    form->CloseAction->run();
    EXPECT_FALSE(form->isVisible());
    delete form;
}

// Stock-in through the real socket server.
class UsedStockOverSocket : public OnBackend<OverSocket<UsedStock>> {};

TEST_P(UsedStockOverSocket, AStockInFailingAtItsRecordStepChangesNothing) {
    // The trigger breaks the insert of the record and nothing else. Postgres needs a function for
    // the trigger to call, while SQLite takes the raise inside the trigger itself.
    if (GetParam() == TestBackend::Postgres) {
        exec(QStringLiteral("create function refuse_record() returns trigger language plpgsql as $$ begin raise "
                            "exception 'injected failure'; end $$"));
        exec(QStringLiteral("create trigger refuse_record before insert on esc_clmxzk for each row execute function "
                            "refuse_record()"));
    } else {
        exec(QStringLiteral("create trigger refuse_record before insert on esc_clmxzk begin select raise(abort, "
                            "'injected failure'); end"));
    }
    auto* list = open<Tesc_clkc_f>();
    openCar(list, kNotIn, [&](TForm_esc_clxx& f) {
        // Three dialogs in this order: the question, the box with the database error, and the
        // form's own message. The error box is just answered with OK, its text not being compared.
        dialogs().expectAnswer(S("提示"), S("你确定要入库吗？"), true);
        dialogs().answer(mbOk);
        dialogs().expectInfo(S("入库失败！"));
        f.stockInClick();
        EXPECT_TRUE(f.isVisible());
        f.reject();
    });
    // The same state as before the attempt: any change to the car or the deal must have been
    // rolled back together with the record that failed.
    EXPECT_EQ(stockState(), QStringLiteral("0:3::0"));
    delete list;
}

TARVIK_ON_EVERY_BACKEND(UsedStockOverSocket);

// The upload copies between two servers: the dealer's own database and the head office.
class UsedCarUpload : public OnBackend<UsedStock> {};

TEST_P(UsedCarUpload, EachTableIsReplacedByItsKeysInOneHeadOfficeTransaction) {
    // A second server with its own database plays the head office; exec and text work on the
    // dealer's side, head.exec and head.scalar on the other.
    TestServer head(TestData::Demo, GetParam());
    auto office = head.connectSocket();
    TestServer::logIn(*office);
    // The two tables are prepared differently: the deals are missing, so the upload has to insert
    // them, while the cars are there with a wrong name, so it has to replace them.
    head.exec(QStringLiteral("delete from esc_jy where jxsh = '100001'"));
    head.exec(QStringLiteral("update esc_clkc set cm = 'OLD' where jxsh = '100001'"));
    // Local values the copy must keep: an apostrophe, an empty text; the photo stays local.
    exec(QStringLiteral("update esc_jy set kh_mc = 'O''Brien', memo = '' where zyh = '2026120901'"));
    {
        // The photo is stored through the dataset as bytes. It has to be there locally, or finding
        // none at the head office would prove nothing.
        ClientDataSet* deal = dm2->cds_esc_jy;
        OpenWith(*deal, QStringLiteral("select * from esc_jy where zyh = '2026120901'"));
        deal->Edit();
        deal->FieldByName(QStringLiteral("pic")).SetValue(QByteArray::fromHex("FFD8FF01"));
        ASSERT_EQ(deal->ApplyUpdates(0), 0);
    }
    // A head-office row whose key no longer exists locally stays.
    head.exec(QStringLiteral("insert into esc_fy (jxsh, dph, fyxm, je, zyh) values ('100001', 'GONE', 'x', 1, 'z')"));
    UploadUsedCarsToHeadOffice(dm->SocketConnection1, office.get(), DealerCode);
    const auto headText = [&head](const QString& sql) { return head.scalar(sql).toString(); };
    EXPECT_EQ(headText(QStringLiteral("select count(*) from esc_jy where jxsh = '100001'")),
              text(QStringLiteral("select count(*) from esc_jy where jxsh = '100001'")));
    // Name, memo and photo length in one text. The memo has to arrive as an empty text: a null
    // would turn the whole joined value into null and fail the comparison.
    EXPECT_EQ(headText(QStringLiteral("select kh_mc || '|' || memo || '|' || coalesce(length(pic), 0) from esc_jy "
                                      "where zyh = '2026120901'")),
              QStringLiteral("O'Brien||0"));
    EXPECT_EQ(headText(QStringLiteral("select count(*) from esc_clkc where jxsh = '100001' and pic is not null")),
              QStringLiteral("0"));
    EXPECT_EQ(headText(QStringLiteral("select count(*) from esc_clkc where cm = 'OLD'")), QStringLiteral("0"));
    EXPECT_EQ(headText(QStringLiteral("select count(*) from esc_fy where dph = 'GONE'")), QStringLiteral("1"));
    // Twice gives the same rows.
    UploadUsedCarsToHeadOffice(dm->SocketConnection1, office.get(), DealerCode);
    EXPECT_EQ(headText(QStringLiteral("select count(*) from esc_jy where jxsh = '100001'")),
              text(QStringLiteral("select count(*) from esc_jy where jxsh = '100001'")));
}

TEST_P(UsedCarUpload, AnUploadFailingAtTheFourthTableKeepsThatTablesHeadOfficeRows) {
    TestServer head(TestData::Demo, GetParam());
    auto office = head.connectSocket();
    TestServer::logIn(*office);
    // Marks the local rows with NEW, so that a copied row can be told from one the head office
    // already had.
    exec(QStringLiteral("update esc_jxs_gkjdnr set gjnr = 'NEW' where jxsh = '100001'"));
    exec(QStringLiteral("update esc_jy set memo = 'NEW' where jxsh = '100001'"));
    // Counts the rows the head office holds before the upload. The count has to be the same
    // afterwards, so rows removed to make room for the new ones must come back when the inserts
    // fail.
    const QString before = head.scalar(QStringLiteral("select count(*) from esc_jxs_gkjdnr where jxsh = '100001' and "
                                                      "gjnr <> 'NEW'"))
                               .toString();
    // The fourth table's inserts fail at the head office.
    if (GetParam() == TestBackend::Postgres) {
        head.exec(QStringLiteral("create function refuse_followup() returns trigger language plpgsql as $$ begin raise "
                                 "exception 'injected failure'; end $$"));
        head.exec(QStringLiteral("create trigger refuse_followup before insert on esc_jxs_gkjdnr for each row execute "
                                 "function refuse_followup()"));
    } else {
        head.exec(QStringLiteral("create trigger refuse_followup before insert on esc_jxs_gkjdnr begin select "
                                 "raise(abort, 'injected failure'); end"));
    }
    EXPECT_THROW(UploadUsedCarsToHeadOffice(dm->SocketConnection1, office.get(), DealerCode), Error);
    // The tables before it are copied; its own rows stay as they were.
    EXPECT_EQ(head.scalar(QStringLiteral("select count(*) from esc_jy where jxsh = '100001' and memo = 'NEW'")).toInt(),
              count(QStringLiteral("select count(*) from esc_jy where jxsh = '100001'")));
    EXPECT_EQ(head.scalar(QStringLiteral("select count(*) from esc_jxs_gkjdnr where jxsh = '100001' and gjnr <> "
                                         "'NEW'"))
                  .toString(),
              before);
    // Guards the comparison above: with no rows to lose, 0 would equal 0 and the test would pass
    // without checking anything.
    EXPECT_GT(before.toInt(), 0);
}

TEST_P(UsedCarUpload, ADealerOfTenThousandDealsUploadsThemInOneRequestPerTable) {
    TestServer head(TestData::Demo, GetParam());
    auto office = head.connectSocket();
    TestServer::logIn(*office);
    // More deals than a request could carry as one statement per row; the head office holds the
    // dealer's earlier upload of half of them.
    const QString deals = QStringLiteral(
        "insert into esc_jy (jxsh, zyh, zyh1, zt, dph, kh_mc, memo) select '100001', 'U' || "
        "substr(cast(100000000 + i as varchar(20)), 2, 9), '000000', '3', 'LUPLOAD' || cast(100000000 + i as "
        "varchar(20)), 'O''Neil', '' from (with recursive n(i) as (select 1 union all select i + 1 from n where i "
        "< %1) select i from n) g");
    // Adding 100000000 pads the number: row 1 gets the key U00000001, row 10000 the key U00010000.
    // The same statement fills both sides, so the head office's 5000 keys are also found among the
    // dealer's 10000.
    exec(deals.arg(10000));
    head.exec(deals.arg(5000));
    head.exec(QStringLiteral("update esc_jy set memo = 'OLD' where zyh like 'U%'"));
    // Uploads this one table directly, as the others would add nothing to a test of size.
    UploadTableToHeadOffice(dm->SocketConnection1, office.get(), QStringLiteral("esc_jy"), DealerCode);
    // All 10000 rows have to arrive with the apostrophe and the empty memo intact. With no OLD
    // memo left either, the 5000 earlier rows were replaced, not skipped or doubled.
    EXPECT_EQ(head.scalar(QStringLiteral("select count(*) from esc_jy where zyh like 'U%' and kh_mc = 'O''Neil' and "
                                         "memo = ''"))
                  .toInt(),
              10000);
    EXPECT_EQ(head.scalar(QStringLiteral("select count(*) from esc_jy where memo = 'OLD'")).toInt(), 0);
}

TEST_P(UsedCarUpload, TheHeadOfficeTakesOnlyTheUploadTablesOfTheCallersDealer) {
    TestServer head(TestData::Demo, GetParam());
    auto office = head.connectSocket();
    TestServer::logIn(*office);
    const QString before = head.scalar(QStringLiteral("select count(*) from esc_jy")).toString();
    // Writes the document by hand instead of using the uploader, so that the dealer named at its
    // head and the dealer inside its row can differ. The return value is the procedure's answer: a
    // refusal text or, for the accepted document, "1".
    const auto upload = [&](const QString& jxsh, const QString& table, const QString& rowDealer) {
        const QString doc = QStringLiteral("{\"jxsh\": \"%1\", \"table\": \"%2\", \"columns\": [\"jxsh\", \"zyh\", "
                                           "\"dph\", \"zyh1\"], \"rows\": [[\"%3\", \"X1\", \"LX1\", \"000000\"]]}")
                                .arg(jxsh, table, rowDealer);
        return RunServerSql(office.get(), QStringLiteral("exec sp_esc_sc :doc"), {{QStringLiteral("doc"), doc}});
    };
    // A foreign dealer throughout, a foreign dealer hidden in the row under the caller's own
    // number, and the caller's own dealer with a table that is not part of the upload.
    const struct {
        const char* jxsh;
        const char* table;
        const char* rowDealer;
        const char* answer;
    } cases[] = {
        {"100002", "esc_jy", "100002", "只能上传本经销商的二手车数据。"},
        {"100001", "esc_jy", "100002", "只能上传本经销商的二手车数据。"},
        {"100001", "czyk", "100001", "不能上传表 czyk。"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(upload(QLatin1String(c.jxsh), QLatin1String(c.table), QLatin1String(c.rowDealer)),
                  S(c.answer))
            << c.jxsh << " " << c.table;
    EXPECT_EQ(head.scalar(QStringLiteral("select count(*) from esc_jy")).toString(), before);
    // The same document with acceptable values goes through, which shows that the refusals came
    // from the dealer and the table and not from its shape.
    EXPECT_EQ(upload(QStringLiteral("100001"), QStringLiteral("esc_jy"), QStringLiteral("100001")), QStringLiteral("1"));
}

TARVIK_ON_EVERY_BACKEND(UsedCarUpload);
