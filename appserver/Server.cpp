/*
 * Runs the application server: it reads the command line and an optional profile into a
 * ServerConfig, prepares the database and the listening socket, and serves every accepted socket
 * on its own thread. The calls must come in order: parseCommandLine, then construct Server, then
 * start(), then run(); stop() may come from another thread and ends run. Each worker thread runs
 * serve(), which reads frames through a Channel, decodes each into a request and passes it to a
 * Connection. The Connection signs in by password or session ticket, then creates objects and
 * forwards property and method calls to them, giving one reply frame per request. Every connection
 * shares the Impl's stopping flag, SessionTickets and ConnectionBook.
 */
#include "appserver/Server.h"

#include <asio.hpp>

#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <list>
#include <map>
#include <stdexcept>

#include "appserver/Log.h"
#include "appserver/Schema.h"
#include "appserver/ServerObjects.h"
#include "appserver/ServerText.h"
#include "appserver/Session.h"
#include "appserver/SessionTickets.h"
#include "appserver/SignIn.h"
#include "platform/com/Channel.h"
#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"
#include "platform/wire/Codec.h"
#include "platform/wire/Frame.h"
#include "platform/wire/Message.h"

namespace corvane::appserver {

using asio::ip::tcp;

namespace {

// Caps the live entries in objects_; a Create beyond 64 throws, and handle turns that into an
// error reply. A Release frees a slot again.
constexpr std::size_t kMaxObjectsPerConnection = 64;

// Every failure reaches the client in this shape, whether from handle, refusal or replyFrame: the
// exception's class name plus its message converted to UTF-16.
wire::Reply errorReply(const std::exception& e) {
    wire::Reply reply;
    reply.ok = false;
    reply.errorClass = exceptionClassName(e);
    reply.errorMessage = utf8ToUtf16(e.what());
    return reply;
}

// Wrapping the text in EOleError makes a refusal look to the client like an error thrown by a
// server object.
wire::Reply refusal(const std::string& text) { return errorReply(EOleError(text)); }

// The objects of one connection and the requests on them. Until the
// connection has signed in (Login or Hello), every other request is
// refused; once signed in, each request first asks whether its ticket
// still holds (not revoked, not expired).
class Connection {
public:
    // The session opens on the configured database; tickets and book are held by reference, so
    // every connection uses the same SessionTickets and ConnectionBook.
    Connection(const ServerConfig& config, SessionTickets& tickets, ConnectionBook& book,
               std::shared_ptr<ConnectionBook::Entry> entry, std::string tag)
        : session_(config.database), tickets_(tickets), book_(book), entry_(std::move(entry)), tag_(std::move(tag)) {}

    // Login, Hello and Logout are answered before the sign-in check, so they work on a fresh
    // connection. Every other kind needs a signed-in session and a valid ticket. Any exception,
    // including one from reconnectIfLost, becomes an error reply, and the connection stays open.
    wire::Reply handle(const wire::Request& request) {
        try {
            // A database server that went away meanwhile: connect again.
            session_.reconnectIfLost();
            switch (request.kind) {
                case wire::RequestKind::Login:
                    return login(request);
                case wire::RequestKind::Hello:
                    return hello(request);
                case wire::RequestKind::Logout:
                    return logout();
                default:
                    break;
            }
            if (!session_.signedIn())
                return refusal("the connection has not signed in: log in or present a session ticket first");
            if (!tickets_.valid(ticketKey_)) {
                // Set so serve sends this refusal and then ends the connection.
                closeRequested_ = true;
                return refusal("the session ticket has expired or was revoked; log in again");
            }
            return dispatch(request);
        } catch (const std::exception& e) {
            return errorReply(e);
        }
    }

    bool signedIn() const { return session_.signedIn(); }
    bool closeRequested() const { return closeRequested_; }
    Session& session() { return session_; }

private:
    // A missing index or an array argument gives an empty string, so a short argument list never
    // throws here; the text is trimmed.
    std::string textArg(const wire::Request& request, std::size_t i) const {
        if (i >= request.args.size() || request.args[i].isArray()) return {};
        return trimmedCopy(utf16ToUtf8(request.args[i].toWide()));
    }

