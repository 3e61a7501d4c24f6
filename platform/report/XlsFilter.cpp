#include "platform/report/XlsFilter.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "platform/core/CodePage.h"
#include "platform/os/FileSystem.h"
#include "platform/report/BiffRecords.h"
#include "platform/report/BufferedFile.h"
#include "platform/report/CompoundFile.h"
#include "platform/report/SharedStringTable.h"
#include "platform/report/WorksheetStream.h"

namespace corvane::report {

using os::currentUserName;
using os::nativePath;

namespace {

constexpr std::uint32_t kSector = CompoundFileLayout::kSectorBytes;
constexpr std::size_t kMaxSheetName = 31;
constexpr std::size_t kEofBytes = biff::kRecordHeader;
// The workbook stream stays below 2 GB with room for the FAT behind it.
constexpr std::uint64_t kMaxWorkbookBytes = 0x7F000000;

std::uint64_t roundUp(std::uint64_t n, std::uint64_t unit) { return (n + unit - 1) / unit * unit; }

// Cuts a text to n UTF-16 units without splitting a surrogate pair.
std::u16string_view cutText(std::u16string_view text, std::size_t n) {
    if (text.size() <= n) return text;
    if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] < 0xDC00) --n;
    return text.substr(0, n);
}

std::u16string sheetNameOf(std::string_view gbk) {
    std::u16string name(cutText(codePageToUtf16(gbk, CP_GBK), kMaxSheetName));
    for (char16_t& c : name)
        if (std::u16string_view(u":\\/?*[]").find(c) != std::u16string_view::npos) c = u'_';
    // Nor may a sheet name begin or end with an apostrophe.
    if (!name.empty() && name.front() == u'\'') name.front() = u'_';
    if (!name.empty() && name.back() == u'\'') name.back() = u'_';
    return name.empty() ? u"Sheet1" : name;
}

std::string folderOf(const std::string& nativePath) {
    std::filesystem::path folder = std::filesystem::path(nativePath).parent_path();
    return folder.empty() ? "." : folder.string();
}

// Leaves room for the compound document's header, written last.
BufferedFile& afterHeader(BufferedFile& file) {
    file.appendZeros(kSector);
    return file;
}

}  // namespace

struct XlsFilter::Output {
    explicit Output(const std::string& fileName)
        : file(nativePath(fileName), fileName),
          scratch(BufferedFile::Scratch{}, folderOf(nativePath(fileName)), fileName),
          strings(scratch),
          sheet(afterHeader(file)) {}

    BufferedFile file;
    BufferedFile scratch;
    SharedStringTable strings;
    WorksheetStream sheet;
    std::u16string text;  // conversion buffer
};

XlsFilter::XlsFilter(std::string fileName, std::string_view sheetName)
    : fileName_(std::move(fileName)), sheetName_(sheetNameOf(sheetName)) {}

XlsFilter::~XlsFilter() = default;

void XlsFilter::start() {
    if (output_ || finished_) throw EXlsError("XLS filter for " + fileName_ + " already started");
    output_ = std::make_unique<Output>(fileName_);
}

XlsFilter::Output& XlsFilter::output() {
    if (!output_) throw EXlsError("XLS filter for " + fileName_ + " is not open");
    return *output_;
}

void XlsFilter::checkCell(int row, int column) const {
    if (row >= 0 && row < kMaxRows && column >= 0 && column < kMaxColumns) return;
    throw EXlsLimitError("An XLS sheet holds 65536 rows and 256 columns; row " + std::to_string(row) + ", column " +
                         std::to_string(column) + " is outside it");
}

void XlsFilter::checkSize(std::uint64_t moreBytes) const {
    if (output_->sheet.byteSize() + output_->strings.byteSize() + moreBytes <= kMaxWorkbookBytes) return;
    throw EXlsLimitError("An XLS file holds at most 2 GB; " + fileName_ + " would grow beyond it");
}

void XlsFilter::writeNumber(int row, int column, double value) {
    Output& out = output();
    if (out.sheet.closed()) throw EXlsError("XLS filter: the page of " + fileName_ + " is already stored");
    checkCell(row, column);
    checkSize(18);
    auto r = static_cast<unsigned>(row), c = static_cast<unsigned>(column);
    if (std::isfinite(value)) out.sheet.number(r, c, value);
    else out.sheet.numberError(r, c);
}

