/*
 * Hashes and verifies passwords with libsodium's Argon2id string functions. Each call holds one of
 * kConcurrentChecks slots, so at most two hash or verify at once. The library is started once, on
 * first use.
 */
#include "appserver/PasswordHash.h"

#include <sodium.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace corvane::appserver {

namespace {

// Password checks running at once; more wait their turn.
constexpr int kConcurrentChecks = 2;

// A counting gate: acquire waits until fewer than kConcurrentChecks are busy, and release frees a
// place and wakes one waiter.
class CheckSlots {
public:
    void acquire() {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [&] { return busy_ < kConcurrentChecks; });
        ++busy_;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            --busy_;
        }
        freed_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable freed_;
    int busy_ = 0;
};

CheckSlots& slots() {
    static CheckSlots instance;
    return instance;
}

struct Slot {
    Slot() { slots().acquire(); }
    ~Slot() { slots().release(); }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
};

void initialiseLibrary() {
    // sodium_init runs only once; if it failed, every later call throws.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("the cryptography library could not start");
}

// Checked against when there is no stored hash: the same work, never a match.
const std::string& decoyHash() {
    static const std::string hash = hashPassword("no user has this password");
    return hash;
}

}  // namespace

std::string hashPassword(std::string_view password) {
    initialiseLibrary();
    char out[crypto_pwhash_STRBYTES];
    Slot slot;
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("the password could not be hashed (out of memory)");
    return out;
}

bool verifyPassword(std::string_view storedHash, std::string_view password) {
    initialiseLibrary();
    // Only a hash with the Argon2id prefix that fits libsodium's buffer is used. Anything else is
    // replaced by the decoy, whose check still runs in full.
    bool usable = storedHash.rfind("$argon2id$", 0) == 0 && storedHash.size() < crypto_pwhash_STRBYTES;
    // decoyHash is built here, before this call takes its slot. Building it calls hashPassword,
    // which takes a slot of its own.
    std::string hash(usable ? storedHash : std::string_view(decoyHash()));
    Slot slot;
    bool match = crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
    return usable && match;
}

}  // namespace corvane::appserver
