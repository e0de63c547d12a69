/*
 * Drives the three ways a vehicle gets onto a contract: choosing one, putting a stock vehicle on a
 * confirmed contract, and exchanging it after invoicing. Each test queues the dialogs it expects
 * before it calls the routine, because the picker opens inside that call. The picker's only result
 * is a chassis or material number, from which the routine looks up the rest. Results are then
 * checked in the open contract row, in the fake editor host and, for the two routines that store,
 * in the contract and stock tables on the server.
 */
#include "contracts/htvehicle.h"
#include "contracts/tests/calcfixture.h"
#include "core/dispatch.h"
#include "core/sharedroutines.h"
#include "platform/data/errors.h"
#include "pricing/pzjg.h"
#include "stock/kcf.h"

#include <QDateTime>
#include <QDialog>
#include <gtest/gtest.h>

namespace tarvik::testing {
namespace {

const char* const kFreeCar = "LYLS5CA26TK000103";    // 待售, S5 旗舰型 星河灰
const char* const kTransitCar = "LYLS5CA26TK000104"; // 在途, S5 旗舰型 珍珠白
const char* const kBookedCar = "LYLS5CA26TK000102";  // booked by the confirmed demo contract

// What the stock picker was handed when it opened.
struct PickerSeen {
    QString callerName, statusFilter, materialNo;
    bool materialReadOnly = false;
    QStringList listed; // chassis numbers the caller had loaded into cds_kc
};

class VehicleChoiceTest : public ContractCalcTest {
  protected:
    void SetUp() override {
        ContractCalcTest::SetUp();
        // The registry is handed over by address and is a member of this fixture, so TearDown has
        // to take it back before the fixture is destroyed.
        SetFormRegistry(&registry_);
        // The stock picker stands in as a plain dialog (one test uses the real one).
        registry_.add(QStringLiteral("Tkcf"), [] {
            auto* d = new QDialog;
            d->setObjectName(QStringLiteral("Tkcf"));
            return d;
        });
        registry_.add(QStringLiteral("Tpzjgf"), [] { return new Tpzjgf; });
    }
    void TearDown() override {
        SetFormRegistry(nullptr);
        ContractCalcTest::TearDown();
    }

    // The next stock picker: records what it was given and writes the chassis number (none: closed
    // without a choice) into the contract row, as the picker does.
    void pickStock(const char* chassis, PickerSeen* seen = nullptr) {
        // The handler runs later, when the dialog opens, so whatever seen points to must live
        // until the tested call returns.
        dialogs().expectModal(QStringLiteral("Tkcf"), [chassis, seen](QDialog& d) {
            EXPECT_EQ(qvariant_cast<QObject*>(d.property("TargetDataSet")), dm->cds_xsht);
            if (seen) {
                seen->callerName = d.property("CallerMode").toString();
                seen->statusFilter = d.property("ExtraCondition").toString();
                seen->materialNo = d.property("MaterialNo").toString();
                seen->materialReadOnly = d.property("MaterialNoReadOnly").toBool();
                // The list is filled only where the caller has opened cds_kc before showing the
                // picker, as the tests that put or exchange a vehicle expect.
                if (dm->cds_kc->Active())
                    for (dm->cds_kc->First(); !dm->cds_kc->Eof(); dm->cds_kc->Next())
                        seen->listed << dm->cds_kc->FieldByName(QStringLiteral("dph")).AsString().trimmed();
            }
            if (chassis) {
                // After a setField the row may already be in edit state, so Edit is called only
                // from browse.
                if (dm->cds_xsht->State() == dsBrowse) dm->cds_xsht->Edit();
                dm->cds_xsht->FieldByName(QStringLiteral("dph")).SetAsString(QString::fromLatin1(chassis));
                d.accept();
            } else {
                // The contract row keeps the chassis number it had, and the calling routine goes
                // on with that.
                d.reject();
            }
        });
    }
    // The next price-list picker: a double-click on the row of the material number.
    void pickPrice(const char* materialNo) {
        dialogs().expectModal(QStringLiteral("tarvik::Tpzjgf"), [materialNo](QDialog& d) {
            auto& picker = static_cast<Tpzjgf&>(d);
            EXPECT_EQ(picker.CallerForm, QStringLiteral("xshtxjf"));
            // The price list is narrowed to one row, so the double-click has just this one to
            // take.
            OpenWith(*dm->cds_pzjg, QStringLiteral("select * from pzjg where wlh = :wlh"),
                     {{QStringLiteral("wlh"), QString::fromLatin1(materialNo)}});
            picker.GridDblClick();
        });
    }
    // Builds a time in the form of clsdsj from the server's clock, not the workstation's, moved by
    // the given number of seconds.
    QString serverStamp(int secondsLater = 0) {
        QString date, time;
        GetServerDate(&date, &time);
        return QDateTime::fromString(date + time, QStringLiteral("yyyyMMddhhmmss"))
            .addSecs(secondsLater)
            .toString(QStringLiteral("yyyyMMddhhmmss"));
    }
    // Reads the stock row on the server. A null column comes back as an empty string, so released
    // fields can be compared with QString().
    QString stock(const char* chassis, const char* field) {
        return scalar(QStringLiteral("select %1 from jxs_clkc where dph = '%2'")
                          .arg(QLatin1String(field), QLatin1String(chassis)))
            .toString()
            .trimmed();
    }
    // The stored contract, in contrast to text, which reads the open dataset.
    QString stored(const char* htbh, const char* field) {
        return scalar(QStringLiteral("select %1 from xsht where htbh = '%2'")
                          .arg(QLatin1String(field), QLatin1String(htbh)))
            .toString()
            .trimmed();
    }
    int decorationLines() const { return xszs_->RecordCount(); }

