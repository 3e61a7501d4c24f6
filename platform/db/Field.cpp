/*
 * Implements the field component: converting incoming values to the field's type, producing text
 * for editing and display, and keeping a column's layout settings. Every value read or write goes
 * through the owning data set's active record, so the field itself holds only settings. Each write
 * passes through coerce, which normalises strings, numbers, booleans and dates. setText adds the
 * edit-mask check, OnSetText and comma removal before that. Layout setters notify the data set
 * only on a real change, and text reads use OnGetText when one is set, else formats and textOf.
 */
#include "platform/db/Field.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/core/AsciiText.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DataSet.h"
#include "platform/db/EditMask.h"
#include "platform/db/NumberFormat.h"

namespace corvane::db {

using component::Component;

namespace {

// In GBK a byte from 0x81 to 0xFE leads a two-byte character, so the byte after it must stay with
// it.
bool isDoubleByteLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

std::string twoDigits(int n) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", n);
    return buffer;
}

// Printed as yyyy/mm/dd, a form parseDateTime reads back.
std::string dateText(double days) {
    CalendarDate d = decodeDate(days);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d", d.year, d.month, d.day);
    return buffer;
}

// Printed as hh:mm:ss; any part below seconds is dropped.
std::string timeText(double days) {
    ClockTime t = decodeTime(days);
    return twoDigits(t.hour) + ":" + twoDigits(t.minute) + ":" + twoDigits(t.second);
}

// Reads "yyyy/mm/dd", "yyyy-mm-dd" or "yyyymmdd", with an optional time.
bool parseDateTime(std::string_view text, FieldType type, double& days) {
    // Time fields accept "h:m" or "h:m:s"; a missing second stays 0.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    std::string t(text);
    double date = 0, time = 0;
    if (type == FieldType::Time) {
        if (std::sscanf(t.c_str(), "%d:%d:%d", &h, &mi, &s) < 2) return false;
        if (!tryEncodeTime(h, mi, s, 0, time)) return false;
        days = time;
        return true;
    }
    // n counts the fields matched, and %*[/-] skips the separators. With n = 3 the text is a date
    // only, 5 or 6 adds a time, and with 4 (an hour without minutes) the hour is ignored because
    // the time needs n >= 5.
    int n = std::sscanf(t.c_str(), "%d%*[/-]%d%*[/-]%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
    if (n < 3) {
        // A compact yyyymmdd text is read by the first scan as one number (n is 1), so it is
        // rescanned as four, two and two digits.
        if (t.size() >= 8 && std::sscanf(t.c_str(), "%4d%2d%2d", &y, &mo, &d) == 3) n = 3;
        else return false;
    }
    if (!tryEncodeDate(y, mo, d, date)) return false;
    if (n >= 5 && !tryEncodeTime(h, mi, s, 0, time)) return false;
    days = date + time;
    return true;
}

[[noreturn]] void convertError(std::string_view text, const char* kind) {
    throw EConvertError("'" + std::string(text) + "' is not a valid " + kind);
}

}  // namespace

std::string cutGbk(std::string_view text, int size) {
    // A size of 0 or below means no limit, and text already within size is returned whole.
    if (size <= 0 || static_cast<int>(text.size()) <= size) return std::string(text);
    std::size_t i = 0;
    std::size_t limit = static_cast<std::size_t>(size);
    while (i < limit) {
        // A lead byte that is the text's last byte has no partner and counts as a single byte.
        if (isDoubleByteLead(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
            // For example, with size 2 and text "a" followed by a two-byte character, i is 1 at
            // the lead and 1 + 2 > 2, so only "a" is kept; with size 3 both are kept.
            if (i + 2 > limit) break;
            i += 2;
        } else {
            ++i;
        }
    }
    return std::string(text.substr(0, i));
}

CORVANE_DEFINE_CLASS(Field, "TField", Component,
                     p.str("FieldName", &Field::fieldName, nullptr)
                         .enumeration("FieldKind", {"fkData", "fkCalculated", "fkLookup"}, &Field::fieldKind, nullptr)
                         .integer("Size", &Field::size, &Field::setSize)
                         .integer("Index", &Field::index, &Field::setIndex)
                         .str("DisplayLabel", &Field::displayLabel, &Field::setDisplayLabel)
                         .integer("DisplayWidth", &Field::displayWidth, &Field::setDisplayWidth)
                         .boolean("Visible", &Field::visible, &Field::setVisible)
                         .boolean("ReadOnly", &Field::readOnly, &Field::setReadOnly)
                         .boolean("Required", &Field::required, &Field::setRequired)
                         .str("EditMask", &Field::editMask, &Field::setEditMask)
                         .str("DisplayFormat", &Field::displayFormat, &Field::setDisplayFormat)
                         .str("EditFormat", &Field::editFormat, &Field::setEditFormat)
                         .str("KeyFields", &Field::keyFields, &Field::setKeyFields)
                         .object("LookupDataSet", &Field::lookupDataSet, &Field::setLookupDataSet)
                         .str("LookupKeyFields", &Field::lookupKeyFields, &Field::setLookupKeyFields)
                         .str("LookupResultField", &Field::lookupResultField, &Field::setLookupResultField)
                         .event("OnValidate", &Field::OnValidate)
                         .event("OnChange", &Field::OnChange)
                         .event("OnGetText", &Field::OnGetText)
                         .event("OnSetText", &Field::OnSetText))

Field::Field(DataSet& owner, std::string name, FieldType type, int size, FieldKind kind)
    : dataSet_(&owner), fieldName_(std::move(name)), type_(type), size_(size), kind_(kind) {}

void Field::setLookupDataSet(DataSet* dataSet) { lookupDataSet_ = dataSet; }

bool Field::isNumeric() const {
    switch (type_) {
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::LargeInt:
        case FieldType::Float:
        case FieldType::Currency:
        case FieldType::BCD:
            return true;
        default:
            return false;
    }
}

// Finds this field by identity in the data set's list; the result is -1 when the field is not
// there.
int Field::index() const {
    const auto& list = dataSet_->fields();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == this) return static_cast<int>(i);
    return -1;
}

// The data set performs the move, and index() then reports the new position.
void Field::setIndex(int index) { dataSet_->moveField(*this, index); }

// The early return means listeners get LayoutChange only when the value really changes; the label,
// width and format setters follow the same rule.
void Field::setVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    dataSet_->notify(DataEvent::LayoutChange);
}

