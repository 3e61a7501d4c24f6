#pragma once

// The module writes SQL in a SQL Server dialect. This is the one place that
// turns it into what the database engine runs:
//   "$$TABLE"            the company database qualifier: dropped
//   "db..TABLE"          a database-qualified name: the table alone
//   "SELECT TOP n ..."   becomes "SELECT ... LIMIT n" (also in sub-selects)
//   ISNULL( GETDATE() LEN(   become IFNULL( the local date-time LENGTH(
// Quoted texts and identifiers are never touched.

#include <string>
#include <string_view>
#include <vector>

namespace corvane::appserver {

std::string translateSqlServerDialect(std::string_view sql);

// Lexical checks of a client WHERE text before it is put inside the
// provider's statement, on the engine's own tokens: parentheses balanced
// and never closing what the text did not open, every quote closed, no
// statement separator, no comment, no parameter. Returns an empty text
// when acceptable, else the reason. (Which tables and functions the text
// may use is the authorizer's business.)
std::string checkWhereText(std::string_view where);

// An ORDER BY list: comma-separated column names (optionally qualified
// "TABLE.COLUMN"), each optionally followed by ASC or DESC. Returns an
// empty text when acceptable, else the reason.
std::string checkOrderByText(std::string_view orderBy);

// The same list parsed: each item's column (without its table) and
// direction. Returns an empty text when acceptable, else the reason.
struct OrderItem {
    std::string column;
    bool descending = false;
};
std::string parseOrderBy(std::string_view orderBy, std::vector<OrderItem>& items);

// A plain identifier (letters, digits, underscore, not starting with a digit).
bool isIdentifier(std::string_view name);

}  // namespace corvane::appserver
