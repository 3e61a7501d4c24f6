// The result-set export to .xls (65,535 rows of the resource table's 39
// columns under a row of labels) beside libxlsxwriter's constant-memory
// mode writing the same cells to .xlsx: time of each, and the peak memory
// of a process that does nothing but one export, at all the rows and at a
// tenth of them (memory should not grow with the rows).
//
// The cells are made on the fly from the row number, so no table in
// memory hides what the writers themselves hold. Our filter takes GBK
// texts (and converts them); libxlsxwriter is handed UTF-8 ready made.
//
// The module exports from the rows it holds: the same table in a client
// data set, written by the single-table data module's direct export (the
// "资料转Excel" menu: field texts, numbers, the open question). That path
// is timed too, on rows filled beforehand.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/BenchReport.h"
#include "data/SingleCD.h"
#include "platform/core/CodePage.h"
#include "platform/db/ClientDataSet.h"
#include "platform/os/FileSystem.h"
#include "platform/report/XlsFilter.h"

namespace {

using namespace corvane;

using corvane::report::XlsFilter;

using corvane::db::ClientDataSet;
using corvane::db::Field;

using corvane::component::ComponentPtr;
using corvane::component::makeComponent;

using corvane::os::nativePath;

constexpr int kColumns = 39;
constexpr int kDataRows = 65535;

// A cell of the generated table: nothing, a number, or a text given in
// both encodings.
struct Cell {
    enum Kind { Empty, Number, Text } kind = Empty;
    double number = 0;
    std::string gbk;
    std::string utf8;
};

struct Both {
    std::string gbk, utf8;
    explicit Both(const char* text) : gbk(text), utf8(gbkToUtf8(text)) {}
};

class ResourceTable {
public:
    ResourceTable() {
        const char* const kinds[] = {"数控车床", "立式铣床",   "摇臂钻床", "平面磨床", "冲压机",     "注塑机",
                                     "装配线",   "焊接机器人", "喷涂线",   "检测台",   "激光切割机", "折弯机"};
        for (const char* k : kinds) kinds_.emplace_back(k);
        for (const char* label :
             {"资源编号", "资源名称", "工厂编号", "工厂名称", "最大日产能", "正常日产能", "产能单位", "备注", "公司别",
              "建立者", "用户组", "建立日期", "修改者", "修改日期", "修改次数"})
            labels_.emplace_back(label);
        char name[32];
        for (int i = 1; i <= 12; ++i) {
            std::snprintf(name, sizeof name, "自定义文字%02d", i);
            labels_.emplace_back(name);
        }
        for (int i = 51; i <= 62; ++i) {
            std::snprintf(name, sizeof name, "自定义数值%02d", i);
            labels_.emplace_back(name);
        }
    }

    const std::string& labelGbk(int column) const { return labels_[static_cast<std::size_t>(column)].gbk; }
    const std::string& labelUtf8(int column) const { return labels_[static_cast<std::size_t>(column)].utf8; }

