#pragma once

// The rules of an extended-warranty membership that do not need its form: the amortisation of the
// fee over the membership's months, the save checks in their order, and the statements that number,
// save, collect and revoke a membership (each run as one transaction on the after-sales server).

#include "core/sharedroutines.h"

#include <QString>
#include <QVector>
#include <optional>
#include <utility>

namespace tarvik {

class ClientDataSet;

// What the amortisation reads, as the edits hold it.
struct MembershipTerms {
    QString qsrq, jsrq;     // "yyyymmdd"
    QString hyf, sxf, zkje; // empty counts 0
    QString ftqsyf;         // "yyyymm"
};
// What it computes; a value that is not given stays as it was.
struct Amortisation {
    double bhsxfje = 0, jyje = 0;
    int qyys = 0;
    std::optional<double> yftje;
    std::optional<int> ftqsje_sl;
    std::optional<double> qsyje;
    std::optional<QString> ftjsyf;
};
// Months counted as 30.4375 days, truncated.
int WholeMonths(const QDate& from, const QDate& to);
// Nothing when a date is not eight characters of a valid day, or a number is no number.
std::optional<Amortisation> Amortise(const MembershipTerms& terms);

// The save's refusals in their order: the field and its message; `paid` and `transferred` add the
// checks of a filled payment date and transfer date.
QVector<std::pair<const char*, const char*>> MembershipSaveChecks(bool paid, bool transferred);

// A new membership's row numbered on the server ("yyyymm" + four digits per station) inside the
// statement that inserts it; an existing one's update.
std::pair<QString, Params> MembershipInsert(const ClientDataSet* row, const QString& station, const QString& yyyymm);
std::pair<QString, Params> MembershipUpdate(const ClientDataSet* row);
// Collecting: the ledger row of the fee, then the collector. Revoking: a copy of the newest ledger
// row with the amount negated, then the collector cleared.
SqlBatch CollectBatch(const ClientDataSet* row, const QString& operatorName, const QString& now);
SqlBatch RevokeCollectBatch(const ClientDataSet* row, const QString& now);

} // namespace tarvik
