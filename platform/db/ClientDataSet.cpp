/*
 * Implements the client data set. Rows come from a provider connection, a given packet, or an
 * empty created set. They are converted per column into stored records in a RecordStore whose
 * change log becomes a Delta for applyUpdates. A sorted, range-filtered view over the store drives
 * the cursor. Sort keys come from IndexName or IndexFieldNames, and hash indexes stamped with the
 * store's version speed up exact locate and lookup. Dataset columns hold nested RecordStores,
 * which nested details bind to as their master's current record moves. A MasterLink limits rows to
 * the values of a master's fields.
 */
#include "platform/db/ClientDataSet.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_map>

#include "platform/core/AsciiText.h"
#include "platform/core/CodePage.h"
#include "platform/db/DataSource.h"
#include "platform/db/DispatchProvider.h"
#include "platform/db/GbkText.h"

namespace corvane::db {
namespace {

// Text columns are stored as GBK byte strings and travel as UTF-16.
bool isTextType(FieldType type) { return type == FieldType::String || type == FieldType::Memo; }

// Coerces an incoming value to the column's stored kind, with null and empty both stored as Null.
// The text "12" in an integer column becomes 12. The number 45000 in a date column becomes a date
// of 45000 days.
Variant fromWire(const Variant& value, const ColumnDef& column) {
    const Variant& v = value.deref();
    if (v.isNullOrEmpty()) return Variant::null();
    switch (column.type) {
        case FieldType::String:
        case FieldType::Memo:
            return Variant(v.toString());
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::LargeInt:
            return Variant(static_cast<long long>(v.toInt()));
        case FieldType::Float:
        case FieldType::Currency:
        case FieldType::BCD:
            return Variant(v.toDouble());
        case FieldType::Boolean:
            return Variant(v.toBool());
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::DateTime:
            return v.type() == VarType::Date ? v : Variant::date(v.toDouble());
        // Nested rows are built by recordFromWire, never here.
        case FieldType::DataSet:
            return Variant::null();
    }
    return v;
}

Variant toWire(const Variant& value, const ColumnDef& column) {
    // Text goes out as UTF-16 converted from GBK. Other kinds go out as stored.
    if (value.isNullOrEmpty()) return Variant::null();
    if (isTextType(column.type)) return Variant(value.toWide());
    return value;
}

// Null sorts before any value, and two nulls are equal: with a null and b set, the result is 0 - 1
// = -1.
int compareValues(const Variant& a, const Variant& b, bool text, bool caseInsensitive) {
    bool an = a.isNullOrEmpty(), bn = b.isNullOrEmpty();
    if (an || bn) return (an ? 0 : 1) - (bn ? 0 : 1);
    if (text) {
        // Text keys assume byte-string values, since asString throws for any other kind.
        const std::string& x = a.asString();
        const std::string& y = b.asString();
        return caseInsensitive ? compareGbkIgnoreCase(x, y) : x.compare(y);
    }
    // Booleans order false before true, whatever the other side's kind.
    if (a.type() == VarType::Boolean || b.type() == VarType::Boolean) return int(a.toBool()) - int(b.toBool());
    double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

// A hash key for the values of a row: each value tagged by its kind, texts
// with their length, numbers and dates by their double's bytes.
void appendKey(std::string& key, const Variant& value, bool text, bool caseInsensitive) {
    // The 'N' tag keeps null apart from the empty text, which gets 'S' and length 0.
    if (value.isNullOrEmpty()) {
        key += 'N';
        return;
    }
    if (text) {
        const std::string& s = value.asString();
        key += 'S';
        // The length prefix keeps ("ab","c") and ("a","bc") apart when keys are concatenated.
        std::uint32_t n = static_cast<std::uint32_t>(s.size());
        key.append(reinterpret_cast<const char*>(&n), sizeof n);
        key += caseInsensitive ? upperGbk(s) : s;
        return;
    }
    if (value.type() == VarType::Boolean) {
        key += value.toBool() ? "B1" : "B0";
        return;
    }
    // Every number and date is keyed by its double. Integer 1, Float 1.0 and date day 1 share a
    // key, as storedAlike treats them as equal.
    double d = value.toDouble();
    if (d == 0) d = 0;  // -0 and 0 are the same key
    key += 'D';
    key.append(reinterpret_cast<const char*>(&d), sizeof d);
}

// Puts rows into the order of the sorted items (each naming its row).
template <class Item>
void permute(std::vector<std::shared_ptr<Record>>& rows, const std::vector<Item>& items) {
    // Each named row is moved out, so every index may appear only once. The result has as many
    // rows as items.
    std::vector<std::shared_ptr<Record>> sorted;
    // Reserving the old capacity keeps the row list's room after the swap.
    sorted.reserve(rows.capacity());
    for (const Item& item : items) sorted.push_back(std::move(rows[item.row]));
    rows.swap(sorted);
}

}  // namespace

// Used for master ranges and for a modify row's changed flags. Nulls match only nulls, texts match
// only texts by bytes, booleans match by truth, and other values match numerically, so Integer 2
// equals Float 2.0.
bool storedAlike(const Variant& a, const Variant& b) {
    if (a.isNullOrEmpty() || b.isNullOrEmpty()) return a.isNullOrEmpty() && b.isNullOrEmpty();
    if (a.isString() && b.isString()) return a.asString() == b.asString();
    if (a.isString() || b.isString()) return false;
    if (a.type() == VarType::Boolean || b.type() == VarType::Boolean) return a.toBool() == b.toBool();
    return a.toDouble() == b.toDouble();
}

// ------------------------------------------------------------------ IndexDefs

IndexDef& IndexDefs::add(std::string name, std::string fields, unsigned options, std::string descFields) {
    // Names match ignoring ASCII case. Redefining a name replaces its fields, options and
    // descending fields in place, and leaves its case-insensitive fields as they were.
    if (IndexDef* existing = find(name)) {
        existing->fields = std::move(fields);
        existing->options = options;
        existing->descFields = std::move(descFields);
        return *existing;
    }
    items_.push_back(IndexDef{std::move(name), std::move(fields), options, std::move(descFields), {}});
    return items_.back();
}

IndexDef* IndexDefs::find(std::string_view name) {
    for (IndexDef& def : items_)
        if (equalsIgnoringAsciiCase(def.name, name)) return &def;
    return nullptr;
}

// Shares the lookup of the non-const overload.
const IndexDef* IndexDefs::find(std::string_view name) const { return const_cast<IndexDefs*>(this)->find(name); }

// ------------------------------------------------------------------ helpers

struct ClientDataSet::HashIndex {
    // Slots are the record value positions keyed, text says per slot whether its key is textual,
    // and map holds key to record as a multimap because rows may share a key.
    std::vector<int> slots;
    std::vector<bool> text;
    bool caseInsensitive = false;
    std::unordered_multimap<std::string, Record*> map;

