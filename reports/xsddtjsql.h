#pragma once

// The statements of the sales order statistics: one per tab and date column ("qyrq" signing, "kprq"
// invoicing, "jcrq" delivery, "jssj" closing), over the dealer's contracts below status "5" that pass
// the form's filter. Every value is bound: :jxsh, the status code :zt ("" for all; "2" also leaves out
// "延迟开票"), :yhmc (a part of the name), :lxrdh, :cx, :ywlx, :xsy, :xslx, :xstj, :fgsh, :cwzt, :dph (a
// part of the VIN), and the range :d1, :d2 ("yyyymmdd"; on the closing time the first eight digits
// give the upper bound). Some tabs take more: the order tab the signing range :q1, :q2, the month-end
// stock the months :m1, :m2, the decoration lines the issue days :l1, :l2, the outside lists the
// dealer's short name :jxsjc, :dzdh and the settlement days :j1, :j2 ("yyyy-mm-dd").

#include "platform/data/namedstatements.h"
#include "platform/data/params.h"

#include <QString>
#include <QStringList>

namespace tarvik {

// The date columns of the filter, in the order of its check boxes.
enum class OrderDate { Signing, Invoicing, Delivery, Closing };
// The column's name ("qyrq", "kprq", "jcrq", "jssj").
QString OrderDateColumn(OrderDate date);

const StatementSet& OrderStatisticsStatements();
// The statement of a tab (its key, "by_salesperson" ...) on the date column.
QString OrderSql(const char* tab, OrderDate date);

// The counts by day (or month) with one count column per sales type, each named by its type as a
// quoted identifier; the types' values join the parameters as :t1, :t2 …
QString OrderCountsByTypeSql(bool byMonth, OrderDate date, const QStringList& types, Params* params);

} // namespace tarvik
