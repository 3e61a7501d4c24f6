#pragma once

// Where the server's database lives: an SQLite file (the default) or a
// PostgreSQL database (libpq connection settings without the password,
// which is kept apart so that it never reaches a log, an error text or a
// process's arguments).

#include <memory>
#include <string>

#include "appserver/db/Database.h"

namespace corvane::appserver {

struct DatabaseLocation {
    Engine engine = Engine::Sqlite;
    std::string path = "corvane.db";  // SQLite
    std::string conninfo;             // PostgreSQL: host, port, dbname, user
    std::string password;             // PostgreSQL; empty: libpq's password file

    // For logs: the file, or the database, host and port.
    std::string describe() const;
    std::unique_ptr<Database> open() const;
};

inline DatabaseLocation sqliteLocation(std::string path) {
    DatabaseLocation location;
    location.path = std::move(path);
    return location;
}

// The location the server profile's [DBE Setting] names when MainDBType is
// "POSTGRESQL": MainServerName as host[:port], MainDBName, MainUserName and
// the scrambled password. `scrambledPassword` is de-scrambled here.
DatabaseLocation postgresLocation(const std::string& server, const std::string& database, const std::string& user,
                                  const std::string& scrambledPassword);
// "dbname at host:port" of libpq settings, for logs and errors: nothing
// secret (no user, no password).
std::string postgresWhere(const std::string& conninfo);

}  // namespace corvane::appserver
