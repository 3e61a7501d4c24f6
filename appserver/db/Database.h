#pragma once

// The application server's view of a database: prepared statements with
// positional parameters and variant values, transactions, and the guard
// that client-supplied SQL must pass. SQLite implements it now; another
// engine implements the same two classes.
//
// Texts are UTF-8 in the database and UTF-16 in variants: value() returns
// text columns as UTF-16, bind() accepts UTF-16, GBK byte strings and
// numbers.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"

namespace corvane::appserver {

// A statement the guard refused or the engine could not run.
class ESqlError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
    const char* className() const override { return "ESqlError"; }
};

// A deadlock or serialization failure: the transaction was rolled back and
// may run again from its start.
class ESqlRetry : public ESqlError {
public:
    using ESqlError::ESqlError;
    const char* className() const override { return "ESqlRetry"; }
};

// The connection to the database server was lost; the next request
// connects again.
class ESqlConnectionLost : public ESqlError {
public:
    using ESqlError::ESqlError;
    const char* className() const override { return "ESqlConnectionLost"; }
};

enum class Engine { Sqlite, Postgres };

// The database is busy beyond the wait time, or a constraint failed: the
// statement did nothing.
class ESqlConstraint : public ESqlError {
public:
    using ESqlError::ESqlError;
    const char* className() const override { return "ESqlConstraint"; }
};

// What a statement may do. Internal statements are the server's own;
// client statements pass the guard: exactly one statement, no schema
// changes, no pragmas, no attached databases, only the functions of an
// allow-list, and only the tables the guard lists, each with the changes
// it allows. A listed view opens the tables it reads to the statement
// through that view only (the server's own views, as clients cannot make
// any).
enum class StatementUse { Internal, ClientRead, ClientWrite };

struct TableRights {
    bool read = false;
    bool insert = false;
    bool update = false;
    bool remove = false;
};

struct StatementGuard {
    StatementUse use = StatementUse::Internal;
    // Table (or view) name in upper case -> what the statement may do with it.
    std::map<std::string, TableRights> tables;

    void allowRead(std::string_view table);
    const TableRights* rightsOn(std::string_view table) const;
};

struct ColumnInfo {
    std::string name;          // as the statement names it
    std::string declaredType;  // e.g. VARCHAR(10), REAL; empty for expressions
    std::string originTable;   // table the column comes from; empty for expressions
    std::string originColumn;
};

class Statement {
public:
    virtual ~Statement() = default;
    virtual int parameterCount() const = 0;
    virtual void bind(int index, const Variant& value) = 0;  // index from 1
    // Runs to the next row; false when there is none (or for statements
    // without rows, once they ran).
    virtual bool step() = 0;
    virtual int columnCount() const = 0;
    virtual ColumnInfo column(int index) const = 0;  // index from 0
    virtual Variant value(int index) const = 0;      // null, int64, double or UTF-16
    // The current row's value without a variant (for streaming packets);
    // a text view stays valid until the next step.
    enum class ValueKind { Null, Integer, Float, Text, Blob };
    virtual ValueKind kind(int index) const = 0;
    virtual std::int64_t integerValue(int index) const = 0;
    virtual double floatValue(int index) const = 0;
    virtual std::string_view textValue(int index) const = 0;  // UTF-8
    virtual bool isNull(int index) const = 0;
    virtual void reset() = 0;  // keeps bindings
    // How many rows a cursor fetches at a time from a database server;
    // engines that read rows in place ignore it.
    virtual void setFetchSize(int /*rows*/) {}
};

class Database {
public:
    virtual ~Database() = default;
    virtual Engine engine() const = 0;
    // A connection to the same database for cursors that never write.
    virtual std::unique_ptr<Database> openReader() const = 0;
    // Connects again when the connection was lost (a database server
    // restarted); raises ESqlConnectionLost when that fails.
    virtual void reconnectIfLost() {}
    virtual std::unique_ptr<Statement> prepare(std::string_view sql, const StatementGuard& guard = {}) = 0;
    // Runs the server's own script (several statements, no parameters).
    virtual void executeScript(std::string_view sql) = 0;
    // Starts a write transaction (waits for other writers).
    virtual void beginWrite() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual void savepoint(std::string_view name) = 0;
    virtual void releaseSavepoint(std::string_view name) = 0;
    virtual void rollbackToSavepoint(std::string_view name) = 0;
    virtual bool inTransaction() const = 0;
    virtual std::int64_t changes() const = 0;
    virtual bool tableExists(std::string_view table) = 0;
    // The table's columns with their declared types, in order; empty when
    // the table does not exist. Read once per connection (clients cannot
    // change the schema); valid while the connection lives.
    virtual const std::vector<ColumnInfo>& tableColumns(std::string_view table) = 0;
};

// Opens (creating when missing) an SQLite database file. readOnly opens a
// connection for cursors that never write.
std::unique_ptr<Database> openSqlite(const std::string& path, bool readOnly = false);

// Connects to a PostgreSQL database. `conninfo` holds host, port, dbname
// and user (libpq's key=value form); the password comes apart from it (or
// from a libpq password file when empty) so that it never reaches a log or
// an error text. readOnly makes a connection for cursors.
std::unique_ptr<Database> openPostgres(const std::string& conninfo, const std::string& password, bool readOnly = false);
// Interrupts the statements running on every PostgreSQL connection.
void interruptPostgresStatements();

// Limits every statement of every connection keeps to: one step of a
// statement (reading or writing alike) runs at most `statementTime`, a
// text or blob value holds at most `valueBytes`, and the rows of a client
// read a database server answers as a whole (not through a cursor) take at
// most `resultBytes` of memory. Set once at start.
struct StatementLimits {
    std::chrono::milliseconds statementTime{std::chrono::seconds(20)};
    int valueBytes = 8 * 1024 * 1024;
    std::size_t resultBytes = 64u * 1024u * 1024u;
};
void setStatementLimits(const StatementLimits& limits);
const StatementLimits& statementLimits();
// Interrupts every running statement and refuses new ones (server stop);
// statements then fail with ESqlInterrupted.
void interruptAllStatements();

// True once interruptAllStatements ran.
bool statementsStopping();

// A statement stopped by its time limit or by the server's stop.
class ESqlInterrupted : public ESqlError {
public:
    using ESqlError::ESqlError;
    const char* className() const override { return "ESqlInterrupted"; }
};
// The error of a statement stopped: by the server's stop, or else by its time limit.
ESqlInterrupted statementStopped();

// The index of the named column (case ignored); -1 when there is none.
int columnIndex(const std::vector<ColumnInfo>& columns, std::string_view name);

// Runs a statement with the given parameters and collects all its rows.
std::vector<std::vector<Variant>> queryAll(Database& db, std::string_view sql, const std::vector<Variant>& params = {},
                                           const StatementGuard& guard = {});
// Runs a statement without rows; returns the number of rows changed.
std::int64_t execute(Database& db, std::string_view sql, const std::vector<Variant>& params = {},
                     const StatementGuard& guard = {});

// Commits on commit(), rolls back when left without it.
class WriteTransaction {
public:
    explicit WriteTransaction(Database& db) : db_(db) { db_.beginWrite(); }
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    void commit();

private:
    Database& db_;
    bool done_ = false;
};

}  // namespace corvane::appserver
