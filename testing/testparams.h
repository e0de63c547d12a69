#pragma once

// Parameters of tests that run on every test backend (and over both transports).
//
//   class GetRecordsTest : public ::testing::TestWithParam<TestBackend> { TestServer ts{GetParam()}; };
//   TARVIK_ON_EVERY_BACKEND(GetRecordsTest);
//
//   class DataSetE2E : public ::testing::TestWithParam<ServerParam> { ... };
//   TARVIK_ON_EVERY_SERVER(DataSetE2E);
#include "testing/testserver.h"

#include <gtest/gtest.h>

namespace tarvik {

struct ServerParam {
    TestBackend backend;
    Transport transport;
};

inline std::vector<ServerParam> serverParams() {
    std::vector<ServerParam> out;
    for (TestBackend b : testBackends())
        for (Transport t : {Transport::InProcess, Transport::Socket})
            out.push_back(ServerParam{b, t});
    return out;
}

inline std::string serverParamName(const ServerParam& p) {
    return backendName(p.backend) + "_" + transportName(p.transport);
}

inline void PrintTo(const ServerParam& p, std::ostream* os) {
    *os << serverParamName(p);
}

// The database's own text of a failure differs between backends.
inline QString byBackend(TestBackend b, const char* sqlite, const char* postgres) {
    return QString::fromUtf8(b == TestBackend::Sqlite ? sqlite : postgres);
}

} // namespace tarvik

#define TARVIK_ON_EVERY_BACKEND(Suite)                                                                       \
    INSTANTIATE_TEST_SUITE_P(Db, Suite, ::testing::ValuesIn(::tarvik::testBackends()),                       \
                             [](const ::testing::TestParamInfo<::tarvik::TestBackend>& i) {                  \
                                 return ::tarvik::backendName(i.param);                                      \
                             })

#define TARVIK_ON_EVERY_SERVER(Suite)                                                                        \
    INSTANTIATE_TEST_SUITE_P(Db, Suite, ::testing::ValuesIn(::tarvik::serverParams()),                       \
                             [](const ::testing::TestParamInfo<::tarvik::ServerParam>& i) {                  \
                                 return ::tarvik::serverParamName(i.param);                                  \
                             })

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
