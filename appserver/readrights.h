#pragma once

// Reads the forms make only under a right. A table whose rows every form shows only to an operator
// holding one of a few rights (the staff's monthly salaries, zyxzb: the staff form's 薪资 B070103 and
// the salary sheet 职员薪金 B0709 with its actions) is read by no statement of a logged-in session
// whose operator holds none of them: the statement is refused, in the words of the rights
// refusals, naming the forms' rights. Any use of the table counts, a condition or a count(*) as
// much as a result column, whatever reaches it (a join, a subquery, a view, a common table
// expression), on both backends (a PostgreSQL statement is judged on the schema copy). The
// administrator holds every right. The server's own statements (procedures, applies) read as before.
//
// The stock's purchase prices (jj of jxs_clkc and the vehicle records) are not held: forms opened
// without the funds tab's right (B050311) read and show them (the stock form's detail tab, the
// vehicle return's candidates, the fund plans' receipts, the sales order statistics).
//
//   if (const QString why = ReadRights::declared().refusal(op, q); !why.isEmpty()) return refuse(why);

#include "appserver/backend/database.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace tarvik {

struct SessionOperator;

class ReadRights {
  public:
    struct Hold {
        QString table;      // lower case
        QStringList rights; // holding one of them permits the read (in capitals)
        QStringList named;  // the rights the refusal names, "caption（code）"
    };
    static const ReadRights& declared();

    // The refusal of a read by a logged-in session's operator; empty when he may make it.
    QString refusal(const SessionOperator& op, const GuardQuestion& q) const;
    // One character per declared right, "1" for one the operator holds: sessions whose verdicts
    // may differ get different tags.
    QString tagOf(const SessionOperator& op) const;
    const QVector<Hold>& holds() const { return holds_; }

  private:
    ReadRights();
    QVector<Hold> holds_;
    QStringList rights_; // every right of the holds, once, in their order
};

} // namespace tarvik
