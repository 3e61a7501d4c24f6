#pragma once

// The connection to a remote data provider: the server's address and port,
// the server object's programmatic id (ServerName) and class identifier,
// and the server object once connected. Connecting creates the object on
// the server over TCP; an object made elsewhere (a server "on this
// machine", created through the ProgID registry) is handed in with
// setServerObject and counts as connected. Client data sets use the
// server object as their remote server.

#include <cstdint>
#include <string>

#include "platform/component/Component.h"
#include "platform/core/Dispatch.h"

namespace corvane::db {

class SocketConnection : public component::Component {
    CORVANE_COMPONENT()
public:
    SocketConnection() = default;
    ~SocketConnection() override;

    const std::string& address() const { return address_; }
    void setAddress(std::string address) { address_ = std::move(address); }
    int port() const { return port_; }
    void setPort(int port) { port_ = port; }
    const std::string& serverName() const { return serverName_; }
    void setServerName(std::string name) { serverName_ = std::move(name); }
    const std::string& serverGUID() const { return serverGUID_; }
    void setServerGUID(std::string guid) { serverGUID_ = std::move(guid); }
    bool supportCallbacks() const { return supportCallbacks_; }
    void setSupportCallbacks(bool on) { supportCallbacks_ = on; }

    bool connected() const { return server_ != nullptr; }
    void setConnected(bool connected) { connected ? open() : close(); }
    // Creates ServerName on the server at Address:Port; raises EOleError
    // when it cannot be reached or refuses the object.
    void open();
    // Drops the server object (its session ends with the last reference).
    void close() { server_.reset(); }
    // Takes an object made elsewhere as the connection's server object.
    void setServerObject(DispatchRef server) { server_ = std::move(server); }
    const DispatchRef& appServer() const { return server_; }

private:
    std::string address_;
    int port_ = 211;
    std::string serverName_;
    std::string serverGUID_;
    bool supportCallbacks_ = false;
    DispatchRef server_;
};

}  // namespace corvane::db
