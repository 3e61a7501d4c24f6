#pragma once

#include <string>
#include <string_view>

#include "appserver/db/Database.h"

namespace corvane::appserver {

// Creates the schema and loads the demo data when the database is empty
// (no table CV_PROGRAMS yet). Returns true when it did so. The whole set-up
// is one transaction: a half-created database never remains. An existing
// database gets any table added since it was made, empty.
bool ensureSchema(Database& db);

// The schema's spelling of a table or column name given in any case
// (MB001, ActivePage, KeyValues); a name the schema does not hold comes back
// as given.
std::string schemaSpelling(std::string_view name);

// Fills MPSMB with `count` generated resources (R000001...) in one
// transaction; for benchmarks and load tests.
void addGeneratedResources(Database& db, int count, int firstNumber = 1);

}  // namespace corvane::appserver
