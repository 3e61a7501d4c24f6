#pragma once

// A data set: a component holding a list of records with a current record,
// the states Inactive, Browse, Edit, Insert (and CalcFields while
// calculated fields are computed), navigation, bookmarks, its fields (owned
// components), published events, and the data sources that show it.
// Records keep their original values while a change is pending, so client
// data sets can build their change log.
//
// An exception from a Before... event or from OnValidate cancels the
// operation it was raised in and nothing else: the state and the values
// stay as they were and the exception passes on (the silent abort EAbort
// therefore ends the operation quietly).

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component/Component.h"
#include "platform/core/DataPacket.h"
#include "platform/core/Variant.h"
#include "platform/db/Field.h"
#include "platform/db/RecordStore.h"

namespace corvane::db {

class DataSet;
class DataSource;

using DataSetNotifyEvent = component::Event<void(DataSet& dataSet)>;

enum class DataSetState : std::uint8_t { Inactive, Browse, Edit, Insert, CalcFields };

// A position to return to; it stays valid while its record is shown.
class Bookmark {
public:
    Bookmark() = default;
    bool empty() const { return record_.expired(); }
    friend bool operator==(const Bookmark& a, const Bookmark& b) {
        return !a.record_.owner_before(b.record_) && !b.record_.owner_before(a.record_);
    }

private:
    friend class DataSet;
    explicit Bookmark(std::weak_ptr<Record> record) : record_(std::move(record)) {}
    std::weak_ptr<Record> record_;
};

// What a data set tells its data sources.
enum class DataEvent : std::uint8_t {
    FieldChange,    // a field of the current record changed
    RecordChange,   // the current record's values changed as a whole
    DataSetChange,  // anything may have changed (open, post, delete, refresh)
    DataSetScroll,  // the current record moved
    LayoutChange,   // fields were shown, hidden or moved
    StateChange,    // Browse / Edit / Insert / Inactive
};

class DataSet : public component::Component {
    CORVANE_COMPONENT()
public:
    explicit DataSet(std::string name = {});
    ~DataSet() override;

    // ---- fields
    // A persistent field: created before the data set opens and bound to
    // the packet column of the same name when it opens.
    Field& addField(std::string name, FieldType type, int size = 0, FieldKind kind = FieldKind::Data);
    void removeField(Field& field);
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    Field& field(int index) const { return *fields_.at(static_cast<std::size_t>(index)); }
    const std::vector<Field*>& fields() const { return fields_; }
    Field* findField(std::string_view name) const;    // without regard to case
    Field& fieldByName(std::string_view name) const;  // EDatabaseError naming it when missing
    // The fields named in a ';'-separated list; EDatabaseError when one is missing.
    std::vector<Field*> fieldList(std::string_view names) const;
    void moveField(Field& field, int index);

    // ---- state
    DataSetState state() const { return state_; }
    bool active() const { return state_ != DataSetState::Inactive; }
    bool isEditing() const { return state_ == DataSetState::Edit || state_ == DataSetState::Insert; }
    void open();
    void close();
    void setActive(bool active) { active ? open() : close(); }
    void edit();
    void insert();
    void append();
    void post();
    void cancel();
    void deleteRecord();
    // Posts or cancels a pending edit (posting when a field changed).
    void checkBrowseMode();
    bool modified() const { return modified_; }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    // Typed texts are checked against their field's edit mask.
    bool validateWithMask() const { return validateWithMask_; }
    void setValidateWithMask(bool on) { validateWithMask_ = on; }

    // ---- navigation
    void first();
    void last();
    void next() { moveBy(1); }
    void prior() { moveBy(-1); }
    int moveBy(int distance);
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    // 1-based position of the current record; 0 when there is none. It
    // never exceeds recordCount().
    int recNo() const;
    void setRecNo(int recNo);
    int recordCount() const { return static_cast<int>(view_.size()); }
    bool isEmpty() const { return view_.empty(); }

