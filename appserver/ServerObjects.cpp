/*
 * Builds the fixed table of creatable server objects once, and makes a new object for the caller's
 * session on each request.
 */
#include "appserver/ServerObjects.h"

#include <string>

#include "appserver/AppServerObject.h"
#include "appserver/GatewayObject.h"
#include "platform/core/Exceptions.h"

namespace corvane::appserver {

const ServerObjects& ServerObjects::standard() {
    // The static local is built on the first call, once even under concurrent callers, and never
    // changes afterwards.
    static const ServerObjects objects = [] {
        ServerObjects table;
        table.add<AppServerObject>("CopIS01S.Class1");
        table.add<LookupServerObject>("F2WindowS.Class1");
        table.add<GatewayObject>("CorvaneGateway.Class1");
        return table;
    }();
    return objects;
}

std::shared_ptr<Dispatch> ServerObjects::create(std::string_view progId, Session& session) const {
    const Factory* factory = factories_.find(progId);
    if (!factory) throw EOleError("no server object is registered as " + std::string(progId));
    return (*factory)(session);
}

}  // namespace corvane::appserver
