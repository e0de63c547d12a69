#pragma once

#include <QString>

namespace tarvik {

class Database;
class ProcedureRegistry;

// A text message queued in dxjl for a customer. The send time is `at` (a "yyyy-MM-dd HH:mm" text)
// plus `delay` minutes; nothing is queued unless the mobile, right-trimmed, has 11 characters and
// begins with "1". The body is "尊敬的" + customer + "：" + the memo of the dealer parameter
// `parameter` of the dealer and branch + `tail`. `atName` names the time in the refusal of a bad one.
struct TextMessage {
    QString dealer, branch, customer, mobile, at, delay;
    QString parameter, tail, kind, atName;
};
void queueTextMessage(Database& db, const TextMessage& m);

// Customer contact procedures:
//   sp_jcdx (jxsh, fgsh, khmc, khsj, jcsj, sjjg)  queues the handover text message ("交车短信")
//   sp_klxj (jxsh, zygh, czymc)  a quick first showroom visit received by the staff member of that
//                                work number, numbered as the traffic list numbers visits; answers "1"
void registerCustomerContactProcedures(ProcedureRegistry& registry);

} // namespace tarvik
