/*
 * Parses an input mask into one position per shown character and uses it to format stored values,
 * check edited text and derive what to store. The constructor strips the optional trailing save
 * flag and blank character. It then turns the pattern into positions, each either a kind (a
 * pattern character) or a literal. format walks the positions while consuming stored characters,
 * accepts compares an edited text position by position, and stored drops literals when they are
 * not saved. Switch characters take no position, so indexes into an edited text line up with
 * positions_.
 */
#include "platform/db/EditMask.h"

#include <cctype>

namespace corvane::db {
namespace {

bool isMaskCharacter(char c) {
    switch (c) {
        case '0':
        case '9':
        case '#':
        case 'L':
        case 'l':
        case 'A':
        case 'a':
        case 'C':
        case 'c':
            return true;
        default:
            return false;
    }
}

// A blank typed into one of these kinds is refused by fits.
bool isRequired(char kind) { return kind == '0' || kind == 'L' || kind == 'A' || kind == 'C'; }

}  // namespace

EditMask::EditMask(std::string_view mask) {
    // The last two ';'-separated items are the save flag and the blank.
    std::string_view pattern = mask;
    // The blank item counts only when the last ';' has exactly one character after it: for
    // "99:99;1; " last is 7 and the size 9, so blank_ becomes ' ', and then "99:99;1" yields
    // saveLiterals_ true and the pattern "99:99".
    auto last = mask.rfind(';');
    if (last != std::string_view::npos && last + 2 == mask.size()) {
        blank_ = mask[last + 1];
        pattern = mask.substr(0, last);
        auto second = pattern.rfind(';');
        if (second != std::string_view::npos && second + 2 == pattern.size()) {
            saveLiterals_ = pattern[second + 1] != '0';
            pattern = pattern.substr(0, second);
        }
    } else if (last != std::string_view::npos && last + 2 == mask.size() + 1) {
        // A trailing ';' with nothing after it only ends the pattern; the default flag and blank
        // stay.
        pattern = mask.substr(0, last);
    }
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == '!' || c == '>' || c == '<') continue;
        // A backslash escapes the next character; a backslash at the very end has none to escape
        // and becomes a literal itself.
        if (c == '\\' && i + 1 < pattern.size()) {
            positions_.push_back({0, pattern[++i]});
        } else if (isMaskCharacter(c)) {
            positions_.push_back({c, 0});
        } else {
            positions_.push_back({0, c});
        }
    }
}

bool EditMask::fits(const Position& p, char c) const {
    // Both the blank character and a space count as untyped, and they fit only optional positions.
    bool blank = c == blank_ || c == ' ';
    if (blank) return !isRequired(p.kind);
    unsigned char u = static_cast<unsigned char>(c);
    switch (p.kind) {
        case '0':
        case '9':
            return std::isdigit(u) != 0;
        case '#':
            return std::isdigit(u) || c == '+' || c == '-';
        case 'L':
        case 'l':
            return std::isalpha(u) != 0;
        case 'A':
        case 'a':
            return std::isalnum(u) != 0;
        default:
            // 'C' and 'c' take any character.
            return true;
    }
}

std::string EditMask::format(std::string_view stored) const {
    std::string out;
    std::size_t next = 0;
    for (const Position& p : positions_) {
        if (p.kind == 0) {
            out += p.literal;
            // When literals are saved, the stored value contains them too, so a matching stored
            // character is skipped to stay aligned. With mask "99:99;0;_" and stored "1234" the
            // output is "12:34".
            if (saveLiterals_ && next < stored.size() && stored[next] == p.literal) ++next;
        } else {
            // Stored text shorter than the mask leaves blank_ in the remaining positions; extra
            // stored characters are dropped.
            out += next < stored.size() ? stored[next++] : blank_;
        }
    }
    return out;
}

bool EditMask::accepts(std::string_view text) const {
    // An empty text is a cleared field, and an empty mask checks nothing.
    if (text.empty() || positions_.empty()) return true;
    if (text.size() > positions_.size()) return false;
    for (std::size_t i = 0; i < positions_.size(); ++i) {
        const Position& p = positions_[i];
        // A shorter text is padded with blank_, so missing trailing positions fail when they are
        // required.
        char c = i < text.size() ? text[i] : blank_;
        if (p.kind == 0) {
            if (c != p.literal) return false;
        } else if (!fits(p, c)) {
            return false;
        }
    }
    return true;
}

std::string EditMask::stored(std::string_view text) const {
    if (saveLiterals_) return std::string(text);
    std::string out;
    // Text and positions share indexes, so with literals not saved the text "12:34" under "99:99"
    // stores "1234".
    for (std::size_t i = 0; i < positions_.size() && i < text.size(); ++i)
        if (positions_[i].kind != 0) out += text[i];
    return out;
}

}  // namespace corvane::db
