// The server's providers. A provider is one entry here: its name and how
// it is described for a session (see ProviderSpec).

#include "appserver/ProgramResolver.h"
#include "appserver/ProviderRegistry.h"
#include "appserver/ServerText.h"
#include "appserver/Session.h"

namespace corvane::appserver {

namespace {

// The main data set of the program the session logged in to.
ProviderSpec programMain(const Session& session) {
    const ProgramDefinition& program = session.program;
    return ProviderSpec{
        .table = program.mainTable,
        .keyFields = keyColumnNames(program.mainKey),
        .select = program.mainSelect,
        .rowLimit = true,
        .resolver = [](Session& s, const ProviderSpec& spec) { return std::make_unique<ProgramResolver>(s, spec); }};
}

// The colour filter reads the program's main rows, never writes them.
ProviderSpec programColors(const Session& session) {
    ProviderSpec spec = programMain(session);
    spec.readOnly = true;
    spec.rowLimit = false;
    return spec;
}

// The view of the schemes of the user and program LoadTable chose, and
// the one-row table of that choice it joins: temporary objects of the
// provider's own connection.
constexpr const char* kOwnSchemes = "CV_OWNSCHEMES";

bool prepareOwnSchemes(Database& db, const Session& session) {
    std::vector<Variant> owner{wide(session.schemeUser), wide(session.schemeProgram)};
    if (db.engine() == Engine::Postgres) {
        // The schema's view reads the choice from the connection's settings,
        // which client SQL cannot change.
        auto shown = queryAll(db,
                              "SELECT 1 WHERE current_setting('corvane.scheme_user', true) = ?1 "
                              "AND current_setting('corvane.scheme_program', true) = ?2",
                              owner);
        if (!shown.empty()) return false;
        queryAll(db,
                 "SELECT set_config('corvane.scheme_user', ?1, false), set_config('corvane.scheme_program', ?2, false)",
                 owner);
        return true;
    }
    db.executeScript(
        "CREATE TEMP TABLE IF NOT EXISTS CV_SCHEMEOWNER (USERID TEXT, PROGRAMME TEXT);"
        "CREATE TEMP VIEW IF NOT EXISTS CV_OWNSCHEMES AS SELECT S.* FROM main.CV_SCHEMES S "
        "JOIN temp.CV_SCHEMEOWNER K ON S.CREATOR = K.USERID AND S.PROGRAMME = K.PROGRAMME;");
    auto shown = queryAll(db, "SELECT 1 FROM temp.CV_SCHEMEOWNER WHERE USERID = ?1 AND PROGRAMME = ?2", owner);
    if (!shown.empty()) return false;
    execute(db, "DELETE FROM temp.CV_SCHEMEOWNER");
    execute(db, "INSERT INTO temp.CV_SCHEMEOWNER VALUES (?1, ?2)", owner);
    return true;
}

// The saved query conditions of the user and program LoadTable chose, by
// construction: the provider reads a view that holds those schemes only.
// Written through InsertConTable, DeleteConTable and ChangeConName only.
ProviderSpec savedConditions(const Session&) {
    return ProviderSpec{
        .table = "CV_SCHEMES",
        .keyFields = {"NCONDITION", "CREATOR", "PROGRAMME"},
        .select = std::string("SELECT NCONDITION, CREATOR, PROGRAMME, CREATE_DATE, VCONDITION, ActivePage FROM ") +
                  kOwnSchemes,
        .readOnly = true,
        .needsLogin = false,
        .privateViews = {kOwnSchemes},
        .prepareViews = prepareOwnSchemes,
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
