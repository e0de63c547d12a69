/*
 * Describes the columns of the contract record and of its line sets, and opens, fills and reads
 * the matching datasets. Static tables pair column names with labels and an amount flag, and
 * SetUpContractRecord applies them once to the datasets of the shared data module. Loading is
 * split: LoadContract brings in the contract row alone, while LoadContractLines and
 * OpenStrategyLines fetch the lines and must be called with the same number. As the datasets are
 * shared, a load replaces what other screens see, and ContractText reads whichever row is current.
 */
#include "contracts/xsht.h"

#include "contracts/htsql.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/pubsales.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/siteprofiles.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"

#include <QVariant>

namespace tarvik {

namespace {


// One entry of the column tables below. The label must be an empty string and not a null pointer
// when there is none, because declare() looks at its first character. Names are read as Latin-1
// and labels as UTF-8, so Chinese text belongs only in the label.
struct Column {
    const char* name;
    const char* label; // empty: a column for the program only, shown in no grid
    bool amount;       // money and rates: shown with two decimals
};

// Every column of the contract row with its label.
const Column kContractColumns[] = {
    {"htbh", "合同编号", false},
    {"jxsh", "", false},
    {"fgsh", "销售网点", false},
    {"fgsjc", "网点简称", false},
    {"zt", "状态", false},
    {"cwzt", "收款状态", false},
    {"ywlx", "业务类型", false},
    {"gclx", "购车类型", false},
    {"xslx", "销售类型", false},
    {"xstj", "销售途径", false},
    {"rq", "开单日期", false},
    {"qyrq", "签约日期", false},
    {"qydz", "签约地址", false},
    {"qrr", "确认人", false},
    {"qrsj", "确认时间", false},
    {"czy", "操作员", false},
    {"UpdateRQ", "", false},
    {"url", "", false},
    {"kpsx", "", false},
    {"shjs", "", false}, // the approval flow's own columns
    {"shjb", "", false},
    {"shzw", "", false},
    {"flzt", "返利状态", false},
    {"yjxsh", "车辆性质", false},
    {"ghdw", "供货单位", false},
    {"gkjdh", "顾客接待号", false},
    {"yhmc", "客户名称", false},
    {"dz", "地址", false},
    {"yb", "邮编", false},
    {"dh", "电话", false},
    {"cz", "传真", false},
    {"lxr", "联系人", false},
    {"lxrdh", "联系人电话", false},
    {"sfzh", "身份证号", false},
    {"email", "EMAIL", false},
    {"gzdw", "工作单位", false},
    {"gcyt", "车辆用途", false},
    {"sf", "省份", false},
    {"cs", "城市", false},
    {"xq", "县区", false},
    {"szqy", "乡镇/街道", false},
    {"xxly", "信息来源", false},
    {"clsyd", "车辆使用地", false},
    {"qtyd", "其他约定", false},
    {"memo", "备注", false},
    {"xsy", "销售员", false},
    {"cx", "车系", false},
    {"xh", "型号", false},
    {"wlh", "物料号", false},
    {"cpms", "产品描述", false},
    {"clys", "车辆颜色", false},
    {"pp", "品牌", false},
    {"pzlx", "配置类型", false},
    {"ns", "内饰", false},
    {"xzj", "选装件", false},
    {"bsxh", "新车编号", false},
    {"dph", "底盘号", false},
    {"fdjh", "发动机号", false},
    {"hgzh", "合格证号", false},
    {"cph", "车牌号", false},
    {"jj", "进价", true},
    {"wddbj", "网点调拨价", true},
    {"xsjlj", "销售经理价", true},
    {"cbj", "成本价", true},
    {"lxcb", "利息成本", true},
    {"ck", "车款", true},
    {"xzf", "选装费", true},
    {"xzfbh", "车款是否包含选装费", false},
    {"ygck", "预算价格", true},
    {"yhje", "优惠金额", true},
    {"yhr", "优惠人", false},
    {"kpcj", "其它优惠", true},
    {"kpcjr", "其它优惠人", false},
    {"jiajia", "加价", true},
    {"ygzje", "预估总金额", true},
    {"yfk", "已付款", true},
    {"qkje", "预估欠款", true},
    {"sjzje", "实际总金额", true},
    {"tkje", "结账款", true},
    {"dj", "定金", true},
    {"yfdj", "预付款", true},
    {"fkfs", "付款方式", false},
    {"fklx", "付款类型", false},
    {"sfje", "首付金额", true},
    {"dkje", "贷款金额", true},
    {"bank", "贷款银行", false},
    {"ajdw", "按揭单位", false},
    {"dknx", "贷款年限", false},
    {"dksxf", "贷款手续费", true},
    {"dygzf", "抵押公证费", true},
    {"dydbf", "抵押担保费", true},
    {"dkdcf", "调查费", true},
    {"dkgps", "GPS服务费", true},
    {"dklgj", "留购金", true},
    {"dkzlf", "资料费", true},
    {"dkdyf", "抵押费", true},
    {"dktx", "贷款贴息", true},
    {"dksxfhj", "贷款手续费合计", true},
    {"yhqr", "银行确认", false},
    {"yhqrr", "银行确认人", false},
    {"yhqrsj", "银行确认时间", false},
    {"yhdk", "银行贷款", false},
    {"yhdkr", "贷款人", false},
    {"yhdksj", "贷款时间", false},
    {"cbgs", "保险公司", false},
    {"bxfkfs", "付款类型", false},
    {"bxy", "保险员", false},
    {"ylf", "交强险", true},
    {"bxf", "商业险", true},
    {"qtx", "其它险", true},
    {"ccs", "车船税", true},
    {"csx", "车损险保费", true},
    {"csryzrx", "车上人员责任险", true},
    {"dszzrx", "第三者责任险", true},
    {"dszzrxed", "三责险保额", false},
    {"dqx", "盗抢险保费", true},
    {"cshhx", "车身划痕险", true},
    {"blpsx", "玻璃破碎险保费", true},
    {"bjmpx", "不计免赔险", true},
    {"zrssx", "自燃险", true},
    {"ssx", "涉水险", true},
    {"sjx", "司机险", true},
    {"hsjx", "后视镜险", true},
    {"ybsr", "延保收入", true},
    {"bxbzj", "续保保证金", true},
    {"bxyhje", "保险优惠金额", true},
    {"bxyhr", "保险优惠人", false},
    {"bxyhdf", "保险优惠垫付", false},
    {"zssyx", "是否赠送商业险", false},
    {"bxcb", "保险成本", true},
    {"bxfhj", "预估保险费", true},
    {"bxlr", "保险利润", true},
    {"jqxfl", "交强险返率%", true},
    {"syxfl", "商业险返率%", true},
    {"qtxfl", "其它险返率%", true},
    {"csryxfl", "车上人员责任险返率%", true},
    {"ybfl", "延保返率%", true},
    {"dbfl", "担保返率%", true},
    {"bx", "保险", false},
    {"bxrq", "保险日期", false},
    {"jbrq", "结保日期", false},
    {"fgsbxyj", "二级网点保险佣金", true},
    {"spfkfs", "上牌付款方式", false},
    {"clgzs", "车辆购置税", true},
    {"pzf", "牌照费", true},
    {"spfwf", "上牌服务费", true},
    {"spsxf", "上牌手续费", true},
    {"ycf", "验车费", true},
    {"zzzf", "暂住证费", true},
    {"spjjf", "上牌加急费", true},
    {"sptyf", "拓印费", true},
    {"spjyf", "加油费", true},
    {"spgbf", "上牌工本费", true},
    {"splqf", "路桥费", true},
    {"spfyf", "复印费", true},
    {"spzcf", "注册费", true},
    {"spysf", "上牌预收费", true},
    {"fgmf", "反光膜费", true},
    {"sppzf", "上牌报关费", true},
    {"pzfcb", "上牌成本", true},
    {"spfhj", "预估上牌费", true},
    {"splr", "上牌利润", true},
    {"dbf", "上牌代办费", true},
    {"sp", "上牌", false},
    {"spr", "上牌人", false},
    {"sprq", "上牌日期", false},
    {"spdd", "上牌地点", false},
    {"spmemo", "上牌说明", false},
    {"spfyz", "上牌费预支", true},
    {"spfbx", "上牌费实销", true},
    {"zsf", "装潢费", true},
    {"zszsf", "赠送装潢费", true},
    {"zsfhj", "装潢费合计", true},
    {"zsfhjcb", "装潢成本合计", true},
    {"zsfhjcj", "装潢费差价", true},
    {"gss", "装潢工时", true},
    {"mhq", "灭火器", false},
    {"ty", "拓印", false},
    {"zhlr", "装潢利润", true},
    {"tjzt", "用品提交状态", false},
    {"ypqrzt", "用品确认状态", false},
    {"ypqrr", "用品确认人", false},
    {"ypqrrq", "用品确认日期", false},
    {"jpxsdh", "精品销售单号", false},
    {"dszsf", "代收装饰费", true},
    {"qtf", "其它项目", true},
    {"qtfcb", "其它费成本", true},
    {"qtfhj", "预估其它费", true},
    {"ckf", "出库费", true},
    {"hmbt", "惠民补贴", true},
    {"qybt", "企业补贴", true},
    {"qybtdf", "企业补贴垫付", false},
    {"zhbt", "置换补贴", true},
    {"zhbtdf", "置换补贴垫付", false},
    {"zhlx", "置换类型", false},
    {"dkhlx", "大客户类型", false},
    {"dkhbt", "大客户补贴", true},
    {"dkhbtdf", "大客户补贴垫付", false},
    {"yajin", "押金", true},
    {"jiuche", "旧车", true},
    {"kqbzj", "跨区保证金", true},
    {"sbyq", "送保养券", true},
    {"sxj", "送现金", true},
    {"slp", "送礼品", true},
    {"jyf", "送加油费", true},
    {"tcf", "拖车费", true},
    {"wxysk", "维修预收款", true},
    {"clyb", "车辆延保", false},
    {"clybqx", "车辆延保期限", false},
    {"clybje", "车辆延保费用", true},
    {"clybyh", "车辆延保优惠", true},
    {"hbbt", "补贴", true},
    {"tx", "贴息", true},
    {"ajlr", "按揭利润", true},
    {"dhzq", "订货周期", false},
    {"ddlx", "订单类型", false},
    {"ddtsyq", "订单特殊要求", false},
    {"jhy", "计划员", false},
    {"yjjcrq", "约定交车日期", false},
    {"jcdd", "交车地点", false},
    {"jcrq", "交车日期", false},
    {"jcsj", "交车时间", false},
    {"jcr", "交车人", false},
    {"khjcr", "提车人", false},
    {"khjcrzjh", "交车人证件", false},
    {"kprq", "开票日期", false},
    {"kpr", "开票人", false},
    {"kpje", "开票金额", true},
    {"kpmc", "开票名称", false},
    {"fph", "发票号", false},
    {"fplx", "发票类型", false},
    {"tskp", "特殊开票", false},
    {"tkr", "退款人", false},
    {"tkrq", "退款日期", false},
    {"jssj", "结算时间", false},
    {"cjckr", "主机厂出库人", false},
    {"cjckrq", "主机厂出库日期", false},
    {"xstc", "销售提成金额", true},
    {"xstcbz", "销售提成", false},
    {"dsr", "待审人", false},
    {"dszt", "待审状态", false},
    {"dsjb", "待审级别", false},
    {"dssm", "待审说明", false},
    {"dszw", "待审人职务", false},
    {"dshj", "待审环节", false},
    {"shjg", "审核结果", false},
    {"shr", "审核人", false},
    {"shsj", "审核时间", false},
    {"shyj", "审核意见", false},
    {"zjlshr", "总经理审核人", false},
    {"zjlshsj", "总经理审核时间", false},
    {"scbshr", "市场部审核人", false},
    {"scbshsj", "市场部审核时间", false},
    {"sqyhrq", "优惠申请日期", false},
    {"sqyhje", "申请优惠金额", true},
    {"sqyhsm", "申请优惠说明", false},
    {"yhshr", "优惠审核人", false},
    {"yhshsj", "优惠审核时间", false},
    {"yhshsm", "优惠审核说明", false},
    {"ysck", "预收车款", true},
    {"ysbxf", "预收保险费", true},
    {"yszsf", "预收装潢费", true},
    {"ysspf", "预收上牌费", true},
    {"ysqtf", "预收其它费", true},
    {"ysdksxf", "预收贷款费", true},
    {"yszje", "预收总金额", true},
    {"sjck", "实际车款", true},
    {"sjbxf", "实际保险费", true},
    {"sjzsf", "实际装潢费", true},
    {"sjspf", "实际上牌费", true},
    {"sjdksxf", "实际贷款费", true},
    {"sjqtf", "实际其它费", true},
    {"sjjqx", "实际交强险", true},
    {"sjsyx", "实际商业险", true},
    {"sjcsryzrx", "实际车上人员责任险", true},
    {"sjccs", "实际车船税", true},
    {"sjqtx", "实际其它险", true},
    {"sjspfwf", "实际上牌服务费", true},
    {"sjpzf", "实际牌照费", true},
    {"sjclgzs", "实际车辆购置税", true},
    {"sjdygzf", "实际抵押公证费", true},
    {"sjdkf", "实际贷款手续费", true},
    {"sjdydbf", "实际抵押担保费", true},
    {"sjzzzf", "实际暂住证费", true},
    {"sjhmbt", "实际惠民补贴", true},
    {"sjqybt", "实际企业补贴", true},
    {"sjyajin", "实际押金", true},
    {"sjjiuche", "实际旧车", true},
    {"sjkqbzj", "实际跨区保证金", true},
    {"sjdkdcf", "实际调查费", true},
    {"sjdkgps", "实际GPS服务费", true},
    {"sjdklgj", "实际留购金", true},
    {"sjdkzlf", "实际资料费", true},
    {"sjdkdyf", "实际抵押费", true},
    {"sjycf", "实际验车费", true},
    {"sjspjjf", "实际加急费", true},
    {"sjspgbf", "实际工本费", true},
    {"sjspjyf", "实际加油费", true},
    {"sjsptyf", "实际拓印费", true},
    {"sjspzcf", "实际注册费", true},
    {"sjspfyf", "实际复印费", true},
    {"sjsplqf", "实际路桥费", true},
    {"sjfgmf", "实际反光膜费", true},
    {"sjsppzf", "实际上牌报关费", true},
    {"sjbxbzj", "实际续保保证金", true},
    {"sjybsr", "实际延保收入", true},
    {"sksxf", "刷卡手续费", true},
    {"sjdkhbt", "实际大客户补贴", true},
    {"sjzhbt", "实际置换补贴", true},
    {"sjbxyhje", "实际保险优惠金额", true},
    {"sjbxyhjezjc", "主机厂赠保金额", true},
    {"sjdktx", "实际贷款贴息", true},
    {"sjdktxzjc", "主机厂贷款贴息", true},
    {"sjwxysk", "实际维修预收款", true},
    {"xsybxf", "客户自加保费", true},
    {"jbfl1", "厂家基础返点", true},
    {"jbflje1", "厂家基础返利", true},
    {"jrfl1", "厂家金融返点", true},
    {"jrflje1", "厂家金融返利", true},
    {"zhfl1", "厂家置换返点", true},
    {"zhflje1", "厂家置换返利", true},
    {"dkhfl1", "厂家大客户返点", true},
    {"dkhflje1", "厂家置换返利", true},
    {"xsfl1", "厂家销售返点", true},
    {"xsflje1", "厂家销售金额", true},
    {"bxfl1", "", true},
    {"bxflje1", "", true},
    {"jbfl2", "店内基础返点", true},
    {"jbflje2", "店内基础返利", true},
    {"jrfl2", "店内金融返点", true},
    {"jrflje2", "店内金融返利", true},
    {"zhfl2", "店内置换返点", true},
    {"zhflje2", "店内置换返利", true},
    {"dkhfl2", "店内大客户返点", true},
    {"dkhflje2", "店内大客户返利", true},
    {"xsfl2", "店内销售返点", true},
    {"xsflje2", "厂家销售金额", true},
    {"bxfl2", "", true},
    {"bxflje2", "", true},
    {"jbfl3", "", true},
    {"jbflje3", "", true},
    {"jrfl3", "", true},
    {"jrflje3", "", true},
    {"zhfl3", "", true},
    {"zhflje3", "", true},
    {"dkhfl3", "", true},
    {"dkhflje3", "", true},
    {"xsfl3", "", true},
    {"xsflje3", "", true},
    {"bxfl3", "", true},
    {"bxflje3", "", true},
};

// The columns of the decoration lines and of the other item lines.
const Column kDecorationColumns[] = {
    {"dph", "底盘号", false},    {"zsdm", "装潢代码", false}, {"mc", "装潢名称", false},
    {"dj", "成本价", true},      {"sl", "数量", true},        {"zkj", "结算价", true},
    {"fgsh", "网点号", false},   {"xsj", "原价", true},       {"htbh", "合同编号", false},
    {"lb", "适用车型", false},   {"memo", "备注", false},     {"gss", "工时", true},
    {"zslb", "赠送类别", false}, {"gg", "型号", false},       {"gysmc", "供应商", false},
    {"zdxsj", "最低售价", true}, {"clss", "所属", false},
};
// Close to the decoration columns, but the item code is xmdm instead of zsdm, and lb carries the
// label 赠送 here while the decoration lines label it 适用车型. Code that handles both line sets must
// not treat lb as the same thing.
const Column kOtherItemColumns[] = {
    {"htbh", "合同编号", false}, {"xmdm", "项目编码", false}, {"dph", "底盘号", false},
    {"mc", "项目名称", false},   {"dj", "成本价", true},      {"sl", "数量", true},
    {"zkj", "结算价", true},     {"xsj", "原价", true},       {"lb", "赠送", false},
    {"memo", "备注", false},     {"gss", "工时", true},       {"gg", "型号", false},
    {"gysmc", "供应商", false},
};
// The numbered columns go in pairs: zc1 to zc6 hold a policy and zcje1 to zcje6 the amount of the
// policy with the same number. A new pair needs both entries, or one half would lack its label and
// format.
const Column kStrategyColumns[] = {
    {"htbh", "合同编号", false},
    {"zcbh", "政策编号", false},
    {"clmc", "策略名称", false},
    {"cllb", "策略类别", false},
    {"lb", "类别", false},
    {"xsj", "销售指导价", true},
    {"zc1", "厂家政策", true},
    {"zc2", "管理层政策", true},
    {"zc3", "销售顾问政策", true},
    {"zc4", "赠送费", true},
    {"zc5", "二网政策", true},
    {"zc6", "二网销售服务费", true},
    {"zcje1", "厂家政策金额", true},
    {"zcje2", "管理层政策金额", true},
    {"zcje3", "销售顾问政策金额", true},
    {"zcje4", "赠送费金额", true},
    {"zcje5", "二网政策金额", true},
    {"zcje6", "二网销售服务费金额", true},
    {"rqlx", "日期类型", false},
    {"jj", "进价", true},
    {"memo", "备注", false},
    {"dph", "底盘号", false},
};

// Taking the array by reference lets the compiler work out N, so the loop covers the whole table
// and a new row needs no count to be changed.
template <size_t N> void declare(ClientDataSet* ds, const Column (&columns)[N]) {
    for (const Column& c : columns) {
        Field& f = ds->DeclareField(QString::fromLatin1(c.name));
        // The label and the amount flag are tested separately. In the contract table jxsh has
        // neither and is just hidden, while bxfl1 has an empty label and the amount flag, so it is
        // hidden and still gets the two-decimal format.
        if (*c.label)
            f.SetDisplayLabel(QString::fromUtf8(c.label));
        else
            f.SetVisible(false);
        // The decoder turns a value into the text to show, so rounding to two decimals belongs to
        // the display and is no reason to round the stored amount.
        if (c.amount) f.SetDisplayDecoder(TwoDecimalAmount);
    }
}

// The line datasets have no provider of their own in the data module: they read and write through
// the contract's connection.
void connectLines(ClientDataSet* lines, const char* provider) {
    // Both settings are filled in only where they are still empty, so a server or provider
    // assigned earlier is kept. The server is taken from cds_xsht at this moment, which means the
    // contract dataset must already have its own when the set-up runs.
    if (!lines->RemoteServer()) lines->SetRemoteServer(dm->cds_xsht->RemoteServer());
    if (lines->ProviderName().isEmpty()) lines->SetProviderName(QString::fromLatin1(provider));
}

// Writes one column of the current row by name and skips a name the dataset does not have, so a
// query without one of the default columns does not stop the others from being filled. A misspelt
// name is skipped just as quietly.
void set(ClientDataSet* ds, const char* field, const QString& value) {
    if (Field* f = ds->FindField(QString::fromLatin1(field))) f->SetAsString(value);
}

// A contract is looked up by dealer code and number together, not by the number alone. The two
// parameter names have to match those used in the statements that HtSql returns for the contract
// and its lines.
Params contractKey(const QString& htbh) {
    return {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("htbh"), htbh}};
}

} // namespace

