/*
 * Lays out a version 3 compound document around one stream, working only from the stream's sector
 * count and the sector where it begins. The constructor settles how many FAT and DIFAT sectors are
 * needed. header(), allocationSector() for k from 0 upward and directory() then produce the
 * sectors that follow the stream, working out each entry through fatEntry() and
 * fatSectorLocation().
 */
#include "platform/report/CompoundFile.h"

#include <stdexcept>

#include "platform/report/LittleEndian.h"

namespace corvane::report {

namespace {

constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
// A DIFAT sector holds 127 FAT sector locations, and its 128th entry is the number of the next
// DIFAT sector.
constexpr std::uint32_t kDifatEntriesPerSector = CompoundFileLayout::kEntriesPerSector - 1;  // the last links on

std::uint32_t ceilDiv(std::uint32_t a, std::uint32_t b) { return (a + b - 1) / b; }

enum class EntryType : unsigned { Empty = 0, Stream = 2, Root = 5 };

struct DirectoryEntry {
    std::u16string name;
    EntryType type = EntryType::Empty;
    std::uint32_t child = kNoStream;
    std::uint32_t start = 0;
    std::uint64_t size = 0;
};

// Writes one 128-byte entry, so four of them fill the directory sector: the UTF-16 name padded to
// 64 bytes, the name's byte length counting its terminator, type, colour, three links, 36 zero
// bytes, start sector and size.
void appendEntry(std::string& out, const DirectoryEntry& entry) {
    std::size_t begin = out.size();
    for (char16_t c : entry.name) le::put16(out, c);
    out.resize(begin + 64, '\0');
    bool used = entry.type != EntryType::Empty;
    le::put16(out, used ? static_cast<unsigned>((entry.name.size() + 1) * 2) : 0);
    le::put8(out, static_cast<unsigned>(entry.type));
    le::put8(out, used ? 1 : 0);  // black: a tree of one node
    le::put32(out, kNoStream);    // left sibling
    le::put32(out, kNoStream);    // right sibling
    le::put32(out, entry.child);
    out.append(16 + 4 + 8 + 8, '\0');  // class id, state bits, creation and modification times
    le::put32(out, entry.start);
    le::put64(out, entry.size);
}

}  // namespace

CompoundFileLayout::CompoundFileLayout(std::uint32_t streamSectors, std::uint32_t first)
    : streamSectors_(streamSectors), first_(first) {
    if (streamSectors == 0 || first >= streamSectors) throw std::invalid_argument("compound file: no stream");
    // The FAT covers every sector, its own and the DIFAT's included: grow
    // both until they cover what they describe.
    for (;;) {
        // The +1 is the directory sector. For example, 20,000 stream sectors give 157 FAT sectors
        // and 1 DIFAT sector on the first pass and 158 and 1 on the second, and the third pass
        // confirms these counts.
        std::uint32_t sectors = streamSectors_ + fatSectors_ + difatSectors_ + 1;
        std::uint32_t fat = ceilDiv(sectors, kEntriesPerSector);
        std::uint32_t difat =
            fat > kHeaderDifatEntries ? ceilDiv(fat - kHeaderDifatEntries, kDifatEntriesPerSector) : 0;
        if (fat == fatSectors_ && difat == difatSectors_) break;
        fatSectors_ = fat;
        difatSectors_ = difat;
    }
}

std::uint32_t CompoundFileLayout::fatEntry(std::uint32_t sector) const {
    if (sector < streamSectors_) {
        // Each stream sector links to the next, the last one wraps to 0, and the sector whose
        // successor would be `first` ends the chain. With N = 5 and first = 3 the chain runs 3, 4,
        // 0, 1, 2, and sector 2 holds the end mark.
        std::uint32_t next = sector + 1 == streamSectors_ ? 0 : sector + 1;
        return next == first_ ? kEndOfChain : next;
    }
    if (sector < firstDifatSector()) return kFatSect;
    if (sector < directorySector()) return kDifSect;
    if (sector == directorySector()) return kEndOfChain;
    return kFreeSect;
}

std::uint32_t CompoundFileLayout::fatSectorLocation(std::uint32_t index) const {
    // Header and DIFAT slots beyond the last FAT sector read as free.
    return index < fatSectors_ ? firstFatSector() + index : kFreeSect;
}

std::string CompoundFileLayout::header() const {
    std::string out("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    out.append(16, '\0');    // class id
    le::put16(out, 0x003E);  // minor version
    le::put16(out, 0x0003);  // major version: 512-byte sectors
    le::put16(out, 0xFFFE);  // byte order: little-endian
    le::put16(out, 9);       // sector shift
    le::put16(out, 6);       // mini sector shift
    out.append(6, '\0');
    le::put32(out, 0);  // directory sectors: unused in version 3
    le::put32(out, fatSectors_);
    le::put32(out, directorySector());
    le::put32(out, 0);  // transaction signature
    le::put32(out, kMiniStreamCutoff);
    le::put32(out, kEndOfChain);  // no mini FAT
    le::put32(out, 0);
    // Only the first DIFAT sector is named here; each DIFAT sector's last entry links to the one
    // after it.
    le::put32(out, difatSectors_ ? firstDifatSector() : kEndOfChain);
    le::put32(out, difatSectors_);
    for (std::uint32_t i = 0; i < kHeaderDifatEntries; ++i) le::put32(out, fatSectorLocation(i));
    return out;
}

std::string CompoundFileLayout::allocationSector(std::uint32_t k) const {
    return k < fatSectors_ ? fatSector(k) : difatSector(k - fatSectors_);
}

std::string CompoundFileLayout::fatSector(std::uint32_t index) const {
    std::string out;
    out.reserve(kSectorBytes);
    for (std::uint32_t i = 0; i < kEntriesPerSector; ++i) le::put32(out, fatEntry(index * kEntriesPerSector + i));
    return out;
}

std::string CompoundFileLayout::difatSector(std::uint32_t index) const {
    std::string out;
    out.reserve(kSectorBytes);
    // This DIFAT sector carries on from where the header's 109 entries stop, starting at entry 109
    // + 127 × index.
    std::uint32_t firstEntry = kHeaderDifatEntries + index * kDifatEntriesPerSector;
    for (std::uint32_t i = 0; i < kDifatEntriesPerSector; ++i) le::put32(out, fatSectorLocation(firstEntry + i));
    le::put32(out, index + 1 < difatSectors_ ? firstDifatSector() + index + 1 : kEndOfChain);
    return out;
}

std::string CompoundFileLayout::directory(std::string_view streamName, std::uint64_t streamSize) const {
    // The root's child is entry 1, the stream. With no mini stream, the root starts at end of
    // chain with size 0. Each ASCII character of the name widens to one UTF-16 unit.
    DirectoryEntry root{u"Root Entry", EntryType::Root, 1, kEndOfChain, 0};
    DirectoryEntry stream{std::u16string(streamName.begin(), streamName.end()), EntryType::Stream, kNoStream, first_,
                          streamSize};
    std::string out;
    out.reserve(kSectorBytes);
    appendEntry(out, root);
    appendEntry(out, stream);
    appendEntry(out, DirectoryEntry{});
    appendEntry(out, DirectoryEntry{});
    return out;
}

}  // namespace corvane::report
