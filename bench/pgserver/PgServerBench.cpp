// The application server on each of its back-ends over loopback TCP, on
// 100,000 MPSMB rows, beside raw libpq doing the same work on the same
// PostgreSQL database and a bare loopback round trip, all in one run:
//   first packet  DataRequest + 20 rows      vs  a 20-row query + one round trip
//   fetch all     every row decoded          vs  reading every row of the query
//   apply one     one changed row applied    vs  a one-row transaction + one round trip
// Runs beside a PostgreSQL cluster: scripts/with-postgresql names it
// (CORVANE_TEST_POSTGRESQL, PGPASSFILE); the benchmark makes a database
// of its own from the cluster's template and drops it at the end.

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <asio.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "appserver/Schema.h"
#include "appserver/Server.h"
#include "appserver/db/Database.h"
#include "bench/support/BenchReport.h"
#include "bench/support/ServerSteps.h"
#include "platform/com/RemoteDispatch.h"
#include "platform/wire/PacketCodec.h"

using namespace corvane;

using corvane::com::ServerEndpoint;

namespace {

using bench::kRows;
using bench::kSelect;
// Dropped both before it is created and in ~Fixture, so a database left behind by an interrupted
// run is cleared.
const char* const kDatabase = "corvane_bench";

// Takes the text after the last colon of the first line of PGPASSFILE, the password field of a
// .pgpass line. For example, "h:5432:*:u:pw" gives "pw". An unset variable opens "", which reads
// nothing and returns an empty password.
std::string clusterPassword() {
    const char* file = std::getenv("PGPASSFILE");
    std::ifstream in(file ? file : "");
    std::string line;
    std::getline(in, line);
    std::size_t colon = line.rfind(':');
    return colon == std::string::npos ? std::string() : line.substr(colon + 1);
}

// Runs against the postgres maintenance database, because a database cannot be dropped or created
// while connected to it. The result is not checked, so a failed command is not reported here.
void adminCommand(const std::string& cluster, const std::string& sql) {
    PGconn* c = PQconnectdb((cluster + " dbname=postgres").c_str());
    PGresult* r = PQexec(c, sql.c_str());
    PQclear(r);
    PQfinish(c);
}

// One application server on one back-end, with a module's connection
// logged in to the resource program.
struct ServedDatabase {
    std::unique_ptr<appserver::Server> server;
    std::thread thread;
    DispatchRef app;

    // The scoped connection is closed before the server starts, leaving the server its own. With
    // the rows the schema already holds, the table must total kRows, which is what the read-all
    // benchmarks check.
    explicit ServedDatabase(const appserver::DatabaseLocation& location, const std::filesystem::path& log) {
        {
            auto db = location.open();
            appserver::ensureSchema(*db);
            appserver::addGeneratedResources(*db, kRows - 300);
        }
        appserver::ServerConfig config;
        // Port 0 lets the server pick one; server->port() reads it after start().
        config.port = 0;
        config.database = location;
        config.logPath = log.string();
        server = std::make_unique<appserver::Server>(config);
        server->start();
        // The thread captures this, so the object must stay where it is; Fixture holds it through
        // unique_ptr.
        thread = std::thread([this] { server->run(); });
        ServerEndpoint endpoint;
        endpoint.address = "127.0.0.1";
        endpoint.port = server->port();
        // Signs in before any benchmark, so no run times the login.
        app = bench::signInResourceMaster(endpoint);
    }
    // The client connection goes first, then stop() ends run() so join() can return. Joining
    // before stop would wait forever.
    ~ServedDatabase() {
        app.reset();
        server->stop();
        thread.join();
    }
};

struct Fixture {
    std::filesystem::path dir;
    std::string cluster;
    std::unique_ptr<ServedDatabase> sqlite, postgres;
    PGconn* raw = nullptr;
    bench::LoopbackEcho echo;  // the round-trip anchor