QString TwoDecimalAmount(const QVariant& v) {
    // This test has to come before the conversion: a null variant of a numeric type converts to 0
    // and reports success, so an amount that was never entered would show as "0.00".
    if (v.isNull() || v.toString().trimmed().isEmpty()) return QString();
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? QString::number(d, 'f', 2) : v.toString();
}

void SetUpContractRecord() {
    ClientDataSet* xsht = dm->cds_xsht;
    // The mark is kept as a property on the dataset itself and not in a static variable, so it
    // lasts exactly as long as the dataset, and a newly created data module is set up again.
    if (xsht->property("contractRecordReady").toBool()) return;
    xsht->setProperty("contractRecordReady", true);
    // Each dataset needs its own table because the same name can mean different things: dj is 定金
    // in the contract but 成本价 in the decoration lines.
    declare(xsht, kContractColumns);
    declare(dm->cds_xszs, kDecorationColumns);
    declare(dm->cds_shxm, kOtherItemColumns);
    declare(dm->cds_htxscl, kStrategyColumns);
    // Only the decoration and other item lines are connected here. The strategy dataset gets its
    // labels above, and its server and provider are left as they are.
    connectLines(dm->cds_xszs, "dsp_xszs");
    connectLines(dm->cds_shxm, "dsp_shxm");
}

