/*
 * Builds and describes the server's database location. postgresLocation turns profile settings
 * into a libpq conninfo string and keeps the de-scrambled password apart from it. describe uses
 * postgresWhere to parse that conninfo back into dbname, host and port for logs, and open passes
 * the path, or the conninfo and password, to the engine's open function.
 */
#include "appserver/db/DatabaseLocation.h"

#include <libpq-fe.h>

#include <cstring>
#include <stdexcept>

#include "config/LibSys.h"

namespace corvane::appserver {

using config::DecodeSQLSa;
using config::kPasswordErrorMarker;

namespace {

// A value in libpq's key=value form: quoted, with \ and ' escaped.
std::string conninfoValue(const std::string& value) {
    // Each value is quoted so that spaces or '=' inside it cannot split the key=value list; for
    // example, O'Neil becomes 'O\'Neil'.
    std::string out = "'";
    for (char c : value) {
        if (c == '\\' || c == '\'') out += '\\';
        out += c;
    }
    return out + "'";
}

}  // namespace

std::string postgresWhere(const std::string& conninfo) {
    std::string host, port, dbname;
    char* error = nullptr;
    // If libpq cannot parse the text, no options are returned, and the defaults below describe the
    // location instead of failing.
    if (PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error)) {
        for (PQconninfoOption* o = options; o->keyword; ++o) {
            if (!o->val) continue;
            if (std::strcmp(o->keyword, "host") == 0) host = o->val;
            if (std::strcmp(o->keyword, "port") == 0) port = o->val;
            if (std::strcmp(o->keyword, "dbname") == 0) dbname = o->val;
        }
        PQconninfoFree(options);
    }
    // Only host, port and dbname are read; a parse error text is freed and not reported.
    PQfreemem(error);
    // Without a host libpq takes the local socket.
    return (dbname.empty() ? std::string("(default)") : dbname) + " at " +
           (host.empty() ? std::string("the local socket") : host) + ":" + (port.empty() ? "5432" : port);
}

std::string DatabaseLocation::describe() const {
    if (engine == Engine::Sqlite) return path;
    return "PostgreSQL " + postgresWhere(conninfo);
}

std::unique_ptr<Database> DatabaseLocation::open() const {
    if (engine == Engine::Sqlite) return openSqlite(path);
    return openPostgres(conninfo, password);
}

DatabaseLocation postgresLocation(const std::string& server, const std::string& database, const std::string& user,
                                  const std::string& scrambledPassword) {
    DatabaseLocation location;
    location.engine = Engine::Postgres;
    std::string host = server, port;
    // host:port, but an IPv6 address alone holds colons too.
    if (std::size_t colon = server.rfind(':'); colon != std::string::npos && server.find(':') == colon) {
        host = server.substr(0, colon);
        port = server.substr(colon + 1);
    }
    if (!host.empty()) location.conninfo += "host=" + conninfoValue(host) + " ";
    if (!port.empty()) location.conninfo += "port=" + conninfoValue(port) + " ";
    if (!database.empty()) location.conninfo += "dbname=" + conninfoValue(database) + " ";
    if (!user.empty()) location.conninfo += "user=" + conninfoValue(user);
    // An empty password leaves location.password empty, and libpq then falls back to its password
    // file.
    if (!scrambledPassword.empty()) {
        location.password = DecodeSQLSa(scrambledPassword);
        // A de-scrambled result equal to kPasswordErrorMarker is refused, so the marker is never
        // sent as a password.
        if (location.password == kPasswordErrorMarker)
            throw std::invalid_argument("[DBE Setting] XXXXXX does not hold a scrambled password");
    }
    return location;
}

}  // namespace corvane::appserver
