/*
 * Tests conversion between code-page bytes and UTF-16 for GBK, Big5 and the US OEM page, plus the
 * UTF-8 helpers. Round trips, unmapped input, truncated multibyte sequences and unknown code pages
 * are each checked, and the last test switches the global code page 950 extension on and off
 * around its checks.
 */
#include "platform/core/CodePage.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace corvane {
namespace {

struct RoundTrip {
    int codePage;
    std::string bytes;
    std::u16string text;
};

TEST(CodePageTest, DecodesAndEncodesEachCodePage) {
    const RoundTrip cases[] = {
        {CP_GBK, "", u""},
        {CP_GBK, "MB001 abc", u"MB001 abc"},
        {CP_GBK, "\xb1\xa3\xb4\xe6\xca\xa7\xb0\xdc", u"保存失败"},
        {CP_GBK, "\x80", u"€"},
        {CP_GBK, "A\xd7\xca\xd4\xb4Z", u"A资源Z"},
        {CP_BIG5, "\xb8\xea\xb7\xbd", u"資源"},
        {CP_OEM_US, "\x82t\xe9", u"\u00e9t\u0398"},
    };
    // Each case is checked both ways, so its bytes must be the exact encoding of its text, the
    // empty case included.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        EXPECT_EQ(codePageToUtf16(c.bytes, c.codePage), c.text);
        EXPECT_EQ(utf16ToCodePage(c.text, c.codePage), c.bytes);
    }
}

TEST(CodePageTest, UnmappedCharactersBecomeQuestionMarks) {
    // Characters the target page cannot hold encode as one '?' each, a surrogate pair included,
    // and bytes that form no character decode as '?' while a following ASCII byte is kept.
    EXPECT_EQ(utf16ToCodePage(u"a\u00e9b", CP_BIG5), "a?b");
    EXPECT_EQ(utf16ToCodePage(u"x\U0001F600y", CP_GBK), "x?y");  // beyond the BMP
    EXPECT_EQ(utf16ToCodePage(u"\xD800z", CP_GBK), "?z");        // lone surrogate
    EXPECT_EQ(codePageToUtf16("\xff", CP_GBK), u"?");
    EXPECT_EQ(codePageToUtf16("ab\xb1", CP_GBK), u"ab?");     // lead byte at the end
    EXPECT_EQ(codePageToUtf16("\xb1\x20z", CP_GBK), u"? z");  // lead byte before ASCII
}

TEST(CodePageTest, LongMixedTextRoundTrips) {
    std::u16string text;
    // i % 3 is zero 334 times, so the text holds 334 copies of the ASCII word and 666 of the
    // Chinese one, mixing single and double bytes.
    for (int i = 0; i < 1000; ++i) text += (i % 3 ? u"资源主档" : u"resource-");
    std::string gbk = utf16ToCodePage(text, CP_GBK);
    EXPECT_EQ(codePageToUtf16(gbk, CP_GBK), text);
}

TEST(CodePageTest, Utf8AtTheEdges) {
    EXPECT_EQ(gbkToUtf8("\xd7\xca\xd4\xb4"), "\xe8\xb5\x84\xe6\xba\x90");  // 资源 in UTF-8
    EXPECT_EQ(utf8ToGbk("\xe8\xb5\x84\xe6\xba\x90"), "资源");
    EXPECT_EQ(utf16ToUtf8(utf8ToUtf16("a\xf0\x9f\x98\x80z")), "a\xf0\x9f\x98\x80z");
    // A lone lead byte in UTF-8 decodes to U+FFFD, unlike the '?' the code-page decoder gives.
    EXPECT_EQ(utf8ToUtf16("\xc3"), u"\uFFFD");
}

TEST(CodePageTest, UnknownCodePagesUseGbk) {
    // Code page 1234 is not supported, so its bytes are decoded with the GBK table.
    EXPECT_EQ(codePageToUtf16("\xd7\xca", 1234), u"资");
    EXPECT_FALSE(isSupportedCodePage(1234));
}

// Turns the code page 950 extension on for a scope.
struct Big5Extension {
    // Constructor and destructor switch the extension, so it is off again for later tests however
    // the block ends.
    Big5Extension() { setCodePage950Extension(true); }
    ~Big5Extension() { setCodePage950Extension(false); }
};

TEST(CodePageTest, Big5ExtensionMapsItsPairsBothWays) {
    struct Case {
        const char* bytes;
        char16_t unit;
    };
    const Case cases[] = {
        {"\x81\x80", 0xA001}, {"\xfe\xa0", 0xC07E}, {"\xa4\x90", 0xB024}, {"\xa3\xc0", 0xC101},
        {"\xa3\xdf", 0xC120}, {"\xa3\xe1", 0xC122}, {"\xa3\xfe", 0xC13F},
    };
    {
        Big5Extension on;
        EXPECT_TRUE(codePage950Extension());
        for (const Case& c : cases) {
            EXPECT_EQ(codePageToUtf16(c.bytes, CP_BIG5), std::u16string(1, c.unit)) << std::hex << int(c.unit);
            EXPECT_EQ(utf16ToCodePage(std::u16string(1, c.unit), CP_BIG5), c.bytes) << std::hex << int(c.unit);
        }
        // Ordinary characters keep their codes; a 0xFF lead decodes only.
        EXPECT_EQ(codePageToUtf16("\xb8\xea\x81\x80"
                                  "A",
                                  CP_BIG5),
                  u"\u8cc7\ua001A");
        EXPECT_EQ(codePageToUtf16("\xff\x80", CP_BIG5), u"\ua07f");
        // The 0xFF-lead pair decodes, but its character does not encode back and becomes '?'.
        EXPECT_EQ(utf16ToCodePage(u"\ua07f", CP_BIG5), "?");
        EXPECT_EQ(utf16ToCodePage(u"\ua001", CP_GBK), "?");  // other code pages are left alone
    }
    EXPECT_FALSE(codePage950Extension());
    EXPECT_EQ(utf16ToCodePage(u"\ua001", CP_BIG5), "?");
    EXPECT_NE(codePageToUtf16("\x81\x80", CP_BIG5), u"\ua001");
}

}  // namespace
}  // namespace corvane
