#pragma once
// How the logged-in clients created from now on reach their server: in process (the default) or over
// the loopback socket server, so that a form test can run its saves through the real socket server.
// Kept apart from loggedinclient.h so that choosing it recompiles only the tests that do.
//
//   class PackagesOverSocket : public Packages {
//       void SetUp() override { SetLoggedInTransport(Transport::Socket); Packages::SetUp(); }
//       void TearDown() override { Packages::TearDown(); SetLoggedInTransport(Transport::InProcess); }
//   };
#include "testing/testserver.h"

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

} // namespace tarvik::testing
