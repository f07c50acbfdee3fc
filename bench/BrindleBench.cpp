// The benchmark suite. For each document of the corpus, in one process: the floor of a
// highlighting pass beside the lexer's whole-document Lex, its Lex in sixteen chunks and its
// Fold; then a summary of the ratios the lexer is held to and of its memory per document byte,
// and one 50 MB document styled and folded once.
#include "bench/AllocationCounter.h"
#include "bench/BenchDocument.h"
#include "bench/Corpus.h"
#include "bench/Floor.h"

#include "catalog/GrammarCatalog.h"
#include "catalog/LanguageNames.h"
#include "lexer/TreeSitterILexer.h"
#include "platform/Utf16Conversion.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace brindle::bench {

namespace {

const std::filesystem::path kSourceDir = BRINDLE_SOURCE_DIR;
const std::filesystem::path kGrammarDir = BRINDLE_GRAMMAR_DIR;

constexpr int kChunks = 16;
constexpr int kFoldIterations = 5;
constexpr std::size_t kHugeBytes = 50u << 20;
constexpr const char* kHugeLanguage = "python";

constexpr double kLexTarget = 1.15;
constexpr double kChunkedTarget = 1.20;
constexpr double kFoldTarget = 0.10;

struct Releaser {
    void operator()(TreeSitterILexer* lexer) const { lexer->Release(); }
};
using LexerPtr = std::unique_ptr<TreeSitterILexer, Releaser>;

// What the run measured for one corpus file. Times are seconds of the benchmark thread's CPU
// time, the least of all iterations: the machine may be shared, and the least time is the one
// that other work disturbed least. A negative value means "not measured in this run".
//   peakPerByte   the highest live heap of a lexer during a Lex on a fresh document and then on
//                 its twin, over the heap before, per document byte.
//   keptPerByte   what the lexer still holds after those two calls, per document byte.
//   chunkedSame   1 when styling in chunks gave the same styles as one whole-document Lex, 0
//                 when not, -1 when not checked.
struct Figures {
    std::string label;
    std::size_t bytes = 0;
    double floor = -1;
    double lex = -1;
    double chunked = -1;
    double fold = -1;
    double peakPerByte = -1;
    double keptPerByte = -1;
    int chunkedSame = -1;
    std::size_t sites = 0;
};

struct HugeFigures {
    std::size_t bytes = 0;
    double lex = -1;
    double fold = -1;
    double peakPerByte = -1;
};

// The catalogue finds the grammar folder beside the plug-in library; the pack is built as
// that folder, so a library path inside the pack's parent folder leads to it.
struct Suite {
    Suite() {
        const std::filesystem::path library = kGrammarDir.parent_path() / "Brindle.dll";
        grammars.discoverFromLibraryPath(platform::utf16FromUtf8(library.string()));
    }
    GrammarCatalog grammars;
    std::vector<CorpusFile> corpus;
    std::vector<Figures> figures;
    HugeFigures huge;
};

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Times one iteration and keeps the least time seen in best.
class IterationTimer {
public:
    explicit IterationTimer(double& best) : best_(best), start_(threadSeconds()) {}
    ~IterationTimer() {
        const double elapsed = threadSeconds() - start_;
        if (best_ < 0 || elapsed < best_)
            best_ = elapsed;
    }
    IterationTimer(const IterationTimer&) = delete;
    IterationTimer& operator=(const IterationTimer&) = delete;

private:
    double& best_;
    double start_;
};

Position lengthOf(const BenchDocument& document) {
    return document.Length();
}

void lexWhole(TreeSitterILexer& lexer, BenchDocument& document) {
    lexer.Lex(0, lengthOf(document), 0, &document);
}

void lexInChunks(TreeSitterILexer& lexer, BenchDocument& document) {
    const Position length = lengthOf(document);
    for (int chunk = 0; chunk < kChunks; ++chunk) {
        const Position from = length * chunk / kChunks;
        const Position to = length * (chunk + 1) / kChunks;
        lexer.Lex(static_cast<PositionU>(from), to - from, 0, &document);
    }
}

LexerPtr makeLexer(Suite& suite, const CorpusFile& file) {
    return LexerPtr(suite.grammars.createLexer(makeLexerName(file.language).c_str()));
}

void benchFloor(benchmark::State& state, Suite& suite, std::size_t index) {
    const CorpusFile& file = suite.corpus[index];
    Figures& row = suite.figures[index];
    const Grammar* grammar = suite.grammars.getGrammar(file.language);
    if (grammar == nullptr) {
        state.SkipWithError("no grammar");
        return;
    }
    Floor floor(*grammar, suite.grammars);
    for (auto _ : state) {
        IterationTimer timer(row.floor);
        benchmark::DoNotOptimize(floor.run(file.text));
    }
    row.sites = floor.sitesSeen();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.text.size()));
}

