// The PostgreSQL implementation of the database interface, on libpq. One
// object is one connection, used by one thread at a time.
//
// Statements run through the extended protocol (one statement each, values
// as parameters). Client statements run under the roles the schema set-up
// makes (corvane_reader, corvane_writer) inside a transaction of their own,
// read-only for reads, after the lexical checks of PgClientGuard. On a
// reader connection (openReader) a client SELECT is a server-side cursor in
// the connection's read-only transaction: it fetches rows packet by packet
// and the transaction ends when its last cursor closes. The steps of one
// exchange go out together in pipeline mode, so opening a cursor and
// fetching its first rows costs one round trip.

#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "appserver/Log.h"
#include "appserver/Schema.h"
#include "appserver/SqlDialect.h"
#include "appserver/SqlTokenizer.h"
#include "appserver/db/Database.h"
#include "appserver/db/DatabaseLocation.h"
#include "appserver/db/PgClientGuard.h"
#include "platform/core/AsciiText.h"
#include "platform/core/CodePage.h"

namespace corvane::appserver {

namespace {

constexpr const char* kReaderRole = "corvane_reader";
constexpr const char* kWriterRole = "corvane_writer";

// Type OIDs of pg_type the values are read by.
constexpr Oid kBoolOid = 16, kByteaOid = 17, kInt8Oid = 20, kInt2Oid = 21, kInt4Oid = 23, kOidOid = 26,
              kFloat4Oid = 700, kFloat8Oid = 701, kNumericOid = 1700;

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Cancel handles of every open connection, so that a server stop (from a
// signal handler) interrupts what runs: a fixed table of atomic slots.
constexpr std::size_t kCancelSlots = 4096;
std::atomic<PGcancel*> gCancels[kCancelSlots];

// The slot of the connection's cancel handle; -1 (the handle freed) when
// every slot is taken: that connection then runs until its time limit.
int registerCancel(PGcancel* cancel) {
    if (!cancel) return -1;
    for (std::size_t i = 0; i < kCancelSlots; ++i) {
        PGcancel* expected = nullptr;
        if (gCancels[i].compare_exchange_strong(expected, cancel)) return static_cast<int>(i);
    }
    PQfreeCancel(cancel);
    return -1;
}

std::string firstLine(const char* text) {
    std::string s = text ? text : "";
    std::size_t end = s.find('\n');
    return trimmedCopy(end == std::string::npos ? s : s.substr(0, end));
}

// The declared type in the schema's words (as SQLite reports it).
std::string declaredTypeOf(std::string pgType) {
    pgType = lowerAscii(pgType);
    auto size = [&]() {
        std::size_t open = pgType.find('(');
        return open == std::string::npos ? std::string() : pgType.substr(open);
    };
    if (pgType.rfind("character varying", 0) == 0) return "VARCHAR" + size();
    if (pgType.rfind("character", 0) == 0) return "CHAR" + size();
    if (pgType == "double precision" || pgType == "real" || pgType.rfind("numeric", 0) == 0) return "REAL";
    if (pgType == "integer" || pgType == "bigint" || pgType == "smallint") return "INTEGER";
    return upperAscii(pgType);
}

using Params = std::vector<std::optional<std::string>>;

std::string numberText(double v) {
    char buffer[64];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

std::optional<std::string> parameterText(const Variant& value) {
    const Variant& v = value.deref();
    switch (v.type()) {
        case VarType::Empty:
        case VarType::Null:
            return std::nullopt;
        case VarType::Integer:
            return std::to_string(v.toInt());
        case VarType::Float:
            return numberText(v.toDouble());
        case VarType::Boolean:
            return std::string(v.toBool() ? "1" : "0");
        case VarType::Date:
            return numberText(v.toDate().days);
        case VarType::String:
            return gbkToUtf8(v.asString());
        case VarType::WideString:
            return utf16ToUtf8(v.asWide());
        default:
            throw ESqlError(std::string("a ") + varTypeName(v.type()) + " cannot be a statement parameter");
    }
}

class PgDatabase;

// One step of a pipeline: what to send, and whether its answer is kept.
struct PipelineStep {
    enum class Kind { Query, Prepare, Describe, ExecutePrepared } kind;
    std::string text;  // SQL, or the prepared statement's name
    const Params* params = nullptr;
    std::string prepareSql{};  // Prepare: the statement's SQL (text holds the name)
};

// Rows of one PGresult read by the Statement interface.
class ResultRows {
public:
    void take(Result r) {
        result_ = std::move(r);
        row_ = -1;
    }
    void clear() {
        result_.reset();
        row_ = -1;
    }
    bool has() const { return result_ != nullptr; }
    PGresult* get() const { return result_.get(); }
    bool next() { return result_ && ++row_ < PQntuples(result_.get()); }
    int rows() const { return result_ ? PQntuples(result_.get()) : 0; }

    Statement::ValueKind kind(int i) const {
        if (PQgetisnull(result_.get(), row_, i)) return Statement::ValueKind::Null;
        switch (PQftype(result_.get(), i)) {
            case kBoolOid:
            case kInt2Oid:
            case kInt4Oid:
            case kInt8Oid:
            case kOidOid:
                return Statement::ValueKind::Integer;
            case kFloat4Oid:
            case kFloat8Oid:
            case kNumericOid:
                return Statement::ValueKind::Float;
            case kByteaOid:
                return Statement::ValueKind::Blob;
            default:
                return Statement::ValueKind::Text;
        }
    }
    std::string_view text(int i) const {
        return std::string_view(PQgetvalue(result_.get(), row_, i),
                                static_cast<std::size_t>(PQgetlength(result_.get(), row_, i)));
    }
    std::int64_t integer(int i) const {
        std::string_view t = text(i);
        if (t == "t") return 1;
        if (t == "f") return 0;
        std::int64_t v = 0;
        std::from_chars(t.data(), t.data() + t.size(), v);
        return v;
    }
    double floating(int i) const {
        std::string_view t = text(i);
        double v = 0;
        std::from_chars(t.data(), t.data() + t.size(), v);
        return v;
    }
    Variant value(int i) const {
        switch (kind(i)) {
            case Statement::ValueKind::Null:
                return Variant::null();
            case Statement::ValueKind::Integer:
                return Variant(static_cast<long long>(integer(i)));
            case Statement::ValueKind::Float:
                return Variant(floating(i));
            case Statement::ValueKind::Blob: {
                std::size_t n = 0;
                unsigned char* bytes =
                    PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(result_.get(), row_, i)), &n);
                std::string b(reinterpret_cast<const char*>(bytes), n);
                PQfreemem(bytes);
                return Variant(std::move(b));
            }
            case Statement::ValueKind::Text:
                return Variant(utf8ToUtf16(text(i)));
        }
        return Variant::null();
    }

private:
    Result result_;
    int row_ = -1;
};

// Takes the answer of a command sent ahead for it.
class AheadReader {
public:
    virtual void receiveAhead(Result answer) = 0;

protected:
    ~AheadReader() = default;
};

class PgDatabase final : public Database {
public:
    PgDatabase(std::string conninfo, std::string password, bool readOnly)
        : conninfo_(std::move(conninfo)), password_(std::move(password)), readOnly_(readOnly) {
        connect();
    }
    ~PgDatabase() override {
        unregisterCancel();
        if (conn_) PQfinish(conn_);
    }