    // The concatenation of each slot's appendKey, in slot order.
    std::string keyOf(const RowValues& values) const {
        std::string key;
        for (std::size_t i = 0; i < slots.size(); ++i)
            appendKey(key, values[static_cast<std::size_t>(slots[i])], text[i], caseInsensitive);
        return key;
    }
    void add(Record& record) { map.emplace(keyOf(record.values), &record); }
    // Takes the values separately because, after an edit, the record already holds new values
    // while its entry sits under the old key. Only this record's entry is erased.
    void remove(const RowValues& values, Record& record) {
        auto range = map.equal_range(keyOf(values));
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second == &record) {
                map.erase(it);
                return;
            }
        }
    }
};

// Turns each master event into masterChanged. A recordChanged for one field is ignored, and a null
// field stands for the whole record.
class ClientDataSet::MasterLink : public DataLink {
public:
    explicit MasterLink(ClientDataSet& detail) : detail_(detail) {}
    void activeChanged() override { detail_.masterChanged(); }
    void dataSetChanged() override { detail_.masterChanged(); }
    void dataSetScrolled() override { detail_.masterChanged(); }
    void recordChanged(Field* field) override {
        if (!field) detail_.masterChanged();
    }

private:
    ClientDataSet& detail_;
};

// ------------------------------------------------------------------ life

CORVANE_DEFINE_CLASS(ClientDataSet, "TClientDataSet", DataSet,
                     p.str("ProviderName", &ClientDataSet::providerName, &ClientDataSet::setProviderName)
                         .integer("PacketRecords", &ClientDataSet::packetRecords, &ClientDataSet::setPacketRecords)
                         .boolean("FetchOnDemand", &ClientDataSet::fetchOnDemand, &ClientDataSet::setFetchOnDemand)
                         .str("IndexFieldNames", &ClientDataSet::indexFieldNames, &ClientDataSet::setIndexFieldNames)
                         .str("IndexName", &ClientDataSet::indexName, &ClientDataSet::setIndexName)
                         .object("MasterSource", &ClientDataSet::masterSource, &ClientDataSet::setMasterSource)
                         .str("MasterFields", &ClientDataSet::masterFields, &ClientDataSet::setMasterFields)
                         .event("OnReconcileError", &ClientDataSet::OnReconcileError))

ClientDataSet::ClientDataSet(std::string name) : DataSet(std::move(name)) {}

// Drops the master link, clears the back pointer of each nested detail, and leaves the nested
// master's list.
ClientDataSet::~ClientDataSet() {
    masterLink_.reset();
    for (ClientDataSet* detail : nested_) detail->nestedMaster_ = nullptr;
    if (nestedMaster_) std::erase(nestedMaster_->nested_, this);
}

void ClientDataSet::setProviderConnection(std::shared_ptr<ProviderConnection> connection) {
    connection_ = std::move(connection);
}

// The remote server's providers are reached through its AS_* members.
void ClientDataSet::setRemoteServer(DispatchRef server) {
    remoteServer_ = std::move(server);
    // A server gets a DispatchProvider connection. A null server clears the connection.
    connection_ = remoteServer_ ? std::make_shared<DispatchProvider>(remoteServer_) : nullptr;
}

ProviderConnection& ClientDataSet::connection() {
    // A connection and a provider name are both required for any provider call.
    if (!connection_ || providerName_.empty()) throw EDatabaseError(name() + ": Missing data provider or data packet");
    return *connection_;
}

Variant ClientDataSet::dataRequest(const Variant& request) {
    const Variant& r = request.deref();
    // The request must be a one-dimensional array of exactly two elements, [where, order by]. It
    // is passed on as given, references included.
    if (!r.isArray() || r.dimCount() != 1 || r.length() != 2)
        throw EDatabaseError(name() + ": a data request is [where, order by]");
    return connection().dataRequest(providerName_, request);
}

// ------------------------------------------------------------------ opening

std::shared_ptr<Record> ClientDataSet::recordFromWire(const RowValues& row,
                                                      const std::vector<ColumnDef>& columns) const {
    // Sized to the larger of the packet's columns and slotCount, so slots beyond the packet, such
    // as calculated ones, exist from the start as null. A short row leaves its missing columns
    // null.
    auto record = std::make_shared<Record>();
    record->values.resize(std::max<std::size_t>(columns.size(), static_cast<std::size_t>(slotCount())),
                          Variant::null());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const Variant& value = c < row.size() ? row[c].deref() : Variant::null();
        if (columns[c].type != FieldType::DataSet) {
            record->values[c] = fromWire(value, columns[c]);
            continue;
        }
        // A dataset column becomes a new RecordStore of nested rows, empty when the value is not
        // an array. Details are pushed in column order, so details[n] belongs to the n-th dataset
        // column.
        auto detail = std::make_shared<RecordStore>();
        RecordStore::Rows nestedRows;
        if (value.isArray()) {
            for (int i = value.lowBound(); i <= value.highBound(); ++i) {
                const Variant& nestedRow = value[i].deref();
                RowValues values;
                if (nestedRow.isArray())
                    for (int j = nestedRow.lowBound(); j <= nestedRow.highBound(); ++j) values.push_back(nestedRow[j]);
                auto nestedRecord = std::make_shared<Record>();
                // Nested records get one slot per nested column. Extra wire values are ignored,
                // and missing ones stay null.
                nestedRecord->values.resize(columns[c].nested.size(), Variant::null());
                for (std::size_t k = 0; k < columns[c].nested.size() && k < values.size(); ++k)
                    nestedRecord->values[k] = fromWire(values[k], columns[c].nested[k]);
                nestedRows.push_back(std::move(nestedRecord));
            }
        }
        detail->append(std::move(nestedRows));
        record->details.push_back(std::move(detail));
    }
    return record;
}

