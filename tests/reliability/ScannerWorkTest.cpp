// The counted copies of languages: parses through them are the grammar's own, the state their
// scanners restore is counted only where a count is open, and copies past the last slot are
// the grammar's language uncounted.
#include "grammar/ScannerWork.h"

#include "folder/PackLanguages.h"
#include "grammar/Grammar.h"
#include "lexer/LexerTestSupport.h"
#include "platform/Utf16Conversion.h"
#include "support/HostileDocuments.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace brindle::test {
namespace {

std::string treeText(const TSTree* tree) {
    char* text = ts_node_string(ts_tree_root_node(tree));
    std::string copy(text);
    std::free(text);
    return copy;
}

// The golden example of the language, or a line of text where it has none.
std::string sampleOf(const std::string& language) {
    const std::filesystem::path folder = kSourceDir / "tests" / "examples" / language;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() != ".golden")
            return readFile(entry.path());
    }
    return "x = 1\n";
}

// Every pack language with an external scanner parses through its counted copy into the tree
// its own language gives, and HTML's scanner restores state before its tokens: counted while a
// count is open on the thread, into the innermost one, and not at all without one.
TEST(ScannerWork, CountedCopiesParseAsTheGrammarAndCountWhereACountIsOpen) {
    for (const PackLanguage& pack : packLanguages()) {
        const std::string language(pack.name);
        SCOPED_TRACE(language);
        const auto grammar = loadPackGrammar(platform::utf16FromUtf8(language));
        ASSERT_NE(grammar, nullptr);
        ASSERT_NE(grammar->counted, nullptr);
        const CountedLanguage& counted = *grammar->counted;
        EXPECT_EQ(grammar->language, counted.language());
        if (!counted.counts()) {
            EXPECT_EQ(counted.language(), counted.original());
            continue;
        }
        EXPECT_NE(counted.language(), counted.original());
        const std::string text = sampleOf(language);
        std::uint64_t units = 0;
        TreePtr through;
        {
            const ScannerStateCount count(units);
            through = parse(counted.language(), text);
        }
        const TreePtr own = parse(counted.original(), text);
        ASSERT_NE(through, nullptr);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(treeText(through.get()), treeText(own.get()));
        if (language != "html")
            continue;
        EXPECT_GT(units, 0u);
        std::uint64_t outer = 0, inner = 0;
        {
            const ScannerStateCount outerCount(outer);
            {
                const ScannerStateCount innerCount(inner);
                parse(counted.language(), text);
            }
            EXPECT_EQ(outer, 0u);
            parse(counted.language(), text);
        }
        EXPECT_EQ(inner, units);
        EXPECT_EQ(outer, units);
        parse(counted.language(), text);
        EXPECT_EQ(outer, units) << "counted with no count open";
    }
}

// Each counted copy takes a function of its own: past the last one a copy is the language
// uncounted, and one that goes frees its function for the next.
TEST(ScannerWork, CopiesPastTheLastSlotAreUncountedAndSlotsComeBack) {
    const auto grammar = loadPackGrammar(u"html");
    ASSERT_NE(grammar, nullptr);
    const TSLanguage* html = grammar->counted->original();
    std::vector<std::unique_ptr<CountedLanguage>> copies;
    while (copies.size() < 1000) {
        copies.push_back(std::make_unique<CountedLanguage>(html));
        if (!copies.back()->counts())
            break;
    }
    ASSERT_LT(copies.size(), 1000u);
    EXPECT_EQ(copies.back()->language(), html);
    const TreePtr tree = parse(copies.back()->language(), "<p>text</p>");
    ASSERT_NE(tree, nullptr);
    copies.pop_back();
    copies.erase(copies.begin());
    const CountedLanguage again(html);
    EXPECT_TRUE(again.counts());
    std::uint64_t units = 0;
    {
        const ScannerStateCount count(units);
        parse(again.language(), "<div><p>text</p></div>");
    }
    EXPECT_GT(units, 0u);
}

} // namespace
} // namespace brindle::test