    Engine engine() const override { return Engine::Postgres; }
    std::unique_ptr<Database> openReader() const override {
        return std::make_unique<PgDatabase>(conninfo_, password_, true);
    }

    void reconnectIfLost() override {
        if (conn_ && PQstatus(conn_) == CONNECTION_OK) return;
        unregisterCancel();
        if (conn_) PQfinish(conn_);
        conn_ = nullptr;
        resetConnectionState();
        connect();
    }

    std::unique_ptr<Statement> prepare(std::string_view sql, const StatementGuard& guard) override;
    void executeScript(std::string_view sql) override {
        int params = 0;
        Result r(PQexec(live(), toPostgres(sql, params).c_str()));
        check(r.get());
    }
    void beginWrite() override { run("BEGIN ISOLATION LEVEL READ COMMITTED"); }
    void commit() override {
        Result r(PQexec(live(), "COMMIT"));
        check(r.get());
        // A transaction an error ended answers COMMIT with ROLLBACK.
        if (std::strcmp(PQcmdStatus(r.get()), "ROLLBACK") == 0)
            throw ESqlError("the transaction failed and was rolled back");
    }
    void rollback() override {
        if (conn_ && PQstatus(conn_) == CONNECTION_OK) collectSentAhead();
        if (conn_ && PQtransactionStatus(conn_) != PQTRANS_IDLE && PQtransactionStatus(conn_) != PQTRANS_UNKNOWN)
            Result(PQexec(conn_, "ROLLBACK"));
    }
    void savepoint(std::string_view name) override { run("SAVEPOINT " + std::string(name)); }
    void releaseSavepoint(std::string_view name) override { run("RELEASE SAVEPOINT " + std::string(name)); }
    void rollbackToSavepoint(std::string_view name) override {
        run("ROLLBACK TO SAVEPOINT " + std::string(name));
        run("RELEASE SAVEPOINT " + std::string(name));
    }
    bool inTransaction() const override {
        if (conn_ && PQstatus(conn_) == CONNECTION_OK) collectSentAhead();
        PGTransactionStatusType s = conn_ ? PQtransactionStatus(conn_) : PQTRANS_UNKNOWN;
        return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
    }
    std::int64_t changes() const override { return changes_; }
    bool tableExists(std::string_view table) override { return isRelation(upperAscii(table)); }
    const std::vector<ColumnInfo>& tableColumns(std::string_view table) override;

