/*
 * Turns data packets, deltas and apply results into bytes and back. Each payload opens with a
 * version byte, and packets and deltas then carry the column list, written recursively with nested
 * data-set columns up to kMaxNesting deep. A data packet puts its end-of-data byte and row count
 * after the columns, then exactly one value per column for each row with no per-row count, while a
 * delta gives every row its own counts. PacketEncoder writes the rows into its own buffer as they
 * arrive and finish puts the header in front, so its bytes equal encodeDataPacket's. The decoders
 * bound each count by the input left and refuse unknown enum values, malformed flags and trailing
 * bytes.
 */
#include "platform/wire/PacketCodec.h"

namespace corvane::wire {

namespace {

// Written first by every encoder here and checked first by every decoder.
constexpr std::uint8_t kPacketVersion = 1;

void expectVersion(Reader& in) {
    if (in.u8() != kPacketVersion) throw EWireDecodeError("unknown packet version");
}

// Only the upper bound needs checking because the byte is unsigned; every value from 0 through
// DataSet is taken as a field type.
FieldType readFieldType(Reader& in) {
    std::uint8_t t = in.u8();
    if (t > static_cast<std::uint8_t>(FieldType::DataSet)) throw EWireDecodeError("unknown field type");
    return static_cast<FieldType>(t);
}

UpdateKind readUpdateKind(Reader& in) {
    std::uint8_t k = in.u8();
    if (k > static_cast<std::uint8_t>(UpdateKind::Delete)) throw EWireDecodeError("unknown update kind");
    return static_cast<UpdateKind>(k);
}

// Unlike data-packet rows, delta rows carry their own value count, so readRow can take a row
// shorter than the columns.
void writeRow(Writer& out, const RowValues& row) {
    out.varuint(row.size());
    for (const Variant& v : row) writeVariant(out, v);
}

// One value of a packet row, built in place: the kinds a database row
// holds directly, anything else through readVariant.
void readCell(Reader& in, RowValues& row) {
    const std::uint8_t tag = in.u8();
    switch (tag) {
        case tNull:
            row.emplace_back(Variant::NullTag{});
            return;
        case tWide:
            row.emplace_back(in.wide());
            return;
        case tFloat:
            row.emplace_back(in.f64());
            return;
        case tInteger:
            row.emplace_back(static_cast<long long>(in.varint()));
            return;
        // The tag is already consumed, so it is handed to readTaggedVariant instead of being read
        // again; the four cases above are the tags PacketEncoder's add methods write.
        default:
            row.push_back(readTaggedVariant(in, tag));
    }
}

// A row may hold fewer values than maxColumns but never more, and spend(n) accounts for them
// before reserve(n) allocates.
RowValues readRow(Reader& in, std::size_t maxColumns) {
    std::size_t n = in.count();
    if (n > maxColumns) throw EWireDecodeError("row wider than its columns");
    in.spend(n);
    RowValues row;
    row.reserve(n);
    for (std::size_t i = 0; i < n; ++i) row.push_back(readVariant(in));
    return row;
}

}  // namespace

void writeColumns(Writer& out, const std::vector<ColumnDef>& columns, int depth) {
    // readColumns refuses the same depth, so the encoder never writes a column list the decoder
    // would refuse.
    if (depth >= kMaxNesting) throw EWireEncodeError("nested data sets too deep");
    out.varuint(columns.size());
    for (const ColumnDef& c : columns) {
        out.bytes(c.name);
        out.u8(static_cast<std::uint8_t>(c.type));
        out.varint(c.size);
        out.varint(c.precision);
        out.varint(c.scale);
        out.varuint(c.flags);
        writeColumns(out, c.nested, depth + 1);
    }
}

std::vector<ColumnDef> readColumns(Reader& in, int depth) {
    if (depth >= kMaxNesting) throw EWireDecodeError("nested data sets too deep");
    // A column takes at least 7 bytes.
    std::size_t n = in.count(7);
    // The n columns are accounted for through spend before the vector is sized to n.
    in.spend(n);
    std::vector<ColumnDef> columns(n);
    for (ColumnDef& c : columns) {
        c.name = std::string(in.bytes());
        c.type = readFieldType(in);
        c.size = in.int32();
        c.precision = in.int32();
        c.scale = in.int32();
        // Read as 64 bits and refused above 32, so the narrowing cast below never drops bits.
        std::uint64_t flags = in.varuint();
        if (flags > 0xffffffffu) throw EWireDecodeError("column flags out of range");
        c.flags = static_cast<std::uint32_t>(flags);
        c.nested = readColumns(in, depth + 1);
    }
    return columns;
}

std::string encodeDataPacket(const DataPacket& packet) {
    Writer out;
    // Only a size hint: 64 bytes of header plus 8 per cell, so 100 rows of 5 columns reserve 4064
    // bytes.
    out.reserve(64 + packet.rows.size() * packet.columns.size() * 8);
    out.u8(kPacketVersion);
    writeColumns(out, packet.columns);
    out.u8(packet.endOfData ? 1 : 0);
    out.varuint(packet.rows.size());
    const std::size_t width = packet.columns.size();
    for (const RowValues& row : packet.rows) {
        // The decoder reads exactly one value per column and no per-row count, so a row of another
        // width would shift every value after it.
        if (row.size() != width) throw EWireEncodeError("row width differs from the columns");
        for (const Variant& v : row) writeVariant(out, v);
    }
    return out.take();
}

// columns_ is a reference: the caller's column vector must outlive this encoder and any encoder
// splitAfter returns, which refers to the same vector.
PacketEncoder::PacketEncoder(const std::vector<ColumnDef>& columns) : columns_(columns) {}

void PacketEncoder::add(const Variant& value) {
    // inRow_ counts the values of the row in progress; endRow compares it with the column count.
    writeVariant(body_, value);
    ++inRow_;
}

void PacketEncoder::addNull() {
    body_.u8(tNull);
    ++inRow_;
}

void PacketEncoder::addInteger(std::int64_t value) {
    body_.u8(tInteger);
    body_.varint(value);
    ++inRow_;
}

void PacketEncoder::addFloat(double value) {
    body_.u8(tFloat);
    body_.f64(value);
    ++inRow_;
}

void PacketEncoder::addUtf8Text(std::string_view utf8) {
    body_.u8(tWide);
    // The text goes out as UTF-16 under the wide tag, the form readCell reads back as a wide
    // string.
    body_.wideFromUtf8(utf8);
    ++inRow_;
}

void PacketEncoder::endRow() {
    if (inRow_ != columns_.size()) throw EWireEncodeError("row width differs from the columns");
    inRow_ = 0;
    ++rows_;
    // rowStart_ moves to the end of the finished row, the point dropRow cuts back to, and rowEnds_
    // keeps that offset for splitAfter.
    rowStart_ = body_.size();
    rowEnds_.push_back(rowStart_);
}

PacketEncoder PacketEncoder::splitAfter(std::size_t rows) {
    PacketEncoder rest(columns_);
    // Keeping all rows or more returns an empty encoder and leaves this one untouched, a row still
    // being added included; otherwise the unfinished row is dropped first.
    if (rows >= rows_) return rest;
    dropRow();
    // Example: five rows ending at 10, 25, 40, 52 and 70 split after 2 cut at 25; the rest gets
    // bytes 25 to 70 with row ends 15, 27 and 45, and this encoder keeps 25 bytes and two rows.
    // With rows 0 the cut is at 0 and every row moves.
    const std::size_t at = rows == 0 ? 0 : rowEnds_[rows - 1];
    rest.body_.raw(std::string_view(body_.buffer()).substr(at));
    for (std::size_t i = rows; i < rows_; ++i) rest.rowEnds_.push_back(rowEnds_[i] - at);
    rest.rows_ = rows_ - rows;
    rest.rowStart_ = rest.body_.size();
    body_.truncate(at);
    rowEnds_.resize(rows);
    rows_ = rows;
    rowStart_ = at;
    return rest;
}

void PacketEncoder::dropRow() {
    // Cuts back to the end of the last finished row; rows_ and rowEnds_ stay as they are.
    body_.truncate(rowStart_);
    inRow_ = 0;
}

std::string PacketEncoder::finish(bool endOfData) {
    Writer out;
    out.reserve(64 + columns_.size() * 16 + body_.buffer().size());
    // The header comes out in encodeDataPacket's order ahead of the raw row bytes, which is why
    // both outputs match; the encoder's own state is left unchanged.
    out.u8(kPacketVersion);
    writeColumns(out, columns_);
    out.u8(endOfData ? 1 : 0);
    out.varuint(rows_);
    out.raw(body_.buffer());
    return out.take();
}

DataPacket decodeDataPacket(std::string_view data) {
    Reader in(data);
    expectVersion(in);
    DataPacket packet;
    packet.columns = readColumns(in);
    std::uint8_t eod = in.u8();
    if (eod > 1) throw EWireDecodeError("malformed end-of-data flag");
    packet.endOfData = eod == 1;
    const std::size_t width = packet.columns.size();
    // Each cell takes at least its tag byte, so width bounds the row count; with no columns 1 is
    // used and any rows are then refused.
    std::size_t rows = in.count(width == 0 ? 1 : width);
    if (width == 0 && rows != 0) throw EWireDecodeError("rows without columns");
    packet.rows.resize(rows);
    for (RowValues& row : packet.rows) {
        in.spend(width);
        row.reserve(width);
        for (std::size_t i = 0; i < width; ++i) readCell(in, row);
    }
    // Bytes left after the last row make the packet invalid.
    in.expectEnd();
    return packet;
}

std::string encodeDelta(const Delta& delta) {
    Writer out;
    out.u8(kPacketVersion);
    writeColumns(out, delta.columns);
    out.varuint(delta.rows.size());
    for (const DeltaRow& r : delta.rows) {
        out.u8(static_cast<std::uint8_t>(r.kind));
        writeRow(out, r.original);
        writeRow(out, r.current);
        out.varuint(r.changed.size());
        for (bool c : r.changed) out.u8(c ? 1 : 0);
    }
    return out.take();
}

Delta decodeDelta(std::string_view data, std::size_t valueBudget) {
    Reader in(data, valueBudget);
    expectVersion(in);
    Delta delta;
    delta.columns = readColumns(in);
    const std::size_t width = delta.columns.size();
    // A delta row takes at least 4 bytes: the kind byte and three counts (original, current,
    // change flags) of at least one byte each.
    std::size_t rows = in.count(4);
    in.spend(rows);
    delta.rows.resize(rows);
    for (DeltaRow& r : delta.rows) {
        r.kind = readUpdateKind(in);
        r.original = readRow(in, width);
        r.current = readRow(in, width);
        std::size_t n = in.count();
        // Flags may cover fewer columns than there are, never more.
        if (n > width) throw EWireDecodeError("change flags wider than the columns");
        r.changed.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            std::uint8_t b = in.u8();
            if (b > 1) throw EWireDecodeError("malformed change flag");
            r.changed[i] = b == 1;
        }
    }
    in.expectEnd();
    return delta;
}

std::string encodeApplyResult(const ApplyResult& result) {
    Writer out;
    out.u8(kPacketVersion);
    out.varint(result.errorCount);
    out.u8(result.rolledBack ? 1 : 0);
    out.varuint(result.errors.size());
    for (const ReconcileError& e : result.errors) {
        out.varint(e.row);
        out.u8(static_cast<std::uint8_t>(e.kind));
        out.varint(e.errorCode);
        out.wide(e.message);
        out.wide(e.context);
    }
    return out.take();
}

ApplyResult decodeApplyResult(std::string_view data) {
    Reader in(data);
    expectVersion(in);
    ApplyResult result;
    result.errorCount = in.int32();
    std::uint8_t rb = in.u8();
    if (rb > 1) throw EWireDecodeError("malformed rollback flag");
    result.rolledBack = rb == 1;
    std::size_t n = in.count(5);
    result.errors.resize(n);
    for (ReconcileError& e : result.errors) {
        e.row = in.int32();
        e.kind = readUpdateKind(in);
        e.errorCode = in.int32();
        e.message = in.wide();
        e.context = in.wide();
    }
    in.expectEnd();
    return result;
}

}  // namespace corvane::wire