void ClientDataSet::loadPacket(const DataPacket& packet) {
    // Fields are bound before the sort keys are computed, because updateSortKeys looks up fields
    // by name.
    bindFields(packet.columns);
    setStore(std::make_shared<RecordStore>());
    endOfData_ = packet.endOfData;
    updateSortKeys();
    // Room for further packets, so that appending rarely moves the list.
    store().reserve(packet.rows.size() + packet.rows.size() / 4 + 64);
    RecordStore::Rows records;
    records.reserve(packet.rows.size());
    for (const RowValues& row : packet.rows) {
        auto record = recordFromWire(row, columns());
        // Calculated fields are filled before a record joins the store.
        if (hasCalculatedFields()) calculateFields(*record);
        records.push_back(std::move(record));
    }
    store().append(std::move(records));
}

// Opens from one of four sources: the nested master's current record, a pending packet, an empty
// created set, or the provider's first packet.
void ClientDataSet::internalOpen() {
    // Field objects are rebound on open, so the index and locate caches from before would point at
    // stale fields.
    clearHashIndexes();
    lastLocateFields_.clear();
    lastLocateList_.clear();
    if (nestedMaster_) {
        if (!nestedMaster_->active()) throw EDatabaseError(name() + ": master dataset is not open");
        Field& field = nestedMaster_->fieldByName(nestedFieldName_);
        int slot = slotOf(field);
        if (field.dataType() != FieldType::DataSet || slot < 0)
            throw EDatabaseError(name() + ": '" + nestedFieldName_ + "' is not a dataset field");
        // A nested data set takes its columns from the nested definitions of the master's dataset
        // column.
        bindFields(nestedMaster_->columns()[static_cast<std::size_t>(slot)].nested);
        updateSortKeys();
        // Nested rows are all present, so fetching more returns nothing.
        endOfData_ = true;
        bindToMaster();
        return;
    }
    if (pendingData_) {
        loadPacket(*pendingData_);
        // A packet given through setData counts as complete, whatever its own end flag says.
        endOfData_ = true;
    } else if (created_) {
        DataSet::internalOpen();
        endOfData_ = true;
        updateSortKeys();
    } else {
        loadPacket(connection().getRecords(providerName_, packetRecords_, true));
    }
    // The master range is applied once the rows are loaded.
    if (masterSource()) masterChanged();
}

void ClientDataSet::internalClose() {
    // Nested details are closed first, since their stores live in this set's records.
    for (ClientDataSet* detail : nested_) detail->close();
    clearHashIndexes();
    sortKeys_.clear();
    endOfData_ = true;
    lastLocateFields_.clear();
    lastLocateList_.clear();
    noMasterRecord_ = false;
}

void ClientDataSet::setData(const DataPacket& packet) {
    close();
    // internalOpen reads the copy. It is reset on success and on failure, so a later open goes
    // back to the provider.
    pendingData_ = std::make_unique<DataPacket>(packet);
    try {
        open();
    } catch (...) {
        pendingData_.reset();
        throw;
    }
    pendingData_.reset();
}

void ClientDataSet::createDataSet() {
    close();
    // Like setData, the flag lasts only for this open.
    created_ = true;
    try {
        open();
    } catch (...) {
        created_ = false;
        throw;
    }
    created_ = false;
}

void ClientDataSet::appendRows(const std::vector<RowValues>& rows) {
    RecordStore::Rows records;
    records.reserve(rows.size());
    for (const RowValues& row : rows) {
        auto record = recordFromWire(row, columns());
        if (hasCalculatedFields()) calculateFields(*record);
        records.push_back(std::move(record));
    }
    // The current record and the store's version are taken before appending, to keep the cursor
    // and to decide whether the indexes can follow.
    std::shared_ptr<Record> current = currentShared();
    std::uint64_t versionBefore = store().version();
    store().append(records);
    // The view and the indexes follow the new rows instead of being rebuilt.
    if (indexVersion_ == versionBefore) {
        for (auto& index : hashIndexes_)
            for (const auto& record : records) index->add(*record);
        indexVersion_ = store().version();
    }
    // Only rows inside the master range join the view.
    for (auto& record : records)
        if (inRange(*record)) showRecord(std::move(record));
    adoptStoreChange(versionBefore);
    keepCursorOn(current);
}

void ClientDataSet::appendData(const DataPacket& packet) {
    checkBrowseMode();
    int before = recordCount();
    appendRows(packet.rows);
    // Listeners hear of the change only when the view grew.
    if (recordCount() > before) notify(DataEvent::DataSetChange);
}

int ClientDataSet::getNextPacket() {
    checkBrowseMode();
    // A complete or nested set fetches nothing and returns 0 without contacting the provider.
    if (endOfData_ || nestedMaster_) return 0;
    DataPacket packet = connection().getRecords(providerName_, packetRecords_, false);
    // The end flag is set before appending, so listeners notified during the append already see
    // it.
    endOfData_ = packet.endOfData;
    appendData(packet);
    return static_cast<int>(packet.rows.size());
}

