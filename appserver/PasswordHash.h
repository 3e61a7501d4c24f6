#pragma once

// Passwords are stored only as slow salted hashes (Argon2id, in libsodium's
// text form "$argon2id$v=19$m=...,t=...,p=...$salt$hash"). Verifying costs
// tens of milliseconds and tens of MiB by design; at most a few run at a
// time, so a flood of logins cannot exhaust the server's memory.

#include <string>
#include <string_view>

namespace corvane::appserver {

// A new hash of the password with a fresh salt. Raises std::runtime_error
// when the library cannot hash (out of memory).
std::string hashPassword(std::string_view password);

// True when the password matches the stored hash. A missing or malformed
// hash never matches, but costs the same time as a real check, so that a
// caller cannot tell unknown users from wrong passwords by the clock.
bool verifyPassword(std::string_view storedHash, std::string_view password);

}  // namespace corvane::appserver
