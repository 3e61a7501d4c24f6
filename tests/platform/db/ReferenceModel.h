#pragma once

// A reference model of a client data set on pvdMain and of the table its
// provider serves: plain lists and the rules the data set promises, small
// enough to check by reading. The model test runs every step on the model
// and on a real client data set and compares what each shows.
//
// The rules: the records shown are the fetched and inserted ones in the
// order they are held (or sorted by the client-side index), deleted ones
// hidden until applied; a query serves the rows it saw when it opened;
// the cursor stays on its record while that record is shown, else keeps
// its place (the record that took it, or the last one), never beyond the
// last; Bof and Eof are set by moving to an edge and kept only while the
// cursor stays there, and both hold on an empty data set. The provider
// refuses a change by key and FLAG as the application server does.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/DataPacket.h"
#include "platform/db/ClientDataSet.h"

namespace corvane::test::model {

// The columns the model follows: MB001 key, MB002 name, MB003 factory,
// MB004 capacity, FLAG.
struct Row {
    std::u16string key, name, factory;
    double capacity = 0;
    double flag = 0;
    friend bool operator==(const Row&, const Row&) = default;
};
std::string describe(const Row& row);

enum class Status { Unmodified, Modified, Inserted, Deleted };
enum class Mode { Inactive, Browse, Edit, Insert };
const char* modeName(Mode mode);

struct Rec {
    int id = 0;
    Row values;
    Row original;  // Modified and Deleted: as fetched
    Status status = Status::Unmodified;
    int errorCode = 0;
};

// One call of the reconcile handler.
struct ReconcileCall {
    int code = 0;
    std::u16string context;
    UpdateKind kind = UpdateKind::Modify;
    int previous = 0;
    std::optional<Row> current;  // the record the cursor is on while asked (none for a deleted record)
    friend bool operator==(const ReconcileCall&, const ReconcileCall&) = default;
};
std::string describe(const ReconcileCall& call);

struct DeltaEntry {
    UpdateKind kind = UpdateKind::Modify;
    Row original;  // Modify, Delete
    Row current;   // Modify, Insert
    friend bool operator==(const DeltaEntry&, const DeltaEntry&) = default;
};
std::string describe(const DeltaEntry& entry);

// What a step does besides changing what the client shows.
struct Outcome {
    bool raises = false;
    int result = 0;                    // locate: 1 when found; packet: rows; moveby: distance; apply: refused
    std::optional<double> stampFlag;   // edit, append, insert: the FLAG the client writes
    std::vector<ReconcileCall> calls;  // apply
    bool tableChanged = false;
};

// What the client shows.
struct Shown {
    Mode mode = Mode::Inactive;
    int recordCount = 0;
    int recNo = 0;
    bool bof = true;
    bool eof = true;
    int changeCount = 0;
    bool moreToFetch = false;
    std::vector<Row> rows;
    std::optional<std::vector<DeltaEntry>> delta;  // while browsing
};
// The first difference, empty when none.
std::string difference(const Shown& expected, const Shown& actual);

// How the provider stores a change beyond key and FLAG.
struct SavingRules {
    // FLAG becomes the stored value plus one with every change, whatever
    // the client sent: a save that leaves FLAG alone still moves it on.
    bool stampsFlag = false;
    // A change is stored only where each column it changes still holds the
    // value the client started from.
    bool matchesChangedColumns = false;
};

class ReferenceModel {
public:
    explicit ReferenceModel(std::vector<Row> table, SavingRules rules = {});

    Outcome open(const std::string& condition, const std::string& order, int packet);
    Outcome reopen();
    Outcome first();
    Outcome last();
    Outcome moveBy(int distance);
    Outcome setRecNo(int recNo);
    Outcome getNextPacket();
    Outcome locate(const std::u16string& key);
    Outcome newRecord(bool append, const Row& row);
    Outcome edit(const std::u16string& name, double capacity);
    Outcome post();
    Outcome cancel();
    Outcome deleteRecord();
    Outcome revertRecord();
    Outcome cancelUpdates();
    Outcome mergeChangeLog();
    Outcome applyUpdates(int maxErrors, const std::vector<db::ReconcileAction>& answers);
    Outcome setIndex(bool on);

    // Another user's saved changes.
    Outcome otherSave(const std::u16string& key, const std::u16string& name, bool stampFlag);
    Outcome otherDelete(const std::u16string& key);
    Outcome otherInsert(const Row& row);

    bool active() const { return mode_ != Mode::Inactive; }
    Shown shown() const;
    // The table in key order.
    std::vector<Row> table() const;
    // The request the last open sent (the default before any).
    const std::string& condition() const { return condition_; }
    const std::string& order() const { return order_; }
    int packet() const { return packet_; }

private:
    std::vector<const Rec*> view() const;
    Rec* find(int id);
    int storeIndex(int id) const;
    int positionOf(int id) const;
    // Puts the cursor back on record id when it is shown, else at position
    // (clamped), and keeps Bof/Eof only where still true.
    void land(int id, int position);
    int currentId() const;
    void fetch(int count);
    void browse();  // posts a pending edit or insert (every edit in a sequence changes a field)
    std::vector<DeltaEntry> delta() const;
    std::vector<int> deltaRecords() const;
    // Applies one delta row to the table; the reconcile code when refused.
    int resolve(std::vector<Row>& table, const Rec& record) const;
    void revert(Rec& record);
    Rec make(const Row& row, Status status);

    std::vector<Row> table_;
    SavingRules rules_;
    std::string condition_ = "none";
    std::string order_ = "key";
    int packet_ = -1;
    std::vector<Row> snapshot_;
    std::size_t fetched_ = 0;

    Mode mode_ = Mode::Inactive;
    std::vector<Rec> store_;
    std::optional<Rec> pending_;  // the record being inserted, shown at the cursor
    Row saved_;                   // the current record's values when Edit began
    int editing_ = -1;            // the record in Edit: it keeps its place until posted
    int pos_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    bool indexed_ = false;
    int nextId_ = 0;
};

}  // namespace corvane::test::model
