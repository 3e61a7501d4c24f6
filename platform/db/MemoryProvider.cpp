/*
 * Serves provider tables held in memory through the ProviderConnection calls. The tables sit
 * behind a shared pointer, so every session made by newSession sees the same rows, while each
 * session keeps its own Query per provider. dataRequest stores the where and order-by texts and
 * marks the query unopened. getRecords runs the query on first use or on reset, then pages through
 * the snapshot it took. applyUpdates plays the delta against a copy of the table through
 * Resolution and stores the copy only when the errors stay within the limit.
 */
#include "platform/db/MemoryProvider.h"

#include <algorithm>
#include <optional>

#include "platform/core/AsciiText.h"
#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"
#include "platform/core/ReconcileCode.h"

namespace corvane::db {
namespace {

// Matches a column name without regard to ASCII case after dropping everything up to the last dot,
// so "ORDERS.ID" and "id" both find column ID. An unknown name throws EDatabaseError rather than
// matching nothing.
int columnIndex(const std::vector<ColumnDef>& columns, std::string_view name) {
    auto dot = name.rfind('.');
    if (dot != std::string_view::npos) name = name.substr(dot + 1);
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (equalsIgnoringAsciiCase(columns[i].name, name)) return static_cast<int>(i);
    throw EDatabaseError("Unknown column '" + std::string(name) + "'");
}

// Equality used for where terms, keys and the FLAG check. Null and empty count as one value, a
// string on either side compares both as UTF-16 text, arrays compare whole, and anything else
// compares as a double, so integer 5 equals 5.0.
bool sameValue(const Variant& a, const Variant& b) {
    if (a.isNullOrEmpty() || b.isNullOrEmpty()) return a.isNullOrEmpty() && b.isNullOrEmpty();
    if (a.isString() || b.isString()) return a.toWide() == b.toWide();
    if (a.isArray() || b.isArray()) return a == b;
    return a.toDouble() == b.toDouble();
}

// Ordering for order-by columns. Null or empty sorts before any value (the subtraction gives -1, 0
// or 1), text compares as UTF-16 code units, and other values compare as doubles.
int compareValues(const Variant& a, const Variant& b) {
    if (a.isNullOrEmpty() || b.isNullOrEmpty()) return (a.isNullOrEmpty() ? 0 : 1) - (b.isNullOrEmpty() ? 0 : 1);
    if (a.isString() || b.isString()) return a.toWide().compare(b.toWide());
    double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

struct Term {
    int column;
    Variant value;
};

// Equality terms joined by "and": COLUMN='text' or COLUMN=number.
std::vector<Term> parseWhere(const std::vector<ColumnDef>& columns, const std::string& where) {
    std::vector<Term> terms;
    std::size_t pos = 0;
    while (pos < where.size()) {
        std::size_t eq = where.find('=', pos);
        if (eq == std::string::npos) throw EDatabaseError("Unsupported condition: " + where);
        // The column name is everything from the term's start up to its '=', trimmed, so spaces
        // around the name are allowed.
        Term term{columnIndex(columns, trimmedCopy(where.substr(pos, eq - pos))), {}};
        std::size_t p = eq + 1;
        while (p < where.size() && where[p] == ' ') ++p;
        std::string value;
        if (p < where.size() && where[p] == '\'') {
            ++p;
            while (p < where.size()) {
                if (where[p] == '\'') {
                    // A doubled quote stands for one quote in the value, so 'O''Brien' gives
                    // O'Brien, while a lone quote closes the text. Running out of input before the
                    // closing quote throws below.
                    if (p + 1 < where.size() && where[p + 1] == '\'') {
                        value += '\'';
                        p += 2;
                        continue;
                    }
                    break;
                }
                value += where[p++];
            }
            if (p >= where.size()) throw EDatabaseError("Unterminated text in condition: " + where);
            ++p;
            // The quoted bytes are in the code page and become UTF-16, the form in which table
            // texts are held.
            term.value = Variant(codePageToUtf16(value));
        } else {
            std::size_t end = where.find(' ', p);
            if (end == std::string::npos) end = where.size();
            value = where.substr(p, end - p);
            // An unquoted value runs to the next space and becomes a double through Variant, so
            // COLUMN=12 matches an integer or a floating 12 through sameValue.
            term.value = Variant(Variant(value).toDouble());
            p = end;
        }
        terms.push_back(std::move(term));
        while (p < where.size() && where[p] == ' ') ++p;
        if (p >= where.size()) break;
        // Only "and" in any case followed by a space may join terms; anything else after a term,
        // such as "or", throws.
        if (upperAscii(where.substr(p, 4)) != "AND ") throw EDatabaseError("Unsupported condition: " + where);
        pos = p + 4;
    }
    return terms;
}

const Variant& valueAt(const RowValues& row, int column) { return row[static_cast<std::size_t>(column)]; }

// A delta applied to a copy of a table's rows, row by row, refusing rows
// as the application server does.
class Resolution {
public:
    // Copies the rows so that a refused or rolled-back delta leaves the table as it was; the
    // column list is only referenced and must outlive the Resolution. Key columns are those
    // flagged cfKey, and a column named FLAG in any case is checked on update and delete.
    explicit Resolution(const MemoryProvider::Table& table) : columns_(table.columns), rows_(table.rows) {
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            if (columns_[c].has(cfKey)) keys_.push_back(static_cast<int>(c));
            if (equalsIgnoringAsciiCase(columns_[c].name, "FLAG")) flag_ = c;
        }
    }
    const std::vector<int>& keys() const { return keys_; }
    std::vector<RowValues> takeRows() { return std::move(rows_); }

    // Returns no code when the row was applied. An insert needs only current values, a delete only
    // original ones, and an update both; a list of the wrong length gives rcMalformedRow before
    // any lookup.
    std::optional<ReconcileCode> apply(const DeltaRow& d) {
        bool needsOriginal = d.kind != UpdateKind::Insert;
        bool needsCurrent = d.kind != UpdateKind::Delete;
        if ((needsOriginal && d.original.size() != columns_.size()) ||
            (needsCurrent && d.current.size() != columns_.size()))
            return rcMalformedRow;
        if (d.kind == UpdateKind::Insert) return insert(d);
        auto row = find(d.original);
        if (row == rows_.end()) return rcDeletedMeanwhile;
        // Without a FLAG column the key alone decides. With one, a row whose stored FLAG differs
        // from the fetched value is refused as rcChangedMeanwhile.
        if (flag_ && !sameValue((*row)[*flag_], d.original[*flag_])) return rcChangedMeanwhile;
        if (d.kind == UpdateKind::Delete) rows_.erase(row);
        else update(*row, d);
        return std::nullopt;
    }

private:
    std::vector<RowValues>::iterator find(const RowValues& values) {
        // Finds the first row whose key columns all equal the given values; with no key column
        // all_of is true, so the first row matches.
        return std::find_if(rows_.begin(), rows_.end(), [&](const RowValues& row) {
            return std::all_of(keys_.begin(), keys_.end(),
                               [&](int c) { return sameValue(valueAt(row, c), valueAt(values, c)); });
        });
    }
    std::optional<ReconcileCode> insert(const DeltaRow& d) {
        bool keyMissing =
            std::any_of(keys_.begin(), keys_.end(), [&](int c) { return valueAt(d.current, c).isNullOrEmpty(); });
        // An insert with a null or empty key, or a key already present, is refused as
        // rcConstraint.
        if (keyMissing || find(d.current) != rows_.end()) return rcConstraint;
        rows_.push_back(d.current);
        return std::nullopt;
    }
    void update(RowValues& row, const DeltaRow& d) {
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            // Uses the delta's changed mask where it covers the column; past its end, a column
            // counts as changed when current differs from original. Read-only columns are never
            // written.
            bool changed = c < d.changed.size() ? d.changed[c] : !sameValue(d.current[c], d.original[c]);
            if (changed && !columns_[c].has(cfReadOnly)) row[c] = d.current[c];
        }
    }

