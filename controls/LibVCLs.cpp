/*
 * Implements the by-name property helpers, event suspension and the field and control helpers on
 * top of the component model's published-property lookup. Each property helper first checks for a
 * null object and an empty name, and the typed ones also check the property's kind, returning an
 * empty value instead of failing. Event suspension records each published handler in SavedEvents
 * and tags the data-source entries, so restoring puts each one back on the kind of object it came
 * from. The field-list helpers split and trim a list of names, then make one pass over the owner's
 * components, matching their DataField in any case.
 */
#include "controls/LibVCLs.h"

#include <algorithm>

#include "platform/component/ClassInfo.h"
#include "platform/core/AsciiText.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

namespace corvane::controls {

using db::cutGbk;
using db::DataSet;
using db::DataSetState;
using db::DataSource;
using db::Field;

using component::Component;
using component::MethodRef;
using component::PropInfo;
using component::TypeKind;

namespace {

// Shared guard for the typed accessors: no lookup is made for a null object or an empty name.
const PropInfo* propOf(const Component* object, std::string_view name) {
    return object && !name.empty() ? object->findProp(name) : nullptr;
}

// The kinds the ordinal accessors accept; any other kind reads as 0 and ignores writes.
bool isOrdinal(TypeKind kind) {
    return kind == TypeKind::Integer || kind == TypeKind::Char || kind == TypeKind::Enumeration ||
           kind == TypeKind::Set;
}

// Keeps empty pieces: "a;;b" gives a, an empty piece and b; an empty list gives one empty piece; a
// trailing separator adds an empty last piece.
std::vector<std::string> splitAt(const std::string& list, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = list.find(separator, start);
        parts.push_back(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// Calls fn once for every component of owner bound to one of the fields
// (any case): one pass over the components, however long the list.
template <class Fn>
void forBoundComponents(Component* owner, const std::vector<std::string>& fields, Fn&& fn) {
    if (fields.empty()) return;
    for (int i = 0; i < owner->componentCount(); ++i) {
        Component* c = owner->component(i);
        // Components without a string DataField property are skipped, so plain controls never
        // match.
        if (c->propKind("DataField") != TypeKind::String) continue;
        const std::string bound = c->prop("DataField").toString();
        if (std::any_of(fields.begin(), fields.end(),
                        [&](const std::string& f) { return equalsIgnoringAsciiCase(f, bound); }))
            fn(*c);
    }
}

}  // namespace

std::string GetStrPropByName(const Component* object, std::string_view name) {
    const PropInfo* p = propOf(object, name);
    // Char properties can be read as text, but SetStrPropByName writes only String properties.
    if (!p || (p->kind != TypeKind::String && p->kind != TypeKind::Char)) return {};
    return object->prop(name).toString();
}

void SetStrPropByName(Component* object, std::string_view name, const std::string& text) {
    const PropInfo* p = propOf(object, name);
    if (p && p->kind == TypeKind::String) object->setProp(name, Variant(text));
}

std::int64_t GetOrdPropByName(const Component* object, std::string_view name) {
    const PropInfo* p = propOf(object, name);
    if (!p || !isOrdinal(p->kind)) return 0;
    return object->prop(name).toInt();
}

void SetOrdPropByName(Component* object, std::string_view name, std::int64_t value) {
    const PropInfo* p = propOf(object, name);
    if (p && isOrdinal(p->kind)) object->setProp(name, Variant(static_cast<long long>(value)));
}

Component* GetObjectPropByName(const Component* object, std::string_view name) {
    return object && !name.empty() ? object->objectProp(name) : nullptr;
}

void SetObjectPropByName(Component* object, std::string_view name, Component* value) {
    if (object && !name.empty()) object->setObjectProp(name, value);
}

MethodRef GetMethodPropByName(const Component* object, std::string_view name) {
    return object && !name.empty() ? object->methodProp(name) : MethodRef();
}

void SetMethodPropByName(Component* object, std::string_view name, const MethodRef& handler) {
    if (object && !name.empty()) object->setMethodProp(name, handler);
}

bool HasPropByName(const Component* object, std::string_view name) {
    return object && !name.empty() && object->hasProp(name);
}

int GetPropKindByName(const Component* object, std::string_view name) {
    return object && !name.empty() ? static_cast<int>(object->propKind(name)) : 0;
}

// Built once on first use; this order becomes the order of the saved entries.
const std::vector<std::string>& dataSetEventNames() {
    static const std::vector<std::string> names{"AfterEdit",    "AfterInsert",  "AfterOpen",  "AfterPost",
                                                "BeforeEdit",   "BeforeInsert", "BeforeOpen", "BeforePost",
                                                "BeforeScroll", "AfterScroll"};
    return names;
}

namespace {

// Records the published event of the component, then clears it; false
// when the component has no such event.
bool takeEvent(Component& component, const std::string& name, bool onDataSource, SavedEvents& saved) {
    // Only Method kinds count; a name that is absent or of another kind adds no entry.
    if (component.propKind(name) != TypeKind::Method) return false;
    saved.entries.push_back({name, component.methodProp(name), onDataSource});
    component.setMethodProp(name, MethodRef());
    return true;
}

void putBack(Component& component, const SavedEvents& saved, bool onDataSource) {
    // Restores only the entries of the matching side, so one SavedEvents serves both the data set
    // and the data source.
    for (const auto& entry : saved.entries)
        if (entry.onDataSource == onDataSource) component.setMethodProp(entry.name, entry.handler);
}

}  // namespace

SavedEvents SaveDataSetEvents(DataSet* dataSet) { return SaveNamedEvents(dataSet, dataSetEventNames()); }

void RestoreDataSetEvents(DataSet* dataSet, const SavedEvents& saved) { RestoreNamedEvents(dataSet, saved); }

SavedEvents SaveNamedEvents(DataSet* dataSet, const std::vector<std::string>& names) {
    SavedEvents saved;
    if (!dataSet) return saved;
    // Names missing from this data set are skipped silently, so one list can serve data sets with
    // different events.
    for (const std::string& name : names) takeEvent(*dataSet, name, false, saved);
    return saved;
}

void RestoreNamedEvents(DataSet* dataSet, const SavedEvents& saved) {
    if (dataSet) putBack(*dataSet, saved, false);
}

SavedEvents SaveSourceEvents(DataSource* source) {
    SavedEvents saved;
    if (!source) return saved;
    // The data set's entries come first, with onDataSource false; a source without a data set
    // yields only its own two entries.
    saved = SaveDataSetEvents(source->dataSet());
    for (const char* name : {"OnDataChange", "OnStateChange"}) takeEvent(*source, name, true, saved);
    return saved;
}

void RestoreSourceEvents(DataSource* source, const SavedEvents& saved) {
    if (!source) return;
    // The data set is read from the source again, so the handlers go to whichever data set the
    // source holds now.
    RestoreNamedEvents(source->dataSet(), saved);
    putBack(*source, saved, true);
}

bool ForceFieldText(Field* field, const std::string& text, bool asEditText) {
    if (!field) return false;
    // Declared before the flag is lifted, so the destructor, not a catch block, puts the flag back
    // on every exit.
    struct ReadOnlyLifted {
        Field& field;
        bool was;
        ~ReadOnlyLifted() { field.setReadOnly(was); }
    } lifted{*field, field->readOnly()};
    field->setReadOnly(false);
    if (asEditText && field->isNumeric()) {
        field->setText(text);
    } else if (field->dataType() == FieldType::String) {
        // Example: with a size of 5, a text of three double-byte characters (6 bytes) keeps only
        // the first two (4 bytes) rather than half of the third.
        field->setAsString(cutGbk(text, field->size()));
    } else {
        field->setAsString(text);
    }
    return true;
}

void ColorFieldControls(Component* owner, const std::string& fields, char separator, ui::Color color) {
    if (!owner) return;
    // Only this exact colour lets the combo boxes, radio groups and check boxes be recoloured as
    // well.
    const bool keyColour = color == ui::rgb(0, 200, 200);
    std::vector<std::string> names;
    for (const std::string& part : splitAt(fields, separator)) {
        std::string name = trimmedCopy(part);
        // Everything after the first empty name is ignored: "A;;B" colours only the controls bound
        // to A.
        if (name.empty()) break;  // the list ends at its first empty entry
        names.push_back(std::move(name));
    }
    forBoundComponents(owner, names, [&](Component& c) {
        const bool keepsItsColour =
            c.isA("TDBComboBox") || c.isA("TDBRadioGroup") || c.isA("TDBCheckBox") || c.isA("TFDbCheckBox");
        if (!keepsItsColour || keyColour) c.setProp("Color", Variant(static_cast<long long>(color)));
    });
}

void EnableFieldControls(Component* form, const std::string& fields, char separator, bool enabled) {
    if (!form) return;
    std::vector<std::string> names;
    for (const std::string& part : splitAt(fields, separator)) {
        const std::string entry = trimmedCopy(part);
        // Only the word before the first blank counts, so "CODE 1" names CODE. Empty names are
        // skipped here, whereas ColorFieldControls stops at the first one.
        std::string name = trimmedCopy(entry.substr(0, entry.find(' ')));
        if (!name.empty()) names.push_back(std::move(name));
    }
    forBoundComponents(form, names, [&](Component& c) { c.setProp("Enabled", Variant(enabled)); });
}

void FitGridColumns(ui::DBGrid* grid) {
    if (!grid) return;
    ui::GridRowSource* rows = grid->rowSource();
    if (!rows || !rows->isActive() || rows->fieldCount() == 0) return;
    const int visible = grid->visibleColumnCount();
    if (visible == 0) return;
    // The sum starts with the scroll bar's height plus 2 pixels, and each visible column adds its
    // width plus 1.
    int sum = grid->horzScrollBarHeight() + 2;
    for (const auto& column : grid->columns())
        if (column.visible) sum += column.width + 1;
    const bool wasEnabled = grid->enabled();
    grid->setEnabled(false);
    if (sum < grid->clientWidth()) {
        // Example: client width 500, sum 440 and 3 visible columns give each column 20 more.
        // Integer division drops the remainder, so up to visible−1 pixels stay unused.
        const int extra = (grid->clientWidth() - sum) / visible;
        for (std::size_t i = 0; i < grid->columns().size(); ++i)
            if (grid->columns()[i].visible) grid->setColumnWidth(static_cast<int>(i), grid->columns()[i].width + extra);
    } else if (ui::Control* parent = grid->parent()) {
        parent->setWidth(sum);
    }
    grid->setEnabled(wasEnabled);
}

void CopySelectedChecks(std::vector<std::string>& target, const CheckItems& source) {
    for (int i = 0; i < source.count(); ++i) {
        if (!source.checked(i)) continue;
        std::string text = source.itemText(i);
        // The duplicate check also covers items added earlier in this call, so a text checked
        // twice in source is added once.
        if (std::find(target.begin(), target.end(), text) == target.end()) target.push_back(std::move(text));
    }
}

bool IsBrowsingWithData(const DataSet* dataSet) {
    try {
        // An empty data set has both bof and eof true; either one alone still counts as having
        // data.
        return dataSet && dataSet->active() && dataSet->state() == DataSetState::Browse &&
               !(dataSet->bof() && dataSet->eof());
    } catch (...) {
        return false;
    }
}

void RefuseSecondAttachment(const ui::Control& attached, std::string_view className, std::string_view property,
                            const ui::Control* target, std::string_view messageKey, std::string_view builtInMessage) {
    // With no target or no parent there is nothing to compare, so no error is raised.
    if (!target || !attached.parent()) return;
    // Compares through the published object property, so any sibling of className that publishes
    // it is checked.
    for (const ui::Control* sibling : attached.parent()->controls())
        if (sibling != &attached && sibling->isA(className) && sibling->objectProp(property) == target)
            throw ui::EInvalidOperation(ControlText(attached, className, messageKey, builtInMessage));
}

std::string ControlText(const ui::Component& component, std::string_view package, std::string_view key,
                        std::string_view builtIn) {
    const ui::Application* app = ui::applicationOf(component);
    const ui::TextSource* texts = app ? app->textSource() : nullptr;
    return texts ? texts->text(package, key, builtIn) : std::string(builtIn);
}

}  // namespace corvane::controls
