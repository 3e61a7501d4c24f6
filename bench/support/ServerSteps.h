#pragma once

// The steps the application-server benchmarks time, as a client does them
// over loopback, and the bare round trip they are weighed against.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "bench/support/LoopbackEcho.h"
#include "platform/com/RemoteDispatch.h"
#include "platform/wire/PacketCodec.h"

namespace corvane::bench {

// The resources the server benchmarks run on, and the select of the
// resource master's main provider that raw queries are weighed with.
constexpr int kRows = 100000;
constexpr const char* kSelect =
    "SELECT MPSMB.*, CMSMB.MB002 AS MB003C FROM MPSMB LEFT JOIN CMSMB ON CMSMB.MB001 = MPSMB.MB003";

// The module's login as DS of DEMO to the resource master: the six
// elements Connect takes.
inline std::vector<Variant> resourceMasterLogin() {
    return {Variant::arrayOf(
        {Variant(u"RESI01"), Variant(u"DS"), Variant(u"DEMO"), Variant(u"DEMO"), Variant(u"True"), Variant(u"False")})};
}

// Signs in as DS with the demo password (the ticket goes into `endpoint`)
// and connects a module's application object on a connection of its own.
inline DispatchRef signInResourceMaster(com::ServerEndpoint& endpoint) {
    endpoint.ticket = com::RemoteConnection::open(endpoint)->login("DS", "DS-demo", "DEMO");
    DispatchRef app = com::createRemoteObject(endpoint, "CopIS01S.Class1");
    std::vector<Variant> login = resourceMasterLogin();
    if (app->invoke("Connect", login).toInt() != 0) throw std::runtime_error("login refused");
    return app;
}

// A data request on pvdMain (all rows by MB001) and its first packet.
inline DataPacket requestMain(Dispatch& app, int count) {
    std::vector<Variant> req{Variant(u"pvdMain"), Variant::arrayOf({Variant(u""), Variant(u"MB001")})};
    app.invoke("AS_DataRequest", req);
    auto recs = std::make_shared<Variant>(0);
    std::vector<Variant> get{Variant(u"pvdMain"), Variant(count), Variant::ref(recs), Variant(0)};
    return wire::decodeDataPacket(app.invoke("AS_GetRecords", get).asString());
}

// Every row of pvdMain into client records; packets end at their size, so
// the client asks until the end. Returns the rows read.
inline std::size_t fetchAllMain(Dispatch& app) {
    DataPacket p = requestMain(app, -1);
    std::size_t rows = p.rows.size();
    while (!p.endOfData) {
        auto recs = std::make_shared<Variant>(0);
        std::vector<Variant> more{Variant(u"pvdMain"), Variant(-1), Variant::ref(recs), Variant(0)};
        p = wire::decodeDataPacket(app.invoke("AS_GetRecords", more).asString());
        rows += p.rows.size();
    }
    return rows;
}

// Applies one changed row of R000500 (MB007 and FLAG) per iteration.
inline void applyOneLoop(benchmark::State& state, Dispatch& app) {
    std::vector<Variant> req{Variant(u"pvdMain"),
                             Variant::arrayOf({Variant(u"MPSMB.MB001 = 'R000500'"), Variant(u"")})};
    app.invoke("AS_DataRequest", req);
    auto recs = std::make_shared<Variant>(0);
    std::vector<Variant> get{Variant(u"pvdMain"), Variant(1), Variant::ref(recs), Variant(0)};
    DataPacket p = wire::decodeDataPacket(app.invoke("AS_GetRecords", get).asString());
    std::map<std::string, int> col;
    for (std::size_t i = 0; i < p.columns.size(); ++i) col[p.columns[i].name] = static_cast<int>(i);
    RowValues row = p.rows.at(0);
    int n = 0;
    for (auto _ : state) {
        DeltaRow d{UpdateKind::Modify, row, row, std::vector<bool>(row.size(), false)};
        d.current[col["MB007"]] = Variant(u"apply " + std::u16string(1, u'0' + (++n % 10)));
        d.changed[col["MB007"]] = true;
        d.current[col["FLAG"]] = Variant(static_cast<double>((row[col["FLAG"]].toInt() + 1) % 1000));
        d.changed[col["FLAG"]] = true;
        Delta delta{p.columns, {d}};
        auto errors = std::make_shared<Variant>(0);
        std::vector<Variant> args{Variant(u"pvdMain"), Variant(wire::encodeDelta(delta)), Variant(0),
                                  Variant::ref(errors)};
        ApplyResult r = wire::decodeApplyResult(app.invoke("AS_ApplyUpdates", args).asString());
        if (r.errorCount != 0) {
            state.SkipWithError("apply failed");
            break;
        }
        row = d.current;
    }
}

}  // namespace corvane::bench
