#pragma once

// Base-data permissions: a user marked limited (CV_USERS.BASELIMITED 'Y')
// may use only the rows of a table whose key texts are listed for them in
// CV_BASELIMITS; a table without entries for the user is not limited. A
// key text is the row's key values, each right-padded with blanks to its
// column's size (GBK bytes), joined by "-" (as the client builds it).
//
// The same limits apply wherever rows of a limited table reach the user:
// the rows the provider's key check counts (GetBaseLimitedRecs), the
// validator's checks and the lookup window's lists, so a limited user
// neither sees nor validates a row they may not use.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "appserver/db/Database.h"

namespace corvane::appserver {

class Session;

// How the key text of a table's rows is built.
class KeyTextFormat {
public:
    // The named key columns of the table (their sizes from the declared
    // types); no columns when the table is unknown.
    static KeyTextFormat of(Database& db, const std::string& table, const std::vector<std::string>& keys);
    // The table's primary key.
    static KeyTextFormat primaryKey(Database& db, const std::string& table);

    const std::vector<std::string>& columns() const { return columns_; }
    bool empty() const { return columns_.empty(); }
    // The key text of a row's key values (UTF-8), in column order.
    std::string textOf(const std::vector<Variant>& values) const;
    // The key values (UTF-8, trailing blanks removed) a key text stands
    // for; empty when the text does not fit the format.
    std::vector<std::string> valuesOf(std::string_view keyText) const;

private:
    std::vector<std::string> columns_;
    std::vector<int> sizes_;
};

class BaseDataLimits {
public:
    // The limits of the user; none for an unknown or unlimited user.
    static BaseDataLimits of(Database& db, std::string_view userId);
    // The user a session's requests are limited for.
    static std::string userOf(const Session& session);

    bool limits(std::string_view table) const;
    // The key texts the user may use of a limited table.
    const std::set<std::string>& allowedKeys(std::string_view table) const;

    // A statement of the server's own (a check code or a lookup list) that
    // reads only the rows the user may use of every limited table it names:
    // each such table is shadowed by a common table expression of its
    // allowed rows. params grows by the keys' values.
    std::string restrict(Database& db, std::string_view sql, std::vector<Variant>& params) const;

private:
    std::map<std::string, std::set<std::string>> allowed_;  // upper-case table -> key texts
};

}  // namespace corvane::appserver
