#pragma once

// The steps the application-server benchmarks time, as a client does them
// over loopback, and the bare round trip they are weighed against.

#include <benchmark/benchmark.h>

#include <asio.hpp>
#include <map>
#include <memory>
#include <thread>

#include "platform/com/RemoteDispatch.h"
#include "platform/wire/PacketCodec.h"

namespace corvane::bench {

// A loopback echo: one write and one read of a few bytes is one round trip.
class LoopbackEcho {
public:
    LoopbackEcho() {
        using asio::ip::tcp;
        acceptor_ = std::make_unique<tcp::acceptor>(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
        std::uint16_t port = acceptor_->local_endpoint().port();
        thread_ = std::thread([this] {
            tcp::socket s(io_);
            acceptor_->accept(s);
            s.set_option(tcp::no_delay(true));
            char buffer[16];
            asio::error_code ec;
            for (;;) {
                asio::read(s, asio::buffer(buffer), ec);
                if (ec) return;
                asio::write(s, asio::buffer(buffer), ec);
                if (ec) return;
            }
        });
        client_ = std::make_unique<tcp::socket>(io_);
        client_->connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
        client_->set_option(tcp::no_delay(true));
    }
    ~LoopbackEcho() {
        client_->close();
        thread_.join();
    }
    void roundTrip() {
        char buffer[16] = "ping";
        asio::write(*client_, asio::buffer(buffer));
        asio::read(*client_, asio::buffer(buffer));
    }

private:
    asio::io_context io_;
    std::unique_ptr<asio::ip::tcp::acceptor> acceptor_;
    std::thread thread_;
    std::unique_ptr<asio::ip::tcp::socket> client_;
};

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
    std::vector<Variant> req{Variant(u"pvdMain"), Variant::arrayOf({Variant(u"MPSMB.MB001 = 'R000500'"), Variant(u"")})};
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
        std::vector<Variant> args{Variant(u"pvdMain"), Variant(wire::encodeDelta(delta)), Variant(0), Variant::ref(errors)};
        ApplyResult r = wire::decodeApplyResult(app.invoke("AS_ApplyUpdates", args).asString());
        if (r.errorCount != 0) {
            state.SkipWithError("apply failed");
            break;
        }
        row = d.current;
    }
}

}  // namespace corvane::bench