    // ANALYZE runs after the rows are loaded, so PostgreSQL plans the benchmark queries with
    // statistics for the full table.
    explicit Fixture(std::string clusterConninfo) : cluster(std::move(clusterConninfo)) {
        dir = std::filesystem::temp_directory_path() / ("corvane_pgbench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        sqlite = std::make_unique<ServedDatabase>(appserver::sqliteLocation((dir / "bench.db").string()),
                                                  dir / "sqlite.log");

        adminCommand(cluster, std::string("DROP DATABASE IF EXISTS ") + kDatabase);
        adminCommand(cluster, std::string("CREATE DATABASE ") + kDatabase + " TEMPLATE corvane_template");
        appserver::DatabaseLocation pg;
        pg.engine = appserver::Engine::Postgres;
        pg.conninfo = cluster + " dbname=" + kDatabase;
        pg.password = clusterPassword();
        postgres = std::make_unique<ServedDatabase>(pg, dir / "postgres.log");
        {
            auto db = pg.open();
            db->executeScript("ANALYZE");
        }
        raw = PQconnectdb(pg.conninfo.c_str());
        // A failed raw connection throws out of the constructor and therefore out of main.
        if (PQstatus(raw) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(raw));
    }

    // The raw connection and both servers are closed before DROP DATABASE, because PostgreSQL
    // refuses to drop a database that still has connections.
    ~Fixture() {
        PQfinish(raw);
        postgres.reset();
        sqlite.reset();
        adminCommand(cluster, std::string("DROP DATABASE IF EXISTS ") + kDatabase);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// Set by main around RunSpecifiedBenchmarks; every benchmark function reads through it.
Fixture* fixture = nullptr;

// Argument 0 selects the SQLite server and 1 the PostgreSQL one, matching the Arg(0) and Arg(1)
// registrations.
Dispatch& app(benchmark::State& state) { return state.range(0) == 0 ? *fixture->sqlite->app : *fixture->postgres->app; }

// Reads every value of a result the way a client keeps it: numbers as
// numbers, texts copied.
std::size_t readRawResult(PGresult* r) {
    // One slot per column, overwritten row after row, so each value is parsed or copied but rows
    // are not kept. This holds at most 64 columns.
    std::vector<std::string> texts(64);
    std::vector<double> numbers(64);
    int columns = PQnfields(r);
    std::vector<bool> numeric(static_cast<std::size_t>(columns));
    for (int i = 0; i < columns; ++i)
        numeric[static_cast<std::size_t>(i)] = PQftype(r, i) == 701 || PQftype(r, i) == 23;
    for (int row = 0; row < PQntuples(r); ++row)
        for (int i = 0; i < columns; ++i) {
            if (PQgetisnull(r, row, i)) continue;
            if (numeric[static_cast<std::size_t>(i)])
                numbers[static_cast<std::size_t>(i)] = std::strtod(PQgetvalue(r, row, i), nullptr);
            else
                texts[static_cast<std::size_t>(i)].assign(PQgetvalue(r, row, i),
                                                          static_cast<std::size_t>(PQgetlength(r, row, i)));
        }
    // The row count is what the callers compare with the expected number; an error result has no
    // rows and reads as short.
    return static_cast<std::size_t>(PQntuples(r));
}

std::size_t rawQuery(const std::string& sql) {
    // No parameters and text results, the same round trip shape the server's queries use.
    PGresult* r = PQexecParams(fixture->raw, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    std::size_t rows = readRawResult(r);
    PQclear(r);
    return rows;
}

void BM_LoopbackRoundTrip(benchmark::State& state) {
    // This round trip is added to the libpq times in main for the runs where the server path
    // crosses the network once more.
    for (auto _ : state) fixture->echo.roundTrip();
}

// LIMIT 20 matches the 20 rows that requestMain asks for in the first packet.
void BM_LibpqFirst20(benchmark::State& state) {
    std::string sql = std::string(kSelect) + " ORDER BY MPSMB.MB001 LIMIT 20";
    for (auto _ : state)
        if (rawQuery(sql) != 20) state.SkipWithError("short read");
}

void BM_FirstPacket(benchmark::State& state) {
    Dispatch& server = app(state);
    for (auto _ : state)
        if (bench::requestMain(server, 20).rows.size() != 20) state.SkipWithError("short packet");
}

void BM_LibpqReadAll(benchmark::State& state) {
    std::string sql = std::string(kSelect) + " ORDER BY MPSMB.MB001";
    for (auto _ : state)
        if (rawQuery(sql) != static_cast<std::size_t>(kRows)) state.SkipWithError("short read");
}

void BM_FetchAll(benchmark::State& state) {
    Dispatch& server = app(state);
    for (auto _ : state)
        if (bench::fetchAllMain(server) != static_cast<std::size_t>(kRows)) state.SkipWithError("short fetch");
}

// Touches only row 'R000400'. FLAG steps modulo 1000, so for example 999 becomes 0. The IS NOT
// DISTINCT FROM FLAG term holds for every row, NULL included.
void BM_LibpqApplyOne(benchmark::State& state) {
    const char* sql =
        "UPDATE MPSMB SET MB007 = $1, FLAG = (CAST(FLAG AS INTEGER) + 1) % 1000 WHERE MB001 = 'R000400' "
        "AND FLAG IS NOT DISTINCT FROM FLAG";
    // Prepared once, outside the timing loop; each iteration is an explicit BEGIN, execute, COMMIT
    // with a new value.
    PQclear(PQprepare(fixture->raw, "apply", sql, 1, nullptr));
    int n = 0;
    for (auto _ : state) {
        PQclear(PQexec(fixture->raw, "BEGIN"));
        std::string text = "raw " + std::to_string(++n);
        const char* values[] = {text.c_str()};
        PGresult* r = PQexecPrepared(fixture->raw, "apply", 1, values, nullptr, nullptr, 0);
        // PQcmdTuples gives the changed-row count as text, so "1" means the update reached the
        // row.
        if (std::string(PQcmdTuples(r)) != "1") state.SkipWithError("no row changed");
        PQclear(r);
        PQclear(PQexec(fixture->raw, "COMMIT"));
    }
}

void BM_ApplyOne(benchmark::State& state) { bench::applyOneLoop(state, app(state)); }

// Argument 0: SQLite, 1: PostgreSQL.
BENCHMARK(BM_LoopbackRoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibpqFirst20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstPacket)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
// The fixed Iterations(5) adds the suffix "/iterations:5" to the run name, which main must use
// when it looks the run up.
BENCHMARK(BM_LibpqReadAll)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FetchAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LibpqApplyOne)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApplyOne)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    const char* cluster = std::getenv("CORVANE_TEST_POSTGRESQL");
    if (!cluster || !*cluster) {
        std::fprintf(stderr, "bench_pgserver: run it beside a cluster: scripts/with-postgresql %s\n", argv[0]);
        return 2;
    }
    // Parses the benchmark flags before the Fixture is built.
    benchmark::Initialize(&argc, argv);
    // Built once for all runs and destroyed when main returns, which drops the benchmark database.
    Fixture f(cluster);
    fixture = &f;
    bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto t = [&](const char* name) { return reporter.seconds(name); };
    double rtt = t("BM_LoopbackRoundTrip");
    // The server's first packet is compared with the libpq query plus one loopback round trip.
    bench::printRatio("pg_first_packet", t("BM_FirstPacket/1"), t("BM_LibpqFirst20") + rtt);
    // Fetch-all adds no round trip to the anchor.
    bench::printRatio("pg_fetch_all", t("BM_FetchAll/1/iterations:5"), t("BM_LibpqReadAll/iterations:5"));
    bench::printRatio("pg_apply_one", t("BM_ApplyOne/1"), t("BM_LibpqApplyOne") + rtt);
    bench::printFigure("sqlite_first_packet", t("BM_FirstPacket/0") * 1e3, "ms");
    bench::printFigure("pg_first_packet", t("BM_FirstPacket/1") * 1e3, "ms");
    bench::printFigure("sqlite_fetch_all", t("BM_FetchAll/0/iterations:5") * 1e3, "ms");
    bench::printFigure("pg_fetch_all", t("BM_FetchAll/1/iterations:5") * 1e3, "ms");
    bench::printFigure("sqlite_apply_one", t("BM_ApplyOne/0") * 1e3, "ms");
    bench::printFigure("pg_apply_one", t("BM_ApplyOne/1") * 1e3, "ms");
    // Cleared before f is destroyed, so the global never points at a destroyed Fixture.
    fixture = nullptr;
    return 0;
}
