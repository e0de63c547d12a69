// A dealership's day through the real forms of the main window, on one running socket server, as the
// demo's logins take their turns at the same workstation (注销 and a new login): the consultant 张伟
// registers a showroom visitor, takes him on as a prospect, follows him up and logs a call; the
// manager 李娜 audits the prospect and reads the month's traffic; the consultant takes him on a test drive,
// quotes, draws up the contract with its insurance from the prospect and asks for a discount beyond his own;
// the manager approves it and adds the decoration the customer buys out of the parts stock; the administrator
// receives a vehicle; the consultant confirms the contract, collects, settles and invoices; the administrator
// passes the sold car's PDI and hands it over, then sells the car received that morning to a walk-in
// customer on a new direct-sale contract with the decoration picked in before its first save; three days on
// the consultant makes the handover visit; the administrator takes on a new consultant and gives him a login
// with the rights of his role, and he logs in to his work. Each step is asserted on the rows the server
// stored and on the texts the operator sees: message boxes, the lists' counts and the main window's day
// counters.
#include "administration/czy.h"
#include "administration/jsgl.h"
#include "app/allforms.h"
#include "care/hfxx.h"
#include "care/khhff.h"
#include "contracts/ckcl.h"
#include "contracts/htjc.h"
#include "contracts/htyhsq.h"
#include "contracts/tests/walkthroughfixture.h"
#include "contracts/yhsh.h"
#include "contracts/yhshnr.h"
#include "core/datam2.h"
#include "decorations/tests/decorationpicking.h"
#include "decorations/xszsbj.h"
#include "decorations/zhclkcgl.h"
#include "organisation/fwzxx.h"
#include "organisation/fwzzy.h"
#include "prospects/dhjlml.h"
#include "prospects/dhjlnr.h"
#include "prospects/gkbjml.h"
#include "prospects/gkbjnr.h"
#include "prospects/gkjdgj.h"
#include "prospects/htgk.h"
#include "prospects/khscsjml.h"
#include "prospects/khscsjnr.h"
#include "prospects/klml.h"
#include "prospects/klnr.h"
#include "reports/jxslltj.h"
#include "testing/loggedintransport.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

constexpr bool kWaitsForTheContractCounter = false;
constexpr bool kWaitsForTheListKeepingItsRow = false;
constexpr bool kWaitsForTheProspectChooser = false;
constexpr bool kWaitsForTheTrafficTable = false;

const QString kReceivedVehicle = QStringLiteral("LYLS5CA26TK000901");

LoginAs demoLogin(const char* op, const char* password) {
    return DemoOperator(QString::fromUtf8(op), QString::fromUtf8(password));
}
const LoginAs kConsultant = demoLogin("张伟", "123456");
const LoginAs kManager = demoLogin("李娜", "123456");
const LoginAs kAdministrator = demoLogin("管理员", "admin");
const LoginAs kNewConsultant = demoLogin("陈明", "888888");

// The outlets' salespeople of the demo staff, who have no login yet, with a car of their outlet each.
struct OutletSeller {
    LoginAs login;
    const char* outletCode;
    const char* vin;
    const char* customer;
    const char* mobile;
};
LoginAs outletLogin(const char* op, const char* outlet) {
    LoginAs who = demoLogin(op, "666666");
    who.branch = QString::fromUtf8(outlet);
    return who;
}
const OutletSeller kOutletSellers[] = {
    {outletLogin("刘洋", "城西展厅"), "10000101", "LYLS5CA26TK000111", "钱先生", "13812340111"},
    {outletLogin("赵磊", "滨江展厅"), "10000102", "LYLE3CA26TK000211", "孙女士", "13812340211"},
};

class SalesDay : public OverSocket<SaleSteps> {
  protected:
    LoginAs loginAs() const override { return kConsultant; }
    void SetUp() override {
        OverSocket<SaleSteps>::SetUp();
        RegisterAllForms();
    }

    // The main window's day counters as the operator reads them on coming back to it.
    struct Counters {
        QString visits, contracts, deliveries;
    };
    Counters counters() {
        frame->drtj();
        return {frame->DayProspectsValue->text(), frame->MonthContractsValue->text(),
                frame->DayDeliveriesValue->text()};
    }
    QString today() { return text(S("select sys_date()")); }

