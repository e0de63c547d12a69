/*
 * Runs the order statistics of a dealer: one window with a filter panel and a row of tabs, each
 * tab a statement whose result fills its own grid. The tables at the top describe the tabs, their
 * columns and their charts, and the constructor builds the grids from them. A click on 统计 or a
 * change of tab leads to sum_spbtnClick(), which gathers the filter, picks the dataset with
 * resultOf() and opens the tab's statement on it. The chart and the export then work on that open
 * result without running the query again. Several tabs share a dataset, so a result counts only
 * for the tab that was run last.
 */
#include "reports/xsddtj.h"

#include "contracts/xskp.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/siteprofiles.h"
#include "platform/data/clientdataset.h"
#include "platform/data/field.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/gridexport.h"
#include "prospects/visitforms.h"
#include "reports/figuresql.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// A tab: its caption and statement ("" for the tabs that run otherwise) and its columns.
struct OrderPage {
    const char* caption;
    // Key of the SQL text that the default branch of sum_spbtnClick() opens; a tab with "" here
    // therefore needs a case of its own there.
    const char* statement;
    // Left empty where the columns are not fixed: the day, month and matrix tabs get theirs from
    // the result after each run, and 销售明细1 takes the bands of salesBands().
    std::vector<BandedColumn> columns;
};

