/*
 * Keeps one client connection's database connections, its sign-in identity, its login and its
 * providers. The constructor opens the database and loads the access rules. provider() creates a
 * provider on first use and caches it by its lower-cased name. Providers must go before the
 * connections their cursors read on.
 */
#include "appserver/Session.h"

#include "appserver/Provider.h"
#include "appserver/ProviderRegistry.h"
#include "platform/core/AsciiText.h"

namespace corvane::appserver {

Session::Session(DatabaseLocation location) : location_(std::move(location)), db_(location_.open()) {
    access = ProgramAccess::load(*db_, "", "");
}

Database& Session::cursorConnection(std::unique_ptr<Database>& own) {
    // On SQLite each provider's own slot holds its reader; on other engines all providers share
    // readDb_, which the first caller opens.
    std::unique_ptr<Database>& slot = db_->engine() == Engine::Sqlite ? own : readDb_;
    if (!slot) slot = db_->openReader();
    return *slot;
}

void Session::reconnectIfLost() {
    db_->reconnectIfLost();
    if (readDb_) {
        try {
            readDb_->reconnectIfLost();
        } catch (const ESqlError&) {
            closeProviders();
            readDb_.reset();
            throw;
        }
    }
}

void Session::signIn(Identity identity) { identity_ = std::move(identity); }

void Session::requireOwnUser(std::string_view member, std::string_view userId) const {
    if (userId != identity_.userId) throw EOleError(std::string(member) + ": the session belongs to another user");
}

void Session::requireOwnCompany(std::string_view member, std::string_view companyId) const {
    if (companyId != identity_.companyId)
        throw EOleError(std::string(member) + ": the session belongs to another company");
}

void Session::closeIdleCursors(std::chrono::steady_clock::duration maxIdle) {
    for (auto& [name, provider] : providers_) provider->closeIfIdle(maxIdle);
}

void Session::prepareAhead() {
    for (auto& [name, provider] : providers_) provider->prepareAhead();
}

Session::~Session() {
    // Cursors close before their connection.
    providers_.clear();
}

Provider& Session::provider(std::string_view name) {
    std::string key = lowerAscii(name);
    auto it = providers_.find(key);
    if (it != providers_.end()) return *it->second;
    std::optional<ProviderSpec> spec = ProviderRegistry::standard().find(name, *this);
    if (!spec) throw EOleError("unknown provider " + std::string(name));
    // The login check comes before the map slot is made, so a refused provider leaves no empty
    // entry behind.
    if (spec->needsLogin) requireLogin("the provider " + std::string(name));
    auto& slot = providers_[key];
    slot = std::make_unique<Provider>(*this, std::move(*spec));
    return *slot;
}

void Session::closeProviders() { providers_.clear(); }

void Session::requireLogin(std::string_view member) const {
    if (!login.loggedIn) throw EOleError(std::string(member) + " needs a login first (Connect)");
}

}  // namespace corvane::appserver
