/*
 * Pins the texts shown for stored status codes, first by calling the decoder functions directly
 * and then through datasets that have the decoders attached. The plain vocabularies go through
 * expectVocabulary, which also probes unlisted codes; labels that depend on other columns get
 * their row from rowOf. The dataset tests build a small contract table, attach decoders by dataset
 * name and compare the display text with the stored code. The last tests walk StatusBindings(),
 * which ties a dataset and column to a decoder, and check the name lookup against it.
 */
#include "core/statuscodes.h"

#include "platform/data/clientdataset.h"
#include "platform/data/field.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

using Simple = QString (*)(const QString&);

// The reader answers from a fixed map of column to text. A column that is not in the map reads as
// a null string, so an empty map plays a row without the column. The map is captured by value
// because callers pass a temporary that is gone before the reader is used.
RowReader rowOf(const QHash<QString, QString>& values) {
    return [values](const QString& column) { return values.value(column); };
}

// Every listed code of a vocabulary, plus codes it does not list.
void expectVocabulary(const char* name, Simple fn, const QList<QPair<QString, QString>>& listed) {
    for (const auto& [code, label] : listed)
        EXPECT_EQ(fn(code), label) << name << " code '" << code.toStdString() << "'";
    // These three probes must stay outside the vocabularies passed in: one that gained a code Z,
    // 99 or x would fail here. A null and an empty QString compare equal, so the check does not
    // tell "no label" from an empty label.
    for (const QString& unlisted : {QStringLiteral("Z"), QStringLiteral("99"), QStringLiteral("x")})
        EXPECT_EQ(fn(unlisted), QString()) << name << " unlisted '" << unlisted.toStdString() << "'";
}

} // namespace

