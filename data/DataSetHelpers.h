#pragma once

// The data-set helpers the data modules and the maintenance forms share:
// opening a client data set through its provider with a condition and an
// order (the only way data sets are opened with a condition), fetching the
// next packet at the end of the fetched rows, deleting a record with its
// nested rows, and finding an empty required field.

#include <string>
#include <string_view>

namespace corvane::db {
class ClientDataSet;
class DataSet;
class DataSource;
class Field;
}  // namespace corvane::db

namespace corvane::data {

// Holds a data set's controls off for a scope.
class ControlsHeld {
public:
    explicit ControlsHeld(db::DataSet& dataSet);
    ~ControlsHeld();
    ControlsHeld(const ControlsHeld&) = delete;
    ControlsHeld& operator=(const ControlsHeld&) = delete;

private:
    db::DataSet& dataSet_;
};

// Closes the data set, hands its provider [where (UTF-16), orderBy] and
// opens it. "All" (any case) means no condition. A failure is written to
// the alert log ("knlBase-103") and reported as false; the data set then
// stays closed.
bool OpenByDataRequest(db::ClientDataSet& dataSet, std::string_view where, std::string_view orderBy);

// True when the cursor is on the last fetched row (or past it).
bool atFetchedEnd(const db::DataSet& dataSet);
// At the end of the fetched rows of a browsing data set with rows left on
// the server: fetches the next packet, with the data set's controls and
// the data source's change notification held off meanwhile.
void FetchNextPacketIfAtEnd(db::ClientDataSet& dataSet, db::DataSource* dataSource);
// At the end: the next packet; otherwise the last fetched row.
void GoLastOrFetch(db::ClientDataSet& dataSet);

// Deletes the current row after its nested rows (or, for a nested data
// set with deleteAll, every row). suppressEvents holds the delete and
// scroll events off meanwhile. True.
bool CascadeDelete(db::ClientDataSet& dataSet, bool deleteAll, bool suppressEvents);

// The first field of the data set's entry in the field list ("cdsMain:MB003,MB004;
// ...") that exists, is editable, visible, a data field and empty.
bool FindEmptyRequiredField(db::DataSet& dataSet, std::string_view fieldList, db::Field*& field);

// The field names the field list gives for the data set (its component name,
// any case); empty when the field list has no entry for it.
std::string fieldsOfList(std::string_view fieldList, std::string_view dataSetName);

}  // namespace corvane::data
