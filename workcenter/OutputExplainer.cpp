/*
 * Adds plain words to EVENT and STATE output lines. explainedLine takes the code after the first
 * word, looks it up in the event or state table, and inserts its meaning after the code. A STATE
 * line also gets its remaining words listed as buttons. Unknown codes and other lines come back
 * unchanged.
 */
#include "workcenter/OutputExplainer.h"

#include <string_view>

namespace corvane::workcenter {

namespace {

struct Meaning {
    std::string_view code;
    std::string_view text;
};

constexpr Meaning kEvents[] = {
    {"256", "window created (the program passed the version check)"},
    {"272", "window shown"},
    {"288", "window hidden"},
    {"304", "window destroyed (its result is set)"},
    {"320", "window asked to close"},
};

constexpr Meaning kStates[] = {
    {"0", "browsing"},
    {"1", "changing a record"},
    {"2", "adding a record"},
};

// A linear search; an empty view means the code is unknown.
std::string_view meaningOf(std::string_view code, const auto& table) {
    for (const Meaning& m : table)
        if (m.code == code) return m.text;
    return {};
}

}  // namespace

std::string explainedLine(const std::string& line) {
    const bool event = line.rfind("EVENT ", 0) == 0;
    const bool state = line.rfind("STATE ", 0) == 0;
    if (!event && !state) return line;
    // The prefix test guarantees the first space follows the word. The code then runs to the next
    // space or to the line end.
    const std::size_t codeStart = line.find(' ') + 1;
    const std::size_t codeEnd = std::min(line.find(' ', codeStart), line.size());
    const std::string_view code = std::string_view(line).substr(codeStart, codeEnd - codeStart);
    const std::string_view meaning = event ? meaningOf(code, kEvents) : meaningOf(code, kStates);
    if (meaning.empty()) return line;
    std::string explained = line.substr(0, codeEnd) + " " + std::string(meaning);
    if (state) {
        // For "STATE 2 btnOK btnCancel" the code is "2" and the buttons are "btnOK btnCancel",
        // giving "STATE 2 adding a record; can press: btnOK btnCancel".
        const std::string buttons = codeEnd < line.size() ? line.substr(codeEnd + 1) : std::string();
        explained += buttons.empty() ? "; no tool-bar button can be pressed" : "; can press: " + buttons;
    }
    return explained;
}

}  // namespace corvane::workcenter