    // Last step shared by login and hello. The book may already have evicted this entry while it
    // waited to sign in, or may refuse a user who holds the per-user limit. The session signs in
    // only after the book accepts, and the default reply returned counts as success in login.
    wire::Reply admit(const Identity& identity, const std::string& how) {
        if (entry_->evicted) return refusal("the connection waited too long to sign in");
        if (!book_.signIn(entry_, identity.userId)) {
            Log::write(tag_ + "refused " + identity.userId + ": too many connections of that user");
            return refusal("user " + identity.userId + " already holds the most connections allowed");
        }
        session_.signIn(identity);
        Log::write(tag_ + "signed in as " + identity.userId + " (" + identity.companyId + ") by " + how);
        return {};
    }

    wire::Reply login(const wire::Request& request) {
        if (session_.signedIn()) return refusal("the connection has signed in already");
        if (request.args.size() != 3) return refusal("a login is [user, password, company]");
        std::string user = textArg(request, 0), company = textArg(request, 2);
        // Unlike user and company, the password is not trimmed, so surrounding spaces count.
        std::string password = request.args[1].isArray() ? std::string() : utf16ToUtf8(request.args[1].toWide());
        std::optional<Identity> identity = checkLogin(session_.db(), user, password, company);
        // The plain-text copy is overwritten as soon as the check is done, so it does not stay in
        // this buffer.
        std::fill(password.begin(), password.end(), '\0');
        if (!identity) {
            Log::write(tag_ + "login refused for user " + user + " of company " + company);
            return refusal("the login was refused: unknown user or company, wrong password, or the user is disabled");
        }
        wire::Reply reply = admit(*identity, "password");
        if (!reply.ok) return reply;
        // issue stores the ticket's key in ticketKey_, which valid and revoke use later; the
        // ticket text goes back to the client as the result.
        reply.result = Variant(utf8ToUtf16(tickets_.issue(*identity, ticketKey_)));
        return reply;
    }

    wire::Reply hello(const wire::Request& request) {
        if (session_.signedIn()) return refusal("the connection has signed in already");
        std::string key;
        // redeem returns the identity and fills key through its out parameter; mayStillWork then
        // checks the identity against the database again.
        std::optional<Identity> identity = tickets_.redeem(textArg(request, 0), key);
        if (!identity || !mayStillWork(session_.db(), *identity)) {
            Log::write(tag_ + "refused a session ticket that is unknown, expired or revoked");
            return refusal("the session ticket is not valid (unknown, expired or revoked); log in again");
        }
        ticketKey_ = key;
        return admit(*identity, "ticket");
    }

    // Revokes this connection's ticket and sets closeRequested_, so serve closes the connection
    // after this reply.
    wire::Reply logout() {
        if (!session_.signedIn()) return refusal("the connection has not signed in");
        tickets_.revoke(ticketKey_);
        closeRequested_ = true;
        Log::write(tag_ + "logged out; its session ticket is revoked");
        return {};
    }

    // An unknown id throws, and handle turns that into an error reply.
    std::shared_ptr<Dispatch> object(std::uint32_t id) {
        auto it = objects_.find(id);
        if (it == objects_.end()) throw EOleError("no object " + std::to_string(id) + " on this connection");
        return it->second;
    }