TEST(StatusCodes, SimpleVocabularies) {
    // Pairs with an empty label pin codes that must stay without a text, often the neighbour just
    // past the valid range, such as 0 before 1 to 4 here.
    expectVocabulary(
        "ContractPaymentStatus", ContractPaymentStatus,
        {{"1", "未预收"}, {"2", "已预收"}, {"3", "已结帐"}, {"4", "已结审"}, {"0", ""}, {"", ""}});
    expectVocabulary("ContractPendingState", ContractPendingState,
                     {{"1", "正常提交"}, {"2", "不通过"}, {"3", "驳回"}, {"4", "改后提交"}, {"5", ""}});
    expectVocabulary("ContractRebateStatus", ContractRebateStatus,
                     {{"0", "未返利"}, {"1", "已返利"}, {"2", ""}});
    // The code " 1" must get no label: this vocabulary matches exactly and does not trim. Others
    // below do trim, so the two kinds must not be merged into one lookup.
    expectVocabulary("ReviewResultFlag", ReviewResultFlag, {{"0", "未通过"}, {"1", "已通过"}, {" 1", ""}});
    expectVocabulary("ContractReceiptStatus", ContractReceiptStatus,
                     {{"0", "已作废"}, {"1", "未结帐"}, {"2", "已结帐"}, {"3", ""}});
    // Three rounds of codes share the same three labels: 1, 4 and 7 are unreviewed, 2, 5 and 8
    // reviewed, 3, 6 and 9 approved. A is one more approved code. Matching is case-sensitive, so
    // "a" has no label.
    expectVocabulary("OrderPlanStatus", OrderPlanStatus,
                     {{"1", "商务代表未审核"},
                      {"4", "商务代表未审核"},
                      {"7", "商务代表未审核"},
                      {"2", "商务代表已审核"},
                      {"5", "商务代表已审核"},
                      {"8", "商务代表已审核"},
                      {"3", "总部已审批"},
                      {"6", "总部已审批"},
                      {"9", "总部已审批"},
                      {"A", "总部已审批"},
                      {"0", ""},
                      {"a", ""},
                      {"B", ""}});
    expectVocabulary("InsuranceStatus", InsuranceStatus, {{"0", "未确认"}, {"1", "已确认"}, {"2", "已结帐"}});
    expectVocabulary("StockVehicleStatus", StockVehicleStatus,
                     {{"0", "待售"}, {"1", "已订"}, {"2", "故障"}, {"3", "在途"}, {"4", "检查"}, {"5", ""}});
    expectVocabulary("StockMoveStatus", StockMoveStatus,
                     {{"1", "未审核"}, {"2", "已审核"}, {"3", "已确认"}, {"0", ""}});
    expectVocabulary("VehicleRecordStatus", VehicleRecordStatus,
                     {{"1", "在库中(正常)"},
                      {"2", "已预定"},
                      {"3", "故障"},
                      {"4", "封存"},
                      {"5", "已提车"},
                      {"6", "发运在途"},
                      {"7", "经销商仓库"},
                      {"8", "已销售"},
                      {"9", "已报废"},
                      {"0", ""}});
    expectVocabulary("CustomerArchiveStatus", CustomerArchiveStatus,
                     {{"0", "未初审"}, {"1", "已初审"}, {"2", "已结账"}, {"3", "总部已审批"}});
    expectVocabulary("ArchiveReviewResult", ArchiveReviewResult, {{"0", "不合格"}, {"1", "合格"}});
    expectVocabulary("PlanReportFlag", PlanReportFlag, {{"0", "不需要"}, {"1", "需要"}});
    expectVocabulary("OutletStatus", OutletStatus, {{"0", "注销"}, {"1", "正常"}});
    expectVocabulary("OutletReviewResult", OutletReviewResult, {{"1", "通过"}, {"2", "未通过"}, {"0", ""}});
    expectVocabulary("OutletReviewState", OutletReviewState,
                     {{"1", "商务代表未审核"}, {"2", "商务代表已审核"}, {"3", "总部已审批"}});
    expectVocabulary("OnlineQuestionStatus", OnlineQuestionStatus, {{"0", "未解答"}, {"1", "已解答"}});
    expectVocabulary("SuggestionStatus", SuggestionStatus, {{"0", "未解决"}, {"1", "已解决"}});
    // Here blanks around the code are ignored: " 1 " decodes like "1". The level below does the
    // same with "2 ", while RectificationStatus rejects " 1", so trimming differs even within this
    // family.
    expectVocabulary("RectificationKind", RectificationKind, {{" 1 ", "销售"}, {"2", "服务"}, {"3", ""}});
    expectVocabulary("RectificationLevel", RectificationLevel, {{"1", "一级"}, {"2 ", "二级"}});
    expectVocabulary("RectificationStatus", RectificationStatus,
                     {{"1", "已通知"},
                      {"2", "已整改"},
                      {"3", "已验收"},
                      {"4", "审核已通过"},
                      {"5", "审核未通过"},
                      {" 1", ""}});
    expectVocabulary("MarketFeedbackStatus", MarketFeedbackStatus,
                     {{"1", "未确认"}, {"2", "已确认"}, {"3", "已审核"}, {"4", "已评分"}});
    expectVocabulary("ApprovalRecordResult", ApprovalRecordResult,
                     {{"1", "通过"}, {"2", "不通过"}, {"3", "驳回"}});
    expectVocabulary("DealerRebateStatus", DealerRebateStatus, {{"1", "未审核"}, {"2", "已审核"}});
    expectVocabulary("FundPlanStatus", FundPlanStatus, {{"0", "未审核"}, {"1", "已审核"}});
    expectVocabulary("YesMark", YesMark, {{"1", "是"}, {"0", ""}});
    // The blanks around the tick are part of the label and are compared, unlike CheckMark below,
    // whose tick stands alone.
    expectVocabulary("RebateSettledMark", RebateSettledMark, {{"1", " √ "}, {"0", ""}});
    // The opening promotions' states as the plan family lists them: their codes in order, each shown
    // by the status column with its listed label, and the entries where the application, the
    // settlement and the list begin and end.
    QString openingCodes;
    // The list is walked in its own order, so collecting the codes in one string checks order,
    // gaps and duplicates in the single comparison after the loop.
    for (const CodeLabel& l : OpeningPromotionCodes()) {
        openingCodes += QString::fromUtf8(l.code);
        EXPECT_EQ(OpeningPromotionStatus(QString::fromUtf8(l.code)), QString::fromUtf8(l.label)) << l.code;
    }
    EXPECT_EQ(openingCodes, QStringLiteral("0123456789ABCDE"));
    // Only the boundary entries are spelled out, as the loop above has compared each listed code
    // with its own label. F follows the last listed code E and must give nothing.
    expectVocabulary("OpeningPromotionStatus", OpeningPromotionStatus,
                     {{"0", "未录完"},
                      {"5", "推广部已复审[申请]"},
                      {"6", "商务代表未审核[结算]"},
                      {"A", "推广部已复审[结算]"},
                      {"E", "已作废"},
                      {"F", ""}});
    expectVocabulary("NetworkRewardApplicationStatus", NetworkRewardApplicationStatus,
                     {{"0", "未确认"}, {"1", "已确认"}});
    expectVocabulary("TransferStatus", TransferStatus,
                     {{"0", "未审核"}, {"1", "已审核"}, {"2", "已发运"}, {"3", "已验收"}, {"4", ""}});
    // The codes are not contiguous: 1 to 7 and then A have labels, while 8 and 0 must stay empty.
    expectVocabulary("FleetApplicationStatus", FleetApplicationStatus,
                     {{"1", "未审核"},
                      {"2", "已审核"},
                      {"3", "已审批"},
                      {"4", "综合管理员"},
                      {"5", "业务科长"},
                      {"6", "综合管理部部长已审核"},
                      {"7", "总经理已审批"},
                      {"A", "已注销"},
                      {"8", ""},
                      {"0", ""}});
    expectVocabulary("RemittanceStatus", RemittanceStatus, {{"0", "未到帐"}, {"1", "已到帐"}});
    expectVocabulary("TestDriveCarRequestStatus", TestDriveCarRequestStatus,
                     {{"1", "未审核"},
                      {"2", "办事处已审核"},
                      {"3", "销售部已审核"},
                      {"4", "总经理已审批"},
                      {"5", "已结算"},
                      {"0", ""}});
    // Both codes are trimmed, one with a leading and one with a trailing blank. The refusal mark
    // is a plain letter X, so 0 has a visible text here, whereas CheckMark leaves it empty.
    expectVocabulary("QualityReportResult", QualityReportResult, {{" 1", "√"}, {"0 ", "X"}, {"2", ""}});
    expectVocabulary("DiscountApprovalStatus", DiscountApprovalStatus, {{"0", "未审核"}, {"1", "已审核"}});
    expectVocabulary("CheckMark", CheckMark, {{"1", "√"}, {"0", ""}, {"", ""}});
}

