#pragma once

// A user's rights on a program, decoded from the "POWER_DATA" text of the
// login: a set of 64 elements. The client decodes it to enable its tool
// bar and fields, the server to enforce the same rights on every change;
// both use this one decoding.
//
// POWER_DATA holds comma-separated fields; characters count from 1 and
// compare exactly ("y" counts only in fields 1 and 2):
//   field 1 "Y"/"y"           30
//   field 2 "Y"/"y"           31 rights depend on the row's creator
//   field 3 chars 2..6 "Y"    38 edit, 39 delete, 40, 41, 42 print
//           char 7 "Y" / "R"  32 / 34;  char 8 "Y" / "R"  33 / 35
//           char 9 "Y"        36 add;   chars 10..12 "Y"  43, 44, 45
//   field 4 chars 1..7 "Y"    46..52 (rows of the user's groups)
//   field 5 chars 1..7 "Y"    53..59 (rows of other groups)
// Elements 0..14 and 37 (query) come with every decoded text.

#include <cstdint>
#include <string_view>

namespace corvane {

class ProgramRights {
public:
    static constexpr int kElements = 64;
    enum Element : int {
        kRowsByCreator = 31,
        kAdd = 36,
        kQuery = 37,
        kEdit = 38,
        kDelete = 39,
        kPrint = 42,
    };

    // Whose row a record is, seen from the user.
    enum class RowOwner { Own, Group, Other };

    ProgramRights() = default;
    explicit ProgramRights(std::uint64_t bits) : bits_(bits) {}

    // What a form holds before its login: elements 0..14 and 22..59.
    static ProgramRights initial();
    // The decoded rights. An empty POWER_DATA means the user has no rights
    // data for the program: elements 15..29 only.
    static ProgramRights decode(std::string_view powerData);

    bool has(int element) const;
    void add(int element);
    std::uint64_t bits() const { return bits_; }
    friend bool operator==(ProgramRights, ProgramRights) = default;

    // A row whose creator is empty or the user is the user's own; else it
    // belongs to one of the user's groups when its group, in single or
    // double quotes, occurs in the group list.
    static RowOwner ownerOf(std::string_view creator, std::string_view group, std::string_view userId,
                            std::string_view groupList);
    // The element that grants a row-level right (38, 39, 40, 41 or 45) on a
    // row: itself for the user's own rows and whenever the rights do not
    // depend on the creator, else its counterpart for group rows (47, 48,
    // 49, 50, 52) or rows of other groups (54, 55, 56, 57, 59).
    int rowElement(int ownElement, RowOwner owner) const;

    bool mayAdd() const { return has(kAdd); }
    bool mayEdit(RowOwner owner) const { return has(rowElement(kEdit, owner)); }
    bool mayDelete(RowOwner owner) const { return has(rowElement(kDelete, owner)); }
    // Whatever the row: the right on every row there may be.
    bool mayEditEveryRow() const;
    bool mayDeleteEveryRow() const;

private:
    std::uint64_t bits_ = 0;
};

}  // namespace corvane
