/*
 * Opens, pages and deletes rows of client data sets for the data modules and maintenance forms.
 * OpenByDataRequest is the path for opening with a condition. FetchNextPacketIfAtEnd and
 * GoLastOrFetch both decide with atFetchedEnd whether another packet is needed. CascadeDelete
 * clears nested rows depth-first before the row that owns them. FindEmptyRequiredField reads its
 * field names through fieldsOfList, and ControlsHeld keeps controls off while rows are fetched or
 * deleted.
 */
#include "data/DataSetHelpers.h"

#include "config/LibStrs.h"
#include "controls/LibVCLs.h"
#include "platform/core/AsciiText.h"
#include "platform/core/CodePage.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"

namespace corvane::data {

using db::ClientDataSet;
using db::DataSet;
using db::DataSetState;
using db::DataSource;
using db::Field;
using db::FieldKind;

using component::MethodRef;

using controls::ScopedNamedEvents;

using config::GetToken;
using config::TokenCount;
using config::TrimStr;
using config::WriteAlertLog;

namespace {

constexpr const char* kRequestLogSource = "knlBase-103";

// Depth first: each active nested data set is emptied from its last row up, and each row's own
// nested rows are deleted before it, so no deleted row leaves children behind.
void deleteNestedRows(ClientDataSet& dataSet) {
    for (ClientDataSet* nested : dataSet.nestedDataSets()) {
        if (!nested->active()) continue;
        ControlsHeld held(*nested);
        while (!nested->isEmpty()) {
            nested->last();
            deleteNestedRows(*nested);
            nested->deleteRecord();
        }
    }
}

}  // namespace

ControlsHeld::ControlsHeld(DataSet& dataSet) : dataSet_(dataSet) { dataSet_.disableControls(); }
ControlsHeld::~ControlsHeld() { dataSet_.enableControls(); }

bool OpenByDataRequest(ClientDataSet& dataSet, std::string_view where, std::string_view orderBy) {
    try {
        dataSet.close();
        // "All" in any case sends an empty condition; the condition is read as GBK text and handed
        // on as UTF-16.
        std::string condition = equalsIgnoringAsciiCase(where, "All") ? std::string() : std::string(where);
        dataSet.dataRequest(Variant::arrayOf({Variant(codePageToUtf16(condition, CP_GBK)), Variant(orderBy)}));
        dataSet.open();
        return true;
    } catch (const std::exception& error) {
        WriteAlertLog(kRequestLogSource, error.what(), "D");
        return false;
    }
}

// With 50 rows fetched, a recNo of 50 or more counts as the end, as does eof.
bool atFetchedEnd(const DataSet& dataSet) { return dataSet.eof() || dataSet.recNo() >= dataSet.recordCount(); }

void FetchNextPacketIfAtEnd(ClientDataSet& dataSet, DataSource* dataSource) {
    if (dataSet.state() != DataSetState::Browse || !dataSet.moreToFetch() || !atFetchedEnd(dataSet)) return;
    ControlsHeld held(dataSet);
    // The data source's change handler is taken off for the fetch, and Back puts it back when the
    // scope ends, also when getNextPacket throws. Back is destroyed before held, so the handler
    // returns before the controls are enabled.
    MethodRef dataChange = dataSource ? dataSource->OnDataChange.ref() : MethodRef();
    if (dataSource) dataSource->OnDataChange.clear();
    struct Back {
        DataSource* source;
        const MethodRef& handler;
        ~Back() {
            if (source) source->OnDataChange.assign(handler);
        }
    } back{dataSource, dataChange};
    dataSet.getNextPacket();
}

void GoLastOrFetch(ClientDataSet& dataSet) {
    if (atFetchedEnd(dataSet)) {
        if (dataSet.moreToFetch()) dataSet.getNextPacket();
    } else {
        dataSet.last();
    }
}

bool CascadeDelete(ClientDataSet& dataSet, bool deleteAll, bool suppressEvents) {
    std::vector<std::string> held;
    // With suppressEvents false the list stays empty and ScopedNamedEvents is given no event
    // names.
    if (suppressEvents) held = {"AfterDelete", "AfterScroll", "BeforeDelete", "BeforeScroll"};
    ScopedNamedEvents events(&dataSet, held);
    // Only a nested data set (one with a dataSetField) is emptied wholly; a top-level data set
    // with deleteAll still deletes just the current row.
    if (dataSet.dataSetField() && deleteAll) {
        ControlsHeld controls(dataSet);
        while (!dataSet.isEmpty()) {
            dataSet.last();
            deleteNestedRows(dataSet);
            dataSet.deleteRecord();
        }
        return true;
    }
    deleteNestedRows(dataSet);
    dataSet.deleteRecord();
    return true;
}

std::string fieldsOfList(std::string_view fieldList, std::string_view dataSetName) {
    for (int i = 1, n = TokenCount(fieldList, ";"); i <= n; ++i) {
        std::string entry = GetToken(fieldList, ";", i);
        std::size_t colon = entry.find(':');
        if (colon == std::string::npos) continue;
        // Entries without a colon are skipped and the first matching entry wins; its names come
        // back untrimmed, e.g. "cdsMain: MB003" for CDSMAIN gives " MB003".
        if (equalsIgnoringAsciiCase(TrimStr(entry.substr(0, colon)), dataSetName)) return entry.substr(colon + 1);
    }
    return {};
}

bool FindEmptyRequiredField(DataSet& dataSet, std::string_view fieldList, Field*& field) {
    // field is null whenever false is returned. Text is trimmed, so a field holding only spaces
    // counts as empty.
    field = nullptr;
    std::string names = fieldsOfList(fieldList, dataSet.name());
    for (int i = 1, n = TokenCount(names, ","); i <= n; ++i) {
        Field* candidate = dataSet.findField(TrimStr(GetToken(names, ",", i)));
        if (!candidate || candidate->readOnly() || !candidate->visible() || candidate->fieldKind() != FieldKind::Data)
            continue;
        if (TrimStr(candidate->text()).empty()) {
            field = candidate;
            return true;
        }
    }
    return false;
}

}  // namespace corvane::data
