// The resource master in the work-centre host, in process, on 100,000
// resources behind the application server over loopback, beside the raw
// database work each step needs, in the same run:
//   start-up  Execute to the window shown with its first rows (event 272)
//             vs  a raw query of the first 20 rows
//   save      one changed resource saved, F12 to Browse
//             vs  a raw one-row transaction + one loopback round trip

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "bench/support/BenchReport.h"
#include "bench/support/SqliteBenchServer.h"
#include "lang/LanguageTexts.h"
#include "platform/ui/Application.h"
#include "platform/ui/PictureFolder.h"
#include "platform/ui/ScriptedDialogService.h"
#include "workcenter/ScriptWindow.h"
#include "workcenter/WorkCenter.h"

using namespace corvane;

namespace {

constexpr int kRows = 100000;
namespace fs = std::filesystem;

struct Fixture {
    bench::SqliteBenchServer server{"resi01", kRows};
    const fs::path& dir = server.dir();
    sqlite3* raw = server.raw();
    bench::LoopbackEcho& echo = server.echo();
    ui::ScriptedDialogService dialogs;
    ui::Application application;
    ui::PictureFolder glyphs{fs::path(CORVANE_DATA_DIR) / "Glyphs"};
    lang::LanguageFileTexts texts;
    std::unique_ptr<workcenter::WorkCenter> center;

    Fixture() {
        installation();

        workcenter::Settings settings;
        settings.userId = "DS";
        settings.password = "DS-demo";  // the demo database's password of DS
        settings.companyId = "DEMO";
        settings.companyDb = "DEMO";
        settings.moduleFolder = MODULE_FOLDER;
        settings.dataFolder = CORVANE_DATA_DIR;
        settings.language = "CHS";
        settings.serverAddress = "127.0.0.1";
        settings.serverPort = server.port();
        center = std::make_unique<workcenter::WorkCenter>(settings, dialogs, [](const std::string&) {});
        std::string error;
        if (!center->loadMessages(error)) throw std::runtime_error(error);
        application.setPictureStore(&glyphs);
        application.setTextSource(&texts);
        application.setDialogService(&dialogs);
        center->setApplication(&application);
        if (!center->connectServer()) throw std::runtime_error("the application server cannot be reached");
    }

    // The installation the module finds its server and language files in.
    void installation() {
        std::ofstream(dir / "registry.ini")
            << "[HKEY_LOCAL_MACHINE\\Software\\QVX\\Tessaro]\nClientPath=" << dir.string() << "\n";
        std::ofstream(dir / "TessaroC.ini") << "[Client Components]\nLangType=CHS\n[Server Information]\nComputerName="
                                               "127.0.0.1\nServerPort="
                                            << server.port() << "\n";
        fs::create_symlink(fs::path(CORVANE_DATA_DIR) / "MultiLanguage", dir / "MultiLanguage");
        ::setenv("TESSARO_REGISTRY", (dir / "registry.ini").c_str(), 1);
    }

    workcenter::ProgramModule& open(int runMode) {
        std::string error;
        workcenter::WorkCenter::OpenRequest request;
        request.programId = "RESI01";
        request.runMode = runMode;
        if (center->open(request, error) != 0 || !center->active()) throw std::runtime_error("RESI01: " + error);
        return *center->active();
    }

    ~Fixture() {
        center->closeAll();
        center.reset();
    }
};

Fixture* fixture = nullptr;

// Execute, run mode 2 (browse) and show: the data module logs in and
// fetches the first packet of rows before the window says it is shown.
void BM_StartupFirstRows(benchmark::State& state) {
    for (auto _ : state) {
        fixture->open(2);
        state.PauseTiming();
        fixture->center->closeAll();
        state.ResumeTiming();
    }
}

void BM_RawFirstRows(benchmark::State& state) {
    const char* sql =
        "SELECT MPSMB.*, CMSMB.MB002 AS MB003C FROM MPSMB LEFT JOIN CMSMB ON CMSMB.MB001 = MPSMB.MB003 "
        "ORDER BY MPSMB.MB001 LIMIT 20";
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(fixture->raw, sql, -1, &stmt, nullptr);
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) benchmark::DoNotOptimize(sqlite3_column_text(stmt, i));
            ++rows;
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(rows);
    }
}

// F12 on a changed resource until the window browses again; changing it
// (F7 and typing the name) is not timed.
void BM_SaveOne(benchmark::State& state) {
    workcenter::ProgramModule& program = fixture->open(2);
    workcenter::ScriptWindow window(*program.window(), "RESI01", fixture->dialogs);
    std::vector<std::string> output;
    static int n = 0;  // every run types new names: each save stores a change
    for (auto _ : state) {
        state.PauseTiming();
        window.run("key", "F7", output);
        window.run("focus", "edMB002", output);
        window.run("type", "bench " + std::to_string(++n), output);
        state.ResumeTiming();
        window.run("key", "F12", output);
        fixture->center->processMessages();
    }
    fixture->center->closeAll();
    // The saves reached the database: the last name typed is stored.
    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(fixture->raw, "SELECT COUNT(*) FROM MPSMB WHERE MB002 = ?1", -1, &check, nullptr);
    const std::string last = "bench " + std::to_string(n);
    sqlite3_bind_text(check, 1, last.c_str(), -1, SQLITE_TRANSIENT);
    const bool stored = sqlite3_step(check) == SQLITE_ROW && sqlite3_column_int(check, 0) == 1;
    sqlite3_finalize(check);
    if (!stored) {
        std::string said = "the saved name is not in the database; the window said:";
        for (std::size_t i = output.size() > 6 ? output.size() - 6 : 0; i < output.size(); ++i)
            said += " | " + output[i];
        for (const auto& dialog : fixture->dialogs.dialogs()) said += " | dialog " + dialog.request.text;
        state.SkipWithError(said.c_str());
    }
}

void BM_RawSaveOne(benchmark::State& state) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(fixture->raw, "UPDATE MPSMB SET MB002 = ?1, FLAG = FLAG + 1 WHERE MB001 = 'R00500'", -1, &stmt,
                       nullptr);
    int n = 0;
    for (auto _ : state) {
        fixture->echo.roundTrip();
        sqlite3_exec(fixture->raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        const std::string name = "raw " + std::to_string(++n);
        sqlite3_bind_text(stmt, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_exec(fixture->raw, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(stmt);
}

BENCHMARK(BM_StartupFirstRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawFirstRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSaveOne)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    Fixture f;
    fixture = &f;
    bench::RecordingReporter reporter;
    bench::runBenchmarks(&argc, argv, reporter);
    const double startup = reporter.seconds("BM_StartupFirstRows");
    const double rawFirst = reporter.seconds("BM_RawFirstRows");
    const double save = reporter.seconds("BM_SaveOne");
    const double rawSave = reporter.seconds("BM_RawSaveOne");
    if (startup > 0) std::printf("FIGURE resi01_startup_first_rows %.1f ms\n", startup * 1e3);
    if (rawFirst > 0) std::printf("FIGURE resi01_raw_first_rows %.3f ms\n", rawFirst * 1e3);
    if (save > 0 && rawSave > 0) std::printf("RATIO resi01_save %.2f\n", save / rawSave);
    if (save > 0) std::printf("FIGURE resi01_save %.2f ms\n", save * 1e3);
    return 0;
}
