#pragma once

// Objects of the application server used as if they were local. A
// RemoteConnection is one connection (one server session): it signs in
// first, by logging in with a password (which yields a session ticket) or
// by presenting a ticket already issued, and only then may create objects.
// Every RemoteDispatch created on it sends its calls there and waits for
// the answer. Arguments passed by reference (Variant::ref) come back and
// are written through; a server error raises EOleError with the server's
// message (in GBK, as every text inside the module). A connection that
// fails once stays failed: later calls raise at once. Off loopback the
// connection runs inside TLS.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/core/Dispatch.h"
#include "platform/wire/Message.h"

namespace corvane::com {

class Channel;

// Where the application server is and how to sign in there.
struct ServerEndpoint {
    std::string address;
    std::uint16_t port = 0;
    std::string ticket;  // session ticket presented on connecting; empty: none (a login follows)
    bool tls = false;    // TLS on loopback as well (off loopback TLS is always used)
    std::string caFile;  // PEM file of the certificates trusted for the server's; empty: the system's

    bool usesTls() const;
};

class RemoteConnection {
public:
    // Connects (and presents the endpoint's ticket when it has one);
    // raises EOleError when the server cannot be reached or refuses the
    // ticket.
    static std::shared_ptr<RemoteConnection> open(const ServerEndpoint& endpoint);
    ~RemoteConnection();
    RemoteConnection(const RemoteConnection&) = delete;
    RemoteConnection& operator=(const RemoteConnection&) = delete;

    // Logs in on this connection (texts in UTF-8, as the host reads them);
    // returns the session ticket the server issued. Raises EOleError with
    // the server's reason when refused.
    std::string login(const std::string& userId, const std::string& password, const std::string& companyId);
    // Revokes the connection's ticket on the server: no connection can
    // present it any more.
    void logout();

    // One request and its reply; raises EOleError when the connection
    // fails or the reply is malformed.
    wire::Reply roundTrip(const wire::Request& request);
    void close();
    bool isOpen() const;
    const std::string& peer() const { return peer_; }

private:
    RemoteConnection();
    wire::Reply signInRequest(wire::Request request);
    std::unique_ptr<Channel> channel_;
    bool broken_ = false;
    std::string peer_;
    mutable std::mutex mutex_;
};

class RemoteDispatch : public Dispatch {
public:
    RemoteDispatch(std::shared_ptr<RemoteConnection> connection, std::uint32_t objectId, std::string progId);
    ~RemoteDispatch() override;

    Variant invoke(std::string_view name, std::span<Variant> args) override;
    Variant getProperty(std::string_view name) override;
    void putProperty(std::string_view name, const Variant& value) override;

    const std::shared_ptr<RemoteConnection>& connection() const { return connection_; }
    const std::string& progId() const { return progId_; }

private:
    wire::Reply call(wire::Request request);

    std::shared_ptr<RemoteConnection> connection_;
    std::uint32_t objectId_;
    std::string progId_;
};

// Creates the object registered on the server as progId, on a new
// connection of its own (signed in with the endpoint's ticket).
DispatchRef createRemoteObject(const ServerEndpoint& endpoint, const std::string& progId);
// ... or on an existing connection (sharing its session and login).
DispatchRef createRemoteObject(const std::shared_ptr<RemoteConnection>& connection, const std::string& progId);

}  // namespace corvane::com
