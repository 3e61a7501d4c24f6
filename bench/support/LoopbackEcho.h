/*
 * Runs an echo server on a loopback port the system picks, accepting a single connection on its
 * own thread, and connects the client to it during construction. roundTrip sends 16 bytes and
 * waits for the same 16 back. The destructor closes the client, which makes the server's read
 * fail, so its loop returns and the thread can be joined.
 */
#pragma once

// A loopback echo server and its client: one round trip of a few bytes,
// the network part of the work a benchmark compares against.

#include <asio.hpp>
#include <cstdint>
#include <thread>

namespace corvane::bench {

class LoopbackEcho {
public:
    LoopbackEcho() : acceptor_(io_, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)), client_(io_) {
        const std::uint16_t port = acceptor_.local_endpoint().port();
        thread_ = std::thread([this] { serve(); });
        client_.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
        client_.set_option(asio::ip::tcp::no_delay(true));
    }
    ~LoopbackEcho() {
        client_.close();
        thread_.join();
    }
    LoopbackEcho(const LoopbackEcho&) = delete;
    LoopbackEcho& operator=(const LoopbackEcho&) = delete;

    void roundTrip() {
        // The whole 16-byte buffer is sent, not just the text. The server reads exactly 16 bytes
        // before it echoes, so a shorter write would leave both sides waiting.
        char buffer[16] = "ping";
        asio::write(client_, asio::buffer(buffer));
        asio::read(client_, asio::buffer(buffer));
    }

private:
    void serve() {
        asio::ip::tcp::socket s(io_);
        acceptor_.accept(s);
        s.set_option(asio::ip::tcp::no_delay(true));
        char buffer[16];
        asio::error_code ec;
        for (;;) {
            asio::read(s, asio::buffer(buffer), ec);
            if (ec) return;
            asio::write(s, asio::buffer(buffer), ec);
            if (ec) return;
        }
    }

    asio::io_context io_;
    asio::ip::tcp::acceptor acceptor_;
    asio::ip::tcp::socket client_;
    std::thread thread_;
};

}  // namespace corvane::bench
