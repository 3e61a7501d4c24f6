/*
 * Encodes variants and their parts into a growing byte string, and decodes them back with bounds
 * checks. Writer appends primitives (varuints, zig-zag varints, little-endian doubles,
 * length-prefixed bytes and UTF-16 texts), and writeVariant puts a tag byte before each value and
 * recurses into array elements. Reader walks a borrowed view by a position; each read first checks
 * the bytes left, counts are checked against the input before anything is allocated, and spend()
 * charges decoded values to a budget. decodeVariant ties these together: it charges one value,
 * reads it, and then requires the input to be used up.
 */
#include "platform/wire/Codec.h"

#include <bit>
#include <climits>
#include <cstring>

#include "platform/core/DateTime.h"

namespace corvane::wire {

namespace {

// The double's bits are reinterpreted unchanged, so NaN payloads and the sign of zero survive the
// round trip.
std::uint64_t doubleBits(double v) { return std::bit_cast<std::uint64_t>(v); }

// Writes v as a varuint at out (room for 10 bytes); returns the end.
char* putVaruint(char* out, std::uint64_t v) {
    // Seven bits go in each byte, lowest group first, and every byte but the last has its high bit
    // set: 300 (0x12c) gives 0xac then 0x02. A 64-bit value needs at most ten bytes.
    for (; v >= 0x80; v >>= 7) *out++ = static_cast<char>((v & 0x7f) | 0x80);
    *out++ = static_cast<char>(v);
    return out;
}

}  // namespace

void Writer::varuint(std::uint64_t v) {
    char bytes[10];
    buffer_.append(bytes, putVaruint(bytes, v));
}

void Writer::varint(std::int64_t v) {
    // Zig-zag: the shift and the XOR with the sign spread over all bits map 0, -1, 1, -2 to 0, 1,
    // 2, 3, so small negative numbers stay short.
    varuint((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
}

void Writer::f64(double v) {
    std::uint64_t bits = doubleBits(v);
    char b[8];
    // Bytes go out least significant first whatever the machine's order; Reader::f64 reassembles
    // them the same way.
    for (int i = 0; i < 8; ++i) b[i] = static_cast<char>((bits >> (8 * i)) & 0xff);
    buffer_.append(b, 8);
}

void Writer::bytes(std::string_view v) {
    varuint(v.size());
    buffer_.append(v);
}

void Writer::wide(std::u16string_view v) {
    // The prefix counts UTF-16 units, not bytes; each unit takes two bytes, low byte first.
    varuint(v.size());
    std::size_t at = buffer_.size();
    buffer_.resize(at + 2 * v.size());
    char* p = buffer_.data() + at;
    // On a little-endian machine the units in memory already have the wire order and are copied in
    // one block; otherwise each unit is split by hand.
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, v.data(), 2 * v.size());
    } else {
        for (char16_t c : v) {
            *p++ = static_cast<char>(c & 0xff);
            *p++ = static_cast<char>(c >> 8);
        }
    }
}

namespace {

// Decodes the code point at i; returns the bytes it took. A malformed
// sequence gives U+FFFD and takes one byte.
std::size_t decodeUtf8(const unsigned char* p, std::size_t n, std::size_t i, char32_t& cp) {
    unsigned char c = p[i];
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    // The lead byte gives the number of continuation bytes: 0xc0 to 0xdf one, 0xe0 to 0xef two,
    // 0xf0 and above three. A stray continuation byte (0x80 to 0xbf) gives zero and counts as
    // malformed.
    int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
    cp = 0xfffd;
    // Lead bytes above 0xf4 could only start values past U+10FFFF. A sequence cut short by the end
    // of the input is refused before any continuation byte is read.
    if (extra == 0 || c > 0xf4 || n - i <= static_cast<std::size_t>(extra)) return 1;
    // The mask keeps the lead byte's payload bits: for 0xc3 0xa9, 0xc3 & 0x1f is 3, and (3 << 6) |
    // 0x29 gives U+00E9.
    char32_t value = c & (0x3f >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = p[i + static_cast<std::size_t>(k)];
        if ((cc & 0xc0) != 0x80) return 1;
        value = (value << 6) | (cc & 0x3f);
    }
    static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    // Overlong forms (values below the minimum for their length), values past U+10FFFF and
    // surrogate halves are all refused, and each takes one byte.
    if (value < minimum[extra] || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) return 1;
    cp = value;
    return static_cast<std::size_t>(extra) + 1;
}

std::size_t varuintSize(std::uint64_t v) {
    std::size_t n = 1;
    for (; v >= 0x80; v >>= 7) ++n;
    return n;
}

}  // namespace

void Writer::wideFromUtf8(std::string_view utf8) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    // One pass: a text never has more UTF-16 units than UTF-8 bytes, so the
    // units go where the longest length would end; a shorter length moves
    // them up afterwards.
    const std::size_t at = buffer_.size();
    // The length prefix gets the room that the byte count n would need, which is the most the unit
    // count can reach.
    const std::size_t widest = varuintSize(n);
    // Two output bytes per input byte is enough: ASCII gives one unit per byte, two- and
    // three-byte sequences one unit, four-byte sequences a surrogate pair, and a malformed byte
    // one U+FFFD.
    buffer_.resize(at + widest + 2 * n);
    char* const start = buffer_.data() + at + widest;
    char* out = start;
    auto put = [&](char32_t u) {
        *out++ = static_cast<char>(u & 0xff);
        *out++ = static_cast<char>((u >> 8) & 0xff);
    };
    for (std::size_t i = 0; i < n;) {
        if (p[i] < 0x80) {
            *out++ = static_cast<char>(p[i++]);
            *out++ = 0;
            continue;
        }
        char32_t cp;
        i += decodeUtf8(p, n, i, cp);
        // Code points above the basic plane become a surrogate pair: U+1F600 less 0x10000 is
        // 0xF600, which gives 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            put(0xd800 + ((cp - 0x10000) >> 10));
            put(0xdc00 + ((cp - 0x10000) & 0x3ff));
        } else {
            put(cp);
        }
    }
    const std::size_t bytes = static_cast<std::size_t>(out - start);
    const std::size_t units = bytes / 2;
    const std::size_t length = varuintSize(units);
    // Example: 150 bytes of three-byte characters give 50 units. The reserved two-byte length
    // shrinks to one byte, so the 100 bytes of units move up by one. The ranges overlap, hence
    // memmove.
    if (length < widest) std::memmove(start - (widest - length), start, bytes);
    // The prefix is written only now that the unit count is known, at the start of the reserved
    // room.
    putVaruint(buffer_.data() + at, units);
    buffer_.resize(at + length + bytes);
}

