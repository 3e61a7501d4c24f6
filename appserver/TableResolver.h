#pragma once

// Stores a delta in a provider's table: every row of one apply in one
// transaction, each row inside a savepoint of its own, so a refused row
// leaves nothing behind and the others go on. Each row passes the steps
// beforeApply and then insertRow, updateRow or deleteRow by its kind; a
// step refuses the row by throwing RowRefused, which becomes the row's
// reconcile error. UPDATE and DELETE find the row by its key and its
// original FLAG, so a row another user saved meanwhile is refused, never
// overwritten. Only columns of the table are written; joined and computed
// columns (MB003C) never reach a statement.

#include <optional>
#include <string>
#include <vector>

#include "appserver/ProviderSpec.h"
#include "platform/core/DataPacket.h"
#include "platform/core/ReconcileCode.h"

namespace corvane::appserver {

class Session;

// One row refused by a step: its reconcile error's code and text.
struct RowRefused {
    ReconcileCode code;
    std::u16string message;
};

class TableResolver {
public:
    TableResolver(Session& session, const ProviderSpec& spec);
    virtual ~TableResolver();
    TableResolver(const TableResolver&) = delete;
    TableResolver& operator=(const TableResolver&) = delete;

    // Errors beyond maxErrors (-1: any number) roll the whole delta back.
    // A delta the table cannot take (unknown table, no key column, a
    // column name that is not a name) raises EOleError.
    ApplyResult apply(const Delta& delta, int maxErrors);

protected:
    // The steps of one row, each inside the row's savepoint.
    virtual void beforeApply(const DeltaRow& row);
    virtual void insertRow(const DeltaRow& row);
    virtual void updateRow(const DeltaRow& row);
    virtual void deleteRow(const DeltaRow& row);

    Session& session() { return session_; }
    const ProviderSpec& spec() const { return spec_; }
    const std::vector<ColumnDef>& columns() const { return delta_->columns; }
    // Whether the delta's column is one of the table's (and so written).
    bool inTable(std::size_t column) const { return tableColumn_[column] >= 0; }
    // The delta column of FLAG, -1 when the delta or the table has none.
    int flagColumn() const { return flagColumn_; }

    // A WHERE text with its parameters.
    struct Condition {
        std::string sql;
        std::vector<Variant> params;
    };
    std::string quoted(std::size_t column) const;
    // Whether the row changes the column (by its change flags, or by its
    // values when it carries none).
    static bool columnChanged(const DeltaRow& row, std::size_t column);
    // The row's key as it was fetched (current: as it is now, for a new row).
    Condition keyCondition(const DeltaRow& row, bool current = false) const;
    // The key and, when the delta carries it, the original FLAG.
    Condition originalRowCondition(const DeltaRow& row) const;
    // Tells a row deleted meanwhile from one changed meanwhile.
    [[noreturn]] void refuseAsSavedMeanwhile(const DeltaRow& row);

private:
    void mapColumns(const Delta& delta);
    // With isolated, the row runs in a savepoint of its own, undone when
    // refused; without (no error allowed), a refusal undoes the whole apply.
    std::optional<RowRefused> attempt(const DeltaRow& row, bool isolated);
    // One run of the whole apply in one transaction, rows in key order.
    ApplyResult applyOnce(const Delta& delta, const std::vector<std::size_t>& order, int maxErrors);
    std::vector<std::size_t> rowsInKeyOrder(const Delta& delta) const;
    bool changesAKey(const Delta& delta) const;
    void applyRow(const DeltaRow& row);
    ReconcileError errorOf(std::size_t index, const DeltaRow& row, RowRefused refusal) const;

    Session& session_;
    const ProviderSpec& spec_;
    const Delta* delta_ = nullptr;
    std::vector<int> tableColumn_;  // per delta column: its place in the table, -1 = none
    std::vector<int> keyColumns_;   // delta columns of the key
    int flagColumn_ = -1;           // delta column of FLAG, -1 = none
};

}  // namespace corvane::appserver
