/*
 * Keeps the links between data links, data sources and data sets registered from both sides, and
 * passes data set events out to the links. A link puts itself in its source's links_, and a source
 * puts itself in its data set's dataSources_. Each loop over the links works on a copy of the
 * list, so a link that registers or unregisters during a callback does not disturb the loop.
 * dataEvent compares the data set's state with lastState_ to find state and activity changes
 * before it passes the event itself on. FieldDataLink holds a control's pending input and writes
 * it to its field in updateRecord.
 */
#include "platform/db/DataSource.h"

#include <algorithm>

#include "platform/core/Exceptions.h"

namespace corvane::db {

using component::Component;

// ------------------------------------------------------------------ DataLink

DataLink::~DataLink() { setDataSource(nullptr); }

void DataLink::setDataSource(DataSource* dataSource) {
    if (dataSource_ == dataSource) return;
    if (dataSource_) dataSource_->removeLink(this);
    dataSource_ = dataSource;
    if (dataSource_) dataSource_->addLink(this);
    // Runs even when the new source is null, so the link drops what it showed from the old data
    // set.
    activeChanged();
}

DataSet* DataLink::dataSet() const { return dataSource_ ? dataSource_->dataSet() : nullptr; }

bool DataLink::active() const {
    DataSet* ds = dataSet();
    // A link counts as active only while its source is enabled too, since a disabled source passes
    // no events on.
    return ds && ds->active() && dataSource_->enabled();
}

// ------------------------------------------------------------------ DataSource

CORVANE_DEFINE_CLASS(DataSource, "TDataSource", Component,
                     p.object("DataSet", &DataSource::dataSet, &DataSource::setDataSet)
                         .boolean("Enabled", &DataSource::enabled, &DataSource::setEnabled)
                         .boolean("AutoEdit", &DataSource::autoEdit, &DataSource::setAutoEdit)
                         .event("OnDataChange", &DataSource::OnDataChange)
                         .event("OnStateChange", &DataSource::OnStateChange)
                         .event("OnUpdateData", &DataSource::OnUpdateData))

DataSource::DataSource(std::string name) { setName(std::move(name)); }

DataSource::~DataSource() {
    setDataSet(nullptr);
    // The pointer is cleared directly rather than through removeLink, which would erase from
    // links_ while this loop walks it.
    for (DataLink* link : links_) link->dataSource_ = nullptr;
}

void DataSource::setDataSet(DataSet* dataSet) {
    if (dataSet_ == dataSet) return;
    if (dataSet_) std::erase(dataSet_->dataSources_, this);
    dataSet_ = dataSet;
    if (dataSet_) dataSet_->dataSources_.push_back(this);
    // Resynchronised here so the next dataEvent does not report a state change caused only by
    // swapping data sets; the links hear it through activeChanged instead.
    lastState_ = state();
    std::vector<DataLink*> links = links_;
    for (DataLink* link : links) link->activeChanged();
}

DataSetState DataSource::state() const { return dataSet_ ? dataSet_->state() : DataSetState::Inactive; }

void DataSource::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    lastState_ = state();
    std::vector<DataLink*> links = links_;
    for (DataLink* link : links) link->activeChanged();
}

bool DataSource::edit() {
    if (!dataSet_ || !dataSet_->active()) return false;
    // When already editing this returns true. With AutoEdit off it returns false while browsing,
    // and no edit is started.
    if (dataSet_->isEditing() || !autoEdit_) return dataSet_->isEditing();
    // Typing into an empty data set starts a new record: there is none to edit.
    if (dataSet_->isEmpty()) dataSet_->append();
    else dataSet_->edit();
    // Reports the state actually reached instead of assuming that edit or append succeeded.
    return dataSet_->isEditing();
}

void DataSource::addLink(DataLink* link) { links_.push_back(link); }
void DataSource::removeLink(DataLink* link) { std::erase(links_, link); }

void DataSource::updateData() {
    // Links write their pending input before OnUpdateData runs, so a handler sees the fields
    // already holding what the controls took in.
    if (!enabled_) return;
    std::vector<DataLink*> links = links_;
    for (DataLink* link : links) link->updateData();
    OnUpdateData(*this);
}

