#pragma once

// A data-set provider: turns a data request [where, order by] into one
// read-only statement on top of its base SELECT, keeps the statement open
// as a cursor on a read connection of its own (so later packets continue
// where the last one stopped and never re-run the query), and resolves
// deltas into its table through a TableResolver. What it serves is its
// ProviderSpec.

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appserver/ProviderSpec.h"
#include "appserver/SqlDialect.h"
#include "appserver/db/Database.h"
#include "platform/core/DataPacket.h"
#include "platform/wire/PacketCodec.h"

namespace corvane::appserver {

class Session;

class Provider {
public:
    Provider(Session& session, ProviderSpec spec);
    ~Provider();

    // Request: [where (text), order by (text)]; "All" or empty = no condition.
    void dataRequest(const Variant& request);
    // Count -1 = all remaining rows; reset starts over with a fresh query.
    // The packet comes wire-encoded; rows tells how many it holds.
    std::string getRecords(int count, bool reset, std::size_t& rows);
    // Run between requests: after a packet of "all rows" that did not
    // reach the end, reads the next packet while the client decodes this
    // one. What it read (or the error it met) answers the next request.
    void prepareAhead();
    ApplyResult applyUpdates(const Delta& delta, int maxErrors);
    // Rows the current request selects (without the row limit).
    std::int64_t recordCount();
    void close();
    // Closes an open cursor unused for longer than maxIdle; the next
    // packet is then refused until the data set is opened again.
    void closeIfIdle(std::chrono::steady_clock::duration maxIdle);

private:
    std::string buildSelect(bool count) const;
    std::vector<Variant> parameters() const;
    StatementGuard guard() const;
    Database& readConnection();
    void open();
    // Encodes the cursor's rows into `packet` until it holds `count`
    // (-1: until it is full) or the rows end.
    void readRows(wire::PacketEncoder& packet, int count);
    std::string servePrepared(int count, std::size_t& rows);
    // The packet columns of the open cursor's statement.
    void describeColumns();

    Session& session_;
    ProviderSpec spec_;
    std::string where_;  // UTF-8
    std::vector<OrderItem> orderBy_;
    std::unique_ptr<Database> readDb_;
    std::unique_ptr<corvane::appserver::Statement> cursor_;
    std::vector<ColumnDef> columns_;
    std::string columnsSql_;                                  // the statement columns_ describe
    mutable std::pair<std::string, std::string> translated_;  // the last select, and as the engine runs it
    bool hasRow_ = false;
    bool exhausted_ = true;
    bool opened_ = false;
    bool idleClosed_ = false;
    bool readAhead_ = false;  // the last packet asks for the next one to be read ahead
    struct Prepared {
        std::unique_ptr<wire::PacketEncoder> packet;
        std::exception_ptr error;
    };
    std::optional<Prepared> prepared_;
    int fetchSize_ = 200;
    std::chrono::steady_clock::time_point lastUse_{};
};

}  // namespace corvane::appserver
