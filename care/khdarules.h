#pragma once

#include "core/archivecolumns.h"

// The rules of the customer archive that its record form and list share: the date checks of the
// record, the delivery time, the birthday taken from an identity number, the required values of a
// save and of a first audit, the audit statements with the after-sales copy, and the layout of the
// archive import sheet.

#include "platform/remote/params.h"

#include <QString>
#include <QVector>

namespace tarvik {

class ClientDataSet;
struct KeyedImportLayout;

// A date typed into the record: trimmed; eight characters; blanks read as "0"; a real date;
// between "19000101" and "20790606".
enum class ArchiveDateCheck { Ok, Format, Illegal, Range };
struct ArchiveDate {
    ArchiveDateCheck check = ArchiveDateCheck::Ok;
    QString value; // the date to store when it is Ok
};
ArchiveDate CheckArchiveDate(const QString& typed);
// The warning of a refused date ("日期格式不正确，请修改。            ", ...); empty for Ok.
QString ArchiveDateWarning(ArchiveDateCheck check);
// Fourteen digits forming a date "yyyymmdd" and a time "hhnnss".
bool IsDeliveryStamp(const QString& text);
// Characters 7 to 14 of an identity number (what stands there of a shorter one).
QString BirthdayOfIdentity(const QString& identity);
// A family member's birthday: empty, a date not after today, or not a date.
enum class FamilyBirthday { Ok, Later, Wrong };
FamilyBirthday CheckFamilyBirthday(const QString& birthday, const QString& today);

// A value that must be there, with its refusal (caption "提示").
struct ArchiveRequirement {
    const char* field;
    const char* message;
};
// In their order: the save's and the first audit's.
const QVector<ArchiveRequirement>& SaveRequirements();
const QVector<ArchiveRequirement>& AuditRequirements();

// The terms the archive searches share (the list and the reminders' archive picker), values bound.
struct ArchiveTerms {
    bool byArchiveDate = false;
    QString jd1, jd2;
    bool byPurchaseDate = false;
    QString gc1, gc2;
    QString dph, yhmc, fgsh, lxdh;
};
class QueryBuilder;
void AddArchiveTerms(QueryBuilder& q, const ArchiveTerms& terms);

// The referrer fields, editable only for the sources "朋友推荐" and "用户推荐".
bool SourceTakesReferrer(const QString& source);
extern const char* const kReferrerFields[6];

// The values of the archive's row that the after-sales copy writes, trimmed, with the dealer.
Params AfterSalesValues(const ClientDataSet& archive, const QString& dealer);

// The import sheet: 33 columns, the verdicts in column 36.
const QStringList& ArchiveImportTitles();
KeyedImportLayout ArchiveImportLayout(const QString& today);

} // namespace tarvik

namespace tarvik {

// The statistics' grouping modes, in the order of the condition form's radio buttons.
struct ArchiveStatMode {
    const char* caption;    // "按车系"
    const char* expression; // the grouping over khda; null: the ownership months, counted here
    const char* title;      // the first column's title
    bool dateMask;          // the group values shown "yyyy.mm.dd"
};
const QVector<ArchiveStatMode>& ArchiveStatModes();
// Whole months of ownership of a purchase on `bought` ("yyyymmdd") by `today`: the days between
// them divided by 30.4, rounded up; empty when the purchase date is no date.
QString OwnershipMonths(const QString& bought, const QString& today);


} // namespace tarvik
