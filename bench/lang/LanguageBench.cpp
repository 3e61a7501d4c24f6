// GB to BIG5 conversion with the generated "Language" table beside a
// literal implementation of the table walk (index arithmetic per pair, a
// text per table entry, the system's code pages for pairs without one), on
// 50 MB of mixed ASCII and Chinese and 50 MB of Chinese only; and the code
// converter's DBToUI over a 100,000 x 12 table of texts.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/BenchReport.h"
#include "bench/support/GeneratedTexts.h"
#include "lang/CodeConverter.h"
#include "lang/LanguageConvert.h"
#include "platform/core/CodePage.h"

namespace {

using namespace corvane;
using namespace corvane::lang;

// 50 << 20 is 52,428,800 bytes; mixedText trims its result to an even length without a dangling
// lead byte, and hanziText stops at the last whole pair, so both texts hold only whole characters.
constexpr std::size_t kTextBytes = 50u << 20;

// Generated once on first call and then shared; main's registration loop calls it, so the 50 MB is
// built before any timing starts.
const std::string& mixed() {
    static const std::string text = bench::mixedText(kTextBytes);
    return text;
}

const std::string& hanzi() {
    static const std::string text = bench::hanziText(kTextBytes);
    return text;
}

// Reads the whole table file as bytes. It is read once by tables() and once by literal(), so the
// two walks parse separate copies of the same text.
std::string tableText() {
    std::ifstream in(CORVANE_LANGUAGE_TABLE, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The static lambda runs only on the first call. A table that parse refuses ends the process with
// status 1, and main's agreement check reaches this before any benchmark runs.
const ConvertTables& tables() {
    static const ConvertTables loaded = [] {
        ConvertTables t;
        std::string error;
        if (!t.parse(tableText(), error)) {
            std::fprintf(stderr, "the conversion table is refused: %s\n", error.c_str());
            std::exit(1);
        }
        return t;
    }();
    return loaded;
}

// The table walk as written down: each GB line's code kept as a two-byte
// text, looked up by its index for every pair.
class LiteralConverter {
public:
    // Keeps every line except empty ones and '[' section headers, after dropping a trailing CR. It
    // then skips as many leading kept lines as there are lines starting "BIG5", so the BIG5 lines
    // must come first. Position i among the remaining lines becomes the table index that GBKIndex
    // is matched against.
    explicit LiteralConverter(const std::string& file) {
        std::istringstream lines(file);
        std::vector<std::string> kept;
        std::size_t big5Count = 0;
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || line[0] == '[') continue;
            if (line.rfind("BIG5", 0) == 0) ++big5Count;
            kept.push_back(line);
        }
        for (std::size_t i = big5Count; i < kept.size(); ++i) {
            // The four characters after the first one following '=' are read as hex. For example,
            // digits "A3E1" give code 0xA3E1, stored as the bytes 0xA3 0xE1. Text that is not hex
            // makes std::stoul throw out of the constructor.
            std::string value = kept[i].substr(kept[i].find('=') + 1);
            unsigned code = static_cast<unsigned>(std::stoul(value.substr(1, 4), nullptr, 16));
            std::string bytes{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
            // Code 0 is kept as an empty text, which gbToBig5 treats as "no entry" and sends to
            // the code pages.
            gbTable_.push_back(code == 0 ? std::string() : bytes);
        }
    }

    // The result grows by appends from empty, one step per byte or pair, so allocation is part of
    // what the literal run measures.
    std::string gbToBig5(const std::string& text) const {
        std::string result;
        for (std::size_t i = 0; i < text.size();) {
            auto byte = static_cast<unsigned char>(text[i]);
            // 0x80 alone is one byte and becomes the two bytes A3 E1.
            if (byte == 0x80) {
                result += "\xA3\xE1";
                ++i;
            } else if (i + 1 < text.size() && byte >= 0x81 && static_cast<unsigned char>(text[i + 1]) != 0x7F) {
                int index = GBKIndex(byte, static_cast<unsigned char>(text[i + 1]));
                std::string pair;
                if (index >= 0 && static_cast<std::size_t>(index) < gbTable_.size())
                    pair = gbTable_[static_cast<std::size_t>(index)];
                // A negative or out-of-range index, or an empty entry, falls back to GBK to UTF-16
                // to BIG5 through the system code pages, two bytes at a time.
                if (pair.empty()) pair = utf16ToCodePage(codePageToUtf16(text.substr(i, 2), CP_GBK), CP_BIG5);
                result += pair;
                i += 2;
            } else {
                result += text[i];
                ++i;
            }
        }
        return result;
    }

private:
    std::vector<std::string> gbTable_;
};

const LiteralConverter& literal() {
    static const LiteralConverter converter(tableText());
    return converter;
}

// Counts input bytes, so the library's rate is input bytes per second. For example, 10 iterations
// over 52,428,800 bytes report 524,288,000.
void setBytes(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// Into a buffer kept between calls.
void BM_GbToBig5_Ours(benchmark::State& state, const std::string* text) {
    // Allocated once, outside the loop, at twice the input size, so the timed part is the walk
    // alone.
    std::string out(text->size() * 2, '\0');
    for (auto _ : state) benchmark::DoNotOptimize(tables().gbToBig5(text->data(), text->size(), out.data()));
    setBytes(state, text->size());
}

// A new result text per call, as GBToBig5Str gives it.
void BM_GbToBig5_OursNewString(benchmark::State& state, const std::string* text) {
    // Each iteration builds and frees a new result; the gap to BM_GbToBig5_Ours is that allocation
    // and copy.
    for (auto _ : state) benchmark::DoNotOptimize(tables().gbToBig5(*text));
    setBytes(state, text->size());
}

void BM_GbToBig5_Literal(benchmark::State& state, const std::string* text) {
    for (auto _ : state) benchmark::DoNotOptimize(literal().gbToBig5(*text));
    setBytes(state, text->size());
}

// A BIG5 interface over GB data: an installation whose profile says so and
// holds the generated table.
class Installation {
public:
    // The directory name carries the process id, so simultaneous runs get separate installations.
    // main checks that the converter took this profile by requiring DBConvertMode 2.
    Installation() : root_(std::filesystem::temp_directory_path() / ("corvane-bench-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(root_);
        std::filesystem::copy_file(CORVANE_LANGUAGE_TABLE, root_ / "Language",
                                   std::filesystem::copy_options::overwrite_existing);
        std::ofstream(root_ / "TessaroC.ini") << "[CodePage]\r\nUICodePage=950\r\nDBCodePage=936\r\n";
        std::ofstream(root_ / "registry.ini")
            << "[HKEY_LOCAL_MACHINE\\Software\\QVX\\Tessaro]\nClientPath=" << root_.string() << "\n";
        ::setenv("TESSARO_REGISTRY", (root_ / "registry.ini").c_str(), 1);
        ::unsetenv("TESSARO_UI_CODEPAGE");
    }
    // The error_code overload keeps the destructor from throwing. The environment variable set in
    // the constructor stays set.
    ~Installation() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

private:
    std::filesystem::path root_;
};

// array2(0, 99999, 0, 11) has inclusive bounds: 100,000 rows by 12 columns, which matches the
// 1,200,000 cells cut from the mixed text. The loop fills elements linearly, so their count must
// equal cells.size().
const Variant& textTable() {
    static const Variant table = [] {
        std::vector<std::string> cells = bench::cutCells(mixed(), 100000 * 12);
        Variant rows = Variant::array2(0, 99999, 0, 11);
        std::vector<Variant>& elements = rows.mutableArray().elements();
        for (std::size_t i = 0; i < cells.size(); ++i) elements[i] = std::move(cells[i]);
        return rows;
    }();
    return table;
}

// Converts the whole 1,200,000-cell table each iteration. No byte count is set, so main reports
// only its time.
void BM_DBToUI(benchmark::State& state, const TCodeConverter* converter) {
    for (auto _ : state) benchmark::DoNotOptimize(converter->DBToUI(textTable()));
}

}  // namespace

int main(int argc, char** argv) {
    Installation installation;
    // Made after the Installation has written the profile and set TESSARO_REGISTRY, so the
    // converter is built under that installation.
    auto converter = ui::makeComponent<TCodeConverter>();
    if (converter->DBConvertMode != 2) {
        std::fprintf(stderr, "the converter did not take the installation's profile\n");
        return 1;
    }
    // Three runs per text. The names built here are the keys main later passes to
    // reporter.seconds, so they must stay in step.
    for (const auto& [name, text] : {std::pair{"mixed", &mixed()}, {"hanzi", &hanzi()}}) {
        benchmark::RegisterBenchmark((std::string("gb_to_big5/") + name + "/ours").c_str(), BM_GbToBig5_Ours, text)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("gb_to_big5/") + name + "/ours_new_string").c_str(),
                                     BM_GbToBig5_OursNewString, text)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("gb_to_big5/") + name + "/literal").c_str(), BM_GbToBig5_Literal,
                                     text)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("dbtoui/100000x12", BM_DBToUI, converter.get())->Unit(benchmark::kMillisecond);