    // The cell of data row n (from 1) and the column, into cell.
    void fill(int n, int column, Cell& cell) const {
        cell.kind = Cell::Text;
        switch (column) {
            case 0:
                return text(cell, "R" + digits(n, 6));
            case 1:
                return join(cell, kinds_[static_cast<std::size_t>(n * 7 % 12)], digits(n * 31 % 100000, 5), "号");
            case 2:
                return text(cell, "F0" + std::to_string(n % 3 + 1));
            case 3:
                return join(cell, Both("第"), std::to_string(n % 3 + 1), "工厂");
            case 4:
                return number(cell, 8 + n % 17);
            case 5:
                return number(cell, (8 + n % 9) * 1.5);
            case 6:
                return join(cell, Both("小时"), "", "");
            case 7:
                return n % 10 ? empty(cell) : join(cell, Both("设备检修中"), "", "");
            case 8:
                return text(cell, "DEMO");
            case 9:
                return text(cell, "DS");
            case 10:
                return text(cell, "ADMIN");
            case 11:
                return text(cell, "2026" + digits(101 + n % 365 * 3 % 1200, 4));
            case 14:
                return number(cell, 1 + n % 4);
            case 15:
            case 16:
                return join(cell, Both("型号"), std::to_string((n + column) % 50), "");
            case 27:
                return number(cell, n * 0.5);
            case 28:
                return number(cell, n / 3.0);
            default:
                return column > 28 ? number(cell, 0) : empty(cell);
        }
    }

private:
    static std::string digits(int n, int width) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%0*d", width, n);
        return buffer;
    }
    static void text(Cell& cell, const std::string& ascii) { cell.gbk = cell.utf8 = ascii; }
    static void join(Cell& cell, const Both& head, const std::string& ascii, const char* tail) {
        static thread_local std::string lastTail, tailUtf8;
        if (lastTail != tail) tailUtf8 = gbkToUtf8(lastTail = tail);
        cell.gbk = head.gbk + ascii + tail;
        cell.utf8 = head.utf8 + ascii + tailUtf8;
    }
    static void number(Cell& cell, double value) {
        cell.kind = Cell::Number;
        cell.number = value;
    }
    static void empty(Cell& cell) { cell.kind = Cell::Empty; }

    std::vector<Both> kinds_;
    std::vector<Both> labels_;
};

const ResourceTable& table() {
    static const ResourceTable t;
    return t;
}

std::filesystem::path workFolder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("corvane-bench-xls-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

void exportOurs(int rows) {
    const ResourceTable& t = table();
    XlsFilter filter(utf8ToGbk((workFolder() / "ours.xls").string()), "RESI01");
    filter.start();
    for (int c = 0; c < kColumns; ++c) filter.writeText(0, c, t.labelGbk(c));
    Cell cell;
    for (int n = 1; n <= rows; ++n)
        for (int c = 0; c < kColumns; ++c) {
            t.fill(n, c, cell);
            if (cell.kind == Cell::Number) filter.writeNumber(n, c, cell.number);
            else if (cell.kind == Cell::Text) filter.writeText(n, c, cell.gbk);
        }
    filter.finish();
}

void exportXlsxWriter(int rows) {
    const ResourceTable& t = table();
    std::string folder = workFolder().string();
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = folder.data();
    lxw_workbook* book = workbook_new_opt((workFolder() / "anchor.xlsx").c_str(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "RESI01");
    for (int c = 0; c < kColumns; ++c)
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), t.labelUtf8(c).c_str(), nullptr);
    Cell cell;
    for (int n = 1; n <= rows; ++n)
        for (int c = 0; c < kColumns; ++c) {
            t.fill(n, c, cell);
            auto col = static_cast<lxw_col_t>(c);
            if (cell.kind == Cell::Number)
                worksheet_write_number(sheet, static_cast<lxw_row_t>(n), col, cell.number, nullptr);
            else if (cell.kind == Cell::Text)
                worksheet_write_string(sheet, static_cast<lxw_row_t>(n), col, cell.utf8.c_str(), nullptr);
        }
    if (workbook_close(book) != LXW_NO_ERROR) std::fprintf(stderr, "libxlsxwriter failed\n");
}

