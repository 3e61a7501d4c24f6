/*
 * Exercises the client and server profile readers, TTessaroIniC and TTessaroIniS, against
 * throwaway installations. Each test builds a temporary folder, points a scoped registry at it,
 * writes profile text and then constructs a reader. The tests call nothing else before checking
 * the reader's public fields, so construction does the reading. Installation owns both the folder
 * and the registry override, so readers must be built while it lives. NoHostChoice keeps the
 * environment from choosing the interface code page. The process-wide host choice from
 * setHostInterfaceCodePage outlives any reader and is reset to empty after each use.
 */
#include "config/TessaroINI.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "config/LibSys.h"
#include "platform/os/FileSystem.h"
#include "tests/support/TestSupport.h"

namespace corvane {

using config::firstServerOf;
using config::hostInterfaceCodePage;
using config::kPasswordErrorMarker;
using config::ResolvePath;
using config::setHostInterfaceCodePage;
using config::TTessaroIniC;
using config::TTessaroIniS;

using os::currentUserName;

namespace {

using ::testing::ElementsAre;

// Returns the content of the named file under the CORVANE_FIXTURES directory by dereferencing what
// test::readFile gives back.
std::string fixture(const char* name) { return *test::readFile(std::filesystem::path(CORVANE_FIXTURES) / name); }

// Builds the registry text that sets ACP under the Nls CodePage key; for 936 it gives the key line
// followed by ACP=936. Installation passes it as the second registry source, and the readers
// derive SysCodePage from it; 1252 reads back as 437 in CodePagesAndConversionModes.
std::string nlsCodePage(int codePage) {
    return "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage]\nACP=" + std::to_string(codePage) +
           "\n";
}

// An installation folder with its registry key; the client profile (and
// the server profile) written as given.
class Installation {
public:
    // Points ClientPath and ServerPath at the temporary folder and appends extra lines such as
    // ProfileType=1. The system code page defaults to 936, which is why the default tests expect
    // 936 for SysCodePage and DBCodePage. The registry text calls root(), which reads dir_; this
    // works only because dir_ is declared before registry_ and members initialise in declaration
    // order.
    explicit Installation(std::string moreRegistryValues = "", int systemCodePage = 936)
        : registry_("ClientPath=" + root().string() + "\nServerPath=" + root().string() + "\n" + moreRegistryValues,
                    nlsCodePage(systemCodePage)) {}
    std::filesystem::path root() const { return dir_.path(); }
    // The root with a trailing backslash, the form the readers report for RootPath and ProfilePath
    // and the prefix of IniFileName.
    std::string rootPath() const { return root().string() + "\\"; }
    // Creates any parent folders first, so a nested path such as Profile/<user>/TessaroC.ini is
    // written in one call.
    void write(const std::string& relative, const std::string& content) const {
        std::filesystem::create_directories((root() / relative).parent_path());
        test::writeFile(root() / relative, content);
    }

private:
    // Must stay declared before registry_: it is built first, so root() is valid when the registry
    // text is made, and it is destroyed after the registry override ends.
    test::TempDir dir_;
    test::ScopedRegistry registry_;
};

// Holds TESSARO_UI_CODEPAGE unset for its lifetime, so only the profile and the system code page
// decide UICodePage.
struct NoHostChoice {
    test::ScopedEnv env{"TESSARO_UI_CODEPAGE", std::nullopt};
};

// ServerList comes back as a two-dimensional Variant. The first index is 0 for the host name and 1
// for the port, and the second index is the host, so two hosts give bounds 0..1 by 0..1.
// WorkDLLPaths resolves relative folders against the root and keeps absolute ones as written.
TEST(TessaroIniC, ReadsEveryKeyOfTheClientProfile) {
    NoHostChoice noChoice;
    Installation install;
    install.write("TessaroC.ini", fixture("TessaroC.ini"));
    TTessaroIniC ini;
    EXPECT_EQ(ini.ErrorCode, "");
    EXPECT_EQ(ini.RootPath, install.rootPath());
    EXPECT_EQ(ini.ProfilePath, install.rootPath());
    EXPECT_EQ(ini.IniFileName, install.rootPath() + "TessaroC.ini");
    EXPECT_EQ(ini.ProfileType, "");
    EXPECT_EQ(ini.ProfileName, "Default");
    EXPECT_EQ(ini.LangType, "CHT");
    EXPECT_EQ(ini.Version, "8.0.1");
    EXPECT_EQ(ini.CreateGifBeforeSendEF, "N");
    EXPECT_EQ(ini.SysCodePage, "936");
    EXPECT_EQ(ini.UICodePage, "950");
    EXPECT_EQ(ini.DBCodePage, "936");
    EXPECT_EQ(ini.UIConvertMode, 2);
    EXPECT_EQ(ini.DBConvertMode, 2);
    EXPECT_TRUE(ini.SupportCallBack);
    Variant servers = Variant::array2(0, 1, 0, 1);
    servers.at(0, 0) = "hostA";
    servers.at(1, 0) = 212;
    servers.at(0, 1) = "hostB";
    servers.at(1, 1) = 212;
    EXPECT_EQ(ini.ServerList, servers);
    EXPECT_THAT(ini.WorkDLLPaths,
                ElementsAre(install.rootPath() + "Pkg\\", install.rootPath() + "Pkg2\\", "D:\\Lib\\"));
    EXPECT_THAT(ini.TaskMessageSettings, ElementsAre("1", "5", "1", "0"));
}

// Without TessaroC.ini the reader still reports no error and falls back to built-in values, the
// system code page standing in for the interface code page.
TEST(TessaroIniC, DefaultsWithoutAProfileFile) {
    NoHostChoice noChoice;
    Installation install;
    TTessaroIniC ini;
    EXPECT_EQ(ini.ErrorCode, "");
    EXPECT_EQ(ini.IniFileName, install.rootPath() + "TessaroC.ini");
    EXPECT_EQ(ini.LangType, "ENG");
    EXPECT_EQ(ini.CreateGifBeforeSendEF, "Y");
    EXPECT_EQ(ini.UICodePage, "936");
    EXPECT_FALSE(ini.SupportCallBack);
    // array2(0, 1, 0, 0) gives a single host column, which holds the local entry.
    Variant local = Variant::array2(0, 1, 0, 0);
    local.at(0, 0) = "127.0.0.1";
    local.at(1, 0) = 211;
    EXPECT_EQ(ini.ServerList, local);
    EXPECT_THAT(ini.WorkDLLPaths, ElementsAre(install.rootPath() + "C_PKG\\"));
    EXPECT_THAT(ini.TaskMessageSettings, ElementsAre("1", "1", "1", "0"));
}

// Each row sets a system code page and [CodePage] keys, then checks all three code pages and both
// conversion modes. DBCodePage defaults to 936 whatever the system. The modes are fixed per row
// rather than derived: a 950 interface with a 936 database gives 2 and 2, while a 936 interface
// with a 950 database gives 4 and 1.
TEST(TessaroIniC, CodePagesAndConversionModes) {
    NoHostChoice noChoice;
    struct Case {
        int system;
        const char* keys;
        const char *sys, *ui, *db;
        int uiMode, dbMode;
    };
    const Case cases[] = {
        {1252, "", "437", "437", "936", 0, 0},
        {950, "UICodePage=936\r\nDBCodePage=950\r\n", "950", "936", "950", 4, 1},
        {936, "UICodePage=950\r\nDBCodePage=936\r\n", "936", "950", "936", 2, 2},
        {950, "", "950", "950", "936", 2, 2},
        {936, "UICodePage=437\r\n", "936", "437", "936", 0, 0},
    };
    for (const Case& c : cases) {
        Installation install("", c.system);
        // The keys go under a bare [CodePage] header, so an empty keys string leaves the section
        // empty and every value at its default.
        install.write("TessaroC.ini", std::string("[CodePage]\r\n") + c.keys);
        TTessaroIniC ini;
        // Labels failures with the row's system code page and keys, since one loop covers every
        // row.
        SCOPED_TRACE(std::to_string(c.system) + " " + c.keys);
        EXPECT_EQ(ini.SysCodePage, c.sys);
        EXPECT_EQ(ini.UICodePage, c.ui);
        EXPECT_EQ(ini.DBCodePage, c.db);
        EXPECT_EQ(ini.UIConvertMode, c.uiMode);
        EXPECT_EQ(ini.DBConvertMode, c.dbMode);
    }
}

// A host choice beats the profile's UICodePage and sets the matching conversion mode. Setting the
// choice to empty hands the decision back to the profile.
TEST(TessaroIniC, TheHostsChoiceOfInterfaceWinsOverTheProfile) {
    Installation install;
    install.write("TessaroC.ini", "[CodePage]\r\nUICodePage=936\r\n");
    // Unset here directly, since this test has no NoHostChoice.
    test::ScopedEnv choice("TESSARO_UI_CODEPAGE", std::nullopt);
    setHostInterfaceCodePage("950");
    EXPECT_EQ(hostInterfaceCodePage(), "950");
    TTessaroIniC ini;
    EXPECT_EQ(ini.UICodePage, "950");
    EXPECT_EQ(ini.UIConvertMode, 2);
    setHostInterfaceCodePage("");
    EXPECT_EQ(hostInterfaceCodePage(), "");
    // With the choice cleared, a fresh reader takes the profile's 936 again.
    EXPECT_EQ(TTessaroIniC().UICodePage, "936");
    // Without an installation too.
    test::ScopedEnv none("TESSARO_REGISTRY", "/nonexistent/registry.ini");
    // Even with the registry pointed at a file that does not exist, the host choice still supplies
    // the interface code page.
    setHostInterfaceCodePage("437");
    EXPECT_EQ(TTessaroIniC().UICodePage, "437");
    // Reset so that later tests in the same process do not inherit 437.
    setHostInterfaceCodePage("");
}

// With no installation, the code pages still get values while the folder-dependent fields stay
// empty.
TEST(TessaroIniC, MissingInstallationIsAnError) {
    NoHostChoice noChoice;
    {
        // Confined to the inner block, so the second check below runs with a registry again.
        test::ScopedEnv none("TESSARO_REGISTRY", "/nonexistent/registry.ini");
        TTessaroIniC ini;
        EXPECT_EQ(ini.ErrorCode, "E;000015");
        EXPECT_EQ(ini.UICodePage, ini.SysCodePage);
        EXPECT_EQ(ini.DBCodePage, "936");
        EXPECT_EQ(ini.RootPath, "");
        EXPECT_EQ(ini.ProfileType, "0");
        EXPECT_TRUE(ini.ServerList.isEmpty());
    }
    // An empty installation folder is no installation either.
    test::ScopedRegistry registry("ClientPath=\nServerPath=/opt/server");
    // A ClientPath that is present but empty counts as missing even though ServerPath is set, and
    // no IniFileName is built.
    TTessaroIniC ini;
    EXPECT_EQ(ini.ErrorCode, "E;000015");
    EXPECT_EQ(ini.IniFileName, "");
}

TEST(TessaroIniC, HostListsAreTrimmedAndEmptyPiecesSkipped) {
    NoHostChoice noChoice;
    struct Case {
        const char* names;
        std::vector<std::string> hosts;
    };
    const Case cases[] = {
        {"ComputerName=hostA;hostB;", {"hostA", "hostB"}},
        {"ComputerName= a ; ;b;;", {"a", "b"}},
        {"ComputerName=10.0.0.5", {"10.0.0.5"}},
        {"", {"127.0.0.1"}},
    };
    for (const Case& c : cases) {
        Installation install;
        install.write("TessaroC.ini", std::string("[Server Information]\r\n") + c.names + "\r\nServerPort=x\r\n");
        TTessaroIniC ini;
        ASSERT_EQ(ini.ErrorCode, "") << c.names;
        // length(2) counts along the second dimension, which is the number of hosts.
        ASSERT_EQ(ini.ServerList.length(2), static_cast<int>(c.hosts.size())) << c.names;
        for (std::size_t i = 0; i < c.hosts.size(); ++i) {
            EXPECT_EQ(ini.ServerList.at(0, static_cast<int>(i)).toString(), c.hosts[i]) << c.names;
            EXPECT_EQ(ini.ServerList.at(1, static_cast<int>(i)).toInt(), 211) << c.names;
        }
    }
}

// firstServerOf fills address and port from the first host of the list and returns true. It
// returns false when ComputerName holds only separators.
TEST(TessaroIniC, FirstServer) {
    NoHostChoice noChoice;
    Installation install;
    install.write("TessaroC.ini", fixture("TessaroC.ini"));
    std::string address;
    int port = 0;
    ASSERT_TRUE(firstServerOf(TTessaroIniC(), address, port));
    EXPECT_EQ(address, "hostA");
    EXPECT_EQ(port, 212);
    // Rewriting the file changes what the next reader sees, since each construction reads the file
    // again.
    install.write("TessaroC.ini", "[Server Information]\r\nComputerName=;\r\n");
    EXPECT_FALSE(firstServerOf(TTessaroIniC(), address, port));
}

// Unlike a missing key, a ComputerName that is blank after trimming is error E;000016 and leaves
// ServerList empty.
TEST(TessaroIniC, BlankHostListIsAnError) {
    NoHostChoice noChoice;
    for (const char* names : {"ComputerName=", "ComputerName= ; ", "ComputerName=;"}) {
        Installation install;
        install.write("TessaroC.ini", std::string("[Server Information]\r\n") + names +
                                          "\r\n[Client Components]\r\nLangType=CHS\r\n[WorkDLLPath]\r\nA=Pkg\r\n");
        TTessaroIniC ini;
        EXPECT_EQ(ini.ErrorCode, "E;000016") << names;
        EXPECT_TRUE(ini.ServerList.isEmpty()) << names;
        EXPECT_EQ(ini.LangType, "CHS");  // read before
        EXPECT_THAT(ini.WorkDLLPaths, ElementsAre("A=Pkg"));
    }
}

TEST(TessaroIniC, PerUserProfiles) {
    NoHostChoice noChoice;
    const std::string user = currentUserName();
    {
        Installation install("ProfileType=1");
        install.write("TessaroC.ini", "[Client Components]\r\nLangType=CHS\r\n");
        TTessaroIniC ini;
        EXPECT_EQ(ini.ProfileType, "1");
        EXPECT_EQ(ini.ProfileName, user);
        EXPECT_EQ(ini.ProfilePath, install.rootPath());  // no file of the user's: the shared one
        EXPECT_EQ(ini.LangType, "CHS");
    }
    Installation install("ProfileType=Y");
    install.write("TessaroC.ini", "[Client Components]\r\nLangType=CHS\r\n");
    // The file on disk is written under the UTF-8 form of the user name, while the reader reports
    // the path with backslashes.
    install.write("Profile/" + test::utf8(user) + "/TessaroC.ini", "[Client Components]\r\nLangType=CHT\r\n");
    TTessaroIniC ini;
    EXPECT_EQ(ini.ProfilePath, install.rootPath() + "Profile\\" + user + "\\");
    EXPECT_EQ(ini.IniFileName, ini.ProfilePath + "TessaroC.ini");
    EXPECT_EQ(ini.LangType, "CHT");
}

// 1, y, Yes and TRUE are all accepted in lower, mixed and upper case, and surrounding spaces are
// trimmed; on and 0 read as false.
TEST(TessaroIniC, SupportCallBackSpellings) {
    NoHostChoice noChoice;
    struct Case {
        const char* value;
        bool expected;
    };
    for (const Case& c :
         {Case{"1", true}, {"y", true}, {"Yes", true}, {"TRUE", true}, {"on", false}, {"0", false}, {" yes ", true}}) {
        Installation install;
        install.write("TessaroC.ini", std::string("[Server Information]\r\nSupportCallBack=") + c.value + "\r\n");
        EXPECT_EQ(TTessaroIniC().SupportCallBack, c.expected) << c.value;
    }
}

// DBESettings is a 4 by 8 table. Rows 0 and 1 fill all eight columns, row 2 four and row 3 three,
// and the cells past those stay empty. Column 2 of rows 0 and 1 is de-scrambled, or comes back as
// kPasswordErrorMarker as in row 1. Column 6 falls back to 300 when the stored text is not a
// number.
TEST(TessaroIniS, ReadsTheDatabaseSettings) {
    NoHostChoice noChoice;
    Installation install;
    install.write("TessaroS.ini", fixture("TessaroS.ini"));
    TTessaroIniS ini;
    EXPECT_EQ(ini.ErrorCode, "");
    EXPECT_EQ(ini.IniFileName, install.rootPath() + "TessaroS.ini");
    const Variant& s = ini.DBESettings;
    ASSERT_EQ(s.dimCount(), 2);
    EXPECT_EQ(s.length(1), 4);
    EXPECT_EQ(s.length(2), 8);
    EXPECT_EQ(s.at(0, 0), Variant("Corvane2"));
    EXPECT_EQ(s.at(0, 1), Variant("sa"));
    EXPECT_EQ(s.at(0, 2), Variant("abc"));  // de-scrambled
    EXPECT_EQ(s.at(0, 3), Variant("oracle"));
    EXPECT_EQ(s.at(0, 4), Variant("资源库"));
    EXPECT_EQ(s.at(0, 5), Variant("dbhost"));
    EXPECT_EQ(s.at(0, 6), Variant(300));  // not a number: the default
    EXPECT_EQ(s.at(0, 7), Variant(60));
    EXPECT_EQ(s.at(1, 0), Variant("CorvaneTemp"));
    EXPECT_EQ(s.at(1, 2), Variant(std::string(kPasswordErrorMarker)));
    EXPECT_EQ(s.at(1, 3), Variant("PARADOX"));
    EXPECT_EQ(s.at(1, 5), Variant("PostgreSQL"));
    EXPECT_EQ(s.at(1, 6), Variant(300));
    EXPECT_EQ(s.at(1, 7), Variant(3000));
    EXPECT_EQ(s.at(2, 0), Variant("pwhost"));
    EXPECT_EQ(s.at(2, 1), Variant(2110));
    EXPECT_EQ(s.at(2, 2), Variant(1024));
    EXPECT_EQ(s.at(2, 3), Variant("Chinese_Taiwan_Stroke_BIN"));
    EXPECT_EQ(s.at(3, 0), Variant("EDIDATA"));
    EXPECT_EQ(s.at(3, 2), Variant("B0986C"));  // taken as stored
    for (int j = 4; j < 8; ++j) EXPECT_TRUE(s.at(2, j).isEmpty()) << j;
    for (int j = 3; j < 8; ++j) EXPECT_TRUE(s.at(3, j).isEmpty()) << j;
    EXPECT_EQ(ini.SystemControlAddress, "dbhost");  // blank: the main server
    EXPECT_EQ(ini.OtherSystemControlAddress, "ctl2");
    EXPECT_EQ(ini.DBKind, 1);
    EXPECT_FALSE(ini.SupportCallBack);  // "on" is no yes
    EXPECT_THAT(ini.WorkDLLPaths, ElementsAre(install.rootPath() + "Srv\\"));
}

// DBKind is 0 without MainDBType or for PostgreSQL, 1 for Oracle and 2 for DB2. A section header
// alone still fills the defaults: name Corvane, an empty password, 211 at row 2 column 1 and the
// S_PKG work folder.
TEST(TessaroIniS, DefaultsAndDatabaseKinds) {
    NoHostChoice noChoice;
    struct Case {
        const char* type;
        int kind;
    };
    for (const Case& c :
         {Case{"", 0}, {"MainDBType=DB2\r\n", 2}, {"MainDBType=Oracle\r\n", 1}, {"MainDBType=PostgreSQL\r\n", 0}}) {
        Installation install;
        install.write("TessaroS.ini", std::string("[DBE Setting]\r\n") + c.type);
        TTessaroIniS ini;
        EXPECT_EQ(ini.DBKind, c.kind) << c.type;
        EXPECT_EQ(ini.DBESettings.at(0, 2), Variant(""));
        EXPECT_EQ(ini.DBESettings.at(0, 0), Variant("Corvane"));
        EXPECT_EQ(ini.DBESettings.at(2, 1), Variant(211));
        EXPECT_EQ(ini.SystemControlAddress, "");
        EXPECT_THAT(ini.WorkDLLPaths, ElementsAre(install.rootPath() + "S_PKG\\"));
    }
}

TEST(TessaroIniPaths, ResolvePath) {
    struct Case {
        const char* folder;
        const char* resolved;
    };
    const Case cases[] = {
        {"Pkg\\", "R:\\Root\\Pkg\\"}, {"\\Pkg2\\", "R:\\Root\\Pkg2\\"},
        {"D:\\Lib\\", "D:\\Lib\\"},   {"\\\\srv\\share\\", "\\\\srv\\share\\"},
        {"/opt/lib/", "/opt/lib/"},   {"", "R:\\Root\\"},
    };
    for (const Case& c : cases) EXPECT_EQ(ResolvePath(c.folder, "R:\\Root\\"), c.resolved) << c.folder;
}

}  // namespace
}  // namespace corvane
