#pragma once

#include <QString>

namespace tarvik {

class Database;
class ProcedureRegistry;

// The after-sales numbers of a station: the station followed by a six-digit serial, per kind of
// number ("T_KHXX" customers, "T_CLXX" vehicles), reserved in the calling transaction.
QString AfterSalesNumber(Database& db, const QString& station, const QString& fc, const QString& kind);

// The customer archives handed to the after-sales system (its vehicles t_clxx and customers t_khxx):
//   SP_khdaXStoWX (jxsh, dph)   only while system parameter D9 is "1"; every archive when both are
//                               empty, else the archive of the VIN, else the dealer's archives. A VIN
//                               new to the after-sales system gets a customer number and a vehicle code
//                               of its service station, a vehicle row and a customer row; a known one
//                               has both rows refreshed from the archive. The archive keeps the
//                               customer number in khdm.
void registerArchiveUploadProcedures(ProcedureRegistry& registry);

} // namespace tarvik
