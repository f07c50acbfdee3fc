// A plug-in folder of damaged grammars, driven through the plug-in's exports.
#include "GrammarFolderChecks.h"

#include "host/LexerHandle.h"
#include "platform/DynamicLibrary.h"
#include "tools/common/HostDocument.h"
#include "tools/common/PluginExports.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace brindle::host {

namespace {

#if defined(_WIN32)
// Builds a second plug-in folder from sound grammars, some of them damaged or renamed on the way,
// and records in the dump how the plug-in copes with it. The layout comes first, and a failed copy
// of the library ends the run there. The thread is then given a known error mode, a probe library
// reports the mode it was loaded under, and the copied plug-in is asked for its lexer list and for
// single lexers by name. The mode is compared last, so it covers all those loads. The constants
// chosen here let the same checks run on both platforms.
constexpr bool kNamesIgnoreCase = true;
// A mode of the caller's that the plug-in must leave as it found it.
constexpr unsigned kCallerMode = SEM_NOOPENFILEERRORBOX;
// Used as a mask: the bit must be set during a load. kCallerMode lacks it, so a load that set it
// and did not restore the mode shows at the end.
constexpr unsigned kLoadMode = SEM_FAILCRITICALERRORS;
unsigned threadErrorMode() {
    return static_cast<unsigned>(GetThreadErrorMode());
}
void setThreadErrorMode(unsigned mode) {
    SetThreadErrorMode(static_cast<DWORD>(mode), nullptr);
}
#else
// POSIX has no error mode: the check holds trivially there, and writes the same line.
constexpr bool kNamesIgnoreCase = false;
// With both modes 0 the mask test cannot fail and the final comparison is 0 with 0.
constexpr unsigned kCallerMode = 0;
constexpr unsigned kLoadMode = 0;
unsigned threadErrorMode() {
    return 0;
}
void setThreadErrorMode(unsigned) {}
#endif

// A file that cannot be opened reads as an empty string.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes no folders: the target's folder must exist already.
void writeAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Puts a space between names and none at the ends: "a" and "b" give "a b".
std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names)
        out += (out.empty() ? "" : " ") + name;
    return out;
}

} // namespace

