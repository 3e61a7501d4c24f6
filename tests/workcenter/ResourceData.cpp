/*
 * Builds and wires a resource dataset for tests. addResourceFields adds the fixed columns, the UDF
 * columns and MB003C, then renames each field. attachResourceChecks gives fields display labels
 * and OnValidate handlers that check values through the module. proposeResourceDefaults fills
 * values for a new record. A failed check goes through refuse, which shows or logs an error and
 * then throws EAbort. Run addResourceFields first, because the other two look fields up by name.
 */
#include "tests/workcenter/ResourceData.h"

#include "config/LibStrs.h"
#include "controls/LibVCLs.h"
#include "data/RadicalCD.h"
#include "host/Brokers.h"
#include "platform/core/Exceptions.h"
#include "platform/db/ClientDataSet.h"

namespace corvane::test {

using db::ClientDataSet;
using db::Field;

using controls::ForceFieldText;

using config::IntToZeroStr;
using config::WriteAlertLog;

namespace {

// Float columns use size 0.
struct Column {
    const char* name;
    FieldType type;
    int size;
};
const Column kColumns[] = {
    {"MB001", FieldType::String, 10},     {"MB002", FieldType::String, 20},       {"MB003", FieldType::String, 6},
    {"MB004", FieldType::Float, 0},       {"MB005", FieldType::Float, 0},         {"MB006", FieldType::String, 4},
    {"MB007", FieldType::String, 255},    {"COMPANY", FieldType::String, 10},     {"CREATOR", FieldType::String, 10},
    {"USR_GROUP", FieldType::String, 10}, {"CREATE_DATE", FieldType::String, 17}, {"MODIFIER", FieldType::String, 10},
    {"MODI_DATE", FieldType::String, 17}, {"FLAG", FieldType::Float, 0},
};

// Never returns: it shows error code through the module's broker, passing 2, true and 936, or logs
// it when there is no broker, then throws EAbort.
[[noreturn]] void refuse(data::TdmRadical& module, const char* code, const std::vector<Variant>& args = {}) {
    if (module.Brokers) module.Brokers->ShowMsg("E", code, 2, true, 936, args);
    else WriteAlertLog("ResourceData", std::string("message E ") + code + " without a broker to show it");
    throw EAbort();
}

}  // namespace

void addResourceFields(ClientDataSet& cds) {
    for (const Column& c : kColumns) cds.addField(c.name, c.type, c.size);
    // The user-defined columns, in the table's order.
    auto text = [&cds](int from, int to) {
        for (int n = from; n <= to; ++n) cds.addField("UDF" + IntToZeroStr(2, n), FieldType::String, 255);
    };
    auto number = [&cds](int from, int to) {
        for (int n = from; n <= to; ++n) cds.addField("UDF" + std::to_string(n), FieldType::Float);
    };
    text(1, 6);
    number(51, 56);
    text(7, 12);
    number(57, 62);
    cds.addField("MB003C", FieldType::String, 20);
    // Each field's name becomes the dataset's name plus the field name; for example, a dataset
    // named cds gives cdsMB001.
    for (Field* field : cds.fields()) field->setName(cds.name() + field->fieldName());
}

void attachResourceChecks(data::TdmRadical& module, ClientDataSet& cds) {
    for (auto [name, label] : {std::pair{"MB001", "资源编号"},
                               {"MB002", "资源名称"},
                               {"MB003", "工厂"},
                               {"MB003C", "工厂名称"},
                               {"MB004", "每日最大产能"},
                               {"MB005", "每日正常产能"},
                               {"MB007", "备注"}})
        cds.fieldByName(name).setDisplayLabel(label);
    // An empty MB001 is not checked; otherwise CheckNotExists looks the value up in MPSMB.
    cds.fieldByName("MB001").OnValidate = [&module](Field& field) {
        if (!field.asString().empty()) module.CheckNotExists(field, "MPSMB", "E", "MB001", "01");
    };
    cds.fieldByName("MB003").OnValidate = [&module, &cds](Field& field) {
        if (field.asString().empty()) return;
        Variant counted;
        // A match with a count above 0 copies counted[1] into MB003C. Any other outcome refuses
        // with 000001, passing MB003's label.
        if (module.LookupValueCounted(field, "CMSMB", counted, Variant::arrayOf({field.asString()}), "01") &&
            counted[0].toInt() > 0) {
            ForceFieldText(&cds.fieldByName("MB003C"), counted[1].toString(), false);
            return;
        }
        refuse(module, "000001", {field.displayLabel()});
    };
    // A null capacity passes; a negative one is refused with 100012. MB004 and MB005 share this
    // check.
    auto capacity = [&module](Field& field) {
        if (!field.isNull() && field.asInteger() < 0) refuse(module, "100012");
    };
    cds.fieldByName("MB004").OnValidate = capacity;
    cds.fieldByName("MB005").OnValidate = capacity;
}

void proposeResourceDefaults(data::TdmRadical& module, ClientDataSet& cds) {
    Field& capacity = cds.fieldByName("MB004");
    // MB004 is set to "0". When MB003 is empty, CheckExistsDefault is also called with MB004,
    // CMSMB and the fields MB003,MB003C.
    ForceFieldText(&capacity, "0", false);
    if (cds.fieldByName("MB003").asString().empty())
        module.CheckExistsDefault(capacity, "CMSMB", "N", "MB003,MB003C", "02");
}

}  // namespace corvane::test
