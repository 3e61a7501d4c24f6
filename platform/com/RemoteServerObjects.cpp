#include "platform/com/RemoteServerObjects.h"

#include "platform/com/RemoteDispatch.h"

namespace corvane::com {

void registerRemoteServerObjects(ProgIdRegistry& registry, const ServerEndpoint& endpoint) {
    for (const char* progId : {"COPIS01S.Class1", "F2WindowS.Class1", "CorvaneGateway.Class1"}) {
        std::string id = progId;
        registry.registerFactory(id, [endpoint, id] { return createRemoteObject(endpoint, id); });
    }
}

}  // namespace corvane::com
