#pragma once

// The BIFF8 records of a one-sheet workbook that do not depend on the
// cells: the workbook globals before the shared string table, the
// worksheet's records before and after its cells, and the helpers that
// frame a record and write a Unicode string the way BIFF8 stores it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::report::biff {

enum RecordType : std::uint16_t {
    kBof = 0x0809,
    kEof = 0x000A,
    kContinue = 0x003C,
    kSst = 0x00FC,
    kExtSst = 0x00FF,
    kDimensions = 0x0200,
    kNumber = 0x0203,
    kBoolErr = 0x0205,
    kRk = 0x027E,
    kLabelSst = 0x00FD,
};

// Bytes of a record's body at most; longer data goes on in CONTINUE records.
inline constexpr std::size_t kMaxRecordBody = 8224;
inline constexpr std::size_t kRecordHeader = 4;

// The cell format every cell refers to: the first cell XF after the 15
// style XFs, general number format.
inline constexpr unsigned kCellXf = 15;

void appendRecord(std::string& out, std::uint16_t type, std::string_view body);

// A string with an 8- or 16-bit character count and the flags byte; the
// characters are stored one byte each when all are below U+0100.
void appendShortUnicode(std::string& out, std::u16string_view text);
void appendUnicode(std::string& out, std::u16string_view text);
bool fitsOneByte(std::u16string_view text);

// The workbook globals from BOF to the last record before the shared
// string table; the one sheet's name and its BOF at sheetOffset in the
// workbook stream. The length does not depend on sheetOffset.
std::string globalsHead(std::u16string_view sheetName, std::u16string_view userName, std::uint32_t sheetOffset);

// The worksheet's records before the cells. The Dimensions record is
// among them with an empty range; its body starts at dimensionsOffset.
struct SheetHead {
    std::string bytes;
    std::size_t dimensionsOffset = 0;
};
SheetHead sheetHead();

// The Dimensions body for the used range (rows first..last, columns
// first..last, all inclusive), or the empty range when there is no cell.
std::string dimensionsBody(bool anyCell, unsigned firstRow, unsigned lastRow, unsigned firstColumn,
                           unsigned lastColumn);

// The worksheet's records after the cells, its EOF included.
std::string sheetTail();

// The EOF record that ends a substream.
std::string eofRecord();

}  // namespace corvane::report::biff
