/*
 * Rewrites SQL text on SqlTokenizer's tokens, so quoted texts and names always stay whole.
 * translateSqlServerDialect works in two passes. The first drops qualifiers, renames functions and
 * joins texts into a new token list. The second moves each TOP n to a LIMIT at the end of its
 * select, tracked by parenthesis depth. toPostgres then maps that result token by token onto
 * PostgreSQL. checkWhereText and parseOrderBy check client fragments and return a reason text,
 * which is empty when the fragment is accepted.
 */
#include "appserver/SqlDialect.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <vector>

#include "appserver/SqlTokenizer.h"
#include "appserver/db/Database.h"
#include "platform/core/AsciiText.h"

namespace corvane::appserver {

namespace {

using Kind = SqlToken::Kind;

// Blanks and comments are skipped alike when looking for the next meaningful token.
bool isBlank(const SqlToken& t) { return t.kind == Kind::Space || t.kind == Kind::Comment; }
// Only digit-only Number tokens count, so a TOP with "1.5", "1e3" or a hex number is left as
// written.
bool isNumber(const SqlToken& t) {
    if (t.kind != Kind::Number) return false;
    for (char c : t.text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Returns the first index at or after i that is not blank, or t.size() when only blanks remain.
std::size_t nextSolid(const std::vector<SqlToken>& t, std::size_t i) {
    while (i < t.size() && isBlank(t[i])) ++i;
    return i;
}

bool isOperator(const std::vector<SqlToken>& t, std::size_t i, std::string_view op) {
    return i < t.size() && t[i].is(Kind::Operator, op);
}

// SQL Server function names and their SQLite equivalents (called with "(").
struct FunctionName {
    std::string_view from, to;
};
// Names are matched without case through SqlToken::is and written in the target's spelling, so
// isnull( becomes IFNULL(.
constexpr FunctionName kFunctions[] = {{"ISNULL", "IFNULL"}, {"LEN", "LENGTH"}, {"SUBSTRING", "substr"}};

// SQL Server joins texts with "+"; a "+" beside a quoted text is a join.
void joinTextsWithPlus(std::vector<SqlToken>& t) {
    // A "+" becomes "||" only when a String token sits directly beside it, blanks and comments
    // aside. In 'a' + x + 'b' both become "||", while in x + y + 'b' only the second does.
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (!t[i].is(Kind::Operator, "+")) continue;
        std::size_t before = i;
        while (before > 0 && isBlank(t[before - 1])) --before;
        bool textBefore = before > 0 && t[before - 1].kind == Kind::String;
        std::size_t after = nextSolid(t, i + 1);
        bool textAfter = after < t.size() && t[after].kind == Kind::String;
        if (textBefore || textAfter) t[i].text = "||";
    }
}

// Matches datetime ( 'now' , 'localtime' ) with blanks allowed in between. The word ignores case;
// the other tokens must match exactly. On success, end holds the index of the closing ")", so the
// caller can skip the whole call.
bool isDateTimeNow(const std::vector<SqlToken>& t, std::size_t i, std::size_t& end) {
    if (!t[i].is(Kind::Word, "datetime")) return false;
    std::size_t k = nextSolid(t, i + 1);
    const char* expected[] = {"(", "'now'", ",", "'localtime'", ")"};
    for (const char* e : expected) {
        if (k >= t.size() || t[k].text != e) return false;
        end = k;
        k = nextSolid(t, k + 1);
    }
    return true;
}

}  // namespace

constexpr int kMaxParameters = 32766;

std::string toPostgres(std::string_view sql, int& parameters) {
    std::vector<SqlToken> t = tokenizeSql(sql);
    std::string out;
    out.reserve(sql.size() + 16);
    parameters = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const SqlToken& tok = t[i];
        if (tok.kind == Kind::Parameter && tok.text[0] == '?') {
            // A bare ? takes one more than the highest number seen so far: "?2 = ? OR ?1" gives
            // $2, $3, $1 and parameters 3.
            int n = parameters + 1;
            if (tok.text.size() > 1) {
                const char* digits = tok.text.c_str() + 1;
                const char* end = tok.text.c_str() + tok.text.size();
                auto [stop, error] = std::from_chars(digits, end, n);
                // Trailing text, or a number too large for int, sets n to 0, which the range check
                // below refuses.
                if (error != std::errc() || stop != end) n = 0;
            }
            // As SQLite: a statement numbers its parameters from 1 to 32766.
            if (n < 1 || n > kMaxParameters)
                throw ESqlError("a statement may use the parameters ?1 to ?" + std::to_string(kMaxParameters) +
                                " only: " + tok.text);
            parameters = std::max(parameters, n);
            out += "$" + std::to_string(n);
            continue;
        }
        // Only double-quoted names lose their quotes. Backquoted and bracketed names pass through
        // as written.
        if (tok.kind == Kind::QuotedName && tok.text[0] == '"') {
            out += tok.text.substr(1, tok.text.size() - 2);
            continue;
        }
        if (tok.kind == Kind::Word) {
            // n is the next non-blank token, used to tell a function call such as "IFNULL (" from
            // a plain word.
            std::size_t n = nextSolid(t, i + 1);
            std::size_t end = 0;
            if (isDateTimeNow(t, i, end)) {
                out += "to_char(LOCALTIMESTAMP, 'YYYY-MM-DD HH24:MI:SS')";
                // Resumes after the closing ")", dropping the blanks and tokens inside the call.
                i = end;
                continue;
            }
            if (tok.is(Kind::Word, "IFNULL") && isOperator(t, n, "(")) {
                out += "COALESCE";
                continue;
            }
            if (tok.is(Kind::Word, "instr") && isOperator(t, n, "(")) {
                out += "strpos";
                continue;
            }
            // Every LIKE word outside quotes is rewritten, including the one in NOT LIKE.
            if (tok.is(Kind::Word, "LIKE")) {
                out += "ILIKE";
                continue;
            }
            if (tok.is(Kind::Word, "REAL")) {
                out += "DOUBLE PRECISION";
                continue;
            }
            if (tok.is(Kind::Word, "IS") && n < t.size()) {
                // IS ? and IS NOT ? compare with NULL equal to NULL.
                std::size_t m = t[n].is(Kind::Word, "NOT") ? nextSolid(t, n + 1) : n;
                if (m < t.size() && t[m].kind == Kind::Parameter) {
                    out += m == n ? "IS NOT DISTINCT FROM " : "IS DISTINCT FROM ";
                    // Set so that the loop's increment lands on the parameter. Blanks between NOT
                    // and the parameter are dropped, because the replacement text brings its own
                    // space.
                    i = m - 1;
                    continue;
                }
            }
        }
        // Every other token, blanks and comments included, is copied unchanged.
        out += tok.text;
    }
    return out;
}

std::string translateSqlServerDialect(std::string_view sql) {
    std::vector<SqlToken> t = tokenizeSql(sql);
    // Pass 1: qualifiers and functions.
    std::vector<SqlToken> out;
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        const SqlToken& tok = t[i];
        // "$$TABLE" tokenizes as one Parameter, because "$" also continues a name. It becomes the
        // Word TABLE only when the rest is a plain identifier.
        if (tok.kind == Kind::Parameter && tok.text.size() > 2 && tok.text.compare(0, 2, "$$") == 0 &&
            isIdentifier(std::string_view(tok.text).substr(2))) {
            out.push_back({Kind::Word, tok.text.substr(2)});  // "$$" before a table name
            continue;
        }
        if (tok.kind == Kind::Word && isOperator(t, i + 1, ".") && isOperator(t, i + 2, ".")) {
            // Together with the loop's increment, this skips db and both dots, leaving TABLE as
            // the next token.
            i += 2;  // db..TABLE
            continue;
        }
        // The i + 4 test makes sure a token follows the second dot. i += 3 plus the increment
        // skips "db . DBO ." and lands on that token; DBO matches without case.
        if (tok.kind == Kind::Word && i + 4 < t.size() && isOperator(t, i + 1, ".") && t[i + 2].is(Kind::Word, "DBO") &&
            isOperator(t, i + 3, ".")) {
            i += 3;  // db.dbo.TABLE
            continue;
        }
        if (tok.kind == Kind::Word) {
            std::size_t n = nextSolid(t, i + 1);
            // Renames and GETDATE() apply only to words followed by "(", with blanks allowed in
            // between.
            if (isOperator(t, n, "(")) {
                bool renamed = false;
                for (const FunctionName& f : kFunctions)
                    if (tok.is(Kind::Word, f.from)) {
                        out.push_back({Kind::Word, std::string(f.to)});
                        renamed = true;
                    }
                if (renamed) continue;
                std::size_t close = nextSolid(t, n + 1);
                // Only an empty argument list is replaced. The whole call is emitted as one Word
                // token, whose text toPostgres tokenizes anew and recognises as
                // datetime('now','localtime').
                if (tok.is(Kind::Word, "GETDATE") && isOperator(t, close, ")")) {
                    out.push_back({Kind::Word, "datetime('now','localtime')"});
                    i = close;
                    continue;
                }
            }
        }
        out.push_back(tok);
    }
    // Runs on the renamed tokens, so the GETDATE replacement counts as a Word and does not make a
    // "+" beside it a join.
    joinTextsWithPlus(out);
    // Pass 2: SELECT [DISTINCT] TOP n -> LIMIT n at the end of that select.
    struct PendingLimit {
        // depth is the parenthesis depth of the SELECT that had the TOP; count is the digit text
        // that followed TOP.
        int depth;
        std::string count;
    };
    std::vector<PendingLimit> pending;
    std::string result;
    int depth = 0;
    // Appends the LIMITs of the selects at depth d, the most recently pushed first, before the
    // token that ends them is written.
    auto flushAtDepth = [&](int d) {
        while (!pending.empty() && pending.back().depth == d) {
            result += " LIMIT " + pending.back().count;
            pending.pop_back();
        }
    };
    for (std::size_t i = 0; i < out.size(); ++i) {
        const SqlToken& tok = out[i];
        if (tok.is(Kind::Operator, "(")) ++depth;
        // A ")" ends the sub-select inside it, so that select's LIMIT goes in before the ")" is
        // written: (SELECT TOP 1 X FROM T) becomes (SELECT X FROM T LIMIT 1).
        if (tok.is(Kind::Operator, ")")) {
            flushAtDepth(depth);
            --depth;
        }
        // A ";" ends the statement at this depth, so its LIMIT comes before the separator.
        if (tok.is(Kind::Operator, ";")) flushAtDepth(depth);
        result += tok.text;
        if (tok.is(Kind::Word, "SELECT")) {
            std::size_t j = nextSolid(out, i + 1);
            std::size_t topAt = j;
            // DISTINCT or ALL may stand between SELECT and TOP; either is kept.
            if (j < out.size() && (out[j].is(Kind::Word, "DISTINCT") || out[j].is(Kind::Word, "ALL"))) {
                topAt = nextSolid(out, j + 1);
            }
            if (topAt < out.size() && out[topAt].is(Kind::Word, "TOP")) {
                std::size_t numAt = nextSolid(out, topAt + 1);
                bool paren = isOperator(out, numAt, "(");
                std::size_t valueAt = paren ? nextSolid(out, numAt + 1) : numAt;
                if (valueAt < out.size() && isNumber(out[valueAt])) {
                    std::size_t end = valueAt;
                    if (paren) {
                        end = nextSolid(out, valueAt + 1);
                        // "TOP (5" without its ")" is left as written: continue skips the rewrite,
                        // and the tokens are copied as they come.
                        if (!isOperator(out, end, ")")) continue;
                    }
                    pending.push_back({depth, out[valueAt].text});
                    // Keep what lay between SELECT and TOP (DISTINCT), drop "TOP n".
                    for (std::size_t k = i + 1; k < topAt; ++k) result += out[k].text;
                    i = end;
                    // Drops one space after "TOP n", so "SELECT TOP 5 A" becomes "SELECT A" with a
                    // single space.
                    if (i + 1 < out.size() && out[i + 1].kind == Kind::Space) ++i;
                }
            }
        }
    }
    // Trailing blanks stay before the LIMIT clause.
    std::size_t trimmed = result.find_last_not_of(" \t\r\n");
    // tail keeps the trailing white space after the LIMIT: "SELECT TOP 5 A FROM T\n" gives "SELECT
    // A FROM T LIMIT 5\n". An all-blank result is kept whole, with an empty tail.
    std::string tail = trimmed == std::string::npos ? "" : result.substr(trimmed + 1);
    if (trimmed != std::string::npos) result.erase(trimmed + 1);
    // LIMITs never flushed by ")" or ";" go at the end, the most recent first.
    while (!pending.empty()) {
        result += " LIMIT " + pending.back().count;
        pending.pop_back();
    }
    return result + tail;
}

