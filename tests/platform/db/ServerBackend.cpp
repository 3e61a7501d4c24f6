/*
 * Connects client data sets to a real application server process, the provider for both the saving
 * suite and the model test. Each ServerBackend starts its own server on a database in its own
 * temporary folder. The saving suite logs in afresh for each data set, while the model backend
 * logs each user in once and reuses that object.
 */
#include "ServerBackend.h"

#include "DataSetModelTest.h"
#include "platform/com/RemoteDispatch.h"
#include "platform/core/Exceptions.h"
#include "tests/appserver/TestClient.h"

namespace corvane::test {

using com::createRemoteObject;

using db::ClientDataSet;

// dir_ is declared before server_, so the folder exists before the server starts.
ServerBackend::ServerBackend() : server_((dir_ / "e2e.db").string()) {}

DispatchRef ServerBackend::login() {
    DispatchRef server = createRemoteObject(server_.endpoint(), "CopIS01S.Class1");
    // A nonzero status becomes an exception, so connect never gets an object that failed login.
    if (int status = test::login(*server); status != 0) throw Exception("login refused: " + std::to_string(status));
    return server;
}

void ServerBackend::connect(ClientDataSet& cds) {
    cds.setRemoteServer(login());
    cds.setProviderName("pvdMain");
}

void ServerModelBackend::connect(ClientDataSet& cds, User user) {
    // The first connect for a user logs in; later connects share that object.
    DispatchRef& server = users_[static_cast<std::size_t>(user)];
    if (!server) server = server_.login();
    cds.setRemoteServer(server);
    cds.setProviderName("pvdMain");
}

namespace {

const BackendMaker kAppServer{"AppServer", [] { return std::make_unique<ServerBackend>(); }};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Providers, SavingTest, ::testing::Values(kAppServer), backendName);

INSTANTIATE_TEST_SUITE_P(Providers, DataSetModelTest,
                         ::testing::Values(ModelBackendMaker{
                             "AppServer", [] { return std::make_unique<ServerModelBackend>(); }, 12}),
                         modelBackendName);

}  // namespace corvane::test
