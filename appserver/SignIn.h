#pragma once

// The checks behind a connection's sign-in: a login (user, password,
// company) against the stored password hash, and whether the holder of a
// ticket may still work (the user still enabled, the company still there).

#include <optional>
#include <string>

#include "appserver/Session.h"
#include "appserver/db/Database.h"

namespace corvane::appserver {

// The identity when the user exists, is enabled, has a password and gave
// it, and the company exists; nothing otherwise (the caller tells the
// client no more than that).
std::optional<Identity> checkLogin(Database& db, const std::string& userId, const std::string& password,
                                   const std::string& companyId);

bool mayStillWork(Database& db, const Identity& identity);

}  // namespace corvane::appserver