    // The inputs and tables before timing; both walks must agree.
    textTable();
    // The two walks must give the same output on both texts. This also builds tables() and
    // literal() before timing; any difference ends the run with status 1 before anything is
    // measured.
    if (tables().gbToBig5(mixed()) != literal().gbToBig5(mixed()) ||
        tables().gbToBig5(hanzi()) != literal().gbToBig5(hanzi())) {
        std::fprintf(stderr, "the table walk and the literal walk differ\n");
        return 1;
    }

    corvane::bench::RecordingReporter reporter;
    // Command-line filters may leave runs out. A run that did not run has 0 seconds, so its figure
    // prints as 0 and its ratio is not printed.
    corvane::bench::runBenchmarks(&argc, argv, reporter);

    using corvane::bench::printFigure;
    using corvane::bench::printRatio;
    auto megabytesPerSecond = [&](const char* run, std::size_t bytes) {
        return corvane::bench::megabytesPerSecond(reporter, run, bytes);
    };
    printFigure("gb_to_big5_mixed", megabytesPerSecond("gb_to_big5/mixed/ours", mixed().size()), "MB/s");
    printFigure("gb_to_big5_hanzi", megabytesPerSecond("gb_to_big5/hanzi/ours", hanzi().size()), "MB/s");
    printFigure("gb_to_big5_mixed_new_string", megabytesPerSecond("gb_to_big5/mixed/ours_new_string", mixed().size()),
                "MB/s");
    printFigure("gb_to_big5_hanzi_new_string", megabytesPerSecond("gb_to_big5/hanzi/ours_new_string", hanzi().size()),
                "MB/s");
    // Seconds per iteration times 1e3 gives milliseconds.
    printFigure("dbtoui_100k_x12", reporter.seconds("dbtoui/100000x12") * 1e3, "ms");
    // Below 1 means the generated table walk is faster than the literal walk; only the mixed text
    // is compared.
    printRatio("gb_to_big5_vs_literal", reporter.seconds("gb_to_big5/mixed/ours"),
               reporter.seconds("gb_to_big5/mixed/literal"));
    return 0;
}
