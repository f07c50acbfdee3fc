// The work budget of a highlights query's run: hostile patterns stop within it, at the same
// match on every run, and keep what they found; the span buffer stays within a few spans per
// byte; a lexer gives up a text whose query runs spend its allowance; and every pack query on
// every sample stays far inside.
#include "catalog/GrammarCatalog.h"
#include "folder/PackLanguages.h"
#include "host/PrivateCalls.h"
#include "host/StyleNames.h"
#include "lexer/DocumentState.h"
#include "lexer/LexerTestSupport.h"
#include "lexer/passes/HighlightPass.h"
#include "lexer/passes/Injections.h"
#include "support/InjectionHighlighting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace brindle::test {
namespace {

namespace fs = std::filesystem;

// A JSON array of n one-digit numbers: "[0, 1, 2, ...]".
std::string numbers(int n) {
    std::string text = "[";
    for (int i = 0; i < n; ++i)
        text += (i > 0 ? ", " : "") + std::to_string(i % 10);
    return text + "]";
}

// The query repeated `copies` times, each copy a pattern of its own.
std::string repeated(const std::string& pattern, int copies) {
    std::string query;
    for (int i = 0; i < copies; ++i)
        query += pattern + "\n";
    return query;
}

// One run of the grammar's highlights query over a tree of the text, through `query`.
struct QueryRun {
    bool ran;
    std::vector<HighlightSpan> spans;
};

QueryRun runOnce(PreparedQuery& query, const Grammar& grammar, const std::string& text,
                 SpanOrigin origin = {}) {
    const TreePtr tree = parse(grammar, text);
    QueryRun run{false, {}};
    run.ran = collectHighlights(query, ts_tree_root_node(tree.get()), text.data(),
                                static_cast<std::uint32_t>(text.size()), origin, run.spans);
    return run;
}

std::string painted(std::vector<HighlightSpan> spans, std::size_t length) {
    sortSpans(spans);
    std::string out(length, '\0');
    paintSpans(spans, 0, static_cast<std::uint32_t>(length), out.data());
    return out;
}

bool sameSpans(const std::vector<HighlightSpan>& a, const std::vector<HighlightSpan>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const HighlightSpan& x, const HighlightSpan& y) {
                          return x.start == y.start && x.end == y.end && x.style == y.style &&
                                 x.priority == y.priority && x.patternIndex == y.patternIndex;
                      });
}

// --- Hostile patterns ---------------------------------------------------------------------

// One pattern over every pair of numbers in an array: the matches grow with the square of the
// array, and the cursor's work with its cube (2 000 numbers took minutes). The run stops within
// its budget and keeps the matches of the first numbers; the work is counted, not timed, so
// every run over the same text stops at the same match.
TEST(HighlightBudget, APatternOverEveryPairOfSiblingsStopsAtTheSameMatchEveryTime) {
    const auto grammar =
        grammarWithHighlights(u"json", "(array (number) @number (number) @string)");
    ASSERT_TRUE(grammar);
    const CaptureStyleMap map;
    PreparedQuery query(grammar->highlightsQuery.get(), map);
    const std::string text = numbers(2000);

    const QueryRun first = runOnce(query, *grammar, text);
    ASSERT_TRUE(first.ran);
    EXPECT_TRUE(query.figures.overBudget);
    EXPECT_GT(query.figures.work, query.figures.budget);
    EXPECT_EQ(query.figures.budget, workBudget(static_cast<std::uint32_t>(text.size())));
    // The first number pairs with every later one; what was found before the stop is kept.
    const std::string styles = painted(first.spans, text.size());
    EXPECT_EQ(styles[1], SCE_TS_NUMBER);
    EXPECT_NE(styles.find(static_cast<char>(SCE_TS_STRING)), std::string::npos);

    const std::uint64_t work = query.figures.work;
    const QueryRun again = runOnce(query, *grammar, text);
    EXPECT_TRUE(query.figures.overBudget);
    EXPECT_EQ(query.figures.work, work);
    EXPECT_TRUE(sameSpans(again.spans, first.spans));

    // As the text of an injection site elsewhere: the same spans, at the site.
    const QueryRun site = runOnce(query, *grammar, text, SpanOrigin{1000, true});
    EXPECT_TRUE(query.figures.overBudget);
    ASSERT_EQ(site.spans.size(), first.spans.size());
    for (std::size_t i = 0; i < site.spans.size(); ++i) {
        EXPECT_EQ(site.spans[i].start, first.spans[i].start + 1000);
        EXPECT_EQ(site.spans[i].priority, kInjectedPriority);
        EXPECT_EQ(site.spans[i].patternIndex, first.spans[i].patternIndex);
    }

    // Another text runs afresh, and a short array completes: every pair is found.
    const std::string shortText = numbers(12);
    const QueryRun small = runOnce(query, *grammar, shortText);
    EXPECT_FALSE(query.figures.overBudget);
    EXPECT_EQ(small.spans.size(), 12u * 11u);
}

