// Loading each grammar of a folder with the plug-in's own loader, and saying what became of it.
#include "tools/brindle/CheckCommand.h"

#include "folder/GrammarFolder.h"
#include "folder/LanguageNames.h"
#include "grammar/Grammar.h"
#include "lexer/passes/CaptureStyleMap.h"
#include "lexer/passes/PredicatesCheck.h"
#include "platform/FileSystem.h"
#include "platform/Utf16Conversion.h"

#include <cstdint>
#include <map>

namespace brindle::tools {

namespace {

// The languages of the folder: every grammar library (with what the folder makes of it), and
// every <language>-highlights.scm, whether or not the other file is there (the plug-in offers
// only the languages that have both, and check says what the others lack). A library the
// folder refuses is reported with its reason and not loaded.
struct CheckedLanguage {
    std::u16string wide;
    std::string refusal; // "tree-sitter-<name>.dll: refused: ..." for a refused library
};

std::optional<std::map<std::string, CheckedLanguage>> languagesIn(const std::u16string& folder) {
    const auto libraries = readGrammarFolder(folder);
    const auto highlights = platform::listFolder(folder, u"*" + std::u16string(kHighlightsSuffix));
    if (!libraries || !highlights)
        return std::nullopt;
    std::map<std::string, CheckedLanguage> languages;
    for (const GrammarFile& file : *libraries) {
        languages[file.language] = {file.wideLanguage, file.state == GrammarFileState::Refused
                                                           ? whyNotOffered(file)
                                                           : std::string()};
    }
    for (const std::u16string& name : *highlights) {
        if (name.size() <= kHighlightsSuffix.size())
            continue;
        const std::u16string wide = name.substr(0, name.size() - kHighlightsSuffix.size());
        languages.try_emplace(narrowName(wide), CheckedLanguage{wide, {}});
    }
    return languages;
}

// The system and processor this program was built for, as the build names them.
constexpr std::string_view kSystemName = BRINDLE_SYSTEM_NAME;
constexpr std::string_view kSystemProcessor = BRINDLE_SYSTEM_PROCESSOR;

std::uint32_t littleEndian(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t k = width; k-- > 0;)
        value = value << 8 | static_cast<unsigned char>(bytes[at + k]);
    return value;
}

// A processor by the number an object file gives it, in the words of the build's names.
std::string_view processorName(std::uint32_t pe, std::uint32_t elf, bool peFile) {
    struct Row {
        std::uint32_t pe;
        std::uint32_t elf;
        std::string_view name;
    };
    constexpr Row kProcessors[] = {
        {0x8664, 62, "x86-64"},
        {0x014C, 3, "x86"},
        {0xAA64, 183, "ARM64"},
        {0x01C4, 40, "ARM"},
    };
    for (const Row& row : kProcessors) {
        if (peFile ? row.pe == pe : row.elf == elf)
            return row.name;
    }
    return {};
}

// The build's name of a processor in the words of processorName.
std::string_view processorOfSystem(std::string_view processor) {
    if (processor == "x86_64" || processor == "AMD64" || processor == "amd64")
        return "x86-64";
    if (processor == "aarch64" || processor == "arm64" || processor == "ARM64")
        return "ARM64";
    if (processor == "i386" || processor == "i686" || processor == "x86")
        return "x86";
    return processor;
}

// What a query file of the grammar asks that the lexer makes the best of: one line per finding,
// "file:line:column: message", with "note: " before the message of a note.
void checkQueries(const Grammar& grammar, const std::u16string& folder,
                  const std::u16string& language, std::vector<std::string>& mistakes,
                  std::vector<std::string>& notes) {
    static const CaptureStyleMap styles;
    const struct {
        const TSQuery* query;
        std::u16string_view suffix;
        bool painted;
    } files[] = {
        {grammar.highlightsQuery.get(), u"-highlights.scm", true},
        {grammar.localsQuery.get(), u"-locals.scm", false},
        {grammar.injectionsQuery.get(), u"-injections.scm", false},
        {grammar.foldsQuery.get(), u"-folds.scm", false},
    };
    for (const auto& file : files) {
        if (file.query == nullptr)
            continue;
        const std::optional<std::string> source = platform::readFileBytes(
            folder + platform::kPathSeparator + language + std::u16string(file.suffix));
        if (!source)
            continue;
        const std::string name = printableName(narrowName(language + std::u16string(file.suffix)));
        for (const QueryFinding& finding :
             checkQuery(file.query, *source, file.painted ? &styles : nullptr)) {
            const std::string line = name + ":" + std::to_string(finding.line) + ":" +
                                     std::to_string(finding.column) + ": " +
                                     (finding.note ? "note: " : "") + finding.message;
            (finding.note ? notes : mistakes).push_back(line);
        }
    }
}

} // namespace

