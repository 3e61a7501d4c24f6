#pragma once

// What the data-module and kernel-form tests share: an installation whose
// client profile names the application server on this machine, a fake
// application server ("COPIS01S.Class1") with a lookup server, registered
// for the scope and serving the resource table from memory, a window that
// owns a data module, and a broker wired to the host's fake services.

#include <memory>
#include <string>
#include <vector>

#include "data/BaseCD.h"
#include "data/DataModuleOwner.h"
#include "host/Brokers.h"
#include "platform/com/DispatchObject.h"
#include "platform/db/MemoryProvider.h"
#include "tests/host/HostDoubles.h"
#include "tests/support/TestSupport.h"

namespace corvane::test {

// An installation folder: client profile naming 127.0.0.1, registry key.
class LocalInstallation {
public:
    LocalInstallation();
    std::filesystem::path root() const { return dir_.path(); }
    std::string rootPath() const { return dir_.path().string() + "/"; }

private:
    TempDir dir_;
    ScopedRegistry registry_;
};

// The resource table (MB001..MB005 with the audit columns and FLAG) with
// rows R001.., FLAG 7 on every row.
db::MemoryProvider::Table resourceTable(int rows);

class FakeAppServer {
public:
    explicit FakeAppServer(int rows = 30);
    ~FakeAppServer();
    // Makes "COPIS01S.Class1" and "F2WindowS.Class1" this server's objects
    // (again, after something registered others).
    void registerObjects();
    FakeAppServer(const FakeAppServer&) = delete;
    FakeAppServer& operator=(const FakeAppServer&) = delete;

    std::shared_ptr<db::MemoryProvider> providers = std::make_shared<db::MemoryProvider>();
    std::int64_t loginAnswer = 0;
    std::vector<std::string> svrData = {
        "USER_GROUP=ADMIN", "GROUP_LIST=ADMIN,PMC", "POWER_DATA=,Y,N,YYYYYYYYYYYY,YYYYYYY,YYYYYYY",
        "EX_POWER=",        "BaseLimited=N",        "MAX_RECORD=20",
        "M11_TABLE=MPSMB",  "M11_KEY=MB001",        "M11_SELECT=SELECT MPSMB.*, CMSMB.MB002 AS MB003C FROM MPSMB",
        "D11_SELECT=",      "D11_TABLE=",           "D11_KEY="};
    Variant baseLimitedAnswer;
    bool baseLimitedRaises = false;
    bool lookupServerRegistered = true;
    host::doubles::Recorder recorder;
    std::shared_ptr<com::DispatchObject> object = std::make_shared<com::DispatchObject>("AppServer");
};

// A window owning a data module: conversions are the identity, the edit
// state is whatever the test says.
class FakeForm : public component::Component, public data::DataModuleOwner {
public:
    int mode = data::emBrowse;
    bool requiredOk = true;
    int rightsUpdates = 0;
    std::string toUI(std::string_view text) const override { return std::string(text); }
    std::string fromUI(std::string_view text) const override { return std::string(text); }
    std::string dbToUI(std::string_view text) const override { return std::string(text); }
    int editMode() const override { return mode; }
    bool CheckRequiredFields(db::DataSet&) override { return requiredOk; }
    void UpdateRecordRights(db::DataSet&) override { ++rightsUpdates; }
};

// The resource program's data module in small, with its fields declared
// as a program declares them.
class ResourceModule : public data::TdmBase {
public:
    ResourceModule();
};

// A broker logged in as DS of DEMO for RESI01, with the host's fake
// services; messages go to its owner's scripted dialogs.
struct BrokerWithServices {
    host::doubles::FakeHost host;
    host::doubles::FakeValidator validator;
    host::doubles::FakeLookupWindow lookupWindow;
    host::doubles::FakeGateway gateway;
    host::doubles::FakeOwner owner;
    host::TBrokers broker{&owner};
    BrokerWithServices();
};

// A resource module owned by a fake form, connected through the fake
// server (ConnectServer's answer in connected).
struct ConnectedModule {
    LocalInstallation installation;
    FakeAppServer server;
    BrokerWithServices services;
    component::ComponentPtr<FakeForm> form = component::makeComponent<FakeForm>();
    ResourceModule& dm = form->create<ResourceModule>();
    bool connected = false;
    explicit ConnectedModule(bool connect = true);
    // The provider's stored row of a resource.
    RowValues& storedRow(const std::string& key);
    double storedFlag(const std::string& key);
};

}  // namespace corvane::test
