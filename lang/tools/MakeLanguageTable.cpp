// Writes the conversion table file "Language" from OpenCC's
// simplified/traditional character dictionaries and the code pages 936
// and 950: for every position of the BIG5 index the GB code of the
// character's simplified form, for every position of the GB index the
// BIG5 code of its traditional form ("$0000" where there is none).
//
//   make_language_table OUTPUT

#include <opencc.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/CodePage.h"

namespace {

using corvane::codePageToUtf16;
using corvane::utf16ToCodePage;

constexpr int kBig5Positions = 94 * 157;  // leads 0xA1..0xFE
constexpr int kGbPositions = 22729;

struct Pair {
    unsigned lead = 0, trail = 0;
};

Pair big5PairAt(int index) {
    int row = index / 157, column = index % 157;
    return {0xA1u + static_cast<unsigned>(row), static_cast<unsigned>(column < 63 ? 0x40 + column : 0x62 + column)};
}

Pair gbPairAt(int index) {
    if (index < 8178) return {0xA1u + static_cast<unsigned>(index / 94), 0xA1u + static_cast<unsigned>(index % 94)};
    if (index < 14290)
        return {0x81u + static_cast<unsigned>((index - 8178) / 191),
                0x40u + static_cast<unsigned>((index - 8178) % 191)};
    if (index < 22535)
        return {0xAAu + static_cast<unsigned>((index - 14290) / 97),
                0x40u + static_cast<unsigned>((index - 14290) % 97)};
    return {0xA8u + static_cast<unsigned>((index - 22535) / 97), 0x40u + static_cast<unsigned>((index - 22535) % 97)};
}

// The one character a pair stands for in the code page, 0 for none.
char16_t characterOf(Pair pair, int codePage) {
    if (pair.trail == 0x7F) return 0;
    if (codePage == corvane::CP_GBK && pair.lead >= 0xAA && pair.lead <= 0xAF && pair.trail >= 0xA1) return 0;
    const char bytes[2] = {static_cast<char>(pair.lead), static_cast<char>(pair.trail)};
    std::u16string text = codePageToUtf16(std::string_view(bytes, 2), codePage);
    if (text.size() != 1 || text[0] == u'?' || (text[0] >= 0xE000 && text[0] <= 0xF8FF)) return 0;
    return text[0];
}

// The character's code in the code page when it has one of two bytes.
unsigned codeOf(const std::u16string& character, int codePage) {
    if (character.size() != 1) return 0;
    std::string bytes = utf16ToCodePage(character, codePage);
    if (bytes.size() != 2 || codePageToUtf16(bytes, codePage) != character) return 0;
    return static_cast<unsigned char>(bytes[0]) << 8 | static_cast<unsigned char>(bytes[1]);
}

// OpenCC over a list of single characters at once, one a line.
class Converter {
public:
    explicit Converter(const char* config) : handle_(opencc_open(config)) {
        if (handle_ == reinterpret_cast<opencc_t>(-1))
            throw std::runtime_error(std::string("cannot open OpenCC's ") + config + ": " + opencc_error());
    }
    ~Converter() { opencc_close(handle_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    std::vector<std::u16string> convert(const std::vector<char16_t>& characters) const {
        std::string lines;
        for (char16_t c : characters) lines += corvane::utf16ToUtf8(std::u16string(1, c == 0 ? u' ' : c)) + "\n";
        char* converted = opencc_convert_utf8(handle_, lines.data(), lines.size());
        if (!converted) throw std::runtime_error(std::string("OpenCC failed: ") + opencc_error());
        std::string text(converted);
        opencc_convert_utf8_free(converted);
        std::vector<std::u16string> result;
        for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            result.push_back(corvane::utf8ToUtf16(text.substr(start, end - start)));
        if (result.size() != characters.size()) throw std::runtime_error("OpenCC changed the number of lines");
        return result;
    }

private:
    opencc_t handle_;
};

// For each position: the first candidate form the target code page holds.
std::vector<unsigned> mapPositions(int positions, Pair (*pairAt)(int), int from, int to,
                                   const std::vector<const Converter*>& converters) {
    std::vector<char16_t> characters;
    for (int i = 0; i < positions; ++i) characters.push_back(characterOf(pairAt(i), from));
    std::vector<std::vector<std::u16string>> candidates;
    for (const Converter* converter : converters) candidates.push_back(converter->convert(characters));
    std::vector<unsigned> codes(static_cast<std::size_t>(positions), 0);
    for (std::size_t i = 0; i < characters.size(); ++i) {
        if (characters[i] == 0) continue;
        for (const auto& forms : candidates)
            if ((codes[i] = codeOf(forms[i], to)) != 0) break;
        if (codes[i] == 0) codes[i] = codeOf(std::u16string(1, characters[i]), to);
    }
    return codes;
}

void writeSection(std::ostream& out, const char* name, const char* prefix, int positions, Pair (*pairAt)(int),
                  const std::vector<unsigned>& codes) {
    out << "[" << name << "]\r\n";
    char line[40];
    for (int i = 0; i < positions; ++i) {
        Pair pair = pairAt(i);
        std::snprintf(line, sizeof line, "%s%02X%02X=$%04X\r\n", prefix, pair.lead, pair.trail,
                      codes[static_cast<std::size_t>(i)]);
        out << line;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_language_table OUTPUT\n";
        return 2;
    }
    try {
        Converter toTraditionalTaiwan("s2tw.json"), toTraditional("s2t.json");
        Converter toSimplifiedTaiwan("tw2s.json"), toSimplified("t2s.json");
        std::vector<unsigned> big5 = mapPositions(kBig5Positions, big5PairAt, corvane::CP_BIG5, corvane::CP_GBK,
                                                  {&toSimplifiedTaiwan, &toSimplified});
        std::vector<unsigned> gb = mapPositions(kGbPositions, gbPairAt, corvane::CP_GBK, corvane::CP_BIG5,
                                                {&toTraditionalTaiwan, &toTraditional});
        std::string temporary = std::string(argv[1]) + ".part";
        {
            std::ofstream out(temporary, std::ios::binary);
            out << "[GB/BIG5 conversion table generated from OpenCC's dictionaries, do not edit]\r\n";
            writeSection(out, "BIG5", "BIG5", kBig5Positions, big5PairAt, big5);
            writeSection(out, "GB", "GB", kGbPositions, gbPairAt, gb);
            if (!out) throw std::runtime_error("cannot write " + temporary);
        }
        if (std::rename(temporary.c_str(), argv[1]) != 0)
            throw std::runtime_error(std::string("cannot write ") + argv[1]);
    } catch (const std::exception& error) {
        std::cerr << "make_language_table: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
