#pragma once

// The login state every subsystem reads: the dealer, the outlet and the operator the login chose,
// the system parameters it read, and the server date the main window keeps. The login writes
// them, the main window the server date; every form reads them. One set per run; ResetPubState()
// clears it and the settings of the pub*.h headers beside this one (tests).
//
// The settings only a few subsystems read stand in headers of their own, so that a change of one
// rebuilds only its readers: publogin.h (what the login keeps for the core), pubconnection.h (the
// connection settings), pubdevices.h (the devices and the call centre), pubsales.h (the dealer's
// sales switches and limits), pubmodes.h (the modes the dispatcher sets).

#include <QDateTime>
#include <QString>

namespace tarvik {

// --- login state
extern QString DealerCode;          // dealer number (jxsh)
extern QString DealerShortName;     // jxsk.jxsjc
extern QString BranchCode;          // fgsh; empty when the operator works for the dealer itself
extern QString BranchShortName;     // fgsjc
extern QString BranchName;          // fgsmc
extern QString BranchKind;          // jxs_fgs.fdzl
extern QString BranchFilterSql;     // row condition on fgsh for the chosen outlet
extern QString OperatorCode;        // czydm
extern QString OperatorName;        // czymc
extern QString OperatorPosition;    // czyzw
extern QString DealerBrand;         // jxsk.CP
extern QString DealerProvince, DealerCity, DealerDistrict, DealerPostcode, DealerAreaCode;
extern QDateTime LoginServerTime;                            // the server's date and time at login
extern QString AfterSalesSync, CarTreeMode, ShowPendingTabs; // system parameters "D9", "K2", "WJ"
extern QString ServiceStationNo;  // jxsk.fwzh
extern QString ServiceBranchCode; // jxs_fgs.fc
extern QString StationKind;       // jxsk.FWZLX
extern QString DesktopDir;

// --- set when the main window is shown
extern QString SiteCompanyName; // system parameter "01" (kept here so that data modules can read it)
extern QString ServerDate;        // "yyyy-mm-dd", today for every form
extern QString ServerTime;        // "hh:mm:ss"
extern QString ServerDateCompact; // "yyyymmdd" of the last server date call that stored it
extern QString ServerTimeCompact; // "hhmmss"

// Back to the state before any login (tests).
void ResetPubState();

// True for the administrator: "管理员" in the operator's name or position.
bool IsAdministrator();

} // namespace tarvik