// The position in this list is the tab number, since the constructor and sum_spbtnClick() read
// pages()[tab]. A tab that is added or moved here must be added or moved in the Tab values, in
// resultOf() and in the switch as well. The list is built at the first call and kept for later
// ones.
const std::vector<OrderPage>& pages() {
    static const std::vector<OrderPage> p = {
        {"销售明细1", "sales1", {}},
        {"按日期", "", {}},
        {"按月份", "", {}},
        {"按销售员", "by_salesperson", {{"xsy", "销售员"}, {"xsyhts", "订单数"}}},
        {"按信息来源", "by_source", {{"xxly", "信息来源"}, {"hts", "订单数"}, {"bfb", "百分比(%)"}}},
        {"按状态", "by_status", {{"zt", "状态"}, {"zthts", "订单数"}}},
        {"按付款方式", "by_payment", {{"fkfs", "付款方式"}, {"fkfshts", "订单数"}}},
        {"按车系", "by_series", {{"cx", "车系"}, {"xhhts", "订单数"}, {"xhbfb", "百分比(%)"}}},
        {"按车型", "by_model", {{"xh", "车型"}, {"xhhts", "订单数"}, {"xhbfb", "百分比(%)"}}},
        {"按订车",
         "by_ordering",
         {{"yf", "月份"},
          {"xss", "销售数"},
          {"dcs", "订车数"},
          {"dczq", "订车周期(天)"},
          {"dcl", "订车率(%)"}}},
        {"按保险",
         "by_insurance",
         {{"yf", "月份"}, {"xss", "销售数"}, {"bxs", "保险数"}, {"bxl", "保险率(%)"}}},
        {"按上牌", "by_plates", {{"yf", "月份"}, {"xss", "销售数"}, {"sps", "上牌数"}, {"spl", "上牌率(%)"}}},
        {"按装潢",
         "by_decoration",
         {{"yf", "月份"},
          {"xss", "销售数"},
          {"zhs", "装潢数"},
          {"zsl", "装潢率(%)"},
          {"pjzhf", "平均装潢费"}}},
        {"按按揭", "by_loan", {{"yf", "月份"}, {"xss", "销售数"}, {"ajs", "按揭数"}, {"ajl", "按揭率(%)"}}},
        {"按存销比", "", {{"cx", "车系"}, {"kcs", "库存数"}, {"xshts", "订单数"}, {"cxb", "百分比(%)"}}},
        {"按保险公司",
         "by_insurer",
         {{"cbgs", "保险公司"},
          {"num", "台次"},
          {"jqx", "交强险"},
          {"syx", "商业险"},
          {"qtx", "其他保费"},
          {"csryzrx", "车上人员责任险"},
          {"ybsr", "延保收入"},
          {"bxfhj", "保费合计"},
          {"bxyhje", "保险优惠金额"},
          {"bxcb", "保险成本"},
          {"bxyj", "保费佣金合计"},
          {"lrl", "保险毛利率(%)"}}},
        {"按担保公司",
         "by_guarantor",
         {{"ajdw", "担保公司"}, {"num", "台次"}, {"dydbf", "担保费"}, {"dbyj", "融资服务佣金"}}},
        {"按银行", "by_bank", {{"bank", "银行"}, {"num", "台次"}, {"dkje", "贷款金额"}}},
        {"按装潢供应商",
         "by_supplier",
         {{"gysmc", "供应商"},
          {"zsfhj", "装潢费"},
          {"zsfcb", "装潢费成本"},
          {"gss", "工时"},
          {"lr", "利润"},
          {"lrl", "装潢毛利率(%)"}}},
        {"按毛利",
         "margins",
         {{"htbh", "订单编号"},
          {"yhmc", "客户名称"},
          {"fgsh", "销售网点"},
          {"fgsjc", "网点简称"},
          {"qyrq", "签约日期"},
          {"cx", "车系"},
          {"xh", "车型"},
          {"clys", "颜色"},
          {"dph", "底盘号"},
          {"ck", "报价"},
          {"jj", "进价"},
          {"cbj", "成本价"},
          {"xsjlj", "销售经理价"},
          {"wddbj", "网点调拨价"},
          {"ygck", "成交价"},
          {"yhje", "优惠金额"},
          {"zcml", "整车毛利"},
          {"cjml", "车价毛利"},
          {"celr", "超额利润"},
          {"zsfhj", "装潢费"},
          {"zsfhjcb", "装潢费成本"},
          {"gss", "工时"},
          {"zsfml", "装潢毛利"},
          {"cbgs", "保险公司"},
          {"ylf", "交强险"},
          {"bxf", "商业险"},
          {"ybsr", "延保收入"},
          {"csryzrx", "车上人员责任险"},
          {"qtx", "其它险"},
          {"bxyhje", "保险优惠金额"},
          {"bxml", "保险毛利"},
          {"bxcb", "保险成本"},
          {"ccs", "车船税"},
          {"pzf", "牌照费"},
          {"spfwf", "上牌服务费"},
          {"spsxf", "上牌手续费"},
          {"pzfcb", "上牌成本"},
          {"spml", "上牌毛利"},
          {"ajdw", "按揭单位"},
          {"dygzf", "抵押公证费"},
          {"dydbf", "抵押担保费"},
          {"ajml", "按揭毛利"},
          {"qtf", "其它费"},
          {"ml", "经营毛利合计"},
          {"bank", "贷款银行"},
          {"dkje", "贷款金额"},
          {"dj", "订金"},
          {"kprq", "开票日期"},
          {"fph", "发票号"},
          {"lxr", "联系人"},
          {"lxrdh", "联系人电话"},
          {"xsy", "销售员"}}},
        {"销售明细2",
         "sales2",
         {{"jxsh", "经销商号"},
          {"jxsjc", "经销商简称"},
          {"kprq", "开票日期"},
          {"ddrq", "订单日期(STD)"},
          {"dph", "底盘号"},
          {"Aak", "AAK返利"},
          {"STD", "STD返利"},
          {"cx", "车系"},
          {"xh", "型号"},
          {"clys", "颜色"},
          {"ns", "内饰"},
          {"pzlx", "配置类型"},
          {"ck", "市场指导价"},
          {"fd", "采购直扣返点"},
          {"jj", "采购单价（含税）"},
          {"ygck", "销售单价（含税）"},
          {"zcml_hs", "整车毛利（含税）"},
          {"zcml_bhs", "整车毛利（不含税）"},
          {"jyf", "油卡赠送"},
          {"sjbxyhje", "保险赠送金额"},
          {"zszsf", "赠送装潢费"},
          {"cbgs", "保险公司"},
          {"sbyq", "维修保养赠送"},
          {"qtcb", "其他赠送"},
          {"zscb", "赠送成本（含税）"},
          {"sjjqx", "交强险销售"},
          {"sjsyx", "商业险销售"},
          {"bxlr", "保险盈利"},
          {"zsfhj", "精品销售金额"},
          {"zsfhjcb", "精品销售成本"},
          {"zhlr", "精品盈利"},
          {"zscbzx", "中心精品赠送成本"},
          {"zscbbd", "原厂精品赠送成本"},
          {"zsfzx", "中心精品销售"},
          {"zsfbd", "原厂精品销售"},
          {"ckf", "出库费"},
          {"jiajia", "加价费"},
          {"fgsjc", "二级渠道名称"},
          {"fgsbxyj", "二级渠道保险佣金"},
          {"htbh", "合同编号"},
          {"yhmc", "客户名称"},
          {"lxr", "联系人"},
          {"lxrdh", "联系电话"},
          {"dz", "地址"},
          {"xstj", "渠道来源"},
          {"xsy", "销售员"},
          {"memo", "备注"}}},
        {"保险明细",
         "insurance",
         {{"htbh", "合同编号"},
          {"yhmc", "客户名称"},
          {"dph", "底盘号"},
          {"bx", "保险"},
          {"bxrq", "保险日期"},
          {"kprq", "开票日期"},
          {"cbgs", "保险公司"},
          {"bxf", "商业险"},
          {"ylf", "交强险"},
          {"ccs", "车船税"},
          {"dszzrx", "第三者责任险"},
          {"csx", "车损险保费"},
          {"bjmpx", "不计免赔险"},
          {"dqx", "盗抢险保费"},
          {"blpsx", "玻璃破碎险保费"},
          {"cshhx", "车身划痕险"},
          {"zrssx", "自燃险"},
          {"qtx", "其它险"},
          {"csryzrx", "车上人员责任险"},
          {"ybsr", "延保收入"},
          {"bxcb", "保险成本"},
          {"bxyhr", "保险优惠人"},
          {"bxyhje", "保险优惠金额"},
          {"bxfhj", "预估保险费"},
          {"ysbxf", "预收保险费"},
          {"sjjqx", "实际交强险"},
          {"sjsyx", "实际商业险"},
          {"sjcsryzrx", "实际车上人员责任险"},
          {"sjccs", "实际车船税"},
          {"sjbxf", "实际保险费"},
          {"ywlx", "业务类型"},
          {"xslx", "销售类型"},
          {"bxfkfs", "付款类型"},
          {"xsy", "销售员"},
          {"jqxfl", "交强险返率%"},
          {"syxfl", "商业险返率%"},
          {"csryxfl", "车上人员责任险返率%"},
          {"ybfl", "延保返率%"},
          {"jqxlr", "交强险利润"},
          {"syxlr", "商业险利润"},
          {"csryxlr", "车上人员责任险利润"},
          {"yblr", "延保利润"},
          {"bxlr", "保险利润"},
          {"bxrq", "保险日期"},
          {"jbrq", "结保日期"}}},
        {"装潢明细", "", {{"htbh", "合同编号"},  {"yhmc", "客户名称"},    {"dph", "底盘号"},
                          {"xsy", "销售员"},     {"zsdm", "装潢代码"},    {"mc", "装潢名称"},
                          {"zslb", "类别"},      {"gg", "型号"},          {"dj", "成本价"},
                          {"zdxsj", "最低售价"}, {"xsj", "原价"},         {"zkj", "结算价"},
                          {"sl", "销售数量"},    {"cksl", "出库数量"},    {"ckj", "出库金额"},
                          {"LLRQ", "出库日期"},  {"djhj", "成本价合计"},  {"zdxsjhj", "最低售价合计"},
                          {"xsjhj", "原价合计"}, {"zkjhj", "结算价合计"}, {"gss", "工时"},
                          {"ml", "毛利"},        {"xscj", "销售差价"},    {"ceml", "超额利润"},
                          {"lb", "赠送"},        {"fgsh", "二级网点"},    {"CLDL", "品牌"},
                          {"gysmc", "供应商"},   {"qyrq", "签约日期"},    {"kprq", "开票日期"},
                          {"jcrq", "交车日期"},  {"clss", "所属"},        {"memo", "备注"}}},
        {"其它明细", "other", {{"htbh", "合同编号"}, {"yhmc", "客户名称"}, {"dph", "底盘号"},
                               {"xsy", "销售员"},    {"xmdm", "项目代码"}, {"mc", "名称"},
                               {"sl", "销售数量"},   {"xsj", "原价"},      {"dj", "成本价"},
                               {"gss", "工时"},      {"zkj", "结算价"},    {"ml", "毛利"},
                               {"lb", "赠送"},       {"fgsh", "二级网点"}, {"zslb", "类别"},
                               {"gg", "型号"},       {"gysmc", "供应商"},  {"qyrq", "签约日期"},
                               {"kprq", "开票日期"}, {"jcrq", "交车日期"}, {"memo", "备注"}}},
        {"销售策略明细",
         "strategy",
         {{"htbh", "合同编号"},
          {"yhmc", "客户名称"},
          {"dph", "底盘号"},
          {"cllb", "策略类别"},
          {"zcbh", "政策编号"},
          {"clmc", "策略名称"},
          {"zcje6", "二网销售服务费金额"},
          {"zcje5", "二网政策金额"},
          {"zcje4", "赠送费金额"},
          {"zcje3", "销售顾问政策金额"},
          {"zcje2", "管理层政策金额"},
          {"zcje1", "厂家政策金额"},
          {"zc6", "二网销售服务费"},
          {"zc5", "二网政策"},
          {"zc4", "赠送费"},
          {"zc3", "销售顾问政策"},
          {"zc2", "管理层政策"},
          {"zc1", "厂家政策"},
          {"xsy", "销售员"},
          {"xsj", "销售价"},
          {"jj", "进价"},
          {"yhje", "优惠金额"},
          {"ygck", "开票价"},
          {"cx", "车系"},
          {"xh", "型号"},
          {"clys", "颜色"},
          {"rqlx", "日期类型"},
          {"ddrq", "订单日期(STD)"},
          {"qyrq", "签约日期"},
          {"kprq", "开票日期"},
          {"jcrq", "交车日期"},
          {"zszsf", "赠送装潢费"},
          {"qybt", "企业补贴"},
          {"zhbt", "置换补贴"},
          {"dkhbt", "大客户补贴"},
          {"lb", "类别"},
          {"bxyhje", "保险优惠金额"}}},
        {"按销售员车型", "matrix", {}},
        {"精品中心",
         "",
         {{"ID", "ID"},
          {"销售单号", "销售单号"},
          {"销售时间", "销售时间"},
          {"结算日期", "结算日期"},
          {"客源", "客源"},
          {"车架号", "车架号"},
          {"客户名称", "客户名称"},
          {"商品编号", "商品编号"},
          {"商品名称", "商品名称"},
          {"销售数量", "销售数量"},
          {"成本价", "成本价"},
          {"销售价", "销售价"},
          {"销售金额合计", "销售金额合计"},
          {"销售类型", "销售类型"},
          {"销售类别", "销售类别"},
          {"对账单号", "对账单号"},
          {"是否出库", "是否出库"}}},
        {"保险中心",
         "insurance_centre",
         {{"tbr", "投保人"},
          {"sbr", "受保人"},
          {"bxgs", "保险公司"},
          {"tbrq", "投保日期"},
          {"jbrq", "结保日期"},
          {"lxr", "联系人"},
          {"lxdh", "联系电话"},
          {"dz", "地址"},
          {"xb", "性别"},
          {"sfzh", "身份证号码"},
          {"jbr", "销售员"},
          {"dph", "底盘号"},
          {"cph", "车牌号"},
          {"xh", "型号"},
          {"fdjh", "发动机号"},
          {"ys", "颜色"},
          {"JQXBDH", "交强险保单号"},
          {"JQXBDJE", "交强险金额"},
          {"JQXSXFS", "交强险返点"},
          {"JQXSXF", "交强险返额"},
          {"SYBXDH", "商业险保单号"},
          {"SYXBDJE", "商业险金额"},
          {"SYXSXFS", "商业险返点"},
          {"SYXSXF", "商业险返额"},
          {"JQXFPE", "交强险发票金额"},
          {"SYXFPE", "商业险发票金额"},
          {"TBXS", "投保类型"},
          {"SXFWZ", "经销商简称"},
          {"czy", "操作员"},
          {"czsj", "操作时间"}}},
    };
    return p;
}