void checkDamagedGrammars(const fs::path& pluginFolder, const fs::path& library,
                          const fs::path& grammarSource, const fs::path& probe, Dump& dump) {
    const fs::path folder = pluginFolder / "damaged-grammars";
    const fs::path grammars = folder / "TreeSitterGrammars";
    std::error_code error;
    fs::create_directories(grammars, error);
    const fs::path copy = folder / library.filename();
    // Overwriting lets a repeated run replace the copy it finds.
    fs::copy_file(library, copy, fs::copy_options::overwrite_existing, error);
    // Cut inside the library's sections, as an interrupted copy leaves it.
    const std::string whole = readAll(grammarSource / "tree-sitter-json.dll");
    // Keeps the first half, so 1000 bytes leave 500. The whole text is written below as
    // tree-sitter-json.dll, so the two libraries differ only in the cut.
    writeAll(grammars / "tree-sitter-cut.dll", whole.substr(0, whole.size() / 2));
    writeAll(grammars / "cut-highlights.scm", readAll(grammarSource / "json-highlights.scm"));
    writeAll(grammars / "Tree-Sitter-Lua.DLL", readAll(grammarSource / "tree-sitter-lua.dll"));
    writeAll(grammars / "lua-highlights.scm", readAll(grammarSource / "lua-highlights.scm"));
    // U+0163, whose low byte is "c": a name no entry function can end with, never taken for C.
    writeAll(grammars / fs::path(u"tree-sitter-\u0163.dll"),
             readAll(grammarSource / "tree-sitter-c.dll"));
    // Gives this grammar a query as well, so that a missing query cannot be why it is not listed.
    writeAll(grammars / fs::path(u"\u0163-highlights.scm"),
             readAll(grammarSource / "c-highlights.scm"));
    writeAll(grammars / "tree-sitter-json.dll", whole);
    writeAll(grammars / "json-highlights.scm", readAll(grammarSource / "json-highlights.scm"));
    if (error) {
        dump.fault("damaged grammars: cannot lay out " + folder.string() + ": " + error.message());
        return;
    }

    // Must come before the first load, as the last check compares against this mode.
    setThreadErrorMode(kCallerMode);
    {
        using ProbeFunction = unsigned (*)();
        const platform::LibraryHandle probed = platform::loadLibrary(probe.u16string());
        const auto modeAtLoad = reinterpret_cast<ProbeFunction>(
            platform::findSymbol(probed, "brindle_error_mode_at_load"));
        if (modeAtLoad == nullptr)
            dump.fault("damaged grammars: no error-mode probe at " + probe.string());
        else if ((modeAtLoad() & kLoadMode) != kLoadMode)
            dump.fault("damaged grammars: a library loaded with the error mode " +
                       std::to_string(modeAtLoad()));
        else
            dump.line("damaged grammars: libraries load with critical-error boxes off");
    }
    {
        const platform::LibraryHandle plugin = platform::loadLibrary(copy.u16string());
        const tools::PluginExports exports = tools::bindPluginExports(plugin);
        if (!exports.hasLexerProvider()) {
            dump.fault("damaged grammars: the copy of the plug-in does not load");
            return;
        }
        std::vector<std::string> names;
        const int count = exports.GetLexerCount();
        for (int i = 0; i < count; ++i)
            names.push_back(tools::lexerNameAt(exports, static_cast<unsigned>(i), 256));
        // Windows' enumeration matches tree-sitter-*.dll in any case; the upper-case library
        // names no lexer that could be made and is not listed, nor is the name of U+0163.
        const std::vector<std::string> expected = {"treesitter.cut", "treesitter.json"};
        // Order and length count as well: an additional name or a swapped pair is a fault.
        if (names == expected)
            dump.line("damaged grammars: listed as the system's file names give them");
        else
            dump.fault("damaged grammars: listed " + joined(names) + ", expected " +
                       joined(expected));

        // One request for a lexer: its name, whether it must be made, and the line written when
        // that holds.
        struct Row {
            const char* lexer;
            bool made;
            const char* what;
        };
        // Only the row for treesitter.lua depends on the platform. Its text names both outcomes,
        // so the dump reads the same either way.
        const Row rows[] = {
            {"treesitter.cut", false, "a truncated library makes no lexer"},
            // The entry function of a library is found by its exact name, tree_sitter_lua.
            {"treesitter.Lua", false, "Tree-Sitter-Lua.DLL makes no lexer named Lua"},
            {"treesitter.lua", kNamesIgnoreCase,
             "Tree-Sitter-Lua.DLL makes the lexer lua only where file names ignore case"},
            {"treesitter.json", true, "a sound grammar beside them makes its lexer"},
        };
        for (const Row& row : rows) {
            const LexerHandle lexer(exports.CreateLexer(row.lexer));
            // Catches both mismatches, a lexer made where none should be and none where one
            // should; the row then writes no line of success.
            if ((lexer != nullptr) != row.made) {
                dump.fault(std::string("damaged grammars: CreateLexer(") + row.lexer + ") " +
                           (lexer ? "made a lexer" : "made none"));
                continue;
            }
            if (lexer) {
                // Nine bytes, lexed from position 0 in a single call; every lexer that is made
                // gets this same text.
                const std::string text = "{\"a\": 1}\n";
                tools::HostDocument document(text);
                lexer->Lex(0, static_cast<Position>(text.size()), 0, &document);
                // One non-zero style among the nine bytes is enough to pass.
                if (document.styles() == std::string(text.size(), '\0'))
                    dump.fault(std::string("damaged grammars: ") + row.lexer + " styled nothing");
            }
            dump.line(std::string("damaged grammars: ") + row.what);
        }
    }
    // Compares the whole mode, not a mask, so a single bit left over is a fault. The mode belongs
    // to the thread, so this must run on the one that did the loading.
    if (threadErrorMode() == kCallerMode)
        dump.line("damaged grammars: the thread's error mode is the caller's again");
    else
        dump.fault("damaged grammars: the thread's error mode changed to " +
                   std::to_string(threadErrorMode()));
}

} // namespace brindle::host