bool ClientDataSet::fetchMore() {
    // Returns false instead of throwing when there is no connection.
    if (!fetchOnDemand_ || endOfData_ || nestedMaster_ || !connection_) return false;
    return getNextPacket() > 0;
}

// Snapshots the visible rows in view order, in wire form, marked complete. Nested stores become
// arrays of row arrays without their deleted rows.
DataPacket ClientDataSet::data() const {
    DataPacket packet;
    packet.columns = columns();
    packet.endOfData = true;
    // rowOf and nestedRows call each other, so nestedRows is declared first and assigned after
    // rowOf captures it by reference.
    std::function<Variant(const RecordStore&, const std::vector<ColumnDef>&)> nestedRows;
    auto rowOf = [&](const Record& record, const std::vector<ColumnDef>& cols) {
        RowValues row;
        std::size_t detail = 0;
        for (std::size_t c = 0; c < cols.size(); ++c) {
            // details holds one store per dataset column in column order, hence the separate
            // counter.
            if (cols[c].type == FieldType::DataSet)
                row.push_back(nestedRows(*record.details[detail++], cols[c].nested));
            else row.push_back(toWire(record.values[c], cols[c]));
        }
        return row;
    };
    nestedRows = [&](const RecordStore& store, const std::vector<ColumnDef>& cols) {
        std::vector<Variant> rows;
        for (const auto& r : store.rows())
            if (!r->deleted()) rows.push_back(Variant::arrayOf(rowOf(*r, cols)));
        return Variant::arrayOf(std::move(rows));
    };
    for (int i = 0; i < recordCount(); ++i) packet.rows.push_back(rowOf(recordAt(i), columns()));
    return packet;
}

// ------------------------------------------------------------------ change log

int ClientDataSet::changeCount() const { return storePtr() ? storePtr()->changeCount() : 0; }

// Fills the delta and, in parallel, records, so that delta row i belongs to records[i]. The row
// numbers of reconcile errors refer to this order.
void ClientDataSet::collectDelta(Delta& delta, std::vector<std::shared_ptr<Record>>& records) const {
    const auto& cols = columns();
    delta.columns = cols;
    // Nested rows as arrays of row arrays: current or as fetched.
    std::function<Variant(const RecordStore&, const std::vector<ColumnDef>&, bool)> nestedRows =
        [&](const RecordStore& store, const std::vector<ColumnDef>& nestedCols, bool original) {
            // As fetched: deleted rows in their place, inserted ones left out.
            std::vector<const Record*> records;
            for (const auto& r : store.rows())
                if (original ? r->status != UpdateStatus::Inserted : !r->deleted()) records.push_back(r.get());
            std::vector<Variant> rows;
            for (const Record* r : records) {
                // A nested record with no original values, being unmodified or inserted, sends its
                // current values as the original.
                const RowValues& values = original && !r->original.empty() ? r->original : r->values;
                std::vector<Variant> row;
                for (std::size_t c = 0; c < nestedCols.size(); ++c) row.push_back(toWire(values[c], nestedCols[c]));
                rows.push_back(Variant::arrayOf(std::move(row)));
            }
            return Variant::arrayOf(std::move(rows));
        };
    auto wireRow = [&](const Record& record, const RowValues& values, bool original) {
        RowValues row;
        std::size_t detail = 0;
        for (std::size_t c = 0; c < cols.size(); ++c) {
            if (cols[c].type == FieldType::DataSet)
                row.push_back(nestedRows(*record.details[detail++], cols[c].nested, original));
            else row.push_back(toWire(values[c], cols[c]));
        }
        return row;
    };
    // Deletions first, then changes, then insertions, each in the order held.
    for (const auto& record : store().rows()) {
        if (!record->deleted()) continue;
        // A delete row carries only the values as fetched.
        delta.rows.push_back(DeltaRow{UpdateKind::Delete, wireRow(*record, record->original, true), {}, {}});
        records.push_back(record);
    }
    for (const auto& record : store().rows()) {
        bool nestedChanged = false;
        for (const auto& detail : record->details) nestedChanged = nestedChanged || detail->changeCount() > 0;
        // Modified records produce modify rows. So do unmodified records whose nested stores
        // logged changes.
        if (record->status != UpdateStatus::Modified && !(record->status == UpdateStatus::Unmodified && nestedChanged))
            continue;
        // An unmodified record keeps no original, so its current values serve as both sides.
        const RowValues& original = record->original.empty() ? record->values : record->original;
        DeltaRow row{UpdateKind::Modify, wireRow(*record, original, true), wireRow(*record, record->values, false), {}};
        std::size_t detail = 0;
        for (std::size_t c = 0; c < cols.size(); ++c) {
            // A dataset column counts as changed when its nested store logged changes. Other
            // columns compare with storedAlike, so Integer 5 changed to Float 5.0 is not flagged.
            if (cols[c].type == FieldType::DataSet) row.changed.push_back(record->details[detail++]->changeCount() > 0);
            else row.changed.push_back(!storedAlike(original[c], record->values[c]));
        }
        delta.rows.push_back(std::move(row));
        records.push_back(record);
    }
    for (const auto& record : store().rows()) {
        if (record->status != UpdateStatus::Inserted) continue;
        // An insert row carries only the new values.
        delta.rows.push_back(DeltaRow{UpdateKind::Insert, {}, wireRow(*record, record->values, false), {}});
        records.push_back(record);
    }
}

Delta ClientDataSet::delta() const {
    Delta result;
    std::vector<std::shared_ptr<Record>> records;
    // A closed set yields an empty delta.
    if (storePtr()) collectDelta(result, records);
    return result;
}

void ClientDataSet::revert(Record& record) {
    record.revert();
    // Reverted values may change calculated fields, so they are recomputed.
    if (hasCalculatedFields()) calculateFields(record);
}

void ClientDataSet::afterLogChange() { afterLogChange(currentShared(), cursor()); }

