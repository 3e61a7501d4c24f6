#pragma once

// What one client connection holds: who it is (the holder of the session
// ticket it presented), its database connection, its login, what its SQL
// text may touch, the row limit for the next query, the scheme filter and
// the providers with their cursors. Objects created on the connection
// share it; nothing here is shared between connections.

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "appserver/ProgramAccess.h"
#include "appserver/db/Database.h"
#include "appserver/db/DatabaseLocation.h"

namespace corvane::appserver {

class Provider;

// The holder of the connection's session ticket.
struct Identity {
    std::string userId;
    std::string companyId;
};

struct Login {
    bool loggedIn = false;
    std::string programId;  // upper case
    std::string userId;
    std::string companyId;
    std::string companyDb;
    std::string userGroup;
    std::string groupList;
    std::string baseLimited;
    int maxRecord = 20;
};

struct ProgramDefinition {
    std::string mainTable, mainKey, mainSelect;
    std::string detailTable, detailKey, detailSelect;
    std::string headTable, headKey;
};

class Session {
public:
    explicit Session(DatabaseLocation location);
    explicit Session(std::string sqlitePath) : Session(sqliteLocation(std::move(sqlitePath))) {}
    ~Session();

    Database& db() { return *db_; }
    const DatabaseLocation& location() const { return location_; }
    // The connection a provider's cursor reads on. A database server keeps
    // every cursor of the session on one read connection; SQLite gives each
    // provider its own (`own`), so that each cursor reads its own snapshot.
    Database& cursorConnection(std::unique_ptr<Database>& own);
    // Connects again when the database connection was lost; the providers'
    // cursors went with it.
    void reconnectIfLost();

    // Set once the connection presented a valid ticket (or logged in).
    void signIn(Identity identity);
    bool signedIn() const { return !identity_.userId.empty(); }
    const Identity& identity() const { return identity_; }
    // Raises EOleError unless the text names the signed-in user / company.
    void requireOwnUser(std::string_view member, std::string_view userId) const;
    void requireOwnCompany(std::string_view member, std::string_view companyId) const;

    Login login;
    ProgramAccess access;  // what client SQL text may touch
    ProgramDefinition program;
    int topRow = 0;                         // row limit of the next main query, 0 = none
    std::string schemeUser, schemeProgram;  // LoadTable's filter of pvdConSave

    Provider& provider(std::string_view name);  // raises EOleError for an unknown name
    void closeProviders();                      // a new login starts without open cursors
    void requireLogin(std::string_view member) const;

    // Closes the cursors that have been idle longer than maxIdle.
    void closeIdleCursors(std::chrono::steady_clock::duration maxIdle);
    // Between requests: providers read on where their client will ask next.
    void prepareAhead();

private:
    Identity identity_;
    DatabaseLocation location_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<Database> readDb_;
    std::map<std::string, std::unique_ptr<Provider>> providers_;
};

}  // namespace corvane::appserver