void XlsFilter::writeText(int row, int column, std::string_view text) {
    Output& out = output();
    if (out.sheet.closed()) throw EXlsError("XLS filter: the page of " + fileName_ + " is already stored");
    checkCell(row, column);
    if (text.empty()) return;
    std::int64_t index = out.strings.find(text);
    if (index < 0) {
        out.text.clear();
        appendUtf16(text, CP_GBK, out.text);
        std::u16string_view stored = cutText(out.text, kMaxTextLength);
        checkSize(14 + stored.size() * 2 + stored.size() / 4096 * 5);
        index = out.strings.add(text, stored);
    } else {
        checkSize(14);
    }
    out.strings.countReference();
    out.sheet.sharedString(static_cast<unsigned>(row), static_cast<unsigned>(column),
                           static_cast<std::uint32_t>(index));
}

void XlsFilter::writeData(int row, int column, XlsCellType type, const Variant& value) {
    const Variant& v = value.deref();
    if (v.isNullOrEmpty()) {
        checkCell(row, column);
        return;
    }
    switch (type) {
        case XlsCellType::Number:
            writeNumber(row, column, v.toDouble());
            return;
        case XlsCellType::Text:
            writeText(row, column, v.toString());
            return;
    }
    throw EXlsError("XLS filter: unknown cell type " + std::to_string(static_cast<int>(type)));
}

void XlsFilter::storePage() {
    Output& out = output();
    if (!out.sheet.closed()) out.sheet.close();
}

void XlsFilter::finish() {
    storePage();
    try {
        complete(*output_);
    } catch (...) {
        output_.reset();  // removes what was written
        throw;
    }
    finished_ = true;
    output_.reset();
}

// The file's layout: header | worksheet (streamed) | workbook globals |
// FAT | DIFAT | directory. In the Workbook stream the globals come first:
// their chain starts after the worksheet's sectors and wraps round to it.
void XlsFilter::complete(Output& out) const {
    const std::u16string user = codePageToUtf16(currentUserName(), CP_GBK);
    const std::uint64_t headBytes = biff::globalsHead(sheetName_, user, 0).size();
    // The globals end on a sector boundary, so that the worksheet, already
    // in whole sectors of its own, can follow them as it stands.
    out.strings.seal(headBytes, kEofBytes);
    const std::uint64_t globalsBytes = headBytes + out.strings.sealedByteSize() + kEofBytes;
    const std::uint64_t streamBytes = globalsBytes + endWorksheet(out, globalsBytes);
    const auto sheetSectors = static_cast<std::uint32_t>((out.file.size() - kSector) / kSector);

    out.file.append(biff::globalsHead(sheetName_, user, static_cast<std::uint32_t>(globalsBytes)));
    out.strings.copyInto(out.file, headBytes);
    out.file.append(biff::eofRecord());
    if (out.file.size() != kSector * (1 + std::uint64_t{sheetSectors}) + globalsBytes || globalsBytes % kSector)
        throw std::logic_error("XLS filter: the workbook globals are not where they were laid out");

    CompoundFileLayout layout(sheetSectors + static_cast<std::uint32_t>(globalsBytes / kSector), sheetSectors);
    for (std::uint32_t k = 0; k < layout.fatSectors() + layout.difatSectors(); ++k)
        out.file.append(layout.allocationSector(k));
    out.file.append(layout.directory("Workbook", streamBytes));
    out.file.writeAt(0, layout.header());
    out.file.close();
}

// Completes the worksheet's sectors and its Dimensions record; returns its
// bytes in the stream. A stream below 4,096 bytes would belong in the mini
// stream: the worksheet's end is padded with zeros (empty records) instead.
std::uint64_t XlsFilter::endWorksheet(Output& out, std::uint64_t globalsBytes) {
    const std::uint64_t cutoff = CompoundFileLayout::kMiniStreamCutoff;
    std::uint64_t bytes = out.sheet.byteSize();
    if (globalsBytes + bytes < cutoff) {
        std::uint64_t padding = roundUp(cutoff - globalsBytes - bytes, 4);
        out.file.appendZeros(padding);
        bytes += padding;
    }
    out.file.appendZeros(roundUp(bytes, kSector) - bytes);
    out.sheet.writeDimensions();
    return bytes;
}

}  // namespace corvane::report