    // For statements and cursors.
    PGconn* live() {
        if (statementsStopping()) throw statementStopped();
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) throw lost();
        collectSentAhead();
        return conn_;
    }
    // Sends a command whose answer nobody awaits (closing a cursor): the
    // database runs it at once, and its answer is collected before the
    // connection's next command.
    void sendAhead(const std::string& sql) {
        PGconn* c = live();
        sentAhead_ = PQsendQuery(c, sql.c_str()) == 1;
    }
    // Sends a command whose answer `reader` takes later (a cursor's next
    // FETCH, so the database reads on while this server encodes): the
    // answer goes to the reader when the connection's next command, or the
    // reader itself, collects it. Never throws: without it the reader asks
    // again the usual way.
    void readAhead(const std::string& sql, AheadReader* reader) {
        if (statementsStopping() || !conn_ || PQstatus(conn_) != CONNECTION_OK) return;
        collectSentAhead();
        sentAhead_ = PQsendQuery(conn_, sql.c_str()) == 1;
        if (sentAhead_) aheadReader_ = reader;
    }
    // A reader that goes away leaves its answer to be collected and dropped.
    void forgetAhead(const AheadReader* reader) {
        if (aheadReader_ == reader) aheadReader_ = nullptr;
    }
    void check(const PGresult* r);
    ESqlError lost() const {
        return ESqlConnectionLost("the connection to the database " + where_ +
                                  " was lost; the next request connects again");
    }
    std::vector<Result> pipeline(const std::vector<PipelineStep>& steps);
    void noteChanges(const PGresult* r) {
        const char* n = PQcmdTuples(const_cast<PGresult*>(r));
        changes_ = n && *n ? std::atoll(n) : 0;
    }
    bool readOnly() const { return readOnly_; }
    bool isRelation(const std::string& upperName);
    ColumnInfo describeColumn(const PGresult* r, int i, const std::vector<SqlToken>& words);
    std::string cachedName(const std::string& sql, bool& known);

    // The reader connection's transaction holding the cursors.
    int openCursors = 0;
    std::uint64_t cursorGeneration = 1;  // grows when an error ended the read transaction
    int nextCursor = 1;
    void endReadTransactionAfterError() {
        collectSentAhead();
        Result(PQexec(conn_, "ROLLBACK"));
        openCursors = 0;
        ++cursorGeneration;
    }

private:
    // A command sent ahead that failed (a cursor's CLOSE) left its read
    // transaction aborted: it ends here, as after any failed query, so the
    // next command does not run into "current transaction is aborted".
    void collectSentAhead() const {
        if (!sentAhead_) return;
        sentAhead_ = false;
        AheadReader* reader = std::exchange(aheadReader_, nullptr);
        Result answer;
        bool failed = false;
        while (PGresult* r = PQgetResult(conn_)) {
            failed = failed || PQresultStatus(r) == PGRES_FATAL_ERROR;
            if (reader && !answer) answer.reset(r);
            else PQclear(r);
        }
        // The reader hears of its answer (even a failed one) before the
        // failure ends its transaction.
        if (reader) reader->receiveAhead(std::move(answer));
        if (failed && PQtransactionStatus(conn_) == PQTRANS_INERROR)
            const_cast<PgDatabase*>(this)->endReadTransactionAfterError();
    }
    void connect();
    void resetConnectionState() {
        sentAhead_ = false;
        aheadReader_ = nullptr;
        statementNames_.clear();
        openCursors = 0;
        ++cursorGeneration;
    }
    void unregisterCancel() {
        if (cancelSlot_ >= 0) {
            PGcancel* c = gCancels[cancelSlot_].exchange(nullptr);
            if (c) PQfreeCancel(c);
            cancelSlot_ = -1;
        }
    }
    void run(const std::string& sql) {
        Result r(PQexec(live(), sql.c_str()));
        check(r.get());
    }
    struct Relation {
        std::string name;
        std::vector<ColumnInfo> columns;      // in the table's order
        std::map<int, std::size_t> byNumber;  // attribute number -> index in columns
    };
    const Relation& relation(Oid oid);

