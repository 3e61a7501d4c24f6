#pragma once

// Makes the application server's objects creatable by programmatic id, as
// local automation servers would be: "COPIS01S.Class1", "F2WindowS.Class1"
// and "CorvaneGateway.Class1" then create the object on the server of the
// endpoint, each on a connection (a server session) of its own, signed in
// with the endpoint's session ticket.

#include "platform/com/ProgIdRegistry.h"
#include "platform/com/RemoteDispatch.h"

namespace corvane::com {

void registerRemoteServerObjects(ProgIdRegistry& registry, const ServerEndpoint& endpoint);

}  // namespace corvane::com