// The lexer's heap during a Lex: a fresh lexer styles the document and then its twin. The
// grammars of injected languages are loaded before, by another lexer, since they stay with the
// catalogue and are not the lexer's.
void measureMemory(Suite& suite, const CorpusFile& file, Figures& row) {
    BenchDocument first(file.text);
    BenchDocument second(file.twin);
    {
        LexerPtr warm = makeLexer(suite, file);
        lexWhole(*warm, first);
    }
    LexerPtr lexer = makeLexer(suite, file);
    const std::int64_t before = liveHeapBytes();
    resetHeapPeak();
    lexWhole(*lexer, first);
    lexWhole(*lexer, second);
    const auto bytes = static_cast<double>(file.text.size());
    row.peakPerByte = static_cast<double>(peakHeapBytes() - before) / bytes;
    row.keptPerByte = static_cast<double>(liveHeapBytes() - before) / bytes;
}

// Whether styling in chunks, on a fresh document and then on its twin, paints the same styles
// as whole-document passes of separate lexers.
bool chunkedMatchesWhole(Suite& suite, const CorpusFile& file) {
    LexerPtr whole = makeLexer(suite, file);
    LexerPtr chunked = makeLexer(suite, file);
    for (const std::string* text : {&file.text, &file.twin}) {
        BenchDocument once(*text);
        BenchDocument pieces(*text);
        lexWhole(*whole, once);
        lexInChunks(*chunked, pieces);
        if (once.styles() != pieces.styles())
            return false;
    }
    return true;
}

void benchLex(benchmark::State& state, Suite& suite, std::size_t index) {
    const CorpusFile& file = suite.corpus[index];
    Figures& row = suite.figures[index];
    if (row.peakPerByte < 0)
        measureMemory(suite, file, row);
    LexerPtr lexer = makeLexer(suite, file);
    BenchDocument documents[2] = {BenchDocument(file.text), BenchDocument(file.twin)};
    std::size_t turn = 0;
    for (auto _ : state) {
        // Each call sees a text that differs from the one before, so no pass can be skipped.
        BenchDocument& document = documents[turn++ % 2];
        IterationTimer timer(row.lex);
        lexWhole(*lexer, document);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.text.size()));
}

void benchLexChunked(benchmark::State& state, Suite& suite, std::size_t index) {
    const CorpusFile& file = suite.corpus[index];
    Figures& row = suite.figures[index];
    if (row.chunkedSame < 0)
        row.chunkedSame = chunkedMatchesWhole(suite, file) ? 1 : 0;
    LexerPtr lexer = makeLexer(suite, file);
    BenchDocument documents[2] = {BenchDocument(file.text), BenchDocument(file.twin)};
    std::size_t turn = 0;
    for (auto _ : state) {
        // A changed text, then styled in sixteen parts while it stays unchanged, as an editor
        // does while it scrolls or styles in the background.
        BenchDocument& document = documents[turn++ % 2];
        IterationTimer timer(row.chunked);
        lexInChunks(*lexer, document);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.text.size()));
}

void benchFold(benchmark::State& state, Suite& suite, std::size_t index) {
    const CorpusFile& file = suite.corpus[index];
    Figures& row = suite.figures[index];
    LexerPtr lexer = makeLexer(suite, file);
    BenchDocument documents[2] = {BenchDocument(file.text), BenchDocument(file.twin)};
    std::size_t turn = 0;
    for (auto _ : state) {
        // Every Fold follows a Lex of a changed text, so it meets a tree it has not seen and
        // nothing it may have kept from an earlier call applies. Only the Fold is timed.
        BenchDocument& document = documents[turn++ % 2];
        state.PauseTiming();
        lexWhole(*lexer, document);
        state.ResumeTiming();
        IterationTimer timer(row.fold);
        lexer->Fold(0, lengthOf(document), 0, &document);
    }
    state.counters["lines"] = static_cast<double>(documents[0].lineCount());
}

// One document of 50 MB, styled once and folded once; the times go into the summary.
void benchHuge(benchmark::State& state, Suite& suite) {
    CorpusFile file{
        "huge", kHugeLanguage, buildDocument(kSourceDir, kHugeLanguage, kHugeBytes), {}};
    HugeFigures& row = suite.huge;
    row.bytes = file.text.size();
    for (auto _ : state) {
        LexerPtr lexer = makeLexer(suite, file);
        BenchDocument document(file.text);
        const std::int64_t before = liveHeapBytes();
        resetHeapPeak();
        {
            IterationTimer timer(row.lex);
            lexWhole(*lexer, document);
        }
        row.peakPerByte =
            static_cast<double>(peakHeapBytes() - before) / static_cast<double>(row.bytes);
        IterationTimer timer(row.fold);
        lexer->Fold(0, lengthOf(document), 0, &document);
    }
}

