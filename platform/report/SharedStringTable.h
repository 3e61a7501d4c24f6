#pragma once

// The workbook's shared string table (SST, its CONTINUE records and the
// ExtSST index), written record by record to a scratch file while the
// sheet is streamed, so memory stays bounded however many rows there are.
//
// Strings are split over CONTINUE records as BIFF8 wants: a string's
// header and first character stay together, characters are never cut,
// and a continued string repeats its flags byte. Repeated texts share one
// entry through a cache of fixed size: each text has one slot (by its
// hash), the latest text to land there keeps it, so texts that keep
// coming back stay remembered however long the export runs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/report/BufferedFile.h"

namespace corvane::report {

class SharedStringTable {
public:
    explicit SharedStringTable(BufferedFile& scratch);

    // The index of an earlier text with the same key, or -1.
    std::int64_t find(std::string_view key) const;
    // Adds text (UTF-16, at most 32,767 units), remembered under key when
    // the cache has room; returns its index.
    std::uint32_t add(std::string_view key, std::u16string_view text);
    // Counts one cell that refers to the table.
    void countReference() { ++references_; }

    std::uint32_t uniqueCount() const { return cursor_.strings; }
    // Bytes of the SST and CONTINUE records so far.
    std::uint64_t byteSize() const { return cursor_.total; }

    // Ends the table so that the SST starting at streamOffset in the
    // workbook stream, the ExtSST after it and `trailer` further bytes end
    // on a 512-byte boundary: an unreferenced string of blanks pads it.
    void seal(std::uint64_t streamOffset, std::size_t trailer);
    // Bytes of the sealed SST, CONTINUE and ExtSST records.
    std::uint64_t sealedByteSize() const { return cursor_.total + extSstBytes(cursor_.strings); }
    // Appends the sealed records to out.
    void copyInto(BufferedFile& out, std::uint64_t streamOffset);

private:
    // Where the next byte goes; copied to try out the padding string.
    struct Cursor {
        std::uint64_t total = 0;  // bytes of all records, the current one included
        std::size_t body = 0;     // bytes in the current record's body
        std::uint32_t strings = 0;
    };
    struct Bucket {
        std::uint32_t position;  // from the start of the SST record
        std::uint16_t offsetInRecord;
    };
    struct CacheSlot {
        std::string key;
        std::uint32_t index = 0;
        bool used = false;
    };

    // Moves the cursor over a string of count characters of width bytes
    // each, calling sink.header(), sink.characters(first, n) and
    // sink.newRecord(continuesString) as the bytes fall.
    template <class Sink>
    static void place(Cursor& cursor, std::size_t count, std::size_t width, Sink& sink);

    std::uint32_t append(std::u16string_view text);
    void flushRecord();
    void noteBucket();
    std::size_t paddingLength(std::uint64_t streamOffset, std::size_t trailer) const;
    std::string extSst(std::uint64_t streamOffset) const;
    static std::size_t extSstBytes(std::uint32_t strings);
    void remember(std::string_view key, std::uint32_t index);
    static std::size_t slotOf(std::string_view key);

    BufferedFile& scratch_;
    Cursor cursor_;
    std::string record_;  // the current record, header included
    std::uint32_t references_ = 0;
    std::uint32_t stride_;  // strings per ExtSST bucket
    std::vector<Bucket> buckets_;
    std::vector<CacheSlot> cache_;
};

}  // namespace corvane::report