    FormRegistry registry_;
    FakeEditorHost host_;
};

// ------------------------------------------------------------------ 选择

TEST_F(VehicleChoiceTest, OrderedVehicleComesFromThePriceList) {
    ContractDataSets ds = openContract(kOpenContract);
    // An ordered vehicle has no chassis yet, so the old number must be gone after the choice.
    setField("dph", S("旧底盘"));
    setField("yhje", 1000.0);
    pickPrice("YLS5015TAT26QJXGRY");
    ASSERT_TRUE(ChooseContractVehicle(host_, ds));
    EXPECT_EQ(text("wlh"), S("YLS5015TAT26QJXGRY"));
    EXPECT_EQ(text("clys"), S("星河灰"));
    EXPECT_EQ(text("xh"), S("S5 1.5T 自动旗舰型"));
    EXPECT_EQ(text("pzlx"), S("旗舰型"));
    EXPECT_EQ(text("pp"), S("远澜"));
    EXPECT_EQ(text("dph"), QString());
    EXPECT_DOUBLE_EQ(number("ck"), 159800);
    EXPECT_DOUBLE_EQ(host_.PriceListPrice, 159800);
    // The list price 159800 less the discount of 1000 set above.
    EXPECT_DOUBLE_EQ(number("ygck"), 158800); // recalculated
    EXPECT_EQ(host_.focused, QStringList{QStringLiteral("dph")});
}

TEST_F(VehicleChoiceTest, OrderedVehicleOfAnotherBusinessTypeKeepsItsPrice) {
    ContractDataSets ds = openContract(kOpenContract);
    setField("ywlx", S("装潢"));
    setField("ck", 1.0);
    pickPrice("YLS5015TAT26QJXGRY");
    ASSERT_TRUE(ChooseContractVehicle(host_, ds));
    // With business type 装潢 the vehicle data may change but not the price: ck keeps its 1, and the
    // host is given no list price.
    EXPECT_DOUBLE_EQ(number("ck"), 1);
    EXPECT_DOUBLE_EQ(host_.PriceListPrice, 0);
}

TEST_F(VehicleChoiceTest, UnknownMaterialNumberChangesNothing) {
    ContractDataSets ds = openContract(kOpenContract);
    setField("wlh", QStringLiteral("NO-SUCH-WLH"));
    // Closing the picker does not end the call: the material number already on the contract is
    // looked up, and this one is unknown.
    dialogs().expectModal(QStringLiteral("tarvik::Tpzjgf"), [](QDialog& d) { d.reject(); });
    dialogs().expectInfo(S("没有找到该物料号的相关信息。"));
    EXPECT_FALSE(ChooseContractVehicle(host_, ds));
    EXPECT_EQ(text("xh"), S("S5 1.5T 自动旗舰型"));
    // A failed choice sends the focus to htbh, a successful order to dph.
    EXPECT_EQ(host_.focused, QStringList{QStringLiteral("htbh")});
}

TEST_F(VehicleChoiceTest, StockVehicleWithOptionsAccessoriesAndInterest) {
    // An interest rate of 5 percent: on the purchase price of 143000 it gives the 7150 expected in
    // lxcb.
    exec(S("insert into b_lxcb (jxsh, lxcb) values ('100001', 5)"));
    // Four catalogue options for four cases: ZS01 has a blank dealer and counts for this one too,
    // ZS02 is the dealer's own, ZS03 is not listed on the vehicle, and ZS04 is listed but belongs
    // to another dealer.
    exec(S(
        "insert into b_zscl (jxsh, zsdm, mc, xsj) values ('', 'ZS01', '导航', 3000), "
        "('100001', 'ZS02', '天窗', 5000), ('100001', 'ZS03', '尾翼', 700), ('100002', 'ZS04', '别家', 1)"));
    exec(S("update jxs_clkc set xzj = 'ZS01,ZS02,ZS04', xzf = 8000, ghdw = '远澜汽车', jyf = 20, tcf = 30 "
           "where dph = 'LYLS5CA26TK000103'"));
    exec(S("insert into kcclzs (dph, zsdm, jxsh, fgsh, mc, dj, sl, zkj, xsj, gss, zdxsj, lb) values "
           "('LYLS5CA26TK000103', 'JP01', '100001', '', '贴膜', 400, 1, 900, 1000, 2, 800, '赠送')"));
    ContractDataSets ds = openContract(kOpenContract);
    // A line that was there before the choice; it must survive it.
    addLine(*xszs_, {{"sl", 1.0}, {"zkj", 100.0}, {"xsj", 100.0}, {"lb", S("购买")}, {"mc", S("脚垫")}});
    host_.source = S("现车");
    PickerSeen seen;
    pickStock(kFreeCar, &seen);
    ASSERT_TRUE(ChooseContractVehicle(host_, ds));

    EXPECT_EQ(seen.callerName, QStringLiteral("xshtxjf"));
    // The condition starts with "and", so it can only be appended to an existing where clause.
    EXPECT_EQ(seen.statusFilter, QStringLiteral(" and zt='0'"));
    EXPECT_EQ(seen.materialNo, QString()); // the administrator may choose any vehicle
    EXPECT_EQ(text("dph"), S(kFreeCar));
    EXPECT_EQ(text("wlh"), S("YLS5015TAT26QJXGRY"));
    EXPECT_EQ(text("clys"), S("星河灰"));
    EXPECT_EQ(text("fdjh"), S("E15T26000103"));
    EXPECT_EQ(text("hgzh"), S("WCA26K000103"));
    EXPECT_EQ(text("ghdw"), S("远澜汽车"));
    EXPECT_DOUBLE_EQ(number("ck"), 159800);
    EXPECT_DOUBLE_EQ(number("jj"), 143000);
    EXPECT_DOUBLE_EQ(number("lxcb"), 7150);
    EXPECT_DOUBLE_EQ(number("xzf"), 8000);
    EXPECT_DOUBLE_EQ(host_.PriceListPrice, 159800);
    // Both options of the catalogue that the vehicle lists, then the fitted accessory.
    EXPECT_EQ(decorationLines(), 4);
    ASSERT_TRUE(xszs_->Locate(QStringLiteral("zsdm"), QStringLiteral("ZS02")));
    // An option is taken at its full catalogue price: zkj equals the xsj of 5000.
    EXPECT_DOUBLE_EQ(xszs_->FieldByName(QStringLiteral("zkj")).AsFloat(), 5000);
    EXPECT_EQ(xszs_->FieldByName(QStringLiteral("lb")).AsString(), S("购买"));
    EXPECT_EQ(xszs_->FieldByName(QStringLiteral("dph")).AsString(), S(kFreeCar));
    EXPECT_EQ(xszs_->FieldByName(QStringLiteral("jxsh")).AsString(), S("100001"));
    ASSERT_TRUE(xszs_->Locate(QStringLiteral("zsdm"), QStringLiteral("JP01")));
    EXPECT_EQ(xszs_->FieldByName(QStringLiteral("lb")).AsString(), S("赠送"));
    EXPECT_DOUBLE_EQ(xszs_->FieldByName(QStringLiteral("gss")).AsFloat(), 2);
    // The options' sum replaces the decoration total, whatever other lines there are.
    EXPECT_DOUBLE_EQ(number("zsf"), 8000);
    EXPECT_DOUBLE_EQ(number("zsfhj"), 8000);
    // Equal to the list price, so the 8000 for options is not added on top.
    EXPECT_DOUBLE_EQ(number("ygck"), 159800);
}

TEST_F(VehicleChoiceTest, TheStockPickerHandsItsChoiceToTheContract) {
    registry_.add(QStringLiteral("Tkcf"), [] { return new Tkcf; });
    ContractDataSets ds = openContract(kOpenContract);
    host_.source = S("现车");
    dialogs().expectModal(QStringLiteral("tarvik::Tkcf"), [](QDialog& d) {
        auto& picker = static_cast<Tkcf&>(d);
        // The search fills cds_kc under the caller's condition; before it there is nothing to
        // locate.
        picker.search_btnClick();
        ASSERT_TRUE(dm->cds_kc->Locate(QStringLiteral("dph"), S(kFreeCar)));
        // This Locate has to fail and leave the free vehicle current, because the double-click
        // below takes the current row.
        EXPECT_FALSE(dm->cds_kc->Locate(QStringLiteral("dph"), S(kTransitCar))); // 现车 only
        picker.GridDblClick();
    });
    ASSERT_TRUE(ChooseContractVehicle(host_, ds));
    EXPECT_EQ(text("dph"), S(kFreeCar));
    EXPECT_DOUBLE_EQ(number("ck"), 159800);
}

TEST_F(VehicleChoiceTest, UnlockTimeAfterNowHidesTheVehicle) {
    ContractDataSets ds = openContract(kOpenContract);
    host_.source = S("现车");
    exec(QStringLiteral("update jxs_clkc set clsdsj = '%1' where dph = 'LYLS5CA26TK000103'")
             .arg(serverStamp(1)));
    pickStock(kFreeCar);
    dialogs().expectInfo(S("没有找到相关车辆信息。"));
    EXPECT_FALSE(ChooseContractVehicle(host_, ds));
    EXPECT_EQ(host_.focused, QStringList{QStringLiteral("htbh")});

    // The lock ends at the stamped second itself: one second ahead hides the vehicle, a time equal
    // to now does not.
    exec(QStringLiteral("update jxs_clkc set clsdsj = '%1' where dph = 'LYLS5CA26TK000103'")
             .arg(serverStamp(0)));
    pickStock(kFreeCar);
    EXPECT_TRUE(ChooseContractVehicle(host_, ds));
}

TEST_F(VehicleChoiceTest, InTransitChoosesOnlyVehiclesInTransitWithoutTheirAccessories) {
    // The vehicle in transit does have an accessory on record, so the count of 0 below shows that
    // it is skipped and not merely absent.
    exec(S("insert into kcclzs (dph, zsdm, jxsh, mc, sl, zkj, xsj, lb) values "
           "('LYLS5CA26TK000104', 'JP01', '100001', '贴膜', 1, 900, 1000, '购买')"));
    ContractDataSets ds = openContract(kOpenContract);
    host_.source = S("在途");
    PickerSeen seen;
    pickStock(kTransitCar, &seen);
    ASSERT_TRUE(ChooseContractVehicle(host_, ds));
    EXPECT_EQ(seen.statusFilter, QStringLiteral(" and zt='3'"));
    EXPECT_EQ(text("dph"), S(kTransitCar));
    EXPECT_EQ(decorationLines(), 0);

    // A vehicle for sale is not in transit.
    pickStock(kFreeCar);
    dialogs().expectInfo(S("没有找到相关车辆信息。"));
    EXPECT_FALSE(ChooseContractVehicle(host_, ds));
}

TEST_F(VehicleChoiceTest, PositionLimitsMakeTheOperatorTheDiscountGiver) {
    // Model and colour are blank, so the limit of 2000 applies to the whole series for the
    // operator's position.
    exec(QStringLiteral(
             "insert into yhje (jxsh, zw, cx, xh, ys, je) values ('100001', '%1', '%2', '', '', 2000)")
             .arg(OperatorPosition, S("远澜S5")));
    ContractDataSets ds = openContract(kOpenContract);
    host_.source = S("现车");
    pickStock(kFreeCar);
    ASSERT_TRUE(ChooseContractVehicle(host_, ds));
    EXPECT_EQ(text("yhr"), OperatorName);
    EXPECT_DOUBLE_EQ(number("yhje"), 2000);
    EXPECT_DOUBLE_EQ(host_.SeriesDiscountLimit, 2000);
    // The full limit is entered as the discount: 159800 less 2000.
    EXPECT_DOUBLE_EQ(number("ygck"), 157800);
}

// ------------------------------------------------------------------ 选车

TEST_F(VehicleChoiceTest, PutOnAConfirmedContractWithoutVehicleReleasesNothing) {
    // The contract is made a confirmed one that has no vehicle yet, and the vehicle in transit is
    // made free. Its material number is the one on the contract.
    exec(S("update xsht set zt = '1' where htbh = '2612000003'"));
    exec(S("update jxs_clkc set zt = '0' where dph = 'LYLS5CA26TK000104'"));
    ContractDataSets ds = openContract(kOpenContract);
    PickerSeen seen;
    pickStock(kTransitCar, &seen);
    ASSERT_TRUE(PutStockVehicleOnContract(host_, ds));

    EXPECT_EQ(seen.statusFilter, QString());
    EXPECT_EQ(seen.materialNo, S("YLS5015TAT26QJXWHT"));
    EXPECT_TRUE(seen.materialReadOnly); // no free search for this dealer
    // The other free vehicle is the grey one with a different material number, so it is not
    // offered.
    EXPECT_EQ(seen.listed, QStringList{S(kTransitCar)});
    EXPECT_EQ(stored(kOpenContract, "dph"), S(kTransitCar));
    EXPECT_EQ(stored(kOpenContract, "gclx"), S("现车"));
    EXPECT_EQ(stock(kTransitCar, "zt"), QStringLiteral("1"));
    EXPECT_EQ(stock(kTransitCar, "xsy"), S("张伟"));
    EXPECT_EQ(stock(kBookedCar, "zt"), QStringLiteral("1")); // nobody else's vehicle was touched
    // The contract is stored on the server, so the editor has to be told to open it again, once.
    EXPECT_EQ(host_.reopened, 1);
    EXPECT_EQ(dm->cds_xsht->RecordCount(), 1);
    EXPECT_EQ(text("dph"), S(kTransitCar));
}

TEST_F(VehicleChoiceTest, PutAnotherVehicleReleasesTheFormerOne) {
    // Both vehicles get the material number of the contract, so that the lock on the second is the
    // one thing that can keep it off the list.
    exec(S("update jxs_clkc set wlh = 'YLS5015TAT26HHXBLK' where dph = 'LYLS5CA26TK000103'"));
    exec(QStringLiteral("update jxs_clkc set wlh = 'YLS5015TAT26HHXBLK', zt = '0', clsdsj = '%1' "
                        "where dph = 'LYLS5CA26TK000104'")
             .arg(serverStamp(1)));
    ContractDataSets ds = openContract(kConfirmedContract);
    PickerSeen seen;
    pickStock(kFreeCar, &seen);
    ASSERT_TRUE(PutStockVehicleOnContract(host_, ds));
    EXPECT_EQ(seen.listed, QStringList{S(kFreeCar)}); // the locked vehicle is not offered
    EXPECT_EQ(stored(kConfirmedContract, "dph"), S(kFreeCar));
    EXPECT_EQ(stock(kFreeCar, "zt"), QStringLiteral("1"));
    EXPECT_EQ(stock(kFreeCar, "yhmc"), S("郑先生"));
    // The former vehicle goes back to status 0 and loses its salesperson, so it can be sold again.
    EXPECT_EQ(stock(kBookedCar, "zt"), QStringLiteral("0"));
    EXPECT_EQ(stock(kBookedCar, "xsy"), QString());
}

// Two workstations read the same free vehicle; the first books it, the second's store is refused
// by the server and its contract keeps the vehicle it had.
TEST_F(VehicleChoiceTest, OfTwoWorkstationsPuttingOneVehicleOnlyTheFirstGetsIt) {
    exec(S("update xsht set zt = '1' where htbh = '2612000003'"));
    ContractDataSets ds = openContract(kOpenContract);
    pickStock(kFreeCar);
    ASSERT_TRUE(PutStockVehicleOnContract(host_, ds));
    EXPECT_EQ(stock(kFreeCar, "yhmc"), S("钱女士"));

    // A query with a dataset of its own plays the second workstation, calling the procedure
    // directly as if its picker had still shown the vehicle as free.
    PrivateQuery late;
    try {
        ExecuteWith(
            late.ds(),
            QStringLiteral("exec wx_htxc :htbh, :qdph, 159800, 'a', 'b', 'c', 'd', 'e', 'f', :dph, 'g'"),
            {{QStringLiteral("htbh"), S(kConfirmedContract)},
             {QStringLiteral("qdph"), S(kBookedCar)},
             {QStringLiteral("dph"), S(kFreeCar)}});
        // Reached only if the server accepted the second booking. The try block is used because
        // the message of the error is checked as well.
        ADD_FAILURE() << "the second booking was not refused";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), S("该车辆已建立销售合同，请选择其它车辆。"));
    }
    // The refused call must leave no half-done change: the contract keeps its old vehicle, that
    // vehicle stays booked, and the first customer keeps the new one.
    EXPECT_EQ(stored(kConfirmedContract, "dph"), S(kBookedCar));
    EXPECT_EQ(stock(kBookedCar, "zt"), QStringLiteral("1"));
    EXPECT_EQ(stock(kFreeCar, "yhmc"), S("钱女士"));
}