    // 到店客流 → 新建: a first visit of 吴先生, saved from the entry.
    void registerVisitor() {
        clickTree(S("到店客流"));
        auto* list = workForm<Tklmlf>();
        ASSERT_TRUE(list);
        dialogs().expectModal(QStringLiteral("klnrf"), [&](QDialog& d) {
            auto& entry = static_cast<Tklnrf&>(d);
            EXPECT_EQ(entry.OpenMode, QStringLiteral("new"));
            list->cds_klml->FieldByName("khdw").SetAsString(S("吴先生"));
            entry.rbFirst->setChecked(true);
            entry.saveAction->run();
        });
        press(list, "新建");
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(rows(S("select lb, jdr, rq from klb where khdw = '吴先生'")),
                  S("首次到店|张伟|") + today());
        const int listed =
            text(S("select count(*) from klb where jxsh = '100001' and rq between '%1' and '%2'")
                     .arg(list->fromDate()->value(), list->toDate()->value()))
                .toInt();
        EXPECT_TRUE(list->cds_klml->Locate(QStringLiteral("khdw"), S("吴先生")));
        EXPECT_EQ(list->countLabel()->text(), S("共检索到【 %1 】份来店客户纪录").arg(listed));
    }

    // 潜在客户管理 → 打开 → 跟进: the first follow-up of the new prospect, by telephone.
    void followUp(const ChainRecord& r) {
        clickTree(S("潜在客户管理"));
        auto* prospects = workForm<Tgkjdf>();
        ASSERT_TRUE(prospects);
        press(prospects, "检索");
        ASSERT_TRUE(prospects->tabDataSet()->Locate(QStringLiteral("zyh"), r.zyh));
        dialogs().expectModal(QStringLiteral("gkjdxjf"), [&](QDialog& prospectEditor) {
            dialogs().expectModal(QStringLiteral("gkjdgjf"), [&](QDialog& d) {
                auto& f = static_cast<Tgkjdgjf&>(d);
                EXPECT_EQ(f.lxdhEdit->text(), QStringLiteral("17712340001"));
                choose(f.control(QStringLiteral("gjmd")), S("促进成交"));
                choose(f.control(QStringLiteral("mddc")), S("基本达成"));
                choose(f.control(QStringLiteral("khlb")), S("A级"));
                type(f.control(QStringLiteral("gjnr")), S("邀约周六试驾"));
                f.save_btnClick();
            });
            dialogs().expectInfo(S("信息保存成功。"));
            press(&prospectEditor, "跟进");
            prospectEditor.close();
        });
        press(prospects, "打开");
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(rows(S("select gjr, gjmd, gjnr from jxs_gkjdnr where zyh = '%1'").arg(r.zyh)),
                  S("张伟|促进成交|邀约周六试驾"));
        EXPECT_EQ(prospectOf("gjcs", r.zyh), QStringLiteral("1"));
        EXPECT_EQ(prospectOf("khlb", r.zyh), S("A级"));
    }

    // 客户试乘试驾 → 未试驾潜客: the prospect found among those without a test drive, double-clicked
    // into a new test drive of his wished-for model.
    void testDrive(const ChainRecord& r) {
        clickTree(S("客户试乘试驾"));
        auto* list = workForm<Tkhscsjmlf>();
        ASSERT_TRUE(list);
        list->tabs()->setCurrentIndex(0);
        ASSERT_TRUE(list->pendingPageShown());
        press(list, "检索");
        ASSERT_TRUE(dm->cds_gkjd->Locate(QStringLiteral("zyh"), r.zyh))
            << "the prospect waits for a test drive";
        dialogs().expectModal(QStringLiteral("khscsjnrf"), [&](QDialog& d) {
            auto& entry = static_cast<Tkhscsjnrf&>(d);
            EXPECT_EQ(list->cds_khscsj->FieldByName("glzyh").AsString().trimmed(), r.zyh);
            EXPECT_EQ(list->cds_khscsj->FieldByName("xh").AsString().trimmed(), S("S5 1.5T 自动旗舰型"));
            dialogs().expectInfo(S("信息保存成功。"));
            entry.saveTestDrive();
            EXPECT_EQ(d.result(), QDialog::Accepted);
        });
        emit list->pendingGrid()->rowDoubleClicked(list->pendingGrid()->currentIndex().row());
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(rows(S("select khmc, czymc, rq from khscsj where glzyh = '%1'").arg(r.zyh)),
                  S("吴先生|张伟|") + today());
        EXPECT_FALSE(dm->cds_gkjd->Locate(QStringLiteral("zyh"), r.zyh)) << "no longer waiting";
    }

