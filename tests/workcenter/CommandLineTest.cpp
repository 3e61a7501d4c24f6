/*
 * Tests parseCommandLine and readPassword. The checks cover: each option landing in its settings
 * field, --server splitting ADDRESS:PORT, passwords coming only from a file or CORVANE_PASSWORD,
 * the defaults, and the exact error text for each bad command line. parseCommandLine returns
 * something testable for truth and fills its error string on failure. readPassword fills
 * settings->password and returns false when it cannot.
 */
#include "workcenter/CommandLine.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace corvane::workcenter {
namespace {

// "-" is accepted as the value of --script, and the one bare word, RESI01, becomes the program.
TEST(CommandLineTest, ReadsEveryOption) {
    std::string error;
    auto settings =
        parseCommandLine({"--user", "U1", "--company", "C1", "--company-db", "DB1", "--modules", "/m", "--language",
                          "CHT", "--data", "/d", "--dependency-version", "7999", "--script", "-", "RESI01"},
                         error);
    ASSERT_TRUE(settings) << error;
    EXPECT_EQ(settings->userId, "U1");
    EXPECT_EQ(settings->companyId, "C1");
    EXPECT_EQ(settings->companyDb, "DB1");
    EXPECT_EQ(settings->moduleFolder, "/m");
    EXPECT_EQ(settings->language, "CHT");
    EXPECT_EQ(settings->dataFolder, "/d");
    EXPECT_EQ(settings->dependencyVersion, 7999);
    EXPECT_EQ(settings->script, "-");
    EXPECT_EQ(settings->program, "RESI01");
}

// The port is parsed into a number; --no-server alone leaves serverPort at 0.
TEST(CommandLineTest, ServerAddressAndPort) {
    std::string error;
    auto settings = parseCommandLine({"--server", "127.0.0.1:40211"}, error);
    ASSERT_TRUE(settings) << error;
    EXPECT_EQ(settings->serverAddress, "127.0.0.1");
    EXPECT_EQ(settings->serverPort, 40211);
    EXPECT_FALSE(settings->noServer);
    settings = parseCommandLine({"--no-server"}, error);
    ASSERT_TRUE(settings) << error;
    EXPECT_TRUE(settings->noServer);
    EXPECT_EQ(settings->serverPort, 0);
}

// Both spellings of --password are refused, and the error points to --password-file.
TEST(CommandLineTest, ThePasswordNeverComesFromTheCommandLine) {
    std::string error;
    for (std::vector<std::string> args : {std::vector<std::string>{"--password", "DS-demo"}, {"--password=DS-demo"}}) {
        EXPECT_FALSE(parseCommandLine(args, error));
        EXPECT_NE(error.find("--password-file"), std::string::npos) << error;
    }
    test::TempDir dir;
    // The file has a CRLF ending and a second line; the expected "DS-demo" shows that only the
    // first line is read, without its carriage return.
    test::writeFile(dir / "secret", "DS-demo\r\nsecond line\n");
    auto settings = parseCommandLine(
        {"--password-file", (dir / "secret").string(), "--server-ca", "/ca.pem", "--server-tls"}, error);
    ASSERT_TRUE(settings) << error;
    EXPECT_EQ(settings->serverCaFile, "/ca.pem");
    EXPECT_TRUE(settings->serverTls);
    // CORVANE_PASSWORD is set, but the password file still wins. Without a file the variable is
    // used, and a missing file makes readPassword fail.
    test::ScopedEnv env("CORVANE_PASSWORD", std::string("from-environment"));
    ASSERT_TRUE(readPassword(*settings, error)) << error;
    EXPECT_EQ(settings->password, "DS-demo");  // the file wins
    settings = parseCommandLine({}, error);
    ASSERT_TRUE(readPassword(*settings, error));
    EXPECT_EQ(settings->password, "from-environment");
    settings = parseCommandLine({"--password-file", (dir / "missing").string()}, error);
    EXPECT_FALSE(readPassword(*settings, error));
}

// Without options the dependency version is 8000 and no script is set.
TEST(CommandLineTest, DefaultsReportTheContractVersion) {
    std::string error;
    auto settings = parseCommandLine({}, error);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->dependencyVersion, 8000);
    EXPECT_FALSE(settings->script);
}

TEST(CommandLineTest, RejectsBadCommandLines) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // Every malformed --server gives the same message: no port, an empty address, port 0, port
    // 65536, or a non-digit in the port. An empty --user value fails the emptiness check that
    // covers user, company and company database.
    const Case cases[] = {
        {{"--user"}, "--user needs a value"},
        {{"--dependency-version", "80x"}, "--dependency-version needs a number"},
        {{"--language", "FRA"}, "--language must be CHS, CHT or ENG"},
        {{"--frobnicate"}, "unknown option --frobnicate"},
        {{"A", "B"}, "more than one program given"},
        {{"--user", ""}, "user, company and company database must not be empty"},
        {{"--server", "127.0.0.1"}, "--server needs ADDRESS:PORT (port 1 to 65535)"},
        {{"--server", ":211"}, "--server needs ADDRESS:PORT (port 1 to 65535)"},
        {{"--server", "localhost:0"}, "--server needs ADDRESS:PORT (port 1 to 65535)"},
        {{"--server", "localhost:65536"}, "--server needs ADDRESS:PORT (port 1 to 65535)"},
        {{"--server", "localhost:21x"}, "--server needs ADDRESS:PORT (port 1 to 65535)"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parseCommandLine(c.args, error)) << c.error;
        // Errors are compared exactly, so any change of wording breaks these cases.
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
}  // namespace corvane::workcenter
