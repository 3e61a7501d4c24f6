#pragma once

// Starts the real appserver executable on a free loopback port with a
// database file of the test's own, and stops it (SIGTERM, or SIGKILL when
// asked) when the object goes.

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>

#include <memory>

#include "appserver/db/Database.h"
#include "appserver/db/DatabaseLocation.h"
#include "platform/com/RemoteDispatch.h"

namespace corvane::test {

// The back-end the end-to-end tests run on: SQLite, or PostgreSQL when the
// test runs with CORVANE_TEST_BACKEND=postgresql beside the cluster of
// scripts/with-postgresql (CORVANE_TEST_POSTGRESQL, PGPASSFILE).
bool testsUsePostgres();
// The libpq settings of the test cluster (no database, no password).
std::string testClusterConninfo();
// The cluster user's password (from PGPASSFILE).
std::string testClusterPassword();
// The test database a ServerProcess made with `path` uses: the SQLite file,
// or on PostgreSQL a database of its own (copied from the template when
// new). A test may fill it before it starts the server.
std::unique_ptr<appserver::Database> openTestDatabase(const std::string& path, bool readOnly = false);
// Where that database is, for a server session made in process.
appserver::DatabaseLocation testDatabaseLocation(const std::string& path);
// The names of its tables, in upper case and in order.
std::vector<std::string> testDatabaseTables(appserver::Database& db);

class ServerProcess {
public:
    // Starts `appserver --db databasePath --port 0` and waits (bounded) for
    // its LISTENING line. Raises std::runtime_error when it does not start.
    // On PostgreSQL the path names a database of the test's own, copied
    // from the cluster's template with the demo data when it is new.
    explicit ServerProcess(std::string databasePath, std::string extraArgs = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    std::uint16_t port() const { return port_; }
    // This server's endpoint signed in as a demo user (with the demo
    // password); each user logs in once, later calls reuse the ticket.
    com::ServerEndpoint endpoint(const std::string& user = "DS", const std::string& company = "DEMO");
    // The endpoint without a ticket: connections from it must log in.
    com::ServerEndpoint anonymousEndpoint() const;
    const std::string& databasePath() const { return databasePath_; }
    // A connection of the test's own to the server's database.
    std::unique_ptr<appserver::Database> openDatabase(bool readOnly = false) const;
    // libpq settings of the server's PostgreSQL database (empty on SQLite).
    const std::string& postgresConninfo() const { return conninfo_; }
    const std::string& logPath() const { return logPath_; }
    bool running() const;
    pid_t pid() const { return pid_; }
    void kill();  // SIGKILL and wait
    // SIGTERM and wait; returns once the process ended: true when SIGTERM
    // ended it, false when it had to be killed after 20 seconds.
    bool terminate();

private:
    void waitForExit();
    std::string databasePath_;
    std::string logPath_;
    std::string conninfo_;
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
    std::map<std::string, std::string> tickets_;
};

// The demo password of a demo user ("DS" -> "DS-demo").
std::string demoPassword(const std::string& user);

// The path of the appserver executable under test.
const char* appserverPath();

}  // namespace corvane::test
