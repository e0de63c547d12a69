/*
 * Gives the prospect forms their pick lists, month-to-date panels and welcome message. The list
 * and message routines take their SQL from KhdaSql and catch Error themselves, logging it, so that
 * a caller goes on without the list or the message. The date helpers build on each other:
 * NewDateRangePanel makes both edits with NewRangeDateEdit and fills them through SetMonthToDate.
 */
#include "prospects/khdaparts.h"

#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "prospects/khdasql.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>

namespace tarvik {

QStringList KhdaList(const char* statement, const Params& params, const QString& column) {
    QStringList out;
    try {
        PrivateQuery q;
        q.open(KhdaSql(statement), params);
        for (q->First(); !q->Eof(); q->Next()) {
            // The first field suits one-column statements such as "levels"; for a "select *" the
            // caller should name the column.
            const Field& f = column.isEmpty() ? q->Fields(0) : q->FieldByName(column);
            out << f.AsString().trimmed();
        }
    } catch (const Error&) {
        LogCaught();
    }
    // Runs after trimming, so "A" and "A " merge into one. The first occurrence stays, which keeps
    // the statement's order.
    out.removeDuplicates();
    return out;
}

QDateEdit* NewRangeDateEdit(QWidget* parent) {
    auto* e = new QDateEdit(parent);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return e;
}

void SetMonthToDate(QDateEdit* from, QDateEdit* to) {
    QString d, t;
    GetServerDate(&d, &t);
    // The server's date arrives as yyyyMMdd: "20240315" sets the range to 2024-03-01 through
    // 2024-03-15.
    const QDate today = QDate::fromString(d, QStringLiteral("yyyyMMdd"));
    from->setDate(QDate(today.year(), today.month(), 1));
    to->setDate(today);
}

// from and to are outputs: whatever they pointed to before is overwritten. The owner holds the
// widgets, while the returned layout has no parent until the caller adds it to one.
QHBoxLayout* NewDateRangePanel(QWidget* owner, const QString& label, QDateEdit*& from, QDateEdit*& to) {
    auto* panel = new QHBoxLayout;
    from = NewRangeDateEdit(owner);
    to = NewRangeDateEdit(owner);
    panel->addWidget(new QLabel(label, owner));
    panel->addWidget(from);
    panel->addWidget(new QLabel(QStringLiteral("至"), owner));
    panel->addWidget(to);
    SetMonthToDate(from, to);
    return panel;
}

void QueueWelcomeMessage(const QString& customer, const QString& mobile, const QString& salesperson) {
    try {
        // The DXFS row's presence alone decides; its mc value is not read.
        if (!QueryHasRows(KhdaSql("dealer_parameter"), {{QStringLiteral("jxsh"), DealerCode},
                                                        {QStringLiteral("fgsh"), BranchCode},
                                                        {QStringLiteral("bh"), QStringLiteral("DXFS")}}))
            return;
        QString staffMobile, delay;
        QueryString(KhdaSql("staff_mobile"), QStringLiteral("sj"), staffMobile,
                    {{QStringLiteral("jxsh"), DealerCode},
                     {QStringLiteral("fgsh"), BranchCode},
                     {QStringLiteral("zymc"), salesperson}});
        QString d, t;
        GetServerDate(&d, &t);
        // Builds "yyyy-MM-dd hh:mm" from undivided digits: "20240315" and "093045" give
        // "2024-03-15 09:30", with the seconds dropped.
        const QString at = d.left(4) + QLatin1Char('-') + d.mid(4, 2) + QLatin1Char('-') + d.mid(6, 2) +
                           QLatin1Char(' ') + t.left(2) + QLatin1Char(':') + t.mid(2, 2);
        QueryString(KhdaSql("dealer_parameter"), QStringLiteral("mc"), delay,
                    {{QStringLiteral("jxsh"), DealerCode},
                     {QStringLiteral("fgsh"), BranchCode},
                     {QStringLiteral("bh"), QStringLiteral("DXSJ")}});
        PrivateQuery q;
        // toInt gives 0 when the delay text is empty or not a number, so the procedure is still
        // called, with sjjg 0.
        ExecuteWith(q.ds(), KhdaSql("thank_you"),
                    {{QStringLiteral("jxsh"), DealerCode},
                     {QStringLiteral("fgsh"), BranchCode},
                     {QStringLiteral("khmc"), customer},
                     {QStringLiteral("khsj"), mobile},
                     {QStringLiteral("xsy"), salesperson},
                     {QStringLiteral("xsysj"), staffMobile},
                     {QStringLiteral("jqsj"), at},
                     {QStringLiteral("sjjg"), delay.toInt()}});
    } catch (const Error&) {
        LogCaught();
        // A message that cannot be queued does not stop the prospect.
    }
}

} // namespace tarvik
