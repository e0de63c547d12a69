#pragma once

#include <QString>

namespace tarvik {

class Database;
class ProcedureRegistry;

// The next staff code of the dealer: the largest code beginning with "80", plus one; "800001" when
// there is none or the largest is not a number. After "809999" the codes go on from "810000" (the
// largest six-digit code of the dealer, plus one); one past "999999" is refused (ServerError).
QString NextStaffCode(Database& db, const QString& dealer);
// The staff code after this one: characters 1–2 kept, 3–6 as a number plus one in four digits (a sum
// of five digits written in full).
QString IncrementStaffCode(const QString& code);
// A code the dealer's staff may take (a number of at most six digits); the refusal otherwise.
QString StaffCodeRefusal(const QString& code);

// The dealer organisation's saves, each in the caller's write transaction.
//   sp_savezyxx (doc)   a staff row of the dealer, doc {"new": bool, "row": {column: value}} (the
//       photo column "pic", when given, as base-64 text). The calling session's dealer (else the row's fwzh) owns
//       the row; zbbz is "2" and zt follows the leaving date ("0" with one, else "1"). A staff
//       number (ZYGH) another staff row of the dealer carries is refused. A new row takes the next
//       staff code (NextStaffCode); a code past "999999" is refused. A changed row with a leaving
//       date disables the dealer's operator account whose code is the staff code, in the same
//       transaction. A save that changes any operator account of the dealer (that one, or one the
//       staff table's triggers keep in step) is refused as a whole unless the session may keep
//       operators (ProtectedRowsWatch). One row: zydm.
void registerOrganisationProcedures(ProcedureRegistry& registry);

} // namespace tarvik