    Bookmark bookmark() const;
    bool bookmarkValid(const Bookmark& bookmark) const;
    void gotoBookmark(const Bookmark& bookmark);

    // Data sources hear nothing while controls are disabled; enabling
    // them again (as often as they were disabled) sends one change.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disableCount_ > 0; }

    // Has every data-aware control write its pending text to its field.
    void updateRecord();

    // The update status of the current record.
    UpdateStatus updateStatus() const;

    // ---- reading other records without moving (grids)
    // Values of the record at a 0-based position in the current order.
    const Record& recordAt(int position) const { return *view_.at(static_cast<std::size_t>(position)); }
    // Finds the first record whose fields (';'-separated) hold the values
    // (one value, or an array of one per field) and makes it current.
    struct LocateOptions {
        bool caseInsensitive = false;
        bool partialKey = false;  // texts match when they start with the value
    };
    virtual bool locate(std::string_view fieldNames, const Variant& values, LocateOptions options);
    bool locate(std::string_view fieldNames, const Variant& values) { return locate(fieldNames, values, {}); }
    // The value of resultField in the first record matching, null when none.
    virtual Variant lookup(std::string_view fieldNames, const Variant& values, std::string_view resultField);

    // Runs fn with the fields reading the record at position; no event runs.
    template <class Fn>
    auto withRecordAt(int position, Fn&& fn) const {
        ActiveOverride guard(*this, view_.at(static_cast<std::size_t>(position)).get());
        return fn();
    }

    // ---- events, published by their names
    DataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    DataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    DataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    DataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    DataSetNotifyEvent OnNewRecord, OnCalcFields;

    // The data sources showing this data set (they register themselves).
    const std::vector<DataSource*>& dataSources() const { return dataSources_; }

    // ---- for fields
    const Variant& fieldValue(const Field& field) const;
    void setFieldValue(Field& field, const Variant& value);
    Variant originalValue(const Field& field) const;

protected:
    // The storage a data set opens: fields are bound, the store filled.
    // The default opens an empty store for the persistent fields.
    virtual void internalOpen();
    virtual void internalClose() {}
    // Asked when navigation runs past the last record; true when more
    // records arrived.
    virtual bool fetchMore() { return false; }
    // Right after a record came into the store or its values were posted
    // (one step of the store's version): keep indexes up to date.
    virtual void recordPosted(Record& record, const RowValues* before, bool inserted) {
        (void)record;
        (void)before;
        (void)inserted;
    }
    // Right after a record left the store or was hidden as deleted.
    virtual void recordRemoved(Record& record) { (void)record; }
    // True while the current order is an index: a posted record moves to
    // orderedPosition(), its place among the other records shown.
    virtual bool ordered() const { return false; }
    virtual int orderedPosition(const Record& record) const {
        (void)record;
        return 0;
    }
    // The detail data sets hear that the current record moved.
    virtual void currentRecordChanged() {}
    // A new record before OnNewRecord runs (a linked detail fills its link
    // fields); raising refuses the insert.
    virtual void initNewRecord(Record& record) { (void)record; }
    // The records of the store shown, in the current order.
    virtual void buildView(std::vector<std::shared_ptr<Record>>& rows) const;

    // Binds fields to columns: persistent fields by name (a column
    // without a field, or a data field without a column, raises
    // EDatabaseError naming it); without persistent fields one field is
    // made per column.
    void bindFields(const std::vector<ColumnDef>& columns);
    const std::vector<ColumnDef>& columns() const { return columns_; }
    int slotCount() const { return slotCount_; }
    // A fresh record with every slot null and empty nested stores.
    std::shared_ptr<Record> newRecord() const;
    // Computes calculated and lookup fields of a record.
    void calculateFields(Record& record);
    bool hasCalculatedFields() const { return hasCalculated_; }

