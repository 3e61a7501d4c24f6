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

    // `recheck`: how long a server trusts its own memory of a shared ticket.
    explicit SessionTickets(std::chrono::seconds lifetime,
                            std::chrono::milliseconds recheck = std::chrono::seconds(3))
        : lifetime_(lifetime), recheck_(recheck) {}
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
    // The identity of a valid ticket, from memory or the shared table.
    std::optional<Identity> holder(const std::string& key);
    void dropExpired(Clock::time_point now);
    // The shared table's answer for a key (caller holds dbMutex_).
    std::optional<Entry> lookUp(const std::string& key, Clock::time_point now);
    void store(const std::string& key, const Entry& entry);
    void remove(const std::string& key);

    std::chrono::seconds lifetime_;
    std::chrono::milliseconds recheck_;
    // Every request asks after its ticket: the map has a lock of its own,
    // held only to read or change it, apart from the shared table's
    // connection, whose queries may wait. Taken in this order: dbMutex_,
    // then mutex_.
    std::mutex mutex_;
    std::map<std::string, Entry> tickets_;
    std::mutex dbMutex_;
    std::unique_ptr<Database> db_;
};

}  // namespace corvane::appserver
