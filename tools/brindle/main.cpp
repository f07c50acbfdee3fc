// brindle: a command-line host for the plug-in library. It loads the library as an editor does,
// through its lexer-provider exports only, and shows what the lexers make of a file: coloured in
// the terminal, as an HTML page, or as a dump of style runs and fold levels.
#include "tools/brindle/CheckCommand.h"
#include "tools/brindle/Outputs.h"
#include "tools/brindle/PluginLibrary.h"
#include "tools/brindle/StyledDocument.h"
#include "styles/PackLanguages.h"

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

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr std::string_view kLexerPrefix = "treesitter.";

constexpr std::string_view kUsage =
    "usage: brindle [--library PATH] COMMAND [ARGUMENTS]\n"
    "\n"
    "commands:\n"
    "  list                       the lexers the plug-in library offers\n"
    "  highlight FILE [--lang NAME] [--range START:END] [--color auto|always|never]\n"
    "                             the file in the terminal, one colour per style\n"
    "  html FILE -o OUT.html [--lang NAME]\n"
    "                             a self-contained page: styled text, fold markers, legend\n"
    "  dump FILE [--lang NAME] [--range START:END]\n"
    "                             style runs (start end style name) and fold levels per line\n"
    "  check [FOLDER]             loads every grammar of the folder (default: the grammar\n"
    "                             folder beside the library) as the plug-in does: one line\n"
    "                             per grammar, ok or why not; exit 1 when any failed\n"
    "\n"
    "The language comes from --lang or from the file's extension. --range styles only the\n"
    "bytes START to END (END excluded), as the editor does for the part it shows.\n"
    "The library defaults to Brindle.so beside this program or in the build folder above it;\n"
    "its grammars are in the folder TreeSitterGrammars beside the library.\n";

enum class ColourMode { Auto, Always, Never };

// A failure of the command: the exit code and the one line that explains it.
struct Failure {
    int exitCode;
    std::string message;
};

struct Options {
    std::string command;
    std::vector<std::string> files;
    std::optional<std::string> language;
    std::optional<std::string> range;
    std::optional<std::string> output;
    std::optional<fs::path> library;
    ColourMode colour = ColourMode::Auto;
    bool help = false;
};

std::optional<Failure> usage(std::string message) {
    return Failure{kExitUsage, std::move(message) + " (see brindle --help)"};
}

// Reads the arguments: options may stand anywhere, as "--name value" or "--name=value".
std::optional<Failure> parseArguments(int argc, char** argv, Options& options) {
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        if (argument == "-h" || argument == "--help") {
            options.help = true;
            continue;
        }
        if (argument.size() > 1 && argument[0] == '-') {
            std::string_view name = argument;
            std::optional<std::string> value;
            if (const auto equals = argument.find('='); equals != std::string_view::npos) {
                name = argument.substr(0, equals);
                value = std::string(argument.substr(equals + 1));
            }
            const bool known = name == "--lang" || name == "--range" || name == "-o" ||
                               name == "--output" || name == "--library" || name == "--color";
            if (!known)
                return usage("unknown option " + std::string(name));
            if (!value) {
                if (i + 1 >= arguments.size())
                    return usage("option " + std::string(name) + " needs a value");
                value = std::string(arguments[++i]);
            }
            if (name == "--lang")
                options.language = value;
            else if (name == "--range")
                options.range = value;
            else if (name == "-o" || name == "--output")
                options.output = value;
            else if (name == "--library")
                options.library = fs::path(*value);
            else if (*value == "auto")
                options.colour = ColourMode::Auto;
            else if (*value == "always")
                options.colour = ColourMode::Always;
            else if (*value == "never")
                options.colour = ColourMode::Never;
            else
                return usage("--color takes auto, always or never, not " + *value);
            continue;
        }
        if (options.command.empty())
            options.command = std::string(argument);
        else
            options.files.emplace_back(argument);
    }
    return std::nullopt;
}

