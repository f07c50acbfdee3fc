// One lexer, reused over a stream of edited texts and random ranges, against a plain reading of
// the passes: a fresh parse every time, every capture name looked up anew, every expression
// compiled anew, local scopes searched plainly, the fold rule read plainly. Calls on the document,
// styles and levels must agree.
#include "lexer/FoldReference.h"
#include "lexer/LexerTestSupport.h"
#include "lexer/passes/CaptureStyleMap.h"
#include "lexer/passes/Folding.h"
#include "lexer/passes/HighlightSpan.h"
#include "lexer/passes/Locals.h"
#include "lexer/passes/LocalsPlainSearch.h"
#include "lexer/passes/Predicates.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace brindle::test {
namespace {

// Opened in binary so that line ends reach the parser unchanged and byte offsets match the file. A
// path that cannot be opened gives an empty string, not an error.
std::string readWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The styles of [startPos, endPos) as a fresh pass paints them; nullopt when the pass writes
// nothing. `tree` receives the new tree.
std::optional<std::string> referenceStyles(const Grammar& grammar, const std::string& text,
                                           std::uint64_t startPos, std::uint64_t endPos,
                                           TreePtr& tree) {
    ParserPtr parser(ts_parser_new());
    ts_parser_set_language(parser.get(), grammar.language);
    // The null argument is the old tree: the text is parsed from nothing, so no earlier round can
    // influence the result. The reset frees the caller's previous tree, and the new one outlives
    // this call because the caller reads folds from it.
    tree.reset(ts_parser_parse_string(parser.get(), nullptr, text.data(),
                                      static_cast<std::uint32_t>(text.size())));
    if (!tree)
        return std::nullopt;
    const CaptureStyleMap map;
    const std::string_view whole(text);
    Locals locals;
    if (grammar.localsQuery) {
        std::vector<LocalCapture> captures;
        gatherLocalCaptures(LocalsQuery(grammar.localsQuery.get()), ts_tree_root_node(tree.get()),
                            captures);
        // Without a locals query this is skipped and the locals stay empty, yet the steps below
        // still run on them.
        locals = buildLocalsPlainly(captures, whole);
    }
    // Which nodes are locals, for `#is-not? local`: nothing is without a locals query.
    const LocalNodes localNodes = findLocalNodes(locals);
    const TSQuery* query = grammar.highlightsQuery.get();
    QueryCursorPtr cursor(ts_query_cursor_new());
    // No byte range is set on the cursor: matches come from the whole text and are cut to the
    // asked range only when painted. A lexer that loses a match by querying a smaller range
    // therefore shows up as a difference.
    ts_query_cursor_exec(cursor.get(), query, ts_tree_root_node(tree.get()));
    std::vector<HighlightSpan> spans;
    TSQueryMatch match;
    while (ts_query_cursor_next_match(cursor.get(), &match)) {
        // The runtime hands out matches without testing their text predicates, so they are tested
        // here. A match that fails adds none of its captures.
        if (!evaluatePredicates(query, match, text.data(), static_cast<std::uint32_t>(text.size()),
                                &localNodes))
            continue;
        for (std::uint16_t i = 0; i < match.capture_count; ++i) {
            std::uint32_t length = 0;
            const char* name =
                ts_query_capture_name_for_id(query, match.captures[i].index, &length);
            const std::uint32_t start = ts_node_start_byte(match.captures[i].node);
            const std::uint32_t end = start + (ts_node_end_byte(match.captures[i].node) - start);
            // An empty node, such as a token the parser supplied for missing input, covers no
            // bytes and has nothing to paint.
            if (start < end)
                spans.push_back({start, end, map.styleFor({name, length}), match.pattern_index,
                                 match.pattern_index});
        }
    }
    resolveLocalsPlainly(locals, spans);
    // Later spans overwrite earlier ones, so this order decides the style of each byte. With spans
    // 0-10 and 4-6, the second is painted last and keeps bytes 4 and 5. At equal starts the higher
    // priority wins, and the stable sort leaves full ties in match order.
    std::stable_sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) {
        return a.start != b.start ? a.start < b.start : a.priority < b.priority;
    });
    // One style byte per text byte, zero where no span paints. The caller must pass startPos no
    // greater than endPos, as the unsigned difference would wrap.
    std::string out(endPos - startPos, '\0');
    for (const HighlightSpan& span : spans) {
        // Clips the span to the range: for range 10-20, a span 5-12 gives from 10 and to 12, which
        // fills out[0] and out[1]. A span wholly outside gives from at or past to, and the loop
        // does nothing.
        const std::uint64_t from = std::max<std::uint64_t>(span.start, startPos);
        const std::uint64_t to = std::min<std::uint64_t>(span.end, endPos);
        for (std::uint64_t p = from; p < to; ++p)
            out[p - startPos] = static_cast<char>(span.style);
    }
    return out;
}