    const std::vector<ColumnDef>& columns_;
    std::vector<RowValues> rows_;
    std::vector<int> keys_;
    std::optional<std::size_t> flag_;
};

}  // namespace

MemoryProvider::MemoryProvider() : tables_(std::make_shared<Tables>()) {}

MemoryProvider::MemoryProvider(std::shared_ptr<Tables> tables) : tables_(std::move(tables)) {}

std::shared_ptr<MemoryProvider> MemoryProvider::newSession() const {
    // Shares tables_, so both connections see and change the same rows; the new one starts with no
    // queries and zero packets served.
    return std::shared_ptr<MemoryProvider>(new MemoryProvider(tables_));
}

// Names are stored upper-cased, so lookups ignore ASCII case. Replacing a table drops this
// connection's query on it, so its old snapshot is not served.
void MemoryProvider::addProvider(std::string name, Table table) {
    std::string key = upperAscii(std::move(name));
    (*tables_)[key] = std::move(table);
    queries_.erase(key);
}

MemoryProvider::Table& MemoryProvider::table(const std::string& provider) {
    auto it = tables_->find(upperAscii(provider));
    if (it == tables_->end()) throw EDatabaseError("Provider '" + provider + "' not found");
    return it->second;
}

MemoryProvider::Query& MemoryProvider::query(const std::string& provider) {
    // Looking the table up first throws for an unknown provider before operator[] could add an
    // empty Query for it.
    table(provider);  // the provider must exist
    return queries_[upperAscii(provider)];
}