void Field::setDisplayLabel(std::string label) {
    if (displayLabel_ == label) return;
    displayLabel_ = std::move(label);
    dataSet_->notify(DataEvent::LayoutChange);
}

int Field::displayWidth() const {
    // A negative width means unset: texts default to their size, and other types and size-0 texts
    // default to 10.
    if (displayWidth_ >= 0) return displayWidth_;
    return isText() && size_ > 0 ? size_ : 10;
}

void Field::setDisplayWidth(int width) {
    if (displayWidth_ == width) return;
    displayWidth_ = width;
    dataSet_->notify(DataEvent::LayoutChange);
}

void Field::setDisplayFormat(std::string format) {
    if (displayFormat_ == format) return;
    displayFormat_ = std::move(format);
    dataSet_->notify(DataEvent::LayoutChange);
}

ColumnDef Field::columnDef() const {
    ColumnDef def;
    def.name = fieldName_;
    def.type = type_;
    def.size = size_;
    def.precision = precision_;
    def.scale = scale_;
    // The read-only and required settings travel as column flags.
    if (readOnly_) def.flags |= cfReadOnly;
    if (required_) def.flags |= cfRequired;
    return def;
}

Variant Field::coerce(const Variant& input) const {
    const Variant& v = input.deref();
    // Null or empty input stays null for every type, after references are followed.
    if (v.isNullOrEmpty()) return Variant::null();
    switch (type_) {
        case FieldType::String:
            // String values are cut to size bytes at a character boundary; Memo values are not
            // cut.
            return Variant(cutGbk(v.toString(), size_));
        case FieldType::Memo:
            return Variant(v.toString());
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::LargeInt:
            if (v.isString()) {
                // Strings are trimmed and a blank one becomes null. A failing variant conversion
                // is rethrown as EConvertError naming the text, e.g. "'x' is not a valid integer
                // value".
                std::string text = trimmedCopy(v.toString());
                if (text.empty()) return Variant::null();
                try {
                    return Variant(static_cast<long long>(Variant(text).toInt()));
                } catch (const EVariantError&) {
                    convertError(text, "integer value");
                }
            }
            // Non-string inputs convert directly, so their errors stay variant errors.
            return Variant(static_cast<long long>(v.toInt()));
        case FieldType::Float:
        case FieldType::Currency:
        case FieldType::BCD:
            if (v.isString()) {
                std::string text = trimmedCopy(v.toString());
                if (text.empty()) return Variant::null();
                try {
                    return Variant(Variant(text).toDouble());
                } catch (const EVariantError&) {
                    convertError(text, "floating point value");
                }
            }
            return Variant(v.toDouble());
        case FieldType::Boolean:
            if (v.isString()) {
                std::string text = trimmedCopy(v.toString());
                if (text.empty()) return Variant::null();
                try {
                    return Variant(Variant(text).toBool());
                } catch (const EVariantError&) {
                    convertError(text, "boolean value");
                }
            }
            return Variant(v.toBool());
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::DateTime:
            if (v.isString()) {
                std::string text = trimmedCopy(v.toString());
                if (text.empty()) return Variant::null();
                double days = 0;
                if (!parseDateTime(text, type_, days)) convertError(text, "date and time");
                // Text dates go through parseDateTime and are stored as day counts.
                return Variant::date(days);
            }
            return Variant::date(v.toDouble());
        case FieldType::DataSet:
            // Nested data set values pass through unchanged.
            return v;
    }
    return v;
}

