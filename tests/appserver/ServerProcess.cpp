/*
 * Starts the real appserver executable for end-to-end tests and gives tests their own database on
 * SQLite or PostgreSQL. The back end is chosen from the environment. On PostgreSQL, each test path
 * maps to a database named from a hash of that path, cloned from corvane_template the first time
 * it is needed. ServerProcess forks and execs the server with "--port 0", learns the chosen port
 * from its first stdout line, and caches login tickets per user and company. It stops the child
 * with SIGTERM, then SIGKILL if the child does not exit.
 */
#include "tests/appserver/ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <libpq-fe.h>

#include "platform/core/CodePage.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace corvane::test {

using com::RemoteConnection;
using com::ServerEndpoint;

// Only the exact value "postgresql" selects PostgreSQL; an unset or different value means SQLite.
bool testsUsePostgres() {
    const char* backend = std::getenv("CORVANE_TEST_BACKEND");
    return backend && std::string(backend) == "postgresql";
}

// An empty value is refused in the same way as an unset one.
std::string testClusterConninfo() {
    const char* conninfo = std::getenv("CORVANE_TEST_POSTGRESQL");
    if (!conninfo || !*conninfo)
        throw std::runtime_error("no PostgreSQL test cluster: run the tests through scripts/with-postgresql");
    return conninfo;
}

// Reads only the first line and returns the text after its last colon. When PGPASSFILE is unset,
// the stream opens "" and fails, the line stays empty, and the function throws.
std::string testClusterPassword() {
    const char* file = std::getenv("PGPASSFILE");
    std::ifstream in(file ? file : "");
    std::string line;
    std::getline(in, line);
    std::size_t colon = line.rfind(':');
    if (colon == std::string::npos) throw std::runtime_error("PGPASSFILE holds no password");
    return line.substr(colon + 1);
}

