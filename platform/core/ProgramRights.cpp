/*
 * Decodes a POWER_DATA text into a 64-bit element set and answers row-level rights from it. decode
 * starts from the fixed elements and sets one bit for each accepted flag character. ownerOf
 * classifies a row by its creator and group. rowElement then picks the element that grants a right
 * on that row. The mayEdit and mayDelete checks build on rowElement.
 */
#include "platform/core/ProgramRights.h"

#include <string>
#include <vector>

namespace corvane {

namespace {

// Sets bits first through last inclusive, so range(0, 14) is 0x7FFF. A range must stay within
// 0..63 because each bit is a shift of a 64-bit one.
std::uint64_t range(int first, int last) {
    std::uint64_t bits = 0;
    for (int e = first; e <= last; ++e) bits |= std::uint64_t{1} << e;
    return bits;
}

// Field n of the comma-separated text; empty when missing.
std::string_view field(std::string_view text, int n) {
    // For n = 0 the loop is skipped and the text up to the first comma is returned. A field past
    // the last comma comes back empty.
    std::size_t start = 0;
    for (int i = 0; i < n; ++i) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) return {};
        start = comma + 1;
    }
    std::size_t comma = text.find(',', start);
    return text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
}

// Character n (from 1) of a field, or 0.
char charAt(std::string_view f, std::size_t n) { return n >= 1 && n <= f.size() ? f[n - 1] : '\0'; }

// Each entry links an own-row element to its counterparts for group rows and for rows of other
// groups.
struct RowCounterpart {
    int own, group, other;
};
constexpr RowCounterpart kRowElements[] = {{38, 47, 54}, {39, 48, 55}, {40, 49, 56}, {41, 50, 57}, {45, 52, 59}};

bool quotedIn(std::string_view list, std::string_view group) {
    for (char quote : {'\'', '"'}) {
        std::string needle = quote + std::string(group) + quote;
        if (list.find(needle) != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace

ProgramRights ProgramRights::initial() { return ProgramRights(range(0, 14) | range(22, 59)); }

ProgramRights ProgramRights::decode(std::string_view powerData) {
    if (powerData.empty()) return ProgramRights(range(15, 29));
    ProgramRights r(range(0, 14));
    r.add(kQuery);
    auto yes = [](char c) { return c == 'Y'; };
    char f1 = charAt(field(powerData, 1), 1), f2 = charAt(field(powerData, 2), 1);
    // Only a field of exactly one character counts; "YY" or "Yes" leaves element 30 unset.
    if (field(powerData, 1).size() == 1 && (f1 == 'Y' || f1 == 'y')) r.add(30);
    if (field(powerData, 2).size() == 1 && (f2 == 'Y' || f2 == 'y')) r.add(kRowsByCreator);
    std::string_view f3 = field(powerData, 3);
    // Characters 2 through 6 of field 3 become elements 38 through 42 (edit, delete, 40, 41,
    // print).
    for (int c = 2; c <= 6; ++c)
        if (yes(charAt(f3, static_cast<std::size_t>(c)))) r.add(36 + c);
    if (charAt(f3, 7) == 'Y') r.add(32);
    if (charAt(f3, 7) == 'R') r.add(34);
    if (charAt(f3, 8) == 'Y') r.add(33);
    if (charAt(f3, 8) == 'R') r.add(35);
    if (yes(charAt(f3, 9))) r.add(kAdd);
    // Characters 10, 11 and 12 become elements 43, 44 and 45.
    for (int c = 10; c <= 12; ++c)
        if (yes(charAt(f3, static_cast<std::size_t>(c)))) r.add(33 + c);
    std::string_view f4 = field(powerData, 4), f5 = field(powerData, 5);
    // Character c of field 4 sets element 45 + c (46..52), and of field 5 sets 52 + c (53..59).
    for (int c = 1; c <= 7; ++c) {
        if (yes(charAt(f4, static_cast<std::size_t>(c)))) r.add(45 + c);
        if (yes(charAt(f5, static_cast<std::size_t>(c)))) r.add(52 + c);
    }
    return r;
}

bool ProgramRights::has(int element) const {
    return element >= 0 && element < kElements && (bits_ >> element & 1u) != 0;
}

void ProgramRights::add(int element) {
    if (element >= 0 && element < kElements) bits_ |= std::uint64_t{1} << element;
}

ProgramRights::RowOwner ProgramRights::ownerOf(std::string_view creator, std::string_view group,
                                               std::string_view userId, std::string_view groupList) {
    // A row with no recorded creator counts as the user's own.
    if (creator.empty() || creator == userId) return RowOwner::Own;
    return quotedIn(groupList, group) ? RowOwner::Group : RowOwner::Other;
}

int ProgramRights::rowElement(int ownElement, RowOwner owner) const {
    // Without element 31, group and other rows use the own-row element, so one bit decides the
    // right on every row.
    if (owner == RowOwner::Own || !has(kRowsByCreator)) return ownElement;
    for (const RowCounterpart& c : kRowElements)
        if (c.own == ownElement) return owner == RowOwner::Group ? c.group : c.other;
    // An element with no counterpart in kRowElements is returned unchanged whatever the owner.
    return ownElement;
}

bool ProgramRights::mayEditEveryRow() const {
    return mayEdit(RowOwner::Own) && mayEdit(RowOwner::Group) && mayEdit(RowOwner::Other);
}

bool ProgramRights::mayDeleteEveryRow() const {
    return mayDelete(RowOwner::Own) && mayDelete(RowOwner::Group) && mayDelete(RowOwner::Other);
}

}  // namespace corvane
