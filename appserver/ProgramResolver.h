#pragma once

// Stores the deltas of a program's own table, trusting nothing the client
// says beyond the values it changes:
// - each row needs the user's right for its kind: add for a new row; change
//   or delete for an existing one, decided (when the rights depend on the
//   creator) by the creator and group the row has in the database;
// - the server writes the audit stamps: COMPANY, CREATOR, USR_GROUP and
//   CREATE_DATE of a new row from the session, MODIFIER and MODI_DATE of a
//   changed one; the client's values for them are ignored;
// - FLAG becomes the stored value plus one (mod 1000), a new row's 1;
// - a change or deletion must carry the row's original FLAG, and a change
//   also matches the original values of the columns it changes, so neither
//   a missing FLAG nor FLAG wrapping from 999 to 0 lets an update overwrite
//   another user's.

#include <string>
#include <vector>

#include "appserver/TableResolver.h"

namespace corvane::appserver {

class ProgramResolver : public TableResolver {
public:
    using TableResolver::TableResolver;

protected:
    void beforeApply(const DeltaRow& row) override;
    void insertRow(const DeltaRow& row) override;
    void updateRow(const DeltaRow& row) override;

private:
    void checkRight(const DeltaRow& row);
    // Whether the table has the column (the connection knows its columns).
    bool tableHas(std::string_view column);
    // A column the server writes itself (audit stamps, FLAG).
    static bool serverStamped(std::string_view column);
};

}  // namespace corvane::appserver