namespace {

// The test's own database: a copy of the template, made once per name.
std::string ensureTestDatabase(const std::string& path) {
    // The name is "t" followed by 16 hex digits of std::hash of the path, so every call with the
    // same path in one run uses the same database. A name that already exists counts as success.
    char name[40];
    std::snprintf(name, sizeof name, "t%016zx", std::hash<std::string>{}(path));
    std::string admin = testClusterConninfo() + " dbname=postgres";
    PGconn* conn = PQconnectdb(admin.c_str());
    std::string error;
    // Runs only while connected. It retries up to 50 times, 100 ms apart, only while the template
    // is busy, which is about five seconds at most.
    for (int attempt = 0; attempt < 50 && PQstatus(conn) == CONNECTION_OK; ++attempt) {
        std::string sql = std::string("CREATE DATABASE ") + name + " TEMPLATE corvane_template";
        PGresult* r = PQexec(conn, sql.c_str());
        const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        std::string code = state ? state : "";
        // The SQLSTATE field is null for a result without error, hence the empty code.
        bool done = PQresultStatus(r) == PGRES_COMMAND_OK || code == "42P04";  // made, or there already
        error = PQresultErrorMessage(r);
        PQclear(r);
        if (done) {
            error.clear();
            break;
        }
        if (code != "55006") break;  // the template is in use by another copy: wait
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // If the connection failed, the loop never ran, so the error text comes from the connection
    // instead.
    if (PQstatus(conn) != CONNECTION_OK) error = PQerrorMessage(conn);
    PQfinish(conn);
    if (!error.empty()) throw std::runtime_error("cannot make the test database: " + error);
    // The returned conninfo adds only the dbname and carries no password; callers pass the
    // password separately.
    return testClusterConninfo() + " dbname=" + name;
}

}  // namespace

std::unique_ptr<appserver::Database> openTestDatabase(const std::string& path, bool readOnly) {
    if (!testsUsePostgres()) return appserver::openSqlite(path, readOnly);
    // On PostgreSQL a read-only request opens a read-write connection first, then turns it into a
    // reader with openReader.
    auto db = appserver::openPostgres(ensureTestDatabase(path), testClusterPassword(), false);
    return readOnly ? db->openReader() : std::move(db);
}

appserver::DatabaseLocation testDatabaseLocation(const std::string& path) {
    if (!testsUsePostgres()) return appserver::sqliteLocation(path);
    appserver::DatabaseLocation location;
    location.engine = appserver::Engine::Postgres;
    location.conninfo = ensureTestDatabase(path);
    location.password = testClusterPassword();
    return location;
}

// Each engine's catalog is asked for its plain tables, upper-cased and sorted. Each name goes
// through UTF-16 into UTF-8.
std::vector<std::string> testDatabaseTables(appserver::Database& db) {
    const char* sql = db.engine() == appserver::Engine::Sqlite
                          ? "SELECT upper(name) FROM sqlite_master WHERE type = 'table' ORDER BY 1"
                          : "SELECT upper(relname) FROM pg_class WHERE relnamespace = 'public'::regnamespace "
                            "AND relkind = 'r' ORDER BY 1";
    std::vector<std::string> names;
    for (const auto& row : appserver::queryAll(db, sql)) names.push_back(utf16ToUtf8(row[0].toWide()));
    return names;
}

std::unique_ptr<appserver::Database> ServerProcess::openDatabase(bool readOnly) const {
    return openTestDatabase(databasePath_, readOnly);
}

const char* appserverPath() { return CORVANE_APPSERVER_PATH; }

std::string demoPassword(const std::string& user) { return user + "-demo"; }

ServerEndpoint ServerProcess::anonymousEndpoint() const {
    ServerEndpoint e;
    e.address = "127.0.0.1";
    e.port = port_;
    return e;
}

// The cache key joins user and company with a newline. The reference into the map lets the first
// login store its ticket in place; an empty entry means no login yet, and later calls reuse the
// ticket.
ServerEndpoint ServerProcess::endpoint(const std::string& user, const std::string& company) {
    ServerEndpoint e = anonymousEndpoint();
    std::string& ticket = tickets_[user + "\n" + company];
    if (ticket.empty()) ticket = RemoteConnection::open(e)->login(user, demoPassword(user), company);
    e.ticket = ticket;
    return e;
}

ServerProcess::ServerProcess(std::string databasePath, std::string extraArgs)
    : databasePath_(std::move(databasePath)), logPath_(databasePath_ + ".log") {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    // Positions 1 and 2 hold "--db" and the path. On PostgreSQL they are overwritten with
    // "--postgresql" and the conninfo, so this vector's order must not change.
    std::vector<std::string> args{appserverPath(), "--db", databasePath_, "--port", "0", "--log", logPath_};
    if (testsUsePostgres()) {
        conninfo_ = ensureTestDatabase(databasePath_);
        args[1] = "--postgresql";
        args[2] = conninfo_;
    }
    // Extra arguments are split on whitespace only, so no argument can contain a space.
    std::istringstream extra(extraArgs);
    for (std::string word; extra >> word;) args.push_back(word);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    // In the child, stdout goes to the pipe and both original ends are closed. If execv fails,
    // _exit(127) leaves without running the parent's destructors or atexit handlers.
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent closes its write end so that read returns 0 once the child closes stdout or
    // exits. Otherwise the loop could only stop at the deadline.
    close(out[1]);
    // Read the LISTENING line, at most 30 seconds.
    std::string text;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Reads until a newline arrives or 30 seconds pass. The 200 ms poll lets the deadline be
    // checked even when the child prints nothing.
    while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) continue;
        char buffer[256];
        ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    std::istringstream line(text);
    std::string word, address;
    int port = 0;
    line >> word >> address >> port;
    if (word != "LISTENING" || port <= 0) {
        // kill also reaps a child that has already ended, including one that left through
        // _exit(127).
        kill();
        throw std::runtime_error("appserver did not start: " + text);
    }
    port_ = static_cast<std::uint16_t>(port);
}

ServerProcess::~ServerProcess() {
    if (running()) terminate();
}

bool ServerProcess::running() const { return pid_ > 0; }

// Setting pid_ to -1 after reaping makes kill, terminate and running treat the process as gone, so
// no signal goes to a reused pid.
void ServerProcess::waitForExit() {
    if (pid_ <= 0) return;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

void ServerProcess::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitForExit();
}

bool ServerProcess::terminate() {
    if (pid_ <= 0) return true;
    ::kill(pid_, SIGTERM);
    // Bounded: escalate to SIGKILL after 20 seconds.
    for (int i = 0; i < 200; ++i) {
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child still runs. Up to 200 checks 100 ms
        // apart give the 20 seconds before SIGKILL.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return true;
        }
        usleep(100000);
    }
    kill();
    return false;
}

}  // namespace corvane::test
