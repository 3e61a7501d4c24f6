#pragma once

// The TCP server: accepts connections on one address and port and serves
// each on a thread of its own with a session of its own. A connection
// signs in first (a login with a password, or a session ticket); until it
// has, it can create no object. A malformed or oversized frame closes that
// connection only (logged with the reason); an error inside a member
// becomes an error reply. Off loopback every connection runs inside TLS.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "appserver/ConnectionBook.h"
#include "appserver/db/DatabaseLocation.h"

namespace corvane::appserver {

struct ServerConfig {
    std::string address = "127.0.0.1";
    std::uint16_t port = 211;
    DatabaseLocation database;  // an SQLite file unless PostgreSQL is chosen
    bool schemaOnly = false;    // create schema and demo data, then exit
    std::string logPath;        // empty: standard error
    std::string portFile;       // when set, the bound port is written there
    std::size_t maxFrameSize = 16u * 1024u * 1024u;
    int frameTimeoutSeconds = 60;  // a started frame must arrive within this time
    int handshakeSeconds = 10;     // a new connection must sign in within this time
    int idleSeconds = 1800;        // a signed-in connection silent this long is closed
    int cursorIdleSeconds = 600;   // an open query unused this long is closed
    int statementSeconds = 20;     // one step of a statement runs at most this long
    int ticketHours = 12;          // a session ticket's lifetime
    ConnectionLimits limits;
    // TLS: the certificate chain and private key (PEM). Required when the
    // server listens off loopback; `tls` asks for it on loopback too.
    std::string certificateFile;
    std::string privateKeyFile;
    bool tls = false;
};

// Reads the command line (and the profile it names); raises
// std::invalid_argument with a usage text on bad input.
ServerConfig parseCommandLine(int argc, char** argv);
std::string usageText();

class Server {
public:
    explicit Server(ServerConfig config);
    ~Server();

    // Opens the database (creating schema and demo data when empty) and
    // binds; the port is known afterwards.
    void start();
    std::uint16_t port() const { return port_; }
    // Accepts until stop(); returns when every connection thread ended,
    // or false after a few seconds when some could not be ended.
    bool run();
    // Safe from a signal handler: shuts the listening socket down and
    // interrupts running statements; every connection ends within seconds.
    void stop();

private:
    void serve(int fd, const std::shared_ptr<ConnectionBook::Entry>& entry);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    ServerConfig config_;
    std::uint16_t port_ = 0;
};

}  // namespace corvane::appserver
