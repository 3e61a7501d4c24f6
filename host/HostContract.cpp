/*
 * Implements the late-bound wrappers that the header declares: it finds the application server
 * from the client profile, creates server objects there, and calls each named member on the
 * validator, lookup window, gateway, host and application server objects. Every wrapper call goes
 * through LateBound, which checks that the held variant is a dispatch reference and raises
 * EOleError otherwise, then calls, gets or puts by member name. A member that answers by reference
 * gets a shared Variant cell passed with Variant::ref, and the cell's contents are copied back to
 * the caller after the call. Texts sent to the application server are converted from GBK to UTF-16
 * first.
 */
#include "host/HostContract.h"

#include <memory>
#include <vector>

#include "config/LibStrs.h"
#include "config/TessaroINI.h"
#include "platform/com/ProgIdRegistry.h"
#include "platform/com/RemoteServerObjects.h"
#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"

namespace corvane::host {

using com::createRemoteObject;

using config::firstServerOf;
using config::IsLocalHost;
using config::TTessaroIniC;

// ----------------------------------------------------------- server location

bool AppServerLocation::isLocal() const { return IsLocalHost(address); }

AppServerLocation appServerLocation() {
    AppServerLocation location;
    // A failed read resets the whole location, so any address or port that firstServerOf wrote
    // before failing is dropped and the result is an empty address with port 211.
    if (!firstServerOf(TTessaroIniC(), location.address, location.port)) location = AppServerLocation{};
    return location;
}

DispatchRef createServerObject(const AppServerLocation& location, const std::string& progId) {
    // A local address goes through the ProgID registry without a port check. Only a remote
    // location needs a non-empty address and a port of 1 to 65535; for example, a remote address
    // with port 0 raises EOleError naming the ProgID.
    if (location.isLocal()) return com::createOleObject(progId);
    if (location.address.empty() || location.port < 1 || location.port > 65535)
        throw EOleError("no application server is set up for " + progId);
    return createRemoteObject(com::signedInEndpoint(location.address, static_cast<std::uint16_t>(location.port)),
                              progId);
}

namespace {

// Texts sent to the application server travel as UTF-16.
Variant wide(std::string_view gbk) { return Variant(codePageToUtf16(gbk, CP_GBK)); }

// A by-reference cell holding the initial value.
std::shared_ptr<Variant> cell(Variant initial = {}) { return std::make_shared<Variant>(std::move(initial)); }

}  // namespace

// deref follows a by-reference variant, so a reference to a dispatch counts as present. A
// Dispatch-typed variant holding a null pointer still counts as absent.
bool LateBound::absent() const { return object_.deref().type() != VarType::Dispatch || !object_.asDispatch(); }

Dispatch& LateBound::dispatch() const {
    // call, get and put all pass through here, so any wrapper call on an absent object raises
    // before a member name is looked up.
    if (absent()) throw EOleError("Object is not a dispatch reference");
    return *object_.asDispatch();
}

Variant LateBound::call(std::string_view member, std::initializer_list<Variant> args) const {
    return dispatch().call(member, args);
}

Variant LateBound::get(std::string_view property) const { return dispatch().getProperty(property); }

void LateBound::put(std::string_view property, const Variant& value) const { dispatch().putProperty(property, value); }

// --------------------------------------------------------------- validator

bool ValidatorService::checkValue(std::string_view table, std::string_view checkCode, std::string_view companyDb,
                                  const Variant& params, Variant& result) const {
    return check("CheckValue", table, checkCode, companyDb, params, result);
}

bool ValidatorService::queryData(std::string_view table, std::string_view checkCode, std::string_view companyDb,
                                 const Variant& params, Variant& result) const {
    return check("QueryData", table, checkCode, companyDb, params, result);
}

// CheckValue and QueryData share their arguments: the answer comes back by reference.
bool ValidatorService::check(std::string_view member, std::string_view table, std::string_view checkCode,
                             std::string_view companyDb, const Variant& params, Variant& result) const {
    auto out = cell();
    // The server's boolean return is the success flag. The answer travels in the by-reference cell
    // and is copied into result even when ok is false.
    bool ok = call(member, {table, checkCode, companyDb, params, Variant::ref(out)}).toBool();
    result = *out;
    return ok;
}

bool ValidatorService::queryMaxSeq(std::string_view table, std::string_view keyFields, const Variant& values,
                                   std::string_view dateText, std::string_view programId, std::string_view companyDb,
                                   Variant& result) const {
    auto out = cell();
    bool ok =
        call("QueryMaxSeq", {table, keyFields, values, dateText, programId, companyDb, Variant::ref(out)}).toBool();
    result = *out;
    return ok;
}

void ValidatorService::setBaseLimited(std::string_view permission) const { put("BaseLimited", permission); }

// ----------------------------------------------------------- lookup window

Variant LookupWindowService::f2GetData(const Variant& request) const { return call("F2GetData", {request}); }

std::int64_t LookupWindowService::getPhrase2(std::string_view userId, std::string_view companyId, std::int64_t window,
                                             std::string& text) const {
    // The caller's text seeds the cell, so the server sees it. Afterwards text takes whatever the
    // cell holds, whatever the status says.
    auto phrase = cell(Variant(text));
    std::int64_t status = call("GetPhrase2", {userId, companyId, window, Variant::ref(phrase)}).toInt();
    text = phrase->toString();
    return status;
}

Variant LookupWindowService::getCalcValue(std::string_view expression, std::int64_t window) const {
    // The expression goes by reference, but the cell is dropped after the call; only the return
    // value reaches the caller.
    auto text = cell(Variant(expression));
    return call("GetCalcValue", {Variant::ref(text), window});
}

Variant LookupWindowService::showCharaters(std::string_view userId, std::string_view companyId, const Variant& kind,
                                           const Variant& flag, std::string_view window) const {
    return call("ShowCharaters", {userId, companyId, kind, flag, window});
}

// ----------------------------------------------------------------- gateway

Variant GatewayService::getCounter(std::string_view service, const Variant& params, std::string_view companyId,
                                   std::string_view companyDb) const {
    // The company id and database travel together as one two-element array in the third argument.
    return call("GETCOUNTER", {service, params, Variant::arrayOf({companyId, companyDb})});
}

Variant GatewayService::getSysInfo(std::string_view companyId) const {
    auto company = cell(Variant(companyId));
    return call("GetSysInfo", {Variant::ref(company)});
}

// ------------------------------------------------------------- host object

std::int64_t HostObject::dependencyVersion() const { return get("DependencyVersion").toInt(); }

void HostObject::connect() const { call("Connect", {}); }

com::ServerSignIn HostObject::serverSignIn() const {
    // A host that does not say offers no session.
    auto optional = [this](const char* member) {
        // An absent host, or a get that raises for a member the host lacks, yields an empty text.
        // Such a host therefore gives an empty ticket, TLS off and no CA file.
        if (absent()) return std::string();
        try {
            return get(member).toString();
        } catch (const std::exception&) {
            return std::string();
        }
    };
    // TLS is on only when ServerTls reads exactly "1"; any other text, including an empty one,
    // leaves it off.
    return com::ServerSignIn{optional("ServerTicket"), optional("ServerTls") == "1", optional("ServerCaFile")};
}

std::string HostObject::getMessage(std::string_view type, std::string_view code) const {
    return call("GetMessage", {type, code}).toString();
}

std::int64_t HostObject::execWork(const Variant& caller, const Variant& param, const Variant& options,
                                  Variant& result) const {
    // The mode cell always sends 2 by reference. result both seeds the out cell and receives its
    // final contents, so the caller's value goes in and the server's comes back.
    auto mode = cell(Variant(2));
    auto out = cell(result);
    std::int64_t status = call("ExecWork", {caller, param, options, Variant::ref(mode), Variant::ref(out)}).toInt();
    result = *out;
    return status;
}

void HostObject::callHelp(std::string_view moduleCode, const Variant& topic) const {
    // The module code and topic go as one two-element array, the call's only argument.
    call("CallHelp", {Variant::arrayOf({moduleCode, topic})});
}

Variant HostObject::comValidator() const { return get("Com_Validator"); }
Variant HostObject::comF2Window() const { return get("Com_F2Window"); }
Variant HostObject::comCounter() const { return get("Com_Counter"); }

// ------------------------------------------------------ application server

std::int64_t AppServer::connect(const Variant& login) const { return call("Connect", {login}).toInt(); }

std::string AppServer::svrData() const { return get("SvrData").toString(); }

std::string AppServer::today() const { return call("Whatis", {wide("TODAY")}).toString(); }

std::int64_t AppServer::sqlType() const { return call("WhatIs", {wide("SQLTYPE")}).toInt(); }

std::int64_t AppServer::getRecCount() const { return get("GetRecCount").toInt(); }

Variant AppServer::getBaseLimitedRecs(std::string& keyPrefix, std::string& parentCondition,
                                      std::int64_t rowCount) const {
    auto prefix = cell(wide(keyPrefix));
    auto parent = cell(wide(parentCondition));
    // Both texts go as UTF-16 by reference and are written back through toString after the call,
    // so the caller's keyPrefix and parentCondition can change.
    Variant answer = call("GetBaseLimitedRecs", {Variant::ref(prefix), Variant::ref(parent), rowCount});
    keyPrefix = prefix->toString();
    parentCondition = parent->toString();
    return answer;
}

std::u16string AppServer::getFormat(std::string_view companyId, std::string_view programId) const {
    // Unlike the other string answers, which go through toString, this reply is returned as UTF-16
    // via toWide.
    return call("GetFormat", {wide(companyId), wide(programId)}).toWide();
}

void AppServer::loadTable(std::string_view userId, std::string_view programId) const {
    // The user and program ids are converted to UTF-16 and packed into one two-element array
    // argument.
    call("LoadTable", {Variant::arrayOf({wide(userId), wide(programId)})});
}

std::string AppServer::insertConTable(const Variant& scheme) const {
    return call("InsertConTable", {scheme}).toString();
}

std::string AppServer::deleteConTable(const Variant& key) const { return call("DeleteConTable", {key}).toString(); }

std::string AppServer::changeConName(const Variant& oldKey, const Variant& newKey) const {
    return call("ChangeConName", {oldKey, newKey}).toString();
}

void AppServer::setTopRow(std::int64_t rows) const { call("SetTopRow", {rows}); }

}  // namespace corvane::host
