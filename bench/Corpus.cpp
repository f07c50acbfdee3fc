// Building the benchmark corpus from the repository's sample files.
#include "bench/Corpus.h"

#include "folder/PackLanguages.h"
#include "grammar/TreeSitterHandles.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

namespace brindle::bench {

namespace {

namespace fs = std::filesystem;

// Turns sample sources into documents of a wanted size. For each row, buildCorpus has
// buildDocument read the language's samples, adapt them so that they can be joined, and repeat
// them up to the target; twinOf then derives a variant of equal length. The samples are read from
// disk again for each document. A language without samples yields an empty text, and its row is
// left out. brokenDocument and parsesWithErrors work on text already in memory.
constexpr std::size_t kMegabyte = 1u << 20;

// Whether the file is a source of the language: its extension is one the pack's declaration
// gives the language. Anything else beside the sources (expected styles, fold levels) is not.
bool isSourceOf(const fs::path& path, const std::string& language) {
    std::string extension = path.extension().string();
    if (extension.empty())
        return false;
    // path::extension keeps the dot, so ".py" becomes "py" for the lookup.
    extension.erase(0, 1);
    const PackLanguage* pack = packLanguageForExtension(extension);
    return pack != nullptr && pack->name == language;
}

std::vector<fs::path> sourcesIn(const fs::path& folder, const std::string& language) {
    std::vector<fs::path> files;
    std::error_code error;
    // A missing folder gives an empty list rather than an exception, so a language may have
    // samples in just one of the two places sampleFiles looks.
    if (!fs::is_directory(folder, error))
        return files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error) && isSourceOf(entry.path(), language))
            files.push_back(entry.path());
    }
    // Directory iteration has no specified order; sorting keeps the built document the same from
    // run to run.
    std::sort(files.begin(), files.end());
    return files;
}

std::string readWhole(const fs::path& path) {
    // Binary mode keeps CRLF bytes as they are. A file that can't be opened reads as empty, and
    // readSamples skips it.
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// The samples of the language, each ending with a line break.
std::vector<std::string> readSamples(const fs::path& sourceDir, const std::string& language) {
    std::vector<std::string> samples;
    for (const fs::path& path : sampleFiles(sourceDir, language)) {
        std::string text = readWhole(path);
        if (text.empty())
            continue;
        if (text.back() != '\n')
            text.push_back('\n');
        samples.push_back(std::move(text));
    }
    return samples;
}

std::string trimmed(const std::string& text) {
    // The parameter is unsigned char because std::isspace is undefined for negative values, which
    // UTF-8 bytes can be as plain char.
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    const auto first = std::find_if(text.begin(), text.end(), notSpace);
    const auto last = std::find_if(text.rbegin(), text.rend(), notSpace).base();
    // For text of spaces alone, first is the end and last the beginning, so the result is empty.
    return first < last ? std::string(first, last) : std::string();
}

} // namespace

std::vector<fs::path> sampleFiles(const fs::path& sourceDir, const std::string& language) {
    std::vector<fs::path> files = sourcesIn(sourceDir / "tests" / "examples" / language, language);
    for (const fs::path& path : sourcesIn(sourceDir / "bench" / "samples", language))
        files.push_back(path);
    return files;
}

// A parse that gives no tree counts as an error too.
bool parsesWithErrors(const TSLanguage* grammar, const std::string& text) {
    ParserPtr parser(ts_parser_new());
    ts_parser_set_language(parser.get(), grammar);
    const TreePtr tree(ts_parser_parse_string(parser.get(), nullptr, text.data(),
                                              static_cast<std::uint32_t>(text.size())));
    return !tree || ts_node_has_error(ts_tree_root_node(tree.get()));
}

