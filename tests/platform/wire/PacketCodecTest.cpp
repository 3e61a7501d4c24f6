/*
 * Checks the wire codec in both directions: data packets, deltas and apply results must decode
 * back equal to what was encoded. Malformed bytes and every truncated prefix must raise
 * EWireDecodeError, and rows of the wrong width must raise EWireEncodeError. The streaming
 * PacketEncoder, fed one value at a time with endRow after each row, must give the same bytes as
 * encodeDataPacket. After splitAfter, the bytes of both halves must match packets built from the
 * matching slices of the rows.
 */
#include "platform/wire/PacketCodec.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

using namespace corvane;
using namespace corvane::wire;

namespace {

// Six columns of string, float, BCD and nested data-set types, carrying key, required and
// read-only flags; most tests take all six, and the delta test trims them to four.
std::vector<ColumnDef> resourceColumns() {
    ColumnDef key{"MB001", FieldType::String, 10, 0, 0, cfKey | cfRequired, {}};
    ColumnDef name{"MB002", FieldType::String, 20, 0, 0, 0, {}};
    ColumnDef joined{"MB003C", FieldType::String, 20, 0, 0, cfReadOnly, {}};
    ColumnDef cap{"MB004", FieldType::Float, 0, 0, 0, 0, {}};
    ColumnDef amount{"AMT", FieldType::BCD, 0, 18, 4, 0, {}};
    ColumnDef detail{
        "DETAIL", FieldType::DataSet, 0, 0, 0, 0, {ColumnDef{"SEQ", FieldType::Integer, 0, 0, 0, cfKey, {}}}};
    return {key, name, joined, cap, amount, detail};
}

}  // namespace

TEST(WirePackets, DataPacketRoundTripsColumnsRowsAndEnd) {
    DataPacket p;
    p.columns = resourceColumns();
    // The last value fills the DataSet column: an array holding one one-element array, which fits
    // its single nested column SEQ.
    p.rows.push_back({Variant(u"R01"), Variant(u"\u8d44\u6e90"), Variant::null(), Variant(12.5), Variant(1.25),
                      Variant::arrayOf({Variant::arrayOf({1})})});
    // This row covers an empty string, a zero and both Variant() and Variant::null(), so equality
    // after the round trip is checked on each.
    p.rows.push_back({Variant(u"R02"), Variant(u""), Variant(u"F"), Variant(0.0), Variant(), Variant::null()});
    p.endOfData = true;
    EXPECT_EQ(decodeDataPacket(encodeDataPacket(p)), p);

    // A packet with columns but no rows and endOfData left unset must round-trip too.
    DataPacket empty;
    empty.columns = resourceColumns();
    EXPECT_EQ(decodeDataPacket(encodeDataPacket(empty)), empty);
}

TEST(WirePackets, RowOfTheWrongWidthIsNotEncoded) {
    DataPacket p;
    p.columns = resourceColumns();
    // One value against six columns; encoding itself must refuse it, before any decoder sees it.
    p.rows.push_back({Variant(u"R01")});
    EXPECT_THROW(encodeDataPacket(p), EWireEncodeError);
}

TEST(WirePackets, DeltaRoundTripsEveryKind) {
    Delta d;
    d.columns = resourceColumns();
    // Keeps key, name, joined and cap, so every delta row below carries four values.
    d.columns.resize(4);
    // Old values, new values, then one flag per column with only the second set; the name is the
    // only value that differs between old and new.
    DeltaRow modify{UpdateKind::Modify,
                    {Variant(u"R01"), Variant(u"a"), Variant(u"F1"), Variant(1.0)},
                    {Variant(u"R01"), Variant(u"b"), Variant(u"F1"), Variant(1.0)},
                    {false, true, false, false}};
    // An insert has no old values and a delete has no new ones; the empty vectors must survive the
    // round trip as they are.
    DeltaRow insert{UpdateKind::Insert, {}, {Variant(u"R09"), Variant(u"n"), Variant::null(), Variant(2.0)}, {}};
    DeltaRow remove{UpdateKind::Delete, {Variant(u"R02"), Variant(u"x"), Variant(u"F2"), Variant(3.0)}, {}, {}};
    d.rows = {modify, insert, remove};
    EXPECT_EQ(decodeDelta(encodeDelta(d)), d);
}

TEST(WirePackets, ApplyResultRoundTrips) {
    ApplyResult r;
    r.errorCount = 2;
    r.rolledBack = true;
    r.errors.push_back({0, UpdateKind::Modify, 1, u"\u8bb0\u5f55\u5df2\u88ab\u4ed6\u4eba\u4fee\u6539", u"R01"});
    r.errors.push_back({3, UpdateKind::Insert, 19, u"UNIQUE constraint failed", u""});
    EXPECT_EQ(decodeApplyResult(encodeApplyResult(r)), r);
}

