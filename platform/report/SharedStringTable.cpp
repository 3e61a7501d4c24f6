/*
 * Builds the SST and its CONTINUE records one record at a time in record_, flushing each full
 * record to the scratch file, while keeping ExtSST bucket starts and a fixed-size cache that maps
 * keys to indexes. place() does all of the splitting arithmetic. It drives either the Writer in
 * append() or, on a copied cursor, NoSink, so the padding search measures exactly what writing
 * would produce. seal() must come before copyInto(), because it adds the padding, flushes the last
 * record and patches the counts.
 */
#include "platform/report/SharedStringTable.h"

#include <algorithm>
#include <stdexcept>

#include "platform/report/BiffRecords.h"
#include "platform/report/LittleEndian.h"

namespace corvane::report {

namespace {

constexpr std::uint32_t kFirstStride = 8;
// Buckets the ExtSST indexes at most: it then fits one record.
constexpr std::size_t kMaxBuckets = 1024;
constexpr std::size_t kCacheSlots = 16384;  // a power of two
constexpr std::size_t kCacheLongestKey = 128;
constexpr std::size_t kCountsBytes = 8;   // total references, unique strings
constexpr std::size_t kStringHeader = 3;  // character count, flags

// Doubles the stride from 8 until at most 1024 buckets cover the strings; 10,000 strings give a
// stride of 16 and 625 buckets.
std::uint32_t strideFor(std::uint32_t strings) {
    std::uint32_t stride = kFirstStride;
    while ((strings + stride - 1) / stride > kMaxBuckets) stride *= 2;
    return stride;
}

void startRecord(std::string& record, std::uint16_t type) {
    record.clear();
    le::put16(record, type);
    le::put16(record, 0);  // the length, set when the record is full
}

struct NoSink {
    void header() {}
    void characters(std::size_t, std::size_t) {}
    void newRecord(bool) {}
};

}  // namespace

template <class Sink>
void SharedStringTable::place(Cursor& cursor, std::size_t count, std::size_t width, Sink& sink) {
    auto newRecord = [&](bool continuesString) {
        sink.newRecord(continuesString);
        cursor.total += biff::kRecordHeader;
        cursor.body = 0;
        if (continuesString) {
            cursor.total += 1;
            cursor.body = 1;
        }
    };
    std::size_t head = kStringHeader + (count ? width : 0);  // the header and the first character stay together
    // When the header and first character do not fit, the string starts in a fresh CONTINUE
    // record, which has no flags byte.
    if (biff::kMaxRecordBody - cursor.body < head) newRecord(false);
    sink.header();
    cursor.total += kStringHeader;
    cursor.body += kStringHeader;
    for (std::size_t done = 0;;) {
        // Only whole characters are placed. With 5 body bytes left and width 2, two characters go
        // here and the rest go to a CONTINUE whose body begins with the repeated flags byte. A
        // string of no characters passes through once with n = 0.
        std::size_t n = std::min(count - done, (biff::kMaxRecordBody - cursor.body) / width);
        sink.characters(done, n);
        cursor.total += n * width;
        cursor.body += n * width;
        done += n;
        if (done == count) break;
        newRecord(true);
    }
    ++cursor.strings;
}

SharedStringTable::SharedStringTable(BufferedFile& scratch)
    : scratch_(scratch), stride_(kFirstStride), cache_(kCacheSlots) {
    // The 8 count bytes stay zero until seal() patches them at scratch offset kRecordHeader, so
    // the table must be the first thing written to scratch.
    startRecord(record_, biff::kSst);
    record_.append(kCountsBytes, '\0');
    cursor_.total = biff::kRecordHeader + kCountsBytes;
    cursor_.body = kCountsBytes;
}

std::size_t SharedStringTable::slotOf(std::string_view key) {
    return std::hash<std::string_view>{}(key) & (kCacheSlots - 1);
}

std::int64_t SharedStringTable::find(std::string_view key) const {
    const CacheSlot& slot = cache_[slotOf(key)];
    // If another key has taken over the slot, the lookup misses and the text is added again as a
    // new entry.
    return slot.used && slot.key == key ? std::int64_t{slot.index} : std::int64_t{-1};
}

std::uint32_t SharedStringTable::add(std::string_view key, std::u16string_view text) {
    std::uint32_t index = append(text);
    remember(key, index);
    return index;
}

std::uint32_t SharedStringTable::append(std::u16string_view text) {
    struct Writer {
        SharedStringTable& table;
        std::u16string_view text;
        bool wide;
        void header() {
            // This runs after any record break and before the header is counted, so the bucket
            // points at this string's own header.
            table.noteBucket();
            le::put16(table.record_, static_cast<unsigned>(text.size()));
            le::put8(table.record_, wide ? 1 : 0);
        }
        void characters(std::size_t first, std::size_t n) {
            std::string& out = table.record_;
            std::size_t at = out.size();
            out.resize(at + n * (wide ? 2 : 1));
            for (char16_t c : text.substr(first, n)) {
                out[at++] = static_cast<char>(c & 0xFF);
                if (wide) out[at++] = static_cast<char>(c >> 8);
            }
        }
        void newRecord(bool continuesString) {
            table.flushRecord();
            startRecord(table.record_, biff::kContinue);
            // The repeated flags byte is the 1 body byte that place() counts for a continued
            // string.
            if (continuesString) le::put8(table.record_, wide ? 1 : 0);
        }
    };
    std::uint32_t index = cursor_.strings;
    // Texts that fit one byte per character are stored compressed, with only the low bytes and
    // flags 0.
    Writer writer{*this, text, !biff::fitsOneByte(text)};
    place(cursor_, text.size(), writer.wide ? 2 : 1, writer);
    return index;
}

void SharedStringTable::noteBucket() {
    if (cursor_.strings % stride_ != 0) return;
    buckets_.push_back(Bucket{static_cast<std::uint32_t>(cursor_.total),
                              static_cast<std::uint16_t>(biff::kRecordHeader + cursor_.body)});
    if (buckets_.size() <= kMaxBuckets) return;
    // Twice as many strings a bucket: keep every other bucket start.
    std::size_t kept = 0;
    // For example, at 1025 buckets of 8 strings, buckets 0, 2, … 1024 remain, giving 513 buckets
    // of 16 strings.
    for (std::size_t i = 0; i < buckets_.size(); i += 2) buckets_[kept++] = buckets_[i];
    buckets_.resize(kept);
    stride_ *= 2;
}

void SharedStringTable::remember(std::string_view key, std::uint32_t index) {
    // Longer keys are never cached, so each repeat of such a text gets an entry of its own.
    if (key.size() > kCacheLongestKey) return;
    CacheSlot& slot = cache_[slotOf(key)];
    slot.key.assign(key);
    slot.index = index;
    slot.used = true;
}

void SharedStringTable::flushRecord() {
    le::set16(record_, 2, static_cast<unsigned>(record_.size() - biff::kRecordHeader));
    scratch_.append(record_);
    record_.clear();
}

std::size_t SharedStringTable::extSstBytes(std::uint32_t strings) {
    std::uint32_t stride = strideFor(strings);
    // The record header, a 2-byte stride and 8 bytes per bucket: 100 strings at stride 8 need 13
    // buckets, which is 104 bytes.
    return biff::kRecordHeader + 2 + 8 * ((strings + stride - 1) / stride);
}

std::size_t SharedStringTable::paddingLength(std::uint64_t streamOffset, std::size_t trailer) const {
    auto aligned = [&](const Cursor& c) {
        // The ExtSST size follows from the string count alone, so a trial that adds the padding
        // string also counts any bucket that string opens.
        return (streamOffset + c.total + extSstBytes(c.strings) + trailer) % 512 == 0;
    };
    if (aligned(cursor_)) return std::string::npos;
    NoSink none;
    // Each further blank adds a byte, or a few where a CONTINUE starts:
    // some length below 512 plus one record break's worth aligns.
    for (std::size_t length = 0; length < 1024; ++length) {
        Cursor trial = cursor_;
        place(trial, length, 1, none);
        if (aligned(trial)) return length;
    }
    throw std::logic_error("shared string table: no padding aligns the workbook globals");
}

std::string SharedStringTable::extSst(std::uint64_t streamOffset) const {
    std::string body;
    le::put16(body, stride_);
    for (const Bucket& bucket : buckets_) {
        // Bucket positions are measured from the SST record; adding streamOffset turns them into
        // offsets in the workbook stream.
        le::put32(body, static_cast<std::uint32_t>(streamOffset + bucket.position));
        le::put16(body, bucket.offsetInRecord);
        le::put16(body, 0);
    }
    std::string out;
    biff::appendRecord(out, biff::kExtSst, body);
    return out;
}

void SharedStringTable::seal(std::uint64_t streamOffset, std::size_t trailer) {
    std::size_t padding = paddingLength(streamOffset, trailer);
    // The padding goes through append() rather than add(), so it is neither cached nor counted as
    // a reference.
    if (padding != std::string::npos) append(std::u16string(padding, u' '));
    flushRecord();
    std::string counts;
    le::put32(counts, references_);
    le::put32(counts, cursor_.strings);
    scratch_.writeAt(biff::kRecordHeader, counts);
}

void SharedStringTable::copyInto(BufferedFile& out, std::uint64_t streamOffset) {
    // The SST and CONTINUE bytes sit at the front of scratch; the ExtSST is built fresh from the
    // buckets.
    out.appendFrom(scratch_, cursor_.total);
    out.append(extSst(streamOffset));
}

}  // namespace corvane::report