// 销售明细1 in its bands.
const BandedColumns& salesBands() {
    // Each band is a heading over neighbouring columns. The first and the last have an empty
    // heading, for columns that belong to no group, such as the order number and the remarks.
    static const BandedColumns b = {
        {"", {{"htbh", "订单编号"}, {"yhmc", "客户名称"}, {"kprq", "开票日期"}}},
        {"车辆",
         {{"dph", "底盘号"},
          {"qyrq", "签约日期"},
          {"jcrq", "交车日期"},
          {"jssj", "结账时间"},
          {"cx", "车系"},
          {"xh", "车型"},
          {"clys", "颜色"},
          {"bsxh", "新车编号"},
          {"qkje", "预估欠款"},
          {"yfk", "已交款"}}},
        {"整车毛利",
         {{"ck", "指导价"},
          {"yhje", "优惠金额"},
          {"ygck", "开票价"},
          {"jj", "整车进价"},
          {"zcml", "整车毛利"},
          {"zcmlbhs", "整车毛利(不含税)"}}},
        {"销售精品",
         {{"zszsf", "赠送装潢费"},
          {"zsfhj", "装潢费"},
          {"zsfhjcb", "装潢费成本"},
          {"gss", "工时"},
          {"zsfml", "装潢毛利"}}},
        {"保险",
         {{"cbgs", "保险公司"},
          {"ylf", "交强险"},
          {"ccs", "车船税"},
          {"bxf", "商业险"},
          {"ybsr", "延保收入"},
          {"csryzrx", "车上人员责任险"},
          {"qtx", "其它险"},
          {"bxyhje", "保险赠送金额"},
          {"bxml", "保险毛利"},
          {"sjsyx", "实际商业险"},
          {"sjcsryzrx", "实际车上人员责任险"},
          {"sjybsr", "实际延保收入"},
          {"sjbxyhje", "实际保险赠送"}}},
        {"贷款",
         {{"ajdw", "担保公司"},
          {"bank", "贷款银行"},
          {"dkje", "贷款金额"},
          {"dksxf", "贷款手续费"},
          {"dygzf", "抵押公证费"},
          {"dydbf", "抵押担保费"},
          {"ajlr", "融资佣金"}}},
        {"上牌", {{"pzf", "牌照费"}, {"spfwf", "上牌服务费"}}},
        {"其它",
         {{"ckf", "出库费"},
          {"qtf", "其它费"},
          {"qtfcb", "其它费成本"},
          {"jiuche", "旧车"},
          {"qybt", "企业补贴"},
          {"zhbt", "置换补贴"},
          {"dkhbt", "大客户补贴"},
          {"qtfhj", "其它费合计"}}},
        {"毛利合计", {{"yccjfl", "预测厂家返利"}, {"ml", "经营毛利合计"}}},
        {"",
         {{"dj", "订金"},
          {"xsy", "销售员"},
          {"xq", "销售区域"},
          {"mhq", "灭火器"},
          {"ty", "拓印"},
          {"memo", "备注"},
          {"ywlx", "业务选择"},
          {"fgsh", "销售网点"},
          {"fgsjc", "网点简称"}}},
    };
    return b;
}