    std::string conninfo_, password_;
    bool readOnly_;
    PGconn* conn_ = nullptr;
    int cancelSlot_ = -1;
    std::string where_;
    std::int64_t changes_ = 0;
    mutable bool sentAhead_ = false;              // a command's answer is still to be collected
    mutable AheadReader* aheadReader_ = nullptr;  // who takes that answer, if anyone
    std::map<std::string, std::string> statementNames_;
    int nextStatement_ = 1;
    std::optional<std::set<std::string>> relations_;
    std::map<Oid, Relation> relationsByOid_;
    std::map<std::string, Oid> relationOids_;  // upper-case table name -> its relation
};

void PgDatabase::connect() {
    char* parseError = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo_.c_str(), &parseError);
    if (!options) {
        std::string why = parseError ? firstLine(parseError) : "out of memory";
        PQfreemem(parseError);
        throw ESqlError("invalid PostgreSQL connection settings: " + why);
    }
    std::vector<const char*> keys, values;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val || std::strcmp(o->keyword, "password") == 0) continue;  // never from the command line
        keys.push_back(o->keyword);
        values.push_back(o->val);
    }
    const char* fixed[][2] = {
        {"client_encoding", "UTF8"}, {"application_name", "corvane-appserver"}, {"connect_timeout", "10"}};
    for (auto& kv : fixed) {
        keys.push_back(kv[0]);
        values.push_back(kv[1]);
    }
    if (!password_.empty()) {
        keys.push_back("password");
        values.push_back(password_.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    where_ = postgresWhere(conninfo_);
    conn_ = PQconnectdbParams(keys.data(), values.data(), 0);
    PQconninfoFree(options);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
        if (conn_) PQfinish(conn_);
        conn_ = nullptr;
        // The reason without the user name or anything libpq adds.
        std::string reason = firstLine(message.c_str());
        if (std::size_t at = reason.find("failed: "); at != std::string::npos) reason = reason.substr(at + 8);
        if (reason.find("password") != std::string::npos || reason.find("authentication") != std::string::npos)
            reason = "the user name or password was refused";
        if (std::size_t at = reason.find("FATAL:"); at != std::string::npos)
            reason = trimmedCopy(reason.substr(at + 6));
        throw ESqlConnectionLost("cannot connect to the database " + where_ + ": " + reason);
    }
    // Warnings (a right the server's user could not take away) go to the log,
    // not to a standard error nobody reads.
    PQsetNoticeProcessor(
        conn_, [](void*, const char* message) { Log::write("PostgreSQL: " + firstLine(message)); }, nullptr);
    cancelSlot_ = registerCancel(PQgetCancel(conn_));
    const auto limit = statementLimits().statementTime;
    run("SET statement_timeout = " + std::to_string(limit.count()) +
        "; SET standard_conforming_strings = on; SET client_min_messages = warning; SET search_path = public");
}

void PgDatabase::check(const PGresult* r) {
    ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY ||
        status == PGRES_PIPELINE_SYNC)
        return;
    if (!r || PQstatus(conn_) != CONNECTION_OK) throw lost();
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    std::string code = state ? state : "";
    std::string message = firstLine(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
    if (message.empty()) message = firstLine(PQresultErrorMessage(r));
    if (code == "57014") {
        throw statementStopped();
    }
    if (code == "40001" || code == "40P01") throw ESqlRetry(message);
    if (code.rfind("23", 0) == 0) throw ESqlConstraint(message);
    if (code == "25006") throw ESqlError("only reading statements are allowed here");
    if (code.rfind("08", 0) == 0 || code.rfind("57P", 0) == 0) throw lost();
    throw ESqlError(message);
}

std::vector<Result> PgDatabase::pipeline(const std::vector<PipelineStep>& steps) {
    PGconn* c = live();
    if (!PQenterPipelineMode(c)) throw ESqlError("cannot send to the database: " + firstLine(PQerrorMessage(c)));
    bool sent = true;
    for (const PipelineStep& s : steps) {
        std::vector<const char*> values;
        if (s.params) {
            values.reserve(s.params->size());
            for (const auto& p : *s.params) values.push_back(p ? p->c_str() : nullptr);
        }
        const int n = static_cast<int>(values.size());
        switch (s.kind) {
            case PipelineStep::Kind::Query:
                sent = sent && PQsendQueryParams(c, s.text.c_str(), n, nullptr, values.data(), nullptr, nullptr, 0);
                break;
            case PipelineStep::Kind::Prepare:
                sent = sent && PQsendPrepare(c, s.text.c_str(), s.prepareSql.c_str(), 0, nullptr);
                break;
            case PipelineStep::Kind::Describe:
                sent = sent && PQsendDescribePrepared(c, s.text.c_str());
                break;
            case PipelineStep::Kind::ExecutePrepared:
                sent = sent && PQsendQueryPrepared(c, s.text.c_str(), n, values.data(), nullptr, nullptr, 0);
                break;
        }
    }
    sent = sent && PQpipelineSync(c);
    std::vector<Result> results;
    for (std::size_t i = 0; i < steps.size() && sent; ++i) {
        Result kept;
        while (PGresult* r = PQgetResult(c)) {
            Result owned(r);
            if (!kept) kept = std::move(owned);
        }
        if (!kept) {
            sent = false;
            break;
        }
        results.push_back(std::move(kept));
    }
    // The sync's own result, then pipeline mode ends.
    if (sent) {
        while (PGresult* r = PQgetResult(c)) {
            Result owned(r);
            if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) break;
        }
    }
    PQexitPipelineMode(c);
    if (!sent) throw lost();
    for (const Result& r : results)
        if (PQresultStatus(r.get()) == PGRES_FATAL_ERROR) check(r.get());
    return results;
}

