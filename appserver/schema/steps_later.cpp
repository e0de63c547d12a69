// Steps after 1.14.0809.01, the last step of the client's first full list.
#include "appserver/schema/stepdata.h"

#include <cstddef>

namespace tarvik::schema {

using namespace pieces;

namespace {

// An entry of the function catalogue (xtgn_jxs) that a step adds.
struct CatalogueEntry {
    const char *gndm, *gnmc, *qxdm, *sfcd, *gnpy;
};

// Inserts the entries a database lacks: one that it has already (by its code, or a form's by its
// function code) stays as it is, and an entry goes only under an entry the database holds.
template <std::size_t N> QVector<Op> catalogueEntries(const CatalogueEntry (&entries)[N]) {
    QVector<Op> ops;
    for (const CatalogueEntry& e : entries)
        ops << data(QStringLiteral("insert into xtgn_jxs (gndm, gnmc, memo, sfcd, gnpy, qxdm) select cast(?1 as varchar(20)), "
                                   "cast(?2 as varchar(100)), null, cast(?3 as varchar(10)), cast(?4 as varchar(20)), "
                                   "cast(?5 as varchar(20)) where not exists (select 1 from xtgn_jxs where gndm = "
                                   "cast(?1 as varchar(20))) and not exists (select 1 from xtgn_jxs where "
                                   "cast(?4 as varchar(20)) <> '' and gnpy = cast(?4 as varchar(20))) and exists "
                                   "(select 1 from xtgn_jxs p where p.gndm = substr(cast(?1 as varchar(20)), 1, "
                                   "length(cast(?1 as varchar(20))) - 2))"),
                    {u(e.gndm), u(e.gnmc), u(e.sfcd), u(e.gnpy), u(e.qxdm)});
    return ops;
}

// The dealer's own plan number (dealer code, family letters, month and a four-digit sequence) no
// longer fits in twelve characters.
Step widerDealerPlanNumbers() {
    QVector<Op> widths;
    for (const char* table :
         {"jxs_encxml", "jxs_ewcxml", "jxs_kycxml", "jxs_xzcxml", "jxs_yccxml", "jxs_zxcxml"})
        widths << alterColumn(table, col("jxszyh", "varchar(20)"));
    return batchStep("1.14.0810.01", {plain(widths)});
}

// The question and suggestion boards' status holds "-1" (an entry withdrawn) besides "0" and "1".
// PostgreSQL databases whose steps of the closing-rate and split functions ran before those steps made
// them as SQL functions get them now (the scripts replace what is there). An after-sales store made by
// an earlier release takes the tables and columns of the reports (materials issued, insurance taken).
Step boardStatusFunctionsAndStore() {
    return batchStep("1.14.0811.01",
                     {plain({alterColumn("zxjd_jxs", col("zt", "varchar(2)")),
                             alterColumn("xtgj_jxs", col("zt", "varchar(2)")), script("steps/f_klhz"),
                             script("steps/getsplitofindex"), script("steps/getsplitlength"),
                             forwardAfterSalesStore()})});
}

// A dealer keeps its last administrator, and its last enabled one: the operator table refuses a
// delete, a disabling, or a change of name, position or dealer that would leave it without one. A
// database that has triggers of those names from an earlier release takes them anew.
Step lastAdministratorGuard() {
    return batchStep("1.14.0812.01",
                     {plain({dropTriggerIfExists("del_czy_jxs_last", "czy_jxs"),
                             dropTriggerIfExists("upd_czy_jxs_last", "czy_jxs"),
                             script("steps/czy_jxs_admin_guard")})});
}

// The actions the forms check that the function catalogue lacked, under the entries of their forms
// (so that a role can be given them): the insurance agency's, the vehicles' release (检索, 确认,
// 交车), the receiving's 检索 and others, the remittances, the transfers, the returns, the
// payments' 检索 and 新建, the competitor reports, the regions, the login log, the contract list's
// 新建 and 延迟开票, the decoration materials, the salaries; the reports' entries the function tree
// opens (违规举报报告, 随车资料补办, 试乘试驾车申请) with their actions; and the system settings. An
// entry that a database has already (by its code, or a form's by its function code) stays as it is,
// and an action goes only under an entry the database holds.
Step catalogueOfEveryCheckedRight() {
    static const CatalogueEntry entries[] = {
        {"B020201", "检索", "B030101", "", ""},
        {"B020202", "新建", "B030102", "", ""},
        {"B020203", "打开", "B030103", "", ""},
        {"B020204", "删除", "B030104", "", ""},
        {"B020205", "统计", "B030105", "", ""},
        {"B020206", "图表", "B030106", "", ""},
        {"B020207", "短信", "B030107", "", ""},
        {"B040201", "检索", "B050201", "", ""},
        {"B040202", "确认", "B050202", "", ""},
        {"B040203", "交车", "B050203", "", ""},
        {"B040101", "检索", "B050101", "", ""},
        {"B040104", "删除", "B050104", "", ""},
        {"B040105", "统计", "B050105", "", ""},
        {"B040106", "导出", "B050106", "", ""},
        {"B040107", "打印", "B050107", "", ""},
        {"B030801", "检索", "B040401", "", ""},
        {"B030802", "新建", "B040402", "", ""},
        {"B030803", "打开", "B040403", "", ""},
        {"B030805", "统计", "B040405", "", ""},
        {"B030806", "图表", "B040406", "", ""},
        {"B040801", "检索", "B050801", "", ""},
        {"B040802", "新建", "B050802", "", ""},
        {"B040803", "打开", "B050803", "", ""},
        {"B040804", "删除", "B050804", "", ""},
        {"B040805", "发运", "B050805", "", ""},
        {"B030301", "检索", "B040301", "", ""},
        {"B030302", "新建", "B040302", "", ""},
        {"B060201", "检索", "B060201", "", ""},
        {"B060202", "新建", "B060202", "", ""},
        {"B060203", "打开", "B060203", "", ""},
        {"B060204", "删除", "B060204", "", ""},
        {"S010301", "增加", "S010301", "", ""},
        {"S010302", "修改", "S010302", "", ""},
        {"S010303", "保存", "S010303", "", ""},
        {"S010304", "删除", "S010304", "", ""},
        {"S020601", "检索", "S020601", "", ""},
        {"S020602", "统计", "S020602", "", ""},
        {"S020603", "清除", "S020603", "", ""},
        {"S020604", "导出", "S020604", "", ""},
        {"B020301", "检索", "B050901", "", ""},
        {"B020302", "新建", "B050902", "", ""},
        {"B020303", "打开", "B050903", "", ""},
        {"B020304", "删除", "B050904", "", ""},
        {"B020102", "新建", "B010602", "", ""},
        {"B020106", "延迟开票", "B010606", "", ""},
        {"S010201", "检索", "S010201", "", ""},
        {"S010202", "增加", "S010202", "", ""},
        {"S010203", "打开", "S010203", "", ""},
        {"S010204", "删除", "S010204", "", ""},
        {"B110901", "检索", "B070901", "", ""},
        {"B110902", "新建", "B070902", "", ""},
        {"B110903", "打开", "B070903", "", ""},
        {"B110904", "删除", "B070904", "", ""},
        {"B0621", "违规举报报告", "B0604", "1", "WGJB"},
        {"B062101", "检索", "B060401", "", ""},
        {"B062102", "新建", "B060402", "", ""},
        {"B062103", "打开", "B060403", "", ""},
        {"B062104", "删除", "B060404", "", ""},
        {"B0622", "随车资料补办", "B0605", "1", "SCZLBB"},
        {"B062201", "检索", "B060501", "", ""},
        {"B062202", "新建", "B060502", "", ""},
        {"B062203", "打开", "B060503", "", ""},
        {"B062204", "删除", "B060504", "", ""},
        {"B062205", "导出", "B060505", "", ""},
        {"B0623", "试乘试驾车申请", "B0606", "1", "SCSJSQ"},
        {"B062301", "检索", "B060601", "", ""},
        {"B062302", "新建", "B060602", "", ""},
        {"B062303", "打开", "B060603", "", ""},
        {"B062304", "删除", "B060604", "", ""},
        {"S0212", "系统设置", "S0212", "1", "XTSZ"},
    };
    return batchStep("1.14.0813.01", {plain(catalogueEntries(entries))});
}

// The entries of the forms the function codes open that the catalogue lacked, so that no such form
// is reached by no tree (an installation's tree shows an entry to those who hold its right, and the
// writes of a form whose buttons check none are held to it): 配置价格 in the sales group; the in-quota,
// special terminal and opening plans in the marketing group; the used-car prospects' approval and the
// purchased cars in the used-car tree; the accessory stock query (under the market activities' right,
// as its code checks), the settlement statement and the plan report in the orders group; the
// salespeople (under the staff's right) with the rectification notices (FED), the staff change
// applications and the site evaluations in the dealer-management group; the message records in the
// system group; 在线答疑, 系统改进建议 and 升级说明 in the information exchange group.
Step catalogueOfTheTreesForms() {
    static const CatalogueEntry entries[] = {
        {"B0207", "配置价格", "B0207", "1", "PZJG"},
        {"B0611", "额度内广告计划", "B0611", "1", "ENCX"},
        {"B0612", "终端专项推广", "B0612", "1", "ZXCX"},
        {"B0613", "终端开业推广", "B0613", "1", "KYCX"},
        {"B0709", "二手车潜在客户审核", "B0908", "1", "ESC_QZKHSH"},
        {"B0710", "收购车辆", "B0909", "1", "ESC_QZSGCL"},
        {"B0911", "精品库存查询", "B0505", "1", "JPKC"},
        {"B0919", "结算单", "B0919", "1", "JSD"},
        {"B0920", "计划报表", "B0920", "1", "JHTJ"},
        {"B1110", "销售员", "B0701", "1", "XSY"},
        {"B1131", "环境设施(FED)整改", "B1131", "1", "FED"},
        {"B1132", "人员变更申请", "B1132", "1", "ZYTZ"},
        {"B1133", "现场管理考评", "B1133", "1", "JXSJDKP"},
        {"S0216", "短信记录查询", "S0216", "1", "DXJL"},
        {"S0311", "在线答疑", "S0311", "1", "ZXDY"},
        {"S0312", "系统改进建议", "S0312", "1", "GJJY"},
        {"S0313", "升级说明", "S0313", "1", "SJSM"},
    };
    return batchStep("1.14.0814.01", {plain(catalogueEntries(entries))});
}

} // namespace

QVector<Step> laterSteps() {
    return {widerDealerPlanNumbers(), boardStatusFunctionsAndStore(), lastAdministratorGuard(),
            catalogueOfEveryCheckedRight(), catalogueOfTheTreesForms()};
}

} // namespace tarvik::schema
