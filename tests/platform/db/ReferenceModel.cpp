/*
 * Predicts, for each operation a sequence applies, what the client data set should show and what
 * the server table should hold. table_ is the server's rows; opening filters and orders them into
 * snapshot_, from which packets of packet_ rows are fetched into store_, the fetched records with
 * their change status and original values. view() derives the visible order from store_, the
 * optional index and the pending insert, and moves keep pos_, bof_ and eof_ against that view,
 * mostly through land(). applyUpdates resolves the change log against a copy of table_ and commits
 * it unless a rollback comes first; the other* methods change table_ directly as another session
 * would.
 */
#include "ReferenceModel.h"

#include <algorithm>
#include <sstream>

#include "platform/core/CodePage.h"
#include "platform/core/ReconcileCode.h"

namespace corvane::test::model {

using db::ReconcileAction;

namespace {

bool keyFirst(const Row& a, const Row& b) { return a.key < b.key; }

// The server's orders, each ending with the key so that every order is total.
bool before(const std::string& order, const Row& a, const Row& b) {
    // Falls back to the key on a tie, so rows with equal names or capacities still come in one
    // fixed order.
    auto tie = [](auto x, auto y, const Row& r, const Row& s) { return x != y ? x < y : r.key < s.key; };
    if (order == "name") return tie(a.name, b.name, a, b);
    if (order == "cap") return tie(a.capacity, b.capacity, a, b);
    // Capacity descends but equal capacities still go by ascending key, e.g. 10/R03, 10/R07,
    // 5/R01.
    if (order == "capdesc") return a.capacity != b.capacity ? a.capacity > b.capacity : a.key < b.key;
    return keyFirst(a, b);
}

bool matches(const std::string& condition, const Row& row) {
    // "nothing" keeps no row, "F03cap10" keeps factory F03 with capacity 10, a three-character
    // name starting with F keeps that factory, and anything else keeps every row.
    if (condition == "nothing") return false;
    if (condition == "F03cap10") return row.factory == u"F03" && row.capacity == 10;
    if (condition.size() == 3 && condition[0] == 'F') return row.factory == utf8ToUtf16(condition);
    return true;  // none, All
}

// The client-side index MB004;MB001;MB002.
bool indexOrder(const Row& x, const Row& y) {
    if (x.capacity != y.capacity) return x.capacity < y.capacity;
    if (x.key != y.key) return x.key < y.key;
    return x.name < y.name;
}

UpdateKind kindOf(const Rec& record) {
    if (record.status == Status::Deleted) return UpdateKind::Delete;
    return record.status == Status::Inserted ? UpdateKind::Insert : UpdateKind::Modify;
}

// An outcome saying the real call must throw, as every operation here does on an inactive data
// set.
Outcome raises() {
    Outcome outcome;
    outcome.raises = true;
    return outcome;
}

// The result is the value the real call returns, such as the rows moved or the refusals counted.
Outcome answered(int result) {
    Outcome outcome;
    outcome.result = result;
    return outcome;
}

Outcome changedTable(int rows) {
    Outcome outcome = answered(rows);
    outcome.tableChanged = true;
    return outcome;
}

const char* kindName(UpdateKind kind) {
    switch (kind) {
        case UpdateKind::Modify:
            return "modify";
        case UpdateKind::Insert:
            return "insert";
        case UpdateKind::Delete:
            return "delete";
    }
    return "?";
}

// Default stream formatting: whole numbers print without decimals (10 as "10"), at most six
// significant digits.
std::string number(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace

// Rows count as equal in difference() exactly when these strings match.
std::string describe(const Row& row) {
    return utf16ToUtf8(row.key) + "|" + utf16ToUtf8(row.name) + "|" + utf16ToUtf8(row.factory) + "|" +
           number(row.capacity) + "|" + number(row.flag);
}

// The row part appears only when the refused record was visible while it was asked about.
std::string describe(const ReconcileCall& call) {
    return std::string(kindName(call.kind)) + " " + utf16ToUtf8(call.context) + " code " + std::to_string(call.code) +
           " previous " + std::to_string(call.previous) + (call.current ? " on " + describe(*call.current) : "");
}

std::string describe(const DeltaEntry& entry) {
    std::string out = kindName(entry.kind);
    // An insert has no original and a delete no current values, so each side is printed only where
    // it exists.
    if (entry.kind != UpdateKind::Insert) out += " from " + describe(entry.original);
    if (entry.kind != UpdateKind::Delete) out += " to " + describe(entry.current);
    return out;
}

const char* modeName(Mode mode) {
    switch (mode) {
        case Mode::Inactive:
            return "Inactive";
        case Mode::Browse:
            return "Browse";
        case Mode::Edit:
            return "Edit";
        case Mode::Insert:
            return "Insert";
    }
    return "?";
}

// Lists each differing scalar as the data set's value then the model's, then only the first
// differing row and first differing delta entry, 1-based, with missing rows as (none); an empty
// string means agreement.
std::string difference(const Shown& expected, const Shown& actual) {
    auto flag = [](bool b) { return b ? "true" : "false"; };
    std::ostringstream out;
    if (expected.mode != actual.mode)
        out << "state " << modeName(actual.mode) << ", model " << modeName(expected.mode) << "; ";
    if (expected.recordCount != actual.recordCount)
        out << "RecordCount " << actual.recordCount << ", model " << expected.recordCount << "; ";
    if (expected.recNo != actual.recNo) out << "RecNo " << actual.recNo << ", model " << expected.recNo << "; ";
    if (expected.bof != actual.bof) out << "Bof " << flag(actual.bof) << ", model " << flag(expected.bof) << "; ";
    if (expected.eof != actual.eof) out << "Eof " << flag(actual.eof) << ", model " << flag(expected.eof) << "; ";
    if (expected.changeCount != actual.changeCount)
        out << "ChangeCount " << actual.changeCount << ", model " << expected.changeCount << "; ";
    if (expected.moreToFetch != actual.moreToFetch)
        out << "more to fetch " << flag(actual.moreToFetch) << ", model " << flag(expected.moreToFetch) << "; ";
    for (std::size_t i = 0; i < std::max(expected.rows.size(), actual.rows.size()); ++i) {
        std::string e = i < expected.rows.size() ? describe(expected.rows[i]) : "(none)";
        std::string a = i < actual.rows.size() ? describe(actual.rows[i]) : "(none)";
        if (e != a) {
            out << "row " << i + 1 << " " << a << ", model " << e << "; ";
            break;
        }
    }
    // The model fills its delta only in browse mode, so change logs are compared only when both
    // sides carry one.
    if (expected.delta && actual.delta) {
        const auto& e = *expected.delta;
        const auto& a = *actual.delta;
        for (std::size_t i = 0; i < std::max(e.size(), a.size()); ++i) {
            std::string x = i < e.size() ? describe(e[i]) : "(none)";
            std::string y = i < a.size() ? describe(a[i]) : "(none)";
            if (x != y) {
                out << "delta row " << i + 1 << " " << y << ", model " << x << "; ";
                break;
            }
        }
    }
    return out.str();
}

// ------------------------------------------------------------------ state

ReferenceModel::ReferenceModel(std::vector<Row> table, SavingRules rules) : table_(std::move(table)), rules_(rules) {}

std::vector<const Rec*> ReferenceModel::view() const {
    std::vector<const Rec*> rows;
    for (const Rec& r : store_)
        if (r.status != Status::Deleted) rows.push_back(&r);
    if (indexed_) {
        // The record under edit sorts by its values from before the edit, so it keeps its place in
        // the index until post moves it.
        auto sortValues = [&](const Rec* r) -> const Row& { return r->id == editing_ ? saved_ : r->values; };
        std::stable_sort(rows.begin(), rows.end(),
                         [&](const Rec* a, const Rec* b) { return indexOrder(sortValues(a), sortValues(b)); });
    }
    // The unposted insert is shown at the cursor, clamped into range: at pos_ 3 in a five-row view
    // it becomes the fourth row.
    if (pending_) rows.insert(rows.begin() + std::clamp(pos_, 0, static_cast<int>(rows.size())), &*pending_);
    return rows;
}

Rec* ReferenceModel::find(int id) {
    if (pending_ && pending_->id == id) return &*pending_;
    int at = storeIndex(id);
    return at < 0 ? nullptr : &store_[static_cast<std::size_t>(at)];
}

int ReferenceModel::storeIndex(int id) const {
    for (std::size_t i = 0; i < store_.size(); ++i)
        if (store_[i].id == id) return static_cast<int>(i);
    return -1;
}

// -1 when the record is not visible, e.g. marked deleted or erased; each call rebuilds the view.
int ReferenceModel::positionOf(int id) const {
    auto rows = view();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->id == id) return static_cast<int>(i);
    return -1;
}

int ReferenceModel::currentId() const {
    auto rows = view();
    return pos_ >= 0 && pos_ < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(pos_)]->id : -1;
}

// Puts the cursor on record id if still visible, else on position clamped to the view; after
// deleting the last of five rows, position 4 becomes 3. Bof and eof survive only if already set
// and the cursor is still at that edge; only an empty view sets them, with pos_ -1.
void ReferenceModel::land(int id, int position) {
    int size = static_cast<int>(view().size());
    int at = id >= 0 ? positionOf(id) : -1;
    if (size == 0) {
        pos_ = -1;
        bof_ = eof_ = true;
        return;
    }
    pos_ = at >= 0 ? at : std::clamp(position, 0, size - 1);
    bof_ = bof_ && pos_ == 0;
    eof_ = eof_ && pos_ == size - 1;
}

// Ids only grow and reopen keeps counting, so an id names one record through sorting and erasing
// and is never reused.
Rec ReferenceModel::make(const Row& row, Status status) {
    Rec r;
    r.id = ++nextId_;
    r.values = row;
    r.status = status;
    return r;
}

// A negative count fetches every remaining snapshot row; each arrives Unmodified at the end of
// store_.
void ReferenceModel::fetch(int count) {
    std::size_t remaining = snapshot_.size() - fetched_;
    std::size_t take = count < 0 ? remaining : std::min(remaining, static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < take; ++i) store_.push_back(make(snapshot_[fetched_ + i], Status::Unmodified));
    fetched_ += take;
}

// Operations that need browse mode first post a pending edit or insert.
void ReferenceModel::browse() {
    if (mode_ == Mode::Edit || mode_ == Mode::Insert) post();
}

Shown ReferenceModel::shown() const {
    Shown s;
    s.mode = mode_;
    if (!active()) return s;
    auto rows = view();
    s.recordCount = static_cast<int>(rows.size());
    s.recNo = pos_ + 1;
    s.bof = bof_;
    s.eof = eof_;
    // Counts every logged record, deleted ones included.
    for (const Rec& r : store_)
        if (r.status != Status::Unmodified) ++s.changeCount;
    s.moreToFetch = fetched_ < snapshot_.size();
    for (const Rec* r : rows) s.rows.push_back(r->values);
    if (mode_ == Mode::Browse) s.delta = delta();
    return s;
}

// Sorted by key so the comparison does not depend on the order rows were added or removed.
std::vector<Row> ReferenceModel::table() const {
    std::vector<Row> rows = table_;
    std::sort(rows.begin(), rows.end(), keyFirst);
    return rows;
}

// ------------------------------------------------------------------ opening and moving

Outcome ReferenceModel::open(const std::string& condition, const std::string& order, int packet) {
    condition_ = condition;
    order_ = order;
    packet_ = packet;
    return reopen();
}

// Drops every fetched record and the change log with it, then snapshots table_ afresh; bof holds,
// and eof only when nothing matched.
Outcome ReferenceModel::reopen() {
    store_.clear();
    pending_.reset();
    editing_ = -1;
    snapshot_.clear();
    for (const Row& row : table_)
        if (matches(condition_, row)) snapshot_.push_back(row);
    std::stable_sort(snapshot_.begin(), snapshot_.end(),
                     [&](const Row& a, const Row& b) { return before(order_, a, b); });
    fetched_ = 0;
    fetch(packet_);
    mode_ = Mode::Browse;
    pos_ = store_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = store_.empty();
    return {};
}

Outcome ReferenceModel::first() {
    if (!active()) return raises();
    browse();
    int size = static_cast<int>(view().size());
    pos_ = size == 0 ? -1 : 0;
    bof_ = true;
    eof_ = size == 0;
    return {};
}

Outcome ReferenceModel::last() {
    if (!active()) return raises();
    browse();
    int id = currentId();
    // Fetches every remaining row first, so the cursor ends on the last of all matching rows, not
    // just the fetched ones.
    fetch(-1);
    land(id, pos_);
    int size = static_cast<int>(view().size());
    pos_ = size - 1;
    eof_ = true;
    bof_ = size == 0;
    return {};
}

Outcome ReferenceModel::moveBy(int distance) {
    if (!active()) return raises();
    browse();
    // A move toward an edge the cursor already sits on does nothing and returns no count.
    if (distance == 0 || (distance > 0 && eof_) || (distance < 0 && bof_)) return {};
    int start = pos_;
    int id = currentId();
    long target = pos_ + distance;
    if (distance > 0) {
        // Past the last fetched row the next packets come, the cursor on its record.
        while (target >= static_cast<long>(view().size()) && fetched_ < snapshot_.size()) {
            fetch(packet_);
            land(id, pos_);
            // start follows the record too, so the count covers only rows moved: on row 20 with
            // distance 1, if twenty fetched rows sort before it, pos_ becomes 39, target 40,
            // result 1.
            start = pos_;
            target = pos_ + distance;
        }
        int size = static_cast<int>(view().size());
        // Running past the end stops on the last row with eof: pos_ 3, distance 5, six rows gives
        // target 5 and result 2.
        eof_ = target >= size;
        if (eof_) target = size - 1;
        bof_ = false;
    } else {
        bof_ = target < 0;
        if (bof_) target = 0;
        eof_ = false;
    }
    pos_ = static_cast<int>(target);
    return answered(pos_ - start);
}

Outcome ReferenceModel::setRecNo(int recNo) {
    if (!active()) return raises();
    // On an empty view nothing happens, not even posting a pending edit.
    if (view().empty()) return {};
    browse();
    // Out-of-range numbers clamp, 0 to the first row and 99 to the last; bof and eof clear even at
    // an edge.
    pos_ = std::clamp(recNo - 1, 0, static_cast<int>(view().size()) - 1);
    bof_ = eof_ = false;
    return {};
}

Outcome ReferenceModel::getNextPacket() {
    if (!active()) return raises();
    browse();
    if (fetched_ >= snapshot_.size()) return {};
    int id = currentId();
    std::size_t before = fetched_;
    fetch(packet_);
    land(id, pos_);
    // The rows fetched, e.g. 5 when a packet of 20 meets 5 remaining rows; the cursor stays on its
    // record.
    return answered(static_cast<int>(fetched_ - before));
}

// Searches only fetched, visible rows in view order; no match leaves the cursor and gives no
// result.
Outcome ReferenceModel::locate(const std::u16string& key) {
    if (!active()) return raises();
    browse();
    auto rows = view();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i]->values.key != key) continue;
        pos_ = static_cast<int>(i);
        bof_ = eof_ = false;
        return answered(1);
    }
    return {};
}

