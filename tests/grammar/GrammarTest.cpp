// Loading grammar libraries and their query files: real grammars of the pack and the fixture
// libraries, laid out in temporary grammar folders.
#include "grammar/Grammar.h"

#include "folder/LanguageNames.h"
#include "grammar/QueryCompiler.h"
#include "platform/FileSystem.h"
#include "support/TestPaths.h"
#include "support/TreeSitterAllocations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace brindle::test {
namespace {

namespace fs = std::filesystem;

// Whether the library file at the path is loaded in this process right now (without loading it).
bool libraryIsLoaded(const fs::path& path) {
#if defined(_WIN32)
    return GetModuleHandleW(path.wstring().c_str()) != nullptr;
#else
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr)
        dlclose(handle);
    return handle != nullptr;
#endif
}

// A temporary grammar folder: libraries copied in under a language's file name, query files
// written beside them.
class GrammarFolder {
public:
    fs::path addLibrary(const fs::path& from, const std::string& language) const {
        return folder_.copy(from, "tree-sitter-" + language + ".dll");
    }
    fs::path addQuery(const std::string& language, const std::string& kind,
                      const std::string& bytes) const {
        return folder_.write(language + "-" + kind + ".scm", bytes);
    }
    fs::path addFolder(const std::string& relative) const {
        const fs::path target = folder_.path() / relative;
        fs::create_directories(target);
        return target;
    }
    std::u16string wide() const { return widePath(folder_.path()); }
    const fs::path& path() const { return folder_.path(); }

private:
    TempFolder folder_;
};

const fs::path kJsonLibrary = kGrammarDir / "tree-sitter-json.dll";

// Two patterns over node types the JSON grammar has.
constexpr const char* kJsonHighlights = "(string) @string\n(number) @number\n";

// Every test ends with as many live runtime allocations as it began with: whatever a Grammar
// compiled was released when it went. The one exception is what the runtime itself leaves
// behind when it rejects some queries; a test accounts for that with runtimeLeftover().
class GrammarTest : public testing::Test {
protected:
    void SetUp() override { baseline_ = liveTreeSitterAllocations(); }
    void TearDown() override {
        EXPECT_EQ(liveTreeSitterAllocations(), baseline_ + runtimeLeftovers_);
    }

    // Compiles the bytes straight with the runtime and deletes the result; returns how many
    // blocks the runtime itself failed to free, and expects the loader to leave exactly as many.
    std::int64_t runtimeLeftover(const TSLanguage* language, const std::string& bytes) {
        const std::int64_t before = liveTreeSitterAllocations();
        uint32_t errorOffset = 0;
        TSQueryError errorType = TSQueryErrorNone;
        QueryPtr(ts_query_new(language, bytes.data(), static_cast<uint32_t>(bytes.size()),
                              &errorOffset, &errorType));
        const std::int64_t leftover = liveTreeSitterAllocations() - before;
        runtimeLeftovers_ += 2 * leftover;
        return leftover;
    }

private:
    std::int64_t baseline_ = 0;
    std::int64_t runtimeLeftovers_ = 0;
};

TEST_F(GrammarTest, AcceptedShapeWithHighlightsOnly) {
    GrammarFolder folder;
    const fs::path library = folder.addLibrary(kJsonLibrary, "json");
    folder.addQuery("json", "highlights", kJsonHighlights);
    {
        Grammar grammar;
        ASSERT_TRUE(grammar.load(folder.wide(), u"json"));
        EXPECT_NE(grammar.libraryHandle, nullptr);
        EXPECT_NE(grammar.language, nullptr);
        ASSERT_NE(grammar.highlightsQuery, nullptr);
        EXPECT_EQ(ts_query_pattern_count(grammar.highlightsQuery.get()), 2u);
        EXPECT_EQ(grammar.localsQuery, nullptr);
        EXPECT_EQ(grammar.injectionsQuery, nullptr);
        EXPECT_EQ(grammar.name, "json");
        EXPECT_TRUE(libraryIsLoaded(library));
    }
    EXPECT_FALSE(libraryIsLoaded(library)) << "destruction frees the library";
}