std::string Field::textOf(const Variant& stored) const {
    if (stored.isNullOrEmpty()) return {};
    switch (type_) {
        case FieldType::Date:
            return dateText(stored.toDouble());
        case FieldType::Time:
            return timeText(stored.toDouble());
        case FieldType::DateTime: {
            double days = stored.toDouble();
            std::string text = dateText(days);
            // The time is added only when the day count has a fraction, so a value at midnight
            // shows the date alone.
            if (days != std::floor(days)) text += " " + timeText(days);
            return text;
        }
        case FieldType::DataSet:
            return "(DataSet)";
        default:
            return stored.toString();
    }
}

Variant Field::value() const { return dataSet_->fieldValue(*this); }
bool Field::isNull() const { return dataSet_->fieldValue(*this).isNullOrEmpty(); }
std::string Field::asString() const { return textOf(dataSet_->fieldValue(*this)); }
// A null value reads as 0, and as false in asBoolean.
std::int64_t Field::asInteger() const {
    const Variant& v = dataSet_->fieldValue(*this);
    return v.isNullOrEmpty() ? 0 : v.toInt();
}
double Field::asFloat() const {
    const Variant& v = dataSet_->fieldValue(*this);
    return v.isNullOrEmpty() ? 0 : v.toDouble();
}
bool Field::asBoolean() const {
    const Variant& v = dataSet_->fieldValue(*this);
    return v.isNullOrEmpty() ? false : v.toBool();
}
Variant Field::oldValue() const { return dataSet_->originalValue(*this); }

// Every write is coerced first, so a conversion error raises before the data set is touched.
void Field::setValue(const Variant& value) { dataSet_->setFieldValue(*this, coerce(value)); }

void Field::setAsString(std::string_view text) { setValue(Variant(text)); }

std::string Field::formattedText(bool display) const {
    const Variant& v = dataSet_->fieldValue(*this);
    if (v.isNullOrEmpty()) return {};
    if (isNumeric()) {
        // Editing uses editFormat, falling back to displayFormat when it is empty; display always
        // uses displayFormat. A number without a format goes to textOf.
        const std::string& format = display || editFormat_.empty() ? displayFormat_ : editFormat_;
        if (!format.empty()) return FormatFloat(format, v.toDouble());
    }
    // Booleans show "True" or "False" instead of the variant's own text.
    if (type_ == FieldType::Boolean) return v.toBool() ? "True" : "False";
    return textOf(v);
}

std::string Field::text() const {
    if (!OnGetText) return formattedText(false);
    std::string text;
    // The handler gets an empty string to fill; const_cast is needed because the handler takes a
    // non-const field.
    OnGetText(const_cast<Field&>(*this), text, false);
    return text;
}

std::string Field::displayText() const {
    if (!OnGetText) return formattedText(true);
    std::string text;
    OnGetText(const_cast<Field&>(*this), text, true);
    return text;
}

void Field::setText(std::string_view text) {
    // The mask is checked only when the data set enables it and a mask is set; it is parsed again
    // on each call.
    if (dataSet_->validateWithMask() && !editMask_.empty() && !EditMask(editMask_).accepts(text))
        throw EDatabaseError("Invalid input value for field '" + displayLabel() + "'");
    if (OnSetText) {
        // OnSetText replaces the conversion entirely; nothing is written unless the handler writes
        // it.
        OnSetText(*this, std::string(text));
        return;
    }
    if (isNumeric()) {
        // Thousands separators of a displayed number are not part of it.
        std::string plain;
        // Every comma is removed, so "1,234.5" reaches coerce as "1234.5".
        for (char c : text)
            if (c != ',') plain += c;
        setValue(Variant(plain));
        return;
    }
    setValue(Variant(text));
}

}  // namespace corvane::db
