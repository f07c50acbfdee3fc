// The language a file's first line names, such as a shebang ("#!/usr/bin/env python3"): each
// grammar's metadata gives a regular expression for it (first-line-regex of
// "<language>-language.txt"), and the first rule that finds the line decides.
#pragma once

#include <boost/regex.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brindle {

// Only this much of a first line is looked at; a shebang is short.
inline constexpr std::size_t kMaxFirstLineBytes = 1024;

// One language's rule: its name and its first-line regex, compiled.
struct FirstLineRule {
    std::string language;
    boost::regex regex;
};

// The rule of a language, or nullopt when the regex is empty or does not compile.
std::optional<FirstLineRule> makeFirstLineRule(std::string language, std::string_view regex);

// The rules of the languages, in their order, from their metadata files in the grammar folder;
// a language whose file is missing, unreadable, too large or without a usable regex has none.
std::vector<FirstLineRule> readFirstLineRules(const std::u16string& grammarFolder,
                                              const std::vector<std::string>& languages);

// The first line of the text: up to its line end ("\n", "\r\n" or "\r"), at most
// kMaxFirstLineBytes.
std::string_view firstLineOf(std::string_view text);

// The language of the first rule whose regex finds the line (searched; the pack's rules anchor
// themselves with "^#!"); empty when none does. A search the engine abandons as too complex
// counts as not found.
std::string languageOfFirstLine(std::string_view line, const std::vector<FirstLineRule>& rules);

} // namespace brindle
