#pragma once

// The application server on a fresh SQLite database of generated resources,
// serving over loopback from a thread of its own, beside a raw connection to
// the same file for the work it is weighed against and a loopback echo for
// the round trip. Everything goes when the object does.

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "appserver/Schema.h"
#include "appserver/Server.h"
#include "appserver/db/Database.h"
#include "bench/support/LoopbackEcho.h"

namespace corvane::bench {

class SqliteBenchServer {
public:
    // `name` tells the temporary folders of two benchmarks apart; `rows`
    // resources in all (the demo data's 300 among them).
    SqliteBenchServer(const std::string& name, int rows) {
        dir_ = std::filesystem::temp_directory_path() / ("corvane_bench_" + name + "_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        dbPath_ = (dir_ / "bench.db").string();
        {
            auto db = appserver::openSqlite(dbPath_);
            appserver::ensureSchema(*db);
            appserver::addGeneratedResources(*db, rows - 300);
        }
        appserver::ServerConfig config;
        config.port = 0;
        config.database.path = dbPath_;
        config.logPath = (dir_ / "server.log").string();
        server_ = std::make_unique<appserver::Server>(config);
        server_->start();
        thread_ = std::thread([this] { server_->run(); });

        sqlite3_open_v2(dbPath_.c_str(), &raw_, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(raw_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        sqlite3_busy_timeout(raw_, 30000);
    }
    ~SqliteBenchServer() {
        sqlite3_close(raw_);
        server_->stop();
        thread_.join();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    SqliteBenchServer(const SqliteBenchServer&) = delete;
    SqliteBenchServer& operator=(const SqliteBenchServer&) = delete;

    std::uint16_t port() const { return server_->port(); }
    const std::filesystem::path& dir() const { return dir_; }
    sqlite3* raw() const { return raw_; }  // the same database, without the server
    LoopbackEcho& echo() { return echo_; }

private:
    std::filesystem::path dir_;
    std::string dbPath_;
    std::unique_ptr<appserver::Server> server_;
    std::thread thread_;
    sqlite3* raw_ = nullptr;
    LoopbackEcho echo_;
};

}  // namespace corvane::bench
