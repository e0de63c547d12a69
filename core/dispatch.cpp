#include "core/dispatch.h"

#include "core/datam.h"
#include "core/login.h"
#include "core/mainwindow.h"
#include "core/pub.h"
#include "core/sharedroutines.h"
#include "core/statements.h"

#include <QApplication>
#include <QDialog>
#include <QMdiSubWindow>

namespace tarvik {

namespace {

FormRegistry* g_registry = nullptr;

// Drawing of the work area stays off while a code is dispatched and comes back on every way out.
class FrozenArea {
  public:
    explicit FrozenArea(QWidget* area) : area_(area) { area_->setUpdatesEnabled(false); }
    ~FrozenArea() {
        area_->setUpdatesEnabled(true);
        area_->update();
    }
    FrozenArea(const FrozenArea&) = delete;
    FrozenArea& operator=(const FrozenArea&) = delete;

  private:
    QWidget* area_;
};

void notProvided() {
    ShowInfo(QString::fromUtf8(kNotProvided));
}

} // namespace

const QVector<FunctionCodeRow>& FunctionCodeTable() {
    static const QVector<FunctionCodeRow> table = {
        {"GKJD", "B0102", 0, "Tgkjdf", "潜在客户管理", DispatchSpecial::None, nullptr, nullptr},
        {"XSHT", "B0106", 0, "Txshtf", "销售合同", DispatchSpecial::None, nullptr, nullptr},
        {"JXSFL", "B0306", 0, "Tflgl_f", "返利处理", DispatchSpecial::None, nullptr, nullptr},
        {"KJWH", nullptr, 0, "Tkjwh_f", "库间维护", DispatchSpecial::None, nullptr, nullptr},
        {"DDKL", "B0101", 0, "Tklmlf", "来店客流", DispatchSpecial::None, nullptr, nullptr},
        {"WLKL", "B010)", 0, "Twlklmlf", "网络客流", DispatchSpecial::None, nullptr, nullptr},
        {"GJJL", "B0113", 0, "Tgjjl_f", "潜在客户跟进记录", DispatchSpecial::None, nullptr, nullptr},
        {"RXGL", "B0114", 0, "Tgdgl_f", "热线管理", DispatchSpecial::None, nullptr, nullptr},
        {"KHYJ", "B0115", 0, "Tkhyjgl_f", "客户意见", DispatchSpecial::None, nullptr, nullptr},
        {"JCHF", "B0116", 0, "Thfxxf", "交车回访", DispatchSpecial::None, nullptr, nullptr},
        {"KHSCSJ", "B0105", 0, "Tkhscsjmlf", "客户试乘试驾", DispatchSpecial::None, nullptr, nullptr},
        {"KHSTBJ", "B0104", 0, "Tgkbjmlf", "顾客商谈报价", DispatchSpecial::None, nullptr, nullptr},
        {"MLTJ", nullptr, 0, "Tmltj_f", "毛利统计", DispatchSpecial::None, nullptr, nullptr},
        {"CZRZ", "S0206", 0, "Tswcxf", "登陆日志", DispatchSpecial::None, nullptr, nullptr},
        {"DHJL", "B0107", 0, "Tdhjlmlf", "电话记录", DispatchSpecial::None, nullptr, nullptr},
        {"KHGH", "B0110", 0, "Tkhgh_f", "客户关怀", DispatchSpecial::None, nullptr, nullptr},
        {"CZKGL", "B0111", 0, "TIcgl_f", "充值服务卡管理", DispatchSpecial::None, nullptr, nullptr},
        {"GKZBTJ", "R0105", 0, "Tgkzbtjf", "销售分析指标", DispatchSpecial::None, nullptr, nullptr},
        {"RKTJ", nullptr, 0, "Trktj_u", "车辆入库统计", DispatchSpecial::None, nullptr, nullptr},
        {"LSKC", nullptr, 0, "Tlskc_f", "历史库存", DispatchSpecial::None, nullptr, nullptr},
        {"CLCX", nullptr, 0, "Tclcxf", "车辆查询", DispatchSpecial::None, nullptr, nullptr},
        {"KLJG", nullptr, 0, "Tkcglf", "库存管理", DispatchSpecial::StockModeFirst, "1", nullptr},
        {"JXSLLTJ", "R0101", 0, "Tjxslltjf", "来访流量统计", DispatchSpecial::None, nullptr, nullptr},
        {"JPDH", "B0209", 0, "Tjpdd_f", "订单", DispatchSpecial::AccessoryKind, "2", nullptr},
        {"YHPDH", "B0210", 0, "Tjpdd_f", "订单", DispatchSpecial::AccessoryKind, "3", nullptr},
        {"RKCL", "B0501", 0, "Tclrkf", "车辆入库", DispatchSpecial::None, nullptr, nullptr},
        {"JXSJCK", "B0504", 0, "Tjxsjcktjf", "进销存月报", DispatchSpecial::None, nullptr, nullptr},
        {"JXRB", "R0306", 0, "Tjxsjckf", "进销存日报", DispatchSpecial::None, nullptr, nullptr},
        {"YGGL", "B0701", 0, "Tfwzxx", "员工管理", DispatchSpecial::None, nullptr, nullptr},
        {"YCJH", "B0201", 0, "Tdhjhf", "订货计划", DispatchSpecial::OrderPlanItem, "0", nullptr},
        {"YCXGJH", "B0202", 0, "Tdhjhf", "订货计划", DispatchSpecial::OrderPlanItem, "1", nullptr},
        {"YQRJH", "B0203", 0, "Tdhjhf", "订货计划", DispatchSpecial::OrderPlanItem, "2", nullptr},
        {"ZFCJH", "B0204", 0, "Tsapf", "SAP NetWeaver", DispatchSpecial::OrderEntry, nullptr, "Tddmlf"},
        {"FED", nullptr, 0, "Tjxszgml_f", "经销商/服务网点环境设施(FED)维护管理", DispatchSpecial::None,
         nullptr, nullptr},
        {"YDCL", "B0205", 0, "Tddmlf", "订单", DispatchSpecial::None, nullptr, nullptr},
        {"ZKSQ", "B0206", 0, "Tdhbgf", "折扣申请", DispatchSpecial::None, nullptr, nullptr},
        {"WLYYF", "B0207", 0, "Twlyybgf", "网络运营评估奖励费用申请报告", DispatchSpecial::None, nullptr,
         nullptr},
        {"KHZCF", "B0209", 0, "Tkhzcf", "客户支持费申请报告", DispatchSpecial::None, nullptr, nullptr},
        {"KCGL", "B0503", 0, "Tkcglf", "库存管理", DispatchSpecial::StockModeAfter, "0", nullptr},
        {"CKCL", "B0502", 0, "Tckclf", "出库处理", DispatchSpecial::None, nullptr, nullptr},
        {"PZJG", nullptr, 0, "Tjgpzf", "配置价格", DispatchSpecial::None, nullptr, nullptr},
        {"YKCL", "B0506", 0, "Tykglf", "移库管理", DispatchSpecial::None, nullptr, nullptr},
        {"SHSZ", "S0211", 0, "Tshszf", "审核流程设置", DispatchSpecial::None, nullptr, nullptr},
        {"ZSCL", "B0507", 0, "Txxclf", "质损处理", DispatchSpecial::None, nullptr, nullptr},
        {"DBCL", "B0508", 0, "Tdbmlf", "调拨处理", DispatchSpecial::None, nullptr, nullptr},
        {"TCCL", "B0509", 0, "Ttcclf", "退车处理", DispatchSpecial::None, nullptr, nullptr},
        {"YHSH", "B0204", 0, "Tyhshf", "优惠审批", DispatchSpecial::None, nullptr, nullptr},
        {"XSHTZH", "B0205", 0, "Txshtzhf", "合同装潢", DispatchSpecial::None, nullptr, nullptr},
        {"YBCL", "B0206", 0, "Tkhxx_ycwy_f", "延保处理", DispatchSpecial::None, nullptr, nullptr},
        {"ZHKCGL", "B040504", 0, "Tzhclkcglf", "装潢库存管理", DispatchSpecial::None, nullptr, nullptr},
        {"BXDL", "B0301", 0, "Tbxdlf", "保险代理", DispatchSpecial::None, nullptr, nullptr},
        {"ESCXX", "B0302", 0, "Tescxxf", "二手车信息", DispatchSpecial::None, nullptr, nullptr},
        {"YSCL", "B0401", 0, "Thtxzf", "合同选择", DispatchSpecial::ContractChooser, "预收处理", nullptr},
        {"JZCL", "B0402", 0, "Thtxzf", "合同选择", DispatchSpecial::ContractChooser, "结帐处理", nullptr},
        {"TKCL", "B0305", 0, "Thtxzf", "合同选择", DispatchSpecial::ContractChooser, "退款处理", nullptr},
        {"KPCL", "B0303", 0, "Thtxzf", "合同选择", DispatchSpecial::ContractChooser, "开票处理", nullptr},
        {"KXCL", "B0403", 0, "Thtkcxf", "款项处理", DispatchSpecial::None, nullptr, nullptr},
        {"CWDK", "B0404", 0, "Tcwdkf", "财务打款", DispatchSpecial::None, nullptr, nullptr},
        {"WLZ", "B0405", 0, "Twlzcxf", "往来帐查询", DispatchSpecial::None, nullptr, nullptr},
        {"SHJS", "B0310", 0, nullptr, nullptr, DispatchSpecial::AfterSales, "CLJS", nullptr},
        {"XSLR", "B0311", 0, "Txshslrmlf", "销售核算利润", DispatchSpecial::None, nullptr, nullptr},
        {"ESLR", "B0312", 0, "Teschslrmlf", "二手车核算利润", DispatchSpecial::None, nullptr, nullptr},
        {"FPXG", "B0315", 0, "Tfpxgmlf", "发票修改", DispatchSpecial::None, nullptr, nullptr},
        {"YWML", "B0313", 0, "Txsywmlhsmlf", "销售业务毛利核算", DispatchSpecial::None, nullptr, nullptr},
        {"ESML", "B0314", 0, "Tescywmlhsf", "二手车业务毛利核算", DispatchSpecial::None, nullptr, nullptr},
        {"JCXXWH", "S0100", 0, "Tjcxx_f", "基础信息设置", DispatchSpecial::None, nullptr, nullptr},
        {"KHDA", "B0108", 0, "Tkhdaf", "客户档案", DispatchSpecial::None, nullptr, nullptr},
        {"KHHF", "B0109", 0, "Tkhhf_f", "客户回访", DispatchSpecial::None, nullptr, nullptr},
        {"ENCX", nullptr, 138, "Tencxmlf", "额度内广告计划", DispatchSpecial::None, nullptr, nullptr},
        {"EWCX", nullptr, 140, "Tewcxmlf", "促销活动计划", DispatchSpecial::None, nullptr, nullptr},
        {"ZXCX", nullptr, 0, "Tzxcxmlf", "终端专项推广", DispatchSpecial::None, nullptr, nullptr},
        {"KYCX", nullptr, 0, "Tkycxmlf", "终端开业推广", DispatchSpecial::None, nullptr, nullptr},
        {"SCFX", "B0601", 0, "Tscfxf", "市场分析报告", DispatchSpecial::None, nullptr, nullptr},
        {"YTLMX", "R0292", 0, "Tytlbb_f", "收支一条龙明细表", DispatchSpecial::None, nullptr, nullptr},
        {"CDBB", "R0293", 0, "Tcdbb_f", "车单报表", DispatchSpecial::None, nullptr, nullptr},
        {"XSRGK", "R0294", 0, "Txsrgkf", "销售日管控", DispatchSpecial::None, nullptr, nullptr},
        {"JZPPFX", "B0602", 0, "Tjzppjcf", "竞争品牌监测周报", DispatchSpecial::None, nullptr, nullptr},
        {"JXSJDKP", nullptr, 0, "Txckhgl", "现场管理考评", DispatchSpecial::None, nullptr, nullptr},
        {"DKHSQ", "B0606", 0, "Tdkhsqf", "大客户申请报告", DispatchSpecial::None, nullptr, nullptr},
        {"WGJB", nullptr, 0, "Twgjbbgf", "违规举报报告", DispatchSpecial::None, nullptr, nullptr},
        {"SCZLBB", nullptr, 0, "Tsczlbbf", "随车资料补办报告", DispatchSpecial::None, nullptr, nullptr},
        {"SCSJSQ", nullptr, 0, "Tscsjmlf", "试乘试驾车申请", DispatchSpecial::None, nullptr, nullptr},
        {"EWCXML", "B0610", 0, "Tewcxmlf", "促销活动计划", DispatchSpecial::None, nullptr, nullptr},
        {"YYGL", "B0701", 0, "Tfwzxx", "员工管理", DispatchSpecial::None, nullptr, nullptr},
        {"CDSB", "B0702", 0, "Tfwzzb", "场地设备", DispatchSpecial::None, nullptr, nullptr},
        {"ZYTZ", nullptr, 0, "Tzysqdgl", "服务站人员离职、变更、 新增申请表", DispatchSpecial::None, nullptr,
         nullptr},
        {"GSZP", "B0703", 0, "Tfwzzp", "经销商照片", DispatchSpecial::DealerPhotos, nullptr, nullptr},
        {"PXSQ", "B0704", 0, "Tpxsqdgl", "培训申请", DispatchSpecial::FreezePainting, nullptr, nullptr},
        {"PXTZ", "B0705", 0, "Tpxywgl", "培训业务通知", DispatchSpecial::None, nullptr, nullptr},
        {"XSJGFA", "B0604", 0, "Txsjgfa_f", "销售价格方案", DispatchSpecial::None, nullptr, nullptr},
        {"HJXX", "B0706", 0, "Thjxxgl", "函件信息", DispatchSpecial::None, nullptr, nullptr},
        {"WJXZ", "B0707", 0, "Twjxzgl", "文件下载", DispatchSpecial::None, nullptr, nullptr},
        {"XMGL", "B0708", 0, "Txmgl", "项目管理", DispatchSpecial::None, nullptr, nullptr},
        {"TZGG", "B0801", 0, "Ttzgggl", "通知公告", DispatchSpecial::None, nullptr, nullptr},
        {"ZDSCXXFK", "B0603", 0, "Tzdscxxfk_f", "重大市场信息反馈", DispatchSpecial::None, nullptr, nullptr},
        {"ZJJH", "B0605", 0, "Tzjjhf", "资金计划", DispatchSpecial::None, nullptr, nullptr},
        {"ZXXX", "B0802", 0, "Tmessagef", "【在线消息】", DispatchSpecial::None, nullptr, nullptr},
        {"ZXDY", nullptr, 0, "Tzxdy_u", "在线答疑", DispatchSpecial::None, nullptr, nullptr},
        {"SJSM", nullptr, 0, "Tsjsm_u", "升级说明 ", DispatchSpecial::None, nullptr, nullptr},
        {"DXJL", nullptr, 0, "Tdxjl_f", "短信记录查询", DispatchSpecial::None, nullptr, nullptr},
        {"GJJY", nullptr, 0, "Txtgj_u", "系统改进建议", DispatchSpecial::None, nullptr, nullptr},
        {"ZYXJ", "B0709", 0, "Tzyxjf", "职员薪金", DispatchSpecial::None, nullptr, nullptr},
        {"ZYKQ", "S0109", 0, "Tcqjlf", "排班/考勤记录", DispatchSpecial::None, nullptr, nullptr},
        {"XSCL", "S0110", 0, "Txsclmlf", "销售策略", DispatchSpecial::None, nullptr, nullptr},
        {"JPLB", "S0111", 0, "Tjplbf", "精品礼包", DispatchSpecial::None, nullptr, nullptr},
        {"BBS", "B0803", 0, "Tbbsf", "BBS", DispatchSpecial::Forum, nullptr, nullptr},
        {"DWGK", "S0101", 0, "Tdwgkf", "单位概况", DispatchSpecial::CompanyProfile, nullptr, "Tdwgkf_d"},
        {"ZHCL", "S0102", 0, "Tzsclf", "装潢材料", DispatchSpecial::None, nullptr, nullptr},
        {"XSQY", "S0103", 0, "Tqyxxf", "区域信息", DispatchSpecial::None, nullptr, nullptr},
        {"YCCL", "B1003", 0, "Tycclf", "异常处理记录", DispatchSpecial::None, nullptr, nullptr},
        {"BXGS", nullptr, 0, "Tqyxxf", "区域信息", DispatchSpecial::None, nullptr, nullptr},
        {"CZY", "S0201", 0, "Tczyf", "操作员管理", DispatchSpecial::None, nullptr, nullptr},
        {"XSY", nullptr, 4, "Txsyf", "销售员", DispatchSpecial::None, nullptr, nullptr},
        {"DHGL", nullptr, 4, "Tddmlf", "订单", DispatchSpecial::None, nullptr, nullptr},
        {"XGMM", "S0202", 0, "Txgmmf", "修改密码", DispatchSpecial::ChangePassword, nullptr, nullptr},
        {"LJLJ", nullptr, 0, nullptr, nullptr, DispatchSpecial::Nothing, nullptr, nullptr},
        {"XTSJ", nullptr, 0, nullptr, nullptr, DispatchSpecial::Upgrade, nullptr, nullptr},
        {"FSDX", "S0204", 0, "Tfdx", "发短信", DispatchSpecial::SendSms, nullptr, nullptr},
        {"TCXT", nullptr, 0, nullptr, nullptr, DispatchSpecial::CloseMain, nullptr, nullptr},
        {"WSFK", nullptr, 0, nullptr, nullptr, DispatchSpecial::Nothing, nullptr, nullptr},
        {"BZNR", nullptr, 0, nullptr, nullptr, DispatchSpecial::Nothing, nullptr, nullptr},
        {"GKJDSH", "B0103", 0, "Tgkjdshf", "潜在客户审核", DispatchSpecial::None, nullptr, nullptr},
        {"JHTJ", nullptr, 0, "Tjhbbf", "计划报表", DispatchSpecial::None, nullptr, nullptr},
        {"JSD", nullptr, 14, "Tjsdf", "结算单", DispatchSpecial::None, nullptr, nullptr},
        {"EJWDSQ", "B0607", 0, "Tfgssqf", "二级网点申请报告", DispatchSpecial::None, nullptr, nullptr},
        {"EJWD", "S0209", 0, "Tfgs_d_f", "销售网点", DispatchSpecial::None, nullptr, nullptr},
        {"GGCBFX", "B0608", 0, "Tggcbmlf", "广告成本分析", DispatchSpecial::None, nullptr, nullptr},
        {"GGYS", "B0609", 0, "Tggysf", "广告预算", DispatchSpecial::None, nullptr, nullptr},
        {"SCHD", "B0505", 0, "Tschdmlf", "市场活动申请", DispatchSpecial::None, nullptr, nullptr},
        {"XSGJZB", "R0108", 0, "Tjxsrwwclf", "经销商关键指标", DispatchSpecial::None, nullptr, nullptr},
        {"XSFXZB", "R0106", 0, "Tjxsxszhfxf", "经销商销售分析", DispatchSpecial::None, nullptr, nullptr},
        {"GGZLPG", "R0401", 0, "Tggzlpgf", "广告质量评估", DispatchSpecial::None, nullptr, nullptr},
        {"ZDYBB", "R0402", 0, "Tzdybbf", "自定义报表操作", DispatchSpecial::None, nullptr, nullptr},
        {"JXSZBFX", "R0105", 0, "Tjxszbfxf", "流失客户分析", DispatchSpecial::None, nullptr, nullptr},
        {"XTSZ", nullptr, 0, "Txtszf", "系统设置", DispatchSpecial::KeepOthers, "xtszf", nullptr},
        {"GY", "B1002", 0, "Taboutf", "Vornel整车销售管理系统", DispatchSpecial::KeepOthers, "aboutf",
         nullptr},
        {"PDIJC", "B0410", 0, "Tpdijc_F", "PDI检查", DispatchSpecial::None, nullptr, nullptr},
        {"PDIXMWH", "B0411", 0, "Tpdixmwf_F", "PDI检查项目维护", DispatchSpecial::None, nullptr, nullptr},
        {"JPKC", "B0505", 0, "Tkccx_f", "精品库存查询", DispatchSpecial::None, nullptr, nullptr},
        {"XSDDTJ", "R0103", 0, "Txsddtj_u", "销售订单统计", DispatchSpecial::None, nullptr, nullptr},
        {"XSLRTJ", "R0211", 0, "Txslrtj_u", "销售目标达成", DispatchSpecial::None, nullptr, nullptr},
        {"QZKHTJ", "R0102", 0, "Tqzkhtj_u", "潜在客户统计", DispatchSpecial::None, nullptr, nullptr},
        {"KHDATJ", "R0104", 0, "Tkhdatjf", "客户档案统计", DispatchSpecial::None, nullptr, nullptr},
        {"TSCL", "B0112", 0, "Ttsxxglf", "客户投诉处理", DispatchSpecial::None, nullptr, nullptr},
        {"JXSJBGK", "R0111", 0, "Tjxsjbgkf", "潜在顾客级别月度管控表", DispatchSpecial::None, nullptr,
         nullptr},
        {"JXJDGK", nullptr, 0, "Tjxjdgkf", "绩效进度管控", DispatchSpecial::None, nullptr, nullptr},
        {"XSBKPI", nullptr, 0, "Txskpif", "销售部KPI达成状况", DispatchSpecial::None, nullptr, nullptr},
        {"QZKHHZ", nullptr, 0, "Tqzkhhzf", "潜在客户信息收集汇总表", DispatchSpecial::None, nullptr, nullptr},
        {"XSYYDJX", nullptr, 0, "Txsyydjx_f", "销售员月度绩效", DispatchSpecial::None, nullptr, nullptr},
        {"DDKH", nullptr, 0, "Tddkf_f", "订单客户汇总表", DispatchSpecial::None, nullptr, nullptr},
        {"JXJDGKXSY", nullptr, 0, "Tjxjdgk_xsy", "经销商每日管控表", DispatchSpecial::None, nullptr, nullptr},
        {"JYYB", "R0210", 0, "Tjyybf", "经营月报", DispatchSpecial::None, nullptr, nullptr},
        {"JXSXSRW", "R0291", 0, "Tjxsxsrwf", "经销商任务指标", DispatchSpecial::None, nullptr, nullptr},
        {"ESC_QZKHSG", nullptr, 0, "Tesc_qzkh_sg_f", "二手车潜在客户管理", DispatchSpecial::None, nullptr,
         nullptr},
        {"ESC_QZKHXS", nullptr, 0, "Tesc_qzkh_f", "二手车潜在客户管理", DispatchSpecial::None, nullptr,
         nullptr},
        {"ESC_QZKHSH", nullptr, 0, "Tform_esc_gkjdsh_f", "二手车潜在客户审核", DispatchSpecial::None, nullptr,
         nullptr},
        {"ESC_SG", nullptr, 0, "Tesc_cg_f", "收购车辆", DispatchSpecial::None, nullptr, nullptr},
        {"ESC_CW", nullptr, 0, "Tform_esc_cw", "二手车财务管理", DispatchSpecial::None, nullptr, nullptr},
        {"ESC_XS", nullptr, 0, "Tesc_xs1_f", "二手车销售订单", DispatchSpecial::None, nullptr, nullptr},
        {"ESC_QZKH_SG", nullptr, 0, "Tesc_qzkh_sg_f", "二手车潜在客户管理", DispatchSpecial::None, nullptr,
         nullptr},
        {"ESC_JXS_CLKC_SG", nullptr, 0, "Tesc_clkc_f", "二手车车辆库存", DispatchSpecial::None, nullptr,
         nullptr},
        {"ESC_QZSGCL", nullptr, 0, "Tqzsgcl_f", "收购车辆", DispatchSpecial::None, nullptr, nullptr},
        {"ESC_JXS_CLMXZK", nullptr, 0, "Tesc_clmxzk_f", "二手车车辆明细", DispatchSpecial::None, nullptr,
         nullptr},
        {"DXTX", nullptr, 0, "Tdxtx_f", "短信简报", DispatchSpecial::None, nullptr, nullptr},
    };
    return table;
}

const FunctionCodeRow* FindFunctionCode(const QString& code) {
    const QString upper = code.toUpper();
    for (const FunctionCodeRow& row : FunctionCodeTable())
        if (upper == QLatin1String(row.code)) return &row;
    return nullptr;
}

// ---------------------------------------------------------------- registry

void FormRegistry::add(const QString& className, FormFactory factory) {
    factories_.insert(className, std::move(factory));
}

bool FormRegistry::contains(const QString& className) const {
    return factories_.contains(className);
}

QWidget* FormRegistry::create(const QString& className) const {
    auto it = factories_.constFind(className);
    if (it == factories_.constEnd()) return nullptr;
    QWidget* form = it.value()();
    if (form && form->property("formClass").toString().isEmpty()) form->setProperty("formClass", className);
    return form;
}

QStringList FormRegistry::classNames() const {
    return factories_.keys();
}

FormRegistry& Forms() {
    static FormRegistry run;
    return g_registry ? *g_registry : run;
}

void SetFormRegistry(FormRegistry* registry) {
    g_registry = registry;
}

QString FormClassName(const QWidget* form) {
    if (!form) return QString();
    const QString given = form->property("formClass").toString();
    if (!given.isEmpty()) return given;
    const QString name = QString::fromLatin1(form->metaObject()->className());
    return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
}

// ---------------------------------------------------------------- dispatcher

void Dispatcher::OpenChild(const QString& functionCode) {
    main_.CurrentFunctionCode = functionCode.toUpper();
    const QString code = main_.CurrentFunctionCode;
    FrozenArea frozen(main_.mdiArea());
    const FunctionCodeRow* row = FindFunctionCode(code);
    if (!row) return;
    // Kinds of accessory order are set before the check, so a refused one still changes the kind.
    if (row->special == DispatchSpecial::AccessoryKind) AccessoryOrderKind = QString::fromUtf8(row->argument);
    if (row->rightCode && !CheckCzyQx(QString::fromUtf8(row->rightCode), true)) return;
    if (row->position > 0 && !CheckRight(row->position)) return;
    perform(*row, code);
}

void Dispatcher::PerformWithoutRight(const QString& functionCode) {
    const QString code = functionCode.toUpper();
    if (const FunctionCodeRow* row = FindFunctionCode(code)) perform(*row, code);
}

WorkForm* Dispatcher::OpenChildForm(const QString& formClass, bool closeOthers, bool* found) {
    WorkForm* form = nullptr;
    for (WorkForm* f : main_.workForms())
        if (FormClassName(f) == formClass) {
            form = f;
            break;
        }
    if (found) *found = form != nullptr;
    if (closeOthers) {
        const QList<WorkForm*> forms = main_.workForms();
        for (auto it = forms.crbegin(); it != forms.crend(); ++it) {
            WorkForm* f = *it;
            if (FormClassName(f) == formClass || f->keepOpen()) continue;
            if (QMdiSubWindow* w = f->subWindow()) w->close();
        }
    }
    if (!form) {
        QWidget* made = Forms().create(formClass);
        form = qobject_cast<WorkForm*>(made);
        if (!form) {
            delete made;
            return nullptr;
        }
        main_.addForm(form);
    }
    return form;
}

QWidget* Dispatcher::createForm(const QString& formClass) {
    QWidget* form = Forms().create(formClass);
    if (!form) notProvided();
    return form;
}

void Dispatcher::openUsual(const QString& formClass) {
    if (!Forms().contains(formClass)) return notProvided();
    WorkForm* form = OpenChildForm(formClass, true);
    if (!form) return notProvided();
    main_.showForm(form);
}

void Dispatcher::ShowNamedForm(const QString& formClass, const QString& formName) {
    QWidget* form = nullptr;
    if (WorkForm* open = main_.FindForm(formName)) form = open;
    if (!form)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName().compare(formName, Qt::CaseInsensitive) == 0 &&
                FormClassName(w) == formClass && w->isVisible()) {
                form = w;
                break;
            }
    if (!form) form = createForm(formClass);
    if (!form) return;
    if (auto* work = qobject_cast<WorkForm*>(form)) return main_.showForm(work);
    form->show();
    form->raise();
    form->activateWindow();
}