TEST(WirePackets, EveryTruncationOfAValidPacketIsRefused) {
    DataPacket p;
    p.columns = resourceColumns();
    p.rows.push_back({Variant(u"R01"), Variant(u"n"), Variant(u"F"), Variant(1.0), Variant(2), Variant::null()});
    std::string bytes = encodeDataPacket(p);
    // Every prefix from zero bytes up to one byte short of the full encoding must be refused,
    // never decoded into a shorter packet.
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_THROW(decodeDataPacket(std::string_view(bytes).substr(0, n)), EWireDecodeError) << n;

    Delta d;
    d.columns = resourceColumns();
    d.rows.push_back({UpdateKind::Delete, {Variant(u"R01")}, {}, {}});
    std::string delta = encodeDelta(d);
    for (std::size_t n = 0; n < delta.size(); ++n)
        EXPECT_THROW(decodeDelta(std::string_view(delta).substr(0, n)), EWireDecodeError) << n;
}

TEST(WirePackets, MalformedFieldsAreRefused) {
    DataPacket p;
    p.columns = resourceColumns();
    std::string bytes = encodeDataPacket(p);
    std::string badType = bytes;
    // version, column count, name length, "MB001", then the type byte.
    badType[1 + 1 + 1 + 5] = '\x40';
    EXPECT_THROW(decodeDataPacket(badType), EWireDecodeError);
    std::string badVersion = bytes;
    // Replaces the leading byte, which the layout comment above places before the column count.
    badVersion[0] = '\x07';
    EXPECT_THROW(decodeDataPacket(badVersion), EWireDecodeError);

    Delta d;
    d.columns = {ColumnDef{"A", FieldType::String, 1, 0, 0, 0, {}}};
    d.rows.push_back({UpdateKind::Modify, {Variant(1), Variant(2)}, {}, {}});  // wider than its columns
    // The test expects this mismatch to surface as a decode error.
    EXPECT_THROW(decodeDelta(encodeDelta(d)), EWireDecodeError);
}

TEST(WirePackets, StreamingEncoderWritesTheSameBytes) {
    DataPacket p;
    p.columns = resourceColumns();
    p.rows.push_back({Variant(u"R01"), Variant(u"n"), Variant::null(), Variant(1.0), Variant(2), Variant()});
    p.rows.push_back({Variant(u"R02"), Variant(u""), Variant(u"F"), Variant(0.5), Variant(), Variant::null()});
    PacketEncoder encoder(p.columns);
    for (const RowValues& row : p.rows) {
        for (const Variant& v : row) encoder.add(v);
        encoder.endRow();
    }
    EXPECT_EQ(encoder.finish(false), encodeDataPacket(p));
    PacketEncoder narrow(p.columns);
    narrow.add(Variant(1));
    // endRow after one of six values must raise the encode error at the row boundary.
    EXPECT_THROW(narrow.endRow(), EWireEncodeError);
}

TEST(WirePackets, ASplitEncoderKeepsItsFirstRowsAndHandsOnTheRest) {
    DataPacket all;
    all.columns = resourceColumns();
    for (int i = 0; i < 5; ++i)
        all.rows.push_back({Variant(u"R0" + std::u16string(1, u'0' + i)), Variant(u"n"), Variant::null(),
                            Variant(1.0 * i), Variant(i), Variant()});
    // A split at zero leaves the first encoder empty; a split at four leaves it one row.
    for (std::size_t at : {0u, 2u, 4u}) {
        PacketEncoder first(all.columns);
        for (const RowValues& row : all.rows) {
            for (const Variant& v : row) first.add(v);
            first.endRow();
        }
        // A value added without endRow is an unfinished row; neither half's bytes may contain it.
        first.add(Variant(u"a row being added is dropped"));
        PacketEncoder rest = first.splitAfter(at);
        DataPacket head{all.columns, {all.rows.begin(), all.rows.begin() + at}, false};
        DataPacket tail{all.columns, {all.rows.begin() + at, all.rows.end()}, true};
        EXPECT_EQ(first.finish(false), encodeDataPacket(head)) << at;
        // The rest grows on as any encoder does.
        for (const Variant& v : all.rows[0]) rest.add(v);
        rest.endRow();
        tail.rows.push_back(all.rows[0]);
        // The rest holds rows at..4 plus the appended row 0, so a split at zero finishes with six
        // rows.
        EXPECT_EQ(rest.finish(true), encodeDataPacket(tail)) << at;
    }
}