Outcome ReferenceModel::setIndex(bool on) {
    if (!active()) {
        indexed_ = on;
        return {};
    }
    browse();
    int id = currentId();
    indexed_ = on;
    land(id, pos_);
    return {};
}

// ------------------------------------------------------------------ editing

Outcome ReferenceModel::newRecord(bool append, const Row& row) {
    if (!active()) return raises();
    browse();
    int size = static_cast<int>(view().size());
    // Appending, or a cursor before any row, puts the new row last; otherwise it goes before the
    // current row, which moves down one.
    pos_ = append || pos_ < 0 ? size : pos_;
    Row values = row;
    values.flag = 1;  // a new record's first FLAG
    pending_ = make(values, Status::Inserted);
    mode_ = Mode::Insert;
    bof_ = eof_ = false;
    Outcome outcome;
    outcome.stampFlag = values.flag;
    return outcome;
}

Outcome ReferenceModel::edit(const std::u16string& name, double capacity) {
    if (!active()) return raises();
    // Only the first edit from browse mode saves the old values; later edits change the same
    // record again.
    if (mode_ == Mode::Browse) {
        if (view().empty()) return raises();
        mode_ = Mode::Edit;
        editing_ = currentId();
        saved_ = find(editing_)->values;
    }
    Rec& record = *find(currentId());
    record.values.name = name;
    record.values.capacity = capacity;
    Outcome outcome;
    // A fetched record's FLAG goes one up from what it was fetched with.
    if (record.status == Status::Unmodified) outcome.stampFlag = saved_.flag + 1;
    // Stamping from the original keeps repeated edits at one value: fetched with FLAG 3, the
    // record gets 4 each time. Inserted records get no stamp and keep 1.
    if (record.status == Status::Modified) outcome.stampFlag = record.original.flag + 1;
    if (outcome.stampFlag) record.values.flag = *outcome.stampFlag;
    return outcome;
}