// The folder of this program, from the kernel's link to it, or from argv[0].
fs::path programFolder(const char* argv0) {
    std::error_code failure;
    fs::path self = fs::read_symlink("/proc/self/exe", failure);
    if (failure)
        self = fs::absolute(argv0, failure);
    return self.parent_path();
}

// The library to load: --library, else Brindle.so beside this program, else the one the build
// made (its place relative to this program is fixed when the program is built).
fs::path defaultLibrary(const char* argv0) {
    const fs::path folder = programFolder(argv0);
    const fs::path beside = folder / "Brindle.so";
    std::error_code failure;
    if (fs::exists(beside, failure))
        return beside;
    return (folder / BRINDLE_BUILT_PLUGIN_RELATIVE).lexically_normal();
}

std::optional<std::string> readInput(const std::string& path, Failure& failure) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        failure = {kExitFailure, "cannot open " + path + ": " + std::strerror(errno)};
        return std::nullopt;
    }
    std::string bytes;
    char buffer[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    const int readError = errno;
    std::fclose(file);
    if (failed) {
        failure = {kExitFailure, "cannot read " + path + ": " + std::strerror(readError)};
        return std::nullopt;
    }
    return bytes;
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

std::string knownLanguages(const std::vector<std::string>& languages, const PluginLibrary& plugin) {
    if (languages.empty()) {
        return "known: none; the library found no grammars in " +
               (plugin.path().parent_path() / "TreeSitterGrammars").string();
    }
    std::string list = "known: ";
    for (std::size_t i = 0; i < languages.size(); ++i)
        list += (i ? ", " : "") + languages[i];
    return list;
}

// The language of the file: --lang (with or without the lexer prefix), else the extension
// through the pack's table, else an extension that is itself the name of an offered language.
std::optional<std::string> chooseLanguage(const Options& options, const std::string& file,
                                          const std::vector<std::string>& languages,
                                          const PluginLibrary& plugin, Failure& failure) {
    if (options.language) {
        const std::string_view name = *options.language;
        return std::string(name.starts_with(kLexerPrefix) ? name.substr(kLexerPrefix.size())
                                                          : name);
    }
    std::string extension = fs::path(file).extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    if (!extension.empty()) {
        if (const PackLanguage* language = packLanguageForExtension(extension))
            return std::string(language->name);
        if (std::find(languages.begin(), languages.end(), extension) != languages.end())
            return extension;
    }
    failure = {kExitUsage, "cannot tell the language of " + file +
                               (extension.empty() ? "" : " from its extension ." + extension) +
                               "; name it with --lang (" + knownLanguages(languages, plugin) + ")"};
    return std::nullopt;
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
        failure = {kExitUsage, "--range wants START:END in bytes, not " + *text};
        return std::nullopt;
    }
    if (range.start > range.end || range.end > length) {
        failure = {kExitUsage, "--range " + *text +
                                   " does not fit the file: it needs START <= END <= " +
                                   std::to_string(length) + " (the file's length in bytes)"};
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

std::optional<Failure> runList(const PluginLibrary& plugin) {
    std::string out;
    for (const std::string& name : plugin.lexerNames())
        out += name + "\n";
    return writeStandardOutput(out);
}

// highlight, html and dump: style the file with the lexer of its language and show it.
std::optional<Failure> runStyling(const Options& options, const PluginLibrary& plugin) {
    if (options.files.size() != 1)
        return usage(options.command + " takes one FILE");
    const std::string& file = options.files.front();
    if (options.command == "html" && !options.output)
        return usage("html needs -o OUT.html");
    if (options.command != "html" && options.output)
        return usage(options.command + " writes to standard output; -o is for html");
    if (options.command == "html" && options.range)
        return usage("--range is for highlight and dump; html shows the whole file");
    if (options.command != "highlight" && options.colour != ColourMode::Auto)
        return usage("--color is for highlight");

    Failure failure;
    std::optional<std::string> text = readInput(file, failure);
    if (!text)
        return failure;
    if (options.output) {
        // Nothing is ever written to the input file, whatever name the output goes by.
        std::error_code error;
        if (fs::equivalent(*options.output, file, error))
            return Failure{kExitUsage, "the output " + *options.output + " is the input file"};
    }

    const std::vector<std::string> languages = languagesOf(plugin.lexerNames());
    const std::optional<std::string> language =
        chooseLanguage(options, file, languages, plugin, failure);
    if (!language)
        return failure;
    const std::optional<ByteRange> range =
        parseRange(options.range, static_cast<Position>(text->size()), failure);
    if (!range)
        return failure;

    const std::string lexerName = std::string(kLexerPrefix) + *language;
    LexerHandle lexer = plugin.createLexer(lexerName);
    if (!lexer) {
        if (std::find(languages.begin(), languages.end(), *language) != languages.end()) {
            return Failure{kExitFailure,
                           "the grammar of " + *language + " failed to load (" + lexerName +
                               " from " +
                               (plugin.path().parent_path() / "TreeSitterGrammars").string() + ")"};
        }
        return Failure{kExitFailure, "unknown language " + *language + " (" +
                                         knownLanguages(languages, plugin) + ")"};
    }

    const StyledDocument styled = styleDocument(*lexer, std::move(*text), *range);
    if (options.command == "dump")
        return writeStandardOutput(renderDump(styled));
    if (options.command == "highlight")
        return writeStandardOutput(renderTerminal(styled, wantColour(options.colour)));
    return writeFile(*options.output, renderHtml(styled, fs::path(file).filename().string()));
}

// check: the grammar folder's report on standard output; exit 1 when a grammar failed.
std::optional<Failure> runCheck(const Options& options, const fs::path& libraryPath,
                                bool& anyFailed) {
    if (options.files.size() > 1)
        return usage("check takes at most one FOLDER");
    const fs::path folder = options.files.empty() ? libraryPath.parent_path() / "TreeSitterGrammars"
                                                  : fs::path(options.files.front());
    std::string error;
    const std::optional<CheckReport> report = checkGrammarFolder(folder, error);
    if (!report)
        return Failure{kExitFailure, error};
    anyFailed = report->failed;
    return writeStandardOutput(report->lines);
}

int report(const Failure& failure) {
    std::fprintf(stderr, "brindle: %s\n", failure.message.c_str());
    return failure.exitCode;
}

int run(int argc, char** argv) {
    Options options;
    if (std::optional<Failure> failure = parseArguments(argc, argv, options))
        return report(*failure);
    if (options.help) {
        std::fputs(std::string(kUsage).c_str(), stdout);
        return 0;
    }
    const bool styling =
        options.command == "highlight" || options.command == "html" || options.command == "dump";
    if (options.command.empty())
        return report(*usage("no command given"));
    if (!styling && options.command != "list" && options.command != "check")
        return report(*usage("unknown command " + options.command));
    if (options.command == "list" && !options.files.empty())
        return report(*usage("list takes no FILE"));

    const fs::path libraryPath = options.library ? *options.library : defaultLibrary(argv[0]);
    if (options.command == "check") {
        // The grammars are loaded here, not through the library: it is not even opened.
        bool anyFailed = false;
        if (const std::optional<Failure> failure = runCheck(options, libraryPath, anyFailed))
            return report(*failure);
        return anyFailed ? kExitFailure : 0;
    }
    std::string error;
    std::optional<PluginLibrary> plugin = PluginLibrary::load(libraryPath, error);
    if (!plugin)
        return report({kExitFailure, error});
    // Lexers are released inside these calls, before the library goes.
    const std::optional<Failure> failure =
        styling ? runStyling(options, *plugin) : runList(*plugin);
    return failure ? report(*failure) : 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& exception) {
        return report({kExitFailure, exception.what()});
    } catch (...) {
        return report({kExitFailure, "unexpected failure"});
    }
}
