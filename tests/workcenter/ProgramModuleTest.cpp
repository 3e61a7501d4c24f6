/*
 * Tests two loaders. ProgramModule::load must report its status and error for a missing module and
 * for a file that is not a library. HostProfile::load must read the client profile found through
 * the registry file, with case-insensitive names, fallbacks and defaults. A further check is that
 * codePageOfLanguage, passed to setHostInterfaceCodePage, decides the text code page. Each profile
 * case builds its own temporary installation and registry.
 */
#include "workcenter/ProgramModule.h"

#include <gtest/gtest.h>

#include "config/TessaroINI.h"
#include "tests/support/TestSupport.h"
#include "workcenter/HostProfile.h"

namespace corvane::workcenter {

using config::setHostInterfaceCodePage;

namespace {

// NOPE01 has no file and gives lsMissing; BROKE01C.so exists but holds text, so it gives
// lsLoadFailed. The module file name is the program name plus "C.so", as the path check below
// confirms.
TEST(ProgramModuleTest, LoadFailuresGiveTheHostsStatuses) {
    test::TempDir modules;
    test::writeFile(modules / "BROKE01C.so", "not a library");
    struct Case {
        const char* program;
        int status;
        const char* error;
    };
    const Case cases[] = {
        {"NOPE01", lsMissing, "no program module"},
        {"BROKE01", lsLoadFailed, "cannot load"},
    };
    for (const Case& c : cases) {
        int status = 0;
        std::string error;
        EXPECT_FALSE(ProgramModule::load(modules.path().string(), c.program, status, error)) << c.program;
        EXPECT_EQ(status, c.status) << c.program;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(ProgramModuleTest, LoadsATestModuleAndHandsOutItsController) {
    // Starting at -99 proves that a successful load sets the status to lsLoaded itself.
    int status = -99;
    std::string error;
    auto module = ProgramModule::load(MODULE_FOLDER, "TESTP01", status, error);
    ASSERT_TRUE(module) << error;
    EXPECT_EQ(status, lsLoaded);
    // Right after loading, the controller's form is not yet created.
    EXPECT_TRUE(module->controller().IsFormFreed());
    EXPECT_EQ(module->path(), std::string(MODULE_FOLDER) + "/TESTP01C.so");
}

TEST(HostProfileTest, ComesFromTheInstallationsClientProfile) {
    struct Case {
        const char* content;
        const char* language;
        const char* address;
        int port;
        int textCodePage;
    };
    const Case cases[] = {
        {"[Client Components]\r\nLangType=ENG\r\n", "ENG", "127.0.0.1", 211, 936},
        {"[client components]\nlangtype = CHT\n[Server Information]\nComputerName=10.0.0.5;10.0.0.6;\nServerPort=2110\n"
         "[CodePage]\nUICodePage=950\n",
         "CHT", "10.0.0.5", 2110, 950},
        // no server set up: the host's own defaults for the server
        {"[Other]\nLangType=CHS\n[Server Information]\nServerPort=x\nComputerName=;\n", "ENG", "127.0.0.1", 211, 936},
        {"", "ENG", "127.0.0.1", 211, 936},  // the profile's default language
    };
    // With TESSARO_UI_CODEPAGE unset, only the profile and the language decide the code page.
    test::ScopedEnv noChoice("TESSARO_UI_CODEPAGE", std::nullopt);
    for (const Case& c : cases) {
        test::TempDir install;
        test::ScopedRegistry registry("ClientPath=" + install.path().string());
        test::writeFile(install / "TessaroC.ini", c.content);
        HostProfile profile;
        profile.load();
        EXPECT_EQ(profile.langType, c.language) << c.content;
        EXPECT_EQ(profile.serverAddress, c.address) << c.content;
        EXPECT_EQ(profile.serverPort, c.port) << c.content;
        EXPECT_EQ(profile.textCodePage, c.textCodePage) << c.content;
    }
    // Without an installation: the host's defaults.
    test::ScopedEnv none("TESSARO_REGISTRY", "/nonexistent/registry.ini");
    HostProfile missing;
    missing.load();
    EXPECT_EQ(missing.langType, "CHS");
    EXPECT_EQ(missing.serverAddress, "127.0.0.1");
    EXPECT_EQ(missing.serverPort, 211);
}

TEST(HostProfileTest, TheHostsLanguageChoosesTheInterfaceCodePage) {
    test::ScopedEnv none("TESSARO_REGISTRY", "/nonexistent/registry.ini");
    struct Case {
        const char* language;
        const char* codePage;
        int textCodePage;
    };
    // ENG maps to code page 437, but the text code page stays 936.
    for (const Case& c : {Case{"CHS", "936", 936}, {"CHT", "950", 950}, {"ENG", "437", 936}}) {
        test::ScopedEnv choice("TESSARO_UI_CODEPAGE", std::nullopt);
        EXPECT_STREQ(codePageOfLanguage(c.language), c.codePage);
        // The interface code page is set before each load, and load reads it back into
        // textCodePage.
        setHostInterfaceCodePage(codePageOfLanguage(c.language));
        HostProfile profile;
        profile.load();
        EXPECT_EQ(profile.textCodePage, c.textCodePage) << c.language;
    }
}

}  // namespace
}  // namespace corvane::workcenter