Variant MemoryProvider::dataRequest(const std::string& provider, const Variant& request) {
    Query& q = query(provider);
    const Variant& r = request.deref();
    // The request may be wrapped, hence deref. It must be a two-element array whose indices start
    // at lowBound, not necessarily 0.
    if (!r.isArray() || r.length() != 2) throw EDatabaseError("A data request is [where, order by]");
    q.where = r[r.lowBound()].toWide();
    q.orderBy = r[r.lowBound() + 1].toString();
    // Clearing the snapshot and the opened flag makes the next getRecords run a fresh query with
    // these texts, even without reset.
    q.rows.clear();
    q.opened = false;
    return Variant();
}

void MemoryProvider::runQuery(const Table& table, Query& q) {
    // The where text arrives as UTF-16 and is turned back into code-page bytes for parsing. Each
    // run restarts the cursor and marks the query open, including the "1=2" case, which yields no
    // rows.
    std::string where = trimmedCopy(utf16ToCodePage(q.where));
    q.rows.clear();
    q.next = 0;
    q.opened = true;
    if (where == "1=2") return;
    // "All" in any case selects every row, as an empty text does.
    if (upperAscii(where) == "ALL") where.clear();
    std::vector<Term> terms = where.empty() ? std::vector<Term>{} : parseWhere(table.columns, where);
    std::vector<std::pair<int, bool>> order;
    std::string list = q.orderBy;
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        std::string item = trimmedCopy(list.substr(start, comma - start));
        bool desc = false;
        // A trailing " DESC" in any case marks a descending column. The size test needs at least
        // one character before it, so "DESC" alone is read as a column name.
        if (item.size() > 5 && upperAscii(item.substr(item.size() - 5)) == " DESC") {
            desc = true;
            item = trimmedCopy(item.substr(0, item.size() - 5));
        }
        if (!item.empty()) order.emplace_back(columnIndex(table.columns, item), desc);
        start = comma + 1;
    }
    // Matched rows are copied, so later changes to the table do not reach an opened query.
    for (const RowValues& row : table.rows) {
        bool match = std::all_of(terms.begin(), terms.end(), [&](const Term& t) {
            return sameValue(row[static_cast<std::size_t>(t.column)], t.value);
        });
        if (match) q.rows.push_back(row);
    }
    if (order.empty()) return;
    // A stable sort keeps table order among rows that are equal on every order column. The first
    // column that differs decides, reversed for DESC.
    std::stable_sort(q.rows.begin(), q.rows.end(), [&](const RowValues& a, const RowValues& b) {
        for (auto [column, desc] : order) {
            int c = compareValues(a[static_cast<std::size_t>(column)], b[static_cast<std::size_t>(column)]);
            if (c != 0) return desc ? c > 0 : c < 0;
        }
        return false;
    });
}

DataPacket MemoryProvider::getRecords(const std::string& provider, int count, bool reset) {
    Query& q = query(provider);
    const Table& t = table(provider);
    // A query runs on the first fetch after dataRequest or when reset is asked; later calls
    // continue from next.
    if (reset || !q.opened) runQuery(t, q);
    DataPacket packet;
    packet.columns = t.columns;
    std::size_t remaining = q.rows.size() - q.next;
    // A negative count takes everything left. For example, 5 rows fetched 2 at a time give rows
    // 0-1, then 2-3, then 4 with endOfData set; a further call returns no rows with endOfData
    // true.
    std::size_t take = count < 0 ? remaining : std::min(remaining, static_cast<std::size_t>(count));
    auto first = q.rows.begin() + static_cast<std::ptrdiff_t>(q.next);
    packet.rows.assign(first, first + static_cast<std::ptrdiff_t>(take));
    q.next += take;
    packet.endOfData = q.next >= q.rows.size();
    ++packetsServed_;
    return packet;
}

ApplyResult MemoryProvider::applyUpdates(const std::string& provider, const Delta& delta, int maxErrors) {
    Table& t = table(provider);
    // Each delta row is applied to the copy in delta order. Refused rows are recorded with their
    // index and key context and skipped, while accepted rows keep their effect on the copy.
    Resolution resolution(t);
    ApplyResult result;
    for (std::size_t i = 0; i < delta.rows.size(); ++i) {
        const DeltaRow& d = delta.rows[i];
        std::optional<ReconcileCode> code = resolution.apply(d);
        if (!code) continue;
        const RowValues& keySource = d.kind == UpdateKind::Insert ? d.current : d.original;
        result.errors.push_back(ReconcileError{static_cast<int>(i), d.kind, *code, std::u16string(reconcileText(*code)),
                                               reconcileContext(keySource, resolution.keys())});
        ++result.errorCount;
        // maxErrors -1 never stops the apply. Otherwise the error that takes the count past the
        // limit returns at once, and the table keeps its rows; for example, maxErrors 0 stops at
        // the first error.
        if (maxErrors >= 0 && result.errorCount > maxErrors) {
            result.rolledBack = true;  // nothing is stored
            return result;
        }
    }
    // Reached only within the limit: the accepted rows are stored even when some rows were
    // refused.
    t.rows = resolution.takeRows();
    return result;
}

}  // namespace corvane::db