void Dispatcher::showNavigationPicture() {
    if (WorkForm* picture = OpenChildForm(QStringLiteral("Tczlcf"), true)) main_.showForm(picture);
}

void Dispatcher::ForumSession() {
    // Only the operator's own row of his dealer is marked (made when missing), in one transaction,
    // so that one dealer's forum visit never takes over another's session rows.
    const Params values{{QStringLiteral("czymc"), OperatorName},
                        {QStringLiteral("fwzh"), DealerCode},
                        {QStringLiteral("fwzjc"), DealerShortName},
                        {QStringLiteral("czydm"), OperatorCode}};
    const QString done = RunSqlBatch(dm->SocketConnection1, {{CoreSql("forum_session_mark"), values},
                                                             {CoreSql("forum_session_add"), values}});
    if (done != QLatin1String("1")) throw ServerError(done);
}

void Dispatcher::OpenDealerPhotoSet() {
    ClientDataSet* photos = dm->fwzzp_cds;
    photos->Close();
    photos->SetCommandText(QStringLiteral("select * from fwzzp where fwzh = :fwzh"));
    photos->ParamByName(QStringLiteral("fwzh")).value = DealerCode;
    photos->Open();
}

void Dispatcher::ShowSmsDialog(const QString& functionCode) {
    const QString formClass = QStringLiteral("Tfdx");
    QWidget* form = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("fdx") && FormClassName(w) == formClass) form = w;
    const bool created = !form;
    if (!form) form = createForm(formClass);
    auto* dialog = qobject_cast<QDialog*>(form);
    if (!dialog) {
        if (created) delete form;
        return;
    }
    if (auto* target = dynamic_cast<DispatchTarget*>(static_cast<QWidget*>(dialog)))
        target->DispatchArgument(functionCode, DealerCode);
    // Every record of the dialog names the operator who sent it.
    dialog->setProperty("SmsSenderCode", OperatorCode);
    ExecModal(*dialog);
    if (created) delete dialog;
}