// These decoders give a text for values they do not know, so expectVocabulary, which demands an
// empty label for unlisted codes, cannot test them.
TEST(StatusCodes, LabelsThatHoldForEveryOtherValue) {
    EXPECT_EQ(PriceListStatus(QStringLiteral("1")), QStringLiteral("正常"));
    // A null code and " 1" both count as disabled: only the exact text "1" makes a price list
    // active.
    for (const QString& other : {QString(), QStringLiteral("0"), QStringLiteral("2"), QStringLiteral(" 1")})
        EXPECT_EQ(PriceListStatus(other), QStringLiteral("停用"));
    // The stored value is a word, not a code, and it is matched exactly: the same word with a
    // trailing blank is a miss. A miss gives one blank rather than an empty string, and the
    // comparison tells the two apart.
    EXPECT_EQ(GiftMark(QStringLiteral("赠送")), QStringLiteral(" √"));
    for (const QString& other : {QString(), QStringLiteral("自费"), QStringLiteral("赠送 ")})
        EXPECT_EQ(GiftMark(other), QStringLiteral(" "));
    // The mark is chosen by the caller and comes back unchanged when the column holds a path; an
    // empty path gives no mark.
    EXPECT_EQ(AttachmentMark(QStringLiteral("fj/a.jpg"), QStringLiteral("※")), QStringLiteral("※"));
    EXPECT_EQ(AttachmentMark(QString(), QStringLiteral("※")), QString());
}