// The chart of a tab: labels, title and the three value choices (an empty field: the choice hidden).
struct OrderChart {
    // Matched against the current tab, so the order of the rows in kCharts does not matter.
    int tab;
    // Result field that names the points of the chart, not a caption, even where it is written in
    // Chinese.
    const char* label;
    const char* title;
    const char* count;
    const char* countCaption;
    // A null field switches this choice off; the caption beside it is still passed on, which is
    // why it has a default.
    const char* amount = nullptr;
    const char* amountCaption = "销售总价";
    const char* average = nullptr;
    const char* averageCaption = "销售数";
};
// A tab without a row here has no chart, and the chart button does nothing on it. The day and
// month rows name Chinese fields because their result is built by OrderCountsByTypeSql(), while
// the other rows use fields listed in pages().
const OrderChart kCharts[] = {
    {Txsddtj_u::ByDay, "日期", "签约日期统计图", "订单数", "订单数"},
    {Txsddtj_u::ByMonth, "月份", "签约月份统计图", "订单数", "订单数"},
    {Txsddtj_u::BySalesperson, "xsy", "销售员统计图", "xsyhts", "订单数"},
    {Txsddtj_u::BySource, "xxly", "信息来源统计图", "hts", "订单数"},
    {Txsddtj_u::ByStatus, "zt", "状态统计图", "zthts", "订单数"},
    {Txsddtj_u::ByPayment, "fkfs", "付款方式统计图", "fkfshts", "订单数"},
    {Txsddtj_u::ByModel, "xh", "车型统计图", "xhhts", "订单数"},
    {Txsddtj_u::BySeries, "cx", "车型统计图", "xhhts", "订单数"},
    {Txsddtj_u::ByOrdering, "yf", "订车统计图", "xss", "销售数", "dcs", "订车数", "dczq", "订车周期(天)"},
    {Txsddtj_u::ByPlates, "yf", "上牌统计图", "xss", "销售数", "sps", "上牌数", "spl", "上牌率"},
    {Txsddtj_u::ByDecoration, "yf", "装潢统计图", "xss", "销售数", "zhs", "装潢数", "pjzhf", "平均装潢费"},
    {Txsddtj_u::ByLoan, "yf", "按揭统计图", "xss", "销售数", "ajs", "按揭数", "ajl", "按揭率"},
};

// The codes of the status and payment boxes by position ("" for 全部 and 所有).
const char* const kStatusCodes[] = {"", "1", "2", "3", "4"};
// Must keep the order of the items added to ComboBox6: 已预收 is at position 2 and gives "2". The
// status codes stand in the same relation to ComboBox1.
const char* const kPaymentCodes[] = {"", "1", "2", "3"};

// Lets callers pass the whole filter to any statement: the parameters are narrowed to the ones
// this SQL text uses before it is opened.
void openOn(ClientDataSet& ds, const QString& sql, const Params& params) {
    OpenWith(ds, sql, ParamsUsedBy(sql, params));
}

// Puts dashes into an eight-character date: "20240315" becomes "2024-03-15". Text of another
// length, an empty picker included, comes back unchanged.
QString dashed(const QString& yyyymmdd) {
    return yyyymmdd.size() == 8 ? yyyymmdd.left(4) + u'-' + yyyymmdd.mid(4, 2) + u'-' + yyyymmdd.right(2)
                                : yyyymmdd;
}

} // namespace

