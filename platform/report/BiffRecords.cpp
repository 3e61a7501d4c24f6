/*
 * Builds the BIFF8 records of a one-sheet workbook that do not depend on the cells, as byte
 * strings. Each record is framed by appendRecord, and its body is assembled with the chaining Body
 * writer in little-endian order. globalsHead produces the workbook globals. sheetHead produces the
 * worksheet's opening records, ending in a Dimensions record with an empty range, and reports
 * where that body starts so the caller can patch it once the used range is known. sheetTail ends
 * the worksheet. Every string is stored as a character count, a flags byte, then one or two bytes
 * per character, chosen per string by fitsOneByte.
 */
#include "platform/report/BiffRecords.h"

#include <algorithm>

#include "platform/report/LittleEndian.h"

namespace corvane::report::biff {

namespace {

// Record types used only inside this file; the ones callers also need (BOF, EOF, Dimensions and so
// on) come from the header's RecordType.
enum : std::uint16_t {
    kInterfaceHdr = 0x00E1,
    kMms = 0x00C1,
    kInterfaceEnd = 0x00E2,
    kWriteAccess = 0x005C,
    kCodePage = 0x0042,
    kDsf = 0x0161,
    kRrTabId = 0x013D,
    kWinProtect = 0x0019,
    kProtect = 0x0012,
    kPassword = 0x0013,
    kProt4Rev = 0x01AF,
    kProt4RevPass = 0x01BC,
    kWindow1 = 0x003D,
    kBackup = 0x0040,
    kHideObj = 0x008D,
    kDate1904 = 0x0022,
    kCalcPrecision = 0x000E,
    kRefreshAll = 0x01B7,
    kBookBool = 0x00DA,
    kFont = 0x0031,
    kFormat = 0x041E,
    kXf = 0x00E0,
    kStyle = 0x0293,
    kBoundSheet = 0x0085,
    kCountry = 0x008C,
    kCalcMode = 0x000D,
    kCalcCount = 0x000C,
    kRefMode = 0x000F,
    kIteration = 0x0011,
    kDelta = 0x0010,
    kSaveRecalc = 0x005F,
    kPrintHeaders = 0x002A,
    kPrintGrid = 0x002B,
    kGridSet = 0x0082,
    kGuts = 0x0080,
    kDefaultRowHeight = 0x0225,
    kWsBool = 0x0081,
    kHeader = 0x0014,
    kFooter = 0x0015,
    kHCenter = 0x0083,
    kVCenter = 0x0084,
    kSetup = 0x00A1,
    kDefColWidth = 0x0055,
    kWindow2 = 0x023E,
};

constexpr unsigned kUtf16CodePage = 1200;
// Fixed body length of the WriteAccess record; the user name is padded up to it.
constexpr std::size_t kWriteAccessBytes = 112;

// Append-only body builder: each writer appends its value to bytes_ and returns *this, so a whole
// body can be written as one chained expression.
class Body {
public:
    Body& u8(unsigned v) { return le::put8(bytes_, v), *this; }
    Body& u16(unsigned v) { return le::put16(bytes_, v), *this; }
    Body& u32(std::uint32_t v) { return le::put32(bytes_, v), *this; }
    Body& f64(double v) { return le::putDouble(bytes_, v), *this; }
    Body& shortUnicode(std::u16string_view s) { return appendShortUnicode(bytes_, s), *this; }
    Body& unicode(std::u16string_view s) { return appendUnicode(bytes_, s), *this; }
    // Mutable access so a caller can pad or take the finished bytes.
    std::string& bytes() { return bytes_; }

private:
    std::string bytes_;
};

// Body is taken by value, so callers pass a temporary or std::move an existing one.
void record(std::string& out, std::uint16_t type, Body body) { appendRecord(out, type, body.bytes()); }
// A record whose whole body is one 16-bit value.
void record16(std::string& out, std::uint16_t type, unsigned value) { record(out, type, Body().u16(value)); }

// std::move is needed because the chain returns Body&, which would otherwise be copied into the
// return value.
Body bof(unsigned substream) {
    // BIFF8, built by the 1997 release; lowest version that may read it: BIFF8.
    return std::move(Body().u16(0x0600).u16(substream).u16(0x0DBB).u16(0x07CC).u32(0x00000009).u32(0x00000006));
}

// The name is cut to 54 characters and the body padded with spaces to 112 bytes. At 54 wide
// characters the body is 2 (count) + 1 (flags) + 108 = 111 bytes, so resize only ever grows it; a
// 5-character narrow name gives 8 bytes plus 104 spaces.
void appendWriteAccess(std::string& out, std::u16string_view userName) {
    Body body;
    body.unicode(userName.substr(0, 54));
    body.bytes().resize(kWriteAccessBytes, ' ');
    record(out, kWriteAccess, std::move(body));
}

void appendFonts(std::string& out) {
    // Four alike: font index 4 does not exist in this format, so fonts
    // 0 to 3 are written as Excel itself writes them.
    for (int i = 0; i < 4; ++i)
        record(out, kFont,
               Body().u16(200).u16(0).u16(0x7FFF).u16(400).u16(0).u8(0).u8(0).u8(0).u8(0).shortUnicode(u"Arial"));
}

void appendFormats(std::string& out) {
    struct Format {
        unsigned id;
        const char16_t* text;
    };
    static const Format kFormats[] = {
        {5, u"\"$\"#,##0_);\\(\"$\"#,##0\\)"},
        {6, u"\"$\"#,##0_);[Red]\\(\"$\"#,##0\\)"},
        {7, u"\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)"},
        {8, u"\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)"},
        {42, u"_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)"},
        {41, u"_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)"},
        {44, u"_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)"},
        {43, u"_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)"},
    };
    // Each FORMAT body is the format id as 16 bits, then the code as a string with a 16-bit count;
    // records go out in table order.
    for (const Format& f : kFormats) record(out, kFormat, Body().u16(f.id).unicode(f.text));
}

// One XF: font 0, general format, aligned bottom, no borders, automatic
// pattern colours (0x40 foreground, 0x41 background).
Body xf(unsigned typeAndParent, unsigned usedAttributes) {
    // The last field packs two 7-bit colour indexes, the foreground in the low seven bits and the
    // background above it.
    return std::move(Body()
                         .u16(0)
                         .u16(0)
                         .u16(typeAndParent)
                         .u8(0x20)
                         .u8(0)
                         .u8(0)
                         .u8(usedAttributes)
                         .u32(0)
                         .u32(0)
                         .u16(0x40 | (0x41 << 7)));
}

// Writes 15 style XFs (indexes 0 to 14) followed by one cell XF at index 15. That index is kCellXf
// in the header, so this order must not change.
void appendXfs(std::string& out) {
    constexpr unsigned kStyleXf = 0xFFF5;       // locked, a style, no parent
    constexpr unsigned kCellOfNormal = 0x0001;  // locked, a cell format, parent style XF 0
    record(out, kXf, xf(kStyleXf, 0));
    for (int i = 1; i < 15; ++i) record(out, kXf, xf(kStyleXf, 0xF4));  // styles that define the font only
    record(out, kXf, xf(kCellOfNormal, 0));
}

void appendWindow1(std::string& out) {
    record(out, kWindow1, Body().u16(0).u16(0).u16(0x4000).u16(0x2000).u16(0x0038).u16(0).u16(0).u16(1).u16(0x0258));
}

// Page set-up with its printer fields marked unset.
void appendSetup(std::string& out) {
    record(out, kSetup, Body().u16(0).u16(100).u16(1).u16(1).u16(1).u16(0x0006).u16(0).u16(0).f64(0.5).f64(0.5).u16(1));
}

}  // namespace

// Frame: type, body length, then the body, each number as 16 bits. Callers keep bodies within
// kMaxRecordBody; an empty body gives a 4-byte record.
void appendRecord(std::string& out, std::uint16_t type, std::string_view body) {
    le::put16(out, type);
    le::put16(out, static_cast<unsigned>(body.size()));
    out.append(body);
}

// Empty text counts as fitting, so it is written with flags 0 and no characters.
bool fitsOneByte(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x100; });
}

