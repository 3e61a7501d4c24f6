// The application server over loopback TCP on 100,000 MPSMB rows, beside
// the raw SQLite C API doing the same work and a bare loopback round trip,
// all in the same run:
//   first packet  DataRequest + 20 rows      vs  raw query of 20 rows + one round trip
//   fetch all     every row decoded          vs  raw read of every row
//   apply one     one changed row applied    vs  raw one-row transaction + one round trip
//   login         password login, then a module's ticket handshake and
//                 Connect on a connection of its own  vs  one Argon2id check

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>

#include "appserver/PasswordHash.h"
#include "bench/support/BenchReport.h"
#include "bench/support/ServerSteps.h"
#include "bench/support/SqliteBenchServer.h"
#include "platform/com/RemoteDispatch.h"
#include "platform/wire/PacketCodec.h"

using namespace corvane;

using corvane::com::ServerEndpoint;

namespace {

using bench::kRows;
using bench::kSelect;

// Holds one running server loaded with kRows rows, a raw SQLite handle on its database, the
// loopback echo and a signed-in dispatch; members start in declaration order, so raw and echo are
// taken from a server that already exists.
struct Fixture {
    bench::SqliteBenchServer server{"appserver", kRows};
    sqlite3* raw = server.raw();
    bench::LoopbackEcho& echo = server.echo();  // the round-trip anchor
    ServerEndpoint endpoint;
    DispatchRef app;

    Fixture() {
        endpoint.address = "127.0.0.1";
        endpoint.port = server.port();
        // Signs in once, outside any timing; every benchmark except the login one reuses this
        // dispatch.
        app = bench::signInResourceMaster(endpoint);
    }
    // Drops the signed-in dispatch first, so its connection ends while the server member is still
    // alive.
    ~Fixture() { app.reset(); }
};

// Points at the Fixture in main only while benchmarks run; every benchmark dereferences it without
// a check.
Fixture* fixture = nullptr;

// A data request on the shared dispatch for the first count rows.
DataPacket request(int count) { return bench::requestMain(*fixture->app, count); }

// Reads every column of a row the way a client keeps it: numbers as
// numbers, texts copied.
void readRawRow(sqlite3_stmt* stmt, std::vector<std::string>& texts, std::vector<double>& numbers) {
    // The caller's vectors must have at least as many entries as the statement has columns.
    int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i) {
        // Any type other than text and null, integers included, is read as a double; a null leaves
        // the slot holding the previous row's value.
        switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_TEXT:
                texts[static_cast<std::size_t>(i)].assign(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                                          static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
                break;
            case SQLITE_NULL:
                break;
            default:
                numbers[static_cast<std::size_t>(i)] = sqlite3_column_double(stmt, i);
        }
    }
}

// Buffers for 64 columns are made once per query and reused for every row; the result is the
// number of rows stepped.
std::size_t rawQuery(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(fixture->raw, sql.c_str(), -1, &stmt, nullptr);
    std::vector<std::string> texts(64);
    std::vector<double> numbers(64);
    std::size_t rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        readRawRow(stmt, texts, numbers);
        ++rows;
    }
    sqlite3_finalize(stmt);
    return rows;
}

// The cost of one bare loopback round trip; main adds it to raw timings so that they carry the
// network cost the server pays.
void BM_LoopbackRoundTrip(benchmark::State& state) {
    for (auto _ : state) fixture->echo.roundTrip();
}

void BM_RawFirst20(benchmark::State& state) {
    // Raw side of the first-packet ratio: the first 20 rows in MB001 order, with no network.
    std::string sql = std::string(kSelect) + " ORDER BY MPSMB.MB001 LIMIT 20";
    for (auto _ : state) benchmark::DoNotOptimize(rawQuery(sql));
}

void BM_AppServerFirstPacket(benchmark::State& state) {
    for (auto _ : state) {
        DataPacket p = request(20);
        if (p.rows.size() != 20) state.SkipWithError("short packet");
    }
}