// Builds the window from top to bottom: tools, filter row, hidden panel of further conditions,
// datasets, tabs. No query for a result is started here; that waits for firstShown(), when the
// filter has its starting values.
Txsddtj_u::Txsddtj_u() {
    const auto [layout, bar] = MakeStatsFrame(this, "xsddtj_u", "销售订单统计");
    sum_spbtn = StatsTool(this, bar, {.caption = S("统计")}, [this] { sum_spbtnClick(); });
    map_spbtn = StatsTool(this, bar, {.caption = S("图表")}, [this] { map_spbtnClick(); });
    bsSkinSpeedButton1 = StatsTool(this, bar, {.caption = S("导出")}, [this] { bsSkinSpeedButton1Click(); });
    ys_btn = StatsTool(this, bar, {.caption = S("款项")}, [this] { ys_btnClick(); });
    close_btn = StatsTool(this, bar, {.caption = S("关闭")}, [this] { CloseStatsForm(this); });
    help_btn = StatsTool(this, bar, {.caption = S("帮助")}, [] {});

    auto date = [](QWidget* owner, const char* name) {
        auto* d = new DBDateEdit(owner);
        d->setObjectName(QLatin1String(name));
        return d;
    };
    auto check = [](QWidget* owner, const char* caption, const char* name) {
        auto* c = new QCheckBox(S(caption), owner);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    auto text = [](QWidget* owner, const char* name) {
        auto* e = new QLineEdit(owner);
        e->setObjectName(QLatin1String(name));
        e->setMaximumWidth(120);
        return e;
    };
    auto list = [](QWidget* owner, const char* name) {
        auto* b = new DBComboBox(owner);
        b->setObjectName(QLatin1String(name));
        b->setMinimumWidth(110);
        return b;
    };
    // A date box with its pickers on a row of a grid layout.
    auto range = [](QGridLayout* grid, int row, int column, QCheckBox* box, DBDateEdit* from,
                    DBDateEdit* to) {
        // A range takes four columns: box, start, separator, end. The next one on the same row can
        // therefore begin four further on, as the calls for Panel3 do with 0, 4 and 8.
        grid->addWidget(box, row, column);
        grid->addWidget(from, row, column + 1);
        grid->addWidget(new QLabel(S("至"), box->parentWidget()), row, column + 2);
        grid->addWidget(to, row, column + 3);
    };

    auto* panel = new QGridLayout;
    CheckBox1 = check(this, "签约日期", "CheckBox1");
    DateTimePicker1 = date(this, "DateTimePicker1");
    DateTimePicker2 = date(this, "DateTimePicker2");
    range(panel, 0, 0, CheckBox1, DateTimePicker1, DateTimePicker2);
    Edit3 = text(this, "Edit3");
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The position of an item picks its code in kStatusCodes, so the items and the codes have to
    // be changed together.
    ComboBox1->addItems({S("全部"), S("已确认"), S("已开票"), S("已检查"), S("已交车")});
    ComboBox2 = list(this, "ComboBox2");
    Edit1 = text(this, "Edit1");
    Edit5 = text(this, "Edit5");
    ComboBox4 = list(this, "ComboBox4");
    const QPair<const char*, QWidget*> fields[] = {{"销售网点", Edit3}, {"状态", ComboBox1},
                                                   {"车系", ComboBox2}, {"客户名称", Edit1},
                                                   {"电话", Edit5},     {"销售员", ComboBox4}};
    // Lays the six fields out in two rows of three, to the right of the date range in columns 0 to
    // 3. Field 4, 电话, gets row 4 / 3 = 1, its label in column 4 + 1 * 2 = 6 and its box in column
    // 7. The last pair ends in column 9, which leaves column 10 for Label_result.
    for (int i = 0; i < 6; ++i) {
        panel->addWidget(new QLabel(S(fields[i].first), this), i / 3, 4 + (i % 3) * 2);
        panel->addWidget(fields[i].second, i / 3, 5 + (i % 3) * 2);
    }
    CheckBox5 = check(this, "更多条件", "CheckBox5");
    panel->addWidget(CheckBox5, 1, 0);
    Label_result = new QLabel(this);
    Label_result->setObjectName(QStringLiteral("Label_result"));
    panel->addWidget(Label_result, 0, 10, 2, 1);
    panel->setColumnStretch(11, 1);
    layout->addLayout(panel);

    // Parent of the further conditions, so that hiding this one widget hides them all.
    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* more = new QGridLayout(Panel3);
    more->setContentsMargins(0, 0, 0, 0);
    CheckBox2 = check(Panel3, "开票日期", "CheckBox2");
    DateTimePicker3 = date(Panel3, "DateTimePicker3");
    DateTimePicker4 = date(Panel3, "DateTimePicker4");
    CheckBox3 = check(Panel3, "交车日期", "CheckBox3");
    DateTimePicker5 = date(Panel3, "DateTimePicker5");
    DateTimePicker6 = date(Panel3, "DateTimePicker6");
    CheckBox4 = check(Panel3, "结账日期", "CheckBox4");
    DateTimePicker7 = date(Panel3, "DateTimePicker7");
    DateTimePicker8 = date(Panel3, "DateTimePicker8");
    range(more, 0, 0, CheckBox2, DateTimePicker3, DateTimePicker4);
    range(more, 0, 4, CheckBox3, DateTimePicker5, DateTimePicker6);
    range(more, 0, 8, CheckBox4, DateTimePicker7, DateTimePicker8);
    ComboBox3 = new QComboBox(Panel3);
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    ComboBox5 = list(Panel3, "ComboBox5");
    ComboBox6 = new QComboBox(Panel3);
    ComboBox6->setObjectName(QStringLiteral("ComboBox6"));
    // These positions are turned into codes by kPaymentCodes and must stay in step with it.
    ComboBox6->addItems({S("所有"), S("未预收"), S("已预收"), S("已结帐")});
    xstj_cmb = list(Panel3, "xstj_cmb");
    dph_edt = text(Panel3, "dph_edt");
    TypeInCapitals(dph_edt);
    // Kept as a member, unlike the labels beside it, because firstShown() may change its text to
    // 客户类型 for a site.
    Label5 = new QLabel(S("销售类型"), Panel3);
    Label5->setObjectName(QStringLiteral("Label5"));
    auto* row = new QHBoxLayout;
    const QPair<QLabel*, QWidget*> further[] = {{new QLabel(S("业务类型"), Panel3), ComboBox3},
                                                {Label5, ComboBox5},
                                                {new QLabel(S("收款状态"), Panel3), ComboBox6},
                                                {new QLabel(S("销售途径"), Panel3), xstj_cmb},
                                                {new QLabel(S("底盘号"), Panel3), dph_edt}};
    for (const auto& [label, box] : further) {
        row->addWidget(label);
        row->addWidget(box);
    }
    row->addStretch(1);
    // The row spans the twelve columns that the three date ranges above it take up, so its boxes
    // are not squeezed into the width of a single column.
    more->addLayout(row, 1, 0, 1, 12);
    more->setColumnStretch(12, 1);
    Panel3->hide();
    layout->addWidget(Panel3);

    // The list is given as a function, not as finished values, so DealerCode is read when the
    // function runs and not while the window is being built.
    FillOnDropDown(
        ComboBox2,
        [] {
            return ValueList(OrderStatisticsStatements().text("series"),
                             {{QStringLiteral("jxsh"), DealerCode}});
        },
        false);
    FillOnDropDown(
        ComboBox4,
        [] {
            return ValueList(OrderStatisticsStatements().text("salespeople"),
                             {{QStringLiteral("jxsh"), DealerCode}});
        },
        false);
    FillOnDropDown(
        ComboBox5, [] { return ValueList(OrderStatisticsStatements().text("sales_type_names")); }, false);
    FillOnDropDown(
        xstj_cmb, [] { return ValueList(OrderStatisticsStatements().text("channel_names")); }, false);

    // The four date boxes exclude each other; a box's pickers work while it is checked.
    const QPair<QCheckBox*, QPair<DBDateEdit*, DBDateEdit*>> boxes[] = {
        {CheckBox1, {DateTimePicker1, DateTimePicker2}},
        {CheckBox2, {DateTimePicker3, DateTimePicker4}},
        {CheckBox3, {DateTimePicker5, DateTimePicker6}},
        {CheckBox4, {DateTimePicker7, DateTimePicker8}}};
    for (const auto& [box, pickers] : boxes) {
        const auto [from, to] = pickers;
        // Checking one box unchecks the others, which calls this handler again for each that was
        // checked. Those calls arrive with on == false and only disable their pickers, so it ends
        // there. Unchecking a box checks no other one, so a state with no date at all is possible,
        // and sum_spbtnClick() has to test for it.
        connect(box, &QCheckBox::toggled, this, [this, box, from, to](bool on) {
            if (on)
                for (QCheckBox* other : {CheckBox1, CheckBox2, CheckBox3, CheckBox4})
                    if (other != box) other->setChecked(false);
            from->setEnabled(on);
            to->setEnabled(on);
        });
        // The boxes start unchecked and have sent no toggled signal yet, so their pickers are
        // disabled by hand to match.
        from->setEnabled(false);
        to->setEnabled(false);
    }
    connect(CheckBox5, &QCheckBox::toggled, this, [this](bool on) { moreConditions(on); });

    // These datasets have to exist before the tabs are built, because the loop below gives each
    // grid the pointer that resultOf() returns at that moment.
    cds_httjyf = FigureDataSet(this, "cds_httjyf", "dsp_httj");
    cds_httjxsy = FigureDataSet(this, "cds_httjxsy", "dsp_httj");
    cds_httjfkfs = FigureDataSet(this, "cds_httjfkfs", "dsp_httj");
    cds_httjcx = FigureDataSet(this, "cds_httjcx", "dsp_httj");
    cds_httjdc = FigureDataSet(this, "cds_httjdc", "dsp_httj");
    cds_httjsp = FigureDataSet(this, "cds_httjsp", "dsp_httj");
    cds_httjzh = FigureDataSet(this, "cds_httjzh", "dsp_httj");
    cds_httjaj = FigureDataSet(this, "cds_httjaj", "dsp_httj");
    cds_httjxcx = FigureDataSet(this, "cds_httjxcx", "dsp_httj");

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    for (int t = 0; t < TabCount; ++t) {
        const OrderPage& page = pages()[t];
        // Stays null for a tab that consists of its grid alone; only a tab with a filter row of
        // its own gets a sheet around the grid.
        QWidget* sheet = nullptr;
        Grids[t] = new DataGrid;
        // The names count from one: tab 0 is cxGrid1.
        Grids[t]->setObjectName(QStringLiteral("cxGrid%1").arg(t + 1));
        Grids[t]->setDataSet(resultOf(t));
        // Tabs with a fixed set of columns are limited to captioned fields. For the day, month and
        // matrix tabs this stays off, since their columns are not known until the result is there.
        Grids[t]->setCaptionedFieldsOnly(!page.columns.empty() || t == Sales1);
        if (t == Sales1) {
            SetBandedColumns(Grids[t], salesBands());
            // The column keeps its place in the 保险 band but starts out hidden.
            Grids[t]->setColumnVisible(QStringLiteral("qtx"), false);
        } else if (!page.columns.empty()) {
            QVector<GridColumn> columns;
            for (const BandedColumn& c : page.columns)
                columns << GridColumn(QString::fromUtf8(c.field), QString::fromUtf8(c.caption));
            Grids[t]->setColumns(columns);
        }
        // These two lists filter by a further date that means nothing to the other tabs, so its
        // box and pickers sit on the tab itself. They are independent of the four date boxes
        // above, which exclude each other.
        if (t == DecorationDetail || t == Boutique) {
            sheet = new QWidget;
            auto* v = new QVBoxLayout(sheet);
            v->setContentsMargins(0, 0, 0, 0);
            auto* own = new QHBoxLayout;
            if (t == DecorationDetail) {
                ckrq_cb = check(sheet, "出库日期", "ckrq_cb");
                ckrq1 = date(sheet, "ckrq1");
                ckrq2 = date(sheet, "ckrq2");
                for (QWidget* w :
                     {static_cast<QWidget*>(ckrq_cb), static_cast<QWidget*>(ckrq1),
                      static_cast<QWidget*>(new QLabel(S("至"), sheet)), static_cast<QWidget*>(ckrq2)})
                    own->addWidget(w);
            } else {
                jsrq_cb = check(sheet, "结算日期", "jsrq_cb");
                jsrq1 = date(sheet, "jsrq1");
                jsrq2 = date(sheet, "jsrq2");
                dzdh_edt = text(sheet, "dzdh_edt");
                for (QWidget* w :
                     {static_cast<QWidget*>(jsrq_cb), static_cast<QWidget*>(jsrq1),
                      static_cast<QWidget*>(new QLabel(S("至"), sheet)), static_cast<QWidget*>(jsrq2),
                      static_cast<QWidget*>(new QLabel(S("对账单号"), sheet)),
                      static_cast<QWidget*>(dzdh_edt)})
                    own->addWidget(w);
            }
            own->addStretch(1);
            v->addLayout(own);
            v->addWidget(Grids[t], 1);
        }
        // The grid or its sheet is added in the order of the tab numbers, so the index of the tab
        // widget can be used directly for Grids, pages() and resultOf().
        PageControl1->addTab(sheet ? sheet : Grids[t], S(page.caption));
    }
    layout->addWidget(PageControl1, 1);
    // Connected only after the tabs are in place: adding the first tab to an empty QTabWidget
    // already changes the current index, and the statistics would run before the filter has its
    // starting values.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        dm->cds_xsht->Close();
        cds_httjxcx->Close();
        // Each change of tab runs the statistics for the new tab, so that a grid on a shared
        // dataset gets its own result. The guard is set here because the call comes from a signal
        // and not from a tool button.
        RunGuarded([this] { sum_spbtnClick(); });
    });
    releaseWhenClosed([] { dm->cds_xsht->Close(); });
}

