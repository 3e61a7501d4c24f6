/*
 * Builds the fixtures shared by the data-set tests. It defines a five-column resource schema keyed
 * on MB001 and generates tables of n rows from it. It wraps those tables as complete packets, or
 * serves them from an in-memory provider under the name pvdMain. openOn opens a client data set on
 * that provider, and nestedPacket builds a master-detail packet whose DETAIL column holds rows.
 * Narrow text literals go through wide, which converts them with the code page into the UTF-16
 * strings stored in the variants.
 */
#include "DbTestData.h"

#include <cstdio>

#include "platform/core/CodePage.h"

namespace corvane::test {

using db::ClientDataSet;
using db::MemoryProvider;

std::u16string wide(std::string_view gbk) { return codePageToUtf16(gbk); }

std::vector<ColumnDef> resourceColumns() {
    return {
        ColumnDef{"MB001", FieldType::String, 10, 0, 0, cfKey, {}},
        ColumnDef{"MB002", FieldType::String, 20, 0, 0, 0, {}},
        ColumnDef{"MB003", FieldType::String, 6, 0, 0, 0, {}},
        ColumnDef{"MB004", FieldType::Float, 0, 0, 0, 0, {}},
        ColumnDef{"FLAG", FieldType::Float, 0, 0, 0, 0, {}},
    };
}

// Row i counts from 1. Its key is formatted with R%02d, so 1 gives R01 and 12 gives R12. Odd rows
// get factory F1 and even rows F2. Capacity is i * 1.5 (row 3 gives 4.5) and FLAG is 0.
MemoryProvider::Table resourceTable(int rows) {
    MemoryProvider::Table table;
    table.columns = resourceColumns();
    for (int i = 1; i <= rows; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "R%02d", i);
        table.rows.push_back(RowValues{Variant(wide(key)), Variant(wide("资源" + std::to_string(i))),
                                       Variant(wide(i % 2 ? "F1" : "F2")), Variant(i * 1.5), Variant(0.0)});
    }
    return table;
}

// endOfData is set to true, so the packet carries the whole table and no further fetch is
// expected.
DataPacket resourcePacket(int rows) {
    MemoryProvider::Table table = resourceTable(rows);
    return DataPacket{table.columns, table.rows, true};
}

// Each call builds a fresh provider with its own table, so tests that change data do not affect
// one another.
std::shared_ptr<MemoryProvider> resourceProvider(int rows) {
    auto provider = std::make_shared<MemoryProvider>();
    provider->addProvider("pvdMain", resourceTable(rows));
    return provider;
}

// Connection, provider name and packet size must all be set before open(), which fetches from
// pvdMain.
void openOn(ClientDataSet& cds, const std::shared_ptr<MemoryProvider>& provider, int packetRecords) {
    cds.setProviderConnection(provider);
    cds.setProviderName("pvdMain");
    cds.setPacketRecords(packetRecords);
    cds.open();
}

DataPacket nestedPacket() {
    ColumnDef detail{"DETAIL",
                     FieldType::DataSet,
                     0,
                     0,
                     0,
                     0,
                     {ColumnDef{"LINE", FieldType::Integer, 0, 0, 0, cfKey, {}},
                      ColumnDef{"TEXT", FieldType::String, 10, 0, 0, 0, {}}}};
    DataPacket packet;
    packet.columns = {ColumnDef{"ID", FieldType::String, 4, 0, 0, cfKey, {}}, detail};
    // Each detail row is an array of LINE n and TEXT "line" plus one character made by adding n to
    // '0'. For example, 2 gives "line2".
    auto lines = [](std::initializer_list<int> numbers) {
        std::vector<Variant> rows;
        for (int n : numbers)
            rows.push_back(Variant::arrayOf({Variant(n), Variant(u"line" + std::u16string(1, char16_t(u'0' + n)))}));
        return Variant::arrayOf(rows);
    };
    // B gets an empty array, which is a master with no detail rows.
    packet.rows = {{Variant(u"A"), lines({1, 2})}, {Variant(u"B"), lines({})}, {Variant(u"C"), lines({1, 2, 3})}};
    packet.endOfData = true;
    return packet;
}

}  // namespace corvane::test