TEST_F(VehicleChoiceTest, PutRefusedOnceInvoicedOrWhenTheVehicleIsGone) {
    ContractDataSets ds = openContract(kConfirmedContract);
    // Set in the open row only and not stored. The refusal comes before any picker opens, so none
    // is queued here.
    setField("zt", QStringLiteral("2"));
    dialogs().expectInfo(S("所选车辆已经开票,不能选车."));
    EXPECT_FALSE(PutStockVehicleOnContract(host_, ds));
    // Drops the unsaved status 2, so the next attempt starts from the confirmed contract again.
    dm->cds_xsht->Cancel();

    pickStock(nullptr); // closed: the contract's own (booked) vehicle is no free one
    dialogs().expectInfo(S("没有找到相关车辆信息。"));
    EXPECT_FALSE(PutStockVehicleOnContract(host_, ds));
    EXPECT_EQ(stock(kBookedCar, "zt"), QStringLiteral("1"));
}

// ------------------------------------------------------------------ 换车

TEST_F(VehicleChoiceTest, ExchangeOnlyForInvoicedContracts) {
    ContractDataSets ds = openContract(kConfirmedContract);
    dialogs().expectInfo(S("还未开票重新选车就可以。"));
    EXPECT_FALSE(ExchangeContractVehicle(host_, ds));
    // Exchange is open to status 2 alone: 1 is too early and 3 is past the inspection. The
    // contract has to be opened again, since the dataset does not see a change made on the server.
    exec(S("update xsht set zt = '3' where htbh = '2612000002'"));
    ds = openContract(kConfirmedContract);
    dialogs().expectInfo(S("已经通过PDI检查不允许再换车。"));
    EXPECT_FALSE(ExchangeContractVehicle(host_, ds));
}

