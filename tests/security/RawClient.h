#pragma once

// A client that speaks the wire protocol byte by byte, as an attacker
// would: it sends whatever frames it likes and waits for an answer only so
// long, so that a server that hangs makes the test fail, not stall.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Variant.h"
#include "platform/wire/Message.h"

namespace corvane::test {

class RawClient {
public:
    explicit RawClient(std::uint16_t port);
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    void send(std::string_view bytes);
    // Sends the request and waits at most `seconds` for its reply; nothing
    // when none came (the server closed the connection or stayed silent).
    std::optional<wire::Reply> call(const wire::Request& request, int seconds = 10);
    std::optional<wire::Reply> call(wire::RequestKind kind, std::uint32_t objectId, const std::string& name,
                                    std::vector<Variant> args = {}, int seconds = 10);
    // True when the server closed the connection within `seconds`.
    bool closedByServer(int seconds = 10);

private:
    bool readExactly(char* data, std::size_t size, int seconds);
    int fd_ = -1;
};

// The server's peak resident memory (VmHWM) in MiB, from /proc.
long peakMemoryMiB(int pid);

}  // namespace corvane::test
