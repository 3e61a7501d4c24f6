// The saving and model tests against the in-memory provider, directly and
// behind the encoded members of the server object.

#include "DataSetModelTest.h"
#include "SavingTest.h"
#include "platform/db/DispatchProvider.h"
#include "platform/db/MemoryProvider.h"

namespace corvane::test {

using db::ClientDataSet;
using db::MemoryProvider;
using db::ProviderDispatch;

namespace {

// Holds one MemoryProvider with pvdMain loaded from the baseline table, and gives each connected
// data set a new session on it. With encoded set, the session is wrapped in ProviderDispatch and
// handed over as the remote server; otherwise it becomes the direct provider connection.
class MemoryBackend : public SavingBackend {
public:
    explicit MemoryBackend(bool encoded) : encoded_(encoded) { provider_->addProvider("pvdMain", baselineTable()); }
    void connect(ClientDataSet& cds) override {
        std::shared_ptr<MemoryProvider> session = provider_->newSession();
        if (encoded_) cds.setRemoteServer(std::make_shared<ProviderDispatch>(session));
        else cds.setProviderConnection(session);
        cds.setProviderName("pvdMain");
    }

private:
    // Created once per backend, so every session made by connect sees the same tables.
    std::shared_ptr<MemoryProvider> provider_ = std::make_shared<MemoryProvider>();
    bool encoded_;
};

// The model test's users each on a connection of their own to one set of tables.
class MemoryModelBackend : public ModelBackend {
public:
    explicit MemoryModelBackend(bool encoded) : encoded_(encoded) { tables_->addProvider("pvdMain", baselineTable()); }
    void connect(ClientDataSet& cds, User user) override {
        // A user's session is made on its first connect and reused after that, so each user keeps
        // one connection to the shared tables. The cast user value indexes a three-slot array and
        // must stay below 3.
        std::shared_ptr<MemoryProvider>& session = sessions_[static_cast<std::size_t>(user)];
        if (!session) session = tables_->newSession();
        if (encoded_) cds.setRemoteServer(std::make_shared<ProviderDispatch>(session));
        else cds.setProviderConnection(session);
        cds.setProviderName("pvdMain");
    }
    // Puts back only the rows of pvdMain; the columns and the sessions already handed out stay as
    // they are.
    void restoreBaseline() override { tables_->table("pvdMain").rows = baselineTable().rows; }

private:
    std::shared_ptr<MemoryProvider> tables_ = std::make_shared<MemoryProvider>();
    std::shared_ptr<MemoryProvider> sessions_[3];
    bool encoded_;
};

// The two makers build the same in-memory provider and differ only in whether data sets reach it
// through ProviderDispatch.
const BackendMaker kMemory{"Memory", [] { return std::make_unique<MemoryBackend>(false); }};
const BackendMaker kMemoryEncoded{"MemoryEncoded", [] { return std::make_unique<MemoryBackend>(true); }};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Providers, SavingTest, ::testing::Values(kMemory, kMemoryEncoded), backendName);

// The direct and encoded model makers also differ in their third value, 150 against 30.
INSTANTIATE_TEST_SUITE_P(
    Providers, DataSetModelTest,
    ::testing::Values(ModelBackendMaker{"Memory", [] { return std::make_unique<MemoryModelBackend>(false); }, 150},
                      ModelBackendMaker{"MemoryEncoded", [] { return std::make_unique<MemoryModelBackend>(true); },
                                        30}),
    modelBackendName);

}  // namespace corvane::test
