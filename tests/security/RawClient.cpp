/*
 * A loopback TCP client for tests that writes raw bytes and reads replies under deadlines, so that
 * a server which hangs makes a test fail and not stall. call frames the encoded request, reads a
 * fixed-size frame header, takes the payload length from it, reads that many bytes and decodes
 * them as a reply. Any timeout or closed connection turns into an empty optional. closedByServer
 * watches only for the end of the stream, and peakMemoryMiB reads the server's memory peak from
 * /proc.
 */
#include "tests/security/RawClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>

#include "platform/wire/Frame.h"

namespace corvane::test {

RawClient::RawClient(std::uint16_t port) {
    // SOCK_CLOEXEC keeps the descriptor out of any process the test starts later.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        throw std::runtime_error("cannot connect to the test server");
}

RawClient::~RawClient() {
    if (fd_ >= 0) ::close(fd_);
}

void RawClient::send(std::string_view bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        // A failed send is not reported; the caller learns of it when no reply arrives.
        if (n <= 0) return;  // the server closed the connection: the reply tells
        sent += static_cast<std::size_t>(n);
    }
}

// One deadline covers every read of the call. After each wait, the time left is worked out again:
// with seconds = 10 and 9.5 s gone, poll waits at most 500 ms. A recv of 0 (the peer closed) or an
// error gives false at once.
bool RawClient::readExactly(char* data, std::size_t size, int seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::size_t got = 0;
    while (got < size) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd_, POLLIN, 0};
        // A poll timeout or error only loops back, and the deadline check above ends the wait.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        ssize_t n = ::recv(fd_, data + got, size - got, 0);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<wire::Reply> RawClient::call(const wire::Request& request, int seconds) {
    send(wire::makeFrame(wire::encodeRequest(request)));
    unsigned char header[wire::kFrameHeaderSize];
    // The header and the payload each get the full `seconds`, so one call can wait up to twice
    // that long.
    if (!readExactly(reinterpret_cast<char*>(header), sizeof header, seconds)) return std::nullopt;
    // A length of zero is fine: readExactly with size 0 returns true without reading.
    std::string payload(wire::frameLength(header), '\0');
    if (!readExactly(payload.data(), payload.size(), seconds)) return std::nullopt;
    return wire::decodeReply(payload);
}

std::optional<wire::Reply> RawClient::call(wire::RequestKind kind, std::uint32_t objectId, const std::string& name,
                                           std::vector<Variant> args, int seconds) {
    wire::Request request;
    request.kind = kind;
    request.objectId = objectId;
    request.name = name;
    request.args = std::move(args);
    return call(request, seconds);
}

// Polls in 200 ms steps until the deadline. Data that arrives is read one byte at a time and
// dropped. Only a recv of 0 or an error counts as closed.
bool RawClient::closedByServer(int seconds) {
    char byte;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) continue;
        ssize_t n = ::recv(fd_, &byte, 1, 0);
        if (n <= 0) return true;
    }
    return false;
}

// VmHWM is given in kB: "VmHWM:   204800 kB" gives stol(" 204800 kB") = 204800, and 204800 / 1024
// = 200. The result is -1 when the file or the line is missing.
long peakMemoryMiB(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) / 1024;
    return -1;
}

}  // namespace corvane::test
