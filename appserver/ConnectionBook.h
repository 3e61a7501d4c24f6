#pragma once

// The server's count of its connections, so that idle or hostile sockets
// cannot lock other clients out: a connection that has not signed in yet
// is "pending" and must sign in within the handshake time; when too many
// are pending, the oldest is told to go; the whole server and each user
// hold at most so many connections.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace corvane::appserver {

struct ConnectionLimits {
    int total = 256;   // connections at once
    int pending = 32;  // connections not signed in yet
    int perUser = 32;  // signed-in connections of one user
};

class ConnectionBook {
public:
    using Clock = std::chrono::steady_clock;

    // One connection's entry; `evicted` tells its thread to close it.
    struct Entry {
        std::uint64_t number = 0;
        Clock::time_point opened;
        std::string userId;  // empty while pending
        std::atomic<bool> evicted{false};
    };

    explicit ConnectionBook(ConnectionLimits limits) : limits_(limits) {}

    // Registers a new connection; null when the server is full even after
    // sending the oldest pending connection away.
    std::shared_ptr<Entry> open(std::uint64_t number);
    // Moves a pending connection to the user; false (and the entry stays
    // pending) when the user holds the most connections allowed, or the
    // connection was told to go.
    bool signIn(const std::shared_ptr<Entry>& entry, const std::string& userId);
    void close(const std::shared_ptr<Entry>& entry);
    int userConnections(const std::string& userId);

private:
    bool evictOldestPending();

    ConnectionLimits limits_;
    std::mutex mutex_;
    std::list<std::shared_ptr<Entry>> pending_;  // oldest first
    std::map<std::string, int> perUser_;
    int total_ = 0;
};

}  // namespace corvane::appserver
