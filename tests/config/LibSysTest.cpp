/*
 * Tests the system helpers: byte rotation, the hex scrambling of a stored database password, and
 * the generator log. Error reports are read back from today's log file under the installation
 * folder that a scoped registry sets. The scrambling tests pin the stored form, round trips and
 * bad input. The log tests compare each written line after cutting its date prefix.
 */
#include "config/LibSys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "tests/support/TestSupport.h"

namespace corvane {

using config::DecodeSQLSa;
using config::EncodeSQLSa;
using config::GetLogRootPath;
using config::kEmptyPasswordMarker;
using config::kPasswordErrorMarker;
using config::LogErrorReport;
using config::RolByte;
using config::RorByte;
using config::WriteGeneratorLog;

namespace {

using ::testing::ElementsAre;
using ::testing::MatchesRegex;

// There are 34 dashes on each side of a header line; with no location the two runs meet as one
// line of 68.
const std::string kDashes(34, '-');

TEST(LibSysRotation, RotatesWithinAByte) {
    struct Case {
        int value, count, left, right;
    };
    const Case cases[] = {
        {0x81, 1, 0x03, 0xC0}, {0x81, 0, 0x81, 0x81}, {0x81, 8, 0x81, 0x81},
        {0x81, 9, 0x03, 0xC0}, {0x12, 4, 0x21, 0x21}, {0x61, 3, 0x0B, 0x2C},
    };
    // The count is taken modulo 8, so 0 and 8 leave the byte alone and 9 acts as 1. For example,
    // 0x81 rotated left by 1 gives 0x03, and rotated right by 1 gives 0xC0.
    for (const Case& c : cases) {
        EXPECT_EQ(RolByte(static_cast<std::uint8_t>(c.value), c.count), c.left) << c.value << " by " << c.count;
        EXPECT_EQ(RorByte(static_cast<std::uint8_t>(c.value), c.count), c.right) << c.value << " by " << c.count;
    }
}

TEST(LibSysScrambling, StoredFormIsKept) {
    EXPECT_EQ(EncodeSQLSa("abc"), "B0986C");
    // Bytes at positions 8 and 16 are written unrotated.
    std::string sixteen = EncodeSQLSa("ABCDEFGHIJKLMNOP");
    // Each clear byte takes two hex digits, so position n starts at offset (n − 1) × 2: 14 for
    // position 8 and 30 for position 16.
    EXPECT_EQ(sixteen.substr(14, 2), "48");
    EXPECT_EQ(sixteen.substr(30, 2), "50");
    // An empty password is stored as the marker's 72 digits, never as "".
    EXPECT_EQ(EncodeSQLSa(""), EncodeSQLSa(kEmptyPasswordMarker));
    EXPECT_EQ(EncodeSQLSa("").size(), 72u);
}

TEST(LibSysScrambling, DecodesWhatItEncodes) {
    for (const std::string& clear :
         std::vector<std::string>{"sa", "P@ss w0rd!", "密码123", std::string("\0\xff\x80", 3), std::string(40, 'x')})
        EXPECT_EQ(DecodeSQLSa(EncodeSQLSa(clear)), clear) << test::utf8(clear);
    EXPECT_EQ(DecodeSQLSa(EncodeSQLSa("")), "");
    EXPECT_EQ(DecodeSQLSa(EncodeSQLSa(kEmptyPasswordMarker)), "");  // the marker as a password reads as none
}

TEST(LibSysScrambling, DecodingEdgeCases) {
    struct Case {
        const char* scrambled;
        const char* clear;
    };
    const Case cases[] = {
        {"", ""},           // nothing
        {"B", ""},          // no complete pair
        {"B0986", "ab"},    // the odd digit at the end is ignored
        {"b0986c", "abc"},  // digits of either case
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeSQLSa(c.scrambled), c.clear) << c.scrambled;
}

class GeneratorLogTest : public testing::Test {
protected:
    std::vector<std::string> logLines() const {
        // Floors the current time to get today's date, which names the generator's daily file.
        CalendarDate today = decodeDate(std::floor(nowDateTime()));
        char name[64];
        std::snprintf(name, sizeof name, "Log/Alert_RavintGenerator_%04d%02d%02d.log", today.year, today.month,
                      today.day);
        std::vector<std::string> lines;
        auto content = test::readFile(install_ / name);
        // A missing file gives no lines.
        if (!content) return lines;
        EXPECT_EQ(content->substr(content->size() - 2), "\r\n");
        std::istringstream in(*content);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // The 22 cut characters are '[', a 19-character stamp without milliseconds, and '] '.
            lines.push_back(line.size() > 22 && line[0] == '[' ? line.substr(22) : line);  // without "[date time] "
        }
        return lines;
    }

