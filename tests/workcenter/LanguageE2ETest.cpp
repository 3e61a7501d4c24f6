// The host's interface language, end to end: the test program run in
// script mode shows its caption, its status text and the host's messages
// in simplified Chinese, traditional Chinese (BIG5 inside, converted at
// the edges) and English, chosen on the command line or by the profile.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

using corvane::test::shellQuoted;
using ::testing::ElementsAre;

// An installation: the build's language files and a client profile.
class Installation {
public:
    // The registry's ClientPath names the temporary folder, where the host finds TessaroC.ini and
    // the MultiLanguage folder linked from the build's data. moreRegistry adds further sections,
    // such as a system code page.
    explicit Installation(const std::string& profile, const std::string& moreRegistry = "")
        : registry_("ClientPath=" + dir_.path().string(), moreRegistry) {
        std::filesystem::create_directory_symlink(std::filesystem::path(CORVANE_DATA_DIR) / "MultiLanguage",
                                                  dir_ / "MultiLanguage");
        corvane::test::writeFile(dir_ / "TessaroC.ini", profile);
    }

private:
    // dir_ is declared before registry_, so it is built first and its path exists when registry_'s
    // initializer reads it.
    corvane::test::TempDir dir_;
    corvane::test::ScopedRegistry registry_;
};

// Each run gets its own script folder and runs the host with --no-server and the test modules. The
// script opens TESTP01, asks for its caption and panel, answers 1, shows message E 000002 with
// MB001, and closes. runCommand returns the printed lines and the exit code.
corvane::test::CommandRun runHost(const std::string& options) {
    corvane::test::TempDir dir;
    corvane::test::writeFile(dir / "language.script",
                             "open TESTP01\ncaption\npanel\nanswer 1\nshowmsg E 000002 MB001\nclose\n");
    return corvane::test::runCommand(shellQuoted(WORKCENTER_PATH) + " --modules " + shellQuoted(MODULE_FOLDER) +
                                     " --no-server " + options + " --script " +
                                     shellQuoted((dir / "language.script").string()));
}

struct Language {
    const char* option;
    const char* caption;
    const char* panel;
    const char* message;
};

// The expected output per language, in the order CHS, CHT, ENG; ProfileLanguage relies on this
// order. The message includes its argument MB001, and the caption ends with an empty bracket pair.
const Language kLanguages[] = {
    {"CHS", "CAPTION 测试程序 TESTP01 []", "PANEL 浏览", "MSG E 000002 MB001已存在,请重新输入!"},
    {"CHT", "CAPTION 測試程式 TESTP01 []", "PANEL 瀏覽", "MSG E 000002 MB001已存在,請重新輸入!"},
    {"ENG", "CAPTION Test program TESTP01 []", "PANEL Browse",
     "MSG E 000002 MB001 already exists, please enter it again!"},
};

// The profile says CHS, yet each --language option decides the output, so the command line
// overrides the profile.
TEST(LanguageE2ETest, CommandLineLanguage) {
    Installation install("[Client Components]\r\nLangType=CHS\r\n");
    for (const Language& language : kLanguages) {
        auto run = runHost(std::string("--language ") + language.option);
        // Events 256 and 272 come before the program's own lines, and 320 and 304 after the
        // answer; the run must exit with 0.
        EXPECT_THAT(run.lines, ElementsAre("EVENT 256", "EVENT 272", language.caption, language.panel, language.message,
                                           "ANSWER 1", "EVENT 320", "EVENT 304"))
            << language.option;
        EXPECT_EQ(run.exitCode, 0) << language.option;
    }
}

TEST(LanguageE2ETest, ProfileLanguage) {
    // Each index matches kLanguages: 936 for CHS, 950 for CHT, 437 for ENG.
    const char* codePages[] = {"936", "950", "437"};
    for (std::size_t i = 0; i < std::size(kLanguages); ++i) {
        const Language& language = kLanguages[i];
        Installation install(std::string("[Client Components]\r\nLangType=") + language.option +
                             "\r\n[CodePage]\r\nUICodePage=" + codePages[i] + "\r\n");
        auto run = runHost("");
        EXPECT_THAT(run.lines, ElementsAre("EVENT 256", "EVENT 272", language.caption, language.panel, language.message,
                                           "ANSWER 1", "EVENT 320", "EVENT 304"))
            << language.option;
        EXPECT_EQ(run.exitCode, 0) << language.option;
    }
}

// Here no language option is given; the profile asks for CHT and the registry gives the system ACP
// 950, and the output must be the traditional Chinese lines.
TEST(LanguageE2ETest, TraditionalChineseSystem) {
    // A BIG5 system: the interface follows it, with the code page 950 extension on.
    Installation install("[Client Components]\r\nLangType=CHT\r\n",
                         "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage]\nACP=950\n");
    auto run = runHost("");
    const Language& traditional = kLanguages[1];
    EXPECT_THAT(run.lines, ElementsAre("EVENT 256", "EVENT 272", traditional.caption, traditional.panel,
                                       traditional.message, "ANSWER 1", "EVENT 320", "EVENT 304"));
    EXPECT_EQ(run.exitCode, 0);
}

}  // namespace
