/*
 * Writes timestamped single-line events to one shared file, or to standard error before open names
 * a file or when the file cannot be opened. One mutex serialises open and write.
 */
#include "appserver/Log.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace corvane::appserver {

namespace {
std::mutex logMutex;
std::FILE* logFile = nullptr;
}  // namespace

void Log::open(const std::string& path) {
    std::lock_guard lock(logMutex);
    if (logFile && logFile != stderr) std::fclose(logFile);
    logFile = path.empty() ? stderr : std::fopen(path.c_str(), "a");
    if (!logFile) {
        logFile = stderr;
        std::fprintf(stderr, "cannot open log file %s, logging to standard error\n", path.c_str());
    }
}

void Log::write(std::string_view raw) {
    // One event, one line: texts from clients (user ids, statements) cannot
    // start lines of their own.
    std::string text(raw);
    // Every byte below 0x20 becomes a space, tabs and newlines included.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    // The line is built before the lock is taken, and fflush after each line sends every event out
    // as it is written.
    std::lock_guard lock(logMutex);
    std::FILE* out = logFile ? logFile : stderr;
    std::fprintf(out, "%s %.*s\n", stamp, static_cast<int>(text.size()), text.data());
    std::fflush(out);
}

}  // namespace corvane::appserver
