/*
 * Issues and checks random session tickets, storing only a hash of each as its key in an in-memory
 * map and, when a database is set, in the CV_TICKETS table. holder() answers from the map while an
 * entry was checked less than recheck_ ago; otherwise it asks the table and records the answer.
 * Whenever both mutexes are held, dbMutex_ is taken before mutex_. The table keeps expiry in
 * wall-clock seconds, the map in Clock time.
 */
#include "appserver/SessionTickets.h"

#include <sodium.h>

#include <stdexcept>

#include "platform/core/CodePage.h"

namespace corvane::appserver {

namespace {

constexpr std::size_t kTicketBytes = 32;

long long wallSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string base64(const unsigned char* data, std::size_t size) {
    // The buffer is sized with room for the encoder's terminating zero; the resize cuts at that
    // zero, leaving only the encoded characters.
    std::string out(sodium_base64_encoded_len(size, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    out.resize(out.find('\0'));
    return out;
}

}  // namespace

SessionTickets::~SessionTickets() = default;

void SessionTickets::useDatabase(std::unique_ptr<Database> db) {
    std::lock_guard lock(dbMutex_);
    db_ = std::move(db);
}

std::optional<SessionTickets::Entry> SessionTickets::lookUp(const std::string& key, Clock::time_point now) {
    // The callers in this file hold dbMutex_ around lookUp, store and remove; without a database
    // each does nothing.
    if (!db_) return std::nullopt;
    db_->reconnectIfLost();
    auto rows = queryAll(*db_, "SELECT USERID, COMPANY, EXPIRES FROM CV_TICKETS WHERE TICKET_KEY = ?1 AND EXPIRES > ?2",
                         {Variant(utf8ToUtf16(key)), Variant(wallSeconds())});
    if (rows.empty()) return std::nullopt;
    Identity identity{utf16ToUtf8(rows[0][0].toWide()), utf16ToUtf8(rows[0][1].toWide())};
    // The wall-clock expiry becomes a Clock time: with 3600 seconds left, expires is now + 3600 s.
    // checked = now restarts the recheck_ period.
    return Entry{identity, now + std::chrono::seconds(rows[0][2].toInt() - wallSeconds()), now};
}

void SessionTickets::store(const std::string& key, const Entry& entry) {
    if (!db_) return;
    db_->reconnectIfLost();
    WriteTransaction tx(*db_);
    long long now = wallSeconds();
    // Expired rows are purged each time a ticket is issued, in the same transaction as the insert.
    execute(*db_, "DELETE FROM CV_TICKETS WHERE EXPIRES <= ?1", {Variant(now)});
    execute(*db_, "INSERT INTO CV_TICKETS (TICKET_KEY, USERID, COMPANY, EXPIRES) VALUES (?1, ?2, ?3, ?4)",
            {Variant(utf8ToUtf16(key)), Variant(utf8ToUtf16(entry.identity.userId)),
             Variant(utf8ToUtf16(entry.identity.companyId)), Variant(now + lifetime_.count())});
    tx.commit();
}

void SessionTickets::remove(const std::string& key) {
    if (!db_) return;
    db_->reconnectIfLost();
    execute(*db_, "DELETE FROM CV_TICKETS WHERE TICKET_KEY = ?1", {Variant(utf8ToUtf16(key))});
}

std::string SessionTickets::keyOf(std::string_view ticket) {
    unsigned char hash[crypto_generichash_BYTES];
    // Only this hash is stored, so neither the table nor the map holds the ticket text; with no
    // key given, the same ticket yields the same key everywhere.
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(ticket.data()), ticket.size(), nullptr,
                       0);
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
    Entry entry{identity, now + lifetime_, now};
    std::lock_guard shared(dbMutex_);
    store(key, entry);
    std::lock_guard lock(mutex_);
    dropExpired(now);
    tickets_[key] = entry;
    return ticket;
}

std::optional<Identity> SessionTickets::redeem(std::string_view ticket, std::string& key) {
    // Texts over 256 characters are refused before hashing; an issued ticket is 43 characters (32
    // bytes in unpadded base64).
    if (ticket.size() > 256) return std::nullopt;
    key = keyOf(ticket);
    return holder(key);
}

bool SessionTickets::valid(const std::string& key) { return holder(key).has_value(); }

std::optional<Identity> SessionTickets::holder(const std::string& key) {
    Clock::time_point now = Clock::now();
    {
        std::lock_guard lock(mutex_);
        auto it = tickets_.find(key);
        // An expired entry is dropped and refused without asking the table.
        if (it != tickets_.end() && it->second.expires <= now) {
            tickets_.erase(it);
            return std::nullopt;
        }
        // Without a database the map is the only source, so a known entry holds until it expires;
        // with one, only until recheck_ has passed.
        if (it != tickets_.end() && (!db_ || now - it->second.checked < recheck_)) return it->second.identity;
        if (!db_) return std::nullopt;
    }
    // Unknown here, or known long enough: the shared table decides (another
    // server may have issued or revoked it). Its answer goes into the map
    // before a revoke can come between.
    std::lock_guard shared(dbMutex_);
    std::optional<Entry> found = lookUp(key, now);
    std::lock_guard lock(mutex_);
    // A miss in the table also removes a stale map entry, which is how a revoke made elsewhere
    // reaches this map.
    if (!found) {
        tickets_.erase(key);
        return std::nullopt;
    }
    tickets_[key] = *found;
    return found->identity;
}

void SessionTickets::revoke(const std::string& key) {
    std::lock_guard shared(dbMutex_);
    remove(key);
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
