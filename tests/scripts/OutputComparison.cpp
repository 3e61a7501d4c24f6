/*
 * Compares the host's printed lines with a record's expected blocks, and reports the first
 * mismatch with its line number in the .test file. lineMatches trims trailing blanks on both sides
 * and splits the pattern at each "...". The first piece must be a prefix, the last a suffix, and
 * each inner piece must turn up in order in the text between them. firstDifference walks the
 * blocks with one output cursor: a single line is compared at the cursor, and an any-order group
 * is paired one-to-one with exactly as many following lines. Output left over after the last block
 * is itself a difference.
 */
#include "tests/scripts/OutputComparison.h"

#include <functional>
#include <string_view>

namespace corvane::test {

namespace {

constexpr std::string_view kAnyText = "...";

// Carriage returns count as blanks too, so output with CRLF endings still compares equal.
std::string_view withoutTrailingBlanks(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> piecesBetweenWildcards(std::string_view pattern) {
    std::vector<std::string_view> pieces;
    // For example "A...B...C" yields "A", "B", "C", and a bare "..." yields two empty pieces,
    // which match any text.
    for (std::size_t at = pattern.find(kAnyText); at != std::string_view::npos; at = pattern.find(kAnyText)) {
        pieces.push_back(pattern.substr(0, at));
        pattern.remove_prefix(at + kAnyText.size());
    }
    pieces.push_back(pattern);
    return pieces;
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string outputLine(const std::vector<std::string>& output, std::size_t index) {
    return quoted(output[index]) + " (output line " + std::to_string(index + 1) + ")";
}

// Pairs every expected line of a group with its own printed line
// (augmenting paths); the index of an expected line left over, or -1.
int unmatchedLineOfGroup(const std::vector<ExpectedLine>& expected, const std::vector<std::string>& output,
                         std::size_t first) {
    const std::size_t n = expected.size();
    // Indexed by the printed line's offset within the group; the group spans exactly n output
    // lines, so both sides have size n.
    std::vector<int> expectedOfPrinted(n, -1);
    // Tries each printed line the pattern matches that this search has not yet visited; it takes
    // the line if the line is free or if its current owner can be moved to another line.
    std::function<bool(std::size_t, std::vector<bool>&)> assign = [&](std::size_t e, std::vector<bool>& seen) {
        for (std::size_t p = 0; p < n; ++p) {
            if (seen[p] || !lineMatches(expected[e].pattern, output[first + p])) continue;
            seen[p] = true;
            if (expectedOfPrinted[p] < 0 || assign(static_cast<std::size_t>(expectedOfPrinted[p]), seen)) {
                expectedOfPrinted[p] = static_cast<int>(e);
                return true;
            }
        }
        return false;
    };
    for (std::size_t e = 0; e < n; ++e) {
        // Each expected line gets a fresh visited set; earlier pairings may be rearranged but are
        // never dropped.
        std::vector<bool> seen(n, false);
        if (!assign(e, seen)) return static_cast<int>(e);
    }
    return -1;
}

std::optional<Difference> compareLine(const ExpectedLine& expected, const std::vector<std::string>& output,
                                      std::size_t index) {
    if (index >= output.size())
        return Difference{expected.lineNumber, "expected " + quoted(expected.pattern) + ", but the output ended"};
    if (lineMatches(expected.pattern, output[index])) return std::nullopt;
    return Difference{expected.lineNumber,
                      "expected " + quoted(expected.pattern) + ", the host printed " + outputLine(output, index)};
}

std::optional<Difference> compareGroup(const ExpectedBlock& group, const std::vector<std::string>& output,
                                       std::size_t first) {
    const std::size_t n = group.lines.size();
    // first never exceeds the output size here, because every earlier block matched lines inside
    // the output.
    if (first + n > output.size())
        return Difference{group.lines.front().lineNumber, "expected " + std::to_string(n) +
                                                              " lines in any order, but the output ended after " +
                                                              std::to_string(output.size() - first)};
    int unmatched = unmatchedLineOfGroup(group.lines, output, first);
    if (unmatched < 0) return std::nullopt;
    const ExpectedLine& missing = group.lines[static_cast<std::size_t>(unmatched)];
    return Difference{missing.lineNumber, "expected " + quoted(missing.pattern) + " among output lines " +
                                              std::to_string(first + 1) + " to " + std::to_string(first + n) +
                                              ", none of them is left to match it"};
}

}  // namespace

bool lineMatches(const std::string& expected, const std::string& printed) {
    std::string_view text = withoutTrailingBlanks(printed);
    std::vector<std::string_view> pieces = piecesBetweenWildcards(withoutTrailingBlanks(expected));
    // A pattern without "..." has a single piece and must equal the whole text.
    if (pieces.size() == 1) return text == pieces.front();
    std::string_view head = pieces.front(), tail = pieces.back();
    // The length check keeps head and tail from sharing characters: "AB...BA" against "ABA" needs
    // four characters but has three.
    if (text.size() < head.size() + tail.size() || text.substr(0, head.size()) != head ||
        text.substr(text.size() - tail.size()) != tail)
        return false;
    std::string_view middle = text.substr(head.size(), text.size() - head.size() - tail.size());
    for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
        // The leftmost occurrence leaves the most room for the later pieces, so the greedy search
        // finds a match whenever one exists.
        std::size_t at = middle.find(pieces[i]);
        if (at == std::string_view::npos) return false;
        middle.remove_prefix(at + pieces[i].size());
    }
    return true;
}

std::optional<Difference> firstDifference(const ScriptTestRecord& record, const std::vector<std::string>& output) {
    std::size_t next = 0;
    for (const ExpectedBlock& block : record.expected) {
        std::optional<Difference> difference =
            block.anyOrder ? compareGroup(block, output, next) : compareLine(block.lines.front(), output, next);
        if (difference) return difference;
        // A group consumes as many output lines as it has patterns, whatever their order.
        next += block.lines.size();
    }
    // Extra output is reported at endLineNumber, the line after the record's last expected line.
    if (next < output.size())
        return Difference{record.endLineNumber, "the host printed more than expected: " + outputLine(output, next)};
    return std::nullopt;
}

}  // namespace corvane::test