    // The records shown, in the current order, derived from the store (and
    // the record being inserted, at the cursor). The view shares its
    // records, so none it names can go while it names it; positions are
    // kept in Record::viewPos.
    const std::vector<std::shared_ptr<Record>>& view() const { return view_; }
    // Derives the view afresh and puts the cursor back: on the record that
    // was current while it is still shown, else at the place it had (the
    // record that took it, or the last one).
    void refreshView();
    // The same, landing on previous (else at position).
    void refreshView(const std::shared_ptr<Record>& previous, int position);
    // Refreshes the view when the store changed since it was derived.
    void syncView();
    // After the subclass changed the store and the view by hand: the view
    // follows the store's version when it did before the change.
    void adoptStoreChange(std::uint64_t versionBefore);
    // Puts a record into the view at its place in the current order (the
    // end while unordered); the cursor stays on its record.
    void showRecord(std::shared_ptr<Record> record);
    // After records came into the view: the cursor goes back to previous
    // (the first record when there was none).
    void keepCursorOn(const std::shared_ptr<Record>& previous);
    void setStore(std::shared_ptr<RecordStore> store);
    RecordStore& store() { return *store_; }
    const RecordStore& store() const { return *store_; }
    const std::shared_ptr<RecordStore>& storePtr() const { return store_; }
    Record* currentRecord() const;
    std::shared_ptr<Record> currentShared() const;
    // The record's place in the view, -1 when it is not shown.
    int positionOf(const Record& record) const;
    int cursor() const { return cursor_; }
    // Moves the cursor without events (the reconcile handler's record).
    void setCursor(int cursor) { cursor_ = std::clamp(cursor, -1, static_cast<int>(view_.size()) - 1); }
    void resetPosition();
    static int slotOf(const Field& field) { return field.slot_; }

    void notify(DataEvent event, Field* field = nullptr);
    // The position of the first record matching, -1 when none (linear).
    int findMatch(const std::vector<Field*>& fields, const std::vector<Variant>& values, LocateOptions options,
                  int from = 0) const;
    // The wanted values of a locate, one per field, converted to the
    // fields' types; false when one cannot be converted (nothing matches).
    static bool locateValues(const std::vector<Field*>& fields, const Variant& values, std::vector<Variant>& out);
    void checkActive() const;
    void scrollTo(int position);

private:
    friend class DataSource;
    friend class Field;
    struct ActiveOverride {
        ActiveOverride(const DataSet& ds, Record* record) : ds_(ds), saved_(ds.override_) { ds_.override_ = record; }
        ~ActiveOverride() { ds_.override_ = saved_; }
        const DataSet& ds_;
        Record* saved_;
    };

    void setState(DataSetState state);
    void beginInsert(bool atEnd);
    void renumberView(std::size_t from = 0);
    void removeFromView(int position);
    void insertIntoView(std::shared_ptr<Record> record, int position);
    // Lands the cursor on previous while it is shown, else at position
    // clamped to the records shown; Bof and Eof stay only where true.
    void land(const std::shared_ptr<Record>& previous, int position);
    void checkRequiredFields();
    Record* activeRecord() const;
    void computeLookup(Field& field, Record& record);

    std::vector<Field*> fields_;  // in display order; the data set owns them as components
    std::vector<ColumnDef> columns_;
    int slotCount_ = 0;
    bool hasCalculated_ = false;
    bool defaultFields_ = false;  // the data fields were made from the columns

    std::shared_ptr<RecordStore> store_;
    std::vector<std::shared_ptr<Record>> view_;
    std::uint64_t viewVersion_ = 0;  // the store's version the view was derived from
    int cursor_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    DataSetState state_ = DataSetState::Inactive;
    bool modified_ = false;
    bool readOnly_ = false;
    bool validateWithMask_ = false;
    RowValues savedValues_;  // the current record's values when Edit began
    std::shared_ptr<Record> pendingInsert_;
    mutable Record* override_ = nullptr;
    const Field* validatingField_ = nullptr;
    const Variant* validatingValue_ = nullptr;

    int disableCount_ = 0;
    bool pendingChange_ = false;
    std::vector<DataSource*> dataSources_;
};

const char* dataSetStateName(DataSetState state);

}  // namespace corvane::db
