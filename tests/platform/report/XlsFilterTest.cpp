// The .xls filter's files, each read back by an independent reader
// (read_xls.py: an audit of the compound document and the records, then
// python3-xlrd): texts, numbers, empty cells, long texts over CONTINUE
// records, the row and column limits, a file past the header's 109 FAT
// sectors, sheet names and the failures.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/CodePage.h"
#include "platform/report/XlsFilter.h"
#include "tests/platform/report/XlsReadBack.h"
#include "tests/support/TestSupport.h"

namespace corvane {

using report::EXlsCreateError;
using report::EXlsError;
using report::EXlsLimitError;
using report::XlsCellType;
using report::XlsFilter;

namespace {

namespace fs = std::filesystem;
using test::XlsCell;
using test::XlsReadBack;

// The filter takes its path as GBK bytes, so every path the filesystem gives in UTF-8 is converted
// before it is handed over; a name outside ASCII is built with gbkToUtf8 first so the two
// conversions meet.
std::string modulePath(const fs::path& path) { return utf8ToGbk(path.string()); }

// Expects a text cell holding the GBK text.
void expectText(const XlsReadBack& read, int row, int column, const std::string& gbk) {
    // A missing cell returns null; the ASSERT leaves only this helper, so the calling test goes on
    // and reports its other cells too.
    const XlsCell* cell = read.cell(row, column);
    ASSERT_NE(cell, nullptr) << "no cell at " << row << "," << column << ", expected " << test::utf8(gbk);
    EXPECT_EQ(cell->kind, XlsCell::Text) << row << "," << column;
    // The reader reports texts in UTF-8 while the test's texts are GBK bytes, so the expected text
    // is converted before comparing.
    EXPECT_EQ(cell->text, gbkToUtf8(gbk)) << row << "," << column;
}

void expectNumber(const XlsReadBack& read, int row, int column, double value) {
    const XlsCell* cell = read.cell(row, column);
    ASSERT_NE(cell, nullptr) << "no cell at " << row << "," << column << ", expected " << value;
    EXPECT_EQ(cell->kind, XlsCell::Number) << row << "," << column;
    // Bit patterns are compared rather than values, so -0.0 must not come back as 0 and 0.1 must
    // come back with the same 64 bits, not a rounded neighbour.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(cell->number), std::bit_cast<std::uint64_t>(value))
        << row << "," << column << ": read " << cell->number << ", wrote " << value;
}

// Each test gets a fresh temporary directory in dir_, and file() names a path inside it, so files
// from one test never meet another's.
class XlsFilterTest : public ::testing::Test {
protected:
    fs::path file(const std::string& name = "export.xls") const { return dir_ / name; }
    // A file that is not sound adds a non-fatal failure listing the audit's problems, but the
    // result is still returned so the test's own cell checks run and report as well.
    XlsReadBack readSound(const fs::path& path) const {
        XlsReadBack read = test::readXls(path);
        EXPECT_TRUE(read.sound()) << test::problems(read);
        return read;
    }

