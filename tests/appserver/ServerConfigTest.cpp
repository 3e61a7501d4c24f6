/*
 * Checks how parseCommandLine builds a ServerConfig from its defaults, from an INI profile and
 * from command-line flags, and how the database settings pick the back end. Every case goes
 * through parse, which adds a program name so the flags start where a real process's would.
 * Profiles are written with CRLF line ends into a temporary directory. Each test checks the values
 * taken and the std::invalid_argument or ESqlError raised for refused input, including that error
 * texts never repeat a password.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "appserver/Server.h"
#include "appserver/db/DatabaseLocation.h"
#include "config/LibSys.h"
#include "tests/support/TestSupport.h"

using namespace corvane;
using namespace corvane::appserver;

using corvane::config::EncodeSQLSa;

namespace {

// Takes args by value so it can add the program name and hand out non-const char* pointers through
// data(). Those pointers stay valid only while args lives, which covers the whole parseCommandLine
// call.
ServerConfig parse(std::vector<std::string> args) {
    args.insert(args.begin(), "appserver");
    std::vector<char*> argv;
    // The pointers are taken only after the insert, because inserting at the front can move the
    // strings and their buffers.
    for (auto& a : args) argv.push_back(a.data());
    return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

}  // namespace

TEST(ServerConfig, DefaultsProfileAndCommandLine) {
    ServerConfig defaults = parse({});
    EXPECT_EQ(defaults.address, "127.0.0.1");
    EXPECT_EQ(defaults.port, 211);

    test::TempDir dir;
    test::writeFile(dir / "TessaroS.ini",
                    "[DBE Setting]\r\nMainDBName=/data/corvane.db\r\n[DBPasswordCtrl]\r\nComputerName = "
                    "127.0.0.2\r\nServerPort=2110\r\n");
    std::string profile = (dir / "TessaroS.ini").string();
    ServerConfig fromProfile = parse({"--profile", profile});
    EXPECT_EQ(fromProfile.address, "127.0.0.2");
    EXPECT_EQ(fromProfile.port, 2110);
    EXPECT_EQ(fromProfile.database.path, "/data/corvane.db");
    // The command line wins over the profile, whatever the order.
    ServerConfig both = parse({"--port", "0", "--profile", profile, "--db", "x.db", "--log", "s.log"});
    EXPECT_EQ(both.port, 0);
    EXPECT_EQ(both.database.path, "x.db");
    EXPECT_EQ(both.logPath, "s.log");
    EXPECT_EQ(both.address, "127.0.0.2");

    // Refused: a port of 70000, a port with trailing letters, a flag without its value, an unknown
    // flag, a profile that does not exist, a --max-frame of 10, a --frame-timeout of 0, and
    // --help.
    const std::vector<std::vector<std::string>> refused = {{"--port", "70000"},
                                                           {"--port", "12x"},
                                                           {"--port"},
                                                           {"--bogus", "1"},
                                                           {"--profile", (dir / "missing.ini").string()},
                                                           {"--max-frame", "10"},
                                                           {"--frame-timeout", "0"},
                                                           {"--help"}};
    // args[0] in the failure message names the case that was not refused.
    for (const auto& args : refused) EXPECT_THROW(parse(args), std::invalid_argument) << args[0];
}

TEST(ServerConfig, TheDatabaseSettingsChooseTheBackEnd) {
    test::TempDir dir;
    test::writeFile(dir / "pg.ini",
                    "[DBE Setting]\r\nMainDBType=PostgreSQL\r\nMainServerName=db.example:5433\r\nMainDBName=erp\r\n"
                    "MainUserName=corv\r\nXXXXXX=" +
                        EncodeSQLSa("s3cret") + "\r\n");
    // MainServerName "db.example:5433" is split into host and port, and every conninfo value is
    // quoted. The password is kept apart from conninfo, unscrambled from the profile.
    ServerConfig pg = parse({"--profile", (dir / "pg.ini").string()});
    EXPECT_EQ(pg.database.engine, Engine::Postgres);
    EXPECT_EQ(pg.database.conninfo, "host='db.example' port='5433' dbname='erp' user='corv'");
    EXPECT_EQ(pg.database.password, "s3cret");
    // describe() gives the engine, the database and host:port, without the user or the password.
    EXPECT_EQ(pg.database.describe(), "PostgreSQL erp at db.example:5433");

    // The command line's settings, the profile's password.
    ServerConfig line = parse({"--profile", (dir / "pg.ini").string(), "--postgresql", "host=127.0.0.1 dbname=other"});
    EXPECT_EQ(line.database.conninfo, "host=127.0.0.1 dbname=other");
    EXPECT_EQ(line.database.password, "s3cret");

    // Any other type keeps SQLite.
    test::writeFile(dir / "mssql.ini", "[DBE Setting]\r\nMainDBType=MSSQL\r\nMainDBName=/data/c.db\r\n");
    ServerConfig other = parse({"--profile", (dir / "mssql.ini").string()});
    EXPECT_EQ(other.database.engine, Engine::Sqlite);
    EXPECT_EQ(other.database.path, "/data/c.db");

    // Never a password on the command line; one database only.
    EXPECT_THROW(parse({"--postgresql", "host=x password=y"}), std::invalid_argument);
    EXPECT_THROW(parse({"--postgresql", "postgresql://u:secret@x/db"}), std::invalid_argument);
    EXPECT_THROW(parse({"--postgresql", "host=x", "--db", "x.db"}), std::invalid_argument);

    // A password that is not scrambled, and settings libpq cannot read, are
    // refused with what is wrong (and nothing secret).
    test::writeFile(dir / "plain.ini",
                    "[DBE Setting]\r\nMainDBType=POSTGRESQL\r\nMainDBName=erp\r\nXXXXXX=plain-secret\r\n");
    // "POSTGRESQL" in capitals still selects PostgreSQL, so the type match ignores case. The error
    // must name the problem without echoing the plain value.
    try {
        parse({"--profile", (dir / "plain.ini").string()});
        ADD_FAILURE() << "a password that is not scrambled was taken";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("does not hold a scrambled password"), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find("plain-secret"), std::string::npos);
    }
    try {
        // openPostgres refuses a conninfo that libpq cannot parse with ESqlError, and the password
        // passed beside it must not appear in the message.
        openPostgres("host=x no-equals-sign", "secret");
        ADD_FAILURE() << "settings libpq cannot read were taken";
    } catch (const ESqlError& e) {
        EXPECT_NE(std::string(e.what()).find("invalid PostgreSQL connection settings"), std::string::npos)
            << e.what();
        EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos);
    }
    // With only a dbname, the description falls back to the local socket and port 5432.
    EXPECT_EQ(postgresWhere("dbname=erp"), "erp at the local socket:5432");
}
