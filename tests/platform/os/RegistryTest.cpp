/*
 * Tests the file-based registry and file helpers: values read from an ini-style file whose
 * sections are full registry paths, the file's location from an environment variable, and
 * backslash module paths turned into native ones. It also covers the system code page read from
 * that registry. Each test writes its files in a temporary folder or swaps the registry file
 * through ScopedRegistry or ScopedEnv, so none depends on the machine's own settings.
 */
#include "platform/os/Registry.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/os/FileSystem.h"
#include "platform/os/SystemCodePage.h"
#include "tests/support/TestSupport.h"

namespace corvane {

using os::appendToFile;
using os::directoryExists;
using os::fileExists;
using os::forceDirectories;
using os::kDefaultRegistryPath;
using os::kLocalMachine;
using os::nativePath;
using os::readWholeFile;
using os::registryFilePath;
using os::RegistryKey;
using os::systemCodePage;

namespace {

// The other section holds the same value name, which shows that a lookup stays inside the
// requested key. Section, path and value names match without case, spaces around names and values
// are trimmed, and a trailing backslash on the path is accepted.
TEST(RegistryTest, ReadsKeysAndValuesWithoutRegardToCase) {
    test::TempDir dir;
    std::ofstream(dir / "reg.ini") << "; machine settings\n"
                                      "[HKEY_LOCAL_MACHINE\\Software\\Other]\n"
                                      "ClientPath=/wrong\n"
                                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QVX\\Tessaro]\n"
                                      "  ClientPath = /opt/\xe8\xb5\x84\xe6\xba\x90 \n"  // UTF-8 in the file
                                      "UseKBIG5=1\n";
    auto key = RegistryKey::openReadOnlyFrom((dir / "reg.ini").string(), kLocalMachine, "Software\\QVX\\Tessaro\\");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->readString("clientpath"), "/opt/资源");  // GBK inside the module
    EXPECT_TRUE(key->valueExists("USEKBIG5"));
    // A value that is absent reads as an empty string rather than failing.
    EXPECT_EQ(key->readString("ServerPath"), "");
    // A missing key and a missing file both give an empty result.
    EXPECT_FALSE(RegistryKey::openReadOnlyFrom((dir / "reg.ini").string(), kLocalMachine, "Software\\Missing"));
    EXPECT_FALSE(RegistryKey::openReadOnlyFrom((dir / "none.ini").string(), kLocalMachine, "Software"));
}

TEST(RegistryTest, FileComesFromTheEnvironment) {
    {
        // The inner scope ends this setting before the unset case; with the variable absent the
        // path falls back to the default.
        test::ScopedEnv env("TESSARO_REGISTRY", "/tmp/elsewhere.ini");
        EXPECT_EQ(registryFilePath(), "/tmp/elsewhere.ini");
    }
    test::ScopedEnv env("TESSARO_REGISTRY", std::nullopt);
    EXPECT_EQ(registryFilePath(), kDefaultRegistryPath);
}

TEST(FileSystemTest, ModulePathsBecomeNativePaths) {
    // Backslashes become slashes and a drive letter is dropped.
    EXPECT_EQ(nativePath("C:\\Tessaro\\Log\\a.log"), "/Tessaro/Log/a.log");
    EXPECT_EQ(nativePath("/opt/资源\\Log"), "/opt/\xe8\xb5\x84\xe6\xba\x90/Log");
}

TEST(FileSystemTest, CreatesFoldersAndAppends) {
    test::TempDir dir;
    // Backslash paths go straight into the helpers, which convert them; the check reads the same
    // file through a native path.
    std::string folder = dir.path().string() + "\\a\\b";
    ASSERT_TRUE(forceDirectories(folder));
    ASSERT_TRUE(appendToFile(folder + "\\x.txt", "one\r\n"));
    ASSERT_TRUE(appendToFile(folder + "\\x.txt", "two\r\n"));
    EXPECT_EQ(test::readFile(dir / "a/b/x.txt"), "one\r\ntwo\r\n");
    // Appending fails when a folder on the path is missing, so it does not create folders.
    EXPECT_FALSE(appendToFile(folder + "\\missing\\x.txt", "z"));
}

TEST(FileSystemTest, TellsFilesFromFoldersAndReadsWholeFiles) {
    test::TempDir dir;
    // An embedded NUL and CR LF check that readWholeFile keeps all five bytes.
    test::writeFile(dir / "x.bin", std::string("a\0b\r\n", 5));
    std::string folder = dir.path().string();
    EXPECT_TRUE(fileExists(folder + "\\x.bin"));
    EXPECT_FALSE(fileExists(folder));
    EXPECT_TRUE(directoryExists(folder));
    EXPECT_FALSE(directoryExists(folder + "\\x.bin"));
    std::string bytes;
    ASSERT_TRUE(readWholeFile(folder + "\\x.bin", bytes));
    EXPECT_EQ(bytes, std::string("a\0b\r\n", 5));
    EXPECT_FALSE(readWholeFile(folder + "\\missing", bytes));
}

// Only a numeric ACP value under the code-page key counts, with names matched without case and
// spaces trimmed. A non-numeric value, a missing ACP, no section or a registry file that does not
// exist all give 936.
TEST(SystemCodePageTest, ComesFromTheRegistryAndDefaultsTo936) {
    struct Case {
        const char* sections;
        int codePage;
    };
    const Case cases[] = {
        {"[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage]\nACP=950\n", 950},
        {"[HKEY_LOCAL_MACHINE\\system\\currentcontrolset\\control\\nls\\codepage]\nacp = 1252 \n", 1252},
        {"[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage]\nACP=95O\n", 936},
        {"[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage]\nOEMCP=437\n", 936},
        {"", 936},
    };
    for (const Case& c : cases) {
        test::ScopedRegistry registry("ClientPath=/opt", c.sections);
        EXPECT_EQ(systemCodePage(), c.codePage) << c.sections;
    }
    test::ScopedEnv none("TESSARO_REGISTRY", "/nonexistent/registry.ini");
    EXPECT_EQ(systemCodePage(), 936);
}

}  // namespace
}  // namespace corvane