void Reader::need(std::size_t n) const {
    // Comparing n with what is left, instead of adding n to the position, keeps a huge n from
    // wrapping around.
    if (n > remaining()) throw EWireDecodeError("truncated input");
}

std::uint8_t Reader::u8() {
    need(1);
    return static_cast<std::uint8_t>(data_[pos_++]);
}

std::uint64_t Reader::varuint() {
    std::uint64_t v = 0;
    // At most ten bytes are read. The tenth byte, at shift 63, holds only the top bit, so any
    // value above 1 there would not fit in 64 bits.
    for (int shift = 0; shift < 64; shift += 7) {
        std::uint8_t b = u8();
        if (shift == 63 && b > 1) throw EWireDecodeError("varint overflow");
        v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
        if ((b & 0x80) == 0) return v;
    }
    throw EWireDecodeError("varint too long");
}

std::int64_t Reader::varint() {
    std::uint64_t z = varuint();
    // Undoes the zig-zag: ~(z & 1) + 1 is all ones when the low bit is set, so 1 gives -1 and 2
    // gives 1.
    return static_cast<std::int64_t>((z >> 1) ^ (~(z & 1) + 1));
}

int Reader::int32() {
    std::int64_t v = varint();
    if (v < INT_MIN || v > INT_MAX) throw EWireDecodeError("integer out of range");
    return static_cast<int>(v);
}

double Reader::f64() {
    need(8);
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(data_[pos_ + i])) << (8 * i);
    pos_ += 8;
    return std::bit_cast<double>(bits);
}

std::string_view Reader::bytes() {
    std::uint64_t n = varuint();
    need(n);
    // The result points into the Reader's input and stays valid only while that input does.
    std::string_view v = data_.substr(pos_, n);
    pos_ += n;
    return v;
}

std::u16string Reader::wide() {
    std::uint64_t n = varuint();
    // n is checked against half the bytes left, so the string is never sized past what the input
    // can fill and 2 * n cannot overflow.
    if (n > remaining() / 2) throw EWireDecodeError("truncated input");
    std::u16string v(n, u'\0');
    const char* p = data_.data() + pos_;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(v.data(), p, 2 * n);  // the wire order is the machine's
    } else {
        for (std::size_t i = 0; i < n; ++i)
            v[i] = static_cast<char16_t>(static_cast<std::uint8_t>(p[2 * i]) |
                                         (static_cast<std::uint8_t>(p[2 * i + 1]) << 8));
    }
    pos_ += 2 * n;
    return v;
}

std::size_t Reader::count(std::size_t minBytes) {
    std::uint64_t n = varuint();
    if (minBytes == 0) minBytes = 1;
    // A zero minimum is read as one, which also keeps the division defined. Example: with 10 bytes
    // left and minBytes 2, any count above 5 is refused before the caller reserves anything.
    if (n > remaining() / minBytes) throw EWireDecodeError("count exceeds the input");
    return static_cast<std::size_t>(n);
}

void Reader::spend(std::size_t n) {
    if (n > budget_) throw EWireDecodeError("the input holds more values than one frame may carry");
    budget_ -= n;
}

void Reader::expectEnd() const {
    if (!atEnd()) throw EWireDecodeError("trailing bytes after the value");
}

