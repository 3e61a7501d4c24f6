/*
 * Turns a script key name into a KeyStroke. parseKeyStroke first strips any number of modifier
 * prefixes and ORs their bits. It then tries the rest as one printable character, then as F1 to
 * F12, then against kNamedKeys, and the first match wins. The modifier bits go onto the stroke
 * only at the end, so every kind of key takes them alike.
 */
#include "workcenter/KeyStroke.h"

#include <cctype>
#include <string_view>

#include "platform/core/AsciiText.h"
#include "platform/ui/Control.h"

namespace corvane::workcenter {

namespace {

struct NamedKey {
    const char* name;
    int key;
    char character;
};

// character is what the key types into a control, or 0 for keys that type nothing.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", ui::VK_RETURN, '\r'}, {"Esc", ui::VK_ESCAPE, '\x1b'},   {"Tab", ui::VK_TAB, 0},
    {"Up", ui::VK_UP, 0},           {"Down", ui::VK_DOWN, 0},         {"Left", ui::VK_LEFT, 0},
    {"Right", ui::VK_RIGHT, 0},     {"PgUp", ui::VK_PRIOR, 0},        {"PgDn", ui::VK_NEXT, 0},
    {"Home", ui::VK_HOME, 0},       {"End", ui::VK_END, 0},           {"Insert", ui::VK_INSERT, 0},
    {"Delete", ui::VK_DELETE, 0},   {"Backspace", ui::VK_BACK, '\b'}, {"Space", ui::VK_SPACE, ' '},
};

// Takes a leading "Shift+", "Ctrl+" or "Alt+" off name; its bit, or 0.
unsigned takeModifier(std::string_view& name) {
    static constexpr std::pair<std::string_view, unsigned> kModifiers[] = {
        {"Shift+", ui::ssShift}, {"Ctrl+", ui::ssCtrl}, {"Alt+", ui::ssAlt}};
    for (auto [prefix, bit] : kModifiers)
        if (name.size() > prefix.size() && equalsIgnoringAsciiCase(name.substr(0, prefix.size()), prefix)) {
            name.remove_prefix(prefix.size());
            return bit;
        }
    return 0;
}

std::optional<KeyStroke> functionKey(std::string_view name) {
    // Two or three characters allow F1 to F99 by length, and the range test below then cuts this
    // to 12. "F05" passes as F5, and "F13" is refused.
    if (name.size() < 2 || name.size() > 3 || (name[0] != 'F' && name[0] != 'f')) return std::nullopt;
    int number = 0;
    for (char c : name.substr(1)) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        number = number * 10 + (c - '0');
    }
    if (number < 1 || number > 12) return std::nullopt;
    // F12 gives VK_F1 + 11, so this relies on the function key codes being consecutive.
    return KeyStroke{ui::VK_F1 + number - 1, 0, 0};
}

std::optional<KeyStroke> characterKey(std::string_view name) {
    if (name.size() != 1 || !std::isprint(static_cast<unsigned char>(name[0]))) return std::nullopt;
    const char c = name[0];
    // Letters and digits use their upper-case character as the key code ("a" gives key 'A' and
    // character 'a'). Other printable characters get key 0 and only type.
    const int key = std::isalnum(static_cast<unsigned char>(c)) ? std::toupper(static_cast<unsigned char>(c)) : 0;
    return KeyStroke{key, 0, c};
}

}  // namespace

std::optional<KeyStroke> parseKeyStroke(const std::string& text) {
    std::string_view name = text;
    unsigned shift = 0;
    // The loop repeats, so "Ctrl+Shift+Tab" sets both bits in either order, and a repeated prefix
    // just sets the same bit again.
    for (unsigned bit = takeModifier(name); bit != 0; bit = takeModifier(name)) shift |= bit;
    std::optional<KeyStroke> stroke = characterKey(name);
    if (!stroke) stroke = functionKey(name);
    for (const NamedKey& named : kNamedKeys)
        if (!stroke && equalsIgnoringAsciiCase(name, named.name)) stroke = KeyStroke{named.key, 0, named.character};
    if (stroke) stroke->shift = shift;
    return stroke;
}

const char* keyNamesHelp() {
    return "F1..F12, Enter, Esc, Tab, Up, Down, Left, Right, PgUp, PgDn, Home, End, Insert, Delete, Backspace, "
           "Space or one character, after Shift+, Ctrl+ or Alt+ as needed";
}

}  // namespace corvane::workcenter
