#pragma once

// A field of a data set: a component (owned by its data set) for one
// column of the records, with its display settings (label, width, masks,
// formats), its flags and its published events.
// Values inside the module are GBK texts, numbers, booleans and dates;
// a field reads and writes the data set's active record.
//
// Writing a value runs OnValidate with the proposed value in place (the
// handler reads it through the field); when the handler raises, the old
// value stays and the error passes on. Then OnChange runs.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/component/Component.h"
#include "platform/core/DataPacket.h"
#include "platform/core/Variant.h"

namespace corvane::db {

class DataSet;
class Field;

enum class FieldKind : std::uint8_t { Data, Calculated, Lookup };

using FieldNotifyEvent = component::Event<void(Field& sender)>;
// Produces the text shown (displayText) or edited for a field.
using FieldGetTextEvent = component::Event<void(Field& sender, std::string& text, bool displayText)>;
// Stores a typed text into a field in place of the default conversion.
using FieldSetTextEvent = component::Event<void(Field& sender, const std::string& text)>;

class Field : public component::Component {
    CORVANE_COMPONENT()
public:
    // The data set creates its fields (DataSet::addField) and owns them.
    Field(DataSet& owner, std::string name, FieldType type, int size, FieldKind kind);

    DataSet& dataSet() const { return *dataSet_; }
    const std::string& fieldName() const { return fieldName_; }
    FieldType dataType() const { return type_; }
    FieldKind fieldKind() const { return kind_; }
    bool isNumeric() const;
    bool isText() const { return type_ == FieldType::String || type_ == FieldType::Memo; }

    int size() const { return size_; }
    void setSize(int size) { size_ = size; }
    int precision() const { return precision_; }
    void setPrecision(int precision) { precision_ = precision; }
    int scale() const { return scale_; }
    void setScale(int scale) { scale_ = scale; }

    // Position among the data set's fields; setting it moves the field.
    int index() const;
    void setIndex(int index);

    bool visible() const { return visible_; }
    void setVisible(bool visible);
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool required() const { return required_; }
    void setRequired(bool required) { required_ = required; }
    // The field name until a label is set.
    const std::string& displayLabel() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }
    void setDisplayLabel(std::string label);
    // Characters a grid shows; the text size (or 10 for other types) until set.
    int displayWidth() const;
    void setDisplayWidth(int width);
    const std::string& editMask() const { return editMask_; }
    void setEditMask(std::string mask) { editMask_ = std::move(mask); }
    const std::string& displayFormat() const { return displayFormat_; }
    void setDisplayFormat(std::string format);
    const std::string& editFormat() const { return editFormat_; }
    void setEditFormat(std::string format) { editFormat_ = std::move(format); }

    // Lookup fields: the value is LookupResultField of the record of
    // LookupDataSet whose LookupKeyFields equal this data set's KeyFields.
    DataSet* lookupDataSet() const { return lookupDataSet_.get(); }
    void setLookupDataSet(DataSet* dataSet);
    const std::string& keyFields() const { return keyFields_; }
    void setKeyFields(std::string names) { keyFields_ = std::move(names); }
    const std::string& lookupKeyFields() const { return lookupKeyFields_; }
    void setLookupKeyFields(std::string names) { lookupKeyFields_ = std::move(names); }
    const std::string& lookupResultField() const { return lookupResultField_; }
    void setLookupResultField(std::string name) { lookupResultField_ = std::move(name); }

    // Values of the active record.
    Variant value() const;
    void setValue(const Variant& value);
    bool isNull() const;
    void clear() { setValue(Variant::null()); }
    std::string asString() const;
    void setAsString(std::string_view text);
    std::int64_t asInteger() const;  // floats round to the nearest whole number
    void setAsInteger(std::int64_t value) { setValue(Variant(static_cast<long long>(value))); }
    double asFloat() const;
    void setAsFloat(double value) { setValue(Variant(value)); }
    bool asBoolean() const;
    void setAsBoolean(bool value) { setValue(Variant(value)); }
    // The value as fetched, before the pending change (the value itself
    // for a record without changes).
    Variant oldValue() const;

    // The text an editor shows (OnGetText with displayText false, else the
    // edit format) and the text a grid shows (OnGetText with displayText
    // true, else the display format).
    std::string text() const;
    std::string displayText() const;
    // Typed text: checked against the edit mask when the data set
    // validates with masks, then stored through OnSetText or converted to
    // the field's type (an unreadable number raises EConvertError).
    void setText(std::string_view text);

    // Events, published by their names.
    FieldNotifyEvent OnValidate, OnChange;
    FieldGetTextEvent OnGetText;
    FieldSetTextEvent OnSetText;

    // The column description this field stands for in packets and deltas.
    ColumnDef columnDef() const;

    // Converts a value to what this field stores: GBK text cut to the
    // size (never inside a double-byte character), numbers, booleans,
    // dates; null stays null. Raises EConvertError for unreadable input.
    Variant coerce(const Variant& value) const;
    // The text of a stored value without events or formats.
    std::string textOf(const Variant& stored) const;

private:
    friend class DataSet;
    std::string formattedText(bool display) const;

    DataSet* dataSet_;
    std::string fieldName_;
    FieldType type_;
    int size_;
    int precision_ = 0;
    int scale_ = 0;
    FieldKind kind_;
    int slot_ = -1;  // where the value lives in a record; -1 while unbound
    bool visible_ = true;
    bool readOnly_ = false;
    bool required_ = false;
    std::string displayLabel_;
    int displayWidth_ = -1;
    std::string editMask_;
    std::string displayFormat_;
    std::string editFormat_;
    component::ComponentRef<DataSet> lookupDataSet_;
    std::string keyFields_;
    std::string lookupKeyFields_;
    std::string lookupResultField_;
};

// Cuts a GBK text to at most size bytes without splitting a double-byte
// character (the cut is one byte shorter when it would).
std::string cutGbk(std::string_view text, int size);

}  // namespace corvane::db
