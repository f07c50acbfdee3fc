// Reading brindle's command line and the text of its help.
#include "tools/brindle/CommandLine.h"

#include <algorithm>
#include <charconv>

namespace brindle::tools {

namespace {

struct CommandHelp {
    std::string_view name;
    std::string_view synopsis;
    std::string_view description;
};

constexpr CommandHelp kCommands[] = {
    {"list", "list", "the lexers the plug-in library offers\n"},
    {"highlight",
     "highlight FILE... [--lang NAME] [--range START:END] [--theme ansi|light|dark]\n"
     "          [-n|--line-numbers] [--color auto|always|never]",
     "each file in the terminal, one colour per style; with several, a header line before\n"
     "each. --theme ansi (the default) uses the terminal's own sixteen colours and reads on\n"
     "light and dark terminals alike; light and dark use the palettes of the Notepad++ style\n"
     "file, in 24-bit colour where COLORTERM says the terminal has it, else in 256 colours.\n"},
    {"html", "html FILE [-o OUT.html] [--lang NAME]",
     "a self-contained page: styled text, line numbers, fold markers, a legend; light or dark\n"
     "as the reader's system prefers. Written to OUT.html, or to standard output without -o\n"
     "or with -o -.\n"},
    {"dump", "dump FILE... [--lang NAME] [--range START:END]",
     "style runs (start end style name) and fold levels per line; with several files, a line\n"
     "\"file NAME\" before each dump.\n"},
    {"check", "check [FOLDER]",
     "loads every grammar of the folder (default: the grammar folder beside the library) as\n"
     "the plug-in does: one line per grammar, ok or why not; exit 1 when any failed\n"},
    {"scite-properties", "scite-properties [FOLDER] [--theme light|dark]",
     "SciTE's properties for every grammar of the folder (default: the grammar folder beside\n"
     "the library): which files each lexer takes, its fourteen styles in the light (default)\n"
     "or dark palette, folding on; for the pack's folder, brindle.properties as shipped\n"},
    {"help", "help [COMMAND]", "this help, or the help of one command\n"},
};

constexpr std::string_view kCommon =
    "A FILE of - is standard input. The language comes from --lang (a name or how people\n"
    "write it: python, Python, C++), else from the file's name (its extension, or the whole\n"
    "name such as Makefile or .bashrc), else from its first line (#!/bin/sh), by the metadata\n"
    "beside each grammar. --range styles only the bytes START to END (END excluded), as the\n"
    "editor does for the part it shows. --max-size SIZE (bytes, or with K, M or G; 256M by\n"
    "default) is the most read from one input: a larger file is refused, a pipe or device\n"
    "stops there with an error.\n"
    "The library defaults to Brindle.so beside this program or in the build folder above it;\n"
    "its grammars are in the folder TreeSitterGrammars beside the library.\n"
    "Exit status: 0 done, 1 a file or a grammar failed, 2 the command line is wrong.\n";

const CommandHelp* findCommand(std::string_view name) {
    for (const CommandHelp& command : kCommands) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

std::string withHint(std::string message) {
    return message + " (see brindle --help)";
}

// "123", "64K", "256M", "1G" (binary units); nullopt for anything else or too large a size.
std::optional<std::uint64_t> parseSize(std::string_view text) {
    std::uint64_t unit = 1;
    if (!text.empty()) {
        switch (text.back()) {
        case 'K':
        case 'k':
            unit = 1ull << 10;
            break;
        case 'M':
        case 'm':
            unit = 1ull << 20;
            break;
        case 'G':
        case 'g':
            unit = 1ull << 30;
            break;
        default:
            break;
        }
        if (unit != 1)
            text.remove_suffix(1);
    }
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > (~0ull) / unit)
        return std::nullopt;
    return value * unit;
}

} // namespace

const std::vector<std::string_view>& commandNames() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> list;
        for (const CommandHelp& command : kCommands)
            list.push_back(command.name);
        return list;
    }();
    return names;
}

