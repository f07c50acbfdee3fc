// The benchmark suite. For each document of the corpus, in one process: the floor of a
// highlighting pass beside the lexer's whole-document Lex, its Lex in sixteen chunks and its
// Fold; then a summary of the ratios the lexer is held to and of its memory per document byte,
// and one 50 MB document styled and folded once.
//
// The machine may be shared, and its load changes from one second to the next. So each ratio
// is measured in pairs: every timed iteration of lex, lexChunked and fold runs its reference
// (the floor, or a whole Lex) right beside it, before or after in turns and untimed by the
// benchmark library, and the summary gives the median of the per-iteration ratios, which a
// change of load between iterations does not move.
#include "bench/AllocationCounter.h"
#include "bench/Corpus.h"
#include "bench/EditingBench.h"
#include "bench/Floor.h"
#include "bench/HostSessions.h"
#include "bench/Timing.h"
#include "catalog/GrammarCatalog.h"
#include "folder/LanguageNames.h"
#include "host/LexerHandle.h"
#include "lexer/TreeSitterILexer.h"
#include "lexer/passes/HighlightPass.h"
#include "lexer/passes/Injections.h"
#include "platform/Utf16Conversion.h"
#include "tests/support/InjectionHighlighting.h"
#include "tools/common/HostDocument.h"

#include <benchmark/benchmark.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brindle::bench {

namespace {

const std::filesystem::path kSourceDir = BRINDLE_SOURCE_DIR;
const std::filesystem::path kGrammarDir = BRINDLE_GRAMMAR_DIR;

constexpr int kChunks = 16;
constexpr int kDefaultIterations = 5;
constexpr std::size_t kHugeBytes = 50u << 20;
constexpr const char* kHugeLanguage = "python";

constexpr double kLexTarget = 1.15;
constexpr double kChunkedTarget = 1.20;
constexpr double kFoldTarget = 0.10;

using LexerPtr = LexerHandleOf<TreeSitterILexer>;
using tools::HostDocument;

// What the run measured for one corpus file. Times are seconds of the benchmark thread's CPU
// time for one operation; ratios are per iteration, against the reference run just before.
//   peakPerByte   the highest live heap of a lexer during a Lex on a fresh document and then on
//                 its twin, over the heap before, per document byte; negative until measured.
//   keptPerByte   what the lexer still holds after those two calls, per document byte.
//   chunkedSame   1 when styling in chunks gave the same styles as one whole-document Lex, 0
//                 when not, -1 when not checked.
//   sites         injection sites the floor parsed.
//   budgetShare   the largest share of its work budget that any run of a highlights query
//                 (the document's own or an injected language's) used in one pass over the
//                 document; negative until measured. A pass over budget would stop short.
struct Figures {
    std::string label;
    std::size_t bytes = 0;
    Samples floor, lex, chunked, fold;
    Samples lexPerFloor, chunkedPerLex, foldPerFloor;
    double peakPerByte = -1;
    double keptPerByte = -1;
    int chunkedSame = -1;
    std::size_t sites = 0;
    double budgetShare = -1;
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

Position lengthOf(const HostDocument& document) {
    return document.Length();
}

void lexWhole(TreeSitterILexer& lexer, HostDocument& document) {
    lexer.Lex(0, lengthOf(document), 0, &document);
}

void lexInChunks(TreeSitterILexer& lexer, HostDocument& document) {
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

std::optional<Floor> makeFloor(Suite& suite, const CorpusFile& file) {
    const Grammar* grammar = suite.grammars.getGrammar(file.language);
    if (grammar == nullptr)
        return std::nullopt;
    return std::optional<Floor>(std::in_place, *grammar, suite.grammars);
}

void setBytes(benchmark::State& state, const CorpusFile& file) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.text.size()));
}

