/*
 * Tests the variant wire codec. encodeVariant and decodeVariant must keep the type and value of
 * every scalar kind, along with array bounds and nesting. By-reference cells travel as their
 * value, and dispatch objects are refused while encoding. On decoding, malformed input, nesting
 * past kMaxNesting, dates outside the calendar and values over the budget raise EWireDecodeError.
 * Writer::wideFromUtf8 is checked to give the same bytes as writing the equivalent UTF-16.
 */
#include "platform/wire/Codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/Dispatch.h"

#include "tests/support/TestSupport.h"

using namespace corvane;
using namespace corvane::wire;

namespace {

Variant roundTrip(const Variant& v) { return decodeVariant(encodeVariant(v)); }

}  // namespace

TEST(WireCodec, EveryScalarKindRoundTrips) {
    // The type is compared as well as the value, so narrow byte strings must come back narrow and
    // wide strings wide. Zero sign and infinity must also survive.
    const Variant cases[] = {
        Variant(),
        Variant::null(),
        Variant(0),
        Variant(-1),
        Variant(static_cast<long long>(std::numeric_limits<std::int64_t>::min())),
        Variant(static_cast<long long>(std::numeric_limits<std::int64_t>::max())),
        Variant(3.25),
        Variant(-0.0),
        Variant(std::numeric_limits<double>::infinity()),
        Variant(true),
        Variant(false),
        Variant::date(45000.5),
        Variant(std::string("\xd7\xca\xd4\xb4")),  // GBK bytes stay bytes
        Variant(std::string()),
        Variant(std::u16string(u"\u8d44\u6e90 R01")),
        Variant(std::u16string(u"\U0001F600")),  // surrogate pair
    };
    for (const Variant& v : cases) {
        Variant back = roundTrip(v);
        EXPECT_EQ(back.type(), v.type());
        EXPECT_EQ(back, v);
    }
}

// NaN never compares equal, so the check is on the type and isnan instead of on equality.
TEST(WireCodec, NaNRoundTripsAsNaN) {
    Variant back = roundTrip(Variant(std::nan("")));
    ASSERT_EQ(back.type(), VarType::Float);
    EXPECT_TRUE(std::isnan(back.toDouble()));
}

TEST(WireCodec, ArraysKeepBoundsAndNesting) {
    // Bounds are inclusive: elements 3, 4 and 5. Element 4 is a nested array, and element 5 an
    // empty array that must come back with length 0.
    Variant a = Variant::array(3, 5);
    a.at(3) = 1;
    a.at(4) = Variant::arrayOf({Variant(u"x"), Variant::null()});
    a.at(5) = Variant::arrayOf({});
    Variant back = roundTrip(a);
    ASSERT_TRUE(back.isArray());
    EXPECT_EQ(back.lowBound(), 3);
    EXPECT_EQ(back.highBound(), 5);
    EXPECT_EQ(back, a);
    EXPECT_EQ(back[5].length(), 0);

    // A two-dimensional array with a negative low bound in its second dimension.
    Variant m = Variant::array2(0, 1, -1, 2);
    m.at(1, 2) = Variant(u"last");
    m.at(0, -1) = 7;
    Variant m2 = roundTrip(m);
    EXPECT_EQ(m2.dimCount(), 2);
    EXPECT_EQ(m2.lowBound(2), -1);
    EXPECT_EQ(m2.at(1, 2), Variant(u"last"));
    EXPECT_EQ(m2, m);
}

TEST(WireCodec, ByReferenceCellsTravelAsTheirValue) {
    auto cell = std::make_shared<Variant>(Variant(u"out"));
    // The decoded value is plain text, not a reference.
    EXPECT_EQ(roundTrip(Variant::ref(cell)), Variant(u"out"));
}

TEST(WireCodec, DispatchReferencesAreRefused) {
    class Dummy : public Dispatch {
    public:
        Variant invoke(std::string_view, std::span<Variant>) override { return {}; }
        void putProperty(std::string_view, const Variant&) override {}
    };
    Variant d(DispatchRef(std::make_shared<Dummy>()));
    EXPECT_THROW(encodeVariant(d), EWireEncodeError);
    // The refusal also applies when the dispatch object is nested inside an array.
    EXPECT_THROW(encodeVariant(Variant::arrayOf({1, d})), EWireEncodeError);
}

TEST(WireCodec, MalformedInputRaisesDecodeError) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string deep;
    // The nesting-too-deep case below uses this input: the same four-byte header 40 times over,
    // closed by a zero byte.
    for (int i = 0; i < 40; ++i) deep += std::string("\x09\x01\x00\x01", 4);
    deep += '\0';
    const Case cases[] = {
        {"empty input", ""},
        {"unknown tag", "\x42"},
        {"truncated integer", "\x02\x80"},
        {"overlong varint", std::string("\x02") + std::string(11, '\xff')},
        {"truncated float", "\x03\x01\x02"},
        {"text longer than input",
         "\x07\x10"
         "abc"},
        {"odd wide text", "\x08\x02\x41\x00\x42"},
        {"array of three dimensions", std::string("\x09\x03\x00\x01", 4)},
        {"array larger than input", std::string("\x09\x01\x00\xff\xff\xff\x07", 7)},
        {"2-D array whose product overflows",
         std::string("\x09\x02\x00\xff\xff\xff\xff\x07\x00\xff\xff\xff\xff\x07\x00", 15)},
        {"array bound overflows int", std::string("\x09\x01\xfe\xff\xff\xff\x0f\x04\x00\x00\x00\x00", 12)},
        {"nesting too deep", deep},
        {"trailing bytes", std::string("\x00\x00", 2)},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(decodeVariant(c.bytes), EWireDecodeError) << c.what;
    }
}