namespace {

void appendCharacters(std::string& out, std::u16string_view text) {
    bool narrow = fitsOneByte(text);
    le::put8(out, narrow ? 0 : 1);
    // Each character is written as one byte when the whole string is narrow, otherwise as two
    // bytes; the choice is made once for the whole string, not per character.
    for (char16_t c : text) narrow ? le::put8(out, c) : le::put16(out, c);
}

}  // namespace

// 8-bit character count, not byte count: u"Arial" becomes 5, flags 0, then 5 bytes, 7 in all.
void appendShortUnicode(std::string& out, std::u16string_view text) {
    le::put8(out, static_cast<unsigned>(text.size()));
    appendCharacters(out, text);
}

void appendUnicode(std::string& out, std::u16string_view text) {
    le::put16(out, static_cast<unsigned>(text.size()));
    appendCharacters(out, text);
}

// The sheet offset is always written as a 32-bit field, so the result's length is the same for any
// offset. A caller can therefore build it once with a placeholder offset to measure it, then again
// with the real offset.
std::string globalsHead(std::u16string_view sheetName, std::u16string_view userName, std::uint32_t sheetOffset) {
    std::string out;
    record(out, kBof, bof(0x0005));
    record16(out, kInterfaceHdr, kUtf16CodePage);
    record16(out, kMms, 0);
    appendRecord(out, kInterfaceEnd, {});
    appendWriteAccess(out, userName);
    record16(out, kCodePage, kUtf16CodePage);
    record16(out, kDsf, 0);
    record16(out, kRrTabId, 1);
    // Each of the five protection records gets a body of 0.
    for (std::uint16_t type : {kWinProtect, kProtect, kPassword, kProt4Rev, kProt4RevPass}) record16(out, type, 0);
    appendWindow1(out);
    record16(out, kBackup, 0);
    record16(out, kHideObj, 0);
    record16(out, kDate1904, 0);
    record16(out, kCalcPrecision, 1);
    record16(out, kRefreshAll, 0);
    record16(out, kBookBool, 0);
    appendFonts(out);
    appendFormats(out);
    appendXfs(out);
    // Flags 0x8000 with XF 0, then the built-in style number and level bytes.
    record(out, kStyle, Body().u16(0x8000).u8(0).u8(0xFF));  // the built-in Normal style on XF 0
    record(out, kBoundSheet, Body().u32(sheetOffset).u8(0).u8(0).shortUnicode(sheetName));
    record(out, kCountry, Body().u16(1).u16(1));
    return out;
}

