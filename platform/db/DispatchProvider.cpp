/*
 * Bridges provider calls and a dispatch object in both directions. DispatchProvider turns each
 * provider call into a named call on the server object: it converts the provider name with
 * codePageToUtf16 and decodes the packets and apply results that come back as encoded strings.
 * ProviderDispatch does the reverse. It matches the incoming member name without regard to ASCII
 * case, decodes the arguments, calls its in-process provider connection, then encodes the answer
 * and writes counts back through by-reference arguments. Either side raises when an answer is not
 * a string or the member name is unknown.
 */
#include "platform/db/DispatchProvider.h"

#include "platform/core/AsciiText.h"
#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"
#include "platform/wire/PacketCodec.h"

namespace corvane::db {
namespace {

// Options of AS_GetRecords: bit 1 starts a fresh query.
constexpr int kResetCursor = 1;

// Follows references, then requires a string, because every encoded packet, delta and apply result
// crosses the dispatch boundary as one; any other type raises, with what naming the missing item
// in the message.
const std::string& encoded(const Variant& value, const char* what) {
    const Variant& v = value.deref();
    if (v.type() != VarType::String) throw EDatabaseError(std::string("The server sent no ") + what);
    return v.asString();
}

}  // namespace

DispatchProvider::DispatchProvider(DispatchRef server) : server_(std::move(server)) {
    // A null server object is refused here, so every later call can use server_ without a check.
    if (!server_) throw EDatabaseError("No application server object");
}

Variant DispatchProvider::dataRequest(const std::string& provider, const Variant& request) {
    return server_->call("AS_DataRequest", {Variant(codePageToUtf16(provider)), request});
}

DataPacket DispatchProvider::getRecords(const std::string& provider, int count, bool reset) {
    // The server may write the records count through this reference; nothing reads it back,
    // because the decoded packet already carries its rows.
    auto recordsOut = std::make_shared<Variant>(0);
    Variant packet = server_->call("AS_GetRecords", {Variant(codePageToUtf16(provider)), Variant(count),
                                                     Variant::ref(recordsOut), Variant(reset ? kResetCursor : 0)});
    return wire::decodeDataPacket(encoded(packet, "data packet"));
}

ApplyResult DispatchProvider::applyUpdates(const std::string& provider, const Delta& delta, int maxErrors) {
    // The error count is passed by reference only to fill the call's signature; the decoded apply
    // result carries its own count.
    auto errorCount = std::make_shared<Variant>(0);
    Variant result =
        server_->call("AS_ApplyUpdates", {Variant(codePageToUtf16(provider)), Variant(wire::encodeDelta(delta)),
                                          Variant(maxErrors), Variant::ref(errorCount)});
    return wire::decodeApplyResult(encoded(result, "apply result"));
}

ProviderDispatch::ProviderDispatch(std::shared_ptr<ProviderConnection> providers) : providers_(std::move(providers)) {}

Variant ProviderDispatch::invoke(std::string_view name, std::span<Variant> args) {
    // Reads arguments by position after following references; asking beyond the supplied arguments
    // raises EOleError instead of reading out of range.
    auto arg = [&](std::size_t i) -> const Variant& {
        if (i >= args.size()) throw EOleError(std::string(name) + ": missing argument");
        return args[i].deref();
    };
    if (equalsIgnoringAsciiCase(name, "AS_DataRequest")) return providers_->dataRequest(arg(0).toString(), arg(1));
    if (equalsIgnoringAsciiCase(name, "AS_GetRecords")) {
        // The options argument is optional and only the kResetCursor bit is tested: a missing
        // argument gives 0 (no reset), and options 3 still resets.
        int options = args.size() > 3 ? static_cast<int>(arg(3).toInt()) : 0;
        DataPacket packet =
            providers_->getRecords(arg(0).toString(), static_cast<int>(arg(1).toInt()), (options & kResetCursor) != 0);
        // A third argument, when given, receives the number of rows fetched, written back through
        // its reference.
        if (args.size() > 2) args[2].assignThrough(Variant(static_cast<long long>(packet.rows.size())));
        return Variant(wire::encodeDataPacket(packet));
    }
    if (equalsIgnoringAsciiCase(name, "AS_ApplyUpdates")) {
        // The delta arrives as an encoded string; a non-string argument raises EDatabaseError
        // through encoded.
        Delta delta = wire::decodeDelta(encoded(arg(1), "delta"));
        ApplyResult result = providers_->applyUpdates(arg(0).toString(), delta, static_cast<int>(arg(2).toInt()));
        if (args.size() > 3) args[3].assignThrough(Variant(result.errorCount));
        return Variant(wire::encodeApplyResult(result));
    }
    // Any other member name is refused, so a caller learns of a misspelled member at once.
    throw EOleError("Unknown member " + std::string(name));
}

// The object has no writable properties; every write raises.
void ProviderDispatch::putProperty(std::string_view name, const Variant&) {
    throw EOleError("Unknown property " + std::string(name));
}

}  // namespace corvane::db
