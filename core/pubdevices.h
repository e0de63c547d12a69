#pragma once

// The settings of the workstation's devices: the visitor counter and the telephone box of
// "configure.ini" [login] (read when the main window is shown), the IC card reader, the SAP link
// and the hosted call centre account.

#include <QString>

namespace tarvik {

// --- device settings of "configure.ini" [login], read when the main window is shown
extern bool CounterEnabled, PhoneBoxEnabled, ShowCalendar;
extern int CounterPollMs, MinRecordSeconds, NoticePollMs;
extern QString CounterPort;

extern QString ICCardParameter; // set when the main window is shown
extern QString SapUser, SapPassword;
// The hosted call centre account of this workstation, cached for the run (configure.ini [login]
// CentrexId, PhoneNo, Password; the password kept protected there).
extern QString CallCentreId, CallCentrePhone, CallCentrePassword;
extern QString CareDialNumber; // the number last dialled from a care reminder

} // namespace tarvik
