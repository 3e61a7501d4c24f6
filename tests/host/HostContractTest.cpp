/*
 * Checks the typed wrappers over the host, gateway and application-server dispatch objects. It
 * covers which member each method calls, how arguments are packed and converted to wide text, and
 * how answers and by-reference outputs come back. Recording stands in for a server object, and
 * each test reads its recorded calls after driving a wrapper. The last test sets the process-wide
 * server sign-in and clears it at the end.
 */
#include "host/HostContract.h"

#include <gtest/gtest.h>

#include "platform/com/DispatchObject.h"
#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"
#include "tests/host/HostDoubles.h"
#include "tests/support/TestSupport.h"

namespace corvane::host {

using com::ServerEndpoint;

namespace {

using namespace doubles;

// Builds the UTF-16 value a wrapper should send for GBK text; it is used both to script answers
// and to compare recorded arguments.
Variant wide(const char* text) { return Variant(codePageToUtf16(text, CP_GBK)); }

// An object that records every call and answers from a table; members
// with by-reference arguments write "<member> out" into the last one.
struct Recording {
    Recorder recorder;
    // A member with no entry answers with a default Variant, since operator[] inserts one.
    std::map<std::string, Variant> answers;
    std::shared_ptr<com::DispatchObject> object = std::make_shared<com::DispatchObject>("Server");