// Many patterns over every node: every node is captured once per pattern (2 000 patterns over
// 24 KB of JSON took 20 s and 334 MB). The run stops within its budget and the buffer keeps one
// span per captured range, however many patterns captured it.
TEST(HighlightBudget, ManyPatternsOverEveryNodeStopAndKeepOneSpanPerRange) {
    const auto grammar = grammarWithHighlights(u"json", repeated("(_) @number", 500));
    ASSERT_TRUE(grammar);
    const CaptureStyleMap map;
    PreparedQuery query(grammar->highlightsQuery.get(), map);
    std::string text = "[";
    while (text.size() < 6000)
        text += "{\"key\": [1, true, null, \"v\"]}, ";
    text += "0]";

    const QueryRun run = runOnce(query, *grammar, text);
    ASSERT_TRUE(run.ran);
    EXPECT_TRUE(query.figures.overBudget);
    std::set<std::uint64_t> ranges;
    for (const HighlightSpan& span : run.spans)
        ranges.insert(rangeKey(span.start, span.end));
    // Pruning runs when the buffer reaches twice the text plus 4096 spans, and keeps one span per
    // range; between prunings the buffer at most doubles.
    EXPECT_LE(run.spans.size(), 2 * (2 * text.size() + 4096));
    EXPECT_LT(ranges.size(), text.size());
    EXPECT_EQ(painted(run.spans, text.size())[1], SCE_TS_NUMBER);
}

// A pattern whose last node never comes keeps a match in progress for every number and
// delivers none: no count shows the cursor's work (2 000 numbers took minutes), and the run
// ends at its time limit, here set short, keeping nothing.
TEST(HighlightBudget, MatchesThatNeverFinishStopAtTheTimeLimit) {
    const auto grammar =
        grammarWithHighlights(u"json", "(array (number) @number (string) @string)");
    ASSERT_TRUE(grammar);
    const CaptureStyleMap map;
    PreparedQuery query(grammar->highlightsQuery.get(), map);
    query.timeLimit = std::chrono::milliseconds(20);
    const std::string text = numbers(2000);

    const QueryRun first = runOnce(query, *grammar, text);
    ASSERT_TRUE(first.ran);
    EXPECT_TRUE(query.figures.overBudget);
    EXPECT_LT(query.figures.work, query.figures.budget);
    EXPECT_TRUE(first.spans.empty());
}

