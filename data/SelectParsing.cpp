/*
 * Reads two parts out of SELECT text by searching an upper-case copy: masterSelectColumns takes
 * the select list after its first comma, and parseDetailSelect does the same and also cuts out the
 * JOIN part from the caller's own text.
 */
#include "data/SelectParsing.h"

#include "config/LibStrs.h"
#include "platform/db/GbkText.h"

namespace corvane::data {

using db::upperGbk;

using config::ReplaceStr;
using config::TrimStr;

namespace {

std::string withoutAs(std::string_view text) { return TrimStr(ReplaceStr(TrimStr(text), " AS ", " ", false)); }

// The position of the first FROM outside parentheses; the first anywhere
// when every one is inside.
std::size_t outerFrom(std::string_view upper) {
    // Each "(" raises the depth and each ")" lowers it, so a FROM inside a subquery of the select
    // list is passed over.
    int depth = 0;
    for (std::size_t i = 0; i < upper.size(); ++i) {
        if (upper[i] == '(') ++depth;
        else if (upper[i] == ')') --depth;
        else if (depth == 0 && upper.compare(i, 4, "FROM") == 0) return i;
    }
    return upper.find("FROM");
}

}  // namespace

std::string masterSelectColumns(std::string_view sql) {
    std::string upper = upperGbk(sql);
    std::size_t comma = upper.find(',');
    if (comma == std::string::npos) return {};
    std::string rest = upper.substr(comma + 1);
    // The first FROM after the first comma ends the list, whether it is inside parentheses or not.
    // For example, "SELECT A.MB001, CMSMB.MB002 AS MB003C FROM CMSMB" gives "CMSMB.MB002 MB003C".
    return withoutAs(rest.substr(0, rest.find("FROM")));
}

DetailSelect parseDetailSelect(std::string_view sql) {
    DetailSelect result;
    std::string upper = upperGbk(sql);
    std::size_t from = outerFrom(upper);
    std::string list = withoutAs(upper.substr(0, from));
    std::size_t comma = list.find(',');
    result.columns = comma == std::string::npos ? std::string() : TrimStr(list.substr(comma + 1));
    if (from == std::string::npos) return result;
    std::size_t join = std::string::npos;
    // The earliest LEFT, RIGHT or INNER after the FROM keyword starts the join; if none is found,
    // joinClause stays empty.
    for (const char* keyword : {"LEFT", "RIGHT", "INNER"}) join = std::min(join, upper.find(keyword, from + 4));
    if (join == std::string::npos) return result;
    std::size_t where = upper.find("WHERE", join);
    // Positions found in the upper-case copy are used to cut the caller's text, so the join keeps
    // its written case. Without a WHERE, the join runs to the end.
    std::string_view clause = sql.substr(join, where == std::string::npos ? std::string_view::npos : where - join);
    result.joinClause = " " + TrimStr(clause);
    return result;
}

}  // namespace corvane::data