// The table's rows in a data set of the single-table data module, which
// exports them into a folder of the work folder.
class ModuleRows {
public:
    explicit ModuleRows(int rows) {
        const ResourceTable& t = table();
        Cell cell;
        for (int c = 0; c < kColumns; ++c) {
            t.fill(1, c, cell);
            bool number = c == 4 || c == 5 || c == 14 || c >= 27;
            Field& field = cds_.addField("C" + std::to_string(c), number ? FieldType::Float : FieldType::String, 40);
            field.setDisplayLabel(t.labelGbk(c));
        }
        cds_.createDataSet();
        cds_.disableControls();
        for (int n = 1; n <= rows; ++n) {
            cds_.append();
            for (int c = 0; c < kColumns; ++c) {
                t.fill(n, c, cell);
                if (cell.kind == Cell::Number) cds_.field(c).setAsFloat(cell.number);
                else if (cell.kind == Cell::Text) cds_.field(c).setAsString(cell.gbk);
            }
            cds_.post();
        }
        cds_.enableControls();
        module_->ExportFolder = utf8ToGbk((workFolder() / "module").string());
    }
    void exportRows() {
        if (!module_->ExportToXlsFile(cds_, nullptr, true)) std::fprintf(stderr, "the module's export failed\n");
        std::error_code ec;
        std::filesystem::remove(nativePath(module_->lastExportFile()), ec);
    }

private:
    ComponentPtr<data::TdmSingle> module_ = makeComponent<data::TdmSingle>();
    ClientDataSet& cds_ = module_->create<ClientDataSet>("cdsRows");
};

void BM_ExportModule(benchmark::State& state) {
    static ModuleRows rows(kDataRows);
    for (auto _ : state) rows.exportRows();
}
BENCHMARK(BM_ExportModule)
    ->Name("export_xls/65535x39/module")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

void BM_ExportXls(benchmark::State& state) {
    for (auto _ : state) exportOurs(kDataRows);
}
BENCHMARK(BM_ExportXls)->Name("export_xls/65535x39/ours")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_XlsxWriter(benchmark::State& state) {
    for (auto _ : state) exportXlsxWriter(kDataRows);
}
BENCHMARK(BM_XlsxWriter)
    ->Name("export_xls/65535x39/xlsxwriter_constant_memory")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// Peak resident memory in MiB of a child process that runs one export.
double peakMegabytes(void (*exportRows)(int), int rows) {
    pid_t child = fork();
    if (child == 0) {
        exportRows(rows);
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 0;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    table();
    // Measured first, while this process is small: a child starts with
    // what its parent holds.
    double oursPeak = peakMegabytes(exportOurs, kDataRows);
    double oursTenthPeak = peakMegabytes(exportOurs, kDataRows / 10);
    double anchorPeak = peakMegabytes(exportXlsxWriter, kDataRows);

    bench::RecordingReporter reporter;
    bench::runBenchmarks(&argc, argv, reporter);
    double ours = reporter.seconds("export_xls/65535x39/ours/iterations:3/real_time");
    double module = reporter.seconds("export_xls/65535x39/module/iterations:3/real_time");
    double anchor = reporter.seconds("export_xls/65535x39/xlsxwriter_constant_memory/iterations:3/real_time");
    std::error_code ec;
    auto oursSize = std::filesystem::file_size(workFolder() / "ours.xls", ec);
    auto anchorSize = std::filesystem::file_size(workFolder() / "anchor.xlsx", ec);
    std::filesystem::remove_all(workFolder(), ec);

    bench::printRatio("export_xls_vs_xlsxwriter", ours, anchor);
    bench::printRatio("export_module_xls_vs_xlsxwriter", module, anchor);
    bench::printFigure("export_xls_peak_rss", oursPeak, "MiB");
    bench::printFigure("export_xls_peak_rss_tenth_rows", oursTenthPeak, "MiB");
    bench::printFigure("xlsxwriter_constant_memory_peak_rss", anchorPeak, "MiB");
    bench::printFigure("export_xls_ms", ours * 1e3, "ms");
    bench::printFigure("export_module_xls_ms", module * 1e3, "ms");
    bench::printFigure("xlsxwriter_constant_memory_ms", anchor * 1e3, "ms");
    bench::printFigure("export_xls_file_size", static_cast<double>(oursSize) / (1 << 20), "MiB");
    bench::printFigure("xlsxwriter_file_size", static_cast<double>(anchorSize) / (1 << 20), "MiB");
    return 0;
}
