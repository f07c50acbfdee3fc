// Document states that outlive their lexer: the cache's bounds and look-ups, and lexers of the
// catalogue that take up the state a released lexer of the same document left.
#include "lexer/DocumentCache.h"
#include "catalog/GrammarCatalog.h"
#include "grammar/TreeRelease.h"
#include "lexer/LexerTestSupport.h"
#include "support/PackCatalogTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace brindle::test {
namespace {

class DocumentCacheTest : public PackCatalogTest<> {
protected:
    const Grammar* python() { return catalog->getGrammar("python"); }
    const Grammar* yaml() { return catalog->getGrammar("yaml"); }
    const Grammar* json() { return catalog->getGrammar("json"); }

    // Returns a state that has already processed its text, as the cache needs to match it. The
    // check is non-fatal because a fatal one cannot be used in a function that returns a value.
    std::unique_ptr<DocumentState> styled(const Grammar* grammar, const std::string& text) {
        auto state = std::make_unique<DocumentState>(grammar, catalog);
        EXPECT_TRUE(state->update(text));
        return state;
    }
};

// The number n is repeated on each line so that two texts have little in common at their ends:
// pythonText(1) and pythonText(2) share 6 bytes at the start and 17 at the end, out of 950. That
// keeps one from passing as an edited form of the other.
std::string pythonText(int n) {
    std::string text;
    for (int line = 0; line < 40; ++line)
        text += "value_" + std::to_string(n) + "_" + std::to_string(line) + " = [1, 'two']\n";
    return text;
}

TEST_F(DocumentCacheTest, FindsAStateByItsTextAndGivesItOutOnce) {
    DocumentCache cache;
    cache.put(styled(python(), pythonText(1)));
    cache.put(styled(python(), pythonText(2)));
    EXPECT_EQ(cache.size(), 2u);

    EXPECT_EQ(cache.take(json(), pythonText(1)), nullptr) << "another grammar's text";
    std::unique_ptr<DocumentState> found = cache.take(python(), pythonText(1));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->text(), pythonText(1));
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.take(python(), pythonText(1)), nullptr) << "a state has one owner";
}

TEST_F(DocumentCacheTest, AnEditedTextFindsTheStateItCameFromAndNothingElse) {
    DocumentCache cache;
    cache.put(styled(python(), pythonText(1)));
    std::string edited = pythonText(1);
    // The middle of the 950 bytes is offset 475, inside value_1_20, so the note splits that name
    // and adds a line.
    edited.insert(edited.size() / 2, "# a note\n");
    std::unique_ptr<DocumentState> found = cache.take(python(), edited);
    ASSERT_NE(found, nullptr);
    // The state found still holds the old text; this update brings it to the edited one, reusing
    // the earlier tree.
    ASSERT_TRUE(found->update(edited));
    EXPECT_TRUE(found->lastUpdate().incremental);
    EXPECT_EQ(found->styles(), styled(python(), edited)->styles());

    cache.put(std::move(found));
    EXPECT_EQ(cache.take(python(), "print('something else entirely')\n"), nullptr);
    // A failed look-up must leave the stored state where it was.
    EXPECT_EQ(cache.size(), 1u);
}

TEST_F(DocumentCacheTest, KeepsTheMostRecentlyReleasedWithinItsBounds) {
    // Five states go into three places, so 0 and 1 are dropped and 2, 3 and 4 stay.
    DocumentCache byCount(3, DocumentCache::kMaxBytes);
    for (int n = 0; n < 5; ++n)
        byCount.put(styled(python(), pythonText(n)));
    EXPECT_EQ(byCount.size(), 3u);
    EXPECT_EQ(byCount.take(python(), pythonText(1)), nullptr) << "the oldest went first";
    EXPECT_NE(byCount.take(python(), pythonText(4)), nullptr);

    const std::size_t one = styled(python(), pythonText(0))->approximateBytes();
    // The budget is two and a half states, so a third never fits, and the count limit of 8 is not
    // what stops it. The texts have equal lengths, which lets one measured state stand for the
    // others.
    DocumentCache byBytes(8, one * 2 + one / 2);
    for (int n = 0; n < 4; ++n)
        byBytes.put(styled(python(), pythonText(n)));
    EXPECT_EQ(byBytes.size(), 2u);
    EXPECT_LE(byBytes.bytes(), one * 2 + one / 2);

    DocumentCache tooSmall(8, one / 2);
    tooSmall.put(styled(python(), pythonText(0)));
    EXPECT_EQ(tooSmall.size(), 0u) << "a state above the whole budget is not kept";

    DocumentCache empty;
    empty.put(std::make_unique<DocumentState>(python(), catalog));
    EXPECT_EQ(empty.size(), 0u) << "a state that never styled a text is not kept";
}

