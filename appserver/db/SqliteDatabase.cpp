// The SQLite implementation of the database interface. One object is one
// connection, used by one thread at a time. Files run in WAL mode, so
// cursors on separate read connections never block writers and a writer
// killed mid-transaction leaves nothing behind.

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>

#include "appserver/SqlTokenizer.h"
#include "appserver/db/Database.h"
#include "platform/core/AsciiText.h"
#include "platform/core/CodePage.h"

namespace corvane::appserver {

namespace {

// The functions client SQL may call: those the module's SQL and the
// dialect translation use, and the plain scalar and aggregate functions a
// condition may need. Anything else (extension loading, file access,
// tokenizers, blobs of any size, the engine's own introspection) is
// refused because it is not listed.
constexpr std::string_view kAllowedFunctions[] = {
    "abs",    "avg",      "coalesce", "count",     "date", "datetime", "ifnull", "instr",   "julianday",
    "length", "like",     "lower",    "ltrim",     "max",  "min",      "nullif", "replace", "round",
    "rtrim",  "strftime", "substr",   "substring", "sum",  "time",     "total",  "trim",    "upper",
};

bool allowedFunction(const char* name) {
    std::string lower = lowerAscii(name ? name : "");
    return std::any_of(std::begin(kAllowedFunctions), std::end(kAllowedFunctions),
                       [&](std::string_view f) { return f == lower; });
}

// The guard of one client statement, reached from the authorizer callback,
// with the names the statement gives its own common table expressions. It
// lives as long as the prepared statement: the engine prepares a statement
// again when the schema changed, and asks the same guard then.
struct AuthorizerContext {
    StatementGuard guard;
    std::vector<std::string> commonTables;
    std::string refusal;
};

int authorize(AuthorizerContext* ctx, int action, const char* a, const char* b, const char* view) {
    const StatementGuard& guard = ctx->guard;
    auto deny = [&](std::string why) {
        if (ctx->refusal.empty()) ctx->refusal = std::move(why);
        return SQLITE_DENY;
    };
    auto rights = [&](const char* table) { return guard.rightsOn(table ? table : ""); };
    switch (action) {
        case SQLITE_SELECT:
        case SQLITE_RECURSIVE:
            return SQLITE_OK;
        case SQLITE_FUNCTION:
            if (allowedFunction(b)) return SQLITE_OK;
            return deny(std::string("function ") + (b ? b : "?") + " is not allowed");
        case SQLITE_READ: {
            const TableRights* r = rights(a);
            if (r && r->read) return SQLITE_OK;
            // The statement's own common tables (checked not to hide a table).
            if (a &&
                std::find(ctx->commonTables.begin(), ctx->commonTables.end(), upperAscii(a)) != ctx->commonTables.end())
                return SQLITE_OK;
            // A table read through one of the server's views listed as readable.
            if (view) {
                const TableRights* v = rights(view);
                if (v && v->read) return SQLITE_OK;
            }
            return deny(std::string("table ") + (a ? a : "?") + " is not accessible here");
        }
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE: {
            if (guard.use == StatementUse::ClientRead) return deny("only reading statements are allowed here");
            const TableRights* r = rights(a);
            bool allowed = r && (action == SQLITE_INSERT ? r->insert : action == SQLITE_UPDATE ? r->update : r->remove);
            if (allowed) return SQLITE_OK;
            const char* what = action == SQLITE_INSERT   ? "add rows to"
                               : action == SQLITE_UPDATE ? "change"
                                                         : "delete from";
            return deny(std::string("the session may not ") + what + " table " + (a ? a : "?"));
        }
        default:
            return deny("statement kind not allowed (schema changes, pragmas, transactions, attached databases)");
    }
}

std::string durationText(std::chrono::milliseconds d) {
    if (d.count() % 1000 == 0) return std::to_string(d.count() / 1000) + " s";
    return std::to_string(d.count()) + " ms";
}

// Limits shared by every connection; the stop flag ends every statement.
StatementLimits gLimits;
std::atomic<bool> gStopping{false};

bool blankOrEmpty(const char* tail) {
    if (!tail) return true;
    for (; *tail; ++tail)
        if (!std::isspace(static_cast<unsigned char>(*tail))) return false;
    return true;
}

std::string firstWord(std::string_view sql) {
    std::size_t i = 0;
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
    std::size_t j = i;
    while (j < sql.size() && std::isalpha(static_cast<unsigned char>(sql[j]))) ++j;
    return upperAscii(sql.substr(i, j - i));
}

// Bounds the time of one step: the engine calls the progress handler every
// few thousand instructions; the first call of a step starts its clock.
struct StepClock {
    using Clock = std::chrono::steady_clock;
    Clock::time_point deadline{};  // zero: not started

