// The languages at a position, with the grammar pack: injected stretches down to the innermost,
// guarded by their query's predicates.
#include "plugin/LanguageAtPosition.h"

#include "catalog/GrammarCatalog.h"
#include "support/TestPaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace brindle::test {
namespace {

using ::testing::ElementsAreArray;

struct PositionCase {
    const char* language;
    const char* text; // '|' marks the position
    std::vector<std::string> expected;
};

TEST(LanguageAtPosition, FollowsInjectionsDownToTheInnermost) {
    const PositionCase cases[] = {
        {"html", "<p>x</p>\n<script>\n  let |a = 1;\n</script>\n", {"html", "javascript"}},
        {"html", "<p>x</p>\n<scr|ipt>\n  let a = 1;\n</script>\n", {"html"}},
        {"html", "<script>let a;</script>\n|<p>after</p>", {"html"}},
        {"html", "<style>\n  p { col|or: red }\n</style>", {"html", "css"}},
        // Three levels: a JavaScript comment inside HTML is JSDoc.
        {"html", "<script>\n/** see |@link */\nf();\n</script>", {"html", "javascript", "jsdoc"}},
        {"javascript", "const r = /a|b+/;", {"javascript", "regex"}},
        // The query's predicate decides: only ffi.cdef's string is C.
        {"lua", "ffi.cdef(\"int |f(void);\")", {"lua", "c"}},
        {"lua", "print(\"int |f(void);\")", {"lua"}},
        {"python", "x = 1|", {"python"}},
        // The end of the text holds no injection.
        {"html", "<script>let a;|", {"html"}},
        // A name the catalogue resolves is reported as its grammar's.
        {"js", "f(|1)", {"javascript"}},
        {"nosuch", "a|b", {"nosuch"}},
    };
    GrammarCatalog catalog;
    catalog.discoverFromLibraryPath(widePath(kGrammarDir.parent_path() / "Brindle.so"));
    for (const PositionCase& c : cases) {
        std::string text = c.text;
        const std::size_t position = text.find('|');
        text.erase(position, 1);
        EXPECT_THAT(languagesAtPosition(text, c.language, position, catalog),
                    ElementsAreArray(c.expected))
            << c.language << ": " << c.text;
    }
}

} // namespace
} // namespace brindle::test
