#pragma once

// The login state and the settings every subsystem reads. The login writes the login state, the
// data module's creation the connection settings, the main window the dealer switches and the
// server date; every form reads them. One set per run; ResetPubState() clears it (tests).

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
extern QString OperatorRights;      // czyqx, one character per right
extern QString OperatorPassword;    // typed password; kept in memory only, never written anywhere
extern QString PasswordChangedDate; // mmxgrq
extern QString DealerBrand;         // jxsk.CP
extern QString DealerProvince, DealerCity, DealerDistrict, DealerPostcode, DealerAreaCode;
extern QDateTime LoginServerTime;                            // the server's date and time at login
extern QString AfterSalesSync, CarTreeMode, ShowPendingTabs; // system parameters "D9", "K2", "WJ"
extern QString DeployKind;                                   // "1", "2" or "3"
extern bool SkipUpdateCheck;
extern QString ServiceStationNo;  // jxsk.fwzh
extern QString ServiceBranchCode; // jxs_fgs.fc
extern QString StationKind;       // jxsk.FWZLX
extern QString SapUser, SapPassword;
// The hosted call centre account of this workstation, cached for the run (configure.ini [login]
// CentrexId, PhoneNo, Password; the password kept protected there).
extern QString CallCentreId, CallCentrePhone, CallCentrePassword;
extern QString CareDialNumber; // the number last dialled from a care reminder
extern double CarDiscountLimit;   // yhje of the operator
extern double MonthDiscountLimit; // yyhje of the operator
extern QString PcName, LocalIp, InternetIp;

// --- connection settings, read once while the data module is created
extern QString NetworkCarrier; // "dlxx"/"wl"
extern QString ConnectMode;    // "lwlx"/"lwlx": "1" address lists, "2" dynamic host name, "3" proxy
extern QString DdnsHost;       // "dns"/"dns"
extern QString ProxyHost;      // "dlip"/"dlip"
extern QString ProxyPcId;      // "dlip"/"pcid"
extern int ServerPort;         // "LJFS"/"Port", 211 by default

// --- dealer switches and payment modes, read when the main window is created
extern bool DirectSaleAllowed, FreeVehicleSearch, DecorationInContracts, AllowZeroStockDecoration,
    AllowDuplicateProspectPhone;
extern QString InsurancePayMode, PlateFeePayMode, ReceiptMode;
extern double InterestRate; // the dealer's interest rate in percent
extern QString DesktopDir;

// --- set when the main window is shown
extern QString SiteCompanyName; // system parameter "01" (kept here so that data modules can read it)
extern QString ICCardParameter;
extern QString ServerDate;        // "yyyy-mm-dd", today for every form
extern QString ServerTime;        // "hh:mm:ss"
extern QString ServerDateCompact; // "yyyymmdd" of the last server date call that stored it
extern QString ServerTimeCompact; // "hhmmss"

// --- device settings of "configure.ini" [login], read when the main window is shown
extern bool CounterEnabled, PhoneBoxEnabled, ShowCalendar;
extern int CounterPollMs, MinRecordSeconds, NoticePollMs;
extern QString CounterPort;

// --- modes the dispatcher sets before it opens a form
extern QString AccessoryOrderKind; // "2" accessories, "3" care products
extern QString StockFormMode;      // "1" opened as "KLJG", "0" as "KCGL"

// The system parameter "DB" as the login read it (the database version before any upgrade step).
extern QString DatabaseVersionAtLogin;

// Back to the state before any login (tests).
void ResetPubState();

// True for the administrator: "管理员" in the operator's name or position.
bool IsAdministrator();

} // namespace tarvik
