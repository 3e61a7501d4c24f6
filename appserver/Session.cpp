#include "appserver/Session.h"

#include "appserver/Provider.h"
#include "appserver/ProviderRegistry.h"
#include "platform/core/AsciiText.h"

namespace corvane::appserver {

Session::Session(std::string databasePath)
    : databasePath_(std::move(databasePath)), db_(openSqlite(databasePath_)) {
    access = ProgramAccess::load(*db_, "", "");
}

void Session::signIn(Identity identity) { identity_ = std::move(identity); }

void Session::requireOwnUser(std::string_view member, std::string_view userId) const {
    if (userId != identity_.userId)
        throw EOleError(std::string(member) + ": the session belongs to another user");
}

void Session::requireOwnCompany(std::string_view member, std::string_view companyId) const {
    if (companyId != identity_.companyId)
        throw EOleError(std::string(member) + ": the session belongs to another company");
}

void Session::closeIdleCursors(std::chrono::steady_clock::duration maxIdle) {
    for (auto& [name, provider] : providers_) provider->closeIfIdle(maxIdle);
}

Session::~Session() = default;

Provider& Session::provider(std::string_view name) {
    std::string key = lowerAscii(name);
    auto it = providers_.find(key);
    if (it != providers_.end()) return *it->second;
    std::optional<ProviderSpec> spec = ProviderRegistry::standard().find(name, *this);
    if (!spec) throw EOleError("unknown provider " + std::string(name));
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