// The indexes are dropped because records may have been erased or reverted. The view is rebuilt
// around the previous record and position, then listeners and nested details follow.
void ClientDataSet::afterLogChange(const std::shared_ptr<Record>& previous, int position) {
    clearHashIndexes();
    refreshView(previous, position);
    notify(DataEvent::DataSetChange);
    currentRecordChanged();
}

int ClientDataSet::applyUpdates(int maxErrors) {
    checkBrowseMode();
    Delta delta;
    std::vector<std::shared_ptr<Record>> records;
    collectDelta(delta, records);
    // Nothing logged: returns 0 without calling the provider.
    if (delta.rows.empty()) return 0;
    ApplyResult result = connection().applyUpdates(providerName_, delta, maxErrors);
    // The handler sees each refused record as the current one; afterwards
    // the cursor goes back to the record it was on.
    std::shared_ptr<Record> current = currentShared();
    int position = cursor();

    enum class Outcome { Accept, Keep, Revert };
    // By default every sent change is accepted. If the provider rolled the batch back, every
    // change stays logged.
    std::vector<Outcome> outcome(records.size(), result.rolledBack ? Outcome::Keep : Outcome::Accept);
    bool aborted = false;
    for (const ReconcileError& error : result.errors) {
        // Error rows outside the sent records are ignored.
        if (error.row < 0 || error.row >= static_cast<int>(records.size())) continue;
        auto row = static_cast<std::size_t>(error.row);
        Record& record = *records[row];
        outcome[row] = Outcome::Keep;
        // The handler gets the previous error code together with the new one, which then replaces
        // it.
        int previous = record.errorCode;
        record.errorCode = error.errorCode;
        // After an Abort, the remaining errors only record their codes, and the handler is not
        // called again.
        if (aborted) continue;
        ReconcileAction action = ReconcileAction::Skip;
        if (OnReconcileError) {
            // The handler sees the refused record as current only when it is in the view.
            if (int shown = positionOf(record); shown >= 0) setCursor(shown);
            EReconcileError reconcile(utf16ToCodePage(error.message), utf16ToCodePage(error.context), error.errorCode,
                                      previous);
            OnReconcileError(*this, reconcile, error.kind, action);
            // Returning here applies no outcomes, so the whole change log is left as it was.
            if (!active()) return result.errorCount;  // the handler closed the data set
        }
        switch (action) {
            case ReconcileAction::Skip:
            case ReconcileAction::Correct:
                break;
            case ReconcileAction::Abort:
                aborted = true;
                break;
            case ReconcileAction::Merge:
                // Merge accepts the change as if the provider had taken it. Skip, Correct and
                // Abort keep it logged.
                outcome[row] = Outcome::Accept;
                break;
            case ReconcileAction::Cancel:
            case ReconcileAction::Refresh:
                outcome[row] = Outcome::Revert;
                break;
        }
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        Record& record = *records[i];
        // Accepted deletions and reverted insertions leave the store. Other accepted records clear
        // their log, and other reverted ones regain their original values.
        bool leaves = (outcome[i] == Outcome::Accept && record.deleted()) ||
                      (outcome[i] == Outcome::Revert && record.status == UpdateStatus::Inserted);
        if (leaves) store().erase(record);
        else if (outcome[i] == Outcome::Accept) record.accept();
        else if (outcome[i] == Outcome::Revert) revert(record);  // a deleted record is shown again in its place
    }
    store().touch();
    afterLogChange(current, position);
    // Returns the provider's error count, whatever the handler chose.
    return result.errorCount;
}

void ClientDataSet::cancelUpdates() {
    checkActive();
    if (isEditing()) cancel();
    // Every change is reverted, and calculated fields are recomputed for all rows, not just the
    // visible ones.
    store().revertAll();
    if (hasCalculatedFields())
        for (const auto& row : store().rows()) calculateFields(*row);
    afterLogChange();
}

void ClientDataSet::mergeChangeLog() {
    checkBrowseMode();
    store().mergeAll();
    afterLogChange();
}

void ClientDataSet::revertRecord() {
    checkActive();
    // Inserting, the pending change is the new record itself.
    if (state() == DataSetState::Insert) {
        cancel();
        return;
    }
    if (isEditing()) cancel();
    syncView();
    std::shared_ptr<Record> record = currentShared();
    if (!record) return;
    // An inserted record is removed. Any other record regains its original values.
    if (record->status == UpdateStatus::Inserted) store().erase(*record);
    else revert(*record);  // nested rows too, even of an unchanged record
    store().touch();
    afterLogChange(record, cursor());
}

// ------------------------------------------------------------------ indexes

void ClientDataSet::addIndex(std::string name, std::string fields, unsigned options, std::string descFields) {
    indexDefs_.add(std::move(name), std::move(fields), options, std::move(descFields));
}

// Keys come from the named index definition when IndexName is set, else from IndexFieldNames. An
// index's descending or case option applies to all its fields, or only to the fields it lists.
// Empty names give no keys.
void ClientDataSet::updateSortKeys() {
    sortKeys_.clear();
    std::string fieldNames;
    std::vector<Field*> desc, caseIns;
    bool allDesc = false, allCaseIns = false;
    if (!indexName_.empty()) {
        const IndexDef* def = indexDefs_.find(indexName_);
        if (!def) throw EDatabaseError(name() + ": Index '" + indexName_ + "' not found");
        fieldNames = def->fields;
        desc = fieldList(def->descFields);
        caseIns = fieldList(def->caseInsFields);
        allDesc = (def->options & ixDescending) != 0;
        allCaseIns = (def->options & ixCaseInsensitive) != 0;
    } else {
        fieldNames = indexFieldNames_;
    }
    for (Field* field : fieldList(fieldNames)) {
        // Dataset fields have no orderable value, so sorting by one raises.
        if (field->dataType() == FieldType::DataSet)
            throw EDatabaseError(name() + ": cannot sort by dataset field '" + field->fieldName() + "'");
        bool d = allDesc || std::find(desc.begin(), desc.end(), field) != desc.end();
        bool ci = allCaseIns || std::find(caseIns.begin(), caseIns.end(), field) != caseIns.end();
        sortKeys_.push_back(SortKey{slotOf(*field), d, ci, field->isText()});
    }
}