std::string buildDocument(const fs::path& sourceDir, const std::string& language,
                          std::size_t targetBytes, const TSLanguage* cleanWith) {
    std::vector<std::string> samples = readSamples(sourceDir, language);
    if (cleanWith != nullptr)
        std::erase_if(samples, [&](const std::string& sample) {
            return parsesWithErrors(cleanWith, sample);
        });
    if (samples.empty())
        return {};

    std::string head, separator, tail;
    std::vector<std::string> pieces = samples;
    // JSON allows one top-level value, so the samples become elements of one array: 1 and {"a":2}
    // give "[", "1,", {"a":2} and "]" on separate lines.
    if (language == "json") {
        head = "[\n";
        separator = ",\n";
        tail = "\n]\n";
        for (std::string& piece : pieces)
            piece = trimmed(piece);
    } else if (language == "lua") {
        // In Lua a return must end its block, so each sample gets its own block. The line break
        // readSamples ensures keeps "end" out of a closing line comment.
        for (std::string& piece : pieces)
            piece = "do\n" + piece + "end\n";
    }

    std::string document = head;
    document.reserve(targetBytes + tail.size() + 64 * 1024);
    bool first = true;
    // The size is checked between rounds, so the document holds whole rounds and may pass the
    // target: samples of 300 KB with a 1024 KB target stop after four rounds, at 1200 KB.
    while (document.size() + tail.size() < targetBytes) {
        for (const std::string& piece : pieces) {
            if (!first)
                document += separator;
            document += piece;
            first = false;
        }
    }
    document += tail;
    return document;
}

// Puts an opener without its closer near the start and a lone quote near the end, or unfinished
// tags for HTML. For 3200 bytes the searches start at offsets 100 and 3100.
std::string brokenDocument(const std::string& text, const std::string& language) {
    // Inserts the line at the first line start at or after the offset.
    const auto insertLine = [](std::string& into, std::size_t offset, const std::string& line) {
        const std::size_t lineEnd = into.find('\n', offset);
        // With no line break after the offset, the line goes at the end of the text.
        const std::size_t at = lineEnd == std::string::npos ? into.size() : lineEnd + 1;
        into.insert(at, line);
    };
    const bool html = language == "html";
    const std::string bracket = html ? "<div class=\"open\n" : language == "yaml" ? "[\n" : "(\n";
    const std::string string = html ? "<p\n" : "\"\n";
    std::string broken = text;
    // The end first, so that the offset near the start stays where it was.
    insertLine(broken, text.size() - text.size() / 32, string);
    insertLine(broken, text.size() / 32, bracket);
    return broken;
}

// Changes one byte, searching from the middle and wrapping round: a digit if there is one, else a
// lowercase letter. "a1b2" starts at "b" and becomes "a1b1". Text with neither, or empty text,
// comes back unchanged.
std::string twinOf(const std::string& text) {
    std::string twin = text;
    const std::size_t middle = text.size() / 2;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t at = (middle + i) % text.size();
        const char c = text[at];
        if (c >= '0' && c <= '9') {
            // Writing 1 or 2, never 0, can't create a leading zero.
            twin[at] = c == '1' ? '2' : '1';
            return twin;
        }
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t at = (middle + i) % text.size();
        const char c = text[at];
        if (c >= 'a' && c <= 'z') {
            twin[at] = c == 'x' ? 'y' : 'x';
            return twin;
        }
    }
    return twin;
}

std::vector<CorpusFile> buildCorpus(const fs::path& sourceDir) {
    struct Row {
        // The label names the row in results and may differ from the language, which selects the
        // samples.
        const char* label;
        const char* language;
        std::size_t bytes;
    };
    static const Row rows[] = {
        {"python", "python", kMegabyte},
        {"javascript", "javascript", kMegabyte},
        {"c", "c", kMegabyte},
        {"rust", "rust", kMegabyte},
        {"json-5MB", "json", 5 * kMegabyte},
        {"html", "html", kMegabyte},
    };
    std::vector<CorpusFile> corpus;
    for (const Row& row : rows) {
        CorpusFile file{
            row.label, row.language, buildDocument(sourceDir, row.language, row.bytes), {}};
        if (file.text.empty())
            continue;
        file.twin = twinOf(file.text);
        corpus.push_back(std::move(file));
    }
    return corpus;
}

} // namespace brindle::bench
