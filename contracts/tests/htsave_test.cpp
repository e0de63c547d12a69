// Saving a contract on the demo database: the checks in their order with their texts, the number,
// the vehicle reserved in stock and a changed vehicle released, all in one server transaction, the
// discount limits, confirmation with and without the approval flow and revocation.
#include "contracts/htsave.h"
#include "contracts/tests/contractfixture.h"
#include "contracts/xsht.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/pubsales.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"

#include <QAction>
#include <atomic>
#include <functional>
#include <thread>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// One attempt to save: who gives the discount, how much, and the refusal expected.
struct DiscountCase {
    const char* giver;
    const char* discount;
    const char* message; // empty: saved
};

class ContractSave : public ContractTest {
  protected:
    // A new contract with this giver and discount, saved through the editor's button; its vehicle
    // is free again afterwards for the next case.
    void saveWithDiscount(const DiscountCase& c) {
        // Each refusal shows two boxes, the reason and then the general failure; a success shows
        // one. The vehicle is freed on both sides, in its stock row and in the stored contract,
        // but the contract row itself stays, so a test can count afterwards how many cases were
        // saved.
        SCOPED_TRACE(c.discount);
        openNewComplete();
        set("yhr", S(c.giver));
        set("yhje", S(c.discount));
        if (*c.message) {
            dialogs().expectInfo(S(c.message));
            dialogs().expectInfo(S("订单信息保存失败。"));
        } else {
            dialogs().expectInfo(S("订单信息保存成功。"));
        }
        form->save_btn->run();
        EXPECT_EQ(dialogs().pending(), 0);
        // A refused contract is still being edited; without the Cancel it would carry over into
        // the next case.
        if (*c.message) dm->cds_xsht->Cancel();
        client().server().exec(S("update jxs_clkc set zt = '0' where dph = '%1'").arg(S(kFreeVehicle)));
        client().server().exec(S("update xsht set dph = '' where yhmc = '孙先生'"));
    }
    // Reads one column of a vehicle's stock row straight from the database, so the expectations
    // see what was really written and not what the editor holds.
    QString stock(const char* column, const char* dph) {
        return text(
            S("select %1 from jxs_clkc where dph = '%2'").arg(QLatin1String(column), QLatin1String(dph)));
    }
    int contracts() { return scalar(QStringLiteral("select count(*) from xsht")).toInt(); }
};

// One field spoiled in an otherwise complete contract, and the text that must answer it. The sale
// kind comes last with a default, so only the row that needs an order sale names it.
struct CheckCase {
    const char* name;
    std::function<void(ContractTest&)> change;
    const char* message;
    QString saleKind = QStringLiteral("zjxs");
};

// Goes through the editor's button, so both the text of the check and the editor's reaction to a
// refusal are covered.
TEST_F(ContractSave, EveryCheckRefusesWithItsTextAndWritesNothing) {
    using T = ContractTest;
    // Builds the change for a row. The closure keeps only pointers to string literals, which live
    // as long as the program, so it can outlast this call.
    auto setTo = [](const char* field, const char* value) {
        return [field, value](T& t) { t.ContractTest::set(field, S(value)); };
    };
    // Empty and unusable values have their own texts: an empty price is refused differently from a
    // price of 0, and a missing date differently from 20241345, whose month 13 and day 45 do not
    // exist. The date 20240518 is one day after the 20240517 on which these tests run, the
    // smallest step into the future.
    const CheckCase cases[] = {
        {"prospect of an order sale", setTo("gkjdh", ""), "客户接待编号不能为空。", QStringLiteral("ddxs")},
        {"no signing date", setTo("qyrq", ""), "签约日期不能为空。"},
        {"not a date", setTo("qyrq", "20241345"), "签约日期输入有误，请重新输入！  "},
        {"tomorrow", setTo("qyrq", "20240518"), " 签约日期不能大于今天，请重新输入！  "},
        {"salesperson", setTo("xsy", ""), "销售员不能为空。"},
        {"customer", setTo("yhmc", ""), "客户名称不能为空。"},
        {"contact", setTo("lxr", ""), "联系人不能为空。"},
        {"mobile", setTo("lxrdh", ""), "联系手机不能为空。"},
        {"payment method", setTo("fkfs", ""), "请选择付款方式。"},
        {"sales type", setTo("xslx", ""), "请选择销售类型。"},
        {"business type", setTo("ywlx", ""), "请选择业务类型。"},
        {"insurer", setTo("cbgs", ""), "承保公司不能为空，请核对。"},
        {"insurance payment", setTo("bxfkfs", ""), "保险付款类型不能为空，请核对。"},
        {"zero premiums collected", [](T& t) { t.ContractTest::set("ylf", QStringLiteral("0")); },
         "保费为零，请选择保险付款类型为【自付】。"},
        {"guarantee company", [](T& t) { t.ContractTest::set("fkfs", S("公司按揭")); },
         "按揭单位不能为空，请核对。"},
        {"bank", [](T& t) { t.ContractTest::set("fkfs", S("银行按揭")); }, "按揭银行不能为空，请核对。"},
        {"address", setTo("dz", ""), "地址不能为空。"},
        {"identity number", setTo("sfzh", ""), "身份证号不能为空。"},
        {"material number", setTo("wlh", ""), "选择车辆信息。"},
        {"vehicle price", setTo("ck", ""), "车款不能为空。"},
        {"vehicle price zero", setTo("ck", "0"), "车款金额为0，请核对。"},
        {"below the lowest price", setTo("ygck", "140000"), "预算价格不能低于限价。"},
        {"compulsory premium",
         [](T& t) {
             // The payment is switched to self-paid along with the emptied premium. Left as
             // collected, the contract would run into the check for zero premiums, which asks for
             // just that switch, and the compulsory premium would not be the reason shown.
             t.ContractTest::set("ylf", QString());
             t.ContractTest::set("bxfkfs", S("自付"));
         },
         "交强险不能为空，请核对。"},
        {"information source", setTo("xxly", ""), "信息来源不能为空，请核对。"},
    };
    // Counted once before the loop and compared after it, so a single row written by any of the
    // refused cases would show.
    const int before = contracts();
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from a complete contract, so the spoiled field is the only reason
        // for a refusal.
        openNewComplete(c.saleKind);
        c.change(*this);
        dialogs().expectInfo(S(c.message));
        dialogs().expectInfo(S("订单信息保存失败。"));
        form->save_btn->run();
        EXPECT_EQ(dialogs().pending(), 0);
        // A refusal must leave the editor open with the user's input. Only then does the test
        // discard the record, to give the next case a clean start.
        EXPECT_TRUE(form->isVisible());
        dm->cds_xsht->Cancel();
    }
    EXPECT_EQ(contracts(), before);
    EXPECT_EQ(stock("zt", kFreeVehicle), QStringLiteral("0"));
}

