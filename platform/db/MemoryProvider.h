#pragma once

// Providers held in memory, for tests and tools: each named provider
// serves one table (columns with key flags, rows with UTF-16 texts as on
// the wire). A data request's where text may be empty, "All", "1=2", or
// equality terms joined by "and" (COLUMN='text' or COLUMN=number, a
// "table." prefix allowed); the order-by list names columns, each with an
// optional DESC. Applying a delta refuses rows as the application server
// does, with the same reconcile codes and contexts (ReconcileCode.h): a
// changed or deleted row is found by its key and must still hold the FLAG
// it was fetched with, so a change saved meanwhile becomes a reconcile
// error, never a lost update; errors beyond the limit stop the apply and
// nothing is stored.

#include <map>
#include <string>
#include <vector>

#include "platform/db/ProviderConnection.h"

namespace corvane {

class MemoryProvider : public ProviderConnection {
public:
    struct Table {
        std::vector<ColumnDef> columns;
        std::vector<RowValues> rows;
    };
    void addProvider(std::string name, Table table);
    Table& table(const std::string& provider);
    // How many packets were served (for tests of fetching on demand).
    int packetsServed() const { return packetsServed_; }

    Variant dataRequest(const std::string& provider, const Variant& request) override;
    DataPacket getRecords(const std::string& provider, int count, bool reset) override;
    ApplyResult applyUpdates(const std::string& provider, const Delta& delta, int maxErrors) override;

private:
    struct Entry {
        Table table;
        std::u16string where;
        std::string orderBy;
        std::vector<std::size_t> cursorRows;
        std::size_t cursor = 0;
        bool queried = false;
    };
    Entry& entry(const std::string& provider);
    void runQuery(Entry& entry);

    std::map<std::string, Entry> providers_;
    int packetsServed_ = 0;
};

}  // namespace corvane