void DataSource::dataEvent(DataEvent event, Field* field) {
    if (!enabled_) return;
    std::vector<DataLink*> links = links_;
    DataSetState now = state();
    // A state change is found by comparison, not by the event kind, so whichever event first
    // follows a change reports it once. Browse to Edit calls only editingChanged; Browse to
    // Inactive also calls activeChanged.
    if (now != lastState_) {
        bool activeChanged = (now == DataSetState::Inactive) != (lastState_ == DataSetState::Inactive);
        lastState_ = now;
        for (DataLink* link : links) {
            if (activeChanged) link->activeChanged();
            link->editingChanged();
        }
        OnStateChange(*this);
    }
    // StateChange carries no data of its own, so it ends here and OnDataChange does not fire for
    // it.
    if (event == DataEvent::StateChange) return;
    for (DataLink* link : links) {
        switch (event) {
            case DataEvent::FieldChange:
                link->recordChanged(field);
                break;
            case DataEvent::RecordChange:
                link->recordChanged(nullptr);
                break;
            case DataEvent::DataSetChange:
                link->dataSetChanged();
                break;
            case DataEvent::DataSetScroll:
                link->dataSetScrolled();
                break;
            case DataEvent::LayoutChange:
                link->layoutChanged();
                break;
            case DataEvent::StateChange:
                break;
        }
    }
    // Only FieldChange passes a field; every other event reports null, meaning the whole record or
    // data set.
    OnDataChange(*this, event == DataEvent::FieldChange ? field : nullptr);
}

// ------------------------------------------------------------------ FieldDataLink

void FieldDataLink::setFieldName(std::string name) {
    if (fieldName_ == name) return;
    fieldName_ = std::move(name);
    modified_ = false;
    refresh();
}

Field* FieldDataLink::field() const {
    DataSet* ds = dataSet();
    // The field is looked up by name on each call, so the link follows a field that was added,
    // removed or rebound when the data set reopened.
    return ds && ds->active() ? ds->findField(fieldName_) : nullptr;
}

std::string FieldDataLink::fieldText(bool editing) const {
    // While modified, the control's pending text is returned instead of the field's text, whether
    // editing or not.
    if (modified_) return pendingText_;
    Field* f = field();
    if (!f) return {};
    return editing ? f->text() : f->displayText();
}

void FieldDataLink::setPendingText(std::string text) {
    // This goes through setPendingWrite for its edit check, then sets the text afterwards, because
    // setPendingWrite clears pendingText_. With no write set, updateRecord falls back to setText.
    setPendingWrite(nullptr);
    pendingText_ = std::move(text);
}

void FieldDataLink::setPendingWrite(std::function<void(Field&)> write) {
    DataSet* ds = dataSet();
    if (!ds || !ds->active()) throw EDatabaseError("No open dataset for field '" + fieldName_ + "'");
    // An edit is started through the data source (as AutoEdit permits) before anything is marked
    // pending; a refusal raises and leaves the link unmodified.
    if (!ds->isEditing() && !dataSource()->edit())
        throw EDatabaseError(ds->name() + ": Dataset not in edit or insert mode");
    pendingText_.clear();
    pendingWrite_ = std::move(write);
    modified_ = true;
}

void FieldDataLink::updateRecord() {
    if (!modified_) return;
    Field* f = field();
    if (!f) {
        modified_ = false;
        return;
    }
    // updating_ makes recordChanged ignore the FieldChange caused by this write, so modified_ is
    // settled below instead of being dropped halfway through.
    updating_ = true;
    try {
        if (pendingWrite_) pendingWrite_(*f);
        else f->setText(pendingText_);
    } catch (...) {
        // On failure the text or write stays pending and modified_ stays true, so the input is
        // kept and the error passes on.
        updating_ = false;
        throw;
    }
    updating_ = false;
    modified_ = false;
    pendingWrite_ = nullptr;
    refresh();
}

void FieldDataLink::reset() {
    modified_ = false;
    refresh();
}

void FieldDataLink::refresh() {
    if (onDataChange) onDataChange();
}

void FieldDataLink::activeChanged() {
    modified_ = false;
    if (onActiveChange) onActiveChange();
    refresh();
}

void FieldDataLink::dataSetChanged() {
    DataSet* ds = dataSet();
    // A data set change during an edit keeps the pending input; in any other state it is dropped.
    if (!ds || !ds->isEditing()) modified_ = false;
    refresh();
}

void FieldDataLink::recordChanged(Field* changed) {
    if (updating_) return;
    // A change to another field leaves this control's pending input alone.
    if (changed && changed != field()) return;
    modified_ = false;
    refresh();
}

void FieldDataLink::dataSetScrolled() {
    modified_ = false;
    refresh();
}

void FieldDataLink::editingChanged() {
    DataSet* ds = dataSet();
    if (!ds || !ds->isEditing()) modified_ = false;
    if (onEditingChange) onEditingChange();
}

void FieldDataLink::layoutChanged() { refresh(); }

void FieldDataLink::updateData() { updateRecord(); }

}  // namespace corvane::db