// The checks that belong to a site or a dealer, in their place among the others.
TEST_F(ContractSave, SiteAndDealerChecksRefuseWithTheirTexts) {
    // A case under a given site and dealer. An empty message means the check has to pass.
    struct SiteCase {
        const char* name;
        const char* site;
        const char* dealer; // the logged-in dealer number while the case runs
        std::vector<std::pair<const char*, const char*>> fields;
        const char* message;
    };
    // The first three rows fill two of the fields clsyd, xstj and gcyt and leave out the third,
    // whose text must then appear. The telephone and e-mail rows work the same way in pairs. The
    // last row empties such fields at another site and passes, so the demands belong to the site
    // and not to contracts in general.
    const SiteCase cases[] = {
        {"usage place",
         "Pellaton一分公司",
         "100001",
         {{"xstj", "展厅"}, {"gcyt", "家用"}},
         "请选择车辆使用地。"},
        {"sales channel",
         "Pellaton一分公司",
         "100001",
         {{"clsyd", "本地"}, {"gcyt", "家用"}},
         "请选择销售途径。"},
        {"vehicle usage",
         "Pellaton一分公司",
         "100001",
         {{"clsyd", "本地"}, {"xstj", "展厅"}},
         "请选择车辆用途。"},
        // Before the business type, which it does not need.
        {"no business type: no usage place asked",
         "Pellaton一分公司",
         "100001",
         {{"ywlx", ""}},
         "请选择业务类型。"},
        {"insurer without premiums",
         "Varnholt",
         "ZODU",
         {{"ylf", "0"}, {"bxfkfs", "自付"}, {"cbgs", ""}},
         "承保公司不能为空，请核对。"},
        {"telephone", "Varnholt", "ZOBE", {{"dh", ""}, {"email", "a@b.cn"}}, "客户电话不能为空，请核对。"},
        {"e-mail", "Varnholt", "ZOBE", {{"dh", "0571-1"}, {"email", ""}}, "EMAIL不能为空，请核对。"},
        {"another site asks none of them", "Caldrow", "ZOBE", {{"dh", ""}, {"email", ""}, {"clsyd", ""}}, ""},
    };
    const QString dealer = DealerCode;
    for (const SiteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The contract is opened under the normal settings; site and dealer change only
        // afterwards, so they affect the check and not how the editor fills the record.
        openNewComplete();
        SiteCompanyName = S(c.site);
        for (const auto& [field, value] : c.fields)
            set(field, S(value));
        DealerCode = S(c.dealer);
        const bool refused = *c.message != '\0';
        if (refused) dialogs().expectInfo(S(c.message));
        // The check is called directly, without the save button, so only its own text appears and
        // the general failure message is not expected. In the passing case no box is expected at
        // all.
        EXPECT_EQ(CheckContract(dm->cds_xsht, ContractSaveContext{}), !refused);
        EXPECT_EQ(dialogs().pending(), 0);
        // The dealer number goes back inside the loop, because the next case opens its contract as
        // the usual dealer.
        DealerCode = dealer;
        SiteCompanyName.clear();
        dm->cds_xsht->Cancel();
    }
}

// The limit depends on dealer, position and car series together. It is compared only when the
// giver is the contract's own salesperson.
TEST_F(ContractSave, ThePositionLimitOfTheSeriesBindsTheSalespersonWhoGivesTheDiscount) {
    client().server().exec(S("insert into yhje (jxsh, zw, cx, je) values ('100001', '%1', '远澜S5', 1800)")
                               .arg(OperatorPosition));
    // The amounts sit on both sides of the boundary: 1800.01 is refused and exactly 1800 is saved,
    // so the limit itself is still allowed.
    const DiscountCase cases[] = {
        {"", "1000", "优惠人不能为空，请核对。"},
        {"管理员", "1800.01", "管理员车系优惠额度已超出。"},
        {"李娜", "5000", ""}, // another giver is not bound by the salesperson's limit
        {"管理员", "1800", ""},
    };
    for (const DiscountCase& c : cases) {
        saveWithDiscount(c);
        // The salesperson's own discount was measured against the series limit, and it is kept.
        EXPECT_DOUBLE_EQ(form->SeriesDiscountLimit, S(c.giver) == S("管理员") ? 1800 : 0);
    }
    // The two saved cases are the 5000 by the other giver and the 1800 by the salesperson; the two
    // refused ones must have left no row.
    EXPECT_EQ(scalar(S("select count(*) from xsht where yhmc = '孙先生'")).toInt(), 2);
}

