#pragma once

// The session tickets the server issues at a successful login. A ticket is
// 32 random bytes (43 characters of URL-safe base64); it signs further
// connections of the same login in, until it expires or is revoked. The
// server keeps only a hash of each ticket, so its memory holds nothing a
// client could present.

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "appserver/Session.h"

namespace corvane::appserver {

class SessionTickets {
public:
    using Clock = std::chrono::steady_clock;

    explicit SessionTickets(std::chrono::seconds lifetime) : lifetime_(lifetime) {}

    // A new ticket for the identity; `key` receives the ticket's hash, by
    // which the holder's connections ask whether it still holds.
    std::string issue(const Identity& identity, std::string& key);
    // The identity of a valid, unexpired ticket (and its key).
    std::optional<Identity> redeem(std::string_view ticket, std::string& key);
    bool valid(const std::string& key);
    void revoke(const std::string& key);

private:
    struct Entry {
        Identity identity;
        Clock::time_point expires;
    };
    static std::string keyOf(std::string_view ticket);
    void dropExpired(Clock::time_point now);

    std::chrono::seconds lifetime_;
    std::mutex mutex_;
    std::map<std::string, Entry> tickets_;
};

}  // namespace corvane::appserver
