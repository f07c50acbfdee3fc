// Running a program of the build as a person would, and collecting what it says.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace brindle::test {

struct ProgramResult {
    int exitCode = -1; // the exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

struct ProgramOptions {
    // Variables to set (a value) or remove (nullopt) in the program's environment.
    std::map<std::string, std::optional<std::string>> environment;
    // Give the program a terminal as standard output instead of a pipe, of this many rows and
    // columns (0: a terminal that reports no size).
    bool terminal = false;
    unsigned short terminalRows = 0;
    unsigned short terminalColumns = 0;
    // Give the program a terminal as standard error instead of a pipe.
    bool errorTerminal = false;
    // The bytes of standard input, through a pipe; without them standard input is empty.
    std::optional<std::string> input;
    std::optional<std::filesystem::path> workingFolder;
};

// What a program wrote with its colour escapes (ESC [ ... m) taken out.
std::string stripEscapes(const std::string& text);

// Runs the program with the arguments and waits for it.
ProgramResult runProgram(const std::filesystem::path& program,
                         const std::vector<std::string>& arguments,
                         const ProgramOptions& options = {});

} // namespace brindle::test