// Makes zero to two edits, each erasing one to eight bytes, inserting one or replacing one.
// Brackets, quotes, comment signs and line breaks are in the alphabet because one of them can
// change the parse far beyond the edit.
std::string mutate(std::string text, std::mt19937& random) {
    const std::string alphabet = "{}[]()\n\r\t \"'#/*,;:=<>-+xyz0123\\";
    const int edits = static_cast<int>(random() % 3);
    // An erase can empty the text, and the modulo by its size would then divide by zero, so the
    // loop stops there.
    for (int e = 0; e < edits && !text.empty(); ++e) {
        const std::size_t at = random() % text.size();
        switch (random() % 3) {
        case 0:
            text.erase(at, 1 + random() % 8);
            break;
        case 1:
            text.insert(at, 1, alphabet[random() % alphabet.size()]);
            break;
        default:
            text[at] = alphabet[random() % alphabet.size()];
        }
    }
    return text;
}

TEST(ReferencePassTest, AReusedLexerAgreesWithFreshPlainPasses) {
    const std::vector<std::pair<std::u16string, std::string>> samples = {
        {u"python", "python/inventory.py"},
        {u"c", "c/ring.c"},
        {u"json", "json/package.json"},
        {u"rust", "rust/shapes.rs"},
        {u"css", "css/theme.css"},
        {u"yaml", ""},
        {u"javascript", "javascript/events.js"},
        {u"html", "html/page.html"},
        {u"lua", "lua/queue.lua"}};
    // One generator serves all languages in turn, so a seed repeats a run only while the samples
    // and the order of draws stay the same.
    std::mt19937 random(
        static_cast<unsigned>(std::getenv("SEED") ? std::atoi(std::getenv("SEED")) : 12345));
    for (const auto& [language, file] : samples) {
        const auto grammar = loadPackGrammar(language);
        ASSERT_TRUE(grammar);
        std::string text = file.empty() ? std::string("a:\n  - b\n  - c: d\n    e: |\n      x\n")
                                        : readWhole(kSourceDir / "tests" / "examples" / file);
        // Made once per language, outside the rounds, so whatever it keeps from one text is still
        // there when the next arrives.
        const LexerPtr lexer = makeLexer(grammar.get());
        TreePtr referenceTree;
        for (int round = 0; round < 150; ++round) {
            // Half the rounds restyle the same text, as the editor does while it scrolls.
            if (round % 2 == 1)
                text = mutate(text, random);
            // Edits accumulate over the rounds and may eat the text away. This keeps it non-empty,
            // with a bracket pair across two lines.
            if (text.size() < 4)
                text += "x = [1,\n 2]\n";
            RecordingDocument document(text);
            const std::uint64_t length = text.size();
            // The start may equal the length, which asks for an empty range at the end of the
            // text.
            const std::uint64_t start = length ? random() % (length + 1) : 0;
            const std::int64_t span = static_cast<std::int64_t>(random() % (length + 40));
            lexer->Lex(start, span, 0, &document);
            // The lexer gets the span unclipped, and only the comparison is clipped: with length
            // 100, start 90 and span 60, it is asked for 60 bytes and ten styles are compared.
            const std::uint64_t end = std::min<std::uint64_t>(start + span, length);
            const auto expected =
                length ? referenceStyles(*grammar, text, start, end, referenceTree) : std::nullopt;
            ASSERT_TRUE(expected) << "round " << round;
            std::string got = document.styles().substr(start, end - start);
            ASSERT_EQ(styleCodes(got), styleCodes(*expected))
                << "round " << round << " range " << start << "+" << span;

            document.clearCalls();
            const std::uint64_t foldStart = length ? random() % (length + 1) : 0;
            const std::int64_t foldSpan = static_cast<std::int64_t>(random() % (length + 40));
            // The fold range is drawn apart from the styled one, so folding may be asked for lines
            // that this document has had no styles for.
            lexer->Fold(foldStart, foldSpan, 0, &document);
            const std::uint64_t foldEnd = std::min<std::uint64_t>(foldStart + foldSpan, length);
            const std::int64_t first = document.LineFromPosition(static_cast<Position>(foldStart));
            const std::int64_t last = document.LineFromPosition(static_cast<Position>(foldEnd));
            ReferenceFolds folds(text);
            // Needs the tree that referenceStyles stored for this round's text, so it must come
            // after that call.
            folds.add({ts_tree_root_node(referenceTree.get()), 0, grammar->foldsQuery.get()});
            const std::vector<int> levels = folds.levels();
            // The reference gives levels for the whole text, but only the lines from the range's
            // first to its last, both included, are compared.
            for (std::int64_t line = first; line <= last; ++line)
                ASSERT_EQ(document.levels()[static_cast<std::size_t>(line)],
                          levels[static_cast<std::size_t>(line)])
                    << "round " << round << " line " << line;
        }
    }
}

} // namespace
} // namespace brindle::test
