/*
 * Turns calls into request messages and their outcomes into reply messages, using the Codec
 * primitives. Both kinds of message open with a protocol version byte, and the decoders refuse any
 * other version. A request carries its kind, target object id, member name and arguments, with a 0
 * or 1 by-reference flag before each argument. A reply carries either a result with out arguments,
 * or an error class with a message. The decoders check each field's range and refuse trailing
 * bytes.
 */
#include "platform/wire/Message.h"

#include "platform/wire/Codec.h"

namespace corvane::wire {

namespace {
constexpr std::uint8_t kProtocolVersion = 1;
constexpr std::size_t kMaxNameLength = 256;
}  // namespace

std::string encodeRequest(const Request& request) {
    Writer out;
    out.u8(kProtocolVersion);
    out.u8(static_cast<std::uint8_t>(request.kind));
    out.varuint(request.objectId);
    out.bytes(request.name);
    out.varuint(request.args.size());
    for (std::size_t i = 0; i < request.args.size(); ++i) {
        // byRef may be shorter than args; arguments past its end are sent as not by reference.
        out.u8(i < request.byRef.size() && request.byRef[i] ? 1 : 0);
        writeVariant(out, request.args[i]);
    }
    return out.take();
}

Request decodeRequest(std::string_view data, std::size_t valueBudget) {
    Reader in(data, valueBudget);
    if (in.u8() != kProtocolVersion) throw EWireDecodeError("unknown protocol version");
    Request r;
    std::uint8_t kind = in.u8();
    // Only kinds from 1 up to Logout are accepted; 0 and anything past Logout are refused.
    if (kind < 1 || kind > static_cast<std::uint8_t>(RequestKind::Logout))
        throw EWireDecodeError("unknown request kind");
    r.kind = static_cast<RequestKind>(kind);
    std::uint64_t id = in.varuint();
    if (id > 0xffffffffu) throw EWireDecodeError("object id out of range");
    r.objectId = static_cast<std::uint32_t>(id);
    std::string_view name = in.bytes();
    if (name.size() > kMaxNameLength) throw EWireDecodeError("member name too long");
    r.name = std::string(name);
    // Each argument takes at least two bytes, its flag and its tag, so the count is checked
    // against half the bytes left. Every argument is then charged before anything is reserved.
    std::size_t n = in.count(2);
    in.spend(n);
    r.args.reserve(n);
    r.byRef.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t flag = in.u8();
        if (flag > 1) throw EWireDecodeError("malformed by-reference flag");
        r.byRef.push_back(flag == 1);
        r.args.push_back(readVariant(in));
    }
    in.expectEnd();
    return r;
}

namespace {

void writeReply(Writer& out, const Reply& reply) {
    out.u8(kProtocolVersion);
    out.u8(reply.ok ? 1 : 0);
    if (reply.ok) {
        writeVariant(out, reply.result);
        out.varuint(reply.outArgs.size());
        for (const Variant& v : reply.outArgs) writeVariant(out, v);
    } else {
        out.bytes(reply.errorClass);
        out.wide(reply.errorMessage);
    }
}

}  // namespace

std::string encodeReply(const Reply& reply) {
    Writer out;
    writeReply(out, reply);
    return out.take();
}

std::string encodeReplyFrame(const Reply& reply, std::size_t maxSize) {
    Writer out;
    // Four zero bytes hold the place of the frame header. The reply is encoded once in place, and
    // the payload length is patched in afterwards, low byte first.
    out.raw(std::string_view("\0\0\0\0", 4));
    writeReply(out, reply);
    std::string frame = out.take();
    std::size_t n = frame.size() - 4;
    if (n > maxSize) throw EWireEncodeError("frame larger than the maximum size");
    for (int i = 0; i < 4; ++i) frame[static_cast<std::size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xff);
    return frame;
}

Reply decodeReply(std::string_view data) {
    Reader in(data);
    if (in.u8() != kProtocolVersion) throw EWireDecodeError("unknown protocol version");
    Reply r;
    std::uint8_t ok = in.u8();
    if (ok > 1) throw EWireDecodeError("malformed reply status");
    r.ok = ok == 1;
    if (r.ok) {
        // Replies are read with the Reader's default unlimited budget, so these charges do not
        // limit them. The result is charged here because readVariant leaves that to its caller.
        in.spend(1);
        r.result = readVariant(in);
        // Uses the default minimum of one byte per out argument, since each variant takes at least
        // its tag byte.
        std::size_t n = in.count();
        in.spend(n);
        r.outArgs.reserve(n);
        for (std::size_t i = 0; i < n; ++i) r.outArgs.push_back(readVariant(in));
    } else {
        std::string_view cls = in.bytes();
        if (cls.size() > kMaxNameLength) throw EWireDecodeError("error class too long");
        r.errorClass = std::string(cls);
        r.errorMessage = in.wide();
    }
    in.expectEnd();
    return r;
}

}  // namespace corvane::wire
