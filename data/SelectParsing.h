#pragma once

// What the base data module reads out of the program's SELECT statements
// (M11_SELECT and D11_SELECT of the login data): the columns beyond the
// first select item, and the JOIN part of the detail statement.

#include <string>
#include <string_view>

namespace corvane::data {

// The columns after the first comma and before the first FROM, upper
// case, " AS " made one blank ("CMSMB.MB002 MB003C"); "" without a comma.
std::string masterSelectColumns(std::string_view sql);

struct DetailSelect {
    std::string columns;     // the select list without its first item
    std::string joinClause;  // " LEFT JOIN ..." up to WHERE, as written; "" without a join
};
// The FROM that ends the select list is the first one outside parentheses.
DetailSelect parseDetailSelect(std::string_view sql);

}  // namespace corvane::data