// Pruning the spans of a range that a later one paints over leaves the painted result as the
// whole list gives it: the same styles as every match the cursor finds, painted in full.
TEST(HighlightBudget, PrunedSpansPaintAsTheWholeListDoes) {
    std::string source;
    const char* captures[] = {"@number", "@string", "@keyword", "@comment"};
    for (int i = 0; i < 80; ++i)
        source += std::string(i % 3 == 0 ? "(pair value: (_) " : "((_) ") + captures[i % 4] + ")\n";
    source += "(pair key: (_) @property)\n";
    const auto grammar = grammarWithHighlights(u"json", source);
    ASSERT_TRUE(grammar);
    const std::string text = R"({"a": [1, 2, {"b": "c", "d": [true, false, null]}], "e": 3.5})"
                             R"(, {"f": {"g": {"h": [4, 5, 6, 7, 8, 9]}}})";
    const std::string document = "[" + text + ", " + text + ", " + text + "]";

    // Every capture of every match, with no budget and no pruning.
    const TreePtr tree = parse(*grammar, document);
    const CaptureStyleMap map;
    PreparedQuery query(grammar->highlightsQuery.get(), map);
    std::vector<HighlightSpan> whole;
    const QueryCursorPtr cursor = newQueryCursor();
    ts_query_cursor_exec(cursor.get(), grammar->highlightsQuery.get(),
                         ts_tree_root_node(tree.get()));
    TSQueryMatch match;
    while (ts_query_cursor_next_match(cursor.get(), &match)) {
        for (std::uint16_t i = 0; i < match.capture_count; ++i) {
            const TSNode node = match.captures[i].node;
            if (ts_node_start_byte(node) < ts_node_end_byte(node))
                whole.push_back({ts_node_start_byte(node), ts_node_end_byte(node),
                                 query.styleOf(match.captures[i].index), match.pattern_index,
                                 match.pattern_index});
        }
    }
    ASSERT_GT(whole.size(), 2 * document.size() + 4096) << "too few spans to prune";

    const QueryRun run = runOnce(query, *grammar, document);
    EXPECT_FALSE(query.figures.overBudget);
    EXPECT_LT(run.spans.size(), whole.size());
    EXPECT_EQ(painted(run.spans, document.size()), painted(whole, document.size()));
}

// The time limit is one per text too: a run that reaches it leaves nothing of the time for the
// next run drawing on the same allowance, which stops at once; a new text has its time again.
TEST(HighlightBudget, TheTimeLimitIsOnePerText) {
    const auto grammar =
        grammarWithHighlights(u"json", "(array (number) @number (string) @string)");
    ASSERT_TRUE(grammar);
    const CaptureStyleMap map;
    QueryAllowance allowance;
    PreparedQuery query(grammar->highlightsQuery.get(), map, nullptr, &allowance);
    const std::string text = numbers(2000);
    allowance.start(static_cast<std::uint32_t>(text.size()), std::chrono::milliseconds(20));
    runOnce(query, *grammar, text);
    EXPECT_TRUE(query.figures.overBudget);
    EXPECT_TRUE(allowance.spent());
    EXPECT_TRUE(allowance.outOfTime());
    EXPECT_GE(allowance.used(), std::chrono::milliseconds(20));
    EXPECT_LT(allowance.work(), allowance.budget());

    const std::uint64_t total = allowance.total();
    runOnce(query, *grammar, text);
    EXPECT_TRUE(query.figures.overBudget);
    EXPECT_LE(allowance.total() - total, 100u) << "at most one report of the cursor's steps";

    allowance.start(12, std::chrono::milliseconds(20));
    const QueryRun small = runOnce(query, *grammar, numbers(3));
    EXPECT_FALSE(query.figures.overBudget);
    EXPECT_FALSE(allowance.spent());
    EXPECT_EQ(small.spans.size(), 0u);
}

