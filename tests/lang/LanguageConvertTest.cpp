/*
 * Tests ConvertTables, which converts text between GB and BIG5 character by character. It uses
 * entries parsed from a table file, and for any character without an entry it falls back to the
 * system's code page conversion. The tests also cover GBKIndex and Big5Index, which compute an
 * index from a lead byte and a trail byte. parse() reports the first error together with its line
 * number and keeps no entries when it fails. The fixture table has four entries in each direction,
 * and the generated table fills both index ranges. system() computes the fallback result a
 * character should get.
 */
#include "lang/LanguageConvert.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/CodePage.h"
#include "tests/support/TestSupport.h"

namespace corvane::lang {
namespace {

std::string fixtureTable() { return *test::readFile(std::filesystem::path(CORVANE_FIXTURES) / "Language"); }

// Fails the calling test with the parser's message if parse refuses the text, and returns whatever
// was parsed either way.
ConvertTables tablesOf(const std::string& text) {
    ConvertTables tables;
    std::string error;
    EXPECT_TRUE(tables.parse(text, error)) << error;
    return tables;
}

// The pair as the system's code pages convert it.
std::string system(std::string_view bytes, int from, int to) {
    // Decodes the bytes to UTF-16 from one code page, then encodes the result to the other.
    return utf16ToCodePage(codePageToUtf16(bytes, from), to);
}

TEST(LanguageConvertIndex, GBKIndex) {
    struct Case {
        unsigned lead, trail;
        int index;
    };
    // Each case pairs a lead byte and a trail byte with the expected index, where -1 marks a pair
    // that has no index.
    const Case cases[] = {
        {0xA1, 0xA1, 0},   {0xB0, 0xA1, 1410}, {0x81, 0x40, 8178},  {0xAA, 0x40, 14290}, {0xA8, 0x40, 22535},
        {0xA8, 0xB0, 673}, {0xF8, 0xA1, -1},   {0xA9, 0xA0, 22728}, {0xF7, 0xFE, 8177},  {0xAC, 0xA1, -1},
        {0xA1, 0x40, -1},  {0x80, 0x40, -1},   {0xFE, 0xA0, 22534},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GBKIndex(static_cast<std::uint8_t>(c.lead), static_cast<std::uint8_t>(c.trail)), c.index)
            << std::hex << c.lead << " " << c.trail;
}

TEST(LanguageConvertIndex, Big5Index) {
    struct Case {
        unsigned lead, trail;
        int index;
    };
    // Unlike GBKIndex, a lead byte just below the range gives a negative index other than -1 here,
    // as the last case expects.
    const Case cases[] = {{0xA1, 0x40, 0},  {0xA1, 0xA1, 63}, {0xA4, 0x40, 471}, {0xFE, 0xFE, 14757},
                          {0xA1, 0x80, -1}, {0xA1, 0x7F, -1}, {0xA0, 0x40, -157}};
    for (const Case& c : cases)
        EXPECT_EQ(Big5Index(static_cast<std::uint8_t>(c.lead), static_cast<std::uint8_t>(c.trail)), c.index)
            << std::hex << c.lead << " " << c.trail;
}

TEST(LanguageConvertTables, TableEntriesComeFirstThenTheSystem) {
    ConvertTables tables = tablesOf(fixtureTable());
    EXPECT_EQ(tables.big5Entries(), 4u);
    EXPECT_EQ(tables.gbEntries(), 4u);
    struct Case {
        std::string gb, big5;
    };
    const Case toBig5[] = {
        {"\xA1\xA1", "\xA1\x40"},                           // table
        {"\xA1\xA3", "\xB0\xDA"},                           // table, not what the system says
        {"\xA1\xA4", system("\xA1\xA4", CP_GBK, CP_BIG5)},  // "$0000": no entry
        {"中文", system("中文", CP_GBK, CP_BIG5)},          // beyond the table
        {"MB001 资源=", "MB001 " + system("资源", CP_GBK, CP_BIG5) + "="},
        {"\x80", "\xA3\xE1"},  // the byte 0x80 alone
        {"ab\xB0", "ab\xB0"},  // a lead byte at the end stays
    };
    for (const Case& c : toBig5) EXPECT_EQ(tables.gbToBig5(c.gb), c.big5) << test::utf8(c.gb);
    const Case toGb[] = {
        {"\xA1\xA1", "\xA1\x40"}, {"\xA3\xAC", "\xA1\x41"},
        {"\xA1\xA2", "\xA1\x42"}, {system("\xA4\xA4", CP_BIG5, CP_GBK), "\xA4\xA4"},
        {"ab\xA4", "ab\xA4"},
    };
    for (const Case& c : toGb) EXPECT_EQ(tables.big5ToGb(c.big5), c.gb) << test::utf8(c.gb);
}

TEST(LanguageConvertTables, AsciiPassesThroughAtEveryLength) {
    ConvertTables tables = tablesOf(fixtureTable());
    std::string ascii;
    // Grows the text one printable ASCII byte at a time up to 300 bytes, checking every length in
    // both directions.
    for (int i = 0; i < 300; ++i) {
        ascii.push_back(static_cast<char>(0x20 + i % 0x5F));
        ASSERT_EQ(tables.gbToBig5(ascii), ascii) << i;
        ASSERT_EQ(tables.big5ToGb(ascii), ascii) << i;
    }
}

TEST(LanguageConvertTables, StrayLeadBytesNeverSwallowTheNextCharacter) {
    // With empty tables only the system fallback applies. A lead byte followed by a byte that
    // cannot trail it is kept as it is, and the following byte is converted on its own.
    ConvertTables tables;
    EXPECT_EQ(tables.gbToBig5("\xB0 x"), "\xB0 x");
    EXPECT_EQ(tables.gbToBig5("\xB0\x7F"), "\xB0\x7F");
    EXPECT_EQ(tables.big5ToGb("\xA4\x30z"), "\xA4\x30z");
    EXPECT_EQ(tables.big5ToGb("\xA4\x80z"), "\xA4\x80z");
    EXPECT_EQ(tables.big5ToGb("\x80\x40"), "\x80\x40");  // 0x80 leads no BIG5 character
}

TEST(LanguageConvertTables, LongTextsTakeTheBulkPathTheSameWay) {
    ConvertTables tables = tablesOf(fixtureTable());
    std::string text, expected;
    // Builds a long text from six pieces and expects each piece's own conversion, so the path for
    // long texts must match piece-by-piece conversion exactly.
    for (int i = 0; i < 200; ++i) {
        const std::string pieces[] = {"\xA1\xA1", "abc", "\x80", "中", "\xA1\xA3\xA1\xA3\xA1\xA3\xA1\xA3", "\xB0 "};
        const std::string& piece = pieces[i % 6];
        text += piece;
        expected += tables.gbToBig5(piece);
    }
    EXPECT_EQ(tables.gbToBig5(text), expected);
    // The buffer overload writes into memory the caller provides and returns the number of bytes
    // written; twice the input size is provided here.
    std::string buffer(text.size() * 2, '\0');
    EXPECT_EQ(std::string(buffer.data(), tables.gbToBig5(text.data(), text.size(), buffer.data())), expected);
}

TEST(LanguageConvertTables, MalformedFilesAreRefusedWhole) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Each text must fail with exactly this message. Afterwards both tables stay empty, so
    // conversion uses the system fallback.
    const Case cases[] = {
        {"[GB]\r\nGBA1A1=$a140\r\n", "line 2: the code is not four upper-case hexadecimal digits"},
        {"GBA1A1=$A140\nBIG5A140=$A1A1\n", "line 2: a BIG5 line after the GB lines"},
        {"BIG5A140=$A1A1\nXA1A1=$A140\n", "line 2: neither a BIG5 nor a GB line"},
        {"GBA1A1=$A14\n", "line 1: the code is too short"},
        {"GBA1A1 $A140\n", "line 1: no '=' in the line"},
        {"GBA1A1=$0041\n", "line 1: the code has a blank or control byte"},
        {"GBA1A1=$A100\n", "line 1: the code has a blank or control byte"},
    };
    for (const Case& c : cases) {
        ConvertTables tables;
        std::string error;
        EXPECT_FALSE(tables.parse(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(tables.gbEntries(), 0u);
        EXPECT_EQ(tables.big5Entries(), 0u);
        EXPECT_EQ(tables.gbToBig5("\xA1\xA1"), system("\xA1\xA1", CP_GBK, CP_BIG5));
    }
    ConvertTables tables;
    std::string error;
    // Accepted input: text after a second '=' is ignored, and stray CRs, blank lines and section
    // headers are skipped. The blank code is counted as an entry but still falls back.
    EXPECT_TRUE(tables.parse("GBA1A1=$A140=comment\r\r\n\n[x]\nGBA1A2=$2020\n", error)) << error;
    EXPECT_EQ(tables.gbEntries(), 2u);
    EXPECT_EQ(tables.gbToBig5("\xA1\xA1\xA1\xA2"),
              "\xA1\x40" + system("\xA1\xA2", CP_GBK, CP_BIG5));  // blanks: no entry
}

TEST(LanguageConvertTables, GeneratedTableConvertsBothWays) {
    ConvertTables tables = tablesOf(*test::readFile(CORVANE_LANGUAGE_TABLE));
    // One entry per index: the largest indices tested above are 14757 and 22728, so the tables
    // hold 14758 (94 × 157) and 22729 entries.
    EXPECT_EQ(tables.big5Entries(), 94u * 157u);
    EXPECT_EQ(tables.gbEntries(), 22729u);
    struct Case {
        const char* gb;
        const char16_t* traditional;
    };
    // Character by character, in the Taiwan standard's forms.
    const Case cases[] = {
        {"资源主档", u"資源主檔"}, {"保存失败", u"保存失敗"}, {"MB001=中", u"MB001=中"}, {"、。", u"、。"}};
    for (const Case& c : cases) {
        // Each case has to round-trip: GB to BIG5 gives the traditional form, and converting back
        // gives the original GB text.
        std::string big5 = tables.gbToBig5(c.gb);
        EXPECT_EQ(codePageToUtf16(big5, CP_BIG5), c.traditional) << test::utf8(c.gb);
        EXPECT_EQ(tables.big5ToGb(big5), c.gb) << test::utf8(c.gb);
    }
    EXPECT_EQ(codePageToUtf16(tables.gbToBig5("着"), CP_BIG5), u"著");  // Big5 has no 着
    EXPECT_EQ(tables.big5ToGb(utf16ToCodePage(u"資源主檔", CP_BIG5)), "资源主档");
    // With the generated table too, the single byte 0x80 converts in both directions.
    EXPECT_EQ(tables.big5ToGb("\xA3\xE1"), "\x80");
    EXPECT_EQ(tables.gbToBig5("\x80"), "\xA3\xE1");
}

}  // namespace
}  // namespace corvane::lang
