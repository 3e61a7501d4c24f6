/*
 * Checks a client's SQL text before PostgreSQL runs it and throws ESqlError at the first thing it
 * refuses. A first pass over the tokens drops spaces and refuses comments, non-numeric $
 * parameters, illegal characters, ';', names not in double quotes, and texts that are prefixed or
 * not in single quotes. The first word then fixes the statement's kind, and common table names are
 * checked against real relations and catalog prefixes. A second pass checks every name: write
 * words may stand only at the head, catalogs are refused, the write target must have the matching
 * right, other relations need read rights, and other calls must use allowed functions. The
 * caller's isRelation decides which names are tables or views.
 */
#include "appserver/db/PgClientGuard.h"

#include <algorithm>

#include "appserver/SqlTokenizer.h"
#include "platform/core/AsciiText.h"

namespace corvane::appserver {

namespace {

using Kind = SqlToken::Kind;

// Functions client SQL may call on PostgreSQL: the plain scalar and
// aggregate ones a condition needs and what the dialect translation writes.
constexpr std::string_view kAllowedFunctions[] = {
    "abs",     "avg",   "coalesce", "count",  "length", "lower",     "ltrim", "max",  "min",   "nullif",
    "replace", "round", "rtrim",    "strpos", "substr", "substring", "sum",   "trim", "upper", "to_char",
};

// Words a "(" may follow without being a call.
constexpr std::string_view kKeywords[] = {
    "ALL",    "AND",    "ANY",   "AS",     "BETWEEN", "BY",    "CASE",      "CAST",      "DISTINCT", "ELSE",
    "EXCEPT", "EXISTS", "FROM",  "HAVING", "ILIKE",   "IN",    "INTERSECT", "INTO",      "IS",       "JOIN",
    "LIKE",   "LIMIT",  "NOT",   "OFFSET", "ON",      "OR",    "RECURSIVE", "SELECT",    "SET",      "SOME",
    "THEN",   "UNION",  "USING", "VALUES", "WHEN",    "WHERE", "WITH",      "RETURNING", "OVER",     "FILTER",
};

// Keywords are compared in upper case and function names in lower case, the case each list is
// written in.
bool listed(std::string_view word, const std::string_view* begin, const std::string_view* end, bool upper) {
    std::string w = upper ? upperAscii(word) : lowerAscii(word);
    return std::find(begin, end, w) != end;
}

// The double quotes are stripped and the name upper-cased, so "orders" and ORDERS find the same
// rights entry.
std::string unquoted(const SqlToken& t) {
    if (t.kind == Kind::QuotedName) return upperAscii(t.text.substr(1, t.text.size() - 2));
    return upperAscii(t.text);
}

[[noreturn]] void refuse(const std::string& why) { throw ESqlError(why); }

}  // namespace

void checkPostgresClientSql(std::string_view sql, const StatementGuard& guard,
                            const std::function<bool(const std::string&)>& isRelation) {
    if (sql.find('\0') != std::string_view::npos) refuse("statement holds a NUL character");
    std::vector<SqlToken> all = tokenizeSql(sql);
    std::vector<SqlToken> t;
    for (std::size_t k = 0; k < all.size(); ++k) {
        const SqlToken& tok = all[k];
        // Cases that call refuse need no break, because refuse always throws.
        switch (tok.kind) {
            case Kind::Space:
                continue;
            case Kind::Comment:
                refuse("the statement may not hold a comment");
            case Kind::Parameter:
                // $1, $2 ... are the server's own placeholders; anything else
                // ($name, $tag$ quotes, :name) the client wrote.
                if (tok.text.size() < 2 || tok.text[0] != '$' ||
                    tok.text.find_first_not_of("0123456789", 1) != std::string::npos)
                    refuse("the statement may not hold a parameter or a dollar quote: " + tok.text);
                break;
            case Kind::Illegal:
                refuse("the statement holds a character SQL does not allow: " + tok.text);
            case Kind::Operator:
                if (tok.text == ";") refuse("only one statement is allowed");
                break;
            case Kind::QuotedName:
                if (tok.text[0] != '"') refuse("names are quoted with \" only");
                break;
            case Kind::String:
                if (tok.text[0] != '\'') refuse("a text must be written in single quotes");
                // all still holds the Space tokens, so only a word directly touching the quote, as
                // in E'...', counts as a prefix.
                if (k > 0 && all[k - 1].kind == Kind::Word)
                    refuse("a text may not carry a prefix (" + all[k - 1].text + "'...')");
                break;
            default:
                break;
        }
        t.push_back(tok);
    }
    // This is reached when the statement held only spaces.
    if (t.empty()) refuse("empty statement");
    const std::string first = upperAscii(t[0].text);
    const bool write = first == "INSERT" || first == "UPDATE" || first == "DELETE";
    // A read may start with WITH; a write inside that WITH is refused later by the write-word
    // check.
    if (guard.use == StatementUse::ClientRead && first != "SELECT" && first != "WITH")
        refuse("only a SELECT statement is allowed here");
    if (!write && first != "SELECT" && first != "WITH") refuse("statement kind not allowed: " + t[0].text);

    std::vector<std::string> commonTables = commonTableNames(all);
    // Common table names skip the rights checks below, so a name that also names a real relation
    // would reach that table without rights.
    for (const std::string& name : commonTables)
        if (isRelation(name) || name.rfind("PG_", 0) == 0 || name.rfind("SQLITE_", 0) == 0)
            refuse("a common table may not be named " + name);

    // The table a write changes: the name after INSERT INTO / UPDATE / DELETE FROM.
    std::size_t target = first == "UPDATE" ? 1 : (first == "INSERT" || first == "DELETE") ? 2 : t.size();
    for (std::size_t i = 0; i < t.size(); ++i) {
        const SqlToken& tok = t[i];
        if (tok.kind != Kind::Word && tok.kind != Kind::QuotedName) continue;
        const std::string name = unquoted(tok);
        // A write changes one table, its own: these words stand only at
        // its head (a write inside WITH, SELECT ... INTO or ON CONFLICT DO
        // UPDATE would pass by the rights checked on the target).
        const bool writeWord = name == "INSERT" || name == "UPDATE" || name == "DELETE" || name == "INTO";
        const bool head = write && (i == 0 || (i == 1 && name == "INTO" && first == "INSERT"));
        // Only unquoted words count here; a quoted "UPDATE" is just a name.
        if (tok.kind == Kind::Word && writeWord && !head)
            refuse(guard.use == StatementUse::ClientRead ? "only reading statements are allowed here"
                                                         : "a statement may change one table only, named at its head");
        // Quoted names are checked too, and so are calls, so pg_ functions are refused here.
        if (name.rfind("PG_", 0) == 0 || name == "INFORMATION_SCHEMA" || name == "PUBLIC")
            refuse("the engine's catalogs are not accessible: " + tok.text);
        const bool call = i + 1 < t.size() && t[i + 1].is(Kind::Operator, "(");
        // A name after "." is a column or member, so it is never looked up as a relation or
        // skipped as a keyword.
        const bool qualifiedMember = i > 0 && t[i - 1].is(Kind::Operator, ".");
        if (std::find(commonTables.begin(), commonTables.end(), name) != commonTables.end()) continue;
        if (!qualifiedMember && isRelation(name)) {
            const TableRights* rights = guard.rightsOn(name);
            if (i == target) {
                // Missing rights (null) mean the write is not allowed.
                bool allowed = rights && (first == "INSERT"   ? rights->insert
                                          : first == "UPDATE" ? rights->update
                                                              : rights->remove);
                if (!allowed) {
                    const char* what = first == "INSERT" ? "add rows to" : first == "UPDATE" ? "change" : "delete from";
                    refuse(std::string("the session may not ") + what + " table " + name);
                }
            } else if (!rights || !rights->read) {
                refuse("table " + name + " is not accessible here");
            }
            continue;
        }
        // A write target that is not a known relation is refused.
        if (i == target) refuse("table " + name + " is not accessible here");
        // Other names without a following "(" are columns, aliases or keywords and pass.
        if (!call) continue;
        // A keyword before "(" (such as IN, EXISTS or VALUES) opens a list or subquery, not a
        // call.
        if (tok.kind == Kind::Word && !qualifiedMember &&
            listed(name, std::begin(kKeywords), std::end(kKeywords), true))
            continue;
        // Any other name before "(" is a call and must be on the allow-list: upper( passes, now(
        // is refused.
        if (!listed(name, std::begin(kAllowedFunctions), std::end(kAllowedFunctions), false))
            refuse("function " + lowerAscii(name) + " is not allowed");
    }
}

}  // namespace corvane::appserver