    test::TempDir dir_;
};

TEST_F(XlsFilterTest, LabelsTextsAndNumbersReadBack) {
    const std::vector<std::string> labels = {"数值", "资源名称", "备注"};
    // Besides ordinary decimals, the values straddle 2^29, the bounds of a signed 30-bit integer,
    // and include -0.0, the smallest subnormal and the largest finite double, so whichever
    // encoding the filter picks for each value must round-trip exactly.
    const std::vector<double> numbers = {0,
                                         1,
                                         -1,
                                         42,
                                         0.5,
                                         0.1,
                                         3.14159,
                                         -2.5,
                                         12.34,
                                         -0.07,
                                         1234567.89,
                                         1e15,
                                         123456789012345678.0,
                                         536870911,
                                         536870912,
                                         -536870912,
                                         -536870913,
                                         2.5e9,
                                         -0.0,
                                         1e-300,
                                         5e-324,
                                         1.7976931348623157e308,
                                         -98765.4321};
    // Quotes, a backslash, CR LF and a tab, leading and trailing spaces and one-character texts
    // must come back unchanged: no trimming or escaping.
    const std::vector<std::string> texts = {"R0001",
                                            "资源名称",
                                            "第1工厂 / Line-A",
                                            "含\"引号\"与\\反斜杠",
                                            "多行\r\n第二行\t制表",
                                            "·",
                                            "繁體字與簡體字",
                                            "€100",
                                            " 前后空格 ",
                                            "A"};
    fs::path path = file();
    {
        // The second argument is the sheet name; the enclosing braces destroy the filter before
        // the file is read back.
        XlsFilter filter(modulePath(path), "RESI01");
        filter.start();
        for (int c = 0; c < static_cast<int>(labels.size()); ++c) filter.writeText(0, c, labels[c]);
        for (std::size_t i = 0; i < numbers.size(); ++i) filter.writeNumber(static_cast<int>(i) + 1, 0, numbers[i]);
        for (std::size_t i = 0; i < texts.size(); ++i) filter.writeText(static_cast<int>(i) + 1, 1, texts[i]);
        filter.storePage();
        filter.finish();
    }
    XlsReadBack read = readSound(path);
    EXPECT_EQ(read.sheetName, "RESI01");
    // 23 numbers under one label row give 24 rows; three labels make three columns although the
    // data fills only the first two.
    EXPECT_EQ(read.rows, static_cast<int>(numbers.size()) + 1);
    EXPECT_EQ(read.columns, 3);
    for (int c = 0; c < static_cast<int>(labels.size()); ++c) expectText(read, 0, c, labels[c]);
    for (std::size_t i = 0; i < numbers.size(); ++i) expectNumber(read, static_cast<int>(i) + 1, 0, numbers[i]);
    for (std::size_t i = 0; i < texts.size(); ++i) expectText(read, static_cast<int>(i) + 1, 1, texts[i]);
    // The count rules out any cell written beyond the ones checked above.
    EXPECT_EQ(read.cells.size(), labels.size() + numbers.size() + texts.size());
}

// An empty string, a null, a default Variant and an empty writeText leave no cell, while values
// are converted to the asked type: the text "12.5" becomes the number 12.5 and the integer 42 the
// text "42"; with the wide text that is 5 cells.
TEST_F(XlsFilterTest, EmptyValuesWriteNoCell) {
    fs::path path = file();
    {
        XlsFilter filter(modulePath(path));
        filter.start();
        filter.writeData(0, 0, XlsCellType::Text, Variant("编号"));
        filter.writeData(0, 1, XlsCellType::Text, Variant(""));
        filter.writeData(0, 2, XlsCellType::Text, Variant::null());
        filter.writeData(0, 3, XlsCellType::Number, Variant());
        filter.writeData(0, 4, XlsCellType::Number, Variant::null());
        filter.writeText(0, 5, "");
        filter.writeData(0, 6, XlsCellType::Number, Variant("12.5"));
        filter.writeData(0, 7, XlsCellType::Text, Variant(42));
        filter.writeData(0, 8, XlsCellType::Number, Variant(-7));
        filter.writeData(1, 1, XlsCellType::Text, Variant(std::u16string(u"宽字符")));
        filter.finish();
    }
    XlsReadBack read = readSound(path);
    expectText(read, 0, 0, "编号");
    for (int c : {1, 2, 3, 4, 5}) EXPECT_EQ(read.cell(0, c), nullptr) << "column " << c << " should be empty";
    expectNumber(read, 0, 6, 12.5);
    expectText(read, 0, 7, "42");
    expectNumber(read, 0, 8, -7);
    expectText(read, 1, 1, "宽字符");
    EXPECT_EQ(read.cells.size(), 5u);
    // With no sheet name given the sheet is called Sheet1.
    EXPECT_EQ(read.sheetName, "Sheet1");
}

// start followed straight by finish must still give a file the reader accepts, with no rows.
TEST_F(XlsFilterTest, AnEmptySheetIsAFile) {
    fs::path path = file();
    {
        XlsFilter filter(modulePath(path));
        filter.start();
        filter.finish();
    }
    XlsReadBack read = readSound(path);
    EXPECT_EQ(read.rows, 0);
    EXPECT_TRUE(read.cells.empty());
}

// Rows 0 to 2999 cycle through five columns and three texts, so each text is written a thousand
// times yet the shared string table may keep it only once.
TEST_F(XlsFilterTest, RepeatedTextsShareOneStringAndStillReadBack) {
    const std::vector<std::string> values = {"第1工厂", "第2工厂", "小时"};
    fs::path path = file();
    {
        XlsFilter filter(modulePath(path));
        filter.start();
        for (int r = 0; r < 3000; ++r) filter.writeText(r, r % 5, values[static_cast<std::size_t>(r) % 3]);
        filter.finish();
    }
    XlsReadBack read = readSound(path);
    for (int r = 0; r < 3000; ++r) expectText(read, r, r % 5, values[static_cast<std::size_t>(r) % 3]);
    EXPECT_LE(read.audit["sst_unique"], 4) << "three texts and at most one padding string";
}

// After 30000 distinct texts, two more appear only late and are repeated 15000 times each; 30003
// allows the 30002 distinct texts and one padding string, so the late ones must be shared as well.
TEST_F(XlsFilterTest, TextsThatFirstComeLateAreSharedToo) {
    fs::path path = file();
    {
        XlsFilter filter(modulePath(path));
        filter.start();
        for (int r = 0; r < 30000; ++r) filter.writeText(r, 0, "R" + std::to_string(r));  // all different
        for (int r = 0; r < 30000; ++r) filter.writeText(r, 1, r % 2 ? "停用" : "使用中");
        filter.finish();
    }
    XlsReadBack read = readSound(path);
    expectText(read, 29999, 0, "R29999");
    expectText(read, 29999, 1, "停用");
    expectText(read, 29998, 1, "使用中");
    EXPECT_LE(read.audit["sst_unique"], 30003);
}

// NaN and both infinities become error cells with code 0x24, which the message names #NUM!; the
// ordinary number after them is unaffected.
TEST_F(XlsFilterTest, NumbersTheFormatCannotHoldBecomeErrors) {
    fs::path path = file();
    {
        XlsFilter filter(modulePath(path));
        filter.start();
        filter.writeNumber(0, 0, std::numeric_limits<double>::quiet_NaN());
        filter.writeNumber(0, 1, std::numeric_limits<double>::infinity());
        filter.writeNumber(0, 2, -std::numeric_limits<double>::infinity());
        filter.writeNumber(0, 3, 1.5);
        filter.finish();
    }
    XlsReadBack read = readSound(path);
    for (int c = 0; c < 3; ++c) {
        const XlsCell* cell = read.cell(0, c);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->kind, XlsCell::Error);
        EXPECT_EQ(cell->code, 0x24) << "#NUM!";
    }
    expectNumber(read, 0, 3, 1.5);
}

// With a multi-byte unit the result has `times` characters, not `times` bytes.
std::string repeated(std::string_view unit, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += unit;
    return out;
}

// n characters, one byte each (narrow) or Chinese, different for every seed.
std::string textOf(std::size_t n, bool chinese, int seed) {
    // The seed shifts where the cycle starts, so texts of neighbouring lengths differ in content
    // as well as length.
    static const char* const kHanzi[] = {"资", "源", "主", "档", "工", "厂", "产", "能", "单", "位"};
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += chinese ? kHanzi[(i + static_cast<std::size_t>(seed)) % 10]
                       : std::string(1, static_cast<char>('a' + (i + static_cast<std::size_t>(seed)) % 26));
    return out;
}

TEST_F(XlsFilterTest, LongTextsSpanContinueRecordsAndAreCutAtTheCellLimit) {
    struct Long {
        std::string text;
        std::string expected;
    };
    // 8300 characters is more than the 8224 bytes one record holds; 32767 characters is kept
    // whole, while 40000 and 33000 are cut to 32767 characters, counted in characters even for
    // Chinese; the mixed text of 27000 characters changes width partway through.
    std::vector<Long> longs = {
        {repeated("x", 8300), repeated("x", 8300)},
        {repeated("资", 5000), repeated("资", 5000)},
        {repeated("y", 32767), repeated("y", 32767)},
        {repeated("z", 40000), repeated("z", 32767)},
        {repeated("源", 33000), repeated("源", 32767)},
        {repeated("ab", 9000) + repeated("工", 9000), repeated("ab", 9000) + repeated("工", 9000)},
    };
    fs::path path = file();
    {
        XlsFilter filter(modulePath(path));
        filter.start();
        for (std::size_t i = 0; i < longs.size(); ++i) filter.writeText(static_cast<int>(i), 0, longs[i].text);
        // Texts of every length up to 600, narrow and Chinese by turns, put
        // string headers and record ends at every offset near a boundary.
        for (int n = 1; n <= 600; ++n) filter.writeText(n, 1, textOf(static_cast<std::size_t>(n), n % 2, n));
        filter.finish();
    }
    XlsReadBack read = readSound(path);
    for (std::size_t i = 0; i < longs.size(); ++i) expectText(read, static_cast<int>(i), 0, longs[i].expected);
    for (int n = 1; n <= 600; ++n) expectText(read, n, 1, textOf(static_cast<std::size_t>(n), n % 2, n));
    // More than 40 SST records shows the strings really were split across CONTINUE records.
    EXPECT_GT(read.audit["sst_records"], 40) << "the strings should span many CONTINUE records";
}

// The first record holds the SST's 8 bytes of counts, then the first
// string (3 bytes of header and one byte a character): a first text of
// 8224 - 8 - 3 - room characters leaves `room` bytes for the second.
TEST_F(XlsFilterTest, AStringHeaderStaysWithItsFirstCharacter) {
    // Each of the twelve runs writes its own file, narrow and Chinese second texts for every room
    // from 1 to 6 bytes.
    for (std::size_t room = 1; room <= 6; ++room)
        for (bool chinese : {false, true}) {
            fs::path path = file("room" + std::to_string(room) + (chinese ? "w" : "n") + ".xls");
            // With room 1 to 3 the first record cannot hold the second string's 3-byte header plus
            // even one character; with room 4 to 6 a narrow second text can start in it, so the
            // boundary falls at every offset around the header.
            const std::string first = repeated("f", 8224 - 8 - 3 - room);
            const std::string second = textOf(5, chinese, static_cast<int>(room));
            {
                XlsFilter filter(modulePath(path));
                filter.start();
                filter.writeText(0, 0, first);
                filter.writeText(1, 0, second);
                filter.finish();
            }
            XlsReadBack read = readSound(path);
            expectText(read, 0, 0, first);
            expectText(read, 1, 0, second);
        }
}

TEST_F(XlsFilterTest, FullSheetPastTheHeaderFatEntriesAndNoRowBeyond) {
    constexpr int kColumns = 7;
    // With seven columns r * 7 + c is a different integer for every cell, and the third added
    // keeps each value off the integers.
    auto value = [](int r, int c) { return r * 7.0 + c + 1.0 / 3.0; };  // never the short RK form
    fs::path path = file();
    {
        XlsFilter filter(modulePath(path));
        filter.start();
        // kMaxRows rows of seven numbers grow the file past 109 * 128 * 512 bytes, more than the
        // 109 FAT sectors listed in the header can map, so the FAT must be extended through DIFAT
        // sectors.
        for (int r = 0; r < XlsFilter::kMaxRows; ++r)
            for (int c = 0; c < kColumns; ++c) filter.writeNumber(r, c, value(r, c));
        // Rows and columns past the limits and negative ones raise EXlsLimitError without breaking
        // the filter: the write to the last column below still succeeds and is counted in the
        // cells.
        EXPECT_THROW(filter.writeNumber(XlsFilter::kMaxRows, 0, 1), EXlsLimitError);
        EXPECT_THROW(filter.writeText(XlsFilter::kMaxRows + 5, 0, "x"), EXlsLimitError);
        EXPECT_THROW(filter.writeText(0, XlsFilter::kMaxColumns, "x"), EXlsLimitError);
        EXPECT_THROW(filter.writeNumber(-1, 0, 1), EXlsLimitError);
        EXPECT_THROW(filter.writeData(0, -1, XlsCellType::Text, Variant()), EXlsLimitError);
        filter.writeText(0, XlsFilter::kMaxColumns - 1, "最后一列");
        filter.finish();
    }
    EXPECT_GT(fs::file_size(path), 109u * 128 * 512) << "the FAT should need DIFAT sectors";
    XlsReadBack read = readSound(path);
    EXPECT_GE(read.audit["difat_sectors"], 1);
    EXPECT_GT(read.audit["fat_sectors"], 109);
    EXPECT_EQ(read.rows, XlsFilter::kMaxRows);
    EXPECT_EQ(read.columns, XlsFilter::kMaxColumns);
    // The count is asserted first, and each cell below is checked with one ASSERT_TRUE, so a bad
    // sheet stops at its first wrong cell instead of reporting millions of failures.
    ASSERT_EQ(read.cells.size(), static_cast<std::size_t>(XlsFilter::kMaxRows) * kColumns + 1);
    for (int r = 0; r < XlsFilter::kMaxRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const XlsCell* cell = read.cell(r, c);
            ASSERT_TRUE(cell && cell->kind == XlsCell::Number && cell->number == value(r, c)) << r << "," << c;
        }
    expectText(read, 0, XlsFilter::kMaxColumns - 1, "最后一列");
}

TEST_F(XlsFilterTest, LimitMessagesNameTheLimit) {
    XlsFilter filter(modulePath(file()));
    filter.start();
    try {
        // The filter is left unfinished when the test ends, which the test of unfinished files
        // below shows removes the file.
        filter.writeNumber(70000, 3, 1);
        FAIL() << "a row beyond the sheet was written";
    } catch (const EXlsLimitError& e) {
        // The message must name the limit and the row that broke it.
        EXPECT_NE(e.message().find("65536 rows"), std::string::npos) << e.message();
        EXPECT_NE(e.message().find("70000"), std::string::npos) << e.message();
        EXPECT_STREQ(e.className(), "EXlsLimitError");
    }
}

TEST_F(XlsFilterTest, SheetNamesAreKeptWithinTheFormatsRules) {
    struct Case {
        std::string given;
        std::string stored;
    };
    const std::vector<Case> cases = {
        {"RESI01", "RESI01"},
        {"资源主档", "资源主档"},
        {"a/b:c[d]*?\\", "a_b_c_d____"},
        {std::string(40, 'n'), std::string(31, 'n')},
        {"", "Sheet1"},
        {"'引号'", "_引号_"},
    };
    int i = 0;
    for (const Case& c : cases) {
        fs::path path = file("sheet" + std::to_string(i++) + ".xls");
        {
            XlsFilter filter(modulePath(path), c.given);
            filter.start();
            filter.writeText(0, 0, "x");
            filter.finish();
        }
        XlsReadBack read = readSound(path);
        EXPECT_EQ(read.sheetName, gbkToUtf8(c.stored)) << test::utf8(c.given);
    }
}

TEST_F(XlsFilterTest, AFileThatCannotBeCreatedRaisesAndLeavesNothing) {
    // One path lies in a folder that does not exist and the other is the temporary directory
    // itself, which cannot be opened as a file; both must fail in start with the path in the
    // message.
    for (fs::path path : {dir_ / "missing folder" / "x.xls", dir_.path()}) {
        XlsFilter filter(modulePath(path));
        try {
            filter.start();
            FAIL() << "created " << path;
        } catch (const EXlsCreateError& e) {
            EXPECT_NE(e.message().find(path.string()), std::string::npos) << e.message();
        }
        // After a failed start every write still raises.
        EXPECT_THROW(filter.writeText(0, 0, "x"), EXlsError);
    }
    // The failing start must not create the missing folder.
    EXPECT_FALSE(fs::exists(dir_ / "missing folder"));
}

// Writing or finishing before start, a second start, writing after storePage and a start after
// finish all raise; storePage followed by finish is allowed.
TEST_F(XlsFilterTest, CallsOutOfOrderRaise) {
    XlsFilter filter(modulePath(file()));
    EXPECT_THROW(filter.writeNumber(0, 0, 1), EXlsError);
    EXPECT_THROW(filter.finish(), EXlsError);
    filter.start();
    EXPECT_THROW(filter.start(), EXlsError);
    filter.writeNumber(0, 0, 1);
    filter.storePage();
    EXPECT_THROW(filter.writeNumber(1, 0, 1), EXlsError);
    filter.finish();
    EXPECT_THROW(filter.start(), EXlsError);
}

TEST_F(XlsFilterTest, AnUnfinishedFileIsRemovedAndNoScratchFileStays) {
    fs::path path = file(gbkToUtf8("导出") + ".xls");
    {
        XlsFilter filter(modulePath(path));
        filter.start();
        filter.writeText(0, 0, "未完成");
        // The file already exists while cells are written, not only after finish.
        EXPECT_TRUE(fs::exists(path));
    }
    // Destroying the filter without finish removes the partial file.
    EXPECT_FALSE(fs::exists(path));
    {
        XlsFilter filter(modulePath(path));
        filter.start();
        filter.writeText(0, 0, "完成");
        filter.finish();
    }
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(dir_.path())) left.push_back(entry.path());
    // After a finished run the directory holds only the one file, so no scratch file was left
    // beside it.
    EXPECT_EQ(left, std::vector<fs::path>{path});
    expectText(readSound(path), 0, 0, "完成");
}

TEST_F(XlsFilterTest, ModulePathsInWindowsNotationAndChineseFolders) {
    fs::path folder = dir_ / "c_data";
    fs::create_directories(folder / gbkToUtf8("用户"));
    // The path is given as a drive letter followed by a GBK path with backslashes; the written
    // check below requires the filter to drop the drive and treat backslashes as separators.
    std::string windowsPath = "C:" + modulePath(folder) + "\\用户\\RESI01_20260106093000.xls";
    {
        XlsFilter filter(windowsPath);
        filter.start();
        filter.writeText(0, 0, "资源编号");
        filter.finish();
    }
    fs::path written = folder / gbkToUtf8("用户") / "RESI01_20260106093000.xls";
    ASSERT_TRUE(fs::exists(written));
    expectText(readSound(written), 0, 0, "资源编号");
}

}  // namespace
}  // namespace corvane