// Leaves the new row unposted, with the defaults filled in, for the caller to complete. The
// contract number htbh is not among the defaults; DrawContractNumber supplies one separately, and
// until then the row counts as a contract without a number.
void AppendNewContract(const QString& ywlx) {
    SetUpContractRecord();
    ClientDataSet* ds = dm->cds_xsht;
    // A dataset that is already open is not reopened, so the new row is added to whatever rows it
    // holds at that time.
    if (!ds->Active()) OpenWith(*ds, HtSql("contract_empty"));
    // The first sales type of the dealer's list; "直销" when the list cannot be read.
    QString salesType;
    // The sales type is looked up before Append, so an exception that is not an Error leaves this
    // method without a half-filled row in the shared dataset. An Error is logged and replaced by a
    // fixed type, because a missing list should not keep anyone from starting a contract.
    try {
        PrivateQuery q;
        // When open returns false without an exception, the type stays empty, as the fallback
        // belongs to the catch block alone.
        if (q.open(HtSql("sales_types"))) salesType = q.text(QStringLiteral("mc"));
    } catch (const Error&) {
        LogCaught();
        salesType = S("直销");
    }
    // Comes after the lookup on purpose: a site with this setting gets 展厅 whatever the list or the
    // fallback gave.
    if (CurrentSiteProfile().showroomSalesType) salesType = S("展厅");
    // The defaults that follow are written to the current row, so they must stay behind this call.
    // Placed before it, they would go to the row of another contract.
    ds->Append();
    set(ds, "jxsh", DealerCode);
    set(ds, "sf", DealerProvince);
    set(ds, "cs", DealerCity);
    set(ds, "yb", DealerPostcode);
    set(ds, "rq", ContractToday());
    set(ds, "qyrq", ContractToday());
    set(ds, "qydz", S("本公司"));
    set(ds, "jcdd", S("本公司"));
    set(ds, "ylf", QStringLiteral("0"));
    set(ds, "fkfs", S("现款"));
    set(ds, "xsy", OperatorName);
    set(ds, "ywlx", ywlx);
    set(ds, "xslx", salesType);
    set(ds, "mhq", S("无"));
    set(ds, "ty", S("无"));
    set(ds, "fgsh", BranchCode);
    set(ds, "fgsjc", BranchShortName);
    // The four advance flags start with an explicit 否, so a new row holds a definite answer for
    // them and not a blank.
    for (const char* f : {"bxyhdf", "dkhbtdf", "zhbtdf", "qybtdf"})
        set(ds, f, S("否"));
    set(ds, "spfkfs", PlateFeePayMode);
    set(ds, "bxfkfs", CurrentSiteProfile().newContractsCollectInsurance ? S("代收") : InsurancePayMode);
}

