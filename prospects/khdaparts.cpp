#include "prospects/khdaparts.h"

#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/errors.h"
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
            const Field& f = column.isEmpty() ? q->Fields(0) : q->FieldByName(column);
            out << f.AsString().trimmed();
        }
    } catch (const Error&) {
    }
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
    const QDate today = QDate::fromString(d, QStringLiteral("yyyyMMdd"));
    from->setDate(QDate(today.year(), today.month(), 1));
    to->setDate(today);
}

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

} // namespace tarvik
