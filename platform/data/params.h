#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

namespace tarvik {

// A named parameter of a command text (":name" in the SQL). A null QVariant binds SQL NULL.
struct Param {
    QString name;
    QVariant value;
};
using Params = QVector<Param>;

} // namespace tarvik
