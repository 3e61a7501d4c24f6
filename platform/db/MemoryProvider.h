#pragma once

// Providers held in memory, for tests and tools: each named provider
// serves one table (columns with key flags, rows with UTF-16 texts as on
// the wire). As on the application server, a query serves the rows it saw
// when it opened, whatever happens to the table meanwhile, and each
// connection (newSession()) has query cursors of its own over the same
// tables. A data request's where text may be empty, "All", "1=2", or
// equality terms joined by "and" (COLUMN='text' or COLUMN=number, a
// "table." prefix allowed); the order-by list names columns, each with an
// optional DESC. Applying a delta refuses rows as the application server
// does, with the same reconcile codes and contexts (ReconcileCode.h): a
// changed or deleted row is found by its key and must still hold the FLAG
// it was fetched with, so a change saved meanwhile becomes a reconcile
// error, never a lost update; errors beyond the limit stop the apply and
// nothing is stored.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/ProviderConnection.h"

namespace corvane::db {

class MemoryProvider : public ProviderConnection {
public:
    struct Table {
        std::vector<ColumnDef> columns;
        std::vector<RowValues> rows;
    };
    MemoryProvider();
    void addProvider(std::string name, Table table);
    Table& table(const std::string& provider);
    // Another connection to the same tables, with query cursors of its own
    // (as another session of the application server).
    std::shared_ptr<MemoryProvider> newSession() const;
    // How many packets this connection served (for tests of fetching on demand).
    int packetsServed() const { return packetsServed_; }

    Variant dataRequest(const std::string& provider, const Variant& request) override;
    DataPacket getRecords(const std::string& provider, int count, bool reset) override;
    ApplyResult applyUpdates(const std::string& provider, const Delta& delta, int maxErrors) override;

private:
    using Tables = std::map<std::string, Table>;
    // A provider's query on this connection.
    struct Query {
        std::u16string where;
        std::string orderBy;
        std::vector<RowValues> rows;  // what the query saw when it opened, in its order
        std::size_t next = 0;
        bool opened = false;
    };
    explicit MemoryProvider(std::shared_ptr<Tables> tables);
    Query& query(const std::string& provider);
    static void runQuery(const Table& table, Query& query);

    std::shared_ptr<Tables> tables_;
    std::map<std::string, Query> queries_;
    int packetsServed_ = 0;
};

}  // namespace corvane::db