    // 顾客商谈报价 → 新建: the prospect chosen by 选择, the car and its price, 保存.
    void quote(const ChainRecord& r) {
        clickTree(S("顾客商谈报价"));
        auto* list = workForm<Tgkbjmlf>();
        ASSERT_TRUE(list);
        list->tabs()->setCurrentIndex(1);
        dialogs().expectModal(QStringLiteral("gkbjnrf"), [&](QDialog& d) {
            auto& editor = static_cast<Tgkbjnrf&>(d);
            dialogs().expectModal(QStringLiteral("htgkf"), [&](QDialog& c) {
                auto& chooser = static_cast<Thtgkf&>(c);
                ASSERT_TRUE(dm->cds_gkjd->Locate(QStringLiteral("zyh"), r.zyh)) << "the chooser lists him";
                // waits for the mend of the prospect chooser: what it lists on opening agrees with its
                // 已审核 box, and 检索 with the box ticked finds the audited prospect again.
                if (!kWaitsForTheProspectChooser) {
                    if (chooser.approvedOnly->isChecked()) {
                        int unaudited = 0;
                        for (dm->cds_gkjd->First(); !dm->cds_gkjd->Eof(); dm->cds_gkjd->Next())
                            if (dm->cds_gkjd->FieldByName(QStringLiteral("qrr"))
                                    .AsString()
                                    .trimmed()
                                    .isEmpty())
                                ++unaudited;
                        EXPECT_EQ(unaudited, 0) << "unaudited prospects listed under 已审核";
                    }
                    chooser.approvedOnly->setChecked(true);
                    chooser.search();
                    EXPECT_TRUE(
                        chooser.countLabel->text().contains(QString::number(dm->cds_gkjd->RecordCount())))
                        << qPrintable(chooser.countLabel->text());
                    ASSERT_TRUE(dm->cds_gkjd->Locate(QStringLiteral("zyh"), r.zyh))
                        << "检索 with 已审核 finds him";
                }
                chooser.choose();
            });
            ASSERT_TRUE(clickButton(&editor, S("选择")));
            EXPECT_EQ(editor.cds_gkbjml->FieldByName("khdw").AsString().trimmed(), S("吴先生"));
            EXPECT_EQ(editor.cds_gkbjml->FieldByName("gkjdbh").AsString().trimmed(), r.zyh);
            type(editor.control(QStringLiteral("yjjcrq")), QStringLiteral("20261220"));
            editor.cds_gkbjcl->Edit();
            editor.cds_gkbjcl->FieldByName("cx").SetAsString(S("远澜S5"));
            editor.cds_gkbjcl->FieldByName("xh").SetAsString(S("S5 1.5T 自动旗舰型"));
            editor.cds_gkbjcl->FieldByName("sjjg").SetAsString(QStringLiteral("159800"));
            editor.cds_gkbjcl->Post();
            dialogs().expectInfo(S("信息保存成功."));
            editor.saveQuote();
            EXPECT_EQ(d.result(), QDialog::Accepted);
        });
        press(list, "新建");
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(rows(S("select khdw, hjje, zt from gkbjml where gkjdbh = '%1'").arg(r.zyh)),
                  S("吴先生|159800|1"));
    }

    // 出库处理: the invoiced contract found among the unchecked, 确认 (the PDI passed), then 交车 on
    // the same row hands the car over to the customer the dialog names.
    void pdiAndDelivery(const ChainRecord& r) {
        clickTree(S("出库处理"));
        auto* list = workForm<Tckclf>();
        ASSERT_TRUE(list);
        list->ComboBox1->setText(S("未检查"));
        press(list, "检索");
        ASSERT_TRUE(list->dataSet()->Locate(QStringLiteral("htbh"), r.htbh)) << "the invoiced contract waits";
        // All the cars, so that the contract stays listed once checked.
        list->ComboBox1->setText(S("所有"));
        press(list, "检索");
        ASSERT_TRUE(list->dataSet()->Locate(QStringLiteral("htbh"), r.htbh));
        EXPECT_NE(list->dataSet()->RecNo(), 1) << "the day's contract is not the list's first";
        dialogs().expectAnswer(
            S("提示"), S("订单编号：%1  客户名称：吴先生\n该车确实通过PDI检查了吗？").arg(r.htbh), true);
        dialogs().expectInfo(S("PDI检查通过信息已成功写入销售订单。"));
        press(list, "确认");
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(contractNo("zt", r.htbh), QStringLiteral("3"));
        // waits for the mend of the lists that reload after an action: the row the operator was on
        // stays current, so that 交车 acts on this contract and not on the list's first.
        const QString current = list->dataSet()->FieldByName(QStringLiteral("htbh")).AsString().trimmed();
        if (!kWaitsForTheListKeepingItsRow)
            EXPECT_EQ(current, r.htbh) << "the list stays on the contract after 确认";
        else if (current != r.htbh) {
            ASSERT_TRUE(list->dataSet()->Locate(QStringLiteral("htbh"), r.htbh));
        }
        handOver(list, {S("吴先生"), S(kFreeVehicle)});
        EXPECT_EQ(rows(S("select zt, jcrq from xsht where htbh = '%1'").arg(r.htbh)), S("4|") + today());
        EXPECT_EQ(text(S("select yhmc from khda where dph = '%1'").arg(S(kFreeVehicle))), S("吴先生"));
    }

