/*
 * Implements a cursor over a shared record store: fields are bound to value slots, a view holds
 * the store's undeleted records, and a cursor with bof/eof flags moves through that view. Opening
 * binds fields with bindFields, builds the view and enters Browse; edit, insert/append, post,
 * cancel and deleteRecord move between Browse, Edit and Insert while keeping savedValues_,
 * pendingInsert_ and each record's viewPos consistent with view_. The view is rebuilt lazily when
 * the store's version differs from viewVersion_ (syncView), and changes this dataset makes itself
 * are adopted through adoptStoreChange so they cause no rebuild. State, field and scroll changes
 * reach attached data sources through notify, which disableControls/enableControls collapse into
 * one DataSetChange.
 */
#include "platform/db/DataSet.h"

#include <algorithm>
#include <cctype>

#include "platform/core/AsciiText.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DataSource.h"
#include "platform/db/GbkText.h"

namespace corvane::db {

using component::Component;

namespace {

// Shared null returned by reference when a field has nothing to show, so fieldValue can return
// const Variant& without referring to a temporary.
const Variant& nullValue() {
    static const Variant value = Variant::null();
    return value;
}

enum class TypeGroup { Text, Number, Boolean, Date, Nested };

// Coarse type families: bindFields only accepts a column whose family matches its field's, and
// findMatch picks its comparison by family. Every type not listed here falls into Number.
TypeGroup groupOf(FieldType type) {
    switch (type) {
        case FieldType::String:
        case FieldType::Memo:
            return TypeGroup::Text;
        case FieldType::Boolean:
            return TypeGroup::Boolean;
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::DateTime:
            return TypeGroup::Date;
        case FieldType::DataSet:
            return TypeGroup::Nested;
        default:
            return TypeGroup::Number;
    }
}

// Byte lengths are compared first, so even a case-insensitive match needs strings of equal size
// before compareGbkIgnoreCase is consulted.
bool textEquals(std::string_view a, std::string_view b, bool caseInsensitive) {
    if (a.size() != b.size()) return false;
    if (!caseInsensitive) return a == b;
    return compareGbkIgnoreCase(a, b) == 0;
}

}  // namespace

// A value outside the enumeration falls past the switch and yields "?".
const char* dataSetStateName(DataSetState state) {
    switch (state) {
        case DataSetState::Inactive:
            return "Inactive";
        case DataSetState::Browse:
            return "Browse";
        case DataSetState::Edit:
            return "Edit";
        case DataSetState::Insert:
            return "Insert";
        case DataSetState::CalcFields:
            return "CalcFields";
    }
    return "?";
}

CORVANE_DEFINE_CLASS(DataSet, "TDataSet", Component,
                     p.boolean("Active", &DataSet::active, &DataSet::setActive)
                         .boolean("ReadOnly", &DataSet::readOnly, &DataSet::setReadOnly)
                         .event("BeforeOpen", &DataSet::BeforeOpen)
                         .event("AfterOpen", &DataSet::AfterOpen)
                         .event("BeforeClose", &DataSet::BeforeClose)
                         .event("AfterClose", &DataSet::AfterClose)
                         .event("BeforeInsert", &DataSet::BeforeInsert)
                         .event("AfterInsert", &DataSet::AfterInsert)
                         .event("BeforeEdit", &DataSet::BeforeEdit)
                         .event("AfterEdit", &DataSet::AfterEdit)
                         .event("BeforePost", &DataSet::BeforePost)
                         .event("AfterPost", &DataSet::AfterPost)
                         .event("BeforeCancel", &DataSet::BeforeCancel)
                         .event("AfterCancel", &DataSet::AfterCancel)
                         .event("BeforeDelete", &DataSet::BeforeDelete)
                         .event("AfterDelete", &DataSet::AfterDelete)
                         .event("BeforeScroll", &DataSet::BeforeScroll)
                         .event("AfterScroll", &DataSet::AfterScroll)
                         .event("OnNewRecord", &DataSet::OnNewRecord)
                         .event("OnCalcFields", &DataSet::OnCalcFields))

DataSet::DataSet(std::string name) { setName(std::move(name)); }

DataSet::~DataSet() {
    // Attached data sources are only cut loose by nulling their dataSet_; they are not owned or
    // freed here.
    for (DataSource* source : dataSources_) source->dataSet_ = nullptr;
    destroyOwned();  // the fields, while the data set they point to is whole
}

// ------------------------------------------------------------------ fields

Field& DataSet::addField(std::string name, FieldType type, int size, FieldKind kind) {
    // Fields can only be added or removed while closed, because bindFields assigns slots at open
    // time; names must be unique ignoring ASCII case, the way findField compares them.
    if (active()) throw EDatabaseError("Cannot add field '" + name + "' to an open dataset");
    if (findField(name)) throw EDatabaseError("Duplicate field name '" + name + "'");
    Field& field = create<Field>(*this, std::move(name), type, size, kind);
    fields_.push_back(&field);
    return field;
}

void DataSet::removeField(Field& field) {
    if (active()) throw EDatabaseError("Cannot remove field '" + field.fieldName() + "' from an open dataset");
    // The pointer leaves the list before the field is freed, so fields_ never holds a freed field.
    std::erase(fields_, &field);
    field.free();
}

// Linear search comparing names without regard to ASCII case; null when absent.
Field* DataSet::findField(std::string_view name) const {
    for (Field* field : fields_)
        if (equalsIgnoringAsciiCase(field->fieldName(), name)) return field;
    return nullptr;
}

Field& DataSet::fieldByName(std::string_view name) const {
    if (Field* field = findField(name)) return *field;
    throw EDatabaseError(this->name() + ": Field '" + std::string(name) + "' not found");
}

// Splits on ';', trims each piece and resolves it with fieldByName, so an unknown name throws
// while empty pieces are skipped. For "Id; Name;" the loop sees "Id", "Name" and an empty tail,
// giving two fields. The <= bound makes the piece after the last separator count; an empty string
// runs once and returns an empty list.
std::vector<Field*> DataSet::fieldList(std::string_view names) const {
    std::vector<Field*> list;
    std::size_t start = 0;
    while (start <= names.size()) {
        std::size_t end = names.find(';', start);
        if (end == std::string_view::npos) end = names.size();
        std::string name = trimmedCopy(names.substr(start, end - start));
        if (!name.empty()) list.push_back(&fieldByName(name));
        start = end + 1;
    }
    return list;
}

// A field not in this dataset is ignored; the index is clamped, so moving to 99 in a three-field
// list puts the field last. Only an actual move sends LayoutChange.
void DataSet::moveField(Field& field, int index) {
    auto it = std::find(fields_.begin(), fields_.end(), &field);
    if (it == fields_.end()) return;
    index = std::clamp(index, 0, fieldCount() - 1);
    if (it - fields_.begin() == index) return;
    fields_.erase(it);
    fields_.insert(fields_.begin() + index, &field);
    notify(DataEvent::LayoutChange);
}

// Maps fields onto record slots for the given columns. With no persistent Data field, one default
// Data field is made per column and placed before the existing calculated or lookup fields;
// defaultFields_ makes close() free them again. Data fields take slots in column order and every
// other field takes the slots after them: 3 columns and 2 calculated fields give slots 0-2 and
// 3-4, and slotCount_ becomes 5.
void DataSet::bindFields(const std::vector<ColumnDef>& columns) {
    columns_ = columns;
    bool persistent =
        std::any_of(fields_.begin(), fields_.end(), [](Field* f) { return f->fieldKind() == FieldKind::Data; });
    defaultFields_ = !persistent;
    if (!persistent) {
        std::vector<Field*> extra = fields_;
        fields_.clear();
        for (const ColumnDef& column : columns) {
            Field& field = create<Field>(*this, column.name, column.type, column.size, FieldKind::Data);
            field.setPrecision(column.precision);
            field.setScale(column.scale);
            field.required_ = column.has(cfRequired);
            fields_.push_back(&field);
        }
        fields_.insert(fields_.end(), extra.begin(), extra.end());
    }
    // Every slot is reset first, so a Data field that no column claims stays at -1 and is caught
    // by the check below.
    for (Field* field : fields_) field->slot_ = -1;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        Field* field = findField(columns[c].name);
        // A column needs a Data field of the same name and type family; a calculated field with
        // the column's name does not count.
        if (!field || field->fieldKind() != FieldKind::Data)
            throw EDatabaseError(name() + ": no field for column '" + columns[c].name + "'");
        if (groupOf(field->dataType()) != groupOf(columns[c].type))
            throw EDatabaseError(name() + ": type mismatch for field '" + field->fieldName() + "'");
        field->slot_ = static_cast<int>(c);
    }
    int slot = static_cast<int>(columns.size());
    hasCalculated_ = false;
    for (Field* field : fields_) {
        if (field->fieldKind() != FieldKind::Data) {
            field->slot_ = slot++;
            hasCalculated_ = true;
        } else if (field->slot_ < 0) {
            throw EDatabaseError(name() + ": Field '" + field->fieldName() + "' not found");
        }
    }
    slotCount_ = slot;
}