    void startStep() { deadline = {}; }
    static int onProgress(void* self) {
        auto* clock = static_cast<StepClock*>(self);
        if (gStopping.load(std::memory_order_relaxed)) return 1;
        Clock::time_point now = Clock::now();
        if (clock->deadline == Clock::time_point{}) {
            clock->deadline = now + gLimits.statementTime;
            return 0;
        }
        return now < clock->deadline ? 0 : 1;
    }
    // Waits for another writer in short naps, as long as the busy time
    // allows and the server is not stopping.
    static int onBusy(void*, int attempt) {
        constexpr int kNapMs = 5;
        if (gStopping.load(std::memory_order_relaxed)) return 0;
        if (attempt * kNapMs >= kBusyWaitMs) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(kNapMs));
        return 1;
    }
    static constexpr int kBusyWaitMs = 30000;
};

// The authorizer stays installed on a connection for its whole life
// (installing one expires every prepared statement); it asks the guard of
// the client statement being prepared or stepped, and lets the server's
// own statements (no guard) through.
struct ActiveGuard {
    AuthorizerContext* context = nullptr;

    static int onAuthorize(void* self, int action, const char* a, const char* b, const char*, const char* view) {
        AuthorizerContext* ctx = static_cast<ActiveGuard*>(self)->context;
        return ctx ? authorize(ctx, action, a, b, view) : SQLITE_OK;
    }
};

// Sets the guard for the time of one call into the engine.
class GuardScope {
public:
    GuardScope(ActiveGuard& active, AuthorizerContext* context) : active_(active), saved_(active.context) {
        active_.context = context;
    }
    ~GuardScope() { active_.context = saved_; }
    GuardScope(const GuardScope&) = delete;
    GuardScope& operator=(const GuardScope&) = delete;

private:
    ActiveGuard& active_;
    AuthorizerContext* saved_;
};

// A prepared statement kept for reuse by its SQL text (and, for a client
// statement, the guard it passed); `inUse` is set while a Statement object
// holds it.
struct CachedStatement {
    sqlite3_stmt* stmt = nullptr;
    bool inUse = false;
    std::unique_ptr<AuthorizerContext> guard;  // client statements only
    std::uint64_t lastUse = 0;
};

// The cache key of a client statement: its guard and its text.
std::string clientStatementKey(const StatementGuard& guard, std::string_view sql) {
    std::string key(1, static_cast<char>('0' + static_cast<int>(guard.use)));
    for (const auto& [table, r] : guard.tables) {
        key += table;
        key += static_cast<char>(1 + (r.read ? 1 : 0) + (r.insert ? 2 : 0) + (r.update ? 4 : 0) + (r.remove ? 8 : 0));
    }
    key += '\0';
    key += sql;
    return key;
}

class SqliteStatement final : public Statement {
public:
    SqliteStatement(sqlite3* db, StepClock& clock, ActiveGuard& active, sqlite3_stmt* stmt, CachedStatement* cached,
                    std::unique_ptr<AuthorizerContext> ownGuard = nullptr)
        : db_(db),
          clock_(clock),
          active_(active),
          stmt_(stmt),
          cached_(cached),
          ownGuard_(std::move(ownGuard)),
          guard_(cached && cached->guard ? cached->guard.get() : ownGuard_.get()) {}
    ~SqliteStatement() override {
        if (cached_) {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
            cached_->inUse = false;
        } else {
            sqlite3_finalize(stmt_);
        }
    }

    int parameterCount() const override { return sqlite3_bind_parameter_count(stmt_); }

