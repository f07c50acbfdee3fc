// The metadata file a grammar folder holds beside a grammar, "<language>-language.txt": what
// the plug-in and the tools learn of a language besides its grammar, copied from the grammar
// package's tree-sitter.json. One "key: value" per line; '#' starts a comment line; unknown
// keys are ignored, so that the file can grow.
//   file-types        extensions ("py") and whole file names (".bashrc", "Makefile"),
//                     separated by spaces
//   first-line-regex  a regular expression that finds a first line marking a file of the
//                     language (a shebang)
//   injection-regex   a regular expression that finds the names under which other languages'
//                     injections ask for this one ("js" for javascript)
// The plug-in reads the injection regex, the tools the file types and the first line. Both
// share this reader, which is pure: it is handed the file's text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brindle {

inline constexpr std::string_view kLanguageMetadataSuffix = "-language.txt";

// A metadata file larger than this is not read: the file is a few lines.
inline constexpr std::size_t kMaxLanguageMetadataBytes = 64 * 1024;

struct LanguageMetadata {
    std::vector<std::string> fileTypes;
    std::string firstLineRegex;
    std::string injectionRegex;
};

namespace metadata_detail {

inline std::string_view trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace metadata_detail

// The metadata in a file's text. Lines without a colon, and a key given twice after its first,
// are ignored.
inline LanguageMetadata parseLanguageMetadata(std::string_view text) {
    using metadata_detail::trimmed;
    LanguageMetadata metadata;
    bool seenTypes = false, seenFirstLine = false, seenInjection = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        line = trimmed(line);
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view key = trimmed(line.substr(0, colon));
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (key == "file-types" && !seenTypes) {
            seenTypes = true;
            std::string_view rest = value;
            while (!rest.empty()) {
                const std::size_t gap = rest.find_first_of(" \t");
                const std::string_view word = rest.substr(0, gap);
                if (!word.empty())
                    metadata.fileTypes.emplace_back(word);
                rest = gap == std::string_view::npos ? std::string_view() : rest.substr(gap + 1);
            }
        } else if (key == "first-line-regex" && !seenFirstLine) {
            seenFirstLine = true;
            metadata.firstLineRegex = value;
        } else if (key == "injection-regex" && !seenInjection) {
            seenInjection = true;
            metadata.injectionRegex = value;
        }
    }
    return metadata;
}

} // namespace brindle
