#pragma once

// Key names of the script mode ("F5", "Enter", "Shift+Tab", "Ctrl+Tab",
// "a", ...) as the key codes, shift state and typed character the
// window's key routing takes.

#include <optional>
#include <string>

namespace corvane::workcenter {

struct KeyStroke {
    int key = 0;         // the virtual key code (0: none, the character only)
    unsigned shift = 0;  // ui::ShiftState bits
    char character = 0;  // what the key types (0: nothing)
};

// The stroke of a key name: any of "Shift+", "Ctrl+" and "Alt+" (in any
// case) before F1..F12, Enter, Esc, Tab, Up, Down, Left, Right, PgUp,
// PgDn, Home, End, Insert, Delete, Backspace, Space or one printable
// character. nullopt for anything else.
std::optional<KeyStroke> parseKeyStroke(const std::string& name);

// The key names parseKeyStroke knows, for messages.
const char* keyNamesHelp();

}  // namespace corvane::workcenter