    void bind(int index, const Variant& value) override {
        const Variant& v = value.deref();
        int rc = SQLITE_OK;
        switch (v.type()) {
            case VarType::Empty:
            case VarType::Null:
                rc = sqlite3_bind_null(stmt_, index);
                break;
            case VarType::Integer:
                rc = sqlite3_bind_int64(stmt_, index, v.toInt());
                break;
            case VarType::Float:
                rc = sqlite3_bind_double(stmt_, index, v.toDouble());
                break;
            case VarType::Boolean:
                rc = sqlite3_bind_int(stmt_, index, v.toBool() ? 1 : 0);
                break;
            case VarType::Date:
                rc = sqlite3_bind_double(stmt_, index, v.toDate().days);
                break;
            case VarType::String: {
                std::string text = gbkToUtf8(v.asString());
                rc = sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
                break;
            }
            case VarType::WideString: {
                std::string text = utf16ToUtf8(v.asWide());
                rc = sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
                break;
            }
            default:
                throw ESqlError(std::string("a ") + varTypeName(v.type()) + " cannot be a statement parameter");
        }
        if (rc != SQLITE_OK) throw ESqlError(sqlite3_errmsg(db_));
    }

    bool step() override {
        clock_.startStep();
        int rc;
        {
            GuardScope scope(active_, guard_);
            if (guard_) guard_->refusal.clear();
            rc = sqlite3_step(stmt_);
        }
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        std::string message = guard_ && !guard_->refusal.empty() ? guard_->refusal : sqlite3_errmsg(db_);
        int primary = rc & 0xff;
        sqlite3_reset(stmt_);
        if (primary == SQLITE_CONSTRAINT) throw ESqlConstraint(message);
        if (primary == SQLITE_INTERRUPT) {
            throw statementStopped();
        }
        throw ESqlError(message);
    }

    int columnCount() const override { return sqlite3_column_count(stmt_); }

    ColumnInfo column(int i) const override {
        ColumnInfo c;
        auto text = [](const char* s) { return s ? std::string(s) : std::string(); };
        c.name = text(sqlite3_column_name(stmt_, i));
        c.declaredType = text(sqlite3_column_decltype(stmt_, i));
        c.originTable = text(sqlite3_column_table_name(stmt_, i));
        c.originColumn = text(sqlite3_column_origin_name(stmt_, i));
        return c;
    }

    Variant value(int i) const override {
        switch (sqlite3_column_type(stmt_, i)) {
            case SQLITE_INTEGER:
                return Variant(static_cast<long long>(sqlite3_column_int64(stmt_, i)));
            case SQLITE_FLOAT:
                return Variant(sqlite3_column_double(stmt_, i));
            case SQLITE_TEXT: {
                const char* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
                return Variant(
                    utf8ToUtf16(std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)))));
            }
            case SQLITE_BLOB: {
                const char* p = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
                return Variant(std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i))));
            }
            default:
                return Variant::null();
        }
    }

    bool isNull(int i) const override { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }

    ValueKind kind(int i) const override {
        switch (sqlite3_column_type(stmt_, i)) {
            case SQLITE_INTEGER:
                return ValueKind::Integer;
            case SQLITE_FLOAT:
                return ValueKind::Float;
            case SQLITE_TEXT:
                return ValueKind::Text;
            case SQLITE_BLOB:
                return ValueKind::Blob;
            default:
                return ValueKind::Null;
        }
    }
    std::int64_t integerValue(int i) const override { return sqlite3_column_int64(stmt_, i); }
    double floatValue(int i) const override { return sqlite3_column_double(stmt_, i); }
    std::string_view textValue(int i) const override {
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i))) : std::string_view();
    }

    void reset() override { sqlite3_reset(stmt_); }

    // Hands a statement that passed its checks to the cache entry that
    // keeps it from now on (with its guard).
    std::unique_ptr<AuthorizerContext> releaseGuard() { return std::move(ownGuard_); }
    void keepIn(CachedStatement* cached) {
        cached_ = cached;
        guard_ = cached->guard.get();
    }

private:
    sqlite3* db_;
    StepClock& clock_;
    ActiveGuard& active_;
    sqlite3_stmt* stmt_;
    CachedStatement* cached_;
    std::unique_ptr<AuthorizerContext> ownGuard_;
    AuthorizerContext* guard_;  // null for the server's own statements
};