// Each record gets slotCount_ nulls, calculated slots included, plus one empty detail store per
// nested-dataset column, in column order.
std::shared_ptr<Record> DataSet::newRecord() const {
    auto record = std::make_shared<Record>();
    record->values.assign(static_cast<std::size_t>(slotCount_), Variant::null());
    for (const ColumnDef& column : columns_)
        if (column.type == FieldType::DataSet) record->details.push_back(std::make_shared<RecordStore>());
    return record;
}

// ------------------------------------------------------------------ values

Record* DataSet::currentRecord() const { return currentShared().get(); }

std::shared_ptr<Record> DataSet::currentShared() const {
    // Null whenever the cursor is off the view, including -1 on an empty view.
    if (cursor_ < 0 || cursor_ >= static_cast<int>(view_.size())) return nullptr;
    return view_[static_cast<std::size_t>(cursor_)];
}

// During calculateFields the override points at the record being computed, so field reads and
// writes land on it instead of the cursor's record.
Record* DataSet::activeRecord() const { return override_ ? override_ : currentRecord(); }

const Variant& DataSet::fieldValue(const Field& field) const {
    // While OnValidate runs for this field, its value reads as the proposed value rather than the
    // stored one.
    if (validatingField_ == &field) return *validatingValue_;
    Record* record = activeRecord();
    // Unbound or out-of-range slots read as the shared null.
    if (!record || field.slot_ < 0 || field.slot_ >= static_cast<int>(record->values.size())) return nullValue();
    return record->values[static_cast<std::size_t>(field.slot_)];
}