std::optional<std::string> parseArguments(const std::vector<std::string_view>& arguments,
                                          Options& options) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "-h" || argument == "--help") {
            options.help = true;
            continue;
        }
        if (argument == "--version") {
            options.version = true;
            continue;
        }
        if (argument == "-n" || argument == "--line-numbers") {
            options.lineNumbers = true;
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
                               name == "--output" || name == "--library" || name == "--color" ||
                               name == "--theme" || name == "--max-size";
            if (!known)
                return withHint("unknown option " + std::string(name));
            if (!value) {
                if (i + 1 >= arguments.size())
                    return withHint("option " + std::string(name) + " needs a value");
                value = std::string(arguments[++i]);
            }
            if (name == "--lang") {
                options.language = value;
            } else if (name == "--range") {
                options.range = value;
            } else if (name == "-o" || name == "--output") {
                options.output = value;
            } else if (name == "--library") {
                options.library = std::filesystem::path(*value);
            } else if (name == "--color") {
                options.colourGiven = true;
                if (*value == "auto")
                    options.colour = ColourMode::Auto;
                else if (*value == "always")
                    options.colour = ColourMode::Always;
                else if (*value == "never")
                    options.colour = ColourMode::Never;
                else
                    return withHint("--color takes auto, always or never, not " + *value);
            } else if (name == "--theme") {
                options.themeGiven = true;
                if (*value == "ansi")
                    options.theme = Theme::Ansi;
                else if (*value == "light")
                    options.theme = Theme::Light;
                else if (*value == "dark")
                    options.theme = Theme::Dark;
                else
                    return withHint("--theme takes ansi, light or dark, not " + *value);
            } else {
                const std::optional<std::uint64_t> size = parseSize(*value);
                if (!size || *size == 0)
                    return withHint("--max-size wants a size in bytes (or with K, M or G), not " +
                                    *value);
                options.maxSize = *size;
                options.maxSizeGiven = true;
            }
            continue;
        }
        if (options.command.empty())
            options.command = std::string(argument);
        else
            options.files.emplace_back(argument);
    }
    return std::nullopt;
}

std::optional<std::string> checkCommand(const Options& options) {
    const std::string& command = options.command;
    if (command.empty())
        return withHint("no command given");
    if (!findCommand(command))
        return withHint("unknown command " + command);
    const bool styling = command == "highlight" || command == "html" || command == "dump";
    if (command == "help") {
        if (options.files.size() > 1)
            return withHint("help takes at most one COMMAND");
        if (!options.files.empty() && !findCommand(options.files.front()))
            return withHint("unknown command " + options.files.front());
        return std::nullopt;
    }
    if ((command == "check" || command == "scite-properties") && options.files.size() > 1)
        return withHint(command + " takes at most one FOLDER");
    if (command == "scite-properties" && options.themeGiven && options.theme == Theme::Ansi)
        return withHint("scite-properties takes --theme light or dark");
    if (command == "list" && !options.files.empty())
        return withHint(command + " takes no FILE");
    if (styling && options.files.empty())
        return withHint(command + " needs a FILE");
    if (command == "html" && options.files.size() > 1)
        return withHint("html takes one FILE");
    if (command != "html" && options.output)
        return withHint(command + " writes to standard output; -o is for html");
    if (command == "html" && options.range)
        return withHint("--range is for highlight and dump; html shows the whole file");
    if (command != "highlight" && options.colourGiven)
        return withHint("--color is for highlight");
    if (command != "highlight" && command != "scite-properties" && options.themeGiven)
        return withHint("--theme is for highlight and scite-properties");
    if (command != "highlight" && options.lineNumbers)
        return withHint("--line-numbers is for highlight; the html page always has them");
    if (!styling && (options.language || options.range || options.maxSizeGiven))
        return withHint(command + " takes no --lang, --range or --max-size");
    const auto standardInputs =
        std::count(options.files.begin(), options.files.end(), std::string("-"));
    if (standardInputs > 1)
        return withHint("standard input (-) can be read once");
    return std::nullopt;
}

std::string helpText(std::string_view command) {
    if (!command.empty()) {
        const CommandHelp* help = findCommand(command);
        if (!help)
            return {};
        return "usage: brindle [--library PATH] " + std::string(help->synopsis) + "\n\n" +
               std::string(help->description) + "\n" + std::string(kCommon);
    }
    std::string text = "usage: brindle [--library PATH] COMMAND [ARGUMENTS]\n"
                       "       brindle --version\n\ncommands:\n";
    for (const CommandHelp& help : kCommands) {
        text += "  " + std::string(help.synopsis) + "\n";
        std::string_view description = help.description;
        while (!description.empty()) {
            const std::size_t end = description.find('\n');
            text += "        " + std::string(description.substr(0, end)) + "\n";
            description = end == std::string_view::npos ? "" : description.substr(end + 1);
        }
    }
    return text + "\n" + std::string(kCommon);
}

std::string sizeText(std::uint64_t bytes) {
    if (bytes >= (1ull << 30) && bytes % (1ull << 30) == 0)
        return std::to_string(bytes >> 30) + " GiB";
    if (bytes >= (1ull << 20) && bytes % (1ull << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= (1ull << 10) && bytes % (1ull << 10) == 0)
        return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

} // namespace brindle::tools
