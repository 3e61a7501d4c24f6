// Eight clients change the same twenty records two hundred times each:
// every change is stored or reported as a reconcile error, and each row's
// FLAG ends equal to its starting value plus the number of its stored
// changes (mod 1000), with no lost update of the changed value either;
// also when the counter wraps from 999 to 0 meanwhile, and when some
// clients send deltas without FLAG (which the server refuses).

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <iostream>
#include <mutex>
#include <thread>

#include "appserver/db/Database.h"
#include "platform/com/RemoteDispatch.h"
#include "platform/core/CodePage.h"
#include "platform/core/ReconcileCode.h"
#include "tests/appserver/ServerProcess.h"
#include "tests/appserver/TestClient.h"
#include "tests/support/TestSupport.h"

using namespace corvane;

using corvane::com::createRemoteObject;
using corvane::com::ServerEndpoint;

namespace {

constexpr int kClients = 8;
constexpr int kChanges = 200;
constexpr int kRecords = 20;

std::u16string keyOf(int record) {
    char key[16];
    std::snprintf(key, sizeof key, "R%03d", record + 1);
    return std::u16string(key, key + 4);
}

// The row's change without the FLAG column at all.
std::pair<std::vector<ColumnDef>, DeltaRow> withoutFlag(const std::vector<ColumnDef>& columns, const DeltaRow& d) {
    std::vector<ColumnDef> kept;
    DeltaRow out{d.kind, {}, {}, {}};
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].name == "FLAG") continue;
        kept.push_back(columns[i]);
        out.original.push_back(d.original[i]);
        out.current.push_back(d.current[i]);
        out.changed.push_back(d.changed[i]);
    }
    return {kept, out};
}

// Runs the clients; clients whose number is below `flagless` send deltas
// without FLAG.
void runClients(int startFlag, int flagless) {
    test::TempDir dir;
    test::ServerProcess server((dir / "conc.db").string());
    {
        auto db = server.openDatabase();
        appserver::execute(*db, "UPDATE MPSMB SET FLAG = ?1, MB005 = 0 WHERE MB001 <= 'R020'", {Variant(startFlag)});
    }
    const ServerEndpoint endpoint = server.endpoint();
    std::mutex mutex;
    std::array<int, kRecords> stored{};
    int conflicts = 0, refusedFlagless = 0;
    std::vector<std::string> failures;
    std::vector<std::thread> clients;
    for (int t = 0; t < kClients; ++t) {
        clients.emplace_back([&, t] {
            try {
                DispatchRef app = createRemoteObject(endpoint, "CopIS01S.Class1");
                if (test::login(*app) != 0) throw std::runtime_error("login refused");
                for (int i = 0; i < kChanges; ++i) {
                    int record = (t * 7 + i * 3) % kRecords;
                    DataPacket p = test::open(*app, u"pvdMain", u"MPSMB.MB001 = '" + keyOf(record) + u"'", u"");
                    if (p.rows.size() != 1) throw std::runtime_error("record not found");
                    const auto& c = p.columns;
                    double old = test::valueOf(c, p.rows[0], "MB005").toDouble();
                    DeltaRow d = test::modifyRow(c, p.rows[0], {{"MB005", Variant(old + 1)}});
                    Delta delta{c, {d}};
                    if (t < flagless) {
                        auto [columns, row] = withoutFlag(c, d);
                        delta = Delta{columns, {row}};
                    }
                    ApplyResult r = test::apply(*app, delta, 0);
                    std::lock_guard lock(mutex);
                    if (r.errorCount == 0 && t >= flagless) {
                        ++stored[static_cast<std::size_t>(record)];
                    } else if (r.errors.size() == 1 && r.rolledBack && t < flagless &&
                               r.errors[0].errorCode == rcMalformedRow) {
                        ++refusedFlagless;
                    } else if (r.errors.size() == 1 && r.rolledBack && r.errors[0].errorCode == rcChangedMeanwhile) {
                        ++conflicts;
                    } else {
                        failures.push_back("unexpected apply result");
                    }
                }
            } catch (const std::exception& e) {
                std::lock_guard lock(mutex);
                failures.push_back(e.what());
            }
        });
    }
    for (auto& c : clients) c.join();
    ASSERT_TRUE(failures.empty()) << failures.front();

    int total = conflicts + refusedFlagless;
    auto db = server.openDatabase(true);
    for (int record = 0; record < kRecords; ++record) {
        int n = stored[static_cast<std::size_t>(record)];
        total += n;
        auto row = appserver::queryAll(*db, "SELECT FLAG, MB005 FROM MPSMB WHERE MB001 = ?1", {Variant(keyOf(record))});
        EXPECT_EQ(row[0][0].toInt(), (startFlag + n) % 1000) << "record " << record;
        EXPECT_EQ(row[0][1].toInt(), n) << "record " << record;
    }
    EXPECT_EQ(total, kClients * kChanges);
    EXPECT_EQ(refusedFlagless, flagless * kChanges);
    std::cout << "[ INFO     ] stored " << total - conflicts - refusedFlagless << ", reported as conflicts "
              << conflicts << ", refused without FLAG " << refusedFlagless << "\n";
}

}  // namespace

