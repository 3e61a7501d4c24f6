/*
 * Wraps a connected non-blocking TCP socket, optionally with an OpenSSL session made from a
 * TlsContext, and gives it reads and writes bound by a deadline. Every wait goes through
 * waitUntilReady, which polls in 250 ms slices so it can check both the deadline and keepWaiting_.
 * tlsProgress turns a TLS call's WANT_READ or WANT_WRITE into such a wait, and the call is then
 * retried. Reads pass through a 16 KiB inbox that readSome refills, and readExactly and
 * readPayload build on readSome. connect tries each resolved address in turn and, for TLS, checks
 * the certificate against the requested name before it returns.
 */
#include "platform/com/Channel.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <asio/ssl/context.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace corvane::com {

namespace {

using Clock = Channel::Clock;

// How often a wait asks its owner whether to go on.
constexpr std::chrono::milliseconds kWaitSlice{250};
// Bytes read ahead at a time; larger reads go straight to the reader.
constexpr std::size_t kInboxSize = 16 * 1024;
// A frame's body grows by at most this much per read.
constexpr std::size_t kPayloadStep = 256 * 1024;

// Takes the oldest queued OpenSSL error and then empties the queue, so the error cannot be
// reported again by a later call. An empty queue yields the broken-off message.
std::string lastTlsError() {
    unsigned long code = ERR_get_error();
    if (code == 0) return "the peer broke off the secure connection";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    return text;
}

void setNonBlocking(int fd) {
    int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
        throw EChannelError(std::string("cannot configure the socket: ") + std::strerror(errno));
}

// Waits once, for one slice at most and never past the deadline: with 90 ms left the timeout is 90
// ms, with 2 s left it is 250 ms, and past the deadline it is 0, so poll only checks. Returns 0 on
// timeout and a negative value when a signal cut the wait; callers treat both as not ready.
int pollOnce(int fd, short events, Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    int timeout = static_cast<int>(std::clamp<long long>(left.count(), 0, kWaitSlice.count()));
    pollfd p{fd, events, 0};
    int ready = ::poll(&p, 1, timeout);
    if (ready < 0 && errno != EINTR)
        throw EChannelError(std::string("waiting on the socket failed: ") + std::strerror(errno));
    return ready;
}

// The peer's numeric address, used in messages; "?" when it cannot be found.
std::string peerOf(int fd) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return "?";
    char host[NI_MAXHOST];
    if (::getnameinfo(reinterpret_cast<sockaddr*>(&addr), len, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0)
        return "?";
    return host;
}

}  // namespace

// ------------------------------------------------------------------ TLS

struct TlsContext::Impl {
    // TLS 1.2 and later only.
    explicit Impl(asio::ssl::context::method method) : context(method) {
        asio::error_code ignored;
        context.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                                asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                                asio::ssl::context::no_tlsv1_1,
                            ignored);
    }
    asio::ssl::context context;
};

