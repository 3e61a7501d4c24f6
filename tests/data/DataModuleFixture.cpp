/*
 * Builds the shared fixtures for the data-module tests: a temporary installation with a client
 * profile, an in-memory resource table, a fake application server registered under two ProgIDs, a
 * data module declaring the table's fields, and a broker wired to fake host services.
 * ConnectedModule composes them in member order, so the installation and server exist before the
 * form's module is created. Its constructor then hands the broker to the module, runs doCreate
 * and, if asked, ConnectServer. The server's pvdMain table is the state the tests read back after
 * saving, through storedRow and storedFlag.
 */
#include "tests/data/DataModuleFixture.h"

#include <cstdio>

#include "platform/com/ProgIdRegistry.h"
#include "platform/core/CodePage.h"
#include "platform/db/DispatchProvider.h"

namespace corvane::test {

using db::MemoryProvider;
using db::ProviderDispatch;

namespace {

// Client profile text with CRLF line ends, written unchanged as TessaroC.ini by LocalInstallation.
const char* const kClientProfile =
    "[Client Components]\r\nLangType=CHS\r\n[CodePage]\r\nUICodePage=936\r\nDBCodePage=936\r\n"
    "[Server Information]\r\nComputerName=127.0.0.1\r\nServerPort=211\r\n";

// Turns GBK source text into a UTF-16 Variant, so every text cell of the table is a wide string.
Variant wide(const std::string& gbk) { return Variant(codePageToUtf16(gbk, CP_GBK)); }

}  // namespace

// registry_ is initialised from dir_, which works only because dir_ is declared before it; both
// ClientPath and ServerPath name the same temporary folder.
LocalInstallation::LocalInstallation()
    : registry_("ClientPath=" + dir_.path().string() + "\nServerPath=" + dir_.path().string()) {
    writeFile(dir_ / "TessaroC.ini", kClientProfile);
}

// Rows are positional and must follow this column order: cell 0 is MB001, which storedRow matches,
// and cell 12 is FLAG, which storedFlag reads.
MemoryProvider::Table resourceTable(int rows) {
    MemoryProvider::Table table;
    auto text = [](const char* name, int size, std::uint32_t flags = 0) {
        return ColumnDef{name, FieldType::String, size, 0, 0, flags, {}};
    };
    auto number = [](const char* name) { return ColumnDef{name, FieldType::Float, 0, 0, 0, 0, {}}; };
    table.columns = {text("MB001", 10, cfKey | cfRequired),
                     text("MB002", 20),
                     text("MB003", 6),
                     text("MB003C", 20, cfReadOnly),
                     number("MB004"),
                     number("MB005"),
                     text("COMPANY", 10),
                     text("CREATOR", 10),
                     text("USR_GROUP", 10),
                     text("CREATE_DATE", 17),
                     text("MODIFIER", 10),
                     text("MODI_DATE", 17),
                     number("FLAG")};
    // rows 0 yields the columns alone, which ResourceModule relies on; n 7 gives key R007 and n 12
    // gives R012.
    for (int n = 1; n <= rows; ++n) {
        char key[16];
        std::snprintf(key, sizeof key, "R%03d", n);
        // Every row starts with FLAG 7 and empty MODIFIER and MODI_DATE, so the saving tests can
        // see an edit move the stored counter from 7 to 8.
        table.rows.push_back(RowValues{wide(key), wide("资源" + std::to_string(n)), wide("F01"), wide("第一工厂"),
                                       Variant(8.0), Variant(8.0), wide("DEMO"), wide("DS"), wide("ADMIN"),
                                       wide("20260106 09:30:00"), wide(""), wide(""), Variant(7.0)});
    }
    return table;
}

// Both providers get separate copies of the same table, but only pvdMain is counted by GetRecCount
// and searched by storedRow. The non-AS_ members read the public fields at call time, so a test
// may change loginAnswer, svrData or the baseLimited fields after construction.
FakeAppServer::FakeAppServer(int rows) {
    providers->addProvider("pvdMain", resourceTable(rows));
    providers->addProvider("pvdColor", resourceTable(rows));
    // The AS_ lambdas capture this pointer by value, so the dispatcher outlives the constructor.
    auto encoded = std::make_shared<ProviderDispatch>(providers);
    using com::Args;
    object->addMethod("Connect", [this](Args args) {
        recorder.record("Connect", args);
        return Variant(loginAnswer);
    });
    // Joins svrData with CRLF and answers with an empty wide string unless loginAnswer is 0; with
    // loginAnswer 5 the broker gets no server data.
    object->addProperty("SvrData", [this] {
        std::string lines;
        for (const std::string& line : svrData) lines += line + "\r\n";
        return loginAnswer == 0 ? wide(lines) : Variant(u"");
    });
    object->addMethod("WhatIs", [this](Args args) {
        recorder.record("WhatIs", args);
        std::string what = com::arg(args, 0).toString();
        // Only a TODAY request has an answer; any other request gets 0.
        return what == "TODAY" ? wide("20260110 10:00:00") : Variant(0);
    });
    object->addMethod("GetRecCount", [this](Args) {
        // Counts every row in pvdMain, not one packet; with the default 30 rows this answers 30.
        return Variant(static_cast<long long>(providers->table("pvdMain").rows.size()));
    });
    object->addMethod("GetBaseLimitedRecs", [this](Args args) {
        recorder.record("GetBaseLimitedRecs", args);
        if (baseLimitedRaises) throw EOleError("GetBaseLimitedRecs: the server failed");
        return baseLimitedAnswer;
    });
    for (const char* member : {"AS_DataRequest", "AS_GetRecords", "AS_ApplyUpdates"})
        object->addMethod(member, [encoded, member](Args args) { return encoded->invoke(member, args); });
    // Registered last, so the factories capture a fully built server.
    registerObjects();
}

void FakeAppServer::registerObjects() {
    com::ProgIdRegistry::instance().registerFactory("COPIS01S.Class1", [this] { return DispatchRef(object); });
    // The lookup-server check runs each time the object is created, so a test can flip
    // lookupServerRegistered before connecting.
    com::ProgIdRegistry::instance().registerFactory("F2WindowS.Class1", [this]() -> DispatchRef {
        if (!lookupServerRegistered) throw EOleError("the lookup server is not running");
        return std::make_shared<com::DispatchObject>("LookupServer");
    });
}

// Both factories capture this, so they are removed here before the server goes away.
FakeAppServer::~FakeAppServer() {
    com::ProgIdRegistry::instance().unregister("COPIS01S.Class1");
    com::ProgIdRegistry::instance().unregister("F2WindowS.Class1");
}

ResourceModule::ResourceModule() {
    cdsMain.setProviderName("pvdMain");
    // resourceTable(0) supplies just the column layout; only name, type and size are passed, not
    // the column flags.
    for (const ColumnDef& column : resourceTable(0).columns) cdsMain.addField(column.name, column.type, column.size);
}

BrokerWithServices::BrokerWithServices() {
    // The broker's Validator, LookupWindow and Gateway are assigned from these host fields, so
    // broker and host point at the same fake objects.
    host.validator = Variant(DispatchRef(validator.object));
    host.lookupWindow = Variant(DispatchRef(lookupWindow.object));
    host.gateway = Variant(DispatchRef(gateway.object));
    broker.HostObject = host.ref();
    broker.Validator = host.validator;
    broker.LookupWindow = host.lookupWindow;
    broker.Gateway = host.gateway;
    broker.ProgramId = "RESI01";
    broker.UserId = "DS";
    broker.CompanyId = "DEMO";
    broker.CompanyDb = "DEMO";
    broker.UserGroup = "ADMIN";
    // With SYS150 set to Y, the connect test expects MasterSelectColumns to be CMSMB.MB002 MB003C.
    broker.SetSysValue("SYS150", "Y");
    // Each message text is its code plus one %s; the next loop gives two of these codes a second
    // %s.
    for (const char* code : {"E 000001", "E 000002", "E 000004", "E 000005", "E 100002", "E 100187", "E 100280",
                             "E 100288", "E 200820", "W 000004", "W 000005"})
        host.messages[code] = std::string(code) + " %s";
    for (const char* code : {"E 100280", "E 100288"}) host.messages[code] = std::string(code) + " %s %s";
}

ConnectedModule::ConnectedModule(bool connect) {
    // The broker is attached before doCreate and ConnectServer run.
    dm.Brokers = &services.broker;
    dm.doCreate();
    // With connect false, the test calls ConnectServer itself, usually after changing the server's
    // answers.
    if (connect) connected = dm.ConnectServer();
}

RowValues& ConnectedModule::storedRow(const std::string& key) {
    // Matches cell 0 (MB001) as text and returns a reference, so a test can rewrite a stored cell
    // directly, for example FLAG before a save.
    for (RowValues& row : server.providers->table("pvdMain").rows)
        if (row[0].toString() == key) return row;
    throw std::runtime_error("no stored row " + key);
}

// Cell 12 is FLAG; an unknown key throws from storedRow.
double ConnectedModule::storedFlag(const std::string& key) { return storedRow(key)[12].toDouble(); }

}  // namespace corvane::test