// Returns the value from before changes: null for an inserted record, the original kept when the
// record was first posted as modified, the snapshot from edit() while the current record is being
// edited, otherwise the present value.
Variant DataSet::originalValue(const Field& field) const {
    Record* record = activeRecord();
    if (!record || field.slot_ < 0) return Variant::null();
    auto slot = static_cast<std::size_t>(field.slot_);
    if (record->status == UpdateStatus::Inserted) return Variant::null();
    if (!record->original.empty() && slot < record->original.size()) return record->original[slot];
    if (state_ == DataSetState::Edit && record == currentRecord() && slot < savedValues_.size())
        return savedValues_[slot];
    return slot < record->values.size() ? record->values[slot] : Variant::null();
}

void DataSet::setFieldValue(Field& field, const Variant& value) {
    Record* record = activeRecord();
    // In CalcFields state a non-Data field is written directly, with no validation, events or
    // notification; this is how OnCalcFields handlers fill calculated slots.
    if (field.fieldKind() != FieldKind::Data && state_ == DataSetState::CalcFields) {
        if (record && field.slot_ >= 0) record->values[static_cast<std::size_t>(field.slot_)] = value;
        return;
    }
    if (!isEditing()) throw EDatabaseError(name() + ": Dataset not in edit or insert mode");
    if (field.readOnly() || field.fieldKind() != FieldKind::Data)
        throw EDatabaseError("Field '" + field.displayLabel() + "' cannot be modified");
    if (!record || field.slot_ < 0) throw EDatabaseError("Field '" + field.fieldName() + "' has no value here");
    // The proposed value is exposed through fieldValue while OnValidate runs; a throwing handler
    // rejects it, and both pointers are cleared on either path so none is left pointing at the
    // caller's value.
    validatingField_ = &field;
    validatingValue_ = &value;
    try {
        field.OnValidate(field);
    } catch (...) {
        validatingField_ = nullptr;
        validatingValue_ = nullptr;
        throw;
    }
    validatingField_ = nullptr;
    validatingValue_ = nullptr;
    // Only after validation is the value stored; OnChange, recalculation and the FieldChange
    // notification then follow in that order.
    record->values[static_cast<std::size_t>(field.slot_)] = value;
    modified_ = true;
    field.OnChange(field);
    if (hasCalculated_) calculateFields(*record);
    notify(DataEvent::FieldChange, &field);
}

// Clears every calculated and lookup slot, fills the lookups, then runs OnCalcFields with the
// record as active record and CalcFields as state. The previous state is put back whether or not a
// handler throws.
void DataSet::calculateFields(Record& record) {
    if (!hasCalculated_) return;
    ActiveOverride guard(*this, &record);
    DataSetState saved = state_;
    state_ = DataSetState::CalcFields;
    try {
        for (Field* field : fields_) {
            if (field->fieldKind() == FieldKind::Data) continue;
            record.values[static_cast<std::size_t>(field->slot_)] = Variant::null();
            if (field->fieldKind() == FieldKind::Lookup) computeLookup(*field, record);
        }
        OnCalcFields(*this);
    } catch (...) {
        state_ = saved;
        throw;
    }
    state_ = saved;
}