// Several fields are empty at once, yet only one reason is shown per attempt. Filling the first of
// them moves the answer on to the next in order, the signing date, while the salesperson, customer
// and address are still empty.
TEST_F(ContractSave, TheFirstFailingCheckIsTheOneShown) {
    openNewComplete(QStringLiteral("ddxs"));
    for (const char* f : {"gkjdh", "qyrq", "xsy", "yhmc", "dz"})
        set(f, QString());
    dialogs().expectInfo(S("客户接待编号不能为空。"));
    dialogs().expectInfo(S("订单信息保存失败。"));
    // The same editor is used for both attempts, so a refused save must leave it ready for
    // another.
    form->save_btn->run();
    set("gkjdh", QStringLiteral("G261200001"));
    dialogs().expectInfo(S("签约日期不能为空。"));
    dialogs().expectInfo(S("订单信息保存失败。"));
    form->save_btn->run();
    EXPECT_EQ(dialogs().pending(), 0);
}

// Follows one contract through a first save, a second save and a successor, reading the database
// after each.
TEST_F(ContractSave, ANewContractGetsItsNumberReservesItsVehicleAndKeepsTheNumber) {
    openNewComplete();
    const QString htbh = saveExpectingSuccess();
    EXPECT_FALSE(form->isVisible());
    // Ten characters are the four of year and month followed by a six-digit sequence. The number
    // is built into the queries below, so the test stops here if it has another length.
    ASSERT_EQ(htbh.size(), 10);
    EXPECT_TRUE(htbh.startsWith(QStringLiteral("2405"))) << qPrintable(htbh); // yymm of the server date
    const QString where = S(" from xsht where htbh = '%1'").arg(htbh);
    EXPECT_EQ(text(S("select zt") + where), QStringLiteral("0"));
    EXPECT_EQ(text(S("select tjzt") + where), QStringLiteral("0"));
    EXPECT_EQ(text(S("select ypqrzt") + where), QStringLiteral("0"));
    EXPECT_EQ(text(S("select cwzt") + where), QStringLiteral("1")) << "not yet pre-received";
    EXPECT_EQ(text(S("select gclx") + where), S("现车"));
    EXPECT_EQ(text(S("select jxsh") + where), QStringLiteral("100001"));
    EXPECT_DOUBLE_EQ(scalar(S("select qkje") + where).toDouble(), 160750);
    EXPECT_FALSE(text(S("select UpdateRQ") + where).isEmpty());
    // Reserving does more than set the state: the stock row also takes over the salesperson,
    // customer and signing date of the contract.
    EXPECT_EQ(stock("zt", kFreeVehicle), QStringLiteral("1"));
    EXPECT_EQ(stock("xsy", kFreeVehicle), S("管理员"));
    EXPECT_EQ(stock("yhmc", kFreeVehicle), S("孙先生"));
    EXPECT_EQ(stock("qyrq", kFreeVehicle), QStringLiteral("20240517"));

    // Saved again, it keeps its number and its vehicle.
    openStored(htbh);
    set("memo", S("第二次保存"));
    dialogs().expectInfo(S("订单信息保存成功。"));
    form->save_btn->run();
    // The row is found by its new memo and must carry the old number; together with the count of
    // one below, this shows that the second save updated the contract and did not insert another.
    EXPECT_EQ(text(S("select htbh from xsht where memo = '第二次保存'")), htbh);
    EXPECT_EQ(scalar(S("select count(*) from xsht where yhmc = '孙先生'")).toInt(), 1);
    EXPECT_EQ(stock("zt", kFreeVehicle), QStringLiteral("1"));

    // A second new contract gets the next number.
    openNewComplete();
    set("dph", S(kSecondVehicle));
    set("yhmc", S("孙先生"));
    // The second contract takes the other vehicle because the first is still reserved, and the
    // same customer so that one query finds both contracts.
    dialogs().expectInfo(S("订单信息保存成功。"));
    form->save_btn->run();
    // Numbers of equal length sort as text in their numeric order, so max() gives the latest.
    // After 2405000001, for example, it must be 2405000002: saving the first contract again used
    // up no number.
    EXPECT_EQ(text(S("select max(htbh) from xsht where yhmc = '孙先生'")).toLongLong(),
              htbh.toLongLong() + 1);
}

