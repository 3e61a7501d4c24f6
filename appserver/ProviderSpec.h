#pragma once

// What a data-set provider serves, described once: the table its rows come
// from and its deltas go into, the key that finds a row again, the base
// SELECT a request's condition is added to, and whether clients may write.
// ProviderRegistry holds one description per provider name.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Variant.h"

namespace corvane::appserver {

class Session;

struct ProviderSpec {
    std::string name{};                    // as clients name it ("pvdMain"); case does not matter
    std::string table{};                   // where its rows come from and its deltas go
    std::vector<std::string> keyFields{};  // the columns UPDATE and DELETE find a row by
    std::string select{};                  // the base SELECT; a request's condition is added to it
    bool readOnly = false;                 // every column read-only, deltas refused
    bool needsLogin = true;
    bool rowLimit = false;                 // SetTopRow's limit applies to its queries
    std::vector<std::string> serverTables{};  // the server's own tables (CV_...) the select reads
    // Values for the select's ?1, ?2, ..., taken from the session each time a query runs.
    std::function<std::vector<Variant>(const Session&)> parameters{};
};

}  // namespace corvane::appserver
