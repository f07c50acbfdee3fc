// What the runtime holds for one owner, counted by the allocator; frees that wait (a tree freed
// while they are deferred stays counted until its blocks are released, a share at a time); and
// trees freed by the release thread, counted to their owner's account until they are gone.
#include "grammar/RuntimeBytes.h"
#include "grammar/TreeRelease.h"
#include "lexer/LexerTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace brindle::test {
namespace {

std::string jsonArray(int items) {
    std::string text = "[";
    for (int i = 0; i < items; ++i)
        text += (i ? ", " : "") + std::to_string(i);
    return text + "]";
}

TEST(RuntimeBytes, DeferredFreesWaitCountedUntilReleased) {
    const auto json = loadPackGrammar(u"json");
    ASSERT_TRUE(json);
    const std::string text = jsonArray(2000);
    RuntimeBytes account;
    const RuntimeBytesScope counting(account);
    ParserPtr parser(ts_parser_new());
    ASSERT_TRUE(ts_parser_set_language(parser.get(), json->language));
    const auto parseText = [&] {
        return TreePtr(ts_parser_parse_string(parser.get(), nullptr, text.data(),
                                              static_cast<std::uint32_t>(text.size())));
    };
    // The parser keeps some blocks of its own after a parse: they are part of the baseline.
    TreePtr tree = parseText();
    tree.reset();
    const std::size_t baseline = account.held();
    tree = parseText();
    ASSERT_TRUE(tree);
    const std::size_t withTree = account.held();
    ASSERT_GT(withTree, baseline + text.size());
    {
        const DeferredFrees deferring(account);
        tree.reset();
    }
    // Freed by the runtime, but not yet given back: still counted.
    const std::size_t waiting = account.deferredBlocks();
    ASSERT_GT(waiting, 2u);
    const std::size_t beforeRelease = account.held();
    EXPECT_GE(beforeRelease, withTree);
    EXPECT_TRUE(account.releaseDeferred(1));
    EXPECT_EQ(account.deferredBlocks(), waiting - 1);
    EXPECT_LT(account.held(), beforeRelease);
    EXPECT_FALSE(account.releaseDeferred(SIZE_MAX));
    EXPECT_EQ(account.deferredBlocks(), 0u);
    EXPECT_EQ(account.held(), baseline);
    // Outside a DeferredFrees frees are at once again.
    tree = parseText();
    tree.reset();
    EXPECT_EQ(account.deferredBlocks(), 0u);
    EXPECT_EQ(account.held(), baseline);
}

// Only frees counted to the deferring account wait; an account going frees what waits in it
// (the sanitizers' leak check sees it otherwise).
TEST(RuntimeBytes, OnlyTheDeferringAccountsFreesWait) {
    const auto json = loadPackGrammar(u"json");
    ASSERT_TRUE(json);
    const std::string text = jsonArray(200);
    RuntimeBytes deferringAccount;
    RuntimeBytes other;
    const DeferredFrees deferring(deferringAccount);
    {
        const RuntimeBytesScope counting(other);
        ParserPtr parser(ts_parser_new());
        ASSERT_TRUE(ts_parser_set_language(parser.get(), json->language));
        TreePtr tree(ts_parser_parse_string(parser.get(), nullptr, text.data(),
                                            static_cast<std::uint32_t>(text.size())));
        tree.reset();
        EXPECT_EQ(other.deferredBlocks(), 0u);
    }
    auto going = std::make_unique<RuntimeBytes>();
    {
        const RuntimeBytesScope counting(*going);
        const DeferredFrees deferringGoing(*going);
        ParserPtr parser(ts_parser_new());
        ASSERT_TRUE(ts_parser_set_language(parser.get(), json->language));
        TreePtr tree(ts_parser_parse_string(parser.get(), nullptr, text.data(),
                                            static_cast<std::uint32_t>(text.size())));
        tree.reset();
        parser.reset();
    }
    EXPECT_GT(going->deferredBlocks(), 0u);
    going.reset();
}

// A tree handed to the release thread counts to its account until the thread has walked it and
// its blocks are given back, and then not at all: the account is back where it was before the
// parse.
TEST(TreeRelease, ATreeHandedOverCountsUntilTheThreadFreesIt) {
    const auto json = loadPackGrammar(u"json");
    ASSERT_TRUE(json);
    const std::string text = jsonArray(20'000);
    const auto account = std::make_shared<RuntimeBytes>();
    const RuntimeBytesScope counting(*account);
    ParserPtr parser(ts_parser_new());
    ASSERT_TRUE(ts_parser_set_language(parser.get(), json->language));
    const auto parseText = [&] {
        return TreePtr(ts_parser_parse_string(parser.get(), nullptr, text.data(),
                                              static_cast<std::uint32_t>(text.size())));
    };
    // The parser keeps some blocks of its own after a parse: they are part of the baseline.
    parseText().reset();
    const std::size_t baseline = account->held();
    for (int round = 0; round < 3; ++round) {
        TreePtr tree = parseText();
        ASSERT_TRUE(tree);
        ASSERT_GT(account->held(), baseline + text.size());
        const std::size_t withTree = account->held();
        releaseTree(std::move(tree), account);
        EXPECT_FALSE(tree);
        awaitTreeReleases(*account);
        EXPECT_FALSE(treeReleasesPending(*account));
        // Walked, and its blocks wait in the account for this thread.
        EXPECT_GT(account->deferredBlocks(), 2u);
        EXPECT_GE(account->held(), withTree) << "round " << round;
        EXPECT_FALSE(account->releaseDeferred(SIZE_MAX));
        EXPECT_EQ(account->held(), baseline) << "round " << round;
    }
}

// Trees of several accounts, handed over in a row, each with an owner that lets its account go
// at once: every account lives until its trees are freed (the sanitizers see a block freed
// into an account that went), and trees that share nodes with a tree still in use leave it
// whole.
TEST(TreeRelease, AccountsLiveUntilTheirTreesAreFreed) {
    const auto json = loadPackGrammar(u"json");
    ASSERT_TRUE(json);
    const std::string text = jsonArray(5'000);
    std::vector<TreePtr> kept;
    for (int owner = 0; owner < 8; ++owner) {
        auto account = std::make_shared<RuntimeBytes>();
        const RuntimeBytesScope counting(*account);
        ParserPtr parser(ts_parser_new());
        ASSERT_TRUE(ts_parser_set_language(parser.get(), json->language));
        TreePtr tree(ts_parser_parse_string(parser.get(), nullptr, text.data(),
                                            static_cast<std::uint32_t>(text.size())));
        ASSERT_TRUE(tree);
        kept.emplace_back(ts_tree_copy(tree.get()));
        releaseTree(std::move(tree), std::move(account));
    }
    // The copies share every node with the trees being freed, and stay whole.
    for (const TreePtr& tree : kept) {
        const TSNode root = ts_tree_root_node(tree.get());
        EXPECT_EQ(ts_node_end_byte(root), text.size());
        EXPECT_EQ(ts_node_named_child_count(ts_node_named_child(root, 0)), 5'000u);
    }
}

} // namespace
} // namespace brindle::test