void Dispatcher::perform(const FunctionCodeRow& row, const QString& code) {
    const QString formClass = QString::fromUtf8(row.formClass);
    const QString argument = QString::fromUtf8(row.argument);
    switch (row.special) {
    case DispatchSpecial::None:
        return openUsual(formClass);
    case DispatchSpecial::StockModeFirst:
    case DispatchSpecial::StockModeAfter:
        StockFormMode = argument;
        return openUsual(formClass);
    case DispatchSpecial::AccessoryKind: {
        // A new order form starts with the new kind.
        if (WorkForm* open = main_.FindForm(QStringLiteral("jpdd_f")))
            if (QMdiSubWindow* w = open->subWindow()) w->close();
        return openUsual(formClass);
    }
    case DispatchSpecial::OrderPlanItem:
    case DispatchSpecial::Forum: {
        if (!Forms().contains(formClass)) return notProvided();
        if (row.special == DispatchSpecial::Forum) ForumSession();
        WorkForm* form = OpenChildForm(formClass, true);
        if (!form) return notProvided();
        QString handed = argument;
        if (row.special == DispatchSpecial::Forum)
            handed = ServerWebUrl(QStringLiteral("/xsbbs/index.asp?dm=") + OperatorCode);
        if (auto* target = dynamic_cast<DispatchTarget*>(static_cast<QWidget*>(form)))
            target->DispatchArgument(code, handed);
        return main_.showForm(form);
    }
    case DispatchSpecial::OrderEntry: {
        const QString mode = loginf ? loginf->OrderEntryMode : QString();
        if (mode == QLatin1String("1")) {
            QWidget* made = createForm(formClass);
            if (auto* dialog = qobject_cast<QDialog*>(made)) {
                dialog->setAttribute(Qt::WA_DeleteOnClose, false);
                ExecModal(*dialog);
                delete dialog;
            } else {
                delete made;
            }
        } else if (mode == QLatin1String("0")) {
            // A new order form beside the open ones.
            QWidget* made = createForm(QString::fromUtf8(row.secondClass));
            if (!made) return;
            if (auto* work = qobject_cast<WorkForm*>(made)) {
                main_.addForm(work);
                main_.showForm(work);
            } else {
                delete made;
                notProvided();
            }
        }
        return;
    }
    case DispatchSpecial::ContractChooser: {
        if (!Forms().contains(formClass)) return notProvided();
        dm->cds_xsht->Close();
        WorkForm* form = OpenChildForm(formClass, true);
        if (!form) return notProvided();
        form->setWindowTitle(argument);
        main_.showForm(form);
        if (auto* target = dynamic_cast<DispatchTarget*>(static_cast<QWidget*>(form)))
            target->FormShowAgain();
        return;
    }
    case DispatchSpecial::AfterSales:
        main_.StartAfterSalesClient(argument);
        return;
    case DispatchSpecial::DealerPhotos:
    case DispatchSpecial::FreezePainting: {
        if (!Forms().contains(formClass)) return notProvided();
        if (row.special == DispatchSpecial::DealerPhotos) OpenDealerPhotoSet();
        main_.setUpdatesEnabled(false);
        WorkForm* form = nullptr;
        try {
            form = OpenChildForm(formClass, true);
        } catch (...) {
            main_.setUpdatesEnabled(true);
            throw;
        }
        main_.setUpdatesEnabled(true);
        if (!form) return notProvided();
        return main_.showForm(form);
    }
    case DispatchSpecial::CompanyProfile:
        // The organisation subsystem's profile form where it is part of the client; the core's
        // read-only one otherwise.
        if ((DeployKind == QLatin1String("1") || DeployKind == QLatin1String("2")) &&
            Forms().contains(QString::fromUtf8(row.secondClass)))
            return ShowNamedForm(QString::fromUtf8(row.secondClass), QStringLiteral("dwgkf_d"));
        return openUsual(formClass);
    case DispatchSpecial::ChangePassword: {
        showNavigationPicture();
        QWidget* made = createForm(formClass);
        if (!made) return;
        made->setAttribute(Qt::WA_DeleteOnClose);
        made->show();
        return;
    }
    case DispatchSpecial::Nothing:
        return;
    case DispatchSpecial::Upgrade:
        main_.N96Click();
        return;
    case DispatchSpecial::SendSms:
        showNavigationPicture();
        return ShowSmsDialog(code);
    case DispatchSpecial::CloseMain:
        main_.close();
        return;
    case DispatchSpecial::KeepOthers:
        return ShowNamedForm(formClass, argument);
    }
}

} // namespace tarvik
