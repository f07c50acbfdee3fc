// brindle check: every grammar of a grammar folder loaded as the plug-in loads it, and for each
// one line with "ok" or what went wrong, in which file and where.
//
// The reasons are kept from the editor on purpose, and the plug-in library exports nothing but
// the nine host functions, so no reason can be asked of it. This command therefore links the
// plug-in's own grammar loading (grammar/: the loader, the query compiler and its safety scan)
// and runs it here: the same code on the same files, so its verdict is the plug-in's.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace brindle::tools {

// Fields:
//   lines   one per grammar, sorted by name: "<language>: ok", or "<language>: " followed by
//           each problem ("file:line:column: reason", or "file: reason"), joined by "; ": the
//           failures of loading, then the predicates the lexer ignores or cannot answer. Under
//           it, indented by two spaces, one line per note ("file:line:column: note: ..."):
//           what works but may surprise, such as a capture name that matches no style.
//   failed  whether any grammar had a problem (a query file that failed counts, even when the
//           grammar can still be used without it); notes are no failure
struct CheckReport {
    std::string lines;
    bool failed = false;
};

// The report of the folder. nullopt, with a one-line reason in `error`, when the folder cannot
// be listed or holds no grammar (no tree-sitter-<language>.dll, no <language>-highlights.scm).
std::optional<CheckReport> checkGrammarFolder(const std::filesystem::path& folder,
                                              std::string& error);

// What the first bytes of a library that would not load say it is, when it is an object file of
// another system or processor than the one named (the build's system name: "Linux",
// "Windows", "Darwin", and processor: "x86_64", "AMD64", "aarch64"): "a Windows DLL for
// x86-64; this is Linux", "a library for ARM64; this is x86-64". Empty when it is none of
// those, or of this system and processor.
std::string foreignLibraryReason(std::string_view head, std::string_view system,
                                 std::string_view processor);

} // namespace brindle::tools
