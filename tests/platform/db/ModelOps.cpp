/*
 * Turns the model test's steps between their word form and Op values, and draws random sequences
 * of them. kSpellings ties each OpKind to its word and to how many words follow it. parseOps
 * splits a script into steps on ';' and new lines and checks each against that table. It also
 * checks an open's condition and order names against kConditions and kOrders, so bad names fail
 * while the script is read. Op::text and scriptOf write the same form back, joined by "; ", so a
 * printed sequence can be read again by parseOps. Generator draws weighted steps from a seeded
 * mt19937_64, so one seed gives one sequence.
 */
#include "ModelOps.h"

#include <array>
#include <random>
#include <stdexcept>

namespace corvane::test::model {
namespace {

struct Spelling {
    OpKind kind;
    std::string_view word;
    std::size_t argCount;
};

// argCount is the number of words after the step's word; parseOps rejects a line with any other
// count. An OpKind with no entry here makes spellingOf throw when the op is printed.
constexpr std::array kSpellings{
    Spelling{OpKind::Open, "open", 3},
    Spelling{OpKind::Reopen, "reopen", 0},
    Spelling{OpKind::First, "first", 0},
    Spelling{OpKind::Last, "last", 0},
    Spelling{OpKind::Next, "next", 0},
    Spelling{OpKind::Prior, "prior", 0},
    Spelling{OpKind::MoveBy, "moveby", 1},
    Spelling{OpKind::RecNo, "recno", 1},
    Spelling{OpKind::Packet, "packet", 0},
    Spelling{OpKind::Locate, "locate", 1},
    Spelling{OpKind::Append, "append", 4},
    Spelling{OpKind::Insert, "insert", 4},
    Spelling{OpKind::Edit, "edit", 2},
    Spelling{OpKind::Post, "post", 0},
    Spelling{OpKind::Cancel, "cancel", 0},
    Spelling{OpKind::Delete, "delete", 0},
    Spelling{OpKind::Revert, "revert", 0},
    Spelling{OpKind::CancelUpdates, "cancelupdates", 0},
    Spelling{OpKind::Merge, "merge", 0},
    Spelling{OpKind::Apply, "apply", 2},
    Spelling{OpKind::Index, "index", 1},
    Spelling{OpKind::OtherEdit, "other-edit", 2},
    Spelling{OpKind::OtherTouch, "other-touch", 2},
    Spelling{OpKind::OtherDelete, "other-delete", 1},
    Spelling{OpKind::OtherInsert, "other-insert", 4},
};

// Linear search; logic_error when an OpKind has no entry in kSpellings.
const Spelling& spellingOf(OpKind kind) {
    for (const Spelling& s : kSpellings)
        if (s.kind == kind) return s;
    throw std::logic_error("an op without a spelling");
}

struct Named {
    std::string_view name;
    std::string_view text;
};

// The name is what scripts and the generator use; the text is what conditionText returns and
// openOn sends as the request's condition.
constexpr std::array kConditions{
    Named{"none", ""},
    Named{"All", "All"},
    Named{"nothing", "1=2"},
    Named{"F01", "MPSMB.MB003='F01'"},
    Named{"F02", "MPSMB.MB003='F02'"},
    Named{"F03cap10", "MPSMB.MB003='F03' and MPSMB.MB004=10"},
};

constexpr std::array kOrders{
    Named{"key", "MB001"},
    Named{"name", "MB002, MB001"},
    Named{"cap", "MB004, MB001"},
    Named{"capdesc", "MB004 DESC, MB001"},
};

// Throws invalid_argument naming the table and the unknown name, for example "unknown order
// 'size'".
template <std::size_t N>
std::string lookUp(const std::array<Named, N>& table, std::string_view name, const char* what) {
    for (const Named& n : table)
        if (n.name == name) return std::string(n.text);
    throw std::invalid_argument(std::string("unknown ") + what + " '" + std::string(name) + "'");
}

// Runs of spaces, tabs and carriage returns count as one separator, so " open  F01\tkey " gives
// {"open", "F01", "key"}; a blank line gives an empty vector.
std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < line.size()) {
        std::size_t start = line.find_first_not_of(" \t\r", pos);
        if (start == std::string_view::npos) break;
        std::size_t end = line.find_first_of(" \t\r", start);
        if (end == std::string_view::npos) end = line.size();
        out.emplace_back(line.substr(start, end - start));
        pos = end;
    }
    return out;
}

