#pragma once

// SQL text split into tokens by the rules SQLite's own tokenizer follows,
// so that every check of client text sees the statement exactly as the
// engine will: the four quoting forms ('text', "name", `name`, [name]) with
// their doubled-quote escapes, line comments (--) and block comments,
// parameters (?1 :a @a $a) and the engine's white space. Joining the
// tokens' texts gives the input back unchanged.

#include <string>
#include <string_view>
#include <vector>

namespace corvane::appserver {

struct SqlToken {
    enum class Kind {
        Space,       // blanks, tabs, line ends, form feeds
        Comment,     // -- to the line end, or /* ... */ (possibly unterminated)
        String,      // 'text' (also X'..' blobs)
        QuotedName,  // "name", `name` or [name]
        Word,        // a name or keyword
        Number,
        Parameter,  // ?, ?NNN, :name, @name, $name
        Operator,   // punctuation, one token per operator (;  (  )  ||  <=  ...)
        Illegal,    // an unterminated quote or a character SQLite refuses
    };
    Kind kind;
    std::string text;

    bool is(Kind k, std::string_view t) const;  // kind and text (words compared without case)
};

std::vector<SqlToken> tokenizeSql(std::string_view sql);

// The names a statement gives its common table expressions (WITH name AS
// (...), at any depth), unquoted, in upper case.
std::vector<std::string> commonTableNames(const std::vector<SqlToken>& tokens);

// SQLite's white space: blank, tab, line feed, form feed, carriage return.
bool isSqlSpace(char c);

}  // namespace corvane::appserver