bool PgDatabase::isRelation(const std::string& upperName) {
    if (!relations_) {
        relations_.emplace();
        Result r(PQexec(live(),
                        "SELECT upper(relname) FROM pg_class WHERE relkind IN ('r', 'v', 'm', 'p', 'f') "
                        "AND relnamespace = 'public'::regnamespace"));
        check(r.get());
        for (int i = 0; i < PQntuples(r.get()); ++i) relations_->insert(PQgetvalue(r.get(), i, 0));
    }
    return relations_->count(upperName) > 0;
}

const PgDatabase::Relation& PgDatabase::relation(Oid oid) {
    auto known = relationsByOid_.find(oid);
    if (known != relationsByOid_.end()) return known->second;
    Relation rel;
    std::string oidText = std::to_string(oid);
    Params params{oidText};
    std::vector<PipelineStep> steps{{PipelineStep::Kind::Query,
                                     "SELECT c.relname, a.attnum, a.attname, format_type(a.atttypid, a.atttypmod) "
                                     "FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid "
                                     "WHERE c.oid = $1::oid AND a.attnum > 0 AND NOT a.attisdropped "
                                     "ORDER BY a.attnum",
                                     &params}};
    auto results = pipeline(steps);
    PGresult* r = results[0].get();
    for (int i = 0; i < PQntuples(r); ++i) {
        rel.name = schemaSpelling(PQgetvalue(r, i, 0));
        ColumnInfo c;
        c.name = schemaSpelling(PQgetvalue(r, i, 2));
        c.declaredType = declaredTypeOf(PQgetvalue(r, i, 3));
        c.originTable = rel.name;
        c.originColumn = c.name;
        rel.byNumber[std::atoi(PQgetvalue(r, i, 1))] = rel.columns.size();
        rel.columns.push_back(std::move(c));
    }
    return relationsByOid_[oid] = std::move(rel);
}

ColumnInfo PgDatabase::describeColumn(const PGresult* r, int i, const std::vector<SqlToken>& words) {
    ColumnInfo c;
    std::string name = PQfname(const_cast<PGresult*>(r), i);
    // A name the statement spells itself (an alias) keeps that spelling.
    auto spelled = std::find_if(words.begin(), words.end(), [&](const SqlToken& t) {
        return t.kind == SqlToken::Kind::Word && equalsIgnoringAsciiCase(t.text, name);
    });
    c.name = spelled != words.end() ? spelled->text : schemaSpelling(name);
    Oid table = PQftable(const_cast<PGresult*>(r), i);
    int column = PQftablecol(const_cast<PGresult*>(r), i);
    if (table != InvalidOid && column > 0) {
        const Relation& rel = relation(table);
        auto it = rel.byNumber.find(column);
        if (it != rel.byNumber.end()) {
            const ColumnInfo& origin = rel.columns[it->second];
            c.declaredType = origin.declaredType;
            c.originTable = origin.originTable;
            c.originColumn = origin.originColumn;
        }
    }
    return c;
}

const std::vector<ColumnInfo>& PgDatabase::tableColumns(std::string_view table) {
    static const std::vector<ColumnInfo> none;  // the table may come later
    std::string key = upperAscii(table);
    auto known = relationOids_.find(key);
    if (known != relationOids_.end()) return relation(known->second).columns;
    if (!isIdentifier(table) || !isRelation(key)) return none;
    Params params{lowerAscii(table)};
    auto results = pipeline({{PipelineStep::Kind::Query, "SELECT to_regclass($1)::oid", &params}});
    PGresult* r = results[0].get();
    if (PQntuples(r) != 1 || PQgetisnull(r, 0, 0)) return none;
    const Oid oid = static_cast<Oid>(std::strtoul(PQgetvalue(r, 0, 0), nullptr, 10));
    const Relation& rel = relation(oid);
    if (rel.columns.empty()) return none;
    relationOids_[key] = oid;
    return rel.columns;
}