// A long document left before its first parse was done (its tab opened, then another one at
// once): its state waits under the text it parses, and the lexer of its next visit goes on with
// that parse rather than starting one again.
TEST_F(DocumentCacheTest, KeepsAStateWhoseParseIsUnfinished) {
    std::string text;
    for (int n = 0; text.size() < (64u << 10); ++n)
        text += pythonText(n);
    DocumentCache cache;
    auto state = std::make_unique<DocumentState>(python(), catalog);
    ASSERT_EQ(state->advance(text, 1), DocumentState::Progress::pending);
    const DocumentState* kept = state.get();
    cache.put(std::move(state));
    ASSERT_EQ(cache.size(), 1u) << "a state with no results yet, but a parse under way";
    EXPECT_EQ(cache.take(json(), text), nullptr);

    std::unique_ptr<DocumentState> found = cache.take(python(), text);
    ASSERT_EQ(found.get(), kept);
    DocumentState::Progress progress;
    do
        progress = found->advance(text, 1);
    while (progress == DocumentState::Progress::pending);
    ASSERT_EQ(progress, DocumentState::Progress::ready);
    found->paintTo(static_cast<std::uint32_t>(text.size()), 0, UINT64_MAX);
    EXPECT_EQ(found->styles(), styled(python(), text)->styles());
}

// Going round the tabs in turn, as Ctrl+Tab does: each switch takes a state out and puts it
// back, and the one wanted next is always the one released longest ago. With the default
// bounds a user's few dozen small documents all stay.
TEST_F(DocumentCacheTest, KeepsEveryTabOfAUserGoingRoundTheirTabs) {
    DocumentCache cache;
    constexpr int kTabs = 24;
    for (int n = 0; n < kTabs; ++n)
        cache.put(styled(python(), pythonText(n)));
    for (int round = 0; round < 2; ++round) {
        for (int n = 0; n < kTabs; ++n) {
            std::unique_ptr<DocumentState> found = cache.take(python(), pythonText(n));
            ASSERT_NE(found, nullptr) << "tab " << n << " in round " << round;
            EXPECT_EQ(found->text(), pythonText(n));
            cache.put(std::move(found));
        }
    }
    EXPECT_EQ(cache.size(), static_cast<std::size_t>(kTabs));
}

Position lengthOf(const std::string& text) {
    return static_cast<Position>(text.size());
}

TEST_F(DocumentCacheTest, ANewLexerOfADocumentSeenBeforeTakesUpItsState) {
    const std::string text = pythonText(7);
    catalog->documentCache().clear();
    TreeSitterILexer* first = catalog->createLexer("treesitter.python");
    ASSERT_NE(first, nullptr);
    RecordingDocument document(text);
    first->Lex(0, lengthOf(text), 0, &document);
    // Only the address is compared later. It stays meaningful after the release because the cached
    // state keeps the tree alive.
    const TSTree* tree = first->syntaxTree();
    first->Release();
    EXPECT_EQ(catalog->documentCache().size(), 1u);

    // The tab comes back: a new lexer, the whole document styled again.
    TreeSitterILexer* second = catalog->createLexer("treesitter.python");
    RecordingDocument again(text);
    second->Lex(0, lengthOf(text), 0, &again);
    EXPECT_EQ(second->syntaxTree(), tree) << "no parse: the state was taken up";
    EXPECT_EQ(again.styles(), document.styles());
    // The second lexer now owns the state, so the cache no longer lists it.
    EXPECT_EQ(catalog->documentCache().size(), 0u);

    // Edited while its lexer was away: an incremental pass from the kept state.
    second->Release();
    std::string edited = text;
    // The three bytes at 20 are the closing quote, the bracket and the newline of the first line.
    // The replacement joins two lines and leaves the list open, while the length stays the same.
    edited.replace(20, 3, "'x'");
    TreeSitterILexer* third = catalog->createLexer("treesitter.python");
    RecordingDocument changed(edited);
    third->Lex(0, lengthOf(edited), 0, &changed);
    EXPECT_TRUE(third->documentState().lastUpdate().incremental);
    EXPECT_EQ(changed.styles(), styleWhole(python(), edited));
    third->Release();
}

