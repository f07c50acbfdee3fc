// A grammar keeps every problem of its load, in the order of the steps, with file and place; the
// first one is why it cannot be used.
#include "grammar/Grammar.h"

#include "support/FailureKindsFolder.h"
#include "support/TestPaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace brindle::test {
namespace {

TEST(LoadFailure, EachWayOfFailingHasItsReason) {
    TempFolder temp;
    writeFailureKindsFolder(temp.path());
    for (const FailureKindRow& row : failureKindRows()) {
        SCOPED_TRACE(row.language);
        Grammar grammar;
        grammar.load(widePath(temp.path()), widePath(row.language));
        const LoadFailure* why = grammar.whyUnusable();
        EXPECT_EQ(why == nullptr, row.usable);
        if (!row.kind) {
            EXPECT_THAT(grammar.problems, ::testing::IsEmpty());
            continue;
        }
        ASSERT_FALSE(grammar.problems.empty());
        const LoadFailure& first = grammar.problems.front();
        EXPECT_EQ(first.kind, *row.kind);
        if (!row.usable) {
            EXPECT_EQ(why, &first);
        }
        if (row.reasonIsPrefix) {
            EXPECT_THAT(describeLoadFailure(first), ::testing::StartsWith(row.reason));
        } else {
            EXPECT_EQ(describeLoadFailure(first), row.reason);
        }
        // A failed library step ends the load: nothing is kept open.
        if (first.kind != LoadFailureKind::QueryFailed &&
            first.kind != LoadFailureKind::NoQueryFile &&
            first.kind != LoadFailureKind::LanguageVersion) {
            EXPECT_EQ(grammar.libraryHandle, nullptr);
            EXPECT_EQ(grammar.language, nullptr);
        }
    }
}

// Every query file that fails is kept, not only the first; a missing locals or injections file
// is no problem, one that cannot be read is.
TEST(LoadFailure, EveryFailedQueryFileIsKept) {
    TempFolder temp;
    temp.copy(kFixtureDir / "tree-sitter-named-json.dll", "tree-sitter-good.dll");
    temp.write("good-highlights.scm", "(nosuch) @string\n");
    temp.write("good-locals.scm/inside", "a folder where the locals file should be");
    temp.write("good-injections.scm", "((string) @injection.content\n");
    Grammar grammar;
    ASSERT_TRUE(grammar.load(widePath(temp.path()), u"good"));
    std::vector<std::string> described;
    for (const LoadFailure& problem : grammar.problems)
        described.push_back(describeLoadFailure(problem));
    EXPECT_THAT(described,
                ::testing::ElementsAre("good-highlights.scm:1:2: unknown node type \"nosuch\"",
                                       "good-locals.scm: cannot be read (not a readable file)",
                                       "good-injections.scm:2:1: syntax error at the end"));

    TempFolder whole;
    whole.copy(kFixtureDir / "tree-sitter-named-json.dll", "tree-sitter-good.dll");
    whole.write("good-highlights.scm", "(string) @string\n");
    Grammar loaded;
    ASSERT_TRUE(loaded.load(widePath(whole.path()), u"good"));
    EXPECT_THAT(loaded.problems, ::testing::IsEmpty());
    EXPECT_EQ(loaded.whyUnusable(), nullptr);
}

TEST(LoadFailure, AGrammarNeverLoadedIsUnusable) {
    const Grammar grammar;
    ASSERT_NE(grammar.whyUnusable(), nullptr);
    EXPECT_EQ(grammar.whyUnusable()->kind, LoadFailureKind::NoLibrary);
}

} // namespace
} // namespace brindle::test