    wire::Reply dispatch(const wire::Request& request) {
        wire::Reply reply;
        switch (request.kind) {
            case wire::RequestKind::Create: {
                if (objects_.size() >= kMaxObjectsPerConnection) throw EOleError("too many objects on one connection");
                auto created = ServerObjects::standard().create(request.name, session_);
                // Ids count up from 1 on each connection, so an id means something only on the
                // connection that issued it.
                std::uint32_t id = nextId_++;
                objects_[id] = std::move(created);
                reply.result = Variant(static_cast<long long>(id));
                return reply;
            }
            case wire::RequestKind::Release:
                // Releasing an id that is not present is accepted without error, since erase
                // simply removes nothing.
                objects_.erase(request.objectId);
                return reply;
            case wire::RequestKind::GetProperty:
                reply.result = object(request.objectId)->getProperty(request.name);
                return reply;
            case wire::RequestKind::PutProperty:
                if (request.args.size() != 1) throw EOleError("a property takes exactly one value");
                object(request.objectId)->putProperty(request.name, request.args[0]);
                return reply;
            // Each argument flagged by-ref gets its own shared cell, and the object writes through
            // the reference. After the call, each cell's value goes into outArgs in argument
            // order. Example: three args with byRef [false, true] pass the second in a cell; the
            // third goes by value because byRef is shorter; outArgs gets one value.
            case wire::RequestKind::Invoke: {
                auto target = object(request.objectId);
                std::vector<Variant> args;
                std::vector<std::shared_ptr<Variant>> cells;
                args.reserve(request.args.size());
                for (std::size_t i = 0; i < request.args.size(); ++i) {
                    if (i < request.byRef.size() && request.byRef[i]) {
                        cells.push_back(std::make_shared<Variant>(request.args[i]));
                        args.push_back(Variant::ref(cells.back()));
                    } else {
                        args.push_back(request.args[i]);
                    }
                }
                reply.result = target->invoke(request.name, args);
                for (const auto& cell : cells) reply.outArgs.push_back(*cell);
                return reply;
            }
            default:
                break;
        }
        throw EOleError("unknown request");
    }

    Session session_;
    SessionTickets& tickets_;
    ConnectionBook& book_;
    std::shared_ptr<ConnectionBook::Entry> entry_;
    std::string tag_;
    std::string ticketKey_;
    bool closeRequested_ = false;
    std::map<std::uint32_t, std::shared_ptr<Dispatch>> objects_;
    std::uint32_t nextId_ = 1;
};

// Section and key names are upper-cased, and values are trimmed but keep their case. Lines
// starting with ';' or '#' and lines without '=' are skipped. Keys before any section go under the
// empty section name, and a repeated key overwrites the earlier one.
std::map<std::string, std::map<std::string, std::string>> readIni(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::invalid_argument("cannot read the profile " + path);
    std::map<std::string, std::map<std::string, std::string>> ini;
    std::string line, section;
    while (std::getline(in, line)) {
        line = trimmedCopy(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = upperAscii(trimmedCopy(line.substr(1, line.size() - 2)));
            continue;
        }
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        ini[section][upperAscii(trimmedCopy(line.substr(0, eq)))] = trimmedCopy(line.substr(eq + 1));
    }
    return ini;
}

// stol must consume the whole text: "80x" and "" both end in invalid_argument. Port 0 is accepted;
// the listener then picks a free port.
std::uint16_t parsePort(const std::string& text) {
    try {
        std::size_t used = 0;
        long v = std::stol(text, &used);
        if (used == text.size() && v >= 0 && v <= 65535) return static_cast<std::uint16_t>(v);
    } catch (const std::exception&) {}
    throw std::invalid_argument("invalid port " + text);
}

}  // namespace

std::string usageText() {
    return "usage: appserver [--db FILE | --postgresql CONNINFO] [--address ADDRESS] [--port PORT] [--profile "
           "TessaroS.ini]\n"
           "                 [--log FILE] [--port-file FILE] [--max-frame BYTES] [--frame-timeout S]\n"
           "       appserver --hash-password   (reads a password on standard input, prints its stored form)\n"
           "  --db FILE        SQLite database; created with schema and demo data when empty (default corvane.db)\n"
           "  --postgresql CONNINFO  PostgreSQL database instead, e.g. \"host=127.0.0.1 port=5432 dbname=corvane "
           "user=corvane\";\n"
           "                   the password comes from the profile's [DBE Setting] XXXXXX or libpq's password file\n"
           "  --schema-only    create the schema and demo data when the database is empty, then exit\n"
           "  --address A      address to listen on (default 127.0.0.1, loopback only; any other needs TLS)\n"
           "  --port N         port (default 211; 0 picks a free port)\n"
           "  --profile FILE   server profile: [DBPasswordCtrl] ComputerName, ServerPort; [DBE Setting] MainDBType\n"
           "                   (POSTGRESQL: MainServerName host[:port], MainUserName, XXXXXX), MainDBName;\n"
           "                   [AppServer] Certificate, PrivateKey, TLS (Y: also on loopback), HandshakeSeconds,\n"
           "                   IdleSeconds, CursorIdleSeconds, StatementSeconds, TicketHours, Connections,\n"
           "                   PendingConnections, UserConnections\n"
           "  --log FILE       append the log to FILE instead of standard error\n"
           "  --port-file FILE write the bound port to FILE once listening\n"
           "  --frame-timeout S  close a connection whose started frame does not arrive in S seconds (default 60)\n"
           "The server prints \"LISTENING <address> <port>\" on standard output when ready.\n";
}

namespace {

int boundedNumber(const std::string& name, const std::string& text, int low, int high) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < low || v > high)
        throw std::invalid_argument(name + " must be a number from " + std::to_string(low) + " to " +
                                    std::to_string(high));
    return static_cast<int>(v);
}