// Every grammar of the pack loads straight from the pack folder, its highlights compile, and
// its locals and injections compile exactly when their files are there. Between them the
// languages cover every ABI version the runtime accepts.
TEST_F(GrammarTest, EveryPackGrammarLoadsWithItsQueries) {
    const std::optional<std::vector<std::u16string>> libraries =
        platform::listFolder(widePath(kGrammarDir), u"tree-sitter-*.dll");
    ASSERT_TRUE(libraries.has_value());
    ASSERT_FALSE(libraries->empty());
    std::set<uint32_t> versions;
    for (const std::u16string& file : *libraries) {
        const std::u16string language =
            file.substr(std::u16string(u"tree-sitter-").size(),
                        file.size() - std::u16string(u"tree-sitter-.dll").size());
        const std::string narrow(language.begin(), language.end());
        SCOPED_TRACE(narrow);
        Grammar grammar;
        ASSERT_TRUE(grammar.load(widePath(kGrammarDir), language));
        versions.insert(ts_language_abi_version(grammar.language));
        EXPECT_NE(grammar.highlightsQuery, nullptr);
        EXPECT_EQ(grammar.localsQuery != nullptr,
                  fs::exists(kGrammarDir / (narrow + "-locals.scm")));
        EXPECT_EQ(grammar.injectionsQuery != nullptr,
                  fs::exists(kGrammarDir / (narrow + "-injections.scm")));
    }
    EXPECT_EQ(versions, (std::set<uint32_t>{13, 14, 15}));
}

