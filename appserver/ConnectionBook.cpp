/*
 * Counts server connections under one mutex. open registers a pending entry, signIn moves it to a
 * user within the per-user limit, and close releases whichever count it holds. Eviction only flags
 * an entry, which stays pending until signIn or close removes it.
 */
#include "appserver/ConnectionBook.h"

#include <algorithm>

namespace corvane::appserver {

bool ConnectionBook::evictOldestPending() {
    for (auto& entry : pending_) {
        // Flagged entries stay listed until closed, so they are skipped; the first unflagged entry
        // is the oldest.
        if (entry->evicted) continue;
        entry->evicted = true;
        return true;
    }
    return false;
}

std::shared_ptr<ConnectionBook::Entry> ConnectionBook::open(std::uint64_t number) {
    std::lock_guard lock(mutex_);
    // An evicted connection leaves the count when its thread closes it, so
    // the count may stay above the limit for a moment.
    if (total_ >= limits_.total && !evictOldestPending()) return nullptr;
    int pendingAlive =
        static_cast<int>(std::count_if(pending_.begin(), pending_.end(), [](const auto& e) { return !e->evicted; }));
    // At the pending limit the oldest pending connection is flagged to go, but the new one is
    // admitted anyway.
    if (pendingAlive >= limits_.pending) evictOldestPending();
    auto entry = std::make_shared<Entry>();
    entry->number = number;
    entry->opened = Clock::now();
    pending_.push_back(entry);
    ++total_;
    return entry;
}

bool ConnectionBook::signIn(const std::shared_ptr<Entry>& entry, const std::string& userId) {
    std::lock_guard lock(mutex_);
    // A connection that has already signed in succeeds again only for the same user.
    if (!entry->userId.empty()) return entry->userId == userId;
    if (entry->evicted) return false;
    int& count = perUser_[userId];
    if (count >= limits_.perUser) return false;
    ++count;
    entry->userId = userId;
    pending_.remove(entry);
    return true;
}

void ConnectionBook::close(const std::shared_ptr<Entry>& entry) {
    std::lock_guard lock(mutex_);
    --total_;
    if (entry->userId.empty()) {
        pending_.remove(entry);
        return;
    }
    // A user's count is removed at zero, so perUser_ holds only users with connections.
    if (--perUser_[entry->userId] <= 0) perUser_.erase(entry->userId);
}

int ConnectionBook::userConnections(const std::string& userId) {
    std::lock_guard lock(mutex_);
    auto it = perUser_.find(userId);
    return it == perUser_.end() ? 0 : it->second;
}

}  // namespace corvane::appserver