// One save has to touch two stock rows, giving back the old vehicle and taking the new one.
TEST_F(ContractSave, AChangedVehicleIsReleasedAndTheNewOneReservedInOneSave) {
    openNewComplete();
    const QString htbh = saveExpectingSuccess();
    openStored(htbh);
    // Opening notes the chassis number as stored. Once dph is overwritten, the record's current
    // value no longer names the vehicle to be released.
    EXPECT_EQ(form->OriginalChassisNo, S(kFreeVehicle));
    set("dph", S(kSecondVehicle));
    dialogs().expectInfo(S("订单信息保存成功。"));
    form->save_btn->run();
    // A release on change also empties salesperson, customer and date, unlike a revocation, which
    // keeps them in the stock row.
    EXPECT_EQ(stock("zt", kFreeVehicle), QStringLiteral("0"));
    EXPECT_EQ(stock("xsy", kFreeVehicle), QString());
    EXPECT_EQ(stock("yhmc", kFreeVehicle), QString());
    EXPECT_EQ(stock("qyrq", kFreeVehicle), QString());
    EXPECT_EQ(stock("zt", kSecondVehicle), QStringLiteral("1"));
    EXPECT_EQ(stock("yhmc", kSecondVehicle), S("孙先生"));
}

// The business type is written to the stock row while its state stays 0, so the vehicle is marked
// and still free for a real sale.
TEST_F(ContractSave, AVirtualContractMarksItsVehicleAndNeverReservesIt) {
    openNewComplete();
    set("ywlx", S("虚拟"));
    saveExpectingSuccess();
    EXPECT_EQ(stock("ywlx", kFreeVehicle), S("虚拟"));
    EXPECT_EQ(stock("zt", kFreeVehicle), QStringLiteral("0"));
}

TEST_F(ContractSave, ADecorationContractNeedsNoVehicleAndAShortIdentityNumberOnlyWarns) {
    openNewComplete();
    set("ywlx", S("装潢"));
    // Six of these, from the address to the information source, are refused when empty in a
    // vehicle sale, as the table of checks above shows. Here they are emptied together with the
    // chassis number, and the save still succeeds.
    for (const char* f : {"dz", "sfzh", "wlh", "ck", "ylf", "xxly", "dph"})
        set(f, QString());
    set("bxfkfs", S("自付"));
    saveExpectingSuccess();
    EXPECT_EQ(scalar(S("select count(*) from xsht where ywlx = '装潢' and yhmc = '孙先生'")).toInt(), 1);

    // Back to a vehicle sale, where an empty identity number is refused but one of unusual length
    // is not: the notice comes first, the success after it, and the number is stored as typed.
    openNewComplete();
    set("sfzh", QStringLiteral("33010219900101123")); // 17 characters
    dialogs().expectInfo(S("请注意：身份证号非15位或18位。"));
    dialogs().expectInfo(S("订单信息保存成功。"));
    form->save_btn->run();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(scalar(S("select count(*) from xsht where sfzh = '33010219900101123'")).toInt(), 1);
}

// Two limits work side by side, one for a single car and one for the salesperson's month.
TEST_F(ContractSave, DiscountLimitsApplyWhenTheSalespersonGivesTheDiscount) {
    client().server().exec(S("insert into jxs_cssz (jxsh, fgsh, bh, mc) values ('100001', '', 'yhje', '1')"));
    // An earlier contract of the same salesperson and month, with 4500 already given. It is what
    // the monthly sum starts from.
    client().server().exec(S("insert into xsht (htbh, jxsh, xsy, zt, kprq, yhje) values ('2405000050', "
                             "'100001', '管理员', '2', '20240510', 4500)"));
    CarDiscountLimit = 3000;
    MonthDiscountLimit = 6000;
    // 3500 exceeds the 3000 for one car, and although 4500 + 3500 = 8000 also breaks the month,
    // the car limit answers first. 2000 passes the car limit but makes 6500, over 6000. The last
    // 1000 makes 5500 and is saved; had the manager's 3500 counted too, the sum would be 9000 and
    // refused.
    const DiscountCase cases[] = {
        {"", "1000", "优惠人不能为空，请核对。"},
        {"管理员", "3500", "管理员单车优惠额度已超出。"},
        {"管理员", "2000", "管理员月度优惠额度已超出。"},
        {"李娜", "3500", ""}, // a manager giving the discount is not limited
        {"管理员", "1000", ""},
    };
    for (const DiscountCase& c : cases)
        saveWithDiscount(c);
    EXPECT_EQ(scalar(S("select count(*) from xsht where yhmc = '孙先生'")).toInt(), 2);
}

