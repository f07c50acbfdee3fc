// The command line of brindle: its options, how they are read, and the help of each command.
// Every option is one row of a table (its names, its value, the commands it is for, what it
// sets, its help); reading the arguments, the checks per command and every help text come from
// those rows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brindle::tools {

inline constexpr int kExitFailure = 1; // a file or a grammar failed
inline constexpr int kExitUsage = 2;   // the command line is wrong

enum class ColourMode { Auto, Always, Never };

// ansi: the terminal's own sixteen colours; light and dark: the palettes of the Notepad++
// style file, in 256 colours or 24-bit colour.
enum class Theme { Ansi, Light, Dark };

// auto: through the pager when standard output is a terminal and the output is taller than it.
enum class Paging { Auto, Always, Never };

inline constexpr std::uint64_t kDefaultMaxSize = 256ull << 20;

// Fields:
//   command     the first word that is not an option ("help" for --help without a command).
//   files       the words after it; "-" is standard input.
//   language, range, output, library  the values of --lang, --range, -o and --library.
//   help        --help or -h was given: show the help of the command (or of all).
//   version     --version was given.
//   maxSize     --max-size: the most bytes read from one input.
//   given       the long name of every option given, in order, for the checks per command.
struct Options {
    std::string command;
    std::vector<std::string> files;
    std::optional<std::string> language;
    std::optional<std::string> range;
    std::optional<std::string> output;
    std::optional<std::filesystem::path> library;
    ColourMode colour = ColourMode::Auto;
    Theme theme = Theme::Ansi;
    Paging paging = Paging::Auto;
    bool lineNumbers = false;
    bool help = false;
    bool version = false;
    std::uint64_t maxSize = kDefaultMaxSize;
    std::vector<std::string_view> given;
};

// The commands, in the order the help lists them.
const std::vector<std::string_view>& commandNames();

// Reads the arguments (argv without the program name): options may stand anywhere, as
// "--name value" or "--name=value". nullopt when they are well formed, else the one-line
// reason of the usage error.
std::optional<std::string> parseArguments(const std::vector<std::string_view>& arguments,
                                          Options& options);

// Checks what the command takes once it is known: files, and options meant for other
// commands. nullopt when the command may run.
std::optional<std::string> checkCommand(const Options& options);

// Whether the command styles files (highlight, html, dump): those read standard input when no
// FILE is given.
bool stylesFiles(std::string_view command);

// The help of every command, or of one ("highlight"): its usage, what it does, and the options
// and notes that apply to it. Empty for a command that does not exist.
std::string helpText(std::string_view command = {});

// A size as people read it: "256 MiB" when it is a whole number of a binary unit, else bytes.
std::string sizeText(std::uint64_t bytes);

} // namespace brindle::tools
