#pragma once

// The six plan families of the maker's marketing programmes in one descriptor table: each family's
// tables, forms, plan letters, status vocabulary, transitions, list buttons and texts, review tabs
// and write-off boxes. The family forms read everything family-specific from here; none of them
// holds a copy of another's rules.

#include "core/statuscodes.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace tarvik {

class ClientDataSet;

enum class PlanKind { Promotion, Roadshow, QuotaAd, Special, Opening, Remote };

// The buttons of a plan list's tool bar.
enum PlanListButton : unsigned {
    BtnSearch = 1u << 0,
    BtnNew = 1u << 1,
    BtnOpen = 1u << 2,
    BtnReview = 1u << 3,
    BtnDownload = 1u << 4,
    BtnDelete = 1u << 5,
    BtnItems = 1u << 6,
    BtnMedia = 1u << 7,
    BtnSettle = 1u << 8,
    BtnMaterial = 1u << 9,
    BtnApproval = 1u << 10,
    BtnStatistics = 1u << 11,
    BtnExport = 1u << 12,
    BtnClose = 1u << 13,
};

using PlanCodeLabel = CodeLabel;
// A label that a not-passed plan (review result "2") shows at `code` when zt2 is `zt2`.
using PlanZt2Label = SecondPhaseLabel;
// An item of the list's status filter; code nullptr: no condition.
struct PlanFilterItem {
    const char* label;
    const char* code;
};
// A reviewer's tab of the review form: caption and slot ("shr1", "jsshr3", "zshr5").
struct PlanReviewer {
    const char* caption;
    const char* slot;
};
// A count box of the write-off form: caption, column, unit after the box ("" none).
struct PlanMaterialBox {
    const char* caption;
    const char* column;
    const char* unit;
};
struct PlanDefaultText {
    const char* column;
    const char* text;
};
struct PlanGridColumn {
    const char* field;
    const char* caption;
};

// What the editor does after a successful save: close; read the plans again and close; read them
// again and close only while the plan waits for its first review (status "1").
enum class PlanAfterSave { Close, RereadAndClose, RereadCloseWhenWaiting };

// How a passed plan at the last application step shows its review result.
enum class PassedLabel { Plain, Executable, ExecutableFullWidth };

struct PlanFamily {
    PlanKind kind;
    const char* prefix;  // "ewcx"
    const char* caption; // of the list and the editor
    // Forms (class names) and the list's form name; nullptr: the family has none.
    const char* listForm;
    const char* listFormName;
    const char* editorForm;
    const char* itemForm;
    const char* mediaForm;
    const char* reviewForm;
    const char* writeOffForm;
    // Tables and the record sets' names.
    const char* headerTable;
    const char* itemTable;
    const char* mediaTable;
    const char* planSet; // "cds_ewcxml"
    const char* itemSet; // "cds_ewcxxm"
    const char* mediaSet;
    // The dealer plan number's letters; empty: the family stores "wx" and asks for no number.
    const char* letters;
    // Status vocabulary and review result.
    QVector<PlanCodeLabel> statuses;
    QVector<PlanZt2Label> zt2Labels;
    PassedLabel passed;
    // Transitions (codes as text).
    const char* lastApplication;
    const char* firstSettlement;
    const char* materialFrom; // nullptr: no write-off material; "" from the start
    const char* materialTo;
    bool changeAfterRejection; // "保存" also when the review result is "2"
    bool writesReviewResult;   // a new plan gets an empty shzt
    // The list.
    unsigned buttons;
    bool largeButtons;
    QVector<PlanGridColumn> columns;
    QStringList redColumns;
    bool attachmentShowsName;
    bool titleSort;
    bool doubleClickOpens;
    bool statisticsPage;
    QVector<PlanFilterItem> filter;
    bool salesCompanyLookup;
    QVector<PlanDefaultText> newDefaults;
    const char* deleteRefused;
    const char* deleteQuestion;
    const char* deleteDone;
    const char* deleteFailed;
    const char* approvalTemplate; // "审批单"; nullptr: no button
    bool ownPlanSet;              // the record set belongs to the list form
    // Review form.
    bool modalReview;
    QVector<PlanReviewer> applicationReviewers;
    QVector<PlanReviewer> settlementReviewers; // empty: the page is not shown
    // Write-off form.
    bool courierBoxes;                      // 快递单号, 快递公司 and the eleven-count layout
    QVector<PlanMaterialBox> materialLeft;  // left column, top to bottom
    QVector<PlanMaterialBox> materialRight; // right column
    const char* applicationTemplate;        // "打印"; nullptr: no button
    const char* writeOffCloseCaption;       // "关闭" or "退出"
    // Editor.
    const char* plannerCaption; // the caption of qhfzr
    PlanAfterSave afterSave;
    bool submitterEverySave;  // tjr on every save, else on the first
    const char* saveDone;     // "信息保存成功."
    const char* saveFailed;   // "信息保存失败"
    // Attachment: tag of the stored name, FTP mode, size limit (0: none), missing-file check, the
    // 500K note, a second server time for the stored name.
    const char* attachmentTag;
    bool attachmentActive;
    qint64 attachmentLimit;
    bool attachmentMissingCheck;
    bool attachmentNote;
    bool attachmentAsksTimeAgain;
};

const PlanFamily& Family(PlanKind kind);
const QVector<PlanKind>& AllPlanKinds();

// Codes compare as text, byte by byte: "0" < "9" < "A" < "F".
bool CodeAfter(const QString& a, const QString& b);

// What the status column shows for a plan: the family's label of zt, the head-office reviewer's
// label for a not-passed plan where the family has one; empty for a code the family does not list.
QString PlanStatusLabel(const PlanFamily& f, const QString& zt, const QString& shzt, const QString& zt2);
// What the review column shows: "通过" (with the family's executable mark at the last application
// step), "未通过", or empty.
QString PlanReviewLabel(const PlanFamily& f, const QString& shzt, const QString& zt);

// Deleting: only while the status is not past "1" as text.
bool PlanMayBeDeleted(const QString& zt);
// "结算": at the family's last application step with a passed review.
bool PlanMaySettle(const PlanFamily& f, const QString& zt, const QString& shzt);
// "提报" of the write-off form.
bool PlanInMaterialWindow(const PlanFamily& f, const QString& zt);
// "保存" of an opened plan: status "1", in two families also after a rejection.
bool PlanMayBeChanged(const PlanFamily& f, const QString& zt, const QString& shzt);
// The status filter: the code of the trimmed text when it is an item with a code, else empty.
QString PlanFilterCode(const PlanFamily& f, const QString& text);

// The three columns of a review slot ("zshr5" -> "zshr5", "zshrq5", "zshyj5").
struct PlanSlotColumns {
    QString reviewer, date, opinion;
};
PlanSlotColumns SlotColumns(const QString& slot);

// The dealer plan number: the first five characters of the dealer number, the family's letters,
// "yymm" and the running number.
QString DealerPlanNumber(const PlanFamily& f, const QString& dealer, const QString& yymm, const QString& running);

// A column's text in the current row of a plan set, trimmed ("" for a column the set lacks).
QString PlanField(const ClientDataSet* ds, const char* field);

// Attaches the family's status, review and attachment displays to a plan record set.
void AttachPlanDisplays(const PlanFamily& f, ClientDataSet& ds);

} // namespace tarvik