// The failure is placed in the stock row, a different table from the contract and its lines, so
// the test shows whether the parts of a save stand or fall together.
TEST_F(ContractSave, AFailingStockUpdateLeavesContractLinesAndStockUnchanged) {
    // The stock row refuses every change.
    client().server().exec(S("create trigger stock_locked before update on jxs_clkc "
                             "begin select raise(abort, '库存被锁定'); end"));
    const int before = contracts();
    const int lines = scalar(QStringLiteral("select count(*) from xszs")).toInt();
    openNewComplete();
    // A decoration line is added so that the save covers a detail table as well as the contract.
    dm->cds_xszs->Append();
    dm->cds_xszs->FieldByName(QStringLiteral("mc")).SetAsString(S("脚垫"));
    dm->cds_xszs->FieldByName(QStringLiteral("sl")).SetAsFloat(1);
    dm->cds_xszs->FieldByName(QStringLiteral("zkj")).SetAsFloat(200);
    dm->cds_xszs->FieldByName(QStringLiteral("xsj")).SetAsFloat(200);
    dm->cds_xszs->FieldByName(QStringLiteral("lb")).SetAsString(S("购买"));
    dm->cds_xszs->Post();
    // The refusal from the database is reported as an error box, unlike the texts of the checks,
    // and the general failure message follows it.
    dialogs().expectError(S(kStockUpdateFailed));
    dialogs().expectInfo(S("订单信息保存失败。"));
    form->save_btn->run();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(contracts(), before);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from xszs")).toInt(), lines);
    EXPECT_EQ(stock("zt", kFreeVehicle), QStringLiteral("0"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_GT(dm->cds_xsht->ChangeCount(), 0) << "the contract stays in the editor with its changes";

    // Once the stock takes changes again, the same contract saves with its line.
    client().server().exec(S("drop trigger stock_locked"));
    // Nothing is entered again: the changes kept after the failure are enough for the retry to
    // write everything.
    saveExpectingSuccess();
    EXPECT_EQ(contracts(), before + 1);
    // The line must have received the number of its contract; with an empty one it would belong to
    // none.
    EXPECT_EQ(scalar(S("select count(*) from xszs where mc = '脚垫' and htbh <> ''")).toInt(), 1);
    EXPECT_EQ(stock("zt", kFreeVehicle), QStringLiteral("1"));
}

// A new contract on a vehicle, over its own socket connection.
struct Workstation {
    // The dataset below holds a plain pointer to this connection. Members are destroyed in reverse
    // order, so declaring the connection first lets it outlive the dataset.
    std::unique_ptr<AppServerConnection> connection;
    ClientDataSet contract{QStringLiteral("cds_xsht")};
    // Builds the contract without the editor: the number is supplied by the caller, so none is
    // drawn, and the editor's checks play no part.
    Workstation(TestServer& server, const QString& htbh, const QString& customer) {
        connection = server.connectSocket();
        TestServer::logIn(*connection);
        contract.SetRemoteServer(connection.get());
        contract.SetProviderName(QStringLiteral("dsp_xsht"));
        // The condition 1=0 fetches the columns without any row, which gives an empty dataset
        // ready for the append.
        OpenWith(contract, QStringLiteral("select * from xsht where 1=0"));
        contract.Append();
        const std::pair<const char*, QString> values[] = {{"htbh", htbh},
                                                          {"jxsh", QStringLiteral("100001")},
                                                          {"zt", QStringLiteral("0")},
                                                          {"ywlx", S("新车销售")},
                                                          {"dph", S(kFreeVehicle)},
                                                          {"xsy", S("张伟")},
                                                          {"yhmc", customer},
                                                          {"qyrq", QStringLiteral("20240517")}};
        for (const auto& v : values)
            contract.FieldByName(QString::fromLatin1(v.first)).SetAsString(v.second);
        // Post only completes the row locally. It reaches the server when the document is stored,
        // which lets a test decide the moment.
        contract.Post();
    }
    // Only the contract is passed, with no detail datasets. The result points into this object, so
    // the workstation must live as long as the document is in use.
    ContractDataSets doc() { return ContractDataSets{&contract, nullptr, nullptr, nullptr}; }
};

// The loser is told that the vehicle is taken, and its contract must not be stored either. Both
// orders of reading and writing are tried.
TEST_F(ContractSave, TwoWorkstationsReservingOneVehicleOnlyOneGetsIt) {
    TestServer& server = client().server();
    // One after the other: the second sees the reservation.
    {
        Workstation a(server, QStringLiteral("2405900001"), S("甲"));
        Workstation b(server, QStringLiteral("2405900002"), S("乙"));
        EXPECT_EQ(StoreContractDocument(a.doc(), QString()), StoreOutcome::Stored);
        EXPECT_EQ(StoreContractDocument(b.doc(), QString()), StoreOutcome::VehicleTaken);
    }
    EXPECT_EQ(stock("yhmc", kFreeVehicle), S("甲"));
    EXPECT_EQ(scalar(S("select count(*) from xsht where htbh = '2405900002'")).toInt(), 0);

    // Both read the free vehicle before either writes: the later write finds the row changed and
    // writes nothing at all.
    server.exec(S("delete from xsht where htbh = '2405900001'"));
    server.exec(S("update jxs_clkc set zt = '0', xsy = '', yhmc = '', qyrq = '' where dph = '%1'")
                    .arg(S(kFreeVehicle)));
    Workstation c(server, QStringLiteral("2405900003"), S("丙"));
    Workstation d(server, QStringLiteral("2405900004"), S("丁"));
    // Storing is split into its two steps here, so both can read before either writes. That fixes
    // the order of the race without threads, and the outcome is the same in each run.
    ContractStore first(c.doc(), QString()), second(d.doc(), QString());
    ASSERT_EQ(first.prepare(), StoreOutcome::Stored);
    // The second preparation also succeeds, because the first has not written yet. Only the commit
    // can discover the conflict.
    ASSERT_EQ(second.prepare(), StoreOutcome::Stored);
    EXPECT_EQ(first.commit(), StoreOutcome::Stored);
    EXPECT_EQ(second.commit(), StoreOutcome::VehicleTaken);
    EXPECT_EQ(stock("yhmc", kFreeVehicle), S("丙"));
    EXPECT_EQ(scalar(S("select count(*) from xsht where htbh in ('2405900003', '2405900004')")).toInt(), 1);
    EXPECT_GT(d.contract.ChangeCount(), 0) << "the refused contract keeps its changes";
}

// Two workstations save at the same moment, each over its own socket connection from its own
// thread: exactly one gets the vehicle, the other's contract is not written at all.
TEST_F(ContractSave, TwoWorkstationsSavingAtOnceOverTheSocketServerExactlyOneWins) {
    TestServer& server = client().server();
    server.net(); // the listener runs before the workstations connect
    // Who gets there first is left to chance, so several rounds give different interleavings an
    // opportunity to occur.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        // The round is padded to three digits, so round 2 gives 24059002A and 24059002B, different
        // for each side and each round.
        const QString a = QStringLiteral("24059%1A").arg(round, 3, 10, QLatin1Char('0'));
        const QString b = QStringLiteral("24059%1B").arg(round, 3, 10, QLatin1Char('0'));
        std::atomic<int> ready{0};
        // The starting value is neither of the two outcomes expected below, so a run that set
        // nothing would fail the counts.
        StoreOutcome outA = StoreOutcome::Rejected, outB = StoreOutcome::Rejected;
        auto run = [&](const QString& htbh, const QString& customer, StoreOutcome& out) {
            Workstation w(server, htbh, customer);
            ++ready;
            // Each thread waits until the other has connected and filled its contract too;
            // otherwise the slower set-up could let one finish before the other begins.
            while (ready < 2)
                std::this_thread::yield();
            out = StoreContractDocument(w.doc(), QString());
        };
        std::thread ta([&] { run(a, S("甲"), outA); });
        std::thread tb([&] { run(b, S("乙"), outB); });
        // The outcomes are plain variables written by the threads; they may be read only after
        // both joins.
        ta.join();
        tb.join();
        // Counting both outcomes rules out a loser that failed for some other reason, since that
        // would satisfy the first line but not the second.
        EXPECT_EQ(int(outA == StoreOutcome::Stored) + int(outB == StoreOutcome::Stored), 1);
        EXPECT_EQ(int(outA == StoreOutcome::VehicleTaken) + int(outB == StoreOutcome::VehicleTaken), 1);
        const QString winner = outA == StoreOutcome::Stored ? S("甲") : S("乙");
        EXPECT_EQ(stock("zt", kFreeVehicle), QStringLiteral("1"));
        EXPECT_EQ(stock("yhmc", kFreeVehicle), winner);
        EXPECT_EQ(scalar(S("select count(*) from xsht where htbh in ('%1', '%2')").arg(a, b)).toInt(), 1);
        // Contract and reservation are both removed, so the next round starts again with a free
        // vehicle.
        server.exec(S("delete from xsht where htbh in ('%1', '%2')").arg(a, b));
        server.exec(S("update jxs_clkc set zt = '0', xsy = '', yhmc = '', qyrq = '' where dph = '%1'")
                        .arg(S(kFreeVehicle)));
    }
}

// Contract numbers drawn by two workstations at once over the socket server never repeat.
TEST_F(ContractSave, NumbersDrawnAtOnceByTwoWorkstationsAreDistinct) {
    TestServer& server = client().server();
    server.net(); // the listener runs before the workstations connect
    constexpr int kEach = 20;
    // Each thread fills its own list, so the lists need no lock; they are joined only after both
    // threads have ended.
    QStringList drawn[2];
    std::atomic<int> ready{0};
    auto run = [&](QStringList& out) {
        auto connection = server.connectSocket();
        TestServer::logIn(*connection);
        ++ready;
        while (ready < 2)
            std::this_thread::yield();
        for (int i = 0; i < kEach; ++i) {
            // The number is drawn by the server procedure, whose first cell is the result. The
            // call goes over the thread's own connection, so the draws of both sides meet only at
            // the server.
            const DataPacket p = connection->getRecords(
                QStringLiteral("dsp_tmp"), QStringLiteral("exec sp_get_longzyh 'xsht', '2405'"), {});
            out << p.rows.value(0).value(0).toString().trimmed();
        }
    };
    std::thread ta([&] { run(drawn[0]); });
    std::thread tb([&] { run(drawn[1]); });
    ta.join();
    tb.join();
    QStringList all = drawn[0] + drawn[1];
    // The lists always reach this length, since a number is appended for each draw, even an empty
    // one. The length check in the loop catches that.
    ASSERT_EQ(all.size(), 2 * kEach);
    for (const QString& n : all) {
        EXPECT_EQ(n.size(), 10) << qPrintable(n);
        EXPECT_TRUE(n.startsWith(QStringLiteral("2405"))) << qPrintable(n);
    }
    all.removeDuplicates();
    // All 40 must remain after duplicates are removed, whether a repeat came within one
    // workstation or between the two.
    EXPECT_EQ(all.size(), 2 * kEach) << "a number was drawn twice";
}

// The same conflict as between the workstations, met through the save button: the user sees the
// reason, then the general failure, and no contract is written.
TEST_F(ContractSave, TheEditorRefusesAVehicleAnotherContractHolds) {
    openNewComplete();
    set("dph", QStringLiteral("LYLS5CA26TK000102")); // reserved by the demo's confirmed contract
    dialogs().expectInfo(S(kVehicleTakenMessage));
    dialogs().expectInfo(S("订单信息保存失败。"));
    form->save_btn->run();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(scalar(S("select count(*) from xsht where yhmc = '孙先生'")).toInt(), 0);
}

TEST_F(ContractSave, ConfirmationClosesTheProspectAndWithTheFlowOpensTheApproval) {
    // The first pass runs without the approval flow, the second with it; the order matters, as the
    // settings for the flow are inserted in between and stay.
    for (bool flow : {false, true}) {
        SCOPED_TRACE(flow);
        if (flow) {
            client().server().exec(
                S("insert into jxs_cssz (jxsh, fgsh, bh, mc) values ('100001', '', 'SHLC', '1')"));
            client().server().exec(S("insert into shszb (bh, lb, nr, shjb, shjs, shzw) values "
                                     "(1, '销售', '订单确认', 1, '李娜', '销售经理')"));
            // The first pass has used up the vehicle and closed the prospect. Both are put back,
            // and the earlier contract loses its chassis number, so the second pass meets the same
            // starting point.
            client().server().exec(S("update jxs_clkc set zt = '0' where dph = '%1'").arg(S(kFreeVehicle)));
            client().server().exec(S("update xsht set dph = '' where yhmc = '孙先生'"));
            client().server().exec(
                S("update jxs_gkjd set zhjg = '待定', htbh = '' where zyh = 'G261200001'"));
        }
        openNewComplete(QStringLiteral("ddxs"));
        dialogs().expectAnswer(S("提示"), S("订单确认后信息将不能修改,真的要确认吗？"), true);
        dialogs().expectInfo(S("订单信息确认成功。"));
        // The button is enabled by hand, so this test says nothing about when the editor offers
        // it. Running it saves the new contract and then confirms it.
        form->sure_spbtn->setEnabled(true);
        form->sure_spbtn->run();
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_FALSE(form->isVisible());
        // In the second pass the contract of the first is still there under the same customer; the
        // highest number is the one just confirmed.
        const QString htbh = text(S("select max(htbh) from xsht where yhmc = '孙先生'"));
        const QString where = S(" from xsht where htbh = '%1'").arg(htbh);
        EXPECT_EQ(text(S("select zt") + where), QStringLiteral("1"));
        EXPECT_EQ(text(S("select qrr") + where), S("管理员"));
        // Fourteen digits from year to second: 17 May 2024, 09:30:15.
        EXPECT_EQ(text(S("select qrsj") + where), QStringLiteral("20240517093015"));
        EXPECT_EQ(text(S("select zhjg from jxs_gkjd where zyh = 'G261200001'")), S("已成交"));
        EXPECT_EQ(text(S("select htbh from jxs_gkjd where zyh = 'G261200001'")), htbh);
        // Without the flow both approval fields stay empty; with it the contract waits at level 1
        // for the step named in the settings.
        EXPECT_EQ(text(S("select dszt") + where), flow ? QStringLiteral("1") : QString());
        EXPECT_EQ(text(S("select dshj") + where), flow ? S("订单确认") : QString());
    }
}

TEST_F(ContractSave, RevocationIsOfferedOnlyForAConfirmedContractNotYetPaidNorPending) {
    struct Case {
        const char* cwzt;
        const char* dszt;
        bool offered;
    };
    // Only a finance state of exactly 1 with no pending approval allows it. An empty state is not
    // taken as unpaid, and in the last row the approval blocks what the first row allows.
    const Case cases[] = {{"1", "", true}, {"2", "", false}, {"", "", false}, {"1", "1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cwzt) + "/" + c.dszt);
        // The row is changed before the contract is opened, because the buttons are set from what
        // the editor loads.
        client().server().exec(
            S("update xsht set zt = '1', cwzt = '%1', dszt = '%2' where htbh = '2612000002'")
                .arg(S(c.cwzt), S(c.dszt)));
        openStored(QStringLiteral("2612000002"));
        EXPECT_EQ(form->cx_spbtn->isEnabled(), c.offered);
        // Whatever the case, a confirmed contract can be neither saved nor confirmed again.
        EXPECT_FALSE(form->save_btn->isEnabled());
        EXPECT_FALSE(form->sure_spbtn->isEnabled());
        form->close();
    }
}

TEST_F(ContractSave, RevocationReturnsContractProspectAndVehicle) {
    // The demo contract is first brought into the one state in which revocation is offered, and
    // its prospect is marked as closed with it, so that the return of both can be seen.
    client().server().exec(S("update xsht set cwzt = '1' where htbh = '2612000002'"));
    client().server().exec(
        S("update jxs_gkjd set zhjg = '已成交', htbh = '2612000002' where zyh = 'G261200003'"));
    openStored(QStringLiteral("2612000002"));
    // Stops here if the button is disabled, since the dialogs scripted below would then never be
    // asked for.
    ASSERT_TRUE(form->cx_spbtn->isEnabled());
    dialogs().expectAnswer(S("提示"), S("要撤销这份销售订单到未确认状态吗？"), true);
    dialogs().expectInfo(S("撤销成功。"));
    form->cx_spbtn->run();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(text(S("select zt from xsht where htbh = '2612000002'")), QStringLiteral("0"));
    EXPECT_EQ(text(S("select zhjg from jxs_gkjd where zyh = 'G261200003'")), S("待定"));
    EXPECT_EQ(stock("zt", "LYLS5CA26TK000102"), QStringLiteral("0"));
    // The vehicle keeps its salesperson, customer and date.
    EXPECT_EQ(stock("yhmc", "LYLS5CA26TK000102"), S("郑先生"));
}

// A confirmation the server refuses after the save: its reason is shown, the contract stays
// unconfirmed and stored, and the editor closes. A refused revocation says so and keeps the editor.
TEST_F(ContractSave, RefusedConfirmationAndRevocationTellTheirFailure) {
    // The trigger fires only when an update sets the state to 1. The insert of the new contract
    // with state 0 passes, so the failure falls exactly between the save and the confirmation.
    client().server().exec(S("create trigger confirm_refused before update of zt on xsht when new.zt = '1' "
                             "begin select raise(abort, '确认被拒绝'); end"));
    openNewComplete(QStringLiteral("ddxs"));
    dialogs().expectAnswer(S("提示"), S("订单确认后信息将不能修改,真的要确认吗？"), true);
    // Only the answer is scripted here, not the text, because the message carries the server's
    // reason; it is read from the recorded boxes afterwards and compared in parts.
    dialogs().answer(mbOk);
    form->sure_spbtn->run();
    EXPECT_EQ(dialogs().pending(), 0);
    ASSERT_FALSE(dialogs().boxes().isEmpty());
    const QString told = dialogs().boxes().last().text;
    EXPECT_TRUE(told.startsWith(S("合同确认失败，错误原因："))) << qPrintable(told);
    EXPECT_TRUE(told.contains(S("确认被拒绝"))) << qPrintable(told);
    EXPECT_FALSE(form->isVisible());
    const QString htbh = text(S("select max(htbh) from xsht where yhmc = '孙先生'"));
    // The contract is found in the database with state 0: the save before the refused confirmation
    // is not undone, and the prospect is not closed.
    EXPECT_EQ(text(S("select zt from xsht where htbh = '%1'").arg(htbh)), QStringLiteral("0"));
    EXPECT_EQ(text(S("select zhjg from jxs_gkjd where zyh = 'G261200001'")), S("待定"));
    client().server().exec(S("drop trigger confirm_refused"));

    client().server().exec(S("update xsht set cwzt = '1' where htbh = '2612000002'"));
    // The counterpart for the way back: it refuses only an update that returns the state to 0.
    client().server().exec(S("create trigger revoke_refused before update of zt on xsht when new.zt = '0' "
                             "begin select raise(abort, '撤销被拒绝'); end"));
    openStored(QStringLiteral("2612000002"));
    ASSERT_TRUE(form->cx_spbtn->isEnabled());
    dialogs().expectAnswer(S("提示"), S("要撤销这份销售订单到未确认状态吗？"), true);
    dialogs().expectInfo(S("撤销操作失败，请检查网络重试。\n撤销被拒绝")); // the server's reason after the words
    form->cx_spbtn->run();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(text(S("select zt from xsht where htbh = '2612000002'")), QStringLiteral("1"));
    // The state of the contract and its vehicle must agree: as the contract stays confirmed,
    // releasing the vehicle would let it be sold a second time.
    EXPECT_EQ(stock("zt", "LYLS5CA26TK000102"), QStringLiteral("1")) << "the vehicle stays reserved";
}

// Only the question is scripted, so the test covers a run that ends with the answer no.
TEST_F(ContractSave, AnswersNoToTheQuestionsChangesNothing) {
    openStored(QStringLiteral("2612000002"));
    client().server().exec(S("update xsht set cwzt = '1' where htbh = '2612000002'"));
    // The finance state was changed after the editor had loaded the contract, so the button is
    // enabled by hand to reach the question.
    form->cx_spbtn->setEnabled(true);
    dialogs().expectAnswer(S("提示"), S("要撤销这份销售订单到未确认状态吗？"), false);
    form->cx_spbtn->run();
    EXPECT_EQ(text(S("select zt from xsht where htbh = '2612000002'")), QStringLiteral("1"));
    EXPECT_TRUE(form->isVisible());
}

// Two limits are compared: the giver's own in czy_jxs and the one for position and series in yhje.
TEST_F(ContractSave, TheDiscountGiverPresetsTheLargerLimit) {
    client().server().exec(S("update czy_jxs set yhje = 1200 where jxsh = '100001' and czymc = '李娜'"));
    client().server().exec(S("insert into yhje (jxsh, zw, cx, je) values ('100001', '%1', '远澜S5', 1800)")
                               .arg(OperatorPosition));
    openNewComplete();
    // With 1200 of his own against 1800 for the series, 1800 is entered. After the update, 2500
    // beats 1800, so the limits are read again on each call.
    PresetDiscountForGiver(dm->cds_xsht, S("李娜"));
    EXPECT_DOUBLE_EQ(dm->cds_xsht->FieldByName(QStringLiteral("yhje")).AsFloat(), 1800);
    client().server().exec(S("update czy_jxs set yhje = 2500 where jxsh = '100001' and czymc = '李娜'"));
    PresetDiscountForGiver(dm->cds_xsht, S("李娜"));
    EXPECT_DOUBLE_EQ(dm->cds_xsht->FieldByName(QStringLiteral("yhje")).AsFloat(), 2500);
    PresetDiscountForGiver(dm->cds_xsht, S("无此人"));
    // A giver without a row has no limit of his own, which leaves the 1800. The field falls from
    // 2500, so the preset replaces the earlier amount and does not keep the higher one.
    EXPECT_DOUBLE_EQ(dm->cds_xsht->FieldByName(QStringLiteral("yhje")).AsFloat(), 1800);
}

} // namespace