// The [AppServer] section of the profile.
void readServerSection(std::map<std::string, std::string>& section, ServerConfig& config) {
    // An absent or empty key keeps the default already in config; a present value must lie within
    // [low, high].
    auto number = [&](const char* key, int& target, int low, int high) {
        if (auto it = section.find(key); it != section.end() && !it->second.empty())
            target = boundedNumber(std::string("[AppServer] ") + key, it->second, low, high);
    };
    number("HANDSHAKESECONDS", config.handshakeSeconds, 1, 600);
    number("IDLESECONDS", config.idleSeconds, 1, 7 * 24 * 3600);
    number("CURSORIDLESECONDS", config.cursorIdleSeconds, 1, 7 * 24 * 3600);
    number("STATEMENTSECONDS", config.statementSeconds, 1, 3600);
    number("TICKETHOURS", config.ticketHours, 1, 24 * 90);
    number("CONNECTIONS", config.limits.total, 1, 10000);
    number("PENDINGCONNECTIONS", config.limits.pending, 1, 10000);
    number("USERCONNECTIONS", config.limits.perUser, 1, 10000);
    // operator[] yields an empty string for a missing key. TLS is forced only by "Y" in either
    // case.
    config.certificateFile = section["CERTIFICATE"];
    config.privateKeyFile = section["PRIVATEKEY"];
    config.tls = upperAscii(section["TLS"]) == "Y";
}

}  // namespace

// Options are collected first, and a repeated option keeps its last value. The profile is applied
// first and the command-line options after it, so the command line wins. --help throws an
// invalid_argument with an empty message.
ServerConfig parseCommandLine(int argc, char** argv) {
    ServerConfig config;
    std::map<std::string, std::string> options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") throw std::invalid_argument("");
        if (arg == "--schema-only") {
            config.schemaOnly = true;
            continue;
        }
        static const char* const known[] = {"--db",        "--address",   "--port",          "--profile",   "--log",
                                            "--port-file", "--max-frame", "--frame-timeout", "--postgresql"};
        bool ok = false;
        for (const char* k : known) ok = ok || arg == k;
        if (!ok) throw std::invalid_argument("unknown option " + arg);
        if (i + 1 >= argc) throw std::invalid_argument(arg + " needs a value");
        options[arg] = argv[++i];
    }
    std::string scrambledPassword;
    if (auto it = options.find("--profile"); it != options.end()) {
        auto ini = readIni(it->second);
        // operator[] creates a missing section, so an absent section reads as empty values and
        // leaves the defaults.
        if (auto& s = ini["DBPASSWORDCTRL"]; !s["COMPUTERNAME"].empty()) config.address = s["COMPUTERNAME"];
        if (auto& s = ini["DBPASSWORDCTRL"]; !s["SERVERPORT"].empty()) config.port = parsePort(s["SERVERPORT"]);
        auto& dbe = ini["DBE SETTING"];
        scrambledPassword = dbe["XXXXXX"];
        if (upperAscii(dbe["MAINDBTYPE"]) == "POSTGRESQL")
            config.database =
                postgresLocation(dbe["MAINSERVERNAME"], dbe["MAINDBNAME"],
                                 dbe.count("MAINUSERNAME") ? dbe["MAINUSERNAME"] : "sa", scrambledPassword);
        else if (!dbe["MAINDBNAME"].empty()) config.database.path = dbe["MAINDBNAME"];
        readServerSection(ini["APPSERVER"], config);
    }
    // --db replaces any database named in the profile.
    if (auto it = options.find("--db"); it != options.end()) config.database = sqliteLocation(it->second);
    if (auto it = options.find("--postgresql"); it != options.end()) {
        // --db was applied just above, so both options together are refused here rather than one
        // silently winning.
        if (options.count("--db")) throw std::invalid_argument("give --db or --postgresql, not both");
        if (it->second.find("password") != std::string::npos)
            throw std::invalid_argument(
                "--postgresql: give the password in the profile or a libpq password file, "
                "never on the command line");
        // A URI may carry a password where the check above does not see it.
        if (it->second.find("://") != std::string::npos)
            throw std::invalid_argument(
                "--postgresql: give the settings as \"host=... port=... dbname=... user=...\", not as a URI");
        // Built through postgresLocation so the profile's password setting is carried over; only
        // conninfo is replaced by the command-line text.
        DatabaseLocation pg = postgresLocation("", "", "", scrambledPassword);
        pg.conninfo = it->second;
        config.database = pg;
    }
    if (auto it = options.find("--address"); it != options.end()) config.address = it->second;
    if (auto it = options.find("--port"); it != options.end()) config.port = parsePort(it->second);
    if (auto it = options.find("--log"); it != options.end()) config.logPath = it->second;
    if (auto it = options.find("--port-file"); it != options.end()) config.portFile = it->second;
    if (auto it = options.find("--frame-timeout"); it != options.end())
        config.frameTimeoutSeconds = boundedNumber("--frame-timeout", it->second, 1, 3600);
    if (auto it = options.find("--max-frame"); it != options.end()) {
        // atoll gives 0 for non-numeric text, which the 1024 lower bound then refuses.
        long long v = std::atoll(it->second.c_str());
        if (v < 1024 || v > static_cast<long long>(wire::kDefaultMaxFrameSize))
            throw std::invalid_argument("--max-frame must be between 1024 and " +
                                        std::to_string(wire::kDefaultMaxFrameSize));
        config.maxFrameSize = static_cast<std::size_t>(v);
    }
    return config;
}