// On success the row is already in edit state and the caller can write to its columns at once. The
// decoration, other item and strategy lines still belong to the previously loaded contract until
// their own load methods are called.
bool LoadContract(const QString& htbh) {
    SetUpContractRecord();
    ClientDataSet* ds = dm->cds_xsht;
    // Edit is reached only when OpenWith reports success. After a false result the caller must not
    // go on to change or read the row as if it were the wanted contract.
    if (!OpenWith(*ds, HtSql("contract"), contractKey(htbh))) return false;
    ds->Edit();
    return true;
}

// Opens both line sets in either branch, so the two go together and belong to the same contract.
// The number is not compared with the row in cds_xsht; passing the matching one is up to the
// caller.
void LoadContractLines(const QString& htbh) {
    SetUpContractRecord();
    // A contract without a number has no stored lines yet.
    if (htbh.isEmpty()) {
        // Opening with an empty result, instead of leaving the datasets alone, removes the lines
        // of the contract shown before and still gives the caller open datasets to add lines to.
        OpenWith(*dm->cds_xszs, HtSql("decoration_lines_empty"));
        OpenWith(*dm->cds_shxm, HtSql("other_item_lines_empty"));
        return;
    }
    // The results of the two calls are not checked, since a contract without decoration or other
    // items is an ordinary case and not a failed load.
    OpenWith(*dm->cds_xszs, HtSql("decoration_lines"), contractKey(htbh));
    OpenWith(*dm->cds_shxm, HtSql("other_item_lines"), contractKey(htbh));
}

