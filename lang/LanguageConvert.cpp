/*
 * Converts byte strings between GB and BIG5 through two tables of 64K entries, one per direction,
 * keyed by a byte pair and holding the bytes to write. parse reads the table file into one code
 * list per section, in file order, and hands both lists to expand. expand walks every lead and
 * trail byte a pair can have, finds each pair's list position through GBKIndex or Big5Index, and
 * stores either the list's code or the system's conversion of the pair. convertPairs then needs
 * one look-up per pair and works eight bytes at a time where it can. processConvertTables loads
 * the process's copy once, and the string functions read from it.
 */
#include "lang/LanguageConvert.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "config/LibStrs.h"
#include "config/TessaroINI.h"
#include "platform/core/CodePage.h"
#include "platform/os/FileSystem.h"

namespace corvane::lang {

using config::TrimStr;
using config::TTessaroIniC;
using config::WriteAlertLog;

using os::executableFolder;
using os::fileExists;
using os::readWholeFile;

namespace {

// One entry for every possible lead << 8 | trail key, so any two bytes can index a table without a
// bounds check.
constexpr std::size_t kPairCount = 0x10000;
// The top bit of each of eight bytes: a word ANDed with this is zero exactly when all eight bytes
// are below 0x80.
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// These are the trail bytes expand fills for each code page; every other pair keeps entry 0 and is
// not converted as a pair.
bool isGbTrail(unsigned trail) { return trail >= 0x40 && trail <= 0xFE && trail != 0x7F; }
bool isBig5Trail(unsigned trail) { return (trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE); }

// The pair converted by the system's code pages: at most two bytes.
std::uint16_t systemPair(unsigned lead, unsigned trail, int from, int to) {
    const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    // The pair goes through UTF-16 into the other code page; an empty result becomes a single '?',
    // and a longer one keeps only its first two bytes.
    std::string converted = utf16ToCodePage(codePageToUtf16(std::string_view(bytes, 2), from), to);
    if (converted.empty()) return '?';
    auto byte = [&converted](std::size_t i) { return static_cast<unsigned char>(converted[i]); };
    // A one-byte result is returned as it is, and a two-byte one as first << 8 | second, which is
    // the same form as a table code: bytes A4 40 give 0xA440, and outputOf reorders it later.
    return converted.size() == 1 ? byte(0) : static_cast<std::uint16_t>(byte(0) << 8 | byte(1));
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;  // lower-case digits are not table digits
}

bool blankOrControl(unsigned byte) { return byte <= 0x20 || byte == 0x7F; }

// One table line's code: the value's characters 2 to 5. False when the
// line is no table line.
bool parseCode(std::string_view line, std::uint16_t& code, std::string& error) {
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
        error = "no '=' in the line";
        return false;
    }
    std::string_view value = line.substr(eq + 1);
    // Anything after a second '=' is dropped, and value[0] is never checked, so the digits always
    // sit at positions 1 to 4.
    value = value.substr(0, value.find('='));
    if (value.size() < 5) {
        error = "the code is too short";
        return false;
    }
    unsigned number = 0;
    for (std::size_t i = 1; i < 5; ++i) {
        int digit = hexValue(value[i]);
        if (digit < 0) {
            error = "the code is not four upper-case hexadecimal digits";
            return false;
        }
        number = number << 4 | static_cast<unsigned>(digit);
    }
    // For "GBB0A1=$A440" the digits give 0xA440, whose high byte 0xA4 and low byte 0x40 are both
    // printable, so the code is kept; "$0000" gives code 0, and "$A400" is refused because only
    // its low byte is a control byte.
    unsigned high = number >> 8, low = number & 0xFF;
    if (blankOrControl(high) && blankOrControl(low)) {
        code = 0;  // no entry
    } else if (blankOrControl(high) || blankOrControl(low)) {
        error = "the code has a blank or control byte";
        return false;
    } else {
        code = static_cast<std::uint16_t>(number);
    }
    return true;
}

// A pair table is indexed by lead << 8 | trail (rows of a lead byte keep
// the common characters of a code page close together) and holds the bytes
// to write as they lie in memory, read as a little-endian number: two
// bytes (both non-zero), one byte (high byte 0), or 0 for two bytes that
// are no pair.
constexpr std::size_t keyOf(unsigned lead, unsigned trail) { return lead << 8 | trail; }
// Swaps a two-byte code so that, stored little-endian, its lead byte comes first: 0xA440 becomes
// 0x40A4, which lies in memory as A4 40. A one-byte code such as 0x80 stays as it is.
constexpr std::uint16_t outputOf(std::uint16_t code) {
    return code >= 0x100 ? static_cast<std::uint16_t>((code >> 8) | (code & 0xFF) << 8) : code;
}

// Converts text through a pair table; with euroByte the single byte 0x80
// becomes 0xA3 0xE1. Every byte taken gives at most two, so out needs
// 2 * size bytes.
template <bool euroByte>
std::size_t convertPairs(const std::uint16_t* table, const char* text, std::size_t size, char* out) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    char* o = out;
    std::size_t i = 0;
    while (i < size) {
        // The fast path needs eight whole bytes, so the last fewer than eight always go through
        // the byte path below.
        if (i + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            std::uint64_t high = word & kHighBits;
            if (high == 0) {  // eight single bytes
                std::memcpy(o, &word, 8);
                i += 8;
                o += 8;
                continue;
            }
            // The word was read little-endian, so its lowest byte is text[i]. ctz finds the lowest
            // set high bit, and >> 3 turns that into a byte index: if the first three bytes are
            // ASCII this gives 3, and only those three count although eight were copied, because
            // the next write overwrites the rest.
            if (unsigned ascii = static_cast<unsigned>(__builtin_ctzll(high)) >> 3) {
                std::memcpy(o, &word, 8);  // the single bytes before the first high byte
                i += ascii;
                o += ascii;
                continue;
            }
            // A run of pairs, four at a time. Pairs the other code page
            // lacks give one byte ("?"), so the output may be shorter.
            const std::size_t runStart = i;
            for (;;) {
                const std::uint64_t keys = __builtin_bswap64(word);  // each pair as lead << 8 | trail
                std::uint64_t v0 = table[keys >> 48], v1 = table[(keys >> 32) & 0xFFFF];
                std::uint64_t v2 = table[(keys >> 16) & 0xFFFF], v3 = table[keys & 0xFFFF];
                // If all four pairs give two bytes, their values are already in output order, so
                // they pack into a single eight-byte store.
                if ((v0 > 0xFF) & (v1 > 0xFF) & (v2 > 0xFF) & (v3 > 0xFF)) {
                    std::uint64_t bytes = v0 | v1 << 16 | v2 << 32 | v3 << 48;
                    std::memcpy(o, &bytes, 8);
                    o += 8;
                } else if ((v0 != 0) & (v1 != 0) & (v2 != 0) & (v3 != 0)) {
                    // Each value is stored as two bytes, but the pointer moves on by its real
                    // length, so the spare byte of a one-byte result is overwritten by the next
                    // value.
                    for (std::uint64_t v : {v0, v1, v2, v3}) {
                        std::memcpy(o, &v, 2);  // little-endian: the bytes to write first
                        o += v > 0xFF ? 2 : 1;
                    }
                } else {
                    // A zero value ends the run: a key whose first byte is ASCII, or any key
                    // expand did not fill. If no group was taken, the byte path below handles
                    // text[i].
                    break;
                }
                i += 8;
                // This stops before reading past the end; the bytes left over go to the byte path.
                if (i + 8 > size) break;
                std::memcpy(&word, p + i, 8);
            }
            // After at least one group the outer loop starts again, so the next word is first
            // tested for ASCII.
            if (i != runStart) continue;
        }
        // The byte path has four cases: an ASCII byte, the euro byte, a known pair, or a high byte
        // copied as it is when its next byte is missing or the pair is unknown.
        unsigned c = p[i];
        if (c < 0x80) {
            *o++ = static_cast<char>(c);
            ++i;
        } else if (euroByte && c == 0x80) {
            *o++ = static_cast<char>(0xA3);
            *o++ = static_cast<char>(0xE1);
            ++i;
        } else if (std::uint16_t v = i + 1 < size ? table[keyOf(c, p[i + 1])] : 0; v != 0) {
            *o++ = static_cast<char>(v & 0xFF);
            // A value above 0xFF holds two bytes with the low one first, so 0x40A4 writes A4 and
            // then 40.
            if (v > 0xFF) *o++ = static_cast<char>(v >> 8);
            i += 2;
        } else {
            *o++ = static_cast<char>(c);  // a lead byte without its trail stays as it is
            ++i;
        }
    }
    return static_cast<std::size_t>(o - out);
}

