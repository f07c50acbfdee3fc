// The grammar folder of every load failure, from the pack's JSON grammar and the fixtures.
#include "support/FailureKindsFolder.h"

#include "support/TestPaths.h"

#include <fstream>

namespace brindle::test {

namespace fs = std::filesystem;

namespace {

// Keeps two things in step: a table of what loading each grammar must report, and the files that
// cause it. The language name ties a row to its library and query files. Reasons quote file names
// and one-based line and column positions, so editing a query text below can shift the position
// its row expects. The files are written from copies of two real libraries, some fixtures and
// short query strings.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. The sorting is done by hand: a new row has to go in at its place by name.
const std::vector<FailureKindRow>& failureKindRows() {
    using K = LoadFailureKind;
    // Columns point at the offending token itself. In badcapture the @ stands in column 20 and its
    // name t in 21; in badfield, nokey starts in column 7, after "(pair ". badlocals is usable
    // despite its failure because its highlights query is sound.
    static const std::vector<FailureKindRow> rows = {
        {"abi16", false, K::LanguageVersion,
         "tree-sitter-abi16.dll: language ABI version 16 out of range: the runtime reads 13 to 15"},
        {"badcapture", false, K::QueryFailed,
         "badcapture-highlights.scm:1:21: unknown capture \"t\""},
        {"badfield", false, K::QueryFailed, "badfield-highlights.scm:2:7: unknown field \"nokey\""},
        {"badlocals", true, K::QueryFailed,
         "badlocals-locals.scm:3:2: unknown node type \"nosuch\""},
        {"badnode", false, K::QueryFailed,
         "badnode-highlights.scm:2:2: unknown node type \"nosuch\""},
        {"badstructure", false, K::QueryFailed,
         "badstructure-highlights.scm:1:9: impossible pattern: the grammar has no such structure"},
        {"badsyntax", false, K::QueryFailed,
         "badsyntax-highlights.scm:3:1: syntax error at the end"},
        {"good", true, std::nullopt, ""},
        {"noentry", false, K::NoEntryFunction,
         "tree-sitter-noentry.dll: the library does not export tree_sitter_noentry"},
        {"nohighlights", false, K::NoQueryFile,
         "nohighlights-highlights.scm: cannot be read (not found)"},
        {"nolibrary", false, K::NoLibrary,
         "tree-sitter-nolibrary.dll: the library cannot be loaded (", true},
        {"nulllang", false, K::NoLanguage,
         "tree-sitter-nulllang.dll: tree_sitter_nulllang() returned no language"},
        {"refused", false, K::QueryFailed,
         "refused-highlights.scm:1:14: refused: \"+\" repeats a pattern that can match no node"},
        {"toodeep", false, K::QueryFailed,
         "toodeep-highlights.scm:1:513: refused: nested more than 512 levels deep"},
        {"truncated", false, K::NoLibrary,
         "tree-sitter-truncated.dll: the library cannot be loaded (truncated: a part the loader "
         "maps lies past the end of the file)"},
    };
    return rows;
}

void writeFailureKindsFolder(const fs::path& folder) {
    fs::create_directories(folder);
    // Serves the grammars that must get past the entry function check, whatever language name the
    // copy bears.
    const fs::path named = kFixtureDir / "tree-sitter-named-json.dll";
    const fs::path json = kGrammarDir / "tree-sitter-json.dll";
    // Overwriting lets the folder be filled a second time; without it copy_file would throw on the
    // existing file.
    const auto library = [&](const std::string& language, const fs::path& from) {
        fs::copy_file(from, folder / ("tree-sitter-" + language + ".dll"),
                      fs::copy_options::overwrite_existing);
    };
    const auto query = [&](const std::string& language, const std::string& kind,
                           const std::string& source) {
        writeBytes(folder / (language + "-" + kind + ".scm"), source);
    };
    // Valid for the JSON grammar, so that a grammar given this text fails for its library or its
    // locals and not for its highlights.
    const std::string highlights = "(string) @string\n(number) @number\n";

    library("good", named);
    query("good", "highlights", highlights);
    query("good", "locals", "(object) @local.scope\n");

    library("abi16", kFixtureDir / "tree-sitter-abi16.dll");
    query("abi16", "highlights", highlights);
    library("nulllang", kFixtureDir / "tree-sitter-nulllang.dll");
    query("nulllang", "highlights", highlights);
    // The pack's JSON library has no entry function of another name.
    library("noentry", json);
    query("noentry", "highlights", highlights);
    writeBytes(folder / "tree-sitter-nolibrary.dll", "this is no library\n");
    query("nolibrary", "highlights", highlights);
    // The cut must fall inside the library: were the file 4096 bytes or shorter, substr would
    // return it whole and nothing would be truncated.
    writeBytes(folder / "tree-sitter-truncated.dll", readFile(json).substr(0, 4096));
    query("truncated", "highlights", highlights);
    // No query is written here, as the absent highlights file is the failure wanted.
    library("nohighlights", named);

    library("badnode", named);
    query("badnode", "highlights", "(string) @string\n(nosuch) @number\n");
    library("badfield", named);
    query("badfield", "highlights", "(string) @string\n(pair nokey: (string) @string)\n");
    library("badcapture", named);
    query("badcapture", "highlights", "((string) @s (#eq? @t \"x\"))\n");
    library("badsyntax", named);
    query("badsyntax", "highlights", "(string) @string\n(number\n");
    library("badstructure", named);
    query("badstructure", "highlights", "(string (number))\n");
    library("refused", named);
    query("refused", "highlights", "(string)? @s +\n");
    library("toodeep", named);
    // One level more than the 512 allowed; the reported column 513 is that of the last opening
    // parenthesis.
    query("toodeep", "highlights", std::string(513, '(') + "string" + std::string(513, ')'));
    library("badlocals", named);
    query("badlocals", "highlights", highlights);
    query("badlocals", "locals", "; scopes\n\n(nosuch) @local.scope\n");
}

} // namespace brindle::test