// Gives the dataset that a tab fills and its grid shows. Sharing is possible because one tab is
// visible at a time: 按信息来源 and 按车型 both use cds_httjcx, and the lists without a case of their own
// fall through to dm->cds_pub. The grid is bound to it once, in the constructor, so a changed
// assignment here applies to grid, query, chart and export together.
ClientDataSet* Txsddtj_u::resultOf(int tab) {
    switch (tab) {
    case ByDay:
        return dm->cds_httj;
    case ByMonth:
        return cds_httjyf;
    case BySalesperson:
        return cds_httjxsy;
    case BySource:
    case ByModel:
        return cds_httjcx;
    case ByStatus:
        return dm->cds_httj_zt;
    case ByPayment:
        return cds_httjfkfs;
    case BySeries:
        return cds_httjxcx;
    case ByOrdering:
        return cds_httjdc;
    case ByInsurance:
    case ByPlates:
        return cds_httjsp;
    case ByDecoration:
        return cds_httjzh;
    case ByLoan:
        return cds_httjaj;
    case InsuranceDetail:
        return dm->cds_xsht;
    default:
        return dm->cds_pub;
    }
}

// Sets the starting values once the window is shown, fits it to the site's profile and runs the
// first statistics. The presets come before the run, because filterParams() reads them from the
// controls.
void Txsddtj_u::firstShown() {
    RunGuarded([this] {
        const QPair<DBDateEdit*, DBDateEdit*> ranges[] = {{DateTimePicker1, DateTimePicker2},
                                                          {DateTimePicker3, DateTimePicker4},
                                                          {DateTimePicker5, DateTimePicker6},
                                                          {DateTimePicker7, DateTimePicker8},
                                                          {ckrq1, ckrq2},
                                                          {jsrq1, jsrq2}};
        for (const auto& [from, to] : ranges)
            PresetMonthToDate(from, to);
        // Also enables the signing pickers, through the toggled handler; up to here all four pairs
        // are disabled.
        CheckBox1->setChecked(true);
        ckrq_cb->setChecked(true);
        jsrq_cb->setChecked(true);
        PresetBranch(Edit3);
        AddBusinessTypes(ComboBox3);
        const SiteProfile& site = CurrentSiteProfile();
        if (site.salesTypeIsCustomerType) Label5->setText(S("客户类型"));
        if (!site.salesTypeFilters.isEmpty()) {
            // A site with its own sales types replaces the list from the database. The text is
            // emptied afterwards, so the filter starts without a type whatever the new list has
            // selected.
            ComboBox5->setItems(site.salesTypeFilters);
            ComboBox5->setText(QString());
        }
        // The two outside lists are the last tabs: taking them away leaves the others where they are.
        if (!site.orderStatisticsOutsideTabs) {
            // The higher index goes first: with Boutique taken away before it, InsuranceCentre
            // would have moved down by one and its number would no longer fit.
            PageControl1->removeTab(InsuranceCentre);
            PageControl1->removeTab(Boutique);
        }
        PageControl1->setCurrentIndex(Sales1);
        // Called directly because choosing a tab that is already current sends no currentChanged
        // signal, and without a signal nothing would be counted.
        sum_spbtnClick();
    });
}