template <bool euroByte>
std::string convertedCopy(const std::uint16_t* table, std::string_view text) {
    // Input of up to 128 bytes fits this 256-byte stack buffer, because each byte yields at most
    // two.
    char small[256];
    if (text.size() * 2 <= sizeof small)  // field values: no buffer of their own
        return std::string(small, convertPairs<euroByte>(table, text.data(), text.size(), small));
    std::unique_ptr<char[]> buffer(new char[text.size() * 2]);
    std::size_t size = convertPairs<euroByte>(table, text.data(), text.size(), buffer.get());
    return std::string(buffer.get(), size);
}

}  // namespace

// Maps a pair to its place in the GB list that expand reads, with the ranges tested in order. For
// example, lead 0xB0 and trail 0xA1 give (0xB0 - 0xA1) * 94 + 0 = 1410. Any pair outside every
// range gives -1.
int GBKIndex(std::uint8_t lead, std::uint8_t trail) {
    if (lead >= 0xA1 && lead <= 0xA9 && trail >= 0xA1 && trail <= 0xFE) return (lead - 0xA1) * 94 + (trail - 0xA1);
    if (lead >= 0xB0 && lead <= 0xF7 && trail >= 0xA1 && trail <= 0xFE) return (lead - 0xA1) * 94 + (trail - 0xA1);
    if (lead >= 0x81 && lead <= 0xA0 && trail >= 0x40 && trail <= 0xFE)
        return 8178 + (lead - 0x81) * 191 + (trail - 0x40);
    if (lead >= 0xAA && lead <= 0xFE && trail >= 0x40 && trail <= 0xA0)
        return 14290 + (lead - 0xAA) * 97 + (trail - 0x40);
    if (lead >= 0xA8 && lead <= 0xA9 && trail >= 0x40 && trail <= 0xA0)
        return 22535 + (lead - 0xA8) * 97 + (trail - 0x40);
    return -1;
}