    // 销售合同 → 新建 → 直接销售: a walk-in customer, the car taken from stock with 车辆信息's 选择 (the
    // picker lists the cars of the operator's outlet), then 保存. With a decoration, it is picked into
    // the contract before its first save (装潢 增加, 检索, 车载吸尘器 double-clicked, 确定); the stored
    // line and the estimated total carry it. Answers the new contract's number.
    QString directSale(const QString& vin, const char* customer, const char* mobile, bool withDecoration) {
        clickTree(S("销售合同"));
        auto* contracts = workForm<Txshtf>();
        if (!contracts) return {};
        QPointer<Tzhclkcglf> stock;
        dialogs().expectModal(QStringLiteral("htlx_f"), [&](QDialog& chooser) {
            dialogs().expectModal(QStringLiteral("xshtxjf"), [&](QDialog& d) {
                auto& editor = static_cast<Txshtxjf&>(d);
                const std::pair<const char*, const char*> fields[] = {{"yhmc", customer},
                                                                      {"lxr", customer},
                                                                      {"lxrdh", mobile},
                                                                      {"dz", "浙江省杭州市拱墅区"}};
                for (const auto& [field, value] : fields)
                    type(editor.control(QString::fromLatin1(field)), S(value));
                pickFreeVehicle(editor, [&](QDialog&) {
                    if (BranchCode.isEmpty()) return;
                    for (dm->cds_kc->First(); !dm->cds_kc->Eof(); dm->cds_kc->Next())
                        EXPECT_EQ(dm->cds_kc->FieldByName(QStringLiteral("fgsh")).AsString().trimmed(), BranchCode)
                            << "a car of another outlet offered";
                    ASSERT_TRUE(dm->cds_kc->Locate(QStringLiteral("dph"), vin));
                }, vin);
                EXPECT_EQ(dm->cds_xsht->FieldByName(QStringLiteral("dph")).AsString().trimmed(), vin);
                if (withDecoration) {
                    stock = openDecorationPicker(editor);
                    ASSERT_TRUE(stock) << "the parts stock opens";
                    EXPECT_EQ(pickAndConfirmDecoration(*stock, dialogs(), QStringLiteral("CX2001")),
                              int(QDialog::Accepted))
                        << "确定 takes the line into the contract being written";
                    stock->close();
                    ClientDataSet* lines = dm->cds_xszs;
                    ASSERT_EQ(lines->RecordCount(), 1);
                    EXPECT_EQ(lines->FieldByName(QStringLiteral("lb")).AsString().trimmed(), S("购买"));
                }
                completeAndSave(editor);
            });
            ASSERT_TRUE(clickButton(&chooser, S("直接销售")));
        });
        press(contracts, "新建");
        EXPECT_EQ(dialogs().pending(), 0);
        delete stock;
        const QString htbh = text(S("select htbh from xsht where jxsh = '100001' and dph = '%1'").arg(vin));
        EXPECT_EQ(htbh.size(), 10);
        EXPECT_EQ(contractNo("yhmc", htbh), S(customer));
        EXPECT_EQ(text(S("select zt || '|' || yhmc from jxs_clkc where dph = '%1'").arg(vin)),
                  S("1|") + S(customer))
            << "the car is reserved for the contract";
        return htbh;
    }

    void directSaleWithDecoration(const QString& vin) {
        const QString htbh = directSale(vin, "郑女士", "13812345678", true);
        ASSERT_EQ(htbh.size(), 10);
        EXPECT_EQ(rows(S("select mc, lb, sl, dph from xszs where htbh = '%1'").arg(htbh)),
                  S("车载吸尘器|购买|1|") + vin);
        const double price = text(S("select zkj from xszs where htbh = '%1'").arg(htbh)).toDouble();
        EXPECT_GT(price, 0);
        EXPECT_EQ(contractNo("zsf", htbh).toDouble(), price) << "装潢费";
        // 预估总金额: the car, the premium and the decoration.
        EXPECT_EQ(contractNo("ygzje", htbh).toDouble(),
                  contractNo("ck", htbh).toDouble() + contractNo("ylf", htbh).toDouble() + price);
    }

    // 交车回访: the car delivered three days ago found among those due a visit (售后 3 天), 打开, the
    // customer's words, 保存.
    void handoverVisit(const ChainRecord& r) {
        clickTree(S("交车回访"));
        auto* list = workForm<Thfxxf>();
        ASSERT_TRUE(list);
        EXPECT_EQ(list->Edit3->text(), QStringLiteral("3"));
        list->searchClick();
        ASSERT_TRUE(dm->cds_kchf->Locate(QStringLiteral("dph"), S(kFreeVehicle)))
            << "the delivered car waits";
        EXPECT_EQ(list->count_label->text(), S("共检索到【 %1 】条记录。").arg(dm->cds_kchf->RecordCount()));
        dialogs().expectModal(QStringLiteral("khhff"), [&](QDialog& d) {
            auto& form = static_cast<Tkhhff&>(d);
            list->cds_sjhf->Edit();
            list->cds_sjhf->FieldByName(QStringLiteral("yhyj")).SetAsString(S("交车顺利，很满意"));
            dialogs().expectInfo(S("     客户回访保存成功！  "));
            EXPECT_TRUE(form.saveClick());
        });
        list->openClick();
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(rows(S("select bh, yhyj, jxshfr from sjhf where dph = '%1'").arg(S(kFreeVehicle))),
                  S("1|交车顺利，很满意|") + operatorName());
        (void)r;
    }