void benchFloor(benchmark::State& state, Suite& suite, std::size_t index) {
    const CorpusFile& file = suite.corpus[index];
    Figures& row = suite.figures[index];
    std::optional<Floor> floor = makeFloor(suite, file);
    if (!floor) {
        state.SkipWithError("no grammar");
        return;
    }
    for (auto _ : state)
        row.floor.push_back(timed([&] { benchmark::DoNotOptimize(floor->run(file.text)); }));
    row.sites = floor->sitesSeen();
    setBytes(state, file);
}

// The lexer's heap during a Lex: a fresh lexer styles the document and then its twin. The
// grammars of injected languages are loaded before, by another lexer, since they stay with the
// catalogue and are not the lexer's.
void measureMemory(Suite& suite, const CorpusFile& file, Figures& row) {
    HostDocument first(file.text);
    HostDocument second(file.twin);
    {
        LexerPtr warm = makeLexer(suite, file);
        lexWhole(*warm, first);
    }
    // The warm lexer's state waits in the catalogue's cache: the measured lexer must not find it.
    suite.grammars.documentCache().clear();
    LexerPtr lexer = makeLexer(suite, file);
    const std::int64_t before = liveHeapBytes();
    resetHeapPeak();
    lexWhole(*lexer, first);
    lexWhole(*lexer, second);
    const auto bytes = static_cast<double>(file.text.size());
    row.peakPerByte = static_cast<double>(peakHeapBytes() - before) / bytes;
    row.keptPerByte = static_cast<double>(liveHeapBytes() - before) / bytes;
}

// One highlighting pass over the document made of the lexer's own steps (parse, the highlights
// query, the injection sites and their highlights queries), for what each run used of its
// work budget: the largest share, and 1 or more when a run went over budget.
double budgetShareOfPass(Suite& suite, const CorpusFile& file) {
    const Grammar* grammar = suite.grammars.getGrammar(file.language);
    if (grammar == nullptr || !grammar->highlightsQuery)
        return -1;
    ParserPtr parser(ts_parser_new());
    ts_parser_set_language(parser.get(), grammar->language);
    const auto length = static_cast<std::uint32_t>(file.text.size());
    const TreePtr tree(ts_parser_parse_string(parser.get(), nullptr, file.text.data(), length));
    if (!tree)
        return -1;
    const TSNode root = ts_tree_root_node(tree.get());
    const CaptureStyleMap styles;
    PreparedQueries queries;
    std::vector<HighlightSpan> spans;
    collectHighlights(queries.get(grammar->highlightsQuery.get(), styles), root, file.text.data(),
                      length, {}, spans);
    if (grammar->injectionsQuery) {
        InjectionsQuery injections(grammar->injectionsQuery.get());
        std::vector<InjectionSite> sites;
        collectInjections(injections, root, file.text, grammar->name, sites);
        highlightInjections(sites, file.text, suite.grammars, queries, styles, spans);
    }
    double share = 0;
    for (const auto& query : queries.all())
        share = std::max(share, query->figures.overBudget ? 1.0 : query->figures.peakShare);
    return share;
}

