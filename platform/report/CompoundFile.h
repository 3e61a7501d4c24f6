#pragma once

// The compound document (OLE2, version 3: 512-byte sectors) around one
// stream, laid out after the data so that the stream can be written first:
//
//   header | stream sectors 0..N-1 | FAT | DIFAT | directory
//
// The stream fills the first N sectors, rotated: it begins at sector
// `first`, runs to N-1 and wraps round to 0..first-1. A writer can so put
// the part of the stream it learns last (here the workbook globals) behind
// the part it streams (the worksheet) without copying either. The FAT,
// its DIFAT extension beyond the header's 109 entries and the directory
// follow from N and `first` alone: nothing is held per sector.

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::report {

class CompoundFileLayout {
public:
    static constexpr std::uint32_t kSectorBytes = 512;
    static constexpr std::uint32_t kHeaderDifatEntries = 109;
    static constexpr std::uint32_t kEntriesPerSector = kSectorBytes / 4;
    static constexpr std::uint32_t kDifSect = 0xFFFFFFFC;
    static constexpr std::uint32_t kFatSect = 0xFFFFFFFD;
    static constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
    static constexpr std::uint32_t kFreeSect = 0xFFFFFFFF;
    // Streams below this size would belong in the mini stream; the one
    // stream written here is never that small.
    static constexpr std::uint32_t kMiniStreamCutoff = 4096;

    // streamSectors > 0, first < streamSectors.
    CompoundFileLayout(std::uint32_t streamSectors, std::uint32_t first);

    std::uint32_t streamSectors() const { return streamSectors_; }
    std::uint32_t firstStreamSector() const { return first_; }
    std::uint32_t fatSectors() const { return fatSectors_; }
    std::uint32_t difatSectors() const { return difatSectors_; }
    std::uint32_t firstFatSector() const { return streamSectors_; }
    std::uint32_t firstDifatSector() const { return streamSectors_ + fatSectors_; }
    std::uint32_t directorySector() const { return firstDifatSector() + difatSectors_; }
    std::uint32_t totalSectors() const { return directorySector() + 1; }

    // The FAT's entry for a sector: the next sector of its chain or a mark.
    std::uint32_t fatEntry(std::uint32_t sector) const;

    // The 512-byte header.
    std::string header() const;
    // Sector k of what follows the stream: the FAT sectors, then the DIFAT
    // sectors, k < fatSectors() + difatSectors().
    std::string allocationSector(std::uint32_t k) const;
    // The directory: the root storage and one stream (name ASCII, at most
    // 31 characters) of streamSize bytes.
    std::string directory(std::string_view streamName, std::uint64_t streamSize) const;

private:
    std::string fatSector(std::uint32_t index) const;
    std::string difatSector(std::uint32_t index) const;
    std::uint32_t fatSectorLocation(std::uint32_t index) const;

    std::uint32_t streamSectors_;
    std::uint32_t first_;
    std::uint32_t fatSectors_ = 0;
    std::uint32_t difatSectors_ = 0;
};

}  // namespace corvane::report