// State shared by start, run, serve and stop. stopping is atomic because stop runs on another
// thread than the accept loop and the workers. listenFd is the raw listening handle that run's
// accept4 and stop's shutdown use directly.
struct Server::Impl {
    explicit Impl(const ServerConfig& config) : tickets(std::chrono::hours(config.ticketHours)), book(config.limits) {}
    asio::io_context io;
    tcp::acceptor acceptor{io};
    int listenFd = -1;
    std::atomic<bool> stopping{false};
    std::uint64_t nextConnection = 1;
    std::shared_ptr<com::TlsContext> tls;
    SessionTickets tickets;
    ConnectionBook book;
};

Server::Server(ServerConfig config) : impl_(std::make_unique<Impl>(config)), config_(std::move(config)) {}

Server::~Server() = default;

// Must run before run(). The log comes first so later failures can be written. TLS is set up
// before any socket is opened. The schema is ensured before a --schema-only exit. Tickets get
// their database before the listener is bound.
void Server::start() {
    Log::open(config_.logPath);
    bool offLoopback = !com::isLoopbackAddress(config_.address);
    // TLS is required whenever the address is not loopback, or when the profile sets TLS to Y;
    // without certificate and key files, start throws.
    if (offLoopback || config_.tls) {
        // Passwords and tickets never cross a network in clear.
        if (config_.certificateFile.empty() || config_.privateKeyFile.empty())
            throw std::runtime_error("listening on " + config_.address +
                                     " needs TLS: give [AppServer] Certificate and PrivateKey in the profile");
        impl_->tls = com::TlsContext::forServer(config_.certificateFile, config_.privateKeyFile);
    }
    // Only the statement time of the global limits changes; the other fields keep their current
    // values.
    StatementLimits limits = statementLimits();
    limits.statementTime = std::chrono::seconds(config_.statementSeconds);
    setStatementLimits(limits);
    {
        // The scope closes this database handle once the schema check is done.
        auto db = config_.database.open();
        if (ensureSchema(*db)) Log::write("created schema and demo data in " + config_.database.describe());
    }
    if (config_.schemaOnly) return;
    // Servers on one database share their session tickets.
    impl_->tickets.useDatabase(config_.database.open());
    tcp::endpoint endpoint(asio::ip::make_address(config_.address), config_.port);
    impl_->acceptor.open(endpoint.protocol());
    impl_->acceptor.set_option(tcp::acceptor::reuse_address(true));
    asio::error_code bindError;
    impl_->acceptor.bind(endpoint, bindError);
    if (bindError) {
        // The privilege hint appears only when access is denied on a port below 1024.
        std::string hint = bindError == asio::error::access_denied && config_.port < 1024
                               ? " (ports below 1024 need privileges: give --port)"
                               : "";
        throw std::runtime_error("cannot listen on " + config_.address + ":" + std::to_string(config_.port) + ": " +
                                 bindError.message() + hint);
    }
    impl_->acceptor.listen();
    impl_->listenFd = impl_->acceptor.native_handle();
    // Read back from the bound socket, so with port 0 the port actually chosen is reported and
    // written to the port file.
    port_ = impl_->acceptor.local_endpoint().port();
    if (!config_.portFile.empty()) {
        std::ofstream out(config_.portFile);
        out << port_ << "\n";
    }
    Log::write("listening on " + config_.address + ":" + std::to_string(port_) + (impl_->tls ? " (TLS)" : "") +
               ", database " + config_.database.describe());
}