// Draws the steps of a sequence: what a person at a maintenance window and
// another user on the same table do, weighted towards the operations
// that move records in and out of the change log.
class Generator {
public:
    explicit Generator(std::uint64_t seed) : random_(seed) {}

    Op open() {
        // "F01" is listed twice, so it is drawn 2 times in 7. The packet is 7 rows with 80 percent
        // chance, else -1 for all rows.
        static constexpr std::array conditions{"none", "All", "nothing", "F01", "F01", "F02", "F03cap10"};
        static constexpr std::array orders{"key", "name", "cap", "capdesc"};
        return Op{OpKind::Open, {pick(conditions), pick(orders), chance(80) ? "7" : "-1"}};
    }

    Op next() {
        // roll is 0..99 and each band's width is its percent chance, e.g. Edit covers 42..51 (10
        // percent), Apply 77..84 (8 percent), and rolls 96..99 (4 percent) fall through to
        // OtherInsert.
        int roll = below(100);
        if (roll < 4) return open();
        if (roll < 6) return Op{OpKind::Reopen, {}};
        if (roll < 10) return Op{OpKind::Next, {}};
        if (roll < 13) return Op{OpKind::Prior, {}};
        if (roll < 15) return Op{OpKind::First, {}};
        if (roll < 17) return Op{OpKind::Last, {}};
        // below(17) is 0..16, so the step moves by -8..8.
        if (roll < 19) return Op{OpKind::MoveBy, {std::to_string(below(17) - 8)}};
        // A record number of 0..15.
        if (roll < 22) return Op{OpKind::RecNo, {std::to_string(below(16))}};
        if (roll < 24) return Op{OpKind::Packet, {}};
        if (roll < 30) return Op{OpKind::Locate, {anyKey()}};
        if (roll < 37) return newRecord(OpKind::Append);
        if (roll < 42) return newRecord(OpKind::Insert);
        if (roll < 52) return Op{OpKind::Edit, {name("e"), capacity()}};
        if (roll < 57) return Op{OpKind::Post, {}};
        if (roll < 60) return Op{OpKind::Cancel, {}};
        if (roll < 67) return Op{OpKind::Delete, {}};
        if (roll < 72) return Op{OpKind::Revert, {}};
        if (roll < 75) return Op{OpKind::CancelUpdates, {}};
        if (roll < 77) return Op{OpKind::Merge, {}};
        if (roll < 85) return apply();
        if (roll < 87) return Op{OpKind::Index, {chance(50) ? "on" : "off"}};
        if (roll < 92) return Op{OpKind::OtherEdit, {tableKey(), name("o")}};
        if (roll < 93) return Op{OpKind::OtherTouch, {tableKey(), name("t")}};
        if (roll < 96) return Op{OpKind::OtherDelete, {tableKey()}};
        Op insert = newRecord(OpKind::OtherInsert);
        return insert;
    }

private:
    // random_() modulo n, so the result is 0..n-1; n must be positive.
    int below(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }
    bool chance(int percent) { return below(100) < percent; }
    template <class Array>
    std::string pick(const Array& items) {
        return items[static_cast<std::size_t>(below(static_cast<int>(items.size())))];
    }
    // Keys of the table's first rows (the ones conditions and packets reach
    // most) and a few new ones.
    std::string tableKey() {
        char key[8];
        // 1 + below(15) gives R001..R015 in 70 percent of draws, else R001..R040; "R%03d" writes
        // at most four characters plus the terminator into the 8 bytes.
        std::snprintf(key, sizeof key, "R%03d", 1 + below(chance(70) ? 15 : 40));
        return key;
    }
    // N01..N06, keys of records that do not start in the table.
    std::string newKey() { return "N0" + std::to_string(1 + below(6)); }
    std::string anyKey() { return chance(70) ? tableKey() : newKey(); }
    // names_ only counts up, so every name one generator draws is distinct, e.g. e1, o2, n3.
    std::string name(const char* prefix) { return prefix + std::to_string(++names_); }
    // A capacity of 8..24.
    std::string capacity() { return std::to_string(8 + below(17)); }
    Op newRecord(OpKind kind) {
        static constexpr std::array factories{"F01", "F02", "F03"};
        std::string key = chance(70) ? newKey() : tableKey();
        // Arguments in the order append, insert and other-insert read them: KEY FACTORY CAP NAME.
        return Op{kind, {key, pick(factories), capacity(), name(kind == OpKind::OtherInsert ? "o" : "n")}};
    }
    Op apply() {
        static constexpr std::array actions{"skip", "cancel", "merge", "abort", "refresh", "correct"};
        std::string answers = pick(actions);
        // One to three answers joined by commas, e.g. "skip,merge".
        for (int n = below(3); n > 0; --n) answers += "," + pick(actions);
        return Op{OpKind::Apply, {chance(50) ? "0" : "-1", answers}};
    }