// Only code 2 looks at the invoice number. The text for delayed invoicing in fph turns "invoiced"
// into "not invoiced", and blanks around that text are ignored. Code 3 with the same fph keeps its
// own label, which shows that the column is not consulted for other states.
TEST(StatusCodes, ContractStatusDependsOnTheInvoiceNumber) {
    struct Case {
        const char* code;
        // Text of the invoice number column of the row; besides a real number it can hold the
        // words for delayed invoicing.
        const char* fph;
        const char* label;
    };
    // For code 2 an empty fph and a real number give the same label, so a missing number alone
    // does not mean "not invoiced". Codes 7, 8 and the empty code have no label, although 9 does.
    const Case cases[] = {
        {"0", "", "未确认"},
        {"1", "", "已确认"},
        {"2", "", "已开票"},
        {"2", "00012345", "已开票"},
        {"2", " 延迟开票  ", "未开票"},
        {"2", "延迟开票", "未开票"},
        {"3", "延迟开票", "已检查"},
        {"4", "", "已交车"},
        {"5", "", "已退车"},
        {"6", "", "已退款"},
        {"9", "", "已作废"},
        {"7", "", ""},
        {"8", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const RowReader row = rowOf({{"fph", QString::fromUtf8(c.fph)}});
        EXPECT_EQ(ContractStatus(QString::fromUtf8(c.code), row), QString::fromUtf8(c.label))
            << c.code << c.fph;
    }
    // The statistics vocabulary: 5 is cancelled there; without an invoice number column it counts as
    // invoiced.
    EXPECT_EQ(ContractStatisticsStatus(QStringLiteral("5"), {}), QStringLiteral("已作废"));
    // The {} passes an empty reader, so the decoder has to cope with having no row to ask. It then
    // falls back to the ordinary label of the code.
    EXPECT_EQ(ContractStatisticsStatus(QStringLiteral("2"), {}), QStringLiteral("已开票"));
    EXPECT_EQ(ContractStatisticsStatus(QStringLiteral("2"), rowOf({{"fph", "延迟开票"}})),
              QStringLiteral("未开票"));
    // Code 6 is "refunded" in ContractStatus but unknown here, so the two functions cannot replace
    // each other.
    EXPECT_EQ(ContractStatisticsStatus(QStringLiteral("6"), {}), QString());
}

// Two columns can refine the label of a plan. When shzt is "2", zt2 names the reviewer who has
// finished; otherwise, and for a zt2 that does not belong to the stage, the label of the code
// alone is shown. The rule applies at one application code and one settlement code of each plan
// kind.
TEST(StatusCodes, PromotionPlansDependOnTheReviewColumns) {
    struct Case {
        const char* code;
        const char* shzt;
        const char* zt2;
        const char* label;
    };
    // Codes 4 and 8 are the refined ones. Code 4 with shzt 2 and zt2 3 shows the planning section
    // chief, but with shzt 1 it stays with the centre manager. At code 8 the valid zt2 values are
    // 5 and 6, so 8/2/2 falls back to the plain label. G lies past the last code and stays empty
    // even with review columns that would refine code 4.
    const Case promotion[] = {
        {"0", "", "", "未录完"},
        {"1", "", "", "市场部未审核[申请]"},
        {"2", "", "", "市场部已审核[申请]"},
        {"3", "", "", "中心经理已审核[申请]"},
        {"4", "", "", "中心经理已审核[申请]"},
        {"4", "1", "2", "中心经理已审核[申请]"},
        {"4", "2", "2", "区域企划员已审核[申请]"},
        {"4", "2", "3", "企划科科长已审核[申请]"},
        {"4", "2", "4", "中心经理已审核[申请]"},
        {"5", "", "", "市场网络部已审核[申请]"},
        {"6", "", "", "公司领导已审批[申请]"},
        {"7", "", "", "商务代表未审核[结算]"},
        {"8", "", "", "商务代表已审核[结算]"},
        {"8", "2", "5", "费用审核员已审核[结算]"},
        {"8", "2", "6", "企划科科长已审核[结算]"},
        {"8", "2", "2", "商务代表已审核[结算]"},
        {"9", "", "", "市场网络部已审核[结算]"},
        {"A", "", "", "总经理已审批[结算]"},
        {"B", "", "", "财务已初审[结算]"},
        {"C", "", "", "财务已复审[结算]"},
        {"D", "", "", "已核销"},
        {"E", "", "", "已入账"},
        {"F", "", "", "已作废"},
        {"G", "2", "2", ""},
    };
    for (const Case& c : promotion)
        EXPECT_EQ(PromotionPlanStatus(QString::fromUtf8(c.code), rowOf({{"shzt", c.shzt}, {"zt2", c.zt2}})),
                  QString::fromUtf8(c.label))
            << c.code << "/" << c.shzt << "/" << c.zt2;

    // Same rule on a shorter code range: here 2 and 5 are the refined codes, and the list ends at
    // C. Row 3/2/3 carries values that would change code 2, and must ignore them.
    const Case quota[] = {
        {"0", "", "", "未录完"},
        {"1", "", "", "商务代表未审核[申请]"},
        {"2", "", "", "商务代表已审核[申请]"},
        {"2", "2", "2", "区域企划员已审核[申请]"},
        {"2", "2", "3", "企划科科长已审核[申请]"},
        {"3", "2", "3", "市场网络部已审批[申请]"},
        {"4", "", "", "商务代表未审核[结算]"},
        {"5", "", "", "商务代表已审核[结算]"},
        {"5", "2", "5", "费用审核员已审核[结算]"},
        {"5", "2", "6", "企划科科长已审核[结算]"},
        {"6", "", "", "市场网络部已审核[结算]"},
        {"7", "", "", "总经理已审批[结算]"},
        {"8", "", "", "财务已初审[结算]"},
        {"9", "", "", "财务已复审[结算]"},
        {"A", "", "", "已核销"},
        {"B", "", "", "已入账"},
        {"C", "", "", "已作废"},
        {"D", "", "", ""},
    };
    for (const Case& c : quota)
        EXPECT_EQ(QuotaAdPlanStatus(QString::fromUtf8(c.code), rowOf({{"shzt", c.shzt}, {"zt2", c.zt2}})),
                  QString::fromUtf8(c.label))
            << c.code << "/" << c.shzt << "/" << c.zt2;

    // A passed review reads "executable" only when the plan's own zt is 6, compared after
    // trimming; with zt 5 the plain "passed" is shown. A refusal ignores zt, and code 0 gives
    // nothing.
    EXPECT_EQ(PromotionReviewResult(QStringLiteral("1"), rowOf({{"zt", " 6 "}})),
              QStringLiteral("通过（可执行）"));
    EXPECT_EQ(PromotionReviewResult(QStringLiteral("1"), rowOf({{"zt", "5"}})), QStringLiteral("通过"));
    EXPECT_EQ(PromotionReviewResult(QStringLiteral("2"), rowOf({{"zt", "6"}})), QStringLiteral("未通过"));
    EXPECT_EQ(PromotionReviewResult(QStringLiteral("0"), {}), QString());
}

TEST(StatusCodes, ReportsWithResultColumns) {
    // The code is trimmed here, so " 1" and the later "2 " decode like their bare forms.
    EXPECT_EQ(QualityReportStatus(QStringLiteral(" 1"), {}), QStringLiteral("未处理"));
    EXPECT_EQ(QualityReportStatus(QStringLiteral("2"), rowOf({{"cljg", " 1"}})),
              QStringLiteral("已处理通过"));
    EXPECT_EQ(QualityReportStatus(QStringLiteral("2 "), rowOf({{"cljg", "0"}})),
              QStringLiteral("已处理未通过"));
    // Without a result the processed report counts as not passed: only cljg equal to 1, after
    // trimming, gives "passed".
    EXPECT_EQ(QualityReportStatus(QStringLiteral("2"), {}), QStringLiteral("已处理未通过"));
    EXPECT_EQ(QualityReportStatus(QStringLiteral("3"), {}), QStringLiteral("已验收"));
    EXPECT_EQ(QualityReportStatus(QStringLiteral("4"), {}), QString());

    struct Case {
        const char* code;
        // Column that holds the decision on the previous level; empty where the code has no such
        // decision to show.
        const char* resultColumn;
        // Label expected when that column holds "1".
        const char* normal;
        // Label expected when that column holds "2", a refusal.
        const char* refused;
    };
    // Each code waits for one level and reads the result of the level before it. Code 4 with
    // zxjlspjg "1" waits for the brand manager; with "2" it shows the centre manager's refusal.
    // Codes 1 and 2 have no earlier decision, so both runs give the same label. Code 8 names a
    // real column but is no valid code, and stays empty.
    const Case violation[] = {
        {"1", "", "未确认", "未确认"},
        {"2", "", "商务代表未审批", "商务代表未审批"},
        {" 3", "swdbspjg", "中心经理未审批", "商务代表审批未通过"},
        {"4", "zxjlspjg", "品牌总经理未审批", "中心经理审批未通过"},
        {"5", "ppzjlspjg", "网络部未审批", "品牌总经理审批未通过"},
        {"6 ", "wlbspjg", "总经理未审批", "网络部审批未通过"},
        {"7", "zjlspjg", "结束", "总经理审批未通过"},
        {"8", "zjlspjg", "", ""},
    };
    // Each row runs twice, once with an approval and once with a refusal in its column. The codes
    // " 3" and "6 " check in passing that blanks are trimmed.
    for (const Case& c : violation) {
        const QString code = QString::fromUtf8(c.code);
        EXPECT_EQ(ViolationReportStatus(code, rowOf({{c.resultColumn, "1"}})), QString::fromUtf8(c.normal))
            << c.code;
        EXPECT_EQ(ViolationReportStatus(code, rowOf({{c.resultColumn, "2"}})), QString::fromUtf8(c.refused))
            << c.code;
    }
    // Only the refusal of the level just below counts.
    EXPECT_EQ(ViolationReportStatus(QStringLiteral("4"), rowOf({{"swdbspjg", "2"}})),
              QStringLiteral("品牌总经理未审批"));
}

TEST(StatusCodes, UsedCarVocabularies) {
    EXPECT_EQ(UsedCarStockStatus(QStringLiteral("0")), QStringLiteral("未入库"));
    EXPECT_EQ(UsedCarStockStatus(QStringLiteral("1")), QStringLiteral("在库"));
    EXPECT_EQ(UsedCarStockStatus(QStringLiteral("2")), QStringLiteral("已签约"));
    EXPECT_EQ(UsedCarStockStatus(QStringLiteral("3")), QString());
    // The second argument selects the table whose codes are meant. Code 0 has a label in the
    // default table but none for Records, while 3 is the reverse. Dropping the argument would
    // therefore show the wrong text or none.
    EXPECT_EQ(UsedCarStockStatus(QStringLiteral("0"), UsedCarStockTable::Records), QString());
    EXPECT_EQ(UsedCarStockStatus(QStringLiteral("3"), UsedCarStockTable::Records), QStringLiteral("已销售"));

    struct Case {
        const char* column;
        const char* code;
        const char* label;
    };
    // The column name picks the vocabulary, so one code has several meanings: 5 is "in stock" for
    // zt, "delivered" for zt1 and "invoiced" for cwzt. An empty cwzt is a state of its own,
    // awaiting payment, and not a missing label. In cwzt 1 and 4 share a label while 2 and 3 have
    // none, and an unknown column gives nothing.
    const Case deals[] = {
        {"zt", "1", "待确认"},     {"zt", "2", "已确认"},      {"zt", "3", "审核通过"},
        {"zt", "4", "审核未通过"}, {"zt", "5", "已入库"},      {"zt", "0", ""},
        {"zt1", "0", "已作废"},    {"zt1", "1", "未确认"},     {"zt1", "2", "已确认"},
        {"zt1", "3", "审核通过"},  {"zt1", "4", "审核未通过"}, {"zt1", "5", "已交车"},
        {"zt1", "6", ""},          {"cwzt", "", "待付款"},     {"cwzt", "1", "已结账"},
        {"cwzt", "4", "已结账"},   {"cwzt", "5", "已开票"},    {"cwzt", "2", ""},
        {"cwzt", "3", ""},         {"other", "1", ""},
    };
    for (const Case& c : deals)
        EXPECT_EQ(UsedCarDealStatus(QString::fromUtf8(c.column), QString::fromUtf8(c.code)),
                  QString::fromUtf8(c.label))
            << c.column << " " << c.code;
}

// --- attached to datasets

namespace {

// Only defines the columns; the caller attaches the decoders and then calls CreateDataSet. The
// owning pointer must stay alive while the test uses fields taken from the dataset.
std::unique_ptr<ClientDataSet> contracts() {
    auto ds = std::make_unique<ClientDataSet>(QStringLiteral("cds_xsht"));
    ds->AddFieldDef(QStringLiteral("htbh"), FieldType::String, 20);
    ds->AddFieldDef(QStringLiteral("zt"), FieldType::String, 1);
    ds->AddFieldDef(QStringLiteral("fph"), FieldType::String, 20);
    // An integer on purpose: the vocabulary is written in text codes, so the decoder has to match
    // the number 2 with the code "2".
    ds->AddFieldDef(QStringLiteral("cwzt"), FieldType::Integer);
    return ds;
}

// The two status values are QVariants so that a test can store null or an integer. The other two
// are plain strings.
void addRow(ClientDataSet& ds, const QString& htbh, const QVariant& zt, const QString& fph,
            const QVariant& cwzt) {
    // Values are set between Append and Post, which stores the row. Adding rows moves the current
    // position, so the tests navigate explicitly before they read.
    ds.Append();
    ds.FieldByName(QStringLiteral("htbh")).SetAsString(htbh);
    ds.FieldByName(QStringLiteral("zt")).SetValue(zt);
    ds.FieldByName(QStringLiteral("fph")).SetAsString(fph);
    ds.FieldByName(QStringLiteral("cwzt")).SetValue(cwzt);
    ds.Post();
}

} // namespace

TEST(StatusCodes, AttachedDecodersShowLabelsAndKeepTheCodes) {
    // The upper-case name below must find the bindings listed as cds_xsht. It attaches five of
    // them although only four columns are defined here, so the result counts bindings and not
    // matching columns.
    auto ds = contracts();
    // Attached before the dataset opens, as the data modules do.
    EXPECT_EQ(AttachStatusDecoders(*ds, QStringLiteral("CDS_XSHT")), 5);
    ds->CreateDataSet();
    // The three rows cover the cases read below: delayed invoicing with a trailing blank, a real
    // invoice number with a null cwzt, and two codes that no vocabulary lists.
    addRow(*ds, "H1", "2", QStringLiteral("延迟开票 "), 2);
    addRow(*ds, "H2", "2", QStringLiteral("123"), QVariant());
    addRow(*ds, "H3", "7", QString(), 9);

    ds->First();
    EXPECT_EQ(ds->FieldByName("zt").DisplayText(), QStringLiteral("未开票"));
    // Decoding touches only the display text; AsString still returns the stored code, which code
    // working with the field relies on.
    EXPECT_EQ(ds->FieldByName("zt").AsString(), QStringLiteral("2"));
    EXPECT_EQ(ds->FieldByName("cwzt").DisplayText(), QStringLiteral("已预收")); // integer column
    ds->Next();
    EXPECT_EQ(ds->FieldByName("zt").DisplayText(), QStringLiteral("已开票"));
    EXPECT_EQ(ds->FieldByName("cwzt").DisplayText(), QString()); // null
    ds->Next();
    // An unlisted code shows as blank, not as the raw 7 or 9.
    EXPECT_EQ(ds->FieldByName("zt").DisplayText(), QString());
    EXPECT_EQ(ds->FieldByName("cwzt").DisplayText(), QString());
    EXPECT_EQ(ds->FieldByName("htbh").DisplayText(), QStringLiteral("H3")); // columns without a vocabulary

    // Filters work on the codes.
    ds->SetFilter(QStringLiteral("zt='2'"));
    ds->SetFiltered(true);
    EXPECT_EQ(ds->RecordCount(), 2);
}

// Grids ask for the text of rows other than the current one; labels that read other columns must
// read them from the row shown.
TEST(StatusCodes, GridCellsReadOtherColumnsOfTheirOwnRow) {
    auto ds = contracts();
    AttachStatusDecoders(*ds, QStringLiteral("cds_xsht"));
    ds->CreateDataSet();
    addRow(*ds, "H1", "2", QStringLiteral("延迟开票"), 1);
    addRow(*ds, "H2", "2", QStringLiteral("123"), 1);
    // Makes H2 current, so that row 0 is not the current row. Reading fph from the current row
    // would find 123 and label H1 as invoiced.
    ds->Last();
    EXPECT_EQ(ds->displayTextAt(0, ds->FieldByName("zt")), QStringLiteral("未开票"));
    EXPECT_EQ(ds->displayTextAt(1, ds->FieldByName("zt")), QStringLiteral("已开票"));
}

// The data modules name their datasets in any letter case; each gets the decoders of its own
// bindings, on its own columns, and no other dataset's.
TEST(StatusCodes, EachDataSetInAnyLetterCaseGetsItsOwnBindingsOnly) {
    QHash<QString, QStringList> columnsOf; // by the name as listed
    for (const StatusBinding& b : StatusBindings()) {
        for (const QChar c : b.dataSet)
            ASSERT_LT(c.unicode(), 0x80) << b.dataSet.toStdString(); // the lookup relies on it
        // Columns are collected in the order of the list, which the comparison with the declared
        // fields below depends on.
        columnsOf[b.dataSet].append(b.column);
    }
    // Guards the loop below against passing with little or nothing to check.
    ASSERT_GT(columnsOf.size(), 20);
    // Raises every second character, starting with the first: cds_xsht becomes CdS_XsHt. The name
    // is taken by value, so the caller's key is not changed.
    auto mixed = [](QString name) {
        for (qsizetype i = 0; i < name.size(); i += 2)
            name[i] = name[i].toUpper();
        return name;
    };
    for (auto it = columnsOf.cbegin(); it != columnsOf.cend(); ++it) {
        for (const QString& name : {it.key(), it.key().toUpper(), mixed(it.key())}) {
            // A new dataset without fields for each spelling, so that the declared fields
            // afterwards are just those that attaching added.
            ClientDataSet ds(name);
            EXPECT_EQ(AttachStatusDecoders(ds, name), it.value().size()) << name.toStdString();
            QStringList declared;
            for (const Field* field : ds.DeclaredFields())
                declared.append(field->FieldName());
            // Comparing whole lists catches a missing column, an extra one, and one that belongs
            // to another dataset.
            EXPECT_EQ(declared, it.value()) << name.toStdString();
        }
    }
    // Names no binding lists, a listed name with more or fewer letters, and letters outside ASCII.
    for (const QString& name : {QStringLiteral("cds_nothing"), QStringLiteral("cds_xsht2"), QStringLiteral("cds_xsh"),
                                QString(), QStringLiteral("cds_xsht "), QStringLiteral("ｃｄｓ_ｘｓｈｔ"),
                                QStringLiteral("cds_xsht\u00e9")}) {
        ClientDataSet ds(name);
        EXPECT_EQ(AttachStatusDecoders(ds, name), 0) << name.toStdString();
        // A failed lookup must leave the dataset untouched, not merely return 0.
        EXPECT_TRUE(ds.DeclaredFields().isEmpty()) << name.toStdString();
    }
}

TEST(StatusCodes, EveryBindingNamesADataSetColumnOnce) {
    QSet<QString> seen;
    for (const StatusBinding& b : StatusBindings()) {
        // Both parts are lowered because the lookup ignores the case of dataset names; two entries
        // differing only in case would otherwise pass as distinct.
        const QString key = b.dataSet.toLower() + "." + b.column.toLower();
        EXPECT_FALSE(seen.contains(key)) << key.toStdString();
        seen.insert(key);
        // A binding without a callable decoder would go unnoticed until a cell is drawn.
        EXPECT_TRUE(b.decoder);
    }
    // A few bindings of both data modules, blank columns included.
    auto decode = [](const char* dataSet, const char* column, const QString& code) {
        for (const StatusBinding& b : StatusBindings())
            if (b.dataSet == QLatin1String(dataSet) && b.column == QLatin1String(column))
                return b.decoder(code, {});
        return QStringLiteral("<none>");
    };
    EXPECT_EQ(decode("cds_pzjg", "zt", QString()), QStringLiteral("停用"));
    EXPECT_EQ(decode("cds_jgpz", "zt", QStringLiteral("1")), QStringLiteral("正常"));
    // Code 3 has a label here, which only the Records variant of the used-car stock vocabulary
    // gives.
    EXPECT_EQ(decode("cds_esc_clmxzk", "zt", QStringLiteral("3")), QStringLiteral("已销售"));
    EXPECT_EQ(decode("cds_esc_clkc", "fqfk", QStringLiteral("1")), QStringLiteral("√"));
    EXPECT_EQ(decode("cds_esc_jy", "cwzt", QString()), QStringLiteral("待付款"));
    // Attachment columns share the rule that a path gives a mark, but the mark differs by dataset:
    // a word in the first two, a tick with blanks or a symbol in the next two.
    EXPECT_EQ(decode("cds_kcgl", "url", QStringLiteral("a.jpg")), QStringLiteral("已上传"));
    EXPECT_EQ(decode("cds_tccl", "url2", QStringLiteral("a.jpg")), QStringLiteral("有"));
    EXPECT_EQ(decode("cds_ywxx", "url", QStringLiteral("a.jpg")), QStringLiteral(" √ "));
    EXPECT_EQ(decode("cds_khda", "url2", QStringLiteral("a.jpg")), QStringLiteral("※"));
    // These three columns are bound to decoders that show nothing even for a filled value.
    EXPECT_EQ(decode("cds_tccl", "zt", QStringLiteral("1")), QString());
    EXPECT_EQ(decode("cds_clxxcx", "xzbz", QStringLiteral("1")), QString());
    EXPECT_EQ(decode("hjxxtmp_cds", "url", QStringLiteral("a")), QString());
    EXPECT_EQ(decode("cds_yhsh", "shjg", QStringLiteral("1")), QStringLiteral("已通过"));
    // Uses the statistics vocabulary, where 5 is "cancelled"; ContractStatus would show "returned"
    // for the same code.
    EXPECT_EQ(decode("cds_httj_zt", "zt", QStringLiteral("5")), QStringLiteral("已作废"));
}