std::string PgDatabase::cachedName(const std::string& sql, bool& known) {
    auto it = statementNames_.find(sql);
    known = it != statementNames_.end();
    if (known) return it->second;
    if (statementNames_.size() >= 256) return {};
    std::string name = "s" + std::to_string(nextStatement_++);
    statementNames_[sql] = name;
    return name;
}

// What both kinds of statement share: the SQL, its parameters as texts,
// and the rows of the last result read through the Statement interface.
class PgRowsStatement : public Statement {
public:
    PgRowsStatement(PgDatabase& db, std::string sql, int parameters, std::vector<SqlToken> words)
        : db_(db), sql_(std::move(sql)), words_(std::move(words)), params_(static_cast<std::size_t>(parameters)) {}

    int parameterCount() const override { return static_cast<int>(params_.size()); }
    void bind(int index, const Variant& value) override {
        if (index < 1 || index > parameterCount()) throw ESqlError("parameter index out of range");
        std::optional<std::string> text = parameterText(value);
        // The same bound SQLite keeps on every value.
        const auto limit = static_cast<std::size_t>(statementLimits().valueBytes);
        if (text && text->size() > limit)
            throw ESqlError("a value is larger than the limit of " + std::to_string(limit) + " bytes");
        params_[static_cast<std::size_t>(index - 1)] = std::move(text);
    }
    Variant value(int i) const override { return rows_.value(i); }
    ValueKind kind(int i) const override { return rows_.kind(i); }
    std::int64_t integerValue(int i) const override { return rows_.integer(i); }
    double floatValue(int i) const override { return rows_.floating(i); }
    std::string_view textValue(int i) const override { return rows_.text(i); }
    bool isNull(int i) const override { return rows_.kind(i) == ValueKind::Null; }

protected:
    PgDatabase& db_;
    std::string sql_;
    std::vector<SqlToken> words_;
    Params params_;
    ResultRows rows_;
};

// A statement run as a whole: its rows come back in one result.
class PgStatement : public PgRowsStatement {
public:
    PgStatement(PgDatabase& db, std::string sql, int parameters, StatementUse use, std::vector<SqlToken> words)
        : PgRowsStatement(db, std::move(sql), parameters, std::move(words)), use_(use) {}

    bool step() override {
        if (!executed_) {
            execute();
            executed_ = true;
        }
        while (!rows_.next()) {
            if (nextChunk_ >= chunks_.size()) return false;
            rows_.take(std::move(chunks_[nextChunk_++]));
        }
        return true;
    }
    int columnCount() const override {
        describe();
        return PQnfields(described());
    }
    ColumnInfo column(int index) const override {
        describe();
        return db_.describeColumn(described(), index, words_);
    }
    void reset() override {
        executed_ = false;
        rows_.clear();
        chunks_.clear();
        nextChunk_ = 0;
    }

private:
    // A client read runs as a cursor fetched this many rows at a time, so
    // that a result past the limit is refused before it is all in memory.
    static constexpr int kClientReadChunk = 1000;
    static std::string fetchClientRead() { return "FETCH " + std::to_string(kClientReadChunk) + " FROM client_read"; }