// Looks the record's key values up in the lookup dataset: one key field passes its value alone,
// several pass an array in key order. The result is coerced to this field's type; an unset or
// closed lookup dataset, or no key fields, leaves the slot null.
void DataSet::computeLookup(Field& field, Record& record) {
    DataSet* source = field.lookupDataSet();
    if (!source || !source->active() || field.keyFields().empty()) return;
    std::vector<Field*> keys = fieldList(field.keyFields());
    std::vector<Variant> values;
    for (Field* key : keys) values.push_back(key->value());
    Variant wanted = values.size() == 1 ? values[0] : Variant::arrayOf(values);
    record.values[static_cast<std::size_t>(field.slot_)] =
        field.coerce(source->lookup(field.lookupKeyFields(), wanted, field.lookupResultField()));
}

// ------------------------------------------------------------------ state

void DataSet::checkActive() const {
    if (!active()) throw EDatabaseError(name() + ": Cannot perform this operation on a closed dataset");
}

// Notifies only on an actual change of state.
void DataSet::setState(DataSetState state) {
    if (state_ == state) return;
    state_ = state;
    notify(DataEvent::StateChange);
}

// Builds the column list from the persistent Data fields declared now, so with none declared it is
// empty. A store set beforehand is kept; otherwise a fresh empty one is made.
void DataSet::internalOpen() {
    std::vector<ColumnDef> columns;
    for (Field* field : fields_)
        if (field->fieldKind() == FieldKind::Data) columns.push_back(field->columnDef());
    bindFields(columns);
    if (!store_) store_ = std::make_shared<RecordStore>();
}

// Deleted records stay in the store but are left out of the view.
void DataSet::buildView(std::vector<std::shared_ptr<Record>>& rows) const {
    for (const auto& row : store_->rows())
        if (!row->deleted()) rows.push_back(row);
}

void DataSet::setStore(std::shared_ptr<RecordStore> store) {
    store_ = std::move(store);
    // The version mark referred to the previous store, so it is cleared.
    viewVersion_ = 0;  // derived from another store
}

void DataSet::refreshView() { refreshView(currentShared(), cursor_); }

// Rebuilds view_ from the store and renumbers viewPos; records leaving the view get viewPos -1
// first, so stale positions fail positionOf. A pending insert is not in the store and is put back
// at position, clamped to the view. The cursor then lands on the pending insert, on previous if
// still shown, or on position clamped to the view.
void DataSet::refreshView(const std::shared_ptr<Record>& previous, int position) {
    for (const auto& record : view_) record->viewPos = -1;
    std::vector<std::shared_ptr<Record>> rows;
    if (store_) {
        // Room for further packets, so that appending rarely moves the list.
        rows.reserve(store_->rows().size() + store_->rows().size() / 4 + 64);
        buildView(rows);
        viewVersion_ = store_->version();
    }
    view_ = std::move(rows);
    if (state_ == DataSetState::Insert && pendingInsert_)
        view_.insert(view_.begin() + std::clamp(position, 0, static_cast<int>(view_.size())), pendingInsert_);
    renumberView();
    land(state_ == DataSetState::Insert ? pendingInsert_ : previous, position);
}

void DataSet::syncView() {
    // Rebuilds only when the store changed since the view was last built.
    if (store_ && viewVersion_ != store_->version()) refreshView();
}

// Called after this dataset changed the store and already fixed its own view: if the view was
// current before, it is marked current again so syncView skips a rebuild. A view that was already
// stale keeps its old mark and still gets rebuilt.
void DataSet::adoptStoreChange(std::uint64_t versionBefore) {
    if (viewVersion_ == versionBefore) viewVersion_ = store_->version();
}

// bof_ and eof_ survive only if the cursor lands on the first or last record; this never turns
// them on except for an empty view.
void DataSet::land(const std::shared_ptr<Record>& previous, int position) {
    int size = static_cast<int>(view_.size());
    if (size == 0) {
        cursor_ = -1;
        bof_ = eof_ = true;
        return;
    }
    int shown = previous ? positionOf(*previous) : -1;
    cursor_ = shown >= 0 ? shown : std::clamp(position, 0, size - 1);
    bof_ = bof_ && cursor_ == 0;
    eof_ = eof_ && cursor_ == size - 1;
}

// viewPos is trusted only if the view slot at that index still holds this very record; otherwise
// -1.
int DataSet::positionOf(const Record& record) const {
    int pos = record.viewPos;
    bool shown =
        pos >= 0 && pos < static_cast<int>(view_.size()) && view_[static_cast<std::size_t>(pos)].get() == &record;
    return shown ? pos : -1;
}

void DataSet::keepCursorOn(const std::shared_ptr<Record>& previous) { land(previous, cursor_); }

