/*
 * Carries late-bound calls to the application server. RemoteConnection opens one channel,
 * optionally presents a ticket, and then runs each request and its reply under a single mutex, so
 * threads sharing it take turns on the stream. RemoteDispatch stamps its server object id on each
 * request and turns a refused reply into EOleError. createRemoteObject asks the server for a new
 * object id and wraps it, and the wrapper's destructor sends the release. Any channel or decode
 * failure marks the connection broken, so every later call fails at once.
 */
#include "platform/com/RemoteDispatch.h"

#include <map>

#include "platform/com/Channel.h"
#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"
#include "platform/wire/Codec.h"
#include "platform/wire/Frame.h"

namespace corvane::com {

namespace {

// How long connecting (with the TLS handshake) may take.
constexpr std::chrono::seconds kConnectTime{30};

// One TLS context per set of trusted certificates, shared by connections.
std::shared_ptr<TlsContext> clientTls(const std::string& caFile) {
    // Contexts are keyed by CA file path; the first connection for a path builds one under the
    // lock, and later ones reuse it for the rest of the process.
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<TlsContext>> contexts;
    std::lock_guard lock(mutex);
    auto& context = contexts[caFile];
    if (!context) context = TlsContext::forClient(caFile);
    return context;
}

}  // namespace

bool ServerEndpoint::usesTls() const { return tls || !isLoopbackAddress(address); }

RemoteConnection::RemoteConnection() = default;

RemoteConnection::~RemoteConnection() { close(); }

std::shared_ptr<RemoteConnection> RemoteConnection::open(const ServerEndpoint& endpoint) {
    // Built with new because the constructor is private, so make_shared cannot reach it.
    std::shared_ptr<RemoteConnection> c(new RemoteConnection());
    c->peer_ = endpoint.address + ":" + std::to_string(endpoint.port);
    try {
        c->channel_ =
            Channel::connect(endpoint.address, endpoint.port, endpoint.usesTls() ? clientTls(endpoint.caFile) : nullptr,
                             Channel::Clock::now() + kConnectTime);
    } catch (const EChannelError& e) {
        throw EOleError("the application server at " + c->peer_ + " cannot be reached: " + e.what());
    }
    // If the ticket is refused, signInRequest throws and c is destroyed on the way out; its
    // destructor calls close, which shuts the channel.
    if (!endpoint.ticket.empty()) {
        wire::Request hello;
        hello.kind = wire::RequestKind::Hello;
        hello.args = {Variant(utf8ToUtf16(endpoint.ticket))};
        c->signInRequest(std::move(hello));
    }
    return c;
}

wire::Reply RemoteConnection::signInRequest(wire::Request request) {
    wire::Reply reply = roundTrip(request);
    // The server's message comes as UTF-16 and is converted to GBK, the text encoding the module
    // uses.
    if (!reply.ok) throw EOleError(utf16ToCodePage(reply.errorMessage, CP_GBK));
    return reply;
}

std::string RemoteConnection::login(const std::string& userId, const std::string& password,
                                    const std::string& companyId) {
    wire::Request request;
    request.kind = wire::RequestKind::Login;
    request.args = {Variant(utf8ToUtf16(userId)), Variant(utf8ToUtf16(password)), Variant(utf8ToUtf16(companyId))};
    wire::Reply reply = signInRequest(std::move(request));
    // The reply's result holds the issued ticket as wide text, returned here as UTF-8.
    return utf16ToUtf8(reply.result.toWide());
}

void RemoteConnection::logout() {
    wire::Request request;
    request.kind = wire::RequestKind::Logout;
    signInRequest(std::move(request));
}

void RemoteConnection::close() {
    std::lock_guard lock(mutex_);
    // The channel is shut down but kept; broken_ is what makes isOpen false and makes roundTrip
    // refuse.
    if (channel_) channel_->shutdown();
    broken_ = true;
}

bool RemoteConnection::isOpen() const {
    std::lock_guard lock(mutex_);
    return !broken_ && channel_;
}

wire::Reply RemoteConnection::roundTrip(const wire::Request& request) {
    std::string frame;
    try {
        // Encoding happens before the lock and outside fail, so a request that cannot be encoded
        // leaves the connection usable.
        frame = wire::makeFrame(wire::encodeRequest(request));
    } catch (const wire::EWireEncodeError& e) {
        throw EOleError(std::string("the call ") + request.name + " cannot be sent: " + e.what());
    }
    // The lock is held from the write until the whole reply is read, so no other thread's frame
    // can interleave on the stream.
    std::lock_guard lock(mutex_);
    if (broken_ || !channel_) throw EOleError("the connection to the application server at " + peer_ + " is closed");
    // fail always throws; its Reply return type only lets the catch blocks below return its
    // result.
    auto fail = [&](const std::string& what) -> wire::Reply {
        broken_ = true;
        channel_->shutdown();
        throw EOleError("the connection to the application server at " + peer_ + " failed: " + what);
    };
    try {
        // The answer may take as long as the server's work: no deadline.
        channel_->writeAll(frame, Channel::kNoDeadline);
        unsigned char header[wire::kFrameHeaderSize];
        channel_->readExactly(reinterpret_cast<char*>(header), sizeof header, Channel::kNoDeadline);
        std::string payload;
        // The payload length comes from the header just read; readPayload grows its buffer with
        // the bytes that arrive.
        channel_->readPayload(payload, wire::frameLength(header), Channel::kNoDeadline);
        return wire::decodeReply(payload);
    } catch (const wire::EWireDecodeError& e) {
        return fail(std::string("malformed reply: ") + e.what());
    } catch (const EChannelError& e) {
        return fail(e.what());
    }
}

RemoteDispatch::RemoteDispatch(std::shared_ptr<RemoteConnection> connection, std::uint32_t objectId, std::string progId)
    : connection_(std::move(connection)), objectId_(objectId), progId_(std::move(progId)) {}

RemoteDispatch::~RemoteDispatch() {
    // A release is skipped once the connection is closed or broken, since roundTrip would only
    // throw.
    if (!connection_ || !connection_->isOpen()) return;
    try {
        wire::Request release;
        release.kind = wire::RequestKind::Release;
        release.objectId = objectId_;
        connection_->roundTrip(release);
    } catch (const std::exception&) {
        // The server frees the object with the connection anyway.
    }
}

wire::Reply RemoteDispatch::call(wire::Request request) {
    request.objectId = objectId_;
    wire::Reply reply = connection_->roundTrip(request);
    if (!reply.ok) throw EOleError(utf16ToCodePage(reply.errorMessage, CP_GBK));
    return reply;
}

Variant RemoteDispatch::invoke(std::string_view name, std::span<Variant> args) {
    wire::Request request;
    request.kind = wire::RequestKind::Invoke;
    request.name = std::string(name);
    request.args.reserve(args.size());
    for (const Variant& a : args) {
        // Values are sent dereferenced, with a parallel byRef flag telling the server which
        // arguments to send back.
        request.args.push_back(a.deref());
        request.byRef.push_back(a.isByRef());
    }
    wire::Reply reply = call(std::move(request));
    std::size_t out = 0;
    // Out values match the by-reference arguments in order. With arguments (a, ref b, c, ref d)
    // and outArgs [x, y], b gets x and d gets y. If fewer come back, the remaining references are
    // left unchanged.
    for (Variant& a : args) {
        if (!a.isByRef()) continue;
        if (out < reply.outArgs.size()) a.assignThrough(reply.outArgs[out]);
        ++out;
    }
    return reply.result;
}

Variant RemoteDispatch::getProperty(std::string_view name) {
    wire::Request request;
    request.kind = wire::RequestKind::GetProperty;
    request.name = std::string(name);
    return call(std::move(request)).result;
}

void RemoteDispatch::putProperty(std::string_view name, const Variant& value) {
    wire::Request request;
    request.kind = wire::RequestKind::PutProperty;
    request.name = std::string(name);
    request.args.push_back(value.deref());
    request.byRef.push_back(false);
    call(std::move(request));
}

DispatchRef createRemoteObject(const std::shared_ptr<RemoteConnection>& connection, const std::string& progId) {
    wire::Request request;
    request.kind = wire::RequestKind::Create;
    request.name = progId;
    wire::Reply reply = connection->roundTrip(request);
    if (!reply.ok) throw EOleError(utf16ToCodePage(reply.errorMessage, CP_GBK));
    // The reply's result is the new object's server id, narrowed to 32 bits.
    return std::make_shared<RemoteDispatch>(connection, static_cast<std::uint32_t>(reply.result.toInt()), progId);
}

DispatchRef createRemoteObject(const ServerEndpoint& endpoint, const std::string& progId) {
    // The object holds the new connection's only owner. Dropping it sends the release first, and
    // then the connection closes.
    return createRemoteObject(RemoteConnection::open(endpoint), progId);
}

}  // namespace corvane::com
