#pragma once

// The columns of the resource master (provider pvdMain) as the test
// programs declare them: MB001..MB007, the audit columns, the
// user-defined columns and the factory's name MB003C, each field named
// after its data set and column.

namespace corvane {
class ClientDataSet;
}

namespace corvane::test {

void addResourceFields(ClientDataSet& cds);

}  // namespace corvane::test
