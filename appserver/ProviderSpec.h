#pragma once

// What a data-set provider serves, described once: the table its rows come
// from and its deltas go into, the key that finds a row again, the base
// SELECT a request's condition is added to, and whether clients may write.
// ProviderRegistry holds one description per provider name.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "appserver/db/Database.h"
#include "platform/core/Variant.h"

namespace corvane::appserver {

class Session;
class TableResolver;

struct ProviderSpec {
    std::string name{};                    // as clients name it ("pvdMain"); case does not matter
    std::string table{};                   // where its rows come from and its deltas go
    std::vector<std::string> keyFields{};  // the columns UPDATE and DELETE find a row by
    std::string select{};                  // the base SELECT; a request's condition is added to it
    bool readOnly = false;                 // every column read-only, deltas refused
    bool needsLogin = true;
    bool rowLimit = false;  // SetTopRow's limit applies to its queries
    // Views of the server's own rows (CV_...) made on the provider's read
    // connection by prepareViews; the select and the client's condition
    // read these and nothing else, so no condition reaches rows beyond them.
    std::vector<std::string> privateViews{};
    // Makes (or brings up to date) the views for the session; true when
    // what they show changed.
    std::function<bool(Database&, const Session&)> prepareViews{};
    // Values for the select's ?1, ?2, ..., taken from the session each time a query runs.
    std::function<std::vector<Variant>(const Session&)> parameters{};
    // How its deltas are stored; empty: a plain TableResolver.
    std::function<std::unique_ptr<TableResolver>(Session&, const ProviderSpec&)> resolver{};
};

}  // namespace corvane::appserver
