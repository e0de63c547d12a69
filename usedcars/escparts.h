#pragma once

// Pieces the used-car prospect forms share: the head-office link and its scratch query, prospect
// numbers drawn on the server, pick lists, the next follow-up date of a level, the address rule,
// and starting a follow-up of either side.

#include "core/queries.h"
#include "platform/data/params.h"
#include "platform/ui/datagrid.h"

#include <QColor>

class QTabWidget;
#include <QString>
#include <QStringList>
#include <functional>

namespace tarvik {

class ClientDataSet;
class DBComboBox;
class DBDateEdit;
class DocumentForm;
class FormAction;

// Side codes of the follow-up table: buyer ("XS") and seller ("SG") prospects.
inline constexpr const char* kBuyerSide = "XS";
inline constexpr const char* kSellerSide = "SG";
// Class names of forms the used-car prospect forms open.
inline constexpr const char* kUsedCarFollowUp = "Tesc_gkjdgj_f";
inline constexpr const char* kUsedCarBuyerEditor = "Tesc_gkjdxj_f";
inline constexpr const char* kUsedCarSellerEditor = "Tesc_gkjdxj_sg_f";

// Checks the head-office link with an empty select; a failed one connects again. False when the
// head office cannot be reached (the connection has shown why).
bool EnsureHeadOfficeLink();

// Runs a statement on the head office (the scratch dataset esc_tmp's provider, a dataset of its own).
class HeadOfficeQuery : public PrivateQuery {
  public:
    HeadOfficeQuery();
};

// The next prospect number of the dealer for the server's month, reserved on the server:
// "G" + yymm + five digits; side "esc_gkjd_xs" (buyers) or "esc_gkjd_cg" (sellers).
QString NewUsedCarProspectNumber(const QString& side);

// The first column of every row of a named statement on the main connection, trimmed, blanks and
// repeats left out; an unreadable list is an empty one.
QStringList EscList(const char* statement, const Params& params = {});
// The same for a statement text of the caller's.
QStringList EscListOfSql(const QString& sql, const Params& params = {});
// The same on the head office.
QStringList EscHeadOfficeList(const char* statement, const Params& params = {});

// The same on the head office for a statement text of the caller's.
QStringList EscHeadOfficeListOfSql(const QString& sql, const Params& params = {});

// A drop-down read again every time it drops down (blanks skipped by the statement helpers);
// typing allowed or not; readNow fills it at once, so that the stored value shows among its items.
void SetPickList(DBComboBox* box, std::function<QStringList()> items, bool typing, bool readNow = true);

// 审核 of a prospect row: an approved one is refused ("该潜在客户信息已经审核."), otherwise the
// question, the operator and the server's time stamp, applied with any other edit of the row; the
// result's message. Answers whether it was approved.
bool ApproveUsedCarProspect(ClientDataSet& ds);

// The date `from` ("yyyymmdd") plus the days of the dealer's level (0 without a row), "yyyymmdd".
QString LevelFollowUpDate(const QString& from, const QString& level);

// The address rule of both editors after a change of province ("sf"), city ("cs") or district
// ("xq"): later parts emptied, the address field rewritten, postcode and area code from the district
// table after a city or district change.
void ApplyAddressChange(ClientDataSet& ds, const QString& changed, const QString& addressField);

// Appends a follow-up of the prospect to cds_esc_gkjdgj (operator, server time, side, "去电") and
// shows the follow-up form; a follow-up form that does not open takes its row back.
void StartUsedCarFollowUp(const QString& prospectNo, const char* side);
// Opens the current follow-up of cds_esc_gkjdgj in the follow-up form; 保存 disabled when approved.
void OpenUsedCarFollowUp(const QString& prospectNo, const char* side);
// Loads the prospect's follow-ups of the side into cds_esc_gkjdgj.
void LoadUsedCarFollowUps(const QString& prospectNo, const char* side);

// The editors' tab pages of fields: a page of the tabs whose grid takes the form's next fields.
void AddFieldPage(DocumentForm& form, QTabWidget* pages, const QString& caption);
// The pages' grids end in a stretching row, so that the fields stand at their tops.
void EndFieldPages(DocumentForm& form, QTabWidget* pages);
// An action named for the tests and the button finders.
FormAction* NamedAction(FormAction* action, const char* objectName);
// The vehicle classes of the used-car editors' 车辆类别 (the deal's adds SUV, MPV and 面包车 first).
QStringList UsedCarClasses();

// Letters typed into these edits of the form become upper case.
void UpperCaseEdits(DocumentForm& form, const QStringList& fields);
// A date picker beside each field of the form: a pick writes the date ("yyyymmdd") into the field of
// the master and posts the row, but only while `enabled` holds. Answers the pickers in order.
QVector<DBDateEdit*> AddDatePickers(DocumentForm& form, const QStringList& fields, std::function<bool()> enabled);

// Grid columns from (field, caption) pairs, in their order.
QVector<GridColumn> EscColumns(std::initializer_list<std::pair<const char*, const char*>> pairs);

// The columns of these fields take the width, so that a VIN, a time stamp or a model shows whole.
void WidenColumns(QVector<GridColumn>& columns, const QStringList& fields, int width = 150);

// The trimmed text of the current row's field ("" without the field or an inactive dataset).
QString EscText(const ClientDataSet* ds, const char* field);
void EscPut(ClientDataSet* ds, const char* field, const QString& value);

} // namespace tarvik
