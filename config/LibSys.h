#pragma once

// System helpers: the password scrambling of the server profile and the
// generator alert log that reports what went wrong while de-scrambling.
// The scrambling takes no key (each byte is rotated by an amount that
// depends on its position only): it keeps a password from being read at a
// glance and nothing more. No function here raises.

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace corvane::config {

// A stored empty password is the scrambled form of this text.
inline constexpr std::string_view kEmptyPasswordMarker = "QV_Say_NoPassWord_ThePassWordIsEmpty";
// What de-scrambling text that is not scrambled text gives.
inline constexpr std::string_view kPasswordErrorMarker = "QV_Say_Password_Error";

// The byte rotated left or right by (count mod 8) bits.
std::uint8_t RolByte(std::uint8_t value, int count);
std::uint8_t RorByte(std::uint8_t value, int count);

// Two upper-case hexadecimal digits per byte, the byte at 1-based position
// p rotated right by p; an empty password is stored as the marker's form.
std::string EncodeSQLSa(std::string_view clear);
// The inverse: a single digit left over at the end is ignored; the marker
// comes back as ""; a pair that is not hexadecimal gives the error marker
// (and a report in the generator log).
std::string DecodeSQLSa(std::string_view scrambled);

// Writes an error report to the generator log: a heading naming the
// location, then (with an error) its details and their count, then the
// programmer's message when there is one.
void LogErrorReport(const std::exception* error, std::string_view location, std::string_view programmerMessage);
// Appends "[date time] text" to today's generator log
// (<log root>\Log\Alert_RavintGenerator_YYYYMMDD.log); false on any failure.
bool WriteGeneratorLog(std::string_view text);
// The installation folder from the registry ("ClientPath", else
// "ServerPath"), else the temporary folder, else "C:\Temp".
std::string GetLogRootPath();

}  // namespace corvane::config