    explicit Recording(std::initializer_list<const char*> members) {
        // Each lambda captures its own member's name, so calls are recorded and answered under
        // that name.
        for (const char* member : members)
            object->addMethod(member, [this, name = std::string(member)](Args args) {
                recorder.record(name, args);
                for (Variant& a : args)
                    if (a.isByRef()) a.assignThrough(name + " out");
                return answers[name];
            });
    }
    // Wraps the shared object as a dispatch reference, the form the wrappers are constructed from.
    Variant ref() const { return Variant(DispatchRef(object)); }
};

TEST(HostContractTest, AbsentObjectsRaiseOnEveryCall) {
    // An empty Variant, a plain integer and a null dispatch reference all count as absent, and
    // each call then raises EOleError.
    for (const Variant& held : {Variant(), Variant(5), Variant(DispatchRef())}) {
        HostObject host(held);
        EXPECT_TRUE(host.absent());
        EXPECT_THROW(host.dependencyVersion(), EOleError);
        EXPECT_THROW(GatewayService(held).getSysInfo("C1"), EOleError);
    }
}

TEST(HostContractTest, ApplicationServerCallsSendWideTexts) {
    Recording server({"Connect", "SvrData", "GetRecCount", "GetBaseLimitedRecs", "GetFormat", "LoadTable",
                      "InsertConTable", "DeleteConTable", "ChangeConName", "SetTopRow"});
    server.answers["Connect"] = 0;
    // Answers arrive wide, and svrData returns them as narrow text, so the wrapper converts in
    // both directions.
    server.answers["SvrData"] = wide("USER_GROUP=G1\r\nMAX_RECORD=7");
    // One member whatever the case it is called by ("Whatis", "WhatIs").
    server.object->addMethod("WHATIS", [&server](Args args) {
        server.recorder.record("WhatIs", args);
        return arg(args, 0) == wide("TODAY") ? wide("20240305") : Variant(1);
    });
    server.answers["GetRecCount"] = 123;
    server.answers["GetFormat"] = wide("<xml/>");
    server.answers["InsertConTable"] = wide("");
    server.answers["DeleteConTable"] = wide("方案不存在");
    AppServer app(server.ref());
    EXPECT_EQ(app.connect(Variant::arrayOf({wide("RESI01")})), 0);
    EXPECT_EQ(app.svrData(), "USER_GROUP=G1\r\nMAX_RECORD=7");
    EXPECT_EQ(app.today(), "20240305");
    // sqlType goes through the same WHATIS member and gets 1, because only the TODAY argument is
    // answered with the date.
    EXPECT_EQ(app.sqlType(), 1);
    EXPECT_EQ(app.getRecCount(), 123);
    std::string prefix = "R", parent = "1=1";
    app.getBaseLimitedRecs(prefix, parent, 10);
    // The prefix is passed by reference, so the server's output replaces it.
    EXPECT_EQ(prefix, "GetBaseLimitedRecs out");
    EXPECT_EQ(app.getFormat("C1", "RESI01"), u"<xml/>");
    app.loadTable("QV", "RESI01");
    EXPECT_EQ(app.insertConTable(Variant::arrayOf({"n"})), "");
    EXPECT_EQ(app.deleteConTable(Variant::arrayOf({"n"})), "方案不存在");
    app.changeConName(Variant::arrayOf({"a"}), Variant::arrayOf({"b"}));
    app.setTopRow(200);

    std::map<std::string, std::vector<Variant>> sent;
    // Keeps the last call of each member. Every member is called once here except WhatIs, which is
    // read separately.
    for (const Call& call : server.recorder.calls) sent[call.member] = call.args;
    auto whatIs = server.recorder.callsOf("WhatIs");
    ASSERT_EQ(whatIs.size(), 2u);
    EXPECT_EQ(whatIs[0].args, std::vector<Variant>{wide("TODAY")});
    EXPECT_EQ(whatIs[1].args, std::vector<Variant>{wide("SQLTYPE")});
    EXPECT_EQ(sent["GetBaseLimitedRecs"], (std::vector<Variant>{wide("R"), wide("1=1"), 10}));
    EXPECT_EQ(sent["GetFormat"], (std::vector<Variant>{wide("C1"), wide("RESI01")}));
    // LoadTable packs user and program into one array of wide strings, while ChangeConName passes
    // its arrays through unconverted.
    EXPECT_EQ(sent["LoadTable"], std::vector<Variant>{Variant::arrayOf({wide("QV"), wide("RESI01")})});
    EXPECT_EQ(sent["ChangeConName"], (std::vector<Variant>{Variant::arrayOf({"a"}), Variant::arrayOf({"b"})}));
    EXPECT_EQ(sent["SetTopRow"], std::vector<Variant>{200});
}

TEST(HostContractTest, HostObjectCalls) {
    Recording host({"GetMessage", "ExecWork", "CallHelp", "Connect"});
    host.answers["GetMessage"] = "%s不存在";
    host.answers["ExecWork"] = -3;
    HostObject object(host.ref());
    EXPECT_EQ(object.getMessage("E", "000001"), "%s不存在");
    Variant result;
    // The by-reference result receives what the host wrote, and the return value is the host's
    // answer, -3.
    EXPECT_EQ(object.execWork(Variant::arrayOf({"QV"}), "P", Variant::arrayOf({0, 4, Variant()}), result), -3);
    EXPECT_EQ(result, Variant("ExecWork out"));
    object.callHelp("RES", "11011003");
    object.connect();
    std::map<std::string, std::vector<Variant>> sent;
    for (const Call& call : host.recorder.calls) sent[call.member] = call.args;
    EXPECT_EQ(sent["ExecWork"][3], Variant(2));
    // callHelp packs its two texts into a single array argument.
    EXPECT_EQ(sent["CallHelp"], std::vector<Variant>{Variant::arrayOf({"RES", "11011003"})});
    EXPECT_TRUE(sent.count("Connect"));
}

TEST(HostContractTest, TheModulesConnectionsSignInWithTheHostsTicket) {
    auto host = std::make_shared<com::DispatchObject>("Host");
    // A host without the ServerTicket property, and a default HostObject, both give an empty
    // ticket rather than raising.
    EXPECT_TRUE(HostObject(Variant(DispatchRef(host))).serverSignIn().ticket.empty());  // a host without a login
    EXPECT_TRUE(HostObject().serverSignIn().ticket.empty());
    host->addProperty("ServerTicket", [] { return Variant(std::string("t1ck3t")); });
    host->addProperty("ServerTls", [] { return Variant(std::string("1")); });
    host->addProperty("ServerCaFile", [] { return Variant(std::string("/etc/corvane/ca.pem")); });
    // The string "1" read from ServerTls becomes tls true.
    com::ServerSignIn signIn = HostObject(Variant(DispatchRef(host))).serverSignIn();
    EXPECT_EQ(signIn.ticket, "t1ck3t");
    EXPECT_TRUE(signIn.tls);
    EXPECT_EQ(signIn.caFile, "/etc/corvane/ca.pem");

    // Every server object the module creates afterwards presents it.
    com::setServerSignIn(signIn);
    // The sign-in is process-wide, so the endpoint picks up the ticket without being passed it.
    ServerEndpoint endpoint = com::signedInEndpoint("10.0.0.5", 2110);
    EXPECT_EQ(endpoint.address, "10.0.0.5");
    EXPECT_EQ(endpoint.port, 2110);
    EXPECT_EQ(endpoint.ticket, "t1ck3t");
    EXPECT_TRUE(endpoint.usesTls());
    // Cleared again so later tests do not inherit the ticket.
    com::setServerSignIn({});
    EXPECT_FALSE(com::signedInEndpoint("127.0.0.1", 211).usesTls());  // loopback stays plain unless asked
    EXPECT_TRUE(com::signedInEndpoint("10.0.0.5", 211).usesTls());    // off loopback always TLS
}

}  // namespace
}  // namespace corvane::host