// The first problem found is returned as the reason. The tokenizer has already marked unclosed
// quotes and refused characters as Illegal.
std::string checkWhereText(std::string_view where) {
    int depth = 0;
    for (const SqlToken& t : tokenizeSql(where)) {
        switch (t.kind) {
            case Kind::Illegal:
                if (t.text.find('\0') != std::string::npos) return "the condition holds a NUL character";
                // An Illegal token that starts with a quote, or with X from an unclosed X'..',
                // means a quote never closed. Others, such as "1x" or a lone ":", are reported as
                // a refused character.
                if (std::string_view("'\"`[xX").find(t.text[0]) != std::string_view::npos)
                    return "a quoted text in the condition is not closed";
                return "the condition holds a character SQL does not allow: " + t.text;
            case Kind::Comment:
                return "the condition may not hold a comment";
            case Kind::Parameter:
                return "the condition may not hold a parameter: " + t.text;
            case Kind::Operator:
                if (t.text == ";") return "the condition may not hold a statement separator";
                if (t.text == "(") ++depth;
                // depth may never drop below zero, so ") OR (" is refused even though its counts
                // balance.
                if (t.text == ")" && --depth < 0) return "the condition closes a parenthesis it did not open";
                break;
            default:
                break;
        }
    }
    if (depth != 0) return "the condition leaves a parenthesis open";
    return {};
}

