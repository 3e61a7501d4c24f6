/*
 * Keeps each record's change state and the store's version in step. Every operation that adds,
 * removes, hides or resets records ends with touch(), so anything derived from an older version
 * gets rebuilt. Reverting and accepting reach down through nested stores, and original holds a
 * record's data values from before its first change.
 */
#include "platform/db/RecordStore.h"

#include <algorithm>

namespace corvane::db {

void Record::revert() {
    // original holds only data values, so it overwrites the leading part of values and leaves the
    // calculated and lookup values after it. A restored deleted record therefore returns with its
    // fetched values, not those it had when deleted.
    if (!original.empty()) std::copy(original.begin(), original.end(), values.begin());
    original.clear();
    status = UpdateStatus::Unmodified;
    errorCode = 0;
    for (auto& detail : details) detail->revertAll();
}

void Record::accept() {
    original.clear();
    status = UpdateStatus::Unmodified;
    errorCode = 0;
    for (auto& detail : details) detail->mergeAll();
}

void RecordStore::append(std::shared_ptr<Record> record) {
    rows_.push_back(std::move(record));
    touch();
}

void RecordStore::append(Rows records) {
    if (records.empty()) return;
    rows_.insert(rows_.end(), std::make_move_iterator(records.begin()), std::make_move_iterator(records.end()));
    touch();
}

void RecordStore::insertBefore(std::shared_ptr<Record> record, const Record* next) {
    // When next is not held, place is end, so the record is appended.
    auto place = std::find_if(rows_.begin(), rows_.end(), [&](const auto& r) { return r.get() == next; });
    rows_.insert(place, std::move(record));
    touch();
}

void RecordStore::remove(Record& record, std::size_t dataColumns) {
    if (record.status == UpdateStatus::Inserted) {
        erase(record);
        return;
    }
    // A modified record already holds its original from its first change, so only an unmodified
    // one takes a snapshot here; dataColumns is capped at the size of values.
    if (record.status == UpdateStatus::Unmodified)
        record.original.assign(record.values.begin(), record.values.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                                  dataColumns, record.values.size())));
    record.status = UpdateStatus::Deleted;
    touch();
}

void RecordStore::erase(const Record& record) {
    std::erase_if(rows_, [&](const auto& r) { return r.get() == &record; });
    touch();
}

void RecordStore::restore(Record& record) {
    record.revert();
    touch();
}

void RecordStore::revertAll() {
    // Inserted records leave first, so revert runs only on fetched ones.
    std::erase_if(rows_, [](const auto& r) { return r->status == UpdateStatus::Inserted; });
    for (auto& row : rows_) row->revert();
    touch();
}

void RecordStore::mergeAll() {
    std::erase_if(rows_, [](const auto& r) { return r->deleted(); });
    for (auto& row : rows_) row->accept();
    touch();
}

int RecordStore::changeCount() const {
    int count = 0;
    for (const auto& row : rows_) {
        if (row->status != UpdateStatus::Unmodified) ++count;
        // A deleted record counts once; changes in its nested rows are not added.
        if (row->deleted()) continue;  // its nested changes go with it
        for (const auto& detail : row->details) count += detail->changeCount();
    }
    return count;
}

}  // namespace corvane::db
