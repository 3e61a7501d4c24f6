// Key names of the script mode as the strokes the window's key routing takes.

#include "workcenter/KeyStroke.h"

#include <gtest/gtest.h>

#include "platform/ui/Control.h"

namespace corvane::workcenter {
namespace {

// Each name gives a key code, shift bits and a typed character. Enter and ESC carry the characters
// '\r' and 0x1b besides their key codes. A letter gives its upper-case key code and its lower-case
// character, as "a" and "Alt+x" show. "+" has no key code and is a character only. Names ignore
// case ("f12", "ctrl+shift+Tab"), and in "Ctrl++" the last plus is the key, not a separator.
TEST(KeyStroke, NamesBecomeKeyCodesShiftStatesAndCharacters) {
    struct Case {
        const char* name;
        int key;
        unsigned shift;
        char character;
    };
    const Case cases[] = {
        {"F1", ui::VK_F1, 0, 0},
        {"f12", ui::VK_F12, 0, 0},
        {"Enter", ui::VK_RETURN, 0, '\r'},
        {"ESC", ui::VK_ESCAPE, 0, '\x1b'},
        {"Tab", ui::VK_TAB, 0, 0},
        {"Shift+Tab", ui::VK_TAB, ui::ssShift, 0},
        {"Ctrl+Tab", ui::VK_TAB, ui::ssCtrl, 0},
        {"ctrl+shift+Tab", ui::VK_TAB, ui::ssCtrl | ui::ssShift, 0},
        {"PgUp", ui::VK_PRIOR, 0, 0},
        {"PgDn", ui::VK_NEXT, 0, 0},
        {"Home", ui::VK_HOME, 0, 0},
        {"End", ui::VK_END, 0, 0},
        {"Up", ui::VK_UP, 0, 0},
        {"Down", ui::VK_DOWN, 0, 0},
        {"a", 'A', 0, 'a'},
        {"7", '7', 0, '7'},
        {"Alt+x", 'X', ui::ssAlt, 'x'},
        {"+", 0, 0, '+'},  // a character without a key code of its own
        {"Ctrl++", 0, ui::ssCtrl, '+'},
    };
    for (const Case& c : cases) {
        std::optional<KeyStroke> stroke = parseKeyStroke(c.name);
        ASSERT_TRUE(stroke) << c.name;
        EXPECT_EQ(stroke->key, c.key) << c.name;
        EXPECT_EQ(stroke->shift, c.shift) << c.name;
        EXPECT_EQ(stroke->character, c.character) << c.name;
    }
}

// Refused: empty names, F numbers outside 1 to 12, trailing text after a name, two-letter names, a
// modifier with no key, an unknown modifier, and the DEL character.
TEST(KeyStroke, UnknownNamesAreRefused) {
    for (const char* name : {"", "F0", "F13", "F1x", "Enter2", "ab", "Shift+", "Hyper+A", "\x7f"})
        EXPECT_FALSE(parseKeyStroke(name)) << name;
}

}  // namespace
}  // namespace corvane::workcenter
