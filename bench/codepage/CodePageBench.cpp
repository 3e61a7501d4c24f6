// Code-page conversion beside iconv(3) on the same generated texts: 50 MB
// of mixed ASCII and Chinese, 50 MB of Chinese only, and the variant walk
// over a 100,000 x 12 array of texts.

#include <iconv.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/BenchReport.h"
#include "bench/support/GeneratedTexts.h"
#include "config/LibStrs.h"
#include "platform/core/CodePage.h"

namespace {

using namespace corvane;

using corvane::config::VarCodePageToWide;

// 50 MiB, that is 50 × 2^20 = 52,428,800 bytes of generated text.
constexpr std::size_t kTextBytes = 50u << 20;

using bench::hanziText;
using bench::mixedText;

// Each input is built on its first call and then kept; main calls them before timing so generation
// never falls inside a run.
const std::string& mixed() {
    static const std::string text = mixedText(kTextBytes);
    return text;
}

const std::string& hanzi() {
    static const std::string text = hanziText(kTextBytes);
    return text;
}

const std::u16string& mixedWide() {
    // The mixed text in UTF-16, used as input for the UTF-16 to GBK runs.
    static const std::u16string text = codePageToUtf16(mixed(), CP_GBK);
    return text;
}

// Owns one iconv descriptor for the length of a benchmark.
class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() { iconv_close(cd_); }
    // Converts all of in into out (sized by the caller); bytes written.
    std::size_t convert(const void* in, std::size_t inBytes, void* out, std::size_t outBytes) {
        // Resets the descriptor's shift state so each call starts a conversion afresh.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // iconv takes a non-const char**; the source bytes are only read.
        char* src = const_cast<char*>(static_cast<const char*>(in));
        char* dst = static_cast<char*>(out);
        std::size_t left = outBytes;
        // iconv stops at the first byte it cannot map or when out is full, so the result counts
        // only what it wrote; main checks that the generated texts convert whole.
        iconv(cd_, &src, &inBytes, &dst, &left);
        // Bytes written: for example, 10 input bytes into a 20-byte buffer, with 2 left over, give
        // 18.
        return outBytes - left;
    }

private:
    iconv_t cd_;
};