std::string foreignLibraryReason(std::string_view head, std::string_view system,
                                 std::string_view processor) {
    std::string_view format;
    std::string_view built;
    if (head.size() >= 0x40 && head.substr(0, 2) == "MZ") {
        format = "a Windows DLL";
        const std::uint32_t header = littleEndian(head, 0x3C, 4);
        if (header <= head.size() - 6 && head.substr(header, 4) == std::string_view("PE\0\0", 4))
            built = processorName(littleEndian(head, header + 4, 2), 0, true);
        if (system == "Windows")
            format = {};
    } else if (head.size() >= 20 && head.substr(0, 4) == "\x7F"
                                                         "ELF") {
        format = "a Linux shared object";
        if (head[5] == 1) // little-endian: the processors of processorName are
            built = processorName(0, littleEndian(head, 18, 2), false);
        if (system != "Windows" && system != "Darwin")
            format = {};
    } else if (head.size() >= 4 && (head.substr(0, 4) == "\xCF\xFA\xED\xFE" ||
                                    head.substr(0, 4) == "\xCA\xFE\xBA\xBE")) {
        format = "a macOS library";
        if (system == "Darwin")
            format = {};
    } else {
        return {};
    }
    const std::string_view running = processorOfSystem(processor);
    if (!format.empty()) {
        std::string reason(format);
        if (!built.empty())
            reason += " for " + std::string(built);
        return reason + "; this is " + std::string(system == "Darwin" ? "macOS" : system);
    }
    if (!built.empty() && !running.empty() && built != running)
        return "a library for " + std::string(built) + "; this is " + std::string(running);
    return {};
}

std::optional<CheckReport> checkGrammarFolder(const std::filesystem::path& folder,
                                              std::string& error) {
    const std::u16string wideFolder = platform::utf16FromUtf8(folder.string());
    if (platform::entryKind(wideFolder) != platform::EntryKind::Directory) {
        error = "no grammar folder at " + folder.string();
        return std::nullopt;
    }
    const auto languages = languagesIn(wideFolder);
    if (!languages) {
        error = "cannot list " + folder.string();
        return std::nullopt;
    }
    if (languages->empty()) {
        error = "no grammars in " + folder.string() +
                " (no tree-sitter-<language>.dll, no <language>-highlights.scm)";
        return std::nullopt;
    }

    CheckReport report;
    for (const auto& [language, checked] : *languages) {
        report.lines += printableName(language) + ": ";
        if (!checked.refusal.empty()) {
            report.failed = true;
            report.lines += checked.refusal + "\n";
            continue;
        }
        Grammar grammar;
        grammar.load(wideFolder, checked.wide);
        for (LoadFailure& problem : grammar.problems) {
            if (problem.kind != LoadFailureKind::NoLibrary)
                continue;
            // The system's reason for an object file of another system says little ("invalid
            // ELF header"); its first bytes say what it is.
            const std::optional<std::string> bytes = platform::readFileBytes(
                wideFolder + platform::kPathSeparator + u"tree-sitter-" + checked.wide + u".dll");
            const std::string foreign =
                bytes ? foreignLibraryReason(*bytes, kSystemName, kSystemProcessor) : std::string();
            if (!foreign.empty())
                problem.detail = foreign;
        }
        std::vector<std::string> mistakes;
        std::vector<std::string> notes;
        checkQueries(grammar, wideFolder, checked.wide, mistakes, notes);
        if (grammar.problems.empty() && mistakes.empty())
            report.lines += "ok";
        for (std::size_t i = 0; i < grammar.problems.size(); ++i)
            report.lines += (i ? "; " : "") + describeLoadFailure(grammar.problems[i]);
        if (!grammar.problems.empty() && grammar.whyUnusable() == nullptr)
            report.lines += " (the grammar works without it)";
        for (std::size_t i = 0; i < mistakes.size(); ++i)
            report.lines += (i || !grammar.problems.empty() ? "; " : "") + mistakes[i];
        report.lines += "\n";
        for (const std::string& note : notes)
            report.lines += "  " + note + "\n";
        report.failed = report.failed || !grammar.problems.empty() || !mistakes.empty();
    }
    return report;
}

} // namespace brindle::tools