// Every run over one text draws on the text's allowance: runs that each fit a budget of their
// own spend it together, and once it is spent every further run stops at once.
TEST(HighlightBudget, TheRunsOverOneTextShareItsAllowance) {
    const auto grammar = grammarWithHighlights(u"json", "(number) @number");
    ASSERT_TRUE(grammar);
    const CaptureStyleMap map;
    const std::string text = numbers(2000);
    // Alone, a run over the text uses a small part of its budget.
    PreparedQuery alone(grammar->highlightsQuery.get(), map);
    const QueryRun whole = runOnce(alone, *grammar, text);
    ASSERT_FALSE(alone.figures.overBudget);
    const std::uint64_t work = alone.figures.work;

    // An allowance of two and a half such runs.
    QueryAllowance allowance;
    PreparedQuery shared(grammar->highlightsQuery.get(), map, nullptr, &allowance);
    allowance.start(static_cast<std::uint32_t>((work * 5 / 2 - kBaseWork) / kWorkPerByte));
    for (int run = 0; run < 2; ++run) {
        runOnce(shared, *grammar, text);
        EXPECT_FALSE(shared.figures.overBudget);
        EXPECT_EQ(shared.figures.work, work) << "the same run, the same work";
        EXPECT_EQ(shared.figures.budget, allowance.budget());
    }
    const QueryRun third = runOnce(shared, *grammar, text);
    EXPECT_TRUE(shared.figures.overBudget);
    EXPECT_TRUE(allowance.spent());
    EXPECT_FALSE(allowance.outOfTime());
    EXPECT_LT(third.spans.size(), whole.spans.size());
    EXPECT_GT(third.spans.size(), 0u);
    const QueryRun after = runOnce(shared, *grammar, text);
    EXPECT_TRUE(shared.figures.overBudget);
    EXPECT_TRUE(after.spans.empty());
    EXPECT_LE(shared.figures.work, 100u);
    EXPECT_EQ(allowance.total(), allowance.work());

    // A new text: a new allowance.
    allowance.start(static_cast<std::uint32_t>(text.size()));
    runOnce(shared, *grammar, text);
    EXPECT_FALSE(shared.figures.overBudget);
    EXPECT_EQ(allowance.work(), work);
}

// A lexer gives up a text whose query runs spend its allowance, as a parse past its limit: the
// text shows in the default style, the lexer says why, and a later call for the same text
// queries nothing more. A text that changed by much is tried again.
TEST(HighlightBudget, TheLexerGivesUpATextWhoseQueriesSpendItsAllowance) {
    const auto grammar =
        grammarWithHighlights(u"json", "(array (number) @number (number) @string)");
    ASSERT_TRUE(grammar);
    const std::string text = numbers(2000);
    RecordingDocument document(text);
    LexerPtr lexer = makeLexer(grammar.get());
    lexer->Lex(0, static_cast<Position>(text.size()), 0, &document);
    EXPECT_EQ(document.styles(), std::string(text.size(), '\0'));
    const auto* why =
        static_cast<const char*>(lexer->PrivateCall(kPrivateCallPlainReason, nullptr));
    ASSERT_NE(why, nullptr);
    EXPECT_NE(std::string(why).find("queries were given up"), std::string::npos) << why;
    lexer->Lex(0, static_cast<Position>(text.size()), 0, &document);
    EXPECT_EQ(document.styles(), std::string(text.size(), '\0'));

    // Most of the array deleted: the short one left is styled.
    const std::string shortText = numbers(12);
    document.deleteText(0, document.Length());
    document.insertText(0, shortText);
    lexer->Lex(0, document.Length(), 0, &document);
    EXPECT_EQ(document.styles()[1], SCE_TS_NUMBER);
    EXPECT_EQ(lexer->PrivateCall(kPrivateCallPlainReason, nullptr), nullptr);
}

// --- The pack stays far inside ------------------------------------------------------------

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Sample {
    std::string language;
    fs::path path;
};

// The golden examples, the Windows host's samples, the benchmark's samples and the tools'
// samples, each with its language.
std::vector<Sample> packSamples() {
    std::vector<Sample> samples;
    for (const char* root : {"tests/examples", "tests/windows/samples"}) {
        for (const auto& folder : fs::directory_iterator(kSourceDir / root)) {
            if (!folder.is_directory())
                continue;
            for (const auto& file : fs::directory_iterator(folder.path())) {
                const std::string extension = file.path().extension().string();
                if (extension != ".golden" && extension != ".new")
                    samples.push_back({folder.path().filename().string(), file.path()});
            }
        }
    }
    for (const char* root : {"bench/samples", "tests/tools/samples"}) {
        for (const auto& file : fs::directory_iterator(kSourceDir / root)) {
            const std::string extension = file.path().extension().string();
            if (const PackLanguage* language =
                    extension.empty() ? nullptr : packLanguageForExtension(extension.substr(1)))
                samples.push_back({std::string(language->name), file.path()});
        }
    }
    std::sort(samples.begin(), samples.end(),
              [](const Sample& a, const Sample& b) { return a.path < b.path; });
    return samples;
}