TlsContext::TlsContext(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TlsContext::~TlsContext() = default;

std::shared_ptr<TlsContext> TlsContext::forServer(const std::string& certificateFile, const std::string& keyFile) {
    auto impl = std::make_unique<Impl>(asio::ssl::context::tls_server);
    asio::error_code ec;
    impl->context.use_certificate_chain_file(certificateFile, ec);
    if (ec) throw EChannelError("cannot use the certificate " + certificateFile + ": " + ec.message());
    impl->context.use_private_key_file(keyFile, asio::ssl::context::pem, ec);
    if (ec) throw EChannelError("cannot use the private key " + keyFile + ": " + ec.message());
    // Checks that the loaded key matches the certificate, so a mismatched pair is refused when the
    // context is made.
    if (SSL_CTX_check_private_key(impl->context.native_handle()) != 1)
        throw EChannelError("the private key " + keyFile + " does not belong to the certificate " + certificateFile);
    return std::shared_ptr<TlsContext>(new TlsContext(std::move(impl)));
}

std::shared_ptr<TlsContext> TlsContext::forClient(const std::string& caFile) {
    auto impl = std::make_unique<Impl>(asio::ssl::context::tls_client);
    asio::error_code ec;
    // The peer must present a certificate that chains to the trusted set. An empty caFile uses the
    // system's default trust locations.
    impl->context.set_verify_mode(asio::ssl::verify_peer, ec);
    if (caFile.empty()) impl->context.set_default_verify_paths(ec);
    else impl->context.load_verify_file(caFile, ec);
    if (ec) throw EChannelError("cannot read the trusted certificates " + caFile + ": " + ec.message());
    return std::shared_ptr<TlsContext>(new TlsContext(std::move(impl)));
}

struct Channel::Tls {
    SSL* ssl = nullptr;
    ~Tls() {
        if (ssl) SSL_free(ssl);
    }
};

bool isLoopbackAddress(std::string_view address) {
    if (address == "localhost" || address == "::1") return true;
    in_addr v4{};
    std::string text(address);
    return ::inet_pton(AF_INET, text.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

// -------------------------------------------------------------- channel

Channel::Channel(int socketFd, std::shared_ptr<TlsContext> tls, bool serverSide) : fd_(socketFd) {
    try {
        setNonBlocking(fd_);
        int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        peerAddress_ = peerOf(fd_);
        // Without a TlsContext the channel speaks plain TCP.
        if (!tls) return;
        tls_ = std::make_unique<Tls>();
        tls_->ssl = SSL_new(tls->impl().context.native_handle());
        if (!tls_->ssl || SSL_set_fd(tls_->ssl, fd_) != 1) throw EChannelError("cannot start TLS: " + lastTlsError());
        // This only chooses the side; the handshake runs later, in handshake() or on the first
        // SSL_read or SSL_write.
        if (serverSide) SSL_set_accept_state(tls_->ssl);
        else SSL_set_connect_state(tls_->ssl);
    } catch (...) {
        ::close(fd_);  // the destructor does not run for a constructor that raised
        throw;
    }
}

// fd_ is closed only here; shutdown() leaves it open.
Channel::~Channel() {
    if (fd_ >= 0) ::close(fd_);
}

// A single deadline covers every address tried and the handshake, so a slow first address leaves
// less time for the rest.
std::unique_ptr<Channel> Channel::connect(const std::string& address, std::uint16_t port,
                                          std::shared_ptr<TlsContext> tls, Clock::time_point deadline) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    int rc = ::getaddrinfo(address.c_str(), service.c_str(), &hints, &found);
    if (rc != 0) throw EChannelError("cannot resolve " + address + ": " + ::gai_strerror(rc));
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, ::freeaddrinfo);
    std::string failure = "no address";
    for (addrinfo* a = found; a; a = a->ai_next) {
        // Close-on-exec keeps the socket out of child processes.
        int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        setNonBlocking(fd);
        int result = ::connect(fd, a->ai_addr, a->ai_addrlen);
        // A non-blocking connect reports EINPROGRESS. The loop polls for writability and then
        // reads SO_ERROR, which holds the connect's outcome. A slice that timed out or was
        // interrupted loops again until the deadline.
        while (result != 0 && (errno == EINPROGRESS || errno == EINTR)) {
            int ready = pollOnce(fd, POLLOUT, deadline);
            if (ready > 0) {
                int error = 0;
                socklen_t len = sizeof error;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
                errno = error;
                result = error == 0 ? 0 : -1;
                break;
            }
            // Past the deadline this address fails with ETIMEDOUT, and the next address is tried.
            if (Clock::now() >= deadline) {
                errno = ETIMEDOUT;
                break;
            }
        }
        if (result == 0) {
            // From here the Channel owns fd. If the handshake throws, unwinding destroys the
            // channel, and the channel closes the socket.
            auto channel = std::make_unique<Channel>(fd, tls, false);
            if (channel->tls_) {
                // The certificate must name the address the client asked for.
                X509_VERIFY_PARAM* param = SSL_get0_param(channel->tls_->ssl);
                in6_addr ip{};
                // in6_addr is large enough for either parse; only whether the text is a literal
                // address matters.
                bool numeric =
                    ::inet_pton(AF_INET, address.c_str(), &ip) == 1 || ::inet_pton(AF_INET6, address.c_str(), &ip) == 1;
                if (numeric) {
                    X509_VERIFY_PARAM_set1_ip_asc(param, address.c_str());
                } else {
                    SSL_set_tlsext_host_name(channel->tls_->ssl, address.c_str());
                    X509_VERIFY_PARAM_set1_host(param, address.c_str(), 0);
                }
                channel->handshake(deadline);
            }
            return channel;
        }
        // If every address fails, the last address's error becomes the message.
        failure = std::strerror(errno);
        ::close(fd);
    }
    throw EChannelError(failure);
}

// Returns as soon as the socket is ready. Otherwise, after each slice it raises EChannelTimeout
// when the deadline has passed, or when keepWaiting_ is set and returns false.
void Channel::waitUntilReady(Wait wait, Clock::time_point deadline) {
    for (;;) {
        if (pollOnce(fd_, wait == Wait::Read ? POLLIN : POLLOUT, deadline) > 0) return;
        if (Clock::now() >= deadline) throw EChannelTimeout("the peer did not answer in time");
        if (keepWaiting_ && !keepWaiting_()) throw EChannelTimeout("the wait was stopped");
    }
}

// Returns true when the OpenSSL call made progress. It returns false after waiting in the
// direction OpenSSL asked for, which tells the caller to repeat the same call.
bool Channel::tlsProgress(int result, const char* what, Clock::time_point deadline) {
    if (result > 0) return true;
    switch (SSL_get_error(tls_->ssl, result)) {
        case SSL_ERROR_WANT_READ:
            waitUntilReady(Wait::Read, deadline);
            return false;
        case SSL_ERROR_WANT_WRITE:
            waitUntilReady(Wait::Write, deadline);
            return false;
        default:
            throw EChannelError(std::string(what) + " failed: " + lastTlsError());
    }
}

void Channel::handshake(Clock::time_point deadline) {
    if (!tls_) return;
    // Repeats until the handshake completes; each round may wait up to the remaining deadline.
    while (!tlsProgress(SSL_do_handshake(tls_->ssl), "the TLS handshake", deadline)) {}
}

// Serves buffered bytes first, and one receive refills an empty inbox. When the inbox is empty, a
// request of 16 KiB or more goes straight into the caller's buffer. Returns 0 only at the end of
// the stream. For example, asking for 4 bytes when 100 arrive leaves 96 for later calls.
std::size_t Channel::readSome(char* data, std::size_t size, Clock::time_point deadline) {
    if (size == 0) return 0;
    if (inboxStart_ == inboxEnd_) {
        if (size >= kInboxSize) return receive(data, size, deadline);
        if (!inbox_) inbox_ = std::make_unique<char[]>(kInboxSize);
        inboxStart_ = 0;
        inboxEnd_ = receive(inbox_.get(), kInboxSize, deadline);
        if (inboxEnd_ == 0) return 0;
    }
    std::size_t n = std::min(size, inboxEnd_ - inboxStart_);
    std::memcpy(data, inbox_.get() + inboxStart_, n);
    inboxStart_ += n;
    return n;
}

std::size_t Channel::receive(char* data, std::size_t size, Clock::time_point deadline) {
    for (;;) {
        if (tls_) {
            ERR_clear_error();
            // SSL_read takes an int count, so a request is capped at 1 GiB.
            int n = SSL_read(tls_->ssl, data, static_cast<int>(std::min<std::size_t>(size, 1 << 30)));
            if (n > 0) return static_cast<std::size_t>(n);
            int error = SSL_get_error(tls_->ssl, n);
            // A close notify, or a closed socket with no OpenSSL error queued, counts as the end
            // of the stream.
            if (error == SSL_ERROR_ZERO_RETURN || (error == SSL_ERROR_SYSCALL && ERR_peek_error() == 0)) return 0;
            // Any other result either waits and loops again or throws.
            tlsProgress(n, "reading", deadline);
            continue;
        }
        // An answer is rarely there the moment it is awaited: wait first,
        // unless the last read suggests more bytes are queued.
        if (!moreWaiting_) waitUntilReady(Wait::Read, deadline);
        ssize_t n = ::recv(fd_, data, size, 0);
        if (n >= 0) {
            // A read that filled the whole buffer suggests more data is queued, so the next call
            // tries recv first. If nothing is there, EAGAIN clears the flag and the loop waits.
            moreWaiting_ = static_cast<std::size_t>(n) == size;
            return static_cast<std::size_t>(n);
        }
        moreWaiting_ = false;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            throw EChannelError(std::string("reading failed: ") + std::strerror(errno));
    }
}

void Channel::readExactly(char* data, std::size_t size, Clock::time_point deadline) {
    std::size_t got = 0;
    while (got < size) {
        std::size_t n = readSome(data + got, size - got, deadline);
        // Zero from readSome means the stream ended, so a stream that ends early is an error here.
        if (n == 0) throw EChannelError("the peer closed the connection");
        got += n;
    }
}

void Channel::readPayload(std::string& payload, std::size_t length, Clock::time_point deadline) {
    payload.clear();
    std::size_t filled = 0;
    while (filled < length) {
        // The body grows as bytes arrive instead of being sized to length at once. For a length of
        // 1 MiB the buffer is 256 KiB, then 512 KiB, then 1 MiB, and each growth happens only once
        // the current size is full.
        if (filled == payload.size()) payload.resize(std::min(length, filled + std::max(filled, kPayloadStep)));
        std::size_t n = readSome(payload.data() + filled, payload.size() - filled, deadline);
        if (n == 0) throw EChannelError("the peer closed the connection inside a frame");
        filled += n;
    }
}

void Channel::writeAll(std::string_view bytes, Clock::time_point deadline) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // Chunks are capped at 1 GiB so that the count fits SSL_write's int.
        std::size_t chunk = std::min<std::size_t>(bytes.size() - sent, 1 << 30);
        if (tls_) {
            ERR_clear_error();
            int n = SSL_write(tls_->ssl, bytes.data() + sent, static_cast<int>(chunk));
            // On WANT_READ or WANT_WRITE nothing was sent, and the same bytes are offered again
            // after the wait.
            if (tlsProgress(n, "writing", deadline)) sent += static_cast<std::size_t>(n);
            continue;
        }
        // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE instead of raising SIGPIPE.
        ssize_t n = ::send(fd_, bytes.data() + sent, chunk, MSG_NOSIGNAL);
        if (n >= 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            throw EChannelError(std::string("writing failed: ") + std::strerror(errno));
        // The send buffer is full, so the loop waits for room and retries.
        waitUntilReady(Wait::Write, deadline);
    }
}

// Ends both directions so later reads see the end of the stream, but leaves fd_ open until the
// destructor. No TLS close notify is sent.
void Channel::shutdown() {
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

}  // namespace corvane::com