// Each lead has a row of 157 places: 63 for trails 0x40..0x7E, then 94 for 0xA1..0xFE. For
// example, lead 0xA4 and trail 0xA1 give 3 * 157 + 63 = 534. The lead is not checked, so any lead
// below 0xA1 gives a negative place, which expand treats as no entry.
int Big5Index(std::uint8_t lead, std::uint8_t trail) {
    if (trail >= 0x40 && trail <= 0x7E) return (lead - 0xA1) * 157 + (trail - 0x40);
    if (trail >= 0xA1 && trail <= 0xFE) return (lead - 0xA1) * 157 + (trail - 0x62);
    return -1;
}

// ------------------------------------------------------------------ tables

ConvertTables::ConvertTables() { expand({}, {}); }

// Reads the text line by line and drops trailing carriage returns. The first bad line ends the
// loop, and error names that line's number. A line's position within its section is its list
// index.
bool ConvertTables::parse(std::string_view text, std::string& error) {
    std::vector<std::uint16_t> big5, gb;
    int lineNumber = 0;
    bool ok = true;
    while (ok && !text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The '[' test looks at the untrimmed line, so only a line whose very first character is
        // '[' counts as a section header.
        if (TrimStr(line).empty() || line.front() == '[') continue;
        std::uint16_t code = 0;
        std::string why;
        // Once any GB line has been read, a BIG5 line is refused. A code of 0 is still pushed, so
        // a no-entry line keeps every later line at its right index.
        if (line.starts_with("BIG5") && gb.empty()) {
            ok = parseCode(line, code, why);
            big5.push_back(code);
        } else if (line.starts_with("GB")) {
            ok = parseCode(line, code, why);
            gb.push_back(code);
        } else {
            why = line.starts_with("BIG5") ? "a BIG5 line after the GB lines" : "neither a BIG5 nor a GB line";
            ok = false;
        }
        if (!ok) error = "line " + std::to_string(lineNumber) + ": " + why;
    }
    // Rebuilding without entries means a partly read file never takes effect.
    if (!ok) {
        expand({}, {});
        return false;
    }
    expand(big5, gb);
    return true;
}

