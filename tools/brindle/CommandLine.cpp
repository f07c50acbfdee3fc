// Reading brindle's command line and the text of its help, both from the table of options.
#include "tools/brindle/CommandLine.h"

#include <algorithm>
#include <charconv>

namespace brindle::tools {

namespace {

// The width the help is wrapped to.
constexpr std::size_t kHelpWidth = 80;

// One table row drives several places: findCommand accepts only these names, commandNames lists
// them, and helpText prints them in this order. The names are also written out in
// OptionRow::commands, stylesFiles and checkCommand, so a renamed command has to change there too.
struct CommandRow {
    std::string_view name;
    std::string_view operands; // what follows the name in its usage line
    // Wrapped when printed, eight columns in under the full help and flush left in the help of one
    // command, so it holds no line breaks of its own.
    std::string_view description;
};

// Row order is the order of the full help. The name must be a single word, since the option rows
// list commands separated by spaces.
constexpr CommandRow kCommands[] = {
    {"list", "", "the lexers the plug-in library offers, one a line; exit 1 when it offers none."},
    {"highlight", "FILE...",
     "each file in the terminal, one colour per style; with several, a header line before each. "
     "A file with no grammar is shown plain, as it is; a binary file (one with a NUL byte near "
     "its start) is named, not shown, on a terminal, and passed through to a pipe or a file. "
     "Writing starts with the first lines; output taller than the terminal goes through the "
     "pager."},
    {"html", "FILE",
     "a self-contained page: styled text, line numbers, fold markers, a legend; light or dark as "
     "the reader's system prefers. A file with no grammar is shown plain."},
    {"dump", "FILE...",
     "style runs (start end style name) and fold levels per line; with several files, a line "
     "\"file NAME\" before each dump."},
    {"check", "[FOLDER]",
     "loads every grammar of the folder (default: TreeSitterGrammars beside the library) as the "
     "plug-in does: one line per grammar, ok or why not, with the predicates the plug-in "
     "ignores (an unknown name, wrong arguments, an expression that does not compile); notes "
     "such as capture names that match no style follow, indented; exit 1 when any failed."},
    {"scite-properties", "[FOLDER]",
     "SciTE's properties for every grammar of the folder (default: TreeSitterGrammars beside the "
     "library): which files each lexer takes, its fourteen styles in the light palette (--theme "
     "dark for the dark one), folding on; for the pack's folder, the brindle.properties it ships."},
    {"help", "[COMMAND]", "this help, or the help of one command."},
};

// Said in the help of the commands that style files.
constexpr std::string_view kFileNotes =
    "A FILE of - is standard input; without a FILE, standard input is read when it is not a "
    "terminal. The language comes from --lang (a name or how people write it: python, Python, "
    "C++), else from the file's name (its extension, or the whole name such as .bashrc), "
    "else from its first line (#!/bin/sh), by the metadata beside each grammar.";

// A paragraph of its own in the help, wrapped by itself, as are the file notes and the exit note.
constexpr std::string_view kLibraryNote =
    "The library defaults to Brindle.so beside this program, else the one the build made; its "
    "grammars are in the folder TreeSitterGrammars beside it.";

constexpr std::string_view kExitNote =
    "Exit status: 0 done, 1 a file or a grammar failed, 2 the command line is wrong.";

using Setter = std::optional<std::string> (*)(Options&, std::string_view value);

// One option. Fields:
//   shortName, name  "-n" (or empty) and "--line-numbers"; messages use the long name.
//   value       what follows it in the help ("NAME"), empty for a flag; a value with '|' lists
//               the only words it takes ("auto|always|never"), checked before set is called.
//   commands    the commands it is for, separated by spaces; empty for every command.
//   misuse      added to "--x is for y" when it is given to another command.
//   set         stores the value (a flag gets an empty one); a message when the value is wrong.
//   help        what it does.
struct OptionRow {
    std::string_view shortName;
    std::string_view name;
    std::string_view value;
    std::string_view commands;
    std::string_view misuse;
    Setter set;
    std::string_view help;
};

// "123", "64K", "256M", "1G" (binary units); nullopt for anything else or too large a size.
std::optional<std::uint64_t> parseSize(std::string_view text) {
    // Stays 1 when the last character is no unit letter; that value also tells below whether a
    // suffix has to be cut off. "64K" gives unit 1024 and leaves "64".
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
    // A bare "K" is empty by now and is refused here. The digit test turns away signs, spaces and
    // endings such as "KB", where the last letter is no unit and so stays in the text.
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Dividing the largest 64-bit value by the unit tests the product before it can wrap round.
    // For G the limit is 17179869183, so "17179869184G" is refused while one less is taken. A
    // digit string too long for 64 bits is already an error from from_chars.
    if (error != std::errc() || end != text.data() + text.size() || value > (~0ull) / unit)
        return std::nullopt;
    return value * unit;
}

// Any word other than the two named ones gives `first`. That is sound because parseArguments has
// checked the value against the row's choices before calling set, so what falls through can only
// be the first choice. With "never", the test for "always" fails, the test for "never" holds, and
// the third mode is returned.
template <typename Mode>
Mode modeOf(std::string_view value, Mode first, Mode second, Mode third,
            std::string_view secondName, std::string_view thirdName) {
    return value == secondName ? second : value == thirdName ? third : first;
}

// Row order is the order in the usage lines and the options list. The setters only store into
// Options and know nothing of the command, which may come later on the line; whether an option
// suits the command is left to checkCommand. Setting an option again overwrites the earlier value,
// so the last one wins.
const OptionRow kOptions[] = {
    {"-h", "--help", "", "", "",
     [](Options& options, std::string_view) -> std::optional<std::string> {
         options.help = true;
         return std::nullopt;
     },
     "show the help of the command, or of all."},
    {"", "--version", "", "", "",
     [](Options& options, std::string_view) -> std::optional<std::string> {
         options.version = true;
         return std::nullopt;
     },
     "say which brindle and which Tree-sitter runtime this is."},
    {"", "--library", "PATH", "", "",
     [](Options& options, std::string_view value) -> std::optional<std::string> {
         options.library = std::filesystem::path(value);
         return std::nullopt;
     },
     "the plug-in library to load."},
    {"", "--lang", "NAME", "highlight html dump", "",
     [](Options& options, std::string_view value) -> std::optional<std::string> {
         // Stored as written; whether a grammar has this name is not decided while parsing.
         options.language = std::string(value);
         return std::nullopt;
     },
     "the language of every file, instead of telling it from each file; a name no grammar has "
     "is an error."},
    {"", "--range", "START:END", "highlight dump", "; html shows the whole file",
     [](Options& options, std::string_view value) -> std::optional<std::string> {
         // Kept as text: a malformed START:END is not noticed here, so parsing succeeds whatever
         // the value looks like.
         options.range = std::string(value);
         return std::nullopt;
     },
     "style only the bytes START to END (END excluded), as the editor does for the part it "
     "shows."},
    {"", "--max-size", "SIZE", "highlight html dump", "",
     [](Options& options, std::string_view value) -> std::optional<std::string> {
         const std::optional<std::uint64_t> size = parseSize(value);
         // Zero is refused along with text that is no size, so "0" and "0K" get the same message
         // as "abc", and a limit set from the command line is at least one byte.
         if (!size || *size == 0)
             return "--max-size wants a size in bytes (or with K, M or G), not " +
                    std::string(value);
         options.maxSize = *size;
         return std::nullopt;
     },
     "the most read from one input (bytes, or with K, M or G; 256M by default): a larger file "
     "is refused, a pipe or device stops there with an error."},
    {"", "--theme", "ansi|light|dark", "highlight scite-properties", "",
     [](Options& options, std::string_view value) -> std::optional<std::string> {
         // The two words must stand in the same order as the second and third modes; "ansi" is
         // named nowhere and arrives as the fallback.
         options.theme = modeOf(value, Theme::Ansi, Theme::Light, Theme::Dark, "light", "dark");
         return std::nullopt;
     },
     "ansi (the default) uses the terminal's own sixteen colours and reads on light and dark "
     "terminals alike; light and dark use the palettes of the Notepad++ style file, in 24-bit "
     "colour where COLORTERM says the terminal has it, else in 256 colours."},
    {"-n", "--line-numbers", "", "highlight", "; the html page always has them",
     [](Options& options, std::string_view) -> std::optional<std::string> {
         options.lineNumbers = true;
         return std::nullopt;
     },
     "lead each line with its number."},
    {"", "--color", "auto|always|never", "highlight", "",
     [](Options& options, std::string_view value) -> std::optional<std::string> {
         options.colour = modeOf(value, ColourMode::Auto, ColourMode::Always, ColourMode::Never,
                                 "always", "never");
         return std::nullopt;
     },
     "auto (the default) colours a terminal only, and not when NO_COLOR is set or TERM is "
     "dumb."},
    {"", "--paging", "auto|always|never", "highlight", "",
     [](Options& options, std::string_view value) -> std::optional<std::string> {
         options.paging =
             modeOf(value, Paging::Auto, Paging::Always, Paging::Never, "always", "never");
         return std::nullopt;
     },
     "auto (the default) pages output taller than the terminal; the pager is BRINDLE_PAGER, "
     "else PAGER, else less -R (an empty one: no pager)."},
    {"-o", "--output", "OUT.html", "html", "; the other commands write to standard output",
     [](Options& options, std::string_view value) -> std::optional<std::string> {
         options.output = std::string(value);
         return std::nullopt;
     },
     "write the page there; without it, or with -o -, to standard output."},
};

// The match is exact, with no abbreviations and with case counting. The pointer leads into the
// static table, so it stays valid for the whole run; null means there is no such command.
const CommandRow* findCommand(std::string_view name) {
    for (const CommandRow& command : kCommands) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

// Takes the long or the short spelling, dashes included. The check for an empty short name matters
// because many rows have none, and an empty name would otherwise match the first of them.
const OptionRow* findOption(std::string_view name) {
    for (const OptionRow& option : kOptions) {
        if (name == option.name || (!option.shortName.empty() && name == option.shortName))
            return &option;
    }
    return nullptr;
}

// The parts of a row's list, in order: "highlight html" by spaces, "auto|always|never" by bars.
std::vector<std::string_view> split(std::string_view list, char separator) {
    // The parts are views into `list`, so the text behind it must outlive them; the callers pass
    // text from the option table. An empty list gives no parts at all, which isForCommand reads as
    // "every command", and a separator at the very end adds no empty part.
    std::vector<std::string_view> parts;
    while (!list.empty()) {
        const std::size_t at = list.find(separator);
        parts.push_back(list.substr(0, at));
        list = at == std::string_view::npos ? "" : list.substr(at + 1);
    }
    return parts;
}

// Compares whole words, not substrings, so a command whose name is part of another's would not be
// matched by mistake.
bool isForCommand(const OptionRow& option, std::string_view command) {
    const std::vector<std::string_view> commands = split(option.commands, ' ');
    return commands.empty() ||
           std::find(commands.begin(), commands.end(), command) != commands.end();
}

// "highlight", "highlight and dump", "highlight, html and dump".
std::string commandList(std::string_view commands) {
    const std::vector<std::string_view> names = split(commands, ' ');
    std::string list;
    // The test for the first name has to come before the test for the last: with a single name
    // both hold, and it must get no " and " in front.
    for (std::size_t i = 0; i < names.size(); ++i)
        list += std::string(i == 0                  ? ""
                            : i + 1 == names.size() ? " and "
                                                    : ", ") +
                std::string(names[i]);
    return list;
}

// "auto|always|never" as "auto, always or never".
std::string choiceList(std::string_view choices) {
    std::string list(choices);
    // The last bar is replaced first, while it can still be found from the end. The loop then
    // turns the remaining ones into commas, and it ends because the inserted text holds no bar.
    const std::size_t last = list.rfind('|');
    if (last != std::string::npos)
        list.replace(last, 1, " or ");
    for (std::size_t bar = list.find('|'); bar != std::string::npos; bar = list.find('|'))
        list.replace(bar, 1, ", ");
    return list;
}

// An empty value matches no part, so "--color=" is refused like any unknown word.
bool isChoice(std::string_view choices, std::string_view value) {
    const std::vector<std::string_view> values = split(choices, '|');
    return std::find(values.begin(), values.end(), value) != values.end();
}

// parseArguments and checkCommand pass each of their messages through here, so the setters return
// theirs without the hint.
std::string withHint(std::string message) {
    return message + " (see brindle --help)";
}

// The text wrapped to the help's width, every line led by `indent` spaces; the first line
// starts `used` columns in when it continues a line already begun.
std::string wrapped(std::string_view text, std::size_t indent, std::size_t used = 0) {
    std::string out;
    std::size_t column = used;
    // Zero means a fresh line, which gets its indent here. For any other value the caller has
    // already written that many columns, and only the lines after the first are indented.
    if (column == 0) {
        out.append(indent, ' ');
        column = indent;
    }
    // True until a word stands on the current line. The first word gets no space before it and is
    // never moved down, so a word wider than the line runs over the edge instead of leaving an
    // empty line above it.
    bool lineEmpty = true;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        text = space == std::string_view::npos ? "" : text.substr(space + 1);
        // The 1 is the space before the word. At column 75 a word of four letters ends exactly at
        // 80 and stays; one of five goes to the next line.
        if (!lineEmpty && column + 1 + word.size() > kHelpWidth) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineEmpty = false;
    }
    return out + "\n";
}

// How an option reads in a usage line: "[--lang NAME]", "[-n]", "[-o OUT.html]".
std::string usageOf(const OptionRow& option) {
    // Usage lines take the short form where there is one, to save room; the options list below
    // them shows both.
    const std::string_view name = option.shortName.empty() ? option.name : option.shortName;
    return "[" + std::string(name) + (option.value.empty() ? "" : " " + std::string(option.value)) +
           "]";
}

// "NAME OPERANDS [options of the command]", wrapped under the name between options only.
std::string synopsis(const CommandRow& command, std::size_t used) {
    // wrapped breaks at spaces only, so with this character in place of its inner space "[-o
    // OUT.html]" counts as one word and cannot be torn across two lines. It is one byte as well,
    // so the column count stays right when the spaces are put back.
    constexpr char kUnbroken = '\x01'; // a space the wrapping keeps
    std::string words = std::string(command.name);
    if (!command.operands.empty())
        words += " " + std::string(command.operands);
    for (const OptionRow& option : kOptions) {
        // Options meant for every command are left out, as they would repeat in each usage line;
        // they still appear in the options list.
        if (!option.commands.empty() && isForCommand(option, command.name)) {
            std::string unit = usageOf(option);
            std::replace(unit.begin(), unit.end(), ' ', kUnbroken);
            words += " " + unit;
        }
    }
    // `used` is the width of what the caller has already written on this line. Continuation lines
    // start two columns further in: after the 2 columns of the full help they are indented by 4.
    std::string text = wrapped(words, used + 2, used);
    std::replace(text.begin(), text.end(), kUnbroken, ' ');
    return text;
}

// The options list: "  -n, --line-numbers  lead each line with its number." for each option
// of the command (of every command when it is empty), the help wrapped under itself.
std::string optionList(std::string_view command) {
    constexpr std::size_t kHelpColumn = 28;
    std::string out = "options:\n";
    for (const OptionRow& option : kOptions) {
        if (!command.empty() && !isForCommand(option, command))
            continue;
        std::string label = "  ";
        if (!option.shortName.empty())
            label += std::string(option.shortName) + ", ";
        label += std::string(option.name);
        if (!option.value.empty())
            label += " " + std::string(option.value);
        std::string help(option.help);
        // Only the list of all options needs to say whom each one is for, as in "(highlight and
        // dump) style only the bytes...". In the help of one command the others are already
        // filtered out.
        if (command.empty() && !option.commands.empty())
            help = "(" + commandList(option.commands) + ") " + help;
        // At least two spaces must separate the label from the help. "  --theme ansi|light|dark"
        // is 25 wide and fits; "  --color auto|always|never" is 27, so its help starts on the next
        // line, at the same column.
        if (label.size() + 2 > kHelpColumn) {
            out += label + "\n" + wrapped(help, kHelpColumn);
        } else {
            label.append(kHelpColumn - label.size(), ' ');
            out += label + wrapped(help, kHelpColumn, kHelpColumn);
        }
    }
    return out;
}

} // namespace

const std::vector<std::string_view>& commandNames() {
    // Built once, on the first call, and kept for the rest of the run, so callers may hold on to
    // the reference. The views point at the names in the command table.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> list;
        for (const CommandRow& command : kCommands)
            list.push_back(command.name);
        return list;
    }();
    return names;
}

