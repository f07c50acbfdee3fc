// Comparing two trees of one text node by node, as the check of an incremental tree against a
// fresh parse does: where they differ, whatever the slices the walk goes in, and nowhere on two
// parses of the same text.
#include "lexer/passes/TreeComparison.h"
#include "lexer/LexerTestSupport.h"
#include "lexer/passes/ByteRange.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace brindle::test {
namespace {

using Ranges = std::vector<ByteRange>;

Ranges differing(const TSTree* first, const TSTree* second, std::uint64_t slice) {
    TreeComparison comparison(first, second);
    int calls = 0;
    while (!comparison.step(slice)) {
        if (++calls > 1'000'000) {
            ADD_FAILURE() << "the walk never ends";
            break;
        }
    }
    Ranges ranges = comparison.differing();
    mergeRanges(ranges);
    return ranges;
}

struct ComparisonCase {
    const char* what;
    const char* first;
    const char* second;
    Ranges expected;
};

TEST(TreeComparison, FindsTheNodesWithoutAMatchInAnySlices) {
    const auto json = loadPackGrammar(u"json");
    ASSERT_TRUE(json);
    const std::vector<ComparisonCase> cases = {
        {"the same shape over other bytes", "[1, 2]", "[3, 4]", {}},
        {"a node that ends elsewhere, and the nodes after it until both agree",
         "[12, 3]",
         "[1, 23]",
         {{1, 6}}},
        {"another kind over the same bytes", "[[]]", "[{}]", {{1, 3}}},
        {"a node the other tree lacks", "[1 ]", "[1,]", {{2, 3}}},
        {"children past the other's last", "[1, 2, 3]", "[1,[2, 3]", {{3, 9}}},
        {"a deep difference stays inside its nodes",
         "{\"a\": [1, {\"b\": 2}], \"c\": 3}",
         "{\"a\": [1, {\"b\":[]}], \"c\": 3}",
         {{15, 17}}},
    };
    for (const ComparisonCase& row : cases) {
        const TreePtr first = parse(*json, row.first);
        const TreePtr second = parse(*json, row.second);
        ASSERT_TRUE(first && second);
        for (const std::uint64_t slice : {std::uint64_t{1}, std::uint64_t{3}, UINT64_MAX})
            EXPECT_EQ(differing(first.get(), second.get(), slice), row.expected)
                << row.what << ", " << slice << " pairs a step";
    }
}

// No false differences: fields, extras and missing nodes compare equal on two parses of every
// example of the pack, where nothing is shared between the trees.
TEST(TreeComparison, TwoParsesOfEveryExampleAgree) {
    namespace fs = std::filesystem;
    int compared = 0;
    for (const auto& folder : fs::directory_iterator(kSourceDir / "tests" / "examples")) {
        if (!folder.is_directory())
            continue;
        const std::string name = folder.path().filename().string();
        const auto grammar = loadPackGrammar(std::u16string(name.begin(), name.end()));
        if (!grammar)
            continue;
        for (const auto& file : fs::directory_iterator(folder.path())) {
            const std::string extension = file.path().extension().string();
            if (!file.is_regular_file() || extension == ".golden" || extension == ".new")
                continue;
            std::ifstream in(file.path(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
            const TreePtr first = parse(*grammar, text);
            const TreePtr second = parse(*grammar, text);
            ASSERT_TRUE(first && second);
            EXPECT_EQ(differing(first.get(), second.get(), 7), Ranges{}) << file.path();
            ++compared;
        }
    }
    EXPECT_GT(compared, 0) << "no examples found";
}

} // namespace
} // namespace brindle::test