// Rewrites positions from `from` onward, which is all an insert or erase at that index shifts.
void DataSet::renumberView(std::size_t from) {
    for (std::size_t i = from; i < view_.size(); ++i) view_[i]->viewPos = static_cast<int>(i);
}

// Cursor on the first record with bof_ set; eof_ only for an empty view.
void DataSet::resetPosition() {
    cursor_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
}

// If opening fails, the view and store are dropped and internalClose runs before the exception
// goes on, leaving the dataset closed. On success the order is Browse state, AfterOpen,
// DataSetChange, then the first record's scroll events.
void DataSet::open() {
    if (active()) return;
    BeforeOpen(*this);
    try {
        internalOpen();
        refreshView(nullptr, 0);
    } catch (...) {
        view_.clear();
        store_.reset();
        internalClose();
        throw;
    }
    resetPosition();
    modified_ = false;
    setState(DataSetState::Browse);
    AfterOpen(*this);
    notify(DataEvent::DataSetChange);
    currentRecordChanged();
    AfterScroll(*this);
}

void DataSet::close() {
    if (!active()) return;
    // An unsaved edit or insert is discarded, not posted, on close.
    if (isEditing()) cancel();
    BeforeClose(*this);
    internalClose();
    for (const auto& record : view_) record->viewPos = -1;
    view_.clear();
    viewVersion_ = 0;
    store_.reset();
    cursor_ = -1;
    bof_ = eof_ = true;
    pendingInsert_.reset();
    // Default fields made by bindFields are freed and non-Data fields kept, so the next open
    // builds fresh defaults from the columns.
    if (defaultFields_) {
        std::vector<Field*> keep;
        for (Field* field : fields_) {
            if (field->fieldKind() == FieldKind::Data) {
                field->free();
            } else {
                keep.push_back(field);
            }
        }
        fields_ = keep;
        defaultFields_ = false;
    }
    setState(DataSetState::Inactive);
    AfterClose(*this);
    notify(DataEvent::DataSetChange);
    currentRecordChanged();
}

void DataSet::edit() {
    checkActive();
    if (isEditing()) return;
    // The view is brought up to date first so the emptiness check sees the store's current rows.
    syncView();
    if (view_.empty()) throw EDatabaseError(name() + ": Cannot edit: the dataset has no current record");
    if (readOnly_) throw EDatabaseError(name() + ": Cannot modify a read-only dataset");
    BeforeEdit(*this);
    // Snapshot of every slot of the current record, which cancel restores and originalValue reads.
    savedValues_ = currentRecord()->values;
    modified_ = false;
    setState(DataSetState::Edit);
    AfterEdit(*this);
}

void DataSet::insert() { beginInsert(false); }
void DataSet::append() { beginInsert(true); }

// The new record is shown in the view before it enters the store; post() puts it there. insert()
// places it at the cursor, append() or an empty view at the end. If OnNewRecord or the calculation
// throws, the record is removed and cursor, bof_, eof_ and Browse state are restored before the
// exception goes on.
void DataSet::beginInsert(bool atEnd) {
    checkActive();
    if (readOnly_) throw EDatabaseError(name() + ": Cannot modify a read-only dataset");
    // Any edit in progress is posted or cancelled first.
    checkBrowseMode();
    auto record = newRecord();
    record->status = UpdateStatus::Inserted;
    initNewRecord(*record);
    BeforeInsert(*this);
    BeforeScroll(*this);
    int savedCursor = cursor_;
    bool savedBof = bof_, savedEof = eof_;
    // With 5 rows and the cursor on 2, insert uses position 2 and the old record there moves to 3;
    // append uses 5.
    int position = atEnd || cursor_ < 0 ? static_cast<int>(view_.size()) : cursor_;
    insertIntoView(record, position);
    pendingInsert_ = record;
    cursor_ = position;
    bof_ = eof_ = false;
    setState(DataSetState::Insert);
    try {
        OnNewRecord(*this);
        if (hasCalculated_) calculateFields(*record);
    } catch (...) {
        removeFromView(position);
        pendingInsert_.reset();
        cursor_ = savedCursor;
        bof_ = savedBof;
        eof_ = savedEof;
        modified_ = false;
        setState(DataSetState::Browse);
        throw;
    }
    // Values set by OnNewRecord do not count as modifications, so an insert left with only those
    // defaults is cancelled rather than posted by checkBrowseMode.
    modified_ = false;
    AfterInsert(*this);
    notify(DataEvent::DataSetChange);
    currentRecordChanged();
    AfterScroll(*this);
}

// Only Data fields are checked; a required calculated field is ignored.
void DataSet::checkRequiredFields() {
    for (Field* field : fields_) {
        if (field->fieldKind() == FieldKind::Data && field->required() && field->isNull())
            throw EDatabaseError("Field '" + field->displayLabel() + "' must have a value");
    }
}