bool isIdentifier(std::string_view name) {
    // The empty name and a leading digit are refused. A dot is refused too, so qualified names are
    // split before they reach this check.
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

std::string parseOrderBy(std::string_view orderBy, std::vector<OrderItem>& items) {
    items.clear();
    std::size_t start = 0;
    // The <= lets an empty list, or one ending in a comma, produce an empty item, which is
    // refused: "" and "A," both fail.
    while (start <= orderBy.size()) {
        std::size_t comma = orderBy.find(',', start);
        std::string_view item =
            orderBy.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        // Words split at any white space (line ends and tabs as well).
        std::vector<std::string_view> words;
        std::size_t i = 0;
        while (i < item.size()) {
            while (i < item.size() && std::isspace(static_cast<unsigned char>(item[i]))) ++i;
            std::size_t j = i;
            while (j < item.size() && !std::isspace(static_cast<unsigned char>(item[j]))) ++j;
            if (j > i) words.push_back(item.substr(i, j - i));
            i = j;
        }
        if (words.empty() || words.size() > 2) return "the sort order must list column names";
        std::string_view column = words[0];
        // Only the first dot splits. "T.A.B" leaves "A.B" as the column, which isIdentifier
        // refuses.
        std::size_t dot = column.find('.');
        bool ok = dot == std::string_view::npos
                      ? isIdentifier(column)
                      : isIdentifier(column.substr(0, dot)) && isIdentifier(column.substr(dot + 1));
        if (!ok) return "the sort order names an invalid column: " + std::string(column);
        // The table qualifier is checked but dropped: "T.Amount desc" gives the column "Amount",
        // descending.
        OrderItem parsed{std::string(dot == std::string_view::npos ? column : column.substr(dot + 1)), false};
        if (words.size() == 2) {
            std::string dir = upperAscii(words[1]);
            if (dir != "ASC" && dir != "DESC") return "the sort direction must be ASC or DESC";
            parsed.descending = dir == "DESC";
        }
        items.push_back(std::move(parsed));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return {};
}

std::string checkOrderByText(std::string_view orderBy) {
    std::vector<OrderItem> items;
    // The parsed items are discarded; only the verdict is returned.
    return parseOrderBy(orderBy, items);
}

}  // namespace corvane::appserver
