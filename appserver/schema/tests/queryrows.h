#pragma once

#include <QString>

namespace tarvik {

class TestServer;

// Rows of a query as one text: values right-trimmed (char columns come padded from some servers)
// and joined with "|", rows with ",". Compares whole result sets in one expectation.
QString queryRows(TestServer& ts, const QString& sql);

} // namespace tarvik