// updateRecord lets data sources write pending control edits first; BeforePost and the
// required-field check can then veto by throwing, with the state unchanged. An insert enters the
// store at the place matching its view position. An edit marks the record Modified, while an edit
// with no change leaves the store alone. In an ordered view the record then moves to its sorted
// place and the cursor follows it.
void DataSet::post() {
    checkActive();
    if (!isEditing()) return;
    updateRecord();
    BeforePost(*this);
    checkRequiredFields();
    std::shared_ptr<Record> record = currentShared();
    bool inserting = state_ == DataSetState::Insert;
    std::uint64_t versionBefore = store_->version();
    if (inserting) {
        // In the store before the record shown after it.
        const Record* next =
            cursor_ + 1 < static_cast<int>(view_.size()) ? view_[static_cast<std::size_t>(cursor_ + 1)].get() : nullptr;
        store_->insertBefore(pendingInsert_, next);
        pendingInsert_.reset();
        adoptStoreChange(versionBefore);
        recordPosted(*record, nullptr, true);
    } else if (modified_) {
        // original is taken only on the first change, so later posts keep the values as fetched;
        // it is cut to the column slots, leaving calculated slots out.
        if (record->status == UpdateStatus::Unmodified) {
            record->original.assign(savedValues_.begin(),
                                    savedValues_.begin() + static_cast<std::ptrdiff_t>(columns_.size()));
            record->status = UpdateStatus::Modified;
        }
        store_->touch();
        adoptStoreChange(versionBefore);
        recordPosted(*record, &savedValues_, false);
    }
    if (ordered()) {
        removeFromView(cursor_);
        insertIntoView(record, orderedPosition(*record));
    }
    land(record, cursor_);
    savedValues_.clear();
    modified_ = false;
    setState(DataSetState::Browse);
    AfterPost(*this);
    notify(DataEvent::DataSetChange);
}

// A cancelled insert leaves the view and the cursor lands on the record now at its index, or the
// last one; a cancelled edit gets the snapshot from edit() back.
void DataSet::cancel() {
    if (!isEditing()) return;
    BeforeCancel(*this);
    if (state_ == DataSetState::Insert) {
        removeFromView(cursor_);
        pendingInsert_.reset();
        land(nullptr, cursor_);
    } else if (Record* record = currentRecord()) {
        record->values = savedValues_;
    }
    savedValues_.clear();
    modified_ = false;
    setState(DataSetState::Browse);
    AfterCancel(*this);
    notify(DataEvent::DataSetChange);
    currentRecordChanged();
}

// Deleting during an insert only cancels it. During an edit the snapshot is restored first, so the
// store sees the record as it was before the edit.
void DataSet::deleteRecord() {
    checkActive();
    if (state_ == DataSetState::Insert) {
        cancel();
        return;
    }
    syncView();
    if (view_.empty()) throw EDatabaseError(name() + ": Cannot perform this operation on an empty dataset");
    if (readOnly_) throw EDatabaseError(name() + ": Cannot modify a read-only dataset");
    BeforeDelete(*this);
    BeforeScroll(*this);
    std::shared_ptr<Record> record = currentShared();
    if (state_ == DataSetState::Edit) {
        record->values = savedValues_;
        savedValues_.clear();
    }
    // An inserted record leaves; a fetched one stays hidden until the
    // deletion is applied or taken back.
    std::uint64_t versionBefore = store_->version();
    store_->remove(*record, columns_.size());
    removeFromView(cursor_);
    // Cleared so positionOf and bookmarkValid never treat the removed record as shown.
    record->viewPos = -1;
    adoptStoreChange(versionBefore);
    recordRemoved(*record);
    // The cursor keeps its index, which now holds the following record, or moves to the last one
    // if the deleted record was last.
    land(nullptr, cursor_);
    modified_ = false;
    setState(DataSetState::Browse);
    AfterDelete(*this);
    notify(DataEvent::DataSetChange);
    currentRecordChanged();
    AfterScroll(*this);
}

// Ensures Browse mode: a pending edit is posted if modified, otherwise cancelled. Every navigation
// calls this, so scrolling commits changes.
void DataSet::checkBrowseMode() {
    checkActive();
    syncView();
    if (!isEditing()) return;
    updateRecord();
    if (modified_) post();
    else cancel();
}

void DataSet::updateRecord() {
    // Iterates a copy, so a data source that detaches during updateData does not disturb the loop.
    std::vector<DataSource*> sources = dataSources_;
    for (DataSource* source : sources) source->updateData();
}

UpdateStatus DataSet::updateStatus() const {
    Record* record = currentRecord();
    return record ? record->status : UpdateStatus::Unmodified;
}

