// Injected language names that are not grammar names: a query asks for "js", "py" or "sh", and
// the grammar that answers to it says so in its metadata's injection regex.
#pragma once

#include "lexer/passes/RegexSearch.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brindle {

// One grammar's injection regex, compiled.
struct InjectionAlias {
    std::string language;
    boost::regex regex;
};

// The alias of a grammar, or nullopt when it has no regex or the regex does not compile (or is
// longer than kLongestRegex).
std::optional<InjectionAlias> makeInjectionAlias(std::string language, std::string_view regex);

// The language an injection asking for the name gets: of the aliases whose regex finds the
// name (searched, not anchored, as grammar authors write them: "py" finds "python"), the first
// whose regex also finds its own language's name (typescript's "^(ts|typescript)$" for "ts",
// over tsx's same regex), else the first. Empty when none finds it, and for an empty name. A
// search the engine abandons as too complex counts as not found.
std::string resolveInjectionName(std::string_view name, const std::vector<InjectionAlias>& aliases);

// The aliases of every "<language>-language.txt" in a grammar folder whose language keeps the
// name rule (isGrammarName), in the byte order of the language names; nothing for a folder that
// cannot be listed, and nothing from a file that cannot be read or is larger than a metadata
// file can be.
std::vector<InjectionAlias> readInjectionAliases(const std::u16string& grammarFolder);

// The aliases of one grammar folder with the answers given so far. Documents choose the names
// (a code fence's info string), so at most kMaxRemembered answers are kept; later names are
// resolved each time they are asked for.
class InjectionNameTable {
public:
    static constexpr std::size_t kMaxRemembered = 256;

    explicit InjectionNameTable(std::vector<InjectionAlias> grammarAliases)
        : aliases(std::move(grammarAliases)) {}
    const std::string& resolve(std::string_view name);

private:
    std::vector<InjectionAlias> aliases;
    std::vector<std::pair<std::string, std::string>> remembered;
    std::string scratch;
};

} // namespace brindle
