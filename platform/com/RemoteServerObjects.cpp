/*
 * Registers each listed server programmatic id so that creating it opens a fresh remote
 * connection. The endpoint is either fixed at registration, or rebuilt on every creation from the
 * address and the binary's current sign-in, which setServerSignIn replaces under a mutex.
 */
#include "platform/com/RemoteServerObjects.h"

#include <functional>
#include <mutex>

namespace corvane::com {

namespace {

std::mutex signInMutex;
ServerSignIn binarySignIn;

constexpr const char* kServerProgIds[] = {"COPIS01S.Class1", "F2WindowS.Class1", "CorvaneGateway.Class1"};

void registerEach(ProgIdRegistry& registry, const std::function<ServerEndpoint()>& endpoint) {
    for (const char* progId : kServerProgIds) {
        std::string id = progId;
        // endpoint() runs at each creation, so a sign-in set after registration still applies.
        registry.registerFactory(id, [endpoint, id] { return createRemoteObject(endpoint(), id); });
    }
}

}  // namespace

void setServerSignIn(ServerSignIn signIn) {
    std::lock_guard lock(signInMutex);
    binarySignIn = std::move(signIn);
}

ServerEndpoint signedInEndpoint(const std::string& address, std::uint16_t port) {
    std::lock_guard lock(signInMutex);
    return ServerEndpoint{address, port, binarySignIn.ticket, binarySignIn.tls, binarySignIn.caFile};
}

void registerRemoteServerObjects(ProgIdRegistry& registry, const std::string& address, std::uint16_t port) {
    registerEach(registry, [address, port] { return signedInEndpoint(address, port); });
}

void registerRemoteServerObjects(ProgIdRegistry& registry, const ServerEndpoint& endpoint) {
    registerEach(registry, [endpoint] { return endpoint; });
}

}  // namespace corvane::com
