#pragma once

// The request/reply envelope of the remote-object protocol. A connection
// first authenticates: Login [user, password, company] answers a session
// ticket and signs the connection in; Hello [ticket] signs a further
// connection in with a ticket already issued; Logout revokes the ticket.
// Then the client creates objects by their programmatic name, invokes
// their members, reads and writes their properties, and releases them.
// Arguments travel by value; those passed by reference come back in the
// reply and the client writes them through.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Variant.h"
#include "platform/wire/Codec.h"

namespace corvane::wire {

enum class RequestKind : std::uint8_t {
    Create = 1,
    Invoke = 2,
    GetProperty = 3,
    PutProperty = 4,
    Release = 5,
    Login = 6,
    Hello = 7,
    Logout = 8,
};

struct Request {
    RequestKind kind = RequestKind::Invoke;
    std::uint32_t objectId = 0;  // 0 for Create
    std::string name;            // member or programmatic name (ASCII)
    std::vector<Variant> args;
    std::vector<bool> byRef;  // one flag per argument
};

struct Reply {
    bool ok = true;
    Variant result;                // Create: the new object's id
    std::vector<Variant> outArgs;  // by-reference arguments in order, ok only
    std::string errorClass;        // the server's exception class
    std::u16string errorMessage;
};

std::string encodeRequest(const Request& request);
// Requests come from peers the server does not trust: decoded within a
// budget of values (see Codec.h).
Request decodeRequest(std::string_view data, std::size_t valueBudget = kRequestValueBudget);
std::string encodeReply(const Reply& reply);
// The reply as a whole frame (header and payload) in one buffer; raises
// EWireEncodeError when it is larger than maxSize.
std::string encodeReplyFrame(const Reply& reply, std::size_t maxSize);
Reply decodeReply(std::string_view data);

}  // namespace corvane::wire