// Decides whether a command's help carries the notes on FILE, standard input and language. These
// are the same three commands that the rows of --lang and --max-size name, so a new command that
// styles files belongs in all of these places.
bool stylesFiles(std::string_view command) {
    return command == "highlight" || command == "html" || command == "dump";
}

// Fills `options` from left to right and stops at the first problem, returning its message;
// whatever was stored before that stays. Success means only that each option is known and its
// value has the right form. What depends on the command is checked by checkCommand, which must run
// afterwards, because options may stand before the command.
std::optional<std::string> parseArguments(const std::vector<std::string_view>& arguments,
                                          Options& options) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // A lone "-" is too short to be an option and so counts as an operand, which is how
        // standard input gets into the list of files. The first operand is the command; later ones
        // go to `files`, even when they are the FOLDER of check or the COMMAND of help.
        if (argument.size() < 2 || argument[0] != '-') {
            if (options.command.empty())
                options.command = std::string(argument);
            else
                options.files.emplace_back(argument);
            continue;
        }
        std::string_view name = argument;
        std::optional<std::string_view> value;
        // Splits at the first equals sign only, so "--output=a=b.html" keeps "a=b.html" as its
        // value. An empty value after the sign still counts as given: "--help=" is refused, as a
        // flag takes none.
        if (const auto equals = argument.find('='); equals != std::string_view::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        const OptionRow* option = findOption(name);
        if (option == nullptr)
            return withHint("unknown option " + std::string(name));
        if (option->value.empty() && value)
            return withHint("option " + std::string(name) + " takes no value");
        if (!option->value.empty() && !value) {
            if (i + 1 >= arguments.size())
                return withHint("option " + std::string(name) + " needs a value");
            // The next argument is taken as it is, even when it begins with a dash, which is what
            // makes "-o -" work. Advancing `i` keeps it from being read again as an operand.
            value = arguments[++i];
        }
        const std::string_view given = value.value_or("");
        // Must come before set, since modeOf would quietly turn an unknown word into the first
        // mode.
        if (option->value.find('|') != std::string_view::npos && !isChoice(option->value, given))
            return withHint(std::string(option->name) + " takes " + choiceList(option->value) +
                            ", not " + std::string(given));
        if (std::optional<std::string> wrong = option->set(options, given))
            return withHint(*wrong);
        // Records the table's long name, not the spelling typed, so "-n" is kept as
        // "--line-numbers". checkCommand depends on this when it looks the names up again and when
        // it searches for "--theme".
        options.given.push_back(option->name);
    }
    return std::nullopt;
}