// Whether a grammar's queries may name a supertype is read from every query file: a '/' in a
// pattern says so, one in a string or a comment does not.
TEST_F(GrammarTest, QueriesThatNameASupertypeAreTold) {
    struct Case {
        const char* what;
        const char* kind;
        const char* query;
        bool supertypes;
    };
    const Case cases[] = {
        {"none", "highlights", kJsonHighlights, false},
        {"in a string and a comment", "highlights",
         "; a/b\n((string) @string (#match? @string \"^/\\\"/\"))\n", false},
        {"in the highlights", "highlights", "(_value/string) @string\n", true},
        {"in the folds", "folds", "(_value/object) @fold\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GrammarFolder folder;
        folder.addLibrary(kJsonLibrary, "json");
        if (std::string(c.kind) != "highlights")
            folder.addQuery("json", "highlights", kJsonHighlights);
        folder.addQuery("json", c.kind, c.query);
        Grammar grammar;
        ASSERT_TRUE(grammar.load(folder.wide(), u"json"));
        ASSERT_NE(grammar.highlightsQuery, nullptr);
        EXPECT_EQ(grammar.querySupertypes, c.supertypes);
    }
}

// load() returns false: the handle is null, no query was compiled, and a library that was
// opened on the way has been freed again.
TEST_F(GrammarTest, FailedLoadsLeaveNothingOpen) {
    struct Case {
        const char* what;
        const char* language;
        fs::path library; // copied in as tree-sitter-<language>.dll; empty for none
    };
    const Case cases[] = {
        {"library absent", "json", {}},
        // A real grammar under a name whose entry function (tree_sitter_missing) it lacks.
        {"entry function missing", "missing", kJsonLibrary},
        {"entry returns null", "nulllang", kFixtureDir / "tree-sitter-nulllang.dll"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GrammarFolder folder;
        fs::path copied;
        if (!c.library.empty())
            copied = folder.addLibrary(c.library, c.language);
        // Queries that would compile, had the language been obtained.
        folder.addQuery(c.language, "highlights", kJsonHighlights);
        folder.addQuery(c.language, "locals", "(object) @local.scope\n");

        Grammar grammar;
        const std::string language(c.language);
        EXPECT_FALSE(grammar.load(folder.wide(), std::u16string(language.begin(), language.end())));
        EXPECT_EQ(grammar.libraryHandle, nullptr);
        EXPECT_EQ(grammar.highlightsQuery, nullptr);
        EXPECT_EQ(grammar.localsQuery, nullptr);
        EXPECT_EQ(grammar.injectionsQuery, nullptr);
        EXPECT_EQ(grammar.name, language);
        if (!copied.empty()) {
            EXPECT_FALSE(libraryIsLoaded(copied));
        }
    }
}

// A dashed language name: the library and query files keep the dash, the entry function has
// an underscore in its place.
TEST_F(GrammarTest, DashedNameFindsUnderscoredEntry) {
    GrammarFolder folder;
    folder.addLibrary(kFixtureDir / "tree-sitter-c-sharp.dll", "c-sharp");
    folder.addQuery("c-sharp", "highlights", kJsonHighlights);
    folder.addQuery("c-sharp", "injections", "");
    Grammar grammar;
    ASSERT_TRUE(grammar.load(folder.wide(), u"c-sharp"));
    EXPECT_NE(grammar.language, nullptr);
    EXPECT_NE(grammar.highlightsQuery, nullptr);
    EXPECT_EQ(grammar.localsQuery, nullptr);
    EXPECT_NE(grammar.injectionsQuery, nullptr);
    EXPECT_EQ(grammar.name, "c-sharp");
}

TEST(EntryFunctionName, DashesBecomeUnderscores) {
    struct Case {
        std::u16string language;
        std::string expected;
    };
    const Case cases[] = {
        {u"json", "tree_sitter_json"},
        {u"c-sharp", "tree_sitter_c_sharp"},
        {u"-a--b-", "tree_sitter__a__b_"},
        {u"", "tree_sitter_"},
        {u"c_sharp", "tree_sitter_c_sharp"},
        // Only U+002D is a dash (U+2D2D is not); the name is UTF-8. No such name gets this far:
        // the loader refuses it first.
        {u"x\u2D2Dy", "tree_sitter_x\xE2\xB4\xADy"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(entryFunctionName(c.language), c.expected);
}

// Names that break the name rule are refused before anything is opened: those that could reach
// outside the grammar folder or be cut short, and any other no entry function can have. With a
// NUL the refusal is visible: cut at the NUL, "json\0x" would name the library
// <folder>/tree-sitter-json and the entry function tree_sitter_json, both present.
TEST_F(GrammarTest, UnsafeNamesAreRefusedBeforeOpening) {
    GrammarFolder folder;
    fs::copy_file(kJsonLibrary, folder.path() / "tree-sitter-json");
    folder.addFolder("tree-sitter-..");
    folder.addLibrary(kJsonLibrary, "json");
    folder.addQuery("json", "highlights", kJsonHighlights);

    const std::u16string names[] = {
        std::u16string(u"json\0x", 6),
        std::u16string(u"\0", 1),
        u"../json",
        u"..\\json",
        u"sub/../json",
        u"c:json",
        u"/json",
        u"json\\",
        u"\u016Ason",
        u"js on",
        u"json.x",
    };
    for (const std::u16string& name : names) {
        SCOPED_TRACE(narrowName(name));
        Grammar grammar;
        EXPECT_FALSE(grammar.load(folder.wide(), name));
        EXPECT_EQ(grammar.libraryHandle, nullptr);
        EXPECT_EQ(grammar.language, nullptr);
        EXPECT_EQ(grammar.highlightsQuery, nullptr);
        EXPECT_EQ(grammar.name, narrowName(name));
        ASSERT_EQ(grammar.problems.size(), 1u);
        EXPECT_EQ(grammar.problems[0].kind, LoadFailureKind::UnsafeName);
    }

    // The same folder with a plain name loads, so the refusals above were the names' doing.
    Grammar plain;
    EXPECT_TRUE(plain.load(folder.wide(), u"json"));
}

// What becomes of the highlights file: the grammar itself always loads (library and language
// were obtained); the query is null unless the file compiles.
TEST_F(GrammarTest, HighlightsFileVariants) {
    struct Case {
        const char* what;
        std::optional<std::string> bytes; // nullopt: no file at all
        bool asFolder;                    // a folder stands where the file should be
        std::optional<uint32_t> patterns; // nullopt: the query is null
    };
    const Case cases[] = {
        {"missing", std::nullopt, false, std::nullopt},
        {"a folder", std::nullopt, true, std::nullopt},
        {"empty", "", false, 0u},
        {"comments and blanks only", "; nothing here\n\n", false, 0u},
        {"valid", kJsonHighlights, false, 2u},
        {"CRLF line ends", "(string) @string\r\n(number) @number\r\n", false, 2u},
        {"unknown node type", "(no_such_node) @keyword\n", false, std::nullopt},
        {"unknown field", "(pair nothing: (_) @x)\n", false, std::nullopt},
        {"syntax error", "(string @string\n", false, std::nullopt},
        {"NUL byte inside", std::string("(string) @string\n\0", 18), false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GrammarFolder folder;
        folder.addLibrary(kJsonLibrary, "json");
        if (c.bytes)
            folder.addQuery("json", "highlights", *c.bytes);
        if (c.asFolder)
            folder.addFolder("json-highlights.scm");

        const std::int64_t before = liveTreeSitterAllocations();
        std::int64_t leftover = 0;
        {
            Grammar grammar;
            ASSERT_TRUE(grammar.load(folder.wide(), u"json"));
            EXPECT_NE(grammar.libraryHandle, nullptr);
            ASSERT_EQ(grammar.highlightsQuery != nullptr, c.patterns.has_value());
            if (c.patterns) {
                EXPECT_EQ(ts_query_pattern_count(grammar.highlightsQuery.get()), *c.patterns);
            }
            if (c.bytes)
                leftover = runtimeLeftover(grammar.language, *c.bytes);
        }
        // Nothing of the loader's own outlives the grammar.
        EXPECT_EQ(liveTreeSitterAllocations() - before, 2 * leftover);
    }
}

// Each of the three files is compiled on its own: a missing or broken one neither stops nor
// spoils the others, and whatever compiled is released with the grammar (the fixture's
// allocation check) even when the grammar is of no use without highlights.
TEST_F(GrammarTest, QueriesCompileIndependently) {
    struct Case {
        const char* what;
        const char* highlights; // null: no file
        const char* locals;
        const char* injections;
    };
    const char* good = "(object) @local.scope\n";
    const char* bad = "(nope) @x\n";
    const Case cases[] = {
        {"highlights missing", nullptr, good, good},
        {"highlights broken", bad, good, good},
        {"locals broken", kJsonHighlights, bad, good},
        {"locals missing", kJsonHighlights, nullptr, good},
        {"injections broken", kJsonHighlights, good, bad},
        {"all broken", bad, bad, bad},
    };
    const auto compiles = [&](const char* source) { return source != nullptr && source != bad; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GrammarFolder folder;
        folder.addLibrary(kJsonLibrary, "json");
        if (c.highlights)
            folder.addQuery("json", "highlights", c.highlights);
        if (c.locals)
            folder.addQuery("json", "locals", c.locals);
        if (c.injections)
            folder.addQuery("json", "injections", c.injections);

        Grammar grammar;
        ASSERT_TRUE(grammar.load(folder.wide(), u"json"));
        EXPECT_EQ(grammar.highlightsQuery != nullptr, compiles(c.highlights));
        EXPECT_EQ(grammar.localsQuery != nullptr, compiles(c.locals));
        EXPECT_EQ(grammar.injectionsQuery != nullptr, compiles(c.injections));
    }
}

// The file's bytes reach the runtime unchanged: a leading byte-order mark and CRLF line ends
// are neither stripped nor translated. Whether the runtime accepts a byte-order mark is the
// runtime's affair, so the loader's verdict is compared with the runtime's on the same bytes,
// and a compiled query's pattern offsets must count every byte of the file.
TEST_F(GrammarTest, ByteOrderMarkAndCrlfReachTheRuntimeUnchanged) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::string sources[] = {
        bom + "(string) @string\r\n(number) @number\r\n",
        bom + "; comment\r\n(string) @string\r\n",
        "(string) @string\r\n\r\n(number) @number\r\n",
    };
    for (const std::string& bytes : sources) {
        SCOPED_TRACE(bytes);
        GrammarFolder folder;
        folder.addLibrary(kJsonLibrary, "json");
        const fs::path file = folder.addQuery("json", "highlights", bytes);

        Grammar grammar;
        ASSERT_TRUE(grammar.load(folder.wide(), u"json"));
        uint32_t errorOffset = 0;
        TSQueryError errorType = TSQueryErrorNone;
        const QueryPtr direct(ts_query_new(grammar.language, bytes.data(),
                                           static_cast<uint32_t>(bytes.size()), &errorOffset,
                                           &errorType));
        const bool runtimeAccepts = errorType == TSQueryErrorNone;
        EXPECT_EQ(grammar.highlightsQuery != nullptr, runtimeAccepts);

        const std::optional<std::string> read = platform::readFileBytes(widePath(file));
        ASSERT_TRUE(read);
        const QueryPtr again = compileQuery(grammar.language, *read);
        EXPECT_EQ(again != nullptr, runtimeAccepts);
        if (!runtimeAccepts || !grammar.highlightsQuery)
            continue;
        const uint32_t patterns = ts_query_pattern_count(direct.get());
        ASSERT_EQ(ts_query_pattern_count(grammar.highlightsQuery.get()), patterns);
        for (uint32_t i = 0; i < patterns; ++i) {
            EXPECT_EQ(ts_query_start_byte_for_pattern(grammar.highlightsQuery.get(), i),
                      ts_query_start_byte_for_pattern(direct.get(), i));
        }
        const uint32_t last = ts_query_start_byte_for_pattern(direct.get(), patterns - 1);
        EXPECT_EQ(bytes.compare(last, 1, "("), 0) << "offsets count the raw bytes";
    }
}

// A grammar that claims an ABI version the runtime refuses: the library and language load,
// but every query fails with TSQueryErrorLanguage, so the highlights query is null.
TEST_F(GrammarTest, RefusedAbiVersionFailsEveryQuery) {
    struct Case {
        const char* language;
        uint32_t version;
    };
    for (const Case c : {Case{"abi12", 12}, Case{"abi16", 16}}) {
        SCOPED_TRACE(c.language);
        GrammarFolder folder;
        folder.addLibrary(kFixtureDir / ("tree-sitter-" + std::string(c.language) + ".dll"),
                          c.language);
        folder.addQuery(c.language, "highlights", kJsonHighlights);
        folder.addQuery(c.language, "locals", "(object) @local.scope\n");
        folder.addQuery(c.language, "injections", "");

        Grammar grammar;
        const std::string language(c.language);
        ASSERT_TRUE(grammar.load(folder.wide(), std::u16string(language.begin(), language.end())));
        ASSERT_NE(grammar.language, nullptr);
        EXPECT_EQ(ts_language_abi_version(grammar.language), c.version);
        EXPECT_EQ(grammar.highlightsQuery, nullptr);
        EXPECT_EQ(grammar.localsQuery, nullptr);
        EXPECT_EQ(grammar.injectionsQuery, nullptr);

        uint32_t errorOffset = 0;
        TSQueryError errorType = TSQueryErrorNone;
        const QueryPtr direct(ts_query_new(grammar.language, "", 0, &errorOffset, &errorType));
        EXPECT_EQ(direct, nullptr);
        EXPECT_EQ(errorType, TSQueryErrorLanguage);
    }
}

} // namespace
} // namespace brindle::test
