// The hostile documents are what they claim to be: well-formed for their grammar and as deep, as
// long or as wide as asked, so that a test that feeds them to a lexer meets the runtime's cost and
// not an error recovery of its own making.
#include "support/HostileDocuments.h"

#include "folder/PackLanguages.h"
#include "grammar/Grammar.h"
#include "lexer/LexerTestSupport.h"
#include "platform/Utf16Conversion.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace brindle::test {
namespace {

// The deepest node of the tree, counted in levels below the root.
std::size_t depthOf(TSNode root) {
    TreeCursor walk(root);
    TSTreeCursor* cursor = walk.get();
    std::size_t depth = 0, deepest = 0;
    for (;;) {
        // Walks the tree in preorder without recursion, so a very deep tree cannot exhaust the
        // call stack. On a leaf this call returns false and leaves the cursor in place, and the
        // search for a sibling takes over.
        if (ts_tree_cursor_goto_first_child(cursor)) {
            deepest = std::max(deepest, ++depth);
            continue;
        }
        // Climbs until some ancestor has a next sibling. A sibling is on the same level, so only
        // the climb lowers depth. Having no parent means the walk is back at its root, with every
        // node visited.
        while (!ts_tree_cursor_goto_next_sibling(cursor)) {
            if (!ts_tree_cursor_goto_parent(cursor))
                return deepest;
            --depth;
        }
    }
}

TEST(HostileDocuments, NestedBracketsParseCleanlyAndAsDeepAsAskedInEveryPackLanguage) {
    constexpr std::size_t kDepth = 300;
    for (const PackLanguage& pack : packLanguages()) {
        if (pack.injectionOnly)
            continue;
        SCOPED_TRACE(std::string(pack.name));
        const auto grammar = loadPackGrammar(platform::utf16FromUtf8(std::string(pack.name)));
        // A failed ASSERT leaves the whole test, so the languages after this one go unchecked; a
        // failed EXPECT lets the loop go on.
        ASSERT_NE(grammar, nullptr);
        const std::string text = hostile::nestedBrackets(pack.name, kDepth);
        const TreePtr tree = parse(*grammar, text);
        ASSERT_NE(tree, nullptr);
        const TSNode root = ts_tree_root_node(tree.get());
        EXPECT_FALSE(ts_node_has_error(root)) << text.substr(0, 80);
        // At least, not exactly: the nodes around and inside the brackets add levels. In JSON the
        // 300 arrays take levels 1 to 300 and the number inside them 301.
        EXPECT_GE(depthOf(root), kDepth);
    }
}

TEST(HostileDocuments, TheHostileQueryCompilesAsOneAlternationAndMatchesTheJsonDocument) {
    const auto grammar = loadPackGrammar(u"json");
    ASSERT_NE(grammar, nullptr);
    // Kinds and captures pair up anew for 40 alternatives (8 kinds by 5 captures), so 200 hold
    // each pair five times.
    const std::string source = hostile::hostileJsonQuery(200);
    uint32_t errorOffset = 0;
    TSQueryError error = TSQueryErrorNone;
    const QueryPtr query(ts_query_new(grammar->language, source.data(),
                                      static_cast<uint32_t>(source.size()), &errorOffset, &error));
    ASSERT_NE(query, nullptr) << "error " << error << " at " << errorOffset;
    // The outer square brackets make the alternatives one pattern; without them the count would be
    // 200.
    EXPECT_EQ(ts_query_pattern_count(query.get()), 1u);

    const std::string document = hostile::jsonDocument(4096);
    EXPECT_GE(document.size(), 4096u - 64);
    // The last object is written whole, so the text may overshoot by most of one object, which is
    // under 90 bytes here.
    EXPECT_LE(document.size(), 4096u + 128);
    const TreePtr tree = parse(*grammar, document);
    ASSERT_NE(tree, nullptr);
    EXPECT_FALSE(ts_node_has_error(ts_tree_root_node(tree.get())));
    QueryCursorPtr cursor(ts_query_cursor_new());
    ts_query_cursor_exec(cursor.get(), query.get(), ts_tree_root_node(tree.get()));
    TSQueryMatch match;
    EXPECT_TRUE(ts_query_cursor_next_match(cursor.get(), &match));
}

TEST(HostileDocuments, TheLongLinesAreOneLineThatParsesCleanly) {
    // longLine gives any name but c and javascript the Python form.
    for (const std::string language : {"c", "python", "javascript"}) {
        SCOPED_TRACE(language);
        const std::string line = hostile::longLine(language, 64u << 10);
        EXPECT_GE(line.size(), 64u << 10);
        // Together with the next check, this puts the only line break at the very end.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
        EXPECT_EQ(line.back(), '\n');
        const auto grammar = loadPackGrammar(platform::utf16FromUtf8(language));
        ASSERT_NE(grammar, nullptr);
        const TreePtr tree = parse(*grammar, line);
        ASSERT_NE(tree, nullptr);
        EXPECT_FALSE(ts_node_has_error(ts_tree_root_node(tree.get())));
    }
}

} // namespace
} // namespace brindle::test