// ------------------------------------------------------------------ view

void DataSet::removeFromView(int position) {
    // Precondition: position is a valid index into view_.
    view_.erase(view_.begin() + position);
    renumberView(static_cast<std::size_t>(position));
}

void DataSet::insertIntoView(std::shared_ptr<Record> record, int position) {
    view_.insert(view_.begin() + position, std::move(record));
    renumberView(static_cast<std::size_t>(position));
}

// An unordered view appends, and only the new entry's viewPos needs setting because nothing
// shifts.
void DataSet::showRecord(std::shared_ptr<Record> record) {
    if (ordered()) {
        int position = orderedPosition(*record);
        insertIntoView(std::move(record), position);
        return;
    }
    record->viewPos = static_cast<int>(view_.size());
    view_.push_back(std::move(record));
}

// ------------------------------------------------------------------ navigation

int DataSet::recNo() const {
    // 1-based; 0 when closed or when the view is empty.
    if (!active() || cursor_ < 0) return 0;
    return cursor_ + 1;
}

// position is clamped to the view. DataSetScroll and currentRecordChanged fire only if the cursor
// moved, while BeforeScroll and AfterScroll always fire.
void DataSet::scrollTo(int position) {
    checkBrowseMode();
    if (view_.empty()) return;  // a cancelled insert may have left nothing
    BeforeScroll(*this);
    int before = cursor_;
    cursor_ = std::clamp(position, 0, static_cast<int>(view_.size()) - 1);
    bof_ = eof_ = false;
    if (cursor_ != before) {
        notify(DataEvent::DataSetScroll);
        currentRecordChanged();
    }
    AfterScroll(*this);
}

void DataSet::setRecNo(int recNo) {
    checkActive();
    if (view_.empty()) return;
    // setRecNo(1) goes to the first record; numbers out of range are clamped by scrollTo.
    scrollTo(recNo - 1);
}

void DataSet::first() {
    checkBrowseMode();
    BeforeScroll(*this);
    int before = cursor_;
    cursor_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    if (before != cursor_) {
        notify(DataEvent::DataSetScroll);
        currentRecordChanged();
    }
    AfterScroll(*this);
}

void DataSet::last() {
    checkBrowseMode();
    BeforeScroll(*this);
    // Calls fetchMore until it returns false, so the cursor ends on the true last record.
    while (fetchMore()) {}
    int before = cursor_;
    cursor_ = static_cast<int>(view_.size()) - 1;
    eof_ = true;
    bof_ = view_.empty();
    if (before != cursor_) {
        notify(DataEvent::DataSetScroll);
        currentRecordChanged();
    }
    AfterScroll(*this);
}

// Returns the signed distance actually moved. Passing an end stops there and sets eof_ or bof_,
// and a further move that way returns 0 with no scroll events. With 10 rows, cursor 8 and distance
// 5, the target 13 is out of range, so more packets are fetched while possible; if none arrive the
// cursor stops at 9, eof_ is set and 1 is returned.
int DataSet::moveBy(int distance) {
    checkBrowseMode();
    if (distance == 0 || (distance > 0 && eof_) || (distance < 0 && bof_)) return 0;
    BeforeScroll(*this);
    int before = cursor_;
    long target = static_cast<long>(cursor_) + distance;
    if (distance > 0) {
        // Further packets may come in anywhere in an index's order (the
        // cursor stays on its record): the distance counts from there.
        while (target >= static_cast<long>(view_.size()) && fetchMore()) {
            before = cursor_;
            target = static_cast<long>(cursor_) + distance;
        }
        if (target >= static_cast<long>(view_.size())) {
            target = static_cast<long>(view_.size()) - 1;
            eof_ = true;
        } else {
            eof_ = false;
        }
        bof_ = false;
    } else {
        if (target < 0) {
            target = 0;
            bof_ = true;
        } else {
            bof_ = false;
        }
        eof_ = false;
    }
    cursor_ = static_cast<int>(target);
    if (cursor_ != before) {
        notify(DataEvent::DataSetScroll);
        currentRecordChanged();
    }
    AfterScroll(*this);
    return cursor_ - before;
}

Bookmark DataSet::bookmark() const {
    std::shared_ptr<Record> record = currentShared();
    // Empty for no record or for a pending insert, which is not in the store yet.
    if (!record || state_ == DataSetState::Insert) return {};
    return Bookmark(record);
}

bool DataSet::bookmarkValid(const Bookmark& bookmark) const {
    // The bookmark holds its record weakly; it is valid only while the record lives and is still
    // in the view.
    auto record = bookmark.record_.lock();
    return record && positionOf(*record) >= 0;
}