    test::TempDir install_;
    // This member is declared after install_, whose path it uses when it is built.
    test::ScopedRegistry registry_{"ClientPath=" + install_.path().string()};
};

TEST_F(GeneratorLogTest, InvalidScrambledTextIsReportedInScrambledTerms) {
    EXPECT_EQ(DecodeSQLSa("ZZ"), kPasswordErrorMarker);
    std::string location = EncodeSQLSa("DecodeSQLSa");
    // Eleven clear bytes give 22 hex digits.
    EXPECT_EQ(location.size(), 22u);
    // A failed decode writes its own report: the place is given by its scrambled name, and the
    // message quotes the bad digits.
    EXPECT_THAT(logLines(), ElementsAre(kDashes + " on " + location + " " + kDashes, "讯息信息:",
                                        "Exception is EConvertError", "Message 01: '$ZZ' is not a valid integer value",
                                        "ErrorMessage Count: 1", "Programer Message: 解析 Sa 时发生错误!"));
}

TEST_F(GeneratorLogTest, LinesAreStampedWithDateAndTime) {
    ASSERT_TRUE(WriteGeneratorLog("one"));
    CalendarDate today = decodeDate(std::floor(nowDateTime()));
    char name[64];
    std::snprintf(name, sizeof name, "Log/Alert_RavintGenerator_%04d%02d%02d.log", today.year, today.month, today.day);
    auto text = test::readFile(install_ / name);
    ASSERT_TRUE(text);
    // Unlike the alert log, this stamp has no milliseconds.
    EXPECT_THAT(*text, MatchesRegex("\\[[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\] one\r\n"));
}

TEST_F(GeneratorLogTest, ReportsByKindOfError) {
    EDBEngineError engine("engine", {{8712, "table busy"}, {10, "100% full"}});
    EDBEngineError noSubErrors("engine", {});
    EWin32Error system("access denied", 5);
    EInOutError io("disk full", 112);
    Exception plain("50% done");
    LogErrorReport(&engine, "", "");
    LogErrorReport(&noSubErrors, "  ", "");
    LogErrorReport(&system, "Load", " ");
    LogErrorReport(&io, "", "check the disk");
    LogErrorReport(&plain, "", "");
    LogErrorReport(nullptr, "Only", "  note ");
    const std::string bare = kDashes + kDashes;
    // A blank or all-space location gives the bare dash line. Database errors list each sub-error
    // with its code and a count, which may be 0, while other coded exceptions get one numbered
    // line. A plain exception names its class, and a blank message adds no Programer line. A null
    // exception writes only the header and its untrimmed message, and '%' in any message is
    // written as it stands.
    EXPECT_THAT(logLines(),
                ElementsAre(bare, "讯息信息:", "EDBEngineError Error 01: Code: 8712, Message: table busy",
                            "EDBEngineError Error 02: Code: 10, Message: 100% full", "ErrorMessage Count: 2", bare,
                            "讯息信息:", "ErrorMessage Count: 0", kDashes + " on Load " + kDashes, "讯息信息:",
                            "EWin32Error Error 01: Code: 5, Message: access denied", "ErrorMessage Count: 1", bare,
                            "讯息信息:", "EInOutError Error 01: Code: 112, Message: disk full", "ErrorMessage Count: 1",
                            "Programer Message: check the disk", bare, "讯息信息:", "Exception is Exception",
                            "Message 01: 50% done", "ErrorMessage Count: 1", kDashes + " on Only " + kDashes,
                            "Programer Message:   note "));
}

TEST(LibSysLogRoot, InstallationThenTemporaryFolder) {
    {
        test::ScopedRegistry registry("ClientPath=/opt/client\nServerPath=/opt/server");
        EXPECT_EQ(GetLogRootPath(), "/opt/client");
    }
    {
        test::ScopedRegistry registry("ClientPath=\nServerPath=/opt/server");
        EXPECT_EQ(GetLogRootPath(), "/opt/server");
    }
    test::ScopedEnv none("TESSARO_REGISTRY", "/nonexistent/registry.ini");
    test::ScopedEnv temp("TMPDIR", "/var/tmp");
    // Without a registry, the temporary folder from TMPDIR is used, with a slash added at the end.
    EXPECT_EQ(GetLogRootPath(), "/var/tmp/");
}

TEST(LibSysLogRoot, UnwritableFolderGivesFalse) {
    test::ScopedRegistry registry("ClientPath=/proc/no-such-folder");
    // An unwritable folder is reported as false, not thrown.
    EXPECT_FALSE(WriteGeneratorLog("lost"));
}

}  // namespace
}  // namespace corvane
