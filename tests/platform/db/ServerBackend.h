#pragma once

// The real application server as a child process on a loopback port of its
// own, with a fresh demo database.

#include "ModelRunner.h"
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
    void connect(db::ClientDataSet& cds) override;

private:
    TempDir dir_;
    ServerProcess server_;
};

// The model test's users, each logged in once on a connection of their own.
class ServerModelBackend : public ModelBackend {
public:
    void connect(db::ClientDataSet& cds, User user) override;
    void restoreBaseline() override { restoreThroughClient(*this); }
    // The server stamps FLAG and checks the changed columns' original values.
    model::SavingRules savingRules() const override { return {.stampsFlag = true, .matchesChangedColumns = true}; }

private:
    ServerBackend server_;
    DispatchRef users_[3];
};

}  // namespace corvane::test
