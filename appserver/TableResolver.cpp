/*
 * Writes a client's delta of inserted, modified and deleted rows into the provider's table inside
 * one write transaction. apply runs mapColumns to match delta columns to the table and to find the
 * key and FLAG columns. It then orders the rows and hands them to applyOnce, rerunning the whole
 * transaction when the database reports a conflict. Each row passes through attempt and applyRow
 * to an INSERT, UPDATE or DELETE. A row that cannot be written becomes a RowRefused and then a
 * ReconcileError. Updates and deletes match the row's original key and FLAG, so a row changed
 * meanwhile affects nothing and is refused.
 */
#include "appserver/TableResolver.h"

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "appserver/Session.h"
#include "appserver/SqlDialect.h"
#include "platform/core/AsciiText.h"
#include "platform/core/CodePage.h"

namespace corvane::appserver {

namespace {

// Returns the first column whose name matches without ASCII case, or -1.
int deltaColumnIndex(const std::vector<ColumnDef>& columns, std::string_view name) {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (equalsIgnoringAsciiCase(columns[i].name, name)) return static_cast<int>(i);
    return -1;
}

// One savepoint name serves every row; attempt releases it or rolls back to it before the next row
// takes it.
constexpr const char* kSavepoint = "apply_row";
constexpr int kApplyAttempts = 5;

}  // namespace

TableResolver::TableResolver(Session& session, const ProviderSpec& spec) : session_(session), spec_(spec) {}
TableResolver::~TableResolver() = default;

void TableResolver::mapColumns(const Delta& delta) {
    // An empty column list is taken to mean the table does not exist.
    const std::vector<ColumnInfo>& tableColumns = session_.db().tableColumns(spec_.table);
    if (tableColumns.empty()) throw EOleError("the program's table " + spec_.table + " does not exist");
    // delta_ and the maps below hold state for the row methods; apply always calls mapColumns
    // before any row is written.
    delta_ = &delta;
    tableColumn_.clear();
    tableColumn_.reserve(delta.columns.size());
    for (const ColumnDef& c : delta.columns) {
        if (!isIdentifier(c.name)) throw EOleError("invalid column name in the changes: " + c.name);
        // A delta usually lists the table's columns in the table's order.
        std::size_t at = tableColumn_.size();
        // Tries an exact, case-sensitive match at the same position; otherwise the name is looked
        // up with columnIndex.
        bool inPlace = at < tableColumns.size() && tableColumns[at].name == c.name;
        tableColumn_.push_back(inPlace ? static_cast<int>(at) : columnIndex(tableColumns, c.name));
    }
    keyColumns_.clear();
    for (const std::string& key : spec_.keyFields) {
        int i = deltaColumnIndex(delta.columns, key);
        // A key column must be in both the delta and the table, since the row conditions use it to
        // find the stored row.
        if (i < 0 || !inTable(static_cast<std::size_t>(i))) throw EOleError("the changes lack the key column " + key);
        keyColumns_.push_back(i);
    }
    if (keyColumns_.empty()) throw EOleError("the program's table has no key");
    flagColumn_ = deltaColumnIndex(delta.columns, "FLAG");
    // A FLAG the table lacks is ignored, so the row condition then compares keys only.
    if (flagColumn_ >= 0 && !inTable(static_cast<std::size_t>(flagColumn_))) flagColumn_ = -1;
}

ApplyResult TableResolver::apply(const Delta& delta, int maxErrors) {
    mapColumns(delta);
    const std::vector<std::size_t> order = rowsInKeyOrder(delta);
    // A deadlock or serialization failure rolled everything back: run the
    // whole apply again, a bounded number of times.
    for (int attempt = 1;; ++attempt) {
        try {
            ApplyResult result = applyOnce(delta, order, maxErrors);
            // Errors are reported in the order of the delta's rows.
            std::stable_sort(result.errors.begin(), result.errors.end(),
                             [](const ReconcileError& a, const ReconcileError& b) { return a.row < b.row; });
            return result;
        } catch (const ESqlRetry& e) {
            if (attempt >= kApplyAttempts)
                throw EOleError(std::string("nothing was saved: the database kept reporting conflicts with other "
                                            "users' changes (") +
                                e.what() + "); save again");
            // Waits 5 × attempt ms plus 0 to 19 ms, for example 10 to 29 ms after the second
            // failure. The fifth failure ends the loop with the error above.
            std::this_thread::sleep_for(std::chrono::milliseconds(5 * attempt + randombytes_uniform(20)));
        }
    }
}

// On a database server rows are written in the order of their keys, so
// that two applies that touch the same rows lock them in the same order
// and do not deadlock. (SQLite runs one writer at a time: the delta's order.)
// A delta that changes a key keeps its own order: its rows may depend on
// it (a row deleted before another takes its key).
std::vector<std::size_t> TableResolver::rowsInKeyOrder(const Delta& delta) const {
    std::vector<std::size_t> order(delta.rows.size());
    for (std::size_t r = 0; r < order.size(); ++r) order[r] = r;
    // On SQLite, or for a delta that changes a key, the delta's own order is kept.
    if (session_.db().engine() == Engine::Sqlite || changesAKey(delta)) return order;
    std::vector<std::u16string> keys(delta.rows.size());
    for (std::size_t r = 0; r < delta.rows.size(); ++r) {
        const DeltaRow& row = delta.rows[r];
        // Inserts have only current values; every other row is found by its original key.
        const RowValues& values = row.kind == UpdateKind::Insert ? row.current : row.original;
        for (int k : keyColumns_) {
            std::size_t column = static_cast<std::size_t>(k);
            if (column < values.size()) keys[r] += values[column].toWide();
            // The separator keeps compound keys apart: ("A","BC") and ("AB","C") build different
            // texts. Keys compare as texts, so 10 sorts before 9; the order only has to be the
            // same for every apply.
            keys[r] += u'\x1f';
        }
    }
    // A stable sort keeps rows with equal keys in delta order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    return order;
}

bool TableResolver::changesAKey(const Delta& delta) const {
    for (const DeltaRow& row : delta.rows) {
        // Only Modify rows can change a key.
        if (row.kind != UpdateKind::Modify) continue;
        for (int k : keyColumns_)
            if (columnChanged(row, static_cast<std::size_t>(k))) return true;
    }
    return false;
}

ApplyResult TableResolver::applyOnce(const Delta& delta, const std::vector<std::size_t>& order, int maxErrors) {
    ApplyResult result;
    WriteTransaction tx(session_.db());
    for (std::size_t r : order) {
        // With maxErrors 0, rows run without savepoints, because the first refusal already exceeds
        // the limit and rolls everything back.
        std::optional<RowRefused> refusal = attempt(delta.rows[r], maxErrors != 0);
        if (!refusal) continue;
        result.errors.push_back(errorOf(r, delta.rows[r], std::move(*refusal)));
        ++result.errorCount;
        // A negative maxErrors allows any number of refusals. With maxErrors 2, the third refusal
        // returns with rolledBack set and three errors.
        if (maxErrors >= 0 && result.errorCount > maxErrors) {
            result.rolledBack = true;
            return result;  // the transaction rolls back as tx leaves
        }
    }
    tx.commit();
    return result;
}

std::optional<RowRefused> TableResolver::attempt(const DeltaRow& row, bool isolated) {
    Database& db = session_.db();
    // The savepoint lets one refused row be undone while the rows before it stay in the
    // transaction.
    if (isolated) db.savepoint(kSavepoint);
    std::optional<RowRefused> refusal;
    try {
        applyRow(row);
    } catch (const RowRefused& r) {
        refusal = r;
    } catch (const ESqlRetry&) {
        throw;  // the whole apply runs again
    } catch (const ESqlConnectionLost&) {
        // A lost connection also passes straight through, and apply does not retry it.
        throw;
    } catch (const ESqlConstraint& e) {
        // A constraint failure gets the code's text followed by the database's message; any other
        // ESqlError becomes rcDatabaseError.
        refusal = RowRefused{rcConstraint, std::u16string(reconcileText(rcConstraint)) + u": " + utf8ToUtf16(e.what())};
    } catch (const ESqlError& e) {
        refusal = RowRefused{rcDatabaseError, utf8ToUtf16(e.what())};
    }
    // Without a savepoint nothing is undone here; the refusal makes applyOnce return early and its
    // transaction rolls back.
    if (!isolated) return refusal;
    if (refusal) db.rollbackToSavepoint(kSavepoint);
    else db.releaseSavepoint(kSavepoint);
    return refusal;
}

void TableResolver::applyRow(const DeltaRow& row) {
    // The width check comes first so the statements below can index values by column.
    beforeApply(row);
    switch (row.kind) {
        case UpdateKind::Insert:
            insertRow(row);
            break;
        case UpdateKind::Modify:
            updateRow(row);
            break;
        case UpdateKind::Delete:
            deleteRow(row);
            break;
    }
}

ReconcileError TableResolver::errorOf(std::size_t index, const DeltaRow& row, RowRefused refusal) const {
    const RowValues& keySource = row.kind == UpdateKind::Insert ? row.current : row.original;
    return ReconcileError{static_cast<int>(index), row.kind, refusal.code, std::move(refusal.message),
                          reconcileContext(keySource, keyColumns_)};
}

void TableResolver::beforeApply(const DeltaRow& row) {
    const std::size_t width = columns().size();
    bool needsOriginal = row.kind != UpdateKind::Insert;
    bool needsCurrent = row.kind != UpdateKind::Delete;
    // An insert needs current values, a delete original values, and a modify both, each as wide as
    // the delta's columns.
    if ((needsOriginal && row.original.size() != width) || (needsCurrent && row.current.size() != width))
        throw RowRefused{rcMalformedRow, std::u16string(reconcileText(rcMalformedRow))};
}

void TableResolver::insertRow(const DeltaRow& row) {
    std::string names, marks;
    std::vector<Variant> params;
    for (std::size_t i = 0; i < columns().size(); ++i) {
        // Columns absent from the table, or whose value is empty, are left out of the statement.
        if (!inTable(i) || row.current[i].isEmpty()) continue;
        if (!names.empty()) {
            names += ", ";
            marks += ", ";
        }
        names += quoted(i);
        marks += "?";
        params.push_back(row.current[i]);
    }
    // A row with no value in any table column is refused as malformed.
    if (names.empty()) throw RowRefused{rcMalformedRow, u"新增的记录没有任何栏位值"};
    execute(session_.db(), "INSERT INTO \"" + spec_.table + "\" (" + names + ") VALUES (" + marks + ")", params);
}

void TableResolver::updateRow(const DeltaRow& row) {
    Condition where = originalRowCondition(row);
    std::string sets;
    std::vector<Variant> params;
    for (std::size_t i = 0; i < columns().size(); ++i) {
        if (!inTable(i)) continue;
        if (!columnChanged(row, i)) continue;
        if (!sets.empty()) sets += ", ";
        sets += quoted(i) + " = ?";
        // An empty current value is stored as NULL.
        params.push_back(row.current[i].isEmpty() ? Variant::null() : row.current[i]);
    }
    if (sets.empty()) {
        // Nothing to store; still refuse a row saved meanwhile.
        if (queryAll(session_.db(), "SELECT 1 FROM \"" + spec_.table + "\" WHERE " + where.sql, where.params).empty())
            refuseAsSavedMeanwhile(row);
        return;
    }
    // The WHERE parameters follow the SET ones, matching the order of the "?" marks.
    params.insert(params.end(), where.params.begin(), where.params.end());
    // Zero updated rows means the original key and FLAG no longer match a stored row.
    if (execute(session_.db(), "UPDATE \"" + spec_.table + "\" SET " + sets + " WHERE " + where.sql, params) == 0)
        refuseAsSavedMeanwhile(row);
}

void TableResolver::deleteRow(const DeltaRow& row) {
    Condition where = originalRowCondition(row);
    if (execute(session_.db(), "DELETE FROM \"" + spec_.table + "\" WHERE " + where.sql, where.params) == 0)
        refuseAsSavedMeanwhile(row);
}

bool TableResolver::columnChanged(const DeltaRow& row, std::size_t column) {
    // The delta's changed flags decide when present. Otherwise current and original values are
    // compared, and a column outside either list counts as unchanged.
    if (column < row.changed.size()) return row.changed[column];
    return column < row.current.size() && column < row.original.size() && !(row.current[column] == row.original[column]);
}

// The name passed isIdentifier in mapColumns, so it holds only letters, digits and underscores.
std::string TableResolver::quoted(std::size_t column) const { return "\"" + columns()[column].name + "\""; }

TableResolver::Condition TableResolver::keyCondition(const DeltaRow& row, bool current) const {
    Condition key;
    const RowValues& values = current ? row.current : row.original;
    for (int k : keyColumns_) {
        if (!key.sql.empty()) key.sql += " AND ";
        key.sql += quoted(static_cast<std::size_t>(k)) + " = ?";
        key.params.push_back(values[static_cast<std::size_t>(k)]);
    }
    return key;
}

TableResolver::Condition TableResolver::originalRowCondition(const DeltaRow& row) const {
    Condition where = keyCondition(row);
    if (flagColumn_ >= 0) {
        where.sql += " AND \"FLAG\" IS ?";
        where.params.push_back(row.original[static_cast<std::size_t>(flagColumn_)]);
    }
    return where;
}

void TableResolver::refuseAsSavedMeanwhile(const DeltaRow& row) {
    Condition key = keyCondition(row);
    // The key alone tells the two cases apart: no row with the key means deleted meanwhile, while
    // a row that is still there means changed meanwhile.
    bool gone = queryAll(session_.db(), "SELECT 1 FROM \"" + spec_.table + "\" WHERE " + key.sql, key.params).empty();
    ReconcileCode code = gone ? rcDeletedMeanwhile : rcChangedMeanwhile;
    throw RowRefused{code, std::u16string(reconcileText(code))};
}

}  // namespace corvane::appserver