// Shows or hides the further conditions. Showing changes no value; hiding also takes conditions
// back, so that a date range chosen in the panel does not go on filtering out of sight.
void Txsddtj_u::moreConditions(bool on) {
    Panel3->setVisible(on);
    if (on) return;
    // If one of these was the checked date, no date box is checked afterwards, and the next run
    // asks for one.
    for (QCheckBox* box : {CheckBox2, CheckBox3, CheckBox4})
        box->setChecked(false);
    ComboBox3->setCurrentIndex(0);
    ComboBox5->setText(QString());
    ComboBox6->setCurrentIndex(0);
}

// Names the date that the range applies to. At most one box is checked, so the order of the tests
// does not matter. Signing is also the answer when none is checked, which sum_spbtnClick() rules
// out before it asks.
OrderDate Txsddtj_u::dateKind() const {
    if (CheckBox2->isChecked()) return OrderDate::Invoicing;
    if (CheckBox3->isChecked()) return OrderDate::Delivery;
    if (CheckBox4->isChecked()) return OrderDate::Closing;
    return OrderDate::Signing;
}

// The pickers are listed in the numeric order of OrderDate, from signing to closing. With 交车日期
// checked, for example, the kind is Delivery, number 2, and the start is DateTimePicker5. A new
// kind needs an entry here, in rangeEnd() and in kDateKinds.
DBDateEdit* Txsddtj_u::rangeStart() const {
    DBDateEdit* const starts[] = {DateTimePicker1, DateTimePicker3, DateTimePicker5, DateTimePicker7};
    return starts[int(dateKind())];
}

DBDateEdit* Txsddtj_u::rangeEnd() const {
    DBDateEdit* const ends[] = {DateTimePicker2, DateTimePicker4, DateTimePicker6, DateTimePicker8};
    return ends[int(dateKind())];
}

// Reads the whole filter from the controls as trimmed text, whichever tab is current; openOn()
// later picks what a statement needs. Empty values are kept in the list and not dropped. The range
// d1 to d2 belongs to the checked date, so its meaning comes from the date kind given to
// OrderSql().
Params Txsddtj_u::filterParams() const {
    auto p = [](const char* name, const QString& value) {
        return Param{QLatin1String(name), value.trimmed()};
    };
    // The positions of the two code boxes are clamped, so a box with nothing selected, index -1,
    // reads entry 0 and gives an empty code instead of reaching outside the array.
    return {p("jxsh", DealerCode),
            p("zt", QLatin1String(kStatusCodes[qBound(0, ComboBox1->currentIndex(), 4)])),
            p("yhmc", Edit1->text()),
            p("lxrdh", Edit5->text()),
            p("cx", ComboBox2->text()),
            p("ywlx", ComboBox3->currentText()),
            p("xsy", ComboBox4->text()),
            p("xslx", ComboBox5->text()),
            p("xstj", xstj_cmb->text()),
            p("fgsh", Edit3->text()),
            p("cwzt", QLatin1String(kPaymentCodes[qBound(0, ComboBox6->currentIndex(), 3)])),
            p("dph", dph_edt->text()),
            p("d1", rangeStart()->value()),
            p("d2", rangeEnd()->value())};
}