class SqliteDatabase final : public Database {
public:
    SqliteDatabase(const std::string& path, bool readOnly) : path_(path) {
        int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        flags |= SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw ESqlError("cannot open database " + path + ": " + message);
        }
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_handler(db_, &StepClock::onBusy, nullptr);
        sqlite3_set_authorizer(db_, &ActiveGuard::onAuthorize, &active_);
        sqlite3_progress_handler(db_, kProgressInstructions, &StepClock::onProgress, &clock_);
        applyLimits();
        if (!readOnly) {
            executeScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
        }
    }
    ~SqliteDatabase() override {
        for (auto& [sql, cached] : cache_) sqlite3_finalize(cached.stmt);
        for (auto& [key, cached] : clientCache_) sqlite3_finalize(cached.stmt);
        sqlite3_close_v2(db_);
    }

    Engine engine() const override { return Engine::Sqlite; }
    std::unique_ptr<Database> openReader() const override { return openSqlite(path_, true); }

    std::unique_ptr<Statement> prepare(std::string_view sql, const StatementGuard& guard) override {
        if (guard.use == StatementUse::Internal) return prepareInternal(sql);
        return prepareClient(sql, guard);
    }

    // The server's own statements are prepared once per connection.
    std::unique_ptr<Statement> prepareInternal(std::string_view sql) {
        auto it = cache_.find(std::string(sql));
        if (it != cache_.end() && !it->second.inUse) {
            it->second.inUse = true;
            return std::make_unique<SqliteStatement>(db_, clock_, active_, it->second.stmt, &it->second);
        }
        sqlite3_stmt* stmt = compile(sql, nullptr, nullptr);
        if (cache_.size() < kMaxCachedStatements && !cache_.count(std::string(sql))) {
            CachedStatement& cached = cache_[std::string(sql)];
            cached.stmt = stmt;
            cached.inUse = true;
            return std::make_unique<SqliteStatement>(db_, clock_, active_, stmt, &cached);
        }
        return std::make_unique<SqliteStatement>(db_, clock_, active_, stmt, nullptr);
    }

    // Client text passes the lexical checks every time; the engine's
    // authorizer checks it under its guard when it is compiled (and again
    // whenever the engine compiles it anew). A statement that passed is
    // kept for the same text under the same guard.
    std::unique_ptr<Statement> prepareClient(std::string_view sql, const StatementGuard& guard) {
        // A kept statement passed the lexical checks with this very text;
        // only its common tables' names depend on the tables there are.
        std::string key = clientStatementKey(guard, sql);
        auto it = clientCache_.find(key);
        if (it != clientCache_.end() && !it->second.inUse) {
            checkCommonTableNames(it->second.guard->commonTables);
            it->second.inUse = true;
            it->second.lastUse = ++useCount_;
            return std::make_unique<SqliteStatement>(db_, clock_, active_, it->second.stmt, &it->second);
        }
        if (sql.find('\0') != std::string_view::npos) throw ESqlError("statement holds a NUL character");
        std::string word = firstWord(sql);
        if (guard.use == StatementUse::ClientRead && word != "SELECT" && word != "WITH")
            throw ESqlError("only a SELECT statement is allowed here");
        std::vector<SqlToken> tokens = tokenizeSql(sql);
        // Client text is one plain statement on every engine: no comments.
        if (std::any_of(tokens.begin(), tokens.end(),
                        [](const SqlToken& t) { return t.kind == SqlToken::Kind::Comment; }))
            throw ESqlError("the statement may not hold a comment");
        auto context = std::make_unique<AuthorizerContext>();
        context->commonTables = commonTableNames(tokens);
        checkCommonTableNames(context->commonTables);
        context->guard = guard;
        const char* tail = nullptr;
        sqlite3_stmt* stmt = compile(sql, context.get(), &tail);
        auto result = std::make_unique<SqliteStatement>(db_, clock_, active_, stmt, nullptr, std::move(context));
        std::string_view rest = tail ? std::string_view(tail, static_cast<std::size_t>(sql.data() + sql.size() - tail))
                                     : std::string_view();
        if (!blankOrEmpty(std::string(rest).c_str())) throw ESqlError("only one statement is allowed");
        if (guard.use == StatementUse::ClientRead && !sqlite3_stmt_readonly(stmt))
            throw ESqlError("only reading statements are allowed here");
        CachedStatement* slot = clientSlot(key);
        if (!slot) return result;
        slot->stmt = stmt;
        slot->guard = result->releaseGuard();
        slot->inUse = true;
        slot->lastUse = ++useCount_;
        result->keepIn(slot);
        return result;
    }

    // A free place in the client statement cache for the key; the longest
    // unused statement makes room when it is full. Null when every kept
    // statement is in use (or the key is, under another Statement).
    CachedStatement* clientSlot(const std::string& key) {
        if (clientCache_.count(key)) return nullptr;
        if (clientCache_.size() >= kMaxClientStatements) {
            auto oldest = clientCache_.end();
            for (auto it = clientCache_.begin(); it != clientCache_.end(); ++it)
                if (!it->second.inUse && (oldest == clientCache_.end() || it->second.lastUse < oldest->second.lastUse))
                    oldest = it;
            if (oldest == clientCache_.end()) return nullptr;
            sqlite3_finalize(oldest->second.stmt);
            clientCache_.erase(oldest);
        }
        return &clientCache_[key];
    }

    // Compiles one statement under the guard (none: the server's own).
    sqlite3_stmt* compile(std::string_view sql, AuthorizerContext* context, const char** tail) {
        sqlite3_stmt* stmt = nullptr;
        int rc;
        {
            GuardScope scope(active_, context);
            rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, tail);
        }
        if (rc != SQLITE_OK) {
            std::string message = context && !context->refusal.empty() ? context->refusal : sqlite3_errmsg(db_);
            sqlite3_finalize(stmt);
            throw ESqlError(message);
        }
        if (!stmt) throw ESqlError("empty statement");
        return stmt;
    }

    // A common table may not take the name of a table or view (it would
    // hide which one a statement reads) nor one of the engine's.
    void checkCommonTableNames(const std::vector<std::string>& names) {
        if (names.empty()) return;
        auto existing =
            queryAll(*this, "SELECT upper(name) FROM sqlite_master UNION SELECT upper(name) FROM sqlite_temp_master");
        for (const std::string& name : names) {
            bool taken = name.rfind("SQLITE_", 0) == 0 || name.rfind("PRAGMA_", 0) == 0 ||
                         std::any_of(existing.begin(), existing.end(),
                                     [&](const auto& row) { return utf16ToUtf8(row[0].toWide()) == name; });
            if (taken) throw ESqlError("a common table may not be named " + name);
        }
    }

    void executeScript(std::string_view sql) override {
        char* error = nullptr;
        std::string text(sql);
        if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error ? error : sqlite3_errmsg(db_);
            sqlite3_free(error);
            throw ESqlError(message);
        }
    }

    void beginWrite() override { run("BEGIN IMMEDIATE"); }
    void commit() override { run("COMMIT"); }
    void rollback() override {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void savepoint(std::string_view name) override { run("SAVEPOINT " + std::string(name)); }
    void releaseSavepoint(std::string_view name) override { run("RELEASE " + std::string(name)); }
    void rollbackToSavepoint(std::string_view name) override {
        run("ROLLBACK TO " + std::string(name));
        run("RELEASE " + std::string(name));
    }
    bool inTransaction() const override { return !sqlite3_get_autocommit(db_); }
    std::int64_t changes() const override { return sqlite3_changes64(db_); }

    bool tableExists(std::string_view table) override { return !tableColumns(table).empty(); }

    // Client statements cannot change the schema, so a table's columns are
    // read once per connection.
    const std::vector<ColumnInfo>& tableColumns(std::string_view table) override {
        std::string key(table);
        for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        auto known = columnCache_.find(key);
        if (known != columnCache_.end()) return known->second;
        std::vector<ColumnInfo> columns;
        auto stmt = prepare("SELECT name, type FROM pragma_table_info(?1)", StatementGuard{});
        stmt->bind(1, Variant(std::string(table)));
        while (stmt->step()) {
            ColumnInfo c;
            c.name = utf16ToUtf8(stmt->value(0).toWide());
            c.declaredType = utf16ToUtf8(stmt->value(1).toWide());
            c.originTable = std::string(table);
            c.originColumn = c.name;
            columns.push_back(std::move(c));
        }
        static const std::vector<ColumnInfo> none;
        if (columns.empty()) return none;  // the table may come later
        return columnCache_[key] = std::move(columns);
    }

private:
    static constexpr std::size_t kMaxCachedStatements = 256;
    static constexpr std::size_t kMaxClientStatements = 32;
    static constexpr int kProgressInstructions = 4096;

    // What one statement may ask of the engine: values, SQL text and
    // expressions of bounded size, no attached databases.
    void applyLimits() {
        const int sqlBytes = std::min(gLimits.valueBytes, 1024 * 1024);
        sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, gLimits.valueBytes);
        sqlite3_limit(db_, SQLITE_LIMIT_SQL_LENGTH, sqlBytes);
        sqlite3_limit(db_, SQLITE_LIMIT_COLUMN, 1000);
        sqlite3_limit(db_, SQLITE_LIMIT_EXPR_DEPTH, 200);
        sqlite3_limit(db_, SQLITE_LIMIT_COMPOUND_SELECT, 50);
        sqlite3_limit(db_, SQLITE_LIMIT_FUNCTION_ARG, 16);
        sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, 0);
        sqlite3_limit(db_, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 1000);
        sqlite3_limit(db_, SQLITE_LIMIT_VARIABLE_NUMBER, 1000);
        sqlite3_limit(db_, SQLITE_LIMIT_TRIGGER_DEPTH, 10);
    }

    void run(const std::string& sql) {
        auto stmt = prepare(sql, StatementGuard{});
        while (stmt->step()) {}
    }

    std::string path_;
    sqlite3* db_ = nullptr;
    StepClock clock_;
    ActiveGuard active_;
    std::map<std::string, CachedStatement> cache_;
    std::map<std::string, CachedStatement> clientCache_;  // by clientStatementKey
    std::uint64_t useCount_ = 0;
    std::map<std::string, std::vector<ColumnInfo>> columnCache_;
};

}  // namespace