TEST_F(VehicleChoiceTest, ExchangeReturnsTheContractToConfirmedAndFreesTheFormerVehicle) {
    exec(S("update xsht set zt = '2' where htbh = '2612000002'"));
    // Gives the free vehicle the material number of the contract; without that it would not be
    // listed.
    exec(S("update jxs_clkc set wlh = 'YLS5015TAT26HHXBLK' where dph = 'LYLS5CA26TK000103'"));
    ContractDataSets ds = openContract(kConfirmedContract);
    PickerSeen seen;
    pickStock(kFreeCar, &seen);
    dialogs().expectInfo(S("所换车辆信息保存成功。"));
    ASSERT_TRUE(ExchangeContractVehicle(host_, ds));
    EXPECT_EQ(seen.listed, QStringList{S(kFreeCar)});
    // The host keeps the chassis number that was on the contract before the exchange.
    EXPECT_EQ(host_.OriginalChassisNo, S(kBookedCar));
    // The exchange takes the contract back from invoiced, 2, to confirmed, 1.
    EXPECT_EQ(stored(kConfirmedContract, "zt"), QStringLiteral("1"));
    EXPECT_EQ(stored(kConfirmedContract, "dph"), S(kFreeCar));
    EXPECT_EQ(stored(kConfirmedContract, "clys"), S("星河灰"));
    EXPECT_EQ(stock(kBookedCar, "zt"), QStringLiteral("0"));
    EXPECT_EQ(stock(kBookedCar, "yhmc"), QString());
    EXPECT_EQ(stock(kFreeCar, "zt"), QStringLiteral("1"));
    EXPECT_EQ(stock(kFreeCar, "xsy"), S("张伟"));
    // The stock row takes over the signing date and the salesperson of the contract.
    EXPECT_EQ(stock(kFreeCar, "qyrq"), QStringLiteral("20261212"));
    EXPECT_EQ(text("zt"), QStringLiteral("1")); // the dataset shows the stored contract
}