void registerAll(Suite& suite, bool quick, bool huge) {
    const auto configure = [quick](benchmark::internal::Benchmark* bench) {
        bench->Unit(benchmark::kMillisecond);
        if (quick)
            bench->Iterations(1);
        return bench;
    };
    for (std::size_t index = 0; index < suite.corpus.size(); ++index) {
        const std::string& label = suite.corpus[index].label;
        configure(benchmark::RegisterBenchmark(
            (label + "/floor").c_str(),
            [&suite, index](benchmark::State& state) { benchFloor(state, suite, index); }));
        configure(benchmark::RegisterBenchmark(
            (label + "/lex").c_str(),
            [&suite, index](benchmark::State& state) { benchLex(state, suite, index); }));
        configure(benchmark::RegisterBenchmark(
            (label + "/lexChunked").c_str(),
            [&suite, index](benchmark::State& state) { benchLexChunked(state, suite, index); }));
        // The Lex before each Fold is not timed but takes its time: a fixed number of
        // iterations keeps the run short where a minimum time would multiply it.
        configure(benchmark::RegisterBenchmark(
                      (label + "/fold").c_str(),
                      [&suite, index](benchmark::State& state) { benchFold(state, suite, index); }))
            ->Iterations(quick ? 1 : kFoldIterations);
    }
    if (huge) {
        benchmark::RegisterBenchmark("huge-50MB/lexAndFold",
                                     [&suite](benchmark::State& state) { benchHuge(state, suite); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
}

// "1.07 ok" or "1.31 MISS" for a ratio against its target; "-" when either side is missing.
std::string ratioCell(double numerator, double denominator, double target) {
    if (numerator < 0 || denominator <= 0)
        return "-";
    const double ratio = numerator / denominator;
    char cell[32];
    std::snprintf(cell, sizeof cell, "%.3f %s", ratio, ratio <= target ? "ok" : "MISS");
    return cell;
}

std::string millisCell(double seconds) {
    if (seconds < 0)
        return "-";
    char cell[32];
    std::snprintf(cell, sizeof cell, "%.1f", seconds * 1e3);
    return cell;
}

std::string numberCell(double value, const char* format) {
    if (value < 0)
        return "-";
    char cell[32];
    std::snprintf(cell, sizeof cell, format, value);
    return cell;
}

bool missed(double numerator, double denominator, double target) {
    return numerator >= 0 && denominator > 0 && numerator / denominator > target;
}

void printSummary(const Suite& suite) {
    std::printf("\nSummary (times: least CPU time of one iteration, ms; memory: heap bytes per "
                "document byte)\n");
    std::printf("targets: lex/floor <= %.2f, lexChunked/lex <= %.2f, fold/floor <= %.2f\n\n",
                kLexTarget, kChunkedTarget, kFoldTarget);
    std::printf("%-12s %10s %6s %9s %9s %11s %11s %13s %11s %9s %9s %8s\n", "file", "bytes",
                "sites", "floor", "lex", "chunked", "lex/floor", "chunked/lex", "fold/floor",
                "peak/B", "kept/B", "chunks=");
    int misses = 0;
    for (const Figures& row : suite.figures) {
        std::printf("%-12s %10zu %6zu %9s %9s %11s %11s %13s %11s %9s %9s %8s\n", row.label.c_str(),
                    row.bytes, row.sites, millisCell(row.floor).c_str(),
                    millisCell(row.lex).c_str(), millisCell(row.chunked).c_str(),
                    ratioCell(row.lex, row.floor, kLexTarget).c_str(),
                    ratioCell(row.chunked, row.lex, kChunkedTarget).c_str(),
                    ratioCell(row.fold, row.floor, kFoldTarget).c_str(),
                    numberCell(row.peakPerByte, "%.1f").c_str(),
                    numberCell(row.keptPerByte, "%.1f").c_str(),
                    row.chunkedSame < 0 ? "-"
                    : row.chunkedSame   ? "yes"
                                        : "NO");
        misses += missed(row.lex, row.floor, kLexTarget) +
                  missed(row.chunked, row.lex, kChunkedTarget) +
                  missed(row.fold, row.floor, kFoldTarget) + (row.chunkedSame == 0);
    }
    if (suite.huge.lex >= 0) {
        std::printf("\n%-12s %10zu  lex %s ms, fold %s ms, peak/B %s\n", "huge-50MB",
                    suite.huge.bytes, millisCell(suite.huge.lex).c_str(),
                    millisCell(suite.huge.fold).c_str(),
                    numberCell(suite.huge.peakPerByte, "%.1f").c_str());
    }
    std::printf("\n%s\n", misses == 0 ? "all measured targets met"
                                      : (std::to_string(misses) + " target(s) missed").c_str());
}

// Takes the suite's own flags out of the argument list, leaving Google Benchmark's.
bool takeFlag(int& argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], flag) == 0) {
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            return true;
        }
    }
    return false;
}

} // namespace

} // namespace brindle::bench

int main(int argc, char** argv) {
    using namespace brindle::bench;
    // Before any runtime object exists: each block must go back to the allocator that made it.
    countTreeSitterAllocations();

    // --quick: every benchmark runs exactly one iteration (a smoke run that judges nothing).
    // --no-huge: leaves out the 50 MB document.
    const bool quick = takeFlag(argc, argv, "--quick");
    const bool huge = !takeFlag(argc, argv, "--no-huge");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    Suite suite;
    suite.corpus = buildCorpus(kSourceDir);
    for (const CorpusFile& file : suite.corpus)
        suite.figures.push_back({file.label, file.text.size()});
    registerAll(suite, quick, huge);
    benchmark::RunSpecifiedBenchmarks();
    printSummary(suite);
    benchmark::Shutdown();
    return 0;
}
