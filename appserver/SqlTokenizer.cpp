/*
 * Splits SQL text into tokens whose texts together reproduce the input. Each branch of tokenizeSql
 * consumes at least one character, and take() records the exact span. Unterminated quotes and
 * characters the engine refuses become Illegal tokens rather than errors, leaving the verdict to
 * callers. commonTableNames then walks the non-blank tokens to collect WITH names.
 */
#include "appserver/SqlTokenizer.h"

#include <cctype>

#include "platform/core/AsciiText.h"

namespace corvane::appserver {

namespace {

using Kind = SqlToken::Kind;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Characters that may continue a name (SQLite: letters, digits, "_", "$"
// and every byte of a multi-byte character).
bool isNameChar(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    // Bytes at 0x80 or above count as name characters, so a UTF-8 name is never cut inside a
    // character.
    return std::isalnum(u) || c == '_' || c == '$' || u >= 0x80;
}

bool startsName(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    // Digits and "$" may continue a name but not start it: "1a" reaches the number branch and "$a"
    // the parameter branch.
    return std::isalpha(u) || c == '_' || u >= 0x80;
}

// The end of a quoted text or name starting at i (the quote); npos when
// the closing quote is missing. A doubled quote stands for the quote.
std::size_t endOfQuoted(std::string_view s, std::size_t i) {
    const char quote = s[i];
    for (std::size_t j = i + 1; j < s.size(); ++j) {
        if (s[j] != quote) continue;
        // For 'it''s', the doubled quote is stepped over and the scan returns the index just past
        // the final quote.
        if (j + 1 < s.size() && s[j + 1] == quote) {
            ++j;
            continue;
        }
        return j + 1;
    }
    return std::string_view::npos;
}

std::size_t endOfNumber(std::string_view s, std::size_t i) {
    std::size_t j = i;
    // A hex literal needs a hex digit after "0x". "0x" alone reads as the number "0" followed by a
    // name, which the caller turns into Illegal.
    if (s[j] == '0' && j + 2 < s.size() && (s[j + 1] == 'x' || s[j + 1] == 'X') &&
        std::isxdigit(static_cast<unsigned char>(s[j + 2]))) {
        j += 2;
        while (j < s.size() && std::isxdigit(static_cast<unsigned char>(s[j]))) ++j;
        return j;
    }
    while (j < s.size() && isDigit(s[j])) ++j;
    if (j < s.size() && s[j] == '.') {
        ++j;
        while (j < s.size() && isDigit(s[j])) ++j;
    }
    // An exponent is taken only when digits follow, so in "1e" the number ends after "1".
    if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
        std::size_t k = j + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        if (k < s.size() && isDigit(s[k])) {
            j = k;
            while (j < s.size() && isDigit(s[j])) ++j;
        }
    }
    return j;
}

// Operators of more than one character, longest first.
constexpr std::string_view kLongOperators[] = {"->>", "||", "<=", ">=", "<>", "!=", "==", "<<", ">>", "->"};
constexpr std::string_view kShortOperators = "()+-*/%,;.=<>&|~";

}  // namespace

bool SqlToken::is(Kind k, std::string_view t) const {
    if (kind != k) return false;
    // Words compare without ASCII case and every other kind exactly: the Word "select" matches
    // SELECT, but the String 'a' does not match 'A'.
    return k == Kind::Word ? upperAscii(text) == upperAscii(t) : text == t;
}

bool isSqlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

std::vector<SqlToken> tokenizeSql(std::string_view s) {
    std::vector<SqlToken> tokens;
    std::size_t i = 0;
    // Records s[i, end) as a token and moves i to end; each branch below calls it once per step.
    auto take = [&](Kind kind, std::size_t end) {
        tokens.push_back({kind, std::string(s.substr(i, end - i))});
        i = end;
    };
    while (i < s.size()) {
        const char c = s[i];
        const char next = i + 1 < s.size() ? s[i + 1] : '\0';
        if (isSqlSpace(c)) {
            std::size_t j = i;
            while (j < s.size() && isSqlSpace(s[j])) ++j;
            take(Kind::Space, j);
        } else if (c == '-' && next == '-') {
            std::size_t j = s.find('\n', i);
            // The line end is not part of the comment; it becomes the next Space token.
            take(Kind::Comment, j == std::string_view::npos ? s.size() : j);
        } else if (c == '/' && next == '*') {
            std::size_t j = s.find("*/", i + 2);
            take(Kind::Comment, j == std::string_view::npos ? s.size() : j + 2);
        } else if (c == '\'' || c == '"' || c == '`') {
            std::size_t end = endOfQuoted(s, i);
            if (end == std::string_view::npos) take(Kind::Illegal, s.size());
            else take(c == '\'' ? Kind::String : Kind::QuotedName, end);
        } else if (c == '[') {
            std::size_t end = s.find(']', i);
            if (end == std::string_view::npos) take(Kind::Illegal, s.size());
            else take(Kind::QuotedName, end + 1);
        } else if ((c == 'x' || c == 'X') && next == '\'') {
            std::size_t end = endOfQuoted(s, i + 1);
            if (end == std::string_view::npos) take(Kind::Illegal, s.size());
            else take(Kind::String, end);
        } else if (isDigit(c) || (c == '.' && isDigit(next))) {
            std::size_t end = endOfNumber(s, i);
            // Digits running into a name are no number for SQLite.
            if (end < s.size() && isNameChar(s[end])) {
                while (end < s.size() && isNameChar(s[end])) ++end;
                take(Kind::Illegal, end);
            } else {
                take(Kind::Number, end);
            }
        } else if (c == '?') {
            std::size_t j = i + 1;
            while (j < s.size() && isDigit(s[j])) ++j;
            // A "?" with no digits is a Parameter too.
            take(Kind::Parameter, j);
        } else if (c == ':' || c == '@' || c == '$') {
            std::size_t j = i + 1;
            // "::" pairs are consumed whole, so ":a::b" is one parameter, while a single ":" ends
            // it.
            while (j < s.size() && (isNameChar(s[j]) || (s[j] == ':' && j + 1 < s.size() && s[j + 1] == ':'))) {
                j += s[j] == ':' ? 2 : 1;
            }
            // A prefix with nothing after it, such as a lone "@", is Illegal.
            take(j > i + 1 ? Kind::Parameter : Kind::Illegal, j);
        } else if (startsName(c)) {
            std::size_t j = i;
            while (j < s.size() && isNameChar(s[j])) ++j;
            take(Kind::Word, j);
        } else {
            bool matched = false;
            for (std::string_view op : kLongOperators) {
                if (s.substr(i, op.size()) == op) {
                    take(Kind::Operator, i + op.size());
                    matched = true;
                    break;
                }
            }
            if (!matched)
                take(kShortOperators.find(c) != std::string_view::npos ? Kind::Operator : Kind::Illegal, i + 1);
        }
    }
    return tokens;
}

std::vector<std::string> commonTableNames(const std::vector<SqlToken>& tokens) {
    // Holds the indexes of tokens that are not blank, so at(k) steps over white space and
    // comments.
    std::vector<std::size_t> solid;  // tokens other than blanks and comments
    for (std::size_t i = 0; i < tokens.size(); ++i)
        if (tokens[i].kind != Kind::Space && tokens[i].kind != Kind::Comment) solid.push_back(i);
    auto at = [&](std::size_t k) -> const SqlToken* { return k < solid.size() ? &tokens[solid[k]] : nullptr; };
    // Returns the index just after the matching ")", or solid.size() if it never closes.
    auto skipParenthesis = [&](std::size_t k) {  // k at "(": the index after its ")"
        int depth = 0;
        for (; k < solid.size(); ++k) {
            if (at(k)->is(Kind::Operator, "(")) ++depth;
            if (at(k)->is(Kind::Operator, ")") && --depth == 0) return k + 1;
        }
        return k;
    };
    std::vector<std::string> names;
    for (std::size_t k = 0; k < solid.size(); ++k) {
        // Every WITH at any depth starts a list read as name [(columns)] AS [NOT] [MATERIALIZED]
        // (query), separated by commas. Reading stops at the first token out of that shape.
        if (!at(k)->is(Kind::Word, "WITH")) continue;
        std::size_t n = k + 1;
        if (at(n) && at(n)->is(Kind::Word, "RECURSIVE")) ++n;
        while (const SqlToken* name = at(n)) {
            if (name->kind != Kind::Word && name->kind != Kind::QuotedName) break;
            std::string text = name->text;
            // Drops the first and last character, which removes "..", `..` and [..] alike.
            if (name->kind == Kind::QuotedName) text = text.substr(1, text.size() - 2);
            names.push_back(upperAscii(text));
            ++n;
            if (at(n) && at(n)->is(Kind::Operator, "(")) n = skipParenthesis(n);  // column names
            if (!at(n) || !at(n)->is(Kind::Word, "AS")) break;
            ++n;
            while (at(n) && (at(n)->is(Kind::Word, "NOT") || at(n)->is(Kind::Word, "MATERIALIZED"))) ++n;
            if (!at(n) || !at(n)->is(Kind::Operator, "(")) break;
            n = skipParenthesis(n);
            if (!at(n) || !at(n)->is(Kind::Operator, ",")) break;
            ++n;
        }
    }
    return names;
}

}  // namespace corvane::appserver