// Whether styling in chunks, on a fresh document and then on its twin, paints the same styles
// as whole-document passes of separate lexers.
bool chunkedMatchesWhole(Suite& suite, const CorpusFile& file) {
    LexerPtr whole = makeLexer(suite, file);
    LexerPtr chunked = makeLexer(suite, file);
    for (const std::string* text : {&file.text, &file.twin}) {
        HostDocument once(*text);
        HostDocument pieces(*text);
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
    std::optional<Floor> floor = makeFloor(suite, file);
    LexerPtr lexer = makeLexer(suite, file);
    if (!floor || !lexer) {
        state.SkipWithError("no grammar");
        return;
    }
    if (row.peakPerByte < 0)
        measureMemory(suite, file, row);
    if (row.budgetShare < 0)
        row.budgetShare = budgetShareOfPass(suite, file);
    HostDocument documents[2] = {HostDocument(file.text), HostDocument(file.twin)};
    std::size_t turn = 0;
    for (auto _ : state) {
        // Each call sees a text that differs from the one before, so no pass can be skipped.
        HostDocument& document = documents[turn % 2];
        row.lex.push_back(paired(
            state, turn / 2, row.lexPerFloor,
            [&] { benchmark::DoNotOptimize(floor->run(file.text)); }, [] {},
            [&] { lexWhole(*lexer, document); }));
        ++turn;
    }
    setBytes(state, file);
}

void benchLexChunked(benchmark::State& state, Suite& suite, std::size_t index) {
    const CorpusFile& file = suite.corpus[index];
    Figures& row = suite.figures[index];
    LexerPtr lexer = makeLexer(suite, file);
    if (!lexer) {
        state.SkipWithError("no grammar");
        return;
    }
    if (row.chunkedSame < 0)
        row.chunkedSame = chunkedMatchesWhole(suite, file) ? 1 : 0;
    HostDocument documents[2] = {HostDocument(file.text), HostDocument(file.twin)};
    // Every call sequence starts on the text the lexer did not style last.
    std::size_t next = 0;
    const auto changed = [&]() -> HostDocument& { return documents[next++ % 2]; };
    std::size_t turn = 0;
    for (auto _ : state) {
        // The reference is a whole Lex of one text; the work styles the other text, new to the
        // lexer, in sixteen parts while it stays unchanged, as an editor does while it scrolls
        // or styles in the background.
        row.chunked.push_back(paired(
            state, turn++, row.chunkedPerLex, [&] { lexWhole(*lexer, changed()); }, [] {},
            [&] { lexInChunks(*lexer, changed()); }));
    }
    setBytes(state, file);
}

void benchFold(benchmark::State& state, Suite& suite, std::size_t index) {
    const CorpusFile& file = suite.corpus[index];
    Figures& row = suite.figures[index];
    std::optional<Floor> floor = makeFloor(suite, file);
    LexerPtr lexer = makeLexer(suite, file);
    if (!floor || !lexer) {
        state.SkipWithError("no grammar");
        return;
    }
    HostDocument documents[2] = {HostDocument(file.text), HostDocument(file.twin)};
    std::size_t turn = 0;
    for (auto _ : state) {
        // Every Fold follows a Lex of a changed text, so it meets a tree it has not seen and
        // nothing it may have kept from an earlier call applies.
        HostDocument& document = documents[turn % 2];
        row.fold.push_back(paired(
            state, turn / 2, row.foldPerFloor,
            [&] { benchmark::DoNotOptimize(floor->run(file.text)); },
            [&] { lexWhole(*lexer, document); },
            [&] { lexer->Fold(0, lengthOf(document), 0, &document); }));
        ++turn;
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
        HostDocument document(file.text);
        const std::int64_t before = liveHeapBytes();
        resetHeapPeak();
        row.lex = timed([&] { lexWhole(*lexer, document); });
        row.peakPerByte =
            static_cast<double>(peakHeapBytes() - before) / static_cast<double>(row.bytes);
        row.fold = timed([&] { lexer->Fold(0, lengthOf(document), 0, &document); });
    }
}

void registerAll(Suite& suite, int iterations, bool huge) {
    using Function = void (*)(benchmark::State&, Suite&, std::size_t);
    static const std::pair<const char*, Function> kinds[] = {
        {"floor", benchFloor},
        {"lex", benchLex},
        {"lexChunked", benchLexChunked},
        {"fold", benchFold},
    };
    for (std::size_t index = 0; index < suite.corpus.size(); ++index) {
        for (const auto& [kind, function] : kinds) {
            // A fixed number of iterations: the untimed references would otherwise multiply
            // the run time that a minimum time asks for.
            benchmark::RegisterBenchmark(
                (suite.corpus[index].label + "/" + kind).c_str(),
                [&suite, index, function = function](benchmark::State& state) {
                    function(state, suite, index);
                })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(iterations);
        }
    }
    if (huge) {
        benchmark::RegisterBenchmark("huge-50MB/lexAndFold",
                                     [&suite](benchmark::State& state) { benchHuge(state, suite); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
}

std::string cell(std::optional<double> value, const char* format, double scale = 1) {
    if (!value)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, format, *value * scale);
    return text;
}

// "1.07 ok" or "1.31 MISS" for a ratio against its target, the bare ratio when the run judges
// nothing; "-" when not measured.
std::string ratioCell(std::optional<double> ratio, double target, bool judge) {
    if (!ratio)
        return "-";
    char text[32];
    if (judge)
        std::snprintf(text, sizeof text, "%.3f %s", *ratio, *ratio <= target ? "ok" : "MISS");
    else
        std::snprintf(text, sizeof text, "%.3f", *ratio);
    return text;
}

std::optional<double> known(double value) {
    return value < 0 ? std::nullopt : std::optional<double>(value);
}

int missed(std::optional<double> ratio, double target) {
    return ratio && *ratio > target ? 1 : 0;
}

// judge: whether the ratios are held against their targets. A smoke run of one iteration per
// benchmark measures too little to judge speed, so it shows the figures and says it judged none;
// a chunked lex that styles differently from the whole is a fault in any run.
void printSummary(const Suite& suite, bool judge) {
    std::printf("\nSummary: median over iterations of CPU times (ms) and of per-iteration ratios; "
                "memory in heap bytes per document byte; budget%%: the largest share of its work "
                "budget a highlights query's run used in one pass\n");
    if (judge)
        std::printf("targets: lex/floor <= %.2f, lexChunked/lex <= %.2f, fold/floor <= %.2f\n\n",
                    kLexTarget, kChunkedTarget, kFoldTarget);
    else
        std::printf("smoke run: one iteration per benchmark, no speed target judged\n\n");
    std::printf("%-12s %10s %6s %9s %9s %9s %8s %11s %13s %11s %8s %8s %7s %8s\n", "file", "bytes",
                "sites", "floor", "lex", "chunked", "fold", "lex/floor", "chunked/lex",
                "fold/floor", "peak/B", "kept/B", "chunks=", "budget%");
    int misses = 0;
    int differing = 0;
    for (const Figures& row : suite.figures) {
        const auto lexRatio = median(row.lexPerFloor);
        const auto chunkedRatio = median(row.chunkedPerLex);
        const auto foldRatio = median(row.foldPerFloor);
        std::printf("%-12s %10zu %6zu %9s %9s %9s %8s %11s %13s %11s %8s %8s %7s %8s\n",
                    row.label.c_str(), row.bytes, row.sites,
                    cell(median(row.floor), "%.1f", 1e3).c_str(),
                    cell(median(row.lex), "%.1f", 1e3).c_str(),
                    cell(median(row.chunked), "%.1f", 1e3).c_str(),
                    cell(median(row.fold), "%.1f", 1e3).c_str(),
                    ratioCell(lexRatio, kLexTarget, judge).c_str(),
                    ratioCell(chunkedRatio, kChunkedTarget, judge).c_str(),
                    ratioCell(foldRatio, kFoldTarget, judge).c_str(),
                    cell(known(row.peakPerByte), "%.1f").c_str(),
                    cell(known(row.keptPerByte), "%.1f").c_str(),
                    row.chunkedSame < 0 ? "-"
                    : row.chunkedSame   ? "yes"
                                        : "NO",
                    cell(known(row.budgetShare), "%.2f", 100).c_str());
        if (judge)
            misses += missed(lexRatio, kLexTarget) + missed(chunkedRatio, kChunkedTarget) +
                      missed(foldRatio, kFoldTarget);
        differing += row.chunkedSame == 0;
    }
    if (suite.huge.lex >= 0) {
        std::printf("\n%-12s %10zu  lex %s ms, fold %s ms, peak/B %s\n", "huge-50MB",
                    suite.huge.bytes, cell(suite.huge.lex, "%.1f", 1e3).c_str(),
                    cell(suite.huge.fold, "%.1f", 1e3).c_str(),
                    cell(suite.huge.peakPerByte, "%.1f").c_str());
    }
    std::printf("\n");
    if (differing > 0)
        std::printf("%d file(s) styled differently in chunks than whole\n", differing);
    if (!judge)
        std::printf("smoke run: no speed target judged\n");
    else if (misses == 0)
        std::printf("all measured targets met\n");
    else
        std::printf("%d target(s) missed\n", misses);
}

// Takes one of the suite's own flags out of the argument list, leaving Google Benchmark's.
// A flag given as "--name=value" yields its value; "--name" alone yields an empty value.
std::optional<std::string> takeFlag(int& argc, char** argv, const std::string& flag) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument != flag && argument.rfind(flag + "=", 0) != 0)
            continue;
        std::copy(argv + i + 1, argv + argc, argv + i);
        --argc;
        return argument.size() > flag.size() ? argument.substr(flag.size() + 1) : "";
    }
    return std::nullopt;
}

} // namespace

} // namespace brindle::bench