// Runs the statement of the current tab. It takes the common filter, adds what the tab needs
// besides, opens the result on the tab's dataset and at the end adjusts date display, columns and
// message. Cases that return early skip that last part.
void Txsddtj_u::sum_spbtnClick() {
    // Without a checked box dateKind() would answer Signing and count over a range the user has
    // switched off, so the run stops here.
    if (!CheckBox1->isChecked() && !CheckBox2->isChecked() && !CheckBox3->isChecked() &&
        !CheckBox4->isChecked()) {
        MessageBox(S("请打钩其中一个日期。"), S("提示"), MsgIcon::Information);
        return;
    }
    const int tab = PageControl1->currentIndex();
    const OrderDate kind = dateKind();
    Params params = filterParams();
    ClientDataSet* ds = resultOf(tab);
    // Adds a parameter to this run's own copy of the filter. It has to be called before openOn(),
    // which reads the list.
    auto bind = [&params](const char* name, const QString& value) {
        params.append({QLatin1String(name), value});
    };
    // Lasts until the function is left, by an early return or an exception too. It begins after
    // the check above, so the message box does not appear under a busy notice.
    BusyScope busy(this, S("正在统计数据，请稍候…… "));
    switch (tab) {
    case ByDay:
    case ByMonth: {
        // Counting by sales type takes two queries: the first finds the types that occur under the
        // current filter, the second is composed from them.
        const QString typesSql = OrderSql("sales_types", kind);
        const QStringList types = FigureValues(typesSql, ParamsUsedBy(typesSql, params));
        {
            // The text is composed before openOn() is called, because this function is given the
            // parameter list to write to, and openOn() must see the list complete.
            const QString sql = OrderCountsByTypeSql(tab == ByMonth, kind, types, &params);
            openOn(*ds, sql, params);
        }
        // The number of columns depends on the types found, so they are built anew after each run.
        BuildGridColumns(ds, Grids[tab], 100);
        break;
    }
    case BySource:
    case BySeries:
    case ByModel: {
        // Without matching contracts the grid keeps what it showed.
        PrivateQuery total;
        // The count uses the same date kind and filter as the statement that follows, so zero here
        // means that the statement would have no contracts to work on.
        const QString count = OrderSql("count", kind);
        total.open(count, ParamsUsedBy(count, params));
        if (total->FieldByName(QStringLiteral("n")).AsInteger() == 0) return;
        openOn(*ds, OrderSql(pages()[tab].statement, kind), params);
        break;
    }
    case ByOrdering:
        // These take the signing range even when another date box is checked, whereas d1 and d2
        // follow the checked box.
        bind("q1", DateTimePicker1->value());
        bind("q2", DateTimePicker2->value());
        openOn(*ds, OrderSql("by_ordering", kind), params);
        break;
    case StockSales: {
        const QString start = rangeStart()->value();
        // Only the start decides. If the range starts on the 20th of the server's current month,
        // the live statement is used; if it starts in the month before and ends in this one, the
        // monthly statement is used for all of it.
        const bool live = MonthOf(start) == MonthOf(ServerDate);
        bind("m1", MonthOf(start));
        bind("m2", MonthOf(rangeEnd()->value()));
        openOn(*ds, OrderSql(live ? "stock_sales_live" : "stock_sales_month", kind), params);
        break;
    }
    case DecorationDetail: {
        // The box chooses between two statements and does not just leave out a condition. l1 and
        // l2 are added in both cases, and openOn() drops what the chosen text does not use.
        const bool issued = ckrq_cb->isChecked();
        bind("l1", ckrq1->value());
        bind("l2", ckrq2->value());
        openOn(*ds, OrderSql(issued ? "decoration_issued" : "decoration", kind), params);
        break;
    }
    case Boutique: {
        // This list gets the dealer's short name in addition to the dealer code that the common
        // filter carries.
        bind("jxsjc", DealerShortName);
        bind("dzdh", dzdh_edt->text().trimmed());
        // The statements of this list take their dates with dashes, unlike the common range, which
        // is passed as the pickers give it.
        bind("j1", dashed(jsrq1->value()));
        bind("j2", dashed(jsrq2->value()));
        openOn(*ds, OrderSql(jsrq_cb->isChecked() ? "boutique_settled" : "boutique", kind), params);
        break;
    }
    case InsuranceCentre:
        bind("jxsjc", DealerShortName);
        openOn(*ds, OrderSql("insurance_centre", kind), params);
        break;
    case Matrix: {
        // The matrix's procedure takes the date kind and only some of the filter's inputs.
        static const char* const kDateKinds[] = {"qyrq", "kprq", "jcrq", "jzrq"};
        // Here the date kind travels as a parameter, for the delivery date as "jcrq". That is why
        // the text is fetched directly and not through OrderSql(), which is given the kind to form
        // the statement.
        bind("rqbz", QLatin1String(kDateKinds[int(kind)]));
        openOn(*ds, OrderStatisticsStatements().text("matrix"), params);
        BuildGridColumns(ds, Grids[tab], 120);
        // Has to follow the building of the columns: they come from the result, and before that
        // there is nothing to merge.
        MergeEdgeColumns(Grids[tab], 3);
        return;
    }
    default:
        openOn(*ds, OrderSql(pages()[tab].statement, kind), params);
        break;
    }
    // The names cover the date fields of all three lists. A result need not have each of them, so
    // a field that is not found is passed over. The mask is set after the opening, when the fields
    // of the new result are there.
    if (tab == Sales1 || tab == Sales2 || tab == StrategyDetail)
        for (const char* f : {"qyrq", "kprq", "jcrq", "jssj", "ddrq"})
            if (Field* field = ds->FindField(QLatin1String(f))) ShowThroughDateMask(field);
    // The purchase price shows only while no branch is entered. It is set on each run in both
    // directions, so emptying the branch box brings the column back at the next run.
    if (tab == Margins) Grids[tab]->setColumnVisible(QStringLiteral("jj"), Edit3->text().trimmed().isEmpty());
    // A result with rows clears the message of an earlier run. The status tab leaves the label as
    // it is.
    if (tab != ByStatus) Label_result->setText(ds->IsEmpty() ? S("没有相关统计数据！") : QString());
}

// Draws the chart of the current tab from the result already open. Filter values changed since the
// last run have no effect until 统计 is clicked again.
void Txsddtj_u::map_spbtnClick() {
    const int tab = PageControl1->currentIndex();
    for (const OrderChart& c : kCharts) {
        if (c.tab != tab) continue;
        ClientDataSet* ds = resultOf(tab);
        if (!ds->Active() || ds->IsEmpty()) return;
        // Turns a field and its caption into one choice of the chart window; a null field gives an
        // empty name and a hidden choice, so charts with one value and charts with three use the
        // same call.
        auto choice = [](const char* field, const char* caption) {
            return ChartChoice{field ? S(field) : QString(), S(caption), field != nullptr};
        };
        ShowChoiceChart(this, ds, S(c.label), S(c.title), choice(c.count, c.countCaption),
                        choice(c.amount, c.amountCaption), choice(c.average, c.averageCaption));
        return;
    }
}

// Exports what the last run of this tab left in its dataset, with the columns of its grid. The
// index still fits on sites without the outside tabs, because those are removed from the end.
void Txsddtj_u::bsSkinSpeedButton1Click() {
    const int tab = PageControl1->currentIndex();
    ExportGridToFile(resultOf(tab), Grids[tab]);
}

// Opens the receipts window for the contract of the current row in dm->cds_pub. Results without an
// htbh field, such as the counts by bank, have no contract to show, and the click does nothing.
void Txsddtj_u::ys_btnClick() {
    ClientDataSet* rows = dm->cds_pub;
    if (!rows->Active() || rows->IsEmpty() || !rows->FindField(QStringLiteral("htbh"))) return;
    // Taken as a copy of the text, so the number no longer depends on the row it came from.
    const QString htbh = rows->FieldByName(QStringLiteral("htbh")).AsString().trimmed();
    ClientDataSet* contract = dm->cds_xsht;
    // A filter left on the shared dataset could hide the contract and make the test for an empty
    // result below end the call, so it is switched off before the opening.
    contract->SetFiltered(false);
    OpenWith(*contract, OrderStatisticsStatements().text("contract"),
             {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("htbh"), htbh}});
    if (contract->IsEmpty()) return;
    // A local object, owned by this function: it is destroyed when the modal run ends, and the
    // statistics window is its parent meanwhile. The number is filled in and the tool bar hidden
    // before the window appears.
    Txskpf receipts(this);
    receipts.Edit4->setText(htbh);
    receipts.toolBar->hide();
    ExecModal(receipts);
}

} // namespace tarvik
