/*
 * Test helpers that drive the server through Dispatch calls. login sends a six-element Connect
 * array. open sends a data request and then fetches a packet. apply encodes a delta and decodes
 * the result, and counts come back through shared by-reference Variants. The row builders make
 * insert, modify and delete rows that line up with a packet's columns, finding each column by its
 * exact name.
 */
#pragma once

// Helpers shared by the application-server tests: login, data requests,
// packets and deltas through any Dispatch (the in-process object or the
// TCP proxy), so both kinds of test speak to the server the same way.

#include <map>
#include <memory>
#include <string>

#include "platform/core/DataPacket.h"
#include "platform/core/Dispatch.h"
#include "platform/wire/PacketCodec.h"

namespace corvane::test {

// The array order is program, user, company, database and then two flag strings, which differs
// from the parameter order.
inline Variant loginArray(const char16_t* user = u"DS", const char16_t* program = u"RESI01",
                          const char16_t* company = u"DEMO", const char16_t* db = u"DEMO") {
    return Variant::arrayOf(
        {Variant(program), Variant(user), Variant(company), Variant(db), Variant(u"True"), Variant(u"False")});
}

inline int login(Dispatch& app, const char16_t* user = u"DS", const char16_t* program = u"RESI01") {
    // Returns the Connect result as an integer; the tests treat 0 as a successful login.
    return static_cast<int>(app.call("Connect", {loginArray(user, program)}).toInt());
}

inline DataPacket fetch(Dispatch& app, const std::u16string& provider, int count, bool reset = false,
                        int* recsOut = nullptr) {
    // The server writes the record count into this shared Variant through Variant::ref; it is
    // copied out only when recsOut is given.
    auto recs = std::make_shared<Variant>(0);
    Variant packet =
        app.call("AS_GetRecords", {Variant(provider), Variant(count), Variant::ref(recs), Variant(reset ? 1 : 0)});
    if (recsOut) *recsOut = static_cast<int>(recs->toInt());
    return wire::decodeDataPacket(packet.asString());
}

inline DataPacket open(Dispatch& app, const std::u16string& provider, const std::u16string& where,
                       const std::u16string& order, int count = 20) {
    // Where and order travel together as one two-element array; the provider is then fetched with
    // count rows, or 20 when count is not given.
    app.call("AS_DataRequest", {Variant(provider), Variant::arrayOf({Variant(where), Variant(order)})});
    return fetch(app, provider, count);
}

inline ApplyResult apply(Dispatch& app, const Delta& delta, int maxErrors = 0, int* errorCount = nullptr) {
    auto errors = std::make_shared<Variant>(0);
    // The provider is always pvdMain, whatever packet the delta was built from.
    Variant result = app.call("AS_ApplyUpdates", {Variant(u"pvdMain"), Variant(wire::encodeDelta(delta)),
                                                  Variant(maxErrors), Variant::ref(errors)});
    if (errorCount) *errorCount = static_cast<int>(errors->toInt());
    return wire::decodeApplyResult(result.asString());
}

inline int columnIndex(const std::vector<ColumnDef>& columns, const std::string& name) {
    // Matching is exact and case-sensitive, the first matching column wins, and -1 means no column
    // has that name.
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name == name) return static_cast<int>(i);
    return -1;
}

// A change of one fetched row: the named columns get new values and FLAG
// goes up by one (mod 1000), as the client stamps it.
inline DeltaRow modifyRow(const std::vector<ColumnDef>& columns, const RowValues& row,
                          const std::map<std::string, Variant>& changes, bool bumpFlag = true) {
    DeltaRow d;
    d.kind = UpdateKind::Modify;
    d.original = row;
    d.current = row;
    // Only the named columns and FLAG are marked changed; every other column keeps its original
    // value in current.
    d.changed.assign(columns.size(), false);
    for (const auto& [name, value] : changes) {
        int i = columnIndex(columns, name);
        d.current[static_cast<std::size_t>(i)] = value;
        d.changed[static_cast<std::size_t>(i)] = true;
    }
    int flag = columnIndex(columns, "FLAG");
    if (bumpFlag && flag >= 0) {
        // A null FLAG counts as 0, so it becomes 1; a FLAG of 999 becomes (999 + 1) % 1000 = 0.
        double old = row[static_cast<std::size_t>(flag)].isNull() ? 0 : row[static_cast<std::size_t>(flag)].toDouble();
        d.current[static_cast<std::size_t>(flag)] =
            Variant(static_cast<double>((static_cast<long long>(old) + 1) % 1000));
        d.changed[static_cast<std::size_t>(flag)] = true;
    }
    return d;
}

inline DeltaRow insertRow(const std::vector<ColumnDef>& columns, const std::map<std::string, Variant>& values) {
    DeltaRow d;
    d.kind = UpdateKind::Insert;
    // Every column starts as an empty Variant and original is never set, so only the named columns
    // carry values.
    d.current.assign(columns.size(), Variant());
    for (const auto& [name, value] : values) d.current[static_cast<std::size_t>(columnIndex(columns, name))] = value;
    return d;
}

inline DeltaRow deleteRow(const RowValues& row) {
    DeltaRow d;
    d.kind = UpdateKind::Delete;
    // Only original is set: a delete carries the row as it was fetched, with no current values.
    d.original = row;
    return d;
}

inline Variant valueOf(const std::vector<ColumnDef>& columns, const RowValues& row, const std::string& name) {
    return row[static_cast<std::size_t>(columnIndex(columns, name))];
}

}  // namespace corvane::test