// stop ends statements that are running, and shutting the listening socket wakes the accept4
// blocking in run. run then sees stopping and leaves its loop. Connections see the flag through
// the keepWaiting callback set in serve.
void Server::stop() {
    impl_->stopping = true;
    interruptAllStatements();
    if (impl_->listenFd >= 0) ::shutdown(impl_->listenFd, SHUT_RDWR);
}

namespace {

using Clock = std::chrono::steady_clock;

// Reads one frame's payload; false when the client closed the connection
// between frames. The first byte may be awaited until `idleDeadline`; the
// rest of the frame must arrive within the frame time. The buffer grows
// with the bytes that arrive, not with the length announced.
bool readFrame(com::Channel& channel, const ServerConfig& config, Clock::time_point idleDeadline,
               std::string& payload) {
    unsigned char header[wire::kFrameHeaderSize];
    // Only the first header byte waits until idleDeadline; 0 bytes means the client closed between
    // frames.
    if (channel.readSome(reinterpret_cast<char*>(header), 1, idleDeadline) == 0) return false;
    // The frame deadline starts at the first byte: with frameTimeoutSeconds 60, the rest of the
    // header and the payload must arrive within 60 s.
    Clock::time_point frameDeadline = Clock::now() + std::chrono::seconds(config.frameTimeoutSeconds);
    channel.readExactly(reinterpret_cast<char*>(header) + 1, sizeof header - 1, frameDeadline);
    // The payload length comes from the header through frameLength, bounded by
    // config.maxFrameSize.
    channel.readPayload(payload, wire::frameLength(header, config.maxFrameSize), frameDeadline);
    return true;
}

// If the reply cannot be encoded within kDefaultMaxFrameSize, a short error frame goes instead, so
// every request still gets exactly one reply.
std::string replyFrame(const wire::Reply& reply) {
    try {
        return wire::encodeReplyFrame(reply, wire::kDefaultMaxFrameSize);
    } catch (const std::exception& e) {
        return wire::makeFrame(
            wire::encodeReply(errorReply(EOleError(std::string("the answer cannot be sent: ") + e.what()))));
    }
}

}  // namespace