Outcome ReferenceModel::post() {
    if (!active()) return raises();
    int id = currentId();
    if (mode_ == Mode::Insert) {
        auto rows = view();
        auto place = store_.end();
        // The pending row sits at pos_ in the view, so it is stored just before the record
        // following it there, or at the end when it is last.
        if (pos_ + 1 < static_cast<int>(rows.size()))
            place = store_.begin() + storeIndex(rows[static_cast<std::size_t>(pos_ + 1)]->id);
        store_.insert(place, *pending_);
        pending_.reset();
    } else if (mode_ == Mode::Edit) {
        Rec& record = *find(id);
        // Only the first post of a fetched record logs it, keeping the pre-edit values as
        // original; later posts keep that original.
        if (record.status == Status::Unmodified) {
            record.status = Status::Modified;
            record.original = saved_;
        }
    } else {
        return {};
    }
    mode_ = Mode::Browse;
    editing_ = -1;
    land(id, pos_);
    return {};
}

Outcome ReferenceModel::cancel() {
    if (mode_ == Mode::Edit) {
        find(currentId())->values = saved_;
    } else if (mode_ == Mode::Insert) {
        pending_.reset();
    } else {
        return {};
    }
    mode_ = Mode::Browse;
    editing_ = -1;
    // The cursor keeps its position, not its record: after a cancelled insert it lands on the row
    // that had moved down.
    land(-1, pos_);
    return {};
}

