#pragma once

// A server on a fresh database for the tests of native procedures: calls by command text, rows of
// a query as one text, the answer of a procedure and the message of a refusal.

#include "appserver/schema/tests/queryrows.h"
#include "platform/data/datapacket.h"
#include "platform/data/errors.h"
#include "testing/testparams.h"

#include <gtest/gtest.h>

namespace tarvik {

inline QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

class ProcedureTest : public ::testing::TestWithParam<TestBackend> {
  protected:
    void given(const char* script) { ts.exec(U(script)); }
    void call(const char* text) { conn->execute(U("dsp_tmp"), U(text), {}); }
    QString answer(const char* text) { return answerText(conn->getRecords(U("dsp_tmp"), U(text), {})); }
    QString rows(const char* sql) { return queryRows(ts, U(sql)); }
    // The message of the refusal of a call; empty when the call went through.
    QString refusal(const char* text) {
        try {
            call(text);
        } catch (const Error& e) {
            return e.message();
        }
        return QString();
    }
    TestServer ts{GetParam()};
    std::unique_ptr<InProcessConnection> conn = ts.connect();
};

// Stamps read back as text the same way on both backends (the test server's clock).
inline const char* const kTestStamp = "2024-05-17 09:30:15";

} // namespace tarvik
