// Paging highlight's output: deciding from the rows it fills, starting the pager through the
// shell with a pipe for its input, and writing to whichever of the two is in use.
#include "tools/brindle/PagedOutput.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Every byte handed to write takes one of two paths. While deciding_ is set it is held and
// measured by RowCounter; otherwise it goes to writeOut, which picks the pipe when pagerInput_ is
// open and stdout when it is not. startPager opens that pipe, at the first non-empty write under
// Always or once the held rows reach the terminal's height under Auto. finish must come last,
// since it flushes what is still held and then waits for the pager; the destructor calls it too.
extern char** environ;

namespace brindle::tools {

namespace {

constexpr std::size_t kTabWidth = 8;

// Exit statuses by which the shell says the command could not be found or run.
constexpr int kShellCannotRun = 126;
constexpr int kShellNotFound = 127;

} // namespace

void RowCounter::add(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (escape_ == 1) {
            escape_ = byte == '[' ? 2 : 0;
            continue;
        }
        if (escape_ == 2) {
            // Parameter bytes such as those of "1;31" lie below 0x40, so the sequence runs on to
            // its final letter, here 'm'.
            if (byte >= 0x40 && byte <= 0x7E)
                escape_ = 0;
            continue;
        }
        if (byte == 0x1B) {
            escape_ = 1;
        } else if (byte == '\n') {
            ++rows_;
            column_ = 0;
        } else if (byte == '\r') {
            column_ = 0;
        } else if (byte == '\t') {
            // From column 3 a tab goes to 8, from column 8 to 16.
            column_ = (column_ / kTabWidth + 1) * kTabWidth;
        } else if (byte >= 0x20 && (byte < 0x80 || byte >= 0xC0)) {
            // A character's first byte; continuation bytes and control bytes take no column.
            if (column_ >= columns_) {
                // Wrapping waits for the next character: at width 80 the 80th leaves column_ at
                // 80, and the 81st starts a row. A line of exactly 80 and its newline thus count
                // as one row, not two.
                ++rows_;
                column_ = 0;
            }
            ++column_;
        }
    }
}

std::optional<std::string> pagerCommand(const char* brindlePager, const char* pager) {
    std::string command = brindlePager != nullptr ? brindlePager
                          : pager != nullptr      ? pager
                                                  : "less";
    // A blank BRINDLE_PAGER ends up here without PAGER being tried, as only null falls through.
    if (command.find_first_not_of(" \t") == std::string::npos)
        return std::nullopt;
    if (command == "less")
        command += " -R";
    return command;
}

PagingSetup pagingSetupOfThisProcess(Paging mode) {
    PagingSetup setup;
    setup.mode = mode;
    setup.terminal = isatty(STDOUT_FILENO) == 1;
    struct winsize size {};
    if (setup.terminal && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
        setup.rows = size.ws_row;
        setup.columns = size.ws_col;
    }
    setup.pager = pagerCommand(std::getenv("BRINDLE_PAGER"), std::getenv("PAGER"));
    return setup;
}

// rows_ reads setup_.columns, not the moved-from parameter, so setup_ must stay declared before
// rows_.
PagedOutput::PagedOutput(PagingSetup setup) : setup_(std::move(setup)), rows_(setup_.columns) {
    // Even Always gives way here, which lets startPager dereference setup_.pager unchecked.
    if (!setup_.pager)
        setup_.mode = Paging::Never;
    // Paging by height needs a terminal of known height.
    deciding_ = setup_.mode == Paging::Auto && setup_.terminal && setup_.rows > 0;
}

PagedOutput::~PagedOutput() {
    finish();
}

bool PagedOutput::write(std::string_view bytes) {
    if (pagerQuit_ || bytes.empty())
        return true;
    if (setup_.mode == Paging::Always && pager_ < 0 && !startPager())
        return false;
    if (!deciding_)
        return writeOut(bytes);
    held_ += bytes;
    rows_.add(bytes);
    // The prompt needs a row below the output: output that fills the terminal is paged.
    if (rows_.rows() < setup_.rows)
        return true;
    deciding_ = false;
    if (!startPager())
        return false;
    const std::string held = std::move(held_);
    held_.clear();
    return writeOut(held);
}

bool PagedOutput::startPager() {
    int ends[2];
    // Close-on-exec keeps the write end out of the pager, which would otherwise hold its own input
    // open and never see it end.
    if (pipe2(ends, O_CLOEXEC) != 0) {
        error_ = std::string("cannot start the pager: ") + std::strerror(errno);
        return false;
    }
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
        environment.emplace_back(*variable);
    // less shows colours with R; a LESS of the reader's own is theirs to keep.
    if (std::getenv("LESS") == nullptr)
        environment.emplace_back("LESS=R");
    // Pointers are taken once the vector is complete, because growth can move the strings'
    // characters.
    std::vector<char*> environmentPointers;
    for (std::string& variable : environment)
        environmentPointers.push_back(variable.data());
    environmentPointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    std::string shell = "/bin/sh", flag = "-c", command = *setup_.pager;
    char* arguments[] = {shell.data(), flag.data(), command.data(), nullptr};
    std::fflush(stdout);
    const int failed = posix_spawn(&pager_, shell.c_str(), &actions, nullptr, arguments,
                                   environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    // With the read end still open here, a pager that quit would not cause EPIPE, and a full pipe
    // would block the writer.
    close(ends[0]);
    if (failed != 0) {
        close(ends[1]);
        pager_ = -1;
        error_ = "cannot start the pager " + command + ": " + std::strerror(failed);
        return false;
    }
    // SIGPIPE is ignored after the spawn because the pager would inherit an ignored signal.
    pagerInput_ = ends[1];
    // A pager that quits before the end makes writes fail with EPIPE instead of a signal.
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

bool PagedOutput::writeOut(std::string_view bytes) {
    if (pagerInput_ < 0) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
            std::fflush(stdout) != 0) {
            error_ = std::string("cannot write the output: ") + std::strerror(errno);
            return false;
        }
        return true;
    }
    // A pipe may accept part of the bytes, so the rest goes round again.
    while (!bytes.empty()) {
        const ssize_t written = ::write(pagerInput_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EPIPE) {
                pagerQuit_ = true;
                return true;
            }
            error_ = std::string("cannot write to the pager: ") + std::strerror(errno);
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool PagedOutput::finish() {
    if (finished_)
        return error_.empty();
    finished_ = true;
    bool written = true;
    if (deciding_) {
        deciding_ = false;
        written = writeOut(held_);
        held_.clear();
    }
    if (pager_ >= 0) {
        // Closing comes before waiting: the pager needs the end of its input, and the reverse
        // order could wait forever.
        close(pagerInput_);
        pagerInput_ = -1;
        int status = 0;
        while (waitpid(pager_, &status, 0) < 0 && errno == EINTR) {
        }
        pager_ = -1;
        // The shell itself starts even when the command does not exist, so that failure shows only
        // in its exit status.
        if (WIFEXITED(status) &&
            (WEXITSTATUS(status) == kShellNotFound || WEXITSTATUS(status) == kShellCannotRun)) {
            error_ = "the pager " + *setup_.pager + " could not be run";
            return false;
        }
    }
    return written && error_.empty();
}

} // namespace brindle::tools
