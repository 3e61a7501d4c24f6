#include "appserver/Provider.h"

#include <algorithm>

#include "appserver/Session.h"
#include "appserver/SqlDialect.h"
#include "appserver/TableResolver.h"
#include "platform/core/AsciiText.h"
#include "platform/core/CodePage.h"
#include "platform/wire/PacketCodec.h"

namespace corvane::appserver {

namespace {

struct TypeAndSize {
    FieldType type;
    int size;
};

TypeAndSize fieldTypeOf(std::string_view declared) {
    std::string d = upperAscii(declared);
    auto sizeIn = [&]() {
        std::size_t open = d.find('(');
        if (open == std::string::npos) return 0;
        return std::atoi(d.c_str() + open + 1);
    };
    if (d.find("CHAR") != std::string::npos) return {FieldType::String, sizeIn()};
    if (d.find("TEXT") != std::string::npos || d.find("CLOB") != std::string::npos) return {FieldType::Memo, 0};
    if (d.find("INT") != std::string::npos) return {FieldType::Integer, 0};
    if (d.find("REAL") != std::string::npos || d.find("FLOA") != std::string::npos ||
        d.find("DOUB") != std::string::npos || d.find("NUM") != std::string::npos || d.find("DEC") != std::string::npos)
        return {FieldType::Float, 0};
    return {FieldType::String, 0};
}

// A packet stops growing once its rows pass this many bytes; a single row
// may be larger, up to what a reply frame carries.
constexpr std::size_t kPacketBytes = 1024u * 1024u;
constexpr std::size_t kRowBytesLimit = 48u * 1024u * 1024u;
// Rows a database server sends at a time when a packet takes all rows.
constexpr int kAllRowsFetch = 2000;

}  // namespace

Provider::Provider(Session& session, ProviderSpec spec) : session_(session), spec_(std::move(spec)) {}
Provider::~Provider() = default;

void Provider::close() {
    idleClosed_ = false;
    readAhead_ = false;
    prepared_.reset();
    cursor_.reset();
    opened_ = false;
    hasRow_ = false;
    exhausted_ = true;
}

void Provider::dataRequest(const Variant& request) {
    const Variant& r = request.deref();
    std::string where, order;
    if (r.isArray()) {
        if (r.dimCount() != 1 || r.length() < 1 || r.length() > 2)
            throw EOleError("a data request is an array of [condition, sort order]");
        const auto& items = r.array().elements();
        if (items[0].isArray() || (items.size() > 1 && items[1].isArray()))
            throw EOleError("a data request is an array of [condition, sort order]");
        where = utf16ToUtf8(items[0].toWide());
        if (items.size() > 1) order = utf16ToUtf8(items[1].toWide());
    } else if (!r.isNullOrEmpty()) {
        throw EOleError("a data request is an array of [condition, sort order]");
    }
    auto trim = [](std::string s) {
        s.erase(0, s.find_first_not_of(" \t\r\n"));
        s.erase(s.find_last_not_of(" \t\r\n") + 1);
        return s;
    };
    where = trim(where);
    order = trim(order);
    if (upperAscii(where) == "ALL") where.clear();
    if (std::string why = checkWhereText(where); !why.empty()) throw EOleError(why);
    std::vector<OrderItem> orderBy;
    if (!order.empty())
        if (std::string why = parseOrderBy(order, orderBy); !why.empty()) throw EOleError(why);
    close();
    where_ = std::move(where);
    orderBy_ = std::move(orderBy);
}

std::string Provider::buildSelect(bool count) const {
    if (spec_.select.empty()) throw EOleError("the program has no SELECT for " + spec_.name);
    const std::string& base = spec_.select;
    std::string inner = base;
    if (!where_.empty()) {
        bool hasWhere = upperAscii(base).find(" WHERE ") != std::string::npos;
        inner += (hasWhere ? " AND (" : " WHERE (") + where_ + ")";
    }
    std::string sql;
    if (count) {
        sql = "SELECT COUNT(*) FROM (" + inner + ") AS CV_QUERY";
    } else {
        sql = "SELECT * FROM (" + inner + ") AS CV_QUERY";
        // The outer select sees the column names, not the table names.
        for (std::size_t i = 0; i < orderBy_.size(); ++i)
            sql += std::string(i == 0 ? " ORDER BY " : ", ") + "\"" + orderBy_[i].column + "\"" +
                   (orderBy_[i].descending ? " DESC" : "");
        if (spec_.rowLimit && session_.topRow > 0) sql += " LIMIT " + std::to_string(session_.topRow);
    }
    // A data set asks the same query again and again: translate it once.
    if (sql != translated_.first) translated_ = {sql, translateSqlServerDialect(sql)};
    return translated_.second;
}

std::vector<Variant> Provider::parameters() const {
    return spec_.parameters ? spec_.parameters(session_) : std::vector<Variant>{};
}

StatementGuard Provider::guard() const {
    if (spec_.privateViews.empty()) return session_.access.read;
    // A provider of the server's own rows: its statements see its views,
    // which hold the session's rows only, and nothing else.
    StatementGuard g{StatementUse::ClientRead, {}};
    for (const std::string& view : spec_.privateViews) g.allowRead(view);
    return g;
}

Database& Provider::readConnection() {
    Database& db = session_.cursorConnection(readDb_);
    if (spec_.prepareViews && spec_.prepareViews(db, session_)) close();
    return db;
}

void Provider::open() {
    close();
    std::string sql = buildSelect(false);
    cursor_ = readConnection().prepare(sql, guard());
    cursor_->setFetchSize(fetchSize_);
    std::vector<Variant> params = parameters();
    for (int i = 0; i < cursor_->parameterCount(); ++i)
        cursor_->bind(i + 1, i < static_cast<int>(params.size()) ? params[i] : Variant(u""));
    // The same statement has the same columns (clients cannot change the schema).
    if (sql != columnsSql_) describeColumns();
    columnsSql_ = std::move(sql);
    opened_ = true;
    hasRow_ = cursor_->step();
    exhausted_ = !hasRow_;
}

void Provider::describeColumns() {
    columnsSql_.clear();
    const std::vector<ColumnInfo>& tableColumns = session_.db().tableColumns(spec_.table);
    columns_.clear();
    for (int i = 0; i < cursor_->columnCount(); ++i) {
        ColumnInfo info = cursor_->column(i);
        ColumnDef def;
        def.name = info.name;
        int inTable = columnIndex(tableColumns, info.name);
        TypeAndSize ts = fieldTypeOf(inTable >= 0 ? tableColumns[inTable].declaredType : info.declaredType);
        def.type = ts.type;
        def.size = ts.size;
        if (inTable < 0 || spec_.readOnly) def.flags |= cfReadOnly;
        if (inTable >= 0 && std::any_of(spec_.keyFields.begin(), spec_.keyFields.end(),
                                        [&](const std::string& k) { return equalsIgnoringAsciiCase(k, info.name); }))
            def.flags |= cfKey | cfRequired;
        columns_.push_back(std::move(def));
    }
}

std::string Provider::getRecords(int count, bool reset, std::size_t& rows) {
    if (idleClosed_ && !reset)
        throw EOleError("the server closed this query after it stood unused too long; open the data set again");
    lastUse_ = std::chrono::steady_clock::now();
    readAhead_ = false;
    if (reset) prepared_.reset();
    if (prepared_) return servePrepared(count, rows);
    // A database server sends the first packet's rows (and the one that
    // tells whether more follow) in the reply that opens the cursor.
    fetchSize_ = count > 0 ? count + 1 : kAllRowsFetch;
    if (reset || !opened_) open();
    else if (cursor_) cursor_->setFetchSize(fetchSize_);
    wire::PacketEncoder packet(columns_);
    readRows(packet, count);
    // A client that asked for all rows and got a packet's worth asks again.
    readAhead_ = count < 0 && !exhausted_;
    rows = packet.rowCount();
    return packet.finish(exhausted_);
}

void Provider::prepareAhead() {
    if (!readAhead_) return;
    readAhead_ = false;
    if (prepared_ || exhausted_ || !opened_) return;
    Prepared ahead{std::make_unique<wire::PacketEncoder>(columns_), nullptr};
    try {
        readRows(*ahead.packet, -1);
    } catch (...) {
        // Told when the packet is asked for, as it would have been then.
        ahead = {nullptr, std::current_exception()};
    }
    prepared_ = std::move(ahead);
}

std::string Provider::servePrepared(int count, std::size_t& rows) {
    Prepared ahead = std::move(*prepared_);
    prepared_.reset();
    if (ahead.error) std::rethrow_exception(ahead.error);
    wire::PacketEncoder& packet = *ahead.packet;
    if (count >= 0 && packet.rowCount() > static_cast<std::size_t>(count)) {
        // Fewer rows than were read ahead: the rest waits for the next packet.
        prepared_ = Prepared{std::make_unique<wire::PacketEncoder>(packet.splitAfter(static_cast<std::size_t>(count))),
                             nullptr};
        rows = packet.rowCount();
        return packet.finish(false);
    }
    if (count > 0 && !exhausted_) {
        cursor_->setFetchSize(count + 1);
        readRows(packet, count);
    }
    readAhead_ = count < 0 && !exhausted_;
    rows = packet.rowCount();
    return packet.finish(exhausted_);
}

void Provider::readRows(wire::PacketEncoder& packet, int count) {
    const std::size_t width = columns_.size();
    while (hasRow_ && (count < 0 || packet.rowCount() < static_cast<std::size_t>(count))) {
        for (std::size_t i = 0; i < width; ++i) {
            int c = static_cast<int>(i);
            switch (cursor_->kind(c)) {
                case Statement::ValueKind::Null:
                    packet.addNull();
                    break;
                case Statement::ValueKind::Integer:
                    if (columns_[i].type == FieldType::Float)
                        packet.addFloat(static_cast<double>(cursor_->integerValue(c)));
                    else packet.addInteger(cursor_->integerValue(c));
                    break;
                case Statement::ValueKind::Float:
                    packet.addFloat(cursor_->floatValue(c));
                    break;
                case Statement::ValueKind::Text:
                    packet.addUtf8Text(cursor_->textValue(c));
                    break;
                case Statement::ValueKind::Blob:
                    packet.add(cursor_->value(c));
                    break;
            }
        }
        // A packet ends before the row that would take it past its size;
        // that row stays under the cursor for the next packet.
        if (packet.rowBytes() > kPacketBytes && packet.rowCount() > 0) {
            packet.dropRow();
            break;
        }
        if (packet.rowBytes() > kRowBytesLimit) {
            packet.dropRow();
            throw EOleError("a row is larger than a packet may be (" + std::to_string(kRowBytesLimit / (1024 * 1024)) +
                            " MiB) and cannot be sent");
        }
        packet.endRow();
        hasRow_ = cursor_->step();
    }
    if (!hasRow_) {
        exhausted_ = true;
        cursor_.reset();  // frees the read snapshot; columns stay known
    }
}

void Provider::closeIfIdle(std::chrono::steady_clock::duration maxIdle) {
    if (!cursor_ || std::chrono::steady_clock::now() - lastUse_ < maxIdle) return;
    // An idle cursor holds a read snapshot the database cannot reclaim.
    close();
    idleClosed_ = true;
}

std::int64_t Provider::recordCount() {
    // Private views live on the provider's own connection.
    Database& db = spec_.privateViews.empty() ? session_.db() : readConnection();
    auto rows = queryAll(db, buildSelect(true), parameters(), guard());
    return rows.empty() ? 0 : rows[0][0].toInt();
}

ApplyResult Provider::applyUpdates(const Delta& delta, int maxErrors) {
    if (spec_.readOnly) throw EOleError("this provider is read-only");
    if (spec_.resolver) return spec_.resolver(session_, spec_)->apply(delta, maxErrors);
    return TableResolver(session_, spec_).apply(delta, maxErrors);
}

}  // namespace corvane::appserver
