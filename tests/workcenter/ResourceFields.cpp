/*
 * Declares every column of the resource master on a client data set, in table order. It adds
 * fourteen fixed columns from kColumns, then four alternating runs of user-defined text and number
 * columns, then MB003C. Last, it renames each field after the data set, and because that pass runs
 * after all additions, MB003C and the user-defined columns get the prefix too.
 */
#include "tests/workcenter/ResourceFields.h"

#include "config/LibStrs.h"
#include "platform/db/ClientDataSet.h"

namespace corvane::test {

namespace {

struct Column {
    const char* name;
    FieldType type;
    int size;
};
const Column kColumns[] = {
    {"MB001", FieldType::String, 10},      {"MB002", FieldType::String, 20},     {"MB003", FieldType::String, 6},
    {"MB004", FieldType::Float, 0},        {"MB005", FieldType::Float, 0},       {"MB006", FieldType::String, 4},
    {"MB007", FieldType::String, 255},     {"COMPANY", FieldType::String, 10},   {"CREATOR", FieldType::String, 10},
    {"USR_GROUP", FieldType::String, 10},  {"CREATE_DATE", FieldType::String, 17}, {"MODIFIER", FieldType::String, 10},
    {"MODI_DATE", FieldType::String, 17},  {"FLAG", FieldType::Float, 0},
};

}  // namespace

void addResourceFields(ClientDataSet& cds) {
    for (const Column& c : kColumns) cds.addField(c.name, c.type, c.size);
    // The user-defined columns, in the table's order.
    auto text = [&cds](int from, int to) {
        // Text columns take their suffix from IntToZeroStr(2, n) and length 255, while number
        // columns use plain std::to_string.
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
    // With a data set named cdsMain, the field for column MB001 is named cdsMainMB001.
    for (Field* field : cds.fields()) field->setName(cds.name() + field->fieldName());
}

}  // namespace corvane::test
