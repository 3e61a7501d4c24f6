#pragma once

// The session tickets the server issues at a successful login. A ticket is
// 32 random bytes (43 characters of URL-safe base64); it signs further
// connections of the same login in, until it expires or is revoked. The
// server keeps only a hash of each ticket, so its memory holds nothing a
// client could present. With a database to share (useDatabase), the hashes
// live in CV_TICKETS as well, so that every server on that database honours
// a ticket any of them issued and a logout on one revokes it on all (each
// server checks a ticket it knows against the table every few seconds).

#include <chrono>
#include <map>
#include <memory>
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
    ~SessionTickets();

    void useDatabase(std::unique_ptr<Database> db);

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
        Clock::time_point checked;  // last seen in the shared table
    };
    static std::string keyOf(std::string_view ticket);
    void dropExpired(Clock::time_point now);
    // The shared table's answer for a key (caller holds the mutex).
    std::optional<Entry> lookUp(const std::string& key, Clock::time_point now);
    void store(const std::string& key, const Entry& entry);
    void remove(const std::string& key);

    std::chrono::seconds lifetime_;
    std::mutex mutex_;
    std::map<std::string, Entry> tickets_;
    std::unique_ptr<Database> db_;
};

}  // namespace corvane::appserver
