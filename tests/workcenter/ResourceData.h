#pragma once

// The resource master as the test programs' data modules declare it: the
// columns of provider pvdMain (MB001..MB007, the audit columns, the
// user-defined columns and the factory's name MB003C, each field named
// after its data set and column), their labels, and the checks the
// resource program makes: the number must be new, the factory must exist
// (its name is filled in), a capacity is never negative, and a new record
// proposes capacity 0 and the company's default factory.

namespace corvane::db {
class ClientDataSet;
}  // namespace corvane::db

namespace corvane::data {
class TdmRadical;
}

namespace corvane::test {

void addResourceFields(db::ClientDataSet& cds);
// Labels and the field checks of the resource program on cds.
void attachResourceChecks(data::TdmRadical& module, db::ClientDataSet& cds);
// The new record's proposals.
void proposeResourceDefaults(data::TdmRadical& module, db::ClientDataSet& cds);

}  // namespace corvane::test
