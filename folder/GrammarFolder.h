// The layout of the grammar folder, read the same way by the plug-in and by every tool: the
// file names in it, which of its grammar libraries name a grammar, and which of those the
// editor is offered as lexers.
//   tree-sitter-<language>.dll   the grammar library; <language> keeps the name rule of
//                                grammarNameProblem()
//   <language>-highlights.scm    required for a lexer; -locals, -injections, -folds.scm optional
//   <language>-language.txt      the language's metadata (folder/LanguageMetadata.h)
//   <language>.injection-only    an entry of any kind: the language serves injections only
#pragma once

#include "folder/LanguageMetadata.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brindle {

// The folder beside the plug-in library that holds the grammar libraries and their queries.
inline constexpr std::u16string_view kGrammarFolderName = u"TreeSitterGrammars";

inline constexpr std::u16string_view kLibraryPrefix = u"tree-sitter-";
inline constexpr std::u16string_view kLibrarySuffix = u".dll";
inline constexpr std::u16string_view kHighlightsSuffix = u"-highlights.scm";
// A language marked by an entry of this name beside its grammar serves injections only.
inline constexpr std::u16string_view kInjectionOnlySuffix = u".injection-only";

// The editor keeps the lexers of one plug-in in a fixed array of this many entries and writes
// past its end when offered more, so no more than this are offered.
inline constexpr std::size_t kMaxListedLanguages = 30;

// "tree-sitter-<language>.dll".
std::u16string libraryFileName(std::u16string_view language);

// What the folder makes of one grammar library, in the order they are decided.
enum class GrammarFileState {
    Refused,       // the file name gives no grammar name (the name rule, or the letter case
                   // of "tree-sitter-" and ".dll" where the system's listing ignores case)
    NoHighlights,  // no <language>-highlights.scm beside it
    InjectionOnly, // marked as serving injections only: loadable by name, not offered
    Offered,       // offered to the editor as the lexer treesitter.<language>
    PastLimit,     // would be offered, but sorts after the first kMaxListedLanguages
};

// Fields:
//   fileName      the library's file name, decoded to UTF-8
//   wideLanguage  the language part of the file name, as the system gave it
//   language      the same decoded to UTF-8 (narrowName); for a Refused file it may hold
//                 anything: show it through printableName()
//   state         what the folder makes of it
//   reason        for Refused, why, in a few words
struct GrammarFile {
    std::string fileName;
    std::u16string wideLanguage;
    std::string language;
    GrammarFileState state = GrammarFileState::Offered;
    std::string reason;
};

// The grammar libraries among the file names of a folder (as a listing for
// "tree-sitter-*.dll" gives them), sorted byte-wise by language: names the pattern could not
// have matched, and "tree-sitter-.dll", are left out. `exists` tells whether the folder holds
// an entry of the given name (any kind). Pure apart from `exists`.
std::vector<GrammarFile>
classifyGrammarFiles(const std::vector<std::u16string>& fileNames,
                     const std::function<bool(const std::u16string&)>& exists);

// The grammar libraries of the folder, classified; nullopt when it is no folder or cannot be
// listed. Opens no library.
std::optional<std::vector<GrammarFile>> readGrammarFolder(const std::u16string& folder);

// The languages of the files in the given state, in the files' order.
std::vector<std::string> languagesIn(const std::vector<GrammarFile>& files, GrammarFileState state);

// The languages the editor is offered: at most kMaxListedLanguages, sorted byte-wise.
std::vector<std::string> offeredLanguages(const std::vector<GrammarFile>& files);

// Why a file is not offered, in a few words ("no lua-highlights.scm beside it"); empty for an
// offered or injection-only file.
std::string whyNotOffered(const GrammarFile& file);

// The metadata file of the language in the folder, parsed; nullopt when it is missing, not a
// readable file, or larger than kMaxLanguageMetadataBytes.
std::optional<LanguageMetadata> readLanguageMetadata(const std::u16string& folder,
                                                     std::u16string_view language);

} // namespace brindle
