#pragma once

// Generated GBK texts the benchmarks share: mixed ASCII and Chinese as the
// module's data looks, Chinese only, and short cells cut from a text.

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace corvane::bench {

// A random GB2312 hanzi (lead B0..F7, trail A1..FE; D7FA..D7FE are
// unassigned) as GBK bytes.
inline void appendHanzi(std::string& out, std::mt19937& random) {
    unsigned lead = 0xB0 + random() % 0x48;
    unsigned trail = 0xA1 + random() % (lead == 0xD7 ? 0x59 : 0x5E);
    out.push_back(static_cast<char>(lead));
    out.push_back(static_cast<char>(trail));
}

inline std::string mixedText(std::size_t bytes) {
    std::mt19937 random(7);
    std::string text;
    text.reserve(bytes + 16);
    static const char* kWords[] = {"MB001 ", "resource ", "R0042 ", "capacity=12.5 ", "factory ", "\r\n"};
    while (text.size() < bytes) {
        if (random() % 2) text += kWords[random() % 6];
        else
            for (int n = 1 + random() % 6; n > 0; --n) appendHanzi(text, random);
    }
    text.resize(bytes & ~std::size_t{1});
    while (!text.empty() && static_cast<unsigned char>(text.back()) >= 0x80 &&
           (text.size() < 2 || static_cast<unsigned char>(text[text.size() - 2]) < 0x80))
        text.pop_back();  // do not end inside a character
    return text;
}

inline std::string hanziText(std::size_t bytes) {
    std::mt19937 random(11);
    std::string text;
    text.reserve(bytes);
    while (text.size() + 2 <= bytes) appendHanzi(text, random);
    return text;
}

// count cells of 8 to 31 bytes cut one after another from text (which must
// be longer than a cell), none ending inside a character.
inline std::vector<std::string> cutCells(const std::string& text, std::size_t count) {
    std::vector<std::string> cells;
    cells.reserve(count);
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t length = 8 + i % 24;
        if (at + length > text.size()) at = 0;
        std::string cell = text.substr(at, length);
        if (!cell.empty() && static_cast<unsigned char>(cell.back()) >= 0x80) cell.pop_back();
        cells.push_back(std::move(cell));
        at += length;
    }
    return cells;
}

}  // namespace corvane::bench