void DataSet::gotoBookmark(const Bookmark& bookmark) {
    checkBrowseMode();
    if (!bookmarkValid(bookmark)) throw EDatabaseError(name() + ": Record not found");
    scrollTo(bookmark.record_.lock()->viewPos);
}

// ------------------------------------------------------------------ locate

bool DataSet::locateValues(const std::vector<Field*>& fields, const Variant& values, std::vector<Variant>& out) {
    out.clear();
    const Variant& v = values.deref();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        Variant wanted;
        if (fields.size() == 1 && !v.isArray()) wanted = v;
        else if (v.isArray() && static_cast<int>(i) < v.length()) wanted = v[v.lowBound() + static_cast<int>(i)];
        else wanted = Variant::null();
        try {
            out.push_back(fields[i]->coerce(wanted));
        } catch (const Exception&) {
            return false;
        }
    }
    return true;
}

// Linear search from `from`. Null or empty matches only null or empty. Text compares whole
// strings, or with partialKey a prefix accepted only where isCharacterBoundary holds at its end,
// so "Sm" matches "Smith"; a key longer than the stored text falls to the whole-string compare and
// fails. Booleans compare as bools, everything else as doubles.
int DataSet::findMatch(const std::vector<Field*>& fields, const std::vector<Variant>& values, LocateOptions options,
                       int from) const {
    for (int pos = from; pos < static_cast<int>(view_.size()); ++pos) {
        const Record& record = *view_[static_cast<std::size_t>(pos)];
        bool match = true;
        for (std::size_t i = 0; i < fields.size() && match; ++i) {
            const Variant& stored = record.values[static_cast<std::size_t>(fields[i]->slot_)];
            const Variant& wanted = values[i];
            if (wanted.isNullOrEmpty() || stored.isNullOrEmpty()) {
                match = wanted.isNullOrEmpty() && stored.isNullOrEmpty();
            } else if (fields[i]->isText()) {
                const std::string& s = stored.asString();
                const std::string& w = wanted.asString();
                if (options.partialKey && w.size() <= s.size())
                    match = isCharacterBoundary(s, w.size()) &&
                            textEquals(std::string_view(s).substr(0, w.size()), w, options.caseInsensitive);
                else match = textEquals(s, w, options.caseInsensitive);
            } else if (groupOf(fields[i]->dataType()) == TypeGroup::Boolean) {
                match = stored.toBool() == wanted.toBool();
            } else {
                match = stored.toDouble() == wanted.toDouble();
            }
        }
        if (match) return pos;
    }
    return -1;
}

// Moves the cursor to the first match and returns true. An unknown field name throws from
// fieldList; an uncoercible value or no match returns false and leaves the cursor where it was.
bool DataSet::locate(std::string_view fieldNames, const Variant& values, LocateOptions options) {
    checkBrowseMode();
    std::vector<Field*> fields = fieldList(fieldNames);
    std::vector<Variant> wanted;
    if (!locateValues(fields, values, wanted)) return false;
    int position = findMatch(fields, wanted, options);
    if (position < 0) return false;
    scrollTo(position);
    return true;
}

// Unlike locate, this neither moves the cursor nor posts edits, and uses no options; it reads the
// result field's slot of the first match, or returns null.
Variant DataSet::lookup(std::string_view fieldNames, const Variant& values, std::string_view resultField) {
    checkActive();
    std::vector<Field*> fields = fieldList(fieldNames);
    Field& result = fieldByName(resultField);
    std::vector<Variant> wanted;
    if (!locateValues(fields, values, wanted)) return Variant::null();
    int position = findMatch(fields, wanted, {});
    if (position < 0) return Variant::null();
    return view_[static_cast<std::size_t>(position)]->values[static_cast<std::size_t>(result.slot_)];
}

// ------------------------------------------------------------------ controls

void DataSet::disableControls() {
    // Nested calls are counted; only the outermost clears the pending flag.
    if (disableCount_++ == 0) pendingChange_ = false;
}

void DataSet::enableControls() {
    // Extra calls beyond the matching disableControls are ignored. Leaving the last level sends a
    // single DataSetChange if any notification of whatever kind was held back.
    if (disableCount_ == 0) return;
    if (--disableCount_ == 0 && pendingChange_) {
        pendingChange_ = false;
        notify(DataEvent::DataSetChange);
    }
}

void DataSet::notify(DataEvent event, Field* field) {
    // While controls are disabled every event collapses into the pending flag.
    if (disableCount_ > 0) {
        pendingChange_ = true;
        return;
    }
    // A copy is iterated so handlers may attach or detach sources during delivery.
    std::vector<DataSource*> sources = dataSources_;
    for (DataSource* source : sources) source->dataEvent(event, field);
}

}  // namespace corvane::db
