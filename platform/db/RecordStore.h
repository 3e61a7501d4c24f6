#pragma once

// The records of a data set, or of one nested column of a record: the
// store alone owns them. They are kept in their order: fetched rows as
// they arrived, inserted rows where they were posted, deleted rows in their
// place, hidden, until the deletion is applied or taken back. Views,
// cursors and indexes are derived from a store; every change of what it
// holds, hides or of a record's values moves its version on, so whatever
// was derived from an older version is rebuilt before it is used.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/DataPacket.h"

namespace corvane::db {

class RecordStore;

enum class UpdateStatus : std::uint8_t { Unmodified, Modified, Inserted, Deleted };

// One record. Data values come first (in column order), calculated and
// lookup values after them. Nested data-set columns keep their rows in
// details, one store per nested column.
struct Record {
    RowValues values;
    RowValues original;  // data values as fetched; set when a fetched record first changes
    UpdateStatus status = UpdateStatus::Unmodified;
    int errorCode = 0;  // the server's last refusal of this change (0: none)
    // Its place in the view of the data set showing it, -1 when not shown;
    // trusted only where that view holds this record at this place.
    int viewPos = -1;
    std::vector<std::shared_ptr<RecordStore>> details;

    bool deleted() const { return status == UpdateStatus::Deleted; }
    // The values as fetched again, nested rows included; nothing pending.
    void revert();
    // The values as they are become the fetched ones, nested rows included.
    void accept();
};

class RecordStore {
public:
    using Rows = std::vector<std::shared_ptr<Record>>;

    const Rows& rows() const { return rows_; }
    std::uint64_t version() const { return version_; }

    void reserve(std::size_t count) { rows_.reserve(count); }
    void append(std::shared_ptr<Record> record);
    void append(Rows records);
    // Before next, or at the end when next is not held.
    void insertBefore(std::shared_ptr<Record> record, const Record* next);
    // An inserted record leaves; a fetched one stays hidden, keeping its
    // first dataColumns values as the original.
    void remove(Record& record, std::size_t dataColumns);
    // The record leaves whatever its status.
    void erase(const Record& record);
    // A deleted record shown again with its values as fetched.
    void restore(Record& record);
    // Records changed in place (values or statuses).
    void touch() { ++version_; }

    // Takes every pending change back: inserted records leave, deleted and
    // changed ones return to their values as fetched, in their place.
    void revertAll();
    // Makes the records as they are the fetched ones: deleted records leave.
    void mergeAll();
    // Records with a pending change, counting nested ones.
    int changeCount() const;

private:
    Rows rows_;
    std::uint64_t version_ = 1;
};

}  // namespace corvane::db