TEST(WireCodec, NestingUpToTheLimitIsAccepted) {
    Variant v = 1;
    for (int i = 0; i < kMaxNesting; ++i) v = Variant::arrayOf({v});
    EXPECT_EQ(roundTrip(v), v);
    Variant tooDeep = Variant::arrayOf({v});
    // One level past the limit still encodes; only decoding refuses it.
    EXPECT_THROW(decodeVariant(encodeVariant(tooDeep)), EWireDecodeError);
}

TEST(WireCodec, Utf8TextIsWrittenAsTheSameUtf16) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"", u""},
        {"R001", u"R001"},
        {"\xe7\xac\xac\xe4\xb8\x80\xe5\xb7\xa5\xe5\x8e\x82", u"\u7b2c\u4e00\u5de5\u5382"},
        {"\xf0\x9f\x98\x80!", u"\U0001F600!"},
        {"a\xff"
         "b",
         u"a\ufffdb"},                            // a byte that starts nothing
        {"\xe7\xac", u"\ufffd\ufffd"},            // cut off
        {"\xc0\xaf", u"\ufffd\ufffd"},            // overlong
        {"\xed\xa0\x80", u"\ufffd\ufffd\ufffd"},  // a surrogate
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // Lengths around the varint steps, where the units take fewer length
    // bytes than the UTF-8 would.
    for (int count : {42, 43, 127, 128, 200, 5000}) {
        Case ascii{std::string(static_cast<std::size_t>(count), 'x'),
                   std::u16string(static_cast<std::size_t>(count), u'x')};
        Case chinese;
        for (int i = 0; i < count; ++i) {
            chinese.utf8 += "\xe5\xb7\xa5";
            chinese.utf16 += u'\u5de5';
        }
        all.push_back(ascii);
        all.push_back(chinese);
        all.push_back({"A" + chinese.utf8 + "\xf0\x9f\x98\x80", u"A" + chinese.utf16 + u"\U0001F600"});
    }
    for (const Case& c : all) {
        Writer fromUtf8;
        // The leading and trailing bytes show that the text lands in the middle of a buffer
        // without overwriting or leaving extra bytes. For 43 three-byte characters the UTF-8 is
        // 129 bytes long but the text is 43 units; both buffers must still agree.
        fromUtf8.u8(7);  // after other values
        fromUtf8.wideFromUtf8(c.utf8);
        fromUtf8.u8(9);
        Writer fromWide;
        fromWide.u8(7);
        fromWide.wide(c.utf16);
        fromWide.u8(9);
        EXPECT_EQ(fromUtf8.buffer(), fromWide.buffer()) << c.utf8;
    }
}

TEST(WireCodec, DatesOutsideTheCalendarAreRefused) {
    for (double days :
         {1568703935540.0, -1e12, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        Writer out;
        // The date is written as a raw double so that it bypasses Variant, and each value is
        // refused on decode. The last check shows that the given upper value still round-trips.
        out.u8(tDate);
        out.f64(days);
        EXPECT_THROW(decodeVariant(out.buffer()), EWireDecodeError) << days;
    }
    EXPECT_EQ(roundTrip(Variant::date(2958465.5)), Variant::date(2958465.5));
}

TEST(WireCodec, DecodedValuesStayWithinTheBudget) {
    // One byte per empty element on the wire, far more in memory: a frame
    // full of them is refused before the elements are allocated.
    const std::size_t elements = kRequestValueBudget + 1;
    Writer out;
    out.u8(tArray);
    out.u8(1);
    out.varint(0);
    // Empty elements add only one byte each on the wire. The second argument of decodeVariant is
    // the budget, so this frame, with one element over the budget, is refused.
    out.varuint(elements);
    out.raw(std::string(elements, static_cast<char>(tEmpty)));
    EXPECT_THROW(decodeVariant(out.buffer(), kRequestValueBudget), EWireDecodeError);
    // Nested arrays are charged too: 100 arrays of 100 elements take 10,100.
    Variant inner = Variant::array(0, 99);
    Variant outer = Variant::array(0, 99);
    for (int i = 0; i < 100; ++i) outer.at(i) = inner;
    // A budget of exactly 10,100 still fails; 10,101 is the smallest budget shown to pass.
    EXPECT_THROW(decodeVariant(encodeVariant(outer), 10100), EWireDecodeError);
    EXPECT_EQ(decodeVariant(encodeVariant(outer), 10101).length(), 100);
}
