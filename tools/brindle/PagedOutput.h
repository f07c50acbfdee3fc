// Where highlight's output goes: standard output, or a pager (less -R) when standard output is
// a terminal and the output turns out taller than it, as bat and git page.
#pragma once

#include "tools/brindle/CommandLine.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace brindle::tools {

// How many rows of a terminal a text fills, counted as it is written, a part at a time:
// escape sequences take no room, a tab moves to the next multiple of 8, a line longer than the
// width wraps, a CR returns to the first column. Every byte that starts a character takes one
// column (wide characters are counted narrow).
class RowCounter {
public:
    // A width of 0 is unknown: lines are not wrapped.
    explicit RowCounter(std::size_t columns) : columns_(columns == 0 ? SIZE_MAX : columns) {}
    void add(std::string_view text);
    // The rows filled so far: every line ended, and the one begun if anything is on it.
    std::size_t rows() const { return rows_ + (column_ > 0 ? 1 : 0); }

private:
    std::size_t columns_;
    std::size_t rows_ = 0;
    std::size_t column_ = 0;
    int escape_ = 0; // 1 after ESC, 2 inside a control sequence (ESC [ ... final byte)
};

// The pager to run, from BRINDLE_PAGER, else PAGER (null when unset), else less; a bare
// "less" gets -R so that it shows colours. nullopt when the one chosen is empty: no pager.
std::optional<std::string> pagerCommand(const char* brindlePager, const char* pager);

// Fields:
//   mode      --paging.
//   terminal  whether standard output is a terminal; rows and columns its size (0 unknown).
//   pager     the command run by the shell, or nullopt for none.
struct PagingSetup {
    Paging mode = Paging::Auto;
    bool terminal = false;
    std::size_t rows = 0;
    std::size_t columns = 0;
    std::optional<std::string> pager;
};

// The setup of this process: its standard output, the size the terminal reports (0 where it
// reports none: auto then never pages), the pager from the environment.
PagingSetup pagingSetupOfThisProcess(Paging mode);

// The output. With --paging=auto on a terminal of known height it holds what is written until
// that fills the terminal (then the pager starts and gets it all) or the output ends (then it
// goes to standard output). A pager that quits early (the reader pressed q) ends the output:
// what is written after is dropped, and open() says so, so the writer may stop.
class PagedOutput {
public:
    explicit PagedOutput(PagingSetup setup);
    ~PagedOutput();
    PagedOutput(const PagedOutput&) = delete;
    PagedOutput& operator=(const PagedOutput&) = delete;

    // False with a one-line reason in error() when standard output cannot be written.
    bool write(std::string_view bytes);
    // Writes what is held, ends the pager's input and waits for it to quit.
    bool finish();
    // Whether anything written now still goes somewhere.
    bool open() const { return !pagerQuit_; }
    // Whether what is written ends on a terminal (directly or through the pager).
    bool terminal() const { return setup_.terminal; }
    const std::string& error() const { return error_; }

private:
    bool startPager();
    bool writeOut(std::string_view bytes);

    PagingSetup setup_;
    bool deciding_ = false; // auto on a terminal: still holding the output
    std::string held_;
    RowCounter rows_;
    int pagerInput_ = -1;
    pid_t pager_ = -1;
    bool pagerQuit_ = false;
    bool finished_ = false;
    std::string error_;
};

} // namespace brindle::tools
