#pragma once

namespace tarvik {

class ProcedureRegistry;

// This month's traffic statistics per dealer and sales company:
//   SP_jxslltj ()  rebuilds the month's rows of jxslltj: 42 rows per dealer (hour slots, batch and
//                  registration totals and the classes H to C for visits "来店" and calls "来电", and
//                  the overall totals with orders and deliveries), each with the events of every day
//                  of the month up to today and their total hj
void registerMonthlyTrafficProcedures(ProcedureRegistry& registry);

} // namespace tarvik
