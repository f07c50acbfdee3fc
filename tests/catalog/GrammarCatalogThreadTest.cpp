// One catalogue used from two threads at once, as a host with two views on two threads would:
// discovery, the lexer list, lexer creation, and lexing documents whose injected languages load
// on demand; and long documents typed on two threads while the release thread frees the trees
// they leave. Built once more with ThreadSanitizer by scripts/test-sanitizers.sh, which fails on
// any data race it sees here.
#include "catalog/GrammarCatalog.h"

#include "folder/LanguageNames.h"
#include "host/LexerHandle.h"
#include "lexer/TreeSitterILexer.h"
#include "support/TestPaths.h"
#include "tools/common/HostDocument.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace brindle::test {
namespace {

// What one thread saw: the lexer list, then the styles and levels of each document.
struct Seen {
    std::vector<std::string> lexerNames;
    std::vector<std::string> styles;
    std::vector<std::vector<int>> levels;
};

struct Document {
    const char* language;
    std::string text;
};

// Documents that name injected languages: HTML holds CSS and JavaScript, JavaScript holds JSDoc
// and regular expressions.
const std::vector<Document>& documents() {
    static const std::vector<Document> list = {
        {"html", readFile(kSourceDir / "tests/tools/samples/sample.html")},
        {"javascript", readFile(kSourceDir / "tests/tools/samples/sample.js")},
        {"html",
         "<style>a { color: red; }</style><script>/** @param x */ let r = /a+/;</script>\n"},
    };
    return list;
}

Seen use(GrammarCatalog& catalog, bool reversed) {
    Seen seen;
    catalog.discoverFromLibraryPath(widePath(kGrammarDir.parent_path() / "Brindle.so"));
    const int count = catalog.lexerCount();
    for (int i = 0; i < count; ++i) {
        char name[64] = {};
        catalog.lexerName(static_cast<std::uint32_t>(i), name, sizeof name);
        seen.lexerNames.emplace_back(name);
    }
    std::vector<Document> order = documents();
    if (reversed)
        std::reverse(order.begin(), order.end());
    for (const Document& document : order) {
        LexerHandleOf<TreeSitterILexer> lexer(
            catalog.createLexer(makeLexerName(document.language).c_str()));
        if (!lexer) {
            ADD_FAILURE() << "no lexer for " << document.language;
            continue;
        }
        tools::HostDocument host(document.text);
        const auto length = static_cast<Position>(document.text.size());
        lexer->Lex(0, length, 0, &host);
        lexer->Fold(0, length, 0, &host);
        seen.styles.push_back(host.styles());
        seen.levels.push_back(host.levels());
    }
    if (reversed) {
        std::reverse(seen.styles.begin(), seen.styles.end());
        std::reverse(seen.levels.begin(), seen.levels.end());
    }
    return seen;
}

TEST(GrammarCatalogThreads, TwoThreadsOnOneCatalogueSeeWhatOneThreadSees) {
    GrammarCatalog alone;
    const Seen expected = use(alone, false);
    ASSERT_FALSE(expected.lexerNames.empty());

    // Each round starts from a fresh catalogue, so that discovery and every load race again.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        GrammarCatalog shared;
        std::atomic<int> ready{0};
        Seen seen[2];
        std::vector<std::thread> threads;
        for (int which = 0; which < 2; ++which) {
            threads.emplace_back([&, which] {
                ready.fetch_add(1);
                while (ready.load() < 2) {
                }
                seen[which] = use(shared, which == 1);
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        for (const Seen& one : seen) {
            EXPECT_EQ(one.lexerNames, expected.lexerNames);
            EXPECT_EQ(one.styles, expected.styles);
            EXPECT_EQ(one.levels, expected.levels);
        }
        EXPECT_NE(shared.loadedGrammar("css"), nullptr);
        EXPECT_NE(shared.loadedGrammar("jsdoc"), nullptr);
    }
}

// Long documents typed on two threads at once: each keystroke's old tree, and each tree a
// check against a fresh parse replaces, goes to the release thread, which frees them while
// both threads parse trees that share nodes with them. Each thread ends with a fresh pass's
// styles.
TEST(GrammarCatalogThreads, TreesLeftBehindAreFreedWhileTwoThreadsType) {
    GrammarCatalog catalog;
    catalog.discoverFromLibraryPath(widePath(kGrammarDir.parent_path() / "Brindle.so"));
    const auto type = [&](int which, std::string& finalStyles, std::string& freshStyles) {
        std::string text = "[\n";
        while (text.size() < 100'000)
            text += "  {\"key\": [1, 2, {\"b\": true}]},\n";
        text += "[1, 2,\n";
        LexerHandleOf<TreeSitterILexer> lexer(catalog.createLexer("treesitter.json"));
        ASSERT_TRUE(lexer);
        tools::HostDocument host(text);
        lexer->Lex(0, host.Length(), 0, &host);
        for (int keystroke = 0; keystroke < 4; ++keystroke) {
            host.insertText(host.Length() / 3 + 7 * keystroke + which, keystroke % 2 ? "]" : "1");
            for (int call = 0; call < 1'000 && host.styledEnd() < host.Length(); ++call) {
                const Position start = host.styledEnd();
                lexer->Lex(static_cast<PositionU>(start), host.Length() - start, 0, &host);
            }
        }
        finalStyles = host.styles();
        LexerHandleOf<TreeSitterILexer> fresh(catalog.createLexer("treesitter.json"));
        ASSERT_TRUE(fresh);
        tools::HostDocument again(host.text());
        fresh->Lex(0, again.Length(), 0, &again);
        freshStyles = again.styles();
    };
    std::string styles[2];
    std::string fresh[2];
    std::vector<std::thread> threads;
    for (int which = 0; which < 2; ++which)
        threads.emplace_back([&, which] { type(which, styles[which], fresh[which]); });
    for (std::thread& thread : threads)
        thread.join();
    for (int which = 0; which < 2; ++which) {
        EXPECT_FALSE(styles[which].empty());
        EXPECT_TRUE(styles[which] == fresh[which]) << "thread " << which;
    }
}

} // namespace
} // namespace brindle::test