    const PGresult* described() const { return rows_.has() ? rows_.get() : description_.get(); }
    void describe() const {
        if (rows_.has() || description_) return;
        auto results =
            db_.pipeline({{PipelineStep::Kind::Prepare, "", nullptr, sql_}, {PipelineStep::Kind::Describe, ""}});
        description_ = std::move(results[1]);
    }
    void execute() {
        using K = PipelineStep::Kind;
        std::vector<PipelineStep> steps;
        std::size_t main = 0;
        if (use_ == StatementUse::Internal) {
            bool known = false;
            std::string name = db_.cachedName(sql_, known);
            if (name.empty()) {
                steps.push_back({K::Query, sql_, &params_});
            } else {
                if (!known) steps.push_back({K::Prepare, name, nullptr, sql_});
                main = steps.size();
                steps.push_back({K::ExecutePrepared, name, &params_});
            }
        } else if (use_ == StatementUse::ClientRead) {
            executeClientRead();
            return;
        } else {
            // Client SQL: under its role, in a transaction of its own
            // unless one is open.
            const bool own = !db_.inTransaction();
            if (own) steps.push_back({K::Query, "BEGIN"});
            steps.push_back({K::Query, std::string("SET LOCAL ROLE ") + kWriterRole});
            main = steps.size();
            steps.push_back({K::Query, sql_, &params_});
            steps.push_back({K::Query, "SET LOCAL ROLE NONE"});
            if (own) steps.push_back({K::Query, "COMMIT"});
            try {
                auto results = db_.pipeline(steps);
                db_.noteChanges(results[main].get());
                rows_.take(std::move(results[main]));
            } catch (const ESqlConnectionLost&) {
                throw;
            } catch (...) {
                if (own) db_.rollback();
                throw;
            }
            return;
        }
        auto results = db_.pipeline(steps);
        db_.noteChanges(results[main].get());
        rows_.take(std::move(results[main]));
    }
    // Under the reader role, in a read-only transaction of its own unless
    // one is open; the rows come in chunks, their memory counted.
    void executeClientRead() {
        using K = PipelineStep::Kind;
        const bool own = !db_.inTransaction();
        std::vector<PipelineStep> steps;
        if (own) steps.push_back({K::Query, "BEGIN READ ONLY"});
        steps.push_back({K::Query, std::string("SET LOCAL ROLE ") + kReaderRole});
        steps.push_back({K::Query, "DECLARE client_read NO SCROLL CURSOR FOR " + sql_, &params_});
        steps.push_back({K::Query, "SET LOCAL ROLE NONE"});
        steps.push_back({K::Query, fetchClientRead()});
        const std::size_t limit = statementLimits().resultBytes;
        try {
            Result chunk = std::move(db_.pipeline(steps).back());
            std::size_t bytes = 0;
            for (;;) {
                bytes += PQresultMemorySize(chunk.get());
                if (bytes > limit)
                    throw ESqlError("the result is larger than the limit of " + std::to_string(limit / 1024) +
                                    " KiB; ask for fewer rows");
                const bool more = PQntuples(chunk.get()) == kClientReadChunk;
                chunks_.push_back(std::move(chunk));
                if (!more) break;
                chunk = std::move(db_.pipeline({{K::Query, fetchClientRead()}})[0]);
            }
        } catch (const ESqlConnectionLost&) {
            throw;
        } catch (...) {
            chunks_.clear();
            if (own) db_.rollback();
            else closeClientRead();
            throw;
        }
        db_.noteChanges(chunks_.front().get());
        rows_.take(std::move(chunks_.front()));
        nextChunk_ = 1;
        // Nothing waits for the close of a transaction of its own.
        if (own) db_.sendAhead("CLOSE client_read; COMMIT");
        else closeClientRead();
    }
    void closeClientRead() {
        try {
            db_.pipeline({{PipelineStep::Kind::Query, "CLOSE client_read"}});
        } catch (const ESqlError&) {
            // An error before it ended the transaction, and the cursor with it.
        }
    }

    StatementUse use_;
    mutable Result description_;
    std::vector<Result> chunks_;  // a client read's further chunks, from nextChunk_ on
    std::size_t nextChunk_ = 0;
    bool executed_ = false;
};

// A client SELECT on a reader connection: a server-side cursor in the
// connection's read-only transaction, fetched `fetchSize` rows at a time.
class PgCursor final : public PgRowsStatement, private AheadReader {
public:
    PgCursor(PgDatabase& db, std::string sql, int parameters, std::vector<SqlToken> words)
        : PgRowsStatement(db, std::move(sql), parameters, std::move(words)) {}
    ~PgCursor() override { close(); }

