/*
 * Builds the resource data module: the constructor adds the main data set's fields from kFields
 * plus 24 user-defined fields, renames each field component after the data set, and binds
 * validation handlers by name, with MB005 sharing MB004's check. FieldHandler turns those names
 * back into member calls, ignoring ASCII case, and hands any other name to the single-table base.
 * New-record defaults and the validators rely on the base's lookup and failure helpers, given
 * table names and message codes.
 */
#include "programs/resi01/Resi01CD.h"

#include "config/LibStrs.h"
#include "controls/LibVCLs.h"
#include "platform/core/AsciiText.h"

namespace corvane::resi01 {

using db::ClientDataSet;
using db::Field;

using component::MethodRef;

using controls::ForceFieldText;

using config::IntToZeroStr;

namespace {

// The fields of the main data set, in the table's order. Display width -1
// keeps the field's own; hidden fields are the audit stamps and the
// user-defined fields, which the framework shows when asked.
struct FieldDef {
    const char* name;
    FieldType type;
    int size;
    const char* label;
    int displayWidth;
    bool visible;
};

// Floats carry size 0; an empty label keeps the field's own caption, and the last seven entries
// start hidden.
const FieldDef kFields[] = {
    {"MB001", FieldType::String, 10, "资源编号", -1, true},
    {"MB002", FieldType::String, 20, "资源名称", -1, true},
    {"MB003", FieldType::String, 6, "工厂", -1, true},
    {"MB003C", FieldType::String, 20, "工厂名称", -1, true},
    {"MB004", FieldType::Float, 0, "每日最大产能", -1, true},
    {"MB005", FieldType::Float, 0, "每日产能", -1, true},
    {"MB006", FieldType::String, 4, "产能单位", -1, true},
    {"MB007", FieldType::String, 255, "备注", 20, true},
    {"COMPANY", FieldType::String, 10, "", -1, false},
    {"CREATOR", FieldType::String, 10, "", -1, false},
    {"USR_GROUP", FieldType::String, 10, "", -1, false},
    {"CREATE_DATE", FieldType::String, 17, "", 25, false},
    {"MODIFIER", FieldType::String, 10, "", -1, false},
    {"MODI_DATE", FieldType::String, 17, "", 25, false},
    {"FLAG", FieldType::Float, 0, "", -1, false},
};

// The user-defined fields in the table's order: six texts, six numbers,
// six texts, six numbers.
void addUserFields(ClientDataSet& cds) {
    auto texts = [&cds](int from, int to, int displayWidth) {
        for (int n = from; n <= to; ++n) {
            Field& f = cds.addField("UDF" + IntToZeroStr(2, n), FieldType::String, 255);
            if (displayWidth > 0) f.setDisplayWidth(displayWidth);
            f.setVisible(false);
        }
    };
    auto numbers = [&cds](int from, int to) {
        for (int n = from; n <= to; ++n) cds.addField("UDF" + std::to_string(n), FieldType::Float).setVisible(false);
    };
    // Texts 1 to 6 get display width 20, texts 7 to 12 pass 0 and keep their own; number names
    // come from std::to_string, UDF51 to UDF62.
    texts(1, 6, 20);
    numbers(51, 56);
    texts(7, 12, 0);
    numbers(57, 62);
}

}  // namespace

CORVANE_DEFINE_CLASS(TdmResi01, "TdmResi01", data::TdmSingle, (void)p)

TdmResi01::TdmResi01() {
    setName("dmResi01");
    MIDAS.setServerName("CopIS01S.Class1");
    MIDAS.setServerGUID("{BB7E4B70-77C3-11D2-9FDC-0080C844E23B}");
    MIDAS.setAddress("127.0.0.1");
    cdsMain.setProviderName("pvdMain");
    // The fields must exist before fieldByName can find them for the bindings below.
    addFields();
    BindFieldHandler(cdsMain.fieldByName("MB001"), "cdsMainMB001Validate");
    BindFieldHandler(cdsMain.fieldByName("MB003"), "cdsMainMB003Validate");
    BindFieldHandler(cdsMain.fieldByName("MB004"), "cdsMainMB004Validate");
    // MB005 is bound to MB004's handler, so both capacities get the same check.
    BindFieldHandler(cdsMain.fieldByName("MB005"), "cdsMainMB004Validate");
}

void TdmResi01::addFields() {
    for (const FieldDef& d : kFields) {
        Field& f = cdsMain.addField(d.name, d.type, d.size);
        if (*d.label) f.setDisplayLabel(d.label);
        if (d.displayWidth > 0) f.setDisplayWidth(d.displayWidth);
        f.setVisible(d.visible);
    }
    addUserFields(cdsMain);
    // Runs after addUserFields, so every field, the user-defined ones included, is named with the
    // data set's name followed by its field name.
    for (Field* field : cdsMain.fields()) field->setName(cdsMain.name() + field->fieldName());
}

void TdmResi01::SetNewRecordDefaults() {
    // The base runs first; MB004 is then forced to 0 and, only when MB003 is still empty,
    // CheckExistsDefault is asked on CMSMB for MB003 and MB003C.
    data::TdmSingle::SetNewRecordDefaults();
    Field& capacity = cdsMain.fieldByName("MB004");
    ForceFieldText(&capacity, "0", false);
    if (cdsMain.fieldByName("MB003").asString().empty())
        CheckExistsDefault(capacity, "CMSMB", "N", "MB003,MB003C", "02");
}

void TdmResi01::cdsMainMB001Validate(Field& sender) {
    // An empty number is let through, so only a filled-in one is checked against MPSMB.
    if (!sender.asString().empty()) CheckNotExists(sender, "MPSMB", "E", "MB001", "01");
}

void TdmResi01::cdsMainMB003Validate(Field& sender) {
    if (sender.asString().empty()) return;
    Variant counted;
    // counted holds the count at 0 and the factory's name at 1; the name goes into MB003C only
    // when the lookup succeeds and the count is above zero, otherwise the error names the field's
    // display label.
    if (LookupValueCounted(sender, "CMSMB", counted, Variant::arrayOf({sender.asString()}), "01") &&
        counted[0].toInt() > 0) {
        ForceFieldText(&cdsMain.fieldByName("MB003C"), counted[1].toString(), false);
        return;
    }
    failWith("E", "000001", {sender.displayLabel()});
}

// A null capacity passes.
void TdmResi01::cdsMainMB004Validate(Field& sender) {
    // Any value below 0 is refused, also one that rounds to 0 (-0.4).
    if (!sender.isNull() && sender.asFloat() < 0) failWith("E", "100012");
}

MethodRef TdmResi01::FieldHandler(std::string_view handlerName) {
    using Validate = void (TdmResi01::*)(Field&);
    static const std::pair<const char*, Validate> validates[] = {
        {"cdsMainMB001Validate", &TdmResi01::cdsMainMB001Validate},
        {"cdsMainMB003Validate", &TdmResi01::cdsMainMB003Validate},
        {"cdsMainMB004Validate", &TdmResi01::cdsMainMB004Validate}};
    // Names match ignoring ASCII case; the returned call captures this, so it must not outlive the
    // module.
    for (const auto& [handler, member] : validates)
        if (equalsIgnoringAsciiCase(handlerName, handler))
            return MethodRef::of<void(Field&)>([this, member](Field& f) { (this->*member)(f); });
    return data::TdmSingle::FieldHandler(handlerName);
}

}  // namespace corvane::resi01
