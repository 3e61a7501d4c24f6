/*
 * Maps programmatic ids to factories behind one mutex: registration, removal and lookup each take
 * the lock, while create copies the matching factory out and runs it after the lock is released.
 */
#include "platform/com/ProgIdRegistry.h"

#include "platform/core/Exceptions.h"

namespace corvane::com {

ProgIdRegistry& ProgIdRegistry::instance() {
    static ProgIdRegistry registry;
    return registry;
}

void ProgIdRegistry::registerFactory(std::string_view progId, Factory factory) {
    std::lock_guard lock(mutex_);
    factories_.set(progId, std::move(factory));
}

void ProgIdRegistry::unregister(std::string_view progId) {
    std::lock_guard lock(mutex_);
    factories_.erase(progId);
}

bool ProgIdRegistry::isRegistered(std::string_view progId) const {
    std::lock_guard lock(mutex_);
    return factories_.find(progId) != nullptr;
}

DispatchRef ProgIdRegistry::create(std::string_view progId) const {
    Factory factory;
    {
        std::lock_guard lock(mutex_);
        const Factory* found = factories_.find(progId);
        if (!found) throw EOleError("Invalid class string: " + std::string(progId));
        // The factory runs outside the lock, so it may itself register or create objects without
        // deadlocking on this non-recursive mutex.
        factory = *found;
    }
    DispatchRef object = factory();
    // A factory that yields null is reported as a failure rather than returned.
    if (!object) throw EOleError("Server execution failed: " + std::string(progId));
    return object;
}

}  // namespace corvane::com
