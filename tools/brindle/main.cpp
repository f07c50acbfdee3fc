// brindle: a command-line host for the plug-in library. It loads the library as an editor does,
// through its lexer-provider exports only, and shows what the lexers make of files: coloured in
// the terminal, as an HTML page, or as a dump of style runs and fold levels.
#include "host/PrivateCalls.h"
#include "styles/PackLanguages.h"
#include "tools/brindle/CheckCommand.h"
#include "tools/brindle/CommandLine.h"
#include "tools/brindle/InputFile.h"
#include "tools/brindle/LanguageChoice.h"
#include "tools/brindle/LexerProvider.h"
#include "tools/brindle/Outputs.h"
#include "tools/brindle/PagedOutput.h"
#include "tools/brindle/ScitePropertiesCommand.h"
#include "tools/brindle/StyledDocument.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace brindle;
using namespace brindle::tools;

namespace {

constexpr std::string_view kLexerPrefix = "treesitter.";

// Styling a file larger than this shows a line on standard error while it runs (when that is
// a terminal): the lexer may take seconds.
constexpr std::size_t kProgressThreshold = 4u << 20;

// A failure of the command: the exit code and the one line that explains it.
struct Failure {
    int exitCode;
    std::string message;
};

Failure usage(std::string message) {
    return Failure{kExitUsage, std::move(message)};
}

// The folder of this program, from the kernel's link to it, or from argv[0].
fs::path programFolder(const char* argv0) {
    std::error_code failure;
    fs::path self = fs::read_symlink("/proc/self/exe", failure);
    if (failure)
        self = fs::absolute(argv0, failure);
    return self.parent_path();
}

// The libraries to look for without --library, in order: Brindle.so beside this program, then
// the one the build made (its place relative to this program is fixed when it is built).
std::vector<fs::path> defaultLibraries(const char* argv0) {
    const fs::path folder = programFolder(argv0);
    return {folder / "Brindle.so", (folder / BRINDLE_BUILT_PLUGIN_RELATIVE).lexically_normal()};
}

// The library to load: --library, else the first default that exists; nullopt, with the
// message naming every path looked at, when none does.
std::optional<fs::path> libraryToLoad(const Options& options, const char* argv0,
                                      std::string& error) {
    if (options.library)
        return *options.library;
    const std::vector<fs::path> candidates = defaultLibraries(argv0);
    std::string searched;
    for (const fs::path& candidate : candidates) {
        std::error_code failure;
        if (fs::is_regular_file(candidate, failure))
            return candidate;
        searched += (searched.empty() ? "" : " and ") + candidate.string();
    }
    error = "plug-in library not found: looked for " + searched + "; name it with --library";
    return std::nullopt;
}

fs::path grammarFolderOf(const LexerProvider& plugin) {
    return plugin.path().parent_path() / "TreeSitterGrammars";
}

std::vector<std::string> languagesOf(const std::vector<std::string>& lexerNames) {
    std::vector<std::string> languages;
    for (const std::string& name : lexerNames) {
        const std::string_view view = name;
        languages.emplace_back(view.starts_with(kLexerPrefix) ? view.substr(kLexerPrefix.size())
                                                              : view);
    }
    return languages;
}

std::string knownList(const std::vector<KnownLanguage>& languages, const LexerProvider& plugin) {
    if (languages.empty())
        return "known: none; the library found no grammars in " + grammarFolderOf(plugin).string();
    std::string list = "known: ";
    for (std::size_t i = 0; i < languages.size(); ++i)
        list += (i ? ", " : "") + languages[i].name;
    return list;
}

std::optional<ByteRange> parseRange(const std::optional<std::string>& text, Position length,
                                    Failure& failure) {
    if (!text)
        return ByteRange{0, length};
    const auto number = [](std::string_view digits, Position& value) {
        if (digits.empty() ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return error == std::errc() && end == digits.data() + digits.size();
    };
    const std::string_view view = *text;
    const auto colon = view.find(':');
    ByteRange range;
    if (colon == std::string_view::npos || !number(view.substr(0, colon), range.start) ||
        !number(view.substr(colon + 1), range.end)) {
        failure = usage("--range wants START:END in bytes, not " + *text);
        return std::nullopt;
    }
    if (range.start > range.end || range.end > length) {
        failure = usage("--range " + *text + " does not fit the file: it needs START <= END <= " +
                        std::to_string(length) + " (the file's length in bytes)");
        return std::nullopt;
    }
    return range;
}

bool wantColour(ColourMode mode) {
    if (mode != ColourMode::Auto)
        return mode == ColourMode::Always;
    // NO_COLOR set to anything but the empty string turns colour off; so does a terminal
    // that cannot show it, or output that is not a terminal at all.
    const char* noColour = std::getenv("NO_COLOR");
    if (noColour != nullptr && noColour[0] != '\0')
        return false;
    const char* terminal = std::getenv("TERM");
    if (terminal != nullptr && std::string_view(terminal) == "dumb")
        return false;
    return isatty(STDOUT_FILENO) == 1;
}

std::optional<Failure> writeStandardOutput(const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        return Failure{kExitFailure,
                       std::string("cannot write the output: ") + std::strerror(errno)};
    return std::nullopt;
}

std::optional<Failure> writeFile(const std::string& path, const std::string& text) {
    if (path == "-")
        return writeStandardOutput(text);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return Failure{kExitFailure, "cannot write " + path + ": " + std::strerror(errno)};
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
        return Failure{kExitFailure,
                       "cannot write " + path + ": " + std::strerror(written ? errno : writeError)};
    return std::nullopt;
}

void report(const Failure& failure) {
    std::fprintf(stderr, "brindle: %s\n", failure.message.c_str());
}

// check: the grammar folder's report on standard output; exit 1 when a grammar failed.
std::optional<Failure> runCheck(const Options& options, const fs::path& libraryPath,
                                bool& anyFailed) {
    const fs::path folder = options.files.empty() ? libraryPath.parent_path() / "TreeSitterGrammars"
                                                  : fs::path(options.files.front());
    std::string error;
    const std::optional<CheckReport> checked = checkGrammarFolder(folder, error);
    if (!checked)
        return Failure{kExitFailure, error};
    anyFailed = checked->failed;
    return writeStandardOutput(checked->lines);
}

// scite-properties: the folder's properties on standard output (the folder beside the library
// when none is given).
int runSciteProperties(const Options& options, const fs::path& libraryPath) {
    const fs::path folder = options.files.empty() ? libraryPath.parent_path() / "TreeSitterGrammars"
                                                  : fs::path(options.files.front());
    const PaletteKind kind = options.theme == Theme::Dark ? PaletteKind::Dark : PaletteKind::Light;
    std::string error;
    const std::optional<std::string> text = sciteFolderProperties(folder, kind, error);
    const std::optional<Failure> failure =
        text ? writeStandardOutput(*text) : Failure{kExitFailure, error};
    if (failure)
        report(*failure);
    return failure ? failure->exitCode : 0;
}

std::optional<Failure> runList(const LexerProvider& plugin) {
    std::string out;
    for (const std::string& name : plugin.lexerNames())
        out += name + "\n";
    if (out.empty())
        return Failure{kExitFailure, "the library offers no lexers: it found no grammars in " +
                                         grammarFolderOf(plugin).string()};
    return writeStandardOutput(out);
}

// A line on standard error while a large input is styled, taken away once the first of it is
// done. Only for a terminal: a log or a pipe gets nothing.
class ProgressLine {
public:
    ProgressLine(const std::string& name, std::size_t bytes) {
        if (bytes <= kProgressThreshold || isatty(STDERR_FILENO) != 1)
            return;
        shown = true;
        std::fprintf(stderr, "brindle: styling %s (%.1f MiB)...", name.c_str(),
                     static_cast<double>(bytes) / (1 << 20));
        std::fflush(stderr);
    }
    ~ProgressLine() { done(); }
    void done() {
        if (shown) {
            std::fputs("\r\x1b[K", stderr);
            std::fflush(stderr);
            shown = false;
        }
    }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

private:
    bool shown = false;
};

// What every file of one styling command shares.
struct StylingContext {
    const Options& options;
    const LexerProvider& plugin;
    std::vector<KnownLanguage> languages;
    std::vector<std::string> offered;
    std::optional<std::string> namedLanguage; // --lang, resolved
    TerminalLook look;
    PagedOutput* output; // highlight's
};

// A binary file, as bat and git tell one: a NUL byte near its start.
bool looksBinary(std::string_view text) {
    constexpr std::size_t kLookedAt = 8 << 10;
    return text.substr(0, kLookedAt).find('\0') != std::string_view::npos;
}

std::optional<Failure> outputFailure(const PagedOutput& output) {
    return Failure{kExitFailure, output.error()};
}

// highlight: the styled text goes out a stretch at a time, as soon as each is styled.
std::optional<Failure> highlightOne(const StylingContext& context, ILexer5* lexer, std::string text,
                                    ByteRange range, const std::string& name, bool withHeader) {
    PagedOutput& output = *context.output;
    if (withHeader) {
        const std::string header =
            context.look.colour ? "\x1b[1mFile: " + name + "\x1b[0m\n" : "File: " + name + "\n";
        if (!output.write(header))
            return outputFailure(output);
    }
    ProgressLine progress(name, text.size());
    StyledDocument styled = prepareDocument(lexer, std::move(text), range);
    TerminalWriter writer(styled, context.look);
    std::string out;
    Position at = range.start;
    do {
        const Position end = styleStretch(lexer, styled, at, false, Reach::firstLinesSoon);
        progress.done();
        writer.write(at, end, out);
        if (!output.write(out))
            return outputFailure(output);
        out.clear();
        at = end;
    } while (at < range.end && output.open());
    writer.finish(out);
    if (!output.write(out))
        return outputFailure(output);
    return std::nullopt;
}

// The lexer of the file: by --lang, else by the file's name and first line. Null (and no
// failure) when no grammar is for it, which highlight and html show plain.
std::optional<Failure> chooseLexer(const StylingContext& context, const std::string& file,
                                   std::string_view text, LexerHandle& lexer) {
    std::string language;
    if (context.namedLanguage) {
        language = *context.namedLanguage;
    } else {
        const std::string fileName = file == "-" ? "" : fs::path(file).filename().string();
        const std::optional<std::string> found =
            languageForFile(fileName, firstLineOf(text), context.languages);
        if (!found) {
            if (context.options.command != "dump")
                return std::nullopt;
            // A language of the pack that this library does not offer is named as such.
            const std::string extension = fs::path(fileName).extension().string();
            if (extension.size() > 1) {
                if (const PackLanguage* pack = packLanguageForExtension(extension.substr(1)))
                    return Failure{kExitFailure,
                                   "unknown language " + std::string(pack->name) + " (" +
                                       knownList(context.languages, context.plugin) + ")"};
            }
            return Failure{kExitFailure, "cannot tell the language of " + inputName(file) +
                                             " from its name or first line; name it with --lang (" +
                                             knownList(context.languages, context.plugin) + ")"};
        }
        language = *found;
    }
    const std::string lexerName = std::string(kLexerPrefix) + language;
    lexer = context.plugin.createLexer(lexerName);
    if (!lexer) {
        return Failure{kExitFailure, "the grammar of " + language + " failed to load (" +
                                         lexerName + " from " +
                                         grammarFolderOf(context.plugin).string() + ")"};
    }
    return std::nullopt;
}

// Styles one input and writes what the command shows of it.
std::optional<Failure> styleOne(const StylingContext& context, const std::string& file,
                                bool withHeader) {
    const Options& options = context.options;
    const std::string name = inputName(file);
    std::string error;
    std::optional<std::string> text = readInput(file, options.maxSize, error);
    if (!text)
        return Failure{kExitFailure, error};
    if (options.output && *options.output != "-" && file != "-") {
        // Nothing is ever written to the input file, whatever name the output goes by.
        std::error_code same;
        if (fs::equivalent(*options.output, file, same))
            return usage("the output " + *options.output + " is the input file");
    }
    Failure failure{0, {}};
    const std::optional<ByteRange> range =
        parseRange(options.range, static_cast<Position>(text->size()), failure);
    if (!range)
        return failure;

    if (options.command == "highlight" && looksBinary(*text)) {
        // A terminal is told, not flooded with control bytes; a pipe or a file gets the bytes.
        PagedOutput& output = *context.output;
        const std::string_view bytes =
            std::string_view(*text).substr(static_cast<std::size_t>(range->start),
                                           static_cast<std::size_t>(range->end - range->start));
        const bool shown = (!withHeader || output.write("File: " + name + "\n")) &&
                           output.write(output.terminal() ? "<binary file>\n" : bytes);
        return shown ? std::nullopt : outputFailure(output);
    }
    LexerHandle lexer;
    if (std::optional<Failure> unknown = chooseLexer(context, file, *text, lexer))
        return unknown;
    if (options.command == "highlight")
        return highlightOne(context, lexer.get(), std::move(*text), *range, name, withHeader);

    std::optional<StyledDocument> styled;
    {
        const ProgressLine progress(name, text->size());
        if (lexer)
            styled = styleDocument(*lexer, std::move(*text), *range);
        else
            styled = prepareDocument(nullptr, std::move(*text), *range);
    }
    // A document whose parse was given up is shown plain: say why.
    if (lexer) {
        if (const auto* why =
                static_cast<const char*>(lexer->PrivateCall(kPrivateCallPlainReason, nullptr)))
            std::fprintf(stderr, "brindle: %s: %s\n", name.c_str(), why);
    }
    if (options.command == "dump") {
        const std::string header = withHeader ? "file " + name + "\n" : "";
        return writeStandardOutput(header + renderDump(*styled));
    }
    const std::string title = file == "-" ? "standard input" : fs::path(file).filename().string();
    return writeFile(options.output.value_or("-"), renderHtml(*styled, title));
}

// highlight, html and dump over each file in turn. A file that fails is reported and the
// others still shown; a usage error stops at once.
int runStyling(const Options& options, const LexerProvider& plugin) {
    PagedOutput output(options.command == "highlight"
                           ? pagingSetupOfThisProcess(options.paging)
                           : PagingSetup{Paging::Never, false, 0, 0, std::nullopt});
    StylingContext context{options, plugin, {}, languagesOf(plugin.lexerNames()), {}, {}, &output};
    context.languages = knownLanguages(context.offered, grammarFolderOf(plugin));
    if (options.language) {
        context.namedLanguage = languageForName(*options.language, context.languages);
        if (!context.namedLanguage) {
            report({kExitFailure, "unknown language " + *options.language + " (" +
                                      knownList(context.languages, plugin) + ")"});
            return kExitFailure;
        }
    }
    context.look.colour = options.command == "highlight" && wantColour(options.colour);
    context.look.theme = options.theme;
    context.look.depth = depthFor(options.theme, std::getenv("COLORTERM"));
    context.look.lineNumbers = options.lineNumbers;

    int exitCode = 0;
    const bool several = options.files.size() > 1;
    for (const std::string& file : options.files) {
        if (!output.open())
            break;
        if (const std::optional<Failure> failure = styleOne(context, file, several)) {
            report(*failure);
            if (failure->exitCode == kExitUsage)
                return kExitUsage;
            exitCode = failure->exitCode;
        }
    }
    if (!output.finish()) {
        report({kExitFailure, output.error()});
        return kExitFailure;
    }
    return exitCode;
}

int run(int argc, char** argv) {
    Options options;
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    if (std::optional<std::string> message = parseArguments(arguments, options)) {
        report(usage(*message));
        return kExitUsage;
    }
    if (options.version) {
        std::printf("brindle %s (Tree-sitter runtime %s, grammar ABI %s)\n", BRINDLE_VERSION,
                    BRINDLE_RUNTIME_VERSION, BRINDLE_GRAMMAR_ABI);
        return 0;
    }
    // "brindle --help", "brindle help [COMMAND]" and "brindle COMMAND --help" show help and
    // nothing else, whatever other arguments stand beside them.
    if (options.help || options.command == "help") {
        std::string command = options.command;
        if (command == "help")
            command = options.files.empty() ? "" : options.files.front();
        const std::string text = helpText(command);
        if (text.empty()) {
            report(usage("unknown command " + command + " (see brindle --help)"));
            return kExitUsage;
        }
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    if (std::optional<std::string> message = checkCommand(options)) {
        report(usage(*message));
        return kExitUsage;
    }
    // Without a FILE the styling commands read standard input, as cat does, unless it is a
    // terminal: a person who typed the command alone wants to be told what it takes.
    if (stylesFiles(options.command) && options.files.empty()) {
        if (isatty(STDIN_FILENO) == 1) {
            report(
                usage(options.command + " needs a FILE, or input on a pipe (see brindle --help)"));
            return kExitUsage;
        }
        options.files.emplace_back("-");
    }

    std::string error;
    if (options.command == "scite-properties" && !options.files.empty())
        return runSciteProperties(options, {});
    if (options.command == "check" && !options.files.empty()) {
        // The grammars are loaded here, not through the library: it is not even opened.
        bool anyFailed = false;
        if (const std::optional<Failure> failure = runCheck(options, {}, anyFailed)) {
            report(*failure);
            return failure->exitCode;
        }
        return anyFailed ? kExitFailure : 0;
    }
    const std::optional<fs::path> libraryPath = libraryToLoad(options, argv[0], error);
    if (!libraryPath) {
        report({kExitFailure, error});
        return kExitFailure;
    }
    if (options.command == "check") {
        bool anyFailed = false;
        if (const std::optional<Failure> failure = runCheck(options, *libraryPath, anyFailed)) {
            report(*failure);
            return failure->exitCode;
        }
        return anyFailed ? kExitFailure : 0;
    }
    if (options.command == "scite-properties")
        return runSciteProperties(options, *libraryPath);
    std::optional<LexerProvider> plugin = LexerProvider::load(*libraryPath, error);
    if (!plugin) {
        report({kExitFailure, error});
        return kExitFailure;
    }
    // Lexers are released inside these calls, before the library goes.
    if (options.command == "list") {
        const std::optional<Failure> failure = runList(*plugin);
        if (failure)
            report(*failure);
        return failure ? failure->exitCode : 0;
    }
    return runStyling(options, *plugin);
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& exception) {
        report({kExitFailure, exception.what()});
    } catch (...) {
        report({kExitFailure, "unexpected failure"});
    }
    return kExitFailure;
}