TEST(Concurrency, EightClientsOnTwentyRecords) { runClients(0, 0); }

TEST(Concurrency, EightClientsAcrossTheCounterWrap) { runClients(990, 0); }

TEST(Concurrency, EightClientsSomeOfThemWithoutFlag) { runClients(0, 3); }

// Two servers on one database serve the same users: half of the clients
// reach the second server with the ticket the first one issued. The second
// server stops mid-run; only its clients reconnect (to the first) and go
// on. A change in flight when it stopped may or may not be stored, so each
// row's FLAG must match its stored changes (MB005) and MB005 lie between
// the changes its clients saw stored and those plus the ones in doubt.
TEST(Concurrency, EightClientsOverTwoServersOneStoppingMidRun) {
    test::TempDir dir;
    const std::string path = (dir / "shared.db").string();
    test::ServerProcess first(path);
    auto second = std::make_unique<test::ServerProcess>(path);
    {
        auto db = first.openDatabase();
        appserver::execute(*db, "UPDATE MPSMB SET FLAG = 0, MB005 = 0 WHERE MB001 <= 'R020'");
    }
    const ServerEndpoint home = first.endpoint();
    ServerEndpoint away = home;
    away.port = second->port();

    std::mutex mutex;
    std::array<int, kRecords> stored{}, inDoubt{};
    int conflicts = 0, reconnects = 0, done = 0;
    std::vector<std::string> failures;
    std::atomic<int> applies{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < kClients; ++t) {
        clients.emplace_back([&, t] {
            const bool onSecond = t % 2 == 1;
            auto connect = [&](const ServerEndpoint& e) {
                DispatchRef app = createRemoteObject(e, "CopIS01S.Class1");
                if (test::login(*app) != 0) throw std::runtime_error("login refused");
                return app;
            };
            try {
                DispatchRef app = connect(onSecond ? away : home);
                bool moved = false;
                for (int i = 0; i < kChanges; ++i) {
                    int record = (t * 7 + i * 3) % kRecords;
                    bool sent = false;
                    try {
                        DataPacket p = test::open(*app, u"pvdMain", u"MPSMB.MB001 = '" + keyOf(record) + u"'", u"");
                        if (p.rows.size() != 1) throw std::runtime_error("record not found");
                        const auto& c = p.columns;
                        double old = test::valueOf(c, p.rows[0], "MB005").toDouble();
                        Delta delta{c, {test::modifyRow(c, p.rows[0], {{"MB005", Variant(old + 1)}})}};
                        sent = true;
                        ApplyResult r = test::apply(*app, delta, 0);
                        ++applies;
                        std::lock_guard lock(mutex);
                        if (r.errorCount == 0) ++stored[static_cast<std::size_t>(record)];
                        else if (r.errors.size() == 1 && r.errors[0].errorCode == rcChangedMeanwhile) ++conflicts;
                        // The stopping server rolls back the apply it was running.
                        else if (onSecond && !moved && r.errors.size() == 1 && r.errors[0].errorCode == rcDatabaseError)
                            ++inDoubt[static_cast<std::size_t>(record)];
                        else
                            failures.push_back("unexpected apply result" +
                                               (r.errors.empty() ? std::string()
                                                                 : ": " + std::to_string(r.errors[0].errorCode) + " " +
                                                                       utf16ToUtf8(r.errors[0].message)));
                    } catch (const std::exception& e) {
                        // Only the second server's clients may lose their server, once.
                        if (!onSecond || moved) throw;
                        moved = true;
                        {
                            std::lock_guard lock(mutex);
                            ++reconnects;
                            if (sent) ++inDoubt[static_cast<std::size_t>(record)];
                        }
                        app = connect(home);
                    }
                }
                std::lock_guard lock(mutex);
                ++done;
            } catch (const std::exception& e) {
                std::lock_guard lock(mutex);
                failures.push_back(std::string(onSecond ? "second server's client: " : "first server's client: ") +
                                   e.what());
            }
        });
    }
    while (applies < kClients * kChanges / 4 && done < kClients)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    second->terminate();
    for (auto& c : clients) c.join();
    ASSERT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(reconnects, kClients / 2);

    auto db = first.openDatabase(true);
    for (int record = 0; record < kRecords; ++record) {
        auto row = appserver::queryAll(*db, "SELECT FLAG, MB005 FROM MPSMB WHERE MB001 = ?1", {Variant(keyOf(record))});
        long long changes = row[0][1].toInt();
        EXPECT_EQ(row[0][0].toInt(), changes % 1000) << "record " << record;
        EXPECT_GE(changes, stored[static_cast<std::size_t>(record)]) << "record " << record;
        EXPECT_LE(changes, stored[static_cast<std::size_t>(record)] + inDoubt[static_cast<std::size_t>(record)])
            << "record " << record;
    }
    std::cout << "[ INFO     ] conflicts " << conflicts << ", clients moved to the first server " << reconnects << "\n";
}
