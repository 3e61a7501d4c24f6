#pragma once

// Data sources are components that connect a data set to the things that
// show it: data-aware controls (through data links) and the data source's
// own published events OnDataChange, OnStateChange and OnUpdateData.
//
// DataLink is the interface a data-aware control implements; the control
// registers its link with a data source and unregisters it before it goes.
// FieldDataLink is the link of a control bound to one field: it keeps the
// control's pending text and writes it to the field before the record
// posts, validated as if the user had left the field.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component/Component.h"
#include "platform/db/DataSet.h"

namespace corvane::db {

class DataSource;

// Field is the changed field, or null when the whole record or data set changed.
using DataChangeEvent = component::Event<void(DataSource& sender, Field* field)>;
using DataSourceNotifyEvent = component::Event<void(DataSource& sender)>;

class DataLink {
public:
    virtual ~DataLink();
    DataLink() = default;
    DataLink(const DataLink&) = delete;
    DataLink& operator=(const DataLink&) = delete;

    DataSource* dataSource() const { return dataSource_; }
    // Registers with a data source (none: unregisters).
    void setDataSource(DataSource* dataSource);
    DataSet* dataSet() const;
    bool active() const;

    // What the link hears; a control overrides what it needs.
    virtual void activeChanged() {}
    virtual void dataSetChanged() {}
    virtual void recordChanged(Field* field) { (void)field; }  // field null: the whole record
    virtual void dataSetScrolled() {}
    virtual void editingChanged() {}
    virtual void layoutChanged() {}
    // Before a post: write any pending input to the fields.
    virtual void updateData() {}

private:
    friend class DataSource;
    DataSource* dataSource_ = nullptr;
};

class DataSource : public component::Component {
    CORVANE_COMPONENT()
public:
    explicit DataSource(std::string name = {});
    ~DataSource() override;

    DataSet* dataSet() const { return dataSet_; }
    void setDataSet(DataSet* dataSet);
    DataSetState state() const;
    // A disabled data source passes nothing on.
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Typing into a control of a browsing data set starts editing.
    bool autoEdit() const { return autoEdit_; }
    void setAutoEdit(bool autoEdit) { autoEdit_ = autoEdit; }
    // Starts editing when AutoEdit allows (appending to an empty data
    // set); false when the data set stays browsing.
    bool edit();

    const std::vector<DataLink*>& links() const { return links_; }

    // Events, published by their names.
    DataChangeEvent OnDataChange;
    DataSourceNotifyEvent OnStateChange, OnUpdateData;

private:
    friend class DataSet;
    friend class DataLink;
    void dataEvent(DataEvent event, Field* field);
    void updateData();
    void addLink(DataLink* link);
    void removeLink(DataLink* link);

    DataSet* dataSet_ = nullptr;
    bool enabled_ = true;
    bool autoEdit_ = true;
    DataSetState lastState_ = DataSetState::Inactive;
    std::vector<DataLink*> links_;
};

// The link of a control that edits one field.
class FieldDataLink : public DataLink {
public:
    FieldDataLink() = default;

    const std::string& fieldName() const { return fieldName_; }
    void setFieldName(std::string name);
    // The bound field; none while the data set is closed or lacks it.
    Field* field() const;
    // The text the control shows for the field (its edit text while the
    // control has the focus, else its display text).
    std::string fieldText(bool editing) const;

    // The control's input: the user typed text; it is written to the
    // field when the control is left (updateRecord) or before a post.
    void setPendingText(std::string text);
    // The control's input as a value it writes itself (a check box's state
    // clears the field or writes a flag), pending like typed text.
    void setPendingWrite(std::function<void(Field&)> write);
    bool modified() const { return modified_; }
    const std::string& pendingText() const { return pendingText_; }
    // Writes the pending text to the field now (as when the user leaves
    // the control). A validation failure keeps the text pending and passes
    // the error on.
    void updateRecord();
    // Drops the pending text (the control shows the field again).
    void reset();

    // Callbacks the control sets to hear about its field.
    std::function<void()> onDataChange;  // show the field's current text
    std::function<void()> onEditingChange;
    std::function<void()> onActiveChange;

    void activeChanged() override;
    void dataSetChanged() override;
    void recordChanged(Field* field) override;
    void dataSetScrolled() override;
    void editingChanged() override;
    void layoutChanged() override;
    void updateData() override;

private:
    void refresh();

    std::string fieldName_;
    std::string pendingText_;
    std::function<void(Field&)> pendingWrite_;
    bool modified_ = false;
    bool updating_ = false;
};

}  // namespace corvane::db
