#pragma once

// A byte stream to one peer over TCP, in clear or inside TLS, with
// deadlines: every wait ends at its deadline, or sooner when the owner's
// keep-waiting test (asked a few times a second) says to stop, so a silent
// or slow peer never holds a thread for longer than its owner allows.
// Both the application server and its clients speak through it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Exceptions.h"

namespace corvane::com {

// The connection failed or the peer broke the protocol of TLS.
class EChannelError : public Exception {
public:
    using Exception::Exception;
    const char* className() const override { return "EChannelError"; }
};

// A deadline passed, or the owner stopped the wait.
class EChannelTimeout : public EChannelError {
public:
    using EChannelError::EChannelError;
    const char* className() const override { return "EChannelTimeout"; }
};

// The TLS settings of one side: the server's certificate chain and private
// key (PEM files), or the trust anchors a client checks the server's
// certificate against (a PEM file; empty: the system's).
class TlsContext {
public:
    static std::shared_ptr<TlsContext> forServer(const std::string& certificateFile, const std::string& keyFile);
    static std::shared_ptr<TlsContext> forClient(const std::string& caFile);
    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    explicit TlsContext(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// True for 127.0.0.0/8, ::1 and "localhost": traffic that never leaves
// the machine.
bool isLoopbackAddress(std::string_view address);

class Channel {
public:
    using Clock = std::chrono::steady_clock;
    using KeepWaiting = std::function<bool()>;
    static constexpr Clock::time_point kNoDeadline = Clock::time_point::max();

    // Connects to address:port within the deadline; with a TLS context the
    // TLS handshake follows and the server's certificate must be valid for
    // the address. Raises EChannelError.
    static std::unique_ptr<Channel> connect(const std::string& address, std::uint16_t port,
                                            std::shared_ptr<TlsContext> tls, Clock::time_point deadline);
    // Takes over an accepted socket; with a TLS context, handshake() must
    // run before any data.
    Channel(int socketFd, std::shared_ptr<TlsContext> tls, bool serverSide);
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    void setKeepWaiting(KeepWaiting keepWaiting) { keepWaiting_ = std::move(keepWaiting); }
    void handshake(Clock::time_point deadline);
    // Some bytes, at least one; 0 when the peer closed the stream.
    std::size_t readSome(char* data, std::size_t size, Clock::time_point deadline);
    // Exactly size bytes; raises EChannelError when the peer closes first.
    void readExactly(char* data, std::size_t size, Clock::time_point deadline);
    // Exactly `length` bytes into `payload` (a frame's body); the buffer
    // grows with the bytes that arrive (to twice what came at most), not
    // with the length announced.
    void readPayload(std::string& payload, std::size_t length, Clock::time_point deadline);
    void writeAll(std::string_view bytes, Clock::time_point deadline);
    // Ends the stream in both directions (further reads see the end).
    void shutdown();
    bool secure() const { return tls_ != nullptr; }
    const std::string& peerAddress() const { return peerAddress_; }

private:
    enum class Wait { Read, Write };
    // Reads from the stream itself, past the channel's buffer.
    std::size_t receive(char* data, std::size_t size, Clock::time_point deadline);
    void waitUntilReady(Wait wait, Clock::time_point deadline);
    // Maps a TLS call's result to done (true), "wait and retry", or an error.
    bool tlsProgress(int result, const char* what, Clock::time_point deadline);

    struct Tls;
    int fd_ = -1;
    std::unique_ptr<Tls> tls_;
    KeepWaiting keepWaiting_;
    std::string peerAddress_;
    // Bytes received ahead of the reader: a small frame and its header
    // come in one call to the system.
    std::unique_ptr<char[]> inbox_;
    std::size_t inboxStart_ = 0, inboxEnd_ = 0;
    bool moreWaiting_ = false;  // the last read filled its buffer: more may be there already
};

}  // namespace corvane::com