void StatementGuard::allowRead(std::string_view table) { tables[upperAscii(table)].read = true; }

const TableRights* StatementGuard::rightsOn(std::string_view table) const {
    auto it = tables.find(upperAscii(table));
    return it == tables.end() ? nullptr : &it->second;
}

void setStatementLimits(const StatementLimits& limits) { gLimits = limits; }
const StatementLimits& statementLimits() { return gLimits; }
bool statementsStopping() { return gStopping.load(std::memory_order_relaxed); }

ESqlInterrupted statementStopped() {
    if (statementsStopping()) return ESqlInterrupted("the statement was stopped: the server is shutting down");
    return ESqlInterrupted("the statement ran longer than the limit of " + durationText(gLimits.statementTime) +
                           " and was stopped");
}

void interruptAllStatements() {
    gStopping = true;
    interruptPostgresStatements();
}

std::unique_ptr<Database> openSqlite(const std::string& path, bool readOnly) {
    return std::make_unique<SqliteDatabase>(path, readOnly);
}

int columnIndex(const std::vector<ColumnInfo>& columns, std::string_view name) {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (equalsIgnoringAsciiCase(columns[i].name, name)) return static_cast<int>(i);
    return -1;
}

std::vector<std::vector<Variant>> queryAll(Database& db, std::string_view sql, const std::vector<Variant>& params,
                                           const StatementGuard& guard) {
    auto stmt = db.prepare(sql, guard);
    int n = std::min<int>(stmt->parameterCount(), static_cast<int>(params.size()));
    for (int i = 0; i < stmt->parameterCount(); ++i) stmt->bind(i + 1, i < n ? params[i] : Variant(u""));
    std::vector<std::vector<Variant>> rows;
    while (stmt->step()) {
        std::vector<Variant> row;
        row.reserve(stmt->columnCount());
        for (int i = 0; i < stmt->columnCount(); ++i) row.push_back(stmt->value(i));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::int64_t execute(Database& db, std::string_view sql, const std::vector<Variant>& params,
                     const StatementGuard& guard) {
    auto stmt = db.prepare(sql, guard);
    int n = std::min<int>(stmt->parameterCount(), static_cast<int>(params.size()));
    for (int i = 0; i < stmt->parameterCount(); ++i) stmt->bind(i + 1, i < n ? params[i] : Variant(u""));
    while (stmt->step()) {}
    return db.changes();
}

WriteTransaction::~WriteTransaction() {
    if (!done_) db_.rollback();
}

void WriteTransaction::commit() {
    db_.commit();
    done_ = true;
}

}  // namespace corvane::appserver