// Runs on its own worker thread per accepted socket. The sign-in deadline counts from
// entry->opened, so the TLS handshake and the sign-in share one budget of handshakeSeconds.
void Server::serve(int fd, const std::shared_ptr<ConnectionBook::Entry>& entry) {
    const std::string tag = "[connection " + std::to_string(entry->number) + "] ";
    try {
        com::Channel channel(fd, impl_->tls, true);
        Log::write(tag + "opened from " + channel.peerAddress());
        const Clock::time_point signInDeadline = entry->opened + std::chrono::seconds(config_.handshakeSeconds);
        std::unique_ptr<Connection> connection;
        channel.setKeepWaiting([&] {
            if (connection) connection->session().closeIdleCursors(std::chrono::seconds(config_.cursorIdleSeconds));
            return !impl_->stopping && !entry->evicted;
        });
        channel.handshake(signInDeadline);
        connection = std::make_unique<Connection>(config_, impl_->tickets, impl_->book, entry, tag);
        std::string payload;
        for (;;) {
            bool signedIn = connection->signedIn();
            // Before sign-in the deadline is fixed; after sign-in it moves forward by idleSeconds
            // with every frame.
            Clock::time_point idle =
                signedIn ? Clock::now() + std::chrono::seconds(config_.idleSeconds) : signInDeadline;
            try {
                if (!readFrame(channel, config_, idle, payload)) break;  // closed by the client
            } catch (const com::EChannelTimeout&) {
                std::string why;
                if (impl_->stopping) why = "the server stops";
                else if (entry->evicted) why = "too many connections wait to sign in, and this was the oldest";
                else if (Clock::now() < idle) why = "the frame did not arrive in time";
                else if (!signedIn)
                    why = "it did not sign in within " + std::to_string(config_.handshakeSeconds) + " s";
                else why = "it was idle for " + std::to_string(config_.idleSeconds) + " s";
                Log::write(tag + "closing: " + why);
                break;
            }
            // decodeRequest runs outside handle's try, so a malformed payload throws to the outer
            // catch and closes the connection.
            wire::Reply reply = connection->handle(wire::decodeRequest(payload));
            channel.writeAll(replyFrame(reply), Clock::now() + std::chrono::seconds(config_.frameTimeoutSeconds));
            // Checked after the reply is written, so the client still receives the logout or
            // refusal before the close.
            if (connection->closeRequested()) break;
            if (connection->signedIn()) connection->session().prepareAhead();
        }
    } catch (const std::exception& e) {
        Log::write(tag + "closing: " + e.what());
    }
    // Reached on every path, because the outer catch takes every std::exception, so the book
    // always hears of the close.
    impl_->book.close(entry);
    Log::write(tag + "closed");
}

// Accepts on the calling thread until stop and starts one worker thread per socket. It returns
// true when every worker ended, and false when some were still running 5 s after the stop and had
// to be detached.
bool Server::run() {
    Impl& impl = *impl_;
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::list<Worker> workers;
    auto reap = [&] {
        for (auto it = workers.begin(); it != workers.end();) {
            if (*it->done) {
                it->thread.join();
                it = workers.erase(it);
            } else {
                ++it;
            }
        }
    };
    while (!impl.stopping) {
        // Finished workers are joined by reap only when accept4 returns, whether with a socket or
        // an error.
        int fd = ::accept4(impl.listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        reap();
        if (fd < 0) {
            if (impl.stopping) break;
            if (errno != EINTR && errno != ECONNABORTED)
                Log::write(std::string("accept failed: ") + std::strerror(errno));
            continue;
        }
        std::uint64_t number = impl.nextConnection++;
        // open returns null when config_.limits.total connections are already open; the socket is
        // then closed at once without a reply.
        std::shared_ptr<ConnectionBook::Entry> entry = impl.book.open(number);
        if (!entry) {
            Log::write("refused a connection: " + std::to_string(config_.limits.total) + " connections are open");
            ::close(fd);
            continue;
        }
        auto done = std::make_shared<std::atomic<bool>>(false);
        // The thread holds its own copies of fd, entry and done, and sets done only after serve
        // has returned, so reap joins only threads that are about to end.
        std::thread worker([this, fd, entry, done] {
            serve(fd, entry);
            *done = true;
        });
        workers.push_back({std::move(worker), done});
    }
    // Every connection notices the stop within a fraction of a second and
    // every statement is interrupted; wait a few seconds at most.
    auto deadline = Clock::now() + std::chrono::seconds(5);
    // Polls every 20 ms, so finished workers are joined until none remain or 5 s pass.
    while (!workers.empty() && Clock::now() < deadline) {
        reap();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!workers.empty()) {
        Log::write("stopped with " + std::to_string(workers.size()) + " connections that did not end");
        for (Worker& w : workers) w.thread.detach();
        return false;
    }
    Log::write("stopped");
    return true;
}

}  // namespace corvane::appserver
