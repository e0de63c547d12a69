#pragma once

// What the login keeps for the core beside the login state of pub.h: the operator's rights and
// password, the deployment, the workstation's names and the database version it found.

#include <QString>

namespace tarvik {

extern QString OperatorRights;      // czyqx, one character per right
extern QString OperatorPassword;    // typed password; kept in memory only, never written anywhere
extern QString PasswordChangedDate; // mmxgrq
extern QString DeployKind;          // "1", "2" or "3"
extern bool SkipUpdateCheck;
extern QString PcName, LocalIp, InternetIp;

// The system parameter "DB" as the login read it (the database version before any upgrade step).
extern QString DatabaseVersionAtLogin;

} // namespace tarvik
