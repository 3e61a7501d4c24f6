/*
 * Writes each cell as one fixed-size record straight into the output file, choosing the compact RK
 * form for numbers it holds exactly, and tracks the smallest and largest row and column seen. The
 * constructor writes the sheet's opening records and notes the file offset of the Dimensions body.
 * close() appends the closing records, and writeDimensions() later patches the used range in
 * place, which needs the file to be still open.
 */
#include "platform/report/WorksheetStream.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/report/BiffRecords.h"

namespace corvane::report {

namespace {

// A cell record: type, length, row, column, format, then the value.
class CellRecord {
public:
    // The length counts row, column and format (6 bytes) plus the value. The 18-byte buffer fits
    // the largest record, a NUMBER of 4 + 6 + 8 bytes.
    CellRecord(std::uint16_t type, unsigned valueBytes, unsigned row, unsigned column) {
        put16(type);
        put16(6 + valueBytes);
        put16(row);
        put16(column);
        put16(biff::kCellXf);
    }
    void put8(unsigned v) { bytes_[size_++] = static_cast<char>(v & 0xFF); }
    void put16(unsigned v) {
        put8(v);
        put8(v >> 8);
    }
    void put32(std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    }
    void writeTo(BufferedFile& out) const { out.append(bytes_, size_); }

private:
    char bytes_[18];
    unsigned size_ = 0;
};

// An RK integer has 30 bits including the sign, so its magnitude must stay below 2^29.
constexpr std::int64_t kRkIntegerLimit = std::int64_t{1} << 29;

// The 30-bit RK form of a number when it holds the number exactly: the
// high 32 bits of the double, an integer, or either divided by 100.
bool toRk(double value, std::uint32_t& rk) {
    std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    // For example, 1.5 has the bits 0x3FF8000000000000, so rk becomes 0x3FF80000, whose two low
    // flag bits are 0.
    if ((bits & 0x3FFFFFFFFull) == 0) {  // the low 34 bits are zero: the high word says it all
        rk = static_cast<std::uint32_t>(bits >> 32);
        return true;
    }
    for (unsigned hundredths = 0; hundredths <= 1; ++hundredths) {
        double scaled = hundredths ? value * 100 : value;
        // Written as !(x < limit) so that NaN also fails the test.
        if (!(std::fabs(scaled) < static_cast<double>(kRkIntegerLimit))) return false;
        double whole = std::nearbyint(scaled);
        auto n = static_cast<std::int64_t>(whole);
        double back = hundredths ? static_cast<double>(n) / 100 : static_cast<double>(n);
        // For example, 12.34 scales to 1234, and 1234 / 100 gives back the same double, so rk is
        // (1234 << 2) | 3. The sign check keeps a negative zero from becoming the integer 0.
        if (back == value && std::signbit(back) == std::signbit(value)) {
            rk = (static_cast<std::uint32_t>(n) << 2) | 0x2 | hundredths;
            return true;
        }
    }
    return false;
}

}  // namespace

WorksheetStream::WorksheetStream(BufferedFile& out) : out_(out), start_(out.size()) {
    biff::SheetHead head = biff::sheetHead();
    // This is an absolute file offset, because writeAt patches the file itself.
    dimensionsAt_ = start_ + head.dimensionsOffset;
    out_.append(head.bytes);
}

void WorksheetStream::noteCell(unsigned row, unsigned column) {
    if (!anyCell_) {
        anyCell_ = true;
        firstRow_ = lastRow_ = row;
        firstColumn_ = lastColumn_ = column;
        return;
    }
    firstRow_ = std::min(firstRow_, row);
    lastRow_ = std::max(lastRow_, row);
    firstColumn_ = std::min(firstColumn_, column);
    lastColumn_ = std::max(lastColumn_, column);
}

void WorksheetStream::number(unsigned row, unsigned column, double value) {
    noteCell(row, column);
    std::uint32_t rk = 0;
    if (toRk(value, rk)) {
        CellRecord cell(biff::kRk, 4, row, column);
        cell.put32(rk);
        cell.writeTo(out_);
        return;
    }
    CellRecord cell(biff::kNumber, 8, row, column);
    std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    // The low word comes first, matching the double's little-endian bytes.
    cell.put32(static_cast<std::uint32_t>(bits));
    cell.put32(static_cast<std::uint32_t>(bits >> 32));
    cell.writeTo(out_);
}

void WorksheetStream::sharedString(unsigned row, unsigned column, std::uint32_t index) {
    noteCell(row, column);
    CellRecord cell(biff::kLabelSst, 4, row, column);
    cell.put32(index);
    cell.writeTo(out_);
}

void WorksheetStream::numberError(unsigned row, unsigned column) {
    noteCell(row, column);
    CellRecord cell(biff::kBoolErr, 2, row, column);
    cell.put8(0x24);  // #NUM!
    cell.put8(1);     // an error, not a boolean
    cell.writeTo(out_);
}

void WorksheetStream::close() {
    out_.append(biff::sheetTail());
    closed_ = true;
}

void WorksheetStream::writeDimensions() {
    out_.writeAt(dimensionsAt_, biff::dimensionsBody(anyCell_, firstRow_, lastRow_, firstColumn_, lastColumn_));
}

}  // namespace corvane::report