// Every highlights query of the pack that a sample reaches (its own language's and those of
// the languages injected into it) uses under a tenth of its budget on every run.
TEST(HighlightBudget, EveryPackQueryOnEverySampleStaysFarInsideItsBudget) {
    GrammarCatalog catalog;
    catalog.discoverFromLibraryPath(widePath(kPluginPath));
    const CaptureStyleMap map;
    const std::vector<Sample> samples = packSamples();
    ASSERT_GE(samples.size(), 20u);
    double peak = 0;
    std::set<std::string> languagesSeen;
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.path.string());
        const Grammar* grammar = catalog.getGrammar(sample.language);
        ASSERT_NE(grammar, nullptr) << sample.language;
        const std::string text = readFile(sample.path);
        const TreePtr tree = parse(*grammar, text);
        const TSNode root = ts_tree_root_node(tree.get());
        PreparedQueries queries;
        std::vector<HighlightSpan> spans;
        ASSERT_TRUE(collectHighlights(queries.get(grammar->highlightsQuery.get(), map), root,
                                      text.data(), static_cast<std::uint32_t>(text.size()), {},
                                      spans));
        if (grammar->injectionsQuery) {
            InjectionsQuery injections(grammar->injectionsQuery.get());
            std::vector<InjectionSite> sites;
            collectInjections(injections, root, text, grammar->name, sites);
            highlightInjections(sites, text, catalog, queries, map, spans);
            for (const InjectionSite& site : sites)
                languagesSeen.emplace(site.language);
        }
        languagesSeen.insert(sample.language);
        for (const auto& query : queries.all()) {
            EXPECT_FALSE(query->figures.overBudget);
            EXPECT_LT(query->figures.peakShare, 0.1);
            peak = std::max(peak, query->figures.peakShare);
        }
    }
    // The injected-only languages of the pack are reached too.
    EXPECT_TRUE(languagesSeen.count("jsdoc"));
    EXPECT_TRUE(languagesSeen.count("regex"));
    RecordProperty("peakBudgetShare", std::to_string(peak));
    std::printf("largest share of a run's budget used by a pack query on a sample: %.4f\n", peak);
}

} // namespace
} // namespace brindle::test

namespace brindle::test {
namespace {

// All the query runs that bring a sample's results about (its pass, the paint of every byte, the
// folds of every line, its injected sites) draw on one allowance of its length, and use under a
// fifth of it (the most, some 5 units a byte): no sample of the pack comes near being given up.
TEST(HighlightBudget, EveryPackSampleStaysFarInsideItsTextsAllowance) {
    GrammarCatalog catalog;
    catalog.discoverFromLibraryPath(widePath(kPluginPath));
    double peak = 0;
    for (const Sample& sample : packSamples()) {
        SCOPED_TRACE(sample.path.string());
        const std::string text = readFile(sample.path);
        if (text.empty())
            continue;
        DocumentState state(catalog.getGrammar(sample.language), &catalog);
        ASSERT_TRUE(state.update(text));
        state.foldLevels();
        EXPECT_TRUE(state.gaveUp().empty()) << state.gaveUp();
        const QueryAllowance& work = state.queryWork();
        EXPECT_FALSE(work.spent());
        const double share = static_cast<double>(work.work()) / static_cast<double>(work.budget());
        EXPECT_LT(share, 0.2);
        peak = std::max(peak, share);
    }
    // Every pattern of the pack is under kPatternBytesPerStep long: each step of every query
    // counts one, as the work was counted before steps had weights.
    for (const PackLanguage& pack : packLanguages()) {
        const std::string language(pack.name);
        const Grammar* grammar = catalog.getGrammar(language);
        ASSERT_NE(grammar, nullptr) << language;
        for (const QueryPtr* query : {&grammar->highlightsQuery, &grammar->localsQuery,
                                      &grammar->injectionsQuery, &grammar->foldsQuery}) {
            if (*query) {
                EXPECT_EQ(stepWeight(query->get()), 1u) << language;
            }
        }
    }
    RecordProperty("peakAllowanceShare", std::to_string(peak));
    std::printf("largest share of a text's allowance used by a pack sample: %.4f\n", peak);
}

} // namespace
} // namespace brindle::test
