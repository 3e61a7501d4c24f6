// The process's conversion tables: found through the installation, loaded
// once, and a missing or malformed file reported once. Each case runs in a
// child process of its own, where nothing has been loaded yet.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "config/LibStrs.h"
#include "lang/LanguageConvert.h"
#include "platform/core/CodePage.h"
#include "tests/support/TestSupport.h"

namespace corvane::lang {
namespace {

// Each test gets a fresh temporary folder registered as ClientPath, where the conversion code
// looks for its Language table and writes its Log folder; the fixture writes the one and reads the
// other.
class ProcessTablesTest : public testing::Test {
protected:
    void install(const std::string& table) { test::writeFile(dir_ / "Language", table); }
    int alertLines(const std::string& text) const {
        std::filesystem::path log = dir_ / "Log";
        int count = 0;
        if (!std::filesystem::exists(log)) return 0;
        for (const auto& file : std::filesystem::directory_iterator(log)) {
            std::istringstream lines(test::readFile(file.path()).value_or(""));
            // Counts matching lines across every file in Log, so a message written twice, in one
            // file or two, counts 2; with no Log folder the count is 0.
            for (std::string line; std::getline(lines, line);) count += line.find(text) != std::string::npos;
        }
        return count;
    }

    test::TempDir dir_;
    // Declared after dir_ so the folder exists before its path goes into the registry setting;
    // swapping the two fields would read a folder not yet built.
    test::ScopedRegistry registry_{"ClientPath=" + dir_.path().string()};
};

TEST_F(ProcessTablesTest, LoadedOnceFromTheInstallationFolder) {
    install(*test::readFile(std::filesystem::path(CORVANE_FIXTURES) / "Language"));
    // EXPECT_EXIT runs the block in a child process, so the first conversion there is the one that
    // loads the table; the new table written afterwards must not change the result.
    EXPECT_EXIT(
        {
            bool ok = GBToBig5Str("\xA1\xA3") == "\xB0\xDA" && Big5ToGBStr("\xA1\x41") == "\xA3\xAC";
            install("GBA1A1=$A140\nGBA1A2=$A142\nGBA1A3=$A1A1\n");
            ok = ok && GBToBig5Str("\xA1\xA3") == "\xB0\xDA";  // the tables are kept
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(ProcessTablesTest, MissingFileIsReportedOnce) {
    EXPECT_EXIT(
        {
            bool ok = GBToBig5Str("中") == utf16ToCodePage(u"中", CP_BIG5);  // through the system
            ok = ok && GBToBig5Str("中") == "\xA4\xA4" && Big5ToGBStr("\xA4\xA4") == "中";
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    // The child's log stays in dir_ after it exits, so the parent can count it: three conversions,
    // one alert.
    EXPECT_EQ(alertLines("Can't find file Language !!"), 1);
}

TEST_F(ProcessTablesTest, MalformedFileIsRefusedWholeAndLogged) {
    install("BIG5A140=$A1A1\nGBA1A1=$A140\nGBA1A3=$b0da\n");
    EXPECT_EXIT(
        {
            bool ok = GBToBig5Str("\xA1\xA3") == utf16ToCodePage(codePageToUtf16("\xA1\xA3", CP_GBK), CP_BIG5);
            ok = ok && Big5ToGBStr("\xA1\x40") == utf16ToCodePage(codePageToUtf16("\xA1\x40", CP_BIG5), CP_GBK);
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(alertLines("is refused, line 3"), 1);
}

}  // namespace
}  // namespace corvane::lang
