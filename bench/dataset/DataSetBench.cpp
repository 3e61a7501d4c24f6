// Client data sets with 100,000 records of 39 fields: Locate by key and by
// two fields (hashed, after the index is built), re-sorting by a text
// column against std::stable_sort over the same keys, appending a 20-row
// packet at 1,000 and at 100,000 held rows, and posting one changed record.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "platform/core/CodePage.h"
#include "platform/db/ClientDataSet.h"

using namespace corvane;

using corvane::db::ClientDataSet;
using corvane::db::Field;

namespace {

// Each data set in this file holds 100,000 records.
constexpr int kRecords = 100000;
// Twelve machine kinds; packet() picks one with random() % 12.
const char* const kKinds[] = {"数控车床", "立式铣床",   "摇臂钻床", "平面磨床", "冲压机",     "注塑机",
                              "装配线",   "焊接机器人", "喷涂线",   "检测台",   "激光切割机", "折弯机"};

// Field order here is the order of values in every row packet() builds.
std::vector<ColumnDef> columns() {
    std::vector<ColumnDef> cols;
    auto text = [&](const char* name, int size, std::uint32_t flags = 0) {
        cols.push_back(ColumnDef{name, FieldType::String, size, 0, 0, flags, {}});
    };
    auto number = [&](const std::string& name) { cols.push_back(ColumnDef{name, FieldType::Float, 0, 0, 0, 0, {}}); };
    // MB001 is the only column marked cfKey.
    text("MB001", 10, cfKey);
    text("MB002", 20);
    text("MB003", 6);
    text("MB003C", 20, cfReadOnly);
    number("MB004");
    number("MB005");
    text("MB006", 4);
    text("MB007", 255);
    for (const char* audit : {"COMPANY", "CREATOR", "USR_GROUP", "CREATE_DATE", "MODIFIER", "MODI_DATE"})
        text(audit, 17);
    number("FLAG");
    // "UDF01" needs six bytes with its terminator, so eight is enough.
    char name[8];
    for (int i = 1; i <= 12; ++i) {
        std::snprintf(name, sizeof name, "UDF%02d", i);
        text(name, 255);
    }
    for (int i = 51; i <= 62; ++i) {
        std::snprintf(name, sizeof name, "UDF%02d", i);
        number(name);
    }
    return cols;  // 39 columns
}

// Converts from the default code page, since the literals below are narrow strings.
std::u16string wide(const std::string& gbk) { return codePageToUtf16(gbk); }

// For example, 400 gives "R000400".
std::string keyOf(int n) {
    char key[16];
    std::snprintf(key, sizeof key, "R%06d", n);
    return key;
}

// Rows first..first+count-1, as the server sends them (texts in UTF-16).
DataPacket packet(int first, int count) {
    static const std::vector<ColumnDef> cols = columns();
    // Seeded with first, so the same range always yields the same rows.
    std::mt19937 random(static_cast<unsigned>(first));
    DataPacket p;
    p.columns = cols;
    p.rows.reserve(static_cast<std::size_t>(count));
    for (int n = first; n < first + count; ++n) {
        RowValues row;
        row.reserve(cols.size());
        row.push_back(Variant(wide(keyOf(n))));
        row.push_back(Variant(wide(std::string(kKinds[random() % 12]) + std::to_string(random() % 100000) + "号")));
        // MB003 and the MB003C text take the same n % 3, so F01 always pairs with 第1工厂.
        std::string factory = "F0" + std::to_string(n % 3 + 1);
        row.push_back(Variant(wide(factory)));
        row.push_back(Variant(wide("第" + std::to_string(n % 3 + 1) + "工厂")));
        // MB004 runs from 8 to 24 and MB005 from 8 to 16.
        row.push_back(Variant(static_cast<double>(8 + n % 17)));
        row.push_back(Variant(static_cast<double>(8 + n % 9)));
        row.push_back(Variant(wide("小时")));
        // Only every tenth record has an MB007 text.
        row.push_back(Variant(n % 10 == 0 ? wide("设备检修中") : std::u16string()));
        // Six audit texts, one for each of the six audit columns.
        for (const char* v : {"DEMO", "DS", "ADMIN", "20260106 09:30:00", "", ""}) row.push_back(Variant(wide(v)));
        row.push_back(Variant(1.0));
        for (int i = 0; i < 12; ++i)
            row.push_back(Variant(i < 2 ? wide("型号" + std::to_string(n % 50)) : std::u16string()));
        // Only UDF51 has a number, n × 0.5; UDF52 to UDF62 are null.
        for (int i = 0; i < 12; ++i) row.push_back(i < 1 ? Variant(n * 0.5) : Variant::null());
        p.rows.push_back(std::move(row));
    }
    p.endOfData = true;
    return p;
}

const DataPacket& fullPacket() {
    // All 100,000 rows are built once and shared by both data sets loaded from them.
    static const DataPacket p = packet(0, kRecords);
    return p;
}

ClientDataSet& loaded() {
    // Never freed; LocateKey, LocateTwoFields and PostOneChangedRecord share it, so the record
    // position and edits of one carry over to the next.
    static ClientDataSet* cds = [] {
        auto* d = new ClientDataSet("cdsMain");
        d->setData(fullPacket());
        return d;
    }();
    return *cds;
}

void BM_LocateKey(benchmark::State& state) {
    ClientDataSet& cds = loaded();
    // This first, untimed call builds the hash index.
    cds.locate("MB001", Variant(keyOf(1)));  // builds the hash index
    std::vector<Variant> keys;
    std::mt19937 random(7);
    // 4,096 random keys; i++ & 4095 cycles through them without a bounds check.
    for (int i = 0; i < 4096; ++i) keys.push_back(Variant(keyOf(static_cast<int>(random() % kRecords))));
    std::size_t i = 0;
    for (auto _ : state) {
        bool found = cds.locate("MB001", keys[i++ & 4095]);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_LocateKey);

void BM_LocateTwoFields(benchmark::State& state) {
    ClientDataSet& cds = loaded();
    std::vector<Variant> wanted;
    for (int i = 0; i < 4096; ++i) {
        // Records 1, 25, 49, and so on: each pair is read from an existing record, so every timed
        // locate can find a match.
        cds.setRecNo(1 + (i * 24) % kRecords);
        wanted.push_back(Variant::arrayOf({cds.fieldByName("MB003").value(), cds.fieldByName("MB002").value()}));
    }
    // An untimed first call builds the two-field index.
    cds.locate("MB003;MB002", wanted[0]);
    std::size_t i = 0;
    for (auto _ : state) {
        bool found = cds.locate("MB003;MB002", wanted[i++ & 4095]);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_LocateTwoFields);

// A separate data set, so re-sorting leaves the order and indexes of loaded() as they are.
ClientDataSet& sortable() {
    static ClientDataSet* cds = [] {
        auto* d = new ClientDataSet("cdsSort");
        d->setData(fullPacket());
        return d;
    }();
    return *cds;
}

void BM_ResortByText(benchmark::State& state) {
    ClientDataSet& cds = sortable();
    for (auto _ : state) {
        // Clearing the sort is untimed, so every iteration times one sort from the unsorted order.
        state.PauseTiming();
        cds.setIndexFieldNames("");
        state.ResumeTiming();
        cds.setIndexFieldNames("MB002");
    }
}
BENCHMARK(BM_ResortByText)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_StableSortAnchor(benchmark::State& state) {
    ClientDataSet& cds = sortable();
    // The keys are read in unsorted record order, the same input the re-sort starts from.
    cds.setIndexFieldNames("");
    std::vector<std::string> keys;
    for (int i = 0; i < cds.recordCount(); ++i)
        keys.push_back(cds.withRecordAt(i, [&] { return cds.fieldByName("MB002").asString(); }));
    for (auto _ : state) {
        state.PauseTiming();
        // The copy is untimed, so each sort starts from the same unsorted keys.
        std::vector<std::string> copy = keys;
        state.ResumeTiming();
        std::stable_sort(copy.begin(), copy.end());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_StableSortAnchor)->Iterations(10)->Unit(benchmark::kMillisecond);

// Time per 20-row packet with `held` rows already held: batches of 50
// packets timed by hand, the data set reloaded between batches. (The row
// lists keep a quarter of their size in reserve, so growing them is
// amortised over many packets and a batch measures the per-packet work.)
void BM_AppendPacket(benchmark::State& state) {
    const int held = static_cast<int>(state.range(0));
    constexpr int kPackets = 50;
    DataPacket base = packet(0, held);
    std::vector<DataPacket> packets;
    // Keys begin at kRecords, past any base key, and the 50 packets add 1,000 rows in all.
    for (int i = 0; i < kPackets; ++i) packets.push_back(packet(kRecords + i * 20, 20));
    ClientDataSet cds("cdsMain");
    for (auto _ : state) {
        // Reloading restores exactly held rows, so every batch starts from the same size.
        cds.setData(base);
        cds.locate("MB001", Variant(keyOf(0)));  // a hash index kept up to date too
        auto start = std::chrono::steady_clock::now();
        for (const DataPacket& p : packets) cds.appendData(p);
        auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // One batch's time is divided by 50 to report the time of one packet.
        state.SetIterationTime(elapsed / kPackets);
    }
}
// Few iterations: each reloads the data set, which takes far longer than
// the appends it times.
BENCHMARK(BM_AppendPacket)->Arg(1000)->Arg(100000)->UseManualTime()->Iterations(40)->Unit(benchmark::kMicrosecond);

void BM_PostOneChangedRecord(benchmark::State& state) {
    ClientDataSet& cds = loaded();
    cds.locate("MB001", Variant(keyOf(50000)));
    Field& capacity = cds.fieldByName("MB004");
    double value = 1;
    for (auto _ : state) {
        cds.edit();
        // The value rises on every pass, so each post carries a real change.
        capacity.setAsFloat(value += 1);
        cds.post();
    }
}
BENCHMARK(BM_PostOneChangedRecord);

// Keeps each run's time per iteration (ns) for the closing figures.
class FigureReporter : public benchmark::ConsoleReporter {
public:
    // Keeps times per run name, then hands the runs on for the usual console output.
    void ReportRuns(const std::vector<Run>& runs) override {
        // CPU time: the machine may be shared; manual timings are wall time.
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            // Runs using manual time have "manual_time" in their name and report the wall time
            // they set.
            bool manual = run.benchmark_name().find("manual_time") != std::string::npos;
            double t = manual ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
            // In nanoseconds: for example, 2.5 ms × 1e6 = 2,500,000 ns.
            times[run.benchmark_name()] = t * multiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    static double multiplier(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kSecond:
                return 1e9;
            case benchmark::kMillisecond:
                return 1e6;
            case benchmark::kMicrosecond:
                return 1e3;
            default:
                return 1;
        }
    }
    std::map<std::string, double> times;
};

// The map is ordered by name; the trailing slash in "BM_AppendPacket/1000/" keeps it from matching
// "BM_AppendPacket/100000/"; 0 means no run matched.
double find(const std::map<std::string, double>& times, const std::string& prefix) {
    for (const auto& [name, ns] : times)
        if (name.rfind(prefix, 0) == 0) return ns;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& t = reporter.times;
    double locate = find(t, "BM_LocateKey");
    double resort = find(t, "BM_ResortByText");
    double anchor = find(t, "BM_StableSortAnchor");
    double append1k = find(t, "BM_AppendPacket/1000/");
    double append100k = find(t, "BM_AppendPacket/100000/");
    // Each figure or ratio is printed only when its runs reported a time.
    if (locate > 0) std::printf("FIGURE dataset_locate_key_ns %.0f ns\n", locate);
    if (double two = find(t, "BM_LocateTwoFields"); two > 0)
        std::printf("FIGURE dataset_locate_two_fields_ns %.0f ns\n", two);
    if (double post = find(t, "BM_PostOneChangedRecord"); post > 0)
        std::printf("FIGURE dataset_post_one_ns %.0f ns\n", post);
    // Re-sorting inside the data set against a bare std::stable_sort of the same keys.
    if (resort > 0 && anchor > 0) std::printf("RATIO dataset_resort %.2f\n", resort / anchor);
    // Per-packet cost at 100,000 held rows against 1,000 held rows; near 1 means appending does
    // not grow with the held rows.
    if (append1k > 0 && append100k > 0)
        std::printf("RATIO dataset_append_packet_100k_vs_1k %.2f\n", append100k / append1k);
    return 0;
}
