// The compound document's layout after the data: FAT and DIFAT sizes at
// the thresholds (109 FAT sectors in the header, 127 more per DIFAT
// sector), the rotated stream chain, and the sectors' contents.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/report/CompoundFile.h"

namespace corvane {

using report::CompoundFileLayout;

namespace {

using L = CompoundFileLayout;

std::uint32_t entryAt(const std::string& sector, std::size_t i) {
    std::uint32_t v = 0;
    std::memcpy(&v, sector.data() + 4 * i, 4);
    return v;
}

TEST(CompoundFileLayoutTest, FatAndDifatGrowAtTheirThresholds) {
    struct Case {
        std::uint32_t streamSectors, fat, difat;
    };
    // 13,842 stream sectors + 109 FAT + 1 directory fill 109 FAT sectors
    // exactly; one more needs a 110th, listed in a DIFAT sector. 236 FAT
    // sectors fill the first DIFAT sector; the 237th needs a second.
    const Case cases[] = {{1, 1, 0},       {126, 1, 0},     {127, 2, 0},     {13842, 109, 0},
                          {13843, 110, 1}, {29970, 236, 1}, {29971, 237, 2}, {200000, 1575, 12}};
    for (const Case& c : cases) {
        L layout(c.streamSectors, 0);
        EXPECT_EQ(layout.fatSectors(), c.fat) << c.streamSectors;
        EXPECT_EQ(layout.difatSectors(), c.difat) << c.streamSectors;
    }
}

TEST(CompoundFileLayoutTest, TablesCoverEverySectorAndNoMore) {
    for (std::uint32_t n = 1; n < 40000; n += 97) {
        L layout(n, n / 2);
        std::uint32_t total = layout.totalSectors();
        EXPECT_GE(layout.fatSectors() * L::kEntriesPerSector, total) << n;
        EXPECT_LT((layout.fatSectors() - 1) * L::kEntriesPerSector, total) << n;
        EXPECT_GE(L::kHeaderDifatEntries + layout.difatSectors() * (L::kEntriesPerSector - 1), layout.fatSectors());
    }
}

TEST(CompoundFileLayoutTest, TheStreamChainStartsAtFirstAndWrapsRound) {
    L layout(8, 5);
    std::uint32_t expected[] = {1, 2, 3, 4, L::kEndOfChain, 6, 7, 0};
    for (std::uint32_t s = 0; s < 8; ++s) EXPECT_EQ(layout.fatEntry(s), expected[s]) << s;
    EXPECT_EQ(layout.fatEntry(8), L::kFatSect);
    EXPECT_EQ(layout.directorySector(), 9u);
    EXPECT_EQ(layout.fatEntry(9), L::kEndOfChain);
    EXPECT_EQ(layout.fatEntry(10), L::kFreeSect);

    L unrotated(3, 0);
    EXPECT_EQ(unrotated.fatEntry(2), L::kEndOfChain);
}

TEST(CompoundFileLayoutTest, SectorsListTheFatAndChainTheDifat) {
    L layout(29971, 100);  // 237 FAT sectors, 2 DIFAT sectors
    std::string header = layout.header();
    ASSERT_EQ(header.size(), 512u);
    EXPECT_EQ(entryAt(header, 0x2C / 4), 237u);  // FAT sectors
    EXPECT_EQ(entryAt(header, 0x30 / 4), layout.directorySector());
    EXPECT_EQ(entryAt(header, 0x44 / 4), layout.firstDifatSector());
    EXPECT_EQ(entryAt(header, 0x48 / 4), 2u);
    EXPECT_EQ(entryAt(header, 0x4C / 4 + 108), layout.firstFatSector() + 108);

    std::string first = layout.allocationSector(layout.fatSectors());
    std::string second = layout.allocationSector(layout.fatSectors() + 1);
    ASSERT_EQ(first.size(), 512u);
    EXPECT_EQ(entryAt(first, 0), layout.firstFatSector() + 109);
    EXPECT_EQ(entryAt(first, 126), layout.firstFatSector() + 235);
    EXPECT_EQ(entryAt(first, 127), layout.firstDifatSector() + 1) << "links to the next DIFAT sector";
    EXPECT_EQ(entryAt(second, 0), layout.firstFatSector() + 236);
    EXPECT_EQ(entryAt(second, 1), L::kFreeSect);
    EXPECT_EQ(entryAt(second, 127), L::kEndOfChain);

    std::string fat = layout.allocationSector(0);
    EXPECT_EQ(entryAt(fat, 99), L::kEndOfChain) << "the sector before the first ends the chain";
    EXPECT_EQ(entryAt(fat, 100), 101u);
}

TEST(CompoundFileLayoutTest, TheDirectoryHoldsTheRootAndTheStream) {
    L layout(10, 4);
    std::string dir = layout.directory("Workbook", 5000);
    ASSERT_EQ(dir.size(), 512u);
    EXPECT_EQ(dir.substr(0, 20), std::string("R\0o\0o\0t\0 \0E\0n\0t\0r\0y\0", 20));
    EXPECT_EQ(dir[66], 5);                          // root storage
    EXPECT_EQ(entryAt(dir, 0x4C / 4), 1u);          // its child: the stream
    EXPECT_EQ(dir[128 + 66], 2);                    // a stream
    EXPECT_EQ(entryAt(dir, (128 + 0x74) / 4), 4u);  // starting sector
    EXPECT_EQ(entryAt(dir, (128 + 0x78) / 4), 5000u);
    EXPECT_EQ(dir[256 + 66], 0);  // unused entries
    EXPECT_EQ(entryAt(dir, (256 + 0x44) / 4), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace corvane
