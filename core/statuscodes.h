#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVector>
#include <functional>

namespace tarvik {

class ClientDataSet;
class Field;

// Status and flag columns hold short codes; these decoders turn a stored code into the label that
// grids, exports and reports show. The stored value never changes: filters and saves work on the
// codes. A code a vocabulary does not list gives an empty text.
//
// Codes are the column's text as stored; only the vocabularies marked "trimmed" strip blanks first.

// One code -> label table.
using CodeTable = QList<QPair<QString, QString>>;
// The label of a code in a table; empty when the table does not list it.
QString LookupCode(const CodeTable& table, const QString& code);

// Reads another column of the same row as text (empty when the dataset has no such column).
using RowReader = std::function<QString(const QString& column)>;

// --- Main data module: contracts
QString ContractStatus(const QString& code, const RowReader& row);           // "zt"; 2 depends on "fph"
QString ContractStatisticsStatus(const QString& code, const RowReader& row); // cds_httj_zt "zt"
QString ContractPaymentStatus(const QString& code);                          // "cwzt"
QString ContractPendingState(const QString& code);                           // "dszt"
QString ContractRebateStatus(const QString& code);                           // "flzt"
QString ReviewResultFlag(const QString& code);                               // "shjg"
QString ContractReceiptStatus(const QString& code);

// --- Main data module: other tables
QString OrderPlanStatus(const QString& code);
QString InsuranceStatus(const QString& code);
QString StockVehicleStatus(const QString& code);
QString StockMoveStatus(const QString& code);
QString VehicleRecordStatus(const QString& code);
QString CustomerArchiveStatus(const QString& code);
QString ArchiveReviewResult(const QString& code);
QString ArchiveReturnVisitState(const QString& code); // "hfzt": "0" 需回访, others as stored
QString PlanReportFlag(const QString& code);
QString OutletStatus(const QString& code);
QString OutletReviewResult(const QString& code);
QString OutletReviewState(const QString& code);
QString OnlineQuestionStatus(const QString& code);
QString SuggestionStatus(const QString& code);
QString RectificationKind(const QString& code);  // trimmed
QString RectificationLevel(const QString& code); // trimmed
QString RectificationStatus(const QString& code);
QString MarketFeedbackStatus(const QString& code);
QString ApprovalRecordResult(const QString& code);
QString PriceListStatus(const QString& code); // "1" 正常, anything else (empty too) 停用
QString DealerRebateStatus(const QString& code);
QString FundPlanStatus(const QString& code);
QString GiftMark(const QString& code);          // "赠送" -> " √", anything else one blank
QString YesMark(const QString& code);           // "1" -> "是"
QString RebateSettledMark(const QString& code); // cds_jxsfl "tcbz": "1" -> " √ "

// --- The plan families' status vocabularies ("zt" of the plan lists), as the sources write them:
// the data module's decoders below and the plan families' lists (programmes/planfamily) share them.
struct CodeLabel {
    const char* code;
    const char* label; // UTF-8
};
using CodeLabels = QVector<CodeLabel>;
const CodeLabels& PromotionPlanCodes(); // the head-office families: promotion, roadshow, remote
const CodeLabels& QuotaAdPlanCodes();
const CodeLabels& OpeningPromotionCodes();
CodeTable CodeTableOf(const CodeLabels& labels);
// The label a plan not passed (review result "2") shows at zt `code` while its second phase "zt2" is
// `zt2`: the head-office families' (promotion, roadshow, remote) and the quota advertising plans'.
struct SecondPhaseLabel {
    const char* code;
    const char* zt2;
    const char* label; // UTF-8
};
using SecondPhaseLabels = QVector<SecondPhaseLabel>;
const SecondPhaseLabels& PromotionPlanSecondPhases();
const SecondPhaseLabels& QuotaAdPlanSecondPhases();

// --- Promotion plans (labels of some codes depend on the row's "shzt" and "zt2")
QString PromotionPlanStatus(const QString& code, const RowReader& row);
QString PromotionReviewResult(const QString& code, const RowReader& row); // depends on "zt"
QString QuotaAdPlanStatus(const QString& code, const RowReader& row);
QString OpeningPromotionStatus(const QString& code);

// --- Second data module
QString NetworkRewardApplicationStatus(const QString& code);
QString TransferStatus(const QString& code);
QString FleetApplicationStatus(const QString& code);
QString RemittanceStatus(const QString& code);
QString TestDriveCarRequestStatus(const QString& code);
QString QualityReportStatus(const QString& code, const RowReader& row); // trimmed; 2 depends on "cljg"
QString QualityReportResult(const QString& code);                       // trimmed
QString DiscountApprovalStatus(const QString& code);
enum class UsedCarStockTable { Stock, Records }; // cds_esc_clkc, cds_esc_clmxzk
QString UsedCarStockStatus(const QString& code, UsedCarStockTable table = UsedCarStockTable::Stock);
QString CheckMark(const QString& code);                                   // "1" -> "√"
QString ViolationReportStatus(const QString& code, const RowReader& row); // trimmed
// Used-car deals: column "zt", "zt1" or "cwzt" of cds_esc_jy; other columns give empty texts.
QString UsedCarDealStatus(const QString& column, const QString& code);

// Attachment-path columns: the mark when the path is not empty, nothing when it is.
QString AttachmentMark(const QString& path, const QString& mark);

// --- Attaching decoders to dataset columns
using CodeDecoder = std::function<QString(const QString& code, const RowReader& row)>;

// Sets the display decoder of the named column (declared when the dataset is not open yet, so it
// holds whenever the column comes back). The decoder gets the column's value as text and a reader
// of the other columns of the row being shown.
void AttachCodeDecoder(ClientDataSet& ds, const QString& fieldName, CodeDecoder decoder);
// A decoder that shows every value as an empty cell.
void AttachBlankDecoder(ClientDataSet& ds, const QString& fieldName);

// Which vocabulary decodes which column of which shared dataset.
struct StatusBinding {
    QString dataSet; // "cds_xsht", ...
    QString column;  // "zt", ...
    CodeDecoder decoder;
};
const QList<StatusBinding>& StatusBindings();
// Attaches every binding listed for the dataset (by its component name, case-insensitive).
// Answers how many columns got a decoder.
int AttachStatusDecoders(ClientDataSet& ds, const QString& dataSetName);

} // namespace tarvik