// Does not call SetUpContractRecord itself, so the labels and formats of these lines are there
// only if one of the methods that do call it has run before.
void OpenStrategyLines(const QString& htbh) {
    ClientDataSet* ds = dm->cds_htxscl;
    // A filter set for an earlier contract would stay on the shared dataset and could hide lines
    // of the one opened now, so it is switched off first.
    ds->SetFiltered(false);
    if (htbh.isEmpty())
        OpenWith(*ds, HtSql("strategy_lines_empty"));
    else
        OpenWith(*ds, HtSql("strategy_lines"), contractKey(htbh));
}

// Each call asks the server for a number again, so the caller should keep the result and not call
// a second time for the same contract. It uses the shared scratch dataset cds_tmp, and whatever
// that held before is lost.
QString DrawContractNumber() {
    ClientDataSet* ds = dm->cds_tmp;
    // Skips the century and takes year and month: from "20240315" the four characters at position
    // 2 are "2403".
    OpenWith(*ds, HtSql("contract_number"), {{QStringLiteral("yymm"), ContractToday().mid(2, 4)}});
    // The number is copied into a string before the dataset is closed, because the field has no
    // row to read from afterwards.
    const QString number = ds->FieldByName(QStringLiteral("zyh")).AsString().trimmed();
    ds->Close();
    // An empty number must not reach a contract: LoadContractLines and OpenStrategyLines take it
    // to mean that nothing is stored yet. An exception stops the caller before that can happen.
    if (number.isEmpty()) throw DataSetError(S("没有取得合同编号"));
    return number;
}

// Dates of a contract come from the server and not from the clock of the workstation, so entries
// made on different machines agree. Once the date is known it is returned without another request.
QString ContractToday() {
    if (ServerDateCompact.isEmpty()) {
        // The two local strings are only there because the call wants them. What counts is that
        // GetServerDate fills ServerDateCompact, which is returned below.
        QString date, time;
        GetServerDate(&date, &time, true);
    }
    return ServerDateCompact;
}

// A closed dataset, a missing column and a blank value all give the same empty text, so the result
// cannot be used to find out whether a contract is loaded.
QString ContractText(const char* field) {
    ClientDataSet* ds = dm->cds_xsht;
    Field* f = ds->Active() ? ds->FindField(QString::fromLatin1(field)) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

} // namespace tarvik