bool ClientDataSet::less(const Record& a, const Record& b) const {
    for (const SortKey& key : sortKeys_) {
        auto slot = static_cast<std::size_t>(key.slot);
        int c = compareValues(a.values[slot], b.values[slot], key.text, key.caseInsensitive);
        // The first key that differs decides, and descending reverses it. Rows equal on all keys
        // compare false.
        if (c != 0) return key.descending ? c > 0 : c < 0;
    }
    return false;
}

int ClientDataSet::orderedPosition(const Record& record) const {
    const auto& rows = view();
    // upper_bound places a record after the rows with equal keys. With keys [1,2,2,3], a new 2
    // goes to position 3.
    auto it = std::upper_bound(rows.begin(), rows.end(), record,
                               [this](const Record& x, const std::shared_ptr<Record>& y) { return less(x, *y); });
    return static_cast<int>(it - rows.begin());
}

void ClientDataSet::buildView(std::vector<std::shared_ptr<Record>>& rows) const {
    // The view holds the store's undeleted rows that are in the master range, then sorted.
    for (const auto& record : store().rows())
        if (!record->deleted() && inRange(*record)) rows.push_back(record);
    if (ordered()) sortView(rows);
}

// Sorting reads each record's keys once into a flat table and sorts
// positions into it, so that comparisons touch contiguous memory instead
// of chasing every record's variants.
void ClientDataSet::sortView(std::vector<std::shared_ptr<Record>>& rows) const {
    // One cell per row and key at r*k+j. number holds a number's value (booleans as 0 or 1) or,
    // until the views are made, a text's length.
    struct Cell {
        std::string_view text;
        double number = 0;
        bool null = true;
    };
    const std::size_t k = sortKeys_.size();
    std::vector<Cell> cells(rows.size() * k);
    // Key texts are copied side by side: comparing them then reads one
    // compact block instead of texts spread over every record.
    std::vector<std::size_t> offsets(cells.size(), 0);
    std::string arena;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t j = 0; j < k; ++j) {
            const Variant& v = rows[r]->values[static_cast<std::size_t>(sortKeys_[j].slot)];
            Cell& cell = cells[r * k + j];
            cell.null = v.isNullOrEmpty();
            if (cell.null) continue;
            if (sortKeys_[j].text) {
                const std::string& text = v.asString();
                offsets[r * k + j] = arena.size();
                arena += text;
                cell.number = static_cast<double>(text.size());  // its length until the arena stops growing
            } else {
                cell.number = v.type() == VarType::Boolean ? (v.toBool() ? 1 : 0) : v.toDouble();
            }
        }
    }
    // Text views are made only after every text is copied, because growing the arena may move its
    // buffer.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].null || !sortKeys_[i % k].text) continue;
        cells[i].text = std::string_view(arena.data() + offsets[i], static_cast<std::size_t>(cells[i].number));
    }
    // Same order as compareValues: nulls first, then bytes or GBK case-insensitive text, then
    // numbers.
    auto compareCells = [this, k](const Cell* a, const Cell* b) {
        for (std::size_t j = 0; j < k; ++j) {
            const SortKey& key = sortKeys_[j];
            int c;
            if (a[j].null || b[j].null) {
                c = (a[j].null ? 0 : 1) - (b[j].null ? 0 : 1);
            } else if (key.text && !key.caseInsensitive) {
                c = a[j].text.compare(b[j].text);
            } else if (key.text) {
                c = compareGbkIgnoreCase(a[j].text, b[j].text);
            } else {
                c = a[j].number < b[j].number ? -1 : (a[j].number > b[j].number ? 1 : 0);
            }
            if (c != 0) return key.descending ? c > 0 : c < 0;
        }
        return false;
    };
    // The single case-sensitive text key skips the general per-key loop.
    if (k == 1 && sortKeys_[0].text && !sortKeys_[0].caseInsensitive) {
        // One text key, the usual grid sort: compare the texts directly.
        struct TextItem {
            std::string_view text;
            bool null;
            std::size_t row;
        };
        std::vector<TextItem> items(rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r) items[r] = TextItem{cells[r].text, cells[r].null, r};
        bool descending = sortKeys_[0].descending;
        // stable_sort keeps store order among equal keys, as the general path does.
        std::stable_sort(items.begin(), items.end(), [descending](const TextItem& a, const TextItem& b) {
            // Nulls come before values when ascending and after them when descending. Texts
            // compare by bytes, like std::string compare.
            if (a.null || b.null) return descending ? (!a.null && b.null) : (a.null && !b.null);
            return descending ? b.text < a.text : a.text < b.text;
        });
        permute(rows, items);
        return;
    }
    struct Item {
        std::size_t row;
        const Cell* cells;
    };
    std::vector<Item> items(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) items[r] = Item{r, &cells[r * k]};
    std::stable_sort(items.begin(), items.end(),
                     [&](const Item& a, const Item& b) { return compareCells(a.cells, b.cells); });
    permute(rows, items);
}

void ClientDataSet::setIndexFieldNames(std::string names) {
    // Setting IndexFieldNames clears IndexName. A closed set only stores the names.
    if (active()) checkBrowseMode();
    std::string savedName = std::move(indexName_);
    std::string savedFields = std::move(indexFieldNames_);
    indexFieldNames_ = std::move(names);
    indexName_.clear();
    if (!active()) return;
    try {
        // If the new names fail, the previous names and keys come back before the error is
        // rethrown.
        updateSortKeys();
    } catch (...) {
        indexName_ = std::move(savedName);
        indexFieldNames_ = std::move(savedFields);
        updateSortKeys();
        throw;
    }
    afterLogChange();
}