void BM_RawReadAll(benchmark::State& state) {
    // Every row in MB001 order, each one decoded as readRawRow does.
    std::string sql = std::string(kSelect) + " ORDER BY MPSMB.MB001";
    for (auto _ : state) {
        if (rawQuery(sql) != static_cast<std::size_t>(kRows)) state.SkipWithError("short read");
    }
}

void BM_AppServerFetchAll(benchmark::State& state) {
    // Any count other than kRows marks the run as failed instead of timing partial work.
    for (auto _ : state)
        if (bench::fetchAllMain(*fixture->app) != static_cast<std::size_t>(kRows)) state.SkipWithError("short fetch");
}

// The statement is prepared once; each iteration is one immediate transaction around a single
// step.
void BM_RawApplyOne(benchmark::State& state) {
    sqlite3_stmt* stmt = nullptr;
    // FLAG cycles through 0 to 999 on every update; FLAG IS FLAG is true even when FLAG is null,
    // so the comparison adds its cost without filtering any row.
    sqlite3_prepare_v2(fixture->raw,
                       "UPDATE MPSMB SET MB007 = ?1, FLAG = (FLAG + 1) % 1000 WHERE MB001 = 'R000400' AND FLAG IS FLAG",
                       -1, &stmt, nullptr);
    int n = 0;
    for (auto _ : state) {
        sqlite3_exec(fixture->raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        // The text differs each time ("raw 1", "raw 2", ...), so every commit writes a new value.
        std::string text = "raw " + std::to_string(++n);
        sqlite3_bind_text(stmt, 1, text.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(stmt);
        // Reset makes the statement ready to step again on the next iteration.
        sqlite3_reset(stmt);
        sqlite3_exec(fixture->raw, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(stmt);
}

void BM_AppServerApplyOne(benchmark::State& state) { bench::applyOneLoop(state, *fixture->app); }

void BM_PasswordCheck(benchmark::State& state) {
    // The hash is computed once, on the first call and before the timed loop, so only verification
    // is measured.
    static const std::string hash = appserver::hashPassword("DS-demo");
    for (auto _ : state)
        if (!appserver::verifyPassword(hash, "DS-demo")) state.SkipWithError("the password did not match");
}

void BM_AppServerLogin(benchmark::State& state) {
    for (auto _ : state) {
        // Works on a copy with its ticket cleared, so each sign-in starts from the password login
        // and the shared endpoint is left unchanged.
        ServerEndpoint endpoint = fixture->endpoint;
        endpoint.ticket.clear();
        try {
            benchmark::DoNotOptimize(bench::signInResourceMaster(endpoint));
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            // Stops at the first failure instead of failing each of the ten iterations in turn.
            break;
        }
    }
}

BENCHMARK(BM_LoopbackRoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawFirst20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppServerFirstPacket)->Unit(benchmark::kMicrosecond);
// A fixed iteration count adds "/iterations:5" to the reported name, and main looks the run up
// under that name.
BENCHMARK(BM_RawReadAll)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AppServerFetchAll)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RawApplyOne)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppServerApplyOne)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PasswordCheck)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_AppServerLogin)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Built after flag parsing and before any run, so server start-up and the first sign-in are
    // never timed.
    Fixture f;
    fixture = &f;
    bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto t = [&](const char* name) { return reporter.seconds(name); };
    double rtt = t("BM_LoopbackRoundTrip");
    // No ratio is printed unless the loopback run reported a positive time.
    if (rtt > 0) {
        // Server first packet against a raw 20-row query plus one round trip; a ratio of 1 would
        // mean the server adds nothing beyond the network.
        bench::printRatio("appserver_first_packet", t("BM_AppServerFirstPacket"), t("BM_RawFirst20") + rtt);
        bench::printRatio("appserver_fetch_all", t("BM_AppServerFetchAll/iterations:5"),
                          t("BM_RawReadAll/iterations:5"));
        bench::printRatio("appserver_apply_one", t("BM_AppServerApplyOne"), t("BM_RawApplyOne") + rtt);
        bench::printRatio("appserver_login", t("BM_AppServerLogin/iterations:10"), t("BM_PasswordCheck/iterations:10"));
    }
    // Cleared before f is destroyed, so no pointer to a dead Fixture remains.
    fixture = nullptr;
    return 0;
}
