/*
 * Scrambles and unscrambles stored database passwords by rotating each byte by its 1-based
 * position and writing it as two hexadecimal digits, and keeps the generator alert log.
 * DecodeSQLSa reports a bad digit pair through LogErrorReport. LogErrorReport writes a heading,
 * the error's detail lines and a programmer message, each as its own call to WriteGeneratorLog.
 * WriteGeneratorLog timestamps each line and appends it to a dated file under GetLogRootPath,
 * turning any exception into false so that reporting an error never raises another.
 */
#include "config/LibSys.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "config/LibStrs.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/os/FileSystem.h"

namespace corvane::config {

using os::appendToFile;
using os::forceDirectories;
using os::tempFolder;

namespace {

constexpr std::string_view kHeadingDashes = "----------------------------------";  // 34

// Value of one hexadecimal digit of either case, or -1, which DecodeSQLSa takes as a malformed
// pair.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// %.2d pads the index to two digits, so the first entry reads "Error 01".
std::string numbered(const char* kind, int index, long long code, std::string_view message) {
    char head[96];
    std::snprintf(head, sizeof head, "%s Error %.2d: Code: %lld, Message: ", kind, index, code);
    return head + std::string(message);  // the message itself may hold '%'
}

// The detail lines of an error, by its kind.
std::vector<std::string> errorDetails(const std::exception& error) {
    // A database engine error carries several sub-errors; each gets its own line, numbered from 1
    // in order.
    if (const auto* engine = dynamic_cast<const EDBEngineError*>(&error)) {
        std::vector<std::string> lines;
        int index = 0;
        for (const EDBEngineError::SubError& sub : engine->errors())
            lines.push_back(numbered("EDBEngineError", ++index, sub.code, sub.message));
        return lines;
    }
    if (const auto* system = dynamic_cast<const EWin32Error*>(&error))
        return {numbered("EWin32Error", 1, system->errorCode(), system->what())};
    if (const auto* io = dynamic_cast<const EInOutError*>(&error))
        return {numbered("EInOutError", 1, io->errorCode(), io->what())};
    // Two physical lines from one write: the class name, then the message.
    return {std::string("Exception is ") + exceptionClassName(error) + "\r\nMessage 01: " + error.what()};
}

// Formats a date-time value as "YYYY/MM/DD HH:MM:SS"; the date is decoded from the whole-day part
// only.
std::string stamp(double now) {
    CalendarDate d = decodeDate(std::floor(now));
    ClockTime t = decodeTime(now);
    char text[40];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", d.year, d.month, d.day, t.hour, t.minute,
                  t.second);
    return text;
}

}  // namespace

std::uint8_t RolByte(std::uint8_t value, int count) {
    // Normalizes any count, negative ones included, to 0..7, so -1 gives 7. The (8 - n) % 8 keeps
    // the opposite shift at 0 rather than 8 when n is 0. Example: 0x81 rotated left by 1 is 0x02 |
    // 0x01 = 0x03 after the cast.
    int n = ((count % 8) + 8) % 8;
    return static_cast<std::uint8_t>((value << n) | (value >> ((8 - n) % 8)));
}

std::uint8_t RorByte(std::uint8_t value, int count) {
    int n = ((count % 8) + 8) % 8;
    return static_cast<std::uint8_t>((value >> n) | (value << ((8 - n) % 8)));
}

std::string EncodeSQLSa(std::string_view clear) {
    // An empty password is replaced before scrambling, so the stored text is never empty and
    // DecodeSQLSa can turn it back into "".
    if (clear.empty()) clear = kEmptyPasswordMarker;
    static const char kDigits[] = "0123456789ABCDEF";
    std::string scrambled;
    scrambled.reserve(clear.size() * 2);
    int position = 0;
    for (char c : clear) {
        // Example: "A" (0x41) at position 1 rotated right by 1 is 0xA0, stored as "A0".
        std::uint8_t b = RorByte(static_cast<std::uint8_t>(c), ++position);
        scrambled.push_back(kDigits[b >> 4]);
        scrambled.push_back(kDigits[b & 0xF]);
    }
    return scrambled;
}

std::string DecodeSQLSa(std::string_view scrambled) {
    std::string clear;
    // Takes pairs while two digits remain; pair p is rotated left by p, undoing EncodeSQLSa, so
    // "A0" gives back "A".
    for (std::size_t p = 1; scrambled.size() >= 2 * p; ++p) {
        int high = hexDigit(scrambled[2 * p - 2]);
        int low = hexDigit(scrambled[2 * p - 1]);
        if (high < 0 || low < 0) {
            EConvertError failure("'$" + std::string(scrambled.substr(2 * p - 2, 2)) +
                                  "' is not a valid integer value");
            // The location is passed in scrambled form, and whatever was decoded so far is
            // discarded.
            LogErrorReport(&failure, EncodeSQLSa("DecodeSQLSa"), "解析 Sa 时发生错误!");
            return std::string(kPasswordErrorMarker);
        }
        clear.push_back(static_cast<char>(RolByte(static_cast<std::uint8_t>(high << 4 | low), static_cast<int>(p))));
    }
    // An empty input decodes to "" as well, since the loop never runs.
    return clear == kEmptyPasswordMarker ? std::string() : clear;
}

void LogErrorReport(const std::exception* error, std::string_view location, std::string_view programmerMessage) {
    std::string heading(kHeadingDashes);
    // A blank location leaves just the two dash runs back to back.
    if (!TrimStr(location).empty()) heading += " on " + std::string(location) + " ";
    heading += kHeadingDashes;
    WriteGeneratorLog(heading);
    if (error) {
        WriteGeneratorLog("讯息信息:");
        std::vector<std::string> details = errorDetails(*error);
        // Each detail is a separate write with its own timestamp; the count is of entries, so a
        // generic error's two physical lines count as one.
        for (const std::string& line : details) WriteGeneratorLog(line);
        WriteGeneratorLog("ErrorMessage Count: " + std::to_string(details.size()));
    }
    if (!TrimStr(programmerMessage).empty()) WriteGeneratorLog("Programer Message: " + std::string(programmerMessage));
}

bool WriteGeneratorLog(std::string_view text) {
    try {
        const double now = nowDateTime();
        // The folder is created on demand; the file name carries today's date, so each day starts
        // a new log.
        std::string folder = GetLogRootPath() + "\\Log";
        if (!forceDirectories(folder)) return false;
        CalendarDate today = decodeDate(std::floor(now));
        char name[48];
        std::snprintf(name, sizeof name, "\\Alert_RavintGenerator_%04d%02d%02d.log", today.year, today.month,
                      today.day);
        std::string line = "[" + stamp(now) + "] ";
        line.append(text);
        line += "\r\n";
        return appendToFile(folder + name, line);
    } catch (...) {
        return false;
    }
}

std::string GetLogRootPath() {
    try {
        // Falls back from the registry installation folder to the temporary folder, then to
        // "C:\Temp", also when the registry read raises.
        std::string root = GetTessaroPath();
        if (root.empty()) root = tempFolder();
        return root.empty() ? std::string("C:\\Temp") : root;
    } catch (...) {
        return "C:\\Temp";
    }
}

}  // namespace corvane::config
