/*
 * Defines the global variables that pub.h and the pub*.h headers declare, gives them their
 * starting values, and can set them back between tests. Other units write and read them directly,
 * with no setter in between, so a reader sees whatever was stored last. A new setting needs its
 * declaration in a header, its definition here and an entry in ResetPubState.
 */
#include "core/pub.h"
#include "core/pubconnection.h"
#include "core/pubdevices.h"
#include "core/publogin.h"
#include "core/pubmodes.h"
#include "core/pubsales.h"

namespace tarvik {

// Strings need no initialiser: a default QString is empty, the same state that clear() restores.
QString DealerCode, DealerShortName, BranchCode, BranchShortName, BranchName, BranchKind, BranchFilterSql;
QString OperatorCode, OperatorName, OperatorPosition, OperatorRights, OperatorPassword, PasswordChangedDate;
QString DealerBrand, DealerProvince, DealerCity, DealerDistrict, DealerPostcode, DealerAreaCode;
// Starts as an invalid QDateTime, so isValid() tells whether a time has been stored.
QDateTime LoginServerTime;
QString AfterSalesSync, CarTreeMode, ShowPendingTabs, DeployKind;
bool SkipUpdateCheck = false;
QString ServiceStationNo, ServiceBranchCode, StationKind, SapUser, SapPassword;
QString CallCentreId, CallCentrePhone, CallCentrePassword;
QString CareDialNumber;
double CarDiscountLimit = 0, MonthDiscountLimit = 0;
QString PcName, LocalIp, InternetIp;

QString NetworkCarrier, ConnectMode, DdnsHost, ProxyHost, ProxyPcId;
// The default stands here and again in ResetPubState; the two have to change together.
int ServerPort = 211;

bool DirectSaleAllowed = false, FreeVehicleSearch = false, DecorationInContracts = false,
     AllowZeroStockDecoration = false, AllowDuplicateProspectPhone = false;
QString InsurancePayMode, PlateFeePayMode, ReceiptMode;
double InterestRate = 0;
QString DesktopDir;

// ServerDateCompact must be filled before a form such as Tmessagef is first shown, because its
// FormShow cuts the current month out of it.
QString SiteCompanyName, ICCardParameter, ServerDate, ServerTime, ServerDateCompact, ServerTimeCompact;

bool CounterEnabled = false, PhoneBoxEnabled = false, ShowCalendar = false;
int CounterPollMs = 0, MinRecordSeconds = 0, NoticePollMs = 0;
QString CounterPort;

QString AccessoryOrderKind, StockFormMode;
QString DatabaseVersionAtLogin;

// Works from a list kept by hand: the compiler does not notice a variable that is left out, and
// its value would then carry over into the next test.
void ResetPubState() {
    // The list holds pointers, since a list of QString values would clear only copies. Clearing in
    // place also keeps references to these variables valid.
    for (QString* s : {&DealerCode,
                       &DealerShortName,
                       &BranchCode,
                       &BranchShortName,
                       &BranchName,
                       &BranchKind,
                       &BranchFilterSql,
                       &OperatorCode,
                       &OperatorName,
                       &OperatorPosition,
                       &OperatorRights,
                       &OperatorPassword,
                       &PasswordChangedDate,
                       &DealerBrand,
                       &DealerProvince,
                       &DealerCity,
                       &DealerDistrict,
                       &DealerPostcode,
                       &DealerAreaCode,
                       &AfterSalesSync,
                       &CarTreeMode,
                       &ShowPendingTabs,
                       &DeployKind,
                       &ServiceStationNo,
                       &ServiceBranchCode,
                       &StationKind,
                       &SapUser,
                       &SapPassword,
                       &CallCentreId,
                       &CallCentrePhone,
                       &CallCentrePassword,
                       &PcName,
                       &LocalIp,
                       &InternetIp,
                       &NetworkCarrier,
                       &ConnectMode,
                       &DdnsHost,
                       &ProxyHost,
                       &ProxyPcId,
                       &InsurancePayMode,
                       &PlateFeePayMode,
                       &ReceiptMode,
                       &DesktopDir,
                       &SiteCompanyName,
                       &ICCardParameter,
                       &ServerDate,
                       &ServerTime,
                       &ServerDateCompact,
                       &ServerTimeCompact,
                       &CounterPort,
                       &AccessoryOrderKind,
                       &StockFormMode,
                       &DatabaseVersionAtLogin})
        s->clear();
    // Assigning a default QDateTime makes the time invalid again, as before a login.
    LoginServerTime = QDateTime();
    SkipUpdateCheck = false;
    CarDiscountLimit = MonthDiscountLimit = 0;
    // Goes back to the default port and not to 0, unlike the other numbers here.
    ServerPort = 211;
    DirectSaleAllowed = FreeVehicleSearch = DecorationInContracts = AllowZeroStockDecoration =
        AllowDuplicateProspectPhone = false;
    InterestRate = 0;
    CounterEnabled = PhoneBoxEnabled = ShowCalendar = false;
    CounterPollMs = MinRecordSeconds = NoticePollMs = 0;
}

// Looks for the word anywhere in either text, so a position of "系统管理员" counts as well. Nothing is
// remembered: each call follows the current operator, and with both texts empty the answer is
// false.
bool IsAdministrator() {
    const QString admin = QStringLiteral("管理员");
    return OperatorName.contains(admin) || OperatorPosition.contains(admin);
}

} // namespace tarvik
