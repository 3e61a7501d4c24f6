/*
 * Checks the INI reader against one shared text full of edge cases. Section and key names match
 * without regard to ASCII case, and the first of two equal keys wins. Repeated sections join into
 * one, quotes around a value are removed, and bad or missing integers fall back to the caller's
 * default. It also reads a missing file and a file that has no final line end.
 */
#include "config/IniFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace corvane {

using config::IniFile;

namespace {

using ::testing::ElementsAre;

const IniFile kIni = IniFile::fromText(
    "; comment=ignored\r\n"
    "top=outside any section\r\n"
    "[Server Information]\r\n"
    "  ComputerName =  host1 ; host2  \r\n"
    "ServerPort=0x1F\r\n"
    "Port2=$10\r\n"
    "Bad=12a\r\n"
    "Big=99999999999\r\n"
    "Neg= -7\r\n"
    "Empty=\r\n"
    "Quoted=\" a b \"\r\n"
    "computername=second\r\n"
    "no equals sign\r\n"
    "[资料]\r\n"
    "名称=资源\r\n"
    "[server information]\r\n"
    "Later=joined\r\n");

TEST(IniFileTest, SectionsAndKeysWithoutRegardToCase) {
    // The value is trimmed but keeps its ';', so nothing after it is cut as a comment; the later
    // computername=second does not replace the first value.
    EXPECT_EQ(kIni.readString("SERVER INFORMATION", "computername", "x"), "host1 ; host2");
    EXPECT_EQ(kIni.readString("Server Information", "Later", "x"), "joined");  // a repeated section continues
    EXPECT_EQ(kIni.readString("Server Information", "Missing", "fallback"), "fallback");
    EXPECT_EQ(kIni.readString("Nowhere", "ComputerName", "fallback"), "fallback");
    EXPECT_EQ(kIni.readString("Server Information", "Empty", "fallback"), "");  // present but empty
    EXPECT_EQ(kIni.readString("Server Information", "Quoted", ""), " a b ");
    // A key placed above every section cannot be reached through the empty section name.
    EXPECT_EQ(kIni.readString("", "top", "none"), "none");
    EXPECT_TRUE(kIni.sectionExists("server INFORMATION"));
    EXPECT_TRUE(kIni.valueExists("Server Information", "EMPTY"));
    EXPECT_FALSE(kIni.valueExists("Server Information", "no equals sign"));
}

TEST(IniFileTest, ChineseNamesFoldOnlySingleByteLetters) {
    EXPECT_EQ(kIni.readString("资料", "名称", ""), "资源");
    // "资" (D7CA) and a character that differs only in a folded trail byte must differ.
    IniFile ini = IniFile::fromText("[S]\r\n\x81\x61=lower\r\n\x81\x41=upper\r\n");
    EXPECT_EQ(ini.readString("S", "\x81\x61", ""), "lower");
    EXPECT_EQ(ini.readString("S", "\x81\x41", ""), "upper");
}

TEST(IniFileTest, IntegersWithDefaults) {
    struct Case {
        const char* key;
        int expected;
    };
    // 0x1F gives 31 and $10 gives 16. 12a, an overflowing number, an empty value and a missing key
    // all give the default 211, while the spaces before -7 are allowed.
    const Case cases[] = {{"ServerPort", 31}, {"Port2", 16},  {"Bad", 211},    {"Big", 211},
                          {"Neg", -7},        {"Empty", 211}, {"Missing", 211}};
    for (const Case& c : cases) EXPECT_EQ(kIni.readInteger("Server Information", c.key, 211), c.expected) << c.key;
}

TEST(IniFileTest, SectionValuesInFileOrder) {
    EXPECT_THAT(kIni.readSectionValues("资料"), ElementsAre("名称=资源"));
    // Spaces around the first '=' are trimmed, any later '=' stays in the value, and both A lines
    // are kept in file order.
    EXPECT_THAT(IniFile::fromText("[W]\nA=1\nB = x=y \nA=2\n").readSectionValues("w"),
                ElementsAre("A=1", "B=x=y", "A=2"));
    EXPECT_TRUE(kIni.readSectionValues("Nowhere").empty());
}

TEST(IniFileTest, UnreadableFileReadsAsEmpty) {
    IniFile missing("/nonexistent/TessaroC.ini");
    EXPECT_EQ(missing.readString("CodePage", "UICodePage", "936"), "936");
    test::TempDir dir;
    test::writeFile(dir / "a.ini", "[CodePage]\nUICodePage=950");  // no line end at the end
    // The path is joined with a backslash and the file is still found.
    EXPECT_EQ(IniFile(dir.path().string() + "\\a.ini").readString("codepage", "uicodepage", ""), "950");
}

}  // namespace
}  // namespace corvane
