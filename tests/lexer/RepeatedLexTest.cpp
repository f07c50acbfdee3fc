// Repeated styling on one lexer: once the first few passes have sized the parser's and the
// lexer's working memory, the memory held between calls stays the same however often the
// document is styled, restyled in parts and folded.
#include "catalog/GrammarCatalog.h"
#include "grammar/LanguageNames.h"
#include "host/LexerHandle.h"
#include "lexer/TreeSitterILexer.h"
#include "support/RecordingDocument.h"
#include "support/TestPaths.h"
#include "support/TreeSitterAllocations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace brindle::test {
namespace {

using LexerPtr = LexerHandleOf<TreeSitterILexer>;

// The C library's allocator takes a few dozen passes to settle the free chunks it keeps for
// reuse (a parse alone moves its count of bytes in use by a few hundred from pass to pass), so
// the baseline is taken well after that.
constexpr int kWarmUpRounds = 100;
constexpr int kRounds = 1000;
// Heap growth tolerated over all rounds: less than one lost byte per Lex call. Any block lost
// or cached anew per call exceeds it many times over.
constexpr std::int64_t kHeapSlackBytes = 2048;

// Bytes of the process heap in use, where the C library tells; 0 elsewhere (and under the
// sanitizers, whose allocator LeakSanitizer checks instead). glibc counts the chunks its
// per-thread cache holds back as in use, and how many it holds drifts with the layout of the
// heap wherever short-lived objects grow by realloc (a parser made for each injection site):
// the figure is exact only with that cache off, as CTest runs the tests; elsewhere it is 0.
std::int64_t heapInUse() {
#if defined(__GLIBC__)
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables == nullptr || std::strstr(tunables, "glibc.malloc.tcache_count=0") == nullptr)
        return 0;
    return static_cast<std::int64_t>(mallinfo2().uordblks);
#else
    return 0;
#endif
}

// Documents that reach every step of a pass: local scopes, injections of several languages,
// predicates and folds.
struct Row {
    const char* language;
    const char* text;
};

const Row kRows[] = {
    {"javascript", R"js(/**
 * Adds the numbers of a list.
 * @param {number[]} values
 */
function total(values, start = 0) {
  let sum = start;
  for (const value of values) sum += value;
  return sum;
}
const pattern = /^[a-z]+\d{2,}$/i;
const style = css`.box { color: #123; margin: 0 4px; }`;
class Box { constructor(size) { this.size = size; } get area() { return this.size ** 2; } }
export default { total, pattern, style, Box };
)js"},
    {"html", R"html(<!DOCTYPE html>
<html>
<head>
  <style>body { font: 14px/1.4 sans-serif; } .note::after { content: "!"; }</style>
</head>
<body>
  <!-- a note and a counter -->
  <p class="note" id="n1">Count: <span>0</span></p>
  <script>
    let count = 10;
    document.getElementById('n1').addEventListener('click', () => { count += 1; });
  </script>
</body>
</html>
)html"},
    {"python", R"py(import re

WORD = re.compile(r"\w+")

class Counter:
    """Counts words."""

    def __init__(self, text: str) -> None:
        self.words = WORD.findall(text)

    def most(self, limit=3):
        seen = {}
        for word in self.words:
            seen[word] = seen.get(word, 0) + 1
        return sorted(seen.items(), key=lambda kv: -kv[1])[:limit]
)py"},
};

// The text with one digit changed: new to a lexer that has just styled the original.
std::string twinOf(std::string text) {
    const std::size_t digit = text.find_first_of("0123456789");
    text[digit] = text[digit] == '1' ? '2' : '1';
    return text;
}

TEST(RepeatedLex, HoldsNoMoreMemoryAfterAThousandRounds) {
    GrammarCatalog catalog;
    catalog.discoverFromLibraryPath(widePath(kPluginPath));

    for (const Row& row : kRows) {
        SCOPED_TRACE(row.language);
        LexerPtr lexer(catalog.createLexer(makeLexerName(row.language).c_str()));
        ASSERT_NE(lexer, nullptr);
        RecordingDocument documents[2] = {RecordingDocument(row.text),
                                          RecordingDocument(twinOf(row.text))};

        // One round: a whole pass on a changed text, the same text styled again in two parts,
        // then folded.
        const auto round = [&](int index) {
            RecordingDocument& document = documents[index % 2];
            const Position length = document.Length();
            lexer->Lex(0, length, 0, &document);
            lexer->Lex(0, length / 2, 0, &document);
            lexer->Lex(static_cast<PositionU>(length / 2), length - length / 2, 0, &document);
            lexer->Fold(0, length, 0, &document);
            document.clearCalls();
        };

        int index = 0;
        for (; index < kWarmUpRounds; ++index)
            round(index);
        const std::int64_t runtimeBlocks = liveTreeSitterAllocations();
        const std::int64_t heapBytes = heapInUse();
        // Ends on the same text as the warm-up, so the lexer holds the same tree.
        for (; index < kWarmUpRounds + kRounds; ++index)
            round(index);

        EXPECT_EQ(liveTreeSitterAllocations(), runtimeBlocks);
        EXPECT_LE(heapInUse() - heapBytes, kHeapSlackBytes);
    }
}

} // namespace
} // namespace brindle::test