    // 员工管理 → 新建: a new sales consultant joins the staff.
    void newStaffMember() {
        clickTree(S("员工管理"));
        auto* list = workForm<Tfwzxx>();
        ASSERT_TRUE(list);
        dialogs().expectModal(QStringLiteral("fwzzy"), [&](QDialog& d) {
            auto& editor = static_cast<Tfwzzy&>(d);
            const std::pair<const char*, const char*> values[] = {{"ZYGH", "YL088"},  {"zymc", "陈明"},
                                                                  {"zw", "销售顾问"}, {"xb", "男"},
                                                                  {"whcd", "本科"},   {"sj", "13912340088"}};
            for (const auto& [field, value] : values) {
                ASSERT_NE(editor.control(QString::fromUtf8(field)), nullptr) << field;
                dm->zy_cds->FieldByName(QString::fromUtf8(field)).SetAsString(S(value));
            }
            dialogs().expect(S("提示信息"), S("数据保存成功。           "));
            editor.SaveAction->run();
        });
        press(list, "新建");
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(rows(S("select zymc, zw, zt, zbbz from zyxx where fwzh = '100001' and ZYGH = 'YL088'")),
                  S("陈明|销售顾问|1|2"));
    }

    // 操作员管理 → 新增: a staff member's login; 角色 gives it the rights of 销售顾问.
    void newOperatorWithTheConsultantsRights(const LoginAs& who) {
        clickTree(S("操作员管理"), frame->xt_tv);
        auto* list = workForm<Tczyf>();
        ASSERT_TRUE(list);
        dialogs().expectModal(QStringLiteral("czyxjf"), [&](QDialog& d) {
            auto& dialog = static_cast<Tczyxjf&>(d);
            // The drop-down offers the staff members without a login.
            choose(dialog.NameBox, who.op);
            dialog.PasswordEdit->setText(who.password);
            dialogs().expectInfo(S(" 操作员信息保存成功！"));
            dialog.SpeedButton3bClick();
        });
        list->AddAction->run();
        EXPECT_EQ(dialogs().pending(), 0);
        const QString code = text(S("select czydm from czy_jxs where jxsh = '100001' and czymc = '%1'").arg(who.op));
        ASSERT_EQ(code.size(), 6);
        EXPECT_EQ(text(S("select count(*) from czygn_jxs where bmdm = '100001' and czydm = '%1'").arg(code)),
                  QStringLiteral("0"))
            << "a new login holds no right";
        ASSERT_TRUE(list->dataSet()->Locate(QStringLiteral("czymc"), who.op));
        dialogs().expectModal(QStringLiteral("jsgl_f"), [&](QDialog& d) {
            auto& roles = static_cast<Tjsgl_f&>(d);
            roles.Search();
            ASSERT_TRUE(roles.Roles->Locate(QStringLiteral("MC"), S("销售顾问")));
            roles.btn_selectClick();
        });
        dialogs().expectAnswer(S("请问"), S("您确定要将操作员【%1】设置为角色【销售顾问】吗？   ").arg(who.op), true);
        dialogs().expectInfo(S("操作员角色设置成功。   "));
        list->OperatorRoleAction->run();
        EXPECT_EQ(dialogs().pending(), 0);
        // He holds exactly what 张伟 holds.
        const auto rightsOf = [&](const QString& czydm) {
            return rows(S("select gndm from czygn_jxs where bmdm = '100001' and czydm = '%1' order by gndm")
                            .arg(czydm));
        };
        EXPECT_EQ(rightsOf(code), rightsOf(QStringLiteral("800001")));
    }

    // 销售合同 → 未确认 → 打开: the stored contract in its editor, where `work` acts.
    void openUnconfirmedContract(const ChainRecord& r, const std::function<void(Txshtxjf&)>& work) {
        clickTree(S("销售合同"));
        auto* contracts = workForm<Txshtf>();
        ASSERT_TRUE(contracts);
        contracts->setCurrentTab(Txshtf::All);
        press(contracts, "检索");
        contracts->setCurrentTab(Txshtf::Unconfirmed);
        ASSERT_TRUE(dm->cds_xsht->Locate(QStringLiteral("htbh"), r.htbh));
        dialogs().expectModal(QStringLiteral("xshtxjf"), [&](QDialog& d) {
            work(static_cast<Txshtxjf&>(d));
            d.close();
        });
        press(contracts, "打开");
        EXPECT_EQ(dialogs().pending(), 0);
    }

