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

namespace brindle::tools {

// Fields:
//   lines   one per grammar, sorted by name: "<language>: ok", or "<language>: " followed by
//           each problem ("file:line:column: reason", or "file: reason"), joined by "; "
//   failed  whether any grammar had a problem (a query file that failed counts, even when the
//           grammar can still be used without it)
struct CheckReport {
    std::string lines;
    bool failed = false;
};

// The report of the folder. nullopt, with a one-line reason in `error`, when the folder cannot
// be listed or holds no grammar (no tree-sitter-<language>.dll, no <language>-highlights.scm).
std::optional<CheckReport> checkGrammarFolder(const std::filesystem::path& folder,
                                              std::string& error);

} // namespace brindle::tools
