#pragma once

#include <QString>

namespace tarvik {

class Database;
class ProcedureRegistry;

// Customer care.
//   khgh_sp (jxsh, '')  puts the dealer's care reminders of the server's day into t_khgh: for every
//                       archive of the dealer, each occasion falling within the next seven days
//                       (today included) that has no reminder of its kind and date yet: the contact's
//                       birthday ("生日提醒"), the purchase anniversary ("车辆生日提醒"), the
//                       registration anniversary ("年审提醒"), the insurance end ("保险到期") and the
//                       next quarterly inspection JSTX ("季审提醒"); CQRQ = today, DQRQ = the
//                       occasion's date, TXZT 0. Running it again on a day adds nothing new. A
//                       logged-in session names its own dealer only.
void registerCareProcedures(ProcedureRegistry& registry);

// The day's reminders of every dealer (khgh_sp per dealer of jxsk, each in its own transaction on
// db); the server runs it at start and then every hour, which adds only what is new. Answers the
// dealers whose run failed, with the reason, one a line.
QString RunDailyCareReminders(Database& db);

} // namespace tarvik
