#pragma once

#include <QSet>
#include <QString>

namespace tarvik {

// The operator a session logged in as.
struct SessionOperator {
    QString dealer, branch, code, name, position;
    QSet<QString> rights; // right codes in capitals
    // The administrator: operator name or position "管理员".
    bool administrator() const;
    // The administrator, or an operator who holds the right.
    bool holds(const QString& right) const;
    // "dealer/code(name)" for the server's log.
    QString describe() const;
};

} // namespace tarvik