    // The contract's 申请 beside 优惠金额: a discount beyond the consultant's own, asked of the manager.
    void requestDiscount(const ChainRecord& r) {
        openUnconfirmedContract(r, [&](Txshtxjf& editor) {
            dialogs().expectModal(QStringLiteral("htyhsqf"), [&](QDialog& d) {
                auto& f = static_cast<Thtyhsqf&>(d);
                EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("contract_yhmc"))->text(), S("吴先生"));
                ClientDataSet* request = dm2->cds_yhsh;
                EXPECT_EQ(request->FieldByName(QStringLiteral("sqr")).AsString(), S("张伟"));
                EXPECT_EQ(request->FieldByName(QStringLiteral("lb")).AsString(), S("车辆优惠"));
                request->FieldByName(QStringLiteral("je")).SetAsString(QStringLiteral("3000"));
                request->FieldByName(QStringLiteral("shzw")).SetAsString(S("销售经理"));
                f.positionChosen();
                dialogs().expectInfo(S("该客户申请优惠成功。"));
                f.save_btn->run();
                EXPECT_EQ(d.result(), QDialog::Accepted);
            });
            editor.cxButton6->click();
        });
        EXPECT_EQ(rows(S("select bh, sqr, je, zt from yhsh where htbh = '%1'").arg(r.htbh)),
                  S("1|张伟|3000|0"));
    }

    // 优惠审核 → 未审批 → 打开: the manager passes the request, and the contract takes the discount.
    void approveDiscount(const ChainRecord& r) {
        clickTree(S("优惠审核"));
        auto* list = workForm<Tyhshf>();
        ASSERT_TRUE(list);
        list->ComboBox1->setText(S("未审批"));
        press(list, "检索");
        ASSERT_TRUE(dm2->cds_yhsh->Locate(QStringLiteral("htbh;bh"), QVariantList{r.htbh, 1}));
        dialogs().expectModal(QStringLiteral("yhshnrf"), [&](QDialog& d) {
            auto& f = static_cast<Tyhshnrf&>(d);
            f.passRadio->setChecked(true);
            type(f.control(QStringLiteral("spje")), QStringLiteral("3000"));
            dialogs().expect(S("确认"), S("确认审核通过吗？"), mbYes);
            dialogs().expectInfo(S("优惠申请信息审核成功."));
            f.shClick();
        });
        press(list, "打开");
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(rows(S("select zt, shjg, shr, spje from yhsh where htbh = '%1' and bh = 1").arg(r.htbh)),
                  S("1|1|李娜|3000"));
        EXPECT_EQ(rows(S("select yhr, yhje from xsht where htbh = '%1'").arg(r.htbh)), S("李娜|3000"));
    }

    // The contract's 装潢 page → 增加: the decoration comes out of the parts stock (the demo's
    // parameter ZHCL), whose window opens beside the editor: 检索, 车载吸尘器 double-clicked, its line
    // confirmed with 确定, the window closed, then 保存; the decoration counts in the contract.
    void addDecoration(const ChainRecord& r) {
        const double before = text(S("select ygzje from xsht where htbh = '%1'").arg(r.htbh)).toDouble();
        openUnconfirmedContract(r, [&](Txshtxjf& editor) {
            editor.cxButton3->click(); // the 装潢 page's 增加
            auto* stock = shownWindow<Tzhclkcglf>();
            ASSERT_NE(stock, nullptr) << "the parts stock opens";
            stock->SearchClick();
            ASSERT_TRUE(stock->kcgl_kc_cds->Locate(QStringLiteral("clmc"), S("车载吸尘器")));
            dialogs().expectModal([](QDialog& d) {
                auto* line = qobject_cast<Txszsbjf*>(&d);
                ASSERT_NE(line, nullptr) << qPrintable(d.objectName());
                EXPECT_FALSE(line->CheckBox1->isChecked()) << "bought, not a gift";
                line->okClick();
            });
            stock->PickClick();
            EXPECT_EQ(dialogs().pending(), 0);
            stock->close();
            ClientDataSet* lines = dm->cds_xszs;
            ASSERT_TRUE(lines->Locate(QStringLiteral("mc"), S("车载吸尘器")));
            EXPECT_EQ(lines->FieldByName(QStringLiteral("lb")).AsString().trimmed(), S("购买"));
            dialogs().expectInfo(S("订单信息保存成功。"));
            press(&editor, "保存");
        });
        EXPECT_EQ(rows(S("select mc, lb, sl from xszs where htbh = '%1'").arg(r.htbh)),
                  S("车载吸尘器|购买|1"));
        const double price = text(S("select zkj from xszs where htbh = '%1'").arg(r.htbh)).toDouble();
        EXPECT_GT(price, 0);
        EXPECT_EQ(text(S("select zsf from xsht where htbh = '%1'").arg(r.htbh)).toDouble(), price);
        // 预估总金额: the decoration in, and the discount the manager approved out.
        EXPECT_EQ(text(S("select ygzje from xsht where htbh = '%1'").arg(r.htbh)).toDouble(),
                  before + price - 3000);
    }

    // 来访流量统计 (the report tree): the month's traffic, today's visit among it, and 统计's
    // 来店/电总量 counting the day's visit and call.
    void trafficReport() {
        clickTree(S("来访流量统计"), frame->bb_tv);
        auto* report = workForm<Tjxslltjf>();
        ASSERT_TRUE(report);
        report->MaskEdit1->setMonth(QStringLiteral("202612"));
        report->searchClick();
        EXPECT_EQ(dialogs().pending(), 0);
        int visitsToday = 0;
        ClientDataSet* rowsShown = report->cds_jxslltj;
        for (rowsShown->First(); !rowsShown->Eof(); rowsShown->Next())
            if (rowsShown->FieldByName(QStringLiteral("zx")).AsString().trimmed() == S("来访客户批次合计"))
                visitsToday += rowsShown->FieldByName(QStringLiteral("rq17")).AsInteger();
        report->sumClick();
        int traffic = -1;
        ClientDataSet* cmp = report->CDS_ydzltj;
        for (cmp->First(); !cmp->Eof(); cmp->Next())
            if (cmp->FieldByName(QStringLiteral("xm")).AsString().trimmed() == S("来店/电总量"))
                traffic = cmp->FieldByName(QStringLiteral("beny")).AsInteger();
        // waits for the mend of the traffic table: nothing fills it for the month being worked.
        if (!kWaitsForTheTrafficTable) {
            EXPECT_GE(visitsToday, 1) << "today's visit";
            EXPECT_GE(traffic, 2) << "the visit and the call";
        }
    }

    // 来电客流 → 新建: the consultant calls the new prospect back.
    void logCall(const ChainRecord& r) {
        clickTree(S("来电客流"));
        auto* list = workForm<Tdhjlmlf>();
        ASSERT_TRUE(list);
        dialogs().expectModal(QStringLiteral("dhjlnrf"), [&](QDialog& d) {
            auto& entry = static_cast<Tdhjlnrf&>(d);
            list->cds_dhjlml->FieldByName("dh").SetAsString(QStringLiteral("17712340001"));
            list->cds_dhjlml->FieldByName("khmc").SetAsString(S("吴先生"));
            choose(entry.control(QStringLiteral("jdr")), S("张伟"));
            entry.rbOut->setChecked(true);
            entry.saveAction->run();
            EXPECT_EQ(d.result(), QDialog::Accepted);
        });
        press(list, "新建");
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(rows(S("select hjfs, jdr from dhjl where dh = '17712340001'")), S("呼出|张伟"));
        (void)r;
    }
};