TEST_F(VehicleChoiceTest, ExchangeWhoseStockUpdateFailsLeavesContractAndStockUnchanged) {
    exec(S("update xsht set zt = '2' where htbh = '2612000002'"));
    // The trigger aborts updates of the chosen vehicle's row alone, so the exchange fails partway
    // and whatever else it wrote has to be undone.
    exec(S("create trigger no_booking before update on jxs_clkc when new.dph = 'LYLS5CA26TK000103' "
           "begin select raise(abort, '库存行已锁定'); end"));
    ContractDataSets ds = openContract(kConfirmedContract);
    pickStock(kFreeCar);
    // Further messages may appear besides the expected one, so unannounced dialogs are tolerated
    // and the texts are searched afterwards.
    dialogs().setLenient(true);
    EXPECT_FALSE(ExchangeContractVehicle(host_, ds));
    EXPECT_TRUE(dialogs().texts().contains(S("库存更新失败！  ")))
        << dialogs().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(stored(kConfirmedContract, "zt"), QStringLiteral("2"));
    EXPECT_EQ(stored(kConfirmedContract, "dph"), S(kBookedCar));
    EXPECT_EQ(stock(kBookedCar, "zt"), QStringLiteral("1"));
    EXPECT_EQ(stock(kFreeCar, "zt"), QStringLiteral("0"));
    // The picker had already written the new chassis number into this row, so the dataset must
    // have been set back too.
    EXPECT_EQ(text("dph"), S(kBookedCar));
}

} // namespace
} // namespace tarvik::testing
