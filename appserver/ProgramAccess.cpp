/*
 * Builds a session's ProgramAccess from the database. A rights row for the user and program grants
 * the program's CV_PROGRAMS tables as writable. CV_TABLEACCESS then adds the tables listed for the
 * framework ('*') and for the program. Every granted table is readable through both guards; write
 * rights go only into the write guard.
 */
#include "appserver/ProgramAccess.h"

#include "appserver/ServerText.h"

namespace corvane::appserver {

namespace {

constexpr const char* kFramework = "*";

// On a table with a CREATOR column, update and delete need the every-row rights, since one
// statement may touch rows of other creators. Without that column the own-row rights suffice.
void grantWrite(ProgramAccess& access, Database& db, const std::string& table) {
    bool rowsHaveCreators = false;
    for (const ColumnInfo& c : db.tableColumns(table))
        if (upperAscii(c.name) == "CREATOR") rowsHaveCreators = true;
    using Owner = ProgramRights::RowOwner;
    const ProgramRights& r = access.rights;
    TableRights& t = access.write.tables[table];
    t.read = true;
    t.insert = r.mayAdd();
    t.update = rowsHaveCreators ? r.mayEditEveryRow() : r.mayEdit(Owner::Own);
    t.remove = rowsHaveCreators ? r.mayDeleteEveryRow() : r.mayDelete(Owner::Own);
}

void grant(ProgramAccess& access, Database& db, std::string table, bool writable) {
    // Names are trimmed and upper-cased, so an empty table column of CV_PROGRAMS grants nothing.
    table = upperAscii(trimmedCopy(table));
    if (table.empty()) return;
    access.read.allowRead(table);
    access.write.allowRead(table);
    if (writable) grantWrite(access, db, table);
}

}  // namespace

ProgramAccess ProgramAccess::load(Database& db, std::string_view programId, std::string_view userId) {
    ProgramAccess access;
    std::vector<std::vector<Variant>> rights;
    if (!programId.empty())
        rights = queryAll(db, "SELECT POWER_DATA FROM CV_RIGHTS WHERE USERID = ?1 AND PROGRAMME = ?2",
                          {wide(userId), wide(programId)});
    if (!rights.empty()) {
        access.programId = std::string(programId);
        access.rights = ProgramRights::decode(utf8Of(rights[0][0]));
        auto tables = queryAll(db, "SELECT M11_TABLE, D11_TABLE, H11_TABLE FROM CV_PROGRAMS WHERE PROGRAMME = ?1",
                               {wide(programId)});
        for (const auto& row : tables)
            for (const Variant& table : row) grant(access, db, utf8Of(table), true);
    }
    // Without a program both parameters are '*', so only the framework's rows match.
    auto listed =
        queryAll(db, "SELECT TABLENAME, ACCESS FROM CV_TABLEACCESS WHERE PROGRAMME IN (?1, ?2)",
                 {wide(kFramework), wide(access.programId.empty() ? std::string(kFramework) : access.programId)});
    for (const auto& row : listed) {
        // The framework writes its tables for a program only.
        bool writable = upperAscii(utf8Of(row[1])) == "W" && !access.programId.empty();
        std::string table = upperAscii(utf8Of(row[0]));
        // The server's own tables and the engine's are never client tables.
        if (table.rfind("CV_", 0) == 0 || table.rfind("SQLITE_", 0) == 0) continue;
        grant(access, db, table, writable);
    }
    return access;
}

}  // namespace corvane::appserver
