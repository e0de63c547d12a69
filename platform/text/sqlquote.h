#pragma once

#include <QStringView>

namespace tarvik {

// The end of a quoted run in SQL text: start is at its opening quote (' for a literal, " for a
// name); the answer is the index just past the closing quote, or the text's length when the run is
// never closed. The quote written twice stands for itself and does not close the run. Scanners step
// over quoted runs with it, so that a ':', '--' or ';' inside is not taken for SQL.
qsizetype endOfQuoted(QStringView sql, qsizetype start);

} // namespace tarvik