void ClientDataSet::setIndexName(std::string name) {
    // An unknown index is refused even while closed. An empty name switches to IndexFieldNames,
    // which has just been cleared.
    if (!name.empty() && !indexDefs_.find(name))
        throw EDatabaseError(this->name() + ": Index '" + name + "' not found");
    if (active()) checkBrowseMode();
    indexName_ = std::move(name);
    indexFieldNames_.clear();
    if (!active()) return;
    updateSortKeys();
    afterLogChange();
}

// ------------------------------------------------------------------ locate

void ClientDataSet::clearHashIndexes() {
    hashIndexes_.clear();
    indexVersion_ = 0;  // no store's version: the next index is built afresh
}

// Reuses an index with the same slots and case flag. The index is built over every undeleted store
// row, not just the view, so callers filter through positionOf.
ClientDataSet::HashIndex& ClientDataSet::hashIndex(const std::vector<Field*>& fields, bool caseInsensitive) {
    // Built from an older store: its records may have gone or changed.
    if (indexVersion_ != store().version()) {
        clearHashIndexes();
        indexVersion_ = store().version();
    }
    std::vector<int> slots;
    for (Field* field : fields) slots.push_back(slotOf(*field));
    for (auto& index : hashIndexes_)
        if (index->slots == slots && index->caseInsensitive == caseInsensitive) return *index;
    auto index = std::make_unique<HashIndex>();
    index->slots = slots;
    for (Field* field : fields) index->text.push_back(field->isText());
    index->caseInsensitive = caseInsensitive;
    // Reserving buckets for twice the row count keeps the map from rehashing while it is filled.
    index->map.reserve(store().rows().size() * 2);
    for (const auto& record : store().rows())
        if (!record->deleted()) index->add(*record);
    hashIndexes_.push_back(std::move(index));
    return *hashIndexes_.back();
}

// The indexes follow a post or a delete only when they were up to date
// just before it; else they are rebuilt when next asked.
bool ClientDataSet::indexesFollowOneChange() {
    // The indexes follow only when exactly one change happened since they were current. With
    // indexVersion_ 7, a store at 8 is followed, but a store at 9 is rebuilt in hashIndex.
    if (indexVersion_ + 1 != store().version()) return false;
    indexVersion_ = store().version();
    return true;
}

void ClientDataSet::recordPosted(Record& record, const RowValues* before, bool inserted) {
    if (!indexesFollowOneChange()) return;
    for (auto& index : hashIndexes_) {
        // A posted edit first removes the entry under the values from before the edit.
        if (!inserted && before) index->remove(*before, record);
        index->add(record);
    }
}

void ClientDataSet::recordRemoved(Record& record) {
    if (!indexesFollowOneChange()) return;
    for (auto& index : hashIndexes_) index->remove(record.values, record);
}

// The field list is cached for repeated calls with the same names. The hash path needs exact keys
// on plain data fields that are not dataset fields. Any other case goes to the base locate.
bool ClientDataSet::locate(std::string_view fieldNames, const Variant& values, LocateOptions options) {
    checkBrowseMode();
    if (fieldNames != lastLocateFields_) {
        lastLocateList_ = fieldList(fieldNames);
        lastLocateFields_ = std::string(fieldNames);
    }
    const std::vector<Field*>& fields = lastLocateList_;
    bool hashable = !options.partialKey && !fields.empty();
    for (Field* field : fields)
        if (field->fieldKind() != FieldKind::Data || field->dataType() == FieldType::DataSet) hashable = false;
    if (!hashable) return DataSet::locate(fieldNames, values, options);
    std::vector<Variant>& wanted = locateWanted_;  // kept between calls: no allocation per locate
    // The wanted values are kept between calls to avoid an allocation each time. If locateValues
    // refuses them, nothing is found.
    if (!locateValues(fields, values, wanted)) return false;
    HashIndex& index = hashIndex(fields, options.caseInsensitive);
    std::string& key = locateKey_;
    key.clear();
    // Keys are built with the index's text flags and the same case flag, so they match the stored
    // keys byte for byte.
    for (std::size_t i = 0; i < wanted.size(); ++i) appendKey(key, wanted[i], index.text[i], options.caseInsensitive);
    auto range = index.map.equal_range(key);
    int best = -1;
    for (auto it = range.first; it != range.second; ++it) {
        // Among matching records, the earliest visible position wins. Records outside the view
        // give a negative position and are skipped.
        int pos = positionOf(*it->second);
        if (pos >= 0 && (best < 0 || pos < best)) best = pos;
    }
    if (best < 0) return false;
    scrollTo(best);
    return true;
}

// Like locate, but always case-sensitive and without moving the cursor. Returns the result field's
// stored value, or null when nothing matches.
Variant ClientDataSet::lookup(std::string_view fieldNames, const Variant& values, std::string_view resultField) {
    checkActive();
    syncView();
    std::vector<Field*> fields = fieldList(fieldNames);
    Field& result = fieldByName(resultField);
    bool hashable = !fields.empty();
    for (Field* field : fields)
        if (field->fieldKind() != FieldKind::Data || field->dataType() == FieldType::DataSet) hashable = false;
    if (!hashable) return DataSet::lookup(fieldNames, values, resultField);
    std::vector<Variant> wanted;
    if (!locateValues(fields, values, wanted)) return Variant::null();
    HashIndex& index = hashIndex(fields, false);
    std::string key;
    for (std::size_t i = 0; i < wanted.size(); ++i) appendKey(key, wanted[i], index.text[i], false);
    auto range = index.map.equal_range(key);
    int best = -1;
    for (auto it = range.first; it != range.second; ++it) {
        int pos = positionOf(*it->second);
        if (pos >= 0 && (best < 0 || pos < best)) best = pos;
    }
    if (best < 0) return Variant::null();
    return recordAt(best).values[static_cast<std::size_t>(slotOf(result))];
}

