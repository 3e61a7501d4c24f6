// The server's providers. A provider is one entry here: its name and how
// it is described for a session (see ProviderSpec).

#include "appserver/ProviderRegistry.h"
#include "appserver/ServerText.h"
#include "appserver/Session.h"

namespace corvane::appserver {

namespace {

// The main data set of the program the session logged in to.
ProviderSpec programMain(const Session& session) {
    const ProgramDefinition& program = session.program;
    return ProviderSpec{.table = program.mainTable,
                        .keyFields = keyColumnNames(program.mainKey),
                        .select = program.mainSelect,
                        .rowLimit = true};
}

// The colour filter reads the program's main rows, never writes them.
ProviderSpec programColors(const Session& session) {
    ProviderSpec spec = programMain(session);
    spec.readOnly = true;
    spec.rowLimit = false;
    return spec;
}

// The saved query conditions of the user and program LoadTable chose;
// written through InsertConTable, DeleteConTable and ChangeConName only.
ProviderSpec savedConditions(const Session&) {
    return ProviderSpec{
        .table = "CV_SCHEMES",
        .keyFields = {"NCONDITION", "CREATOR", "PROGRAMME"},
        .select = "SELECT NCONDITION, CREATOR, PROGRAMME, CREATE_DATE, VCONDITION, ActivePage FROM CV_SCHEMES "
                  "WHERE CREATOR = ?1 AND PROGRAMME = ?2",
        .readOnly = true,
        .needsLogin = false,
        .serverTables = {"CV_SCHEMES"},
        .parameters = [](const Session& s) { return std::vector<Variant>{wide(s.schemeUser), wide(s.schemeProgram)}; },
    };
}

ProviderRegistry makeStandard() {
    ProviderRegistry registry;
    registry.add("pvdMain", programMain);
    registry.add("pvdConSave", savedConditions);
    registry.add("pvdColor", programColors);
    return registry;
}

}  // namespace

const ProviderRegistry& ProviderRegistry::standard() {
    static const ProviderRegistry registry = makeStandard();
    return registry;
}

}  // namespace corvane::appserver
