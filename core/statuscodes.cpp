#include "core/statuscodes.h"

#include "platform/data/clientdataset.h"
#include "platform/data/field.h"

#include <QHash>

namespace tarvik {

QString LookupCode(const CodeTable& table, const QString& code) {
    for (const auto& [c, label] : table)
        if (c == code) return label;
    return QString();
}

const CodeLabels& PromotionPlanCodes() {
    static const CodeLabels codes{
        {"0", "未录完"},
        {"1", "市场部未审核[申请]"},
        {"2", "市场部已审核[申请]"},
        {"3", "中心经理已审核[申请]"},
        {"4", "中心经理已审核[申请]"},
        {"5", "市场网络部已审核[申请]"},
        {"6", "公司领导已审批[申请]"},
        {"7", "商务代表未审核[结算]"},
        {"8", "商务代表已审核[结算]"},
        {"9", "市场网络部已审核[结算]"},
        {"A", "总经理已审批[结算]"},
        {"B", "财务已初审[结算]"},
        {"C", "财务已复审[结算]"},
        {"D", "已核销"},
        {"E", "已入账"},
        {"F", "已作废"},
    };
    return codes;
}

const CodeLabels& QuotaAdPlanCodes() {
    static const CodeLabels codes{
        {"0", "未录完"},
        {"1", "商务代表未审核[申请]"},
        {"2", "商务代表已审核[申请]"},
        {"3", "市场网络部已审批[申请]"},
        {"4", "商务代表未审核[结算]"},
        {"5", "商务代表已审核[结算]"},
        {"6", "市场网络部已审核[结算]"},
        {"7", "总经理已审批[结算]"},
        {"8", "财务已初审[结算]"},
        {"9", "财务已复审[结算]"},
        {"A", "已核销"},
        {"B", "已入账"},
        {"C", "已作废"},
    };
    return codes;
}

const CodeLabels& OpeningPromotionCodes() {
    static const CodeLabels codes{
        {"0", "未录完"},
        {"1", "商务代表未审核[申请]"},
        {"2", "商务代表已审核[申请]"},
        {"3", "大区已审核[申请]"},
        {"4", "推广部已初审[申请]"},
        {"5", "推广部已复审[申请]"},
        {"6", "商务代表未审核[结算]"},
        {"7", "商务代表已审核[结算]"},
        {"8", "大区已审核[结算]"},
        {"9", "推广部已初核[结算]"},
        {"A", "推广部已复审[结算]"},
        {"B", "总经理已审批[结算]"},
        {"C", "已核销"},
        {"D", "已入账"},
        {"E", "已作废"},
    };
    return codes;
}

const SecondPhaseLabels& PromotionPlanSecondPhases() {
    static const SecondPhaseLabels phases{
        {"4", "2", "区域企划员已审核[申请]"},
        {"4", "3", "企划科科长已审核[申请]"},
        {"8", "5", "费用审核员已审核[结算]"},
        {"8", "6", "企划科科长已审核[结算]"},
    };
    return phases;
}

const SecondPhaseLabels& QuotaAdPlanSecondPhases() {
    static const SecondPhaseLabels phases{
        {"2", "2", "区域企划员已审核[申请]"},
        {"2", "3", "企划科科长已审核[申请]"},
        {"5", "5", "费用审核员已审核[结算]"},
        {"5", "6", "企划科科长已审核[结算]"},
    };
    return phases;
}

CodeTable CodeTableOf(const CodeLabels& labels) {
    CodeTable table;
    for (const CodeLabel& l : labels)
        table.append({QString::fromUtf8(l.code), QString::fromUtf8(l.label)});
    return table;
}

namespace {

QString col(const RowReader& row, const char* column) {
    return row ? row(QString::fromLatin1(column)) : QString();
}

// Tables, one per vocabulary.
const CodeTable kContract{{"0", "未确认"}, {"1", "已确认"}, {"2", "已开票"}, {"3", "已检查"},
                          {"4", "已交车"}, {"5", "已退车"}, {"6", "已退款"}, {"9", "已作废"}};
const CodeTable kContractStatistics{{"0", "未确认"}, {"1", "已确认"}, {"2", "已开票"},
                                    {"3", "已检查"}, {"4", "已交车"}, {"5", "已作废"}};
const CodeTable kContractPayment{{"1", "未预收"}, {"2", "已预收"}, {"3", "已结帐"}, {"4", "已结审"}};
const CodeTable kContractPending{{"1", "正常提交"}, {"2", "不通过"}, {"3", "驳回"}, {"4", "改后提交"}};
const CodeTable kContractRebate{{"0", "未返利"}, {"1", "已返利"}};
const CodeTable kReviewResult{{"0", "未通过"}, {"1", "已通过"}};
const CodeTable kContractReceipt{{"0", "已作废"}, {"1", "未结帐"}, {"2", "已结帐"}};
const CodeTable kOrderPlan{{"1", "商务代表未审核"}, {"4", "商务代表未审核"}, {"7", "商务代表未审核"},
                           {"2", "商务代表已审核"}, {"5", "商务代表已审核"}, {"8", "商务代表已审核"},
                           {"3", "总部已审批"},     {"6", "总部已审批"},     {"9", "总部已审批"},
                           {"A", "总部已审批"}};
const CodeTable kInsurance{{"0", "未确认"}, {"1", "已确认"}, {"2", "已结帐"}};
const CodeTable kStockVehicle{{"0", "待售"}, {"1", "已订"}, {"2", "故障"}, {"3", "在途"}, {"4", "检查"}};
const CodeTable kStockMove{{"1", "未审核"}, {"2", "已审核"}, {"3", "已确认"}};
const CodeTable kVehicleRecord{{"1", "在库中(正常)"}, {"2", "已预定"}, {"3", "故障"},
                               {"4", "封存"},         {"5", "已提车"}, {"6", "发运在途"},
                               {"7", "经销商仓库"},   {"8", "已销售"}, {"9", "已报废"}};
const CodeTable kCustomerArchive{{"0", "未初审"}, {"1", "已初审"}, {"2", "已结账"}, {"3", "总部已审批"}};
const CodeTable kArchiveReview{{"0", "不合格"}, {"1", "合格"}};
const CodeTable kPlanReport{{"0", "不需要"}, {"1", "需要"}};
const CodeTable kOutlet{{"0", "注销"}, {"1", "正常"}};
const CodeTable kOutletReviewResult{{"1", "通过"}, {"2", "未通过"}};
const CodeTable kOutletReviewState{{"1", "商务代表未审核"}, {"2", "商务代表已审核"}, {"3", "总部已审批"}};
const CodeTable kOnlineQuestion{{"0", "未解答"}, {"1", "已解答"}};
const CodeTable kSuggestion{{"0", "未解决"}, {"1", "已解决"}};
const CodeTable kRectificationKind{{"1", "销售"}, {"2", "服务"}};
const CodeTable kRectificationLevel{{"1", "一级"}, {"2", "二级"}};
const CodeTable kRectification{
    {"1", "已通知"}, {"2", "已整改"}, {"3", "已验收"}, {"4", "审核已通过"}, {"5", "审核未通过"}};
const CodeTable kMarketFeedback{{"1", "未确认"}, {"2", "已确认"}, {"3", "已审核"}, {"4", "已评分"}};
const CodeTable kApprovalRecord{{"1", "通过"}, {"2", "不通过"}, {"3", "驳回"}};
const CodeTable kDealerRebate{{"1", "未审核"}, {"2", "已审核"}};
const CodeTable kFundPlan{{"0", "未审核"}, {"1", "已审核"}};
const CodeTable kYes{{"1", "是"}, {"0", ""}};

const CodeTable kPromotionPlan = CodeTableOf(PromotionPlanCodes());
const CodeTable kQuotaAdPlan = CodeTableOf(QuotaAdPlanCodes());
const CodeTable kOpeningPromotion = CodeTableOf(OpeningPromotionCodes());

const CodeTable kNetworkReward{{"0", "未确认"}, {"1", "已确认"}};
const CodeTable kTransfer{{"0", "未审核"}, {"1", "已审核"}, {"2", "已发运"}, {"3", "已验收"}};
const CodeTable kFleetApplication{{"1", "未审核"},       {"2", "已审核"},   {"3", "已审批"},
                                  {"4", "综合管理员"},   {"5", "业务科长"}, {"6", "综合管理部部长已审核"},
                                  {"7", "总经理已审批"}, {"A", "已注销"}};
const CodeTable kRemittance{{"0", "未到帐"}, {"1", "已到帐"}};
const CodeTable kTestDriveCarRequest{
    {"1", "未审核"}, {"2", "办事处已审核"}, {"3", "销售部已审核"}, {"4", "总经理已审批"}, {"5", "已结算"}};
const CodeTable kQualityReport{{"1", "未处理"}, {"2", "已处理未通过"}, {"3", "已验收"}};
const CodeTable kQualityResult{{"1", "√"}, {"0", "X"}};
const CodeTable kDiscountApproval{{"0", "未审核"}, {"1", "已审核"}};
const CodeTable kUsedCarStock{{"0", "未入库"}, {"1", "在库"}, {"2", "已签约"}};
const CodeTable kUsedCarRecords{{"1", "在库"}, {"2", "已签约"}, {"3", "已销售"}};
const CodeTable kViolationReport{{"1", "未确认"},
                                 {"2", "商务代表未审批"},
                                 {"3", "中心经理未审批"},
                                 {"4", "品牌总经理未审批"},
                                 {"5", "网络部未审批"},
                                 {"6", "总经理未审批"},
                                 {"7", "结束"}};
// Code -> (result column of the level that refused, label when it holds "2").
const QList<std::tuple<QString, const char*, QString>> kViolationRefused{
    {"3", "swdbspjg", "商务代表审批未通过"},
    {"4", "zxjlspjg", "中心经理审批未通过"},
    {"5", "ppzjlspjg", "品牌总经理审批未通过"},
    {"6", "wlbspjg", "网络部审批未通过"},
    {"7", "zjlspjg", "总经理审批未通过"}};
const CodeTable kUsedCarDeal{
    {"1", "待确认"}, {"2", "已确认"}, {"3", "审核通过"}, {"4", "审核未通过"}, {"5", "已入库"}};
const CodeTable kUsedCarDeal1{{"0", "已作废"},   {"1", "未确认"},     {"2", "已确认"},
                              {"3", "审核通过"}, {"4", "审核未通过"}, {"5", "已交车"}};
const CodeTable kUsedCarDealPayment{{"", "待付款"}, {"1", "已结账"}, {"4", "已结账"}, {"5", "已开票"}};

// The second-phase labels of the promotion plans: shown when "shzt" is "2" and "zt2" names the
// level that reviewed.
QString secondPhase(const QString& label, const RowReader& row, const QString& code,
                    const SecondPhaseLabels& phases) {
    if (col(row, "shzt") != QLatin1String("2")) return label;
    const QString zt2 = col(row, "zt2");
    for (const SecondPhaseLabel& p : phases)
        if (code == QLatin1String(p.code) && zt2 == QLatin1String(p.zt2)) return QString::fromUtf8(p.label);
    return label;
}

} // namespace

// ------------------------------------------------------------------ contracts

QString ContractStatus(const QString& code, const RowReader& row) {
    if (code == QLatin1String("2") && col(row, "fph").trimmed() == QStringLiteral("延迟开票"))
        return QStringLiteral("未开票");
    return LookupCode(kContract, code);
}

QString ContractStatisticsStatus(const QString& code, const RowReader& row) {
    // The statistics select decides by its own invoice number where it returns one; without one the
    // contract counts as invoiced.
    if (code == QLatin1String("2") && col(row, "fph").trimmed() == QStringLiteral("延迟开票"))
        return QStringLiteral("未开票");
    return LookupCode(kContractStatistics, code);
}

QString ContractPaymentStatus(const QString& code) {
    return LookupCode(kContractPayment, code);
}
QString ContractPendingState(const QString& code) {
    return LookupCode(kContractPending, code);
}
QString ContractRebateStatus(const QString& code) {
    return LookupCode(kContractRebate, code);
}
QString ReviewResultFlag(const QString& code) {
    return LookupCode(kReviewResult, code);
}
QString ContractReceiptStatus(const QString& code) {
    return LookupCode(kContractReceipt, code);
}

// ------------------------------------------------------------------ other tables

QString OrderPlanStatus(const QString& code) {
    return LookupCode(kOrderPlan, code);
}
QString InsuranceStatus(const QString& code) {
    return LookupCode(kInsurance, code);
}
QString StockVehicleStatus(const QString& code) {
    return LookupCode(kStockVehicle, code);
}
QString StockMoveStatus(const QString& code) {
    return LookupCode(kStockMove, code);
}
QString VehicleRecordStatus(const QString& code) {
    return LookupCode(kVehicleRecord, code);
}
QString CustomerArchiveStatus(const QString& code) {
    return LookupCode(kCustomerArchive, code);
}
QString ArchiveReviewResult(const QString& code) {
    return LookupCode(kArchiveReview, code);
}
QString ArchiveReturnVisitState(const QString& code) {
    // Only "0" has a meaning of its own; any other state is shown as it is stored.
    return code.trimmed() == QLatin1String("0") ? QStringLiteral("需回访") : code;
}
QString PlanReportFlag(const QString& code) {
    return LookupCode(kPlanReport, code);
}
QString OutletStatus(const QString& code) {
    return LookupCode(kOutlet, code);
}
QString OutletReviewResult(const QString& code) {
    return LookupCode(kOutletReviewResult, code);
}
QString OutletReviewState(const QString& code) {
    return LookupCode(kOutletReviewState, code);
}
QString OnlineQuestionStatus(const QString& code) {
    return LookupCode(kOnlineQuestion, code);
}
QString SuggestionStatus(const QString& code) {
    return LookupCode(kSuggestion, code);
}
QString RectificationKind(const QString& code) {
    return LookupCode(kRectificationKind, code.trimmed());
}
QString RectificationLevel(const QString& code) {
    return LookupCode(kRectificationLevel, code.trimmed());
}
QString RectificationStatus(const QString& code) {
    return LookupCode(kRectification, code);
}
QString MarketFeedbackStatus(const QString& code) {
    return LookupCode(kMarketFeedback, code);
}
QString ApprovalRecordResult(const QString& code) {
    return LookupCode(kApprovalRecord, code);
}

QString PriceListStatus(const QString& code) {
    return code == QLatin1String("1") ? QStringLiteral("正常") : QStringLiteral("停用");
}

QString DealerRebateStatus(const QString& code) {
    return LookupCode(kDealerRebate, code);
}
QString FundPlanStatus(const QString& code) {
    return LookupCode(kFundPlan, code);
}

QString GiftMark(const QString& code) {
    return code == QStringLiteral("赠送") ? QStringLiteral(" √") : QStringLiteral(" ");
}

QString YesMark(const QString& code) {
    return LookupCode(kYes, code);
}

QString RebateSettledMark(const QString& code) {
    return code == QLatin1String("1") ? QStringLiteral(" √ ") : QString();
}

// ------------------------------------------------------------------ promotion plans

QString PromotionPlanStatus(const QString& code, const RowReader& row) {
    return secondPhase(LookupCode(kPromotionPlan, code), row, code, PromotionPlanSecondPhases());
}

QString PromotionReviewResult(const QString& code, const RowReader& row) {
    if (code == QLatin1String("1"))
        return col(row, "zt").trimmed() == QLatin1String("6") ? QStringLiteral("通过（可执行）")
                                                              : QStringLiteral("通过");
    if (code == QLatin1String("2")) return QStringLiteral("未通过");
    return QString();
}

QString QuotaAdPlanStatus(const QString& code, const RowReader& row) {
    return secondPhase(LookupCode(kQuotaAdPlan, code), row, code, QuotaAdPlanSecondPhases());
}

QString OpeningPromotionStatus(const QString& code) {
    return LookupCode(kOpeningPromotion, code);
}

// ------------------------------------------------------------------ second data module

QString NetworkRewardApplicationStatus(const QString& code) {
    return LookupCode(kNetworkReward, code);
}
QString TransferStatus(const QString& code) {
    return LookupCode(kTransfer, code);
}
QString FleetApplicationStatus(const QString& code) {
    return LookupCode(kFleetApplication, code);
}
QString RemittanceStatus(const QString& code) {
    return LookupCode(kRemittance, code);
}
QString TestDriveCarRequestStatus(const QString& code) {
    return LookupCode(kTestDriveCarRequest, code);
}

QString QualityReportStatus(const QString& code, const RowReader& row) {
    const QString c = code.trimmed();
    if (c == QLatin1String("2") && col(row, "cljg").trimmed() == QLatin1String("1"))
        return QStringLiteral("已处理通过");
    return LookupCode(kQualityReport, c);
}

QString QualityReportResult(const QString& code) {
    return LookupCode(kQualityResult, code.trimmed());
}
QString DiscountApprovalStatus(const QString& code) {
    return LookupCode(kDiscountApproval, code);
}

QString UsedCarStockStatus(const QString& code, UsedCarStockTable table) {
    return LookupCode(table == UsedCarStockTable::Stock ? kUsedCarStock : kUsedCarRecords, code);
}

QString CheckMark(const QString& code) {
    return code == QLatin1String("1") ? QStringLiteral("√") : QString();
}

QString ViolationReportStatus(const QString& code, const RowReader& row) {
    const QString c = code.trimmed();
    for (const auto& [refusedCode, resultColumn, refusedLabel] : kViolationRefused)
        if (c == refusedCode && col(row, resultColumn) == QLatin1String("2")) return refusedLabel;
    return LookupCode(kViolationReport, c);
}

QString UsedCarDealStatus(const QString& column, const QString& code) {
    if (column.compare(QLatin1String("zt"), Qt::CaseInsensitive) == 0) return LookupCode(kUsedCarDeal, code);
    if (column.compare(QLatin1String("zt1"), Qt::CaseInsensitive) == 0)
        return LookupCode(kUsedCarDeal1, code);
    if (column.compare(QLatin1String("cwzt"), Qt::CaseInsensitive) == 0)
        return LookupCode(kUsedCarDealPayment, code);
    return QString();
}

QString AttachmentMark(const QString& path, const QString& mark) {
    return path.isEmpty() ? QString() : mark;
}

// ------------------------------------------------------------------ attaching

void AttachCodeDecoder(ClientDataSet& ds, const QString& fieldName, CodeDecoder decoder) {
    Field* field = &ds.DeclareField(fieldName);
    ClientDataSet* owner = &ds;
    field->SetDisplayDecoder([field, owner, decoder = std::move(decoder)](const QVariant& v) {
        const QString code = v.isNull() ? QString() : Field::valueToString(v, field->DataType());
        // Other columns are read from the row the dataset is reading (its current row, or the row
        // being shown when the grid positions the reading context).
        RowReader row = [owner](const QString& column) {
            Field* other = owner->FindField(column);
            return other ? other->AsString() : QString();
        };
        return decoder(code, row);
    });
}

void AttachBlankDecoder(ClientDataSet& ds, const QString& fieldName) {
    AttachCodeDecoder(ds, fieldName, [](const QString&, const RowReader&) { return QString(); });
}

namespace {

using Simple = QString (*)(const QString&);
using WithRow = QString (*)(const QString&, const RowReader&);

CodeDecoder simple(Simple fn) {
    return [fn](const QString& code, const RowReader&) { return fn(code); };
}
CodeDecoder withRow(WithRow fn) {
    return [fn](const QString& code, const RowReader& row) { return fn(code, row); };
}
CodeDecoder usedCarStock(UsedCarStockTable t) {
    return [t](const QString& code, const RowReader&) { return UsedCarStockStatus(code, t); };
}
CodeDecoder usedCarDeal(const QString& column) {
    return [column](const QString& code, const RowReader&) { return UsedCarDealStatus(column, code); };
}
CodeDecoder mark(const QString& m) {
    return [m](const QString& path, const RowReader&) { return AttachmentMark(path, m); };
}
CodeDecoder blank() {
    return [](const QString&, const RowReader&) { return QString(); };
}

QList<StatusBinding> buildBindings() {
    QList<StatusBinding> b;
    auto add = [&b](const char* ds, const char* column, CodeDecoder d) {
        b.append({QString::fromLatin1(ds), QString::fromLatin1(column), std::move(d)});
    };
    // Main data module.
    add("cds_xsht", "zt", withRow(ContractStatus));
    add("cds_xsht", "cwzt", simple(ContractPaymentStatus));
    add("cds_xsht", "dszt", simple(ContractPendingState));
    add("cds_xsht", "flzt", simple(ContractRebateStatus));
    add("cds_xsht", "shjg", simple(ReviewResultFlag));
    add("cds_httj_zt", "zt", withRow(ContractStatisticsStatus));
    add("cds_htsk", "zt", simple(ContractReceiptStatus));
    add("cds_dhjh", "zt", simple(OrderPlanStatus));
    add("cds_bxdl", "zt", simple(InsuranceStatus));
    add("cds_kcgl", "zt", simple(StockVehicleStatus));
    add("cds_ykgl", "zt", simple(StockMoveStatus));
    add("cds_clcx", "zt", simple(VehicleRecordStatus));
    // The archive list and the archive rows due for a return visit show one record's columns alike.
    for (const char* ds : {"cds_khda", "cds_kchf"}) {
        add(ds, "zt", simple(CustomerArchiveStatus));
        add(ds, "shjg", simple(ArchiveReviewResult));
        add(ds, "hfzt", simple(ArchiveReturnVisitState));
    }
    add("cds_dwgk", "jhsb", simple(PlanReportFlag));
    add("cds_fgs", "zt", simple(OutletStatus));
    add("cds_fgs", "shjg", simple(OutletReviewResult));
    add("cds_fgs", "shzt", simple(OutletReviewState));
    add("cds_zxdy", "zt", simple(OnlineQuestionStatus));
    add("cds_xtgj", "zt", simple(SuggestionStatus));
    add("cds_jxszgml", "lx", simple(RectificationKind));
    add("cds_jxszgml", "dwxz", simple(RectificationLevel));
    add("cds_jxszgml", "zt", simple(RectificationStatus));
    add("cds_zdscxxfk", "zt", simple(MarketFeedbackStatus));
    add("cds_shjl", "zt", simple(ApprovalRecordResult));
    add("cds_pzjg", "zt", simple(PriceListStatus));
    add("cds_jgpz", "zt", simple(PriceListStatus));
    add("cds_jxsfl", "zt", simple(DealerRebateStatus));
    add("cds_jxsfl", "tcbz", simple(RebateSettledMark));
    add("cds_zjjh", "zt", simple(FundPlanStatus));
    add("cds_xszs", "lb", simple(GiftMark));
    add("cds_shxm", "lb", simple(GiftMark));
    add("cds_khhf", "sfts", simple(YesMark));
    add("cds_khhf", "sfjy", simple(YesMark));
    add("cds_ewcxml", "zt", withRow(PromotionPlanStatus));
    add("cds_ewcxml", "shzt", withRow(PromotionReviewResult));
    add("cds_encxml", "zt", withRow(QuotaAdPlanStatus));
    add("cds_kycxml", "zt", simple(OpeningPromotionStatus));
    // Second data module.
    add("cds_yhsh", "shjg", simple(ReviewResultFlag));
    add("cds_yhsh", "zt", simple(DiscountApprovalStatus));
    add("cds_scsjml", "shjg", simple(ReviewResultFlag));
    add("cds_scsjml", "zt", simple(TestDriveCarRequestStatus));
    add("cds_wlyy", "zt", simple(NetworkRewardApplicationStatus));
    add("cds_dbbg", "zt", simple(TransferStatus));
    add("cds_dbml", "zt", simple(TransferStatus));
    add("cds_dkhsq", "zt", simple(FleetApplicationStatus));
    add("cds_cwdk", "zt", simple(RemittanceStatus));
    add("cds_sczlbb", "zt", withRow(QualityReportStatus));
    add("cds_sczlbb", "cljg", simple(QualityReportResult));
    add("cds_esc_clkc", "zt", usedCarStock(UsedCarStockTable::Stock));
    add("cds_esc_clmxzk", "zt", usedCarStock(UsedCarStockTable::Records));
    for (const char* ds : {"cds_esc_clkc", "cds_esc_clmxzk"}) {
        add(ds, "sfdy", simple(CheckMark));
        add(ds, "fqfk", simple(CheckMark));
    }
    add("cds_wgjbbg", "zt", withRow(ViolationReportStatus));
    for (const char* column : {"zt", "zt1", "cwzt"})
        add("cds_esc_jy", column, usedCarDeal(QString::fromLatin1(column)));
    // Attachment marks.
    const QString star = QStringLiteral("※");
    add("cds_ewcxml", "url", mark(star));
    for (const char* ds : {"cds_khda", "cds_kchf"}) {
        add(ds, "url1", mark(star));
        add(ds, "url2", mark(star));
    }
    add("cds_scsjml", "url", mark(star));
    add("cds_scsjml", "url2", mark(star));
    add("cds_kcgl", "url", mark(QStringLiteral("已上传")));
    add("cds_kc", "url", mark(QStringLiteral("已上传")));
    add("cds_tccl", "url", mark(QStringLiteral("有")));
    add("cds_tccl", "url2", mark(QStringLiteral("有")));
    add("cds_ywxx", "url", mark(QStringLiteral(" √ ")));
    // Columns whose cells always show blank.
    const QList<QPair<const char*, QList<const char*>>> blanks{
        {"cds_czygl", {"zt"}},
        {"cds_jsrcx", {"zt"}},
        {"cds_dhjh", {"shjg"}},
        {"cds_dhbg", {"zt"}},
        {"cds_ddcl", {"zt", "shzt"}},
        {"cds_ydys", {"zt"}},
        {"cds_kc", {"zt"}},
        {"cds_ckpdi", {"zt", "sp"}},
        {"cds_escxx", {"zt"}},
        {"cds_scfx", {"zt"}},
        {"cds_cxjh", {"zt", "sfqy", "spzt"}},
        {"cds_tccl", {"zt", "shzt"}},
        {"cds_encxml", {"shzt"}},
        {"cds_ydxx", {"zt"}},
        {"hjxxtmp_cds", {"url"}},
        {"cds_jcxm", {"pdirkbz", "pdickbz"}},
        {"cds_dbnr", {"zt"}},
        {"cds_zxcxml", {"zt", "shzt", "url"}},
        {"cds_esc_cg", {"zt"}},
        {"cds_esc_xs", {"zt"}},
        {"cds_esc_scxx", {"zt", "sfdy", "fqfk"}},
        {"cds_clxxcx", {"zt", "xzbz"}},
    };
    for (const auto& [ds, columns] : blanks)
        for (const char* column : columns)
            add(ds, column, blank());
    return b;
}

} // namespace

const QList<StatusBinding>& StatusBindings() {
    static const QList<StatusBinding> bindings = buildBindings();
    return bindings;
}

namespace {

bool isAsciiName(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

// The bindings of each dataset, in their listed order, by the dataset's name in small letters: the
// data modules attach the decoders of some two hundred datasets before the first window, and a
// case-insensitive comparison with every binding for each of them cost milliseconds.
const QHash<QString, QList<qsizetype>>& bindingsByDataSet() {
    static const QHash<QString, QList<qsizetype>> index = [] {
        QHash<QString, QList<qsizetype>> byName;
        const QList<StatusBinding>& bindings = StatusBindings();
        for (qsizetype i = 0; i < bindings.size(); ++i)
            byName[bindings[i].dataSet.toLower()].append(i);
        return byName;
    }();
    return index;
}

} // namespace

int AttachStatusDecoders(ClientDataSet& ds, const QString& dataSetName) {
    const QList<StatusBinding>& bindings = StatusBindings();
    int n = 0;
    auto attach = [&](const StatusBinding& b) {
        if (b.dataSet.compare(dataSetName, Qt::CaseInsensitive) != 0) return;
        AttachCodeDecoder(ds, b.column, b.decoder);
        ++n;
    };
    // The bindings' names are ASCII; a name with other letters is compared with each of them.
    if (!isAsciiName(dataSetName)) {
        for (const StatusBinding& b : bindings)
            attach(b);
        return n;
    }
    for (const qsizetype i : bindingsByDataSet().value(dataSetName.toLower()))
        attach(bindings[i]);
    return n;
}

} // namespace tarvik
