/*
 * Registers SocketConnection's published properties under the class name TSocketConnection and
 * opens the connection on demand. Setting Connected calls open or close. open checks the address
 * and port before creating the server object, and it leaves alone a connection that already holds
 * a server object, whether opened here or handed in.
 */
#include "platform/db/SocketConnection.h"

#include "platform/com/RemoteDispatch.h"
#include "platform/com/RemoteServerObjects.h"
#include "platform/core/Exceptions.h"

namespace corvane::db {

using com::createRemoteObject;

using component::Component;

// Each property pairs a getter with a setter. The string setters are wrapped in lambdas that take
// the value and move it on.
CORVANE_DEFINE_CLASS(SocketConnection, "TSocketConnection", Component,
                     p.str("Address", &SocketConnection::address,
                           [](SocketConnection& c, std::string v) { c.setAddress(std::move(v)); })
                         .integer("Port", &SocketConnection::port, &SocketConnection::setPort)
                         .str("ServerName", &SocketConnection::serverName,
                              [](SocketConnection& c, std::string v) { c.setServerName(std::move(v)); })
                         .str("ServerGUID", &SocketConnection::serverGUID,
                              [](SocketConnection& c, std::string v) { c.setServerGUID(std::move(v)); })
                         .boolean("SupportCallbacks", &SocketConnection::supportCallbacks,
                                  &SocketConnection::setSupportCallbacks)
                         .boolean("Connected", &SocketConnection::connected, &SocketConnection::setConnected))

SocketConnection::~SocketConnection() = default;

void SocketConnection::open() {
    if (connected()) return;
    if (address_.empty()) throw EOleError("no server address is set for " + serverName_);
    // Ports outside 1 to 65535 are refused here, so the cast to 16 bits below keeps the value; the
    // default 211 passes.
    if (port_ < 1 || port_ > 65535) throw EOleError("invalid server port " + std::to_string(port_));
    // Signed in with the host's session ticket, as every server object of a module is.
    server_ = createRemoteObject(com::signedInEndpoint(address_, static_cast<std::uint16_t>(port_)), serverName_);
}

}  // namespace corvane::db