// Fills every pair with lead 0x81..0xFE and a trail the code page accepts. The value is the list's
// code when the index lies within the list and the code is non-zero, and the system's conversion
// otherwise. Building without entries, as the constructor and a refused file do, therefore
// converts every such pair through the system.
void ConvertTables::expand(const std::vector<std::uint16_t>& big5Table, const std::vector<std::uint16_t>& gbTable) {
    big5Count_ = big5Table.size();
    gbCount_ = gbTable.size();
    gbPairs_.assign(kPairCount, 0);
    big5Pairs_.assign(kPairCount, 0);
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (isGbTrail(trail)) {
                int i = GBKIndex(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail));
                std::uint16_t code =
                    i >= 0 && static_cast<std::size_t>(i) < gbCount_ ? gbTable[static_cast<std::size_t>(i)] : 0;
                gbPairs_[keyOf(lead, trail)] = outputOf(code != 0 ? code : systemPair(lead, trail, CP_GBK, CP_BIG5));
            }
            if (isBig5Trail(trail)) {
                int i = Big5Index(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail));
                bool inTable = i >= 0 && static_cast<std::size_t>(i) < big5Count_;
                // In the BIG5 direction, the pair A3 E1 maps to the single byte 0x80 whenever the
                // list covers its index; this is the reverse of the euro rule in gbToBig5.
                bool euro = lead == 0xA3 && trail == 0xE1;
                std::uint16_t code = inTable ? (euro ? 0x80 : big5Table[static_cast<std::size_t>(i)]) : 0;
                big5Pairs_[keyOf(lead, trail)] = outputOf(code != 0 ? code : systemPair(lead, trail, CP_BIG5, CP_GBK));
            }
        }
    }
}

std::size_t ConvertTables::gbToBig5(const char* text, std::size_t size, char* out) const {
    // Only this direction turns the single byte 0x80 into A3 E1.
    return convertPairs<true>(gbPairs_.data(), text, size, out);
}

std::size_t ConvertTables::big5ToGb(const char* text, std::size_t size, char* out) const {
    return convertPairs<false>(big5Pairs_.data(), text, size, out);
}

std::string ConvertTables::gbToBig5(std::string_view text) const { return convertedCopy<true>(gbPairs_.data(), text); }

std::string ConvertTables::big5ToGb(std::string_view text) const {
    return convertedCopy<false>(big5Pairs_.data(), text);
}

// ------------------------------------------------------ the process's tables

std::string languageTableFile() {
    TTessaroIniC profile;
    // "Language" is appended to RootPath as given; the executable folder is joined with a
    // backslash.
    if (!profile.RootPath.empty() && fileExists(profile.RootPath + "Language")) return profile.RootPath + "Language";
    std::string beside = executableFolder() + "\\Language";
    return fileExists(beside) ? beside : std::string();
}

const ConvertTables& processConvertTables() {
    // A function-local static is built once, on the first call, and concurrent first calls wait
    // for it. A missing, unreadable or refused file is logged, and the tables without entries are
    // kept.
    static const ConvertTables tables = [] {
        ConvertTables loaded;
        std::string file = languageTableFile();
        std::string text, error;
        if (file.empty()) {
            WriteAlertLog("Language_Convert", "Can't find file Language !!");
        } else if (!readWholeFile(file, text)) {
            WriteAlertLog("Language_Convert", "cannot read the conversion table " + file);
        } else if (!loaded.parse(text, error)) {
            WriteAlertLog("Language_Convert", "the conversion table " + file + " is refused, " + error);
        }
        return loaded;
    }();
    return tables;
}

// Both string functions use the process's shared tables.
std::string GBToBig5Str(std::string_view text) { return processConvertTables().gbToBig5(text); }

std::string Big5ToGBStr(std::string_view text) { return processConvertTables().big5ToGb(text); }

}  // namespace corvane::lang
