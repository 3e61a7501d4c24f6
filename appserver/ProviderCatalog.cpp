// The server's providers. A provider is one entry here: its name and how
// it is described for a session (see ProviderSpec).

#include "appserver/ProviderRegistry.h"
#include "appserver/ServerText.h"
#include "appserver/Session.h"

namespace corvane::appserver {

namespace {

// "MPSMB.MB001, MB002" -> {"MB001", "MB002"}.
std::vector<std::string> keyFieldsOf(std::string_view list) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t comma = list.find(',', start);
        std::string field = trimmedCopy(list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        std::size_t dot = field.rfind('.');
        if (dot != std::string::npos) field = field.substr(dot + 1);
        if (!field.empty()) fields.push_back(field);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return fields;
}

// The main data set of the program the session logged in to.
ProviderSpec programMain(const Session& session) {
    const ProgramDefinition& program = session.program;
    return ProviderSpec{.table = program.mainTable,
                        .keyFields = keyFieldsOf(program.mainKey),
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