void writeVariant(Writer& out, const Variant& value) {
    // References are followed first, so the wire carries the value they refer to.
    const Variant& v = value.deref();
    switch (v.type()) {
        case VarType::Empty:
            out.u8(tEmpty);
            return;
        case VarType::Null:
            out.u8(tNull);
            return;
        case VarType::Integer:
            out.u8(tInteger);
            out.varint(v.toInt());
            return;
        case VarType::Float:
            out.u8(tFloat);
            out.f64(v.toDouble());
            return;
        case VarType::Boolean:
            out.u8(v.toBool() ? tTrue : tFalse);
            return;
        case VarType::Date:
            out.u8(tDate);
            out.f64(v.toDate().days);
            return;
        case VarType::String:
            out.u8(tString);
            out.bytes(v.asString());
            return;
        case VarType::WideString:
            out.u8(tWide);
            out.wide(v.asWide());
            return;
        case VarType::Array: {
            const VarArray& a = v.array();
            out.u8(tArray);
            // The dimension count fits in one byte. Each dimension then gives its signed lower
            // bound and its element count, not its upper bound.
            out.u8(static_cast<std::uint8_t>(a.dimCount()));
            for (int d = 1; d <= a.dimCount(); ++d) {
                out.varint(a.bounds(d).low);
                out.varuint(static_cast<std::uint64_t>(a.bounds(d).count()));
            }
            // Elements follow in the order the array stores them, each with its own tag, nested
            // arrays included.
            for (const Variant& e : a.elements()) writeVariant(out, e);
            return;
        }
        case VarType::Dispatch:
            throw EWireEncodeError("an object reference cannot be sent to another process");
        case VarType::ByRef:
            break;  // deref() never yields a reference
    }
    throw EWireEncodeError("unknown variant kind");
}

namespace {

VarArray::Bounds readBounds(Reader& in) {
    std::int64_t low = in.varint();
    std::uint64_t n = in.varuint();
    // Both the lower bound and the count must fit in an int. A count of zero gives high = low - 1,
    // an empty range.
    if (low < INT_MIN || low > INT_MAX || n > static_cast<std::uint64_t>(INT_MAX))
        throw EWireDecodeError("array bounds out of range");
    // Computed in 64 bits, so the sum cannot overflow before the check: low 1 with count 3 gives
    // high 3.
    std::int64_t high = low + static_cast<std::int64_t>(n) - 1;
    if (high > INT_MAX) throw EWireDecodeError("array bounds out of range");
    return {static_cast<int>(low), static_cast<int>(high)};
}

}  // namespace

Variant readVariant(Reader& in, int depth) { return readTaggedVariant(in, in.u8(), depth); }

Variant readTaggedVariant(Reader& in, std::uint8_t tag, int depth) {
    switch (tag) {
        case tEmpty:
            return Variant();
        case tNull:
            return Variant::null();
        case tInteger:
            return Variant(static_cast<long long>(in.varint()));
        case tFloat:
            return Variant(in.f64());
        case tFalse:
            return Variant(false);
        case tTrue:
            return Variant(true);
        case tDate: {
            double days = in.f64();
            // A day count outside the calendar is refused rather than turned into a date.
            if (!isCalendarDay(days)) throw EWireDecodeError("date outside the calendar");
            return Variant::date(days);
        }
        case tString:
            return Variant(std::string(in.bytes()));
        case tWide:
            return Variant(in.wide());
        case tArray: {
            // Depth counts the enclosing arrays, starting at 0 for the outermost one, so input may
            // nest at most kMaxNesting arrays deep.
            if (depth >= kMaxNesting) throw EWireDecodeError("arrays nested too deep");
            std::uint8_t dims = in.u8();
            if (dims != 1 && dims != 2) throw EWireDecodeError("array of unsupported dimensions");
            VarArray::Bounds b1 = readBounds(in);
            VarArray::Bounds b2 = dims == 2 ? readBounds(in) : VarArray::Bounds{};
            std::uint64_t n = static_cast<std::uint64_t>(b1.count());
            // Each count is at most INT_MAX, so their product fits in 64 bits; bounds of 3 by 4
            // give 12 elements.
            if (dims == 2) n *= static_cast<std::uint64_t>(b2.count());
            // Every element takes at least one byte.
            if (n > in.remaining()) throw EWireDecodeError("array larger than the input");
            // The elements are charged before the array is allocated, so running over the budget
            // raises before any memory is taken.
            in.spend(static_cast<std::size_t>(n));
            Variant result =
                dims == 1 ? Variant::array(b1.low, b1.high) : Variant::array2(b1.low, b1.high, b2.low, b2.high);
            std::vector<Variant>& elements = result.mutableArray().elements();
            // Each element is read in place, one level deeper, in the order writeVariant wrote
            // them.
            for (Variant& e : elements) e = readVariant(in, depth + 1);
            return result;
        }
        default:
            throw EWireDecodeError("unknown variant tag " + std::to_string(tag));
    }
}

std::string encodeVariant(const Variant& value) {
    Writer out;
    writeVariant(out, value);
    return out.take();
}

Variant decodeVariant(std::string_view data, std::size_t valueBudget) {
    Reader in(data, valueBudget);
    // readVariant leaves the charge for the top value to its caller, so it is charged here.
    in.spend(1);
    Variant v = readVariant(in);
    in.expectEnd();
    return v;
}

}  // namespace corvane::wire
