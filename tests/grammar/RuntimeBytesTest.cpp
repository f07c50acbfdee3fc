// What the runtime holds for one owner, counted by the allocator, and frees that wait: a tree
// freed while they are deferred stays counted until its blocks are released, a share at a time.
#include "grammar/RuntimeBytes.h"
#include "lexer/LexerTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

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
        EXPECT_GT(going->deferredBlocks(), 0u);
    }
    going.reset();
}

} // namespace
} // namespace brindle::test