// Throughput is always counted in GBK bytes, in both directions, so the MB/s of the two directions
// compare directly.
void setBytes(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// Makes a new result string on every call.
void BM_GbkToUtf16_Ours(benchmark::State& state, const std::string* text) {
    for (auto _ : state) benchmark::DoNotOptimize(codePageToUtf16(*text, CP_GBK));
    setBytes(state, text->size());
}

// Bulk conversion into a buffer that is kept between calls.
void BM_GbkToUtf16_OursReused(benchmark::State& state, const std::string* text) {
    std::u16string out;
    // Each GBK character, one byte or two, gives one UTF-16 unit, so this capacity is never
    // exceeded and no iteration reallocates.
    out.reserve(text->size());
    for (auto _ : state) {
        out.clear();
        appendUtf16(*text, CP_GBK, out);
        benchmark::DoNotOptimize(out.data());
    }
    setBytes(state, text->size());
}

void BM_GbkToUtf16_IconvReused(benchmark::State& state, const std::string* text) {
    Iconv cd("UTF-16LE", "CP936");
    // text->size() units are 2 × text->size() bytes, which covers the worst case of one unit per
    // input byte.
    std::u16string out(text->size(), u'\0');
    for (auto _ : state) benchmark::DoNotOptimize(cd.convert(text->data(), text->size(), out.data(), out.size() * 2));
    setBytes(state, text->size());
}

void BM_GbkToUtf16_Iconv(benchmark::State& state, const std::string* text) {
    Iconv cd("UTF-16LE", "CP936");
    for (auto _ : state) {
        std::u16string out(text->size(), u'\0');  // the same allocation our result makes
        benchmark::DoNotOptimize(cd.convert(text->data(), text->size(), out.data(), out.size() * 2));
    }
    setBytes(state, text->size());
}

void BM_Utf16ToGbk_Ours(benchmark::State& state) {
    // mixedWide() is built before timing, so each iteration times only the conversion and its
    // result string.
    for (auto _ : state) benchmark::DoNotOptimize(utf16ToCodePage(mixedWide(), CP_GBK));
    setBytes(state, mixed().size());
}

void BM_Utf16ToGbk_Iconv(benchmark::State& state) {
    Iconv cd("CP936", "UTF-16LE");
    for (auto _ : state) {
        // Two bytes per UTF-16 unit is enough, since each unit becomes at most two GBK bytes.
        std::string out(mixedWide().size() * 2, '\0');
        benchmark::DoNotOptimize(cd.convert(mixedWide().data(), mixedWide().size() * 2, out.data(), out.size()));
    }
    setBytes(state, mixed().size());
}

// 100,000 rows of 12 texts cut from the mixed text.
const Variant& textGrid() {
    // Built once: 1,200,000 cells cut from the mixed text; Variant::array(0, 99999) has inclusive
    // bounds, giving 100,000 rows.
    static const Variant grid = [] {
        std::vector<std::string> cells = bench::cutCells(mixed(), 100000 * 12);
        Variant rows = Variant::array(0, 99999);
        for (int r = 0; r <= 99999; ++r) {
            Variant row = Variant::array(0, 11);
            // Cell r * 12 + c fills row r, column c; for example, row 2, column 3 takes cell 27.
            for (int c = 0; c < 12; ++c) row.at(c) = std::move(cells[static_cast<std::size_t>(r * 12 + c)]);
            rows.at(r) = std::move(row);
        }
        return rows;
    }();
    return grid;
}

void BM_VariantWalk_Ours(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(VarCodePageToWide(textGrid(), CP_GBK));
}

// The same walk with iconv converting each text.
void BM_VariantWalk_Iconv(benchmark::State& state) {
    // One descriptor serves the whole walk; each cell gets a buffer of cell.size() units, which is
    // then cut to what iconv wrote.
    Iconv cd("UTF-16LE", "CP936");
    for (auto _ : state) {
        Variant rows = Variant::array(0, 99999);
        for (int r = 0; r <= 99999; ++r) {
            const Variant& source = textGrid()[r];
            Variant row = Variant::array(0, 11);
            for (int c = 0; c < 12; ++c) {
                const std::string& cell = source[c].asString();
                std::u16string out(cell.size(), u'\0');
                std::size_t bytes = cd.convert(cell.data(), cell.size(), out.data(), out.size() * 2);
                // From bytes to units: a four-byte cell of two Chinese characters yields four
                // output bytes, so two units.
                out.resize(bytes / 2);
                row.at(c) = std::move(out);
            }
            rows.at(r) = std::move(row);
        }
        benchmark::DoNotOptimize(rows);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The third argument is passed to the benchmark function as its text pointer.
    benchmark::RegisterBenchmark("gbk_to_utf16/mixed/ours", BM_GbkToUtf16_Ours, &mixed())
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("gbk_to_utf16/mixed/iconv", BM_GbkToUtf16_Iconv, &mixed())
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("gbk_to_utf16/hanzi/ours", BM_GbkToUtf16_Ours, &hanzi())
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("gbk_to_utf16/hanzi/iconv", BM_GbkToUtf16_Iconv, &hanzi())
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("gbk_to_utf16_reused/mixed/ours", BM_GbkToUtf16_OursReused, &mixed())
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("gbk_to_utf16_reused/mixed/iconv", BM_GbkToUtf16_IconvReused, &mixed())
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("gbk_to_utf16_reused/hanzi/ours", BM_GbkToUtf16_OursReused, &hanzi())
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("gbk_to_utf16_reused/hanzi/iconv", BM_GbkToUtf16_IconvReused, &hanzi())
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("utf16_to_gbk/mixed/ours", BM_Utf16ToGbk_Ours)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("utf16_to_gbk/mixed/iconv", BM_Utf16ToGbk_Iconv)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("variant_walk/100000x12/ours", BM_VariantWalk_Ours)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("variant_walk/100000x12/iconv", BM_VariantWalk_Iconv)->Unit(benchmark::kMillisecond);

    // Build the inputs before timing, and check that iconv takes them whole
    // (it stops at the first byte it cannot map).
    Iconv check("UTF-16LE", "CP936");
    // A unit count lower than ours means iconv stopped early, and the ratios would compare unequal
    // work.
    for (const std::string* text : {&mixed(), &hanzi()}) {
        std::u16string out(text->size(), u'\0');
        if (check.convert(text->data(), text->size(), out.data(), out.size() * 2) / 2 !=
            codePageToUtf16(*text, CP_GBK).size()) {
            std::fprintf(stderr, "iconv did not convert the whole generated text\n");
            return 1;
        }
    }
    // Builds the remaining cached inputs now, so their cost lands in no timed iteration.
    mixedWide();
    textGrid();

    corvane::bench::RecordingReporter reporter;
    corvane::bench::runBenchmarks(&argc, argv, reporter);

    using corvane::bench::printFigure;
    using corvane::bench::printRatio;
    // Each ratio is ours over iconv, so a value below 1 means ours is faster.
    printRatio("codepage_gbk_to_utf16_mixed", reporter.seconds("gbk_to_utf16/mixed/ours"),
               reporter.seconds("gbk_to_utf16/mixed/iconv"));
    printRatio("codepage_utf16_to_gbk_mixed", reporter.seconds("utf16_to_gbk/mixed/ours"),
               reporter.seconds("utf16_to_gbk/mixed/iconv"));
    printRatio("codepage_variant_walk", reporter.seconds("variant_walk/100000x12/ours"),
               reporter.seconds("variant_walk/100000x12/iconv"));
    // MB/s over the size of the hanzi text, the input of both figures below.
    auto megabytesPerSecond = [&](const char* run) {
        return corvane::bench::megabytesPerSecond(reporter, run, hanzi().size());
    };
    // Conversion speed into a kept buffer; the second figure adds a fresh
    // result string per call (page faults of the new memory included).
    printFigure("codepage_gbk_to_utf16_hanzi", megabytesPerSecond("gbk_to_utf16_reused/hanzi/ours"), "MB/s");
    printFigure("codepage_gbk_to_utf16_hanzi_new_string", megabytesPerSecond("gbk_to_utf16/hanzi/ours"), "MB/s");
    return 0;
}
