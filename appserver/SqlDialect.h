#pragma once

// The module writes SQL in a SQL Server dialect. This is the one place that
// turns it into what the database engine runs:
//   "$$TABLE"            the company database qualifier: dropped
//   "db..TABLE"          a database-qualified name: the table alone
//   "SELECT TOP n ..."   becomes "SELECT ... LIMIT n" (also in sub-selects)
//   ISNULL( GETDATE() LEN(   become IFNULL( the local date-time LENGTH(
//   'a' + x + 'b'        texts joined with "+" become 'a' || x || 'b'
// Quoted texts and identifiers are never touched. The result is the
// server's own SQL, which SQLite runs as it stands and toPostgres() turns
// into PostgreSQL's.

#include <string>
#include <string_view>
#include <vector>

namespace corvane::appserver {

std::string translateSqlServerDialect(std::string_view sql);

// The server's SQL (SQLite's forms) as PostgreSQL runs it, with the same
// meaning:
//   ?NNN and ?              become $NNN (a bare ? takes the next number)
//   IFNULL( instr(          become COALESCE( strpos(
//   x IS ?  / IS NOT ?      become IS NOT DISTINCT FROM / IS DISTINCT FROM
//   LIKE                    becomes ILIKE (SQLite's LIKE ignores ASCII case)
//   datetime('now','localtime')  becomes the local time in the same text form
//   REAL (a declared type)  becomes DOUBLE PRECISION
//   "NAME" (quoted names)   lose their quotes, so they fold as the schema's
//                           unquoted names did
// `parameters` receives the highest parameter number used.
std::string toPostgres(std::string_view sql, int& parameters);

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