    std::mt19937_64 random_;
    int names_ = 0;
};

}  // namespace

// stoi throws invalid_argument or out_of_range on a word that is not a number; arg throws
// out_of_range past the last argument.
int Op::number(std::size_t i) const { return std::stoi(arg(i)); }

std::string Op::text() const {
    std::string out(spellingOf(kind).word);
    for (const std::string& a : args) out += " " + a;
    return out;
}

std::vector<Op> parseOps(std::string_view script) {
    std::vector<Op> ops;
    std::size_t pos = 0;
    // The <= lets the text after the last separator be read as a step; pos = end + 1 then passes
    // the size and ends the loop.
    while (pos <= script.size()) {
        std::size_t end = script.find_first_of(";\n", pos);
        if (end == std::string_view::npos) end = script.size();
        std::vector<std::string> w = words(script.substr(pos, end - pos));
        pos = end + 1;
        // Empty segments, such as those from ";;" or a trailing new line, are skipped.
        if (w.empty()) continue;
        const Spelling* spelling = nullptr;
        for (const Spelling& s : kSpellings)
            if (s.word == w[0]) spelling = &s;
        // Unknown words and wrong word counts both end here; the message counts the words after
        // the step's word.
        if (!spelling || w.size() != spelling->argCount + 1)
            throw std::invalid_argument("cannot read the step '" + w[0] + "' with " + std::to_string(w.size() - 1) +
                                        " words");
        ops.push_back(Op{spelling->kind, std::vector<std::string>(w.begin() + 1, w.end())});
        if (spelling->kind == OpKind::Open) {
            // Both lookups throw on an unknown name, so a bad open fails while the script is read
            // rather than during the run.
            conditionText(w[1]);
            orderText(w[2]);
        }
    }
    return ops;
}

std::string scriptOf(const std::vector<Op>& ops) {
    std::string out;
    for (const Op& op : ops) out += (out.empty() ? "" : "; ") + op.text();
    return out;
}

std::vector<Op> randomOps(std::uint64_t seed, int count) {
    Generator generator(seed);
    std::vector<Op> ops;
    // The open comes first only when count is positive; a count of zero or less gives an empty
    // sequence.
    if (count > 0) ops.push_back(generator.open());
    while (static_cast<int>(ops.size()) < count) ops.push_back(generator.next());
    return ops;
}

std::string conditionText(std::string_view name) { return lookUp(kConditions, name, "condition"); }
std::string orderText(std::string_view name) { return lookUp(kOrders, name, "order"); }

}  // namespace corvane::test::model