TEST_F(SalesDay, AVisitorBecomesACustomerWhoseCarIsDeliveredAndANewColleagueLogsIn) {
    ChainRecord r;
    const Counters morning = counters();
    EXPECT_EQ(frame->Label5->text(), S("本月合同数(未交车)："));

    // 张伟: the visitor, his prospect and a call.
    ASSERT_NO_FATAL_FAILURE(registerVisitor());
    ASSERT_NO_FATAL_FAILURE(newProspect(r));
    EXPECT_EQ(counters().visits.toInt(), morning.visits.toInt() + 1) << "本日集客数 counts the new prospect";
    ASSERT_NO_FATAL_FAILURE(followUp(r));
    ASSERT_NO_FATAL_FAILURE(logCall(r));

    // 李娜: the prospect audited, so that a contract may be drawn up for it.
    ASSERT_NO_FATAL_FAILURE(logInAgainAs(kManager));
    ASSERT_NO_FATAL_FAILURE(auditProspect(r.zyh));
    EXPECT_EQ(prospectOf("qrr", r.zyh), S("李娜"));
    ASSERT_NO_FATAL_FAILURE(trafficReport());

    // 张伟: the test drive, the quote, the contract and a discount beyond his own.
    ASSERT_NO_FATAL_FAILURE(logInAgainAs(kConsultant));
    ASSERT_NO_FATAL_FAILURE(testDrive(r));
    ASSERT_NO_FATAL_FAILURE(quote(r));
    ASSERT_NO_FATAL_FAILURE(contract(r));
    EXPECT_EQ(contractNo("zt", r.htbh), QStringLiteral("0"));
    EXPECT_EQ(rows(S("select cbgs, bxfkfs, ylf from xsht where htbh = '%1'").arg(r.htbh)),
              S("远澜示范财产保险|代收|950"));
    EXPECT_EQ(counters().contracts, morning.contracts) << "an unconfirmed contract is not counted";
    ASSERT_NO_FATAL_FAILURE(requestDiscount(r));

    // 李娜: the discount approved; the decoration the customer buys added to the contract (the
    // contract's decoration lines are the manager's: the consultant's role does not hold them).
    ASSERT_NO_FATAL_FAILURE(logInAgainAs(kManager));
    ASSERT_NO_FATAL_FAILURE(approveDiscount(r));
    ASSERT_NO_FATAL_FAILURE(addDecoration(r));

    // 管理员: a vehicle received into stock.
    ASSERT_NO_FATAL_FAILURE(logInAgainAs(kAdministrator));
    ASSERT_NO_FATAL_FAILURE(receive(kReceivedVehicle));

    // 张伟: the confirmation, the collection, settlement and invoice.
    ASSERT_NO_FATAL_FAILURE(logInAgainAs(kConsultant));
    ASSERT_NO_FATAL_FAILURE(confirm(r));
    // waits for the mend of 本月合同数(未交车): a contract drawn up from a prospect is stored with no
    // outlet code (null, where the dealer's own rows hold '') and the counter does not count it.
    if (!kWaitsForTheContractCounter) {
        EXPECT_EQ(counters().contracts.toInt(), morning.contracts.toInt() + 1) << "本月合同数(未交车)";
    }
    ASSERT_NO_FATAL_FAILURE(collectSettleInvoice(r));
    EXPECT_EQ(prospectOf("zhjg", r.zyh), S("已成交"));
    if (!kWaitsForTheContractCounter) {
        EXPECT_EQ(counters().contracts.toInt(), morning.contracts.toInt() + 1)
            << "本月合同数(未交车) keeps the invoiced contract whose car is not delivered";
    }

    // 管理员: the sold car's PDI and its delivery.
    ASSERT_NO_FATAL_FAILURE(logInAgainAs(kAdministrator));
    const Counters beforeDelivery = counters();
    ASSERT_NO_FATAL_FAILURE(pdiAndDelivery(r));
    // waits for the mend of the counters: the contract's null outlet code keeps it out of 本日交车数.
    if (!kWaitsForTheContractCounter) {
        EXPECT_EQ(counters().deliveries.toInt(), beforeDelivery.deliveries.toInt() + 1) << "本日交车数";
        EXPECT_EQ(counters().contracts, morning.contracts)
            << "a delivered contract leaves 本月合同数(未交车)";
    }
    // The car received this morning, sold to a walk-in customer with the decoration on the new contract.
    ASSERT_NO_FATAL_FAILURE(directSaleWithDecoration(kReceivedVehicle));

    // 张伟, three days on: the handover visit, due three days after the delivery.
    client().server().clock().set(QDateTime(QDate(2026, 12, 20), QTime(10, 0)));
    ASSERT_NO_FATAL_FAILURE(logInAgainAs(kConsultant));
    ASSERT_NO_FATAL_FAILURE(handoverVisit(r));

    // 管理员: a new consultant joins with the rights of his role; he logs in and finds his work.
    ASSERT_NO_FATAL_FAILURE(logInAgainAs(kAdministrator));
    ASSERT_NO_FATAL_FAILURE(newStaffMember());
    ASSERT_NO_FATAL_FAILURE(newOperatorWithTheConsultantsRights(kNewConsultant));
    ASSERT_NO_FATAL_FAILURE(logInAgainAs(kNewConsultant));
    EXPECT_EQ(OperatorName, S("陈明"));
    EXPECT_TRUE(frame->yw_tv->findItems(S("潜在客户审核"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty())
        << "the audit is the manager's";
    clickTree(S("潜在客户管理"));
    auto* prospects = workForm<Tgkjdf>();
    ASSERT_TRUE(prospects);
    press(prospects, "检索");
    EXPECT_EQ(dialogs().pending(), 0);

    // 管理员 gives each outlet's salesperson a login; each logs in at his outlet and sells a car of it.
    for (const OutletSeller& seller : kOutletSellers) {
        SCOPED_TRACE(seller.outletCode);
        ASSERT_NO_FATAL_FAILURE(logInAgainAs(kAdministrator));
        ASSERT_NO_FATAL_FAILURE(newOperatorWithTheConsultantsRights(seller.login));
        EXPECT_EQ(text(S("select fgsh from czy_jxs where jxsh = '100001' and czymc = '%1'").arg(seller.login.op)),
                  QLatin1String(seller.outletCode));
        ASSERT_NO_FATAL_FAILURE(logInAgainAs(seller.login));
        EXPECT_EQ(BranchCode, QLatin1String(seller.outletCode));
        const QString htbh = directSale(QLatin1String(seller.vin), seller.customer, seller.mobile, false);
        ASSERT_EQ(htbh.size(), 10);
        EXPECT_EQ(rows(S("select fgsh, xsy, zt from xsht where htbh = '%1'").arg(htbh)),
                  QLatin1String(seller.outletCode) + S("|") + seller.login.op + S("|0"));
    }
}

} // namespace
