#pragma once

// Makes the application server's objects creatable by programmatic id, as
// local automation servers would be: "COPIS01S.Class1", "F2WindowS.Class1"
// and "CorvaneGateway.Class1" then create the object on the server, each on
// a connection (a server session) of its own, signed in with a session
// ticket.
//
// A program module learns where the server is from its client profile and
// how to sign in from the host (the ticket of the host's login): the
// controller hands that sign-in to this binary once, and every server
// object created afterwards presents it.

#include <cstdint>
#include <string>

#include "platform/com/ProgIdRegistry.h"
#include "platform/com/RemoteDispatch.h"

namespace corvane::com {

// How this binary's connections sign in to the application server.
struct ServerSignIn {
    std::string ticket;  // the session ticket of the host's login
    bool tls = false;    // TLS on loopback as well
    std::string caFile;  // certificates trusted for the server's; empty: the system's
};
void setServerSignIn(ServerSignIn signIn);
// The server at address:port, with this binary's sign-in.
ServerEndpoint signedInEndpoint(const std::string& address, std::uint16_t port);

// Objects on the server at address:port, signed in as signedInEndpoint()
// says when each is created.
void registerRemoteServerObjects(ProgIdRegistry& registry, const std::string& address, std::uint16_t port);
// Objects on the server of the endpoint, signed in with its ticket.
void registerRemoteServerObjects(ProgIdRegistry& registry, const ServerEndpoint& endpoint);

}  // namespace corvane::com
