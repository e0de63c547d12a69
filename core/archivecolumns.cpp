/*
 * Supplies three fixed lists about the customer archive's columns: those the lists show, further
 * ones that only have captions, and those to hide. The first two pair a field name with its
 * caption; the third holds bare field names. No field stands in more than one list, so a column
 * that changes its role must be moved, not copied. Each list is built on the first call and then
 * shared by reference.
 */
#include "core/archivecolumns.h"

namespace tarvik {

// The order of the entries is the order of the columns, so a new entry belongs where its column
// should appear, not simply at the end.
const QVector<std::pair<const char*, const char*>>& ArchiveColumns() {
    // Both halves of a pair are plain char pointers. Compare a key by its text, since == would
    // compare addresses, and decode a caption as UTF-8, because a Latin-1 conversion would garble
    // the Chinese.
    static const QVector<std::pair<const char*, const char*>> columns{
        {"xsbm", "选中"},          {"fgsh", "销售网点"},       {"fgsjc", "二级网点简称"},   {"yhmc", "客户名称"},
        {"xsrq", "购车日期"},      {"dph", "车架号码"},        {"fdjh", "发动机号"},        {"pp", "品牌"},
        {"cx", "车系"},            {"xh", "车型"},             {"clys", "车辆颜色"},        {"zt", "状态"},
        {"jxsshr", "经销商审核人"}, {"jxsshsj", "经销商审核时间"}, {"shjg", "审核结果"},     {"shmemo", "审核备注"},
        {"khtsjh", "客户特殊记号"}, {"lxr", "联系人"},          {"xb", "性别"},              {"lxdh", "联系电话"},
        {"dz", "地址"},            {"yb", "邮编"},             {"sheng", "省份"},           {"city", "城市"},
        {"xq", "县"},              {"szqy", "乡镇/街道"},      {"clspd", "车辆上牌地"},     {"dhqh", "电话区号"},
        {"czdh", "传真"},          {"dwdh", "用户电话"},       {"jsy", "驾驶员"},           {"jsydh", "驾驶员电话"},
        {"email", "电子邮箱"},     {"clyt", "车辆用途"},       {"scrq", "生产日期"},        {"xsjg", "销售价格"},
        {"qtfy", "总费用"},        {"jdrq", "建档日期"},       {"lzrq", "领证日期"},        {"tcrq", "提车日期"},
        {"cbgs", "保险公司"},      {"tbrq", "投保日期"},       {"jbrq", "结保日期"},        {"cph", "车牌号"},
        {"sfzh", "身份证号"},      {"birthday", "生日"},       {"whcd", "文化程度"},        {"zy", "职业"},
        {"grah", "个人爱好"},      {"srsp", "收入水平"},       {"yhdw", "客户单位"},        {"xsy", "销售员"},
        {"jcr", "交车人"},         {"gcxz", "购车型态"},       {"xxly", "信息来源"},        {"hfzt", "回访状态"},
        {"llms", "录入方式"},      {"hgzh", "合格证号"},       {"wlh", "物料号"},           {"cpms", "产品描述"},
        {"bsxh", "新车编号"},      {"xzj", "选装件"},          {"pzlx", "配置"},            {"ns", "内饰"},
        {"xsgsdm", "销售公司代码"}, {"kpdj", "开票单据"},       {"kprq", "开票日期"},        {"kpjg", "开票价格"},
        {"jxsh", "经销商号"},      {"jxsjc", "经销商简称"},    {"url1", "附件（合格证）"},  {"url2", "附件（购置发票）"},
        {"wqzh", "客户未取物品"},  {"memo", "备注"},           {"yjxsh", "原经销商号"},     {"zhxgsj", "最后修改时间"},
        {"jsr", "介绍人"},         {"jsrdh", "介绍人电话"},    {"jsrcph", "介绍人车牌号"},  {"jsrdph", "介绍人底盘号"},
        {"jsrgcrq", "介绍人购车日期"}, {"jsfy", "介绍费"},     {"jscs", "介绍次数"},        {"ghdw", "供货单位"},
        {"ghyy", "关怀意愿"},      {"ghcs", "关怀次数"},       {"zhghsj", "最后关怀时间"},  {"htbh", "合同编号"},
        {"pf", "评分"},            {"ywlx", "业务类型"},       {"xslx", "销售类型"},        {"issjc", "是否试驾车"},
        {"dzcx", "竞争车系"},      {"nld", "年龄段"},          {"gmxg", "购买习惯"},        {"khxb", "车主性别"},
        {"khsr", "车主生日"},      {"khsfzh", "车主证件号"},   {"gcnl_cz", "车主购车年龄"}, {"lxrdz", "联系人地址"},
        {"lxrdw", "联系人单位"},   {"lxrdwdz", "联系人单位地址"}, {"gcnl_lxr", "联系人购车年龄"}, {"lxrhy", "联系人职业"},
        {"qq", "QQ"},              {"wxh", "微信号"},          {"sfgzwx", "是否关注微信"},  {"sfhy", "是否入会会员"},
        {"hykh", "会员卡号"},      {"hyqk", "婚姻情况"},
    };
    return columns;
}

// Some keys here nearly match those of the shown list: lxrdh is the contact's telephone, while
// lxdh over there is the general contact telephone. Match whole names, never prefixes.
const QVector<std::pair<const char*, const char*>>& ArchiveOtherColumns() {
    // JSTX is in capitals unlike its neighbours, so a case-sensitive lookup has to use exactly
    // this spelling.
    static const QVector<std::pair<const char*, const char*>> columns{
        {"khdm", "客户代码"},       {"zzc", "制造厂"},          {"dwdm", "单位代码"},       {"cp", "厂牌"},
        {"swdbshr", "办事处审核人"}, {"swdbshsj", "办事处审核时间"}, {"xsgsshr", "审批人"}, {"xsgsshsj", "审批时间"},
        {"bfllx", "不返利类型"},    {"JSTX", "下次季审日期"},   {"gzrq", "跟踪日期"},       {"gzsj", "跟踪时间"},
        {"gzr", "跟踪人"},          {"gznr", "跟踪内容"},       {"gzmemo", "跟踪备注"},     {"nl", "年龄"},
        {"lxrdh", "联系人电话"},
    };
    return columns;
}

// These names carry no captions because their columns are not meant to be seen; a column that a
// form starts to use must leave this list and gain a caption in one of the others.
const QVector<const char*>& ArchiveUnusedColumns() {
    static const QVector<const char*> columns{"xcbz", "gzfp", "swdbxgsj", "UpdateRQ"};
    return columns;
}

} // namespace tarvik
