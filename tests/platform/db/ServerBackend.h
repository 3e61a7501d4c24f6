#pragma once

// The real application server as a child process on a loopback port of its
// own, with a fresh demo database.

#include "SavingTest.h"
#include "platform/core/Dispatch.h"
#include "tests/appserver/ServerProcess.h"
#include "tests/support/TestSupport.h"

namespace corvane::test {

class ServerBackend : public SavingBackend {
public:
    ServerBackend();
    // A logged-in application-server object on a connection of its own.
    DispatchRef login();
    void connect(ClientDataSet& cds) override;

private:
    TempDir dir_;
    ServerProcess server_;
};

}  // namespace corvane::test
