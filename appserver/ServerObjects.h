#pragma once

// The objects a client may create on the server, by programmatic id (any
// case). The table is the whole list: a client can create nothing else.
// Each connection creates its objects for its own session.

#include <functional>
#include <memory>
#include <string_view>

#include "platform/core/Dispatch.h"
#include "platform/core/NameTable.h"

namespace corvane::appserver {

class Session;

class ServerObjects {
public:
    using Factory = std::function<std::shared_ptr<Dispatch>(Session&)>;

    // The server's own objects: "CopIS01S.Class1", "F2WindowS.Class1" and
    // "CorvaneGateway.Class1".
    static const ServerObjects& standard();

    // Registers (or replaces) the class made under progId.
    template <class Object>
    void add(std::string_view progId) {
        factories_.set(progId, [](Session& session) { return std::make_shared<Object>(session); });
    }
    // A new object for the session; EOleError for an id nobody registered.
    std::shared_ptr<Dispatch> create(std::string_view progId, Session& session) const;

private:
    NameTable<Factory> factories_;
};

}  // namespace corvane::appserver