    void setFetchSize(int rows) override { fetchSize_ = std::clamp(rows, 1, 100000); }
    bool step() override {
        open();
        if (rows_.next()) return true;
        if (finished_) return false;
        db_.live();  // collects an answer sent ahead, which may end the transaction
        Result next = std::move(ahead_);
        if (next && PQresultStatus(next.get()) != PGRES_TUPLES_OK) {
            // Its failure already ended the read transaction.
            finished_ = true;
            opened_ = false;
            db_.check(next.get());
            throw ESqlError("the database answered a FETCH without rows");
        }
        if (generation_ != db_.cursorGeneration)
            throw ESqlError("the query was closed by an error in another query; open the data set again");
        if (!next) next = fetch();
        take(std::move(next), aheadSize_);
        // A cursor read past its first rows is likely read on: the database
        // fetches the next rows while this server encodes these.
        if (!finished_) {
            aheadSize_ = fetchSize_;
            db_.readAhead(fetchCommand(), this);
        }
        return rows_.next();
    }
    int columnCount() const override {
        const_cast<PgCursor*>(this)->open();
        return PQnfields(description_.get());
    }
    ColumnInfo column(int index) const override {
        const_cast<PgCursor*>(this)->open();
        return db_.describeColumn(description_.get(), index, words_);
    }
    void reset() override {
        close();
        finished_ = false;
        started_ = false;
    }

private:
    std::string fetchCommand() const { return "FETCH " + std::to_string(fetchSize_) + " FROM " + name_; }
    Result fetch() {
        try {
            aheadSize_ = fetchSize_;
            auto results = db_.pipeline({{PipelineStep::Kind::Query, fetchCommand()}});
            return std::move(results[0]);
        } catch (const ESqlConnectionLost&) {
            opened_ = false;
            throw;
        } catch (...) {
            // An error ends the read transaction and every cursor in it.
            db_.endReadTransactionAfterError();
            finished_ = true;
            opened_ = false;
            throw;
        }
    }
    void receiveAhead(Result answer) override { ahead_ = std::move(answer); }
    // `asked` is how many rows the answer's FETCH asked for: fewer mean the end.
    void take(Result r, int asked) {
        finished_ = PQntuples(r.get()) < asked;
        rows_.take(std::move(r));
    }
    void open() {
        if (started_) return;
        started_ = true;
        using K = PipelineStep::Kind;
        name_ = "cursor" + std::to_string(db_.nextCursor++);
        const bool begins = db_.openCursors == 0;
        std::vector<PipelineStep> steps;
        if (begins) steps.push_back({K::Query, "BEGIN ISOLATION LEVEL READ COMMITTED READ ONLY"});
        steps.push_back({K::Query, "SAVEPOINT cursor_open"});
        steps.push_back({K::Query, std::string("SET LOCAL ROLE ") + kReaderRole});
        steps.push_back({K::Query, "DECLARE " + name_ + " NO SCROLL CURSOR FOR " + sql_, &params_});
        steps.push_back({K::Query, "SET LOCAL ROLE NONE"});
        steps.push_back({K::Query, "RELEASE SAVEPOINT cursor_open"});
        const std::size_t fetch = steps.size();
        steps.push_back({K::Query, fetchCommand()});
        try {
            auto results = db_.pipeline(steps);
            // A fetch's answer describes the columns, rows or none.
            description_.reset(PQcopyResult(results[fetch].get(), PG_COPYRES_ATTRS));
            if (!description_) throw ESqlError("out of memory reading the columns of a query");
            take(std::move(results[fetch]), fetchSize_);
        } catch (const ESqlConnectionLost&) {
            throw;
        } catch (...) {
            if (begins) db_.endReadTransactionAfterError();
            else Result(PQexec(db_.live(), "ROLLBACK TO SAVEPOINT cursor_open; RELEASE SAVEPOINT cursor_open"));
            finished_ = true;
            throw;
        }
        opened_ = true;
        generation_ = db_.cursorGeneration;
        ++db_.openCursors;
    }
    void close() {
        db_.forgetAhead(this);
        ahead_.reset();
        if (!opened_) return;
        opened_ = false;
        rows_.clear();
        if (generation_ != db_.cursorGeneration) return;  // its transaction is gone
        --db_.openCursors;
        try {
            // Nothing waits for the answer: the next command collects it.
            db_.sendAhead("CLOSE " + name_ + (db_.openCursors == 0 ? "; COMMIT" : ""));
        } catch (const ESqlError&) {
            // The connection is gone or the server stops: nothing to close.
        }
    }

    std::string name_;
    Result description_;
    Result ahead_;  // the answer of the FETCH sent ahead, once collected
    int fetchSize_ = 200;
    int aheadSize_ = 0;  // rows the last FETCH sent asked for
    bool started_ = false, opened_ = false, finished_ = false;
    std::uint64_t generation_ = 0;
};

std::vector<SqlToken> wordsOf(std::string_view sql) {
    std::vector<SqlToken> words;
    for (SqlToken& t : tokenizeSql(sql))
        if (t.kind == SqlToken::Kind::Word) words.push_back(std::move(t));
    return words;
}

std::unique_ptr<Statement> PgDatabase::prepare(std::string_view sql, const StatementGuard& guard) {
    int parameters = 0;
    std::string text = toPostgres(sql, parameters);
    // The checks see the text as the engine will run it.
    if (guard.use != StatementUse::Internal)
        checkPostgresClientSql(text, guard, [this](const std::string& name) { return isRelation(name); });
    if (guard.use == StatementUse::ClientRead && readOnly_)
        return std::make_unique<PgCursor>(*this, std::move(text), parameters, wordsOf(sql));
    return std::make_unique<PgStatement>(*this, std::move(text), parameters, guard.use, wordsOf(sql));
}

}  // namespace

std::unique_ptr<Database> openPostgres(const std::string& conninfo, const std::string& password, bool readOnly) {
    return std::make_unique<PgDatabase>(conninfo, password, readOnly);
}

void interruptPostgresStatements() {
    char error[256];
    for (auto& slot : gCancels)
        if (PGcancel* c = slot.load()) PQcancel(c, error, sizeof error);
}

}  // namespace corvane::appserver
