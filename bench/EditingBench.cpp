// The editing benchmarks: what a lexer costs while its document is being typed into, and when
// the document's tab comes back.
#include "bench/EditingBench.h"

#include "bench/AllocationCounter.h"
#include "bench/Corpus.h"
#include "bench/Floor.h"
#include "catalog/GrammarCatalog.h"
#include "folder/LanguageNames.h"
#include "host/LexerHandle.h"
#include "lexer/TreeSitterILexer.h"
#include "lexer/passes/ByteRange.h"
#include "tools/common/HostDocument.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

namespace brindle::bench {

namespace {

// Times a lexer on documents under edit and judges the times against those of a reference run
// beside it. registerEditing fills the suite with one row per language and size, then registers
// three benchmarks per row that hold references to it; they append their samples to the row while
// the benchmark library runs them, and printEditingSummary reads the rows afterwards. The suite
// and the catalog must therefore outlive the run. The benchmarks also share the catalog's document
// cache, which the memory and tab measurements clear before and after their work.
const std::filesystem::path kSourceDir = BRINDLE_SOURCE_DIR;

using LexerPtr = LexerHandleOf<TreeSitterILexer>;
using tools::HostDocument;

// The screen the editor styles after a keystroke: from the edited line's start, 60 lines on.
constexpr int kScreenLines = 60;
// Idle styling goes on in chunks of this many bytes.
constexpr std::size_t kIdleChunk = 32u << 10;

// Upper limits for the summary. All but the last are ratios to the paired reference: 0.02 for a
// tab switch allows 0.8 ms where a fresh pass takes 40 ms. The last is heap bytes per document
// byte.
constexpr double kKeystrokeMedianTarget = 2.0;
constexpr double kKeystrokeWorstTarget = 3.0;
constexpr double kTabTarget = 0.02;
constexpr double kIdleTarget = 0.10;
constexpr double kPeakTarget = 50.0;

// Five languages in two sizes make ten rows, labelled from "python-100KB" to "html-1MB".
const char* const kLanguages[] = {"python", "javascript", "c", "json", "html"};
constexpr std::size_t kSizes[] = {100u << 10, 1u << 20};

// A keystroke of the benchmark: the text before and after it, the editor's edit, and the
// screen the editor then styles.
struct Keystroke {
    // Both texts are copies, so views into them stay valid for as long as the Keystroke lives,
    // whatever becomes of the strings it was made from.
    std::string before;
    std::string after;
    TSInputEdit edit{};
    std::uint32_t screenStart = 0;
    std::uint32_t screenEnd = 0;
};

// Derives the edit by comparing the two texts, so the same function serves an insertion and, with
// the texts swapped, its deletion. The screen offsets are positions in the text after the edit,
// the one the lexer is then given.
Keystroke keystroke(const std::string& before, const std::string& after) {
    Keystroke made{before, after};
    const TextEdit edit = findEdit(before, after);
    made.edit = inputEditOf(edit, before, after);
    // The search runs backwards from the byte before the edit. For "ab\ncxd" with an edit at 4 it
    // starts at 3 and finds the break at 2, so the screen starts at 3; with no break before the
    // edit it starts at 0.
    const std::size_t lineStart = after.rfind('\n', edit.start == 0 ? 0 : edit.start - 1);
    made.screenStart =
        static_cast<std::uint32_t>(lineStart == std::string::npos ? 0 : lineStart + 1);
    std::size_t end = made.screenStart;
    for (int line = 0; line < kScreenLines && end < after.size(); ++line) {
        const std::size_t next = after.find('\n', end);
        // Steps past the line break, so the screen ends at the start of a line, or at the end of
        // the text when fewer lines are left.
        end = next == std::string::npos ? after.size() : next + 1;
    }
    made.screenEnd = static_cast<std::uint32_t>(end);
    return made;
}

// The text with one byte typed in the middle: after a letter or digit there, so that it
// continues a word, as typing mostly does.
std::string typedInto(const std::string& text) {
    // Moves forward until the byte before the position is a letter or digit. In "a + bc" it starts
    // at 3, passes the sign and the space, stops at 5 and gives "a + bxc".
    std::size_t at = text.size() / 2;
    while (at < text.size() && !std::isalnum(static_cast<unsigned char>(text[at - 1])))
        ++at;
    // No letter or digit up to the end: type in the exact middle after all.
    if (at >= text.size())
        at = text.size() / 2;
    std::string typed = text;
    typed.insert(at, 1, 'x');
    return typed;
}

// What one benchmark of a document works with.
struct Fixture {
    // Passed by value to each benchmark, but the row is a reference, so the samples land in the
    // suite's own row.
    EditingFigures& row;
    GrammarCatalog& grammars;
    const Grammar* grammar;
    std::string lexerName;
};

// Goes through the catalog, as opposed to freshLexer; the tab and memory measurements rely on this
// way to meet a document seen before.
LexerPtr cachedLexer(Fixture& fixture) {
    return LexerPtr(fixture.grammars.createLexer(fixture.lexerName.c_str()));
}

// A lexer that no cache serves: every text is new to it.
LexerPtr freshLexer(Fixture& fixture) {
    return LexerPtr(new TreeSitterILexer(fixture.grammar, &fixture.grammars));
}

void lexAndFold(TreeSitterILexer& lexer, HostDocument& document, std::uint32_t from,
                std::uint32_t to) {
    // The range is half open, from up to but not including to, while Lex and Fold take a start and
    // a length. The 0 is the style in force before the range.
    const auto length = static_cast<Position>(to - from);
    lexer.Lex(from, length, 0, &document);
    lexer.Fold(from, length, 0, &document);
}

void lexAndFoldWhole(TreeSitterILexer& lexer, HostDocument& document) {
    lexAndFold(lexer, document, 0, static_cast<std::uint32_t>(document.Length()));
}

// A lexer that never lets the styled end reach the document's end: the editor would go on
// calling, the benchmark gives up after this many calls.
constexpr int kMaxCalls = 100000;

// The start of the line of the editor's styled end, where its next request starts.
std::uint32_t styledLineStart(HostDocument& document) {
    return static_cast<std::uint32_t>(
        document.LineStart(document.LineFromPosition(document.styledEnd())));
}

// The editor's idle styling: chunks from the start of the styled end's line until the styled end
// is the document's end (a parse in slices, or a check against a fresh parse, holds it short
// for some calls).
void idleStyling(TreeSitterILexer& lexer, HostDocument& document) {
    const auto length = static_cast<std::uint32_t>(document.Length());
    for (int call = 0; call < kMaxCalls && document.styledEnd() < document.Length(); ++call) {
        const std::uint32_t at = styledLineStart(document);
        lexAndFold(lexer, document, at, std::min<std::uint32_t>(at + kIdleChunk, length));
    }
}

// The whole document asked for, as the editor does when it restyles a buffer, and then asked
// for from the styled end on until all of it is styled: a whole request on a long text is done
// in slices.
void styleWhole(TreeSitterILexer& lexer, HostDocument& document) {
    lexAndFoldWhole(lexer, document);
    const auto length = static_cast<std::uint32_t>(document.Length());
    for (int call = 0; call < kMaxCalls && document.styledEnd() < document.Length(); ++call)
        lexAndFold(lexer, document, styledLineStart(document), length);
}

// A fresh whole-document pass, the reference of idle styling and of a tab switch.
void freshPass(Fixture& fixture, HostDocument& document) {
    LexerPtr lexer = freshLexer(fixture);
    styleWhole(*lexer, document);
}

// The heap a document needs while it is typed into: its lexer styles it whole, takes a
// keystroke and its idle styling, the same byte deleted again, and a tab switch.
void measureMemory(Fixture& fixture, const Keystroke& typed, const Keystroke& erased) {
    HostDocument base(typed.before);
    HostDocument edited(typed.after);
    HostDocument again(erased.after);
    fixture.grammars.documentCache().clear();
    const std::int64_t before = liveHeapBytes();
    resetHeapPeak();
    {
        LexerPtr lexer = cachedLexer(fixture);
        styleWhole(*lexer, base);
        lexAndFold(*lexer, edited, typed.screenStart, typed.screenEnd);
        idleStyling(*lexer, edited);
        lexAndFold(*lexer, again, erased.screenStart, erased.screenEnd);
    }
    LexerPtr next = cachedLexer(fixture);
    styleWhole(*next, again);
    fixture.row.peakPerByte =
        static_cast<double>(peakHeapBytes() - before) / static_cast<double>(typed.before.size());
    next.reset();
    fixture.grammars.documentCache().clear();
}

void benchKeystroke(benchmark::State& state, Fixture fixture) {
    EditingFigures& row = fixture.row;
    const Keystroke typed = keystroke(row.text, typedInto(row.text));
    const Keystroke erased = keystroke(typed.after, typed.before);
    if (row.peakPerByte < 0)
        measureMemory(fixture, typed, erased);

    Floor floor(*fixture.grammar, fixture.grammars);
    floor.begin(row.text);
    LexerPtr lexer = cachedLexer(fixture);
    std::unique_ptr<HostDocument> document = std::make_unique<HostDocument>(row.text);
    styleWhole(*lexer, *document);
    std::size_t turn = 0;
    for (auto _ : state) {
        // Typed, then deleted again: each keystroke meets the text the one before left.
        const bool insert = turn % 2 == 0;
        const Keystroke& key = insert ? typed : erased;
        const double seconds = paired(
            state, turn / 2, insert ? row.insertRatio : row.eraseRatio,
            [&] {
                benchmark::DoNotOptimize(
                    floor.keystroke(key.after, key.edit, key.screenStart, key.screenEnd));
            },
            [&] {
                // The idle styling after the keystroke before, so that this one meets its text
                // styled to the end, as it would be after a pause in the typing.
                idleStyling(*lexer, *document);
                document = std::make_unique<HostDocument>(key.after);
            },
            [&] { lexAndFold(*lexer, *document, key.screenStart, key.screenEnd); },
            insert ? &row.insertFloor : &row.eraseFloor);
        (insert ? row.insert : row.erase).push_back(seconds);
        ++turn;
    }
}

void benchIdle(benchmark::State& state, Fixture fixture) {
    EditingFigures& row = fixture.row;
    const Keystroke typed = keystroke(row.text, typedInto(row.text));
    const Keystroke erased = keystroke(typed.after, typed.before);
    LexerPtr lexer = cachedLexer(fixture);
    HostDocument base(row.text);
    HostDocument reference(row.text);
    styleWhole(*lexer, base);
    std::unique_ptr<HostDocument> document;
    std::size_t turn = 0;
    for (auto _ : state) {
        const Keystroke& key = turn % 2 == 0 ? typed : erased;
        // The keystroke and its screen go first, untimed; then the rest of the document.
        row.idle.push_back(paired(
            state, turn, row.idleRatio, [&] { freshPass(fixture, reference); },
            [&] {
                document = std::make_unique<HostDocument>(key.after);
                lexAndFold(*lexer, *document, key.screenStart, key.screenEnd);
            },
            [&] { idleStyling(*lexer, *document); }, &row.idleFresh));
        ++turn;
    }
}

void benchTabSwitch(benchmark::State& state, Fixture fixture) {
    EditingFigures& row = fixture.row;
    HostDocument document(row.text);
    HostDocument reference(row.text);
    fixture.grammars.documentCache().clear();
    LexerPtr lexer = cachedLexer(fixture);
    styleWhole(*lexer, document);
    std::size_t turn = 0;
    for (auto _ : state) {
        // The editor releases the document's lexer and makes a new one, which styles and folds
        // the whole document.
        row.tabSwitch.push_back(paired(
            state, turn++, row.tabRatio, [&] { freshPass(fixture, reference); },
            [&] { lexer.reset(); },
            [&] {
                lexer = cachedLexer(fixture);
                styleWhole(*lexer, document);
            },
            &row.tabFresh));
    }
    lexer.reset();
    fixture.grammars.documentCache().clear();
}

std::string sizeLabel(std::size_t bytes) {
    // The shift drops fractions: 102400 gives "100KB", 1048576 gives "1MB".
    return bytes >= (1u << 20) ? std::to_string(bytes >> 20) + "MB"
                               : std::to_string(bytes >> 10) + "KB";
}

std::string milliseconds(std::optional<double> seconds) {
    // No samples, as when the benchmark was not run or was skipped, show as a dash; 0.00213
    // seconds show as "2.13".
    if (!seconds)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", *seconds * 1e3);
    return text;
}

// Formats a ratio and counts it in misses when it is over the target and judging is on. With a
// target of 2, a ratio of 2.4 gives "2.400 MISS" when judged and "2.400" when not; exactly 2 is
// ok. A missing ratio gives a dash and is no miss.
std::string judged(std::optional<double> ratio, double target, bool judge, int& misses) {
    if (!ratio)
        return "-";
    const bool ok = *ratio <= target;
    if (judge && !ok)
        ++misses;
    char text[32];
    std::snprintf(text, sizeof text, "%.3f%s", *ratio, !judge ? "" : ok ? " ok" : " MISS");
    return text;
}

std::optional<double> ratioOf(std::optional<double> a, std::optional<double> b) {
    // A zero divisor gives no ratio, so the summary shows a dash instead of infinity.
    if (!a || !b || *b <= 0)
        return std::nullopt;
    return *a / *b;
}

} // namespace

void registerEditing(EditingSuite& suite, GrammarCatalog& grammars, int iterations) {
    for (const char* language : kLanguages) {
        for (const std::size_t size : kSizes) {
            // This reference holds until the next emplace_back, which may move the rows. That is
            // why the benchmarks are registered in a second loop, once all rows exist; adding rows
            // to the suite later would leave them with dangling references.
            EditingFigures& row = suite.figures.emplace_back();
            row.language = language;
            row.label = std::string(language) + "-" + sizeLabel(size);
            row.text = buildDocument(kSourceDir, language, size);
            row.bytes = row.text.size();
        }
    }
    using Function = void (*)(benchmark::State&, Fixture);
    static const std::pair<const char*, Function> kinds[] = {
        {"keystroke", benchKeystroke},
        {"idle", benchIdle},
        {"tabSwitch", benchTabSwitch},
    };
    for (EditingFigures& row : suite.figures) {
        // With 10 iterations asked for, the keystroke benchmark runs 40, which are 20 insertions
        // and 20 deletions; the other two run 10.
        for (const auto& [kind, function] : kinds) {
            // A keystroke and its deletion make one pair of iterations.
            const int count = function == benchKeystroke ? iterations * 4 : iterations;
            benchmark::RegisterBenchmark(
                (row.label + "/" + kind).c_str(),
                [&row, &grammars, function = function](benchmark::State& state) {
                    // The grammar is looked up when the benchmark runs, not when it is registered.
                    // A missing grammar or an empty document skips the benchmark with an error,
                    // and its columns stay dashes.
                    const Grammar* grammar = grammars.getGrammar(row.language);
                    if (grammar == nullptr || row.text.empty()) {
                        state.SkipWithError("no grammar");
                        return;
                    }
                    function(state, Fixture{row, grammars, grammar, makeLexerName(row.language)});
                })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(count);
        }
    }
}

int printEditingSummary(const EditingSuite& suite, bool judge) {
    std::printf("\nEditing: keystroke = Lex from the edited line's start to %d lines on and Fold "
                "of it (median / worst ms), floor = the incremental floor of the same keystroke; "
                "idle = the rest in %zu KB chunks from the styled end after it, tab = a new "
                "lexer's whole Lex and Fold of a document seen before, both until all of it is "
                "styled and against a fresh pass (a new lexer's, likewise until all is styled)\n",
                kScreenLines, kIdleChunk >> 10);
    std::printf("targets: keystroke/floor median <= %.0f, worst <= %.0f; idle/fresh <= %.2f; "
                "tab/fresh <= %.2f; peak/B <= %.0f\n\n",
                kKeystrokeMedianTarget, kKeystrokeWorstTarget, kIdleTarget, kTabTarget,
                kPeakTarget);
    std::printf("%-16s %8s %15s %15s %12s %12s %15s %15s %12s %12s %9s %12s %12s %8s\n", "file",
                "bytes", "insert", "insert floor", "ins median", "ins worst", "delete",
                "delete floor", "del median", "del worst", "fresh", "idle/fresh", "tab/fresh",
                "peak/B");
    int misses = 0;
    for (const EditingFigures& row : suite.figures) {
        const auto pair = [](const Samples& samples) {
            return milliseconds(median(samples)) + " / " + milliseconds(worst(samples));
        };
        const std::string insertMedian =
            judged(median(row.insertRatio), kKeystrokeMedianTarget, judge, misses);
        const std::string insertWorst = judged(ratioOf(worst(row.insert), worst(row.insertFloor)),
                                               kKeystrokeWorstTarget, judge, misses);
        const std::string eraseMedian =
            judged(median(row.eraseRatio), kKeystrokeMedianTarget, judge, misses);
        const std::string eraseWorst = judged(ratioOf(worst(row.erase), worst(row.eraseFloor)),
                                              kKeystrokeWorstTarget, judge, misses);
        const std::string idle = judged(median(row.idleRatio), kIdleTarget, judge, misses);
        const std::string tab = judged(median(row.tabRatio), kTabTarget, judge, misses);
        const std::string peak =
            judged(row.peakPerByte < 0 ? std::nullopt : std::optional(row.peakPerByte), kPeakTarget,
                   judge, misses);
        std::printf("%-16s %8zu %15s %15s %12s %12s %15s %15s %12s %12s %9s %12s %12s %8s\n",
                    row.label.c_str(), row.bytes, pair(row.insert).c_str(),
                    pair(row.insertFloor).c_str(), insertMedian.c_str(), insertWorst.c_str(),
                    pair(row.erase).c_str(), pair(row.eraseFloor).c_str(), eraseMedian.c_str(),
                    eraseWorst.c_str(), milliseconds(median(row.idleFresh)).c_str(), idle.c_str(),
                    tab.c_str(), peak.c_str());
    }
    return misses;
}

} // namespace brindle::bench