// Expects options filled by parseArguments. The help and version flags are not looked at here:
// "brindle --version" alone has no command and would get "no command given", so a caller has to
// act on those flags first.
std::optional<std::string> checkCommand(const Options& options) {
    const std::string& command = options.command;
    if (command.empty())
        return withHint("no command given");
    if (!findCommand(command))
        return withHint("unknown command " + command);
    for (const std::string_view name : options.given) {
        // Dereferenced without a test because `given` holds only names that findOption has already
        // found. Anything else that adds to `given` must keep to that.
        const OptionRow& option = *findOption(name);
        if (!isForCommand(option, command))
            return withHint(std::string(option.name) + " is for " + commandList(option.commands) +
                            std::string(option.misuse));
    }
    // For help the operand is a command name, not a file, so it is looked up here and the checks
    // on files and folders below are skipped.
    if (command == "help") {
        if (options.files.size() > 1)
            return withHint("help takes at most one COMMAND");
        if (!options.files.empty() && !findCommand(options.files.front()))
            return withHint("unknown command " + options.files.front());
        return std::nullopt;
    }
    if ((command == "check" || command == "scite-properties") && options.files.size() > 1)
        return withHint(command + " takes at most one FOLDER");
    // The theme alone does not tell whether ansi was asked for or simply left at its setting, so
    // `given` is searched too: only an --theme on the command line is refused. As the last one
    // wins, "--theme ansi --theme dark" passes.
    if (command == "scite-properties" && options.theme == Theme::Ansi &&
        std::find(options.given.begin(), options.given.end(), "--theme") != options.given.end())
        return withHint("scite-properties takes --theme light or dark");
    if (command == "list" && !options.files.empty())
        return withHint(command + " takes no FILE");
    if (command == "html" && options.files.size() > 1)
        return withHint("html takes one FILE");
    // Only highlight and dump can get here with more than one operand. A second "-" would find the
    // input already used up by the first.
    const auto standardInputs =
        std::count(options.files.begin(), options.files.end(), std::string("-"));
    if (standardInputs > 1)
        return withHint("standard input (-) can be read once");
    return std::nullopt;
}