Outcome ReferenceModel::deleteRecord() {
    if (!active()) return raises();
    if (mode_ == Mode::Insert) return cancel();
    if (view().empty()) return raises();
    if (mode_ == Mode::Edit) {
        find(currentId())->values = saved_;
        mode_ = Mode::Browse;
        editing_ = -1;
    }
    int at = storeIndex(currentId());
    Rec& record = store_[static_cast<std::size_t>(at)];
    // A record inserted since the last merge or apply leaves no trace; others stay hidden in
    // store_ with their pre-change values as original.
    if (record.status == Status::Inserted) {
        store_.erase(store_.begin() + at);
    } else {
        if (record.status == Status::Unmodified) record.original = record.values;
        record.status = Status::Deleted;
    }
    // Keeping the position shows the next row, or the new last row when the last one went.
    land(-1, pos_);
    return {};
}

// ------------------------------------------------------------------ change log

void ReferenceModel::revert(Rec& record) {
    // Inserted records are only relabelled here; every caller erases them before or instead of
    // reverting.
    if (record.status == Status::Modified || record.status == Status::Deleted) record.values = record.original;
    record.status = Status::Unmodified;
    record.errorCode = 0;
}

Outcome ReferenceModel::revertRecord() {
    if (!active()) return raises();
    // An unposted edit is cancelled first, so it goes together with the record's logged change.
    if (mode_ == Mode::Insert) return cancel();
    cancel();
    int id = currentId();
    if (id < 0) return {};
    int at = storeIndex(id);
    if (store_[static_cast<std::size_t>(at)].status == Status::Inserted) store_.erase(store_.begin() + at);
    else revert(store_[static_cast<std::size_t>(at)]);
    land(id, pos_);
    return {};
}