// Record order matters: Dimensions is written last, right after the records before it.
SheetHead sheetHead() {
    SheetHead head;
    std::string& out = head.bytes;
    record(out, kBof, bof(0x0010));
    record16(out, kCalcMode, 1);
    record16(out, kCalcCount, 100);
    record16(out, kRefMode, 1);
    record16(out, kIteration, 0);
    record(out, kDelta, Body().f64(0.001));
    record16(out, kSaveRecalc, 1);
    record16(out, kPrintHeaders, 0);
    record16(out, kPrintGrid, 0);
    record16(out, kGridSet, 1);
    record(out, kGuts, Body().u16(0).u16(0).u16(0).u16(0));
    record(out, kDefaultRowHeight, Body().u16(0).u16(0x00FF));
    record16(out, kWsBool, 0x04C1);
    appendRecord(out, kHeader, {});
    appendRecord(out, kFooter, {});
    record16(out, kHCenter, 0);
    record16(out, kVCenter, 0);
    appendSetup(out);
    record16(out, kDefColWidth, 8);
    // The offset points past the 4-byte record header, at the body itself. A later dimensionsBody
    // of the same size can be written there in place.
    head.dimensionsOffset = out.size() + kRecordHeader;
    appendRecord(out, kDimensions, dimensionsBody(false, 0, 0, 0, 0));
    return head;
}

// Both branches give 14 bytes (4+4+2+2+2), so a patched body never changes the record length. Row
// and column ends are stored one past the last: rows 0..9 and columns 0..2 are written as 0, 10,
// 0, 3.
std::string dimensionsBody(bool anyCell, unsigned firstRow, unsigned lastRow, unsigned firstColumn,
                           unsigned lastColumn) {
    Body body;
    if (anyCell) body.u32(firstRow).u32(lastRow + 1).u16(firstColumn).u16(lastColumn + 1).u16(0);
    else body.u32(0).u32(0).u16(0).u16(0).u16(0);
    return std::move(body.bytes());
}

std::string sheetTail() {
    std::string out;
    // Grid lines, headings, zeros, default header colour, outline symbols,
    // selected and shown; top-left cell A1.
    record(out, kWindow2, Body().u16(0x06B6).u16(0).u16(0).u16(0x40).u16(0).u16(0).u16(0).u32(0));
    out += eofRecord();
    return out;
}

// A record with an empty body, so it is 4 bytes.
std::string eofRecord() {
    std::string out;
    appendRecord(out, kEof, {});
    return out;
}

}  // namespace corvane::report::biff