// An empty name gives the full help, a known command its own page, and an unknown one an empty
// string, so the caller can tell that there was nothing to show.
std::string helpText(std::string_view command) {
    if (!command.empty()) {
        const CommandRow* row = findCommand(command);
        if (!row)
            return {};
        // Its length, 32 columns, is passed to synopsis as the part of the line already used, so
        // wrapped usage lines continue at column 34.
        const std::string usage = "usage: brindle [--library PATH] ";
        std::string text =
            usage + synopsis(*row, usage.size()) + "\n" + wrapped(row->description, 0);
        text += "\n" + optionList(command) + "\n";
        if (stylesFiles(command))
            text += wrapped(kFileNotes, 0);
        if (command != "help")
            text += wrapped(kLibraryNote, 0);
        return text + wrapped(kExitNote, 0);
    }
    std::string text = "usage: brindle [--library PATH] COMMAND [ARGUMENTS]\n"
                       "       brindle --version\n\ncommands:\n";
    for (const CommandRow& row : kCommands)
        text += "  " + synopsis(row, 2) + wrapped(row.description, 8);
    return text + "\n" + optionList({}) + "\n" + wrapped(kFileNotes, 0) + wrapped(kLibraryNote, 0) +
           wrapped(kExitNote, 0);
}

// Uses a unit only when the size is an exact multiple of it, so the text never rounds. The largest
// unit is tried first: 268435456 gives "256 MiB", one and a half GiB gives "1536 MiB", and 1536
// stays "1536 bytes". Zero is a multiple of everything, and the lower bounds keep it at "0 bytes".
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