Outcome ReferenceModel::cancelUpdates() {
    if (!active()) return raises();
    // Drops any edit or insert in progress, every logged insert, and every other change; the
    // cursor stays on its record when that record survives.
    cancel();
    int id = currentId();
    std::erase_if(store_, [](const Rec& r) { return r.status == Status::Inserted; });
    for (Rec& r : store_) revert(r);
    land(id, pos_);
    return {};
}

Outcome ReferenceModel::mergeChangeLog() {
    if (!active()) return raises();
    browse();
    int id = currentId();
    std::erase_if(store_, [](const Rec& r) { return r.status == Status::Deleted; });
    for (Rec& r : store_) {
        r.status = Status::Unmodified;
        r.errorCode = 0;
    }
    land(id, pos_);
    return {};
}

std::vector<int> ReferenceModel::deltaRecords() const {
    std::vector<int> ids;
    // All deletions, then modifications, then insertions, each in store order; applyUpdates tries
    // them in this order.
    for (Status status : {Status::Deleted, Status::Modified, Status::Inserted})
        for (const Rec& r : store_)
            if (r.status == status) ids.push_back(r.id);
    return ids;
}

std::vector<DeltaEntry> ReferenceModel::delta() const {
    std::vector<DeltaEntry> entries;
    for (int id : deltaRecords()) {
        const Rec& r = store_[static_cast<std::size_t>(storeIndex(id))];
        DeltaEntry entry{kindOf(r), {}, {}};
        if (entry.kind != UpdateKind::Insert) entry.original = r.original;
        if (entry.kind != UpdateKind::Delete) entry.current = r.values;
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Returns 0 or the refusal's reconcile code, changing the given table copy. Inserts fail on a key
// already present; modifies and deletes find the row by original key and fail if it is gone or its
// FLAG differs from the fetched one.
int ReferenceModel::resolve(std::vector<Row>& table, const Rec& record) const {
    UpdateKind kind = kindOf(record);
    const std::u16string& key = kind == UpdateKind::Insert ? record.values.key : record.original.key;
    auto row = std::find_if(table.begin(), table.end(), [&](const Row& r) { return r.key == key; });
    if (kind == UpdateKind::Insert) {
        if (row != table.end()) return rcConstraint;
        table.push_back(record.values);
        return 0;
    }
    if (row == table.end()) return rcDeletedMeanwhile;
    if (row->flag != record.original.flag) return rcChangedMeanwhile;
    if (kind == UpdateKind::Delete) {
        table.erase(row);
        return 0;
    }
    // Only the columns the client changed are written.
    const Row& from = record.original;
    const Row& to = record.values;
    // Also fails when a changed column's server value differs from the client's original: name
    // changed here from A to B while the server holds C.
    if (rules_.matchesChangedColumns && ((to.name != from.name && row->name != from.name) ||
                                         (to.factory != from.factory && row->factory != from.factory) ||
                                         (to.capacity != from.capacity && row->capacity != from.capacity)))
        return rcChangedMeanwhile;
    if (to.name != from.name) row->name = to.name;
    if (to.factory != from.factory) row->factory = to.factory;
    if (to.capacity != from.capacity) row->capacity = to.capacity;
    if (to.flag != from.flag) row->flag = to.flag;
    return 0;
}

Outcome ReferenceModel::applyUpdates(int maxErrors, const std::vector<ReconcileAction>& answers) {
    if (!active()) return raises();
    browse();
    std::vector<int> ids = deltaRecords();
    if (ids.empty()) return {};
    int current = currentId();
    int currentPos = pos_;

    // A copy, so a rollback leaves table_ untouched.
    std::vector<Row> table = table_;
    std::vector<std::pair<std::size_t, int>> refused;
    bool rolledBack = false;
    for (std::size_t i = 0; i < ids.size() && !rolledBack; ++i) {
        int code = resolve(table, *find(ids[i]));
        if (code == 0) continue;
        refused.emplace_back(i, code);
        // A negative maxErrors never rolls back; otherwise one refusal beyond it does and stops
        // the loop, e.g. with 0 the first refusal ends it and later records are not tried.
        rolledBack = maxErrors >= 0 && static_cast<int>(refused.size()) > maxErrors;
    }
    Outcome outcome;
    outcome.result = static_cast<int>(refused.size());
    if (!rolledBack) {
        outcome.tableChanged = table != table_;
        table_ = std::move(table);
    }

    enum class Fate { Accept, Keep, Revert };
    // After a rollback every record stays logged; otherwise accepted records leave the log unless
    // the handler's answer keeps them.
    std::vector<Fate> fate(ids.size(), rolledBack ? Fate::Keep : Fate::Accept);
    bool aborted = false;
    std::size_t asked = 0;
    // Each refused record gets its code and reports the one left from an earlier apply; after an
    // abort the rest are marked but not asked about.
    for (auto [i, code] : refused) {
        Rec& record = *find(ids[i]);
        fate[i] = Fate::Keep;
        int previous = record.errorCode;
        record.errorCode = code;
        if (aborted) continue;
        UpdateKind kind = kindOf(record);
        int at = positionOf(record.id);
        // The cursor moves to the refused record while asked about, unless it is hidden, as a
        // deletion is.
        if (at >= 0) pos_ = at;
        outcome.calls.push_back(
            ReconcileCall{code, kind == UpdateKind::Insert ? record.values.key : record.original.key, kind, previous,
                          at >= 0 ? std::optional<Row>(record.values) : std::nullopt});
        // Answers are taken in turn and repeat once exhausted; with none every refusal is skipped.
        switch (answers.empty() ? ReconcileAction::Skip : answers[asked++ % answers.size()]) {
            case ReconcileAction::Skip:
            case ReconcileAction::Correct:
                break;
            case ReconcileAction::Abort:
                aborted = true;
                break;
            case ReconcileAction::Merge:
                fate[i] = Fate::Accept;
                break;
            case ReconcileAction::Cancel:
            case ReconcileAction::Refresh:
                fate[i] = Fate::Revert;
                break;
        }
    }
    // Accepted deletes and reverted inserts leave store_; accepted records clear their log entry
    // and error, reverted ones take back their originals, kept ones stay logged with their code.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        int at = storeIndex(ids[i]);
        Rec& record = store_[static_cast<std::size_t>(at)];
        bool gone = (fate[i] == Fate::Accept && record.status == Status::Deleted) ||
                    (fate[i] == Fate::Revert && record.status == Status::Inserted);
        if (gone) {
            store_.erase(store_.begin() + at);
        } else if (fate[i] == Fate::Accept) {
            record.status = Status::Unmodified;
            record.errorCode = 0;
        } else if (fate[i] == Fate::Revert) {
            revert(record);
        }
    }
    pos_ = currentPos;
    // The cursor returns to the record it was on, or its old position clamped if that record left.
    land(current, currentPos);
    return outcome;
}

// ------------------------------------------------------------------ another user

Outcome ReferenceModel::otherSave(const std::u16string& key, const std::u16string& name, bool stampFlag) {
    // Changes only the name; an unknown key changes nothing and reports no rows.
    auto row = std::find_if(table_.begin(), table_.end(), [&](const Row& r) { return r.key == key; });
    if (row == table_.end()) return {};
    row->name = name;
    // FLAG rises when the caller asks or when the saving rules say every save stamps it.
    if (stampFlag || rules_.stampsFlag) row->flag += 1;
    return changedTable(1);
}

Outcome ReferenceModel::otherDelete(const std::u16string& key) {
    auto count = std::erase_if(table_, [&](const Row& r) { return r.key == key; });
    return count > 0 ? changedTable(static_cast<int>(count)) : Outcome{};
}

Outcome ReferenceModel::otherInsert(const Row& row) {
    // A duplicate key inserts nothing; a new row starts with FLAG 1 whatever it was given.
    if (std::any_of(table_.begin(), table_.end(), [&](const Row& r) { return r.key == row.key; })) return {};
    Row values = row;
    values.flag = 1;
    table_.push_back(values);
    return changedTable(1);
}

}  // namespace corvane::test::model
