#pragma once

// What SQL text of a client may touch: the tables the session's program
// and the framework read, and of those the ones the program writes, each
// with the changes the user's rights allow (insert needs the add right,
// update and delete the change and delete rights; on a table whose rows
// carry their creator, rights that depend on the creator must cover every
// row, since a statement is not checked row by row). Data in the
// database: the program's own tables (CV_PROGRAMS) and CV_TABLEACCESS.

#include <string>
#include <string_view>

#include "appserver/db/Database.h"
#include "platform/core/ProgramRights.h"

namespace corvane::appserver {

struct ProgramAccess {
    std::string programId;  // empty: only the framework's tables, read only
    ProgramRights rights;
    StatementGuard read{StatementUse::ClientRead, {}};
    StatementGuard write{StatementUse::ClientWrite, {}};

    // The access of userId on programId (empty programId: the framework's
    // tables only). A user without a rights row for the program gets the
    // framework's tables only and no rights.
    static ProgramAccess load(Database& db, std::string_view programId, std::string_view userId);
};

}  // namespace corvane::appserver