int main(int argc, char** argv) {
    using namespace brindle::bench;
    // Before any runtime object exists: each block must go back to the allocator that made it.
    countTreeSitterAllocations();
#if defined(__GLIBC__)
    // Freed memory stays with the process, as in an editor that has been running a while, so
    // that an operation's time does not depend on whether the one before it gave its pages back
    // to the system and it has to fault fresh ones in.
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif

    // --quick: every benchmark runs exactly one iteration (a smoke run that judges nothing).
    // --iterations=N: iterations of each benchmark otherwise (5 by default).
    // --no-huge: leaves out the 50 MB document.
    // --bursts=N: how often each typing scenario of the editor's view is typed and undone (3 by
    // default, 1 in a quick run, which also types into and opens only the 100 KB documents).
    // --big, or BRINDLE_BENCH_BIG=1 in the environment: also opens 10 MB and 50 MB documents.
    // --hostile: also opens the hostile documents (a lexer without bounds never returns from
    // the first).
    int iterations = kDefaultIterations;
    if (const auto value = takeFlag(argc, argv, "--iterations"))
        iterations = std::max(1, std::atoi(value->c_str()));
    const bool quick = takeFlag(argc, argv, "--quick").has_value();
    if (quick)
        iterations = 1;
    const bool huge = !takeFlag(argc, argv, "--no-huge");
    SessionOptions sessions;
    sessions.sizes = {100u << 10, 1u << 20};
    if (const auto value = takeFlag(argc, argv, "--bursts"))
        sessions.bursts = std::max(1, std::atoi(value->c_str()));
    const char* bigVariable = std::getenv("BRINDLE_BENCH_BIG");
    if (takeFlag(argc, argv, "--big") ||
        (bigVariable != nullptr && std::string(bigVariable) == "1"))
        sessions.bigSizes = {10u << 20, 50u << 20};
    sessions.hostile = takeFlag(argc, argv, "--hostile").has_value();
    if (quick) {
        sessions.sizes = {100u << 10};
        sessions.bursts = 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    Suite suite;
    suite.corpus = buildCorpus(kSourceDir);
    for (const CorpusFile& file : suite.corpus) {
        Figures& row = suite.figures.emplace_back();
        row.label = file.label;
        row.bytes = file.text.size();
    }
    registerAll(suite, iterations, huge);
    EditingSuite editing;
    registerEditing(editing, suite.grammars, iterations);
    SessionSuite host;
    registerSessions(host, suite.grammars, sessions);
    benchmark::RunSpecifiedBenchmarks();
    printSummary(suite, !quick);
    const int editingMisses = printEditingSummary(editing, !quick);
    if (!quick)
        std::printf("\n%s\n",
                    editingMisses == 0
                        ? "all editing targets met"
                        : (std::to_string(editingMisses) + " editing target(s) missed").c_str());
    const int hostMisses = printSessionSummary(host, !quick);
    std::printf(
        "\n%s\n",
        quick ? "smoke run: no target of the editor's view judged"
        : hostMisses == 0
            ? "all targets of the editor's view met"
            : (std::to_string(hostMisses) + " target(s) of the editor's view missed").c_str());
    benchmark::Shutdown();
    return 0;
}
