#pragma once

// The checks client SQL passes before it runs on PostgreSQL, beside the
// roles it runs under (a reader without any write right, a writer; neither
// with rights on the server's own tables nor on the functions that change
// the session, reach files or sleep). The text must be one statement of
// the kind the guard allows, without comments, parameters, prefixed
// strings or dollar quotes; every table it names must be one the guard
// lists (writes only where the guard allows them); every function it calls
// must be on an allow-list; the engine's catalogs stay out of reach.

#include <functional>
#include <string_view>

#include "appserver/db/Database.h"

namespace corvane::appserver {

// Raises ESqlError with the reason when the text may not run.
// `isRelation` tells whether a name (upper case) is a table or view of the
// database.
void checkPostgresClientSql(std::string_view sql, const StatementGuard& guard,
                            const std::function<bool(const std::string&)>& isRelation);

}  // namespace corvane::appserver
