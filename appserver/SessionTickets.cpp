#include "appserver/SessionTickets.h"

#include <sodium.h>

#include <stdexcept>

namespace corvane::appserver {

namespace {

constexpr std::size_t kTicketBytes = 32;

std::string base64(const unsigned char* data, std::size_t size) {
    std::string out(sodium_base64_encoded_len(size, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    out.resize(out.find('\0'));
    return out;
}

}  // namespace

std::string SessionTickets::keyOf(std::string_view ticket) {
    unsigned char hash[crypto_generichash_BYTES];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(ticket.data()), ticket.size(), nullptr, 0);
    return base64(hash, sizeof hash);
}

std::string SessionTickets::issue(const Identity& identity, std::string& key) {
    if (sodium_init() < 0) throw std::runtime_error("the cryptography library could not start");
    unsigned char random[kTicketBytes];
    randombytes_buf(random, sizeof random);
    std::string ticket = base64(random, sizeof random);
    sodium_memzero(random, sizeof random);
    key = keyOf(ticket);
    Clock::time_point now = Clock::now();
    std::lock_guard lock(mutex_);
    dropExpired(now);
    tickets_[key] = Entry{identity, now + lifetime_};
    return ticket;
}

std::optional<Identity> SessionTickets::redeem(std::string_view ticket, std::string& key) {
    if (ticket.size() > 256) return std::nullopt;
    key = keyOf(ticket);
    std::lock_guard lock(mutex_);
    auto it = tickets_.find(key);
    if (it == tickets_.end() || it->second.expires <= Clock::now()) return std::nullopt;
    return it->second.identity;
}

bool SessionTickets::valid(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto it = tickets_.find(key);
    return it != tickets_.end() && it->second.expires > Clock::now();
}

void SessionTickets::revoke(const std::string& key) {
    std::lock_guard lock(mutex_);
    tickets_.erase(key);
}

void SessionTickets::dropExpired(Clock::time_point now) {
    for (auto it = tickets_.begin(); it != tickets_.end();) {
        if (it->second.expires <= now) it = tickets_.erase(it);
        else ++it;
    }
}

}  // namespace corvane::appserver