// ------------------------------------------------------------------ nesting

void ClientDataSet::setDataSetField(Field* field) {
    // Leaving the old master comes first, so a failed new field leaves this set unattached.
    if (active()) throw EDatabaseError(name() + ": Cannot change the dataset field of an open dataset");
    if (nestedMaster_) std::erase(nestedMaster_->nested_, this);
    nestedMaster_ = nullptr;
    nestedFieldName_.clear();
    if (!field) return;
    auto* master = dynamic_cast<ClientDataSet*>(&field->dataSet());
    // The master must be a client data set and the field a dataset field.
    if (!master || field->dataType() != FieldType::DataSet)
        throw EDatabaseError(name() + ": '" + field->fieldName() + "' is not a dataset field of a client dataset");
    nestedMaster_ = master;
    nestedFieldName_ = field->fieldName();
    master->nested_.push_back(this);
}

Field* ClientDataSet::dataSetField() const {
    return nestedMaster_ ? nestedMaster_->findField(nestedFieldName_) : nullptr;
}

void ClientDataSet::bindToMaster() {
    Field& field = nestedMaster_->fieldByName(nestedFieldName_);
    int slot = slotOf(field);
    std::size_t detailIndex = 0;
    // details are numbered among dataset columns only, so the dataset columns before this slot are
    // counted.
    for (int c = 0; c < slot; ++c)
        if (nestedMaster_->columns()[static_cast<std::size_t>(c)].type == FieldType::DataSet) ++detailIndex;
    Record* masterRecord = nestedMaster_->currentRecord();
    noMasterRecord_ = masterRecord == nullptr;
    // With no master record, an empty store stands in, and initNewRecord refuses inserts.
    if (masterRecord) setStore(masterRecord->details.at(detailIndex));
    else setStore(std::make_shared<RecordStore>());
    clearHashIndexes();
    for (const auto& record : store().rows()) {
        // Nested records may be shorter than this set's slots, such as calculated ones, and are
        // grown with nulls.
        if (static_cast<int>(record->values.size()) < slotCount())
            record->values.resize(static_cast<std::size_t>(slotCount()), Variant::null());
        if (hasCalculatedFields()) calculateFields(*record);
    }
}

void ClientDataSet::currentRecordChanged() {
    // Each active nested detail drops any edit, rebinds to the new master record, starts at its
    // first row, and passes the change down to its own details.
    for (ClientDataSet* detail : nested_) {
        if (!detail->active()) continue;
        if (detail->isEditing()) detail->cancel();
        detail->bindToMaster();
        detail->refreshView(nullptr, 0);
        detail->resetPosition();
        detail->notify(DataEvent::DataSetChange);
        detail->currentRecordChanged();
    }
}

void ClientDataSet::initNewRecord(Record& record) {
    if (nestedMaster_ && noMasterRecord_)
        throw EDatabaseError(name() + ": Cannot insert a nested record without a master record");
    // A new record takes the master range values, so it falls inside the range.
    for (std::size_t i = 0; i < rangeSlots_.size() && i < range_.size(); ++i)
        record.values[static_cast<std::size_t>(rangeSlots_[i])] = range_[i];
}

// ------------------------------------------------------------------ master/detail

DataSource* ClientDataSet::masterSource() const { return masterLink_ ? masterLink_->dataSource() : nullptr; }

void ClientDataSet::setMasterSource(DataSource* source) {
    if (masterSource() == source) return;
    // The link is made on first use and kept even when the source is cleared.
    if (!masterLink_) masterLink_ = std::make_unique<MasterLink>(*this);
    masterLink_->setDataSource(source);
    if (active()) masterChanged();
}

void ClientDataSet::setMasterFields(std::string names) {
    masterFields_ = std::move(names);
    if (active()) masterChanged();
}

bool ClientDataSet::inRange(const Record& record) const {
    // Every range slot must match by storedAlike. With no range, every record is in range.
    for (std::size_t i = 0; i < rangeSlots_.size(); ++i)
        if (!storedAlike(record.values[static_cast<std::size_t>(rangeSlots_[i])], range_[i])) return false;
    return true;
}

void ClientDataSet::masterChanged() {
    if (!active()) return;
    rangeSlots_.clear();
    range_.clear();
    // Through the link: it forgets a data source that goes away.
    DataSource* source = masterLink_ ? masterLink_->dataSource() : nullptr;
    DataSet* master = source ? source->dataSet() : nullptr;
    if (master && !masterFields_.empty()) {
        std::vector<Field*> masterList = master->active() ? master->fieldList(masterFields_) : std::vector<Field*>{};
        std::vector<Field*> own;
        // Own fields come from IndexFieldNames if set, else from the fields named like the
        // master's.
        if (!indexFieldNames_.empty()) {
            own = fieldList(indexFieldNames_);
        } else {
            for (Field* f : masterList) own.push_back(&fieldByName(f->fieldName()));
        }
        // Pairs run to the shorter list. A closed master still gives one range slot per own field.
        std::size_t n = master->active() ? std::min(own.size(), masterList.size()) : own.size();
        for (std::size_t i = 0; i < n; ++i) {
            rangeSlots_.push_back(slotOf(*own[i]));
            // A closed or empty master shows no detail rows: its values are
            // null, and a marker no stored value equals stands in for them.
            Variant value = master->active() && !master->isEmpty() ? own[i]->coerce(masterList[i]->value()) : Variant();
            range_.push_back(value.isNullOrEmpty() && !(master->active() && !master->isEmpty())
                                 ? Variant(std::string("\x01"))
                                 : value);
        }
    }
    // An edit is dropped, and the view is rebuilt from the first row, because the rows in range
    // may all have changed.
    if (isEditing()) cancel();
    clearHashIndexes();
    refreshView(nullptr, 0);
    resetPosition();
    notify(DataEvent::DataSetChange);
    currentRecordChanged();
}

}  // namespace corvane::db
