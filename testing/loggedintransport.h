#pragma once
// How the logged-in clients created from now on reach their server: in process (the default) or over
// the loopback socket server, so that a form test can run its saves through the real socket server.
// Kept apart from loggedinclient.h so that choosing it recompiles only the tests that do.
//
//   class PackagesOverSocket : public Packages {
//       void SetUp() override { SetLoggedInTransport(Transport::Socket); Packages::SetUp(); }
//       void TearDown() override { Packages::TearDown(); SetLoggedInTransport(Transport::InProcess); }
//   };
#include "testing/loggedinclient.h"
#include "testing/testserver.h"

#include <gtest/gtest.h>

namespace tarvik::testing {

void SetLoggedInTransport(Transport transport);

// A form fixture whose client talks to its server over the socket server.
template <class Base> class OverSocket : public Base {
  protected:
    void SetUp() override {
        SetLoggedInTransport(Transport::Socket);
        Base::SetUp();
    }
    void TearDown() override {
        Base::TearDown();
        SetLoggedInTransport(Transport::InProcess);
    }
};

// A form fixture on the backend of the test's parameter (TestBackend; instantiate with
// TARVIK_ON_EVERY_BACKEND): SQLite, and PostgreSQL when TARVIK_TEST_PG names a server.
template <class Base> class OnBackend : public Base, public ::testing::WithParamInterface<TestBackend> {
  protected:
    TestBackend backend() const override { return this->GetParam(); }
    void SetUp() override {
        if (this->GetParam() == TestBackend::Postgres && testBackends().size() < 2)
            GTEST_SKIP() << "TARVIK_TEST_PG is not set";
        if (formsOnPostgres()) GTEST_SKIP() << "runs on both backends in the program's first run";
        Base::SetUp();
    }
};

// A form fixture that stays on SQLite in both runs of its program (skipped in the PostgreSQL run):
// for tests of what only SQLite shows, or that only read the demo on screen.
template <class Base> class OnSqlite : public Base {
  protected:
    TestBackend backend() const override { return TestBackend::Sqlite; }
};

} // namespace tarvik::testing