TEST_F(DocumentCacheTest, LexersReleasedInAnyOrderKeepEachOthersStates) {
    catalog->documentCache().clear();
    const std::string a = pythonText(10);
    const std::string b = pythonText(11);
    // Each round takes both states out again at its end, so the second order also starts with an
    // empty cache.
    for (const bool aFirst : {true, false}) {
        TreeSitterILexer* lexerA = catalog->createLexer("treesitter.python");
        TreeSitterILexer* lexerB = catalog->createLexer("treesitter.python");
        RecordingDocument documentA(a);
        RecordingDocument documentB(b);
        lexerA->Lex(0, lengthOf(a), 0, &documentA);
        lexerB->Lex(0, lengthOf(b), 0, &documentB);
        (aFirst ? lexerA : lexerB)->Release();
        // The one still alive goes on with its own document.
        TreeSitterILexer* alive = aFirst ? lexerB : lexerA;
        const std::string& text = aFirst ? b : a;
        RecordingDocument same(text);
        alive->Lex(0, lengthOf(text), 0, &same);
        EXPECT_EQ(same.styles(), styleWhole(python(), text));
        alive->Release();
        // Both wait in the cache, each under its own text.
        for (const std::string* wanted : {&a, &b}) {
            std::unique_ptr<DocumentState> found = catalog->documentCache().take(python(), *wanted);
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->text(), *wanted);
            EXPECT_EQ(found->styles(), styleWhole(python(), *wanted));
        }
    }
}

// The bytes the process holds on the C library's heap, or 0 where it cannot tell (another
// allocator, as under a sanitizer).
std::size_t heapInUse() {
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#else
    return 0;
#endif
}

// The cache's budget holds by what its states really take from the heap, for documents whose
// trees are the densest of the pack (a node for every two bytes of a JSON array of numbers,
// YAML's many hidden nodes): what clearing the cache gives back is within the budget, and the
// cache's own figure is that amount.
TEST_F(DocumentCacheTest, HoldsItsBudgetByWhatDenseDocumentsReallyTake) {
    if (heapInUse() == 0)
        GTEST_SKIP() << "the heap's figures are not known here";
    std::string numbers = "[";
    while (numbers.size() < (256u << 10))
        numbers += "1,";
    numbers += "1]\n";
    std::string records;
    for (int n = 0; records.size() < (256u << 10); ++n)
        records += "- {id: " + std::to_string(n) + ", tags: [a, b, c], on: true}\n";
    const std::vector<std::pair<const Grammar*, std::string>> documents = {{json(), numbers},
                                                                           {yaml(), records}};
    constexpr std::size_t kBudget = std::size_t{48} << 20;
    for (const auto& [grammar, text] : documents) {
        ASSERT_NE(grammar, nullptr);
        SCOPED_TRACE(grammar->name);
        DocumentCache cache(8, kBudget);
        for (int copy = 0; copy < 4; ++copy)
            cache.put(styled(grammar, text + std::string(static_cast<std::size_t>(copy), ' ')));
        // The trees of states the cache let go are freed by the release thread: the heap's
        // figures are read once it is done.
        awaitAllTreeReleases();
        const std::size_t counted = cache.bytes();
        const std::size_t before = heapInUse();
        const std::size_t kept = cache.size();
        cache.clear();
        awaitAllTreeReleases();
        const std::size_t held = before - heapInUse();
        EXPECT_GE(kept, 1u);
        EXPECT_LE(held, kBudget) << kept << " states kept";
        // The figure is what the states hold (a little more: the heap may keep what is freed).
        EXPECT_GE(counted, held - held / 20) << kept << " states kept, " << held << " bytes";
        EXPECT_LE(counted, held + held / 10) << kept << " states kept, " << held << " bytes";
    }
}

TEST_F(DocumentCacheTest, ALexerReleasedAfterItsCatalogueEndsKeepsNothing) {
    // A separate catalogue is used because this one is destroyed during the test, and the other
    // tests still need the shared one.
    auto own = std::make_unique<GrammarCatalog>();
    own->discoverFromLibraryPath(widePath(kPluginPath));
    TreeSitterILexer* lexer = own->createLexer("treesitter.json");
    ASSERT_NE(lexer, nullptr);
    // Releasing after the catalogue has gone touches nothing of it (the grammar is never read
    // by Release).
    own.reset();
    lexer->Release();
}

} // namespace
} // namespace brindle::test
