#pragma once

#include <QString>

namespace tarvik {

class TestServer;
struct DataPacket;

// Rows of a query as one text: values right-trimmed (char columns come padded from some servers)
// and joined with "|", rows with ",". Compares whole result sets in one expectation.
QString queryRows(TestServer& ts, const QString& sql);

// A procedure's answer as one text: the field names joined with "|" on the first line, then each row's
// values joined with "|", one row per line.
QString answerText(const DataPacket& packet);

} // namespace tarvik
